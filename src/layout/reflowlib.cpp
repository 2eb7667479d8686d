#include "layout/reflowlib.h"

#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "layout/inkcolumns.h"
#include "layout/justify.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "layout/pagination.h"
#include "layout/reflowhooks.h"
#include "layout/systemstarts.h"
#include "layout/reflowsupport.h"
#include "model/compact.h"
#include "model/defaultnames.h"
#include "model/extents.h"
#include "model/session.h"
#include "model/notelinks.h"
#include "model/scorequeries.h"
#include "model/selection.h"
#include "model/edit.h"
#include "model/undo.h"
#include "layout/undorestore.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/objects.h"
#include "model/systems.h"
#include "operations/queries.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/library1.h"
#include "services/rounding.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <algorithm>
#include <optional>
#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sv {


namespace {

Tstaverecord &newstave(Treflowbuild &build, uint16_t s)
{
    if (build.staves.size() <= s) {
        build.staves.resize(std::size_t(s) + 1);
        build.nextx.resize(std::size_t(s) + 1, 0);
    }
    return build.staves[s];
}

void clearobjects(Tstaverecord &r)
{
    for (int i = 0; i <= objectslots - 1 && i <= int(r.nobj); ++i) initobjectrecord(r.objects[i]);
    r.nobj = 0;
}

} // namespace

std::string systemcounttext(int32_t count)
{
    const std::string digits = std::to_string(count);
    return digits.substr(0, digits.size() - 1) + "&" + digits.back();
}

std::string schemetext(const Tcompressionscheme &scheme, bool current)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, current ? "%1.0f%% (%s systems) [*]" : "%1.0f%% (%s systems)",
                  scheme.density * 100, systemcounttext(scheme.systems).c_str());
    return buf;
}

namespace {

// The bars' sizes for the greedy fill, each bar's ink by its index into the
// distinct ink widths: the scan over densities divides each of those once a
// density rather than every bar.
struct Tbarsizes {
    struct Tbar {
        uint32_t ink;
        int32_t weight;
    };
    std::vector<int32_t> inks;
    std::vector<Tbar> bars;
    std::vector<int32_t> widths;
};

Tbarsizes barsizes(const Treflowbars &all)
{
    Tbarsizes sizes;
    for (int32_t b = 1; b <= all.count; ++b) sizes.inks.push_back(all.bars[b].inkwidth);
    std::sort(sizes.inks.begin(), sizes.inks.end());
    sizes.inks.erase(std::unique(sizes.inks.begin(), sizes.inks.end()), sizes.inks.end());
    sizes.widths.resize(sizes.inks.size());
    for (int32_t b = 1; b <= all.count; ++b) {
        const Tbarinfo &bar = all.bars[b];
        const auto at = std::lower_bound(sizes.inks.begin(), sizes.inks.end(), bar.inkwidth);
        sizes.bars.push_back({uint32_t(at - sizes.inks.begin()), bar.weight});
    }
    return sizes;
}

// Fills systems bar after bar at the density; place(b, system) hears where
// each bar (from 1) goes. Returns the number of systems.
template <class Place>
int32_t fillsystems(Tbarsizes &sizes, int32_t firstwidth, int32_t otherwidth, double density, Place place)
{
    for (std::size_t i = 0; i < sizes.inks.size(); ++i)
        sizes.widths[i] = density > 0 ? roundeven32(sizes.inks[i] / density) : 0;
    const int32_t *widths = sizes.widths.data();
    int32_t system = 1, used = 0, weight = 5, limit = firstwidth;
    bool empty = true;
    for (std::size_t b = 0; b < sizes.bars.size(); ++b) {
        const int32_t w = widths[sizes.bars[b].ink], barweight = sizes.bars[b].weight;
        // A bar too wide for any line still goes into the system it opens.
        if (!empty && (used + w > limit || barweight + weight > 250)) {
            ++system;
            limit = otherwidth;
            used = w;
            weight = 5 + barweight;
        } else {
            used += w;
            weight += barweight;
        }
        empty = false;
        place(b + 1, system);
    }
    return system;
}

// The greedy fill never gives more systems at a higher density when no
// ink and no weight is negative: every width then shrinks or stays, and a
// system that starts no earlier reaches at least as far.
bool fillismonotone(const Tbarsizes &sizes)
{
    if (!sizes.inks.empty() && sizes.inks.front() < 0) return false;
    return std::none_of(sizes.bars.begin(), sizes.bars.end(), [](const Tbarsizes::Tbar &b) { return b.weight < 0; });
}

} // namespace

int32_t assignbarstosystems(Treflowbars &all, int32_t firstwidth, int32_t otherwidth, double density)
{
    const int32_t n = std::max<int32_t>(all.stavespersystem, 1);
    Tbarsizes sizes = barsizes(all);
    const int32_t system = fillsystems(sizes, firstwidth, otherwidth, density, [&](std::size_t b, int32_t at) {
        all.bars[b].targetstave = uint16_t((at - 1) * n + 1);
    });
    if (all.systemcount == 1 && system > 1) {
        // One old system: spread the bars evenly over the same number.
        const int32_t k = system;
        std::vector<int64_t> sums(std::size_t(all.count) + 1, 0);
        for (int32_t b = 1; b <= all.count; ++b) sums[b] = sums[b - 1] + all.bars[b].inkwidth;
        const int64_t total = sums[all.count];
        std::vector<int64_t> breaks(std::size_t(k) + 1, 0);
        for (int32_t r = 1; r <= k; ++r) {
            const double aim = double(r) * double(total) / double(k);
            int64_t best = sums[1];
            for (int32_t b = 1; b <= all.count; ++b)
                if (std::fabs(double(sums[b]) - aim) < std::fabs(double(best) - aim)) best = sums[b];
            breaks[r] = best;
        }
        int32_t s = 1;
        for (int32_t b = 1; b <= all.count; ++b) {
            all.bars[b].targetstave = uint16_t((s - 1) * n + 1);
            if (sums[b] >= breaks[s] && s < k) ++s;
        }
    }
    return system;
}

void thinschemes(std::vector<Tcompressionscheme> &schemes, int32_t &current)
{
    while (schemes.size() > 16) {
        for (int32_t i = int32_t(schemes.size()); i >= 1; --i) {
            const int32_t mark = current >= 0 ? current + 1 : -1;
            if (i % 4 != 1 || std::abs(i - mark) <= 2) continue;
            schemes.erase(schemes.begin() + (i - 1));
            if (current >= 0 && current > i - 1) --current;
        }
    }
}

