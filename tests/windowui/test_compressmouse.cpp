// Compressing a system with the mouse in the score window: press, drag
// beyond five units, release.
#include "windowfixture.h"

#include "layout/compression.h"
#include "layout/objectextents.h"
#include "layout/undorestore.h"
#include "model/edit.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "../support/savedtext.h"

#include <QAction>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace sv;

class Compressmouse : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        resetcompression();
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
        session.editmode = emmusic;
        open("song.svq");
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        resetcompression();
        resetmydialoglib();
        WindowTest::TearDown();
    }
    std::vector<std::vector<int>> xs() const
    {
        std::vector<std::vector<int>> v;
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            v.emplace_back();
            for (int k = 1; k <= lastobject(*score.staves[s]); ++k) v.back().push_back(score.staves[s]->objects[k].x);
        }
        return v;
    }
    void gesture(int32_t press, int32_t drag, int32_t release)
    {
        window->pushleftClick();
        ASSERT_EQ(session.editmode, emcompressing);
        const int32_t y = score.staves[1]->sy;
        window->MainImageMouseDown(0, TMDIChild::ssleft, press, y);
        window->MainImageMouseMove(TMDIChild::ssleft, drag, y);
        window->MainImageMouseUp(0, TMDIChild::ssleft, release, y);
    }
};

// Squeezed towards the left end of voice and piano's first system, the
// barline of bar 2 ends where the mouse is let go; every stave of the system
// keeps its notes together in their columns, the music right of the press
// and the second system stay, and one undo step gives the system back.
TEST_F(Compressmouse, AReleaseSqueezesTheSystemInOneUndoStep)
{
    const std::vector<std::vector<int>> before = xs();
    const std::string opened = svtest::savedtext(score);
    const int32_t records = doc.journal.recordcount;
    // Stave 1: barlines at 285, 420; the press just right of the second.
    gesture(430, 420, 330);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_TRUE(hooks.messages.empty());
    EXPECT_EQ(objectrightx(score, 1, 9, false), 330);
    const std::vector<std::vector<int>> after = xs();
    for (uint16_t s = 1; s <= 6; ++s)
        for (size_t k = 0; k < before[s - 1].size(); ++k) {
            SCOPED_TRACE(testing::Message() << "stave " << s << " object " << k + 1);
            const int b = before[s - 1][k], a = after[s - 1][k];
            if (s > 3 || b > 430 || b <= 110) EXPECT_EQ(a, b);
            else EXPECT_LT(a, b);
        }
    // Objects that shared a column before share it after, across the staves.
    std::map<int, int> columns;
    for (uint16_t s = 1; s <= 3; ++s)
        for (size_t k = 0; k < before[s - 1].size(); ++k) {
            const auto [at, fresh] = columns.emplace(before[s - 1][k], after[s - 1][k]);
            EXPECT_EQ(at->second, after[s - 1][k]) << "stave " << s << " x " << before[s - 1][k];
        }
    ASSERT_TRUE(scoremodified(doc));
    ASSERT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(svtest::savedtext(score), opened);
    EXPECT_EQ(doc.journal.recordcount, records);
    EXPECT_FALSE(scoremodified(doc));
}

// Every press starts afresh from the direction of the compression before:
// a second squeeze of the same system in one sitting works as the first
// did, and a press let go where it went down then says why nothing moved.
TEST_F(Compressmouse, EachPressStartsAfresh)
{
    gesture(430, 420, 330);
    ASSERT_EQ(objectrightx(score, 1, 9, false), 330);
    // Stave 1's barline of bar 3 (at 555) onto 500.
    gesture(565, 555, 500);
    EXPECT_TRUE(hooks.messages.empty());
    EXPECT_EQ(objectrightx(score, 1, 12, false), 500);
    EXPECT_EQ(session.editmode, emmusic);

    const std::string squeezed = svtest::savedtext(score);
    gesture(430, 432, 432);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].caption, "System compression");
    EXPECT_EQ(hooks.messages[0].text, "No objects in that direction to compress!");
    EXPECT_EQ(svtest::savedtext(score), squeezed);
    EXPECT_EQ(session.editmode, emmusic);
}

// A drag that finds music but a release that cannot squeeze it leaves the
// score, the journal and the modified mark as they were.
TEST_F(Compressmouse, ARefusedReleaseLeavesNoStep)
{
    const std::string opened = svtest::savedtext(score);
    const int32_t records = doc.journal.recordcount;
    // Pressed left of the time signature: only the signatures' columns,
    // all occupied, lie towards the left end.
    gesture(112, 100, 60);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(svtest::savedtext(score), opened);
    EXPECT_EQ(doc.journal.recordcount, records);
    EXPECT_FALSE(scoremodified(doc));
}

} // namespace
