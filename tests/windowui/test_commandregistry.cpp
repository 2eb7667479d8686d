// The command table: one row per command, every row built into the window
// with its menus, key, check mark and handler, and the rows' enabling rules
// applied whenever the menu state changes.
#include "../support/scoretest.h"
#include "windowfixture.h"
#include "menushown.h"

#include "documents/fonttable.h"
#include "model/modelhelpers.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/commandregistry.h"
#include "window/commands_popup.h"
#include "window/commands_stave.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QDialog>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {
using Commandtable = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// Empty parts are skipped, so a row with an empty alias or menu list gives an empty vector and the
// loops over it do nothing. Blanks are not trimmed: a space after a comma would become part of the
// name.
std::vector<std::string> split(const char *list)
{
    std::vector<std::string> parts;
    for (const QString &p : QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        parts.push_back(p.toStdString());
    return parts;
}

// How many handlers a signal has: QObject keeps the count to itself.
struct Receivers : QObject {
    // QObject::receivers is protected, but a derived class may take its address through its own
    // name. The pointer that results is to a member of QObject, so it can be applied to any object
    // and no Receivers is ever created. The signal has to be given through the SIGNAL macro, whose
    // string form the count is looked up by.
    static int of(const QObject *o, const char *signal) { return (o->*(&Receivers::receivers))(signal); }
};

class Commandregistry : public svtest::WindowTest {
protected:
    // Puts back what the tests set by hand. userlevel is a global and would carry over into the
    // next test. recordcount is raised in some tests without any undo step behind it, so it goes
    // back to zero before the base fixture takes the document down.
    void TearDown() override
    {
        session.inserting = false;
        sv::userlevel = 2;
        doc.journal.recordcount = 0;
        svtest::WindowTest::TearDown();
    }
};

TEST_F(Commandtable, NamesAliasesMenusAndKeysAreUnique)
{
    // Gathers the names of all menus in table order, then of the pop-ups, then of the object
    // menus. The order matters: a parent is looked up among the names gathered so far, so a menu
    // listed before its parent fails, and the rows' menu lists further down are checked against
    // the finished set.
    std::set<std::string> menus;
    for (const Tmenurow &m : menurows()) {
        EXPECT_TRUE(!m.parent[0] || menus.count(m.parent)) << m.name << " after its parent";
        EXPECT_TRUE(menus.insert(m.name).second) << m.name;
    }
    for (const Tpopuprow &p : popuprows()) EXPECT_TRUE(menus.insert(p.name).second) << p.name;
    for (const Tmenurow &m : objectmenumenus()) {
        EXPECT_TRUE(!m.parent[0] || menus.count(m.parent)) << m.name << " after its parent";
        EXPECT_TRUE(menus.insert(m.name).second) << m.name;
    }

    std::map<std::string, const char *> names; // name or alias -> its row
    std::map<std::string, const char *> keys;
    for (const Tcommandrow &c : commandrows()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(names.emplace(c.name, c.name).second) << "one row per command";
        // Names and aliases share one map, so an alias fails when it equals another command's
        // name, another alias or even its own row's name.
        for (const std::string &alias : split(c.aliases))
            EXPECT_TRUE(names.emplace(alias, c.name).second) << alias << " names one command only";
        for (const std::string &menu : split(c.menus)) EXPECT_TRUE(menus.count(menu)) << menu;
        EXPECT_NE(c.caption[0], '\0');
        if (c.shortcut[0]) {
            // The key is passed through QKeySequence first, so that two spellings of one key, such
            // as "Ctrl+S" and "ctrl+s", are found to be the same. When the key is taken already,
            // at points to the entry that holds it and the message can name both rows.
            const auto [at, fresh] = keys.emplace(QKeySequence(QString::fromLatin1(c.shortcut)).toString().toStdString(), c.name);
            EXPECT_TRUE(fresh) << c.shortcut << " also " << at->second;
        }
        // Compares addresses, not contents: the lookup must return the very row of the gathered
        // table. A second row of the same name hiding behind the first would fail here too.
        EXPECT_EQ(commandrow(c.name), &c);
    }
    EXPECT_EQ(commandrow("Undo1"), commandrow("acUndo")) << "found by its alias";
    EXPECT_EQ(commandrow("nosuchcommand"), nullptr);
}

// A command file whose rows function is left off the gathered list would
// lose its commands without a word: every rows function the sources define
// is gathered, once, and every row gathered comes from one of them.
TEST_F(Commandtable, EveryCommandFileOfTheSourcesIsGathered)
{
    // The search is for this exact text, with its single space, followed by the function's name. A
    // rows function written with another return type or another layout would not be counted as
    // defined, and the comparison below would then report it as gathered but unknown.
    const std::string declaration = "std::span<const Tcommandrow> ";
    // The opening brace is required so that a mere declaration, which ends in a semicolon, is not
    // taken for a definition.
    const std::regex definition(R"(^(\w+commandrows)\(\)\s*\{)");
    std::set<std::string> defined;
    // Reads the source tree through a path fixed when the test is built, so the sources must still
    // be there when it runs.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(SV_SOURCE_DIR "/src")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        // Goes on from one character past each hit, so a file that defines several rows functions
        // has each of them found. The 200 characters taken after a hit only have to hold the name,
        // the brackets and the brace.
        for (size_t at = s.find(declaration); at != std::string::npos; at = s.find(declaration, at + 1)) {
            std::smatch m;
            const std::string rest = s.substr(at + declaration.size(), 200);
            if (std::regex_search(rest, m, definition) && m[1] != "commandrows") defined.insert(m[1]);
        }
    }
    std::set<std::string> gathered;
    size_t rows = 0;
    for (const Tcommandfile &file : commandfiles()) {
        EXPECT_TRUE(gathered.insert(file.name).second) << file.name << " gathered twice";
        rows += file.rows().size();
    }
    // Equal sets settle both directions at once: a function defined but not gathered and one
    // gathered but not defined both fail. The row count then makes sure that joining the files
    // into one table has neither dropped nor repeated a row.
    EXPECT_EQ(gathered, defined);
    EXPECT_EQ(rows, commandrows().size());
}

// A menu-bar item that answers nothing is not shown; a pop-up may carry
// such a line as information ("No special attributes", a density).
TEST_F(Commandregistry, NoMenuBarItemThatDoesNothingIsShown)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    for (const Tcommandrow &c : commandrows()) {
        // inert is the handler of rows that answer nothing, recognised by its address. A row that
        // stands both in a pop-up and in a menu of the bar is still checked for the latter,
        // because only menu names that start with "pum" are passed over.
        if (c.handler != &inert) continue;
        for (const std::string &menu : split(c.menus))
            if (menu.rfind("pum", 0) != 0) EXPECT_FALSE(w.action(QString::fromLatin1(c.name))->isVisible()) << c.name;
    }
}

