// The Page, System and Bar commands and the bar checks as the user reaches
// them: their keys, the questions they ask and what they leave behind, on
// scores of several staves.
#include "windowfixture.h"

#include "model/undo.h"
#include "services/mydialoglib.h"
#include "dialogs/layoutchange.h"
#include "dialogs/neatendialogs.h"
#include "print/ui/pagelayoutdialog.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QKeySequence>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace sv;

class Layoutcmdaudit : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
    }
    void TearDown() override
    {
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    void loadfixture(const char *fixture)
    {
        WindowTest::loadfixture(fixture);
        window->enablemenusbymode();
    }
    QAction *item(const char *name) { return window->action(QString::fromLatin1(name)); }
    // The second bar's last column of both systems pushed left, out of its
    // neatened place.
    void unneaten()
    {
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                if (Tobjectrecord &o = score.staves[s]->objects[k]; o.typ == oknote && o.x == 375) o.x = 340;
    }
    // Every stave's objects by kind and x, in order.
    std::vector<std::vector<std::pair<int, int>>> placing() const
    {
        std::vector<std::vector<std::pair<int, int>>> all;
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            all.emplace_back();
            const Tstaverecord &r = *score.staves[s];
            for (int k = 1; k <= r.nobj; ++k)
                if (r.objects[k].typ != oknothing) all.back().emplace_back(int(r.objects[k].typ), r.objects[k].x);
        }
        return all;
    }
};

// Each key reaches its command and no other item of the window.
TEST_F(Layoutcmdaudit, EachLayoutKeyReachesItsCommandAlone)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    struct Case {
        const char *key;
        const char *command;
    };
    const Case cases[] = {
        {"Ctrl+F2", "acPageNum"},       {"Ctrl+F5", "miStrongRepaginate"}, {"Ctrl+N", "AppendNewSystem"},
        {"Ctrl+J", "acJustifyall"},     {"Ctrl+F7", "acReflow"},           {"F6", "acBarNeaten"},
        {"Shift+F6", "NeatenBars"},     {"Ctrl+F6", "Neatenwholescore1"},  {"Shift+F7", "acRenBars"},
        {"Shift+F8", "acBarcheck"},
    };
    const QList<QAction *> all = window->findChildren<QAction *>();
    for (const Case &c : cases) {
        const QKeySequence key(QString::fromLatin1(c.key));
        QStringList owners;
        for (QAction *a : all)
            if (a->shortcuts().contains(key)) owners << a->objectName();
        EXPECT_EQ(owners.join(QLatin1Char(',')).toStdString(), c.command) << c.key;
    }
}

// Ctrl+N appends a copy of the last system in the Music and Keyboard modes,
// as one step, and nowhere else.
TEST_F(Layoutcmdaudit, CtrlNAppendsASystemInTheMusicAndKeyboardModes)
{
    loadfixture("satb-treble-tenor-plain.svq");
    const uint16_t staves = score.stavecount;
    struct Case {
        uint8_t mode;
        bool adds;
    };
    for (const Case c : {Case{emmusic, true}, Case{emkeyboard, true}, Case{emselecting, false},
                         Case{emsymbol, false}}) {
        window->setmode(c.mode);
        window->enablemenusbymode();
        QAction *append = nullptr;
        for (QAction *a : window->findChildren<QAction *>())
            if (a->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+N")))) append = a;
        ASSERT_NE(append, nullptr) << int(c.mode);
        if (append->isEnabled()) append->trigger();
        EXPECT_EQ(score.stavecount, c.adds ? 2 * staves : staves) << int(c.mode);
        if (c.adds) {
            undolaststep(doc, session);
            EXPECT_EQ(score.stavecount, staves) << int(c.mode) << ": one step";
        }
        window->setmode(emmusic);
    }
}

// The bar to go to is asked for again until the text is a number; Cancel
// goes nowhere.
TEST_F(Layoutcmdaudit, GoToBarAsksAgainUntilTheTextIsANumber)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    item("acRenBars")->trigger();
    session.currentstave = 1;
    session.cursorx = 40;
    struct Case {
        std::vector<std::optional<std::string>> typed;
        size_t asked;
        bool moved;
    };
    const Case cases[] = {
        {{std::string("two"), std::string(" "), std::string("3")}, 3, true},
        {{std::string("3x"), std::nullopt}, 2, false},
        {{std::nullopt}, 1, false},
    };
    for (const Case &c : cases) {
        hooks.messages.clear();
        hooks.inputs.clear();
        hooks.inputanswers.assign(c.typed.begin(), c.typed.end());
        session.currentstave = 1;
        session.cursorx = 40;
        item("miBarnumber")->trigger();
        ASSERT_EQ(hooks.inputs.size(), c.asked);
        for (const auto &in : hooks.inputs) {
            EXPECT_EQ(in.caption, "Goto Bar Number");
            EXPECT_EQ(in.prompt, "Enter bar number to go to");
        }
        EXPECT_TRUE(hooks.messages.empty()) << hooks.messages[0].text;
        EXPECT_EQ(session.cursorx != 40, c.moved) << c.asked;
    }
}

