// Small stateless helpers used all over the program: arithmetic, number and
// text conversions, hexadecimal, short-text editing, packed ratios, sets of
// small numbers and their range texts, tokens and flag bytes.
// Texts are Windows-1252 bytes; every text built here is cut at 255.
#pragma once

#include <bitset>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPoint>
#include <QRect>

#include "platform/ascii.h"
#include "services/hextext.h" // the hexadecimal helpers

namespace sv {

constexpr size_t shortstrmax = 255;

using Tcharset = std::bitset<256>; // indexed by character code
using Tbyteset = std::bitset<256>; // the numbers 0..255
using TBits = std::vector<bool>;   // a growable bit list: size() and bits 0..size()-1

// The set of the characters of a text.
Tcharset makecharset(std::string_view chars);
// A text cut at 255 characters.
std::string shortstr(std::string_view text);
// Upper and lower case in the Windows-1252 code page (accented letters too).
char ansiupper(char c);
std::string ansiuppercase(std::string_view text);

// The program-wide pseudo-random generator.
void randomize();                  // re-seeds from the clock
void setrandomseed(uint32_t seed); // a repeatable sequence
int randomint(int n);              // 0..n-1; 0 when n <= 0
int randombetween(int a, int b);   // a + randomint(b - a)

// ---- Arithmetic
void addbytecapped(uint8_t &v, int a, int b);
void incsmallint(int16_t &x, int32_t &y, int32_t dx, int32_t dy);
void increal(double &v, double x);
void decreal(double &v, double x);
void offsetpair(int32_t &p, int32_t &q, int32_t dx, int32_t dy);
void offsetpoint(QPoint &point, int dx, int dy);
void shiftpoint(QPoint &point, int dx, int dy);
int32_t min3(int32_t a, int32_t b, int32_t c);
int32_t max3(int32_t a, int32_t b, int32_t c);
int32_t max4(int32_t a, int32_t b, int32_t c, int32_t d);
double minreal(double a, double b);
double maxreal(double a, double b);
int32_t signof(int32_t n);
double safetan(double radians);
double tandegrees(double degrees);
double arctan2(double x, double y); // note: x first
int32_t roundup(double x);
int32_t divroundup(int32_t a, int32_t b);
void clampint(int32_t low, int32_t &v, int32_t high);
int32_t clampedint(int32_t low, int32_t v, int32_t high);
void clampreal(double &v, double lower, double upper);
void clampsingle(float &v, float lower, float upper);
double clampedreal(double v, double lower, double upper);
bool isbetween(int32_t a, int32_t b, int32_t c);
bool isbetweenreal(double a, double b, double c);
bool rangesoverlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2);
int32_t iseven(int32_t n);
bool iswhole(double x);
double poweroftwo(int32_t n);
// 0 when either argument is 0 or less.
int32_t highestcommonfactor(int32_t a, int32_t b);
void swapchars(char &x, char &y);
void swapbytes(uint8_t &x, uint8_t &y);
void swapwords(uint16_t &x, uint16_t &y);
void swapints(int32_t &x, int32_t &y);
void swappoints(QPoint &x, QPoint &y);
void normaliserect(QRect &r);
uint16_t swapwordbytes(uint16_t v);

// ---- Bits and small sets
// A small set holds the elements 0..7; larger elements are ignored.

// Bit n (0 = lowest) of a value; false outside 0..31.
inline constexpr bool hasbit(uint32_t set, int n)
{
    return n >= 0 && n < 32 && ((set >> n) & 1u) != 0;
}
// Sets or clears the flag bits of a byte.
inline void setflag(uint8_t &set, uint8_t flag, bool on)
{
    set = on ? static_cast<uint8_t>(set | flag) : static_cast<uint8_t>(set & ~flag);
}
uint8_t setsetbit(uint8_t set, int element, bool flag);
// Toggles the element; true when it is now a member.
bool togglesetbit(uint8_t &set, int element);
void togglesetelement(uint8_t &set, int element);

// ---- Numbers and text