// Works in two directions. First each row is followed to its item in the window, and rowof
// remembers which row the item came from. Then the tool bars and menus are walked and every item
// found there is looked up in rowof, so that an item added to the window without a row is noticed
// as well.
TEST_F(Commandregistry, EveryRowIsBuiltIntoTheWindow)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    std::map<QAction *, const Tcommandrow *> rowof;
    for (const Tcommandrow &c : commandrows()) {
        SCOPED_TRACE(c.name);
        QAction *a = w.action(QString::fromLatin1(c.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), QString::fromLatin1(c.name));
        // Fails when two rows lead to one item, for instance when one row's name is also another
        // row's alias.
        EXPECT_TRUE(rowof.emplace(a, &c).second) << "one item per row";
        // Each menu that shows the item, each button that stands for it and
        // the group it belongs to listen to it too.
        int shown = a->actionGroup() ? 1 : 0;
        // Counts the listeners that come from showing the item, to take them off the total. An
        // item in one menu and on one button, without a group, has shown 2; with 3 receivers in
        // all, exactly 1 is left for the row's handler.
        for (const QWidget *m : w.findChildren<QWidget *>()) {
            if (qobject_cast<const QMenu *>(m)) shown += m->actions().contains(a);
            if (auto *b = qobject_cast<const QToolButton *>(m)) shown += b->defaultAction() == a;
        }
        const int handlers = Receivers::of(a, SIGNAL(triggered(bool))) - shown;
        if (c.handler) {
            EXPECT_EQ(handlers, 1) << "the row's handler alone";
        } else {
            // Only a check mark that other code reads, or a submenu, goes without.
            EXPECT_TRUE(c.checkable || a->menu()) << "a row without a handler";
            EXPECT_EQ(handlers, 0) << "bound outside its row";
        }
        EXPECT_EQ(a->isCheckable(), c.checkable);
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
        for (const std::string &menu : split(c.menus)) {
            QMenu *m = w.menu(QString::fromStdString(menu));
            ASSERT_NE(m, nullptr) << menu;
            EXPECT_TRUE(m->actions().contains(a)) << "in " << menu;
        }
        // Holds both ways: a row in a menu must give a place other than zero, and a row in no menu
        // must leave it at zero.
        EXPECT_EQ(c.place == 0, !c.menus[0]) << "a place when in a menu";
        // An alias finds its own command and hides no other item.
        for (const std::string &alias : split(c.aliases)) {
            // The first check asks the window's own lookup, the second the names of the Qt
            // objects. Both are needed, since another item that carried the alias as its object
            // name would not show in the lookup.
            const QString name = QString::fromStdString(alias);
            EXPECT_EQ(w.action(name), a) << alias;
            for (QAction *other : w.findChildren<QAction *>(name)) EXPECT_EQ(other, a) << alias;
        }
    }
    // Every tool bar button runs a row's command, but for these, which run
    // none when clicked: the attachment and note-position buttons work
    // while held.
    const std::set<std::string> inert = {"tbstrings", "tbnotepos"};
    // Collects which of the excepted buttons really turned up, so that the comparison after the
    // loop fails as soon as the list of exceptions no longer matches the bars.
    std::set<std::string> inertseen;
    int buttons = 0;
    for (QToolBar *bar : w.findChildren<QToolBar *>())
        for (QAction *a : bar->actions()) {
            if (a->isSeparator()) continue;
            // For a plain item Qt returns the button it made for it, and for a widget put on the
            // bar that widget itself. A button is followed to its default action. A widget that is
            // no tool button, such as a combo box, leaves command null and is passed over further
            // down.
            QWidget *widget = bar->widgetForAction(a);
            auto *button = qobject_cast<QToolButton *>(widget);
            QAction *command = button && button->defaultAction() ? button->defaultAction() : nullptr;
            if (!widget) command = a; // an item the bar shows as its own button
            if (button && !command && inert.count(button->objectName().toStdString())) {
                EXPECT_EQ(Receivers::of(button, SIGNAL(clicked(bool))), 0) << "a handler outside the rows";
                inertseen.insert(button->objectName().toStdString());
                continue;
            }
            if (button && !command)
                ADD_FAILURE() << bar->objectName().toStdString() << " > " << button->objectName().toStdString()
                              << " runs no row";
            if (!command) continue;
            ++buttons;
            const auto row = rowof.find(command);
            // Has to be an ASSERT, because the next check reads through the iterator.
            ASSERT_TRUE(row != rowof.end()) << bar->objectName().toStdString() << " > "
                                           << command->objectName().toStdString() << " has no row";
            // A check mark other code reads turns by itself.
            EXPECT_TRUE(row->second->handler || row->second->checkable) << command->objectName().toStdString();
        }
    // A lower bound, not an exact number: it keeps the test from passing without having looked at
    // anything, should the bars not be found. The count of menu items below serves the same end.
    EXPECT_GT(buttons, 10);
    EXPECT_EQ(inertseen, inert) << "a button the list names has a row now, or is gone";
    // Every item of the table's menus is a row's.
    int items = 0;
    for (const Tmenurow &row : menurows())
        for (QAction *a : w.menu(QString::fromLatin1(row.name))->actions()) {
            if (a->isSeparator() || a->menu()) continue;
            ++items;
            EXPECT_TRUE(rowof.count(a)) << row.name << " > " << a->text().toStdString() << " ("
                                        << a->objectName().toStdString() << ") has no row";
        }
    EXPECT_GT(items, 100);
    // No two items of the window, in menus or pop-ups, go by one name.
    std::map<QString, QAction *> named;
    for (QAction *a : w.findChildren<QAction *>()) {
        if (a->objectName().isEmpty() || a->isSeparator()) continue;
        // Names are compared in lower case, so two items whose names differ only in capitals count
        // as a clash.
        const auto [at, fresh] = named.emplace(a->objectName().toLower(), a);
        EXPECT_TRUE(fresh || at->second == a) << a->objectName().toStdString() << " names two items";
    }
    // No key is taken twice among the window's items.
    std::map<QString, QAction *> keys;
    // Only items whose parent is the window itself are compared; those owned by widgets inside it
    // are left out. Items without a key are skipped, as they would all clash on the empty string.
    for (QAction *a : w.findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        if (a->shortcut().isEmpty()) continue;
        const auto [at, fresh] = keys.emplace(a->shortcut().toString(), a);
        EXPECT_TRUE(fresh || at->second == a) << a->shortcut().toString().toStdString() << ": "
                                              << a->objectName().toStdString() << " and "
                                              << at->second->objectName().toStdString();
    }
}

