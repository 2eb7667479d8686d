// "Piano Reduction": the choir-to-piano reduction of the cursor stave's
// system or of the whole score; the window applies the choice as one undo
// step.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>

class QPushButton;

namespace sv {

class TRadioGroup;

// What the dialog was closed with (mrok).
struct Treductionchoice {
    bool wholescore = false; // else the cursor stave's system
    uint8_t type = 0;        // 0 SATB, 1 TTBB, 2 other
};

class Tpianoredform : public TKitDialog {
    Q_OBJECT
public:
    explicit Tpianoredform(QWidget *parent = nullptr);
    ~Tpianoredform() override;

    Treductionchoice choice() const;

    TRadioGroup *rgExtent2 = nullptr, *rgtype = nullptr;
    QPushButton *bbReduce = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;
};

} // namespace sv
