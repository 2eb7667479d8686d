// The Page menu's dialogs run from the score window: the page layout, the
// layout change and cut-off choices it leads to, page numbering and the
// vertical spacing of a page.
#include "windowfixture.h"

#include "dialogs/cutoffwhere.h"
#include "dialogs/layoutchange.h"
#include "dialogs/pagenumform.h"
#include "dialogs/vertjust.h"
#include "documents/readwrite.h"
#include "layout/objectextents.h"
#include "model/undo.h"
#include "layout/undorestore.h"
#include "print/ui/pagelayoutdialog.h"
#include "services/mydialoglib.h"
#include "services/ui/dialogkit.h"
#include "services/ui/radiogroup.h"
#include "window/commands_page.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include <functional>

namespace {

using namespace sv;

// Tests here work on the real dialog objects. A step installed with answer stands in for the user,
// the menu item is triggered, and the score, the modified flag and the journal show what the
// command made of the dialog's result.
class Pagedialogs : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        // The runner is static and would outlast the test, along with any references its lambda
        // holds to the test's locals.
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    void trigger(const char *name) { window->action(QString::fromLatin1(name))->trigger(); }
    // The score as saved, without the file header's machine details.
    std::string saved()
    {
        const std::string text = writepreparedscoretext(score, "song.SVQ", Tsavescope::whole(score));
        // Everything before the word SCORE is dropped so that two texts can be compared for
        // equality. If the word were absent, substr would throw and the test would fail.
        return text.substr(text.find("SCORE "));
    }
    // Runs the dialog of the given class through the step, answering with result.
    template <class D> void answer(std::function<void(D &)> step, int result)
    {
        // The step and the result are captured by value because the runner is called only later,
        // after answer has returned.
        TMDIChild::dialogrunner = [step, result](QDialog &d) {
            // A dialog of another class is reported by its title and rejected, so an unexpected
            // dialog fails the test without being handed to the step.
            D *dialog = dynamic_cast<D *>(&d);
            EXPECT_NE(dialog, nullptr) << d.windowTitle().toStdString();
            if (!dialog) return int(QDialog::Rejected);
            step(*dialog);
            return result;
        };
    }
};

// Each case starts from the same Letter page and a fresh journal. A change must set the modified
// flag and leave exactly one step; a cancelled or unchanged dialog must do neither.
TEST_F(Pagedialogs, PageLayoutOkIsOneUndoStepAndCancelLeavesTheScoreAsItWas)
{
    stave(100);
    extents();
    open();
    struct Case {
        const char *what;
        std::function<void(TPageLayout2 &)> step;
        int result;
        // The expected size is in inches, so A5 is converted from millimetres: 148 / 25.4 is about
        // 5.83.
        double width, height;
        bool changed;
    };
    const Case cases[] = {
        {"A5", [](TPageLayout2 &d) { d.rgPaper->itembutton(2)->click(); }, mrok, 148 / 25.4, 210 / 25.4, true},
        {"US Legal", [](TPageLayout2 &d) { d.rgPaper->itembutton(9)->click(); }, mrok, 8.5, 14, true},
        {"margin", [](TPageLayout2 &d) {
             // Setting the text from code does not make a QLineEdit report that editing has
             // finished, so readboxes is called to take the value in.
             d.edTop->setText(QStringLiteral("1"));
             d.readboxes();
         }, mrok, 8.5, 11, true},
        {"cancelled", [](TPageLayout2 &d) { d.rgPaper->itembutton(2)->click(); }, mrcancel, 8.5, 11, false},
        {"unchanged", [](TPageLayout2 &) {}, mrok, 8.5, 11, false},
    };
    for (const Case &c : cases) {
        // The set-up is written afresh for every case, since an earlier one may have left another
        // paper size or margin behind.
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
        window->setmodified(false);
        resetundo(doc);
        doc.journal.levels = 20;
        undoopen(doc.journal);
        // Taken after the reset, so it shows the score just as the dialog finds it.
        const std::string before = saved();
        answer<TPageLayout2>(
            [&c](TPageLayout2 &d) {
                EXPECT_TRUE(d.windowTitle().startsWith("Layout setup for ")) << d.windowTitle().toStdString();
                d.show();
                c.step(d);
            },
            c.result);
        trigger("PageLayoutitem");
        EXPECT_NEAR(score.pagesetup.width, c.width, 1e-9) << c.what;
        EXPECT_NEAR(score.pagesetup.height, c.height, 1e-9) << c.what;
        EXPECT_EQ(window->modified(), c.changed) << c.what;
        EXPECT_EQ(canundo(doc.journal), c.changed) << c.what;
        if (!c.changed) {
            // Comparing the saved text covers the whole score, not just the page size checked
            // above.
            EXPECT_EQ(saved(), before) << c.what;
            continue;
        }
        EXPECT_NE(saved(), before) << c.what;
        undolaststep(doc, session);
        // Width shows that a paper change was undone and the top margin that a margin change was;
        // each changed case alters at least one of them.
        EXPECT_DOUBLE_EQ(score.pagesetup.width, 8.5) << c.what;
        EXPECT_DOUBLE_EQ(score.pagesetup.topm, 0.5) << c.what;
        EXPECT_FALSE(canundo(doc.journal)) << c.what << ": one step";
    }
}

