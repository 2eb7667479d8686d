/*
 * Lets the user pick a control of a dialog with the mouse and read its help text in a balloon
 * beside it. explaindialog gathers the texts into the dialog's component, whose enterhelpmode puts
 * up a mask that grabs mouse and keyboard. A left click makes the mask release both and walk from
 * the control up its parents through showcontrolhelp until a balloon is shown. That call fills the
 * one shared balloon, placeballoon finds its spot on the screen, and an application-wide event
 * filter hides it at the next key or click.
 */
#include "services/ui/explainhelp.h"

#include "services/helprouter.h"
#include "services/mydialoglib.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <set>

namespace sv {

namespace {

// Low byte first whatever the machine's byte order, to match Reader::take: 0x0102 becomes 02 01.
void putu16(QByteArray &b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void putu32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.append(char(v >> (8 * i) & 0xFF));
}

// Reads a byte array front to back. A read past the end gives zero or empty, does not move, and
// clears ok for good, so a caller can do several reads and test ok once. Only a reference is kept:
// the array must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray &b) : b_(b) {}
    bool ok = true;
    uint32_t take(int n)
    {
        if (pos_ + n > b_.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        // The cast through uint8_t stops bytes of 0x80 and up from spreading their sign into the
        // higher bytes. The bytes 2C 01 give 0x2C + 0x100 = 300. The result holds at most 4 bytes.
        for (int i = 0; i < n; ++i) v |= uint32_t(uint8_t(b_[pos_ + i])) << (8 * i);
        pos_ += n;
        return v;
    }
    QByteArray bytes(int n)
    {
        if (pos_ + n > b_.size()) {
            ok = false;
            return {};
        }
        QByteArray r = b_.mid(pos_, n);
        pos_ += n;
        return r;
    }

private:
    const QByteArray &b_;
    int pos_ = 0;
};

class TMFMHelpPopUp;
// Made on first use without a parent, then hidden and reused, so it does not go away with the
// dialog it last explained.
QPointer<TMFMHelpPopUp> balloon_;
QPointer<QWidget> mask_;
QPointer<TMFMHelp> active_;

QCursor questioncursor() { return QCursor(Qt::WhatsThisCursor); }
QCursor noquestioncursor() { return QCursor(Qt::ForbiddenCursor); }

QFont helpfont(const TMFMHelp &h)
{
    if (h.ParentFont && h.dialog()) return h.dialog()->font();
    return h.Font;
}

// Flips the weight so the link stands out from bold and plain text alike. Measuring, layout and
// painting must all use this font, or the link's click area would not match what is drawn.
QFont linkfont(QFont f)
{
    f.setBold(!f.bold());
    return f;
}

// The nearest widget from w upwards whose children include a component.
TMFMHelp *componentfor(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (TMFMHelp *h = TMFMHelp::of(w)) return h;
    return nullptr;
}

// The control a user points at: the parts a widget is built of (a spin
// box's edit, a list's viewport) and unnamed widgets stand for the nearest
// named widget around them.
QWidget *wholecontrol(QWidget *w)
{
    while (w && !w->isWindow() && w->parentWidget() &&
           (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->parentWidget();
    return w;
}

void firedone(TMFMHelp *h, QObject *sender)
{
    if (h && h->OnHelpDone) h->OnHelpDone(sender);
}

// The balloon: one for the program, on top of every window.
class TMFMHelpPopUp : public QWidget {
public:
    TMFMHelpPopUp() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("TMFMHelpPopUp"));
        setWindowTitle(QStringLiteral("Explanation"));
        // The dialog keeps the focus, so keys normally reach the balloon through eventFilter and
        // not through keyPressEvent.
        setAttribute(Qt::WA_ShowWithoutActivating);
        // The balloon stays on top of every window, so it must go when the user turns to another
        // program.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s != Qt::ApplicationActive && isVisible()) hide();
        });
    }

    QPointer<TMFMHelp> source;
    QString text;
    int32_t context = 0;
    Tballoonplacement place;

