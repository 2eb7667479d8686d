// Edit > Properties and Alter attributes on notes: the note dialog's answer
// written into the pending note, the focus note or every selected note, as
// one step that Undo takes back; Cancel leaves the score as it was.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "editfixture.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "../support/stavebytes.h"
#include "dialogs/barlineattr.h"
#include "dialogs/bindform.h"
#include "dialogs/clefattr.h"
#include "dialogs/noteattributes.h"
#include "documents/readwrite.h"
#include "layout/barnumbers.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/pointerstate.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/staves.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "layout/staveops.h"
#include "layout/undorestore.h"
#include "operations/ui/typeselect.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/ui/radiogroup.h"
#include "window/attributeedits.h"
#include "window/keymap.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace sv;
using svtest::add;
using svtest::note;

// Drives a real edit window without a user. A test builds its staves, calls open(), stores a
// lambda in TMDIChild::dialogrunner to answer the dialogs, and then triggers Properties or calls
// acChgAttrExecute. The window pointer is empty until open() has run, so focuson, properties and
// setmode have to come after it.
class Properties : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    int dialogs = 0;
    // Tests that loop over cases call SetUp and TearDown themselves for each case, on top of the
    // calls made by the test framework. The first SetUp and the last TearDown then run twice in a
    // row, so both have to bear being repeated.
    void SetUp() override
    {
        svtest::reseteditstate(doc, session, 1);
        // The dialog opens on the page held here and an OK writes to it, so without this reset a
        // page confirmed in one case would be the opening page of the next.
        notedialogpage = 0;
        dialogs = 0;
        hooks.messages.clear();
    }
    void TearDown() override
    {
        // The runner is static and its lambdas refer to the fixture, and often to locals of a
        // test. It is emptied so that no later window calls into objects that are gone.
        TMDIChild::dialogrunner = nullptr;
        // The window works on the document and session that the lines below reset, so it is
        // destroyed before them.
        w.reset();
        suppressedmessages.reset();
        resetundo(doc);
        resetselection(session);
        resetdrawstate();
        resetscore(doc, session);
    }
    // Gives the stave a clef of kind 0 as its object 1. The first note a test adds is therefore
    // object 2 and the second object 3, and the object numbers throughout these tests count on
    // that.
    Tstaverecord &stave(int sy, bool join = false)
    {
        Tstaverecord &r = svtest::pagestave(score, sy, join);
        add(r, okclef, 30, sy).clef.clef = 0;
        return r;
    }
    void open() { svtest::openeditwindow(owneddocument, ownedsession, w); }
    // The whole document as saved, but for the lines that tell the time and
    // the machine's memory.
    std::string saved()
    {
        std::istringstream in(writepreparedscoretext(score, "a.svq", Tsavescope::whole(score)));
        std::string text, line;
        while (std::getline(in, line))
            if (line.find(" datestamp ") == std::string::npos && line.find(" memory ") == std::string::npos)
                text += line + "\n";
        return text;
    }
    // The note dialog answered by the edit, with OK; other dialogs Cancel.
    void answernotes(const std::function<void(TNoteAttForm &)> &edit, int result = QDialog::Accepted)
    {
        // The edit and the result are captured by value, as the lambda runs long after answernotes
        // has returned. What the edit itself captured by reference still has to be alive when the
        // dialog comes up.
        TMDIChild::dialogrunner = [this, edit, result](QDialog &d) {
            ++dialogs;
            auto *form = dynamic_cast<TNoteAttForm *>(&d);
            // A dialog of another kind is counted before it is turned away, so a test that expects
            // one dialog also notices an unexpected second one.
            if (!form) return int(QDialog::Rejected);
            form->show();
            edit(*form);
            form->hide();
            // The result is returned directly and no OK button is pressed, so what the tests check
            // is how the window treats an accepted or rejected form.
            return result;
        };
    }
    // Puts the focus on object k of stave s as if the user had opened it there: the session gets
    // both numbers and a copy of the object to edit, and the window is told that the focus is
    // open. An accepted dialog clears that copy again, so a second edit needs a second call.
    void focuson(int s, int k)
    {
        session.focusstave = s;
        session.focusobject = k;
        session.inserttemplate = score.staves[s]->objects[k];
        w->setfocusopen(true);
    }
    void properties() { w->action(QStringLiteral("acProperties"))->trigger(); }
    // Setting the row from code is not a click, so the form's click handler is called by hand. The
    // row is also the length stored in the note: row 2 gives d == 2.
    static void chooserow(TNoteAttForm &f, int row)
    {
        f.lbduration->setCurrentRow(row);
        f.lbdurationClick();
    }
};

