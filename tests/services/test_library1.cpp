/*
 * Pins down the small helpers for arithmetic, number texts, hex, text editing, token splitting,
 * packed ratios, sets and flag bits, mostly by comparing one call with one expected value. Larger
 * groups sit in tables that a loop runs through, with the input added to the message so that a
 * failing row can be found. Text is handled as single bytes with accented letters above 7F, and
 * several helpers cut their result at 255 characters. Sets of characters are built with
 * makecharset and passed to the helpers that search, strip or split. The random generator is the
 * one piece of state set here, and its test seeds it first.
 */
#include "services/library1.h"
#include "services/programsettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>

namespace {

using sv::makecharset;

TEST(Library1Arithmetic, SmallHelpers)
{
    uint8_t v = 120;
    // 120 + 10 is 130, which a byte could hold, so it is the cap of 127 that decides. The next
    // case lands exactly on the cap.
    sv::addbytecapped(v, 10, 127);
    EXPECT_EQ(v, 127);
    v = 100;
    sv::addbytecapped(v, 27, 127);
    EXPECT_EQ(v, 127);
    sv::addbytecapped(v, 0, 127);
    EXPECT_EQ(v, 127);

    int16_t x = 32767;
    int32_t y = 5;
    sv::incsmallint(x, y, 1, -10);
    EXPECT_EQ(x, -32768); // a 16-bit x wraps
    EXPECT_EQ(y, -5);

    QPoint p(1, 2);
    sv::shiftpoint(p, 10, -3);
    EXPECT_EQ(p, QPoint(11, -1));

    EXPECT_EQ(sv::min3(3, -1, 2), -1);
    EXPECT_EQ(sv::max3(3, -1, 2), 3);
    EXPECT_EQ(sv::max4(3, -1, 2, 9), 9);
    EXPECT_EQ(sv::signof(-7), -1);
    EXPECT_EQ(sv::signof(0), 0);
    // The answer is the number 1 or 0, and negative values are judged like positive ones.
    EXPECT_EQ(sv::iseven(-4), 1);
    EXPECT_EQ(sv::iseven(-3), 0);
    EXPECT_TRUE(sv::iswhole(-3.0));
    EXPECT_FALSE(sv::iswhole(2.5));

    // Rounding goes towards positive infinity, so -2.5 becomes -2 and a whole value stays as it
    // is.
    EXPECT_EQ(sv::roundup(2.0), 2);
    EXPECT_EQ(sv::roundup(2.1), 3);
    EXPECT_EQ(sv::roundup(-2.5), -2);
    // The quotient is cut towards zero and one is added if there is a remainder: 7/2 is 3 with 1
    // left, so 4. A divisor of 0 is answered with 0 instead of dividing.
    EXPECT_EQ(sv::divroundup(7, 2), 4);
    EXPECT_EQ(sv::divroundup(6, 2), 3);
    EXPECT_EQ(sv::divroundup(-7, 2), -2); // -3 plus one for the remainder
    EXPECT_EQ(sv::divroundup(5, 0), 0);

    EXPECT_EQ(sv::clampedint(0, -5, 10), 0);
    EXPECT_EQ(sv::clampedint(0, 15, 10), 10);
    // With crossed bounds the high one wins: raising to the low bound gives 10, and the cap of 0
    // then brings it down to 0.
    EXPECT_EQ(sv::clampedint(10, 5, 0), 0); // the low bound first, then the high one
    EXPECT_EQ(sv::clampedreal(1.5, 0, 1), 1.0);
    float f = -2;
    // Unlike the two helpers above, this one changes its argument in place.
    sv::clampsingle(f, -1, 1);
    EXPECT_EQ(f, -1.0f);

    // The value stands in the middle, between two bounds that may come in either order and that
    // both count as inside.
    EXPECT_TRUE(sv::isbetween(5, 3, 1));
    EXPECT_TRUE(sv::isbetween(1, 1, 5));
    EXPECT_FALSE(sv::isbetween(1, 6, 5));
    EXPECT_TRUE(sv::isbetweenreal(2.0, 1.5, 1.0));

    EXPECT_EQ(sv::poweroftwo(10), 1024.0);
    EXPECT_EQ(sv::poweroftwo(-2), 0.25);
    EXPECT_EQ(sv::poweroftwo(0), 1.0);
    // 2 to the power 5000 is far beyond what a double can hold, so the result overflows to
    // infinity.
    EXPECT_TRUE(std::isinf(sv::poweroftwo(5000)));

    EXPECT_EQ(sv::swapwordbytes(0x0302), 0x0203);
    QRect r;
    r.setCoords(10, 20, 1, 2);
    sv::normaliserect(r);
    int x1, y1, x2, y2;
    // The corners are read back directly because QRect counts its right and bottom edges as
    // inside, which makes its width one more than the difference of the corners.
    r.getCoords(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(y1, 2);
    EXPECT_EQ(x2, 10);
    EXPECT_EQ(y2, 20);
}

TEST(Library1Arithmetic, RangesTouchingDoNotOverlap)
{
    // Each range may be given backwards. Sharing just an end point is no overlap, as with 1-5 and
    // 5-9, but a range of one point lying inside the other does overlap, as 3-3 does with 1-10.
    struct { int a1, a2, b1, b2; bool overlap; } cases[] = {
        {1, 5, 5, 9, false}, {5, 1, 9, 5, false}, {1, 5, 4, 9, true}, {9, 4, 5, 1, true},
        {1, 10, 3, 3, true}, {3, 3, 1, 10, true}, {1, 2, 3, 4, false}, {3, 9, 3, 5, true},
    };
    for (auto c : cases) EXPECT_EQ(sv::rangesoverlap(c.a1, c.a2, c.b1, c.b2), c.overlap) << c.a1 << " " << c.a2 << " " << c.b1 << " " << c.b2;
}

TEST(Library1Arithmetic, AnglesAndFactors)
{
    const double pi = std::numbers::pi;
    // The arguments are x and then y, the reverse of std::atan2: (-1,1) lies up and to the left,
    // at three quarters of pi.
    EXPECT_DOUBLE_EQ(sv::arctan2(1, 1), pi / 4);
    EXPECT_DOUBLE_EQ(sv::arctan2(-1, 1), 3 * pi / 4);
    EXPECT_DOUBLE_EQ(sv::arctan2(-1, -1), -3 * pi / 4);
    // The negative x axis gives -pi, where std::atan2 gives +pi for a y of plain zero. Callers
    // that compare angles must allow for this.
    EXPECT_DOUBLE_EQ(sv::arctan2(-1, 0), -pi);
    EXPECT_DOUBLE_EQ(sv::arctan2(0, 2), pi / 2);
    EXPECT_DOUBLE_EQ(sv::arctan2(0, -2), -pi / 2);
    EXPECT_EQ(sv::arctan2(0, 0), 0.0);
    EXPECT_NEAR(sv::tandegrees(45), 1.0, 1e-12);
    // A double cannot hold pi/2 exactly, so std::tan would return some huge number here; safetan
    // answers with a fixed 1e10.
    EXPECT_EQ(sv::safetan(pi / 2), 1e10);

    EXPECT_EQ(sv::highestcommonfactor(12, 18), 6);
    EXPECT_EQ(sv::highestcommonfactor(7, 7), 7);
    EXPECT_EQ(sv::highestcommonfactor(1, 2000000000), 1); // answers at once
    // A zero or negative argument gives 0, so a caller must check the result before dividing by
    // it.
    EXPECT_EQ(sv::highestcommonfactor(0, 4), 0);
    EXPECT_EQ(sv::highestcommonfactor(4, -2), 0);
}

TEST(Library1Random, BetweenStaysInRangeAndRepeatsWithASeed)
{
    // The same seed has to bring back the same 200 numbers, which the second loop compares one by
    // one.
    sv::setrandomseed(42);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        const int r = sv::randombetween(5, 9);
        EXPECT_GE(r, 5);
        EXPECT_LE(r, 8); // b itself is never reached
        first.push_back(r);
    }
    sv::setrandomseed(42);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(sv::randombetween(5, 9), first[i]);
    // An empty range returns its lower end.
    EXPECT_EQ(sv::randombetween(5, 5), 5);
}

TEST(Library1Numbers, IntegersAndReals)
{
    EXPECT_EQ(sv::inttoshortstr(-42), "-42");
    // A blank is accepted before the number but not after it, and a sign needs digits behind it.
    // The value must fit 32 bits: 2147483648 is one too many and gives the default, here -1.
    struct { const char *text; int32_t value; } ints[] = {
        {"12", 12}, {"-12", -12}, {"+7", 7}, {" 7", 7}, {"7 ", -1}, {"", -1}, {"1x", -1}, {"0x10", -1},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", -1}, {"-", -1},
    };
    for (auto c : ints) EXPECT_EQ(sv::strtointdef(c.text, -1), c.value) << c.text;

    // pos becomes 0 on success, otherwise the place of the first bad character counted from 1: the
    // x in "12x4" is at 3. Text that ends too soon reports one past its end, so "1e" gives 3 and
    // empty text gives 1.
    int pos = -1;
    EXPECT_DOUBLE_EQ(sv::valreal("3.25", pos), 3.25);
    EXPECT_EQ(pos, 0);
    EXPECT_DOUBLE_EQ(sv::valreal("-1e3", pos), -1000);
    EXPECT_EQ(pos, 0);
    EXPECT_DOUBLE_EQ(sv::valreal(".5", pos), 0.5);
    EXPECT_EQ(pos, 0);
    sv::valreal("12x4", pos);
    EXPECT_EQ(pos, 3);
    sv::valreal("1.5 ", pos);
    EXPECT_EQ(pos, 4);
    sv::valreal("1e", pos);
    EXPECT_EQ(pos, 3);
    sv::valreal("", pos);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(sv::strtorealdef("2.5", 9), 2.5);
    EXPECT_EQ(sv::strtorealdef("2.5.1", 9), 9);
    EXPECT_EQ(sv::strtorealdef("abc", 9), 9);

    // The width is a minimum. "3.14" has four characters and gets four blanks to make 8, while
    // "-2.500" is longer than the 1 asked for and is not cut.
    EXPECT_EQ(sv::realtostr(3.14159, 8, 2), "    3.14");
    EXPECT_EQ(sv::realtostr(-2.5, 1, 3), "-2.500");
    EXPECT_EQ(sv::zeropadint(42, 5), "00042");
    EXPECT_EQ(sv::zeropadint(123456, 3), "123456");
}

TEST(Library1Numbers, GroupedSixtyFourBitNumbers)
{
    // INT64_MIN is listed because its magnitude does not fit a signed 64-bit number, so simply
    // negating it would overflow.
    struct { int64_t v; int width; const char *text; } cases[] = {
        {0, 1, "0"}, {0, 0, "0"}, {7, 3, "  7"}, {999, 0, "999"}, {1000, 0, "1,000"},
        {1234567, 12, "   1,234,567"}, {1000000000000000000LL, 0, "1,000,000,000,000,000,000"},
        {INT64_MAX, 0, "9,223,372,036,854,775,807"}, {INT64_MIN, 0, "-9,223,372,036,854,775,808"},
        {-1234, 0, "-1,234"},
        {-1234, 8, " -1,234"}, // a negative number is padded to one less than asked
        {100000, 0, "100,000"},
    };
    for (auto c : cases) EXPECT_EQ(sv::int64commatext(c.v, c.width), c.text) << c.v;
}

TEST(Library1Numbers, TextsOfNumbers)
{
    // A quarter, half or three quarters becomes a single character after the whole part, and 0.25
    // keeps its 0. Other fractions, and negative values with a fraction, are written as decimals.
    EXPECT_EQ(sv::numberwithfraction(2.5), "2\xBD");
    EXPECT_EQ(sv::numberwithfraction(0.25), "0\xBC");
    EXPECT_EQ(sv::numberwithfraction(7.75), "7\xBE");
    EXPECT_EQ(sv::numberwithfraction(3), "3");
    EXPECT_EQ(sv::numberwithfraction(-4), "-4");
    EXPECT_EQ(sv::numberwithfraction(2.3), "2.3");
    EXPECT_EQ(sv::numberwithfraction(-2.5), "-2.5");

    // Short times are given in seconds alone: 1:30 is still "90 seconds", but 1:40 is split into
    // minutes and seconds. The approximate form drops the seconds only for longer times, at 12
    // minutes but not at 9.
    struct { int m, s; bool approx; const char *text; } durations[] = {
        {0, 1, false, "1 second"}, {0, 0, false, "0 seconds"}, {0, 45, true, "45 seconds"},
        {1, 20, false, "80 seconds"}, {1, 30, false, "90 seconds"}, {1, 40, false, "1 min 40 sec"},
        {12, 5, true, "12 minutes approximately"}, {12, 5, false, "12 min 5 sec"}, {9, 5, true, "9 min 5 sec"},
    };
    for (auto d : durations) EXPECT_EQ(sv::durationtext(d.m, d.s, d.approx), d.text) << d.m << ":" << d.s;

    EXPECT_EQ(sv::pointtext(QPoint(-3, 40)), "(-3,40)");
    // The low 16 bits are x and the high 16 bits y, both signed, so FFFE reads as -2.
    EXPECT_EQ(sv::smallpointtext(static_cast<int32_t>(0xFFFE0005u)), "(5,-2)");
    EXPECT_EQ(sv::truefalsetext(true), "True");
    EXPECT_EQ(sv::flagletter(0), "F");
    EXPECT_EQ(sv::flagletter(1), "T");
    EXPECT_EQ(sv::pluralsuffix(1), "");
    EXPECT_EQ(sv::pluralsuffix(0), "s");
    // Four fields of 16 bits each, the highest one first.
    EXPECT_EQ(sv::versionnumbertext(0x0001000200030004ULL), "1.2.3.4");
    // The time moves on, so only the shape is tested. regex_match must match the whole text, so
    // nothing extra may stand before or after it.
    EXPECT_TRUE(std::regex_match(sv::datetimestamp(),
                                 std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-3][0-9] "
                                            "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                            "[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
        << sv::datetimestamp();
}

TEST(Library1Hex, DigitsAndTexts)
{
    EXPECT_EQ(sv::hexdigitvalue('0'), 0);
    EXPECT_EQ(sv::hexdigitvalue('9'), 9);
    EXPECT_EQ(sv::hexdigitvalue('b'), 11);
    EXPECT_EQ(sv::hexdigitvalue('F'), 15);
    // A character that is no hex digit gives 0, the same as the digit '0', so the caller cannot
    // tell the two apart.
    EXPECT_EQ(sv::hexdigitvalue('g'), 0);
    EXPECT_EQ(sv::hextoint("1F"), 31);
    EXPECT_EQ(sv::hextoint("ffffffff"), -1);
    EXPECT_EQ(sv::hextoint("1x"), 16); // a bad digit counts as 0
    EXPECT_EQ(sv::bytehex(0xAB), "AB");
    EXPECT_EQ(sv::bytehex(5), "05");
    EXPECT_EQ(sv::bytehexlower(0xAB), "ab");
    // Without the flag only a high byte of zero is left out, not a single leading zero: 0A28 keeps
    // all four digits.
    EXPECT_EQ(sv::wordhex(0x00AB, false), "AB");
    EXPECT_EQ(sv::wordhex(0x00AB, true), "00AB");
    EXPECT_EQ(sv::wordhex(0x0A28, false), "0A28");
    // Only the lowest three hex digits are kept, so the leading 1 goes.
    EXPECT_EQ(sv::wordhex3(0x1ABC), "ABC");
    EXPECT_EQ(sv::dollarhex(0xCB4E34, 6), "$CB4E34");
    EXPECT_EQ(sv::dollarhex(0x1F, 4), "$001F");
    // The digit count is a minimum, so five digits stay five although 2 were asked for.
    EXPECT_EQ(sv::dollarhex(0x12345, 2), "$12345");
}

TEST(Library1Version, LabelLetterOnlyForARelease)
{
    // The second number is padded to two digits. The third picks the letter, 1 for a up to 26 for
    // z and none for 0, and the fourth is not shown.
    EXPECT_EQ(sv::versionlabel({8, 1, 1, 5}), "8.01a");
    EXPECT_EQ(sv::versionlabel({8, 0, 26, 0}), "8.00z");
    EXPECT_EQ(sv::versionlabel({8, 0, 0, 0}), "8.00");
}

TEST(Library1Text, Editing)
{
    std::string s = "abc";
    sv::deletelastchar(s);
    EXPECT_EQ(s, "ab");
    s.clear();
    sv::deletelastchar(s);
    EXPECT_EQ(s, "");
    s = "a-b-c";
    sv::removechar(s, '-');
    EXPECT_EQ(s, "abc");

    EXPECT_EQ(sv::striplastcharin("name\\", makecharset("\\/")), "name");
    EXPECT_EQ(sv::striplastcharin("name", makecharset("\\/")), "name");
    EXPECT_EQ(sv::capitalisefirst("\xE9t\xE9"), "\xC9t\xE9");
    EXPECT_EQ(sv::capitalisefirst(""), "");
    // Each byte gives exactly one character, so the length stays the same. Letters lose their
    // accent, DF becomes b and FE becomes p, while C6, D7 and F7 turn into blanks.
    EXPECT_EQ(sv::stripaccents("\xC0\xC6\xC7\xD7\xDF\xE9\xF1\xF7\xFE\xFF z"), "A C ben py z");
    EXPECT_EQ(sv::uppertrimmed("\t  violin i\xE8\r\n"), "VIOLIN I\xC8");
    EXPECT_TRUE(sv::samenameloose("Violin 1", " VIOLIN\t1 "));
    EXPECT_FALSE(sv::samenameloose("Violin 1", "Violin 2"));
    // When nothing is found the answer is the character 0, not an error.
    EXPECT_EQ(sv::firstnonspace("   x "), 'x');
    EXPECT_EQ(sv::firstnonspace("   "), 0);
    EXPECT_EQ(sv::firstchar(""), 0);
    EXPECT_EQ(sv::lastchar("ab"), 'b');
    EXPECT_TRUE(sv::hascharnotin("12a", makecharset("0123456789")));
    EXPECT_FALSE(sv::hascharnotin("12", makecharset("0123456789")));
    EXPECT_EQ(sv::fixedlengthstr("abcdef", 3, '*'), "abc");
    EXPECT_EQ(sv::fixedlengthstr("ab", 5, '*'), "ab***");
    // The length asked for is itself limited to 255.
    EXPECT_EQ(sv::fixedlengthstr("ab", 300, ' ').size(), 255u);
    EXPECT_EQ(sv::trimspaces("  a b  ", true, false), "a b  ");
    EXPECT_EQ(sv::trimspaces("  a b  ", false, true), "  a b");
    EXPECT_EQ(sv::trimspaces("\t a \t", true, true), "\t a \t"); // only blanks count
    EXPECT_EQ(sv::replacecharsbydash("a/b:c", makecharset("/:")), "a-b-c");
    EXPECT_EQ(sv::removespaces(" a b "), "ab");
    // Both signs of a doubled ampersand are removed, so the blanks on either side of it end up
    // next to each other.
    EXPECT_EQ(sv::dropampersands("&File && more"), "File  more");
    EXPECT_EQ(sv::doubleampersands("A&B"), "A&&B");
    // 200 signs would double to 400, and the result is cut at 255.
    EXPECT_EQ(sv::doubleampersands(std::string(200, '&')).size(), 255u);
    EXPECT_EQ(sv::removecharsin("a1b2", makecharset("12")), "ab");
    EXPECT_EQ(sv::rightchars("abcdef", 2), "ef");
    EXPECT_EQ(sv::rightchars("ab", 5), "ab");
    EXPECT_EQ(sv::rightchars("ab", 0), "");
    EXPECT_EQ(sv::repeatchar('-', 4), "----");
    EXPECT_EQ(sv::repeatchar('-', 1000).size(), 255u);
    EXPECT_EQ(sv::enclose("x", '"'), "\"x\"");
    EXPECT_EQ(sv::ensuretrailingchar("dir", '\\'), "dir\\");
    EXPECT_EQ(sv::ensuretrailingchar("dir\\", '\\'), "dir\\");
    // The last argument decides whether case matters. If the prefix does not match, the text comes
    // back whole.
    EXPECT_EQ(sv::stripprefix("Stave 3", "stave ", false), "3");
    EXPECT_EQ(sv::stripprefix("Stave 3", "stave ", true), "Stave 3");
    EXPECT_EQ(sv::stripprefix("Stave 3", "Stave ", true), "3");
    EXPECT_TRUE(sv::startswithtext("Piano left", "PIANO"));
    EXPECT_FALSE(sv::startswithtext("Pi", "Piano"));
}

TEST(Library1Text, TokensSkipDelimitersOnBothSides)
{
    // The outputs start with junk to show that they are overwritten even when there is no token.
    std::string token = "junk", rest = "junk";
    // Delimiters before the token are skipped, and so is the whole run after it, which is why the
    // rest begins at b and not at a comma.
    sv::splittoken(",,a,,b", makecharset(","), token, rest);
    EXPECT_EQ(token, "a");
    EXPECT_EQ(rest, "b");
    sv::splittoken("", makecharset(","), token, rest);
    EXPECT_EQ(token, "");
    EXPECT_EQ(rest, "");
    sv::splittoken(",,,", makecharset(","), token, rest);
    EXPECT_EQ(token, "");
    EXPECT_EQ(rest, "");
    rest = "one two  three";
    // The same string is both input and output, so the split must not read its source after it has
    // written the results.
    sv::splitword(rest, token, rest); // the rest may be split in place
    EXPECT_EQ(token, "one");
    EXPECT_EQ(rest, "two  three");

    // Inside quotes a doubled quote stands for one quote character, and delimiters are ordinary
    // text until the closing quote. A missing closing quote lets the token run to the end.
    sv::splitquotedtoken("\"x\"\"y\" rest", makecharset(" "), token, rest);
    EXPECT_EQ(token, "x\"y");
    EXPECT_EQ(rest, "rest");
    sv::splitquotedtoken("  \"a b,c\" ,d", makecharset(" ,"), token, rest);
    EXPECT_EQ(token, "a b,c");
    EXPECT_EQ(rest, "d");
    sv::splitquotedtoken("\"open to the end", makecharset(" "), token, rest);
    EXPECT_EQ(token, "open to the end");
    EXPECT_EQ(rest, "");
    // A quote that does not open the token is an ordinary character, so the blank after x still
    // ends it.
    sv::splitquotedtoken("plain\"x y", makecharset(" "), token, rest);
    EXPECT_EQ(token, "plain\"x");
    EXPECT_EQ(rest, "y");
    // An empty token does not mean the input is used up, because a quoted empty text gives one as
    // well. The rest has to be looked at too.
    sv::splitquotedtoken("\"\" next", makecharset(" "), token, rest);
    EXPECT_EQ(token, "");
    EXPECT_EQ(rest, "next");

    std::vector<std::string> list = {"old"};
    // The old contents are replaced, empty pieces are dropped, and the result is the number of
    // items stored.
    EXPECT_EQ(sv::splittolist(";a;;b c;", makecharset(";"), list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(sv::splittolist("", makecharset(";"), list), 0);
    EXPECT_TRUE(list.empty());
}

TEST(Library1Ratios, ParseReduceCompare)
{
    // A ratio is packed as the lower number times 256 plus the upper one, so 3/2 is 515 and 1/1 is
    // 257, the answer for text that gives no ratio. Only the low byte of each number counts: 256
    // becomes 0 and is refused, while 258 becomes 2 and gives 3/2. Parsing does not reduce, so 6/4
    // stays 6/4.
    struct { const char *text; uint16_t value; } parsed[] = {
        {"3/2", 2 * 256 + 3}, {"3:2", 2 * 256 + 3}, {"3:0", 257}, {"0/4", 257}, {"x", 257}, {"3", 257},
        {"3/x", 257}, {"", 257}, {"6/4", 4 * 256 + 6}, {"256/2", 257}, {"3/256", 257}, {"3/258", 2 * 256 + 3},
    };
    for (auto c : parsed) EXPECT_EQ(sv::parseratio(c.text), c.value) << c.text;
    EXPECT_EQ(sv::ratiotext(2 * 256 + 3), "3/2");
    EXPECT_EQ(sv::reduceratio(4 * 256 + 6), 2 * 256 + 3);
    EXPECT_EQ(sv::reduceratio(2 * 256 + 3), 2 * 256 + 3);
    EXPECT_EQ(sv::reduceratio(5), 5); // a plain number has no factor
    EXPECT_EQ(sv::simplifyratio(4 * 256 + 6), 2 * 256 + 3);
    EXPECT_EQ(sv::simplifyratio(5), 5);
    // The results agree with cross-multiplying. Numbers below 256 have a lower part of 0, so 5 and
    // 7 both give 0 and count as equal, whereas 5 against 257 compares 5 with 0.
    EXPECT_TRUE(sv::sameratio(5, 7));
    EXPECT_TRUE(sv::sameratio(4 * 256 + 2, 2 * 256 + 1));
    EXPECT_FALSE(sv::sameratio(5, 257));
    EXPECT_FALSE(sv::sameratio(2 * 256 + 3, 3 * 256 + 2));
}

TEST(Library1Sets, RangeTexts)
{
    sv::TBits bits(6, false);
    for (int i = 1; i <= 5; ++i) bits[i] = true;
    EXPECT_EQ(sv::bitsrangetext(bits), "(All)");
    EXPECT_EQ(sv::bitsrangetextnoall(bits), "1-5");
    bits.assign(6, false);
    // Two neighbours are written with a comma; it takes three in a row to make a range with a
    // dash.
    bits[2] = bits[3] = true;
    EXPECT_EQ(sv::bitsrangetext(bits), "2,3");
    bits.assign(6, false);
    EXPECT_EQ(sv::bitsrangetext(bits), "(None)");
    EXPECT_EQ(sv::bitsrangetextnoall(bits), "(None)");
    EXPECT_EQ(sv::bitsrangetext(sv::TBits()), "(None)");
    bits.assign(12, false);
    for (int i : {1, 2, 4, 5, 6, 9, 11}) bits[i] = true;
    EXPECT_EQ(sv::bitsrangetext(bits), "1,2,4-6,9,11");
    // Bit 0 never decides "(All)": only bits 1 up.
    const struct {
        std::vector<int> on;
        const char *text;
    } zerocases[] = {{{0, 1, 2, 3}, "0-3"}, {{0, 1, 2, 3, 4}, "(All)"}, {{1, 2, 3, 4}, "(All)"}};
    for (const auto &c : zerocases) {
        bits.assign(5, false);
        for (int i : c.on) bits[size_t(i)] = true;
        EXPECT_EQ(sv::bitsrangetext(bits), c.text) << c.on.size();
    }

    sv::Tbyteset set;
    EXPECT_EQ(sv::bytesetrangetext(set), "(None)");
    for (int i : {0, 1, 2, 4, 5, 6, 9, 255}) set.set(i);
    EXPECT_EQ(sv::bytesetrangetext(set), "0-2,4-6,9,255");
    // The second set says what counts as all, so any set compared with itself gives "(All)".
    EXPECT_EQ(sv::setrangetext(set, set), "(All)");
    EXPECT_EQ(sv::bytesetrangetext(sv::Tbyteset().set()), "(All)");
    EXPECT_EQ(sv::setmembercount(set), 8);
    EXPECT_EQ(sv::firstsetmember(set), 0);
    // 0 is a valid member, so an empty set has to be reported as -1.
    EXPECT_EQ(sv::firstsetmember(sv::Tbyteset()), -1);
    EXPECT_EQ(sv::countcharsin("a,b;c", makecharset(",;")), 2);

    sv::Tbyteset odd; // 1,3,5,...: 128 single items, far beyond 255 characters
    for (int i = 1; i < 256; i += 2) odd.set(i);
    const std::string t = sv::bytesetrangetext(odd);
    // In full the text would have 456 characters: 5 numbers of one digit, 45 of two and 78 of
    // three, with the commas between them. It is cut at 255.
    EXPECT_EQ(t.size(), 255u);
    EXPECT_EQ(t.substr(0, 8), "1,3,5,7,");
}

TEST(Library1Sets, NumberLists)
{
    sv::Tbyteset set;
    // An earlier member, there to show that parsing empties the set first.
    set.set(200);
    // A single number above 255 is skipped without making the call fail.
    EXPECT_TRUE(sv::parsenumberset("1,3-5;300", set));
    EXPECT_EQ(sv::bytesetrangetext(set), "1,3-5");
    EXPECT_FALSE(sv::parsenumberset("1,x", set));
    EXPECT_EQ(sv::bytesetrangetext(set), "1");
    // The end of a range keeps only its low byte: 300 - 256 is 44.
    EXPECT_TRUE(sv::parsenumberset("3-300", set));
    EXPECT_EQ(sv::bytesetrangetext(set), "3-44");
    // A backward range adds nothing, yet it is not treated as an error.
    EXPECT_TRUE(sv::parsenumberset("9-4", set));
    EXPECT_TRUE(set.none());
    EXPECT_TRUE(sv::parsenumberset("", set));
    EXPECT_TRUE(set.none());
    EXPECT_TRUE(sv::parsenumberset("7, 8,,9", set));
    EXPECT_EQ(sv::bytesetrangetext(set), "7-9");
    // Parsing stops at the first bad item and keeps what came before it. The 4 of the broken range
    // is not added, and the 6 is not reached.
    EXPECT_FALSE(sv::parsenumberset("2,4-z,6", set));
    EXPECT_EQ(sv::bytesetrangetext(set), "2");

    std::vector<std::string> list = {"9", "3", "300", "3", "0"};
    // Duplicates and numbers above 255 disappear in the sorting. If an item is not a number, the
    // list is left untouched, as the next case shows.
    EXPECT_TRUE(sv::sortnumberlist(list));
    EXPECT_EQ(list, (std::vector<std::string>{"0", "3", "9"}));
    list = {"9", "x", "1"};
    EXPECT_FALSE(sv::sortnumberlist(list));
    EXPECT_EQ(list, (std::vector<std::string>{"9", "x", "1"}));

    // The ampersand in an item is ignored, and the first match wins, so the answer is position 1,
    // counted from 0.
    EXPECT_EQ(sv::indexofnumberitem({"1", "&2", "2"}, 2), 1);
    EXPECT_EQ(sv::indexofnumberitem({"1", "&2"}, 3), -1);
}

TEST(Library1Flags, PackAndUnpack)
{
    // The first argument is bit 0 and the last is bit 7, so these two give 1 + 80 in hex.
    EXPECT_EQ(sv::packflagbits(true, false, false, false, false, false, false, true), 0x81);
    EXPECT_EQ(sv::packflagbits(false, true, true, false, false, false, false, false), 0x06);
    bool f[7];
    // C5 has bits 0, 2, 6 and 7 set. There are outputs for bits 0 to 6 only, so bit 7 is not
    // reported.
    sv::unpackflagbits(0xC5, f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    const bool expected[7] = {true, false, true, false, false, false, true};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f[i], expected[i]) << i;
}

} // namespace
