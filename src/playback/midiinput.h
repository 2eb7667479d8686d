// The program's MIDI input: one device opened at a time, its notes handed
// to a callback on the driver's thread.
#pragma once

#include "platform/midiin.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sv {

class Tmidiinput {
public:
    // False, with the reason in lasterror, when the device cannot be opened.
    bool open(int device, platform::Midiinputcallback callback);
    // Stops and closes the device when it is the open one; nothing otherwise.
    void close(int device);
    bool isopen() const { return port_ != nullptr; }
    int device() const { return device_; }
    const std::string &lasterror() const { return lasterror_; }

private:
    std::unique_ptr<platform::Midiinputport> port_;
    int device_ = -1;
    std::string lasterror_;
};

extern Tmidiinput midiinputinstance;

} // namespace sv
