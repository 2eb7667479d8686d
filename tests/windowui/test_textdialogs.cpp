// The text attributes dialog, the favourite fonts and the Find Text window
// run from the score window: OK writes every answer into the selected texts
// as one undo step, Cancel leaves the saved score as it was, and the find
// walks the staves from the cursor.
#include "dialogfixture.h"

#include "dialogs/favfontform.h"
#include "dialogs/findtextform.h"
#include "dialogs/textattdialog.h"
#include "layout/undorestore.h"
#include "model/edit.h"
#include "model/objects.h"
#include "model/selection.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/ui/radiogroup.h"
#include "window/attributeedits.h"
#include "window/commands_find.h"
#include "window/commands_info.h"
#include "window/commands_textobjects.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace sv;

// The code a stored text holds where the user typed a blank: "two words" is kept as "two", this
// character, "words".
constexpr char hardspace = 30;

// Sets up one stave with two plain texts and one full text, and opens it in the window. Tests name
// the texts by their object index and look them up afresh through object().
class Textdialogs : public svtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // All three texts start with font slot 1, so a different index afterwards shows that
        // another font was applied.
        score.scorefonts[1] = {true, "Serif", 12, 0, 0, 1};
        Tstaverecord &r = stave(100);
        // The clef carries its glyph, as a score read from a file does.
        r.objects[1].sy = clefsymbolnumber(r.objects[1].clef);
        // The types 2, 3 and 4 differ on purpose: selecting the texts together then gives the
        // dialog no common type to show.
        ititle = addtext(r, oktext, 100, "Hello", 2);
        iauthor = addtext(r, oktext, 200, "World", 3);
        Tobjectrecord &full = svtest::add(r, okfulltext, 300, 60);
        full.ftext.fstr = "Allegro";
        full.ftext.ffnt = 1;
        // A melisma other than zero is what makes the dialog show "Allegro_" instead of "Allegro".
        full.ftext.fmel = 40;
        full.ttyp = 4;
        ifull = r.nobj;
        extents();
        session.currentstave = 1;
        open();
    }
    void TearDown() override
    {
        // The find form is reached through a function and not owned by a test, so it is hidden
        // here before the base fixture clears up.
        formfind1().hide();
        DialogTest::TearDown();
    }
    // Returns the index of the new text, which is nobj right after the add. Callers use it for
    // selecting and linking.
    static int addtext(Tstaverecord &r, uint8_t kind, int x, const char *text, uint8_t type)
    {
        Tobjectrecord &o = svtest::add(r, kind, x, 60);
        o.text.text = text;
        o.text.font = 1;
        o.ttyp = type;
        return r.nobj;
    }
    // The text dialog is shown, set up and closed with the button given.
    static void answer(std::function<void(TTextAttDialog &)> set, bool ok)
    {
        // The setup function and the button choice are captured by value, because the runner is
        // called after this function has returned.
        TMDIChild::dialogrunner = [set, ok](QDialog &dialog) {
            auto *d = dynamic_cast<TTextAttDialog *>(&dialog);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            // The dialog is only shown, without waiting for input, so the setup and the click
            // follow at once and result() already holds the outcome on return.
            d->show();
            set(*d);
            (ok ? d->bbOK : d->bbCancel)->click();
            return d->result();
        };
    }
    // Selects by the code stored with the item, since the row number need not equal it. If no item
    // has the code, the current row stays as it was.
    static void choosecode(QListWidget *list, int code)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == code) list->setCurrentRow(i);
    }
    int ititle = 0, iauthor = 0, ifull = 0;
};

