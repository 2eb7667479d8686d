// Music typed at the default settings: the columns typed never overprint,
// and the page the typing leaves is the page a redraw makes, which is the
// score drawn afresh with the edit cursor where it stands.
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "layout/drawprep.h"
#include "documents/readwrite.h"
#include "layout/notegeometry.h"
#include "model/undo.h"
#include "render/objectdraw.h"
#include "services/mydialoglib.h"
#include "windowfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace sv;

class Typing : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        userlevel = 1;
        createsuppressedmessages();
        Tstaverecord &r = svtest::plainstave(score, 100);
        Tobjectrecord &clef = r.objects[++r.nobj];
        initobjectkind(clef, okclef);
        clef.x = 30;
        clef.y = r.sy;
        clef.clef.clef = cleftreble;
        session.currentstave = 1;
        session.cursorx = 60;
        session.editmode = emmusic;
        doc.journal.levels = 100;
        undoopen(doc.journal);
        w = std::make_unique<TMDIChild>(QStringLiteral("typed.svq"), owneddocument, ownedsession);
        if (w->activatetimer) w->activatetimer->stop();
        ASSERT_TRUE(w->setuppageimage());
        w->shownpage = 1;
        w->drawall(1);
        // The insertion point shown, as after a click on the stave.
        w->showeditcursor(true, false);
    }
    void TearDown() override
    {
        w.reset();
        resetundo(doc);
        suppressedmessages.reset();
        resetdrawstate();
        resetscore(doc, session);
    }
    // Keys as a typist sends them: digits, letters (a capital with Shift)
    // and the named keys below.
    void keys(const std::vector<std::string> &names)
    {
        static const std::map<std::string, std::pair<int, QString>> special = {
            {"space", {Qt::Key_Space, QStringLiteral(" ")}},
            {"Return", {Qt::Key_Return, QStringLiteral("\r")}},
            {"period", {Qt::Key_Period, QStringLiteral(".")}},
        };
        for (const std::string &n : names) {
            int key;
            QString text;
            Qt::KeyboardModifiers mods = Qt::NoModifier;
            if (auto it = special.find(n); it != special.end()) {
                key = it->second.first;
                text = it->second.second;
            } else {
                const char c = n[0];
                const bool upper = c >= 'A' && c <= 'Z';
                key = c >= '0' && c <= '9' ? Qt::Key_0 + (c - '0') : Qt::Key_A + (c - (upper ? 'A' : 'a'));
                text = QString(QChar(c));
                if (upper) mods = Qt::ShiftModifier;
            }
            QKeyEvent press(QEvent::KeyPress, key, mods, text);
            QCoreApplication::sendEvent(w.get(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, mods, text);
            QCoreApplication::sendEvent(w.get(), &release);
        }
    }
    QImage page() const { return w->pageimage.image().convertToFormat(QImage::Format_RGB32); }
};

// Quavers down the stave with their stems up, semiquavers, dotted notes,
// accidentals before notes and a rest, each stored with Space.
const std::vector<std::string> tune = {
    "5", "g", "space", "f", "space", "e", "space", "d", "space", "c", "space", "6", "d", "space", "e", "space",
    "f",  "space", "5", "g", "period", "space", "a", "space", "s", "c", "space", "c", "space", "v", "b",
    "space", "b", "space", "4", "a", "period", "space", "5", "z", "space", "g", "space", "x", "f", "space",
    "f", "space", "n", "f", "space", "f", "space", "6", "e", "space"};

