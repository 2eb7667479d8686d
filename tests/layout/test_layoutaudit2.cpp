// Bar moves, bar numbers, reflow and the stave helpers read against systems
// of several staves.
#include "documents/openscore.h"
#include "layout/barmoves.h"
#include "layout/barqueries.h"
#include "layout/justify.h"
#include "layout/objectextents.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "model/presets.h"
#include "model/systems.h"
#include "model/undo.h"
#include "playback/performance.h"
#include "../model/scorebuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace sv;

// The Reflow dialog answered with one scheme of the list.
struct Schemechooser : Treflowdialogs {
    int pick = 0;
    int offered = 0;
    int choosescheme(const Tscore &, const Treflowchoice &choice, int &chosen) override
    {
        offered = int(choice.schemes.size());
        chosen = pick < offered ? pick : -1;
        return chosen < 0 ? mrabort : mrok;
    }
    bool choosetitlewords(const std::vector<std::string> &, std::vector<bool> &) override { return false; }
};

// One sounding note: when (in crotchets, to a thousandth), on which track,
// which key.
using Theard = std::tuple<long, int, int>;

class Layoutaudit2 : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        installreflowdialogs(&chooser);
    }
    void TearDown() override
    {
        installreflowdialogs(nullptr);
        resetundo(doc);
        ScoreTest::TearDown();
    }
    bool open(const std::string &name)
    {
        resetscore(doc, session);
        links.messages.clear();
        const bool ok = readscorefile(doc, session, std::string(SV_FIXTURES) + "/" + name, false).ok;
        doc.journal.levels = 20;
        undoopen(doc.journal);
        return ok;
    }
    // Every note the score plays, in order.
    std::vector<Theard> heard()
    {
        Tperformance made;
        // The build writes its file: one in the test's own folder.
        const std::string file = "layoutaudit2.mid";
        EXPECT_TRUE(buildmidiwithoutundo(score, file, wholescoremidioptions(score), made));
        std::remove(file.c_str());
        std::vector<Theard> v;
        for (const Tperformanceevent &e : made.events)
            if (e.kind == pknoteon && e.data2 > 0) v.emplace_back(std::lround(e.time * 1000), e.track, e.data1);
        std::sort(v.begin(), v.end());
        return v;
    }
    Schemechooser chooser;
};

// Parts of a choir on two staves, two voices a stave, stand a little apart
// where their notes would collide; spreading a system must not part notes
// that sound together, on one stave or on several.
TEST_F(Layoutaudit2, SpreadingASystemKeepsWhatSoundsTogether)
{
    for (const char *name : {"hymn-two-voices-a-stave-voltas-plain.svq", "satb-treble-tenor-plain.svq",
                             "voice-and-piano-key-change-plain.svq"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        const std::vector<Theard> before = heard();
        ASSERT_FALSE(before.empty());
        uint16_t f = 0, l = 0;
        systemextent(score, 1, f, l);
        const int32_t x0 = firstmusicx(score, f, l);
        // Three times as wide: the page need not hold it for the test.
        const int32_t end = x0 + 3 * (score.staves[f]->maxx - x0);
        for (uint16_t s = f; s <= l; ++s) score.staves[s]->maxx = int16_t(end);
        ASSERT_EQ(justifysystem(doc, session, f, x0, false), 1);
        EXPECT_EQ(heard(), before);
        // The music still meets the new right end.
        int32_t right = 0;
        for (int k = 1; k <= score.staves[f]->nobj; ++k)
            if (score.staves[f]->objects[k].typ == okbarline) right = std::max(right, objectrightx(score, f, k, false));
        EXPECT_GE(right, end - 5);
        EXPECT_LE(right, end);
    }
}

// Reflowed into every scheme offered, the choir with two voices a stave and
// voice and piano play what they played.
TEST_F(Layoutaudit2, ReflowKeepsWhatEveryPartPlays)
{
    for (const char *name : {"hymn-two-voices-a-stave-voltas-plain.svq", "voice-and-piano-key-change-plain.svq"}) {
        chooser.offered = 0;
        for (int pick = 0;; ++pick) {
            SCOPED_TRACE(std::string(name) + " scheme " + std::to_string(pick + 1));
            ASSERT_TRUE(open(name));
            const std::vector<Theard> before = heard();
            chooser.pick = pick;
            links.answers = {mryes, mryes, mryes, mryes};
            const int32_t chosen = reflowscore(doc, session, 0.3, score.staves[1]->maxx);
            if (chosen < 0) break;
            EXPECT_EQ(heard(), before);
        }
        EXPECT_GT(chooser.offered, 1);
    }
}

} // namespace
