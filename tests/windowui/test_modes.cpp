// The window's edit modes: tool bar per mode, the set-mode substitutions,
// entry and teardown actions, command states and hints.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "editfixture.h"
#include "menushown.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/ui/toolsform.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QElapsedTimer>
#include <QCoreApplication>

namespace {

using namespace sv;

// Moves a window from one edit mode to another and checks what setmode() leaves behind: the
// session's current and previous mode, the tool bar shown, the action states, the hints and the
// page picture. Each test starts in Music mode with three staves drawn, enters a tool, inspects it
// and normally goes back to Music, where the tool's traces must be gone. The window is usually
// never shown, so visibility is asked in ways that do not depend on that. Dialogs are answered by
// a replaceable runner function, and globals such as the user level, paper colour and default font
// feed the code under test.
class Modes : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetviewstate(doc, session);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
        // The staves lie at 100, 250 and 400. The first object on each serves as the focus object
        // in the tests on moving and selecting.
        for (int s = 1; s <= 3; ++s) svtest::crotchetstave(score, 100 + 150 * (s - 1), 1, s == 1);
        score.scorepagecount = 1;
        session.currentstave = 1;
        doc.journal.levels = 5;
        undoopen(doc.journal);
        session.cursorx = 100;
        userlevel = 2;
        w = std::make_unique<TMDIChild>(QStringLiteral("a.svq"), owneddocument, ownedsession);
        w->resize(900, 700);
        ASSERT_TRUE(w->setuppageimage());
        w->drawall(1);
        // Asking for the mode that is already current only recolours the left bar, so another mode
        // is set first to make the entry into Music a real one.
        session.editmode = 0;
        w->setmode(emmusic);
    }
    void TearDown() override
    {
        // The window works on the document and the journal, so it goes before either is closed or
        // reset.
        w.reset();
        undoclose(doc.journal);
        // The runner is static and would otherwise answer the dialogs of later tests.
        TMDIChild::dialogrunner = nullptr;
        resetdrawstate();
        resetscore(doc, session);
    }
    std::vector<std::string> visiblebars() const
    {
        std::vector<std::string> names;
        // isHidden() tells whether the bar itself was hidden. isVisible() would be false for every
        // bar as long as the window has not been shown.
        for (QToolBar *b : {w->ToolBar1, w->toolbartext, w->ToolBarLine, w->ToolBarCurve, w->ToolBarHairpin,
                            w->toolbarMidiIn, w->ToolBarempty, w->toolbarblockactions})
            if (!b->isHidden()) names.push_back(b->objectName().toStdString());
        return names;
    }
};

TEST_F(Modes, EachModeShowsItsToolBarAndColoursTheLeftBar)
{
    // Indexed by mode number, 0 to 25. Mode 0 has an empty name because no bar is shown there.
    const char *bars[26] = {"",        "ToolBar1",      "ToolBarempty",   "ToolBarempty", "toolbarblockactions",
                            "ToolBar1", "ToolBar1",      "toolbartext",    "ToolBarempty", "ToolBarLine",
                            "ToolBarCurve", "ToolBarHairpin", "ToolBarempty", "ToolBar1",     "ToolBar1",
                            "ToolBarempty", "ToolBarempty", "ToolBar1",     "ToolBar1",     "ToolBar1",
                            "ToolBar1", "ToolBar1",      "ToolBarempty",   "ToolBarempty", "ToolBarempty",
                            "toolbarMidiIn"};
    // Modes missing from this map take the colour of ToolBar1, even where another bar is shown:
    // mode 3 shows the empty bar, yet its left bar has the colour of ToolBar1.
    const std::map<int, QToolBar *> leftbars = {{2, w->ToolBarempty},  {7, w->toolbartext},
                                                {9, w->ToolBarLine},   {10, w->ToolBarCurve},
                                                {11, w->ToolBarHairpin}, {25, w->toolbarMidiIn}};
    session.focusstave = 1;
    session.focusobject = 1;
    for (int m = 0; m < 26; ++m) {
        // Music is the mode the loop starts from and returns to, so asking for it here would be no
        // change of mode.
        if (m == emmusic) continue;
        w->setmode(uint8_t(m));
        ASSERT_EQ(session.editmode, m);
        const std::vector<std::string> shown = visiblebars();
        if (m == 0) {
            EXPECT_TRUE(shown.empty()) << "mode 0 shows no tool bar";
        } else {
            ASSERT_EQ(shown.size(), 1u) << m;
            EXPECT_EQ(shown[0], bars[m]) << m;
        }
        const auto it = leftbars.find(m);
        EXPECT_EQ(w->leftbarcolour, TMDIChild::toolbarcolour(it == leftbars.end() ? w->ToolBar1 : it->second)) << m;
        // Each mode is entered from Music and left to Music, so the previous mode must be the one
        // just visited.
        w->setmode(emmusic);
        EXPECT_EQ(session.editmode, emmusic) << "back from " << m;
        EXPECT_EQ(session.previouseditmode, m);
    }
    EXPECT_EQ(visiblebars(), std::vector<std::string>{"ToolBar1"});
    EXPECT_EQ(TMDIChild::toolbarcolour(w->ToolBarempty), 0x00FF00u) << "the empty bar is lime";
}