// The page columns that the objects (stave, index) for which `wanted` holds
// cover when the page is drawn with them alone.
std::pair<int, int> drawnspan(Tscore &score, const Tsession &session, const std::function<bool(uint16_t, int)> &wanted)
{
    std::vector<std::unique_ptr<Tstaverecord>> kept;
    for (uint16_t s = 1; s <= score.stavecount; ++s) kept.push_back(std::make_unique<Tstaverecord>(*score.staves[s]));
    Canvas *page = nullptr, *print = nullptr, *dib = nullptr;
    rendertargets(page, print, dib);
    auto drawn = [&](bool any) {
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            Tstaverecord &r = *score.staves[s];
            r = *kept[s - 1];
            for (int k = 1; k <= r.nobj; ++k)
                if (!any || !wanted(s, k)) r.objects[k].typ = oknothing;
        }
        Bitmap b(page->width(), page->height());
        b.canvas().brush = Brush{0xFFFFFF, BrushStyle::Solid};
        b.canvas().FillRect(0, 0, b.width(), b.height());
        setrendertargets(&b.canvas(), print, dib);
        layoutpage(score, 1);
        const Tpagelayout laid = layoutpage(score, session, 1);
        drawpageobjects(laid.score(), session, 1);
        return b.image().copy();
    };
    const QImage lines = drawn(false), one = drawn(true);
    for (uint16_t s = 1; s <= score.stavecount; ++s) *score.staves[s] = *kept[s - 1];
    setrendertargets(page, print, dib);
    int left = one.width(), right = -1;
    for (int py = 0; py < one.height(); ++py)
        for (int px = 0; px < one.width(); ++px)
            if (one.pixel(px, py) != lines.pixel(px, py)) {
                left = std::min(left, px);
                right = std::max(right, px);
            }
    return {left, right};
}

// Each note column of stave s: its notes and rests and the accidentals
// before them.
std::vector<std::pair<int, int>> columnspans(Tscore &score, const Tsession &session, uint16_t s)
{
    const Tstaverecord &r = *score.staves[s];
    std::vector<int> xs;
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == oknote && (xs.empty() || xs.back() != r.objects[k].x)) xs.push_back(r.objects[k].x);
    std::vector<std::pair<int, int>> spans;
    for (const int x : xs)
        spans.push_back(drawnspan(score, session, [&](uint16_t t, int k) {
            const Tobjectrecord &o = score.staves[t]->objects[k];
            if (t != s || (o.typ != oknote && o.typ != okaccidental)) return false;
            if (o.x == x) return true;
            for (int j = 1; j <= r.nobj; ++j)
                if (r.objects[j].typ == oknote && r.objects[j].x == x && r.objects[j].note.nalink == k) return true;
            return false;
        }));
    return spans;
}

TEST_F(Typing, ColumnsTypedAtTheDefaultsNeverOverprint)
{
    keys(tune);
    ASSERT_FALSE(session.inserting);
    const std::vector<std::pair<int, int>> spans = columnspans(score, session, 1);
    ASSERT_EQ(spans.size(), 18u);
    // Two clear page columns between neighbours, the gap a column is moved
    // to keep.
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_GT(spans[i].first, spans[i - 1].second + 2)
            << "column " << i << " at " << spans[i].first << " comes within two columns of the one before, ending at "
            << spans[i - 1].second;
}

// A note typed so near the column before it that its ink would touch moves
// right, but no nearer to the column after it than two clear page columns,
// however near that leaves it to the one before.
TEST_F(Typing, AColumnTypedIntoTooLittleRoomKeepsClearOfTheMusicAfterIt)
{
    for (const int after : {118, 120, 122, 123, 124, 125, 126, 140}) {
        SCOPED_TRACE("next column at " + std::to_string(after));
        Tstaverecord &r = *score.staves[1];
        r.nobj = 1;
        svtest::note(r, 100, 0, 3);
        svtest::note(r, after, 0, 3);
        w->drawall(1);
        session.cursorx = 104;
        keys({"c", "Return"});
        ASSERT_FALSE(session.inserting);
        const std::vector<std::pair<int, int>> spans = columnspans(score, session, 1);
        ASSERT_EQ(spans.size(), 3u);
        EXPECT_GT(spans[2].first, spans[1].second + 2);
    }
}

// A chord typed note by note, each note dotted before Enter adds the next:
// one dot a note, whether or not the dialog's setting allows more.
TEST_F(Typing, ADottedChordTypedNoteByNoteHasOneDotANote)
{
    for (const bool three : {false, true}) {
        SCOPED_TRACE(three);
        threedot = three;
        score.staves[1]->nobj = 1;
        w->setcursorx(60);
        keys({"G", "period", "Return", "B", "period", "Return", "D", "period", "space"});
        ASSERT_FALSE(session.inserting);
        const Tstaverecord &r = *score.staves[1];
        int notes = 0;
        for (int k = 1; k <= r.nobj; ++k) {
            if (r.objects[k].typ != oknote) continue;
            ++notes;
            EXPECT_EQ(int(r.objects[k].note.dots), 1) << "the note at step " << int(r.objects[k].note.p);
        }
        EXPECT_EQ(notes, 3);
    }
    threedot = false;
}

