// The note, clef and time signature dialogs' answers on a voice-and-piano system: what OK
// writes reaches the objects it should and no others.
#include "../support/scoretest.h"
#include "../windowui/editfixture.h"

#include "dialogs/clefattr.h"
#include "dialogs/noteattributes.h"
#include "dialogs/timesigdialog.h"
#include "model/selection.h"
#include "services/ui/radiogroup.h"
#include "window/attributeedits.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

namespace {

using namespace sv;
using svtest::add;
using svtest::note;

// Most tests here build the staves first, then call open(), select objects by index, install an
// answer and run acChgAttrExecute, and read the score last. Object 1 of a stave is its clef, so
// the first thing a test adds is object 2.
class Dialogaudit2 : public svtest::Windowcommandtest {
protected:
    void TearDown() override
    {
        // The runner is static and outlives the test, and its lambda may hold references to the
        // test's locals, so it is emptied before the base class tears down.
        TMDIChild::dialogrunner = nullptr;
        Windowcommandtest::TearDown();
    }
    // Voice above, piano right hand below: the notes edited sit on the piano.
    Tstaverecord &voiceandpiano()
    {
        // The voice gets one note of its own, object 2, as a bystander that an edit on stave 2
        // must leave alone.
        Tstaverecord &voice = stave(100, false);
        note(voice, 150, 1, 3);
        stave(200, true);
        return *score.staves[2];
    }
    template <class D>
    void answer(const std::function<void(D &)> &edit)
    {
        // The edit is captured by value because answer() has returned by the time the command
        // opens the dialog. A dialog of another type is rejected without running the edit. A
        // failed ASSERT inside the edit leaves only the edit: the runner still hides the form and
        // returns Accepted.
        TMDIChild::dialogrunner = [edit](QDialog &d) {
            auto *form = dynamic_cast<D *>(&d);
            if (!form) return int(QDialog::Rejected);
            form->show();
            edit(*form);
            form->hide();
            return int(QDialog::Accepted);
        };
    }
    // Both ends are included, and whatever was selected before is dropped.
    void selectall(uint16_t s, int first, int last)
    {
        clearselection(session);
        for (int k = first; k <= last; ++k) selectobject(session, s, k);
    }
};

// The flat choice has to land on the notes even when the beam does not exist until this same OK
// makes it.
TEST_F(Dialogaudit2, ForceFlatReachesABeamMadeByTheSameOk)
{
    const struct {
        const char *what;
        bool beamedbefore;
        int angle;
        bool flat;
    } cases[] = {
        {"new beam, force flat", false, 1, true},
        {"beam there, force flat", true, 1, true},
        {"new beam, allow angled", false, 0, false},
    };
    for (const auto &c : cases) {
        // The framework has already run SetUp once before the first case and runs TearDown once
        // more after the last, so both must bear being run twice in a row.
        SetUp();
        Tstaverecord &piano = voiceandpiano();
        for (int i = 0; i < 3; ++i) note(piano, 150 + 60 * i, 1 + 2 * i, 4).note.s = 0; // objects 2..4
        if (c.beamedbefore) {
            // b_lf and b_rt hold the object index of the neighbour in the beam: 2 points right to
            // 3, 3 points to 2 and 4, and 4 points left to 3.
            piano.objects[2].note.b_rt = 3;
            piano.objects[3].note.b_lf = 2;
            piano.objects[3].note.b_rt = 4;
            piano.objects[4].note.b_lf = 3;
        }
        open();
        w->setmode(emselecting);
        selectall(2, 2, 4);
        answer<TNoteAttForm>([&](TNoteAttForm &f) {
            // The beam is chosen first: the flat choice must become available from that click
            // alone, before any note is linked.
            f.rgBeamed->itembutton(1)->click();
            ASSERT_TRUE(f.rgFlatbeam->isEnabled()) << c.what;
            f.rgFlatbeam->itembutton(c.angle)->click();
        });
        acChgAttrExecute(*w);
        // The links at both ends show that one beam runs from object 2 to object 4, whether it was
        // there before or made now.
        EXPECT_EQ(piano.objects[2].note.b_rt, 3) << c.what;
        EXPECT_EQ(piano.objects[4].note.b_lf, 3) << c.what;
        for (int k : {2, 3}) EXPECT_EQ(piano.objects[k].note.flatb, c.flat) << c.what << " note " << k;
        EXPECT_FALSE(score.staves[1]->objects[2].note.flatb) << c.what << ": the voice is not touched";
        TearDown();
    }
}

// The head goes from 1 to 2, whose sounds are 42 and 50. If the percussion page's sound for the
// old head were carried over on OK, 42 would replace 50, here or in the later kit of the same
// name.
TEST_F(Dialogaudit2, AHeadChangedAfterThePercussionPageKeepsEachHeadsSound)
{
    // Two kits of one name; the note (x head, middle line) on the first.
    const struct {
        const char *what;
        bool pagefirst;
    } cases[] = {{"page seen, then head changed", true}, {"head changed, then page seen", false}};
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &kit = stave(100, false);
        kit.sname = "Kit";
        kit.stype = 1;
        note(kit, 150, 0, 3).note.head = 1;
        // The map is indexed by head, then by row; the note placed at 0 uses row 5.
        kit.percmap[1][5] = 42;
        kit.percmap[2][5] = 50;
        Tstaverecord &later = stave(200, false);
        later.sname = "Kit";
        later.stype = 1;
        later.percmap[2][5] = 50;
        open();
        w->setmode(emselecting);
        selectall(1, 2, 2);
        answer<TNoteAttForm>([&](TNoteAttForm &f) {
            // The page is seen either while the head is still 1 or only once it is 2, so both
            // orders of filling it are covered.
            if (c.pagefirst) f.PageControl1->setCurrentIndex(TNoteAttForm::pgpercussion);
            f.PageControl1->setCurrentIndex(TNoteAttForm::pgnotehead);
            f.rgHead->itembutton(2)->click();
            if (!c.pagefirst) f.PageControl1->setCurrentIndex(TNoteAttForm::pgpercussion);
        });
        acChgAttrExecute(*w);
        EXPECT_EQ(kit.objects[2].note.head, 2) << c.what;
        EXPECT_EQ(kit.percmap[1][5], 42) << c.what;
        EXPECT_EQ(kit.percmap[2][5], 50) << c.what << ": the diamond's own sound";
        EXPECT_EQ(later.percmap[2][5], 50) << c.what;
        for (const Tmessagerequest &m : hooks.messages)
            EXPECT_EQ(m.heading.find("Percussion instrument"), std::string::npos) << c.what << ": nothing was chosen";
        // Emptied so that the next case's search does not meet this case's messages.
        hooks.messages.clear();
        TearDown();
    }
}

