/*
 * Builds a zip archive in memory. Adding an entry keeps its name, data and checksum; bytes() then
 * walks the entries once, writing headers and data to one string while it collects the central
 * directory in a second. The directory and the end record follow the last entry. The writer itself
 * isn't changed, so more entries can be added and bytes() called again.
 */
#include "services/zipwriter.h"

#include <array>

namespace sv {

namespace {

const std::array<uint32_t, 256> &crctable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // One step per bit of the reflected CRC-32 polynomial; the table saves these eight
            // steps for each data byte.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void put16(std::string &out, uint32_t v)
{
    // Low byte first, as zip requires: 0x04034B50 comes out as 50 4B 03 04.
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}

void put32(std::string &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// 1 January 1980, the earliest time the format holds: the archive's bytes
// then depend only on its contents.
constexpr uint32_t dostime = 0, dosdate = (0 << 9) | (1 << 5) | 1;

} // namespace

uint32_t crc32of(const std::string &data)
{
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = crctable()[(c ^ b) & 0xFF] ^ (c >> 8);
    // The final inversion undoes the starting value for empty data, whose checksum is therefore 0.
    return c ^ 0xFFFFFFFFu;
}

void Tzipwriter::add(const std::string &name, const std::string &data)
{
    entries_.push_back({name, data, crc32of(data)});
}

std::string Tzipwriter::bytes() const
{
    std::string out, directory;
    for (const Entry &e : entries_) {
        // Taken before the header is written, because the directory must point at the header's
        // first byte.
        const uint32_t offset = uint32_t(out.size());
        put32(out, 0x04034B50);
        put16(out, 10); // version needed: 1.0, stored
        put16(out, 0);  // flags
        put16(out, 0);  // stored
        put16(out, dostime);
        put16(out, dosdate);
        put32(out, e.crc);
        put32(out, uint32_t(e.data.size()));
        put32(out, uint32_t(e.data.size()));
        put16(out, uint32_t(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += e.data;

        put32(directory, 0x02014B50);
        put16(directory, 0x031E); // made by Unix, 3.0
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, dostime);
        put16(directory, dosdate);
        put32(directory, e.crc);
        put32(directory, uint32_t(e.data.size()));
        put32(directory, uint32_t(e.data.size()));
        put16(directory, uint32_t(e.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        // The Unix mode, a regular file with rw-r--r--, sits in the high half.
        put32(directory, 0100644u << 16);
        put32(directory, offset);
        directory += e.name;
    }
    const uint32_t start = uint32_t(out.size());
    out += directory;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(entries_.size()));
    put16(out, uint32_t(entries_.size()));
    put32(out, uint32_t(directory.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

} // namespace sv
