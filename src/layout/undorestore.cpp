#include "layout/undorestore.h"

#include "model/common.h"
#include "model/compact.h"
#include "layout/pagination.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace sv {

namespace {

void restoreimage(int32_t s, const Tundorecord &record)
{
    if (s < 0 || s > maxstaves) return;
    if (!staves[size_t(s)]) staves[size_t(s)] = newstaverecord();
    stavefromimage(record.image, *staves[size_t(s)], record.header.slotsused);
}

void undofurther(int32_t count, bool pagecheck)
{
    for (int32_t i = 0; i < count; ++i) {
        int16_t s;
        bool changed;
        undorestore(s, changed, pagecheck);
    }
}

// The stave table holds exactly staves 1..n (stave 0 stays): surplus
// records freed, missing ones fresh.
void settablesize(int32_t n)
{
    for (int32_t s = n + 1; s <= int32_t(maxstaves); ++s) staves[size_t(s)].reset();
    for (int32_t s = 1; s <= n; ++s)
        if (!staves[size_t(s)]) staves[size_t(s)] = newstaverecord();
    stavecount = uint16_t(n);
}

double printablewidthpixels()
{
    const Tpagesetup &p = pagesetup;
    return (p.width - p.leftm - p.rightm - p.gutm) * pixelsperinch;
}

} // namespace

bool undolaststep()
{
    if (!undoenabled) return false;
    // The undoing is an edit of its own that records nothing; an exception
    // inside it leaves the score as it was.
    Tedit edit(1, stavecount, uowholescore, Tedit::undoing);
    const int32_t target = undorecordcount - std::max(undolaststepspan(), 1);
    bool any = false;
    do {
        const int32_t before = undorecordcount;
        int16_t s;
        bool changed = false;
        undorestore(s, changed, true);
        any = any || changed;
        if (undorecordcount >= before) break;
    } while (undorecordcount > target);
    if (any) editstepundone();
    edit.commit(any ? Tedit::redrawpage : Tedit::redrawnone);
    return any;
}

void undorestore(int16_t &s, bool &changed, bool pagecheck)
{
    s = 0;
    changed = false;
    if (!undoenabled) return;
    auto record = std::make_unique<Tundorecord>();
    // An overwritten record is not used at all: its cursor and layout
    // belong to some other step.
    if (!undostepback(*record)) return;

    const bool wasbusy = undobusy;
    undobusy = true;
    uihooks().showeditcursor(false);
    const Tundoheader &h = record->header;
    const uint8_t code = h.operation;
    const int32_t n = h.n;

    if (code != uowholescore9 && code != uowholescore) {
        s = h.stave;
        const bool known = s >= 1 && s <= int(stavecount) && staves[size_t(s)];
        const int32_t before = known ? staves[size_t(s)]->sy : 0;
        if (code != uoremoved) restoreimage(s, *record);
        switch (code) {
        case uoinplace:
            if (isstave(currentstave)) compactstave(currentstave, false);
            break;
        case uoremoved:
            if (s >= 1 && s <= int(stavecount) + 1 && insertstaverecord(uint16_t(s))) restoreimage(s, *record);
            undofurther(n - 1, pagecheck);
            break;
        case uoinserted:
            for (int32_t i = 0; i < n && s + 1 <= int(stavecount); ++i) removestaverecord(uint16_t(s + 1));
            if (s < int(stavecount)) undofurther(1, pagecheck);
            break;
        case uomoved: {
            const int32_t dy = isstave(uint16_t(s)) ? staves[size_t(s)]->sy - before : 0;
            for (uint32_t k = uint32_t(s) + 1; k <= stavecount; ++k) shiftstave(uint16_t(k), dy);
            break;
        }
        case uopair:
            if (s < int(stavecount)) undofurther(1, pagecheck);
            break;
        case uorange:
            undofurther(n - 1, pagecheck);
            break;
        case uoeverystave:
            settablesize(std::max(n, s > 0 ? int32_t(s) : 0));
            undofurther(n - 1, false);
            // Not recorded: a new step here would be undone by the next
            // undo, taking the user back to where this one started.
            repaginate(pageimageheight(), Tedit::unrecorded);
            break;
        default:
            break;
        }
    } else {
        settablesize(n);
        for (int32_t k = 1; k <= n; ++k) staves[size_t(k)] = newstaverecord();
        undofurther(n, pagecheck);
    }

    const double oldwidth = printablewidthpixels();
    unpackpagesetup(h.pagesetup, pagesetup);
    setstavescale(double(h.stavescale));
    if (printablewidthpixels() != oldwidth) uihooks().rebuildpageimage();

    currentstave = uint16_t(h.currentstave);
    cursorx = h.cursorx;
    uihooks().showeditcursor(true);
    changed = code != uonone;
    updateundocommand();

    if (pagecheck && isstave(currentstave) && int32_t(staves[currentstave]->pagen) != uihooks().currentpage()) {
        uihooks().showpage(staves[currentstave]->pagen);
        changed = true;
    }
    if (code == uowholescore9 || code == uowholescore) updatepagecount();
    undobusy = wasbusy;
}

} // namespace sv