TEST_F(Dialogaudit2, ABeamTremoloShownLocksTheSingleNoteTremolo)
{
    const struct {
        const char *what;
        bool firstnotestrem;
    } cases[] = {{"plain pair", false}, {"first note with a single-note mark", true}};
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &piano = voiceandpiano();
        Tobjectrecord &a = note(piano, 150, 1, 4);
        Tobjectrecord &b = note(piano, 250, 1, 4);
        a.note.s = b.note.s = 0;
        a.note.b_rt = 3;
        b.note.b_lf = 2;
        a.note.btrem = b.note.btrem = true;
        a.note.tbars = b.note.tbars = 2;
        // In the second case the first note carries both kinds of tremolo; the beam tremolo must
        // win and the single-note mark be gone after OK.
        a.note.strem = c.firstnotestrem;
        open();
        w->setmode(emselecting);
        selectall(2, 2, 3);
        // Starts false so that the check after the command also fails if the dialog was never run.
        bool lockedwhileshown = false;
        answer<TNoteAttForm>([&](TNoteAttForm &f) {
            ASSERT_EQ(f.beamtremolo(), 1) << c.what;
            EXPECT_EQ(f.rgStemtrem->itemindex(), 0) << c.what;
            lockedwhileshown = !f.gbstemtrem->isEnabled();
            // Not to be had while the beam tremolo shows.
            f.rgStemtrem->itembutton(1)->click();
            // Clicks on the locked groups must have no effect, so the single-note tremolo still
            // reads 0.
            f.rgStemtremcount->itembutton(2)->click();
            EXPECT_EQ(f.stemtremolo(), 0) << c.what;
        });
        acChgAttrExecute(*w);
        EXPECT_TRUE(lockedwhileshown) << c.what;
        for (int k : {2, 3}) {
            EXPECT_TRUE(piano.objects[k].note.btrem) << c.what << " note " << k;
            EXPECT_FALSE(piano.objects[k].note.strem) << c.what << " note " << k;
            EXPECT_EQ(piano.objects[k].note.tbars, 2) << c.what << " note " << k;
        }
        TearDown();
    }
}

