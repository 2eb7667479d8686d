// The music tools that rewrite several staves at once: note values doubled
// and halved with their time signatures, and the choir reduced to piano.
#include "layout/barlengthcheck.h"
#include "layout/pianoreduction.h"
#include "model/timegrid.h"
#include "model/stavelookups.h"
#include "operations/notevaluechange.h"

#include "../model/scorebuilder.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

using namespace sv;

namespace {

class Toolaudit : public svtest::ScoreTest {};

// Each time signature keeps its bar's length in the new note values: a bar
// of 3/4 in crotchets is 3/2 in minims.
TEST_F(Toolaudit, TimeSignaturesFollowTheNoteValues)
{
    struct Case {
        const char *what;
        Ttimesigdata in;
        bool halve;
        Ttimesigdata out;
    };
    const Case cases[] = {
        {"6/8 halved", {6, 8, false, 0}, true, {6, 16, false, 0}},
        {"3/4 doubled", {3, 4, false, 0}, false, {3, 2, false, 0}},
        {"common time halved", {4, 4, false, 1}, true, {4, 8, false, 0}},
        {"common time doubled", {4, 4, false, 1}, false, {4, 2, false, 0}},
        {"cut time halved", {2, 2, false, 2}, true, {2, 4, false, 0}},
        {"cut time doubled", {2, 2, false, 2}, false, {2, 1, false, 0}},
        {"another special form stays", {3, 4, false, 3}, true, {3, 4, false, 3}},
        // The figure shown alone still has its denominator measuring the bar.
        {"single figure 3 of crotchets halved", {3, 4, true, 0}, true, {3, 8, false, 0}},
        {"single figure 3 of crotchets doubled", {3, 4, true, 0}, false, {3, 2, false, 0}},
        {"single figure with no denominator", {5, 0, true, 0}, true, {5, 2, false, 0}},
        // A whole-note denominator cannot halve: twice the beats keep the bar.
        {"4/1 doubled", {4, 1, false, 0}, false, {8, 1, false, 0}},
        {"6/128 halved", {6, 128, false, 0}, true, {3, 128, false, 0}},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = addstave();
        Tobjectrecord &t = add(r, oktimesig, 20);
        t.timesig = c.in;
        changenotevalues(score, 1, 1, c.halve);
        EXPECT_EQ(t.timesig.top, c.out.top) << c.what;
        EXPECT_EQ(t.timesig.bot, c.out.bot) << c.what;
        EXPECT_EQ(t.timesig.fig1, c.out.fig1) << c.what;
        EXPECT_EQ(t.timesig.spec, c.out.spec) << c.what;
    }
}

// The shortest value cannot halve and the breve cannot double; a note with
// no value stays without one; dots and tuplet ratios are left as they were.
TEST_F(Toolaudit, NoteValuesStopAtTheirLimitsAndKeepDotsAndTuplets)
{
    struct Case {
        uint8_t d;
        bool halve;
        uint8_t out;
    };
    const Case cases[] = {
        {7, true, 7}, {6, true, 7}, {0, false, 0}, {1, false, 0}, {3, true, 4}, {3, false, 2}, {8, true, 8}, {8, false, 8},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = addstave();
        Tobjectrecord &n = addnote(r, 100, 2, c.d);
        n.note.dots = 1;
        n.note.dm = 0x0302;
        changenotevalues(score, 1, 1, c.halve);
        EXPECT_EQ(n.note.d, c.out) << int(c.d) << (c.halve ? " halved" : " doubled");
        EXPECT_EQ(n.note.dots, 1) << int(c.d);
        EXPECT_EQ(n.note.dm, 0x0302) << int(c.d);
    }
}

// The choice of staves: the cursor stave of a voice-and-piano system leaves
// the other two as they were.
TEST_F(Toolaudit, OnlyTheChosenStavesChange)
{
    Tstaverecord &voice = addstave(true);
    Tstaverecord &right = addstave(true);
    Tstaverecord &left = addstave();
    for (Tstaverecord *r : {&voice, &right, &left}) {
        add(*r, oktimesig, 20).timesig = {3, 4, false, 0};
        addnote(*r, 100, 0, 3);
    }
    changenotevalues(score, 2, 2, true);
    EXPECT_EQ(voice.objects[1].timesig.bot, 4);
    EXPECT_EQ(voice.objects[2].note.d, 3);
    EXPECT_EQ(right.objects[1].timesig.bot, 8);
    EXPECT_EQ(right.objects[2].note.d, 4);
    EXPECT_EQ(left.objects[1].timesig.bot, 4);
    EXPECT_EQ(left.objects[2].note.d, 3);
    changenotevalues(score, 1, 3, false);
    EXPECT_EQ(voice.objects[2].note.d, 2);
    EXPECT_EQ(right.objects[2].note.d, 3);
    EXPECT_EQ(left.objects[2].note.d, 2);
}

// A four-part choir, two systems, the first ending its page: each gets a
// braced pair of piano staves as wide as the choir, the page break moves to
// the lower piano stave, and the choral staves are as they were.
TEST_F(Toolaudit, PianoStavesTakeTheSystemsPlaceAndItsPageBreak)
{
    for (int system = 0; system < 2; ++system)
        for (int i = 1; i <= 4; ++i) {
            Tstaverecord &r = addstave(i < 4);
            r.bthru = i < 4;
            r.minx = 30 + 10 * system;
            r.maxx = 900 - 10 * system;
            add(r, okclef, 20, r.sy).clef.clef = i < 3 ? cleftreble : clefbass;
            addnote(r, 100, 2 - i);
        }
    score.staves[4]->pagebreak = true;
    const Tstaverecord alto = *score.staves[2];
    ASSERT_TRUE(pianoreduction(doc, session, 1, score.stavecount, reducesatb));
    ASSERT_EQ(score.stavecount, 12);
    struct Row {
        uint16_t s;
        bool join, bthru, brace, pagebreak;
        int32_t minx, maxx;
    };
    const Row rows[] = {
        {4, true, false, false, false, 30, 900},  {5, true, true, true, false, 30, 900},
        {6, false, false, false, true, 30, 900},  {10, true, false, false, false, 40, 890},
        {11, true, true, true, false, 40, 890},   {12, false, false, false, false, 40, 890},
    };
    for (const Row &w : rows) {
        const Tstaverecord &r = *score.staves[w.s];
        EXPECT_EQ(r.join, w.join) << "stave " << w.s;
        EXPECT_EQ(r.bthru, w.bthru) << "stave " << w.s;
        EXPECT_EQ(r.brace, w.brace) << "stave " << w.s;
        EXPECT_EQ(r.pagebreak, w.pagebreak) << "stave " << w.s;
        EXPECT_EQ(r.minx, w.minx) << "stave " << w.s;
        EXPECT_EQ(r.maxx, w.maxx) << "stave " << w.s;
    }
    EXPECT_EQ(score.staves[2]->nobj, alto.nobj);
    EXPECT_EQ(score.staves[2]->objects[2].note.p, alto.objects[2].note.p);
    EXPECT_EQ(score.staves[2]->objects[2].note.s, alto.objects[2].note.s);
}

// On a finished piano stave a tied note shares its column with the other
// voice's note: its tie bends away from it (over for the upper part); alone
// it bends as its stem says. Two rests of one value at one place are one,
// centred on the stave; rests of different values both stay.
TEST_F(Toolaudit, PianoStaveTiesBendAwayAndRestsMerge)
{
    struct Tie {
        uint8_t stem;
        bool shared;
        bool over;
    };
    const Tie ties[] = {{0, true, true}, {1, true, false}, {0, false, false}, {1, false, true}};
    for (const Tie &c : ties) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = addstave();
        Tobjectrecord &n = addnote(r, 100, 0);
        n.note.s = c.stem;
        n.note.t_lf = 1;
        n.note.t_ov = !c.over;
        addnote(r, c.shared ? 103 : 110, -3).note.s = uint8_t(1 - c.stem);
        tidypianostave(score, 1);
        EXPECT_EQ(r.objects[1].note.t_ov, c.over) << "stem " << int(c.stem) << " shared " << c.shared;
    }
    struct Rests {
        uint8_t d1, d2;
        int dx;
        int left; // rests left
    };
    const Rests rests[] = {{3, 3, 4, 1}, {3, 3, 6, 2}, {3, 2, 0, 2}};
    for (const Rests &c : rests) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = addstave();
        for (auto [d, x, p] : {std::tuple{c.d1, 200, 5}, std::tuple{c.d2, 200 + c.dx, -5}}) {
            Tobjectrecord &o = addnote(r, x, p, d);
            o.note.rest = true;
            o.y = r.sy + 10 * p;
        }
        tidypianostave(score, 1);
        int left = 0;
        for (int k = 1; k <= r.nobj; ++k) left += r.objects[k].typ == oknote;
        EXPECT_EQ(left, c.left) << int(c.d1) << "/" << int(c.d2) << " " << c.dx;
        if (c.left == 1) {
            EXPECT_EQ(r.objects[1].note.p, 0);
            EXPECT_EQ(r.objects[1].y, r.sy);
        }
    }
}

