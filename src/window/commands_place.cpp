/*
 * Adds lines, hairpins, curves, shapes and symbols to staves from mouse input. The adding
 * functions find the target stave, open a Tedit, append records at the end of its object list and
 * commit. Curve points gather in an array here until finishcurve turns them into linked anchors,
 * on two staves when the clicks span a system break. Shapes and symbols are prepared in the
 * session's inserttemplate and drawn in xor while they follow the pointer. Drawing the same thing
 * twice removes it, so the old picture must be drawn again before the template, stave or position
 * changes.
 */
#include "window/commands_place.h"
#include "services/messages.h"
#include "window/commands_bar.h"

#include "dialogs/symbolform.h"
#include "layout/barnumbers.h"
#include "layout/drawprep.h"
#include "layout/objectextents.h"
#include "layout/partcopies.h"
#include "operations/glyphgeometry.h"
#include "services/programsettings.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/objects.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/curvedraw.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "render/objectdraw.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"
#include "model/edit.h"
#include "window/mdichild.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace sv {

namespace {

// The working limit of objects on one stave. Object counts and curve links are cast to uint8_t, so
// the limit has to stay below 255.
constexpr int fullstave = 250;
constexpr uint8_t multibarrest = 137;
// Clicked points fill slots 1 to curvepointcount and slot 0 stays unused, hence the extra element.
// The count lives in the session's tools, so the two must change together.
std::array<QPoint, maxcurvepoints + 1> points;

// Gives null for stave 0, for a number past the last stave and for an empty slot, so callers test
// the result before using it.
Tstaverecord *cursorstave(Tscore &score, const Tsession &session)
{
    const uint16_t s = session.currentstave;
    return s >= 1 && s <= score.stavecount && score.staves[s] ? score.staves[s].get() : nullptr;
}

// Fills the slot after the last object and then raises the count. It does not check for room, so
// callers do that first; position and size are theirs to set through the returned reference.
Tobjectrecord &append(Tstaverecord &r, uint8_t kind)
{
    Tobjectrecord &o = r.objects[r.nobj + 1];
    initobjectkind(o, kind);
    r.nobj = uint8_t(r.nobj + 1);
    return o;
}

// A symbol or hairpin belongs to the stave it was placed by, which need
// not be the one the insertion point stands on: the two part at a reflow.
void takestaveat(TMDIChild &w, int32_t x, int32_t y)
{
    Tscore &score = w.score();
    // This can change the current stave, so callers fetch the stave record only after this call.
    const uint16_t s = nearestpagestave(score, x, y);
    if (isstave(score, s) && s != w.session().currentstave) w.setcurrentstave(s, true);
}

bool tooclose(const Tsession &session, int32_t x, int32_t y)
{
    for (int i = 1; i <= session.tools.curvepointcount; ++i) {
        const int32_t dx = std::abs(points[size_t(i)].x() - x), dy = std::abs(points[size_t(i)].y() - y);
        // Points must be apart in x because the curve is ordered by x. Beside a point at (100,
        // 50), a click at (101, 90) is refused for its x alone and (103, 52) for being near both
        // ways, while (103, 60) is accepted.
        if (dx < 2 || (dx < 4 && dy < 4)) return true;
    }
    return false;
}

} // namespace

bool stavefull(TMDIChild &w, int pending)
{
    Tscore &score = w.score();
    const Tstaverecord *r = cursorstave(score, w.session());
    // A missing stave answers false, so callers check for it separately. The pending count is
    // added first: with 249 objects and one pending the stave is already full.
    if (!r || r->nobj + pending < fullstave) return false;
    showmessagebox(loadstr(msgstavefull), loadstr(msgstavetoocomplex), mterror, mbok);
    return true;
}

