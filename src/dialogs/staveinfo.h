// The read-only summary of one stave: name, instruments, transposition,
// volume and bar-number settings, objects and how densely it is filled.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace sv {

struct Tscore;
struct Tsession;

// "NN%" for a stave alone in its system, else "Stave: NN%, System: MM%";
// empty when the stave holds no width. Measuring restems the staves.
std::string stavedensity(Tscore &score, const Tsession &session, uint16_t s);

class TStaveInfo : public TKitDialog {
    Q_OBJECT
public:
    explicit TStaveInfo(QWidget *parent = nullptr);

    // Only the number when n is no stave of the score.
    void showstave(Tscore &score, const Tsession &session, uint16_t n);

    QLabel *anum = nullptr, *aname = nullptr, *labinstruments = nullptr, *axposedist = nullptr,
           *auniformvolume = nullptr, *barnums = nullptr, *aobjectcount = nullptr, *adensity = nullptr;
    QPushButton *ok = nullptr, *explain = nullptr;
};

} // namespace sv
