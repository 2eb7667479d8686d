/*
 * Cuts the long column of systems into pages in two ways. Repagination recomputes the extents,
 * stops if nothing needs a cut, then plans every new position in the old column coordinates before
 * moving a stave, so the gaps between systems on a page survive. Strong repagination flattens,
 * measures and places one system after another with the same gap throughout. Both keep a system
 * whole on its page, start a new page after a stave with a page break, and do their work inside an
 * edit that is committed at the end. The system numbering relies on a stave without a join ending
 * its system.
 */
#include "layout/pagination.h"

#include "model/common.h"
#include "model/extents.h"
#include "model/session.h"
#include "operations/curves.h"
#include "model/systems.h"
#include "model/systemtable.h"
#include "model/undo.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sv {

namespace {

// The string loaded for the entry is itself the printf format, so it may hold at most three
// integer placeholders. Spare arguments are ignored, and text beyond 511 characters is cut off.
std::string format(int entry, int a, int b, int c = 0)
{
    char text[512];
    std::snprintf(text, sizeof text, loadstr(entry).c_str(), a, b, c);
    return text;
}

// The busy cursor for the length of a scope.
struct Busycursor {
    Busycursor() { uihooks().setbusycursor(true); }
    ~Busycursor() { uihooks().setbusycursor(false); }
};

bool needscut(const Tscore &score, int32_t height)
{
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        const Tstaverecord &r = *score.staves[s];
        if (r.miny < 0 || r.maxy > height) return true;
        if (!islastofsystem(score, uint16_t(s)) || s == score.stavecount) continue;
        // A system that already begins the next page needs no room here:
        // measured against this page, every page end would ask for a cut,
        // and the cut packs former pages 10 units under their neighbours.
        if (score.staves[s + 1]->pagen != r.pagen) continue;
        if (r.pagebreak || systemheight(score, uint16_t(s + 1)) + r.maxy + 30 > height) return true;
    }
    return false;
}

// True when a stave lies on a page other than 1, or more than 10 units above the stave before it,
// so that the staves do not yet form one falling column.
bool needsflattening(const Tscore &score)
{
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        if (score.staves[s]->pagen != 1) return true;
        if (s > 1 && score.staves[s]->sy < score.staves[s - 1]->sy - 10) return true;
    }
    return false;
}

} // namespace

// With 10 inches left after the margins, header and footer and a stavescale of 0.8, the height is
// 10 * 32 / 0.8 = 400 units.
int32_t pageimageheight(const Tscore &score)
{
    const Tpagesetup &p = score.pagesetup;
    return roundeven32((p.height - p.topm - p.botm - p.headm - p.footm) * 32.0 / score.stavescale);
}

