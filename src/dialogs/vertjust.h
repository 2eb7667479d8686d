// "Vertical Spacing": confirms the re-spacing of the systems of the page
// shown and asks whether the systems or the gaps between them are equal.
#pragma once

#include "services/ui/dialogkit.h"

class QPushButton;

namespace sv {

class TRadioGroup;

class TVertJust : public TKitDialog {
    Q_OBJECT
public:
    explicit TVertJust(QWidget *parent = nullptr);

    // 0 equal spaced systems, 1 equal sized gaps.
    TRadioGroup *rgSpacetype = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr, *bbExplain = nullptr;
};

} // namespace sv
