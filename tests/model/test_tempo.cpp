/*
 * Tests tempo reading in two layers. The first checks plain conversions: a metronome mark to
 * crotchets a minute, a relative mark to a factor, a packed time signature to a beat in crotchets,
 * and a word to a number. The rest build small scores and ask which tempo holds at a point or at a
 * system's start, where marks, words, time signatures and a text type guess combine. The word list
 * and the two guess hooks are set through free functions rather than the score, so the Tempo
 * fixture loads the list before each test and clears all three afterwards.
 */
#include "../support/scoretest.h"
#include "model/tempo.h"

#include "model/objectgroups.h"
#include "scorebuilder.h"
#include "services/strings.h"

namespace {
using TempoMarks = svtest::Scoretest;
} // namespace

using namespace sv;

namespace {

class Tempo : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        loadtempowords();
        score.scoreoptions.tempo = 120;
    }
    // The hooks go first and the base fixture last; a hook left installed would let one test's
    // lambda answer in the next.
    void TearDown() override
    {
        installtexttypeguesser(nullptr);
        installtexttypeguess(nullptr);
        resettempowords();
        ScoreTest::TearDown();
    }
    // Appends a mark in absolute form and leaves tetyp alone; tests that need a relative mark set
    // tetyp to 1 or 2 on an added object themselves.
    static Tobjectrecord &mark(Tstaverecord &st, int x, uint8_t dur, uint8_t dots, int bpm)
    {
        Tobjectrecord &o = add(st, oktempo, x);
        o.tempo.tdur = dur;
        o.tempo.tdots = dots;
        o.tempo.tbpm = bpm;
        return o;
    }
};

// Value initialisation leaves tetyp and the second note's fields at 0, so a test can turn the
// result into a relative mark by setting only what it needs.
Ttempodata absolute(uint8_t dur, uint8_t dots, int bpm)
{
    Ttempodata t{};
    t.tdur = dur;
    t.tdots = dots;
    t.tbpm = bpm;
    return t;
}

} // namespace

TEST_F(TempoMarks, ValuesAndFactors)
{
    EXPECT_EQ(tempomarkvalue(absolute(3, 0, 96)), 96);
    // A dotted crotchet is 1.5 crotchets, so 60 of them a minute read as 90; a minim at 60 below
    // reads as 120.
    EXPECT_EQ(tempomarkvalue(absolute(3, 1, 60)), 90);
    EXPECT_EQ(tempomarkvalue(absolute(2, 0, 60)), 120);
    Ttempodata t = absolute(3, 0, 0);
    t.tetyp = 1;
    t.tdur2 = 3;
    t.tdots2 = 1;
    // Type 1 equates two note lengths: dotted crotchet over crotchet is 1.5. Type 2 is a
    // percentage, 1 + 20/100, and type 0 yields 0 because it changes nothing relative to an
    // earlier tempo.
    EXPECT_DOUBLE_EQ(tempochangefactor(t), 1.5);
    t.tetyp = 2;
    t.tpercent = 20;
    EXPECT_DOUBLE_EQ(tempochangefactor(t), 1.2);
    t.tetyp = 0;
    EXPECT_EQ(tempochangefactor(t), 0);
}