// The current system is reduced from its first stave whichever stave the
// cursor is on, and the other system is left as it was. A score with one
// system that is not a choir of 3 or 4 staves is refused whole, even where
// the other systems would do.
TEST_F(Toolaudit, TheCursorsSystemIsReducedWholeAndABadSystemRefusesAll)
{
    struct Case {
        const char *what;
        int second;          // staves of the second system
        uint16_t first, last;
        uint16_t count;      // staves afterwards
        std::vector<uint16_t> braced;
    };
    const std::vector<Case> cases = {
        {"cursor on the tenor", 4, 3, 3, 10, {5}},
        {"cursor on the second system's alto", 3, 6, 6, 9, {8}},
        {"whole score", 3, 1, 7, 11, {5, 10}},
        {"second system of five", 5, 1, 9, 9, {}},
        {"the five-stave system alone", 5, 7, 7, 9, {}},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        for (int n : {4, c.second})
            for (int i = 1; i <= n; ++i) {
                Tstaverecord &r = addstave(i < n);
                add(r, okclef, 20, r.sy).clef.clef = i < n ? cleftreble : clefbass;
                addnote(r, 100, 0);
            }
        links.messages.clear();
        const bool done = pianoreduction(doc, session, c.first, c.last, reducesatb);
        EXPECT_EQ(done, !c.braced.empty()) << c.what;
        EXPECT_EQ(score.stavecount, c.count) << c.what;
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            const bool braced = std::find(c.braced.begin(), c.braced.end(), s) != c.braced.end();
            EXPECT_EQ(score.staves[s]->brace, braced) << c.what << " stave " << s;
        }
        if (c.braced.empty()) {
            ASSERT_EQ(links.messages.size(), 1u) << c.what;
            EXPECT_EQ(links.messages[0].heading, "Piano reduction");
            EXPECT_EQ(links.messages[0].text, "There must be 3 or 4 staves in all systems");
        }
    }
}

