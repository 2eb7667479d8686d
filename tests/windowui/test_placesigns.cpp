// Key and time signatures in a new score: Shift+K in whatever order the keys
// come up, the Add menu's clef, key and time signature commands, the
// Default length and stem menus with their ticks, and the menus refreshed
// while an insertion is pending.
#include "../support/scoretest.h"
#include "keyfixture.h"
#include "menushown.h"

#include "../support/scriptedhooks.h"
#include "model/undo.h"
#include "window/commands_add.h"
#include "dialogs/keysigdialog.h"
#include "services/mydialoglib.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace {

using namespace sv;

// Sends keys and menu commands to a score window over a one-stave score and compares the pending
// object, the stave and the default note with what is expected. A placing command fills
// session.inserttemplate and sets session.inserting; Space or Return then stores the object in the
// stave, while Escape drops it. The stave starts with a single clef, so nobj stays 1 until
// something is stored, and what is stored becomes object 2. The tests share global state such as
// userlevel and the dialog runner, which SetUp sets and TearDown puts back.
class Placesigns : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        // Above the beginner's level, so placing brings no message; tests about messages lower it
        // to 1.
        userlevel = 2;
        createsuppressedmessages();
        Tstaverecord &r = svtest::plainstave(score, 100);
        svtest::add(r, okclef, 30, r.sy).clef.clef = cleftreble;
        session.currentstave = 1;
        // Right of the clef at 30, so a stored signature comes after it; the tests also expect
        // pending objects at this x.
        session.cursorx = 200;
        session.editmode = emmusic;
        doc.journal.levels = 10;
        undoopen(doc.journal);
        // The signature dialogs are taken as they open.
        TMDIChild::dialogrunner = [](QDialog &d) {
            // Shown and accepted without a modal loop, so trigger() returns with the dialog's own
            // choice taken.
            d.show();
            d.accept();
            return d.result();
        };
        w = std::make_unique<TMDIChild>(QStringLiteral("NoName1.SVQ"), owneddocument, ownedsession);
        if (w->activatetimer) w->activatetimer->stop();
        ASSERT_TRUE(w->setuppageimage());
        w->drawall(1);
    }
    void TearDown() override
    {
        // The window goes first, since it works on the document and session reset below.
        w.reset();
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        suppressedmessages.reset();
        userlevel = 2;
        resetdrawstate();
        resetscore(doc, session);
    }
    // The event goes straight to the window, whatever has the focus, and has been handled when
    // this returns, so a test can check the result on its next line.
    void send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString &text = {})
    {
        QKeyEvent e(type, key, mods, text);
        QCoreApplication::sendEvent(w.get(), &e);
    }
    // Both halves carry the same modifiers; a test in which Shift changes between them has to call
    // send itself.
    void type(int key, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        send(QEvent::KeyPress, key, mods, text);
        send(QEvent::KeyRelease, key, mods, text);
    }
    QAction *item(const char *name) { return w->action(QString::fromLatin1(name)); }
    Tstaverecord &stave() { return *score.staves[1]; }
    Tobjectrecord &pending() { return session.inserttemplate; }
    std::vector<std::string> headings() const
    {
        std::vector<std::string> v;
        for (const auto &m : hooks.messages) v.push_back(m.heading);
        return v;
    }
};

