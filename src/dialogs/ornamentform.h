// "Ornament Options": the small accidentals above and below an ornament
// symbol about to be placed, and how a trill starts and ends.
#pragma once

#include "dialogs/attributedialog.h"

#include <cstdint>

class QCheckBox;
class QGroupBox;

namespace sv {

class TPreviewImage;
class TRadioGroup;

// Ornaments that may carry an accidental above, and below.
bool takesupperaccidental(uint8_t symbol);
bool takesloweraccidental(uint8_t symbol);

class TornamentForm : public TAttributeDialog {
    Q_OBJECT
public:
    explicit TornamentForm(QWidget *parent = nullptr);

    TRadioGroup *rgupacc = nullptr, *rglowacc = nullptr;
    TPreviewImage *imshow = nullptr;
    QGroupBox *gbTrillstuff = nullptr;
    QCheckBox *cbbaroque = nullptr, *cbturnatend = nullptr;
    QPushButton *bbCancel = nullptr, *bbOK = nullptr;

    void setornament(uint8_t symbol);
    uint8_t ornament() const { return symbol_; }
    // 0 none, 1 sharp, 2 natural, 3 flat.
    int upperaccidental() const;
    void setupperaccidental(int code);
    int loweraccidental() const;
    void setloweraccidental(int code);
    bool trilloptionsshown() const;
    bool baroque() const;
    void setbaroque(bool on);
    bool finalturn() const;
    void setfinalturn(bool on);

    void drawpreview();
    // A trill that would not end on its main note is confirmed first.
    void bbOKClick();

private:
    uint8_t symbol_ = 166;
};

} // namespace sv
