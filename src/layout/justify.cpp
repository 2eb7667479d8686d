#include "layout/justify.h"

#include "layout/objectextents.h"
#include "model/chordlayout.h"
#include "model/common.h"
#include "model/session.h"
#include "model/defaultnames.h"
#include "model/notelinks.h"
#include "model/objectpoints.h"
#include "model/stavewalk.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/playbackprep.h"
#include "operations/texttypes.h"
#include "services/mydialoglib.h"
#include "services/uihooks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace sv {

namespace {

bool istext(const Tobjectrecord &o) { return o.typ == oktext || o.typ == okfulltext; }

uint8_t textflags(const Tobjectrecord &o) { return o.typ == oktext ? o.text.tatt : o.ftext.fatt; }

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

bool isgrace(const Tobjectrecord &o) { return o.typ == oknote && o.note.nsize == 1; }

// A stave's notes and rests of full and cue size by x, the first stored
// first among those of one x: what a chord name keeps to is found by
// halving, not by a walk over the stave for every name. Read once a stave,
// when it holds a name.
class Tnotesbyx {
public:
    explicit Tnotesbyx(const Tstaverecord &r)
    {
        for (int j = 1; j <= lastobject(r); ++j) {
            const Tobjectrecord &m = r.objects[j];
            if (m.typ == oknote && m.note.nsize != 1 && m.note.nsize != 5) notes_.push_back({m.x, j});
        }
        std::sort(notes_.begin(), notes_.end());
    }
    // The first of the nearest at or right of x; without one, the first of
    // the rightmost (as chordnamenote).
    int atorafter(int32_t x) const
    {
        if (notes_.empty()) return 0;
        const auto at = std::lower_bound(notes_.begin(), notes_.end(), Tat{x, 0});
        if (at != notes_.end()) return at->index;
        return std::lower_bound(notes_.begin(), notes_.end(), Tat{notes_.back().x, 0})->index;
    }
    // The first of the nearest left of x; 0 when none stands there.
    int before(int32_t x) const
    {
        const auto at = std::lower_bound(notes_.begin(), notes_.end(), Tat{x, 0});
        if (at == notes_.begin()) return 0;
        return std::lower_bound(notes_.begin(), notes_.end(), Tat{(at - 1)->x, 0})->index;
    }

private:
    struct Tat {
        int32_t x;
        int index;
        bool operator<(const Tat &o) const { return x != o.x ? x < o.x : index < o.index; }
    };
    std::vector<Tat> notes_;
};

} // namespace

