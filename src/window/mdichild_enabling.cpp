// The window's menus: items enabled by edit mode, pending insertion, user
// level and stave type; the common drawing of the main and pop-up menus with
// the rotated side strip; the keyboard radio items; and the flash message
// and selection count of the status texts.
#include "services/messages.h"
#include "window/mdichild.h"

#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/systems.h"
#include "model/undo.h"
#include "services/colourlib.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/ui/dialogkit.h"
#include "services/uihooks.h"
#include "window/appmessages.h"
#include "window/commandregistry.h"
#include "window/commands_sound.h"
#include "window/mdichild_entry.h"
#include "window/windowhooks.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace sv {

namespace {

// The index is the duration value, 0 to 7, so a setter ticks item d exactly when d equals the
// duration: 3 ticks "miCrotchet". The order of the names must stay as it is.
const char *durationitems[8] = {"miBreve",  "miSemibreve",   "miMinim",          "miCrotchet",
                                "miQuaver", "miSemiquaver",  "miDemisemiquaver", "miHemidemisemiquaver"};
// Indexed by the stem value, 0 to 3, in the same way as the durations.
const char *stemitems[4] = {"miUp", "miDown", "miNone", "miAutomatic"};

// The packed colour holds red in its lowest byte, then green, then blue: 0x204080 gives red 0x80,
// green 0x40 and blue 0x20. The shifts bind tighter than the masks, so no brackets are needed.
QColor qcolour(uint32_t c)
{
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

// Measuring and painting both take their font from here; if they differed, captions would no
// longer fit the sizes worked out for them. The fallback font is bold, which drawControl takes
// away again for disabled items.
QFont menufont()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return QFont(QStringLiteral("Tahoma"), 10);
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    return f;
}

// The common drawing of the window's menus: measured and painted items, and
// in pop-up menus a coloured strip on the left with the menu's side text.
class Tmenustyle : public QProxyStyle {
public:
    explicit Tmenustyle(TMDIChild &window) : window_(window) {}

    // Sizes other than those of menu and menu bar items go to the base style. The numbers added
    // here must agree with the offsets used in drawControl.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (!item || (type != CT_MenuItem && type != CT_MenuBarItem))
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const QFontMetrics fm(menufont());
        // The mnemonic mark and the shortcut after the tab are dropped, as neither takes up width
        // in the menu bar.
        const QString caption = QString(item->text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        if (type == CT_MenuBarItem) {
            // At least 24 pixels high; the 16 added to the width leave the 8 pixel left margin of
            // drawControl and as much on the right.
            const int h = std::max(16 + 8, fm.height() + 8);
            return QSize(fm.horizontalAdvance(caption) + 16, h);
        }
        int h = item->menuItemType == QStyleOptionMenuItem::Separator ? 5 : std::max(20, fm.height());
        // Measuring has a side effect: the heights of the items add up in the window.
        // setownerdrawpopup sets the sum back to zero when a pop-up is about to show, so an
        // earlier opening does not count.
        window_.menuheight += h;
        // Strip, tick column and margins take 70 pixels; a shortcut adds its own width and 16
        // more. A caption of 100 with a shortcut of 40 gives 100 + 70 + 56 = 226.
        return QSize(fm.horizontalAdvance(item->text.section(QLatin1Char('\t'), 0, 0)) + 50 + 20 +
                         (item->text.contains(QLatin1Char('\t')) ? fm.horizontalAdvance(item->text.section(QLatin1Char('\t'), 1)) + 16 : 0),
                     h);
    }

