/*
 * Respells notes, either by searching for another stave position and accidental with the same
 * pitch or by setting a given letter and sign. Pitches are found by replaying clefs, key
 * signatures, barlines and accidentals in object order. A respelling records all pitches first,
 * changes the note, and then has keepotherpitches give signs to notes whose pitch shifted. New
 * accidentals are appended to the stave and linked through nalink, so until compaction they can
 * stand behind their note.
 */
#include "operations/enharmonic.h"

#include "model/compact.h"
#include "model/pitch.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/edit.h"
#include "model/undo.h"
#include "model/modelhelpers.h"
#include "operations/accidentals.h"
#include "operations/queries.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <array>
#include <functional>
#include <optional>

namespace sv {

bool hasaccidentalsigns(const std::string &text)
{
    return text.find('b') != std::string::npos || text.find('#') != std::string::npos;
}

// kind is the accidental code plus 16, so the natural, 16, has no text, like values outside 12 to
// 20. \xBD is the one-half sign in Latin-1; the literal is split before b because b would
// otherwise be read as a further hex digit of the escape.
std::string accidentaltext(uint8_t kind)
{
    switch (kind) {
    case 12: return "1\xBD" "b";
    case 13: return "\xBD" "b";
    case 14: return "bb";
    case 15: return "b";
    case 17: return "#";
    case 18: return "x";
    case 19: return "\xBD#";
    case 20: return "1\xBD#";
    default: return {};
    }
}

namespace {

// Accidentals in force by stave position: kind (code + 16), 0 none.
using Tforce = std::array<uint8_t, 256>;

// Positions are shifted by 128 to index the array, so position -3 reads slot 125. A position
// outside the range counts as having no accidental.
uint8_t forceat(const Tforce &f, int p) { return p >= -128 && p <= 127 ? f[size_t(p + 128)] : 0; }

// Letters and pitches read a stave without a clef as treble.
uint8_t clefcode(const Tscore &score, uint16_t s, int32_t x)
{
    const uint8_t c = clefat(score, s, x).clef;
    return c == clefnone ? uint8_t(cleftreble) : c;
}

// A kind of 0 means no sign of its own, so the accidental in force at p applies. The result -1
// marks a position out of range.
float pitchat(int p, uint8_t clef, int8_t key, uint8_t kind, const Tforce &f)
{
    if (p < -127 || p > 127) return -1;
    return pitchtomidinote(int8_t(p), clef, key, kind ? kind : forceat(f, p), 0, 0);
}



// Sounding pitch of every note of the stave by index (0 for a rest or
// anything else), transposition left out.
std::array<float, 256> notepitches(const Tstaverecord &r)
{
    std::array<float, 256> pitches{};
    walkstavepitches(r, [&](int j, uint8_t clef, int8_t key, uint8_t kind) {
        pitches[size_t(j)] = pitchtomidinote(r.objects[j].note.p, clef, key, kind, 0, 0);
    });
    return pitches;
}

// A note respelled moves its sign to another step: the notes after it in
// the bar that leaned on the old sign, or now fall under the new one, get a
// sign of their own that keeps the pitch they had.
bool keepotherpitches(Tscore &score, uint16_t s, int k, const std::array<float, 256> &before)
{
    Tstaverecord &r = *score.staves[s];
    // The first kind that restores the old pitch is used, so the natural and the whole signs win
    // over the half ones.
    static constexpr uint8_t kinds[9] = {16, 15, 17, 14, 18, 13, 19, 12, 20};
    for (int j = 1; j <= lastobject(r); ++j) {
        // Taken anew for each note, because a sign added to one note also holds for those after
        // it. If two later notes lost a sharp, the first gets its own and the second is then right
        // again.
        const std::array<float, 256> now = notepitches(r);
        Tobjectrecord &o = r.objects[j];
        // Notes with a linked accidental do not lean on another sign, and a former pitch of 0
        // marks a rest or something other than a note.
        if (j == k || o.typ != oknote || o.note.rest || o.note.nalink != 0 || before[size_t(j)] == 0) continue;
        if (now[size_t(j)] == before[size_t(j)]) continue;
        for (uint8_t kind : kinds) {
            if (pitchtomidinote(o.note.p, clefcode(score, s, o.x), keysigat(score, s, o.x).ks, kind, 0, 0) != before[size_t(j)])
                continue;
            if (!addnoteaccidental(score, s, j, int8_t(kind - 16))) return false;
            o.note.naccid = int8_t(kind - 16);
            arrangechordaccidentals(score, s, o.x);
            break;
        }
    }
    return true;
}

// A respelling that needs a sign the full stave has no room for.
void reportstavefull()
{
    showmessagebox(loadstr(msgstavefull), loadstr(msgstavetoocomplex), mterror, mbok);
}
} // namespace

// With apply false, only lists other spellings in alternatives, separated by commas; the spelling
// stays, though n.m and the pitches of accidentals before k are refreshed. With apply true, the
// first match is carried out and the list stays empty.
int enharmonicchange(Tdocument &doc, Tsession &session, uint16_t s, int k, bool apply, std::string &alternatives)
{
    Tscore &score = doc.score;
    alternatives.clear();
    if (!isnotelike(session.inserttemplate)) return enharmonicnotnote;
    if (!isstave(score, s)) return enharmonicnone;
    Tstaverecord &r = *score.staves[s];
    if (k < 1 || k > lastobject(r) || r.objects[k].typ != oknote) return enharmonicnone;
    // A rest has no pitch to spell otherwise.
    if (r.stype == 1 || r.objects[k].note.head != 0 || r.objects[k].note.rest) return enharmonicnone;

    // Rebuilds the signs that hold at k from the objects before it, starting afresh at each
    // barline. An accidental of the note's own that stands before it is included, so the target
    // below is the pitch as now spelled.
    Tforce force{};
    for (int j = 1; j < k; ++j) {
        Tobjectrecord &o = r.objects[j];
        if (o.typ == okbarline) force.fill(0);
        if (o.typ != okaccidental) continue;
        const uint8_t kind = uint8_t(o.acc.atyp + 16);
        force[size_t(o.acc.ap + 128)] = kind;
        o.acc.accpitch = pitchtomidinote(o.acc.ap, clefcode(score, s, o.x), keysigat(score, s, o.x).ks, kind, 0, 0);
    }
    std::optional<Tedit> edit;
    if (apply) edit.emplace(doc, s);

    Tobjectrecord &o = r.objects[k];
    Tnotedata &n = o.note;
    const uint8_t clef = clefcode(score, s, o.x);
    const int8_t key = keysigat(score, s, o.x).ks;
    n.m = pitchat(n.p, clef, key, 0, force);
    const float target = n.m;

    // This order decides which spelling is applied: one step up, two up, two down, then one down.
    // From C sharp, with no other signs in play, one step up is D and matches with a flat, kind
    // 15, so D flat is chosen. Kind 0 is tried first, so a position that already gives the pitch
    // needs no sign.
    static constexpr int offsets[4] = {1, 2, -2, -1};
    static constexpr uint8_t kinds[10] = {0, 16, 15, 17, 14, 18, 13, 19, 12, 20};
    int foundoffset = 0;
    int foundkind = -1;
    for (int off : offsets) {
        for (uint8_t kind : kinds) {
            if (pitchat(n.p + off, clef, key, kind, force) != target) continue;
            if (apply) {
                foundoffset = off;
                foundkind = kind;
                break;
            }
            if (kind >= 12) {
                alternatives += ',';
                alternatives += noteletter(clef, n.p + off);
                alternatives += accidentaltext(kind);
            }
        }
        if (foundkind >= 0) break;
    }
    if (!apply) {
        if (!alternatives.empty()) alternatives.erase(0, 1);
        return enharmonicnone;
    }
    if (foundkind < 0) {
        showmessagebox("Enharmonic change", "Unable to change this note", mterror, mbok);
        return enharmonicnone;
    }
    // Must be taken before n.p changes, as keepotherpitches compares against the pitches of the
    // old spelling.
    const std::array<float, 256> before = notepitches(r);
    n.p = int8_t(n.p + foundoffset);
    // Each position is half a line spacing: with a spacing of 16, position 4 lies 32 above r.sy.
    // Sizes above 2 use the spacing of size 2.
    o.y = r.sy - (linespacing[std::min<int>(r.size, 2)] * n.p) / 2;
    // A linked accidental is moved and recast in place, so only a note without one needs room for
    // a new object.
    if (n.nalink && n.nalink <= lastobject(r) && r.objects[n.nalink].typ == okaccidental) {
        Tobjectrecord &a = r.objects[n.nalink];
        if (foundkind != 0) {
            a.acc.ap = n.p;
            a.y = o.y;
            a.acc.atyp = int8_t(foundkind - 16);
        } else {
            n.nalink = 0;
            a.typ = oknothing; // dropped by the compaction below
        }
    } else if (foundkind != 0 && !addnoteaccidental(score, s, k, int8_t(foundkind - 16))) {
        edit->abandon();
        reportstavefull();
        return enharmonicnone;
    }
    // A sign moved or added in a chord stands clear of the chord's others.
    arrangechordaccidentals(score, s, o.x);
    if (!keepotherpitches(score, s, k, before)) {
        edit->abandon();
        reportstavefull();
        return enharmonicnone;
    }
    // Find the note again after the compaction renumbers the stave.
    const int32_t keep = o.work32;
    // work32 serves as a marker that travels with the record while its index may change; the saved
    // value goes back once the note is found.
    o.work32 = 0x454E4831;
    compactstave(score, session, s, true);
    int moved = k;
    for (int j = 1; j <= lastobject(r); ++j)
        if (r.objects[j].work32 == 0x454E4831) {
            moved = j;
            r.objects[j].work32 = keep;
            break;
        }
    if (int32_t(s) == session.focusstave) {
        session.focusobject = moved;
        getobject(score, s, moved, session.inserttemplate);
    }
    edit->commit(Tedit::redrawnone);
    return enharmonicapplied;
}


// Returns false only when a needed sign finds no room; an unknown stave or an object that is no
// note gives true with nothing changed. It neither opens an edit nor compacts the stave.
bool respellnote(Tscore &score, uint16_t s, int k, char letter, const std::string &accidental)
{
    if (!isstave(score, s)) return true;
    Tstaverecord &r = *score.staves[s];
    if (k < 1 || k > lastobject(r) || r.objects[k].typ != oknote) return true;
    Tobjectrecord &o = r.objects[k];
    const std::array<float, 256> before = notepitches(r);
    // Letters repeat every seven steps, so the shorter way round is taken: A to G is 6 and becomes
    // one step down, G to A is -6 and becomes one step up. A distance of 4 is kept, so A to E goes
    // up.
    int d = letter - noteletter(clefcode(score, s, o.x), o.note.p);
    if (d < -4) d += 7;
    if (d > 4) d -= 7;
    o.note.p = int8_t(o.note.p + d);
    o.y -= (linespacing[std::min<int>(r.size, 2)] * d) / 2;
    // Text that matches none of the signs below stays at 16, so the note gets an explicit natural.
    uint8_t kind = 16;
    if (accidental == "#") kind = 17;
    else if (accidental == "b") kind = 15;
    else if (accidental == "x") kind = 18;
    else if (accidental == "bb") kind = 14;
    else if (accidental == accidentaltext(19)) kind = 19;
    else if (accidental == accidentaltext(20)) kind = 20;
    else if (accidental == accidentaltext(13)) kind = 13;
    else if (accidental == accidentaltext(12)) kind = 12;
    const uint8_t a = o.note.nalink;
    if (a && a <= lastobject(r) && r.objects[a].typ == okaccidental) {
        r.objects[a].acc.ap = o.note.p;
        r.objects[a].y = o.y;
        r.objects[a].acc.atyp = int8_t(kind - 16);
    } else if (!addnoteaccidental(score, s, k, int8_t(kind - 16))) {
        reportstavefull();
        return false;
    }
    arrangechordaccidentals(score, s, o.x);
    if (!keepotherpitches(score, s, k, before)) {
        reportstavefull();
        return false;
    }
    // Comes last, so that the stored pitches take in the signs added above.
    setstavenotepitches(score, s);
    return true;
}

bool addnoteaccidental(Tscore &score, uint16_t s, int k, int8_t atyp)
{
    if (!isstave(score, s)) return false;
    Tstaverecord &r = *score.staves[s];
    // A full stave takes no more objects: the note keeps its spelling's
    // pitch but shows no accidental.
    if (r.nobj >= maxobjects) return false;
    // The sign goes to the end of the stave, not before its note; walkstavepitches allows for that
    // through nalink. k is not checked here, so the caller must pass the index of a note.
    const int a = ++r.nobj;
    Tobjectrecord &acc = r.objects[a];
    initobjectrecord(acc);
    acc.typ = okaccidental;
    acc.acc.atyp = atyp;
    acc.acc.ap = r.objects[k].note.p;
    acc.x = r.objects[k].x;
    acc.y = r.objects[k].y;
    r.objects[k].note.nalink = uint8_t(a);
    return true;
}

// Calls note for each pitched note in object order, with the clef, the key and the accidental in
// force at its position, 0 for none. A sign holds for its own stave position until the next
// barline, clef or key signature; one at position 2 does not touch a note at 9.
void walkstavepitches(const Tstaverecord &r, const std::function<void(int, uint8_t, int8_t, uint8_t)> &note)
{
    uint8_t clef = 0;
    int8_t key = 0;
    Tforce force{};
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &o = r.objects[j];
        switch (o.typ) {
        case okclef: clef = o.clef.clef; force.fill(0); break;
        case okkeysig: key = o.keysig.ks; force.fill(0); break;
        case okbarline: force.fill(0); break;
        case okaccidental: force[size_t(o.acc.ap + 128)] = uint8_t(o.acc.atyp + 16); break;
        case oknote:
            // The note's own accidental counts even when it was appended
            // after the note and the stave is not compacted yet.
            if (o.note.nalink > j && o.note.nalink <= lastobject(r)
                && r.objects[o.note.nalink].typ == okaccidental) {
                const Taccidentaldata &a = r.objects[o.note.nalink].acc;
                // Stored in force rather than used for this note alone, so later notes on the same
                // position inherit it.
                force[size_t(a.ap + 128)] = uint8_t(a.atyp + 16);
            }
            if (!o.note.rest) note(j, clef, key, forceat(force, o.note.p));
            break;
        case oktimesig: case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline:
        case okcurve: case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okhairpin:
        case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename:
        case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym: break;
        }
    }
}

// Stores the pitches with the stave's transposition r.xpose included, which notepitches leaves
// out.
void setstavenotepitches(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return;
    Tstaverecord &r = *score.staves[s];
    walkstavepitches(r, [&r](int j, uint8_t clef, int8_t key, uint8_t kind) {
        Tnotedata &n = r.objects[j].note;
        n.m = pitchtomidinote(n.p, clef, key, kind, r.xpose, 0);
    });
}

// Tries p, then one step up, then one down, each with kinds 12 to 20 in rising order, and takes
// the first exact match. On success p becomes the position found and the result is the code, -4 to
// 4. On failure p is untouched and the result is 127, which is outside the range of codes.
int8_t findaccidentalforpitch(uint8_t clef, int8_t key, int8_t &p, float target)
{
    for (int off : {0, 1, -1}) {
        const int q = p + off;
        if (q < -127 || q > 127) continue;
        for (uint8_t kind = 12; kind <= 20; ++kind)
            if (pitchtomidinote(int8_t(q), clef, key, kind, 0, 0) == target) {
                p = int8_t(q);
                return int8_t(kind - 16);
            }
    }
    return 127;
}

} // namespace sv
