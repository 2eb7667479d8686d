/*
 * Edits a score by whole systems and carries the block tools that work across them. Changes to an
 * existing score run inside a Tedit that is committed at the end, so a refused edit returns before
 * its commit. Selecting fills the session's selection, which deleteblock later consumes, while the
 * block target is moved only by asking the window to shift it. Page display and redrawing go
 * through the shared hooks pointer, except that a fresh one-stave score shows its page through
 * uihooks. Stave numbers count from 1, and a system is a run of consecutive staves.
 */
#include "layout/systemops.h"

#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "layout/compression.h"
#include "layout/stavecontents.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/session.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "model/selection.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "documents/openscore.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <algorithm>
#include <climits>
#include <string>

namespace sv {

namespace {

// The do-nothing default keeps hooks non-null from the start, so the calls below need no null
// check.
Tsystemhooks silenthooks;
Tsystemhooks *hooks = &silenthooks;

Tstaverecord *stavefor(Tscore &score, uint16_t s) { return isstave(score, s) ? score.staves[s].get() : nullptr; }
// Kinds that decide in setsystemleft whether a new end cuts into the music. Texts, lines and other
// kinds left out here never trigger a shift or a compression by themselves.
const Tkindset endtestkinds =
    kindset({okclef, okkeysig, oktimesig, okcommontime, okbarline, oknote, okaccidental, okpatch});

// The same dy goes to each stave, so the distances inside the system stay as they are.
void shiftsystem(Tscore &score, uint16_t first, uint16_t last, int32_t dy)
{
    for (uint16_t s = first; s <= last; ++s) shiftstave(score, s, dy);
}

// Systems of the score as (first, last) pairs, from 1.
std::vector<std::pair<uint16_t, uint16_t>> systemranges(const Tscore &score)
{
    // The dummy pair at index 0 makes the index equal the system number. Four staves in systems of
    // two give {0,0}, {1,2}, {3,4}.
    std::vector<std::pair<uint16_t, uint16_t>> v{{0, 0}};
    for (uint16_t s = 1; s <= score.stavecount; s = uint16_t(laststaveofsystem(score, s) + 1))
        v.push_back({s, laststaveofsystem(score, s)});
    return v;
}

} // namespace

// Passing null puts the silent hooks back. The pointer is kept without ownership, so an installed
// object must outlive its use here.
void installsystemhooks(Tsystemhooks *h) { hooks = h ? h : &silenthooks; }

// Refreshes the cached extents, then takes the smallest left and largest right of the stave's
// objects. A stave without objects reports left = maxx and right = minx, the reverse of a real
// range, so it does not narrow the room in leftmoveroom. For a number that is no stave, left and
// right keep the caller's values.
void objectextentrange(Tscore &score, uint16_t s, int32_t &left, int32_t &right)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    refreshobjectextents(score, s);
    left = r->maxx;
    right = r->minx;
    for (int k = 1; k <= lastobject(*r); ++k) {
        left = std::min<int32_t>(left, r->objects[k].extleft);
        right = std::max<int32_t>(right, r->objects[k].extright);
    }
}

// Compares the space right of the music with the distance from its leftmost extent to x. With
// extents from 30 to 500 and the shortest stave ending at 520 there are 20 units: x = 45 needs 15
// and passes, x = 50 needs 20 and fails, because the comparison is strict.
bool leftmoveroom(Tscore &score, uint16_t first, uint16_t last, int32_t x)
{
    int32_t L = INT32_MAX, R = INT32_MIN, E = INT32_MAX;
    for (uint16_t s = first; s <= last; ++s) {
        if (!stavefor(score, s)) continue;
        int32_t l = 0, r = 0;
        objectextentrange(score, s, l, r);
        L = std::min(L, l);
        R = std::max(R, r);
        E = std::min<int32_t>(E, score.staves[s]->maxx);
    }
    // The sum is done in 64 bits because the starting values survive when no stave was found, and
    // INT32_MAX - INT32_MIN does not fit in 32.
    return int64_t(E) - R > int64_t(x) - L;
}

