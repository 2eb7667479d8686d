#include "playback/midiinput.h"

namespace sv {

Tmidiinput midiinputinstance;

bool Tmidiinput::open(int device, platform::Midiinputcallback callback)
{
    close(device_);
    lasterror_.clear();
    port_ = platform::openmidiinput(device, std::move(callback), lasterror_);
    device_ = port_ ? device : -1;
    return port_ != nullptr;
}

void Tmidiinput::close(int device)
{
    if (!port_ || device != device_) return;
    port_.reset();
    device_ = -1;
}

} // namespace sv
