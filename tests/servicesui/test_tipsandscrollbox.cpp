/*
 * Drives the tips dialog, the tiled background of a scroll box and the shape buttons of a tools
 * form without a user. The tips tests swap the shared sv::tipsdialogrunner for a lambda that shows
 * the form, works its widgets and returns, so execute() comes back without a modal loop. The
 * scroll box tests check tile positions directly, then render the viewport to an image and compare
 * pixels.
 */
#include "services/ui/myscrollbox.h"
#include "services/ui/tipoftheday.h"
#include "services/ui/toolsform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace {

struct Tipsrun {
    std::vector<QString> shown;
    bool checkboxvisible = true;
};

TEST(Tipoftheday, NextTipWrapsAroundAndOneTipStays)
{
    for (const QStringList &tips : {QStringList{"Only tip"}, QStringList{"One", "Two", "Three"}}) {
        sv::TTipOfTheDay component;
        component.Tips = tips;
        Tipsrun run;
        sv::tipsdialogrunner = [&run](sv::TTipsForm &form) {
            form.show();
            run.shown.push_back(form.tip->text());
            // Three clicks suit both lists: a single tip repeats four times, and with three tips
            // the fourth text is the first again.
            for (int i = 0; i < 3; ++i) {
                form.next->click();
                run.shown.push_back(form.tip->text());
            }
            form.hide();
            return 1;
        };
        EXPECT_TRUE(component.execute());
        ASSERT_EQ(run.shown.size(), 4u);
        // Any tip may come first, so the expected order is counted from it: starting at index 2 of
        // three, the next is (2 + 1) % 3 = 0, "One".
        const int first = int(tips.indexOf(run.shown[0]));
        ASSERT_GE(first, 0);
        for (size_t i = 1; i < run.shown.size(); ++i)
            EXPECT_EQ(run.shown[i], tips[(first + int(i)) % tips.size()]);
    }
}

TEST(Tipoftheday, TheTipsPanelShowsInItsOwnColour)
{
    for (const QColor colour : {QColor(0xFF, 0xFF, 0xEC), QColor(0x20, 0x80, 0x40)}) {
        sv::TTipOfTheDay component;
        component.Tips = {"A tip"};
        // A colour equal to the component's initial one is not assigned, so that case checks the
        // default itself.
        if (colour != component.TipsBackgroundColor) component.TipsBackgroundColor = colour;
        QColor shown;
        sv::tipsdialogrunner = [&shown](sv::TTipsForm &form) {
            form.show();
            shown = form.panel->palette().color(QPalette::Window);
            form.hide();
            return 1;
        };
        component.execute();
        EXPECT_EQ(shown, colour) << colour.name().toStdString();
    }
    // The lambda refers to a local of the loop body that is gone by now, so the modal runner is
    // put back.
    sv::tipsdialogrunner = [](sv::TTipsForm &form) { return form.exec(); };
}

TEST(Tipoftheday, TheStartupBoxIsReadBackUnlessHidden)
{
    struct Case {
        bool allow, before, untick, after, visible;
    };
    // In the third row the box is hidden and unticked, yet the setting stays true: a hidden box is
    // not read back.
    const Case cases[] = {{true, true, true, false, true}, {true, true, false, true, true},
                          {false, true, true, true, false}, {false, false, false, false, false}};
    for (const Case &c : cases) {
        sv::TTipOfTheDay component;
        component.Tips = {"A tip"};
        component.AllowShowTipsOnStartup = c.allow;
        component.ShowTipsOnStartup = c.before;
        bool visible = false;
        sv::tipsdialogrunner = [&](sv::TTipsForm &form) {
            form.show();
            // Read between show and hide, since a child of a hidden window never counts as
            // visible.
            visible = form.showatstart->isVisible();
            if (c.untick) form.showatstart->setChecked(false);
            form.hide();
            return 1;
        };
        component.execute();
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(component.ShowTipsOnStartup, c.after);
    }
    sv::tipsdialogrunner = [](sv::TTipsForm &form) { return form.exec(); };
}

QImage pattern()
{
    // Every pixel of the tile has its own colour (red x * 15 up to 225, green y * 30 up to 210),
    // so a shift of one pixel shows.
    QImage tile(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) tile.setPixel(x, y, qRgb(x * 15, y * 30, 100));
    return tile;
}

