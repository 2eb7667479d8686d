// Tremulo beams, octave marking, general attributes, the block action
// dialog and the symbol palette.
#include "../support/scoretest.h"
#include "dialogs/blockactiondialog.h"
#include "dialogs/form8va.h"
#include "dialogs/globalattform.h"
#include "dialogs/symbolform.h"
#include "dialogs/tremulobeams.h"

#include "model/common.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/session.h"
#include "services/programsettings.h"
#include "services/terminology.h"
#include "services/ui/radiogroup.h"
#include "../support/recordbuilders.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <set>

namespace {
using Blockaction = svtest::Scoretest;
using Form8va = svtest::Scoretest;
using Symbolpalette = svtest::Scoretest;
using Tremulobeams = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// The item index is the beam count itself, so clicking item 4 must read back as 4, and caption 2
// belongs to two beams. The captions follow the language setting: 0 gives the British word, 1 the
// American one. bbAbort closes with result 3.
TEST_F(Tremulobeams, CountsAndTheirAmericanNames)
{
    for (const uint8_t words : {0, 1}) {
        language = words;
        TTremulobeams d;
        d.setbeamcount(2);
        d.show();
        EXPECT_EQ(d.beamcount(), 2);
        EXPECT_EQ(d.rgcount->itemcaption(2), words ? "&2 - 16th notes" : "&2 (Semiquaver)");
        d.rgcount->itembutton(4)->click();
        EXPECT_EQ(d.beamcount(), 4);
        d.bbAbort->click();
        EXPECT_EQ(d.result(), 3);
    }
    language = 0;
}

// The items stand for shifts 2, 1 and -1 in that order. A shift without an item clears the choice
// to -1 and then reads back as 0, so 5 goes in and 0 comes out.
TEST_F(Form8va, ShiftsByItemAndTheJogTickedOnOpening)
{
    Tform8va d;
    EXPECT_EQ(d.octaveshift(), 1) << "one octave higher to begin with";
    const struct {
        int shift, item;
    } cases[] = {{2, 0}, {1, 1}, {-1, 2}, {0, -1}, {5, -1}};
    for (const auto &c : cases) {
        d.setoctaveshift(c.shift);
        EXPECT_EQ(d.rgtype->itemindex(), c.item) << c.shift;
        EXPECT_EQ(d.octaveshift(), c.item < 0 ? 0 : c.shift);
    }
    // The tick is taken away first, so that finding it afterwards proves that showing the form
    // sets it.
    d.setjog(false);
    d.show();
    EXPECT_TRUE(d.jog());
}

// Gives each test one plain stave without selected objects, and clears document and session again
// afterwards. Since the dialog takes its opening values from the selection, tests call object()
// before building it.
class Globalatt : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetscore(doc, session);
        createstavezero(score);
        r = &svtest::plainstave(score, 100);
    }
    void TearDown() override { resetscore(doc, session); }
    // Appends a clef carrying the given attribute bits and selects it; earlier ones stay selected,
    // which is how a test builds a mixed selection. The new object's number is nobj after the
    // append, and stave 1 is the plain stave made in SetUp.
    void object(uint8_t gaset)
    {
        svtest::add(*r, okclef, 30 + 10 * r->nobj, r->sy).gaset = gaset;
        selectobject(session, 1, r->nobj);
    }
    Tstaverecord *r = nullptr;
};

TEST_F(Globalatt, GroupsShowTheCommonValueOrNoChange)
{
    object(gaglobal);
    object(gaglobal);
    object(0);
    // Two of three objects carry gaglobal, so that group gets a third item for no change and
    // starts on it, choice 2. None is invisible, so there the common value stands and two items
    // do. Item 0 sets the attribute and item 1 clears it, while the choices read the other way:
    // item 0 gives 1, item 1 gives 0.
    TGlobalAttForm d(score, session);
    EXPECT_EQ(d.rgGlobal->itemcount(), 3);
    EXPECT_EQ(d.globalchoice(), 2);
    EXPECT_EQ(d.rgInvisible->itemcount(), 2);
    EXPECT_EQ(d.rgInvisible->columns(), 2);
    EXPECT_EQ(d.invisiblechoice(), 0);
    d.rgInvisible->itembutton(0)->click();
    EXPECT_EQ(d.invisiblechoice(), 1);
    d.rgGlobal->itembutton(1)->click();
    EXPECT_EQ(d.globalchoice(), 0);
}

// With an empty selection there is no common value: each of the five groups offers its three items
// with none checked, and the indelible choice reads 0.
TEST_F(Globalatt, NothingSelectedChoosesNothing)
{
    TGlobalAttForm d(score, session);
    for (const TRadioGroup *g : {d.rgGlobal, d.rgInvisible, d.rgReplicatable, d.rgImmobile, d.rgUnerasable}) {
        EXPECT_EQ(g->itemindex(), -1);
        EXPECT_EQ(g->itemcount(), 3);
    }
    EXPECT_EQ(d.indeliblechoice(), 0);
}