int32_t findcompressionschemes(const Tscore &score, const Treflowbars &all, int32_t currentright, int32_t targetright,
                               std::vector<std::string> &texts, int32_t &firstwidth, int32_t &otherwidth,
                               std::vector<Tcompressionscheme> &schemes, double upper, double lower)
{
    const int32_t extra = targetright - currentright;
    int32_t s1 = INT32_MAX, e1 = isstave(score, 1) ? score.staves[1]->maxx : 0, s2 = INT32_MAX, e2 = 0;
    for (int32_t b = 1; b <= all.count; ++b) {
        const Tbarinfo &bar = all.bars[b];
        if (bar.sourcestave == 1) {
            s1 = std::min(s1, bar.barstart);
            e1 = std::max(e1, bar.barend);
        } else {
            s2 = std::min(s2, bar.barstart);
            e2 = std::max(e2, bar.barend);
        }
    }
    if (s1 == INT32_MAX) s1 = 0;
    firstwidth = e1 + extra - s1;
    // With one old system the later ones are as wide as the first.
    otherwidth = s2 == INT32_MAX ? firstwidth : e2 + extra - s2;

    double lo = lower, hi = upper;
    int32_t current = -1;
    Tbarsizes sizes = barsizes(all);
    const bool monotone = fillismonotone(sizes);
    for (bool firstpass = true;; firstpass = false) {
        if (!firstpass) {
            lo -= 0.05;
            hi += 0.05;
        }
        schemes.clear();
        current = -1;
        // The densities tried, each 0.001 on from the one before (summed,
        // not multiplied: the sums are the densities offered).
        std::vector<double> ts;
        for (double t = lo - 0.05; t <= hi + 0.011; t += 0.001) ts.push_back(t);
        const int steps = int(ts.size());
        std::vector<int32_t> known(std::size_t(steps), 0);
        // The systems at step i; step -1 counts none.
        auto systemsat = [&](int i) {
            if (i < 0) return 0;
            int32_t &g = known[std::size_t(i)];
            if (g == 0) g = fillsystems(sizes, firstwidth, otherwidth, ts[std::size_t(i)], [](std::size_t, int32_t) {});
            return g;
        };
        auto percentat = [&](int i) { return roundeven32(ts[std::size_t(i)] * 100); };
        // A scheme is the first step of a percent whose systems differ from
        // the step before's; each percent offers one at most.
        int32_t lastpercent = roundeven32((lo - 0.05) * 100 - 1);
        for (int i = 0; i < steps && schemes.size() < 100;) {
            const int32_t percent = percentat(i);
            if (percent == lastpercent || ts[std::size_t(i)] < lo - 0.001) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < steps && percentat(j + 1) == percent) ++j;
            const int32_t before = systemsat(i - 1);
            int at = -1;
            if (monotone && ts[std::size_t(std::max(i - 1, 0))] > 0) {
                // The count only falls as the density rises: a percent that
                // ends where it began holds no step.
                // (The percent's last step is the next one's step before.)
                if (systemsat(j) != before) {
                    int a = i, b = j;
                    if (systemsat(i) == before)
                        for (a = i + 1; a < b;) {
                            const int m = a + (b - a) / 2;
                            if (systemsat(m) != before) b = m;
                            else a = m + 1;
                        }
                    at = a;
                }
            } else {
                for (int m = i; m <= j && at < 0; ++m)
                    if (systemsat(m) != systemsat(m - 1)) at = m;
            }
            if (at >= 0) {
                const int32_t g = systemsat(at);
                schemes.push_back({ts[std::size_t(at)], g});
                if (g == all.systemcount) current = int32_t(schemes.size()) - 1;
                lastpercent = percent;
            }
            i = j + 1;
        }
        if (!(lo > 0.10 && hi <= 0.90 && schemes.size() < 4)) break;
    }
    thinschemes(schemes, current);
    texts.clear();
    for (std::size_t i = 0; i < schemes.size(); ++i) texts.push_back(schemetext(schemes[i], int32_t(i) == current));
    return current;
}

Treflowbars collectscorebars(Tscore &score, const Tsession &session)
{
    Treflowbars all;
    if (score.stavecount < 1) return all;
    uint16_t a, b;
    systemextent(score, 1, a, b);
    all.stavespersystem = b - a + 1;
    const Tpagewidthhold width(score);
    Tbarinfoarray bars;
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        if (!isfirstofsystem(score, uint16_t(s))) continue;
        ++all.systemcount;
        const int32_t n = collectbars(score, session, uint16_t(s), bars, false);
        Tstaverecord &r = *score.staves[s];
        for (int32_t m = 1; m <= n; ++m) {
            all.bars.push_back(bars[m]);
            // "free/full", as %d/%d would write it.
            char label[32];
            char *end = std::to_chars(label, label + sizeof label, bars[m].freewidth).ptr;
            *end++ = '/';
            end = std::to_chars(end, label + sizeof label, bars[m].freewidth + bars[m].inkwidth).ptr;
            Tobjectrecord &o = r.objects[bars[m].barlineobject];
            std::memset(o.sypar, 0, sizeof o.sypar);
            const std::size_t len = std::min<std::size_t>(std::size_t(end - label), 7);
            o.sypar[0] = int8_t(len);
            std::memcpy(&o.sypar[1], label, len);
        }
    }
    all.count = int32_t(all.bars.size()) - 1;
    return all;
}

double unitfactor(int units)
{
    return units == 1 ? 0.03937 : 1.0;
}

namespace {

bool readnumber(const std::string &text, double &value)
{
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return false;
    const std::size_t b = text.find_last_not_of(" \t");
    const std::string t = text.substr(a, b - a + 1);
    char *end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end && *end == 0 && std::isfinite(value);
}

} // namespace

bool parsestavesize(const std::string &text, int units, double &inches)
{
    std::string first, rest;
    splittoken(text, makecharset("/"), first, rest);
    double value = 0;
    if (!readnumber(first, value)) return false;
    if (text.find('/') != std::string::npos) {
        double divisor = 0;
        if (!readnumber(rest, divisor) || divisor == 0) return false;
        value /= divisor;
    }
    inches = value * unitfactor(units);
    return true;
}

std::string stavesizechangetext(double projected, double current)
{
    if (current <= 0) return "??";
    const double c = projected / current - 1;
    if (c >= -0.005 && c <= 0.005) return "No change";
    char buf[32];
    if (c > 0)
        std::snprintf(buf, sizeof buf, "+%1.1f%%", c * 100);
    else
        std::snprintf(buf, sizeof buf, "-%1.1f%%", -c * 100);
    return buf;
}

