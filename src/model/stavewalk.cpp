/*
 * Follows the links inside one stave record: from an accidental on to its note, from a curve
 * anchor back to its head, from a text head through its continuations. Links are slot numbers
 * stored in the record, so they are range-checked before use, and the curve and text walks
 * remember visited slots so that a loop ends. linkaccidentals and objectsurvives also write to the
 * record; the other walks only read it.
 */
#include "model/stavewalk.h"

#include "model/common.h"

#include <algorithm>
#include <bitset>

namespace sv {

namespace {

// A same-stave link that can be followed: inside the object slots.
bool slotlink(int k) { return k >= 1 && k <= 251; }

bool isplainnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

} // namespace

int accidentalnote(const Tstaverecord &st, int i, uint8_t clef)
{
    const int n = lastobject(st);
    if (i < 1 || i > n || st.objects[i].typ != okaccidental) return 0;
    const Tobjectrecord &a = st.objects[i];
    for (int j = i + 1; j <= n; ++j) {
        const Tobjectrecord &o = st.objects[j];
        if (o.typ == okbarline) break;
        if (o.typ == okaccidental && o.acc.ap == a.acc.ap) break;
        // Repeating the clef in force changes no position's pitch, so only a different clef ends
        // the search.
        if (o.typ == okclef && o.clef.clef != clef) break;
        if (isplainnote(o) && o.note.p == a.acc.ap) return j;
    }
    return 0;
}

int linkaccidentals(Tscore &score, uint16_t s)
{
    if (s > score.stavecount || !score.staves[s]) return 0;
    Tstaverecord &st = *score.staves[s];
    const int n = lastobject(st);
    int made = 0;
    uint8_t clef = cleftreble; // a stave reads as treble until its first clef
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &a = st.objects[i];
        if (a.typ == okclef) clef = a.clef.clef;
        // accidentalnote gives 0 for other objects, so each slot can be tried. A second accidental
        // at the same position ends the first one's search, so no note is written twice; a note
        // that none reaches keeps its old link.
        if (const int j = accidentalnote(st, i, clef)) {
            st.objects[j].note.naccid = a.acc.atyp;
            st.objects[j].note.nalink = uint8_t(i);
            ++made;
        }
    }
    return made;
}

uint8_t curvehead(const Tscore &score, uint16_t s, uint8_t k)
{
    if (s > score.stavecount || !score.staves[s]) return k;
    const Tstaverecord &st = *score.staves[s];
    std::bitset<256> seen;
    uint8_t at = k;
    while (true) {
        seen.set(at);
        const uint8_t prev = slotlink(at) ? st.objects[at].curve.c_lf : 0;
        // The range test must come before the slot is read. In a loop of anchors 5 and 3, starting
        // at 5 returns 3 and starting at 3 returns 5.
        if (!slotlink(prev) || st.objects[prev].typ != okcurve || seen.test(prev)) return at;
        at = prev;
    }
}

bool objectsurvives(Tobjectrecord &o, Tstaverecord &r)
{
    bool live = true;
    switch (o.typ) {
    case okbarline:
        live = o.barline.btyp < 9;
        break;
    case oknote: {
        live = o.x >= r.minx && o.x <= r.maxx;
        // A note that stays keeps its links; those below are cut only for one that goes.
        if (live) break;
        Tnotedata &n = o.note;
        auto partner = [&](int k) -> Tnotedata * {
            if (k < 1 || k >= objectslots || r.objects[k].typ != oknote) return nullptr;
            return &r.objects[k].note;
        };
        if (n.t_lf != tieacrosssystem)
            if (Tnotedata *p = partner(n.t_lf)) p->t_rt = 0;
        if (n.t_rt != tieacrosssystem)
            if (Tnotedata *p = partner(n.t_rt)) p->t_lf = 0;
        // A beam link flagged as crossing to the stave above or below names
        // a note there, not the note with that index here.
        if (!n.boup && !n.bodn)
            if (Tnotedata *p = partner(n.b_rt)) p->b_lf = 0;
        if (!n.b_bup && !n.b_bdn)
            if (Tnotedata *p = partner(n.b_lf)) p->b_rt = 0;
        break;
    }
    case oknothing:
    case oktie:
        live = false;
        break;
    case okcurve:
        // One remaining link is enough; an anchor with neither neighbour goes.
        live = o.curve.c_rt != 0 || o.curve.c_lf != 0;
        break;
    case okhairpin:
    case okhairpinend:
        live = o.hairpin.hwid != 0;
        break;
    case okdrawobject:
        live = o.draw.dtyp < 4;
        break;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okother: case okaccidental: case okoldtext:
    case okline: case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okslur: case okheadertext:
    case okfootertext: case okfulltext: case okstavename: case okarc: case oktempo: case okpatch: case okothersym:
        break;
    }
    // Applies to every type, also those the switch always keeps.
    if (o.x < -100) live = false;
    return live;
}

std::string textchain(const Tstaverecord &r, int head, std::bitset<256> *pieces)
{
    std::string result;
    if (head < 1 || head > r.nobj || head >= objectslots) return result;
    // The head's type decides which fields are read in every later piece.
    const bool full = r.objects[head].typ == okfulltext;
    std::bitset<256> visited;
    // Each piece is appended once; a link back to a piece already read (a
    // piece linking to itself too) ends the chain.
    for (int k = head; k >= 1 && k <= r.nobj && k < objectslots && !visited.test(k);) {
        visited.set(k);
        if (k != head && pieces) pieces->set(k);
        const Tobjectrecord &o = r.objects[k];
        result += full ? o.ftext.fstr.view() : o.text.text.view();
        k = full ? o.ftext.flink : o.text.link;
        // Pieces of 200 and 100 characters make 300, which is then cut to 255; pieces after that
        // are neither read nor entered in pieces.
        if (result.size() >= 255) break;
    }
    if (result.size() > 255) result.resize(255);
    return result;
}

} // namespace sv
