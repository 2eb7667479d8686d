// The Standard MIDI File writer: chunks, delta times, channel and meta events.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sv {

// A write the disk refused, or a file that could not be created: error is
// the system's error number, 0 for a fault of the music itself.
class Estreamerror : public std::runtime_error {
public:
    explicit Estreamerror(const std::string &what, int code = 0, bool there = false)
        : std::runtime_error(what), error(code), existed(there)
    {
    }
    int error;
    bool existed;   // a file of that name was there, and is as it was
};

// MIDI channel nibble of a logical channel 0..14: channel 10 (nibble 9) is
// kept for percussion.
uint8_t midichannel(int logicalchannel);

// Bytes of a variable-length quantity (values below 2^28).
std::vector<uint8_t> encodevarlen(uint32_t value);

// Times are crotchets from the start of the piece, absolute; channels logical.
class Tmidistream {
public:
    explicit Tmidistream(const std::string &filename);
    ~Tmidistream();
    Tmidistream(const Tmidistream &) = delete;
    Tmidistream &operator=(const Tmidistream &) = delete;

    void writeheader(uint16_t format, uint16_t tracks, uint16_t division);
    void begintrack();
    void finishtrack();
    void closetrack();
    void writechunkheader(uint32_t length, int64_t position);
    void writedeltatime(double t);

    void writetext(const std::string &s);
    void writetempo(int32_t bpm, double t);
    void writeendoftrack(double t);
    void writekeysignature(int sf, double t);
    void writetimesignature(int numerator, int denominator, double t);
    void writeprogramchange(int ch, int program, double t);
    void writenoteon(int ch, int key, int velocity, double t);
    void writenoteoff(int ch, int key, double t);
    void writepercussionnote(int key, int velocity, double t);
    void writeallsoundoff(int ch, double t);
    void writepitchbend(int ch, int value, double t);

    void writebyte(uint8_t b);
    void writeword(uint16_t w);
    void writelongword(uint32_t w);
    void writetextbytes(const std::string &s);

    // Ticks of a time in crotchets, halves to the even neighbour.
    int32_t tickof(double t) const;

private:
    // The file is written whole when the last track is closed.
    platform::Wholefile file_;
    std::string bytes_;
    size_t position_ = 0;
    int64_t trackstart_ = 0;
    bool trackopen_ = false;
    int32_t division_ = 96;
    int32_t lasttick_ = 0;
    void put(const char *data, size_t n);
};

} // namespace sv
