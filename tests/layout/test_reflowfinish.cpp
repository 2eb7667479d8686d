// The reflow's finish walks the score a system at a time. Each walk is
// checked against the passes it stands for, run one after another over the
// whole score as before, on the fixture scores and on small built ones.
#include "documents/openscore.h"
#include "layout/barnumbers.h"
#include "layout/justify.h"
#include "layout/pagination.h"
#include "layout/reflowbars.h"
#include "layout/reflowlib.h"
#include "layout/reflowsupport.h"
#include "layout/systemstarts.h"
#include "model/chordlayout.h"
#include "model/edit.h"
#include "model/extents.h"
#include "model/notelinks.h"
#include "model/objectgroups.h"
#include "model/presets.h"
#include "model/systems.h"
#include "../model/scorebuilder.h"
#include "../support/stavebytes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sv;

const char *const finishfixtures[] = {
    "beamed-triplet-loose-stems-plain.svq",
    "flute-oboe-piano-oboe-missing-later-plain.svq",
    "guitar-drums-ossia-unbraced-plain.svq",
    "horn-two-parts-plain.svq",
    "keys-and-accidentals-two-staves-plain.svq",
    "objects-of-every-menu-plain.svq",
    "pages-far-apart-last-65535-plain.svq",
    "record-three-staves-801.svq",
    "satb-treble-tenor-plain.svq",
    "short-middle-bar-plain.svq",
    "six-eight-and-common-time-plain.svq",
    "song-six-eight-dotted-tempo-lyrics-slurs-endings-plain.svq",
};

class Reflowfinish : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
    }

    bool open(const std::string &name)
    {
        resetscore(doc, session);
        links.messages.clear();
        return readscorefile(doc, session, std::string(SV_FIXTURES) + "/" + name, false).ok;
    }

    std::vector<Tstaverecord> snapshot() const
    {
        std::vector<Tstaverecord> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(*score.staves[s]);
        return v;
    }
    void restore(const std::vector<Tstaverecord> &v)
    {
        ASSERT_EQ(v.size(), score.stavecount);
        for (uint32_t s = 1; s <= score.stavecount; ++s) *score.staves[s] = v[s - 1];
        links.messages.clear();
    }
    // Every byte of every stave, every object slot included.
    std::vector<std::vector<uint8_t>> bytes() const
    {
        std::vector<std::vector<uint8_t>> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(svtest::stavebytes(*score.staves[s]));
        return v;
    }

    // The finish's passes one after another, each over the whole score.
    void fitbypasses(int32_t x, double lastfraction)
    {
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            if (!isfirstofsystem(score, uint16_t(s))) continue;
            const uint16_t e = laststaveofsystem(score, uint16_t(s));
            const bool short_ =
                e == score.stavecount && x > 0 && double(lastbarlinex(score, uint16_t(s))) / x < lastfraction;
            if (std::abs(score.staves[s]->maxx - x) <= 20 && !short_)
                justifysystem(doc, session, uint16_t(s), systemopeningend(score, uint16_t(s), e, 10), false);
        }
        tidystavestarts(doc, session, 1, score.stavecount);
        for (uint32_t s = 1; s <= score.stavecount; ++s) computestaveextents(score, *score.staves[s]);
    }

    // Strong repagination as it was: the whole score flattened, then each
    // system placed.
    int32_t repaginatebypasses(int32_t gap)
    {
        flattenpages(score);
        const int32_t height = pageimageheight(score);
        uint16_t last = laststaveofsystem(score, 1);
        int32_t bottom = score.staves[last]->maxy;
        uint32_t page = 1;
        for (uint32_t f = uint32_t(last) + 1; f <= score.stavecount;) {
            const uint16_t l = laststaveofsystem(score, uint16_t(f));
            const int32_t h = score.staves[l]->maxy - score.staves[f]->miny;
            if (bottom + gap + h < height && !score.staves[f - 1]->pagebreak) {
                placestaverun(score, uint16_t(f), l, uint16_t(page), height, bottom + gap);
            } else {
                ++page;
                placestaverun(score, uint16_t(f), l, uint16_t(page), height, 25);
            }
            bottom = score.staves[l]->maxy;
            f = uint32_t(l) + 1;
        }
        return int32_t(page);
    }

    // Both ways from the same start: the same staves, byte for byte.
    // Returns whether the score changed at all.
    bool agree(const std::function<void()> &bypasses, const std::function<void()> &walk, const std::string &what)
    {
        const std::vector<Tstaverecord> start = snapshot();
        const auto before = bytes();
        bypasses();
        const auto expected = bytes();
        restore(start);
        walk();
        const auto got = bytes();
        EXPECT_EQ(got.size(), expected.size()) << what;
        for (std::size_t s = 0; s < got.size() && s < expected.size(); ++s)
            EXPECT_TRUE(got[s] == expected[s]) << what << ": stave " << s + 1;
        return expected != before;
    }
};

