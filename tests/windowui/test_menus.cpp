// The window's items enabled by mode, insertion, user level and stave type,
// found by name; the keyboard radio items; the flash message and the
// selection count.
#include "windowfixture.h"
#include "menushown.h"

#include "model/modelhelpers.h"
#include "services/colourlib.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/mydialoglib.h"
#include "services/ui/dialogkit.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace {

// Drives an open window's actions, popups, timers and labels directly and checks what they show.
// The tests set the shared session mode, insertion flag, user level or stave type, call the
// window's update method, and read the actions back by object name. A recording hook object stands
// between the window and the main frame's status line, so flashes and their ending can be counted.
// User level and the insertion flag outlive a single check, so the fixture puts them back before
// the window is torn down.
class Menus : public svtest::WindowTest {
protected:
    void TearDown() override
    {
        session.inserting = false;
        sv::userlevel = 2;
        svtest::WindowTest::TearDown();
    }
    // The window's own action, or a new one for a name it does not make.
    QAction *action(const char *name)
    {
        if (QAction *own = window->action(QString::fromLatin1(name))) return own;
        auto *a = new QAction(QString::fromLatin1(name), window.get());
        a->setObjectName(QString::fromLatin1(name));
        return a;
    }
};

TEST_F(Menus, ItemsFollowModeInsertionLevelAndStaveType)
{
    stave(100);
    extents();
    sv::TMDIChild &w = open();
    // Actions are found wherever the window keeps them, also inside menus.
    auto *menu = new QMenu(&w);
    const char *names[] = {"FileSaveItem", "FilePrintItem", "InformationItem", "AppendNewSystem", "acTranspose",
                           "SaveasTemplate", "MergeFileAfter", "miPCXoutputitem", "Sortstaveitem", "PlaceClef",
                           "PlaceKeysignature", "PlaceTimeSignature", "miAddTempo", "FileExitItem", "pageRedraw"};
    std::map<std::string, QAction *> a;
    for (const char *n : names) {
        a[n] = action(n);
        menu->addAction(a[n]);
    }
    // The picture and sort items start hidden, and Qt disables what is hidden.
    a["miPCXoutputitem"]->setVisible(true);
    a["Sortstaveitem"]->setVisible(true);
    auto *unknown = action("SomethingElse");
    // Disabled beforehand so that a change would show: if the update enabled every action it came
    // across, this one would turn on.
    unknown->setEnabled(false);
    // The stave type rules are tested through this stave; the loop further down changes the type
    // of stave 1 and expects the clef, key, time and tempo items to follow.
    session.currentstave = 1;
    sv::userlevel = 2;
    w.enablemenusbymode();
    for (const char *n : names) EXPECT_TRUE(svtest::shownenabled(a[n])) << n;
    EXPECT_FALSE(svtest::shownenabled(unknown)) << "no rule, no change";

    // Insertion turns off saving, printing and page redraw, while items that place things in the
    // score stay on. Both groups are checked, so neither a blanket disable nor a missing rule can
    // pass.
    session.inserting = true;
    w.enablemenusbymode();
    for (const char *n : {"FileSaveItem", "FilePrintItem", "InformationItem", "SaveasTemplate", "pageRedraw"})
        EXPECT_FALSE(svtest::shownenabled(a[n])) << n;
    for (const char *n : {"AppendNewSystem", "acTranspose", "PlaceClef", "FileExitItem"})
        EXPECT_TRUE(svtest::shownenabled(a[n])) << n;

    session.inserting = false;
    sv::userlevel = 1;
    w.enablemenusbymode();
    for (const char *n : {"SaveasTemplate", "MergeFileAfter", "miPCXoutputitem", "Sortstaveitem"})
        EXPECT_FALSE(svtest::shownenabled(a[n])) << n;
    EXPECT_TRUE(svtest::shownenabled(a["FileSaveItem"]));

    sv::userlevel = 2;
    // Types 2, 3 and 4 each have to disable the four items, while transposing stays on. Setting
    // the type back to 1 afterwards shows that the items are enabled again and not just switched
    // off once.
    for (uint8_t type : {2, 3, 4}) {
        score.staves[1]->stype = type;
        w.enablemenusbymode();
        for (const char *n : {"PlaceClef", "PlaceKeysignature", "PlaceTimeSignature", "miAddTempo"})
            EXPECT_FALSE(svtest::shownenabled(a[n])) << n << " type " << int(type);
        EXPECT_TRUE(svtest::shownenabled(a["acTranspose"]));
    }
    score.staves[1]->stype = 1;
    w.enablemenusbymode();
    EXPECT_TRUE(svtest::shownenabled(a["PlaceClef"])) << "a drum stave is no TAB stave";

    // Preview keeps Save and Print; the header page keeps Redraw only.
    session.editmode = sv::empreview;
    w.enablemenusbymode();
    EXPECT_TRUE(svtest::shownenabled(a["FileSaveItem"]));
    EXPECT_FALSE(svtest::shownenabled(a["AppendNewSystem"]));
    EXPECT_FALSE(svtest::shownenabled(a["pageRedraw"]));
    session.editmode = sv::emhead;
    w.enablemenusbymode();
    EXPECT_TRUE(svtest::shownenabled(a["pageRedraw"]));
    EXPECT_FALSE(svtest::shownenabled(a["FileSaveItem"]));
    EXPECT_TRUE(svtest::shownenabled(a["FileExitItem"]));
}

