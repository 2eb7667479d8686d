// The empty frame's picture and the frame's first activation, read from the
// window as the user meets them.
#include "framefixture.h"
#include "render/notedraw.h"
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "frame/mainform.h"

#include "model/session.h"
#include "platform/filenames.h"
#include "platform/inifile.h"
#include "services/myini.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "model/common.h"
#include "model/presets.h"
#include "window/mdichild.h"
#include "window/appmessages.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "dialogs/dialoghost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QLabel>
#include <QMimeData>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QMenu>

#include <algorithm>
#include <map>
#include <filesystem>
#include <fstream>

namespace {

using namespace sv;

// Builds the real main frame on settings written beforehand, takes it through activation and
// closing, and checks what a user would meet: pixels, messages, saved values, page tabs, menus and
// the end of a drag. A test first stores its keys, because the frame reads them while it is
// constructed or activated, and only then creates the form. Messages are not shown but gathered in
// `hooks->messages`, with replies taken from `hooks->answers`, so a test that counts them clears
// the list before its run. Program state outlives a form, so tests that make several runs close
// the settings and reset that state between them.
class Frameaudit : public svtest::Frametest {
protected:
    // Looks the page up by its object name and renders it into an image; a missing page gives a
    // null image, whose zero size then fails the size checks of the caller. RGB32 makes every
    // pixel opaque, so values compare directly with those made by `qRgb`.
    static QImage frontpage(TMainForm &form)
    {
        QWidget *page = form.findChild<QWidget *>(QStringLiteral("frontpage"));
        if (!page) return {};
        return page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Large on a screen above 640 x 480 unless a saved normal frame is that
// small; the large picture stands centred 25 pixels above the middle in the
// frame's colour, the small one is tiled from the top-left corner.
TEST_F(Frameaudit, TheEmptyFrameShowsItsPictureCentredOrTiled)
{
    // The screen's own size also decides between the two pictures, so on a screen of 640 x 480 or
    // less the untiled rows could not hold; the test stops here rather than fail later for that
    // reason.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_GT(screen.width(), 640);
    ASSERT_GT(screen.height(), 480);
    // The limits are inclusive and either side is enough: 640 x 600 is tiled for its width alone
    // and 800 x 480 for its height alone.
    struct Case { const char *maximised, *width, *height; bool tiled; } cases[] = {
        {"1", "640", "480", false}, // maximised: the saved size is not looked at
        {"0", "800", "600", false},
        {"0", "640", "600", true},
        {"0", "800", "480", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.maximised) + " " + c.width + "x" + c.height);
        store("Form", "Maximised", c.maximised);
        store("Form", "Width", c.width);
        store("Form", "Height", c.height);
        store("Form", "Colour", "3400000"); // 0x33E140: green
        // The form is only constructed, not activated, so the picture and its tiling must be
        // settled by the constructor from the keys just stored.
        TMainForm form({});
        const QImage picture = form.frontpicture();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(form.frontpicturetiled(), c.tiled);
        const QImage shown = frontpage(form);
        const QSize client = shown.size();
        // These margins keep the untiled picture wholly inside the page. With a client 53 pixels
        // higher than an even-sized picture, half the difference is 26, and moving up by 25 still
        // leaves one row of the frame's colour above it.
        ASSERT_GT(client.width(), picture.width() + 2);
        ASSERT_GT(client.height(), picture.height() + 52);
        // The stored colour has red in its lowest byte, so 0x33E140 is red 0x40, green 0xE1 and
        // blue 0x33, the reverse of the order in which the hex digits read.
        const QRgb frame = qRgb(0x40, 0xE1, 0x33);
        if (c.tiled) {
            // Three points of the picture are compared in four tiles: the first, its right
            // neighbour, the one two rows down, and the last one begun at the far corner. Integer
            // division finds that last origin: a client 1000 wide with a picture 300 wide gives
            // 1000 / 300 * 300 = 900. Tiles at the right and bottom edges may be cut off, so
            // points outside the client are passed over.
            for (const QPoint at : {QPoint(0, 0), QPoint(5, 7), QPoint(picture.width() - 1, picture.height() - 1)})
                for (const QPoint tile : {QPoint(0, 0), QPoint(picture.width(), 0), QPoint(0, 2 * picture.height()),
                                          QPoint(client.width() / picture.width() * picture.width(),
                                                 client.height() / picture.height() * picture.height())})
                    if (QRect(QPoint(), client).contains(at + tile))
                        EXPECT_EQ(shown.pixel(at + tile), picture.pixel(at)) << at.x() << "," << at.y();
            continue;
        }
        // Starts as a null rectangle and is united with each pixel that differs from the frame's
        // colour, so it ends as the bounding box of what was drawn.
        QRect drawn;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != frame) drawn |= QRect(x, y, 1, 1);
        // The box still has the full size of the picture although its corners are in the frame's
        // colour, because other pixels along each edge reach the outermost rows and columns.
        EXPECT_EQ(drawn.size(), picture.size());
        // Each half is rounded down on its own, which matters when one size is odd: a client 600
        // high and a picture 301 high give 300 - 150 - 25 = 125, while halving the difference of
        // 299 would give 124.
        EXPECT_EQ(drawn.topLeft(), QPoint(client.width() / 2 - picture.width() / 2,
                                          client.height() / 2 - picture.height() / 2 - 25));
        EXPECT_EQ(shown.pixel(drawn.topLeft()), frame) << "the corners are rounded in the frame's colour";
    }
}

// The large picture takes the hue of the frame's colour in both its tones.
TEST_F(Frameaudit, TheLargePictureTakesTheFramesHue)
{
    // With red in the lowest byte these are a blue, a green and a red, so the picture is tried
    // with three hues lying far apart.
    for (const uint32_t colour : {0xCB4E34u, 0x33E140u, 0x2020C0u}) {
        SCOPED_TRACE(colour);
        store("Form", "Colour", std::to_string(colour));
        TMainForm form({});
        const QImage picture = form.frontpicture();
        ASSERT_FALSE(picture.isNull());
        // Unpacks the bytes from the lowest up: 0x2020C0 becomes red 192, green 32 and blue 32,
        // which is hue 0.
        const int hue = QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)).hslHue();
        int light = 0, dark = 0;
        // The outer ten pixels on each side are left out, and the rounded corners with them, so
        // only the inside of the picture is judged.
        for (int y = 10; y < picture.height() - 10; ++y)
            for (int x = 10; x < picture.width() - 10; ++x) {
                const QColor c(picture.pixel(x, y));
                EXPECT_NEAR(c.hslHue(), hue, 3) << x << "," << y;
                // Tells the two tones apart at the middle of the 0 to 255 range. Both counts must
                // end above zero, so a picture filled with one flat tone of the right hue does not
                // pass.
                ++(c.lightness() > 127 ? light : dark);
                // Gives up at the first wrong pixel; otherwise a picture in the wrong hue would
                // report a failure for nearly each of its pixels.
                if (HasFailure()) return;
            }
        EXPECT_GT(light, 0);
        EXPECT_GT(dark, 0);
    }
}