int32_t repaginate(Tdocument &doc, const Tsession &session, int32_t height, Tedit::Tkind kind)
{
    Tscore &score = doc.score;
    updatepagecount(score, session);
    if (score.stavecount == 0) return score.scorepagecount;
    const int32_t unchanged = score.scorepagecount;
    // The destructor takes the cursor back on both ways out, the early return included.
    Busycursor busy;

    Tedit edit(doc, 0, 0, kind == Tedit::recorded ? uowholescore : uonone, kind);
    // Everything after this loop decides by miny and maxy, so the extents of every stave must be
    // fresh before needscut looks at them.
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        clearfarnotepoints(score, uint16_t(s));
        computestaveextents(score, *score.staves[s]);
    }
    if (!needscut(score, height)) {
        // No stave has moved yet, so the edit is dropped and the page count read at the start
        // still holds.
        edit.withdraw();
        return unchanged;
    }

    if (needsflattening(score)) flattenpages(score);
    // Staves count from 1; element 0 of each vector stays unused.
    const size_t n = size_t(score.stavecount) + 1;
    std::vector<int32_t> oldy(n), top(n), newy(n);
    std::vector<uint16_t> pageof(n);
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        oldy[s] = score.staves[s]->sy;
        // The column position that becomes y 0 if a page starts at stave s: 25 units above its
        // highest point. Stave 1 starts at 0 and so keeps its place.
        top[s] = s == 1 ? 0 : score.staves[s]->miny - 25;
    }
    {
        // Page 1 keeps its place unless its first system would hang off the
        // bottom; then it moves up as a later page does, rather than leaving
        // page 1 empty with the system off the bottom of page 2 all the same.
        const Tstaverecord &f = *score.staves[1], &l = *score.staves[laststaveofsystem(score, 1)];
        // With height 1000, a first system from 100 to 1050 gets top 75 and ends at 975. One from
        // 20 to 1010 gets top 10 rather than -5, giving up part of the 25 units to end exactly at
        // 1000.
        if (l.maxy > height && l.maxy - f.miny <= height) top[1] = std::max(f.miny - 25, l.maxy - height);
    }

    // Page numbers are 16-bit: a long score keeps counting past 255.
    uint32_t page = 1;
    uint32_t p = 1;
    bool pendingbreak = false;
    int systemno = 1;
    for (uint32_t f = 1; f <= score.stavecount;) {
        const uint16_t l = laststaveofsystem(score, uint16_t(f));
        // p is the first stave of the current page, so the difference is where the system's bottom
        // would land on that page. A break on the system before forces a new page even if there is
        // room.
        if (!(score.staves[l]->maxy - top[p] <= height && !pendingbreak)) {
            const bool toobig = score.staves[l]->maxy - score.staves[f]->miny > height;
            if (toobig)
                showmessagebox(loadstr(msgrepagination), format(msgcannotfit, systemno, int(page)), mtwarning, mbok);
            // A first system too tall for any page stays on page 1, since opening another would
            // leave page 1 empty.
            if (!(toobig && systemno == 1)) {
                p = f;
                ++page;
            }
        }
        for (uint32_t s = f; s <= l; ++s) {
            // A stave at 1300 on a page whose top is 1225 lands at 75.
            newy[s] = oldy[s] - top[p];
            pageof[s] = uint16_t(page);
        }
        // Only the next system reads this, so a break on the last system adds no empty page.
        pendingbreak = score.staves[l]->pagebreak;
        ++systemno;
        f = uint32_t(l) + 1;
    }
    // Staves move only now because the loop above compares extents in the old column coordinates;
    // moving them while planning would mix old and new positions.
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        shiftstave(score, uint16_t(s), newy[s] - oldy[s]);
        score.staves[s]->pagen = pageof[s];
    }
    score.scorepagecount = uint16_t(page);
    updatepagecount(score, session);
    edit.commit(Tedit::redrawnone);
    if (uihooks().hasscorewindow()) uihooks().gotostave(session.currentstave);
    return score.scorepagecount;
}