    // Paints an item completely, background included, so nothing of the base style shows through.
    // The save at the start is matched by a restore on both ways out, the early return of the menu
    // bar branch included.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (!item || (element != CE_MenuItem && element != CE_MenuBarItem)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool selected = item->state & State_Selected;
        const bool enabled = item->state & State_Enabled;
        const QRect r = item->rect;
        const QPalette &pal = item->palette;
        painter->save();
        painter->setFont(menufont());
        if (element == CE_MenuBarItem) {
            painter->fillRect(r, selected ? pal.highlight() : pal.button());
            painter->setPen(selected ? pal.highlightedText().color() : pal.buttonText().color());
            painter->drawText(r.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                              item->text);
            painter->restore();
            return;
        }
        // The leftmost 20 pixels are left out of the background, since the side strip is painted
        // there and should not light up with the selected item.
        painter->fillRect(QRect(r.left() + 20, r.top(), r.width() - 20, r.height()),
                          selected ? pal.highlight() : pal.window());
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            painter->setPen(QColor(0x80, 0x80, 0x80));
            painter->drawLine(r.left() + 24, r.top() + r.height() / 2, r.right(), r.top() + r.height() / 2);
        } else {
            painter->setPen(selected ? Qt::white : enabled ? Qt::black : pal.color(QPalette::Disabled, QPalette::Text));
            QFont f = menufont();
            // Only matters with the bold fallback font, where normal weight helps to set disabled
            // items apart.
            if (!enabled) f.setBold(false);
            painter->setFont(f);
            // Qt joins caption and shortcut with a tab. value() yields an empty string for a part
            // that is absent, so an empty text is harmless.
            const QStringList parts = item->text.split(QLatin1Char('\t'));
            painter->drawText(QRect(r.left() + 45, r.top(), r.width() - 45, r.height()),
                              Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, parts.value(0));
            if (parts.size() > 1)
                painter->drawText(r.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight, parts.value(1));
            // Tick and icon share the same column, so a checked item shows its tick and not its
            // icon.
            if (item->checked) painter->drawText(QRect(r.left() + 24, r.top(), 18, r.height()), Qt::AlignCenter,
                                                 QStringLiteral("\u2713"));
            else if (!item->icon.isNull())
                item->icon.paint(painter, QRect(r.left() + 24, r.top() + 2, 16, 16), Qt::AlignCenter,
                                 enabled ? QIcon::Normal : QIcon::Disabled);
        }
        painter->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 2));
        painter->drawLine(r.left() + 20, r.top(), r.left() + 20, r.bottom());
        // A widget that is not a QMenu, or a menu without the property, gets the coloured strip
        // with no text.
        const auto *menu = qobject_cast<const QMenu *>(widget);
        const QString side = menu ? menu->property("sidetext").toString() : QString();
        // The strip is drawn again with each item, in the coordinates of the whole menu but
        // clipped to the item's rows, so the slices join into one unbroken strip and text.
        drawmenusidestrip(*painter, r, widget ? widget->height() : r.bottom(), side,
                          blendcolours(mainformcolour, 0x808080, 0.2f));
        painter->restore();
    }

    // The text runs upwards. The origin moves down by the text's width plus 20 and the axes turn a
    // quarter anticlockwise, so a text 80 wide starts at y = 100 and ends at y = 20. After the
    // turn the second coordinate counts from the left edge, which is why the ascent places the
    // baseline there.
    static void drawmenusidestrip(QPainter &painter, const QRect &clip, int height, const QString &text,
                                  uint32_t colour)
    {
        painter.save();
        painter.setClipRect(QRect(0, clip.top(), 20, clip.height()));
        painter.fillRect(QRect(0, 0, 20, height), qcolour(colour));
        QFont f(QStringLiteral("Tahoma"), 10);
        f.setBold(true);
        painter.setFont(f);
        painter.setPen(Qt::white);
        const int width = QFontMetrics(f).horizontalAdvance(text);
        painter.translate(0, width + 20);
        painter.rotate(-90);
        painter.drawText(QPoint(0, QFontMetrics(f).ascent()), text);
        painter.restore();
    }

private:
    TMDIChild &window_;
};

// Actions owned by the window's descendants come first, then those added to the window itself. An
// action that is both appears twice, so callers must not count on unique entries.
std::vector<QAction *> windowactions(QWidget &window)
{
    std::vector<QAction *> all;
    for (QAction *a : window.findChildren<QAction *>()) all.push_back(a);
    for (QAction *a : window.actions()) all.push_back(a);
    return all;
}