TEST_F(Placesigns, ShiftKGivesSharpsWhicheverKeyComesUpFirst)
{
    // Typed quickly, Shift often comes up before K: K then arrives without
    // Shift, and still means Shift+K.
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    send(QEvent::KeyPress, Qt::Key_K, Qt::ShiftModifier, QStringLiteral("K"));
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, QStringLiteral("K"));
    ASSERT_TRUE(session.inserting);
    ASSERT_EQ(pending().typ, okkeysig);
    EXPECT_EQ(pending().keysig.ks, 1);

    // K held down while Shift goes down and up again: K went down plain.
    send(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    // The plain K takes one sharp off the signature still pending from above: 1 - 1 = 0. Had the
    // Shift in between counted, it would have risen to 2.
    EXPECT_EQ(pending().keysig.ks, 0);

    // Still the same pending signature: the two keys raise it from 0 to 1 and then 2, and Space
    // stores it.
    type(Qt::Key_K, QStringLiteral("K"), Qt::ShiftModifier);
    type(Qt::Key_K, QStringLiteral("K"), Qt::ShiftModifier);
    type(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(session.inserting);
    ASSERT_EQ(stave().nobj, 2);
    EXPECT_EQ(stave().objects[2].typ, okkeysig);
    EXPECT_EQ(stave().objects[2].keysig.ks, 2) << "two sharps stored";
}

TEST_F(Placesigns, AddKeySignatureStartsOneSharpAndRaisesIt)
{
    EXPECT_EQ(item("PlaceKeysignature")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    item("PlaceKeysignature")->trigger();
    ASSERT_TRUE(session.inserting);
    ASSERT_EQ(pending().typ, okkeysig);
    EXPECT_EQ(pending().keysig.ks, 1);
    EXPECT_EQ(pending().x, 200);
    // While a key signature is pending, the command raises it instead of starting a new one: 1,
    // then 2, then 3.
    item("PlaceKeysignature")->trigger();
    item("PlaceKeysignature")->trigger();
    EXPECT_EQ(pending().keysig.ks, 3);
    EXPECT_EQ(stave().nobj, 1) << "the pending object stays out of the stave";
    EXPECT_TRUE(hooks.messages.empty()) << "no placement message above the beginner's level";
    type(Qt::Key_Escape, QString());
    EXPECT_FALSE(session.inserting);
    EXPECT_EQ(stave().nobj, 1) << "Esc drops it";
}

// The key chosen in the dialog is the key the pending signature shows and
// the key Space stores, flats or sharps.
TEST_F(Placesigns, AddKeySignatureStoresTheKeyChosenInTheDialog)
{
    // Negative numbers are flats and positive ones sharps.
    for (const int chosen : {-3, 3}) {
        SCOPED_TRACE(chosen);
        // Drops the signature stored by the pass before, leaving the clef, so that the new one is
        // object 2 again.
        stave().nobj = 1;
        TMDIChild::dialogrunner = [chosen](QDialog &d) {
            d.show();
            // Only the key signature dialog is given a key; another dialog would just be accepted.
            if (auto *k = qobject_cast<TKeysigDialog *>(&d)) k->setkeysignature(chosen);
            d.accept();
            return d.result();
        };
        item("PlaceKeysignature")->trigger();
        ASSERT_TRUE(session.inserting);
        EXPECT_EQ(pending().keysig.ks, chosen);
        type(Qt::Key_Space, QStringLiteral(" "));
        EXPECT_FALSE(session.inserting);
        ASSERT_EQ(stave().nobj, 2);
        EXPECT_EQ(stave().objects[2].typ, okkeysig);
        EXPECT_EQ(stave().objects[2].keysig.ks, chosen);
    }
}

TEST_F(Placesigns, AddTimeSignaturePutsAPendingFourFour)
{
    EXPECT_EQ(item("PlaceTimeSignature")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    // A pending note becomes the time signature.
    type(Qt::Key_C, QStringLiteral("c"));
    ASSERT_EQ(pending().typ, oknote);
    // Lowered only after the note is typed, so that the one message counted below belongs to the
    // time signature.
    userlevel = 1;
    item("PlaceTimeSignature")->trigger();
    ASSERT_TRUE(session.inserting);
    // The pending note was replaced, not stored.
    ASSERT_EQ(stave().nobj, 1);
    // A reference to the live template, so its fields are checked before Space ends the insertion.
    const Tobjectrecord &t = pending();
    EXPECT_EQ(t.typ, oktimesig);
    EXPECT_EQ(t.x, 200);
    EXPECT_EQ(t.y, stave().sy);
    EXPECT_EQ(t.timesig.top, 4);
    EXPECT_EQ(t.timesig.bot, 4);
    EXPECT_FALSE(t.timesig.fig1);
    EXPECT_EQ(t.timesig.spec, 0);
    ASSERT_EQ(hooks.messages.size(), 1u) << "a beginner is told how to go on";
    EXPECT_EQ(hooks.messages[0].heading, "Time signature placement");
    EXPECT_NE(hooks.messages[0].text.find("complete this time signature and move on"), std::string::npos);
    type(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(session.inserting);
    EXPECT_EQ(stave().objects[2].typ, oktimesig);
    EXPECT_TRUE(canundo(doc.journal));
}

TEST_F(Placesigns, SmallAndTabStavesRefuseAsThePartsSay)
{
    userlevel = 1;
    struct Case {
        uint8_t size, type;
        const char *command;
        bool pending;
    };
    // Size 1 refuses all three commands. Type 2 refuses the key signature and the clef but takes a
    // time signature. The last row, a clef on an ordinary stave, shows that the refusals come from
    // size and type.
    const Case cases[] = {
        {1, 0, "PlaceTimeSignature", false}, {1, 0, "PlaceKeysignature", false}, {1, 0, "PlaceClef", false},
        {0, 2, "PlaceTimeSignature", true},  {0, 2, "PlaceKeysignature", false}, {0, 2, "PlaceClef", false},
        {0, 0, "PlaceClef", true},
    };
    for (const Case &c : cases) {
        stave().size = c.size;
        stave().stype = c.type;
        stave().nobj = 1;
        // A row that was accepted leaves its object pending, which would make a refusal in the
        // next row look like a success.
        session.inserting = false;
        initobjectrecord(session.inserttemplate);
        hooks.messages.clear();
        // Made anew for each row, so that the count of one message depends on no earlier row.
        suppressedmessages.reset();
        createsuppressedmessages();
        // The refusals are advisories a beginner sees. (The menu items are
        // disabled on TAB staves; the commands refuse by themselves too.)
        const std::string command = c.command;
        if (command == "PlaceClef") placeclef(*w);
        else if (command == "PlaceKeysignature") placekeysignature(*w);
        else placetimesignature(*w);
        EXPECT_EQ(session.inserting, c.pending) << c.command << " size " << int(c.size) << " type " << int(c.type);
        EXPECT_EQ(stave().nobj, 1) << c.command << ": pending or refused, the stave is as it was";
        EXPECT_EQ(hooks.messages.size(), 1u) << c.command << ": a refusal or the placement message";
    }
}

TEST_F(Placesigns, DefaultMenusSetTheDefaultAndFollowTheKeys)
{
    item("miQuaver")->trigger();
    // The length number grows as notes get shorter: minim 2, crotchet 3, quaver 4, semiquaver 5.
    EXPECT_EQ(defaultnote.d, 4);
    // Goes through all eight lengths, so a tick left on an earlier choice is found too.
    for (const char *n : {"miBreve", "miSemibreve", "miMinim", "miCrotchet", "miQuaver", "miSemiquaver",
                          "miDemisemiquaver", "miHemidemisemiquaver"})
        EXPECT_EQ(item(n)->isChecked(), std::string(n) == "miQuaver") << n;
    // A checkable action on its own flips its tick when triggered, so a second choice could clear
    // it.
    item("miQuaver")->trigger();
    EXPECT_TRUE(item("miQuaver")->isChecked()) << "choosing the ticked item again keeps its tick";

    // The key is one above the stored number: 6 gives 5, a semiquaver.
    type(Qt::Key_6, QStringLiteral("6"));
    EXPECT_EQ(defaultnote.d, 5);
    EXPECT_TRUE(item("miSemiquaver")->isChecked());
    EXPECT_FALSE(item("miQuaver")->isChecked());

    item("miDown")->trigger();
    // Stem numbers are 0 for up, 1 for down and 2 for none.
    EXPECT_EQ(defaultnote.s, 1);
    EXPECT_TRUE(item("miDown")->isChecked());
    type(Qt::Key_J, QStringLiteral("j"));
    EXPECT_EQ(defaultnote.s, 0);
    EXPECT_TRUE(item("miUp")->isChecked());
    EXPECT_FALSE(item("miDown")->isChecked());
    type(Qt::Key_I, QStringLiteral("i"));
    EXPECT_TRUE(item("miAutomatic")->isChecked());

    // A pending note takes what the menus choose.
    type(Qt::Key_C, QStringLiteral("c"));
    item("miMinim")->trigger();
    item("miNone")->trigger();
    EXPECT_EQ(pending().note.d, 2);
    EXPECT_EQ(pending().note.s, 2);
}

TEST_F(Placesigns, DefaultLengthItemChangesTheOpenFocusNote)
{
    Tobjectrecord &n = svtest::note(stave(), 150, 0, 3);
    session.focusstave = 1;
    session.focusobject = stave().nobj;
    // With the focus open, the length command goes to the object named by focusstave and
    // focusobject: the note goes from 3 to 4, while the default and its tick stay on the crotchet.
    w->session().focusopen = true;
    item("miQuaver")->trigger();
    EXPECT_EQ(n.note.d, 4) << "the note under the pointer";
    EXPECT_EQ(defaultnote.d, 3) << "the default stays";
    EXPECT_TRUE(item("miCrotchet")->isChecked());
    EXPECT_TRUE(canundo(doc.journal));
}

TEST_F(Placesigns, SaveAndPrintFollowAPendingInsertion)
{
    // Sets the starting state by hand; after this the test does not call it again, so the later
    // changes have to follow from the keys.
    w->enablemenusbymode();
    ASSERT_TRUE(svtest::shownenabled(item("FileSaveItem")));
    type(Qt::Key_C, QStringLiteral("c"));
    EXPECT_FALSE(svtest::shownenabled(item("FileSaveItem"))) << "a note is pending";
    EXPECT_FALSE(svtest::shownenabled(item("acPrint")));
    type(Qt::Key_Escape, QString());
    EXPECT_TRUE(svtest::shownenabled(item("FileSaveItem"))) << "abandoned";
    EXPECT_TRUE(svtest::shownenabled(item("acPrint")));

    type(Qt::Key_S, QStringLiteral("s"));
    ASSERT_TRUE(session.inserting) << "a pending sharp";
    EXPECT_FALSE(svtest::shownenabled(item("FileSaveItem")));
    // The other way out of an insertion: Escape above abandoned the note, Return stores the sharp,
    // and saving has to come back after both.
    type(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(session.inserting);
    EXPECT_TRUE(svtest::shownenabled(item("FileSaveItem"))) << "completed";
}

} // namespace