TEST_F(Menus, KeyboardRadioItemsAndPopups)
{
    sv::TMDIChild &w = open();
    QAction *crotchet = action("miCrotchet");
    QAction *quaver = action("miQuaver");
    QAction *down = action("miDown");
    // Duration 4 has a matching item, the quaver. Duration 8 below has none: the value is stored
    // all the same and the check mark stays where it was.
    w.setkeyboardduration(4);
    EXPECT_TRUE(quaver->isChecked());
    EXPECT_FALSE(crotchet->isChecked());
    w.setkeyboardduration(8);
    EXPECT_EQ(w.keyboardduration, 8) << "stored";
    EXPECT_TRUE(quaver->isChecked()) << "but nothing checked";
    w.setkeyboardstem(1);
    EXPECT_TRUE(down->isChecked());
    // Unlike a duration, a stem value that is out of range is refused, so the 1 set before is
    // kept.
    w.setkeyboardstem(7);
    EXPECT_EQ(w.keyboardstem, 1);

    QMenu page(&w);
    QAction *depth = page.addAction(QStringLiteral("Undo &depth..."));
    QAction *other = page.addAction(QStringLiteral("Page layout"));
    w.pumpagePopup(&page);
    EXPECT_FALSE(depth->isVisible());
    EXPECT_TRUE(other->isVisible());
    QAction *quarter = action("miQuarterSharp");
    quarter->setText(QStringLiteral("&Quarter sharp"));
    // Hidden and disabled first, so that the call must change both properties to pass.
    quarter->setVisible(false);
    quarter->setEnabled(false);
    w.showquartertoneitems();
    EXPECT_TRUE(quarter->isVisible());
    EXPECT_TRUE(quarter->isEnabled());

    // The side strip's menu is drawn by the window: grab one and look at
    // its left strip.
    QMenu pop(&w);
    pop.addAction(QStringLiteral("Properties"));
    pop.addSeparator();
    pop.addAction(QStringLiteral("Delete"));
    w.setownerdrawpopup(&pop, QStringLiteral(" page setup "));
    // popup() returns at once, where exec() would wait for a choice. The events handled next let
    // the menu be laid out and painted before it is grabbed.
    pop.popup(QPoint(10, 10));
    QApplication::processEvents();
    const QImage shot = pop.grab().toImage();
    pop.hide();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(w.menuheight, 0);
    // Only the leftmost 20 columns are counted, so white in the entries themselves does not
    // satisfy the check.
    int white = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < 20; ++x) white += (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 0) << "the side text in white";
    // The program keeps red in the low byte while QImage::pixel() has it in the high one, so the
    // first and third bytes are swapped for the comparison: 0x336699 would be looked for as
    // 0x996633.
    const uint32_t strip = sv::blendcolours(sv::mainformcolour, 0x808080, 0.2f);
    EXPECT_EQ(shot.pixel(2, shot.height() - 3) & 0xFFFFFF,
              (strip & 0xFF) << 16 | (strip & 0xFF00) | (strip >> 16 & 0xFF));
}

