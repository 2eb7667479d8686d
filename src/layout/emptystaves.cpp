/*
 * Removes staves without music, adds the ones a system lacks, evens out spacing and names, and
 * finds staves by name. Staves are numbered from 1, and 0 from a search means none. Deleting and
 * inserting renumber the staves below, so deletion walks from the last stave upwards while
 * insertion moves its end along with what it adds. Names tie the systems together: insertion works
 * from a list of names, and uniquestavenames compares only within a system so that a part can keep
 * one name throughout. Spacing relies on the addedstave marks and on an earlier system to borrow
 * distances from.
 */
#include "layout/emptystaves.h"

#include "layout/bartools.h"
#include "layout/missingstaves.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cctype>

namespace sv {

namespace {

std::string uppercased(std::string s)
{
    // The cast matters: toupper is undefined for a negative char, which a letter beyond ASCII can
    // be.
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// The search goes on behind each value put in, so a "%s" inside a value is left alone. "%d of %d"
// with "3" and "12" becomes "3 of 12"; surplus values are dropped and surplus slots stay in the
// text.
std::string fillslots(std::string text, std::initializer_list<std::string> values)
{
    size_t from = 0;
    for (const std::string &v : values) {
        const size_t s = text.find("%s", from), d = text.find("%d", from);
        // npos is the largest size_t, so the smaller of the two is the nearer slot, and it is npos
        // only when neither kind is left.
        const size_t at = std::min(s, d);
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        from = at + v.size();
    }
    return text;
}

bool staveisempty(const Tscore &score, uint16_t s)
{
    // A number without a stave counts as empty, so a caller that means to delete must test isstave
    // itself, as deleteemptystaves does.
    if (!isstave(score, s)) return true;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if ((o.typ == oknote && !objectisfullbarrest(score, o)) || ismultirest(o)) return false;
    }
    return true;
}

bool allstavesempty(const Tscore &score, uint16_t first, uint16_t last)
{
    // The counter is wider than s because a 16-bit one would wrap round and never end with last at
    // 65535.
    for (uint32_t s = first; s <= last; ++s)
        if (!staveisempty(score, uint16_t(s))) return false;
    return true;
}

bool bracegroupstart(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s) || s == 1) return false;
    const Tstaverecord &r = *score.staves[s];
    // A brace on the stave above means that s lies inside a group or ends one, so it cannot start
    // one.
    return r.join && r.brace && !r.bracket && !r.sqbrace && !score.staves[s - 1]->brace;
}

int32_t deleteemptystaves(Tscore &score, uint16_t first, uint16_t last, bool report)
{
    int32_t deleted = 0;
    std::string text;
    if (score.stavecount == 1) {
        text = fillslots(loadstr(msgonlyonestave), {termstave()});
    } else {
        last = std::min<uint16_t>(last, score.stavecount);
        // Going down keeps the numbers of the staves still to be visited valid after a deletion.
        for (int32_t s = last; s >= int32_t(first) && s >= 1; --s) {
            const uint16_t t = uint16_t(s);
            // The system is counted afresh at each step, so the last stave left stays. With three
            // empty unbraced staves, the third and second go, and the first is then alone and is
            // passed over.
            if (!isstave(score, t) || systemstavecount(score, t) <= 1) continue;
            uint16_t bf = t, bl = t;
            if (bracegroupstart(score, t)) {
                // The extent is not cut to first..last: once its first stave is reached, a group
                // is judged and deleted whole, even where it runs on beyond last.
                braceextent(score, t, bf, bl);
                // A group that is the whole system stays, as a lone stave does.
                if (allstavesempty(score, bf, bl) && systemstavecount(score, t) > int32_t(bl - bf + 1)) {
                    for (int32_t k = bl; k >= int32_t(bf); --k) deletestaverecord(score, uint16_t(k));
                    deleted += bl - bf + 1;
                }
            } else if (staveisempty(score, t) && !isinbracepair(score, t)) {
                deletestaverecord(score, t);
                ++deleted;
            }
        }
        if (deleted == 0) text = loadstr(msgnoemptystaves);
        else if (deleted == 1) text = fillslots(loadstr(msgoneremoved), {termstave()});
        else text = inttoshortstr(deleted) + loadstr(msgmanyremoved);
    }
    if (report) showmessagebox(loadstr(msgdeletingheading), text, mtinformation, mbok);
    return deleted;
}

