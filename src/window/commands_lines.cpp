/*
 * Carries out the line, curve, slur and pedalling commands that the table at the end ties to
 * buttons and menu items. An editing command checks that the focus or selection names an object of
 * the right kind, opens a Tedit on its stave, changes the record in place and commits. Objects are
 * known by their one-based index within a stave, and slurs and curve points link to each other by
 * that index, so commands that compact a stave also clear the selection. Tool settings such as
 * linestyle and curveflags live on the window and are stored without an edit.
 */
#include "window/commands_lines.h"

#include "window/commandregistry.h"
#include "window/commands_toolbar.h"
#include "window/attributeedits_lines.h"

#include "services/programsettings.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/modelhelpers.h"
#include "model/objectgroups.h"
#include "model/selection.h"
#include "model/undo.h"
#include "operations/curves.h"
#include "operations/swing.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "window/commands_place.h"
#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace sv {

namespace {

constexpr int pedalmessage = 1107;
constexpr int slurconvertedmessage = 1128;

// Index 0 fails here, so a link holding 0 (no neighbour) can be passed straight in and is refused
// before anything is read through it. The null test on the stave comes before lastobject
// dereferences it.
bool validobject(const Tscore &score, int32_t s, int32_t k)
{
    return s >= 0 && s <= score.stavecount && score.staves[s] && k >= 1 && k <= lastobject(*score.staves[s]);
}

bool isnote(const Tscore &score, int32_t s, int32_t k)
{
    return validobject(score, s, k) && score.staves[s]->objects[k].typ == oknote &&
           !score.staves[s]->objects[k].note.rest;
}

// Gives null both when nothing has the focus and when the focus is on another kind of object, so
// callers need a single test before using the record's kind-specific part.
Tobjectrecord *focusof(Tscore &score, const Tsession &session, uint8_t kind)
{
    Tobjectrecord *o = focusrecord(score, session);
    return o && o->typ == kind ? o : nullptr;
}

} // namespace

void setlinestyle(TMDIChild &w, uint8_t style)
{
    if (style > 3) return;
    w.linestyle = style;
    if (w.sesize) w.sesize->setEnabled(style > 0);
    // The tool setting above is stored in any case; from here on only a line that is open in focus
    // is restyled, and without one no edit is opened.
    Tobjectrecord *o = focusof(w.score(), w.session(), okline);
    if (!w.session().focusopen || !o) return;
    Tedit edit{w.document(), uint16_t(w.session().focusstave)};
    Tlinedata &l = o->line;
    l.ltyp = style;
    // Styles 0 and 2 change the type alone and keep the line's earlier measurements. Styles 1 and
    // 3 overwrite them, so going from a break to solid and back gives gap 20 and leg 15 again, not
    // values set by hand in between.
    if (style == 1) {
        l.seg = 0;
        l.gap = 5;
    } else if (style == 3) {
        l.seg = 0;
        l.gap = 20;
        l.leg = 15;
        l.wend = 6;
        l.legdir = 1;
    }
    edit.commit();
}

// Works as a three-way switch on one pair of notes. With note 3 at x 100 and note 7 at x 160, a
// first call with over false sets t_rt of 3 to 7 and t_lf of 7 to 3; a call with over true then
// only flips t_ov; a second call with over true finds the same side and clears all three fields.
void joinwithslur(TMDIChild &w, bool over)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.editmode != emselecting || session.selectioncount < 1 || session.selectioncount > 2) return;
    const Tselectionentry a = session.selection[1];
    if (!isnote(score, a.stave, a.object)) return;
    // With a single note selected the focus note is the other end and must be on the same stave.
    // With two selected, the second takes the focus, so the code below deals with one pair of
    // variables in both cases.
    if (session.selectioncount == 1) {
        if (int32_t(a.stave) != session.focusstave || !isnote(score, session.focusstave, session.focusobject)) return;
    } else {
        const Tselectionentry b = session.selection[2];
        if (b.stave != a.stave || !isnote(score, b.stave, b.object)) return;
        session.focusstave = b.stave;
        session.focusobject = b.object;
    }
    // A slur from a note to itself would fill both links of one record, so this pair is refused
    // before the edit is opened.
    if (session.focusobject == a.object) return;
    const uint16_t s = a.stave;
    Tedit edit(w.document(), s);
    Tnotedata &an = score.staves[s]->objects[a.object].note, &fn = score.staves[s]->objects[session.focusobject].note;
    // The left note holds the right one's index in t_rt, the right note holds the left one's in
    // t_lf, and the side t_ov is kept on the right note only. The branches differ just in which of
    // the two is on the right; equal x counts the selected note as the right one.
    if (score.staves[s]->objects[a.object].x < score.staves[s]->objects[session.focusobject].x) {
        if (an.t_rt == 0) {
            an.t_rt = uint8_t(session.focusobject);
            fn.t_lf = a.object;
            fn.t_ov = over;
        } else if (fn.t_ov != over) {
            fn.t_ov = over;
        } else {
            an.t_rt = 0;
            fn.t_lf = 0;
            fn.t_ov = false;
        }
    } else {
        if (an.t_lf == 0) {
            an.t_lf = uint8_t(session.focusobject);
            an.t_ov = over;
            fn.t_rt = a.object;
        } else if (an.t_ov != over) {
            an.t_ov = over;
        } else {
            an.t_lf = 0;
            an.t_ov = false;
            fn.t_rt = 0;
        }
    }
    edit.commit();
    w.setmode(emmusic);
}

