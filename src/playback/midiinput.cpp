/*
 * Opens MIDI input devices by index and passes what they receive to one handler for short messages
 * and one for system exclusive. Device names are read at construction, and each has a slot in
 * handles_ that is null while closed. Driver callbacks hold handlermutex_ while the handler runs,
 * so a change of handler waits for a running call, and a handler must not set handlers itself.
 * Tmidiincomponent stands apart and keeps a chosen device with its settings.
 */
#include "playback/midiinput.h"

namespace sv {

Tmidiinput::Tmidiinput() : names_(platform::midiinputnames()), handles_(names_.size()) {}

Tmidiinput::~Tmidiinput()
{
    // The driver's threads must not outlive the handlers.
    for (auto &h : handles_) h.reset();
}

platform::Midiinputport *Tmidiinput::devicehandle(int index) const
{
    if (index < 0 || index >= count())
        throw std::runtime_error("Tmidiinput: Device index out of bounds! (" + std::to_string(index) + ")");
    return handles_[size_t(index)].get();
}

void Tmidiinput::opendevice(int index)
{
    if (devicehandle(index)) return;
    lasterror_.clear();
    // The callbacks hold this and the index, so the object must outlive the port.
    auto port = platform::openmidiinput(
        index, [this, index](uint8_t s, uint8_t d1, uint8_t d2) { received(index, s, d1, d2); }, lasterror_,
        [this, index](const std::vector<uint8_t> &bytes) { sysexdone(index, bytes); });
    if (!port) throw std::runtime_error(lasterror_);
    handles_[size_t(index)] = std::move(port);
}

void Tmidiinput::closedevice(int index)
{
    if (!devicehandle(index)) return;
    handles_[size_t(index)].reset();
}

void Tmidiinput::setmidihandler(Midihandler handler)
{
    std::lock_guard<std::mutex> lock(handlermutex_);
    midihandler_ = std::move(handler);
}

void Tmidiinput::setsysexhandler(Sysexhandler handler)
{
    std::lock_guard<std::mutex> lock(handlermutex_);
    sysexhandler_ = std::move(handler);
}

void Tmidiinput::received(int device, uint8_t status, uint8_t data1, uint8_t data2)
{
    std::lock_guard<std::mutex> lock(handlermutex_);
    if (midihandler_) midihandler_(device, status, data1, data2);
}

// With buffers of n bytes, a message of 2n + 1 bytes makes three calls, of n, n and 1; an empty
// one makes none.
void Tmidiinput::sysexdone(int device, const std::vector<uint8_t> &bytes)
{
    std::lock_guard<std::mutex> lock(handlermutex_);
    if (!sysexhandler_) return;
    // A long message arrives in buffers of a fixed size, each handed on alone.
    for (size_t at = 0; at < bytes.size(); at += sysexbuffersize)
        sysexhandler_(device, std::vector<uint8_t>(bytes.begin() + long(at),
                                                   bytes.begin() + long(std::min(bytes.size(), at + sysexbuffersize))));
}

Tmidiinput &midiinputinstance()
{
    static Tmidiinput instance;
    return instance;
}

// devicecount_ is computed from names_, so names_ must be declared first in the class. Without a
// device the constructor stops early, as setdeviceid(0) would throw.
Tmidiincomponent::Tmidiincomponent() : names_(platform::midiinputnames()), devicecount_(int(names_.size()))
{
    if (devicecount_ == 0) return;
    setdeviceid(0);
    capacity_ = 1024;
    sysexbuffersize_ = 4096;
    sysexbuffercount_ = 16;
    state_ = closed;
}

void Tmidiincomponent::setdeviceid(int id)
{
    if (id < 0 || id >= devicecount_) throw Emidiinputerror("Invalid device ID");
    deviceid_ = id;
    productname_ = names_[size_t(id)];
}

// Of two devices with one name the first is taken; an unknown name throws and leaves the choice as
// it was.
void Tmidiincomponent::setproductname(const std::string &name)
{
    for (int i = 0; i < devicecount_; ++i)
        if (names_[size_t(i)] == name) {
            setdeviceid(i);
            return;
        }
    throw Emidiinputerror("MIDI Input Device " + name + " not installed ");
}

} // namespace sv
