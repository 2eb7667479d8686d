// "Line Properties": thickness, type, dash values and the legs or arrow
// heads of the selected lines; also the line tool's settings. Presets set
// up time bars, tuplet brackets, pedalling and 8va lines in one press.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace sv {

class Canvas;
class TPreviewImage;

// Half-angles of the arrow heads by arrow code, in hundredths of a degree.
extern const int arrowheadangles[5];

// Legs or arrow heads of a sample line from (x1, y1) to (x2, y2): ends as
// the legends flags (2 left, 4 right), direction 1 down .. 4 right in legs
// mode, the arrow code in arrows mode.
void drawlegsorarrows(Canvas &c, int x1, int y1, int x2, int y2, bool arrows, int direction, int ends, int length,
                      int width, uint32_t colour);

class TLineDialog : public TAttributeDialog {
    Q_OBJECT
public:
    TLineDialog(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    QToolButton *sblegs = nullptr, *sbarrows = nullptr;
    TRadioGroup *rglinethick = nullptr, *rgLinetype = nullptr, *rgcompass = nullptr, *rgEnd = nullptr;
    QGroupBox *gbdashgap = nullptr, *gblegs = nullptr;
    QSpinBox *seseg = nullptr, *seGap = nullptr, *seLeg = nullptr;
    QLabel *lbseg = nullptr, *lbgap = nullptr, *lbleg = nullptr;
    QCheckBox *cbLegChange = nullptr;
    TPreviewImage *imshow = nullptr;
    QPushButton *bb1stbars = nullptr, *bb2ndbars = nullptr, *bbTuplet = nullptr, *bbpedal = nullptr,
                *bb8va = nullptr, *bbOK = nullptr, *Bbabort = nullptr;

    // 0..5; 127 No change.
    int linethickness() const;
    void setlinethickness(int t);
    // Tlinestyle codes: 0..3, 6 pedalling; 4 No change.
    int linestyle() const;
    void setlinestyle(int code);
    int segmentsize() const;
    void setsegmentsize(int n);
    int gapsize() const;
    void setgapsize(int n);
    int leglength() const;
    void setleglength(int n);
    // 0 without legs, else 1 down .. 4 right (the arrow type in arrows mode).
    int legdirection() const;
    void setlegdirection(int d);
    // Flags: 2 left end, 4 right end.
    int legends() const;
    void setlegends(int flags);
    // The arrow code; 0 in legs mode or without an end.
    int arrowkind() const;
    void setarrowmode(int code);
    bool legchangeallowed() const;
    void setlegchangeallowed(bool on);
    bool arrowsmode() const { return arrowsmode_; }
    bool timebarpreset() const { return timebarpreset_; }
    bool presetchosen() const { return presetchosen_; }
    // An 8va line or a pedal mark: its leg length is its own, no default.
    bool ownleglength() const { return ownleglength_; }

    static constexpr int modelegs = 0, modearrows = 1;
    void setmode(int mode);
    void rgLinetypeClick();
    void drawpreview();
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void preset(int ends, int length, int type, bool timebar);

    bool arrowsmode_ = false, timebarpreset_ = false, presetchosen_ = false;
    bool ownleglength_ = false;
    bool activated_ = false, filling_ = false;
};

} // namespace sv
