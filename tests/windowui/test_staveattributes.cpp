// The stave attributes dialog as the window opens it: its answers reach the
// cursor stave as one undo step, Cancel leaves the saved score as it was,
// and the Sound page's instrument rules, the last stave and TAB staves.
#include "windowfixture.h"

#include "dialogs/bindform.h"
#include "dialogs/drumkitpicture.h"
#include "dialogs/instrumlistform.h"
#include "dialogs/tuningeditor.h"
#include "frame/framecommands.h"
#include "layout/undorestore.h"
#include "model/presets.h"
#include "model/common.h"
#include "model/undo.h"
#include "platform/midi.h"
#include "playback/midiout.h"
#include "playback/ui/instrumentform.h"
#include "playback/ui/percmapform.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"
#include "services/ui/radiogroup.h"
#include "window/commands_objects.h"
#include "window/commands_stave.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace sv;

// Fixture for the stave attributes dialog on a window with two violin staves. A test passes
// rundialog a function that works the dialog's widgets; the dialog comes up through
// TMDIChild::dialogrunner, and choosers opened from inside it come through framedialogrunner.
// Results are read from the score, from the count of undo journal records, or from the text of a
// saved file.
class Staveattributes : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal);
        // Both staves start alike, with a note, a barline, the name Violin and instrument 41 for
        // both stem directions. The tests use these as the values before a change.
        for (int y : {100, 200}) {
            Tstaverecord &r = stave(y);
            svtest::note(r, 100, 0, 3);
            svtest::add(r, okbarline, 490, r.sy);
            r.sname = std::string("Violin");
            r.midiU = r.midiD = 41;
        }
        extents();
        open();
        // The dialog edits the cursor stave, which is the upper one unless a test moves it.
        session.currentstave = 1;
    }
    void TearDown() override
    {
        // Both runners are globals that may hold references to a test's locals, so they are
        // dropped here.
        TMDIChild::dialogrunner = nullptr;
        framedialogrunner = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    // Runs the dialog: set changes it through its widgets, then the button.
    void rundialog(const std::function<void(Tbindform &)> &set, bool ok = true)
    {
        // Set and ok are copied into the runner, because it is stored beyond this statement. It
        // runs while the command below is executing, so what a test's function captures by
        // reference is still alive.
        TMDIChild::dialogrunner = [set, ok](QDialog &dialog) {
            auto *d = dynamic_cast<Tbindform *>(&dialog);
            EXPECT_NE(d, nullptr);
            // The expectation above does not stop the function, so a wrong dialog is rejected here
            // before the pointer is used.
            if (!d) return int(QDialog::Rejected);
            // The dialog has to be shown, as some tests ask whether widgets are visible or send
            // them mouse events.
            d->show();
            set(*d);
            (ok ? d->bbOK : d->BitBtn2)->click();
            return d->result();
        };
        // Goes through the window's command, so opening the dialog and writing its answers back
        // are tested together.
        acStaveAttributesExecute(*window);
    }
    // The whole score as file text, for comparing before and after: a field written too early
    // shows up even if no test names it.
    std::string saved()
    {
        const std::string file = (dir.path() + "/score.svq").toStdString();
        writepreparedscorefile(score, file, Tsavescope::whole(score));
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        // Lines with a date stamp or a memory figure can differ between two saves of the same
        // score, so they are left out.
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.contains(" datestamp ") && !line.contains(" memory ")) text += line.toStdString() + "\n";
        return text;
    }
    // Takes back one step directly on the document, without the window's undo command.
    static void undolaststep(Tdocument &doc, Tsession &session)
    {
        int16_t s = 0;
        bool changed = false;
        undorestore(doc, session, s, changed, false);
    }
    // The General MIDI chooser answers with the instrument.
    void chooserpicks(uint8_t instrument)
    {
        // A second runner is needed because this chooser opens while the stave dialog is still
        // running in the first. Any other dialog is rejected.
        framedialogrunner = [instrument](QDialog &dialog) {
            auto *d = dynamic_cast<TInstrumentForm *>(&dialog);
            if (!d) return int(QDialog::Rejected);
            d->choseninstrument = instrument;
            return int(QDialog::Accepted);
        };
    }
    // Clicks the item's button and does not set the index, so whatever the dialog does on a click
    // happens too. Items count from 0.
    static void choose(TRadioGroup *g, int item) { g->itembutton(item)->click(); }
    QTemporaryDir dir;
};

