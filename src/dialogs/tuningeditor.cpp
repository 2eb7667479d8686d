/*
 * Draws a tuning as note heads on a small stave and edits it with mouse and keys. The pitches sit
 * in twelve slots, where the first 0 ends the list. drawtuning records where each head lies,
 * stringundermouse compares the mouse with those places and stores the string in hovered, and
 * editkey or the menu then changes that string. The editing methods only alter the tuning; their
 * callers must run drawtuning afterwards to refresh the picture, the head positions and the owner.
 */
#include "dialogs/tuningeditor.h"

#include "operations/pitchnames.h"
#include "render/draw.h"
#include "render/pagefurniture.h"
#include "services/mydialoglib.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace sv {

namespace {

constexpr uint32_t black = 0x000000, highlight = 0x0000FF, background = 0xFFFFFF;
// A step is half a line gap, since neighbouring notes alternate between line and space; the two
// must change together.
constexpr int linegap = 8, stepheight = 4;
constexpr int symhead = 156, symsharp = 46, symflat = 44;

// The second remainder keeps the result in 0 to 11 for negative values too: -1 gives 11.
int pitchclass(int pitch) { return ((pitch % 12) + 12) % 12; }

// Clefs 2 and 3 share a symbol and are told apart by the height at which drawtuning places it.
int clefsymbol(uint8_t clef) { return clef == 0 ? 3 : clef == 1 ? 2 : 0; }

bool natural(int pc) { return pc == 0 || pc == 2 || pc == 4 || pc == 5 || pc == 7 || pc == 9 || pc == 11; }

// Has no bounds check of its own: the letter must be A to G, which setletter makes sure of first.
int letterclass(char letter)
{
    static const int classes[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    return classes[letter - 'A'];
}

} // namespace

TTuningeditor::TTuningeditor(QWidget *parent) : TPreviewImage(320, 100, parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the note under the
    // mouse would not light up.
    setMouseTracking(true);
    drawtuning();
}

void TTuningeditor::settuning(const Ttabpitches &t)
{
    tuning = t;
    drawtuning();
}

// Slots after the first 0 are not counted, even if they hold a pitch.
int TTuningeditor::strings() const
{
    int n = 0;
    while (n < 12 && tuning[size_t(n)] != 0) ++n;
    return n;
}

void TTuningeditor::drawtuning()
{
    if (beforedraw) beforedraw();
    Canvas &c = canvas();
    fillpreview(c, background);
    const int w = c.width(), middle = c.height() / 2;
    c.pen = Pen{black, 1, PenStyle::Solid, PenMode::Copy};
    for (int d = -2; d <= 2; ++d) {
        c.MoveTo(5, middle + d * linegap);
        c.LineTo(w - 5, middle + d * linegap);
    }
    drawpalettesymbol(c, clefsymbol(clef), 25, clef == 3 ? middle - 16 : middle, Tink{black, false}, false, 1);
    // Places outside the picture, so that a slot without a drawn head cannot match the mouse.
    heads.fill(QPoint(-100, -100));
    const int n = strings();
    if (n > 0) {
        int accidentals = 0;
        // Counted beforehand because each accidental pushes the later heads 3 pixels right, and
        // the spacing must leave room for that.
        for (int i = 0; i < n; ++i) {
            int step = 0, acc = 0;
            pitchtostaffstep(tuning[size_t(i)], clef, step, acc);
            if (acc != 0) ++accidentals;
        }
        // At a width of 320, six strings without accidentals would get 255 / 6 = 42 and are held
        // to 30; twelve get 21.
        const int spacing = std::min(30, (w - 45 - 3 * accidentals - 20) / n);
        int x = 55;
        for (int i = 0; i < n; ++i) {
            int step = 0, acc = 0;
            pitchtostaffstep(tuning[size_t(i)], clef, step, acc);
            const uint32_t colour = i + 1 == hovered ? highlight : black;
            const int y = middle - stepheight * step;
            if (acc != 0) {
                drawpalettesymbol(c, acc > 0 ? symsharp : symflat, x, y, Tink{colour, false}, false, 1);
                x += 3;
            }
            heads[size_t(i)] = QPoint(x, y);
            drawpalettesymbol(c, symhead, x, y, Tink{colour, false}, false, 1);
            c.pen = Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
            // Ledger lines at the even steps beyond the stave, out to the head.
            for (int l = 6; l <= std::abs(step); l += 2) {
                const int ly = middle - stepheight * (step < 0 ? -l : l);
                c.MoveTo(x - 3, ly);
                c.LineTo(x + 9, ly);
            }
            x += spacing;
        }
    }
    update();
    // Runs after hover redraws as well as edits. A handler that always called settuning or
    // drawtuning from here would recurse without end.
    if (changed) changed();
}

// Accepts a point within 5 pixels of a head both ways; where heads overlap, the lower string
// number wins. The result is counted from 1, so slot 0 is string 1.
int TTuningeditor::stringundermouse(QPoint at)
{
    hovered = 0;
    for (int i = 0; i < strings(); ++i)
        if (std::abs(heads[size_t(i)].x() - at.x()) <= 5 && std::abs(heads[size_t(i)].y() - at.y()) <= 5) {
            hovered = i + 1;
            break;
        }
    return hovered;
}

// 16 pixels either way of the middle is the height of the five lines.
bool TTuningeditor::inclefzone(QPoint at) const
{
    return at.x() >= 5 && at.x() <= 30 && std::abs(at.y() - height() / 2) <= 16;
}

void TTuningeditor::setletter(int s, char letter)
{
    if (s < 1 || s > 12 || letter < 'A' || letter > 'G') return;
    const int pitch = tuning[size_t(s - 1)];
    // Keeps the search below from reaching negative pitches; it also turns away empty slots.
    if (pitch < 11) return;
    takecopy();
    // Rising, so that on a tie the lower pitch stays chosen.
    int best = -1;
    // Eleven semitones each way hold every pitch class. From 40, A is found at 33 and 45, and 45
    // is nearer. From 46, E lies 6 away at both 40 and 52, and 40 is kept.
    for (int p = pitch - 11; p <= pitch + 11; ++p)
        if (pitchclass(p) == letterclass(letter) && (best < 0 || std::abs(p - pitch) < std::abs(best - pitch)))
            best = p;
    if (best >= 0 && best <= 255) tuning[size_t(s - 1)] = uint8_t(best);
}

// Pitch classes 1, 3, 6 and 8 are treated as sharps and 10 as B flat. A natural therefore lowers
// the sharps by 1 but raises 10 to 11, and flattening D sharp or G sharp drops 2, to D flat or G
// flat. Notes with no entry for the asked change stay as they are.
void TTuningeditor::changeaccidental(int s, int direction)
{
    if (s < 1 || s > 12) return;
    uint8_t &p = tuning[size_t(s - 1)];
    const int pc = pitchclass(p);
    int d = 0;
    if (direction > 0) d = (pc == 0 || pc == 2 || pc == 5 || pc == 7 || pc == 9) ? 1 : 0;
    else if (direction < 0) d = (pc == 3 || pc == 8) ? -2 : (pc == 2 || pc == 4 || pc == 7 || pc == 9 || pc == 11) ? -1 : 0;
    else d = natural(pc) ? 0 : pc == 10 ? 1 : -1;
    p = uint8_t(p + d);
}

void TTuningeditor::shiftoctave(int s, int direction)
{
    if (s < 1 || s > 12) return;
    tuning[size_t(s - 1)] = uint8_t(tuning[size_t(s - 1)] + 12 * direction);
}

// The new string starts as a copy of the one it is put in front of: 40 45 50 with after = 1
// becomes 40 45 45 50. after must lie between 0 and one less than the string count, and a full
// tuning is left alone.
void TTuningeditor::insertstring(int after)
{
    takecopy();
    const int n = strings();
    if (n >= 12 || n < after + 1 || after < 0) return;
    // Runs from the end downwards, so each pitch is copied on before its slot is overwritten.
    for (int i = n; i > after; --i) tuning[size_t(i)] = tuning[size_t(i - 1)];
}

void TTuningeditor::deletestring(int s)
{
    if (s < 1 || s > 12) return;
    takecopy();
    for (int i = s - 1; i < 11; ++i) tuning[size_t(i)] = tuning[size_t(i + 1)];
    // Nothing moves into the last slot, so it is cleared; otherwise deleting from a full tuning
    // would leave the last string twice.
    tuning[11] = 0;
}

// One level only: a first pitch of 0 marks an empty copy, and the copy is cleared after use, so a
// second undo changes nothing.
void TTuningeditor::undotuning()
{
    if (undocopy[0] != 0) tuning = undocopy;
    undocopy.fill(0);
}

bool TTuningeditor::editkey(int key, char letter, bool alt, bool ctrl)
{
    const int s = hovered;
    // Must come before the next test, which refuses every other key held with Alt or Ctrl.
    if ((alt && key == Qt::Key_Backspace) || (ctrl && key == Qt::Key_Z)) {
        undotuning();
    } else if (alt || ctrl) {
        return false;
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        shiftoctave(s, key == Qt::Key_Up ? 1 : -1);
    } else if (key == Qt::Key_Insert) {
        // The check is needed because insertstring accepts 0 and would add a string at the front;
        // the other editing methods reject 0 themselves.
        if (s > 0) insertstring(s);
    } else if (key == Qt::Key_Delete) {
        deletestring(s);
    } else if (letter >= 'A' && letter <= 'G') {
        setletter(s, letter);
    } else if (letter == 'N' || letter == 'S' || letter == 'V') {
        changeaccidental(s, letter == 'N' ? 0 : letter == 'S' ? 1 : -1);
    } else {
        return false;
    }
    drawtuning();
    return true;
}

bool TTuningeditor::keyevent(QKeyEvent *event)
{
    const QString text = event->text().toUpper();
    const char letter = text.size() == 1 && text[0].unicode() < 128 ? char(text[0].unicode()) : 0;
    // Qt's codes for A to Z equal their ASCII values, so the key code can stand in when the text
    // gives no single ASCII character.
    const char fromkey = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z ? char(event->key()) : 0;
    return editkey(event->key(), letter ? letter : fromkey, event->modifiers() & Qt::AltModifier,
                   event->modifiers() & Qt::ControlModifier);
}

void TTuningeditor::mouseMoveEvent(QMouseEvent *event)
{
    const int before = hovered;
    stringundermouse(event->position().toPoint());
    // Redraws only when another string is reached, which spares the owner a callback for every
    // small movement.
    if (hovered != before) drawtuning();
}

void TTuningeditor::leaveEvent(QEvent *)
{
    if (hovered == 0) return;
    hovered = 0;
    drawtuning();
}

void TTuningeditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) return;
    const QPoint at = event->position().toPoint();
    if (stringundermouse(at) > 0) stringmenu(event->globalPosition().toPoint());
    else if (inclefzone(at)) clefmenu(event->globalPosition().toPoint());
}

