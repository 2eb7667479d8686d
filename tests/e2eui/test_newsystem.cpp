// The real program on a virtual display: Ctrl+N appends one system, a copy
// of the last one, and the saved file holds it.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"
#include "model/systems.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
using Newsystem = svtest::Scoretest;
} // namespace

namespace {

TEST_F(Newsystem, CtrlNAppendsOneSystem)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    // The program later saves over this copy, so its owner needs write permission whatever mode
    // the file came with.
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    uint16_t first = 0, last = 0;
    // Passing the last stave's number gives the range of the last system. With four staves and a
    // last system of 3 to 4, lastsystem is 2 and the saved file must hold 6.
    sv::systemextent(doc.score, doc.score.stavecount, first, last);
    // Kept as plain numbers because reopening the score below refills doc.
    const int staves = doc.score.stavecount, lastsystem = last - first + 1;

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+n"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$")))
        << "Ctrl+N changed nothing";
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    // The pattern wants the bracket straight after the name, so the modified title cannot match
    // and the file is read only once the title has changed back.
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$"))) << "Ctrl+S saved nothing";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(doc.score.stavecount, staves + lastsystem);
}

} // namespace
