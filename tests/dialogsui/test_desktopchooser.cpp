// The desktop background chooser: the caption names the pattern, the
// preview is tiled with it, the steps wrap round, and the wallpaper is set
// only after Yes.
#include "dialogs/desktopchooser.h"

#include "../support/scriptedhooks.h"
#include "services/mydialoglib.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace sv;

// Writes three pattern files into a temporary folder for each test, in the order leather, marble,
// wood, so index 0 is the small pattern and 2 the large one. The folder and its files go when the
// fixture does.
class Desktopchooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the folder cannot be made, the test ends here instead of failing on each image.
        ASSERT_TRUE(dir.isValid());
        // A small red-and-blue pattern, a plain green one, and one larger
        // than the preview.
        QImage small(10, 8, QImage::Format_RGB32);
        small.fill(Qt::blue);
        // One red pixel marks the top left corner of the pattern, so each copy in the tiled
        // preview can be found by its colour.
        small.setPixel(0, 0, qRgb(255, 0, 0));
        files.push_back(save(small, "b_leather.bmp"));
        QImage plain(16, 16, QImage::Format_RGB32);
        plain.fill(Qt::green);
        files.push_back(save(plain, "b_marble.bmp"));
        QImage large(2000, 1500, QImage::Format_RGB32);
        large.fill(Qt::yellow);
        files.push_back(save(large, "b_wood.bmp"));
    }
    // A test's own wallpaper function refers to a local of that test, so it must not outlive it.
    void TearDown() override { setdesktopwallpaper = nullptr; }
    std::string save(const QImage &image, const char *name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // BMP is stored without loss, so the preview's pixels can be compared exactly.
        EXPECT_TRUE(image.save(path, "BMP"));
        return path.toStdString();
    }
    QTemporaryDir dir;
    std::vector<std::string> files;
    svtest::Scriptedhooks hooks;
};

// Each row starts from the pattern the row before left: back from 0 wraps to 2, and forward from 2
// wraps to 0. The caption's name matches the file name without its b_ and extension, with a
// capital.
TEST_F(Desktopchooser, StepsWrapRoundAndTheCaptionNamesThePattern)
{
    Tformdesktop d(files);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Desktop choice: Leather");
    const struct {
        QPushButton *button;
        int32_t current;
        const char *caption;
    } steps[] = {{d.bbprev, 2, "Desktop choice: Wood"},
                 {d.bbnext, 0, "Desktop choice: Leather"},
                 {d.bbnext, 1, "Desktop choice: Marble"},
                 {d.bbprev, 0, "Desktop choice: Leather"}};
    for (const auto &s : steps) {
        s.button->click();
        EXPECT_EQ(d.current, s.current);
        EXPECT_EQ(d.windowTitle().toStdString(), s.caption);
    }
}

TEST_F(Desktopchooser, ASmallPatternIsRepeatedALargeOneDrawnOnce)
{
    Tformdesktop d(files);
    d.show();
    const QImage shown = d.preview->pixmap().toImage();
    ASSERT_GT(shown.width(), 30);
    // The mask drops the alpha byte and leaves red, green and blue.
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    // The pattern is 10 by 8, so (10, 8) is the corner of the copy one across and one down, and
    // (20, 0) that of the second copy across.
    EXPECT_EQ(shown.pixel(10, 8) & 0xFFFFFF, 0xFF0000u) << "the next copy starts one pattern further";
    EXPECT_EQ(shown.pixel(20, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    d.step(2);
    const QImage large = d.preview->pixmap().toImage();
    // The wood image is 2000 by 1500, yet the pixmap keeps the preview's size and is filled to its
    // last corner.
    EXPECT_EQ(large.size(), d.preview->size());
    EXPECT_EQ(large.pixel(large.width() - 1, large.height() - 1) & 0xFFFFFF, 0xFFFF00u);
}

TEST_F(Desktopchooser, TheWallpaperIsSetOnlyAfterYesAndTheChoiceStays)
{
    std::vector<std::string> set;
    setdesktopwallpaper = [&set](const std::string &file) { set.push_back(file); };
    Tformdesktop d(files);
    d.current = 1;
    d.show();
    // The answers are used in order: the first click meets No and sets nothing, the second meets
    // Yes.
    hooks.answers = {mrno, mryes};
    d.bbwin->click();
    EXPECT_TRUE(set.empty());
    d.bbwin->click();
    EXPECT_EQ(set, std::vector<std::string>{files[1]});
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].heading, "Windows Desktop Wallpaper");
    EXPECT_EQ(hooks.messages[0].text,
              "Please confirm that you would like this patter to be your new Windows Desktop Wallpaper");
    EXPECT_TRUE(d.isVisible()) << "the chooser stays open";
    // A result of 0 shows that setting the wallpaper did not end the dialog as OK or Cancel would.
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(d.current, 1);
}

// Narrower than 376 or lower than 251 pixels the chooser does not go.
TEST_F(Desktopchooser, ItKeepsAMinimumSize)
{
    Tformdesktop d(files);
    d.show();
    const struct {
        int width, height, wantwidth, wantheight;
    } cases[] = {{300, 200, 376, 251}, {376, 251, 376, 251}, {500, 240, 500, 251}, {360, 400, 376, 400}};
    for (const auto &c : cases) {
        d.resize(c.width, c.height);
        EXPECT_EQ(d.size(), QSize(c.wantwidth, c.wantheight)) << c.width << "x" << c.height;
    }
}

// OK hands back the pattern shown; Cancel leaves the caller's choice.
TEST_F(Desktopchooser, OkChoosesAndCancelKeeps)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        int index = 2;
        // The chooser is modal and the call below does not return until it closes. The timer is
        // therefore started first, and its clicks run inside the chooser's own event loop.
        QTimer::singleShot(0, [ok] {
            auto *chooser = qobject_cast<Tformdesktop *>(QApplication::activeModalWidget());
            if (!chooser) return;
            // Next from index 2 wraps to 0, so the shown pattern differs from the caller's and
            // Cancel has something to discard.
            chooser->bbnext->click();
            (ok ? chooser->ok : chooser->cancel)->click();
        });
        EXPECT_EQ(choosedesktopbackground(files, index), ok);
        EXPECT_EQ(index, ok ? 0 : 2);
    }
}

} // namespace
