/*
 * Draws glyphs, lines, shapes and header texts into small bitmaps and judges them by their pixels:
 * which colours occur, how many pixels have them and which box the ink fills. The bitmaps, score
 * and session come from the shared render fixture. Drawing goes to the screen page until
 * startrendering is called; from then on, glyphs and shapes go to a bitmap at three times the
 * size, moved down by the given offset. Tests that draw several figures repaint the paper between
 * them, because the counts and boxes cover the whole bitmap.
 */
#include "renderfixture.h"

#include "platform/resources.h"
#include "services/textcodec.h"
#include "model/session.h"

using namespace sv;
using sv::test::RenderTest;

namespace {
using GlyphDraw = RenderTest;
}

// Xor drawing is not-xor for lines and shapes and an inverted stamp for
// glyphs: once on white paper each shows in its own colour, where plain
// exclusive-or would show the complement.
TEST_F(GlyphDraw, XorDrawingShowsItsColourOnWhite)
{
    fill(page, 0xFFFFFF);
    // Not-xor on white returns the colour itself: 0xFFFFFF xor 0x0080FF is 0xFF7F00, and its
    // complement is 0x0080FF again.
    drawthickline(10, 20, 200, 20, 1, Tink{0x0080FF, true});
    EXPECT_EQ(page.canvas().pixel(100, 20), 0x0080FFu);
    drawrendercircle(100, 100, 20, 1, Tink{0x00FF00, true}, true);
    EXPECT_EQ(page.canvas().pixel(100, 100), 0x00FF00u);
    fill(page, 0xFFFFFF);
    drawglyph(46, 100, 100, Tink{0x0000FF, true}, false, 1.0f);
    EXPECT_GT(count(page, 0x0000FF), 20);
    // 0xFFFF00 is the complement of the glyph's colour, which plain exclusive-or would leave on
    // white.
    EXPECT_EQ(count(page, 0xFFFF00), 0);
    // The two counts add up to the whole page, so no pixel has a shade in between.
    EXPECT_EQ(count(page, 0x0000FF) + count(page, 0xFFFFFF), page.width() * page.height());
}

TEST_F(GlyphDraw, DrawingTwiceInXorLeavesThePageAsItWas)
{
    // The second, coloured paper matters because figures that cancel out on white could still
    // leave traces on another ground.
    for (uint32_t paper : {0xFFFFFFu, 0x80E0FFu}) {
        papercolour = paper;
        fill(page, paper);
        drawthickline(0, 120, 300, 120, 1, Tink{0, false}); // something under the figures
        const QImage before = page.image().copy();
        Tdrawdata circle{true, false, 0, 0, 12, 0}, rect{false, false, 0, 2, 30, 20};
        // The second pass repeats the first exactly, so each figure is drawn twice. The figures
        // overlap on purpose: in xor the order does not matter, so shared pixels must come back
        // too.
        for (int pass = 0; pass < 2; ++pass) {
            for (int symbol : {3, 26, 44, 137, 180})
                drawglyph(symbol, 40 + symbol / 2, 100, Tink{0x0000FF, true}, false, 1.0f);
            drawglyph(46, 60, 90, Tink{0x00AA00, true}, true, 1.2f); // the small flag is not used in xor
            drawthickline(10, 10, 200, 150, 1, Tink{0xFF0000, true});
            drawthickline(20, 30, 20, 180, 3, Tink{0xFF0000, true});
            for (int style : {0, 1, 2, 3, 5})
                drawstyledline(10, 40 + 10 * style, 250, 60 + 10 * style, 2, 6, 4, style, Tink{0x123456, true});
            drawrectangle(100, 100, 180, 150, 2, Tink{0x0000FF, true});
            drawrendercircle(150, 60, 25, 1, Tink{0x00FF00, true}, false);
            drawrendercircle(200, 60, 15, 2, Tink{0x00FF00, true}, true);
            drawrenderrectangle(210, 120, 260, 170, 1, Tink{0x808080, true}, true);
            drawshape(session, circle, {230, 40}, Tink{0x0000FF, true}, false, false);
            drawshape(session, rect, {30, 150}, Tink{0x0000FF, true}, false, false);
            drawghoststave(score, 1, 20, 100, 0xFF00FF, 5, 280);
        }
        EXPECT_EQ(page.image(), before) << std::hex << paper;
    }
}