void acMerge2curvesExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // Entry 1 gives the stave to record, so it must be valid before the Tedit is built. Whether
    // the other entry fits it is left to mergetwocurves.
    if (session.selectioncount < 2 || !validobject(score, session.selection[1].stave, session.selection[1].object))
        return;
    const uint16_t s = session.selection[1].stave;
    Tedit edit(w.document(), s);
    // The merge's own edit joins this one.
    mergetwocurves(w.document(), session);
    clearselection(session);
    edit.commit();
    w.setmode(emmusic);
}

void acDelcurveExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusof(score, session, okcurve);
    if (!o) return;
    const uint16_t s = uint16_t(session.focusstave);
    Tedit edit(w.document(), s);
    // A curve is several objects linked together, so the focus point alone is not enough: the
    // whole group goes into the selection, which then serves as the list to delete.
    selectobjectgroup(score, session, s, *o);
    for (int i = 1; i <= session.selectioncount; ++i)
        if (session.selection[i].stave == s && validobject(score, s, session.selection[i].object))
            deleteobject(score, s, session.selection[i].object);
    // Compacting waits until the loop has ended, because the selection holds object indexes and
    // the loop still needs them to name the same objects.
    compactstave(score, session, s, true);
    clearselection(session);
    // The focus pointed at one of the deleted objects, and its index may now belong to another, so
    // it is dropped together with the open state.
    session.focusstave = session.focusobject = -1;
    w.setfocusopen(false);
    // The neighbouring staves join the edit's range, held within the score: stave 5 of 8 gives 4
    // to 6, stave 1 gives 1 to 2 and stave 8 gives 7 to 8.
    edit.widen(s > 1 ? uint16_t(s - 1) : s, uint16_t(std::min<int>(s + 1, score.stavecount)));
    edit.commit();
}

// Adds a point to the right of the focus point by inserting a copy of it into the curve's linked
// list. The copy keeps the focus point's y and other settings; only x and the two links are
// changed.
void miCreateAnchorpointClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.focusobject <= 0 || session.focusstave < 0) return;
    Tobjectrecord *o = focusof(score, session, okcurve);
    if (!o) return;
    const uint16_t s = uint16_t(session.focusstave);
    Tstaverecord &r = *score.staves[s];
    // The room is tested before nobj is raised, since the new record is written at the raised
    // index. Nothing has been changed when the message appears.
    if (r.nobj >= maxobjects) {
        std::string heading = termstave();
        if (!heading.empty()) heading[0] = char(std::toupper(uint8_t(heading[0])));
        showmessagebox(heading + " full", "Stave too complex to add another anchor.", mterror, mbok);
        return;
    }
    Tedit edit(w.document(), s);
    const int focus = session.focusobject;
    const int k = ++r.nobj;
    r.objects[k] = r.objects[focus];
    Tobjectrecord &made = r.objects[k];
    // Read before the focus point's c_rt is redirected to the new point, otherwise the rest of the
    // curve could no longer be reached.
    const int right = r.objects[focus].curve.c_rt;
    int32_t x = r.objects[focus].x + 20;
    // A new point less than 2 units from the right neighbour would lie on top of it, so the
    // midpoint is taken instead. With the focus at 100 and the neighbour at 121, the first choice
    // 120 is 1 away and x becomes 110.
    if (validobject(score, s, right) && std::abs(r.objects[right].x - x) < 2)
        x = (r.objects[focus].x + r.objects[right].x) / 2;
    made.x = int16_t(x);
    made.curve.c_lf = uint8_t(focus);
    made.curve.c_rt = uint8_t(right);
    // Both neighbours must point at the new object for the list to read the same from either end.
    // When the focus point was the last one there is no right neighbour to update, and the new
    // point becomes the end of the curve.
    if (validobject(score, s, right)) r.objects[right].curve.c_lf = uint8_t(k);
    r.objects[focus].curve.c_rt = uint8_t(k);
    edit.commit();
    w.movemouseto(made.x, made.y);
}

void miInvertCurveClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // An empty selection is filled from the focus, so the command works on a curve that is merely
    // focused. Beyond that only the first selected entry is looked at.
    if (session.selectioncount <= 0 && validobject(score, session.focusstave, session.focusobject))
        selectobject(session, session.focusstave, session.focusobject);
    if (session.selectioncount <= 0 || !validobject(score, session.selection[1].stave, session.selection[1].object))
        return;
    const uint16_t s = session.selection[1].stave;
    // A first entry that is not a curve ends the command without an edit, but the selection is
    // still cleared.
    if (score.staves[s]->objects[session.selection[1].object].typ != okcurve) {
        clearselection(session);
        return;
    }
    Tedit edit(w.document(), s);
    invertcurve(score, session, s, session.selection[1].object);
    compactstave(score, session, s, true);
    clearselection(session);
    edit.widen(s > 1 ? uint16_t(s - 1) : s, uint16_t(std::min<int>(s + 1, score.stavecount)));
    edit.commit();
}

void miflatcurveClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!focusof(score, session, okcurve)) return;
    Tedit edit{w.document(), uint16_t(session.focusstave)};
    // The edit is already open when the toggle is tried; if it reports false the function leaves
    // without committing.
    if (!togglecurveflat(score, session, uint16_t(session.focusstave), session.focusobject)) return;
    edit.commit();
}

void miConvertslurtocurveClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusrecord(score, session);
    if (!o || o->typ != oknote) return;
    const uint16_t s = uint16_t(session.focusstave);
    const int before = score.staves[s]->nobj;
    Tedit edit(w.document(), s);
    convertslurtocurve(score, session, s, session.focusobject);
    // The object count serves as the success test: an unchanged count is taken as no conversion,
    // and then the focus stays, nothing is committed and no message appears.
    if (score.staves[s]->nobj == before) return;
    session.focusstave = session.focusobject = -1;
    w.setfocusopen(false);
    edit.widen(s > 1 ? uint16_t(s - 1) : s, uint16_t(std::min<int>(s + 1, score.stavecount)));
    edit.commit();
    showinfoonce(slurconvertedmessage, 4, false);
}

void miPedallingLineClick(TMDIChild &w)
{
    Tobjectrecord *o = focusof(w.score(), w.session(), okline);
    if (!w.session().focusopen || !o) return;
    Tedit edit{w.document(), uint16_t(w.session().focusstave)};
    Tlinedata &l = o->line;
    const bool was = l.ltyp == linepedal;
    l.ltyp = linepedal;
    l.rely = 0;
    l.wend = 4;
    l.legdir = 2;
    // The leg, gap and segment fields are bytes while the pedal settings are wider, so they are
    // held to 0..255 first; a setting of 300 would otherwise wrap to 44.
    l.leg = uint8_t(std::clamp<int>(pedalheight, 0, 255));
    l.gap = uint8_t(std::clamp<int>(pedalwidth, 0, 255));
    l.seg = uint8_t(std::clamp<int>(pedalheight, 0, 255));
    // Only a line that was of another type starts with an empty point list. Running the command
    // again on a pedalling line refreshes its measurements and keeps the points already set.
    if (!was) l.count = 0;
    edit.commit();
    showmessageonce(pedalmessage, everylevel, false);
}

// The array is read from its first element but the answer counts from 1, which leaves 0 free for
// no hit. With points 100 and 140 and width 12, half is 6: x 105 gives 1 and x 120 gives 0. Where
// two points are both within reach the earlier one wins, not the nearer.
int findpedalpoint(int32_t x, const uint16_t *points, int count, int width)
{
    const int half = width / 2;
    for (int i = 1; i <= count; ++i)
        if (std::abs(int32_t(points[i - 1]) - x) <= half) return i;
    return 0;
}

