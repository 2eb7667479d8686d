// "Add octave marking": which octave line starts at the focus position,
// and whether it ends with a jog.
#pragma once

#include "dialogs/attributedialog.h"

class QCheckBox;

namespace sv {

class TRadioGroup;

class Tform8va : public TAttributeDialog {
    Q_OBJECT
public:
    explicit Tform8va(QWidget *parent = nullptr);

    TRadioGroup *rgtype = nullptr;
    QCheckBox *cbjog = nullptr;
    QPushButton *bbCancel = nullptr, *bbOK = nullptr;

    // 2, 1 or -1 octaves; 0 when none is chosen.
    int octaveshift() const;
    void setoctaveshift(int shift);
    bool jog() const;
    void setjog(bool on);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace sv
