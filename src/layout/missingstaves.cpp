/*
 * Works out which named staves a system lacks compared with a master list and inserts them with
 * instrument, clef, key and time taken from staves already in the score. createmissingstaves
 * drives a whole run: it clears the addedstave flags, makes names unique, takes the first system's
 * names as master and refuses if another name turns up later. addmissingstaves does the same job
 * for one system, calling addmissingstave for a name that is absent. The addedstave flag is the
 * state they share: it keeps a stave built here from being read as evidence of a key change.
 */
#include "layout/missingstaves.h"

#include "layout/barrests.h"
#include "layout/emptystaves.h"
#include "layout/pagination.h"
#include "layout/reflowbars.h"
#include "layout/staveops.h"
#include "model/compact.h"
#include "model/common.h"
#include "model/extents.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/scoreservices.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <algorithm>

namespace sv {

namespace {

// The name a stave is listed by.
std::string listedname(const Tscore &score, uint16_t s)
{
    // The placeholder lets an unnamed stave be matched by name like the others; its sname itself
    // stays empty.
    return score.staves[s]->sname.empty() ? std::string("(Unnamed)") : score.staves[s]->sname.str();
}

// The stave of first..last listed by the name; 0 when none.
uint16_t stavenamed(const Tscore &score, uint16_t first, uint16_t last, const std::string &name)
{
    // The counter is wider than uint16_t so that it cannot wrap when last is the largest stave
    // number.
    for (uint32_t s = first; s <= last; ++s)
        if (listedname(score, uint16_t(s)) == name) return uint16_t(s);
    return 0;
}

// The time signature the staves of first..last open with (before any note
// or barline), packed; 0 when none does.
uint32_t openingtimesig(const Tscore &score, uint16_t first, uint16_t last)
{
    for (uint32_t s = first; s <= last; ++s) {
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            // Ends the search of this stave alone; the next stave may still open with a time
            // signature.
            if (o.typ == oknote || o.typ == okbarline) break;
            if (o.typ == oktimesig) return packedtimesignature(o);
        }
    }
    return 0;
}

// How many fifths the parts of first..last move their key by at the head of
// the system, against where their staves of the system before ended; 0 when
// no part there opens with a key signature.
int32_t keychangeatsystemhead(const Tscore &score, uint16_t first, uint16_t last)
{
    for (uint32_t s = first; s <= last; ++s) {
        int32_t index = 0;
        const int8_t opening = findstavekeysig(score, uint16_t(s), index);
        // An added stave's key was computed from this very change, so only staves that were there
        // before may tell it.
        if (index == 0 || score.staves[s]->addedstave) continue;
        // If the stave before ended at 1 and this one opens with 3, the change is 2. A part with
        // no earlier stave has nothing to compare with, so the next stave is tried.
        if (const uint16_t before = prevsystemstave(score, uint16_t(s))) return opening - lastkeysig(score, before);
    }
    return 0;
}

} // namespace

bool isinbracepair(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return false;
    const Tstaverecord &r = *score.staves[s];
    if (r.bracket || r.sqbrace) return false;
    if (r.brace) return true;
    // Looks a single stave up: with stave 1 braced and staves 1 to 3 joined, stave 2 counts but
    // stave 3 does not.
    return s > 1 && score.staves[s - 1]->join && score.staves[s - 1]->brace;
}

void copysystemgrouping(Tscore &score, uint16_t a, uint16_t b)
{
    if (!isstave(score, a) || !isstave(score, b)) return;
    uint16_t fa = 0, la = 0, fb = 0, lb = 0;
    systemextent(score, a, fa, la);
    systemextent(score, b, fb, lb);
    if (fa == fb) return;
    // Joins are copied only between systems of one size: elsewhere they
    // would split or merge systems.
    const bool samesize = la - fa == lb - fb;
    // Runs over the smaller system's size: from four staves onto three, positions 0 to 2 are
    // copied. In a larger target the staves beyond keep their own flags.
    for (int32_t i = 0; i <= std::min(la - fa, lb - fb); ++i) {
        const Tstaverecord &from = *score.staves[fa + i];
        Tstaverecord &to = *score.staves[fb + i];
        to.bracket = from.bracket;
        to.brackdown = from.brackdown;
        to.brace = from.brace;
        to.bthru = from.bthru;
        to.sqbrace = from.sqbrace;
        if (samesize) to.join = from.join;
    }
}

