#include "model/edit.h"

#include "model/systemtable.h"
#include "model/undo.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace sv {

namespace {

Tedit *innermost = nullptr;
Teditlistener *listener = nullptr;
// Committed steps since the score was opened, less those undone; the
// position of the last save, or -1 when no position is the saved score.
int64_t position = 0;
int64_t savedposition = 0;
// The gap between systems as it was before each step that stored a new one
// (by the position the step reached): the journal keeps staves alone.
std::vector<std::pair<int64_t, int32_t>> gapsbefore;

std::unique_ptr<Tstaverecord> copyof(const Tstaverecord &r)
{
    return std::make_unique<Tstaverecord>(r);
}

bool structural(uint8_t code)
{
    return code != uoinplace && code != uopair && code != uorange && code != uonone;
}

} // namespace

Tedit::Tedit(uint16_t stave) : Tedit(stave, stave, uoinplace) {}

Tedit::Tedit(Tkind kind) : Tedit(0, 0, uonone, kind) {}

Tedit::Tedit(uint16_t first, uint16_t last, uint8_t code, Tkind kind)
    : outer_(innermost), kind_(kind), code_(code == uowholescore9 ? uowholescore : code), first_(first),
      last_(std::max(first, last)), recordsbefore_(undorecordcount), stavecountbefore_(stavecount),
      pagesetupbefore_(pagesetup), stavescalebefore_(stavescale), optionsbefore_(scoreoptions)
{
    // Inside an edit without a step nothing records.
    if (outer_ && outer_->kind_ != recorded) kind_ = outer_->kind_;
    if (!outer_) undostepbegin();
    try {
        begin(code_);
    } catch (...) {
        if (!outer_) undostepend();
        throw;
    }
    innermost = this;
    if (listener) listener->editbegun(*this);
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
                                (e->code_ == uorange && e->first_ <= 1 && e->last_ >= stavecount);
        if (code == uowholescore && everystave && stavecount == e->stavecountbefore_) return true;
        if (structural(code)) continue;
        if (everystave) return true;
        if (!structural(e->code_) && e->code_ != uonone && first >= e->first_ && last <= e->last_) return true;
    }
    return false;
}

