/*
 * Builds and runs the program's message and input boxes and serves the hooks through which they
 * are called. runmessageform gets its form from buildmessageform, which measures the texts first,
 * sizes the blocks from them and then places labels and buttons by hand, without Qt layouts. The
 * request stays with the form so that showEvent can place it again. The answer is the number
 * passed to done, while the tick box reports through the shared messageboxticked, reset at each
 * build and read after exec. Margins, gaps and button sizes are in dialog units, scaled by the
 * average letter of the box's font.
 */
#include "services/ui/messageform.h"

#include "services/helprouter.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/textcodec.h"
#include "services/ui/infowindows.h"

#include <QStringDecoder>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace sv {

// Stands in as the form to centre over when a request names none. While it is null, such a box is
// centred on the screen.
QWidget *mainformwidget = nullptr;

namespace {

// Layout of the box in dialog units.
constexpr int minclientwidth = 75, minclientheight = 25, hmargin = 8, vmargin = 8, hspacing = 10, vspacing = 10,
              buttonwidth = 50, buttonheight = 14, buttonspacing = 4;
// In pixels, unlike the constants above, so the icon does not grow with the font.
constexpr int iconsize = 32;

// A horizontal unit is a quarter of the average letter width, a vertical one an eighth of the font
// height. With letters of 8 by 16 pixels, a button of 50 by 14 units becomes 100 by 28 pixels.
int hunits(int n, QSize units) { return muldiv(n, units.width(), 4); }
int vunits(int n, QSize units) { return muldiv(n, units.height(), 8); }

// The program's texts are single-byte; a file name in them is the file
// system's bytes. A text that reads whole as UTF-8 holds such a name (the
// single-byte letters beyond ASCII never make valid UTF-8 in a message).
QString boxtext(const std::string &text)
{
    // Stateless makes a sequence cut off at the end of the text count as an error too, so such a
    // text falls back to the single-byte reading.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (utf8.hasError()) s = toqstring(text);
    // The pair is replaced first; the other way round, one line end would become two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Long runs without a space (paths, file names) get break chances after
// each slash and every 24 characters, so that wrapping keeps them within
// the box; U+200B shows nothing.
QString breakablelongruns(const QString &text)
{
    QString out;
    int run = 0;
    for (const QChar c : text) {
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        // A run of 50 letters gets a break after the 24th and the 48th. The added character goes
        // to out alone, so it does not count towards the run.
        if (run > 0 && (c == QLatin1Char('/') || run % 24 == 0)) out += QChar(0x200B);
    }
    return out;
}

QString applicationtitle()
{
    return QGuiApplication::applicationDisplayName();
}

QStyle::StandardPixmap kindicon(uint8_t kind)
{
    switch (kind) {
    case mtwarning: return QStyle::SP_MessageBoxWarning;
    case mterror: return QStyle::SP_MessageBoxCritical;
    case mtinformation: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
    }
}

QRect screenrect()
{
    QScreen *s = QGuiApplication::primaryScreen();
    // Without a screen the layout still needs a size to work with, so a fixed one is used.
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// Part 1 is the heading, 2 the message and 3 the sentence beside the tick box. The first installed
// family wins, and Arial is asked for without a check. Arial is bold for parts 1 and 2, where the
// other two families rely on size alone.
QFont choosedialogfont(int part)
{
    const QStringList families = QFontDatabase::families();
    auto installed = [&](const char *name) { return families.contains(QString::fromLatin1(name), Qt::CaseInsensitive); };
    QFont f;
    if (installed("Corbel")) {
        f = QFont(QStringLiteral("Corbel"));
        f.setPointSize(part == 1 ? 16 : 12);
    } else if (installed("Verdana")) {
        f = QFont(QStringLiteral("Verdana"));
        f.setPointSize(part == 1 ? 14 : 10);
    } else {
        f = QFont(QStringLiteral("Arial"));
        f.setPointSize(part == 1 ? 14 : part == 2 ? 12 : 10);
        f.setBold(part != 3);
    }
    f.setItalic(part == 3);
    return f;
}

// The width is the mean over the 52 letters, the height the full line height. Box layout scales
// with these two numbers, so a change here moves everything in both kinds of box.
QSize averagecharsize(const QFont &font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

TMessageForm::TMessageForm()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
}

void TMessageForm::reject()
{
    // Escape presses the cancel button; a box without one stays open.
    if (cancelresult) done(cancelresult);
}

// Placed again here because the frame around the window is not part of frameGeometry until the
// window is shown; the placement before exec works without it.
void TMessageForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (placement) placemessageform(this, *placement);
}

// Closing from outside follows the same rule as Escape: it gives the cancel result, or is refused
// when there is none.
void TMessageForm::closeEvent(QCloseEvent *event)
{
    if (cancelresult) done(cancelresult);
    else event->ignore();
}

namespace {

// The tick box under the text and its sentence, as wide as the text.
void addtickbox(TMessageForm *form, uint8_t kind, int textwidth, QCheckBox *&tick, QLabel *&ticklabel)
{
    tick = new QCheckBox(form);
    tick->setObjectName(QStringLiteral("cb1"));
    tick->resize(15, tick->sizeHint().height());
    // The pointer is captured by value. tick is a reference to the builder's local variable, which
    // is gone by the time the box is clicked.
    QObject::connect(tick, &QCheckBox::clicked, form, [tick] { messageboxticked = tick->isChecked(); });
    ticklabel = new QLabel(toqstring(tickboxsentence(kind)), form);
    ticklabel->setObjectName(QStringLiteral("Message3"));
    ticklabel->setFont(choosedialogfont(3));
    ticklabel->setWordWrap(true);
    ticklabel->setBuddy(tick);
    // Leaves 20 pixels for the 15-pixel tick box and a gap: beside a text 300 wide the sentence
    // gets 280. The lower bound of 20 keeps the width positive under a very short text.
    const int w = std::max(textwidth - 20, 20);
    const QFontMetrics tm(ticklabel->font());
    ticklabel->resize(w, tm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, ticklabel->text()).height());
}

} // namespace

// The caller owns the form returned and still has to set helpcontext and placement. A
// defaultresult of 0 means no chosen default: the button set then decides which button is the
// default, and focusindex decides the focus.
TMessageForm *buildmessageform(const std::string &caption, const std::string &heading, const std::string &text,
                               uint8_t kind, uint16_t buttons, uint8_t focusindex, bool tickbox, int32_t maxwidth,
                               int defaultresult)
{
    // Shared by the boxes, so it is cleared even for one without a tick box; otherwise the answer
    // of an earlier box would be reported.
    messageboxticked = false;
    auto *form = new TMessageForm;
    form->setFont(choosedialogfont(2));
    const QSize units = averagecharsize(form->font());
    const QFontMetrics fm(form->font());

    // The text wraps at a third of the screen or at maxwidth, whichever is less: on a screen 1920
    // wide that is 640, or 500 when maxwidth is 500.
    const int limit = std::min(screenrect().width() / 3, static_cast<int>(maxwidth));
    const QString message = breakablelongruns(boxtext(text));
    QRect textrect = fm.boundingRect(QRect(0, 0, limit, 100000), Qt::TextWordWrap | Qt::TextExpandTabs, message);
    const QFont headfont = choosedialogfont(1);
    const QString headtext = boxtext(heading);
    QSize headsize;
    if (!heading.empty()) {
        const QFontMetrics hm(headfont);
        // The heading is measured as a single line and does not wrap, so a long one widens the
        // box.
        headsize = hm.boundingRect(QRect(0, 0, 100000, 1000), Qt::TextSingleLine | Qt::TextExpandTabs, headtext).size();
    }

    auto *label = new QLabel(message, form);
    label->setObjectName(QStringLiteral("Message2"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The label breaks its lines at its own width, which can put a word
    // onto a line the measure above did not count; the box is as tall as
    // the label needs, or the text is cut at the top and bottom.
    textrect.setHeight(std::max(textrect.height(), label->heightForWidth(textrect.width())));
    label->resize(textrect.width(), textrect.height());

    QCheckBox *tick = nullptr;
    QLabel *ticklabel = nullptr;
    if (tickbox) addtickbox(form, kind, textrect.width(), tick, ticklabel);

    QLabel *icon = nullptr;
    // Kinds beyond mtconfirmation get no icon, and the layout below then closes the gap.
    if (kind <= mtconfirmation) {
        icon = new QLabel(form);
        icon->setObjectName(QStringLiteral("Image"));
        icon->setPixmap(form->style()->standardIcon(kindicon(kind)).pixmap(iconsize, iconsize));
        icon->setGeometry(hunits(hmargin, units), vunits(vmargin, units), iconsize, iconsize);
    }
    QLabel *head = nullptr;
    if (!heading.empty()) {
        head = new QLabel(headtext, form);
        head->setObjectName(QStringLiteral("Message1"));
        head->setTextFormat(Qt::PlainText);
        head->setFont(headfont);
        const uint32_t c = kindheadingcolour(kind);
        QPalette p = head->palette();
        // The colour number holds red in its lowest byte and blue in its third, so 0x0000FF is
        // red. QColor takes red first, hence the order of the shifts.
        p.setColor(QPalette::WindowText, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        head->setPalette(p);
        head->resize(headsize);
    }

    const int hm = hunits(hmargin, units), vm = vunits(vmargin, units);
    const int hs = hunits(hspacing, units), vs = vunits(vspacing, units);
    const int iconw = icon ? iconsize : 0, iconh = icon ? iconsize : 0;

    // An icon adds its own width and one more margin. With margins of 16, a text 300 wide needs
    // 332 without an icon and 380 with one.
    int textblockw = textrect.width() + 2 * hm + (icon ? iconw + hm : 0);
    int textblockh = (icon ? std::max(iconh, textrect.height()) : textrect.height()) + vm;
    int headblockw = 0, headblockh = 0;
    if (head) {
        headblockw = std::max(headsize.width() + 2 * hm + (icon ? iconw + hm : 0), textblockw);
        headblockh = (icon ? std::max(iconh, headsize.height()) : headsize.height()) + vs;
    }
    int n = 0;
    // Bits 0 to 10 stand for the possible buttons. This count must cover the same bits as the loop
    // that creates them, or the row comes out with the wrong width.
    for (int bit = 0; bit <= 10; ++bit)
        if (buttons & (1u << bit)) ++n;
    const int bw = hunits(buttonwidth, units), bh = vunits(buttonheight, units), bsp = hunits(buttonspacing, units);
    // The row includes a space at both ends: three buttons of 100 with gaps of 8 and end spaces of
    // 20 give 300 + 16 + 40 = 356.
    const int rowwidth = n * bw + (n > 0 ? (n - 1) * bsp : 0) + 2 * hs;
    const int buttonblockh = bh + vs + vm;

    const QString title = caption.empty() ? applicationtitle() : toqstring(caption);
    form->setWindowTitle(title);
    int clientw = std::max({headblockw, textblockw, rowwidth, fm.horizontalAdvance(title) + 50,
                            hunits(minclientwidth, units)});
    // Never wider than the screen: a long title or heading is cut instead.
    clientw = std::min(clientw, std::max(screenrect().width() - 2 * hm, rowwidth));
    int clienth = std::max(vunits(minclientheight, units), headblockh + textblockh + buttonblockh);

    // Heading, icon and text.
    int textleft = icon ? hm + iconw + hm : hm;
    int texttop = vm;
    if (head) {
        int headtop = vm;
        if (icon) {
            // The lower of the two is centred against the higher: a heading of 20 beside the icon
            // of 32 moves down by 6, while a heading of 40 moves the icon down by 4.
            if (headsize.height() < iconh) {
                headtop = vm + (iconh - headsize.height()) / 2;
            } else {
                icon->move(icon->x(), vm + (headsize.height() - iconh) / 2);
            }
        }
        head->move(textleft, headtop);
        // The text starts below whichever reaches further down, the heading or the icon.
        const int lower = std::max(head->y() + head->height(), icon ? icon->y() + iconh : 0);
        texttop = lower + vm;
    } else if (icon && textrect.height() < iconh) {
        texttop = vm + (iconh - textrect.height()) / 2;
    }
    label->move(textleft, texttop);

    if (tick) {
        const int labeltop = label->y() + label->height() + vs;
        int labelleft = label->x();
        // With an icon the tick box sits centred beneath it and the sentence lines up with the
        // text. Without one the tick box takes the text's left edge and the sentence moves 20 to
        // the right, the width taken off in addtickbox.
        if (icon) {
            tick->move(icon->x() + (iconw - tick->width()) / 2, labeltop);
        } else {
            tick->move(label->x(), labeltop);
            labelleft += 20;
        }
        ticklabel->move(labelleft, labeltop);
        // The height must grow before the buttons are placed, as their position is counted up from
        // the bottom edge.
        clienth += ticklabel->height() + vs;
    }

    // Buttons.
    const int cancel = cancelbuttonresult(buttons),
              def = defaultresult ? defaultresult : defaultbuttonresult(buttons);
    form->cancelresult = cancel;
    // rowwidth includes the end spaces, so hs is added back to find the first button. In a box 400
    // wide with a row of 356, x is 200 + 20 - 178 = 42, and the last button ends 42 before the
    // right edge.
    int x = clientw / 2 + hs - rowwidth / 2;
    const int y = clienth - bh - vm;
    int index = 0;
    for (int bit = 0; bit <= 10; ++bit) {
        if (!(buttons & (1u << bit))) continue;
        auto *b = new QPushButton(toqstring(buttoncaption(bit)), form);
        b->setObjectName(QString::fromLatin1(buttonname(bit)));
        b->setGeometry(x, y, bw, bh);
        const int result = buttonresult(bit);
        if (def && result == def) b->setDefault(true);
        // The help button does not call done, so the box stays open. helpcontext is read at the
        // click, since runmessageform sets it after the form is built.
        if (bit == 10) {
            // The program's help call: the router serves it, whoever shows the box.
            QObject::connect(b, &QPushButton::clicked, form,
                             [form] { helpcommand(helpcontext, form->helpcontext); });
        } else {
            QObject::connect(b, &QPushButton::clicked, form, [form, result] { form->done(result); });
        }
        // The focused button is the one Return presses: a chosen default has it.
        if (defaultresult ? result == defaultresult : index == focusindex) b->setFocus();
        // Counts the buttons present, not the bits: with bits 1 and 3 set, focusindex 1 means the
        // button of bit 3.
        ++index;
        x += bw + bsp;
    }
    form->setFixedSize(clientw, clienth);
    const QRect screen = screenrect();
    // A starting position, centred on the screen; placemessageform replaces it when the box is run
    // from a request.
    form->move(screen.x() + (screen.width() - clientw) / 2, screen.y() + (screen.height() - clienth) / 2);
    return form;
}

// Three cases: over a form, centred on the screen when left is negative, or at the given point. It
// runs before exec and again from showEvent, so it must give a sound result with and without the
// window frame.
void placemessageform(QWidget *box, const Tmessagerequest &r)
{
    const QRect screen = screenrect();
    const QSize size = box->frameGeometry().size();
    if (r.overform) {
        const QWidget *over = r.form ? static_cast<const QWidget *>(r.form) : mainformwidget;
        if (!over) {
            box->move(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2);
            return;
        }
        const QRect f = over->frameGeometry();
        int left = f.left() + f.width() / 2 - size.width() / 2;
        int top = f.top() + f.height() / 2 - size.height() / 2;
        // Keeps a box over a form near the edge on the screen: on one 1920 wide, a box of 400
        // wanted at 1700 goes to 1520, and one wanted at -50 goes to 0.
        left = std::min(std::max(left, 0), screen.width() - size.width());
        top = std::min(std::max(top, 0), screen.height() - size.height());
        box->move(left, top);
    } else if (r.left < 0) {
        box->move(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2);
    } else {
        // A negative top keeps the height the box already has, which from the builder is the
        // centre.
        box->move(r.left, r.top >= 0 ? r.top : box->y());
    }
}

// Waits until the box is answered and returns the result of the button pressed. The form is
// deleted on return, so what the caller needs is read before that.
int runmessageform(const Tmessagerequest &r, bool &ticked)
{
    std::unique_ptr<TMessageForm> form(
        buildmessageform(r.caption, r.heading, r.text, r.kind, r.buttons, r.focusindex, r.tickbox, r.maxwidth,
                         r.defaultresult));
    form->helpcontext = r.helpcontext;
    // Must be set before exec, because showEvent reads it when the box appears.
    form->placement = r;
    placemessageform(form.get(), r);
    // Puts an arrow over a busy cursor the caller may have set. Overrides stack, so the restore
    // after exec brings the caller's cursor back and has to stay paired with this call.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = form->exec();
    QApplication::restoreOverrideCursor();
    ticked = messageboxticked;
    return result;
}

// Returns true when OK was pressed. With Cancel, Escape or a closed window it returns false and
// leaves value as it was.
bool runinputform(const std::string &caption, const std::string &prompt, std::string &value)
{
    TMessageForm form;
    form.setFont(choosedialogfont(2));
    const QSize units = averagecharsize(form.font());
    // Lets the inherited Escape and close handling answer as the Cancel button does.
    form.cancelresult = mrcancel;
    form.setWindowTitle(caption.empty() ? applicationtitle() : toqstring(caption));
    const int clientw = hunits(200, units);
    const int left = hunits(8, units), top = vunits(8, units);

    auto *label = new QLabel(boxtext(prompt), &form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    const int labelw = clientw - 2 * left;
    const QFontMetrics fm(form.font());
    label->setGeometry(left, top, labelw,
                       fm.boundingRect(QRect(0, 0, labelw, 100000), Qt::TextWordWrap, label->text()).height());
    auto *edit = new QLineEdit(toqstring(value), &form);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(255);
    edit->setGeometry(left, label->y() + label->height() + vunits(15, units) - vunits(8, units), labelw,
                      edit->sizeHint().height());
    edit->selectAll();
    label->setBuddy(edit);

    const int bw = hunits(50, units), bh = vunits(14, units);
    const int buttontop = edit->y() + edit->height() + vunits(10, units);
    // Centres the two buttons with a gap of one margin. With a width of 400, buttons of 100 and a
    // margin of 16, the pair starts at (400 - 216) / 2 = 92, and as much is left on the right.
    const int pairleft = (clientw - (2 * bw + left)) / 2;
    auto *ok = new QPushButton(toqstring(buttoncaption(2)), &form);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setGeometry(pairleft, buttontop, bw, bh);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrok); });
    auto *cancel = new QPushButton(toqstring(buttoncaption(3)), &form);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(pairleft + bw + left, buttontop, bw, bh);
    QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrcancel); });
    form.setFixedSize(clientw, buttontop + bh + top);
    edit->setFocus();
    const QRect screen = screenrect();
    form.move(screen.x() + (screen.width() - form.width()) / 2, screen.y() + (screen.height() - form.height()) / 2);

    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = form.exec();
    QApplication::restoreOverrideCursor();
    if (result != mrok) return false;
    value = fromqstring(edit->text());
    return true;
}

