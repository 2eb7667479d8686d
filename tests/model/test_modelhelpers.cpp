/*
 * Checks a set of small model helpers: mode requests, error boxes, the stave copy file, page
 * setup, proximity and snapping, byte and list utilities, and moving objects. Calls that would
 * reach the user go through installed hooks, and the tests read what those hooks recorded. Many
 * helpers change their arguments in place, so the tests look at the variable as well as the
 * returned value. Helpers tests also reset the helpers' own state around each run, while the
 * Proximity, Smallvalues and Lists tests use the plain fixture.
 */
#include "../support/scoretest.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "platform/printer.h"
#include "scorebuilder.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/strings.h"
#include "services/uihooks.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <set>

namespace {
using Lists = svtest::Scoretest;
using Proximity = svtest::Scoretest;
using Smallvalues = svtest::Scoretest;
} // namespace

using namespace sv;

namespace {

// Answers the stave size question as a test dictates and counts how often it is put. The size is
// written only when the answer is true, so a refusal leaves the caller's value alone.
struct Sizeasker : svtest::Recordinglinks {
    bool answer = false;
    int asked = 0;
    bool askstavesize(double &size) override
    {
        ++asked;
        if (answer) size = 0.25;
        return answer;
    }
};

// Resets the helpers' state after the base set-up and again before the base tear-down, while the
// session is still there to be passed, so that nothing carries over between tests.
class Helpers : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetmodelhelpers(session);
    }
    void TearDown() override
    {
        resetmodelhelpers(session);
        ScoreTest::TearDown();
    }
};

TEST_F(Helpers, RequestmodeWaitsForAPendingInsertion)
{
    session.inserting = true;
    requestmode(session, 5);
    EXPECT_TRUE(links.modes.empty());
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text, loadstr(924));
    EXPECT_EQ(loadstr(924), "Finish or abandon the provisional object first.\n\n(Esc=abandon, Enter=complete)");
    userlevel = 3;   // experienced users are not told
    requestmode(session, 5);
    // The count is still 1: the request was refused again, this time in silence.
    EXPECT_EQ(links.messages.size(), 1u);
    EXPECT_TRUE(links.modes.empty());
    session.inserting = false;
    requestmode(session, 5);
    // Only the request made after the insertion ended goes through. The two refused ones were
    // dropped, not kept for later.
    EXPECT_EQ(links.modes, std::vector<int>{5});
}

TEST_F(Helpers, ErrorBoxesAndTheModifiedMark)
{
    showerrorpair("First", "Second");
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].heading, "Error");
    // Each part ends in a carriage return, with one more between the two as a blank line.
    EXPECT_EQ(links.messages[0].text, "First\r\rSecond\r");
    EXPECT_EQ(links.messages[0].kind, mterror);
    EXPECT_EQ(links.messages[0].buttons, mbok);
    showerrorresource(981);
    // One resource number stands for a pair: the text at 981 comes first and the one at 982
    // second.
    EXPECT_EQ(links.messages[1].text, loadstr(981) + "\r\r" + loadstr(982) + "\r");

    markactivewindowmodified(true);
    EXPECT_EQ(links.modified, std::vector<bool>{true});
    links.window = false;   // no score window: nothing to mark
    markactivewindowmodified(false);
    EXPECT_EQ(links.modified, std::vector<bool>{true});
}