TEST_F(Properties, OkOnTheFocusNoteChangesThatNoteOnly)
{
    // Each case pairs an edit with a check of the fields it should set. Stored values need not
    // equal the item pressed: item 1 of the tremolo count gives two bars, and the triplet is
    // packed as 3 | (2 << 8) = 515, with 3 in the low byte and 2 in the next.
    const struct {
        const char *what;
        std::function<void(TNoteAttForm &)> edit;
        std::function<bool(const Tnotedata &)> done;
    } cases[] = {
        {"length", [](TNoteAttForm &f) { chooserow(f, 2); }, [](const Tnotedata &n) { return n.d == 2; }},
        {"dots", [](TNoteAttForm &f) { f.rgDots->itembutton(2)->click(); },
         [](const Tnotedata &n) { return n.dots == 2; }},
        {"stem down", [](TNoteAttForm &f) { f.rgstem->itembutton(1)->click(); },
         [](const Tnotedata &n) { return n.s == 1; }},
        {"marcato", [](TNoteAttForm &f) { f.rgAccent->itembutton(3)->click(); },
         [](const Tnotedata &n) { return n.emp == 3; }},
        {"staccato", [](TNoteAttForm &f) { f.rgStaccato->itembutton(1)->click(); },
         [](const Tnotedata &n) { return n.stac == 1 && !n.legato; }},
        {"small", [](TNoteAttForm &f) { f.rbsmallsize->setChecked(true); },
         [](const Tnotedata &n) { return n.nsize == 1; }},
        {"diamond head", [](TNoteAttForm &f) { f.rgHead->itembutton(2)->click(); },
         [](const Tnotedata &n) { return n.head == 2; }},
        {"flat dotted tie", [](TNoteAttForm &f) { f.rgFlattie->itembutton(0)->click(); f.rgdottie->itembutton(0)->click(); },
         [](const Tnotedata &n) { return n.tieatt == 5; }},
        {"triplet", [](TNoteAttForm &f) { f.butmaketripet->click(); },
         [](const Tnotedata &n) { return n.dm == (3 | (2 << 8)); }},
        {"tremolo", [](TNoteAttForm &f) { f.rgStemtrem->itembutton(1)->click(); f.rgStemtremcount->itembutton(1)->click(); },
         [](const Tnotedata &n) { return n.strem && n.tbars == 2 && !n.btrem; }},
    };
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &r = stave(100);
        note(r, 150, 1, 3);
        note(r, 250, 2, 3);
        open();
        // Copied after open(), because opening may tidy the stave; an earlier copy could differ
        // for reasons that have nothing to do with the dialog.
        const Tobjectrecord other = r.objects[2];
        const std::string before = saved();
        focuson(1, 3);
        answernotes(c.edit);
        properties();
        EXPECT_EQ(dialogs, 1) << c.what;
        EXPECT_TRUE(c.done(r.objects[3].note)) << c.what;
        // The note is compared byte by byte, so a stray write to a field that no case names is
        // caught too.
        EXPECT_EQ(std::memcmp(&r.objects[2].note, &other.note, sizeof other.note), 0) << c.what << ": the other note";
        EXPECT_TRUE(w->modified()) << c.what;
        EXPECT_EQ(session.selectioncount, 0);
        EXPECT_EQ(session.inserttemplate.typ, oknothing) << "the edit copy is cleared";
        w->acUndo->trigger();
        EXPECT_EQ(saved(), before) << c.what << ": one step takes it back";
        TearDown();
    }
}

TEST_F(Properties, CancelLeavesTheDocumentAsItWas)
{
    Tstaverecord &r = stave(100);
    note(r, 150, 1, 3);
    note(r, 250, 1, 4);
    open();
    const std::string before = saved();
    // Counted after open(), so that only steps made by the dialog can alter the number.
    const int32_t steps = doc.journal.recordcount;
    focuson(1, 3);
    // The form is edited before it is cancelled. If the window wrote the form's values into the
    // note without looking at the result, the length and accent set here would show up in the
    // saved text.
    answernotes([](TNoteAttForm &f) { chooserow(f, 0); f.rgAccent->itembutton(2)->click(); }, QDialog::Rejected);
    properties();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(w->modified());
    EXPECT_EQ(doc.journal.recordcount, steps) << "no empty step is left";
}

// The two notes share pitch and length and differ in nsize alone, 0 and 1. The size group must
// then open on "no change", since writing back either size would alter one of the notes.
TEST_F(Properties, TwoNotesDifferingOnlyInSizeKeepTheirSizes)
{
    Tstaverecord &r = stave(100);
    note(r, 150, 1, 3).note.nsize = 0;
    note(r, 250, 1, 3).note.nsize = 1;
    open();
    const std::string before = saved();
    w->setmode(emselecting);
    selectobject(session, 1, 2);
    selectobject(session, 1, 3);
    bool nochangeshown = false;
    // The edit only looks at the form and touches nothing, which makes this an OK without a
    // change.
    answernotes([&](TNoteAttForm &f) { nochangeshown = f.rbsizenochange->isChecked(); });
    acChgAttrExecute(*w);
    EXPECT_TRUE(nochangeshown);
    EXPECT_EQ(r.objects[2].note.nsize, 0);
    EXPECT_EQ(r.objects[3].note.nsize, 1);
    EXPECT_EQ(saved(), before) << "OK without an edit changes nothing in the document";
    EXPECT_EQ(session.editmode, emmusic) << "back from Selecting";
}

