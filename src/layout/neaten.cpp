#include "layout/neaten.h"

#include "layout/barqueries.h"
#include "layout/justify.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "model/objects.h"
#include "model/chordsets.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/notequeries.h"
#include "model/notevalues.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/accidentals.h"
#include "operations/notepitches.h"
#include "operations/performancetiming.h"
#include "operations/playbackprep.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace sv {

namespace {

constexpr int32_t mergedplace = 1073741823;

int64_t roundeven(double v) { return int64_t(std::nearbyint(v)); }

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

bool isimmobiletextobject(const Tobjectrecord &o) { return hasimmobileattribute(o); }

// A fresh column after the last. Its slot keeps the room its members had in
// an earlier system: a neaten run makes and drops columns by the thousand.
Tneatencolumn &appendcolumn(Tneatencolumns &col)
{
    ++col.count;
    if (int32_t(col.columns.size()) <= col.count) col.columns.resize(col.columns.size() + 20);
    Tneatencolumn &c = col(col.count);
    std::vector<Tneatenmember> members = std::move(c.members);
    members.clear();
    c = Tneatencolumn{};
    c.members = std::move(members);
    return c;
}

// In order of their left edges, columns of one place kept in their order.
void sortneatencolumns(Tneatencolumns &col)
{
    const auto first = col.columns.begin() + 1, last = first + col.count;
    const auto byleft = [](const Tneatencolumn &a, const Tneatencolumn &b) { return a.left < b.left; };
    // Most calls find the columns in order, or all but one just appended.
    const auto unsorted = std::is_sorted_until(first, last, byleft);
    if (unsorted == last) return;
    if (unsorted + 1 == last) {
        std::rotate(std::upper_bound(first, unsorted, *unsorted, byleft), unsorted, last);
        return;
    }
    // Columns carry their members: each is moved once, to its place.
    std::vector<std::pair<int32_t, int32_t>> &places = col.sortplaces;
    std::vector<Tneatencolumn> &sorted = col.sorted;
    places.clear();
    for (auto it = first; it != last; ++it) places.emplace_back(it->left, int32_t(it - first));
    std::sort(places.begin(), places.end());
    sorted.resize(places.size());
    for (size_t j = 0; j < places.size(); ++j) sorted[j] = std::move(first[places[j].second]);
    std::move(sorted.begin(), sorted.end(), first);
}

// A merged column sorts after every other (its place is past any x), so
// the sort comes to the others kept in their order, then sorted; the
// merged go last.
void dropmergedcolumns(Tneatencolumns &col)
{
    const auto first = col.columns.begin() + 1, last = first + col.count;
    const auto ismerged = [](const Tneatencolumn &c) { return c.cls == ncmerged; };
    auto kept = std::find_if(first, last, ismerged);
    for (auto it = kept; it != last; ++it)
        if (!ismerged(*it)) std::swap(*kept++, *it);
    const int32_t merged = int32_t(last - kept);
    col.count -= merged;
    sortneatencolumns(col);
    col.count += merged;
    while (col.count > 1 && col(col.count).cls == ncmerged) --col.count;
}

void markmerged(Tneatencolumn &c)
{
    c.cls = ncmerged;
    c.left = c.right = mergedplace;
    c.members.clear();
}

void display(const Tneatencolumns &col, Tscore &score, const std::string &caption)
{
    if (debugoption('(')) showneatencolumns(col, score, caption);
}

void addtocolumn(Tneatencolumns &col, Tscore &score, const Tsession &session, uint8_t cls, uint16_t s, int k)
{
    const Tobjectrecord &o = score.staves[s]->objects[k];
    if (cls == ncnote && o.typ == oknote && o.note.nsize != 0 && notewithinreach(score, s, k, 3) == 0) cls = ncgrace;
    // A chord laid out first knows its heads on the wrong side of the stem.
    if (o.typ == oknote) noteheadx(score, session, s, k);
    // An accidental stands at its note's x and is drawn left of it: its
    // column holds its ink, before its note's column.
    int32_t l = objectleftx(score, s, k, o.typ != okaccidental, false);
    if (cls == ncmultirest) l -= 7;
    int32_t r;
    if (cls == ncopeningkey && o.typ == okkeysig && o.keysig.ks == 0) {
        r = l + 1;
    } else if (cls == ncaccidental) {
        const uint8_t g = accidentalsymbol(o.acc);
        r = l + glyphboxes[g].right - glyphboxes[g].left;
    } else {
        r = objectrightx(score, s, k, o.typ != okaccidental);
    }
    if (cls == ncmultirest) r += 5;
    // Only columns of the class can take the object: those alone are read.
    std::vector<int32_t> &same = col.byclass[cls];
    for (const int32_t i : same) {
        Tneatencolumn &c = col(i);
        if (!rangesoverlap(l, r, c.left, c.right)) continue;
        c.left = std::min(c.left, l);
        c.right = std::max(c.right, r);
        c.objleft = c.left;
        c.objright = c.right;
        c.laststave = s;
        if (int(c.members.size()) >= neatenmembers)
            showinfomessage("system too complex to neaten");
        else
            c.members.push_back({s, uint8_t(k)});
        return;
    }
    Tneatencolumn &c = appendcolumn(col);
    c.cls = cls;
    c.left = c.objleft = l;
    c.right = c.objright = r;
    c.laststave = s;
    c.members.push_back({s, uint8_t(k)});
    same.push_back(col.count);
}

// Whether the bar around x, by the first stave's barlines, holds no sounding
// note on any stave, each stave read up to its first object past the bar.
// What each stave reaches is found once for the system, not walked again
// for every note; a stave whose objects moved is read again (restave).
class Tnotelessbars {
public:
    Tnotelessbars(const Tscore &score, uint16_t first, uint16_t last)
        : score_(score), first_(first), head_(*score.staves[first])
    {
        for (int i = 1; i <= lastobject(head_); ++i)
            if (head_.objects[i].typ == okbarline) barlines_.push_back(head_.objects[i].x);
        inorder_ = std::is_sorted(barlines_.begin(), barlines_.end());
        staves_.resize(size_t(last - first + 1));
        for (uint16_t t = first; t <= last; ++t) restave(t);
    }