// Activations after the first (another application and back) read nothing
// again and ask nothing again.
TEST_F(Frameaudit, ASecondActivationChangesNothing)
{
    TMainForm form({});
    form.FormActivate();
    // Makes sure the first activation did ask something, since an unchanged count after the second
    // would prove nothing if no message had ever come.
    ASSERT_TRUE(std::any_of(hooks->messages.begin(), hooks->messages.end(),
                            [](const Tmessagerequest &m) { return m.heading == "Introduction to program"; }));
    const std::size_t asked = hooks->messages.size();
    // Sets the level and the number of runs by hand between the two activations, so the second one
    // finds a level of 1 and no runs; the message count must stay the same even so.
    userlevel = 1;
    runcount = 0;
    form.FormActivate();
    EXPECT_EQ(hooks->messages.size(), asked);
    form.FormClose();
}

// What the program writes beside its scores lives in its data folder; where
// that cannot be written, the warning comes once, and again only after the
// folder was writable in between.
TEST_F(Frameaudit, AFolderThatCannotBeWrittenIsReportedOnceUntilItWasWritable)
{
    const std::string folder = platform::programdatafolder();
    // Drops the closing separator, so that an ordinary file can be created under the folder's own
    // name.
    const std::string blocker = folder.substr(0, folder.size() - 1);
    // Wipes whatever stands under the name, file or folder, and makes sure the parent exists. With
    // `on` set, a plain file then takes the name, so no folder can be created there whatever
    // rights the user running the tests has; without it the name is left free.
    const auto block = [&](bool on) {
        std::error_code ec;
        std::filesystem::remove_all(blocker, ec);
        std::filesystem::create_directories(std::filesystem::path(blocker).parent_path(), ec);
        if (on) std::ofstream(blocker) << "a file where the folder should be";
    };
    const std::string warning = loadstr(msgreadonlyprogramfolder);
    // The rows depend on their order: blocked warns, blocked again stays silent, a writable run
    // comes between, and the next blocked run warns once more. That the warning was given must be
    // remembered outside the data folder, because `block` wipes that folder before each run.
    struct Run { bool blocked, warned; } runs[] = {{true, true}, {true, false}, {false, false}, {true, true}, {true, false}};
    int n = 0;
    for (const Run &r : runs) {
        SCOPED_TRACE(++n);
        block(r.blocked);
        hooks->messages.clear();
        {
            TMainForm form({});
            // Read before activation, so the constructor has to find out whether the folder can be
            // written; the warning itself may come at any point up to the close.
            EXPECT_EQ(form.readonlyfolder, r.blocked);
            form.FormActivate();
            form.FormClose();
        }
        // Ends the run as if the program had stopped: the form is already destroyed, the settings
        // are closed, and the state in memory is cleared. The next row can then know of an earlier
        // warning only from what was saved.
        closesettings();
        resetprogramstate();
        // Picks the warning out by its text, so other messages of the same run, such as greetings,
        // neither count nor disturb the result.
        const bool warned = std::any_of(hooks->messages.begin(), hooks->messages.end(),
                                        [&](const Tmessagerequest &m) { return m.text == warning; });
        EXPECT_EQ(warned, r.warned);
    }
    // Removes the blocking file, so that nothing run later finds a file where the data folder
    // belongs.
    block(false);
}

