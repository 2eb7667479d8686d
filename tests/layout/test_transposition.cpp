/*
 * Checks moving music by semitones, by octaves or into another clef, together with the chord names
 * that go along. Most tests build staves with the fixture's helpers, fill a Ttransposition from
 * wholescoretransposition, hand it to runtransposition and compare the result; others call
 * transposesemitone, transposeoctave or transposechordnames directly. Keys, positions and signs
 * show how the music is spelt, while pitches computed before and after show how it sounds,
 * whatever the spelling. The answer of findsixaccidentalkey goes into sixkey, so it has to be
 * asked before the run. Tests that build a score for each case reset it first, so that staves do
 * not pile up.
 */
#include "layout/transposition.h"

#include "../model/scorebuilder.h"

#include "model/objectpoints.h"
#include "model/stavelookups.h"
#include "operations/notepitches.h"

#include <string>
#include <vector>

using namespace sv;

namespace {

// The characters that stand for the signs inside chord names: B flat is the two characters 'B' and
// 29. They are unrelated to the codes in acc.atyp, where a sharp is 1 and a flat is -1.
constexpr char sharp = 27, flat = 29;

class Transposition : public svtest::ScoreTest {
protected:
    static Tobjectrecord &clef(Tstaverecord &r, int x, uint8_t code)
    {
        Tobjectrecord &o = add(r, okclef, x, r.sy);
        o.clef.clef = code;
        return o;
    }
    static void key(Tstaverecord &r, int x, int8_t ks) { add(r, okkeysig, x, r.sy).keysig.ks = ks; }
    static void bar(Tstaverecord &r, int x) { add(r, okbarline, x, r.sy); }
    static Tobjectrecord &accidental(Tstaverecord &r, int x, int p, int8_t code)
    {
        // Positions count upwards while y grows downwards, four units to a position: p = 3 lies at
        // sy - 12 and p = -10 at sy + 40. Tests that check y after a move rely on the same factor.
        Tobjectrecord &o = add(r, okaccidental, x, r.sy - 4 * p);
        o.acc.ap = int8_t(p);
        o.acc.atyp = code;
        return o;
    }
    static Tobjectrecord &note(Tstaverecord &r, int x, int p)
    {
        Tobjectrecord &o = addnote(r, x, p);
        // Replaces whatever y addnote gave by the four-unit rule, so that a note and its
        // accidental at the same p start at the same height.
        o.y = r.sy - 4 * p;
        return o;
    }
    // A stave in clef and key with the given positions as notes, one bar.
    Tstaverecord &melody(uint8_t c, int8_t ks, const std::vector<int> &positions)
    {
        Tstaverecord &r = addstave();
        clef(r, 12, c);
        key(r, 30, ks);
        int x = 80;
        // The step is added before use, so the first note is at 110 and the fourth at 200. Tests
        // that append to a melody choose their x values with this in mind.
        for (int p : positions) note(r, x += 30, p);
        return r;
    }
    static std::vector<int> positions(const Tstaverecord &r)
    {
        std::vector<int> v;
        // Object numbers start at 1. Rests are of type oknote too, so they appear in this list
        // with their positions.
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote) v.push_back(r.objects[k].note.p);
        return v;
    }
    std::vector<float> pitches()
    {
        std::vector<float> v;
        for (int s = 1; s <= score.stavecount; ++s) {
            // note.m is filled in only by this call, so it has to run again after every change;
            // reading the old values would compare the music with itself. The list runs stave by
            // stave in object order, which lets two lists be matched index by index as long as the
            // number of notes is unchanged.
            computestavepitches(score, session, uint16_t(s), false);
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                if (score.staves[s]->objects[k].typ == oknote) v.push_back(score.staves[s]->objects[k].note.m);
        }
        return v;
    }
    static int8_t firstkey(const Tstaverecord &r)
    {
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == okkeysig) return r.objects[k].keysig.ks;
        // No key signature has 99 accidentals, so a stave without one fails any comparison with a
        // real key.
        return 99;
    }
};