// Moves x and the cached extents together so they keep agreeing without a refresh. The staves' own
// ends are not touched; callers set minx themselves. Results are narrowed to 16 bits, so dx must
// keep the objects within that range.
void shiftobjectsx(Tscore &score, uint16_t first, uint16_t last, int32_t dx)
{
    for (uint16_t s = first; s <= last; ++s) {
        Tstaverecord *r = stavefor(score, s);
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            Tobjectrecord &o = r->objects[k];
            if (istextcontinuation(o)) continue;
            o.x = int16_t(o.x + dx);
            o.extleft = int16_t(o.extleft + dx);
            o.extright = int16_t(o.extright + dx);
        }
    }
}

// Mode 1 sets the left end, any other mode the right end. Objects in the way make the whole system
// shift right in mode 1, or be compressed up to x otherwise. False means that s is no stave, the
// shift has no room or the compression failed; the ends are then not set and the edit is not
// committed.
bool setsystemleft(Tdocument &doc, const Tsession &session, uint16_t s, int32_t x, uint8_t mode)
{
    Tscore &score = doc.score;
    if (!stavefor(score, s)) return false;
    uint16_t f = 0, l = 0;
    systemextent(score, s, f, l);
    Tedit edit(doc, f, l, f == l ? uoinplace : uorange);
    for (uint16_t t = f; t <= l; ++t) {
        const Tstaverecord &r = *score.staves[t];
        bool wrong = false;
        for (int k = 1; k <= lastobject(r) && !wrong; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (!inkinds(endtestkinds, o.typ)) continue;
            // An object exactly on x is in the way of a left end but fits a right end. For x =
            // 100, mode 1 objects to 100 and accepts 101, while the other mode accepts 100 and
            // objects to 101.
            wrong = mode == 1 ? o.x <= x : o.x > x;
        }
        if (!wrong) continue;
        if (mode == 1) {
            // Room is checked for the whole system before anything moves, so a refusal leaves no
            // stave half shifted.
            if (!leftmoveroom(score, f, l, x)) {
                std::string text = "Not enough %s length: objects would fall off one or more of the staves.";
                text.replace(text.find("%s"), 2, termstave());
                showmessageboxcentred("Change of left position of system", "", text, mterror, mbok, 0, false);
                return false;
            }
            // Taken before minx is overwritten: when t is the first stave, the next line would
            // otherwise turn dx into 0.
            const int32_t dx = x - score.staves[f]->minx;
            score.staves[t]->minx = int16_t(x);
            // Once for the whole system: later staves find the music moved already.
            shiftobjectsx(score, f, l, dx);
            break;
        }
        // Later staves are tested after this compression, so it runs again only if one of them
        // still has an object beyond x.
        if (!compresssystemto(doc, session, s, x, 2)) return false;
    }
    // Reached also when nothing was in the way, so all staves of the system end up with the same
    // end.
    for (uint16_t t = f; t <= l; ++t) (mode == 1 ? score.staves[t]->minx : score.staves[t]->maxx) = int16_t(x);
    edit.commit(Tedit::redrawnone);
    return true;
}

// Tests the anchor itself, then walks its links to the right and, starting again from k, to the
// left. One anchor outside is enough for false. The right and bottom edges are exclusive: with
// left 10 and right 20, x = 10 is inside and x = 20 is not.
bool curveinside(Tscore &score, int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t s, int k)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r || k < 1 || k > lastobject(*r)) return false;
    auto inside = [&](int i) {
        const Tobjectrecord &o = r->objects[i];
        return left <= o.x && o.x < right && top <= o.y && o.y < bottom;
    };
    if (!inside(k)) return false;
    for (bool rightward : {true, false}) {
        // Marks the anchors already visited, so links that form a ring end the walk instead of
        // looping for good. It is fresh for each direction because both start at k.
        std::vector<bool> seen(objectslots);
        seen[size_t(k)] = true;
        for (int i = k;;) {
            const Tobjectrecord &o = r->objects[i];
            // A linked object that is not a curve anchor is still tested for being inside, but
            // gives 0 here and ends the chain.
            const int next = o.typ == okcurve ? (rightward ? o.curve.c_rt : o.curve.c_lf) : 0;
            if (next < 1 || next > lastobject(*r) || seen[size_t(next)]) break;
            if (!inside(next)) return false;
            seen[size_t(next)] = true;
            i = next;
        }
    }
    return true;
}

