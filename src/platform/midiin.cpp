#include "platform/midiin.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <filesystem>
#include <vector>

namespace sv::platform {

namespace {

void quietalsa(const char *, int, const char *, int, const char *, ...) {}

bool hassequencer()
{
    snd_lib_error_set_handler(quietalsa);
    std::error_code ec;
    return std::filesystem::exists("/dev/snd/seq", ec);
}

class Sequencerinput : public Midiinputport {
public:
    Sequencerinput(std::unique_ptr<RtMidiIn> in, Midiinputcallback callback)
        : in_(std::move(in)), callback_(std::move(callback))
    {
    }
    ~Sequencerinput() override
    {
        try {
            in_->cancelCallback();
            in_->closePort();
        } catch (const RtMidiError &) {
        }
    }
    void start(unsigned port)
    {
        in_->setCallback(&Sequencerinput::received, this);
        in_->ignoreTypes(true, true, true);
        in_->openPort(port, "Scorevane input");
    }

private:
    static void received(double, std::vector<unsigned char> *message, void *data)
    {
        auto *self = static_cast<Sequencerinput *>(data);
        if (!message || message->empty() || message->front() < 0x80 || message->front() >= 0xF0) return;
        const uint8_t d1 = message->size() > 1 ? (*message)[1] : 0;
        const uint8_t d2 = message->size() > 2 ? (*message)[2] : 0;
        self->callback_(message->front(), d1, d2);
    }
    std::unique_ptr<RtMidiIn> in_;
    Midiinputcallback callback_;
};

} // namespace

int midiinputcount()
{
    if (!hassequencer()) return 0;
    try {
        RtMidiIn in(RtMidi::LINUX_ALSA, "Scorevane");
        return int(in.getPortCount());
    } catch (const RtMidiError &) {
        return 0;
    }
}

std::unique_ptr<Midiinputport> openmidiinput(int id, Midiinputcallback callback, std::string &error)
{
    if (!hassequencer()) {
        error = "There is no MIDI sequencer on this machine";
        return nullptr;
    }
    try {
        auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, "Scorevane");
        if (id < 0 || unsigned(id) >= in->getPortCount()) {
            error = "The specified device identifier is out of range";
            return nullptr;
        }
        auto port = std::make_unique<Sequencerinput>(std::move(in), std::move(callback));
        port->start(unsigned(id));
        return port;
    } catch (const RtMidiError &e) {
        error = e.getMessage();
        return nullptr;
    }
}

} // namespace sv::platform