int32_t usablewidthfor(const Tpagesetup &page, double stavesize)
{
    if (stavesize <= 0) return 0;
    const double perinch = 4.0 * linespacing[0] / stavesize;
    return roundeven32(perinch * (page.width - page.leftm - page.rightm - page.gutm));
}

void swaporientation(Tpagesetup &page, uint8_t orientation)
{
    const bool portrait = page.height >= page.width, landscape = page.width >= page.height;
    if ((orientation == 0 && portrait) || (orientation == 1 && landscape)) return;
    std::swap(page.width, page.height);
    const double top = page.topm, right = page.rightm, bottom = page.botm, left = page.leftm;
    if (orientation == 0) {
        page.topm = right;
        page.rightm = bottom;
        page.botm = left;
        page.leftm = top;
    } else {
        page.topm = left;
        page.leftm = bottom;
        page.botm = right;
        page.rightm = top;
    }
    page.orientation = orientation;
}

int32_t reflowformheight(int32_t schemes)
{
    return schemes < 7 ? 420 : 420 + ((schemes - 5) / 2) * 20;
}

bool reflowshapechecks(Tscore &score, uint16_t first, uint16_t last)
{
    const std::string heading = "Preparing to Reflow";
    if (systemstartwithoutbarline(score, first, last)) {
        showmessagebox(heading, loadstr(msgstavewithoutbarlines), mterror, mbok);
        return false;
    }
    if (!samesystemsizes(score, first, last)) {
        showmessagebox(heading, loadstr(msgsystemsizesdiffer), mterror, mbok);
        return false;
    }
    bool onestave = true;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s)
        if (isstave(score, uint16_t(s)) &&
            !(isfirstofsystem(score, uint16_t(s)) && laststaveofsystem(score, uint16_t(s)) == s))
            onestave = false;
    if (!onestave && !samestavenames(score, first, last)
        && showmessagebox(heading, loadstr(msgstavenamesdiffer), mtwarning, mbyes | mbno) != mryes)
        return false;
    uint16_t stave = 0;
    uint8_t kind = oknothing;
    int32_t object = 0;
    const int32_t side = findofflimitsobject(score, first, last, stave, kind, object);
    if (side != 0) {
        std::string name = kindfacts[kind].shortname;
        for (char &c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        char buf[512];
        std::snprintf(buf, sizeof buf, loadstr(msgillegaloffstave).c_str(), name.c_str(), side < 0 ? "left" : "right",
                      int(stave));
        showmessagebox(heading, buf, mterror, mbok);
        return false;
    }
    return true;
}

void relinkcutties(Tstaverecord &r)
{
    const int last = lastobject(r);
    for (int i = 1; i <= last; ++i) {
        Tobjectrecord &o = r.objects[i];
        if (o.typ != oknote || o.note.rest) continue;
        if (o.note.t_lf == tieacrosssystem) {
            for (int k = i - 1; k >= 1; --k) {
                Tobjectrecord &p = r.objects[k];
                if (p.typ == oknote && !p.note.rest && p.note.p == o.note.p && p.x < o.x) {
                    // Only a note whose own tie was cut takes it up.
                    if (p.note.t_rt != tieacrosssystem) break;
                    o.note.t_lf = uint8_t(k);
                    p.note.t_rt = uint8_t(i);
                    break;
                }
            }
        }
        if (o.note.t_rt == tieacrosssystem) {
            for (int k = i + 1; k <= last; ++k) {
                Tobjectrecord &p = r.objects[k];
                if (p.typ == oknote && !p.note.rest && p.note.p == o.note.p && p.x > o.x) {
                    if (p.note.t_lf != tieacrosssystem) break;
                    o.note.t_rt = uint8_t(k);
                    p.note.t_lf = uint8_t(i);
                    break;
                }
            }
        }
    }
}

void copyrunobjects(const Tscore &score, uint16_t sourcefirst, const std::vector<std::vector<int>> &taken,
                    const std::vector<Tstaverecord *> &targets, int32_t shift, Tclefarray &clefs,
                    std::vector<int32_t> &keys)
{
    const int n = int(std::min(taken.size(), targets.size()));
    // New index of each taken object, per stave; 0 for what is not copied.
    std::vector<std::array<uint8_t, objectslots + 1>> map;
    map.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        map[i].fill(0);
        if (!targets[i] || !isstave(score, uint16_t(sourcefirst + i))) continue;
        int next = targets[i]->nobj;
        for (int k : taken[i])
            if (k >= 1 && k <= objectslots - 1 && next < objectslots - 1) map[i][k] = uint8_t(++next);
        // The run's slots in one allocation rather than a block at a time.
        targets[i]->objects.reserve(next + 1);
    }
    auto through = [&](int i, uint8_t link) -> uint8_t {
        if (i < 0 || i >= n || link == 0 || link > objectslots - 1) return 0;
        return map[i][link];
    };
    for (int i = 0; i < n; ++i) {
        if (!targets[i] || !isstave(score, uint16_t(sourcefirst + i))) continue;
        const Tstaverecord &src = *score.staves[sourcefirst + i];
        Tstaverecord &dst = *targets[i];
        const int32_t dy = dst.sy - src.sy;
        for (int k : taken[i]) {
            if (k < 1 || k > lastobject(src) || map[i][k] == 0) continue;
            Tobjectrecord o = src.objects[k];
            o.x = int16_t(std::clamp<int32_t>(int32_t(o.x) + shift, INT16_MIN, INT16_MAX));
            o.y += dy;
            switch (o.typ) {
            case okclef:
                if (std::size_t(i + 1) < clefs.size()) clefs[i + 1] = o.clef;
                break;
            case okkeysig:
                if (std::size_t(i + 1) < keys.size()) keys[i + 1] = o.keysig.ks;
                break;
            case oknote: {
                Tnotedata &nd = o.note;
                const bool above = nd.b_bup || nd.boup, below = nd.b_bdn || nd.bodn;
                const int beamstave = above && !below ? i - 1 : below && !above ? i + 1 : i;
                nd.b_lf = through(beamstave, nd.b_lf);
                nd.b_rt = through(beamstave, nd.b_rt);
                for (uint8_t *t : {&nd.t_lf, &nd.t_rt}) {
                    if (*t == 0 || *t == tieacrosssystem) continue;
                    const uint8_t m = through(i, *t);
                    *t = m ? m : tieacrosssystem;
                }
                if (nd.stemendx) {
                    nd.stemendx += shift;
                    nd.stemendy += dy;
                }
                if (nd.fbx) {
                    nd.fbx += shift;
                    nd.fby += dy;
                }
                break;
            }
            case okcurve:
                o.curve.c_lf = through(i, o.curve.c_lf);
                o.curve.c_rt = through(i, o.curve.c_rt);
                break;
            case oktimesig: case okcommontime: case okbarline: case okother: case okaccidental: case oknothing:
            case okoldtext: case oktie: case okline: case oksymbol: case okarpeggiando: case okdynamic: case oktext:
            case okhairpin: case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext:
            case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
                if (istextobject(o)) {
                    textlinkof(o) = through(i, textlinkof(o));
                    if (istextcontinuation(o)) o.x = 0;
                }
                break;
            }
            dst.objects[map[i][k]] = o;
            dst.nobj = std::max<uint8_t>(dst.nobj, map[i][k]);
        }
    }
}

