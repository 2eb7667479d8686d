// The property dialogs of clefs, key and time signatures, barlines,
// accidentals, arpeggiando and tempo marks run from the window: OK writes
// the answer into the selected objects as one undo step, Cancel leaves the
// saved score as it was.
#include "dialogfixture.h"

#include "dialogs/accidattform.h"
#include "dialogs/barlineattr.h"
#include "dialogs/clefattr.h"
#include "dialogs/keysigdialog.h"
#include "dialogs/symbolform.h"
#include "dialogs/tempodialog.h"
#include "dialogs/timesigdialog.h"
#include "dialogs/wigdlg.h"
#include "layout/barqueries.h"
#include "layout/undorestore.h"
#include "model/objects.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/ui/radiogroup.h"
#include "window/attributeedits.h"
#include "window/commands_place.h"
#include "window/commands_popup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

using namespace sv;

// The objects of the fixture stave, one of each kind, by index.
enum { iclef = 1, ikey, itime, iaccidental, iarpeggio, itempo, ibarline, iclef2, iaccidental2 };

// Stave 1 carries one object per index of the enum above, added in that order, so the constants
// hold only while SetUp keeps the sequence. The second clef and second accidental differ from the
// first in kind or size, which gives the mixed selections something to disagree on. Stave 2 exists
// for changes that spread from one stave to another.
class Attributedialogs : public svtest::DialogTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it opens the undo journal, which the tests need for
        // taking back their edits.
        DialogTest::SetUp();
        Tstaverecord &r = stave(100, 1, true);
        // An octave mark on the first clef alone lets the tests tell a group that was left
        // untouched from one that was written.
        r.objects[iclef].clef.up8 = true;
        svtest::add(r, okkeysig, 50, r.sy).keysig.ks = 2;
        Ttimesigdata &t = svtest::add(r, oktimesig, 70, r.sy).timesig;
        t.top = 4;
        t.bot = 4;
        Taccidentaldata &a = svtest::add(r, okaccidental, 100, r.sy).acc;
        a.atyp = 1;
        a.asz = 0;
        svtest::add(r, okarpeggiando, 130, r.sy).arpeggio.ntw = 3;
        Ttempodata &tm = svtest::add(r, oktempo, 150, r.sy - 40).tempo;
        tm.tdur = 3;
        tm.tbpm = 120;
        Tbarlinedata &b = svtest::add(r, okbarline, 200, r.sy).barline;
        b.bn = 2;
        svtest::add(r, okclef, 250, r.sy).clef.clef = clefbass;
        Taccidentaldata &a2 = svtest::add(r, okaccidental, 300, r.sy).acc;
        a2.atyp = -1;
        a2.asz = 1;
        Tstaverecord &second = stave(200);
        // Both copy the 4/4 of stave 1 but stand at 66 and 80, while the original is at 70. The
        // distances of 4 and 10 lie on either side of the reach within which a change is passed
        // on. They are objects 2 and 3 of this stave.
        svtest::add(second, oktimesig, 66, second.sy).timesig = t;
        svtest::add(second, oktimesig, 80, second.sy).timesig = t;
        // Clefs carry their glyph, as a score read from a file does.
        for (int s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                if (Tobjectrecord &o = score.staves[s]->objects[k]; o.typ == okclef) o.sy = clefsymbolnumber(o.clef);
        // This follows the last object added. Tests that put further objects on the staves call it
        // again before they edit.
        extents();
        session.currentstave = 1;
        open();
    }
    void TearDown() override
    {
        DialogTest::TearDown();
    }
};

// One row of the table. The objects are selected, install sets the answer for the coming dialog,
// routine opens that dialog and edits, and check reads the objects afterwards. The two functions
// are kept apart because the answer must be in place before the routine runs.
struct Okcase {
    const char *name;
    std::initializer_list<int> objects;
    void (*routine)(TMDIChild &, Tscore &, bool &);
    std::function<void()> install;
    std::function<void()> check;
};

