/*
 * Wraps one change of the score so that it is either kept or put back. The constructor takes the
 * journal step and then copies the staves, both before the caller changes anything. Commit or
 * abandon ends the edit once, through done_, and the destructor abandons one that neither has
 * ended. The staves are shared state, edited directly by the caller in between, and restore
 * overwrites them from the copies.
 */
#include "window/edittransaction.h"

#include "layout/pagination.h"
#include "model/undo.h"
#include "window/mdichild.h"

#include <algorithm>
#include <cstring>

namespace sv {

namespace {

std::unique_ptr<Tstaverecord> copyof(const Tstaverecord &r)
{
    auto c = newstaverecord();
    // A bytewise copy is right only while the record owns no memory of its own.
    std::memcpy(static_cast<void *>(c.get()), &r, sizeof(Tstaverecord));
    return c;
}

} // namespace

Tedit::Tedit(TMDIChild &window, uint16_t stave) : Tedit(window, stave, stave, uoinplace) {}

Tedit::Tedit(TMDIChild &window, uint16_t first, uint16_t last, uint8_t code)
    : window_(window), first_(first), last_(std::max(first, last)),
      whole_(code != uoinplace && code != uopair && code != uorange),
      modifiedbefore_(window.modified), recordsbefore_(undorecordcount), stavecountbefore_(stavecount),
      currentstavebefore_(currentstave), cursorxbefore_(cursorx), pagesetupbefore_(pagesetup),
      stavescalebefore_(stavescale)
{
    // A pair started at stave 4 reaches 5; on the last stave there is no partner to add.
    if (code == uopair && first_ < stavecount) last_ = std::max(last_, uint16_t(first_ + 1));
    // Counted before a whole edit widens the range, so staves 3 to 5 give the journal 3.
    const uint16_t count = uint16_t(last_ - first_ + 1);
    // The score counts as modified only once the edit is committed.
    if (code == uoinplace || code == uopair)
        undosavestave(int16_t(first_), code, false);
    else
        undosaveunmarked(int16_t(first_), code, count);
    // Staves inserted, removed or moved, or the whole score: every stave.
    if (whole_) {
        first_ = 1;
        last_ = stavecount;
    }
    // For a whole edit the copies start at slot 0, so their index is the stave number; otherwise
    // entry i is stave first_ + i.
    last_ = std::min(last_, stavecount);
    drawfirst_ = first_;
    drawlast_ = last_;
    // The copy the abandon puts back: no journal needed, so it holds with
    // undo off as well.
    for (uint32_t s = whole_ ? 0 : first_; s <= last_; ++s)
        saved_.push_back(staves[s] ? copyof(*staves[s]) : nullptr);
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

// Widens the drawing only; no copy is taken, so restore covers just the range the edit began with.
void Tedit::widen(uint16_t first, uint16_t last)
{
    drawfirst_ = std::min(drawfirst_, first);
    drawlast_ = std::max(drawlast_, last);
}

void Tedit::commit(Tredraw redraw)
{
    if (done_) return;
    // Set first, so an exception while drawing does not make the destructor undo a committed edit.
    done_ = true;
    window_.setmodified(true);
    updateundocommand();
    window_.enablemenusbymode();
    switch (redraw) {
    case redrawrange: {
        const bool cursor = window_.cursorshown;
        const uint16_t last = std::min(drawlast_, stavecount);
        window_.erasestaves(drawfirst_, last);
        window_.redrawstaves(drawfirst_, last);
        if (cursor) window_.showeditcursor(true, false);
        window_.repaintpage();
        break;
    }
    case redrawpage:
        window_.drawall(uint8_t(window_.shownpage));
        break;
    case redrawnone:
        break;
    }
    window_.updatenavigationactions();
}

void Tedit::abandon()
{
    if (done_) return;
    done_ = true;
    restore();
    // The count was taken before the step, so when nothing was journalled no earlier step is
    // dropped.
    if (undorecordcount > recordsbefore_) undodroplaststep();
    updateundocommand();
    window_.setmodified(modifiedbefore_);
    window_.enablemenusbymode();
    if (whole_) {
        window_.drawall(uint8_t(window_.shownpage));
    } else {
        const bool cursor = window_.cursorshown;
        window_.erasestaves(drawfirst_, drawlast_);
        window_.redrawstaves(drawfirst_, drawlast_);
        if (cursor) window_.showeditcursor(true, false);
        window_.repaintpage();
    }
    window_.updatenavigationactions();
}

void Tedit::restore()
{
    if (whole_) {
        for (size_t s = 0; s < staves.size(); ++s)
            if (s >= saved_.size()) staves[s].reset();
        // These are new records, so a reference to a stave taken before is invalid afterwards; the
        // branch below writes into the existing record where there is one.
        for (size_t i = 0; i < saved_.size(); ++i) staves[i] = saved_[i] ? copyof(*saved_[i]) : nullptr;
        stavecount = stavecountbefore_;
        pagesetup = pagesetupbefore_;
        setstavescale(stavescalebefore_);
        updatepagecount();
    } else {
        for (size_t i = 0; i < saved_.size(); ++i) {
            const size_t s = first_ + i;
            if (!saved_[i]) continue;
            if (!staves[s]) staves[s] = newstaverecord();
            std::memcpy(static_cast<void *>(staves[s].get()), saved_[i].get(), sizeof(Tstaverecord));
        }
    }
    currentstave = currentstavebefore_;
    cursorx = cursorxbefore_;
}

} // namespace sv
