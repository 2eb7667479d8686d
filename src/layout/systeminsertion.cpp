/*
 * Inserts an empty system modelled on an existing one, or deletes a whole system, each as one undo
 * step over the whole score. Both open the edit before flattening the pages, since flattening
 * already moves staves. They then change the list of staves, shift what lies below and paginate
 * again. Stave numbers move as records come and go, so values of the model system are copied out
 * beforehand.
 */
#include "layout/systeminsertion.h"

#include "layout/emptystaves.h"
#include "layout/pagination.h"
#include "layout/reflowbars.h"
#include "layout/staveops.h"
#include "model/common.h"
#include "model/extents.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "services/programstate.h"
#include "services/uihooks.h"

#include <vector>

namespace sv {

namespace {

// What the new staves copy from their model stave.
struct Tmodelstave {
    bool brackdown, bthru, brace, bracket;
    sstring<255> sname;
    int8_t xpose;
    uint8_t midiU, midiD, size, lines, stype;
    bool showbn;
    int32_t sy;
};

} // namespace

// The new staves go in after stave a, where 0 means before the first, and m is a stave of the
// system that serves as model.
void insertsystem(Tdocument &doc, const Tsession &session, uint16_t m, uint16_t a, bool above)
{
    Tscore &score = doc.score;
    if (score.stavecount < 1 || a > score.stavecount) return;
    uint16_t first, last;
    const int32_t n = systemextent(score, m, first, last);
    const int16_t left = score.staves[m]->minx, right = score.staves[m]->maxx;
    std::vector<Tmodelstave> model;
    for (uint16_t s = first; s <= last; ++s) {
        const Tstaverecord &r = *score.staves[s];
        model.push_back({r.brackdown, r.bthru, r.brace, r.bracket, r.sname, r.xpose, r.midiU, r.midiD, r.size,
                         r.lines, r.stype, r.showbn, r.sy});
    }
    // Flattening and the strong repagination move every stave: only a
    // whole-score step gives the score back as it was.
    const int32_t gap = systemgap(score, 1, score.stavecount);
    Tedit edit(doc, 0, 0, uowholescore);
    flattenpages(score);

    // The stave above the new system keeps its own system's flags.
    Tstaverecord *before = a >= 1 ? score.staves[a].get() : nullptr;
    const bool join = before && before->join, brackdown = before && before->brackdown;
    // addstave may stop before n staves are in, so everything below works with added instead of n.
    int32_t added = 0;
    while (added < n && addstave(doc, session, uint16_t(a + added), false, 0, 0, false, false, true)) ++added;
    if (before) {
        before->join = join;
        before->brackdown = brackdown;
    }
    // The pages are already flat here, so they must be rebuilt even though nothing was inserted.
    if (added == 0) {
        repaginatewindow(doc, session);
        edit.commit(Tedit::redrawnone);
        return;
    }
    // Staves inserted above push the model system down: with 2 added, staves 3 to 4 become 5 to 6.
    if (above) {
        first = uint16_t(first + added);
        last = uint16_t(last + added);
    }
    for (int32_t k = 1; k <= added; ++k) {
        Tstaverecord &r = *score.staves[a + k];
        const Tmodelstave &from = model[size_t(k - 1)];
        // The last new stave must not bind to the one below it, or the new system would run on
        // into the next.
        const bool inner = k < added;
        r.join = inner;
        r.brackdown = inner && from.brackdown;
        r.bthru = inner && from.bthru;
        r.brace = inner && from.brace;
        r.bracket = from.bracket;
        r.sname = from.sname;
        r.xpose = from.xpose;
        r.midiU = from.midiU;
        r.midiD = from.midiD;
        r.size = from.size;
        r.showbn = from.showbn;
        r.lines = from.lines;
        r.stype = from.stype;
        r.pagebreak = false;
        r.pagen = 1;
    }
    if (!above) {
        Tstaverecord &l = *score.staves[last];
        l.join = l.brackdown = l.bthru = l.brace = false;
    }

    uint16_t nf, nl;
    // Found again from the join flags just set, so those must be in place first.
    systemextent(score, uint16_t(a + 1), nf, nl);
    int32_t moved = 0;
    for (int32_t k = 2; k <= added; ++k) {
        const uint16_t s = uint16_t(nf + k - 1);
        const int32_t old = score.staves[s]->sy;
        // Keeps the model's distances from the head of the system. With model heights 900 and 820
        // and the new head at 500, the second stave goes to 500 + 820 - 900 = 420.
        setstavey(score, s, score.staves[nf]->sy + model[size_t(k - 1)].sy - model[0].sy);
        if (k < added) moved += score.staves[s]->sy - old;
    }
    for (uint32_t s = uint32_t(nl) + 1; s <= score.stavecount; ++s) shiftstave(score, uint16_t(s), moved);
    for (uint16_t s = nf; s <= nl; ++s) {
        score.staves[s]->minx = left;
        score.staves[s]->maxx = right;
    }

    // New staves take up the clef and key in force at the end of the system before, matched by
    // position. If that system has 3 staves and 4 were added, the fourth gets none from here.
    if (nf != 1) {
        uint16_t pf, pl;
        systemextent(score, uint16_t(nf - 1), pf, pl);
        for (int32_t k = 1; k <= added && pf + k - 1 <= pl; ++k) {
            const uint16_t from = uint16_t(pf + k - 1);
            addclefkeytime(score, *score.staves[nf + k - 1], lastclef(score, from), lastkeysig(score, from), defaulttimesig, 2, 0);
        }
    }
    for (uint16_t s = nf; s <= nl; ++s) computestaveextents(score, *score.staves[s]);
    // The gap the user last chose for strong repagination stays theirs.
    const int32_t chosen = score.scoreoptions.lsg;
    // The insertion's own step holds the whole score already.
    strongrepaginate(doc, gap, Tedit::unrecorded);
    score.scoreoptions.lsg = chosen;
    edit.commit(Tedit::redrawnone);
}

void deletesystem(Tdocument &doc, Tsession &session, uint16_t s)
{
    Tscore &score = doc.score;
    if (score.stavecount < 1) return;
    uint16_t first, last;
    const int32_t n = systemextent(score, s, first, last);
    // Removal moves the following system up to the number first, so the cursor goes there, or to
    // the stave above when the last system is deleted. Of 12 staves, deleting 5 to 8 gives 5 and
    // deleting 9 to 12 gives 8.
    const int32_t c = last == score.stavecount ? int32_t(first) - 1 : int32_t(first);
    // A score's only system gives 0 here and is therefore kept.
    if (c < 1 || c > int32_t(score.stavecount)) return;
    uihooks().setcursorstave(uint16_t(c));
    session.currentstave = uint16_t(c);
    // Taken before the pages are flattened, which moves every stave.
    Tedit edit(doc, 0, 0, uowholescore);
    flattenpages(score);
    // Measured on the flat page and before removal, while both heads still exist. With heads at
    // 700 and 500, dy is 200 and the next system lands at 700, where the deleted one began.
    const int32_t dy = last == score.stavecount ? 0 : score.staves[first]->sy - score.staves[last + 1]->sy;
    // The same index is removed n times because the staves behind it close up.
    for (int32_t k = 0; k < n; ++k) removestaverecord(score, first);
    for (uint32_t t = first; t <= score.stavecount; ++t) shiftstave(score, uint16_t(t), dy);
    repaginatewindow(doc, session);
    updatepagecount(score, session);
    edit.commit(Tedit::redrawnone);
    // The page number is read after repagination, which may have put the cursor stave on another
    // page.
    uihooks().drawpage(score.staves[c]->pagen);
}

} // namespace sv
