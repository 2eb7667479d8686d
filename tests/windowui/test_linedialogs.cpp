// The line, line legs, hairpin and curve dialogs and the uniform hairpin
// shapes run from the window: OK writes the answer as one undo step, Cancel
// leaves the saved score as it was.
#include "dialogfixture.h"

#include "dialogs/curvattdlg.h"
#include "dialogs/hairattrdlg.h"
#include "dialogs/hairpinform.h"
#include "dialogs/legdialog.h"
#include "dialogs/linedialog.h"
#include "dialogs/previewimage.h"
#include "frame/settingsstore.h"
#include "layout/undorestore.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "model/selection.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programsettings.h"
#include "services/ui/radiogroup.h"
#include "window/attributeedits.h"
#include "window/attributeedits_lines.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace sv;

// The fixture stave: two lines, three anchors of one curve, two hairpins.
enum { iline = 2, iline2, ianchor1, ianchor2, ianchor3, ihairpin, ihairpin2 };

// Drives the attribute dialogs through the window's own commands on a small score and compares
// what reaches the objects, the journal and the remembered settings. The fixture builds two staves
// and opens them. Most tests then select objects, or set the focus, and install an answer that
// fills the dialog and names the button to press. The answer has to be in place before the command
// runs, because the dialog comes up inside that command. Other tests build a dialog directly and
// read its controls. Score, session and preset lengths carry over between the cases of a table, so
// loops undo or reset what a case changed.
class Linedialogs : public svtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The enum values are places in this stave's object list, so the objects must be added in
        // enum order: lines at 2 and 3, anchors at 4 to 6, hairpins at 7 and 8. Adding anything in
        // between shifts the later numbers and makes the tests look at the wrong object.
        Tstaverecord &r = stave(100);
        for (int x : {60, 100}) {
            // Both lines start out equal, with thickness 1, leg 10 and ends 6. Tests that need
            // lines which differ change one of them themselves.
            Tlinedata &l = svtest::add(r, okline, x, r.sy - 30).line;
            l.relx = 80;
            l.ldep = 1;
            l.leg = 10;
            l.legdir = 1;
            l.wend = 6;
        }
        for (int k = 0; k < 3; ++k) {
            Tcurvedata &c = svtest::add(r, okcurve, 140 + 40 * k, r.sy + 30).curve;
            c.cdep = 1;
            // The anchors are chained by object number, with 0 for no neighbour. The first gets
            // left 0 and right 5, the middle one left 4 and right 6, the last left 5 and right 0.
            c.c_lf = uint8_t(k == 0 ? 0 : ianchor1 + k - 1);
            c.c_rt = uint8_t(k == 2 ? 0 : ianchor1 + k + 1);
        }
        for (int x : {260, 300}) {
            Thairpindata &h = svtest::add(r, okhairpin, x, r.sy + 40).hairpin;
            h.hwid = 60;
            h.high = 8;
            h.deep = 1;
        }
        // Only the second hairpin gets end volume 2. The first keeps the value it was created
        // with, so a selection of both has no common end volume.
        score.staves[1]->objects[ihairpin2].hairpin.hvol = 2;
        // The second stave gets no line, curve or hairpin. The uniform hairpin test relies on that
        // for its count of 0.
        stave(200);
        // Clefs carry their glyph, as a score read from a file does.
        for (int s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                if (Tobjectrecord &o = score.staves[s]->objects[k]; o.typ == okclef) o.sy = clefsymbolnumber(o.clef);
        extents();
        session.currentstave = 1;
        open();
    }
    void TearDown() override
    {
        DialogTest::TearDown();
    }
};

