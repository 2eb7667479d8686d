/*
 * Checks a WAVE held in memory, opens an ALSA device for its format and hands the samples to a
 * detached thread that writes them out. Errors before the thread starts come back as text; later
 * ones end the sound silently. The thread owns the device handle and closes it.
 */
#include "platform/sound.h"

#include <alsa/asoundlib.h>

#include <cstring>
#include <thread>

namespace sv::platform {

namespace {

void quietalsa(const char *, int, const char *, int, const char *, ...) {}

uint32_t get32(const char *p)
{
    // Copied because a chunk may begin at an address not aligned for the type. The bytes are taken
    // in the machine's order, which must be little-endian like the file's.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t get16(const char *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

struct Wavedata {
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    QByteArray samples;
};

bool parsewave(const QByteArray &w, Wavedata &out)
{
    if (w.size() < 12 || std::memcmp(w.constData(), "RIFF", 4) != 0 || std::memcmp(w.constData() + 8, "WAVE", 4) != 0)
        return false;
    qsizetype at = 12;
    bool format = false;
    while (at + 8 <= w.size()) {
        const char *chunk = w.constData() + at;
        const qsizetype size = get32(chunk + 4);
        if (size > w.size() - at - 8) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            if (get16(chunk + 8) != 1) return false; // PCM only
            out.channels = get16(chunk + 10);
            out.rate = get32(chunk + 12);
            out.bits = get16(chunk + 22);
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            out.samples = w.mid(at + 8, size);
        }
        // Chunks are padded to an even length: one of 5 bytes moves at by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return format && (out.bits == 8 || out.bits == 16) && out.channels >= 1 && out.rate > 0 && !out.samples.isEmpty();
}

} // namespace

std::string playwave(const QByteArray &wave, const std::string &device)
{
    Wavedata d;
    if (!parsewave(wave, d)) return "The sound is not a PCM WAVE picture";
    snd_lib_error_set_handler(quietalsa);
    snd_pcm_t *pcm = nullptr;
    int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) return snd_strerror(err);
    err = snd_pcm_set_params(pcm, d.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                             SND_PCM_ACCESS_RW_INTERLEAVED, d.channels, d.rate, 1, 100000);
    if (err < 0) {
        snd_pcm_close(pcm);
        return snd_strerror(err);
    }
    // 16-bit stereo takes 2 * 16 / 8 = 4 bytes a frame, so 176400 bytes are 44100 frames.
    const snd_pcm_uframes_t frames = d.samples.size() / (d.channels * d.bits / 8);
    std::thread([pcm, samples = d.samples, frames] {
        snd_pcm_uframes_t done = 0;
        const int framebytes = int(samples.size() / qsizetype(frames));
        while (done < frames) {
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.constData() + done * framebytes, frames - done);
            if (n < 0) {
                // After an underrun or a suspend the device is made ready again and the same
                // frames are retried, as done has not moved.
                if (snd_pcm_recover(pcm, int(n), 1) < 0) break;
                continue;
            }
            done += snd_pcm_uframes_t(n);
        }
        // Waits until the queued frames have been played; closing at once would cut off the end.
        snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    }).detach();
    return {};
}

} // namespace sv::platform
