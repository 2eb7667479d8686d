// An ABC tune imported in the window is tidied as it loads: the clean-up
// the import queues (neaten the whole score, right-justified) has run by
// the time the page shows.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
using AbcNeaten = svtest::Scoretest;
} // namespace

namespace {

// How far each stave's last barline stands from the stave's right end.
std::vector<int> shortfalls(sv::Tdocument &doc, sv::Tsession &session, const QString &file)
{
    std::vector<int> out;
    if (!svtool::openscore(doc, session, file.toStdString())) return out;
    for (int s = 1; s <= doc.score.stavecount; ++s) {
        int last = 0;
        for (int k = 1; k <= doc.score.staves[s]->nobj; ++k)
            if (doc.score.staves[s]->objects[k].typ == sv::okbarline) last = doc.score.staves[s]->objects[k].x;
        out.push_back(doc.score.staves[s]->maxx - last);
    }
    return out;
}

TEST_F(AbcNeaten, AnImportedTuneIsNeatenedAndJustifiedAsItLoads)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString tune = home.path() + QStringLiteral("/tune.abc");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_FIXTURES "/abc-two-short-lines.abc"), tune));
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray original = bytes(tune);
    ASSERT_FALSE(original.contains('\r')) << "the tune should have the system's own line ends";

    // The driver takes the Import ABC command's own way: what it writes is
    // what the window must show.
    const QString driven = home.path() + QStringLiteral("/driven.svq");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVABC), {tune, driven}), 0);
    const std::vector<int> bydriver = shortfalls(doc, session, driven);
    ASSERT_EQ(bydriver.size(), 2u);

    Scoresession editor;
    ASSERT_EQ(editor.startempty(home.path()), QString());
    const QString &d = editor.display.display();

    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane$")));
    ASSERT_EQ(importabcfile(d, tune), QString());
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^ABC import$"))) << "no ABC window for a one-tune file";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^ABC import$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    const QString withscore = QStringLiteral("^Scorevane - \\[.*Two Lines\\.SVQ\\]$");
    ASSERT_TRUE(waitforwindow(d, withscore)) << "the tune did not open";
    const QString shot = home.path() + QStringLiteral("/screen.png");
    ASSERT_TRUE(waitforpaper(editor.program, d, shot)) << "no page was drawn";

    const QStringList shown = shownwindows(d, withscore);
    ASSERT_EQ(shown.size(), 1);
    const QString converted = windowtitle(d, shown.front()).section(QStringLiteral(" - ["), 1).chopped(1);
    QFile::remove(converted);
    ASSERT_TRUE(focuswindow(d, withscore));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforfile(converted)) << "Save wrote nothing";
    const std::vector<int> after = shortfalls(doc, session, converted);
    ASSERT_EQ(after.size(), 2u);
    for (int gap : after) EXPECT_LT(gap, 20) << "each line reaches the right end";
    EXPECT_EQ(bytes(tune), original) << "the import changed the user's ABC file";
    EXPECT_EQ(after, bydriver) << "the driver and the window agree";
}

} // namespace
