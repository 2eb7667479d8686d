// The score window's tempo, percussion map and swing commands, and the
// Percussion Map dialog.
#include "../support/scoretest.h"
#include "keyfixture.h"
#include "menushown.h"

#include "../support/scriptedhooks.h"
#include "model/pitch.h"
#include "model/undo.h"
#include "platform/midi.h"
#include "playback/midiout.h"
#include "playback/ui/percmapform.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "window/commands_popup.h"
#include "window/commands_sound.h"
#include "window/playwindow.h"
#include "dialogs/dialoghost.h"
#include "dialogs/swungdialog.h"
#include "dialogs/tempodialog.h"
#include "model/selection.h"
#include "model/staves.h"
#include "services/library1.h"
#include "operations/textattributes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <optional>

namespace {

using namespace sv;

// Fixture: a window over a two-stave score, with scripted hooks standing in for message boxes,
// tick boxes and typed input. A test puts its answers into hooks or TMDIChild::dialogrunner first,
// runs the command, then reads back the recorded messages, the score and the session. The score
// and session belong to the base fixture and stay reachable while the window works on them.
// Several things set here are globals or statics, so TearDown has to put them back for the next
// test.
class Soundcommands : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;

    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        createsuppressedmessages();
        // The staves become numbers 1 and 2. The upper one is joined to the one below, and each
        // starts with a treble clef, so a test's own objects come after object 1.
        for (int y : {100, 200}) {
            Tstaverecord &r = svtest::plainstave(score, y);
            r.join = y == 100;
            svtest::add(r, okclef, 30, r.sy).clef.clef = cleftreble;
        }
        // Commands act at the cursor, here stave 1 at x 200; tests that need another stave change
        // it themselves.
        session.currentstave = 1;
        session.cursorx = 200;
        // The undo tests need an open journal with room for steps, so both are arranged before the
        // window is made.
        doc.journal.levels = 10;
        undoopen(doc.journal);
        w = std::make_unique<TMDIChild>(QStringLiteral("a.svq"), owneddocument, ownedsession);
        // A failed assertion in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(w->setuppageimage());
        w->drawall(1);
    }
    void TearDown() override
    {
        // The window goes first, because the resets below clear the document, session and drawing
        // state it works on.
        w.reset();
        resetundo(doc);
        midioutput.reset();
        // These two are static and outlive the window. A runner left behind could still hold
        // references to locals of a finished test.
        TMDIChild::dialogrunner = nullptr;
        TMDIChild::feedbackdevice = 0;
        suppressedmessages.reset();
        resetdrawstate();
        resetscore(doc, session);
    }
    // Puts a new object on stave s and gives it the focus. The new object is the last one and
    // objects count from 1, so nobj is its index, which is also returned.
    int focuson(uint16_t s, uint8_t kind, int x)
    {
        svtest::add(*score.staves[s], kind, x, score.staves[s]->sy);
        session.focusstave = s;
        session.focusobject = score.staves[s]->nobj;
        return session.focusobject;
    }
};

TEST_F(Soundcommands, TempoMarkBelowTheTopStaveOnlyWarns)
{
    // Level 1 lies below level 4, from which the warning is left out altogether.
    userlevel = 1;
    session.currentstave = 2;
    const int objects = score.staves[2]->nobj;
    // The scripted tick goes to the first warning. It is what keeps the second click silent.
    hooks.ticks = {true}; // "don't show this again"
    miAddTempoClick(*w);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(1092));
    EXPECT_EQ(score.staves[2]->nobj, objects);
    miAddTempoClick(*w);
    EXPECT_EQ(hooks.messages.size(), 1u) << "once only";
    // From user level 4 on it is not shown at all.
    suppressedmessages.reset();
    // With a fresh list the earlier tick no longer counts, so the silence that follows can come
    // from the user level alone.
    createsuppressedmessages();
    userlevel = 4;
    miAddTempoClick(*w);
    EXPECT_EQ(hooks.messages.size(), 1u);
    // Neither the warned clicks nor the silent ones may touch the score.
    EXPECT_FALSE(w->modified());
}

