/*
 * Holds the one pointer through which the layout tools reach their hooks. It starts at a silent
 * object whose drawing calls do nothing and whose neaten command works on the session's own
 * cursor.
 */
#include "layout/layouthooks.h"

#include "layout/neatenrange.h"
#include "model/common.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "services/programstate.h"
#include "services/uihooks.h"

#include <algorithm>

namespace sv {

namespace {
Tlayouthooks silent;
Tlayouthooks *installed = &silent;
} // namespace

void neatennotesat(Tdocument &doc, Tsession &session, uint16_t &cursorstave, int32_t &cursor, int32_t x, int32_t y, int choice)
{
    Tscore &score = doc.score;
    const int32_t page = std::max(1, uihooks().currentpage());
    // A result outside 1..stavecount leaves the cursor alone, and the extent is then taken around
    // the old cursor stave.
    if (const uint16_t s = nearestpagestave(score, page, x, y); s >= 1 && s <= score.stavecount) {
        cursorstave = s;
        cursor = x;
    }
    uint16_t first = 0, last = 0;
    if (neatenextentstaves(score, choice, cursorstave, uint16_t(page), first, last))
        neatenstaves(doc, session, first, last, true, false, neatenfactor);
}

// With no window to ask, the cursor is the session's.
void Tlayouthooks::neatennotes(Tdocument &doc, Tsession &session, int32_t x, int32_t y, int choice)
{
    neatennotesat(doc, session, session.currentstave, session.cursorx, x, y, choice);
}

Tlayouthooks &layouthooks()
{
    return *installed;
}

void installlayouthooks(Tlayouthooks *hooks)
{
    // The object is not owned: the caller keeps it alive until another, or null, is installed.
    installed = hooks ? hooks : &silent;
}

bool layoutdebugging()
{
    return debugoption('H');
}

} // namespace sv
