// The real program on a virtual display, with a settings folder of its own
// first run: two notes typed into a copy of the example, Ctrl+Z takes the
// second back and Ctrl+S saves the score with the first; the note under the
// pointer goes with the Delete key.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {
using Editundo = svtest::Scoretest;
} // namespace

namespace {

// Notes (not rests) of a stave whose step names the letter: C is position 1
// in the treble clef, D position 2, and so on by sevens.
int notesnamed(const sv::Tstaverecord &r, int position)
{
    int n = 0;
    for (int i = 1; i <= r.nobj; ++i) {
        const sv::Tobjectrecord &o = r.objects[i];
        if (o.typ == sv::oknote && !o.note.rest && ((o.note.p - position) % 7 + 7) % 7 == 0) ++n;
    }
    return n;
}

// A filled note head on the first page below the first stave, free of
// beams and accidentals and in a space: its stave, x, position and head.
bool lowernote(const sv::Tscore &score, uint16_t &stave, int &x, int &p, QPoint &head)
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

bool hasnote(const sv::Tstaverecord &r, int x, int p)
{
    for (int i = 1; i <= r.nobj; ++i)
        if (r.objects[i].typ == sv::oknote && r.objects[i].x == x && r.objects[i].note.p == p) return true;
    return false;
}

TEST_F(Editundo, CtrlZTakesBackTheLastNoteAndDeleteTheNoteUnderThePointer)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Saved under this name however the program spells the extension.
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull()) << "the example was not copied or not drawn";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const int cs = notesnamed(*doc.score.staves[1], 1), ds = notesnamed(*doc.score.staves[1], 2);

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QPoint at = editor.at;

    const QString window = QStringLiteral("^Scorevane - ");
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"c", "space", "d", "space"}));
    ASSERT_TRUE(waitforwindow(d, modified)) << "typing changed nothing";
    ASSERT_TRUE(presskeys(d, {"ctrl+z"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")})) << "Undo asked for no confirmation";
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(notesnamed(*doc.score.staves[1], 1), cs + 1) << "the C stays";
    EXPECT_EQ(notesnamed(*doc.score.staves[1], 2), ds) << "the D is undone";

    uint16_t s = 0;
    int x = 0, p = 0;
    QPoint head;
    ASSERT_TRUE(lowernote(doc.score, s, x, p, head)) << "the example has no free note below its first stave";
    const int before = doc.score.staves[s]->nobj;
    const QPoint pointer = head + at;
    ASSERT_TRUE(xdotool(d, {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())}));
    QThread::msleep(500);
    ASSERT_TRUE(presskeys(d, {"Delete"}));
    ASSERT_TRUE(waitforwindow(d, modified)) << "Delete changed nothing";
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved));
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT")) screenshot(d, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));
    std::printf("note at x %d, position %d of stave %d deleted at (%d, %d) on the screen\n", x, p, s, pointer.x(),
                pointer.y());

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(doc.score.staves[s]->nobj, before - 1);
    EXPECT_FALSE(hasnote(*doc.score.staves[s], x, p)) << "the note under the pointer is gone";
    EXPECT_EQ(notesnamed(*doc.score.staves[1], 1), cs + 1) << "the rest of the score stays";
}

} // namespace

namespace {

// Ctrl+Z reaches Undo after a command that showed a dialog of its own
// (neaten music, F6).
TEST_F(Editundo, CtrlZUndoesANeaten)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QString window = QStringLiteral("^Scorevane - ");
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"F6"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("."), {QStringLiteral("Return")})) << "no neaten dialog";
    ASSERT_TRUE(waitforwindow(d, modified)) << "the neaten changed nothing";
    ASSERT_TRUE(presskeys(d, {"ctrl+z"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")})) << "Ctrl+Z did not reach Undo";
}

} // namespace