TEST_F(Transposition, OneSemitoneUpMovesNotesOrAccidentalsAsTheKeyDecides)
{
    struct Case {
        int8_t ks;
        int8_t newkey;
        int move;        // positions every note moves
        // Given as an acc.atyp code. From C up a semitone the note on F moves to G, and as F
        // natural plus one semitone is G flat, the natural has to become -1. From B flat to B the
        // note stays on F, so the same natural becomes 1.
        int8_t raised;   // what a natural on F becomes
    } cases[] = {
        {0, -5, 1, -1},  // C to D flat: F natural is G flat
        {-2, 5, 0, 1},   // B flat to B: notes stay, F natural is F sharp
        {3, -2, 1, -1},  // A to B flat
        {-6, 1, 0, 1},   // G flat to G
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = melody(cleftreble, c.ks, {-6, -2, 0, 3});
        accidental(r, 200, -3, 0);
        note(r, 210, -3);
        ASSERT_TRUE(runtransposition(score, session, wholescoretransposition(score, 1)));
        EXPECT_EQ(firstkey(r), c.newkey) << int(c.ks);
        // The note behind the accidental was added last, so its -3 is the fifth entry after the
        // four of the melody.
        EXPECT_EQ(positions(r), (std::vector<int>{-6 + c.move, -2 + c.move, 0 + c.move, 3 + c.move, -3 + c.move}))
            << int(c.ks);
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == oknote) {
                EXPECT_EQ(o.y, r.sy - 4 * o.note.p) << "y follows the position";
            } else if (o.typ == okaccidental) {
                EXPECT_EQ(o.acc.atyp, c.raised) << int(c.ks);
            }
        }
        EXPECT_TRUE(links.messages.empty());
    }
}

TEST_F(Transposition, EveryNoteSoundsExactlyTheDistanceHigherOrLower)
{
    // Keys of sharps and flats, both clefs, accidentals of every kind.
    auto build = [this] {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = melody(cleftreble, 0, {-6, -4, -2});
        accidental(a, 190, -3, 1);
        note(a, 200, -3);
        accidental(a, 220, 0, -1);
        note(a, 230, 0);
        bar(a, 260);
        key(a, 280, -3);
        note(a, 320, -1);
        accidental(a, 340, 2, 0);
        note(a, 350, 2);
        bar(a, 380);
        key(a, 400, 4);
        note(a, 430, 1);
        accidental(a, 450, -4, 0);
        note(a, 460, -4);
        Tstaverecord &b = melody(clefbass, 2, {-4, 0, 3});
        accidental(b, 200, 1, -1);
        note(b, 210, 1);
        accidental(b, 230, -2, 0);
        note(b, 240, -2);
        bar(b, 270);
        key(b, 290, -5);
        note(b, 320, 2);
        accidental(b, 340, 0, 0);
        note(b, 350, 0);
    };
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -5, -7, -12}) {
        build();
        const std::vector<float> before = pitches();
        // Built anew for each distance, because both the selection and the question about six
        // accidentals belong to the score as it stands before the step.
        Ttransposition t = wholescoretransposition(score, n);
        const int8_t six = findsixaccidentalkey(score, t.selected, t.first, t.last, n);
        // sixkey is set only when a key of six sharps or flats really comes up, for example C
        // raised by 6. For other distances the function may answer 0, as it does for C raised by
        // 5, and the field keeps its default.
        if (six == 6 || six == -6) t.sixkey = six;
        ASSERT_TRUE(runtransposition(score, session, t)) << n;
        const std::vector<float> after = pitches();
        ASSERT_EQ(after.size(), before.size());
        // Compared exactly, without a tolerance: the signs used here give whole semitones, which a
        // float holds without rounding.
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i] + float(n)) << "by " << n << " note " << i;
        EXPECT_TRUE(messagetexts().empty()) << n << " " << (messagetexts().empty() ? "" : messagetexts()[0]);
        links.messages.clear();
    }
}