// Sets the window into one state after another, applies the rules, and compares each item and its
// buttons with what the row's own rule answers for the same state. The rules are thus not repeated
// here; what is tested is that their answers reach the screen, and that the states are varied
// enough to bring out both answers.
TEST_F(Commandregistry, RulesFollowEveryChangeOfTheMenuState)
{
    // A system of two staves on page 1, one stave on page 2; a note on the last.
    stave(100, 1, true);
    stave(200, 1);
    Tstaverecord &last = stave(100, 2);
    extents();
    TMDIChild &w = open();
    // One situation to test. stave is the number of the cursor's stave, 1 and 2 being on page 1
    // and 3 on page 2; stavetype is given to that stave, and notes says whether the last stave
    // holds a note.
    struct State {
        uint8_t mode, commandmode;
        bool inserting;
        uint8_t level, stavetype;
        bool undoable;
        uint16_t stave;
        bool notes;
    };
    // The rows are chosen together, so that every rule that can change is seen to allow and to
    // refuse. The third, for example, is music mode at user level 1 with an undo step, the cursor
    // on stave 2 and a note to play. A new rule that hangs on something else needs a new row here,
    // or the check after the loop fails.
    const State states[] = {
        {emmusic, emmusic, false, 2, 0, false, 1, false}, {emmusic, emmusic, true, 2, 0, true, 1, true},
        {emmusic, emmusic, false, 1, 0, true, 2, true},   {emmusic, emmusic, false, 2, 3, false, 3, true},
        {empreview, empreview, false, 2, 0, true, 1, true}, {emhead, emhead, false, 2, 0, false, 2, false},
        {emtext, emtext, false, 2, 5, true, 3, true},     {emkeyboard, emkeyboard, false, 2, 0, true, 1, true},
        {emmusic, emmusic, false, 2, 0, true, 3, true},   {emmusic, emmusic, false, 2, 0, true, 2, false},
        {emmovingobject, emmovingobject, false, 2, 0, false, 1, true},
    };
    // Holds the answers seen for each command. As a set of bool it can have two members at most,
    // and two means both enabled and disabled occurred.
    std::map<std::string, std::set<bool>> outcomes;
    for (const State &s : states) {
        SCOPED_TRACE(testing::Message() << "mode " << int(s.mode) << ", stave " << s.stave);
        w.setcommandstates(s.commandmode);
        session.editmode = s.mode;
        session.inserting = s.inserting;
        userlevel = s.level;
        session.currentstave = s.stave;
        score.staves[s.stave]->stype = s.stavetype;
        // Only the count is set and no step is recorded, which is enough for the rules but not for
        // running Undo; TearDown clears it again.
        doc.journal.recordcount = s.undoable ? 1 : 0;
        // Cuts the stave back to its first object, the clef, so that the note added for an earlier
        // state is gone before this state decides whether there is one. The note is explicitly no
        // rest.
        last.nobj = 1;
        if (s.notes) svtest::add(last, oknote, 60, last.sy).note.rest = false;
        w.enablemenusbymode();
        const Tmenustate m = w.menustate();
        for (const Tcommandrow &c : commandrows()) {
            if (!c.enabled) continue;
            // Recorded before hidden items are skipped, so a rule counts as decided even when its
            // item is not on show in that state.
            outcomes[c.name].insert(c.enabled(m));
            QAction *a = w.action(QString::fromLatin1(c.name));
            if (!a->isVisible()) continue; // Qt disables what is hidden
            EXPECT_EQ(svtest::shownenabled(a), c.enabled(m)) << c.name;
            // The buttons that run the row follow it, their bars shown or not.
            for (const QToolButton *b : w.findChildren<QToolButton *>())
                if (b->defaultAction() == a) EXPECT_EQ(b->isEnabled(), c.enabled(m)) << b->objectName().toStdString();
        }
        // The next state may put the cursor on another stave and set only that one's type, so this
        // one is returned to 0 here.
        score.staves[s.stave]->stype = 0;
    }
    // Every rule is decided by these states: each row's item was seen both
    // enabled and disabled, but for the ones that never change.
    for (const Tcommandrow &c : commandrows()) {
        if (!c.enabled || c.enabled == rule::always || c.enabled == rule::never) continue;
        EXPECT_EQ(outcomes[c.name].size(), 2u) << c.name << " is decided by none of the states";
    }

    // Code that sets a ruled item by itself does not outlast the next enabling,
    // even when the menu state has not changed since.
    session.editmode = emtext;
    w.enablemenusbymode();
    QAction *clef = w.action(QStringLiteral("PlaceClef"));
    EXPECT_FALSE(svtest::shownenabled(clef));
    enableplaceitems(w);
    EXPECT_TRUE(svtest::shownenabled(clef));
    w.enablemenusbymode();
    EXPECT_FALSE(svtest::shownenabled(clef));
}

// The rules as the window's Parts state them, one case each way.
TEST_F(Commandregistry, ItemsAreEnabledInTheStatesNamedForThem)
{
    stave(100, 1, true);
    stave(200, 1);
    Tstaverecord &last = stave(100, 2);
    extents();
    TMDIChild &w = open();
    struct Case {
        const char *item;
        uint8_t mode;
        uint16_t stave;
        bool notes, inserting;
        uint8_t level;
        bool enabled;
    };
    // Nearly every command has a pair of rows that differ in the one thing its rule turns on.
    // Stave 2 shows the difference between page and score: acPrevPage is refused there because the
    // stave is still on page 1, while acTop is allowed because it is not the first stave.
    const Case cases[] = {
        {"acNextpage", emmusic, 1, true, false, 2, true},      {"acNextpage", emmusic, 3, true, false, 2, false},
        {"acPrevPage", emmusic, 3, true, false, 2, true},      {"acPrevPage", emmusic, 2, true, false, 2, false},
        {"acTop", emmusic, 2, true, false, 2, true},           {"acTop", emmusic, 1, true, false, 2, false},
        {"acEnd", emmusic, 2, true, false, 2, true},           {"acEnd", emmusic, 3, true, false, 2, false},
        {"acsound", emmusic, 1, true, false, 2, true},         {"acsound", emmusic, 1, false, false, 2, false},
        {"acDelstave", emmusic, 1, true, false, 2, true},      {"acDelstave", emtext, 1, true, false, 2, false},
        {"acDelsystem", emmusic, 3, true, false, 2, true},     {"acDelsystem", emline, 3, true, false, 2, false},
        {"acMoveLastDown", emmusic, 2, true, false, 2, true},  {"acMoveLastDown", emmusic, 3, true, false, 2, false},
        {"acMoveFirstUp", emmusic, 3, true, false, 2, true},   {"acMoveFirstUp", emmusic, 1, true, false, 2, false},
        {"acLinemode", emmusic, 1, true, false, 2, true},      {"acLinemode", emtext, 1, true, false, 2, false},
        {"actextmode", emfoot, 1, true, false, 2, true},       {"actextmode", emline, 1, true, false, 2, false},
        {"acRedraw", emkeyboard, 1, true, false, 2, true},     {"acRedraw", emhead, 1, true, false, 2, false},
        {"acPreview", empreview, 1, true, false, 2, true},     {"acPreview", emtext, 1, true, false, 2, false},
        {"FileSaveItem", empreview, 1, true, false, 2, true},  {"FileSaveItem", emmusic, 1, true, true, 2, false},
        {"SaveasTemplate", emmusic, 1, true, false, 2, true},  {"SaveasTemplate", emmusic, 1, true, false, 1, false},
        {"pageRedraw", emhead, 1, true, false, 2, true},       {"pageRedraw", empreview, 1, true, false, 2, false},
        {"miDelTempOb", emmusic, 1, true, false, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " in mode " << int(c.mode) << " on stave " << c.stave);
        w.setcommandstates(c.mode);
        session.editmode = c.mode;
        session.currentstave = c.stave;
        session.inserting = c.inserting;
        userlevel = c.level;
        last.nobj = 1;
        if (c.notes) svtest::add(last, oknote, 60, last.sy).note.rest = false;
        w.enablemenusbymode();
        // Checks the rule itself against the value written in the table, whereas the test before
        // this one only compares the item with the rule. The line after the next checks the item,
        // unless it is hidden.
        EXPECT_EQ(c.enabled, commandrow(c.item)->enabled(w.menustate()));
        QAction *a = w.action(QString::fromLatin1(c.item));
        EXPECT_TRUE(!a->isVisible() || svtest::shownenabled(a) == c.enabled);
    }
    // Print preview keeps the moves of the view it came from.
    w.setcommandstates(emmusic);
    session.editmode = emmusic;
    session.currentstave = 1;
    w.enablemenusbymode();
    ASSERT_TRUE(svtest::shownenabled(w.acNextpage));
    w.setcommandstates(empreview);
    session.editmode = empreview;
    // Stave 3 is on the last page, where the table above has acNextpage refused in music mode.
    // That it is still enabled after this move shows that the answer was kept from the view before
    // the preview and not worked out afresh.
    session.currentstave = 3;
    w.enablemenusbymode();
    EXPECT_TRUE(svtest::shownenabled(w.acNextpage));
}