// Going to another type and back must leave the octave answer at 3, as it was on opening;
// otherwise OK would rewrite the marks.
TEST_F(Dialogaudit2, TypeNoChangeChosenAgainKeepsEveryOctaveMark)
{
    // The voice's and the piano's clef, or one grand clef; the type is
    // moved away and back to "No c&hange" before OK.
    const struct {
        const char *what;
        uint8_t voice, piano;
        bool both;
        bool up8, dn8;
    } cases[] = {
        {"treble and bass, octave up", cleftreble, 1, true, true, false},
        {"one grand clef, octave down", 7, 1, false, false, true},
    };
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &voice = stave(100, false);
        Tstaverecord &piano = stave(200, true);
        voice.objects[1].clef.clef = c.voice;
        piano.objects[1].clef.clef = c.piano;
        for (Tstaverecord *r : {&voice, &piano}) {
            r->objects[1].clef.up8 = c.up8;
            r->objects[1].clef.dn8 = c.dn8;
        }
        open();
        w->setmode(emselecting);
        clearselection(session);
        selectobject(session, 1, 1);
        // With one grand clef only the voice's clef is selected, yet the piano's is checked as
        // well, since OK must not reach it.
        if (c.both) selectobject(session, 2, 1);
        bool disabled = false;
        answer<Tclefattr>([&](Tclefattr &f) {
            ASSERT_EQ(f.clefkind(), 4) << c.what;
            EXPECT_EQ(f.octavemark(), 3) << c.what;
            f.rgTYpe->itembutton(0)->click();
            // Button 6 is the "No c&hange" item, although clefkind() reads 4 for the same state on
            // opening: button index and kind are different numbers.
            f.rgTYpe->itembutton(6)->click();
            disabled = !f.rgOct->isEnabled();
            EXPECT_EQ(f.octavemark(), 3) << c.what;
        });
        acChgAttrExecute(*w);
        EXPECT_TRUE(disabled) << c.what;
        EXPECT_EQ(voice.objects[1].clef.clef, c.voice) << c.what;
        EXPECT_EQ(piano.objects[1].clef.clef, c.piano) << c.what;
        for (Tstaverecord *r : {&voice, &piano}) {
            EXPECT_EQ(r->objects[1].clef.up8, c.up8) << c.what;
            EXPECT_EQ(r->objects[1].clef.dn8, c.dn8) << c.what;
        }
        TearDown();
    }
}

TEST_F(Dialogaudit2, LeavingTheLowerNumberChecksItAndKeepsTheNumberWithinAByte)
{
    Tstaverecord &piano = voiceandpiano();
    add(piano, oktimesig, 60, 200).timesig = {};
    piano.objects[2].timesig.top = 3;
    piano.objects[2].timesig.bot = 4;
    clearselection(session);
    selectobject(session, 2, 2);
    // Blanks around a number are dropped without complaint, so " 32 " becomes "32". From 0 to 255
    // the number stands. Outside that it is reported and moved to the nearer end, 256 to 255 and
    // -1 to 0; text that is no number is reported and becomes 0.
    const struct {
        const char *typed;
        bool error;
        const char *after;
    } cases[] = {{"16", false, "16"}, {" 32 ", false, "32"}, {"0", false, "0"}, {"255", false, "255"},
                 {"256", true, "255"}, {"998", true, "255"}, {"-1", true, "0"}, {"abc", true, "0"},
                 {"X", true, "0"}};
    for (const auto &c : cases) {
        // A new dialog for each entry keeps one case's corrected text out of the next.
        Ttimesigdialog d(score, session);
        d.show();
        hooks.messages.clear();
        d.combolower->setFocus();
        d.combolower->lineEdit()->setText(QString::fromLatin1(c.typed));
        // setText() does not emit editingFinished, so leaving the field is signalled by hand.
        Q_EMIT d.combolower->lineEdit()->editingFinished();
        // Exactly one message is allowed: putting the corrected number into the field must not set
        // off a second report.
        ASSERT_EQ(hooks.messages.size(), c.error ? 1u : 0u) << c.typed;
        if (c.error) {
            EXPECT_EQ(hooks.messages[0].heading, "Time signature definition");
            EXPECT_EQ(hooks.messages[0].text, "Bad input for lower number");
        }
        EXPECT_EQ(d.combolower->currentText().toStdString(), c.after) << c.typed;
        EXPECT_TRUE(d.isVisible()) << c.typed << ": the dialog stays";
    }
}

} // namespace
