/*
 * Tidies a range of staves by dropping needless accidentals, centring lyric hyphens, and placing
 * systems and the separators between them. The passes mostly clamp their range first and return a
 * count, which tidyscore adds up to choose between committing and withdrawing its one edit.
 * Separators are remembered through the hadseparator flag of the stave above the gap: deleting
 * sets it, and placing can read it back. spacesystemsevenly depends on this, as it deletes the
 * separators, moves the systems and then puts them back.
 */
#include "layout/tidytools.h"

#include "layout/pagination.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/objectgroups.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/stavewalk.h"
#include "model/systems.h"
#include "model/textmeasure.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/accidentals.h"
#include "operations/notepitches.h"
#include "operations/playbackprep.h"
#include "operations/queries.h"
#include "operations/staveservices.h"
#include "services/mydialoglib.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace sv {

namespace {

Tstaverecord *stavep(Tscore &score, int s) { return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr; }

bool islyric(const Tobjectrecord &o) { return o.typ == okfulltext && o.ttyp == 1; }

// The font comes from o but the text is passed apart, so one hyphen can be measured in its own
// font.
int lyricwidth(const Tscore &score, const Tobjectrecord &o, const std::string &text)
{
    return musictextwidth(scorefontfont(score.scorefonts[o.ftext.ffnt]), text);
}

// One system of a page.
struct Pagesystem {
    uint16_t first, last;
    // Taken from the extents when the list is made; a later shift of the staves does not change
    // them.
    int32_t top, bottom;
    int count;
};

// A system belongs to the page of its first stave. The list runs in stave order.
std::vector<Pagesystem> pagesystems(const Tscore &score, uint16_t page)
{
    std::vector<Pagesystem> list;
    for (int s = 1; s <= score.stavecount; ++s) {
        if (score.staves[s]->pagen != page || !isfirstofsystem(score, uint16_t(s))) continue;
        const uint16_t l = laststaveofsystem(score, uint16_t(s));
        list.push_back({uint16_t(s), l, score.staves[s]->miny, score.staves[l]->maxy, l - s + 1});
    }
    return list;
}

// Gives whole pages, so callers also reach systems that share a page with the range but lie
// outside it.
void pagerange(const Tscore &score, uint16_t first, uint16_t last, uint16_t &from, uint16_t &to)
{
    from = score.staves[first]->pagen;
    to = score.staves[last]->pagen;
    if (to < from) std::swap(from, to);
}

// Clamps the range in place: 0 to 99 in a score of 12 staves becomes 1 to 12. False means that
// nothing is left, as with an empty score or a first stave past the last.
bool validrange(Tscore &score, uint16_t &first, uint16_t &last)
{
    if (score.stavecount == 0) return false;
    first = std::max<uint16_t>(first, 1);
    last = std::min<uint16_t>(last, score.stavecount);
    return first <= last;
}

} // namespace