// The Add menu's keys and the Mode menu's instrument key: each belongs to
// one item of the window alone (a key two items share reaches neither).
TEST_F(Soundcommands, TheAddMenusKeysEachReachTheirOwnItem)
{
    const struct {
        const char *key, *item;
    } cases[] = {{"Ctrl+C", "PlaceClef"},
                 {"Ctrl+T", "PlaceTimeSignature"},
                 {"Ctrl+K", "PlaceKeysignature"},
                 {"Ctrl+E", "miAddTempo"},
                 {"Shift+F12", "acInstrumentchange"}};
    const QList<QAction *> actions = w->findChildren<QAction *>();
    for (const auto &c : cases) {
        // Collecting the names of all holders, and not just looking for the expected one, makes a
        // shared key fail: two holders give a vector of two names, which the message then prints.
        std::vector<std::string> holders;
        for (QAction *a : actions)
            if (a->shortcuts().contains(QKeySequence(QString::fromLatin1(c.key))))
                holders.push_back(a->objectName().toStdString());
        EXPECT_EQ(holders, std::vector<std::string>{c.item}) << c.key;
    }
    // The tempo key's item asks for a tempo mark on the top stave.
    int asked = 0;
    // Counts tempo dialogs and rejects whatever opens, so nothing is placed. The cast gives null
    // for another kind of dialog, which adds 0.
    TMDIChild::dialogrunner = [&asked](QDialog &d) {
        asked += dynamic_cast<Ttempodialog *>(&d) != nullptr;
        return int(QDialog::Rejected);
    };
    // The item is checked in music mode before it is triggered, since a disabled action would
    // ignore the trigger and the count would stay 0 for the wrong reason.
    w->setmode(emmusic);
    QAction *tempo = w->action(QStringLiteral("miAddTempo"));
    ASSERT_TRUE(tempo->isEnabled());
    tempo->trigger();
    EXPECT_EQ(asked, 1);
}

TEST_F(Soundcommands, BeatsPerMinuteAreAWholeNumberFrom1To255)
{
    struct Case {
        std::optional<std::string> typed;
        // The tempo expected afterwards. Every mark starts at 120, so 120 together with a message
        // means the input was refused and the old value kept.
        int32_t bpm;
        // Null where the input is accepted without a message. A minus sign counts as a wrong
        // character and not as a number out of range, so "-5" gets the digits message.
        const char *message;
    } cases[] = {
        {"0", 120, "Number out of range: must be 1-255 inclusive"},
        {"256", 120, "Number out of range: must be 1-255 inclusive"},
        {"9x", 120, "Bad number: only 0-9 allowed"},
        {"-5", 120, "Bad number: only 0-9 allowed"},
        {"1", 1, nullptr},
        {"255", 255, nullptr},
        {"00090", 90, nullptr}, // leading zeros
        {"0000256", 120, "Number out of range: must be 1-255 inclusive"},
    };
    for (const Case &c : cases) {
        // Each case works on a new mark, so a value accepted in one case cannot pass for the
        // result of the next.
        const int k = focuson(1, oktempo, 300);
        score.staves[1]->objects[k].tempo.tbpm = 120;
        hooks.messages.clear();
        hooks.inputanswers = {c.typed};
        miChangebeatsperminuteClick(*w);
        ASSERT_EQ(hooks.inputs.back().caption, "Tempo change");
        // The input box opens with the mark's present tempo as text.
        EXPECT_EQ(hooks.inputs.back().value, "120");
        EXPECT_EQ(score.staves[1]->objects[k].tempo.tbpm, c.bpm) << *c.typed;
        if (c.message) {
            ASSERT_EQ(hooks.messages.size(), 1u) << *c.typed;
            EXPECT_EQ(hooks.messages[0].text, c.message);
            EXPECT_EQ(hooks.messages[0].heading, "Input error");
        } else {
            EXPECT_TRUE(hooks.messages.empty()) << *c.typed;
        }
    }
}

