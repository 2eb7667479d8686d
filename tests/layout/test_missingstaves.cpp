/*
 * Adds to later systems the staves that the first system has and they lack, and checks names,
 * joins, clefs, keys, rests, playing times and undo. Tests lay out systems from lists of names,
 * add notes or signatures, call tidy, and then run createmissingstaves over the whole score. tidy
 * has to come last, because it works out the extents and pages without recording an undo step.
 * Whole-score images and onset lists taken before the call show what must stay the same or come
 * back.
 */
#include "layout/missingstaves.h"

#include "layout/emptystaves.h"
#include "layout/pagination.h"
#include "layout/undorestore.h"
#include "model/extents.h"
#include "model/notevalues.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "model/session.h"
#include "operations/performancetiming.h"
#include "operations/playbackprep.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"
#include "../support/stavebytes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace sv;

namespace {

// Every test starts with an empty, open undo journal, so canundo tells whether the command under
// test left a step behind.
class Missingstaves : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetterminology();
        // The journal is emptied before its depth is set and it is opened; from then on changes
        // made by the commands can be undone.
        resetundo(doc);
        score.pagesetup = Tpagesetup{8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, false, 0};
        setstavescale(score, 0.25);
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        ScoreTest::TearDown();
    }

    // One system of the named staves, 80 apart, starting at y; its head
    // carries the barlines and every stave a clef.
    void system(int32_t y, std::vector<std::string> names, std::vector<int> barlines = {300, 600, 900})
    {
        for (size_t i = 0; i < names.size(); ++i) {
            // Each stave but the last is joined to the next, which makes the list one system.
            Tstaverecord &st = addstave(i + 1 < names.size());
            st.sy = y + int32_t(80 * i);
            st.sname = names[i];
            st.pagen = 1;
            Tobjectrecord &clef = add(st, okclef, 20, st.sy);
            clef.clef.clef = cleftreble;
            // Only the head stave gets barlines, so they are the ones the whole system's bars are
            // read from.
            if (i == 0)
                for (int x : barlines) add(st, okbarline, x, st.sy);
        }
    }
    void tidy()
    {
        for (uint32_t s = 1; s <= score.stavecount; ++s) computestaveextents(score, *score.staves[s]);
        // Recorded pagination would be an undo step of its own, and the checks that nothing is
        // left to undo would fail.
        repaginate(doc, session, pageimageheight(score), sv::Tedit::unrecorded);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->sname.str());
        return v;
    }
    std::vector<bool> joins()
    {
        std::vector<bool> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->join);
        return v;
    }
    // Stave zero is included, so a change to it shows up too.
    std::vector<std::vector<uint8_t>> image()
    {
        std::vector<std::vector<uint8_t>> v;
        for (uint32_t s = 0; s <= score.stavecount; ++s) {
            v.push_back(svtest::stavebytes(*score.staves[s]));
        }
        return v;
    }
    // The rests of a stave: x and length in crotchets, 0 for a full-bar rest.
    std::vector<std::pair<int, double>> restsat(uint16_t s)
    {
        std::vector<std::pair<int, double>> v;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote && r.objects[k].note.rest)
                v.emplace_back(r.objects[k].x,
                               objectisfullbarrest(score, r.objects[k]) ? 0.0 : noteduration(r.objects[k].note, true));
        return v;
    }
    // When each note and rest of staves 1..last sounds, by stave and x.
    std::vector<std::tuple<uint16_t, int, double>> onsets(uint16_t last)
    {
        std::vector<Ttimedevent> events;
        const Tplaystaves live(score, session);
        // All staves are walked although only those up to last are kept, because a rest on an
        // added stave can delay the notes on the others.
        walkperformanceevents(live, 1, score.stavecount, Ttimingoptions{}, events);
        Tperformancecolumns timing;
        timeperformanceevents(events, 0, timing);
        std::vector<std::tuple<uint16_t, int, double>> v;
        for (const Ttimedevent &e : events)
            if (e.stave <= last) v.emplace_back(e.stave, e.key % 10000, e.start);
        // Sorting makes two lists comparable whatever order the events were walked in.
        std::sort(v.begin(), v.end());
        return v;
    }
    // Gives the object number, or 0 if there is no such rest; objects count from 1, so 0 is free
    // for that.
    int fullbarrestat(uint16_t s, int x)
    {
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k)
            if (objectisfullbarrest(score, r.objects[k]) && r.objects[k].x == x) return k;
        return 0;
    }
};

