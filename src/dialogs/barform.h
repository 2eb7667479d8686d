// How bar numbers show and one bar operation ("Bar Maintenance"), and the
// forced number of a single barline.
#pragma once

#include "services/scorefont.h"
#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sv {

class TBarform : public TKitDialog {
    Q_OBJECT
public:
    explicit TBarform(QWidget *parent = nullptr);

    // 1 go to bar number, 2 refresh bar numbers, 3 move first bar to the
    // previous system, 4 move last bar to the next system, 0 none.
    int chosenaction() const;
    void setaction(int action);
    int32_t barnumber() const;
    void setbarnumber(int32_t n);
    // 0 none, 1 stave upper left, 2 left of stave, 3 above barline.
    int numberposition() const;
    void setnumberposition(int position);
    // The combo's text as a whole number; 0 when it is not one.
    int32_t numberfrequency() const;
    void setnumberfrequency(int32_t n);
    const Tscorefont &numberfont() const { return barformfont; }
    void setnumberfont(const Tscorefont &font);
    bool boxednumbers() const;
    void setboxednumbers(bool on);
    // Whether the two move-bar operations can run now.
    void setmoveenabled(bool up, bool down);

    std::array<QRadioButton *, 5> actions{}; // the fifth, a check, never shows
    QSpinBox *sebarnum = nullptr;
    QLabel *LabBar = nullptr, *labfreq = nullptr, *labfont = nullptr, *labnotthere = nullptr;
    QGroupBox *rgHownumber = nullptr, *gbfont = nullptr;
    std::array<QRadioButton *, 4> positions{};
    QComboBox *combfreq = nullptr;
    QPushButton *butfont = nullptr, *ok = nullptr, *cancel = nullptr, *explain = nullptr;
    QCheckBox *cbboxed = nullptr;
    // The font dialog; replaceable by tests. False when cancelled.
    std::function<bool(Tscorefont &)> choosefont;

private:
    void showfont();
    void showfrequency();
    Tscorefont barformfont;
    QFrame *numberbevel_ = nullptr, *frequencybevel_ = nullptr;
};

class Tbarnumberform : public TKitDialog {
    Q_OBJECT
public:
    explicit Tbarnumberform(QWidget *parent = nullptr);

    // 0 follows the sequence, else the typed number; -1 when the box holds
    // no number a barline can carry.
    int32_t forcednumber() const;
    // current: the barline's own number, shown when following the sequence.
    void setforcednumber(int32_t n, int32_t current);

    QGroupBox *rgnumtype = nullptr;
    QRadioButton *follow = nullptr, *newsequence = nullptr;
    QLineEdit *edBarnum = nullptr;
    QLabel *labbarnum = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr, *explain = nullptr;

private:
    void typechanged();
};

} // namespace sv
