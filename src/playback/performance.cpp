#include "playback/performance.h"

#include "documents/writefailure.h"
#include "model/common.h"
#include "model/continuation.h"
#include "model/notecolumns.h"
#include "model/notevalues.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/pitch.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "operations/chordsuffixes.h"
#include "operations/notepitches.h"
#include "operations/playbackprep.h"
#include "operations/performancetiming.h"
#include "playback/midistream.h"
#include "playback/ornaments.h"
#include "playback/repeats.h"
#include "playback/tracks.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace sv {

namespace {
const char savemidiheading[] = "Save to MIDI file";
} // namespace

namespace {

int roundeven(double v)
{
    return int(std::nearbyint(v));
}

// The time at which position key k sounds: the first column at or after it.
double timeatkey(const Tperformancecolumns &timing, int32_t k, double endtime)
{
    // The columns of a build run in key order.
    const auto first = timing.columns.begin() + 1, last = first + timing.count;
    const auto c = std::partition_point(first, last, [k](const Tperformancecolumn &p) { return p.xkey < k; });
    return c == last ? endtime : c->time;
}

// The time of the column that holds a note at key k: columns take in the
// keys within the proximity after their first, so it is the last column of
// k's system that starts at or before k; endtime when there is none.
double columntimeofkey(const Tperformancecolumns &timing, int32_t k, double endtime)
{
    const auto first = timing.columns.begin() + 1, last = first + timing.count;
    const auto c = std::partition_point(first, last, [k](const Tperformancecolumn &p) { return p.xkey <= k; });
    if (c == first || (c - 1)->xkey / 10000 != k / 10000) return endtime;
    return (c - 1)->time;
}

// The note that continues a tie from note i of stave s; 0 when none.
bool nexttied(const Tplaystaves &w, uint16_t &s, int &i)
{
    const Tstaverecord &from = w[s];
    const Tnotedata &n = from.objects[i].note;
    if (n.t_rt >= 1 && n.t_rt <= 250) {
        int j = n.t_rt;
        if (j > lastobject(from) || from.objects[j].typ != oknote || from.objects[j].note.rest)
            return false;
        i = j;
        return true;
    }
    if (n.t_rt == 255) {
        uint16_t t = nextsystemstave(w.score(), s);
        if (t == 0 || !w.isstave(t)) return false;
        const Tstaverecord &r = w[t];
        // By pitch: a key change at the system's start may spell it on
        // another line or space.
        int found = 0;
        for (int j = 1; j <= lastobject(r); ++j) {
            const Tobjectrecord &o = r.objects[j];
            if (o.typ == oknote && !o.note.rest && o.note.m == n.m && o.note.t_lf == 255) found = j;
        }
        if (found == 0) return false;
        s = t;
        i = found;
        return true;
    }
    return false;
}

struct Buildstate {
    Buildstate(const Tscore &s, Tperformance &made) : score(s), out(made), links(s) {}
    const Tscore &score;
    Tperformance &out;   // what the build makes
    // The build changes no name, brace or system: links found stand for it.
    const Tstavelinks links;
    Ttempotable tempos;
    Tplaystaves *w = nullptr;   // the staves as the build prepares them
    uint8_t temperament = 0;    // settled for the score
    Tbuildoptions options;
    double speed = 1;
    int32_t initialtempo = 120;
    std::vector<bool> inrange;
    uint16_t chordtrack = 15;
    std::vector<std::string> chords;    // the texts of the chord symbols met
    Tperformancecolumns timing;         // the columns the score's events were timed on
};

// Pitch at a stave position in the clef and key at x, with an accidental kind.
float pitchat(const Buildstate &b, uint16_t s, int32_t x, int p, uint8_t kind)
{
    const Tclefdata clef = clefat(b.score, s, x);
    const Tkeyrecord key = keysigat(b.score, s, x);
    return pitchtomidinote(int8_t(std::clamp(p, -60, 60)), clef.clef, key.ks, kind, b.score.staves[s]->xpose, 0);
}

uint8_t upperaccidentalkind(int8_t choice)
{
    switch (choice) {
    case 1: return 17;
    case 2: return 16;
    case 3: return 15;
    default: return 0;
    }
}

} // namespace

double articulationfraction(uint8_t stac)
{
    switch (stac) {
    case 1: case 3: return 0.625;
    case 2: case 4: return 0.3125;
    default: return 91.0 / 96.0;
    }
}

int noteonvelocity(int velocity, int32_t quiet, bool firstinbar, bool accents)
{
    const double keep = 1 - quiet * 0.01;
    int u = roundeven(keep * velocity);
    int v = firstinbar && accents ? u : std::max(roundeven(0.9 * u), 0);
    return std::clamp(roundeven(keep * v), 0, 127);
}

std::vector<Tperformanceevent> expandgroupnotes(const Tscore &score, Ttracks &tracks,
                                                const std::vector<Tperformanceevent> &events)
{
    std::vector<Tperformanceevent> out;
    int highest = tracks.trackcount;
    for (int program = 1; program <= 128; ++program) {
        if (tracks.programtracks[size_t(program)] == 0) continue;
        Tperformanceevent p;
        p.kind = pkprogram;
        p.track = tracks.programtracks[size_t(program)];
        p.data1 = uint8_t(program);
        p.instrument = uint16_t(program);
        out.push_back(p);
        highest = std::max<int>(highest, p.track);
    }
    tracks.trackcount = uint8_t(highest);
    for (const Tperformanceevent &e : events) {
        if ((e.kind != pknoteon && e.kind != pknoteoff) || e.instrument <= 129 || e.instrument > 255) {
            out.push_back(e);
            continue;
        }
        for (const Tgroupmember &m : score.stavegroups[e.instrument].members) {
            if (m.instrument < 1 || m.instrument > 128 || tracks.programtracks[m.instrument] == 0) continue;
            Tperformanceevent c = e;
            c.track = tracks.programtracks[m.instrument];
            c.instrument = m.instrument;
            c.data1 = uint8_t(std::clamp(int(e.data1) + m.shift, 0, 127));
            if (e.kind == pknoteon) c.velocity = uint8_t(std::clamp(roundeven(m.volume * double(e.velocity) / 100), 0, 127));
            out.push_back(c);
        }
    }
    return out;
}

int tremolocount(uint8_t code, uint8_t dots, uint8_t strokes)
{
    const int note = 2048 >> std::min<int>(code, 7);
    const int stroke = 2048 >> std::min(strokes + 3, 11);
    int n = std::max(1, note / std::max(1, stroke));
    if (dots == 1) n = n * 3 / 2;
    else if (dots == 2) n = n * 7 / 4;
    else if (dots >= 3) n = n * 15 / 8;
    return std::max(1, n);
}

double arpeggiodelay(const Tscore &score, uint16_t s, int k, bool downward)
{
    return arpeggiodelay(*score.staves[s], k, downward);
}

double arpeggiodelay(const Tstaverecord &r, int k, bool downward)
{
    const Tobjectrecord &o = r.objects[k];
    std::vector<int> positions;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &n = r.objects[i];
        if (n.typ == oknote && !n.note.rest && n.x == o.x &&
            std::find(positions.begin(), positions.end(), n.note.p) == positions.end())
            positions.push_back(n.note.p);
    }
    if (positions.empty()) return 0;
    const auto count = std::count_if(positions.begin(), positions.end(),
                                     [&](int p) { return downward ? p > o.note.p : p < o.note.p; });
    double step = 0.5;
    if (o.note.d == 0) step = 4;
    else if (o.note.d > 3) step = 8.0 / double(1u << std::min<uint8_t>(o.note.d, 7)) / 2;
    return double(count) * step / double(positions.size());
}