TEST_F(Staveattributes, OkWritesTheAnswersIntoTheCursorStaveAsOneUndoStep)
{
    struct Case {
        const char *name;
        std::function<void(Tbindform &)> set;
        // Looks at the score itself. It must be true after OK and false again after one undo.
        std::function<bool()> changed;
    };
    const Case cases[] = {
        {"name", [](Tbindform &d) { d.edStavename->setText(QStringLiteral("Viola")); },
         [this] { return score.staves[1]->sname == std::string("Viola") && score.staves[2]->sname == std::string("Violin"); }},
        {"join", [](Tbindform &d) { choose(d.rgConn, 1); }, [this] { return score.staves[1]->join; }},
        {"invisible", [](Tbindform &d) { d.cbinvisible->click(); }, [this] { return score.staves[1]->invisible; }},
        {"uniform volume and volume",
         [](Tbindform &d) {
             d.pages->setCurrentWidget(d.pageSound);
             d.cbUniVol->click();
             // The slider shows loudness but the stave stores how much quieter it is, so 70 is
             // stored as 100 - 70 = 30.
             d.pbvolume->setValue(70);
         },
         [this] { return score.staves[1]->uvol && score.staves[1]->quiet == 30; }},
        {"drum kit of three lines",
         [](Tbindform &d) {
             // The type comes first, since the choice of line counts depends on it. Item 2 of the
             // lines is then three lines, as items count from 0.
             choose(d.rgStaveType, 1);
             choose(d.rgstavelines, 2);
         },
         [this] { return score.staves[1]->stype == 1 && score.staves[1]->lines == 3; }},
        {"bar numbers", [](Tbindform &d) { d.cbbarnums->click(); }, [this] { return score.staves[1]->showbn; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t records = doc.journal.recordcount;
        rundialog(c.set);
        EXPECT_TRUE(c.changed());
        EXPECT_TRUE(window->modified());
        // A single step may hold several records, so the test asks for growth and not for one
        // more. That it is one step shows in the single undo.
        EXPECT_GT(doc.journal.recordcount, records);
        undolaststep(doc, session);
        EXPECT_FALSE(c.changed()) << "one undo step takes it back";
        // The undo here bypasses the window, so the mark is cleared by hand for the next case.
        window->setmodified(false);
    }
}

// Names are the score's texts: one with letters outside ASCII shows them,
// comes back unchanged through OK, and a typed one is stored as drawn.
TEST_F(Staveattributes, NamesInAnyLetterShowAndComeBackAsTheyAre)
{
    // Names are stored with one byte per letter: F6 is the o with two dots and E0 the a with a
    // grave accent. The space after the second escape is needed, because b, e and c are hex digits
    // and would be read into it.
    score.staves[1]->sname = std::string("Fl\xf6te \xe0 bec");
    QString shown;
    rundialog([&shown](Tbindform &d) { shown = d.edStavename->text(); });
    EXPECT_EQ(shown.toStdString(), "Fl\u00f6te \u00e0 bec");
    // OK without an edit has to give back the same bytes, not a second conversion of them.
    EXPECT_EQ(score.staves[1]->sname.str(), "Fl\xf6te \xe0 bec");
    rundialog([](Tbindform &d) { d.edStavename->setText(QStringLiteral("Hautbois d\u2019amour \u00e9")); });
    // The curly apostrophe is compared after decoding, so the test does not depend on its stored
    // byte.
    EXPECT_EQ(toqstring(score.staves[1]->sname.view()).toStdString(), "Hautbois d\u2019amour \u00e9");
}

TEST_F(Staveattributes, CancelLeavesTheSavedScoreAsItWas)
{
    // Each change touches another part of the dialog: text, joins, type and lines, and the sound
    // settings.
    const std::function<void(Tbindform &)> changes[] = {
        [](Tbindform &d) { d.edStavename->setText(QStringLiteral("Viola")); },
        [](Tbindform &d) { choose(d.rgConn, 1); d.cbcurly->click(); },
        [](Tbindform &d) { choose(d.rgStaveType, 1); choose(d.rgstavelines, 0); },
        [](Tbindform &d) { d.butOctup->click(); d.cbUniVol->click(); },
    };
    const std::string original = saved();
    for (const auto &change : changes) {
        const int32_t records = doc.journal.recordcount;
        rundialog(change, false);
        // Comparing the saved text covers every stave, so Cancel must also undo anything the
        // dialog showed at once.
        EXPECT_EQ(saved(), original);
        EXPECT_FALSE(window->modified());
        EXPECT_EQ(doc.journal.recordcount, records);
    }
}

TEST_F(Staveattributes, TheAttributesButtonAndPropertiesWithNothingOpenShowTheDialog)
{
    // The main tool bar's own button, as the user presses it.
    const auto pressbutton = [](TMDIChild &w) {
        QToolButton *button = w.ToolBar1->findChild<QToolButton *>(QStringLiteral("tbattributes"));
        // A failed assertion leaves just this lambda. The count in the loop then stays 0 and fails
        // as well.
        ASSERT_NE(button, nullptr) << "no Attributes button on the main tool bar";
        EXPECT_TRUE(button->isEnabled());
        button->click();
    };
    // The button and the command function differ in type; std::function lets one loop run both.
    for (const std::function<void(TMDIChild &)> &command :
         {std::function<void(TMDIChild &)>(pressbutton), std::function<void(TMDIChild &)>(acStaveAttributesExecute)}) {
        int shown = 0;
        TMDIChild::dialogrunner = [&shown](QDialog &dialog) {
            shown += dynamic_cast<Tbindform *>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        };
        command(*window);
        // Exactly one dialog for each way in, neither none nor a second one.
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(Staveattributes, UniformVolumeFollowsTheUpperInstrument)
{
    struct Case {
        uint8_t instrument;
        bool uniform;
    };
    for (const Case c : {Case{7, true}, Case{110, true}, Case{1, false}, Case{41, false}}) {
        SCOPED_TRACE(int(c.instrument));
        chooserpicks(c.instrument);
        rundialog([c](Tbindform &d) {
            // The box starts at the opposite value, so the check after the click proves that
            // choosing the instrument set it.
            d.setuniformvolume(!c.uniform);
            d.bbInstrumentUp->click();
            EXPECT_EQ(d.cbUniVol->isChecked(), c.uniform);
            EXPECT_EQ(d.upperinstrument(), c.instrument);
            // The lower voice follows the upper while replicate is on, though just the upper
            // button was clicked.
            EXPECT_EQ(d.lowerinstrument(), c.instrument);
            // Each case ends with Cancel, so the next starts from the fixture's stave.
            EXPECT_TRUE(d.replicate());
        }, false);
    }
}

TEST_F(Staveattributes, UnallocatedStemsDownTakeTheUpperInstrumentWithAWarning)
{
    // Instrument 0 stands for unallocated.
    chooserpicks(0);
    hooks.answers = {mryes};
    rundialog([](Tbindform &d) {
        d.bbInstrumentDn->click();
        // The lower voice already has the upper's 41 when the click returns, before OK is pressed.
        EXPECT_EQ(d.lowerinstrument(), 41);
    }, true);
    // Two messages are expected, and the warning about the stems is the second.
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].caption, "Sound definition");
    EXPECT_NE(hooks.messages[1].text.find("You have requested \"unallocated\" as the instrument for stems down."),
              std::string::npos);
    EXPECT_EQ(score.staves[1]->midiD, 41);
}

TEST_F(Staveattributes, TheLastStaveCannotJoinAndATabStaveOffersItsStringCount)
{
    session.currentstave = 2;
    // A join links a stave to the one below it, and the last stave has none.
    rundialog([](Tbindform &d) { EXPECT_FALSE(d.rgConn->isEnabled()); }, false);

    session.currentstave = 1;
    score.staves[1]->stype = 3;
    // The tuning has twelve places with one MIDI key per string, lowest first. Places left at zero
    // hold no string, so this is six strings.
    const uint8_t guitar[12] = {52, 57, 62, 67, 71, 76};
    std::copy(std::begin(guitar), std::end(guitar), score.staves[1]->tabp);
    score.staves[1]->lines = 6;
    rundialog([](Tbindform &d) {
        // A TAB stave's line count follows its strings, so the usual choices shrink to a single
        // item that carries the count.
        ASSERT_EQ(d.rgstavelines->itemcount(), 1);
        EXPECT_EQ(d.rgstavelines->itemcaption(0), QStringLiteral("&6"));
        EXPECT_EQ(d.stavelines(), 6);
        // The Sound page gives way to the Tab page for this type.
        EXPECT_FALSE(d.pages->isTabVisible(d.pages->indexOf(d.pageSound)));
        EXPECT_TRUE(d.pages->isTabVisible(d.pages->indexOf(d.pageTab)));
        // A string deleted on the picture leaves five lines.
        d.pages->setCurrentWidget(d.pageTab);
        // Strings count from 1, so this removes the last one, key 76.
        d.tuningeditor->deletestring(6);
        d.tuningeditor->drawtuning();
        EXPECT_EQ(d.rgstavelines->itemcaption(0), QStringLiteral("&5"));
    }, true);
    EXPECT_EQ(score.staves[1]->lines, 5);
    EXPECT_EQ(score.staves[1]->tabp[4], 71);
    // The freed place must be zero again, while the fifth string, at index 4, keeps its 71.
    EXPECT_EQ(score.staves[1]->tabp[5], 0);
}

TEST_F(Staveattributes, OkWithoutChangesKeepsANormalStavesLineCount)
{
    // The dialog turns the line count into a radio item and back on OK. Values at both ends and in
    // the middle show that the round trip loses nothing.
    for (const uint8_t lines : {1, 3, 5}) {
        score.staves[1]->lines = lines;
        rundialog([](Tbindform &) {});
        EXPECT_EQ(score.staves[1]->lines, lines);
    }
}

TEST_F(Staveattributes, QuickSelectionTakesTheInstrumentsTranspositionAndAsksForTheName)
{
    const int clarinet = 9040;
    // The list hands out string numbers. Taking off the base gives the instrument's index in the
    // table.
    const Tinstrument &entry = instruments[clarinet - instrumentstringbase];
    for (const int reply : {mrno, mryes}) {
        SCOPED_TRACE(reply == mryes ? "Yes" : "No");
        hooks.messages.clear();
        hooks.answers = {reply};
        framedialogrunner = [clarinet](QDialog &dialog) {
            auto *d = dynamic_cast<Tinstrumlistform *>(&dialog);
            if (!d) return int(QDialog::Rejected);
            d->choose(clarinet);
            return int(QDialog::Accepted);
        };
        rundialog([&](Tbindform &d) {
            d.bbInstrSelect->click();
            EXPECT_EQ(d.upperinstrument(), entry.program);
            // The transposition is the low byte read as a signed number, so a low byte of 0xFE
            // would mean -2.
            EXPECT_EQ(d.transposition(), int8_t(entry.transposition & 0xFF));
            // The answer decides about the name alone. Program and transposition are taken over
            // with either reply.
            EXPECT_EQ(d.stavename(), reply == mryes ? entry.name : std::string("Violin"));
        }, false);
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages[0].caption, "Change of stave name");
    }
}

// A right click on the picture's head at that row and position.
void rightclickhead(Tbindform &d, int row, int position)
{
    // The head's rectangle is used on the page in view, so the Drum page is brought up first.
    d.pages->setCurrentWidget(d.pageDrum);
    const QPointF at = d.ImPerc->hotrect(row, position).center();
    // The picture acts on the release of the right button. sendEvent delivers it at once, so the
    // row, the position and the menu can be checked straight after.
    QMouseEvent release(QEvent::MouseButtonRelease, at, d.ImPerc->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(d.ImPerc, &release);
    ASSERT_EQ(d.ImPerc->row, row);
    ASSERT_EQ(d.ImPerc->position, position);
    ASSERT_TRUE(d.ppperc->isVisible());
}

// The menu's sound of that key for the head.
void giveheadsound(Tbindform &d, int row, int position, uint8_t key)
{
    rightclickhead(d, row, position);
    // Each sound's action carries its key as data. The search goes through all descendants, so it
    // also finds actions in submenus.
    for (QAction *a : d.ppperc->findChildren<QAction *>())
        if (a->data().toInt() == key) {
            a->trigger();
            // Triggering an action from code does not close the menu as a real click would.
            d.ppperc->close();
            return;
        }
    // Reached when no action has that key; the test goes on but is marked as failed.
    ADD_FAILURE() << "no menu item for key " << int(key);
}

// Whether the head's hot rectangle holds more dark pixels than a staff line
// and a ledger line through it make: a head drawn in ink, not in grey.
bool headinked(Tbindform &d, int row, int position)
{
    // A line one pixel deep across the rectangle gives as many dark pixels as the rectangle is
    // wide, so the staff line and the ledger line together give at most twice the width. At a
    // width of 20, a head needs more than 40.
    const QRect r = d.ImPerc->hotrect(row, position);
    int dark = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y) dark += qRed(d.ImPerc->image().pixel(x, y)) < 0x60 ? 1 : 0;
    return dark > 2 * r.width();
}

TEST_F(Staveattributes, ADrumKitStavesHeadChangedOnItsPageIsWrittenOnOkAsOneUndoStep)
{
    // A normal stave hides the Drum page; the type set below brings it up.
    rundialog([](Tbindform &d) { EXPECT_FALSE(d.pages->isTabVisible(d.pages->indexOf(d.pageDrum))); }, false);

    score.staves[1]->stype = 1;
    // Row 0 at index 5 is the normal head at position 0, since positions are stored plus 5.
    score.staves[1]->percmap[0][5] = 36;
    Tpercmap before;
    // The map is a plain array, which cannot be assigned, so it is copied byte by byte.
    std::memcpy(before, score.staves[1]->percmap, sizeof before);
    const std::string original = saved();
    struct Case {
        const char *what;
        int row, position; // picture row and stave position
        uint8_t key;
        // The picture and the map number their rows differently: the normal head is picture row 2
        // but map row 0, while the x-head is row 1 in both.
        int maprow;
    };
    const Case cases[] = {
        {"normal head, second space", 2, 2, 38, 0},
        {"x-head, top space", 1, 7, 42, 1},
        {"normal head, lowest place", 2, -5, 35, 0},
    };
    // The Cancel round comes first and must leave the score as it was. In the OK round each case
    // is undone before the next, so every case starts from the same map.
    for (const bool ok : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ok ? " OK" : " Cancel"));
            const int32_t records = doc.journal.recordcount;
            rundialog([&](Tbindform &d) {
                EXPECT_TRUE(d.pages->isTabVisible(d.pages->indexOf(d.pageDrum)));
                EXPECT_FALSE(d.pages->isTabVisible(d.pages->indexOf(d.pageSound)));
                EXPECT_EQ(d.percmap[0][5], 36) << "the stave's map is copied in";
                // An unallocated head is drawn grey, an allocated one not.
                d.pages->setCurrentWidget(d.pageDrum);
                EXPECT_FALSE(headinked(d, c.row, c.position));
                // The head at position 0 has a sound already, so it shows what an allocated head
                // looks like beside the grey one.
                EXPECT_TRUE(headinked(d, 2, 0));
                giveheadsound(d, c.row, c.position, c.key);
                // The dialog's own copy changes at once; the stave's map waits for OK. Position -5
                // lands on index 0 and position 7 on index 12.
                EXPECT_EQ(d.percmap[c.maprow][c.position + 5], c.key);
            }, ok);
            if (!ok) {
                EXPECT_EQ(saved(), original);
                EXPECT_EQ(doc.journal.recordcount, records);
                continue;
            }
            EXPECT_EQ(score.staves[1]->percmap[c.maprow][c.position + 5], c.key);
            EXPECT_EQ(score.staves[1]->percmap[0][5], 36);
            EXPECT_TRUE(window->modified());
            EXPECT_GT(doc.journal.recordcount, records);
            undolaststep(doc, session);
            EXPECT_TRUE(percmapsequal(score.staves[1]->percmap, before)) << "one undo step takes it back";
            window->setmodified(false);
        }
}

