// Drawing on the page image: one stave with its margin information and bar
// number, a whole page (also into the print image while rendering), and the
// partial redraws after an edit.
#include "window/mdichild.h"

#include "layout/barnumbers.h"
#include "layout/bartools.h"
#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/common.h"
#include "model/notelinks.h"
#include "model/objects.h"
#include "model/staves.h"
#include "model/systems.h"
#include "model/textmeasure.h"
#include "model/toolstate.h"
#include "model/rangequeries.h"
#include "operations/queries.h"
#include "operations/scoreservices.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "render/pagefurniture.h"
#include "render/objectdraw.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "services/textcodec.h"
#include "model/barerrors.h"
#include "window/commands_checks.h"
#include "window/windowhooks.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace sv {

namespace {

// For the page number while editing; in the preview and in print it is drawn with 0 instead.
constexpr uint32_t silver = 0xC0C0C0;

int screenwidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 1024 stands in as the width.
    return screen ? screen->size().width() : 1024;
}

uint16_t pageof(const Tscore &score, uint16_t s)
{
    // Nothing is checked here, so callers make sure first that stave s exists.
    return score.staves[s]->pagen;
}

// Debug letter "H", on the page image: over stave s, when it begins a
// system the last bar count collected, each bar's density.
void drawbardensities(const Tscore &score, uint16_t s)
{
    // The values are for the screen only and stay out of the print image.
    if (!debugoption('H') || rendertobitmap) return;
    const int32_t sy = score.staves[s]->sy;
    constexpr uint32_t magenta = 0xFF00FF;
    // The list is used from entry 1, and the count may differ from the vector's size, so both
    // limit the loop.
    for (int32_t i = 1; i <= bardensitycount && i < int32_t(bardensities.size()); ++i) {
        const Tbardensity &d = bardensities[size_t(i)];
        if (d.stave != s) continue;
        char text[32];
        // Two decimals: a density of 0.756 shows as 0.76.
        std::snprintf(text, sizeof text, "%4.2f", d.density);
        drawstavelabel(d.start + 10, sy - 30, 0, text, magenta);
    }
}

} // namespace

// The other stave drawing methods end up here. lines, connectors and objects switch their parts
// on, and kinds filters the objects only. With laid, a layout prepared by the caller is drawn;
// without it the stave is laid out here. Stave 0 has no lines or connectors but can have objects,
// as drawall uses it for the header and footer strip.
void TMDIChild::drawstavecontents(uint16_t s, uint32_t colour, const Tkindset &kinds, bool lines, bool connectors,
                                  bool objects, const Tscore *laid)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    if (!session.tools.drawingenabled || s > sc.stavecount || !sc.staves[s]) return;
    // Painted, not xored: a stave drawn over again, or only in part, keeps
    // its label as the whole page shows it.
    if (!rendertobitmap && !ispreviewmode(session)) drawstaveinfo(s, Tink{invisiblecolour, false}, invisiblecolour);
    // Debug letter "T": the page shows every object as it is drawn.
    const bool traced = debugoption('T') && session.editmode != empreview && !rendertobitmap;
    // With a layout handed in, the caches stay: drawall has cleared them before laying out the
    // page. A stave drawn by itself must not rely on what is left from before an edit.
    if (!laid) clearnotecaches(sc, s);
    const Tstaverecord &r = *sc.staves[s];
    // In print the colour passed in is ignored and 0 is used. An invisible stave gets its own line
    // colour on the screen only; its objects are still drawn with ink.
    const uint32_t ink = rendertobitmap ? 0 : colour;
    const uint32_t stavecolour = r.invisible && !rendertobitmap ? invisiblecolour : ink;
    if (s != 0 && lines) {
        if (!rendertobitmap && session.editmode != empreview) layoutstavelines(sc, s);
        drawstavelines(sc, session, r, stavecolour);
    }
    if (connectors && s != 0) {
        drawbrackettop(sc, s, ink);
        drawbracketbottom(sc, s, ink);
        drawsystemleftline(sc, s, ink);
        // The braces cover the whole system, so only its first stave draws them; drawing a page
        // stave by stave then does them once per system.
        if (beginssystem(sc, s)) {
            uint16_t first = s, last = s;
            systemextent(sc, s, first, last);
            drawbraces(sc, first, last, ink);
        }
    }
    // Not tied to any of the flags: a call with lines, connectors and objects all false still
    // draws the bar number.
    drawstavebarnumber(s, ink);
    if (lines) drawbardensities(sc, s);
    if (objects) {
        // Declared outside the if because laid points into it until the last object is drawn.
        std::optional<Tpagelayout> own;
        if (!laid) laid = &own.emplace(layoutstave(sc, session, s, kinds)).score();
        // Count and kinds come from the laid-out stave and not from r, since the index given to
        // drawobject refers to that score.
        const Tstaverecord &drawn = *laid->staves[s];
        const int n = lastobject(drawn);
        for (int i = 1; i <= n; ++i)
            if (inkinds(kinds, drawn.objects[i].typ)) {
                drawobject(*laid, session, s, i, Tink{ink, false}, false, false);
                if (traced) repaintpage();
            }
    }
    // The break markers are for editing and appear neither in print nor in the preview.
    if (!rendertobitmap && !ispreviewmode(session)) {
        if (r.pagebreak) drawpagebreakmarker(sc, session, s);
        if (r.endsec) drawsectionbreakmarker(sc, session, s);
    }
}