bool compareperformanceevents(const Tperformanceevent &a, const Tperformanceevent &b)
{
    if (a.time != b.time) return a.time < b.time;
    if (a.track != b.track) return a.track < b.track;
    return a.kind < b.kind;
}

// The order a stable sort gives, reached by sorting compact keys (the time,
// then track, kind and place packed in one word) and moving each event
// once: a stable sort of a large performance moves every event through
// memory many times.
void sortperformance(std::vector<Tperformanceevent> &events)
{
    if (std::is_sorted(events.begin(), events.end(), compareperformanceevents)) return;
    struct Tkey {
        double time;
        uint64_t rest;
    };
    std::vector<Tkey> keys(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const Tperformanceevent &p = events[i];
        keys[i] = {p.time, uint64_t(p.track) << 40 | uint64_t(p.kind) << 32 | uint64_t(i)};
    }
    std::sort(keys.begin(), keys.end(), [](const Tkey &a, const Tkey &b) {
        return a.time != b.time ? a.time < b.time : a.rest < b.rest;
    });
    std::vector<Tperformanceevent> sorted;
    sorted.reserve(events.capacity());
    for (const Tkey &k : keys) sorted.push_back(events[size_t(k.rest & 0xFFFFFFFFu)]);
    events.swap(sorted);
}

namespace {

// Staves to play, by range kind.
void chooserange(Buildstate &b, uint16_t &x, uint16_t &y)
{
    Tbuildoptions &o = b.options;
    const Tscore &score = b.score;
    const uint16_t count = score.stavecount;
    if (o.laststave == 0 || o.laststave > count) o.laststave = count;
    if (o.firststave < 1) o.firststave = 1;
    if (o.firststave > count) o.firststave = count;
    if (o.laststave < o.firststave) o.laststave = o.firststave;
    if (o.rangekind > 4) o.rangekind = 0;
    if (o.rangekind != 3 && o.firststave == o.laststave) o.rangekind = 0;
    x = o.firststave;
    y = o.laststave;
    switch (o.rangekind) {
    case 0: y = o.continueon ? count : x; break;
    case 1: braceextent(score, o.firststave, x, y); if (o.continueon) y = count; break;
    case 2: systemextent(score, o.firststave, x, y); if (o.continueon) y = count; break;
    case 3: {
        // The page the first stave stands on.
        const uint16_t page = std::max<uint16_t>(score.staves[o.firststave]->pagen, 1);
        const uint16_t pagefirst = firststaveonpage(b.score, page), pagelast = laststaveonpage(score, page);
        if (pagefirst >= 1 && pagelast >= pagefirst) x = pagefirst, y = pagelast;
        o.fromx = 0;
        if (o.continueon) y = count;
        break;
    }
    default: x = 1; y = count; o.fromx = 0; break;
    }
    b.inrange.assign(size_t(count) + 1, false);
    for (uint32_t s = x; s <= y; ++s) b.inrange[s] = true;
    if (o.continueon && o.rangekind <= 1) {
        // Later systems: the staves named as the first one.
        uint16_t a, z;
        systemextent(score, x, a, z);
        std::string name = score.staves[x]->sname.str();
        auto norm = [](std::string n) {
            n.erase(0, n.find_first_not_of(' '));
            n.erase(n.find_last_not_of(' ') + 1);
            for (char &c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
            return n;
        };
        // The first system plays the stave alone, or its brace group.
        uint16_t groupfirst = x, grouplast = x;
        if (o.rangekind == 1) braceextent(score, x, groupfirst, grouplast);
        for (uint32_t s = a; s <= z; ++s) b.inrange[s] = s >= groupfirst && s <= grouplast;
        for (uint32_t s = uint32_t(z) + 1; s <= count; ++s) b.inrange[s] = false;
        for (uint32_t s = uint32_t(z) + 1; s <= count; ++s) {
            if (norm(name).empty() || norm(score.staves[s]->sname.str()) != norm(name)) continue;
            uint16_t f = uint16_t(s), l = uint16_t(s);
            if (o.rangekind == 1) braceextent(score, uint16_t(s), f, l);
            for (uint32_t t = f; t <= l; ++t) b.inrange[t] = true;
        }
        bool later = false;
        for (uint32_t s = uint32_t(z) + 1; s <= count; ++s) later = later || b.inrange[s];
        if (!later && z < count && !o.nomessages) {
            const std::string shown = norm(name).empty() ? loadstr(msgnonamegiven) : name;
            char text[1024];
            std::snprintf(text, sizeof text, loadstr(msgstavenamefollow).c_str(), "Scorevane", shown.c_str());
            showmessagebox(loadstr(msgplaybackcaption), text, mtwarning, mbok);
        }
    }
}

// Staccato written on one note of a chord shortens its chord: the notes of
// its part at its x.
void spreadchordstaccato(Tstaverecord &r)
{
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != oknote || o.note.rest || o.note.stac == 0) continue;
        for (int j = 1; j <= lastobject(r); ++j) {
            Tobjectrecord &c = r.objects[j];
            if (c.typ == oknote && !c.note.rest && c.x == o.x && stemdirection(c.note) == stemdirection(o.note))
                c.note.stac = o.note.stac;
        }
    }
}

// Heads a performance sounds: every head on a drum stave, else the ordinary
// head, the drum heads and the diamond of a harmonic. Notes written on a TAB
// stave sound too: fret numbers mirror a music stave, so notes there are the
// part's own.
bool headsounds(const Tstaverecord &r, const Tnotedata &n)
{
    if (r.stype == 1) return true;
    static constexpr uint8_t heads[] = {0, 1, 2, 8, 9, 10, 11};
    return std::find(std::begin(heads), std::end(heads), n.head) != std::end(heads);
}

// The second chord of a two-chord tremolo beamed from note k of stave s to
// the stave below or above: that stave into t, the chord's note; 0 when none.
int crossstavetremolo(const Tplaystaves &w, uint16_t s, int k, uint16_t &t)
{
    const Tobjectrecord &o = w[s].objects[k];
    if (o.typ != oknote || o.note.rest || o.note.b_rt == 0 || o.note.bodn == o.note.boup) return 0;
    t = uint16_t(o.note.bodn ? s + 1 : s - 1);
    if (!w.isstave(t) || !w.isstave(s)) return 0;
    const Tstaverecord &r = w[t];
    const int j = o.note.b_rt;
    if (j > lastobject(r)) return 0;
    const Tnotedata &n = r.objects[j].note;
    return r.objects[j].typ == oknote && !n.rest && n.btrem && n.tbars > 0 && n.b_lf == k ? j : 0;
}

// The notes at note k's x with its stem: its chord in one part.
std::vector<int> chordof(const Tstaverecord &r, int k)
{
    std::vector<int> chord;
    const Tobjectrecord &o = r.objects[k];
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &c = r.objects[i];
        if (c.typ == oknote && !c.note.rest && c.x == o.x && c.note.s == o.note.s) chord.push_back(i);
    }
    return chord;
}

