// The page dialogs on their own: the Page Layout dialog's paper matching,
// units, stave box and orientation; the stave size dialog; page numbering;
// headers and footers; the layout change and cut-off choices.
#include "../support/scoretest.h"
#include "dialogs/choosehf.h"
#include "dialogs/cutoffwhere.h"
#include "dialogs/layoutchange.h"
#include "dialogs/pagenumform.h"
#include "dialogs/stavesizedlg.h"
#include "print/ui/pagelayoutdialog.h"

#include "model/common.h"
#include "platform/resources.h"
#include "services/terminology.h"
#include "services/ui/radiogroup.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace {
using Pagelayout = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// Sizes are in inches, with half an inch for each of the four margins. The orientation becomes 1
// only when the width is strictly greater, so a square page such as 6 x 6 counts as portrait.
Tpagesetup page(double width, double height)
{
    return {width, height, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, uint8_t(width > height ? 1 : 0)};
}

// A dialog shown, as the user sees it: validation is on from then.
struct Shownlayout {
    // Declared ahead of the dialog so that it is built first and destroyed last: a message raised
    // at any point in the dialog's life finds the scripted hooks in place instead of opening a
    // real box.
    svtest::Scriptedhooks hooks;
    TPageLayout2 d;
    Shownlayout(const Tpagesetup &p, double stave, int units)
    {
        d.setscoreloaded(false);
        d.setunits(units);
        d.setpagelayout(p);
        d.setstavesize(stave);
        d.show();
    }
    // Reads the boxes at once instead of waiting for the typing pause, so a test sees the value,
    // the rewritten text and any message as soon as this returns.
    void type(QLineEdit *box, const QString &text)
    {
        box->setText(text);
        d.readboxes();
    }
};

TEST_F(Pagelayout, PaperSizesMatchEitherWayRoundWithinThreeHundredths)
{
    // Each side may be off by 0.03: 8.53 x 11.03 still gives item 8, while 8.54 x 11 is 0.04 out
    // and falls to item 11, the answer when no listed paper fits. A4 gives item 1 whichever side
    // is longer.
    const struct {
        double width, height;
        int item;
    } cases[] = {{8.27, 11.69, 1}, {11.69, 8.27, 1}, {8.5, 11, 8}, {8.5, 14, 9}, {8.53, 11.03, 8},
                 {8.54, 11, 11},   {7.25, 10.5, 10}, {5.83, 8.27, 2}, {6, 6, 11}};
    for (const auto &c : cases) EXPECT_EQ(matchingpaper(page(c.width, c.height)), c.item) << c.width << "x" << c.height;
}

TEST_F(Pagelayout, TurnedA4ShowsLandscapeAndUsLegalGoesBackToPortrait)
{
    Shownlayout s(page(11.69, 8.27), 0.25, 0);
    EXPECT_EQ(s.d.rgPaper->itemindex(), 1);
    EXPECT_EQ(s.d.rgPaper->itemcaption(1), "&A4");
    EXPECT_EQ(s.d.rgOrientation->itemindex(), 1);

    // The page is landscape at this point. Choosing a paper by its button sets both sides afresh,
    // 8.5 x 14, and the orientation follows them back to 0.
    s.d.rgPaper->itembutton(9)->click();
    EXPECT_DOUBLE_EQ(s.d.pagelayout().width, 8.5);
    EXPECT_DOUBLE_EQ(s.d.pagelayout().height, 14);
    EXPECT_EQ(s.d.rgOrientation->itemindex(), 0);
    EXPECT_EQ(s.d.edWidth->text(), "8.500");
    // The plate is what the side margins leave: 8.5 - 0.5 - 0.5 = 7.5.
    EXPECT_EQ(s.d.labPlatewidth->text(), "Width 7.500\"");

    // Landscape turns the paper and its margins with it.
    Tpagesetup uneven = page(8.5, 11);
    // One margin has to differ from the rest, or the turn could not be seen to move the margins as
    // well as swap the sides. The inch at the top ends up on the right.
    uneven.topm = 1;
    s.d.setpagelayout(uneven);
    s.d.rgOrientation->itembutton(1)->click();
    EXPECT_DOUBLE_EQ(s.d.pagelayout().width, 11);
    EXPECT_DOUBLE_EQ(s.d.pagelayout().rightm, 1);
    EXPECT_EQ(s.d.pagelayout().orientation, 1);
    EXPECT_TRUE(s.hooks.messages.empty());
}