TEST_F(Helpers, StaveCopyGoesToAPrefixedTempFile)
{
    Tstaverecord &st = addstave();
    addstave();
    addnote(st, 100, 2);
    st.sname = "Copied";
    // There are two staves, so the comparison below also shows that the stave asked for is the one
    // written.
    session.currentstave = 1;
    savestavetotempfile(score, session.currentstave);
    const QFileInfo info(QString::fromStdString(stavecopyfilename));
    EXPECT_TRUE(info.fileName().startsWith("SV8"));
    // absolutePath has no closing slash, whereas tempfolder is expected to end in one.
    EXPECT_EQ(info.absolutePath() + "/", QString::fromStdString(tempfolder()));
    QFile f(info.absoluteFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const std::vector<uint8_t> image = svtest::stavebytes(st);
    // The sizes must agree before memcmp runs, or it could read past the shorter buffer.
    ASSERT_EQ(bytes.size(), qsizetype(image.size()));
    EXPECT_EQ(std::memcmp(bytes.constData(), image.data(), image.size()), 0);
    QFile::remove(info.absoluteFilePath());
}

TEST_F(Helpers, PageSetupFromThePdfPrinter)
{
    ASSERT_TRUE(platform::selectprinter(platform::pdfprintername));
    Tpagedata pagedata;
    Tpagesetup page{};
    // These start at 1 so that the zeros expected below can only come from the call.
    page.gutm = page.headm = page.footm = 1;
    page.orientation = 0;
    // The result is the orientation in use, 0 for portrait and 1 for landscape.
    EXPECT_EQ(pagesetupfromprinter(pagedata, page), 0);
    EXPECT_GT(page.width, 5.0);
    EXPECT_GT(page.height, page.width);
    EXPECT_EQ(page.width, pagedata.pagemeasure(0, 1));
    EXPECT_GE(page.leftm, 0.0);
    EXPECT_GE(page.botm, 0.0);
    EXPECT_EQ(page.gutm, 0.0);
    EXPECT_EQ(page.headm, 0.0);
    EXPECT_EQ(page.footm, 0.0);
    const double portraitwidth = page.width;
    page.orientation = 1;
    EXPECT_EQ(pagesetupfromprinter(pagedata, page), 1);
    // Turning the page swaps its sides, so the portrait width comes back as the landscape height.
    EXPECT_EQ(page.height, portraitwidth);
    EXPECT_GT(page.width, page.height);
    // Back to portrait before the printers are reset, so the landscape setting does not outlast
    // this test.
    pagedata.setlandscape(0);
    platform::resetprinters();
}

TEST_F(Helpers, StaveSizeIsAskedFromLevelTwo)
{
    Sizeasker asker;
    installuihooks(&asker);
    userlevel = 1;
    asker.answer = true;
    // At level 1 the given size comes straight back, even though the asker is ready to answer
    // 0.25.
    EXPECT_EQ(askstavesize(0.3), 0.3);
    EXPECT_EQ(asker.asked, 0);
    userlevel = 2;
    EXPECT_EQ(askstavesize(0.3), 0.25);
    asker.answer = false;
    EXPECT_EQ(askstavesize(0.3), 0.3);
    // Both calls at level 2 asked, the refused one included.
    EXPECT_EQ(asker.asked, 2);
    // The asker is local to this test, so the hooks must point back to links before it goes out of
    // scope.
    installuihooks(&links);
}

TEST_F(Proximity, NearPointsAndSnapping)
{
    EXPECT_TRUE(nearpoint({10, 10}, {11, 100}));   // within 2 across, any height
    // Beyond 2 units across the height counts too: 3 across passes with 3 down and fails with 4,
    // and 4 across fails even at the same height.
    EXPECT_TRUE(nearpoint({10, 10}, {13, 13}));
    EXPECT_FALSE(nearpoint({10, 10}, {13, 14}));
    EXPECT_FALSE(nearpoint({10, 10}, {14, 10}));
    const QPoint pts[] = {{0, 0}, {50, 50}, {100, 100}};
    EXPECT_TRUE(nearanypoint({51, 52}, 3, pts));
    EXPECT_FALSE(nearanypoint({101, 101}, 2, pts));   // only the first n count
    // One unit off in each direction is still near; two units across is not.
    EXPECT_TRUE(nearsmallpoint({5, 5}, {6, 4}));
    EXPECT_FALSE(nearsmallpoint({5, 5}, {7, 5}));
    EXPECT_DOUBLE_EQ(pointdistance({0, 0}, {3, 4}), 5.0);

    // x is 3 from the reference point and y is 10, so x is pulled onto it and y stays.
    int32_t x = 13, y = 20;
    snaptoaxis(x, y, {10, 10}, true);   // nearer the vertical through r
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    x = 30, y = 12;
    snaptoaxis(x, y, {10, 10}, true);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 10);
    // Both distances are 10, and on such a draw y is the one that snaps.
    x = 20, y = 20;                     // exactly diagonal
    snaptoaxis(x, y, {10, 10}, true);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 10);
    // With the flag false y snaps regardless: x is only 1 away here and still keeps its value.
    x = 11, y = 50;
    snaptoaxis(x, y, {10, 10}, false);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 10);
}

