/*
 * Pixel tests for score drawing: they build small scores by hand, draw them and check the ink that
 * results. Objects are added to a stave, layoutobject or a sibling makes a laid-out score, and the
 * draw call reads that score and paints either the screen canvas or the print bitmap, which has 3
 * pixels to a page unit. The tests then probe boxes for ink and colour, or compare whole images
 * with glyphs placed by hand. Render targets, edit mode and rendertobitmap are shared state, so
 * they must be set before the draw they are meant to affect.
 */
#include "layout/drawprep.h"
#include "model/chordlayout.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/session.h"
#include "operations/textstorage.h"
#include "services/scorefont.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "renderfixture.h"

#include <set>

using namespace sv;
using sv::test::RenderTest;

namespace {

// TEST_F derives a class from this one for each test, so the helpers are protected rather than
// private, and a test starts with a newly built fixture object.
class ObjectDraw : public RenderTest {
protected:
    // Staves count from 1, and the default argument picks the first one, which nearly all the
    // single-stave tests use.
    Tstaverecord &st(int s = 1) { return *score.staves[s]; }
    Tobjectrecord &add(uint8_t kind, int x, int y, int s = 1)
    {
        // The count is raised before it is used as an index, so objects are numbered from 1 and
        // the new count is the new object's number. Tests pass that number to layoutobject and
        // drawobject. Some write through a returned reference after further adds, so the object
        // storage must not move when a stave grows.
        Tobjectrecord &o = st(s).objects[++st(s).nobj];
        initobjectkind(o, kind);
        o.x = int16_t(x);
        o.y = y;
        return o;
    }
    Tobjectrecord &addnote(int x, int p, uint8_t d, uint8_t stem)
    {
        // Position p counts half spaces of 4 units upwards from the stave's sy, while y grows
        // downwards, hence the minus sign. With sy at 100, p = 4 gives y = 84 and p = -6 gives y =
        // 124.
        Tobjectrecord &o = add(oknote, x, st().sy - 4 * p);
        o.note.p = int8_t(p);
        o.note.d = d;
        o.note.s = stem;
        o.note.naccid = int8_t(naccidnone);
        return o;
    }
    // Colours of the pixels of a box, white left out.
    std::set<uint32_t> colours(int x1, int y1, int x2, int y2)
    {
        // Comparing the set with a single colour proves two things at once: the box has ink, and
        // no second colour is in it. An empty set means the box is blank. Both corners belong to
        // the box.
        std::set<uint32_t> c;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (page.canvas().pixel(x, y) != 0xFFFFFF) c.insert(page.canvas().pixel(x, y));
        return c;
    }
    int inkin(Bitmap &b, QRect r)
    {
        // QRect's right() and bottom() are the last pixels inside, so the loops run up to and
        // including them. A box of height 1 therefore counts the ink of exactly one pixel row.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += b.canvas().pixel(x, y) != 0xFFFFFF;
        return n;
    }
};

TEST_F(ObjectDraw, FlagGlyphsBySizeDirectionAndDuration)
{
    // A stem value of 0 points up and 1 points down. The full-size flags follow 28 + 2 * (d - 4) +
    // stem: d = 5 with stem 1 gives 31, and d = 7 with stem 0 gives 34. Durations below 4, a stem
    // value of 2 and the upward quaver of size 5 must give nosymbol.
    struct Case {
        uint8_t nsize, stem, d, glyph;
    } cases[] = {{0, 0, 4, 28}, {0, 0, 7, 34}, {0, 1, 5, 31}, {1, 0, 6, 63}, {1, 1, 7, 96},
                 {5, 0, 4, nosymbol}, {5, 1, 5, 62}, {0, 0, 3, nosymbol}, {0, 2, 4, nosymbol}};
    for (const Case &c : cases) {
        Tnotedata n{};
        n.nsize = c.nsize;
        n.s = c.stem;
        n.d = c.d;
        // The streamed size, stem and duration identify the failing row. They are cast to int
        // because uint8_t would print as a character.
        EXPECT_EQ(flagglyph(n), c.glyph) << int(c.nsize) << " " << int(c.stem) << " " << int(c.d);
    }
}

TEST_F(ObjectDraw, NoteDrawsHeadStemAndFlagAgainstTheStem)
{
    addnote(100, 0, 4, 0);  // quaver, stem up
    addnote(200, 0, 3, 0);  // crotchet, stem up
    // The layouts are kept in named variables because q and c below refer to notes inside them.
    // Stem coordinates are read from the laid-out copy, not from the notes that were added.
    const Tpagelayout quaver = layoutobject(score, session, 1, 1), crotchet = layoutobject(score, session, 1, 2);
    drawobject(quaver.score(), session, 1, 1, Tink{inkcolour, false}, false, false);
    drawobject(crotchet.score(), session, 1, 2, Tink{inkcolour, false}, false, false);
    const Tnotedata &q = quaver.score().staves[1]->objects[1].note, &c = crotchet.score().staves[1]->objects[2].note;
    // The stem coordinates mean something only once the note is validated, and an upward stem must
    // end at a smaller y than it starts. Both are asserted, since otherwise the loop below could
    // run zero times and pass without testing anything.
    ASSERT_TRUE(q.validated);
    ASSERT_LT(q.stemendy, q.stemstarty);
    // The stem runs from the head to its end.
    for (int y = q.stemendy + 1; y < q.stemstarty - 1; ++y) EXPECT_NE(page.canvas().pixel(q.stemstartx, y), 0xFFFFFFu) << y;
    // The head touches the stem: ink just left of the stem base.
    EXPECT_GT(inkin(page, QRect(q.stemstartx - 4, q.stemstarty - 4, 4, 6)), 4);
    // The quaver has a flag right of the stem's top; the crotchet none.
    const QRect flag(q.stemstartx + 1, q.stemendy, 8, 14), none(c.stemstartx + 1, c.stemendy, 8, 14);
    EXPECT_GT(inkin(page, flag), 5);
    EXPECT_EQ(inkin(page, none), 0);
}

TEST_F(ObjectDraw, StemTremoloDrawsOneBandPerStroke)
{
    for (int bars : {1, 3}) {
        fill(page, 0xFFFFFF);
        // Emptying the stave makes the next note object 1 again, so the fixed object number in the
        // layout and draw calls holds for both passes. The page is cleared too, or strokes of the
        // first pass would be counted in the second.
        st().nobj = 0;
        Tobjectrecord &o = addnote(100, 0, 3, 0);
        o.note.strem = true;
        o.note.tbars = uint8_t(bars);
        const Tpagelayout laid = layoutobject(score, session, 1, 1);
        drawobject(laid.score(), session, 1, 1, Tink{inkcolour, false}, false, false);
        // Bands cross the column right of the stem: count the runs of ink.
        // Right of the stem, clear of the head.
        const int x = laid.score().staves[1]->objects[1].note.stemstartx + 1;
        int runs = 0;
        bool in = false;
        for (int y = 0; y < page.height(); ++y) {
            const bool ink = page.canvas().pixel(x, y) != 0xFFFFFF;
            // A run starts where an ink pixel follows a white one, so a thick band still counts
            // once. Three strokes with white between them give three such starts, whatever their
            // thickness.
            runs += ink && !in;
            in = ink;
        }
        EXPECT_EQ(runs, bars);
    }
}

TEST_F(ObjectDraw, ColourRulesOnScreenAndInTheBitmap)
{
    Tobjectrecord &plain = add(oksymbol, 40, 100);
    plain.sy = 25;
    Tobjectrecord &hidden = add(oksymbol, 100, 100);
    hidden.sy = 25;
    hidden.gaset = gainvisible;
    Tobjectrecord &global = add(oksymbol, 160, 100);
    global.sy = 25;
    global.gaset = gaglobal;
    Tobjectrecord &chosen = add(oksymbol, 220, 100);
    chosen.sy = 25;
    session.editmode = emselecting;
    // The selection list counts from 1 like the staves and objects, so entry 1 names object 4 on
    // stave 1, the symbol at x = 220. The mode, count and entry must all be in place before the
    // draw loop, as the colour is chosen while drawing.
    session.selectioncount = 1;
    session.selection[1].stave = 1;
    session.selection[1].object = 4;
    for (int i = 1; i <= 4; ++i) drawobject(score, session, 1, i, Tink{inkcolour, false}, false, false);
    EXPECT_EQ(colours(20, 80, 60, 120), std::set<uint32_t>{inkcolour});
    EXPECT_EQ(colours(80, 80, 120, 120), std::set<uint32_t>{invisiblecolour});
    EXPECT_EQ(colours(140, 80, 180, 120), std::set<uint32_t>{universalcolour});
    EXPECT_EQ(colours(200, 80, 240, 120), std::set<uint32_t>{selectingcolour});
    // The kept colour is used as given.
    fill(page, 0xFFFFFF);
    // The last argument, true here, keeps the caller's colour even for an invisible object, where
    // the loop above got invisiblecolour. The layout is a temporary, which lives until the end of
    // the full expression and so outlasts the draw call that reads it.
    drawobject(layoutobject(score, session, 1, 2).score(), session, 1, 2, Tink{0x0000FF, false}, false, true);
    EXPECT_EQ(colours(80, 80, 120, 120), std::set<uint32_t>{0x0000FFu});
    // In the page bitmap the invisible object is not drawn at all.
    session.editmode = 0;
    session.selectioncount = 0;
    startrendering();
    for (int i = 1; i <= 4; ++i) drawobject(score, session, 1, i, Tink{inkcolour, false}, false, false);
    // The boxes are in bitmap pixels, three times the page units. The symbol at x = 40, y = 100 is
    // centred on 120, 300, and the box runs from 60 to 179 across and from 240 to 359 down. The
    // hidden symbol at x = 100 is looked for around 300, and the global one at x = 160 around 480.
    EXPECT_GT(inkin(print, QRect(60, 240, 120, 120)), 0);
    EXPECT_EQ(inkin(print, QRect(240, 240, 120, 120)), 0);
    EXPECT_GT(inkin(print, QRect(420, 240, 120, 120)), 0);
}

TEST_F(ObjectDraw, FrontObjectsStandOverWhiteOuts)
{
    Tobjectrecord &head = add(oksymbol, 100, 100);
    head.sy = 25;
    Tobjectrecord &front = add(oksymbol, 140, 100);
    front.sy = 25;
    // This flag is what separates the two symbols: both lie under the white-out, but
    // drawfrontobjects repaints the one marked gaindelible.
    front.gaset = gaindelible;
    Tobjectrecord &white = add(okdrawobject, 80, 90);
    white.draw.dtyp = shaperectangle;
    white.draw.dwhite = true;
    white.draw.solid = true;
    white.draw.p1x = 80;
    white.draw.p1y = 20;
    startrendering();
    session.editmode = empreview;
    for (int i = 1; i <= 3; ++i) drawobject(score, session, 1, i, Tink{inkcolour, false}, false, false);
    // The order matters. White-outs go over the objects already drawn, and the front objects are
    // painted after them; with these two calls swapped, the rectangle would cover the second
    // symbol as well. The boxes below are centred on 100 * 3 = 300 and 140 * 3 = 420.
    drawwhiteouts(score, session, 1);
    drawfrontobjects(score, session, 1);
    EXPECT_EQ(inkin(print, QRect(270, 255, 60, 60)), 0);  // under the white-out
    EXPECT_GT(inkin(print, QRect(390, 255, 60, 60)), 0);  // drawn again in front
}

TEST_F(ObjectDraw, BarlineDrawsOnceForTheWholeSystem)
{
    Tstaverecord *second = appendstave(score);
    second->sy = 160;
    second->lines = 5;
    // With stave 1 joined to the next and its barlines running through, the barline on stave 1
    // stands for the whole system. The one on stave 2 must then add no ink, which is checked
    // first, while the page is still blank.
    st(1).join = true;
    st(1).bthru = true;
    add(okbarline, 150, 100, 2);
    drawobject(layoutobject(score, session, 2, 1).score(), session, 2, 1, Tink{inkcolour, false}, false, false);
    EXPECT_EQ(inkbox(page), QRect());
    add(okbarline, 150, 100, 1);
    drawobject(layoutobject(score, session, 1, 1).score(), session, 1, 1, Tink{inkcolour, false}, false, false);
    // Ink on the first stave, silver through the gap and the second stave.
    EXPECT_EQ(colours(145, 90, 155, 110), std::set<uint32_t>{inkcolour});
    EXPECT_EQ(colours(145, 125, 155, 135), std::set<uint32_t>{0xC0C0C0u});
    EXPECT_EQ(colours(145, 150, 155, 170), std::set<uint32_t>{0xC0C0C0u});
    // In the bitmap a single barline is a 3-pixel fill on each stave.
    startrendering();
    drawobject(layoutobject(score, session, 1, 1).score(), session, 1, 1, Tink{inkcolour, false}, false, false);
    // Each box is one pixel row through the middle of a stave: y = 100 * 3 = 300 and 160 * 3 =
    // 480, around x = 150 * 3 = 450. The ink count is therefore the width of the barline.
    EXPECT_EQ(inkin(print, QRect(436, 300, 20, 1)), 3);
    EXPECT_EQ(inkin(print, QRect(436, 480, 20, 1)), 3);
}

} // namespace