int32_t restoreimmobileobjects(Tstaverecord &saved, Tstaverecord &target)
{
    const int32_t dy = target.sy - saved.sy;
    int32_t moved = 0;
    for (int i = 1; i <= lastobject(saved); ++i) {
        if (!(saved.objects[i].gaset & gaimmobile) || saved.objects[i].typ == oknothing) continue;
        if (istextobject(saved.objects[i]) && istextcontinuation(saved.objects[i])) continue;
        // The object and, for a text, its chain: all or nothing.
        std::vector<int> chain{i};
        if (istextobject(saved.objects[i]))
            for (int k = textlinkof(saved.objects[i]); k > 0 && k <= lastobject(saved) && chain.size() < objectslots;
                 k = textlinkof(saved.objects[k])) {
                if (std::find(chain.begin(), chain.end(), k) != chain.end()) break;
                chain.push_back(k);
            }
        if (target.nobj + int(chain.size()) > objectslots - 1) continue;
        const int base = target.nobj;
        for (std::size_t j = 0; j < chain.size(); ++j) {
            Tobjectrecord o = saved.objects[chain[j]];
            o.y += dy;
            if (istextobject(o)) textlinkof(o) = j + 1 < chain.size() ? uint8_t(base + j + 2) : 0;
            target.objects[++target.nobj] = o;
            ++moved;
        }
        for (int k : chain) initobjectrecord(saved.objects[k]);
    }
    return moved;
}

uint8_t spacinglevelfordensity(double density)
{
    return density < 0.50 ? 2 : density < 0.55 ? 1 : 0;
}

void beginreflowbuild(Treflowbuild &build, const Treflowbars &bars)
{
    build.stavespersystem = std::max(1, bars.stavespersystem);
    build.leftend = bars.leftend;
    build.density = bars.density;
    const std::size_t n = std::size_t(build.stavespersystem) + 1;
    build.carriedclefs.assign(n, noclef());
    build.carriedkeys.assign(n, 0);
    build.openingtimes.assign(n, 0);
    build.timewritten.assign(n, false);
    build.staves.clear();
    build.nextx.clear();
    build.count = 0;
    build.runsource = 1;
    build.runtarget = 1;
    build.runfirst = 1;
    build.runlast = 0;
    build.oldstaves.clear();
    build.firstnotes.clear();
    build.finished = 0;
}

// The opening time signature, also one that follows an opening barline
// (a start repeat) rather than standing before it.
uint32_t openingtime(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return packtimesig(0, 0);
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote || o.typ == okaccidental) break;
        if (o.typ == oktimesig) return packedtimesignature(o);
    }
    return packtimesig(0, 0);
}

void startnewsystem(const Tscore &score, Treflowbuild &build, uint16_t target)
{
    const int n = build.stavespersystem;
    if (target < 1 || int(build.carriedclefs.size()) <= n || score.stavecount < n) return;
    if (target == 1) {
        for (int i = 1; i <= n; ++i) {
            build.carriedclefs[i] = firstclef(score, uint16_t(i));
            build.openingtimes[i] = openingtime(score, uint16_t(i));
            build.carriedkeys[i] = stavekeysig(score, uint16_t(i));
            build.timewritten[i] = false;
            Tstaverecord &r = newstave(build, uint16_t(i));
            r = *score.staves[i];
            r.maxx = 32767;
            if (i > 1) {
                clearobjects(r);
                continue;
            }
            // Stave 1 keeps the texts of its opening (titles), with their chains.
            const Tstaverecord &old = *score.staves[1];
            std::vector<int> keep;
            for (int k = 1; k <= lastobject(old); ++k) {
                const Tobjectrecord &o = old.objects[k];
                if (!istextobject(o) || istextcontinuation(o) || !(o.gaset & galinestart)) continue;
                for (int c = k; c > 0 && c <= lastobject(old) && keep.size() < std::size_t(objectslots - 1);
                     c = textlinkof(old.objects[c])) {
                    if (std::find(keep.begin(), keep.end(), c) != keep.end()) break;
                    keep.push_back(c);
                }
            }
            std::array<uint8_t, objectslots + 1> map{};
            for (std::size_t j = 0; j < keep.size(); ++j) map[std::size_t(keep[j])] = uint8_t(j + 1);
            clearobjects(r);
            for (int k : keep) {
                Tobjectrecord o = old.objects[k];
                const uint8_t link = textlinkof(o);
                textlinkof(o) = link <= objectslots ? map[link] : 0;
                r.objects[++r.nobj] = o;
            }
        }
    } else {
        for (int i = 1; i <= n; ++i) {
            const uint16_t s = uint16_t(target + i - 1);
            const int32_t previous = newstave(build, uint16_t(s - 1)).sy;
            Tstaverecord &r = newstave(build, s);
            // The stave's settings without its music: copying the objects
            // only to clear them would cost a whole stave a system.
            std::memcpy(static_cast<void *>(static_cast<Tstavefields *>(&r)),
                        static_cast<const Tstavefields *>(score.staves[i].get()), sizeof(Tstavefields));
            if (build.spare.empty()) {
                r.objects.clear();
            } else {
                r.objects = std::move(build.spare.back());
                build.spare.pop_back();
            }
            r.nobj = 0;
            initobjectrecord(r.objects[0]);
            r.minx = build.leftend;
            r.maxx = 32767;
            if (score.stavecount == 1)
                r.sy = previous + 80;
            else if (i == 1)
                r.sy = previous + score.staves[2]->sy - score.staves[1]->sy;
            else
                r.sy = previous + score.staves[i]->sy - score.staves[i - 1]->sy;
        }
    }
    int32_t widest = 0;
    for (int i = 1; i <= n; ++i) {
        const uint16_t s = uint16_t(target + i - 1);
        const uint32_t time = build.timewritten[i] ? 0 : build.openingtimes[i];
        build.timewritten[i] = true;
        Tstaverecord &r = newstave(build, s);
        // Breaks belong to the bars they follow, not to the first system.
        r.pagebreak = false;
        r.endsec = false;
        build.nextx[s] = addclefkeytime(score, r, build.carriedclefs[i], build.carriedkeys[i], time,
                                        spacinglevelfordensity(build.density), uint16_t(i));
        computestaveextents(score, r);
        widest = std::max(widest, build.nextx[s]);
    }
    for (int i = 1; i <= n; ++i) build.nextx[std::size_t(target + i - 1)] = widest;
    build.count = target + n - 1;
}