int32_t repaginatewindow(Tdocument &doc, const Tsession &session)
{
    Tscore &score = doc.score;
    return repaginate(doc, session, pageimageheight(score), Tedit::unrecorded);
}
int32_t strongrepaginate(Tdocument &doc, int32_t gap, Tedit::Tkind kind)
{
    Tscore &score = doc.score;
    // A single system of one stave, or an empty score, has nothing to respace; this returns before
    // any question is asked.
    if (score.stavecount <= 1) return 1;
    const std::string heading = loadstr(msgstrong);
    if (gap <= 0) {
        std::string text = std::to_string(score.scoreoptions.lsg);
        if (!askforstring(heading, loadstr(msggapprompt), text)) return 0;
        const std::optional<int32_t> typed = parseinteger(text);
        if (typed) {
            gap = *typed;
        } else {
            gap = 30;
            showmessagebox(heading, loadstr(msginputerror) + "30" + loadstr(msgassumed), mterror, mbok);
        }
    }
    // Kept in the score's options, from which the next call without a gap takes its suggestion.
    score.scoreoptions.lsg = gap;
    Tedit edit(doc, 1, score.stavecount, kind == Tedit::recorded ? uoeverystave : uonone, kind);
    const int32_t height = pageimageheight(score);
    // The pages flattened as flattenpages does, a system at a time just
    // before it is placed, so that each stave is visited once: flattening a
    // stave reads only itself and the stave above, which went before.
    int32_t aboveold = 0, abovenew = 0;
    // Read before flatten overwrites the page of stave 1.
    uint16_t flatpage = score.staves[1]->pagen;
    // Must be called once for each stave in rising order, because the old and new position of the
    // stave above are carried over from one call to the next.
    auto flatten = [&](uint32_t a, uint32_t b) {
        for (uint32_t s = a; s <= b; ++s) {
            clearfarnotepoints(score, uint16_t(s));
            Tstaverecord &r = *score.staves[s];
            const int32_t old = r.sy;
            // The stave above has moved already, its extents with it.
            const int32_t y = s > 1 ? flattenedy(*score.staves[s - 1], aboveold, abovenew, r, flatpage) : old;
            aboveold = old;
            abovenew = y;
            r.pagen = 1;
            shiftstave(score, uint16_t(s), y - old);
        }
    };

    // The first system is flattened but not placed anew; its bottom is where the spacing starts.
    uint16_t last = laststaveofsystem(score, 1);
    flatten(1, last);
    int32_t bottom = score.staves[last]->maxy;
    uint32_t page = 1;
    for (uint32_t f = uint32_t(last) + 1; f <= score.stavecount;) {
        const uint16_t l = laststaveofsystem(score, uint16_t(f));
        flatten(f, l);
        const int32_t h = score.staves[l]->maxy - score.staves[f]->miny;
        // With bottom 700, gap 30 and height 1000, a system 240 high ends at 970 and stays; one
        // 270 high would end at 1000 and goes to the next page, as the test is strict.
        if (bottom + gap + h < height && !score.staves[f - 1]->pagebreak) {
            placestaverun(score, uint16_t(f), l, uint16_t(page), height, bottom + gap);
        } else {
            ++page;
            // A system opening a page starts 25 units down. If it does not fit even there the user
            // is told, and the loop goes on with the next system.
            if (!placestaverun(score, uint16_t(f), l, uint16_t(page), height, 25)) {
                char buffer[512];
                if (f == l)
                    std::snprintf(buffer, sizeof buffer, loadstr(msgstavetoolarge).c_str(), termstavecap().c_str(),
                                  int(f), int(page));
                else
                    std::snprintf(buffer, sizeof buffer, loadstr(msgstavestoolarge).c_str(), int(f), int(l),
                                  int(page));
                showmessagebox(heading, buffer, mtwarning, mbok);
            }
        }
        // Read after the placing, so that it is a position on the current page.
        bottom = score.staves[l]->maxy;
        f = uint32_t(l) + 1;
    }
    showmessagebox(heading, loadstr(msgpagecount) + std::to_string(page), mtinformation, mbok);
    score.scorepagecount = uint16_t(page);
    edit.commit(Tedit::redrawnone);
    uihooks().rebuildpagetabs(score.scorepagecount);
    return score.scorepagecount;
}

// System 0 and numbers past the last system give stavecount + 1, one past the last stave, which
// callers must test for.
uint16_t firststaveofsystemno(const Tscore &score, uint16_t n)
{
    if (n == 0) return uint16_t(score.stavecount + 1);
    uint32_t system = 1;
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        // Tested before the join is looked at: with joins true, false, true, false, system 2 is
        // found at stave 3.
        if (system == n) return uint16_t(s);
        if (!score.staves[s]->join) ++system;
    }
    return uint16_t(score.stavecount + 1);
}

// One more than the number of systems that end above s, so each stave of a system gets the same
// number.
uint16_t systemnumber(const Tscore &score, uint16_t s)
{
    uint32_t n = 1;
    for (uint32_t k = 1; k < s && k <= score.stavecount; ++k)
        if (!score.staves[k]->join) ++n;
    return uint16_t(n);
}

} // namespace sv