void addpedalpoint(TMDIChild &w, int32_t x)
{
    Tobjectrecord *o = focusof(w.score(), w.session(), okline);
    // The upper limit keeps 65535 out of the list, since deletepedalpoint uses that value to push
    // a point to the end when sorting.
    if (!o || o->line.ltyp != linepedal || x < 0 || x > 65534) return;
    Tlinedata &l = o->line;
    // The list has room for a fixed number of points only.
    if (l.count >= l.pedpts.size()) return;
    Tedit edit{w.document(), uint16_t(w.session().focusstave)};
    // pedpts is indexed from 1, so after the increment the count is itself the index of the free
    // slot. Sorting then puts the appended point in its place from left to right.
    ++l.count;
    l.pedpts[l.count] = uint16_t(x);
    sortwords(l.pedpts.begin(), l.count);
    edit.commit();
}

void deletepedalpoint(TMDIChild &w, int32_t x)
{
    Tobjectrecord *o = focusof(w.score(), w.session(), okline);
    if (!o || o->line.ltyp != linepedal) return;
    Tlinedata &l = o->line;
    const int count = std::min<int>(l.count, int(l.pedpts.size()));
    // The line's gap, set from pedalwidth, is the hit width here, so a click counts as on a point
    // within half a gap to either side. A miss returns before any edit is opened.
    const int i = findpedalpoint(x, l.pedpts.begin(), count, l.gap);
    if (i == 0) return;
    Tedit edit{w.document(), uint16_t(w.session().focusstave)};
    // The point is removed by sorting it out of the way. Deleting 140 from 100, 140, 180 gives
    // 100, 65535, 180, sorted 100, 180, 65535; slot 3 is then zeroed and the count becomes 2.
    l.pedpts[i] = 65535;
    sortwords(l.pedpts.begin(), count);
    l.pedpts[count] = 0;
    l.count = uint8_t(count - 1);
    edit.commit();
}

namespace {

// The bar is the button's parent and so owns it. A window without that bar gets null instead of a
// button.
QToolButton *button(QToolBar *bar, const char *name, const char *hint)
{
    if (!bar) return nullptr;
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(hint));
    b->setToolTip(QString::fromLatin1(hint));
    bar->addWidget(b);
    return b;
}

// Bit 0 a dashed curve, bit 1 a vertical one, as their buttons show.
void readcurvebuttons(TMDIChild &w)
{
    const QAction *solid = w.action(QStringLiteral("tbsolidcurve"));
    const QAction *vertical = w.action(QStringLiteral("tbvertcurve"));
    // The solid button works inversely: released means dashed. With solid released and vertical
    // pressed the low bits become 3; the mask keeps the higher bits of curveflags, and an action
    // that does not exist adds nothing.
    w.curveflags = uint8_t((w.curveflags & ~3) | (solid && !solid->isChecked() ? 1 : 0) |
                           (vertical && vertical->isChecked() ? 2 : 0));
}

// Makes the six buttons behave as a radio group by setting every one that exists, including
// releasing the others. An index outside 0..5 would release them all.
void pressonly(const std::array<QToolButton *, 6> &buttons, int down)
{
    for (int i = 0; i < 6; ++i)
        if (buttons[i]) buttons[i]->setChecked(i == down);
}

} // namespace

