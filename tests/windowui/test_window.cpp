// The score window: its caption and state, the page image's size and
// scrolling, and a page drawn in it as the svrender driver draws it.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "editfixture.h"

#include "../support/scriptedhooks.h"
#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "layout/layouthooks.h"
#include "model/edit.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/presets.h"
#include "model/staves.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "render/pagefurniture.h"
#include "services/programstate.h"
#include "model/session.h"

#include "../support/recordbuilders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

using namespace sv;

// Fixture for tests that build their own TMDIChild. It starts from a score holding stave zero
// alone, so each test adds the staves it needs. The windows are locals of the test bodies and are
// gone before TearDown runs, while the hooks member outlives them and can be looked at after a
// window has closed.
class Window : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    // Drawing state, program state and presets are kept outside the fixture, so they are reset
    // here for one test's settings not to reach the next. Stave zero is created last, in the score
    // that resetscore has emptied. The edit mode is left at emnothing; a test whose result depends
    // on the mode sets its own.
    void SetUp() override
    {
        initpresets();
        resetscore(doc, session);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetdrawstate();
        resetscorewindowstate();
        initscoreoptions(score.scoreoptions);
        createstavezero(score);
    }
    void TearDown() override
    {
        resetdrawstate();
        resetscore(doc, session);
    }
    // A letter page with half-inch margins at a quarter-inch stave scale.
    void letterpage()
    {
        // A quarter-inch stave gives 128 pixels per inch. The margins leave 7.5 by 10 inches, so
        // the page image is 960 by 1280 pixels; the sizes and limits in the scrolling tests rest
        // on that.
        setstavescale(score, 0.25);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    }
};

// Asking for a caption does not use up its number: two calls before the window exists both give
// NoName1, and it is the open window that moves the next one on to NoName2.
TEST_F(Window, NewWindowCaptionAndModifiedSuffix)
{
    EXPECT_EQ(TMDIChild::newscorecaption(), QStringLiteral("NoName1.SVQ"));
    TMDIChild w(TMDIChild::newscorecaption(), owneddocument, ownedsession);
    EXPECT_EQ(scorewindow(), &w);
    EXPECT_EQ(TMDIChild::newscorecaption(), QStringLiteral("NoName2.SVQ"));
    EXPECT_FALSE(w.modified());
    w.setmodified(true);
    // The mark is set twice on purpose. The suffix is part of the title text, so a second call
    // that did not notice the first would leave "(modified) (modified)".
    w.setmodified(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("NoName1.SVQ (modified)"));
    EXPECT_TRUE(w.modified());
    w.setmodified(false);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("NoName1.SVQ"));
    // Editing commands reach the window through the core's hooks.
    uihooks().setmodified(true);
    // Nothing here calls the window directly. Its constructor put its own hooks in place of the
    // fixture's, so a request made through uihooks() ends in the same caption change.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("NoName1.SVQ (modified)"));
    EXPECT_TRUE(uihooks().hasscorewindow());
}

// Inside an open edit the window says what the document says: the mark
// comes with the edit's commit, and an edit given up leaves none.
TEST_F(Window, AMarkInsideAnOpenEditWaitsForItsCommit)
{
    appendstave(score);
    TMDIChild w(TMDIChild::newscorecaption(), owneddocument, ownedsession);
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "given up");
        w.setmodified(false);
        {
            // The inner block bounds the life of the edit. In the first pass it is destroyed
            // without a commit, which gives it up; in the second commit() runs before the block
            // ends. The checks after the block therefore read the settled state in both cases.
            Tedit edit(doc, 1);
            w.setmodified(true);
            EXPECT_FALSE(w.modified());
            EXPECT_EQ(w.windowTitle(), QStringLiteral("NoName1.SVQ"));
            if (commit) edit.commit();
        }
        EXPECT_EQ(w.modified(), commit);
        // The window keeps no opinion of its own here: its answer has to match the document's both
        // after a commit and after an edit given up.
        EXPECT_EQ(w.modified(), scoremodified(doc));
        EXPECT_EQ(w.windowTitle(),
                  commit ? QStringLiteral("NoName1.SVQ (modified)") : QStringLiteral("NoName1.SVQ"));
    }
}

// A caption whose own text ends in a bracket is left alone in both directions. Setting the mark
// adds no suffix, and clearing it cuts nothing off, so "(draft)" is not mistaken for the window's
// own suffix.
TEST_F(Window, CaptionEndingInABracketKeepsItsName)
{
    TMDIChild w(QStringLiteral("/scores/Sonata (draft)"), owneddocument, ownedsession);
    w.setmodified(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("/scores/Sonata (draft)"));
    w.setmodified(false);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("/scores/Sonata (draft)"));
    EXPECT_FALSE(w.modified());
}

// A window swaps in its own hooks for as long as it lives. The inner block ends that life, after
// which the fixture's hooks must be back and scorewindow() null, or core code would go on calling
// into a destroyed window.
TEST_F(Window, ClosingHandsTheHooksBack)
{
    {
        TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
        EXPECT_NE(&uihooks(), static_cast<Tuihooks *>(&hooks));
    }
    EXPECT_EQ(&uihooks(), static_cast<Tuihooks *>(&hooks));
    EXPECT_EQ(scorewindow(), nullptr);
    EXPECT_FALSE(uihooks().hasscorewindow());
}

