/*
 * Bridges the program to Qt and the platform layer for fonts, text measuring and drawing, colour
 * names, display and printer information, keyboard and mouse state, and waiting. Measurements go
 * through per-thread caches, so a repeated text or font is answered without asking the font system
 * again. An event filter installed when the application object starts records which keys are held,
 * and keydown combines that record with live queries for modifiers and mouse buttons. Functions
 * that need a running GUI test for it first and fall back to fixed answers. flushkeyboard and
 * waitseconds both process events, so other handlers of the program can run before they return.
 */
#include "services/screen.h"

#include "platform/fontmetrics.h"
#include "platform/printer.h"
#include "services/files.h"
#include "services/rounding.h"
#include "services/textcodec.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

namespace sv {

namespace {

// The order follows the style bits: fontstylenames pairs entry i with bit 1 << i.
const char *stylenames[4] = {"Bold", "Italic", "Underline", "Strikeout"};

// The cast gives null both when there is no application object and when it is a plain
// QCoreApplication without a GUI.
bool guiready() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }

// Swallows key events while the queue is emptied.
class Keyeater : public QObject {
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Returning true ends the event's delivery. Shortcut overrides are included so that a
        // queued key cannot trigger a shortcut either.
        return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride;
    }
};

// The virtual key of a key, 0 for keys without one.
int virtualkeyof(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return key; // the same codes
    // The function keys are consecutive in both numberings, so F5 becomes 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

// Keeps the held state of every key the program has seen go down, since
// the window system answers only for the modifiers.
class Keytracker : public QObject {
public:
    // Indexed by virtual key; the size of 256 matches the range check in keydown.
    std::bitset<256> held;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            const auto *k = static_cast<QKeyEvent *>(e);
            const int vk = virtualkeyof(k->key());
            // Auto-repeat is skipped because some systems report it as release and press pairs,
            // which would make a held key look released for a moment. Code 0 means a key without a
            // mapping and is not recorded.
            if (vk && !k->isAutoRepeat()) held[static_cast<size_t>(vk)] = e->type() == QEvent::KeyPress;
        } else if (e->type() == QEvent::ApplicationDeactivate) {
            // Once the program is inactive, key releases go to another window; without the reset
            // those keys would stay marked as held.
            held.reset();
        }
        // The tracker only watches; true here would keep the events from the widgets.
        return false;
    }
};

// Null until an application object exists, which is why keydown tests it.
Keytracker *keytracker = nullptr;

void installkeytracker()
{
    keytracker = new Keytracker;
    // The application becomes the owner and deletes the tracker with its other children.
    keytracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(keytracker);
}

} // namespace

// Qt calls the function from the constructor of the application object, so nothing has to install
// the tracker by hand.
Q_COREAPP_STARTUP_FUNCTION(installkeytracker)

std::string fontstyleletters(int style)
{
    // The letters come out in the fixed order B, I, U, S, so bold with underline gives "BU"; no
    // style gives an empty text.
    std::string s;
    if (style & fsBold) s += 'B';
    if (style & fsItalic) s += 'I';
    if (style & fsUnderline) s += 'U';
    if (style & fsStrikeOut) s += 'S';
    return s;
}

int fontstylefromletters(const std::string &letters)
{
    // Order and repeats do not matter, "UB" equals "BU"; lower-case and unknown letters are
    // ignored.
    int style = 0;
    if (letters.find('B') != std::string::npos) style |= fsBold;
    if (letters.find('I') != std::string::npos) style |= fsItalic;
    if (letters.find('U') != std::string::npos) style |= fsUnderline;
    if (letters.find('S') != std::string::npos) style |= fsStrikeOut;
    return style;
}

std::string fontstylenames(int style)
{
    std::string s;
    for (int i = 0; i < 4; ++i) {
        // Style 5 has bits 0 and 2 set and gives "Bold, Underline".
        if (!(style & (1 << i))) continue;
        if (!s.empty()) s += ", ";
        s += stylenames[i];
    }
    return s.empty() ? "Normal" : s;
}

