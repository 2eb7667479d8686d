/*
 * Runs the chosen clean-up passes over a range of staves and reports what changed. A range code
 * becomes a first and last stave, the dialog gives a set of action bits, and each pass adds its
 * result to a counter and its sentence to one text. A single Tedit is opened before the first pass
 * and committed only when the counters add up to more than zero. The passes share the score, so a
 * later one sees what an earlier one has removed, added or moved.
 */
#include "window/commands_tidy.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "dialogs/tidydialog.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/windowhooks.h"

#include "layout/barrests.h"
#include "layout/justify.h"
#include "layout/systemstarts.h"
#include "layout/tidytools.h"
#include "model/common.h"
#include "model/notecolumns.h"
#include "model/stavewalk.h"
#include "model/stems.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/accidentals.h"
#include "operations/staveservices.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace sv {

namespace {

// rangehasnotes counts this symbol as music, so a range that holds only multi-bar rests is still
// aligned.
constexpr uint8_t multibarrestsymbol = 137;

// The values are combined with "or" and go to and from the dialog and the stored settings as one
// number, so a new action needs a bit of its own.
enum : int32_t {
    tbaddrests = 1, tbstarts = 2, tbjustify = 4, tbalign = 8, tbstems = 16, tbaccidentals = 32,
    tbdeleterests = 64, tbplacement = 128, tbseparators = 256, tbemphases = 512, tbhyphens = 2048
};

std::string line(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats one report sentence with two carriage returns in front, which sets it apart from the
// sentence before. Text beyond 399 characters is cut off. The format attribute on the declaration
// lets the compiler check the arguments.
std::string line(const char *format, ...)
{
    char text[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::string("\r\r") + text;
}

const char *rests(int32_t n) { return n == 1 ? "rest" : "rests"; }

} // namespace

// The cursor stave is the starting point for codes 0 and 1, the page shown for code 2. The caller
// sets first and last to 0 beforehand, so an unknown code leaves a range that its check turns
// down.
void tidyrangestaves(TMDIChild &w, uint8_t code, uint16_t &first, uint16_t &last)
{
    Tscore &score = w.score();
    switch (code) {
    case 0: first = last = w.session().currentstave; break;
    case 1: systemextent(score, w.session().currentstave, first, last); break;
    case 2:
        first = firststaveonpage(score, uint16_t(w.shownpage));
        last = laststaveonpage(score, uint16_t(w.shownpage));
        break;
    case 3:
        first = 1;
        last = score.stavecount;
        break;
    default: break;
    }
}

// Stops at the first note or multi-bar rest found. Objects count from 1 to nobj, and empty stave
// slots are passed over. A range of 0 staves in the score gives false.
bool rangehasnotes(const Tscore &score, uint16_t first, uint16_t last)
{
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            // Only the range's first stave ignores objects at or left of x 0; on the later staves
            // they count too.
            if (s == first && o.x <= 0) continue;
            if (o.typ == oknote || (o.typ == oksymbol && o.sy == multibarrestsymbol)) return true;
        }
    }
    return false;
}

void acTidyToolsExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    uint8_t range = 1;
    int32_t actions = 0;
    bool report = true;
    framehooks().tidysettings(range, actions, report);
    // A cancelled dialog leaves bits at 0: no pass runs, the sum stays 0, and the last message is
    // held back because it also asks for bits to be set.
    int32_t bits = 0;
    {
        TformTidy dialog(&w);
        dialog.setrange(range);
        dialog.setoperations(actions);
        dialog.setwithreport(report);
        // The choices are stored on OK only, so cancelling keeps the previous ones for the next
        // time.
        if (w.showdialog(dialog) == mrok) {
            bits = dialog.operations();
            range = dialog.range();
            report = dialog.withreport();
            framehooks().settidysettings(range, bits, report);
        }
    }
    uint16_t first = 0, last = 0;
    tidyrangestaves(w, range, first, last);
    if (first < 1 || last < first || last > score.stavecount) return;
    // Justifying and aligning move every stave of a system, also those
    // outside a range that begins or ends inside one: the step holds them.
    uint16_t from = first, to = last, unused = 0;
    // With systems of staves 1 to 4 and 5 to 8, a range of 3 to 6 gives from 1 and to 8.
    systemextent(score, first, from, unused);
    systemextent(score, last, unused, to);
    // The passes' own edits join this one.
    Tedit edit(w.document(), from, to, uorange);

    const std::string bar = termbar();
    std::string text;
    int32_t added = 0, removed = 0, tidied = 0, justified = 0, aligned = 0, stems = 0, accidentals = 0,
            deleted = 0, pages = 0, separators = 0, emphases = 0, hyphens = 0;
    if (bits & tbdeleterests) {
        deleted = deletefullbarrests(score, first, last);
        text += deleted > 0 ? line("%d full %s %s deleted.", deleted, bar.c_str(), rests(deleted))
                            : line("No full %s %s found to delete.", bar.c_str(), "rests");
    }
    if (bits & tbaddrests) {
        added = fillemptybars(score, w.session(), first, last, false, removed);
        char filled[400];
        // Three consecutive messages serve none, one and several added rests: 5 added takes the
        // third. Only that one prints the number added, so the two calls below pass different
        // arguments, and an edited message must keep its placeholders in the same order.
        const std::string format = loadstr(msgnonerestsadded + std::min<int32_t>(added, 2));
        if (added >= 2)
            std::snprintf(filled, sizeof filled, format.c_str(), added, removed, rests(removed), first, last);
        else
            std::snprintf(filled, sizeof filled, format.c_str(), removed, rests(removed), first, last);
        text += std::string("\r\r") + filled;
    }
    if (bits & tbaccidentals)
        for (uint16_t s = first; s <= last; ++s) {
            // Redundant accidentals go first, so that linking and arranging deal with those that
            // remain. The removed and the rearranged ones share one counter.
            accidentals += removeredundantaccidentals(w.document(), w.session(), s);
            linkaccidentals(score, s);
            accidentals += arrangechordaccidentals(score, s, 0);
        }
    if (bits & tbjustify)
        for (uint16_t s = first; s <= last; ++s) {
            // The call is made for every stave, but the count rises once a system. With systems of
            // four, a range of 2 to 8 counts stave 2 as the start of the range and stave 5 as the
            // start of a system: 2 systems.
            justifysystem(w.document(), w.session(), s, 0, false);
            // A range begun inside a system justifies that system too.
            justified += isfirstofsystem(score, s) || s == first;
        }
    // Asked after the rest passes, so it reflects what they left. Without music the alignment is
    // skipped and its sentence is left out as well.
    const bool music = rangehasnotes(score, first, last);
    if ((bits & tbalign) && music)
        for (uint16_t s = first; s <= last; ++s)
            if (isfirstofsystem(score, s)) aligned += alignsystemcolumns(score, w.session(), s, 5, false, false, false);
    if (bits & tbstarts) {
        tidystavestarts(w.document(), w.session(), first, last);
        // Every stave of the range counts, changed or not: 3 to 6 gives 4. This action therefore
        // makes the sum positive by itself, and the step is committed.
        tidied = last - first + 1;
    }
    if (bits & tbhyphens) hyphens = tidylyrichyphens(score, w.session(), first, last);
    if (bits & tbplacement) pages = spacesystemsevenly(score, w.session(), first, last);
    if (bits & tbseparators) separators = placesystemseparators(score, w.session(), first, last, false);
    if (bits & tbemphases) emphases = tidychordemphases(score, first, last);

    if (music && (bits & tbalign))
        text += aligned > 0 ? line("Fixup Note Alignment: %d note%s moved slightly.", aligned,
                                   pluralsuffix(aligned).c_str())
                            : line("Fixup Note Alignment: no change needed.");
    if (bits & tbjustify) text += line("%d system%s justified.", justified, pluralsuffix(justified).c_str());
    if (bits & tbstems) {
        // This pass still changes the score although it stands among the report sentences; it must
        // stay ahead of the sum and the commit.
        stems = optimisestemsrange(score, first, last);
        if (stems > 0) text += line("%d stem%s changed when optimising directions.", stems, pluralsuffix(stems).c_str());
    }
    if (bits & tbstarts) text += line("%d stave(s) starts tidied", tidied);
    if (bits & tbaccidentals)
        text += accidentals > 0 ? line("Neaten Accidentals: %d accidental%s adjusted or deleted.", accidentals,
                                       pluralsuffix(accidentals).c_str())
                                : line("Neaten Accidentals: no changes needed.");
    if (bits & tbplacement)
        text += pages > 0 ? line("Neat system placement on %d page%s performed.", pages, pluralsuffix(pages).c_str())
                          : line("No system/page changes needed.");
    if (bits & tbseparators)
        text += separators > 0 ? line("Inter-system separators: %d placed.", separators)
                               : line("Inter-system separators: no changes needed.");
    if (bits & tbemphases)
        text += emphases > 0 ? line("Emphasis positions changed: %d changes.", emphases)
                             : line("Note emphases in chords: no changes needed.");
    if ((bits & tbhyphens) && hyphens > 0) text += line("Tidy hyphens in lyrics: %d moves made.", hyphens);

    const int32_t sum = added + tidied + justified + aligned + stems + accidentals + deleted + pages + separators +
                        emphases + hyphens;
    if (sum > 0) {
        // Takes off the two carriage returns that the first sentence brought with it.
        if (!text.empty()) text.erase(0, 2);
        if (report) showmessagebox("Tidy Report", text, mtinformation, mbok);
        edit.commit(Tedit::redrawpage);
        return;
    }
    if (report && bits != 0) showmessagebox("Tidy Report", "Perfect! No changes needed.", mtinformation, mbok);
    // Leaving without commit puts the staves back and drops the step.
}

namespace {

const Tcommandrow tidyrows[] = {
    {"acTidyTools", "Tools1", 9040, "", "Ti&dy tools...", "Alt+F6", false,
     [](TMDIChild &w) { acTidyToolsExecute(w); },
     nullptr, Tundokind::step},
};

} // namespace

// The span points into a static table, so it stays valid as long as the program runs.
std::span<const Tcommandrow> tidycommandrows() { return tidyrows; }

} // namespace sv
