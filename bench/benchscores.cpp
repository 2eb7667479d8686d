/*
 * Builds the music the benchmarks share and times the drawing of one page of it. One builder fills
 * as many staves as asked with a repeating pattern of objects, the other makes a single crowded
 * page. Constructing the dense page builds its score, makes an image of the matching size, lays
 * the score out and points the renderer at that image; draw() relies on all of this having been
 * done. The timed function draws once before its loop, then repeats the same redraw.
 */
#include "benchscores.h"

#include "../tests/support/recordbuilders.h"
#include "../tests/tools/pagesketch.h"
#include "layout/drawprep.h"
#include "model/common.h"
#include "model/presets.h"
#include "render/draw.h"
#include "render/objectdraw.h"

namespace svbench {

namespace {

// Counts the clef, key and time signature too. The beam links below are stored as uint8_t indexes,
// so this must stay below 256.
constexpr int objectsperstave = 100;

using svtest::add;
using svtest::note;

// Builds the score and returns its image size in one call, so that a member initialiser can do
// both.
QSize builtdensepage(sv::Tdocument &doc, sv::Tsession &session)
{
    builddensepage(doc, session);
    return svtool::pageimagesize(doc.score);
}

} // namespace

void buildpagesscore(sv::Tdocument &doc, sv::Tsession &session, int count)
{
    sv::resetscore(doc, session);
    sv::Tscore &score = doc.score;
    sv::initscoreoptions(score.scoreoptions);
    score.scoreoptions.description = "Benchmark score";
    score.pagesetup = {8.27, 11.69, 0.5, 0.5, 0.6, 0.6, 0, 0.3, 0.3, false, 0};
    score.scorefonts[1] = {true, "Arial", 10, 0, 0, 1};
    sv::createstavezero(score);
    for (int s = 1; s <= count; ++s) {
        sv::Tstaverecord &r = *sv::appendstave(score);
        // Staves 1 to 8 stand at 100 to 940; stave 9 starts again at 100, on page 2.
        r.sy = 100 + ((s - 1) % stavesperpage) * 120; // the page's staves top to bottom
        r.minx = 25;
        r.maxx = 720;
        r.miny = r.sy - 40;
        r.maxy = r.sy + 40;
        r.pagen = static_cast<uint16_t>(1 + (s - 1) / stavesperpage);
        r.lines = 5;
        r.join = s % 2 == 1;
        r.midiU = r.midiD = 1;
        r.sname = "Piano";
        add(r, sv::okclef, 30, r.sy).clef.clef = s % 2;
        add(r, sv::okkeysig, 50, r.sy).keysig.ks = 2;
        sv::Tobjectrecord &ts = add(r, sv::oktimesig, 65, r.sy);
        ts.timesig.top = 4;
        ts.timesig.bot = 4;
        int x = 80;
        // The number of objects so far picks the next kind, so each stave gets the same pattern.
        // The barline test comes first and wins where two match: 69 is a multiple of 23 but gives
        // a barline, which leaves texts at 23, 46 and 92.
        while (r.nobj < objectsperstave) {
            const int k = r.nobj;
            if (k % 5 == 4) {
                add(r, sv::okbarline, x, r.sy).barline.bn = static_cast<uint16_t>(k / 5);
            } else if (k % 23 == 0) {
                sv::Tobjectrecord &t = add(r, sv::okfulltext, x, r.sy);
                t.ftext.fstr = "cresc. poco a poco";
                t.ftext.ffnt = 1;
            } else if (k % 31 == 0) {
                sv::Tobjectrecord &h = add(r, sv::okhairpin, x, r.sy);
                h.hairpin.hwid = 60;
                h.hairpin.high = 8;
            } else {
                sv::Tobjectrecord &n = add(r, sv::oknote, x, r.sy);
                n.note.p = static_cast<int8_t>(k % 9 - 4);
                n.note.s = 3;
                n.note.d = static_cast<uint8_t>(3 + k % 2);
                n.note.bar = static_cast<uint16_t>(k / 5);
                // The new note is object k + 1, since k was read before it was added. With k at 10
                // and 11, notes 11 and 12 point at each other.
                if (k % 2 == 0) n.note.b_rt = static_cast<uint8_t>(k + 2);
                if (k % 2 == 1) n.note.b_lf = static_cast<uint8_t>(k);
            }
            x += 6;
        }
    }
}

void builddensepage(sv::Tdocument &doc, sv::Tsession &session)
{
    constexpr int stavesonpage = 8;
    constexpr int barsperstave = 20;
    sv::initpresets();
    sv::resetscore(doc, session);
    sv::Tscore &score = doc.score;
    sv::initscoreoptions(score.scoreoptions);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, false, 0};
    sv::createstavezero(score);
    for (int s = 1; s <= stavesonpage; ++s) {
        sv::Tstaverecord &r = *sv::appendstave(score);
        // The second system is set 40 lower: stave 4 is at 390 and stave 5 at 540, a gap of 150
        // instead of 110.
        r.sy = 60 + (s - 1) * 110 + (s > 4 ? 40 : 0);
        r.lines = 5;
        r.minx = 20;
        r.maxx = 780;
        r.pagen = 1;
        // No join after staves 4 and 8, which splits the page into two systems of four.
        r.join = s != 4 && s != 8;
        add(r, sv::okclef, 30, r.sy).clef.clef = 0;
        // A bar is 36 wide, so the last starts at 744 and its barline lands on 779, just inside
        // maxx. Ten objects a bar and the clef make 201 a stave, which still fits the uint8_t
        // links.
        for (int b = 0; b < barsperstave; ++b) {
            const int x = 60 + b * 36;
            const int shift = (b + s) % 5;
            for (int pair = 0; pair < 2; ++pair) {
                sv::Tobjectrecord &q1 = note(r, x + pair * 10, shift - 2, 4);
                // Kept before the second note is added, because nobj then moves on to that one.
                const int i1 = r.nobj;
                sv::Tobjectrecord &q2 = note(r, x + pair * 10 + 5, shift + pair, 4);
                q1.note.b_rt = uint8_t(r.nobj);
                q2.note.b_lf = uint8_t(i1);
            }
            for (int p : {-4, -2, 1}) note(r, x + 21, p + shift, 3);
            sv::Tobjectrecord &a = add(r, sv::okaccidental, x + 26, 0);
            a.acc.ap = int8_t(shift - 6);
            a.acc.atyp = 1;
            note(r, x + 29, shift - 6, 3).note.nalink = uint8_t(r.nobj - 1);
            add(r, sv::okbarline, x + 35, r.sy);
        }
    }
}