// Works in two passes: the first fills the selection from the shown page, the second draws it and
// derives the stave range and kinds from what was really selected. The corners may come in any
// order. When nothing is selected, any is false and first stays above last (10000 and 1), so
// callers must look at any before using the range.
void selectinrectangle(Tscore &score, Tsession &session, int32_t ax, int32_t ay, int32_t bx, int32_t by, uint16_t &first, uint16_t &last,
                       bool &any, Tkindset &kinds)
{
    const Tkindset pointkinds = kindset({okclef, okkeysig, oktimesig, okcommontime, okbarline, oknote, okaccidental,
                                         okoldtext, oktie, okline, oksymbol, okarpeggiando, oktext, okhairpin,
                                         okdrawobject, okslur, okheadertext, okfootertext, okfulltext, oktempo,
                                         okpatch});
    clearselection(session);
    const int32_t left = std::min(ax, bx), right = std::max(ax, bx), top = std::min(ay, by), bottom = std::max(ay, by);
    bool cut = false;
    const int32_t page = hooks->shownpage();
    const uint16_t from = firststaveonpage(score, uint16_t(page)), to = laststaveonpage(score, uint16_t(page));
    // The test for s >= 1 ends the loop at once if the page yields stave 0.
    for (uint16_t s = from; s >= 1 && s <= to && s <= score.stavecount; ++s) {
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            const bool inside = left <= o.x && o.x < right && top <= o.y && o.y < bottom;
            if (!inside) continue;
            // Curves are taken whole or not at all. Each anchor of an enclosed curve passes this
            // test on its own turn, so there is no need to select its neighbours here.
            if (o.typ == okcurve) {
                if (curveinside(score, left, top, right, bottom, s, k))
                    changeselection(score, session, s, k, 1, 0);
                else
                    cut = true;
                continue;
            }
            if (inkinds(pointkinds, o.typ) && !istextcontinuation(o)) changeselection(score, session, s, k, 1, 0);
            // A text brings the objects linked to it along even where they lie outside the
            // rectangle, so that its pieces stay together. The seen list stops a ring of links.
            if (istextobject(o) && !istextcontinuation(o)) {
                std::vector<bool> seen(objectslots);
                seen[size_t(k)] = true;
                for (int at = textlinkof(o); at >= 1 && at <= lastobject(r) && !seen[size_t(at)];
                     at = textlinkof(r.objects[at])) {
                    seen[size_t(at)] = true;
                    changeselection(score, session, s, at, 1, 0);
                }
            }
        }
    }
    first = 10000;
    last = 1;
    kinds.reset();
    for (int32_t e = 1; e <= session.selectioncount; ++e) {
        const Tselectionentry &entry = session.selection[size_t(e)];
        hooks->drawmarked(entry.stave, entry.object);
        kinds.set(score.staves[entry.stave]->objects[entry.object].typ);
        first = std::min<uint16_t>(first, entry.stave);
        last = std::max<uint16_t>(last, entry.stave);
    }
    any = session.selectioncount > 0;
    // Comes after the loops, so several partly enclosed curves lead to one call.
    if (cut) showmessageonce(940, 4, false);
}

// Deletes what the selection holds; the block's stave range serves as the range of the undo step.
// Without two valid block staves nothing happens.
void deleteblock(Tdocument &doc, Tsession &session)
{
    Tblockstate &block = session.block;
    Tscore &score = doc.score;
    if (!stavefor(score, block.firststave) || !stavefor(score, block.laststave)) return;
    Tedit edit(doc, block.firststave, block.laststave, uorange);
    bool barlines = false;
    for (int32_t e = 1; e <= session.selectioncount; ++e) {
        const Tselectionentry &entry = session.selection[size_t(e)];
        if (stavefor(score, entry.stave) && score.staves[entry.stave]->objects[entry.object].typ == okbarline)
            barlines = true;
    }
    // The question appears only when a bar line is selected. Any answer but yes keeps the bar
    // lines and still deletes the rest; it does not cancel the operation.
    const bool keepbarlines = barlines && showmessageboxcentred("Block deletion", "",
                                                                "Delete bar lines along with everything else?",
                                                                mtconfirmation, mbyes | mbno, 0, false) != mryes;
    // Indexed by stave number, hence the extra slot. It lets updatestave run once for each changed
    // stave after the last deletion, not once per object.
    std::vector<bool> touched(size_t(score.stavecount) + 1);
    for (int32_t e = 1; e <= session.selectioncount; ++e) {
        const Tselectionentry &entry = session.selection[size_t(e)];
        if (!stavefor(score, entry.stave)) continue;
        if (keepbarlines && score.staves[entry.stave]->objects[entry.object].typ == okbarline) continue;
        deleteobject(score, entry.stave, uint8_t(entry.object));
        touched[entry.stave] = true;
    }
    // The entries now name deleted objects, so they go before the staves are updated.
    clearselection(session);
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (touched[s]) updatestave(score, session, s);
    edit.commit(Tedit::redrawnone);
    hooks->redrawpage();
}