QImage grabbed(sv::TMyScrollBox &box)
{
    QImage image(box.viewport()->size(), QImage::Format_RGB32);
    // A new QImage is uninitialised; black gives unpainted pixels a fixed value.
    image.fill(Qt::black);
    box.viewport()->render(&image);
    return image;
}

TEST(Scrollbox, TilesCoverTheClientAndFollowTheScrolling)
{
    const QRect client(0, 0, 40, 20);
    for (const QPoint running : {QPoint(0, 0), QPoint(40, 17), QPoint(-70, -3)}) {
        QImage covered(client.size(), QImage::Format_RGB32);
        covered.fill(Qt::black);
        QPainter p(&covered);
        for (const sv::Ttile &t : sv::backgroundtiles(16, 8, 40, 20, 0, 0, running.x(), running.y()))
            p.fillRect(QRect(t.at, t.size), Qt::white);
        p.end();
        // One pixel left uncovered stays black and breaks the equality with the all-white image.
        EXPECT_EQ(covered.convertToFormat(QImage::Format_Mono).copy(client), [&] {
            QImage white(client.size(), QImage::Format_RGB32);
            white.fill(Qt::white);
            return white.convertToFormat(QImage::Format_Mono);
        }()) << running.x();
    }
    EXPECT_TRUE(sv::backgroundtiles(0, 8, 40, 20, 0, 0, 0, 0).empty());
    const auto moved = sv::backgroundtiles(16, 8, 40, 20, 5, 0, 3, 2);
    ASSERT_FALSE(moved.empty());
    for (const sv::Ttile &t : moved) {
        // Tiles start at 3 - 5 + 16n, such as -2, 14 and 30; adding 16 before the second % brings
        // negative remainders into 0 to 15.
        EXPECT_EQ(((t.at.x() - 3 + 5) % 16 + 16) % 16, 0);
        EXPECT_EQ(((t.at.y() - 2) % 8 + 8) % 8, 0);
    }
}

TEST(Scrollbox, ScrollingByTheTileWidthTwiceKeepsThePatternAndANewPictureRestartsIt)
{
    sv::TMyScrollBox box;
    box.resize(100, 60);
    box.setWidget(new QWidget);
    // The inner widget is rendered over the viewport, so it must let the tiles show through.
    box.widget()->setAttribute(Qt::WA_TranslucentBackground);
    box.show();
    QCoreApplication::processEvents();
    box.setBackBitmap(pattern());
    const QImage start = grabbed(box);
    EXPECT_EQ(start.pixel(1, 1), pattern().pixel(1, 1));
    box.scrollimage(16, 0);
    box.scrollimage(16, 0);
    // The offset adds up without being reduced to the tile width; 32 is two whole tiles, hence the
    // unchanged picture.
    EXPECT_EQ(box.runningoffset(), QPoint(32, 0));
    EXPECT_EQ(grabbed(box), start);
    box.scrollimage(5, 3);
    const QImage shifted = grabbed(box);
    // The offset is now (37, 3), and 37 % 16 = 5, so a tile corner falls on (5, 3).
    EXPECT_EQ(shifted.pixel(5, 3), pattern().pixel(0, 0));
    box.setBackBitmap(pattern());
    EXPECT_EQ(box.runningoffset(), QPoint(0, 0));
    EXPECT_EQ(grabbed(box), start);

    // Without a picture the offset is still counted.
    sv::TMyScrollBox empty;
    empty.resize(50, 50);
    empty.scrollimage(10, 10);
    EXPECT_EQ(empty.runningoffset(), QPoint(10, 10));
}

TEST(Shapesdialog, WhiteLeavesOnlyTheSolidShapes)
{
    sv::TToolsform form;
    form.white->setChecked(true);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(form.shapebuttons[size_t(k)]->isEnabled(), k % 2 == 1) << k;
    // Going back to black must enable again the even-numbered buttons that white disabled.
    form.black->setChecked(true);
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(form.shapebuttons[size_t(k)]->isEnabled()) << k;
    EXPECT_NE(form.findChild<QPushButton *>("bbExplain"), nullptr);
}

} // namespace
