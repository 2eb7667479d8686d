// The stave table, system, page, name and whole-score routines work on the
// score they are handed: a second score changes and answers as asked while
// the open one, built otherwise, stays byte for byte as it was.
#include "model/continuation.h"
#include "model/defaultnames.h"
#include "model/scorecopy.h"
#include "model/scorequeries.h"
#include "model/session.h"
#include "model/stavenamecheck.h"
#include "model/staves.h"
#include "model/stavewalk.h"
#include "model/systems.h"

#include "../model/scorebuilder.h"
#include "../support/stavebytes.h"

#include <memory>
#include <string>
#include <vector>

using namespace sv;

namespace {

// Builds two scores that differ in stave count, names, clefs and pages, then runs a list of cases
// that call model routines on the held one and compare the answers with numbers that follow from
// its layout. Each case makes its own held score, so the cases don't depend on one another. The
// open score is turned into bytes before the first case and again after each one, so a routine
// that reaches for the wrong score shows up as a wrong answer or a changed byte. The open score
// must therefore be complete before the first snapshot, and no case may write to it.
class Handedscorequeries : public svtest::ScoreTest {
protected:
    // Two systems of two staves, the first on page 1, the second on page 2.
    // Staves 1 and 3 are "Violin" and braced to the next; stave 2 is
    // "Cello/Bass", stave 4 has no name. Stave 1: clef, D major, a sharp
    // before a note at x 100 and a note far down by stave 2; stave 2 an
    // untyped text, stave 3 an immobile one.
    static std::unique_ptr<Tscore> held()
    {
        auto score = svtest::heldscore(4);
        // An odd stave is joined to the even one after it, which gives the systems 1-2 and 3-4.
        // Barlines run through from stave 1 alone, so the two systems differ there. The 20 above
        // and below sy enter the heights and positions expected later.
        for (uint16_t s = 1; s <= 4; ++s) {
            Tstaverecord &r = *score->staves[s];
            r.join = s % 2 == 1;
            r.brace = s % 2 == 1;
            r.bthru = s == 1;
            r.pagen = s <= 2 ? 1 : 2;
            r.miny = r.sy - 20;
            r.maxy = r.sy + 20;
        }
        score->staves[1]->sname = "Violin";
        score->staves[2]->sname = "Cello/Bass";
        score->staves[3]->sname = "Violin";
        // A size unlike the one used for linespacing[0] lets the spacing case tell that the size
        // is read from the stave asked about.
        score->staves[2]->size = 1;
        // The order of the add calls fixes the object numbers the cases use: clef 1, key 2,
        // accidental 3, note at x 100 is 4, note at x 300 is 5.
        Tstaverecord &one = *score->staves[1];
        add(one, okclef, 20, one.sy).clef.clef = cleftreble;
        add(one, okkeysig, 30, one.sy).keysig.ks = 2;
        Tobjectrecord &sharp = add(one, okaccidental, 90, one.sy);
        // The accidental sits on step 4 like the note at x 100, ten to its left, so the two can be
        // linked.
        sharp.acc.ap = 4;
        sharp.acc.atyp = 2;
        addnote(one, 100, 4);
        // The y is overwritten after the note is made: it still belongs to stave 1 but lies 5
        // above stave 2, which makes it the one misplaced object.
        addnote(one, 300, 0).y = score->staves[2]->sy - 5;
        add(*score->staves[2], oktext, 50, 200).ttyp = 0;
        Tobjectrecord &fixed = add(*score->staves[3], oktext, 50, 300);
        // A type other than 0 keeps this text out of the untyped ones, so the search for untyped
        // texts can succeed through stave 2 alone.
        fixed.ttyp = 1;
        fixed.text.tatt = taimmobile;
        score->scorepagecount = 2;
        return score;
    }

