// Loading a score into a new window: a document, a template that cannot
// be read, a new score; and the start-up timer closing the window when the
// document cannot be read.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "../support/recordbuilders.h"
#include "../support/savedtext.h"
#include "../support/scriptedhooks.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documents/templates.h"
#include "layout/objectextents.h"
#include "layout/partcopies.h"
#include "layout/reflowhooks.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

namespace {

using namespace sv;

// Also records what the window asked of the frame.
class Framehooks : public svtest::Scriptedhooks {
public:
    // Page numbers in the order the window asked for them, so back() is the page shown last.
    std::vector<int32_t> pages;
    int statuslines = 0, toolstatus = 0;
    void showpage(int32_t page) override { pages.push_back(page); }
    void showstatusline() override { ++statuslines; }
    void showtoolstatus() override { ++toolstatus; }
};

// Each test sets the globals that loading reads, such as openeddocumentpath, templatelist or
// isnewscore, and only then builds its own window on the stack.
class Load : public svtest::Scoretest {
protected:
    // A member of the fixture, so it outlives the window that each test body creates and destroys.
    Framehooks hooks;
    // Much of the state here is global and survives from one test to the next in the same process,
    // so everything loading touches is put back before the test body sets its own inputs.
    void SetUp() override
    {
        initpresets();
        resetscore(doc, session);
        resetscramble();
        resetprogramstate();
        // Both modes start at emnothing, so a test that finds emmusic after loadscore() knows that
        // loading switched it.
        session.editmode = session.previouseditmode = emnothing;
        resetdrawstate();
        resetscorewindowstate();
        resettoolstate(session);
        resetpartcopies();
        resettemplates();
        // Set after the resets so that none of them can overwrite it.
        userlevel = 2;
    }
    void TearDown() override
    {
        undoclose(doc.journal);
        resetdrawstate();
        resetscore(doc, session);
        resetpartcopies();
    }
};

// Runs the svrender tool as a separate process and reads back the PNG it wrote. A tool that does
// not start, needs more than 60 seconds or exits with a non-zero code gives a null image, which
// the caller has to test for before comparing pixels.
QImage svrender(const QString &doc, int page, const QString &png)
{
    QProcess p;
    p.start(QStringLiteral(SV_BUILD_DIR "/tests/tools/svrender"), {doc, png, QStringLiteral("--page"), QString::number(page)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QImage();
    // The window's image is converted to the same format, so the two can be compared by raw pixel
    // value.
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

TEST_F(Load, ADocumentShowsItsFirstPageAsSvrenderDrawsIt)
{
    QTemporaryDir dir;
    const QString doc = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
    const QImage expected = svrender(doc, 1, dir.filePath(QStringLiteral("page1.png")));
    ASSERT_FALSE(expected.isNull());

    // The path reaches loadscore() through this global; the name passed to the window is not a
    // full path and could not locate the file.
    openeddocumentpath = doc.toStdString();
    TMDIChild w(QStringLiteral("minuet.svq"), owneddocument, ownedsession);
    w.resize(1000, 800);
    ASSERT_TRUE(w.loadscore());
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_EQ(w.shownpage, 1);
    EXPECT_FALSE(w.modified());
    EXPECT_FALSE(w.hintsshown);
    EXPECT_EQ(dragtoplimit, -2147483647);
    EXPECT_EQ(score.stavecount, 4);
    EXPECT_FALSE(w.ToolBar1->isHidden());
    EXPECT_GT(score.scoreoptions.platewidth, 0);
    // The page image is exactly as wide as the plate, which is why score coordinates such as
    // cursorx and sy serve directly as pixel positions below.
    EXPECT_EQ(score.scoreoptions.platewidth, w.pageimage.width());
    ASSERT_FALSE(hooks.pages.empty());
    EXPECT_EQ(hooks.pages.back(), 1) << "the frame's page tabs show page 1";
    EXPECT_GT(hooks.statuslines, 0);

    // The insertion point stands at the start of stave 1, shown: a key
    // typed now has a place on the page.
    EXPECT_TRUE(w.cursorshown);
    // Taken while the cursor is still drawn. It is hidden right afterwards because the full
    // comparison with svrender's page further down tolerates no differing pixel.
    const QImage withcursor = w.pageimage.image().convertToFormat(QImage::Format_RGB32);
    w.showeditcursor(false, false);
    const int cx = session.cursorx, sy = score.staves[1]->sy;
    int marked = 0;
    // Counts differing pixels in a box 33 wide and 61 high around the insertion point. The box has
    // to lie inside both images for pixel() to be valid.
    for (int y = sy - 30; y <= sy + 30; ++y)
        for (int x = cx - 16; x <= cx + 16; ++x) marked += withcursor.pixel(x, y) != expected.pixel(x, y);
    EXPECT_GT(marked, 40) << "the cursor is drawn around the insertion point";
    // A note typed at once stands clear of the opening signatures, not under the clef.
    int signs = 0;
    const Tstaverecord &first = *score.staves[1];
    // Objects are numbered from 1. The loop stops at the first note, so a clef or signature change
    // later in the stave is not counted among the opening signs.
    for (int k = 1; k <= lastobject(first) && first.objects[k].typ != oknote; ++k)
        if (first.objects[k].typ == okclef || first.objects[k].typ == okkeysig || first.objects[k].typ == oktimesig) {
            ++signs;
            // Compared with the right edge of the sign, not its x, since a cursor between the two
            // would still stand on the sign.
            EXPECT_GT(session.cursorx, objectrightx(score, 1, k, false)) << "object " << k;
        }
    // Also proves that the loop above met something to check; with no signs found, its
    // expectations would pass without testing anything.
    EXPECT_EQ(signs, 3) << "the minuet opens with clef, key and time";

    // The window's page holds the printable area less header and footer:
    // the top of svrender's page.
    const QImage got = w.pageimage.image().convertToFormat(QImage::Format_RGB32);
    // Equal widths and a height no greater than svrender's keep each expected.pixel() call in the
    // loop below in range. Rows of the expected page below the window's last row are not looked
    // at.
    ASSERT_EQ(got.width(), expected.width());
    ASSERT_LE(got.height(), expected.height());
    int differ = 0, ink = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            differ += got.pixel(x, y) != expected.pixel(x, y);
            // The mask drops the alpha byte: white reads as 0xFFFFFFFF in this format and becomes
            // 0xFFFFFF. The ink count keeps two blank pages from passing as a match.
            ink += (got.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(ink, 1000) << "the music is drawn";

    // A second tick of the start-up timer does not load again.
    const int32_t moved = score.staves[1]->sy += 7;
    // The shift by 7 exists only in memory, so reading the file again would undo it. The repeated
    // call still has to report success.
    EXPECT_TRUE(w.loadscore());
    EXPECT_EQ(score.staves[1]->sy, moved) << "not read again";
}

// Opening stores the layout drawing reads, once: every beamed note's stem
// resolved and its beam point stored, on every stave; showing the pages
// then leaves what Save writes as it was right after opening.
TEST_F(Load, OpeningStoresTheBeamsLayoutAndPagingKeepsIt)
{
    openeddocumentpath = SV_SOURCE_DIR "/examples/minuet.svq";
    TMDIChild w(QStringLiteral("minuet.svq"), owneddocument, ownedsession);
    w.resize(1000, 800);
    ASSERT_TRUE(w.loadscore());
    int beamed = 0;
    // Staves and objects both count from 1, so the upper bounds are inclusive and stave 0 is left
    // out.
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const Tnotedata &n = score.staves[s]->objects[k].note;
            // A note with neither a left nor a right beam count is unbeamed and has no beam point
            // to check.
            if (score.staves[s]->objects[k].typ != oknote || (n.b_lf == 0 && n.b_rt == 0)) continue;
            ++beamed;
            // Only 0 and 1 count as resolved stem directions; a value of 2 or more means the
            // direction was still left open.
            EXPECT_LT(n.s, 2) << "stave " << s << " object " << k << ": stem resolved";
            EXPECT_NE(n.fbx, 0) << "stave " << s << " object " << k << ": beam point stored";
        }
    EXPECT_GT(beamed, 0);
    // The snapshot is taken before the first page change, so any layout that paging stores or
    // alters shows up as a difference in the saved text.
    const std::string opened = svtest::savedtext(score);
    for (int page = 1; page <= int(score.scorepagecount); ++page) w.gotopage(uint16_t(page), true);
    EXPECT_EQ(svtest::firstdifference(opened, svtest::savedtext(score)), "none");
}

// A one-stave score with a text, saved as if on a screen of twice this
// one's resolution.
QString writefinerscore(Tdocument &doc, Tsession &session, const QString &folder)
{
    Tscore &score = doc.score;
    resetscore(doc, session);
    initscoreoptions(score.scoreoptions);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    createstavezero(score);
    Tstaverecord &r = svtest::plainstave(score, 100);
    // Raising nobj first puts the text in the slot after the last object, which keeps the
    // numbering from 1.
    Tobjectrecord &t = r.objects[++r.nobj];
    initobjectkind(t, oktext);
    t.x = 100;
    t.y = 60;
    t.text.text = "Andante";
    // The size the test follows: 12 stays 12 when the user declines and becomes 24 when the user
    // accepts.
    score.scorefonts[0] = Tscorefont{true, "Arial", 12, 0, 0, 0};
    const QString path = folder + QStringLiteral("/finer.svq");
    writepreparedscorefile(score, path.toStdString(), Tsavescope::whole(score));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    // Latin-1 maps each byte to one character and back, so the rest of the file is rewritten
    // unchanged.
    QString text = QString::fromLatin1(f.readAll());
    f.close();
    const QRegularExpression ppi(QStringLiteral("screenppi (\\d+);"));
    const QRegularExpressionMatch m = ppi.match(text);
    if (!m.hasMatch()) return QString();
    // Only the digits are replaced: a file that says 96 would then say 192. The offsets come from
    // the match on this same text, so nothing may edit it in between.
    text.replace(m.capturedStart(1), m.capturedLength(1), QString::number(2 * m.captured(1).toInt()));
    if (!f.open(QIODevice::WriteOnly)) return QString();
    // WriteOnly has emptied the old file, so no remains of it follow the new text. The data is
    // flushed and the file closed when f goes out of scope, before the caller opens the path.
    f.write(text.toLatin1());
    // Empties the score again, so that what the caller sees after loading came from the file and
    // not from the building above.
    resetscore(doc, session);
    return path;
}

TEST_F(Load, FontSizeWarningForAScoreFromAnotherScreen)
{
    QTemporaryDir dir;
    const QString path = writefinerscore(doc, session, dir.path());
    ASSERT_FALSE(path.isEmpty());
    // Each answer gets a fresh score and a new window, because a second loadscore() on a loaded
    // window would not read the file again.
    for (int answer : {mrno, mryes}) {
        resetscore(doc, session);
        // Without this, messages[0] in the second round would still be the warning from the first.
        hooks.messages.clear();
        openeddocumentpath = path.toStdString();
        TMDIChild w(QStringLiteral("finer.svq"), owneddocument, ownedsession);
        hooks.answers = {answer};
        ASSERT_TRUE(w.loadscore());
        // The fonts this computer lacks may be reported after it.
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages[0].heading, "Font size warning");
        EXPECT_EQ(hooks.messages[0].buttons, mbyes | mbno | mbhelp);
        EXPECT_NE(hooks.messages[0].text.find("Shall I modify the sizes"), std::string::npos);
        // The file claims twice this screen's resolution, so accepting doubles the size, 12 to 24.
        EXPECT_EQ(score.scorefonts[0].size, answer == mryes ? 24 : 12);
        EXPECT_EQ(score.scoreoptions.scorefont.size, score.scorefonts[0].size) << "the score options take font 0";
    }
}

TEST_F(Load, UnreadableTemplateStartsAnEmptyScore)
{
    templatelist = {templateline("Piano trio", "/nonexistent/trio.svq")};
    // A readable document is offered as well: had loading fallen back to it, the score would have
    // the minuet's 4 staves and not 1.
    openeddocumentpath = SV_SOURCE_DIR "/examples/minuet.svq";
    TMDIChild w(QStringLiteral("NoName1.SVQ"), owneddocument, ownedsession);
    // An index into templatelist, here its only line.
    w.templatechoice = 0;
    ASSERT_TRUE(w.loadscore());
    bool templateerror = false;
    // The whole list is searched, since other messages may be reported during the same load.
    for (const Tmessagerequest &m : hooks.messages)
        if (m.heading == "Template error") {
            templateerror = true;
            EXPECT_EQ(m.text, "Error on reading template. Loading without template.");
            EXPECT_EQ(m.kind, mterror);
        }
    EXPECT_TRUE(templateerror);
    EXPECT_EQ(score.stavecount, 1) << "one empty system, not the document";
    EXPECT_EQ(score.staves[1]->nobj, 0);
    EXPECT_EQ(session.editmode, emmusic);
}

// Every template the chooser lists opens: one without a description is
// listed by its name, and a long name is taken whole.
TEST_F(Load, EveryListedTemplateOpens)
{
    QTemporaryDir dir;
    const QString bare = dir.filePath(QStringLiteral("Menuett.SVT"));
    const QString deep = dir.filePath(QStringLiteral("Menuett f\u00fcr Streichquartett und Klavier, ") + QString(100, QLatin1Char('x')) +
                                      QStringLiteral(".SVT"));
    for (const QString &file : {bare, deep})
        ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), file));
    // The file name alone is 145 characters, or 146 bytes because the umlaut takes two in UTF-8,
    // so this holds wherever the temporary folder lies.
    ASSERT_GT(deep.toUtf8().size(), 144);
    const std::vector<std::string> lines = {readtemplatetitle(bare.toStdString()),
                                            templateline("Menuett", deep.toStdString())};
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        resetscore(doc, session);
        hooks.messages.clear();
        templatelist = {line};
        // With no document path set, the four staves expected below can only come from the
        // template.
        openeddocumentpath.clear();
        TMDIChild w(QStringLiteral("NoName1.SVQ"), owneddocument, ownedsession);
        w.templatechoice = 0;
        ASSERT_TRUE(w.loadscore());
        for (const Tmessagerequest &m : hooks.messages) EXPECT_NE(m.heading, "Template error") << m.text;
        EXPECT_EQ(score.stavecount, 4) << "the template's staves, not one empty stave";
    }
}

