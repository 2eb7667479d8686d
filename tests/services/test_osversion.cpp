/*
 * Checks how a Windows version record is turned into names, numbers and yes/no tests, and how the
 * host's own version is read. A scripted version source stands in for the system, so odd records
 * and refused calls can be tried on one machine. The long name is built from the extended record
 * and falls back to the short name, built from the basic record, when the extended one keeps being
 * refused. The last tests parse Linux release texts and run the same naming functions on the real
 * host, which offers the basic record alone.
 */
#include "platform/osversion.h"
#include "services/osversion.h"
#include "../support/osrelease.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// A scripted system: answers with one version record, refuses the extended
// record a given number of times, and has the hot-fix key or not.
class Fakesystem : public sv::Tversionsource {
public:
    // Handed out as the answer to both record sizes; tests may change it between calls.
    sv::Tosversioninfo record;
    int refuseextended = 0;  // refusals before the extended record is given
    // Affects the basic record alone, so a test can refuse one kind of record and still answer the
    // other.
    bool refusebasic = false;
    bool hotfixkey = false;
    // Counts refused and answered requests alike, which lets a test see how many attempts were
    // made.
    int extendedcalls = 0;
    std::vector<std::string> keysasked;

    // The caller selects the record by setting info.size beforehand, as with the Windows call of
    // that name. A refusal leaves info untouched.
    bool getversionex(sv::Tosversioninfo &info) override
    {
        if (info.size == sv::osversioninfoexsize) {
            ++extendedcalls;
            if (refuseextended > 0) {
                // Refusals are used up as they happen, so with 8 set, the ninth request succeeds
                // and so do later ones.
                --refuseextended;
                return false;
            }
        } else if (info.size != sv::osversioninfosize || refusebasic) {
            // Also reached for a size that matches neither record, so a caller that forgets to set
            // it gets a failure.
            return false;
        }
        // The assignment below overwrites the whole record including its size, so the caller's
        // value is saved first and put back.
        const uint32_t size = info.size;
        info = record;
        info.size = size;
        if (size == sv::osversioninfosize) {
            // the basic record carries none of the extended fields
            info.servicepackmajor = info.servicepackminor = info.suitemask = 0;
            info.producttype = info.reserved = 0;
        }
        return true;
    }

    bool localmachinekeyexists(std::string_view key) override
    {
        // Logged before answering, so tests can see whether a key was asked for even when the
        // answer is no.
        keysasked.emplace_back(key);
        return hotfixkey && key == "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";
    }
};

// Builds a source that answers at once and has no hot-fix key; tests set refusals and the key
// afterwards. The product type matters for version 6.0: the default 1 is named Windows Vista and 3
// Windows Server 2008.
Fakesystem windows(uint32_t platform, uint32_t major, uint32_t minor, uint32_t build, std::string sp,
                   uint8_t producttype = 1)
{
    Fakesystem f;
    f.record.platformid = platform;
    f.record.majorversion = major;
    f.record.minorversion = minor;
    f.record.buildnumber = build;
    f.record.csdversion = std::move(sp);
    f.record.producttype = producttype;
    return f;
}

constexpr uint32_t W9x = sv::VER_PLATFORM_WIN32_WINDOWS;
constexpr uint32_t NT = sv::VER_PLATFORM_WIN32_NT;