TEST_F(Pagelayout, BoxesReadInTheUnitShown)
{
    // Units are 0 for inches and 1 for millimetres; the expected value is in inches either way,
    // because that is what the dialog hands back.
    struct Case {
        int units;
        const char *box;
        QString text;
        double inches;
        QString shown;
    };
    // A comma serves as the decimal point, a fraction is worked out, and repeated slashes count as
    // one, so //1//4 is 0.25. Inches are rewritten with three decimals and millimetres with one.
    const Case cases[] = {
        {1, "edWidth", QStringLiteral("210"), 210 / 25.4, QStringLiteral("210.0")},
        {0, "edWidth", QStringLiteral("8,25"), 8.25, QStringLiteral("8.250")},
        {0, "edStave", QStringLiteral("2/7"), 2.0 / 7, QStringLiteral("0.286")},
        {1, "edStave", QStringLiteral("7"), 7 / 25.4, QStringLiteral("7.0")},
        {0, "edStave", QStringLiteral("//1//4"), 0.25, QStringLiteral("0.250")},
    };
    for (const Case &c : cases) {
        Shownlayout s(page(8.5, 11), 0.25, c.units);
        // The lookup goes by Qt object name, so the names in the table must match those the dialog
        // gives its boxes.
        QLineEdit *box = s.d.findChild<QLineEdit *>(QString::fromLatin1(c.box));
        s.type(box, c.text);
        // A box other than the stave box is compared with the page width, so a row for a margin
        // box would need a branch of its own here.
        const double got = box == s.d.edStave ? s.d.stavesize() : s.d.pagelayout().width;
        // The value keeps its full precision although the box shows it rounded: 2/7 stays
        // 0.285714... behind a text of 0.286.
        EXPECT_NEAR(got, c.inches, 1e-9) << c.text.toStdString();
        EXPECT_EQ(box->text(), c.shown) << c.text.toStdString();
        EXPECT_TRUE(s.hooks.messages.empty()) << c.text.toStdString();
    }
}

TEST_F(Pagelayout, StaveButtonsFollowTheSizeWithinAThousandth)
{
    // 0.27 is the size of button 3. Moving to 0.272 puts it two thousandths away, beyond the
    // tolerance, so no button may stay checked.
    Shownlayout s(page(8.5, 11), 0.27, 0);
    EXPECT_TRUE(s.d.rbStave[3]->isChecked());
    s.d.setstavesize(0.272);
    for (QRadioButton *b : s.d.rbStave) EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
    // With nothing checked, a click must still set the size from the button's standard value, here
    // 0.22.
    s.d.rbStave[6]->click();
    EXPECT_DOUBLE_EQ(s.d.stavesize(), 0.22);
    EXPECT_TRUE(s.d.rbStave[6]->isChecked());
    EXPECT_EQ(s.d.rbStave[6]->toolTip(), "0.22\": Miniature Scores");
    // Changing the unit rewrites the tooltips as well as the box: 0.22 x 25.4 = 5.588, shown as
    // 5.6.
    s.d.rgUnits->itembutton(1)->click();
    EXPECT_EQ(s.d.rbStave[6]->toolTip(), "5.6mm: Miniature Scores");
    EXPECT_EQ(s.d.edStave->text(), "5.6");
}

TEST_F(Pagelayout, BadBoxesAreReportedAndTheRevertRestoresWhatWasShown)
{
    Shownlayout s(page(8.5, 11), 0.25, 0);
    // A left margin of 5 with the right one at 0.5 still leaves 3 inches of the 8.5. The right
    // margin of 4 brings the sum to 9, wider than the paper, and that is the message looked for.
    s.type(s.d.edLeft, QStringLiteral("5"));
    s.type(s.d.edRight, QStringLiteral("4"));
    ASSERT_FALSE(s.hooks.messages.empty());
    EXPECT_EQ(s.hooks.messages.back().text, "Values given are outside acceptable range");
    EXPECT_EQ(s.d.edRight->text(), "4") << "the box keeps what was typed";

    s.hooks.messages.clear();
    s.type(s.d.edTop, QStringLiteral("1x"));
    ASSERT_FALSE(s.hooks.messages.empty());
    // The format complaint must be the first message; looking at the front allows others to follow
    // it.
    EXPECT_EQ(s.hooks.messages.front().text,
              "Box contains invalid numeric format or value out of acceptable range");
    s.hooks.messages.clear();
    s.type(s.d.edStave, QStringLiteral("1/0"));
    ASSERT_FALSE(s.hooks.messages.empty()) << "a zero divisor does not read";

    // Revert goes back to the page given before the dialog was shown, so it undoes the left margin
    // of 5 as well as the entries that were refused.
    s.d.bbRevert->click();
    EXPECT_DOUBLE_EQ(s.d.pagelayout().leftm, 0.5);
    EXPECT_DOUBLE_EQ(s.d.pagelayout().rightm, 0.5);
    EXPECT_EQ(s.d.edLeft->text(), "0.500");
}

