// The line, curve and hairpin dialogs run from the window. The property
// routines change the selected objects inside the caller's edit; the legs
// and uniform hairpin commands take their own.
#include "window/attributeedits_lines.h"
#include "window/attributeedits.h"

#include "dialogs/curvattdlg.h"
#include "dialogs/hairattrdlg.h"
#include "dialogs/hairpinform.h"
#include "dialogs/legdialog.h"
#include "dialogs/linedialog.h"
#include "services/programsettings.h"
#include "window/commands_popup.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include "layout/barrests.h"
#include "layout/objectextents.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/systems.h"
#include "model/tristate.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include <algorithm>
#include <string>

namespace sv {

namespace {

// The number under which showmessageonce knows the pedal message.
constexpr int pedaladvice = 1107;
// The thickness answer that leaves a line's own thickness alone.
constexpr int thicknessnochange = 127;

// Calls write with the record itself, so changes land directly in the score. Stale entries and
// objects of other kinds are skipped, which lets a mixed selection pass through one kind's dialog.
template <class F>
void foreachselected(Tscore &score, const Tsession &session, uint8_t kind, F write)
{
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        Tobjectrecord *o = selectedrecord(score, session, i);
        if (o && o->typ == kind) write(*o);
    }
}

// The dialog's leg length becomes the default of the kind of line it made.
void rememberleglength(const TLineDialog &d)
{
    // With a length of its own the dialog leaves the three defaults alone. Otherwise exactly one
    // changes, and the time bar preset is asked before the general one.
    if (d.ownleglength()) return;
    if (d.timebarpreset()) bar12leglength = d.leglength();
    else if (d.presetchosen()) tupletleglength = d.leglength();
    else leglength = d.leglength();
}

// An 8va line as its preset makes it lies level.
bool leveloctaveline(const Tlinedata &l)
{
    // All six fields must match: a gap of 6 instead of 5 is enough to make the line keep its
    // slope.
    return l.ltyp == linedashed && l.wend == 4 && l.ldep == 1 && l.leg == 15 && l.seg == 5 && l.gap == 5 &&
           l.legdir == 1;
}

} // namespace

// Goes over the selection twice: once to count the lines and those with arrows, and after OK to
// write the answers. Without a selected line no dialog appears, and on Cancel changed stays false.
void editlines(TMDIChild &w, Tscore &score, bool &changed)
{
    changed = false;
    int lines = 0, arrowed = 0;
    foreachselected(score, w.session(), okline, [&](Tobjectrecord &o) {
        ++lines;
        if (o.line.arrowtype != 0) ++arrowed;
    });
    if (lines == 0) return;
    // Only a true mixture is announced: of three lines, one or two with arrows bring the message,
    // none or all three don't.
    if (arrowed > 0 && arrowed < lines)
        showmessagebox("Line change", "There are mixed arrows and heads in the lines selected. The dialog will start in legs.",
                       mtinformation, mbok);
    TLineDialog d(score, w.session(), &w);
    d.setleglength(leglength);
    if (w.showdialog(d) != mrok) return;
    const int arrow = d.arrowkind(), style = d.linestyle(), thickness = d.linethickness();
    const int segment = d.segmentsize(), gap = d.gapsize();
    const bool legs = d.legchangeallowed();
    bool pedal = false;
    foreachselected(score, w.session(), okline, [&](Tobjectrecord &o) {
        Tlinedata &l = o.line;
        // Written to each selected line, since the arrow kind has no No change value here, unlike
        // the fields that follow.
        l.arrowtype = uint8_t(arrow);
        if (style != linenochange) l.ltyp = uint8_t(style);
        if (thickness != thicknessnochange) l.ldep = uint8_t(thickness);
        if (segment != 0) l.seg = uint8_t(segment);
        if (gap != 0) l.gap = uint8_t(gap);
        // Direction, ends and length describe the legs together, so they are written as a set or
        // not at all.
        if (legs) {
            l.legdir = uint8_t(d.legdirection());
            l.wend = uint8_t(d.legends());
            l.leg = uint8_t(d.leglength());
        }
        // Asked after the writes above, so a line that has just taken on the 8va values is
        // levelled as well.
        if (leveloctaveline(l)) l.rely = 0;
        // Tests the line's resulting type and not the dialog's answer: a line that was a pedal
        // already comes here even when the style was left at No change. Its gap and segment
        // answers also become the pedal size defaults.
        if (l.ltyp == linepedal) {
            l.rely = 0;
            l.count = 0;
            if (gap != 0) pedalwidth = int16_t(gap);
            if (segment != 0) pedalheight = int16_t(segment);
            pedal = true;
        }
    });
    // After the loop, so several pedal lines bring up the message no more than once.
    if (pedal) showmessageonce(pedaladvice, everylevel, false);
    rememberleglength(d);
    changed = true;
}

// Writes the answers to the selected curve anchors first and carries them on to the other anchors
// in a second pass. A cancelled dialog leaves the score untouched.
void editcurves(TMDIChild &w, Tscore &score, bool &changed)
{
    changed = false;
    TCurvattDlg d(score, w.session(), &w);
    if (w.showdialog(d) != mrok) return;
    const int thickness = d.linethickness();
    const uint8_t flatter = d.flatterchoice(), dotted = d.dottedchoice(), editorial = d.editorialchoice();
    foreachselected(score, w.session(), okcurve, [&](Tobjectrecord &o) {
        settristatebit(o.curve.catt, 2, flatter);
        settristatebit(o.curve.catt, 0, dotted);
        settristatebit(o.curve.catt, 1, editorial);
        if (thickness != curvethicknessnochange) o.curve.cdep = uint8_t(thickness);
    });
    // A curve draws from all its anchors, so they must agree.
    for (int32_t i = 1; i <= w.session().selectioncount; ++i) {
        const Tobjectrecord *o = selectedrecord(score, w.session(), i);
        if (!o || o->typ != okcurve) continue;
        // The entry is needed for its stave and index, which propagatecurveshape takes instead of
        // a record.
        const Tselectionentry &entry = w.session().selection[size_t(i)];
        propagatecurveshape(score, entry.stave, entry.object);
    }
    changed = true;
}