// The frame is never made 500 x 400 or smaller, and the panel at the right of
// the status line narrows on a frame under 800 pixels wide.
TEST_F(Frameaudit, TheFramesSizeLimitsAndItsDefaultsPanel)
{
    TMainForm form({});
    // Puts the frame in its normal state first, because a maximised window would not simply take
    // the sizes asked for below.
    form.showNormal();
    // The rows sit on both sides of each limit. A size of 500 x 400 is raised to 501 x 401, while
    // a height of 401 is left alone; the panel is 200 wide at a frame width of 800 and 160 at 799.
    // Width and height are raised independently of the panel's rule.
    struct Case { int width, height, shownwidth, shownheight, panel; } cases[] = {
        {900, 600, 900, 600, 200}, {800, 401, 800, 401, 200}, {799, 500, 799, 500, 160},
        {500, 400, 501, 401, 160}, {300, 200, 501, 401, 160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        form.resize(c.width, c.height);
        // Lets the resize be delivered and the layout follow before the sizes are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.width(), c.shownwidth);
        EXPECT_EQ(form.height(), c.shownheight);
        EXPECT_EQ(form.defaults->width(), c.panel);
    }
    form.FormClose();
}

// A picture left on the clipboard is offered for clearing as the program closes.
TEST_F(Frameaudit, APictureOnTheClipboardIsOfferedForClearingAtClose)
{
    // Yes empties the clipboard and No leaves the picture there, so both the question and the
    // effect of its answer are checked.
    struct Case { int answer; bool kept; } cases[] = {{mryes, false}, {mrno, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
        hooks->messages.clear();
        hooks->answers = {c.answer};
        // The form is closed without being activated, which keeps the messages of a first
        // activation out of the list; exactly one message is then expected.
        TMainForm form({});
        form.FormClose();
        ASSERT_EQ(hooks->messages.size(), 1u);
        EXPECT_EQ(hooks->messages[0].heading, "Clipboard not empty");
        EXPECT_EQ(hooks->messages[0].text, loadstr(msgclipboardimage));
        // Fetched again after the close, since the clipboard's data may have been replaced; the
        // pointer is tested because there may be none at all.
        const QMimeData *held = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(held && held->hasImage(), c.kept);
    }
    QGuiApplication::clipboard()->clear();
    hooks->messages.clear();
    TMainForm form({});
    form.FormClose();
    EXPECT_TRUE(hooks->messages.empty()) << "asked with no picture there";
}

} // namespace

namespace {

// Serves tests that look at what a whole run does with the settings: store the keys, call `run`,
// then read them back with `stored`. A test that must look at the program between activation and
// close has to spell out the same steps itself.
class Frameaudit_settings : public Frameaudit {
protected:
    // One run, and the settings closed after it as at the program's end.
    void run()
    {
        {
            // The inner block destroys the form before the settings are closed, so the form never
            // outlives the settings it works with.
            TMainForm form({});
            form.FormActivate();
            form.FormClose();
        }
        closesettings();
    }
};

// Every key read at start and written at close keeps a value set by hand,
// in the form the store writes it.
TEST_F(Frameaudit_settings, HandSetValuesComeBackAtClose)
{
    const std::string folder = home.path().toStdString() + "/";
    // Most values return as set; the other rows show what the program changes. Colours in the
    // Colours section return as a dollar sign and six hex digits, so 10 becomes $00000A, while
    // Form Colour and Bouncecolour stay decimal. Numbers outside their limits are pulled in: a
    // page width of 3000 becomes 4000 and a length of 30000 becomes 24000. Runs goes from 7 to 8
    // because the run itself is counted. Favourites is filled with zeros to 40 digits, and the
    // printer's name is cut to 50 characters.
    struct Key { const char *section, *key; std::string set, back; } keys[] = {
        {"Form", "Maximised", "0", "0"}, {"Form", "Left", "11", "11"}, {"Form", "Top", "12", "12"},
        {"Form", "Width", "900", "900"}, {"Form", "Height", "700", "700"}, {"Form", "Colour", "255", "255"},
        {"Form", "Randomcolour", "1", "0"},
        {"Startup", "FileDirectory", folder, folder}, {"Startup", "PicDirectory", folder, folder},
        {"Startup", "MidiDirectory", folder, folder}, {"Startup", "ScanDirectory", folder, folder},
        {"Startup", "FixedFileDirectory", folder, folder}, {"Startup", "FixedMidiDirectory", folder, folder},
        {"Startup", "FixedPixDirectory", folder, folder}, {"Startup", "FixedScanDirectory", folder, folder},
        {"Startup", "SymbolSize", "3", "3"},
        {"Musicform", "Toolbarposition", "2", "2"}, {"Musicform", "Invisible", "tbA,tbB", "tbA,tbB"},
        {"Symbolform", "Width", "610", "610"}, {"Symbolform", "Height", "450", "450"},
        {"Symbolform", "Left", "5", "5"}, {"Symbolform", "Top", "6", "6"}, {"Symbolform", "Hints", "0", "0"},
        {"Symbolform", "Many", "1", "1"}, {"BlockModeform", "Left", "7", "7"}, {"BlockModeform", "Top", "8", "8"},
        {"TransposeForm", "Extent", "2", "2"}, {"TransposeForm", "Distance", "-3", "-3"},
        {"TransposeForm", "Clef", "1", "1"}, {"NoteAlignForm", "Extent", "3", "3"},
        {"Playmenu", "Full", "0", "0"}, {"Playmenu", "Arpeggio", "5", "5"},
        {"Playmenu", "Chordinstrument", "20", "20"}, {"Playmenu", "Mutechord", "1", "1"},
        {"Colours", "Paper", "$EEFF00", "$EEFF00"}, {"Colours", "Ink", "255", "$0000FF"},
        {"Colours", "Modnote", "1", "$000001"}, {"Colours", "Putative", "2", "$000002"},
        {"Colours", "Selecting", "3", "$000003"}, {"Colours", "Warning", "4", "$000004"},
        {"Colours", "Edit", "5", "$000005"}, {"Colours", "Cursor", "6", "$000006"},
        {"Colours", "Block", "7", "$000007"}, {"Colours", "Marked", "8", "$000008"},
        {"Colours", "Universal", "9", "$000009"}, {"Colours", "Replicate", "10", "$00000A"},
        {"Colours", "Invisible", "11", "$00000B"}, {"Colours", "Transpose", "12", "$00000C"},
        {"Colours", "Immobile", "13", "$00000D"},
        {"Warnings", "1", "5", "5"}, {"Warnings", "2", "6", "6"},
        {"Page", "Stave", "300", "300"}, {"Page", "Width", "8000", "8000"}, {"Page", "Length", "11000", "11000"},
        {"Page", "Top", "400", "400"}, {"Page", "Left", "410", "410"}, {"Page", "Right", "420", "420"},
        {"Page", "Bottom", "430", "430"}, {"Page", "Gutter", "100", "100"}, {"Page", "Header", "200", "200"},
        {"Page", "Footer", "300", "300"}, {"Page", "Facing", "1", "1"}, {"Page", "Orientation", "1", "1"},
        {"Page", "Stave", "1200", "1000"}, {"Page", "Width", "3000", "4000"}, {"Page", "Length", "30000", "24000"},
        {"Options", "Undo", "50", "50"}, {"Options", "Units", "0", "0"}, {"Options", "Scrollbars", "1", "1"},
        {"Options", "Infilter", "1", "1"}, {"Options", "Slowscroll", "0", "0"}, {"Options", "Backups", "0", "0"},
        {"Options", "Autobackup", "0", "0"}, {"Options", "AllowHold", "0", "0"}, {"Options", "Hardspace", "0", "0"},
        {"Options", "DIB", "0", "0"}, {"Options", "PrintAlgo2", "0", "0"}, {"Options", "PrinterResets", "1", "1"},
        {"Options", "Backupinterval", "3", "3"}, {"Options", "Lock", "0", "0"}, {"Options", "Feedback", "0", "0"},
        {"Options", "KbdFB", "0", "0"}, {"Options", "Kbdspacing", "30", "30"}, {"Options", "KbdOctave", "1", "1"},
        {"Options", "Kbdstem", "2", "2"}, {"Options", "KbdDuration", "3", "3"}, {"Options", "Despeckle", "4", "4"},
        {"Options", "Screeninfo", "7", "7"}, {"Options", "Scrollspeed", "5", "5"}, {"Options", "ABC", "1", "1"},
        {"Options", "Thinstavelines", "1", "1"}, {"Options", "Cursorthickness", "3", "3"},
        {"Options", "Cursortype", "1", "1"}, {"Options", "Linewidth", "2", "2"}, {"Options", "Curvedepth", "3", "3"},
        {"Options", "Pedalwidth", "20", "20"}, {"Options", "Pedalheight", "12", "12"}, {"Options", "CClef", "0", "0"},
        {"Options", "5styles", "0", "0"}, {"Options", "3-Dot", "0", "0"}, {"Options", "NaturalsInKeyChange", "0", "0"},
        {"Options", "FastCPU", "1", "1"}, {"Options", "Templates", "0", "0"}, {"Options", "EditCursor", "3", "3"},
        {"Options", "Ruler", "1", "1"}, {"Options", "Sound", "2", "2"}, {"Options", "Neatenfactor", "700", "700"},
        {"Options", "Outlineblock", "1", "1"}, {"Options", "Bouncing", "0", "0"}, {"Options", "Bouncestyle", "2", "2"},
        {"Options", "Bouncecolour", "65280", "65280"}, {"Options", "Gfxformat", "2", "2"},
        {"Options", "Flatcurves", "0", "0"}, {"Options", "Audio", "0", "0"}, {"Options", "Tidyrange", "2", "2"},
        {"Options", "Tidyactions", "5", "5"}, {"Options", "Tidyreport", "0", "0"},
        {"Options", "StyleAdvisorRange", "2", "2"}, {"Options", "StyleAdvisorActions", "9", "9"},
        {"Options", "StyleAdvisorOptions", "1", "1"}, {"Options", "Perclike", "1", "1"},
        {"Options", "Language", "1", "1"}, {"Options", "Startpic", "5", "0"},
        {"RTFform", "Width", "360", "360"}, {"RTFform", "Height", "460", "460"},
        {"Preview", "Details", "0", "0"}, {"Preview", "Margins", "0", "0"},
        {"Hairpinform", "Mouth", "20", "20"}, {"Hairpinform", "Vert", "1", "1"},
        {"Neatenform", "Justify", "1", "1"}, {"Neatenform", "AlignTime", "0", "0"}, {"Neatenform", "Extent", "2", "2"},
        {"Legform", "LegLength", "17", "17"}, {"Legform", "12barLegLength", "18", "18"},
        {"Legform", "Tupletleglength", "19", "19"},
        {"Requestform", "Doubleextent", "2", "2"}, {"Requestform", "Pianoextent", "0", "0"},
        {"Requestform", "Reducetype", "1", "1"},
        {"User", "Level", "3", "3"}, {"User", "Runs", "7", "8"}, {"User", "Tutorial", "1", "1"},
        {"User", "Tutorbookmark", "12", "12"}, {"User", "Level", "9", "4"},
        {"Defaults", "Spacing", "4", "4"}, {"Defaults", "Spacing", "9", "5"},
        {"Defaultfont", "Name", "Arial", "Arial"}, {"Defaultfont", "Size", "14", "14"},
        {"Defaultfont", "Style", "BI", "BI"}, {"Defaultfont", "Charset", "2", "2"}, {"Defaultfont", "Size", "2", "4"},
        {"Barfont", "Name", "Arial", "Arial"}, {"Barfont", "Size", "10", "10"}, {"Barfont", "Style", "B", "B"},
        {"Sound", "Volume", "100", "100"}, {"Sound", "Feedback", "50", "50"}, {"Sound", "Playback", "90", "90"},
        {"Sound", "Percfeedback", "40", "40"}, {"Sound", "Stave", "1", "1"}, {"Sound", "What", "1", "1"},
        {"Sound", "Lastpatch", "5", "5"}, {"Sound", "Usestave", "1", "1"}, {"Sound", "Continuing", "1", "1"},
        {"Sound", "MidiOutputDev", "3", "0"}, {"Sound", "Favourites", "0A0B", "0A0B" + std::string(36, '0')},
        {"Printer", "Default", std::string(60, 'P'), std::string(50, 'P')},
    };
    // One key at a time where a later row sets a key again (its limits).
    std::map<std::pair<std::string, std::string>, int> seen;
    // A store holds one value per key, so the rows are spread over rounds and the nth row for a
    // key goes to the nth round.
    std::vector<std::vector<const Key *>> rounds(1);
    for (const Key &k : keys) {
        // A key not met before counts from 0. Page Stave with 300 therefore gets round 0, and its
        // second row with 1200 gets round 1. A key reaches a round only after the one before it
        // exists, so adding a single round when needed is enough.
        const int round = seen[{k.section, k.key}]++;
        if (std::size_t(round) >= rounds.size()) rounds.emplace_back();
        rounds[std::size_t(round)].push_back(&k);
    }
    for (const auto &round : rounds) {
        // Starts each round from an empty store. Later rounds set only a few keys, and values left
        // from the round before would otherwise be read along with them.
        std::filesystem::remove(platform::registrykeyfile(settingskeypath));
        for (const Key *k : round) store(k->section, k->key, k->set);
        run();
        for (const Key *k : round)
            EXPECT_EQ(stored(k->section, k->key), k->back) << k->section << "/" << k->key << " set to " << k->set;
        // Done after the comparison, so that values still held in memory cannot pass into the next
        // round.
        resetprogramstate();
    }
}

// The screen information bits of the settings reach the page drawing: the
// stem stubs of semibreves show while bit 1 is set.
TEST_F(Frameaudit_settings, TheScreenInformationBitsReachThePageDrawing)
{
    // Bit 1 has the value 2, so 255 and 2 contain it while 1 and 0 do not. The value 1 shows that
    // it is this bit that counts, not merely a setting other than zero.
    struct Case { const char *bits; bool stub; } cases[] = {{"255", true}, {"2", true}, {"1", false}, {"0", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("Screeninfo ") + c.bits);
        std::filesystem::remove(platform::registrykeyfile(settingskeypath));
        store("Options", "Screeninfo", c.bits);
        // Clears the drawing state left by the case before, so a bit found after activation must
        // come from the value just stored.
        resetdrawstate();
        bool stub = false;
        {
            TMainForm form({});
            form.FormActivate();
            // Taken while the program is running, after activation has read the settings and
            // before the close. It is the mask used for drawing that is examined, not a drawn
            // page.
            stub = (screenmarks & 2) != 0;
            form.FormClose();
        }
        closesettings();
        EXPECT_EQ(stub, c.stub);
        resetprogramstate();
    }
}

} // namespace

namespace {

// The tabs grow to the highest page shown, stay when a lower page is shown,
// and start again when the score has fewer pages than tabs; every page shown
// lets go of the focus object. The score: a voice and piano system per page.
TEST_F(Frameaudit, PageTabsFollowTheHighestPageShownAndTheScoresLength)
{
    TMainForm form({});
    form.FormActivate();
    form.acNewfileExecute();
    TMDIChild *window = form.scorechild();
    ASSERT_NE(window, nullptr);
    Tscore &open = form.shownscore();
    // Rebuilds the open score in place. Staves are numbered from 1, so the old ones are released
    // from the last down to the first, and then three are added for each page; ten pages make 30
    // staves. The reference `open` stays good because the score itself is not replaced.
    const auto setpages = [&open](int pages) {
        while (open.stavecount > 0) open.staves[open.stavecount--].reset();
        for (int page = 1; page <= pages; ++page)
            for (int32_t y : {100, 250, 330}) {
                Tstaverecord *r = appendstave(open);
                r->sy = y;
                r->lines = 5;
                r->pagen = uint16_t(page);
            }
    };
    setpages(10);
    open.scoreoptions.startpage = 1;
    form.shownsession().currentstave = 1;
    // The tabs carry over from step to step, so the order matters. Pages 3 and 7 raise them to 3
    // and 7, and page 5 keeps 7. A score of 4 pages has fewer than 7, so they start again at 2 and
    // then grow to 4. Page 1 of 10 keeps those 4, and page 0 leaves none.
    struct Step { int pages, show, tabs; } steps[] = {
        {10, 3, 3}, {10, 7, 7}, {10, 5, 7}, {4, 2, 2}, {4, 4, 4}, {10, 1, 4}, {10, 0, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE("page " + std::to_string(s.show) + " of " + std::to_string(s.pages));
        setpages(s.pages);
        // Gives the focus real values before the page is shown, so that the -1 found afterwards
        // must have been set on the way.
        form.shownsession().focusstave = 2;
        form.shownsession().focusobject = 3;
        form.showpage(s.show);
        EXPECT_EQ(form.pgControl->count(), s.tabs);
        EXPECT_EQ(open.scorepagecount, s.pages);
        EXPECT_EQ(form.currentpage(), s.show);
        // Tabs count from 0 and pages from 1, so page 7 is tab 6; page 0 has no tab to be current.
        if (s.show > 0) EXPECT_EQ(form.pgControl->currentIndex(), s.show - 1);
        // Asks whether the tabs would be visible if the form were, so the result does not depend
        // on the form being on the screen.
        EXPECT_EQ(form.pgControl->isVisibleTo(&form), s.show > 0);
        EXPECT_EQ(form.shownsession().focusstave, -1);
        EXPECT_EQ(form.shownsession().focusobject, -1);
    }
    form.FormClose();
}

// In text mode the tool text goes to the score window's own label as well.
TEST_F(Frameaudit, TheTextToolsNameIsCopiedToTheWindowsLabel)
{
    TMainForm form({});
    form.FormActivate();
    form.acNewfileExecute();
    TMDIChild *window = form.scorechild();
    ASSERT_NE(window, nullptr);
    QLabel *label = window->findChild<QLabel *>(QStringLiteral("labtoolbar"));
    ASSERT_NE(label, nullptr);
    struct Case { bool lyric; const char *text; } cases[] = {{false, " Text Tool "}, {true, " Lyric Tool "}};
    for (const Case &c : cases) {
        // Emptied before each case, so a name left from the case before cannot pass for a new
        // copy.
        label->clear();
        window->lyricmode = c.lyric;
        form.shownsession().editmode = emtext;
        form.showtoolstatus();
        EXPECT_EQ(form.defaults->text().toStdString(), c.text);
        EXPECT_EQ(label->text().toStdString(), c.text);
    }
    // Emptied by hand before leaving text mode, so the check below shows that nothing is written
    // in music mode, not that an old name is removed.
    label->clear();
    window->lyricmode = false;
    form.shownsession().editmode = emmusic;
    form.showtoolstatus();
    EXPECT_TRUE(label->text().isEmpty()) << "only the text tool's name is copied";
    form.FormClose();
}

} // namespace

namespace {

// The frame's File items carry their own captions and keys, and its tool bar
// holds the fonts button between the files' buttons and Configure.
TEST_F(Frameaudit, TheFramesFileItemsAndToolBar)
{
    TMainForm form({});
    struct Item { const char *name, *caption, *shortcut; } items[] = {
        {"acNewfile", "&New Score", ""},
        {"acOpenFile", "&Open Existing Score", ""},
        {"acOpenSample", "&Load Sample Score", ""},
        {"acExit", "E&xit Scorevane", "Alt+F4"},
        {"EditFavourites", "Edit Favourites", ""},
        {"moOptions2", "&Configure", "Ctrl+O"},
    };
    for (const Item &i : items) {
        const QAction *a = form.findChild<QAction *>(QLatin1String(i.name));
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text().toStdString(), i.caption) << i.name;
        // An empty string means the item has no key. The portable spelling of a shortcut is
        // compared, which does not change with the user's language.
        EXPECT_EQ(a->shortcut().toString().toStdString(), i.shortcut) << i.name;
    }
    std::vector<std::string> bar;
    // Turns the bar into a list of names in their order on screen, with "|" for a separator.
    // Hidden buttons are left out, so hiding or showing one changes the list just as moving one
    // does.
    for (const QAction *a : form.ToolBar1->actions())
        if (a->isVisible()) bar.push_back(a->isSeparator() ? "|" : a->objectName().toStdString());
    const std::vector<std::string> expected = {"acNewfile", "acOpenFile", "acOpenSample", "|", "EditFavourites",
                                               "moOptions2", "|", "acExit", "tbExplain"};
    EXPECT_EQ(bar, expected);
    EXPECT_EQ(form.findChild<QAction *>(QStringLiteral("EditFavourites"))->toolTip().toStdString(),
              "Edit favourite fonts");
    form.FormClose();
}

} // namespace

namespace {

// The User menu explains the user levels in its own window.
TEST_F(Frameaudit, TheUserMenuExplainsTheLevels)
{
    TMainForm form({});
    QAction *explain = form.findChild<QAction *>(QStringLiteral("Pleaseexplainthis"));
    ASSERT_NE(explain, nullptr);
    EXPECT_EQ(explain->text().toStdString(), "&Please explain this!");
    const QMenu *user = nullptr;
    // The menu is found by its title, with the ampersand that marks its access key.
    for (const QMenu *m : form.findChildren<QMenu *>())
        if (m->title() == QStringLiteral("&User")) user = m;
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->actions().contains(explain));
    std::string shown;
    // Takes the place of running the dialog, which would otherwise wait for a user. It notes the
    // title and answers as if the window had been accepted.
    framedialogrunner = [&shown](QDialog &d) {
        shown = d.windowTitle().toStdString();
        return int(QDialog::Accepted);
    };
    explain->trigger();
    // The runner holds a reference to the local `shown`, so it must be taken away before this test
    // ends; a later dialog would otherwise write to a string that is gone.
    framedialogrunner = nullptr;
    EXPECT_EQ(shown, "User options");
    form.FormClose();
}

} // namespace

