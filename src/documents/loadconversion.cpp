/*
 * Brings scores from older files up to the present form in memory. updateearlyversion handles the
 * earliest ones whole: duplicates, the texts of stave 0, stave defaults, then each object in turn.
 * convertbyversion moves, renumbers or drops symbols for versions below 602 on a range of staves,
 * and the remaining routines fill in or mend multirest counts, page numbers and curve links. Notes
 * and curves name each other by object number, so an unwanted object is blanked where it stands
 * instead of being taken out in the middle of a pass.
 */
#include "documents/loadconversion.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/session.h"
#include "model/staves.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <string>

namespace sv {

namespace {

// Rests are oknote objects as well, told apart by a flag; the chord and stem searches below must
// not take them for notes.
bool isnoteobject(const Tobjectrecord &o)
{
    return o.typ == oknote && !o.note.rest;
}

// An old two-line time signature: this object holds the lower figure one
// line below; the upper figures are digit objects on the stave's line.
void joinoldtimesignature(Tstaverecord &r, int k)
{
    Tobjectrecord &o = r.objects[k];
    uint8_t denominator = 0;
    // The figure is the symbol number less 8, so 12 stands for 4, and 18 is the one case for 16.
    // Any other symbol leaves the denominator 0, and both figures are then stored as 0.
    if (o.sy >= 9 && o.sy <= 17) denominator = uint8_t(o.sy - 8);
    else if (o.sy == 18) denominator = 16;
    uint32_t code = 0;
    if (denominator != 0) {
        uint32_t numerator = 0;
        // Digits are joined in object order: symbols 9 and 10 above a lower 16 give 12/8. They
        // must lie on the stave's line, from 16 left to 8 right of this object. The break relies
        // on the objects being sorted by x.
        for (int i = 1; i <= lastobject(r); ++i) {
            Tobjectrecord &d = r.objects[i];
            if (d.x > o.x + 16) break;
            if (i == k || d.typ != oktimesig || d.y != r.sy || d.x < o.x - 16 || d.x > o.x + 8) continue;
            numerator = numerator * 10 + uint32_t(std::max(0, d.sy - 8));
            // The digit now lives in the joined object; left in place it would remain as a time
            // signature of its own.
            initobjectrecord(d);
        }
        // The upper figure has one byte, so a longer row of digits is held at 255 instead of
        // wrapping round.
        code = timesigcode(uint8_t(std::min<uint32_t>(numerator, 255)), denominator);
    }
    o.timesig.top = uint8_t(code & 0xFF);
    o.timesig.bot = uint8_t((code >> 8) & 0xFF);
    o.timesig.fig1 = false;
    o.timesig.spec = 0;
    // The joined object moves up from the lower figure's place to the stave's line.
    o.y = r.sy;
}

void convertoldtext(Ttextdata &t)
{
    // Clears bits 4 and 5 and keeps the other attributes.
    t.tatt = uint8_t(t.tatt & ~0x30);
    std::string text = t.text;
    for (char &c : text) {
        switch (uint8_t(c)) {
        case 141: c = 29; break;
        case 142: c = 28; break;
        case 143: c = 27; break;
        default: break;
        }
    }
    t.text = text;
}

// Has to be called in object order within a stave, with firstkey true at the start: the first key
// signature has none before it to cancel, so it gets no naturals, and later ones follow the
// score's setting.
void updateearlyobject(Tscore &score, uint16_t s, int k, bool &firstkey)
{
    Tstaverecord &r = *score.staves[s];
    Tobjectrecord &o = r.objects[k];
    o.weight = 0;
    o.gaset = 0;
    o.slots = 0;
    switch (o.typ) {
    case okclef:
        o.clef.up8 = false;
        o.clef.dn8 = false;
        break;
    case okkeysig:
        o.keysig.nat = firstkey ? false : score.naturalsinkeychange;
        firstkey = false;
        break;
    case oktimesig:
        // Just the lower figure, 16 below the stave's line, starts the joining; the upper digits
        // are collected from there.
        if (o.y == r.sy + 16) joinoldtimesignature(r, k);
        break;
    case okbarline:
        o.barline.fbn = 0;
        o.barline.bn = 0;
        o.barline.show = false;
        break;
    case oknote:
        convertearlynote(score, s, k);
        break;
    case okaccidental:
        o.acc.abrk = false;
        o.acc.datx = 0;
        break;
    case okline:
        o.line.ltyp = o.line.seg = o.line.gap = o.line.leg = o.line.legdir = 0;
        break;
    case okcurve:
        o.curve.catt = uint8_t(o.curve.catt & ~2);
        if (o.curve.cgrad == 0) o.curve.cgrad = 90;
        break;
    case oksymbol:
        // y grows downwards, so symbol 74 goes 6 left and 9 down, and 76 goes 3 right and 25 up.
        if (o.sy == 71 || o.sy == 73) {
            o.x = int16_t(o.x - 6);
            o.y += 8;
        } else if (o.sy == 74) {
            o.x = int16_t(o.x - 6);
            o.y += 9;
        } else if (o.sy == 76) {
            o.x = int16_t(o.x + 3);
            o.y -= 25;
        }
        break;
    case okarpeggiando:
        o.arpeggio.aup = false;
        o.arpeggio.adn = false;
        break;
    case oktext:
    case okheadertext:
    case okfootertext:
        convertoldtext(o.text);
        break;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okdynamic:
    case okhairpin: case okdrawobject: case okslur: case okfulltext: case okstavename: case okarc:
    case oktempo: case okhairpinend: case okpatch: case okothersym:
        break;
    }
}

// Header and footer texts of early files are plain texts on stave 0,
// told apart by their height on the page.
void sortstavezerotexts(Tscore &score, const Tsession &session)
{
    if (!score.staves[0] || score.staves[0]->nobj == 0) return;
    Tstaverecord &r = *score.staves[0];
    // Page measures are in inches and become pixels here. A page 11 inches high with its four
    // margins at 0.5 and 100 pixels an inch gives h 50, f 50 and b 900: texts above 50 are
    // headers, those from 950 to 1000 footers, and the rest are blanked.
    const int32_t h = int32_t(roundeven(score.pagesetup.headm * score.pixelsperinch));
    const int32_t f = int32_t(roundeven(score.pagesetup.footm * score.pixelsperinch));
    const int32_t b = int32_t(roundeven((score.pagesetup.height - score.pagesetup.topm - score.pagesetup.botm -
                                         score.pagesetup.footm - score.pagesetup.headm) *
                                        score.pixelsperinch));
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ != oktext) continue;
        if (o.y < h) {
            o.typ = okheadertext;
        } else if (o.y >= h + b && o.y <= h + b + f) {
            o.typ = okfootertext;
            // A footer's height is counted from the top of the footer area, so 960 becomes 10 in
            // that example.
            o.y -= h + b;
        } else {
            initobjectrecord(o);
        }
    }
    // Comes after the loop, which walks the objects by number.
    compactstave(score, session, 0, true);
}

} // namespace