// The stave pop-up: its own commands first, then the Stave and Bar menus'
// items it shares, then the rows that name it.
TEST_F(Commandregistry, TheStavePopupKeepsItsOrder)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    // Separators are written as "-", so that their places are compared along with the items.
    std::vector<std::string> names;
    for (const QAction *a : w.menu(QStringLiteral("pumstave"))->actions())
        names.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
    // The whole menu is compared, so a row newly placed in this pop-up has to be entered here at
    // the position it takes.
    const std::vector<std::string> expected = {
        "acStaveAttributes", "acJoindown", "acnojoindown", "acBracebelow", "acNobracebelow", "-", "accutleft",
        "accutright", "-", "miInsertemptystaves", "miDeleteemptystaves2", "miStaveSmall", "mi8vahere",
        "mistavestatistics", "acRefreshTAB", "NewstaveAbove", "NewstaveBelow", "acDelstave", "acMoveFirstUp",
        "acMoveLastDown", "miMake1sttimebar", "miMake2ndtimebar", "-", "miCheckbarlength", "miPageBreakAfter",
        "miInformation", "miStaveGuide", "acTransposepop"};
    EXPECT_EQ(names, expected);
}

// The object pop-ups are built in steps (the pop-up table, the items every
// object menu carries, then each command file's rows): each item keeps the
// place its step gives it.
TEST_F(Commandregistry, TheObjectPopupsKeepTheirOrder)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    // Each expected string is the menu's items in order, joined by single blanks, with "-" for a
    // separator. Separators that stand next to each other are listed one by one, as the three in
    // pumClef. A submenu appears in its parent under its own name, and some, such as
    // miCurvethickness, have an entry of their own for what they hold.
    const std::pair<const char *, const char *> popups[] = {
        {"pumNote",
         "miNoteGA miChangepercmap minoteInfo miSwungDuplets miEnharmonicChangeNote1 - acVisible acsetGA "
         "acDelFocusobject acFocusGuide acProperties acBeam acUnbeam acReverseStem miFlatbeam "
         "miNoteSharp2 miNoteSharp minoteNatural miNoteFlat minoteflat2 miNote3Qsharp miNoteQsharp "
         "miNoteQFlat miNote3Qflat miDelNoteAcc acTripletise miPrincipalBeamonly "
         "miReversestemofall miOptimisenotestems miMaketiedotted miConvertslurtocurve "
         "miAddastext"},
        {"miEnharmonicChangeNote1", "miEH1 miEH2"},
        {"pumcurve",
         "miCurveGA miCurvethickness miCurveNormal miCurveDotted miCurveEditorial miCurveFlat - "
         "acMoveObUp acMoveObDn acVisible acsetGA acDelFocusobject acFocusGuide acProperties "
         "acMerge2curves acDelcurve miCreateAnchorpoint miInvertCurvepop"},
        {"miCurvethickness", "miCurvethick0 miCurvethick1 miCurvethick2 miCurvethick3 miCurvethick4 miCurvethick5"},
        {"pumline",
         "miLineGA miLinethickness miLineNormal miLineDashed miLineWavy acLineLegs - acMoveObUp "
         "acMoveObDn acVisible acsetGA acDelFocusobject acFocusGuide acProperties "
         "miPedallingLinepop miaddpedpoint miDelpedpoint"},
        {"miLinethickness", "miLinethick0 miLinethick1 miLinethick2 miLinethick3 miLinethick4 miLinethick5"},
        {"pumtext",
         "miTextGA miTextInformation miEnharmonicchange mitexttype - miBold miItalic miUnderline - "
         "acMoveObUp acMoveObDn acVisible acsetGA acDelFocusobject acFocusGuide acProperties "
         "miCentertextpop miEdittext miConverttoproperaccidentals miChoosefromfavouritefonts "
         "miChoosefromanyfont"},
        {"pumClef",
         "miClefGA - - - acVisible acsetGA acDelFocusobject acFocusGuide acProperties miTrebleclef "
         "miBassclef miAltoclef miTenorclef miPerc1clef miPerc2clef miNormalclef miSmallclef "
         "miNooctaveclef miOctavedownclef miOctaveupclef"},
        {"pumaccidental",
         "miAccGA - miAccSmall miAccNormal - acVisible acsetGA acDelFocusobject acFocusGuide "
         "acProperties miDoublesharp miSharp miNatural miFlat miDoubleflat miAccQuarterflat "
         "miAccQuartersharp miAccThreequarterflat miAccThreequartersharp miCourtesy"},
        {"pumSymbol",
         "miSymGA miMultibarrestvalue - acMoveObUp acMoveObDn acVisible acsetGA acDelFocusobject "
         "acFocusGuide acProperties mippp mipp mip mimp mimf mif miff mifff miChangeSize miOrnamentProperties"},
        {"miChangeSize", "s75 s80 s85 s90 s95 s100 s105 s110 s115 s120 s125"},
        {"pumkeysig",
         "miksGA miks7 miks6 miks5 miks4 miks3 miks2 miks1 miks0 miksm1 miksm2 miksm3 miksm4 "
         "miksm5 miksm6 miksm7 - - acVisible acsetGA acDelFocusobject acFocusGuide acProperties "
         "miksEnharmonicChange"},
        {"pumTimeSig", "miTimeSigGA - acVisible acsetGA acDelFocusobject acFocusGuide acProperties"},
        {"pumbarline",
         "miBarlineGA acchecklastbar mibarInformation miBarlinenumberIs - miBarNormal miBarDouble miBarRepeatstart miBarRepeatend "
         "miBarRepeatboth miBarEndsection miBarDotted miBarDoubledotted miBarHalf - miIndependent miSystembarline - "
         "mibarlineProperties - acVisible acsetGA acDelFocusobject acFocusGuide acProperties"},
        {"pumtwiddly", "miArpUp miArpDown - acsetGA acDelFocusobject acFocusGuide acProperties"},
        {"pumHairpin",
         "miHairpinGA miHairpinthickness acUniformHairpins - acMoveObUp acMoveObDn acsetGA acDelFocusobject "
         "acFocusGuide acProperties"},
        {"miHairpinthickness", "miHairpinthick0 miHairpinthick1 miHairpinthick2 miHairpinthick3"},
        {"pumshape",
         "miShapeGA miCircle miSquare miRectangle miEllipse - miShapeWhite miShapeNormal - miShapeSolid "
         "miShapeOutline - acMoveObUp acMoveObDn acVisible acsetGA acDelFocusobject acFocusGuide acProperties"},
        {"pumtempo",
         "miTempoGA miChangebeatsperminute - acMoveObUp acMoveObDn acVisible acsetGA acDelFocusobject "
         "acFocusGuide acProperties"},
        {"pumpatch",
         "miChangePatch miChangestemdowninstrument2 mipatchname - acVisible acsetGA acDelFocusobject "
         "acFocusGuide acProperties"},
    };
    for (const auto &[popup, expected] : popups) {
        std::string names;
        QMenu *m = w.menu(QString::fromLatin1(popup));
        ASSERT_NE(m, nullptr) << popup;
        for (const QAction *a : m->actions())
            names += (names.empty() ? "" : " ") + (a->isSeparator() ? std::string("-") : a->objectName().toStdString());
        EXPECT_EQ(names, expected) << popup;
    }
}