// One command runs two dialogs in turn: the page layout, where a new stave size is picked, and
// then the layout change that this size leads to.
TEST_F(Pagedialogs, ANewStaveSizeFromThePageLayoutRelaysTheScore)
{
    stave(100);
    extents();
    open();
    std::vector<QString> titles;
    // The runner tells the dialogs apart by class and rejects any other, while the titles record
    // how many were opened and in what order.
    TMDIChild::dialogrunner = [&titles](QDialog &d) {
        titles.push_back(d.windowTitle());
        if (auto *layout = dynamic_cast<TPageLayout2 *>(&d)) {
            layout->show();
            // This button selects the stave size 0.15.
            layout->rbStave[8]->click();
            return int(mrok);
        }
        if (auto *change = dynamic_cast<TLayoutchange *>(&d)) {
            // More room: the staves are extended, the music stays.
            EXPECT_TRUE(change->grows());
            change->setchosenaction(2);
            return int(mrok);
        }
        return int(QDialog::Rejected);
    };
    const int32_t oldmaxx = score.staves[1]->maxx;
    trigger("Stavesizeitem");
    // The count is asserted before titles[1] is read, and it also rules out a third dialog.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], "Layout Change");
    EXPECT_DOUBLE_EQ(score.stavescale, 0.15);
    // Smaller staves give more units across the same paper: 7.5 inches are 960 units at 0.25 and
    // about 1600 at 0.15, so the stave end moves out by about 640.
    EXPECT_EQ(score.staves[1]->maxx, oldmaxx + usablepagewidth(score.pagesetup, 0.15) - usablepagewidth(score.pagesetup, 0.25));
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_DOUBLE_EQ(score.stavescale, 0.25);
    EXPECT_EQ(score.staves[1]->maxx, oldmaxx);
}

// Action 0, which the dialog starts with, means leaving things as they were. Confirming it must
// therefore restore the old page just as rejecting the dialog does.
TEST_F(Pagedialogs, AbandoningTheLayoutChangePutsTheOldPageBack)
{
    stave(100);
    extents();
    open();
    const Tpagesetup old = score.pagesetup;
    score.pagesetup.leftm = 0.25;
    for (const int result : {int(QDialog::Rejected), int(mrok)}) {
        answer<TLayoutchange>([](TLayoutchange &d) { EXPECT_EQ(d.chosenaction(), 0); }, result);
        // The quarter inch gained on the left makes the width 992 against 960, so the page counts
        // as wider and the layout question is asked.
        applylayoutwidth(*window, usablepagewidth(score.pagesetup, 0.25), usablepagewidth(old, 0.25), old, true);
        EXPECT_DOUBLE_EQ(score.pagesetup.leftm, 0.5) << result;
        // The call has just put the margin back to 0.5, so it is narrowed again for the second
        // result.
        score.pagesetup.leftm = 0.25;
    }
}