namespace {

TEST_F(ObjectDraw, ArpeggioColumnGrowsUpwardWithItsArrows)
{
    Bitmap expect{300, 200};
    // The last argument packs three values: the number of segments in the low byte, the up arrow
    // at bit 8 and the down arrow at bit 16. This draw must come before the targets are switched,
    // so that it lands on the page and the glyphs placed by hand land on the comparison bitmap.
    drawarpeggio(100, 100, Tink{inkcolour, false}, false, 3u | 1u << 8 | 1u << 16);
    setrendertargets(&expect.canvas(), &print.canvas(), &dib.canvas());
    // Three segments start 6 units below the given y and climb by 8: 106, 98, 90. The arrows share
    // the places of the lowest and the highest segment, so they do not lengthen the row of glyph
    // origins.
    for (int y : {106, 98, 90}) drawglyph(157, 102, y, Tink{inkcolour, false}, false, 1.0f);
    drawglyph(241, 102, 106, Tink{inkcolour, false}, false, 1.0f);
    drawglyph(240, 102, 90, Tink{inkcolour, false}, false, 1.0f);
    EXPECT_EQ(page.image(), expect.image());
}

TEST_F(ObjectDraw, ArpeggioIsOneUnbrokenUprightWiggle)
{
    // Its segments stand one stave space apart and join into a column as
    // tall as they are, narrower than a space, with the arrows at its ends;
    // on screen and on the printed page. On a small stave the shrunk
    // pictures lose rows, so there it is only upright.
    struct Case {
        int ntw;
        bool up, down, small;
    };
    const Case cases[] = {{1, false, false, false}, {3, false, false, false}, {6, false, false, false},
                          {4, true, true, false},   {3, false, false, true},  {5, true, false, true}};
    for (bool printed : {false, true}) {
        for (const Case &c : cases) {
            Bitmap &target = printed ? print : page;
            fill(target, 0xFFFFFF);
            // The flag chooses the canvas for the draw that follows and is cleared straight after
            // it, so that a failed assertion further down cannot leave later drawing aimed at the
            // bitmap.
            rendertobitmap = printed;
            drawarpeggio(100, 150, Tink{inkcolour, false}, c.small,
                         uint32_t(c.ntw) | uint32_t(c.up) << 8 | uint32_t(c.down) << 16);
            rendertobitmap = false;
            const std::string what = std::string(printed ? "printed " : "screen ") + std::to_string(c.ntw) +
                                     (c.up ? " up" : "") + (c.down ? " down" : "") + (c.small ? " small" : "");
            const QRect box = inkbox(target);
            ASSERT_FALSE(box.isEmpty()) << what;
            // Counts pixel rows inside the ink's bounding box that hold no ink at all. One such
            // row would mean that neighbouring segments fail to meet.
            int gaps = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                bool ink = false;
                for (int x = box.left(); x <= box.right() && !ink; ++x) ink = target.canvas().pixel(x, y) != 0xFFFFFF;
                if (!ink) ++gaps;
            }
            if (!c.small) EXPECT_EQ(gaps, 0) << what;
            EXPECT_GT(box.height(), box.width()) << what;
            // Sizes are compared in target pixels, so both the line spacing and the tolerance grow
            // with the scale. Three full-size segments on the print should be 3 * 3 *
            // linespacing[0] pixels tall, give or take 3. Arrows add height, so with them only a
            // lower bound is tested.
            const int scale = printed ? 3 : 1, space = scale * linespacing[c.small ? 1 : 0];
            if (!c.up && !c.down) {
                EXPECT_NEAR(box.height(), c.ntw * space, scale) << what;
                EXPECT_LT(box.width(), space + scale) << what;
            } else {
                EXPECT_GT(box.height(), c.ntw * space) << what;
            }
        }
    }
}