// Every item of the pop-ups and their submenus is one row's, run by that
// row's handler alone.
TEST_F(Commandregistry, EveryPopupItemIsARowWithItsHandler)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    std::map<std::string, std::string> itemof; // row name -> the pop-up that first showed it
    int items = 0;
    // A std::function, because the walk calls itself for submenus and a lambda cannot name itself
    // directly. popup stays the name of the outermost menu all the way down, so that a failure
    // tells where to start looking.
    std::function<void(QMenu *, const std::string &)> walk = [&](QMenu *m, const std::string &popup) {
        for (QAction *a : m->actions()) {
            if (a->isSeparator()) continue;
            if (a->menu()) {
                walk(a->menu(), popup);
                continue;
            }
            ++items;
            const std::string name = a->objectName().toStdString();
            SCOPED_TRACE(popup + " > " + name + " \"" + a->text().toStdString() + "\"");
            const Tcommandrow *row = commandrow(name);
            // An ASSERT inside the lambda ends only the current call of walk. The rest of that
            // menu is skipped, but the other pop-ups are still walked.
            ASSERT_NE(row, nullptr) << "no row";
            // commandrow also finds rows by alias, so this makes sure that the item carries the
            // row's proper name.
            EXPECT_STREQ(row->name, name.c_str());
            EXPECT_EQ(w.action(QString::fromStdString(name)), a) << "the window knows one item by the name";
            ASSERT_NE(row->handler, nullptr);
            int shown = a->actionGroup() ? 1 : 0;
            for (const QMenu *other : w.findChildren<QMenu *>()) shown += other->actions().contains(a);
            for (const QToolBar *bar : w.findChildren<QToolBar *>()) shown += bar->actions().contains(a);
            // What is taken off is one listener for the item's group and one for each menu or bar
            // that holds it. An item of a group in a single menu has shown 2, so 3 receivers leave
            // the row's handler alone.
            EXPECT_EQ(Receivers::of(a, SIGNAL(triggered(bool))) - shown, 1) << "the row's handler alone";
            itemof.emplace(name, popup);
        }
    };
    for (const Tpopuprow &p : popuprows()) walk(w.menu(QString::fromLatin1(p.name)), p.name);
    walk(w.menu(QStringLiteral("pumpatch")), "pumpatch");
    EXPECT_GT(items, 150);
    // A row that names a pop-up is in it.
    for (const Tcommandrow &c : commandrows())
        for (const std::string &menu : split(c.menus))
            if (menu.rfind("pum", 0) == 0 || menu.rfind("mi", 0) == 0) {
                // The prefix "pum" covers the pop-ups and "mi" their submenus, such as
                // miChangeSize, so rows placed one level down are checked too.
                QMenu *m = w.menu(QString::fromStdString(menu));
                ASSERT_NE(m, nullptr) << menu;
                EXPECT_TRUE(m->actions().contains(w.action(QString::fromLatin1(c.name)))) << c.name << " in " << menu;
            }
}