TEST_F(Pagedialogs, TheCutOffChoiceShortensOverhangingStaves)
{
    stave(100);
    extents();
    open();
    const Tpagesetup old = score.pagesetup;
    // The end at 900 fits the old width of 960 but not the new one.
    score.staves[1]->maxx = 900;
    // From 960 to 704 units: the clef fits, the stave's empty end does not.
    score.pagesetup.rightm = 2.5;
    // With 0.5 inch on the left and 2.5 on the right, 5.5 inches remain: 5.5 * 32 / 0.25 = 704.
    const int32_t newwidth = usablepagewidth(score.pagesetup, 0.25);
    ASSERT_EQ(newwidth, 704);
    answer<TCutoffWhere>([](TCutoffWhere &d) { d.rgCut->itembutton(1)->click(); }, mrok);
    applylayoutwidth(*window, newwidth, 960, old, true);
    // The end is pulled in to 5 units short of the edge, at 699.
    EXPECT_EQ(score.staves[1]->maxx, newwidth - 5);
}

// The largest size is the one at which the rightmost object plus 5 units just fills the printing
// width. The function is checked first, then the dialog's button.
TEST_F(Pagedialogs, LargestFillsThePrintingWidthWithTheWidestObject)
{
    stave(100);
    Tobjectrecord &bar = svtest::add(*score.staves[1], okbarline, 400, score.staves[1]->sy);
    extents();
    // The barline is shifted by the gap between its present right edge and 795, so the edge lands
    // there whatever the width of the drawn barline. Extents are worked out before this to measure
    // it, and again afterwards for the new place.
    bar.x = int16_t(bar.x + 795 - objectrightx(score, 1, 2, false));
    extents();
    ASSERT_EQ(objectrightx(score, 1, 2, false), 795);
    open();
    Tpagesetup p = score.pagesetup;
    p.leftm = p.rightm = 0.75;
    // Margins of 0.75 leave 7 inches of the 8.5, and 795 + 5 is 800 units, which gives 7 * 32 /
    // 800 = 0.28.
    EXPECT_DOUBLE_EQ(largeststavesize(score, p), 7.0 * 32 / 800);

    TPageLayout2 d;
    d.score = &score;
    d.setscoreloaded(true);
    d.setpagelayout(p);
    d.setstavesize(0.25);
    d.show();
    // A click on a disabled button has no effect, so the test stops here rather than fail later on
    // the size.
    ASSERT_TRUE(d.bbLargest->isEnabled());
    d.bbLargest->click();
    EXPECT_DOUBLE_EQ(d.stavesize(), 0.28);
    // The size found, 0.28, matches one of the fixed choices, and its button has to follow.
    EXPECT_TRUE(d.rbStave[2]->isChecked());
    EXPECT_FALSE(d.samplepicture().isNull());

    score.staves[1]->nobj = 0;
    TPageLayout2 empty;
    empty.setscoreloaded(true);
    empty.setpagelayout(p);
    empty.show();
    EXPECT_FALSE(empty.bbLargest->isEnabled());
}