    // Needs source, text and context set beforehand; target is in global coordinates. False means
    // there is no source or no place was found, and the window is then not shown.
    bool present(const QRect &target)
    {
        if (!source) return false;
        const QFont font = helpfont(*source);
        const QFontMetrics fm(font), lm(linkfont(font));
        const bool link = context != 0;
        auto measure = [&](int width) {
            // The height of 100000 is just ample room, so only the width wraps the text. A link
            // adds its line and a gap of 3: text of 100 by 20 with a link of 70 by 14 measures 100
            // by 37.
            QRect r = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
            int w = r.width(), h = r.height();
            if (link) {
                w = std::max(w, lm.horizontalAdvance(source->MoreText));
                h += lm.height() + 3;
            }
            return QSize(w, h);
        };
        QScreen *screen = QGuiApplication::screenAt(target.center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        const QRect sg = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        Tballoonstyle style;
        style.margins = source->Margins;
        style.border = source->BorderWidth;
        style.arrow = source->ArrowSize;
        style.shadow = source->ShadowDepth;
        style.maxwidth = source->MaxWidth;
        // placeballoon counts from the screen's own corner. On a screen starting at x 1920, a
        // target at 2000 goes in as 80, and setGeometry adds the 1920 back.
        place = placeballoon(measure, target.translated(-sg.topLeft()), sg.size(), style);
        if (place.placement < 0) {
            showmessageboxtext("Help text exceeds display resolution", mterror, mbok);
            return false;
        }
        // Must come before the mask, because outline() works from the window's current size.
        setGeometry(place.window.translated(sg.topLeft()));
        // The window takes the balloon's shape: no screen needs to blend it.
        setMask(QRegion(outline().toFillPolygon().toPolygon()) +
                QRegion(outline().translated(source->ShadowDepth, source->ShadowDepth).toFillPolygon().toPolygon()));
        show();
        qApp->installEventFilter(this);
        raise();
        update();
        return true;
    }

    // The body, the arrow triangle, the text and the link rectangles in
    // window coordinates.
    void shapes(QRect &body, QPolygon &arrow, QRect &textrect, QRect &linkrect) const
    {
        // The shadow takes S pixels at the right and bottom, so w and h are the size left for body
        // and arrow.
        const int A = source ? source->ArrowSize : 10, S = source ? source->ShadowDepth : 3;
        const int m = source ? source->Margins : 5, bw = source ? source->BorderWidth : 0;
        const int w = width() - S, h = height() - S, c = place.arrowoffset;
        const int p = place.placement;
        body = QRect(0, 0, w, h);
        // The body gives up a strip of A pixels on the side that faces the target; the arrow is
        // drawn there.
        if (p == 0 || p == 1 || p == 4) body.setBottom(h - 1 - A);
        else if (p == 2 || p == 3 || p == 5) body.setTop(A);
        else if (p == 6) body.setRight(w - 1 - A);
        else body.setLeft(A);
        // The first point of each polygon is the tip. Placements 0 to 3 slant from a corner, their
        // base starting A pixels beside the tip; 4 to 7 point straight from the middle of a side.
        // The tips must agree with the window positions in placeballoon.
        switch (p) {
        case 0: arrow = QPolygon({QPoint(c, h - 1), QPoint(c + A, body.bottom()), QPoint(c + 2 * A, body.bottom())}); break;
        case 1: arrow = QPolygon({QPoint(w - c, h - 1), QPoint(w - c - 2 * A, body.bottom()), QPoint(w - c - A, body.bottom())}); break;
        case 2: arrow = QPolygon({QPoint(w - c, 0), QPoint(w - c - 2 * A, A), QPoint(w - c - A, A)}); break;
        case 3: arrow = QPolygon({QPoint(c, 0), QPoint(c + A, A), QPoint(c + 2 * A, A)}); break;
        case 4: arrow = QPolygon({QPoint(w / 2, h - 1), QPoint(w / 2 - A / 2, body.bottom()), QPoint(w / 2 + A / 2, body.bottom())}); break;
        case 5: arrow = QPolygon({QPoint(w / 2, 0), QPoint(w / 2 - A / 2, A), QPoint(w / 2 + A / 2, A)}); break;
        case 6: arrow = QPolygon({QPoint(w - 1, h / 2), QPoint(body.right(), h / 2 - A / 2), QPoint(body.right(), h / 2 + A / 2)}); break;
        default: arrow = QPolygon({QPoint(0, h / 2), QPoint(A, h / 2 - A / 2), QPoint(A, h / 2 + A / 2)}); break;
        }
        // For text of 100 by 20 with default style and placement 1, the window is 118 by 48, the
        // body 115 by 35 and this rectangle 106 by 26, so the text fits.
        textrect = body.adjusted(m + bw - 1, m + bw - 1, -(m + bw), -(m + bw));
        // A null rectangle is how paintEvent and mousePressEvent know there is no link.
        linkrect = QRect();
        if (context != 0 && source) {
            const QFontMetrics lm(linkfont(helpfont(*source)));
            const int lw = lm.horizontalAdvance(source->MoreText);
            linkrect = QRect(textrect.right() - lw, textrect.bottom() - lm.height(), lw, lm.height());
        }
    }

    // The body and the arrow as one outline.
    QPainterPath outline() const
    {
        QRect body, textrect, linkrect;
        QPolygon arrow;
        shapes(body, arrow, textrect, linkrect);
        QPainterPath path;
        path.addRoundedRect(body, 4.5, 4.5);
        QPainterPath tip;
        tip.addPolygon(arrow);
        tip.closeSubpath();
        // Uniting the shapes removes the edge they share, so the border runs round the whole and
        // not between body and arrow.
        return path.united(tip);
    }

protected:
    // Any key of the program hides the balloon, F1 first asking for its
    // topic; so does a click anywhere but on the balloon, which has its own.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isVisible()) return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 && context != 0) helpcommand(helpcontext, context);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            // A window passes the click on to its widget.
            if (watched == this || watched->isWindowType()) return false;
            break;
        default: return false;
        }
        // Returning true swallows the event: the key or click that closes the balloon does nothing
        // else in the program.
        hide();
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!source) return;
        QRect body, textrect, linkrect;
        QPolygon arrow;
        shapes(body, arrow, textrect, linkrect);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), source->ShadowColor);
        const QPainterPath path = outline();
        if (source->ShadowDepth > 0) p.fillPath(path.translated(source->ShadowDepth, source->ShadowDepth), source->ShadowColor);
        p.fillPath(path, source->Color);
        // Width 0 with a valid colour still draws a line one pixel wide. Only width 0 together
        // with an invalid colour leaves the border out.
        if (source->BorderWidth > 0 || source->BorderColor.isValid())
            p.strokePath(path, QPen(source->BorderColor, std::max(1, source->BorderWidth)));
        const QFont font = helpfont(*source);
        p.setFont(font);
        p.setPen(Qt::black);
        QRect tr = textrect;
        // Keeps the 3-pixel gap above the link that present() added to the height.
        if (!linkrect.isNull()) tr.setBottom(linkrect.top() - 3);
        p.drawText(tr, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        if (!linkrect.isNull()) {
            p.setFont(linkfont(font));
            p.setPen(Qt::blue);
            p.drawText(linkrect, Qt::AlignRight | Qt::TextSingleLine, source->MoreText);
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F1 && context != 0) helpcommand(helpcontext, context);
        hide();
    }

    // Clicks on the balloon arrive here because eventFilter lets them pass. A left click hides it,
    // opening the topic first when it hits the link; other buttons do nothing.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) return;
        QRect body, textrect, linkrect;
        QPolygon arrow;
        shapes(body, arrow, textrect, linkrect);
        if (!linkrect.isNull() && linkrect.contains(event->position().toPoint())) helpcommand(helpcontext, context);
        hide();
    }

    // Every way of hiding ends here, so the filter is always removed. The text is cleared too, so
    // new text must be set after hide(), never before.
    void hideEvent(QHideEvent *) override
    {
        qApp->removeEventFilter(this);
        text.clear();
        firedone(source, this);
    }
};