TEST_F(ObjectDraw, ChordDrawsTheExtraNoteInItsOwnColour)
{
    addnote(100, 0, 3, 0);
    addnote(100, 4, 3, 0);
    Tobjectset chord;
    chord.set(1);
    chord.set(2);
    // The set holds object numbers, and the separate 2 names the extra note. The same number goes
    // to drawchordset together with the colour for that note, while the rest of the chord takes
    // inkcolour.
    const Tpagelayout laid = layoutchordset(score, session, 1, chord, 2);
    drawchordset(laid.score(), session, 1, chord, inkcolour, 2, putativecolour);
    const Tnotedata &low = laid.score().staves[1]->objects[1].note, &high = laid.score().staves[1]->objects[2].note;
    // headx comes from the laid-out note because layout works it out; y is still the value the
    // test gave. With p = 0 and p = 4 the heads are 16 units apart, so the two boxes, 5 pixels
    // high, cannot overlap.
    EXPECT_EQ(colours(low.headx - 6, st().objects[1].y - 2, low.headx - 2, st().objects[1].y + 2),
              std::set<uint32_t>{inkcolour});
    EXPECT_EQ(colours(high.headx - 6, st().objects[2].y - 2, high.headx - 2, st().objects[2].y + 2),
              std::set<uint32_t>{putativecolour});
    // Nothing for an empty set.
    fill(page, 0xFFFFFF);
    drawchordset(layoutchordset(score, session, 1, Tobjectset(), 0).score(), session, 1, Tobjectset(), inkcolour, 0, 0);
    EXPECT_EQ(inkbox(page), QRect());
}

} // namespace