TEST_F(Transposition, SixAccidentalKeysAreWrittenAsChosen)
{
    struct Case {
        int8_t ks;
        int semitones;
        int8_t found;   // what the question is asked about
        // The answer handed to the run, which may differ from the key found: C raised by 6 is
        // found as -6, yet with 6 here it is written in six sharps. The pitch check below must
        // hold for either spelling.
        int sixkey;
        int8_t result;
    } cases[] = {
        {0, 6, -6, 6, 6},
        {0, 6, -6, -6, -6},
        {6, 12, 6, -6, 6}, // an octave keeps the key whatever the answer
        {0, 5, 0, 0, -1},  // one flat asks nothing
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = melody(cleftreble, c.ks, {0, 2});
        const std::vector<float> before = pitches();
        Ttransposition t = wholescoretransposition(score, c.semitones);
        EXPECT_EQ(findsixaccidentalkey(score, t.selected, t.first, t.last, c.semitones), c.found) << int(c.ks);
        t.sixkey = c.sixkey;
        ASSERT_TRUE(runtransposition(score, session, t));
        EXPECT_EQ(firstkey(r), c.result) << int(c.ks) << " by " << c.semitones;
        const std::vector<float> after = pitches();
        EXPECT_EQ(after[0], before[0] + float(c.semitones));
    }
}

TEST_F(Transposition, MusicBeforeTheKeySignatureRefusesTheStepAndListsTheStaves)
{
    for (int s = 1; s <= 9; ++s) {
        Tstaverecord &r = addstave();
        clef(r, 12, cleftreble);
        // Staves 3 to 5 get a note and stave 9 an accidental ahead of the key, which covers both
        // kinds of offender as well as a run and a single number in the list: "3-5,9".
        if (s >= 3 && s <= 5) note(r, 20, 1);
        if (s == 9) accidental(r, 20, 1, 1);
        key(r, 30, 0);
        note(r, 60, 2);
    }
    // Indexed by stave number, so it needs one entry more than there are staves, and entry 0 is
    // switched off.
    std::vector<bool> all(10, true);
    all[0] = false;
    EXPECT_FALSE(transposesemitone(score, all, true));
    ASSERT_EQ(messagetexts().size(), 1u);
    // rfind with start 0 can match only at the beginning, so this tests how the message starts and
    // leaves the rest of its wording open.
    EXPECT_EQ(messagetexts()[0].rfind("Stave number(s) 3-5,9 have notes or accidentals appearing before the key "
                                      "signature.",
                                      0),
              0u)
        << messagetexts()[0];
    // The refusal covers all the selected staves: those in good order, such as stave 1, keep their
    // key and notes as well.
    for (int s = 1; s <= 9; ++s) {
        EXPECT_EQ(firstkey(*score.staves[s]), 0);
        EXPECT_EQ(positions(*score.staves[s]).back(), 2);
    }
    // Staves the set of numbers cannot hold refuse too.
    links.messages.clear();
    for (int s = 10; s <= 260; ++s) {
        Tstaverecord &r = addstave();
        if (s == 260) note(r, 10, 0);
        key(r, 30, 0);
    }
    // Only stave 260 is selected at first, so the early notes still present on staves 3 to 5 must
    // not be listed. Selecting stave 3 later adds that one number and not its neighbours.
    std::vector<bool> late(261, false);
    late[260] = true;
    EXPECT_FALSE(transposesemitone(score, late, true));
    ASSERT_EQ(messagetexts().size(), 1u);
    EXPECT_EQ(messagetexts()[0].rfind("Stave number(s) 260 have", 0), 0u) << messagetexts()[0];
    // Both kinds together: one list, one comma between.
    links.messages.clear();
    late[3] = true;
    EXPECT_FALSE(transposesemitone(score, late, true));
    ASSERT_EQ(messagetexts().size(), 1u);
    EXPECT_EQ(messagetexts()[0].rfind("Stave number(s) 3,260 have", 0), 0u) << messagetexts()[0];
}