bool addline(TMDIChild &w, QPoint start, QPoint end, int32_t thickness, int32_t dash, int32_t gap, uint8_t style)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // The drag origin moves before any check, so it changes even when no line is added.
    session.tools.dragorigin = session.tools.dragpoint;
    Tstaverecord *r = cursorstave(score, session);
    if (!r || stavefull(w)) return false;
    Tedit edit(w.document(), session.currentstave);
    Tobjectrecord &o = append(*r, okline);
    o.x = int16_t(start.x());
    o.y = start.y();
    o.sy = 254;
    // The end is stored relative to the start: a line from (100, 50) to (160, 40) keeps 60 and
    // -10.
    o.line.relx = int16_t(end.x() - start.x());
    o.line.rely = int16_t(end.y() - start.y());
    o.line.ldep = uint8_t(thickness);
    o.line.ltyp = style;
    o.line.seg = uint8_t(dash);
    o.line.gap = uint8_t(gap);
    // After the append, nobj is the new line's own index, which is what the set records.
    session.tools.newlineset.set(r->nobj);
    updatestave(score, session, session.currentstave);
    edit.commit();
    return true;
}

bool addhairpin(TMDIChild &w, QPoint vertex, QPoint end)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    takestaveat(w, vertex.x(), vertex.y());
    Tstaverecord *r = cursorstave(score, session);
    if (!r || stavefull(w)) return false;
    Tedit edit(w.document(), session.currentstave);
    Tobjectrecord &o = append(*r, okhairpin);
    o.x = int16_t(vertex.x());
    o.y = vertex.y();
    o.sy = 254;
    o.hairpin.hwid = int16_t(end.x() - vertex.x());
    // Only one arm's offset is kept, negative when it rises above the vertex; drawhairpinarms
    // shows the other arm as its mirror image.
    o.hairpin.high = int16_t(end.y() - vertex.y());
    o.hairpin.deep = uint8_t(w.linethickness & 0xFF);
    o.hairpin.hvol = 127;
    updatestave(score, session, session.currentstave);
    edit.commit();
    // The tool ends after one hairpin, whereas addline leaves the mode alone.
    w.setmode(emmusic);
    return true;
}

QPoint curvepoint(int i) { return points[size_t(std::clamp(i, 0, maxcurvepoints))]; }

void addcurvepoint(TMDIChild &w, int32_t x, int32_t y, bool toggle)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const Tstaverecord *r = cursorstave(score, session);
    if (!r) return;
    // Each pending point will become an object of its own, so the points count against the stave's
    // limit: 245 objects and 5 points leave no room for a sixth.
    if (session.tools.curvepointcount >= maxcurvepoints || r->nobj + session.tools.curvepointcount >= fullstave) {
        showmessagebox("Over-specified curve", loadstr(msgtoomanycurvepoints), mterror, mbok);
        return;
    }
    if (tooclose(session, x, y)) return;
    if (session.tools.curvepointcount == 0)
        drawtetherline(score, session.currentstave, session.tools.lastmousex, session.tools.lastmousey, 1);
    // The preview is drawn in xor, so this call erases the curve as it stood. The flag and the new
    // point may change only between this call and the one below.
    drawcurvepreview(w);
    if (toggle) w.curveflags ^= 4;
    ++session.tools.curvepointcount;
    points[size_t(session.tools.curvepointcount)] = QPoint(x, y);
    drawanchormark(x, y, Tink{anchorcolour, true});
    drawcurvepreview(w);
    w.repaintpage();
}

void sortcurvepoints(int n)
{
    // A bubble sort by x over slots 1 to n, in place, so the order of clicking is lost. The strict
    // comparison leaves points with equal x in their existing order.
    for (int pass = 1; pass < n; ++pass)
        for (int i = 1; i < n; ++i)
            if (points[size_t(i)].x() > points[size_t(i + 1)].x()) std::swap(points[size_t(i)], points[size_t(i + 1)]);
}