// The primary monitor is recognised by its top left corner at 0, 0. With monitors starting at x 0
// and x 1920, a pointer at x 2000 gives false. An empty or single-entry list gives true without
// looking at the pointer.
bool pointeronprimarymonitor(const QList<QRect> &monitors, QPoint pointer)
{
    if (monitors.size() <= 1) return true;
    for (const QRect &m : monitors)
        if (m.contains(pointer)) return m.left() == 0 && m.top() == 0;
    // No monitor holds the pointer: let the help start.
    return true;
}

int Tqtuihooks::messagebox(const Tmessagerequest &request, bool &ticked) { return runmessageform(request, ticked); }

bool Tqtuihooks::inputbox(const std::string &caption, const std::string &prompt, std::string &value)
{
    return runinputform(caption, prompt, value);
}

bool Tqtuihooks::isonprimarymonitor()
{
    QList<QRect> monitors;
    for (QScreen *s : QGuiApplication::screens()) monitors << s->geometry();
    return pointeronprimarymonitor(monitors, QCursor::pos());
}

void Tqtuihooks::startreport(const std::string &caption) { reportform().startreport(caption); }
void Tqtuihooks::addreportline(const std::string &line) { reportform().addline(line); }
void Tqtuihooks::setreportfontsize(int points) { reportform().setfontsize(points); }
void Tqtuihooks::setreportfixedpitch(bool fixed) { reportform().setfixedpitch(fixed); }
// Runs the report modally, so the lines have to be added before this call; it returns when the
// report is closed.
void Tqtuihooks::showreport() { reportform().exec(); }
void Tqtuihooks::showflash(const std::string &text)
{
    // Text first, then the window, so it appears with the new message. show does not wait, and the
    // timer started by showflash hides the window later.
    flashform().showflash(text);
    flashform().show();
}

} // namespace sv