// Keeps the target's place within its system. With systems of four staves and target 6, the head
// is 5 and the offset 1: down gives 8 + 1 + 1 = 10, up gives 1 + 1 = 2. A direction of 0 counts as
// up.
void moveblocktargetsystem(Tscore &score, const Tsession &session, int32_t d)
{
    if (!stavefor(score, session.block.targetfirststave)) return;
    const uint16_t head = firststaveofsystem(score, session.block.targetfirststave);
    const int32_t o = session.block.targetfirststave - head;
    int32_t target = 0;
    bool room = true;
    if (d > 0) {
        target = laststaveofsystem(score, session.block.targetfirststave) + 1 + o;
        // The block's last stave must exist too: a block of three staves with target 10 needs
        // stave 12.
        room = target + (session.block.laststave - session.block.firststave) <= score.stavecount;
    } else {
        // In the first system there is nothing above, so the target goes to stave 1 and loses its
        // offset.
        target = head == 1 ? 1 : firststaveofsystem(score, uint16_t(head - 1)) + o;
    }
    if (!room) {
        showmessageboxcentred("Block operation", "", "Cannot fit block into target system.", mterror, mbok, 0, false);
        return;
    }
    // The hook takes a distance in staves, not a stave number.
    hooks->shiftblocktarget(target - session.block.targetfirststave);
    if (stavefor(score, uint16_t(target))) hooks->showpage(score.staves[target]->pagen);
}

// Stops at the first and last page. The target becomes the first stave of the neighbouring page;
// if that yields no valid stave number, the page is shown and the target stays.
void moveblocktargetpage(Tscore &score, const Tsession &session, int32_t d)
{
    const Tblockstate &block = session.block;
    if (!stavefor(score, block.targetfirststave)) return;
    const int32_t page = score.staves[block.targetfirststave]->pagen;
    if ((d < 0 && page <= 1) || (d > 0 && page >= score.scorepagecount)) return;
    const int32_t next = page + (d > 0 ? 1 : d < 0 ? -1 : 0);
    const int32_t target = firststaveonpage(score, uint16_t(next));
    if (target >= 1 && target <= score.stavecount) hooks->shiftblocktarget(target - block.targetfirststave);
    hooks->showpage(next);
}