// Ties the window's existing buttons to their command rows, makes the few that are missing, and
// fills the pop-up menus. It looks actions up by name, so the names here must match those in
// linesrows exactly.
void installlinecommands(TMDIChild &w)
{
    // The hairpin bar's thicknesses are the line bar's.
    const char *const thickness[6] = {"acLine0", "acLine1", "acLine2", "acLine3", "acLine4", "acLine5"};
    const char *const curvethickness[6] = {"tbCurve0", "tbcurve1", "tbCurve2", "tbCurve3", "tbCurve4", "tbCurve5"};
    for (int i = 0; i < 6; ++i) {
        rowbutton(w, w.tbLine[i], thickness[i]);
        // The hairpin bar takes just the first four thicknesses, so i must stay below 4 for
        // tbhairpin.
        if (i < 4) rowbutton(w, w.tbhairpin[i], thickness[i]);
        rowbutton(w, w.tbCurve[i], curvethickness[i]);
    }
    rowbutton(w, w.tbsolidline, "tbsolidline");
    struct Tstyle {
        const char *name, *caption;
        uint8_t style;
    };
    for (const Tstyle &c : {Tstyle{"acDash", "Dotted (dashed) line", 1}, {"acWiggly", "Wavy line", 2},
                            {"aclineBreak", "With break", 3}}) {
        if (QAction *a = w.action(QString::fromLatin1(c.name)); a && w.ToolBarLine) w.ToolBarLine->addAction(a);
    }
    if (w.sesize) {
        // The range is set before the signal is connected, so a value moved into range at this
        // point does not overwrite dotspacing and dotgap. Its upper end of 50 also means the casts
        // to a byte below lose nothing.
        w.sesize->setRange(3, 50);
        w.sesize->setToolTip(QStringLiteral("Dot spacing"));
        // Passing the window as context ends the connection when the window is destroyed, so the
        // lambda cannot run on a dead reference.
        QObject::connect(w.sesize, qOverload<int>(&QSpinBox::valueChanged), &w, [&w](int v) {
            w.dotspacing = uint8_t(v);
            w.dotgap = uint8_t(v);
        });
    }
    rowbutton(w, w.tbsolidcurve, "tbsolidcurve");
    rowbutton(w, w.tbvertcurve, "tbvertcurve");
    rowbutton(w, button(w.ToolBarLine, "tbEndLinemode", "End line mode"), "tbEndLinemode");
    rowbutton(w, button(w.ToolBarLine, "tblinechgattr", "Alter attributes of selected object(s)"), "tblinechgattr");
    rowbutton(w, button(w.ToolBarCurve, "tbendcurvemode", "End curve mode"), "tbendcurvemode");
    rowbutton(w, button(w.ToolBarHairpin, "tbabort", "Abort hairpin mode"), "tbabort");
    rowbutton(w, w.tbslur, "tbslur");
    rowbutton(w, w.tbslurover, "tbslurover");

    for (const char *name : {"acMerge2curves", "acDelcurve", "miCreateAnchorpoint", "miInvertCurvepop"})
        placerow(w, "pumcurve", name);
    placerow(w, "pumNote", "miConvertslurtocurve");
    for (const char *name : {"miPedallingLinepop", "miaddpedpoint", "miDelpedpoint"}) placerow(w, "pumline", name);
}