// Each case selects its texts, runs the command with a scripted dialog, checks the objects and
// undoes the change. Because the undo must give back the saved score exactly, the cases do not
// depend on each other.
TEST_F(Textdialogs, OkWritesTheAnswerIntoEverySelectedTextAsOneUndoStep)
{
    struct Case {
        const char *name;
        std::vector<int> objects;
        std::function<void(TTextAttDialog &)> set;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"25 characters make three linked pieces of 10, 10 and 5; boxed, chord name, right",
         {ititle},
         [](TTextAttDialog &d) {
             EXPECT_EQ(d.rgboxed->itemcount(), 2) << "one text: Yes and No only";
             EXPECT_EQ(d.rgGlobal->columns(), 2);
             EXPECT_EQ(d.lbtype->count(), 15) << "TAB note is left out";
             EXPECT_EQ(d.lbalign->count(), 3);
             d.Memo1->setPlainText(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
             // Item 0 is Yes, as the check for taboxed afterwards confirms. The codes 8 and 2
             // below are likewise expected unchanged in ttyp and tal.
             choose(d.rgboxed, 0);
             choosecode(d.lbtype, 8);
             choosecode(d.lbalign, 2);
         },
         [this] {
             const Tobjectrecord &head = object(ititle);
             EXPECT_EQ(head.text.text.str(), "abcdefghij");
             // A link of 0 means that no piece follows, so it must be ruled out before the link is
             // used as an index. A failed ASSERT here leaves only this lambda; the loop goes on to
             // the undo.
             ASSERT_NE(head.text.link, 0);
             const Tobjectrecord &second = object(head.text.link);
             EXPECT_EQ(second.text.text.str(), "klmnopqrst");
             ASSERT_NE(second.text.link, 0);
             EXPECT_EQ(object(second.text.link).text.text.str(), "uvwxy");
             EXPECT_EQ(textpiececount(score, 1, ititle), 3);
             EXPECT_TRUE(head.text.tatt & taboxed);
             EXPECT_EQ(head.ttyp, 8);
             EXPECT_EQ(head.tal, 2);
         }},
        {"blanks are stored as hard spaces; transposable and global follow into the general attributes",
         {ifull},
         [](TTextAttDialog &d) {
             EXPECT_EQ(d.Memo1->toPlainText(), "Allegro_") << "the melisma shows as a trailing _";
             // The last character is not stored as text: it stands for the melisma. The blank
             // becomes the hard space, so the string checked below has nine characters, not ten.
             d.Memo1->setPlainText(QStringLiteral("two words_"));
             choose(d.rgTranspose, 0);
             choose(d.rgGlobal, 0);
         },
         [this] {
             const Tobjectrecord &o = object(ifull);
             EXPECT_EQ(o.ftext.fstr.str(), std::string("two") + hardspace + "words");
             EXPECT_NE(o.ftext.fmel, 0) << "the trailing _ keeps the melisma";
             // Comparing the masked value with both flags requires both to be set; a plain test
             // for non-zero would pass with one. The general attributes in gaset must agree with
             // those of the full text.
             EXPECT_EQ(o.ftext.fatt & (tatransposable | taglobal), tatransposable | taglobal);
             EXPECT_EQ(o.gaset & (gatransposable | gaglobal), gatransposable | gaglobal);
         }},
        {"a full text without the trailing _ loses its melisma",
         {ifull},
         [](TTextAttDialog &d) { d.Memo1->setPlainText(QStringLiteral("Allegro")); },
         [this] {
             EXPECT_EQ(object(ifull).ftext.fstr.str(), "Allegro");
             EXPECT_EQ(object(ifull).ftext.fmel, 0);
         }},
        {"three texts of three types keep their types; all become immobile; the font is applied",
         {ititle, iauthor, ifull},
         [](TTextAttDialog &d) {
             // Types 2, 3 and 4 have no common value, so the dialog reports no change, and its
             // lists offer one entry more than for a single text: 16 types instead of 15, three
             // choices instead of two.
             EXPECT_EQ(d.textfunction(), textfunctionnochange);
             EXPECT_EQ(d.lbtype->count(), 16);
             EXPECT_EQ(d.rgImmobile->itemcount(), 3);
             // Several texts appear as one line each. As the memo is not edited in this case,
             // their wording is not at stake.
             EXPECT_EQ(d.Memo1->toPlainText(), "Hello\nWorld\nAllegro_");
             choose(d.rgImmobile, 0);
             // Takes the place of the font dialog. Returning true means that a font was chosen,
             // and the reference carries it back.
             d.choosefont = [](QFont &f) {
                 f = QFont(QStringLiteral("Courier"), 20);
                 f.setBold(true);
                 return true;
             };
             d.bbAnyFont->click();
             EXPECT_TRUE(d.cbMakefontchange->isChecked());
         },
         [this] {
             EXPECT_EQ(object(ititle).ttyp, 2);
             EXPECT_EQ(object(iauthor).ttyp, 3);
             EXPECT_EQ(object(ifull).ttyp, 4);
             // One slot has to serve all three texts: f is read from the first and compared with
             // the other two, and it must differ from the starting slot 1.
             const uint8_t f = object(ititle).text.font;
             EXPECT_NE(f, 1);
             EXPECT_EQ(score.scorefonts[f].name, "Courier");
             EXPECT_EQ(score.scorefonts[f].size, 20);
             EXPECT_EQ(score.scorefonts[f].style, fontbold);
             EXPECT_EQ(object(iauthor).text.font, f);
             EXPECT_EQ(object(ifull).ftext.ffnt, f);
             EXPECT_TRUE(object(ititle).text.tatt & taimmobile);
             EXPECT_TRUE(object(ifull).gaset & gaimmobile);
         }},
        {"Any Font left with Cancel, then OK: the texts keep their own font",
         {ititle, iauthor},
         [](TTextAttDialog &d) {
             // Returning false stands for a cancelled font dialog. The box is ticked all the same,
             // so the tick alone must not lead to a font being written on OK.
             d.choosefont = [](QFont &) { return false; };
             d.bbAnyFont->click();
             EXPECT_TRUE(d.cbMakefontchange->isChecked());
         },
         [this] {
             EXPECT_EQ(object(ititle).text.font, 1);
             EXPECT_EQ(object(iauthor).text.font, 1);
         }},
    };
    // The state each undo has to reach again. It is taken once, so a remainder left by one case
    // would also show up in those after it.
    const std::string original = saved();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearselection(session);
        for (int k : c.objects) selectobject(session, 1, k);
        answer(c.set, true);
        // Read after selecting and just before the command, so that the comparison counts the
        // records of the command alone.
        const int32_t records = doc.journal.recordcount;
        acChgAttrExecute(*window);
        c.check();
        EXPECT_TRUE(window->modified());
        EXPECT_GT(doc.journal.recordcount, records) << "one undo step";
        // A single undo has to restore all the selected texts. Had the command made one step per
        // text, the score would still differ here.
        undolaststep(doc, session);
        EXPECT_EQ(saved(), original) << "the step takes the change back";
        // Cleared so that the modified check of the next case speaks of its own command.
        window->setmodified(false);
    }
}