TEST_F(Properties, AlterAttributesWritesEverySelectedNote)
{
    Tstaverecord &a = stave(100, true);
    note(a, 150, 1, 3);
    note(a, 250, 2, 4);
    // This stave's first note is left out of the selection below and serves as the control: its
    // accent has to stay 0 while the other three become 1.
    Tstaverecord &b = stave(200);
    note(b, 150, -1, 3);
    note(b, 250, -2, 3);
    open();
    const std::string before = saved();
    w->setmode(emselecting);
    selectobject(session, 1, 2);
    selectobject(session, 1, 3);
    selectobject(session, 2, 3);
    answernotes([](TNoteAttForm &f) {
        // The selected lengths are 3, 4 and 3, and duration() answers 8, which is none of them.
        // That value means the lengths are to be left alone; stored as it stands it would give the
        // notes a length of 8.
        EXPECT_EQ(f.duration(), 8) << "lengths differ";
        f.rgAccent->itembutton(1)->click();
    });
    acChgAttrExecute(*w);
    EXPECT_EQ(a.objects[2].note.emp, 1);
    EXPECT_EQ(a.objects[3].note.emp, 1);
    EXPECT_EQ(b.objects[3].note.emp, 1);
    EXPECT_EQ(b.objects[2].note.emp, 0) << "not selected";
    EXPECT_TRUE(a.objects[2].note.legato) << "a tenuto plays legato";
    EXPECT_EQ(a.objects[3].note.d, 4) << "No change keeps each length";
    EXPECT_EQ(session.currentstave, 2) << "the stave of the last selected object";
    EXPECT_EQ(session.editmode, emmusic) << "back from Selecting, the selection gone with it";
    EXPECT_EQ(session.selectioncount, 0);
    // One undo has to restore both staves, so the edit of the whole selection must have been
    // recorded as a single step.
    w->acUndo->trigger();
    EXPECT_EQ(saved(), before);
}

TEST_F(Properties, MixedKindsAskWhichAndDropTheOthers)
{
    // Notes, clefs, or Cancel.
    const struct {
        // A pointer to a member, because the question's dialog exists only while the window runs
        // it and the case has to name its button beforehand. Null stands for Cancel.
        QPushButton *Ttypeselect::*button;
        int notedialogs;
    } cases[] = {{&Ttypeselect::ButNotes, 1}, {&Ttypeselect::ButClefs, 0}, {nullptr, 0}};
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &r = stave(100);
        note(r, 150, 1, 3);
        note(r, 250, 2, 3);
        open();
        const std::string before = saved();
        w->setmode(emselecting);
        selectobject(session, 1, 1);
        selectobject(session, 1, 2);
        selectobject(session, 1, 3);
        int asked = 0, notes = 0;
        TMDIChild::dialogrunner = [&](QDialog &d) {
            if (auto *t = dynamic_cast<Ttypeselect *>(&d)) {
                ++asked;
                t->show();
                // The buttons follow the selection: it holds a clef and two notes but no text, so
                // only the first two of these three kinds can be chosen.
                EXPECT_TRUE(t->ButNotes->isEnabled());
                EXPECT_TRUE(t->ButClefs->isEnabled());
                EXPECT_FALSE(t->ButText->isEnabled());
                if (c.button) {
                    (t->*c.button)->click();
                    return 1;
                }
                // Cancel is answered with 2 here, not with QDialog::Rejected, which is 0; a chosen
                // kind is answered with 1.
                return 2;
            }
            if (auto *f = dynamic_cast<TNoteAttForm *>(&d)) {
                ++notes;
                f->show();
                chooserow(*f, 1);
                return int(QDialog::Accepted);
            }
            // Other dialogs are cancelled, so the clef is expected to keep kind 0 in the ButClefs
            // case as well.
            return int(QDialog::Rejected);
        };
        acChgAttrExecute(*w);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(notes, c.notedialogs);
        EXPECT_EQ(session.selectioncount, 0);
        EXPECT_EQ(r.objects[1].clef.clef, 0);
        // Row 1 was chosen in the note dialog, so both notes go from length 3 to 1 when notes were
        // picked. In the other two cases that dialog never appears and the length stays 3.
        if (c.notedialogs) {
            EXPECT_EQ(r.objects[2].note.d, 1);
            EXPECT_EQ(r.objects[3].note.d, 1);
        } else {
            EXPECT_EQ(r.objects[2].note.d, 3) << "the notes were dropped";
            EXPECT_EQ(r.objects[3].note.d, 3);
        }
        if (!c.button) {
            EXPECT_EQ(saved(), before);
            EXPECT_FALSE(w->modified());
        }
        TearDown();
    }
}

TEST_F(Properties, ContinuationPiecesAndTextKindsAskNoKind)
{
    Tstaverecord &r = stave(100);
    note(r, 150, 1, 3);
    open();
    // Pieces with no head text of their own: opening would have dropped them.
    add(r, oktext, 200, 60).text.tatt = 0x80;
    add(r, okfulltext, 300, 60).ftext.fatt = 0x80;
    w->setmode(emselecting);
    selectobject(session, 1, 2);
    selectobject(session, 1, 3);
    selectobject(session, 1, 4);
    int asked = 0;
    answernotes([](TNoteAttForm &f) { chooserow(f, 2); });
    // A copy of the note runner is taken first and then wrapped. The wrapper counts the question
    // about kinds and passes the dialog on; had it called dialogrunner itself, it would have
    // called itself without end.
    const auto notes = TMDIChild::dialogrunner;
    TMDIChild::dialogrunner = [&](QDialog &d) {
        asked += dynamic_cast<Ttypeselect *>(&d) != nullptr;
        return notes(d);
    };
    acChgAttrExecute(*w);
    EXPECT_EQ(asked, 0) << "the continuation pieces went first";
    EXPECT_EQ(dialogs, 1);
    // Drawing the stave again tidies the headless pieces away: find the note.
    int changed = 0;
    // Object numbers may have moved, so the loop looks for a note of length 2 instead of reading
    // object 2. The count of 1 also shows that the note is still there and was changed.
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == oknote) changed += r.objects[k].note.d == 2;
    EXPECT_EQ(changed, 1);
    // Texts of all kinds together are one kind.
    const int first = r.nobj + 1;
    for (const uint8_t kind : {oktext, okheadertext, okfulltext}) add(r, kind, 400, 60);
    w->setmode(emselecting);
    for (int k = first; k < first + 3; ++k) selectobject(session, 1, k);
    asked = 0;
    acChgAttrExecute(*w);
    EXPECT_EQ(asked, 0);
    // The grouping seen above is also checked directly: header, footer, full and plain texts match
    // as one family, a text and a note do not, and a kind matches itself.
    EXPECT_TRUE(kindsmatch(oktext, okfulltext));
    EXPECT_TRUE(kindsmatch(okheadertext, okfootertext));
    EXPECT_FALSE(kindsmatch(oktext, oknote));
    EXPECT_TRUE(kindsmatch(okclef, okclef));
}


