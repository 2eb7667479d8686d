/*
 * Starts the typing of lyrics or chord names and pads sung syllables with underscores. A command
 * first gets the window into text mode, then the start function colours the bars, makes the tool's
 * font the default, measures with it and puts the caret below or above the notes of the cursor
 * stave. The font must be set before anything is measured, because the height and width helpers
 * read the global defaultfont. lyricwidth carries a syllable's width from one call of extendlyric
 * to the next.
 */
#include "window/commands_lyric.h"

#include "window/commandregistry.h"
#include "window/mdichild.h"

#include "layout/stavehelpers.h"
#include "model/common.h"
#include "model/objects.h"
#include "model/textmeasure.h"
#include "model/toolstate.h"
#include "operations/texttypes.h"
#include "render/editmarks.h"
#include "services/programstate.h"
#include "services/uihooks.h"

#include <QLabel>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace sv {

int32_t lyricwidth = 0;

namespace {

constexpr uint32_t olive = 0x008080, green = 0x008000;

// The red part is in the lowest byte, the reverse of the usual web order. So 0x008080 gives red
// 128, green 128, blue 0, and 0x008000 gives green 128 alone.
QColor qcolour(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
}

void colourbar(QToolBar *bar, uint32_t colour)
{
    if (!bar) return;
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, qcolour(colour));
    bar->setPalette(p);
}

// The bar may be missing, but LabTexttype is used without a test and must exist by the time typing
// starts.
void colourtexttools(TMDIChild &w, uint32_t colour)
{
    colourbar(w.toolbartext, colour);
    QPalette p = w.LabTexttype->palette();
    p.setColor(QPalette::WindowText, qcolour(colour));
    w.LabTexttype->setPalette(p);
}

int textheight()
{
    return textlineheight(scorefontfont(defaultfont));
}

// Measures what has been typed so far, so that the start functions can centre it on a note by
// going back half of this width.
int textwidth(const Tsession &session)
{
    return musictextwidth(scorefontfont(defaultfont), session.tools.typedtext);
}

// The caret at (x, y): the old tether and typed text go, the new ones show
// there, and the pointer follows.
void placecaret(TMDIChild &w, QPoint caret)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // The tether at the old place has to be dealt with before tetherpoint is overwritten, as the
    // old position is kept nowhere else. Both calls are skipped if the cursor is on no valid
    // stave.
    if (isstave(score, session.currentstave)) drawtether(score, session.currentstave, session.tools.tetherpoint);
    session.tools.textposition = session.tools.tetherpoint = caret;
    if (isstave(score, session.currentstave)) drawtether(score, session.currentstave, session.tools.tetherpoint);
    w.repaintpage();
    w.scrollpointintoview(caret);
    w.movemousetopoint(caret);
    session.tools.lastmousex = caret.x();
    session.tools.lastmousey = caret.y();
    uihooks().showtoolstatus();
}

// True means typing may start. From music mode it switches over and disables two of the buttons
// that start typing; when text mode is already on it changes nothing, and any other mode is
// refused.
bool entertextmode(TMDIChild &w)
{
    Tsession &session = w.session();
    if (session.editmode == emmusic) {
        w.setmode(emtext);
        for (const char *button : {"tblyric2", "tbChordname2"})
            if (QAction *a = w.action(QString::fromLatin1(button))) a->setEnabled(false);
        // The mode is read back instead of assumed, so a switch that did not take hold counts as a
        // refusal.
        return session.editmode == emtext;
    }
    return session.editmode == emtext;
}

} // namespace

// The first match in object order is returned, so it is the nearest note only as long as the notes
// are stored from left to right. A note exactly at x does not count.
int32_t firstnoteafter(const Tscore &score, uint16_t s, int32_t x, bool skiprests)
{
    if (!isstave(score, s)) return x;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == oknote && o.x > x && !(skiprests && o.note.rest)) return o.x;
    }
    return x;
}

// Turning the mode off clears the flag but leaves the bar's colour alone; whoever ends typing has
// to restore it.
void setlyricentry(TMDIChild &w, bool on)
{
    w.lyricmode = on;
    if (on) colourbar(w.ToolBarLeft, olive);
}

void setchordentry(TMDIChild &w, bool on)
{
    w.chordmode = on;
    if (on) colourbar(w.ToolBarLeft, green);
}

void startlyric(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    colourtexttools(w, olive);
    setlyricentry(w, true);
    const Tstaverecord &r = *score.staves[session.currentstave];
    // y grows downwards, so the lowest note has the largest y. The starting value keeps the words
    // clear of the stave even when its notes are all high or it has none.
    int32_t lowest = r.sy + 2 * linespacing[0];
    for (int k = 1; k <= lastobject(r); ++k)
        if (r.objects[k].typ == oknote && !r.objects[k].note.rest) lowest = std::max(lowest, r.objects[k].y);
    favouritefontbyname("lyric", session.tools.lyricfont);
    defaultfont = session.tools.lyricfont;
    w.setupcomboboxesintoolbar();
    const int h = textheight();
    const int32_t x = firstnoteafter(score, session.currentstave, 0, true) - textwidth(session) / 2;
    // A verse typed before stands there: the next one starts a line under
    // the lowest, as a new line of typing does, not on top of it.
    int32_t y = lowest + 20 + h + h;
    // With the lowest note at 300 and a text height of 30, y starts at 380; a verse already
    // standing at 380 moves it to 440. Continuation pieces and lyrics placed above the stave's own
    // y are passed over.
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if ((o.typ == oktext || o.typ == okfulltext) && o.ttyp == ttlyrics && !istextcontinuation(o) && o.y > r.sy)
            y = std::max(y, o.y + h + h);
    }
    placecaret(w, QPoint(x, y));
}

