/*
 * Gives the objects of a stave their time in crotchets by walking them in order with one clock for
 * each of two parts. timestaveobjects does the walk; before it, assignrestvoices settles the stem
 * direction of rests, from which the walk takes the part. istremolonote halves durations, and
 * settimeatx corrects notes already timed when the other part turns out to be later. The results
 * stay in the objects as timepos and voicetag, and timealign.cpp builds its grid from the times.
 */
#include "layout/timepositions.h"

#include "layout/barrests.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/notevalues.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/stems.h"
#include "model/systems.h"
#include "operations/notepitches.h"
#include "operations/queries.h"

#include <algorithm>
#include <cmath>

namespace sv {

// Matches x exactly and takes rests, small notes and both stem directions alike; returns how many
// notes were set.
int32_t settimeatx(Tscore &score, uint16_t s, int32_t x, double time)
{
    Tstaverecord &r = *score.staves[s];
    int32_t n = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote && o.x == x) {
            o.timepos = float(time);
            ++n;
        }
    }
    return n;
}

namespace {

bool istremolonoteseen(const Tscore &score, uint16_t s, uint8_t k, Tobjectset &seen)
{
    const Tstaverecord &r = *score.staves[s];
    // Index 0 ends the beam chain, and an index already seen stops the recursion.
    if (k == 0 || k > lastobject(r) || seen[k]) return false;
    seen[k] = true;
    const Tobjectrecord &o = r.objects[k];
    if (o.typ != oknote) return false;
    if (o.note.btrem) return true;
    Tobjectset chord;
    // One marked note makes the whole chord on its stem a tremolo; failing that, the search goes
    // on to the note that b_rt links to.
    notesatxstem(score, s, o.x, o.note.s, chord);
    for (int j = 1; j < 256; ++j)
        if (chord[j] && r.objects[j].typ == oknote && r.objects[j].note.btrem) return true;
    return o.note.b_rt != 0 && istremolonoteseen(score, s, o.note.b_rt, seen);
}

} // namespace

bool istremolonote(const Tscore &score, uint16_t s, uint8_t k)
{
    Tobjectset seen; // a broken beam chain that loops ends here
    return istremolonoteseen(score, s, k, seen);
}

int32_t assignrestvoices(Tscore &score, uint16_t s)
{
    Tstaverecord &r = *score.staves[s];
    int32_t changes = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &rest = r.objects[i];
        if (!isrest(rest) || !isnotelike(rest)) continue;
        Tobjectset at;
        notesatx(score, s, rest.x, at);
        // The rest is found at its own x too and must not be compared with itself.
        at[i] = false;
        bool up = false, down = false;
        for (int j = 1; j < 256; ++j) {
            if (!at[j] || r.objects[j].note.rest) continue;
            up = up || r.objects[j].note.s == 0;
            down = down || r.objects[j].note.s == 1;
        }
        if (up && down) return changes;
        for (int j = 1; j < 256; ++j) {
            if (!at[j] || r.objects[j].note.rest) continue;
            Tobjectrecord &n = r.objects[j];
            // The one with the smaller y takes stem 0, the upper part, and the other stem 1: a
            // note at y 40 over a rest at y 60 gets 0 and the rest 1. Equal y changes neither.
            if (n.y < rest.y) {
                n.note.s = 0;
                rest.note.s = 1;
                ++changes;
            } else if (n.y > rest.y) {
                rest.note.s = 0;
                n.note.s = 1;
                ++changes;
            }
        }
    }
    return changes;
}

