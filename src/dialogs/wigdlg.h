// "Arpeggiando Attributes": the number of bends and the arrows at the top
// and bottom of the selected arpeggiando marks.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

class QSpinBox;

namespace sv {

class TRadioGroup;

class Twigdlg : public TAttributeDialog {
    Q_OBJECT
public:
    Twigdlg(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    QSpinBox *seBends = nullptr;
    TRadioGroup *rgUparrow = nullptr, *rgDownarrow = nullptr;
    QPushButton *bbAbort = nullptr, *bbOK = nullptr;

    // 1..99; 0 when the selected marks differ (No change).
    int bendcount() const;
    void setbendcount(int n);
    // Tri-state = item index: 0 no, 1 yes, 2 No change.
    uint8_t uparrowchoice() const;
    void setuparrowchoice(uint8_t choice);
    uint8_t downarrowchoice() const;
    void setdownarrowchoice(uint8_t choice);

    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool activated_ = false;
};

} // namespace sv
