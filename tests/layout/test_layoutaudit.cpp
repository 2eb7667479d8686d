// Pagination and compression read against systems of several staves.
#include "documents/openscore.h"
#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "layout/inkcolumns.h"
#include "layout/justify.h"
#include "layout/neaten.h"
#include "layout/reflowbars.h"
#include "layout/objectextents.h"
#include "layout/systemops.h"
#include "layout/timealign.h"
#include "layout/timepositions.h"
#include "layout/pagination.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/edit.h"
#include "model/extents.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "../model/scorebuilder.h"
#include "openfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace sv;

class Layoutaudit : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
    }
    void TearDown() override
    {
        resetundo(doc);
        ScoreTest::TearDown();
    }
    bool open(const std::string &name)
    {
        links.messages.clear();
        return svtest::openfixture(doc, session, name);
    }
    // The fixture's systems again, `times` in all, one column on page 1
    // with 40 units between systems.
    void repeatsystems(int times)
    {
        const uint16_t count = uint16_t(score.stavecount);
        const int32_t step = score.staves[count]->maxy - score.staves[1]->miny + 40;
        for (int i = 1; i < times; ++i)
            for (uint16_t k = 1; k <= count; ++k) {
                Tstaverecord *r = appendstave(score);
                *r = *score.staves[k];
                shiftstave(score, uint16_t(score.stavecount), i * step);
            }
        for (uint32_t s = 1; s <= score.stavecount; ++s) score.staves[s]->pagen = 1;
    }
    // One value of every stave, in order.
    template <typename F> std::vector<int> perstave(F value) const
    {
        std::vector<int> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(int(value(*score.staves[s])));
        return v;
    }
    std::vector<int> pages() const { return perstave([](const Tstaverecord &r) { return r.pagen; }); }
    std::vector<int> ys() const { return perstave([](const Tstaverecord &r) { return r.sy; }); }
};

// A score already cut into pages is left alone by the next repagination:
// no stave moves, no undo step is left and the score is not marked modified,
// while a system that no longer fits under its neighbour on the same page is
// still cut off.
TEST_F(Layoutaudit, RepaginatingAValidMultiPageScoreChangesNothing)
{
    struct Case {
        const char *fixture;
        int times;      // systems of the fixture in the column
        int32_t height; // usable page height
    };
    const Case cases[] = {
        {"voice-and-piano-key-change-plain.svq", 2, 600},
        {"satb-treble-tenor-plain.svq", 3, 600},
        {"hymn-two-voices-a-stave-voltas-plain.svq", 5, 400},
        {"voice-and-piano-key-change-plain.svq", 3, 900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        ASSERT_TRUE(open(c.fixture));
        repeatsystems(c.times);
        ASSERT_GE(repaginate(doc, session, c.height), 2);
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            EXPECT_GE(score.staves[s]->miny, 0) << s;
            EXPECT_LE(score.staves[s]->maxy, c.height) << s;
        }
        const std::vector<int> cut = ys(), cutpages = pages();
        const int32_t records = doc.journal.recordcount;
        links.modified.clear();
        links.messages.clear();
        EXPECT_EQ(repaginate(doc, session, c.height), score.scorepagecount);
        EXPECT_EQ(ys(), cut);
        EXPECT_EQ(pages(), cutpages);
        EXPECT_EQ(doc.journal.recordcount, records);
        EXPECT_TRUE(links.modified.empty());
        EXPECT_TRUE(links.messages.empty());

        // One unit less of page and the last system no longer fits under
        // the one before it on its page: it is cut off to a page of its own.
        const uint16_t last = uint16_t(score.stavecount);
        const uint16_t f = firststaveofsystemno(score, systemnumber(score, last));
        if (f == 1 || score.staves[f - 1]->pagen != score.staves[last]->pagen) continue;
        const int32_t page = score.staves[f - 1]->pagen;
        EXPECT_EQ(repaginate(doc, session, score.staves[last]->maxy - 1), page + 1);
        EXPECT_EQ(score.staves[f]->miny, 25);
        EXPECT_GT(doc.journal.recordcount, records);
    }
}