void drawcurvepreview(TMDIChild &w)
{
    Tsession &session = w.session();
    // With fewer than two points there is no curve, so the erasing call made before the second
    // point finds nothing to remove.
    if (session.tools.curvepointcount < 2) return;
    sortcurvepoints(session.tools.curvepointcount);
    std::array<Tcurvepointi, maxcurvepoints + 1> p{};
    // Shifts the points down by one, since the drawing routine reads from index 0.
    for (int i = 1; i <= session.tools.curvepointcount; ++i)
        p[size_t(i - 1)] = {points[size_t(i)].x(), points[size_t(i)].y()};
    drawcurvescreen(p.data(), session.tools.curvepointcount, w.curvethickness, 90, 90, w.curveflags & 4, false,
                    session.tools.curvedashed, Tink{linecolour, true});
}

namespace {

// The anchors of one curve, left to right, on stave s.
void appendcurve(TMDIChild &w, uint16_t s, const std::vector<QPoint> &anchors)
{
    Tscore &score = w.score();
    Tstaverecord &r = *score.staves[s];
    for (size_t i = 0; i < anchors.size() && r.nobj < fullstave; ++i) {
        Tobjectrecord &o = append(r, okcurve);
        o.x = int16_t(anchors[i].x());
        o.y = anchors[i].y();
        o.curve.cdep = uint8_t(w.curvethickness & 0xFF);
        o.curve.catt = uint8_t(w.curveflags | (w.session().tools.curvedashed ? 1 : 0));
        o.curve.cgrad = 90;
        // Anchors are linked by object index, and each right link is filled in when the next
        // anchor arrives. Three anchors on a stave with 10 objects become 11, 12 and 13: 12 points
        // to 11 and 13, and the outer links of 11 and 13 stay 0.
        o.curve.c_lf = uint8_t(i == 0 ? 0 : r.nobj - 1);
        o.curve.c_rt = 0;
        if (i > 0) r.objects[r.nobj - 1].curve.c_rt = r.nobj;
        drawanchormark(o.x, o.y, Tink{anchorcolour, true});
    }
}

// Where a stave's music begins: after its opening clef and signatures.
int32_t musicstartx(const Tscore &score, uint16_t s)
{
    const Tstaverecord &r = *score.staves[s];
    int32_t x = r.minx;
    // The scan stops at the first note, so a clef or signature change later in the stave has no
    // effect. With minx 20, a clef ending at 35 and a key signature ending at 50, the result is
    // 54.
    for (int k = 1; k <= lastobject(r) && r.objects[k].typ != oknote; ++k) {
        const uint8_t kind = r.objects[k].typ;
        if (kind == okclef || kind == okkeysig || kind == oktimesig || kind == okcommontime)
            x = std::max(x, objectrightx(score, s, k, true));
    }
    return x + 4;
}

// A half with one anchor clicked bows away from its stave, as a tie's half.
void bow(const Tscore &score, std::vector<QPoint> &half, uint16_t s)
{
    // Two points mean one click plus the end added at the break, a straight line without this
    // step. For (100, 40) and (200, 40) with the stave at 60, the middle point becomes (150, 34);
    // with the stave at 20 it is (150, 46).
    if (half.size() != 2) return;
    const int dir = half[0].y() < score.staves[s]->sy ? -1 : 1;
    half.insert(half.begin() + 1, QPoint((half[0].x() + half[1].x()) / 2, (half[0].y() + half[1].y()) / 2 + 6 * dir));
}

// Clicks on two systems, one after the other: the slur runs from the notes
// clicked on the first to its end and from the next one's start, in two
// halves as a tie across the break is drawn. False when the clicks lie on
// one system or on systems apart.
bool splitatbreak(TMDIChild &w, const std::vector<QPoint> &clicked)
{
    Tscore &score = w.score();
    uint16_t early = 0, late = 0;
    for (const QPoint &p : clicked) {
        const uint16_t s = nearestpagestave(score, p.x(), p.y());
        if (!s) return false;
        // The first click names one system and the first click elsewhere names the other; later
        // clicks must fall in one of the two. Each variable keeps the stave of its system's first
        // click, which receives that half.
        if (!early || firststaveofsystem(score, s) == firststaveofsystem(score, early)) early = early ? early : s;
        else if (!late || firststaveofsystem(score, s) == firststaveofsystem(score, late)) late = late ? late : s;
        else return false;
    }
    if (!late) return false;
    // The points arrive sorted by x, not by system, so the later system may have been met first.
    if (late < early) std::swap(early, late);
    // The systems must adjoin: if the early one ends with stave 4, the late one has to start at
    // stave 5.
    if (firststaveofsystem(score, late) != laststaveofsystem(score, early) + 1) return false;
    std::vector<QPoint> first, second;
    for (const QPoint &p : clicked)
        (firststaveofsystem(score, nearestpagestave(score, p.x(), p.y())) == firststaveofsystem(score, early) ? first
                                                                                                              : second)
            .push_back(p);
    // The clicks being sorted by x, the last one here is the rightmost. Its height is carried
    // level to the stave's end, and the second half starts level with its own first click.
    first.push_back(QPoint(score.staves[early]->maxx, first.back().y()));
    second.insert(second.begin(), QPoint(musicstartx(score, late), second.front().y()));
    bow(score, first, early);
    bow(score, second, late);
    // Both staves are checked before either is touched, so a curve is never left with only one
    // half.
    if (score.staves[early]->nobj + first.size() > fullstave || score.staves[late]->nobj + second.size() > fullstave) {
        showmessagebox("Over-specified curve", loadstr(msgtoomanycurvepoints), mterror, mbok);
        // True although nothing was added: the user has been told, and finishcurve must not go on
        // to put all the points on one stave.
        return true;
    }
    // One edit spans both staves, so a single undo removes both halves.
    Tedit edit(w.document(), early, late, uorange);
    appendcurve(w, early, first);
    appendcurve(w, late, second);
    updatestave(score, w.session(), early);
    updatestave(score, w.session(), late);
    edit.commit();
    return true;
}

} // namespace