// The object menus' rules are their rows' predicates over the object under
// the mouse: every ruled item, in every menu it opens with, shows what its
// row's rule says, and each rule is decided by some object of the fixture.
TEST_F(Commandregistry, ObjectMenuItemsFollowTheObjectUnderTheMouse)
{
    Tstaverecord &first = stave(100, 1, true);
    Tstaverecord &second = stave(200, 1);
    stave(100, 2);
    // Adds an object and lets the caller fill in the fields of its kind. The x grows with the
    // number of objects, so each new one lies to the right of those before it and its index is the
    // order of adding. With only the clef there, nobj is 1 and the first key signature gets x 62
    // and index 2.
    auto add = [](Tstaverecord &r, uint8_t kind, auto set) { set(svtest::add(r, kind, 60 + 2 * r.nobj, r.sy)); };
    for (int ks = -7; ks <= 7; ++ks) add(first, okkeysig, [ks](Tobjectrecord &o) { o.keysig.ks = int8_t(ks); });
    for (int b = 0; b <= 8; ++b)
        add(first, okbarline, [b](Tobjectrecord &o) {
            o.barline.btyp = uint8_t(b);
            o.barline.bind = b % 2;
        });
    // Each of the three flags is set on just one of the four clefs: small on 1, octave up on 2,
    // octave down on 3. The items for size and octave are thus seen both ticked and unticked.
    for (int c = 0; c <= 3; ++c)
        add(first, okclef, [c](Tobjectrecord &o) {
            o.clef.clef = uint8_t(c);
            o.clef.csize = c == 1;
            o.clef.up8 = c == 2;
            o.clef.dn8 = c == 3;
        });
    for (int a = -4; a <= 4; ++a)
        add(first, okaccidental, [a](Tobjectrecord &o) {
            o.acc.atyp = int8_t(a);
            o.acc.asz = a > 0;
            o.acc.abrk = a < 0;
        });
    // Odd depths go on the first stave and even ones on the second, so that line items are also
    // tried for an object on the lower stave of the system.
    for (int d = 0; d <= 5; ++d)
        add(d % 2 ? first : second, okline, [d](Tobjectrecord &o) {
            o.line.ldep = uint8_t(d);
            o.line.ltyp = uint8_t(d % 3);
        });
    for (int d = 0; d <= 5; ++d)
        add(first, okcurve, [d](Tobjectrecord &o) {
            o.curve.cdep = uint8_t(d);
            o.curve.catt = uint8_t(d);
        });
    for (int d = 0; d <= 3; ++d) add(first, okhairpin, [d](Tobjectrecord &o) { o.hairpin.deep = uint8_t(d); });
    // The four values of d run through all pairs of the two flags: 0 sets neither, 1 dwhite, 2
    // solid and 3 both.
    for (int d = 0; d <= 3; ++d)
        add(first, okdrawobject, [d](Tobjectrecord &o) {
            o.draw.dtyp = uint8_t(d);
            o.draw.dwhite = d % 2;
            o.draw.solid = d / 2;
        });
    for (int a = 0; a <= 3; ++a)
        add(first, okarpeggiando, [a](Tobjectrecord &o) {
            o.arpeggio.aup = a & 1;
            o.arpeggio.adn = a & 2;
        });
    // Eleven magnifications from -25 to 25 in steps of 5, as many as miChangeSize has entries from
    // s75 to s125.
    for (int size = -25; size <= 25; size += 5)
        add(first, oksymbol, [size](Tobjectrecord &o) {
            o.sy = 140;
            o.omag = int16_t(size);
        });
    // Eight styles give every combination of three style bits. The text object does not hold the
    // style itself but the number of a font in the score's table, so each style is first entered
    // there.
    for (uint8_t style = 0; style < 8; ++style) {
        Tscorefont font = score.scorefonts[0];
        font.style = style;
        const uint8_t number = findoraddfont(score, font);
        add(first, oktext, [number](Tobjectrecord &o) {
            o.payload[0] = number;
            o.text.text = "x";
        });
    }
    // Quavers unbeamed, beamed on the left, beamed on the right, a crotchet and a rest.
    const struct {
        uint8_t d, s;
        int lf, rt;
        bool flat, rest;
    } notes[] = {{4, 0, 0, 0, false, false}, {4, 1, 2, 0, true, false}, {5, 2, 0, 3, false, false},
                 {3, 3, 0, 0, true, false},  {4, 0, 0, 0, false, true}};
    for (const auto &n : notes) {
        Tobjectrecord &o = svtest::note(first, 60 + 2 * first.nobj, 0, n.d);
        o.note.s = n.s;
        o.note.b_lf = uint8_t(n.lf);
        o.note.b_rt = uint8_t(n.rt);
        o.note.flatb = n.flat;
        o.note.rest = n.rest;
    }
    // Two semiquavers sharing their second beam, the later on its principal beam only.
    const int pair = first.nobj + 1;
    // pair is the index this note is about to receive, so its beam can point right to pair + 1
    // before the second note exists. That one then points back with b_lf. The two links must
    // agree, and the second note's x is 2 further on to keep the order.
    svtest::note(first, 60 + 2 * pair, 0, 5).note.b_rt = uint8_t(pair + 1);
    Tobjectrecord &principal = svtest::note(first, 62 + 2 * pair, 0, 5);
    principal.note.b_lf = uint8_t(pair);
    principal.note.singleb = true;
    extents();
    TMDIChild &w = open();
    std::map<std::string, std::set<bool>> enabled, checked;
    int ruled = 0;
    // Goes through a menu and its submenus and compares each item with its row's two object rules.
    // An item that opens a submenu is not left out afterwards, because it may have a row and a
    // rule of its own. Answers are noted for hidden items too; only the comparison of the enabled
    // state needs the item visible.
    std::function<void(QMenu *, const Tpopupstate &)> check = [&](QMenu *m, const Tpopupstate &p) {
        for (QAction *a : m->actions()) {
            if (a->menu()) check(a->menu(), p);
            const Tcommandrow *row = a->isSeparator() ? nullptr : commandrow(a->objectName().toStdString());
            if (!row) continue;
            if (row->objectenabled) {
                ++ruled;
                enabled[row->name].insert(row->objectenabled(p));
                if (a->isVisible()) EXPECT_EQ(a->isEnabled(), row->objectenabled(p)) << row->name; // Qt disables what is hidden
            }
            if (row->objectchecked) {
                ++ruled;
                checked[row->name].insert(row->objectchecked(p));
                EXPECT_EQ(a->isChecked(), row->objectchecked(p)) << row->name;
            }
        }
    };
    for (uint16_t cursor : {uint16_t(1), uint16_t(3)}) {
        session.currentstave = cursor; // a system of two staves, then one alone
        for (uint16_t s : {uint16_t(1), uint16_t(2)})
            for (int k = 1; k <= lastobject(*score.staves[s]); ++k) {
                SCOPED_TRACE(testing::Message() << "stave " << s << " object " << k << " kind "
                                                << int(score.staves[s]->objects[k].typ));
                // A false result means that no menu was opened for this object, so there is
                // nothing to compare and the loop goes on.
                if (!popupobjectmenu(w, QPoint(10, 10), s, k)) continue;
                QMenu *m = w.menu(QString::fromLatin1(objectmenuname(score.staves[s]->objects[k].typ)));
                // Closed at once so that no pop-up is left open when the next one comes. The items
                // keep the states they were given on opening, and those are what check reads.
                m->hide();
                // popupstate is not told which object is meant. It has only the score and the
                // session to go by, so it must be called after popupobjectmenu has opened the menu
                // for that object.
                check(m, popupstate(score, session));
            }
    }
    EXPECT_GT(ruled, 500);
    // Two answers are asked of every object rule in the table. A row with a new rule therefore
    // also needs an object above that meets it and one that does not.
    for (const Tcommandrow &c : commandrows()) {
        if (c.objectenabled) EXPECT_EQ(enabled[c.name].size(), 2u) << c.name << " enabled by no object or by all";
        if (c.objectchecked) EXPECT_EQ(checked[c.name].size(), 2u) << c.name << " ticked by no object or by all";
    }
    // A few as their menus state them.
    const struct {
        // Follows from the order of adding. Index 1 is the clef, key signatures -7 to 7 take 2 to
        // 16, barlines 0 to 8 take 17 to 25 and clefs 0 to 3 take 26 to 29. So 14 is the signature
        // of 5, 18 is barline 1 with bind set, and 27 is clef 1, the small one. An object added
        // earlier above shifts these numbers.
        int k; // on the first stave, after its clef
        const char *item;
        bool enabled, ticked;
    } cases[] = {
        {2, "miksm7", true, true},         {14, "miksEnharmonicChange", true, false},
        {13, "miksEnharmonicChange", false, false}, {18, "miBarDouble", true, true},
        {18, "miIndependent", true, true}, {17, "miSystembarline", true, true},
        {27, "miBassclef", true, true},    {27, "miSmallclef", true, true},
        {27, "miNormalclef", true, false},
    };
    session.currentstave = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(popupobjectmenu(w, QPoint(10, 10), 1, c.k));
        w.menu(QString::fromLatin1(objectmenuname(first.objects[c.k].typ)))->hide();
        EXPECT_EQ(w.action(QString::fromLatin1(c.item))->isEnabled(), c.enabled);
        EXPECT_EQ(w.action(QString::fromLatin1(c.item))->isChecked(), c.ticked);
    }
}