// A bar moved across the break leaves both systems as neatening leaves
// them, from either stave of the voice and piano, as one step.
TEST_F(Layoutcmdaudit, ABarMovedAcrossTheBreakLeavesBothSystemsNeat)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    unneaten();
    const auto original = placing();
    // Neatening twice may move a column by a unit of rounding.
    const auto near = [](const auto &a, const auto &b) {
        if (a.size() != b.size()) return false;
        for (size_t s = 0; s < a.size(); ++s) {
            if (a[s].size() != b[s].size()) return false;
            for (size_t k = 0; k < a[s].size(); ++k)
                if (a[s][k].first != b[s][k].first || std::abs(a[s][k].second - b[s][k].second) > 1) return false;
        }
        return true;
    };
    struct Case {
        const char *command;
        uint16_t cursor;
    };
    for (const Case c : {Case{"acMoveLastDown", 1}, Case{"acMoveLastDown", 3}, Case{"acMoveFirstUp", 4},
                         Case{"acMoveFirstUp", 5}}) {
        session.currentstave = c.cursor;
        window->enablemenusbymode();
        item(c.command)->trigger();
        const auto moved = placing();
        ASSERT_NE(moved, original) << c.command;
        EXPECT_EQ(session.currentstave, c.cursor) << c.command;
        for (const uint16_t s : {uint16_t(1), uint16_t(4)}) {
            session.currentstave = s;
            item("NeatenBars")->trigger();
            EXPECT_TRUE(near(placing(), moved)) << c.command << " from " << c.cursor << ": system of " << s;
            undolaststep(doc, session);
        }
        undolaststep(doc, session);
        EXPECT_EQ(placing(), original) << c.command << ": one step";
    }
}

// Each neatening command reaches the systems of its extent and no other,
// each as one step, with its once-only warning.
TEST_F(Layoutcmdaudit, NeateningReachesTheSystemsOfItsExtent)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    unneaten();
    const auto original = placing();
    struct Case {
        const char *command;
        int extent; // chosen in the dialog, -1 without one
        uint16_t cursor;
        bool upper, lower;
        const char *warning;
    };
    const Case cases[] = {
        {"NeatenBars", -1, 1, true, false, ""},
        {"NeatenBars", -1, 6, false, true, ""},
        {"acBarNeaten", 0, 5, false, true, ""},
        {"acBarNeaten", 2, 5, true, false, ""},
        {"acBarNeaten", 3, 1, true, true, ""},
        {"miNeatenthispage", -1, 1, true, true, "EVERY system on this page"},
        {"Neatenwholescore1", -1, 4, true, true, "EVERY system in the piece"},
    };
    for (const Case &c : cases) {
        createsuppressedmessages();
        hooks.messages.clear();
        session.currentstave = c.cursor;
        TMDIChild::dialogrunner = [&c](QDialog &d) {
            auto *form = dynamic_cast<TNeatendlg2 *>(&d);
            if (!form || c.extent < 0) return int(QDialog::Rejected);
            form->extents[size_t(c.extent)]->click();
            return int(mrok);
        };
        item(c.command)->trigger();
        const auto after = placing();
        bool upper = false, lower = false;
        for (size_t s = 0; s < 3; ++s) upper = upper || after[s] != original[s];
        for (size_t s = 3; s < 6; ++s) lower = lower || after[s] != original[s];
        EXPECT_EQ(upper, c.upper) << c.command << " " << c.extent << " from " << c.cursor;
        EXPECT_EQ(lower, c.lower) << c.command << " " << c.extent << " from " << c.cursor;
        bool warned = false;
        for (const auto &m : hooks.messages) warned = warned || m.text.find(c.warning) != std::string::npos;
        EXPECT_TRUE(*c.warning == 0 ? hooks.messages.empty() : warned) << c.command;
        undolaststep(doc, session);
        EXPECT_EQ(placing(), original) << c.command << ": one step";
    }
}

