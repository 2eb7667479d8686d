// The TAB tuning picture (keys over a string, Insert and Delete, undo), the
// TAB tools' built-in tunings, the tunings library of the stave attributes
// dialog, and the instrument list's tree and recent instruments.
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "dialogs/bindform.h"
#include "dialogs/instrumlistform.h"
#include "dialogs/tabtoolsform.h"
#include "dialogs/tuningeditor.h"
#include "documents/tablib.h"
#include "model/common.h"
#include "model/presets.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <string>

namespace {
using Recentlist = svtest::Scoretest;
using Tabtuning = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// Moves the mouse over string s of the picture, then types the key into
// the dialog.
void keyoverstring(QWidget &dialog, TTuningeditor &editor, int s, int key, const QString &text = QString())
{
    // Strings are counted from 1 and heads from 0. String 0 stands for a place in the corner that
    // is over no string; otherwise s must not exceed the number of heads.
    const QPoint at = s > 0 ? editor.heads[size_t(s - 1)] : QPoint(2, 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), editor.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The mouse goes to the picture but the key goes to the dialog, which has to pass it on to the
    // string under the mouse. The move must come first, since it decides which string that is.
    QApplication::sendEvent(&editor, &move);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&dialog, &press);
}

// Pitches are in semitones, 12 to the octave. A letter goes to the nearest note of that name: from
// 64, A could be 69 or 57, and 69 is 5 away against 7. S, V and N set a sharp, a flat or a natural
// on the note's letter instead of moving by a step: 56 counts as G sharp, so V gives G flat, 54,
// and not 55.
TEST_F(Tabtuning, KeysOverAStringChangeItsPitch)
{
    struct Case {
        const char *name;
        Ttabpitches before;
        int string, key;
        QString text;
        Ttabpitches after;
    };
    const Case cases[] = {
        {"A on E goes up to the nearer A", {64}, 1, Qt::Key_A, "a", {64 + 5}},
        {"E on A goes down to the nearer E", {69}, 1, Qt::Key_E, "e", {64}},
        {"S on E stays E", {64}, 1, Qt::Key_S, "s", {64}},
        {"S on C gives C sharp", {60}, 1, Qt::Key_S, "s", {61}},
        {"V on C stays C", {60}, 1, Qt::Key_V, "v", {60}},
        {"V on G sharp gives F sharp", {56}, 1, Qt::Key_V, "v", {54}},
        {"N on B flat gives B", {70}, 1, Qt::Key_N, "n", {71}},
        {"N on F sharp gives F", {66}, 1, Qt::Key_N, "n", {65}},
        {"up an octave", {52, 57}, 2, Qt::Key_Up, "", {52, 69}},
        {"down an octave", {52, 57}, 1, Qt::Key_Down, "", {40, 57}},
        {"Insert repeats the next string", {40, 45, 50}, 1, Qt::Key_Insert, "", {40, 45, 45, 50}},
        {"Insert after the last string does nothing", {40, 45, 50}, 3, Qt::Key_Insert, "", {40, 45, 50}},
        {"Insert on twelve strings does nothing",
         {1 + 40, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52}, 2, Qt::Key_Insert, "",
         {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52}},
        {"Delete", {40, 45, 50}, 2, Qt::Key_Delete, "", {40, 50}},
        {"a letter over no string", {64}, 0, Qt::Key_A, "a", {64}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new dialog, so that no mouse position or undo copy is left from the one
        // before.
        TTABtoolsform d(score);
        d.show();
        d.settuning(c.before);
        keyoverstring(d, *d.tuningeditor, c.string, c.key, c.text);
        EXPECT_EQ(d.tuning(), c.after);
    }
}

// There is one undo copy, replaced at each change. The second key stores 69, 59 over the earlier
// 64, 59, so the first undo brings back 69, 59 and the second finds nothing to restore.
TEST_F(Tabtuning, UndoGivesBackOnlyTheStateBeforeTheLastCopy)
{
    TTABtoolsform d(score);
    d.show();
    d.settuning({64, 59});
    keyoverstring(d, *d.tuningeditor, 1, Qt::Key_A, "a");  // 69
    keyoverstring(d, *d.tuningeditor, 2, Qt::Key_C, "c");  // 60
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(&d, &undo);
    EXPECT_EQ(d.tuning(), (Ttabpitches{69, 59}));
    QApplication::sendEvent(&d, &undo);
    EXPECT_EQ(d.tuning(), (Ttabpitches{69, 59})) << "the copy is used once";
}

// A tuning is matched on its exact pitches: 40, 45, 51, 55 is one semitone away from row 1 on one
// string, so no row is selected and the clef is 0. The end of the test goes the other way, from a
// clicked row to its pitches.
TEST_F(Tabtuning, TheToolsPictureTakesTheClefOfTheMatchingBuiltInTuning)
{
    struct Case {
        Ttabpitches tuning;
        int row;
        uint8_t clef;
    };
    const Case cases[] = {
        {{52, 57, 62, 67, 71, 76}, 0, 0},
        {{40, 45, 50, 55}, 1, 1},
        {{66, 50, 54, 57, 62}, 12, 1},
        {{40, 45, 51, 55}, -1, 0},
    };
    for (const Case &c : cases) {
        TTABtoolsform d(score);
        d.settuning(c.tuning);
        EXPECT_EQ(d.lbStandardTAB->currentRow(), c.row);
        EXPECT_EQ(d.tuningeditor->clef, c.clef);
    }
    TTABtoolsform d(score);
    d.lbStandardTAB->setCurrentRow(4);
    // Setting the current row does not send itemClicked, so the signal is sent by hand to act as
    // the user's click.
    Q_EMIT d.lbStandardTAB->itemClicked(d.lbStandardTAB->item(4));
    EXPECT_EQ(d.tuning(), (Ttabpitches{55, 62, 69, 76}));
}

// A new dialog has no strings, so Do it brings a warning. Answering OK returns to the open dialog,
// while Cancel closes it as rejected. With two strings set, it is accepted.
TEST_F(Tabtuning, DoItWithoutStringsWarnsAndCancelCloses)
{
    svtest::Scriptedhooks hooks;
    for (const int reply : {mrok, mrcancel}) {
        TTABtoolsform d(score);
        d.show();
        hooks.answers = {reply};
        d.bbGo->click();
        EXPECT_EQ(d.isVisible(), reply == mrok);
        if (reply == mrcancel) EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    TTABtoolsform d(score);
    d.show();
    d.settuning({40, 45});
    d.bbGo->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The staves are listed by the names they show, and the one chosen is the
// stave's own name, whatever its letters.
TEST_F(Tabtuning, StaveNamesAreListedAsShownAndChosenAsStored)
{
    // The stored name has one byte for the o umlaut. The list shows it as proper text, which
    // toStdString turns into two bytes of UTF-8, so the shown and the stored name differ as
    // strings.
    svtest::plainstave(score, 100, 1).sname = std::string("Fl\xf6te");
    svtest::plainstave(score, 200, 1).sname = std::string("Viola");
    TTABtoolsform d(score);
    d.show();
    ASSERT_EQ(d.lbNames->count(), 2);
    EXPECT_EQ(d.lbNames->item(0)->text().toStdString(), "Fl\u00f6te");
    d.lbNames->setCurrentRow(0);
    // The stored bytes must come back unchanged, or the name would no longer equal that of the
    // stave.
    EXPECT_EQ(d.focusedname(), "Fl\xf6te");
}

// Points the global library folder at a temporary one, so that the tests write their own
// Tablib.xml. The folder setting is cleared in TearDown, which runs before the member dir is
// destroyed and removes the folder from the disk.
class Tuninglibrary : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetmydialoglib();
        // The slash is needed because path() simply appends the file name.
        libraryfolder = dir.path().toStdString() + "/";
    }
    void TearDown() override { libraryfolder.clear(); }
    std::string path() const { return libraryfolder + "Tablib.xml"; }
    svtest::Scriptedhooks hooks;
    QTemporaryDir dir;
};

// Saves, uses and deletes a tuning through the dialog's buttons without closing it. The file is
// read again after saving and deleting, because each change must be on disk at once and not wait
// for OK.
TEST_F(Tuninglibrary, SaveUseAndDeleteWorkOnTheFileAtOnce)
{
    // Stored before the dialog is built, so that its list opens with one entry.
    addtuning(path(), "Bass", Ttabpitches{40, 45, 50, 55}, 1);
    Tbindform d(score, session.currentstave);
    d.settuning({52, 57, 62, 67, 71, 76});
    d.setstavetype(3);
    d.pages->setCurrentWidget(d.pageTab);
    ASSERT_EQ(d.lbTunings->count(), 1);

    hooks.inputanswers = {std::string("Guitar")};
    d.bbSavetab->click();
    std::vector<std::string> names;
    listtunings(path(), names);
    EXPECT_EQ(names, (std::vector<std::string>{"Bass", "Guitar"}));
    QFile f(QString::fromStdString(path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw text is checked as well as the names, which fixes the form in which pitches are
    // written: numbers separated by commas.
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("<tuning name=\"Guitar\">")) << text.toStdString();
    EXPECT_TRUE(text.contains("<pitches>52,57,62,67,71,76</pitches>")) << text.toStdString();

    // The same tuning again is refused unless the user insists.
    hooks.messages.clear();
    // The first answer declines to store the tuning twice, and the second closes the message that
    // it was not stored.
    hooks.answers = {mrcancel, mrok};
    d.bbSavetab->click();
    ASSERT_GE(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].text, "Not stored.");

    hooks.answers = {mryes};
    d.lbTunings->setCurrentRow(0);
    d.bbUsetab->click();
    EXPECT_EQ(d.tuning(), (Ttabpitches{40, 45, 50, 55}));
    EXPECT_EQ(d.tuningclef(), 1);
    // The stave takes one line for each string, so the four pitches of Bass replace the six set
    // before.
    EXPECT_EQ(d.stavelines(), 4);
    EXPECT_TRUE(d.tuningchanged);

    hooks.answers = {mryes};
    d.lbTunings->setCurrentRow(1);
    d.bbDeletetab->click();
    listtunings(path(), names);
    EXPECT_EQ(names, (std::vector<std::string>{"Bass"}));
    EXPECT_EQ(d.lbTunings->count(), 1);
}

// One pitch out of range, 999, spoils the whole tuning: the valid 40 is not taken over either, and
// the dialog keeps 52, 57 and does not count as changed. The first message is the question
// answered with yes, the second the error.
TEST_F(Tuninglibrary, AnUnreadableTuningIsReportedAndKeepsTheTuning)
{
    QFile f(QString::fromStdString(path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<tabtunings><tuning name=\"Odd\"><pitches>40,999</pitches></tuning></tabtunings>\n");
    // Closing writes out the buffered text, so the dialog finds the complete file.
    f.close();
    Tbindform d(score, session.currentstave);
    d.settuning({52, 57});
    d.setstavetype(3);
    d.pages->setCurrentWidget(d.pageTab);
    d.lbTunings->setCurrentRow(0);
    hooks.answers = {mryes};
    d.bbUsetab->click();
    EXPECT_EQ(d.tuning(), (Ttabpitches{52, 57}));
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].text, "Error in reading Odd\r\rTAB not read.");
    EXPECT_FALSE(d.tuningchanged);
}

