// Hiding the main tool bar's buttons from their pop-up menu and restoring them.
#include "windowfixture.h"

#include "services/programsettings.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/toolstate.h"
#include "window/commands_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace sv;

class Toolbarbuttons : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        invisibletools.clear();
    }
    void TearDown() override
    {
        invisibletools.clear();
        WindowTest::TearDown();
    }
    void rightpress(const char *button)
    {
        auto *b = window->ToolBar1->findChild<QToolButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        window->menu(QStringLiteral("pumhidebut"))->hide();
    }
    bool shown(const char *button)
    {
        for (QAction *a : window->ToolBar1->actions())
            if (window->ToolBar1->widgetForAction(a) &&
                window->ToolBar1->widgetForAction(a)->objectName() == QLatin1String(button))
                return a->isVisible();
        ADD_FAILURE() << button;
        return false;
    }
    int hints() const
    {
        int n = 0;
        for (const auto &m : hooks.messages)
            n += m.text == "To restore all buttons, right-click the toolbar and select Restore Buttons.";
        return n;
    }
};

TEST_F(Toolbarbuttons, HiddenButtonsAreListedHintedOnceAndRestoredWithoutSeparators)
{
    stave(100);
    open();
    QAction *separator = window->ToolBar1->addSeparator();
    separator->setVisible(false);
    for (const char *button : {"tbtuplet", "tbtriplets"}) {
        rightpress(button);
        EXPECT_EQ(toolbarstate(*window).clickedbuttonname, button);
        window->action(QStringLiteral("miRemovebutton"))->trigger();
        EXPECT_FALSE(shown(button));
    }
    EXPECT_EQ(hints(), 1);
    EXPECT_EQ(hooks.messages[0].heading, "Hide button");
    EXPECT_EQ(invisibletools, "tbtuplet,tbtriplets");
    EXPECT_EQ(hiddenbuttonlist(*window), "tbtuplet,tbtriplets");

    window->ToolBarLeft->show();
    window->action(QStringLiteral("miRestoreallbuttons1"))->trigger();
    EXPECT_TRUE(shown("tbtuplet"));
    EXPECT_TRUE(shown("tbtriplets"));
    EXPECT_FALSE(separator->isVisible());
    EXPECT_FALSE(window->ToolBarLeft->isVisible());
    EXPECT_EQ(window->action(QStringLiteral("miRestoreallbuttons1"))->text(), "Restore side toolbar");
    // Back to the side bar: the main bar's duplicates of it go.
    window->action(QStringLiteral("miRestoreallbuttons1"))->trigger();
    EXPECT_FALSE(shown("tbLyric0"));
    EXPECT_TRUE(shown("tbtuplet"));
    EXPECT_EQ(window->action(QStringLiteral("miRestoreallbuttons1"))->text(), "Hide side toolbar");
}

TEST_F(Toolbarbuttons, ANewWindowHidesTheButtonsTheSettingNames)
{
    invisibletools = "tbslur, tbpreview";
    stave(100);
    open();
    EXPECT_FALSE(shown("tbslur"));
    EXPECT_FALSE(shown("tbpreview"));
    EXPECT_TRUE(shown("tbtuplet"));
}

// Every tool has a button on the side bar that enters its mode.
TEST_F(Toolbarbuttons, EveryToolHasASideButtonThatEntersItsMode)
{
    stave(100);
    open();
    currentstave = 1;
    window->setmode(emmusic);
    window->showmodetoolbars(emmusic);
    ASSERT_TRUE(window->ToolBarLeft->isVisible());
    TMDIChild::dialogrunner = [](QDialog &) {
        chosensymbol = 139;
        return int(QDialog::Accepted);
    };
    const struct {
        const char *button;
        uint8_t mode;
    } tools[] = {{"tbText", emtext},         {"tbLine", emline},       {"tbCurve", emcurve},
                 {"tbHairpin", emhairpin},   {"tbSymbol", emsymbol},   {"tbBlock", emblocksoon},
                 {"tbshape", emdrawing}};
    for (const auto &t : tools) {
        SCOPED_TRACE(t.button);
        auto *b = window->ToolBarLeft->findChild<QToolButton *>(QString::fromLatin1(t.button));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_FALSE(b->text().isEmpty());
        ASSERT_EQ(editmode, emmusic);
        b->click();
        EXPECT_EQ(editmode, t.mode);
        window->setmode(emmusic);
    }
    TMDIChild::dialogrunner = nullptr;
    // MIDI input has its button too, shown as its command is.
    ASSERT_NE(window->ToolBarLeft->findChild<QToolButton *>(QStringLiteral("tbmidiin")), nullptr);
}


// The mode bars' buttons run their rows: a click sets what the button
// stands for, shows it down, and the thickness buttons of the line and
// hairpin bars are the same commands.
TEST_F(Toolbarbuttons, ModeBarButtonsSetWhatTheyStandFor)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    for (int i : {3, 0, 5}) {
        SCOPED_TRACE(i);
        w.tbLine[size_t(i)]->click();
        EXPECT_EQ(w.linethickness, i);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(w.tbLine[size_t(k)]->isChecked(), k == i) << k;
            if (k < 4) EXPECT_EQ(w.tbhairpin[size_t(k)]->isChecked(), k == i) << k;
        }
    }
    w.tbhairpin[2]->click();
    EXPECT_EQ(w.linethickness, 2);
    EXPECT_TRUE(w.tbLine[2]->isChecked());
    w.tbCurve[4]->click();
    EXPECT_EQ(w.curvethickness, 4);
    EXPECT_TRUE(w.tbCurve[4]->isChecked());
    EXPECT_FALSE(w.tbCurve[0]->isChecked());

    w.curveflags = 0;
    w.tbsolidcurve->setChecked(true);
    w.tbvertcurve->setChecked(false);
    w.tbsolidcurve->click();
    EXPECT_EQ(w.curveflags, 1) << "dashed";
    w.tbvertcurve->click();
    EXPECT_EQ(w.curveflags, 3);
    w.tbsolidcurve->click();
    EXPECT_EQ(w.curveflags, 2);

    const struct {
        QToolButton *button;
        uint8_t bit;
    } flags[] = {{w.tbGlobal, 1}, {w.tbImmobile, 2}, {w.tbtranspose, 4}, {w.tbBoxed, 8}};
    textflags = 0;
    for (const auto &f : flags) {
        f.button->click();
        EXPECT_EQ(textflags & f.bit, f.bit) << f.button->objectName().toStdString();
        EXPECT_TRUE(f.button->isChecked());
    }
    EXPECT_EQ(textflags, 15);
    w.tbBoxed->click();
    EXPECT_EQ(textflags, 7);
    const uint8_t style = defaultfont.style;
    w.tbItalic->click();
    EXPECT_EQ(defaultfont.style, style ^ fontitalic);
    EXPECT_EQ(w.tbItalic->isChecked(), bool(defaultfont.style & fontitalic));
    w.tbItalic->click();
    EXPECT_EQ(defaultfont.style, style);
}

} // namespace