int finishcurve(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tstaverecord *r = cursorstave(score, session);
    if (session.tools.curvepointcount == 0 || !r) return 1;
    // Draws the xor preview once more to remove it before the real anchors go in.
    drawcurvepreview(w);
    sortcurvepoints(session.tools.curvepointcount);
    const std::vector<QPoint> clicked(points.begin() + 1, points.begin() + 1 + session.tools.curvepointcount);
    if (!splitatbreak(w, clicked)) {
        Tedit edit(w.document(), session.currentstave);
        appendcurve(w, uint16_t(session.currentstave), clicked);
        updatestave(score, session, session.currentstave);
        edit.commit();
    }
    // Dashing applies to one curve only; the next starts solid.
    session.tools.curvedashed = false;
    uihooks().showstatusline();
    return 1;
}

void drawrubberband(TMDIChild &w, QPoint a, QPoint b)
{
    Canvas &c = w.pageimage.canvas();
    Penbrushscope keep(c);
    // With this pen mode, a second call with the same ends takes the line away again, and the
    // scope object puts the old pen back.
    c.pen = Pen{linecolour, 1, PenStyle::Solid, PenMode::NotXor};
    c.MoveTo(a.x(), a.y());
    c.LineTo(b.x(), b.y());
}

void drawhairpinarms(TMDIChild &, QPoint vertex, QPoint b)
{
    drawthickline(vertex.x(), vertex.y(), b.x(), b.y(), 1, Tink{linecolour, true});
    // Mirrors the first arm about the vertex: with the vertex at height 100 and the pointer at 90,
    // the arms end at 90 and 110.
    drawthickline(vertex.x(), vertex.y(), b.x(), 2 * vertex.y() - b.y(), 1, Tink{linecolour, true});
}