// Runs with one text and with three, since the dialog is filled differently for each. The answers
// are changed before Cancel, so an answer written too early would show in the saved score, the
// modified flag or the journal.
TEST_F(Textdialogs, CancelLeavesTheSavedScoreAsItWas)
{
    const std::string original = saved();
    const std::vector<int> selections[] = {{ititle}, {ititle, iauthor, ifull}};
    for (const std::vector<int> &objects : selections) {
        clearselection(session);
        for (int k : objects) selectobject(session, 1, k);
        answer(
            [](TTextAttDialog &d) {
                d.Memo1->setPlainText(QStringLiteral("changed\nall\nof it"));
                choose(d.rgboxed, 0);
                choosecode(d.lbtype, 1);
            },
            false);
        const int32_t records = doc.journal.recordcount;
        acChgAttrExecute(*window);
        EXPECT_EQ(saved(), original);
        EXPECT_FALSE(window->modified());
        EXPECT_EQ(doc.journal.recordcount, records);
    }
}

// Slots are counted from 1 and the array from 0, so slot 3 is favouritefonts[2]. A title of blanks
// counts as none, which is why slot 6 is announced by its number instead of its title.
TEST_F(Textdialogs, RenamingAFavouriteToBlanksStoresNoNameGivenEvenAfterAbort)
{
    favouritefonts[2].title = "Lyrics";
    favouritefonts[5].title = " ";
    struct Case {
        int slot;
        const char *caption;
    } cases[] = {{3, "Favourite font: Lyrics"}, {6, "Favourite font 6"}};
    for (const Case &c : cases) {
        Tfavfontform form(&score);
        // Mode 1 is the one for redefining favourites. A new form starts out selecting, as the
        // letter key test relies on.
        form.setmode(1);
        hooks.inputs.clear();
        hooks.inputanswers = {std::string("   ")};
        // Releasing the right button over a slot asks for its new title; the left button, used in
        // a later test, chooses the font.
        form.font1MouseUp(c.slot, Qt::RightButton);
        ASSERT_EQ(hooks.inputs.size(), 1u);
        EXPECT_EQ(hooks.inputs[0].caption, c.caption);
        EXPECT_EQ(hooks.inputs[0].prompt, "Description of use:");
        form.bbAbort->click();
        // The title is written as soon as the input is answered. Abort changes the result of the
        // form but does not bring the old title back.
        EXPECT_EQ(form.result(), 3);
        EXPECT_EQ(favouritefonts[size_t(c.slot - 1)].title, "No name given");
    }
}