void TMDIChild::drawstavekinds(uint16_t s, uint32_t colour, const Tkindset &kinds)
{
    // Only the objects are filtered: lines, connectors and bar number are drawn whatever the
    // kinds.
    drawstavecontents(s, colour, kinds, true, true, true);
}

void TMDIChild::drawstave(uint16_t s, uint32_t colour)
{
    Tscore &sc = score();
    drawstavecontents(s, colour, allkinds, true, true, true);
    if (s == 0) return;
    uint16_t first = s, last = s;
    systemextent(sc, s, first, last);
    // For a stave further down the system, the barlines of the system's first stave are drawn
    // again, without its lines, connectors or other objects.
    if (s != first) drawstavecontents(first, colour, kindbit(okbarline), false, false, true);
    // Braces come last, over the staves just drawn, and in inkcolour whatever colour was passed; a
    // system of one stave gets none here.
    if (first != last) drawbraces(sc, first, last, inkcolour);
}

void TMDIChild::redrawstave(uint16_t s)
{
    drawstave(s, inkcolour);
}

void TMDIChild::drawstavebarnumber(uint16_t s, uint32_t colour)
{
    Tscore &sc = score();
    if (s == 0) return;
    const Tstaverecord &r = *sc.staves[s];
    const uint8_t type = sc.scoreoptions.barnumtype;
    int32_t x3 = 0;
    // Types 1 and 2 need the stave's showbn and a number above 1, so bar 1 is not numbered. Type 3
    // asks systemstartnumberx, which also supplies x3. With other types nothing is drawn.
    const bool shown = ((type == 1 || type == 2) && r.showbn && r.sbarn > 1) ||
                       (type == 3 && systemstartnumberx(sc, s, x3));
    if (!shown) return;
    const std::string text = std::to_string(r.sbarn);
    Canvas &page = pageimage.canvas();
    const Font font = scorefontfont(sc.scoreoptions.scorefont);
    // The page's font is swapped only to measure the text, in print as well, and has to be put
    // back before returning.
    const Font keep = page.font;
    page.font = font;
    const QSize extent = page.TextExtent(toqstring(text));
    Tbarnumberpoint off{0, 0};
    barnumberoffset(sc, s, off);
    // For type 2 the number ends at the offset point and is centred on it vertically; otherwise it
    // begins there and stands above it. With a text of 20 by 12, minx 100, sy 200 and no offset,
    // type 2 gives 80, 194 and type 1 gives 100, 188.
    const int w = type == 2 ? extent.width() : 0;
    const int h = type == 2 ? extent.height() / 2 : extent.height();
    int x = r.minx + off.x - w;
    int y = r.sy + off.y - h;
    if (type == 3) {
        // Type 3 replaces the position: x comes from systemstartnumberx, and the number stands two
        // stave spaces above the stave, 3 higher with a box. With a spacing of 4, sy 200 and
        // height 12, y is 180, or 177 boxed.
        x = x3 - w;
        y = r.sy - 2 * stavespacing(sc, s) - h - (sc.scoreoptions.boxedbarnums ? 3 : 0);
    }
    // When the stave above is joined to this one the number moves right by 3, or 5 with a box. The
    // test for s > 1 comes first, so that s - 1 is a real stave.
    if (type == 1 && s > 1 && sc.staves[s - 1] && sc.staves[s - 1]->join) x += sc.scoreoptions.boxedbarnums ? 5 : 3;
    // Position and size are in screen page units in both cases; for print the scale of 3 is
    // applied while drawing.
    if (rendertobitmap) drawscaledtext(*rendercanvas(), text, font, x, y, Tink{colour, false}, 3.0f, false);
    else drawscaledtext(page, text, font, x, y, Tink{colour, false}, 1.0f, false);
    if (sc.scoreoptions.boxedbarnums) {
        // The box starts 2 left of the text and is one blank wider than it. With a text of 20 and
        // a blank of 4 it runs from x - 2 to x + 22, leaving 2 on either side.
        const int x1 = x - 2;
        const int width = extent.width() + page.TextWidth(QStringLiteral(" "));
        drawrectangle(x1, y, x1 + width, y + extent.height(), 1, Tink{colour, false});
    }
    page.font = keep;
}