TEST_F(Transposition, TheCheckKeepsEachStavesFirstKey)
{
    melody(cleftreble, 3, {0});
    Tstaverecord &second = melody(clefbass, -2, {0});
    key(second, 150, 4);
    Tstaverecord &third = addstave();
    // A marker value: it shows whether the check has written to this stave. The stave has a note
    // and no key signature, which makes the first call refuse.
    third.initialkey = 7;
    note(third, 40, 1);
    std::vector<bool> all(4, true);
    all[0] = false;
    EXPECT_FALSE(transposesemitone(score, all, true));
    EXPECT_EQ(score.staves[1]->initialkey, 3);
    EXPECT_EQ(second.initialkey, -2);
    EXPECT_EQ(third.initialkey, 0) << "cleared before the walk";
    // With the keyless stave left out the step goes through, and the marker set again below must
    // survive.
    all[3] = false;
    third.initialkey = 7;
    EXPECT_TRUE(transposesemitone(score, all, true));
    EXPECT_EQ(score.staves[1]->initialkey, 3) << "the key as it stood before the step";
    EXPECT_EQ(third.initialkey, 7) << "a stave not selected is not touched";
}

// A double sharp or flat (or a quarter-tone sign) that the key's way of
// stepping would push past two semitones is spelt the other way, and the
// notes that take their pitch from it, later in the bar and over a tie,
// go with it.
TEST_F(Transposition, AnAccidentalThatCannotChangeFurtherIsSpeltTheOtherWay)
{
    // The codes are not counts of semitones: 3 is a quarter sharp and 4 three quarters sharp. Take
    // G double flat in C going up by one: it sounds as F, and the result must sound as F sharp.
    // Moved to A like the other notes it would need three flats, whereas G flat gives the right
    // sound with one.
    struct Case {
        int8_t ks;
        int p;
        int8_t code;
    } cases[] = {
        {0, -2, -2},  // G double flat in C: the notes move going up
        {0, -2, 2},   // G double sharp: going down
        {-2, 1, 2},   // C double sharp in B flat: in place going up
        {3, 1, -2},   // C double flat in A: in place going down
        {-2, -3, 2},  // E double sharp: the step up from E is a semitone
        {3, 0, -2},   // B double flat
        {0, -2, 4},   // three quarters sharp
        {-2, 1, -4},  // three quarters flat
        {-2, 1, 3},   // a quarter sharp
    };
    for (const Case &c : cases) {
        const auto build = [&] {
            resetscore(doc, session);
            createstavezero(score);
            Tstaverecord &r = melody(cleftreble, c.ks, {c.p - 1, c.p + 1});
            accidental(r, 200, c.p, c.code);
            note(r, 210, c.p);
            note(r, 240, c.p);
            // The number of the bar's last note, kept because ties link notes by object number.
            // After clef, key, two notes, accidental and two notes it is 7; the barline is 8 and
            // the tied note 9.
            const int from = r.nobj;
            bar(r, 270);
            Tobjectrecord &tied = note(r, 290, c.p);
            tied.note.t_lf = uint8_t(from);
            r.objects[from].note.t_rt = uint8_t(r.nobj);
            note(r, 320, c.p);
            note(r, 350, c.p + 1);
        };
        for (int n : {1, -1, 2, -2, 5, -5, 7}) {
            build();
            const std::vector<float> before = pitches();
            // The way back starts from the respelt score and not from a fresh one, so after the
            // second run each pitch must equal its original: the expected difference is n first
            // and 0 afterwards.
            for (int distance : {n, -n}) {
                Ttransposition t = wholescoretransposition(score, distance);
                const int8_t six = findsixaccidentalkey(score, t.selected, t.first, t.last, distance);
                if (six == 6 || six == -6) t.sixkey = six;
                ASSERT_TRUE(runtransposition(score, session, t));
                const std::vector<float> after = pitches();
                ASSERT_EQ(after.size(), before.size());
                for (size_t i = 0; i < before.size(); ++i)
                    EXPECT_EQ(after[i], before[i] + float(distance == n ? n : 0))
                        << "key " << int(c.ks) << " sign " << int(c.code) << " by " << n << (distance == n ? "" : " and back")
                        << ", note " << i;
            }
            EXPECT_TRUE(messagetexts().empty());
        }
    }
}

