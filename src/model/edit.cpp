#include "model/edit.h"

#include "model/session.h"
#include "model/systemtable.h"
#include "model/undo.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace sv {

namespace {

std::unique_ptr<Tstaverecord> copyof(const Tstaverecord &r)
{
    return std::make_unique<Tstaverecord>(r);
}

bool structural(uint8_t code)
{
    return code != uoinplace && code != uopair && code != uorange && code != uonone;
}

} // namespace

Tedit::Tedit(Tdocument &doc, uint16_t stave) : Tedit(doc, stave, stave, uoinplace) {}

Tedit::Tedit(Tdocument &doc, Tkind kind) : Tedit(doc, 0, 0, uonone, kind) {}

Tedit::Tedit(Tdocument &doc, uint16_t first, uint16_t last, uint8_t code, Tkind kind, Tending ending)
    : doc_(doc), outer_(doc_.journal.innermost), kind_(kind), ending_(ending),
      code_(code == uowholescore9 ? uowholescore : code), first_(first), last_(std::max(first, last)),
      recordsbefore_(doc_.journal.recordcount), stavecountbefore_(doc_.score.stavecount),
      pagesetupbefore_(doc_.score.pagesetup), stavescalebefore_(doc_.score.stavescale),
      optionsbefore_(doc_.score.scoreoptions)
{
    Tjournal &j = doc_.journal;
    // Inside an edit without a step nothing records.
    if (outer_ && outer_->kind_ != recorded) kind_ = outer_->kind_;
    if (!outer_) undostepbegin(j);
    try {
        begin(code_);
    } catch (...) {
        if (!outer_) undostepend(j);
        throw;
    }
    j.innermost = this;
    if (j.listener) j.listener->editbegun(*this);
}

bool Tedit::recording() const { return kind_ == recorded; }

// An enclosing edit already recorded what this one would: the whole score,
// or these staves in place while no stave moved since.
bool Tedit::covered(uint16_t first, uint16_t last, uint8_t code) const
{
    for (const Tedit *e = outer_; e; e = e->outer_) {
        // Both put back the whole table, whatever moved since.
        if (e->code_ == uowholescore || e->code_ == uoeverystave) return true;
        if (e->code_ == code && e->first_ == first && !e->shifted_ && e->code_ != uonone) return true;
        if (e->shifted_) continue;
        // The whole table in place: every stave of it recorded.
        const bool everystave = e->code_ == uoeverystave ||
                                (e->code_ == uorange && e->first_ <= 1 && e->last_ >= doc_.score.stavecount);
        if (code == uowholescore && everystave && doc_.score.stavecount == e->stavecountbefore_) return true;
        if (structural(code)) continue;
        if (everystave) return true;
        if (!structural(e->code_) && e->code_ != uonone && first >= e->first_ && last <= e->last_) return true;
    }
    return false;
}

void Tedit::begin(uint8_t code)
{
    const int32_t ringbefore = doc_.journal.ringposition;
    whole_ = structural(code);
    if (code == uopair && first_ < doc_.score.stavecount) last_ = std::max(last_, uint16_t(first_ + 1));
    if (recording() && code != uonone && !covered(first_, last_, code)) {
        if (code == uoinplace || code == uopair) {
            undosavestave(doc_, int16_t(first_), code);
        } else {
            // A removal's later staves go first, in place: undoing the
            // removal reads them after putting the stave back.
            if (code == uoremoved)
                for (uint32_t k = last_; k > first_; --k) undosavestave(doc_, int16_t(k), uoinplace);
            undosave(doc_, int16_t(first_), code, uint16_t(last_ - first_ + 1));
        }
    }
    if (whole_) {
        // Staves inserted, removed or moved: the enclosing edits put back the
        // whole table, and their own indices no longer hold. Each builds its
        // table from the one of the edit inside it, as that was begun.
        const Tedit *inside = nullptr;
        for (Tedit *e = outer_; e; e = e->outer_) {
            e->shifted_ = true;
            if (!e->whole_) e->promote(inside);
            inside = e;
        }
        first_ = 1;
        last_ = doc_.score.stavecount;
    }
    if (code == uonone) last_ = first_ = std::min<uint16_t>(first_, doc_.score.stavecount);
    last_ = std::min(last_, doc_.score.stavecount);
    drawfirst_ = first_;
    drawlast_ = last_;
    // The copy an abandon puts back: no journal needed, so it holds with
    // undo off as well.
    if (code == uonone) return;
    keeprollback(ringbefore);
    if (whole_) {
        systemsbefore_ = doc_.score.systemlist;
        systemcountbefore_ = doc_.score.systemlistcount;
    }
}

