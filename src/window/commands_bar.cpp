/*
 * Carries out the commands on bars, from merging rests to renumbering and moving bars over a
 * system break. A handler that needs a stave or an object returns at once when the session points
 * at none. Stave changes made here keep one order: open a Tedit over the staves concerned, change
 * the score, then commit with the redraw wanted; a refused time bar or move returns before the
 * commit. The bar maintenance dialog joins several of these paths, since it stores the numbering
 * options and then jumps, renumbers or calls a move handler. The table at the end ties the
 * handlers to their menus.
 */
#include "window/commands_bar.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "window/mdichild.h"

#include "dialogs/barform.h"

#include "window/attributeedits.h"
#include "window/commandsupport.h"
#include "window/mdichild_entry.h"
#include "model/objectgroups.h"
#include "model/edit.h"

#include "layout/barmoves.h"
#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "model/modelhelpers.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/tristate.h"
#include "model/undo.h"
#include "operations/staveservices.h"
#include "layout/neatenrange.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sv {

namespace {

// An oksymbol object whose sy has this value is a multi-bar rest, and its spare field then holds
// the number of bars.
constexpr uint8_t multibarrestsymbol = 137;

// Every renumbering of these commands: the whole score from stave 1's first
// bar number, with the current numbering settings.
void renumberscore(Tscore &score, const Tsession &session)
{
    // Staves count from 1, so an empty score would give the backward range 1 to 0.
    if (score.stavecount == 0) return;
    renumberbars(score, session, 1, score.stavecount, firstbarnumber(score), score.scoreoptions.barnumfreq, true, 0, 0,
                 false, "");
}

// After a bar moved across a break: each of the two systems that holds
// notes is neatened, the cursor stave put back, and both drawn again.
void neatenpair(TMDIChild &w, uint16_t upperfirst, uint16_t lowerlast)
{
    Tscore &score = w.score();
    const uint16_t keep = w.session().currentstave;
    uint16_t first = 0, last = 0;
    // The lower system is found from the upper one as it stands after the move: if that covers
    // staves 1 to 4, the lower one starts at stave 5.
    systemextent(score, upperfirst, first, last);
    const uint16_t lowerfirst = uint16_t(last + 1);
    // Inside the move's edit, whose step holds both systems.
    for (const uint16_t s : {upperfirst, lowerfirst}) {
        // When nothing follows the upper system, lowerfirst lies one past the last stave, so
        // isstave has to be asked before the system is searched for notes.
        if (!isstave(score, s) || !systemhasnotes(score, s)) continue;
        uint16_t f = 0, l = 0;
        systemextent(score, s, f, l);
        neatenstaves(w.document(), w.session(), f, l, false, false, neatenfactor);
    }
    w.session().currentstave = keep;
    // The caller measured lowerlast before the move, so it is capped at the present stave count
    // before staves are erased and drawn.
    w.erasestaves(upperfirst, std::min<uint16_t>(lowerlast, score.stavecount));
    w.redrawstaves(upperfirst, std::min<uint16_t>(lowerlast, score.stavecount));
    w.showeditcursor(true, true);
}

// Puts a time bar of kind 1 or 2 on the cursor stave, around the x of the last mouse press. The
// kind decides both the figure printed and which barline ends the bracket.
void maketimebarat(TMDIChild &w, int kind)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    const int32_t x = w.mousedownpoint.x();
    // Both ends are looked up among the barlines of the system's first stave, although the bracket
    // goes on the cursor stave. For kind 1 the mask lets through barline types 3 and 4 only, and
    // the end is pulled back by 5: a matching barline at x 400 ends the bracket at 395. Kind 2
    // ends exactly at the barline found.
    const int32_t from = barlinebefore(score, first, x);
    // A first-time bar stops short of its repeat barline; a second-time bar
    // runs to the next barline of any kind.
    const int32_t to = kind == 1 ? nextbarlineoftype(score, first, x, (1u << 3) | (1u << 4)) - 5
                                 : nextbarlineoftype(score, first, x, allbarlinetypes);
    Tedit edit(w.document(), session.currentstave);
    // When maketimebar refuses, the edit is left without a commit.
    if (!maketimebar(score, session.currentstave, from, to, 12, "Times New Roman", kind == 1 ? "1" : "2", kind)) return;
    edit.commit();
}

} // namespace

