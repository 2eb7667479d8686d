// Letters become notes: the pending note at the insertion point, its
// re-pitching and re-lengthening, the focus note re-pitched, the default
// length and stem, rests, and the sound of an entered note.
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include "layout/drawprep.h"
#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/notequeries.h"
#include "model/notelinks.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/pitch.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/stavewalk.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/pitchnames.h"
#include "operations/accidentals.h"
#include "operations/curves.h"
#include "operations/glyphgeometry.h"
#include "render/inkspan.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/uihooks.h"
#include "window/windowhooks.h"

#include <cmath>
#include <cstring>

namespace sv {

// Turns typed letters and rest keys into a pending object held in session.inserttemplate, and
// changes the focus object already in the score. The first key fills the template from the default
// note or from the chord at the cursor; later keys change its step or length. Changes to a shown
// template go between showcurrentobject(false) and showcurrentobject(true), so the old drawing is
// removed while its fields still describe it. enternote sounds and measures the result in a
// scratch copy, while changepitch writes the score itself inside a Tedit. The last part measures
// drawn ink to decide how far insertion steps on and how far a column moves to clear the music
// before it.
Tstaverecord *cursorrecord(Tscore &score, const Tsession &session)
{
    return isstave(score, session.currentstave) ? score.staves[session.currentstave].get() : nullptr;
}

// The live session's selection is cleared and replaced by the slot number in the copy, so that
// selection has meaning only together with score(). The session is kept by reference and must
// outlive this object.
Tpendingdialog::Tpendingdialog(const Tscore &score, Tsession &session)
    : session_(session), placed_(placedpending(score, session))
{
    clearselection(session);
    if (placed_.slot) selectobject(session, session.currentstave, placed_.slot);
}

// Falls back to the session's own template when no slot was free or the current stave is gone, so
// a caller can store the result back without testing slot() first.
Tobjectrecord Tpendingdialog::edited() const
{
    if (!placed_.slot || !isstave(*placed_.score, session_.currentstave)) return session_.inserttemplate;
    return placed_.score->staves[session_.currentstave]->objects[placed_.slot];
}

bool pendingkind(const Tsession &session, uint8_t kind)
{
    return session.inserting && session.inserttemplate.typ == kind;
}

bool pendingplainnote(const Tsession &session)
{
    return pendingkind(session, oknote) && !session.inserttemplate.note.rest;
}

// Page y grows downwards, so a higher step gives a smaller y, half a stave space per step. With sy
// 100 and spacing 8, step 3 lies at 100 - 24 / 2 = 88 and step -2 at 108. A stave that does not
// exist counts as sy 0.
int32_t stepy(const Tscore &score, uint16_t s, int p)
{
    return (isstave(score, s) ? score.staves[s]->sy : 0) - (stavespacing(score, s) * p) / 2;
}

// Each index is capped at the table's last entry, so a larger length, stem or size takes that
// entry's glyph instead of reading past the table.
uint8_t noteglyph(const Tnotedata &n)
{
    return noteglyphs[std::min<int>(n.d, 8)][std::min<int>(n.s, 5)][std::min<int>(n.nsize, 6)];
}

// Gives a pointer into the stave's own record, to be fetched again after anything that may replace
// the objects; changepitch does so once its edit is open.
Tobjectrecord *focusrecord(Tscore &score, const Tsession &session)
{
    if (session.focusstave < 0 || session.focusobject < 1 || !isstave(score, uint16_t(session.focusstave)))
        return nullptr;
    Tstaverecord &r = *score.staves[session.focusstave];
    return session.focusobject <= lastobject(r) ? &r.objects[session.focusobject] : nullptr;
}

namespace {

// The notes at the cursor that a note at this step with the default stem
// would join; their chord-wide settings in out.
bool chordatcursor(const Tscore &score, const Tsession &session, int8_t step, Tnotedata &out)
{
    // Only the step differs from the default note, so the stem comes from the default settings at
    // that step, not from the pending note.
    Tnotedata candidate = defaultnote;
    candidate.p = step;
    const uint8_t stem = stemdirection(candidate);
    bool found = false;
    // The stem is passed as a one-bit mask: stem 0 asks for mask 1, stem 1 for mask 2. Notes at
    // the same x with the other stem are therefore not taken for the same chord.
    chordsummaryat(score, session.currentstave, session.cursorx, uint8_t(1u << stem), out, found);
    return found;
}

} // namespace

// Calling this with true while insertion already runs keeps the template and its pendingunbeam
// flag, which enterrest relies on. Without a cursor stave insertion stays off, whatever was asked.
void TMDIChild::startinsertion(bool start)
{
    Tsession &session = this->session();
    Tstaverecord *r = cursorrecord(score(), session);
    if (start && !session.inserting && r && r->nobj < objectslots - 1) {
        initobjectrecord(session.inserttemplate);
        session.inserttemplate.x = int16_t(session.cursorx);
        // While an object is pending no object is open under the pointer
        // (the hit test finds none): the keys act on the pending object,
        // not on a note the pointer rested on before it.
        session.focusstave = session.focusobject = -1;
        setfocusopen(false);
    }
    if (!start) defaultnote.linc = 0;
    // Compared before session.inserting is written below, so the flag is cleared only when
    // insertion really starts or stops.
    if (start != session.inserting) session.pendingunbeam = false;
    session.inserting = start && r;
    enablemenusbymode();
}

// A letter moves a pending accidental, re-pitches a pending note, lengthens it when the same step
// is typed again, or else makes a new note of the template. The stave's own objects are not given
// the note here; it stays in the template.
void TMDIChild::enternote(char letter, bool plain)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp) return;
    Tstaverecord &r = *rp;
    if (r.size != 0) {
        showmessageonce(1016, 3, false);
        return;
    }
    if (istabstave(r)) {
        showmessageonce(1121, 3, false);
        return;
    }
    // A pending accidental stays an accidental: the letter only picks the step nearest its present
    // one. That step is also kept as laststep, from which the next new note on this stave is
    // sought.
    if (pendingkind(session, okaccidental)) {
        drawfocus(false);
        showcurrentobject(false);
        Taccidentaldata &a = session.inserttemplate.acc;
        a.ap = nearestnotestep(sc, clefcodeat(r, session.cursorx), letter, a.ap, r.lines);
        session.inserttemplate.y = stepy(sc, session.currentstave, a.ap);
        r.laststep = a.ap;
        showcurrentobject(true);
    } else {
        if (!session.inserting)
            startinsertion(true);
        else
            showcurrentobject(false);
        drawfocus(false);
        const uint8_t clef = letterclefkind(sc, session.currentstave, session.cursorx, perclike);
        Tnotedata &n = session.inserttemplate.note;
        Tnotedata chord{};
        if (session.inserttemplate.typ == oknote) {
            const int8_t step = nearestnotestep(sc, clef, letter, n.p, r.lines);
            const bool found = chordatcursor(sc, session, step, chord);
            // The same step typed again changes the length instead of the pitch. With
            // defaultnote.p at 2, a letter landing on step 2 goes to stepduration, and one landing
            // on 4 only moves the note. A rest always turns into a note at the step first, and a
            // note that would join a chord keeps its length, which the chord shares.
            if (step != defaultnote.p || n.rest)
                n.p = step;
            else if (!found)
                n.d = stepduration(n.d, plain);
            n.rest = false;
        } else {
            session.inserttemplate.typ = oknote;
            // The payload is cleared so that nothing left by another kind of object is read as
            // note data; fields not set below stay zero.
            std::memset(session.inserttemplate.payload, 0, sizeof session.inserttemplate.payload);
            // A new note has no earlier pitch of its own, so the nearest step is sought from the
            // stave's laststep.
            const int8_t step = nearestnotestep(sc, clef, letter, r.laststep, r.lines);
            dotsfromchord = false;
            // A note of the other part typed beside the note it sounds with
            // joins that note's column, where playback, the bar check and
            // the exports look for the parts of a stave.
            if (!chordatcursor(sc, session, step, chord))
                session.cursorx = partcolumnat(sc, session.currentstave, session.cursorx, defaultnote.s);
            // Asked a second time because cursorx may just have moved to the column of the other
            // part, where a chord can be waiting.
            if (chordatcursor(sc, session, step, chord)) {
                drawchordat(layoutchordat(sc, session, session.currentstave, session.cursorx).score(), session,
                            session.currentstave, session.cursorx, papercolour);
                // A note joining a chord takes over its length, size, stem, dots, marks and
                // tremolo, so the chord stays uniform; the default length and size do not count
                // here.
                n.d = chord.d;
                n.nsize = chord.nsize;
                n.s = chord.s;
                n.emp = chord.emp;
                n.stac = chord.stac;
                n.dots = chord.dots;
                dotsfromchord = chord.dots > 0;
                n.tbars = chord.tbars;
                n.btrem = chord.btrem;
                n.strem = chord.strem;
            } else {
                n.d = defaultnote.d;
                n.nsize = defaultnote.nsize;
                // Without plain even the first keystroke already steps the length on from the
                // default; with plain the default is used as it stands.
                if (!plain) n.d = stepduration(n.d, false);
                n.s = defaultnote.s;
            }
            n.p = step;
            n.naccid = int8_t(naccidnone);
            // A step the chord already holds is left by whole octaves of seven steps, down for
            // stem 0 and up otherwise. With stem 1 and steps 2 and 9 taken, the note lands on 16.
            // The clamp keeps the value within int8_t, and the count of tries ends the search when
            // the clamp stops it from moving.
            for (int tries = 0; tries < 36 && chordhasnote(sc, session.currentstave, session.cursorx, n); ++tries)
                n.p = int8_t(std::clamp(n.p + (n.s == 0 ? -7 : 7), -127, 127));
        }
        session.inserttemplate.x = int16_t(session.cursorx);
        session.inserttemplate.y = stepy(sc, session.currentstave, n.p);
        // For a note, sy holds the glyph derived from length, stem and size, so it is worked out
        // again after those are settled.
        session.inserttemplate.sy = noteglyph(n);
        showcurrentobject(true);
        // Remembers the step finally used, octave shifts included, because the next letter is
        // compared with it to tell a repeat from a new pitch.
        defaultnote.p = n.p;
    }
    // The chord sounds, and the room the pending object may move in is
    // measured, with the pending object in its place in a scratch copy.
    Tplacedpending placed = placedpending(sc, session);
    if (!pendingkind(session, okaccidental)) {
        // Sounding from the copy lets soundnote find the pending note among the others at its x,
        // so the whole chord is heard. A slot of 0 is turned away there.
        if (feedbackon() && feedbacklevel != 0) soundnote(*placed.score, session.currentstave, placed.slot);
        linkaccidentals(*placed.score, session.currentstave);
    }
    Tpagerect rect;
    objectredrawrect(*placed.score, session.currentstave, placed.slot,
                     Tpagepoint{session.inserttemplate.x, session.inserttemplate.y}, rect);
    pendingrect = QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom));
    redrawstavelines(sc, session, session.currentstave);
    drawfocus(true);
    repaintpage();
}