TEST_F(Linedialogs, OkWritesEverySelectedObjectAsOneUndoStep)
{
    // The install step prepares the dialog's answer before the command runs, and the check step
    // reads the objects after it.
    struct Okcase {
        const char *name;
        std::initializer_list<int> objects;
        std::function<void()> install;
        std::function<void()> check;
    };
    using C = Linedialogs;
    const Okcase cases[] = {
        {"one line: thickness 3, dashed 7/4, arrows at the right end", {iline},
         [] {
             // The line type is chosen before the dash sizes, since choosing a type can refill
             // both boxes, as the pedalling test shows. Thickness item 3 is stored as 3, but arrow
             // type and end count from 1 in the object: item 2 becomes arrow type 3 and item 3
             // becomes end 4.
             C::answer<TLineDialog>(
                 [](TLineDialog &d) {
                     choose(d.rglinethick, 3);
                     choose(d.rgLinetype, 1);
                     d.seseg->setValue(7);
                     d.seGap->setValue(4);
                     d.sbarrows->click();
                     choose(d.rgcompass, 2);
                     choose(d.rgEnd, 3);
                 },
                 [](TLineDialog &d) { return d.bbOK; });
         },
         [this] {
             const Tlinedata &l = object(iline).line;
             EXPECT_EQ(l.ldep, 3);
             EXPECT_EQ(l.ltyp, linedashed);
             EXPECT_EQ(l.seg, 7);
             EXPECT_EQ(l.gap, 4);
             EXPECT_EQ(l.arrowtype, 3);
             EXPECT_EQ(l.wend, 4);
             EXPECT_EQ(object(iline2).line.ldep, 1) << "the other line was not selected";
         }},
        {"two lines: legs kept while leg change is not allowed", {iline, iline2},
         [] {
             // The end is changed on purpose while the leg change box is unchecked. The thickness
             // must reach both lines, and the ends must stay at 6 although the dialog holds
             // another choice.
             C::answer<TLineDialog>(
                 [](TLineDialog &d) {
                     EXPECT_FALSE(d.cbLegChange->isChecked()) << "the legs agree";
                     choose(d.rglinethick, 5);
                     choose(d.rgEnd, 0);
                 },
                 [](TLineDialog &d) { return d.bbOK; });
         },
         [this] {
             for (int k : {iline, iline2}) {
                 EXPECT_EQ(object(k).line.ldep, 5);
                 EXPECT_EQ(object(k).line.wend, 6);
                 EXPECT_EQ(object(k).line.ltyp, linesolid);
             }
         }},
        {"two hairpins of different end volumes: thickness 5, volumes kept", {ihairpin, ihairpin2},
         [] {
             // Volumes 2 and the default differ, so the dialog has to report no change for the end
             // volume. Writing the thickness must then leave each hairpin its own volume.
             C::answer<THairattrdlg>(
                 [](THairattrdlg &d) {
                     EXPECT_EQ(d.endvolume(), endvolumenochange);
                     choose(d.rgthick, 5);
                 },
                 [](THairattrdlg &d) { return d.bbOK; });
         },
         [this] {
             EXPECT_EQ(object(ihairpin).hairpin.deep, 5);
             EXPECT_EQ(object(ihairpin2).hairpin.deep, 5);
             EXPECT_EQ(object(ihairpin).hairpin.hvol, endvolumenext);
             EXPECT_EQ(object(ihairpin2).hairpin.hvol, 2);
         }},
        {"one hairpin to fff", {ihairpin2},
         [] {
             // Item 8 is the last of the nine volumes, and it is stored as 3, so the item number
             // is not the stored code.
             C::answer<THairattrdlg>([](THairattrdlg &d) { choose(d.rgEndVol, 8); },
                                     [](THairattrdlg &d) { return d.bbOK; });
         },
         [this] { EXPECT_EQ(object(ihairpin2).hairpin.hvol, 3); }},
        {"the middle anchor of a curve: the whole curve follows", {ianchor2},
         [] {
             // Only the middle anchor is selected, yet all three must carry the new values. The
             // dotted and flat choices together set bits 1 and 4, which makes the attribute 5.
             C::answer<TCurvattDlg>(
                 [](TCurvattDlg &d) {
                     choose(d.rgthick, 4);
                     choose(d.rgDotted, 1);
                     choose(d.rgflat, 1);
                 },
                 [](TCurvattDlg &d) { return d.bbOK; });
         },
         [this] {
             for (int k : {ianchor1, ianchor2, ianchor3}) {
                 EXPECT_EQ(object(k).curve.cdep, 4) << k;
                 EXPECT_EQ(object(k).curve.catt, 1 | 4) << k;
             }
         }},
    };
    // Taken once for the whole table: each case must come back to this same text, so a case that
    // is not fully undone also upsets those after it.
    const std::string original = saved();
    for (const Okcase &c : cases) {
        SCOPED_TRACE(c.name);
        window->setmode(emselecting);
        select(c.objects);
        c.install();
        // Counted before the command, so that the undo below can be shown to take the journal back
        // to exactly this length.
        const int32_t records = doc.journal.recordcount;
        acChgAttrExecute(*window);
        c.check();
        // Only growth is asked for, as a case may change up to three objects. The single undo that
        // follows shows that whatever was added belongs to one step.
        EXPECT_GT(doc.journal.recordcount, records);
        EXPECT_TRUE(window->modified());
        undolaststep(doc, session);
        EXPECT_EQ(saved(), original) << "one undo takes the whole answer back";
        EXPECT_EQ(doc.journal.recordcount, records);
        // Cleared so that the modified check of the next case cannot pass on a flag left over from
        // this one.
        window->setmodified(false);
    }
}

