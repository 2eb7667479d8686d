// "Halve/Double notes": every note value of the cursor stave or of the
// whole score halved or doubled, as one undo step.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>

class QPushButton;

namespace sv {

class TMDIChild;
class TRadioGroup;

class Tdoublehalve : public TKitDialog {
    Q_OBJECT
public:
    explicit Tdoublehalve(TMDIChild &window, QWidget *parent = nullptr);
    ~Tdoublehalve() override;

    // Doubling asks first; No leaves the dialog open and the score alone.
    void changenotevalues(uint16_t first, uint16_t last, bool halve);

    TRadioGroup *rgExtent = nullptr;
    QPushButton *bbHalf = nullptr, *bbDouble = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;

private:
    void run(bool halve);
    TMDIChild &window_;
};

} // namespace sv
