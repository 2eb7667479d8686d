// The Note Attributes dialog filling itself from the selected notes and
// rests, its controls following each other, and what its getters answer.
#include "../support/scoretest.h"
#include "dialogs/noteattributes.h"

#include "model/common.h"
#include "model/pitch.h"
#include "model/selection.h"
#include "model/session.h"
#include "services/terminology.h"
#include "services/ui/radiogroup.h"
#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

namespace {

using sv::TNoteAttForm;

// Builds notes on stave 1, selects some of them and checks what the Note Attributes form makes of
// the selection. The form fills its controls from the selected objects; a value they share is
// shown, and one they differ in becomes that control's own "no change" answer. Clicks then change
// the controls, and the getters tell what the user chose. Score, selection and language outlive a
// form, so they are set up afresh for each test, and tests that loop over cases call SetUp and
// TearDown themselves.
class Noteattributes : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        sv::resetscore(doc, session);
        sv::resetselection(session);
        sv::resetterminology();
        sv::createstavezero(score);
        stave = &svtest::plainstave(score, 100);
    }
    void TearDown() override
    {
        sv::resetselection(session);
        sv::resetscore(doc, session);
    }
    sv::Tobjectrecord &addnote(int x, int p, uint8_t d)
    {
        sv::Tobjectrecord &o = svtest::note(*stave, x, p, d);
        return o;
    }
    // Replaces the selection instead of adding to it. The numbers are object positions on stave 1,
    // counted from 1 in the order the notes were added.
    void select(std::initializer_list<int> objects)
    {
        sv::clearselection(session);
        for (int k : objects) sv::selectobject(session, 1, k);
    }
    // Lists the radio groups that currently offer "No change"; nochangeitem gives a negative index
    // for a group without one. Buttons outside such a group, like rbsizenochange, are not covered
    // and need their own checks.
    static std::vector<sv::TRadioGroup *> groupswithnochange(TNoteAttForm &form)
    {
        std::vector<sv::TRadioGroup *> found;
        for (sv::TRadioGroup *g : form.findChildren<sv::TRadioGroup *>())
            if (sv::nochangeitem(*g) >= 0) found.push_back(g);
        return found;
    }
    sv::Tstaverecord *stave = nullptr;
    svtest::Scriptedhooks hooks;
};

TEST_F(Noteattributes, OneNoteOffersNoNoChangeItem)
{
    sv::Tobjectrecord &n = addnote(100, 2, 4);
    n.note.s = 0;
    n.note.nsize = 1;
    select({1});
    TNoteAttForm form(score, session);
    form.show();
    // With a single note nothing can differ, so no group needs the extra item.
    EXPECT_TRUE(groupswithnochange(form).empty());
    // The size button and the stem length box keep their No change.
    EXPECT_FALSE(form.rbsizenochange->isEnabled());
    EXPECT_FALSE(form.cbnostemlenchange->isChecked());
    EXPECT_EQ(form.stemlength(), 0);
    EXPECT_EQ(form.duration(), 4);
    EXPECT_EQ(form.stem(), 0);
    EXPECT_EQ(form.notesize(), 1);
    EXPECT_EQ(form.lbduration->currentItem()->text(), "Quaver");
    EXPECT_EQ(form.windowTitle(), "Note Attributes");
}

TEST_F(Noteattributes, TwoNotesDifferingInSizeShowNoChangeThere)
{
    // Size is the one value that differs; the rest of the test relies on the two notes being
    // otherwise alike.
    addnote(100, 2, 3).note.nsize = 0;
    addnote(150, 2, 3).note.nsize = 1;
    select({1, 2});
    TNoteAttForm form(score, session);
    form.show();
    EXPECT_TRUE(form.rbsizenochange->isChecked());
    EXPECT_TRUE(form.rbsizenochange->isEnabled());
    EXPECT_EQ(form.notesize(), sv::sizenochange);
    // Everything they share shows its value.
    EXPECT_EQ(form.duration(), 3);
    EXPECT_EQ(form.dots(), 0);
    EXPECT_EQ(form.accent(), 0);
    EXPECT_EQ(form.staccato(), 0);
    EXPECT_EQ(form.tie(), 0);
    EXPECT_EQ(form.flattie(), 0);
    EXPECT_EQ(form.rgstem->itemindex(), -1) << "an automatic stem has no item";
    // With no item chosen the getter answers 4, which keeps an automatic stem apart from the fixed
    // stem 0 of the test before.
    EXPECT_EQ(form.stem(), 4);
}

