/*
 * Gives dialogs their common look and keeps windows usable on the screen. A TKitDialog colours
 * itself and its children at its first show, then lays the background picture and the read-only
 * field colour at each paint. Smaller helpers build button rows and radio groups. Two event
 * filters on the application watch windows being shown or hidden: one returns activation to a
 * modal box's owner, the other centres dialogs and shrinks or moves windows to fit. Both filters
 * need the application object to exist before they are installed.
 */
#include "services/ui/dialogkit.h"

#include "platform/canvas.h"
#include "services/colourlib.h"
#include "services/screen.h"
#include "services/ui/messageform.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QGridLayout>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <map>

namespace sv {

QImage dialogbackground;
uint32_t mainformcolour = 0xF0F0F0;

namespace {
// Colours carry red in the lowest byte: 0x0080FF is red 255, green 128, blue 0. Reading them as
// the usual RRGGBB would swap red and blue.
QColor qcolour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
} // namespace

uint32_t entrycolour(bool acceptable)
{
    // Red 255, green 204, blue 204: a pale red marks an entry that cannot be accepted.
    if (!acceptable) return 0xCCCCFF;
    const QColor w = QPalette().color(QPalette::Base);
    return static_cast<uint32_t>(w.red()) | (static_cast<uint32_t>(w.green()) << 8) |
           (static_cast<uint32_t>(w.blue()) << 16);
}

QImage tinteddialogbackground(uint32_t schemecolour)
{
    QImage picture(QStringLiteral(":/resources/pictures/bmtexture.png"));
    if (picture.isNull()) return {};
    tintbitmap(picture, schemecolour, 50);
    return picture;
}

// At 8 bits or fewer the scheme colour is ignored for a fixed pale yellow, red 255, green 255,
// blue 128.
uint32_t dialogcolourfordepth(uint32_t colour, int bits) { return bits > 8 ? lightencolour(colour, 0.5) : 0x80FFFF; }

uint32_t dialogcolour(uint32_t colour) { return dialogcolourfordepth(colour, screencolourbits()); }

void tilebackground(QPainter &painter, QSize client, const QImage &bitmap)
{
    const int w = bitmap.width(), h = bitmap.height();
    // A null image has zero size, so this also keeps the divisions below from dividing by zero.
    if (w <= 0 || h <= 0) return;
    const int cw = client.width(), ch = client.height();
    for (int r = 0; r <= ch / h + 1; ++r) {
        for (int c = 0; c <= cw / w + 1; ++c) {
            const int x = c * w, y = r * h;
            // Tiles at the right and bottom edges are cut to the client area. With a width of 250
            // and a bitmap of 100, the tile at 200 is drawn 50 wide and the one at 300 is skipped.
            const int tw = std::min(w, cw - x), th = std::min(h, ch - y);
            if (tw <= 0 || th <= 0) continue;
            painter.drawImage(QPoint(x, y), bitmap, QRect(0, 0, tw, th));
        }
    }
}

void tileformbackground(QWidget *form, const QImage &bitmap)
{
    if (!form || !form->isWindow() || bitmap.width() == 0 || bitmap.height() == 0) return;
    // A painter on a widget works only during its paint event, so this must be reached from one,
    // as paintdialog is from TKitDialog::paintEvent.
    QPainter p(form);
    tilebackground(p, form->size(), bitmap);
}

void colourreadonlyedits(QWidget *form, uint32_t colour)
{
    if (!form || !form->isWindow()) return;
    for (QLineEdit *e : form->findChildren<QLineEdit *>()) {
        // The line edits inside spin boxes and combo boxes are parts of other controls.
        if (qobject_cast<QAbstractSpinBox *>(e->parentWidget()) || qobject_cast<QComboBox *>(e->parentWidget()))
            continue;
        if (!e->isReadOnly()) continue;
        QPalette p = e->palette();
        // This runs at each paint, and setting a palette asks for another paint; skipping fields
        // that already have the colour ends that cycle.
        if (p.color(QPalette::Base) == qcolour(colour)) continue;
        p.setColor(QPalette::Base, qcolour(colour));
        e->setPalette(p);
    }
}

void presetcustomcolours()
{
    static const uint32_t custom[16] = {0xDEFEFD, 0x96EFFC, 0xD288D2, 0xA9ADD6, 0x1A16A0, 0x4B6D4D, 0xC00000, 0x0080FF,
                                        0x52D32C, 0x58036D, 0xC88A37, 0xA70186, 0x15396A, 0x7D6C39, 0x3FACBC, 0xFF8080};
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, qcolour(custom[i]));
}