std::string fontshortdescription(const Font &font)
{
    // A size of 0 marks a font that was never chosen, whatever its name holds.
    if (font.size == 0) return "(Undefined)";
    std::string s = font.name + "(" + std::to_string(font.size) + ")";
    if (font.style & (fsBold | fsItalic | fsUnderline | fsStrikeOut)) {
        s += " [";
        if (font.style & fsBold) s += 'B';
        if (font.style & fsItalic) s += 'I';
        if (font.style & fsUnderline) s += 'U';
        s += "]";
    }
    return s;
}

std::string fontdescription(const Font &font, bool oneline)
{
    // A font without style bits returns early in one form for both layouts, such as "Arial, size
    // 12 Regular", and its character set is not mentioned.
    const bool styled = font.style & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    const std::string size = std::to_string(font.size);
    if (!styled) return font.name + ", size " + size + " Regular";
    std::string s;
    if (oneline) {
        s = font.name + ", size " + size;
        if (font.style & fsBold) s += ", bold";
        if (font.style & fsItalic) s += ", italic";
        if (font.style & fsUnderline) s += ", underline";
        if (font.charset != 1) s += " (" + charsetname(font.charset) + " characters)";
    } else {
        // The parts are separated by a bare carriage return: bold Arial 12 with charset 1 gives
        // "Arial", a return, then " Size 12 Bold".
        s = font.name + "\r Size " + size;
        if (font.style & fsBold) s += " Bold";
        if (font.style & fsItalic) s += " Italic";
        if (font.style & fsUnderline) s += " Underline";
        if (font.charset != 1) s += "\r " + charsetname(font.charset) + " characters.";
    }
    return s;
}

std::string charsetname(int charset)
{
    switch (charset) {
    case 0: return "Ansi";
    case 1: return "Default";
    case 2: return "Symbol";
    case 77: return "Macintosh";
    case 128: return "Japanese";
    case 129: return "Korean Wansung";
    case 130: return "Korean Johab";
    case 134: return "Chinese mainland";
    case 136: return "Chinese taiwan";
    case 161: return "Greek";
    case 162: return "Turkish";
    case 163: return "Vietnamese";
    case 177: return "Hebrew";
    case 178: return "Arabic";
    case 186: return "Baltic";
    case 204: return "Cyrillic";
    case 222: return "Thai";
    case 238: return "E. Europe";
    case 255: return "OEM";
    // An unlisted number is shown as its digits, so the result is never empty.
    default: return std::to_string(charset);
    }
}

bool samefont(const Font &a, const Font &b)
{
    // Charsets 0 and 1 count as equal, here by mapping 0 to 1. Names are compared without regard
    // to case, and colour is not compared at all.
    const int ca = a.charset == 0 ? 1 : a.charset, cb = b.charset == 0 ? 1 : b.charset;
    return toqstring(a.name).compare(toqstring(b.name), Qt::CaseInsensitive) == 0 && a.size == b.size &&
           a.style == b.style && ca == cb;
}

// Charset and colour keep the values they had, so a reused font carries them over.
void assignfont(Font &font, const std::string &name, int style, int size)
{
    font.name = name;
    font.style = style;
    font.size = size;
}

namespace {

// Owns its font and text, because an entry outlives the call that measured it.
struct Twidthkey {
    Font font;
    std::string text;
};

// A key looked up without copying its font and text.
struct Twidthkeyview {
    // Refers to the caller's font and text, so it may live only as long as the lookup.
    const Font &font;
    std::string_view text;
};

struct Twidthkeyhash {
    using is_transparent = void;
    // Both key forms must hash alike, or a lookup by view would miss entries stored under the
    // owning form. Each step multiplies before mixing in the next value, so the order of the
    // values matters. A field added here must also take part in the font's equality.
    static std::size_t hash(const Font &font, std::string_view text)
    {
        std::size_t h = std::hash<std::string_view>()(text);
        for (const std::size_t v : {std::hash<std::string_view>()(font.name), std::size_t(font.size),
                                    std::size_t(font.style), std::size_t(font.charset), std::size_t(font.color)})
            h = h * 1000003u ^ v;
        return h;
    }
    std::size_t operator()(const Twidthkey &k) const { return hash(k.font, k.text); }
    std::size_t operator()(const Twidthkeyview &k) const { return hash(k.font, k.text); }
};

// With is_transparent on both this and the hash, find accepts a view directly; the mixed overloads
// compare it with stored keys in either order.
struct Twidthkeyequal {
    using is_transparent = void;
    bool operator()(const Twidthkey &a, const Twidthkey &b) const { return a.font == b.font && a.text == b.text; }
    bool operator()(const Twidthkeyview &a, const Twidthkey &b) const { return a.font == b.font && a.text == b.text; }
    bool operator()(const Twidthkey &a, const Twidthkeyview &b) const { return a.font == b.font && a.text == b.text; }
};

} // namespace

