/*
 * Drives one MIDI output port through its life: a device is chosen while closed, opened, fed
 * messages and closed again. Faults of selection and sending are thrown as Emidioutputerror, while
 * a failed opening is only returned and kept in lasterror_. A port opened in the background may
 * still be loading, so both senders first ask loaded(), which settles the outcome once.
 */
#include "playback/midiout.h"

#include "platform/midi.h"

#include <algorithm>

namespace sv {

std::unique_ptr<Tmidioutput> midioutput;

void resetmidioutput()
{
    midioutput.reset();
}

std::string errortext(const std::string &drivertext)
{
    return drivertext.empty() ? "Specified error number is out of range" : drivertext;
}

Tmidioutput::Tmidioutput() : devicecount_(platform::midioutputcount()) {}

Tmidioutput::~Tmidioutput()
{
    if (open_) {
        try {
            closedevice();
        } catch (const Emidioutputerror &) {
        }
    }
}

void Tmidioutput::setdeviceid(int id)
{
    if (open_) throw Emidioutputerror("Change to DeviceID while device was open");
    devicecount_ = platform::midioutputcount();
    if (id >= devicecount_ && id != -1) throw Emidioutputerror("Invalid device ID");
    deviceid_ = id;
    std::string name;
    std::string error = platform::midioutputname(id, name);
    if (!error.empty()) throw Emidioutputerror(errortext(error));
    productname_ = name;
}

void Tmidioutput::setproductname(const std::string &name)
{
    if (open_) throw Emidioutputerror("Change to ProductName while device was open");
    int count = platform::midioutputcount();
    // The search starts at -1, an id setdeviceid accepts as well, so that entry's name is tried
    // before the numbered devices.
    for (int id = -1; id < count; ++id) {
        std::string found;
        std::string error = platform::midioutputname(id, found);
        if (!error.empty()) throw Emidioutputerror(errortext(error));
        if (found == name) {
            setdeviceid(id);
            return;
        }
    }
    throw Emidioutputerror("MIDI output Device " + name + " not installed");
}

bool Tmidioutput::opendevice(bool inbackground)
{
    lasterror_.clear();
    std::string error;
    port_ = platform::openmidioutput(deviceid_, error, inbackground);
    loading_ = inbackground && port_;
    if (!port_) {
        lasterror_ = errortext(error);
        open_ = false;
        return false;
    }
    open_ = true;
    return true;
}

// Clears loading_ before asking the port, so the result is fetched once and later messages pass
// straight through. On failure the port is dropped: the message that asked is lost in silence, and
// the next one throws because port_ is empty.
bool Tmidioutput::loaded()
{
    if (!loading_) return true;
    loading_ = false;
    const std::string error = port_->loaded();
    if (error.empty()) return true;
    port_.reset();
    open_ = false;
    lasterror_ = errortext(error);
    return false;
}

bool Tmidioutput::closedevice()
{
    bool was = open_;
    port_.reset();
    open_ = false;
    loading_ = false;
    return was;
}

void Tmidioutput::putshortmessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (!port_) throw Emidioutputerror(errortext("The specified device handle is invalid"));
    if (!loaded()) return;
    // The status takes the lowest byte, then data1 and data2: 0x90, 60, 100 becomes 0x643C90.
    std::string error = port_->shortmessage(uint32_t(status) + uint32_t(data1) * 256u + uint32_t(data2) * 65536u);
    if (!error.empty()) throw Emidioutputerror(errortext(error));
}

void Tmidioutput::putlongmessage(const uint8_t *data, uint16_t length)
{
    if (length == 0) return;
    if (!port_) throw Emidioutputerror(errortext("The specified device handle is invalid"));
    if (!loaded()) return;
    std::string error = port_->longmessage(std::vector<uint8_t>(data, data + length));
    if (!error.empty()) throw Emidioutputerror(errortext(error));
    // Reached only after a successful send; an empty block or a port that failed to load returns
    // earlier without the callback.
    if (onmidioutput) onmidioutput(*this);
}

void Tmidioutput::putevent(const Tmidievent &event)
{
    if (!open_) throw Emidioutputerror("MIDI Output device not open");
    if (!event.sysex.empty())
        putlongmessage(event.sysex.data(), uint16_t(std::min<size_t>(event.sysex.size(), 65535)));
    else
        putshortmessage(event.status, event.data1, event.data2);
}

} // namespace sv