TEST(VersionNames, TableOfSystems)
{
    // One system and the three names expected of it: the long name, the trimmed short name and the
    // untrimmed text. The source isn't const, since answering changes its counters.
    struct Case {
        const char *what;
        Fakesystem sys;
        const char *name, *shortname, *text;
    };
    // The long name joins product and service pack with a blank even if one is empty, hence
    // "Windows 7 " and the lone blank for major 10. On 9x it looks for the letter after a leading
    // blank: " C" gives OSR2 but "C" does not, while the other two functions do the reverse. Their
    // double blanks, as in "Windows 98  A", are the joining blank plus the record's own. For
    // Vista, build 5600 is reported as a beta and 6001 is not.
    Case cases[] = {
        {"XP SP3", windows(NT, 5, 1, 2600, "Service Pack 3"),
         "Windows XP Service Pack 3", "Windows XP Service Pack 3", "Windows XP Service Pack 3"},
        {"7 without SP", windows(NT, 6, 1, 7600, ""), "Windows 7 ", "Windows 7", "Not known"},
        {"6.2", windows(NT, 6, 2, 9200, ""), "Unknown Vista/7 variant ", "Not known", "Not known"},
        {"6.2 SP", windows(NT, 6, 2, 9200, "SP9"), "Unknown Vista/7 variant SP9", "Not known", "Not known"},
        {"Vista", windows(NT, 6, 0, 6001, "Service Pack 1"), "Windows Vista Service Pack 1",
         "Windows Vista Service Pack 1", "Windows Vista (Version 6.0) Build 6001 Service Pack 1"},
        {"Vista beta", windows(NT, 6, 0, 5600, ""), "Windows Vista ", "Windows Vista",
         "Windows Vista (Version 6.0) Beta release Build 5600"},
        {"Server 2008", windows(NT, 6, 0, 6001, "Service Pack 1", 3), "Windows Server 2008 Service Pack 1",
         "Windows Vista Service Pack 1", "Windows Vista (Version 6.0) Build 6001 Service Pack 1"},
        {"2000", windows(NT, 5, 0, 2195, "Service Pack 4"), "Windows 2000 Service Pack 4",
         "Windows 2000 Service Pack 4", "Windows 2000 Service Pack 4"},
        {"Server 2003", windows(NT, 5, 2, 3790, "Service Pack 2"), "Windows Server 2003 Service Pack 2",
         "Not known", "Windows 2003 Service Pack 2"},
        {"5.3", windows(NT, 5, 3, 1, ""), "Windows NT ", "Not known", "Not known"},
        {"NT 3.51", windows(NT, 3, 51, 1057, "Service Pack 5"), "Windows NT 3.51 Service Pack 5",
         "Windows NT 3.51 Service Pack 5", "Windows NT 3.51 Service Pack 5"},
        {"NT 4 SP6 no key", windows(NT, 4, 0, 1381, "service pack 6"), "Windows NT 4.0 service pack 6",
         "Windows NT 4.0 service pack 6", "Windows NT 4.0 service pack 6"},
        {"major 10", windows(NT, 10, 0, 19045, ""), " ", "Not known", "Not known"},
        {"95 OSR2", windows(W9x, 4, 0, 950, " C"), "Windows 95 OSR2", "Windows 95  C", "Windows 95  C"},
        {"95 B", windows(W9x, 4, 0, 950, " B"), "Windows 95 OSR2", "Windows 95  B", "Windows 95  B"},
        {"95 C alone", windows(W9x, 4, 0, 950, "C"), "Windows 95", "Windows 95 OSR2", "Windows 95 OSR2"},
        {"98 SE", windows(W9x, 4, 10, 2222, " A "), "Windows 98 Second Edition", "Windows 98  A", "Windows 98  A "},
        {"98 A alone", windows(W9x, 4, 10, 2222, "A"), "Windows 98", "Windows 98 SE", "Windows 98 SE"},
        {"Me", windows(W9x, 4, 90, 3000, ""), "Windows Me", "Windows ME", "Windows ME"},
        {"9x unknown", windows(W9x, 4, 20, 1, " X"), "", "Not known", "Not known"},
        {"Win32s", windows(sv::VER_PLATFORM_WIN32s, 3, 10, 1, "x"), "Win32s", "x", " x"},
        {"other platform", windows(7, 6, 1, 1, " y "), "", "y", "  y "},
    };
    for (auto &c : cases) {
        // No refusals are scripted here, so the three calls see the same record and their order
        // doesn't matter.
        EXPECT_EQ(sv::windowsversionname(c.sys), c.name) << c.what;
        EXPECT_EQ(sv::windowsshortname(c.sys), c.shortname) << c.what;
        EXPECT_EQ(sv::windowsversiontext(c.sys), c.text) << c.what;
    }
}

