// A small independent Standard MIDI File reader the playback tests check
// written files with: it refuses anything malformed.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace svtest {

// Parses a whole MIDI file held in memory into tracks of events, throwing std::runtime_error at
// the first departure from the strict form it accepts. Callers load a file with filebytes, pass
// the bytes to readsmf and inspect the Smffile it returns; independentreaders instead runs two
// outside programs on a path and returns their complaints as text. The lambdas in readsmf share
// one read position, p, so they must be called in the order of the file's fields.
struct Smfevent {
    uint32_t tick = 0;     // absolute
    uint32_t delta = 0;
    std::vector<uint8_t> bytes; // status and data; a meta event as FF, type, data (no length)
};

struct Smffile {
    int format = 0, division = 0;
    std::vector<std::vector<Smfevent>> tracks;
    // The byte count stated in the MTrk header of tracks[t], without the header's own 8 bytes.
    std::vector<uint32_t> tracklengths;
};

// A file that cannot be opened gives an empty vector, which readsmf then refuses as truncated at
// 0.
inline std::vector<uint8_t> filebytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Smffile readsmf(const std::vector<uint8_t> &b)
{
    size_t p = 0;
    auto need = [&](size_t n) {
        if (p + n > b.size()) throw std::runtime_error("truncated at " + std::to_string(p));
    };
    auto u32 = [&] { need(4); uint32_t v = uint32_t(b[p]) << 24 | uint32_t(b[p + 1]) << 16 | uint32_t(b[p + 2]) << 8 | b[p + 3]; p += 4; return v; };
    auto u16 = [&] { need(2); uint32_t v = uint32_t(b[p]) << 8 | b[p + 1]; p += 2; return v; };
    auto tag = [&](const char *t) { need(4); if (std::string(b.begin() + long(p), b.begin() + long(p) + 4) != t) throw std::runtime_error(std::string("expected ") + t); p += 4; };
    // Seven bits a byte, high bit set on all but the last: 81 00 gives 1 << 7 | 0 = 128. A fourth
    // byte with the high bit set is refused.
    auto varlen = [&] { uint32_t v = 0; for (int i = 0; i < 4; ++i) { need(1); uint8_t c = b[p++]; v = v << 7 | (c & 0x7F); if (!(c & 0x80)) return v; } throw std::runtime_error("varlen too long"); };
    Smffile f;
    tag("MThd");
    if (u32() != 6) throw std::runtime_error("header length");
    f.format = int(u16());
    uint32_t ntracks = u16();
    f.division = int(u16());
    for (uint32_t t = 0; t < ntracks; ++t) {
        tag("MTrk");
        uint32_t len = u32();
        f.tracklengths.push_back(len);
        size_t end = p + len;
        if (end > b.size()) throw std::runtime_error("track past end");
        std::vector<Smfevent> events;
        uint32_t tick = 0;
        bool ended = false;
        while (p < end) {
            if (ended) throw std::runtime_error("event after End of Track");
            Smfevent e;
            e.delta = varlen();
            tick += e.delta;
            e.tick = tick;
            need(1);
            uint8_t status = b[p++];
            if (status < 0x80) throw std::runtime_error("running status not expected");
            e.bytes.push_back(status);
            size_t n = 0;
            if (status == 0xFF) {
                need(1);
                e.bytes.push_back(b[p++]);
                // The length is consumed here but not stored, so the data starts at bytes[2].
                n = varlen();
                ended = e.bytes[1] == 0x2F;
            } else if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) {
                n = 1;
            } else if (status >= 0xF0) {
                throw std::runtime_error("system event not expected");
            } else {
                n = 2;
            }
            // This checks against the end of the file, not of the track; an event overrunning its
            // track leaves p past end and is refused after the loop.
            need(n);
            e.bytes.insert(e.bytes.end(), b.begin() + long(p), b.begin() + long(p + n));
            p += n;
            events.push_back(e);
        }
        if (p != end || !ended) throw std::runtime_error("track does not end with End of Track");
        f.tracks.push_back(events);
    }
    if (p != b.size()) throw std::runtime_error("bytes after the last track");
    return f;
}

// Runs the Debian tools on a file: empty when both read it without complaint.
inline std::string independentreaders(const std::string &path)
{
    std::string out;
    std::string csv = "midicsv '" + path + "' > /dev/null 2>" + path + ".err";
    if (std::system(csv.c_str()) != 0) out += "midicsv failed; ";
    // Appends with 2>> so that what midicsv wrote to the same file is kept.
    std::string py = "/usr/bin/python3 -c \"import mido,sys; m=mido.MidiFile(sys.argv[1]); [list(t) for t in m.tracks]\" '" + path + "' 2>>" + path + ".err";
    if (std::system(py.c_str()) != 0) out += "mido failed; ";
    std::ifstream err(path + ".err");
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    // Warnings count as complaints even when both programs exit with 0.
    if (!text.empty()) out += text;
    std::remove((path + ".err").c_str());
    return out;
}

} // namespace svtest
