// The real program on a virtual display: music typed into a new score at
// the default settings never overprints, and Redraw page finds nothing stale
// on the page the typing left, which is the score as the page renderer
// draws it with the edit cursor standing beside the music.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {
using Typing = svtest::Scoretest;
} // namespace

namespace {

QImage render(const QString &score, const QString &png)
{
    if (QProcess::execute(QStringLiteral(SV_SVRENDER), {score, png}) != 0) return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// The page columns the ink of each note column of stave 1 covers, each
// column (its notes and rests and their accidentals) drawn alone by the
// page renderer.
std::vector<std::pair<int, int>> columnspans(sv::Tscore &score, const QString &folder)
{
    sv::Tstaverecord &r = *score.staves[1];
    const auto kept = std::make_unique<sv::Tstaverecord>(r);
    auto drawn = [&](auto wanted, const QString &name) {
        r = *kept;
        for (int k = 1; k <= r.nobj; ++k)
            if (!wanted(k)) r.objects[k].typ = sv::oknothing;
        const QString file = folder + QStringLiteral("/") + name;
        sv::writepreparedscorefile(score, (file + QStringLiteral(".svq")).toStdString(), sv::Tsavescope::whole(score));
        return render(file + QStringLiteral(".svq"), file + QStringLiteral(".png"));
    };
    const QImage lines = drawn([](int) { return false; }, QStringLiteral("lines"));
    std::vector<int> xs;
    for (int k = 1; k <= kept->nobj; ++k)
        if (kept->objects[k].typ == sv::oknote && (xs.empty() || xs.back() != kept->objects[k].x))
            xs.push_back(kept->objects[k].x);
    std::vector<std::pair<int, int>> spans;
    for (const int x : xs) {
        const QImage one = drawn(
            [&](int k) {
                const sv::Tobjectrecord &o = kept->objects[k];
                if (o.typ == sv::oknote) return o.x == x;
                if (o.typ != sv::okaccidental) return false;
                for (int j = 1; j <= kept->nobj; ++j) {
                    const sv::Tobjectrecord &n = kept->objects[j];
                    if (n.typ == sv::oknote && n.x == x && (o.x == x || n.note.nalink == k)) return true;
                }
                return false;
            },
            QStringLiteral("column%1").arg(x));
        int left = INT32_MAX, right = -1;
        for (int y = 0; y < one.height() && one.size() == lines.size(); ++y)
            for (int px = 0; px < one.width(); ++px)
                if (one.pixel(px, y) != lines.pixel(px, y)) {
                    left = std::min(left, px);
                    right = std::max(right, px);
                }
        spans.emplace_back(left, right);
    }
    r = *kept;
    return spans;
}

TEST_F(Typing, TypedColumnsStayApartAndRedrawFindsNothingStale)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString saved = home.path() + QStringLiteral("/typed.svq");

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startwithoutscore(program, programenvironment(d, home.path())));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane$"))) << "the frame did not appear";
    settledscreen(d, home.path() + QStringLiteral("/frame.png"));
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("n")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[NoName1"))) << "File, New opened no score";
    settledscreen(d, home.path() + QStringLiteral("/new.png"));

    // Quavers down the stave with their stems up, semiquavers, dotted notes,
    // accidentals before notes and a rest, each stored with Space.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"Home", "5", "g", "space", "f", "space", "e", "space", "d", "space", "c", "space", "6",
                             "d", "space", "e", "space", "f", "space", "5", "g", "period", "space", "a", "space", "s",
                             "c", "space", "c", "space", "v", "b", "space", "b", "space", "4", "a", "period", "space",
                             "5", "z", "space", "g", "space", "x", "f", "space", "f", "space", "6", "e", "space"}));
    const QImage typed = settledscreen(d, home.path() + QStringLiteral("/typed.png"));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+v"), QStringLiteral("r")})); // View, Redraw page
    const QImage redrawn = settledscreen(d, home.path() + QStringLiteral("/redrawn.png"));

    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane file save$"))) << "Save asked for no name";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane file save$")));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), saved}));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[.*typed\\.svq\\]$"))) << "not saved";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(program.waitForFinished(20000)) << "Exit did not end the program";

    // The page on the screen: the redraw changed nothing, and from the
    // stave's top down (above it the screen shows the stave's name) it is
    // the renderer's page but for the one cursor mark, an I-beam 28 units wide
    // and its pen.
    ASSERT_TRUE(svtool::openscore(doc, session, saved.toStdString()));
    ASSERT_EQ(doc.score.stavecount, 1);
    const int top = doc.score.staves[1]->sy - 30;
    const QImage page = render(saved, home.path() + QStringLiteral("/page.png"));
    ASSERT_FALSE(page.isNull());
    QPoint at;
    ASSERT_TRUE(findpage(redrawn, page, at)) << "the page is not on the screen";
    int stale = 0;
    QRect cursor;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QPoint s = QPoint(x, y) + at;
            if (!redrawn.rect().contains(s)) continue;
            stale += typed.pixel(s) != redrawn.pixel(s);
            if (y >= top && redrawn.pixel(s) != page.pixel(x, y)) cursor |= QRect(x, y, 1, 1);
        }
    EXPECT_EQ(stale, 0) << "typing left marks that Redraw page took away";
    EXPECT_LE(cursor.width(), 32) << "more than the cursor differs from the renderer's page";
    EXPECT_GT(cursor.width(), 0) << "the cursor is shown";

    const std::vector<std::pair<int, int>> spans = columnspans(score, home.path());
    ASSERT_EQ(spans.size(), 17u);
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_GT(spans[i].first, spans[i - 1].second + 1)
            << "column " << i << " at " << spans[i].first << " meets the one before, ending at " << spans[i - 1].second;
}

} // namespace