TEST_F(Properties, NothingOpenShowsTheStaveProperties)
{
    stave(100);
    Tstaverecord &r = stave(200);
    note(r, 150, 1, 3);
    open();
    // With no focus object and nothing being entered, the current stave decides what Properties
    // shows. Only the kind of dialog is checked here, not which stave it was filled from.
    session.currentstave = 2;
    int stavedialogs = 0;
    TMDIChild::dialogrunner = [this, &stavedialogs](QDialog &d) {
        ++dialogs;
        stavedialogs += dynamic_cast<Tbindform *>(&d) != nullptr;
        return int(QDialog::Rejected);
    };
    // Flashes from opening the window are dropped, so the check further down sees only those that
    // properties() causes.
    hooks.flashes.clear();
    const std::string before = saved();
    properties();
    EXPECT_EQ(dialogs, 1) << "no object dialog";
    EXPECT_EQ(stavedialogs, 1) << "the stave's own dialog";
    EXPECT_TRUE(hooks.flashes.empty());
    EXPECT_EQ(saved(), before);
}

TEST_F(Properties, BarlinesAloneAskNothingYetMakeOneStep)
{
    Tstaverecord &r = stave(100);
    add(r, okbarline, 300, 100);
    open();
    const int32_t steps = doc.journal.recordcount;
    w->setmode(emselecting);
    // Object 2 is the barline, after the clef that stave() adds, and it is the only object
    // selected.
    selectobject(session, 1, 2);
    TMDIChild::dialogrunner = [this](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    acChgAttrExecute(*w);
    EXPECT_EQ(dialogs, 0);
    // A step is recorded although no dialog came up and nothing was asked. This differs from a
    // cancelled note dialog, which leaves the count of steps as it was.
    EXPECT_EQ(doc.journal.recordcount, steps + 1);
    EXPECT_TRUE(w->modified());
}

TEST_F(Properties, OkOnAFocusClefIsOneUndoStep)
{
    stave(100);
    open();
    focuson(1, 1);
    // Read after focuson, so opening the focus cannot be mistaken for the step that OK makes.
    const int32_t steps = doc.journal.recordcount;
    TMDIChild::dialogrunner = [this](QDialog &d) {
        ++dialogs;
        auto *form = dynamic_cast<Tclefattr *>(&d);
        if (!form) return int(QDialog::Rejected);
        // Item 1 is stored as clef kind 1, in place of the 0 that stave() wrote, so the undo below
        // has a visible value to bring back.
        form->rgTYpe->itembutton(1)->click();
        return int(QDialog::Accepted);
    };
    properties();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(score.staves[1]->objects[1].clef.clef, 1);
    EXPECT_EQ(doc.journal.recordcount, steps + 1);
    EXPECT_TRUE(w->modified());
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[1].clef.clef, 0);
}

TEST_F(Properties, PendingNoteIsEditedInPlace)
{
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        SetUp();
        Tstaverecord &r = stave(100);
        note(r, 150, 1, 3);
        open();
        session.cursorx = 300;
        // The entered note lives in session.inserttemplate and is not yet an object of the stave.
        // That is why the count of objects is taken after this call and must be the same after the
        // dialog.
        w->enternote('c', true);
        ASSERT_TRUE(session.inserting);
        const int count = r.nobj;
        // The length that entry chose is remembered, because Cancel has to give back exactly that
        // and OK has to replace it with 1.
        const uint8_t length = session.inserttemplate.note.d;
        answernotes([](TNoteAttForm &f) { chooserow(f, 1); }, result);
        properties();
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(r.nobj, count) << "the stave keeps its count";
        EXPECT_EQ(session.inserttemplate.note.d, result == QDialog::Accepted ? 1 : length);
        EXPECT_TRUE(session.inserting);
        // Nothing may be left selected, and the note must still be pending, so that the user can
        // go on and place it after either answer.
        EXPECT_EQ(session.selectioncount, 0);
        TearDown();
    }
}