// The recent list is global, so it is emptied before and after each test. The presets are set up
// first, since the list of instruments is built from them.
class Instrumentlist : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        initpresets();
        recentinstruments = {};
    }
    void TearDown() override { recentinstruments = {}; }
    // Shows the list, chooses the identifier and presses OK.
    static void pick(int id)
    {
        Tinstrumlistform d;
        d.show();
        d.choose(id);
        d.bitbutOK->click();
    }
};

// The list has twelve places, with 0 for a free one. An instrument already in it moves to the
// front without leaving a second entry, and the others keep their order. When the list is full, a
// new one pushes out the last, here 9016.
TEST_F(Instrumentlist, ChoosingMovesTheInstrumentToTheFrontOfTheRecentList)
{
    recentinstruments = {9003, 9020, 9040, 9145};
    pick(9040);
    EXPECT_EQ(recentinstruments, (std::array<uint16_t, 12>{9040, 9003, 9020, 9145}));

    recentinstruments = {9001, 9002, 9003, 9004, 9005, 9010, 9011, 9012, 9013, 9014, 9015, 9016};
    pick(9140);
    EXPECT_EQ(recentinstruments,
              (std::array<uint16_t, 12>{9140, 9001, 9002, 9003, 9004, 9005, 9010, 9011, 9012, 9013, 9014, 9015}));
}