// The first action with that object name wins; null when there is none, which the callers test
// for.
QAction *actionnamed(QWidget &window, const char *name)
{
    for (QAction *a : windowactions(window))
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

// Other flags, such as the one Qt sets for keys of the numeric keypad, are masked out, as they
// would spoil the comparison for equality in keymayreach.
constexpr Qt::KeyboardModifiers keymodifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// With a menu open, or an accessibility client that reads the items of
// closed menus, an item's change is seen at once.
bool seenatonce()
{
    return QApplication::activePopupWidget() || QAccessible::isActive();
}

// Deliberately generous: true on the same key, on the same modifiers, or on a shared modifier
// other than Shift. For an item on Ctrl+S, Ctrl+Shift+X counts through Ctrl, while a plain X does
// not. A needless hit merely disables a waiting item early; a miss would let the shortcut fire an
// item that should be disabled. Each step of a multi-key shortcut is tried.
bool keymayreach(const QList<QKeySequence> &keys, int key, Qt::KeyboardModifiers pressed)
{
    for (const QKeySequence &s : keys)
        for (int i = 0; i < s.count(); ++i) {
            const QKeyCombination k = s[i];
            const Qt::KeyboardModifiers held = k.keyboardModifiers() & keymodifiers;
            if (int(k.key()) == key || held == pressed || (held & pressed & ~Qt::ShiftModifier)) return true;
        }
    return false;
}

} // namespace