// Undoes start(). Deletion is deferred because the mask's own event handlers lead here.
void endmode(QWidget *mask, QWidget *previousfocus)
{
    mask->releaseMouse();
    mask->releaseKeyboard();
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (previousfocus) previousfocus->setFocus();
    mask->deleteLater();
}

// The invisible control that holds the mouse while the mode runs.
class TMFMHelpMask : public QWidget {
public:
    TMFMHelpMask(QWidget *dialog, TMFMHelp *help) : QWidget(dialog), help_(help)
    {
        setObjectName(QStringLiteral("TMFMHelpMask"));
        // With no area the mask is never what widgetAt finds, so the controls beneath stay
        // reachable; its events come through the grabs.
        setGeometry(0, 0, 0, 0);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // ending_ keeps a change of application state from ending a mode that is already
            // closing.
            if (s != Qt::ApplicationActive && !ending_) finish(this);
        });
    }

    void start()
    {
        // Must be read before setFocus(), which moves the focus to the mask.
        previous_ = window()->focusWidget();
        show();
        raise();
        setFocus();
        // Pushes the override cursor that mouseMoveEvent then swaps; changeOverrideCursor needs
        // one in place.
        QGuiApplication::setOverrideCursor(questioncursor());
        grabMouse();
        grabKeyboard();
    }

    // The left click's work, also for tests: shows a balloon for the
    // control under the point or one of its parents.
    void click(const QPoint &global)
    {
        ending_ = true;
        // The grabs must go before the balloon appears, or its clicks and keys would still come to
        // the mask.
        releaseMouse();
        releaseKeyboard();
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        bool shown = false;
        QWidget *control = controlunderpointer(window(), global);
        // The innermost control is tried first, and the balloon points at whichever parent
        // supplied the text. A disabled window gets no balloon.
        if (control && control->window()->isEnabled())
            for (QWidget *c = control; c && !shown; c = c->parentWidget())
                shown = showcontrolhelp(c, QRect(c->mapToGlobal(QPoint(0, 0)), c->size()));
        if (!shown) firedone(help_, this);
        if (previous_) previous_->setFocus();
        deleteLater();
    }

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint g = event->globalPosition().toPoint();
        QWidget *w = QApplication::widgetAt(g);
        QCursor cursor(Qt::ArrowCursor);
        if (w) {
            w = wholecontrol(w);
            TMFMHelp *h = componentfor(w);
            // Only the control itself is looked up here, while click() also tries its parents.
            cursor = h && h->HelpText.find(w->objectName()) ? questioncursor() : noquestioncursor();
        }
        QGuiApplication::changeOverrideCursor(cursor);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) finish(this);
        else if (event->button() == Qt::LeftButton) click(event->globalPosition().toPoint());
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) finish(this);
    }