    // The open score's bytes: every stave's image and the whole-score values.
    std::vector<std::vector<uint8_t>> openbytes()
    {
        const Tscore &open = score;
        std::vector<std::vector<uint8_t>> v;
        // The loop starts at slot 0 so that a stave zero created in the open score by mistake is
        // noticed: an empty slot gives an empty vector, a filled one its image.
        for (uint16_t s = 0; s <= open.stavecount; ++s)
            v.push_back(open.staves[s] ? svtest::stavebytes(*open.staves[s]) : std::vector<uint8_t>{});
        // Each value is cast to a byte, as a braced list of uint8_t takes no narrowing conversion;
        // the scale goes in as hundredths. Of group 130 the length of the name is kept, not its
        // text.
        v.push_back({uint8_t(open.stavecount), uint8_t(open.scorepagecount), uint8_t(open.systemlistcount),
                     uint8_t(open.stavescale * 100), uint8_t(open.scoreoptions.spin),
                     uint8_t(open.scoreoptions.platewidth), uint8_t(open.stavegroups[130].name.view().size())});
        return v;
    }
};

TEST_F(Handedscorequeries, RoutinesReadAndChangeOnlyTheScoreTheyAreHanded)
{
    // The open score: three unjoined, unnamed staves on page 1, stave 1
    // holding a bass clef and a C at x 100, naturals and defaults elsewhere.
    for (uint16_t s = 1; s <= 3; ++s) {
        // Three staves without joins contrast with the held pairs, and all of them on page 1
        // contrast with its two pages. A routine reading this score would, for example, name 3 as
        // the last stave on page 1 instead of 2.
        Tstaverecord &r = *appendstave(score);
        r.sy = 100 * s;
        r.minx = 10;
        r.maxx = 1000;
        r.lines = 5;
        r.pagen = 1;
        r.miny = r.sy - 30;
        r.maxy = r.sy + 30;
    }
    add(*score.staves[1], okclef, 20).clef.clef = clefbass;
    addnote(*score.staves[1], 100, 0);
    score.scorepagecount = 1;
    session.currentstave = 1;
    // Taken once, after the last change to the open score; each later comparison is against this
    // same snapshot.
    const auto before = openbytes();

    const std::vector<svtest::Scorecase> cases = {
        {"systems are walked in the given score",
         [] {
             const auto o = held();
             uint16_t first = 0, last = 0;
             EXPECT_EQ(systemstavecount(*o, 4), 2);
             EXPECT_EQ(positioninsystem(*o, 4), 2);
             // Staves 3 and 4 stand 100 apart; with 20 above the upper and 20 below the lower that
             // makes 140.
             EXPECT_EQ(systemheight(*o, 3), 140);
             EXPECT_FALSE(islastofsystem(*o, 1));
             EXPECT_TRUE(islastofsystem(*o, 2));
             EXPECT_EQ(countsystems(*o, 1, 4), 2);
             // Asked from stave 2, the extent must be found backwards, since the run-through flag
             // is set on stave 1.
             barthruextent(*o, 2, first, last);
             EXPECT_EQ(first, 1);
             EXPECT_EQ(last, 2);
             EXPECT_TRUE(isgroupstart(*o, 3, true));
             EXPECT_FALSE(isgroupstart(*o, 4, true));
             stavegroupextent(*o, 3, first, last, false, true);
             EXPECT_EQ(first, 3);
             EXPECT_EQ(last, 4);
         }},
        {"pages are the given score's page numbers",
         [] {
             const auto o = held();
             EXPECT_EQ(firststaveonpage(*o, 2), 3);
             EXPECT_EQ(laststaveonpage(*o, 1), 2);
             EXPECT_EQ(stavesonpage(*o, 2), 2);
         }},
        {"staves are moved and put on a page in the given score",
         [] {
             const auto o = held();
             // Stave 3 had its top 20 above sy. Moving that top to 500 puts its sy at 520, and
             // stave 4 keeps its distance of 100, hence 620.
             EXPECT_TRUE(placestaverun(*o, 3, 4, 1, 1000, 500));
             EXPECT_EQ(o->staves[3]->pagen, 1);
             EXPECT_EQ(o->staves[3]->miny, 500);
             EXPECT_EQ(o->staves[4]->sy, 620);
             setstavey(*o, 1, 150);
             EXPECT_EQ(o->staves[1]->sy, 150);
             // The clef was added at the stave's own sy, so it must follow to exactly the new
             // value.
             EXPECT_EQ(o->staves[1]->objects[1].y, 150) << "the objects move with the stave";
         }},
        {"the system table and page count are the given score's, the page shown its session's",
         [this] {
             const auto o = held();
             buildsystemtable(*o);
             ASSERT_EQ(o->systemlistcount, 2);
             EXPECT_EQ(o->systemlist[2].first, 3);
             EXPECT_EQ(o->systemlist[2].page, 2);
             EXPECT_EQ(o->staves[4]->stavesystemno, 2);
             resetsystemtable(*o);
             EXPECT_EQ(o->systemlistcount, 0);
             // The table has just been emptied and the count is now zeroed, so the 2 expected for
             // both below can come from updatepagecount alone.
             o->scorepagecount = 0;
             // This local session hides the fixture's. Its cursor on stave 3 makes page 2 the one
             // to show, while the open score has no page 2.
             Tsession session;
             session.currentstave = 3;
             // The recorded calls are emptied first so that the exact comparisons below see what
             // this one call adds.
             links.shownpages.clear();
             links.pagetabs.clear();
             updatepagecount(*o, session);
             EXPECT_EQ(o->scorepagecount, 2);
             EXPECT_EQ(o->systemlistcount, 2);
             EXPECT_EQ(links.shownpages, std::vector<int>{2});
             EXPECT_EQ(links.pagetabs, std::vector<int>{2});
         }},
        {"spacing, key, accidentals and notes are read from the given staves",
         [] {
             const auto o = held();
             EXPECT_EQ(halfstavespacing(*o, 2), linespacing[1] / 2);
             EXPECT_EQ(doublestavespacing(*o, 2), linespacing[1] * 2);
             EXPECT_EQ(ksonstaveat(*o, 1, 50), 2);
             // The accidental at x 90 lies left of 95 on the step asked for, so its type 2 is part
             // of the answer.
             EXPECT_EQ(accidentalat(*o, 1, 4, 95), 2 + 16);
             EXPECT_TRUE(stavehasnotes(*o, 1));
             EXPECT_FALSE(stavehasnotes(*o, 2));
             // Two staves are called "Violin" and stave 3 holds just a text, so the answer rests
             // on the notes of stave 1.
             EXPECT_TRUE(namedstavehasnotes(*o, "Violin"));
             EXPECT_FALSE(namedstavehasnotes(*o, "Cello/Bass"));
         }},
        {"accidentals are linked to the given stave's notes",
         [] {
             const auto o = held();
             EXPECT_EQ(linkaccidentals(*o, 1), 1);
             // The link is the accidental's object number, 3, and naccid takes over its type, 2.
             EXPECT_EQ(o->staves[1]->objects[4].note.nalink, 3);
             EXPECT_EQ(o->staves[1]->objects[4].note.naccid, 2);
         }},
        {"parts are linked across the given score's systems by name",
         [] {
             const auto o = held();
             linkstavesacrosssystems(*o);
             EXPECT_EQ(o->staves[1]->continuationstave, 3);
             EXPECT_EQ(o->staves[3]->predecessorstave, 1);
             EXPECT_EQ(o->staves[2]->continuationstave, 0) << "no later stave carries its name";
             EXPECT_EQ(o->staves[4]->stavesystemno, 0) << "the last system continues nowhere";
         }},
        {"a nameless stave of the given score is named by its place",
         [] {
             const auto o = held();
             defaultstavename(*o, 4);
             const std::string name = o->staves[4]->sname.str();
             // Without this guard a shorter name would make size() - 2 wrap round to a huge
             // position, and substr would throw.
             ASSERT_GE(name.size(), 2u);
             EXPECT_EQ(name.substr(name.size() - 2), " 2");
             defaultstavename(*o, 2);
             EXPECT_EQ(o->staves[2]->sname.str(), "Cello/Bass") << "a named stave keeps its name";
         }},
        {"the plate is the given score's and what lies off it",
         [&] {
             const auto o = held();
             o->scoreoptions.platewidth = 80;
             o->pagesetup.height = 11;
             o->pagesetup.topm = 1;
             o->pagesetup.botm = 1;
             o->pixelsperinch = 100;
             EXPECT_EQ(platewidth(*o), 80);
             // The plate is the page height less both margins, in pixels: (11 - 1 - 1) * 100 =
             // 900.
             EXPECT_EQ(plateheight(*o), 900);
             EXPECT_FALSE(isoffplate(*o, 1, 1)) << "the clef at x 20";
             EXPECT_TRUE(isoffplate(*o, 1, 4)) << "the note at x 100";
             // With a plate 80 wide the clef at 20 and the key at 30 are on it; the objects at 90,
             // 100 and 300 are off, which makes 3.
             EXPECT_EQ(deleteoffplateobjects(*o, session, 1, 1, false), 3) << "accidental and both notes";
             EXPECT_EQ(o->staves[1]->nobj, 5) << "counting deletes nothing";
         }},
        {"texts, right ends and misplaced objects are the given score's",
         [&] {
             const auto o = held();
             EXPECT_TRUE(hasuntypedtext(*o));
             EXPECT_EQ(firstimmobiletextstave(*o, 1, 4), 3);
             EXPECT_EQ(firstimmobiletextstave(*o, 1, 2), -1);
             EXPECT_EQ(wrongstaveobjects(*o, session, 1, 4, false), 1);
             // A stave already short of the limit must stay as it is: 950 cuts stave 1 but does
             // not stretch stave 2 from 900.
             o->staves[2]->maxx = 900;
             EXPECT_EQ(limitrightends(*o, 1, 4, 950), 950);
             EXPECT_EQ(o->staves[1]->maxx, 950);
             EXPECT_EQ(o->staves[2]->maxx, 900);
             EXPECT_EQ(limitrightends(*o, 2, 2, 950), 900) << "none over the limit: the largest";
         }},
        {"stave names are checked and completed in the given score",
         [] {
             const auto o = held();
             Tcharset chars;
             // The slash is in stave 2's name, so the check begun at stave 1 has to look past that
             // stave.
             checkstavenamechars(*o, 1, nullptr, chars);
             EXPECT_TRUE(chars['/']);
             // The same set is passed again with the slash still in it, so an empty result shows
             // that the routine clears it before filling it.
             checkstavenamechars(*o, 3, nullptr, chars);
             EXPECT_TRUE(chars.none());
             std::vector<std::string> report;
             int32_t largest = 0, smallest = 0, firstsize = 0;
             // The result reports that a name was missing on entry; by the time the call returns,
             // stave 4 has been given one.
             EXPECT_EQ(checkstavenames(*o, 1, 4, report, largest, smallest, firstsize), sncunnamed);
             EXPECT_EQ(largest, 2);
             EXPECT_EQ(smallest, 2);
             EXPECT_EQ(firstsize, 2);
             EXPECT_FALSE(o->staves[4]->sname.view().empty());
             EXPECT_EQ(o->systemlistcount, 2);
         }},
        {"a copy of the given score puts it back",
         [] {
             const auto o = held();
             o->stavescale = 0.25;
             o->naturalsinkeychange = true;
             // The copy is taken after the scale and the naturals flag are set, so restoring must
             // bring back 0.25 and true, not the defaults.
             const Tscorecopy copy(*o);
             o->staves[1]->sname = "Viola";
             removestaverecord(*o, 2);
             o->scoreoptions.tempo = 60;
             o->naturalsinkeychange = false;
             copy.restore(*o);
             EXPECT_TRUE(o->naturalsinkeychange);
             EXPECT_EQ(o->stavecount, 4);
             EXPECT_EQ(o->staves[1]->sname.str(), "Violin");
             EXPECT_EQ(o->staves[2]->sname.str(), "Cello/Bass");
             EXPECT_EQ(o->scoreoptions.tempo, 0);
             EXPECT_DOUBLE_EQ(o->stavescale, 0.25);
             EXPECT_EQ(o->systemlistcount, 2);
         }},
        {"the stave table and scale are the given score's",
         [] {
             const auto o = held();
             EXPECT_NE(createstavezero(*o), nullptr);
             EXPECT_TRUE(o->staves[0]->invisible);
             appendstave(*o)->sy = 900;
             EXPECT_EQ(o->stavecount, 5);
             EXPECT_EQ(o->staves[5]->sy, 900);
             // Inserting at 1 moves the old stave 1 and its name to 2; removing 1 moves them back.
             insertstaverecord(*o, 1)->sy = 7;
             EXPECT_EQ(o->staves[1]->sy, 7);
             EXPECT_EQ(o->staves[2]->sname.str(), "Violin");
             EXPECT_TRUE(removestaverecord(*o, 1));
             // The count is 5 again after the removal, so 6 is just past the end and must be
             // refused.
             EXPECT_FALSE(removestaverecord(*o, 6));
             EXPECT_EQ(o->staves[1]->sname.str(), "Violin");
             setstavescale(*o, 0.5);
             EXPECT_DOUBLE_EQ(o->pixelsperinch, 4.0 * linespacing[0] / 0.5);
             o->scoreoptions.spin = 1;
             // This record is loose: it is never put into the score's table, which shows that the
             // options come from the score passed as first argument.
             const auto r = newstaverecord();
             initnewstave(*o, *r, 40, 10, 900, 3);
             EXPECT_EQ(r->xpose, 1) << "the given score's options";
             EXPECT_EQ(r->pagen, 3);
             // Slot 0 was filled at the start of this case, so its being null afterwards shows
             // that it is freed too, though stavecount does not include it.
             freestaves(*o);
             EXPECT_EQ(o->stavecount, 0);
             EXPECT_EQ(o->staves[0], nullptr);
         }},
    };
    // A failed ASSERT inside a case leaves that case's lambda only, so the comparison still runs
    // and the next case follows. The trace adds the case's name to each failure, including one
    // from the comparison.
    for (const svtest::Scorecase &c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
        EXPECT_EQ(openbytes(), before) << "the open score changed";
    }
    // These two read the open score directly, without the byte images: the held stave 1 has a
    // treble clef and a name, this one neither.
    EXPECT_EQ(score.staves[1]->objects[1].clef.clef, clefbass);
    EXPECT_TRUE(score.staves[1]->sname.view().empty());
}

} // namespace