// On the lower stave of a system the barlines are the upper stave's: a
// sharp typed just after one moves its column clear of it.
TEST_F(Typing, AnAccidentalKeepsClearOfTheSystemsBarline)
{
    score.staves[1]->join = true;
    Tstaverecord &lower = svtest::plainstave(score, 200);
    Tobjectrecord &clef = lower.objects[++lower.nobj];
    initobjectkind(clef, okclef);
    clef.x = 30;
    clef.y = lower.sy;
    Tstaverecord &upper = *score.staves[1];
    Tobjectrecord &bar = upper.objects[++upper.nobj];
    initobjectkind(bar, okbarline);
    bar.x = 120;
    bar.y = upper.sy;
    w->drawall(1);
    w->showeditcursor(false, false);
    session.currentstave = 2;
    session.cursorx = 124;
    keys({"s", "c", "space", "c", "space"});
    ASSERT_EQ(lower.nobj, 3);
    const auto barline = drawnspan(score, session, [this](uint16_t s, int k) { return s == 1 && score.staves[1]->objects[k].typ == okbarline; });
    const auto column = columnspans(score, session, 2);
    ASSERT_EQ(column.size(), 1u);
    EXPECT_GT(column[0].first, barline.second + 1) << "the sharp meets the barline";
}

TEST_F(Typing, RedrawAfterTypingFindsNothingStaleAndKeepsTheCursor)
{
    keys(tune);
    const QImage typed = page();
    w->acRedrawExecute();
    EXPECT_TRUE(w->cursorshown);
    EXPECT_EQ(svtest::differing(typed, page()), 0) << "typing left marks a redraw took away";

    // Without the cursor the page is the score as the renderer draws it.
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("typed.svq"));
    const QString png = dir.filePath(QStringLiteral("typed.png"));
    writepreparedscorefile(score, doc.toStdString(), Tsavescope::whole(score));
    QProcess p;
    p.start(QStringLiteral(SV_SVRENDER), {doc, png});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage fresh = QImage(png).convertToFormat(QImage::Format_RGB32);
    w->showeditcursor(false, false);
    EXPECT_EQ(svtest::differing(fresh, page()), 0);
}

// What the screen is asked to paint after each key: once per key, and
// everywhere the key changed the visible page, but not the whole page.
TEST_F(Typing, EachKeyRepaintsOnceWhereThePageChanged)
{
    struct Painted : QObject {
        int events = 0;
        QRegion region;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                ++events;
                region += static_cast<QPaintEvent *>(e)->region();
            }
            return false;
        }
    } painted;
    w->resize(900, 700);
    w->show();
    QCoreApplication::processEvents();
    w->MainImage->installEventFilter(&painted);
    // Clear of the window's left edge, where other widgets cover the page.
    w->setcursorx(400);
    for (const char *key : {"g", "Return", "f", "space", "c", "Return"}) {
        const QImage before = page();
        painted.events = 0;
        painted.region = QRegion();
        keys({key});
        QCoreApplication::processEvents();
        const QImage after = page();
        const QRegion visible = w->MainImage->visibleRegion();
        int seen = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y) && visible.contains(QPoint(x, y))) {
                    ++seen;
                    EXPECT_TRUE(painted.region.contains(QPoint(x, y))) << key << " left " << x << "," << y;
                }
        ASSERT_GT(seen, 0) << key << " changed nothing on the screen";
        EXPECT_EQ(painted.events, 1) << key;
        const QRect box = painted.region.boundingRect();
        EXPECT_LT(box.height(), after.height() / 4) << key;
        // Only about the note and the cursor: stave lines drawn again where
        // they stood are not painted again along the stave.
        const Tstaverecord &r = *score.staves[1];
        EXPECT_LT(box.width(), (r.maxx - r.minx) / 4) << key;
    }
}

} // namespace
