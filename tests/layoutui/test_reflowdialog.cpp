/*
 * Exercises the reflow dialog on three levels: the sums behind it, the form by itself, and the
 * form opened by the reflow engine. The form takes its schemes, stave sizes and page from the
 * caller and reports the choice through its result and chosenscheme. Modal dialogs block the test,
 * so whatever should happen inside one is queued on a zero timer beforehand and runs once the
 * dialog's event loop starts. Tests that go through reflowscore install the real forms first and
 * remove them afterwards.
 */
#include "documents/openscore.h"
#include "layout/reflowlib.h"
#include "layout/reflowbars.h"
#include "layout/ui/reflowdialog.h"
#include "layout/ui/titleerror.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/undo.h"
#include "services/ui/explainhelp.h"
#include "../model/scorebuilder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <cstring>
#include <QTimer>

namespace {

using namespace sv;

class Reflowdialog : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        // Letter-size upright page with half-inch margins on all four sides, which leaves 7.5
        // inches of width for music.
        score.pagesetup = Tpagesetup{8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    }
    Treflowbars bars;
};

TEST_F(Reflowdialog, StaveSizeSums)
{
    double in = 0;
    EXPECT_TRUE(parsestavesize("1/4", 0, in));
    EXPECT_DOUBLE_EQ(in, 0.25);
    // Unit 0 is inches and unit 1 millimetres. Blanks around the number are ignored, and 10 mm
    // comes out as exactly 0.3937, to four decimals.
    EXPECT_TRUE(parsestavesize(" 10 ", 1, in));
    EXPECT_DOUBLE_EQ(in, 0.3937);
    // Empty text, words, an unfinished fraction and division by zero are all refused rather than
    // read as some size.
    for (const char *bad : {"", "x", "1/", "1/0", "abc/2"}) EXPECT_FALSE(parsestavesize(bad, 0, in)) << bad;
    // A change of about 0.3% reads as none; 0.33 against 0.3 is a tenth more.
    EXPECT_EQ(stavesizechangetext(0.301, 0.3), "No change");
    EXPECT_EQ(stavesizechangetext(0.33, 0.3), "+10.0%");
    EXPECT_EQ(stavesizechangetext(0.27, 0.3), "-10.0%");
    EXPECT_EQ(reflowformheight(6), 420);
    EXPECT_EQ(reflowformheight(9), 460);
    // 8.5 x 11 less half-inch margins at a quarter-inch stave: 128 units an inch.
    EXPECT_EQ(usablewidthfor(score.pagesetup, 0.25), 128 * 7.5);

    Tpagesetup p{8.5, 11, 1, 2, 3, 4, 0, 0, 0, false, 0};
    swaporientation(p, 0);
    // Asking for the orientation the page already has changes nothing, so the margins are still in
    // their starting order for the next call.
    EXPECT_DOUBLE_EQ(p.width, 8.5);   // already portrait
    swaporientation(p, 1);
    EXPECT_DOUBLE_EQ(p.width, 11);
    // The margins turn clockwise with the page: left 4 goes to the top, top 1 to the right, right
    // 3 to the bottom and bottom 2 to the left. Turning back reverses this, so a round trip
    // restores all four.
    EXPECT_DOUBLE_EQ(p.topm, 4);
    EXPECT_DOUBLE_EQ(p.leftm, 2);
    EXPECT_DOUBLE_EQ(p.botm, 3);
    EXPECT_DOUBLE_EQ(p.rightm, 1);
    EXPECT_EQ(p.orientation, 1);
    swaporientation(p, 0);
    EXPECT_DOUBLE_EQ(p.topm, 1);
    EXPECT_DOUBLE_EQ(p.rightm, 3);
    EXPECT_DOUBLE_EQ(p.botm, 2);
    EXPECT_DOUBLE_EQ(p.leftm, 4);
}

TEST_F(Reflowdialog, NineSchemesAndTheCurrentOneSelected)
{
    TReflow form(score, bars);
    std::vector<std::string> texts;
    // Scheme 4 is 0.3 + 4 x 0.05 = 50% with 12 - 4 = 8 systems, and only this one is marked as
    // current.
    for (int i = 0; i < 9; ++i) texts.push_back(schemetext({0.3 + i * 0.05, 12 - i}, i == 4));
    form.currentstavesize = form.initialstavesize = 0.3;
    form.setschemes(texts);
    form.setextratext("Currently there are 8 systems");
    form.show();
    EXPECT_EQ(form.height(), 460);
    EXPECT_EQ(form.schemecount(), 9);
    // The form receives nothing but texts, so it finds the current scheme by its [*] mark. Schemes
    // count from 0.
    EXPECT_EQ(form.chosenscheme(), 4);
    EXPECT_EQ(form.schemecaption(4).toStdString(), "50% (&8 systems) [*]");
    form.selectscheme(1);
    EXPECT_EQ(form.chosenscheme(), 1);
}

