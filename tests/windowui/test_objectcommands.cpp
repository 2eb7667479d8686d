// Commands on objects of the score window: beams between selected notes,
// slurs, the tuplet fill, dynamics, general attributes over a stave range,
// curve anchors, pedal points, visibility, note accidentals and the text
// commands, each one undo step or none when refused.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "editfixture.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "documents/readwrite.h"
#include "layout/barnumbers.h"
#include "layout/undorestore.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/pointerstate.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/staves.h"
#include "model/textmeasure.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "model/session.h"
#include "window/commands_lines.h"
#include "window/commands_notes.h"
#include "window/commands_objects.h"
#include "window/commands_text.h"
#include "window/commands_textobjects.h"
#include "window/keymap.h"

#include "dialogs/globalattform.h"
#include "dialogs/tremulobeams.h"
#include "dialogs/tupletform.h"
#include "services/ui/radiogroup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QRadioButton>
#include <QAction>
#include <QDialog>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontDialog>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>

namespace {

using namespace sv;
using svtest::add;
using svtest::note;

// Fixture for the command tests. A test builds staves and objects first, then calls open(), then
// selects or focuses objects and runs a command on the window. Afterwards it reads the score
// records directly, so the references returned by stave() must stay valid through the command.
class Objectcommands : public svtest::Windowcommandtest {
protected:
    // Gives the score as file text, for checking that a refused command changed nothing. Whatever
    // the writer puts before "SCORE 1 of" is cut off, so it does not take part in the comparison.
    // If that marker is not found the whole text is returned, and two calls can still be compared.
    std::string saved()
    {
        const std::string text = writepreparedscoretext(score, "a.svq", Tsavescope::whole(score));
        const size_t at = text.find("SCORE 1 of");
        return at == std::string::npos ? text : text.substr(at);
    }
    // Looks through the messages the hooks have recorded so far and needs an exact match of the
    // whole text, including numbers and line breaks.
    bool told(const std::string &text) const
    {
        for (const Tmessagerequest &m : hooks.messages)
            if (m.text == text) return true;
        return false;
    }
};

TEST_F(Objectcommands, ConnectWithBeamLinksThenUnlinksOnOneStave)
{
    Tstaverecord &r = stave(100);
    // The arguments are the stave, x, the pitch step p and the duration code d, where 3 is a
    // crotchet and 4 a quaver. A new stave already holds object 1, so the first note added is
    // object 2 and the second object 3.
    note(r, 100, 0, 4);
    note(r, 140, 1, 4);
    open();
    for (const bool linked : {true, false}) {
        // The notes are selected right one first, so the command has to work out left and right
        // itself. The second pass runs the same command on the now linked pair, which must take
        // the link away again.
        select({{1, 3}, {1, 2}});
        w->acCrossStaveBeam->trigger();
        // A beam link is stored at both ends: b_rt holds the object index of the right partner and
        // b_lf that of the left one, with 0 for none. Both ends have to change together.
        EXPECT_EQ(r.objects[2].note.b_rt, linked ? 3 : 0);
        EXPECT_EQ(r.objects[3].note.b_lf, linked ? 2 : 0);
        EXPECT_EQ(session.editmode, emmusic);
    }
    EXPECT_TRUE(w->modified());
}

TEST_F(Objectcommands, ConnectWithBeamAcrossStavesNeedsMoreThanTenUnits)
{
    // The upper note stands at x 100, so the distances are 5, 11 and 10. Only 11 is more than ten
    // units; exactly 10 is still refused.
    const struct {
        int lowerx;
        bool linked;
    } cases[] = {{105, false}, {111, true}, {110, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lowerx);
        // Tearing down and setting up by hand gives each case a new score and window within one
        // test. The stave references are therefore taken after SetUp, not carried over from the
        // case before.
        TearDown();
        SetUp();
        Tstaverecord &upper = stave(100);
        Tstaverecord &lower = stave(200);
        note(upper, 100, 0, 4);
        note(lower, c.lowerx, 0, 4);
        open();
        const std::string before = saved();
        select({{1, 2}, {2, 2}});
        w->acCrossStaveBeam->trigger();
        if (!c.linked) {
            EXPECT_EQ(saved(), before);
            continue;
        }
        // Both links are 2 because an index counts within the partner's own stave. The number
        // alone does not tell which stave is meant; here the flags bodn on the upper note and
        // b_bup on the lower one go with it.
        EXPECT_EQ(upper.objects[2].note.b_rt, 2);
        EXPECT_TRUE(upper.objects[2].note.bodn);
        EXPECT_FALSE(upper.objects[2].note.boup);
        EXPECT_EQ(lower.objects[2].note.b_lf, 2);
        EXPECT_TRUE(lower.objects[2].note.b_bup);
    }
}

TEST_F(Objectcommands, BeamTremoloBetweenFarStavesOrOneXChangesNothing)
{
    Tstaverecord &a = stave(100);
    stave(200);
    Tstaverecord &c = stave(300);
    note(a, 100, 0, 3);
    note(a, 100, 2, 3);
    note(c, 150, 0, 3);
    open();
    const std::string before = saved();
    // Staves 1 and 3 have stave 2 between them, which gives result 1. The next pair stands on one
    // stave but shares x 100, so there is no room for beams between the notes, and the result is
    // 2.
    select({{1, 2}, {3, 2}});
    EXPECT_EQ(makebeamtremolo(score, session, true, 2), 1);
    select({{1, 2}, {1, 3}});
    EXPECT_EQ(makebeamtremolo(score, session, true, 2), 2);
    EXPECT_EQ(saved(), before);
}

TEST_F(Objectcommands, BeamTremoloCountZeroUnlinksCrotchetsButNotQuavers)
{
    for (const uint8_t d : {uint8_t(3), uint8_t(4)}) {
        SCOPED_TRACE(int(d));
        TearDown();
        SetUp();
        Tstaverecord &r = stave(100);
        note(r, 100, 0, d);
        note(r, 160, 0, d);
        open();
        select({{1, 2}, {1, 3}});
        beamtremolo(*w, 2);
        EXPECT_EQ(r.objects[2].note.b_rt, 3);
        EXPECT_TRUE(r.objects[3].note.btrem);
        EXPECT_EQ(r.objects[3].note.tbars, 2);
        select({{1, 2}, {1, 3}});
        beamtremolo(*w, 0);
        // Taking the tremolo away clears btrem and tbars for both durations. A crotchet can have
        // no ordinary beam, so its link goes too, while a quaver pair stays joined: b_rt is 0 for
        // d 3 and still 3 for d 4.
        EXPECT_EQ(r.objects[2].note.b_rt, d <= 3 ? 0 : 3);
        EXPECT_FALSE(r.objects[3].note.btrem);
        EXPECT_EQ(r.objects[3].note.tbars, 0);
    }
}

TEST_F(Objectcommands, BeamToPreviousFindsTheQuaverToTheLeft)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 4).note.s = 0;
    note(r, 150, 1, 4).note.s = 0;
    note(r, 200, 1, 3).note.s = 0;
    open();
    focus(1, 4);
    // The journal's record count is the measure for "no undo step": a refused command must leave
    // it as it was.
    const int32_t steps = doc.journal.recordcount;
    w->action(QStringLiteral("acBeam"))->trigger();
    EXPECT_EQ(doc.journal.recordcount, steps) << "a crotchet takes no beam";
    focus(1, 3);
    // Only the right-hand note has the focus. The command finds object 2 to its left and writes
    // the link at both ends; the unbeam command below likewise clears both ends from this one
    // note.
    w->action(QStringLiteral("acBeam"))->trigger();
    EXPECT_EQ(r.objects[3].note.b_lf, 2);
    EXPECT_EQ(r.objects[2].note.b_rt, 3);
    focus(1, 3);
    w->action(QStringLiteral("acUnbeam"))->trigger();
    EXPECT_EQ(r.objects[3].note.b_lf, 0);
    EXPECT_EQ(r.objects[2].note.b_rt, 0);
}

