// The save-part, change-font and choose-one dialogs.
#include "../support/scoretest.h"
#include "dialogs/smalldialogs.h"

#include "model/common.h"
#include "services/mydialoglib.h"
#include "services/ui/dialogkit.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Gives the save-part tests a score of three systems, holding two, one and two staves, with the
// session standing on stave 3. System 2 is then the current one and has a single stave, so its
// first and last stave are both 3, while system 3 tells the two apart as 4 and 5.
class Savepart : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        sv::resetscore(doc, session);
        // Stave zero has to exist before the loop, so that the five staves appended there get the
        // numbers 1 to 5 that the tests expect in the labels.
        sv::createstavezero(score);
        // systems: staves 1-2, stave 3, staves 4-5
        for (int s = 1; s <= 5; ++s) {
            sv::Tstaverecord *r = sv::appendstave(score);
            r->sy = 100 * s;
            r->lines = 5;
            // A joined stave belongs with the one after it: 1 joins 2 and 4 joins 5, and the
            // unjoined staves 2, 3 and 5 each end a system.
            r->join = s == 1 || s == 4;
        }
        session.currentstave = 3;
    }
    void TearDown() override { sv::resetscore(doc, session); }
    svtest::Scriptedhooks hooks;
};

// The two spin boxes count systems, while the labels beside them give staves: the first stave of
// the start system and the last stave of the end system. Start and end at system 3 therefore read
// 4 and 5.
TEST_F(Savepart, OpensOnTheCurrentSystemAndFollowsTheValues)
{
    sv::Tchooseform form(score, session.currentstave);
    form.show();
    EXPECT_EQ(form.startat->value(), 2);
    EXPECT_EQ(form.endat->value(), 2);
    EXPECT_EQ(form.startat->maximum(), 3);
    EXPECT_EQ(form.endat->maximum(), 3);
    EXPECT_EQ(form.startstave->text(), "3");
    EXPECT_EQ(form.endstave->text(), "3");
    form.startat->setValue(3);
    EXPECT_EQ(form.endat->value(), 3) << "the end follows a start above it";
    EXPECT_EQ(form.startstave->text(), "4");
    EXPECT_EQ(form.endstave->text(), "5");
    // The end is pushed up when the start passes it but is not pulled back down, so going back to
    // 1 leaves the range at systems 1 to 3.
    form.startat->setValue(1);
    EXPECT_EQ(form.endat->value(), 3);
    EXPECT_EQ(form.startstave->text(), "1");
    form.ok->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(hooks.messages.empty());
}

// Zero can be entered as a start although no system has that number. The entry and its label take
// the colour of a wrong value, and OK reports the error and leaves the dialog open, so that the
// number can be put right.
TEST_F(Savepart, StartZeroShowsAQuestionMarkInRedAndOkRefuses)
{
    sv::Tchooseform form(score, session.currentstave);
    form.show();
    form.startat->setValue(0);
    EXPECT_EQ(form.startstave->text(), "?");
    EXPECT_EQ(sv::widgetcolour(form.startat), sv::entrycolour(false));
    EXPECT_EQ(sv::widgetcolour(form.startstave), sv::entrycolour(false));
    form.ok->click();
    EXPECT_TRUE(form.isVisible());
    // The test must stop here if no message came, because the next lines read the first element.
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Save part of score");
    EXPECT_EQ(hooks.messages[0].text, "Start system number must not be greater than end system number.");
    EXPECT_EQ(hooks.messages[0].kind, sv::mterror);
    form.startat->setValue(2);
    EXPECT_EQ(sv::widgetcolour(form.startat), sv::entrycolour(true));
    form.cancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(hooks.messages.size(), 1u) << "closing otherwise is always allowed";
}