int32_t insertstaves(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last, const std::vector<std::string> &names)
{
    Tscore &score = doc.score;
    if (score.stavecount == 0) return 0;
    const int32_t systems = countsystems(score, 1, score.stavecount);
    // An estimate for the progress display only, taking the first system as complete: 4 staves
    // times 10 systems less 25 present makes 15 missing, too few for a window. Where it is used as
    // a divisor it is above 20.
    const int32_t missing = systemstavecount(score, 1) * systems - int32_t(score.stavecount);
    const bool progress = missing > 20;
    if (progress) {
        uihooks().showprogresswindow(loadstr(msginsertingcaption), false);
        uihooks().setprogressposition(0);
    }
    int32_t added = 0;
    // The end is kept in 32 bits as it grows with each insertion, and the loop also checks the
    // current stavecount.
    uint32_t end = std::min<uint32_t>(last, score.stavecount);
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= end && s <= score.stavecount; ++s) {
        if (!isfirstofsystem(score, uint16_t(s))) continue;
        const int32_t n = addmissingstaves(doc, session, uint16_t(s), names);
        if (n <= 0) continue;
        added += n;
        // Added staves push the later systems down. Without this step the tail of the range would
        // be missed: after 2 additions, a range that ended at stave 6 must end at 8.
        end += uint32_t(n);
        if (progress) {
            uihooks().setprogressposition(int(roundeven32(100.0 * added / missing)));
            uihooks().setprogresstext(fillslots(loadstr(msginsertingprogress),
                                                {inttoshortstr(countsystems(score, 1, uint16_t(s))),
                                                 inttoshortstr(systems)}));
        }
    }
    if (progress) uihooks().hideprogresswindow();
    return added;
}

bool spaceaddedstaves(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return false;
    uint16_t f = 0, l = 0;
    systemextent(score, s, f, l);
    // The first system has no earlier one to take distances from.
    if (f == 1) return false;
    // This counts the distances between staves, one less than the staves, so equal values mean
    // systems of equal size.
    int32_t n = l - f;
    uint16_t f2 = 0, l2 = 0;
    uint16_t t = uint16_t(f - 1);
    // Climbs system by system until one has as many staves, or settles for the first system
    // whatever its size.
    for (;;) {
        systemextent(score, t, f2, l2);
        if (l2 - f2 == n || f2 == 1) break;
        t = uint16_t(f2 - 1);
    }
    // A model of another size lends only the distances both systems have.
    n = std::min<int32_t>(n, l2 - f2);
    // offset[i] is the distance from the system's top stave to stave i. Suppose the staves stand
    // at 100, 160 and 400, the third is added, and the model's second distance is 70: the offsets
    // are 0, 60 and 130, and the third stave goes to 230.
    std::vector<int32_t> offset(size_t(n) + 1, 0);
    bool copied = false;
    for (int32_t i = 1; i <= n; ++i) {
        // A distance touching an added stave on either side is not yet meaningful, so the model's
        // is used; the others keep what they have.
        const bool added = score.staves[f + i - 1]->addedstave || score.staves[f + i]->addedstave;
        if (!added) {
            offset[size_t(i)] = offset[size_t(i - 1)] + score.staves[f + i]->sy - score.staves[f + i - 1]->sy;
        } else {
            offset[size_t(i)] = offset[size_t(i - 1)] + score.staves[f2 + i]->sy - score.staves[f2 + i - 1]->sy;
            copied = true;
        }
    }
    const int32_t top = score.staves[f]->sy;
    // Staves move only once all offsets are known, because the loop above reads their old
    // positions.
    for (int32_t i = 1; i <= n; ++i) setstavey(score, uint16_t(f + i), top + offset[size_t(i)]);
    return copied;
}

