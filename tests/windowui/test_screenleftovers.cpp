// What an edit leaves on the screen's page is what a full redraw of the
// score draws: no mark of a tool that has ended, no stave label taken away.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "../support/scriptedhooks.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/presets.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "model/session.h"
#include "window/commands_objects.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sv;

// Loads an example score into a real window, drives it with synthetic mouse and key events, and
// compares the page image left by an edit with the one drawall makes straight afterwards. Any
// differing pixel is something the edit's partial drawing left behind or failed to draw. The
// document, the session and several program-wide settings are shared between cases, so the tests
// call SetUp and TearDown themselves around each case to start from a fresh window. Within a case
// the order matters: the image after the edit must be taken before the full redraw replaces it.
class Leftovers : public svtest::Scoretest {
public:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    // The loops below call this again after the framework already has, so it must work with a
    // window still open: that window goes first, then the state it was using is reset.
    void SetUp() override
    {
        w.reset(); // one window at a time, as in the program
        initpresets();
        resetscore(doc, session);
        resetscramble();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetdrawstate();
        resetscorewindowstate();
        resettoolstate(session);
        resetundo(doc);
        userlevel = 1;
        doc.journal.levels = 20;
        createsuppressedmessages();
        // Set before loadscore(), which is given no path of its own.
        openeddocumentpath = SV_SOURCE_DIR "/examples/minuet.svq";
        w = std::make_unique<TMDIChild>(QStringLiteral("minuet.svq"), owneddocument, ownedsession);
        w->resize(1000, 800);
        ASSERT_TRUE(w->loadscore());
        // The stave labels, as the program shows them by default.
        w->screenmarks = 1;
        // The labels are switched on after loading, so the page is drawn once more to include them
        // before a test takes its first image.
        w->drawall(1);
    }
    // The window goes before the document and session it was built on. A second call after a
    // loop's own is harmless, since resetting an empty pointer does nothing.
    void TearDown() override
    {
        w.reset();
        suppressedmessages.reset();
        resetundo(doc);
        resetdrawstate();
        resetscore(doc, session);
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        const QPointF global = w->MainImage->mapToGlobal(QPointF(p));
        // The real cursor is moved too, so code that asks for the cursor position agrees with the
        // event.
        QCursor::setPos(global.toPoint());
        // Qt gives a move no button of its own; a drag is recognised by the held buttons. On
        // release, held no longer includes the left button.
        QMouseEvent e(type, QPointF(p), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w->MainImage, &e);
    }
    void click(QPoint p)
    {
        // The move comes first, as with a real mouse, so the window has updated what lies under
        // the pointer before the press arrives.
        mouse(QEvent::MouseMove, p, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    // Letters, and the named keys below, as a typist sends them.
    void keys(const std::vector<std::string> &names)
    {
        for (const std::string &n : names) {
            int key = 0;
            QString text;
            if (n == "space") key = Qt::Key_Space, text = QStringLiteral(" ");
            else if (n == "Return") key = Qt::Key_Return, text = QStringLiteral("\r");
            else if (n == "Escape") key = Qt::Key_Escape;
            else key = Qt::Key_A + (QChar(n[0]).toLower().unicode() - 'a'), text = QString::fromStdString(n);
            for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent k(t, key, Qt::NoModifier, text);
                QApplication::sendEvent(w.get(), &k);
            }
        }
    }
    // The pointer onto the object whose reference point is at, near enough
    // for the hit test to take it; false when nothing is found.
    bool hover(QPoint at)
    {
        // Tries a grid of 13 rows by 11 columns around the point, up to 143 moves, and stops at
        // the first that puts the focus on a symbol. The pointer stays there, so keys and menu
        // commands sent next act on that symbol.
        for (int dy = -12; dy <= 12; dy += 2)
            for (int dx = -4; dx <= 16; dx += 2) {
                mouse(QEvent::MouseMove, at + QPoint(dx, dy), Qt::NoButton);
                // Staves and objects count from 1, so the focus numbers are checked before they
                // are used as indexes.
                if (session.focusstave >= 1 && session.focusobject >= 1 && score.staves[session.focusstave]->objects[session.focusobject].typ == oksymbol)
                    return true;
            }
        return false;
    }
    // Both pages are brought to one pixel format, so a comparison sees colours and not differences
    // in storage.
    QImage page() const { return w->pageimage.image().convertToFormat(QImage::Format_RGB32); }
    // A point on the paper of stave s: above its top line, over its third
    // note's x.
    QPoint onstave(uint16_t s)
    {
        const Tstaverecord &r = *score.staves[s];
        int seen = 0;
        // Rests are of type oknote too and count here. A stave with fewer than three falls back to
        // a point 100 right of its left edge.
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote && ++seen == 3) return QPoint(r.objects[k].x + 12, r.sy - 4);
        return QPoint(r.minx + 100, r.sy - 4);
    }
};

