/*
 * Converts between Windows-1252 bytes and UTF-8 by way of single code points, with QString
 * conversions built on top. One table of the bytes 0x80 to 0x9F serves both directions, so each
 * byte survives a trip to UTF-8 and back. The way into Windows-1252 can lose information:
 * unmappable characters and malformed input are replaced, not reported.
 */
#include "services/textcodec.h"

#include <QString>

namespace sv {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char32_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char32_t decodebyte(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F) {
        const char32_t u = kHigh[c - 0x80];
        return u ? u : c; // unassigned bytes pass through as C1 controls
    }
    return c;
}

int encodechar(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
    for (int i = 0; i < 32; ++i) {
        // An unassigned byte matches its own number: 0x81 decodes to U+0081 and is found again
        // here at i = 1. The zero marks cannot match U+0000, which has already returned above.
        if (kHigh[i] == u || (kHigh[i] == 0 && u == char32_t(0x80 + i)))
            return 0x80 + i;
    }
    return -1;
}

void appendutf8(std::string &out, char32_t u)
{
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// A character Windows-1252 lacks as its nearest letter there: the letter
// with fewer marks ("ǜ" as "ü", "ǎ" as "a"); '?' when it has none.
char nearestbyte(char32_t u)
{
    // Full decomposition puts the base letter first and its marks after it: "ǜ" becomes u,
    // diaeresis, grave. Keeping two units recomposes to "ü", byte 0xFC; for "ǎ" two units give the
    // same letter back, so the second round keeps the bare "a".
    const QString parts = QString::fromUcs4(&u, 1).normalized(QString::NormalizationForm_D);
    if (parts.size() < 2) return '?';
    for (const qsizetype keep : {qsizetype(2), qsizetype(1)}) {
        const QString letter = parts.left(keep).normalized(QString::NormalizationForm_C);
        if (letter.size() != 1) continue;
        const int b = encodechar(letter.at(0).unicode());
        // Refuses both the -1 of a failed encoding and control codes.
        if (b >= 0x20) return static_cast<char>(b);
    }
    return '?';
}

} // namespace

std::string cp1252toutf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) appendutf8(out, decodebyte(c));
    return out;
}

std::string utf8tocp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = text[i];
        char32_t u;
        int len;
        if (c < 0x80) { u = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { u = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { u = c & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        // A sequence cut off by the end of the text becomes one '?' for all its remaining bytes.
        if (i + len > text.size()) { out += '?'; break; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char d = text[i + k];
            if ((d & 0xC0) != 0x80) { ok = false; break; }
            u = (u << 6) | (d & 0x3F);
        }
        // Skips just the lead byte, so the byte that broke the sequence is read again on its own:
        // C3 41 gives "?A".
        if (!ok) { out += '?'; ++i; continue; }
        const int b = encodechar(u);
        out += b < 0 ? nearestbyte(u) : static_cast<char>(b);
        i += len;
    }
    return out;
}

QString toqstring(std::string_view cp1252)
{
    const std::string u = cp1252toutf8(cp1252);
    return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

std::string fromqstring(const QString &text)
{
    return utf8tocp1252(text.toStdString());
}

} // namespace sv
