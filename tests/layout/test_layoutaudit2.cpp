// Bar moves, bar numbers, reflow and the stave helpers read against systems
// of several staves.
#include "documents/openscore.h"
#include "layout/barmoves.h"
#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "layout/justify.h"
#include "layout/objectextents.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "layout/stavehelpers.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/systems.h"
#include "model/undo.h"
#include "playback/performance.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"
#include "openfixture.h"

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
        links.messages.clear();
        return svtest::openfixture(doc, session, name);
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

// Every object of every stave, as (stave, kind, x).
std::vector<std::tuple<int, int, int>> layout(const Tscore &score)
{
    std::vector<std::tuple<int, int, int>> v;
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            v.emplace_back(int(s), score.staves[s]->objects[k].typ, score.staves[s]->objects[k].x);
    return v;
}

// Voice and piano in two systems; the system named has notes but no
// barline. A move refused with its message changes nothing and leaves no
// step to undo, so that the window neatens nothing after it.
TEST_F(Layoutaudit2, ABarMoveRefusedLeavesBothSystems)
{
    const struct {
        bool down;
        int bare;   // the system without barlines
        const char *text;
    } cases[] = {
        {true, 1, "No clearly defined bars found in this system - Move not performed"},
        {false, 2, "No clear bars found in this system : move not performed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        resetscore(doc, session);
        createstavezero(score);
        links.messages.clear();
        for (int system = 1; system <= 2; ++system)
            for (int stave = 0; stave < 3; ++stave) {
                Tstaverecord &r = addstave(stave < 2);
                for (int n = 0; n < 6; ++n) addnote(r, 100 + 60 * n, n - 2 * stave);
                if (stave == 0 && system != c.bare)
                    for (int x : {210, 390, 500}) add(r, okbarline, x, r.sy);
            }
        ASSERT_EQ(systemstavecount(score, 1), 3);
        doc.journal.levels = 20;
        undoopen(doc.journal);
        const auto before = layout(score);
        const int32_t records = doc.journal.recordcount;
        const bool moved = c.down ? movelastbardown(doc, session, 2) : movefirstbarup(doc, session, 5);
        EXPECT_FALSE(moved);
        ASSERT_EQ(links.messages.size(), 1u);
        EXPECT_EQ(links.messages[0].text, c.text);
        EXPECT_EQ(layout(score), before);
        EXPECT_EQ(doc.journal.recordcount, records);
        // The other way the same systems have clear bars, and the move is made.
        const bool other = c.down ? movefirstbarup(doc, session, 5) : movelastbardown(doc, session, 2);
        EXPECT_TRUE(other);
        EXPECT_NE(layout(score), before);
        EXPECT_GT(doc.journal.recordcount, records);
    }
}

// A system that opens with a multi-bar rest gets a barline before it, clear
// of the opening signs; one whose music starts with a note or barline gets
// none.
TEST_F(Layoutaudit2, ABarlineGoesBeforeAnOpeningMultiBarRest)
{
    const int32_t half = symbolwidth(137) / 2;
    const struct {
        int restx;   // 0: a note opens the music
        bool near;   // the rest so close to the key that the barline goes just after it
    } cases[] = {{200, false}, {60 + half, true}, {0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.restx);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = addstave();
        add(r, okclef, 20, r.sy).clef.clef = cleftreble;
        add(r, okkeysig, 40, r.sy).keysig.ks = 2;
        if (c.restx) {
            Tobjectrecord &rest = add(r, oksymbol, c.restx, r.sy);
            rest.sy = 137;
            rest.spare = 4;
        } else {
            addnote(r, 200, 0);
        }
        add(r, okbarline, 400, r.sy);
        const int32_t keyend = objectrightx(score, 1, 2, false);
        barlinebeforeopeningrest(score, session, 1);
        std::vector<int> barlines;
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == okbarline) barlines.push_back(r.objects[k].x);
        if (c.restx == 0) {
            EXPECT_EQ(barlines, std::vector<int>{400});
            continue;
        }
        const int want = c.near ? keyend + 5 : c.restx - half - 15;
        EXPECT_EQ(barlines, (std::vector<int>{want, 400}));
        EXPECT_GT(want, keyend);
        EXPECT_LT(want, c.restx);
    }
}

