// The about box and the user-level explanation.
#include "dialogs/aboutbox.h"
#include "services/programsettings.h"
#include "services/ui/dialogkit.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>

namespace {

// The box takes four strings, and the tests hand them over in a fixed order: the version shown on
// the label, two lines for the memo, and a fourth that may be empty. An empty one adds no line, so
// the memo stays at four lines.
TEST(AboutBox, TextsKeysAndMemory)
{
    // Message boxes land in hooks.messages instead of waiting for a person, so the hooks must
    // exist before a key or a click raises one.
    svtest::Scriptedhooks hooks;
    sv::TAboutBox box({"8.1.1.5", "Internal version : 8.1.1.5", "Engine : none", ""});
    EXPECT_EQ(box.versionlabel->text(), QStringLiteral("version 8.1.1.5"));
    EXPECT_EQ(box.memo->toPlainText(),
              QStringLiteral("Scorevane\nCompiled on 27 Dec 2010\nInternal version : 8.1.1.5\nEngine : none"));
    EXPECT_EQ(box.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "four lines";
    EXPECT_EQ(box.PageControl1->currentIndex(), 0);
    box.show();
    // Only the unit is compared, as the amount of memory depends on the machine.
    EXPECT_TRUE(box.labtotal->text().endsWith(QStringLiteral(" MB")));
    QKeyEvent pgdn(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&box, &pgdn);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Tollanby Software");
    // rfind with position 0 is a prefix test, so more text may follow the blank line.
    EXPECT_EQ(hooks.messages[0].text.rfind("Just the company logo.\n\n", 0), 0u);
    box.versionlabelClick();
    EXPECT_EQ(hooks.messages[1].text, "File version 801");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &esc);
    EXPECT_FALSE(box.isVisible());

    // A fourth string that is not empty takes the memo past four lines and turns its scroll bar
    // on. The last argument picks the page the box opens on.
    sv::TAboutBox five({"8", "a", "b", "learned file"}, 1);
    EXPECT_EQ(five.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(five.PageControl1->currentIndex(), 1);
}

// The Program page has its small logo at its top right; the chosen page's
// tab reads in bold, so it is wider than when it is not chosen.
TEST(AboutBox, TheSmallLogoAndTheBoldTab)
{
    sv::TAboutBox box({"8.1.1.5", "Internal version : 8.1.1.5", "Engine : none", ""});
    box.show();
    // The geometry below is read only after the pending layout events have run.
    QApplication::processEvents();
    ASSERT_TRUE(box.smalllogo->isVisible());
    EXPECT_FALSE(box.smalllogo->pixmap().isNull());
    const QWidget *page = box.PageControl1->widget(0);
    const QRect logo(box.smalllogo->mapTo(page, QPoint(0, 0)), box.smalllogo->size());
    EXPECT_GT(logo.left(), page->width() / 2);
    EXPECT_LT(logo.top(), box.versionlabel->mapTo(page, QPoint(0, 0)).y());
    QTabBar *tabs = box.PageControl1->tabBar();
    // Both widths are taken while the Program page is chosen. After the switch its tab must have
    // shrunk and the other one grown.
    const int program = tabs->tabRect(0).width(), system = tabs->tabRect(1).width();
    box.PageControl1->setCurrentIndex(1);
    EXPECT_GT(program, tabs->tabRect(0).width());
    EXPECT_LT(system, tabs->tabRect(1).width());
}

// The box takes the program's default dialog colour, its pages the
// colour made from the frame's.
TEST(AboutBox, TheBoxAndItsPagesTakeTheirColours)
{
    // The two colours are globals shared with every other dialog, so they are kept here and put
    // back at the end.
    const uint32_t frame = sv::mainformcolour, plain = sv::defaultformcolour;
    const struct {
        uint32_t frame, plain;
    } cases[] = {{0x345ECB, 0xC8FFFF}, {0x20A040, 0xE0E0F0}};
    // The colours are set before the box is built. Two different pairs show that it follows the
    // globals and has no fixed colour of its own.
    for (const auto &c : cases) {
        sv::mainformcolour = c.frame;
        sv::defaultformcolour = c.plain;
        sv::TAboutBox box({"8", "a", "b", ""});
        box.show();
        EXPECT_EQ(sv::widgetcolour(&box), c.plain);
        EXPECT_EQ(sv::widgetcolour(box.PageControl1), sv::dialogcolour(c.frame));
    }
    sv::mainformcolour = frame;
    sv::defaultformcolour = plain;
}

TEST(AboutBox, MegabytesWithCommasAndOneDecimal)
{
    EXPECT_EQ(sv::megabytestext(0), "0.0 MB");
    EXPECT_EQ(sv::megabytestext(1572864), "1.5 MB");
    // 16696983552 / 1048576 is 15923.484, so the decimal is rounded, not cut off. The value also
    // needs more than 32 bits.
    EXPECT_EQ(sv::megabytestext(uint64_t(16696983552)), "15,923.5 MB");
}

TEST(UserExplain, ShowsTheFourLevels)
{
    sv::TUserExplainform form;
    const QString text = form.richedit->toPlainText();
    for (const char *level : {"Level 1: Beginner", "Level 2: Standard", "Level 3: Advanced", "Level 4: Without tooltips"})
        EXPECT_TRUE(text.contains(QLatin1String(level))) << level;
}

} // namespace
