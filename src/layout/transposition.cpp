#include "layout/transposition.h"

#include "layout/barqueries.h"
#include "layout/stavecontents.h"
#include "layout/staveops.h"
#include "model/extents.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/pitch.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/stems.h"
#include "model/systems.h"
#include "operations/pitchnames.h"
#include "operations/playbackprep.h"
#include "operations/tabstaves.h"
#include "services/library1.h"
#include "services/mydialoglib.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace sv {

namespace {

const char *const heading = "Transposing";

// How the notes and accidentals of the current one-semitone step move; a key
// signature sets it for what follows, across stave boundaries.
struct Tstepmode {
    bool up;
    int positionstep;
    int accidentalstep;
    int8_t originalkey = 0;
};

bool isselected(const Tscore &score, const std::vector<bool> &selected, int s)
{
    return s >= 1 && s <= score.stavecount && size_t(s) < selected.size() && selected[size_t(s)] && score.staves[s];
}

void moveby(Tobjectrecord &o, int steps, int h)
{
    if (o.typ == oknote) o.note.p = int8_t(o.note.p + steps);
    else if (o.typ == okaccidental) o.acc.ap = int8_t(o.acc.ap + steps);
    o.y -= steps * h;
}

// Notes that a respelt accidental carries along, for the rest of the bar
// (by their old position) and over ties (by object index).
struct Trespelt {
    std::map<int, int> positions; // old position -> steps its notes take
    std::map<int, int> notes;     // object index -> steps that note took
};

// One position further in the step's direction is a semitone from B up to C
// and E up to F, or from C down to B and F down to E; else a tone.
int semitonesonestep(char letter, bool up)
{
    return (up ? letter == 'B' || letter == 'E' : letter == 'C' || letter == 'F') ? 1 : 2;
}

// Accidental codes as alterations in quarter tones, and back; codes 3, 4,
// -3 and -4 are the quarter-tone signs.
int quartertones(int8_t code)
{
    static const int alteration[9] = {-3, -1, -4, -2, 0, 2, 4, 1, 3};
    return code >= -4 && code <= 4 ? alteration[code + 4] : 0;
}

int8_t accidentalcode(int quarters)
{
    static const int8_t code[9] = {-2, -4, -1, -3, 0, 3, 1, 4, 2};
    return code[quarters + 4];
}

void transposeaccidental(Tscore &score, uint16_t s, Tobjectrecord &o, Tstepmode &m, Trespelt &respelt)
{
    const char letter = noteletter(clefcodeat(*score.staves[s], o.x), o.acc.ap);
    const int direction = m.up ? 1 : -1;
    int change = m.accidentalstep;
    int steps = m.positionstep;
    // A step from B or E up, or from C or F down, is a semitone already.
    if (m.up && m.originalkey >= -1 && (letter == 'B' || letter == 'E')) change = 0;
    if (!m.up && m.originalkey <= 1 && (letter == 'C' || letter == 'F')) change = 0;
    const int oldposition = o.acc.ap;
    const int quarters = quartertones(o.acc.atyp);
    if (std::abs(quarters + 2 * change) > 4) {
        // No sign takes one more semitone: the other spelling of the same
        // pitch, on the next position or on this one.
        if (steps == 0) {
            steps = direction;
            change = direction * (1 - semitonesonestep(letter, m.up));
        } else {
            steps = 0;
            change = direction;
        }
        respelt.positions[oldposition] = steps;
    } else {
        respelt.positions.erase(oldposition);
    }
    o.acc.atyp = accidentalcode(quarters + 2 * change);
    moveby(o, steps, halfstavespacing(score, s));
}

void transposenote(Tstaverecord &r, int k, Tstepmode &m, Trespelt &respelt, int h)
{
    Tobjectrecord &o = r.objects[k];
    int steps = m.positionstep;
    const auto inbar = respelt.positions.find(o.note.p);
    const int tiedfrom = o.note.t_lf;
    if (inbar != respelt.positions.end()) {
        steps = inbar->second;
    } else if (tiedfrom >= 1 && tiedfrom < k && respelt.notes.count(tiedfrom) &&
               r.objects[tiedfrom].note.p - respelt.notes[tiedfrom] == o.note.p) {
        steps = respelt.notes[tiedfrom];
    }
    if (steps != m.positionstep) respelt.notes[k] = steps;
    moveby(o, steps, h);
}

void stepobject(Tscore &score, uint16_t s, int k, Tstepmode &m, Trespelt &respelt)
{
    Tobjectrecord &o = score.staves[s]->objects[k];
    const int h = halfstavespacing(score, s);
    switch (o.typ) {
    case okkeysig: {
        const int8_t ks = o.keysig.ks;
        m.originalkey = ks;
        // In flat keys going up (sharp keys going down) the notes keep their
        // places and the accidentals change; otherwise the notes move.
        const bool inplace = m.up ? ks < -1 : ks >= 2;
        m.positionstep = inplace ? 0 : (m.up ? 1 : -1);
        m.accidentalstep = inplace ? (m.up ? 1 : -1) : (m.up ? -1 : 1);
        o.keysig.ks = transposekeycode(ks, m.up ? 1 : -1);
        o.keysig.nat = false;
        break;
    }
    case okbarline: respelt.positions.clear(); break;
    case oknote:
        if (!o.note.rest) transposenote(*score.staves[s], k, m, respelt, h);
        break;
    case okaccidental: transposeaccidental(score, s, o, m, respelt); break;
    case okcurve:
    case okarpeggiando: o.y -= m.positionstep * h; break;
    case oktext:
        if (o.text.tatt & tatransposable)
            o.text.text = transposechordnames(o.text.text.view(), m.up, o.text.text.capacity());
        break;
    case okfulltext:
        if (o.ftext.fatt & tatransposable)
            o.ftext.fstr = transposechordnames(o.ftext.fstr.view(), m.up, o.ftext.fstr.capacity());
        break;
    case okclef: case oktimesig: case okcommontime: case okother: case oknothing: case okoldtext: case oktie:
    case okline: case oksymbol: case okdynamic: case okhairpin: case okdrawobject: case okslur: case okheadertext:
    case okfootertext: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
        break;
    }
}

} // namespace

