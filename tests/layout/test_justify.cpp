#include "layout/justify.h"
#include "layout/objectextents.h"
#include "model/presets.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Justify : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        scoreoptions.platewidth = 1200;
        scoreoptions.plateheight = 1600;
    }
};

TEST_F(Justify, NothingRightOfStartIsRefused)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    EXPECT_EQ(justifysystem(1, 2000, true), 0);
    EXPECT_EQ(messagetexts(), std::vector<std::string>{"Nothing to do. Justify aborted."});
    EXPECT_EQ(a.objects[1].x, 100);
    Tstaverecord &empty = addstave();
    (void)empty;
    EXPECT_EQ(justifysystem(2, 0, true), 1) << "a system without objects";
}

TEST_F(Justify, RightmostAtStaveEndKeepsEveryPosition)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    addnote(a, 100, 0);
    addnote(b, 300, 0);
    Tobjectrecord &bar = add(a, okbarline, 500);
    (void)bar;
    a.maxx = int16_t(objectrightx(1, 2, false));
    b.maxx = a.maxx;
    EXPECT_EQ(justifysystem(1, 50, false), 1);
    EXPECT_EQ(a.objects[1].x, 100);
    EXPECT_EQ(a.objects[2].x, 500);
    EXPECT_EQ(b.objects[1].x, 300);
}

TEST_F(Justify, ScalesRightOfStartAndKeepsLineStarts)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    addnote(a, 300, 0);
    add(a, okbarline, 500);
    Tobjectrecord &line = add(a, okline, 150);
    line.line.relx = 250;                      // ends at 400
    Tobjectrecord &stemless = addnote(a, 305, 2);
    stemless.note.s = 2;
    Tobjectrecord &fixed = add(a, oktext, 400);
    fixed.text.tatt = taimmobile;
    const int32_t right = objectrightx(1, 3, false);
    a.maxx = int16_t(200 + 2 * (right - 200));  // factor 2 from x0 = 200
    ASSERT_EQ(justifysystem(1, 200, false), 1);
    EXPECT_EQ(a.objects[1].x, 100) << "left of x0";
    EXPECT_EQ(a.objects[2].x, 400);
    EXPECT_EQ(a.objects[3].x + (right - 500), 200 + 2 * (right - 200)) << "barline keeps its width";
    EXPECT_EQ(a.objects[4].x, 150);
    EXPECT_EQ(a.objects[4].x + a.objects[4].line.relx, 600);
    EXPECT_EQ(a.objects[5].x, 405) << "the stemless note keeps its offset from its neighbour";
    EXPECT_EQ(a.objects[6].x, 400) << "immobile";
}

} // namespace
