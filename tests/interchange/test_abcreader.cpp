#include "interchange/abcreader.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace sv;

class Abcreader : public ::testing::Test {
protected:
    Tabcreader rd;

    int line(const std::string &text)
    {
        Tabccharset found;
        return parseabcline(rd, text, 1, found);
    }
    const Tabcevent &ev(int i) { return rd.events[size_t(i)]; }
};

TEST_F(Abcreader, KeyFields)
{
    struct Case {
        const char *field;
        int key;
        int result;
        bool pipes;
    };
    const Case cases[] = {
        {"K:Am", 0, 0, false},      {"K:A minor", 0, 0, false}, {"K:am", 0, 5, false},
        {"K:Bb mix", -3, 0, false}, {"K:C#m", 4, 0, false},     {"K:HP", 0, 0, true},
        {"K:Hp", 2, 0, false},      {"K:D# minor", 6, 0, false}, {"K:Eb dor", -5, 0, false},
        {"K:F# loc", 1, 0, false},  {"K:", 0, 5, false},        {"K:A#", 0, 5, false},
        {"K:Fb", 0, 5, false},      {"K:Cb", -7, 0, false},     {"K:G lyd", 2, 0, false},
        // A word after the key that names no mode is no part of it.
        {"K:C bass", 0, 0, false},  {"K:G treble", 1, 0, false}, {"K:Bb minor bass", -5, 0, false},
        {"K:D clef=bass", 2, 0, false},
    };
    for (const Case &c : cases) {
        svtest::Scriptedhooks hooks;
        int result = -1;
        std::array<uint8_t, 3> buffer{};
        EXPECT_EQ(parseabckey(rd, c.field, result, buffer), c.key) << c.field;
        EXPECT_EQ(result, c.result) << c.field;
        EXPECT_EQ(rd.pipes, c.pipes) << c.field;
        EXPECT_TRUE(hooks.messages.empty()) << c.field;
    }
}

TEST_F(Abcreader, KeyOutsideSevenIsRefusedWithAMessageAndBecomesC)
{
    svtest::Scriptedhooks hooks;
    int result = -1;
    std::array<uint8_t, 3> buffer{};
    EXPECT_EQ(parseabckey(rd, "K:D#", result, buffer), 0);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "ABC import");
    EXPECT_EQ(hooks.messages[0].text, "K:D# : key not supported");
    EXPECT_EQ(hooks.messages[0].kind, 1);  // error

    // The same in a music line: the key change is to C.
    hooks.messages.clear();
    EXPECT_EQ(line("ab [K:G#] c"), 4);
    EXPECT_EQ(hooks.messages.size(), 1u);
    EXPECT_TRUE(ev(3).keychange);
    EXPECT_EQ(ev(3).newkey, 0);
}

TEST_F(Abcreader, ExplicitKeyAccidentals)
{
    int result = -1;
    std::array<uint8_t, 3> buffer{};
    EXPECT_EQ(parseabckey(rd, "K:D ^c", result, buffer), 2);
    EXPECT_EQ(rd.keyaccidentals['C' - 'A'], 1);
    EXPECT_EQ(rd.keyaccidentals['F' - 'A'], abcnoaccidental);
    // The signs after a mode keep it: a minor key with a sharpened note.
    const struct {
        const char *field;
        int key;
        char letter;
        int32_t accidental;
    } modes[] = {
        {"K:Dm ^f", -1, 'F', 1}, {"K:Am ^g", 0, 'G', 1}, {"K:Dm^c", -1, 'C', 1},
        {"K:E dor =c", 2, 'C', 0}, {"K:G mix _b", 0, 'B', -1},
    };
    for (const auto &m : modes) {
        EXPECT_EQ(parseabckey(rd, m.field, result, buffer), m.key) << m.field;
        EXPECT_EQ(result, 0) << m.field;
        EXPECT_EQ(rd.keyaccidentals[size_t(m.letter - 'A')], m.accidental) << m.field;
        EXPECT_EQ(std::count(rd.keyaccidentals.begin(), rd.keyaccidentals.end(), abcnoaccidental), 6) << m.field;
    }
    parseabckey(rd, "K:C __b =e ^^g", result, buffer);
    EXPECT_EQ(rd.keyaccidentals['B' - 'A'], -2);
    EXPECT_EQ(rd.keyaccidentals['E' - 'A'], 0);
    EXPECT_EQ(rd.keyaccidentals['G' - 'A'], 2);
    // A note without its own sign takes the key's.
    EXPECT_EQ(line("g_g"), 2);
    EXPECT_EQ(ev(1).accidental, 2);
    EXPECT_EQ(ev(2).accidental, -1);
}