// Service pack 6 and 6a give the same record text, so the registry key decides. The lower-case
// text in the record is still recognised; without the key it is copied into the name unchanged.
TEST(VersionNames, ServicePack6aNeedsTheHotfixKey)
{
    Fakesystem nt4 = windows(NT, 4, 0, 1381, "service pack 6");
    nt4.hotfixkey = true;
    EXPECT_EQ(sv::windowsversionname(nt4), "Windows NT 4.0 Service Pack 6a");
    ASSERT_EQ(nt4.keysasked.size(), 1u);
    EXPECT_EQ(nt4.keysasked[0], "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");
    nt4.hotfixkey = false;
    EXPECT_EQ(sv::windowsversionname(nt4), "Windows NT 4.0 service pack 6");

    // The key alone is not enough: the record must also say service pack 6.
    Fakesystem sp5 = windows(NT, 4, 0, 1381, "Service Pack 5");
    sp5.hotfixkey = true;
    EXPECT_EQ(sv::windowsversionname(sp5), "Windows NT 4.0 Service Pack 5");
    Fakesystem xp = windows(NT, 5, 1, 2600, "Service Pack 6");
    xp.hotfixkey = true;
    EXPECT_EQ(sv::windowsversionname(xp), "Windows XP Service Pack 6");
    EXPECT_TRUE(xp.keysasked.empty()); // only NT 4 asks
}

TEST(VersionNames, RefusedRecords)
{
    // Nine refusals: the short name, trimmed.
    Fakesystem nine = windows(W9x, 4, 10, 2222, " A");
    // Nine is the limit: after the ninth refusal no tenth attempt is made and the basic record is
    // used. The result has the short name's form, "Windows 98  A", instead of "Windows 98 Second
    // Edition".
    nine.refuseextended = 9;
    EXPECT_EQ(sv::windowsversionname(nine), "Windows 98  A");
    EXPECT_EQ(nine.extendedcalls, 9);

    // Eight refusals, then the ninth attempt is answered.
    Fakesystem eight = windows(W9x, 4, 10, 2222, " A");
    eight.refuseextended = 8;
    EXPECT_EQ(sv::windowsversionname(eight), "Windows 98 Second Edition");
    EXPECT_EQ(eight.extendedcalls, 9);

    Fakesystem xp = windows(NT, 5, 1, 2600, "");
    // Far more refusals than attempts, so the call must give up by itself.
    xp.refuseextended = 100;
    EXPECT_EQ(sv::windowsversionname(xp), "Windows XP"); // no trailing blank on this path

    // A refused basic record names as a zeroed one.
    Fakesystem none = windows(NT, 5, 1, 2600, "Service Pack 3");
    none.refusebasic = true;
    // The functions that use the basic record don't report the failure; they work on zeros, giving
    // an empty name, 0.0.0 and build 00. The long name below is unaffected because its extended
    // record is still answered.
    EXPECT_EQ(sv::windowsshortname(none), "");
    EXPECT_EQ(sv::windowsversionnumber(none), "0.0.0");
    EXPECT_EQ(sv::windowsbuildtext(none), "Build 00H");
    EXPECT_EQ(sv::windowsversionname(none), "Windows XP Service Pack 3");

    // With both records refused, the fallback to the short name has nothing to work with and the
    // result is empty.
    Fakesystem both = none;
    both.refuseextended = 9;
    EXPECT_EQ(sv::windowsversionname(both), "");
}

TEST(VersionNames, NumbersBuildTextAndNewerTests)
{
    Fakesystem xp = windows(NT, 5, 1, 2600, "Service Pack 3");
    EXPECT_EQ(sv::windowsversionnumber(xp), "5.1.2600");
    // Hex is written in whole bytes: 2600 is A28 and gets a leading zero, while 200 fits one byte
    // as C8. Only the low word is used, so 0x04000A28 also gives 0A28.
    EXPECT_EQ(sv::windowsbuildtext(xp), "Build 0A28H");
    xp.record.buildnumber = 200;
    EXPECT_EQ(sv::windowsbuildtext(xp), "Build C8H");
    xp.record.buildnumber = 0x04000A28; // 9x build numbers carry the version in the high word
    EXPECT_EQ(sv::windowsbuildtext(xp), "Build 0A28H");
    EXPECT_FALSE(sv::windowsvistaorlater(xp));
    EXPECT_FALSE(sv::isvistaorlater(xp));

    Fakesystem vista = windows(NT, 6, 0, 6001, "");
    EXPECT_TRUE(sv::windowsvistaorlater(vista));
    EXPECT_TRUE(sv::isvistaorlater(vista));
    // Separates the two tests: windowsvistaorlater also requires the NT platform, while
    // isvistaorlater goes by the major version alone.
    Fakesystem odd = windows(W9x, 6, 0, 1, "");
    EXPECT_FALSE(sv::windowsvistaorlater(odd));
    EXPECT_TRUE(sv::isvistaorlater(odd));

    // "Windows XP " takes 11 characters, so 411 would be needed; the name is cut to 255.
    Fakesystem longsp = windows(NT, 5, 1, 2600, std::string(400, 'x'));
    EXPECT_EQ(sv::windowsversionname(longsp).size(), 255u);
}

