// The real program on a virtual display, as a first-time user meets it:
// the File menu's Open (refused while a score is open), Close, Export to
// PDF and the ABC import.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

namespace {
using FileMenu = svtest::Scoretest;
} // namespace

namespace {

// With a score open the main window's title carries the file in brackets, so a window titled just
// Scorevane is then a message box. With no score open that bare title is the main window's own.
// The tests tell the two states apart by this.
const QString withscore = QStringLiteral("^Scorevane - \\[");

// The environment has to be set before start, as a running process keeps the one it was given.
// True means only that the process runs, not that a window is up, so callers wait for the
// introduction box next.
bool startfresh(QProcess &program, const QString &display, const QString &home, const QStringList &arguments)
{
    program.setProcessEnvironment(freshuserenvironment(display, home));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SV_QUENBY8), arguments);
    return program.waitForStarted(10000);
}

// The reference picture of a score, drawn by the separate renderer. A failed run or an unreadable
// PNG both give a null image, which callers must check before comparing it with the screen.
QImage rendered(const QString &score, const QString &png)
{
    if (QProcess::execute(QStringLiteral(SV_SVRENDER), {score, png}) != 0) return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// The page count is the highest page number on any stave, so it does not depend on the order of
// the staves. The file is loaded into the caller's document, replacing what it held; 0 means it
// could not be opened or has no staves.
int scorepages(sv::Tdocument &doc, sv::Tsession &session, const QString &file)
{
    if (!svtool::openscore(doc, session, file.toStdString())) return 0;
    int pages = 0;
    for (int s = 1; s <= doc.score.stavecount; ++s)
        if (doc.score.staves[s]) pages = std::max<int>(pages, doc.score.staves[s]->pagen);
    return pages;
}

// Takes what follows the six characters of "Pages:", so "Pages:   2" gives "2". A missing tool, a
// timeout or a bad exit code gives an empty string, which never equals a number written out and so
// fails the comparison.
QString pdfinfopages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) return {};
    for (const QByteArray &line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:")) return QString::fromLatin1(line.mid(6)).trimmed();
    return {};
}