// The copy an abandon puts back. A whole score the journal has just taken,
// stave by stave and whole, is read back from there instead: copying every
// stave of a long score again would double what it holds. Only an outermost
// edit leaves its copy there, since an enclosing edit builds its own from
// the copy of the edit inside it.
void Tedit::keeprollback(int32_t ring)
{
    // Inside an edit that puts back the whole score, one that only ends in
    // commit needs no copy: what ends it early ends that one too. (Within a
    // reflow, each system's justification would otherwise copy it.)
    if (ending_ == completes && !whole_ && outer_ && outer_->whole_) return;
    const Tscore &score = doc_.score;
    const Tjournal &j = doc_.journal;
    bool journalled = !outer_ && code_ == uowholescore && recording() && !j.steplost && j.capacity > 0 &&
                      j.recordcount - recordsbefore_ == int32_t(score.stavecount) + 1 &&
                      int64_t(ring) + score.stavecount < j.capacity;
    for (uint32_t s = 1; journalled && s <= score.stavecount; ++s) journalled = score.staves[s] != nullptr;
    if (journalled) journalled_ = ring;
    const uint32_t last = journalled ? 0 : last_;
    for (uint32_t s = whole_ ? 0 : first_; s <= last; ++s) {
        prefetchstaves(score, s);
        saved_.push_back(score.staves[s] ? copyof(*score.staves[s]) : nullptr);
    }
}