// The full-bar rests of bars that hold other music: they take no time (the
// music beside them does), wherever they are stored among its notes.
std::set<std::pair<uint16_t, int>> restsbesidemusic(const Tplaystaves &w, uint16_t x, uint16_t y)
{
    std::set<std::pair<uint16_t, int>> idle;
    for (uint32_t s = x; s <= y; ++s) {
        if (!w.isstave(uint16_t(s))) continue;
        const Tstaverecord &r = w[uint16_t(s)];
        std::vector<int> rests;
        bool music = false;
        const auto endbar = [&] {
            if (music)
                for (int k : rests) idle.insert({uint16_t(s), k});
            rests.clear();
            music = false;
        };
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ == okbarline) endbar();
            else if (o.typ == oknote && o.note.rest && isfullbarrest(w.score(), o.note)) rests.push_back(i);
            else if (o.typ == oknote) music = true;
        }
        endbar();
    }
    // A tremolo between staves sounds from its first note: the rest of its
    // first chord and the whole second chord take no time of their own.
    for (uint32_t s = x; s <= y; ++s) {
        if (!w.isstave(uint16_t(s))) continue;
        for (int k = 1; k <= lastobject(w[uint16_t(s)]); ++k) {
            uint16_t t = 0;
            if (const int j = crossstavetremolo(w, uint16_t(s), k, t)) {
                for (int i : chordof(w[uint16_t(s)], k))
                    if (i != k) idle.insert({uint16_t(s), i});
                for (int i : chordof(w[t], j)) idle.insert({t, i});
            }
        }
    }
    return idle;
}

void walkscoreevents(Buildstate &b, uint16_t x, uint16_t y, bool &anynote)
{
    const Tbuildoptions &o = b.options;
    const Tplaystaves &w = *b.w;
    Ttimingoptions topt;
    topt.proximity = o.proximity;
    topt.graceasnormal = o.graceasnormal;
    topt.tupletratios = o.tupletratios;
    topt.onebarmultirests = o.onebarmultirests;
    std::vector<Ttimedevent> timed;
    walkperformanceevents(w, x, y, topt, timed);
    const std::set<std::pair<uint16_t, int>> idle = restsbesidemusic(w, x, y);
    std::erase_if(timed, [&](const Ttimedevent &e) {
        return !b.inrange[e.stave] || (e.key / 10000 == 1 && e.key % 10000 < o.fromx) ||
               (e.object != 0 && idle.count({e.stave, e.object}));
    });
    anynote = std::any_of(timed.begin(), timed.end(), [&w](const Ttimedevent &e) {
        return e.object != 0 && w[e.stave].objects[e.object].typ == oknote && !w[e.stave].objects[e.object].note.rest;
    });
    if (!anynote) return;
    timeperformanceevents(timed, o.proximity, b.timing);
    double endtime = 0;
    for (const Ttimedevent &e : timed) endtime = std::max(endtime, e.start + e.length);

    // Harmonics: a diamond head is the touch point of the note stopped with it.
    std::map<std::pair<uint16_t, int32_t>, float> touches;
    if (!o.nofile)
        for (const Ttimedevent &e : timed)
            if (e.object && w[e.stave].objects[e.object].typ == oknote) {
                const Tnotedata &n = w[e.stave].objects[e.object].note;
                if (!n.rest && n.head == 2 && w[e.stave].stype != 1) touches[{e.stave, e.key}] = n.m;
            }
    // In voice order, the events of a stave stand together.
    sortstableinruns(timed.begin(), timed.end(), [](const Ttimedevent &e) { return e.stave; },
                     [](const Ttimedevent &p, const Ttimedevent &q) {
                         return p.stave != q.stave ? p.stave < q.stave : p.object < q.object;
                     });
    b.out.scoreevents.reserve(timed.size());
    for (const Ttimedevent &e : timed) {
        Tscoreevent ev;
        ev.time = e.start;
        ev.key = e.key;
        ev.voice = e.voice;
        ev.stave = e.stave;
        ev.object = e.object;
        ev.ownlength = ev.length = e.length;
        ev.firstinbar = e.firstinbar;
        const Tstaverecord &r = w[e.stave];
        ev.instrument = r.midiU;
        const Tobjectrecord *obj = e.object ? &r.objects[e.object] : nullptr;
        if (!obj || obj->typ != oknote || obj->note.rest) {
            ev.rest = true;
            ev.silent = true;
            b.out.scoreevents.push_back(ev);
            continue;
        }
        const Tnotedata &n = obj->note;
        if (e.voice % 2 == 0 && r.midiD != 0) ev.instrument = r.midiD;
        // Tied in from a note of the same pitch: silent, its length sounds earlier.
        if (n.t_lf == 255 || (n.t_lf >= 1 && n.t_lf <= lastobject(r) && r.objects[n.t_lf].typ == oknote &&
                              r.objects[n.t_lf].note.m == n.m)) {
            ev.silent = true;
            b.out.scoreevents.push_back(ev);
            continue;
        }
        // Other heads keep their time in silence.
        if (!o.nofile && !headsounds(r, n)) {
            ev.silent = true;
            b.out.scoreevents.push_back(ev);
            continue;
        }
        uint16_t ts = e.stave;
        int ti = e.object;
        const Tnotedata *lastnote = &n;
        while (nexttied(w, ts, ti)) {
            const Tnotedata &next = w[ts].objects[ti].note;
            if (next.m != lastnote->m) break;
            ev.length += noteduration(next, o.tupletratios);
            ev.tiedon = true;
            lastnote = &next;
        }
        const double lastlength = noteduration(*lastnote, o.tupletratios);
        const bool tenuto = lastnote->emp == 1 || lastnote->emp == 4;
        ev.value = ev.length;
        if (!lastnote->legato && !tenuto)
            ev.value = ev.length - (1 - articulationfraction(lastnote->stac)) * lastlength;
        float pitch = n.m;
        if (!o.nofile && n.head == 2 && r.stype != 1) {
            ev.silent = true; // a touch point makes no sound of its own
            b.out.scoreevents.push_back(ev);
            continue;
        }
        if (auto touch = touches.find({e.stave, e.key}); touch != touches.end()) {
            const int d = int(std::lround(touch->second - pitch));
            if (d >= 1 && d <= 12) {
                const int interval = d == 3 ? 34 : d == 4 ? 31 : d == 5 ? 24 : d == 7 ? 19 : 0;
                pitch += float(interval);
                touches.erase(touch);
            }
        }
        ev.notekey = uint8_t(std::clamp<int>(int(pitch), 0, 127));
        ev.quartertone = pitch != std::floor(pitch);
        b.out.scoreevents.push_back(ev);
    }

    // Signs, marks and repeat signs at the time of the music after them.
    const size_t signs = b.out.scoreevents.size();
    uint32_t system = 0;
    for (uint32_t s = firststaveofsystem(b.score, x); s >= 1 && s <= y && s <= b.score.stavecount;) {
        uint16_t a, z;
        systemextent(b.score, uint16_t(s), a, z);
        ++system;
        for (uint32_t t = a; t <= std::min<uint32_t>(z, y); ++t) {
            // The system's tempo marks stand on its first stave, played or not.
            const bool played = t >= x && b.inrange[t];
            if (!w.isstave(uint16_t(t)) || (!played && t != a)) continue;
            const Tstaverecord &r = w[uint16_t(t)];
            const bool top = t == a || (t == x && system == 1);
            for (int i = 1; i <= lastobject(r); ++i) {
                const Tobjectrecord &ob = r.objects[i];
                if (!played && ob.typ != oktempo) continue;
                Tscoreevent ev;
                ev.key = int32_t(system) * 10000 + ob.x;
                ev.stave = uint16_t(t);
                ev.object = uint8_t(i);
                ev.voice = int32_t(2 * t - 1);
                ev.silent = true;
                if (system == 1 && ob.x < o.fromx) continue;
                if (ob.typ == okkeysig) {
                    ev.kind = 1;
                    ev.data[0] = ob.keysig.ks;
                } else if (ob.typ == oktimesig && top) {
                    ev.kind = 2;
                    ev.data[0] = ob.timesig.top;
                    ev.data[1] = ob.timesig.bot;
                } else if (ob.typ == oktempo && t == a) {
                    ev.kind = 4;
                    const Tobjecttempo at = b.tempos.at(uint16_t(t), ob.x);
                    ev.data[0] = roundeven(double(at.objecttempo) * (ob.tempo.tetyp == 2 ? at.tempofactor : 1.0));
                } else if (ob.typ == okarpeggiando) {
                    // Top and foot of the mark as stave positions.
                    const int half = std::max(1, linespacing[std::min<int>(r.size, 2)] / 2);
                    auto position = [&](int32_t yy) { return -roundeven(double(yy - r.sy) / half); };
                    ev.kind = 7;
                    ev.data[0] = ob.arpeggio.adn && !ob.arpeggio.aup;
                    ev.data[1] = position(ob.y + 8);
                    ev.data[2] = position(ob.y - 10 * ob.arpeggio.ntw + 18);
                } else if (!mutechord && ((ob.typ == oktext && (ob.text.tatt & 4)) ||
                                           (ob.typ == okfulltext && (ob.ftext.fatt & 4)))) {
                    // At the note it names; a full text lasts as the shortest note there.
                    const int nearest = chordnamenote(b.score, uint16_t(t), i);
                    if (!nearest) continue;
                    ev.kind = 6;
                    ev.key = int32_t(system) * 10000 + r.objects[nearest].x;
                    b.chords.push_back((ob.typ == oktext ? ob.text.text.str() : ob.ftext.fstr.str()).substr(0, 20));
                    ev.chord = uint32_t(b.chords.size());
                    ev.length = ob.typ == okfulltext ? -1 : 0;
                    if (ob.typ == okfulltext)
                        for (int j = 1; j <= lastobject(r); ++j)
                            if (r.objects[j].typ == oknote && r.objects[j].x == r.objects[nearest].x) {
                                const double l = noteduration(r.objects[j].note, o.tupletratios);
                                ev.length = ev.length < 0 ? l : std::min(ev.length, l);
                            }
                } else if (ob.typ == okpatch) {
                    ev.kind = 5;
                    ev.data[0] = ob.patch.cpatch1 & 0xFF;
                } else if (o.repeats && top && ob.typ == okbarline && ob.barline.btyp >= 2 && ob.barline.btyp <= 4) {
                    ev.repeatsign = true;
                    ev.repeatend = ob.barline.btyp != 2;
                    ev.kind = 3;
                    if (ob.barline.btyp == 4) {
                        ev.time = timeatkey(b.timing, ev.key, endtime);
                        b.out.scoreevents.push_back(ev);
                        ev.repeatend = false;
                    }
                } else if (o.repeats && top && ob.typ == okline && voltabracketstart(b.score, uint16_t(t), i) >= 0) {
                    ev.repeatsign = true;
                    ev.volta = true;
                    ev.kind = 3;
                    ev.key = int32_t(system) * 10000 + voltabracketstart(b.score, uint16_t(t), i);
                } else {
                    continue;
                }
                ev.time = timeatkey(b.timing, ev.key, endtime);
                b.out.scoreevents.push_back(ev);
            }
        }
        s = uint32_t(z) + 1;
    }
    // Position order; a repeat end before other signs at its place, signs before notes.
    auto rank = [](const Tscoreevent &e) { return e.repeatend ? 0 : e.repeatsign ? 1 : e.kind != 0 ? 2 : 3; };
    const auto before = [&](const Tscoreevent &p, const Tscoreevent &q) {
        if (p.key != q.key) return p.key < q.key;
        if (rank(p) != rank(q)) return rank(p) < rank(q);
        return p.voice < q.voice;
    };
    // The notes and the signs each come system by system: each list is
    // sorted a system at a time, and the two merged, notes first where
    // equal, as one stable sort of both would leave them.
    const auto bysystem = [](const Tscoreevent &e) { return e.key / 10000; };
    const auto middle = b.out.scoreevents.begin() + std::ptrdiff_t(signs);
    sortstableinruns(b.out.scoreevents.begin(), middle, bysystem, before);
    sortstableinruns(middle, b.out.scoreevents.end(), bysystem, before);
    if (middle != b.out.scoreevents.begin() && middle != b.out.scoreevents.end() && before(*middle, *std::prev(middle)))
        std::inplace_merge(b.out.scoreevents.begin(), middle, b.out.scoreevents.end(), before);
    // A chord symbol written as a simple text sounds until the stave's next one.
    for (size_t i = 0; i < b.out.scoreevents.size(); ++i) {
        Tscoreevent &c = b.out.scoreevents[i];
        if (c.kind != 6 || c.length != 0) continue;
        c.length = endtime - c.time;
        for (size_t j = i + 1; j < b.out.scoreevents.size(); ++j)
            if (b.out.scoreevents[j].kind == 6 && b.out.scoreevents[j].stave == c.stave) {
                c.length = b.out.scoreevents[j].time - c.time;
                break;
            }
    }
    // An instrument change holds for the stave's notes after it.
    std::map<uint16_t, int> current;
    for (Tscoreevent &ev : b.out.scoreevents) {
        if (ev.kind == 5) current[ev.stave] = ev.data[0];
        else if (ev.kind == 0 && current.count(ev.stave)) ev.instrument = uint8_t(current[ev.stave]);
    }
}