TEST_F(Noteattributes, DifferingValuesEachGoToNoChange)
{
    // Every getter has its own "no change" number, such as 8 for duration, -1 for dots and 15 for
    // head, so a caller cannot test them all against one constant. The two tie rows change the
    // same field, tieatt, but are read through different getters.
    const struct {
        const char *what;
        void (*change)(sv::Tnotedata &);
        int (*get)(const TNoteAttForm &);
        int nochange;
    } cases[] = {
        {"duration", [](sv::Tnotedata &n) { n.d = 5; }, [](const TNoteAttForm &f) { return int(f.duration()); }, 8},
        {"dots", [](sv::Tnotedata &n) { n.dots = 1; }, [](const TNoteAttForm &f) { return int(f.dots()); }, -1},
        {"accent", [](sv::Tnotedata &n) { n.emp = 3; }, [](const TNoteAttForm &f) { return int(f.accent()); }, 7},
        {"staccato", [](sv::Tnotedata &n) { n.stac = 2; }, [](const TNoteAttForm &f) { return int(f.staccato()); }, 5},
        {"head", [](sv::Tnotedata &n) { n.head = 2; }, [](const TNoteAttForm &f) { return int(f.headshape()); }, 15},
        {"flat tie", [](sv::Tnotedata &n) { n.tieatt = 4; }, [](const TNoteAttForm &f) { return int(f.flattie()); }, 2},
        {"dotted tie", [](sv::Tnotedata &n) { n.tieatt = 1; }, [](const TNoteAttForm &f) { return int(f.dottedtie()); },
         2},
        {"sound", [](sv::Tnotedata &n) { n.legato = true; }, [](const TNoteAttForm &f) { return int(f.sound()); }, 2},
        {"stem length", [](sv::Tnotedata &n) { n.linc = 4; },
         [](const TNoteAttForm &f) { return int(f.stemlength()); }, sv::numbernochange},
    };
    for (const auto &c : cases) {
        // gtest has already called SetUp once, so it must bear being repeated. It also points
        // stave at the new record, which the lines below depend on.
        SetUp();
        addnote(100, 2, 3);
        addnote(150, 2, 3);
        addnote(200, 2, 3);
        // Just the third note is changed. The first two agree, so a form that compared no further
        // than them would miss the difference.
        c.change(stave->objects[3].note);
        select({1, 2, 3});
        TNoteAttForm form(score, session);
        form.show();
        EXPECT_EQ(c.get(form), c.nochange) << c.what;
        // The form object lives until the end of the loop body, past TearDown, so it is closed
        // while the score it was given is still filled.
        form.close();
        TearDown();
    }
}