// Readiness needs three things at once: a modified score, edit mode 1 and no object open. The test
// starts with all three met and then breaks one at a time, so each refusal has a single cause.
TEST_F(Window, AutosaveOnlyInMusicModeWithNothingOpen)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.setmodified(true);
    session.focusobject = -1;
    session.inserting = false;
    session.editmode = 1;
    EXPECT_TRUE(w.checkautosaveready());
    w.setfocusopen(true);
    // The field is read here, not the function: setfocusopen has to bring autosaveready up to date
    // itself, both on opening and on closing.
    EXPECT_FALSE(w.autosaveready);
    w.setfocusopen(false);
    EXPECT_TRUE(w.autosaveready);
    // The score is still modified and nothing is open, so the mode alone accounts for these
    // refusals.
    for (uint8_t mode : {0, 2, 19, 20}) {
        session.editmode = mode;
        EXPECT_FALSE(w.checkautosaveready()) << int(mode);
    }
    // Back to the one mode that allows saving, so that the refusal below comes from the cleared
    // mark and not from the last mode of the loop.
    session.editmode = 1;
    w.setmodified(false);
    EXPECT_FALSE(w.checkautosaveready());
}

TEST_F(Window, PageImageSizeFollowsStaveSizeAndPrintableArea)
{
    // 0.25" staves: 128 pixels per inch; printable 7 x 10 inches.
    setstavescale(score, 0.25);
    // Across, 8.5 inches less two side margins and the gutter of 0.5 each leaves 7, times 128 is
    // 896 pixels. Down, 11.6 less 0.3, 0.5 and the two strips of 0.4 leaves 10, which is 1280
    // pixels.
    score.pagesetup = {8.5, 11.6, 0.3, 0.5, 0.5, 0.5, 0.5, 0.4, 0.4, false, 0};
    EXPECT_EQ(TMDIChild::pageimagesize(score), QSize(896, 1280));
    // 896 x 1280 pixels at 32 bits, four bytes each, make 4,587,520 bytes. That is well below the
    // 16Mb at which a page brings a warning, so the test also ends with no message shown.
    EXPECT_EQ(TMDIChild::pageimagebytes(score, 32), 4587520);
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(w.setuppageimage());
    EXPECT_EQ(w.pageimage.width(), 896);
    EXPECT_EQ(w.MainImage->size(), QSize(896, 1280));
    // Narrower than the box: centred.
    EXPECT_EQ(w.MainImage->x(), (1200 - 896) / 2);
    EXPECT_TRUE(hooks.messages.empty());
}

// The warning is advice and not a refusal: setuppageimage still returns true and the image has its
// full size. 7.5 printable inches at 640 pixels give the width of 4800; with 6400 rows at 32 bits
// that is over 120 million bytes.
TEST_F(Window, HugePageWarnsAndGoesOn)
{
    setstavescale(score, 0.05); // 640 pixels per inch
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Video page over 16Mb");
    EXPECT_NE(hooks.messages[0].text.find("video driver limitation"), std::string::npos);
    EXPECT_EQ(w.pageimage.width(), 4800);
}

