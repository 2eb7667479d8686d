#include "../tools/pagesketch.h"
#include "../tools/scoreread.h"
#include "layout/drawprep.h"
#include "model/notelinks.h"
#include "render/curvedraw.h"
#include "render/editmarks.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "renderfixture.h"

#include <cmath>
#include <memory>

using namespace sv;
using sv::test::RenderTest;

namespace {

class RenderAudit2 : public RenderTest {
protected:
    static int inkincolumn(Bitmap &b, int x)
    {
        int n = 0;
        for (int y = 0; y < b.height(); ++y) n += b.canvas().pixel(x, y) != 0xFFFFFF;
        return n;
    }
};

} // namespace

// A flat curve's middle is stretched across the page: its thickness must
// still fill every column there, on screen and in the print bitmap.
TEST_F(RenderAudit2, AFlatCurveKeepsItsThicknessAcrossItsStretchedMiddle)
{
    const Tcurvepointi points[] = {{40, 120}, {140, 80}, {240, 120}};
    const int depth = 6;
    struct Case {
        const char *where;
        bool rendering;
    };
    for (const Case &c : {Case{"screen", false}, Case{"print", true}}) {
        Bitmap &b = c.rendering ? print : page;
        fill(b, 0xFFFFFF);
        if (c.rendering) {
            startrendering(0);
            drawcurve(points, 3, 3 * depth, false, false, true, 90, 90);
        } else {
            drawcurvescreen(points, 3, depth, 90, 90, true, false, false, Tink{0, false});
        }
        const int scale = c.rendering ? 3 : 1, t = c.rendering ? 3 * depth - 1 : depth;
        // Within the middle third the taper keeps at least 0.86 of the depth.
        const int least = static_cast<int>(std::floor(t * (1 - 2 * std::pow(1.0 / 6, 1.5))));
        int thin = 0;
        for (int x = scale * 40 + scale * 200 / 3; x <= scale * 240 - scale * 200 / 3; ++x)
            thin += inkincolumn(b, x) < least;
        EXPECT_EQ(thin, 0) << c.where;
        rendertobitmap = false;
    }
}

namespace {

// A fixture score opened as the program opens it, its page drawn on a page
// image of its own size.
class FocusMarks : public RenderTest {
protected:
    std::unique_ptr<Bitmap> image;

    bool openandshow(const std::string &name, int pageno)
    {
        if (!svtool::openscore(doc, session, SV_FIXTURES "/" + name)) return false;
        const QSize size = svtool::pageimagesize(score);
        image = std::make_unique<Bitmap>(size.width(), size.height());
        fill(*image, 0xFFFFFF);
        setrendertargets(&image->canvas(), &print.canvas(), nullptr);
        layoutpage(score, pageno);
        const Tpagelayout laid = layoutpage(score, session, pageno);
        drawpageobjects(laid.score(), session, pageno);
        return true;
    }
    int countin(const QRect &r, uint32_t colour) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += image->canvas().pixel(x, y) == colour;
        return n;
    }
};

} // namespace

// Three staves; on the top one a note tied to the next and a beam of three
// semiquavers. The focus highlight of the beam's first note shows the whole
// beam in the Edit colour and gives it back in ink; erasing the focus for an
// edit takes the beam off, and a tied note's partner with it, so that no
// stale beam or note stays when the note changes.
TEST_F(FocusMarks, AFocusedNoteCarriesItsBeamAndTiedNoteWithIt)
{
    ASSERT_TRUE(openandshow("trio-treble-alto-bass-d-major-plain.svq", 1));
    const Tpagelayout page = layoutpage(score, session, 1);
    const Tstaverecord &r = *page.score().staves[1];
    int first = 0, tied = 0;
    for (int i = 1; i <= r.nobj && !(first && tied); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != oknote || o.note.rest) continue;
        if (!first && o.note.b_rt && !o.note.b_lf) first = i;
        if (!tied && o.note.t_rt && o.note.t_rt < 255) tied = i;
    }
    ASSERT_TRUE(first && tied);
    int last = first;
    int32_t low = r.objects[first].note.stemendy, high = low;
    while (r.objects[last].note.b_rt) {
        last = r.objects[last].note.b_rt;
        low = std::min(low, r.objects[last].note.stemendy);
        high = std::max(high, r.objects[last].note.stemendy);
    }
    ASSERT_NE(last, first);
    // Between the beam's outer stems, beyond the stave's lines.
    const bool down = r.objects[first].note.stemendy > r.sy;
    const int top = down ? std::max(low - 10, r.sy + 18) : low - 10;
    const int bottom = down ? high + 10 : std::min(high + 10, r.sy - 18);
    const QRect beam(QPoint(r.objects[first].note.stemstartx + 2, top),
                     QPoint(r.objects[last].note.stemstartx - 2, bottom));
    ASSERT_GT(countin(beam, inkcolour), 20) << "the beam as the page shows it";
    const Tobjectrecord &partner = r.objects[r.objects[tied].note.t_rt];
    const QRect head(partner.note.headx - 3, partner.y - 2, 5, 3);
    ASSERT_EQ(countin(head, inkcolour), head.width() * head.height()) << "the tied note's head";

    session.focusstave = 1;
    const auto focus = [&](int k, uint32_t colour, bool erase) {
        session.focusobject = k;
        const Tpagelayout laid = layoutfocus(score, session);
        redrawfocusobject(laid.score(), session, Tink{colour, false}, erase);
    };
    focus(first, editcolour, false);
    EXPECT_GT(countin(beam, editcolour), 20) << "the beam in the Edit colour";
    focus(first, inkcolour, false);
    EXPECT_EQ(countin(beam, editcolour), 0) << "the beam back in ink";
    EXPECT_GT(countin(beam, inkcolour), 20);
    focus(first, papercolour, true);
    EXPECT_EQ(countin(beam, inkcolour), 0) << "the beam erased with its note";
    focus(tied, papercolour, true);
    EXPECT_EQ(countin(head, inkcolour), 0) << "the tied note erased with its partner";
    focus(tied, editcolour, false);
    EXPECT_EQ(countin(head, inkcolour), head.width() * head.height()) << "the tied note back in ink";
}

