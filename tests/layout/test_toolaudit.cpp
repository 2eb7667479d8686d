// The music tools that rewrite several staves at once: note values doubled
// and halved with their time signatures, and the choir reduced to piano.
#include "operations/notevaluechange.h"

#include "../model/scorebuilder.h"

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

} // namespace