void TMDIChild::drawstaveinfo(uint16_t s, Tink ink, uint32_t shade)
{
    Tscore &sc = score();
    // Bit 0 of screenmarks switches these labels. The other conditions are tested here too, so a
    // direct call cannot put a label into print or preview.
    if (!(screenmarks & 1) || ispreviewmode(session()) || rendertobitmap || s == 0) return;
    const Tstaverecord &r = *sc.staves[s];
    Canvas &page = pageimage.canvas();
    const int x = r.minx + 2, y = r.sy - doublestavespacing(sc, s) - 29;
    Font big{"Arial", 10, 0, 1, ink.colour};
    // A TAB stave is named after its music stave with " (TAB)" added, and the
    // mark after the name says TAB again: the name is shown without it.
    std::string name = r.sname.str();
    const bool tab = r.stype >= 2 && r.stype <= 4;
    // The suffix is 6 characters long, and ends_with ensures that the name has them. A name that
    // is nothing but the suffix becomes empty and is then shown as "(Unnamed)".
    if (tab && name.ends_with(" (TAB)")) name.resize(name.size() - 6);
    if (name.empty()) name = "(Unnamed)";
    drawscaledtext(page, name, big, x, y, ink, 1.0f, false);
    const Font keep = page.font;
    page.font = big;
    // The width of an extra "I" serves as the gap between the name and the mark after it.
    const int x2 = x + page.TextWidth(toqstring(name + "I"));
    const int bigh = page.TextHeight(QStringLiteral("M"));
    Font italic{"Arial", 8, fsItalic, 1, shade};
    page.font = italic;
    // The smaller font is lowered by the difference in height so that both texts end at the same
    // level: heights of 16 and 13 move it down by 3.
    const int y2 = y + (bigh - page.TextHeight(QStringLiteral("M")));
    page.font = keep;
    std::string second;
    switch (r.stype) {
    case 1: second = "Drum kit"; break;
    case 2:
    case 3:
    case 4: second = "TAB"; break;
    case 0:
        // The second instrument is added only when it differs, as in "Piano /Flute". If the first
        // has no name, the whole mark is dropped, even when the second has one.
        second = instrumentname(sc, r.midiU);
        if (r.midiD != r.midiU) second += " /" + instrumentname(sc, r.midiD);
        if (instrumentname(sc, r.midiU).empty()) second.clear();
        break;
    default: second = name; break;
    }
    if (!second.empty())
        drawscaledtext(page, "(" + second + ")", italic, x2, y2, Tink{shade, ink.xorflag}, 1.0f, false);
    if (r.xpose != 0) {
        const int tx = trebleclefoffset(sc, s, 30) + r.minx + 8, ty = r.sy + 2 * stavespacing(sc, s);
        const int amount = std::abs(int(r.xpose));
        // One character of the Symbol font gives the direction, followed by the number of
        // semitones. An xpose of -3 gives 0xAF and "3"; exactly 12 either way has a character of
        // its own, in bold and without a number.
        std::string mark(1, char(r.xpose == -12 ? 0xDF : r.xpose == 12 ? 0xDD : r.xpose < 0 ? 0xAF : 0xAD));
        if (amount != 12) mark += std::to_string(amount);
        const Font symbol{"Symbol", 10, amount == 12 ? fsBold : 0, SYMBOL_CHARSET, shade};
        drawscaledtext(page, mark, symbol, tx, ty, Tink{shade, ink.xorflag}, 1.0f, false);
    }
}