TEST_F(Pagelayout, OkStraightAfterTypingTakesWhatWasTyped)
{
    // The top margin is checked even where the dialog stays open, which tells text that cannot be
    // read from a number that reads but does not fit.
    struct Case {
        QString text;
        bool closes;
        double top;
    };
    // With 1x nothing is read and the margin stays 0.5. The 11 is a valid number and is stored,
    // but it uses up the whole 11 inch height, so OK is refused all the same.
    const Case cases[] = {{QStringLiteral("1.25"), true, 1.25},
                          {QStringLiteral("1x"), false, 0.5},
                          {QStringLiteral("11"), false, 11}}; // no printing height left
    for (const Case &c : cases) {
        Shownlayout s(page(8.5, 11), 0.25, 0);
        s.d.edTop->setFocus();
        s.d.edTop->selectAll();
        // Real key events replace the selected text as a user's typing would. Qt's key codes for
        // letters are those of the capitals, hence toUpper; the text sent with the key keeps its
        // own case.
        for (const QChar ch : c.text) {
            QKeyEvent key(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(s.d.edTop, &key);
        }
        // If the timer were not pending, the text would have been read already and the click on OK
        // would prove nothing about unread typing.
        ASSERT_TRUE(s.d.typingtimer->isActive()) << c.text.toStdString();
        s.d.bbOK->click(); // before the timer reads the box
        EXPECT_EQ(s.d.isVisible(), !c.closes) << c.text.toStdString();
        EXPECT_EQ(s.d.result(), c.closes ? 1 : 0) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(s.d.pagelayout().topm, c.top) << c.text.toStdString();
        EXPECT_EQ(s.hooks.messages.empty(), c.closes) << c.text.toStdString();
        if (c.closes) EXPECT_EQ(s.d.edTop->text(), QStringLiteral("1.250"));
    }
}

TEST_F(Pagelayout, ChangesCountToTheThousandthAndTheStaveSizeToTwoThousandths)
{
    const Tpagesetup a = page(8.5, 11);
    Tpagesetup b = a;
    // 0.0004 is under a thousandth and the stave difference of 0.0019 is under two, so neither
    // counts. The next step adds up to 0.0014 on the margin, which does.
    b.leftm += 0.0004;
    EXPECT_FALSE(pagelayoutchanged(a, b, 0.25, 0.2519));
    b.leftm += 0.001;
    EXPECT_TRUE(pagelayoutchanged(a, b, 0.25, 0.25));
    // The same page on both sides leaves only the stave size to decide: 0.0021 is just over the
    // limit.
    EXPECT_TRUE(pagelayoutchanged(a, a, 0.25, 0.2521));
    Tpagesetup facing = a;
    facing.facing = true;
    // The facing flag alone does not count as a change of layout.
    EXPECT_FALSE(pagelayoutchanged(a, facing, 0.25, 0.25));
}

TEST(Stavesizedialog, TypedSizesSelectTheirStandardItem)
{
    struct Case {
        int units;
        QString text;
        int item;
        double size;
    };
    // 0.2705 lies within a thousandth of 0.27 and selects item 3, yet the size stays as typed and
    // is not pulled to the standard one. Text that is no number gives size 0 and no item.
    const Case cases[] = {{0, QStringLiteral("1/4"), 4, 0.25},
                          {1, QStringLiteral("6.35"), 4, 0.25},
                          {0, QStringLiteral("0.3"), -1, 0.3},
                          {0, QStringLiteral("0.2705"), 3, 0.2705},
                          {0, QStringLiteral("big"), -1, 0}};
    for (const Case &c : cases) {
        Tstavesizedlg d;
        d.setunits(c.units);
        d.show();
        d.edSize->setText(c.text);
        EXPECT_TRUE(d.typingtimer->isActive());
        // Stopping the timer and calling its work directly keeps the test free of waiting, and no
        // late timeout can run the matching a second time.
        d.typingtimer->stop();
        d.selectmatching();
        EXPECT_EQ(d.rgSizes->itemindex(), c.item) << c.text.toStdString();
        EXPECT_NEAR(d.stavesize(), c.size, 1e-9) << c.text.toStdString();
    }
}

TEST(Stavesizedialog, UnitsConvertTheBoxAndABadNumberKeepsTheDialogOpen)
{
    svtest::Scriptedhooks hooks;
    Tstavesizedlg d;
    d.setstavesize(0.27);
    d.show();
    EXPECT_EQ(d.rgSizes->itemindex(), 3);
    d.rgUnits->itembutton(1)->click();
    // 0.27 x 25.4 = 6.858, shown to a tenth.
    EXPECT_EQ(d.edSize->text(), "6.9");
    d.rgSizes->itembutton(0)->click();
    EXPECT_EQ(d.edSize->text(), "9.1");
    EXPECT_EQ(d.labSize->text(), "&Stave size");
    // Typed in inches and the units changed before the typing pause ends.
    d.rgUnits->itembutton(0)->click();
    d.edSize->setText(QStringLiteral("0.3"));
    d.rgUnits->itembutton(1)->click();
    // The pending 0.3 must be read in the old unit before the switch: 0.3 x 25.4 = 7.62. Read
    // afterwards it would be taken for 0.3 mm.
    EXPECT_EQ(d.edSize->text(), "7.6");

    d.edSize->setText(QStringLiteral("x"));
    d.bbOK->click();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Bad number format in Size box");
    EXPECT_TRUE(d.isVisible());
    // The box is in millimetres by now, so 7 comes back as 7 / 25.4 inches.
    d.edSize->setText(QStringLiteral("7"));
    d.bbOK->click();
    EXPECT_EQ(d.result(), 1);
    EXPECT_NEAR(d.stavesize(), 7 / 25.4, 1e-9);
}

// Millimetres show a tenth: each standard size chosen in them stays that
// size and that item through a change of units and OK, while a size typed
// as the box shows it is read as typed.
TEST(Stavesizedialog, AStandardSizeChosenInMillimetresIsKeptExactly)
{
    svtest::Scriptedhooks hooks;
    for (int n = 0; n < 9; ++n) {
        Tstavesizedlg d;
        d.setunits(1);
        d.show();
        // The box alone could not give the size back. Item 4 is 0.25 inch or 6.35 mm and shows as
        // 6.3, which read again is about 0.248, two thousandths off and no longer a match.
        d.rgSizes->itembutton(n)->click();
        // Clicking the unit already in use must be as harmless as the real change and return that
        // follow.
        d.rgUnits->itembutton(1)->click();
        EXPECT_EQ(d.rgSizes->itemindex(), n);
        d.rgUnits->itembutton(0)->click();
        d.rgUnits->itembutton(1)->click();
        EXPECT_EQ(d.rgSizes->itemindex(), n);
        d.bbOK->click();
        EXPECT_EQ(d.result(), 1);
        EXPECT_DOUBLE_EQ(d.stavesize(), standardstavesizes[size_t(n)]) << n;
    }
    Tstavesizedlg d;
    d.setunits(1);
    d.show();
    d.rgSizes->itembutton(4)->click();
    EXPECT_EQ(d.edSize->text(), "6.3");
    // Typed over: cleared first, as a selection typed over is.
    d.edSize->clear();
    d.edSize->setText(QStringLiteral("6.3"));
    EXPECT_NEAR(d.stavesize(), 6.3 / 25.4, 1e-9);
    d.edSize->setText(QString());
    d.bbOK->click();
    // The hooks serve the whole test, so a count of one also shows that none of the nine dialogs
    // above raised a message.
    EXPECT_EQ(hooks.messages.size(), 1u);
}

TEST(Pagenumbering, StylesShowThePageAndEveryValueRoundTrips)
{
    TFormPageNum d(2, 7, nullptr);
    EXPECT_EQ(d.rgStyle->itemcaption(3), "2 of 7");
    EXPECT_EQ(d.rgStyle->itemcaption(1), "p2.");
    EXPECT_EQ(d.rgStyle->itemcaption(5), "Page 2 of 7");
    EXPECT_EQ(d.rgPosition->itemcaption(3), "Bo&ttom Centre");
    // The stored position code and the place in the radio group are different numberings, which is
    // why the round trip goes through the setter and getter; code 4, for instance, sits at item 3.
    for (int code = 0; code < 6; ++code) {
        d.setpnposition(code);
        EXPECT_EQ(d.pnposition(), code);
    }
    d.setpnposition(4);
    EXPECT_EQ(d.rgPosition->itemindex(), 3);

    // Numbering is switched off first, so the setters below work on greyed controls, and the
    // values must survive that.
    d.setnumberingon(false);
    d.setfirstpagenumber(12);
    d.setonfirstpage(true);
    d.setalternatelocation(true);
    d.setnumberstyle(4);
    d.setfontstyle(3);
    EXPECT_FALSE(d.rgStyle->isEnabled()) << "greyed while off";
    EXPECT_FALSE(d.seFirst->isEnabled());
    EXPECT_EQ(d.rgPosition->title(), " Position on first page ");
    EXPECT_EQ(d.firstpagenumber(), 12) << "kept while greyed";
    EXPECT_TRUE(d.onfirstpage());
    EXPECT_EQ(d.numberstyle(), 4);
    EXPECT_EQ(d.fontstyle(), 3);
    EXPECT_TRUE(d.rgStyle->font().bold());
    d.rgOnoff->itembutton(0)->click();
    EXPECT_TRUE(d.numberingon());
    EXPECT_TRUE(d.rgStyle->isEnabled());
    // Item 0 ends the alternating location, and the title loses its mention of the first page.
    d.rgLocation->itembutton(0)->click();
    EXPECT_EQ(d.rgPosition->title(), " Position ");

    // The captions are made for the language in force when the form is built, so the global is set
    // before construction and put back for the tests that follow.
    language = 1;
    TFormPageNum american(1, 1, nullptr);
    EXPECT_EQ(american.rgPosition->itemcaption(2), "Top &Center");
    language = 0;
}

TEST(Headersfooters, OnlyAMarginOfATenthOfAnInchCanBeDefined)
{
    struct Case {
        double head, foot;
        bool header, footer, ok, message;
    };
    // A margin of 0.05 is too small, which leaves the other one chosen and OK ready. With both
    // large enough nothing is preselected and OK waits for a choice; with both too small there is
    // a message and OK stays off.
    const Case cases[] = {{0.05, 0.5, false, true, true, false},
                          {0.5, 0.05, true, false, true, false},
                          {0.5, 0.5, false, false, false, false},
                          {0.05, 0.05, false, false, false, true}};
    for (const Case &c : cases) {
        svtest::Scriptedhooks hooks;
        Tpagesetup p = page(8.5, 11);
        p.headm = c.head;
        p.footm = c.foot;
        TchooseHF d(p, 0, nullptr);
        d.show();
        EXPECT_EQ(d.headerchosen(), c.header) << c.head;
        EXPECT_EQ(d.footerchosen(), c.footer) << c.head;
        EXPECT_EQ(d.bbOK->isEnabled(), c.ok) << c.head;
        EXPECT_EQ(hooks.messages.size(), c.message ? 1u : 0u) << c.head;
        if (c.message) {
            EXPECT_EQ(hooks.messages[0].heading, "Header/footer setup problem");
        }
    }
    Tpagesetup p = page(8.5, 11);
    p.headm = 0.75;
    p.footm = 0.5;
    EXPECT_EQ(TchooseHF(p, 0, nullptr).labHeadersize->text(), "0.750\"");
    EXPECT_EQ(TchooseHF(p, 1, nullptr).labFootersize->text(), "12.70 mm");
}

// Which of the pictures named prefix0, prefix1 ... the label shows; -1 none.
int shownpicture(const QLabel *label, const std::string &prefix, int count)
{
    // QImage compares formats as well as pixels, so the label's pixmap is brought to one fixed
    // format first.
    const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < count; ++k) {
        const QImage picture = bitmapresource(prefix + std::to_string(k));
        // A picture that failed to load is null and would equal the null image of an empty label,
        // so it is passed over. Where two pictures are identical the lower number is returned.
        if (!picture.isNull() && shown == picture) return k;
    }
    return -1;
}

