// Hiding the main tool bar's buttons from their pop-up menu and restoring them.
#include "windowfixture.h"

#include "services/myini.h"
#include "services/programsettings.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/toolstate.h"
#include "window/commands_toolbar.h"
#include "window/commands_view.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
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
        ASSERT_TRUE(settingsdir.isValid());
        opensettings(settingsdir.filePath(QStringLiteral("toolbars.ini")).toStdString(), 1);
    }
    void TearDown() override
    {
        invisibletools.clear();
        WindowTest::TearDown();
        closesettings();
    }
    // A click on each tool's button of the bar enters the tool's mode, and
    // the chord name button the text mode's chord name entry. The side bar
    // has no chord name button.
    void clickeachtool(QToolBar *bar)
    {
        TMDIChild::dialogrunner = [this](QDialog &) {
            session.tools.chosensymbol = 139; // the symbol tool's chooser answered
            return int(QDialog::Accepted);
        };
        const struct {
            const char *button;
            uint8_t mode;
            bool chord;
        } tools[] = {{"tbText", emtext, false},      {"tbChordname", emtext, true},  {"tbLine", emline, false},
                     {"tbCurve", emcurve, false},    {"tbHairpin", emhairpin, false}, {"tbSymbol", emsymbol, false},
                     {"tbBlock", emblocksoon, false}, {"tbshape", emdrawing, false}};
        for (const auto &t : tools) {
            SCOPED_TRACE(t.button);
            if (t.chord && bar == window->ToolBarLeft) continue;
            auto *b = bar->findChild<QToolButton *>(QString::fromLatin1(t.button));
            ASSERT_NE(b, nullptr);
            // Shown, though a narrow window may fold it into the bar's extension.
            EXPECT_TRUE(toolbaritem(bar, QString::fromLatin1(t.button))->isVisible());
            EXPECT_FALSE(b->text().isEmpty());
            ASSERT_EQ(session.editmode, emmusic);
            window->chordmode = false;
            b->click();
            EXPECT_EQ(session.editmode, t.mode);
            EXPECT_EQ(window->chordmode, t.chord);
            window->setmode(emmusic);
        }
        TMDIChild::dialogrunner = nullptr;
    }
    QTemporaryDir settingsdir;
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
    invisibletools = "tbslur, tbpreview,tbChordname";
    stave(100);
    open();
    EXPECT_FALSE(shown("tbslur"));
    EXPECT_FALSE(shown("tbpreview"));
    EXPECT_FALSE(shown("tbChordname"));
    EXPECT_TRUE(shown("tbtuplet"));
    EXPECT_TRUE(shown("tbText"));
}

// The main bar has the side bar's tools too, running the same commands:
// shown in its place when the side bar is hidden, hidden when it is back.
TEST_F(Toolbarbuttons, TheMainBarsToolButtonsGiveWayToTheSideBar)
{
    stave(100);
    open();
    session.currentstave = 1;
    window->setmode(emmusic);
    const char *const duplicates[] = {"tbText",   "tbChordname", "tbLyric0", "tbLine",  "tbCurve",
                                      "tbHairpin", "tbSymbol",    "tbshape",  "tbBlock", "tbmidiin"};
    window->showmodetoolbars(emmusic);
    QAction *restore = window->action(QStringLiteral("miRestoreallbuttons1"));
    // Coming to the front, the window shows the side bar as the setting
    // says, and then the main bar's copies of its tools are away.
    writesettingbool("Screen", "Sidetoolbar", true);
    FormActivate(*window);
    ASSERT_TRUE(window->ToolBarLeft->isVisible());
    for (const char *name : duplicates) EXPECT_FALSE(shown(name)) << name << " beside the side bar";
    EXPECT_TRUE(shown("tbtuplet"));
    for (const bool side : {false, true, false}) {
        restore->trigger();
        // The modes keep the user's choice, and so does the window going to
        // the back, with no score or closing, and coming to the front again.
        window->setmode(emline);
        window->setmode(emnothing);
        FormDeactivate(*window);
        window->setmode(emmusic);
        FormActivate(*window);
        EXPECT_EQ(window->ToolBarLeft->isVisible(), side);
        for (const char *name : duplicates) EXPECT_EQ(shown(name), !side) << name << " with the side bar " << side;
        EXPECT_TRUE(shown("tbtuplet"));
    }
    // Each runs what its twin on the side bar runs, or the chord name item.
    for (const char *name : duplicates) {
        auto *main = window->ToolBar1->findChild<QToolButton *>(QString::fromLatin1(name));
        auto *side = window->ToolBarLeft->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(main, nullptr) << name;
        ASSERT_NE(main->defaultAction(), nullptr) << name;
        if (side) EXPECT_EQ(main->defaultAction(), side->defaultAction()) << name;
    }
    clickeachtool(window->ToolBar1);
    // Closing keeps the choice, though a closing window shows no bar.
    restore->trigger();
    ASSERT_TRUE(window->ToolBarLeft->isVisible());
    window->hide();
    window->formclose();
    EXPECT_TRUE(readsettingbool("Screen", "Sidetoolbar", false));
}

