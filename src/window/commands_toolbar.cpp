/*
 * Hides and restores tool bar buttons and ties buttons to command rows. A right press on a main
 * bar button stores its name in the window's state and opens a pop-up, whose commands then read
 * that name. Buttons are hidden through their QAction, and the names of the hidden ones on the
 * main bar are written to the setting invisibletools, which installtoolbarbuttons reads back. The
 * state is kept per window in one shared table and removed when the window is destroyed.
 */
#include "window/commands_toolbar.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "window/mdichild.h"
#include "window/presshold.h"

#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/strings.h"

#include <QAction>
#include <QEvent>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace sv {

namespace {

// The table is created on first use and keyed by the window's address alone; the window is never
// reached through the key.
QHash<const TMDIChild *, Ttoolbarstate> &states()
{
    static QHash<const TMDIChild *, Ttoolbarstate> s;
    return s;
}

// Callers use this test before they read widgetForAction's object name: separators, and items
// whose widget is missing or no QToolButton, give false.
bool isbutton(QToolBar *bar, QAction *a)
{
    return !a->isSeparator() && qobject_cast<QToolButton *>(bar->widgetForAction(a)) != nullptr;
}

void setbuttonvisible(QToolBar *bar, const QString &name, bool visible)
{
    if (QAction *a = toolbaritem(bar, name)) a->setVisible(visible);
}

// One filter serves all the main bar's buttons. The window is its parent, so Qt deletes it along
// with the window and the reference it holds does not outlive it.
class Trightpress : public QObject {
public:
    Trightpress(TMDIChild &w) : QObject(&w), window_(w) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress) return false;
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::RightButton) return false;
        // The name is stored before the menu opens, because popup returns at once and the chosen
        // command runs later.
        toolbarstate(window_).clickedbuttonname = watched->objectName().toStdString();
        if (QMenu *popup = window_.menu(QStringLiteral("pumhidebut")))
            popup->popup(press->globalPosition().toPoint());
        // True swallows the right press, so the button itself does not get it; other events and
        // other mouse buttons pass through with false.
        return true;
    }

private:
    TMDIChild &window_;
};

} // namespace

// Matches the object name of the button, not that of the action.
QAction *toolbaritem(QToolBar *bar, const QString &name)
{
    for (QAction *a : bar->actions())
        if (isbutton(bar, a) && bar->widgetForAction(a)->objectName() == name) return a;
    return nullptr;
}

// Creates a default state when the window has none yet. Use the reference at once rather than keep
// it: QHash may move its entries when another window is added.
Ttoolbarstate &toolbarstate(TMDIChild &w)
{
    return states()[&w];
}

void installtoolbarbuttons(TMDIChild &w)
{
    // The address is captured as a plain key. Without the removal, a later window created at the
    // same address would inherit the old state.
    QObject::connect(&w, &QObject::destroyed, [key = &w] { states().remove(key); });
    auto *filter = new Trightpress(w);
    for (QAction *a : w.ToolBar1->actions())
        if (isbutton(w.ToolBar1, a)) w.ToolBar1->widgetForAction(a)->installEventFilter(filter);
    // Button and row names may differ: tbHeadFoot runs acHeadFoot. A button that findChild does
    // not find comes through as null, which rowbutton passes over.
    for (auto [button, row] : {std::pair{w.tbLyric0, "tbLyric0"}, std::pair{w.tblyric2, "tblyric2"},
                               std::pair{w.tbChordname2, "tbChordname2"}, std::pair{w.tbpreview, "tbpreview"},
                               std::pair{w.tbmidiin2, "tbmidiin2"},
                               std::pair{w.ToolBar1->findChild<QToolButton *>(QStringLiteral("tbChordname")),
                                         "tbChordname"},
                               std::pair{w.ToolBar1->findChild<QToolButton *>(QStringLiteral("tbHeadFoot")),
                                         "acHeadFoot"},
                               std::pair{w.ToolBar1->findChild<QToolButton *>(QStringLiteral("tbEdit")),
                                         "acToggleEdit"},
                               std::pair{w.ToolBar1->findChild<QToolButton *>(QStringLiteral("tbfeedback")),
                                         "tbfeedback"}})
        rowbutton(w, button, row);
    installheldbuttons(w);
    // Blanks around a name and empty parts do no harm: "tbText, tbLine," hides two buttons. A name
    // the bar lacks is ignored.
    for (const QString &name : QString::fromStdString(invisibletools).split(QLatin1Char(','), Qt::SkipEmptyParts))
        setbuttonvisible(w.ToolBar1, name.trimmed(), false);
}

// Reads the action's own visible flag, so a hidden tool bar does not make its buttons count as
// hidden. The names come in the order of the bar.
std::string hiddenbuttonlist(TMDIChild &w)
{
    std::string list;
    for (QAction *a : w.ToolBar1->actions()) {
        if (!isbutton(w.ToolBar1, a) || a->isVisible()) continue;
        if (!list.empty()) list += ',';
        list += w.ToolBar1->widgetForAction(a)->objectName().toStdString();
    }
    return list;
}