// A drum head (x, x in a circle, the triangles, the diamond) that the
// stave's percussion map gives a key for at the note's position.
bool percussionhead(const Tstaverecord &r, const Tnotedata &n)
{
    static constexpr uint8_t heads[] = {1, 8, 9, 10, 11};
    if (std::find(std::begin(heads), std::end(heads), n.head) == std::end(heads)) return false;
    const int line = n.p + 5;
    return line >= 0 && line < 13 && r.percmap[n.head][line] != 0;
}

// A plain note may sound as a drum by its head; tremolos and ornaments
// follow the stave alone.
void addnote(Buildstate &b, const Tscoreevent &e, uint16_t track, int key, double on, double off, int velocity,
             bool plain = false, uint8_t role = nrplain)
{
    const Tstaverecord &r = (*b.w)[e.stave];
    const Tnotedata &n = r.objects[e.object].note;
    Tperformanceevent p;
    p.track = track;
    p.instrument = e.instrument;
    p.stave = e.stave;
    p.object = e.object;
    p.key = e.key;
    p.percussion = r.stype == 1 || (plain && percussionhead(r, n));
    p.data1 = uint8_t(std::clamp(key, 0, 127));
    p.data2 = uint8_t(n.p);
    p.data3 = n.head;
    p.quartertone = e.quartertone;
    p.role = role;
    p.writtenkey = e.notekey;
    p.written = e.length;
    p.kind = pknoteon;
    p.time = on;
    p.velocity = uint8_t(std::clamp(velocity, 0, 127));
    b.out.events.push_back(p);
    p.kind = pknoteoff;
    p.time = off;
    p.velocity = 0;
    b.out.events.push_back(p);
}

// The small notes that sound as one grace with small note g: g and those
// standing at its place (a grace chord).
std::vector<int> gracechord(const Tstaverecord &r, int g)
{
    std::vector<int> notes;
    for (int k = 1; k <= lastobject(r); ++k)
        if (isnotenotrest(r.objects[k]) && r.objects[k].note.nsize == 1 && r.objects[k].x == r.objects[g].x) notes.push_back(k);
    return notes;
}

