// The real program on a virtual display: a slur placed with the mouse from
// one note of the example to the next, a text typed above the first stave,
// both saved and read back from the file.
#include "../support/scoretest.h"
#include "e2esupport.h"
#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
using Editinplace = svtest::Scoretest;
} // namespace

namespace {

// The first two notes of stave 1, left to right.
bool twonotes(const sv::Tscore &score, QPoint &a, QPoint &b)
{
    std::vector<QPoint> found;
    const sv::Tstaverecord &r = *score.staves[1];
    for (int i = 1; i <= r.nobj && found.size() < 2; ++i) {
        const sv::Tobjectrecord &o = r.objects[i];
        if (o.typ == sv::oknote && !o.note.rest && (found.empty() || o.x > found.back().x() + 10))
            found.emplace_back(o.x, o.y);
    }
    if (found.size() < 2) return false;
    a = found[0];
    b = found[1];
    return true;
}

TEST_F(Editinplace, SlurAndTextPlacedOnThePageAreSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull()) << "the example was not copied or not drawn";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    QPoint first, second;
    ASSERT_TRUE(twonotes(doc.score, first, second)) << "the example has no two notes on its first stave";
    const int sy = doc.score.staves[1]->sy;
    const int curvesbefore = [this] {
        int n = 0;
        for (int i = 1; i <= doc.score.staves[1]->nobj; ++i) n += doc.score.staves[1]->objects[i].typ == sv::okcurve;
        return n;
    }();

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QPoint at = editor.at;
    const QString window = QStringLiteral("^Scorevane - ");
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    ASSERT_TRUE(focuswindow(d, window));

    // The curve tool, then a point above each note head; a point placed
    // draws its anchor mark (the score changes only when the curve ends), and
    // a second click at the same place is ignored, so the first click is
    // repeated until the tool has it.
    const QPoint p1 = at + first + QPoint(0, -14), p2 = at + second + QPoint(0, -14);
    const auto clickat = [&](QPoint p, const char *button) {
        return xdotool(d, {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}) &&
               xdotool(d, {QStringLiteral("click"), QString::fromLatin1(button)});
    };
    ASSERT_TRUE(presskeys(d, {"F12"}));
    const QImage unmarked = settledscreen(d, home.path() + QStringLiteral("/unmarked.png"));
    ASSERT_FALSE(unmarked.isNull());
    const auto anchormarked = [&] {
        const QImage now = settledscreen(d, home.path() + QStringLiteral("/marked.png"));
        for (int y = p1.y() - 3; y <= p1.y() + 3; ++y)
            for (int x = p1.x() - 3; x <= p1.x() + 3; ++x)
                if (now.valid(x, y) && unmarked.valid(x, y) && now.pixel(x, y) != unmarked.pixel(x, y)) return true;
        return false;
    };
    ASSERT_TRUE(waitfor([&] { return clickat(p1, "1") && anchormarked(); }, 30000, 500))
        << "the curve tool took no point";
    EXPECT_FALSE(windowshown(d, modified)) << "a curve in hand leaves the score as it was";
    ASSERT_TRUE(clickat(p2, "1"));
    ASSERT_TRUE(clickat(p2, "3")) << "the right button ends the curve";
    ASSERT_TRUE(waitforwindow(d, modified)) << "the curve made is a change of the score";

    // A text on the cursor stave, above its lines.
    ASSERT_TRUE(presskeys(d, {"quotedbl"}));
    // Ctrl+Space types a hard space: one text of two words.
    ASSERT_TRUE(typetext(d, QStringLiteral("dolce")));
    ASSERT_TRUE(presskeys(d, {"ctrl+space"}));
    ASSERT_TRUE(typetext(d, QStringLiteral("assai")));
    ASSERT_TRUE(presskeys(d, {"Return", "ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT")) screenshot(d, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const sv::Tstaverecord &r = *doc.score.staves[1];
    std::vector<int> anchors;
    const sv::Tobjectrecord *text = nullptr;
    for (int i = 1; i <= r.nobj; ++i) {
        const sv::Tobjectrecord &o = r.objects[i];
        if (o.typ == sv::okcurve && std::abs(o.y - (first.y() - 14)) <= 1 && o.x == first.x() && o.curve.c_rt)
            for (int k = i; k != 0 && anchors.size() < 10; k = r.objects[k].curve.c_rt) anchors.push_back(r.objects[k].x);
        if (o.typ == sv::okfulltext && o.ftext.fstr.view() == std::string("dolce\x1E" "assai")) text = &o;
    }
    std::printf("slur from (%d, %d) to (%d, %d) on the screen; %zu anchors saved\n", p1.x(), p1.y(), p2.x(), p2.y(),
                anchors.size());
    EXPECT_EQ(anchors, (std::vector<int>{first.x(), second.x()})) << "the slur runs from the first note to the second";
    int curves = 0;
    for (int i = 1; i <= r.nobj; ++i) curves += r.objects[i].typ == sv::okcurve;
    EXPECT_EQ(curves, curvesbefore + 2);
    std::string texts;
    for (int i = 1; i <= r.nobj; ++i)
        if (r.objects[i].typ == sv::okfulltext) texts += "[" + std::string(r.objects[i].ftext.fstr.view()) + "]";
    ASSERT_NE(text, nullptr) << "the typed text with its hard space is not in the saved file: " << texts;
    EXPECT_LT(text->y, sy - 16) << "the text stands above the stave";
}

} // namespace