void edithairpins(TMDIChild &w, Tscore &score, bool &changed)
{
    Tsession &session = w.session();
    changed = false;
    // With nothing selected the focus object becomes the selection, so that the dialog and the
    // loop below have something to work on. The stave is tested before it is used to reach the
    // object count.
    if (session.selectioncount == 0 && session.focusstave >= 1 && session.focusstave <= score.stavecount &&
        score.staves[session.focusstave] && session.focusobject >= 1 &&
        session.focusobject <= lastobject(*score.staves[session.focusstave]))
        selectobject(session, uint16_t(session.focusstave), session.focusobject);
    THairattrdlg d(score, session, &w);
    if (w.showdialog(d) != mrok) return;
    const int thickness = d.linethickness(), volume = d.endvolume();
    foreachselected(score, session, okhairpin, [&](Tobjectrecord &o) {
        // Each answer has its own No change value, so thickness and end volume can be set
        // independently and hairpins of differing volumes keep them.
        if (thickness != hairpinthicknessnochange) o.hairpin.deep = uint8_t(thickness);
        if (volume != endvolumenochange) o.hairpin.hvol = int16_t(volume);
    });
    changed = true;
}

// Edits the insert template, not the score. The template is stored back only when an existing line
// has the focus; while inserting, the change stays in the template.
void acLineLegsExecute(TMDIChild &w)
{
    Tsession &session = w.session();
    if (session.inserttemplate.typ != okline) return;
    Tlinedata &l = session.inserttemplate.line;
    Tlegdialog d(&w);
    d.setarrowmode(l.arrowtype);
    d.setlegdirection(l.legdir);
    d.setlegends(l.wend);
    // A line without ends has no leg length worth showing, so the dialog starts from the default
    // instead.
    d.setleglength(l.wend == 0 ? leglength : l.leg);
    d.setobjectbyte(l.ldep);
    if (w.showdialog(d) != mrok) return;
    const bool anyend = d.leftleg() || d.rightleg();
    // An answer without legs at either end must not replace the default length.
    if (anyend) leglength = d.leglength();
    l.legdir = uint8_t(d.legdirection());
    l.leg = uint8_t(d.leglength());
    // The ends are separate bits: left alone gives 2, right alone 4, both 6, neither 0.
    l.wend = uint8_t((d.leftleg() ? 2 : 0) | (d.rightleg() ? 4 : 0));
    l.arrowtype = uint8_t(d.arrowkind());
    if (d.timebarpreset()) bar12leglength = d.leglength();
    const Tobjectrecord *o = focusrecord(w.score(), session);
    // The focus object must still be a line, or the template would be stored over something else.
    if (!session.inserting && o && o->typ == okline) {
        storetemplate(w);
        w.showfocusobject(Tink{editcolour, false}, false);
    }
}

void tblinechgattrClick(TMDIChild &w)
{
    // The answers go to the window's line tool settings, so no object should stay selected; the
    // selection is gone even if the dialog is cancelled.
    clearselection(w.session());
    TLineDialog d(w.score(), w.session(), &w);
    d.setmode(TLineDialog::modelegs);
    d.setleglength(leglength);
    if (w.showdialog(d) != mrok) return;
    // At No change the tool keeps its present thickness.
    if (d.linethickness() != thicknessnochange) w.linethickness = d.linethickness();
    // 0 is the dash values' No change, as for the selected lines.
    if (d.segmentsize() != 0) w.dotspacing = uint8_t(d.segmentsize());
    if (d.gapsize() != 0) w.dotgap = uint8_t(d.gapsize());
    if (d.linestyle() != linenochange) w.linestyle = uint8_t(d.linestyle());
    rememberleglength(d);
}

void acUniformHairpinsExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    if (score.stavecount == 0) return;
    THairpinform d(&w);
    d.setmouthwidth(hairpinmouth);
    d.setsamevertical(hairpinvertical);
    if (w.showdialog(d) != mrok) return;
    // Both settings are kept from OK on, even if no hairpin turns out to need adjusting.
    hairpinmouth = d.mouthwidth();
    hairpinvertical = d.samevertical();
    // The clamp gives a usable stave whatever currentstave holds; it relies on the test for an
    // empty score above. A scope other than 1 or 2 keeps this single stave.
    uint16_t first = uint16_t(std::clamp<int32_t>(w.session().currentstave, 1, score.stavecount)), last = first;
    if (d.scope() == 1) systemextent(score, first, first, last);
    else if (d.scope() == 2) {
        first = 1;
        last = score.stavecount;
    }
    // Opened before the loop changes anything and over just the chosen staves; a single stave uses
    // the in-place kind of undo.
    Tedit edit(w.document(), first, last, first == last ? uint8_t(uoinplace) : uint8_t(uorange));
    int32_t n = 0;
    for (uint16_t s = first; s <= last; ++s)
        if (score.staves[s]) n += uniformhairpins(*score.staves[s], hairpinmouth, hairpinvertical);
    // Nothing to shape leaves the score as it was, unmarked.
    if (n > 0) edit.commit(Tedit::redrawpage);
    else w.repaintpage();
    showmessagebox("Uniform hairpins", std::to_string(n) + " hairpins adjusted.", mtinformation, mbok);
}

} // namespace sv