// Items held only in menus take their rules' answers as their menu opens:
// a menu opened during an insertion shows the commands it disables.
TEST_F(Commandregistry, AMenuOpenedDuringAnInsertionShowsTheRulesStates)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    w.enablemenusbymode();
    QMenu *file = w.menu(QStringLiteral("File1"));
    const char *const ruled[] = {"FileSaveItem", "FileSaveAsItem", "acPrint", "PrintOptions", "InformationItem"};
    for (const char *n : ruled) ASSERT_TRUE(w.action(QString::fromLatin1(n))->isEnabled()) << n;
    session.inserting = true;
    w.enablemenusbymode();
    // Asks the rules and not the items: with the menu still closed, an item may go on showing its
    // former state. The items are read only once the menu is open.
    for (const char *n : ruled) ASSERT_FALSE(commandrow(n)->enabled(w.menustate())) << n;
    // popup shows the menu and returns at once, where exec would wait for the user to choose.
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(file->isVisible());
    for (const char *n : ruled) EXPECT_FALSE(w.action(QString::fromLatin1(n))->isEnabled()) << n << " in the open menu";
    // A change while the menu is open shows at once.
    session.inserting = false;
    w.enablemenusbymode();
    for (const char *n : ruled) EXPECT_TRUE(w.action(QString::fromLatin1(n))->isEnabled()) << n;
    session.inserting = true;
    w.enablemenusbymode();
    for (const char *n : ruled) EXPECT_FALSE(w.action(QString::fromLatin1(n))->isEnabled()) << n;
    file->hide();
    // Enabling does not wait for a menu.
    session.inserting = false;
    w.enablemenusbymode();
    for (const char *n : ruled) EXPECT_TRUE(w.action(QString::fromLatin1(n))->isEnabled()) << n;
}

// The shortcut map takes a key only for an enabled item: before it looks,
// the items that key may reach are disabled as their rules say, so that a
// disabled command's key goes on to the window as it always did.
TEST_F(Commandregistry, AKeyFindsTheItemsItMayReachInTheirRulesStates)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    w.enablemenusbymode();
    QAction *save = w.action(QStringLiteral("FileSaveItem"));
    QAction *undo = w.action(QStringLiteral("acUndo"));
    ASSERT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Alt+Backspace")));
    // Undo needs something to take back, so the count is raised. Otherwise acUndo would be
    // disabled from the start and the insertion could not be seen to disable it.
    doc.journal.recordcount = 1;
    w.enablemenusbymode();
    ASSERT_TRUE(save->isEnabled());
    ASSERT_TRUE(undo->isEnabled());
    session.inserting = true;
    w.enablemenusbymode();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QAction *reached;
    };
    const Case cases[] = {
        {Qt::Key_S, Qt::ControlModifier, save},
        {Qt::Key_Backspace, Qt::AltModifier, undo},
    };
    for (const Case &c : cases) {
        // Qt sends this event ahead of matching a key with the shortcuts. Sending it by hand
        // stands in for the key press and shows that the window brings the item up to date at that
        // moment, without the command being run.
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.modifiers);
        QCoreApplication::sendEvent(&w, &override);
        EXPECT_FALSE(c.reached->isEnabled()) << c.reached->objectName().toStdString();
    }
    // After the insertion the items are enabled for the next key at once.
    session.inserting = false;
    w.enablemenusbymode();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(undo->isEnabled());
}

// An item its rule disables runs nothing, even chosen before any menu of
// its opened.
TEST_F(Commandregistry, ACommandItsRuleDisablesNeverRuns)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    int dialogs = 0;
    // Stands in for showing a dialog, so the test is not held up by a modal window. Each call is
    // counted as one run of the command, and Rejected is what Cancel would give. The function
    // refers to a local variable, so it is taken out again before the test ends.
    TMDIChild::dialogrunner = [&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    QAction *transpose = w.action(QStringLiteral("acTranspose"));
    session.editmode = emtext;
    w.enablemenusbymode();
    ASSERT_FALSE(commandrow("acTranspose")->enabled(w.menustate()));
    // No menu has been opened since the mode changed, so the item itself may not have caught up
    // with its rule yet. The trigger must open no dialog all the same, and the item must be
    // disabled afterwards.
    transpose->trigger();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(transpose->isEnabled());
    session.editmode = emmusic;
    w.enablemenusbymode();
    ASSERT_TRUE(transpose->isEnabled());
    transpose->trigger();
    EXPECT_EQ(dialogs, 1) << "the command runs when its rule allows it";
    TMDIChild::dialogrunner = nullptr;
}