// Numerator in the low byte, denominator in the next: 3/4 is 3 + 4 * 256 = 1027.
uint32_t timesigcode(uint8_t numerator, uint8_t denominator)
{
    return uint32_t(numerator) | uint32_t(denominator) << 8;
}

// A denominator of 1 also sets bit 16, so 4/1 is 4 + 256 + 65536 = 65796.
uint32_t timesigcodefig(uint8_t numerator, uint8_t denominator)
{
    return timesigcode(numerator, denominator) | (denominator == 1 ? 1u << 16 : 0u);
}

// Settles stem, length and place from the neighbouring notes first, then translates the old head
// number, which depends on the final length and on the beam links. It must run once for a note: an
// old head 4 can become 2, which a second run would take for an old 2. Numbers outside the stave's
// objects, and rests, are left alone.
void convertearlynote(Tscore &score, uint16_t s, int k)
{
    if (!isstave(score, s)) return;
    Tstaverecord &r = *score.staves[s];
    if (k < 1 || k > lastobject(r) || !isnoteobject(r.objects[k])) return;
    Tobjectrecord &o = r.objects[k];
    Tnotedata &n = o.note;
    const int last = lastobject(r);
    // Neighbours are matched against the place the note had in the file, as o.x may change on the
    // way.
    const int32_t oldx = o.x;

    // A note with d below 2 takes its side from the first note with d above 1 at the same x or up
    // to 10 to the left: s is 1 when that note's p is equal or higher, otherwise 0.
    if (n.d < 2) {
        for (int j = 1; j <= last; ++j) {
            const Tobjectrecord &e = r.objects[j];
            if (j == k || !isnoteobject(e) || e.note.d <= 1 || !(e.x <= oldx && oldx <= e.x + 10)) continue;
            n.s = e.note.p >= n.p ? 1 : 0;
            break;
        }
    }
    if (n.s == 3) fixstemdirection(n);
    // An s of 2 means undecided: the note takes side, length and x from a note one step away,
    // which lies up to 10 to the right if its s is 1, or up to 10 to the left if it is 0. The loop
    // does not stop at a match, so the last one counts.
    if (n.s == 2) {
        for (int j = 1; j <= last; ++j) {
            const Tobjectrecord &e = r.objects[j];
            if (j == k || !isnoteobject(e) || std::abs(e.note.p - n.p) != 1) continue;
            const bool down = e.note.s == 1 && e.x - 10 <= oldx && oldx <= e.x;
            const bool up = e.note.s == 0 && e.x <= oldx && oldx <= e.x + 10;
            if (!down && !up) continue;
            n.s = e.note.s;
            n.d = e.note.d;
            o.x = e.x;
        }
    }
    // Notes of one chord, on the same side and within 4 of the old x, share the greatest d among
    // them.
    for (int j = 1; j <= last; ++j) {
        const Tobjectrecord &e = r.objects[j];
        if (isnoteobject(e) && e.note.s == n.s && std::abs(e.x - oldx) <= 4) n.d = std::max(n.d, e.note.d);
    }
    // Where a note with s 0 one step higher stands up to 10 to the left, this note moves to its x,
    // and the notes with s 1 at the same x move along so that the chord stays together.
    if (n.s == 1) {
        for (int j = 1; j <= last; ++j) {
            const Tobjectrecord &e = r.objects[j];
            if (j == k || !isnoteobject(e) || e.note.s != 0 || e.note.p != n.p + 1 || e.x < o.x - 10 || e.x > o.x)
                continue;
            // Copied first, because the loop below also moves this very note and would then
            // compare with a changed x.
            const int16_t from = o.x, to = e.x;
            for (int i = 1; i <= last; ++i) {
                Tobjectrecord &m = r.objects[i];
                if (isnoteobject(m) && m.note.s == 1 && m.x == from) m.x = to;
            }
            break;
        }
    }
    // A beam link to the right holds just when the other note links back: note 7 naming 9 needs
    // object 9 to be a note whose b_lf is 7. This goes before the test for beamed, which a dead
    // link would make true.
    if (n.b_rt != 0) {
        const int p = n.b_rt;
        if (p > last || !isnoteobject(r.objects[p]) || r.objects[p].note.b_lf != k) n.b_rt = 0;
    }

    const bool beamed = n.b_lf != 0 || n.b_rt != 0;
    const uint8_t d = n.d;
    // The old head number also told of tremolo and size; these now have fields of their own. Old
    // head 2 with d 6 gives three bars (6 - 3) when beamed, and head 3 when not. Numbers above 4
    // are kept as they are.
    switch (n.head) {
    case 0:
    case 1:
        n.nsize = n.head;
        n.head = 0;
        n.tbars = 0;
        n.btrem = false;
        n.strem = false;
        break;
    case 2:
        n.head = 0;
        n.btrem = beamed;
        n.tbars = 0;
        n.strem = false;
        if (d >= 1 && d <= 3) {
            n.tbars = 1;
            n.strem = true;
        } else if (d == 4) {
            n.nsize = 5;
        } else if (d >= 5 && d <= 7) {
            if (beamed) n.tbars = uint8_t(d - 3);
            else n.head = 3;
        }
        break;
    case 3:
        n.head = 0;
        n.btrem = beamed;
        n.tbars = 0;
        n.strem = false;
        if (d >= 1 && d <= 3) {
            n.tbars = 2;
            n.strem = true;
        } else if (d >= 4 && d <= 7) {
            if (beamed) n.tbars = uint8_t(d - 3);
            else n.showtail = false;
        }
        break;
    case 4:
        n.head = d == 1 || d == 2 ? 2 : 1;
        n.tbars = 0;
        n.btrem = false;
        n.strem = false;
        n.nsize = 0;
        break;
    default:
        break;
    }
    n.flatb = false;
    n.dm = 0;
    n.bar = 0;
    n.xautosh = false;
    n.b_bup = n.b_bdn = n.boup = n.bodn = false;
    n.singleb = false;
    n.validated = false;
    n.nwork = 0;
}


