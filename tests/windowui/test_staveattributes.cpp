// The stave attributes dialog as the window opens it: its answers reach the
// cursor stave as one undo step, Cancel leaves the saved score as it was,
// and the Sound page's instrument rules, the last stave and TAB staves.
#include "windowfixture.h"

#include "dialogs/bindform.h"
#include "dialogs/instrumlistform.h"
#include "dialogs/tuningeditor.h"
#include "frame/framecommands.h"
#include "layout/undorestore.h"
#include "model/presets.h"
#include "model/undo.h"
#include "playback/ui/instrumentform.h"
#include "services/mydialoglib.h"
#include "services/ui/radiogroup.h"
#include "window/commands_objects.h"
#include "window/commands_stave.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>
#include <string>

namespace {

using namespace sv;

class Staveattributes : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        undolevels = 20;
        undoopen();
        for (int y : {100, 200}) {
            Tstaverecord &r = stave(y);
            svtest::note(r, 100, 0, 3);
            svtest::add(r, okbarline, 490, r.sy);
            r.sname = std::string("Violin");
            r.midiU = r.midiD = 41;
        }
        extents();
        open();
        currentstave = 1;
    }
    void TearDown() override
    {
        TMDIChild::dialogrunner = nullptr;
        framedialogrunner = nullptr;
        resetundo();
        resetmydialoglib();
        WindowTest::TearDown();
    }
    // Runs the dialog: set changes it through its widgets, then the button.
    void rundialog(const std::function<void(Tbindform &)> &set, bool ok = true)
    {
        TMDIChild::dialogrunner = [set, ok](QDialog &dialog) {
            auto *d = dynamic_cast<Tbindform *>(&dialog);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            d->show();
            set(*d);
            (ok ? d->bbOK : d->BitBtn2)->click();
            return d->result();
        };
        acStaveAttributesExecute(*window);
    }
    std::string saved()
    {
        const std::string file = (dir.path() + "/score.svq").toStdString();
        writescorefile(file, 0, stavecount, false, false, false, -1);
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.contains(" datestamp ") && !line.contains(" memory ")) text += line.toStdString() + "\n";
        return text;
    }
    static void undolaststep()
    {
        int16_t s = 0;
        bool changed = false;
        undorestore(s, changed, false);
    }
    // The General MIDI chooser answers with the instrument.
    void chooserpicks(uint8_t instrument)
    {
        framedialogrunner = [instrument](QDialog &dialog) {
            auto *d = dynamic_cast<TInstrumentForm *>(&dialog);
            if (!d) return int(QDialog::Rejected);
            d->choseninstrument = instrument;
            return int(QDialog::Accepted);
        };
    }
    static void choose(TRadioGroup *g, int item) { g->itembutton(item)->click(); }
    QTemporaryDir dir;
};

TEST_F(Staveattributes, OkWritesTheAnswersIntoTheCursorStaveAsOneUndoStep)
{
    struct Case {
        const char *name;
        std::function<void(Tbindform &)> set;
        std::function<bool()> changed;
    };
    const Case cases[] = {
        {"name", [](Tbindform &d) { d.edStavename->setText(QStringLiteral("Viola")); },
         [] { return staves[1]->sname == std::string("Viola") && staves[2]->sname == std::string("Violin"); }},
        {"join", [](Tbindform &d) { choose(d.rgConn, 1); }, [] { return staves[1]->join; }},
        {"invisible", [](Tbindform &d) { d.cbinvisible->click(); }, [] { return staves[1]->invisible; }},
        {"uniform volume and volume",
         [](Tbindform &d) {
             d.pages->setCurrentWidget(d.pageSound);
             d.cbUniVol->click();
             d.pbvolume->setValue(70);
         },
         [] { return staves[1]->uvol && staves[1]->quiet == 30; }},
        {"drum kit of three lines",
         [](Tbindform &d) {
             choose(d.rgStaveType, 1);
             choose(d.rgstavelines, 2);
         },
         [] { return staves[1]->stype == 1 && staves[1]->lines == 3; }},
        {"bar numbers", [](Tbindform &d) { d.cbbarnums->click(); }, [] { return staves[1]->showbn; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t records = undorecordcount;
        rundialog(c.set);
        EXPECT_TRUE(c.changed());
        EXPECT_TRUE(window->modified);
        EXPECT_GT(undorecordcount, records);
        undolaststep();
        EXPECT_FALSE(c.changed()) << "one undo step takes it back";
        window->modified = false;
    }
}

TEST_F(Staveattributes, CancelLeavesTheSavedScoreAsItWas)
{
    const std::function<void(Tbindform &)> changes[] = {
        [](Tbindform &d) { d.edStavename->setText(QStringLiteral("Viola")); },
        [](Tbindform &d) { choose(d.rgConn, 1); d.cbcurly->click(); },
        [](Tbindform &d) { choose(d.rgStaveType, 1); choose(d.rgstavelines, 0); },
        [](Tbindform &d) { d.butOctup->click(); d.cbUniVol->click(); },
    };
    const std::string original = saved();
    for (const auto &change : changes) {
        const int32_t records = undorecordcount;
        rundialog(change, false);
        EXPECT_EQ(saved(), original);
        EXPECT_FALSE(window->modified);
        EXPECT_EQ(undorecordcount, records);
    }
}

TEST_F(Staveattributes, TheAttributesButtonAndPropertiesWithNothingOpenShowTheDialog)
{
    for (auto command : {acAttributesExecute, acStaveAttributesExecute}) {
        int shown = 0;
        TMDIChild::dialogrunner = [&shown](QDialog &dialog) {
            shown += dynamic_cast<Tbindform *>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        };
        command(*window);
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
            d.setuniformvolume(!c.uniform);
            d.bbInstrumentUp->click();
            EXPECT_EQ(d.cbUniVol->isChecked(), c.uniform);
            EXPECT_EQ(d.upperinstrument(), c.instrument);
            EXPECT_EQ(d.lowerinstrument(), c.instrument);
            EXPECT_TRUE(d.replicate());
        }, false);
    }
}

