/*
 * Turns keys typed on the page into text objects of the cursor stave, or of stave 0 for headers
 * and footers. Characters gather in the session's typedtext, shown provisionally by drawtypedtext,
 * until completetext splits them into words and has storetextpiece write them into free object
 * slots. In lyric and chord mode a finished syllable moves the tool to the next note. The text
 * position is the right bottom corner of the typed text, and the tether point is the place it
 * belongs to. Typed text and tether are drawn once to take them off and again to show them, so
 * changes to text, font or position belong between two such calls.
 */
#include "window/commands_text.h"

#include "documents/fonttable.h"
#include "layout/drawprep.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "model/textmeasure.h"
#include "model/toolstate.h"
#include "operations/lyrictexts.h"
#include "operations/scoreservices.h"
#include "operations/staveservices.h"
#include "operations/textcompose.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "render/objectdraw.h"
#include "services/messages.h"
#include "services/myini.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "model/edit.h"
#include "layout/partcopies.h"
#include "model/extents.h"
#include "window/commands_lyric.h"
#include "window/keymap.h"
#include "window/mdichild.h"

#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace sv {

namespace {

// The texts' lines end with CR; a tool tip breaks its lines at LF.
QString hintlines(const std::string &text)
{
    return toqstring(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Being other than a space, this code does not end a word in completetext, so words joined by it
// stay in one object.
constexpr char hardspacecode = 30;
// The highest object slot that text may fill on a stave. It fits both the uint8_t object count and
// the 256 bits of textobjectset.
constexpr int lastslot = 250;

// State of the tool that lasts between keys and is shared by all windows. The line start is where
// newline returns to in lyric and chord mode; a held space bar turns code 9 into a hard space.
struct Ttexttool {
    int specialstate = 0;   // 1 waiting for the prefix, 2 for the second key
    char prefix = 0;
    int32_t linestartx = 0;
    bool spaceheld = false;
};
Ttexttool tool;

Font typingfont() { return scorefontfont(defaultfont); }

int32_t widthof(const std::string &text) { return musictextwidth(typingfont(), text); }

int32_t heightof(const std::string &text)
{
    (void)text;
    // The height depends on the font alone, so callers may pass an empty text.
    return textlineheight(typingfont());
}

Tstaverecord *cursorstave(Tscore &score, const Tsession &session)
{
    // Stave 0 passes this test too, so header and footer text gets a record when there is one.
    // Null means a stave past the count or without a record.
    const uint16_t s = session.currentstave;
    return s <= score.stavecount && score.staves[s] ? score.staves[s].get() : nullptr;
}

void drawtethernow(TMDIChild &w)
{
    const Tsession &session = w.session();
    // Stave 0 has no tether. Callers draw it once before changing the tether point and once after,
    // so both calls must see the same stave.
    if (session.currentstave >= 1) drawtether(w.score(), session.currentstave, session.tools.tetherpoint);
}

void movepointer(TMDIChild &w)
{
    // Scrolling comes before the mouse move, because it changes where the point lies on the
    // screen.
    w.scrollpointintoview(w.session().tools.textposition);
    w.movemousetopoint(w.session().tools.textposition);
    w.noscroll = false;
    w.repaintpage();
}

// The x of the next note right of x on the cursor stave, rests skipped for
// lyrics; x itself when there is none.
int32_t nextnotex(Tscore &score, const Tsession &session, int32_t x, bool skiprests)
{
    const Tstaverecord *r = cursorstave(score, session);
    if (!r) return x;
    // The smallest x beyond the start is sought over all objects, so their order in the record
    // does not matter. From 100, with notes at 180, 140 and 90, the result is 140.
    int32_t best = INT32_MAX;
    for (int k = 1; k <= r->nobj && k <= lastslot; ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (o.typ != oknote || (skiprests && o.note.rest)) continue;
        if (o.x > x && o.x < best) best = o.x;
    }
    return best == INT32_MAX ? x : best;
}

// Ends the entry of a special character, whether it succeeded or not, and takes away its label and
// tool tip.
void restorelabel(TMDIChild &w)
{
    tool.specialstate = 0;
    if (w.LabTexttype) w.LabTexttype->setText(QString());
    w.ScrollBox1->setToolTip(QString());
    uihooks().showtoolstatus();
}

// Stores the syllable, stays in the text mode and goes on to the next note. The search starts at
// the text's right end: a syllable 60 wide centred on 100 ends at 130, so the next note must lie
// beyond 130. Without one the tool stays where it is.
void syllabledone(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    drawtethernow(w);
    completetext(w, false);
    const int32_t x = nextnotex(score, session, session.tools.textposition.x(), w.lyricmode);
    session.tools.textposition.setX(x);
    session.tools.lastmousex = x;
    session.tools.typedtext.clear();
    session.tools.typedtextwidth = 0;
    session.tools.tetherpoint = session.tools.textposition;
    drawtethernow(w);
    movepointer(w);
}

// Stores the line and starts the next one a text height lower. Plain text steps back by its own
// width, so a line ending at 340 and 120 wide continues at 220; lyrics and chord names return to
// the remembered line start.
void newline(TMDIChild &w)
{
    Tsession &session = w.session();
    drawtethernow(w);
    const std::string measured = session.tools.typedtext.empty() ? std::string("M") : session.tools.typedtext;
    const int32_t height = heightof(measured);
    const int32_t width = session.tools.typedtext.empty() ? 0 : widthof(session.tools.typedtext);
    completetext(w, false);
    session.tools.textposition.setY(session.tools.textposition.y() + height);
    session.tools.lastmousey += height;
    if (w.lyricmode || w.chordmode) session.tools.textposition.setX(tool.linestartx);
    else session.tools.textposition.setX(session.tools.textposition.x() - width);
    session.tools.tetherpoint = session.tools.textposition;
    session.cursorx = session.tools.textposition.x();
    session.tools.typedtext.clear();
    session.tools.typedtextwidth = 0;
    // The new line begins its own set of objects, so later vertical moves and hyphen splitting
    // leave the finished line alone.
    session.tools.textobjectset.reset();
    w.showtextflagbuttons();
    drawtethernow(w);
    movepointer(w);
}

void togglestyle(TMDIChild &w, QToolButton *button, uint8_t bit)
{
    // The text must be drawn in the old style before the bit flips, otherwise the second drawing
    // would not match what is on the page.
    drawtypedtext(w);
    defaultfont.style ^= bit;
    if (button) button->setChecked(defaultfont.style & bit);
    drawtypedtext(w);
    w.repaintpage();
}

bool lyricorchord(const TMDIChild &w) { return w.lyricmode || w.chordmode; }

// A syllable ending in an extender hangs from just left of its note and
// runs right; any other lyric or chord name is centred on its note.
void positiontyped(TMDIChild &w)
{
    // With the tether at 100 and a width of 40, a centred text ends at 120 and covers 80 to 120;
    // one ending in an extender ends at 135 and covers 95 to 135.
    Ttoolstate &tools = w.session().tools;
    if (!lyricorchord(w)) return;
    if (w.lyricmode && !tools.typedtext.empty() && tools.typedtext.back() == '_')
        tools.textposition.setX(tools.tetherpoint.x() + tools.typedtextwidth - 5);
    else
        tools.textposition.setX(tools.tetherpoint.x() + tools.typedtextwidth / 2);
}

} // namespace

// Call this after the text position has been set, since the line start is taken from it.
void resettexttool(const Tsession &session)
{
    tool = Ttexttool{};
    tool.linestartx = session.tools.textposition.x();
}

void setspaceheld(bool held) { tool.spaceheld = held; }

// First stage of a special character: typetextkey takes the next key of code 32 or above as the
// prefix. Only users below level 4 see the list of prefixes.
void specialtextkey(TMDIChild &w)
{
    tool.specialstate = 1;
    playclick();
    if (w.LabTexttype) w.LabTexttype->setText(QStringLiteral("Special text"));
    if (userlevel < 4) w.ScrollBox1->setToolTip(hintlines(composeprefixsummary()));
}

void drawtypedtext(TMDIChild &w)
{
    Tsession &session = w.session();
    if (session.tools.typedtext.empty()) return;
    const Font font = typingfont();
    const int32_t width = widthof(session.tools.typedtext), height = heightof(session.tools.typedtext);
    const int32_t left = session.tools.textposition.x() - width, top = session.tools.textposition.y() - height;
    drawscaledtext(w.pageimage.canvas(), session.tools.typedtext, font, left, top, Tink{putativecolour, true}, 1.0f,
                   false);
    // Bit 8 frames the text, with the width of a space left free on both sides. The same bit makes
    // typed spaces hard in typetextkey, which keeps a framed text together.
    if (session.tools.textflags & 8) {
        const int32_t space = widthof(" ");
        drawrectangle(left - space, top, session.tools.textposition.x() + space, session.tools.textposition.y(), 1,
                      Tink{putativecolour, true});
    }
}

void abandontext(TMDIChild &w)
{
    Tsession &session = w.session();
    // Users up to level 2 are asked before seven or more characters are lost. An answer other than
    // mrok or 0 keeps the text and the mode.
    if (userlevel <= 2 && session.tools.typedtext.size() >= 7) {
        const int answer = showmessageonce(706, 4, true);
        if (answer != mrok && answer != 0) return;
    }
    drawtypedtext(w);
    session.tools.typedtext.clear();
    w.lyricmode = false;
    w.chordmode = false;
    // Header and footer editing is resumed; from any other mode the tool goes back to music, while
    // completetext returns to whatever mode came before.
    w.setmode(session.previouseditmode == emhead || session.previouseditmode == emfoot ? session.previouseditmode
                                                                                       : emmusic);
    w.repaintpage();
    uihooks().showstatusline();
}

// Handles one key in stages: special characters are composed, spaces and Ctrl codes are
// translated, control codes are carried out as commands, and what remains is appended to the text.
// The order matters, since each stage works on the code the one before it left in c.
void typetextkey(TMDIChild &w, int key, uint8_t modifiers)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const bool ctrl = modifiers & kmctrl;
    char c = char(key);
    // Special characters: a prefix key, then the character it composes with.
    if (tool.specialstate == 1 && uint8_t(c) >= 32) {
        // A key that is no prefix is dropped and ends the special entry. Control codes never get
        // here, so they work as usual while a prefix is awaited.
        if (!iscomposeprefix(c)) {
            restorelabel(w);
            return;
        }
        // A prefix with a single composition needs no second key: its character goes on through
        // the stages below as if typed.
        if (const char only = onlycomposition(c)) {
            restorelabel(w);
            c = only;
        } else {
            tool.prefix = c;
            playclick();
            tool.specialstate = 2;
            if (w.LabTexttype) w.LabTexttype->setText(QStringLiteral("Special text"));
            if (userlevel < 4) w.ScrollBox1->setToolTip(hintlines(compositionlist(c)));
            return;
        }
    } else if (tool.specialstate == 2 && uint8_t(c) >= 32) {
        compose(tool.prefix, c, c);
        restorelabel(w);
    }
    // The first character fixes the tether, from which positiontyped then centres the growing
    // text.
    if (session.tools.typedtext.empty()) session.tools.tetherpoint = session.tools.textposition;

    bool completes = false;
    if (c == ' ') {
        if (session.tools.textflags & 8) {
            c = hardspacecode;
        } else if (lyricorchord(w)) {
            if (ctrl) c = hardspacecode;
            else completes = true;
        } else if (readsettingbool("Options", "Hardspace", false) != ctrl) {
            // Ctrl reverses the setting: with Hardspace off, Ctrl and space give a hard space;
            // with it on, they give an ordinary one.
            c = hardspacecode;
        }
    } else if (c == 9 && tool.spaceheld) {
        // Changed here, the code no longer reaches the italic toggle, which also answers to 9.
        c = hardspacecode;
    } else if (ctrl) {
        // Codes missing from this list, such as 2, 9, 20 and 21, pass unchanged to the commands in
        // the next switch.
        switch (key) {
        case 3: c = char(169); break;
        case 4: c = char(176); break;
        case 6: c = 29; break;
        case 7: c = char(248); break;
        case 14: c = 28; break;
        case 19: c = 27; break;
        default: break;
        }
    }

    switch (uint8_t(c)) {
    case 2: togglestyle(w, w.tbBold, fontbold); return;
    case 9: togglestyle(w, w.tbItalic, fontitalic); return;
    case 21: togglestyle(w, w.tbUnderline, fontunderline); return;
    case 20:
        session.tools.textflags ^= 4;
        w.showtextflagbuttons();
        return;
    case 8: {
        if (session.tools.typedtext.empty()) return;
        drawtypedtext(w);
        const int32_t width = widthof(session.tools.typedtext.substr(session.tools.typedtext.size() - 1));
        session.tools.typedtext.pop_back();
        session.tools.typedtextwidth = widthof(session.tools.typedtext);
        // The position is the right end, so plain text moves it back by the removed character's
        // width and keeps its left edge; lyrics and chord names are centred anew.
        if (!lyricorchord(w)) session.tools.textposition.setX(session.tools.textposition.x() - width);
        else positiontyped(w);
        drawtypedtext(w);
        w.repaintpage();
        return;
    }
    case 10: newline(w); return;
    case 13:
        if (ctrl) centretypedtext(w);
        else completetext(w, true);
        return;
    default: break;
    }
    // Codes 27 to 30 are characters of the text although they lie below 32; other control codes
    // end here.
    const bool printable = uint8_t(c) >= 32 || (c >= 27 && c <= 30);
    if (!printable) return;
    // The space that ends a syllable is not stored itself.
    if (completes) {
        syllabledone(w);
        return;
    }
    drawtypedtext(w);
    session.tools.typedtext.push_back(c);
    if (session.tools.typedtext.size() > 255) session.tools.typedtext.resize(255);
    const int32_t width = widthof(std::string(1, c));
    session.tools.typedtextwidth = widthof(session.tools.typedtext);
    // extendlyric may return a longer text, so the result is cut to 255 characters and measured
    // again before positiontyped uses the width.
    if (c == '_' && w.lyricmode && session.currentstave >= 1) {
        lyricwidth = session.tools.typedtextwidth;
        int32_t x = session.tools.textposition.x();
        session.tools.typedtext =
            extendlyric(score, session, session.tools.typedtext, session.currentstave, x).substr(0, 255);
        session.tools.typedtextwidth = widthof(session.tools.typedtext);
    }
    if (!lyricorchord(w)) session.tools.textposition.setX(session.tools.textposition.x() + width);
    else positiontyped(w);
    // The hyphen hangs right of a centred syllable.
    if (c == '-' && w.lyricmode) session.tools.textposition.setX(session.tools.textposition.x() + width);
    session.cursorx = session.tools.textposition.x();
    drawtypedtext(w);
    movepointer(w);
    // Unlike a space, the hyphen is appended first and then ends the syllable, so that
    // completetext finds it at the text's end.
    if (c == '-' && w.lyricmode) syllabledone(w);
}

// Fills one slot with as much of the text as it holds and returns the rest for the next call. A
// header text of 24 characters takes slots n to n + 2 with 10, 10 and 4 characters, linked to n +
// 1, n + 2 and 0. The caller must therefore use consecutive slots. Later pieces have bit 0x80 set
// and no position of their own.
std::string storetextpiece(Tscore &score, const Tsession &session, uint8_t kind, const std::string &text, uint8_t flags,
                           uint8_t font, int slot, bool chordname, bool lyric, bool first, int32_t x, int32_t y)
{
    Tstaverecord &r = *score.staves[session.currentstave];
    Tobjectrecord &o = r.objects[slot];
    if (kind == oktext) kind = okfulltext;
    const size_t length = kind == okfulltext ? 80 : 10;
    const std::string piece = text.substr(0, length);
    const std::string rest = text.size() > length ? text.substr(length) : std::string();
    const uint8_t link = rest.empty() ? 0 : uint8_t(slot + 1);
    const uint8_t pieceflags = uint8_t(first ? flags : flags | 0x80);
    initobjectrecord(o);
    o.typ = static_cast<Tobjectkind>(kind);
    o.x = int16_t(first ? x : 0);
    o.y = first ? y : 0;
    o.sy = 254;
    o.gaset = textflagbits(flags);
    if (kind == okfulltext) {
        o.ftext.ffnt = font;
        o.ftext.flink = link;
        o.ftext.fatt = pieceflags;
        o.ftext.fstr = piece;
        o.ttyp = lyric ? 1 : chordname ? 8 : 0;
    } else {
        o.text.font = font;
        o.text.link = link;
        o.text.tatt = pieceflags;
        o.text.text = piece;
    }
    return rest;
}

// Stores the typed text as one undo step and, when leave is set, returns to the previous mode. The
// typed text itself is not cleared here; syllabledone and newline do that after the call.
void completetext(TMDIChild &w, bool leave)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tstaverecord *r = cursorstave(score, session);
    if (!session.tools.typedtext.empty() && (r || session.currentstave == 0) && score.staves[session.currentstave]) {
        r = score.staves[session.currentstave].get();
        const int32_t left = session.tools.textposition.x() - widthof(session.tools.typedtext);
        const bool header = session.currentstave == 0;
        // Above the page's top edge it would be printed in the margin, cut off.
        const int32_t top =
            std::max(header ? INT32_MIN : 0, session.tools.textposition.y() - heightof(session.tools.typedtext));
        const uint8_t font = findoraddfont(score, defaultfont);
        Tedit edit(w.document(), session.currentstave);
        const uint8_t kind = header ? (session.previouseditmode == emhead ? okheadertext : okfootertext) : okfulltext;
        const uint8_t flags = header ? uint8_t(session.tools.textflags | 1) : session.tools.textflags;
        std::bitset<256> created;
        size_t at = 0;
        bool full = false;
        // Each word becomes an object of its own. For "do re" the first pass takes "do" and sets
        // next to 3; the second starts there and takes "re".
        while (at < session.tools.typedtext.size()) {
            // A word runs to the next space; the spaces after it are consumed.
            size_t end = session.tools.typedtext.find(' ', at);
            if (end == std::string::npos) end = session.tools.typedtext.size();
            size_t next = end;
            while (next < session.tools.typedtext.size() && session.tools.typedtext[next] == ' ') ++next;
            std::string word = session.tools.typedtext.substr(at, end - at);
            // Measuring all the text before the word, spaces included, keeps it where it stood
            // while being typed.
            const int32_t x = left + widthof(session.tools.typedtext.substr(0, at));
            bool firstpiece = true;
            while (!word.empty()) {
                if (r->nobj >= lastslot) {
                    full = true;
                    break;
                }
                const int slot = r->nobj + 1;
                r->nobj = uint8_t(slot);
                created.set(size_t(slot));
                // Only a word's first piece joins the set, as the later pieces carry no position
                // to move.
                if (firstpiece && lyricorchord(w)) session.tools.textobjectset.set(size_t(slot));
                word = storetextpiece(score, session, kind, word, flags, font, slot, w.chordmode, w.lyricmode,
                                      firstpiece, x, top);
                firstpiece = false;
            }
            if (full) break;
            at = next;
        }
        if (full) {
            showmessagebox(loadstr(msgstavefull), loadstr(msgstavetextfull), mtwarning, mbok);
        } else if (w.lyricmode) {
            // A syllable ending in a hyphen hands it to an object of its own
            // midway to the next syllable.
            std::vector<int> set;
            for (int k = 1; k <= r->nobj; ++k)
                if (session.tools.textobjectset.test(size_t(k)) && r->objects[k].typ == okfulltext) set.push_back(k);
            // The last entry has no follower to place a hyphen against, so the loop stops before
            // it and its hyphen stays in the text.
            for (size_t i = 0; i + 1 < set.size(); ++i) {
                Tobjectrecord &o = r->objects[set[i]];
                std::string text = o.ftext.fstr.str();
                // A lone hyphen is shorter than two characters, so the objects made here are not
                // split again.
                if (text.size() < 2 || text.back() != '-') continue;
                if (r->nobj >= lastslot) continue;
                text.pop_back();
                const Font f = scorefontfont(score.scorefonts[o.ftext.ffnt]);
                const int32_t end = o.x + musictextwidth(f, text);
                const int32_t nextx = r->objects[set[i + 1]].x;
                const int slot = r->nobj + 1;
                Tobjectrecord &h = r->objects[slot];
                h = o;
                h.ftext.fstr = std::string("-");
                h.ftext.flink = 0;
                // Centres the hyphen in the gap: with the syllable ending at 160, nextx at 220 and
                // a hyphen 8 wide, x is 186, leaving 26 on either side.
                h.x = int16_t((end + nextx - musictextwidth(f, "-")) / 2);
                o.ftext.fstr = text;
                r->nobj = uint8_t(slot);
                created.set(size_t(slot));
                session.tools.textobjectset.set(size_t(slot));
            }
        }
        if (w.lyricmode) updatelyricextenders(score, int(session.currentstave));
        computestaveextents(score, *r);
        edit.commit(session.currentstave == 0 ? Tedit::redrawpage : Tedit::redrawrange);
        // On a full stave the words that fitted are kept and the tool is left, even if the caller
        // wanted to go on typing.
        if (full) leave = true;
    }
    if (leave) {
        w.lyricmode = false;
        w.chordmode = false;
        w.setmode(session.previouseditmode);
    }
    uihooks().showstatusline();
}