bool namesmissingfromsystem(const Tscore &score, uint16_t first, uint16_t last, uint16_t s,
                            std::vector<std::string> &names)
{
    names.clear();
    std::vector<std::string> all, have;
    liststavenames(score, first, last, all);
    uint16_t f = 0, l = 0;
    systemextent(score, s, f, l);
    liststavenames(score, f, l, have);
    // Keeps the order of the range's list, not of the system's.
    for (const std::string &name : all)
        if (std::find(have.begin(), have.end(), name) == have.end()) names.push_back(name);
    return !names.empty();
}

int32_t reportduplicatenames(Tscore &score, const std::string &heading)
{
    const int32_t n = uniquestavenames(score, 1, score.stavecount);
    if (n > 0) showmessagebox(heading, loadstr(msgrenamed), mtinformation, mbok);
    return n;
}

bool addmissingstave(Tdocument &doc, const Tsession &session, const std::vector<std::string> &master, int32_t m, uint16_t first, uint16_t &last)
{
    Tscore &score = doc.score;
    if (m < 0 || size_t(m) >= master.size()) return false;
    // One before first means that no earlier master name was found and the stave goes on top.
    uint16_t after = uint16_t(first - 1);
    // Walks back to the nearest earlier name the system has. With master A, B, C and a system
    // holding only A, C finds no B and goes after A.
    for (int32_t j = m - 1; j >= 0; --j)
        if (const uint16_t t = stavenamed(score, first, last, master[size_t(j)])) {
            after = t;
            break;
        }
    const bool top = after < first;
    // Must be taken before last grows, since it tells whether the system had one stave before the
    // insertion.
    const bool single = first == last;
    if (!addstave(doc, session, after, top, 0, 0, false, false)) return false;
    const uint16_t added = uint16_t(after + 1);
    ++last;
    Tstaverecord &r = *score.staves[added];
    if (top) {
        if (single) handoverbarlines(score, session, uint16_t(added + 1), added);
        r.join = true;
        // The stave above belongs to the previous system; a join left there would run the two
        // systems together.
        if (added > 1) score.staves[added - 1]->join = false;
    } else {
        score.staves[after]->join = true;
        // A stave added at the bottom must not join on to the next system.
        r.join = added != last;
    }

    // The stave of the first system that the master name lists.
    const uint16_t model = stavenamed(score, 1, laststaveofsystem(score, 1), master[size_t(m)]);
    // Takes the model's own sname, so a stave matched by its placeholder gives the new one an
    // empty name rather than the placeholder text.
    const std::string name = model ? score.staves[model]->sname.str() : master[size_t(m)];
    r.sname = name;
    // An earlier stave of the part is preferred, because its closing clef and key are what carry
    // on into this system; a later one can only lend its opening ones.
    uint16_t source = findstavebefore(score, added, name);
    const bool fromfirst = source == 0;
    if (fromfirst) source = findstaveafter(score, added, name);
    Tclefdata clef = noclef();
    int32_t key = 0;
    if (source) {
        const Tstaverecord &from = *score.staves[source];
        r.midiU = from.midiU;
        r.midiD = from.midiD;
        r.xpose = from.xpose;
        clef = fromfirst ? firstclef(score, source) : lastclef(score, source);
        // The part's last key is moved by as much as the other parts move here, within seven
        // fifths either way: 6 with a change of 3 gives 7.
        key = fromfirst ? stavekeysig(score, source)
                        : std::clamp(lastkeysig(score, source) + keychangeatsystemhead(score, first, last), -7, 7);
    }
    addclefkeytime(score, r, clef, key, openingtimesig(score, first, last), 2, 0);
    compactstave(score, session, added, false);
    computestaveextents(score, r);
    r.addedstave = true;
    return true;
}

