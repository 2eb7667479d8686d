// The generated score the benchmarks share: eight staves a page, two-stave
// systems whose staves are both named "Piano".
#pragma once

#include "model/common.h"

namespace svbench {

// Raises the count before using it as the index, so objects start at slot 1 and nobj is the index
// of the newest. r.sy must already be set, as the object's y is taken from it.
inline sv::Tobjectrecord &add(sv::Tstaverecord &r, uint8_t kind, int16_t x)
{
    sv::Tobjectrecord &o = r.objects[++r.nobj];
    sv::initobjectkind(o, kind);
    o.x = x;
    o.y = r.sy;
    return o;
}

// Staves of bars of four notes with the odd text, slur and hairpin, as a
// real score has them.
inline void buildgeneratedscore(int count, int objectsperstave = 100)
{
    // Works on the one score kept in namespace sv, not on a document passed in, so each call
    // replaces the score that was there.
    sv::resetscore();
    sv::initscoreoptions(sv::scoreoptions);
    sv::scoreoptions.description = "Benchmark score";
    sv::pagesetup = {8.27, 11.69, 0.5, 0.5, 0.6, 0.6, 0, 0.3, 0.3, false, 0};
    sv::scorefonts[1] = {true, "Arial", 10, 0, 0, 1};
    sv::createstavezero();
    for (int s = 1; s <= count; ++s) {
        sv::Tstaverecord &r = *sv::appendstave();
        r.sy = 100 + (s % 8) * 120;
        r.minx = 25;
        r.maxx = 720;
        r.miny = r.sy - 40;
        r.maxy = r.sy + 40;
        r.pagen = static_cast<uint16_t>(1 + (s - 1) / 8);
        r.lines = 5;
        r.join = s % 2 == 1;
        r.midiU = r.midiD = 1;
        r.sname = "Piano";
        add(r, sv::okclef, 30).clef.clef = s % 2;
        add(r, sv::okkeysig, 50).keysig.ks = 2;
        sv::Tobjectrecord &ts = add(r, sv::oktimesig, 65);
        ts.timesig.top = 4;
        ts.timesig.bot = 4;
        int16_t x = 80;
        // The count includes the three objects added above, so a limit of 3 or less adds no music.
        // With steps of 6 from x 80, up to 110 objects stay within maxx: the last is at 716.
        while (r.nobj < objectsperstave) {
            const int k = r.nobj;
            // Barlines are tested first, so k = 69 gives one although 23 divides it.
            if (k % 5 == 4) {
                add(r, sv::okbarline, x).barline.bn = static_cast<uint16_t>(k / 5);
            } else if (k % 23 == 0) {
                sv::Tobjectrecord &t = add(r, sv::okfulltext, x);
                t.ftext.fstr = "cresc. poco a poco";
                t.ftext.ffnt = 1;
            } else if (k % 31 == 0) {
                sv::Tobjectrecord &h = add(r, sv::okhairpin, x);
                h.hairpin.hwid = 60;
                h.hairpin.high = 8;
            } else {
                sv::Tobjectrecord &n = add(r, sv::oknote, x);
                n.note.p = static_cast<int8_t>(k % 9 - 4);
                n.note.s = 3;
                n.note.d = static_cast<uint8_t>(3 + k % 2);
                // Notes with k from 5 to 8 get bar 1, the number that the barline closing them at
                // k = 9 also carries.
                n.note.bar = static_cast<uint16_t>(k / 5);
                if (k % 2 == 0) n.note.b_rt = static_cast<uint8_t>(k + 2);
                if (k % 2 == 1) n.note.b_lf = static_cast<uint8_t>(k);
            }
            x = static_cast<int16_t>(x + 6);
        }
    }
}

} // namespace svbench