void centretypedtext(TMDIChild &w)
{
    Tsession &session = w.session();
    drawtypedtext(w);
    drawtethernow(w);
    const int32_t width = widthof(session.tools.typedtext);
    // The position is the text's right end, hence the added width: on a page 1000 wide, a text of
    // 200 ends at 600 and covers 400 to 600. The tether shifts by the same distance.
    const int32_t right = width + (w.pageimage.width() - width) / 2;
    const int32_t dx = right - session.tools.textposition.x();
    session.tools.textposition.setX(right);
    session.tools.tetherpoint.setX(session.tools.tetherpoint.x() + dx);
    drawtypedtext(w);
    drawtethernow(w);
    movepointer(w);
}

void changetextsize(TMDIChild &w, int step)
{
    drawtypedtext(w);
    // Sizes stay above 2: from 3, a step of -1 changes nothing.
    if (defaultfont.size + step > 2) defaultfont.size += step;
    w.session().tools.typedtextwidth = widthof(w.session().tools.typedtext);
    drawtypedtext(w);
    w.setupcomboboxesintoolbar();
    w.repaintpage();
}

void movetextobjects(TMDIChild &w, int32_t dy)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tstaverecord *r = cursorstave(score, session);
    if (!r) return;
    for (int k = 1; k <= r->nobj; ++k) {
        if (!session.tools.textobjectset.test(size_t(k))) continue;
        // The object is painted over in the paper colour before its y changes, then laid out again
        // and drawn at the new height. The move is marked as a change without an undo step.
        drawobject(layoutobject(score, session, session.currentstave, k, true).score(), session, session.currentstave,
                   k, Tink{papercolour, false}, true, false);
        r->objects[k].y += dy;
        drawobject(layoutobject(score, session, session.currentstave, k).score(), session, session.currentstave, k,
                   Tink{transposecolour, false}, false, true);
    }
    w.changedwithoutundo();
    w.repaintpage();
}