TEST_F(Window, ScrollsByWheelAndKeysWithinTheEdges)
{
    letterpage();
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.resize(600, 400);
    w.show();
    ASSERT_TRUE(w.setuppageimage());
    // While noscroll is set, imagescroll leaves the page where it is, as the end of this test
    // shows, so it has to be cleared before any movement can be expected.
    w.noscroll = false;
    const QPoint start = w.MainImage->pos();
    QWheelEvent down(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the position can be read on the next line with no event loop
    // running. An angle of -120 is one wheel notch towards the user, which moves the page up and
    // makes its y smaller.
    QApplication::sendEvent(&w, &down);
    EXPECT_LT(w.MainImage->y(), start.y());
    QKeyEvent pgdn(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    // Far more presses than the 1280-pixel page needs in a 400-pixel box, so what is measured is
    // the stop at the edge and not the size of one step. The page comes to rest at y = 380 - 1280
    // = -900.
    for (int i = 0; i < 40; ++i) QApplication::sendEvent(&w, &pgdn);
    // The bottom edge stops 20 pixels inside the box.
    EXPECT_EQ(w.MainImage->y() + w.MainImage->height(), 400 - 20);
    bool atlimit = false;
    // The page already rests at its lower limit, so even a small step further has to report it.
    // Callers can loop on atlimit to reach an end of the page.
    w.imagescroll(0, -16, atlimit);
    EXPECT_TRUE(atlimit);
    QKeyEvent pgup(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    for (int i = 0; i < 40; ++i) QApplication::sendEvent(&w, &pgup);
    EXPECT_EQ(w.MainImage->y(), 20);
    // With scrolling suppressed nothing moves.
    w.noscroll = true;
    w.imagescroll(0, -100, atlimit);
    EXPECT_EQ(w.MainImage->y(), 20);
}

// The desk is a tiled background, and it must travel by the same number of pixels as the page. If
// it were painted from a fixed origin, or old pixels were moved without repainting to match, the
// strip beside the page would show a seam.
TEST_F(Window, TheDeskUnderThePageMovesWithIt)
{
    letterpage();
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.resize(1500, 500);
    w.show();
    ASSERT_TRUE(w.setuppageimage());
    w.noscroll = false;
    // A step no tile height divides, by the page's own moves and by its scroll bar.
    constexpr int step = 13;
    for (const bool bars : {false, true}) {
        SCOPED_TRACE(bars ? "scroll bar" : "scroll step");
        // Each pass starts from wherever the last one left the page; both the picture and the
        // position are taken anew after the scroll bars are switched, since switching them may
        // itself change the view.
        w.setscrollbars(bars, false);
        const QImage before = w.ScrollBox1->grab().toImage();
        const QPoint start = w.MainImage->pos();
        ASSERT_GT(start.x(), 20) << "the page leaves a strip of desk on its left";
        bool atlimit = false;
        w.imagescroll(0, -step, atlimit);
        ASSERT_EQ(w.MainImage->pos(), start - QPoint(0, step));
        const QImage after = w.ScrollBox1->grab().toImage();
        int differing = 0;
        // The page went up by 13, so row y now has to show what row y + 13 showed before. The
        // bottom 20 rows and the 5 columns next to the page are left out, which keeps the
        // comparison to plain desk.
        for (int y = 0; y + step < before.height() - 20; ++y)
            for (int x = 0; x < start.x() - 5; ++x) differing += after.pixel(x, y) != before.pixel(x, y + step);
        EXPECT_EQ(differing, 0);
    }
}

// The point starts outside the 600 by 400 box and has to end at least 50 pixels from its top and
// bottom and 20 from its right edge. The request is remembered, so repeating it does not fight a
// user who has scrolled away since.
TEST_F(Window, BringsAPointIntoViewOnce)
{
    letterpage();
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.resize(600, 400);
    w.show();
    ASSERT_TRUE(w.setuppageimage());
    w.noscroll = false;
    const QPoint p(900, 1000);
    w.scrollpointintoview(p);
    const QPoint inbox = w.MainImage->mapTo(w.ScrollBox1, p);
    EXPECT_LE(inbox.y(), 400 - 50);
    EXPECT_GE(inbox.y(), 50);
    EXPECT_LE(inbox.x(), 600 - 20);
    // The same point again does nothing, even after the user scrolled.
    bool atlimit = false;
    w.imagescroll(0, 300, atlimit);
    const QPoint moved = w.MainImage->pos();
    // The scroll by 300 pushed the point from between 50 and 350 down to between 350 and 650, out
    // of the band it was brought into. A call that compared positions instead of remembering the
    // point would move the page back.
    w.scrollpointintoview(p);
    EXPECT_EQ(w.MainImage->pos(), moved);
}

using svtest::add;
using svtest::note;

// Two staves of a first page and one of a second, written by the program's
// own writer; no gutter, header or footer, so svrender's page is the window's.
void writesample(Tdocument &doc, Tsession &session, const std::string &file)
{
    Tscore &score = doc.score;
    resetscore(doc, session);
    initpresets();
    initscoreoptions(score.scoreoptions);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    createstavezero(score);
    // Staves 1 and 2 stand at 100 and 220 on page 1, stave 3 at 100 on page 2. The pitches that
    // depend on s differ from stave to stave, so one stave drawn in place of another would show in
    // a pixel comparison.
    for (int s = 1; s <= 3; ++s) {
        Tstaverecord &r = svtest::plainstave(score, s == 3 ? 100 : 100 + 120 * (s - 1), s == 3 ? 2 : 1);
        add(r, okclef, 30, r.sy).clef.clef = 0;
        Tobjectrecord &acc = add(r, okaccidental, 90, 0);
        acc.acc.ap = -2;
        acc.acc.atyp = 1;
        note(r, 100, -6 + s, 3).note.s = 0;
        note(r, 100, -2, 3).note.s = 0;
        Tobjectrecord &q1 = note(r, 150, 1, 4);
        Tobjectrecord &q2 = note(r, 180, 3 + s, 4);
        // The two notes refer to each other by object index, counted from 1. After the second is
        // added nobj is its own index: here q1 is object 5 and q2 object 6, so q1 gets 6 on its
        // right and q2 gets 5 on its left. This has to happen before the rest is added and nobj
        // moves on.
        q1.note.b_rt = uint8_t(r.nobj);
        q2.note.b_lf = uint8_t(r.nobj - 1);
        note(r, 220, 0, 3).note.rest = true;
        add(r, okbarline, 260, r.sy);
        note(r, 300, 2, 2);
        // The extents depend on what stands on the stave, so they are computed after the last
        // object and before the score is written.
        computestaveextents(score, r);
    }
    writepreparedscorefile(score, file, Tsavescope::whole(score));
}

// The same file goes down two roads: svrender, run as a process of its own, writes a PNG, and the
// window draws the page into its image. The two must agree in every pixel, for both pages of the
// sample.
TEST_F(Window, PageDrawnInTheWindowEqualsSvrender)
{
    QTemporaryDir dir;
    const QString sample = dir.filePath("sample.svq");
    writesample(doc, session, sample.toStdString());
    for (int page : {1, 2}) {
        const QString png = dir.filePath(QStringLiteral("page%1.png").arg(page));
        QProcess p;
        p.start(QStringLiteral(SV_SVRENDER), {sample, png, QStringLiteral("--page"), QString::number(page)});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Both pictures are brought to one pixel format before they are compared, so a difference
        // can come from the drawing but not from how the PNG was stored.
        const QImage expected = QImage(png).convertToFormat(QImage::Format_RGB32);

        // The score is opened afresh in each pass, since the page 1 pass moves the current stave
        // and shows a cursor. The window comes after it, because the size of its page image
        // follows from the opened score's page setup.
        ASSERT_TRUE(svtool::openscore(doc, session, sample.toStdString()));
        TMDIChild w(QStringLiteral("sample.svq"), owneddocument, ownedsession);
        ASSERT_TRUE(w.setuppageimage());
        w.shownpage = page;
        w.drawall(uint8_t(page));
        const QImage got = w.pageimage.image().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), expected.size());
        int differ = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) differ += got.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0) << "page " << page;
        // Two empty pages would also be equal, so one pixel is checked for ink. The same spot
        // serves both passes, as stave 1 on page 1 and stave 3 on page 2 both stand at 100.
        EXPECT_NE(got.pixel(300, 99) & 0xFFFFFF, 0xFFFFFFu) << "the stave is drawn";

        // A partial redraw of a stave band equals the full page.
        if (page == 1) {
            // The band redraw ends with the cursor shown, so the image first differs from the full
            // page. Once the cursor is taken off, anything still different would have come from
            // the partial redraw itself.
            session.currentstave = 2;
            w.redrawstavearea(2, 0);
            EXPECT_TRUE(w.cursorshown);
            EXPECT_NE(w.pageimage.image().convertToFormat(QImage::Format_RGB32), got);
            w.showeditcursor(false, false);
            EXPECT_EQ(w.pageimage.image().convertToFormat(QImage::Format_RGB32), got);
            // The layout tools ask the window to redraw what it shows.
            w.pageimage.canvas().setpixel(5, 5, 0);
            // The black pixel put at 5, 5 stands for stray ink. Equality afterwards shows that the
            // hook reached this window and that the page was cleared and drawn again, not drawn
            // over.
            layouthooks().redrawshownpage();
            EXPECT_EQ(w.pageimage.image().convertToFormat(QImage::Format_RGB32), got);
        }
    }
}