TEST_F(Blockaction, EveryButtonClosesWithItsResultAndStoresThePosition)
{
    int stored = 0;
    // The hook is static and outlives the dialogs, and it holds a reference to the local counter,
    // so it has to be cleared before the test returns.
    Tblockmodeaction::storeposition = [&stored](QPoint) { ++stored; };
    const std::pair<const char *, int> cases[] = {
        {"bbcopy1", 6},    {"bbcopymany", 940}, {"bbMove", 7},      {"bbDelete", 999}, {"bbExport", 900},
        {"bbClipbrd", 901}, {"bbattributes", 910}, {"bbAlignH", 920}, {"bbAlighV", 930}, {"bbCancel", 2},
    };
    for (const auto &[name, result] : cases) {
        Tblockmodeaction d;
        d.show();
        auto *b = d.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
        EXPECT_EQ(d.result(), result) << name;
        // Results 900, 901 and 910 turn hints off: 901 fails both comparisons and expects false,
        // while 920 passes the second and expects true.
        EXPECT_EQ(d.showhints, result < 900 || result > 910) << name << ": picture and property buttons end hints";
    }
    EXPECT_EQ(stored, 10);
    Tblockmodeaction d;
    EXPECT_EQ(d.bbattributes->text(), "Properti&es");
    Tblockmodeaction::storeposition = nullptr;
}

// Each large button shows its glyph above its caption, both drawn.
TEST_F(Blockaction, GlyphsStandAboveTheCaptions)
{
    Tblockmodeaction d;
    d.show();
    for (QPushButton *b : {d.bbcopy1, d.bbcopymany, d.bbMove, d.bbDelete, d.bbExport, d.bbClipbrd, d.bbattributes,
                           d.bbAlignH, d.bbAlighV, d.bbCancel}) {
        auto *g = dynamic_cast<Tglyphbutton *>(b);
        ASSERT_NE(g, nullptr) << b->objectName().toStdString();
        EXPECT_LT(g->glyphrect().bottom(), g->captionrect().top()) << b->objectName().toStdString();
        EXPECT_TRUE(g->rect().contains(g->glyphrect()));
        const QImage shown = g->grab().toImage();
        // Grabs the same button without its icon and puts the icon back, so that the two pictures
        // differ in nothing but the glyph.
        const QImage bare = [&] {
            const QIcon glyph = g->icon();
            g->setIcon(QIcon());
            const QImage image = g->grab().toImage();
            g->setIcon(glyph);
            return image;
        }();
        // The glyph is what differs, and only in its own place.
        bool inglyph = false, elsewhere = false;
        // Each differing pixel sets one of two flags, chosen by whether it lies in the glyph's
        // rectangle. A shifted caption or a glyph drawn past its place would set elsewhere.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != bare.pixel(x, y))
                    (g->glyphrect().contains(x, y) ? inglyph : elsewhere) = true;
        EXPECT_TRUE(inglyph) << b->objectName().toStdString();
        EXPECT_FALSE(elsewhere) << b->objectName().toStdString();
    }
}

TEST_F(Symbolpalette, OrderHoldsEachSymbolOnce)
{
    const std::vector<uint8_t> &order = paletteorder();
    EXPECT_EQ(order.size(), 205u);
    EXPECT_EQ(std::set<uint8_t>(order.begin(), order.end()).size(), order.size());
    EXPECT_EQ(order.front(), 65);
    EXPECT_EQ(order.back(), 114);
    EXPECT_EQ(symbolname(166), "Trill sign");
    EXPECT_EQ(symbolname(130), "Lower mordent");
    EXPECT_EQ(symbolname(136), "Turn.");
}