TEST_F(Objectcommands, SlurButtonAddsMovesAndRemovesTheSlur)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 3);
    note(r, 160, 2, 3);
    open();
    // The clicks build on each other. The first adds a slur, the second asks for the other side
    // and keeps the link but sets t_ov, and the third asks for the side the slur already has and
    // so removes it.
    const struct {
        bool over;
        uint8_t right;
        bool ov;
    } clicks[] = {{false, 3, false}, {true, 3, true}, {true, 0, false}};
    for (const auto &c : clicks) {
        // The command leaves the window in emmusic, so the Selecting mode has to be set again
        // before each click.
        w->setmode(emselecting);
        select({{1, 2}, {1, 3}});
        joinwithslur(*w, c.over);
        EXPECT_EQ(r.objects[2].note.t_rt, c.right);
        EXPECT_EQ(r.objects[3].note.t_lf, c.right ? 2 : 0);
        EXPECT_EQ(r.objects[3].note.t_ov, c.ov);
        EXPECT_EQ(session.editmode, emmusic);
    }
    // Outside the Selecting mode, or with a rest, nothing happens.
    const int32_t steps = doc.journal.recordcount;
    // The last click left the mode at emmusic, so this call is made outside the Selecting mode and
    // must be refused.
    select({{1, 2}, {1, 3}});
    joinwithslur(*w, false);
    // The rest flag is written straight into the record, not through a command, so it adds nothing
    // to the journal and cannot disturb the step count compared below.
    r.objects[3].note.rest = true;
    w->setmode(emselecting);
    select({{1, 2}, {1, 3}});
    joinwithslur(*w, false);
    r.objects[3].note.rest = false;
    EXPECT_EQ(r.objects[2].note.t_rt, 0);
    EXPECT_EQ(r.objects[3].note.t_lf, 0);
    EXPECT_EQ(doc.journal.recordcount, steps);
}

