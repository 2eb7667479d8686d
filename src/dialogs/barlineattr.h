// "Barline properties": type, independence, bar number and its showing, a
// forced number and whether the stave's barlines run through the gap, with
// a picture of the barline. The window presets every value.
#pragma once

#include "dialogs/attributedialog.h"
#include "services/scorefont.h"

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace sv {

class TPreviewImage;
class TRadioGroup;

// What the dialog shows of the score around the barline: whether the
// stave in focus shares its system (only then may a barline be
// independent) and is joined to the next one (drawn below it), and the
// font of bar numbers.
struct Tbarlinecontext {
    bool multistavesystem = false;
    bool joined = false;
    Tscorefont numberfont{};
};

class Tbarlineattr : public TAttributeDialog {
    Q_OBJECT
public:
    explicit Tbarlineattr(const Tbarlinecontext &context, QWidget *parent = nullptr);

    TPreviewImage *imdraw = nullptr;
    TRadioGroup *rgType = nullptr;
    QCheckBox *cbIndependent = nullptr, *cbThroughgap = nullptr, *cbshownum = nullptr;
    QLabel *labbarnum = nullptr;
    QLineEdit *edBarnum = nullptr;
    QSpinBox *seforcenum = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr;

    int barlinetype() const;
    void setbarlinetype(int type);
    bool independent() const;
    void setindependent(bool on);
    bool shownumber() const;
    void setshownumber(bool on);
    // The edit's text as a number, 0 when it is not one.
    int barnumber() const;
    void setbarnumber(uint16_t n);
    int forcenumber() const;
    void setforcenumber(int n);
    bool throughgap() const;
    void setthroughgap(bool on);

    void drawimage();

private:
    Tbarlinecontext context_;
};

} // namespace sv
