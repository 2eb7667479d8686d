// "Unify Hairpin Shapes": one mouth size, and optionally one height, for
// the hairpins of a stave, a system or the whole score.
#pragma once

#include "dialogs/attributedialog.h"

class QCheckBox;
class QSpinBox;

namespace sv {

class TPreviewImage;

class THairpinform : public TAttributeDialog {
    Q_OBJECT
public:
    explicit THairpinform(QWidget *parent = nullptr);

    QSpinBox *seMouth = nullptr;
    TRadioGroup *rgScope = nullptr;
    QCheckBox *cbSameVert = nullptr;
    TPreviewImage *Image1 = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr;

    int mouthwidth() const;
    void setmouthwidth(int w);
    // 0 this stave, 1 this system, 2 all staves.
    int scope() const;
    bool samevertical() const;
    void setsamevertical(bool on);

    void seMouthChange();
};

} // namespace sv