bool completeshapeobject(TMDIChild &w, const Tobjectrecord &shape)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tstaverecord *r = cursorstave(score, session);
    // The pending shape counts as one of the stave's objects.
    if (!r || stavefull(w, 1)) return false;
    Tedit edit(w.document(), session.currentstave);
    r->nobj = uint8_t(r->nobj + 1);
    // The whole record is copied, so the caller must have set its kind and position beforehand.
    r->objects[r->nobj] = shape;
    updatestave(score, session, session.currentstave);
    edit.commit();
    return true;
}

namespace {

void drawpending(TMDIChild &w, uint32_t colour, bool xorflag)
{
    drawshape(w.session(), w.session().inserttemplate.draw, w.session().tools.dragpoint, Tink{colour, xorflag}, false,
              false);
    w.repaintpage();
}

} // namespace

// The tool takes two clicks: the first release of button 0 fixes the starting point, the second
// places the shape, and button 1 cancels. The rubberbanding flag tells the two clicks apart.
void shapetoolrelease(TMDIChild &w, int button, int32_t x, int32_t y)
{
    Tsession &session = w.session();
    if (button == 1) {
        if (session.tools.rubberbanding) drawpending(w, linecolour, true);
        if (session.inserting) w.startinsertion(false);
        session.tools.rubberbanding = false;
        w.setmode(emmusic);
        return;
    }
    if (button != 0) return;
    if (!session.tools.rubberbanding) {
        w.startinsertion(true);
        // If the insertion did not start, the template is left untouched.
        if (!session.inserting) return;
        Tobjectrecord &t = session.inserttemplate;
        initobjectkind(t, okdrawobject);
        t.sy = 254;
        t.x = int16_t(x);
        t.y = y;
        static constexpr uint8_t kinds[4] = {shaperectangle, shapecircle, shapeellipse, shapesquare};
        // The lowest bit of shapetype is the fill and the next two pick the form: 5 gives index 2,
        // an ellipse, and a solid one.
        t.draw.dtyp = kinds[(w.shapetype / 2) & 3];
        t.draw.solid = w.shapetype & 1;
        t.draw.dwhite = w.shapecolour != 0;
        t.draw.p1x = t.draw.p1y = 0;
        session.tools.rubberbanding = true;
        session.tools.dragpoint = QPoint(x, y);
        drawtetherline(w.score(), session.currentstave, session.tools.lastmousex, session.tools.lastmousey, 1);
        w.setshowhints(false);
        drawpending(w, putativecolour, true);
        return;
    }
    // Erases the xor outline first; the shape is then drawn in ink only if the stave accepted it.
    drawpending(w, putativecolour, true);
    session.inserttemplate.x = int16_t(session.tools.dragpoint.x());
    session.inserttemplate.y = session.tools.dragpoint.y();
    session.inserttemplate.typ = okdrawobject;
    session.tools.rubberbanding = false;
    if (completeshapeobject(w, session.inserttemplate)) drawpending(w, inkcolour, false);
    w.startinsertion(false);
    session.inserttemplate.typ = oknothing;
    w.setmode(emmusic);
}

void shapetoolmove(TMDIChild &w, int32_t x, int32_t y)
{
    Tsession &session = w.session();
    if (!session.tools.rubberbanding || !session.inserting) return;
    // Erases the outline at its old size, so this must run before p1x and p1y change.
    drawpending(w, putativecolour, true);
    Tdrawdata &d = session.inserttemplate.draw;
    const int32_t dx = x - session.tools.dragpoint.x(), dy = y - session.tools.dragpoint.y();
    if (d.dtyp == shapecircle || d.dtyp == shapesquare) {
        // Circles and squares use the larger distance for both sides: a move of 30 across and 12
        // up gives 30 and 30. The result is never negative, while other shapes keep the signs of
        // the move.
        d.p1x = int16_t(std::max(std::abs(dx), std::abs(dy)));
        d.p1y = d.p1x;
    } else {
        d.p1x = int16_t(dx);
        d.p1y = int16_t(dy);
    }
    drawpending(w, putativecolour, true);
}