namespace {

TEST_F(ObjectDraw, TempoMarksRecordTheirExtentAndScreenOnlyMarksStayOffThePrint)
{
    Tobjectrecord &t = add(oktempo, 150, 60);
    t.tempo.tdur = 3;
    t.tempo.tbpm = 120;
    const Tpagelayout laid = layoutobject(score, session, 1, 1);
    drawobject(laid.score(), session, 1, 1, Tink{inkcolour, false}, false, false);
    // Builds the note whose head the tempo mark should contain, with every other field zero, so
    // the expected width comes from the same glyph lookup and not from a fixed number.
    const Tnotedata crotchet = [] {
        Tnotedata n{};
        n.d = 3;
        n.nsize = 1;
        return n;
    }();
    const Tobjectrecord &laidtempo = laid.score().staves[1]->objects[1];
    // The extents are offsets from the mark's x, so the left one is negative: the width of the
    // note head plus 10 units.
    EXPECT_EQ(laidtempo.extleft, -(symbolwidth(noteheadglyph(crotchet)) + 10));
    EXPECT_GT(laidtempo.extright, 10);
    // Ink left of the "=" (the note) and right of x + 10 (the number).
    EXPECT_FALSE(colours(120, 40, 145, 80).empty());
    EXPECT_FALSE(colours(160, 40, 190, 80).empty());
    // Percentage and patch-change marks: screen only.
    Tobjectrecord &pc = add(oktempo, 60, 60);
    pc.tempo.tetyp = 2;
    pc.tempo.tpercent = -10;
    Tobjectrecord &patch = add(okpatch, 240, 100);
    patch.patch.cpatch1 = 5;
    startrendering();
    drawobject(layoutobject(score, session, 1, 2).score(), session, 1, 2, Tink{inkcolour, false}, false, false);
    drawobject(layoutobject(score, session, 1, 3).score(), session, 1, 3, Tink{inkcolour, false}, false, false);
    EXPECT_EQ(inkbox(print, 0xFFFFFF), QRect());
    // The same two marks are now drawn on screen. Without this step the blank print would prove
    // little, as the marks might draw nothing anywhere. Their boxes lie left and right of the
    // first tempo mark, whose ink is still on the page.
    rendertobitmap = false;
    drawobject(layoutobject(score, session, 1, 2).score(), session, 1, 2, Tink{inkcolour, false}, false, false);
    drawobject(layoutobject(score, session, 1, 3).score(), session, 1, 3, Tink{inkcolour, false}, false, false);
    EXPECT_FALSE(colours(40, 20, 80, 80).empty());
    EXPECT_FALSE(colours(220, 50, 250, 100).empty());
}

// Crotchet = dotted quaver: the second note stands after the "=" on the print as on the screen.
TEST_F(ObjectDraw, RelativeTempoMarkPrintsItsSecondNoteClearOfTheEquals)
{
    Tobjectrecord &t = add(oktempo, 150, 60);
    t.tempo.tetyp = 1;
    t.tempo.tdur = 3;
    t.tempo.tdur2 = 4;
    t.tempo.tdots2 = 1;
    drawobject(layoutobject(score, session, 1, 1).score(), session, 1, 1, Tink{inkcolour, false}, false, false);
    const QRect screen = inkbox(page);
    ASSERT_FALSE(screen.isEmpty());
    startrendering();
    drawobject(layoutobject(score, session, 1, 1).score(), session, 1, 1, Tink{inkcolour, false}, false, false);
    const QRect printed = inkbox(print, 0xFFFFFF);
    rendertobitmap = false;
    ASSERT_FALSE(printed.isEmpty());
    // Bitmap edges are divided by 3 to compare them in page units. If the screen ink ended at x =
    // 180, the printed ink could end between 531 and 549. A second note placed without scaling
    // would shift the right edge, which is why both edges are tested.
    EXPECT_NEAR(printed.left() / 3.0, screen.left(), 2);
    EXPECT_NEAR(printed.right() / 3.0, screen.right(), 3);
}

} // namespace

