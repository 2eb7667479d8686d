/*
 * Turns the version record a Tversionsource supplies into names, numbers and build text for
 * Windows. windowsversionname asks for the extended record and has wording of its own; the other
 * functions use the basic record, and the short name and the main window's text share one path
 * through withservicepack and familyname. Nothing is kept between calls. A refused basic record
 * goes on as zeros, so windowsversionnumber then gives "0.0.0".
 */
#include "services/osversion.h"

#include "platform/ascii.h"
#include "services/hextext.h"

#include <string_view>

namespace sv {

namespace {

// The registry key whose presence marks Service Pack 6a on NT 4.
constexpr const char *sp6akey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

// Tries at the extended record before windowsversionname settles for the short name.
constexpr int extendedattempts = 9;

std::string trimmed(std::string_view s)
{
    // Control characters count as blanks. The cast keeps bytes from 128 up from comparing as
    // negative and being trimmed too.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

bool sametextnocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiupper(a[i]) != asciiupper(b[i])) return false;
    }
    return true;
}

std::string shortstr(std::string s)
{
    if (s.size() > 255) s.resize(255);
    return s;
}

// A refused basic record stays zeroed.
Tosversioninfo basicrecord(Tversionsource &source)
{
    Tosversioninfo info;
    info.size = osversioninfosize;
    if (!source.getversionex(info)) {
        // The source may have filled part of the record before refusing, so it is replaced whole
        // and only the size is put back.
        info = Tosversioninfo();
        info.size = osversioninfosize;
    }
    return info;
}

// The family names shared by the short name and the main window's wording;
// the major-version-5 and -6 rows differ between them.
std::string familyname(const Tosversioninfo &v, bool mainwindow)
{
    const std::string minor = std::to_string(v.minorversion);
    if (v.platformid == VER_PLATFORM_WIN32_WINDOWS) {
        switch (v.minorversion) {
        case 0: return "Windows 95";
        case 10: return "Windows 98";
        case 90: return "Windows ME";
        default: return "Not known";
        }
    }
    if (v.platformid != VER_PLATFORM_WIN32_NT) return "";
    if (v.majorversion == 3) return "Windows NT 3." + minor;
    if (v.majorversion == 4) return "Windows NT 4." + minor;
    if (v.majorversion == 5 && v.minorversion == 0) return "Windows 2000";
    if (v.majorversion == 5 && v.minorversion == 1) return "Windows XP";
    if (!mainwindow) {
        if (v.majorversion == 6 && v.minorversion == 0) return "Windows Vista";
        if (v.majorversion == 6 && v.minorversion == 1) return "Windows 7";
        return "Not known";
    }
    if (v.majorversion == 5 && v.minorversion == 2) return "Windows 2003";
    if (v.majorversion == 6 && v.minorversion == 0) {
        // Build 6000 gives "Windows Vista (Version 6.0) Build 6000"; build 5384 gives "Windows
        // Vista (Version 6.0) Beta release Build 5384".
        return "Windows Vista (Version " + std::to_string(v.majorversion) + "." + minor + ") " +
               (v.buildnumber > 5999 ? "" : "Beta release ") + "Build " + std::to_string(v.buildnumber);
    }
    return "Not known";
}

// The family name followed by the service-pack text, as both the short
// name and the main window's wording give it.
std::string withservicepack(const Tosversioninfo &v, bool mainwindow)
{
    std::string name = familyname(v, mainwindow);
    if (name != "Not known" && !v.csdversion.empty()) {
        const std::string &sp = v.csdversion;
        name += ' ';
        // Only a text that is exactly the one letter is translated: "Windows 98" with "A" becomes
        // "Windows 98 SE". Anything else is added unchanged.
        name += sp == "C" ? "OSR2" : sp == "A" ? "SE" : sp;
    }
    return shortstr(name);
}

} // namespace