TEST_F(Objectcommands, TupletFillPutsNotesEvenlyOrRefusesANarrowSpan)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 4).note.s = 1;
    note(r, 300, 2, 4).note.s = 1;
    open();
    select({{1, 2}, {1, 3}});
    Ttupletchoice narrow;
    narrow.count = 17; // 12 x 17 > 200
    EXPECT_FALSE(filltuplet(*w, narrow));
    // The message gives the count less one, because the first selected note already stands there:
    // 17 makes 16.
    EXPECT_TRUE(told("Not enough room to put in 16 notes."));
    EXPECT_EQ(r.nobj, 3);

    Ttupletchoice five;
    five.count = 5;
    five.playedin = 4;
    five.includelast = true;
    five.beamed = true;
    select({{1, 2}, {1, 3}});
    ASSERT_TRUE(filltuplet(*w, five));
    // With the last note included, two of the five notes are already there, so three are added and
    // nobj goes from 3 to 6.
    ASSERT_EQ(r.nobj, 6);
    // The stave is kept in x order: the new notes stand between the two.
    const int xs[] = {100, 150, 200, 250, 300};
    // Five notes with both ends included leave four gaps in the 200 units from 100 to 300, so the
    // step is 50. The objects are numbered again after the insertion: the old right-hand note,
    // once object 3, is now object 6.
    for (int i = 0; i < 5; ++i) {
        const Tobjectrecord &o = r.objects[2 + i];
        EXPECT_EQ(o.x, xs[i]);
        // The low byte of dm holds the tuplet number and the next byte the number it is played in,
        // so 5 in 4 is 5 + 4 x 256 = 1029.
        EXPECT_EQ(o.note.dm, 5 | (4 << 8)) << "the last note is included";
        EXPECT_EQ(o.note.d, 4);
        if (i > 0 && i < 4) {
            EXPECT_EQ(o.note.p, -2) << "below the lowest note with stems down";
        }
        if (i < 4) {
            EXPECT_EQ(o.note.b_rt, 3 + i) << "beamed on to the next";
        }
    }
}

TEST_F(Objectcommands, TupletToolAsksThenFills)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 4).note.s = 1;
    note(r, 300, 2, 4).note.s = 1;
    open();
    select({{1, 3}, {1, 2}});
    int asked = 0;
    // The runner stands in for showing the dialog: it gets the form, reads or sets its fields and
    // returns the button pressed. An unexpected dialog is rejected, so the test fails on its
    // checks and does not wait for a user.
    TMDIChild::dialogrunner = [&](QDialog &d) {
        ++asked;
        auto *form = dynamic_cast<TFormTuplet *>(&d);
        if (!form) return int(QDialog::Rejected);
        EXPECT_EQ(form->tupletnumber(), 3);
        EXPECT_EQ(form->tupletspan(), 2);
        EXPECT_TRUE(form->beamed()) << "quavers are beamed";
        form->settupletnumber(4);
        return int(QDialog::Accepted);
    };
    tbtupletClick(*w);
    // The runner is a static member and the lambda holds a reference to the local variable asked,
    // so it is cleared before that variable goes out of scope.
    TMDIChild::dialogrunner = nullptr;
    EXPECT_EQ(asked, 1);
    // The right-hand note is not part of the tuplet here, so four notes need three new ones: the
    // first is already there. The span stays at the 2 the dialog offered, which gives dm 4 + 2 x
    // 256 = 516.
    EXPECT_EQ(r.nobj, 6) << "three notes put between the two";
    EXPECT_EQ(r.objects[2].note.dm, 4 | (2 << 8));
}