void acmultbarcompressExecute(TMDIChild &w)
{
    // The command needs the first and the last rest of the run selected; the
    // merge itself cannot run on fewer than two.
    if (!twobarrestsselected(w.score(), w.session())) {
        std::string text = loadstr(msgselecttworests);
        // Only the first %s is replaced by the user's word for a bar; a text without the
        // placeholder is shown as it is.
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, termbar());
        showmessagebox("Merge to multi-" + termbar() + " rest", text, mtinformation, mbok);
        return;
    }
    // No Tedit is opened here: the merge gets the whole document. Afterwards the window is put in
    // music mode and the shown page is drawn again.
    compressmultirests(w.document(), w.session());
    w.setmode(emmusic);
    w.drawall(uint16_t(w.shownpage));
}

// Reads the answer as text and accepts it only if all of it is one number in range. The caller
// must treat 0 as "no change", since 0 can never be a valid count.
int32_t askbarcount(int32_t current)
{
    const bool american = language == 1;
    std::string text;
    askforstringordefault(american ? "Multi-measure rest" : "Multi-bar rest",
                          american ? "Number of measures" : "Number of bars", std::to_string(current), text);
    long long n = 0;
    size_t used = 0;
    try {
        n = std::stoll(text, &used);
    } catch (const std::exception &) {
        // stoll throws on empty or non-numeric text and on numbers too large for long long; a used
        // count of 0 sends these cases into the refusal below.
        used = 0;
    }
    // Comparing used with the length catches trailing characters: "12a" stops after 2 of 3
    // characters and is refused, while "12" uses both and passes.
    if (used == 0 || used != text.size() || n <= 0 || n > 32767) {
        showmessagebox("Input error", loadstr(msgbadnumber), mterror, mbok);
        return 0;
    }
    return int32_t(n);
}

void miMultibarrestvalueClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // Objects count from 1 to nobj, so a focus object below 1 means there is none. The stave is
    // tested first because the object count is read through it.
    if (!isstave(score, uint16_t(session.focusstave)) || session.focusobject < 1 ||
        session.focusobject > score.staves[session.focusstave]->nobj)
        return;
    Tobjectrecord &o = score.staves[session.focusstave]->objects[session.focusobject];
    if (o.typ != oksymbol || o.sy != multibarrestsymbol) return;
    const int32_t n = askbarcount(o.spare);
    // A refused number and an unchanged one both end here, before any edit is opened.
    if (n == 0 || n == o.spare) return;
    Tedit edit{w.document(), uint16_t(session.focusstave)};
    o.spare = uint16_t(n);
    refreshbarnumbers(score, session);
    // The edit starts on the focus stave alone, but a new count can shift the bar numbers that
    // follow, so it is widened to the whole score before the commit.
    edit.widen(1, score.stavecount);
    edit.commit();
}

void miMake1sttimebarClick(TMDIChild &w)
{
    maketimebarat(w, 1);
}

void miMake2ndtimebarClick(TMDIChild &w)
{
    maketimebarat(w, 2);
}

void acRenBarsExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    if (score.stavecount == 0) return;
    // The range covers the whole score because renumbering starts at stave 1 and runs to the last
    // stave.
    Tedit edit(w.document(), 1, score.stavecount, uorange);
    renumberscore(score, w.session());
    edit.commit(Tedit::redrawpage);
}

void miBarnumberClick(TMDIChild &w)
{
    std::string text;
    int32_t n = 0;
    bool confirmed = false;
    askinteger(loadstr(msggotobarcaption), loadstr(msggotobarprompt), text, n, confirmed);
    // gotobar takes 16 bits, so the range is tested before the cast; without the test 65536 would
    // wrap to bar 0.
    if (confirmed && n >= 0 && n <= 65535) w.gotobar(uint16_t(n));
}

void acMoveLastDownExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    // The last system of the score has none below it to receive the bar.
    if (last >= score.stavecount) return;
    uint16_t nextfirst = 0, nextlast = 0;
    systemextent(score, uint16_t(last + 1), nextfirst, nextlast);
    // Both extents are measured before the move, because the edit has to cover both systems. With
    // systems on staves 1 to 4 and 5 to 8 and the cursor on stave 2, it spans 1 to 8.
    Tedit edit(w.document(), first, nextlast, uorange);
    // A move refused with its message leaves both systems as they were.
    if (!movelastbardown(w.document(), session, session.currentstave)) return;
    neatenpair(w, first, nextlast);
    // neatenpair has already erased and redrawn both systems, so the commit asks for no drawing of
    // its own.
    edit.commit(Tedit::redrawnone);
}

void acMoveFirstUpExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    // A system starting at stave 1 has none above it. Otherwise stave first - 1 belongs to the
    // previous system: with first at 5, stave 4 leads to its extent.
    if (first <= 1) return;
    uint16_t prevfirst = 0, prevlast = 0;
    systemextent(score, uint16_t(first - 1), prevfirst, prevlast);
    Tedit edit(w.document(), prevfirst, last, uorange);
    if (!movefirstbarup(w.document(), session, session.currentstave)) return;
    neatenpair(w, prevfirst, last);
    edit.commit(Tedit::redrawnone);
}

// Fills the dialog from the score, writes the numbering options back on OK, and only then performs
// the chosen action, so that a renumbering already uses the new options. Any other way of closing
// the dialog changes nothing here.
void acBarmaintainExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    TBarform form;
    form.setnumberfont(score.scoreoptions.scorefont);
    form.setnumberfrequency(score.scoreoptions.barnumfreq);
    form.setnumberposition(score.scoreoptions.barnumtype);
    form.setboxednumbers(score.scoreoptions.boxedbarnums);
    form.setbarnumber(score.stavecount < 2 ? 1 : firstbarnumber(score));
    // Each button follows its menu action. The pointer is tested first, as the action may not
    // exist, and the action must be both ready and enabled.
    form.setmoveenabled(w.acMoveFirstUp && w.itemready(w.acMoveFirstUp) && w.acMoveFirstUp->isEnabled(),
                        w.acMoveLastDown && w.itemready(w.acMoveLastDown) && w.acMoveLastDown->isEnabled());
    if (w.showdialog(form) != mrok) return;
    // The old options are needed twice: to see whether anything changed, and to tell whether
    // numbers were switched on from none.
    const Tscoreoptions before = score.scoreoptions;
    score.scoreoptions.scorefont = form.numberfont();
    score.scoreoptions.barnumtype = uint8_t(form.numberposition());
    // The file keeps the frequency in four bits; text that is no whole
    // number keeps the one the score has.
    if (const int32_t f = form.numberfrequency(); f >= 1) score.scoreoptions.barnumfreq = uint8_t(std::min(f, 15));
    score.scoreoptions.boxedbarnums = form.boxednumbers();
    // The numbering options are kept without a step, whatever the action.
    if (score.scoreoptions.scorefont != before.scorefont || score.scoreoptions.barnumtype != before.barnumtype ||
        score.scoreoptions.barnumfreq != before.barnumfreq || score.scoreoptions.boxedbarnums != before.boxedbarnums)
        w.changedwithoutundo();
    // Going to a bar and a completed renumbering return from inside the switch; the other choices
    // fall out of it to the closing redraw.
    switch (form.chosenaction()) {
    case 1:
        w.gotobar(uint16_t(std::clamp(form.barnumber(), 0, 65535)));
        w.drawall(uint16_t(w.shownpage));
        return;
    case 2: {
        if (score.stavecount == 0) break;
        Tedit edit(w.document(), 1, score.stavecount, uorange);
        // Numbers switched on from none: each system's first stave shows them.
        if (before.barnumtype == 0 && score.scoreoptions.barnumtype != 0)
            showbarnumbersrange(score, 1, score.stavecount);
        // Numbering starts from the number typed in the dialog, unlike renumberscore, which takes
        // the score's own first bar number.
        renumberbars(score, w.session(), 1, score.stavecount, form.barnumber(), score.scoreoptions.barnumfreq, true, 0,
                     0, false, "");
        edit.commit(Tedit::redrawpage);
        return;
    }
    // The move handlers repeat their own stave checks and open their own edits, so none is opened
    // here.
    case 3: acMoveFirstUpExecute(w); break;
    case 4: acMoveLastDownExecute(w); break;
    default: break;
    }
    w.changedwithoutundo();
    w.drawall(uint16_t(w.shownpage));
}

void mibarlinePropertiesClick(TMDIChild &w)
{
    const Tobjectrecord *o = focusrecord(w.score(), w.session());
    // Only a barline may go on to the dialog; with no focus object or one of another type, the
    // focus is left as it was.
    if (!o || o->typ != okbarline) return;
    // The barline of the menu is the object being edited.
    w.setfocusopen(true);
    acPropertiesExecute(w);
}

void miForcebarnumbertobeClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, uint16_t(session.focusstave)) || session.focusobject < 1 ||
        session.focusobject > score.staves[session.focusstave]->nobj)
        return;
    Tobjectrecord &o = score.staves[session.focusstave]->objects[session.focusobject];
    if (o.typ != okbarline) return;
    Tbarnumberform form;
    // The form is given both the forced number and the number the barline carries now.
    form.setforcednumber(o.barline.fbn, o.barline.bn);
    if (w.showdialog(form) != mrok) return;
    const int32_t n = form.forcednumber();
    // A negative result or the number already forced leaves the score alone, with no edit opened.
    if (n < 0 || n == o.barline.fbn) return;
    // Every bar number after it may change: the whole score is the step.
    Tedit edit(w.document(), 1, score.stavecount, uorange);
    o.barline.fbn = uint16_t(n);
    // The stave and object of the changed barline go along with the call, where the other
    // renumberings here pass 0 and 0.
    renumberbars(score, session, 1, score.stavecount, firstbarnumber(score), score.scoreoptions.barnumfreq, true,
                 uint16_t(session.focusstave), uint8_t(session.focusobject), false, "");
    edit.commit(Tedit::redrawpage);
}

namespace {

// Four rows run the same merge from different menus. The two moves carry a rule on the
// neighbouring system; the handlers still check for themselves, as bar maintenance calls them
// directly.
const Tcommandrow barrows[] = {
    {"tbhrest", "Add1", 5090, "", "&Multi-bar rest", "", false,
     [](TMDIChild &w) { acmultbarcompressExecute(w); },
     nullptr},
    {"miBarnumber", "Bars1", 7010, "", "&Bar number...", "", false,
     [](TMDIChild &w) { miBarnumberClick(w); },
     nullptr},
    {"miForcebarnumbertobe", "Bars1", 7020, "", "&Force bar number to be...", "", false,
     [](TMDIChild &w) { miForcebarnumbertobeClick(w); },
     nullptr, Tundokind::step},
    {"acBarmaintain", "miBarMaintenance1", 7030, "", "Bar &maintenance", "", false,
     [](TMDIChild &w) { acBarmaintainExecute(w); },
     nullptr, Tundokind::step},
    {"acRenBars", "miBarMaintenance1", 7040, "miBarMaintenance2", "&Bar numbering", "Shift+F7", false,
     [](TMDIChild &w) { acRenBarsExecute(w); },
     nullptr, Tundokind::step},
    {"acmultbarcompress", "Bars1", 7050, "", "&Compress multi-bar rests", "", false,
     [](TMDIChild &w) { acmultbarcompressExecute(w); },
     nullptr},
    {"miMergetomultibarrest", "Bars1", 7060, "", "Merge to multi-bar rest", "", false,
     [](TMDIChild &w) { acmultbarcompressExecute(w); },
     nullptr},
    // The selection's pop-up offers it for two bar rests with only rests between.
    {"miPropdelMerge", "pumpropdel", 11900, "", "Merge to multi-bar rest", "", false,
     [](TMDIChild &w) { acmultbarcompressExecute(w); },
     nullptr},
    {"miMake1sttimebar", "Bars1", 7100, "", "Make 1st time bar", "", false,
     [](TMDIChild &w) { miMake1sttimebarClick(w); },
     nullptr, Tundokind::step},
    {"miMake2ndtimebar", "Bars1", 7110, "", "Make 2nd time bar", "", false,
     [](TMDIChild &w) { miMake2ndtimebarClick(w); },
     nullptr, Tundokind::step},
    {"acMoveFirstUp", "Bars1", 7130, "", "Move first bar up", "", false,
     [](TMDIChild &w) { acMoveFirstUpExecute(w); },
     rule::systemabove, Tundokind::step},
    {"acMoveLastDown", "Bars1", 7140, "", "Move last bar down", "", false,
     [](TMDIChild &w) { acMoveLastDownExecute(w); },
     rule::systembelow, Tundokind::step},
    {"mibarlineProperties", "pumbarline", 7160, "", "Full properties", "", false,
     [](TMDIChild &w) { mibarlinePropertiesClick(w); },
     nullptr, Tundokind::step},
    {"miMultibarrestvalue", "pumSymbol", 7150, "", "Change multi-bar rest value", "", false,
     [](TMDIChild &w) { miMultibarrestvalueClick(w); },
     nullptr, Tundokind::step},
};

} // namespace

// The span only points at the table, which is static and so lives as long as the program.
std::span<const Tcommandrow> barcommandrows() { return barrows; }

} // namespace sv