TEST_F(Transposition, ChordNamesMoveBySemitones)
{
    const std::string bflat{'B', flat}, aflat{'A', flat}, fsharp{'F', sharp}, csharp{'C', sharp};
    struct Case {
        std::string text;
        bool up;
        // The longest result allowed, counted in characters with the sign as one of them.
        // "Abcdefghij" fills all 10, so the flat gained by going up pushes out the final j. The
        // blanks after "Gsus4" are dropped although there is room for them.
        size_t capacity;
        std::string result;
    } cases[] = {
        {"Am7/G", true, 10, bflat + "m7/" + aflat},
        {bflat + "m7/" + aflat, false, 10, "Am7/G"},
        {"", true, 10, ""},
        {"E F B C", true, 80, "F " + fsharp + " C " + std::string{'D', flat}},
        {std::string{'C', flat} + " " + csharp, false, 80, bflat + " C"},
        {"Gsus4  ", false, 80, fsharp + "sus4"},
        {"Abcdefghij", true, 10, bflat + "bcdefghi"},
    };
    for (const Case &c : cases) EXPECT_EQ(transposechordnames(c.text, c.up, c.capacity), c.result) << c.text;
}

TEST_F(Transposition, OnlyTransposableTextsChange)
{
    Tstaverecord &r = melody(cleftreble, 0, {0});
    Tobjectrecord &marked = add(r, oktext, 200, r.sy);
    // The two kinds of text object keep their attributes in separate fields, tatt and fatt, but
    // share the flag, so both are tried. The unmarked text holds the same chord name and must stay
    // as it is.
    marked.text.tatt = tatransposable;
    marked.text.text = "Am7/G";
    Tobjectrecord &plain = add(r, oktext, 220, r.sy);
    plain.text.text = "Am7/G";
    Tobjectrecord &full = add(r, okfulltext, 240, r.sy);
    full.ftext.fatt = tatransposable;
    full.ftext.fstr = "C";
    ASSERT_TRUE(runtransposition(score, session, wholescoretransposition(score, 1)));
    EXPECT_EQ(marked.text.text.str(), std::string("B") + flat + "m7/A" + flat);
    EXPECT_EQ(plain.text.text.str(), "Am7/G");
    EXPECT_EQ(full.ftext.fstr.str(), std::string("D") + flat);
}

// Playback and export give a chord name to the note under its middle: a
// name that grows or shrinks keeps its middle, and comes back to its place.
TEST_F(Transposition, AChordNameStaysCentredOverItsNote)
{
    const std::string bflat{'B', flat}, fsharp{'F', sharp};
    struct Case {
        std::string text;
        int semitones;
    } cases[] = {{"C", 1}, {bflat, 1}, {"Am7/G", 2}, {fsharp + "m", -1}, {"E", 6}, {"G7", -7}};
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = melody(cleftreble, 0, {0, 2});
        Tobjectrecord &name = add(r, okfulltext, 0, r.sy - 40);
        name.ftext.fatt = tatransposable;
        name.ftext.fstr = c.text;
        const int k = r.nobj;
        // The width can be measured only once the text is set, so the name is added at 0 and then
        // placed with its middle at 140, where the melody's second note stands.
        name.x = int16_t(140 - textwidth(score, 1, k) / 2);
        const int32_t x = name.x, middle = name.x + textwidth(score, 1, k) / 2;
        for (int n : {c.semitones, -c.semitones}) {
            Ttransposition t = wholescoretransposition(score, n);
            // Without respacing, a change in x comes from the recentring alone and can be compared
            // with the note's fixed place.
            t.respace = false;
            ASSERT_TRUE(runtransposition(score, session, t));
            if (n == c.semitones) {
                EXPECT_NE(name.ftext.fstr.str(), c.text);
                // A tolerance of one unit, since half of an odd width is rounded down. The return
                // trip below allows none: x must be exactly what it was, so rounding may not add
                // up.
                EXPECT_NEAR(name.x + textwidth(score, 1, k) / 2, middle, 1) << c.text << " as " << name.ftext.fstr.str();
            }
        }
        EXPECT_EQ(name.ftext.fstr.str(), c.text);
        EXPECT_EQ(name.x, x) << c.text << " back";
    }
}