TEST_F(Load, NewScoreIsOneEmptyStaveOnPageOne)
{
    isnewscore = true;
    // Set after SetUp's resets and before the window exists, so the new score is laid out on a
    // known page whatever the default was.
    defaultpagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    TMDIChild w(TMDIChild::newscorecaption(), owneddocument, ownedsession);
    ASSERT_TRUE(w.loadscore());
    ASSERT_EQ(score.stavecount, 1);
    EXPECT_EQ(score.staves[1]->sy, 67);
    EXPECT_EQ(score.staves[1]->minx, 25);
    EXPECT_EQ(score.staves[1]->maxx, score.scoreoptions.platewidth - 5);
    EXPECT_EQ(score.staves[1]->pagen, 1);
    EXPECT_EQ(score.scoreoptions.proximity, 5);
    EXPECT_EQ(score.scoreoptions.tempo, 120);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("NoName1.SVQ"));
    // The stave is drawn: five lines between 67 - 16 and 67 + 16.
    int lines = 0;
    // Walks down column 100, well to the right of the stave's start at 25, from y 47 to 87,
    // counting pixels that are not paper. Each line has to be one pixel thick there and nothing
    // else may cross the column for the sum to be 5.
    for (int y = 67 - 20; y <= 67 + 20; ++y) lines += w.pageimage.canvas().pixel(100, y) != papercolour;
    EXPECT_EQ(lines, 5);
}