TEST_F(GlyphDraw, GlyphComesOutInItsColourOnScreenAndBlackInThePageBitmap)
{
    drawglyph(46, 100, 100, Tink{0x0000FF, false}, false, 1.0f);
    EXPECT_GT(count(page, 0x0000FF), 20);
    EXPECT_EQ(count(page, 0x0000FF) + count(page, 0xFFFFFF), page.width() * page.height());
    // The sharp's box sits where the table puts it around the position.
    EXPECT_EQ(inkbox(page), QRect(QPoint(100 - 20 + 8, 100 - 32 + 19), QPoint(100 - 20 + 16, 100 - 32 + 44)));

    const QImage screen = page.image().copy();
    startrendering(30);
    for (bool dib : {false, true}) {
        // usedib chooses which of the two bitmaps receives the drawing. The loop variable hides
        // the fixture's dib, so the bitmap is reached through this.
        usedib = dib;
        Bitmap &target = dib ? this->dib : print;
        drawglyph(46, 100, 100, Tink{0x0000FF, true}, false, 1.0f); // xor and colour ignored
        EXPECT_GT(count(target, 0), 100);
        EXPECT_EQ(count(target, 0) + count(target, 0xFFFFFF), target.width() * target.height());
        const QRect box = inkbox(target);
        // The box expected on the page is carried over to the bitmap: x is tripled, y is tripled
        // and moved down by the 30 given to startrendering. The centre comes to about 275, 327,
        // with 3 pixels allowed for rounding and for the shape of the larger picture.
        EXPECT_NEAR(box.center().x(), 3 * (100 - 20 + 12) - 1, 3);
        EXPECT_NEAR(box.center().y(), 3 * (100 - 32 + 31) + 30, 3);
        // The threefold picture: three times the height of the screen glyph.
        EXPECT_NEAR(box.height(), 3 * 26, 3);
    }
    EXPECT_EQ(page.image(), screen); // rendering leaves the screen alone
}

TEST_F(GlyphDraw, ScaleIsClampedAndZeroMeansNormal)
{
    drawglyph(137, 100, 100, Tink{0, false}, false, 1.0f);
    const QImage normal = page.image().copy();
    const QRect n = inkbox(page);
    fill(page, 0xFFFFFF);
    // A scale of 0 must give exactly the picture of scale 1, not an empty one.
    drawglyph(137, 100, 100, Tink{0, false}, false, 0.0f);
    EXPECT_EQ(page.image(), normal);
    fill(page, 0xFFFFFF);
    // Asking for 2 gives only 1.25: a glyph 20 wide becomes 25 and not 40.
    drawglyph(137, 100, 100, Tink{0, false}, false, 2.0f);
    const QRect big = inkbox(page);
    EXPECT_NEAR(big.width(), n.width() * 1.25, 1.5);
    EXPECT_NEAR(big.height(), n.height() * 1.25, 1.5);
}

TEST_F(GlyphDraw, SmallGlyphsAreFiveEighthsExceptTheHorizontalTwiddleWidth)
{
    drawglyph(137, 100, 100, Tink{0, false}, false, 1.0f);
    const QRect n = inkbox(page);
    fill(page, 0xFFFFFF);
    drawglyph(137, 100, 100, Tink{0, false}, true, 1.0f);
    const QRect s = inkbox(page);
    // The small form is five eighths in both directions, so 16 pixels become 10. The tolerance
    // allows for rounding at both edges.
    EXPECT_NEAR(s.width(), n.width() * 5 / 8.0, 1.5);
    EXPECT_NEAR(s.height(), n.height() * 5 / 8.0, 1.5);

    fill(page, 0xFFFFFF);
    drawglyph(180, 100, 100, Tink{0, false}, false, 1.0f);
    const QRect tn = inkbox(page);
    fill(page, 0xFFFFFF);
    drawglyph(180, 100, 100, Tink{0, false}, true, 1.0f);
    const QRect ts = inkbox(page);
    // Symbol 180 is the exception: its small form keeps the full width exactly and only its height
    // is reduced.
    EXPECT_EQ(ts.width(), tn.width());
    EXPECT_LT(ts.height(), tn.height());
    EXPECT_NEAR(ts.height(), tn.height() * 5 / 8.0, 1.5);
}

TEST_F(GlyphDraw, XorGlyphWipesItsStaleCopyOnColouredPaperWhileMoving)
{
    papercolour = 0x80E0FF;
    fill(page, papercolour);
    const QImage blank = page.image().copy();
    setmovingobject(true);
    // The opaque copy at 100 stands for what an earlier moment of the move left behind. The two
    // xor drawings at 150 cancel each other, so the page can only be blank again if that copy is
    // wiped as well.
    drawglyph(26, 100, 100, Tink{editcolour, false}, false, 1.0f); // left behind opaque
    drawglyph(26, 150, 100, Tink{editcolour, true}, false, 1.0f);
    drawglyph(26, 150, 100, Tink{editcolour, true}, false, 1.0f);
    EXPECT_EQ(page.image(), blank);
}

