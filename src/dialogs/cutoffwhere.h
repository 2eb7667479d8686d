// "Making staves shorter": where to cut the staves whose empty ends would
// overspill a narrower plate.
#pragma once

#include "services/ui/dialogkit.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sv {

class TRadioGroup;

class TCutoffWhere : public TKitDialog {
    Q_OBJECT
public:
    // The rightmost-object cut is offered only when a stave has objects.
    explicit TCutoffWhere(bool anyobjects, QWidget *parent = nullptr);

    // 0 no change, 1 near the edge of the plate, 2 at the rightmost object.
    void setcutchoice(int code);
    int cutchoice() const;

    QPlainTextEdit *Memo1 = nullptr;
    TRadioGroup *rgCut = nullptr;
    QLabel *Image = nullptr;
    QPushButton *bbOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showpicture(int choice);
};

} // namespace sv
