#include "layout/undorestore.h"

#include "model/common.h"
#include "model/compact.h"
#include "layout/pagination.h"
#include "model/systems.h"
#include "model/systemtable.h"
#include "model/edit.h"
#include "model/session.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace sv {

namespace {

void restoreimage(Tscore &score, int32_t s, const Tundorecord &record)
{
    if (s < 0 || s > maxstaves) return;
    if (!score.staves[size_t(s)]) score.staves[size_t(s)] = newstaverecord();
    stavefromimage(record.image, *score.staves[size_t(s)], record.header.slotsused);
}

void undofurther(Tdocument &doc, Tsession &session, int32_t count, bool pagecheck)
{
    for (int32_t i = 0; i < count; ++i) {
        int16_t s;
        bool changed;
        undorestore(doc, session, s, changed, pagecheck);
    }
}

// The stave table holds exactly staves 1..n (stave 0 stays): surplus
// records freed, missing ones fresh.
void settablesize(Tscore &score, int32_t n)
{
    for (int32_t s = n + 1; s <= int32_t(maxstaves); ++s) score.staves[size_t(s)].reset();
    for (int32_t s = 1; s <= n; ++s)
        if (!score.staves[size_t(s)]) score.staves[size_t(s)] = newstaverecord();
    score.stavecount = uint16_t(n);
}

double printablewidthpixels(const Tscore &score)
{
    const Tpagesetup &p = score.pagesetup;
    return (p.width - p.leftm - p.rightm - p.gutm) * score.pixelsperinch;
}

// The headers of the last step's records, the last written first; empty
// when its span is not known or a record has been overwritten (then
// overwritten is set).
std::vector<Tundoheader> laststepheaders(const Tjournal &j, bool &overwritten)
{
    std::vector<Tundoheader> headers;
    overwritten = false;
    const int32_t span = undolaststepspan(j);
    if (span <= 0 || span > j.recordcount || span > j.capacity) return headers;
    auto record = std::make_unique<Tundorecord>();
    int32_t at = j.ringposition;
    for (int32_t i = 0; i < span; ++i) {
        if (--at < 0) at = j.capacity - 1;
        undoreadrecord(j, at, *record);
        if (record->header.sequence != j.recordcount - 1 - i) {
            overwritten = true;
            return {};
        }
        headers.push_back(record->header);
    }
    return headers;
}

// The staves undoing the last step writes, as runs in stave order: those
// its records name and the current staves it compacts. False when it
// inserts or removes staves, or its records are not known.
bool laststepstaves(const Tdocument &doc, const Tsession &session, std::vector<std::pair<uint16_t, uint16_t>> &runs,
                    bool &overwritten)
{
    const Tscore &score = doc.score;
    const std::vector<Tundoheader> headers = laststepheaders(doc.journal, overwritten);
    if (headers.empty()) return false;
    std::vector<std::pair<uint16_t, uint16_t>> named;
    auto add = [&named](int32_t first, int32_t last) {
        if (first >= 0 && first <= last) named.emplace_back(uint16_t(first), uint16_t(last));
    };
    auto addcurrent = [&add, &score](int32_t s) {
        if (s > 0 && isstave(score, uint16_t(s))) add(s, s);
    };
    addcurrent(session.currentstave);
    for (const Tundoheader &h : headers) {
        const int32_t s = h.stave;
        if (s > int32_t(score.stavecount)) return false;
        addcurrent(h.currentstave);
        switch (h.operation) {
        case uoinplace:
        case uonone: add(s, s); break;
        case uopair: add(s, std::min<int32_t>(s + 1, score.stavecount)); break;
        case uorange: add(s, std::min<int32_t>(std::max(s, s + h.n - 1), score.stavecount)); break;
        case uomoved: add(s, score.stavecount); break;
        default: return false;
        }
    }
    if (named.empty()) add(0, 0);
    std::sort(named.begin(), named.end());
    for (const auto &r : named) {
        if (!runs.empty() && r.first <= runs.back().second + 1)
            runs.back().second = std::max(runs.back().second, r.second);
        else
            runs.push_back(r);
    }
    return true;
}

} // namespace

