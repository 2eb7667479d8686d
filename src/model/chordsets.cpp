/*
 * Answers which notes or rests of one stave stand at a given x by scanning its object slots and
 * setting one bit per match, the bit number being the slot number. The single-x queries differ
 * only in the test they hand to one shared scan. The listing of a whole stave sorts its notes by x
 * instead, so it does not rescan for every chord.
 */
#include "model/chordsets.h"

#include "model/score.h"

#include <algorithm>
#include <utility>

namespace sv {

namespace {

// The set is emptied before the null test, so a null record gives an empty set and not stale bits.
// Reading through a const record keeps the scan from claiming slots.
template <typename Test>
void collect(const Tstaverecord *r, Tobjectset &out, Test test)
{
    out.reset();
    if (!r) return;
    const int n = lastobject(*r);
    for (int i = 1; i <= n; ++i)
        if (test(r->objects[i])) out.set(i);
}

// Stave 0 passes this check; an empty table entry gives null, as a number past stavecount does.
const Tstaverecord *staveat(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

bool isnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

} // namespace

void notesatxrecord(const Tstaverecord &r, int32_t x, Tobjectset &out)
{
    collect(&r, out, [x](const Tobjectrecord &o) { return isnote(o) && o.x == x; });
}

std::vector<Tchord> stavechords(const Tstaverecord &r)
{
    std::pair<int32_t, int> notes[objectslots];
    int count = 0;
    const int n = lastobject(r);
    for (int i = 1; i <= n; ++i)
        if (isnote(r.objects[i])) notes[count++] = {r.objects[i].x, i};
    // Pairs sort by x, then slot, which puts the notes of a chord side by side. Slots 1, 2, 3 at x
    // 40, 20, 40 become (20,2), (40,1), (40,3): two chords, {2} and {1,3}.
    std::sort(notes, notes + count);
    std::vector<Tchord> chords;
    chords.reserve(size_t(count));
    for (int k = 0; k < count; ++k) {
        if (chords.empty() || chords.back().x != notes[k].first) chords.push_back({notes[k].first, {}});
        chords.back().notes.set(size_t(notes[k].second));
    }
    return chords;
}

void notesatx(const Tscore &score, uint16_t s, int32_t x, Tobjectset &out)
{
    collect(staveat(score, s), out, [x](const Tobjectrecord &o) { return isnote(o) && o.x == x; });
}

void restsatx(const Tscore &score, uint16_t s, int32_t x, Tobjectset &out)
{
    collect(staveat(score, s), out, [x](const Tobjectrecord &o) { return o.typ == oknote && o.note.rest && o.x == x; });
}

void notesnearx(const Tstaverecord &r, int32_t x, Tobjectset &out)
{
    collect(&r, out, [x](const Tobjectrecord &o) { return isnote(o) && o.x >= x - 10 && o.x <= x + 10; });
}

void notesatxstemrecord(const Tstaverecord &r, int32_t x, uint8_t stem, Tobjectset &out)
{
    collect(&r, out, [x, stem](const Tobjectrecord &o) { return isnote(o) && o.x == x && o.note.s == stem; });
}

void notesatxstem(const Tscore &score, uint16_t s, int32_t x, uint8_t stem, Tobjectset &out)
{
    collect(staveat(score, s), out,
            [x, stem](const Tobjectrecord &o) { return isnote(o) && o.x == x && o.note.s == stem; });
}

void notesatxstep(const Tscore &score, uint16_t s, int32_t x, int8_t step, Tobjectset &out)
{
    const Tstaverecord *r = s >= 1 ? staveat(score, s) : nullptr;
    collect(r, out, [x, step](const Tobjectrecord &o) { return isnote(o) && o.x == x && o.note.p == step; });
}

void notesatxdurations(const Tscore &score, uint16_t s, int32_t x, uint16_t durations, Tobjectset &out)
{
    collect(staveat(score, s), out, [x, durations](const Tobjectrecord &o) {
        // The bound on d must come before the shift, which is undefined for counts of 32 or more.
        // A mask of 0x0C accepts codes 2 and 3.
        return isnote(o) && o.x == x && o.note.d <= 15 && ((durations >> o.note.d) & 1);
    });
}

} // namespace sv