TEST_F(Textdialogs, RedefiningAFavouriteOffersToReplaceItsFontThroughoutTheScore)
{
    // The favourite must equal the font the texts use, because the replacement looks for the old
    // favourite in the score.
    favouritefonts[0].font = score.scorefonts[1];
    // No comes first because it leaves the score in Serif. Were Yes first, the texts would already
    // be in Courier and the No case could not expect Serif.
    for (const int reply : {mrno, mryes}) {
        SCOPED_TRACE(reply == mryes ? "Yes" : "No");
        Tfavfontform form(&score);
        form.setmode(1);
        form.choosefont = [](QFont &f) {
            f = QFont(QStringLiteral("Courier"), 14);
            return true;
        };
        hooks.messages.clear();
        hooks.answers = {reply};
        form.font1Click(1);
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].heading, "Favourite fonts");
        // The favourite takes the new font whatever the reply; the question decides only about the
        // score.
        EXPECT_EQ(favouritefonts[0].font.name, "Courier");
        EXPECT_EQ(form.replacedinscore(), reply == mryes);
        EXPECT_EQ(score.scorefonts[object(ititle).text.font].name, reply == mryes ? "Courier" : "Serif");
        // Makes the favourite equal to the texts' font again, so that the second round has
        // something to replace.
        favouritefonts[0].font = score.scorefonts[1];
    }
}

// The edit button of the text bar: a replacement that reaches a text is one
// undo step; one that reaches none (a font no text has, or a font chosen
// again) leaves no step and the score unmodified.
TEST_F(Textdialogs, EditingFavouritesTakesAStepOnlyWhenATextChanges)
{
    struct Case {
        const char *name;
        Tscorefont favourite;
        const char *chosen;
        int chosensize;
        bool step;
    };
    // In the second case no text uses the old favourite; in the third the new font equals the old
    // one. Both must end without a step, though the favourite itself is still set.
    const Case cases[] = {
        {"the texts' font", score.scorefonts[1], "Courier", 14, true},
        {"a font no text has", {true, "Mono", 9, 0, 0, 1}, "Courier", 14, false},
        {"the texts' font chosen again", score.scorefonts[1], "Serif", 12, false},
    };
    const std::string original = saved();
    // Marks the state from which scoremodified measures. After the undo the score has to count as
    // unmodified again.
    markscoresaved(doc);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        favouritefonts[0].font = c.favourite;
        TMDIChild::dialogrunner = [&c](QDialog &dialog) {
            auto &form = dynamic_cast<Tfavfontform &>(dialog);
            form.choosefont = [&c](QFont &f) {
                f = QFont(QString::fromLatin1(c.chosen), c.chosensize);
                return true;
            };
            form.show();
            form.font1Click(1);
            form.bbOK->click();
            return form.result();
        };
        // The reply is Yes in all three cases, so a missing step cannot come from a refused
        // replacement.
        hooks.answers = {mryes};
        const int32_t records = doc.journal.recordcount;
        window->action(QStringLiteral("tbalterfavfont"))->trigger();
        EXPECT_EQ(favouritefonts[0].font.name, c.chosen);
        EXPECT_EQ(doc.journal.recordcount > records, c.step);
        EXPECT_EQ(scoremodified(doc), c.step);
        EXPECT_EQ(saved() != original, c.step);
        EXPECT_EQ(score.scorefonts[object(ititle).text.font].name, c.step ? "Courier" : "Serif");
        // The Undo command's whole step, past its confirmation box.
        if (c.step) EXPECT_TRUE(sv::undolaststep(doc, session));
        // The record count has to fall back to its starting value, which gives the next case the
        // same journal and the same score to begin with.
        EXPECT_EQ(doc.journal.recordcount, records);
        EXPECT_EQ(saved(), original);
        EXPECT_FALSE(scoremodified(doc));
    }
}