// How parseinteger reads: an optional sign, then decimal digits or "$" and
// hexadecimal digits, the whole text. A hexadecimal value is a 32-bit
// pattern ("$FFFFFFFF" is -1); a decimal one must fit 32 bits.
struct Tintegerform {
    bool blanks = false;      // blanks and tabs before the sign are skipped
    bool chex = false;        // "0x", "0X", "x" and "X" also start hexadecimal
    bool widthlimit = false;  // at most 8 hexadecimal or 10 decimal digits
};
// Inline: the readers call it per value, and the form folds away.
inline std::optional<int32_t> parseinteger(std::string_view text, const Tintegerform &form = {})
{
    size_t i = 0;
    if (form.blanks)
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (form.chex && i + 1 < text.size() && text[i] == '0' && asciilower(text[i + 1]) == 'x') {
        base = 16;
        i += 2;
    } else if (form.chex && i < text.size() && asciilower(text[i]) == 'x') {
        base = 16;
        ++i;
    }
    const std::string_view digits = text.substr(i);
    if (digits.empty() || (form.widthlimit && digits.size() > (base == 16 ? 8u : 10u))) return std::nullopt;
    uint64_t v = 0;
    const char *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, v, base);
    if (error != std::errc() || stop != end) return std::nullopt;
    if (base == 16) {
        if (v > 0xFFFFFFFFull) return std::nullopt;
        const uint32_t bits = static_cast<uint32_t>(v);
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    if (negative ? v > 2147483648ull : v > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
}
std::string inttoshortstr(int64_t n);
int32_t strtointdef(std::string_view text, int32_t def);
// errorpos: 1-based position of the first bad character, 0 when all was read.
double valreal(std::string_view text, int &errorpos);
double strtorealdef(std::string_view text, double def);
std::string realtostr(double v, int width, int decimals);
std::string zeropadint(int32_t v, int width);
std::string int64commatext(int64_t v, int width);
std::string numberwithfraction(double v);
std::string durationtext(int minutes, int seconds, bool approximate);
std::string pointtext(QPoint p);
std::string smallpointtext(int32_t packed);
std::string truefalsetext(bool b);
std::string flagletter(int flag);
std::string pluralsuffix(int64_t count);
std::string datetimestamp();
std::string versionnumbertext(uint64_t version);

// ---- Short-text editing
void deletelastchar(std::string &text);
void removechar(std::string &text, char c);
std::string striplastcharin(std::string_view text, const Tcharset &set);
std::string capitalisefirst(std::string_view text);
std::string stripaccents(std::string_view text);
std::string uppertrimmed(std::string_view text);
// Equal after trimming blanks at both ends, ignoring letter case.
bool samenamenocase(std::string_view a, std::string_view b);
bool samenameloose(std::string_view a, std::string_view b);
char firstnonspace(std::string_view text);
char firstchar(std::string_view text);
char lastchar(std::string_view text);
bool hascharnotin(std::string_view text, const Tcharset &set);
std::string fixedlengthstr(std::string_view text, int n, char fill);
std::string trimspaces(std::string_view text, bool leading, bool trailing);
std::string replacecharsbydash(std::string_view text, const Tcharset &set);
std::string removespaces(std::string_view text);
std::string dropampersands(std::string_view text);
std::string doubleampersands(std::string_view text);
std::string removecharsin(std::string_view text, const Tcharset &set);
std::string rightchars(std::string_view text, int n);
std::string repeatchar(char c, int n);
std::string enclose(std::string_view text, char c);
std::string ensuretrailingchar(std::string_view text, char c);
// exact: compare as is; otherwise ignoring case.
std::string stripprefix(std::string_view text, std::string_view prefix, bool exact);
bool startswithtext(std::string_view text, std::string_view prefix);

// ---- Tokens
void splittoken(std::string_view text, const Tcharset &delimiters, std::string &token, std::string &rest);
void splitword(std::string_view text, std::string &token, std::string &rest);
// As splittoken; a token starting with '"' runs to the closing quote, and
// two quotes inside it stand for one.
void splitquotedtoken(std::string_view text, const Tcharset &delimiters, std::string &token, std::string &rest);
int splittolist(std::string_view text, const Tcharset &delimiters, std::vector<std::string> &list);

// ---- Packed ratios (low byte first number, high byte second)
constexpr uint16_t defaultratio = 257; // 1/1
uint16_t parseratio(std::string_view text);
std::string ratiotext(uint16_t ratio);
uint16_t reduceratio(uint16_t ratio);
uint16_t simplifyratio(uint16_t ratio);
bool sameratio(uint16_t a, uint16_t b);

// ---- Sets and their range texts ("1,2,4-6,9")
int setmembercount(const Tbyteset &set);
int firstsetmember(const Tbyteset &set);
int countcharsin(std::string_view text, const Tcharset &set);
std::string bitsrangetext(const TBits &bits);
std::string bitsrangetextnoall(const TBits &bits);
std::string setrangetext(const Tbyteset &set, const Tbyteset &full);
std::string bytesetrangetext(const Tbyteset &set);
bool parsenumberset(std::string_view text, Tbyteset &set);
bool sortnumberlist(std::vector<std::string> &list);
int indexofnumberitem(const std::vector<std::string> &list, int n);

// ---- Flag byte: argument i in bit i-1
uint8_t packflagbits(bool f1, bool f2, bool f3, bool f4, bool f5, bool f6, bool f7, bool f8);
void unpackflagbits(uint8_t flags, bool &f1, bool &f2, bool &f3, bool &f4, bool &f5, bool &f6, bool &f7);

} // namespace sv
