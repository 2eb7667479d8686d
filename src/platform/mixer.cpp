/*
 * Reads and sets the synthesizer's volume and mute, on the card's mixer line if it has a playback
 * volume, otherwise on a stored volume and mute flag that yield a gain. Each volume or mute call
 * opens the mixer anew, so the choice is made each time. The stored pair is guarded by mixermutex,
 * which is released before the gain is applied.
 */
#include "platform/mixer.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace sv::platform {

// Applies a gain to the synthesizers open now (midi.cpp).
void applysynthgain(double gain);

namespace {

const char *const synthline = "Synth";
const double fullgain = 0.2;

std::mutex mixermutex;
uint32_t gainvolume = 0xFFFF;
bool gainmuted = false;

void quietalsa(const char *, int, const char *, int, const char *, ...) {}

struct Mixerdeleter {
    void operator()(snd_mixer_t *m) const { snd_mixer_close(m); }
};
using Mixer = std::unique_ptr<snd_mixer_t, Mixerdeleter>;

// The sound card's synthesizer line, with its mixer kept open for the call.
snd_mixer_elem_t *cardsynthline(Mixer &mixer)
{
    snd_lib_error_set_handler(quietalsa);
    snd_mixer_t *m = nullptr;
    if (snd_mixer_open(&m, 0) < 0) return nullptr;
    // Owned by the caller's Mixer from here on: early returns need no close, and the returned
    // element is valid only while that Mixer lives.
    mixer.reset(m);
    if (snd_mixer_attach(m, "default") < 0 || snd_mixer_selem_register(m, nullptr, nullptr) < 0 ||
        snd_mixer_load(m) < 0)
        return nullptr;
    snd_mixer_selem_id_t *id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, synthline);
    snd_mixer_elem_t *e = snd_mixer_find_selem(m, id);
    return e && snd_mixer_selem_has_playback_volume(e) ? e : nullptr;
}

// Call with mixermutex held. Volume 0x8000 gives 0.2 * 32768 / 65535, about 0.1.
double gainnow()
{
    return gainmuted ? 0.0 : fullgain * gainvolume / 65535.0;
}

} // namespace

bool getsynthvolume(uint32_t &volume)
{
    volume = 0;
    Mixer mixer;
    if (snd_mixer_elem_t *e = cardsynthline(mixer)) {
        long lo = 0, hi = 0, v = 0;
        // An empty range is refused, as it would divide by zero below.
        if (snd_mixer_selem_get_playback_volume_range(e, &lo, &hi) < 0 || hi <= lo ||
            snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0)
            return false;
        // On a range of 0 to 31, level 16 reads as 33824.
        volume = uint32_t((v - lo) * 65535 / (hi - lo));
        return true;
    }
    std::lock_guard<std::mutex> lock(mixermutex);
    volume = gainvolume;
    return true;
}

bool setsynthvolume(uint32_t volume, std::string &name)
{
    volume = std::min<uint32_t>(volume, 0xFFFF);
    Mixer mixer;
    if (snd_mixer_elem_t *e = cardsynthline(mixer)) {
        name = std::string(snd_mixer_selem_get_name(e)).substr(0, 16);
        long lo = 0, hi = 0;
        if (snd_mixer_selem_get_playback_volume_range(e, &lo, &hi) < 0) return false;
        // Rounds down to the line's steps: 0x8000 on a range of 0 to 31 sets 15, which reads back
        // as 31710.
        return snd_mixer_selem_set_playback_volume_all(e, lo + long(volume) * (hi - lo) / 65535) == 0;
    }
    name = "Synthesizer";
    double gain;
    {
        std::lock_guard<std::mutex> lock(mixermutex);
        // Stored even while muted; the gain stays 0 until the mute is lifted.
        gainvolume = volume;
        gain = gainnow();
    }
    applysynthgain(gain);
    return true;
}

bool setsynthmute(bool mute)
{
    Mixer mixer;
    if (snd_mixer_elem_t *e = cardsynthline(mixer)) {
        if (!snd_mixer_selem_has_playback_switch(e)) return false;
        // The switch is on when the line sounds, hence the inverted value.
        return snd_mixer_selem_set_playback_switch_all(e, mute ? 0 : 1) == 0;
    }
    double gain;
    {
        std::lock_guard<std::mutex> lock(mixermutex);
        gainmuted = mute;
        gain = gainnow();
    }
    applysynthgain(gain);
    return true;
}

double synthgain()
{
    std::lock_guard<std::mutex> lock(mixermutex);
    return gainnow();
}

} // namespace sv::platform