TEST_F(Objectcommands, TremoloBeamsAndGeneralAttributesAskThroughTheirDialogs)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 3);
    note(r, 200, 2, 3);
    open();
    select({{1, 2}, {1, 3}});
    TMDIChild::dialogrunner = [](QDialog &d) {
        if (auto *form = dynamic_cast<TTremulobeams *>(&d)) {
            form->setbeamcount(2);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    acbeamtremuloExecute(*w);
    EXPECT_EQ(r.objects[2].note.b_rt, 3);
    EXPECT_TRUE(r.objects[3].note.btrem);
    EXPECT_EQ(r.objects[3].note.tbars, 2);

    select({{1, 2}});
    TMDIChild::dialogrunner = [](QDialog &d) {
        if (auto *form = dynamic_cast<TGlobalAttForm *>(&d)) {
            form->rgGlobal->itembutton(0)->click();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    acsetGAExecute(*w);
    TMDIChild::dialogrunner = nullptr;
    EXPECT_TRUE(r.objects[2].gaset & gaglobal);
    // Only the selected note gets the flag; its neighbour on the same stave must stay as it was.
    EXPECT_FALSE(r.objects[3].gaset & gaglobal);
}

// The dialog offers the most tremolo beams a beam-tremolo note of either
// chord has, not the first selected note's own count.
TEST_F(Objectcommands, TremoloBeamsOfferTheLargestCountOfBothChords)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 3);
    note(r, 100, 2, 3).note.tbars = 4;   // no beam tremolo: its count is not offered
    note(r, 200, 2, 3);
    Tobjectrecord &tremolo = note(r, 200, 4, 3);
    tremolo.note.btrem = true;
    tremolo.note.tbars = 3;
    open();
    int offered = -1;
    TMDIChild::dialogrunner = [&offered](QDialog &d) {
        if (auto *form = dynamic_cast<TTremulobeams *>(&d)) offered = form->beamcount();
        return int(QDialog::Rejected);
    };
    // Objects 2 and 4 are selected, and neither has a tremolo count of its own. The 3 belongs to
    // object 5, which shares x 200 with object 4, so it is found only by looking through the whole
    // chord, whichever note was selected first.
    for (auto order : {std::pair{2, 4}, std::pair{4, 2}}) {
        select({{1, order.first}, {1, order.second}});
        // Set back for each pass, so that a dialog that never opens shows up as -1 and not as the
        // 3 left from the pass before.
        offered = -1;
        acbeamtremuloExecute(*w);
        EXPECT_EQ(offered, 3) << "selected " << order.first << " then " << order.second;
    }
    TMDIChild::dialogrunner = nullptr;
    int held3 = 0;
    for (int k = 1; k <= r.nobj; ++k) held3 += r.objects[k].typ == oknote && r.objects[k].note.btrem && r.objects[k].note.tbars == 3;
    EXPECT_EQ(held3, 1) << "Cancel changes nothing";
}

TEST_F(Objectcommands, TupletFillRefusalNamesTheNotesItWouldAdd)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 4);
    note(r, 150, 2, 4);
    open();
    select({{1, 2}, {1, 3}});
    Ttupletchoice five;
    five.count = 5; // 50 < 60
    EXPECT_FALSE(filltuplet(*w, five));
    EXPECT_TRUE(told("Not enough room to put in 4 notes."));
    EXPECT_EQ(r.nobj, 3);
}