int justifysystem(Tdocument &doc, const Tsession &session, uint16_t s, int32_t x0, bool withmessage, bool stretchonly)
{
    Tscore &score = doc.score;
    if (!isstave(score, s)) return 1;
    uint16_t f = 0, l = 0;
    systemextent(score, s, f, l);
    bool any = false;
    for (uint16_t t = f; t <= l; ++t) any = any || score.staves[t]->nobj > 0;
    if (!any) return 1;
    // The extents below want these chords, laid out afresh a stave at a
    // time; every other note's layout is cleared.
    for (uint16_t t = f; t <= l; ++t) layoutheadedchords(score, session, t);

    int32_t rightmost = x0;
    bool offplate = false;
    const int32_t width = platewidth(score);
    // Each object's right end as the system stands, measured once: for the
    // rightmost here and for the moves below.
    std::vector<std::vector<int32_t>> staverights(size_t(l - f) + 1);
    for (uint16_t t = f; t <= l; ++t) {
        const Tstaverecord &r = *score.staves[t];
        std::vector<int32_t> &rights = staverights[size_t(t - f)];
        rights.resize(size_t(lastobject(r)) + 1);
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            int32_t right = o.x;
            switch (o.typ) {
            case oknothing:
                continue;
            // A text's right end is never asked for: a text goes by its x.
            case oktext: case okfulltext:
                if (textflags(o) & (taimmobile | tacontinuation)) continue;
                right = o.x;
                break;
            case okbarline: case oknote: case okline: case okhairpin:
                right = rights[size_t(k)] = objectrightx(score, t, k, false);
                break;
            case okclef: case okkeysig: case oktimesig: case okcommontime: case okother: case okaccidental:
            case okoldtext: case oktie: case okcurve: case oksymbol: case okarpeggiando: case okdynamic:
            case okdrawobject: case okslur: case okheadertext: case okfootertext: case okstavename: case okarc:
            case oktempo: case okhairpinend: case okpatch: case okothersym:
                rights[size_t(k)] = objectrightx(score, t, k, false);
                right = rights[size_t(k)] + 5;
                break;
            }
            rightmost = std::max(rightmost, right);
            if (o.x > width) offplate = true;
        }
    }
    if (rightmost == x0) {
        if (withmessage) showmessagebox("System justify", "Nothing to do. Justify aborted.", mterror, mbok);
        return 0;
    }
    if (stretchonly && rightmost > score.staves[s]->maxx) return 1;
    Tedit edit(doc, f, l, f == l ? uoinplace : uorange, Tedit::recorded, Tedit::completes);
    const std::vector<Tnoteattachment> attachments = noteattachments(score, f, l);
    const double factor = double(score.staves[s]->maxx - x0) / double(rightmost - x0);
    auto scale = [&](int64_t v) { return int64_t(std::nearbyint(double(v - x0) * factor)) + x0; };

    // Already meeting the right end, every place maps to itself: only the
    // attachments below may still move.
    const bool moves = rightmost != score.staves[s]->maxx;
    // Notes that sound together stand within the proximity of the first of
    // them on any stave of the system: each moves as that first one does,
    // so that spreading the music never parts them.
    std::vector<std::vector<int32_t>> leaders(size_t(l - f) + 1);
    if (moves) {
        struct Tplace { int32_t x; uint16_t t; int k; };
        std::vector<Tplace> notes;
        for (uint16_t t = f; t <= l; ++t) {
            const Tstaverecord &r = *score.staves[t];
            leaders[size_t(t - f)].assign(size_t(lastobject(r)) + 1, INT32_MIN);
            for (int k = 1; k <= lastobject(r); ++k)
                if (r.objects[k].typ == oknote && r.objects[k].note.s != 2) notes.push_back({r.objects[k].x, t, k});
        }
        std::stable_sort(notes.begin(), notes.end(), [](const Tplace &a, const Tplace &b) { return a.x < b.x; });
        int32_t leader = INT32_MIN;
        for (const Tplace &p : notes) {
            if (leader == INT32_MIN || int64_t(p.x) - leader > score.scoreoptions.proximity) leader = p.x;
            leaders[size_t(p.t - f)][size_t(p.k)] = leader;
        }
    }
    for (uint16_t t = f; moves && t <= l; ++t) {
        Tstaverecord &r = *score.staves[t];
        // Every new position is worked out on the stave as it stood: only
        // the objects' x change here.
        const std::vector<int32_t> &rights = staverights[size_t(t - f)];
        std::vector<int32_t> xs(size_t(lastobject(r)) + 1);
        for (int k = 1; k <= lastobject(r); ++k) xs[size_t(k)] = r.objects[k].x;
        // notenear on the stave as it stood.
        auto notenearbefore = [&](int32_t x, int32_t tol) -> int32_t {
            for (int i = 1; i <= lastobject(r); ++i) {
                const Tobjectrecord &o = r.objects[i];
                if (o.typ == oknote && o.note.s != 2 && std::abs(int64_t(xs[size_t(i)]) - x) <= tol)
                    return xs[size_t(i)];
            }
            return INT32_MIN;
        };
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            const int32_t x = xs[size_t(k)];
            if (o.typ == oknothing) continue;
            if (o.typ == okline || o.typ == okhairpin || istext(o)) {
                if (istext(o) && (textflags(o) & taimmobile)) continue;
                int16_t &extent = o.typ == okline ? o.line.relx
                                  : o.typ == okhairpin ? o.hairpin.hwid
                                  : o.typ == oktext ? o.text.emel : o.ftext.fmel;
                int64_t e = int64_t(x) + extent;
                const int64_t nx = x > x0 ? scale(x) : x;
                if (e > x0) e = scale(e);
                if (o.typ == okline && o.line.ltyp == 6)
                    for (int i = 1; i <= std::min<int>(o.line.count, 30); ++i) {
                        int64_t p = int64_t(x) + o.line.pedpts[i];
                        if (p > x0) p = scale(p);
                        o.line.pedpts[i] = uint16_t(std::clamp<int64_t>(p - nx, 0, UINT16_MAX));
                    }
                o.x = clamp16(nx);
                extent = clamp16(e - nx);
                continue;
            }
            // Texts, the only kinds that may be immobile, went above.
            if (x <= x0) continue;
            if (o.typ == oknote && o.note.s == 2) {
                const int32_t n = notenearbefore(x, 12);
                o.x = clamp16(n <= 0 ? scale(x) : int64_t(x) + scale(n) - n);
            } else if (o.typ == oknote) {
                const int32_t lead = leaders[size_t(t - f)][size_t(k)];
                o.x = clamp16(lead == INT32_MIN ? scale(x) : int64_t(x) + (lead > x0 ? scale(lead) : lead) - lead);
            } else if (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig) {
                // A sign keeps its order with the notes it governs; by its
                // right edge a wide one would pass them.
                o.x = clamp16(scale(x));
            } else {
                const int32_t e = rights[size_t(k)];
                o.x = clamp16(int64_t(x) + scale(e) - e);
            }
        }
    }
    keepnoteattachments(score, attachments, x0);
    edit.commit(Tedit::redrawnone);
    if (offplate && withmessage)
        showmessagebox("Justifying",
                       "Objects have gone off the paper during this Justify.\r\rYou may like to Undo before the "
                       "objects are lost.",
                       mtwarning, mbok);
    return 1;
}

