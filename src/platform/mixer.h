// The synthesizer line of the audio mixer: its volume (0..65535) and mute.
// The sound card's "Synth" line when the ALSA mixer has one; otherwise the
// gain of the built-in synthesizer, which every synthesizer opened later
// takes too. Each call answers whether it succeeded.
#pragma once

#include <cstdint>
#include <string>

namespace sv::platform {

bool getsynthvolume(uint32_t &volume);
// The line's short name (at most 16 characters) goes to name.
bool setsynthvolume(uint32_t volume, std::string &name);
bool setsynthmute(bool mute);

// The built-in synthesizer's gain as the volume and mute set it: 0.2 (its
// usual gain) at full volume, 0 when muted.
double synthgain();

} // namespace sv::platform