    // Stave t read again; the head stave's barlines must stand where they stood.
    void restave(uint16_t t)
    {
        const Tstaverecord &r = *score_.staves[t];
        Tprefix &p = staves_[size_t(t - first_)];
        p.reach.clear();
        p.heard.clear();
        p.reach.reserve(size_t(std::max(lastobject(r), 0)));
        p.heard.reserve(size_t(std::max(lastobject(r), 0)));
        int32_t reach = INT32_MIN, heard = INT32_MIN;
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            reach = std::max<int32_t>(reach, o.x);
            if (o.typ == oknote && !o.note.rest) heard = std::max<int32_t>(heard, o.x);
            p.reach.push_back(reach);
            p.heard.push_back(heard);
        }
    }

    bool at(int32_t x) const
    {
        int32_t start, end;
        if (inorder_) {
            const auto after = std::upper_bound(barlines_.begin(), barlines_.end(), x);
            start = after == barlines_.begin() ? musicstartx(score_, first_) : *(after - 1);
            const auto from = std::lower_bound(barlines_.begin(), barlines_.end(), x);
            end = from == barlines_.end() ? head_.maxx : *from;
        } else {
            start = barlinebefore(score_, first_, x);
            end = head_.maxx;
            for (int32_t b : barlines_)
                if (b >= x) {
                    end = b;
                    break;
                }
        }
        for (const Tprefix &p : staves_) {
            // The objects read are those before the first one past the bar's end.
            const size_t read = size_t(std::upper_bound(p.reach.begin(), p.reach.end(), end) - p.reach.begin());
            if (read > 0 && p.heard[read - 1] >= start) return false;
        }
        return true;
    }

private:
    // Per object, the largest x so far, of any object and of a sounding note.
    struct Tprefix {
        std::vector<int32_t> reach, heard;
    };
    const Tscore &score_;
    uint16_t first_;
    const Tstaverecord &head_;
    std::vector<int32_t> barlines_;
    bool inorder_ = true;
    std::vector<Tprefix> staves_;
};

// Where x goes when the columns after column i move by delta.
int32_t shiftedx(const Tneatencolumns &col, int32_t i, int32_t delta, int32_t x, uint8_t kind)
{
    const int32_t ri = col(i).right, ln = col(i + 1).left;
    if (ri <= x && x <= ln) {
        if (ln == ri) return ri;
        // Proportional across the gap: nothing at column i's edge, delta at the next column's.
        return x + int32_t(roundeven(double(x - ri) * delta / double(ln - ri)));
    }
    if (x > ri + (kind == okaccidental ? 3 : 0)) return x + delta;
    return x;
}

void shiftcolumnsafter(Tneatencolumns &col, Tscore &score, int32_t i, int32_t delta)
{
    if (delta == 0 || i >= col.count) return;
    // The objects of the note and key columns that move go with them, also
    // one that was placed overlapping column i: a key change close after the
    // opening key has joined the first notes' column, one close after a
    // barline reaches left over it.
    // Column i's own objects stay.
    // Kept from shift to shift: a neaten shifts many times a system.
    thread_local std::vector<std::bitset<objectslots>> carried, own;
    carried.assign(size_t(col.last - col.first + 1), {});
    own.assign(carried.size(), {});
    for (int32_t j = i + 1; j <= col.count; ++j)
        if (col(j).cls == ncnote || col(j).cls == nckey)
            for (const Tneatenmember &m : col(j).members)
                if (m.stave >= col.first && m.stave <= col.last) carried[size_t(m.stave - col.first)].set(m.object);
    for (const Tneatenmember &m : col(i).members)
        if (m.stave >= col.first && m.stave <= col.last) own[size_t(m.stave - col.first)].set(m.object);
    for (uint16_t s = col.first; s <= col.last; ++s) {
        Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            if (o.typ == oknothing || isimmobiletextobject(o) || own[size_t(s - col.first)][size_t(k)]) continue;
            const int32_t oldx = o.x;
            const int32_t anchor = o.typ == okkeysig ? oldx - 7 : oldx;
            const int32_t nx =
                carried[size_t(s - col.first)][size_t(k)] ? anchor + delta : shiftedx(col, i, delta, anchor, o.typ);
            if (o.typ == okline)
                o.line.relx = clamp16(shiftedx(col, i, delta, oldx + o.line.relx, o.typ) - nx);
            else if (o.typ == oktext && o.text.emel > 0)
                o.text.emel = clamp16(shiftedx(col, i, delta, oldx + o.text.emel, o.typ) - nx);
            else if (o.typ == okfulltext && o.ftext.fmel > 0)
                o.ftext.fmel = clamp16(shiftedx(col, i, delta, oldx + o.ftext.fmel, o.typ) - nx);
            o.x = clamp16(o.typ == okkeysig ? nx + 7 : nx);
        }
    }
    for (int32_t j = i + 1; j <= col.count; ++j) {
        Tneatencolumn &c = col(j);
        if (c.cls == ncpadding || c.cls == ncmerged) continue;
        c.left += delta;
        c.right += delta;
    }
}

} // namespace

