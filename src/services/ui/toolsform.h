// The "Miscellaneous shapes" dialog: eight shape buttons and the colour of
// the shape; a button stores its shape and closes the dialog with OK.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>

class QPushButton;
class QRadioButton;

namespace sv {

class TToolsform : public TKitDialog {
    Q_OBJECT
public:
    explicit TToolsform(QWidget *parent = nullptr);

    // 0 Rectangle .. 7 Solid Square; colour 0 black, 1 white (erase).
    uint8_t shape = 0;
    uint8_t colour = 0;
    std::array<QPushButton *, 8> shapebuttons{};
    QRadioButton *black = nullptr, *white = nullptr;
    // Stores shape k and the colour and closes with OK.
    void choose(int k);

private:
    void colourchanged();
};

} // namespace sv