TEST_F(Staveattributes, AMapSavedToTheLibraryIsUsedBackAndRemoveClearsAHead)
{
    // The library folder is a global, so it is kept here and put back at the end.
    const std::string folder = libraryfolder;
    // The closing slash matters, because the file name is joined straight onto it.
    libraryfolder = dir.path().toStdString() + "/";
    const QString file = QString::fromStdString(libraryfolder + "PercMap.xml");
    {
        // The inner block closes the file, so its contents are on disk before the dialog reads the
        // library.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?>\n<percussionmaps>\n  <percmap name=\"Basic kit\"/>\n</percussionmaps>\n");
    }
    const auto count = [&file](const char *name) {
        // Counts the stored sounds with an outside XML tool, independent of the program's own
        // reader. If the tool gives no output the result is 0, which fails the check for 2.
        QProcess p;
        p.start("xmllint", {"--xpath", QStringLiteral("count(//percmap[@name=\"%1\"]/instrum)").arg(name), file});
        p.waitForFinished(60000);
        return p.readAllStandardOutput().trimmed().toInt();
    };
    score.staves[1]->stype = 1;
    score.staves[1]->percmap[0][5] = 38;
    // Index 9 is position 4 in the x-head row. With the normal head above, the map holds two
    // sounds.
    score.staves[1]->percmap[1][9] = 42;

    hooks.inputanswers = {std::string("Rock")};
    rundialog([](Tbindform &d) {
        d.pages->setCurrentWidget(d.pageDrum);
        EXPECT_EQ(d.lbstdperc->count(), 1);
        // Nothing is selected in the list yet, so there is no map to use.
        EXPECT_FALSE(d.bbUsePerc->isEnabled());
        d.bbsavePerc->click();
        ASSERT_EQ(d.lbstdperc->count(), 2);
        EXPECT_EQ(d.lbstdperc->currentItem()->text(), QStringLiteral("Rock"));
    }, false);
    // The dialog was cancelled, yet the map is in the library: saving writes the file at once.
    // Just the two heads with a sound are stored.
    EXPECT_EQ(count("Rock"), 2);

    // Another stave's map replaced by the stored one, after the question.
    session.currentstave = 2;
    score.staves[2]->stype = 1;
    // A sound that the stored map lacks; it must vanish, which shows that the map is replaced and
    // not merged.
    score.staves[2]->percmap[3][3] = 50;
    hooks.messages.clear();
    // The first answer is for the question about the whole map, the second for the message after
    // the removal.
    hooks.answers = {mryes, mrok};
    rundialog([](Tbindform &d) {
        d.pages->setCurrentWidget(d.pageDrum);
        ASSERT_EQ(d.lbstdperc->count(), 2);
        d.lbstdperc->setCurrentRow(1);
        EXPECT_TRUE(d.bbUsePerc->isEnabled());
        d.bbUsePerc->click();
        EXPECT_EQ(d.percmap[3][3], 0);
        // Position -3 of the normal head is map entry [0][2], which the stored map leaves empty.
        rightclickhead(d, 2, -3);
        EXPECT_EQ(d.miStatus->text(), QStringLiteral("Not defined"));
        EXPECT_FALSE(d.miPlay->isEnabled());
        d.ppperc->close();
        // This is the x-head stored as [1][9], the one that gets removed.
        rightclickhead(d, 1, 4);
        EXPECT_TRUE(d.miPlay->isEnabled());
        d.miRemove->trigger();
        d.ppperc->close();
    }, true);
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages[0].text, "Changing complete map: are you sure?");
    EXPECT_EQ(hooks.messages.back().text, "Percussion map for this note removed.");
    // What is left of the stored map once the x-head is gone. All other entries must be zero.
    Tpercmap expected{};
    expected[0][5] = 38;
    EXPECT_TRUE(percmapsequal(score.staves[2]->percmap, expected));
    libraryfolder = folder;
}