int32_t gracenotegap(const Tneatencolumns &col, Tscore &score, int32_t i, int32_t j, int32_t g)
{
    if (col(i).cls != ncgrace || col(j).cls != ncnote) return g;
    auto noteof = [&score](const Tneatenmember &m) -> const Tobjectrecord & { return score.staves[m.stave]->objects[m.object]; };
    int32_t maxx = INT32_MIN, minx = INT32_MAX;
    for (const Tneatenmember &m : col(i).members) maxx = std::max<int32_t>(maxx, noteof(m).x);
    for (const Tneatenmember &m : col(j).members) minx = std::min<int32_t>(minx, noteof(m).x);
    bool up = false, beamed = false, down = false;
    int low = INT_MAX, high = INT_MIN;
    for (const Tneatenmember &m : col(i).members) {
        const Tobjectrecord &o = noteof(m);
        if (o.x != maxx || o.typ != oknote) continue;
        if (o.note.b_lf != 0) beamed = true;
        if (o.note.s == 0) {
            up = true;
            low = std::min<int>(low, o.note.p);
        }
    }
    for (const Tneatenmember &m : col(j).members) {
        const Tobjectrecord &o = noteof(m);
        if (o.x != minx || o.typ != oknote || o.note.s != 1) continue;
        down = true;
        high = std::max<int>(high, o.note.p);
    }
    if (!up || !down) return g;
    int32_t w = low <= high ? 4 : 2;
    if (low <= high && !beamed) w = 8;
    return std::max(g, w);
}

namespace {

void mergecolumnpairs(Tneatencolumns &col, Tscore &score, uint8_t a, uint8_t b, uint8_t c, int32_t g)
{
    bool merged = true;
    while (merged && !(col.count >= 2 && col(2).cls == ncmerged)) {
        merged = false;
        for (int32_t i = 1; i < col.count; ++i) {
            if (col(i).cls != a || col(i + 1).cls != b) continue;
            const int32_t gap = gracenotegap(col, score, i, i + 1, g);
            const int32_t d = col(i + 1).left - col(i).right - gap;
            shiftcolumnsafter(col, score, i, -d);
            Tneatencolumn &next = col(i + 1);
            next.cls = c;
            next.left = col(i).left;
            if (col(i).time >= 0) next.time = col(i).time;
            for (const Tneatenmember &m : col(i).members)
                if (int(next.members.size()) < neatenmembers) next.members.push_back(m);
            markmerged(col(i));
            merged = true;
        }
    }
    dropmergedcolumns(col);
}

void padcolumnpair(Tneatencolumns &col, Tscore &score, int32_t i, uint8_t level)
{
    const int32_t g = neatengap(col(i).cls, col(i + 1).cls, level);
    if (g <= 0) return;
    shiftcolumnsafter(col, score, i, col(i).right + g - col(i + 1).left);
    const int32_t left = col(i).right;
    Tneatencolumn &pad = appendcolumn(col);
    pad.cls = ncpadding;
    pad.left = pad.objleft = left;
    pad.right = pad.objright = left + g;
}

bool needsextraroom(Tscore &score, uint16_t s, const Tobjectrecord &note)
{
    if (note.note.s != 1) return false;
    Tobjectset set;
    notesatxstem(score, s, note.x, 1, set);
    const Tstaverecord &r = *score.staves[s];
    for (int j = 1; j <= lastobject(r); ++j)
        if (set.test(size_t(j)) && r.objects[j].note.wrongside && std::abs(r.objects[j].note.p - note.note.p) < 5)
            return true;
    return false;
}

// In place: an accidental's move is read by nothing after it, the walk
// from each accidental reading only the objects after it and the notes.
void reattachaccidentals(Tscore &score, uint16_t s)
{
    Tstaverecord &r = *score.staves[s];
    const int n = lastobject(r);
    for (int a = 1; a <= n; ++a) {
        Tobjectrecord &acc = r.objects[a];
        if (acc.typ != okaccidental) continue;
        for (int k = a + 1; k <= n; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == okbarline || o.typ == okaccidental) break;
            if (o.typ != oknote) continue;
            for (int j = k; j <= n && r.objects[j].x == o.x; ++j) {
                const Tobjectrecord &q = r.objects[j];
                if (q.typ != oknote || q.note.rest) continue;
                if (q.note.p == acc.acc.ap) {
                    acc.x = clamp16(q.x - (needsextraroom(score, s, q) ? 10 : 0));
                    break;
                }
            }
            break;
        }
    }
}

void keepaccidentalsbeforenotes(Tscore &score, uint16_t s)
{
    Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &n = r.objects[k];
        if (n.typ != oknote || n.note.nalink < 1 || n.note.nalink > lastobject(r)) continue;
        Tobjectrecord &acc = r.objects[n.note.nalink];
        if (acc.typ == okaccidental && acc.x > n.x) acc.x = n.x;
    }
}