namespace {

// The thickness is stored for the lines drawn next and the bar is made to agree; a line already in
// the score is not touched, unlike with setlinestyle.
void linebutton(TMDIChild &w, int i)
{
    w.linethickness = i;
    pressonly(w.tbLine, i);
}

void curvebutton(TMDIChild &w, int i)
{
    w.curvethickness = i;
    pressonly(w.tbCurve, i);
}

// Rows that merely choose a thickness leave the undo kind at its default, while tbsolidline names
// a step because it can restyle the open line. A command offered both in a main menu and in a
// pop-up has two rows with different names, such as miInvertCurve and miInvertCurvepop, which call
// the same function.
const Tcommandrow linesrows[] = {
    // The line, curve and hairpin bars' buttons.
    {"acLine0", "", 0, "", "0", "", true, [](TMDIChild &w) { linebutton(w, 0); }, nullptr},
    {"acLine1", "", 0, "", "1", "", true, [](TMDIChild &w) { linebutton(w, 1); }, nullptr},
    {"acLine2", "", 0, "", "2", "", true, [](TMDIChild &w) { linebutton(w, 2); }, nullptr},
    {"acLine3", "", 0, "", "3", "", true, [](TMDIChild &w) { linebutton(w, 3); }, nullptr},
    {"acLine4", "", 0, "", "4", "", true, [](TMDIChild &w) { linebutton(w, 4); }, nullptr},
    {"acLine5", "", 0, "", "5", "", true, [](TMDIChild &w) { linebutton(w, 5); }, nullptr},
    {"tbCurve0", "", 0, "", "0", "", true, [](TMDIChild &w) { curvebutton(w, 0); }, nullptr},
    {"tbcurve1", "", 0, "", "1", "", true, [](TMDIChild &w) { curvebutton(w, 1); }, nullptr},
    {"tbCurve2", "", 0, "", "2", "", true, [](TMDIChild &w) { curvebutton(w, 2); }, nullptr},
    {"tbCurve3", "", 0, "", "3", "", true, [](TMDIChild &w) { curvebutton(w, 3); }, nullptr},
    {"tbCurve4", "", 0, "", "4", "", true, [](TMDIChild &w) { curvebutton(w, 4); }, nullptr},
    {"tbCurve5", "", 0, "", "5", "", true, [](TMDIChild &w) { curvebutton(w, 5); }, nullptr},
    {"tbsolidline", "", 0, "", "Solid", "", true, [](TMDIChild &w) { setlinestyle(w, 0); }, nullptr, Tundokind::step},
    {"tbsolidcurve", "", 0, "", "Solid", "", true, readcurvebuttons, nullptr},
    {"tbvertcurve", "", 0, "", "Vertical", "", true, readcurvebuttons, nullptr},
    {"tbEndLinemode", "", 0, "", "End line mode", "", false, [](TMDIChild &w) { w.endlinemode(); }, nullptr},
    {"tblinechgattr", "", 0, "", "Alter attributes of selected object(s)", "", false,
     [](TMDIChild &w) { tblinechgattrClick(w); }, nullptr},
    {"tbendcurvemode", "", 0, "", "End curve mode", "", false,
     [](TMDIChild &w) {
         finishcurve(w);
         w.setmode(emmusic);
     },
     nullptr, Tundokind::step},
    {"tbabort", "", 0, "", "Abort hairpin mode", "", false, [](TMDIChild &w) { w.setmode(emmusic); }, nullptr},
    // Shift held makes the slur button draw over the notes.
    {"tbslur", "", 0, "", "Slur", "", false,
     [](TMDIChild &w) { joinwithslur(w, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); }, nullptr, Tundokind::step},
    {"tbslurover", "", 0, "", "Slur over", "", false, [](TMDIChild &w) { joinwithslur(w, true); }, nullptr, Tundokind::step},
    {"miflatcurve", "Edit1", 2120, "", "&Flatten curve", "", false,
     [](TMDIChild &w) { miflatcurveClick(w); },
     nullptr, Tundokind::step},
    {"miInvertCurve", "Edit1", 2130, "", "In&vert curve", "", false,
     [](TMDIChild &w) { miInvertCurveClick(w); },
     nullptr, Tundokind::step},
    {"miPedallingLine", "Add1", 5060, "", "Pe&dalling line", "", false,
     [](TMDIChild &w) { miPedallingLineClick(w); },
     nullptr, Tundokind::step},
    {"acUniformHairpins", "MItoolsOther,pumHairpin", 9260, "", "Uniform hairpins", "", false,
     [](TMDIChild &w) { acUniformHairpinsExecute(w); },
     nullptr, Tundokind::step},
    {"acDash", "", 0, "", "Dotted (dashed) line", "", false,
     [](TMDIChild &w) { setlinestyle(w, 1); },
     nullptr, Tundokind::step},
    {"acWiggly", "", 0, "", "Wavy line", "", false,
     [](TMDIChild &w) { setlinestyle(w, 2); },
     nullptr, Tundokind::step},
    {"aclineBreak", "", 0, "", "With break", "", false,
     [](TMDIChild &w) { setlinestyle(w, 3); },
     nullptr, Tundokind::step},
    // The pop-ups' items, placed by installlinecommands.
    {"acMerge2curves", "pumcurve", 12010, "", "Merge two curves", "", false,
     [](TMDIChild &w) { acMerge2curvesExecute(w); },
     nullptr, Tundokind::step},
    {"acDelcurve", "pumcurve", 12020, "", "Delete curve", "", false,
     [](TMDIChild &w) { acDelcurveExecute(w); },
     nullptr, Tundokind::step},
    {"miCreateAnchorpoint", "pumcurve", 12030, "", "Create Anchor point", "", false,
     [](TMDIChild &w) { miCreateAnchorpointClick(w); },
     nullptr, Tundokind::step},
    {"miInvertCurvepop", "pumcurve", 12040, "", "Invert Curve", "", false,
     [](TMDIChild &w) { miInvertCurveClick(w); },
     nullptr, Tundokind::step},
    {"miConvertslurtocurve", "pumNote", 12050, "", "Convert slur to curve", "", false,
     [](TMDIChild &w) { miConvertslurtocurveClick(w); },
     nullptr, Tundokind::step},
    {"miPedallingLinepop", "pumline", 12060, "", "Convert to pedalling line", "", false,
     [](TMDIChild &w) { miPedallingLineClick(w); },
     nullptr, Tundokind::step},
    {"miaddpedpoint", "pumline", 12070, "", "Add pedalling point here", "", false,
     [](TMDIChild &w) { addpedalpoint(w, w.rightclickx); },
     nullptr, Tundokind::step},
    {"miDelpedpoint", "pumline", 12080, "", "Delete pedalling point", "", false,
     [](TMDIChild &w) { deletepedalpoint(w, w.rightclickx); },
     nullptr, Tundokind::step},
};

} // namespace

// The span points into a static table, so it stays valid for as long as the program runs.
std::span<const Tcommandrow> linescommandrows() { return linesrows; }

} // namespace sv