TEST_F(Staveattributes, UnallocatedStemsDownTakeTheUpperInstrumentWithAWarning)
{
    chooserpicks(0);
    hooks.answers = {mryes};
    rundialog([](Tbindform &d) {
        d.bbInstrumentDn->click();
        EXPECT_EQ(d.lowerinstrument(), 41);
    }, true);
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].caption, "Sound definition");
    EXPECT_NE(hooks.messages[1].text.find("You have requested \"unallocated\" as the instrument for stems down."),
              std::string::npos);
    EXPECT_EQ(staves[1]->midiD, 41);
}

TEST_F(Staveattributes, TheLastStaveCannotJoinAndATabStaveOffersItsStringCount)
{
    currentstave = 2;
    rundialog([](Tbindform &d) { EXPECT_FALSE(d.rgConn->isEnabled()); }, false);

    currentstave = 1;
    staves[1]->stype = 3;
    const uint8_t guitar[12] = {52, 57, 62, 67, 71, 76};
    std::copy(std::begin(guitar), std::end(guitar), staves[1]->tabp);
    staves[1]->lines = 6;
    rundialog([](Tbindform &d) {
        ASSERT_EQ(d.rgstavelines->itemcount(), 1);
        EXPECT_EQ(d.rgstavelines->itemcaption(0), QStringLiteral("&6"));
        EXPECT_EQ(d.stavelines(), 6);
        EXPECT_FALSE(d.pages->isTabVisible(d.pages->indexOf(d.pageSound)));
        EXPECT_TRUE(d.pages->isTabVisible(d.pages->indexOf(d.pageTab)));
        // A string deleted on the picture leaves five lines.
        d.pages->setCurrentWidget(d.pageTab);
        d.tuningeditor->deletestring(6);
        d.tuningeditor->drawtuning();
        EXPECT_EQ(d.rgstavelines->itemcaption(0), QStringLiteral("&5"));
    }, true);
    EXPECT_EQ(staves[1]->lines, 5);
    EXPECT_EQ(staves[1]->tabp[4], 71);
    EXPECT_EQ(staves[1]->tabp[5], 0);
}

TEST_F(Staveattributes, OkWithoutChangesKeepsANormalStavesLineCount)
{
    for (const uint8_t lines : {1, 3, 5}) {
        staves[1]->lines = lines;
        rundialog([](Tbindform &) {});
        EXPECT_EQ(staves[1]->lines, lines);
    }
}

TEST_F(Staveattributes, QuickSelectionTakesTheInstrumentsTranspositionAndAsksForTheName)
{
    const int clarinet = 9040;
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
            EXPECT_EQ(d.transposition(), int8_t(entry.transposition & 0xFF));
            EXPECT_EQ(d.stavename(), reply == mryes ? entry.name : std::string("Violin"));
        }, false);
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages[0].caption, "Change of stave name");
    }
}

} // namespace