void markfirstbarrests(Tscore &score, Tsession &session, uint16_t first, uint16_t last)
{
    clearselection(session);
    session.selection.resize(std::max<size_t>(session.selection.size(), size_t(last - first + 3)));
    const int32_t b = score.staves[first]->nobj > 0 ? firstbarlinex(score, first) : INT32_MAX;
    std::vector<Tselectionentry> found;
    for (uint16_t s = first; s <= last; ++s) {
        const Tstaverecord &r = *score.staves[s];
        bool have = false;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != oknote || o.x >= b) continue;
            if (!(o.note.rest && o.note.d == score.scoreoptions.fullbarrest)) return;
            if (!have) found.push_back({s, uint8_t(k), 0});
            have = true;
        }
    }
    for (const Tselectionentry &e : found) {
        selectobject(session, e.stave, e.object);
        score.staves[e.stave]->objects[e.object].note.d = 3;
    }
}

void restorefirstbarrests(Tscore &score, const Tsession &session)
{
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        const Tselectionentry &e = session.selection[size_t(i)];
        if (!isstave(score, e.stave)) continue;
        Tobjectrecord &o = score.staves[e.stave]->objects[e.object];
        if (o.typ == oknote && o.note.rest) o.note.d = score.scoreoptions.fullbarrest;
    }
}

} // namespace

int32_t knotmap(int32_t x, const std::vector<double> &o, const std::vector<double> &n, int32_t count)
{
    if (count < 1) return x;
    if (x <= o[1]) return x;
    if (x >= o[size_t(count)]) return x - int32_t(roundeven(o[size_t(count)] - n[size_t(count)]));
    for (int32_t j = 1; j < count; ++j) {
        const double a = o[size_t(j)], b = o[size_t(j + 1)];
        if (a <= x && x <= b) {
            if (b == a) return int32_t(roundeven(n[size_t(j)]));
            return int32_t(roundeven(n[size_t(j)] + (n[size_t(j + 1)] - n[size_t(j)]) / (b - a) * (x - a)));
        }
    }
    return x;
}

void relocateobject(Tscore &score, uint16_t s, int k, const std::vector<double> &o, const std::vector<double> &n, int32_t count)
{
    if (!isstave(score, s) || k < 1 || k > lastobject(*score.staves[s])) return;
    Tobjectrecord &obj = score.staves[s]->objects[k];
    if (obj.typ == oknothing || hasimmobileattribute(obj)) return;
    const int32_t x = obj.x;
    auto extent = [&](int32_t e) { return knotmap(x + e, o, n, count) - knotmap(x, o, n, count); };
    switch (obj.typ) {
    case okaccidental:
        obj.acc.datx = extent(obj.acc.datx);
        break;
    case okline:
        obj.line.relx = clamp16(extent(obj.line.relx));
        break;
    case okhairpin:
        obj.hairpin.hwid = clamp16(extent(obj.hairpin.hwid));
        break;
    case oktext:
        if (obj.text.emel > 0) obj.text.emel = clamp16(extent(obj.text.emel));
        break;
    case okfulltext:
        if (obj.ftext.fmel > 0) obj.ftext.fmel = clamp16(extent(obj.ftext.fmel));
        break;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case oknothing: case okoldtext: case oktie: case okcurve: case oksymbol: case okarpeggiando: case okdynamic:
    case okdrawobject: case okslur: case okheadertext: case okfootertext: case okstavename: case okarc: case oktempo:
    case okhairpinend: case okpatch: case okothersym:
        break;
    }
    obj.x = clamp16(obj.typ == okaccidental ? knotmap(x - 3, o, n, count) + 3 : knotmap(x, o, n, count));
}

void centrebarrests(Tscore &score, const Tsession &session, uint16_t s)
{
    if (!isstave(score, s)) return;
    const bool head = isfirstofsystem(score, s);
    if (!head) {
        copybarlinestostave(score, firststaveofsystem(score, s), s, false);
        compactstave(score, session, s, false);
    }
    Tstaverecord &r = *score.staves[s];
    int32_t barstart = musicstartx(score, s);
    int count = 0, rest = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ == okbarline) {
            if (count == 1) r.objects[rest].x = clamp16((int64_t(nextbarlineafter(score, s, rest)) + barstart) / 2);
            count = 0;
            barstart = o.x;
        } else if (isbarrest(score, o) && o.x >= r.minx && o.x <= r.maxx) {
            ++count;
            rest = k;
        }
    }
    if (count == 1) r.objects[rest].x = clamp16((int64_t(r.maxx) + barstart) / 2);
    if (!head) compactstave(score, session, s, true);
}

void showneatencolumns(const Tneatencolumns &col, Tscore &score, const std::string &caption)
{
    if (!debugoption('L') || col.first == 0) return;
    Tlayouthooks &h = layouthooks();
    h.redrawshownpage();
    const int32_t top = score.staves[col.first]->sy - 32, bottom = score.staves[col.last]->sy + 32;
    constexpr uint32_t blue = 0xFF0000, block = 0x808080;
    for (int32_t i = 1; i <= col.count; ++i) {
        const Tneatencolumn &c = col(i);
        const uint32_t colour = c.cls == ncpadding ? blue : block;
        h.drawline(c.left, top, c.right + 1, top, 1, colour);
        h.drawline(c.right + 1, top, c.right + 1, bottom, 1, colour);
        h.drawline(c.right + 1, bottom, c.left, bottom, 1, colour);
        h.drawline(c.left, bottom, c.left, top, 1, colour);
    }
    showinfomessage(caption);
}

