// "Time signature": numbered, common time, alla breve or a single number,
// with quick choices of the usual ones. It shows the first selected time
// signature only; its answer goes to all of them.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace sv {

class TRadioGroup;

class Ttimesigdialog : public TAttributeDialog {
    Q_OBJECT
public:
    Ttimesigdialog(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    TRadioGroup *rgType = nullptr, *rgCommontypes = nullptr;
    QSpinBox *seUpper = nullptr;
    QComboBox *combolower = nullptr;
    QLabel *labupper = nullptr, *lablower = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr;

    // 0 numbered, 1 common time, 2 alla breve, 3 single number.
    int timesigstyle() const;
    void settimesigstyle(int style);
    int uppernumber() const;
    void setuppernumber(int n);
    // The list text as a number; 0 for "X" or anything else.
    int lowernumber() const;
    void setlowernumber(int n);
    // Moves the quick-set choice to match the numbers, nothing else.
    void syncquickset();

    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void typeclick();
    void quicksetclick(int item);
    void lowerleft();
    bool activated_ = false;
};

} // namespace sv
