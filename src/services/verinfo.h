// The program file's version: on Linux the build writes a version block
// into the program in place of a resource, and the reader answers from it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sv {

// The fixed part of a version block and what surrounds it.
struct Tversionblock {
    bool readable = true;
    bool hastranslation = true;
    bool hasfixedinfo = true;
    uint32_t fixedlength = 52; // bytes of the fixed record
    uint32_t fileversionms = 0, fileversionls = 0;
    uint32_t productversionms = 0, productversionls = 0;
    uint32_t flagsmask = 0x3F, flags = 0;
};

class EVerInfoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class ENoVerInfoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class eNoFixeVerInfo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The block of a program file: the running program's own, nullptr for any
// other file (no version resource).
const Tversionblock *versionblockof(const std::string &filename);
// The running program's file name as the reader knows it.
std::string programfilename();

class TVerInfoRes {
public:
    // Reads the file's block; throws one of the errors above.
    explicit TVerInfoRes(const std::string &filename);
    // Reads a given block (nullptr: none), for files the build describes.
    TVerInfoRes(const std::string &filename, const Tversionblock *block);

    std::string fileversiontext() const;
    uint64_t fileversion() const;
    const std::vector<std::string> &flaglist() const { return flags_; }
    const std::string &filename() const { return filename_; }

private:
    void read(const Tversionblock *block);
    Tversionblock data_;
    std::vector<std::string> flags_;
    std::string filename_;
};

} // namespace sv