int textwidthinfont(const std::string &text, const Font &font)
{
    // Shaping a text costs as much as drawing a few staves, and scores and
    // imports measure the same few texts (titles, names, lyrics) over and
    // over; the system's fonts do not change while the program runs.
    thread_local std::unordered_map<Twidthkey, int, Twidthkeyhash, Twidthkeyequal> known;
    if (const auto it = known.find(Twidthkeyview{font, text}); it != known.end()) return it->second;
    const int width = fontmetrics().textwidth(font, toqstring(text));
    // At 20000 entries the whole cache is dropped before the new one goes in, which bounds its
    // memory without tracking the age of entries.
    if (known.size() >= 20000) known.clear();
    known.emplace(Twidthkey{font, text}, width);
    return width;
}

void textextentinfont(const std::string &text, const Font &font, double heightfactor, int &width, int &height)
{
    // Every line of a font is as high, and texts come in a few fonts in turn.
    thread_local std::vector<std::pair<Font, int>> heights;
    // A linear search is enough, as the list is held to 64 fonts.
    auto known = std::find_if(heights.begin(), heights.end(), [&](const auto &h) { return h.first == font; });
    if (known == heights.end()) {
        if (heights.size() >= 64) heights.clear();
        heights.emplace_back(font, fontmetrics().textheight(font));
        // Adding an element can move the vector's storage, so the iterator is taken anew before it
        // is used below.
        known = heights.end() - 1;
    }
    width = textwidthinfont(text, font);
    // Halves go to the even neighbour: a height of 15 with factor 1.5 is 22.5 and becomes 22. The
    // height does not depend on the text, so an empty one is as high as a line.
    height = roundeven32(known->second * heightfactor);
}

void textoutangled(Canvas &canvas, int x, int y, const std::string &text, const std::string &fontname, int size,
                   int style, double angle)
{
    // Works on a copy, so colour and charset come from the canvas while its own font stays
    // unchanged.
    Font f = canvas.font;
    f.name = fontname;
    f.size = size;
    f.style = style;
    // The angle goes through tenths of a degree, as a font's escapement does.
    const double tenths = static_cast<double>(roundeven(angle * 10));
    QPainter p(&canvas.image());
    p.setFont(toqfont(f));
    p.setPen(QColor::fromRgb(colourtoqrgb(f.color)));
    // Moving the origin before rotating makes the text turn about its top left corner at x, y.
    p.translate(x, y);
    // Qt turns clockwise for positive angles, so the sign is reversed to turn counter-clockwise.
    // An angle of 12.34 becomes 123 tenths and is drawn at 12.3 degrees.
    p.rotate(-tenths / 10.0);
    p.drawText(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, toqstring(text));
}

void drawtextvcentred(Canvas &canvas, const QRect &rect, const std::string &text)
{
    QPainter p(&canvas.image());
    p.setFont(toqfont(canvas.font));
    p.setPen(QColor::fromRgb(colourtoqrgb(canvas.font.color)));
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QRect measured = p.boundingRect(rect, flags, toqstring(text.substr(0, 255)));
    QRect r = rect;
    // Only the top edge moves: a text 40 high in a rectangle of 100 starts 30 lower. A text higher
    // than the rectangle gives a negative shift and starts above it.
    r.setTop(rect.top() + static_cast<int>(divtrunc(rect.height() - measured.height(), 2)));
    p.drawText(r, flags, toqstring(text));
}