// Only a selection whose lines disagree about arrows is warned that the
// dialog starts in legs.
TEST_F(Linedialogs, MixedArrowsAreAnnouncedBeforeTheDialog)
{
    const struct {
        const char *name;
        std::initializer_list<int> objects;
        // 0 means no arrow, and other values are kinds of arrow. Kinds 3 and 1 differ but both
        // count as arrowed, so they give no warning, while 2 beside 0 does. In the last case the
        // line with 0 is not selected and does not count.
        uint8_t arrow1, arrow2;
        bool warned;
    } cases[] = {
        {"no arrows", {iline, iline2}, 0, 0, false},
        {"both arrowed", {iline, iline2}, 3, 1, false},
        {"one of two arrowed", {iline, iline2}, 2, 0, true},
        {"the arrowed line alone", {iline}, 2, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lines are set on every pass, since the values of the previous case are still in the
        // score.
        object(iline).line.arrowtype = c.arrow1;
        object(iline2).line.arrowtype = c.arrow2;
        window->setmode(emselecting);
        select(c.objects);
        // Aborting keeps the dialog from writing to the lines, so the message is all that the
        // command leaves to look at.
        answer<TLineDialog>([](TLineDialog &) {}, [](TLineDialog &d) { return d.Bbabort; });
        hooks.messages.clear();
        acChgAttrExecute(*window);
        if (c.warned) {
            // Asserted rather than expected, because the lines below read the first message and
            // there must be one.
            ASSERT_EQ(hooks.messages.size(), 1u);
            EXPECT_EQ(hooks.messages[0].heading, "Line change");
            EXPECT_EQ(hooks.messages[0].text,
                      "There are mixed arrows and heads in the lines selected. The dialog will start in legs.");
        } else {
            EXPECT_TRUE(hooks.messages.empty());
        }
    }
}

TEST_F(Linedialogs, CancelLeavesTheSavedScoreAsItWas)
{
    struct Cancelcase {
        const char *name;
        int object;
        std::function<void()> install;
    };
    using C = Linedialogs;
    const Cancelcase cases[] = {
        {"line", iline,
         [] {
             C::answer<TLineDialog>(
                 [](TLineDialog &d) {
                     choose(d.rglinethick, 4);
                     // The preset button changes several controls at once, so this covers a whole
                     // preset being dropped as well as a single choice.
                     d.bb8va->click();
                 },
                 [](TLineDialog &d) { return d.Bbabort; });
         }},
        {"hairpin", ihairpin,
         [] { C::answer<THairattrdlg>([](THairattrdlg &d) { choose(d.rgthick, 3); }, [](THairattrdlg &d) { return d.bbAbort; }); }},
        {"curve", ianchor1,
         [] {
             C::answer<TCurvattDlg>([](TCurvattDlg &d) { choose(d.rgEditorial, 1); },
                                    [](TCurvattDlg &d) { return d.bbCancel; });
         }},
    };
    // Nothing is undone between these cases. Each cancelled dialog must by itself leave the score
    // equal to this text.
    const std::string original = saved();
    for (const Cancelcase &c : cases) {
        SCOPED_TRACE(c.name);
        window->setmode(emselecting);
        select({c.object});
        c.install();
        const int32_t records = doc.journal.recordcount;
        acChgAttrExecute(*window);
        EXPECT_EQ(saved(), original);
        EXPECT_EQ(doc.journal.recordcount, records);
        EXPECT_FALSE(window->modified());
    }
}

TEST_F(Linedialogs, TheLineDialogFillsFromTheSelection)
{
    struct Fillcase {
        const char *name;
        std::initializer_list<int> objects;
        // Runs before the selection, and its change is never taken back, so the case that makes
        // the legs differ has to stay last.
        std::function<void()> differ;
        // The thickness group offers No change as soon as two lines are selected, even when they
        // agree. The leg change box starts checked for a single line or for legs that differ, and
        // unchecked for several lines with equal legs.
        bool thicknessnochange, legchange;
    };
    const Fillcase cases[] = {
        {"one line", {iline}, [] {}, false, true},
        {"two equal lines", {iline, iline2}, [] {}, true, false},
        {"two lines with different legs", {iline, iline2}, [this] { object(iline2).line.leg = 12; }, true, true},
    };
    for (const Fillcase &c : cases) {
        SCOPED_TRACE(c.name);
        c.differ();
        select(c.objects);
        TLineDialog d(score, session);
        d.show();
        EXPECT_EQ(nochangeitem(*d.rglinethick) >= 0, c.thicknessnochange);
        EXPECT_EQ(d.rgLinetype->itemcount(), 6) << "the line type keeps its No change";
        EXPECT_EQ(d.cbLegChange->isChecked(), c.legchange);
        // The lines share thickness 1 and ends 6 in all three cases, so the dialog shows these
        // values even where No change is on offer.
        EXPECT_EQ(d.linethickness(), 1);
        EXPECT_EQ(d.legends(), 6);
    }
}

TEST_F(Linedialogs, PedallingSetsLegsUpAtTheRightAndItsGapOutlivesAbort)
{
    pedalwidth = 15;
    pedalheight = 10;
    select({iline});
    TLineDialog d(score, session);
    d.show();
    // The dialog is put into arrows first, so that choosing the pedal type has a mode to leave.
    d.sbarrows->click();
    choose(d.rgLinetype, 4);
    EXPECT_FALSE(d.arrowsmode());
    EXPECT_EQ(d.legends(), 4);
    EXPECT_EQ(d.legdirection(), 2);
    // The gap comes from the remembered pedal width, 15, and the segment from the pedal height,
    // 10. The line itself is still solid and supplies neither.
    EXPECT_EQ(d.gapsize(), 15);
    EXPECT_EQ(d.segmentsize(), 10);
    EXPECT_EQ(d.leglength(), 10);
    EXPECT_EQ(d.lbgap->text(), QStringLiteral("Height (&Q)"));
    // The typed gap goes into the remembered pedal width even though the dialog is then aborted,
    // while the line in the score stays solid.
    d.seGap->setValue(22);
    d.Bbabort->click();
    EXPECT_EQ(pedalwidth, 22);
    EXPECT_EQ(object(iline).line.ltyp, linesolid);
    // The program's settings at exit carry it.
    const std::string ini = (dir.path() + "/settings.ini").toStdString();
    opensettings(ini, 1);
    savesettings(doc, {});
    closesettings();
    QFile f(QString::fromStdString(ini));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const qsizetype options = text.indexOf("[Options]");
    ASSERT_GE(options, 0);
    // The search begins at the section's own bracket, so the first newline followed by a bracket
    // is the next section. If there is none, the length -1 takes the rest of the text. The key is
    // thus looked for in this section alone.
    const qsizetype next = text.indexOf("\n[", options);
    EXPECT_TRUE(text.mid(options, next < 0 ? -1 : next - options).contains("Pedalwidth=22")) << text.toStdString();
}

// Only the first and second time bar and tuplet presets and plain lines
// remember their leg length; an 8va line's or a pedal mark's length is its own.
TEST_F(Linedialogs, PresetsRememberOnlyTheirOwnLegLength)
{
    const struct {
        const char *name;
        QPushButton *TLineDialog::*button;
        // 0 leaves the leg length as the preset set it; any other value is typed in after the
        // preset is clicked.
        int length;
        // The three remembered lengths expected afterwards. They start at 16, 16 and 15, so a
        // first time bar with length 18 gives 18, 16, 15, and the 8va mark with 12 changes none of
        // them.
        int bar12, tuplet, plain;
    } cases[] = {
        {"first time bar", &TLineDialog::bb1stbars, 18, 18, 16, 15},
        {"tuplets", &TLineDialog::bbTuplet, 21, 16, 21, 15},
        {"8va mark", &TLineDialog::bb8va, 12, 16, 16, 15},
        {"pedalling mark", &TLineDialog::bbpedal, 0, 16, 16, 15},
        {"no preset", nullptr, 23, 16, 16, 23},
    };
    pedalwidth = 15;
    pedalheight = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // These outlive the dialog, so every case has to start them afresh.
        bar12leglength = tupletleglength = 16;
        leglength = 15;
        window->setmode(emselecting);
        select({iline});
        answer<TLineDialog>(
            [c](TLineDialog &d) {
                // The preset is clicked first, so that the length typed next is the one in the box
                // when OK is pressed. A null button means that no preset is used.
                if (c.button) (d.*c.button)->click();
                if (c.length) d.seLeg->setValue(c.length);
            },
            [](TLineDialog &d) { return d.bbOK; });
        acChgAttrExecute(*window);
        EXPECT_EQ(bar12leglength, c.bar12);
        EXPECT_EQ(tupletleglength, c.tuplet);
        EXPECT_EQ(leglength, c.plain);
        undolaststep(doc, session);
    }
}