// Staves 1.. as the journal's records of this edit hold them, in the order
// the whole score is recorded; false when the journal cannot give them all.
bool Tedit::readjournalled(std::vector<std::unique_ptr<Tstaverecord>> &staves) const
{
    auto record = std::make_unique<Tundorecord>();
    try {
        for (uint32_t s = 1; s <= stavecountbefore_; ++s) {
            undoreadrecord(doc_.journal, journalled_ + int32_t(s) - 1, *record);
            if (record->header.stave != int16_t(s)) return false;
            staves.push_back(newstaverecord());
            stavefromimage(record->image, *staves.back(), record->header.slotsused);
        }
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// The edit's range copy becomes a copy of the whole table as it was begun:
// staves outside the range have not changed yet.
void Tedit::promote(const Tedit *inside)
{
    if (whole_) return;
    std::vector<std::unique_ptr<Tstaverecord>> all;
    if (inside) {
        for (const auto &r : inside->saved_) all.push_back(r ? copyof(*r) : nullptr);
    } else {
        for (uint32_t s = 0; s <= doc_.score.stavecount && s < doc_.score.staves.size(); ++s)
            all.push_back(doc_.score.staves[s] ? copyof(*doc_.score.staves[s]) : nullptr);
    }
    auto put = [&all](uint16_t first, std::vector<std::unique_ptr<Tstaverecord>> &copies) {
        for (size_t i = 0; i < copies.size(); ++i)
            if (copies[i] && first + i < all.size()) all[first + i] = std::move(copies[i]);
    };
    for (auto i = innersaved_.rbegin(); i != innersaved_.rend(); ++i) put(i->first, i->second);
    put(first_, saved_);
    innersaved_.clear();
    saved_ = std::move(all);
    whole_ = true;
}

Tedit::~Tedit()
{
    if (done_) return;
    try {
        abandon();
    } catch (...) {
        // A journal that cannot be read back must not end the program here.
    }
}

void Tedit::widen(uint16_t first, uint16_t last)
{
    drawfirst_ = std::min(drawfirst_, first);
    drawlast_ = std::max(drawlast_, last);
}

// Inner edits still open when this one ends end with it, the same way.
void Tedit::closeinner(bool keep)
{
    bool open = false;
    for (Tedit *e = doc_.journal.innermost; e && !open; e = e->outer_) open = e == this;
    while (open && doc_.journal.innermost && doc_.journal.innermost != this) {
        if (keep)
            doc_.journal.innermost->commit(redrawnone);
        else
            doc_.journal.innermost->abandon();
    }
}

void Tedit::commit(Tredraw redraw)
{
    if (done_) return;
    closeinner(true);
    done_ = true;
    if (doc_.journal.listener) doc_.journal.listener->editended(*this, false);
    finish(false, redraw);
}

void Tedit::abandon()
{
    if (done_) return;
    closeinner(false);
    done_ = true;
    if (doc_.journal.listener) doc_.journal.listener->editended(*this, true);
    restore();
    undodroprecordsto(doc_.journal, recordsbefore_);
    finish(true, whole_ ? redrawpage : redrawrange);
}

void Tedit::withdraw()
{
    if (done_) return;
    closeinner(true);
    done_ = true;
    if (doc_.journal.listener) doc_.journal.listener->editended(*this, false);
    undodroprecordsto(doc_.journal, recordsbefore_);
    unlink();
    if (outer_) return;
    undostepend(doc_.journal);
    updateundocommand(doc_.journal);
}

void Tedit::unlink()
{
    if (doc_.journal.innermost == this) {
        doc_.journal.innermost = outer_;
    } else {
        for (Tedit *e = doc_.journal.innermost; e; e = e->outer_)
            if (e->outer_ == this) e->outer_ = outer_;
    }
}

void Tedit::finish(bool abandoned, Tredraw redraw)
{
    unlink();
    if (outer_) {
        outer_->widen(drawfirst_, drawlast_);
        if (!abandoned) {
            if (redraw == redrawpage) outer_->pagewide_ = true;
            // Staves outside the enclosing edit's copy go back with it.
            if (!outer_->whole_ && !saved_.empty())
                outer_->innersaved_.push_back({first_, std::move(saved_)});
        }
        return;
    }
    Tjournal &j = doc_.journal;
    undostepend(j);
    if (!abandoned) {
        if (kind_ == recorded) {
            // A new step after undoing past the save: the saved score is
            // no longer reachable.
            if (j.savedposition > j.position) j.savedposition = -1;
            while (!j.gapsbefore.empty() && j.gapsbefore.back().first > j.position) j.gapsbefore.pop_back();
            ++j.position;
            if (doc_.score.scoreoptions.lsg != optionsbefore_.lsg)
                j.gapsbefore.emplace_back(j.position, optionsbefore_.lsg);
        } else if (kind_ == unrecorded) {
            // Modified until saved.
            j.savedposition = -1;
        }
    }
    updateundocommand(j);
    Tchange change;
    change.first = drawfirst_;
    change.last = std::min(drawlast_, doc_.score.stavecount);
    change.redraw = pagewide_ && redraw == redrawrange ? redrawpage : redraw;
    change.whole = whole_;
    change.abandoned = abandoned;
    if (j.listener) j.listener->scorechanged(change);
}

void Tedit::restore()
{
    if (code_ == uonone && !whole_) return;
    Tscore &score = doc_.score;
    if (whole_) {
        // Read before anything goes: a journal that fails leaves the score
        // as the edit left it, whole, rather than half put back.
        std::vector<std::unique_ptr<Tstaverecord>> journalled;
        if (journalled_ >= 0 && !readjournalled(journalled)) return;
        for (size_t s = saved_.size(); s < score.staves.size(); ++s) score.staves[s].reset();
        for (size_t i = 0; i < saved_.size() && i < score.staves.size(); ++i)
            score.staves[i] = saved_[i] ? copyof(*saved_[i]) : nullptr;
        for (size_t i = 0; i < journalled.size() && i + 1 < score.staves.size(); ++i)
            score.staves[i + 1] = std::move(journalled[i]);
        score.stavecount = stavecountbefore_;
        score.pagesetup = pagesetupbefore_;
        setstavescale(score, stavescalebefore_);
        // The system table as it was: building it again would write the
        // staves' system fields.
        score.systemlist = systemsbefore_;
        score.systemlistcount = systemcountbefore_;
        const uint16_t last = score.stavecount;
        score.scorepagecount = last > 0 && score.staves[last] ? score.staves[last]->pagen : 0;
        const uint16_t cursorstave = sessioncursor(doc_).stave;
        if (isstave(score, cursorstave)) uihooks().showpage(score.staves[cursorstave]->pagen);
        uihooks().rebuildpagetabs(score.scorepagecount);
    } else {
        auto put = [&score](uint16_t first, const std::vector<std::unique_ptr<Tstaverecord>> &copies) {
            for (size_t i = 0; i < copies.size(); ++i) {
                const size_t s = first + i;
                if (!copies[i] || s >= score.staves.size()) continue;
                if (!score.staves[s]) score.staves[s] = newstaverecord();
                *score.staves[s] = *copies[i];
            }
        };
        // Latest first, so that each stave ends as it was first copied.
        for (auto i = innersaved_.rbegin(); i != innersaved_.rend(); ++i) put(i->first, i->second);
        put(first_, saved_);
        // An undoing sets the layout its records held.
        score.pagesetup = pagesetupbefore_;
        if (score.stavescale != stavescalebefore_) setstavescale(score, stavescalebefore_);
    }
    score.scoreoptions = optionsbefore_;
}

bool editopen(const Tdocument &doc) { return doc.journal.innermost != nullptr; }

bool scoremodified(const Tdocument &doc) { return doc.modified(); }

void markscoresaved(Tdocument &doc)
{
    Tjournal &j = doc.journal;
    j.savedposition = j.position;
}

void markscorechanged(Tdocument &doc) { doc.journal.savedposition = -1; }

void editstepundone(Tdocument &doc)
{
    Tjournal &j = doc.journal;
    if (!j.gapsbefore.empty() && j.gapsbefore.back().first == j.position) {
        doc.score.scoreoptions.lsg = j.gapsbefore.back().second;
        j.gapsbefore.pop_back();
    }
    --j.position;
}

void installeditlistener(Tdocument &doc, Teditlistener *l) { doc.journal.listener = l; }

Teditlistener *editlistener(const Tdocument &doc) { return doc.journal.listener; }

Tcursorplace sessioncursor(const Tdocument &doc)
{
    return doc.journal.listener ? doc.journal.listener->cursorplace() : Tcursorplace{};
}

void resetedits(Tdocument &doc)
{
    Tjournal &j = doc.journal;
    j.innermost = nullptr;
    j.position = 0;
    j.savedposition = 0;
    j.gapsbefore.clear();
}


} // namespace sv
