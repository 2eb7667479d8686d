// The real program on a virtual display: a symbol chosen in the palette
// (Ctrl+F12) with one click and placed with a click on the page is drawn
// there at once and saved with its number, on the stave it was placed by.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"
#include "model/presets.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using Palette = svtest::Scoretest;
} // namespace

namespace {

// Where the glyph's picture stands whole on the screen within the area,
// as the palette draws it (black ink on a white cell, the cell's frame
// over its outer pixels); its centre, or (-1, -1).
QPoint findglyph(const QImage &screen, const QImage &glyph, const QRect &area)
{
    const QRect inner = glyph.rect().adjusted(1, 1, -1, -1);
    const QRect where = area & screen.rect();
    for (int y = where.top(); y + glyph.height() <= where.bottom() + 1; ++y)
        for (int x = where.left(); x + glyph.width() <= where.right() + 1; ++x) {
            bool same = true;
            for (int gy = inner.top(); same && gy <= inner.bottom(); ++gy)
                for (int gx = inner.left(); same && gx <= inner.right(); ++gx)
                    same = ink(screen.pixel(x + gx, y + gy)) == ink(glyph.pixel(gx, gy));
            if (same) return QPoint(x + glyph.width() / 2, y + glyph.height() / 2);
        }
    return QPoint(-1, -1);
}

// A point of the page on the screen with only paper for `room` pixels all
// round, below the first stave's lines; (-1, -1) when there is none.
QPoint freepaper(const QImage &screen, QPoint at, int stavey, int room)
{
    const auto paper = [&](int x, int y) { return screen.pixel(x, y) == qRgb(255, 255, 255); };
    for (int y = stavey + 40 + room; y < stavey + 120; y += 4)
        for (int x = 150 + room; x < 600; x += 4) {
            bool clear = true;
            for (int dy = -room; clear && dy <= room; ++dy)
                for (int dx = -room; clear && dx <= room; ++dx) clear = paper(at.x() + x + dx, at.y() + y + dy);
            if (clear) return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

// Pixels about the point that were paper before and are ink now.
int newink(const QImage &before, const QImage &after, QPoint p, int room)
{
    int n = 0;
    for (int y = p.y() - room; y <= p.y() + room; ++y)
        for (int x = p.x() - room; x <= p.x() + room; ++x)
            n += !ink(before.pixel(x, y)) && ink(after.pixel(x, y));
    return n;
}

// Ctrl+F12 and a click on the glyph's cell; whether the palette showed it
// and went.
bool choosefrompalette(const QString &d, const QString &shot, const QImage &glyph)
{
    if (!focuswindow(d, QStringLiteral("^Scorevane - ")) || !presskeys(d, {"ctrl+F12"})) return false;
    QString palette;
    if (!waitfor([&] { return !(palette = findbox(d, QStringLiteral("^Select Symbol$"))).isEmpty(); })) return false;
    const QRect place = windowplace(d, palette);
    QPoint cell(-1, -1);
    if (!place.isValid() || !waitfor([&] { return (cell = findglyph(screenshot(d, shot), glyph, place)).x() >= 0; }))
        return false;
    return xdotool(d, {"mousemove", QString::number(cell.x()), QString::number(cell.y())}) &&
           xdotool(d, {"click", "1"}) && waitfor([&] { return !windowshown(d, QStringLiteral("^Select Symbol$")); });
}

TEST_F(Palette, APlacedFromThePaletteIsDrawnAndSavedWithItsSymbol)
{
    constexpr uint8_t piano = 139;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    const QImage glyph = sv::bitmapresource(sv::symbolbitmapname(piano));
    ASSERT_FALSE(glyph.isNull()) << "no picture of the p";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const int stavey = doc.score.staves[1]->sy;

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QPoint spot = freepaper(editor.screen, editor.at, stavey, 20);
    ASSERT_GE(spot.x(), 0) << "no free paper below the first stave";
    ASSERT_TRUE(choosefrompalette(d, editor.shot, glyph));

    // One click on the page, reached across it as a hand moves.
    const QPoint target = editor.at + spot;
    ASSERT_TRUE(xdotool(d, {"mousemove", QString::number(target.x() + 200), QString::number(target.y() + 150)}));
    ASSERT_TRUE(xdotool(d, {"mousemove", QString::number(target.x()), QString::number(target.y())}));
    ASSERT_TRUE(xdotool(d, {"click", "1"}));
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    ASSERT_TRUE(waitforwindow(d, modified)) << "the click placed nothing";
    int drawn = 0;
    EXPECT_TRUE(waitfor([&] { return (drawn = newink(editor.screen, screenshot(d, editor.shot), target, 25)) > 20; }))
        << "no new ink where the p was placed (" << drawn << " pixels)";

    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$"))) << "Ctrl+S saved nothing";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    int found = 0;
    for (int s = 1; s <= doc.score.stavecount; ++s)
        for (int k = 1; k <= doc.score.staves[s]->nobj; ++k) {
            const sv::Tobjectrecord &o = doc.score.staves[s]->objects[k];
            if (o.typ != sv::oksymbol) continue;
            std::printf("stave %d object %d: symbol %d at (%d, %d); clicked at (%d, %d)\n", s, k, o.sy, o.x,
                        int(o.y), spot.x(), spot.y());
            found += o.sy == piano && std::abs(o.x - spot.x()) <= 3 && std::abs(int(o.y) - spot.y()) <= 3;
        }
    EXPECT_EQ(found, 1) << "no p saved where it was placed";
}

TEST_F(Palette, APClickedUnderTheVoiceBelongsToTheVoiceWhereverTheInsertionPointIs)
{
    constexpr uint8_t piano = 139;
    constexpr int voice = 150, lefthand = 340;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/song.SVQ");
    ASSERT_TRUE(copyfixture(QStringLiteral("voice-and-piano-key-change-plain.svq"), score));
    const QImage glyph = sv::bitmapresource(sv::symbolbitmapname(piano));
    ASSERT_FALSE(glyph.isNull()) << "no picture of the p";

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score), QString());
    const QString &d = editor.display.display();
    // The insertion point on the piano's left hand.
    const QPoint hand = editor.at + QPoint(210, lefthand + 6);
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(xdotool(d, {"mousemove", QString::number(hand.x()), QString::number(hand.y())}));
    ASSERT_TRUE(xdotool(d, {"click", "1"}));
    const QImage before = settledscreen(d, editor.shot);
    ASSERT_TRUE(choosefrompalette(d, editor.shot, glyph)) << "no p chosen in the palette";

    const QPoint spot(345, voice + 40);
    const QPoint target = editor.at + spot;
    ASSERT_TRUE(xdotool(d, {"mousemove", QString::number(target.x() + 200), QString::number(target.y() + 150)}));
    ASSERT_TRUE(xdotool(d, {"mousemove", QString::number(target.x()), QString::number(target.y())}));
    ASSERT_TRUE(xdotool(d, {"click", "1"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*song\\.SVQ \\(modified\\)\\]$"))) << "nothing placed";
    // Away from the pointer, which stands over the spot.
    xdotool(d, {"mousemove", QString::number(target.x() + 300), QString::number(target.y() + 400)});
    int drawn = 0;
    EXPECT_TRUE(waitfor([&] { return (drawn = newink(before, screenshot(d, editor.shot), target, 25)) > 20; }, 5000))
        << "the p is not drawn where it was placed (" << drawn << " pixels)";

    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*song\\.SVQ\\]$"))) << "Ctrl+S saved nothing";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    int found = 0;
    for (int s = 1; s <= doc.score.stavecount; ++s)
        for (int k = 1; k <= doc.score.staves[s]->nobj; ++k) {
            const sv::Tobjectrecord &o = doc.score.staves[s]->objects[k];
            if (o.typ != sv::oksymbol || o.sy != piano) continue;
            ++found;
            EXPECT_EQ(s, 1) << "the p is stored on stave " << s << " at (" << o.x << ", " << o.y << ")";
        }
    EXPECT_EQ(found, 1);
}

} // namespace