// The object's kind decides what a key means: F is a pitch for a note or accidental, the flat
// toggle for a curve and one degree louder for a dynamic. Keys outside the accepted set return
// before the edit is opened.
void TMDIChild::changepitch(int key)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session);
    if (!o) return;
    const uint8_t kind = o->typ;
    if (kind != oknote && kind != okaccidental && kind != okcurve && kind != oksymbol) return;
    const char up = char(std::toupper(key));
    const bool letter = up >= 'A' && up <= 'G';
    if (!letter && key != '(' && key != '=' && up != 'F' && up != 'P') return;
    const uint16_t s = uint16_t(session.focusstave);
    Tedit edit(document(), s);
    // Looked up again now that the edit is open, so the pointer fetched before it is not used for
    // writing.
    o = focusrecord(sc, session);
    Tstaverecord &r = *sc.staves[s];
    // Accidentals the chord's new layout moves are drawn again where they
    // now stand, not only the focus note.
    Tredraw redraw = Tedit::redrawnone;
    if (kind == oknote && !o->note.rest && letter) {
        // Painted out before any field changes, since the old drawing can only be covered from the
        // old step and position.
        showfocusobject(Tink{papercolour, false}, true);
        // Tablature has no clef to read letters by, so they are taken as in the treble clef.
        const uint8_t clef = istabstave(r) ? uint8_t(cleftreble) : letterclefkind(sc, s, o->x, perclike);
        o->note.p = nearestnotestep(sc, clef, up, o->note.p, r.lines);
        o->y = stepy(sc, s, o->note.p);
        o->note.validated = false;
        resetchordaccidentals(sc, s, o->x);
        // nalink is a slot number, with 0 for no accidental. Range and kind are both tested before
        // the slot is written, so a link that points at something else changes nothing there.
        const uint8_t a = o->note.nalink;
        if (a && a <= lastobject(r) && r.objects[a].typ == okaccidental) {
            // The linked accidental must follow the note to its new step and y before the chord's
            // accidentals are arranged, or they would be laid out for the old pitch.
            r.objects[a].acc.ap = o->note.p;
            r.objects[a].y = o->y;
            if (arrangechordaccidentals(sc, s, o->x) > 0) redraw = Tedit::redrawrange;
        }
        // The pointer goes along with the object, as the focus belongs to what lies under it.
        movemouseto(o->x, o->y);
        showfocusobject(Tink{editcolour, false}, false);
        if (feedbackon() && feedbacklevel != 0) soundnote(sc, s, session.focusobject);
    } else if (kind == okaccidental && (key == '(' || letter)) {
        showfocusobject(Tink{papercolour, false}, true);
        if (key == '(') {
            o->acc.abrk = !o->acc.abrk;
            // The bracket moves the accidental 5 to the left and its removal moves it 5 back, so x
            // 100 becomes 95 and then 100 again.
            o->x = int16_t(o->x + (o->acc.abrk ? -5 : 5));
        } else {
            o->acc.ap = nearestnotestep(sc, clefcodeat(r, o->x), up, o->acc.ap, 5);
            o->y = stepy(sc, s, o->acc.ap);
        }
        showfocusobject(Tink{editcolour, false}, false);
        movemouseto(o->x, o->y);
    } else if (kind == okcurve && up == 'F') {
        togglecurveflat(sc, session, s, session.focusobject);
    } else if (kind == oksymbol && (up == 'F' || up == 'P') && isdynamicsymbol(session.inserttemplate)) {
        showfocusobject(Tink{papercolour, false}, true);
        const int step = up == 'F' ? 1 : -1;
        o->sy = uint8_t(step > 0 ? louderdynamic(o->sy) : softerdynamic(o->sy));
        session.inserttemplate.sy = o->sy;
        showfocusobject(Tink{inkcolour, false}, false);
    }
    edit.commit(redraw);
    // The wider redraw made by the commit covers the focus note too, so its edit colour is put on
    // again afterwards.
    if (redraw != Tedit::redrawnone) showfocusobject(Tink{editcolour, false}, false);
}