// Checks stave count and page room before anything is added, then copies the last system stave by
// stave, emptied down to clef, key and replicatable objects. Left ends, bar numbers and cursor
// follow once the new staves stand.
bool addsystem(Tdocument &doc, Tsession &session)
{
    Tscore &score = doc.score;
    if (score.stavecount < 1) return false;
    const uint16_t l = score.stavecount, f = firststaveofsystem(score, l);
    // The system goes on the last page: that page is shown.
    if (score.staves[l]->pagen >= 1 && hooks->shownpage() != score.staves[l]->pagen) hooks->showpage(score.staves[l]->pagen);
    // The page test and the placing below read maxy, so it must be current.
    for (uint16_t s = f; s <= l; ++s) computestaveextents(score, *score.staves[s]);
    const int32_t n = l - f + 1;
    if (score.stavecount + n > maxstaves) {
        showmessageboxcentred("Add system", "", "Not enough staves available to complete this operation.", mterror,
                              mbok, 0, false);
        return false;
    }
    // Height taken by the copy: the span from first to last stave plus 48. Staves at 200 and 280
    // give 128.
    const int32_t h = score.staves[l]->sy - score.staves[f]->sy + 6 * 8;
    const int32_t height = hooks->pageimageheight();
    bool newpage = score.staves[l]->pagebreak;
    // With maxy 300 and h 128 the page image must reach 458. A height of 0 skips the test. A page
    // break on the last stave already forces a new page, but the question can still come up.
    if (height > 0 && height < score.staves[l]->maxy + 30 + h) {
        if (showmessageboxcentred("Add system", "",
                                  "No room on this page for another system of this size.\n\nStart new page?",
                                  mtconfirmation, mbyes | mbcancel, 0, false) != mryes)
            return false;
        newpage = true;
    }
    Tedit edit(doc, score.stavecount, uint16_t(score.stavecount + n - 1), uoinserted);
    Tedit within(doc, Tedit::unrecorded);
    const int32_t start = systemmusicstart(score, f);
    int32_t bottom = score.staves[l]->maxy;
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s]->pagen == score.staves[l]->pagen || score.staves[s]->pagen == 0)
            bottom = std::max(bottom, score.staves[s]->maxy);
    // On a new page the first stave lands at 63. Otherwise it goes 46 below the lowest extent on
    // the page: with bottom 300 and the model at 200, dy is 146 and the copy stands at 346.
    const int32_t dy = newpage ? 63 - score.staves[f]->sy : bottom + 30 + 2 * 8 - score.staves[f]->sy;
    // At least 26, so that the right end stays beyond the left end of 25 on a very narrow plate.
    const int16_t right = int16_t(std::max<int32_t>(score.scoreoptions.platewidth - 5, 26));
    for (uint16_t k = f; k <= l; ++k) {
        const Tstaverecord &old = *score.staves[k];
        Tstaverecord *r = appendstave(score);
        if (!r) break;
        *r = old;
        if (newpage) r->pagen = uint16_t(old.pagen + 1);
        shiftstaverecord(*r, dy, true);
        r->minx = 25;
        r->maxx = right;
        r->pagebreak = false;
        r->invisible = false;
        // The record was copied whole; a zero count empties it, and the blocks below refill it
        // from the old stave.
        r->nobj = 0;
        // The last clef and key win, since those are in force where the new system begins. 0 means
        // the stave has none.
        int32_t clefk = 0, keyk = 0;
        for (int i = 1; i <= lastobject(old); ++i) {
            if (old.objects[i].typ == okclef) clefk = i;
            if (old.objects[i].typ == okkeysig) keyk = i;
        }
        if (clefk) {
            Tobjectrecord &c = r->objects[++r->nobj];
            c = old.objects[clefk];
            c.x = 45;
            c.clef.csize = 0;
            c.y = r->sy;
        }
        if (keyk) {
            Tobjectrecord &c = r->objects[++r->nobj];
            c = old.objects[keyk];
            // A key near the old left end keeps its offset: minx 25 and x 70 give 70 again. One 60
            // or more from that end, such as a change in mid-system, goes to 75.
            int32_t x = c.x - old.minx + 25;
            if (c.x - old.minx >= 60 || x < 25 || x > 85) x = 75;
            c.x = int16_t(x);
            c.y = r->sy;
        }
        // Clef and key are skipped because they were copied above, and the copy stops when the
        // stave is full. The offset from the left end is kept and y follows the stave.
        for (int i = 1; i <= lastobject(old) && r->nobj < maxobjects; ++i) {
            const Tobjectrecord &o = old.objects[i];
            if (!(o.gaset & gareplicatable) || i == clefk || i == keyk) continue;
            Tobjectrecord &c = r->objects[++r->nobj];
            c = o;
            c.x = int16_t(o.x - old.minx + 25);
            shiftobjecty(c, dy);
        }
        computestaveextents(score, *r);
    }
    if (25 > score.staves[l]->minx)
        for (uint16_t s = uint16_t(l + 1); s <= score.stavecount; ++s) {
            // Must be read before minx is replaced. A model starting at 10 gives 10 - 25 = -15 for
            // stave and objects alike.
            const int32_t dx = score.staves[l]->minx - score.staves[s]->minx;
            shiftobjectsx(score, s, s, dx);
            score.staves[s]->minx = score.staves[l]->minx;
        }
    // Nothing of the new system stands left of the page.
    if (const int32_t left = leftmostcontentx(score, uint16_t(l + 1), score.stavecount); left < 0)
        for (uint16_t s = uint16_t(l + 1); s <= score.stavecount; ++s) shiftstavex(score, s, -left);
    refreshbarnumbers(score, session);
    session.currentstave = uint16_t(l + 1);
    session.cursorx = start;
    if (newpage) {
        score.scorepagecount = score.staves[l + 1]->pagen;
        hooks->showpage(score.scorepagecount);
    }
    // The inner edit was opened last and is committed first.
    within.commit();
    edit.commit(Tedit::redrawnone);
    hooks->redrawpage();
    return true;
}

