// A plain INI file of sections and keys holding text. Section and key names
// compare without regard to case; values are kept exactly as text. Lines the
// reader does not understand (comments, stray text) are kept when the file is
// written back, so a hand-edited file loses nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv::platform {

class IniFile {
public:
    // Reads the file when it exists; a missing file is an empty store.
    explicit IniFile(std::string path);

    const std::string &path() const { return path_; }

    // Re-reads the file from disk.
    void reload();
    // Why the file that is there could not be read (too large, a folder,
    // no permission ...); empty when it was read or is missing. While this
    // holds, the store is empty and nothing is written over the file.
    const std::string &loadproblem() const { return loadproblem_; }
    // Settings files are small; anything larger is not read.
    static constexpr int64_t largestfile = 4 << 20;

    bool hassection(const std::string &section) const;
    bool haskey(const std::string &section, const std::string &key) const;
    // False when the section or key is missing.
    bool read(const std::string &section, const std::string &key, std::string &value) const;

    // Each change is written to disk at once, unless held; false when the
    // file cannot be written (error() says why).
    bool write(const std::string &section, const std::string &key, const std::string &value);
    bool removekey(const std::string &section, const std::string &key);
    bool removesection(const std::string &section);

    // While held, changes stay in memory; release() writes them all at
    // once and ends the hold.
    void hold();
    bool release();
    // Why the last write failed.
    const std::string &error() const { return error_; }

    // The file's text as it would be written.
    std::string text() const;

private:
    struct Line {
        std::string raw;  // the line as read or as built
        std::string key;  // empty for lines that hold no key
        std::string value;
    };
    struct Section {
        std::string header; // empty name: the lines before the first heading
        std::string name;
        std::vector<Line> lines;
    };
    std::string path_;
    std::vector<Section> sections_;
    bool held_ = false;
    mutable std::string error_;
    std::string loadproblem_;

    Section *findsection(const std::string &name);
    const Section *findsection(const std::string &name) const;
    bool save() const;
};

// Texts equal ignoring ASCII case.
bool sameidentnocase(const std::string &a, const std::string &b);

} // namespace sv::platform