TEST_F(Abcreader, MeterLengthAndTempo)
{
    int result = -1;
    // Before the first music line, without L:, 6/8 gives quavers and a 3/8 beat.
    Ttimesigdata m = parseabcmeter(rd, "M:6/8", true, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m.top, 6);
    EXPECT_EQ(m.bot, 8);
    EXPECT_EQ(rd.defaultduration, 4);
    EXPECT_EQ(rd.tempobeatnum, 3);
    EXPECT_EQ(rd.tempobeatden, 8);
    EXPECT_EQ(parseabctempo(rd, "Q:60"), 0);
    EXPECT_EQ(rd.tempo, 90);
    parseabcmeter(rd, "M:2/4", true, result);
    EXPECT_EQ(rd.defaultduration, 5);
    m = parseabcmeter(rd, "M:C|", true, result);
    EXPECT_EQ(m.spec, 2);
    EXPECT_EQ(rd.meternumerator, 2);
    m = parseabcmeter(rd, "M:C", false, result);
    EXPECT_EQ(m.spec, 1);
    EXPECT_EQ(m.top, 4);
    m = parseabcmeter(rd, "M:none", true, result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(rd.meternumerator, 0);
    parseabcmeter(rd, "M:3/0", true, result);
    EXPECT_EQ(result, 2);
    parseabcmeter(rd, "M:x/4", true, result);
    EXPECT_EQ(result, 2);

    struct Lcase {
        const char *field;
        int result;
        int index;
    };
    const Lcase lengths[] = {{"L:1/16", 0, 5}, {"L:2/1", 0, 0}, {"L:1/1", 0, 1}, {"L:3/8", 4, 1},
                             {"L:1/64", 0, 7}, {"L:abc", 4, 7}, {"L:1/4", 0, 3}};
    for (const Lcase &c : lengths) {
        EXPECT_EQ(parseabclength(rd, c.field), c.result) << c.field;
        EXPECT_EQ(rd.defaultduration, c.index) << c.field;
    }
    EXPECT_TRUE(rd.unitgiven);

    // The tempo beat from the field; halves round to even; bad fields change nothing.
    EXPECT_EQ(parseabctempo(rd, "Q:1/4=120"), 0);
    EXPECT_EQ(rd.tempo, 120);
    EXPECT_EQ(parseabctempo(rd, "Q:3/8=50"), 0);
    EXPECT_EQ(rd.tempo, 75);
    EXPECT_EQ(parseabctempo(rd, "Q:1/8=5"), 0);  // 2.5
    EXPECT_EQ(rd.tempo, 2);
    EXPECT_EQ(parseabctempo(rd, "Q:1/0=60"), 4);
    EXPECT_EQ(parseabctempo(rd, "Q:C=60"), 4);
    EXPECT_EQ(parseabctempo(rd, "Q:fast"), 2);
    EXPECT_EQ(parseabctempo(rd, "Q:255/1=65535"), 2);
    EXPECT_EQ(rd.tempo, 2);
}

TEST_F(Abcreader, LengthsBrokenRhythmAndTuplets)
{
    struct Case {
        const char *line;
        std::vector<std::pair<int, int>> lengths;  // numerator, denominator per event
    };
    const Case cases[] = {
        {"A>B", {{3, 2}, {1, 2}}},     {"A>>B", {{7, 4}, {1, 4}}},  {"A<B", {{1, 2}, {3, 2}}},
        {"c3", {{3, 1}}},              {"c5", {{5, 1}}},            {"A3/2", {{3, 2}}},
        {"A//", {{1, 4}}},             {"A/4", {{1, 4}}},           {"A/16", {{1, 16}}},
        {"[CEG]2", {{2, 1}, {2, 1}, {2, 1}}}, {"[C2E2G2]", {{2, 1}, {2, 1}, {2, 1}}},
        {"[CE]3/2 D", {{3, 2}, {3, 2}, {1, 1}}}, {"[CE]/", {{1, 2}, {1, 2}}}, {"[C2E]2", {{4, 1}, {4, 1}}},
        {"[F/A]", {{1, 2}, {1, 2}}},   {"[D/F]>[C/E]", {{3, 4}, {3, 4}, {1, 4}, {1, 4}}},
        {"c10", {{10, 1}}},            {"z4", {{4, 1}}},            {"Z10 z20", {{10, 1}, {20, 1}}},
        {"A/10", {{1, 10}}},           {"A0 B05", {{1, 1}, {1, 1}}}, {"|10 c", {{1, 1}}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(line(c.line), int(c.lengths.size())) << c.line;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(ev(int(i) + 1).lengthnum, c.lengths[i].first) << c.line << " event " << i + 1;
            EXPECT_EQ(ev(int(i) + 1).lengthden, c.lengths[i].second) << c.line << " event " << i + 1;
        }
    }

    ASSERT_EQ(line("(3abc d"), 4);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(ev(i).tuplet, 3 | 2 << 8);
        EXPECT_EQ(ev(i).tupletnumber, 1);
    }
    EXPECT_EQ(ev(4).tuplet, 257);
    EXPECT_EQ(ev(4).tupletnumber, 0);

    ASSERT_EQ(line("(3:2:2abc"), 3);
    EXPECT_EQ(ev(2).tupletnumber, 1);
    EXPECT_EQ(ev(3).tupletnumber, 0);
    EXPECT_EQ(ev(3).tuplet, 257);
    ASSERT_EQ(line("(5abcde"), 5);
    EXPECT_EQ(ev(5).tuplet, 5 | 2 << 8);  // the meter in force, 4/4, is no multiple of 3
    ASSERT_EQ(line("(1ab (2:1cd"), 4);
    EXPECT_EQ(ev(1).tuplet, 257);
    EXPECT_EQ(ev(3).tuplet, 257);  // 1 is no second number: no tuplet
}

