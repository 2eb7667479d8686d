// The MIDI output device the program drives: selected by number or product
// name, opened, closed, fed short and system-exclusive messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sv {

namespace platform {
class Midioutputport;
}

class Emidioutputerror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A short message, or a system-exclusive block when sysex is not empty.
struct Tmidievent {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    std::vector<uint8_t> sysex;
};

class Tmidioutput {
public:
    Tmidioutput();
    ~Tmidioutput();
    Tmidioutput(const Tmidioutput &) = delete;
    Tmidioutput &operator=(const Tmidioutput &) = delete;

    int deviceid() const { return deviceid_; }
    void setdeviceid(int id);
    const std::string &productname() const { return productname_; }
    void setproductname(const std::string &name);
    int devicecount() const { return devicecount_; }
    bool isopen() const { return open_; }

    // False, and closed, when the device cannot be opened; never throws.
    // With inbackground the synthesizer may still be loading when it
    // returns: the first message waits for it, and a device that could not
    // load is closed then, quietly, the message not sent, as if it had
    // failed to open (lasterror says why).
    bool opendevice(bool inbackground = false);
    // True when an open device was closed.
    bool closedevice();
    void putshortmessage(uint8_t status, uint8_t data1, uint8_t data2);
    void putlongmessage(const uint8_t *data, uint16_t length);
    void putevent(const Tmidievent &event);

    // Fires when a system-exclusive block has been sent.
    std::function<void(Tmidioutput &)> onmidioutput;

    // The reason the last opendevice failed.
    const std::string &lasterror() const { return lasterror_; }

private:
    int deviceid_ = 0;
    std::string productname_;
    int devicecount_ = 0;
    bool loaded();

    bool open_ = false;
    bool loading_ = false;
    std::string lasterror_;
    std::unique_ptr<platform::Midioutputport> port_;
};

// The driver's text, or the stock text when there is none.
std::string errortext(const std::string &drivertext);

// The program's one output device (made when the frame first activates).
extern std::unique_ptr<Tmidioutput> midioutput;
void resetmidioutput();

} // namespace sv