// Change opens the chooser with nothing chosen: OK without a choice leaves
// the head as it was.
TEST_F(Staveattributes, ChangeSetsTheHeadOnlyToASoundChosenInThePercussionMap)
{
    score.staves[1]->stype = 1;
    score.staves[1]->percmap[0][5] = 36;
    const struct {
        uint8_t choose; // 0: OK with nothing chosen
        uint8_t entry;
        std::string message;
    } cases[] = {{0, 36, "Not changed"},
                 {49, 49, "Percussion map for this note set to \"" + drumsoundname(49) + "\""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.choose));
        hooks.messages.clear();
        framedialogrunner = [&c](QDialog &dialog) {
            auto *chooser = dynamic_cast<TPercmapform *>(&dialog);
            if (!chooser) return int(QDialog::Rejected);
            // With 0 the chooser is accepted untouched, so it has no sound to give back.
            if (c.choose) chooser->selectsound(c.choose);
            return int(QDialog::Accepted);
        };
        rundialog([&c](Tbindform &d) {
            rightclickhead(d, 2, 0);
            d.michangeperc->trigger();
            d.ppperc->close();
            // The dialog's copy is checked before it closes, because each case ends with Cancel
            // and the stave keeps 36 for the next.
            EXPECT_EQ(d.percmap[0][5], c.entry);
        }, false);
        // The runner refers to this pass's case, so it is dropped before the loop moves on.
        framedialogrunner = nullptr;
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages.back().text, c.message);
    }
}

TEST_F(Staveattributes, ThePlayArpeggioButtonsSoundEachInstrumentAtFullVelocity)
{
    midioutput = std::make_unique<Tmidioutput>();
    TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    // The two voices differ, so the program number in the log tells which of them each button
    // played.
    score.staves[1]->midiU = 41;
    score.staves[1]->midiD = 20;
    for (const bool upper : {true, false}) {
        platform::resetmidilog();
        rundialog([upper](Tbindform &d) {
            d.pages->setCurrentWidget(d.pageSound);
            EXPECT_EQ((upper ? d.sbHear : d.sbhear2)->toolTip(), QStringLiteral("Play arpeggio"));
            (upper ? d.sbHear : d.sbhear2)->click();
        }, false);
        const auto log = platform::midilog();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0][0], 0xC0);
        // Programs count from 0 in MIDI, so 41 is sent as 40 and 20 as 19.
        EXPECT_EQ(log[0][1], upper ? 40 : 19);
        EXPECT_EQ(log[1][0], 0x90);
        EXPECT_EQ(log[1][2], 127);
    }
    // This fixture's own TearDown resets neither the output nor the device, so the test does it.
    midioutput.reset();
    TMDIChild::feedbackdevice = 0;
}

} // namespace