void Tedit::begin(uint8_t code)
{
    whole_ = structural(code);
    if (code == uopair && first_ < stavecount) last_ = std::max(last_, uint16_t(first_ + 1));
    if (recording() && code != uonone && !covered(first_, last_, code)) {
        if (code == uoinplace || code == uopair) {
            undosavestave(int16_t(first_), code);
        } else {
            // A removal's later staves go first, in place: undoing the
            // removal reads them after putting the stave back.
            if (code == uoremoved)
                for (uint32_t k = last_; k > first_; --k) undosavestave(int16_t(k), uoinplace);
            undosave(int16_t(first_), code, uint16_t(last_ - first_ + 1));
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
        last_ = stavecount;
    }
    if (code == uonone) last_ = first_ = std::min<uint16_t>(first_, stavecount);
    last_ = std::min(last_, stavecount);
    drawfirst_ = first_;
    drawlast_ = last_;
    // The copy an abandon puts back: no journal needed, so it holds with
    // undo off as well.
    if (code == uonone) return;
    for (uint32_t s = whole_ ? 0 : first_; s <= last_; ++s)
        saved_.push_back(staves[s] ? copyof(*staves[s]) : nullptr);
    if (whole_) {
        systemsbefore_ = systemlist;
        systemcountbefore_ = systemlistcount;
    }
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
        for (uint32_t s = 0; s <= stavecount && s < staves.size(); ++s)
            all.push_back(staves[s] ? copyof(*staves[s]) : nullptr);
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
    for (Tedit *e = innermost; e && !open; e = e->outer_) open = e == this;
    while (open && innermost && innermost != this) {
        if (keep)
            innermost->commit(redrawnone);
        else
            innermost->abandon();
    }
}

void Tedit::commit(Tredraw redraw)
{
    if (done_) return;
    closeinner(true);
    done_ = true;
    if (listener) listener->editended(*this, false);
    finish(false, redraw);
}

void Tedit::abandon()
{
    if (done_) return;
    closeinner(false);
    done_ = true;
    if (listener) listener->editended(*this, true);
    restore();
    undodroprecordsto(recordsbefore_);
    finish(true, whole_ ? redrawpage : redrawrange);
}

void Tedit::withdraw()
{
    if (done_) return;
    closeinner(true);
    done_ = true;
    if (listener) listener->editended(*this, false);
    undodroprecordsto(recordsbefore_);
    unlink();
    if (outer_) return;
    undostepend();
    updateundocommand();
}

void Tedit::unlink()
{
    if (innermost == this) {
        innermost = outer_;
    } else {
        for (Tedit *e = innermost; e; e = e->outer_)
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
    undostepend();
    if (!abandoned) {
        if (kind_ == recorded) {
            // A new step after undoing past the save: the saved score is
            // no longer reachable.
            if (savedposition > position) savedposition = -1;
            while (!gapsbefore.empty() && gapsbefore.back().first > position) gapsbefore.pop_back();
            ++position;
            if (scoreoptions.lsg != optionsbefore_.lsg) gapsbefore.emplace_back(position, optionsbefore_.lsg);
        } else if (kind_ == unrecorded) {
            markscorechanged();
        }
    }
    updateundocommand();
    Tchange change;
    change.first = drawfirst_;
    change.last = std::min(drawlast_, stavecount);
    change.redraw = pagewide_ && redraw == redrawrange ? redrawpage : redraw;
    change.whole = whole_;
    change.abandoned = abandoned;
    if (listener) listener->scorechanged(change);
}

void Tedit::restore()
{
    if (code_ == uonone && !whole_) return;
    if (whole_) {
        for (size_t s = saved_.size(); s < staves.size(); ++s) staves[s].reset();
        for (size_t i = 0; i < saved_.size() && i < staves.size(); ++i)
            staves[i] = saved_[i] ? copyof(*saved_[i]) : nullptr;
        stavecount = stavecountbefore_;
        pagesetup = pagesetupbefore_;
        setstavescale(stavescalebefore_);
        // The system table as it was: building it again would write the
        // staves' system fields.
        systemlist = systemsbefore_;
        systemlistcount = systemcountbefore_;
        scorepagecount = stavecount > 0 && staves[stavecount] ? staves[stavecount]->pagen : 0;
        if (isstave(currentstave)) uihooks().showpage(staves[currentstave]->pagen);
        uihooks().rebuildpagetabs(scorepagecount);
    } else {
        auto put = [](uint16_t first, const std::vector<std::unique_ptr<Tstaverecord>> &copies) {
            for (size_t i = 0; i < copies.size(); ++i) {
                const size_t s = first + i;
                if (!copies[i] || s >= staves.size()) continue;
                if (!staves[s]) staves[s] = newstaverecord();
                *staves[s] = *copies[i];
            }
        };
        // Latest first, so that each stave ends as it was first copied.
        for (auto i = innersaved_.rbegin(); i != innersaved_.rend(); ++i) put(i->first, i->second);
        put(first_, saved_);
        // An undoing sets the layout its records held.
        pagesetup = pagesetupbefore_;
        if (stavescale != stavescalebefore_) setstavescale(stavescalebefore_);
    }
    scoreoptions = optionsbefore_;
}

bool editopen() { return innermost != nullptr; }

bool scoremodified() { return position != savedposition; }

void markscoresaved() { savedposition = position; }

void markscorechanged() { savedposition = -1; }

void editstepundone()
{
    if (!gapsbefore.empty() && gapsbefore.back().first == position) {
        scoreoptions.lsg = gapsbefore.back().second;
        gapsbefore.pop_back();
    }
    --position;
}

void installeditlistener(Teditlistener *l) { listener = l; }

Teditlistener *editlistener() { return listener; }

void resetedits()
{
    innermost = nullptr;
    position = 0;
    savedposition = 0;
    gapsbefore.clear();
}

} // namespace sv
