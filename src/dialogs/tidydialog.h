// "Tidy Tools": the clean-up passes to run, over which staves, and whether
// a report is shown afterwards.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace sv {

class TformTidy : public TKitDialog {
    Q_OBJECT
public:
    explicit TformTidy(QWidget *parent = nullptr);

    // Bit b of the set ticks box b; bit 10 (uniform internal system) is
    // never set or returned.
    int32_t operations() const;
    void setoperations(int32_t bits);
    // 0 this stave, 1 this system, 2 this page, 3 whole score.
    uint8_t range() const;
    void setrange(uint8_t r);
    bool withreport() const;
    void setwithreport(bool on);

    std::array<QCheckBox *, 12> boxes{};
    std::array<QRadioButton *, 4> ranges{};
    QCheckBox *cbReport = nullptr;
    QPushButton *allon = nullptr, *alloff = nullptr, *ok = nullptr, *abort = nullptr, *explain = nullptr;
};

} // namespace sv
