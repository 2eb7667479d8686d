// "Random Tune Generator": clef, complexity and length of a made-up tune.
#pragma once

#include "services/ui/dialogkit.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace sv {

class TRadioGroup;

class TRandmusic : public TKitDialog {
    Q_OBJECT
public:
    explicit TRandmusic(QWidget *parent = nullptr);

    int clefchoice() const;   // 0 treble, 1 bass
    int complexity() const;   // 0 Simple .. 3 Hyper
    int tunelength() const;   // 5..32 bars

    QLabel *Label1 = nullptr;
    TRadioGroup *rgClef = nullptr;
    QSpinBox *seLen = nullptr;
    QComboBox *cbComplex = nullptr;
    QPushButton *ok = nullptr, *abort = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace sv
