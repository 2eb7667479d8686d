/*
 * Runs the larger music tools: pipe formatting, courtesy key signatures, transposition and
 * tablature. Each command reads the cursor stave or a dialog's choices, hands the work to an
 * operation on the document and redraws the page or lets an edit do so. They differ in who records
 * the undo step: some open a Tedit here, some leave it to the operation, and changes that undo
 * does not hold are reported through changedwithoutundo.
 */
#include "window/commands_musictools.h"

#include "window/commandregistry.h"
#include "dialogs/ghbdialog.h"
#include "dialogs/xposeform.h"
#include "dialogs/tabtoolsform.h"
#include "window/commandsupport.h"
#include "window/mdichild.h"

#include "layout/bartools.h"
#include "layout/pagination.h"
#include "model/common.h"
#include "model/notequeries.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/tabstaves.h"
#include "services/mydialoglib.h"
#include "model/edit.h"

namespace sv {

namespace {

// While a dialog chooses staves, every stave shows its name and type beside
// it; afterwards the page goes back to the marks the user had.
class Tstavenamesshown {
public:
    // The old marks are saved before the bit is set. If the names were already showing nothing
    // changes, and the page is not redrawn.
    explicit Tstavenamesshown(TMDIChild &w) : w_(w), keep_(w.screenmarks)
    {
        w_.screenmarks |= 1;
        if (w_.screenmarks != keep_) w_.drawall(uint16_t(w_.shownpage));
    }
    ~Tstavenamesshown()
    {
        // The whole old value is put back, not just the one bit, so marks changed while the object
        // lived are undone as well.
        if (w_.screenmarks == keep_) return;
        w_.screenmarks = keep_;
        w_.drawall(uint16_t(w_.shownpage));
    }
    // A copy would restore the marks a second time, at the end of its own life, so copying is
    // ruled out.
    Tstavenamesshown(const Tstavenamesshown &) = delete;
    Tstavenamesshown &operator=(const Tstavenamesshown &) = delete;

private:
    TMDIChild &w_;
    const uint8_t keep_;
};

} // namespace

void FormatforGHB1Click(TMDIChild &w)
{
    Tscore &score = w.score();
    Tghboptions o;
    {
        // The inner block ends the dialog's life before the formatting starts, which is why the
        // answers are copied into o. Cancelling returns with nothing changed or redrawn.
        TGHBopts dialog(&w);
        if (w.showdialog(dialog) != mrok) return;
        o.gracestemup = dialog.gracestemup();
        o.gracethreebeams = dialog.gracethreebeams();
        o.largestemdown = dialog.largenotesstemdown();
        o.impliedkey = dialog.impliedkeysig();
        o.transpose = dialog.transposeupone();
        o.sound = dialog.bagpipesound();
        o.temperament = dialog.ghbtemperament();
        o.remove = dialog.nothingchosen();
    }
    // The formatting is its own edit; the temperament is a score option,
    // which its undo step does not hold.
    const uint8_t temperament = score.scoreoptions.temperament;
    formatforghb(w.document(), o);
    if (score.scoreoptions.temperament != temperament) w.changedwithoutundo();
    w.drawall(uint16_t(w.shownpage));
}

void micourtesykeysigchangesClick(TMDIChild &w)
{
    Tscore &score = w.score();
    // An empty score has no stave 1, so the range 1 to stavecount passed below would be upside
    // down.
    if (score.stavecount == 0) return;
    addcourtesykeysignatures(w.document(), w.session(), 1, score.stavecount);
    w.drawall(uint16_t(w.shownpage));
}

void acTransposeExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Txposecursor cursor;
    cursor.stave = w.session().currentstave;
    systemextent(score, cursor.stave, cursor.systemfirst, cursor.systemlast);
    // Each "Do it!" that goes through is one undo step; the dialog stays
    // open after a refusal.
    const auto apply = [&score, &w](const Txposechoice &choice) {
        const Ttransposition &t = choice.run;
        // A single stave is recorded in place, several as a range. The redraw follows the dialog's
        // extent instead: 0 redraws the range alone, anything else the page.
        Tedit edit(w.document(), t.first, t.last, t.first == t.last ? uoinplace : uorange);
        if (!runtransposition(score, w.session(), t)) return false;
        edit.commit(choice.extent == 0 ? Tedit::redrawrange : Tedit::redrawpage);
        return true;
    };
    // Declared before the dialog and so destroyed after it: the stave names stay visible for as
    // long as the dialog exists.
    const Tstavenamesshown names(w);
    TXposeForm dialog(score, cursor, apply, &w);
    w.showdialog(dialog);
}

