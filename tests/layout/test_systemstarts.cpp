#include "layout/objectextents.h"
#include "layout/spacinggaps.h"
#include "layout/systemstarts.h"
#include "model/presets.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Systemstarts : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        scoreoptions.platewidth = 1000;
    }
    static int32_t left(uint16_t s, int k) { return objectleftx(s, k, true, false); }
    static int32_t right(uint16_t s, int k) { return objectrightx(s, k, true); }
};

TEST_F(Systemstarts, OpeningSpacedAndMusicMovedUp)
{
    // A sparse two-stave system: the broadest gaps.
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    for (Tstaverecord *r : {&a, &b}) {
        add(*r, okclef, 45, r->sy);
        add(*r, okkeysig, 110, r->sy).keysig.ks = 2;
        Tobjectrecord &t = add(*r, oktimesig, 170, r->sy);
        t.timesig.top = 3;
        t.timesig.bot = 4;
        addnote(*r, 320, 0);
    }
    add(a, okbarline, 600, a.sy);
    addnote(a, 700, 1);
    ASSERT_LE(systemfullness(1), 0.4);
    EXPECT_EQ(tidystavestarts(2, 2), 1);

    for (uint16_t s : {1, 2}) {
        EXPECT_EQ(staves[s]->objects[1].x, 30) << "the clef 20 after the left end";
        EXPECT_EQ(left(s, 2) - right(s, 1), neatengap(2, 3, 2)) << s;
        EXPECT_EQ(left(s, 3) - right(s, 2), 21) << s;
        EXPECT_EQ(left(s, 4) - right(s, 3), 22) << s;
    }
    // The rest of the system follows, in order, still inside the stave.
    EXPECT_LT(a.objects[4].x, a.objects[5].x);
    EXPECT_LT(a.objects[5].x, a.objects[6].x);
    EXPECT_LE(a.objects[6].x, a.maxx);
    EXPECT_LT(a.objects[5].x, 600);
}

TEST_F(Systemstarts, KeyBeforeClefAndLyricsOffTheLeft)
{
    Tstaverecord &a = addstave();
    add(a, okkeysig, 20, a.sy);
    add(a, okclef, 40, a.sy);
    EXPECT_EQ(placeopeningkeysig(1), -1);
    EXPECT_EQ(a.objects[1].x, 20);

    Tobjectrecord &lyric = add(a, okfulltext, 5, a.sy + 40);
    lyric.ttyp = 1;
    links.answers = {mrno, mryes};
    EXPECT_FALSE(checkleftlyrics(1, true));
    EXPECT_EQ(lyric.ttyp, 1);
    EXPECT_TRUE(checkleftlyrics(1, true));
    EXPECT_EQ(lyric.ttyp, 0);
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[0].text.substr(0, 44), "On stave 1, off the left of the stave, 1 ite");
    EXPECT_NE(links.messages[0].text.find("1 item of text has been found which has a text type of \"Lyrics\""),
              std::string::npos);
}

} // namespace