TEST_F(Transposition, AClefChangeKeepsThePitchAndDropsClefsThatAgree)
{
    Tstaverecord &r = addstave();
    clef(r, 12, cleftreble).clef.up8 = true;
    key(r, 30, 0);
    note(r, 60, 1);
    clef(r, 100, clefbass);
    note(r, 130, 2);
    accidental(r, 150, 3, 1);
    note(r, 160, 3);
    clef(r, 200, cleftreble);
    note(r, 230, -1);
    const std::vector<float> before = pitches();
    std::vector<bool> sel{false, true};
    EXPECT_TRUE(octaveclefselected(score, sel));
    // A distance of 0 leaves the key and the sound alone, so only the clef change and the clearing
    // of octave marks are at work.
    Ttransposition t = wholescoretransposition(score, 0);
    t.clef = cleftreble;
    t.clearoctavemarks = true;
    ASSERT_TRUE(runtransposition(score, session, t));
    EXPECT_EQ(r.objects[1].clef.clef, cleftreble);
    EXPECT_FALSE(r.objects[1].clef.up8);
    EXPECT_EQ(r.objects[4].clef.clef, cleftreble);
    // The dropped clef is emptied in place, so the objects keep the numbers used in these checks.
    EXPECT_EQ(r.objects[8].typ, oknothing) << "a third treble clef is not needed";
    // From bass to treble a note goes down 12 positions to sound the same: F at 2 becomes -10, and
    // the sharpened G at 3 becomes -9 along with its sign. The outer notes were in treble already
    // and stay. The first keeps both position and computed pitch although its clef loses the
    // octave mark.
    EXPECT_EQ(positions(r), (std::vector<int>{1, -10, -9, -1}));
    EXPECT_EQ(r.objects[6].acc.ap, -9);
    EXPECT_EQ(r.objects[5].y, r.sy + 4 * 10);
    EXPECT_FALSE(octaveclefselected(score, sel));
    EXPECT_EQ(pitches(), before);
}

TEST_F(Transposition, AnOctaveMovesSevenPositionsWithoutTheKeyCheck)
{
    Tstaverecord &r = addstave();
    // Music ahead of the key signature makes transposesemitone refuse; an octave leaves the key as
    // it is, so here the note simply moves like the rest.
    note(r, 20, 0);
    key(r, 40, 3);
    accidental(r, 60, 1, 0);
    note(r, 70, 1);
    Tobjectrecord &rest = note(r, 90, 0);
    rest.note.rest = true;
    std::vector<bool> sel{false, true};
    transposeoctave(score, sel, false);
    // Downwards, 0 becomes -7 and 1 becomes -6. The final 0 is the rest, which keeps its place on
    // the stave.
    EXPECT_EQ(positions(r), (std::vector<int>{-7, -6, 0}));
    EXPECT_EQ(r.objects[3].acc.ap, -6);
    EXPECT_EQ(firstkey(r), 3);
    EXPECT_TRUE(links.messages.empty());
}

} // namespace