// What result holds depends on reportbars: with 1 the numbers of barlines whose bar has the wrong
// length, with 0 the indices of notes whose voicetag is 3, meaning a single part. The score
// changes as well: barlines may be copied in, and stems, times and tags are rewritten.
void timestaveobjects(Tscore &score, const Tsession &session, uint16_t s, int32_t fromx, int32_t tox, bool smallnotes, uint8_t reportbars,
                      bool fillbars, Tobjectset &result)
{
    result.reset();
    if (fillbars) fillemptybarswithrests(score, session, s, s, false);
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    if (s != first) {
        // The walk needs barlines to bring the parts together, so the first stave's are copied in.
        // They remain after the call; timealign compacts the staves once it is done.
        copybarlinestostave(score, first, s, false);
        compactstave(score, session, s, false);
    }
    // Must come before the walk, which reads a rest's part from its stem direction.
    for (uint16_t t = first; t <= last; ++t)
        if (score.staves[t]) assignrestvoices(score, t);

    Tstaverecord &r = *score.staves[s];
    double barlength = crotchetsperbar(timesigat(score, s, 0));
    // voicetime is where the next note of each part starts. Both clocks begin at 0 wherever fromx
    // lies, so times are relative to the range; a barline exactly at fromx already advances them
    // by one bar.
    double voicetime[2] = {0, 0}, lastdur[2] = {0, 0};
    double laststart = 0, start = 0, barstart = 0;
    int32_t lastx = 0, barcount = 0;
    // Matches neither part, so the first note opens a new column even at x 0.
    uint8_t lastpart = 2;
    bool firstbar = true, twoparts = false;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &o = r.objects[i];
        if (o.x < fromx || o.x > tox) continue;
        switch (o.typ) {
        case okclef: o.timepos = float(std::max(voicetime[0], voicetime[1])); break;
        case oktimesig:
            o.timepos = float(std::max(voicetime[0], voicetime[1]));
            barlength = crotchetsperbar(packedtimesignature(o));
            break;
        case okbarline: {
            ++barcount;
            double t = std::max(voicetime[0], voicetime[1]);
            // Tuplets sum to their bar only within rounding.
            if (std::fabs(t - (barstart + barlength)) < 1e-6) t = barstart + barlength;
            const uint8_t b = o.barline.btyp;
            // The first barline in the range is exempt, which allows an upbeat.
            if (reportbars == 1 && !firstbar && (b == 0 || b == 1 || b == 5) && t != barstart + barlength &&
                barcount < 32)
                result[barcount] = true;
            // A short bar is stretched to its full length and a long one kept: in 4/4 from time 4,
            // parts ending at 7 and 6 both resume at 8, but a part ending at 9 moves the next bar
            // to 9.
            t = std::max(t, barstart + barlength);
            barstart = t;
            voicetime[0] = voicetime[1] = t;
            firstbar = false;
            o.timepos = float(t);
            break;
        }
        case oknote: {
            Tnotedata &n = o.note;
            if (n.nsize != 0 && !smallnotes) {
                // An untimed small note is reported by the voicetag it already carries.
                if (reportbars == 0 && n.voicetag == 3) result[i] = true;
                break;
            }
            // Notes without a plain up or down stem time with the upper part.
            const uint8_t p = n.s == 1 ? 1 : 0;
            double dur = noteduration(n, true);
            if (n.rest && isfullbarrest(score, n)) dur = barlength;
            if (istremolonote(score, s, uint8_t(i))) dur /= 2;
            if (!(o.x == lastx && p == lastpart)) {
                // Once two parts are found the flag stays set to the end of the range. Until then
                // both clocks advance together, so the parts separate from a common time.
                if (!twoparts) twoparts = twopartsat(score, s, o.x, smallnotes);
                if (twoparts) {
                    start = voicetime[p];
                    // Notes at one x should sound together, so the later part wins. If the upper
                    // note started at 1 with length 1 and the lower clock stands at 2, the upper
                    // note moves to 2 and its clock to 3.
                    if (o.x == lastx && p != lastpart && start > laststart) {
                        settimeatx(score, s, o.x, start);
                        voicetime[1 - p] = start + lastdur[1 - p];
                    }
                    voicetime[p] = start + dur;
                    n.voicetag = uint8_t(p + 1);
                } else {
                    start = voicetime[0];
                    voicetime[0] = voicetime[1] = start + dur;
                    n.voicetag = 3;
                }
            } else {
                // Another note of the chord: the part of the note it sounds with.
                n.voicetag = twoparts ? uint8_t(p + 1) : 3;
            }
            o.timepos = float(start);
            // The linked object shares its note's time; the bound guards against a link beyond the
            // last object.
            if (n.nalink != 0 && n.nalink <= lastobject(r)) r.objects[n.nalink].timepos = float(start);
            lastdur[p] = dur;
            lastx = o.x;
            lastpart = p;
            laststart = start;
            if (reportbars == 0 && n.voicetag == 3) result[i] = true;
            break;
        }
        case okkeysig: case okcommontime: case okother: case okaccidental: case oknothing: case okoldtext: case oktie:
        case okline: case okcurve: case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okhairpin:
        case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename:
        case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym: break;
        }
    }
}

} // namespace sv
