// The Booklet printing dialog: measures in mm and mils, the counts it
// shows, what it stores, and its print button on the PDF printer.
#include "../support/scoretest.h"
#include "print/ui/formbooklet.h"
#include "print/ui/pdfexport.h"

#include "model/score.h"
#include "model/session.h"
#include "platform/printer.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programsettings.h"
#include "services/ui/explainhelp.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Opens the dialog on a five-page booklet for the PDF printer, with a settings file of its own so
// that stored choices cannot pass from one test to the next. The score and the session are lent to
// the form by pointer.
class FormBooklet : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        sv::resetmydialoglib();
        sv::platform::resetprinters();
        ASSERT_TRUE(settingsdir.isValid());
        sv::opensettings(settingsdir.filePath(QStringLiteral("test.ini")).toStdString(), 1);
        ASSERT_TRUE(sv::platform::selectprinter(sv::platform::pdfprintername));
        form.score = &score;
        form.session = &session;
        form.setprintername(sv::platform::pdfprintername);
        form.setpagecount(5);
        // Activation comes last because it fills the controls from the settings, the printer and
        // the page count set above.
        form.FormActivate();
    }
    // Runs before the members are destroyed, so the settings are closed while their temporary
    // directory still exists.
    void TearDown() override
    {
        sv::closesettings();
        sv::platform::resetprinters();
    }

    QTemporaryDir settingsdir;
    // Declared before the form, so the hooks are in place when the form is built and outlive it.
    svtest::Scriptedhooks hooks;
    sv::TFormBooklet form;
};

TEST_F(FormBooklet, MeasuresInMillimetresAndMils)
{
    EXPECT_EQ(form.edGutterMin->text(), QStringLiteral("8"));
    EXPECT_EQ(form.edOuterMargin->text(), QStringLiteral("12"));
    // Called by hand because changing the index in code does not move the focus into the units
    // box.
    form.cbUnitsEnter();
    form.cbUnits->setCurrentIndex(1);
    // 8 mm is 8 / 0.0254 = 314.96 mils, shown as the whole number 315.
    EXPECT_EQ(form.edGutterMin->text(), QStringLiteral("315"));
    EXPECT_EQ(form.unitlabels[0]->text(), QStringLiteral("mils"));
    form.edGutterMin->setText(QStringLiteral("315"));
    // The measure functions answer in millimetres whatever units are shown: 315 x 0.0254 = 8.001.
    EXPECT_NEAR(form.mingutter(), 8.001, 0.0005);
    // Nothing or no number: the defaults.
    form.edGutterMin->setText(QStringLiteral("x"));
    form.edTopMarg->setText(QString());
    // Zero counts as no number. The outer margin then falls back to 8, although the dialog opened
    // with 12 in this box.
    form.edOuterMargin->setText(QStringLiteral("0"));
    EXPECT_EQ(form.mingutter(), 8);
    EXPECT_EQ(form.topmargin(), 12);
    EXPECT_EQ(form.outermargin(), 8);
}

TEST_F(FormBooklet, CountsMethodsAndDuplex)
{
    EXPECT_EQ(form.LabPages->text(), QStringLiteral("5"));
    // A folded sheet holds four pages, so five pages need two sheets.
    EXPECT_EQ(form.LabOutputSheets->text(), QStringLiteral("2"));
    // The PDF printer's file takes both sides of every sheet.
    EXPECT_TRUE(form.rbDuplex->isEnabled());
    EXPECT_TRUE(form.rbDuplex->isChecked());
    EXPECT_EQ(form.labduplexYN->text(), QStringLiteral("Printer can do duplex"));
    EXPECT_EQ(form.printmethod(), sv::bmduplex);
    EXPECT_TRUE(form.rbBackReverse->isEnabled());
    form.setpagecount(2);
    // The page count alone does not refresh the controls; activation does. Two pages fit on one
    // sheet, so there is no order of sheets to reverse and the button is disabled.
    form.FormActivate();
    EXPECT_FALSE(form.rbBackReverse->isEnabled());
    // A click is used because setChecked would not send the clicked signal.
    form.rbTest->click();
    EXPECT_EQ(form.printmethod(), sv::bmtest);
    EXPECT_TRUE(form.MemoDescribe->toPlainText().startsWith(QStringLiteral("A test of an 8-page document")));
    // The preview keeps the landscape sheet's shape: two portrait halves.
    EXPECT_GT(form.preview().width(), form.preview().height());
}

TEST_F(FormBooklet, PrintStoresTheChoicesAndPrints)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("b.pdf"));
    // With an output file already set, Print does not ask for a name.
    sv::platform::setprinteroutputfile(out.toStdString());
    form.rbbothinorder->click();
    form.cbBoxedpages->setChecked(true);
    form.cbReversedPages->setChecked(true);
    form.paperweights[3]->setChecked(true);
    form.edGutterMin->setText(QStringLiteral("9.5"));
    form.bbPrint->click();
    EXPECT_TRUE(QFile::exists(out));
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().text, "2 sheets sent to printer.");
    // Measures are stored in thousandths of a millimetre, so 9.5 becomes 9500.
    EXPECT_EQ(sv::readsettingint("Booklet", "Mingutter", 0), 9500);
    EXPECT_EQ(sv::readsettingint("Booklet", "PaperWt", 0), 3);
    EXPECT_TRUE(sv::readsettingbool("Booklet", "ReverseOrder", false));
    EXPECT_EQ(sv::readsettingstring("Booklet", "Printer", ""), sv::platform::pdfprintername);
    // Read back the next time the dialog opens.
    sv::TFormBooklet again;
    again.setpagecount(5);
    again.FormActivate();
    EXPECT_TRUE(again.pass2reversed());
    EXPECT_TRUE(again.paperweights[3]->isChecked());
}