// The rectangle holding the pixels in which two pages differ.
QRect differences(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(Leftovers, AfterAnEditThePageIsWhatAFullRedrawDraws)
{
    // An edit that is abandoned, or a tool that is merely entered and left, sets added to 0; the
    // others leave one new object.
    struct Case {
        const char *what;
        uint16_t stave;
        std::function<void(Leftovers &)> edit;
        int added = 1; // objects the edit adds to the stave
    };
    const Case cases[] = {
        {"a note typed on the first stave", 1, [](Leftovers &t) { t.keys({"c", "space"}); }},
        {"a note typed below a stem of the stave above", 3, [](Leftovers &t) { t.keys({"c", "space"}); }},
        {"a text typed on the third stave", 3,
         [](Leftovers &t) {
             t.w->actextmode->trigger();
             t.keys({"H", "i", "Return"});
         }},
        {"a text begun and abandoned", 3,
         [](Leftovers &t) {
             t.w->actextmode->trigger();
             t.keys({"H", "Escape"});
         },
         0},
        {"a text left by the Music button", 3,
         [](Leftovers &t) {
             t.w->actextmode->trigger();
             t.keys({"H", "i"});
             // Leaving by the button drops the unfinished text, unlike Return, which keeps it: no
             // object is added.
             t.w->EnterMusic->trigger();
         },
         0},
        {"the line tool entered and left", 3,
         [](Leftovers &t) {
             t.w->acLinemode->trigger();
             t.w->EnterMusic->trigger();
         },
         0},
        {"the curve tool entered and left with Escape", 3,
         [](Leftovers &t) {
             t.w->acCurve->trigger();
             t.keys({"Escape"});
         },
         0},
        {"a p placed with the symbol tool", 3,
         [](Leftovers &t) {
             // The template is filled before the mode is set, so the tool starts with its symbol;
             // for a symbol, sy holds the glyph number and not a height.
             initobjectkind(t.session.inserttemplate, oksymbol);
             t.session.inserttemplate.sy = 139;
             // With this off the tool ends after one symbol, and the mode is back to emmusic as
             // the common check demands.
             symbolsmany = false;
             t.w->setmode(emsymbol);
             t.click(t.onstave(3) + QPoint(40, -24));
         }},
        {"the symbol tool left with Escape", 3,
         [](Leftovers &t) {
             initobjectkind(t.session.inserttemplate, oksymbol);
             t.session.inserttemplate.sy = 139;
             t.w->setmode(emsymbol);
             t.keys({"Escape"});
         },
         0},
        {"the hairpin tool entered and left", 3,
         [](Leftovers &t) {
             t.w->acHairpin->trigger();
             t.w->EnterMusic->trigger();
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const int objects = score.staves[c.stave]->nobj;
        // A click on the stave puts the window into music entry, the mode each edit starts from
        // and has to return to.
        click(onstave(c.stave));
        ASSERT_EQ(session.editmode, emmusic);
        c.edit(*this);
        EXPECT_EQ(session.editmode, emmusic);
        // Taken before drawall, which would wipe out the very leftovers looked for.
        const QImage after = page();
        w->drawall(uint8_t(w->shownpage));
        const QImage full = page();
        // Guards against an empty success: an edit that did nothing would match the full redraw as
        // well.
        EXPECT_EQ(score.staves[c.stave]->nobj, objects + c.added);
        const QRect left = differences(after, full);
        EXPECT_EQ(left, QRect()) << "left on the screen: " << left.x() << "," << left.y() << " " << left.width()
                                 << "x" << left.height();
        TearDown();
    }
}

} // namespace


namespace {

// A p placed below the first system is changed as a user changes it, with
// the pointer on it: its keys, its menu, its size, dragged by the mouse,
// also down to the next system's top. The page then is what a full redraw
// draws, and the Redraw key draws it so too.
TEST_F(Leftovers, AChangedSymbolIsDrawnWhereItIsAndGoneFromWhereItWas)
{
    struct Case {
        const char *what;
        std::function<void(Leftovers &, QPoint)> change;
        uint8_t glyph; // the symbol afterwards
    };
    // Moves in four steps with the button held, so the drawing in between is exercised too.
    // Multiplying before dividing makes the last step land exactly on the target: (0,60) passes
    // 15, 30 and 45 on its way to 60.
    const auto drag = [](Leftovers &t, QPoint from, QPoint by) {
        t.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i) t.mouse(QEvent::MouseMove, from + by * i / 4, Qt::LeftButton);
        t.mouse(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    };
    const Case cases[] = {
        {"F", [](Leftovers &t, QPoint) { t.keys({"F"}); }, 140},
        {"P", [](Leftovers &t, QPoint) { t.keys({"P"}); }, 138},
        {"its menu's fff", [](Leftovers &t, QPoint) { setfocusdynamic(*t.w, 3); }, 160},
        {"its size", [](Leftovers &t, QPoint) { setfocussymbolsize(*t.w, 20); }, 139},
        {"dragged", [drag](Leftovers &t, QPoint at) { drag(t, at, QPoint(30, 10)); }, 139},
        {"dragged to the next system, then its menu's fff",
         [drag](Leftovers &t, QPoint at) {
             drag(t, at, QPoint(0, 60));
             // The pointer leaves the symbol so that the hover below has to find it again at its
             // new place.
             t.mouse(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
             const Tscore &score = t.score;
             for (int k = 1; k <= score.staves[2]->nobj; ++k)
                 if (score.staves[2]->objects[k].typ == oksymbol) at = QPoint(score.staves[2]->objects[k].x, score.staves[2]->objects[k].y);
             // Checks that the case is the intended one: the reach of stave 2 must overlap that of
             // stave 3, so redrawing one touches the other's area.
             ASSERT_GT(score.staves[2]->maxy, score.staves[3]->miny) << "the p stands in the next system's reach";
             ASSERT_TRUE(t.hover(at));
             setfocusdynamic(*t.w, 3);
         },
         160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        w->action(QStringLiteral("acToggleEdit"))->setChecked(true);
        click(onstave(2));
        initobjectkind(session.inserttemplate, oksymbol);
        session.inserttemplate.sy = 139;
        symbolsmany = false;
        w->setmode(emsymbol);
        // 45 below the onstave point, which is itself 4 above sy, puts the click 41 below sy, in
        // the space under the system.
        click(onstave(2) + QPoint(40, 45));
        ASSERT_EQ(session.editmode, emmusic);
        QPoint at;
        for (int k = 1; k <= score.staves[2]->nobj; ++k)
            if (score.staves[2]->objects[k].typ == oksymbol) at = QPoint(score.staves[2]->objects[k].x, score.staves[2]->objects[k].y);
        // The changes work on the focused object, so the pointer must have found the symbol first.
        ASSERT_TRUE(hover(at));
        c.change(*this, at);
        // The pointer leaves it: the highlight goes.
        mouse(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
        // Stays 0 if the symbol has vanished, which matches none of the expected glyphs.
        int glyph = 0;
        for (int k = 1; k <= score.staves[2]->nobj; ++k)
            if (score.staves[2]->objects[k].typ == oksymbol) glyph = score.staves[2]->objects[k].sy;
        EXPECT_EQ(glyph, c.glyph);
        const QImage after = page();
        w->drawall(uint8_t(w->shownpage));
        const QRect left = differences(after, page());
        EXPECT_EQ(left, QRect()) << "left on the screen: " << left.x() << "," << left.y() << " " << left.width()
                                 << "x" << left.height();
        TearDown();
    }
    // A fresh window for the Redraw key; the framework's own TearDown closes this one.
    SetUp();
    EXPECT_EQ(w->acRedraw->shortcut(), QKeySequence(Qt::Key_F5));
    // A shortcut works through a widget that holds its action, so having the key assigned is not
    // enough.
    EXPECT_TRUE(w->actions().contains(w->acRedraw)) << "the window hears its key";
    const QImage clean = page();
    Canvas &canvas = w->pageimage.canvas();
    canvas.brush = Brush{0, BrushStyle::Solid};
    // Damages the page on purpose, bypassing the score, so that the comparison passes just when
    // Redraw really paints the page again.
    canvas.FillRect(100, 100, 300, 300);
    w->acRedraw->trigger();
    EXPECT_EQ(differences(clean, page()), QRect());
}

} // namespace