void texttoolpoint(TMDIChild &w, int32_t x, int32_t y)
{
    Tsession &session = w.session();
    drawtethernow(w);
    // The inner max keeps the clamp's upper bound from falling below its lower one, which
    // std::clamp requires.
    y = std::clamp(y, dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
    w.scrollpointintoview(QPoint(x, y));
    session.tools.lastmousex = x - session.tools.typedtextwidth;
    session.tools.lastmousey = y;
    // The tether moves by the same offset as the text, so this must run before the text position
    // is overwritten.
    session.tools.tetherpoint += QPoint(x - session.tools.textposition.x(), y - session.tools.textposition.y());
    drawtethernow(w);
    if (QPoint(x, y) != session.tools.textposition) {
        drawtypedtext(w);
        session.tools.textposition = QPoint(x, y);
        // The line start follows the tool only while nothing is typed.
        if (session.tools.typedtext.empty()) tool.linestartx = x;
        drawtypedtext(w);
    }
    w.repaintpage();
}

void movetexttool(TMDIChild &w, int32_t dx, int32_t dy)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    drawtypedtext(w);
    drawtethernow(w);
    session.tools.textposition += QPoint(dx, dy);
    session.tools.tetherpoint += QPoint(dx, dy);
    w.movemousetopoint(session.tools.textposition);
    drawtypedtext(w);
    drawtethernow(w);
    // The next chord name starts at the height this one was moved to (the
    // start takes a line's height off the offset).
    if (dy != 0 && w.chordmode && cursorstave(score, session))
        w.chordnameoffset = session.tools.tetherpoint.y() + heightof({}) - cursorstave(score, session)->sy;
    // Syllables or chord names already stored from this line move along, so the line stays level.
    if (dy != 0 && session.tools.textobjectset.any()) movetextobjects(w, dy);
    w.repaintpage();
}

} // namespace sv