// A beamed quaver of a song shown in the Edit colour as the focus in the
// Music mode carries that colour up its stem to the beam, but not while it
// is open for editing under the pointer.
TEST_F(FocusMarks, AClosedFocusNoteShowsItsStemToTheBeamInItsColour)
{
    for (const bool open : {false, true}) {
        ASSERT_TRUE(openandshow("song-six-eight-dotted-tempo-lyrics-slurs-endings-plain.svq", 1));
        const Tpagelayout page = layoutpage(score, session, 1);
        const Tscore &laid = page.score();
        uint16_t s = 0;
        int k = 0;
        for (int t = 1; t <= laid.stavecount && !k; ++t)
            for (int i = 1; i <= laid.staves[t]->nobj && !k; ++i) {
                const Tnotedata &n = laid.staves[t]->objects[i].note;
                if (laid.staves[t]->objects[i].typ == oknote && !n.rest && (n.b_lf || n.b_rt) && n.stemendnote &&
                    (n.beamlinex || n.beamliney) && std::abs(n.beamliney - n.stemstarty) >= 24) {
                    s = uint16_t(t);
                    k = i;
                }
            }
        ASSERT_NE(k, 0) << "a beamed note with a long stem";
        const Tnotedata &n = laid.staves[s]->objects[k].note;
        // The stem's middle, clear of the head and of the beam.
        const int top = std::min(n.stemstarty, n.beamliney) + 8, bottom = std::max(n.stemstarty, n.beamliney) - 8;
        const QRect stem(QPoint(std::min(n.stemstartx, n.beamlinex) - 1, top),
                         QPoint(std::max(n.stemstartx, n.beamlinex) + 1, bottom));
        ASSERT_EQ(countin(stem, editcolour), 0);
        session.editmode = emmusic;
        session.focusstave = s;
        session.focusobject = k;
        session.focusopen = open;
        drawnote(laid, session, s, k, Tink{editcolour, false});
        if (open) EXPECT_EQ(countin(stem, editcolour), 0) << "open for editing";
        else EXPECT_GE(countin(stem, editcolour), stem.height()) << "the stem in the Edit colour";
        session.editmode = emnothing;
        session.focusopen = false;
    }
}

// The cursor's sample is drawn as the page draws the cursor, in not-xor
// mode: on a grey ground every shape shows in the inverse of the ground
// combined with its colour, but for the I-beam's first bar, which is copied.
TEST_F(RenderAudit2, CursorSampleStrokesCombineWithTheirGround)
{
    const uint32_t ground = 0xC0C0C0, colour = 0x0000FF;
    const uint32_t combined = ~(colour ^ ground) & 0xFFFFFF;
    const struct {
        int shape;
        QPoint at; // a pixel of a stroke away from any crossing
        uint32_t want;
    } cases[] = {
        {0, {45, 25}, colour},    // the top bar, copied
        {0, {50, 50}, combined},  // the stem
        {0, {45, 75}, combined},  // the bottom bar
        {1, {36, 50}, combined},  // the box's left side
        {2, {38, 71}, combined},  // a corner stroke
    };
    for (const auto &c : cases) {
        fill(page, ground);
        drawcursorpreview(page.canvas(), 50, 50, c.shape, 1, colour);
        EXPECT_EQ(page.canvas().pixel(c.at.x(), c.at.y()), c.want) << "shape " << c.shape << " at " << c.at.x()
                                                                    << "," << c.at.y();
    }
}

