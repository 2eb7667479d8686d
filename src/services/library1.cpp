/*
 * Supplies small helpers for arithmetic, bits, text and number conversion, splitting, packed
 * ratios and lists of ranges. Text is handled byte by byte as Windows-1252, and many results pass
 * through shortstr, which cuts them to shortstrmax bytes. Parsing of ratios, number sets and
 * number lists rests on decimalvalue and splittoken, so a change in either reaches them all. A
 * packed ratio keeps its first number in the low byte and its second in the high byte. The state
 * shared between calls is the random generator, which is used without a lock.
 */
#include "services/library1.h"

#include "services/rounding.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <numbers>
#include <random>

namespace sv {

namespace {

std::mt19937 &generator()
{
    // The seed is fixed, so a run repeats the same numbers until randomize or setrandomseed is
    // called.
    static std::mt19937 g(5489u);
    return g;
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// A whole decimal number: leading blanks, an optional sign, digits and
// nothing after them, within 32 bits.
bool decimalvalue(std::string_view text, int32_t &value)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Empty text, blanks alone and a sign alone all end here.
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (!isdigit(text[i])) return false;
        v = v * 10 + (text[i] - '0');
        // The limit is one above INT32_MAX so that "-2147483648" gets through; without the minus
        // sign the later test refuses it. Testing after each digit also keeps v far from
        // overflowing 64 bits.
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// The ascending members below size for which member(i) holds, as items
// "a", "a,b" or "a-b", joined by ",".
template <typename F>
std::string rangetext(int size, F member)
{
    std::string s;
    for (int i = 0; i < size; ++i) {
        if (!member(i)) continue;
        // j moves to the end of the unbroken run that starts at i. Members 1, 2, 3, 5 and 6 give
        // "1-3,5,6": a run of two is written with a comma, a longer one with a dash.
        int j = i;
        while (j + 1 < size && member(j + 1)) ++j;
        if (!s.empty()) s += ',';
        s += std::to_string(i);
        if (j - i >= 2) s += '-' + std::to_string(j);
        else if (j - i == 1) s += ',' + std::to_string(j);
        // Whatever followed would be cut off by shortstr, so the search can stop.
        if (s.size() > shortstrmax) break;
        i = j;
    }
    return shortstr(s);
}

uint16_t divideratio(uint16_t ratio, bool keepwhenone)
{
    const int a = ratio & 0xFF, b = ratio >> 8;
    // 4/8 is packed as 0x0804; the factor 4 makes it 0x0201, which is 1/2. A zero in either half
    // gives factor 0, and the ratio returns unchanged instead of being divided by zero.
    const int f = highestcommonfactor(a, b);
    if (f == 0 || (keepwhenone && f == 1)) return ratio;
    return static_cast<uint16_t>((a / f) | ((b / f) << 8));
}

std::string fmt(const char *format, int64_t a)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, static_cast<long long>(a));
    return buf;
}

std::string doubletext(double v, std::chars_format format, int precision = -1)
{
    char buf[400];
    const auto r = precision < 0 ? std::to_chars(buf, buf + sizeof buf, v, format)
                                 : std::to_chars(buf, buf + sizeof buf, v, format, precision);
    // A text too long for the buffer comes back empty. In fixed form a large double can take 309
    // digits before the point alone.
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

} // namespace

Tcharset makecharset(std::string_view chars)
{
    Tcharset set;
    // The cast matters where char is signed: a byte above 0x7F would otherwise be a negative
    // number and no valid index.
    for (char c : chars) set.set(static_cast<uint8_t>(c));
    return set;
}

std::string shortstr(std::string_view text)
{
    return std::string(text.substr(0, shortstrmax));
}

char ansiupper(char c)
{
    const auto u = static_cast<uint8_t>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // 247 is the division sign and has no capital. The letters handled in the switch have capitals
    // that do not lie 32 places lower.
    if (u >= 224 && u <= 254 && u != 247) return static_cast<char>(u - 32);
    switch (u) {
    case 154: return static_cast<char>(138);
    case 156: return static_cast<char>(140);
    case 158: return static_cast<char>(142);
    case 255: return static_cast<char>(159);
    default: return c;
    }
}

std::string ansiuppercase(std::string_view text)
{
    std::string s(text);
    for (char &c : s) c = ansiupper(c);
    return s;
}

// ---- Random numbers

void randomize()
{
    generator().seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void setrandomseed(uint32_t seed)
{
    generator().seed(seed);
}

int randomint(int n)
{
    // Also keeps the distribution from getting an upper bound below its lower one, which is
    // undefined.
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator());
}

int randombetween(int a, int b)
{
    // The upper end is left out: 3 and 6 give 3, 4 or 5. When b is not above a, the result is a.
    return a + randomint(b - a);
}

// ---- Arithmetic

void addbytecapped(uint8_t &v, int a, int b)
{
    // The sum is formed as an int, so 250 + 10 is compared as 260 and capped before it is cut to a
    // byte.
    v = static_cast<uint8_t>(v + a > b ? b : v + a);
}

void incsmallint(int16_t &x, int32_t &y, int32_t dx, int32_t dy)
{
    // x wraps at 16 bits, while y takes its step in full 32 bits.
    x = static_cast<int16_t>(x + dx);
    y += dy;
}

void increal(double &v, double x) { v += x; }
void decreal(double &v, double x) { v -= x; }

void offsetpair(int32_t &p, int32_t &q, int32_t dx, int32_t dy)
{
    p += dx;
    q += dy;
}

void offsetpoint(QPoint &point, int dx, int dy)
{
    point += QPoint(dx, dy);
}

void shiftpoint(QPoint &point, int dx, int dy)
{
    offsetpoint(point, dx, dy);
}

int32_t min3(int32_t a, int32_t b, int32_t c) { return std::min({a, b, c}); }
int32_t max3(int32_t a, int32_t b, int32_t c) { return std::max({a, b, c}); }
int32_t max4(int32_t a, int32_t b, int32_t c, int32_t d) { return std::max({a, b, c, d}); }
double minreal(double a, double b) { return a < b ? a : b; }
double maxreal(double a, double b) { return a > b ? a : b; }
int32_t signof(int32_t n) { return (n > 0) - (n < 0); }

double safetan(double radians)
{
    const double c = std::cos(radians);
    // Near a quarter turn the quotient would explode, so a fixed large value stands in, positive
    // on either side.
    if (std::fabs(c) < 1e-10) return 1e10;
    return std::sin(radians) / c;
}

double tandegrees(double degrees)
{
    return safetan(degrees * std::numbers::pi / 180);
}

// x comes first here, the reverse of std::atan2. For x = -1 and y = 1, a is pi/4 and the result 3
// pi/4. On the negative x axis the result is -pi, and the origin gives 0.
double arctan2(double x, double y)
{
    if (x > 0) return std::atan(y / x);
    if (x < 0) {
        const double a = std::fabs(std::atan(y / x));
        return y > 0 ? std::numbers::pi - a : a - std::numbers::pi;
    }
    if (y > 0) return std::numbers::pi / 2;
    if (y < 0) return -std::numbers::pi / 2;
    return 0;
}

int32_t roundup(double x)
{
    const double t = std::trunc(x);
    // Goes towards positive infinity: 2.1 gives 3, while -2.1 truncates to -2, which is already
    // above it, and stays.
    const double r = x > t ? t + 1 : t;
    // Only NaN differs from itself. It has to leave here, because clamp would let it through to a
    // conversion that is undefined.
    if (!(r == r)) return 0;
    return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

int32_t divroundup(int32_t a, int32_t b)
{
    // A zero divisor gives 0 rather than a division fault.
    if (b == 0) return 0;
    return static_cast<int32_t>(divtrunc(a, b) + (a % b != 0 ? 1 : 0));
}

void clampint(int32_t low, int32_t &v, int32_t high)
{
    if (v < low) v = low;
    // The upper test comes last, so if the limits are crossed, high wins.
    if (v > high) v = high;
}

int32_t clampedint(int32_t low, int32_t v, int32_t high)
{
    clampint(low, v, high);
    return v;
}

void clampreal(double &v, double lower, double upper)
{
    // Both comparisons are false for NaN, which therefore passes unchanged.
    if (v < lower) v = lower;
    if (v > upper) v = upper;
}

void clampsingle(float &v, float lower, float upper)
{
    if (v < lower) v = lower;
    if (v > upper) v = upper;
}

double clampedreal(double v, double lower, double upper)
{
    clampreal(v, lower, upper);
    return v;
}

bool isbetween(int32_t a, int32_t b, int32_t c)
{
    // The limits may come in either order, and both belong to the range: 5, 3, 1 is true.
    return (a <= b && b <= c) || (c <= b && b <= a);
}

bool isbetweenreal(double a, double b, double c)
{
    return (a <= b && b <= c) || (c <= b && b <= a);
}

bool rangesoverlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2)
{
    if (a1 > a2) std::swap(a1, a2);
    if (b1 > b2) std::swap(b1, b2);
    // Ranges that merely touch do not overlap: 1 to 3 and 3 to 5 give false.
    if (a1 < b1) return b1 < a2;
    if (b1 < a1) return a1 < b2;
    // With equal starts, both ranges must have some length; an empty one overlaps nothing.
    return a1 < std::min(a2, b2);
}

int32_t iseven(int32_t n) { return n % 2 == 0 ? 1 : 0; }

bool iswhole(double x) { return x == std::trunc(x); }

// The exponent is clamped before abs, since the smallest int has no positive counterpart. n = 3
// doubles 1 three times to 8, n = -2 halves it twice to 0.25, and 0 leaves 1.
double poweroftwo(int32_t n)
{
    // Beyond 2100 steps a double is already infinite or zero.
    const int steps = std::min(std::abs(std::clamp(n, -100000, 100000)), 2100);
    double r = 1;
    for (int i = 0; i < steps; ++i) r = n > 0 ? r * 2 : r / 2;
    return r;
}

int32_t highestcommonfactor(int32_t a, int32_t b)
{
    // Euclid by remainders: the same result as repeated subtraction,
    // without its run time for far-apart values.
    if (a <= 0 || b <= 0) return 0;
    // 12 and 18 go through (18, 12), (12, 6) and (6, 0), giving 6. A smaller first number just
    // costs one extra round, which swaps the two.
    while (b != 0) {
        const int32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

void swapchars(char &x, char &y) { std::swap(x, y); }
void swapbytes(uint8_t &x, uint8_t &y) { std::swap(x, y); }
void swapwords(uint16_t &x, uint16_t &y) { std::swap(x, y); }
void swapints(int32_t &x, int32_t &y) { std::swap(x, y); }
void swappoints(QPoint &x, QPoint &y) { std::swap(x, y); }

void normaliserect(QRect &r)
{
    int x1, y1, x2, y2;
    // Works on the corner coordinates themselves, so corners (5,5) and (2,9) become (2,5) and
    // (5,9) with no edge moved by one.
    r.getCoords(&x1, &y1, &x2, &y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    r.setCoords(x1, y1, x2, y2);
}

uint16_t swapwordbytes(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

// ---- Bits and small sets

uint8_t setsetbit(uint8_t set, int element, bool flag)
{
    // An element outside the byte is ignored, which also keeps the shift count valid.
    if (element < 0 || element > 7) return set;
    return flag ? uint8_t(set | (1u << element)) : uint8_t(set & ~(1u << element));
}

bool togglesetbit(uint8_t &set, int element)
{
    if (element < 0 || element > 7) return false;
    set ^= uint8_t(1u << element);
    return hasbit(set, element);
}

void togglesetelement(uint8_t &set, int element) { togglesetbit(set, element); }

// ---- Numbers and text

std::string inttoshortstr(int64_t n)
{
    return std::to_string(n);
}

int32_t strtointdef(std::string_view text, int32_t def)
{
    int32_t v;
    // decimalvalue writes v only when it succeeds, and v is read only then.
    return decimalvalue(text, v) ? v : def;
}

double valreal(std::string_view text, int &errorpos)
{
    std::string s(text);
    const QString point = QLocale::system().decimalPoint();
    // std::from_chars knows only "." as the decimal point, so the system's own sign is changed to
    // it first. Where that sign is a comma, "1,5" and "1.5" both read as 1.5.
    if (point.size() == 1 && point[0].unicode() < 128 && point[0] != QLatin1Char('.')) {
        std::replace(s.begin(), s.end(), static_cast<char>(point[0].unicode()), '.');
    }
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isdigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isdigit(s[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together: "5." and ".5" pass, a lone "." does
    // not.
    bool ok = digits > 0;
    if (ok && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expdigits = 0;
        while (i < s.size() && isdigit(s[i])) ++i, ++expdigits;
        ok = expdigits > 0;
    }
    if (!ok || i < s.size()) {
        // The position counts from 1 and names the first character that does not fit: "12x" gives
        // 3, empty text gives 1.
        errorpos = static_cast<int>(std::min(i, s.size())) + 1;
        return 0;
    }
    size_t from = start;
    // std::from_chars accepts a minus sign but not a plus.
    if (s[from] == '+') ++from;
    double v = 0;
    const auto r = std::from_chars(s.data() + from, s.data() + s.size(), v);
    // Well-formed text can still be too large or too small for a double, such as "1e999"; the
    // error position is then the text's last character.
    if (r.ec == std::errc::result_out_of_range) {
        errorpos = static_cast<int>(s.size());
        return 0;
    }
    errorpos = 0;
    return v;
}

double strtorealdef(std::string_view text, double def)
{
    int pos;
    const double v = valreal(text, pos);
    return pos == 0 ? v : def;
}

std::string realtostr(double v, int width, int decimals)
{
    std::string s = doubletext(v, std::chars_format::fixed, std::clamp(decimals, 0, 100));
    if (static_cast<int>(s.size()) < width) s.insert(0, std::min<size_t>(width - s.size(), shortstrmax), ' ');
    return shortstr(s);
}

std::string zeropadint(int32_t v, int width)
{
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, std::min<size_t>(width - s.size(), shortstrmax), ' ');
    std::replace(s.begin(), s.end(), ' ', '0');
    return shortstr(s);
}

std::string int64commatext(int64_t v, int width)
{
    // Negated as an unsigned number, because the smallest int64_t has no positive counterpart.
    const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string s;
    if (v < 0) {
        s = "-";
        --width;
    }
    // The place of the highest of the 19 digits a 64-bit signed number can have.
    uint64_t place = 1000000000000000000ull;
    bool started = false;
    for (int places = 19; places >= 1; --places, place /= 10) {
        const int digit = static_cast<int>(magnitude / place % 10);
        // Skips leading zeros but never the last place, so 0 still gives "0".
        if (!started && digit == 0 && places > 1) continue;
        started = true;
        s += static_cast<char>('0' + digit);
        // A comma follows when the digits still to come form whole groups of three: in 1234567
        // after the 1, with six left, and after the 4, with three left.
        if (places - 1 > 0 && (places - 1) % 3 == 0) s += ',';
    }
    if (static_cast<int>(s.size()) < width) s.insert(0, std::min<size_t>(width - s.size(), shortstrmax), ' ');
    return shortstr(s);
}

std::string numberwithfraction(double v)
{
    const double whole = std::trunc(v);
    // Keeps the cast to int64_t within range. Larger values, infinities and NaN go on to the
    // general form.
    if (std::fabs(whole) < 9e18) {
        const auto w = static_cast<int64_t>(whole);
        // Quarters are exact in binary, so comparing with == is reliable. 2.5 gives "2" and the
        // Windows-1252 half sign; -2.5 has the fraction -0.5, matches none and is written "-2.5".
        const double f = v - whole;
        if (f == 0) return fmt("%lld", w);
        if (f == 0.5) return fmt("%lld", w) + '\xBD';
        if (f == 0.25) return fmt("%lld", w) + '\xBC';
        if (f == 0.75) return fmt("%lld", w) + '\xBE';
    }
    return doubletext(v, std::chars_format::general);
}

std::string durationtext(int minutes, int seconds, bool approximate)
{
    if (minutes == 0) return seconds == 1 ? "1 second" : fmt("%lld seconds", seconds);
    // Up to a minute and a half is told in seconds: 1 and 20 give "80 seconds", 1 and 31 give "1
    // min 31 sec".
    if (minutes == 1 && seconds <= 30) return fmt("%lld seconds", seconds + 60);
    if (minutes >= 10 && approximate) return fmt("%lld minutes approximately", minutes);
    return fmt("%lld min ", minutes) + fmt("%lld sec", seconds);
}

std::string pointtext(QPoint p)
{
    return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
}

std::string smallpointtext(int32_t packed)
{
    const auto u = static_cast<uint32_t>(packed);
    // The low half is x and the high half y, both signed: 0xFFFF0005 gives (5,-1).
    return pointtext(QPoint(static_cast<int16_t>(u & 0xFFFF), static_cast<int16_t>(u >> 16)));
}

std::string truefalsetext(bool b) { return b ? "True" : "False"; }
std::string flagletter(int flag) { return flag == 0 ? "F" : "T"; }
std::string pluralsuffix(int64_t count) { return count == 1 ? "" : "s"; }

std::string datetimestamp()
{
    // Fixed names keep the stamp the same in every locale. Their order must follow tm_wday, from
    // Sunday, and tm_mon, from January.
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %02d %s %04d %02d:%02d:%02d", days[t.tm_wday], t.tm_mday,
                  months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string versionnumbertext(uint64_t version)
{
    std::string s;
    for (int shift = 48; shift >= 0; shift -= 16) {
        if (!s.empty()) s += '.';
        s += std::to_string((version >> shift) & 0xFFFF);
    }
    return s;
}

// ---- Short-text editing

void deletelastchar(std::string &text)
{
    if (!text.empty()) text.pop_back();
}

void removechar(std::string &text, char c)
{
    std::erase(text, c);
}

std::string striplastcharin(std::string_view text, const Tcharset &set)
{
    if (!text.empty() && set.test(static_cast<uint8_t>(text.back()))) text.remove_suffix(1);
    return shortstr(text);
}

std::string capitalisefirst(std::string_view text)
{
    std::string s = shortstr(text);
    if (!s.empty()) s[0] = ansiupper(s[0]);
    return s;
}

std::string stripaccents(std::string_view text)
{
    // Replacements of the characters 192..255.
    static constexpr char table[] =
        "AAAAAA CEEEEIIIIDNOOOOO  UUUUY b"
        "aaaaaa ceeeeiiiionooooo  uuuuypy";
    // The 64 entries and the closing zero. A row of the wrong length would shift the letters after
    // it.
    static_assert(sizeof table == 64 + 1);
    std::string s = shortstr(text);
    for (char &c : s) {
        const auto u = static_cast<uint8_t>(c);
        // One byte replaces one byte, so the length stays. 233, an e with acute, reads entry 41,
        // "e"; characters without a plain counterpart become blanks.
        if (u >= 192) c = table[u - 192];
    }
    return s;
}

std::string uppertrimmed(std::string_view text)
{
    // Control characters count as blanks too. The unsigned cast keeps accented bytes from looking
    // negative and being trimmed.
    auto blank = [](char c) { return static_cast<uint8_t>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return ansiuppercase(shortstr(text));
}

bool samenamenocase(std::string_view a, std::string_view b)
{
    // Blanks inside the names still count, and only the part that shortstr keeps is compared.
    return uppertrimmed(a) == uppertrimmed(b);
}

bool samenameloose(std::string_view a, std::string_view b)
{
    // Drops spaces and tabs everywhere, so "Part A" equals "parta"; nothing is cut to the short
    // length here.
    auto squeeze = [](std::string_view t) {
        std::string s;
        for (char c : t)
            if (c != ' ' && c != '\t') s += ansiupper(c);
        return s;
    };
    return squeeze(a) == squeeze(b);
}

char firstnonspace(std::string_view text)
{
    for (char c : text)
        if (c != ' ') return c;
    return 0;
}

char firstchar(std::string_view text) { return text.empty() ? 0 : text.front(); }
char lastchar(std::string_view text) { return text.empty() ? 0 : text.back(); }

bool hascharnotin(std::string_view text, const Tcharset &set)
{
    return std::any_of(text.begin(), text.end(), [&](char c) { return !set.test(static_cast<uint8_t>(c)); });
}

std::string fixedlengthstr(std::string_view text, int n, char fill)
{
    // A negative length gives the empty text, and one above shortstrmax is reduced to it.
    const size_t len = static_cast<size_t>(std::clamp<int>(n, 0, shortstrmax));
    std::string s(text.substr(0, len));
    s.resize(len, fill);
    return s;
}

std::string trimspaces(std::string_view text, bool leading, bool trailing)
{
    if (leading)
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (trailing)
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return shortstr(text);
}

std::string replacecharsbydash(std::string_view text, const Tcharset &set)
{
    std::string s = shortstr(text);
    for (char &c : s)
        if (set.test(static_cast<uint8_t>(c))) c = '-';
    return s;
}

std::string removecharsin(std::string_view text, const Tcharset &set)
{
    std::string s;
    for (char c : text.substr(0, shortstrmax))
        if (!set.test(static_cast<uint8_t>(c))) s += c;
    return s;
}

std::string removespaces(std::string_view text) { return removecharsin(text, makecharset(" ")); }
std::string dropampersands(std::string_view text) { return removecharsin(text, makecharset("&")); }

std::string doubleampersands(std::string_view text)
{
    std::string s;
    for (char c : text) {
        s += c;
        if (c == '&') s += '&';
    }
    return shortstr(s);
}

std::string rightchars(std::string_view text, int n)
{
    // Must come before the cast below, which would turn a negative count into a huge one.
    if (n <= 0) return {};
    if (static_cast<size_t>(n) < text.size()) text.remove_prefix(text.size() - n);
    return shortstr(text);
}

std::string repeatchar(char c, int n)
{
    return std::string(static_cast<size_t>(std::clamp<int>(n, 0, shortstrmax)), c);
}

std::string enclose(std::string_view text, char c)
{
    return shortstr(c + std::string(text) + c);
}

std::string ensuretrailingchar(std::string_view text, char c)
{
    if (!text.empty() && text.back() == c) return shortstr(text);
    return shortstr(std::string(text) + c);
}

std::string stripprefix(std::string_view text, std::string_view prefix, bool exact)
{
    const bool has = exact ? text.starts_with(prefix) : startswithtext(text, prefix);
    if (has) text.remove_prefix(prefix.size());
    return shortstr(text);
}

bool startswithtext(std::string_view text, std::string_view prefix)
{
    // The loop reads text at each index of prefix, so text must be at least as long.
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (ansiupper(text[i]) != ansiupper(prefix[i])) return false;
    return true;
}

// ---- Tokens

namespace {

// The shared frame of the two tokenisers: skip leading delimiters, let
// take() read the token from there, skip the delimiters after it.
template <typename Take>
void splitwith(std::string_view text, const Tcharset &delimiters, std::string &token, std::string &rest, Take take)
{
    const std::string work(text); // token or rest may be the text itself
    auto isdelim = [&](size_t i) { return delimiters.test(static_cast<uint8_t>(work[i])); };
    size_t i = 0;
    while (i < work.size() && isdelim(i)) ++i;
    std::string t;
    // take returns the index just past what it consumed, including a closing quote.
    i = take(work, i, t);
    while (i < work.size() && isdelim(i)) ++i;
    token = shortstr(t);
    rest = shortstr(std::string_view(work).substr(i));
}

} // namespace

void splittoken(std::string_view text, const Tcharset &delimiters, std::string &token, std::string &rest)
{
    splitwith(text, delimiters, token, rest, [&](const std::string &w, size_t i, std::string &t) {
        while (i < w.size() && !delimiters.test(static_cast<uint8_t>(w[i]))) t += w[i++];
        return i;
    });
}

void splitword(std::string_view text, std::string &token, std::string &rest)
{
    splittoken(text, makecharset(" "), token, rest);
}

// Inside quotes delimiters are ordinary characters and a doubled quote stands for one: with blanks
// as delimiters, "a ""b""" c gives the token a "b" and the rest c. An unclosed quote runs to the
// end of the text.
void splitquotedtoken(std::string_view text, const Tcharset &delimiters, std::string &token, std::string &rest)
{
    splitwith(text, delimiters, token, rest, [&](const std::string &w, size_t i, std::string &t) {
        if (i >= w.size() || w[i] != '"') {
            while (i < w.size() && !delimiters.test(static_cast<uint8_t>(w[i]))) t += w[i++];
            return i;
        }
        ++i;
        while (i < w.size()) {
            if (w[i] != '"') {
                t += w[i++];
            } else if (i + 1 < w.size() && w[i + 1] == '"') {
                t += '"';
                i += 2;
            } else {
                return i + 1;
            }
        }
        return i;
    });
}

int splittolist(std::string_view text, const Tcharset &delimiters, std::vector<std::string> &list)
{
    list.clear();
    std::string rest(text), token;
    while (!rest.empty()) {
        // Each pass consumes at least one character, so the loop ends. Delimiters at the end go
        // with the token before them and add no item, but a text of nothing else gives one empty
        // item.
        splittoken(rest, delimiters, token, rest);
        list.push_back(token);
    }
    return static_cast<int>(list.size());
}

// ---- Packed ratios

uint16_t parseratio(std::string_view text)
{
    const Tcharset slash = makecharset("/:");
    std::string first, second, rest;
    splittoken(text, slash, first, rest);
    splittoken(rest, slash, second, rest);
    int32_t a, b;
    // A numerator whose low byte is 0 would make a ratio of 0 as surely as a = 0.
    if (!decimalvalue(first, a) || !decimalvalue(second, b) || (a & 0xFF) == 0 || (b & 0xFF) == 0) return defaultratio;
    // "3/4" gives 3 + 4 x 256 = 1027. Only the low byte of each number is kept, and anything after
    // the second number is ignored.
    return static_cast<uint16_t>((a & 0xFF) | ((b & 0xFF) << 8));
}

std::string ratiotext(uint16_t ratio)
{
    return std::to_string(ratio & 0xFF) + "/" + std::to_string(ratio >> 8);
}

uint16_t reduceratio(uint16_t ratio) { return divideratio(ratio, true); }
uint16_t simplifyratio(uint16_t ratio) { return divideratio(ratio, false); }

bool sameratio(uint16_t a, uint16_t b)
{
    // A value below 256 has 0 as its second number. Two such values count as the same whatever
    // their low bytes are, and one never equals a full ratio.
    const bool ra = a >= 256, rb = b >= 256;
    if (!ra && !rb) return true;
    if (ra != rb) return false;
    // Compared in lowest terms, so 2/4 and 1/2 are the same.
    return reduceratio(a) == reduceratio(b);
}

// ---- Sets

int setmembercount(const Tbyteset &set) { return static_cast<int>(set.count()); }

int firstsetmember(const Tbyteset &set)
{
    for (int i = 0; i < 256; ++i)
        if (set.test(i)) return i;
    return -1;
}

int countcharsin(std::string_view text, const Tcharset &set)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [&](char c) { return set.test(static_cast<uint8_t>(c)); }));
}

std::string bitsrangetextnoall(const TBits &bits)
{
    if (std::find(bits.begin(), bits.end(), true) == bits.end()) return "(None)";
    return rangetext(static_cast<int>(bits.size()), [&](int i) { return bool(bits[i]); });
}

std::string bitsrangetext(const TBits &bits)
{
    // Bit 0 stands for no stave: the others decide.
    if (bits.size() > 1 && std::find(bits.begin() + 1, bits.end(), false) == bits.end()) return "(All)";
    return bitsrangetextnoall(bits);
}

std::string setrangetext(const Tbyteset &set, const Tbyteset &full)
{
    // Tested before the full set, so an empty set reads "(None)" even when full is empty too.
    if (set.none()) return "(None)";
    if (set == full) return "(All)";
    return rangetext(256, [&](int i) { return set.test(i); });
}

std::string bytesetrangetext(const Tbyteset &set)
{
    return setrangetext(set, Tbyteset().set());
}

bool parsenumberset(std::string_view text, Tbyteset &set)
{
    const Tcharset separators = makecharset(",;"), dash = makecharset("-");
    set.reset();
    std::string rest(text), item;
    while (!rest.empty()) {
        splittoken(rest, separators, item, rest);
        // Only separators were left, as in ";", so the text is finished.
        if (item.empty()) break;
        if (item.find('-') != std::string::npos) {
            std::string first, second, more;
            splittoken(item, dash, first, more);
            splittoken(more, dash, second, more);
            int32_t a, b;
            // "-5" fails here: its minus is taken as a dash, and no second end follows. On failure
            // the set keeps the items read before.
            if (!decimalvalue(first, a) || !decimalvalue(second, b)) return false;
            // The ends of a range are brought into 0 to 255 by remainder, so "300-302" sets 44 to
            // 46, whereas a single number outside that span is left out. If the first end is then
            // the larger, nothing is added.
            a = ((a % 256) + 256) % 256;
            b = ((b % 256) + 256) % 256;
            for (int i = a; i <= b; ++i) set.set(i);
        } else {
            int32_t n;
            if (!decimalvalue(item, n)) return false;
            if (n >= 0 && n <= 255) set.set(n);
        }
    }
    return true;
}

bool sortnumberlist(std::vector<std::string> &list)
{
    // Passing through a set sorts by value, so 9 comes before 10, and merges duplicates. The list
    // is cleared only after every item has been read, so a failure leaves it as it was.
    Tbyteset set;
    for (const auto &item : list) {
        int32_t n;
        if (!decimalvalue(item, n)) return false;
        if (n >= 0 && n <= 255) set.set(n);
    }
    list.clear();
    for (int i = 0; i < 256; ++i)
        if (set.test(i)) list.push_back(std::to_string(i));
    return true;
}

int indexofnumberitem(const std::vector<std::string> &list, int n)
{
    const std::string number = std::to_string(n);
    // Ampersands in an item are ignored, so "&5" matches 5, but "05" does not, as the comparison
    // is by text.
    for (size_t i = 0; i < list.size(); ++i)
        if (dropampersands(list[i]) == number) return static_cast<int>(i);
    return -1;
}

// ---- Flag byte

uint8_t packflagbits(bool f1, bool f2, bool f3, bool f4, bool f5, bool f6, bool f7, bool f8)
{
    const bool f[] = {f1, f2, f3, f4, f5, f6, f7, f8};
    uint8_t b = 0;
    // f1 is bit 0: f1 and f3 alone give 1 + 4 = 5. unpackflagbits must keep the same order.
    for (int i = 0; i < 8; ++i)
        if (f[i]) b |= static_cast<uint8_t>(1u << i);
    return b;
}

void unpackflagbits(uint8_t flags, bool &f1, bool &f2, bool &f3, bool &f4, bool &f5, bool &f6, bool &f7)
{
    bool *f[] = {&f1, &f2, &f3, &f4, &f5, &f6, &f7};
    // Bit 7, where packflagbits puts f8, is not handed back.
    for (int i = 0; i < 7; ++i) *f[i] = (flags >> i) & 1;
}

} // namespace sv