// The options are not reset between the cases, so each row's expected values build on the row
// before. The aborted third row, for example, must still show what the second one stored.
TEST_F(Pagedialogs, PageNumberingStoresEveryValueOnOkOnly)
{
    stave(100);
    extents();
    open();
    // These starting values are what the first case has to keep, as it confirms the dialog
    // untouched.
    score.scoreoptions.withpn = true;
    score.scoreoptions.pnpos = 4;
    score.scoreoptions.startpage = 1;
    score.scoreoptions.pnstyle = 0;
    struct Case {
        std::function<void(TFormPageNum &)> step;
        int result;
        bool withpn;
        uint8_t pnpos, pnstyle, pnfstyle;
        uint16_t startpage;
        bool modified;
    };
    const Case cases[] = {
        {[](TFormPageNum &) {}, mrok, true, 4, 0, 0, 1, true},
        {[](TFormPageNum &d) {
             // The button index is not the stored value: button 4 of the position group stores 2.
             d.rgPosition->itembutton(4)->click();
             d.rgStyle->itembutton(3)->click();
             d.cbItalic->click();
             d.seFirst->setValue(5);
         },
         mrok, true, 2, 3, 2, 5, true},
        {[](TFormPageNum &d) { d.rgOnoff->itembutton(1)->click(); }, mrabort, true, 2, 3, 2, 5, false},
        {[](TFormPageNum &d) { d.rgOnoff->itembutton(1)->click(); }, mrok, false, 2, 3, 2, 5, true},
        // The first number is kept as typed or not taken at all, never wrapped.
        {[](TFormPageNum &d) { d.seFirst->setValue(-3); }, mrok, false, 2, 3, 2, 0, true},
        {[](TFormPageNum &d) { d.seFirst->setValue(70000); }, mrok, false, 2, 3, 2, 65535, true},
        {[](TFormPageNum &d) { d.seFirst->setValue(40000); }, mrok, false, 2, 3, 2, 40000, true},
    };
    for (const Case &c : cases) {
        // The flag is cleared each time so that it speaks for this dialog alone. OK sets it even
        // when no value was changed.
        window->setmodified(false);
        answer<TFormPageNum>(c.step, c.result);
        trigger("acPageNum");
        EXPECT_EQ(score.scoreoptions.withpn, c.withpn);
        EXPECT_EQ(score.scoreoptions.pnpos, c.pnpos);
        EXPECT_EQ(score.scoreoptions.pnstyle, c.pnstyle);
        EXPECT_EQ(score.scoreoptions.pnfstyle, c.pnfstyle);
        // The stored number is an unsigned 16-bit value: -3 ends as 0 and 70000 as 65535, while
        // 40000, beyond the signed range, is kept.
        EXPECT_EQ(score.scoreoptions.startpage, c.startpage);
        EXPECT_EQ(window->modified(), c.modified);
    }
}

// A dialog the window runs opens over the middle of the window's frame,
// whatever size its layout gives it.
TEST_F(Pagedialogs, TheWindowsDialogsOpenCentredOnIt)
{
    stave(100);
    extents();
    open();
    fitwindowsonshow();
    QWidget *main = window->window();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is put off the middle of the screen on purpose: its centre is at 5/8 of the width
    // and 7/12 of the height. A dialog centred on the screen instead would be noticed.
    main->setGeometry(area.x() + area.width() / 4, area.y() + area.height() / 6, area.width() * 3 / 4,
                      area.height() * 5 / 6);
    main->show();
    // The starting value is far outside the tolerance, so the test also fails if no dialog is run.
    QPoint offcentre(9999, 9999);
    TMDIChild::dialogrunner = [&](QDialog &d) {
        d.show();
        // The position is read while the dialog is shown, after its layout has given it its final
        // size, and both sides are measured with their frames.
        offcentre = d.frameGeometry().center() - main->frameGeometry().center();
        d.hide();
        return int(QDialog::Rejected);
    };
    trigger("acPageNum");
    // A few pixels are allowed for rounding when the sizes are halved.
    EXPECT_LE(offcentre.manhattanLength(), 4) << offcentre.x() << "," << offcentre.y();
}

TEST_F(Pagedialogs, VerticalSpacingRespacesThePageShownOnOk)
{
    stave(100);
    stave(200);
    stave(700);
    extents();
    open();
    const std::string before = saved();
    // The dialog opens with choice 1 selected, and answering no must leave the saved score
    // unchanged.
    answer<TVertJust>([](TVertJust &d) { EXPECT_EQ(d.rgSpacetype->itemindex(), 1); }, mrno);
    trigger("AdjustStaveverticalspacing1");
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(window->modified());

    answer<TVertJust>([](TVertJust &d) { d.rgSpacetype->itembutton(0)->click(); }, mryes);
    trigger("AdjustStaveverticalspacing1");
    // The outer staves at 100 and 700 set the range, so the middle one moves from 200 to (100 +
    // 700) / 2 = 400.
    EXPECT_EQ(score.staves[2]->sy, 400) << "halfway between the first and the last system";
    EXPECT_TRUE(window->modified());
}

} // namespace