// Finds the numbers a and b of the page's first and last systems, then moves only the systems
// between them. Fewer than three systems leave nothing to move, so it warns and returns before an
// edit is opened.
void respacestaves(Tdocument &doc, uint16_t page, bool equaldistances)
{
    Tscore &score = doc.score;
    const uint16_t first = firststaveonpage(score, page), last = laststaveonpage(score, page);
    const auto systems = systemranges(score);
    int32_t a = 0, b = 0;
    for (size_t i = 1; i < systems.size(); ++i) {
        if (first >= systems[i].first && first <= systems[i].second) a = int32_t(i);
        if (last >= systems[i].first && last <= systems[i].second) b = int32_t(i);
    }
    if (!stavefor(score, first) || b - a < 2) {
        showmessageboxcentred(
            "Respace staves", "",
            "There are not enough systems on this page to perform a respace.\nYou must have at least 3 "
            "systems.\nOperation cancelled.",
            mtwarning, mbok, 0, false);
        return;
    }
    Tedit edit(doc, first, last, uorange);
    if (equaldistances) {
        const int32_t top = score.staves[first]->sy;
        // Whole-number division; the remainder ends up in the last distance. Four systems from 60
        // to 461 give a step of 133, placing the middle ones at 193 and 326 and leaving 135.
        const int32_t step = (score.staves[systems[size_t(b)].first]->sy - top) / (b - a);
        for (int32_t k = a + 1; k < b; ++k) {
            const auto [f, l] = systems[size_t(k)];
            shiftsystem(score, f, l, top + (k - a) * step - score.staves[f]->sy);
        }
    } else {
        int32_t sum = 0;
        for (int32_t k = a + 1; k <= b; ++k)
            sum += score.staves[systems[size_t(k)].first]->miny - score.staves[systems[size_t(k - 1)].second]->maxy;
        // The mean of the present gaps: 10, 30 and 20 give 20. It is negative if the systems
        // overlap on balance.
        const int32_t g = sum / (b - a);
        // Must run downwards, because each system is hung from the one above at its new place.
        for (int32_t k = a + 1; k < b; ++k) {
            const auto [f, l] = systems[size_t(k)];
            shiftsystem(score, f, l, score.staves[systems[size_t(k - 1)].second]->maxy + g - score.staves[f]->miny);
        }
    }
    edit.commit(Tedit::redrawnone);
    hooks->redrawpage();
}

void newscoredefaults(Tscore &score)
{
    score.pagesetup = defaultpagesetup;
    double size = askstavesize(defaultstavesize);
    // An answer of zero or less falls back to the default, so the scale is never set from such a
    // size.
    if (size <= 0) size = defaultstavesize;
    setstavescale(score, size);
    score.scoreoptions.pulse = 3;
    score.scoreoptions.tempo = 120;
    score.scoreoptions.barnumfreq = 5;
    score.scoreoptions.barnumtype = 0;
    score.scoreoptions.fullbarrest = 1;
    score.scoreoptions.fileversion = 801;
}

void newscorestaves(Tdocument &doc, Tsession &session, bool keepstaves)
{
    Tscore &score = doc.score;
    const int32_t y = 63 + 4;
    const int16_t right = int16_t(std::max<int32_t>(score.scoreoptions.platewidth - 5, 26));
    if (keepstaves) {
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            if (!score.staves[s]) continue;
            score.staves[s]->maxx = right;
            score.staves[s]->minx = 25;
            // Built from the top down, since each stave is measured from the one above, 80 below a
            // braced stave and 100 below others. Stave 1 keeps its place: from 67 with a brace,
            // stave 2 lands at 147 and stave 3, if 2 has none, at 247.
            if (s > 1 && score.staves[s - 1])
                setstaverecordy(*score.staves[s], score.staves[s - 1]->sy + (score.staves[s - 1]->brace ? 80 : 100));
        }
    } else {
        while (score.stavecount > 0) removestaverecord(score, score.stavecount);
        Tstaverecord *r = appendstave(score);
        if (r) initnewstave(score, *r, y, 25, right, 1);
        score.scorepagecount = 1;
        uihooks().showpage(1);
    }
    // With no stave there is nothing to put the cursor on, and the journal is not opened.
    if (score.stavecount == 0) return;
    session.currentstave = 1;
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s]) computestaveextents(score, *score.staves[s]);
    // Comes last, so the staves are built and measured before the journal opens.
    undoopen(doc.journal);
}

} // namespace sv