// Clears the target image, prepares all staves of the page, lays them out together and then draws
// each from that layout. While rendertobitmap is set the target is a print image, and cursor,
// focus and repaints are left out. Strip mode draws only stave 0 and returns early.
void TMDIChild::drawall(uint16_t page)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    if (!session.tools.drawingenabled) return;
    if (const uint8_t strip = stripmode()) {
        // The strip is the margin itself: its texts stand where they were
        // typed, not where the printed page puts them.
        clearpreview(pageimage.canvas());
        drawstavecontents(0, inkcolour, kindbit(strip == emhead ? okheadertext : okfootertext), false, false, true);
        repaintpage();
        return;
    }
    if (!rendertobitmap) ++pagesdrawn;
    // Kept so that the current stave can be set again once the page is drawn.
    const uint16_t keep = session.currentstave;
    const bool preview = ispreviewmode(session);
    // The page is drawn afresh from the score and the marks' state: a cursor
    // shown before is shown again, once.
    const bool hadcursor =
        cursorshown && !rendertobitmap && isstave(sc, session.currentstave) && pageof(sc, session.currentstave) == page;
    if (rendertobitmap) {
        Canvas &c = usedib ? printimagebitmap.canvas() : printimage.canvas();
        clearrect(c, QRect(0, 0, printimage.width(), printimage.height()));
        drawpagenumber(sc, page, sc.scoreoptions, printimage.width(), printimage.height(), 3, c, 0);
    } else {
        clearpreview(pageimage.canvas());
        drawpagenumber(sc, page, sc.scoreoptions, pageimage.width(), pageimage.height(), 1, pageimage.canvas(),
                       preview ? 0 : silver);
        // Clearing the image has wiped the cursor, so the flag must say so before showeditcursor
        // is called at the end.
        cursorshown = false;
    }
    // Page 0 has its own colour while editing; in preview and print it is drawn like any other
    // page.
    const uint32_t colour = page == 0 && !rendertobitmap && !preview ? universalcolour : inkcolour;
    uint16_t first = 0, last = 0;
    // All staves are prepared before any is laid out, because the layout below covers first to
    // last in one go. On a page without staves both stay 0.
    for (uint16_t s = 1; s <= sc.stavecount; ++s)
        if (sc.staves[s] && pageof(sc, s) == page) {
            clearnotecaches(sc, s);
            if (!rendertobitmap && session.editmode != empreview) layoutstavelines(sc, s);
            if (!first) first = s;
            last = s;
        }
    // Holds the print layout for as long as laid refers to it. On the screen laid refers to the
    // window's own kept layout instead.
    std::optional<Tpagelayout> printed;
    const Tpagelayout &laid =
        rendertobitmap ? printed.emplace(layoutstaves(sc, session, first, last)) : shownpagelayout(first, last);
    for (int s = 1; s <= sc.stavecount; ++s) {
        if (!sc.staves[s] || pageof(sc, uint16_t(s)) != page) continue;
        drawstavecontents(uint16_t(s), colour, allkinds, true, true, true, &laid.score());
        if (!rendertobitmap && !preview) repaintpage(); // the page builds up stave by stave
        if (rendertobitmap && !exportingpicture) {
            ++printstavesdone;
            // At least 1, so an unset total does not divide by 0. The count runs on from page to
            // page: 5 of 20 staves reports 25.
            const int32_t total = std::max<int32_t>(1, printstavetotal);
            framehooks().setprintprogress(int32_t(roundeven(100.0 * printstavesdone / total)));
            // Cancelling ends the stave loop only; the steps after it still run for this page.
            if (framehooks().printcancelled()) break;
        }
    }
    if (preview) {
        // White-outs cover what all staves drew (laid out with them); front
        // objects then stand over them.
        for (int s = 1; s <= sc.stavecount; ++s)
            if (sc.staves[s] && pageof(sc, uint16_t(s)) == page) drawwhiteouts(laid.score(), session, uint16_t(s));
        for (int s = 1; s <= sc.stavecount; ++s)
            if (sc.staves[s] && pageof(sc, uint16_t(s)) == page) drawfrontobjects(laid.score(), session, uint16_t(s));
    }
    // Pages count from the score's start page: page 1 with startpage 5 is passed as 5.
    if (rendertobitmap) drawheaderfooter(sc, session, page + sc.scoreoptions.startpage - 1);
    else if (page == 0 && !preview) drawheaderfooterhelp(sc, pageimage.canvas(), screenwidth());
    if (!preview) {
        setcurrentstave(keep, true);
        // The focus highlight belongs to the screen, never to a printed page.
        if (!rendertobitmap) {
            if (session.focusstave >= 0) showfocusobject(Tink{editcolour, false}, false);
            if (hadcursor) showeditcursor(true, false);
        }
    }
    // During a block move or copy the status line keeps showing the target stave; otherwise the
    // usual text returns, except in the preview.
    if (session.editmode == emblockmove || session.editmode == emblockcopy)
        framehooks().showtargetstatus(session.block.targetfirststave);
    else if (!preview) uihooks().showstatusline();
    if (!preview) updatenavigationactions();
    // The page has been drawn without column lines, so the flag must not claim that they are still
    // there.
    columnlinesshown = false;
    if (!rendertobitmap) repaintpage();
}