bool lyricsyllable(const Tscore &score, uint16_t s, int k)
{
    if (!isstave(score, s) || k < 1 || k > lastobject(*score.staves[s])) return false;
    const Tobjectrecord &o = score.staves[s]->objects[k];
    return (o.typ == oktext || o.typ == okfulltext) && o.ttyp == ttlyrics && rawobjecttext(score, s, k) != "-";
}

int syllablenote(const Tscore &score, uint16_t s, int k)
{
    if (!isstave(score, s) || k < 1 || k > lastobject(*score.staves[s])) return 0;
    const Tstaverecord &r = *score.staves[s];
    const int32_t middle = r.objects[k].x + textwidth(score, s, k) / 2;
    int best = 0;
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &n = r.objects[j];
        if (n.typ != oknote || n.note.rest || n.note.nsize == 1 || n.note.nsize == 5) continue;
        if (!best || std::abs(n.x - middle) < std::abs(r.objects[best].x - middle)) best = j;
    }
    return best;
}

std::vector<Tnoteattachment> noteattachments(const Tscore &score, uint16_t first, uint16_t last)
{
    std::vector<Tnoteattachment> graces, accidentals, names, unheard;
    for (uint16_t s = first; s <= last && s >= first; ++s) {
        if (!isstave(score, s)) continue;
        const Tstaverecord &r = *score.staves[s];
        uint8_t clef = clefnone;
        std::optional<Tnotesbyx> byx;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            switch (o.typ) {
            case okclef:
                clef = o.clef.clef;
                break;
            case okaccidental: {
                // A chord's accidentals stand in columns up to some way before it.
                const int n = accidentalnote(r, k, clef);
                if (n && r.objects[n].x >= o.x && r.objects[n].x - o.x <= 80)
                    accidentals.push_back({s, k, n, o.x, r.objects[n].x});
                break;
            }
            case oktext: case okfulltext: {
                if (!(textflags(o) & tatransposable || lyricsyllable(score, s, k)) || (textflags(o) & tacontinuation)) break;
                // A chord name is heard with the note it leads into; a
                // syllable is sung to the note it stands under, either side.
                if (!byx) byx.emplace(r);
                const int32_t lead = textwidth(score, s, k) / 2 - 5;
                const int n = textflags(o) & tatransposable ? byx->atorafter(o.x + lead) : syllablenote(score, s, k);
                if (!n) break;
                Tnoteattachment a{s, k, n, o.x, r.objects[n].x};
                a.lead = lead;
                a.before = byx->before(r.objects[n].x);
                names.push_back(a);
                break;
            }
            case oksymbol:
                if (isornamentsymbol(o)) {
                    int after = 0;
                    if (const int n = ornamentnote(r, k, &after)) {
                        Tnoteattachment a{s, k, n, o.x, r.objects[n].x};
                        if (after) a.after = after, a.afterx = r.objects[after].x;
                        names.push_back(a);
                    }
                } else if (const int n = fermatanote(r, k)) {
                    names.push_back({s, k, n, o.x, r.objects[n].x});
                }
                break;
            case oknote:
                if (isgrace(o)) {
                    if (o.note.b_rt) break;
                    const int n = gracetarget(r, k);
                    if (n && r.objects[n].x != o.x && !gracereaches(o, r.objects[n])) {
                        Tnoteattachment a{s, k, n, o.x, r.objects[n].x};
                        a.unheard = true;
                        unheard.push_back(a);
                    }
                } else if (o.note.nsize == 0) {
                    // The graces before it, each near enough to the next.
                    int next = k;
                    for (int j = k - 1; j >= 1; --j) {
                        const Tobjectrecord &g = r.objects[j];
                        if (g.typ == okbarline || (g.typ == oknote && !isgrace(g))) break;
                        if (!isgrace(g)) continue;
                        const Tobjectrecord &n = r.objects[next];
                        if (g.x >= n.x || n.x - g.x > gracereach(n)) break;
                        graces.push_back({s, j, next, g.x, n.x});
                        next = j;
                    }
                }
                break;
            case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case oknothing:
            case okoldtext: case oktie: case okline: case okcurve: case okarpeggiando: case okdynamic: case okhairpin:
            case okdrawobject: case okslur: case okheadertext: case okfootertext: case okstavename: case okarc:
            case oktempo: case okhairpinend: case okpatch: case okothersym:
                break;
            }
        }
    }
    // Graces move before the accidentals that may keep to them.
    graces.insert(graces.end(), accidentals.begin(), accidentals.end());
    graces.insert(graces.end(), names.begin(), names.end());
    graces.insert(graces.end(), unheard.begin(), unheard.end());
    return graces;
}