void miTABtoolsClick(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    if (!isstave(score, c)) return;
    const Tstavenamesshown names(w);
    TTABtoolsform d(score, &w);
    Ttabpitches tuning{};
    // The dialog opens with the cursor stave's own tuning and capo, so accepting it unchanged
    // keeps them.
    std::copy(std::begin(score.staves[c]->tabp), std::end(score.staves[c]->tabp), tuning.begin());
    d.settuning(tuning);
    d.setcapo(score.staves[c]->capo);
    d.setextent(0);
    const bool ok = w.showdialog(d) == mrok;
    if (ok) {
        const int extent = d.extent();
        // Extent 0 means the cursor stave, the others the whole score. For stave 4 of 9, extent 0
        // passes 4 and 4, while 1 and 2 pass 1 and 9; 2 is told apart by the false in the fifth
        // argument and 1 by the true in the last.
        const uint16_t first = extent == 0 ? c : 1, last = extent == 0 ? c : score.stavecount;
        // Zeroed first, so strings beyond a shorter tuning stay 0. The tuning must not have more
        // than twelve entries.
        uint8_t pitches[12] = {};
        std::copy(d.tuning().begin(), d.tuning().end(), pitches);
        createtabstave(w.document(), w.session(), first, last, extent != 2, int8_t(d.stavesize()), int8_t(d.capo()), pitches,
                       uint8_t(d.tabstyle()), d.focusedname(), d.durations(), extent == 1);
        // New staves can alter the page breaks. This repagination is kept out of the undo record,
        // so the document is then marked as changed without it.
        strongrepaginate(w.document(), score.scoreoptions.lsg, Tedit::unrecorded);
        w.changedwithoutundo();
    }
    w.drawall(uint16_t(w.shownpage));
}

void acRefreshTABExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    // Only stave types 2 to 4 are refilled; for others the command does nothing.
    if (!isstave(score, c) || score.staves[c]->stype < 2 || score.staves[c]->stype > 4) return;
    // The range starts one stave higher, except on stave 1, where it is that stave alone.
    Tedit edit(w.document(), c > 1 ? uint16_t(c - 1) : c, c, uorange);
    filltabstave(score, w.session(), c, true, tabshowsrhythm(score, c) == 1, false);
    edit.commit();
}

namespace {

// The rows marked nostep are those whose functions can call changedwithoutundo. Transposing is the
// one command here bound to rule::musicmode, in its menu row and its pop-up row alike.
const Tcommandrow musictoolsrows[] = {
    {"acTranspose", "Tools1", 9085, "", "&Transpose/change clef", "", false,
     [](TMDIChild &w) { acTransposeExecute(w); },
     rule::musicmode, Tundokind::step},
    {"acTransposepop", "pumstave", 11105, "", "Transpose/change clef...", "", false,
     [](TMDIChild &w) { acTransposeExecute(w); },
     rule::musicmode, Tundokind::step},
    {"FormatforGHB1", "Page1", 8060, "", "Format for &GHB", "", false,
     [](TMDIChild &w) { FormatforGHB1Click(w); },
     nullptr, Tundokind::nostep},
    {"miFormatforGHB", "MItoolsOther", 9290, "", "Format for GHB", "", false,
     [](TMDIChild &w) { FormatforGHB1Click(w); },
     nullptr, Tundokind::nostep},
    {"micourtesykeysigchanges", "MItoolsOther", 9300, "", "Add courtesy keysig changes at stave end", "", false,
     [](TMDIChild &w) { micourtesykeysigchangesClick(w); },
     nullptr, Tundokind::step},
    {"miTABtoolsitem", "miTABtools", 9320, "", "TAB tools for fretted instruments", "", false,
     [](TMDIChild &w) { miTABtoolsClick(w); },
     nullptr, Tundokind::nostep},
};

} // namespace

std::span<const Tcommandrow> musictoolscommandrows() { return musictoolsrows; }

} // namespace sv
