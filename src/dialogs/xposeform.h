// "Transposing": the music of the cursor stave, the whole score or the
// staves of chosen names moved by semitones, their clefs changed and their
// stems re-aligned; "Do it!" carries it out as one undo step.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace sv {

class TMDIChild;
class TRadioGroup;

class TXposeForm : public TKitDialog {
    Q_OBJECT
public:
    explicit TXposeForm(TMDIChild &window, QWidget *parent = nullptr);

    int distance() const;
    void setdistance(int semitones);
    bool respace() const;
    void setrespace(bool on);
    // Every stave name once, in stave order, letter case ignored.
    void fillstavenames();

    QComboBox *cbinterval = nullptr;
    QSpinBox *seDistance = nullptr;
    TRadioGroup *rgextent = nullptr, *rgclef = nullptr;
    QLabel *lbnames = nullptr;
    QListWidget *lbstavenames = nullptr;
    QCheckBox *cbstemchange = nullptr, *cbrespace = nullptr;
    QPushButton *bbDoIt = nullptr, *BitBtn2 = nullptr, *BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void checkcombination(bool clicked);
    void doit();
    std::string confirmationtext() const;
    TMDIChild &window_;
};

} // namespace sv