TEST_F(Soundcommands, HornpipeSwingOnTwoEqualQuavers)
{
    struct Case {
        // Percentage of the pair's time that goes to the first note. An equal share is 50, so the
        // first note's ratio is share/50 and the second's (100 - share)/50: 75 gives 75/50 = 3/2
        // and 25/50 = 1/2.
        int share;
        // A ratio packs its numerator in the high byte and its denominator in the low byte, so
        // 0x0302 is 3/2. The share 67 is not kept as 67/50 but becomes the exact triplet ratio
        // 4/3.
        uint16_t first, second;
    } cases[] = {
        {75, 0x0302, 0x0102}, // hornpipe: 3/2 then 1/2
        {67, 0x0403, 0x0203}, // jazz triplets: 4/3 then 2/3
        {0, 0x0101, 0x0201},  // the second note takes the whole pair: the first stays plain
        {50, 0x0101, 0x0101}, // plain
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        // Stave zero has to exist first, so that the plain stave becomes number 1, the one
        // swingpair is given.
        createstavezero(score);
        Tstaverecord &r = svtest::plainstave(score, 100);
        // The two notes become objects 1 and 2 in this order. The references are still used after
        // the chord mate is added, which relies on add leaving earlier records where they are.
        Tobjectrecord &a = svtest::add(r, oknote, 100, r.sy), &b = svtest::add(r, oknote, 130, r.sy);
        // A chord mate of the first note follows it.
        Tobjectrecord &mate = svtest::add(r, oknote, 100, r.sy - 8);
        for (Tobjectrecord *n : {&a, &b, &mate}) {
            // Both notes get the same length, a quaver, and the plain ratio 1/1, so the expected
            // ratios come from the share alone.
            n->note.d = 4;
            n->note.s = 0;
            n->note.dm = 0x0101;
        }
        mate.note.p = 2;
        ASSERT_TRUE(swingpair(score, 1, 1, 2, c.share)) << c.share;
        EXPECT_EQ(r.objects[1].note.dm, c.first) << c.share;
        EXPECT_EQ(r.objects[2].note.dm, c.second) << c.share;
        // Object 3 was not named in the call. It gets the first note's ratio because it stands at
        // the same x, 100.
        EXPECT_EQ(r.objects[3].note.dm, c.first) << c.share;
    }
    // A share of 25 is 25/50, reduced to 1/2. A share of 45 stays 45 over 50 and is not reduced to
    // 9/10.
    EXPECT_EQ(swingratiofromshare(25), 0x0102);
    EXPECT_EQ(swingratiofromshare(45), (45 << 8) | 50);
    // A quaver and a crotchet with a share that would leave the quaver less
    // than nothing: unchanged.
    score.staves[1]->objects[2].note.d = 3;
    score.staves[1]->objects[1].note.dm = score.staves[1]->objects[2].note.dm = 0x0101;
    // False reports that the pair was refused, and both notes must then keep their ratios:
    // changing just one would alter the length of the pair.
    EXPECT_FALSE(swingpair(score, 1, 1, 2, 20));
    EXPECT_EQ(score.staves[1]->objects[1].note.dm, 0x0101);
    EXPECT_EQ(score.staves[1]->objects[2].note.dm, 0x0101);
}

