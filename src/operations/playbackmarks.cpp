/*
 * Turns tempo words and gradual-change words into hidden tempo marks before a range plays, and
 * takes them out afterwards. prepareplaybackmarks remembers the range, adds marks for plain tempo
 * words, then has addgradualtempochanges find the regions and addtemporegion spread percentage
 * marks over them. The marks carry the temporary flag, by which deleteplaybackmarks tells them
 * from lasting ones, so the remembered range must stay unchanged between the two calls. New marks
 * go to the end of a stave's objects, and compactstave follows once a batch is done.
 */
#include "operations/playbackmarks.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/objectpoints.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "services/strings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sv {

// Range of the last preparation, kept so that deleteplaybackmarks visits the same staves without
// being told them.
uint16_t playmarkfirst = 0;
uint16_t playmarklast = 0;

namespace {

constexpr uint8_t temporarymark = gatemporary | gainvisible;
constexpr uint8_t tempowordtype = 4;
constexpr uint8_t tempochangetype = 6;

std::string lowered(std::string s)
{
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool roomfor(const Tstaverecord &r, int n) { return r.nobj + n < maxobjects; }

// Takes the next free slot without checking for room, so callers test nobj first. The mark stands
// at the end of the objects, whatever its x.
Tobjectrecord &appendmark(Tstaverecord &r, int32_t x)
{
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectkind(o, oktempo);
    o.x = int16_t(x);
    o.y = r.sy - 40;
    o.gaset = temporarymark;
    return o;
}

std::string fulltext(const Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.fstr.str() : std::string(); }

} // namespace

// Walks the string table from entry 6500 until an empty entry or "]". Dots and spaces are dropped
// from the text and case is ignored, so "Rit." is looked up as "rit". A matching entry without a
// readable number after "=" gives -100.
int32_t tempochangevalue(const std::string &text)
{
    if (text.empty()) return -100;
    std::string t;
    for (char c : text) {
        if (c == 30) c = ' ';
        if (c != '.' && c != ' ') t += char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (int n = 6500;; ++n) {
        const std::string entry = loadstr(n);
        if (entry.empty()) return 0;
        const size_t cut = entry.find_first_of("= ");
        const std::string word = lowered(entry.substr(0, cut));
        if (word == "]") return 0;
        if (word != t) continue;
        const size_t eq = entry.find('=');
        try {
            return eq == std::string::npos ? -100 : std::stoi(entry.substr(eq + 1));
        } catch (const std::exception &) {
            return -100;
        }
    }
}

// Codes 1 to 7 stand for beats of 4 down to 0.0625, halving each time. A length that is not plain
// is tried as a dotted one: 1.5 * 2 / 3 = 1 gives code 3 with one dot. Anything else falls back to
// code 3 without dots.
void beatnoteofbeatlength(double beat, uint8_t &code, uint8_t &dots)
{
    const double lengths[] = {4, 2, 1, 0.5, 0.25, 0.125};
    dots = 0;
    for (int i = 0; i < 6; ++i)
        if (beat == lengths[i]) {
            code = uint8_t(i + 1);
            return;
        }
    if (beat == 0.0625) {
        code = 7;
        return;
    }
    const double plain = beat * 2 / 3;
    for (int i = 0; i < 6; ++i)
        if (plain == lengths[i]) {
            code = uint8_t(i + 1);
            dots = 1;
            return;
        }
    if (plain == 0.0625) {
        code = 7;
        dots = 1;
        return;
    }
    code = 3;
}

int32_t systemfirstnotex(const Tscore &score, uint16_t s)
{
    uint16_t a, b;
    systemextent(score, s, a, b);
    // Each stave offers its first note that is not a full-bar rest, and the leftmost of these
    // wins. Without any, stave s itself supplies the right end, so it must exist.
    int32_t best = INT32_MAX;
    for (uint32_t t = a; t <= b; ++t) {
        if (!isstave(score, uint16_t(t))) continue;
        const Tstaverecord &r = *score.staves[t];
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ == oknote && !objectisfullbarrest(score, o)) {
                best = std::min<int32_t>(best, o.x);
                break;
            }
        }
    }
    return best == INT32_MAX ? score.staves[s]->maxx : best;
}