// Small notes no beam joins (crotchet graces, say) lead to the note in turn,
// each as near the next as a grace to its note: the run before small note g,
// g first.
std::vector<int> gracerun(const Tstaverecord &r, int g)
{
    std::vector<int> run{g};
    for (int k = g - 1; k >= 1; --k) {
        const Tobjectrecord &o = r.objects[k], &next = r.objects[run.back()];
        if (o.typ == okaccidental) continue;
        if (!isnotenotrest(o) || o.note.nsize != 1) break;
        if (o.x == next.x) continue;
        if (o.note.b_lf || o.note.b_rt || !gracereaches(o, next)) break;
        run.push_back(k);
    }
    return run;
}

// An ornamented note's figure; for graces also the small notes each grace
// element sounds, the note nearest the main note first.
struct Tornamentfigure {
    Tornamentcase c;
    std::vector<Tfigureelement> elements;
    std::vector<int> graces;
    bool graced = false;
};

Tornamentfigure ornamentfigure(const Buildstate &b, const Tscoreevent &e, int ornament)
{
    const uint16_t s = e.stave;
    const Tstaverecord &r = (*b.w)[s];
    const Tobjectrecord &note = r.objects[e.object];
    const Tobjectrecord &orn = r.objects[ornament];
    const uint8_t mainkind = accidentalbefore(b.score, s, note.x + 1, note.note.p);
    const int main = roundeven(pitchat(b, s, note.x, note.note.p, mainkind));
    const uint8_t upkind = upperaccidentalkind(orn.sypar1);
    const uint8_t lowkind = upperaccidentalkind(orn.sypar2);
    const int up = roundeven(pitchat(b, s, note.x, note.note.p + 1,
                                     upkind ? upkind : accidentalbefore(b.score, s, note.x + 1, int8_t(note.note.p + 1))));
    const int low = roundeven(pitchat(b, s, note.x, note.note.p - 1,
                                      lowkind ? lowkind : accidentalbefore(b.score, s, note.x + 1, int8_t(note.note.p - 1))));
    Tornamentfigure f;
    Tornamentcase &c = f.c;
    c.symbol = orn.sy;
    c.length = e.length;
    c.upper = up - main;
    c.lower = low - main;
    const float tempo = b.tempos.at(s, note.x).objecttempo;
    c.tempo = tempo > 0 ? int32_t(tempo) : b.initialtempo;
    c.trillspeed = uint8_t(orn.sypar5);
    c.baroque = orn.sypar3 != 0;
    c.durationcode = note.note.d;
    c.dots = note.note.dots;
    c.signafter = orn.x > note.x + 20;
    c.signabove = orn.y + 5 < note.y;
    c.slideoffset = roundeven(pitchat(b, s, note.x, note.note.p - 2, 0)) - main;
    if (orn.typ == oknote && orn.note.nsize == 1 && !orn.note.b_lf) {
        f.graces = gracerun(r, ornament);
        c.smallnote = f.graces.size() == 1;
        c.smallcode = orn.note.d;
    } else if (orn.typ == oknote) {
        // An acciaccatura, or a beamed group of small notes: its chain by the
        // left links, each grace once, in the time of the note it decorates.
        std::vector<bool> seen(size_t(lastobject(r)) + 1, false);
        for (int k = ornament; k >= 1 && k <= lastobject(r) && !seen[size_t(k)]; k = r.objects[k].note.b_lf) {
            seen[size_t(k)] = true;
            if (r.objects[k].typ != oknote) break;
            f.graces.push_back(k);
        }
    }
    if (orn.typ == oknote && !c.smallnote) c.symbol = orn.note.s == 1 ? 92 : 91;
    f.graced = c.smallnote || c.symbol == 91 || c.symbol == 92;
    for (int k : f.graces) {
        const Tobjectrecord &g = r.objects[k];
        const int offset = roundeven(pitchat(b, s, g.x, g.note.p, accidentalbefore(b.score, s, g.x + 1, g.note.p))) - main;
        if (c.smallnote) c.smalloffset = offset;
        else c.graces.push_back(offset);
    }
    f.elements = realiseornament(c);
    return f;
}

// How long the graces of an ornamented note play before it; 0 for other ornaments.
double gracelead(const Buildstate &b, const Tscoreevent &e, int ornament)
{
    const Tornamentfigure f = ornamentfigure(b, e, ornament);
    double lead = 0;
    for (size_t k = 0; f.graced && k + 1 < f.elements.size(); ++k) lead += f.elements[k].length;
    return lead;
}

void ornamentnotes(Buildstate &b, const Tscoreevent &e, uint16_t track, double offset, int ornament)
{
    const uint16_t s = e.stave;
    const Tstaverecord &r = (*b.w)[s];
    const Tobjectrecord &note = r.objects[e.object];
    const Tornamentfigure f = ornamentfigure(b, e, ornament);
    // The speed settled here holds for the ornament's later turns (repeats).
    if (Tstaverecord *settled = b.w->changeable(s); settled && r.objects[ornament].typ == oksymbol)
        settled->objects[ornament].sypar5 = int8_t(f.c.trillspeed);
    // A rest has no loudness of its own: graces before it sound at theirs.
    const Tobjectrecord &voiced = note.note.rest ? r.objects[ornament] : note;
    const int velocity = roundeven((1 - r.quiet * 0.01) * voiced.note.velocity);
    double t = e.time + offset;
    // The figure sounds at the octave the plain notes of the stave sound at.
    const float mainpitch = pitchat(b, s, note.x, note.note.p, accidentalbefore(b.score, s, note.x + 1, note.note.p));
    const int shift = int(e.notekey) - roundeven(mainpitch);
    const int octave = note.note.rest ? 0 : int(e.notekey) - int(std::floor(mainpitch));
    for (size_t k = 0; k < f.elements.size(); ++k) {
        const Tfigureelement &el = f.elements[k];
        const uint8_t role = !f.graced ? nrornament : k + 1 < f.elements.size() ? nrgrace : nrgracemain;
        // Graces before a rest sound in its time.
        if (note.note.rest && role != nrgrace) break;
        if (role == nrgrace && k < f.graces.size()) {
            // Each grace at its own pitch, a quarter tone included, keyed as
            // plain notes are: the key below, a quarter tone on the bent track.
            for (int g : gracechord(r, f.graces[f.graces.size() - 1 - k])) {
                const Tobjectrecord &grace = r.objects[g];
                const float pitch = pitchat(b, s, grace.x, grace.note.p, accidentalbefore(b.score, s, grace.x + 1, grace.note.p));
                addnote(b, e, track, int(std::floor(pitch)) + octave, t, t + el.length, velocity, false, role);
                b.out.events[b.out.events.size() - 1].quartertone = b.out.events[b.out.events.size() - 2].quartertone =
                    pitch != std::floor(pitch);
            }
        } else {
            addnote(b, e, track, roundeven(mainpitch) + shift + el.offset, t, t + el.length, velocity, false, role);
        }
        t += el.length;
    }
}