// A semibreve rest lasts its whole bar only when it is alone in its bar: in
// 3/2 under a voice, one that shares its bar with a minim lasts four
// crotchets, and the bar adds up. The lower stave reads the barlines of the
// system's first stave. On a stave of two voices, the lower voice's rest
// (placed low) beside the upper voice's crotchets is that voice's bar rest
// wherever it stands in the bar.
TEST_F(Toolaudit, ASemibreveRestLastsTheBarOnlyWhenAloneInIt)
{
    struct Case {
        const char *what;
        int top, bottom;
        uint16_t stave;                             // 2 the piano, 1 the voice's lower part
        std::vector<std::pair<int, uint8_t>> lower; // x, value (semibreves are rests)
        int x;
        double onset;                               // of the lower part's note at x
    };
    const std::vector<Case> cases = {
        {"3/2, rest and minim", 3, 2, 2, {{110, 1}, {150, 2}}, 150, 4.0},
        {"3/2, rest and minim, then a minim", 3, 2, 2, {{110, 1}, {150, 2}, {290, 2}}, 290, 6.0},
        {"3/2, lone rest then a minim", 3, 2, 2, {{110, 1}, {290, 2}}, 290, 6.0},
        {"2/4, lone rest then a crotchet", 2, 4, 2, {{110, 1}, {290, 3}}, 290, 2.0},
        {"4/4, lone rest then a crotchet", 4, 4, 2, {{110, 1}, {290, 3}}, 290, 4.0},
        {"3/4, lower voice's rest at the bar's start", 3, 4, 1, {{110, 1}, {290, 3}}, 290, 3.0},
        {"3/4, lower voice's rest mid-bar", 3, 4, 1, {{130, 1}, {290, 3}}, 290, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        score.scoreoptions.fullbarrest = 1;
        Tstaverecord &voice = addstave(true);
        Tstaverecord &piano = addstave();
        voice.pagen = piano.pagen = 1;
        for (Tstaverecord *r : {&voice, &piano}) {
            Tobjectrecord &t = add(*r, oktimesig, 50, r->sy);
            t.timesig.top = uint8_t(c.top);
            t.timesig.bot = uint8_t(c.bottom);
        }
        // The voice: a bar of the signature's beats in its own value, twice.
        const uint8_t beat = c.bottom == 2 ? 2 : 3;
        const int beats = c.top;
        int x = 90;
        for (int bar = 0; bar < 2; ++bar) {
            for (int b = 0; b < beats; ++b) addnote(voice, x += 20, 0, beat).note.s = 0;
            if (bar == 0) add(voice, okbarline, x += 20 - 5, voice.sy), x = 270;
        }
        for (auto [nx, d] : c.lower) {
            Tobjectrecord &o = addnote(c.stave == 1 ? voice : piano, nx, c.stave == 1 ? -4 : 0, d);
            o.note.rest = d == 1;
            o.note.s = c.stave == 1 ? 1 : 0;
        }
        resettimegrid();
        collectsystemevents(score, 1, 2, 0xFFFF, false);
        aligneventtimes(1, 2);
        computebartimes(score, 1, 2, 0);
        double onset = -1;
        for (const Ttimegridevent &e : timegridevents)
            if (e.stave == c.stave && e.x == c.x && e.kind == gridtimed && (c.stave == 2 || e.row == 2))
                onset = e.time;
        EXPECT_DOUBLE_EQ(onset, c.onset);
        bool aborted = false;
        EXPECT_EQ(checkbarlengths(score, session, 1, 2, true, aborted, false, 0xFFFF, false), 0);
        cleartimegrid();
    }
}

// Every stave of a group keeps rows of its own however many staves the
// group holds: the 129th stave's minims are not read in the first stave's
// row of crotchets.
TEST_F(Toolaudit, EachStaveOfAVeryLargeGroupKeepsItsOwnRows)
{
    for (int staves : {3, 129, 140}) {
        SCOPED_TRACE(staves);
        resetscore(doc, session);
        createstavezero(score);
        for (int i = 1; i <= staves; ++i) {
            Tstaverecord &r = addstave(i < staves);
            r.pagen = 1;
            if (i == 1 || i == staves) {
                for (int b = 0; b < 4; ++b) addnote(r, 100 + 20 * b, 0, 3).note.s = 0;
            } else {
                addnote(r, 100, 0, 2).note.s = 0;
                addnote(r, 140, 0, 2).note.s = 0;
            }
            if (i == 1) add(r, okbarline, 180, r.sy);
            addnote(r, 200, 0, 1).note.s = 0;
        }
        resettimegrid();
        collectsystemevents(score, 1, uint16_t(staves), 0xFFFF, false);
        aligneventtimes(1, uint16_t(staves));
        std::map<int, double> onsets;
        for (const Ttimegridevent &e : timegridevents)
            if (e.kind == gridtimed && e.stave == 1) onsets[e.x] = e.time;
        EXPECT_EQ(onsets, (std::map<int, double>{{100, 0}, {120, 1}, {140, 2}, {160, 3}, {200, 4}}));
        cleartimegrid();
    }
}

} // namespace