void finishnewstaves(Treflowbuild &build, int32_t last)
{
    if (last <= 0) last = build.count;
    last = std::min<int32_t>({last, build.count, int32_t(build.staves.size()) - 1, maxstaves});
    for (int32_t s = build.finished + 1; s <= last; ++s) {
        Tstaverecord &r = build.staves[std::size_t(s)];
        relinkcutties(r);
        mergeopeningkeysignatures(r);
        // Read back while the system's records are still in the cache.
        Tobjectslots exact(r.objects);
        build.spare.push_back(std::move(r.objects));
        build.spare.back().clearfrom(0);
        r.objects = std::move(exact);
    }
    build.finished = std::max(build.finished, last);
}

int32_t barcountingx(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord &o = score.staves[s]->objects[k];
    const int32_t x = o.x;
    // The reference point's x without its y: a text's height is not
    // measured.
    switch (o.typ) {
    case okaccidental:
        return x - 3;
    case okclef:
    case okkeysig:
    case oktimesig:
        return x;
    case oknote:
        return o.note.rest ? x : int32_t(o.note.headx);
    case okline:
        return x + o.line.relx / 2;
    case oksymbol: {
        const Tglyphbox &b = glyphboxes[o.sy];
        return x - 20 + (b.left + b.right) / 2 + glyphoffsets[o.sy].x;
    }
    case oktext:
    case okheadertext:
    case okfootertext:
    case okfulltext:
        return o.typ == okfulltext && o.ftext.fmel > 0 ? x : x + textwidth(score, s, k) / 2;
    case okdrawobject:
        return o.draw.dtyp > 1 && o.draw.dtyp <= 3 ? x + o.draw.p1x / 2 : x;
    case okcommontime: case okbarline: case okother: case oknothing: case okoldtext: case oktie: case okcurve:
    case okarpeggiando: case okdynamic: case okhairpin: case okslur: case okstavename: case okarc: case oktempo:
    case okhairpinend: case okpatch: case okothersym: break;
    }
    return x;
}

void copybarrun(const Tscore &score, Treflowbuild &build, uint16_t source, int first, int last, uint16_t target)
{
    if (!isstave(score, source) || first < 1 || last < first || last > lastobject(*score.staves[source])) return;
    const int n = build.stavespersystem;
    const Tstaverecord &r = *score.staves[source];
    const int32_t a = barstartinrecord(r, r.objects[first].x) + 1;
    const int32_t e = barendinrecord(r, r.objects[last].x);
    uint16_t sf, sl;
    systemextent(score, source, sf, sl);
    std::vector<std::vector<int>> &taken = build.taken;
    taken.resize(std::size_t(n));
    for (std::vector<int> &list : taken) list.clear();
    if (build.oldstaves.size() <= sl) build.oldstaves.resize(std::size_t(sl) + 1);
    // Accidentals count a little left of their x; a signature by its x, as
    // a wide one drawn past the closing barline belongs to the bar it ends.
    auto measure = [&](uint16_t s, Treflowbuild::Toldstave &old) {
        const Tstaverecord &st = *score.staves[s];
        const std::size_t count = std::size_t(lastobject(st)) + 1;
        old.countingx.assign(count, INT32_MIN);
        old.mostcounting.assign(count, INT32_MIN);
        old.mostx.assign(count, INT32_MIN);
        for (int k = 1; k <= lastobject(st); ++k) {
            old.countingx[std::size_t(k)] = barcountingx(score, s, k);
            old.mostcounting[std::size_t(k)] = std::max(old.mostcounting[std::size_t(k) - 1], old.countingx[std::size_t(k)]);
            old.mostx[std::size_t(k)] = std::max<int32_t>(old.mostx[std::size_t(k) - 1], st.objects[k].x);
        }
    };
    // A plain barline that opens a later system before any of its notes
    // makes no bar there; amid a system it would be an empty bar that plays.
    if (build.firstnotes.size() <= sf) build.firstnotes.resize(std::size_t(sf) + 1, INT32_MIN);
    int32_t &firstnote = build.firstnotes[sf];
    if (firstnote == INT32_MIN) {
        // The system's first run: each stave read once for its first note
        // and its counting places.
        firstnote = INT32_MAX;
        for (uint16_t s = sf; s <= sl && s >= sf; ++s) {
            for (int k = 1; k <= lastobject(*score.staves[s]); ++k)
                if (score.staves[s]->objects[k].typ == oknote)
                    firstnote = std::min<int32_t>(firstnote, score.staves[s]->objects[k].x);
            if (s - sf < n && build.oldstaves[s].countingx.empty()) measure(s, build.oldstaves[s]);
        }
    }
    int32_t smallest = INT32_MAX, largest = INT32_MIN;
    for (int i = 0; i < n && sf + i <= sl; ++i) {
        const uint16_t s = uint16_t(sf + i);
        const Tstaverecord &st = *score.staves[s];
        std::vector<int> &list = taken[std::size_t(i)];
        std::bitset<objectslots + 1> listed;   // what list holds
        Treflowbuild::Toldstave &old = build.oldstaves[s];
        if (old.countingx.empty()) measure(s, old);
        // Objects before `from` all count left of the run and none lies
        // right of it: none is taken and the search goes on past them.
        int from = 1;
        for (int a1 = 1, b1 = lastobject(st); a1 <= b1;) {
            const int m = a1 + (b1 - a1) / 2;
            if (old.mostcounting[std::size_t(m)] < a && old.mostx[std::size_t(m)] <= e) {
                from = m + 1;
                a1 = m + 1;
            } else {
                b1 = m - 1;
            }
        }
        if (s == source) from = std::min(from, first);
        for (int k = from; k <= lastobject(st); ++k) {
            const Tobjectrecord &o = st.objects[k];
            const int32_t px = old.countingx[std::size_t(k)];
            const bool text = istextobject(o);
            const bool inside = (px >= a && px <= e) || (s == source && k == first);
            if (o.typ == okbarline && o.barline.btyp <= 1 && o.x < firstnote && sf > 1) continue;
            if (inside && o.typ != oknothing && !(o.gaset & galinestart) &&
                !(text && (istextcontinuation(o) || (o.gaset & gaimmobile) ||
                           (o.typ == oktext && (o.text.tatt & taimmobile)))) &&
                !listed.test(std::size_t(k))) {
                list.push_back(k);
                listed.set(std::size_t(k));
                smallest = std::min<int32_t>(smallest, o.x);
                // A closing barline stands at the stave's end and goes
                // after the rebuild: the next bar follows what it closes.
                if (!(o.typ == okbarline && o.barline.btyp == 9)) largest = std::max<int32_t>(largest, o.x);
                // A run that ends on a signature (a key change after the
                // system's last barline) is followed after its width.
                if (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig)
                    largest = std::max<int32_t>(largest, objectrightx(score, s, k, true));
                if (text)
                    for (int c = textlinkof(o); c > 0 && c <= lastobject(st) && list.size() < objectslots;
                         c = textlinkof(st.objects[c])) {
                        if (listed.test(std::size_t(c))) break;
                        list.push_back(c);
                        listed.set(std::size_t(c));
                    }
            }
            if (o.x > e) break;
        }
    }
    if (smallest > largest) return;
    newstave(build, uint16_t(target + n - 1));
    const bool opening = target == 1 && source == 1 && first == 1;
    // The first bars keep their places unless the new opening is wider than
    // the old one and would run into them.
    const int32_t after = build.nextx[target] - smallest + 13;
    const int32_t shift = opening ? std::max(0, after) : after;
    std::vector<Tstaverecord *> &targets = build.targets;
    targets.clear();
    for (int i = 0; i < n; ++i) targets.push_back(&build.staves[std::size_t(target + i)]);
    copyrunobjects(score, sf, taken, targets, shift, build.carriedclefs, build.carriedkeys);
    for (int i = 0; i < n; ++i) build.nextx[std::size_t(target + i)] = largest + shift;
}

