/*
 * Draws the frame's menus through a proxy style instead of the platform's own look.
 * setmenuownerdraw makes one style per form, keeps it in the shared style_ pointer and puts it on
 * the menu bar and the menus found there; ownerdrawmenu does the same for a single menu and needs
 * setmenuownerdraw to have run first. Qt then calls sizeFromContents to measure an item and
 * drawControl to paint it. Both take their font from menufont, so measured and painted text agree.
 * Pictures are painted on demand by toolbarimage.
 */
#include "frame/framemenus.h"

#include "frame/mainform.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>

namespace sv {

namespace {

// Falls back to null by itself when the form deletes the style, so ownerdrawmenu can test it
// before use.
QPointer<Tframemenustyle> style_;

QPixmap checkmark()
{
    QPixmap p(toolbarimagesize, toolbarimagesize);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 0x80, 0), 2.5));
    // The points are laid out for a 16 pixel square and do not scale with toolbarimagesize.
    g.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return p;
}

QPixmap numberpicture(int n)
{
    QPixmap p(toolbarimagesize, toolbarimagesize);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(0x30, 0x60, 0xC0));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(11);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(n));
    return p;
}

// A style option does not carry its action, so the menu is asked which action lies at the middle
// of the item's rectangle. Gives null when the widget is not a QMenu.
QAction *actionof(const QStyleOption *option, const QWidget *widget)
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    return menu ? menu->actionAt(option->rect.center()) : nullptr;
}

} // namespace

// Index 33 gives the tick and 41 to 49 give the digits 1 to 9. Other indexes, 40 included, give a
// null pixmap, which drawControl takes as no picture.
QPixmap toolbarimage(int index)
{
    if (index == checkmarkimage) return checkmark();
    if (index > numberimagebase && index <= numberimagebase + 9) return numberpicture(index - numberimagebase);
    return {};
}

Tframemenustyle::Tframemenustyle(TMainForm *form) : form_(form) {}

// The style bits are 1 bold, 2 italic, 4 underline and 8 strike-out, so 3 means bold italic. A
// checked item is bold whatever the bits say. Without a form the font is 10 point Sans Serif.
QFont Tframemenustyle::menufont(bool checked) const
{
    QFont f(form_ ? QString::fromStdString(form_->menufontname) : QStringLiteral("Sans Serif"));
    f.setPointSize(form_ ? form_->menufontsize : 10);
    const uint8_t style = form_ ? form_->menufontstyle : 0;
    f.setBold(checked || (style & 1));
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

QSize Tframemenustyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                        const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item || (type != CT_MenuItem && type != CT_MenuBarItem))
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) return QSize(size.width(), 8);
    const QFontMetrics fm(menufont(item->checked));
    // The ampersand marks the mnemonic and is not drawn, so it must not add to the width. A
    // caption 40 pixels wide gives 56 for a bar item and 40 + 10 + 32 = 82 for a menu item.
    const QString caption = QString(item->text).remove(QLatin1Char('&'));
    // A bar item's caption is drawn 8 pixels in: as much room after it keeps
    // it whole, since the bar clips each item to its own place.
    const int width = fm.horizontalAdvance(caption) + (type == CT_MenuBarItem ? 16 : 10);
    const int height = std::max(toolbarimagesize + 8, fm.height() + 8);
    // Room for the picture column and the shortcut, which the platform lays out itself.
    return QSize(type == CT_MenuBarItem ? width : width + toolbarimagesize + 16, height);
}

void Tframemenustyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item || (element != CE_MenuItem && element != CE_MenuBarItem)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect r = item->rect;
    // The painter belongs to the caller: both ways out below must restore it, the early return for
    // separators too.
    painter->save();
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->setPen(QColor(0x80, 0x80, 0x80));
        painter->drawLine(0, r.top() + r.height() / 2, r.right(), r.top() + r.height() / 2);
        painter->restore();
        return;
    }
    const bool selected = item->state & State_Selected;
    const bool enabled = item->state & State_Enabled;
    const QPalette &pal = item->palette;
    painter->fillRect(r, selected ? pal.highlight() : pal.window());
    painter->setPen(selected ? pal.highlightedText().color()
                             : (enabled ? pal.windowText().color() : pal.color(QPalette::Disabled, QPalette::WindowText)));
    painter->setFont(menufont(item->checked));
    const bool bar = element == CE_MenuBarItem;
    const int left = bar ? r.left() + 8 : r.left() + toolbarimagesize + 8;
    // Qt joins caption and shortcut with a tab: "&Open\tCtrl+O" is drawn as the caption on the
    // left and "Ctrl+O" against the right edge.
    const QStringList parts = item->text.split(QLatin1Char('\t'));
    painter->drawText(QRect(left, r.top(), r.right() - left, r.height()),
                      Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::TextDontClip, parts.value(0));
    if (parts.size() > 1)
        painter->drawText(r.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                          parts.value(1));
    if (!bar) {
        QPixmap picture;
        // The tick wins over the history number, and that over the action's icon. A historyentry
        // property of 0 gives image 41, the digit 1; from 9 on there is no number picture.
        if (item->checked) picture = toolbarimage(checkmarkimage);
        else if (QAction *a = actionof(option, widget)) {
            const QVariant entry = a->property("historyentry");
            if (entry.isValid()) picture = toolbarimage(numberimagebase + 1 + entry.toInt());
            else if (!a->icon().isNull()) picture = a->icon().pixmap(toolbarimagesize, toolbarimagesize);
        }
        if (!picture.isNull()) {
            if (!enabled) {
                QStyleOption o(*option);
                picture = generatedIconPixmap(QIcon::Disabled, picture, &o);
            }
            painter->drawPixmap(r.left() + 2, r.top() + 2, picture);
        }
    }
    painter->restore();
}

void ownerdrawmenu(QMenu *menu)
{
    if (style_ && menu && menu->style() != style_) menu->setStyle(style_);
}

void setmenuownerdraw(TMainForm &form)
{
    // setStyle does not take ownership, so the form is made the parent and keeps the style alive
    // for the menus.
    style_ = new Tframemenustyle(&form);
    style_->setParent(&form);
    form.menuBar()->setStyle(style_);
    for (QAction *a : form.menuBar()->actions())
        if (QMenu *m = a->menu()) {
            ownerdrawmenu(m);
            // findChildren searches recursively, so submenus of submenus are reached as well.
            // Menus created after this walk need ownerdrawmenu themselves.
            for (QMenu *sub : m->findChildren<QMenu *>()) ownerdrawmenu(sub);
        }
}

} // namespace sv
