// The window's helpers that read or write a score work on the score they are
// handed: a second score in memory answers and changes as asked while the
// open one, built differently, stays as it was.
#include "../support/scoretest.h"
#include "../support/heldscore.h"
#include "../support/recordbuilders.h"
#include "model/score.h"
#include "services/messages.h"
#include "services/strings.h"
#include "window/commands_info.h"
#include "window/commands_keyedits.h"
#include "window/commands_lyric.h"
#include "window/commands_notes.h"
#include "window/commands_preview.h"
#include "window/commands_sound.h"
#include "window/commands_tidy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace sv;

namespace {

class Handedscorecommands : public svtest::Scoretest {
protected:
    void SetUp() override { resetscore(doc, session); }
    void TearDown() override { resetscore(doc, session); }

    // Two staves of a brace pair, on pages 1 and 3. Stave 1 is a percussion
    // stave: a crotchet rest at x 60, notes at 90 (p 2) and 120 (p -1), a
    // text in two linked pieces and a barline numbered 7. Stave 2 is empty.
    static std::unique_ptr<Tscore> otherscore()
    {
        auto score = svtest::heldscore(2);
        for (uint16_t s = 1; s <= 2; ++s) {
            Tstaverecord &r = *score->staves[s];
            r.minx = 20;
            r.maxx = 500;
            r.join = s == 1;
            r.pagen = s == 1 ? 1 : 3;
        }
        Tstaverecord &r = *score->staves[1];
        r.brace = true;
        r.stype = 1;
        svtest::note(r, 60, 0, 3).note.rest = true;
        svtest::note(r, 90, 2, 3);
        svtest::note(r, 120, -1, 3);
        Tobjectrecord &first = svtest::add(r, okfulltext, 150, 40);
        first.ftext.fstr = "Alle";
        first.ftext.flink = uint8_t(r.nobj + 1);
        svtest::add(r, okfulltext, 0, 0).ftext.fstr = "gro";
        svtest::add(r, okbarline, 200, r.sy).barline.bn = 7;
        return score;
    }
};

TEST_F(Handedscorecommands, HelpersReadAndChangeOnlyTheScoreTheyAreGiven)
{
    // The open score: one plain stave on page 1 with nothing on it.
    svtest::plainstave(score, 100);
    const auto other = otherscore();
    Tscore &o = *other;
    const std::vector<svtest::Scorecase> cases = {
        {"notes in a range are looked for in the given score",
         [&] {
             EXPECT_TRUE(rangehasnotes(o, 1, 1));
             EXPECT_FALSE(rangehasnotes(o, 2, 2));
         }},
        {"the next note and a tuplet's number place come from the given stave",
         [&] {
             EXPECT_EQ(firstnoteafter(o, 1, 0, false), 60);
             EXPECT_EQ(firstnoteafter(o, 1, 0, true), 90) << "the rest skipped";
             EXPECT_EQ(tupletnoteposition(o, 1, 1, 80, 130), -3);
             EXPECT_EQ(tupletnoteposition(o, 1, 0, 80, 130), 4);
         }},
        {"a text's pieces and a barline's numbers are the given score's",
         [&] {
             EXPECT_EQ(textpiececount(o, 1, 4), 2);
             EXPECT_NE(barlineinformation(o, 1, 6).find("Bar number        = 7"), std::string::npos);
         }},
        {"the brace and the percussion caption are read from the given staves",
         [&] {
             EXPECT_TRUE(isbraceupper(o, 1));
             EXPECT_FALSE(isbraceupper(o, 2));
             bool shown = false;
             EXPECT_FALSE(drumnamecaption(o, 1, 2, shown).empty());
             EXPECT_TRUE(shown) << "a percussion stave names every note's drum";
         }},
        {"the preview's page label counts the given score's pages",
         [&] {
             EXPECT_EQ(previewpagelabel(o, 1, true), loadstr(msgpages) + "1 - 2");
             EXPECT_EQ(previewpagelabel(o, 3, true), loadstr(msgpage) + "3") << "the last page stands alone";
         }},
        {"the random tune is written onto the given stave",
         [&] {
             std::mt19937 random(7);
             writerandomtune(o, 2, Trandomtune{8, 0, 0}, random);
             EXPECT_EQ(o.staves[2]->nobj, 10);
             EXPECT_EQ(o.staves[2]->objects[1].typ, okclef);
         }},
    };
    svtest::runcases(cases);

    ASSERT_EQ(score.stavecount, 1);
    EXPECT_EQ(score.staves[1]->nobj, 0) << "the open score was not written";
    EXPECT_FALSE(rangehasnotes(score, 1, 1));
    EXPECT_EQ(previewpagelabel(score, 3, true), loadstr(msgpages) + "3 - 4");
}

} // namespace