void placebar(const Tscore &score, Treflowbuild &build, const Treflowbars &bars, int32_t b)
{
    if (b < 1 || b > bars.count) {
        copybarrun(score, build, build.runsource, build.runfirst, build.runlast, build.runtarget);
        return;
    }
    const Tbarinfo &bar = bars.bars[std::size_t(b)];
    if (bar.targetstave > build.runtarget || bar.sourcestave > build.runsource)
        copybarrun(score, build, build.runsource, build.runfirst, build.runlast, build.runtarget);
    if (bar.targetstave > build.runtarget) {
        build.runfirst = build.runlast + 1;
        finishnewstaves(build, bar.targetstave - 1);
        startnewsystem(score, build, bar.targetstave);
    }
    if (bar.sourcestave != build.runsource) build.runfirst = 1;
    build.runsource = bar.sourcestave;
    build.runtarget = bar.targetstave;
    build.runlast = bar.barlineobject;
}

namespace {

// The old staves made ready for the rebuild, in order: their openings
// marked, and later systems' keys and times that change what is in force
// unmarked, to travel with their bars (a repeated one would only leave its
// room behind).
class Toldsystems {
public:
    Toldsystems(Tscore &score, int n)
        : score_(score), n_(n), lastkey_(std::size_t(score.stavecount) + 1, 0),
          intime_(std::size_t(score.stavecount) + 1, 0)
    {
    }
    // Staves up to last ready.
    void prepare(uint16_t last)
    {
        for (; next_ <= last && next_ <= score_.stavecount; ++next_) {
            const uint16_t s = next_;
            if (isstave(score_, s)) markstavestart(*score_.staves[s]);
            intime_[s] = timeinforce(timesigbefore(score_, s, 0, 0, INT32_MAX), intime_, s, n_);
            lastkey_[s] = lastkeysig(score_, s);
            if (s <= n_ || !score_.staves[s]) continue;
            const int8_t key = lastkey_[std::size_t(s - n_)];
            const uint32_t before = intime_[std::size_t(s - n_)];
            Tstaverecord &r = *score_.staves[s];
            // A key signature placed after the system's own, before its
            // music, is the user's, restating the key or not.
            int openingkeys = 0;
            bool music = false;
            for (int i = 1; i <= lastobject(r); ++i) {
                Tobjectrecord &o = r.objects[i];
                music = music || o.typ == oknote;
                const bool placed = o.typ == okkeysig && !music && ++openingkeys > 1;
                const bool change = (o.typ == okkeysig && (o.keysig.ks != key || placed)) ||
                                    (o.typ == oktimesig && !sametimesignature(packedtimesignature(o), before));
                if (change) o.gaset &= uint8_t(~galinestart);
            }
        }
    }

private:
    Tscore &score_;
    int n_;
    uint16_t next_ = 1;
    std::vector<int8_t> lastkey_;
    std::vector<uint32_t> intime_;
};

// The old system of stave s without its objects, and what the rebuild
// worked out from them.
void releaseoldsystem(Tscore &score, Treflowbuild &build, uint16_t s)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    for (uint16_t t = first; t <= last && t >= first; ++t) {
        score.staves[t]->objects.clear();
        score.staves[t]->nobj = 0;
        if (t < build.oldstaves.size()) build.oldstaves[t] = {};
    }
}

} // namespace