TEST_F(Attributedialogs, OkWritesTheAnswerIntoEverySelectedObjectAsOneUndoStep)
{
    using C = Attributedialogs;
    const Okcase cases[] = {
        {"clef to small tenor, octave down", {iclef}, editclefs,
         [] {
             C::answer<Tclefattr>(
                 [](Tclefattr &d) {
                     // Item 3 is the tenor clef. Item 1 of the octave group must set dn8 and also
                     // clear the up8 that the fixture gave this clef, as the two marks exclude
                     // each other here.
                     choose(d.rgTYpe, 3);
                     choose(d.rgSize, 1);
                     choose(d.rgOct, 1);
                 },
                 [](Tclefattr &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(iclef).clef.clef, cleftenor);
             EXPECT_EQ(object(iclef).clef.csize, 1);
             EXPECT_TRUE(object(iclef).clef.dn8);
             EXPECT_FALSE(object(iclef).clef.up8);
         }},
        {"two clefs of two kinds keep their kinds, both get small", {iclef, iclef2}, editclefs,
         [] {
             // Only the size is chosen. The type and octave groups are left alone, so what they
             // cover must stay different in the two clefs: treble with up8, bass without.
             C::answer<Tclefattr>([](Tclefattr &d) { choose(d.rgSize, 1); }, [](Tclefattr &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(iclef).clef.clef, cleftreble);
             EXPECT_EQ(object(iclef2).clef.clef, clefbass);
             EXPECT_TRUE(object(iclef).clef.up8) << "the octave group showed No change";
             EXPECT_FALSE(object(iclef2).clef.up8);
             EXPECT_EQ(object(iclef).clef.csize, 1);
             EXPECT_EQ(object(iclef2).clef.csize, 1);
         }},
        {"key of three flats with naturals", {ikey}, editkeysignatures,
         [] {
             C::answer<TKeysigDialog>(
                 [](TKeysigDialog &d) {
                     // Type and number are combined into one signed value: item 0 of the type
                     // makes it negative, so number 3 is stored as -3. The wider key test uses
                     // item 1 with 7 and gets +7.
                     choose(d.rgtype, 0);
                     choose(d.rgnumber, 3);
                     d.cbnats->setChecked(true);
                 },
                 [](TKeysigDialog &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(ikey).keysig.ks, -3);
             EXPECT_TRUE(object(ikey).keysig.nat);
         }},
        {"time signature 6/8 from the quick set", {itime}, edittimesignatures,
         [] {
             // One click in the quick set has to fill both numbers, and spec stays 0 because 6/8
             // is written out in figures.
             C::answer<Ttimesigdialog>([](Ttimesigdialog &d) { choose(d.rgCommontypes, 4); },
                                       [](Ttimesigdialog &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(itime).timesig.top, 6);
             EXPECT_EQ(object(itime).timesig.bot, 8);
             EXPECT_EQ(object(itime).timesig.spec, 0);
         }},
        {"single-number time signature", {itime}, edittimesignatures,
         [] {
             C::answer<Ttimesigdialog>(
                 [](Ttimesigdialog &d) {
                     // With style 3 only the upper number is entered. The lower one is stored as 1
                     // and fig1 is set, so a reader of the record must look at fig1 to tell this
                     // from an ordinary 5/1.
                     choose(d.rgType, 3);
                     d.seUpper->setValue(5);
                 },
                 [](Ttimesigdialog &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(itime).timesig.top, 5);
             EXPECT_EQ(object(itime).timesig.bot, 1);
             EXPECT_TRUE(object(itime).timesig.fig1);
         }},
        {"accidentals of two sizes keep their sizes, both bracketed", {iaccidental, iaccidental2}, editaccidentals,
         [] {
             // The selected accidentals differ in type and size, so both of those must survive an
             // OK that changes nothing but the brackets.
             C::answer<Taccidattform>([](Taccidattform &d) { choose(d.rgcourtesy, 1); },
                                      [](Taccidattform &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(iaccidental).acc.asz, 0);
             EXPECT_EQ(object(iaccidental2).acc.asz, 1);
             EXPECT_EQ(object(iaccidental).acc.atyp, 1);
             EXPECT_EQ(object(iaccidental2).acc.atyp, -1);
             EXPECT_TRUE(object(iaccidental).acc.abrk);
             EXPECT_TRUE(object(iaccidental2).acc.abrk);
         }},
        {"one accidental to a double flat", {iaccidental}, editaccidentals,
         [] {
             // The item index is not the stored value: item 0 becomes atyp -2.
             C::answer<Taccidattform>([](Taccidattform &d) { choose(d.rgType, 0); },
                                      [](Taccidattform &d) { return d.bbOK; });
         },
         [this] { EXPECT_EQ(object(iaccidental).acc.atyp, -2); }},
        {"arpeggiando with five bends and an up arrow", {iarpeggio}, editarpeggios,
         [] {
             C::answer<Twigdlg>(
                 [](Twigdlg &d) {
                     // The arrow is a choice between items and not a tick box, and item 1 means
                     // yes. The down arrow is left alone and must stay off.
                     d.seBends->setValue(5);
                     choose(d.rgUparrow, 1);
                 },
                 [](Twigdlg &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(iarpeggio).arpeggio.ntw, 5);
             EXPECT_TRUE(object(iarpeggio).arpeggio.aup);
             EXPECT_FALSE(object(iarpeggio).arpeggio.adn);
         }},
        {"tempo mark: dotted minim = 60, invisible", {itempo}, edittempos,
         [] {
             C::answer<Ttempodialog>(
                 [](Ttempodialog &d) {
                     // Row 2 of the durations is stored as tdur 2 and row 1 of the dots as tdots
                     // 1. Invisibility does not go into the tempo record but into the flags of the
                     // object that holds it.
                     d.lbduration1->setCurrentRow(2);
                     d.lbdots1->setCurrentRow(1);
                     d.seBPM->setValue(60);
                     d.cbInvisible->setChecked(true);
                 },
                 [](Ttempodialog &d) { return d.bbOK; });
         },
         [this] {
             const Ttempodata &t = object(itempo).tempo;
             EXPECT_EQ(t.tdur, 2);
             EXPECT_EQ(t.tdots, 1);
             EXPECT_EQ(t.tbpm, 60);
             EXPECT_EQ(t.tetyp, 0);
             EXPECT_TRUE(object(itempo).gaset & gainvisible);
         }},
        {"barline: repeat end shown", {ibarline}, editbarline,
         [] {
             C::answer<Tbarlineattr>(
                 [](Tbarlineattr &d) {
                     choose(d.rgType, 3);
                     d.cbshownum->setChecked(true);
                 },
                 [](Tbarlineattr &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(ibarline).barline.btyp, 3);
             EXPECT_TRUE(object(ibarline).barline.show);
         }},
    };
    // Taken once before the loop. Each case is undone and compared with this text, so a case that
    // leaves something behind fails by itself and does not pass its change on unnoticed.
    const std::string original = saved();
    for (const Okcase &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.objects);
        c.install();
        // The journal counts records, and one step may hold several, so the check below asks for
        // growth and not for exactly one more. That it was a single step is shown by one undo
        // bringing back the original text.
        const int32_t records = doc.journal.recordcount;
        // Starts as false so that the routine has to set it. The Cancel test starts from true for
        // the opposite reason.
        bool changed = false;
        c.routine(*window, window->score(), changed);
        EXPECT_TRUE(changed);
        c.check();
        EXPECT_TRUE(window->modified());
        EXPECT_TRUE(canundo(doc.journal));
        EXPECT_GT(doc.journal.recordcount, records) << "one undo step";
        undolaststep(doc, session);
        EXPECT_EQ(saved(), original) << "the step takes the change back";
        // Cleared by hand so that the next case shows that its own routine marks the window as
        // modified.
        window->setmodified(false);
    }
}

TEST_F(Attributedialogs, CancelLeavesTheSavedScoreAsItWas)
{
    // Like the rows of the OK test but with a single object and no check of its own, since the
    // outcome is the same for every dialog: nothing written.
    struct Cancelcase {
        const char *name;
        int object;
        void (*routine)(TMDIChild &, Tscore &, bool &);
        std::function<void()> install;
    };
    using C = Attributedialogs;
    // Every answer alters a control before leaving, so a dialog that wrote its values on the way
    // out would show up in the saved text. The arpeggiando and tempo dialogs name their cancelling
    // button bbAbort.
    const Cancelcase cases[] = {
        {"clef", iclef, editclefs,
         [] { C::answer<Tclefattr>([](Tclefattr &d) { choose(d.rgTYpe, 1); }, [](Tclefattr &d) { return d.bbCancel; }); }},
        {"key signature", ikey, editkeysignatures,
         [] {
             C::answer<TKeysigDialog>([](TKeysigDialog &d) { choose(d.rgnumber, 5); },
                                      [](TKeysigDialog &d) { return d.bbCancel; });
         }},
        {"time signature", itime, edittimesignatures,
         [] {
             C::answer<Ttimesigdialog>([](Ttimesigdialog &d) { choose(d.rgType, 1); },
                                       [](Ttimesigdialog &d) { return d.bbCancel; });
         }},
        {"accidental", iaccidental, editaccidentals,
         [] {
             C::answer<Taccidattform>([](Taccidattform &d) { choose(d.rgSize, 1); },
                                      [](Taccidattform &d) { return d.bbCancel; });
         }},
        {"arpeggiando", iarpeggio, editarpeggios,
         [] { C::answer<Twigdlg>([](Twigdlg &d) { d.seBends->setValue(9); }, [](Twigdlg &d) { return d.bbAbort; }); }},
        {"tempo", itempo, edittempos,
         [] {
             C::answer<Ttempodialog>([](Ttempodialog &d) { d.seBPM->setValue(90); },
                                     [](Ttempodialog &d) { return d.bbAbort; });
         }},
        {"barline", ibarline, editbarline,
         [] {
             C::answer<Tbarlineattr>([](Tbarlineattr &d) { d.seforcenum->setValue(7); },
                                     [](Tbarlineattr &d) { return d.bbCancel; });
         }},
    };
    const std::string original = saved();
    for (const Cancelcase &c : cases) {
        SCOPED_TRACE(c.name);
        select({c.object});
        c.install();
        const int32_t records = doc.journal.recordcount;
        // Starts as true, so a routine that returns without touching the flag fails here.
        bool changed = true;
        c.routine(*window, window->score(), changed);
        EXPECT_FALSE(changed);
        EXPECT_EQ(saved(), original);
        EXPECT_FALSE(window->modified());
        // An equal count shows that cancelling left no empty step behind, which Undo would
        // otherwise have to pass through.
        EXPECT_EQ(doc.journal.recordcount, records);
    }
}

TEST_F(Attributedialogs, ATimeSignatureChangeReachesTheOtherStavesNearItOnYes)
{
    // The second stave holds time signatures 4 and 10 units from the first's.
    for (const int reply : {mrno, mryes}) {
        SCOPED_TRACE(reply == mryes ? "Yes" : "No");
        select({itime});
        hooks.messages.clear();
        // The reply to the question about the other staves, set before the dialog runs because the
        // question comes up within the same call.
        hooks.answers = {reply};
        Attributedialogs::answer<Ttimesigdialog>([](Ttimesigdialog &d) { choose(d.rgType, 2); },
                               [](Ttimesigdialog &d) { return d.bbOK; });
        bool changed = false;
        edittimesignatures(*window, window->score(), changed);
        // Must hold before the message is read by index, and shows that the question is asked once
        // although stave 2 has two time signatures.
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].heading, "Time signature change");
        EXPECT_EQ(object(itime).timesig.spec, 2);
        // Style 2 changes spec alone. The numbers stay 4 and 4, as in the alla breve test further
        // down.
        EXPECT_EQ(object(itime).timesig.top, 4);
        // With Yes the signature at 66 follows the one at 70, being 4 away. The one at 80 is 10
        // away and keeps spec 0 under either reply.
        EXPECT_EQ(object(1 + 1, 2).timesig.spec, reply == mryes ? 2 : 0) << "4 units away";
        EXPECT_EQ(object(1 + 2, 2).timesig.spec, 0) << "10 units away";
        // The step is undone after each reply, so the Yes pass again starts from staves where
        // every spec is 0.
        undolaststep(doc, session);
    }
}

// Properties on a time signature being placed: the question about the
// other staves is answered on the score itself, not on the copy that the
// pending signature is edited in, and Undo takes the change back.
TEST_F(Attributedialogs, APendingTimeSignatureReachesTheOtherStavesNearItOnYes)
{
    const std::string original = saved();
    for (const int reply : {mrno, mryes}) {
        SCOPED_TRACE(reply == mryes ? "Yes" : "No");
        // The new signature is placed at the x of the existing one, 70, so the distances to stave
        // 2 are again 4 and 10.
        session.cursorx = object(itime).x;
        // Placing a time signature may open its dialog first. This runner accepts it as it stands
        // and is replaced before Properties is run.
        TMDIChild::dialogrunner = [](QDialog &d) {
            d.show();
            d.accept();
            return d.result();
        };
        window->action(QStringLiteral("PlaceTimeSignature"))->trigger();
        ASSERT_TRUE(session.inserting);
        hooks.messages.clear();
        hooks.answers = {reply};
        Attributedialogs::answer<Ttimesigdialog>([](Ttimesigdialog &d) { choose(d.rgType, 2); },
                                                 [](Ttimesigdialog &d) { return d.bbOK; });
        acPropertiesExecute(*window);
        // The answer goes into the template of the pending signature, which is not yet an object
        // on the stave. The checks on stave 2 below look at the score itself.
        EXPECT_EQ(session.inserttemplate.timesig.spec, 2);
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages.back().heading, "Time signature change");
        EXPECT_EQ(object(1 + 1, 2).timesig.spec, reply == mryes ? 2 : 0) << "4 units away";
        EXPECT_EQ(object(1 + 2, 2).timesig.spec, 0) << "10 units away";
        // Insertion is ended without placing the signature, so the saved text compared below
        // differs from the original only by what the reply to the question wrote.
        window->startinsertion(false);
        // With No the score received nothing, so there is no step of this pass to take back.
        if (reply == mryes) {
            undolaststep(doc, session);
            EXPECT_EQ(saved(), original);
        }
    }
}

// The system's music moves clear of a key that grew, every stave alike,
// so the staves' columns stay in step.
TEST_F(Attributedialogs, AWiderKeyMakesRoomOnEveryStaveOfTheSystem)
{
    const std::string original = saved();
    // The index 3 on stave 2 is the time signature at 80, on stave 1 the one at 70. They start at
    // different places, so the test compares how far each moved and not where it ends.
    const int32_t time1 = object(itime).x, time2 = object(3, 2).x;
    // Guards the premise: the key stands at 50 and the time signature at 70, well before 120. If
    // the fixture were spread out so that seven sharps fitted, nothing would have to move and the
    // test would prove nothing.
    ASSERT_LT(time1, 50 + 70) << "seven sharps reach past the time signature";
    select({ikey});
    Attributedialogs::answer<TKeysigDialog>(
        [](TKeysigDialog &d) {
            choose(d.rgtype, 1);
            choose(d.rgnumber, 7);
        },
        [](TKeysigDialog &d) { return d.bbOK; });
    bool changed = false;
    editkeysignatures(*window, window->score(), changed);
    ASSERT_EQ(object(ikey).keysig.ks, 7);
    // Measured after the edit, so the key's end is that of the seven sharps just written.
    EXPECT_GE(object(itime).x, keysignatureend(score, 1)) << "the time signature stands clear of the key";
    const int32_t moved1 = object(itime).x - time1, moved2 = object(3, 2).x - time2;
    EXPECT_GT(moved1, 0);
    // One unit of difference is allowed between the staves, but a lower stave left in place would
    // fail as soon as the upper one moves further than that.
    EXPECT_NEAR(moved2, moved1, 1) << "the lower stave moves with the upper";
    undolaststep(doc, session);
    EXPECT_EQ(saved(), original) << "one undo step takes it all back";
}

TEST_F(Attributedialogs, TheBarlineMenusFullPropertiesChangesTheBarlineAsOneStep)
{
    const std::string original = saved();
    ASSERT_TRUE(popupobjectmenu(*window, QPoint(10, 10), 1, ibarline));
    QMenu *menu = window->menu(QStringLiteral("pumbarline"));
    ASSERT_NE(menu, nullptr);
    // The menu was opened only to have it set up for this barline. It is hidden before its item is
    // triggered directly.
    menu->hide();
    QAction *item = nullptr;
    // The item is looked for by its visible text, so rewording the menu entry means changing this
    // test too.
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Full properties")) item = a;
    ASSERT_NE(item, nullptr) << "no Full properties item on the barline's menu";
    // The answer must be installed before the trigger, because the dialog runs inside it.
    answer<Tbarlineattr>([](Tbarlineattr &d) { choose(d.rgType, 1); }, [](Tbarlineattr &d) { return d.bbOK; });
    item->trigger();
    EXPECT_EQ(object(ibarline).barline.btyp, 1);
    // Expects the selection to be empty afterwards. The text names the failure, not the expected
    // state.
    EXPECT_EQ(session.selectioncount, 0) << "the barline stays selected";
    ASSERT_TRUE(canundo(doc.journal));
    undolaststep(doc, session);
    EXPECT_EQ(saved(), original);
}

TEST_F(Attributedialogs, ABarlineWithANewForcedNumberRenumbersAndThroughGapNeedsAYes)
{
    select({ibarline});
    hooks.answers = {mrno};
    answer<Tbarlineattr>(
        [](Tbarlineattr &d) {
            // Checked while the dialog is open: it must show the number 2 that the fixture gave
            // the barline.
            EXPECT_EQ(d.barnumber(), 2);
            d.seforcenum->setValue(10);
            d.cbThroughgap->setChecked(true);
        },
        [](Tbarlineattr &d) { return d.bbOK; });
    bool changed = false;
    // One OK carries two requests. The number is written at once, while the barline through the
    // gap depends on the reply, so changed is true even though the reply is No.
    editbarline(*window, window->score(), changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(object(ibarline).barline.fbn, 10);
    // bn is the number in use and fbn the one forced on it. Forcing 10 must bring bn from 2 to 10,
    // which shows that the numbering ran after the write.
    EXPECT_EQ(object(ibarline).barline.bn, 10) << "the bars were numbered again";
    EXPECT_FALSE(score.staves[1]->bthru) << "answered No";
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().heading, "Barline properties");

    // Replaces the earlier reply. The same tick is given again, with the number box left alone,
    // and this time the stave must take it.
    hooks.answers = {mryes};
    answer<Tbarlineattr>([](Tbarlineattr &d) { d.cbThroughgap->setChecked(true); },
                         [](Tbarlineattr &d) { return d.bbOK; });
    editbarline(*window, window->score(), changed);
    EXPECT_TRUE(score.staves[1]->bthru);
}

// The barline keeps its forced number in 16 bits: what the box shows at OK
// is the number the bars are counted from, never some other one.
TEST_F(Attributedialogs, AForcedNumberIsStoredAsTheBoxShowsIt)
{
    // Values at or past the edges of 16 bits. Cut down to 16 bits, 70000 would become 4464, and
    // 65535 would read as -1 if taken as signed. The test does not demand a certain result, only
    // that the box and the barline agree.
    for (const char *typed : {"70000", "-5", "65535"}) {
        SCOPED_TRACE(typed);
        select({ibarline});
        // Filled in by the answer and read after the dialog has closed, so it has to live outside
        // the lambda.
        QString shown;
        answer<Tbarlineattr>(
            [typed, &shown](Tbarlineattr &d) {
                // With the old number selected, the first key typed replaces it. Otherwise the
                // digits would be added to what the box already shows.
                d.seforcenum->selectAll();
                // Typed key by key, as the box's own checks see it.
                for (const QChar c : QString::fromLatin1(typed)) {
                    // The key code is 0 and the character travels as the event's text, which is
                    // what the edit field inserts.
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QCoreApplication::sendEvent(d.seforcenum, &press);
                }
                // Makes the spin box settle the typed text into a value before it is read, so
                // shown is what the user would see at OK and not a half-typed entry.
                d.seforcenum->interpretText();
                shown = d.seforcenum->text();
            },
            [](Tbarlineattr &d) { return d.bbOK; });
        bool changed = false;
        editbarline(*window, window->score(), changed);
        ASSERT_TRUE(changed);
        // Compared as text, so a sign or digit lost in storing shows up directly.
        EXPECT_EQ(std::to_string(object(ibarline).barline.fbn), shown.toStdString());
        EXPECT_EQ(object(ibarline).barline.bn, object(ibarline).barline.fbn) << "the bars count from it";
        undolaststep(doc, session);
    }
}

TEST_F(Attributedialogs, UndoOfANewForcedNumberPutsBackTheNumbersOfEveryStave)
{
    // Voice and piano: the forced number renumbers the piano's bars and the
    // next system's too, and the one undo step takes them all back.
    svtest::add(*score.staves[2], okbarline, 200, score.staves[2]->sy).barline.bn = 2;
    // Becomes stave 3, on the next system. Its barline starts as 3, following the 2 of the first
    // system, so a changed value there can only come from the renumbering.
    Tstaverecord &next = stave(400, 1);
    svtest::add(next, okbarline, 200, next.sy).barline.bn = 3;
    extents();
    select({ibarline});
    // Taken after the extra barlines are in place, as the undo must lead back to this state and
    // not to the fixture's.
    const std::string original = saved();
    answer<Tbarlineattr>([](Tbarlineattr &d) { d.seforcenum->setValue(10); }, [](Tbarlineattr &d) { return d.bbOK; });
    bool changed = false;
    editbarline(*window, window->score(), changed);
    ASSERT_TRUE(changed);
    // The barline was the last object added to this stave, so nobj is its index. Without this
    // check the undo could pass simply because the number had never spread.
    ASSERT_NE(next.objects[next.nobj].barline.bn, 3) << "the next system's bars were numbered again";
    undolaststep(doc, session);
    EXPECT_EQ(saved(), original);
}

// Piano hands: Alter attributes changes the marks of both staves, and the
// Undo command takes the change back whole.
TEST_F(Attributedialogs, UndoTakesBackArpeggiandosAlteredOnBothHands)
{
    Tstaverecord &left = *score.staves[2];
    Tarpeggiodata &lower = svtest::add(left, okarpeggiando, 130, left.sy).arpeggio;
    lower.ntw = 5;
    lower.aup = true;
    // The index of the arpeggiando just added, read before anything else can be appended to the
    // stave.
    const int ilower = left.nobj;
    extents();
    // The mode is set before the objects are selected, and the selection is made by hand because
    // it spans two staves, while the fixture's select covers stave 1 only.
    window->setmode(emselecting);
    clearselection(session);
    selectobject(session, 1, iarpeggio);
    selectobject(session, 2, uint8_t(ilower));
    const std::string original = saved();
    answer<Twigdlg>(
        [](Twigdlg &d) {
            // Where the selected marks differ, the dialog shows a neutral value: 0 for bends of 3
            // and 5, and item 2 for an up arrow that is off on one hand and on for the other. Left
            // so at OK, these keep each mark's own value, as the checks below show.
            EXPECT_EQ(d.bendcount(), 0) << "three bends and five";
            EXPECT_EQ(d.uparrowchoice(), 2);
            choose(d.rgDownarrow, 1);
        },
        [](Twigdlg &d) { return d.bbOK; });
    // The edit is started through the window's command and not by calling the routine, and the
    // undo likewise, so the path the user takes is covered for a selection on two staves.
    window->action(QStringLiteral("acChgAttr"))->trigger();
    ASSERT_TRUE(object(iarpeggio).arpeggio.adn);
    ASSERT_TRUE(object(ilower, 2).arpeggio.adn);
    EXPECT_EQ(object(iarpeggio).arpeggio.ntw, 3);
    EXPECT_TRUE(object(ilower, 2).arpeggio.aup);
    window->action(QStringLiteral("acUndo"))->trigger();
    EXPECT_EQ(saved(), original);
}

TEST_F(Attributedialogs, EverySelectedTempoMarkTakesTheWholeRecord)
{
    // A second mark of another type, invisible: both end as the first one
    // was edited, with the other type's fields cleared.
    Tstaverecord &r = *score.staves[1];
    Tobjectrecord &second = svtest::add(r, oktempo, 350, r.sy - 40);
    // Type and percentage are set so that leftovers can be seen. If only the number typed in the
    // dialog were copied, this mark would keep tetyp 2 and -20.
    second.tempo.tetyp = 2;
    second.tempo.tpercent = -20;
    second.gaset |= gainvisible;
    const int isecond = r.nobj;
    select({itempo, isecond});
    // Only the number is changed, yet both marks must end with the first mark's type and duration
    // too. This differs from clefs and accidentals, where an untouched group leaves each object
    // its own value.
    answer<Ttempodialog>([](Ttempodialog &d) { d.seBPM->setValue(72); }, [](Ttempodialog &d) { return d.bbOK; });
    bool changed = false;
    edittempos(*window, window->score(), changed);
    ASSERT_TRUE(changed);
    for (const int k : {int(itempo), isecond}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(object(k).tempo.tetyp, 0);
        EXPECT_EQ(object(k).tempo.tdur, 3);
        EXPECT_EQ(object(k).tempo.tbpm, 72);
        EXPECT_EQ(object(k).tempo.tpercent, 0);
        // The flag sits on the object and not in the tempo record, so copying the record alone
        // would leave the second mark invisible.
        EXPECT_FALSE(object(k).gaset & gainvisible);
    }
}

TEST_F(Attributedialogs, RefusedOkKeepsTheDialogOpenUntilTheAnswerIsSound)
{
    // Key signatures of two flats and two sharps: no key chosen. OK is
    // refused until both a number and, for a number above 0, its type are
    // chosen; a type alone must not turn both keys into C major.
    score.staves[1]->objects[iclef2].typ = okkeysig;
    // The second clef of the fixture is turned into a key signature in place, which keeps the
    // other indexes valid. Keys of 2 and -2 have the same number but opposite types, and the
    // dialog is expected to leave both groups unchosen.
    score.staves[1]->objects[iclef2].keysig.ks = -2;
    select({ikey, iclef2});
    const std::string nonumber = "Please choose the number of sharps or flats.";
    // A runner of its own, because the shared answer clicks its button once and then returns,
    // while this test has to press OK several times in one dialog.
    TMDIChild::dialogrunner = [this, nonumber](QDialog &dialog) {
        auto &d = dynamic_cast<TKeysigDialog &>(dialog);
        d.show();
        EXPECT_EQ(d.rgtype->itemindex(), -1);
        EXPECT_EQ(d.rgnumber->itemindex(), -1);
        // Clicks in order; "0" clears the type.
        const struct {
            // The clicks add up from row to row, as the dialog stays open. The third row starts
            // with the type chosen in the second. Number 0 clears that type, and 6 then needs one
            // again, so the refusal asks for sharps or flats and no longer for a number.
            std::vector<std::pair<TRadioGroup *, int>> clicks;
            std::string message;
        } refused[] = {
            {{}, nonumber},
            {{{d.rgtype, 1}}, nonumber},
            {{{d.rgnumber, 0}, {d.rgnumber, 6}}, "Please define whether the \"6\" refers to sharps or flats."},
        };
        for (const auto &c : refused) {
            for (const auto &[group, item] : c.clicks) choose(group, item);
            // Emptied before every OK, so the message compared below belongs to this refusal and
            // not to the one before.
            hooks.messages.clear();
            d.bbOK->click();
            EXPECT_TRUE(d.isVisible()) << "OK refused: " << c.message;
            EXPECT_EQ(hooks.messages.empty() ? std::string() : hooks.messages.back().text, c.message);
        }
        // The number 6 is still chosen from the last refused row. Adding the type completes the
        // answer, and both keys become 6.
        choose(d.rgtype, 1);
        d.bbOK->click();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    };
    bool changed = false;
    editkeysignatures(*window, window->score(), changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(object(ikey).keysig.ks, 6);
    EXPECT_EQ(object(iclef2).keysig.ks, 6);
}

TEST_F(Attributedialogs, AnAllaBreveShowsTwoTwoAndStoresFourFour)
{
    // Only spec is changed, so the object still holds 4 and 4 while the dialog is expected to show
    // 2 and 2.
    object(itime).timesig.spec = 2;
    select({itime});
    hooks.answers = {mrno};
    answer<Ttimesigdialog>(
        [](Ttimesigdialog &d) {
            EXPECT_EQ(d.timesigstyle(), 2);
            EXPECT_EQ(d.uppernumber(), 2);
            EXPECT_EQ(d.lowernumber(), 2);
            // The numbers belong to the style and cannot be edited under it.
            EXPECT_FALSE(d.seUpper->isEnabled());
            EXPECT_FALSE(d.combolower->isEnabled());
            EXPECT_EQ(d.rgCommontypes->itemindex(), 5) << "Other";
        },
        [](Ttimesigdialog &d) { return d.bbOK; });
    bool changed = false;
    edittimesignatures(*window, window->score(), changed);
    EXPECT_EQ(object(itime).timesig.spec, 2);
    // The shown 2 and 2 must not be written back. OK without a change has to leave the stored 4
    // and 4 alone.
    EXPECT_EQ(object(itime).timesig.top, 4);
    EXPECT_EQ(object(itime).timesig.bot, 4);
}

} // namespace

namespace {

using namespace sv;

// A single stave at 100 with no more than its opening object, so that whatever is found from index
// 2 on was placed by the symbol tool. The palette dialog is answered by a runner of its own, which
// picks a cell by position.
class Symboltool : public svtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        stave(100);
        extents();
        session.currentstave = 1;
        open();
    }
    void TearDown() override
    {
        DialogTest::TearDown();
    }
    // The palette answers with a click on the symbol's cell (Ctrl for many),
    // or with Abort.
    static void palette(int symbol, bool ctrl = false)
    {
        TMDIChild::dialogrunner = [symbol, ctrl](QDialog &dialog) {
            auto &p = dynamic_cast<TSymbolForm &>(dialog);
            p.setmorethanone(false);
            p.show();
            // A negative number stands for leaving the palette without a choice.
            if (symbol < 0) {
                p.bbAbort->click();
            } else {
                const Timageinfo &c = p.cells[size_t(symbol)];
                // The point lies 3 units inside the cell's upper left corner, so the palette finds
                // the symbol from the position as it would for a real click.
                p.choose(QPoint(c.left + 3, c.top + 3), ctrl);
            }
            return p.result();
        };
    }
};

TEST_F(Symboltool, TheChosenSymbolIsPlacedWhereTheButtonIsReleased)
{
    struct Case {
        int symbol;
        bool many;
        // Symbol 166 is placed once, 130 is chosen with Ctrl and placed twice, and -1 leaves the
        // palette, so nothing starts and nothing is placed.
        int placed;
    } cases[] = {{166, false, 1}, {130, true, 2}, {-1, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol);
        // Drops what the previous case placed by shortening the stave to its first object.
        score.staves[1]->nobj = 1;
        palette(c.symbol, c.many);
        const bool started = startsymbolplacement(*window);
        EXPECT_EQ(started, c.symbol >= 0);
        if (started) {
            EXPECT_EQ(session.editmode, emsymbol);
            // For a single symbol this one release places it and also ends the tool, so the mode
            // is back in Music below without any further call.
            symboltoolrelease(*window, 0, 200, 90);
            if (c.many) symboltoolrelease(*window, 0, 260, 90);
            // With many symbols the tool stays active after each one. A release with 1 as its
            // second argument ends it and places nothing, which is why two objects are expected
            // from three releases.
            if (c.many) symboltoolrelease(*window, 1, 0, 0);
        }
        EXPECT_EQ(session.editmode, emmusic);
        EXPECT_EQ(score.staves[1]->nobj, 1 + c.placed);
        for (int k = 2; k <= score.staves[1]->nobj; ++k) {
            EXPECT_EQ(score.staves[1]->objects[k].typ, oksymbol);
            EXPECT_EQ(score.staves[1]->objects[k].sy, c.symbol);
            EXPECT_EQ(score.staves[1]->objects[k].y, 90);
        }
        if (c.placed) EXPECT_EQ(score.staves[1]->objects[2].x, 200);
        EXPECT_EQ(session.selectioncount, 0);
    }
}

} // namespace