TEST_F(Missingstaves, LaterSystemsGetTheOboeBetweenFluteAndClarinet)
{
    system(100, {"Flute", "Oboe", "Clarinet"});
    system(400, {"Flute", "Clarinet"});
    system(600, {"Flute", "Clarinet"});
    Tstaverecord &oboe = *score.staves[2];
    oboe.midiU = 69;
    oboe.midiD = 69;
    oboe.xpose = -3;
    add(oboe, okkeysig, 40, oboe.sy).keysig.ks = -1;
    // The oboe ends the first system in another clef and key than it began with. The added staves
    // must take these later ones, alto and 2, not the opening treble and -1.
    add(oboe, okclef, 620, oboe.sy).clef.clef = clefalto;
    add(oboe, okkeysig, 640, oboe.sy).keysig.ks = 2;
    addnote(*score.staves[4], 450, 0); // a note in system 2's second bar of the flute
    tidy();
    // Taken after tidy, so that undo is compared with the exact state the command started from.
    const auto before = image();
    const uint16_t count = score.stavecount;

    ASSERT_TRUE(createmissingstaves(doc, session, 1, score.stavecount));
    EXPECT_EQ(names(), (std::vector<std::string>{"Flute", "Oboe", "Clarinet", "Flute", "Oboe", "Clarinet", "Flute",
                                                 "Oboe", "Clarinet"}));
    EXPECT_EQ(joins(), (std::vector<bool>{true, true, false, true, true, false, true, true, false}));
    // With three staves to a system the oboes added to systems 2 and 3 are staves 5 and 8.
    for (uint16_t s : {5, 8}) {
        const Tstaverecord &r = *score.staves[s];
        SCOPED_TRACE(s);
        EXPECT_TRUE(r.addedstave);
        EXPECT_EQ(r.midiU, 69);
        EXPECT_EQ(r.xpose, -3);
        EXPECT_EQ(firstclef(score, s).clef, clefalto);
        EXPECT_EQ(stavekeysig(score, s), 2);
        // No time signature: where the flute plays a crotchet the bar lasts
        // a crotchet, and so does the oboe's rest.
        if (s == 5) {
            // The note at 450 makes the bar from 300 to 600 last one crotchet, so the rest below
            // it is one crotchet at the same x. The bar from 600 to 900 is empty and gets a
            // full-bar rest at its middle, 750.
            EXPECT_EQ(restsat(s), (std::vector<std::pair<int, double>>{{450, 1.0}, {750, 0}}));
        } else {
            EXPECT_NE(fullbarrestat(s, 450), 0);
            EXPECT_NE(fullbarrestat(s, 750), 0);
        }
        EXPECT_GT(r.sy, score.staves[s - 1]->sy);
        EXPECT_LT(r.sy, score.staves[s + 1]->sy);
    }
    EXPECT_EQ(fullbarrestat(4, 450), 0); // the flute's bar holds a note
    // The flute was there already, yet its own empty bar is filled with a rest as well.
    EXPECT_NE(fullbarrestat(4, 750), 0);
    EXPECT_FALSE(score.staves[2]->addedstave);
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "2 empty staves inserted.");
    EXPECT_EQ(links.messages.back().heading, "Create missing staves");
    EXPECT_TRUE(doc.journal.enabled);

    // One undo takes away the added staves and the rests written into old ones, and leaves the
    // journal empty: the whole command is a single step.
    undolaststep(doc, session);
    EXPECT_EQ(score.stavecount, count);
    EXPECT_TRUE(image() == before);
    EXPECT_FALSE(canundo(doc.journal));
}