std::string colourname(uint32_t colour)
{
    struct Named { uint32_t value; const char *name; };
    static const Named named[] = {
        {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
        {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
        {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
        {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
        {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
        {0x1FFFFFFF, "clNone"}, {0x20000000, "clDefault"}};
    // Exact values are tried first; red is the low byte, so 0x0000FF is clRed.
    for (const Named &n : named)
        if (n.value == colour) return n.name;
    // The position is the system colour's index, so the null entry at 25 must stay to keep the
    // later names in place.
    static const char *system[] = {
        "clScrollBar", "clBackground", "clActiveCaption", "clInactiveCaption", "clMenu", "clWindow",
        "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText", "clActiveBorder", "clInactiveBorder",
        "clAppWorkSpace", "clHighlight", "clHighlightText", "clBtnFace", "clBtnShadow", "clGrayText",
        "clBtnText", "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight", "clInfoText",
        "clInfoBk", nullptr, "clHotLight", "clGradientActiveCaption", "clGradientInactiveCaption",
        "clMenuHighlight", "clMenuBar"};
    // System colours have 0xFF as high byte: 0xFF00000F is index 15, clBtnFace. The limit 30 is
    // the table's last index, and index 25 falls through to the hexadecimal form.
    if ((colour & 0xFF000000u) == 0xFF000000u && (colour & 0xFFFFFF) <= 30 && system[colour & 0xFF])
        return system[colour & 0xFF];
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", colour);
    return buf;
}

int screencolourbits()
{
    // 32 bits is the answer when there is no GUI or no screen to ask.
    if (!guiready()) return 32;
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->depth() : 32;
}

std::string colourdepthname(int bits, int spelling)
{
    const std::string w = spelling ? "colours" : "colors";
    switch (bits) {
    case 1: return "Monochrome (1 bit)";
    case 2: return "4 " + w;
    case 4: return "16 " + w;
    case 8: return "256 " + w;
    case 16: return "High " + w + " (16 bits)";
    case 24: return "16 million " + w + " (24 bits)";
    case 32: return "16 million " + w + " (32 bits)";
    default: return "(Unknown)";
    }
}

std::string displaytext(int monitors, int width, int height, int bits)
{
    // The monitor count appears only from two up: two screens of 1920 by 1080 at 32 bits give
    // "2x1920x1080x16M (32 bit)".
    const std::string prefix = monitors <= 1 ? "" : std::to_string(monitors) + "x";
    std::string colours;
    switch (bits) {
    case 1: colours = "2"; break;
    case 2: colours = "4"; break;
    case 4: colours = "16"; break;
    case 8: colours = "256"; break;
    case 12: colours = "4,096"; break;
    case 15: colours = "32,768"; break;
    case 16: colours = "65,536"; break;
    case 20: colours = "1M"; break;
    case 24: colours = "16M (24 bit)"; break;
    case 32: colours = "16M (32 bit)"; break;
    default: colours = "?"; break;
    }
    return prefix + std::to_string(width) + "x" + std::to_string(height) + "x" + colours;
}

std::string displaydescription()
{
    // Without a screen the result is "0x0x?". Otherwise size and depth are those of the primary
    // screen, even when several are counted.
    if (!guiready() || !QGuiApplication::primaryScreen()) return displaytext(1, 0, 0, 0);
    const QScreen *s = QGuiApplication::primaryScreen();
    return displaytext(static_cast<int>(QGuiApplication::screens().size()), s->geometry().width(),
                       s->geometry().height(), s->depth());
}

bool noprinter() { return platform::printernames().empty(); }

void resetprinter() { platform::selectprinter(platform::currentprintername()); }

bool printercanduplex(const std::string &name) { return platform::printersupportsduplex(name); }

bool setprinterduplex(int mode) { return platform::setcurrentduplex(mode); }

int printtextlist(const std::string &title, const std::vector<std::string> &lines, const Font &font)
{
    // Thrown before a job exists, so there is nothing to end; the return value is 0 in all other
    // cases.
    if (!platform::startprintjob(title)) throw Einouterror("Cannot open the printer " + platform::currentprintername());
    QPainter &p = *platform::printjobpainter();
    Font f = font;
    f.size = 12;
    f.style = fsBold;
    QFont qf = toqfont(f);
    qf.setPointSize(12); // measured against the printer, not the screen
    p.setFont(qf);
    const QRect page = p.viewport();
    int y = 0;
    auto writeline = [&](const std::string &text) {
        const int h = p.fontMetrics().lineSpacing();
        // The test for y > 0 keeps a line higher than the page from first ejecting an empty sheet.
        if (y + h > page.height() && y > 0) {
            platform::printernewpage();
            y = 0;
        }
        // Qt places text by its baseline, so the ascent is added to make y the top of the line.
        p.drawText(0, y + p.fontMetrics().ascent(), toqstring(text));
        y += h;
    };
    // A heading of several lines prints each on its own line.
    size_t start = 0;
    for (size_t end; (end = title.find('\n', start)) != std::string::npos; start = end + 1)
        writeline(title.substr(start, end - start));
    // Prints what follows the last line break, which is the whole title when it has none.
    writeline(title.substr(start));
    // The heading is done; the painter needs the changed font set again, since it holds its own
    // copy.
    qf.setBold(false);
    p.setFont(qf);
    writeline("");
    for (const std::string &line : lines) writeline(line);
    platform::endprintjob();
    return 0;
}

bool mousebuttondown(int button)
{
    if (!guiready()) return false;
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    switch (button) {
    case 0: return b & Qt::LeftButton;
    case 1: return b & Qt::RightButton;
    case 2: return b & Qt::MiddleButton;
    default: return false;
    }
}

// These three ask the window system for the present state, not the state at the last event
// handled, so they also work inside a long operation.
bool ctrldown() { return guiready() && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier); }
bool altdown() { return guiready() && (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier); }
bool shiftdown() { return guiready() && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier); }

bool keydown(int virtualkey)
{
    // Mouse buttons and modifiers are asked live, since virtualkeyof has no code for Shift, Ctrl
    // or Alt and the tracker never records them.
    switch (virtualkey) {
    case 1: return mousebuttondown(0);
    case 2: return mousebuttondown(1);
    case 4: return mousebuttondown(2);
    case 16: return shiftdown();
    case 17: return ctrldown();
    case 18: return altdown();
    // The bounds keep the index inside the 256 bits. Keys that virtualkeyof does not map read as
    // up.
    default: return keytracker && virtualkey > 0 && virtualkey < 256 && keytracker->held[static_cast<size_t>(virtualkey)];
    }
}

void flushkeyboard()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return;
    Keyeater eater;
    // The filter is a local object and is removed before it goes out of scope. Only key events are
    // swallowed; paints, timers and mouse events waiting in the queue are handled during this
    // call.
    app->installEventFilter(&eater);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&eater);
}

void waitseconds(double seconds)
{
    if (seconds <= 0) return;
    // Adding 0.999 rounds a part of a millisecond up, so 0.0001 seconds waits 1 ms, not 0.
    const int ms = static_cast<int>(seconds * 1000.0 + 0.999);
    // Without an application object there are no events to serve, so the thread simply sleeps.
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // A timer may fire slightly early, so the clock decides and the loop waits again for the rest.
    // Events are served meanwhile, which keeps windows responsive but lets other code run during
    // the wait.
    while (clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(ms - clock.elapsed()), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int memolineat(const std::vector<std::string> &lines, int caret, int &start)
{
    int offset = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int len = static_cast<int>(lines[i].size());
        if (caret >= offset && caret <= offset + len) {
            start = offset;
            return static_cast<int>(i);
        }
        offset += len + 2;
    }
    // No line holds the caret; start is left as the caller set it.
    return -1;
}

} // namespace sv