// A pending barline on the voice of a voice-and-piano system: "Through gap"
// belongs to the stave, not to the barline being entered, so a Yes to the
// question changes the voice's stave itself, as an undo step of its own,
// while the rest of the answer stays with the pending barline.
TEST_F(Properties, APendingBarlinesThroughGapChangesItsStaveOnYes)
{
    for (const int reply : {int(mryes), int(mrno)}) {
        SetUp();
        Tstaverecord &voice = stave(100, true);
        note(voice, 150, 1, 3);
        stave(200);
        open();
        session.currentstave = 1;
        session.cursorx = 300;
        w->pendingbarline();
        ASSERT_TRUE(session.inserting);
        ASSERT_EQ(session.inserttemplate.typ, okbarline);
        // Taken while the barline is pending, so the comparison at the end covers the score
        // without it in both runs.
        const std::string before = saved();
        const int32_t records = doc.journal.recordcount;
        // The reply is queued before Properties runs, because the question comes up inside that
        // call and takes its answer from here.
        hooks.answers = {reply};
        TMDIChild::dialogrunner = [this](QDialog &d) {
            ++dialogs;
            auto *form = dynamic_cast<Tbarlineattr *>(&d);
            if (!form) return int(QDialog::Rejected);
            form->setbarlinetype(3);
            form->cbThroughgap->setChecked(true);
            return int(QDialog::Accepted);
        };
        properties();
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(session.inserting);
        // The type reaches the pending barline with either reply. Only the setting that belongs to
        // the stave depends on the question.
        EXPECT_EQ(session.inserttemplate.barline.btyp, 3);
        EXPECT_EQ(score.staves[1]->bthru, reply == mryes);
        EXPECT_EQ(voice.nobj, 2) << "the pending barline stays out of the stave";
        if (reply == mryes) {
            // One more record is expected on Yes, for the stave's setting alone; the new type of
            // the pending barline adds none. Undoing that record has to bring the saved text back,
            // while after No there is nothing to undo.
            EXPECT_EQ(doc.journal.recordcount, records + 1);
            EXPECT_TRUE(w->modified());
            undolaststep(doc, session);
        }
        EXPECT_EQ(saved(), before);
        TearDown();
    }
}

// A pending note on the piano stave of a voice-and-piano system, tied from
// the piano's note before it and beamed up to the voice's note: the dialog
// edits it where completing it would store it, partners answering, and the
// answer comes back into the pending note alone; no stave of the score
// changes in a byte.
TEST_F(Properties, APendingNoteIsEditedInItsPlaceAndGivenBack)
{
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        SetUp();
        Tstaverecord &voice = stave(100, true);
        note(voice, 250, 1, 3).note.s = 1;
        Tstaverecord &piano = stave(200);
        note(piano, 250, 1, 3).note.s = 1;
        open();
        session.currentstave = 2;
        session.cursorx = 300;
        w->enternote('c', true);
        ASSERT_TRUE(session.inserting);
        // A reference into the session, so the assignments below change the pending note itself.
        Tnotedata &pendingnote = session.inserttemplate.note;
        pendingnote.p = 1;
        pendingnote.d = 3;
        pendingnote.s = 1;
        // Both links say 2 but mean different notes. The tie's partner is object 2 of the piano
        // stave, while b_bup sends the beam's 2 to the stave above, where object 2 is the voice's
        // note. The pitch is set to 1 to equal the tied note's.
        pendingnote.t_lf = 2;
        pendingnote.b_lf = 2;
        pendingnote.b_bup = true;
        // Raw bytes are a stricter test than the saved text: a partner link written into a
        // neighbour and left there shows up even if saving would not write it out.
        const std::vector<uint8_t> before[] = {svtest::stavebytes(voice), svtest::stavebytes(piano)};
        const int32_t records = doc.journal.recordcount;
        answernotes(
            [](TNoteAttForm &f) {
                EXPECT_EQ(f.tie(), 2) << "the dialog reads the pending note's tie in its place";
                chooserow(f, 1);
                f.rgHead->itembutton(2)->click();
            },
            result);
        properties();
        EXPECT_EQ(dialogs, 1);
        const Tnotedata &back = session.inserttemplate.note;
        // OK gives length 1 and head 2, and Cancel leaves length 3 and head 0. The links checked
        // after this must survive both, as they are lost if the note is copied back without them.
        EXPECT_EQ(back.d, result == QDialog::Accepted ? 1 : 3);
        EXPECT_EQ(back.head, result == QDialog::Accepted ? 2 : 0);
        EXPECT_EQ(back.t_lf, 2);
        EXPECT_EQ(back.b_lf, 2);
        EXPECT_TRUE(back.b_bup);
        EXPECT_TRUE(session.inserting);
        EXPECT_EQ(svtest::stavebytes(voice), before[0]) << "the voice's note never holds the beam";
        EXPECT_EQ(svtest::stavebytes(piano), before[1]) << "the piano's stave never holds the note or its tie";
        EXPECT_EQ(doc.journal.recordcount, records);
        EXPECT_FALSE(w->modified());
        TearDown();
    }
}

