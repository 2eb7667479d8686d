// The read-only summary of one stave: name, instruments, transposition,
// volume and bar-number settings, objects and how densely it is filled.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace sv {

// "NN%" for a stave alone in its system, else "Stave: NN%, System: MM%";
// empty when the stave holds no width.
std::string stavedensity(uint16_t s);

class TStaveInfo : public TKitDialog {
    Q_OBJECT
public:
    explicit TStaveInfo(QWidget *parent = nullptr);

    // Only the number when n is no stave.
    void showstave(uint16_t n);
    void setstave(uint16_t n) { showstave(n); }

    QLabel *anum = nullptr, *aname = nullptr, *labinstruments = nullptr, *axposedist = nullptr,
           *auniformvolume = nullptr, *barnums = nullptr, *aobjectcount = nullptr, *adensity = nullptr;
    QPushButton *ok = nullptr, *explain = nullptr;
};

} // namespace sv