const Tpagelayout &TMDIChild::shownpagelayout(uint16_t first, uint16_t last)
{
    // The result refers to what laidpage holds, so use it before asking for another range, which
    // may replace it.
    return laidpage.of(score(), session(), first, last);
}

void TMDIChild::redrawstavearea(uint16_t s, int32_t reach)
{
    Tscore &sc = score();
    if (s < 1 || s > sc.stavecount || !sc.staves[s]) return;
    const uint16_t page = pageof(sc, s);
    // Calculated as int, so a reach beyond the first stave does not wrap round: stave 2 with a
    // reach of 3 gives -1, which the first stave of the page then replaces.
    const uint16_t lo = uint16_t(std::max<int>(firststaveonpage(sc, page), s - reach));
    const uint16_t hi = uint16_t(std::min<int>(laststaveonpage(sc, page), s + reach));
    // An erase that takes the cursor's stave also clears its shown mark.
    erasestaves(lo, hi);
    redrawstaves(lo, hi);
    redrawsystemconnectors(sc, s);
    showeditcursor(true, true);
    repaintpage();
}

// Redraws just those systems on the shown page that hold a selected object. Staves are marked
// first, then erased and drawn in runs, so that a stave with many selected objects is drawn once.
void TMDIChild::redrawchanged()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    const uint16_t page = uint16_t(shownpage);
    const uint16_t first = firststaveonpage(sc, page), last = laststaveonpage(sc, page);
    // The page has no staves, so there is nothing to draw.
    if (first == 0 || last < first) return;
    // More than 256 staves would not fit the marks below, so the whole page is drawn instead.
    if (last - first >= 256) {
        drawall(page);
        return;
    }
    // Two bits more than the positions need, so that looking at j - 1 and j + 1 stays in range for
    // j of 1 and 256; those two are never set.
    std::bitset<258> marked; // page-relative positions 1..256
    for (int k = 1; k <= session.selectioncount && k < int(session.selection.size()); ++k) {
        const uint16_t s = session.selection[k].stave;
        if (s < first || s > last) continue;
        uint16_t sf = s, sl = s;
        systemextent(sc, s, sf, sl);
        // The whole system is marked, not just the stave with the object, but only as far as it
        // lies on this page.
        for (uint16_t t = sf; t <= sl; ++t)
            if (t >= first && t <= last) marked[t - first + 1] = true;
    }
    const int32_t keep = session.selectioncount;
    // The staves are drawn as if nothing were selected; the count is put back at the end, so the
    // selection survives.
    session.selectioncount = 0;
    int start = 0;
    for (int j = 1; j <= 256; ++j) {
        if (!marked[j]) continue;
        if (!marked[j - 1]) start = j;
        // A run ends where the next position is unmarked. With first 11 and positions 2 to 4
        // marked, staves 12 to 14 are erased and drawn in one go.
        if (!marked[j + 1]) {
            erasestaves(uint16_t(start + first - 1), uint16_t(j + first - 1));
            redrawstaves(uint16_t(start + first - 1), uint16_t(j + first - 1));
        }
    }
    // Each system's braces once.
    for (uint16_t k = first; k <= last; ++k) {
        if (!marked[k - first + 1]) continue;
        uint16_t sf = k, sl = k;
        systemextent(sc, k, sf, sl);
        drawbraces(sc, sf, sl, inkcolour);
        // Taking the system's marks away keeps its other staves from drawing the same braces
        // again.
        for (uint16_t t = sf; t <= sl; ++t)
            if (t >= first && t <= last) marked[t - first + 1] = false;
    }
    session.selectioncount = keep;
    repaintpage();
}