// Sees every key before the shortcut map looks for its action, and the
// opening of the menus that hold items whose state waits.
class Tstatewatch : public QObject {
public:
    explicit Tstatewatch(TMDIChild &window) : QObject(&window), window_(window)
    {
        // The filter sits on the application because the key event goes to whichever widget has
        // the focus, not to the window.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Tstatewatch() override
    {
        // At shutdown the application object may already be gone.
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends ShortcutOverride before it matches shortcuts, so items disabled here can no
        // longer be triggered by this key. The event itself is passed on.
        if (event->type() == QEvent::ShortcutOverride)
            window_.applywaitingstates(*static_cast<const QKeyEvent *>(event));
        return QObject::eventFilter(watched, event);
    }
    // May be called repeatedly for the same menu: the set keeps a second connection from being
    // made. A destroyed menu leaves the set, as a later menu could get the same address and would
    // then go unwatched.
    void watch(QMenu *menu)
    {
        if (menus_.contains(menu)) return;
        menus_.insert(menu);
        connect(menu, &QMenu::aboutToShow, this, [this] { window_.applywaitingstates(); });
        connect(menu, &QObject::destroyed, this, [this, menu] { menus_.remove(menu); });
    }

private:
    TMDIChild &window_;
    QSet<const QObject *> menus_;
};

// Gathers what the enabling rules may ask for, so that the rules depend on this value alone and
// two states can be compared to see whether anything changed.
Tmenustate currentmenustate(const Tdocument &doc, const Tsession &session)
{
    const Tscore &score = doc.score;
    Tmenustate m;
    m.mode = session.editmode;
    m.inserting = session.inserting;
    m.userlevel = userlevel;
    m.undoable = canundo(doc.journal);
    // The stave is checked before it is read, and 0 stands in when there is none. The page numbers
    // below follow the same pattern.
    m.stavetype = isstave(score, session.currentstave) ? score.staves[session.currentstave]->stype : 0;
    m.navigating = session.editmode == emmusic;
    m.stavevalid =
        session.currentstave >= 1 && session.currentstave <= score.stavecount && score.staves[session.currentstave];
    m.stave = session.currentstave;
    m.stavecount = score.stavecount;
    m.page = m.stavevalid ? score.staves[session.currentstave]->pagen : 0;
    m.lastpage = score.stavecount >= 1 && score.staves[score.stavecount] ? score.staves[score.stavecount]->pagen : 0;
    // Without a valid stave the system spans the whole score; with one, systemextent replaces both
    // ends.
    m.systemfirst = 1;
    m.systemlast = score.stavecount;
    if (m.stavevalid) systemextent(score, session.currentstave, m.systemfirst, m.systemlast);
    // The score is searched for notes only in music mode, as the left operand is tested first.
    m.hasnotes = m.navigating && TMDIChild::scorehasnotes(score);
    return m;
}

Tmenustate TMDIChild::menustate() const
{
    Tmenustate m = currentmenustate(document(), session());
    m.commandmode = commandmode_;
    // In preview the facts about position and score are held at those last applied, so moving
    // about there does not alter the items that depend on them. Mode, user level, insertion and
    // undo still come from the present.
    if (m.mode == empreview) {
        const Tmenustate &kept = appliedmenustate_;
        m.navigating = kept.navigating;
        m.stavevalid = kept.stavevalid;
        m.stave = kept.stave;
        m.stavecount = kept.stavecount;
        m.page = kept.page;
        m.lastpage = kept.lastpage;
        m.systemfirst = kept.systemfirst;
        m.systemlast = kept.systemlast;
        m.hasnotes = kept.hasnotes;
    }
    return m;
}

// Rebuilds the bindings from the command table: sorts them by rule, cuts them into groups and
// listens to each action for changes made elsewhere. Indexes into the bindings, key lists and
// touched marks run in step, so they are all rebuilt together.
void TMDIChild::bindmenurules()
{
    // What the old bindings left waiting is shown first.
    applywaitingstates();
    menubindings_.clear();
    waiting_.clear();
    anywaiting_ = false;
    using Trule = bool (*)(const Tmenustate &);
    std::vector<std::pair<Trule, QAction *>> bound;
    // Rows without a rule, and rows whose action does not exist, are left unbound.
    for (const Tcommandrow &c : commandrows())
        if (QAction *a = c.enabled ? action(QString::fromLatin1(c.name)) : nullptr) bound.emplace_back(c.enabled, a);
    // A state change changes few rules' answers: the items go by rule.
    std::stable_sort(bound.begin(), bound.end(), [](const auto &x, const auto &y) {
        // The order of the addresses means nothing; it only brings equal rules together. The sort
        // is stable, so items of one rule keep the table's order.
        return reinterpret_cast<std::uintptr_t>(x.first) < reinterpret_cast<std::uintptr_t>(y.first);
    });
    bindinggroups_.clear();
    groupof_.assign(bound.size(), 0);
    for (size_t i = 0; i < bound.size(); ++i) {
        menubindings_.push_back({bound[i].second});
        if (bindinggroups_.empty() || bindinggroups_.back().enabled != bound[i].first)
            bindinggroups_.push_back({bound[i].first, uint16_t(i), uint16_t(i)});
        // The end is one past the last item. Rules f, f, g give the groups 0 to 2 and 2 to 3, and
        // groupof_ becomes 0, 0, 1.
        bindinggroups_.back().end = uint16_t(i + 1);
        groupof_[i] = uint16_t(bindinggroups_.size() - 1);
    }
    // Makes the next applymenurules go through all items, whatever the state.
    menusapplied_ = false;
    if (!statewatch_) statewatch_ = new Tstatewatch(*this);
    for (QMenu *m : findChildren<QMenu *>()) statewatch_->watch(m);
    // Deleting the context object cuts the connections made for the previous bindings, whose
    // indexes no longer fit.
    delete bindingwatch_;
    bindingwatch_ = new QObject(this);
    bindingkeys_ = std::make_shared<Tbindingkeys>();
    bindingkeys_->keys.resize(menubindings_.size());
    // The marks start set, so no item counts as settled before its rule has been applied once.
    bindingkeys_->touched.assign(menubindings_.size(), 1);
    bindingkeys_->grouptouched.assign(bindinggroups_.size(), 1);
    for (size_t i = 0; i < menubindings_.size(); ++i) {
        QAction *a = menubindings_[i].action;
        bindingkeys_->keys[i] = a->shortcuts();
        // Any change of the action marks it and its group, so that a state set by other code is
        // noticed by the next pass. The key list is compared because most changes are not about
        // shortcuts; only a real difference makes the list of waiting keys out of date.
        QObject::connect(a, &QAction::changed, bindingwatch_, [a, i, g = groupof_[i], k = bindingkeys_] {
            k->touched[i] = k->grouptouched[g] = 1;
            QList<QKeySequence> now = a->shortcuts();
            if (now == k->keys[i]) return;
            k->keys[i] = std::move(now);
            k->changed = true;
        });
    }
}

// Works out whether an action shows only in menus. The window itself is skipped, as being added to
// it displays nothing; a tool bar or button counts as elsewhere, since a stale state would be
// visible there. The menus found are watched, so a waiting item is settled before it is seen.
void TMDIChild::lookat(Tbinding &b)
{
    const QList<QObject *> shownin = b.action->associatedObjects();
    b.shownat = int(shownin.size());
    bool inmenu = false, elsewhere = false;
    for (QObject *o : shownin) {
        if (o == this) continue;
        if (auto *m = qobject_cast<QMenu *>(o)) {
            statewatch_->watch(m);
            inmenu = true;
        } else {
            elsewhere = true;
        }
    }
    b.menuonly = inmenu && !elsewhere;
}

void TMDIChild::watchmenu(QMenu *menu)
{
    if (!statewatch_) statewatch_ = new Tstatewatch(*this);
    statewatch_->watch(menu);
}

// The number of places the action appears in serves as a cheap sign of change; lookat runs again
// only when it differs.
bool TMDIChild::waitable(Tbinding &b)
{
    if (b.action->associatedObjects().size() != b.shownat) lookat(b);
    return b.menuonly;
}

void TMDIChild::enablemenusbymode()
{
    framehooks().refreshstaveactions();
    applymenurules();
}

// Brings the items in line with the present state. An unchanged state returns at once, and
// otherwise whole groups and then single items are skipped when their answer stands and nothing
// touched them.
void TMDIChild::applymenurules()
{
    const Tmenustate state = menustate();
    if (menubindings_.empty()) bindmenurules();
    else if (menusapplied_ && state == appliedmenustate_) return;
    // Most state changes (a key starting or ending an insertion) change few
    // rules' answers: only those actions are touched, and with the waiting
    // items (mdichild.h) a letter and Enter touch none at all. Enabling is at
    // once, so that code and the accessibility bridge find the item enabled.
    const bool menuopen = seenatonce();
    const bool all = !menusapplied_;
    for (size_t g = 0; g < bindinggroups_.size(); ++g) {
        Tbindinggroup &group = bindinggroups_[g];
        const bool on = group.enabled(state);
        // Nothing changed an item of a rule whose answer stands.
        if (!all && group.answer == int8_t(on) && !bindingkeys_->grouptouched[g]) continue;
        group.answer = int8_t(on);
        // Cleared before the items are handled, because setEnabled fires the changed signal and
        // may mark the group again; that costs just one more look in a later pass.
        bindingkeys_->grouptouched[g] = 0;
        for (size_t i = group.first; i < group.end; ++i) {
            Tbinding &b = menubindings_[i];
            if (!b.action) continue;
            char &touched = bindingkeys_->touched[i];
            // A waiting item is already settled if the answer is still no; any other is settled if
            // the applied state equals the answer.
            if (!all && !touched && (b.waiting ? !on : b.applied == int8_t(on))) continue;
            touched = 0;
            applybinding(i, on, menuopen);
        }
    }
    appliedmenustate_ = state;
    menusapplied_ = true;
}

// Sets one item to its rule's answer, or leaves a disabling to wait when nobody can see it. While
// an item waits, its applied state remains enabled. If the answer turns back to yes before anyone
// looks, clearing the mark is enough and Qt is not called at all.
void TMDIChild::applybinding(size_t i, bool on, bool menuopen)
{
    Tbinding &b = menubindings_[i];
    QAction *a = b.action;
    if (b.waiting && !on) return;
    // Qt disables a hidden item by itself and enables it again when shown.
    if (b.applied == int8_t(on) && (a->isEnabled() == on || (on && !a->isVisible()))) {
        b.waiting = false;
        return;
    }
    if (!on && !menuopen && waitable(b)) {
        b.waiting = true;
        anywaiting_ = true;
        // Only items with shortcuts go on the list that key presses search. The listed flag
        // outlives the waiting, so an item that waits a second time is not entered twice.
        if (!b.listed && !bindingkeys_->keys[i].isEmpty()) {
            b.listed = true;
            waiting_.push_back(uint16_t(i));
        }
        return;
    }
    a->setEnabled(on);
    // setEnabled has just set this mark through the changed signal; it is cleared afterwards so
    // that our own change does not pass for a foreign one.
    bindingkeys_->touched[i] = 0;
    b.applied = int8_t(on);
    b.waiting = false;
}

// Applies the rule of a single item outside the general pass. The group must be marked as well:
// its recorded answer may be yes while this item was just disabled, and if the next pass answered
// yes again the group would be skipped and the item left disabled. Items that are not bound are
// set directly from their command row; those without a rule are left alone.
void TMDIChild::applyitemrule(QAction *item)
{
    // The item asked for last is most often asked for again.
    size_t i = itemruleindex_;
    if (i >= menubindings_.size() || menubindings_[i].action != item)
        for (i = 0; i < menubindings_.size() && menubindings_[i].action != item;) ++i;
    if (i < menubindings_.size()) {
        itemruleindex_ = i;
        // Its rule's group is looked at again with the others.
        bindingkeys_->grouptouched[groupof_[i]] = 1;
        applybinding(i, bindinggroups_[groupof_[i]].enabled(menustate()), seenatonce());
        return;
    }
    if (const Tcommandrow *row = commandrow(item->objectName().toStdString()); row && row->enabled)
        item->setEnabled(row->enabled(menustate()));
}

// Carries out a waiting disabling. The touched mark is cleared after setEnabled, as in
// applybinding, and an action that no longer exists only has its records updated.
void TMDIChild::showdisabled(size_t i)
{
    Tbinding &b = menubindings_[i];
    b.waiting = false;
    if (QAction *a = b.action) a->setEnabled(false);
    bindingkeys_->touched[i] = 0;
    b.applied = 0;
}

// Settles all waiting items, with or without shortcuts, before a menu opens or the bindings are
// replaced.
void TMDIChild::applywaitingstates()
{
    if (!anywaiting_) return;
    for (size_t i = 0; i < menubindings_.size(); ++i) {
        if (menubindings_[i].waiting) showdisabled(i);
        menubindings_[i].listed = false;
    }
    waiting_.clear();
    anywaiting_ = false;
}

// Settles only the items this key might trigger; the rest go on waiting, so anywaiting_ stays set.
void TMDIChild::applywaitingstates(const QKeyEvent &key)
{
    if (!anywaiting_) return;
    // Shortcuts were altered since the list was made, so it is built afresh from the items now
    // waiting that have keys.
    if (bindingkeys_->changed) {
        bindingkeys_->changed = false;
        waiting_.clear();
        for (size_t i = 0; i < menubindings_.size(); ++i) {
            Tbinding &b = menubindings_[i];
            b.listed = b.waiting && !bindingkeys_->keys[i].isEmpty();
            if (b.listed) waiting_.push_back(uint16_t(i));
        }
    }
    const int code = key.key();
    const Qt::KeyboardModifiers pressed = key.modifiers() & keymodifiers;
    size_t kept = 0;
    for (const uint16_t i : waiting_) {
        Tbinding &b = menubindings_[i];
        if (b.waiting && keymayreach(bindingkeys_->keys[i], code, pressed)) showdisabled(i);
        // Closes the gaps in place: of 3, 7, 9 with 7 settled, 3 and 9 remain. The write position
        // never passes the read position. Items that stopped waiting in the meantime drop out here
        // too.
        if (b.waiting) waiting_[kept++] = i;
        else b.listed = false;
    }
    waiting_.resize(kept);
}

// A waiting item still counts as enabled in Qt. This disables it and returns false, so that a
// caller can hold back the command. True means only that nothing was pending, not that the item is
// enabled.
bool TMDIChild::itemready(QAction *item)
{
    if (!anywaiting_) return true;
    for (size_t i = 0; i < menubindings_.size(); ++i)
        if (menubindings_[i].waiting && menubindings_[i].action == item) {
            showdisabled(i);
            return false;
        }
    return true;
}

void TMDIChild::pumpagePopup(QMenu *menu)
{
    if (!menu) return;
    // The mnemonic mark is removed first, as it may stand anywhere in the caption and would defeat
    // the comparison.
    for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Undo depth"))) a->setVisible(false);
}

// The items are found by their whole caption without the mnemonic mark, not by object name.
void TMDIChild::showquartertoneitems()
{
    static const char *names[] = {"Quarter sharp", "Quarter flat", "Three-quarter sharp", "Three-quarter flat"};
    for (QAction *a : windowactions(*this)) {
        const QString caption = a->text().remove(QLatin1Char('&'));
        for (const char *n : names)
            if (caption == QLatin1String(n)) {
                a->setVisible(true);
                a->setEnabled(true);
            }
    }
}

void TMDIChild::setkeyboardduration(int32_t duration)
{
    // Stored whatever its value; outside 0 to 7 the ticks stay as they were.
    keyboardduration = duration;
    if (duration < 0 || duration > 7) return;
    for (int d = 0; d < 8; ++d)
        if (QAction *a = actionnamed(*this, durationitems[d])) {
            a->setCheckable(true);
            a->setChecked(d == duration);
        }
}

// Unlike the duration, a stem outside 0 to 3 is not stored either.
void TMDIChild::setkeyboardstem(int32_t stem)
{
    if (stem < 0 || stem > 3) return;
    keyboardstem = stem;
    for (int k = 0; k < 4; ++k)
        if (QAction *a = actionnamed(*this, stemitems[k])) {
            a->setCheckable(true);
            a->setChecked(k == stem);
        }
}

// Sets the default note's length and its ticks together; values outside 0 to 7 change neither.
void TMDIChild::setnotelengthmenu(int32_t duration)
{
    if (duration < 0 || duration > 7) return;
    defaultnote.d = uint8_t(duration);
    for (int d = 0; d < 8; ++d)
        if (QAction *a = action(QString::fromLatin1(durationitems[d]))) a->setChecked(d == duration);
}

void TMDIChild::setstemmenu(int32_t stem)
{
    if (stem < 0 || stem > 3) return;
    defaultnote.s = uint8_t(stem);
    for (int k = 0; k < 4; ++k)
        if (QAction *a = action(QString::fromLatin1(stemitems[k]))) a->setChecked(k == stem);
}

// The two setters count differently: the item with index 3 passes 4 to the focused note but 3 to
// the default length.
void TMDIChild::defaultlengthitemclick(int32_t duration)
{
    // With the focus open on a note the menu gives that note the length.
    const Tobjectrecord *focus = focusrecord(score(), session());
    if (session().focusopen && focus && focus->typ == oknote) setfocuslength(duration + 1);
    else setdefaultlength(uint8_t(duration));
    // Qt ticks or unticks the chosen item by itself: the default decides.
    setnotelengthmenu(defaultnote.d);
}

// The ticks are set from the stored default, not from the item clicked, so they show what is
// really in force.
void TMDIChild::defaultstemitemclick(int32_t stem)
{
    setstemdirection(uint8_t(stem));
    setstemmenu(defaultnote.s);
}

void TMDIChild::setownerdrawmainmenu(QMenuBar *menu)
{
    if (!menu) return;
    auto *style = new Tmenustyle(*this);
    // setStyle does not take ownership, so the menu is made the parent and the style is deleted
    // with it.
    style->setParent(menu);
    menu->setStyle(style);
    menu->setFont(menufont());
}

void TMDIChild::setownerdrawpopup(QMenu *menu, const QString &sidetext)
{
    if (!menu) return;
    auto *style = new Tmenustyle(*this);
    style->setParent(menu);
    menu->setStyle(style);
    menu->setFont(menufont());
    // Read back by drawControl, which knows the menu only as a widget.
    menu->setProperty("sidetext", sidetext);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { menuheight = 0; });
}

