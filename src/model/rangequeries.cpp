/*
 * Turns a stave or instrument number into the range, position or text a dialog needs. A range
 * question picks an anchor stave, widens it to an inclusive pair first..last and scans that until
 * a multi-bar rest turns up. Going to an object writes the cursor stave into the session before
 * the interface hooks are called. Names come from the string table for 1..129 and from the score's
 * stave groups for 130..255.
 */
#include "model/rangequeries.h"

#include "model/common.h"
#include "model/score.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <algorithm>

namespace sv {

namespace {

bool stavehasmultirest(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return false;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k)
        if (ismultirest(r.objects[k])) return true;
    return false;
}

} // namespace

bool rangehasmultirest(Tscore &score, const Tsession &session, uint16_t s, int kind)
{
    if (s == 0 || !isstave(score, s)) return false;
    // The cursor stave is the anchor, and s stands in only when the cursor is on no stave: with
    // the cursor at 5 and s = 2, rangestave looks at stave 5.
    const uint16_t c = isstave(score, session.currentstave) ? session.currentstave : s;
    uint16_t first = 0, last = 0;
    switch (kind) {
    case rangestave: first = last = c; break;
    case rangebraced: braceextent(score, c, first, last); break;
    case rangesystem: systemextent(score, c, first, last); break;
    // The page and the piece are looked at whole, as their names say.
    case rangepage: {
        const uint16_t page = uint16_t(std::max(uihooks().currentpage(), 1));
        first = firststaveonpage(score, page);
        last = laststaveonpage(score, page);
        break;
    }
    case rangewhole:
        first = 1;
        last = score.stavecount;
        break;
    // An unknown kind leaves 0..0, and the loop's single pass over stave 0 finds nothing because
    // isstave refuses it.
    default: first = last = 0; break;
    }
    for (int t = first; t <= last; ++t)
        if (stavehasmultirest(score, uint16_t(t))) return true;
    return false;
}

bool gotostaveobject(const Tscore &score, Tsession &session, uint16_t s, int k)
{
    if (!isstave(score, s)) return false;
    session.currentstave = s;
    uihooks().gotostave(s);
    // The cursor has already moved by now, so k = 0 serves to show a stave without focusing an
    // object.
    if (k < 1 || k > score.staves[s]->nobj) return false;
    uihooks().focusobject(s, k);
    return true;
}

std::string instrumentnametext(const Tscore &score, int n)
{
    if (n >= 1 && n <= 129) return loadstr(msginstrumentnames + n);
    if (n >= 130 && n <= 255) return std::to_string(n) + " " + score.stavegroups[n].name.str();
    return {};
}

std::string instrumentshortnametext(const Tscore &score, int n)
{
    if (n == 0) return "(Not allocated)";
    if (n >= 1 && n <= 129) {
        // The entry starts with the instrument's number: the name follows it.
        std::string number, name, words, after;
        splitword(loadstr(msginstrumentnames + n), number, words);
        splitword(words, name, after);
        return name;
    }
    // The cut comes after the suffix is added, so a long name loses part of " group" first.
    if (n >= 130 && n <= 255) return (score.stavegroups[n].name.str() + " group").substr(0, 36);
    return {};
}

std::string instrumentname(const Tscore &score, int n) { return instrumentnametext(score, n); }
std::string instrumentshortname(const Tscore &score, int n) { return instrumentshortnametext(score, n); }

} // namespace sv