private:
    // Ends the mode without a balloon, for Escape, a right click or the program losing activation.
    void finish(QObject *sender)
    {
        ending_ = true;
        firedone(help_, sender);
        endmode(this, previous_);
    }

    QPointer<TMFMHelp> help_;
    QPointer<QWidget> previous_;
    bool ending_ = false;
};

} // namespace

// Does not look for an existing name. find() takes the first entry with text, so a later duplicate
// stays unseen. Adding may move the items, which makes pointers from find() invalid.
void TMFMHelpText::add(const QString &name, const QString &text, int32_t context)
{
    TMFMHelpData d;
    d.text = text;
    d.context = context;
    items.push_back({name, d});
}

// Names are not written, so the data only makes sense for the same items in the same order.
QByteArray TMFMHelpText::writedata() const
{
    QByteArray b;
    putu32(b, uint32_t(items.size()));
    for (const TMFMHelpEntry &e : items) {
        b.append(char(e.data ? 1 : 0));
        if (!e.data) continue;
        putu16(b, e.data->reserved);
        const QByteArray text = e.data->text.toUtf8();
        if (text.isEmpty()) putu16(b, 0);
        else {
            // The length counts the closing zero byte: "Help" is written as 05 00, four letters
            // and 00. Empty text is a bare 00 00 without that byte, which is why readdata chops
            // only when length is above 0.
            putu16(b, uint16_t(text.size() + 1));
            b.append(text);
            b.append('\0');
        }
        b.append(char(e.data->flag));
        putu32(b, uint32_t(e.data->context));
    }
    return b;
}

bool TMFMHelpText::readdata(const QByteArray &bytes)
{
    Reader r(bytes);
    const int32_t count = int32_t(r.take(4));
    // The count must equal the items already here, since their names come from this object and not
    // from the bytes.
    if (!r.ok || count < 0 || size_t(count) != items.size()) return false;
    for (TMFMHelpEntry &e : items) {
        const uint32_t present = r.take(1);
        // A read past the end also gives 0 here and clears the entry; the final r.ok then reports
        // the failure.
        if (!present) {
            e.data.reset();
            continue;
        }
        TMFMHelpData d;
        d.reserved = uint16_t(r.take(2));
        const int length = int(r.take(2));
        QByteArray text = r.bytes(length);
        if (length > 0) text.chop(1);
        d.text = QString::fromUtf8(text);
        d.flag = uint8_t(r.take(1));
        d.context = int32_t(r.take(4));
        // Entries before this one already hold the new data when false is returned.
        if (!r.ok) return false;
        e.data = d;
    }
    return r.ok;
}