void TMDIChild::setdefaultlength(uint8_t d)
{
    // Lengths run from 0 to 7; a larger value is ignored and leaves menu and template as they
    // were.
    if (d > 7) return;
    setnotelengthmenu(d);
    // Rests are oknote objects with the rest flag, so a pending rest takes the new length as well.
    if (pendingkind(session(), oknote) && session().inserttemplate.note.d != d) {
        showcurrentobject(false);
        session().inserttemplate.note.d = d;
        showcurrentobject(true);
    }
    uihooks().showtoolstatus();
}

void TMDIChild::setstemdirection(uint8_t stem)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    // With an accidental, symbol or other non-note pending the stem command does nothing, not even
    // to the default.
    if (session.inserting && session.inserttemplate.typ != oknote && session.inserttemplate.typ != oknothing) return;
    setstemmenu(stem);
    defaultnote.linc = 0;
    // With this option at 1 the stem also picks length and size: stem 0 gives length 6 and size 1,
    // stem 1 gives length 4 and size 0. Any higher stem value leaves both alone.
    if (sc.scoreoptions.spin == 1) {
        setnotelengthmenu(stem == 0 ? 6 : stem == 1 ? 4 : defaultnote.d);
        if (stem <= 1) defaultnote.nsize = stem == 0 ? 1 : 0;
    }
    if (pendingkind(session, oknote) && session.inserttemplate.note.s != stem) {
        showcurrentobject(false);
        session.inserttemplate.note.s = stem;
        if (sc.scoreoptions.spin == 1) {
            session.inserttemplate.note.d = defaultnote.d;
            session.inserttemplate.note.nsize = defaultnote.nsize;
        }
        session.inserttemplate.sy = noteglyph(session.inserttemplate.note);
        showcurrentobject(true);
    }
    uihooks().showtoolstatus();
}