// Aligning by time brings one column of the cursor's system back together
// as one step; a system of one stave is refused with a note.
TEST_F(Layoutcmdaudit, AlignNotesByTimeJoinsTheColumnsOfTheCursorsSystem)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    // The voice's note of one column pushed off its column, in both systems.
    const auto noteat = [this](uint16_t s, int x) -> Tobjectrecord * {
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == oknote && score.staves[s]->objects[k].x == x)
                return &score.staves[s]->objects[k];
        return nullptr;
    };
    for (const uint16_t s : {uint16_t(1), uint16_t(4)}) noteat(s, 375)->x = 355;
    const auto original = placing();
    session.currentstave = 2;
    item("acTimeAlign")->trigger();
    const Tstaverecord &voice = *score.staves[1], &piano = *score.staves[2], &lower = *score.staves[4];
    EXPECT_EQ(voice.objects[8].x, piano.objects[7].x) << "the column joined";
    EXPECT_EQ(lower.objects[8].x, 355) << "the other system as it was";
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_EQ(placing(), original) << "one step";

    // Systems of one stave: nothing to align, and the user is told so
    // whatever the user level.
    for (uint16_t s = 1; s <= score.stavecount; ++s) score.staves[s]->join = false;
    userlevel = 4;
    hooks.messages.clear();
    item("acTimeAlign")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Aligning notes by time has no effect on systems of only one stave.");
    EXPECT_FALSE(canundo(doc.journal));
}

// Justify system spreads the music of the cursor's system to its right
// end as one step; on a system of empty staves above the voice and piano
// it has nothing to do and leaves no step and no change behind.
TEST_F(Layoutcmdaudit, JustifyingAnEmptySystemLeavesNoStep)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    session.currentstave = 1;
    window->setmode(emmusic);
    item("acNewsystemabove")->trigger();
    ASSERT_EQ(score.stavecount, 9);
    resetundo(doc);
    doc.journal.levels = 20;
    undoopen(doc.journal);
    window->setmodified(false);
    for (uint16_t s = 1; s <= 3; ++s) ASSERT_EQ(score.staves[s]->nobj, 0) << s;
    // The music ends short of the stave ends.
    for (uint16_t s = 4; s <= 9; ++s) score.staves[s]->maxx = 740;
    const auto original = placing();
    struct Case {
        uint16_t stave;
        bool spread;
    };
    for (const Case c : {Case{2, false}, Case{5, true}}) {
        session.currentstave = c.stave;
        item("acJustifyall")->trigger();
        EXPECT_EQ(canundo(doc.journal), c.spread) << c.stave;
        EXPECT_EQ(window->modified(), c.spread) << c.stave;
        EXPECT_EQ(placing() != original, c.spread) << c.stave;
        if (!c.spread) continue;
        undolaststep(doc, session);
        EXPECT_EQ(placing(), original) << c.stave << ": one step";
        EXPECT_FALSE(canundo(doc.journal)) << c.stave;
    }
}

// A page break after a system sends the next system to the next page and
// ticks the item; chosen again it takes the break away.
TEST_F(Layoutcmdaudit, PageBreakAfterASystemStartsTheNextOnANewPage)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    ASSERT_EQ(score.staves[4]->pagen, 1);
    QAction *pagebreak = item("miPageBreakAfter");
    struct Case {
        bool broken;
        uint8_t lowerpage;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        session.currentstave = 3;
        Q_EMIT window->menu(QStringLiteral("pumstave"))->aboutToShow();
        ASSERT_TRUE(pagebreak->isEnabled());
        pagebreak->trigger();
        EXPECT_EQ(score.staves[3]->pagebreak, c.broken);
        EXPECT_EQ(pagebreak->isChecked(), c.broken);
        for (uint16_t s = 4; s <= 6; ++s) EXPECT_EQ(score.staves[s]->pagen, c.lowerpage) << s;
        for (uint16_t s = 1; s <= 3; ++s) EXPECT_EQ(score.staves[s]->pagen, 1) << s;
        EXPECT_TRUE(window->modified());
    }
}