// Finds signs that change nothing, because the same sign is in force on their line or a tie brings
// the pitch along, and deletes them. Returns how many went.
int removeredundantaccidentals(Tdocument &doc, const Tsession &session, uint16_t s)
{
    Tscore &score = doc.score;
    Tstaverecord *r = stavep(score, s);
    if (!r) return 0;
    // The walk runs on the stave with its system's barlines added, so that
    // bars are known on every stave; the stave itself is left as it was.
    const auto original = std::make_unique<Tstaverecord>(*r);
    // Each object carries its own index, since adding barlines and compacting may move it.
    // Findings are recorded by this tag and so fit the restored stave.
    for (int i = 1; i <= lastobject(*r); ++i) r->objects[i].work32 = i;
    const uint16_t head = firststaveofsystem(score, s);
    if (head != s) {
        const int before = r->nobj;
        copybarlines(*score.staves[head], *r, false);
        // Barlines copied from the system's first stave get tag 0, which is no index of the
        // original.
        for (int i = before + 1; i <= lastobject(*r); ++i) r->objects[i].work32 = 0;
        compactstave(score, session, s, false);
    }
    std::set<int> redundant; // indices of the original stave
    // Holds one entry per line, shifted by 128 so that a position from -128 to 127 becomes 0 to
    // 255. Zero means no sign, and kinds are stored as atyp + 16 so that type 0 differs from it.
    std::array<int, 256> inforce{};
    std::map<int, int> before;   // accidental -> kind in force on its line before it
    std::map<int, int> sounded;  // note -> kind in force on its line
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        // A barline ends the effect of the signs before it, and a new clef or key signature gives
        // the lines other meanings.
        if (o.typ == okclef || o.typ == okkeysig || o.typ == okbarline) {
            inforce.fill(0);
        } else if (o.typ == okaccidental) {
            const int kind = o.acc.atyp + 16;
            int &held = inforce[std::size_t(o.acc.ap + 128)];
            before[i] = held;
            // The second of two equal signs on a line is redundant, but not after a different one
            // has come between. A sign with abrk set is kept even when it repeats.
            if (held == kind && !o.acc.abrk) redundant.insert(o.work32);
            else held = kind;
        } else if (o.typ == oknote && !o.note.rest) {
            // A note's own sign stands before it in the walk, so this is the kind the note is
            // heard with.
            sounded[i] = inforce[std::size_t(o.note.p + 128)];
            if (o.note.t_lf == 0 || o.note.nalink == 0) continue;
            const Tobjectrecord &a = r->objects[o.note.nalink];
            if (a.typ != okaccidental || a.acc.abrk) continue;
            // Without its sign the note takes the pitch of the note it is
            // tied from only when no other sign stands on its line in the
            // bar; that must be the pitch it has with the sign.
            const int kind = a.acc.atyp + 16, earlier = before.count(o.note.nalink) ? before[o.note.nalink] : 0;
            const int from = o.note.t_lf;
            bool same = false;
            // The note it is tied from stands in the system before and cannot be looked at here,
            // so a clear line in this bar is enough, provided that there is a system before.
            if (from == tieacrosssystem)
                same = earlier == 0 && head != 1;
            else if (from < i && r->objects[from].typ == oknote && r->objects[from].note.p == o.note.p)
                same = (earlier == 0 || earlier == kind) && sounded[from] == kind;
            // An example is a sharp note tied over a barline to a note with its own sharp: the
            // barline cleared the line, the first note sounded sharp, so the second sign can go.
            if (same) redundant.insert(a.work32);
        }
    }
    *r = *original;
    // The stave is back in its original order, where tag 0 points to no object.
    redundant.erase(0);
    // A grace heard with its note only across the room the note's sign
    // takes would fall silent without it.
    for (int g = 1; g <= lastobject(*r); ++g) {
        const Tobjectrecord &grace = r->objects[g];
        if (!isnote(grace) || grace.note.nsize != 1) continue;
        const int k = gracetarget(*r, g);
        if (!k || !redundant.count(r->objects[k].note.nalink)) continue;
        // Works on a copy without the sign to see whether the grace still reaches its note; if it
        // does so with the sign alone, the sign stays.
        Tobjectrecord bare = r->objects[k];
        bare.note.nalink = 0;
        if (gracereaches(grace, r->objects[k]) && !gracereaches(grace, bare)) redundant.erase(r->objects[k].note.nalink);
    }
    if (redundant.empty()) return 0;

    // Opened after the stave was restored and something was found, so the borrowed barlines never
    // enter the edit and a stave without findings makes none.
    Tedit edit(doc, s);
    Tobjectset set;
    for (int i : redundant) set.set(std::size_t(i));
    // nalink is an object index, so links to doomed signs are cleared before the deletion
    // renumbers the objects. Index 0 is not in the set, and notes without a sign pass untouched.
    for (int i = 1; i <= lastobject(*r); ++i) {
        Tobjectrecord &o = r->objects[i];
        if (isnotelike(o) && o.typ == oknote && set.test(o.note.nalink)) o.note.nalink = 0;
    }
    deleteobjectset(score, session, s, set);
    edit.commit(Tedit::redrawnone);
    return int(redundant.size());
}