namespace {

bool systemstarthasbarlines(Tscore &score, uint16_t first, uint16_t last)
{
    for (uint16_t s = first; s <= last; ++s) {
        if (!isfirstofsystem(score, s)) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == okbarline) return true;
    }
    return false;
}

void startneatencolumns(Tneatencolumns &col, Tscore &score, uint16_t first, uint16_t last)
{
    col.first = first;
    col.last = last;
    col.count = 0;
    for (std::vector<int32_t> &c : col.byclass) c.clear();
    const size_t room = size_t(std::max<int>(50, score.staves[first]->nobj)) + 1;
    if (col.columns.size() < room) col.columns.resize(room);
    Tneatencolumn &start = appendcolumn(col);
    start.cls = ncstart;
    start.left = start.right = start.objleft = start.objright = score.staves[first]->minx;
}

// The x of the first music object (barline, note, accidental, arpeggio) of
// any stave: what stands before it opens the system.
int32_t neatenmusicstartx(Tscore &score, uint16_t first, uint16_t last)
{
    int32_t m = INT32_MAX;
    for (uint16_t s = first; s <= last; ++s) {
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            const uint8_t t = r.objects[k].typ;
            if (t == okbarline || t == oknote || t == okaccidental || t == okarpeggiando) {
                m = std::min<int32_t>(m, r.objects[k].x);
                break;
            }
        }
    }
    return m;
}

void arrangeaccidentals(Tscore &score, uint16_t first, uint16_t last)
{
    for (uint16_t s = first; s <= last; ++s) {
        Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == okaccidental) r.objects[k].acc.auser = false;
        arrangechordaccidentals(score, s, 0);
    }
}

// The stave's opening clef at its place, if it comes before the music.
void placeopeningclef(Tstaverecord &r)
{
    for (int k = 1; k <= lastobject(r); ++k) {
        const uint8_t t = r.objects[k].typ;
        if (t == okclef) {
            r.objects[k].x = clamp16(r.minx + 20);
            return;
        }
        if (t == okkeysig || t == okbarline || t == oknote || t == okaccidental || t == okarpeggiando) return;
    }
}

void gatherstavecolumns(Tneatencolumns &col, Tscore &score, const Tsession &session, uint16_t s, int32_t m, bool leaveout,
                        const Tnotelessbars &notelessbars)
{
    const Tstaverecord &r = *score.staves[s];
    bool clefseen = false, keyseen = false, timeseen = false, noteseen = false;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        switch (o.typ) {
        case okclef:
            if (!clefseen && !noteseen && o.x < m) addtocolumn(col, score, session, ncopeningclef, s, k);
            else if (!leaveout) addtocolumn(col, score, session, ncclef, s, k);
            clefseen = true;
            break;
        case okkeysig:
            addtocolumn(col, score, session, !keyseen && !noteseen && o.x < m ? ncopeningkey : nckey, s, k);
            keyseen = true;
            break;
        case oktimesig:
            addtocolumn(col, score, session, !timeseen && !noteseen && o.x < m ? ncopeningtime : nctime, s, k);
            timeseen = true;
            break;
        case okbarline:
            addtocolumn(col, score, session, ncbarline, s, k);
            break;
        case oksymbol:
            if (o.sy == 70 || o.sy == 137) addtocolumn(col, score, session, ncmultirest, s, k);
            break;
        case oknote:
            if (notelessbars.at(o.x)) addtocolumn(col, score, session, ncnote, s, k);
            if (!isfullbarrest(score, o.note)) {
                if (o.note.nsize == 0) addtocolumn(col, score, session, ncnote, s, k);
                else if (!leaveout) addtocolumn(col, score, session, ncgrace, s, k);
            }
            noteseen = true;
            break;
        case okaccidental:
            if (!leaveout) addtocolumn(col, score, session, o.acc.asz == 0 ? ncaccidental : ncsmallaccidental, s, k);
            break;
        case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline: case okcurve:
        case okarpeggiando: case okdynamic: case oktext: case okhairpin: case okdrawobject: case okslur:
        case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc: case oktempo:
        case okhairpinend: case okpatch: case okothersym:
            break;
        }
    }
}

// Each note or bar-rest column takes the time of its performance column,
// the last column the music's whole time, which is returned.
double timeneatencolumns(Tneatencolumns &col, const Tperformancecolumns &timing)
{
    for (int32_t i = 1; i <= col.count; ++i) col(i).time = -1.0;
    for (int32_t j = 1; j <= timing.count; ++j) {
        const int32_t x = timing[j].xkey;
        for (int32_t i = 1; i <= col.count; ++i) {
            Tneatencolumn &c = col(i);
            if ((c.cls == ncnote || c.cls == ncmultirest) && c.objleft <= x && x <= c.objright) {
                c.time = timing[j].time;
                break;
            }
        }
    }
    sortneatencolumns(col);
    double total = 0;
    if (timing.count > 0) {
        const Tperformancecolumn &lastp = timing[timing.count];
        total = lastp.time + lastp.shortest - timing[1].time;
    }
    if (col(col.count).cls != ncnote) col(col.count).time = total;
    sortneatencolumns(col);
    return total;
}