// Draws the stave above or below again when a note on s is flagged as beamed in that direction,
// since such a beam reaches beyond its own stave.
void TMDIChild::redrawbeamneighbours(uint16_t s, uint32_t colour)
{
    Tscore &sc = score();
    if (s < 1 || s > sc.stavecount || !sc.staves[s]) return;
    const Tstaverecord &r = *sc.staves[s];
    bool up = false, down = false;
    for (int i = 1; i <= r.nobj; ++i) {
        const Tobjectrecord &o = r.objects[i];
        // Rests are passed over, whatever their beam flags say.
        if (o.typ != oknote || o.note.rest) continue;
        up = up || o.note.b_bup || o.note.boup;
        down = down || o.note.b_bdn || o.note.bodn;
    }
    const uint16_t page = pageof(sc, s);
    // The neighbour must be on the same page; the first stave has none above it and the last none
    // below.
    if (up && s != firststaveonpage(sc, page)) drawstave(uint16_t(s - 1), colour);
    if (down && s != laststaveonpage(sc, page)) drawstave(uint16_t(s + 1), colour);
}

} // namespace sv

namespace sv {

void TMDIChild::drawbarcheckmarks(bool flag)
{
    Tscore &sc = score();
    // The marks cover what the check counted as one part: a stave alone,
    // a brace group, or (no choice made yet) the staves' own grouping.
    barcheckgrouping = problembargrouping == 0 || problembargrouping == 1 ? uint8_t(problembargrouping) : 3;
    for (std::size_t i = 1; i < midievents.size(); ++i) {
        const Tbarerror &e = midievents[i];
        // The list may name a stave that no longer exists, so isstave is asked before the record
        // is read. Entries on other pages are skipped.
        if (!isstave(sc, e.stave) || sc.staves[e.stave]->pagen != shownpage) continue;
        // A bar lies between two barlines, so an error in bar 5 is marked from 4 to 5.
        drawbarcheckmark(sc, session(), e.stave, e.bar - 1, e.bar, flag);
    }
    repaintpage();
}

} // namespace sv
