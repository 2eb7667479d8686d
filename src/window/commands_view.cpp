// The window's view switches and its own settings keys.
#include "window/commands_view.h"

#include "window/commandregistry.h"
#include "window/commands_toolbar.h"

#include "model/common.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "window/mdichild.h"
#include "window/playwindow.h"
#include "window/windowhooks.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>

namespace sv {

namespace {

void colourbar(QToolBar *bar, uint32_t colour)
{
    if (!bar) return;
    bar->setProperty("svcolour", colour);
    QPalette p = bar->palette();
    // Colours are held as 0x00BBGGRR, red in the lowest byte: 0x96EFFC gives red 252, green 239
    // and blue 150.
    p.setColor(QPalette::Window, QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)));
    bar->setPalette(p);
}

// Activation comes to the window through its top-level window; the right
// button on a ruler opens the ruler menu.
class Tviewwatch : public QObject {
public:
    Tviewwatch(TMDIChild &w, QMenu *rulers) : QObject(&w), w_(w), rulers_(rulers) {}

protected:
    // One filter serves the window and both rulers, told apart by the watched object. Activation
    // events are passed on after handling, while a right press on a ruler is consumed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &w_) {
            // While the window is being destroyed it is no score window any more.
            if (!dynamic_cast<TMDIChild *>(watched)) return false;
            // The cast above yields null once the TMDIChild part is destroyed, because the object
            // is then only a QWidget, so neither handler touches members that are gone.
            if (event->type() == QEvent::WindowDeactivate) FormDeactivate(w_);
            else if (event->type() == QEvent::WindowActivate) FormActivate(w_);
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            rulers_->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return true;
        }
        return false;
    }

private:
    TMDIChild &w_;
    QMenu *rulers_;
};

} // namespace

// acOptionsExecute calls this after every run of the options, changed or not, so it sets fixed
// values and toggles nothing. Either way impliedkeysig is overwritten on each stave that isstave
// accepts.
void setghbmusic(TMDIChild &w, bool on)
{
    Tscore &score = w.score();
    w.ghbmusic = on ? 1 : 0;
    // The score's own copy is what is saved and read back with it.
    score.scoreoptions.patch = w.ghbmusic;
    score.scoreoptions.spin = on ? 1 : 0;
    score.scoreoptions.notspin = !on;
    // The transposition stays when the option goes: only the key it plays in goes.
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (isstave(score, s)) {
            // Replaces any transposition the stave had; the old one is not kept here, so switching
            // off cannot bring it back.
            if (on) score.staves[s]->xpose = 1;
            score.staves[s]->impliedkeysig = on ? 2 : 0;
        }
}

void acOptionsExecute(TMDIChild &w, int page)
{
    Tscore &score = w.score();
    // The options must run first, since the next line takes the on or off state from the spin
    // value they leave; any value but 1 counts as off.
    framehooks().runoptions(page);
    setghbmusic(w, score.scoreoptions.spin == 1);
    if (optionsredraw) w.drawall(uint16_t(w.shownpage));
}

void miRulerClick(TMDIChild &w)
{
    w.showrulers(!w.showruler, true);
    framehooks().rulerschanged(w.showruler);
}

void acInvisibleExecute(TMDIChild &w)
{
    QAction *a = w.action(QStringLiteral("acInvisible"));
    // 0 shows invisible objects and 255 hides them; a missing action counts as unchecked, so it
    // hides them.
    hideinvisible = a && a->isChecked() ? 0 : 255;
    w.drawall(uint16_t(w.shownpage));
}

void FormDeactivate(TMDIChild &w)
{
    w.showeditcursor(false, false);
    // Opened before the first key and finished after the last, so the writes below belong to one
    // batch.
    Tsettingsbatch settings;
    // Without a play window its two keys are not written, and the same holds for Audiofb without
    // its action.
    if (playwindow) {
        writesettingint("Sound", "Proximity", playwindow->proximity());
        writesettingbool("Sound", "Gracenotes", playwindow->gracenotes());
    }
    if (QAction *a = w.action(QStringLiteral("tbfeedback"))) writesettingbool("Startup", "Audiofb", a->isChecked());
    writesettingbool("Options", "MidiIn", w.midiinenabled);
    // The user's choice: a window being closed, or with no score, shows no bar.
    writesettingbool("Screen", "Sidetoolbar", !toolbarstate(w).sidebarhidden);
    settings.finish();
}