TEST_F(Symbolpalette, CellsFlowWithTheWidthAndAClickChooses)
{
    // Cells are looked up by symbol number, not by place in the palette. A single cell is 43 wide
    // and 81 to 83 take 86, twice that; fewer fit a narrower form, so the picture grows taller.
    TSymbolForm d;
    d.resize(600, 440);
    d.show();
    EXPECT_EQ(d.order.size(), 205u);
    EXPECT_TRUE(d.paletteset.test(166));
    EXPECT_FALSE(d.paletteset.test(0));
    for (int n : {81, 82, 83}) {
        EXPECT_EQ(d.cells[size_t(n)].width, 86) << n;
        EXPECT_EQ(d.cells[size_t(n)].right - d.cells[size_t(n)].left, 86) << n << ": the rhythm signs take double cells";
    }
    EXPECT_EQ(d.cells[166].right - d.cells[166].left, 43);
    const int wide = d.symbolimage->height();
    d.resize(300, 440);
    EXPECT_GT(d.symbolimage->height(), wide) << "narrower, more rows";

    const Timageinfo &trill = d.cells[166];
    d.setmorethanone(false);
    // Zeroed so that a choice written straight to the session would show: choose() keeps it in the
    // dialog.
    session.tools.chosensymbol = 0;
    d.choose(QPoint(trill.left + 2, trill.top + 2), true);
    EXPECT_EQ(d.chosen(), 166);
    EXPECT_EQ(session.tools.chosensymbol, 0) << "the window applies the choice";
    EXPECT_TRUE(d.morethanone()) << "Ctrl ticks More than one";
    EXPECT_EQ(d.result(), 1);
    QRect cell;
    EXPECT_EQ(d.symbolhint(QPoint(trill.left + 2, trill.top + 2), cell), "Trill sign");
    EXPECT_TRUE(cell.contains(trill.left + 2, trill.top + 2));

    d.show();
    d.bbExplain->click();
    // Explain swallows just one release: this call leaves 166 chosen and the form open, and the
    // next one, outside the cells, sets the choice to 0.
    d.choose(QPoint(trill.left + 2, trill.top + 2), false);
    EXPECT_EQ(d.chosen(), 166) << "the release after Explain chooses nothing";
    EXPECT_TRUE(d.isVisible());
    d.choose(QPoint(0, 0), false);
    EXPECT_EQ(d.chosen(), 0) << "outside every cell";
}

// Debug switch 94 is the last printable character, "~": it lays out every
// symbol in number order and names each by its number in the hint.
TEST_F(Symbolpalette, DebugSwitchNinetyFourShowsEverySymbol)
{
    // A switch's number is its character code less 32, so "~", code 126, is switch 94. "^" has
    // code 94 itself and must change nothing, which catches a mix-up of the two. With the switch
    // on, all 256 byte values get a cell, against 205 in the usual palette.
    const struct {
        const char *letters;
        size_t cells;
        const char *hint;
    } cases[] = {
        {"", 205, "Trill sign"},
        {"~", 256, "Symbol 166 "},
        {"^", 205, "Trill sign"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("letters \"") + c.letters + "\"");
        setdebugletters(c.letters);
        TSymbolForm d;
        d.resize(600, 440);
        d.show();
        EXPECT_EQ(d.order.size(), c.cells);
        const Timageinfo &trill = d.cells[166];
        QRect cell;
        EXPECT_EQ(d.symbolhint(QPoint(trill.left + 2, trill.top + 2), cell).rfind(c.hint, 0), 0u);
    }
    setdebugletters("");
}

// The palette stands where it was left and the frame keeps its size and place
// for the next run.
TEST_F(Symbolpalette, ComesBackWhereItWasLeft)
{
    // The four variables outlive the form: the constructor reads them, hence the checks before
    // show(), and hiding writes them back.
    symbolformleft = 130;
    symbolformtop = 70;
    symbolformwidth = 520;
    symbolformheight = 380;
    TSymbolForm d;
    EXPECT_EQ(d.pos(), QPoint(130, 70));
    EXPECT_EQ(d.size(), QSize(520, 380));
    d.show();
    d.move(210, 90);
    d.resize(480, 360);
    d.hide();
    EXPECT_EQ(QPoint(symbolformleft, symbolformtop), d.pos());
    EXPECT_EQ(QSize(symbolformwidth, symbolformheight), QSize(480, 360));
}