// Strong repagination (and the deletion of empty staves, which ends in it)
// takes the window to page 1: the status line then names page 1 of the new
// page count, not the page the cursor was on.
TEST_F(Layoutcmdaudit, StrongRepaginationShowsTheFirstPageInTheStatusLine)
{
    for (const char *command : {"miStrongRepaginate", "acDelEmptyStaves"}) {
        SCOPED_TRACE(command);
        loadfixture("voice-and-piano-key-change-plain.svq");
        ASSERT_EQ(score.stavecount, 6);
        // The lower system alone on a second page, as a page break leaves it.
        for (uint16_t s = 4; s <= 6; ++s) score.staves[s]->pagen = 2;
        score.scorepagecount = 2;
        if (std::strcmp(command, "acDelEmptyStaves") == 0) {
            // An empty voice stave in the lower system for the command to delete.
            Tstaverecord &empty = *score.staves[4];
            for (int k = 1; k <= empty.nobj; ++k)
                if (empty.objects[k].typ == oknote) empty.objects[k].typ = oknothing;
        }
        window->gotopage(2, true);
        session.currentstave = 4;
        ASSERT_EQ(window->shownpage, 2);
        std::vector<std::pair<int32_t, int32_t>> shown;
        hooks.statusline = [&] { shown.emplace_back(window->shownpage, score.scorepagecount); };
        hooks.inputanswers = {std::string("30")};
        hooks.answers = {mryes};
        QAction *a = item(command);
        ASSERT_NE(a, nullptr);
        a->trigger();
        hooks.statusline = nullptr;
        EXPECT_EQ(score.staves[score.stavecount]->pagen, 1);
        EXPECT_EQ(session.currentstave, 1);
        EXPECT_EQ(window->shownpage, 1);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), std::make_pair(int32_t(1), int32_t(1)));
    }
}

// "Abandon. Do not change the plate layout or stave size.": a stave size
// chosen in the page layout goes back with the page set-up.
TEST_F(Layoutcmdaudit, AbandoningTheLayoutChangeKeepsTheOldStaveSize)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    const double scale = score.stavescale;
    const Tpagesetup setup = score.pagesetup;
    std::vector<int32_t> widths;
    for (const int closed : {int(mrok), int(QDialog::Rejected)}) {
        widths.clear();
        TMDIChild::dialogrunner = [&](QDialog &d) {
            if (auto *layout = dynamic_cast<TPageLayout2 *>(&d)) {
                layout->show();
                layout->rbStave[8]->click();
                return int(mrok);
            }
            if (auto *change = dynamic_cast<TLayoutchange *>(&d)) {
                change->setchosenaction(0);
                return closed;
            }
            return int(QDialog::Rejected);
        };
        item("Stavesizeitem")->trigger();
        EXPECT_DOUBLE_EQ(score.stavescale, scale) << closed;
        EXPECT_EQ(std::memcmp(&score.pagesetup, &setup, sizeof setup), 0) << closed;
        EXPECT_FALSE(canundo(doc.journal)) << closed;
        EXPECT_FALSE(window->modified()) << closed;
    }
}

// A short bar of the piano's right hand, whose barlines are the voice's, is
// reported under a press in that bar of that stave only.
TEST_F(Layoutcmdaudit, ASingleBarCheckFindsTheShortBarUnderThePressOnly)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    // The second bar of the right hand loses its first note.
    Tstaverecord &right = *score.staves[2];
    ASSERT_EQ(right.objects[6].x, 315);
    right.objects[6].typ = oknothing;
    struct Case {
        uint16_t stave;
        int x;
        bool reported;
    };
    const Case cases[] = {{2, 350, true}, {2, 200, false}, {2, 480, false}, {1, 350, false},
                          {3, 350, false}, {5, 350, false}};
    for (const Case &c : cases) {
        hooks.messages.clear();
        window->mousedownpoint = QPoint(c.x, score.staves[c.stave]->sy);
        item("miCheckbarlength")->trigger();
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].text.starts_with("Mismatch in bar length:"), c.reported)
            << "stave " << c.stave << " at " << c.x << ": " << hooks.messages[0].text;
        EXPECT_EQ(hooks.messages[0].kind, mtinformation);
    }
}

} // namespace
