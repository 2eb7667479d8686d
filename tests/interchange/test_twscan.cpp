// The scanner component on the scanner library's "test" device, which
// gives pictures without hardware; a private configuration folder makes it
// the only device (or leaves none).
#include "interchange/twscan.h"

#include "../support/sanetestdevice.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace sv;

// Looks in three fixed library folders only. A test device installed elsewhere counts as absent,
// and the test that needs it is then skipped, not failed.
bool testdevicepresent()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/sane", "/usr/lib64/sane"})
        if (QFile::exists(QString(dir) + "/libsane-test.so.1")) return true;
    return false;
}

// The configuration folder lives as long as one test, but the environment variable belongs to the
// whole process. TearDown unsets it so that later tests aren't pointed at a deleted folder.
class Twscan : public ::testing::Test {
protected:
    QTemporaryDir config;
    // Both tests call this before they make a TTWSCAN, so the device list is in place when the
    // scanner library is first used. The file is closed first so that its bytes are on disk by
    // then.
    void configure(const char *devices)
    {
        QFile f(config.filePath("dll.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(devices);
        f.close();
        svtest::keepsanetestbackend();
        qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("SANE_CONFIG_DIR"); }
};

TEST_F(Twscan, AcquiresFromTheTestDeviceByPixelType)
{
    if (!testdevicepresent()) GTEST_SKIP() << "the scanner library's test device is not installed";
    configure("test\n");
    TTWSCAN scanner;
    ASSERT_TRUE(scanner.isavailable());
    ASSERT_FALSE(scanner.sources().empty());
    // rfind from position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(scanner.sources()[0].rfind("test:", 0), 0u);
    struct Tcase {
        int type;
        QImage::Format format;
    };
    // One scanner object takes all three pictures, so each pixel type must replace the one set
    // before it.
    for (const Tcase &c : std::vector<Tcase>{{twpixelline, QImage::Format_Mono},
                                             {twpixelgrey, QImage::Format_Grayscale8},
                                             {twpixelcolour, QImage::Format_RGB888}}) {
        scanner.setpalettetype(c.type);
        scanner.setresolution(100);
        EXPECT_EQ(scanner.resolution(), 100);
        const QImage picture = scanner.acquire();
        // A null picture ends the test here, because the pixel lookup below needs a real one.
        ASSERT_FALSE(picture.isNull()) << c.type << " " << scanner.lastmessage;
        EXPECT_EQ(scanner.error, 0);
        EXPECT_EQ(picture.format(), c.format) << c.type;
        EXPECT_GT(picture.width(), 10);
        EXPECT_GT(picture.height(), 10);
        // The test device's default picture is solid black.
        EXPECT_EQ(qGray(picture.pixel(picture.width() / 2, picture.height() / 2)), 0) << c.type;
    }
}

TEST_F(Twscan, NoDeviceIsReportedNotRaised)
{
    configure("");
    TTWSCAN scanner;
    EXPECT_FALSE(scanner.isavailable());
    EXPECT_TRUE(scanner.sources().empty());
    // Each failing call leaves its own number in error: -2 for reading the resolution, -4 for
    // setting it, -5 for acquiring. The number is checked straight after its call, before the next
    // one replaces it.
    EXPECT_EQ(scanner.resolution(), 0);
    EXPECT_EQ(scanner.error, -2);
    scanner.setresolution(300);
    EXPECT_EQ(scanner.error, -4);
    EXPECT_TRUE(scanner.acquire().isNull());
    EXPECT_EQ(scanner.error, -5);
    EXPECT_FALSE(scanner.selectsource("nosuch:0"));
}

} // namespace
