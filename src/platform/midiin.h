// MIDI input devices: the input ports of the ALSA sequencer, then a
// replaying device (always the last) that plays files of timed messages,
// so that note entry from a keyboard can run without hardware. An opened
// device hands every message to its callbacks on the driver's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sv::platform {

// Names of the input devices in device order, asked afresh each time.
std::vector<std::string> midiinputnames();
int midiinputcount();

// Name of the replaying device, always the last one.
extern const char *const replayingmidiinputname;

// The file the replaying device watches: each time it appears the device
// reads it, removes it and plays its messages. One message a line:
// the delay in milliseconds since the previous message, then the bytes in
// hexadecimal ("250 90 3C 64"); a system-exclusive message is written whole
// ("0 F0 43 10 F7"). Blank lines and lines starting with "#" are skipped.
// Defaults to "MIDI input replay.txt" in the program's data folder.
std::string midireplayfile();
void setmidireplayfile(const std::string &path);

class Midiinputport {
public:
    virtual ~Midiinputport() = default;
};

// Every message but system exclusive, with its data bytes (0 when absent).
using Midiinputcallback = std::function<void(uint8_t status, uint8_t data1, uint8_t data2)>;
// A whole system-exclusive message, F0 to F7.
using Midisysexcallback = std::function<void(const std::vector<uint8_t> &bytes)>;

// Opens input device id (0-based); nullptr with error set when it cannot be opened.
std::unique_ptr<Midiinputport> openmidiinput(int id, Midiinputcallback callback, std::string &error,
                                             Midisysexcallback sysex = {});

} // namespace sv::platform