TEST_F(Instrumentlist, TwoStaveInstrumentsAreLeftOutAndFamiliesChooseNothing)
{
    Tinstrumlistform d;
    d.show();
    EXPECT_TRUE(d.instrname(9120).empty());
    EXPECT_TRUE(d.instrname(9154).empty());
    EXPECT_EQ(d.instrname(9145), "Guitar");
    const QList<QTreeWidgetItem *> family = d.tvinstrums->findItems(QStringLiteral("Strings"), Qt::MatchExactly);
    ASSERT_EQ(family.size(), 1);
    // A family is only a heading, so clicking it leaves 0 chosen and both buttons disabled. Its
    // first child, Violin, then gives a real number.
    Q_EMIT d.tvinstrums->itemClicked(family[0], 0);
    EXPECT_EQ(d.chosen(), 0);
    EXPECT_FALSE(d.bitbutOK->isEnabled());
    EXPECT_FALSE(d.bbPlay->isEnabled());
    Q_EMIT d.tvinstrums->itemClicked(family[0]->child(0), 0);
    EXPECT_EQ(d.chosen(), 9140);
    EXPECT_EQ(d.bbPlay->text(), QStringLiteral("&Hear Violin"));
}

// Looking up 0 gives -1 although the free places hold 0, so a free place is never taken for an
// instrument. Removing closes the gap, and inserting moves the rest one place back.
TEST_F(Recentlist, IndexRemoveAndInsert)
{
    std::array<uint16_t, 12> list{9003, 9020, 9040};
    EXPECT_EQ(recentindex(list, 9040), 2);
    EXPECT_EQ(recentindex(list, 9999), -1);
    EXPECT_EQ(recentindex(list, 0), -1);
    recentremove(list, 0);
    EXPECT_EQ(list, (std::array<uint16_t, 12>{9020, 9040}));
    recentinsert(list, 9001);
    EXPECT_EQ(list, (std::array<uint16_t, 12>{9001, 9020, 9040}));
}

} // namespace