TEST_F(Textdialogs, LetterKeysRedefineTheirSlotAndAnyLaterKeyRepeatsIt)
{
    // Each font name carries its slot number, so the family handed to choosefont tells which slot
    // a key has opened.
    for (size_t i = 0; i < 16; ++i) favouritefonts[i].font = {true, "Font" + std::to_string(i + 1), 12, 0, 0, 1};
    Tfavfontform form(&score);
    std::vector<QString> asked;
    form.choosefont = [&asked](QFont &f) {
        asked.push_back(f.family());
        // Refusing the font leaves the favourites as they are, so the names keep telling the slots
        // apart through the whole test.
        return false;
    };
    form.show();
    // sendEvent delivers straight to the form and returns once it is handled, so the result does
    // not depend on which widget has the focus.
    const auto send = [&form](QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    };
    const auto press = [&send](int key) {
        send(QEvent::KeyPress, key);
        send(QEvent::KeyRelease, key);
    };
    press(Qt::Key_C);
    EXPECT_TRUE(asked.empty()) << "select mode redefines nothing";
    form.setmode(1);
    press(Qt::Key_C);
    press(Qt::Key_Shift);
    press(Qt::Key_P);
    // A key pressed elsewhere (the font dialog's Return) ends there.
    send(QEvent::KeyRelease, Qt::Key_Return);
    // C opens slot 3, Shift repeats it, and P opens slot 14, not 16: the letters are no plain
    // count through the alphabet. The C sent before setmode and the lone release of Return add
    // nothing.
    EXPECT_EQ(asked, (std::vector<QString>{"Font3", "Font3", "Font14"}));
}

// The favourite is picked with the left button and goes to the selection as a whole: both selected
// texts end in the same font slot, although one is a plain and the other a full text.
TEST_F(Textdialogs, AFavouriteChosenInSelectingModeGoesToEverySelectedText)
{
    favouritefonts[1].font = {true, "Courier", 16, fontitalic, 0, 1};
    window->setmode(emselecting);
    select({ititle, ifull});
    TMDIChild::dialogrunner = [](QDialog &dialog) {
        auto &form = dynamic_cast<Tfavfontform &>(dialog);
        EXPECT_EQ(form.Label1->text(), "Select Favourite font");
        // isVisibleTo tells whether the button would appear once the form is shown. isVisible
        // would be false here in any case, as the form is still hidden.
        EXPECT_FALSE(form.bbOK->isVisibleTo(&form));
        form.show();
        form.font1MouseUp(2, Qt::LeftButton);
        return form.result();
    };
    const int32_t records = doc.journal.recordcount;
    tbFavFontsClick(*window);
    const uint8_t f = object(ititle).text.font;
    EXPECT_EQ(score.scorefonts[f].name, "Courier");
    EXPECT_EQ(score.scorefonts[f].style, fontitalic);
    EXPECT_EQ(object(ifull).ftext.ffnt, f);
    EXPECT_EQ(object(iauthor).text.font, 1) << "not selected";
    EXPECT_GT(doc.journal.recordcount, records);
}

// The references must move along with the fold: the author text goes from slot 2 to 1 and the full
// text from 4 to 1. With slot 3 dropped as unused, one font remains.
TEST_F(Textdialogs, CompressingTheFontListFoldsEqualFontsAndDropsUnusedOnes)
{
    // Fonts 2 and 4 equal font 1 but for the name's case; 3 is used by no text.
    score.scorefonts[2] = {true, "SERIF", 12, 0, 0, 1};
    score.scorefonts[3] = {true, "Mono", 10, 0, 0, 1};
    score.scorefonts[4] = score.scorefonts[2];
    object(iauthor).text.font = 2;
    object(ifull).ftext.ffnt = 4;
    window->action("miCompressFontlist")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "1 fonts remain");
    for (const int k : {ititle, iauthor}) EXPECT_EQ(object(k).text.font, 1);
    EXPECT_EQ(object(ifull).ftext.ffnt, 1);
    EXPECT_TRUE(window->modified());

    window->setmodified(false);
    hooks.messages.clear();
    // The second run still reports its count but has nothing to change, so it must not mark the
    // score as modified.
    window->action("miCompressFontlist")->trigger();
    EXPECT_EQ(hooks.messages.at(0).text, "1 fonts remain");
    EXPECT_FALSE(window->modified()) << "nothing left to fold";
}