std::string windowsversionname(Tversionsource &source)
{
    Tosversioninfo v;
    bool got = false;
    for (int i = 0; i < extendedattempts && !got; ++i) {
        // Each try starts from a fresh record, so nothing a failed call wrote is carried into the
        // next.
        v = Tosversioninfo();
        v.size = osversioninfoexsize;
        got = source.getversionex(v);
    }
    // The fallback words some versions differently: Windows 98 with "A" is "SE" there and "Second
    // Edition" below.
    if (!got) return trimmed(windowsshortname(source));

    // The edition letter is looked for in the second place, as in " A", a blank and then the
    // letter. Shorter texts give a null character, which matches no edition.
    const char sp2 = v.csdversion.size() >= 2 ? v.csdversion[1] : '\0';
    const std::string minor = std::to_string(v.minorversion);
    std::string name;
    if (v.platformid == VER_PLATFORM_WIN32s) return "Win32s";
    if (v.platformid == VER_PLATFORM_WIN32_WINDOWS) {
        if (v.majorversion == 4 && v.minorversion == 0) {
            name = "Windows 95";
            if (sp2 == 'B' || sp2 == 'C') name += " OSR2";
        } else if (v.majorversion == 4 && v.minorversion == 10) {
            name = "Windows 98";
            if (sp2 == 'A') name += " Second Edition";
        } else if (v.majorversion == 4 && v.minorversion == 90) {
            name = "Windows Me";
        }
        // Returned without the service-pack text, whose letter has already been used for the
        // edition. An unlisted version gives an empty name.
        return name;
    }
    if (v.platformid != VER_PLATFORM_WIN32_NT) return name;

    switch (v.majorversion) {
    case 3: name = "Windows NT 3." + minor; break;
    case 4: name = "Windows NT 4." + minor; break;
    case 5:
        name = v.minorversion == 0 ? "Windows 2000"
             : v.minorversion == 1 ? "Windows XP"
             : v.minorversion == 2 ? "Windows Server 2003"
                                   : "Windows NT";
        break;
    case 6:
        // Version 6.0 is shared by the desktop and server systems, and producttype 1 marks the
        // desktop one. The field belongs to the extended record, which is why that size is asked
        // for above.
        if (v.minorversion == 0) name = v.producttype == 1 ? "Windows Vista" : "Windows Server 2008";
        else if (v.minorversion == 1) name = "Windows 7";
        else name = "Unknown Vista/7 variant";
        break;
    default: break;
    }
    // Service Pack 6a reports itself as "Service Pack 6", so the registry key has to tell them
    // apart. The key is looked up only after the version and text match.
    if (v.majorversion == 4 && sametextnocase(v.csdversion, "Service Pack 6") && source.localmachinekeyexists(sp6akey)) {
        name += " Service Pack 6a";
    } else {
        name += " " + v.csdversion;
    }
    return shortstr(name);
}

std::string windowsshortname(Tversionsource &source)
{
    return trimmed(withservicepack(basicrecord(source), false));
}

// Not trimmed, unlike windowsshortname.
std::string windowsversiontext(Tversionsource &source)
{
    return withservicepack(basicrecord(source), true);
}

std::string windowsversionnumber(Tversionsource &source)
{
    const Tosversioninfo v = basicrecord(source);
    return std::to_string(v.majorversion) + "." + std::to_string(v.minorversion) + "." + std::to_string(v.buildnumber);
}

std::string windowsbuildtext(Tversionsource &source)
{
    // Windows 95, 98 and Me put the version in the upper half of the build number, so only the low
    // half is the build: 0x040A08AE leaves 0x08AE.
    return "Build " + wordhex(static_cast<uint16_t>(basicrecord(source).buildnumber & 0xFFFF), false) + "H";
}

bool windowsvistaorlater(Tversionsource &source)
{
    const Tosversioninfo v = basicrecord(source);
    // A refused record has major version 0 and so counts as earlier.
    return v.platformid == VER_PLATFORM_WIN32_NT && v.majorversion > 5;
}

bool isvistaorlater(Tversionsource &source)
{
    return basicrecord(source).majorversion > 5;
}

} // namespace sv