void FormActivate(TMDIChild &w)
{
    w.showeditcursor(true, true);
    // The side bar and the main bar's copies of its tools take turns.
    showsidetoolbar(w, readsettingbool("Screen", "Sidetoolbar", true));
    w.focussuppressed = false;
    // The colours are read afresh at each activation, the number given here being the default for
    // the key.
    colourbar(w.toolbartext, uint32_t(readsettingint("Colours", "Texttoolbar", 0x96EFFC)));
    colourbar(w.ToolBarLine, uint32_t(readsettingint("Colours", "Linetoolbar", 0x46A33F)));
    colourbar(w.ToolBarCurve, uint32_t(readsettingint("Colours", "Curvetoolbar", 0x3FA3ED)));
    colourbar(w.toolbarblockactions, uint32_t(readsettingint("Colours", "Blocktoolbar", 0xFFFF80)));
    colourbar(w.toolbarMidiIn, uint32_t(readsettingint("Colours", "Playintoolbar", 0x800080)));
    colourbar(w.ToolBarempty, uint32_t(readsettingint("Colours", "Emptytoolbar", 0x00FF00)));
}

void installviewcommands(TMDIChild &w)
{
    if (QAction *a = w.action(QStringLiteral("miRuler"))) a->setChecked(w.showruler);
    if (QAction *a = w.action(QStringLiteral("acInvisible"))) a->setChecked(hideinvisible == 0);
    auto *pumRulers = new QMenu(&w);
    pumRulers->setObjectName(QStringLiteral("pumRulers"));
    // Passing &w as the context object drops the connection when the window goes, so the captured
    // reference is not used after it.
    pumRulers->addAction(QStringLiteral("Hide rulers"), &w, [&w] {
        w.showrulers(false, true);
        framehooks().rulerschanged(false);
    });
    pumRulers->addAction(QStringLiteral("Change units"), &w, [&w] {
        w.rulerinches = !w.rulerinches;
        // Hiding and showing again puts the rulers up in the new unit; only the second call asks
        // for a redraw.
        w.showrulers(false, false);
        w.showrulers(true, true);
    });
    auto *watch = new Tviewwatch(w, pumRulers);
    w.installEventFilter(watch);
    for (QLabel *ruler : {w.ImrulerT, w.ImrulerL})
        if (ruler) ruler->installEventFilter(watch);
}

namespace {

// The handlers capture nothing and take the window as their argument, so one table serves
// whichever window is open. acOptions opens the options at page 0, the default argument.
const Tcommandrow viewrows[] = {
    {"acInvisible", "Edit1", 2050, "tbInvisible", "Show &invisible", "Ctrl+Y", true,
     [](TMDIChild &w) { acInvisibleExecute(w); },
     nullptr},
    {"miScreeninfo", "View1", 2060, "", "Screen &information", "", true,
     nullptr,
     rule::musiccommands},
    {"miRuler", "View1", 3010, "", "With rulers", "F4", true,
     [](TMDIChild &w) { miRulerClick(w); },
     nullptr},
    {"pageRedraw", "View1", 3040, "", "&Redraw page", "", false,
     [](TMDIChild &w) { w.acRedrawExecute(); },
     rule::pageshownready},
    {"Redrawstave1", "View1", 3050, "", "Redraw stave", "", false,
     [](TMDIChild &w) { w.Redrawstave1Click(); },
     nullptr},
    {"acPageTop", "View1", 3060, "", "Top of page", "", false,
     [](TMDIChild &w) { w.acPageTopExecute(); },
     nullptr},
    {"acPageBottom", "View1", 3070, "", "Page bottom", "", false,
     [](TMDIChild &w) { w.acPageBottomExecute(); },
     nullptr},
    {"tbuseropts", "", 0, "", "User options", "", false,
     inert,
     nullptr},
    {"acOptions", "", 0, "", "&Options...", "", false,
     [](TMDIChild &w) { acOptionsExecute(w); },
     rule::musiccommands},
};

} // namespace

// The array lives as long as the program, so the span may be kept.
std::span<const Tcommandrow> viewcommandrows() { return viewrows; }

} // namespace sv