// Reduced to the one text button, the main bar shows the lyric button while
// Ctrl is held and the chord name button while Shift is; a new window keeps
// the reduction.
TEST_F(Toolbarbuttons, TheSingleTextButtonFollowsCtrlAndShift)
{
    stave(100);
    open();
    session.currentstave = 1;
    window->setmode(emmusic);
    const char *const texts[] = {"tbText", "tbLyric0", "tbChordname"};
    auto showing = [&] {
        std::string names;
        for (const char *name : texts)
            if (shown(name)) names += std::string(names.empty() ? "" : " ") + name;
        return names;
    };
    // A modifier key's event carries the keys held before it, as the window
    // system reports them.
    auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers before) {
        QKeyEvent e(type, k, before);
        QApplication::sendEvent(window.get(), &e);
    };
    // Three buttons: the keys leave them.
    key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(showing(), "tbText tbLyric0 tbChordname");
    key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);

    hooks.answers = {mryes};
    window->action(QStringLiteral("miHidethisbutton1"))->trigger();
    EXPECT_EQ(showing(), "tbText");
    EXPECT_EQ(invisibletools, "tbLyric0,tbChordname");
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "a new window" : "the window reduced");
        if (again) {
            open();
            window->setmode(emmusic);
            EXPECT_EQ(showing(), "tbText");
        }
        const struct {
            QEvent::Type type;
            int key;
            Qt::KeyboardModifiers before;
            const char *shown;
        } steps[] = {
            {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, "tbLyric0"},
            {QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, "tbText"},
            {QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, "tbChordname"},
            {QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier, "tbText"},
            {QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier, "tbLyric0"},
            {QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, "tbText"},
        };
        for (const auto &step : steps) {
            key(step.type, step.key, step.before);
            EXPECT_EQ(showing(), step.shown) << step.key << (step.type == QEvent::KeyPress ? " down" : " up");
        }
    }
}

// Every tool has a button on the side bar that enters its mode.
TEST_F(Toolbarbuttons, EveryToolHasASideButtonThatEntersItsMode)
{
    stave(100);
    open();
    session.currentstave = 1;
    window->setmode(emmusic);
    window->showmodetoolbars(emmusic);
    ASSERT_TRUE(window->ToolBarLeft->isVisible());
    clickeachtool(window->ToolBarLeft);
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
    session.tools.textflags = 0;
    for (const auto &f : flags) {
        f.button->click();
        EXPECT_EQ(session.tools.textflags & f.bit, f.bit) << f.button->objectName().toStdString();
        EXPECT_TRUE(f.button->isChecked());
    }
    EXPECT_EQ(session.tools.textflags, 15);
    w.tbBoxed->click();
    EXPECT_EQ(session.tools.textflags, 7);
    const uint8_t style = defaultfont.style;
    w.tbItalic->click();
    EXPECT_EQ(defaultfont.style, style ^ fontitalic);
    EXPECT_EQ(w.tbItalic->isChecked(), bool(defaultfont.style & fontitalic));
    w.tbItalic->click();
    EXPECT_EQ(defaultfont.style, style);
}

} // namespace
