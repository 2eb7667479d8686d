// The score window's menus, actions and tool bars: made once when the window
// is created from the command rows, and found by their names.
#include "window/mdichild.h"

#include "window/commandregistry.h"

#include "services/programstate.h"
#include "services/terminology.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace sv {

namespace {

// Builds the window's menu bar, popups and command actions from the row tables and files them in
// two maps, menus_ and actions_, keyed by lower-case object name. createmenus works in a fixed
// order (menus, popups, then commands), since a row's parent or menu list is looked up among the
// menus already filed. The methods after it find items by name through action() and menu() to set
// headings, term-dependent captions and visibility. Several of them use the result without a null
// test, so createmenus must have run first.
QString capitalised(const std::string &word)
{
    QString w = QString::fromStdString(word);
    if (!w.isEmpty()) w[0] = w[0].toUpper();
    return w;
}

} // namespace

// The map is tried first, ignoring case, then the window's own child actions by exact name. The
// second step finds actions that createmodeactions made but createmenus has not yet filed. Null
// means neither has it.
QAction *TMDIChild::action(const QString &name) const
{
    if (QAction *a = actions_.value(name.toLower(), nullptr)) return a;
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QMenu *TMDIChild::menu(const QString &name) const
{
    return menus_.value(name.toLower(), nullptr);
}

// The menu must have its object name already, because that name is the key. Filing its menuAction
// under the same key lets action(name) reach the item that opens it.
void TMDIChild::registermenu(QMenu *m)
{
    watchmenu(m);
    menus_.insert(m->objectName().toLower(), m);
    actions_.insert(m->objectName().toLower(), m->menuAction());
}

// Searches the whole child tree and minds case, unlike action() and menu().
QToolBar *TMDIChild::toolbar(const QString &name) const
{
    return findChild<QToolBar *>(name);
}

void TMDIChild::createmenus()
{
    MainMenu2 = new QMenuBar(this);
    MainMenu2->setObjectName(QStringLiteral("MainMenu2"));
    MainMenu2->setNativeMenuBar(false);
    MainMenu2->hide(); // the frame shows it merged into its own
    // A parent's row must come before its children's: menu() knows just the rows handled so far,
    // and a row whose parent is not found lands on the menu bar itself.
    for (const Tmenurow &m : menurows()) {
        QMenu *parentmenu = m.parent[0] ? menu(QString::fromLatin1(m.parent)) : nullptr;
        QMenu *made = parentmenu ? parentmenu->addMenu(QString::fromLatin1(m.caption))
                                 : MainMenu2->addMenu(QString::fromLatin1(m.caption));
        made->setObjectName(QString::fromLatin1(m.name));
        made->menuAction()->setObjectName(QString::fromLatin1(m.name));
        watchmenu(made);
        menus_.insert(QString::fromLatin1(m.name).toLower(), made);
        actions_.insert(QString::fromLatin1(m.name).toLower(), made->menuAction());
    }
    // Popups go into menus_ alone, so action() does not find one by its popup name.
    for (const Tpopuprow &p : popuprows()) {
        auto *popup = new QMenu(this);
        popup->setObjectName(QString::fromLatin1(p.name));
        watchmenu(popup);
        menus_.insert(QString::fromLatin1(p.name).toLower(), popup);
    }
    labtoolbar = new QLabel(this);
    labtoolbar->setObjectName(QStringLiteral("labtoolbar"));
    labtoolbar->hide();
    LabNobjects = new QLabel(this);
    LabNobjects->setObjectName(QStringLiteral("LabNobjects"));
    LabNobjects->hide();

    for (const Tcommandrow &c : commandrows()) {
        // The mode code made some commands already: they go into the menus as they are.
        QAction *a = findChild<QAction *>(QString::fromLatin1(c.name), Qt::FindDirectChildrenOnly);
        // A submenu's row places the item the menu table made.
        if (QMenu *submenu = a ? nullptr : menu(QString::fromLatin1(c.name))) a = submenu->menuAction();
        if (!a) {
            a = new QAction(QString::fromLatin1(c.caption), this);
            a->setObjectName(QString::fromLatin1(c.name));
            // Attached to the window as well, so that the shortcut works for a command that is in
            // no menu.
            addAction(a);
        }
        // An action that createmodeactions already gave a key keeps it.
        if (c.shortcut[0] && a->shortcut().isEmpty()) {
            a->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
        }
        if (c.checkable) a->setCheckable(true);
        for (const QString &name : QString::fromLatin1(c.menus).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (QMenu *m = menu(name)) m->addAction(a);
        // An item in closed menus may still stand enabled against its rule.
        if (c.handler)
            QObject::connect(a, &QAction::triggered, this, [this, a, h = c.handler] {
                if (itemready(a)) h(*this);
            });
        // The tick is worked out afresh whenever one of the command's menus is about to open.
        // setChecked does not emit triggered, so the handler is not run by it.
        if (c.ticked)
            for (const QString &name : QString::fromLatin1(c.menus).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (QMenu *m = menu(name))
                    QObject::connect(m, &QMenu::aboutToShow, this, [this, a, t = c.ticked] { a->setChecked(t(*this)); });
        actions_.insert(QString::fromLatin1(c.name).toLower(), a);
        // An alias leads to the same action, unless the window already owns an action of exactly
        // that name.
        for (const QString &alias : QString::fromLatin1(c.aliases).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!findChild<QAction *>(alias, Qt::FindDirectChildrenOnly)) actions_.insert(alias.toLower(), a);
    }
    // The separator before the two tool items that stay hidden.
    QMenu *tools = menu(QStringLiteral("Tools1"));
    // Comes after the command loop, when miRequestSpot has been put into its menu: insertSeparator
    // places the line before an action it finds and at the end otherwise.
    QAction *separator = tools->insertSeparator(action(QStringLiteral("miRequestSpot")));
    separator->setObjectName(QStringLiteral("sepRequestSpot"));
    actions_.insert(QStringLiteral("seprequestspot"), separator);
}

void TMDIChild::setpopupheadings()
{
    for (const Tpopuprow &p : popuprows()) {
        QString heading = QString::fromLatin1(p.sidetext);
        if (heading.contains(QLatin1String("%s"))) heading.replace(QLatin1String("%s"), QString::fromStdString(termstave()));
        QMenu *popup = menu(QString::fromLatin1(p.name));
        popup->setProperty("sidetext", heading);
        // An action shared by several popups ends up with the heading of the last one in row
        // order.
        for (QAction *a : popup->actions()) a->setStatusTip(heading);
    }
}

void TMDIChild::setterminologycaptions()
{
    const QString stave = QString::fromStdString(termstave()), bar = QString::fromStdString(termbar());
    auto set = [this](const char *name, const QString &caption) {
        if (QAction *a = action(QString::fromLatin1(name))) a->setText(caption);
    };
    set("miCentertext", QString::fromLatin1(language == 0 ? "Centralise" : "Centralize") + QStringLiteral(" text"));
    set("miGotoStaveNamed", QStringLiteral("&Next ") + stave + QStringLiteral(" named..."));
    set("miBarnumber", QStringLiteral("&") + capitalised(termbar()) + QStringLiteral(" number..."));
    set("acMoveObUp", QStringLiteral("Re-attach to previous ") + stave);
    set("acMoveObDn", QStringLiteral("Re-attach to next ") + stave);
    if (action(QStringLiteral("miBarMaintenance2"))->isVisible())
        set("miBarMaintenance2", QStringLiteral("&") + capitalised(termbar()) + QStringLiteral(" numbering"));
    const char *const items[8] = {"miBreve",  "miSemibreve",  "miMinim",          "miCrotchet",
                                  "miQuaver", "miSemiquaver", "miDemisemiquaver", "miHemidemisemiquaver"};
    // The array order must match termduration's index, which also gives the mnemonic digit: d = 0
    // sets miBreve with "(&1)", d = 7 sets miHemidemisemiquaver with "(&8)".
    for (int d = 0; d < 8; ++d)
        set(items[d], QString::fromStdString(termduration(uint8_t(d))) +
                          QStringLiteral(" (&%1)").arg(d + 1));
    set("miMergetomultibarrest", QStringLiteral("Merge to multi-") + bar + QStringLiteral(" rest"));
    set("miCheckbarlength", QStringLiteral("Check this one ") + bar + QStringLiteral(" length"));
    set("acBarcheck", QStringLiteral("Check %1 lengths").arg(bar));
    if (QMenu *m = menu(QStringLiteral("Staves1"))) m->setTitle(QStringLiteral("&") + capitalised(termstave()));
    set("NewstaveAbove", QStringLiteral("Add new %1 above").arg(stave));
    set("NewstaveBelow", QStringLiteral("Add new %1 below").arg(stave));
    set("DeleteStaveitem", QStringLiteral("Delete this ") + stave);
    set("MergeFileBefore", QStringLiteral("Merge score &before this %1...").arg(stave));
    set("MergeFileAfter", QStringLiteral("&Merge score after this %1...").arg(stave));
    set("Redrawstave1", QStringLiteral("Redraw ") + stave);
    set("acchecklastbar", QStringLiteral("Check last ") + bar);
    set("acstavenamemaintenance", capitalised(termstave()) + QStringLiteral(" name maintenance"));
    set("miMake1sttimebar", QStringLiteral("Make 1st time ") + bar);
    set("miMake2ndtimebar", QStringLiteral("Make 2nd time ") + bar);
}

void TMDIChild::showdebugmenus()
{
    // The three names must exist in the command rows, as the lookup result is used directly.
    const bool on = debugoption('+');
    for (const char *name : {"midiagnostic", "miCompressFontlist", "mibarInformation"})
        action(QString::fromLatin1(name))->setVisible(on);
}

// True for the items on the bar itself; an item inside one of its drop-down menus gives false, as
// does a null item or bar.
bool isinmainmenu(const QAction *item, const QMenuBar *mainmenu)
{
    return item && mainmenu && mainmenu->actions().contains(const_cast<QAction *>(item));
}

} // namespace sv