// One notch moves by one cell; with Shift it goes sideways, where a palette
// as wide as its box has nowhere to go.
TEST_F(Symbolpalette, WheelScrollsByWholeCells)
{
    TSymbolForm d;
    d.resize(300, 300);
    d.show();
    QScrollBar *down = d.scrollbox->verticalScrollBar();
    // With less travel than two cells, the step by -240 would stop at the end and prove nothing.
    ASSERT_GT(down->maximum(), 2 * d.cellheight) << "a narrow palette runs past its box";
    // One notch is a delta of 120 and a negative delta scrolls down, so -240 goes two cells down
    // from 0. Turning up at 0 stays at 0. With Shift the vertical bar keeps its value in both
    // directions.
    const struct {
        int delta;
        Qt::KeyboardModifiers keys;
        int from, to;
    } cases[] = {
        {-120, Qt::NoModifier, 0, d.cellheight},
        {-240, Qt::NoModifier, 0, 2 * d.cellheight},
        {120, Qt::NoModifier, 0, 0},
        {120, Qt::NoModifier, d.cellheight, 0},
        {-120, Qt::ShiftModifier, 0, 0},
        {120, Qt::ShiftModifier, d.cellheight, d.cellheight},
    };
    for (const auto &c : cases) {
        down->setValue(c.from);
        const QPointF at(20, 20);
        QWheelEvent e(at, d.scrollbox->viewport()->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                      c.keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(d.scrollbox->viewport(), &e);
        EXPECT_EQ(down->value(), c.to) << c.delta << " shift " << (c.keys != Qt::NoModifier) << " from " << c.from;
        EXPECT_EQ(d.scrollbox->horizontalScrollBar()->value(), 0);
    }
}

// The scroll bar that a tall picture brings takes its room from the picture,
// so no cell hides under it, from the first showing on.
TEST_F(Symbolpalette, EveryCellStaysClearOfTheScrollBar)
{
    for (const QSize size : {QSize(600, 440), QSize(300, 300), QSize(1200, 900)}) {
        SCOPED_TRACE(size.width());
        TSymbolForm d;
        d.resize(size);
        d.show();
        QApplication::processEvents();
        const int room = d.scrollbox->viewport()->width();
        EXPECT_LE(d.symbolimage->width(), room);
        for (uint8_t n : d.order) EXPECT_LE(d.cells[n].right, room) << int(n);
    }
}

// The resizing hint stands before Explain when the form is wide enough for
// it, and gives way when it would reach back to "With Hints".
TEST_F(Symbolpalette, TheResizingHintShowsWhereItFits)
{
    TSymbolForm d;
    d.resize(600, 440);
    d.show();
    EXPECT_EQ(d.labhint->text(), "Hint: This whole form can be resized to fit your monitor better.");
    // Wide, narrow, wide again: the hint has to come back after it gave way, not just vanish.
    const struct {
        int width;
        bool shown;
    } cases[] = {{1200, true}, {450, false}, {1100, true}};
    for (const auto &c : cases) {
        d.resize(c.width, 440);
        QApplication::processEvents();
        EXPECT_EQ(d.labhint->isVisible(), c.shown) << c.width;
        if (c.shown) {
            EXPECT_GT(d.labhint->geometry().left(), d.cbhints->geometry().right() + 5) << c.width;
            EXPECT_LE(d.labhint->geometry().right(), d.bbExplain->geometry().left()) << c.width;
            EXPECT_GE(d.labhint->width(), d.labhint->fontMetrics().horizontalAdvance(d.labhint->text())) << "whole";
        }
    }
}

// Wherever the wheel leaves the picture at the bottom, turning it back
// reaches the first row again, and turning on reaches the last.
TEST_F(Symbolpalette, WheelReachesBothEndsOfThePicture)
{
    for (const int height : {300, 333, 371}) {
        SCOPED_TRACE(height);
        TSymbolForm d;
        d.resize(300, height);
        d.show();
        QScrollBar *down = d.scrollbox->verticalScrollBar();
        ASSERT_GT(down->maximum(), 2 * d.cellheight);
        const auto turn = [&](int delta) {
            const QPointF at(20, 20);
            QWheelEvent e(at, d.scrollbox->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(d.scrollbox->viewport(), &e);
        };
        // The division drops a part cell; one extra notch makes up for it and another pushes
        // against the end. With a travel of 450 and cells of 44, 450 / 44 is 10, so 12 notches are
        // turned.
        const int notches = down->maximum() / d.cellheight + 2;
        for (int i = 0; i < notches; ++i) turn(-120);
        EXPECT_EQ(down->value(), down->maximum()) << "the last row in view";
        // From a bottom that need not lie on a cell boundary, the same number of notches must end
        // at exactly 0.
        for (int i = 0; i < notches; ++i) turn(120);
        EXPECT_EQ(down->value(), 0) << "the first row in view";
    }
}

// The palette's hints have a colour of their own, given back when it closes.
TEST_F(Symbolpalette, HintsInTheirOwnColour)
{
    QPalette before = QToolTip::palette();
    before.setColor(QPalette::ToolTipBase, QColor(0x80, 0xFF, 0xFF));
    QToolTip::setPalette(before);
    symbolformhints = true;
    TSymbolForm d;
    d.resize(600, 440);
    d.show();
    const Timageinfo &trill = d.cells[166];
    const QPoint at(trill.left + 3, trill.top + 3);
    QHelpEvent e(QEvent::ToolTip, at, d.symbolimage->mapToGlobal(at));
    QApplication::sendEvent(d.symbolimage, &e);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0x00, 0xFF, 0xFF));
    EXPECT_EQ(QToolTip::text(), "Trill sign");
    // The colour is shared by the whole application, so hiding the form must restore what was
    // there before, not a default.
    d.hide();
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0x80, 0xFF, 0xFF));
}

} // namespace