// A key signature placed just after a barline reaches left over it, and
// its column sorts before the barline's: it follows the barline, to be
// joined to it as one placed clear of it is.
void orderkeysafterbarlines(Tneatencolumns &col)
{
    for (int32_t i = 1; i < col.count; ++i)
        if (col(i).cls == nckey && col(i + 1).cls == ncbarline && col(i).right > col(i + 1).right)
            std::swap(col(i), col(i + 1));
}

// The fixed merge steps, the opening gaps and the merges after them.
void mergeneatencolumns(Tneatencolumns &col, Tscore &score, uint8_t level)
{
    const int32_t gracegap = score.scoreoptions.spin == 1 ? 0 : -1;
    // A key change before a note keeps the room a barline keeps before one:
    // at no gap its signs touch the note's head.
    static constexpr int32_t barnote[3] = {5, 10, 15};
    const int32_t notegap = barnote[std::min<int>(level, 2)];
    struct Step { uint8_t a, b, c; int32_t g; const char *caption; };
    const Step steps[] = {
        {ncsmallaccidental, ncsmallaccidental, ncsmallaccidental, 0, "after merge small acc"},
        {ncsmallaccidental, ncgrace, ncgrace, 2, "after merge smallacc+grace"},
        {ncgrace, ncgrace, ncgrace, 2, "after merging gracenotes"},
        {ncgrace, ncbarline, ncbarline, 6, "after merging gracenotes-barline"},
        {ncgrace, ncnote, ncnote, gracegap, "after merge grace+note"},
        {ncclef, ncbarline, ncbarline, 3, "after combining clef-barline"},
        {ncopeningtime, nctime, ncopeningtime, 5, "after combining First-TS"},
        {nctime, nctime, nctime, 5, "after combining TSs"},
        {ncbarline, nckey, ncbarline, 6, "after combining barline-KS"},
        {nckey, ncnote, ncnote, notegap, "after combining KS+note"},
        {ncbarline, nctime, ncbarline, 3, "after combining barline-TS"},
        {ncaccidental, ncaccidental, ncaccidental, 2, "after merge accids"},
        {ncclef, ncnote, ncnote, 5, "after Clef+note"},
    };
    for (const Step &st : steps) {
        if (st.a == ncbarline && st.b == nckey) orderkeysafterbarlines(col);
        mergecolumnpairs(col, score, st.a, st.b, st.c, st.g);
        display(col, score, st.caption);
    }

    const int32_t n = col.count;
    for (int32_t i = 1; i < n && i < col.count; ++i) {
        padcolumnpair(col, score, i, level);
        sortneatencolumns(col);
    }
    display(col, score, "after add padding");

    mergecolumnpairs(col, score, ncaccidental, ncnote, ncnote, 2);
    display(col, score, "after accid-note");
    // Grace notes before a note with an accidental go with it as those
    // before a plain note do: spread over a widened gap they would stand
    // too far off to be heard with it. Their columns leave out the flags.
    mergecolumnpairs(col, score, ncgrace, ncnote, ncnote, 8);
    display(col, score, "after grace-accid-note");
    mergecolumnpairs(col, score, ncbarline, ncnote, ncnote, notegap);
    mergecolumnpairs(col, score, ncbarline, ncmultirest, ncmultirest, 10);
    display(col, score, "after bar-note");
}

// The columns that touch the start column join it.
void mergeopeningcolumns(Tneatencolumns &col, Tscore &score)
{
    dropmergedcolumns(col);
    for (int32_t i = 2; i <= col.count; ++i) {
        Tneatencolumn &c = col(i);
        if (c.cls == ncmerged || col(1).right != c.left) continue;
        col(1).right = c.right;
        col(1).time = 0;
        for (const Tneatenmember &mm : c.members)
            if (int(col(1).members.size()) < neatenmembers) col(1).members.push_back(mm);
        markmerged(c);
    }
    if (debugoption('I'))
        for (int32_t i = col.count - 1; i >= 1; --i)
            if (col(i).time == -1.0) col(i).time = col(i + 1).time;
    display(col, score, "after merge -1s");
    dropmergedcolumns(col);
}

// The width the columns leave free, and the width of one unit of time in
// it; the system's end joins the performance columns.
double neatenfreewidth(const Tneatencolumns &col, Tperformancecolumns &timing, double total, double &unit)
{
    int64_t w = 0;
    int32_t rests = 0;
    for (int32_t i = 1; i <= col.count; ++i) {
        w += col(i).right - col(i).left;
        if (col(i).cls == ncmultirest) ++rests;
    }
    const int32_t x1 = col(1).left, x2 = col(col.count).right;
    const double freew = double(x2 - x1 - w);
    if (freew <= 0) showinfomessage("error");
    // A system whose music takes no time is spaced as one column.
    unit = total > 0 ? (freew - rests * symbolwidth(137)) / total : 0;
    Tperformancecolumn extra;
    extra.xkey = x2;
    extra.time = total;
    extra.shortest = 0;
    appendperformancecolumn(timing, extra);
    return freew;
}