// A key change at the head of a system, shown by the parts there, reaches
// the part added to it, by as many fifths as the others move, so that a
// transposing part keeps its own key.
TEST_F(Missingstaves, AnAddedStaveTakesTheKeyChangeItsSystemOpensWith)
{
    system(100, {"Flute", "Oboe", "Clarinet"});
    system(400, {"Flute", "Clarinet"});
    system(600, {"Flute", "Clarinet"});
    // The zeros for the oboe in the second and third rows are never used, since those systems have
    // no oboe yet.
    const int8_t keys[3][3] = {{2, 4, 2}, {2, 0, 2}, {-3, 0, -3}}; // by system: flute, oboe, clarinet
    // The inner loop moves s on, so the outer one steps by system.
    for (uint16_t s = 1, sys = 0; s <= score.stavecount; ++sys) {
        const uint16_t count = sys == 0 ? 3 : 2;
        for (uint16_t i = 0; i < count; ++i, ++s) {
            Tstaverecord &r = *score.staves[s];
            // In a system of two staves i runs over 0 and 1, and i * 2 picks columns 0 and 2,
            // flute and clarinet.
            add(r, okkeysig, 40, r.sy).keysig.ks = keys[sys][count == 3 ? i : i * 2];
        }
    }
    tidy();
    ASSERT_TRUE(createmissingstaves(doc, session, 1, score.stavecount));
    ASSERT_EQ(names(), (std::vector<std::string>{"Flute", "Oboe", "Clarinet", "Flute", "Oboe", "Clarinet", "Flute",
                                                 "Oboe", "Clarinet"}));
    EXPECT_EQ(stavekeysig(score, 5), 4);  // no change: the oboe's own key goes on
    // The others go from 2 to -3, which is -5, and the oboe's 4 - 5 gives -1.
    EXPECT_EQ(stavekeysig(score, 8), -1); // five fifths down with the others
}

TEST_F(Missingstaves, WithoutATimeSignatureTheAddedRestsLastAsTheirBarsPlay)
{
    // The flute's bars last 1, 3, 3, 4 and 5 crotchets. With no time signature to go by, each
    // added rest has to follow its own bar; a longer one would push back everything after it.
    const std::vector<int> bars = {250, 450, 650, 850, 1050};
    system(100, {"Flute", "Oboe"}, bars);
    system(400, {"Flute"}, bars);
    addnote(*score.staves[1], 150, 0);
    Tstaverecord &flute = *score.staves[3];
    addnote(flute, 150, 0);                       // a crotchet
    addnote(flute, 350, 0, 2).note.dots = 1;      // a dotted minim
    addnote(flute, 500, 0, 2);                    // a minim and a crotchet
    addnote(flute, 600, 0);
    // 650..850 empty: a bar of four crotchets
    addnote(flute, 900, 0, 1);                    // a semibreve and a crotchet
    addnote(flute, 1000, 0);
    tidy();
    // The added oboe becomes stave 4, so staves 1 to 3 keep their numbers and their onsets can be
    // compared directly.
    const auto before = onsets(3);

    ASSERT_TRUE(createmissingstaves(doc, session, 1, score.stavecount));
    ASSERT_EQ(names(), (std::vector<std::string>{"Flute", "Oboe", "Flute", "Oboe"}));
    EXPECT_EQ(onsets(3), before);
    // The semibreve rest of the last bar is a full-bar rest: four crotchets here.
    EXPECT_EQ(restsat(4), (std::vector<std::pair<int, double>>{
                              {150, 1.0}, {350, 3.0}, {500, 3.0}, {750, 0}, {900, 0}, {1000, 1.0}}));
}

TEST_F(Missingstaves, OneSystemInsertsNothing)
{
    system(100, {"Flute", "Oboe"});
    tidy();
    // Having nothing to insert counts as success, not as a refusal, and is still reported.
    EXPECT_TRUE(createmissingstaves(doc, session, 1, score.stavecount));
    EXPECT_EQ(score.stavecount, 2);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text, "No empty staves inserted.");
}

TEST_F(Missingstaves, RefusalsChangeNothing)
{
    struct Case {
        const char *what;
        std::vector<std::string> first, later;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"one name", {"Piano"}, {"Piano"},
         "There is only one stave name used in the whole score so I cannot add new staves since I don't know "
         "what name to use."},
        {"names only later", {"Flute", "Oboe"}, {"Bassoon", "Horn", "Flute"},
         "There are one or more stave names in later systems which do not appear in the first system. Please add "
         "these to the first system before issuing this command.\r\rThese are: \"Bassoon\"; \"Horn\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Running the fixture's own teardown and setup again gives each case an empty score and
        // journal within one test.
        TearDown();
        SetUp();
        links.messages.clear();
        system(100, c.first);
        system(400, c.later);
        tidy();
        const auto before = image();
        EXPECT_FALSE(createmissingstaves(doc, session, 1, score.stavecount));
        EXPECT_TRUE(image() == before);
        EXPECT_FALSE(canundo(doc.journal));
        ASSERT_FALSE(links.messages.empty());
        // Bassoon and Horn are listed in the order they occur. Flute is left out because the first
        // system has it, and the Oboe missing from the later system is no ground for refusal.
        EXPECT_EQ(links.messages[0].text, c.text);
        EXPECT_EQ(links.messages[0].kind, mterror);
    }
}