// Ignores case and skips entries without text. Through a redirect, the entry returned has another
// name than the one asked for. It points into items, so changes made through it last.
TMFMHelpEntry *TMFMHelpText::find(const QString &name)
{
    QString sought = name;
    std::set<QString> seen;
    for (;;) {
        // Each name may be visited once. If A says "->B" and B says "->A", the search goes a, b,
        // a, and the third insert fails.
        if (!seen.insert(sought.toLower()).second) return nullptr;
        TMFMHelpEntry *hit = nullptr;
        for (TMFMHelpEntry &e : items)
            if (e.name.compare(sought, Qt::CaseInsensitive) == 0 && e.data && !e.data->text.isEmpty()) {
                hit = &e;
                break;
            }
        if (!hit) return nullptr;
        if (!hit->data->text.startsWith(QLatin1String("->"))) return hit;
        sought = hit->data->text.mid(2);
    }
}

// The dialog owns the component as its parent, and of() relies on it being a direct child. Font
// counts only when ParentFont is off or there is no dialog.
TMFMHelp::TMFMHelp(QWidget *dialog) : QObject(dialog)
{
    setObjectName(QStringLiteral("MFMHelp"));
    Font = QFont(QStringLiteral("Sans Serif"));
    Font.setPixelSize(11);
}

QWidget *TMFMHelp::dialog() const { return qobject_cast<QWidget *>(parent()); }

TMFMHelp *TMFMHelp::of(const QWidget *dialog)
{
    return dialog ? dialog->findChild<TMFMHelp *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// What's-this text wins over the tool tip. A name that find() already resolves is skipped, so
// entries set by hand stay, and a text changed later is not picked up. Without a "helpcontext"
// property the context is 0, which means no link.
void TMFMHelp::collectexplanations()
{
    QWidget *d = dialog();
    if (!d) return;
    for (QWidget *w : d->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty()) continue;
        const QString text = !w->whatsThis().isEmpty() ? w->whatsThis() : w->toolTip();
        if (text.isEmpty() || HelpText.find(w->objectName())) continue;
        HelpText.add(w->objectName(), text, w->property("helpcontext").toInt());
    }
}

void TMFMHelp::enterhelpmode()
{
    QWidget *d = dialog();
    if (!d) return;
    // A mask left from an earlier mode is dropped, as mask_ follows only one.
    if (mask_) mask_->deleteLater();
    if (!balloon_) balloon_ = new TMFMHelpPopUp;
    balloon_->source = this;
    active_ = this;
    auto *mask = new TMFMHelpMask(d, this);
    mask_ = mask;
    mask->start();
}

bool showcontrolhelp(QWidget *control, const QRect &screenrect)
{
    TMFMHelp *help = control ? componentfor(control) : nullptr;
    bool shown = false;
    if (help && !control->objectName().isEmpty()) {
        if (TMFMHelpEntry *e = help->HelpText.find(control->objectName())) {
            // The topic is filled in late for entries added without one, and is stored in the
            // entry for later calls.
            if (e->data->context == 0) e->data->context = control->property("helpcontext").toInt();
            if (!balloon_) balloon_ = new TMFMHelpPopUp;
            // Hiding first matters: hideEvent clears the text and reports to the old source, so
            // both must still be the old ones.
            balloon_->hide();
            balloon_->source = help;
            balloon_->text = e->data->text;
            balloon_->context = e->data->context;
            shown = balloon_->present(screenrect);
        }
    }
    // Runs whether or not a balloon came up, so OnHelpDone can be called several times for one
    // click: here with null for each parent tried, and again when the balloon hides or nothing was
    // shown.
    firedone(help, nullptr);
    return shown;
}

// The hidden balloon object lives on, so visibility has to be checked as well.
QWidget *helpballoon() { return balloon_ && balloon_->isVisible() ? balloon_.data() : nullptr; }
QWidget *helpmask() { return mask_.data(); }

// A point outside the given dialog finds nothing. With a null dialog the widget is returned as it
// is, not widened to its whole control.
QWidget *controlunderpointer(QWidget *dialog, const QPoint &global)
{
    QWidget *w = QApplication::widgetAt(global);
    if (!w || !dialog) return w;
    return (w == dialog || dialog->isAncestorOf(w)) ? wholecontrol(w) : nullptr;
}

