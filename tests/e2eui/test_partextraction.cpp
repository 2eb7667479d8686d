// The real program on a virtual display: Tools > Part extraction run to
// its end on a voice-and-piano song whose piano staves have two names. The
// parts are written; the open score is as it was saved and not modified:
// saved again, it reads back the same, line for line.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
using Partextraction = svtest::Scoretest;
} // namespace

namespace {

// The saved document, read as the program reads it and written plainly
// (the program may save it scrambled), but for the lines that tell the time
// and the machine's memory.
QByteArray savedscore(sv::Tdocument &doc, sv::Tsession &session, const QString &file)
{
    if (!QFile::exists(file) || !svtool::openscore(doc, session, file.toStdString())) return {};
    const std::string text =
        sv::writepreparedscoretext(doc.score, file.toStdString(), sv::Tsavescope::whole(doc.score));
    QByteArray out;
    for (const QByteArray &line : QByteArray::fromStdString(text).split('\n'))
        if (!line.contains(" datestamp ") && !line.contains(" memory ")) out += line + '\n';
    return out;
}

// Ctrl+S, and the file written anew.
bool saved(const QString &d, const QString &file)
{
    const QDateTime before = QFileInfo(file).lastModified();
    if (!presskeys(d, {"ctrl+s"})) return false;
    const bool written = waitfor([&] { return QFileInfo(file).lastModified() != before; });
    QThread::msleep(500);
    return written;
}

// The files named so anywhere under the folder.
int filesnamed(const QString &folder, const QString &name)
{
    int n = 0;
    for (QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++n;
    return n;
}

TEST_F(Partextraction, TheOpenScoreStaysAsSavedAndUnmodified)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/song.SVQ");
    ASSERT_TRUE(copyfixture(QStringLiteral("voice-and-piano-key-change-plain.svq"), score));

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score), QString());
    const QString &d = editor.display.display();
    const QString unmodified = QStringLiteral("^Scorevane - .*song\\.SVQ\\]$");
    ASSERT_TRUE(waitforwindow(d, unmodified));

    // The score as the program saves it before the extraction.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(saved(d, score)) << "not saved";
    const QByteArray before = savedscore(doc, session, score);
    ASSERT_FALSE(before.isEmpty());

    ASSERT_TRUE(presskeys(d, {"alt+t", "e", "Return"})); // Set... shares the E
    QString wizard;
    ASSERT_TRUE(waitfor([&] { return !(wizard = findbox(d, QStringLiteral("^Part Extraction Wizard$"))).isEmpty(); }))
        << "Tools, Part extraction showed no wizard";
    ASSERT_TRUE(focuswindowid(d, wizard));
    ASSERT_TRUE(presskeys(d, {"alt+n", "alt+n", "alt+n", "alt+n"}));
    // Start once the last page has the keyboard: a press while the pages
    // still turn is lost. No global object on the voice's stave: extract
    // anyway; the piano's lower stave is made one part with the upper.
    const auto question = [&] { return !findbox(d, QStringLiteral("^Scorevane$")).isEmpty(); };
    ASSERT_TRUE(waitfor([&] { return presskeys(d, {"alt+s"}) && waitfor(question, 3000, 200); }, 60000, 0))
        << "Start asked nothing";
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+y")}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")}));
    ASSERT_TRUE(waitfor([&] { return filesnamed(home.path(), QStringLiteral("song (Piano).SVQ")) == 1; }))
        << "no piano part written";
    EXPECT_EQ(filesnamed(home.path(), QStringLiteral("song (Voice).SVQ")), 1);
    ASSERT_TRUE(focuswindowid(d, wizard));
    // Finished!, then Close, which has the keyboard. Finished! shows only once
    // the run has ended, which may be after the files are there: a press
    // before it is lost, so press again until the wizard goes.
    const auto wizardgone = [&] { return !windowshown(d, QStringLiteral("^Part Extraction Wizard$")); };
    ASSERT_TRUE(waitfor([&] { return presskeys(d, {"alt+f", "space"}) && waitfor(wizardgone, 3000, 200); }, 60000, 0))
        << "the wizard stayed";

    EXPECT_TRUE(waitforwindow(d, unmodified, 3000)) << "the score is marked modified";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(saved(d, score)) << "not saved after the extraction";
    const QByteArray after = savedscore(doc, session, score);
    EXPECT_TRUE(after.contains("sname \"Left hand\"")) << "the piano's lower stave was renamed";
    EXPECT_EQ(after.toStdString(), before.toStdString());
}

} // namespace