int32_t systemgap(const Tscore &score, uint16_t a, uint16_t b)
{
    int64_t sum = 0;
    int32_t count = 0;
    for (uint32_t s = std::max<uint16_t>(a, 1); s <= score.stavecount;) {
        const uint16_t l = laststaveofsystem(score, uint16_t(s));
        // A gap counts only if the system above it ends before b and another system follows.
        if (l >= b || l >= score.stavecount) break;
        // Across a page break the two positions belong to different pages and their difference is
        // no gap.
        if (score.staves[l]->pagen == score.staves[l + 1]->pagen) {
            sum += score.staves[l + 1]->miny - score.staves[l]->maxy;
            ++count;
        }
        s = uint32_t(l) + 1;
    }
    return count == 0 ? 30 : roundeven32(double(sum) / count);
}

int32_t uniquestavenames(Tscore &score, uint16_t first, uint16_t last)
{
    last = std::min<uint16_t>(last, score.stavecount);
    int32_t renamed = 0;
    for (uint32_t f = std::max<uint16_t>(first, 1); f <= last;) {
        // A system reaching beyond last is cut there, so names after last are not compared.
        const uint16_t l = std::min(laststaveofsystem(score, uint16_t(f)), last);
        // A name need only differ from the others of its system: the same
        // part then takes the same name in every system, which is how the
        // systems' staves are matched to each other.
        std::vector<std::string> system;
        // Holds the names in capitals, index 0 being stave f, and is updated with each renaming so
        // that later staves see the new names. For "Violin", "violin", "Violin (2)" the second
        // becomes "violin (3)", since (2) is taken further down.
        for (uint32_t s = f; s <= l; ++s) system.push_back(uppercased(score.staves[s]->sname.str()));
        auto taken = [&system](const std::string &upper) {
            return std::find(system.begin(), system.end(), upper) != system.end();
        };
        for (uint32_t s = f; s <= l; ++s) {
            Tstaverecord &r = *score.staves[s];
            const std::string upper = system[s - f];
            // Only the staves before this one are searched, so the first bearer of a name keeps
            // it.
            const auto before = system.begin() + (s - f);
            // Unnamed staves have nothing to tell apart.
            if (upper.empty() || std::find(system.begin(), before, upper) == before) continue;
            std::string name;
            for (int n = 2;; ++n) {
                const std::string suffix = " (" + std::to_string(n) + ")";
                // The name gives up its tail to make room for the suffix; if the suffix were cut
                // instead, the names could be equal again.
                name = r.sname.str().substr(0, r.sname.capacity() - suffix.size()) + suffix;
                if (!taken(uppercased(name))) break;
            }
            r.sname = name;
            system[s - f] = uppercased(name);
            ++renamed;
        }
        f = uint32_t(l) + 1;
    }
    return renamed;
}

uint16_t findstavebefore(const Tscore &score, uint16_t s, const std::string &name)
{
    // An s beyond the end is brought back so that the search starts at the last stave; s of 0 or 1
    // finds nothing.
    for (int32_t t = std::min<int32_t>(s, score.stavecount + 1) - 1; t >= 1; --t)
        if (score.staves[t]->sname == name) return uint16_t(t);
    return 0;
}

uint16_t findstaveafter(const Tscore &score, uint16_t s, const std::string &name)
{
    return findstavefrom(score, uint16_t(s + 1), name);
}

uint16_t findstavefrom(const Tscore &score, uint16_t s, const std::string &name)
{
    for (uint32_t t = std::max<uint16_t>(s, 1); t <= score.stavecount; ++t)
        if (score.staves[t]->sname == name) return uint16_t(t);
    return 0;
}

// The open score, for callers not yet handed one.

} // namespace sv