int32_t rebuildstaves(Tdocument &doc, const Tsession &session, const Treflowbars &bars, int32_t rightend,
                      Tstaverecord &savedlast, uint16_t immobiletarget)
{
    Tscore &score = doc.score;
    const int n = bars.stavespersystem;
    if (n < 1 || score.stavecount < n || bars.count < 1) return 0;
    // On the heap: the new staves are a score's worth of records.
    const auto held = std::make_unique<Treflowbuild>();
    Treflowbuild &build = *held;
    beginreflowbuild(build, bars);
    // When the bars come system after system, each old system is made ready
    // just before its first run and, once its last run is copied, given
    // back (the reflow's edit holds its own copy): its records are read
    // from memory once, and the new staves take up their room while it is
    // still in the cache.
    // Immobile texts stay where they stand while the bars move past them,
    // each on its own stave (the last stave's come back through savedlast).
    std::vector<std::pair<uint16_t, Tstaverecord>> stayput;
    for (uint16_t s = 2; s < score.stavecount; ++s) {
        const Tstaverecord &r = *score.staves[s];
        std::bitset<objectslots + 1> keep;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (!istextobject(o) || istextcontinuation(o) || keep.test(std::size_t(k)) ||
                !((o.gaset & gaimmobile) || (o.typ == oktext && (o.text.tatt & taimmobile))))
                continue;
            for (int c = k; c > 0 && c <= lastobject(r) && !keep.test(std::size_t(c)); c = textlinkof(r.objects[c]))
                keep.set(std::size_t(c));
        }
        if (keep.none()) continue;
        Tstaverecord &saved = stayput.emplace_back(s, r).second;
        for (int k = 1; k <= lastobject(saved); ++k) {
            Tobjectrecord &o = saved.objects[k];
            if (!keep.test(std::size_t(k))) {
                initobjectrecord(o);
                continue;
            }
            // The reflow's own mark of what opens a stave goes no further.
            o.gaset &= uint8_t(~galinestart);
            if (!istextcontinuation(o)) o.gaset |= gaimmobile;
        }
    }
    bool inorder = true;
    for (int32_t b = 2; b <= bars.count && inorder; ++b)
        inorder = bars.bars[std::size_t(b)].sourcestave >= bars.bars[std::size_t(b - 1)].sourcestave;
    Toldsystems old(score, n);
    old.prepare(inorder ? laststaveofsystem(score, 1) : score.stavecount);
    startnewsystem(score, build, 1);
    for (int32_t b = 1; b <= bars.count; ++b) {
        const uint16_t source = bars.bars[std::size_t(b)].sourcestave;
        const uint16_t before = b > 1 ? bars.bars[std::size_t(b - 1)].sourcestave : 0;
        if (inorder && source != before) old.prepare(laststaveofsystem(score, source));
        placebar(score, build, bars, b);
        if (inorder && before >= 1 && before != source) releaseoldsystem(score, build, before);
    }
    placebar(score, build, bars, 0);
    const int32_t count = std::min<int32_t>(build.count, maxstaves);
    finishnewstaves(build, count);
    // A page or section break after an old system goes after the new system
    // that holds that system's last bar.
    for (int32_t b = 1; b <= bars.count; ++b) {
        const Tbarinfo &bar = bars.bars[std::size_t(b)];
        if (b < bars.count && bars.bars[std::size_t(b + 1)].sourcestave == bar.sourcestave) continue;
        const int32_t last = int32_t(bar.targetstave) + n - 1;
        if (!isstave(score, bar.sourcestave) || last > count) continue;
        const Tstaverecord &old = *score.staves[laststaveofsystem(score, bar.sourcestave)];
        Tstaverecord &r = build.staves[std::size_t(last)];
        r.pagebreak = r.pagebreak || old.pagebreak;
        r.endsec = r.endsec || old.endsec;
    }

    const uint16_t oldcount = score.stavecount;
    for (int32_t s = 1; s <= count; ++s) {
        if (!score.staves[s]) score.staves[s] = std::make_unique<Tstaverecord>();
        *score.staves[s] = std::move(build.staves[std::size_t(s)]);
    }
    score.stavecount = uint16_t(count);
    removeclosingbarlines(score, session, 1, score.stavecount);
    const int32_t splits = fixrepeatbarlines(score, session, 1, score.stavecount);
    for (int32_t s = 1; s <= count; s += n) justifyifful(doc, session, uint16_t(s), rightend, s + n > count ? 0.75 : 0);
    // Systems left short keep no right end beyond the target.
    if (rightend > 0)
        for (uint16_t s = 1; s <= score.stavecount && s >= 1; ++s)
            if (score.staves[s]->maxx > rightend) score.staves[s]->maxx = int16_t(rightend);
    const uint16_t target =
        immobiletarget >= 1 && immobiletarget <= score.stavecount ? immobiletarget : score.stavecount;
    restoreimmobileobjects(savedlast, *score.staves[target]);
    for (auto &[s, saved] : stayput) restoreimmobileobjects(saved, *score.staves[std::min<uint16_t>(s, score.stavecount)]);
    for (int32_t s = count + 1; s <= oldcount; ++s) score.staves[s].reset();
    return splits;
}

void fitsystems(Tdocument &doc, const Tsession &session, int32_t rightend, double lastfraction)
{
    Tscore &score = doc.score;
    // All three in one visit while the system's records are at hand: none of
    // them reads or moves another system, nor any stave's right end.
    const Tpagewidthhold width(score);
    for (uint32_t s = 1; s <= score.stavecount;) {
        const uint16_t e = laststaveofsystem(score, uint16_t(s));
        const bool short_ = e == score.stavecount && rightend > 0 &&
                            double(lastbarlinex(score, uint16_t(s))) / rightend < lastfraction;
        if (std::abs(score.staves[s]->maxx - rightend) <= 20 && !short_)
            justifysystem(doc, session, uint16_t(s), systemopeningend(score, uint16_t(s), e, 10), false);
        tidysystemstart(doc, session, uint16_t(s));
        for (uint32_t t = s; t <= e; ++t) computestaveextents(score, *score.staves[t]);
        s = uint32_t(e) + 1;
    }
}

namespace {

const char *const preparing = "Preparing to Reflow";

// What the preparation changed, ready to be taken back: the last stave's
// immobile objects from a copy, everything else by the reflow's own edit.
class Tpreparation {
public:
    Tpreparation(Tdocument &doc, uint16_t last) : doc_(doc), score_(doc.score), last_(last), savedlast_(*score_.staves[last]) {}
    // Clears the last stave's immobile objects; they go back whenever the
    // reflow ends without a rebuild.
    void clearimmobile()
    {
        Tstaverecord &r = *score_.staves[last_];
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].gaset & gaimmobile) initobjectrecord(r.objects[i]);
    }
    void record() { edit_.emplace(doc_, 0, 0, uowholescore); }
    void takeback()
    {
        if (edit_) edit_->abandon();
        edit_.reset();
        if (isstave(score_, last_)) *score_.staves[last_] = savedlast_;
    }
    void keep()
    {
        if (edit_) edit_->commit(Tedit::redrawnone);
    }
    Tstaverecord &savedlast() { return savedlast_; }

private:
    Tdocument &doc_;
    Tscore &score_;
    uint16_t last_;
    Tstaverecord savedlast_;
    std::optional<Tedit> edit_;
};

bool yes(int msg, uint8_t kind)
{
    return showmessagebox(preparing, loadstr(msg), kind, mbyes | mbno) == mryes;
}

