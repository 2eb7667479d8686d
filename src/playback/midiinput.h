// The program's MIDI input devices. `Tmidiinput` is the live input that
// feeds note entry: it keeps the names of all input devices, opens and
// closes them by index and hands every message, on the driver's thread, to
// the handler the score window registers. `Tmidiincomponent` only selects a
// device by number or name and reports its name, for listing the devices.
#pragma once

#include "platform/midiin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace sv {

class Tmidiinput {
public:
    using Midihandler = std::function<void(int device, uint8_t status, uint8_t data1, uint8_t data2)>;
    // One piece of a system-exclusive message of at most sysexbuffersize bytes.
    using Sysexhandler = std::function<void(int device, const std::vector<uint8_t> &bytes)>;
    static constexpr size_t sysexbuffersize = 2048;

    Tmidiinput();
    ~Tmidiinput();
    Tmidiinput(const Tmidiinput &) = delete;
    Tmidiinput &operator=(const Tmidiinput &) = delete;

    const std::vector<std::string> &names() const { return names_; }
    int count() const { return int(names_.size()); }
    // The open device of the index, nullptr while closed; an index outside
    // the list throws std::runtime_error "Tmidiinput: Device index out of bounds! (n)".
    platform::Midiinputport *devicehandle(int index) const;
    // Nothing when open already; throws the driver's text when it cannot be opened.
    void opendevice(int index);
    void closedevice(int index);
    const std::string &lasterror() const { return lasterror_; }

    // Called on the driver's thread; messages before the assignment are dropped.
    void setmidihandler(Midihandler handler);
    void setsysexhandler(Sysexhandler handler);

private:
    void received(int device, uint8_t status, uint8_t data1, uint8_t data2);
    void sysexdone(int device, const std::vector<uint8_t> &bytes);

    std::vector<std::string> names_;
    std::vector<std::unique_ptr<platform::Midiinputport>> handles_;
    std::string lasterror_;
    std::mutex handlermutex_;
    Midihandler midihandler_;
    Sysexhandler sysexhandler_;
};

// The one live input, made on the first call and kept to the end of the program.
Tmidiinput &midiinputinstance();

class Emidiinputerror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Tmidiincomponent {
public:
    enum State : uint8_t { open = 0, closed = 1, nodevice = 2 };

    Tmidiincomponent();
    State state() const { return state_; }
    int devicecount() const { return devicecount_; }
    int deviceid() const { return deviceid_; }
    // An id not below the device count throws Emidiinputerror "Invalid device ID".
    void setdeviceid(int id);
    const std::string &productname() const { return productname_; }
    // Selects the first device of exactly that name; none throws
    // Emidiinputerror "MIDI Input Device <name> not installed ".
    void setproductname(const std::string &name);
    uint16_t capacity() const { return capacity_; }
    uint16_t sysexbuffersize() const { return sysexbuffersize_; }
    uint16_t sysexbuffercount() const { return sysexbuffercount_; }
    bool sysexonly() const { return sysexonly_; }
    void setsysexonly(bool on) { sysexonly_ = on; }

private:
    std::vector<std::string> names_;
    State state_ = nodevice;
    int devicecount_ = 0;
    int deviceid_ = 0;
    std::string productname_;
    uint16_t capacity_ = 0;
    uint16_t sysexbuffersize_ = 0;
    uint16_t sysexbuffercount_ = 0;
    bool sysexonly_ = false;
};

} // namespace sv