int clefoffset(uint8_t clef)
{
    switch (clef) {
    case cleftreble: return -6;
    case clefbass: return 6;
    case clefalto: return 0;
    case cleftenor: return 2;
    default: return 99;
    }
}

Ttransposition wholescoretransposition(const Tscore &score, int semitones)
{
    Ttransposition t;
    t.semitones = semitones;
    t.selected.assign(size_t(score.stavecount) + 1, true);
    t.selected[0] = false;
    t.first = 1;
    t.last = score.stavecount;
    return t;
}

int8_t findsixaccidentalkey(const Tscore &score, const std::vector<bool> &selected, uint16_t first, uint16_t last,
                            int semitones)
{
    for (int s = first; s <= last; ++s) {
        if (!isselected(score, selected, s)) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            if (r.objects[k].typ != okkeysig) continue;
            const int8_t key = transposekeycode(r.objects[k].keysig.ks, semitones);
            if (key > 5 || key < -5) return key;
        }
    }
    return 0;
}

int asksixaccidentalkey(int8_t found)
{
    if (found != 6 && found != -6) return 0;
    const int answer = showmessagebox(heading,
                                      "One or more passages will result in a key signature of 6 flats or 6 "
                                      "sharps.\rDo you wish to choose 6 sharps? (Answer NO for 6 flats):",
                                      mtconfirmation, mbyes | mbno);
    return answer == mryes ? 6 : -6;
}

bool octaveclefselected(const Tscore &score, const std::vector<bool> &selected)
{
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!isselected(score, selected, s)) continue;
        const Tclefdata c = firstclef(score, uint16_t(s));
        if (c.up8 || c.dn8) return true;
    }
    return false;
}