// A dashed line, right leg only, thickness 1, leg 15, dashes 5/5, legs down
// is laid level; any other line keeps its slope.
TEST_F(Linedialogs, OnlyTheLevelledDashShapeLosesItsSlope)
{
    const struct {
        const char *name;
        int leg;
        bool level;
    } cases[] = {{"leg 15", 15, true}, {"leg 14", 14, false}, {"the 8va preset's leg 10", 10, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A slope that is not zero is needed on each pass, or a levelled line could not be told
        // from one left alone.
        object(iline).line.rely = 12;
        window->setmode(emselecting);
        select({iline});
        answer<TLineDialog>(
            [c](TLineDialog &d) {
                // The preset supplies the dashed type and the other parts of the shape, so the leg
                // length alone decides. With 15 the slope goes from 12 to 0; with 14 or 10 it
                // stays 12.
                d.bb8va->click();
                d.seLeg->setValue(c.leg);
            },
            [](TLineDialog &d) { return d.bbOK; });
        acChgAttrExecute(*window);
        EXPECT_EQ(object(iline).line.ltyp, linedashed);
        EXPECT_EQ(object(iline).line.rely, c.level ? 0 : 12);
        undolaststep(doc, session);
    }
}

// The line tool's settings: what the dialog leaves at No change (0 for the
// dash values) keeps the tool's own.
TEST_F(Linedialogs, TheLineToolKeepsWhatTheDialogLeavesUnchanged)
{
    const struct {
        const char *name;
        std::function<void(TLineDialog &)> set;
        int thickness, style, segment, gap;
    } cases[] = {
        {"OK alone", [](TLineDialog &) {}, 2, linewavy, 6, 4},
        {"wiggly 9, thickness 3", [](TLineDialog &d) {
             choose(d.rglinethick, 3);
             choose(d.rgLinetype, 2);
             d.seseg->setValue(9);
         }, 3, linewavy, 9, 4},
        {"dashed 7/8", [](TLineDialog &d) {
             choose(d.rgLinetype, 1);
             d.seseg->setValue(7);
             d.seGap->setValue(8);
         }, 2, linedashed, 7, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The tool's own values are reset for each case, as OK writes into them. In the wiggly
        // case the gap is not touched in the dialog, so the result is segment 9 with the old gap
        // 4.
        window->linethickness = 2;
        window->linestyle = linewavy;
        window->dotspacing = 6;
        window->dotgap = 4;
        answer<TLineDialog>(c.set, [](TLineDialog &d) { return d.bbOK; });
        tblinechgattrClick(*window);
        EXPECT_EQ(window->linethickness, c.thickness);
        EXPECT_EQ(window->linestyle, c.style);
        EXPECT_EQ(window->dotspacing, c.segment);
        EXPECT_EQ(window->dotgap, c.gap);
    }
}

// The sizes shown for lines that differ are no pedal sizes of the user's.
TEST_F(Linedialogs, PedalLinesOpenedAndAbortedKeepThePedalSizes)
{
    for (int k : {iline, iline2}) {
        Tlinedata &l = object(k).line;
        l.ltyp = linepedal;
        // None of the notch sizes equals the remembered 15 and 10, so a dialog that stored the
        // sizes it merely shows would be noticed.
        l.seg = uint8_t(k == iline ? 12 : 14);
        l.gap = uint8_t(k == iline ? 18 : 20);
    }
    const struct {
        const char *name;
        std::initializer_list<int> objects;
    } cases[] = {{"two pedal lines of different notches", {iline, iline2}}, {"one pedal line", {iline2}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedalwidth = 15;
        pedalheight = 10;
        select(c.objects);
        TLineDialog d(score, session);
        d.show();
        // Nothing was typed here, unlike in the pedalling test, where a gap entered by hand is
        // kept after the same button.
        d.Bbabort->click();
        EXPECT_EQ(pedalwidth, 15);
        EXPECT_EQ(pedalheight, 10);
    }
}

TEST_F(Linedialogs, ModesArrowsAndPreview)
{
    select({iline});
    TLineDialog d(score, session);
    d.show();
    // Arrows with no end chosen take the arrows away.
    d.sbarrows->click();
    choose(d.rgcompass, 1);
    choose(d.rgEnd, 0);
    EXPECT_EQ(d.arrowkind(), 0);
    // Each mode shows the direction it showed last.
    choose(d.rgEnd, 1);
    d.sblegs->click();
    // One radio group serves both modes. Arrows were left at item 1 and legs are now set to item
    // 3, so switching back and forth must bring back 1 and then 3. Item 3 reads as leg direction
    // 4, since directions count from 1.
    choose(d.rgcompass, 3);
    d.sbarrows->click();
    EXPECT_EQ(d.rgcompass->itemindex(), 1);
    EXPECT_EQ(d.rgcompass->title(), QStringLiteral(" Arrow Type "));
    d.sblegs->click();
    EXPECT_EQ(d.rgcompass->itemindex(), 3);
    EXPECT_EQ(d.legdirection(), 4);
    // No change in the thickness shows plain grey.
    d.setlinethickness(127);
    d.drawpreview();
    const QImage grey = d.imshow->image();
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(grey.pixel(grey.width() / 2, 40) & 0xFFFFFF, 0xC0C0C0u);
    d.setlinethickness(2);
    d.drawpreview();
    EXPECT_NE(d.imshow->image().pixel(d.imshow->image().width() / 2, 30) & 0xFFFFFF, 0xC0C0C0u);
}

TEST_F(Linedialogs, HairpinEndVolumeOutsideTheCodesLeavesTheGroup)
{
    object(ihairpin).hairpin.hvol = 40;
    select({ihairpin});
    THairattrdlg d(score, session);
    // Item 3 is set before the dialog is shown. Volume 40 matches no item, so filling the dialog
    // has to leave this choice standing.
    d.rgEndVol->setitemindex(3);
    d.show();
    EXPECT_EQ(d.rgEndVol->itemindex(), 3);
    EXPECT_EQ(d.rgEndVol->itemcount(), 9) << "one hairpin: no No change";
    EXPECT_EQ(d.rgEndVol->columns(), 3);
}

TEST_F(Linedialogs, LegsOfTheFocusLineAreOneUndoStep)
{
    // This command works on the focus object and not on a selection, so the stave and object in
    // focus and the template are set by hand.
    session.inserttemplate = object(iline);
    session.focusstave = 1;
    session.focusobject = iline;
    bar12leglength = 16;
    const std::string original = saved();
    answer<Tlegdialog>(
        [](Tlegdialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Line Legs Dialog"));
            // The preset provides end 2. The direction and length are set after it, and item 1 is
            // stored as direction 2.
            d.bb2bar->click();
            choose(d.rgcompass, 1);
            d.seLength->setValue(21);
        },
        [](Tlegdialog &d) { return d.bbOK; });
    const int32_t records = doc.journal.recordcount;
    acLineLegsExecute(*window);
    const Tlinedata &l = object(iline).line;
    EXPECT_EQ(l.wend, 2);
    EXPECT_EQ(l.legdir, 2);
    EXPECT_EQ(l.leg, 21);
    EXPECT_EQ(bar12leglength, 21) << "a time-bar preset keeps its length";
    // A single line changes, so here the journal must grow by exactly one record.
    EXPECT_EQ(doc.journal.recordcount, records + 1);
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_EQ(saved(), original) << "undo puts the line's legs back";
}

TEST_F(Linedialogs, UniformHairpinsReportTheCountAndHalveTheMouth)
{
    struct Unifycase {
        const char *name;
        // Scope 0 is the current stave and 2 is all staves. The last case stays on stave 2, which
        // has no hairpins, and still reaches the two on stave 1.
        int stave, scope, mouth;
        const char *report;
    };
    const Unifycase cases[] = {
        {"this stave, mouth 7", 1, 0, 7, "2 hairpins adjusted."},
        {"a stave without hairpins", 2, 0, 10, "0 hairpins adjusted."},
        {"all staves, mouth 30", 2, 2, 30, "2 hairpins adjusted."},
    };
    for (const Unifycase &c : cases) {
        SCOPED_TRACE(c.name);
        session.currentstave = c.stave;
        hooks.messages.clear();
        answer<THairpinform>(
            [c](THairpinform &d) {
                d.seMouth->setValue(c.mouth);
                choose(d.rgScope, c.scope);
            },
            [](THairpinform &d) { return d.bbOK; });
        acUniformHairpinsExecute(*window);
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].heading, "Uniform hairpins");
        EXPECT_EQ(hooks.messages[0].text, c.report);
        // The mouth is remembered even when no hairpin was adjusted, as in the second case with
        // 10.
        EXPECT_EQ(hairpinmouth, c.mouth);
        // With nothing adjusted, the hairpins still have the height from the first case, 3, and
        // not half of 10. The stored height is half the mouth in whole numbers, so 7 gives 3 and
        // 30 gives 15.
        if (std::string(c.report) != "0 hairpins adjusted.") {
            EXPECT_EQ(object(ihairpin).hairpin.high, c.mouth / 2);
            EXPECT_EQ(object(ihairpin2).hairpin.high, c.mouth / 2);
        }
    }
}

TEST_F(Linedialogs, TheMenuItemsOpenTheirDialogs)
{
    struct Itemcase {
        const char *menu, *action, *title;
    };
    const Itemcase cases[] = {
        {"MItoolsOther", "acUniformHairpins", "Unify Hairpin Shapes"},
        {"pumHairpin", "acUniformHairpins", "Unify Hairpin Shapes"},
        {"pumline", "acLineLegs", "Line Legs Dialog"},
    };
    // Gives the line legs item a focus line to act on; the hairpin items do not depend on it.
    session.inserttemplate = object(iline);
    session.focusstave = 1;
    session.focusobject = iline;
    for (const Itemcase &c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.action);
        QMenu *m = window->menu(QString::fromLatin1(c.menu));
        ASSERT_NE(m, nullptr);
        QAction *a = window->action(QString::fromLatin1(c.action));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(m->actions().contains(a));
        QString shown;
        // Stands in for running the dialog: it notes the title and answers as if cancelled, so
        // nothing waits for input. It refers to a variable that ends with this pass, so each pass
        // installs its own before triggering the action. If no dialog comes up, the title stays
        // empty and the comparison fails.
        TMDIChild::dialogrunner = [&shown](QDialog &d) {
            shown = d.windowTitle();
            return int(QDialog::Rejected);
        };
        a->trigger();
        EXPECT_EQ(shown, QString::fromLatin1(c.title));
    }
}

} // namespace