// A tuplet of 5, 7 or 9 without its second figure counts in the meter in
// force where it stands: the tune's first line, and a line changing its
// meter before it, are counted as they are played.
TEST_F(Abcreader, ATupletCountsInTheMeterInForce)
{
    const struct {
        const char *meter, *music;
        uint16_t ratio;
    } cases[] = {
        {"M:6/8", "(5abcde", 5 | 3 << 8},
        {"M:9/8", "(7abcdefg", 7 | 3 << 8},
        {"M:4/4", "[M:12/8] (5abcde", 5 | 3 << 8},
        {"M:6/8", "[M:2/4] (5abcde", 5 | 2 << 8},
        {"M:C", "(5abcde", 5 | 2 << 8},
        {"M:none", "(5abcde", 5 | 2 << 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.meter) + " " + c.music);
        rd = Tabcreader{};
        int result = 0;
        parseabcmeter(rd, c.meter, true, result);
        ASSERT_GE(line(c.music), 5);
        EXPECT_EQ(ev(rd.eventcount).tuplet, c.ratio);
    }
}

// A tuplet's notes form a beam group of their own; a tuplet begun inside
// another is left out, its notes counted in the outer one, and marked.
TEST_F(Abcreader, TupletsAreBeamedApartAndNestedOnesFolded)
{
    struct Case {
        const char *line;
        std::string joined;   // per event: j joined to the note before, - not
        std::string groups;   // per event: its tuplet's number, 0 none
        bool nested;
    };
    const Case cases[] = {
        {"(3abc(3def", "-jj-jj", "111222", false},
        {"c(3def g", "--jj-", "01110", false},
        {"(3abcd", "-jj-", "1110", false},
        {"(3ab[ce]d", "-jjj-", "11100", false},
        {"(3abz d", "-j--", "1110", false},
        {"(3abcz d", "-jj--", "11100", false},
        {"(3ab{g}cd", "-jjj-", "11010", false},
        {"(7:8:8(3A/A/A/ A/A/A/A/A/", "-jj-jjjj", "11111111", true},
        {"(3a(3bcd e", "-jj--", "11100", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Tabccharset found;
        ASSERT_EQ(parseabcline(rd, c.line, 1, found), int(c.joined.size()));
        std::string joined, groups;
        for (int i = 1; i <= rd.eventcount; ++i) {
            joined += ev(i).joined ? 'j' : '-';
            groups += char('0' + ev(i).tupletnumber);
        }
        EXPECT_EQ(joined, c.joined);
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(found.test('('), c.nested);
    }
    // The outer ratio holds for every note of a nested group.
    Tabccharset found;
    ASSERT_EQ(parseabcline(rd, "(7:8:8(3A/A/A/ A/A/A/A/A/", 1, found), 8);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(ev(i).tuplet, 7 | 8 << 8) << i;
}

TEST_F(Abcreader, ChordsBarLinesAndEndings)
{
    ASSERT_EQ(line("[CEG]2"), 3);
    EXPECT_EQ(ev(1).chordstate, 1);
    EXPECT_EQ(ev(2).chordstate, 2);
    EXPECT_EQ(ev(3).chordstate, 2);
    EXPECT_EQ(ev(1).octave, 4);

    ASSERT_EQ(line("abc|1 def:|2 gfe|]"), 9);
    EXPECT_EQ(ev(3).barafter, 0);
    EXPECT_EQ(ev(3).ending, 1);
    EXPECT_EQ(ev(6).barafter, 3);
    EXPECT_EQ(ev(6).ending, 2);
    EXPECT_EQ(ev(9).barafter, 5);
    EXPECT_EQ(ev(9).ending, 0);
    EXPECT_EQ(ev(4).lengthnum, 1);  // the ending digit is no length

    // A bracketed ending is the same single barline, and keeps the repeat read before it.
    ASSERT_EQ(line("abc|[1 def:|[2 gfe|]"), 9);
    EXPECT_EQ(ev(3).barafter, 0);
    EXPECT_EQ(ev(3).ending, 1);
    EXPECT_EQ(ev(6).barafter, 3);
    EXPECT_EQ(ev(6).ending, 2);
    // ":| |:" with no note between is one barline both ways.
    ASSERT_EQ(line("ab:| |:cd"), 4);
    EXPECT_EQ(ev(2).barafter, 4);

    ASSERT_EQ(line("|: a :: b :|: c || d |"), 4);
    EXPECT_EQ(ev(0).barafter, 2);
    EXPECT_EQ(ev(1).barafter, 4);
    EXPECT_EQ(ev(2).barafter, 3);  // ":|:" is a repeat end and a lone colon
    EXPECT_EQ(ev(3).barafter, 1);
    EXPECT_EQ(ev(4).barafter, 0);

    rd.chordchar = '+';
    ASSERT_EQ(line("+ceg+ a"), 4);
    EXPECT_EQ(ev(1).chordstate, 1);
    EXPECT_EQ(ev(3).chordstate, 2);
    EXPECT_EQ(ev(4).chordstate, 0);
}

TEST_F(Abcreader, NoteEventsCarryTheirMarks)
{
    ASSERT_EQ(line("\"Am\"^c,,-.d' {ef}g !trill!A ~B Tc (de) \"G\"z f"), 12);
    EXPECT_EQ(ev(1).annotation, "Am");
    EXPECT_EQ(ev(1).accidental, 1);
    EXPECT_EQ(ev(1).octave, 3);
    EXPECT_TRUE(ev(1).tie);
    EXPECT_TRUE(ev(2).staccato);
    EXPECT_EQ(ev(2).octave, 6);
    EXPECT_TRUE(ev(2).joined);
    EXPECT_TRUE(ev(3).grace);
    EXPECT_TRUE(ev(4).grace);
    EXPECT_FALSE(ev(5).grace);
    EXPECT_FALSE(ev(5).joined);  // the blank before '{' breaks the join
    EXPECT_EQ(ev(6).decoration, 166);
    EXPECT_EQ(ev(7).decoration, 136);  // '~' is a turn unless it means roll
    EXPECT_EQ(ev(8).decoration, 166);
    EXPECT_EQ(ev(10).slurstart, 9);
    EXPECT_EQ(ev(11).letter, 'Z');
    EXPECT_EQ(ev(11).octave, 5);
    EXPECT_EQ(ev(11).annotation, "G");
    EXPECT_EQ(ev(12).annotation, "");  // the rest's chord name is not written twice
    // Several texts before one note: its chord name, else the first.
    ASSERT_EQ(line("\"^up\"\"Em\"\"_down\"A \"^one\"\"^two\"B"), 2);
    EXPECT_EQ(ev(1).annotation, "Em");
    EXPECT_EQ(ev(2).annotation, "^one");

    rd.tildeisroll = true;
    ASSERT_EQ(line("~B"), 1);
    EXPECT_TRUE(ev(1).roll);
    EXPECT_EQ(ev(1).decoration, abcnodecoration);
}

TEST_F(Abcreader, DecorationsWrittenEitherWayAndTheirLaterNames)
{
    const struct {
        const char *text;
        uint8_t symbol;
    } cases[] = {
        {"!>!c", 76},  {"!accent!c", 76}, {"+1+c", 245},   {"+fermata+c", 65}, {"+5+c", 249},
        {"!ppp!c", 159}, {"!fff!c", 160}, {"!sfz!c", 167}, {"+nosuch+c", abcnodecoration},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(line(c.text), 1);
        EXPECT_EQ(ev(1).decoration, c.symbol);
        EXPECT_EQ(ev(1).letter, 'C');
    }
    // A chord between plus signs, when '+' is the chord character, is no decoration.
    rd.chordchar = '+';
    ASSERT_EQ(line("+ce+ d"), 3);
    EXPECT_EQ(ev(1).chordstate, 1);
    EXPECT_EQ(ev(2).chordstate, 2);
}

TEST_F(Abcreader, AnExclamationMarkThatClosesNoDecorationLosesNoMusic)
{
    const struct {
        const char *text;
        int events;
        int decorated;  // the event with a decoration, 0 none
        uint8_t symbol;
    } cases[] = {
        {"d2 e2 f2 g2!|a2 b2 c2 d2|", 8, 0, abcnodecoration},
        {"a!b c!d", 4, 0, abcnodecoration},
        {"A2 !trill!B2 c2!", 3, 2, 166},
        {"!fermata!a b!", 2, 1, 65},
        {"a b c!", 3, 0, abcnodecoration},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(line(c.text), c.events);
        for (int i = 1; i <= c.events; ++i)
            EXPECT_EQ(ev(i).decoration, i == c.decorated ? c.symbol : abcnodecoration) << i;
    }
}

TEST_F(Abcreader, NestedSlursAndSlursLeftOpen)
{
    // (e f (g a)) b: the inner slur g-a, the outer e-a.
    ASSERT_EQ(line("(ef(ga))b"), 5);
    EXPECT_EQ(ev(4).slurstart, 3);
    EXPECT_EQ(ev(4).slurouter, 1);
    EXPECT_TRUE(rd.slursopen.empty());
    // "(3" is a tuplet, not a slur.
    ASSERT_EQ(line("((c2 (3(d)ef) e2)"), 5);
    EXPECT_EQ(ev(4).slurstart, 1);
    EXPECT_EQ(ev(5).slurstart, 1);
    EXPECT_EQ(ev(2).tuplet, 3 | 2 << 8);
    // A slur left open at the line's end closes on the next line.
    ASSERT_EQ(line("A B (c"), 3);
    EXPECT_EQ(rd.slursopen, (std::vector<int>{3}));
    ASSERT_EQ(line("d) e)"), 2);
    EXPECT_EQ(ev(1).slursin, 1);
    EXPECT_EQ(ev(2).slursin, 0) << "a slur closed twice is closed once";
    EXPECT_EQ(ev(1).slurstart, 0);
}

TEST_F(Abcreader, InlineFieldsAndTheLineEnd)
{
    ASSERT_EQ(line("ab [K:D] [M:3/4] [L:1/16] c"), 5);
    EXPECT_TRUE(ev(3).keychange);
    EXPECT_EQ(ev(3).newkey, 2);
    EXPECT_EQ(ev(3).letter, 0);
    EXPECT_EQ(ev(4).newmeter.top, 3);
    EXPECT_EQ(ev(4).newmeter.bot, 4);
    EXPECT_EQ(ev(5).defaultduration, 5);

    EXPECT_EQ(line("abc P:A def"), 3);
    EXPECT_EQ(line("% only a comment"), 0);
    EXPECT_EQ(line("| || |]"), 0);
    EXPECT_EQ(line("ab % cd"), 2);
    Tabccharset found;
    parseabcline(rd, "w: some words", 1, found);
    EXPECT_TRUE(found.test('W'));
    parseabcline(rd, "V:1", 1, found);
    EXPECT_TRUE(found.test('V'));
    EXPECT_FALSE(found.test('W'));
}

TEST_F(Abcreader, LongLinesAreCutAtTheEventLimit)
{
    std::string many;
    for (int i = 0; i < 300; ++i) many += "a";
    EXPECT_EQ(line(many), abcmaxevents);
    EXPECT_EQ(rd.eventsdropped, 1);
    EXPECT_EQ(ev(abcmaxevents).letter, 'A');
}

namespace {

// Every event of the table as text, the unused ones after the count too.
std::string eventtable(const Tabcreader &rd)
{
    std::string out;
    for (const Tabcevent &e : rd.events) {
        const int values[] = {e.letter, e.octave, e.greater, e.less, e.lengthnum, e.lengthden, e.tuplet,
                              e.tupletnumber, e.defaultduration, e.chordstate, e.accidental, e.barafter, e.ending,
                              e.tie, e.joined, e.grace, e.staccato, e.roll, e.decoration, e.keychange, e.newkey,
                              e.newmeter.top, e.newmeter.bot, e.newmeter.fig1, e.newmeter.spec, e.object,
                              e.slurstart, e.clefchange, e.newclef.clef, e.newclef.up8, e.newclef.dn8, e.barrest};
        for (const int v : values) out += std::to_string(v) + ",";
        out += std::string(std::string_view(e.annotation)) + ";";
    }
    return out;
}

} // namespace

// A line read after another leaves nothing of the other in the table: the
// same events as read first thing.
TEST_F(Abcreader, ALineLeavesNothingOfTheLineBefore)
{
    std::string full;
    for (int i = 0; i < 300; ++i) full += "~^f'2>";
    struct Case {
        std::string before, after;
    };
    const Case cases[] = {
        {"!trill!\"Am\"^c'3/2-(d.e) [CEG]2 | [K:D] (3abc :|2 z4 |]", "A B"},
        {full, "(3abc"},
        {full, ""},
        {"[M:6/8][K:clef=bass] _B,,>c' Z2 ||", "|"},
        {"a b c", full},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.substr(0, 40) + " then " + c.after);
        rd = Tabcreader{};
        const int alone = line(c.after);
        const std::string fresh = eventtable(rd);
        rd = Tabcreader{};
        line(c.before);
        EXPECT_EQ(line(c.after), alone);
        EXPECT_EQ(eventtable(rd), fresh);
    }
}

