// "Line Legs Dialog" / "Line Arrows Dialog": the legs or arrow heads of the
// line being entered or open for editing.
#pragma once

#include "dialogs/attributedialog.h"

class QSpinBox;
class QToolButton;

namespace sv {

class TPreviewImage;

class Tlegdialog : public TAttributeDialog {
    Q_OBJECT
public:
    explicit Tlegdialog(QWidget *parent = nullptr);

    QToolButton *sbLegs = nullptr, *sbArrows = nullptr, *bb1bar = nullptr, *bb2bar = nullptr;
    TRadioGroup *rgcompass = nullptr, *rgEnd = nullptr;
    QSpinBox *seLength = nullptr;
    TPreviewImage *imshow = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr;

    bool leftleg() const;
    bool rightleg() const;
    // Flags as the line stores them: 2 left end, 4 right end.
    void setlegends(int flags);
    int legdirection() const;
    void setlegdirection(int d);
    int leglength() const;
    void setleglength(int n);
    int arrowkind() const;
    void setarrowmode(int code);
    // The line's thickness, for the preview's pen.
    void setobjectbyte(uint8_t b) { penwidth_ = b; }
    uint8_t previewpenwidth() const { return penwidth_; }
    bool arrowsmode() const { return arrowsmode_; }
    bool timebarpreset() const { return timebarpreset_; }

    static constexpr int modelegs = 0, modearrows = 1;
    void setmode(int mode);
    void drawpreview();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void timebar(int ends);

    bool arrowsmode_ = false, timebarpreset_ = false;
    uint8_t penwidth_ = 1;
};

} // namespace sv