// Strong repagination over systems of three staves: a page break after a
// system starts the next on a new page although it would fit, and a system
// too tall for a fresh page is named by its first and last stave.
TEST_F(Layoutaudit, StrongRepaginationBreaksAndNamesTallSystemsByTheirStaves)
{
    struct Case {
        double paperheight; // inches
        uint16_t breakafter;
        std::vector<int> pages;
        std::vector<std::string> messages;
    };
    const std::string hangs = " is too large to fit on page 2.\n\nThe system hangs off the bottom.";
    const Case cases[] = {
        {11.69, 0, {1, 1, 1, 1, 1, 1}, {"Page count is now 1"}},
        {11.69, 3, {1, 1, 1, 2, 2, 2}, {"Page count is now 2"}},
        {3.5, 0, {1, 1, 1, 2, 2, 2}, {"System of staves 4-6" + hangs, "Page count is now 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.paperheight << " inches, break after " << c.breakafter);
        ASSERT_TRUE(open("voice-and-piano-key-change-plain.svq"));
        score.pagesetup.height = c.paperheight;
        if (c.breakafter) score.staves[c.breakafter]->pagebreak = true;
        EXPECT_EQ(strongrepaginate(doc, 30, Tedit::unrecorded), c.pages.back());
        EXPECT_EQ(pages(), c.pages);
        EXPECT_EQ(messagetexts(), c.messages);
        if (c.pages[3] == 1)
            EXPECT_EQ(score.staves[4]->miny, score.staves[3]->maxy + 30);
        else
            EXPECT_EQ(score.staves[4]->miny, 25);
        EXPECT_EQ(score.scoreoptions.lsg, 30);
    }
}

// Justifying the first system of voice and piano, and of two voices on a
// stave, to a right end 100 units further: the closing barline meets the new
// end, notes that stood in one column on any stave of the system stay in one
// column, the signatures left of the music stay, the next system does not move.
TEST_F(Layoutaudit, JustifyingASystemKeepsItsStavesInColumns)
{
    for (const char *name : {"voice-and-piano-key-change-plain.svq", "hymn-two-voices-a-stave-voltas-plain.svq"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        const uint16_t l = laststaveofsystem(score, 1);
        for (uint16_t s = 1; s <= l; ++s) score.staves[s]->maxx = int16_t(score.staves[s]->maxx + 100);
        const int32_t x0 = firstmusicx(score, 1, l);
        std::vector<std::vector<int>> before;
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            before.emplace_back();
            for (int k = 1; k <= lastobject(*score.staves[s]); ++k) before.back().push_back(score.staves[s]->objects[k].x);
        }
        ASSERT_EQ(justifysystem(doc, session, 1, x0, true), 1);
        EXPECT_TRUE(links.messages.empty());
        const Tstaverecord &top = *score.staves[1];
        int closing = 0;
        for (int k = 1; k <= lastobject(top); ++k)
            if (top.objects[k].typ == okbarline) closing = k;
        EXPECT_EQ(objectrightx(score, 1, closing, false), top.maxx);
        std::map<int, int> columns;
        int moved = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= lastobject(*score.staves[s]); ++k) {
                const Tobjectrecord &o = score.staves[s]->objects[k];
                const int was = before[s - 1][size_t(k - 1)];
                if (s > l || was <= x0) {
                    EXPECT_EQ(o.x, was) << "stave " << s << " object " << k;
                    continue;
                }
                moved += o.x != was;
                if (o.typ != oknote) continue;
                const auto [at, fresh] = columns.emplace(was, o.x);
                EXPECT_EQ(at->second, o.x) << "stave " << s << " object " << k << " from " << was;
            }
        EXPECT_GT(moved, 0);
    }
}

// What the measure counts: a key signature 5 units more than its edge,
// never an immobile or continued text; an object beyond the page warns.
TEST_F(Layoutaudit, JustifyMeasuresByKindAndWarnsOffThePaper)
{
    struct Case {
        const char *what;
        uint8_t kind;
        uint8_t textflags;
        int x;
        int extra;       // added to the object's right edge in the measure
        bool counted;    // the object is the rightmost of the measure
        bool offpaper;
    };
    const Case cases[] = {
        {"key signature", okkeysig, 0, 600, 5, true, false},
        {"immobile text", oktext, taimmobile, 900, 0, false, false},
        {"continued text", oktext, tacontinuation, 900, 0, false, false},
        {"note off the page", oknote, 0, 1300, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        links.messages.clear();
        score.scoreoptions.platewidth = 1200;
        Tstaverecord &a = addstave();
        a.maxx = 1000;
        addnote(a, 300, 0);
        Tobjectrecord &o = c.kind == oknote ? addnote(a, c.x, 2) : add(a, c.kind, c.x, a.sy);
        if (c.kind == oktext) o.text.tatt = c.textflags;
        const int32_t right = c.counted ? objectrightx(score, 1, 2, false) + c.extra : objectrightx(score, 1, 1, false);
        const double factor = double(1000 - 100) / double(right - 100);
        ASSERT_EQ(justifysystem(doc, session, 1, 100, true), 1);
        EXPECT_EQ(a.objects[1].x, int(std::nearbyint(200 * factor)) + 100);
        if (c.offpaper)
            EXPECT_EQ(messagetexts(), std::vector<std::string>{"Objects have gone off the paper during this Justify.\r\r"
                                                               "You may like to Undo before the objects are lost."});
        else
            EXPECT_TRUE(links.messages.empty());
    }
}

// Pages count on past 255: the block's target goes to the next or previous
// page by its number, here systems of a voice and a piano stave a page.
TEST_F(Layoutaudit, BlockTargetMovesPageByPagePast255)
{
    for (int page = 1; page <= 300; ++page) {
        for (bool join : {true, false}) {
            Tstaverecord &r = addstave(join);
            r.pagen = uint16_t(page);
        }
        score.staves[score.stavecount]->pagebreak = true;
    }
    score.scorepagecount = 300;
    struct Hooks : Tsystemhooks {
        int32_t shifted = 0, shown = 0;
        void shiftblocktarget(int32_t n) override { shifted += n; }
        void showpage(int32_t p) override { shown = p; }
    } hooks;
    installsystemhooks(&hooks);
    struct Case {
        int from, direction, to; // pages; to 0: the target stays
    };
    for (const Case &c : {Case{1, 1, 2}, Case{255, 1, 256}, Case{256, 1, 257}, Case{257, -1, 256},
                          Case{300, 1, 0}, Case{1, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << "page " << c.from << " by " << c.direction);
        hooks.shifted = hooks.shown = 0;
        session.block.firststave = session.block.laststave = 1;
        session.block.targetfirststave = uint16_t(2 * c.from - 1);
        moveblocktargetpage(score, session, c.direction);
        EXPECT_EQ(hooks.shifted, c.to ? 2 * (c.to - c.from) : 0);
        EXPECT_EQ(hooks.shown, c.to);
    }
    installsystemhooks(nullptr);
}

// Respacing a page of four voice-and-piano systems moves each system whole:
// its staves keep their distances, the first and last systems stay, and the
// gaps (or the distances between system tops) come out equal to truncation.
TEST_F(Layoutaudit, RespacingAPageMovesSystemsWhole)
{
    for (bool equaldistances : {false, true}) {
        SCOPED_TRACE(equaldistances ? "equal distances" : "equal gaps");
        ASSERT_TRUE(open("voice-and-piano-key-change-plain.svq"));
        repeatsystems(2);
        // Uneven gaps: the second system up by 50, the third down by 30.
        for (uint16_t s = 4; s <= 6; ++s) shiftstave(score, s, -50);
        for (uint16_t s = 7; s <= 9; ++s) shiftstave(score, s, 30);
        const std::vector<int> before = ys();
        respacestaves(doc, 1, equaldistances);
        EXPECT_TRUE(links.messages.empty());
        const std::vector<int> after = ys();
        for (int f : {0, 3, 6, 9}) {
            for (int k = 1; k < 3; ++k) EXPECT_EQ(after[size_t(f + k)] - after[size_t(f)], before[size_t(f + k)] - before[size_t(f)]);
            if (f == 0 || f == 9) EXPECT_EQ(after[size_t(f)], before[size_t(f)]);
        }
        std::vector<int> spans;
        for (uint16_t f : {1, 4, 7})
            spans.push_back(equaldistances ? score.staves[f + 3]->sy - score.staves[f]->sy
                                           : score.staves[f + 3]->miny - score.staves[f + 2]->maxy);
        EXPECT_LE(spans[0], spans[2]);
        EXPECT_LE(spans[2] - spans[0], 2);
        EXPECT_EQ(spans[0], spans[1]);
    }
}

// A first bar of full-bar rests on every stave of the system takes part in
// the neatening as crotchet rests and gets its full-bar rests back, each in
// the middle of its bar; voice and piano, and the four-part choir.
TEST_F(Layoutaudit, AFirstBarOfRestsKeepsItsRestsAndCentresThem)
{
    for (const char *name : {"voice-and-piano-key-change-plain.svq", "satb-treble-tenor-plain.svq"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        const uint16_t l = laststaveofsystem(score, 1);
        const int32_t bar = firstbarlinex(score, 1);
        std::vector<int> rests;
        for (uint16_t s = 1; s <= l; ++s) {
            Tstaverecord &r = *score.staves[s];
            int rest = 0;
            for (int k = 1; k <= lastobject(r); ++k) {
                Tobjectrecord &o = r.objects[k];
                if (o.typ != oknote || o.x >= bar) continue;
                if (rest) {
                    o.typ = oknothing;
                    continue;
                }
                o.note.rest = true;
                o.note.d = uint8_t(score.scoreoptions.fullbarrest);
                o.note.dots = 0;
                rest = k;
            }
            ASSERT_NE(rest, 0) << s;
            compactstave(score, session, s, false);
            for (int k = 1; k <= lastobject(r); ++k)
                if (r.objects[k].typ == oknote && r.objects[k].x < bar) rest = k;
            rests.push_back(rest);
        }
        respacesystem(score, session, 1, score.scoreoptions.proximity, 0.5);
        EXPECT_EQ(session.selectioncount, 0);
        const int32_t barafter = firstbarlinex(score, 1);
        for (uint16_t s = 1; s <= l; ++s) {
            const Tobjectrecord &o = score.staves[s]->objects[rests[s - 1]];
            ASSERT_EQ(o.typ, oknote) << s;
            EXPECT_TRUE(o.note.rest) << s;
            EXPECT_EQ(o.note.d, score.scoreoptions.fullbarrest) << s;
            EXPECT_EQ(o.x, (barafter + musicstartx(score, s)) / 2) << s;
        }
    }
}

// Aligned by time, the notes that start at one time stand at one x on every
// stave of the system, bar by bar, and the barlines keep their places: voice
// and piano, the four-part choir, the trio and two voices on a stave.
TEST_F(Layoutaudit, AligningByTimePutsEachTimeInOneColumn)
{
    for (const char *name : {"voice-and-piano-key-change-plain.svq", "satb-treble-tenor-plain.svq",
                             "trio-treble-alto-bass-d-major-plain.svq", "hymn-two-voices-a-stave-voltas-plain.svq"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        resettimealign();
        const uint16_t l = laststaveofsystem(score, 1);
        std::vector<int> barlines;
        for (int k = 1; k <= lastobject(*score.staves[1]); ++k)
            if (score.staves[1]->objects[k].typ == okbarline) barlines.push_back(score.staves[1]->objects[k].x);
        // Every stave below the first put a few units off its columns,
        // each note with its accidentals, none across a barline.
        for (uint16_t s = 2; s <= l; ++s) {
            const int dx = s % 2 ? 5 : -5;
            Tstaverecord &r = *score.staves[s];
            for (int k = 1; k <= lastobject(r); ++k) {
                Tobjectrecord &o = r.objects[k];
                if (o.typ != oknote && o.typ != okaccidental) continue;
                const bool clear = std::none_of(barlines.begin(), barlines.end(),
                                                [&](int b) { return std::abs(o.x + dx - b) < 12; });
                if (clear) o.x = int16_t(o.x + dx);
            }
        }
        timealign(score, session, 1, 3, 0);
        std::vector<int> after;
        for (int k = 1; k <= lastobject(*score.staves[1]); ++k)
            if (score.staves[1]->objects[k].typ == okbarline) after.push_back(score.staves[1]->objects[k].x);
        EXPECT_EQ(after, barlines);
        int32_t from = firstmusicx(score, 1, l);
        for (int bar : after) {
            std::map<long, std::pair<int, uint16_t>> at; // time in millionths -> x, stave
            for (uint16_t s = 1; s <= l; ++s) {
                Tobjectset got;
                timestaveobjects(score, session, s, from, bar, false, 0, false, got);
                const Tstaverecord &r = *score.staves[s];
                for (int k = 1; k <= lastobject(r); ++k) {
                    const Tobjectrecord &o = r.objects[k];
                    if (o.typ != oknote || o.note.nsize != 0 || o.x < from || o.x > bar) continue;
                    const long t = std::lround(o.timepos * 1e6);
                    const auto [it, fresh] = at.emplace(t, std::make_pair(int(o.x), s));
                    if (!fresh && it->second.second != s)
                        EXPECT_EQ(o.x, it->second.first) << "time " << o.timepos << " stave " << s << " against stave " << it->second.second << " bar ending " << bar;
                }
            }
            from = bar;
        }
    }
}

// Bars justified by ink share the system's width by the ink of all its
// staves: each bar's barline goes to its share of the width by the black
// counted over voice and piano (or the trio), the last bar ends at the
// stave's right end, and the ink of the system keeps its width.
TEST_F(Layoutaudit, BarsJustifiedByInkCountTheInkOfEveryStave)
{
    const Tkindset kinds = kindset({okclef, okkeysig, oktimesig, okbarline, oknote, okaccidental});
    for (const char *name : {"voice-and-piano-key-change-plain.svq", "trio-treble-alto-bass-d-major-plain.svq"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        const uint16_t l = laststaveofsystem(score, 1);
        // The lowest stave's last bar made denser: the bars' ink then
        // differs from the top stave's.
        std::vector<int> x{firstmusicx(score, 1, l)};
        for (int k = 1; k <= lastobject(*score.staves[1]); ++k)
            if (score.staves[1]->objects[k].typ == okbarline) x.push_back(score.staves[1]->objects[k].x);
        const size_t n = x.size() - 1;
        ASSERT_GE(n, 2u);
        for (int d : {6, 12, 18}) addnote(*score.staves[l], x[n - 1] + d, 0).note.s = 0;
        compactstave(score, session, l, false);
        std::vector<int32_t> black(n + 1, 0);
        int32_t total = 0, before = 0;
        for (size_t k = 1; k <= n; ++k) {
            occupiedcolumnsshared(score, session, 1, l, x[k - 1], x[k] - 1, kinds, black[k], false);
            total += black[k];
        }
        occupiedcolumnsshared(score, session, 1, l, 0, score.staves[1]->maxx, kinds, before, false);
        std::vector<int> y(n + 1);
        y[0] = x[0];
        y[n] = score.staves[1]->maxx;
        const double ratio = double(total) / double(y[n] - y[0]);
        for (size_t k = 1; k < n; ++k) y[k] = y[k - 1] + int(std::nearbyint(black[k] / ratio));
        justifybarsbyink(score, session, 1, kinds);
        std::vector<int> after{y[0]};
        for (int k = 1; k <= lastobject(*score.staves[1]); ++k)
            if (score.staves[1]->objects[k].typ == okbarline) after.push_back(score.staves[1]->objects[k].x);
        EXPECT_EQ(after, y);
        int32_t inked = 0;
        occupiedcolumnsshared(score, session, 1, l, 0, score.staves[1]->maxx, kinds, inked, false);
        EXPECT_EQ(inked, before);
    }
}

// Staves squeezed to a shorter right end keep the ink of a key change
// whole, its cancelling naturals with it: voice and piano change from three
// flats to C after the second barline, the first note after it close by,
// and the system is squeezed hard; each note stays clear of the naturals.
TEST_F(Layoutaudit, SqueezedStavesKeepAKeyChangesNaturals)
{
    ASSERT_TRUE(open("voice-and-piano-key-change-plain.svq"));
    const uint16_t l = laststaveofsystem(score, 1);
    std::vector<int> bars;
    for (int k = 1; k <= lastobject(*score.staves[1]); ++k)
        if (score.staves[1]->objects[k].typ == okbarline) bars.push_back(score.staves[1]->objects[k].x);
    ASSERT_GE(bars.size(), 3u);
    std::vector<std::pair<int, int>> keys; // key and the note after it, per stave
    for (uint16_t s = 1; s <= l; ++s) {
        Tstaverecord &r = *score.staves[s];
        int note = 0;
        for (int k = 1; k <= lastobject(r) && !note; ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x > bars[1]) note = k;
        ASSERT_NE(note, 0) << s;
        Tobjectrecord &key = add(r, okkeysig, bars[1] + 4, r.sy);
        key.keysig.ks = 0;
        key.sy = nosymbol;
        compactstave(score, session, s, false);
        int k = 0, n = 0;
        for (int j = 1; j <= lastobject(r); ++j) {
            if (r.objects[j].typ == okkeysig && r.objects[j].x == bars[1] + 4) k = j;
            if (!n && k && r.objects[j].typ == oknote) n = j;
        }
        ASSERT_TRUE(k && n) << s;
        const int32_t width = keysigwidth(score, s, k, packedkeysignature(r.objects[k]));
        ASSERT_GT(width, keywidth(packedkeysignature(r.objects[k]))) << "the naturals widen it";
        r.objects[n].x = int16_t(r.objects[k].x + width + 8);
        keys.emplace_back(k, n);
    }
    const int32_t right = score.staves[1]->maxx;
    squeezestaves(score, 1, l, right, score.staves[1]->minx + (right - score.staves[1]->minx) / 3);
    for (uint16_t s = 1; s <= l; ++s) {
        const auto [k, n] = keys[s - 1];
        EXPECT_GE(objectleftx(score, s, n, true, false), objectrightx(score, s, k, false)) << "stave " << s;
    }
}

// Before a system in another key every stave of the system before it ends
// with the new key, the lower staves as the first, in one column after the
// system's last barline (which its first stave holds); a second run adds
// nothing. Voice and piano and the trio, each system after the first in
// four sharps.
TEST_F(Layoutaudit, CourtesyKeysEndEveryStaveOfTheSystem)
{
    for (const char *name : {"voice-and-piano-key-change-plain.svq", "trio-treble-alto-bass-d-major-plain.svq"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        repeatsystems(2);
        const uint16_t l = laststaveofsystem(score, 1);
        for (uint16_t s = l + 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= lastobject(*score.staves[s]); ++k)
                if (score.staves[s]->objects[k].typ == okkeysig) score.staves[s]->objects[k].keysig.ks = 4;
        for (int run = 1; run <= 2; ++run) {
            addcourtesykeysignatures(doc, session, 1, uint16_t(score.stavecount));
            int32_t closing = INT32_MIN;
            for (int k = 1; k <= lastobject(*score.staves[1]); ++k)
                if (score.staves[1]->objects[k].typ == okbarline) closing = score.staves[1]->objects[k].x;
            std::vector<int> at;
            for (uint16_t s = 1; s <= l; ++s) {
                const Tstaverecord &r = *score.staves[s];
                std::vector<const Tobjectrecord *> keys;
                for (int k = 1; k <= lastobject(r); ++k)
                    if (r.objects[k].typ == okkeysig && r.objects[k].x > closing) keys.push_back(&r.objects[k]);
                ASSERT_EQ(keys.size(), 1u) << "stave " << s << " run " << run;
                EXPECT_EQ(keys[0]->keysig.ks, 4) << s;
                EXPECT_TRUE(keys[0]->keysig.nat) << s;
                at.push_back(keys[0]->x);
            }
            EXPECT_EQ(std::vector<int>(at.size(), at[0]), at) << "one column";
        }
    }
}

} // namespace