// Size 5 toggles with size 0, and the length becomes 4 either way. The earlier values are not
// remembered: a note of size 1 and length 6 turns into size 5, length 4, and then size 0, length
// 4.
void TMDIChild::togglependinggrace()
{
    if (!pendingplainnote(session())) return;
    showcurrentobject(false);
    Tnotedata &n = session().inserttemplate.note;
    n.nsize = n.nsize == 5 ? 0 : 5;
    n.d = 4;
    session().inserttemplate.sy = noteglyph(n);
    showcurrentobject(true);
}

void TMDIChild::enterrest(bool plain)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp) return;
    if (rp->size != 0) {
        showmessageonce(1016, 3, false);
        return;
    }
    if (istabstave(*rp)) {
        showmessageonce(1123, 3, false);
        return;
    }
    droppendingbeam();
    dotsfromchord = false;
    if (!session.inserting)
        startinsertion(true);
    else
        showcurrentobject(false);
    Tnotedata &n = session.inserttemplate.note;
    // A rest key on a pending rest steps its length, as a repeated letter does for a note.
    // Anything else pending is first cleared and made into a rest of the default length, or of the
    // next one when plain is false.
    if (session.inserttemplate.typ == oknote && n.rest) {
        n.d = stepduration(n.d, plain);
    } else {
        session.inserttemplate.typ = oknote;
        std::memset(session.inserttemplate.payload, 0, sizeof session.inserttemplate.payload);
        n.d = plain ? defaultnote.d : stepduration(defaultnote.d, false);
        n.nsize = defaultnote.nsize;
        n.naccid = int8_t(naccidnone);
    }
    n.rest = true;
    n.p = 0;
    session.inserttemplate.x = int16_t(session.cursorx);
    session.inserttemplate.y = stepy(sc, session.currentstave, n.p);
    // A rest has no note head glyph, so sy is set to nosymbol instead of a value from noteglyph.
    session.inserttemplate.sy = nosymbol;
    // Insertion is already on here, so the template just filled is kept; the call brings the menus
    // in line with the rest now pending.
    startinsertion(true);
    showcurrentobject(true);
}