TEST(HostVersion, ReadsKernelReleaseAndOsRelease)
{
    // Started at 9 so that a part the parser failed to set would show up.
    uint32_t major = 9, minor = 9, build = 9;
    sv::parsekernelrelease("6.1.0-18-amd64", major, minor, build);
    EXPECT_EQ(major, 6u);
    EXPECT_EQ(minor, 1u);
    EXPECT_EQ(build, 0u);
    // A fourth number is ignored, and parsing of a part stops at its first non-digit.
    sv::parsekernelrelease("5.15.90.1-microsoft-standard-WSL2", major, minor, build);
    EXPECT_EQ(major, 5u);
    EXPECT_EQ(minor, 15u);
    EXPECT_EQ(build, 90u);
    sv::parsekernelrelease("4.19-rc2", major, minor, build);
    EXPECT_EQ(major, 4u);
    EXPECT_EQ(minor, 19u);
    // A missing third part must become 0 and not keep the 90 from the call before.
    EXPECT_EQ(build, 0u);
    sv::parsekernelrelease("", major, minor, build);
    EXPECT_EQ(major, 0u);

    // The key has to match from the start of a line, so neither NAME nor a commented-out
    // PRETTY_NAME counts. Quotes, a trailing carriage return and backslash escapes are removed,
    // and without the key the answer is "Linux".
    EXPECT_EQ(sv::osreleaseprettyname("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(sv::osreleaseprettyname("PRETTY_NAME='Single quoted'\n"), "Single quoted");
    EXPECT_EQ(sv::osreleaseprettyname("PRETTY_NAME=Bare\r\n"), "Bare");
    EXPECT_EQ(sv::osreleaseprettyname("PRETTY_NAME=\"Say \\\"hi\\\"\"\n"), "Say \"hi\"");
    EXPECT_EQ(sv::osreleaseprettyname("ID=x\n#PRETTY_NAME=\"no\"\n"), "Linux");
    EXPECT_EQ(sv::osreleaseprettyname(""), "Linux");
}

TEST(HostVersion, ThisMachineIsNamedByItsBasicRecord)
{
    sv::Tversionsource &host = sv::hostversionsource();
    sv::Tosversioninfo info;
    info.size = sv::osversioninfoexsize;
    // The host refuses the extended record, so the long name ends up on the short-name fallback.
    EXPECT_FALSE(host.getversionex(info));
    info.size = sv::osversioninfosize;
    ASSERT_TRUE(host.getversionex(info));
    EXPECT_EQ(info.platformid, sv::VER_PLATFORM_UNIX);
    EXPECT_FALSE(info.csdversion.empty());
    // The expected text comes from the test support's own reader, not from the function under
    // test.
    EXPECT_EQ(info.csdversion, svtest::osreleaseprettyname());
    EXPECT_LE(info.csdversion.size(), sv::csdversionmax);
    EXPECT_FALSE(host.localmachinekeyexists("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009"));
    // Asked again (every saved file asks), the host answers alike.
    sv::Tosversioninfo again;
    again.size = sv::osversioninfosize;
    ASSERT_TRUE(host.getversionex(again));
    EXPECT_EQ(std::tie(again.majorversion, again.minorversion, again.buildnumber, again.platformid, again.csdversion),
              std::tie(info.majorversion, info.minorversion, info.buildnumber, info.platformid, info.csdversion));

    // Not a Windows family: the name falls back to the short name, which is
    // the service-pack text alone.
    const std::string name = sv::windowsversionname();
    EXPECT_EQ(name, info.csdversion);
    EXPECT_EQ(sv::windowsshortname(), name);
    // Holds even on a kernel with major version 6 or higher, because the platform is not NT.
    EXPECT_FALSE(sv::windowsvistaorlater());
    EXPECT_EQ(sv::windowsversionnumber(), std::to_string(info.majorversion) + "." + std::to_string(info.minorversion) +
                                              "." + std::to_string(info.buildnumber));
}

} // namespace