TEST_F(Objectcommands, DynamicsStepWithinPppToFff)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &mark = add(r, oksymbol, 150, 140);
    open();
    // The sy codes are not in order of loudness: going softer from 138 leads to 159, and going
    // louder from 143 leads to 160. The ends 159 and 160 stay where they are, so simply adding or
    // subtracting one would be wrong there.
    const struct {
        uint8_t from;
        bool louder;
        uint8_t to;
    } cases[] = {{160, true, 160}, {159, false, 159}, {141, true, 142}, {138, false, 159}, {143, true, 160}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.from));
        r.objects[2].sy = c.from;
        focus(1, 2);
        if (c.louder) dynamiclouder(*w);
        else dynamicsofter(*w);
        EXPECT_EQ(r.objects[2].sy, c.to);
    }
    (void)mark;
    r.objects[2].sy = 50;
    focus(1, 2);
    dynamiclouder(*w);
    EXPECT_EQ(r.objects[2].sy, 50) << "not a dynamic";
}

TEST_F(Objectcommands, GeneralAttributesOverStavesThreeAndSevenAreOneStep)
{
    for (int s = 1; s <= 8; ++s) stave(60 + 80 * s);
    Tobjectrecord &t = add(*score.staves[3], oktext, 100, 300);
    t.text.tatt = taimmobile;
    add(*score.staves[7], oksymbol, 100, 620).sy = 50;
    open();
    select({{3, 2}, {7, 2}});
    const int32_t before = doc.journal.recordcount;
    const int groups[5] = {1, 2, 2, 0, 2}; // global set, immobile cleared
    setgeneralattributes(*w, groups);
    // There is one journal record for each stave from the first selected to the last, 7 - 3 + 1 =
    // 5, including staves 4 to 6, which have no selected object.
    EXPECT_EQ(doc.journal.recordcount - before, 5) << "staves 3 to 7 in one step";
    EXPECT_TRUE(score.staves[3]->objects[2].gaset & gaglobal);
    EXPECT_TRUE(score.staves[7]->objects[2].gaset & gaglobal);
    EXPECT_EQ(score.staves[3]->objects[2].text.tatt & (taglobal | taimmobile), taglobal)
        << "the text's own flags follow";
    int16_t s = 0;
    bool changed = false;
    // A single restore has to bring back both ends of the range and leave nothing more to undo.
    // That is what shows the five records to be one step.
    undorestore(doc, session, s, changed, true);
    EXPECT_FALSE(score.staves[3]->objects[2].gaset & gaglobal);
    EXPECT_FALSE(score.staves[7]->objects[2].gaset & gaglobal);
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Objectcommands, CurveAnchorsAndVisibility)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &a = add(r, okcurve, 100, 80);
    Tobjectrecord &b = add(r, okcurve, 150, 70);
    Tobjectrecord &c = add(r, okcurve, 200, 80);
    // The three anchors form a chain in both directions, 2 to 3 to 4, with 0 left at the outer
    // ends. The commands below start from one anchor and must reach the others through these
    // links.
    a.curve.c_rt = 3;
    b.curve.c_lf = 2;
    b.curve.c_rt = 4;
    c.curve.c_lf = 3;
    open();
    // The focus is on the middle anchor, so hiding has to follow the chain both ways. Showing is
    // then done from the first anchor, and the whole curve must again change as one.
    focus(1, 3);
    acVisibleExecute(*w);
    for (int k = 2; k <= 4; ++k) EXPECT_TRUE(r.objects[k].gaset & gainvisible) << k;
    focus(1, 2);
    acVisibleExecute(*w);
    for (int k = 2; k <= 4; ++k) EXPECT_FALSE(r.objects[k].gaset & gainvisible) << k;

    focus(1, 4);
    miCreateAnchorpointClick(*w);
    ASSERT_EQ(r.nobj, 5);
    EXPECT_EQ(r.objects[5].x, 220) << "20 units right of the last anchor";
    EXPECT_EQ(r.objects[4].curve.c_rt, 5);
    EXPECT_EQ(r.objects[5].curve.c_lf, 4);

    focus(1, 3);
    w->action(QStringLiteral("acDelFocusobject"))->trigger();
    ASSERT_EQ(r.nobj, 4);
    int anchors = 0;
    for (int k = 1; k <= r.nobj; ++k) anchors += r.objects[k].typ == okcurve;
    EXPECT_EQ(anchors, 3);
}