namespace {

// An entry field is drawn in its base colour, not its window colour.
bool isentryfield(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

} // namespace

void setwidgetcolour(QWidget *widget, uint32_t colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, qcolour(colour));
    if (isentryfield(widget)) p.setColor(QPalette::Base, qcolour(colour));
    widget->setPalette(p);
    // Without this a child widget would not fill itself with its window colour and its parent
    // would show through.
    widget->setAutoFillBackground(true);
}

uint32_t widgetcolour(const QWidget *widget)
{
    // Reads the same palette role that setwidgetcolour writes for this kind of widget, so a colour
    // set there comes back here.
    const QColor c = widget->palette().color(isentryfield(widget) ? QPalette::Base : QPalette::Window);
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

void applydialogcolours(QWidget *dialog)
{
    const uint32_t colour = dialogcolour(mainformcolour);
    setwidgetcolour(dialog, colour);
    const uint32_t a = lightencolour(colour, 0.5), b = lightencolour(colour, 0.25);
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (qobject_cast<QGroupBox *>(w)) {
            setwidgetcolour(w, a);
        } else if (w->metaObject() == &QFrame::staticMetaObject) {
            // The exact class comparison matters: labels and scroll areas also derive from QFrame,
            // and a qobject_cast would colour them as well.
            setwidgetcolour(w, b);
        }
    }
}

void paintdialog(QWidget *dialog)
{
    tileformbackground(dialog, dialogbackground);
    colourreadonlyedits(dialog, readonlyeditcolour);
}

int selectmemoline(QPlainTextEdit *memo)
{
    std::vector<std::string> lines;
    // Offsets count a CR LF after every line, as the edit box stored them.
    int caret = 0;
    const QTextCursor cursor = memo->textCursor();
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        // A block's length includes its separator, so 1 comes off and 2 go on for CR LF. With
        // lines "ab" and "cde" and the caret after the c, this adds 4 and the caret ends at 5.
        if (b.blockNumber() < cursor.blockNumber()) caret += b.length() - 1 + 2;
        // One x stands for each UTF-16 unit, which keeps line lengths in the same units as
        // positionInBlock; converting the real text could change the count.
        lines.push_back(std::string(static_cast<size_t>(b.length() - 1), 'x'));
    }
    caret += cursor.positionInBlock();
    // An empty document still has one block. Dropping it leaves no line to hold the caret, so the
    // function returns -1 instead of 0.
    if (memo->document()->isEmpty()) lines.clear();
    int start = 0;
    const int line = memolineat(lines, caret, start);
    if (line < 0) return -1;
    QTextCursor select(memo->document()->findBlockByNumber(line));
    // The cursor starts at the block's beginning, so moving with the anchor kept selects the whole
    // line, including rows made by word wrap.
    select.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo->setTextCursor(select);
    return line;
}

TKitDialog::TKitDialog(QWidget *parent) : QDialog(parent) {}

void TKitDialog::showEvent(QShowEvent *event)
{
    // Colouring waits for the first show because the derived constructor has created the children
    // by then. Doing it once lets colours changed later survive hiding and showing again.
    if (!coloured_) {
        applydialogcolours(this);
        coloured_ = true;
    }
    QDialog::showEvent(event);
}

void TKitDialog::paintEvent(QPaintEvent *event)
{
    // The base class paints first; the background picture then goes over it.
    QDialog::paintEvent(event);
    paintdialog(this);
}