namespace {

TEST_F(ObjectDraw, SystemLineAndBraceJoinTwoStaves)
{
    Tstaverecord *second = appendstave(score);
    second->sy = 160;
    second->lines = 5;
    // Both staves start at x = 60, which fixes where the connectors go: the system line at 60, the
    // brace ending at 58 or less, and at 54 or less once a bracket stands between.
    st(1).minx = second->minx = 60;
    st(1).join = true;
    drawsystemleftline(score, 1, inkcolour);
    // From the first stave's top line to the second's bottom (lines end before their last point).
    for (int y = 84; y < 176; ++y) EXPECT_NE(page.canvas().pixel(60, y), 0xFFFFFFu) << y;
    EXPECT_EQ(page.canvas().pixel(60, 82), 0xFFFFFFu);
    EXPECT_EQ(page.canvas().pixel(60, 178), 0xFFFFFFu);
    fill(page, 0xFFFFFF);
    st(1).brace = true;
    drawbraces(score, 1, 2, inkcolour);
    const QRect brace = inkbox(page);
    EXPECT_EQ(brace.top(), 84);
    EXPECT_EQ(brace.bottom(), 176);
    EXPECT_LE(brace.right(), 58);  // 2 units left of the staves
    EXPECT_GE(brace.left(), 46);
    // Beside a bracket the brace stands 6 units off.
    fill(page, 0xFFFFFF);
    st(1).bracket = true;
    drawbraces(score, 1, 2, inkcolour);
    EXPECT_LE(inkbox(page).right(), 54);
}

// A brace flagged on both staves of a piano ends with the piano's system,
// on screen (drawn system by system) and in print (the whole page at once);
// a brace flag alone on a system's last stave draws nothing.
TEST_F(ObjectDraw, ABraceEndsWithItsSystem)
{
    for (int s = 2; s <= 3; ++s) appendstave(score);
    for (int s = 1; s <= 3; ++s) {
        // Gives sy values of 40, 100 and 160. The outer lines lie 16 units from sy, so the first
        // system runs from 40 - 16 = 24 to 100 + 16 = 116, the two figures tested below, times 3
        // in print.
        st(s).sy = 60 * s - 20;
        st(s).lines = 5;
        st(s).minx = 60;
    }
    st(1).join = true; // staves 1 and 2 are one system, stave 3 the next
    st(1).brace = st(2).brace = true;
    for (const bool rendering : {false, true}) {
        rendertobitmap = rendering;
        Bitmap &b = rendering ? print : page;
        const int k = rendering ? 3 : 1;
        // With 3 as the last stave the range reaches into the next system, yet the brace must end
        // at the same place as with 2.
        for (const int last : {2, 3}) {
            fill(b, 0xFFFFFF);
            drawbraces(score, 1, uint16_t(last), inkcolour);
            const QRect box = inkbox(b);
            ASSERT_FALSE(box.isEmpty()) << "rendering " << rendering << ", staves 1 to " << last;
            EXPECT_NEAR(box.top(), k * 24, 3) << "rendering " << rendering << ", staves 1 to " << last;
            EXPECT_NEAR(box.bottom(), k * 116, 6) << "the piano's lower stave, rendering " << rendering;
        }
        fill(b, 0xFFFFFF);
        // Now stave 2, the last of its system, and stave 3, a system of its own, carry flags, but
        // no stave that starts a longer system does. The flags are put back afterwards, because
        // the second pass of the outer loop needs the first arrangement again.
        st(1).brace = false;
        st(3).brace = true;
        drawbraces(score, 1, 3, inkcolour);
        EXPECT_TRUE(inkbox(b).isEmpty()) << "lone flags, rendering " << rendering;
        st(1).brace = true;
        st(3).brace = false;
    }
    rendertobitmap = false;
}

// The connectors come from the score they are handed, not the open one.
TEST_F(ObjectDraw, ConnectorsDrawTheScoreTheyAreGiven)
{
    Tstaverecord *second = appendstave(score);
    second->sy = 160;
    second->lines = 5;
    st(1).minx = second->minx = 60;
    st(1).join = st(1).brace = st(1).bracket = true;
    drawsystemconnectors(score, 1, 2);
    // A deep copy, because the page is cleared and drawn again before the comparison.
    const QImage open = page.image().copy();
    ASSERT_FALSE(inkbox(page).isEmpty());
    Tscore handed = std::move(score);
    // A moved-from score has no promised content, so a fresh one is assigned to make the open
    // score definitely empty. If the connectors still read the open score, the next draw would
    // come out blank and differ from the saved image.
    score = Tscore{};
    fill(page, 0xFFFFFF);
    drawsystemconnectors(handed, 1, 2);
    EXPECT_EQ(page.image(), open);
    fill(page, 0xFFFFFF);
    drawsystemconnectors(score, 1, 2); // the open score is empty now
    EXPECT_TRUE(inkbox(page).isEmpty());
}

// Each kind of object, and the whole stave, drawn from a score handed over
// looks as it did drawn from the open score; with the open score emptied the
// old entry points draw nothing. The small stave, the bar-number options and
// the score's fonts go with the handed score.
TEST_F(ObjectDraw, ObjectsDrawTheScoreTheyAreGiven)
{
    Tstaverecord *second = appendstave(score);
    second->sy = 160;
    second->lines = 5;
    st(1).join = st(1).bthru = true;
    st(2).size = 1;
    score.scoreoptions.barnumtype = 3;
    score.scoreoptions.boxedbarnums = true;
    score.scorefonts[3] = Tscorefont{true, "Times New Roman", 14, fontbold, 0, 1};
    add(okclef, 20, 100).clef.clef = 0;
    add(okkeysig, 40, 100).keysig.ks = 3;
    Tobjectrecord &bar = add(okbarline, 120, 100);
    bar.barline.bn = 5;
    bar.barline.show = true;
    st(1).showbn = true;
    Tobjectrecord &sym = add(oksymbol, 150, 60);
    sym.sy = 25;
    add(oknote, 180, 100).note.rest = true;
    Tobjectrecord &text = add(oktext, 200, 70);
    text.text.font = 3;
    // The current object count serves as the text's number, so this must run before the next add.
    // Here it is 6, the number the table below uses for the text.
    setobjecttext(score, 1, st(1).nobj, "Andante");
    Tobjectrecord &pin = add(okhairpin, 220, 120);
    pin.hairpin.hwid = 40;
    pin.hairpin.high = 5;
    pin.hairpin.deep = 1;
    add(okclef, 30, 160, 2).clef.clef = 1;
    add(okkeysig, 60, 160, 2).keysig.ks = -2;
    const struct {
        const char *name;
        int stave, object;
    } cases[] = {{"clef", 1, 1},       {"key", 1, 2},  {"barline", 1, 3}, {"symbol", 1, 4}, {"rest", 1, 5},
                 {"text", 1, 6},       {"hairpin", 1, 7}, {"small clef", 2, 1}, {"small key", 2, 2}};
    // One reference image per case, in table order, so that index i below pairs an image with its
    // object. Each is checked for ink, since two blank pages would also compare equal.
    std::vector<QImage> open;
    for (const auto &c : cases) {
        fill(page, 0xFFFFFF);
        drawobject(layoutobject(score, session, uint16_t(c.stave), c.object).score(), session, uint16_t(c.stave),
                   c.object, Tink{inkcolour, false}, false, false);
        open.push_back(page.image().copy());
        EXPECT_FALSE(inkbox(page).isEmpty()) << c.name;
    }
    fill(page, 0xFFFFFF);
    drawstaveobjects(layoutstave(score, session, 1).score(), session, 1);
    const QImage wholestave = page.image().copy();

    Tscore handed = std::move(score);
    score = Tscore{};
    for (size_t i = 0; i < std::size(cases); ++i) {
        fill(page, 0xFFFFFF);
        drawobject(layoutobject(handed, session, uint16_t(cases[i].stave), cases[i].object).score(), session,
                   uint16_t(cases[i].stave), cases[i].object, Tink{inkcolour, false}, false, false);
        EXPECT_EQ(page.image(), open[i]) << cases[i].name;
        fill(page, 0xFFFFFF);
        // The same numbers are asked of the emptied score, which has no such staves or objects.
        // Layout and drawing must accept that and leave the page blank.
        drawobject(layoutobject(score, session, uint16_t(cases[i].stave), cases[i].object).score(), session,
                   uint16_t(cases[i].stave), cases[i].object, Tink{inkcolour, false}, false, false);
        EXPECT_TRUE(inkbox(page).isEmpty()) << cases[i].name;
    }
    fill(page, 0xFFFFFF);
    drawstaveobjects(layoutstave(handed, session, 1).score(), session, 1);
    EXPECT_EQ(page.image(), wholestave);
    score = std::move(handed);
}

} // namespace

