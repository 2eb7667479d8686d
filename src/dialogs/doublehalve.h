// "Halve/Double notes": every note value of the cursor stave or of the
// whole score halved or doubled; the window applies the choice as one undo
// step.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>

class QPushButton;

namespace sv {

class TRadioGroup;

// What the dialog was closed with (mrok).
struct Tnotevaluechoice {
    bool halve = true;
    bool wholescore = false; // else the cursor stave
};

class Tdoublehalve : public TKitDialog {
    Q_OBJECT
public:
    explicit Tdoublehalve(QWidget *parent = nullptr);
    ~Tdoublehalve() override;

    const Tnotevaluechoice &choice() const { return choice_; }

    TRadioGroup *rgExtent = nullptr;
    QPushButton *bbHalf = nullptr, *bbDouble = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;

private:
    // Doubling asks first; No leaves the dialog open.
    void run(bool halve);
    Tnotevaluechoice choice_;
};

} // namespace sv