void keepnoteattachments(Tscore &score, const std::vector<Tnoteattachment> &attachments, int32_t from)
{
    // Where the move put each of them, before any is put back.
    std::vector<int32_t> moved;
    for (const Tnoteattachment &a : attachments)
        moved.push_back(isstave(score, a.s) && a.k <= lastobject(*score.staves[a.s]) ? score.staves[a.s]->objects[a.k].x
                                                                                     : a.x);
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const Tnoteattachment &a = attachments[i];
        if (a.x <= from || !isstave(score, a.s)) continue;
        Tstaverecord &r = *score.staves[a.s];
        if (a.k > lastobject(r) || a.note > lastobject(r)) continue;
        const Tobjectrecord &note = r.objects[a.note];
        if (a.unheard) {
            if (!gracereaches(r.objects[a.k], note)) continue;
            // Back out of reach; the graces beamed before it close up
            // behind it, but never pass the note before, which they would
            // then lead to. Their accidentals go with them.
            std::vector<std::pair<int, int32_t>> group;  // right to left
            int32_t x = note.x - gracereach(note) - 1;
            for (int g = a.k, steps = 0; g >= 1 && g <= lastobject(r) && isgrace(r.objects[g]) && steps < 250;
                 g = r.objects[g].note.b_lf, ++steps) {
                x = std::min<int32_t>(x, r.objects[g].x);
                group.emplace_back(g, x--);
            }
            int32_t previous = INT32_MIN;
            for (int j = 1; j <= lastobject(r); ++j)
                if (r.objects[j].typ == oknote && !isgrace(r.objects[j]) && r.objects[j].x < r.objects[a.k].x)
                    previous = std::max<int32_t>(previous, r.objects[j].x);
            if (group.empty() || group.back().second <= previous) continue;
            for (const auto &[g, to] : group) {
                const int32_t shift = to - r.objects[g].x;
                for (const Tnoteattachment &c : attachments)
                    if (c.s == a.s && c.note == g && r.objects[c.k].typ == okaccidental)
                        r.objects[c.k].x = clamp16(int64_t(r.objects[c.k].x) + shift);
                r.objects[g].x = clamp16(to);
            }
            continue;
        }
        int64_t x = int64_t(a.x) + note.x - a.notex;
        // Midway between two notes: as far from the middle as before.
        if (a.after && a.after <= lastobject(r))
            x = int64_t(a.x) + (int64_t(note.x) + r.objects[a.after].x - a.notex - a.afterx) / 2;
        if (isgrace(r.objects[a.k])) {
            // Spread or squeezed with the music, but still heard with the
            // next one: before it and within its reach.
            const auto same = [&](const Tnoteattachment &b) { return b.s == a.s && b.k == a.note; };
            const auto it = std::find_if(attachments.begin(), attachments.end(), same);
            const int32_t nextmoved = it == attachments.end() ? note.x : moved[std::size_t(it - attachments.begin())];
            const int32_t gap = std::clamp<int32_t>(nextmoved - moved[i], 1, gracereach(note));
            x = note.x - gap;
        } else if (r.objects[a.k].typ == okaccidental) {
            // Nearer its note in a squeeze, clear of the note before, but
            // never past it.
            x = std::clamp<int64_t>(moved[i], x, note.x);
        }
        if (a.before && a.before <= lastobject(r))
            x = std::max<int64_t>(x, r.objects[a.before].x + 1 - a.lead);
        r.objects[a.k].x = clamp16(x);
        if (isornamentsymbol(r.objects[a.k]) && ornamentnote(r, a.k) != a.note) {
            // Squeezed nearer the next note than its own: beside its own.
            const int32_t room = a.after && a.after <= lastobject(r) ? (r.objects[a.after].x - note.x - 1) / 2 : 19;
            const int32_t shift = r.objects[a.k].sy == 162 ? 10 : 0;
            const int32_t beside = std::clamp<int32_t>(a.x + shift - a.notex, -19, std::min(19, room));
            for (const int64_t tried : {int64_t(note.x) + beside - shift, int64_t(moved[i])}) {
                r.objects[a.k].x = clamp16(tried);
                if (ornamentnote(r, a.k) == a.note) break;
            }
            if (ornamentnote(r, a.k) != a.note) r.objects[a.k].x = clamp16(x);
        }
    }
}

int justifycurrentsystem(Tdocument &doc, const Tsession &session, uint16_t stave, int32_t x0, bool withmessage)
{
    return justifysystem(doc, session, stave, x0, withmessage);
}
} // namespace sv