// Records what the window asks of the frame. It installs itself when made and removes itself when
// destroyed; since it is a local of the test and the window belongs to the fixture, the window
// outlives it and must not be left with a pointer to it.
struct Statushooks : svtest::Scriptedhooks, sv::Tframehooks {
    std::vector<std::string> flashes;
    int ended = 0, toolstatus = 0;
    Statushooks() { sv::installframehooks(this); }
    ~Statushooks() override { sv::installframehooks(nullptr); }
    void flashstatus(const std::string &text) override { flashes.push_back(text); }
    void endflash() override { ++ended; }
    void showtoolstatus() override { ++toolstatus; }
};

TEST_F(Menus, FlashReturnsToTheToolTextAndSelectionIsCounted)
{
    Statushooks status;
    sv::TMDIChild &w = open();
    ASSERT_NE(w.timerflashmsg, nullptr);
    EXPECT_FALSE(w.timerflashmsg->isActive()) << "disabled at creation";
    w.flashmessage("Tied");
    EXPECT_TRUE(w.timerflashmsg->isActive());
    EXPECT_EQ(w.timerflashmsg->interval(), 1000);
    // A restart would put the remaining time back to the full 1000 ms, so after the second flash
    // it may not exceed the value read here.
    const int left = w.timerflashmsg->remainingTime();
    w.flashmessage("Untied");
    EXPECT_EQ(status.flashes, (std::vector<std::string>{"Tied", "Untied"}));
    EXPECT_LE(w.timerflashmsg->remainingTime(), left) << "the second flash does not restart the second";
    // The handler is called by hand instead of waiting a second. It ends the flash, asks for the
    // tool text once and stops its own timer, so it runs once per flash.
    w.timerflashmsgTimer();
    EXPECT_EQ(status.ended, 1);
    EXPECT_EQ(status.toolstatus, 1);
    EXPECT_FALSE(w.timerflashmsg->isActive());

    ASSERT_NE(w.TimerBlanking, nullptr);
    // Started here because the handler is expected to stop it; without the start the check would
    // hold for a timer that never ran.
    w.TimerBlanking->start();
    w.TimerBlankingTimer();
    EXPECT_FALSE(w.TimerBlanking->isActive());

    session.selectioncount = 0;
    w.showselectioncount();
    EXPECT_EQ(w.LabNobjects->text(), QStringLiteral(" Selecting: 0 objects selected."));
    EXPECT_FALSE(w.LabNobjects->isVisible()) << "shown only while selecting";
    session.selectioncount = 1;
    // Goes through the hook interface rather than the window, which shows that the window has
    // registered itself there. The text changes from "0 objects" to the singular "1 object".
    sv::uihooks().showselectioncount(); // the core's request reaches the label
    EXPECT_EQ(w.LabNobjects->text(), QStringLiteral(" Selecting: 1 object selected."));
    session.editmode = sv::emselecting;
    w.showselectioncount();
    EXPECT_TRUE(w.LabNobjects->isVisible());
    session.selectioncount = 0;
    w.setmode(sv::emmusic);
    EXPECT_FALSE(w.LabNobjects->isVisible()) << "leaving Selecting takes the count away";
}

} // namespace

namespace {

// F10 locks and unlocks the objects: the status line says which, and the
// tool button's hint offers the other way.
TEST_F(Menus, LockingForEditingIsSaidInTheStatusLine)
{
    Statushooks status;
    sv::TMDIChild &w = open();
    QAction *lock = w.action(QStringLiteral("acToggleEdit"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->shortcut(), QKeySequence(Qt::Key_F10));
    // Setting the check does not emit triggered(). trigger() then flips it to unchecked and runs
    // the command, so the first trigger locks and the second unlocks, with one flash each.
    lock->setChecked(true);
    lock->trigger();
    EXPECT_FALSE(w.editingallowed());
    ASSERT_EQ(status.flashes.size(), 1u);
    EXPECT_EQ(status.flashes.back(), sv::loadstr(sv::msgobjectslocked));
    // The message has to name the key, so that a user who locked the objects by accident can see
    // how to undo it.
    EXPECT_NE(status.flashes.back().find("F10"), std::string::npos);
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Enable editing"));
    lock->trigger();
    EXPECT_TRUE(w.editingallowed());
    ASSERT_EQ(status.flashes.size(), 2u);
    EXPECT_EQ(status.flashes.back(), sv::loadstr(sv::msgobjectsunlocked));
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Disable editing"));
}

} // namespace