// Members are initialised in the order they are declared: held, then size, which fills held with
// the score, then image, which needs the size. Changing that order in the struct would break this.
Tdensepage::Tdensepage() : size(builtdensepage(held.doc, held.session)), image(size.width(), size.height())
{
    // Laid out as opening a score lays it out.
    sv::writebacklayout(held.score, held.session);
    sv::resetdrawstate();
    // draw() hands drawpageobjects no canvas, so the target must be set here first.
    sv::setrendertargets(&image.canvas(), nullptr, nullptr);
}

void Tdensepage::draw()
{
    // The white fill wipes the previous drawing, so each redraw starts from the same blank page.
    image.canvas().brush = sv::Brush{0xFFFFFF, sv::BrushStyle::Solid};
    image.canvas().FillRect(0, 0, image.width(), image.height());
    // As the window redraws a page: laid out, then drawn.
    const sv::Tpagelayout laid = sv::layoutpage(held.score, held.session, 1);
    sv::drawpageobjects(laid.score(), held.session, 1);
}

// The redraw after an edit: chord layouts are computed, the page is drawn.
void drawdensepage(benchmark::State &state)
{
    Tdensepage page;
    // Drawn once untimed, so that work only a first drawing needs stays out of the figure.
    page.draw();
    const int objects = page.objects();
    for (auto _ : state) {
        page.draw();
        benchmark::DoNotOptimize(page.image.image().constBits());
    }
    state.counters["objects"] = objects;
    state.SetItemsProcessed(state.iterations() * objects);
}

// Stave zero is left out, and stavecount is itself the last index.
int Tdensepage::objects() const
{
    int n = 0;
    for (int s = 1; s <= held.score.stavecount; ++s) n += held.score.staves[s]->nobj;
    return n;
}

} // namespace svbench