TEST_F(Window, PageNumberAndMarginInfo)
{
    letterpage();
    svtest::plainstave(score, 200, 2);
    score.scorepagecount = 3;
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    score.scoreoptions.withpn = true;
    score.scoreoptions.pnpos = 1; // top centre
    score.scoreoptions.pnstyle = 5;
    w.drawall(2);
    // Silver is looked for in the top 40 rows across the whole width, which ties the check to the
    // chosen position without fixing the shape or the exact place of the digits.
    int silverpixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < w.pageimage.width(); ++x) silverpixels += w.pageimage.canvas().pixel(x, y) == 0xC0C0C0;
    EXPECT_GT(silverpixels, 0) << "the page number in silver at the top";
    // Stave names in the margin only with the screen marks on; drawn in xor.
    const QImage plain = w.pageimage.image().copy();
    w.screenmarks = 1;
    w.drawall(2);
    EXPECT_NE(w.pageimage.image(), plain);
    // The information drawall has just added is drawn once more by hand, in the same colour and in
    // xor, and so cancels out. With another ink the pixels would not return to their old values.
    w.drawstaveinfo(1, Tink{invisiblecolour, true}, invisiblecolour);
    EXPECT_EQ(w.pageimage.image(), plain) << "drawn twice in xor it is gone";
}

// Adds to the Window fixture what the marks need: a letter page at 128 pixels per inch with one
// empty stave at 100, the cursor at x 200 and edit mode 1. A test that wants other objects puts
// them on that stave before drawing the page.
class Marks : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        setstavescale(score, 0.25);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
        svtest::plainstave(score, 100);
        session.currentstave = 1;
        session.cursorx = 200;
        session.editmode = 1;
    }
    // Gives the smallest rectangle round the pixels in which two images differ, or an empty one if
    // they are equal. It begins empty, and uniting an empty rectangle with the first differing
    // pixel gives just that pixel. The second image must be at least as large as the first.
    static QRect inkbox(const QImage &a, const QImage &b)
    {
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) box = box.united(QRect(x, y, 1, 1));
        return box;
    }
};

TEST_F(Marks, CursorShapesDrawnTwiceLeaveThePage)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    // copy() takes the pixels out into an image of their own. The tests that follow draw into the
    // window's page image and compare it with this, so the saved page must not change along with
    // it.
    const QImage page = w.pageimage.image().copy();
    for (int shape : {0, 1, 2}) {
        draweditcursor(score, 1, 200, shape, 2, cursorcolour);
        EXPECT_NE(w.pageimage.image(), page) << shape;
        draweditcursor(score, 1, 200, shape, 2, cursorcolour);
        EXPECT_EQ(w.pageimage.image(), page) << shape;
    }
}

TEST_F(Marks, EditCursorIsAnIBeamShownOnce)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();
    w.showeditcursor(true, false);
    const QImage shown = w.pageimage.image().copy();
    // The cursor is drawn in xor, so drawing it a second time would wipe it. The window has to
    // remember that it is shown and let the repeated call do nothing.
    w.showeditcursor(true, false);
    EXPECT_EQ(w.pageimage.image(), shown) << "a shown cursor is not drawn again";
    // Lines at -16..16 around sy 100: the I-beam spans 75..125, its bars 28
    // pixels wide (a line leaves out its last point).
    EXPECT_EQ(inkbox(shown, page), QRect(QPoint(186, 75), QPoint(213, 125)));
    EXPECT_EQ(w.cursordrawnx, 200);
    EXPECT_EQ(w.cursory, 100);
    w.showeditcursor(false, false);
    EXPECT_EQ(w.pageimage.image(), page);
    // The cursor was hidden just before, so the page is clean when the mode changes, and the
    // request to show it has to leave it so.
    session.editmode = 20;
    w.showeditcursor(true, false);
    EXPECT_EQ(w.pageimage.image(), page) << "no cursor in the Head mode";
}

TEST_F(Marks, TetherAndGhostRemoveThemselves)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();
    // The tether slants at 45 degrees: the point lies 30 above the stave, so it meets the stave 30
    // to the left, at 270, 100. The end at 300, 70 is not drawn, which is why the ink covers
    // columns 270 to 299 and rows 71 to 100.
    drawtether(score, 1, QPoint(300, 70));
    // 30 units above the stave: from 30 to the left on the stave's line.
    EXPECT_EQ(inkbox(w.pageimage.image(), page), QRect(QPoint(270, 71), QPoint(299, 100)));
    drawtether(score, 1, QPoint(300, 70));
    EXPECT_EQ(w.pageimage.image(), page);
    // Here the point is 90 above the stave, so the same slant would end at x = 40 - 90 = -50. The
    // line is held at the stave's left end instead, and its ink begins at column 20.
    drawtether(score, 1, QPoint(40, 10)); // the stave's left end is further right
    EXPECT_EQ(inkbox(w.pageimage.image(), page).left(), 20);
    drawtether(score, 1, QPoint(40, 10));

    Tobjectrecord ghost{};
    initobjectkind(ghost, oksymbol);
    ghost.x = 150;
    ghost.y = 90;
    ghost.sy = 10;
    // Two repeats at a distance of 20 make three copies, at 150, 170 and 190. The outer two are 40
    // apart, so with the width of a symbol added the ink has to be wider than 40.
    ghost.symbol.rep = 2;
    ghost.symbol.repx = 20;
    drawinsertionghost(score, session, ghost, 1, Tink{putativecolour, true});
    const QRect box = inkbox(w.pageimage.image(), page);
    EXPECT_GT(box.width(), 40) << "three copies 20 units apart";
    drawinsertionghost(score, session, ghost, 1, Tink{putativecolour, true});
    EXPECT_EQ(w.pageimage.image(), page);
}

