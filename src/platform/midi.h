// MIDI output devices: the built-in synthesizer (device 0), the ALSA
// sequencer's output ports, and a logging device that records every message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sv::platform {

// One opened output device. Every call answers an error text, empty on success.
class Midioutputport {
public:
    virtual ~Midioutputport() = default;
    // status + data1 * 256 + data2 * 65536, as the packed short message
    virtual std::string shortmessage(uint32_t message) = 0;
    virtual std::string longmessage(const std::vector<uint8_t> &bytes) = 0;
    // For a device opened in the background: waits until it is ready;
    // why it could not be made ready, or nothing.
    virtual std::string loaded() { return {}; }
};

// The number of output devices (the synthesizer, the ports, the logging device).
int midioutputcount();

// The product name of device id; -1 names the mapper, which plays through
// device 0. Answers an error text for an id with no device.
std::string midioutputname(int id, std::string &name);

// Opens device id; nullptr with error set when it cannot be opened. With
// inbackground the synthesizer loads its SoundFont while the caller goes on
// (its first message waits for the load, a failed load is that message's
// error); without, the device is ready to play when it is returned.
std::unique_ptr<Midioutputport> openmidioutput(int id, std::string &error, bool inbackground = false);

// Name of the logging device, always the last one.
extern const char *const loggingmidioutputname;

// Messages the logging device received, in order: a short message as its
// three bytes, a long message as its bytes.
std::vector<std::vector<uint8_t>> midilog();
void resetmidilog();

// The General MIDI SoundFont the synthesizer loads; empty when none is installed.
std::string soundfontpath();

// Plays a Standard MIDI File through the synthesizer into a WAV file (no
// sound card needed). Answers an error text, empty on success.
std::string rendermidifiletowav(const std::string &midifile, const std::string &wavfile);

} // namespace sv::platform