// Tools > Set: its items in their order, each ticked at the current value as
// its menu opens and setting that value when chosen.
TEST_F(Commandregistry, TheSetMenusItemsTickTheCurrentValueAndSetIt)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    QMenu *set = w.menu(QStringLiteral("miSet"));
    ASSERT_NE(set, nullptr);
    const QList<QAction *> tools = w.menu(QStringLiteral("Tools1"))->actions();
    const qsizetype at = tools.indexOf(set->menuAction());
    ASSERT_GE(at, 0);
    std::vector<std::string> captions;
    for (QAction *a : set->actions()) captions.push_back(a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Midi Input", "Default Note Length", "Default Stem Direction",
                                                 "Midi Input Octave shift"}));

    struct Item {
        const char *name, *caption;
        int value;
    };
    // One entry per submenu: how to read and set its global value, and its items in menu order.
    // The value stands with each item because it does not follow from the position: in miSetstem
    // the first item, Automatic, is 3 and Up is 0.
    const struct {
        const char *menu;
        int (*get)();
        void (*put)(int);
        std::vector<Item> items;
    } menus[] = {
        {"miSetlength", [] { return int(defaultnote.d); }, [](int v) { defaultnote.d = uint8_t(v); },
         {{"miSetBreve", "Breve (&1)", 0}, {"miSetSemibreve", "Semibreve (&2)", 1}, {"miSetMinim", "Minim ", 2},
          {"miSetCrotchet", "Crotchet", 3}, {"miSetQuaver", "Quaver", 4}, {"miSetSemiquaver", "Semiquaver", 5},
          {"miSetDemisemiquaver", "Demisemiquaver", 6}, {"miSetHemidemisemiquaver", "Hemidemisemiquaver", 7}}},
        {"miSetstem", [] { return int(defaultnote.s); }, [](int v) { defaultnote.s = uint8_t(v); },
         {{"miSetAutomatic", "Automatic (&I)", 3}, {"miSetUp", "Up (&J)", 0}, {"miSetDown", "Down (&P)", 1},
          {"miSetNone", "None (&O)", 2}}},
        {"miSetoctave", [] { return int(keyboardoctave); }, [](int v) { keyboardoctave = v; },
         {{"miMidOcp3", "+3", 3}, {"miMidOcp2", "+2", 2}, {"miMidOcp1", "+1", 1}, {"miMidOc0", "At pitch", 0},
          {"miMidOcm1", "-1", -1}, {"miMidOcm2", "-2", -2}, {"miMidOcm3", "-3", -3}}},
    };
    // defaultnote and keyboardoctave are globals that outlive the window, so they are saved here
    // and put back after the loop.
    const int oldoctave = keyboardoctave;
    const Tnotedata oldnote = defaultnote;
    for (const auto &m : menus) {
        SCOPED_TRACE(m.menu);
        QMenu *sub = w.menu(QString::fromLatin1(m.menu));
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(set->actions().contains(sub->menuAction()));
        ASSERT_EQ(sub->actions().size(), qsizetype(m.items.size()));
        // Only the item of the value is ticked as the menu opens.
        auto ticked = [&](size_t k) {
            // Sends the signal Qt gives when a menu is about to open, which is when the ticks are
            // set, without having to show the menu.
            Q_EMIT sub->aboutToShow();
            for (size_t i = 0; i < m.items.size(); ++i)
                EXPECT_EQ(sub->actions()[qsizetype(i)]->isChecked(), i == k) << m.items[i].name;
        };
        for (size_t i = 0; i < m.items.size(); ++i) {
            const Item &item = m.items[i];
            SCOPED_TRACE(item.name);
            QAction *a = sub->actions()[qsizetype(i)];
            EXPECT_EQ(a->objectName(), item.name);
            EXPECT_EQ(a->text(), item.caption);
            EXPECT_EQ(w.action(QString::fromLatin1(item.name)), a);
            // Starts each item from a neighbour's value, so that a command that did nothing would
            // be noticed. For Breve the value is first set to 1, Semibreve must be ticked, and
            // choosing Breve must bring 0. The last item wraps round to the first: (7 + 1) % 8 is
            // 0.
            const size_t other = (i + 1) % m.items.size();
            m.put(m.items[other].value);
            ticked(other);
            a->trigger();
            EXPECT_EQ(m.get(), item.value);
            ticked(i);
        }
    }
    keyboardoctave = oldoctave;
    defaultnote = oldnote;

    // Midi Input is the MIDI keyboard command.
    w.midiinlock = std::make_unique<std::mutex>();
    w.setmode(emmusic);
    QAction *midi = set->actions()[0];
    EXPECT_EQ(midi->objectName(), "miMidiInput");
    // The command works as a switch: the first call enters keyboard input, the second returns to
    // music mode.
    midi->trigger();
    EXPECT_EQ(session.editmode, emkeyboard);
    midi->trigger();
    EXPECT_EQ(session.editmode, emmusic);
}

// The main bar's text buttons choose the kind of text, the preview button
// shows the page as printed and back, and the play-in bar's MIDI button
// leaves keyboard input: each runs its row, in music mode only.
TEST_F(Commandregistry, TheMainBarsCommandButtonsRunTheirCommands)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    session.currentstave = 1;
    w.midiinlock = std::make_unique<std::mutex>();
    const struct {
        QToolButton *button;
        uint8_t mode;
        bool lyric, chord;
    } cases[] = {
        {w.tbLyric0, emtext, true, false},
        {w.tblyric2, emtext, true, false},
        {w.tbChordname2, emtext, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // Each click leaves the window in text mode, where these buttons are disabled, so music
        // mode is set again for every case. The two flags are cleared as well, or a value left by
        // the case before could pass for this one's.
        w.setmode(emmusic);
        w.lyricmode = w.chordmode = false;
        ASSERT_TRUE(c.button->isEnabled());
        c.button->click();
        EXPECT_EQ(session.editmode, c.mode);
        EXPECT_EQ(w.lyricmode, c.lyric);
        EXPECT_EQ(w.chordmode, c.chord);
        EXPECT_FALSE(c.button->isEnabled()) << "music mode only";
        EXPECT_FALSE(w.tblyric2->isEnabled());
        EXPECT_FALSE(w.tbChordname2->isEnabled());
    }
    // The preview button stands enabled in every mode but previews from music only.
    ASSERT_EQ(session.editmode, emtext);
    EXPECT_TRUE(w.tbpreview->isEnabled());
    // Still in text mode from the last case: the click is accepted but must leave the mode as it
    // was. The same button then switches to preview and back once music mode is set.
    w.tbpreview->click();
    EXPECT_EQ(session.editmode, emtext);
    w.setmode(emmusic);
    EXPECT_TRUE(w.tbLyric0->isEnabled());

    w.tbpreview->click();
    EXPECT_EQ(session.editmode, empreview);
    EXPECT_TRUE(w.tbpreview->isChecked());
    EXPECT_EQ(w.tbpreview->toolTip(), "Return to normal view");
    w.tbpreview->click();
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_FALSE(w.tbpreview->isChecked());
    EXPECT_EQ(w.tbpreview->toolTip(), "Preview this page");

    w.action(QStringLiteral("acMidiIn"))->trigger();
    ASSERT_EQ(session.editmode, emkeyboard);
    // Keyboard input was entered through the menu command and is left through the button on the
    // play-in bar, so the button has to follow a mode it did not start itself.
    w.tbmidiin2->click();
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_FALSE(w.tbmidiin2->isChecked()) << "released with the mode";
}

} // namespace