void chordsymbolnotes(const Buildstate &b, const Tscoreevent &e, double t, uint16_t track)
{
    uint8_t root = 0, bass = 0;
    std::array<int8_t, 8> intervals{};
    if (!e.chord || !chordsuffixtable(b.chords[e.chord - 1], root, bass, intervals)) return;
    int shift = (*b.w)[e.stave].xpose;
    while (shift > 6) shift -= 12;
    while (shift < -6) shift += 12;
    static const double steps[] = {0.25, 0.125, 0.0625, 0}; // codes 5 .. 8
    const double step = playarpeggio >= 5 && playarpeggio <= 8 ? steps[playarpeggio - 5] : 0;
    const int velocity = std::clamp(roundeven(feedbackpatch * 1.27), 0, 127);
    std::vector<int> keys;
    if (bass) keys.push_back(bass);
    keys.push_back(root);
    for (int8_t i : intervals) {
        if (i <= 0) break;
        keys.push_back(root + i);
    }
    Tperformanceevent p;
    p.kind = pkprogram;
    p.track = track;
    p.data1 = uint8_t(chordinstrument);
    p.instrument = uint16_t(chordinstrument);
    p.time = 0;
    b.out.events.push_back(p);
    for (size_t k = 0; k < keys.size(); ++k) {
        Tperformanceevent n;
        n.track = track;
        n.stave = e.stave;
        n.key = e.key;
        n.instrument = uint16_t(chordinstrument);
        n.data1 = uint8_t(std::clamp(keys[k] + shift, 0, 127));
        n.role = nrchordname;
        n.kind = pknoteon;
        n.velocity = uint8_t(velocity);
        n.time = t + double(k) * step;
        b.out.events.push_back(n);
        n.kind = pknoteoff;
        n.velocity = 0;
        n.time = t + e.length;
        b.out.events.push_back(n);
    }
}

void makeperformance(Buildstate &b)
{
    const Tplaystaves &w = *b.w;
    std::vector<Trepeatitem> items;
    items.reserve(b.out.scoreevents.size());
    for (const Tscoreevent &e : b.out.scoreevents) items.push_back({e.time, e.repeatsign, e.volta, e.repeatend});
    std::vector<Tplaystep> steps;
    if (b.options.repeats) {
        steps = repeatwalk(items);
    } else {
        steps.reserve(b.out.scoreevents.size());
        for (size_t i = 0; i < b.out.scoreevents.size(); ++i) steps.push_back({i, 0});
    }
    // A note sounds as two events: the list grows once at most.
    b.out.events.reserve(2 * steps.size());
    bool firstkey = true, firsttime = true;
    const bool fixed = b.options.tempo > 0;
    // The marker follows the tempo the file plays: the opening one, then each mark's.
    int32_t heardtempo = std::max(1, fixed ? b.options.tempo : roundeven(b.speed * b.initialtempo));
    // Graces before a chord lead the whole chord: its other notes start
    // with the note the graces lead to.
    std::map<std::tuple<uint16_t, int32_t, int32_t>, double> leads;
    for (const Tscoreevent &e : b.out.scoreevents) {
        if (e.kind != 0 || e.object == 0 || e.rest || e.silent || b.options.nofile) continue;
        if (const uint8_t link = w.ornamentlink(e.stave, e.object); link && w[e.stave].objects[link].typ == oknote)
            leads[{e.stave, e.key, e.voice}] = gracelead(b, e, link);
    }
    struct {
        bool active = false, justset = false, down = false;
        int low = 0, high = 0;
        int32_t lastkey = -1;
    } arpeggio;
    for (const Tplaystep &step : steps) {
        const Tscoreevent &e = b.out.scoreevents[step.index];
        const double t = e.time + step.offset;
        const std::vector<uint8_t> &voicetracks = b.out.tracks.voicetracks;
        const uint16_t voicetrack = e.voice >= 1 && size_t(e.voice) < voicetracks.size() ? voicetracks[size_t(e.voice)] : 1;
        Tperformanceevent p;
        p.time = t;
        p.stave = e.stave;
        p.object = e.object;
        p.key = e.key;
        switch (e.kind) {
        case 1:
            p.kind = pkkeysig;
            p.track = firstkey ? 1 : voicetrack;
            p.data1 = uint8_t(int8_t(e.data[0]));
            firstkey = false;
            b.out.events.push_back(p);
            continue;
        case 2:
            p.kind = pktimesig;
            p.track = firsttime ? 1 : voicetrack;
            p.data1 = uint8_t(e.data[0]);
            p.data2 = uint8_t(e.data[1]);
            firsttime = false;
            b.out.events.push_back(p);
            continue;
        case 4:
            if (fixed) continue;
            p.kind = pktempo;
            p.track = 1;
            p.tempo = roundeven(b.speed * e.data[0]);
            if (p.tempo >= 1) heardtempo = p.tempo;
            b.out.events.push_back(p);
            continue;
        case 5:
            p.kind = pkprogram;
            p.track = voicetrack;
            p.data1 = uint8_t(e.data[0]);
            p.instrument = uint16_t(e.data[0]);
            b.out.events.push_back(p);
            continue;
        case 6:
            chordsymbolnotes(b, e, t, b.chordtrack);
            continue;
        case 7:
            arpeggio.active = arpeggio.justset = true;
            arpeggio.down = e.data[0] != 0;
            arpeggio.low = std::min(e.data[1], e.data[2]);
            arpeggio.high = std::max(e.data[1], e.data[2]);
            continue;
        default: break;
        }
        if (e.kind != 0 || e.object == 0) continue;
        if (e.key != arpeggio.lastkey) {
            if (!arpeggio.justset) arpeggio.active = false;
            arpeggio.lastkey = e.key;
        }
        arpeggio.justset = false;
        const Tstaverecord &r = w[e.stave];
        const Tobjectrecord &obj = r.objects[e.object];
        if (obj.typ != oknote) continue;
        if (!b.options.nofile) b.out.playpositions.push_back({obj.x, e.stave, 60.0 / heardtempo, t});
        if (e.silent && !e.rest) continue;
        if (const uint8_t link = w.ornamentlink(e.stave, e.object); link != 0 && !b.options.nofile) {
            ornamentnotes(b, e, voicetrack, step.offset, link);
            continue;
        }
        if (e.rest) continue;
        uint16_t secondstave = e.stave;
        int partner = tremolopartner(r, e.object);
        if (!partner) partner = crossstavetremolo(w, e.stave, e.object, secondstave);
        if (partner) {
            // Two chords in alternation: the first at odd repetitions, the second at even.
            const Tstaverecord &other = w[secondstave];
            const int n = tremolocount(obj.note.d, obj.note.dots, other.objects[partner].note.tbars);
            const int velocity = roundeven((1 - r.quiet * 0.01) * obj.note.velocity);
            std::vector<int> chords[2];
            for (int i : chordof(r, e.object)) chords[0].push_back(int(r.objects[i].note.m));
            for (int i : chordof(other, partner)) chords[1].push_back(int(other.objects[i].note.m));
            for (int k = 0; k < n; ++k) {
                const double on = t + k * e.length / n;
                for (int key : chords[k % 2])
                    addnote(b, e, voicetrack, key, on, on + e.value / n, velocity, false, nrornament);
            }
            continue;
        }
        if (obj.note.strem && obj.note.tbars > 0) {
            const int n = tremolocount(obj.note.d, obj.note.dots, obj.note.tbars);
            const int velocity = roundeven((1 - r.quiet * 0.01) * obj.note.velocity);
            for (int k = 0; k < n; ++k) {
                const double on = t + k * e.length / n;
                addnote(b, e, voicetrack, e.notekey, on, on + e.value / n, velocity, false, nrornament);
            }
            continue;
        }
        const bool accents = !playsuniformvolume(r);
        const int velocity = noteonvelocity(obj.note.velocity, r.quiet, e.firstinbar, accents);
        double delay = 0;
        if (arpeggio.active && obj.note.p >= arpeggio.low && obj.note.p <= arpeggio.high)
            delay = arpeggiodelay(r, e.object, arpeggio.down);
        const auto lead = leads.find({e.stave, e.key, e.voice});
        if (lead != leads.end()) delay += lead->second;
        addnote(b, e, voicetrack, e.notekey, std::min(t + delay, t + e.value), t + e.value, velocity, true,
                lead != leads.end() ? nrgracemain : nrplain);
    }
}

