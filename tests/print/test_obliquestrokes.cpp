// Slanted strokes of a printed page: on a page without white-outs the
// oblique solid lines, their arrow heads and the hairpins are drawn on the
// printer as vector strokes and left out of the page image; on a page with a
// white-out they stay in the image.
#include "printfixture.h"
#include "print/obliquestrokes.h"
#include "print/printrun.h"

#include <QFile>
#include <QRegularExpression>

namespace {

class Obliquestrokes : public svtest::PrintRun {
protected:
    // On every page: an oblique solid line with an arrow head at its end, a
    // hairpin, a horizontal line and a dashed oblique line.
    void addstrokes()
    {
        for (int s = 1; s <= score.stavecount; ++s) {
            sv::Tstaverecord &r = *score.staves[s];
            sv::Tobjectrecord &l = add(r, sv::okline, 200, 160);
            l.line.relx = 200;
            l.line.rely = 80;
            l.line.ldep = 2;
            l.line.arrowtype = 2;
            l.line.leg = 12;
            l.line.wend = 0x04;
            sv::Tobjectrecord &h = add(r, sv::okhairpin, 200, 400);
            h.hairpin.hwid = 150;
            h.hairpin.high = 20;
            h.hairpin.deep = 1;
            sv::Tobjectrecord &flat = add(r, sv::okline, 200, 500);
            flat.line.relx = 200;
            flat.line.ldep = 2;
            sv::Tobjectrecord &dashed = add(r, sv::okline, 200, 560);
            dashed.line.relx = 200;
            dashed.line.rely = 40;
            dashed.line.ldep = 2;
            dashed.line.ltyp = 1;
        }
    }
    static sv::Tobjectrecord &add(sv::Tstaverecord &r, uint8_t kind, int x, int y)
    {
        sv::Tobjectrecord &o = r.objects[++r.nobj];
        sv::initobjectkind(o, kind);
        o.x = int16_t(x);
        o.y = y;
        return o;
    }
    void whiteout(int s)
    {
        sv::Tobjectrecord &w = add(*score.staves[s], sv::okdrawobject, 700, 700);
        w.draw = sv::Tdrawdata{true, true, 0, 2, 10, 10};
    }
    // The stroked paths of page p of the printed file as pdftocairo writes
    // them to SVG.
    int strokes(int page)
    {
        const QString svg = QString::fromStdString(path("page.svg"));
        const QString p = QString::number(page);
        run(QStringLiteral("pdftocairo"), {"-svg", "-f", p, "-l", p, QString::fromStdString(path("printed.pdf")), svg});
        QFile f(svg);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return int(QString::fromUtf8(f.readAll()).count(QRegularExpression(QStringLiteral("<path[^>]*stroke:"))));
    }
    // The dark pixels of page p's images (the page may be stored in tiles)
    // and how many images it has.
    int imageink(int page, int &images)
    {
        const QString p = QString::number(page);
        const QString prefix = QString::fromStdString(path("img") + std::to_string(page));
        run(QStringLiteral("pdfimages"), {"-png", "-f", p, "-l", p, QString::fromStdString(path("printed.pdf")), prefix});
        int ink = 0;
        images = 0;
        for (int i = 0;; ++i) {
            const QImage img(prefix + QStringLiteral("-%1.png").arg(i, 3, 10, QLatin1Char('0')));
            if (img.isNull()) break;
            ++images;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) ink += qGray(img.pixel(x, y)) < 128;
        }
        return ink;
    }
    static sv::Tprintchoice pages12()
    {
        sv::Tprintchoice c;
        c.rangekind = 2;
        c.frompage = 1;
        c.topage = 2;
        c.pagecount = 4;
        c.currentpage = 1;
        return c;
    }
};

} // namespace

TEST_F(Obliquestrokes, GoToThePrinterOnlyOnPagesWithoutWhiteouts)
{
    for (const char *tool : {"pdftocairo", "pdfimages"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " missing";
    addstrokes();
    whiteout(2);
    ASSERT_TRUE(sv::runprintjob(score, session, pages12(), "score.svq"));
    EXPECT_FALSE(sv::printerstrokes) << "the run leaves the renderer as it was";

    // Page 1: the oblique line, its two arrow strokes and the two hairpin
    // strokes; the horizontal and the dashed lines stay in the image.
    EXPECT_EQ(strokes(1), 5);
    EXPECT_EQ(strokes(2), 0);

    // The images: both pages hold the same music (the white-out covers
    // nothing), so what page 2's image has more is the slanted strokes:
    // the 224-unit line of width 2 and the two 152-unit hairpin strokes.
    int images1 = 0, images2 = 0;
    const int ink1 = imageink(1, images1), ink2 = imageink(2, images2);
    EXPECT_GT(images1, 0);
    EXPECT_GT(images2, 0);
    const double px = sv::printerscale(score);
    const double expected = (224 * 2 + 2 * 152 * 1) * px * px;
    EXPECT_GT(ink2 - ink1, 0.6 * expected) << ink1 << " " << ink2;
    EXPECT_LT(ink2 - ink1, 1.6 * expected) << ink1 << " " << ink2;
}

TEST_F(Obliquestrokes, PrinterPointsFollowThePlacedBitmap)
{
    int32_t xdpi = 0, ydpi = 0;
    sv::pagedata.refreshfromprinter();
    sv::pagedata.resolution(xdpi, ydpi);
    ASSERT_GT(xdpi, 0);
    // One page unit is the printer's dots per inch over the page scale.
    const QPointF a = sv::pagetoprinterpoint(score, 1, 0, 0), b = sv::pagetoprinterpoint(score, 1, 100, 100);
    EXPECT_NEAR((b.x() - a.x()) / 100, xdpi * 3 / sv::printbitmapscale(score), 0.01);
    EXPECT_NEAR(sv::printerscale(score), xdpi * 3 / sv::printbitmapscale(score), 0.01);
    // On an even page of facing pages the gutter moves to the right.
    score.pagesetup.facing = true;
    score.pagesetup.gutm = 0.5;
    EXPECT_NEAR(sv::pagetoprinterpoint(score, 1, 0, 0).x() - sv::pagetoprinterpoint(score, 2, 0, 0).x(), 0.5 * xdpi, 1);
}

TEST_F(Obliquestrokes, DebugLetter2KeepsThemInTheImage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftocairo")).isEmpty()) GTEST_SKIP() << "pdftocairo missing";
    addstrokes();
    sv::debugoptions.set('2' - 32);
    ASSERT_TRUE(sv::runprintjob(score, session, pages12(), "score.svq"));
    EXPECT_EQ(strokes(1), 0);
}