// After the rebuild: fitted to the page image, bars renumbered, cut objects
// joined, courtesy signs repaired, openings tidied, repaginated.
void finishreflow(Tdocument &doc, Tsession &session, double lastfraction)
{
    Tscore &score = doc.score;
    uihooks().rebuildpageimage();
    const int32_t x = limitrightends(score, 1, score.stavecount, platewidth(score) - 5);
    if (session.currentstave > score.stavecount) session.currentstave = score.stavecount;
    // The copied notes' laid-out heads and stems belong to their old places:
    // cleared on the renumbering's walk, which reads none of them.
    refreshbarnumbers(score, session, [&score](uint16_t s) { clearnotecaches(score, s); });
    rejoinspanningobjects(score, session, 1, score.stavecount);
    removezerosizeobjects(score, session, 1, score.stavecount);
    checksystemchanges(doc, session, 1, score.stavecount, false);
    addcourtesytimes(score, session, 1, score.stavecount, 0);
    fitsystems(doc, session, x, lastfraction);
    // Nothing is drawn before the repagination: every new system stands on
    // page 1 until then, and a redraw would draw them all.
    // Without repagination the new systems would all stand on the old pages.
    // The reflow's own edit holds the whole score, for undo and for failure:
    // the repagination inside it needs no copy of its own.
    if (strongrepaginate(doc, 0, Tedit::unrecorded) == 0 && score.stavecount > 1)
        strongrepaginate(doc, score.scoreoptions.lsg > 0 ? score.scoreoptions.lsg : 30, Tedit::unrecorded);
    layouthooks().redrawshownpage();
    clearselection(session);
}

} // namespace

int32_t reflowscore(Tdocument &doc, Tsession &session, double stavesize, int32_t rightend)
{
    Tscore &score = doc.score;
    const uint16_t first = 1, last = score.stavecount;
    if (last < first) return -1;
    // The finish limits every stave to the plate; music placed beyond it
    // would be dropped there, so the systems are built to fit it.
    const int32_t plate = platewidth(score) - 5;
    if (plate > 0 && rightend > plate) rightend = plate;

    if (wrongstaveobjects(score, session, first, last, true) > 0 && !yes(msgwrongstave, mterror)) return -1;
    if (!reflowshapechecks(score, first, last)) return -1;
    if (!doc.journal.busy) askimmobiletexts(score, session, 1);
    if (checksystemchanges(doc, session, first, last, true) == 1) return -1;

    Tpreparation prep(doc, last);
    prep.clearimmobile();
    uint16_t f1, f2;
    systemextent(score, first, f1, f2);
    const uint16_t lastsystem = firststaveofsystem(score, last);
    int32_t smallest = score.staves[1]->minx, largest = INT32_MIN;
    for (uint32_t s = uint32_t(f2) + 1; s <= last; ++s) {
        smallest = std::min<int32_t>(smallest, score.staves[s]->minx);
        largest = std::max<int32_t>(largest, score.staves[s]->minx);
    }
    if (largest == INT32_MIN) largest = score.staves[1]->minx;
    const bool ragged = last - first > 1 && largest - smallest > 50;
    if (ragged && !yes(msgragged, mterror)) {
        prep.takeback();
        return -1;
    }
    prep.record();
    if (ragged) {
        for (uint32_t s = uint32_t(f2) + 1; s <= last; ++s) score.staves[s]->minx = int16_t(smallest);
        showmessagebox(preparing, "Left ends of all staves have been set to the leftmost (except system 1)",
                       mtinformation, mbok);
    }
    const int16_t leftend = int16_t(smallest);
    // Every stave, the last system's too: marks left before the music there
    // would carry the stave-start mark and be left behind.
    // Each system's music start found once, unless a pull moves what it counts.
    int32_t start = 0;
    uint16_t startsystem = 0;
    for (uint32_t s = f1; s <= last; ++s) {
        uint16_t a, b;
        systemextent(score, uint16_t(s), a, b);
        if (a != startsystem) {
            start = firstmusicx(score, a, b);
            startsystem = a;
        }
        bool startmoved = false;
        pullintofirstbar(score, uint16_t(s), start, startmoved);
        if (startmoved) startsystem = 0;
    }
    cutspanningobjects(score, session, first, last);
    // After the cut: its compaction drops closing barlines, and the music
    // after a system's last barline would be left behind without one.
    for (uint32_t s = f1; s <= lastsystem; ++s)
        if (isfirstofsystem(score, uint16_t(s)) && needsclosingbarline(score, uint16_t(s)))
            addclosingbarline(score, uint16_t(s));
    Treflowbars bars = collectscorebars(score, session);
    bars.leftend = leftend;

    std::vector<std::string> texts;
    std::vector<Tcompressionscheme> schemes;
    int32_t w1 = 0, w2 = 0;
    Treflowchoice choice;
    choice.selected = findcompressionschemes(score, bars, score.staves[1]->maxx, rightend, texts, w1, w2, schemes);
    choice.schemes = texts;
    char extra[64];
    std::snprintf(extra, sizeof extra, "Currently there are %d systems", int(bars.systemcount));
    choice.extra = extra;
    choice.stavesizeshown = stavesize;
    choice.currentstavesize = stavesize;
    choice.bars = &bars;
    int chosen = -1;
    const int result = reflowdialogs().choosescheme(score, choice, chosen);
    if (result == mrabort || chosen < 0 || chosen >= int(schemes.size())) {
        prep.takeback();
        return -1;
    }
    const int32_t c = chosen + 1;
    const Tcompressionscheme scheme = schemes[std::size_t(chosen)];
    if (scheme.systems == bars.systemcount &&
        showmessagebox(preparing, loadstr(msgsamesystems), mtconfirmation, mbyes | mbno) != mryes) {
        prep.takeback();
        return c;
    }
    bars.density = scheme.density;
    assignbarstosystems(bars, w1, w2, scheme.density);
    const Ttextsurvey survey = surveytexts(score, 2);
    if (survey.untyped) guessalltexttypes(score);
    const int32_t immobile = survey.untyped ? firstimmobiletextstave(score, 2, score.stavecount) : survey.firstimmobile;
    if (immobile > 0) {
        char text[512];
        std::snprintf(text, sizeof text, loadstr(msgimmobiletext).c_str(), termstave().c_str(), int(immobile),
                      termbar().c_str());
        if (showmessagebox(preparing, text, mtwarning, mbyes | mbno) != mryes) {
            prep.takeback();
            return c;
        }
    }

    // In a score of one system the last stave is also in the first: what
    // stays put there (a title) stays with the first system.
    const int32_t splits = rebuildstaves(doc, session, bars, rightend, prep.savedlast(), last <= f2 ? last : 0);
    if (splits > 0)
        showmessagebox(preparing, std::to_string(splits) + " instances of double-sided repeat bars were fixed.",
                       mtinformation, mbok);
    finishreflow(doc, session, 0.75);
    prep.keep();
    return c;
}

} // namespace sv