// A choice is returned as 1000 plus its index, counted from 0: preset 1 confirmed with OK gives
// 1001 and a click on Bass gives 1002. The offset keeps item 1 apart from QDialog::Accepted, which
// is 1.
TEST(Chooseone, OkWithoutAChoiceCancelsAndAClickChoosesAtOnce)
{
    struct Case {
        int preset;    // -1 none
        int clicked;   // -1 press OK
        int result;
    };
    const Case cases[] = {{-1, -1, QDialog::Rejected}, {1, -1, 1001}, {-1, 2, 1002}};
    for (const Case &c : cases) {
        sv::TselectRG form;
        form.setitems({"Alto", "Tenor", "Bass"});
        form.setitemindex(c.preset);
        form.show();
        // A click on an item has to close the dialog by itself; OK is not pressed in that case.
        if (c.clicked >= 0) form.item(c.clicked)->click();
        else form.ok->click();
        EXPECT_EQ(form.result(), c.result) << c.preset << " " << c.clicked;
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(Changefont, TheChosenFontIsHeldAndDescribed)
{
    sv::TChangefont form;
    form.fontnumber = 3;
    form.font = QFont("Liberation Serif", 12);
    // The fields above are assigned directly, which cannot update a label, so the description is
    // asked for by hand.
    form.showdescription();
    EXPECT_EQ(form.description->text(), QStringLiteral("Font 3: Liberation Serif, size 12, Normal"));
    // Takes the place of the font dialog: it changes the font it is given, and its return value
    // tells whether the user accepted.
    form.choosefont = [](QFont &f) {
        f = QFont("Liberation Sans", 14);
        f.setBold(true);
        return true;
    };
    form.change->click();
    EXPECT_EQ(form.font.family(), "Liberation Sans");
    EXPECT_TRUE(form.description->text().startsWith("Font 3: Liberation Sans, size 14, "));
    // This one spoils the font and then reports a cancel, so the form may take over the result
    // only when true is returned.
    form.choosefont = [](QFont &f) {
        f = QFont("Other", 30);
        return false;
    };
    form.change->click();
    EXPECT_EQ(form.font.pointSize(), 14) << "a cancelled font dialog changes nothing";
    form.show();
    form.abort->click();
    EXPECT_EQ(form.result(), 3);
}

} // namespace

#include "layout/ui/titleerror.h"
#include "services/ui/closedialog.h"
#include "services/ui/helpbrowser.h"
#include "services/ui/tipoftheday.h"
#include "services/ui/toolsform.h"

namespace {

using Dialoghelp = svtest::Scoretest;

// A dialog carries only a topic number; the help pages file the topic under the letter t and that
// number. Comparing the headings found shows that the number leads to the right page, and that no
// two of these dialogs share one.
TEST_F(Dialoghelp, EachDialogHasItsOwnTopicInTheHelpPages)
{
    sv::TCloseDlg close;
    sv::TToolsform tools;
    sv::Tchooseform savepart(score, session.currentstave);
    sv::TChangefont font;
    sv::TselectRG choose;
    sv::TTipsForm tips;
    sv::Ttitleerror titles;
    const std::pair<QWidget *, const char *> dialogs[] = {
        {&close, "Closing a score"}, {&tools, "Shapes"},          {&savepart, "Saving part of a score"},
        {&font, "Changing a font"},  {&choose, "Choosing one item"}, {&tips, "Tip of the day"},
        {&titles, "Title words"},
    };
    for (auto [dialog, heading] : dialogs) {
        const int32_t topic = sv::windowhelpcontext(dialog);
        EXPECT_EQ(sv::helptopicheading(sv::helppageof("quenby8.chm"), QStringLiteral("t%1").arg(topic)),
                  QString::fromLatin1(heading))
            << dialog->metaObject()->className();
    }
    QWidget plain;
    EXPECT_EQ(sv::windowhelpcontext(&plain), 0) << "windows without a topic open the contents";
}

} // namespace

#include "dialogs/aboutbox.h"
#include "dialogs/systemwizarddialog.h"
#include "dialogs/templateselect.h"
#include "services/ui/explainhelp.h"

namespace {
using Changefont = svtest::Scoretest;
using Chooseone = svtest::Scoretest;
using Dialoghelp = svtest::Scoretest;
} // namespace

namespace {

using Dialoghelp = svtest::Scoretest;

// Runs each dialog twice, first off the primary monitor, where Explain must not put up a mask,
// then on it, where the mask must be a child of that dialog. Escape has to remove it before the
// next dialog is tried.
TEST_F(Dialoghelp, ExplainStartsTheModeOnlyOnThePrimaryMonitor)
{
    svtest::Scriptedhooks hooks;
    sv::TToolsform tools;
    sv::Tchooseform savepart(score, session.currentstave);
    sv::Ttitleerror titles;
    sv::TAboutBox about({"8.0.0.0", "Internal version : 8.0.0.0", "Engine : none", ""});
    sv::TSysWizdialog wizard(score, session.currentstave);
    sv::TTemplateSelect templates(score);
    for (QWidget *dialog :
         std::initializer_list<QWidget *>{&tools, &savepart, &titles, &about, &wizard, &templates}) {
        for (const bool primary : {false, true}) {
            hooks.primarymonitor = primary;
            dialog->show();
            // The dialogs are held here as plain widgets, so the button is found by its object
            // name, which has to be the same in all six.
            auto *explain = dialog->findChild<QPushButton *>(QStringLiteral("bbExplain"));
            ASSERT_NE(explain, nullptr) << dialog->metaObject()->className();
            explain->click();
            QWidget *mask = sv::helpmask();
            EXPECT_EQ(mask != nullptr, primary) << dialog->metaObject()->className();
            if (mask) {
                EXPECT_EQ(mask->parentWidget(), dialog);
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(mask, &escape);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(mask, &release);
                // Objects given to deleteLater go away only when an event loop handles them, and
                // none runs here. The pending deletions are delivered by hand, so that the mask is
                // gone before it is asked for again.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(sv::helpmask(), nullptr);
            }
            dialog->hide();
        }
    }
}

} // namespace