// The order matters: duplicates are looked for before anything is converted, so that a doubled
// note does not act as its own neighbour. Each stave's objects are then converted, and the staves
// are compacted last.
void updateearlyversion(Tscore &score, const Tsession &session, bool shownotice)
{
    if (shownotice) uihooks().showflash(loadstr(msgconverting));
    uihooks().startreport("!Problems discovered in input file");
    uihooks().setreportfixedpitch(false);
    uihooks().setreportfontsize(10);
    int count = 0;
    for (uint32_t s = 0; s <= score.stavecount; ++s)
        if (score.staves[s]) count += findduplicateobjects(score, uint16_t(s), true, true);
    uihooks().addreportline(std::to_string(count) + " duplicated objects found.");
    // The box comes up whenever duplicates were found, even without shownotice, which governs just
    // the flash; the report is shown if the user says yes.
    if (count > 0
        && showmessagebox("Updating from early version", loadstr(msgduplicatesdeleted), mtwarning, mbyes | mbno)
               == mryes)
        uihooks().showreport();

    sortstavezerotexts(score, session);
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        r.midiU = r.midiD = 0;
        r.invisible = false;
        r.lines = 5;
        r.size = 0;
        r.ossia = false;
        r.xpose = 0;
        r.inrange = true;
        r.twoparts = false;
        // Starts anew for each stave, as each has its own first key signature.
        bool firstkey = true;
        for (int k = 1; k <= lastobject(r); ++k) updateearlyobject(score, uint16_t(s), k, firstkey);
    }
    // A separate pass after the conversion, which finds beam partners by object number.
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s]) compactstave(score, session, uint16_t(s), true);
}