namespace {

TEST_F(ObjectDraw, KeyChangesCancelTheOldKey)
{
    Bitmap expect{300, 200};
    add(okclef, 20, 100).clef.clef = 0;
    add(okkeysig, 40, 100).keysig.ks = 3;
    Tobjectrecord &k = add(okkeysig, 100, 100);
    k.keysig.ks = -2;
    k.keysig.nat = true;
    drawobject(layoutobject(score, session, 1, 3).score(), session, 1, 3, Tink{inkcolour, false}, false, false);
    // Three naturals at the sharps' places 2 units left, then two flats.
    setrendertargets(&expect.canvas(), &print.canvas(), &dib.canvas());
    // The naturals go at x = 98, 106 and 114, with y = 84, 96 and 80 for positions 4, 1 and 5. The
    // loop leaves x at 122, and the extra 2 units put the flats at 124 and 132, with y = 100 and
    // 88.
    int x = 98;
    for (int p : {4, 1, 5}) {
        drawglyph(48, x, 100 - 8 * p / 2, Tink{inkcolour, false}, false, 1.0f);
        x += 8;
    }
    x += 2;
    for (int p : {0, 3}) {
        drawglyph(44, x, 100 - 8 * p / 2, Tink{inkcolour, false}, false, 1.0f);
        x += 8;
    }
    EXPECT_EQ(page.image(), expect.image());
    // An empty key with none before: a natural on screen only.
    Tobjectrecord &empty = add(okkeysig, 200, 100);
    (void)empty;
    st().objects[2].keysig.ks = 0;
    st().objects[3].keysig.ks = 0;
    fill(page, 0xFFFFFF);
    // The targets still point at the comparison bitmap, so they must return to the page before the
    // next draw, or the colour check would see a blank page.
    setrendertargets(&page.canvas(), &print.canvas(), &dib.canvas());
    drawobject(layoutobject(score, session, 1, 2).score(), session, 1, 2, Tink{inkcolour, false}, false, false);
    EXPECT_EQ(colours(0, 0, 299, 199), std::set<uint32_t>{invisiblecolour});
    startrendering();
    drawobject(layoutobject(score, session, 1, 2).score(), session, 1, 2, Tink{inkcolour, false}, false, false);
    EXPECT_EQ(inkin(print, QRect(0, 0, 900, 600)), 0);
}

TEST_F(ObjectDraw, SymbolRepeatsAndHairpinLabel)
{
    Tobjectrecord &sym = add(oksymbol, 50, 60);
    sym.sy = 25;
    sym.symbol.rep = 2;
    sym.symbol.repx = 40;
    drawobject(layoutobject(score, session, 1, 1).score(), session, 1, 1, Tink{inkcolour, false}, false, false);
    // Two repeats 40 units apart make three symbols, at x = 50, 90 and 130, each inside a box 10
    // units either side. A fourth would stand at 170, inside the box that must stay empty.
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(colours(40 + 40 * k, 50, 60 + 40 * k, 70).empty()) << k;
    EXPECT_TRUE(colours(160, 50, 200, 70).empty());
    Tobjectrecord &pin = add(okhairpin, 50, 150);
    pin.hairpin.hwid = 40;
    pin.hairpin.high = 5;
    pin.hairpin.deep = 1;
    pin.hairpin.hvol = 127;
    // Turns on the on-screen label that this part tests. The setting outlives the draw call, so it
    // is set back to 0 at the end.
    screenmarks = 8;
    drawobject(layoutobject(score, session, 1, 2).score(), session, 1, 2, Tink{inkcolour, false}, false, false);
    EXPECT_TRUE(colours(95, 130, 140, 150).empty());  // no label for 127
    // The hairpin ends at 50 + 40 = 90, and the label box starts just beyond it. The page needs no
    // clearing between the two draws, as the box has just been found blank; the new value takes
    // effect because the object is laid out again.
    pin.hairpin.hvol = 1;
    drawobject(layoutobject(score, session, 1, 2).score(), session, 1, 2, Tink{inkcolour, false}, false, false);
    EXPECT_EQ(colours(95, 130, 140, 150), std::set<uint32_t>{invisiblecolour});
    screenmarks = 0;
}

// A fermata over a note under a second-time bracket: drawn, it touches
// neither the bracket's line, nor its number, nor the note; one already
// clear is drawn where it stands.
TEST_F(ObjectDraw, AFermataUnderAnEndingBracketClearsItsLineAndNumber)
{
    const struct {
        const char *name;
        int fermatax, fermatay;  // its place; the number stands at x 44
        int p;                   // the note's position, stem up below it
        bool clear;              // clear of the bracket as it stands
    } cases[] = {
        {"across the line, room below", 100, 52, -6, false},
        {"across the number", 48, 58, -6, false},
        {"across the line, its note close under", 100, 52, 5, false},
        {"clear below the line", 100, 70, -6, true},
        {"beside the bracket", 220, 52, -6, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        st().nobj = 0;
        Tobjectrecord &line = add(okline, 40, 50);
        line.line.relx = 140;
        line.line.ldep = 1;
        line.line.leg = 15;
        line.line.legdir = 1;
        // A nonzero wend makes this line count as an ending bracket. It runs from x = 40 to 40 +
        // 140 = 180 at y = 50, so a fermata at x = 220 is beside it.
        line.line.wend = 2;
        ASSERT_EQ(voltabracketstart(score, 1, 1), 40);
        Tobjectrecord &number = add(okfulltext, 44, 50);
        number.ftext.fstr = "2";
        // If the number had no height it could not get in the way, and the case that tests it
        // would pass without meaning anything.
        ASSERT_GT(textheight(score, 1, 2), 0);
        addnote(c.fermatax, c.p, 2, 0);
        Tobjectrecord &fermata = add(oksymbol, c.fermatax, c.fermatay);
        fermata.sy = 65;
        // The fermata is added last, so its number is also the count: 1 is the line, 2 the number,
        // 3 the note and 4 the fermata. The loop over k < f therefore draws everything but the
        // fermata.
        const int f = st().nobj;
        // The fermata's ink alone, with and without the bracket beside it.
        auto fermataink = [&] {
            fill(page, 0xFFFFFF);
            drawobject(layoutobject(score, session, 1, f).score(), session, 1, f, Tink{inkcolour, false}, false, false);
            std::vector<bool> ink;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) ink.push_back(page.canvas().pixel(x, y) != 0xFFFFFF);
            return ink;
        };
        // The fermata is laid out with its neighbours in the score but drawn alone, which keeps
        // its pixels apart from theirs. The mask is stored row by row, so pixel x, y is at y *
        // width + x.
        const std::vector<bool> drawn = fermataink();
        fill(page, 0xFFFFFF);
        for (int k = 1; k < f; ++k) {
            drawobject(layoutobject(score, session, 1, k).score(), session, 1, k, Tink{inkcolour, false}, false, false);
        }
        int inked = 0, touching = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const bool mine = drawn[size_t(y * page.width() + x)];
                inked += mine;
                // Touching: ink of the others at or next to the fermata's.
                if (!mine) continue;
                // Looks at the pixel and its eight neighbours, so ink that merely adjoins the
                // fermata counts as touching. One foreign pixel may be counted several times,
                // which does no harm since only zero passes. The bounds test keeps the search on
                // the page.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int px = x + dx, py = y + dy;
                        if (px >= 0 && py >= 0 && px < page.width() && py < page.height() &&
                            page.canvas().pixel(px, py) != 0xFFFFFF)
                            ++touching;
                    }
            }
        // A fermata that drew nothing would touch nothing, so a minimum of ink is required before
        // the next check means anything.
        EXPECT_GT(inked, 20);
        EXPECT_EQ(touching, 0) << "the fermata touches the bracket, its number or the note";
        // With wend at 0 the line remains but is no longer an ending bracket, so the fermata is
        // drawn where it was put. That image must equal the first for the cases already clear, and
        // differ where the fermata had to move.
        line.line.wend = 0;
        ASSERT_LT(voltabracketstart(score, 1, 1), 0);
        if (c.clear) EXPECT_EQ(fermataink(), drawn) << "a fermata clear of the bracket moved";
        else EXPECT_NE(fermataink(), drawn) << "the fermata is drawn where it stands";
    }
}

} // namespace