TEST_F(Reflowfinish, FittingSystemsAtATimeAgreesWithThePasses)
{
    bool changed = false;
    for (const char *name : finishfixtures) {
        ASSERT_TRUE(open(name)) << name;
        // Justified to stave 1's right end, and to one no system meets; the
        // last system short or not.
        for (const int32_t x : {int32_t(score.staves[1]->maxx), int32_t(score.staves[1]->maxx) + 100})
            for (const double fraction : {0.75, 0.0}) {
                const std::string what = std::string(name) + " x " + std::to_string(x) + " " + std::to_string(fraction);
                changed |= agree([&] { fitbypasses(x, fraction); },
                                 [&] { fitsystems(doc, session, x, fraction); }, what);
            }
    }
    EXPECT_TRUE(changed) << "no fixture was justified or tidied: the comparison shows nothing";
}

TEST_F(Reflowfinish, StrongRepaginationAtATimeAgreesWithFlatteningFirst)
{
    for (const char *name : finishfixtures) {
        ASSERT_TRUE(open(name)) << name;
        if (score.stavecount <= 1) continue;
        for (const int32_t gap : {30, 400}) {
            int32_t pages = 0, expected = 0;
            agree([&] { expected = repaginatebypasses(gap); },
                  [&] { pages = strongrepaginate(doc, gap, Tedit::unrecorded); },
                  std::string(name) + " gap " + std::to_string(gap));
            EXPECT_EQ(pages, expected) << name;
        }
    }
}

// Built staves that exercise what the fixtures may not: staves left on old
// pages of their own and out of order, page breaks, systems of one to three
// staves, and stems cached far from their notes, which the flattening
// clears and so measures the stave afresh.
TEST_F(Reflowfinish, StrongRepaginationOfBuiltPagesAgreesWithFlatteningFirst)
{
    struct Case {
        std::vector<int> systemsizes;
        std::vector<int> pages;    // each stave's old page
        std::vector<int> breaks;   // staves (from 1) with a page break after
        int32_t gap;
        int32_t tall;              // a stave (from 1) made taller than a page, or 0
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {1, 1, 1, 1}, {}, 30, 0},
        {{2, 2, 2, 2, 2}, {1, 1, 2, 2, 3, 3, 3, 3, 4, 4}, {}, 30, 0},
        {{3, 1, 2, 3}, {2, 2, 2, 1, 1, 1, 5, 5, 5}, {4}, 60, 0},
        {{1, 2, 1, 2, 1}, {1, 1, 1, 2, 2, 2, 2}, {1, 3}, 1, 0},
        {{2, 2, 2}, {1, 1, 1, 1, 2, 2}, {}, 30, 3},
    };
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const Case &k = cases[c];
        resetscore(doc, session);
        createstavezero(score);
        score.pagesetup = {};
        score.pagesetup.height = 11;
        setstavescale(score, 0.25);
        int stave = 0;
        for (const int n : k.systemsizes)
            for (int i = 0; i < n; ++i) {
                ++stave;
                Tstaverecord &r = addstave(i + 1 < n);
                r.pagen = uint16_t(k.pages[std::size_t(stave - 1)]);
                // Out of order on its old page, as an edit may leave it.
                r.sy = 100 + 300 * ((stave * 7) % 5);
                r.pagebreak = std::find(k.breaks.begin(), k.breaks.end(), stave) != k.breaks.end();
                Tobjectrecord &near = addnote(r, 100, 2);
                near.note.stemendx = 105;
                near.note.stemendy = r.sy - 20;
                Tobjectrecord &far = addnote(r, 200, -4);
                far.y = r.sy + 40;
                far.note.stemendx = 205;
                far.note.stemendy = r.sy + 150 * (stave % 3 + 1);
                computestaveextents(score, r);
            }
        if (k.tall) score.staves[k.tall]->maxy = score.staves[k.tall]->miny + pageimageheight(score) + 10;
        int32_t pages = 0, expected = 0;
        const bool changed = agree([&] { expected = repaginatebypasses(k.gap); },
                                   [&] { pages = strongrepaginate(doc, k.gap, Tedit::unrecorded); },
                                   "case " + std::to_string(c));
        EXPECT_TRUE(changed) << c;
        EXPECT_EQ(pages, expected) << c;
    }
}