// Takes the first fit over three nested choices: text width, part of the target, side of the
// target. All coordinates count from the screen's corner. When nothing fits, or maxwidth is below
// 10, placement stays -1.
Tballoonplacement placeballoon(const std::function<QSize(int width)> &measure, const QRect &target,
                               const QSize &screen, const Tballoonstyle &st)
{
    const int SW = screen.width(), SH = screen.height(), S = st.shadow, A = st.arrow;
    // R0 and B0 lie one past the target's last pixel, unlike QRect::right() and bottom().
    const int L0 = target.left(), T0 = target.top(), R0 = L0 + target.width(), B0 = T0 + target.height();
    const int wq = (R0 - L0) / 4, hq = (B0 - T0) / 4;
    // The whole target comes first, then its quarter-size corners, then corners of 10 pixels. The
    // smaller ones let the balloon overlap a target that fills most of the screen.
    const QRect targets[9] = {
        QRect(QPoint(L0, T0), QPoint(R0, B0)),
        QRect(QPoint(L0, T0), QPoint(L0 + wq, T0 + hq)),  QRect(QPoint(R0 - wq, T0), QPoint(R0, T0 + hq)),
        QRect(QPoint(R0 - wq, B0 - hq), QPoint(R0, B0)),  QRect(QPoint(L0, B0 - hq), QPoint(L0 + wq, B0)),
        QRect(QPoint(L0, T0), QPoint(L0 + 10, T0 + 10)),  QRect(QPoint(R0 - 10, T0), QPoint(R0, T0 + 10)),
        QRect(QPoint(R0 - 10, B0 - 10), QPoint(R0, B0)),  QRect(QPoint(L0, B0 - 10), QPoint(L0 + 10, B0)),
    };
    int W = st.maxwidth;
    while (W >= 10) {
        const QSize text = measure(W);
        const int w = text.width() + 2 * st.margins + 2 * st.border + S + 5;
        const int h = text.height() + 2 * st.margins + A + 2 * st.border + S + 5;
        // With default style, text of 100 by 20 gives w = 100 + 10 + 3 + 5 = 118, h = 20 + 10 + 10
        // + 3 + 5 = 48 and c = 113 / 8 = 14.
        const int c = (text.width() + 2 * st.margins + 3) / 8;
        for (const QRect &t : targets) {
            // QRect(QPoint, QPoint) keeps the corners as given: right and bottom are the far edges.
            const int L = t.left(), T = t.top(), R = t.right(), B = t.bottom();
            const int cx = L + ((R - L) - w) / 2, cy = T + ((B - T) - h) / 2;
            struct Try {
                int placement;
                bool room;
                int left, top;
            };
            // In order: above left, above right, below left, below right, below, above, left,
            // right. For a target with L and T at 200 and the sizes just worked out, the first
            // gives left 200 + 3 - 118 + 14 = 99 and top 200 + 3 - 48 + 2 = 157. The arrow tip, at
            // (101, 44) in the window, lands on (200, 201), the target's corner.
            const Try tries[8] = {
                {1, L - w > 0 && T - h > 0, L + S - w + c, T + S - h + 2},
                {0, R + w < SW && T - h > 0, R - c, T + S - h + 2},
                {2, L - w > 0 && B + h < SH, L + S - w + c, B + 2},
                {3, R + w < SW && B + h < SH, R - c, B + 2},
                {5, w < SW && B + h < SH, cx, B + A - S},
                {4, w < SW && T - h > 0, cx, T + S - h},
                {6, L - w > 0 && h < SH, L - w, cy},
                {7, R + w < SW && h < SH, R, cy},
            };
            for (const Try &tr : tries)
                if (tr.room && tr.left > 0 && tr.left + w < SW && tr.top > 0 && tr.top + h < SH) {
                    Tballoonplacement p;
                    p.placement = tr.placement;
                    p.window = QRect(tr.left, tr.top, w, h);
                    p.arrowoffset = c;
                    p.text = text;
                    p.target = t;
                    return p;
                }
        }
        // Narrower text is taller, which may fit where wide text does not: 300, 270, 243, 219 and
        // so on. From 10 upwards the step is at least 1, so the loop ends.
        W -= W / 10;
    }
    return {};
}

} // namespace sv

#include <QPushButton>

namespace sv {

void explaindialog(QWidget *dialog)
{
    if (!dialog || !isonprimarymonitor()) return;
    auto *help = TMFMHelp::of(dialog);
    // The component is reused on later presses, so its entries and settings carry over.
    if (!help) help = new TMFMHelp(dialog);
    help->collectexplanations();
    help->enterhelpmode();
}

// The dialog owns the button. Its name and tool tip make collectexplanations give the button an
// entry of its own.
QPushButton *makeexplainbutton(QWidget *dialog)
{
    auto *button = new QPushButton(QStringLiteral("Explain"), dialog);
    button->setObjectName(QStringLiteral("bbExplain"));
    button->setToolTip(QStringLiteral("Press this button, then click a control for an explanation of it"));
    // With the dialog as context, the connection ends when the dialog is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog] { explaindialog(dialog); });
    return button;
}

} // namespace sv
