// The real program on a virtual display: in the text tool, a size picked
// from the tool bar's list with the mouse leaves the keys to the page, so
// what is typed next lands on the page, and Escape ends the tool.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"
#include "model/objectpoints.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
using Texttool = svtest::Scoretest;
} // namespace

namespace {

// The light fields of the tool bar's lists (font, then size) on the row
// below the menu bar: their middles, left to right.
std::vector<QPoint> toolbarlists(const QImage &screen)
{
    for (int y = 20; y < 70; ++y) {
        std::vector<QPoint> lists;
        int start = -1;
        for (int x = 0; x < 700; ++x) {
            const bool white = qGray(screen.pixel(x, y)) >= 243; // lighter than the bar
            if (white && start < 0) start = x;
            if (!white && start >= 0) {
                if (x - start >= 25) lists.emplace_back((start + x) / 2, y);
                start = -1;
            }
        }
        if (lists.size() >= 2) return lists;
    }
    return {};
}

// Whether a text of the saved score holds the words.
bool scoretext(sv::Tdocument &doc, sv::Tsession &session, const QString &path, const std::string &words)
{
    if (!svtool::openscore(doc, session, path.toStdString())) return false;
    for (int s = 0; s <= doc.score.stavecount; ++s)
        for (int k = 1; doc.score.staves[s] && k <= doc.score.staves[s]->nobj; ++k)
            if (sv::rawobjecttext(doc.score, uint16_t(s), k).find(words) != std::string::npos) return true;
    return false;
}

TEST_F(Texttool, TypingAfterPickingASizeLandsOnThePage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_FALSE(scoretext(doc, session, score, "Qzx"));
    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QString window = QStringLiteral("^Scorevane - ");
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"F9"}));
    std::vector<QPoint> lists;
    ASSERT_TRUE(waitfor([&] { return (lists = toolbarlists(screenshot(d, editor.shot))).size() >= 2; }))
        << "no font lists on the tool bar";
    // The size list: one size down from the one shown.
    ASSERT_TRUE(xdotool(d, {"mousemove", QString::number(lists[1].x()), QString::number(lists[1].y())}));
    ASSERT_TRUE(xdotool(d, {"click", "1"}));
    QThread::msleep(500); // the list drops down on the click
    ASSERT_TRUE(presskeys(d, {"Down", "Return"}));
    ASSERT_TRUE(typetext(d, QStringLiteral("Qzx")));
    ASSERT_TRUE(presskeys(d, {"Return"}));
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    ASSERT_TRUE(waitforwindow(d, modified)) << "the typed text did not reach the page";
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";
    EXPECT_TRUE(scoretext(doc, session, score, "Qzx")) << "the typed text is not in the score";

    // Escape ends the tool: the letter typed next is a note again.
    ASSERT_TRUE(presskeys(d, {"F9"}));
    ASSERT_TRUE(typetext(d, QStringLiteral("Wv")));
    ASSERT_TRUE(presskeys(d, {"Escape", "c", "space"}));
    EXPECT_TRUE(waitforwindow(d, modified, 10000)) << "Escape did not end the text tool";
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";
    EXPECT_FALSE(scoretext(doc, session, score, "Wv")) << "the abandoned text was kept";
}

} // namespace