// Sounds the whole chord at the note's x on a pitched stave, but only the one note for percussion.
// Nothing sounds while the score is playing, on tablature or for a rest.
void TMDIChild::soundnote(const Tscore &sc, uint16_t s, int k)
{
    if (!isstave(sc, s) || !playwindow || playwindow->playing()) return;
    const Tstaverecord &r = *sc.staves[s];
    if (k < 1 || k > lastobject(r) || !isnotenotrest(r.objects[k])) return;
    const Tobjectrecord &o = r.objects[k];
    if (istabstave(r)) return;
    const uint8_t head = o.note.head;
    const bool percussion = r.stype == 1 || head == 1 || head == 8 || head == 9 || head == 10 || head == 11;
    if (!percussion) {
        Tobjectset chord;
        notesatx(sc, s, o.x, chord);
        const uint8_t clef = clefcodeat(r, o.x);
        const int8_t ks = ksonstaveat(sc, s, o.x);
        // One bit per MIDI key, so two notes of the chord that come out on the same key are struck
        // once.
        std::bitset<256> keys;
        for (int j = 1; j <= lastobject(r); ++j) {
            if (!chord.test(size_t(j)) || !isnotenotrest(r.objects[j])) continue;
            const int8_t p = r.objects[j].note.p;
            const int key = int(std::nearbyint(pitchtomidinote(p, clef, ks, accidentalat(sc, s, p, o.x), 0, 0)));
            if (key >= 0 && key <= 255) keys.set(size_t(key));
        }
        // The setting is scaled from 0-100 to MIDI velocity: 80 gives 101.6, rounded to 102, and
        // 100 gives 127. Larger values are held at 127.
        playheldnotes(s, keys, uint8_t(std::clamp(int(std::nearbyint(feedbackpatch * 1.27)), 0, 127)));
    } else if (o.note.p >= -5 && o.note.p <= 7) {
        // Steps -5 to 7 map to columns 0 to 12 of the percussion map, so step 0 reads column 5;
        // the test above keeps other steps out. The head picks the row, capped at 15.
        const uint8_t key = r.percmap[std::min<int>(head, 15)][o.note.p + 5];
        playnote(key, uint8_t(std::clamp(int(std::nearbyint(percfeedback * 1.27)), 0, 127)));
    }
}

} // namespace sv