TEST_F(Textdialogs, FindWalksTheStavesFromTheCursorAndSaysWhenNothingIsLeft)
{
    // Stave 1 holds two texts with "Hel"; stave 2 a full text with a hard
    // space; stave 3 a mixed-case word and a word split over two pieces.
    Tstaverecord &two = stave(200);
    Tobjectrecord &full = svtest::add(two, okfulltext, 100, 160);
    // Stored with the hard space but searched for with an ordinary blank, so the search has to
    // treat the two as equal.
    full.ftext.fstr = std::string("two") + hardspace + "words";
    Tstaverecord &three = stave(300);
    addtext(three, oktext, 100, "MiXed", 0);
    const int split = addtext(three, oktext, 200, "abcdefghij", 0);
    // The link names the object that the next line adds, so nothing may be added to this stave in
    // between.
    three.objects[split].text.link = uint8_t(split + 1);
    addtext(three, oktext, 250, "klm", 0);
    // Marks the second piece as belonging to the text before it, the way a text in several pieces
    // is stored.
    three.objects[split + 1].text.tatt = tacontinuation;
    addtext(*score.staves[1], oktext, 400, "Help", 0);
    extents();
    open();
    session.currentstave = 1;
    acFindhereExecute(*window);
    Tformfind1 &form = formfind1();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.butFind->text(), "&Find first");

    // The steps build on each other through the form and the cursor. A repeated search goes on
    // behind the last find: "Hel" gives x 100, then 400, then nothing. Text typed anew may match
    // on the current stave again, as "MiXed" does. A failed first search leaves "Find first" on
    // the button, a failed repeat "Find next".
    struct Step {
        const char *search; // nullptr: search again without typing
        bool casesensitive;
        int stave;          // 0: "Text not found."
        int x;              // where the text found stands
        const char *button; // the caption afterwards
    } steps[] = {
        {"Hel", false, 1, 100, "&Find next"},
        {nullptr, false, 1, 400, "&Find next"}, // the second "Hel" is on the same stave
        {nullptr, false, 0, 0, "&Find next"},
        {"two words", false, 2, 100, "&Find next"},
        {"MIXED", true, 0, 0, "&Find first"},
        {"MIXED", false, 3, 100, "&Find next"},
        {nullptr, false, 0, 0, "&Find next"}, // on the last stave
        {"MiXed", true, 3, 100, "&Find next"},
        {"jk", false, 0, 0, "&Find first"},   // not across the join
        {"", false, 0, 0, "&Find first"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.search ? s.search : "(again)");
        // Without new text the field is not touched, so the click counts as a repeat and not as a
        // new search.
        if (s.search) form.edText->setText(QString::fromLatin1(s.search));
        form.cbcase->setChecked(s.casesensitive);
        // Kept for the failing steps: a search without a result must leave the current stave where
        // it was.
        const uint16_t before = session.currentstave;
        hooks.messages.clear();
        form.butFind->click();
        if (s.stave) {
            EXPECT_TRUE(hooks.messages.empty());
            EXPECT_EQ(session.currentstave, s.stave);
            EXPECT_EQ(session.cursorx, s.x);
        } else {
            ASSERT_EQ(hooks.messages.size(), 1u);
            EXPECT_EQ(hooks.messages[0].heading, "Text search");
            EXPECT_EQ(hooks.messages[0].text, "Text not found.");
            EXPECT_EQ(session.currentstave, before);
        }
        EXPECT_EQ(form.butFind->text(), s.button);
    }
}

TEST_F(Textdialogs, FindBringsATextFarFromItsStaveIntoView)
{
    // A stave far down the page with a lyric well below it, and one far
    // above it.
    Tstaverecord &low = stave(800);
    Tobjectrecord &below = svtest::add(low, okfulltext, 100, 940);
    below.ftext.fstr = "unten";
    Tobjectrecord &above = svtest::add(low, okfulltext, 200, 660);
    above.ftext.fstr = "oben";
    extents();
    open();
    window->resize(1000, 400);
    window->show();
    // On a page not much taller than the view, both texts could be visible without any scrolling
    // and the test would prove nothing.
    ASSERT_GT(window->MainImage->height(), window->ScrollBox1->height() + 500) << "a page taller than the view";
    acFindhereExecute(*window);
    Tformfind1 &form = formfind1();
    const struct {
        const char *search;
        int x, y;
    } cases[] = {{"unten", 100, 940}, {"oben", 200, 660}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        // Set by imagescroll once the page can go no further, which ends the loop. It starts as
        // false for each text, since the second is approached from the opposite end.
        bool atlimit = false;
        // Start from the end of the page away from the text.
        do window->imagescroll(0, c.y > 800 ? 40 : -40, atlimit);
        while (!atlimit);
        form.edText->setText(QString::fromLatin1(c.search));
        form.butFind->click();
        ASSERT_EQ(session.currentstave, 2);
        // Converts the place of the text on the page into the coordinates of the view. Between 0
        // and the height of the view it is visible, wherever the scrolling has stopped.
        const QPoint at = window->MainImage->mapTo(window->ScrollBox1, QPoint(c.x, c.y));
        EXPECT_GE(at.y(), 0);
        EXPECT_LT(at.y(), window->ScrollBox1->height());
    }
}

} // namespace
