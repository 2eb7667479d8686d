/*
 * Assembles a Standard MIDI File in memory and puts it on disk in one go. Event writers turn an
 * absolute time into a delta from the track's previous event, then append their bytes at a movable
 * write position. The header comes first, since it sets the ticks per crotchet; each track is then
 * begun, filled and finished, which goes back to fill in its length. Nothing reaches the file
 * until closetrack, called after the last track.
 */
#include "playback/midistream.h"

#include <algorithm>
#include <cmath>

namespace sv {

uint8_t midichannel(int logicalchannel)
{
    // Channels from 9 up move one place to leave nibble 9 free: 8 stays 8, 9 becomes 10 and 14
    // becomes 15.
    return uint8_t(logicalchannel <= 8 ? logicalchannel : logicalchannel + 1) & 0x0F;
}

std::vector<uint8_t> encodevarlen(uint32_t value)
{
    // Zero must leave here with its single byte, as the loop below would produce none.
    if (value < 128) return {uint8_t(value)};
    std::vector<uint8_t> groups;
    while (value > 0 && groups.size() < 4) {
        groups.push_back(uint8_t(value & 0x7F));
        value >>= 7;
    }
    std::vector<uint8_t> out(groups.rbegin(), groups.rend());
    // The groups were collected lowest first and are now reversed; the top bit marks each byte
    // that has another after it. 200 is 1 * 128 + 72 and becomes 0x81 0x48.
    for (size_t i = 0; i + 1 < out.size(); ++i) out[i] |= 0x80;
    return out;
}

Tmidistream::Tmidistream(const std::string &filename) : file_(filename)
{
    if (file_.error())
        throw Estreamerror("Cannot create file \"" + filename + "\"", file_.error(), file_.existed());
}

Tmidistream::~Tmidistream() = default;

void Tmidistream::put(const char *data, size_t n)
{
    // Writes over what stands at the position and grows the buffer only past its end, which lets
    // finishtrack rewrite a header in place.
    if (position_ + n > bytes_.size()) bytes_.resize(position_ + n);
    bytes_.replace(position_, n, data, n);
    position_ += n;
}

int32_t Tmidistream::tickof(double t) const
{
    // nearbyint follows the default rounding mode: halves to even.
    return int32_t(std::nearbyint(double(division_) * t));
}

void Tmidistream::writebyte(uint8_t b)
{
    const char c = char(b);
    put(&c, 1);
}

void Tmidistream::writeword(uint16_t w)
{
    // High byte first, the order the file format demands; writelongword builds on the same order.
    writebyte(uint8_t(w >> 8));
    writebyte(uint8_t(w));
}

void Tmidistream::writelongword(uint32_t w)
{
    writeword(uint16_t(w >> 16));
    writeword(uint16_t(w));
}

void Tmidistream::writetextbytes(const std::string &s)
{
    put(s.data(), std::min<size_t>(s.size(), 255));
}

void Tmidistream::writeheader(uint16_t format, uint16_t tracks, uint16_t division)
{
    writetextbytes("MThd");
    writelongword(6);
    writeword(format);
    writeword(tracks);
    writeword(division);
    division_ = division;
}

// Position -1 appends a header and remembers where it starts; any other value moves the write
// position there and overwrites, leaving it for the caller to restore.
void Tmidistream::writechunkheader(uint32_t length, int64_t position)
{
    if (position == -1)
        trackstart_ = int64_t(position_);
    else
        position_ = size_t(position);
    writetextbytes("MTrk");
    writelongword(length);
}

void Tmidistream::begintrack()
{
    writechunkheader(0, -1);
    trackopen_ = true;
    // Each track counts its delta times from zero again.
    lasttick_ = 0;
}

void Tmidistream::finishtrack()
{
    const int64_t p = int64_t(position_);
    // The length leaves out the 8 bytes of the header itself: a track from 14 to 50 holds 28.
    writechunkheader(uint32_t(p - trackstart_ - 8), trackstart_);
    trackopen_ = false;
    position_ = size_t(p);
}

void Tmidistream::closetrack()
{
    if (trackopen_) finishtrack();
    if (!file_.write(bytes_) || !file_.commit())
        throw Estreamerror("Stream write error", file_.error(), file_.existed());
}

void Tmidistream::writedeltatime(double t)
{
    int32_t tick = tickof(t);
    // An event written out of order goes at the previous one's tick.
    if (tick < lasttick_) tick = lasttick_;
    uint32_t delta = uint32_t(tick - lasttick_);
    // Four groups of seven bits are all that encodevarlen writes, so a larger delta would lose its
    // top bits.
    if (delta >= (1u << 28)) throw Estreamerror("Time too far from the previous event for a MIDI file");
    for (uint8_t b : encodevarlen(delta)) writebyte(b);
    lasttick_ = tick;
}

void Tmidistream::writetext(const std::string &s)
{
    // Time 0 is raised to the last tick written, so the text lands wherever the track has got to.
    writedeltatime(0);
    writebyte(0xFF);
    writebyte(0x01);
    std::string text = s.substr(0, 255);
    writebyte(uint8_t(text.size()));
    writetextbytes(text);
}

void Tmidistream::writetempo(int32_t bpm, double t)
{
    if (bpm < 1) return;
    // Microseconds per crotchet: 120 gives 500000. The limit below is met only by tempos under 4.
    uint32_t micro = 60000000u / uint32_t(bpm);
    // Three bytes hold the value: slower tempos take the slowest one written.
    if (micro > 0xFFFFFF) micro = 0xFFFFFF;
    writedeltatime(t);
    writebyte(0xFF);
    writebyte(0x51);
    writebyte(0x03);
    writebyte(uint8_t(micro >> 16));
    writebyte(uint8_t(micro >> 8));
    writebyte(uint8_t(micro));
}

void Tmidistream::writeendoftrack(double t)
{
    writedeltatime(t);
    writebyte(0xFF);
    writebyte(0x2F);
    writebyte(0x00);
}

void Tmidistream::writekeysignature(int sf, double t)
{
    writedeltatime(t);
    writebyte(0xFF);
    writebyte(0x59);
    writebyte(0x02);
    // Flats are negative and go out in two's complement: three flats are 0xFD.
    writebyte(uint8_t(int8_t(sf)));
    writebyte(0x00);
}

void Tmidistream::writetimesignature(int numerator, int denominator, double t)
{
    // The file stores the denominator as a power of two, so 8 is written as 3; a value not listed
    // is written as a crotchet.
    uint8_t dd = 2;
    switch (denominator) {
    case 1: dd = 0; break;
    case 2: dd = 1; break;
    case 8: dd = 3; break;
    case 16: dd = 4; break;
    case 32: dd = 5; break;
    case 64: dd = 6; break;
    case 128: dd = 7; break;
    default: dd = 2;
    }
    writedeltatime(t);
    writebyte(0xFF);
    writebyte(0x58);
    writebyte(0x04);
    writebyte(uint8_t(numerator));
    writebyte(dd);
    writebyte(0x18);
    writebyte(0x08);
}

void Tmidistream::writeprogramchange(int ch, int program, double t)
{
    writedeltatime(t);
    writebyte(0xC0 | midichannel(ch));
    // Programs count from 1 here and from 0 in the file: 1 becomes 0, 128 becomes 127.
    writebyte(uint8_t(program <= 0 ? 0 : (program - 1) & 0x7F));
}

void Tmidistream::writenoteon(int ch, int key, int velocity, double t)
{
    writedeltatime(t);
    writebyte(0x90 | midichannel(ch));
    writebyte(uint8_t(key & 0x7F));
    writebyte(uint8_t(velocity & 0x7F));
}

void Tmidistream::writenoteoff(int ch, int key, double t)
{
    writedeltatime(t);
    writebyte(0x80 | midichannel(ch));
    writebyte(uint8_t(key & 0x7F));
    writebyte(0x00);
}

void Tmidistream::writepercussionnote(int key, int velocity, double t)
{
    writedeltatime(t);
    // A Note On at nibble 9, the channel midichannel never gives to logical channels 0 to 14.
    writebyte(0x99);
    writebyte(uint8_t(key & 0x7F));
    writebyte(uint8_t(velocity & 0x7F));
}

void Tmidistream::writeallsoundoff(int ch, double t)
{
    writedeltatime(t);
    writebyte(0xB0 | midichannel(ch));
    writebyte(0x78);
    writebyte(0x00);
}

void Tmidistream::writepitchbend(int ch, int value, double t)
{
    writedeltatime(t);
    writebyte(0xE0 | midichannel(ch));
    // Fourteen bits, the low seven first, with 8192 as no bend: 10240 goes out as 0x00 0x50.
    writebyte(uint8_t(value & 0x7F));
    writebyte(uint8_t((value >> 7) & 0x7F));
}

} // namespace sv
