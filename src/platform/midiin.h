// MIDI input devices: the input ports of the ALSA sequencer. An opened
// device hands every short message to a callback on the driver's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sv::platform {

// The number of input devices.
int midiinputcount();

class Midiinputport {
public:
    virtual ~Midiinputport() = default;
};

using Midiinputcallback = std::function<void(uint8_t status, uint8_t data1, uint8_t data2)>;

// Opens input device id (0-based); nullptr with error set when it cannot be opened.
std::unique_ptr<Midiinputport> openmidiinput(int id, Midiinputcallback callback, std::string &error);

} // namespace sv::platform
