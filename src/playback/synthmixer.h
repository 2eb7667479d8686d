// The synthesizer's mixer line: its volume read and set, and its mute. The
// frame installs the platform's line; tests install their own.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class Tsynthmixer {
public:
    virtual ~Tsynthmixer() = default;
    virtual bool getsynthvolume(uint32_t &volume) = 0;
    // Sets the volume and names the device.
    virtual bool setsynthvolume(uint32_t volume, std::string &device) = 0;
    virtual bool setsynthmute(bool mute) = 0;
};
// nullptr: no mixer line (the checks then do nothing).
void installsynthmixer(Tsynthmixer *mixer);
Tsynthmixer *installedsynthmixer();

} // namespace sv