// Spreads the hyphens between two words of a lyric line evenly over the space there, and returns
// how many moved.
int tidylyrichyphens(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    if (!validrange(score, first, last)) return 0;
    int total = 0;
    for (int s = first; s <= last; ++s) {
        Tstaverecord &r = *score.staves[s];
        std::set<int32_t> lines;
        for (int i = 1; i <= lastobject(r); ++i)
            if (islyric(r.objects[i])) lines.insert(r.objects[i].y);
        int moved = 0;
        for (int32_t y : lines) {
            std::vector<int> pending;
            std::optional<int32_t> previousend;
            for (int i = 1; i <= lastobject(r); ++i) {
                Tobjectrecord &o = r.objects[i];
                // Lyrics within 1 of y count as the same line, so slightly uneven words are still
                // taken together.
                if (!islyric(o) || std::abs(o.y - y) > 1) continue;
                const std::string text = o.ftext.fstr.str();
                // A run such as "---" becomes a single hyphen, which then takes part in the
                // spacing.
                if (!text.empty() && text.find_first_not_of('-') == std::string::npos) o.ftext.fstr = "-";
                if (o.ftext.fstr.view() == "-") {
                    pending.push_back(i);
                    continue;
                }
                // Hyphens before the first word have nothing on their left to be measured from and
                // stay where they are; so do those after the last word.
                if (!pending.empty() && previousend) {
                    const int j = int(pending.size());
                    const int w = lyricwidth(score, r.objects[pending[0]], "-");
                    // Hyphens and words get equal gaps. From 100 to a word at 160, two hyphens 6
                    // wide leave 48 / 3 = 16, so they go to 116 and 138.
                    const int32_t gap = (o.x - *previousend - j * w) / (j + 1);
                    for (int k = 1; k <= j; ++k) {
                        Tobjectrecord &h = r.objects[pending[std::size_t(k - 1)]];
                        const int32_t x = *previousend + k * gap + (k - 1) * w;
                        if (h.x != x) {
                            h.x = int16_t(x);
                            ++moved;
                        }
                    }
                }
                // Emptied even when nothing was placed, or leading hyphens would be carried into
                // the next space.
                pending.clear();
                previousend = o.x + lyricwidth(score, o, text);
            }
        }
        if (moved) compactstave(score, session, uint16_t(s), false);
        total += moved;
    }
    return total;
}

// Deletes the separators near the left end of each stave and notes on the stave above each gap
// that there was one.
int deletesystemseparators(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    if (!validrange(score, first, last)) return 0;
    int deleted = 0;
    for (int s = first; s <= last; ++s) {
        Tstaverecord &r = *score.staves[s];
        Tobjectset set;
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ != oksymbol || o.x - r.minx > 100) continue;
            // The older symbol must meet tighter limits, nearer to the left end and clear of the
            // stave's sy, to be taken for a separator.
            const bool separator = o.sy == separatorsymbol ||
                                   (o.sy == oldseparatorsymbol && o.x - r.minx < 40 && std::abs(o.y - r.sy) > 16);
            if (!separator) continue;
            set.set(std::size_t(i));
            // y grows downwards, so a larger y lies below this stave and the gap is its own.
            // Otherwise the gap belongs to the stave before, which stave 1 does not have.
            if (o.y > r.sy) r.hadseparator = true;
            else if (s > 1) score.staves[s - 1]->hadseparator = true;
        }
        if (set.none()) continue;
        deleted += int(set.count());
        deleteobjectset(score, session, uint16_t(s), set);
    }
    return deleted;
}

// With keep, separators return where hadseparator says; without it they go between neighbours that
// both have more than three staves, so 4 and 4 get one while 4 and 3 do not.
int placesystemseparators(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool keep)
{
    if (!validrange(score, first, last)) return 0;
    // Has to come first: it takes away separators that would be doubled and sets the flags read
    // below.
    deletesystemseparators(score, session, first, last);
    uint16_t from, to;
    pagerange(score, first, last, from, to);
    int placed = 0;
    for (int page = from; page <= to; ++page) {
        const std::vector<Pagesystem> list = pagesystems(score, uint16_t(page));
        // Written as k + 1 < size because size - 1 would wrap round on a page without systems.
        for (std::size_t k = 0; k + 1 < list.size(); ++k) {
            const Pagesystem &a = list[k], &b = list[k + 1];
            Tstaverecord &end = *score.staves[a.last];
            const bool wanted = keep ? end.hadseparator : a.count > 3 && b.count > 3;
            if (!wanted) continue;
            if (end.nobj < 249) {
                const Tstaverecord &next = *score.staves[b.first];
                Tobjectrecord &o = end.objects[++end.nobj];
                initobjectkind(o, oksymbol);
                o.sy = separatorsymbol;
                o.x = std::min(end.minx, next.minx);
                // Starts halfway between the facing staves, 250 for sy 200 and 300, and is then
                // corrected for the symbol's box.
                o.y = (end.sy + next.sy) / 2 + symbolboxes[separatorsymbol].top - 31;
                ++placed;
            }
            compactstave(score, session, a.last, true);
        }
    }
    return placed;
}