// Version 600 gets both parts, other versions below 602 just the second, and from 602 on nothing
// is changed. The shifts are relative, so a second run over the same staves would move the symbols
// again.
void convertbyversion(Tscore &score, int version, uint16_t first, uint16_t last)
{
    if (version == 600) {
        // The counter is wider than last: a 16-bit one would wrap round at 65535 and the loop
        // would not end.
        for (uint32_t s = first; s <= last; ++s) {
            if (!isstave(score, uint16_t(s))) continue;
            Tstaverecord &r = *score.staves[s];
            for (int k = 1; k <= lastobject(r); ++k)
                if (r.objects[k].typ == okbarline && r.objects[k].barline.btyp == 3)
                    r.objects[k].x = int16_t(r.objects[k].x + 5);
        }
    }
    if (version >= 602) return;
    for (uint32_t s = first; s <= last; ++s) {
        if (!isstave(score, uint16_t(s))) continue;
        Tstaverecord &r = *score.staves[s];
        const int spacing = stavespacing(score, uint16_t(s));
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            // Such a rest goes up one line spacing, which is two steps of p.
            if (o.typ == oknote && o.note.rest && o.note.d == 5 && o.note.nsize == 0) {
                o.y -= spacing;
                o.note.p = int8_t(o.note.p + 2);
                continue;
            }
            if (o.typ != oksymbol) continue;
            // Chosen by the old number and done once, so a symbol turned from 5 into 4 is not
            // looked up again as 4. The long list of numbers is blanked, not renumbered.
            switch (o.sy) {
            case 1: o.sy = 0; o.y -= 8; break;
            case 54: o.y -= 8; break;
            case 5: o.sy = 4; o.y -= 8; break;
            case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88:
            case 93: case 94: case 98: case 99: case 100: case 101: case 102:
            case 109: case 120: case 243:
                initobjectrecord(o);
                break;
            case 165: o.sy = 146; o.y += 31; break;
            case 216: o.sy = 104; o.y -= 1; break;
            case 235: o.y -= 4; break;
            default: break;
            }
        }
    }
}


