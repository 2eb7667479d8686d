/*
 * Checks the threshold that turns a grey scan into black and white, the text form of the
 * percussion map, the choice of a default folder and the claiming of favourite font slots. The
 * image tests draw their own pixels. The folder and font tests work on global program state, which
 * they reset before and after; the folder test also changes environment variables and puts them
 * back.
 */
#include "../support/scoretest.h"
#include "operations/pictureservices.h"

#include "services/files.h"
#include "services/programstate.h"
#include "model/session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <string>

namespace {
using Pictureservices = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

QImage grey(int w, int h, uint8_t value)
{
    // Format_Grayscale8 keeps one byte per pixel, so the tests can address pixel x as
    // scanLine(y)[x].
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(value);
    return image;
}

// Lines 4 pixels thick at grey 100 every 40 pixels both ways.
QImage scan(int size)
{
    QImage image = grey(size, size, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (x % 40 < 4 || y % 40 < 4) image.scanLine(y)[x] = 100;
    return image;
}

TEST_F(Pictureservices, ThresholdFollowsTheLines)
{
    // A width of 400 or a height of 499 gives the fixed 128 even for an all-black picture; the 600
    // by 600 pictures below are measured.
    EXPECT_EQ(monochromethreshold(grey(400, 600, 0)), 128);
    EXPECT_EQ(monochromethreshold(grey(600, 499, 0)), 128);
    EXPECT_EQ(monochromethreshold(scan(600)), 112); // the lowest class that takes grey 100
    EXPECT_EQ(monochromethreshold(grey(600, 600, 255)), 160);

    // Single dark dots at every second pixel both ways: plenty of dark, but no lines, so the
    // result is the same 160 as for a blank page.
    QImage speckled = grey(600, 600, 255);
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 600; x += 2) speckled.scanLine(y)[x] = 20;
    EXPECT_EQ(monochromethreshold(speckled), 160); // every class scores below zero

    QImage image = grey(3, 1, 99);
    image.scanLine(0)[1] = 100;
    image.scanLine(0)[2] = 250;
    // A pixel equal to the threshold turns white: 99 becomes 0, while 100 and 250 become 255.
    thresholdbitmap(image, 100);
    EXPECT_EQ(image.constScanLine(0)[0], 0);
    EXPECT_EQ(image.constScanLine(0)[1], 255);
    EXPECT_EQ(image.constScanLine(0)[2], 255);
}

TEST_F(Pictureservices, PercussionMapText)
{
    Tpercmap map{}, back{};
    EXPECT_EQ(percmaptotext(map), "");
    // An entry is written as (row * 100 + column + 15) * 1000 + value, and zero entries are left
    // out. Row 2, column 4, value 38 gives 219 * 1000 + 38 = 219038.
    map[2][-1 + 5] = 38;
    map[0][0] = 35;
    map[15][12] = 255;
    const std::string text = percmaptotext(map);
    EXPECT_EQ(text, "15035,219038,1527255");
    texttopercmap(text, back);
    EXPECT_TRUE(percmapsequal(map, back));

    // Quotes, brackets and blanks are skipped. 1620040 would be row 16, x is no number, -5 is
    // negative and 219300 holds the value 300, so these are dropped. The entries left in back from
    // above must go too.
    texttopercmap("\"(219038, [1620040], x, -5, 219300)\"", back);
    Tpercmap only{};
    only[2][4] = 38;
    EXPECT_TRUE(percmapsequal(only, back)) << percmaptotext(back);
}

// Fixed folder, last used, the desktop's folder for the kind, documents,
// home: the first that exists and that the program does not remove.
TEST_F(Pictureservices, FoldersFallBackToTheDesktopsFolders)
{
    resetprogramstate();
    session.editmode = session.previouseditmode = emnothing;
    // Outside the temporary folder, which another test may have made a run's.
    const QString where = QDir::currentPath() + QStringLiteral("/folders-XXXXXX");
    QTemporaryDir home(where), fixed(where), last(where);
    const QByteArray oldhome = qgetenv("HOME"), oldconfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Desktop folder settings are kept under XDG_CONFIG_HOME, so an empty place there keeps the
    // user's own settings out of the test.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    const std::string h = home.path().toStdString();
    // Home has no subfolders yet, so it is the last resort. Creating Documents and then Pictures
    // moves the answer for kind 3 up one step at a time.
    EXPECT_EQ(userfolderpath(3), h);
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    EXPECT_EQ(userfolderpath(3), h + "/Documents");
    QDir(home.path()).mkpath(QStringLiteral("Pictures"));
    QDir(home.path()).mkpath(QStringLiteral("Music"));
    EXPECT_EQ(userfolderpath(3), h + "/Pictures");
    EXPECT_EQ(userfolderpath(2), h + "/Pictures");
    EXPECT_EQ(userfolderpath(1), h + "/Music");
    EXPECT_EQ(userfolderpath(0), h + "/Documents");
    // The last used folder is passed over when it is the program's temporary folder.
    scandirectory = tempfolder();
    EXPECT_EQ(userfolderpath(3), h + "/Pictures");
    scandirectory = last.path().toStdString();
    EXPECT_EQ(userfolderpath(3), scandirectory);
    // The fixed folder goes before the last used one, which still exists.
    fixeddirectories[3] = fixed.path().toStdString();
    EXPECT_EQ(userfolderpath(3), fixeddirectories[3]);
    // This folder is never created, so the fixed choice for kind 1 falls through to Music.
    fixeddirectories[1] = fixed.path().toStdString() + "/gone";
    EXPECT_EQ(userfolderpath(1), h + "/Music");
    qputenv("HOME", oldhome);
    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed again.
    if (oldconfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldconfig);
    resetprogramstate();
    session.editmode = session.previouseditmode = emnothing;
}

TEST_F(Pictureservices, FavouriteFontSlotsFromTheTop)
{
    resetprogramstate();
    session.editmode = session.previouseditmode = emnothing;
    // The return value is a slot number from 1 to 16, one more than the array index. Slots are
    // claimed downwards from 16.
    EXPECT_EQ(claimfavouritefont("Lyrics", "Times New Roman", 11, fontitalic), 16);
    EXPECT_EQ(favouritefonts[15].title, "Lyrics");
    EXPECT_EQ(favouritefonts[15].font.name, "Times New Roman");
    EXPECT_EQ(favouritefonts[15].font.size, 11);
    // Titles match whatever their case. A title already present gives 0 and its slot keeps its
    // font.
    EXPECT_EQ(claimfavouritefont("LYRICS", "Arial", 9, 0), 0);
    EXPECT_EQ(favouritefonts[15].font.name, "Times New Roman");
    // The title of 40 letters is cut to 32.
    EXPECT_EQ(claimfavouritefont(std::string(40, 'T'), "Arial", 9, 0), 15);
    EXPECT_EQ(favouritefonts[14].title.size(), 32u);
    // Distinct titles fill the slots from 14 down to 1, so the next claim finds none free and gets
    // -1, not the 0 of a known title.
    for (int n = 14; n >= 1; --n) EXPECT_EQ(claimfavouritefont("Font " + std::to_string(100 + n), "Arial", 9, 0), n);
    EXPECT_EQ(claimfavouritefont("More", "Arial", 9, 0), -1);
    resetprogramstate();
    session.editmode = session.previouseditmode = emnothing;
}

} // namespace