TEST(Layoutchange, TextsAndChoicesFollowTheWidths)
{
    struct Case {
        int oldwidth, need, newwidth;
        const char *text;
        bool shown[5];
        const char *first;
        // The pictures on showing, then after a click on choice click.
        int image0, image1, click, after0, after1;
    };
    // The last two rows differ only in the room the music needs. 800 fits the new 900, so the
    // layouts can be kept with choice 1; 950 does not, and only choices 0 and 4 remain.
    const Case cases[] = {
        {1000, 900, 1100, "You have 100 pixels more room", {true, true, true, true, true},
         "Expand plate but not the stave widths.", 0, 1, 3, 0, 3},
        {1000, 1200, 1100, "You have 200 pixels more room", {true, true, true, true, true},
         "Expand plate but not the stave widths.", 0, 1, 0, 0, 0},
        {1000, 800, 900, "You have 100 pixels less room", {true, true, false, false, false},
         "Reduce plate but keep the stave layouts.", 1, 1, 1, 1, 0},
        {1000, 950, 900, "You have 100 pixels less room", {true, false, false, false, true}, nullptr, 4, 4, 4, 4, 0},
    };
    for (const Case &c : cases) {
        TLayoutchange d;
        d.showlayoutchange(c.oldwidth, c.need, c.newwidth);
        // Action 0 is asked for on purpose: when the plate grows, the dialog must still come up
        // with choice 1 selected.
        d.setchosenaction(0);
        d.show();
        EXPECT_TRUE(d.Memo1->toPlainText().startsWith(QString::fromLatin1(c.text))) << c.newwidth;
        EXPECT_TRUE(d.Memo1->toPlainText().endsWith("You have therefore a choice of what action to take with the music."));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(d.choices[size_t(i)]->isVisible(), c.shown[i]) << c.need << " choice " << i;
            EXPECT_EQ(d.choices[size_t(i)]->isEnabled(), c.shown[i]) << c.need << " choice " << i;
        }
        // Null marks the row in which choice 1 is hidden, so its text is not checked.
        if (c.first) {
            EXPECT_EQ(d.choices[1]->text(), c.first);
        }
        EXPECT_EQ(d.chosenaction(), d.grows() ? 1 : 0) << "growing preselects the plate change";
        EXPECT_EQ(shownpicture(d.Image0, "bmreflow", 5), c.image0) << c.need;
        EXPECT_EQ(shownpicture(d.Image1, "bmreflow", 5), c.image1) << c.need;
        d.choices[size_t(c.click)]->click();
        EXPECT_EQ(shownpicture(d.Image0, "bmreflow", 5), c.after0) << c.need << " choice " << c.click;
        EXPECT_EQ(shownpicture(d.Image1, "bmreflow", 5), c.after1) << c.need << " choice " << c.click;
    }
    TLayoutchange reduce;
    reduce.showlayoutchange(1000, 950, 900);
    EXPECT_EQ(reduce.choices[4]->text(), "Reduce staves and reflow music.");
}

TEST(Cutoff, TheRightmostCutNeedsAnObject)
{
    for (const bool anyobjects : {false, true}) {
        TCutoffWhere d(anyobjects);
        d.setcutchoice(0);
        d.show();
        // Only item 2 depends on there being objects; item 1 must stay open in both rounds.
        EXPECT_EQ(d.rgCut->itemenabled(2), anyobjects);
        EXPECT_TRUE(d.rgCut->itemenabled(1));
        EXPECT_EQ(d.cutchoice(), 0);
        EXPECT_EQ(shownpicture(d.Image, "bmcutoff", 3), 0);
        // Item 0 is showing already, so it comes last: each click then has to change the picture.
        for (const int item : {1, 2, 0}) {
            if (!d.rgCut->itemenabled(item)) continue;
            d.rgCut->itembutton(item)->click();
            EXPECT_EQ(shownpicture(d.Image, "bmcutoff", 3), item) << anyobjects;
        }
        d.rgCut->itembutton(1)->click();
        d.bbOK->click();
        // The choice is read after OK has closed the dialog, as a caller would read it.
        EXPECT_EQ(d.cutchoice(), 1);
    }
}

} // namespace