// A bracket over three staves: its tips turn off the thick line at the top
// stave's top line and the bottom stave's bottom line and reach beyond them,
// on screen and in print; nothing else of them stands by the staves.
TEST_F(RenderAudit2, ABracketsTipsTurnOffItsEnds)
{
    for (int s = 2; s <= 3; ++s) appendstave(score);
    for (int s = 1; s <= 3; ++s) {
        Tstaverecord &r = *score.staves[s];
        r.sy = 50 * s;
        r.lines = 5;
        r.minx = 40;
        r.maxx = 250;
        r.bracket = true;
        r.brackdown = s < 3;
    }
    const int top = 50 - 16, bottom = 150 + 16;
    for (const bool rendering : {false, true}) {
        rendertobitmap = rendering;
        Bitmap &b = rendering ? print : page;
        const int k = rendering ? 3 : 1;
        fill(b, 0xFFFFFF);
        drawsystemconnectors(score, 1, 3);
        const auto ink = [&](int x1, int y1, int x2, int y2) {
            int n = 0;
            for (int y = k * y1; y <= k * y2; ++y)
                for (int x = k * x1; x <= k * x2; ++x) n += b.canvas().pixel(x, y) != 0xFFFFFF;
            return n;
        };
        EXPECT_GT(ink(40, top - 12, 50, top - 2), 0) << "top tip, rendering " << rendering;
        EXPECT_GT(ink(40, bottom + 2, 50, bottom + 12), 0) << "bottom tip, rendering " << rendering;
        // Only the lines at the staves' left end join them between the tips.
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(ink(42, 50 * s - 10, 60, 50 * s + 10), 0) << "stave " << s << ", rendering " << rendering;
        EXPECT_EQ(ink(10, top - 30, 31, bottom + 30), 0) << "left of the line, rendering " << rendering;
    }
    rendertobitmap = false;
}

// The page number is written in the font the user keeps for page numbers
// (a favourite font whose title names them), else the default text font;
// the score's own first font has nothing to do with it.
TEST_F(RenderAudit2, ThePageNumberTakesThePageNumberFont)
{
    Tscoreoptions o = score.scoreoptions;
    o.withpn = o.pnpg1 = true;
    o.pnpos = 0;
    o.pnstyle = 0;
    o.startpage = 8;
    const Tscorefont keep = defaultfont;
    score.scorefonts[0] = defaultfont;
    score.scorefonts[0].size = 36;
    score.scorefonts[0].assigned = true;
    const auto height = [&] {
        fill(page, 0xFFFFFF);
        drawpagenumber(score, 1, o, 300, 200, 1, page.canvas(), 0);
        return inkbox(page).height();
    };
    defaultfont.size = 10;
    const int plain = height();
    favouritefonts[3].title = "Page numbers";
    favouritefonts[3].font = defaultfont;
    favouritefonts[3].font.size = 24;
    const int favourite = height();
    favouritefonts[3] = Tfavouritefont{};
    defaultfont.size = 20;
    const int larger = height();
    EXPECT_GT(favourite, plain * 3 / 2) << "the favourite page-number font";
    EXPECT_GT(larger, plain * 3 / 2) << "the default text font";
    EXPECT_LT(larger, favourite * 11 / 10);
    defaultfont = keep;
}

// While it is dragged in the Edit mode a line or a hairpin shows as plain
// one-unit strokes from its point, whatever its style and thickness.
TEST_F(RenderAudit2, ADraggedLineOrHairpinIsDrawnAsOneUnitStrokes)
{
    Tstaverecord &r = *score.staves[1];
    r.nobj = 1;
    Tobjectrecord &o = r.objects[1];
    session.editmode = emedit;
    session.currentstave = 1;
    session.editobject = 1;
    const struct {
        const char *what;
        Tobjectkind kind;
        int most; // ink in one column
    } cases[] = {{"line", okline, 2}, {"hairpin", okhairpin, 4}};
    for (const auto &c : cases) {
        initobjectkind(o, c.kind);
        o.x = 50;
        o.y = 100;
        if (c.kind == okline) {
            o.line.relx = 150;
            o.line.rely = 40;
            o.line.ldep = 5;
            o.line.ltyp = 1;
        } else {
            o.hairpin.hwid = 150;
            o.hairpin.high = 20;
            o.hairpin.deep = 5;
        }
        fill(page, 0xFFFFFF);
        drawdraggedobject(score, session, Tink{editcolour, false});
        int fewest = 1000, most = 0;
        for (int x = 60; x < 198; ++x) {
            int n = 0;
            for (int y = 0; y < page.height(); ++y) n += page.canvas().pixel(x, y) != 0xFFFFFF;
            fewest = std::min(fewest, n);
            most = std::max(most, n);
        }
        EXPECT_GE(fewest, c.most / 2) << c.what << ": no gaps";
        EXPECT_LE(most, c.most) << c.what << ": one unit thick";
    }
}