// A ghost is passed in as a loose record and drawn in xor. Whatever its kind, a second drawing has
// to cover the same pixels as the first, and the stave has to hold no object afterwards.
TEST_F(Marks, GhostsOfEveryKindRemoveThemselves)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();
    struct Case {
        uint8_t kind;
        void (*fill)(Tobjectrecord &);
    };
    // Each entry gives a kind and a function that sets the fields this kind needs to draw
    // something. The lambdas capture nothing, so they can be held as plain function pointers.
    const Case cases[] = {
        {oknote, [](Tobjectrecord &o) { o.note.rest = true; }},
        {okclef, [](Tobjectrecord &) {}},
        {okkeysig, [](Tobjectrecord &o) { o.keysig.ks = 3; }},
        {oktimesig, [](Tobjectrecord &o) { o.timesig.top = 3, o.timesig.bot = 4; }},
        {okcommontime, [](Tobjectrecord &o) { o.sy = 0; }},
        {okbarline, [](Tobjectrecord &) {}},
        {okarpeggiando, [](Tobjectrecord &o) { o.arpeggio.ntw = 4; }},
        {oktempo, [](Tobjectrecord &o) { o.tempo.tdur = 2, o.tempo.tbpm = 96; }},
    };
    for (const Case &c : cases) {
        Tobjectrecord ghost{};
        initobjectkind(ghost, c.kind);
        ghost.x = 150;
        ghost.y = 100;
        c.fill(ghost);
        drawinsertionghost(score, session, ghost, 1, Tink{putativecolour, true});
        EXPECT_NE(w.pageimage.image(), page) << int(c.kind) << " draws something";
        drawinsertionghost(score, session, ghost, 1, Tink{putativecolour, true});
        EXPECT_EQ(w.pageimage.image(), page) << int(c.kind) << " drawn twice leaves the page";
        EXPECT_EQ(score.staves[1]->nobj, 0) << "the stave is left as it was";
    }
}

// A sign pending over stored music (a clef on the stave's clef, a key
// signature over notes) is wiped when it goes; the music under it stays.
TEST_F(Marks, APendingSignHiddenLeavesTheMusicItCovered)
{
    Tstaverecord &r = *score.staves[1];
    Tobjectrecord &clef = svtest::add(r, okclef, 30, r.sy);
    clef.sy = 3;
    // Four notes at 60, 72, 84 and 96. The key signature of the second case is placed at 60 and
    // the time signature of the third at 72, so both lie over stored notes.
    for (int i = 0; i < 4; ++i) svtest::note(r, 60 + 12 * i, -2 + i, 3);
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();
    struct Case {
        uint8_t kind;
        int32_t x;
        void (*fill)(Tobjectrecord &);
    } cases[] = {
        {okclef, 30, [](Tobjectrecord &o) { o.clef.clef = 1; }},
        {okkeysig, 60, [](Tobjectrecord &o) { o.keysig.ks = 5; }},
        {oktimesig, 72, [](Tobjectrecord &o) { o.timesig.top = 3, o.timesig.bot = 4; }},
    };
    for (const Case &c : cases) {
        initobjectkind(session.inserttemplate, c.kind);
        session.inserttemplate.x = int16_t(c.x);
        session.inserttemplate.y = r.sy;
        c.fill(session.inserttemplate);
        session.cursorx = c.x;
        session.inserting = true;
        w.showcurrentobject(true);
        EXPECT_NE(w.pageimage.image(), page) << int(c.kind) << " is shown";
        // The sign is hidden while session.inserting is still set, and the flag is cleared after
        // it. Hiding has to bring back the notes and the clef underneath as well as the stave
        // lines.
        w.showcurrentobject(false);
        session.inserting = false;
        // inkbox gives an empty rectangle when no pixel differs, so a failure here prints where
        // the lost or leftover ink lies.
        EXPECT_EQ(inkbox(w.pageimage.image(), page), QRect()) << int(c.kind) << " took stored ink with it";
    }
}

// The pending rest lives in session.inserttemplate and is drawn from there; the stave's object
// count stays at 0 throughout. With nothing stored at the cursor, hiding it returns the page
// exactly.
TEST_F(Marks, PendingRestGhostShownAndHidden)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();
    initobjectkind(session.inserttemplate, oknote);
    session.inserttemplate.note.rest = true;
    session.inserttemplate.x = 200;
    session.inserttemplate.y = 100;
    session.inserting = true;
    w.showcurrentobject(true);
    EXPECT_EQ(score.staves[1]->nobj, 0) << "the pending rest stays out of the stave";
    const QRect box = inkbox(w.pageimage.image(), page);
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(box.intersects(QRect(190, 80, 20, 40))) << "the ghost stands at the insertion point";
    w.showcurrentobject(false);
    EXPECT_EQ(w.pageimage.image(), page) << "hiding erases the rest, the stave lines come back";
    session.inserting = false;
}

