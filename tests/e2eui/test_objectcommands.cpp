// The real program on a virtual display: the note under the pointer takes a
// quarter sharp from the Add menu; deleted with the Delete key and brought
// back by Undo, it is saved with its accidental.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {
using Objectcommands = svtest::Scoretest;
} // namespace

namespace {

// A note head on the first page below the first stave, free of beams and
// accidentals and in a space.
bool freenote(const sv::Tscore &score, uint16_t &stave, int &x, int &p, QPoint &head)
{
    for (uint16_t s = 2; s <= score.stavecount; ++s) {
        const sv::Tstaverecord &r = *score.staves[s];
        if (r.pagen != 1) continue;
        for (int i = 1; i <= r.nobj; ++i) {
            const sv::Tobjectrecord &o = r.objects[i];
            if (o.typ != sv::oknote || o.note.rest || o.note.d < 3 || o.note.b_lf || o.note.b_rt ||
                (o.note.p & 1) == 0 || o.note.nalink)
                continue;
            stave = s;
            x = o.x;
            p = o.note.p;
            head = QPoint(o.note.headx ? o.note.headx : o.x, o.y);
            return true;
        }
    }
    return false;
}

// The accidental kind of the note at x and p, 127 when it has none, -127
// when there is no such note.
int accidentalof(const sv::Tstaverecord &r, int x, int p)
{
    for (int i = 1; i <= r.nobj; ++i) {
        const sv::Tobjectrecord &o = r.objects[i];
        if (o.typ != sv::oknote || o.x != x || o.note.p != p) continue;
        const int a = o.note.nalink;
        return a >= 1 && a <= r.nobj && r.objects[a].typ == sv::okaccidental ? r.objects[a].acc.atyp : 127;
    }
    return -127;
}

// Some pixels of the area around a point differ between two screens.
bool changedaround(const QImage &a, const QImage &b, QPoint centre, int reach)
{
    if (a.size() != b.size()) return false;
    for (int y = centre.y() - reach; y <= centre.y() + reach; ++y)
        for (int x = centre.x() - reach; x <= centre.x() + reach; ++x)
            if (a.valid(x, y) && a.pixel(x, y) != b.pixel(x, y)) return true;
    return false;
}

TEST_F(Objectcommands, QuarterSharpFromTheAddMenuSurvivesDeleteAndUndo)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull()) << "the example was not copied or not drawn";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    uint16_t s = 0;
    int x = 0, p = 0;
    QPoint head;
    ASSERT_TRUE(freenote(doc.score, s, x, p, head)) << "the example has no free note below its first stave";
    ASSERT_EQ(accidentalof(*doc.score.staves[s], x, p), 127);

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QString &shot = editor.shot;
    const QPoint at = editor.at;

    const QString window = QStringLiteral("^Scorevane - ");
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    ASSERT_TRUE(focuswindow(d, window));
    // The pointer over the note focuses it; the focus mark shows when it has.
    const QPoint pointer = head + at;
    const QImage before = screenshot(d, shot);
    ASSERT_TRUE(xdotool(d, {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())}));
    ASSERT_TRUE(waitfor([&] { return changedaround(before, screenshot(d, shot), pointer, 12); }))
        << "the note under the pointer shows no focus";

    ASSERT_TRUE(presskeys(d, {"alt+a", "a", "Return"}));
    ASSERT_TRUE(waitforwindow(d, modified)) << "the Add menu's quarter sharp changed nothing";
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved));
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(accidentalof(*doc.score.staves[s], x, p), 3) << "the note has a quarter sharp";
    const int withaccidental = doc.score.staves[s]->nobj;

    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"Delete"}));
    ASSERT_TRUE(waitforwindow(d, modified)) << "Delete changed nothing";
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved));
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(accidentalof(*doc.score.staves[s], x, p), -127) << "the note is gone";
    EXPECT_EQ(doc.score.staves[s]->nobj, withaccidental - 2) << "with its accidental";

    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+z"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")})) << "Undo asked for no confirmation";
    ASSERT_TRUE(waitforwindow(d, modified));
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved));
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(accidentalof(*doc.score.staves[s], x, p), 3) << "Undo brought the note back with its quarter sharp";
    EXPECT_EQ(doc.score.staves[s]->nobj, withaccidental);
}

} // namespace