// To be called once: a second call would connect both timers again, and each timeout would run its
// handler twice.
void TMDIChild::createstatusandbackup()
{
    // The timers and the label were made with the window's other controls.
    QObject::connect(timerflashmsg, &QTimer::timeout, this, [this] { timerflashmsgTimer(); });
    QObject::connect(TimerBlanking, &QTimer::timeout, this, [this] { TimerBlankingTimer(); });
    appmessagehook = new Tappmessagehook(this);
    armbackuptimer();
}

void TMDIChild::flashmessage(const std::string &text)
{
    framehooks().flashstatus(text);
    // A second flash within the second leaves the running timer alone.
    if (!timerflashmsg->isActive()) timerflashmsg->start();
}

// Ends the flash and puts the usual status back. The timer has to be stopped, since flashmessage
// starts it only when it is not running.
void TMDIChild::timerflashmsgTimer()
{
    framehooks().endflash();
    uihooks().showtoolstatus();
    if (timerflashmsg) timerflashmsg->stop();
}

void TMDIChild::showselectioncount()
{
    // The text is refreshed in any mode, though the label shows only while selecting. A count of
    // zero uses the text for many.
    Tsession &session = this->session();
    char text[120];
    if (session.selectioncount == 1)
        std::snprintf(text, sizeof text, "%s", loadstr(msgselectingone).c_str());
    else
        std::snprintf(text, sizeof text, loadstr(msgselectingmany).c_str(), int(session.selectioncount));
    LabNobjects->setText(toqstring(text));
    // The size must be right before the move, which needs the label's height: in a window 600 high
    // a label of 20 goes to y = 576. In a very low window it stays at the top edge.
    LabNobjects->adjustSize();
    LabNobjects->move(4, std::max(0, height() - LabNobjects->height() - 4));
    LabNobjects->setVisible(session.editmode == emselecting);
    LabNobjects->raise();
    enableswingbutton(*this);
}

// Does no more than stop the timer, so that it fires once per start.
void TMDIChild::TimerBlankingTimer()
{
    if (TimerBlanking) TimerBlanking->stop();
}

} // namespace sv