// How far chord names and lyric syllables at each timed column reach out
// of it, left and right.
void chordnamereach(const Tneatencolumns &col, Tscore &score, uint16_t first, uint16_t last, const std::vector<int32_t> &timed, std::vector<int32_t> &nameleft,
                    std::vector<int32_t> &nameright)
{
    const int32_t kcount = int32_t(timed.size());
    nameleft.assign(size_t(kcount) + 1, 0);
    nameright.assign(size_t(kcount) + 1, 0);
    for (uint16_t t = first; t <= last; ++t)
        for (int k = 1; k <= lastobject(*score.staves[t]); ++k) {
            const Tobjectrecord &o = score.staves[t]->objects[k];
            if ((o.typ != oktext && o.typ != okfulltext) || istextcontinuation(o) ||
                !((textflagsof(o) & tatransposable) || lyricsyllable(score, t, k)))
                continue;
            const int32_t w = textwidth(score, t, k), middle = o.x + w / 2;
            for (int32_t i = 1; i <= kcount; ++i) {
                const Tneatencolumn &c = col(timed[size_t(i - 1)]);
                if (middle < c.left - 10 || middle > c.right + 10) continue;
                nameleft[size_t(i)] = std::max(nameleft[size_t(i)], c.left - o.x);
                nameright[size_t(i)] = std::max(nameright[size_t(i)], o.x + w - c.right);
                break;
            }
        }
}

// The knots of the relocation: each timed column's old edges (ok) and new
// ones (nw) at the places g, each gap at least what it must hold (least).
struct Tneatenknots {
    std::vector<double> ok, nw, least;
};

Tneatenknots placeknots(const Tneatencolumns &col, Tscore &score, uint16_t first, uint16_t last, const std::vector<int32_t> &timed,
                        const std::vector<int64_t> &g)
{
    const int32_t kcount = int32_t(timed.size()), nk = 2 * kcount;
    Tneatenknots kn{std::vector<double>(size_t(nk) + 1), std::vector<double>(size_t(nk) + 1),
                    std::vector<double>(size_t(kcount) + 1)};
    std::vector<double> &ok = kn.ok, &nw = kn.nw, &least = kn.least;
    std::vector<int32_t> nameleft, nameright;
    chordnamereach(col, score, first, last, timed, nameleft, nameright);
    for (int32_t k = 1; k <= kcount; ++k) {
        const Tneatencolumn &c = col(timed[size_t(k - 1)]);
        ok[size_t(2 * k - 1)] = c.left;
        ok[size_t(2 * k)] = c.right;
        if (k == 1) {
            nw[1] = c.left;
            nw[2] = c.right;
            continue;
        }
        // The untimed columns before this one (grace notes, accidentals,
        // barlines, clefs) are spread over the gap: it must hold them.
        bool graces = false;
        for (int32_t i = timed[size_t(k - 2)] + 1; i < timed[size_t(k - 1)]; ++i) {
            if (col(i).cls != ncmerged) least[size_t(k)] += col(i).right - col(i).left + (col(i).cls == ncpadding ? 0 : 2);
            graces = graces || col(i).cls == ncgrace || col(i).cls == ncsmallaccidental;
        }
        // The gap's objects are placed in proportion across it: grace notes
        // keep their widths only when the gap does not shrink.
        if (graces) least[size_t(k)] = std::max(least[size_t(k)], ok[size_t(2 * k - 1)] - ok[size_t(2 * k - 2)]);
        // Neighbouring chord names, and syllables of a verse, keep apart.
        if (nameright[size_t(k - 1)] > 0 || nameleft[size_t(k)] > 0)
            least[size_t(k)] = std::max<double>(least[size_t(k)], nameright[size_t(k - 1)] + nameleft[size_t(k)] + 6);
        const double gap = std::max<double>(double(g[size_t(k)] - g[size_t(k - 1)]), least[size_t(k)]);
        nw[size_t(2 * k - 1)] = nw[size_t(2 * k - 2)] + gap;
        nw[size_t(2 * k)] = nw[size_t(2 * k - 1)] + (c.right - c.left);
    }
    return kn;
}

// The new knots fitted to the room up to the system's end e.
void fitknots(Tscore &score, uint16_t first, int32_t e, Tneatenknots &kn)
{
    std::vector<double> &nw = kn.nw;
    const std::vector<double> &least = kn.least;
    const int32_t kcount = int32_t(least.size()) - 1, nk = 2 * kcount;
    const double span = nw[size_t(nk)] - nw[2];
    double room = std::min<int32_t>(score.staves[first]->maxx, e) - nw[2];
    // A system that ends short of its right end takes that room before it
    // is squeezed below what its columns need.
    if (room < span && e < score.staves[first]->maxx) room = std::min<double>(span, score.staves[first]->maxx - nw[2]);
    double widths = 0, needed = 0, spare = 0;
    for (int32_t k = 2; k <= kcount; ++k) {
        widths += nw[size_t(2 * k)] - nw[size_t(2 * k - 1)];
        needed += least[size_t(k)];
        spare += nw[size_t(2 * k - 1)] - nw[size_t(2 * k - 2)] - least[size_t(k)];
    }
    if (span > 0 && room != span && room >= widths + needed && spare > 0) {
        // Only the spare room of the gaps grows or shrinks: heads, dots and
        // the grace notes between keep the room they need.
        const double factor = (room - widths - needed) / spare;
        const std::vector<double> before = nw;
        double at = nw[2];
        for (int32_t k = 2; k <= kcount; ++k) {
            const double gap = before[size_t(2 * k - 1)] - before[size_t(2 * k - 2)];
            const double width = before[size_t(2 * k)] - before[size_t(2 * k - 1)];
            at += least[size_t(k)] + (gap - least[size_t(k)]) * factor;
            nw[size_t(2 * k - 1)] = double(roundeven(at));
            nw[size_t(2 * k)] = nw[size_t(2 * k - 1)] + width;
            at += width;
        }
    } else if (span != 0 && room != span) {
        const double sc = room / span;
        if (std::isfinite(sc))
            for (int32_t mm = 3; mm <= nk; ++mm)
                nw[size_t(mm)] = nw[2] + double(roundeven((nw[size_t(mm)] - nw[2]) * sc));
    }
}

} // namespace