void TTuningeditor::stringmenu(QPoint global)
{
    // Kept in a local because the menu runs its own event loop, during which leaveEvent can reset
    // hovered.
    const int s = hovered;
    QMenu menu(this);
    QAction *before = menu.addAction(QStringLiteral("Insert new note Before"));
    QAction *after = menu.addAction(QStringLiteral("Insert new note After"));
    QAction *remove = menu.addAction(QStringLiteral("Delete"));
    QAction *change = menu.addAction(QStringLiteral("Change note"));
    QAction *chosen = menu.exec(global);
    if (chosen == before) insertstring(s - 1);
    else if (chosen == after) insertstring(s);
    else if (chosen == remove) deletestring(s);
    else if (chosen == change)
        showmessageboxcentred("TAB tuning", "",
                              "You can perform changes as you do in the main screen:\r\rMouse over, press a letter "
                              "A-G\rMouse over, press up or down arrow",
                              mtinformation, mbok, 0, false);
    if (chosen) drawtuning();
}

void TTuningeditor::clefmenu(QPoint global)
{
    QMenu menu(this);
    // Menu order differs from the clef codes, so this table pairs each item with its code: the
    // last item, Bass, stores 1.
    const uint8_t clefs[4] = {0, 2, 3, 1};
    const char *names[4] = {"Treble", "Alto", "Tenor", "Bass"};
    QAction *items[4];
    for (int i = 0; i < 4; ++i) items[i] = menu.addAction(QString::fromLatin1(names[i]));
    QAction *chosen = menu.exec(global);
    for (int i = 0; i < 4; ++i)
        if (chosen == items[i]) {
            clef = clefs[i];
            drawtuning();
        }
}

} // namespace sv
