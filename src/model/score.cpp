#include "model/score.h"

#include "model/edit.h"
#include "model/selection.h"
#include "model/session.h"

#include <atomic>
#include <memory>
#include <utility>

namespace sv {

namespace {

// One emptied table kept for the next score made: a file opened makes and
// drops a few, and making one means 10,001 empty slots.
std::atomic<Tstavetable::slot *> sparetable{nullptr};

} // namespace

Tstavetable::Tstavetable() : slots_(sparetable.exchange(nullptr, std::memory_order_acquire))
{
    if (slots_) return;
    slots_ = static_cast<slot *>(::operator new(size() * sizeof(slot)));
    std::uninitialized_value_construct_n(slots_, size());
}

Tstavetable::Tstavetable(Tstavetable &&other) : Tstavetable()
{
    std::swap(slots_, other.slots_);
    std::swap(reached_, other.reached_);
}

Tstavetable &Tstavetable::operator=(Tstavetable &&other) noexcept
{
    if (this == &other) return *this;
    release();
    // Ours, emptied, goes to other: a moved-from table stays usable.
    std::swap(slots_, other.slots_);
    std::swap(reached_, other.reached_);
    return *this;
}

Tstavetable::~Tstavetable()
{
    release();
    slot *none = nullptr;
    if (!sparetable.compare_exchange_strong(none, slots_, std::memory_order_release)) ::operator delete(slots_);
}

void Tstavetable::release() noexcept
{
    for (size_t s = reached_; s-- > 0;) slots_[s].reset();
    reached_ = 0;
}

void resetscore(Tdocument &doc, Tsession &session)
{
    // Built on the heap: a score is too large for a thread's stack.
    auto fresh = std::make_unique<Tscore>();
    initscoreoptions(fresh->scoreoptions);
    fresh->naturalsinkeychange = doc.score.naturalsinkeychange;
    doc.score = std::move(*fresh);
    session.currentstave = 0;
    session.cursorx = 0;
    resetselection(session);
    resetedits(doc);
}

void copyscorewide(Tscore &to, const Tscore &from)
{
    to.scorepagecount = from.scorepagecount;
    to.scoreoptions = from.scoreoptions;
    to.pagesetup = from.pagesetup;
    to.stavescale = from.stavescale;
    to.pixelsperinch = from.pixelsperinch;
    to.stavegroups = from.stavegroups;
    to.naturalsinkeychange = from.naturalsinkeychange;
}

} // namespace sv