void makeokcancel(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel, const QString &okcaption, bool okfirst)
{
    const QString cancelcaption = QStringLiteral("&Cancel");
    // Qt's default tab order follows creation order, so okfirst decides which button the Tab key
    // reaches first. Placing the buttons in a layout is left to the caller.
    if (okfirst) {
        ok = new QPushButton(okcaption, dialog);
        cancel = new QPushButton(cancelcaption, dialog);
    } else {
        cancel = new QPushButton(cancelcaption, dialog);
        ok = new QPushButton(okcaption, dialog);
    }
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QButtonGroup *radiobuttons(QWidget *owner, QGroupBox *box, const QStringList &captions, int columns)
{
    auto *group = new QButtonGroup(owner);
    auto *grid = new QGridLayout(box);
    // Rounds up, and the grid fills column by column: five captions in two columns make three
    // rows, and caption 3 goes to row 0 of column 1. columns must be at least 1.
    const int rows = (int(captions.size()) + columns - 1) / columns;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], box);
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    // Button ids are caption indexes, so captions must hold at least one entry for button 0 to
    // exist.
    group->button(0)->setChecked(true);
    return group;
}

void choosebutton(QButtonGroup *group, int index)
{
    // An index without a button leaves the present choice as it is.
    if (QAbstractButton *b = group->button(index)) b->setChecked(true);
}

QHBoxLayout *buttonrow(std::initializer_list<QWidget *> leading, std::initializer_list<QWidget *> trailing,
                       bool stretch)
{
    // The row is created without a parent; the caller has to add it to a layout, which then owns
    // it.
    auto *row = new QHBoxLayout;
    for (QWidget *w : leading) row->addWidget(w);
    if (stretch) row->addStretch();
    for (QWidget *w : trailing) row->addWidget(w);
    return row;
}

} // namespace sv

namespace sv {

namespace {

// One filter of the kind for the whole application, installed once.
template <class Filter> void installapplicationfilter()
{
    // Each filter type gets its own static pointer, so repeated calls install nothing more. A call
    // made before the application exists leaves it null, and a later call can still succeed.
    static QObject *filter = nullptr;
    if (filter || !QCoreApplication::instance()) return;
    filter = new Filter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

// Remembers which window was active when a modal box appeared and activates it again once the box
// is hidden. It returns false throughout, so the events it watches still reach their widgets.
class Tboxowners : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || !o->isWidgetType()) return false;
        auto *box = static_cast<QWidget *>(o);
        if (!box->isWindow() || !box->isModal()) return false;
        if (e->type() == QEvent::Show) {
            // A box shown before any window was active (the start-up boxes)
            // belongs to its parent's window, else to the main window.
            QWidget *owner = QApplication::activeWindow();
            if (!owner || owner == box) owner = box->parentWidget() ? box->parentWidget()->window() : mainformwidget;
            if (owner && owner != box) owners_[box] = owner;
            return false;
        }
        const auto found = owners_.find(box);
        if (found == owners_.end()) return false;
        // Copied before the entry is erased, and guarded: if the owner is destroyed before the
        // timer fires, the pointer reads as null and nothing is activated.
        const QPointer<QWidget> owner = found->second;
        owners_.erase(found);
        // After the box has gone from the screen, unless another box holds the
        // keys by then.
        QTimer::singleShot(0, this, [owner] {
            if (!owner || !owner->isVisible()) return;
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != owner) return;
            if (QApplication::activeWindow() != owner) owner->activateWindow();
        });
        return false;
    }

private:
    // The box pointers serve as keys for comparison and are not dereferenced through the map; the
    // owners are guarded because they are used later.
    std::map<QWidget *, QPointer<QWidget>> owners_;
};

} // namespace

void returnfocusafterboxes()
{ installapplicationfilter<Tboxowners>(); }

QRect fittedframe(const QRect &frame, const QRect &available)
{
    // Limiting the size first means that correcting one edge cannot push the opposite edge out. A
    // 300 by 200 frame at (900, 700) on a 1024 by 768 area moves to (724, 568).
    QRect r(frame.topLeft(), frame.size().boundedTo(available.size()));
    if (r.right() > available.right()) r.moveRight(available.right());
    if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
    if (r.left() < available.left()) r.moveLeft(available.left());
    if (r.top() < available.top()) r.moveTop(available.top());
    return r;
}

