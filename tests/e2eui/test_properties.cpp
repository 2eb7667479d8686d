// The real program on a virtual display: a note of the example clicked,
// Edit > Properties..., its length changed in the note dialog, OK, saved;
// the saved document differs from the example in that note's length only.
#include "../support/scoretest.h"
#include "e2esupport.h"
#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {
using Properties = svtest::Scoretest;
} // namespace

namespace {

// The document read as the program reads it and written out as plain text,
// one line per entry, the save time and the machine's memory left out.
std::vector<std::string> documentlines(sv::Tdocument &doc, sv::Tsession &session, const QString &file)
{
    std::vector<std::string> lines;
    if (!svtool::openscore(doc, session, file.toStdString())) return lines;
    std::istringstream in(sv::writepreparedscoretext(doc.score, "x.svq", sv::Tsavescope::whole(doc.score)));
    std::string line;
    while (std::getline(in, line))
        if (line.find(" datestamp ") == std::string::npos && line.find(" memory ") == std::string::npos)
            lines.push_back(line);
    return lines;
}

// The first note (not a rest) of stave 1 longer than a breve: its index.
int firstnote(const sv::Tscore &score)
{
    const sv::Tstaverecord &r = *score.staves[1];
    for (int i = 1; i <= r.nobj; ++i)
        if (r.objects[i].typ == sv::oknote && !r.objects[i].note.rest && r.objects[i].note.d > 0) return i;
    return 0;
}

TEST_F(Properties, NoteLengthChangedThroughTheNoteDialogIsAllThatIsSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QString original = home.path() + QStringLiteral("/original.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    ASSERT_TRUE(QFile::copy(score, original));
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(doc, session, original.toStdString()));
    const int k = firstnote(doc.score);
    ASSERT_GT(k, 0) << "the example's first stave has no note";
    const sv::Tobjectrecord target = doc.score.staves[1]->objects[k];

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QPoint at = editor.at;
    const QString window = QStringLiteral("^Scorevane - ");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString dialog = QStringLiteral("^Note Attributes$");
    ASSERT_TRUE(focuswindow(d, window));

    // The program's own save of the example as it stands is what the edit is
    // compared with: opening names staves and numbers bars.
    const QByteArray example = [&] {
        QFile f(score);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitfor([&] {
        QFile f(score);
        return f.open(QIODevice::ReadOnly) && f.readAll() != example;
    })) << "Ctrl+S did not save the unchanged example";
    const std::vector<std::string> before = documentlines(doc, session, score);
    ASSERT_FALSE(before.empty());

    // A click on the note's head puts the focus on it; Edit > Properties...
    // then shows the note dialog.
    const QPoint head = at + QPoint(target.x + 2, target.y);
    ASSERT_TRUE(xdotool(d, {QStringLiteral("mousemove"), QString::number(head.x()), QString::number(head.y())}));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+e"), QStringLiteral("p")}));
    ASSERT_TRUE(waitforwindow(d, dialog)) << "Edit > Properties... showed no note dialog";
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT")) screenshot(d, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));

    // One value longer in the Duration list, then OK.
    ASSERT_TRUE(focuswindow(d, dialog));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+d"), QStringLiteral("Up"), QStringLiteral("alt+k")}));
    ASSERT_TRUE(waitfor([&] { return !windowshown(d, dialog); })) << "OK did not close the dialog";
    ASSERT_TRUE(waitforwindow(d, modified)) << "the change did not mark the score modified";
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";

    const std::vector<std::string> after = documentlines(doc, session, score);
    ASSERT_EQ(after.size(), before.size()) << "objects came or went";
    ASSERT_GE(doc.score.staves[1]->nobj, k);
    const sv::Tobjectrecord &changed = doc.score.staves[1]->objects[k];
    EXPECT_EQ(changed.typ, sv::oknote);
    EXPECT_EQ(changed.x, target.x);
    EXPECT_EQ(changed.note.d, target.note.d - 1) << "the note is one value longer";
    std::vector<size_t> differing;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) differing.push_back(i);
    for (size_t i : differing) std::printf("was: %s\nnow: %s\n", before[i].c_str(), after[i].c_str());
    EXPECT_EQ(differing.size(), 1u) << "only the note's own entry changed";
}

} // namespace
