/*
 * Answers for the host's version: numbers parsed from the kernel release, and the distribution's
 * name as the service-pack text. The host source gathers both at its first accepted request and
 * copies them from its stored record afterwards. The two parsers work on the text they are given
 * and ask the system nothing.
 */
#include "platform/osversion.h"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

namespace sv {

namespace {

// A file that cannot be opened gives the same empty text as an empty one; getversionex then tries
// its second path.
std::string readfile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A shell-style value: "double quoted" with backslash escapes, 'single
// quoted' as is, or bare.
std::string unquote(std::string_view v)
{
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return std::string(v.substr(1, v.size() - 2));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        std::string s;
        v = v.substr(1, v.size() - 2);
        for (size_t i = 0; i < v.size(); ++i) {
            // The backslash is dropped and the next character taken as it is: \" gives a plain
            // quote. A backslash at the very end stays.
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            s += v[i];
        }
        return s;
    }
    return std::string(v);
}

class Thostversionsource : public Tversionsource {
public:
    bool getversionex(Tosversioninfo &info) override
    {
        // The caller must set size to 148 first; a refused record is left untouched.
        if (info.size != osversioninfosize) return false;
        // Read once: every saved file asks, and the host does not change.
        if (!read) {
            utsname u{};
            named = uname(&u) == 0;
            if (named) parsekernelrelease(u.release, host.majorversion, host.minorversion, host.buildnumber);
            std::string text = readfile("/etc/os-release");
            if (text.empty()) text = readfile("/usr/lib/os-release");
            host.csdversion = osreleaseprettyname(text).substr(0, csdversionmax);
            read = true;
        }
        // When uname failed, the caller's three numbers stay as they were, though the call still
        // succeeds.
        if (named) {
            info.majorversion = host.majorversion;
            info.minorversion = host.minorversion;
            info.buildnumber = host.buildnumber;
        }
        info.platformid = VER_PLATFORM_UNIX;
        info.csdversion = host.csdversion;
        return true;
    }

    bool localmachinekeyexists(std::string_view) override { return false; }

private:
    bool read = false, named = false;
    Tosversioninfo host;
};

} // namespace

Tversionsource &hostversionsource()
{
    static Thostversionsource host;
    return host;
}

// A line whose value is empty is passed over and the search goes on.
std::string osreleaseprettyname(std::string_view text)
{
    constexpr std::string_view key = "PRETTY_NAME=";
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(key)) continue;
        std::string name = unquote(std::string_view(line).substr(key.size()));
        if (!name.empty()) return name;
    }
    return "Linux";
}

// "5.15-rc2" gives 5, 15 and 0: reading stops at the first character that is neither digit nor
// dot, and all three were zeroed beforehand.
void parsekernelrelease(std::string_view release, uint32_t &major, uint32_t &minor, uint32_t &build)
{
    uint32_t *parts[] = {&major, &minor, &build};
    for (auto *p : parts) *p = 0;
    size_t i = 0;
    for (auto *p : parts) {
        if (i >= release.size() || release[i] < '0' || release[i] > '9') break;
        uint64_t v = 0;
        while (i < release.size() && release[i] >= '0' && release[i] <= '9') {
            v = v * 10 + uint64_t(release[i] - '0');
            // Holding the value at the 32-bit maximum after each digit also keeps the 64-bit sum
            // from overflowing on a long run of digits.
            if (v > UINT32_MAX) v = UINT32_MAX;
            ++i;
        }
        *p = static_cast<uint32_t>(v);
        if (i >= release.size() || release[i] != '.') break;
        ++i;
    }
}

} // namespace sv