TEST_F(Properties, TiesAndSlursToThePreviousNote)
{
    // The first note has pitch 1 and p2 is the pitch of the second. For ties, item 1 curves over
    // and item 2 under; -1 leaves a group untouched. A tie needs equal pitches, so pitch 3 gets
    // none, while a slur joins the same two notes.
    const struct {
        const char *what;
        int p2;
        int tieitem, sluritem;
        uint8_t t_lf;
        bool over;
    } cases[] = {
        {"overhand tie", 1, 1, -1, 2, true},
        {"underhand tie", 1, 2, -1, 2, false},
        {"no tie to another pitch", 3, 1, -1, 0, false},
        {"slur to another pitch", 3, -1, 1, 2, true},
    };
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &r = stave(100);
        note(r, 150, 1, 3).note.s = 0;
        note(r, 250, c.p2, 3).note.s = 0;
        open();
        focuson(1, 3);
        answernotes([&c](TNoteAttForm &f) {
            if (c.tieitem >= 0) f.rgTie->itembutton(c.tieitem)->click();
            if (c.sluritem >= 0) f.rgSlur->itembutton(c.sluritem)->click();
        });
        properties();
        EXPECT_EQ(r.objects[3].note.t_lf, c.t_lf) << c.what;
        // A link is held at both ends: the second note's t_lf is 2 and the first note's t_rt is 3.
        // Slurs use the same pair of fields, and a refused tie must leave both at 0.
        EXPECT_EQ(r.objects[2].note.t_rt, c.t_lf ? 3 : 0) << c.what;
        // The direction has no meaning without a tie, so it is compared only where one is
        // expected.
        if (c.t_lf) EXPECT_EQ(r.objects[3].note.t_ov, c.over) << c.what;
        TearDown();
    }
    // "No tie" takes an existing tie away from both notes.
    SetUp();
    Tstaverecord &r = stave(100);
    note(r, 150, 1, 3).note.t_rt = 3;
    note(r, 250, 1, 3).note.t_lf = 2;
    open();
    focuson(1, 3);
    answernotes([](TNoteAttForm &f) {
        EXPECT_EQ(f.tie(), 2);
        f.rgTie->itembutton(0)->click();
    });
    properties();
    EXPECT_EQ(r.objects[3].note.t_lf, 0);
    EXPECT_EQ(r.objects[2].note.t_rt, 0);
}

// Soprano and alto on one stave, as in a hymn: the tie the dialog makes
// joins notes of one voice and leaves the other voice's tie alone.
TEST_F(Properties, TieToThePreviousNoteOfTheSameVoice)
{
    const struct {
        const char *what;
        bool unison;
        int k, partner;
    } cases[] = {
        // clef 1; soprano 2 (150); rest 3 (200); soprano 4 (250)
        {"a rest between", false, 4, 2},
        // clef 1; soprano 2, alto 3 (150); soprano 4, alto 5 (250)
        {"alto in unison with the tied soprano", true, 5, 3},
    };
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &r = stave(100);
        note(r, 150, 0, 3).note.s = 0;
        // The stem tells the voices apart: s is 0 for the soprano and 1 for the alto. Pitch cannot
        // do it here, because all four notes have pitch 0.
        if (c.unison) {
            note(r, 150, 0, 3).note.s = 1;
            note(r, 250, 0, 3).note.s = 0;
            note(r, 250, 0, 3).note.s = 1;
            // The soprano's tie from 2 to 4 exists beforehand. The alto's tie has to pass by notes
            // 4 and 2, which have the same pitch, and join 5 to 3.
            r.objects[2].note.t_rt = 4;
            r.objects[4].note.t_lf = 2;
        } else {
            Tobjectrecord &rest = note(r, 200, 0, 3);
            // The rest has the same pitch value as the notes around it, so the search for a
            // partner can pass over it only by looking at this flag.
            rest.note.rest = true;
            note(r, 250, 0, 3).note.s = 0;
        }
        open();
        focuson(1, c.k);
        answernotes([](TNoteAttForm &f) { f.rgTie->itembutton(1)->click(); });
        properties();
        EXPECT_EQ(r.objects[c.k].note.t_lf, c.partner) << c.what;
        EXPECT_EQ(r.objects[c.partner].note.t_rt, c.k) << c.what;
        // Object 3 is the alto's partner in the unison case, so it points to 5. In the other case
        // it is the rest, which must not have received a link.
        EXPECT_EQ(r.objects[3].note.t_rt, c.unison ? 5 : 0) << c.what;
        if (c.unison) EXPECT_EQ(r.objects[2].note.t_rt, 4) << "the soprano's own tie";
        TearDown();
    }
}

TEST_F(Properties, UneditedOkKeepsLongSlursAndFlatBeams)
{
    Tstaverecord &r = stave(100);
    for (int i = 0; i < 3; ++i) note(r, 150 + 60 * i, 1 + i, 4).note.s = 0; // 2, 3, 4
    // A slur from the first note over the second to the third.
    r.objects[2].note.t_rt = 4;
    r.objects[4].note.t_lf = 2;
    r.objects[4].note.t_ov = true;
    // The first two beamed flat.
    r.objects[2].note.b_rt = 3;
    r.objects[3].note.b_lf = 2;
    r.objects[2].note.flatb = true;
    open();
    const std::string before = saved();
    // Object 4 ends the slur and object 3 ends the flat beam, so each OK passes through a note
    // whose links could be rewritten by mistake.
    for (const int k : {4, 3}) {
        focuson(1, k);
        answernotes([](TNoteAttForm &) {});
        properties();
    }
    EXPECT_EQ(r.objects[4].note.t_lf, 2);
    EXPECT_EQ(r.objects[2].note.t_rt, 4);
    EXPECT_TRUE(r.objects[2].note.flatb);
    EXPECT_EQ(saved(), before);
}

TEST_F(Properties, PrincipalBeamRefusedChangesNothing)
{
    Tstaverecord &r = stave(100);
    // Two beamed quavers: beamed, but not eligible for a principal beam.
    Tobjectrecord &a = note(r, 150, 1, 4);
    Tobjectrecord &b = note(r, 250, 1, 4);
    a.note.s = b.note.s = 0;
    a.note.b_rt = 3;
    b.note.b_lf = 2;
    open();
    const std::string before = saved();
    w->setmode(emselecting);
    selectobject(session, 1, 2);
    selectobject(session, 1, 3);
    answernotes([](TNoteAttForm &f) {
        // A failed ASSERT leaves only this lambda, not the test, so the checks after
        // acChgAttrExecute would still run.
        ASSERT_TRUE(f.rgprinbeam->isEnabled());
        f.rgprinbeam->itembutton(1)->click();
        // The accent is a change that could be made by itself. It is chosen along with the refused
        // beam to show that the refusal drops the whole answer and not just the beam.
        f.rgAccent->itembutton(3)->click();
    });
    acChgAttrExecute(*w);
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_NE(hooks.messages.back().text.find("cannot be made principal"), std::string::npos);
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(w->modified());
}