TEST_F(Abcreader, TextEscapes)
{
    EXPECT_EQ(decodeabctext("Caf\\'e"), "Caf\xE9");
    EXPECT_EQ(decodeabctext("\\101BC"), "ABC");
    EXPECT_EQ(decodeabctext("\\\"Ubung \\ss \\oA \\O \\vs \\cc \\? \\AE"), "\xDC" "bung \xDF \xC5 \xD8 \x9A \xE7 \xBF \xC6");
    EXPECT_EQ(decodeabctext("\\^y\\\"y\\~n"), "y\xFF\xF1");
    EXPECT_EQ(decodeabctext("a\\001b\\qc"), "abc");  // an octal code below 32 gives nothing; \q is dropped
    EXPECT_EQ(decodeabctext("plain"), "plain");
}

TEST_F(Abcreader, TuneFieldsAndUserDecorations)
{
    std::vector<std::string> lines = {
        "X:7", "T:First", "T:Caf\\'e", "C:Trad", "O:Ireland", "W:words", "U:W=!fermata!",
        "M:6/8", "K:G", "  abc W  \\", "def", "% comment", "U:q=!fermata!", "abqc", "U:A=!trill!", "U:h!trill",
        "U:j=!nosuch!",
    };
    std::string title;
    Tabccharset unsupported;
    std::vector<int> counts;
    std::vector<bool> firsts;
    int discards = 0;
    const Tabcsink sink{.musicline = [&](bool first) { counts.push_back(rd.eventcount); firsts.push_back(first); },
                        .discardstaves = [&] { ++discards; }};
    const int result = parseabc(rd, lines, 1, title, unsupported, sink);
    EXPECT_EQ(result, -3);  // the last field read: an unknown decoration
    // The first T: is the title, a later one a subtitle.
    EXPECT_EQ(title, "First");
    EXPECT_EQ(rd.subtitles, std::vector<std::string>{"Caf\xE9"});
    EXPECT_EQ(rd.infofields[abcC], "Trad");
    EXPECT_EQ(rd.infofields[abcO], "Ireland");
    EXPECT_EQ(rd.tunenumber, 7);
    EXPECT_EQ(discards, 1);
    EXPECT_TRUE(unsupported.test('W'));
    EXPECT_FALSE(unsupported.test('V'));
    EXPECT_EQ(rd.key, 1);
    // "W" alone in a music line is a decoration like any other (here a
    // fermata); the continuation line is joined.
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], 6);
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(rd.events[3].decoration, 65);
    EXPECT_EQ(firsts, (std::vector<bool>{true, false}));
    EXPECT_EQ(rd.decorationletters['q' - '!'], 65);
    EXPECT_EQ(parseabcuserdef(rd, "U:A=!trill!"), -1);
    EXPECT_EQ(parseabcuserdef(rd, "U:h!trill"), -2);
    EXPECT_EQ(findabcdecoration("FERMATA"), 65);
    EXPECT_EQ(findabcdecoration("D.S."), 214);
    EXPECT_EQ(findabcdecoration("nosuch"), abcnodecoration);
}