namespace {

// While dragging, a middle-button release or a left release with Ctrl ends
// the drag in Music mode; any other release, or one while not dragging, goes
// on to its window untouched.
TEST_F(Frameaudit, AMiddleOrCtrlLeftReleaseEndsADrag)
{
    // Works on a copy in the test's own folder, so the example among the sources cannot be changed
    // by the run.
    const QString file = home.path() + QStringLiteral("/piece.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), file));
    TMainForm form({file});
    form.FormActivate();
    TMDIChild *window = form.scorechild();
    ASSERT_NE(window, nullptr);
    QElapsedTimer clock;
    clock.start();
    // The score may still be loading when activation returns, and loading needs events to be
    // handled. The limit of 20 seconds turns a load that never finishes into a failed check
    // instead of a hang.
    while (!window->scoreloaded && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(window->scoreloaded);
    ASSERT_GT(window->session().currentstave, 0);
    // The first two rows are the releases that end a drag. The next two show that neither the left
    // button nor Ctrl is enough alone, and the last that the middle button does nothing in another
    // mode.
    struct Case { uint8_t mode; Qt::MouseButton button; Qt::KeyboardModifiers keys; bool ends; } cases[] = {
        {emdragging, Qt::MiddleButton, Qt::NoModifier, true},
        {emdragging, Qt::LeftButton, Qt::ControlModifier, true},
        {emdragging, Qt::LeftButton, Qt::NoModifier, false},
        {emdragging, Qt::RightButton, Qt::ControlModifier, false},
        {emselecting, Qt::MiddleButton, Qt::NoModifier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.button) * 100 + int(c.mode));
        // Set anew for each case, because a release that ends the drag leaves the window in Music
        // mode.
        window->session().editmode = c.mode;
        EXPECT_EQ(enddragclick(c.button, c.keys), c.ends);
        // The return value tells whether the release was used up, and the mode must agree with it:
        // Music after an ended drag, otherwise exactly the mode set above.
        EXPECT_EQ(window->session().editmode, c.ends ? uint8_t(emmusic) : c.mode);
    }
    // The last case leaves the window selecting, so Music mode is restored before the form is
    // closed.
    window->session().editmode = emmusic;
    form.FormClose();
}

} // namespace