TEST_F(Properties, NoteDialogOpensOnThePageLastConfirmed)
{
    Tstaverecord &r = stave(100);
    note(r, 150, 1, 3);
    open();
    int opened = -1;
    focuson(1, 2);
    answernotes([&](TNoteAttForm &f) {
        // The page is read before it is changed. The same runner answers both openings, so the
        // second one reports the page that the first OK left behind.
        opened = f.PageControl1->currentIndex();
        f.PageControl1->setCurrentIndex(TNoteAttForm::pgaccents);
    });
    properties();
    EXPECT_EQ(opened, TNoteAttForm::pgstandard);
    focuson(1, 2);
    properties();
    EXPECT_EQ(opened, TNoteAttForm::pgaccents);
    EXPECT_EQ(notedialogpage, TNoteAttForm::pgaccents);
}

TEST_F(Properties, StemLengthNoticeForTremolos)
{
    const struct {
        int notes;
        int message;
    } cases[] = {{1, 848}, {3, 849}};
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &r = stave(100);
        for (int i = 0; i < c.notes; ++i) note(r, 150 + 60 * i, -3, 4).note.s = 0;
        open();
        w->setmode(emselecting);
        // The first note is object 2, so three notes are objects 2 to 4.
        for (int i = 0; i < c.notes; ++i) selectobject(session, 1, 2 + i);
        answernotes([](TNoteAttForm &f) {
            f.rgStemtrem->itembutton(1)->click();
            f.rgStemtremcount->itembutton(2)->click();
        });
        acChgAttrExecute(*w);
        for (int i = 0; i < c.notes; ++i) {
            // Count items start at 0 with one bar, so item 2 stands for three. The stem increment
            // must become 1 for each note.
            EXPECT_EQ(r.objects[2 + i].note.tbars, 3);
            EXPECT_EQ(r.objects[2 + i].note.linc, 1) << "three beams on an up-stemmed quaver";
        }
        int shown = 0;
        for (const Tmessagerequest &m : hooks.messages)
            if (m.text.find("automatic increment") != std::string::npos) ++shown;
        // One notice covers the whole selection: three lengthened notes still give a single
        // message, and only its wording changes from "the note" to "some notes".
        EXPECT_EQ(shown, 1);
        EXPECT_NE(hooks.messages.back().text.find(c.notes == 1 ? "of the note has" : "of some notes have"),
                  std::string::npos);
        TearDown();
    }
}

// A stem the user shortened keeps its length unless the tremolo's beams
// need a longer one.
TEST_F(Properties, AShortenedStemIsLengthenedOnlyWhereTheTremoloNeedsIt)
{
    // Both cases start from an increment of -2. Two tremolo beams leave it at -2 without a notice;
    // three raise it to 1, the same value that a stem of normal length gets in the test above.
    const struct {
        int countbutton, tbars, linc;
        bool notice;
    } cases[] = {{1, 2, -2, false}, {2, 3, 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tbars);
        SetUp();
        Tstaverecord &r = stave(100);
        Tobjectrecord &q = note(r, 150, -3, 4);
        q.note.s = 0;
        q.note.linc = -2;
        open();
        w->setmode(emselecting);
        selectobject(session, 1, 2);
        answernotes([&c](TNoteAttForm &f) {
            f.rgStemtrem->itembutton(1)->click();
            f.rgStemtremcount->itembutton(c.countbutton)->click();
        });
        acChgAttrExecute(*w);
        EXPECT_EQ(r.objects[2].note.tbars, c.tbars);
        EXPECT_EQ(r.objects[2].note.linc, c.linc);
        int shown = 0;
        for (const Tmessagerequest &m : hooks.messages)
            if (m.text.find("automatic increment") != std::string::npos) ++shown;
        EXPECT_EQ(shown, c.notice ? 1 : 0);
        TearDown();
    }
}