TEST_F(Reflowfinish, RenumberingAtATimeAgreesWithDedupingFirst)
{
    bool changed = false;
    for (const char *name : finishfixtures) {
        ASSERT_TRUE(open(name)) << name;
        score.scoreoptions.barnumtype = 3;
        score.scoreoptions.barnumfreq = 2;
        // Stems laid out, for the clearing to clear.
        for (uint32_t s = 1; s <= score.stavecount; ++s) layoutheadedchords(score, session, uint16_t(s));
        changed |= agree(
            [&] {
                for (uint32_t s = 1; s <= score.stavecount; ++s) clearnotecaches(score, uint16_t(s));
                removeduplicatebarlines(score, session, 1, score.stavecount);
                renumberbars(score, session, 1, score.stavecount, firstbarnumber(score), 2, false, 0, 0, true, "");
            },
            [&] { refreshbarnumbers(score, session, [&](uint16_t s) { clearnotecaches(score, s); }); }, name);
    }
    EXPECT_TRUE(changed);
}

// Coincident barlines on several systems, counted over the whole score and
// over ranges that begin and end inside a system.
TEST_F(Reflowfinish, RenumberingRangesWithDuplicatesAgreesWithDedupingFirst)
{
    struct Case {
        uint16_t first, last;
    };
    const Case cases[] = {{1, 6}, {2, 5}, {3, 3}, {4, 6}, {1, 1}};
    for (const Case &k : cases) {
        resetscore(doc, session);
        createstavezero(score);
        score.scoreoptions.barnumtype = 3;
        score.scoreoptions.barnumfreq = 1;
        // Three systems of two staves.
        for (int s = 1; s <= 6; ++s) {
            Tstaverecord &r = addstave(s % 2 == 1);
            r.sbarn = 1;
            for (int b = 0; b < 4; ++b) {
                addnote(r, 100 + 200 * b, 0);
                Tobjectrecord &bar = add(r, okbarline, 200 + 200 * b, r.sy);
                // A second barline at the same x on every other bar: a
                // repeat's two halves, merged into the second. On the
                // counted (upper) staves the first half forces a number,
                // which goes with it.
                if (b % 2 == 1) {
                    bar.barline.btyp = 2;
                    if (s % 2 == 1) bar.barline.fbn = uint16_t(50 + s);
                    add(r, okbarline, 200 + 200 * b, r.sy).barline.btyp = 3;
                }
            }
        }
        const std::string what = std::to_string(k.first) + ".." + std::to_string(k.last);
        const bool changed = agree(
            [&] {
                removeduplicatebarlines(score, session, k.first, k.last);
                renumberbars(score, session, k.first, k.last, 1, 1, false, 0, 0, true, "");
            },
            [&] { renumberbars(score, session, k.first, k.last, 1, 1, false, 0, 0, true, ""); }, what);
        EXPECT_TRUE(changed) << what;
    }
}

} // namespace
