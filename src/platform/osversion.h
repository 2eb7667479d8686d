// The operating system's version record, as the version-naming routines ask
// for it, and this machine's answer to that question.
// Plain C++ only: the console reporter compiles this unit without Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

constexpr uint32_t osversioninfosize = 148;   // the basic record
constexpr uint32_t osversioninfoexsize = 156; // the extended record

constexpr uint32_t VER_PLATFORM_WIN32s = 0;
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;
// This machine's family: none of the Windows ones.
constexpr uint32_t VER_PLATFORM_UNIX = 100;

constexpr size_t csdversionmax = 127; // a 128-byte field with its terminator

struct Tosversioninfo {
    uint32_t size = 0; // set by the caller: which record is asked for
    uint32_t majorversion = 0;
    uint32_t minorversion = 0;
    uint32_t buildnumber = 0;
    uint32_t platformid = 0;
    std::string csdversion; // the service-pack text
    // The extended record only.
    uint16_t servicepackmajor = 0;
    uint16_t servicepackminor = 0;
    uint16_t suitemask = 0;
    uint8_t producttype = 0; // 1 workstation, others server
    uint8_t reserved = 0;
};

// Where version records come from; tests put a scripted system in its place.
class Tversionsource {
public:
    virtual ~Tversionsource() = default;
    // Fills the record whose size field is set; false when the system
    // refuses a record of that size.
    virtual bool getversionex(Tosversioninfo &info) = 0;
    // True when the key under the local machine's settings can be opened
    // for querying values.
    virtual bool localmachinekeyexists(std::string_view key) = 0;
};

// This machine: the kernel release (uname) gives the version numbers and the
// distribution's name (os-release) the service-pack text. It answers the
// basic record only, having none of the extended record's data, and has no
// local-machine keys.
Tversionsource &hostversionsource();

// The PRETTY_NAME of os-release text, unquoted; "Linux" when it has none.
std::string osreleaseprettyname(std::string_view text);
// "6.1.0-18-amd64" gives 6, 1 and 0; missing numbers are 0.
void parsekernelrelease(std::string_view release, uint32_t &major, uint32_t &minor, uint32_t &build);

} // namespace sv