void rowbutton(TMDIChild &w, QToolButton *button, const char *row)
{
    QAction *a = w.action(QString::fromLatin1(row));
    if (!button || !a) return;
    // setDefaultAction overwrites the button's text, hint and icon with the action's, so the
    // button's own are first copied to the action. The text goes to the icon text, which leaves
    // the menu wording alone.
    if (!button->text().isEmpty()) a->setIconText(button->text());
    if (!button->toolTip().isEmpty()) a->setToolTip(button->toolTip());
    if (!button->icon().isNull()) a->setIcon(button->icon());
    if (button->isCheckable()) a->setChecked(button->isChecked());
    // Only a disabled button passes its state on; an enabled one does not switch on an action that
    // is disabled.
    if (!button->isEnabled()) a->setEnabled(false);
    button->setDefaultAction(a);
}

void acHideButExecute(TMDIChild &w)
{
    Ttoolbarstate &state = toolbarstate(w);
    const QString name = QString::fromStdString(state.clickedbuttonname);
    bool hidden = false;
    // Every tool bar of the window is searched, not just the main one, while the setting written
    // at the end lists the main bar only.
    for (QToolBar *bar : w.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (isbutton(bar, a) && bar->widgetForAction(a)->objectName() == name) {
                a->setVisible(false);
                hidden = true;
            }
    // Without a matching button there is neither a notice nor a write to the setting.
    if (!hidden) return;
    w.ToolBar1->update();
    // The flag belongs to the window, so the hint on restoring buttons appears once for each
    // window.
    if (w.hidebuttonnotice) {
        showmessagebox("Hide button", loadstr(msgrestorebuttons), mtinformation, mbok);
        w.hidebuttonnotice = false;
    }
    invisibletools = hiddenbuttonlist(w);
}

// Works as a switch on the side bar: when that is visible it is put away and all main bar buttons
// come back, otherwise it is shown again.
void miRestoreallbuttons1Click(TMDIChild &w)
{
    const bool restore = w.ToolBarLeft->isVisible();
    showsidetoolbar(w, !restore);
    if (restore) {
        for (QAction *a : w.ToolBar1->actions())
            if (isbutton(w.ToolBar1, a)) a->setVisible(true);
        // Or the next window hides them again.
        invisibletools = hiddenbuttonlist(w);
    }
    // Comes after the bars have changed, since the layout depends on which of them are shown.
    w.layoutboxes();
}

void showsidetoolbar(TMDIChild &w, bool show)
{
    // Set even when the window has no side bar to show or hide.
    toolbarstate(w).sidebarhidden = !show;
    if (w.ToolBarLeft) w.ToolBarLeft->setVisible(show);
    if (show)
        for (const char *name : {"tbText", "tbChordname", "tbLyric0", "tbLine", "tbCurve", "tbHairpin", "tbSymbol",
                                 "tbshape", "tbBlock", "tbmidiin"})
            setbuttonvisible(w.ToolBar1, QString::fromLatin1(name), false);
    // The menu text names what the next click will do, so it is the opposite of the present state.
    if (QAction *item = w.action(QStringLiteral("miRestoreallbuttons1")))
        item->setText(show ? QStringLiteral("Hide side toolbar") : QStringLiteral("Restore side toolbar"));
}

void miHidethisbutton1Click(TMDIChild &w)
{
    if (showmessagebox("Hide button",
                       "You can reduce the text buttons from three buttons to one button with this option.\r\rIf "
                       "you do this then the button will change to Lyric when you press Ctrl, and the button will "
                       "change to Chordname when you press Shift.\r\rDo you want to do this?",
                       mtconfirmation, mbyes | mbno) != mryes)
        return;
    setbuttonvisible(w.ToolBar1, QStringLiteral("tbText"), true);
    setbuttonvisible(w.ToolBar1, QStringLiteral("tbLyric0"), false);
    setbuttonvisible(w.ToolBar1, QStringLiteral("tbChordname"), false);
    showmessagebox("Hide button", loadstr(msgrestorebuttons), mtinformation, mbok);
    // Written after the three changes, so the list names tbLyric0 and tbChordname if the bar has
    // them, and no longer tbText.
    invisibletools = hiddenbuttonlist(w);
}

namespace {

const Tcommandrow toolbarrows[] = {
    {"miRestoreallbuttons1", "View1", 3020, "", "Hide side toolbar", "", false,
     [](TMDIChild &w) { miRestoreallbuttons1Click(w); },
     nullptr},
    {"acHideBut", "View1", 3030, "", "Hide &button", "", false,
     [](TMDIChild &w) { acHideButExecute(w); },
     nullptr},
    {"miRemovebutton", "pumhidebut", 7170, "", "Remove button from toolbar", "", false,
     [](TMDIChild &w) { acHideButExecute(w); },
     nullptr},
    {"miRestoreallbuttons2", "pumhidebut", 7180, "", "Restore all buttons", "", false,
     [](TMDIChild &w) { miRestoreallbuttons1Click(w); },
     nullptr},
    {"miHidethisbutton1", "pumhidebut", 7190, "", "Reduce to text single button", "", false,
     [](TMDIChild &w) { miHidethisbutton1Click(w); },
     nullptr},
};

} // namespace

std::span<const Tcommandrow> toolbarcommandrows() { return toolbarrows; }

} // namespace sv