// Voice and piano: the voice rests for two bars. The barlines the merge
// removes are the whole system's, on its first stave: while the piano plays
// in those bars the merge is refused and its bars stay; when the piano
// rests too, the voice's rests become one multi-bar rest.
TEST_F(Layoutaudit2, MergingRestsOfOneStaveAsksTheWholeSystem)
{
    for (const bool pianoplays : {true, false}) {
        SCOPED_TRACE(pianoplays ? "the piano plays" : "the piano rests");
        resetscore(doc, session);
        createstavezero(score);
        links.messages.clear();
        score.scoreoptions.fullbarrest = 1;
        for (int stave = 0; stave < 3; ++stave) {
            Tstaverecord &r = addstave(stave < 2);
            for (int bar = 0; bar < 3; ++bar) {
                const int x = 100 + 200 * bar;
                if (bar < 2 && (stave == 0 || !pianoplays)) {
                    addnote(r, x + 80, 0, 1).note.rest = true;
                } else {
                    for (int n = 0; n < 4; ++n) addnote(r, x + 20 + 40 * n, n - 4 * stave);
                }
                if (stave == 0) add(r, okbarline, x + 180, r.sy);
            }
        }
        doc.journal.levels = 20;
        undoopen(doc.journal);
        const auto before = layout(score);
        clearselection(session);
        selectobject(session, 1, 1);
        selectobject(session, 1, 3);
        ASSERT_TRUE(twobarrestsselected(score, session));
        EXPECT_EQ(onlybarrestsbetween(score, session), !pianoplays);
        const bool merged = compressmultirests(doc, session);
        EXPECT_EQ(merged, !pianoplays);
        int barlines = 0;
        for (int k = 1; k <= score.staves[1]->nobj; ++k) barlines += score.staves[1]->objects[k].typ == okbarline;
        if (pianoplays) {
            ASSERT_EQ(links.messages.size(), 1u);
            EXPECT_EQ(links.messages[0].caption, "Multi-bar rests");
            EXPECT_EQ(layout(score), before);
            EXPECT_EQ(barlines, 3);
        } else {
            EXPECT_EQ(barlines, 2);
            EXPECT_EQ(score.staves[1]->objects[1].typ, oksymbol);
            EXPECT_EQ(score.staves[1]->objects[1].spare, 2);
        }
    }
}

// Two voices on a stave: dots set on a note go to the notes of its chord
// with its stem and to the rests at its x, not to the other voice's notes
// standing there.
TEST_F(Layoutaudit2, ChordDotsStayInTheirVoice)
{
    resetscore(doc, session);
    createstavezero(score);
    Tstaverecord &r = addstave();
    const int up1 = r.nobj + 1;
    addnote(r, 200, 4).note.s = 0;
    addnote(r, 200, 6).note.s = 0;
    const int down = r.nobj + 1;
    addnote(r, 200, -2).note.s = 1;
    const int rest = r.nobj + 1;
    addnote(r, 200, 0).note.rest = true;
    const int later = r.nobj + 1;
    addnote(r, 260, 4).note.s = 0;
    const struct {
        int k;
        std::vector<int> dotted;
    } cases[] = {{up1, {up1, up1 + 1, rest}}, {down, {down, rest}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.k);
        for (int k = 1; k <= r.nobj; ++k) r.objects[k].note.dots = 0;
        EXPECT_EQ(setchorddots(score, 1, c.k, 1), int(c.dotted.size()));
        std::vector<int> dotted;
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].note.dots == 1) dotted.push_back(k);
        EXPECT_EQ(dotted, c.dotted);
        EXPECT_EQ(r.objects[later].note.dots, 0);
    }
}

// A favourite font is found by a part of its title, any case; a title that
// is only part of the description is not a match.
TEST_F(Layoutaudit2, FavouriteFontByAPartOfItsTitle)
{
    const auto saved = favouritefonts;
    for (size_t i = 0; i < favouritefonts.size(); ++i) favouritefonts[i] = {"FONT " + std::to_string(i + 1), {}};
    favouritefonts[3] = {"Lyrics Italic", {true, "Georgia", 11, fontitalic, 0, 0}};
    favouritefonts[5] = {"Title", {true, "Garamond", 24, fontbold, 0, 0}};
    const struct {
        const char *description;
        const char *font;   // nullptr: no match
    } cases[] = {{"lyrics", "Georgia"}, {"ITALIC", "Georgia"}, {"title", "Garamond"},
                 {"Title page", nullptr}, {"", nullptr}, {"Bass", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        Tscorefont font;
        font.name = "unchanged";
        EXPECT_EQ(favouritefontbyname(c.description, font), c.font != nullptr);
        EXPECT_EQ(font.name, c.font ? c.font : "unchanged");
    }
    favouritefonts = saved;
}

} // namespace