// A pending note at the x of a stored one is shown as part of that chord, so hiding it takes the
// stored note's ink away too. That is why the page differs after hiding and is whole again only
// once drawall has run.
TEST_F(Marks, PendingNoteGhostJoinsItsChord)
{
    // A note already at the cursor; the pending note above it.
    Tstaverecord &r = *score.staves[1];
    r.nobj = 2;
    initobjectkind(r.objects[1], oknote);
    r.objects[1].x = 200;
    r.objects[1].y = 100;
    r.objects[1].note.s = 0;
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    r.nobj = 1;
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();
    initobjectkind(session.inserttemplate, oknote);
    session.inserttemplate.x = 200;
    session.inserttemplate.y = 84;
    session.inserttemplate.note.s = 0;
    session.inserting = true;
    w.showcurrentobject(true);
    // The stored note alone is counted: if the ghost needs a place among the stave's objects while
    // it is drawn, that must be undone before the call returns.
    EXPECT_EQ(r.nobj, 1) << "the pending note stays out of the stave";
    int putative = 0;
    for (int y = 0; y < w.pageimage.height(); ++y)
        for (int x = 150; x < 250; ++x) putative += w.pageimage.canvas().pixel(x, y) == putativecolour;
    EXPECT_GT(putative, 10) << "the pending note in the Putative colour";
    w.showcurrentobject(false);
    EXPECT_NE(w.pageimage.image(), page) << "hiding erases the whole chord at the cursor";
    session.inserting = false;
    r.nobj = 1;
    w.drawall(1);
    EXPECT_EQ(w.pageimage.image(), page);
}

TEST_F(Marks, FocusSelectionAndDragHighlightsRemoveThemselves)
{
    Tstaverecord &r = *score.staves[1];
    r.nobj = 2;
    initobjectkind(r.objects[1], okclef);
    r.objects[1].x = 60;
    r.objects[1].y = 100;
    initobjectkind(r.objects[2], okkeysig);
    r.objects[2].keysig.ks = -2;
    r.objects[2].x = 100;
    r.objects[2].y = 100;
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();

    session.focusstave = 1;
    session.focusobject = 2;
    w.showfocusobject(Tink{editcolour, true}, false);
    EXPECT_NE(w.pageimage.image(), page);
    w.showfocusobject(Tink{editcolour, true}, false);
    EXPECT_EQ(w.pageimage.image(), page) << "focus";
    // Stave 1 is on page 1, so with page 2 shown its focus has nothing to mark. The call sets both
    // focus fields to -1 and draws nothing; drawing it would leave ink on the wrong page.
    w.shownpage = 2;
    w.showfocusobject(Tink{editcolour, true}, false);
    EXPECT_EQ(session.focusstave, -1) << "a focus off the shown page is dropped";
    EXPECT_EQ(session.focusobject, -1);
    EXPECT_EQ(w.pageimage.image(), page);
    w.shownpage = 1;

    // Selection entries count from 1, so three are allotted for two objects and entry 0 stays
    // unused. selectioncount holds 2, the number of real entries and not the length of the vector.
    session.selection.assign(3, Tselectionentry{});
    session.selection[1] = {1, 1, 0};
    session.selection[2] = {1, 2, 0};
    session.selectioncount = 2;
    drawselection(score, session, Tink{selectingcolour, true});
    EXPECT_NE(w.pageimage.image(), page);
    drawselection(score, session, Tink{selectingcolour, true});
    EXPECT_EQ(w.pageimage.image(), page) << "selection";
    // Index 3 lies past selectioncount and also past the vector, whose last index is 2. The count
    // has to be tested before the entry is read.
    drawselectedobject(score, session, 3, Tink{selectingcolour, true}); // past the count: nothing
    EXPECT_EQ(w.pageimage.image(), page);

    // The dragged object is drawn in mode 6 and left out in mode 1, although editobject still
    // names object 1 in both. The mode decides, not the index alone.
    session.editmode = 6;
    session.editobject = 1;
    drawdraggedobject(score, session, Tink{editcolour, true});
    EXPECT_NE(w.pageimage.image(), page);
    drawdraggedobject(score, session, Tink{editcolour, true});
    EXPECT_EQ(w.pageimage.image(), page) << "dragged object";
    session.editmode = 1;
    drawdraggedobject(score, session, Tink{editcolour, true});
    EXPECT_EQ(w.pageimage.image(), page) << "only while dragging in the Edit mode";
    session.selectioncount = 0;
}

TEST_F(Marks, CurveAnchorMarksInTheAnchorColour)
{
    Tstaverecord &r = *score.staves[1];
    r.nobj = 1;
    initobjectkind(r.objects[1], okcurve);
    r.objects[1].x = 250;
    r.objects[1].y = 60;
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    // The colour is a setting shared by the whole program, so it has to be set before the marks
    // are drawn. Plain green is then counted in a 20 by 20 square round the curve's position at
    // 250, 60.
    anchorcolour = 0x00FF00;
    drawcurveanchors(score, 1);
    int green = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 240; x < 260; ++x) green += w.pageimage.canvas().pixel(x, y) == 0x00FF00;
    EXPECT_GT(green, 0);
}

TEST_F(Marks, PreviewPageRunsTheWhiteOutAndFrontPasses)
{
    // A clef under a white-out rectangle: in the Preview mode the white-out
    // hides it, unless the clef is drawn in front.
    Tstaverecord &r = *score.staves[1];
    r.nobj = 2;
    initobjectkind(r.objects[1], okclef);
    r.objects[1].x = 60;
    r.objects[1].y = 100;
    initobjectkind(r.objects[2], okdrawobject);
    r.objects[2].x = 40;
    r.objects[2].y = 60;
    r.objects[2].draw = Tdrawdata{true, true, 0, 2, 60, 80};
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    // Counts pixels of the ink colour in a box. It reads the window's canvas each time it is
    // called, so the same function serves after each redraw. The bounds are inclusive, since
    // QRect's right and bottom are its last column and row.
    auto darkin = [&](QRect box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += w.pageimage.canvas().pixel(x, y) == inkcolour;
        return n;
    };
    const QRect inside(45, 65, 50, 70);
    session.editmode = empreview;
    w.drawall(1);
    EXPECT_EQ(darkin(inside), 0) << "the white-out covers clef and stave lines";
    // The bit is added with an or, so the clef's other flags stay as they are. Nothing else
    // changes between the two drawings; the ink that appears is therefore the clef drawn after the
    // white-out.
    r.objects[1].gaset |= 0x80;
    w.drawall(1);
    EXPECT_GT(darkin(inside), 20) << "a front object stands over the white-out";
    session.editmode = 1;
}