TEST_F(Objectcommands, MiddleAnchorDeletedLeavesATwoAnchorCurve)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &a = add(r, okcurve, 100, 80);
    Tobjectrecord &b = add(r, okcurve, 150, 70);
    Tobjectrecord &c = add(r, okcurve, 200, 80);
    a.curve.c_rt = 3;
    b.curve.c_lf = 2;
    b.curve.c_rt = 4;
    c.curve.c_lf = 3;
    open();
    focus(1, 3);
    w->action(QStringLiteral("acDelFocusobject"))->trigger();
    ASSERT_EQ(r.nobj, 3);
    // Deleting object 3 moves the old object 4 down to index 3. The link to the right therefore
    // still reads 3 but now means the former last anchor, whose link back must change from 3 to 2.
    EXPECT_EQ(r.objects[2].curve.c_rt, 3);
    EXPECT_EQ(r.objects[3].curve.c_lf, 2);
}

TEST_F(Objectcommands, PedalPointsAddSortedAndDeleteToNone)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &line = add(r, okline, 100, 140);
    line.line.relx = 300;
    pedalwidth = 15;
    pedalheight = 10;
    open();
    focus(1, 2);
    miPedallingLineClick(*w);
    ASSERT_EQ(r.objects[2].line.ltyp, linepedal);
    EXPECT_EQ(r.objects[2].line.count, 0);
    addpedalpoint(*w, 250);
    addpedalpoint(*w, 180);
    ASSERT_EQ(r.objects[2].line.count, 2);
    // The points are counted from 1 and kept in rising x order, although 250 was added before 180.
    EXPECT_EQ(r.objects[2].line.pedpts[1], 180);
    EXPECT_EQ(r.objects[2].line.pedpts[2], 250);
    miPedallingLineClick(*w);
    EXPECT_EQ(r.objects[2].line.count, 2) << "converted again, the points stay";
    // A point is hit only within half the gap. With a gap of 15, for example, half is 7, so 258
    // misses the point at 250 while 252 finds it.
    const int width = r.objects[2].line.gap;
    deletepedalpoint(*w, 250 + width / 2 + 1);
    EXPECT_EQ(r.objects[2].line.count, 2) << "too far from the point";
    deletepedalpoint(*w, 252);
    deletepedalpoint(*w, 180);
    EXPECT_EQ(r.objects[2].line.count, 0);
    // The list is full at its size: further points are not added.
    for (int i = 0; i < 40; ++i) addpedalpoint(*w, 100 + i);
    EXPECT_EQ(r.objects[2].line.count, r.objects[2].line.pedpts.size());
}

TEST_F(Objectcommands, FocusNoteAccidentalsFromTheAddMenu)
{
    Tstaverecord &r = stave(100);
    note(r, 200, 0, 3);
    open();
    focus(1, 2);
    w->action(QStringLiteral("miQuartersharp"))->trigger();
    ASSERT_EQ(r.nobj, 3);
    // The accidental is a new object on the same stave and may shift the note's index, so the
    // index is read again from the session. The note's nalink then gives the index of its
    // accidental, with 0 for none.
    const int n = session.focusobject;
    ASSERT_EQ(r.objects[n].typ, oknote);
    const int a = r.objects[n].note.nalink;
    ASSERT_NE(a, 0);
    EXPECT_EQ(r.objects[a].typ, okaccidental);
    EXPECT_EQ(r.objects[a].acc.atyp, 3);
    focus(1, n);
    w->action(QStringLiteral("miThreequarterflat"))->trigger();
    EXPECT_EQ(r.nobj, 3) << "the accidental changes kind, no object is added";
    EXPECT_EQ(r.objects[a].acc.atyp, -4);
}

TEST_F(Objectcommands, AccidentalOnAFullStaveLeavesNoStep)
{
    Tstaverecord &r = stave(100);
    // The loop starts at nobj because a new stave is not empty; it stops when the stave holds
    // exactly maxobjects and has no place left for an accidental object.
    for (int i = r.nobj; i < maxobjects; ++i) note(r, 40 + i * 2, 0, 3);
    open();
    focus(1, 2);
    const std::string before = saved();
    const int32_t steps = doc.journal.recordcount;
    EXPECT_FALSE(setnoteaccidental(*w, 1));
    EXPECT_EQ(doc.journal.recordcount, steps);
    EXPECT_EQ(saved(), before);
}