void writeperformance(const Buildstate &b, const std::string &filename, double shift)
{
    Tmidistream out(filename);
    const uint8_t temperament = b.temperament;
    const bool historical = temperament != 0 && temperament != 5;
    out.writeheader(1, b.out.tracks.trackcount, 96);
    const bool fixed = b.options.tempo > 0;
    // Each track's events in performance order, found in one pass.
    const std::vector<Tperformanceevent> &played = b.out.events;
    const uint8_t trackcount = b.out.tracks.trackcount;
    std::vector<std::vector<uint32_t>> tracks(size_t(trackcount) + 1);
    for (uint32_t i = 0; i < played.size(); ++i)
        if (played[i].track >= 1 && played[i].track <= trackcount) tracks[played[i].track].push_back(i);
    // Times a hair apart meet on one tick: there a Note Off still goes before
    // a Note On, or a note that follows its own pitch is cut off at once.
    for (std::vector<uint32_t> &events : tracks)
        std::stable_sort(events.begin(), events.end(), [&](uint32_t a, uint32_t c) {
            const int32_t ta = out.tickof(played[a].time + shift), tc = out.tickof(played[c].time + shift);
            return ta != tc ? ta < tc : played[a].kind < played[c].kind;
        });
    for (int k = 1; k <= trackcount; ++k) {
        out.begintrack();
        const int instrument = b.out.tracks.trackinstruments[size_t(k)];
        double last = 0;
        bool any = false;
        if (k == 1) {
            out.writetext("Produced by Scorevane");
            out.writetempo(fixed ? b.options.tempo : roundeven(b.speed * b.initialtempo), 0);
        } else {
            if (instrument != 129) out.writeprogramchange(k - 2, instrument, 0);
            if (b.out.tracks.quartertonetracks & (1u << k)) out.writepitchbend(k - 2, 10240, 0);
        }
        bool firstnote = true;
        for (const uint32_t i : tracks[size_t(k)]) {
            const Tperformanceevent &p = played[i];
            const double t = p.time + shift;
            switch (p.kind) {
            case pkprogram: out.writeprogramchange(k - 2, p.data1, t); break;
            case pknoteoff:
                if (!p.percussion && instrument <= 128) out.writenoteoff(k - 2, p.data1, t);
                break;
            case pkkeysig: out.writekeysignature(int8_t(p.data1), t); break;
            case pktimesig: out.writetimesignature(p.data1, p.data2, t); break;
            case pknoteon:
                if (historical && firstnote) {
                    out.writeprogramchange(k - 2, std::max(1, int(b.options.instrument)), t);
                    out.writepitchbend(k - 2, roundeven(temperamentbend(k - 2, temperament) * 8192) + 8192, t);
                }
                firstnote = false;
                if (p.percussion) {
                    const Tstaverecord &r = (*b.w)[p.stave];
                    const int line = int8_t(p.data2) + 5;
                    int key = p.data1;
                    if (p.data3 < 16 && line >= 0 && line < 13 && r.percmap[p.data3][line] != 0)
                        key = r.percmap[p.data3][line];
                    out.writepercussionnote(key, p.velocity, t);
                } else if (instrument <= 128) {
                    out.writenoteon(k - 2, p.data1, p.velocity, t);
                }
                break;
            case pktempo:
                if (!fixed && p.tempo >= 1) out.writetempo(p.tempo, t);
                break;
            case pkendmarker: out.writeallsoundoff(0, t); break;
            default: break;
            }
            last = t;
            any = true;
        }
        out.writeendoftrack(any ? last : 0);
        out.finishtrack();
    }
    out.closetrack();
}

// Pickup offset: a bar less the time of the first note after the first
// barline. A first system of one bar has that note in the next system. A
// barline before any note (an opening repeat) ends no bar, and music
// without a barline after its first note has no pickup.
double pickupoffset(const Buildstate &b, uint16_t first)
{
    double bar = -1;
    bool noteseen = false, barseen = false;
    for (int32_t system = 1; first != 0; ++system, first = nextsystemstave(b.score, first)) {
        const Tstaverecord &r = (*b.w)[first];
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ == oktimesig) bar = crotchetsperbar(packtimesig(o.timesig.top, o.timesig.bot));
            if (o.typ == okbarline && noteseen) barseen = true;
            if (o.typ != oknote) continue;
            if (barseen) {
                if (bar < 0) return 0;
                // An over-full first bar is no pickup: nothing may start before 0.
                return std::max(0.0, bar - columntimeofkey(b.timing, system * 10000 + o.x, 0));
            }
            noteseen = true;
        }
    }
    return 0;
}

} // namespace