namespace {

constexpr const char *scrolledproperty = "svfitscrolled";

// The window's content moves into a scroll area that fills the window.
void wrapinscrollarea(QWidget *window)
{
    if (window->property(scrolledproperty).toBool()) return;
    QLayout *layout = window->layout();
    if (!layout) return;
    // The mark stops a second wrapping when the window is fitted again. It is set after the layout
    // check, so a window without a layout stays unmarked.
    window->setProperty(scrolledproperty, true);
    auto *content = new QWidget;
    // Takes the layout, and the widgets it manages, from the window.
    content->setLayout(layout);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("fitscroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the window; its minimum size still applies, and below that the
    // scroll bars appear.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The window's own colour and background show through.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Possible only now that the old layout has moved to content, since a widget refuses a second
    // layout while it has one.
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

} // namespace

void fitwindow(QWidget *window, const QRect &available, const QMargins &frame)
{
    if (!window || available.isEmpty()) return;
    // Widget sizes leave out the frame, so the frame's margins come off the available area before
    // comparing.
    const QSize room = available.size().shrunkBy(frame);
    QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        wrapinscrollarea(window);
        const QSize scrollbars(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2,
                               QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
        // Room for the bar that the other direction's cut brings.
        if (size.height() > room.height()) size.rwidth() += scrollbars.width();
        // This sees the width just enlarged for the vertical bar: with 18 for a bar, a window 990
        // wide in room for 1000 becomes 1008, so it needs height for a horizontal bar too.
        if (size.width() > room.width()) size.rheight() += scrollbars.height();
        size = size.boundedTo(room);
        // Size limits would otherwise override the resize: a large minimum would block shrinking,
        // and a fixed maximum would block the width added for a scroll bar.
        window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->setMaximumSize(window->maximumSize().expandedTo(size));
        window->resize(size);
    }
    // pos and move both refer to the corner of the frame, while size does not include it, so the
    // margins are added back for the comparison.
    const QRect outer(window->pos(), window->size().grownBy(frame));
    window->move(fittedframe(outer, available).topLeft());
}

namespace {

// The frame's margins as the window manager draws them, from a window that
// is on the screen; none when no window shows them yet.
QMargins windowframe(const QWidget *window)
{
    // A window not yet shown usually has no known frame, so its margins are borrowed from a
    // visible window: parent, active, then main.
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    for (const QWidget *w : {parent, static_cast<const QWidget *>(QApplication::activeWindow()),
                             static_cast<const QWidget *>(mainformwidget)}) {
        if (!w || w == window || !w->isVisible()) continue;
        const QRect f = w->frameGeometry(), g = w->geometry();
        // Equal rectangles mean no frame is known for this window, so the next candidate is tried.
        if (f == g) continue;
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    return {};
}

} // namespace

void centreonowner(QWidget *window)
{
    if (!window) return;
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A hidden parent gives no useful centre, so the main window takes its place; if that is
    // hidden too, the window stays where it is.
    if (!owner || !owner->isVisible()) owner = mainformwidget;
    if (!owner || owner == window || !owner->isVisible()) return;
    const QSize outer = window->size().grownBy(windowframe(window));
    const QPoint centre = owner->frameGeometry().center();
    // Half the framed size is taken off the owner's centre: a 300 by 200 window over the centre
    // (500, 400) goes to (350, 300).
    window->move(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2);
}

void fitwindowtoscreen(QWidget *window)
{
    if (!window) return;
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    // screenAt finds nothing when the window's centre lies off every screen; the parent's screen
    // then decides, or the window's own.
    if (!screen) screen = window->parentWidget() ? window->parentWidget()->screen() : window->screen();
    if (screen) fitwindow(window, screen->availableGeometry(), windowframe(window));
}

namespace {

// Fits dialogs, sheets and tool windows at the moment they are shown, before the event reaches
// them, and passes the event on.
class Tscreenfit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow() || qobject_cast<QMainWindow *>(w) || qobject_cast<QMenu *>(w) || w->inherits("QToolBar") ||
            w->inherits("QDockWidget"))
            return false;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Dialog && type != Qt::Sheet && type != Qt::Tool && !qobject_cast<QDialog *>(w)) return false;
        // Keeping the window on the screen moves it, and a moved dialog is no
        // longer centred by the toolkit when it shows: centre it here first.
        if (qobject_cast<QDialog *>(w) && !w->testAttribute(Qt::WA_Moved)) centreonowner(w);
        fitwindowtoscreen(w);
        return false;
    }
};

} // namespace

void fitwindowsonshow()
{ installapplicationfilter<Tscreenfit>(); }

} // namespace sv