TEST_F(Modes, RequestingTheCurrentModeOnlyRecoloursTheLeftBar)
{
    w->setmode(emline);
    w->setmode(emmusic);
    ASSERT_EQ(session.previouseditmode, emline);
    // A marker no tool bar is expected to have, so the check that follows proves the colour was
    // set anew by the second request.
    w->leftbarcolour = 1;
    w->setmode(emmusic);
    EXPECT_EQ(w->leftbarcolour, TMDIChild::toolbarcolour(w->ToolBar1));
    EXPECT_EQ(session.previouseditmode, emline) << "no real change";
}

TEST_F(Modes, MusicRequestsThatGoBackToHeaderEditing)
{
    // Text entered from header editing with the cursor on the header stave.
    w->setmode(emhead);
    ASSERT_EQ(session.editmode, emhead);
    EXPECT_EQ(w->shownpage, 0) << "the header and footer view";
    // Stave 0 is the header stave. It is what sends the request for Music back to header editing
    // once the text tool ends.
    session.currentstave = 0;
    w->setmode(emtext);
    ASSERT_EQ(session.editmode, emtext);
    w->setmode(emmusic);
    EXPECT_EQ(session.editmode, emhead);

    // A view drag begun in footer editing returns to it.
    session.currentstave = 1;
    w->setmode(emmusic);
    w->setmode(emfoot);
    // The drag remembers where it began: the first request for Music ends the drag and returns to
    // the footer, and a second one is needed to leave the footer view.
    w->setmode(emdragging);
    w->setmode(emmusic);
    EXPECT_EQ(session.editmode, emfoot);
    w->setmode(emmusic); // from Foot: the view is left
}

TEST_F(Modes, LeavingHeaderEditingRestoresThePage)
{
    const QImage page = w->pageimage.image().copy();
    w->setmode(emhead);
    // A pixel is drawn into the header view; the page must come back without it, so leaving has to
    // restore the page and not keep the picture that was being edited.
    w->pageimage.canvas().setpixel(5, 5, 0x0000FF);
    w->setmode(emmusic);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(w->shownpage, 1);
    EXPECT_EQ(w->pageimage.image(), page);
}