bool startsymbolplacement(TMDIChild &w)
{
    Tsession &session = w.session();
    w.showeditcursor(false, false);
    w.setmode(emsymbol);
    TSymbolForm &palette = symbolform();
    const int result = w.showresident(palette);
    // Read before the result is tested, so the palette's setting is kept even when the user
    // cancels.
    symbolsmany = palette.morethanone();
    if (result != mrok) {
        endsymbolplacement(w, false);
        return false;
    }
    session.tools.chosensymbol = palette.chosen();
    currentsymbol = session.tools.chosensymbol;
    // Nothing is drawn yet. A leftover true would make hidesymbolpointer draw a symbol instead of
    // erasing one.
    w.symbolpointershown = false;
    session.tools.dragpoint = QPoint(-32768, -32768);
    const uint8_t chosen = session.tools.chosensymbol;
    const bool centres = chosen == 36 || chosen == 70 || chosen == multibarrest || chosen == 147;
    w.showhintpair(chosen == 180 ? 558 : centres ? 556 : 562);
    initobjectkind(session.inserttemplate, oksymbol);
    session.inserttemplate.x = -32768;
    session.inserttemplate.y = -32768;
    session.inserttemplate.sy = session.tools.chosensymbol;
    session.inserttemplate.symbol.rep = 0;
    session.inserttemplate.symbol.repy = 0;
    session.inserttemplate.symbol.repx = int16_t(symbolglyphbounds(session.tools.chosensymbol).width());
    // A symbol drawn at one size keeps none of its own.
    session.inserttemplate.omag = magnifiable(chosen) ? int16_t(w.score().scoreoptions.defss & 0xFFFF) : int16_t(0);
    return true;
}

// Returns the number of the symbol placed, or 0 when nothing was added.
int placesymbol(TMDIChild &w, int32_t x, int32_t y)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // Without a symbol from the palette there is nothing to place.
    if (session.inserttemplate.typ != oksymbol || session.inserttemplate.sy == nosymbol) return 0;
    takestaveat(w, x, y);
    Tstaverecord *r = cursorstave(score, session);
    if (!r) return 0;
    if (stavefull(w)) {
        w.setmode(emmusic);
        return 0;
    }
    Tedit edit(w.document(), session.currentstave);
    const uint8_t symbol = session.inserttemplate.sy;
    Tobjectrecord &o = r->objects[r->nobj + 1];
    o = session.inserttemplate;
    o.typ = oksymbol;
    o.x = int16_t(x);
    o.y = y;
    r->nobj = uint8_t(r->nobj + 1);
    selectobject(session, session.currentstave, r->nobj);
    if (symbol == multibarrest) {
        o.spare = uint16_t(askbarcount(1));
        refreshbarnumbers(score, session);
        // New bar numbers can affect other staves, so the edit grows from one stave to all of
        // them.
        edit.widen(1, score.stavecount);
    }
    edit.commit();
    return symbol;
}

bool onstavelinesymbol(uint8_t symbol)
{
    // These symbols take the height of their stave instead of the pointer's, both while moving and
    // when placed.
    return symbol == multibarrest || symbol == 224 || symbol == 225;
}

namespace {

// The symbol that follows the pointer and its tether, drawn or taken away
// (both xor); the page is left as the score draws it.
void drawsymbolpointer(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const Tobjectrecord &t = session.inserttemplate;
    if (t.typ != oksymbol || !cursorstave(score, session)) return;
    drawinsertionghost(score, session, t, session.currentstave, Tink{putativecolour, true});
    drawtether(score, session.currentstave, session.tools.dragpoint);
    // The flag flips with each xor drawing, so it tells whether the symbol is on the page; an
    // early return leaves it as it was.
    w.symbolpointershown = !w.symbolpointershown;
}

} // namespace

void hidesymbolpointer(TMDIChild &w)
{
    // Erasing redraws from the template, current stave and drag point, so callers hide the symbol
    // before changing any of them.
    if (w.symbolpointershown) drawsymbolpointer(w);
    w.symbolpointershown = false;
    w.repaintpage();
}

