// The Print dialog: how the print run fills it, what its controls do to
// each other and to the status sentence, and its PDF button.
#include "print/ui/formprint.h"

#include "model/common.h"
#include "platform/printer.h"
#include "../support/scriptedhooks.h"
#include "services/mydialoglib.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Needs no score: the dialog knows the pages only through its three page fields, here 1 to 7 with
// page 3 current. The setters run before FormActivate, in the order of a real run.
class FormPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        sv::resetmydialoglib();
        sv::platform::resetprinters();
        form.firstpagefield = 1;
        form.lastpagefield = 7;
        form.currentpagefield = 3;
        // As the print run fills it.
        form.setcopies(1);
        form.setcollate(true);
        form.setreversed(false);
        form.setfrompage(1);
        form.settopage(7);
        form.setrangekind(0);
        form.FormActivate();
    }
    void TearDown() override { sv::platform::resetprinters(); }
    std::string status() const { return form.lab_ostatus->text().toStdString(); }
    // Sends one key press per character, so a filter on the box sees each of them; setText would
    // go round it. The key code is 0 because only the text of the event matters here.
    static void type(QWidget *w, const QString &text)
    {
        w->setFocus();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }

    svtest::Scriptedhooks hooks;
    sv::TFormPrint form;
};

TEST_F(FormPrint, StartsWithOneCopyOfTheWholeScoreAndThePrinters)
{
    EXPECT_EQ(status(), "Print one copy of whole score.");
    EXPECT_TRUE(form.lab_ostatus->font().bold());
    EXPECT_EQ(form.rangekind(), 0);
    EXPECT_EQ(form.frompage(), 1);
    EXPECT_EQ(form.topage(), 7);
    EXPECT_EQ(form.pageparity(), 3);
    // The PDF printer is expected as the last entry of the list.
    EXPECT_EQ(form.cbPrinters->itemText(form.cbPrinters->count() - 1), QString::fromLatin1(sv::platform::pdfprintername));
    EXPECT_EQ(form.printerindex(), sv::platform::currentprinterindex());
    // Index 0 is the picture for collated, forward order and both parities.
    EXPECT_EQ(form.collateindex(), 0);
}

TEST_F(FormPrint, ControlsKeepTheStatusAndPictureCurrent)
{
    form.secopies->setValue(2);
    // Collation starts on, so this click turns it off.
    form.cbCollate->click();
    EXPECT_FALSE(form.collate());
    EXPECT_EQ(form.collateindex(), 1);
    form.rbrange->click();
    form.edFrom->setText(QStringLiteral("3"));
    form.Edto->setText(QStringLiteral("5"));
    // setText does not count as typing, so the sentence is refreshed by hand.
    form.updatestatus();
    EXPECT_EQ(status(), "Print two copies of page 3 to page 5 uncollated.");
    form.cbReversed->click();
    form.rbodd->click();
    // The picture index is a sum: 1 for uncollated, 2 for reversed and 4 for odd pages only, here
    // 7.
    EXPECT_EQ(form.collateindex(), 1 + 2 + 4);
    EXPECT_EQ(status(), "Print two copies of page 3 to page 5 uncollated in reverse order, printing odd pages only.");

    // The current page leaves the page boxes alone; parity goes back to both.
    form.setrangekind(1);
    EXPECT_EQ(form.frompage(), 3);
    EXPECT_FALSE(form.rbEven->isEnabled());
    EXPECT_EQ(form.pageparity(), 3);
    form.rbAll->click();
    EXPECT_EQ(form.frompage(), 3);
    EXPECT_EQ(status(), "Print two copies of whole score uncollated in reverse order.");

    // A re-activation starts again with one copy and both parities.
    form.FormActivate();
    EXPECT_EQ(form.copies(), 1);
    EXPECT_EQ(form.pageparity(), 3);
}

TEST_F(FormPrint, TypingInAPageBoxTakesDigitsOnlyAndSelectsPages)
{
    form.Edto->clear();
    type(form.Edto, QStringLiteral("1a-2"));
    // The letter and the minus sign are refused one by one, leaving 12. Typing also switches the
    // choice to a page range without a click.
    EXPECT_EQ(form.Edto->text(), QStringLiteral("12"));
    EXPECT_TRUE(form.rbrange->isChecked());
    EXPECT_EQ(status(), "Print one copy of page 1 to page 12.");
    form.Edto->clear();
    // An empty box reads as page 0 and not as the last valid number.
    EXPECT_EQ(form.topage(), 0);
}

TEST_F(FormPrint, PdfButtonAsksAboutCopiesAndTheRange)
{
    form.secopies->setValue(2);
    // Abort at the question about copies ends the command, so the question about the range never
    // comes and one message is expected.
    hooks.answers = {sv::mrabort};
    form.bbPDF->click();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Creating PDF file");
    EXPECT_EQ(hooks.messages[0].buttons, sv::mbyes | sv::mbabort);
    EXPECT_EQ(hooks.messages[0].text,
              "This button prints only one copy and prints both odd and even pages.\r\rIs this what you want?");

    hooks.messages.clear();
    form.secopies->setValue(1);
    form.setrangekind(1);
    // No to the range question stops before a file is written. The page 3 in its text comes from
    // the current page field.
    hooks.answers = {sv::mrno};
    form.bbPDF->click();
    ASSERT_EQ(hooks.messages.size(), 1u); // only the PDF question
    EXPECT_EQ(hooks.messages[0].heading, "Create PDF document");
    EXPECT_EQ(hooks.messages[0].kind, sv::mtconfirmation);
    EXPECT_EQ(hooks.messages[0].text, "This command saves just page 3 to a PDF file.\r\rOK?");
}

} // namespace