TEST_F(Abcreader, AFieldAfterAContinuedLineIsNeverMusic)
{
    const std::vector<std::string> lines = {"X:1", "T:Cont", "K:G", "abc|\\", "w: la la la", "M:3/4",
                                            "def|\\", "% between", "gab|"};
    std::string title;
    Tabccharset unsupported;
    std::vector<int> counts;
    const Tabcsink sink{.musicline = [&](bool) { counts.push_back(rd.eventcount); }, .discardstaves = [] {}};
    parseabc(rd, lines, 1, title, unsupported, sink);
    // One line over the words, the metre change (an event of its own) and the comment.
    EXPECT_EQ(counts, (std::vector<int>{10}));
    EXPECT_EQ(rd.events[4].newmeter.top, 3);
    EXPECT_TRUE(unsupported.test('W'));
    EXPECT_EQ(rd.meter.top, 3);
}

TEST_F(Abcreader, ClefsNamedInKeyFields)
{
    const struct {
        const char *field;
        bool named;
        uint8_t clef;
        bool up8, dn8;
    } cases[] = {
        {"K:C", false, cleftreble, false, false},       {"K:C bass", true, clefbass, false, false},
        {"K:Am clef=Alto", true, clefalto, false, false}, {"K:D tenor", true, cleftenor, false, false},
        {"K:G treble-8", true, cleftreble, false, true},  {"K:F bass+8", true, clefbass, true, false},
        {"K:alto2", true, clefalto, false, false},        {"K:C alto4", true, cleftenor, false, false},
        {"K:C bassoon", false, cleftreble, false, false},
        {"K:Bb mix", false, cleftreble, false, false},
    };
    // A setting's '=' is no natural sign.
    int result = 0;
    std::array<uint8_t, 3> buffer{};
    parseabckey(rd, "K: clef=alto", result, buffer);
    for (int32_t a : rd.keyaccidentals) EXPECT_EQ(a, abcnoaccidental);
    parseabckey(rd, "K:D =c clef=bass", result, buffer);
    EXPECT_EQ(rd.keyaccidentals[2], 0);
    for (const auto &c : cases) {
        Tabcclef clef;
        EXPECT_EQ(parseabcclef(c.field, clef), c.named) << c.field;
        EXPECT_EQ(clef.clef, c.clef) << c.field;
        EXPECT_EQ(clef.up8, c.up8) << c.field;
        EXPECT_EQ(clef.dn8, c.dn8) << c.field;
    }
}

} // namespace