TEST_F(Marks, CursorPreviewShapes)
{
    // The preview draws on any canvas, so a bare bitmap is enough and no window is needed. The
    // limits match the I-beam on the page: centred at 50, 50 it starts 25 above, at row 25, and 14
    // to the left, at column 36.
    Bitmap b(100, 100);
    drawcursorpreview(b.canvas(), 50, 50, 0, 1, 0);
    QRect box;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (b.canvas().pixel(x, y) != 0xFFFFFF) box = box.united(QRect(x, y, 1, 1));
    EXPECT_EQ(box.top(), 25);
    EXPECT_EQ(box.left(), 36);
    EXPECT_GE(box.bottom(), 74);
}

} // namespace

namespace {

using namespace sv;

// Page 0 stands for the header and footer view. At 128 pixels per inch the half-inch header strip
// takes rows 0 to 63, so row 30 lies inside it and row 300 in the grey area below.
TEST_F(Window, HeaderFooterPageShowsItsHelp)
{
    setstavescale(score, 0.25);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(0);
    Canvas &c = w.pageimage.canvas();
    // White header strip, grey music area, help text written on it.
    EXPECT_EQ(c.pixel(300, 30), papercolour);
    EXPECT_EQ(c.pixel(5, 300), 0xC0C0C0u);
    int dark = 0;
    // The search begins 40 pixels below the 64-pixel header strip and looks for pure black, which
    // neither the strip nor the grey area has as its background.
    for (int y = 64 + 40; y < 64 + 200; ++y)
        for (int x = 0; x < w.pageimage.width(); ++x) dark += c.pixel(x, y) == 0;
    EXPECT_GT(dark, 100);
}

TEST_F(Window, BarCheckMarkStandsOverTheBar)
{
    letterpage();
    Tstaverecord &r = svtest::plainstave(score, 200);
    // The count is raised before it is used as an index because objects count from 1. The bar
    // lines become objects 1, 2 and 3, in order of x.
    for (int x : {100, 200, 300}) {
        Tobjectrecord &b = r.objects[++r.nobj];
        initobjectkind(b, okbarline);
        b.x = int16_t(x);
        b.y = 200;
    }
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    barcheckgrouping = 0;
    // Marks the bar between objects 1 and 2 of stave 1, whose lines stand at 100 and 200. The
    // middle is 150, and the mark has to stay clear of both lines; a mark over the next bar would
    // be centred near 250.
    drawbarcheckmark(score, session, 1, 1, 2, false);
    QRect box;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
            if (w.pageimage.canvas().pixel(x, y) == warningcolour) box = box.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), 150, 6);
    EXPECT_GT(box.left(), 105);
    EXPECT_LT(box.right(), 195);
}

} // namespace

namespace {

TEST_F(Window, RulersTickEveryTenthOfAnInch)
{
    setstavescale(score, 0.25); // 128 pixels per inch
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(w.setuppageimage());
    w.rulerinches = true;
    w.showrulers(true, true);
    EXPECT_TRUE(w.panRulerT->isVisible());
    EXPECT_EQ(w.ScrollBox1->geometry().topLeft(), QPoint(25, 25));
    Canvas &top = w.rulertop.canvas();
    // The top ruler is 25 pixels longer than the page is wide, the same 25 by which the scroll box
    // moves right and down while the rulers are shown. Hiding the rulers has to give that space
    // back.
    EXPECT_EQ(w.rulertop.width(), w.pageimage.width() + 25);
    // Whole inch 20 long, half inch 15, tenth 10.
    EXPECT_EQ(top.pixel(128, 19), 0x008000u);
    EXPECT_EQ(top.pixel(128 + 64, 14), 0x008000u);
    EXPECT_NE(top.pixel(128 + 64, 16), 0x008000u);
    EXPECT_EQ(top.pixel(13, 9), 0x008000u); // round(12.8)
    EXPECT_NE(top.pixel(13, 11), 0x008000u);
    // The scales move with the page.
    w.noscroll = false;
    bool atlimit = false;
    w.imagescroll(0, -100, atlimit);
    // The left ruler takes the page's own y. If it did not follow each scroll, its inches would no
    // longer stand beside the part of the page they measure.
    EXPECT_EQ(w.ImrulerL->y(), w.MainImage->y());
    w.showrulers(false, false);
    EXPECT_EQ(w.ScrollBox1->geometry().topLeft(), QPoint(0, 0));
}

} // namespace

namespace {

TEST_F(Window, RedrawOfChangedSystemsEqualsAFullPage)
{
    letterpage();
    for (int s = 1; s <= 3; ++s) {
        Tstaverecord &r = svtest::spanstave(score, 100 * s);
        Tobjectrecord &b = r.objects[++r.nobj];
        initobjectkind(b, okbarline);
        b.x = int16_t(100 + 50 * s);
        b.y = r.sy;
    }
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    const QImage full = w.pageimage.image().copy();
    // A stray mark over stave 2 goes when its selected object's system is redrawn.
    drawthickline(200, 190, 260, 210, 3, Tink{0, false});
    // One entry, again after an unused entry 0, names object 1 of stave 2. The stray line crosses
    // that stave at 200, so the redraw has to find the right system from the selection alone.
    session.selection.assign(2, Tselectionentry{});
    session.selection[1] = Tselectionentry{2, 1, 0};
    session.selectioncount = 1;
    w.redrawchanged();
    // Equality with the full page asks for two things: the stray line is gone, and the redrawn
    // band joins its surroundings without a gap or a doubled line. The selection itself survives
    // the redraw.
    EXPECT_EQ(w.pageimage.image(), full);
    EXPECT_EQ(session.selectioncount, 1);
}

} // namespace