TEST_F(Objectcommands, DottedTieToggledTwiceIsPlain)
{
    Tstaverecord &r = stave(100);
    note(r, 200, 0, 3);
    open();
    for (const bool dotted : {true, false}) {
        focus(1, 2);
        miMaketiedottedClick(*w);
        EXPECT_EQ(bool(r.objects[2].note.tieatt & tiedotted), dotted);
    }
}

TEST_F(Objectcommands, ConvertToProperAccidentals)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &plain = add(r, okfulltext, 100, 60);
    plain.ftext.fstr = "Allegro";
    Tobjectrecord &chord = add(r, okfulltext, 200, 60);
    chord.ftext.fstr = "Bb and F#";
    open();
    focus(1, 2);
    const int32_t steps = doc.journal.recordcount;
    hooks.answers = {mryes};
    miConverttoproperaccidentalsClick(*w);
    EXPECT_TRUE(told("There are no 'b' or '#' characters to convert.\r\rAborting."));
    EXPECT_EQ(doc.journal.recordcount, steps);

    focus(1, 3);
    // The Abort comes after a Yes has already been given. Even so, neither a partly converted text
    // nor an undo step may remain.
    hooks.answers = {mryes, mrabort};
    miConverttoproperaccidentalsClick(*w);
    EXPECT_EQ(doc.journal.recordcount, steps) << "Abort leaves no step";
    EXPECT_EQ(std::string(r.objects[3].ftext.fstr), "Bb and F#");

    focus(1, 3);
    hooks.answers = {mryes, mryes};
    miConverttoproperaccidentalsClick(*w);
    // Only the small b and the # are replaced; the capital B is a note name and stays a letter.
    EXPECT_EQ(std::string(r.objects[3].ftext.fstr), std::string("B") + kFlat + " and F" + kSharp);
    // The transposable mark is kept twice, in the text's own flags and in the object's general
    // attributes, and the conversion has to set both.
    EXPECT_TRUE(r.objects[3].ftext.fatt & tatransposable);
    EXPECT_TRUE(r.objects[3].gaset & gatransposable);
}

TEST_F(Objectcommands, CentreTextAndQuickChange)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &t = add(r, okfulltext, 40, 60);
    t.ftext.fstr = "Title";
    open();
    focus(1, 2);
    centretextobject(*w);
    const int32_t width =
        musictextwidth(scorefontfont(score.scorefonts[r.objects[2].ftext.ffnt]), std::string("Title"));
    // The stored x is the left edge of the text, so half of the space left over goes before it: a
    // page 1000 wide and a text 200 wide would give 400.
    EXPECT_EQ(r.objects[2].x, (w->pageimage.width() - width) / 2);

    focus(1, 2);
    // An entry of blanks only counts as an emptied text and leads to a question. No keeps the
    // object, and Yes, given further down, removes it.
    hooks.inputanswers = {std::string("   ")};
    hooks.answers = {mrno};
    miEdittextClick(*w);
    EXPECT_EQ(r.nobj, 2) << "No keeps the object";
    focus(1, 2);
    hooks.inputanswers = {std::string("  ")};
    hooks.answers = {mryes};
    miEdittextClick(*w);
    EXPECT_EQ(r.nobj, 1);
}

// Ctrl+Enter with the focus open on a text and nothing pending centres it,
// as one undo step; with an insertion pending the text stays where it is.
TEST_F(Objectcommands, CtrlEnterCentresTheFocusText)
{
    Tstaverecord &voice = stave(100, true);
    stave(200);
    Tobjectrecord &t = add(voice, okfulltext, 40, 60);
    t.ftext.fstr = "Title";
    const int k = voice.nobj;
    open();
    const int32_t width =
        musictextwidth(scorefontfont(score.scorefonts[voice.objects[k].ftext.ffnt]), std::string("Title"));
    // The pending pass must come first. Once the text has been centred it would stand at the
    // centre in the other pass as well, and the check that it was left alone would fail.
    for (bool pending : {true, false}) {
        SCOPED_TRACE(pending);
        focus(1, k);
        session.inserting = pending;
        const int32_t steps = doc.journal.recordcount;
        w->FormKeyPress(13, kmctrl);
        session.inserting = false;
        EXPECT_EQ(voice.objects[k].x == (w->pageimage.width() - width) / 2, !pending);
        // Pending, Enter completes the insertion instead.
        if (!pending) EXPECT_EQ(doc.journal.recordcount, steps + 1);
    }
}