TEST_F(Modes, TextToolTakesTheShortcutsAndGivesThemBack)
{
    // All four flag bits are set and their buttons pressed, so the test can see the tool clear
    // both the stored flags and the buttons.
    session.tools.textflags = 0x0F;
    w->showtextflagbuttons();
    ASSERT_TRUE(w->tbBoxed->isChecked());
    w->setmode(emtext);
    EXPECT_EQ(session.tools.textflags, 0);
    for (QToolButton *b : {w->tbGlobal, w->tbImmobile, w->tbtranspose, w->tbBoxed}) EXPECT_FALSE(b->isChecked());
    // The cursor is at x 100 and its stave at y 100, so the text starts 16 higher, at (100, 84).
    // The tether begins at the same point.
    EXPECT_EQ(session.tools.textposition, QPoint(100, 100 - 16)) << "above the cursor on its stave";
    EXPECT_EQ(session.tools.tetherpoint, session.tools.textposition);
    for (QAction *a : {w->FileSaveItem, w->PlaceAnotherSystem, w->PlaceClef, w->AppendNewSystem})
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    EXPECT_TRUE(w->actextmode->isChecked());
    EXPECT_FALSE(w->acSave->isEnabled());
    EXPECT_FALSE(svtest::shownenabled(w->acUndo));
    EXPECT_FALSE(w->acRedraw->isEnabled());
    // Kept to show that leaving the tool alters the picture, since the tether and the stave mark
    // drawn on entry have to go.
    const QImage during = w->pageimage.image().copy();
    w->setmode(emmusic);
    EXPECT_EQ(w->FileSaveItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(w->PlaceAnotherSystem->shortcut().isEmpty()) << "Ctrl+N is Append new system's alone";
    EXPECT_EQ(w->AppendNewSystem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(w->PlaceClef->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_NE(w->pageimage.image(), during) << "tether and stave mark removed";
    EXPECT_FALSE(w->actextmode->isChecked());
    EXPECT_TRUE(w->acSave->isEnabled());
}

// The hint a tool put up over the page goes when the tool ends.
TEST_F(Modes, AToolsHintGoesWithTheTool)
{
    userlevel = 1;
    // A tool tip needs a widget on the screen, so this test shows the window.
    w->show();
    for (const uint8_t mode : {emtext, emline, emcurve, emhairpin}) {
        SCOPED_TRACE(int(mode));
        w->setmode(mode);
        EXPECT_FALSE(w->ScrollBox1->toolTip().isEmpty());
        // Put up by hand instead of hovering, so that a tip is certain to be open when the tool
        // ends. Clearing the widget's hint text alone would not close it.
        QToolTip::showText(w->ScrollBox1->mapToGlobal(QPoint(20, 20)), w->ScrollBox1->toolTip(), w->ScrollBox1);
        ASSERT_TRUE(QToolTip::isVisible());
        w->setmode(emmusic);
        EXPECT_TRUE(w->ScrollBox1->toolTip().isEmpty());
        // The platform's tip fades out over a moment.
        QElapsedTimer clock;
        // Events must be handled while waiting, or the fade would not proceed; after three seconds
        // the wait is given up and the check below fails.
        clock.start();
        while (QToolTip::isVisible() && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(QToolTip::isVisible());
    }
}

TEST_F(Modes, ThicknessButtonsFollowTheDefaults)
{
    struct Case {
        uint8_t mode;
        int width;
        int down; // -1 none
    };
    // The line tool has buttons for 0 to 5 and the hairpin tool for 0 to 3, so widths 7 and 4 have
    // none. No button may be down then, yet the thickness in use is still 7 or 4.
    for (const Case c : {Case{emline, 2, 2}, Case{emline, 7, -1}, Case{emhairpin, 3, 3}, Case{emhairpin, 4, -1}}) {
        linewidth = uint8_t(c.width);
        w->setmode(c.mode);
        const bool line = c.mode == emline;
        // The count is kept beside the index because the index alone would hide a second pressed
        // button.
        int down = -1, count = 0;
        for (int i = 0; i < (line ? 6 : 4); ++i)
            if ((line ? w->tbLine[size_t(i)] : w->tbhairpin[size_t(i)])->isChecked()) down = i, ++count;
        EXPECT_EQ(down, c.down) << int(c.mode) << " width " << c.width;
        EXPECT_LE(count, 1);
        EXPECT_EQ(w->linethickness, c.width);
        w->setmode(emmusic);
    }
    curvedepth = 4;
    w->setmode(emcurve);
    EXPECT_TRUE(w->tbCurve[4]->isChecked());
    EXPECT_FALSE(w->tbvertcurve->isChecked());
    EXPECT_TRUE(w->tbsolidcurve->isChecked());
    EXPECT_EQ(w->curvethickness, 4);
    w->setmode(emmusic);
}

TEST_F(Modes, LeavingTheLineToolWithNoLineRedrawsThePage)
{
    const QImage page = w->pageimage.image().copy();
    w->setmode(emline);
    EXPECT_NE(w->pageimage.image(), page) << "stave marked, tether drawn";
    // The edit cursor is turned off before and after the mode change, so the final comparison
    // concerns only the stave mark and the tether.
    w->showeditcursor(false, false);
    w->setmode(emmusic);
    w->showeditcursor(false, false);
    EXPECT_EQ(w->pageimage.image(), page);
}

TEST_F(Modes, ToolsStartOnlyFromMusic)
{
    // Any mode but Music would do as the starting point. Each command has to leave it as it is,
    // while EnterMusicClick() further down is accepted and opens the way for the tools.
    w->setmode(emsaving);
    for (auto command : {&TMDIChild::acLinemodeExecute, &TMDIChild::acCurveExecute, &TMDIChild::acHairpinExecute,
                         &TMDIChild::acSymbolExecute, &TMDIChild::acBlockModeExecute, &TMDIChild::actextmodeExecute}) {
        (w.get()->*command)();
        EXPECT_EQ(session.editmode, emsaving);
    }
    w->EnterMusicClick();
    EXPECT_EQ(session.editmode, emmusic);
    w->acCurveExecute();
    EXPECT_EQ(session.editmode, emcurve);
    EXPECT_TRUE(w->acCurve->isChecked());
    w->setmode(emmusic);
    w->pushleftClick();
    EXPECT_EQ(session.editmode, emcompressing);
    w->setmode(emmusic);
    w->acBlockModeExecute();
    EXPECT_EQ(session.editmode, emblocksoon);
    EXPECT_EQ(w->labemptyhelp->text(), QStringLiteral("Block Tool: Drag a box around the objects to be selected."));
    w->setmode(emmusic);
    EXPECT_TRUE(w->labemptyhelp->text().isEmpty()) << "the help line goes with its bar";
}

TEST_F(Modes, ShapeDialogChoosesOrCancels)
{
    // The runner takes the place of running the dialog: it gets the form and its return value
    // counts as the dialog's result. Here it cancels, which must leave the mode alone and the
    // button up.
    TMDIChild::dialogrunner = [](QDialog &) { return int(QDialog::Rejected); };
    w->acShapeExecute();
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(w->dialogresult, mrcancel);
    EXPECT_FALSE(w->tbshape->isChecked());
    TMDIChild::dialogrunner = [](QDialog &d) {
        // The cast is to a reference, so a dialog of another type throws and fails the test.
        auto &form = dynamic_cast<TToolsform &>(d);
        form.white->setChecked(true);
        EXPECT_FALSE(form.shapebuttons[2]->isEnabled()) << "white erases only with solid shapes";
        // Choosing a shape also settles the dialog's result, which the runner hands back. Shape 3
        // and colour 1, for white, must then reach the window.
        form.choose(3);
        return d.result();
    };
    w->acShapeExecute();
    EXPECT_EQ(session.editmode, emdrawing);
    EXPECT_EQ(w->shapetype, 3);
    EXPECT_EQ(w->shapecolour, 1);
    EXPECT_TRUE(w->acShape->isChecked());
    EXPECT_TRUE(w->ScrollBox1->toolTip().startsWith(QStringLiteral("Circle"))) << "hint pair 566";
    w->setmode(emmusic);
}

TEST_F(Modes, MovingObjectRecordsUndoAtItsFirstMoveAndKeepsThePointer)
{
    session.focusstave = 2;
    session.focusobject = 1;
    // An unusual pointer is set beforehand, so that the check notices if entering the mode
    // replaces it.
    w->MainImage->setCursor(Qt::PointingHandCursor);
    w->setmode(emmovingobject);
    EXPECT_EQ(w->MainImage->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(session.tools.dragorigin, QPoint(150, 250));
    EXPECT_FALSE(canundo(doc.journal)) << "nothing recorded before the object moves";
    // The undo record belongs to the first step, not to entering the mode, so an object picked up
    // and not moved leaves nothing to undo.
    w->takemovestep();
    EXPECT_TRUE(canundo(doc.journal)) << "the focus system recorded";
    // The largest int means that no limit is in force. The first step replaces it with a bound
    // from the focus object, and returning to Music lifts it again.
    EXPECT_NE(w->moverect.right(), 2147483647) << "bounded by the focus object";
    w->setmode(emmusic);
    EXPECT_EQ(w->moverect.right(), 2147483647);
}

// The renderer wipes the stale copy of an outline drawn on coloured paper
// only while this window moves an object.
TEST_F(Modes, OnlyMovingAnObjectWipesItsStaleCopy)
{
    session.focusstave = 2;
    session.focusobject = 1;
    // The paper must be coloured for this rule to matter; the global is set back to white at the
    // end.
    papercolour = 0x80E0FF;
    const struct {
        uint8_t mode;
        bool wipes;
    } cases[] = {{emmovingobject, true}, {emmusic, false}, {emselecting, false}, {emmovingobject, true}};
    // Moving is listed twice so that the rule is seen to turn on again after being turned off.
    for (const auto &c : cases) {
        w->setmode(c.mode);
        EXPECT_EQ(wipesdraggedcopy(editcolour), c.wipes) << int(c.mode);
    }
    w->setmode(emmusic);
    papercolour = 0xFFFFFF;
}

TEST_F(Modes, SelectingStartsWithTheFocusObject)
{
    // Counts the page's pixels in the selection colour. Both values are cut to 24 bits, so a
    // difference in the top byte does not matter.
    const auto highlighted = [this] {
        const Canvas &c = w->pageimage.canvas();
        int n = 0;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) n += (c.pixel(x, y) & 0xFFFFFF) == (selectingcolour & 0xFFFFFF);
        return n;
    };
    session.focusstave = 3;
    session.focusobject = 1;
    w->setmode(emselecting);
    EXPECT_EQ(session.selectioncount, 1);
    EXPECT_EQ(w->selectionanchorstave, 3);
    EXPECT_FALSE(w->acCrossStaveBeam->isEnabled());
    // Asks whether the button would appear if the window were shown, which is the useful question
    // for a window that is not.
    EXPECT_FALSE(w->tbslur->isVisibleTo(w.get()));
    ASSERT_GT(highlighted(), 0);
    w->setmode(emmusic);
    EXPECT_EQ(session.selectioncount, 0);
    EXPECT_EQ(highlighted(), 0) << "back in Music the selection is drawn in ink again";
}

TEST_F(Modes, PreviewCommandStates)
{
    w->setmode(empreview);
    // In preview the command and its button describe the way back, and return to their usual
    // wording when Music is entered.
    EXPECT_EQ(w->acPreview->text(), QStringLiteral("Close pre&view"));
    EXPECT_TRUE(w->tbpreview->isChecked());
    EXPECT_EQ(w->tbpreview->toolTip(), QStringLiteral("Return to normal view"));
    EXPECT_FALSE(w->acHeadFoot->isEnabled());
    w->setmode(emmusic);
    EXPECT_EQ(w->acPreview->text(), QStringLiteral("Pre&view"));
    EXPECT_FALSE(w->tbpreview->isChecked());
    EXPECT_TRUE(w->tbexplain0->isEnabled());
    w->setmode(emmovingobject);
    EXPECT_FALSE(w->tbexplain0->isEnabled());
    w->setmode(emmusic);
}

TEST_F(Modes, NavigationCommandsFollowTheCursorStave)
{
    // Staves 1-2 one system, 3 the next; stave 3 on page 2.
    score.staves[3]->pagen = 2;
    // The page count is raised together with the stave's page, as the paging commands depend on
    // there being a second page.
    score.scorepagecount = 2;
    session.currentstave = 1;
    w->updatenavigationactions();
    EXPECT_TRUE(svtest::shownenabled(w->acNextpage));
    EXPECT_FALSE(svtest::shownenabled(w->acPrevPage));
    EXPECT_FALSE(svtest::shownenabled(w->acTop));
    EXPECT_TRUE(svtest::shownenabled(w->acEnd));
    EXPECT_TRUE(svtest::shownenabled(w->acDelsystem));
    // A system can be sent on to the next page from page 1 but not back, and the reverse holds on
    // page 2, so the two commands swap with the cursor's page.
    EXPECT_TRUE(svtest::shownenabled(w->acMoveLastDown));
    EXPECT_FALSE(svtest::shownenabled(w->acMoveFirstUp));
    EXPECT_TRUE(svtest::shownenabled(w->acsound));
    // Stave 3 is the last one and stands on the last page, so the commands leading forward go off
    // and those leading back come on.
    session.currentstave = 3;
    w->updatenavigationactions();
    EXPECT_FALSE(svtest::shownenabled(w->acNextpage));
    EXPECT_TRUE(svtest::shownenabled(w->acPrevPage));
    EXPECT_FALSE(svtest::shownenabled(w->acEnd));
    EXPECT_FALSE(svtest::shownenabled(w->acMoveLastDown));
    EXPECT_TRUE(svtest::shownenabled(w->acMoveFirstUp));
    w->setmode(emline);
    w->updatenavigationactions();
    EXPECT_FALSE(svtest::shownenabled(w->acPrevPage)) << "only in Music";
    w->setmode(emmusic);
}

TEST_F(Modes, HintsByUserLevel)
{
    // Level 3 suppresses the tool hints while level 4 shows them, so the rule is not a simple
    // threshold.
    userlevel = 3;
    w->showhintpair(530);
    EXPECT_FALSE(w->hintsshown);
    EXPECT_TRUE(w->ScrollBox1->toolTip().isEmpty());
    userlevel = 4;
    w->showhintpair(530);
    EXPECT_TRUE(w->hintsshown);
    EXPECT_TRUE(w->ScrollBox1->toolTip().startsWith(QStringLiteral("Line tool")));
    EXPECT_TRUE(w->ScrollBox1->toolTip().endsWith(QStringLiteral("to finish.")));
    // At level 4 this does more than stay silent: the hint shown by the call before is turned off.
    w->showmodehint(540);
    EXPECT_FALSE(w->hintsshown) << "mode hints are for levels 1 and 2";
    userlevel = 2;
    w->setmode(emhairpin);
    EXPECT_TRUE(w->ScrollBox1->toolTip().startsWith(QStringLiteral("Hairpin tool")));
    w->setmode(emmusic);
    EXPECT_FALSE(w->hintsshown) << "Music turns them off";
    // The beginner timer stops itself above level 1.
    w->TimerNovice->start();
    w->TimerNoviceTimer();
    EXPECT_FALSE(w->TimerNovice->isActive());
    userlevel = 1;
    // An opened score gets the general beginner's hint.
    w->TimerNovice->start();
    w->TimerNoviceTimer();
    EXPECT_TRUE(w->TimerNovice->isActive());
    EXPECT_TRUE(w->hintsshown);
    EXPECT_TRUE(w->ScrollBox1->toolTip().startsWith(QStringLiteral("Music mode: click a stave")))
        << w->ScrollBox1->toolTip().toStdString();
    // A new score is led step by step: its first stave has a note but no clef.
    isnewscore = true;
    w->TimerNoviceTimer();
    EXPECT_TRUE(w->hintsshown);
    EXPECT_TRUE(w->ScrollBox1->toolTip().startsWith(QStringLiteral("The first stave has no clef")))
        << w->ScrollBox1->toolTip().toStdString();
    isnewscore = false;
    // Both are passed to the handler to be filled in; the test reads only the colour.
    bool canshow = false;
    TMDIChild::Thintinfo info;
    w->showhinthandler(w->ScrollBox1, canshow, info);
    EXPECT_EQ(info.colour, 0x00FF00u) << "green over the page for beginners";
    userlevel = 2;
    w->showhinthandler(w->ScrollBox1, canshow, info);
    EXPECT_EQ(info.colour, 0x80FFFFu);
}

// A size is typed into the size box and used as it is typed; leaving the
// box with no number in it puts back the number it held.
TEST_F(Modes, TheSizeBoxTakesATypedSize)
{
    QComboBox *box = w->Combofontsizes;
    ASSERT_TRUE(box->isEditable());
    QLineEdit *edit = box->lineEdit();
    // Sends one key event per character straight to the edit field, so the value is taken up after
    // each key and no real keyboard focus is needed.
    const auto type = [edit](const QString &text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
    };
    defaultfont.size = 12;
    box->setEditText(QStringLiteral("14"));
    // These are sent by hand, as a window that is not shown gets no focus of its own. Leaving the
    // box is what restores its number.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &in);
    edit->clear();
    type(QStringLiteral("19"));
    EXPECT_EQ(defaultfont.size, 19) << "a size missing from the list";
    QCoreApplication::sendEvent(edit, &out);
    EXPECT_EQ(box->currentText(), QStringLiteral("19"));

    QCoreApplication::sendEvent(edit, &in);
    edit->clear();
    // The letters leave the size at 19, and the focus event that follows has to replace them in
    // the box with that number.
    type(QStringLiteral("abc"));
    EXPECT_EQ(defaultfont.size, 19) << "no number, no change";
    QCoreApplication::sendEvent(edit, &out);
    EXPECT_EQ(box->currentText(), QStringLiteral("19"));

    // Return confirms it and the keys go back to the page; the page does
    // not take that Return as the end of the text being typed.
    w->setmode(emtext);
    const int offered = box->count();
    QCoreApplication::sendEvent(edit, &in);
    edit->clear();
    type(QStringLiteral("24"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    EXPECT_EQ(defaultfont.size, 24);
    EXPECT_EQ(session.editmode, emtext);
    EXPECT_EQ(box->count(), offered) << "nothing added to the list";
}

TEST_F(Modes, TextToolBarFontLists)
{
    QStringList offered;
    for (int k = 0; k < w->Combofontsizes->count(); ++k) offered << w->Combofontsizes->itemText(k);
    EXPECT_EQ(offered.join(' '), QStringLiteral("6 7 8 9 10 11 12 13 14 15 16 17 18 20 22 24 26 28 30 32 34 36 40 50"));
    // The list is replaced by two known names, so the result does not depend on the fonts
    // installed on the computer.
    w->comboFonts->clear();
    w->comboFonts->addItems({QStringLiteral("Arial"), QStringLiteral("Courier New")});
    defaultfont.name = "No Such Font";
    // The 24 sizes offered have no 19, so it must be added, and in numerical order: its neighbours
    // have to be 18 and 20.
    defaultfont.size = 19;
    defaultfont.style = fontitalic;
    // In lyric mode the setup also copies the default font to the lyric tool.
    w->lyricmode = true;
    w->setupcomboboxesintoolbar();
    EXPECT_EQ(w->comboFonts->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(w->Combofontsizes->currentText(), QStringLiteral("19"));
    const int i = w->Combofontsizes->currentIndex();
    EXPECT_EQ(w->Combofontsizes->itemText(i - 1), QStringLiteral("18"));
    EXPECT_EQ(w->Combofontsizes->itemText(i + 1), QStringLiteral("20"));
    EXPECT_TRUE(w->tbItalic->isChecked());
    EXPECT_FALSE(w->tbBold->isChecked());
    EXPECT_EQ(session.tools.lyricfont.size, 19) << "the lyric tool takes the default font";
    defaultfont.name = "Courier New";
    w->setupcomboboxesintoolbar();
    EXPECT_EQ(w->comboFonts->currentText(), QStringLiteral("Courier New"));
    // The setup has now run twice with size 19, and 24 + 1 = 25 shows that the second run found
    // the entry instead of adding another.
    EXPECT_EQ(w->Combofontsizes->count(), 25) << "19 added once";
    // Without Arial on the computer, the face its texts are drawn in.
    w->comboFonts->clear();
    w->comboFonts->addItems({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    // Neither name is in the list, so both must end on the family that fontfamilyfor() gives for
    // drawing, which keeps the box in agreement with the page.
    for (const char *name : {"Arial", "No Such Font"}) {
        defaultfont.name = name;
        w->setupcomboboxesintoolbar();
        EXPECT_EQ(w->comboFonts->currentText(), fontfamilyfor(name)) << name;
    }
}

} // namespace