int32_t addmissingstaves(Tdocument &doc, const Tsession &session, uint16_t s, const std::vector<std::string> &master)
{
    Tscore &score = doc.score;
    if (!isstave(score, s)) return 0;
    uint16_t first = 0, last = 0;
    systemextent(score, s, first, last);
    std::vector<std::string> have;
    liststavenames(score, first, last, have);
    int32_t added = 0;
    for (size_t m = 0; m < master.size(); ++m) {
        if (std::find(have.begin(), have.end(), master[m]) != have.end()) continue;
        // On success last has grown to take in the new stave, so the next name is placed within
        // the enlarged system; first stays, even for a stave put on top.
        if (!addmissingstave(doc, session, master, int32_t(m), first, last)) break;
        have.push_back(master[m]);
        ++added;
    }
    copysystemgrouping(score, 1, first);
    return added;
}

bool createmissingstaves(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last)
{
    Tscore &score = doc.score;
    // Clears marks from earlier runs, which would otherwise keep those staves out of the key
    // comparison and count them as added now.
    for (uint32_t s = 1; s <= score.stavecount; ++s) score.staves[s]->addedstave = false;
    const std::string heading = loadstr(msgheading);
    // The edit begins before the renaming so that undo takes renamed
    // staves back too; a refusal that renamed nothing withdraws it.
    Tedit edit(doc, 1, score.stavecount, uoeverystave);
    const bool renamed = reportduplicatenames(score, heading) > 0;
    auto refuse = [&] {
        if (renamed)
            edit.commit(Tedit::redrawnone);
        else
            edit.abandon();
        return false;
    };
    std::vector<std::string> master, all, missing;
    // Both lists are read after the renaming, so they hold the names as the staves now bear them.
    liststavenames(score, 1, laststaveofsystem(score, 1), master);
    liststavenames(score, 1, score.stavecount, all);
    if (all.size() <= 1) {
        showmessagebox(heading, fillslots(loadstr(msgonename), {termstave()}), mterror, mbok);
        return refuse();
    }
    int32_t inserted = 0;
    // The first system sets the order of insertion, so a name it lacks would have no place to go.
    const bool namesok = !namesmissingfromsystem(score, 1, score.stavecount, 1, missing);
    if (!namesok) {
        std::string text = fillslots(loadstr(msglatername), {termstave()}) + "\r\r" + loadstr(msgtheseare);
        for (size_t i = 0; i < missing.size(); ++i) text += (i ? "; \"" : "\"") + missing[i] + "\"";
        showmessagebox(heading, text, mterror, mbok);
    } else {
        inserted = insertstaves(doc, session, first, last, master);
        // The range grows with the insertions so that the steps below reach its last systems: last
        // 8 with 3 inserted becomes 11.
        last = uint16_t(std::min<int32_t>(int32_t(last) + inserted, score.stavecount));
        if (inserted > 0) copysystemgrouping(score, 1, first);
        for (uint32_t s = uint32_t(first) + 1; s <= last; ++s)
            if (isfirstofsystem(score, uint16_t(s))) spaceaddedstaves(score, uint16_t(s));
        // The first system is the model and gains no staves, so filling starts below it; a range
        // that ends within it is left alone.
        const uint16_t after = uint16_t(laststaveofsystem(score, 1) + 1);
        if (after <= last) fillemptybarsasplayed(score, session, after, last);
    }
    std::string result;
    if (inserted == 0) result = loadstr(msgnoneinserted);
    else if (inserted == 1) result = fillslots(loadstr(msgoneinserted), {termstave()});
    else result = inttoshortstr(inserted) + loadstr(msgmanyinserted);
    showmessagebox(heading, result, mtinformation, mbok);
    // Comes after the result message, so a refusal for missing names also reports that nothing was
    // inserted.
    if (!namesok) return refuse();
    repaginatewindow(doc, session);
    edit.commit(Tedit::redrawnone);
    return true;
}

// The open score, for callers not yet handed one.

} // namespace sv