TEST_F(GlyphDraw, StaveScaleY)
{
    EXPECT_EQ(stavescaley(score, 116, 1), 116); // normal stave
    // On a stave of size 1, distances from the stave's own y of 100 shrink to five eighths: 116 is
    // 16 away, which becomes 10 and gives 110, and 84 gives 90. At 104 the distance of 4 becomes
    // 2.5 and rounds to 3; at 96 it rounds to -3, giving 97.
    score.staves[1]->size = 1;
    EXPECT_EQ(stavescaley(score, 100, 1), 100);
    EXPECT_EQ(stavescaley(score, 116, 1), 110);
    EXPECT_EQ(stavescaley(score, 84, 1), 90);
    EXPECT_EQ(stavescaley(score, 104, 1), 103); // 2.5 rounds away from zero
    EXPECT_EQ(stavescaley(score, 96, 1), 97);
}

TEST_F(GlyphDraw, WhiteOutShapesOnScreenInPreviewAndInTheBitmap)
{
    const Tdrawdata whiteout{true, true, 0, 2, 20, 10};
    drawshape(session, whiteout, {50, 50}, Tink{inkcolour, false}, false, false);
    EXPECT_EQ(page.canvas().pixel(60, 55), erasecolour);
    EXPECT_EQ(page.canvas().pixel(50, 50), erasecolour); // its outline too
    // Outline and inside together cover exactly 20 by 10 pixels, starting at the position itself;
    // an outline drawn outside that would raise the count.
    EXPECT_EQ(count(page, erasecolour), 20 * 10);

    // In Preview mode white, and the white-out pass (copy mode) covers what is under it.
    fill(page, 0);
    session.editmode = empreview;
    drawshape(session, whiteout, {50, 50}, Tink{inkcolour, false}, false, true);
    EXPECT_EQ(page.canvas().pixel(60, 55), 0xFFFFFFu);
    EXPECT_EQ(count(page, 0xFFFFFF), 20 * 10);
    // A white-out circle in Preview mode is drawn white in copy mode by itself.
    fill(page, 0);
    drawshape(session, Tdrawdata{true, true, 0, 0, 8, 0}, {50, 50}, Tink{inkcolour, false}, false, false);
    EXPECT_EQ(page.canvas().pixel(50, 50), 0xFFFFFFu);
    // Preview is switched off again so that the bitmap part below runs in the ordinary mode.
    session.editmode = 0;

    startrendering(9);
    fill(print, 0);
    EXPECT_EQ(drawshape(session, whiteout, {50, 50}, Tink{inkcolour, false}, false, false), 0);
    // A page position x, y lands at 3 * x, 3 * y + 9 in the bitmap, so 60, 55 is looked up at 180,
    // 174.
    EXPECT_EQ(print.canvas().pixel(3 * 60, 3 * 55 + 9), 0xFFFFFFu);
    // The left edge falls at exactly 150: column 149, one before it, is still black.
    EXPECT_EQ(print.canvas().pixel(3 * 50 - 1, 3 * 55 + 9), 0u);
    EXPECT_EQ(count(print, 0xFFFFFF), 60 * 30);
}

TEST_F(GlyphDraw, ShapesByType)
{
    // The fourth value picks the shape, as the cases here show: 0 a circle, 1 a square, 2 a
    // rectangle. The size of the square counts from its centre, so 10 around 50 fills 40..59.
    Tdrawdata square{false, false, 0, 1, 10, 0};
    EXPECT_EQ(drawshape(session, square, {50, 50}, Tink{0x0000FF, false}, false, false), 0);
    EXPECT_EQ(inkbox(page), QRect(QPoint(40, 40), QPoint(59, 59)));
    EXPECT_EQ(page.canvas().pixel(50, 50), 0xFFFFFFu); // unfilled
    fill(page, 0xFFFFFF);
    Tdrawdata disc{true, false, 0, 0, 10, 0};
    drawshape(session, disc, {50, 50}, Tink{0x0000FF, false}, true, false); // small: radius 6
    EXPECT_EQ(page.canvas().pixel(50, 50), 0x0000FFu);
    EXPECT_LE(inkbox(page).width(), 14);
    fill(page, 0xFFFFFF);
    // A shape number of 7 matches no shape, so nothing may be drawn.
    Tdrawdata none{true, false, 0, 7, 10, 10};
    drawshape(session, none, {50, 50}, Tink{0, false}, false, false);
    EXPECT_TRUE(inkbox(page).isEmpty());
}

TEST_F(GlyphDraw, AnchorMarkAndResourceBitmapsOnTheScreenOnly)
{
    // Rendering is on, yet the anchor mark must go to the screen page and leave the bitmap empty.
    startrendering();
    drawanchormark(50, 50, Tink{0x00FF00, false});
    EXPECT_GT(count(page, 0x00FF00), 10);
    EXPECT_TRUE(inkbox(print).isEmpty());
    EXPECT_NEAR(inkbox(page).center().x(), 50 - 1, 1);
    EXPECT_NEAR(inkbox(page).center().y(), 50, 1);
}

