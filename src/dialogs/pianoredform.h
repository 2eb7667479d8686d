// "Piano Reduction": the choir-to-piano reduction of the cursor stave's
// system or of the whole score, as one undo step.
#pragma once

#include "services/ui/dialogkit.h"

class QPushButton;

namespace sv {

class TMDIChild;
class TRadioGroup;

class Tpianoredform : public TKitDialog {
    Q_OBJECT
public:
    explicit Tpianoredform(TMDIChild &window, QWidget *parent = nullptr);
    ~Tpianoredform() override;

    TRadioGroup *rgExtent2 = nullptr, *rgtype = nullptr;
    QPushButton *bbReduce = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;

private:
    void bbReduceClick();
    TMDIChild &window_;
};

} // namespace sv