TEST_F(Reflowdialog, StaveSizeEditing)
{
    TReflow form(score, bars);
    form.currentstavesize = form.initialstavesize = 0.3;
    form.showsizes(true);
    form.show();
    EXPECT_DOUBLE_EQ(form.projectedstavesize(), 0.3);
    form.editstavesize("1/4");
    EXPECT_DOUBLE_EQ(form.projectedstavesize(), 0.25);
    // 0.25 against the initial 0.3 is a sixth less.
    EXPECT_EQ(form.changetext().toStdString(), "-16.7%");
    form.editstavesize("x");
    EXPECT_EQ(form.changetext().toStdString(), "??");
    // Text that can't be read leaves the last good size in force.
    EXPECT_DOUBLE_EQ(form.projectedstavesize(), 0.25);
    form.editstavesize("0.301");
    // The change is measured from the initial 0.3. Measured from the previous 0.25 it would be
    // about +20%.
    EXPECT_EQ(form.changetext().toStdString(), "No change");
}

TEST_F(Reflowdialog, ProjectsFromThePageItIsGiven)
{
    // The open score stays upright; the form is handed a landscape page.
    TReflow form(score, bars);
    form.currentstavesize = form.initialstavesize = 0.3;
    // The page has to be replaced before show for the projection to start from it.
    form.scorepage = Tpagesetup{11, 8.5, 1, 1, 1, 1, 0, 0, 0, false, 0};
    form.show();
    EXPECT_DOUBLE_EQ(form.projectedpage().width, 11);
    EXPECT_DOUBLE_EQ(form.projectedpage().height, 8.5);
    EXPECT_DOUBLE_EQ(score.pagesetup.width, 8.5) << "the open score's page is left alone";
}

TEST_F(Reflowdialog, AbortAndOkResults)
{
    for (const char *button : {"&Abort", "&OK"}) {
        TReflow form(score, bars);
        form.setschemes({"40% (&3 systems)", "60% (&2 systems) [*]"});
        // Queued before exec, which does not return until the dialog closes.
        QTimer::singleShot(0, &form, [&] {
            for (QPushButton *b : form.findChildren<QPushButton *>())
                if (b->text() == QString::fromLatin1(button)) b->click();
        });
        const int result = form.exec();
        // Abort ends with 3, not with Qt's usual 0 for a rejected dialog, and Escape must give the
        // same result.
        EXPECT_EQ(result, std::string(button) == "&OK" ? 1 : 3);
        EXPECT_EQ(form.chosenscheme(), 1);
    }
    TReflow form(score, bars);
    form.setschemes({"40% (&3 systems)", "60% (&2 systems) [*]"});
    QTimer::singleShot(0, &form, [&] { form.reject(); });
    EXPECT_EQ(form.exec(), 3) << "Escape aborts";
}

// Explain puts the dialog in its what's-this mode, on the primary monitor
// only; Escape leaves it.
TEST_F(Reflowdialog, ExplainEntersTheHelpModeOnThePrimaryMonitor)
{
    for (const bool primary : {false, true}) {
        links.primarymonitor = primary;
        TReflow form(score, bars);
        form.setschemes({"40% (&3 systems)", "60% (&2 systems) [*]"});
        form.show();
        auto *explain = form.findChild<QPushButton *>(QStringLiteral("bbExplain"));
        ASSERT_NE(explain, nullptr);
        EXPECT_TRUE(explain->isVisible());
        explain->click();
        QWidget *mask = helpmask();
        EXPECT_EQ(mask != nullptr, primary);
        // Away from the primary monitor no mask appears, so there is nothing to leave.
        if (!mask) continue;
        EXPECT_EQ(mask->parentWidget(), &form);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(mask, &escape);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(mask, &release);
        // A widget released with deleteLater is destroyed only when its deferred delete event is
        // handled. No event loop runs here, so the event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(helpmask(), nullptr);
    }
}