TEST_F(Smallvalues, CyclesTogglesClampsAndCodes)
{
    uint8_t v = 0;
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        // The value is noted before it advances, so seven passes show the whole cycle 0 to 5 and
        // the return to 0.
        seen.push_back(v);
        nextcyclevalue(v);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    uint8_t t = 0;
    togglebyte(t);
    EXPECT_EQ(t, 1);
    // A value other than 0 or 1 counts as on, so 7 toggles to 0.
    t = 7;
    togglebyte(t);
    EXPECT_EQ(t, 0);
    int32_t i = 5;
    EXPECT_EQ(clampinteger(i, 10, 3), 3);   // lo above hi: hi wins
    // The clamped value is written back to the variable as well as returned.
    EXPECT_EQ(i, 3);
    i = -4;
    EXPECT_EQ(clampinteger(i, 0, 9), 0);
    uint8_t b = 200;
    EXPECT_EQ(clampbyte(b, 10, 100), 100);
    b = 1;
    // The low bound is above the high one again: 1 is raised to 10 and then cut to 5.
    EXPECT_EQ(clampbyte(b, 10, 5), 5);
    // The stem for each code, used as the index. Codes go in pairs that share a stem, and the odd
    // code of a pair sets the flag: 4 gives stem 3 without it, 5 gives stem 3 with it.
    const uint8_t stems[8] = {2, 2, 0, 0, 3, 3, 1, 1};
    for (uint8_t code = 0; code < 8; ++code) {
        // 99 is not in the table, so a stem that was never written would show up.
        uint8_t stem = 99;
        bool odd = false;
        splitentrycode(code, stem, odd);
        EXPECT_EQ(stem, stems[code]) << int(code);
        EXPECT_EQ(odd, code % 2 == 1) << int(code);
    }
    float f = 1.5f;
    addintsingle(f, 2);
    subtractsingle(f, 0.25f);
    EXPECT_FLOAT_EQ(f, 3.25f);
}

TEST_F(Lists, SortsWordsAndLinePoints)
{
    uint16_t w[] = {5, 1, 4, 1, 9};
    sortwords(w, 5);
    EXPECT_EQ(std::vector<uint16_t>(w, w + 5), (std::vector<uint16_t>{1, 1, 4, 5, 9}));
    uint16_t one[] = {7};
    sortwords(one, 1);
    EXPECT_EQ(one[0], 7);

    Tlinedata line{};
    // Points are counted from 1, so three points fill entries 1 to 3.
    line.count = 3;
    line.pedpts[1] = 30;
    line.pedpts[2] = 10;
    line.pedpts[3] = 20;
    // A line of type 5 keeps its points in the order given; the same line as type 6 has them
    // sorted.
    line.ltyp = 5;
    sortlinepoints(line);
    EXPECT_EQ(line.pedpts[1], 30);
    line.ltyp = 6;
    sortlinepoints(line);
    EXPECT_EQ(line.pedpts[1], 10);
    EXPECT_EQ(line.pedpts[2], 20);
    EXPECT_EQ(line.pedpts[3], 30);
    line.count = 200;   // a count beyond the list sorts the whole list and no further
    sortlinepoints(line);
    // The unused entries are 0 and sort to the front, which pushes 10, 20 and 30 to entries 28, 29
    // and 30.
    EXPECT_EQ(line.pedpts[28], 10);
    EXPECT_EQ(line.pedpts[30], 30);
}

TEST_F(Helpers, MovingObjectsAndSettingPayloadBytes)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &note = addnote(st, 100, 0);
    Tobjectrecord &text = add(st, oktext, 100, 5);
    moveobjectto(note, 300, 77);
    moveobjectto(text, 300, 77);
    EXPECT_EQ(note.x, 300);
    // The note takes the new x but stays at the height of its stave position, while the text below
    // takes both coordinates.
    EXPECT_EQ(note.y, st.sy);
    EXPECT_EQ(text.x, 300);
    EXPECT_EQ(text.y, 77);

    addnote(st, 400, 0);
    Tobjectset set;
    set.set(1);
    set.set(3);
    // Only objects 1 and 3 are in the set, so the text between them must keep its first payload
    // byte at 0. In a note the byte written is read back as d.
    setpayloadbyteforset(score, 1, set, 5);
    EXPECT_EQ(st.objects[1].note.d, 5);
    EXPECT_EQ(st.objects[2].payload[0], 0);
    EXPECT_EQ(st.objects[3].note.d, 5);
}

} // namespace

namespace {

// Every kind: moving sets x; y follows only for the kinds placed by a point
// of their own.
TEST_F(Helpers, MovingTakesYOnlyForKindsPlacedFreely)
{
    // The kinds whose y follows the move. The loop below runs through each kind code, so one that
    // is not listed here is expected to keep its y of 20.
    const std::set<int> free = {okoldtext, okline,       okcurve,      oksymbol,     okarpeggiando, oktext,
                                okhairpin, okdrawobject, okheadertext, okfootertext, okfulltext,    oktempo};
    for (int kind = 0; kind < objectkindcount; ++kind) {
        Tobjectrecord o;
        // A fresh record for each kind, so that no field set for one kind reaches the next.
        initobjectrecord(o);
        initobjectkind(o, uint8_t(kind));
        o.x = 10;
        o.y = 20;
        moveobjectto(o, 300, 77);
        EXPECT_EQ(o.x, 300) << "kind " << kind;
        EXPECT_EQ(o.y, free.count(kind) ? 77 : 20) << "kind " << kind;
    }
}

} // namespace
