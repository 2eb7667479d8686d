// A zip archive of stored (uncompressed) entries, enough for the office
// document formats whose first entry must be stored as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

uint32_t crc32of(const std::string &data);

class Tzipwriter {
public:
    // Entries in the order added; names use "/" between folders.
    void add(const std::string &name, const std::string &data);
    // The whole archive.
    std::string bytes() const;

private:
    struct Entry {
        std::string name, data;
        uint32_t crc = 0;
    };
    std::vector<Entry> entries_;
};

} // namespace sv