bool transposesemitone(Tscore &score, const std::vector<bool> &selected, bool up)
{
    Tbyteset early;
    std::string beyond; // staves past 255 must refuse too, though the set cannot hold them
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!isselected(score, selected, s)) continue;
        Tstaverecord &r = *score.staves[s];
        r.initialkey = 0;
        for (int k = 1; k <= lastobject(r); ++k) {
            const uint8_t typ = r.objects[k].typ;
            if (typ == okkeysig) {
                r.initialkey = r.objects[k].keysig.ks;
                break;
            }
            if (typ == oknote || typ == okaccidental) {
                if (s <= 255) early.set(size_t(s));
                else beyond += "," + std::to_string(s);
                break;
            }
        }
    }
    if (early.any() || !beyond.empty()) {
        Tbyteset all;
        all.set();
        all.reset(0);
        std::string list = early.any() ? setrangetext(early, all) + beyond : beyond.substr(1);
        showmessagebox(heading,
                       "Stave number(s) " + list +
                           " have notes or accidentals appearing before the key signature.\n\nYou must have a key "
                           "signature on the stave before any notes or accidentals.\n\nEven C major has a key "
                           "signature in Scorevane.",
                       mterror, mbok | mbhelp);
        return false;
    }
    Tstepmode m{up, up ? 1 : -1, up ? -1 : 1};
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!isselected(score, selected, s)) continue;
        Tstaverecord &r = *score.staves[s];
        Trespelt respelt;
        for (int k = 1; k <= lastobject(r); ++k) stepobject(score, uint16_t(s), k, m, respelt);
        computestaveextents(score, r);
    }
    return true;
}

void transposeoctave(Tscore &score, const std::vector<bool> &selected, bool up)
{
    const int steps = up ? 7 : -7;
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!isselected(score, selected, s)) continue;
        Tstaverecord &r = *score.staves[s];
        const int h = halfstavespacing(score, uint16_t(s));
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            if ((o.typ == oknote && !o.note.rest) || o.typ == okaccidental) moveby(o, steps, h);
            else if (o.typ == okcurve) o.y -= steps * h;
        }
        computestaveextents(score, r);
    }
}

void changeclefs(Tscore &score, uint16_t s, uint8_t clef, bool clearoctavemarks)
{
    if (s < 1 || s > score.stavecount || !score.staves[s] || clefoffset(clef) == 99) return;
    Tstaverecord r = *score.staves[s];
    const int h = halfstavespacing(score, s);
    uint8_t inforce = clefnone;
    bool first = true;
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ == okclef) {
            inforce = o.clef.clef;
            if (o.clef.clef == clef && !first) {
                o.typ = oknothing;
            } else {
                o.clef.clef = clef;
                if (clearoctavemarks) o.clef.up8 = o.clef.dn8 = false;
            }
            first = false;
            continue;
        }
        if (clefoffset(inforce) == 99) continue;
        const int shift = clefoffset(clef) - clefoffset(inforce);
        if ((o.typ == oknote && !o.note.rest) || o.typ == okaccidental) moveby(o, shift, h);
        else if (o.typ == okcurve) o.y -= shift * h;
    }
    computestaveextents(score, r);
    *score.staves[s] = r;
}

std::string transposechordnames(std::string_view text, bool up, std::size_t capacity)
{
    // By letter: the names of natural, sharp and flat, up and then down;
    // '#' and 'b' stand for the sharp and flat characters.
    static const char *const names[7][2][3] = {
        {{"Bb", "B", "A"}, {"Ab", "A", "G"}},   // A
        {{"C", "C#", "B"}, {"Bb", "B", "A"}},   // B
        {{"Db", "D", "C"}, {"B", "C", "Bb"}},   // C
        {{"Eb", "E", "D"}, {"Db", "D", "C"}},   // D
        {{"F", "F#", "E"}, {"Eb", "E", "D"}},   // E
        {{"F#", "G", "F"}, {"E", "F", "Eb"}},   // F
        {{"Ab", "A", "G"}, {"F#", "G", "F"}},   // G
    };
    std::string t(text);
    t += ' ';
    size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c >= 'A' && c <= 'G') {
            const char next = i + 1 < t.size() ? t[i + 1] : '\0';
            const int kind = next == sharpchar ? 1 : next == flatchar ? 2 : 0;
            std::string name = names[c - 'A'][up ? 0 : 1][kind];
            if (name.size() == 2) name[1] = name[1] == '#' ? sharpchar : flatchar;
            t.replace(i, kind ? 2 : 1, name);
            i += name.size();
        } else {
            ++i;
        }
        if (!t.empty() && t.back() == ' ') t.pop_back();
    }
    if (t.size() > capacity) t.resize(capacity);
    return t;
}