void prepareplaybackmarks(Tscore &score, Tsession &session, uint16_t first, uint16_t last, bool whole)
{
    if (whole) last = score.stavecount;
    playmarkfirst = first;
    playmarklast = last;
    uint32_t running = 0;
    if (isstave(score, first))
        for (int i = 1; i <= lastobject(*score.staves[first]) && running == 0; ++i)
            if (score.staves[first]->objects[i].typ == oktimesig)
                running = packedtimesignature(score.staves[first]->objects[i]);
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!isstave(score, uint16_t(s))) continue;
        Tstaverecord &r = *score.staves[s];
        bool early = false;
        // A stave with a tempo mark left of x 200 keeps its own tempo; its tempo words get no
        // marks.
        for (int i = 1; i <= lastobject(r); ++i)
            early = early || (r.objects[i].typ == oktempo && r.objects[i].x < 200);
        if (early) continue;
        bool added = false;
        // The count is taken before marks are appended, so the loop does not walk over its own
        // additions.
        const int count = lastobject(r);
        for (int i = 1; i <= count; ++i) {
            const Tobjectrecord o = r.objects[i];
            if (o.typ == oktimesig) running = packedtimesignature(o);
            if (o.typ != okfulltext || o.ttyp != tempowordtype) continue;
            const int32_t value = tempowordvalue(lowered(fulltext(o)));
            if (value <= 10 || !roomfor(r, 1)) continue;
            Tobjectrecord &m = appendmark(r, o.x);
            m.tempo.tetyp = 0;
            m.tempo.tbpm = value;
            // The beat note follows the time signature last met, which carries over from stave to
            // stave.
            beatnoteofbeatlength(beatlength(running), m.tempo.tdur, m.tempo.tdots);
            added = true;
        }
        if (added) compactstave(score, session, uint16_t(s), true);
    }
    addgradualtempochanges(score, session, first, last);
}

void deleteplaybackmarks(Tscore &score, const Tsession &session)
{
    for (uint32_t s = playmarkfirst; s <= playmarklast && s <= score.stavecount; ++s) {
        if (s == 0 || !isstave(score, uint16_t(s))) continue;
        Tstaverecord &r = *score.staves[s];
        // Backwards, so that a deletion cannot shift objects still to be visited.
        for (int i = lastobject(r); i >= 1; --i) {
            const Tobjectrecord &o = r.objects[i];
            if ((o.typ == oksymbol || o.typ == oktempo) && (o.gaset & gatemporary)) deleteobject(score, uint16_t(s), uint8_t(i));
        }
        compactstave(score, session, uint16_t(s), true);
    }
}

// Spreads n + 1 percentage marks from object i of stave a to object j of stave b. Values 100 and
// -100 add nothing: the first is no change, the second has no known size.
void addtemporegion(Tscore &score, const Tsession &session, uint16_t a, int i, uint16_t b, int32_t value, int j,
                    int32_t endpercent)
{
    if (value == 100 || value == -100 || !isstave(score, a) || !isstave(score, b)) return;
    const int32_t xi = score.staves[a]->objects[i].x, xj = score.staves[b]->objects[j].x;
    double c = 0;
    if (a == b) {
        c = xj - xi;
    } else {
        // Across systems the length is the rest of the first system, the whole music of those
        // between, and the last one up to the end object.
        c = score.staves[a]->maxx - xi;
        for (uint32_t s = uint32_t(a) + 1; s < b; ++s)
            if (isstave(score, uint16_t(s)) && isfirstofsystem(score, uint16_t(s)))
                c += score.staves[s]->maxx - systemfirstnotex(score, uint16_t(s));
        c += xj - systemfirstnotex(score, b);
    }
    const double width = score.staves[a]->maxx - systemfirstnotex(score, a);
    // About eight steps per system width: a region of 400 in a system of 800 gets n = 4.
    const int n = width > 0 ? int(std::nearbyint(c / width * 8)) : 0;
    const int d = value - 100;
    // With value 60 and n = 4, d is -40: the marks carry -10, -20, -30, -40 and finally
    // endpercent.
    auto percent = [&](int k) { return k < n ? int32_t(std::nearbyint(double(k + 1) / n * d)) : endpercent; };
    if (a == b) {
        Tstaverecord &r = *score.staves[a];
        // All n + 1 marks must fit, or the region on this stave is left out whole.
        if (!(r.nobj < 250 - n)) return;
        for (int k = 0; k <= n; ++k) {
            Tobjectrecord &m = appendmark(r, n ? int32_t(std::nearbyint(xi + double(k) * (xj - xi) / n)) : xi);
            m.tempo.tetyp = 2;
            m.tempo.tpercent = percent(k);
        }
    } else if (n >= 1) {
        const int32_t step = int32_t(std::nearbyint(c / n));
        uint16_t s = a;
        int32_t x = xi;
        for (int k = 0; k <= n && s <= b; ++k) {
            // Past the right end, the walk goes on in the next system, one step after its first
            // note. Marks are put on the first stave of a system.
            while (x > score.staves[s]->maxx) {
                uint16_t next = uint16_t(s + 1);
                while (next <= b && !(isstave(score, next) && isfirstofsystem(score, next))) ++next;
                if (next > b) return;
                x = systemfirstnotex(score, next) + step;
                s = next;
            }
            if (score.staves[s]->nobj < 250) {
                Tobjectrecord &m = appendmark(*score.staves[s], x);
                m.tempo.tetyp = 2;
                m.tempo.tpercent = percent(k);
            }
            x += step;
        }
    }
    for (uint32_t s = a; s <= b; ++s)
        if (isstave(score, uint16_t(s)) && isfirstofsystem(score, uint16_t(s))) compactstave(score, session, uint16_t(s), true);
}