bool undolaststep(Tdocument &doc, Tsession &session)
{
    Tjournal &j = doc.journal;
    const Tscore &score = doc.score;
    if (!j.enabled) return false;
    // The undoing is an edit of its own that records nothing; an exception
    // inside it leaves the score as it was. What it puts back on failing is
    // what the step's records name, or the whole score when staves come or
    // go: staves apart join it as edits committed inside it.
    std::vector<std::pair<uint16_t, uint16_t>> runs;
    bool overwritten = false;
    const bool named = laststepstaves(doc, session, runs, overwritten);
    // Put back in part, the step would leave staves of before it beside
    // staves of after it.
    if (overwritten) {
        undodroplaststep(j);
        showmessageonce(981, 4, false);
        return false;
    }
    Tedit edit(doc, named ? runs[0].first : 1, named ? runs[0].second : score.stavecount, named ? uorange : uowholescore,
               Tedit::undoing);
    for (size_t i = 1; i < runs.size(); ++i) {
        Tedit part(doc, runs[i].first, runs[i].second, uorange, Tedit::undoing);
        part.commit(Tedit::redrawnone);
    }
    const int32_t target = j.recordcount - std::max(undolaststepspan(j), 1);
    bool any = false;
    do {
        const int32_t before = j.recordcount;
        int16_t s;
        bool changed = false;
        undorestore(doc, session, s, changed, true);
        any = any || changed;
        if (j.recordcount >= before) break;
    } while (j.recordcount > target);
    if (any) editstepundone(doc);
    edit.commit(any ? Tedit::redrawpage : Tedit::redrawnone);
    return any;
}

void undorestore(Tdocument &doc, Tsession &session, int16_t &s, bool &changed, bool pagecheck)
{
    Tscore &score = doc.score;
    Tjournal &j = doc.journal;
    s = 0;
    changed = false;
    if (!j.enabled) return;
    auto record = std::make_unique<Tundorecord>();
    // An overwritten record is not used at all: its cursor and layout
    // belong to some other step.
    if (!undostepback(j, *record)) return;

    const bool wasbusy = j.busy;
    j.busy = true;
    uihooks().showeditcursor(false);
    const Tundoheader &h = record->header;
    const uint8_t code = h.operation;
    const int32_t n = h.n;

    if (code != uowholescore9 && code != uowholescore) {
        s = h.stave;
        const bool known = s >= 1 && s <= int(score.stavecount) && score.staves[size_t(s)];
        const int32_t before = known ? score.staves[size_t(s)]->sy : 0;
        if (code != uoremoved) restoreimage(score, s, *record);
        switch (code) {
        case uoinplace:
            if (isstave(score, session.currentstave)) compactstave(score, session, session.currentstave, false);
            break;
        case uoremoved:
            if (s >= 1 && s <= int(score.stavecount) + 1 && insertstaverecord(score, uint16_t(s)))
                restoreimage(score, s, *record);
            undofurther(doc, session, n - 1, pagecheck);
            break;
        case uoinserted:
            for (int32_t i = 0; i < n && s + 1 <= int(score.stavecount); ++i) removestaverecord(score, uint16_t(s + 1));
            if (s < int(score.stavecount)) undofurther(doc, session, 1, pagecheck);
            break;
        case uomoved: {
            const int32_t dy = isstave(score, uint16_t(s)) ? score.staves[size_t(s)]->sy - before : 0;
            for (uint32_t k = uint32_t(s) + 1; k <= score.stavecount; ++k) shiftstave(score, uint16_t(k), dy);
            break;
        }
        case uopair:
            if (s < int(score.stavecount)) undofurther(doc, session, 1, pagecheck);
            break;
        case uorange:
            undofurther(doc, session, n - 1, pagecheck);
            break;
        case uoeverystave:
            settablesize(score, std::max(n, s > 0 ? int32_t(s) : 0));
            undofurther(doc, session, n - 1, false);
            // Not recorded: a new step here would be undone by the next
            // undo, taking the user back to where this one started.
            repaginate(doc, session, pageimageheight(score), Tedit::unrecorded);
            break;
        default:
            break;
        }
    } else {
        settablesize(score, n);
        for (int32_t k = 1; k <= n; ++k) score.staves[size_t(k)] = newstaverecord();
        undofurther(doc, session, n, pagecheck);
    }

    const double oldwidth = printablewidthpixels(score);
    unpackpagesetup(h.pagesetup, score.pagesetup);
    setstavescale(score, double(h.stavescale));
    if (printablewidthpixels(score) != oldwidth) uihooks().rebuildpageimage();

    session.currentstave = uint16_t(h.currentstave);
    session.cursorx = h.cursorx;
    uihooks().showeditcursor(true);
    changed = code != uonone;
    updateundocommand(j);

    if (pagecheck && isstave(score, session.currentstave) &&
        int32_t(score.staves[session.currentstave]->pagen) != uihooks().currentpage()) {
        uihooks().showpage(score.staves[session.currentstave]->pagen);
        changed = true;
    }
    if (code == uowholescore9 || code == uowholescore) updatepagecount(score, session);
    j.busy = wasbusy;
}

} // namespace sv