TEST_F(GlyphDraw, HeaderAndFooterObjectsDrawOnStaveZero)
{
    Tstaverecord &z = *score.staves[0];
    z.nobj = 2;
    initobjectkind(z.objects[1], okline);
    z.objects[1].x = 10;
    z.objects[1].y = 20;
    z.objects[1].line.relx = 100;
    z.objects[1].line.ldep = 1;
    initobjectkind(z.objects[2], okfootertext);
    z.objects[2].x = 10;
    z.objects[2].y = 0;
    z.objects[2].text.text = "F";
    score.scorefonts[0] = Tscorefont{true, "Arial", 10, 0, 0, 0};
    score.pagesetup.height = 11;
    score.pagesetup.topm = score.pagesetup.botm = 1;
    score.pagesetup.footm = 8.5;
    setstavescale(score, 0.25); // 128 units to the inch: the footer line at 64
    // The objects lie on stave 0, so a current stave of 1 lets the check below show that drawing
    // them leaves the session's stave as it was.
    session.currentstave = 1;
    drawheaderfooter(score, session, 3);
    EXPECT_EQ(hfpagenumber, 3);
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_EQ(page.canvas().pixel(50, 20), 0u);
    // The footer text hangs from the footer line, 64 units down.
    int above = 0, below = 0;
    // Counting starts at row 30 to stay clear of the line object at 20. Rows 30 to 63 must hold no
    // black, and the text must appear from row 64 on.
    for (int y = 30; y < 100; ++y)
        for (int x = 0; x < 60; ++x) (y < 64 ? above : below) += page.canvas().pixel(x, y) == 0;
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 10);
}

TEST_F(GlyphDraw, HeaderFooterValues)
{
    openeddocumentpath = "/home/u/scores/Sonata in C.SVQ";
    score.scorepagecount = 4;
    score.scoreoptions.startpage = 3;
    setheaderfootervalues(score, 2);
    EXPECT_EQ(hfpagenumber, 2);
    EXPECT_EQ(hffilename, "Sonata in C.SVQ");
    EXPECT_EQ(hffilepath, openeddocumentpath);
    // Four pages numbered from 3 end with 6: 3 + 4 - 1.
    EXPECT_EQ(hflastpage, "6");
    // The date and time depend on the clock, so only their presence can be checked.
    EXPECT_FALSE(hflongdate.empty());
    EXPECT_FALSE(hftime.empty());
    // The power of 1.5 is taken of the size without its sign: 4 gives 2 cubed, 8, and so does -4.
    EXPECT_DOUBLE_EQ(pow15(4.0), 8.0);
    EXPECT_DOUBLE_EQ(pow15(-4.0), 8.0);

    // The values go into texts of the score's character set: a name in any
    // script shows as its letters, cut after 32 of them, not of its bytes.
    const QString folder = QStringLiteral("/home/u/Lieder f\u00fcr K\u00e4the/");
    const QString name = QStringLiteral("Menuett f\u00fcr K\u00e4the und die Sonntagsschule.svq");
    openeddocumentpath = (folder + name).toStdString();
    setheaderfootervalues(score, 1);
    // The first 32 letters end in "Sonnta" and take 34 bytes in UTF-8, since two of them are
    // umlauts of two bytes each. Cutting after 32 bytes would lose two letters. The path below is
    // not cut.
    EXPECT_EQ(toqstring(hffilename), name.left(32));
    EXPECT_EQ(toqstring(hffilepath), folder + name);
}

TEST_F(GlyphDraw, GlyphBoxTableDescribesThePictures)
{
    for (int n = 0; n < 256; ++n) {
        if (n == 254) continue; // blank
        const QImage picture = bitmapresource(symbolbitmapname(static_cast<uint8_t>(n)));
        ASSERT_FALSE(picture.isNull()) << n;
        // Starts as a null rectangle, and united with a null rectangle returns the other one, so
        // the first dark pixel sets the box and later ones widen it.
        QRect ink;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128) ink = ink.united(QRect(x, y, 1, 1));
        const Tglyphbox &b = glyphboxes[n];
        // The flags' left edges are set at start-up from the crotchet's; the
        // flags reach past them, so those boxes are not turned inside out.
        if (n != 28 && n != 30 && n != 32 && n != 34) {
            EXPECT_EQ(b.left, ink.left()) << n;
        }
        EXPECT_LT(b.left, b.right) << n;
        // QRect's right and bottom name the last column and row inside the box, so the table's
        // edges are inclusive too.
        EXPECT_EQ(b.right, ink.right()) << n;
        EXPECT_EQ(b.top, ink.top()) << n;
        EXPECT_EQ(b.bottom, ink.bottom()) << n;
    }
}
