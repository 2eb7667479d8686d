#include "model/scorequeries.h"
#include "scorebuilder.h"

namespace {

using namespace sv;

using Scorequeries = svtest::ScoreTest;

TEST_F(Scorequeries, UntypedAndImmobileTexts)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    Tstaverecord &c = addstave();
    EXPECT_FALSE(hasuntypedtext());
    EXPECT_EQ(firstimmobiletextstave(1, 3), -1);
    Tobjectrecord &t = add(a, oktext, 100);
    t.ttyp = 2;
    EXPECT_FALSE(hasuntypedtext());
    add(c, okfulltext, 100).ttyp = 0;
    EXPECT_TRUE(hasuntypedtext());
    // A note's flag bits are no text's: only texts count.
    add(b, oknote, 100).gaset |= gaimmobile;
    EXPECT_EQ(firstimmobiletextstave(1, 3), -1);
    c.objects[1].ftext.fatt |= taimmobile;
    EXPECT_EQ(firstimmobiletextstave(1, 3), 3);
    t.text.tatt |= taimmobile;
    EXPECT_EQ(firstimmobiletextstave(1, 3), 1);
    EXPECT_EQ(firstimmobiletextstave(2, 3), 3);
    EXPECT_EQ(firstimmobiletextstave(2, 2), -1);
}

TEST_F(Scorequeries, RightEndsLimited)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    a.maxx = 900;
    b.maxx = 950;
    EXPECT_EQ(limitrightends(1, 2, 1000), 950) << "none beyond: the largest";
    EXPECT_EQ(a.maxx, 900);
    EXPECT_EQ(b.maxx, 950);
    EXPECT_EQ(limitrightends(1, 2, 920), 920);
    EXPECT_EQ(a.maxx, 900);
    EXPECT_EQ(b.maxx, 920);
}

} // namespace