// A percent sign written with its backslash starts no comment: the field
// keeps its text, and no backslash before it continues the line.
TEST_F(Abcreader, AnEscapedPercentSignIsNoComment)
{
    const struct {
        std::vector<std::string> lines;
        const char *title;
        std::vector<int> counts;
    } cases[] = {
        {{"X:2", "T:\\%\\%MIDI temperamentequal", "%%stretchlast 1", "M:none", "K:C", "abc|"}, "MIDI temperamentequal", {3}},
        {{"X:2", "T:Fifty\\% off", "K:C", "abc|\\ % continued", "de|"}, "Fifty off", {5}},
    };
    for (const auto &c : cases) {
        std::string title;
        Tabccharset unsupported;
        std::vector<int> counts;
        const Tabcsink sink{.musicline = [&](bool) { counts.push_back(rd.eventcount); }, .discardstaves = [] {}};
        parseabc(rd, c.lines, 1, title, unsupported, sink);
        EXPECT_EQ(title, c.title) << c.lines[1];
        EXPECT_EQ(counts, c.counts) << c.lines[1];
    }
}

// A bracket after a bar line opens the chord or the field written there;
// a field the import does not take is passed over whole, its letters no
// notes.
TEST_F(Abcreader, AChordOrAFieldAfterABarLineIsReadAsWritten)
{
    const struct {
        const char *line;
        std::string letters;  // of the events, 0 for a key change
        int chordfirst;       // the event that opens a chord, 0 none
    } cases[] = {
        {"ab|[ce] d", "ABCED", 3},
        {"ab|[K:D] c", std::string("AB") + '\0' + "C", 0},
        {"ab [P:A] cd", "ABCD", 0},
        {"ab [I:MIDI=program 44] cd", "ABCD", 0},
        {"ab|[1 cd", "ABCD", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const int count = line(c.line);
        std::string letters;
        for (int i = 1; i <= count; ++i) letters += ev(i).letter;
        EXPECT_EQ(letters, c.letters);
        if (c.chordfirst) EXPECT_EQ(ev(c.chordfirst).chordstate, 1);
    }
}

// A field is a letter and a colon: a line that opens with a repeat ("::",
// ":|") is music.
TEST_F(Abcreader, ALineOpeningWithARepeatIsMusic)
{
    const std::vector<std::string> lines = {"X:1", "T:Repeats", "K:C", "|:abc:|", "::def:|", ":|gab|]", "w:la"};
    std::string title;
    Tabccharset unsupported;
    std::vector<int> counts;
    const Tabcsink sink{.musicline = [&](bool) { counts.push_back(rd.eventcount); }, .discardstaves = [] {}};
    parseabc(rd, lines, 1, title, unsupported, sink);
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(rd.events[0].barafter, 3);  // the last line's opening ":|"
    EXPECT_TRUE(unsupported.test('W'));
}