TEST_F(Soundcommands, PercussionDialogListsEachSoundOnceAndRemembersIt)
{
    // The array has twelve places and the eight not named here are zero. The list box shows four
    // rows, so empty places are not listed.
    recentpercussion = {56, 38, 75, 42};
    TPercmapform form;
    form.show();
    ASSERT_EQ(form.lbrecent->count(), 4);
    EXPECT_EQ(form.lbrecent->item(2)->text().toStdString(), drumsoundname(75));
    // Claves from either family is 75.
    for (const char *family : {"Scrapers & Shakers", "Wood & sticks"}) {
        // Without the recursive flag findItems looks at top-level items alone, which here are the
        // families. The sounds are their children.
        const auto found = form.tvinstrums->findItems(QString::fromLatin1(family), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTreeWidgetItem *claves = nullptr;
        for (int i = 0; i < found[0]->childCount(); ++i)
            if (found[0]->child(i)->text(0) == QLatin1String("Claves")) claves = found[0]->child(i);
        ASSERT_TRUE(claves) << family;
        // Making the item current does not stand for a click here, so the click handler is called
        // by hand after it.
        form.tvinstrums->setCurrentItem(claves);
        form.tvinstrumsClick();
        EXPECT_EQ(form.chosensound(), 75);
        EXPECT_EQ(form.bbPlay->text().toStdString(), "&Hear " + drumsoundname(75));
    }
    // OK moves the chosen sound to the front and does not add it a second time: 56, 38, 75, 42
    // becomes 75, 56, 38, 42.
    form.bbOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.lbrecent->item(0)->text().toStdString(), drumsoundname(75));
    int listed = 0;
    for (int i = 0; i < form.lbrecent->count(); ++i)
        listed += form.lbrecent->item(i)->text().toStdString() == drumsoundname(75);
    EXPECT_EQ(listed, 1);
    form.hide();
    // The saved list is compared after the form is hidden. The places after the fourth must still
    // be zero, as the whole array is compared.
    const std::array<uint8_t, 12> moved{75, 56, 38, 42};
    EXPECT_EQ(recentpercussion, moved);
    // The frame writes them as Sound/Recentperc, "4B" first.
}

TEST_F(Soundcommands, AFamilyIsNoSoundAndLeavesTheRecentSounds)
{
    recentpercussion = {56, 38};
    TPercmapform form;
    form.show();
    // A real sound is chosen first, so the 0 expected below shows that clicking a family clears an
    // earlier choice.
    form.selectsound(38);
    form.tvinstrums->setCurrentItem(form.tvinstrums->topLevelItem(0));
    form.tvinstrumsClick();
    EXPECT_EQ(form.chosensound(), 0);
    EXPECT_EQ(form.bbPlay->text(), QStringLiteral("(No sound selected)"));
    form.bbOKClick();
    // With no sound chosen, the list box does get a "Not defined" row at the top, but that row
    // must not reach the saved list, which is compared once the form is hidden.
    EXPECT_EQ(form.lbrecent->item(0)->text().toStdString(), "Not defined");
    form.hide();
    EXPECT_EQ(recentpercussion, (std::array<uint8_t, 12>{56, 38}));
}

TEST_F(Soundcommands, PercussionMapOfTheFocusNote)
{
    // Stave type 1 is a percussion stave.
    score.staves[1]->stype = 1;
    const int k = focuson(1, oknote, 300);
    score.staves[1]->objects[k].note.p = 2;
    score.staves[1]->objects[k].note.head = 0;
    // The map is indexed by head and then by stave position plus 5, because positions go down to
    // -5. Position 2 is thus entry 7. The reference stays in use across the commands, so it sees
    // the stave's own map change.
    uint8_t &entry = score.staves[1]->percmap[0][2 + 5];
    // Unset: no question, the dialog's sound is stored.
    TMDIChild::dialogrunner = [](QDialog &d) {
        // A cast to a reference throws if some other dialog comes up, so the test cannot go on
        // with the wrong one.
        auto &form = dynamic_cast<TPercmapform &>(d);
        form.selectsound(39);
        form.bbOKClick();
        return int(QDialog::Accepted);
    };
    miChangepercmapClick(*w);
    EXPECT_EQ(entry, 39);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Percussion map for this note set to " + drumsoundname(39));
    EXPECT_TRUE(w->modified());
    // Set: the question comes first, and Cancel leaves the map.
    hooks.messages.clear();
    // The runner is still installed and would choose 39 again, so the entry alone proves little.
    // The single message does: a dialog that had run would have added the "set to" message.
    hooks.answers = {mrcancel};
    miChangepercmapClick(*w);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(1126));
    EXPECT_EQ(entry, 39);

    // Info sounds the mapped drum on channel 10.
    midioutput = std::make_unique<Tmidioutput>();
    // Devices count from 0, so this is the last output the platform offers.
    TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    // Emptied just before the command, so the exact comparison below covers its bytes alone.
    platform::resetmidilog();
    minoteInfoClick(*w);
    // 0x99 is a note-on for channel 10, as MIDI numbers channels from 0 in the low four bits. The
    // drum's key 39 and full velocity 127 follow.
    EXPECT_EQ(platform::midilog(), (std::vector<std::vector<uint8_t>>{{0x99, 39, 127}}));
}