// One run of the program carries all the steps, and each starts from the windows the last one
// left. A box still open would take the next keys, so each is answered before the menu is used
// again.
TEST_F(FileMenu, OpenIsRefusedWithAScoreOpenCloseMakesRoomAndThePdfOpens)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/minuet.svq");
    const QString other = home.path() + QStringLiteral("/one.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_FIXTURES "/one-note-plain.svq"), other));
    const QImage page = rendered(score, home.path() + QStringLiteral("/page1.png"));
    ASSERT_FALSE(page.isNull());

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    // Declared after the display and the process, so it runs before either is destroyed, also when
    // an ASSERT returns early.
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startfresh(program, d, home.path(), {score}));
    ASSERT_TRUE(dismissintroduction(program, d)) << "no introduction box for a first-time user";
    QImage screen;
    QPoint at;
    ASSERT_TRUE(waitforscore(program, d, home.path() + QStringLiteral("/screen.png"), page, screen, at))
        << "the score is not on the screen";

    // File | Export | Export to PDF: Yes to the question, a name in the
    // dialog, OK to the report; then the desktop opens the document.
    const QString pdf = home.path() + QStringLiteral("/minuet.pdf");
    ASSERT_TRUE(focuswindow(d, withscore));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("e"), QStringLiteral("p")}));
    ASSERT_TRUE(waitforwindowcount(d, QStringLiteral("^Scorevane$"), 1)) << "no question before the export";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Save As$"))) << "no file dialog for the PDF";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Save As$")));
    ASSERT_TRUE(typetext(d, pdf));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforfile(pdf)) << "no PDF written";
    ASSERT_TRUE(waitforwindowcount(d, QStringLiteral("^Scorevane$"), 1)) << "no report of the PDF's size";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    const QString opened = home.path() + QStringLiteral("/opened.txt");
    ASSERT_TRUE(waitforfile(opened)) << "the PDF was not handed to the desktop";
    QFile log(opened);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString handed = QString::fromUtf8(log.readAll()).trimmed();
    EXPECT_TRUE(handed.endsWith(pdf)) << handed.toStdString();
    EXPECT_EQ(pdfinfopages(pdf), QString::number(scorepages(doc, session, score)));

    // File | Open with the score open is refused with a box; the score stays.
    ASSERT_TRUE(waitforwindowcount(d, QStringLiteral("^Scorevane$"), 0));
    ASSERT_TRUE(focuswindow(d, withscore));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("o")}));
    ASSERT_TRUE(waitforwindowcount(d, QStringLiteral("^Scorevane$"), 1)) << "Open said nothing";
    // Looked for only once the refusal box is up; any earlier, a dialog merely slow to appear
    // would go unnoticed.
    EXPECT_TRUE(shownwindows(d, QStringLiteral("^Scorevane Open File$")).isEmpty());
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindowcount(d, QStringLiteral("^Scorevane$"), 0));
    // The pattern wants the bracket straight after the extension, so a title ending in
    // "(modified)]" would not match: the score is still open and also unchanged.
    EXPECT_EQ(shownwindows(d, QStringLiteral("minuet\\.svq\\]$")).size(), 1);

    // Ctrl+F4 closes the unchanged score without a question; Open then opens another.
    ASSERT_TRUE(focuswindow(d, withscore));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+F4")}));
    // Here the one bare title should be the main window itself. A question box over an open score
    // would count as one too, which the next check rules out.
    ASSERT_TRUE(waitforwindowcount(d, QStringLiteral("^Scorevane$"), 1)) << "Ctrl+F4 did not close the score";
    EXPECT_TRUE(shownwindows(d, withscore).isEmpty());
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("o")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane Open File$"))) << "Open showed no dialog";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane Open File$")));
    ASSERT_TRUE(typetext(d, other));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[.*one\\.svq\\]$"))) << "the other score did not open";
    ASSERT_TRUE(waitforpaper(program, d, home.path() + QStringLiteral("/screen.png")))
        << "the other score's page is not on the screen";

    ASSERT_TRUE(focuswindow(d, withscore));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(program.waitForFinished(30000)) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(FileMenu, AbcTuneImportedFromTheFileMenuIsOnThePage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString tune = home.path() + QStringLiteral("/tune.abc");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_FIXTURES "/abc-one-tune-scale-and-chord.abc"), tune));

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    // No file is passed, so the program comes up without a score and its main window has the bare
    // title.
    ASSERT_TRUE(startfresh(program, d, home.path(), {}));
    ASSERT_TRUE(dismissintroduction(program, d)) << "no introduction box for a first-time user";

    // File | Import ABC, the tune's file, OK in the ABC window.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane$")));
    const QString failed = importabcfile(d, tune);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^ABC import$"))) << "no ABC window for a one-tune file";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^ABC import$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[.*Scale\\.SVQ( \\(modified\\))?\\]$")))
        << "the tune did not open";

    // The window reads the converted file and lets it go; saved again,
    // it is what the window shows, notes and all.
    const QStringList shown = shownwindows(d, withscore);
    // Exactly one, so that the title read next is surely that of the imported tune.
    ASSERT_EQ(shown.size(), 1);
    const QString title = windowtitle(d, shown.front());
    // The queued neaten may already have marked the score modified.
    QString converted = title.section(QStringLiteral(" - ["), 1).chopped(1);
    // The suffix is 11 characters with its leading space. "Scorevane - [/a/Scale.SVQ (modified)]"
    // is first cut to "/a/Scale.SVQ (modified)" and here to "/a/Scale.SVQ".
    if (converted.endsWith(QStringLiteral(" (modified)"))) converted.chop(11);
    ASSERT_TRUE(converted.endsWith(QStringLiteral("/Scale.SVQ"))) << title.toStdString();
    const QString shot = home.path() + QStringLiteral("/screen.png");
    ASSERT_TRUE(waitforpaper(program, d, shot)) << "no page was drawn";
    // With the import's own file gone, a file under this name can only come from the save below.
    // The page is waited for first, so the score has been read by then.
    QFile::remove(converted);
    ASSERT_TRUE(focuswindow(d, withscore));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforfile(converted)) << "Save wrote nothing";
    const QImage page = rendered(converted, home.path() + QStringLiteral("/page1.png"));
    ASSERT_FALSE(page.isNull());
    QImage screen;
    QPoint at;
    // An EXPECT, so the notes in the saved file are still counted when the picture does not match.
    EXPECT_TRUE(waitforpage(program, d, shot, page, screen, at)) << "the tune's page is not on the screen";
    ASSERT_TRUE(svtool::openscore(doc, session, converted.toStdString()));
    // Must hold before stave 1 is read below; staves and objects both count from 1.
    ASSERT_EQ(doc.score.stavecount, 1);
    int notes = 0;
    // Each note of a chord is an object of its own, so the chord adds three to the scale's eight.
    for (int k = 1; k <= doc.score.staves[1]->nobj; ++k) notes += doc.score.staves[1]->objects[k].typ == sv::oknote;
    EXPECT_EQ(notes, 11) << "a scale of eight and a chord of three";
}

} // namespace