TEST_F(Missingstaves, DuplicateNamesAreRenamedFirst)
{
    system(100, {"Violin", "Violin", "Cello"});
    system(400, {"Violin", "Cello"});
    tidy();
    ASSERT_TRUE(createmissingstaves(doc, session, 1, score.stavecount));
    // The later system's only Violin keeps its name, so after the renaming Violin (2) is what it
    // lacks.
    EXPECT_EQ(names(), (std::vector<std::string>{"Violin", "Violin (2)", "Cello", "Violin", "Violin (2)", "Cello"}));
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[0].text,
              "Some staves had the same name within the same system. These have been renamed slightly for clarity.");
    EXPECT_EQ(links.messages[1].text, "One empty stave inserted.");
    // The renaming and the insertion come back together in one undo.
    undolaststep(doc, session);
    EXPECT_EQ(names(), (std::vector<std::string>{"Violin", "Violin", "Cello", "Violin", "Cello"}));
    EXPECT_FALSE(canundo(doc.journal));

    // A refusal keeps its renaming as an undo step of its own.
    score.staves[4]->sname = "Viola";
    links.messages.clear();
    EXPECT_FALSE(createmissingstaves(doc, session, 1, score.stavecount));
    // Message 0 is the notice about renaming, so the refusal is message 1.
    EXPECT_EQ(links.messages.at(1).kind, mterror);
    EXPECT_EQ(names()[1], "Violin (2)");
    ASSERT_TRUE(canundo(doc.journal));
    undolaststep(doc, session);
    EXPECT_EQ(names()[1], "Violin");
}

TEST_F(Missingstaves, AStaveMissingAtTheTopTakesTheBarlines)
{
    system(100, {"Flute", "Clarinet"});
    system(400, {"Clarinet"});
    tidy();
    std::vector<std::string> master{"Flute", "Clarinet"};
    // Called directly for the system that starts at stave 3. It gives the number of staves added,
    // and the Clarinet moves down to stave 4.
    EXPECT_EQ(addmissingstaves(doc, session, 3, master), 1);
    ASSERT_EQ(score.stavecount, 4);
    EXPECT_EQ(score.staves[3]->sname, "Flute");
    EXPECT_FALSE(score.staves[2]->join);
    EXPECT_TRUE(score.staves[3]->join);
    EXPECT_FALSE(score.staves[4]->join);
    // Barlines belong to the head of a system, so they pass from the Clarinet to the new stave
    // above it.
    EXPECT_TRUE(stavehaskind(score, 3, okbarline));
    EXPECT_FALSE(stavehaskind(score, 4, okbarline));
}

TEST_F(Missingstaves, NamesMissingAndBracePairs)
{
    system(100, {"Piano", "Piano left", "Bass"});
    system(400, {"Piano", "Bass", "Harp"});
    score.staves[1]->brace = true;
    std::vector<std::string> names;
    EXPECT_TRUE(namesmissingfromsystem(score, 1, score.stavecount, 1, names));
    EXPECT_EQ(names, std::vector<std::string>{"Harp"});
    // With the range ending at stave 3 the later system isn't looked at, so Harp is not missed.
    EXPECT_FALSE(namesmissingfromsystem(score, 1, 3, 1, names));
    EXPECT_TRUE(isinbracepair(score, 1));
    EXPECT_TRUE(isinbracepair(score, 2));
    EXPECT_FALSE(isinbracepair(score, 3));
    // The brace on stave 1 pairs it with stave 2 alone. A square brace on stave 2 takes that stave
    // out of the pair.
    score.staves[2]->sqbrace = true;
    EXPECT_FALSE(isinbracepair(score, 2));
}

} // namespace