TEST_F(Noteattributes, RestsOnlyHideTheNotePages)
{
    addnote(100, 0, 3).note.rest = true;
    addnote(150, 0, 2).note.rest = true;
    select({1, 2});
    TNoteAttForm form(score, session);
    form.show();
    for (int p : {TNoteAttForm::pgbeams, TNoteAttForm::pgaccents, TNoteAttForm::pgstemlength, TNoteAttForm::pgnotehead,
                  TNoteAttForm::pgtremolos})
        EXPECT_FALSE(form.PageControl1->isTabVisible(p)) << p;
    // Percussion is the page that stays, since a rest can have a sound on it too.
    EXPECT_TRUE(form.PageControl1->isTabVisible(TNoteAttForm::pgpercussion));
    EXPECT_EQ(form.PageControl1->tabText(TNoteAttForm::pgpercussion), "Percussion");
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from the different widget classes.
    for (QWidget *w : {static_cast<QWidget *>(form.rgTie), static_cast<QWidget *>(form.rgSlur),
                       static_cast<QWidget *>(form.rgFlattie), static_cast<QWidget *>(form.rgdottie),
                       static_cast<QWidget *>(form.rbacciacc)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The rests have durations 3 and 2, so the answer is 8, the row of "No change" in the list.
    EXPECT_EQ(form.duration(), 8);
    // The hidden head colour group still answers "by note length".
    EXPECT_EQ(form.headcolour(), 0);
}

TEST_F(Noteattributes, RatioBeyond127IsRefusedByTheLabel)
{
    addnote(100, 2, 4);
    select({1});
    TNoteAttForm form(score, session);
    form.show();
    EXPECT_EQ(form.edDurationMod->text(), "1:1");
    EXPECT_FALSE(form.edDurationMod->isEnabled());
    const struct {
        const char *text;
        bool error;
        const char *label;
        bool valid;
    } cases[] = {
        {"3:2", false, "&Modification: Triplets", true},
        {"5:4", false, "&Modification: Quintuplets", true},
        {"2:3", false, "&Modification: Duplets", true},
        {"7:4", false, "&Modification: 7 in the time of 4", true},
        {"200:3", true, "No &Modification", false},
        {"3:0", true, "No &Modification", false},
        {"1:1", false, "No &Modification", true},
    };
    // The same form serves all rows, so what one row leaves behind, including a refused ratio,
    // must not spoil the next.
    for (const auto &c : cases) {
        hooks.messages.clear();
        form.cbdurationmod->click();
        // A click toggles the box. If it was still on from the row before, the first click turned
        // it off and this one turns it on again, so each ratio is typed with the box checked.
        if (!form.cbdurationmod->isChecked()) form.cbdurationmod->click();
        form.edDurationMod->clear();
        // The ratio goes in as one change, so no half-typed text is judged. The field was emptied
        // after the messages were, which means that an empty field must not raise a message
        // either.
        form.edDurationMod->insert(QString::fromLatin1(c.text));
        EXPECT_EQ(!hooks.messages.empty(), c.error) << c.text;
        if (c.error && !hooks.messages.empty()) {
            EXPECT_EQ(hooks.messages.back().heading, "Cannot modify duration");
            EXPECT_EQ(hooks.messages.back().text,
                      "Duration modification only allows values 1 to 127.\n\nDuration not modified.");
        }
        EXPECT_EQ(form.labdurationmod->text().toStdString(), c.label) << c.text;
        // "1:1" is valid though its label says there is no modification; the label alone does not
        // tell a neutral ratio from a refused one like "200:3" or "3:0".
        EXPECT_EQ(form.ratiovalid(), c.valid) << c.text;
    }
    form.butmaketripet->click();
    EXPECT_TRUE(form.modifyduration());
    // Both numbers share one value, the first in the low byte and the second in the next: 3:2
    // gives 3 + 2 * 256 = 515.
    EXPECT_EQ(form.ratio(), 3 | (2 << 8));
}

TEST_F(Noteattributes, ControlsFollowEachOther)
{
    addnote(100, 2, 4);
    addnote(150, 2, 4);
    select({2});
    TNoteAttForm form(score, session);
    form.show();
    // Tie and slur exclude each other.
    form.rgTie->itembutton(1)->click();
    // The later click wins: choosing a slur sets the tie back to 0.
    form.rgSlur->itembutton(2)->click();
    EXPECT_EQ(form.tie(), 0);
    EXPECT_EQ(form.slur(), 2);
    // A tenuto makes the note legato, a staccato mark normal again.
    form.rgAccent->itembutton(1)->click();
    EXPECT_EQ(form.sound(), 1);
    form.rgStaccato->itembutton(3)->click();
    EXPECT_EQ(form.sound(), 0);
    // The head colour shows for circles and later shapes only.
    form.rgHead->itembutton(6)->click();
    EXPECT_EQ(form.headshape(), 6);
    // isHidden is asked rather than isVisible because the head page need not be the current tab,
    // and a widget on a covered page is never visible.
    EXPECT_FALSE(form.rgfwh->isHidden());
    form.rgHead->itembutton(2)->click();
    EXPECT_TRUE(form.rgfwh->isHidden());
    // A stem length turns automatic shortening off.
    EXPECT_FALSE(form.cbnostemlenchange->isChecked());
    form.selengthinc->setValue(5);
    EXPECT_EQ(form.autoshorten(), 1);
    EXPECT_EQ(form.stemlength(), 5);
    // Acciaccatura only for a quaver; a crotchet makes it small.
    form.rbacciacc->setChecked(true);
    // Selecting a row from code sends no click, so the handler is called by hand after the row is
    // set.
    auto clickrow = [&form](int row) {
        form.lbduration->setCurrentRow(row);
        form.lbdurationClick();
    };
    clickrow(3);
    // Leaving the quaver must not keep a choice that is no longer allowed: the size falls back to
    // small before the button is disabled for use.
    EXPECT_TRUE(form.rbsmallsize->isChecked());
    EXPECT_FALSE(form.rbacciacc->isEnabled());
    clickrow(4);
    EXPECT_TRUE(form.rbacciacc->isEnabled());
    // The single-note tremolo count only for "Single Note".
    form.rgStemtrem->itembutton(1)->click();
    EXPECT_TRUE(form.rgStemtremcount->isEnabled());
    form.rgStemtremcount->itembutton(2)->click();
    EXPECT_EQ(form.stemtremolo(), 1);
    // The count is the item index plus one, so item 2 means 3; once the tremolo is turned off the
    // getter answers 0, whatever item was chosen.
    EXPECT_EQ(form.stemtremolocount(), 3);
    form.rgStemtrem->itembutton(0)->click();
    EXPECT_FALSE(form.rgStemtremcount->isEnabled());
    EXPECT_EQ(form.stemtremolocount(), 0);
}

TEST_F(Noteattributes, ArrowKeysInTheDurationListActLikeClicks)
{
    // The form starts on the crotchet in row 3. Up moves to row 2 and Down to row 4, and the row
    // number is the duration itself.
    const struct {
        const char *what;
        Qt::Key key;
        uint8_t duration;
        bool small, acciaccatura, beams;
    } cases[] = {
        {"a minim cannot be an acciaccatura", Qt::Key_Up, 2, true, false, false},
        {"a quaver can, and can be beamed", Qt::Key_Down, 4, false, true, true},
    };
    for (const auto &c : cases) {
        SetUp();
        addnote(100, 2, 3).note.s = 0;
        select({1});
        TNoteAttForm form(score, session);
        form.show();
        ASSERT_FALSE(form.rgBeamed->isEnabled()) << "a crotchet takes no beam";
        form.rbacciacc->click();
        form.lbduration->setFocus();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // sendEvent delivers the key at once, so the controls have already followed when the next
        // line reads them.
        QApplication::sendEvent(form.lbduration, &press);
        EXPECT_EQ(form.duration(), c.duration) << c.what;
        EXPECT_EQ(form.rbsmallsize->isChecked(), c.small) << c.what;
        EXPECT_EQ(form.rbacciacc->isEnabled(), c.acciaccatura) << c.what;
        EXPECT_EQ(form.rgBeamed->isEnabled(), c.beams) << c.what;
        form.close();
        TearDown();
    }
}

TEST_F(Noteattributes, TwoNoteBeamOffersTheBeamTremolo)
{
    sv::Tobjectrecord &a = addnote(100, 2, 4);
    sv::Tobjectrecord &b = addnote(150, 2, 4);
    a.note.s = b.note.s = 0;
    a.note.b_rt = 2;
    b.note.b_lf = 1;
    b.note.tbars = 2;
    select({1, 2});
    TNoteAttForm form(score, session);
    form.show();
    EXPECT_TRUE(form.beamtremoloallowed());
    EXPECT_EQ(form.beamtremolo(), 1);
    EXPECT_EQ(form.beamtremolocount(), 2);
    // The two bars belong to the beam between the notes and must not show up as a single-note
    // tremolo as well.
    EXPECT_EQ(form.rgStemtrem->itemindex(), 0);
    EXPECT_EQ(form.beamed(), 1);
    EXPECT_EQ(form.rgBeamed->title(), " Beam together ");
    // Three notes: no beam tremolo.
    addnote(200, 2, 4);
    select({1, 2, 3});
    // A new form is built for the larger selection. Note 2 still carries its two tremolo bars, yet
    // with three notes selected the beam tremolo answers 0.
    TNoteAttForm three(score, session);
    three.show();
    EXPECT_FALSE(three.beamtremoloallowed());
    EXPECT_EQ(three.beamtremolo(), 0);
}

TEST_F(Noteattributes, PercussionPageWarnsOnANormalHeadOfANormalStave)
{
    // Head 0 draws the warning on stype 0 but not on stype 1, and head 1 passes on both. The last
    // row fails on head and pitch together, so both labels must be able to show at once.
    const struct {
        uint8_t stype, head;
        int p;
        bool badhead, badpitch;
    } cases[] = {
        {0, 0, 2, true, false}, {0, 1, 2, false, false}, {1, 0, 2, false, false}, {1, 1, 9, false, true},
        {0, 3, -6, true, true},
    };
    for (const auto &c : cases) {
        SetUp();
        stave->stype = c.stype;
        // The map has a slot for each step from -5 to 7, shifted by 5 to start at 0: pitch 2 uses
        // slot 7. Pitches 9 and -6 are clamped to slots 12 and 0, so the edge slot holds a sound
        // even when the note lies outside the range.
        stave->percmap[c.head][std::clamp(c.p, -5, 7) + 5] = 42;
        sv::Tobjectrecord &n = addnote(100, c.p, 3);
        n.note.head = c.head;
        select({1});
        TNoteAttForm form(score, session);
        form.show();
        form.PageControl1->setCurrentIndex(TNoteAttForm::pgpercussion);
        EXPECT_EQ(!form.labbadnotehead->isHidden(), c.badhead) << int(c.head);
        EXPECT_EQ(!form.labbadpitch->isHidden(), c.badpitch) << c.p;
        EXPECT_EQ(form.gbPercussion->isEnabled(), !c.badhead && !c.badpitch);
        if (!c.badhead && !c.badpitch) {
            // The key comes from the map slot filled above, and the initial key starts out equal
            // to it.
            EXPECT_EQ(form.percussionkey, 42);
            EXPECT_EQ(form.initialpercussionkey, 42);
            EXPECT_EQ(form.edPercname->text().toStdString(), sv::drumsoundname(42));
        } else {
            // The slot does hold 42, but under either warning no sound name is shown.
            EXPECT_TRUE(form.edPercname->text().isEmpty());
        }
        EXPECT_EQ(form.labbadpitch->text(),
                  "This note is outside the percussion range of 5 notes below to 7 notes above the centre stave line");
        form.close();
        TearDown();
    }
}

TEST_F(Noteattributes, AmericanWordsForDurationsAndCounts)
{
    // The language has to be set before the form is built: the form is never shown here, so its
    // captions come from the constructor.
    sv::language = 1;
    addnote(100, 2, 3);
    select({1});
    TNoteAttForm form(score, session);
    EXPECT_EQ(form.lbduration->item(3)->text(), "Quarter note");
    EXPECT_EQ(form.lbduration->item(8)->text(), "No change");
    EXPECT_EQ(form.rgbeamtremcount->itemcaption(0), "&1  8th notes");
    EXPECT_EQ(form.rgStemtremcount->itemcaption(1), "2  1&6th notes");
    sv::resetterminology();
}

} // namespace