TEST_F(Load, StartUpTimerClosesTheWindowWhenTheDocumentCannotBeRead)
{
    openeddocumentpath = "/nonexistent/lost.svq";
    TMDIChild w(QStringLiteral("lost.svq"), owneddocument, ownedsession);
    w.show();
    EXPECT_TRUE(w.activatetimer->isActive()) << "started with the window";
    EXPECT_EQ(w.activatetimer->interval(), 200);
    // Calls the handler directly instead of waiting 200 ms, so the result can be checked at once
    // without an event loop.
    w.activatetimerTimer();
    EXPECT_FALSE(w.activatetimer->isActive());
    EXPECT_FALSE(w.isVisible());
    // The window object w still exists here, so the null comes from closing it and not from its
    // destruction.
    EXPECT_EQ(scorewindow(), nullptr);
    ASSERT_FALSE(hooks.messages.empty()) << "the reader said why";
}

} // namespace

// Reflow music from the Tools menu re-breaks the loaded score and shows its
// first page, drawn once; outside the Music mode the command does nothing.
TEST_F(Load, ReflowMusicCommandRebreaksTheScoreAndShowsPageOne)
{
    // Stands in for the user: counts how often it is asked, picks scheme 0 and returns 1. A count
    // of 0 shows that the command stopped before reaching the dialog.
    struct Firstscheme : Treflowdialogs {
        int asked = 0;
        int choosescheme(const Tscore &, const Treflowchoice &choice, int &chosen) override
        {
            ++asked;
            chosen = 0;
            return 1;
        }
    } dialogs;
    installreflowdialogs(&dialogs);
    openeddocumentpath = SV_SOURCE_DIR "/examples/minuet.svq";
    TMDIChild w(QStringLiteral("minuet.svq"), owneddocument, ownedsession);
    w.resize(1000, 800);
    ASSERT_TRUE(w.loadscore());
    const uint16_t before = score.stavecount;

    session.editmode = emtext;
    w.action(QStringLiteral("acReflow"))->trigger();
    EXPECT_EQ(dialogs.asked, 0) << "only in the Music mode";
    EXPECT_EQ(score.stavecount, before);

    session.editmode = emmusic;
    hooks.pages.clear();
    // pagesdrawn keeps running from loading onwards, so only the difference across the command is
    // meaningful.
    const uint32_t drawn = w.pagesdrawn;
    w.action(QStringLiteral("acReflow"))->trigger();
    // dialogs is a local object, so the installed pointer has to be cleared before the test
    // returns.
    installreflowdialogs(nullptr);
    EXPECT_EQ(w.pagesdrawn - drawn, 1u) << "the reflowed score is drawn once, at page 1";
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_NE(score.stavecount, before) << "the first scheme re-breaks the score into another number of systems";
    EXPECT_EQ(w.shownpage, 1);
    EXPECT_EQ(w.action(QStringLiteral("acReflow"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F7")));
}
