// How chord names sound in playback: arpeggio speed, instrument, mute.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>

class QButtonGroup;
class QCheckBox;

namespace sv {

struct Tscore;

class TChordsound : public TKitDialog {
    Q_OBJECT
public:
    // Instruments are named as the score names them.
    explicit TChordsound(const Tscore &score, QWidget *parent = nullptr);
    // Duration codes: 5 slow, 6 medium, 7 fast, anything else none (8).
    void setarpeggio(uint8_t code);
    uint8_t getduration() const;
    void setinstrument(uint8_t number);
    uint8_t getinstrument() const;
    void setmute(bool mute);
    bool getmute() const;

    QButtonGroup *rgArpeg = nullptr, *rgInstrument = nullptr;
    QCheckBox *cbMute = nullptr;

private:
    const Tscore &score_;
};

} // namespace sv
