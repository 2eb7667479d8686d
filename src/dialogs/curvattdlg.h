// "Curve Attributes": thickness and the dotted, editorial and flatter marks
// of the selected curves.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

namespace sv {

inline constexpr int curvethicknessnochange = 127;

class TCurvattDlg : public TAttributeDialog {
    Q_OBJECT
public:
    TCurvattDlg(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    TRadioGroup *rgthick = nullptr, *rgDotted = nullptr, *rgEditorial = nullptr, *rgflat = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr;

    // 0..5; 127 No change.
    int linethickness() const;
    void setlinethickness(int t);
    // 0 no, 1 yes, 2 No change.
    uint8_t dottedchoice() const;
    void setdottedchoice(uint8_t c);
    uint8_t editorialchoice() const;
    void seteditorialchoice(uint8_t c);
    uint8_t flatterchoice() const;
    void setflatterchoice(uint8_t c);

    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool activated_ = false;
};

} // namespace sv