int spacesystemsevenly(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    if (!validrange(score, first, last)) return 0;
    // Old flags are cleared so that the ones read at the end come from the separators deleted
    // next.
    for (int s = first; s <= last; ++s) score.staves[s]->hadseparator = false;
    deletesystemseparators(score, session, first, last);
    uint16_t from, to;
    pagerange(score, first, last, from, to);
    const int32_t height = pageimageheight(score);
    int pages = 0;
    for (int page = from; page <= to; ++page) {
        const std::vector<Pagesystem> list = pagesystems(score, uint16_t(page));
        if (list.empty()) continue;
        // The first system keeps its place. What lies below it, less the height of the others, is
        // shared out as one gap per system, the last being the space under the bottom one.
        int32_t free = height - list[0].bottom;
        for (std::size_t k = 1; k < list.size(); ++k) free -= list[k].bottom - list[k].top;
        // A height of 1000, a first bottom at 200 and two more systems of 150 leave 500 / 3 = 166
        // for each gap. On an overfull page the step can be negative, and the systems then
        // overlap.
        const int32_t step = free / int32_t(list.size());
        int32_t bottom = list[0].bottom;
        for (std::size_t k = 1; k < list.size(); ++k) {
            // top is still the position before the move, so dy is the full shift. The whole system
            // moves by it and keeps its inner spacing.
            const int32_t dy = bottom + step - list[k].top;
            for (int s = list[k].first; s <= list[k].last; ++s) shiftstave(score, uint16_t(s), dy);
            bottom = list[k].bottom + dy;
        }
        ++pages;
    }
    // Runs after the moves, since a separator's y is worked out from the staves on both sides of
    // it.
    placesystemseparators(score, session, first, last, true);
    return pages;
}

int uniformsysteminternallook(Tscore &score, uint16_t first, uint16_t last, uint16_t current)
{
    (void)current;
    if (!validrange(score, first, last)) return 0;
    const char *heading = "Uniform system internal look";
    if (showmessagebox(heading,
                       "Do you want me to use the current system as a model (answer 'Yes') or use the average "
                       "layout across all systems as the standard (Answer 'No')",
                       mtconfirmation, mbyes | mbno) != mryes) {
        showmessagebox(heading, "Not yet implemented", mtwarning, mbok);
        return 0;
    }
    // The gaps between the model's staves, bottom of one to top of the next.
    uint16_t mf, ml;
    systemextent(score, first, mf, ml);
    std::vector<int32_t> gap;
    for (int s = mf + 1; s <= ml; ++s) gap.push_back(score.staves[s]->miny - score.staves[s - 1]->maxy);
    int moved = 0;
    // The range served to pick the model; this loop goes through the systems of the whole score,
    // and the first stave of each stays put.
    for (int f = 1; f <= score.stavecount; f = laststaveofsystem(score, uint16_t(f)) + 1) {
        const uint16_t l = laststaveofsystem(score, uint16_t(f));
        // Staves beyond the model's number have no gap to copy and are left where they are.
        for (int s = f + 1; s <= l && std::size_t(s - f - 1) < gap.size(); ++s) {
            const Tstaverecord &r = *score.staves[s];
            // sy lies this far below the stave's top. With the stave above ending at 240, a gap of
            // 12 and a top of 20, sy becomes 272 and the stave begins at 252.
            const int32_t top = r.sy - r.miny;
            setstavey(score, uint16_t(s), score.staves[s - 1]->maxy + gap[std::size_t(s - f - 1)] + top);
            ++moved;
        }
    }
    showmessageboxtext(std::to_string(moved) + " staves moved", mtinformation, mbok);
    return moved;
}

int tidyscore(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last)
{
    Tscore &score = doc.score;
    if (!validrange(score, first, last)) return 0;
    // One edit for the whole pass: the tools inside join it.
    Tedit edit(doc, first, last, uorange);
    int changes = 0;
    for (int s = first; s <= last; ++s) {
        const int removed = removeredundantaccidentals(doc, session, uint16_t(s));
        // Deleting signs leaves the others to be linked to their notes and arranged in their
        // chords again; untouched staves are spared this.
        if (removed) {
            linkaccidentals(score, uint16_t(s));
            arrangechordaccidentals(score, uint16_t(s), 0);
        }
        changes += removed;
    }
    changes += tidychordemphases(score, first, last);
    changes += tidylyrichyphens(score, session, first, last);
    changes += placesystemseparators(score, session, first, last, false);
    if (changes == 0)
        edit.withdraw();
    else
        edit.commit(Tedit::redrawnone);
    return changes;
}

} // namespace sv