TEST_F(Objectcommands, AnyFontGoesToEverySelectedText)
{
    Tstaverecord &r = stave(100);
    add(r, okfulltext, 100, 60).ftext.fstr = "One";
    add(r, oktext, 200, 60).text.text = "Two";
    add(r, oksymbol, 300, 60).sy = 50;
    open();
    select({{1, 2}, {1, 3}, {1, 4}});
    // The runner that was set before is kept and put back after the command, so this test's own
    // one does not stay in place.
    std::function<int(QDialog &)> keep = TMDIChild::dialogrunner;
    TMDIChild::dialogrunner = [](QDialog &d) {
        auto &fonts = static_cast<QFontDialog &>(d);
        QFont f = fonts.currentFont();
        f.setPointSize(21);
        f.setUnderline(true);
        fonts.setCurrentFont(f);
        return int(QDialog::Accepted);
    };
    miChoosefromanyfontClick(*w);
    TMDIChild::dialogrunner = keep;
    // Both kinds of text store an index into the score's font table, in different fields. The same
    // index in both shows that they share one entry, whose size and style are checked next.
    const uint8_t n = r.objects[2].ftext.ffnt;
    EXPECT_EQ(r.objects[3].text.font, n);
    EXPECT_EQ(score.scorefonts[n].size, 21);
    EXPECT_TRUE(score.scorefonts[n].style & fontunderline);
    EXPECT_EQ(r.objects[4].sy, 50) << "a symbol is no text";
    EXPECT_TRUE(w->modified());
}

TEST_F(Objectcommands, TypedTextKeepsItsRightEndWhereTheNewWidthPutsIt)
{
    stave(100);
    open();
    w->setmode(emtext);
    session.tools.typedtext = "Andante";
    defaultfont.size = 20;
    // The positions are noted before the size changes, since the command moves them by the
    // difference of the two widths. If the text shrinks from 200 to 120, for example, both go 80
    // to the left and its right end moves with them.
    const QPoint caret = session.tools.textposition, tether = session.tools.tetherpoint;
    const int32_t wide = musictextwidth(scorefontfont(defaultfont), session.tools.typedtext);
    // Text that is no number gives size 12. As that is smaller than the 20 set above, this one
    // call also provides the narrower width needed for the position checks.
    settypedfontsize(*w, "large");
    EXPECT_EQ(defaultfont.size, 12) << "not a number";
    const int32_t narrow = musictextwidth(scorefontfont(defaultfont), session.tools.typedtext);
    ASSERT_LT(narrow, wide);
    EXPECT_EQ(session.tools.textposition.x(), caret.x() + narrow - wide);
    EXPECT_EQ(session.tools.tetherpoint.x(), tether.x() + narrow - wide);
    settypedfontsize(*w, "36");
    EXPECT_EQ(defaultfont.size, 36);
}

// A title typed above the first system of a page keeps within the page: the
// part above the top edge would be printed in the margin, cut off.
TEST_F(Objectcommands, TextTypedAboveThePageTopIsStoredWithinThePage)
{
    stave(40);
    open();
    for (const int y : {2, 30, 200}) {
        SCOPED_TRACE(y);
        Tstaverecord &r = *score.staves[1];
        const int before = r.nobj;
        // completetext ends in emmusic, so the text mode, the typed text and its position are set
        // afresh for each y.
        w->setmode(emtext);
        defaultfont.size = 24;
        session.tools.typedtext = "Sonatina";
        session.tools.textposition = QPoint(300, y);
        const int32_t height = textlineheight(scorefontfont(defaultfont));
        completetext(*w, true);
        ASSERT_EQ(r.nobj, before + 1);
        // All three titles go to x 300 on the same stave, and the newest is read as the last
        // object.
        const Tobjectrecord &o = r.objects[r.nobj];
        ASSERT_EQ(o.typ, okfulltext);
        EXPECT_EQ(o.ftext.fstr.str(), "Sonatina");
        // The typed position lies one line height below the stored y. With a height of 40, for
        // example, y 2 and 30 would come out negative and are held at 0, while 200 gives 160.
        EXPECT_EQ(o.y, std::max(0, y - height)) << "where typed, unless above the page";
        EXPECT_EQ(session.editmode, emmusic);
    }
}

} // namespace