void startchordname(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    colourtexttools(w, green);
    setchordentry(w, true);
    const Tstaverecord &r = *score.staves[session.currentstave];
    int32_t highest = r.sy - 2 * linespacing[0];
    for (int k = 1; k <= lastobject(r); ++k)
        if (r.objects[k].typ == oknote && !r.objects[k].note.rest) highest = std::min(highest, r.objects[k].y);
    favouritefontbyname("chord", session.tools.chordfont);
    defaultfont = session.tools.chordfont;
    w.setupcomboboxesintoolbar();
    session.tools.textflags |= 4;
    w.showtextflagbuttons();
    const int h = textheight();
    // The first start measures from the highest note, later ones reuse the stored distance so that
    // chord names line up from stave to stave. With sy 500, highest 480 and height 30, y is 430
    // and the offset -70; a later stave at 900 gets 830. The offset is taken before y is raised by
    // one more text height, so the carets go to 400 and 800.
    int32_t y = w.chordnameplaced ? r.sy + w.chordnameoffset : highest - h - 20;
    // Until a placed chord name records where it went, the first start's
    // place stands for it.
    if (!w.chordnameplaced) w.chordnameoffset = y - r.sy;
    w.chordnameplaced = true;
    y -= h;
    const int32_t x = firstnoteafter(score, session.currentstave, 0, false) - textwidth(session) / 2;
    placecaret(w, QPoint(x, y));
    w.LabTexttype->setText(QStringLiteral("Chord name tool "));
}

void acLyricExecute(TMDIChild &w)
{
    if (entertextmode(w)) startlyric(w);
}

void acChordmodeExecute(TMDIChild &w)
{
    // The text bar goes back to its ordinary colour first, and stays so if text mode is refused;
    // otherwise startchordname paints it green.
    colourbar(w.toolbartext, TMDIChild::toolbarcolour(w.toolbartext));
    if (entertextmode(w)) startchordname(w);
}

// With the tether at 105, left is 100; a lyricwidth of 40 puts the syllable's end at 140. If the
// next note is at 200 the room is 100, and with underscores 12 wide the text grows from 40 to 112,
// which is six underscores and moves x on by 72.
std::string extendlyric(const Tscore &score, const Tsession &session, const std::string &syllable, uint16_t s,
                        int32_t &x)
{
    const int32_t left = session.tools.tetherpoint.x() - 5;
    const int32_t start = left + lyricwidth;
    // Without a later note this returns start itself, so the room is just lyricwidth and a
    // syllable of that width gets a single underscore.
    const int32_t next = firstnoteafter(score, s, start, true);
    const Font font = scorefontfont(defaultfont);
    std::string text = syllable;
    if (start + 10 != next) {
        const int32_t room = next - left;
        const int underscore = musictextwidth(font, "_");
        while (musictextwidth(font, text) <= room) {
            text += '_';
            x += underscore;
        }
    }
    // The padded width replaces the old one, so the next call measures from the end of the
    // underscores.
    lyricwidth = musictextwidth(font, text);
    return text;
}

namespace {

// None of these rows names an undo kind, as starting to type only moves the caret and sets modes.
// tblyric2 and tbChordname2 are the two that entertextmode disables by name, so renaming them here
// means changing them there too.
const Tcommandrow lyricrows[] = {
    {"tbChordname", "Add1", 5050, "", "C&hord name", "", false,
     [](TMDIChild &w) { acChordmodeExecute(w); },
     nullptr},
    {"acChordmode", "", 0, "", "Chord name", "Shift+F9", false,
     [](TMDIChild &w) { acChordmodeExecute(w); },
     nullptr},
    {"acLyric", "", 0, "", "&Lyrics", "Ctrl+F9", false,
     [](TMDIChild &w) { acLyricExecute(w); },
     rule::musiccommands},
    // The main tool bar's text-kind buttons.
    {"tbLyric0", "", 0, "", "Lyric", "", false, [](TMDIChild &w) { acLyricExecute(w); }, rule::musiccommands},
    {"tblyric2", "", 0, "", "Lyrics", "", false, [](TMDIChild &w) { acLyricExecute(w); }, rule::musiccommands},
    {"tbChordname2", "", 0, "", "Chords", "", false, [](TMDIChild &w) { acChordmodeExecute(w); },
     rule::musiccommands},
};

} // namespace

std::span<const Tcommandrow> lyriccommandrows() { return lyricrows; }

} // namespace sv
