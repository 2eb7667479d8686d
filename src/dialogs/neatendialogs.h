// "Neaten Stave(s)": how notes are respaced and over which staves; "Note
// Alignment Tool": how near-aligned notes across staves are lined up.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace sv {

class TNeatendlg2 : public TKitDialog {
    Q_OBJECT
public:
    explicit TNeatendlg2(QWidget *parent = nullptr);

    // 0 this system, 1 this page, 2 all except last, 3 whole score.
    int extent() const;
    void setextent(int extent);
    // The track bar position as a fraction, 0 durational to 1 equal.
    double notespacing() const;
    void setnotespacing(double fraction);
    int proximity() const;
    void setproximity(int value);
    // 0 tight, 1 standard, 2 broad.
    int leftspacing() const;
    void setleftspacing(int value);
    bool rightjustify() const;
    void setrightjustify(bool on);
    bool timealignfirst() const;
    void settimealignfirst(bool on);

    std::array<QRadioButton *, 4> extents{};
    std::array<QRadioButton *, 3> spacings{};
    QSlider *tbtype = nullptr;
    QSpinBox *seProximity = nullptr;
    QCheckBox *cbRJ = nullptr, *cbTimeAlign = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr, *explain = nullptr;
};

class TNotealigdlg : public TKitDialog {
    Q_OBJECT
public:
    explicit TNotealigdlg(QWidget *parent = nullptr);

    // 0 current stave, 1 current system, 2 whole score.
    int extent() const;
    void setextent(int extent);

    QRadioButton *rbAverage = nullptr, *rbTop = nullptr;
    QCheckBox *cbGrace = nullptr;
    QSpinBox *SeProximity = nullptr;
    std::array<QRadioButton *, 3> ranges{};
    QPushButton *ok = nullptr, *abort = nullptr, *explain = nullptr;
};

} // namespace sv