// Collects the regions first and adds marks afterwards, since regions refer to objects by number.
// A region opens at a change word and closes at "]", a word worth 100, a lasting tempo mark, or a
// barline of type 1 or 5.
void addgradualtempochanges(Tscore &score, Tsession &session, uint16_t first, uint16_t last)
{
    struct Region {
        uint16_t a, b;
        int i, j;
        int32_t value;
        int32_t endpercent;
    };
    std::vector<Region> regions;
    bool open = false;
    Region current{};
    uint16_t laststave = first;
    int lastnote = 0;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!isstave(score, uint16_t(s)) || !isfirstofsystem(score, uint16_t(s))) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == oknote) laststave = uint16_t(s), lastnote = k;
            const bool change = o.typ == okfulltext && o.ttyp == tempochangetype;
            const int32_t value = change ? tempochangevalue(fulltext(o)) : 0;
            if (change && value != 0 && value != 100 && fulltext(o) != "]") {
                current = {uint16_t(s), uint16_t(s), k, k, value, 0};
                open = true;
                continue;
            }
            if (!open) continue;
            if (change && (fulltext(o) == "]" || value == 100)) {
                current.b = uint16_t(s), current.j = k;
            } else if (o.typ == oktempo && !(o.gaset & gatemporary)) {
                // A closing mark of -20 % gives value 80 and endpercent -20, so the tempo stays
                // where the region led it.
                current.b = uint16_t(s), current.j = k;
                // A percentage mark's t% is a change, the region's value a
                // share of the tempo: the region slows or quickens to it.
                if (o.tempo.tetyp == 2) current.value = 100 + o.tempo.tpercent, current.endpercent = o.tempo.tpercent;
            } else if (o.typ == okbarline && (o.barline.btyp == 1 || o.barline.btyp == 5) && current.value != -100) {
                // A barline does not close a region of unknown size (-100): a later percentage
                // mark can still supply its value.
                current.b = uint16_t(s), current.j = k;
            } else {
                continue;
            }
            regions.push_back(current);
            open = false;
        }
    }
    // A region still open at the end of the range runs to the last note seen.
    if (open && lastnote) {
        current.b = laststave;
        current.j = lastnote;
        regions.push_back(current);
    }
    // Later regions first, so that marks appended to a stave leave earlier indexes alone.
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
        addtemporegion(score, session, it->a, it->i, it->b, it->value, it->j, it->endpercent);
    session.selectioncount = 0;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s)
        if (isstave(score, uint16_t(s)) && isfirstofsystem(score, uint16_t(s))) compactstave(score, session, uint16_t(s), true);
}


} // namespace sv