bool runtransposition(Tscore &score, const Tsession &session, const Ttransposition &t)
{
    const std::vector<bool> &sel = t.selected;
    if (t.semitones != 0)
        for (int s = 1; s <= score.stavecount; ++s)
            // A TAB stave shows frets, not stave positions: it takes no key.
            if (isselected(score, sel, s) && !istabstave(*score.staves[s]))
                addkeysignatureatstart(score, session, uint16_t(s));
    const auto oldends = std::make_unique<Tkeysigends>();
    if (t.respace) systemkeysigends(score, t.first, t.last, *oldends);
    // Chord names keep their notes, and their middles where they stood from
    // them, at their new widths once the music has its new places.
    struct Tname {
        uint16_t s;
        int k, note;
        int32_t offset;
    };
    std::vector<Tname> names;
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!isselected(score, sel, s)) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (!istextobject(o) || istextcontinuation(o) || !(textflagsof(o) & tatransposable)) continue;
            if (const int n = chordnamenote(score, uint16_t(s), k))
                names.push_back({uint16_t(s), k, n, o.x + textwidth(score, uint16_t(s), k) / 2 - r.objects[n].x});
        }
    }
    // Grace notes keep their distance from their notes through the respacing.
    std::vector<Tgraceplace> graces;
    if (t.respace)
        for (int s = 1; s <= score.stavecount; ++s)
            if (isselected(score, sel, s)) gathergraceplaces(score, uint16_t(s), graces);

    const int distance = std::abs(t.semitones);
    const bool up = t.semitones > 0;
    if (distance == 12) {
        transposeoctave(score, sel, up);
    } else {
        for (int i = 0; i < distance; ++i)
            if (!transposesemitone(score, sel, up)) return false;
        // Two opposite steps change how six accidentals are written, not the pitch.
        if (t.sixkey == 6 || t.sixkey == -6) {
            transposesemitone(score, sel, t.sixkey > 0);
            transposesemitone(score, sel, t.sixkey < 0);
        }
    }

    if (t.clef != clefnone)
        for (int s = 1; s <= score.stavecount; ++s)
            if (isselected(score, sel, s)) changeclefs(score, uint16_t(s), t.clef, t.clearoctavemarks);
    if (t.stems) {
        Tobjectset all;
        for (int k = 1; k <= maxobjects; ++k) all.set(size_t(k));
        for (int s = 1; s <= score.stavecount; ++s)
            if (isselected(score, sel, s)) optimisenotestems(score, uint16_t(s), all);
    }
    if (t.respace) {
        for (int s = t.first; s <= t.last && s <= score.stavecount; ++s)
            if (score.staves[s] && isfirstofsystem(score, uint16_t(s))) rescalesystemleft(score, session, uint16_t(s), *oldends);
        restoregraceplaces(score, graces);
    }
    for (const Tname &n : names) {
        Tstaverecord &r = *score.staves[n.s];
        const int32_t half = textwidth(score, n.s, n.k) / 2, at = r.objects[n.note].x;
        r.objects[n.k].x = int16_t(at + n.offset - half);
        // Squeezed music may bring the note before too near: over its note.
        if (chordnamenote(score, n.s, n.k) != n.note) r.objects[n.k].x = int16_t(at - half);
    }
    // The frets of a TAB stave under moved music are refilled, as Refresh TAB
    // does, or they would show the old pitches.
    if (t.semitones != 0)
        for (int s = 1; s < score.stavecount; ++s)
            if (isselected(score, sel, s) && score.staves[s + 1] && score.staves[s]->stype == 0 &&
                istabstave(*score.staves[s + 1]))
                filltabstave(score, session, uint16_t(s), true, tabshowsrhythm(score, uint16_t(s + 1)) == 1, false);
    return true;
}

// The open score, for callers not yet handed one.

} // namespace sv