// The instrument chooser answered by the test: the instrument it was
// shown, and the choice (none: Cancel).
class Scriptedchooser : public Tplaysettingshook {
public:
    // Must be set before the command runs; left empty, the chooser answers as if cancelled.
    std::optional<uint8_t> choice;
    std::vector<int> shown;
    // The hook is installed for the lifetime of this object. The destructor clears it and does not
    // restore an earlier one, so two choosers must not overlap.
    Scriptedchooser() { installplaysettingshook(this); }
    ~Scriptedchooser() override { installplaysettingshook(nullptr); }
    // The instrument goes in as the current one and comes out as the choice. It is noted in shown
    // before any change, and on Cancel it is left as it was.
    bool chooseinstrument(Tscore &, uint16_t, uint8_t &instrument) override
    {
        shown.push_back(instrument);
        if (!choice) return false;
        instrument = *choice;
        return true;
    }
};

TEST_F(Soundcommands, InstrumentChangeIsChosenThenLeftToPlace)
{
    struct Case {
        std::optional<uint8_t> choice;
        bool pending;
    } cases[] = {{41, true}, {std::nullopt, false}};
    for (const Case &c : cases) {
        // The two voices differ, so the 1 that the chooser is shown can only be the stem-up
        // instrument.
        score.staves[1]->midiU = 1;
        score.staves[1]->midiD = 33;
        const int objects = score.staves[1]->nobj;
        Scriptedchooser chooser;
        chooser.choice = c.choice;
        acInstrumentchangeExecute(*w);
        EXPECT_EQ(chooser.shown, std::vector<int>{1});
        // A choice does not change the stave yet. It leaves a patch object waiting in the insert
        // template, while Cancel leaves nothing pending.
        EXPECT_EQ(session.inserting, c.pending);
        EXPECT_EQ(session.selectioncount, 0);
        if (c.pending) {
            EXPECT_EQ(session.inserttemplate.typ, okpatch);
            EXPECT_EQ(session.inserttemplate.patch.cpatch1, 41);
            EXPECT_EQ(session.inserttemplate.patch.cpatch2, 41);
            // The waiting object stands 8 to the right of the cursor, so a cursor at 200 gives
            // 208.
            EXPECT_EQ(session.inserttemplate.x, session.cursorx + 8);
            EXPECT_EQ(session.inserttemplate.y, score.staves[1]->sy - doublestavespacing(score, 1));
            EXPECT_TRUE(session.inserttemplate.gaset & gainvisible);
            // Ends the pending insertion, so that the Cancel case after it starts with nothing
            // waiting.
            w->startinsertion(false);
        } else {
            EXPECT_EQ(score.staves[1]->nobj, objects);
            EXPECT_EQ(session.inserttemplate.typ, oknothing);
        }
    }
    // The command is on the Mode menu at Shift+F12.
    QAction *a = w->action(QStringLiteral("acInstrumentchange"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->shortcut(), QKeySequence(QStringLiteral("Shift+F12")));
    w->setmode(emmusic);
    EXPECT_TRUE(a->isEnabled());
}

TEST_F(Soundcommands, PatchMenuChangesBothVoicesWithoutAnUndoStep)
{
    struct Case {
        const char *item;
        // The instrument the chooser must open with: the stem-up item shows the patch's first
        // voice, 5, and the stem-down item its second, 9.
        int shown;
    } cases[] = {{"miChangePatch", 5}, {"miChangestemdowninstrument2", 9}};
    QMenu *menu = w->menu(QStringLiteral("pumpatch"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().value(0)->text(), QStringLiteral("Change instrument"));
    EXPECT_EQ(menu->actions().value(1)->text(), QStringLiteral("Change stem down instrument"));
    for (const Case &c : cases) {
        const int k = focuson(1, okpatch, 300);
        score.staves[1]->objects[k].patch.cpatch1 = 5;
        score.staves[1]->objects[k].patch.cpatch2 = 9;
        // Adding objects or the previous case may have left the mark set, so it is cleared before
        // the command that has to set it.
        w->setmodified(false);
        Scriptedchooser chooser;
        chooser.choice = 20;
        w->action(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(chooser.shown, std::vector<int>{c.shown}) << c.item;
        EXPECT_EQ(score.staves[1]->objects[k].patch.cpatch1, 20) << c.item;
        // Both voices take the choice, even though each item showed just one of them.
        EXPECT_EQ(score.staves[1]->objects[k].patch.cpatch2, 20) << c.item;
        EXPECT_TRUE(w->modified()) << c.item;
        // The change marks the score as modified but leaves nothing to undo.
        EXPECT_FALSE(svtest::shownenabled(w->acUndo)) << c.item;
        // Cancel changes nothing.
        chooser.choice.reset();
        w->action(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(score.staves[1]->objects[k].patch.cpatch1, 20) << c.item;
    }
    w->action(QStringLiteral("mipatchname"))->trigger();
    // The patch commands above gave no message, so the one for the name item is the first.
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "No change made");
    EXPECT_EQ(hooks.messages[0].heading, "Instrument change");
}

TEST_F(Soundcommands, DrumNameAsTextIsOfferedForADrumAndUndone)
{
    struct Case {
        uint8_t stype, sound;
        // A percussion stave offers the item even for a head without a sound. On a normal stave
        // (type 0) the map must hold a sound for that position.
        bool offered;
    } cases[] = {{1, 38, true}, {1, 0, true}, {0, 42, true}, {0, 0, false}};
    for (const Case &c : cases) {
        score.staves[1]->stype = c.stype;
        const int k = focuson(1, oknote, 300);
        score.staves[1]->objects[k].note.p = 1;
        score.staves[1]->objects[k].note.head = 0;
        score.staves[1]->percmap[0][1 + 5] = c.sound;
        // Preparing the menu sets the item's visibility and text for the focus note, so both are
        // read after this call.
        objectmenupopup(*w, "pumNote");
        QAction *a = w->action(QStringLiteral("miAddastext"));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->isVisible(), c.offered) << int(c.stype) << " " << int(c.sound);
        if (c.offered)
            EXPECT_EQ(a->text().toStdString(), "Add \"" + drumsoundname(c.sound) + "\" as text");
        // Drops this case's note by cutting the count back to the object before it.
        score.staves[1]->nobj = uint8_t(k - 1);
    }
    // The last case left the stave at type 0, so the undo part below runs on a normal stave with a
    // mapped sound.
    score.staves[1]->percmap[0][1 + 5] = 38;
    score.staves[1]->objects[focuson(1, oknote, 300)].note.p = 1;
    w->setmode(emmusic);
    const int objects = score.staves[1]->nobj;
    w->action(QStringLiteral("miAddastext"))->trigger();
    ASSERT_EQ(score.staves[1]->nobj, objects + 1);
    bool found = false;
    // The whole stave is searched, so the test does not depend on where the command puts the text
    // among the objects.
    for (int k = 1; k <= score.staves[1]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[1]->objects[k];
        if (o.typ == okfulltext && o.ftext.fstr.str() == drumsoundname(38)) found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(w->modified());
    w->acUndo->trigger();
    EXPECT_EQ(score.staves[1]->nobj, objects);
}

TEST_F(Soundcommands, BeatsPerMinuteIsOfferedForOneAbsoluteTempo)
{
    struct Case {
        // 0 is an absolute tempo, whose beats per minute can be changed; 1 is another kind, for
        // which the item must be hidden.
        int32_t tetyp;
        int selected; // tempo marks selected
        bool offered;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, true}, {1, 1, false}, {0, 2, false}};
    for (const Case &c : cases) {
        clearselection(session);
        const int k = focuson(1, oktempo, 300);
        score.staves[1]->objects[k].tempo.tetyp = c.tetyp;
        // With nothing selected, the menu judges by this copy of the mark.
        session.inserttemplate = score.staves[1]->objects[k];
        if (c.selected >= 1) {
            // The selected mark rules, not the copy.
            session.inserttemplate.tempo.tetyp = 1 - c.tetyp;
            selectobject(session, 1, k);
        }
        // The second mark is also new. Two selected marks hide the item, even though the first is
        // absolute.
        if (c.selected == 2) selectobject(session, 1, focuson(1, oktempo, 350));
        objectmenupopup(*w, "pumtempo");
        EXPECT_EQ(w->action(QStringLiteral("miChangebeatsperminute"))->isVisible(), c.offered)
            << c.tetyp << " " << c.selected;
        EXPECT_EQ(w->action(QStringLiteral("miTempoGA"))->text().toStdString(),
                  describespecialattributes(session.inserttemplate));
    }
    // Leaves no selection behind that refers to this test's marks.
    clearselection(session);
}

TEST_F(Soundcommands, SwingButtonSwingsTheSelectedDuplet)
{
    Tstaverecord &r = *score.staves[1];
    // Adds a note and gives its index, which is the new object count.
    auto quaver = [&r](int x, int p) {
        svtest::note(r, x, p, 4);
        return int(r.nobj);
    };
    // All three are at position 0 on the stave; the fourth shares the x of the third and so forms
    // a chord with it.
    const int k1 = quaver(100, 0), k2 = quaver(130, 0), k3 = quaver(160, 0);
    const int k4 = quaver(160, 2); // chord mate of k3
    for (int k : {k1, k2, k3, k4}) {
        r.objects[k].note.s = 0;
        r.objects[k].note.dm = defaultratio;
    }
    QToolButton *button = w->ToolBar1->findChild<QToolButton *>(QStringLiteral("tbswung"));
    ASSERT_TRUE(button);
    struct Case {
        const char *what;
        std::vector<int> picked;
        // 0 is stem up, 1 stem down and 3 automatic. The first note picked keeps 0, so a 1 here
        // opposes it and a 3 does not.
        uint8_t stem; // of the second note picked
        bool enabled;
    } cases[] = {
        {"neighbours", {k1, k2}, 0, true},
        {"picked right to left", {k2, k1}, 0, true},
        {"one note", {k1}, 0, false},
        {"same x", {k3, k4}, 0, false},
        {"a note between", {k1, k3}, 0, false},
        {"stems opposed", {k1, k2}, 1, false},
        {"stem up and automatic", {k1, k2}, 3, true},
    };
    for (const Case &c : cases) {
        clearselection(session);
        r.objects[c.picked.back()].note.s = c.stem;
        for (int k : c.picked) selectobject(session, 1, k);
        // The button's state is brought up to date here. Selecting through the model alone does
        // not go through the window.
        w->showselectioncount();
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.what;
        // Put back, so the next case again starts with every stem up.
        r.objects[c.picked.back()].note.s = 0;
    }

    clearselection(session);
    selectobject(session, 1, k2);
    selectobject(session, 1, k3);
    w->showselectioncount();
    ASSERT_TRUE(button->isEnabled());
    TMDIChild::dialogrunner = [](QDialog &d) {
        auto &form = dynamic_cast<TFormSwung &>(d);
        // The dialog opens on the equal share, since both selected notes are plain.
        EXPECT_EQ(form.swingratio(), 50);
        EXPECT_EQ(form.range(), 0);
        // This choice is the hornpipe, 3/2 then 1/2, as the ratios below show.
        form.rbtime1->click();
        return int(QDialog::Accepted);
    };
    button->click();
    EXPECT_EQ(r.objects[k2].note.dm, 0x0302);
    EXPECT_EQ(r.objects[k3].note.dm, 0x0102);
    EXPECT_EQ(r.objects[k4].note.dm, 0x0102) << "the chord follows";
    // The neighbour before the pair was not selected and must stay plain.
    EXPECT_EQ(r.objects[k1].note.dm, defaultratio);
    EXPECT_TRUE(w->modified());
    w->acUndo->trigger();
    // After the undo the stave is looked up again through the score and not through r.
    EXPECT_EQ(score.staves[1]->objects[k2].note.dm, defaultratio);
    EXPECT_EQ(score.staves[1]->objects[k3].note.dm, defaultratio);

    // A rejected dialog must leave the plain ratios alone.
    TMDIChild::dialogrunner = [](QDialog &) { return int(QDialog::Rejected); };
    clearselection(session);
    selectobject(session, 1, k1);
    selectobject(session, 1, k2);
    button->click();
    EXPECT_EQ(score.staves[1]->objects[k1].note.dm, defaultratio);
}

TEST_F(Soundcommands, HearingAnInstrumentPlaysItsScaleAndSilenceNothing)
{
    midioutput = std::make_unique<Tmidioutput>();
    TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    // The call below passes just the score, so the sound has to find its way through the window
    // registered here.
    ASSERT_EQ(scorewindow(), w.get());
    // Playable instruments count from 1 to 128; these values lie outside that range and must send
    // no bytes at all.
    for (int silent : {0, 129, 256}) {
        platform::resetmidilog();
        hearinstrument(score, silent, 100);
        EXPECT_TRUE(platform::midilog().empty()) << silent;
    }
    platform::resetmidilog();
    hearinstrument(score, 41, 100);
    const auto log = platform::midilog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0][0], 0xC0);
    // The message before it is a program change on channel 1. MIDI counts programs from 0, so
    // instrument 41 is sent as 40.
    EXPECT_EQ(log[0][1], 40);
    EXPECT_EQ(log[1][0], 0x90);
    // The third byte of the note-on is the velocity, the 100 passed in.
    EXPECT_EQ(log[1][2], 100);
}

// Dialogs sound through the open score window; once it is gone they reach
// nothing and stay silent.
TEST_F(Soundcommands, DialogsReachOnlyTheOpenScoreWindow)
{
    midioutput = std::make_unique<Tmidioutput>();
    TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    ASSERT_EQ(scorehost(), static_cast<Tdialoghost *>(w.get()));
    platform::resetmidilog();
    // The host plays a bare key as a drum, on channel 10.
    scorehost()->playnote(38, 127);
    EXPECT_EQ(platform::midilog(), (std::vector<std::vector<uint8_t>>{{0x99, 38, 127}}));
    // The window goes early here; the reset in TearDown then finds nothing to do.
    w.reset();
    EXPECT_EQ(scorehost(), nullptr);
    platform::resetmidilog();
    // The output and the device are still set up, so the silence can come from the missing window
    // alone.
    hearinstrument(score, 41, 100);
    EXPECT_TRUE(platform::midilog().empty());
}

} // namespace