bool neatensystem(Tscore &score, const Tsession &session, Tperformancecolumns &timing, uint16_t first, uint16_t last,
                  uint8_t level, double f, bool leaveout)
{
    if (!isstave(score, first) || !isstave(score, last) || last < first) return false;
    if (!systemstarthasbarlines(score, first, last)) {
        if (!session.neatenquietly) showmessagebox("Reflow", "Cannot neaten on staves without barlines", mterror, mbok);
        return false;
    }
    // Kept from system to system with the room of its columns' members.
    thread_local Tneatencolumns col;
    startneatencolumns(col, score, first, last);
    const int32_t m = neatenmusicstartx(score, first, last);
    arrangeaccidentals(score, first, last);
    // Gathering moves no object; placing a stave's opening clef moves it.
    Tnotelessbars notelessbars(score, first, last);
    for (uint16_t s = first; s <= last; ++s) {
        placeopeningclef(*score.staves[s]);
        notelessbars.restave(s);
        gatherstavecolumns(col, score, session, s, m, leaveout, notelessbars);
    }
    const double total = timeneatencolumns(col, timing);
    const int32_t e = col(col.count).right;
    showneatencolumns(col, score, "start");

    mergeneatencolumns(col, score, level);
    mergeopeningcolumns(col, score);

    double u = 0;
    const double freew = neatenfreewidth(col, timing, total, u);
    std::vector<int32_t> timed;
    for (int32_t i = 1; i <= col.count; ++i)
        if (col(i).time >= 0) timed.push_back(i);
    const int32_t kcount = int32_t(timed.size());
    if (kcount == 0) return true;
    // Each timed column's place by its time, equally spaced, or a blend.
    std::vector<int64_t> g(size_t(kcount) + 1);
    for (int32_t k = 1; k <= kcount; ++k) {
        const double a = double(roundeven(u * col(timed[size_t(k - 1)]).time));
        const double eq = kcount > 1 ? double(roundeven((k - 1) * freew / (kcount - 1))) : 0.0;
        g[size_t(k)] = roundeven(f * eq + (1 - f) * a);
    }
    Tneatenknots kn = placeknots(col, score, first, last, timed, g);
    display(col, score, "ready to relocate");
    fitknots(score, first, e, kn);

    for (uint16_t s = first; s <= last; ++s)
        for (int k = 1; k <= lastobject(*score.staves[s]); ++k) relocateobject(score, s, k, kn.ok, kn.nw, 2 * kcount);
    return true;
}

void respacesystem(Tscore &score, Tsession &session, uint16_t s, int32_t proximity, double notespacing)
{
    if (!isstave(score, s)) return;
    uint16_t first = 0, last = 0;
    systemextent(score, s, first, last);
    if (nomusicafter(score, first, last, 0)) return;
    markfirstbarrests(score, session, first, last);
    Ttimingoptions options;
    options.proximity = proximity;
    Tperformancecolumns timing;
    buildperformancecolumns(score, session, first, last, options, timing);
    for (int32_t j = 1; j <= timing.count; ++j) timing[j].xkey %= 10000;
    // Laying out a chord's accidentals reads only its notes and its
    // accidentals' kinds and writes only their x. A neatening that goes on
    // lays out every chord of the system again, hand-placed ones too: laid
    // out here too, they would only be written over.
    const bool relaidlater = systemstarthasbarlines(score, first, last);
    for (uint16_t t = first; t <= last; ++t) {
        if (!relaidlater) arrangechordaccidentals(score, t, 0);
        reattachaccidentals(score, t);
    }
    // Ornament symbols, fermatas and chord names are heard with a note by
    // where they stand, so they go with it.
    std::vector<Tornamentplace> ornaments;
    for (uint16_t t = first; t <= last; ++t) gatherornamentplaces(score, t, ornaments);
    std::vector<Tnoteattachment> names = noteattachments(score, first, last);
    std::erase_if(names, [&score](const Tnoteattachment &a) {
        const uint8_t kind = score.staves[a.s]->objects[a.k].typ;
        return kind != oktext && kind != okfulltext && !fermatanote(*score.staves[a.s], a.k);
    });
    neatensystem(score, session, timing, first, last, score.scoreoptions.neaten1, notespacing, debugoption(')'));
    restoreornamentplaces(score, ornaments);
    keepnoteattachments(score, names, INT32_MIN);
    // Merging columns can draw a note nearer its accidental than the
    // accidental's own column moved; an accidental right of its note no
    // longer sounds on it.
    for (uint16_t t = first; t <= last; ++t) keepaccidentalsbeforenotes(score, t);
    restorefirstbarrests(score, session);
    for (uint16_t t = first; t <= last; ++t) centrebarrests(score, session, t);
    clearselection(session);
}

} // namespace sv