bool buildperformance(const Tscore &score, const std::string &filename, const Tbuildoptions &options,
                      uint8_t &temperament, Tperformance &made)
{
    made = Tperformance{};
    temperament = score.scoreoptions.temperament;
    if (score.stavecount < 1) return false;
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        if (!score.staves[s]) return false;
    Buildstate b(score, made);
    b.options = options;

    // Quarter-tone temperament when quarter-tone accidentals are in use.
    const bool quartertones = score.scoreoptions.quartertones;
    if (temperament == 5 && !quartertones) temperament = 0;
    if (temperament == 0 && quartertones) {
        for (uint32_t s = 1; s <= score.stavecount && temperament == 0; ++s)
            for (int i = 1; i <= lastobject(*score.staves[s]); ++i) {
                const Tobjectrecord &o = score.staves[s]->objects[i];
                if (o.typ == okaccidental && (std::abs(o.acc.atyp) == 3 || std::abs(o.acc.atyp) == 4)) temperament = 5;
            }
    }
    b.temperament = temperament;

    uint16_t x, y;
    chooserange(b, x, y);
    // Tempo and speed. The opening tempo is the first played system's own
    // (a mark or a tempo word at its start), else for the first system the
    // score's tempo, for a later one the tempo the systems before it leave.
    const uint16_t top = std::max<uint16_t>(firststaveofsystem(score, x), 1);
    if (b.options.tempo > 0) {
        b.initialtempo = b.options.tempo;
        b.speed = 1;
    } else {
        b.speed = -double(b.options.tempo) / 120.0;
        if (b.speed <= 0) b.speed = 1;
        b.initialtempo = guessedsystemstarttempo(score, top);
        // Under automatic tempo the play window keeps its speed in the score's
        // tempo (negative): that is no tempo of the music.
        if (b.initialtempo == 0 && top == 1 && score.scoreoptions.tempo > 0) b.initialtempo = score.scoreoptions.tempo;
        if (b.initialtempo == 0 && top > 1) {
            Ttempotable before;
            b.initialtempo = int32_t(std::lround(settempofields(score, before, 1, uint16_t(top - 1), 0)));
        }
        if (b.initialtempo <= 0) b.initialtempo = 120;
    }
    // What the build prepares it prepares on copies of the systems it plays.
    Tplaystaves w(score, x, y);
    b.w = &w;
    settempofields(score, b.tempos, top, y, b.initialtempo);
    for (uint32_t s = x; s <= y; ++s) {
        if (!w.isstave(uint16_t(s)) || !b.inrange[s]) continue;
        computestavepitches(w, uint16_t(s), true);
        Tstaverecord &r = *w.changeable(uint16_t(s));
        // The two parts of a stave written a little apart sound as two
        // parts of one column: the walk finds parts where notes of both
        // stems stand at one x.
        if (!b.options.nofile) joinpartcolumns(r, b.options.proximity);
        spreadchordstaccato(r);
        r.twoparts = quartertones || twopartsonstave(score, uint16_t(s), true) == 2;
        if (r.midiD == 0) r.midiD = r.midiU;
        applytechniquetexts(w, uint16_t(s));
        if (!b.options.nofile) linkornaments(w, uint16_t(s), b.options.graceasnormal ? 2 : 0);
    }
    // The second chord of a tremolo between staves sounds at its own pitches
    // when its stave is not played.
    std::vector<bool> pitched = b.inrange;
    for (uint32_t s = x; s <= y; ++s) {
        if (!w.isstave(uint16_t(s)) || !b.inrange[s]) continue;
        for (int k = 1; k <= lastobject(w[uint16_t(s)]); ++k) {
            uint16_t t = 0;
            if (crossstavetremolo(w, uint16_t(s), k, t) && !pitched[t]) {
                computestavepitches(w, t, true);
                pitched[t] = true;
            }
        }
    }
    dynamicvelocities(w, x, y);

    bool anynote = false;
    walkscoreevents(b, x, y, anynote);
    if (!anynote) {
        if (!b.options.nomessages)
            showmessagebox(loadstr(msgplaybackcaption), loadstr(msgnonotestoplay), mtwarning, mbok);
        return false;
    }
    const double shift = b.options.pickupshift ? pickupoffset(b, x) : 0;
    // Bar rests where no time signature is in force were timed as 4/4.
    bool assumed = false;
    for (uint32_t s = x; s <= y && !assumed; ++s) {
        if (!w.isstave(uint16_t(s)) || !b.inrange[s]) continue;
        const Tstaverecord &r = w[uint16_t(s)];
        for (int i = 1; i <= lastobject(r) && !assumed; ++i) {
            const Tobjectrecord &ob = r.objects[i];
            assumed = isbarrest(score, ob) && timesigat(score, b.links, uint16_t(s), ob.x) == 0;
        }
    }
    if (assumed && !b.options.nomessages)
        showmessagebox(loadstr(msgplaybackcaption), loadstr(msgfourfourassumed), mtwarning, mbok);

    // Tracks.
    if (temperament != 0 && temperament != 5) {
        // No instrument chosen: the first one set in the first stave's system.
        uint16_t a, z;
        systemextent(score, x, a, z);
        for (uint32_t s = a; s <= z && b.options.instrument == 0; ++s)
            if (score.staves[s]->midiU >= 1 && score.staves[s]->midiU <= 128) b.options.instrument = score.staves[s]->midiU;
        made.tracks = Ttracks{};
        made.tracks.voicetracks.assign(size_t(2 * score.stavecount + 2), 2);
        made.tracks.trackcount = 13;
        for (int k = 2; k <= 13; ++k) made.tracks.trackinstruments[size_t(k)] = std::max<int>(1, b.options.instrument);
    } else {
        assigntracks(made.tracks, w, x, y, b.options.continueon, temperament);
        for (int k = 2; k <= made.tracks.trackcount; ++k) {
            if (b.options.instrument != 0)
                made.tracks.trackinstruments[size_t(k)] = b.options.instrument;
            else if (made.tracks.trackinstruments[size_t(k)] <= 0)
                made.tracks.trackinstruments[size_t(k)] = std::max<int>(1, soundoption);
        }
    }

    const auto chordsymbol = [](const Tscoreevent &e) { return e.kind == 6; };
    if (std::any_of(made.scoreevents.begin(), made.scoreevents.end(), chordsymbol)) {
        // The chord track follows the voices' tracks; with fifteen it shares the last.
        b.chordtrack = uint16_t(std::min(made.tracks.trackcount + 1, 15));
        made.tracks.trackcount = uint8_t(std::max<int>(made.tracks.trackcount, b.chordtrack));
        made.tracks.trackinstruments[b.chordtrack] = chordinstrument;
    }
    if (b.options.repeats) {
        try {
            // Only the music played jumps: the signs of other systems do not bar it.
            checkrepeatstructure(score, x, y);
        } catch (const Ebadrepeats &) {
            return false;
        }
    }
    makeperformance(b);
    if (made.events.empty()) return true;
    sortperformance(made.events);
    sortstable(made.playpositions.begin(), made.playpositions.end(),
               [](const Tplayposition &p, const Tplayposition &q) { return p.time < q.time; });
    Tperformanceevent end;
    end.kind = pkendmarker;
    end.track = made.events.back().track;
    end.time = made.events.back().time + 0.5;
    made.events.push_back(end);
    for (Tperformanceevent &p : made.events) {
        if (p.kind != pknoteon && p.kind != pknoteoff) continue;
        if (temperament == 5 && p.quartertone) ++p.track;
        else if (temperament != 0 && temperament != 5) p.track = uint16_t(pitchclasstrack(p.data1));
    }
    sortperformance(made.events);
    if (!b.options.nofile) {
        const int groups = assigngrouptracks(made.tracks, w, x, y);
        if (groups == -1) {
            if (!b.options.nomessages)
                showmessagebox(loadstr(msggroupinstrumentscaption), loadstr(msgtoomanygroupinstruments), mtwarning,
                               mbok);
        } else if (groups == 0) {
            made.events = expandgroupnotes(score, made.tracks, made.events);
            sortperformance(made.events);
        }
    }

    if (b.options.nofile) return true;
    try {
        writeperformance(b, filename, shift);
    } catch (const Estreamerror &e) {
        if (!e.error) throw;
        reportwritefailure(savemidiheading, filename, e.error, e.existed);
        return false;
    }
    return true;
}

bool buildmidifile(Tscore &score, const std::string &filename, const Tbuildoptions &options, Tperformance &made)
{
    uint8_t temperament = 0;
    const bool built = buildperformance(score, filename, options, temperament, made);
    // The one thing a build settles for the score: quarter tones are tuned as such.
    score.scoreoptions.temperament = temperament;
    return built;
}

bool buildmidifile(Tscore &score, const std::string &filename, const Tbuildoptions &options)
{
    Tperformance made;
    return buildmidifile(score, filename, options, made);
}

Tbuildoptions wholescoremidioptions(const Tscore &score)
{
    Tbuildoptions o;
    o.pickupshift = true;
    // The play window opens on automatic tempo when the music starts with a
    // tempo of its own, else on the score's tempo, fixed.
    const int32_t tempo = score.scoreoptions.tempo;
    o.tempo = guessedsystemstarttempo(score, 1) != 0 ? -120 : tempo != 0 ? std::abs(tempo) : 120;
    o.firststave = 1;
    o.laststave = score.stavecount;
    o.rangekind = 4;
    o.continueon = true;
    o.repeats = true;
    o.graceasnormal = score.scoreoptions.playgracenotes;
    o.proximity = score.scoreoptions.proximity;
    o.tupletratios = true;
    return o;
}

bool buildmidiwithoutundo(Tscore &score, const std::string &filename, Tbuildoptions options, Tperformance &made)
{
    options.fromx = 0;
    return buildmidifile(score, filename, options, made);
}

bool buildmidiwithoutundo(Tscore &score, const std::string &filename, Tbuildoptions options)
{
    Tperformance made;
    return buildmidiwithoutundo(score, filename, options, made);
}

} // namespace sv