// The dialog opens in millimetres whatever units were stored: the margins
// read in mils must be shown again in millimetres, not keep their mils figure.
TEST_F(FormBooklet, MarginsStoredWithMilsOpenInMillimetres)
{
    sv::writesettingint("Booklet", "Units", 1);
    // 10000 stands for 10 mm.
    sv::writesettingint("Booklet", "TopMargin", 10000);
    sv::TFormBooklet again;
    again.setpagecount(5);
    again.FormActivate();
    EXPECT_EQ(again.cbUnits->currentText(), QStringLiteral("mm"));
    EXPECT_EQ(again.unitlabels[0]->text(), QStringLiteral("mm"));
    // The tolerance allows for rounding to whole mils, which is off by at most half a mil, 0.0127
    // mm.
    EXPECT_NEAR(again.topmargin(), 10, 0.02) << again.edTopMarg->text().toStdString();
    EXPECT_NEAR(again.mingutter(), 8, 0.02) << again.edGutterMin->text().toStdString();
    EXPECT_NEAR(again.outermargin(), 12, 0.02) << again.edOuterMargin->text().toStdString();
}

// Whatever units were last used, the measures reopen in millimetres as
// stored, not as a round trip through whole mils leaves them.
TEST_F(FormBooklet, MeasuresReopenExactlyInMillimetres)
{
    // The 7.5 case shows a round trip most clearly: 7.5 mm is 295.28 mils, and the rounded 295
    // would come back as 7.493. The texts are compared, not the values, so even 8.001 in place of
    // 8 fails.
    struct Case {
        int units, topmargin;
        const char *top;
    } cases[] = {{0, 10000, "10"}, {1, 10000, "10"}, {1, 7500, "7.5"}};
    for (const Case &c : cases) {
        sv::writesettingint("Booklet", "Units", c.units);
        sv::writesettingint("Booklet", "TopMargin", c.topmargin);
        sv::TFormBooklet again;
        again.setpagecount(5);
        again.FormActivate();
        EXPECT_EQ(again.edGutterMin->text(), QStringLiteral("8")) << c.units;
        EXPECT_EQ(again.edTopMarg->text(), QString::fromLatin1(c.top)) << c.units;
        EXPECT_EQ(again.edOuterMargin->text(), QStringLiteral("12")) << c.units;
    }
}

// With no printer stored for booklets the program's own printer setting is
// taken, not the desktop's default.
TEST_F(FormBooklet, WithoutAStoredPrinterTheProgramsPrinterIsTaken)
{
    // A global, cleared again before the check so that it cannot reach other tests even if the
    // check fails.
    sv::defaultprinter = "Office laser";
    sv::TFormBooklet again;
    again.setprintername(sv::platform::pdfprintername);
    again.setpagecount(5);
    again.FormActivate();
    // The printer is read from the settings afterwards, and it is Print that writes it there.
    again.bbPrint->click();
    sv::defaultprinter.clear();
    EXPECT_EQ(sv::readsettingstring("Booklet", "Printer", ""), "Office laser");
}

TEST_F(FormBooklet, ExplainStartsTheExplainMode)
{
    hooks.primarymonitor = true;
    form.show();
    form.bbExplain->click();
    QWidget *mask = sv::helpmask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->parentWidget(), &form);
    // Every measure and method has its explanation.
    sv::TMFMHelp *help = sv::TMFMHelp::of(&form);
    ASSERT_NE(help, nullptr);
    // The element type is spelled out because the controls are pointers to different classes.
    for (QWidget *control : std::initializer_list<QWidget *>{form.edGutterMin, form.edTopMarg, form.edOuterMargin,
                                                             form.rbDuplex, form.rbTest, form.cbBoxedpages,
                                                             form.paperweights[2]})
        EXPECT_NE(help->HelpText.find(control->objectName()), nullptr) << control->objectName().toStdString();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(mask, &escape);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(mask, &release);
    // Objects released with deleteLater normally wait for the event loop, which does not run here;
    // this carries out the deletion so that the mask is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sv::helpmask(), nullptr);
}

TEST_F(FormBooklet, CloseAndEscEndWithTheSameResult)
{
    for (const bool escape : {false, true}) {
        // Shown again on each pass, since the pass before closed it.
        form.show();
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&form, &key);
        } else {
            form.bbAbort->click();
        }
        EXPECT_FALSE(form.isVisible()) << escape;
        EXPECT_EQ(form.result(), 3) << escape;
    }
}

// The PDF printer writes where the user says: Print asks for the file each
// time, and a cancelled name prints nothing.
TEST_F(FormBooklet, PrintToThePdfPrinterAsksForTheFile)
{
    QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("folded.pdf")).toStdString();
    // An empty answer is what the name dialog gives when cancelled. That case comes first, while
    // no file exists yet that could hide a wrong print.
    struct Case {
        std::string answer;
        bool printed;
    } cases[] = {{std::string(), false}, {out, true}};
    form.cbBoxedpages->setChecked(true);
    for (const Case &c : cases) {
        int asked = 0;
        sv::pdfnamedialog = [&](QWidget *, const std::string &, const std::string &) {
            ++asked;
            return c.answer;
        };
        hooks.messages.clear();
        form.bbPrint->click();
        EXPECT_EQ(asked, 1) << c.printed;
        EXPECT_EQ(QFile::exists(QString::fromStdString(out)), c.printed);
        EXPECT_EQ(hooks.messages.size(), c.printed ? 1u : 0u);
        // The chosen name is forgotten after the job, and a cancelled one leaves none behind.
        EXPECT_EQ(sv::platform::printeroutputfile(), "") << "the next print asks again";
    }
    sv::resetpdfexport();
}

} // namespace