namespace {

// The staves stand 200 apart in a box 300 high, so most of them are out of view at any time.
// visiblecursorstave returns false when the current stave can stay, and otherwise true with a
// better one in its argument.
TEST_F(Window, CursorStaveStaysOnAVisibleStave)
{
    letterpage();
    for (int s = 1; s <= 4; ++s) {
        svtest::spanstave(score, 200 * s);
    }
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.resize(600, 300);
    w.show();
    ASSERT_TRUE(w.setuppageimage());
    w.noscroll = false;
    w.shownpage = 1;
    session.currentstave = 1;
    uint16_t s = 0;
    EXPECT_FALSE(w.visiblecursorstave(s)) << "the cursor stave is in view";
    bool atlimit = false;
    w.imagescroll(0, -520, atlimit); // stave 1 above the box now
    ASSERT_TRUE(w.isabovetheview(0, score.staves[1]->maxy));
    ASSERT_TRUE(w.visiblecursorstave(s));
    // After the scroll staves 1 and 2 begin above the box and stave 3 is the first whose top is in
    // view. The two checks below state that as a rule: the chosen stave starts in view, and the
    // one before it does not.
    EXPECT_EQ(s, 3);
    EXPECT_FALSE(w.isabovetheview(0, score.staves[s]->miny));
    EXPECT_TRUE(w.isabovetheview(0, score.staves[s - 1]->miny));
    // The wheel moves the cursor stave along.
    w.imagescroll(0, 400, atlimit);
    // The cursor is put on a stave at 800, far below the box. The wheel then moves the page down,
    // and its handler has to fetch the cursor back to a stave the user can see.
    session.currentstave = 4;
    QWheelEvent up(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &up);
    ASSERT_TRUE(w.isbelowtheview(0, score.staves[4]->miny));
    EXPECT_EQ(session.currentstave, 1) << "the lowest stave still in view";
}

} // namespace

namespace {

TEST_F(Window, MarginInfoAndCoreRequests)
{
    letterpage();
    for (int s = 1; s <= 2; ++s) {
        svtest::spanstave(score, 150 + 150 * (s - 1), s);
    }
    score.staves[1]->stype = 1;
    score.staves[1]->xpose = -12;
    score.staves[1]->sname = "Kit";
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();
    w.screenmarks = 1;
    w.drawstaveinfo(1, Tink{0, true}, 0xFF);
    const QImage marked = w.pageimage.image().copy();
    int name = 0, mark = 0;
    // Both bands are compared with the unmarked page, so stave lines within them count for
    // nothing. The first ends at row 124, above the top stave line at 134; the second starts at
    // 165, beside the lowest line at 166.
    for (int y = 0; y < 150 - 16 - 29 + 20; ++y)
        for (int x = 0; x < 200; ++x) name += marked.pixel(x, y) != page.pixel(x, y);
    for (int y = 165; y < 200; ++y)
        for (int x = 20; x < 60; ++x) mark += marked.pixel(x, y) != page.pixel(x, y);
    EXPECT_GT(name, 20) << "name and (Drum kit) above the stave";
    EXPECT_GT(mark, 5) << "the transposition arrow below";
    w.drawstaveinfo(1, Tink{0, true}, 0xFF);
    EXPECT_EQ(w.pageimage.image(), page);

    // Core code asks the window to show a stave's page and to redraw a page.
    uihooks().gotostave(2);
    // Stave 2 is on page 2, so going to it has to turn the page, move the current stave and show
    // the cursor together. Drawing page 1 afterwards turns back and leaves the cursor hidden.
    EXPECT_EQ(w.shownpage, 2);
    EXPECT_EQ(session.currentstave, 2);
    EXPECT_TRUE(w.cursorshown);
    uihooks().drawpage(1);
    EXPECT_EQ(w.shownpage, 1);
    EXPECT_FALSE(w.cursorshown);
    EXPECT_EQ(uihooks().currentpage(), 1);
}

} // namespace

namespace {

TEST_F(Window, PreviewOfAPage)
{
    setstavescale(score, 0.25);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    // Forty pixels per inch make the letter page 340 by 440, which is the size of the bitmap the
    // preview is drawn into below.
    previewscale = 40;
    for (int s = 1; s <= 2; ++s) {
        Tstaverecord &r = svtest::plainstave(score, 200 + 100 * (s - 1));
        r.join = s == 1;
    }
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    Bitmap preview(340, 440);
    w.drawheaderfooterview(1, preview, true, false);
    int blue = 0, red = 0;
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 340; ++x) {
            blue += preview.canvas().pixel(x, y) == 0xFF0000u;
            red += preview.canvas().pixel(x, y) == 0x0000FFu;
        }
    EXPECT_GT(blue, 100) << "stave lines";
    EXPECT_GT(red, 20) << "stave ends";
    // Line 1 of the first stave at its y in the music rectangle.
    const Tpreviewrects rects = previewrects(score, 340, true);
    // previewpoint turns a place on the page, here x 100 on the first stave's line at 200, into a
    // pixel of the preview's music rectangle. Testing that pixel checks where the line falls,
    // which the counts above do not.
    const QPoint p = previewpoint(score, 100, 200, rects.music);
    EXPECT_EQ(preview.canvas().pixel(p.x(), p.y()), 0xFF0000u);
    // The second call draws into the same bitmap with the last argument true. The same pixel
    // turning from the outline's colour to black shows that the earlier picture was replaced.
    w.drawheaderfooterview(1, preview, true, true);
    EXPECT_EQ(preview.canvas().pixel(p.x(), p.y()), 0u) << "black with details";
}

} // namespace
