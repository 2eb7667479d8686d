/*
 * Answers version questions about a program file from a small block instead of a resource. The
 * block of the running program is parsed once from SV_VERSION_TEXT and kept for the life of the
 * process, so pointers to it stay valid. Constructing a reader looks up or takes a block, copies
 * and checks it, and throws if it can't be used; the getters then work on that copy.
 */
#include "services/verinfo.h"

#include <cstdio>

#ifndef SV_VERSION_TEXT
#define SV_VERSION_TEXT "0.0.0.0"
#endif

namespace sv {

namespace {

Tversionblock ownblock()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(SV_VERSION_TEXT, "%u.%u.%u.%u", &a, &b, &c, &d);
    Tversionblock v;
    // Two 16-bit parts share a word, the first in the high half: 1.2 gives 0x00010002. Parts
    // sscanf doesn't find stay 0.
    v.fileversionms = v.productversionms = (a & 0xFFFF) << 16 | (b & 0xFFFF);
    v.fileversionls = v.productversionls = (c & 0xFFFF) << 16 | (d & 0xFFFF);
#ifndef NDEBUG
    v.flags = 1; // a debug build
#endif
    return v;
}

} // namespace

std::string programfilename() { return "quenby8"; }

const Tversionblock *versionblockof(const std::string &filename)
{
    static const Tversionblock own = ownblock();
    return filename == programfilename() ? &own : nullptr;
}

TVerInfoRes::TVerInfoRes(const std::string &filename) : filename_(filename) { read(versionblockof(filename)); }

TVerInfoRes::TVerInfoRes(const std::string &filename, const Tversionblock *block) : filename_(filename)
{
    read(block);
}

void TVerInfoRes::read(const Tversionblock *block)
{
    if (!block) throw ENoVerInfoError("No Version Info Available.");
    data_ = *block;
    if (!data_.readable) throw EVerInfoError("Cannot obtain version info.");
    if (!data_.hastranslation) throw EVerInfoError("No language info.");
    if (!data_.hasfixedinfo || data_.fixedlength < 52) throw eNoFixeVerInfo("No fixed file info");
    // A flag counts only if the mask has its bit too.
    const uint32_t set = data_.flags & data_.flagsmask;
    if (set & 2) flags_.push_back("Pre-release");
    if (set & 8) flags_.push_back("Private build");
    if (set & 0x20) flags_.push_back("Special build");
    if (set & 1) flags_.push_back("Debug");
}

std::string TVerInfoRes::fileversiontext() const
{
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", data_.fileversionms >> 16, data_.fileversionms & 0xFFFF,
                  data_.fileversionls >> 16, data_.fileversionls & 0xFFFF);
    return text;
}

uint64_t TVerInfoRes::fileversion() const { return uint64_t(data_.fileversionms) << 32 | data_.fileversionls; }

} // namespace sv
