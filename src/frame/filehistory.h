// The file history: up to nine score paths, most recent first, without
// duplicates that differ only in case; kept under the settings section Files.
#pragma once

#include <string>
#include <vector>

namespace sv {

class Tfilehistory {
public:
    static constexpr std::size_t capacity = 9;

    const std::vector<std::string> &entries() const { return entries_; }
    // The score most recently added; added once more before another score
    // opens and at close.
    std::string lastfile;

    // Adds a ".SVQ" path (any case) at the front; other files are never added.
    // Also remembers a fixed drive's folder as the last score folder.
    void addtohistory(const std::string &path);
    // Files keys 1 to 9, empty values skipped; lastfile cleared.
    void readfromsettings();
    // The history as it is written at close: lastfile added once more.
    const std::vector<std::string> &forclosing();
    // The entries whose files are gone.
    std::vector<std::string> missingfiles() const;
    // Removes every entry whose file is gone; how many went.
    int removemissing();
    void clear() { entries_.clear(); }

private:
    std::vector<std::string> entries_;
    void cut();
};

// A plain file exists at the path.
bool fileexists(const std::string &path);

} // namespace sv