// Keeps the bar count of each symbol 137 in its spare field, as multirestbars gives it at this
// moment.
void cachemultirestcounts(Tscore &score, uint16_t s)
{
    if (s > score.stavecount || !score.staves[s]) return;
    Tstaverecord &r = *score.staves[s];
    const int n = lastobject(r);
    for (int k = 1; k <= n; ++k)
        if (r.objects[k].typ == oksymbol && r.objects[k].sy == 137) r.objects[k].spare = multirestbars(score, s, k);
}

// Closes gaps in the page numbers: staves on pages 1, 1, 3, 3, 5 come out on 1, 1, 2, 2, 3. A new
// page starts where the old number rises above the highest one met so far, so a number that falls
// back stays on the current page. True when a stave was changed.
bool mendpagenumbers(Tscore &score)
{
    bool changed = false;
    uint32_t oldpage = 0, newpage = 0;
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        // A stave joined to the one before stays on that one's page, even if its own number is
        // higher.
        const bool joined = s > 1 && score.staves[s - 1] && score.staves[s - 1]->join;
        if (!joined && r.pagen > oldpage) ++newpage;
        // Works on the old number, so it has to come before pagen is overwritten.
        oldpage = std::max<uint32_t>(oldpage, r.pagen);
        if (r.pagen != newpage) {
            r.pagen = uint16_t(newpage);
            changed = true;
        }
    }
    return changed;
}


// Follows each curve's chain to the right and to the left until a link of 0 ends it. When a chain
// breaks, the curves met on the way are blanked: if 4 leads to 6 and 6 to 9, which is no curve,
// both 4 and 6 go. True when any stave lost curves this way.
bool checkcurvelinks(Tscore &score, uint16_t first, uint16_t last)
{
    bool anybad = false;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        const int n = lastobject(r);
        std::bitset<256> bad;
        for (int k = 1; k <= n; ++k) {
            if (r.objects[k].typ != okcurve) continue;
            for (const bool right : {true, false}) {
                std::bitset<256> met;
                met.set(size_t(k));
                bool broken = false;
                for (int at = k;;) {
                    const int next = right ? r.objects[at].curve.c_rt : r.objects[at].curve.c_lf;
                    if (next == 0) break;
                    // The number is compared with n before it is used as an index. A curve already
                    // met means the chain runs in a circle, and without that test the walk would
                    // not end.
                    if (next > n || r.objects[next].typ != okcurve || met.test(size_t(next))) {
                        broken = true;
                        break;
                    }
                    met.set(size_t(next));
                    at = next;
                }
                if (broken) bad |= met;
            }
        }
        if (bad.none()) continue;
        anybad = true;
        // Blanked after the walks from every curve of the stave are done, since clearing one
        // earlier would change the chains still to be followed.
        for (int k = 1; k <= n; ++k)
            if (bad.test(size_t(k))) initobjectrecord(r.objects[k]);
    }
    return anybad;
}



} // namespace sv