// Clicks the button of the open modal dialog once it shows.
void clicklater(const char *caption)
{
    // The lambda keeps only the pointer, so the caption must outlive the call, as a string literal
    // does. It tries once: if no modal dialog is open when the timer fires, nothing is clicked.
    QTimer::singleShot(0, [caption] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QString::fromLatin1(caption)) b->click();
    });
}

TEST_F(Reflowdialog, AbortInTheEngineTakesThePreparationBack)
{
    score.scoreoptions.platewidth = 1000;
    for (int sys = 0; sys < 2; ++sys) {
        // Not joined to the next, so each stave is a system of its own.
        Tstaverecord &r = addstave();
        add(r, okclef, 30, r.sy);
        for (int b = 0; b < 4; ++b) {
            // Notes fall at 110, 310, 510 and 710, with barlines at 290, 490, 690 and 890, so the
            // extra note at 950 lies past the last one.
            addnote(r, 110 + b * 200, b);
            add(r, okbarline, 290 + b * 200, r.sy);
        }
        // Music after the last barline: a closing barline is added for the reflow.
        addnote(r, 950, 2);
    }
    std::vector<Tstaverecord> before;
    // Whole records are copied, to compare with after the abort. Stave s is kept at index s - 1.
    for (uint32_t s = 1; s <= score.stavecount; ++s) before.push_back(*score.staves[s]);
    installreflowforms(nullptr);
    // Must be queued before reflowscore, which waits inside the dialog.
    clicklater("&Abort");
    // A result of -1 means the user gave up; the added closing barlines must then be gone again.
    EXPECT_EQ(reflowscore(doc, session, 0.3, score.staves[1]->maxx), -1);
    installreflowdialogs(nullptr);
    ASSERT_EQ(score.stavecount, 2u);
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        EXPECT_EQ(score.staves[s]->nobj, before[s - 1].nobj) << s;
        // Compares the raw bytes of each object, slot 0 included, so a field changed by the
        // preparation and not put back is caught.
        for (int k = 0; k <= score.staves[s]->nobj; ++k)
            EXPECT_EQ(std::memcmp(&score.staves[s]->objects[k], &before[s - 1].objects[k], sizeof(Tobjectrecord)), 0)
                << s << " " << k;
    }
}

// Schemes worked out again in the open dialog come from the bars the
// reflow measured.
TEST_F(Reflowdialog, SchemesWorkedOutAgainFromTheReflowsBars)
{
    ASSERT_TRUE(readscorefile(doc, session, std::string(SV_FIXTURES) + "/hymn-key-restated-after-a-systems-own-plain.svq",
                              false)
                    .ok);
    resetundo(doc);
    installreflowforms(nullptr);
    int offered = 0, again = 0;
    // The lambda writes to locals of this test, which are still alive because reflowscore returns
    // only after the dialog closes. If the dialog never appears, both counts stay 0 and the checks
    // at the end fail.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TReflow *>(QApplication::activeModalWidget());
        if (!form) return;
        offered = form->schemecount();
        form->recompute();
        again = form->schemecount();
        // Without this the dialog would stay open and reflowscore would not return.
        form->reject();
    });
    EXPECT_EQ(reflowscore(doc, session, score.stavescale, score.staves[1]->maxx), -1);
    installreflowdialogs(nullptr);
    resetundo(doc);
    EXPECT_GT(offered, 1);
    EXPECT_GT(again, 1);
}

TEST_F(Reflowdialog, TitleWordsChosenInTheReport)
{
    Ttitleerror form;
    form.setwords({"Minuet", "J. Krieger"});
    EXPECT_EQ(form.wordcount(), 2);
    // Words count from 0, so 2 lies past the end of the two words and reads as not selected.
    EXPECT_FALSE(form.wordselected(2));
    form.selectall(true);
    EXPECT_TRUE(form.wordselected(1));
    form.selectall(false);
    EXPECT_FALSE(form.wordselected(0));

    Treflowforms forms;
    std::vector<bool> selected;
    clicklater("&Don't bother");
    EXPECT_FALSE(forms.choosetitlewords({"Minuet"}, selected));
    // Started before the click below, because the words must be selected while the dialog is still
    // open.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (auto *t = qobject_cast<Ttitleerror *>(dialog)) t->selectall(true);
    });
    clicklater("&Mark as immobile");
    EXPECT_TRUE(forms.choosetitlewords({"Minuet", "Anon."}, selected));
    // One flag for each word, in the order the words were given.
    EXPECT_EQ(selected, (std::vector<bool>{true, true}));
}

} // namespace