// The pointer's symbol changed where it stands.
void changepointersymbol(TMDIChild &w, uint8_t glyph, int rep)
{
    Tobjectrecord &t = w.session().inserttemplate;
    if (w.session().editmode != emsymbol || t.typ != oksymbol) return;
    // Remembered first because hidesymbolpointer clears the flag.
    const bool shown = w.symbolpointershown;
    hidesymbolpointer(w);
    w.session().tools.chosensymbol = glyph;
    t.sy = glyph;
    // Holds the count within a byte, so stepping down from 0 stays at 0 and stepping up stops at
    // 255.
    t.symbol.rep = uint8_t(std::clamp(rep, 0, 255));
    t.symbol.repx = int16_t(symbolglyphbounds(glyph).width());
    if (!shown) return;
    drawsymbolpointer(w);
    w.repaintpage();
}

void choosesymbol(TMDIChild &w, uint8_t glyph)
{
    currentsymbol = glyph;
    const Tobjectrecord &t = w.session().inserttemplate;
    // Choosing the glyph already in hand keeps its repetitions; a different one starts again at 0.
    changepointersymbol(w, glyph, t.typ == oksymbol && t.sy == glyph ? t.symbol.rep : 0);
}

bool repeatablesymbol(uint8_t glyph)
{
    static constexpr uint8_t repeatable[] = {37, 39, 49, 50, 51, 77, 78, 103, 104, 129, 130,
                                             131, 132, 133, 135, 136, 157, 168, 180};
    return std::find(std::begin(repeatable), std::end(repeatable), glyph) != std::end(repeatable);
}

void steprepetition(TMDIChild &w, int delta)
{
    const Tobjectrecord &t = w.session().inserttemplate;
    if (t.typ != oksymbol || !repeatablesymbol(t.sy)) return;
    changepointersymbol(w, t.sy, t.symbol.rep + delta);
}

void symboltoolmove(TMDIChild &w, bool shift, int32_t x, int32_t y)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord &t = session.inserttemplate;
    if (t.typ != oksymbol || t.sy == nosymbol || !cursorstave(score, session)) return;
    hidesymbolpointer(w);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    y = std::clamp(y, dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
    // Comes after the clamp, so a symbol that snaps to its stave takes the stave's height even
    // outside the drag limits.
    if (shift || onstavelinesymbol(t.sy)) y = cursorstave(score, session)->sy;
    w.scrollpointintoview(QPoint(x, y));
    t.x = int16_t(x);
    t.y = y;
    session.tools.dragpoint = QPoint(x, y);
    drawsymbolpointer(w);
    w.repaintpage();
}

void endsymbolplacement(TMDIChild &w, bool redraw)
{
    Tsession &session = w.session();
    // Hidden first, while the template and stave are still those the symbol was drawn with.
    hidesymbolpointer(w);
    if (redraw) w.redrawstaves(session.currentstave, session.currentstave);
    clearselection(session);
    w.setmode(emmusic);
    w.setshowhints(false);
}

void symboltoolrelease(TMDIChild &w, int button, int32_t x, int32_t y, bool shift)
{
    if (button == 1) {
        endsymbolplacement(w, true);
        return;
    }
    if (button != 0) return;
    hidesymbolpointer(w);
    if (shift || onstavelinesymbol(w.session().inserttemplate.sy)) {
        // The stave is taken before its height is read, so the symbol snaps to the stave clicked
        // and not to the one current before.
        takestaveat(w, x, y);
        if (const Tstaverecord *r = cursorstave(w.score(), w.session())) y = r->sy;
    }
    const int symbol = placesymbol(w, x, y);
    // A full stave has already put the mode back to emmusic inside placesymbol, and then there is
    // nothing left to end. Otherwise the tool stays active only if the palette asked for more than
    // one symbol.
    if (w.session().editmode == emsymbol && !symbolsmany) endsymbolplacement(w, symbol != multibarrest);
}

} // namespace sv