TEST_F(Properties, BeamsAndBeamTremolosBetweenTwoQuavers)
{
    // b_rt is expected in the first note and b_lf in the second. A beam links objects 2 and 3 both
    // ways, so it reads 3 and 2, and an unbeamed pair reads 0 and 0.
    const struct {
        const char *what;
        bool beamedbefore;
        std::function<void(TNoteAttForm &)> edit;
        uint8_t b_rt, b_lf, tbars;
        bool btrem;
    } cases[] = {
        {"beamed together", false, [](TNoteAttForm &f) { f.rgBeamed->itembutton(1)->click(); }, 3, 2, 0, false},
        {"unbeamed", true, [](TNoteAttForm &f) { f.rgBeamed->itembutton(0)->click(); }, 0, 0, 0, false},
        {"left unbeamed", false, [](TNoteAttForm &f) { f.rgAccent->itembutton(2)->click(); }, 0, 0, 0, false},
        {"tremolo taken away",
         true,
         [](TNoteAttForm &f) {
             EXPECT_EQ(f.beamtremolo(), 1);
             f.rgbeamtrem->itembutton(0)->click();
         },
         3, 2, 0, false},
        {"beam tremolo",
         true,
         [](TNoteAttForm &f) {
             ASSERT_TRUE(f.beamtremoloallowed());
             f.rgbeamtrem->itembutton(1)->click();
             f.rgbeamtremcount->itembutton(1)->click();
         },
         3, 2, 2, true},
    };
    for (const auto &c : cases) {
        SetUp();
        Tstaverecord &r = stave(100);
        Tobjectrecord &a = note(r, 150, 1, 4);
        Tobjectrecord &b = note(r, 250, 1, 4);
        a.note.s = b.note.s = 0;
        if (c.beamedbefore) {
            a.note.b_rt = 3;
            b.note.b_lf = 2;
            // The case's name takes part in the setup: a name that begins with "tremolo " starts
            // with a two-bar beam tremolo already on both notes. "beam tremolo" does not match,
            // because only the start is compared. Renaming a case can therefore change what it
            // tests.
            if (std::string(c.what).rfind("tremolo ", 0) == 0) {
                a.note.btrem = b.note.btrem = true;
                a.note.tbars = b.note.tbars = 2;
            }
        }
        open();
        w->setmode(emselecting);
        selectobject(session, 1, 2);
        selectobject(session, 1, 3);
        answernotes(c.edit);
        acChgAttrExecute(*w);
        EXPECT_EQ(r.objects[2].note.b_rt, c.b_rt) << c.what;
        EXPECT_EQ(r.objects[3].note.b_lf, c.b_lf) << c.what;
        EXPECT_EQ(r.objects[3].note.tbars, c.tbars) << c.what;
        // Taking the tremolo away or adding it must leave the beam links in place; only btrem and
        // tbars differ between those two cases.
        EXPECT_EQ(r.objects[2].note.btrem, c.btrem) << c.what;
        TearDown();
    }
}

TEST_F(Properties, DuplicateNotesAreNotBeamedButStillChanged)
{
    Tstaverecord &r = stave(100);
    note(r, 150, 1, 4).note.s = 0;
    // Same pitch and length, and only 2 units to the right of the first note, which is near enough
    // to count as lying on top of it.
    note(r, 152, 1, 4).note.s = 0;
    open();
    w->setmode(emselecting);
    selectobject(session, 1, 2);
    selectobject(session, 1, 3);
    answernotes([](TNoteAttForm &f) {
        f.rgBeamed->itembutton(1)->click();
        f.rgAccent->itembutton(2)->click();
    });
    acChgAttrExecute(*w);
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.front().heading, "Unable to beam");
    EXPECT_EQ(hooks.messages.front().text, "Duplicate notes exist (notes which are on top of each other) in this block.");
    for (int k : {2, 3}) {
        // The accent is still written although the beam was refused. A refused principal beam
        // behaves differently and drops the whole answer.
        EXPECT_EQ(r.objects[k].note.emp, 2);
        // The links are not negative, so a sum of 0 means that the note is beamed to neither side.
        EXPECT_EQ(r.objects[k].note.b_lf + r.objects[k].note.b_rt, 0);
    }
}

TEST_F(Properties, PercussionSoundGoesIntoTheMapAndOnToLaterStavesOfTheName)
{
    for (const int answer : {int(mryes), int(mrno)}) {
        SetUp();
        Tstaverecord &a = stave(100, false);
        a.sname = "Kit";
        a.stype = 1;
        // Head 1 and pitch 2 together select the entry of the percussion map that the dialog
        // writes.
        note(a, 150, 2, 3).note.head = 1;
        Tstaverecord &b = stave(200, false);
        b.sname = "Kit";
        Tstaverecord &c = stave(300, false);
        c.sname = "Other";
        open();
        hooks.answers.push_back(answer);
        focuson(1, 2);
        answernotes([](TNoteAttForm &f) {
            f.PageControl1->setCurrentIndex(TNoteAttForm::pgpercussion);
            ASSERT_TRUE(f.gbPercussion->isEnabled());
            f.setpercussionsound(38);
        });
        properties();
        // The map is indexed by head and then by pitch plus 5, so head 1 and pitch 2 give
        // percmap[1][7]. The note's own stave gets the sound with either answer; the question
        // concerns later staves only.
        EXPECT_EQ(a.percmap[1][2 + 5], 38);
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages.back().heading, "Percussion instrument defined for staves called Kit");
        // rfind with position 0 tests how the text begins. What follows the quoted words is not
        // compared.
        EXPECT_EQ(hooks.messages.back().text.rfind("Do you want me to make every subsequent note with a head shape of "
                                                   "x-head and this pitch sound as ",
                                                   0),
                  0u);
        // The second Kit stave takes the sound on Yes and keeps 0 on No. The third stave has
        // another name and keeps 0 with both answers.
        EXPECT_EQ(b.percmap[1][2 + 5], answer == mryes ? 38 : 0);
        EXPECT_EQ(c.percmap[1][2 + 5], 0) << "another name";
        TearDown();
    }
}

TEST_F(Properties, AlterAttributesSitsOnTheSelectingToolBar)
{
    stave(100);
    open();
    QAction *a = w->action(QStringLiteral("acChgAttr"));
    // A null action has to stop the test here, since the next line reads through the pointer.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->toolTip(), "Alter properties of selected objects(s)");
    EXPECT_TRUE(w->toolbarblockactions->actions().contains(a));
}

} // namespace