TEST_F(TempoMarks, BeatLengths)
{
    struct Case { uint8_t top, bot, fig1, spec; double beat; };
    // Beats are in crotchets: 6/8 and 12/16 group three units, giving 1.5 and 0.75, while 3/8
    // stays at a single quaver. A bottom figure of 5 is no note length and gives 0.
    const Case cases[] = {{6, 8, 0, 0, 1.5}, {3, 4, 0, 0, 1}, {2, 2, 0, 0, 2}, {3, 8, 0, 0, 0.5},
                          {12, 16, 0, 0, 0.75}, {4, 4, 0, 1, 1}, {2, 2, 0, 2, 2}, {4, 4, 0, 3, 0},
                          {5, 0, 1, 0, 4}, {4, 5, 0, 0, 0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(beatlength(c.top | c.bot << 8 | c.fig1 << 16 | uint32_t(c.spec) << 24), c.beat)
            << int(c.top) << "/" << int(c.bot);
}

TEST_F(Tempo, TempoWords)
{
    EXPECT_EQ(tempowords.size(), 46u);
    EXPECT_EQ(tempowordvalue("allegro"), 140);
    EXPECT_EQ(tempowordvalue("ALLEGRO"), 140);
    EXPECT_EQ(tempowordvalue("Tr\xE8s vif"), 208);
    // A listed word at the head of a longer phrase is no match, so the phrase reads 0.
    EXPECT_EQ(tempowordvalue("Allegro ma non troppo"), 0);
    EXPECT_EQ(tempowordvalue("Fast"), 120);
    EXPECT_EQ(tempowordvalue(""), 0);
    resettempowords();
    EXPECT_EQ(tempowordvalue("Presto"), 180); // loaded on first use
}

TEST_F(Tempo, TempoInForceWalksBackThroughSystems)
{
    // Staves a and b form the first system and c the second, so a question about c can carry back
    // to a.
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    Tstaverecord &c = addstave();
    EXPECT_EQ(tempoat(score, 2, 500), 120); // no mark anywhere: the default
    mark(a, 100, 3, 1, 60);
    mark(b, 200, 3, 0, 200);         // not on the system's first stave
    EXPECT_EQ(tempoat(score, 2, 50), 120);
    EXPECT_EQ(tempoat(score, 2, 500), 90);
    // note = note on the next system's head: crotchet = dotted crotchet
    Tobjectrecord &r = add(c, oktempo, 300);
    r.tempo.tetyp = 1;
    r.tempo.tdur = 3;
    r.tempo.tdur2 = 3;
    r.tempo.tdots2 = 1;
    // The 90 carried over from the first system times 1.5 gives 135; at x 200 the equation at 300
    // is not reached yet and 90 stands.
    EXPECT_EQ(tempoat(score, 3, 500), 135);
    EXPECT_EQ(tempoat(score, 3, 200), 90);
    Tobjectrecord &pc = add(c, oktempo, 400);
    pc.tempo.tetyp = 2;
    pc.tempo.tpercent = 20;
    tempoat(score, 3, 500); // the absolute mark found in the system before resets the factor
    EXPECT_FLOAT_EQ(score.scoreoptions.tempofactor, 1.0f);
    Tobjectrecord &pa = add(a, oktempo, 150);
    pa.tempo.tetyp = 2;
    pa.tempo.tpercent = 20;
    // A percentage mark leaves the returned tempo at 90 and shows up in tempofactor instead, as
    // 1.2.
    EXPECT_EQ(tempoat(score, 1, 500), 90);
    EXPECT_FLOAT_EQ(score.scoreoptions.tempofactor, 1.2f);
    EXPECT_EQ(firsttempoonstave(score, 1), 90);
    // Stave 3 holds relative marks only, which give no tempo by themselves.
    EXPECT_EQ(firsttempoonstave(score, 3), 0);
}

TEST_F(Tempo, SystemStartTempoFromMarkOrWord)
{
    Tstaverecord &a = addstave(true);
    addstave();
    EXPECT_EQ(systemstarttempo(score, 2), 0);
    Tobjectrecord &ts = add(a, oktimesig, 20);
    ts.timesig.top = 6;
    ts.timesig.bot = 8;
    Tobjectrecord &t = add(a, okfulltext, 40);
    t.ftext.fstr = "Allegro";
    // Starts as a type other than 4, the one both hooks give, so the word can count only through a
    // guess.
    t.ttyp = 7;
    // Read only: the type the guess would give, none kept.
    EXPECT_EQ(guessedsystemstarttempo(score, 2), 0);
    installtexttypeguess([](const Tscore &, uint16_t, int, bool overwrite) -> uint8_t {
        EXPECT_TRUE(overwrite);
        return 4;
    });
    EXPECT_EQ(guessedsystemstarttempo(score, 2), 210);
    EXPECT_EQ(t.ttyp, 7);
    // This hook writes the type into the objects themselves, unlike the one above, which merely
    // returns it.
    installtexttypeguesser([](Tscore &score, uint16_t first, uint16_t last, bool overwrite) -> int32_t {
        EXPECT_TRUE(overwrite);
        for (int s = first; s <= last; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) score.staves[s]->objects[k].ttyp = 4;
        return 1;
    });
    EXPECT_EQ(systemstarttempo(score, 2), 210); // 1.5 x 140
    mark(a, 300, 3, 0, 72);               // too far from the start
    EXPECT_EQ(systemstarttempo(score, 2), 210);
    // Near enough to the start, a mark beats the word, and its 72 is not scaled by the 6/8 beat.
    mark(a, 100, 3, 0, 72);
    EXPECT_EQ(systemstarttempo(score, 1), 72);
}

TEST_F(Tempo, MusicDefaultsAndProgrammerTest)
{
    Tscoreoptions o{};
    o.tempo = 60;
    o.quartertones = true;
    // Passing 7 keeps spacing, which takes the argument, apart from pnpos, which is set to 4
    // whatever is passed.
    setmusicdefaults(o, 7);
    EXPECT_EQ(o.tempo, 120);
    EXPECT_EQ(o.fullbarrest, 1);
    EXPECT_EQ(o.barnumfreq, 5);
    EXPECT_EQ(o.pulse, 3);
    EXPECT_EQ(o.spacing, 7);
    EXPECT_EQ(o.pnpos, 4);
    EXPECT_EQ(o.proximity, 5);
    EXPECT_TRUE(o.quartertones);
    // Queued before the call, since tempowordtest asks for its word through the input dialog and
    // reports in a message.
    links.inputanswers.push_back("Vif");
    tempowordtest();
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "Vif has tempo 150");
}

// The mark in force is one standing before x: one at x itself is not yet in
// force; at x 0 on the first system the stave's first mark counts wherever
// it stands.
TEST_F(Tempo, TempoAtTheMarkAndAtTheVeryStart)
{
    Tstaverecord &a = addstave(true);
    addstave();
    mark(a, 100, 3, 0, 80);
    struct Case {
        uint16_t s;
        int32_t x;
        int32_t tempo;
    };
    const Case cases[] = {{1, 100, 120}, {1, 101, 80}, {2, 100, 120}, {1, 0, 80}, {2, 0, 80}};
    for (const Case &c : cases) EXPECT_EQ(tempoat(score, c.s, c.x), c.tempo) << c.s << " at " << c.x;
}

// Words are matched whole, case and accents aside; the first line naming
// a word wins; a value that is not a number reads 0; the opening tempo
// takes only words above 10.
TEST_F(Tempo, TempoWordLinesAndTheOpeningWordThreshold)
{
    // Crawl and Amble sit on either side of the threshold, and Amble also shows that the space
    // before the equals sign may be missing.
    tempowords = {"Lento = 52", "Lento = 99", "Odd = fast", "Crawl = 10", "Amble= 11"};
    EXPECT_EQ(tempowordvalue("lento"), 52);
    EXPECT_EQ(tempowordvalue("Odd"), 0);
    EXPECT_EQ(tempowordvalue("Crawl"), 10);
    EXPECT_EQ(tempowordvalue("Lento "), 0);

    installtexttypeguesser([](Tscore &score, uint16_t first, uint16_t last, bool) -> int32_t {
        for (int s = first; s <= last; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) score.staves[s]->objects[k].ttyp = 4;
        return 1;
    });
    struct Case {
        const char *word;
        int32_t tempo;
    };
    const Case cases[] = {{"Crawl", 0}, {"Amble", 11}, {"Odd", 0}};
    for (const Case &c : cases) {
        // Each word needs an empty score, so that its stave is number 1 and no earlier text is
        // found first.
        resetscore(doc, session);
        Tstaverecord &st = addstave();
        EXPECT_DOUBLE_EQ(stavebeatlength(score, 1), 1); // no time signature: a crotchet beat
        add(st, okfulltext, 40).ftext.fstr = c.word;
        EXPECT_EQ(systemstarttempo(score, 1), c.tempo) << c.word;
    }
}

TEST_F(Tempo, MusicDefaultsSetTheirFieldsAndKeepTheRest)
{
    // Every field starts away from its default, so a field left unset shows, and the last three
    // start nonzero, so one wrongly cleared shows too.
    Tscoreoptions o{};
    o.fullbarrest = 6;
    o.tempo = 33;
    o.barnumtype = 3;
    o.barnumfreq = 9;
    o.pulse = 6;
    o.spacing = 1;
    o.pnpos = 1;
    o.proximity = 12;
    o.startpage = 7;
    o.lsg = 44;
    o.neaten1 = 2;
    setmusicdefaults(o, 4);
    EXPECT_EQ(o.fullbarrest, 1);
    EXPECT_EQ(o.tempo, 120);
    EXPECT_EQ(o.barnumtype, 0);
    EXPECT_EQ(o.barnumfreq, 5);
    EXPECT_EQ(o.pulse, 3);
    EXPECT_EQ(o.spacing, 4);
    EXPECT_EQ(o.pnpos, 4);
    EXPECT_EQ(o.proximity, 5);
    EXPECT_EQ(o.startpage, 7);
    EXPECT_EQ(o.lsg, 44);
    EXPECT_EQ(o.neaten1, 2);
}