// ---- Room for the music typed

namespace sv {

namespace {

// Clear page columns kept between two neighbouring columns of music.
constexpr int32_t entrygap = 2;
// How far before the next column's x the music before it is looked at.
constexpr int32_t entryreach = 100;

// Only these kinds take up room in a column; curves, symbols and the like may overlap their
// neighbours and are not measured.
bool spacedkind(uint8_t kind)
{
    return kind == okclef || kind == okkeysig || kind == oktimesig || kind == okcommontime || kind == okbarline ||
           kind == oknote || kind == okaccidental;
}

// How far left of its x a plain note head's ink begins.
int32_t headreach()
{
    return 20 - (glyphboxes[25].left + glyphoffsets[25].x);
}

} // namespace

int32_t entryadvance(Tscore &score, const Tsession &session, uint16_t s, const Tobjectrecord &t)
{
    const int32_t part = advancewidth(t, score.scoreoptions.pulse, score.scoreoptions.spacing);
    if (t.typ == okaccidental || !isstave(score, s)) return part;
    const Tstaverecord &r = *score.staves[s];
    const Tinkspan ink = objectsinkspan(score, session, s, [&](int k) {
        const Tobjectrecord &o = r.objects[k];
        return o.x == t.x && spacedkind(o.typ) && o.typ != okaccidental;
    });
    if (ink.empty()) return part;
    // Turns the ink's right edge into a step for the next x. With t.x 100, ink ending at 118 and a
    // head reach of 4, the step is 118 + 1 + 2 + 4 - 100 = 25: the next head starts at 121,
    // leaving 119 and 120 clear. The spacing wins when it is wider.
    return std::max<int32_t>(part, ink.right + 1 + entrygap + headreach() - t.x);
}

// Works from cheap to exact: first the bounds of what drawing could reach, then the ink itself,
// and only then the music after the column. Every case without a need or a possibility to move
// returns 0 with nothing written.
int32_t makeroomforcolumn(Tscore &score, Tsession &session, uint16_t s, int k)
{
    if (!isstave(score, s)) return 0;
    Tstaverecord &r = *score.staves[s];
    if (k < 1 || k > lastobject(r) || (r.objects[k].typ != oknote && r.objects[k].typ != okaccidental)) return 0;
    const int32_t x = r.objects[k].x;
    std::vector<bool> column(size_t(lastobject(r)) + 1, false);
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &o = r.objects[j];
        if ((o.typ != oknote && o.typ != okaccidental) || o.x != x) continue;
        column[size_t(j)] = true;
        if (o.typ != oknote) continue;
        const int a = o.note.rest ? 0 : o.note.nalink;
        // An accidental linked to a note may stand at another x, so it is marked through the link;
        // otherwise it would stay behind or count as music in the way.
        if (a >= 1 && a <= lastobject(r) && r.objects[a].typ == okaccidental) column[size_t(a)] = true;
    }
    auto near = [&](int j, bool before) {
        const Tobjectrecord &o = r.objects[j];
        if (column[size_t(j)] || !spacedkind(o.typ)) return false;
        // Looks 100 to either side, the column's own x excluded: for x 500, 400 to 499 before it
        // and 501 to 600 after it.
        return before ? o.x < x && o.x >= x - entryreach : o.x > x && o.x <= x + entryreach;
    };
    // The column and the music either side are laid out once for the
    // measures below.
    const Tinkmeasure measure(score, session, s,
                              [&](int j) { return column[size_t(j)] || near(j, true) || near(j, false); });
    // Barlines stand on the system's first stave and are drawn through this one.
    const uint16_t first = firststaveofsystem(score, s);
    // False on the first stave itself, whose barlines near() already finds among its own objects.
    const bool joined = first != s && isstave(score, first);
    auto barline = [&](int j, bool ahead) {
        const Tobjectrecord &o = score.staves[first]->objects[j];
        if (o.typ != okbarline) return false;
        return ahead ? o.x > x && o.x <= x + entryreach : o.x < x && o.x >= x - entryreach;
    };
    std::optional<Tinkmeasure> barlines;
    if (joined) barlines.emplace(score, session, first, [&](int j) { return barline(j, false) || barline(j, true); });
    // The ink either side within the columns that can decide the move, or
    // with `reach` the columns its drawing would reach, which hold it.
    const auto measured = [&](bool ahead, int32_t from, int32_t to, bool reach = false) {
        const auto side = [&](int j) { return near(j, !ahead); };
        Tinkspan span = reach ? measure.bound(side, from, to) : measure.span(side, from, to);
        if (barlines) {
            const auto bars = [&](int j) { return barline(j, ahead); };
            const Tinkspan b = reach ? barlines->bound(bars, from, to) : barlines->span(bars, from, to);
            span = {std::min(span.left, b.left), std::max(span.right, b.right)};
        }
        return span;
    };
    // Most columns are typed clear of the music before them: when what the
    // drawing of either would reach already keeps the gap, neither is drawn.
    const auto owned = [&](int j) { return bool(column[size_t(j)]); };
    const Tinkspan ownreach = measure.bound(owned);
    if (ownreach.empty()) return 0;
    const Tinkspan beforereach = measured(false, ownreach.left - entrygap, INT32_MAX, true);
    // Same sum as the shift below, taken on the outer bounds. Since those contain the ink, a
    // result of 0 or less here means the ink needs no move either.
    if (beforereach.empty() || beforereach.right + 1 + entrygap - ownreach.left <= 0) return 0;
    const Tinkspan own = measure.span(owned);
    // What follows is measured only for a column that moves. Only ink
    // before it that comes closer than the gap moves it, and only ink after
    // it that the moved column would come closer to than the gap holds it
    // back: the rest of either side is not looked at.
    if (own.empty()) return 0;
    const Tinkspan before = measured(false, own.left - entrygap, INT32_MAX);
    if (before.empty()) return 0;
    // With ink before ending at 200 and the column's beginning at 198, the shift is 200 + 1 + 2 -
    // 198 = 5: the column then starts at 203, with 201 and 202 clear.
    int32_t shift = before.right + 1 + entrygap - own.left;
    if (shift <= 0) return 0;
    const Tinkspan after = measured(true, INT32_MIN, own.right + shift + entrygap);
    // The music after has the last word. If it begins at 212 and the column ends at 208, only 212
    // - 1 - 2 - 208 = 1 is left of a wanted 5. A negative result ends in the return below, so a
    // column never moves left.
    if (!after.empty()) shift = std::min(shift, after.left - 1 - entrygap - own.right);
    shift = std::min<int32_t>(shift, r.maxx - x);
    if (shift <= 0) return 0;
    // All marked objects move by the same amount, which keeps accidentals at their distance from
    // the heads.
    for (int j = 1; j <= lastobject(r); ++j)
        if (column[size_t(j)]) r.objects[j].x = int16_t(r.objects[j].x + shift);
    // The template follows only if it stood in this column; session.cursorx is left to the caller.
    if (session.inserting && s == session.currentstave && session.inserttemplate.x == x)
        session.inserttemplate.x = int16_t(x + shift);
    // Uses the new x, as the notes have already been moved there.
    invalidatechordstems(score, s, x + shift);
    return shift;
}

} // namespace sv
