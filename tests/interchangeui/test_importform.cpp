// The Scan or Import picture window offscreen: pictures from the scanner
// library's test device and from files, the picture commands, the options,
// and an interpretation by a stand-in engine that leaves a hand-made result.
#include "interchange/ui/importform.h"

#include "interchange/scanconvert.h"
#include "documents/openscore.h"
#include "model/document.h"
#include "model/session.h"
#include "platform/printer.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"

#include "../support/scriptedhooks.h"

#include "../support/sanetestdevice.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {

using namespace sv;

// Only the presence of the backend's file in three usual folders is checked. A machine that keeps
// it elsewhere therefore skips the scan test instead of failing it.
bool testdevicepresent()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/sane", "/usr/lib64/sane"})
        if (QFile::exists(QString(dir) + "/libsane-test.so.1")) return true;
    return false;
}

// GoogleTest builds this fixture anew for each test, so each one starts with an empty temporary
// folder, fresh settings and no recorded messages. The hooks record message boxes and supply their
// answers from a list, which lets a test call a command straight through and read afterwards what
// the user would have seen. The settings, scandirectory and the environment variable belong to the
// whole process, so SetUp and TearDown must stay in step.
class Importform : public ::testing::Test {
protected:
    svtest::Scriptedhooks hooks;
    QTemporaryDir dir;
    void SetUp() override
    {
        // The settings file lives in the temporary folder, so a test that writes an option, such
        // as the engine's path, leaves nothing for the next test.
        opensettings(dir.filePath("Scorevane.ini").toStdString(), 1);
        createsuppressedmessages();
        scandirectory = dir.path().toStdString();
        // SANE reads dll.conf to learn which backends to load. Naming only "test" keeps real
        // scanners on the machine out of the run. The file is closed before SANE_CONFIG_DIR points
        // at it, so its text is on disk by the time the library looks.
        QFile f(dir.filePath("dll.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("test\n");
        f.close();
        svtest::keepsanetestbackend();
        qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the settings are closed and the
        // variable is unset while the temporary folder still exists. Left set, both would point
        // the next test at a deleted folder.
        qunsetenv("SANE_CONFIG_DIR");
        closesettings();
        scandirectory.clear();
    }
    // A black picture with white specks, one bit, black as colour 0.
    QImage picture(int w, int h, const std::vector<QPoint> &white = {})
    {
        // A new QImage holds uninitialised pixels, so the fill is needed before the specks are
        // set. In this one-bit format setPixel takes a colour table index, not a colour: 1 means
        // white here, and tests that read pixelIndex rely on that.
        QImage image(w, h, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(0);
        for (const QPoint &p : white) image.setPixel(p, 1);
        return image;
    }
    std::vector<std::string> texts()
    {
        std::vector<std::string> list;
        for (const auto &m : hooks.messages) list.push_back(m.text);
        return list;
    }
};

TEST_F(Importform, ScansFromTheTestDeviceInBlackAndWhite)
{
    if (!testdevicepresent()) GTEST_SKIP() << "the scanner library's test device is not installed";
    TImportform form;
    form.show();
    // click() does nothing on a disabled button, so the test stops here if scanning is not
    // offered, rather than failing later for want of a picture.
    ASSERT_TRUE(form.bbScan->isEnabled());
    EXPECT_FALSE(form.bbsavebitmap->isEnabled());
    EXPECT_FALSE(form.bbInterpret->isEnabled());
    form.bbScan->click();
    // The streamed part is evaluated only when the expectation fails, so texts()[0] is not reached
    // while the list is empty. The scan has to be complete when click() returns, as no event loop
    // runs between here and the checks on the picture.
    EXPECT_TRUE(hooks.messages.empty()) << texts()[0];
    ASSERT_TRUE(form.pictureloaded());
    EXPECT_EQ(form.picture().format(), QImage::Format_Mono);
    EXPECT_GT(form.picture().width(), 10);
    EXPECT_TRUE(form.bbInterpret->isEnabled());
    EXPECT_FALSE(form.labNoBMP->isVisible());
    EXPECT_EQ(form.cropstate(), 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(form.bitmappath)));
    // The file at bitmappath is read back from disk, which shows that the scan was written out and
    // matches the picture held in the form.
    EXPECT_EQ(QImage(QString::fromStdString(form.bitmappath)).size(), form.picture().size());
}

TEST_F(Importform, ColourPicturesWarnAndBecomeBlackAndWhite)
{
    QImage colour(60, 40, QImage::Format_RGB32);
    colour.fill(qRgb(200, 30, 30));
    const QString path = dir.filePath("colour.bmp");
    ASSERT_TRUE(colour.save(path, "BMP"));
    TImportform form;
    ASSERT_TRUE(form.loadpicture(path.toStdString()));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Scanning import");
    // Only the end of the sentence is compared, so the rest of the warning can be reworded without
    // touching this test.
    EXPECT_NE(hooks.messages[0].text.find("1-bit colour)."), std::string::npos);
    EXPECT_EQ(form.picture().format(), QImage::Format_Mono);
    EXPECT_EQ(form.picture().size(), QSize(60, 40));

    // A load that fails returns false and must leave the earlier picture in place, hence the same
    // 60 x 40 afterwards.
    EXPECT_FALSE(form.loadpicture(dir.filePath("none.bmp").toStdString()));
    EXPECT_EQ(form.picture().size(), QSize(60, 40));
}

TEST_F(Importform, ColourIsSpelledInTheChosenWords)
{
    QImage colour(60, 40, QImage::Format_RGB32);
    colour.fill(qRgb(200, 30, 30));
    const QString path = dir.filePath("colour.bmp");
    ASSERT_TRUE(colour.save(path, "BMP"));
    struct Tcase {
        uint8_t words;
        const char *lower, *capital;
    };
    unitsoption = 0;
    // British words again however the cases end.
    const struct Tbritish {
        ~Tbritish() { resetterminology(); }
    } british;
    for (const Tcase &c : std::vector<Tcase>{{0, "colour", "Colour"}, {1, "color", "Color"}}) {
        SCOPED_TRACE(c.lower);
        language = c.words;
        hooks.messages.clear();
        TImportform form;
        ASSERT_TRUE(form.loadpicture(path.toStdString()));
        form.imageinformation();
        // Two messages are expected: the warning from loading a colour picture, then the
        // information box. The second reports one bit because loading has already converted the
        // picture. At 300dpi, 60 pixels are 0.2 inch and 40 are 0.13, shown as 0.1.
        ASSERT_EQ(hooks.messages.size(), 2u);
        EXPECT_NE(hooks.messages[0].text.find(std::string("1-bit ") + c.lower + ")."), std::string::npos);
        EXPECT_EQ(hooks.messages[1].heading, "Bitmap information");
        EXPECT_EQ(hooks.messages[1].text, "File name : " + path.toStdString() +
                                              "\nImage size : 60 x 40  (0.2\" x 0.1\" at 300dpi)\n" + c.capital +
                                              " depth : Monochrome (1 bit)");
    }
}

TEST_F(Importform, RotatingCutsBothSidesToEights)
{
    TImportform form;
    form.setpicture(picture(1001, 1403, {{0, 0}}));
    form.rotate(true);
    // Each side is cut down to a multiple of 8: 1403 becomes 175 x 8 = 1400 and 1001 becomes 125 x
    // 8 = 1000. The turn then swaps them, giving 1400 x 1000.
    EXPECT_EQ(form.picture().size(), QSize(1400, 1000));
    EXPECT_EQ(QImage(QString::fromStdString(scanworkfolder() + "Scanned.bmp")).size(), QSize(1400, 1000));
    // Top-left goes to bottom-left on a left turn.
    EXPECT_EQ(form.picture().pixelIndex(0, 999), 1);
    form.rotate(false);
    // Both sides are already multiples of 8, so turning back cuts nothing more and the speck
    // returns to the top-left corner.
    EXPECT_EQ(form.picture().size(), QSize(1000, 1400));
    EXPECT_EQ(form.picture().pixelIndex(0, 0), 1);
}

TEST_F(Importform, CropAreasNarrowerThanTwentyAreRefused)
{
    TImportform form;
    form.resize(900, 700);
    form.show();
    form.setpicture(picture(400, 300));
    form.showscaled(false);
    struct Tcase {
        QRect area;
        bool taken;
    };
    // The limit holds for width and height separately, and 20 itself is accepted. The areas are in
    // view coordinates, not picture pixels. The accepted case comes last because it replaces the
    // picture.
    for (const Tcase &c : std::vector<Tcase>{{QRect(10, 10, 19, 50), false},
                                             {QRect(10, 10, 50, 19), false},
                                             {QRect(10, 10, 20, 20), true}}) {
        form.definecroparea();
        EXPECT_EQ(form.cropstate(), 1);
        EXPECT_FALSE(form.sbCrop->isEnabled());
        form.setcroprectangle(c.area);
        EXPECT_EQ(form.cropstate(), 2);
        EXPECT_TRUE(form.sbCrop->isEnabled());
        hooks.messages.clear();
        // The view's size has to be read before crop(), since a successful crop changes the
        // picture and with it the scale needed below.
        const QSize shown = form.shownsize();
        EXPECT_EQ(form.crop(), c.taken);
        if (!c.taken) {
            ASSERT_EQ(hooks.messages.size(), 1u);
            EXPECT_EQ(hooks.messages[0].text, "Crop area too small, please abandon and start again");
            // A refused crop stays in state 2 with its area drawn. It has to be abandoned to reach
            // state 0 before the next case defines a new one.
            form.abandoncrop();
            EXPECT_EQ(form.cropstate(), 0);
        } else {
            // The shown area in picture pixels, the view being scaled.
            const double f = 400.0 / shown.width();
            // The two edges are rounded separately and then subtracted, which can differ from
            // rounding the width. With a view 690 wide, f is about 0.58: edge 30 gives 17 and edge
            // 10 gives 6, so 11 pixels, while 20 x f would round to 12.
            EXPECT_EQ(form.picture().width(), std::lround(f * 30) - std::lround(f * 10));
            EXPECT_GE(form.picture().width(), 11);
            EXPECT_EQ(QImage(QString::fromStdString(scanworkfolder() + "OMRin.BMP")).size(), form.picture().size());
        }
    }
}

TEST_F(Importform, SavedPicturesAreReportedWithTheirSize)
{
    TImportform form;
    form.setpicture(picture(64, 48, {{1, 1}}));
    struct Tcase {
        const char *name;
        int filter;
        const char *format;
    };
    // A null format means the file is not read back as an image, so for PCX only the messages and
    // the size on disk are checked.
    for (const Tcase &c : std::vector<Tcase>{{"page.BMP", 1, "bmp"}, {"page.PCX", 2, nullptr}, {"page.gif", 3, "gif"}}) {
        hooks.messages.clear();
        const std::string path = dir.filePath(QLatin1String(c.name)).toStdString();
        form.savepicture(path, c.filter);
        const qint64 size = QFileInfo(QString::fromStdString(path)).size();
        ASSERT_GT(size, 0) << c.name;
        // The chosen name in a plain box first, then the saved file's size.
        ASSERT_EQ(hooks.messages.size(), 2u);
        EXPECT_EQ(hooks.messages[0].text, path);
        EXPECT_EQ(hooks.messages[1].heading, "Graphics file save");
        EXPECT_EQ(hooks.messages[1].text, path + " file has been saved.\n\nFile size is " + std::to_string(size) +
                                              " bytes.")
            << c.name;
        if (c.format) EXPECT_EQ(QImage(QString::fromStdString(path), c.format).size(), QSize(64, 48)) << c.name;
    }
    EXPECT_EQ(scandirectory, dir.path().toStdString());
}

TEST_F(Importform, DespeckleCountsAndAsksFirst)
{
    TImportform form;
    // Each speck is a single white pixel well away from the others, so three specks make three
    // pixels in the count.
    const std::vector<QPoint> specks{{20, 20}, {40, 25}, {60, 30}};
    form.setpicture(picture(100, 60, specks));
    hooks.answers = {mrno};
    form.despeckle();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_NE(hooks.messages[0].text.find("On this scan it would turn 3 white pixels black."), std::string::npos);
    EXPECT_EQ(form.picture().pixelIndex(20, 20), 1);
    hooks.answers = {mryes};
    form.despeckle();
    // The list was not cleared after the first call, so it now holds the refused question, the
    // second question and the report. The report is therefore at index 2.
    ASSERT_EQ(hooks.messages.size(), 3u);
    EXPECT_EQ(hooks.messages[2].text, "3 white specks removed");
    EXPECT_EQ(form.picture().pixelIndex(20, 20), 0);
    // A clean scan answered Yes: nothing to turn, and it says so.
    hooks.messages.clear();
    hooks.answers = {mryes};
    form.despeckle();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_NE(hooks.messages[0].text.find("On this scan it would turn 0 white pixels black."), std::string::npos);
    EXPECT_EQ(hooks.messages[1].text, "0 white specks removed");
}

TEST_F(Importform, OptionsFollowOneAnother)
{
    writesettingstring("Scanner", "Engine", "/bin/true");
    TImportform form;
    struct Tcase {
        const char *language;
        bool accents;
    };
    // Accents are cleared before each choice, so a tick after French can only come from choosing
    // that language. Each language also differs from the one before, so the box really changes.
    for (const Tcase &c : std::vector<Tcase>{{"Latin", false}, {"English", false}, {"French", true}}) {
        form.cbaccents->setChecked(false);
        form.cbLanguage->setCurrentText(QLatin1String(c.language));
        EXPECT_EQ(form.cbaccents->isChecked(), c.accents) << c.language;
    }
    // Thin Beams starts cleared so that the two triggers tell different things: switching Grace
    // off must not set it, and switching Grace on must.
    form.miThinbeams->setChecked(false);
    form.miGrace->trigger();  // off: Thin Beams stays
    EXPECT_FALSE(form.miThinbeams->isChecked());
    form.miGrace->trigger();  // on: Thin Beams too
    EXPECT_TRUE(form.miThinbeams->isChecked());
    form.edDPI->setText(QString());
    form.edDPI->setFocus();
    // The events carry a text but no key code, so the field must judge by the text. After "3" and
    // then "x" the field holds "?" alone, so the digit already typed is replaced as well.
    for (const QString key : {QStringLiteral("3"), QStringLiteral("x")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(form.edDPI, &press);
    }
    EXPECT_EQ(form.edDPI->text(), QStringLiteral("?"));
    // The check boxes and the menu items mirror each other. This step goes from the box to the
    // menu, and the miCurves step below goes from the menu to the box.
    form.cbWords->setChecked(false);
    EXPECT_FALSE(form.miWords->isChecked());
    EXPECT_FALSE(form.cbLanguage->isEnabled());
    form.miCurves->trigger();
    EXPECT_FALSE(form.cbslurs->isChecked());
    form.resize(700, 500);
    // Children of a hidden window count as not visible whatever their own state, so the form must
    // be shown before the effect of its width on the rotate button can be tested.
    form.show();
    EXPECT_FALSE(form.sbrotleft->isVisible());
    form.resize(900, 500);
    EXPECT_TRUE(form.sbrotleft->isVisible());
}

TEST_F(Importform, WithoutAnEngineInterpretSaysSo)
{
    TImportform form;
    form.setpicture(picture(100, 60));
    form.bbInterpret->click();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(24901));
    EXPECT_EQ(form.interpretstate(), 0);
    EXPECT_TRUE(form.bbInterpret->isEnabled());
    EXPECT_FALSE(form.Paninfo->isVisible());

    // Re-interpret with no result left: the conversion's message only.
    QFile::remove(QString::fromStdString(scanworkfolder() + "OMRout.mro"));
    form.show();
    hooks.messages.clear();
    form.reinterpretlastrun();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Unable to complete operation, interpretation output not found.");
    EXPECT_FALSE(form.Paninfo->isVisible());
}

TEST_F(Importform, AnEngineRunInterpretsAndOkLeavesTheScoreAndItsCommands)
{
    // The stand-in engine copies a hand-made result into the folder it is given.
    const QString engine = dir.filePath("engine.sh");
    QFile script(engine);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script takes its second argument as the folder to leave OMRout.mro in. It is closed
    // before it is run so that its whole text is on disk, and owner execution is added to the
    // permissions it already has.
    script.write(QByteArray("#!/bin/sh\necho 50\ncp \"") + SV_FIXTURES +
                 "/scan-one-system-two-staves-joined.mro\" \"$2/OMRout.mro\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    writesettingstring("Scanner", "Engine", engine.toStdString());

    TImportform form;
    form.resize(1000, 700);
    form.show();
    form.setpicture(picture(200, 100));
    // With any earlier result removed, the one that is interpreted must have come from the script.
    QFile::remove(QString::fromStdString(scanworkfolder() + "OMRout.mro"));
    int result = -1;
    QObject::connect(&form, &QDialog::finished, [&](int r) { result = r; });
    // The page is wider than the portrait page: answered with a smaller stave.
    std::vector<Tscanfitquestion> asked;
    // This replaces the modal question, which would otherwise wait for a user. Answer 1 is the
    // smaller stave, and each question is kept so that the test can show it was put just once.
    scanfitchooser = [&](const Tscanfitquestion &q) {
        asked.push_back(q);
        return 1;
    };
    form.bbInterpret->click();
    EXPECT_EQ(form.interpretstate(), 2);
    EXPECT_TRUE(form.bbabort->isEnabled());
    // The click returns while the engine is still running, and the form learns of its end through
    // the event loop. The test must therefore process events itself, and gives up after 20 seconds
    // instead of hanging.
    QDeadlineTimer deadline(20000);
    while (form.interpreting() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(form.interpreting());
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_TRUE(form.Paninfo->isVisible());
    if (qEnvironmentVariableIsSet("SV_SCREENSHOTS"))
        form.grab().save(qEnvironmentVariable("SV_SCREENSHOTS") + QStringLiteral("/importform-summary.png"));
    EXPECT_EQ(form.summaryboxes[1]->text(), QStringLiteral("2"));  // staves
    EXPECT_EQ(form.summaryboxes[3]->text(), QStringLiteral("5"));  // notes
    EXPECT_EQ(form.summaryboxes[8]->text(), QStringLiteral("1"));  // time signatures
    EXPECT_EQ(form.outputpath, dir.filePath("Scanned.SVQ").toStdString());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(form.outputpath)));
    form.bbOK->click();
    EXPECT_EQ(result, TImportform::resultok);
    EXPECT_EQ(form.macrocommands,
              (std::vector<std::string>{"FIXUPNOTEALIGNMENT", "DELDUPLICFERMATA", "TIDYEMPHASES"}));
}


// Each Re-interpret is followed by OK: the score opened is the reading the
// summary showed, not a file an earlier run left, so the commands that
// delete invented staves meet the staves they were counted on.
TEST_F(Importform, OkAfterReinterpretOpensTheReadingItShows)
{
    QFile whole(QString(SV_FIXTURES) + "/scan-one-system-two-staves-joined.mro");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray joined = whole.readAll();
    // Three staves, the middle one made up by the engine.
    const QByteArray invented =
        "fileheader { version 2011 }\nscore {\npages { nof 1 page {\nwidth 2480 height 3508 spacing 25600\n"
        "systems { nof 1 system {\ntop 200 left 100 width 1000 height 700\nstaves { nof 3\n"
        "stave { top 200 left 100 width 1000 size 60 }\n"
        "stave { top 400 left 100 width 1000 size 60 invented T }\n"
        "stave { top 600 left 100 width 1000 size 60 }\n"
        "}\nslurs { nof 0 } } } } } }\n";
    struct Tcase {
        const char *name;
        QByteArray result;
        int staves;        // in the written score
        std::string real;  // the summary's Staves box
        std::string first; // first command left
    };
    // The middle case has three staves in the file, one marked invented, so the summary counts 2
    // and the first command deletes stave 2. The first case is repeated at the end to show that
    // neither that command nor the count of three lingers.
    const std::vector<Tcase> cases{{"two joined", joined, 2, "2", "FIXUPNOTEALIGNMENT"},
                                   {"one invented", invented, 3, "2", "DELSTAVE 2"},
                                   {"two joined again", joined, 2, "2", "FIXUPNOTEALIGNMENT"}};
    TImportform form;
    form.resize(1000, 700);
    scanfitchooser = [](const Tscanfitquestion &) { return 1; };
    for (const Tcase &c : cases) {
        SCOPED_TRACE(c.name);
        // OK closes the form, so each round has to show it again before Paninfo can be visible.
        form.show();
        QFile result(QString::fromStdString(scanworkfolder() + "OMRout.mro"));
        ASSERT_TRUE(result.open(QIODevice::WriteOnly | QIODevice::Truncate));
        result.write(c.result);
        result.close();
        form.reinterpretlastrun();
        ASSERT_TRUE(form.Paninfo->isVisible());
        EXPECT_EQ(form.summaryboxes[1]->text().toStdString(), c.real);
        form.bbOK->click();
        QFile written(QString::fromStdString(form.outputpath));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        ASSERT_GE(bytes.size(), 22);
        // The written score's first byte holds its stave count. It still includes the invented
        // stave, which only the commands remove later.
        EXPECT_EQ(int(uint8_t(bytes[0])), c.staves);
        ASSERT_FALSE(form.macrocommands.empty());
        EXPECT_EQ(form.macrocommands.front(), c.first);
    }
    // A refused reading and a cleared picture leave no counts of an earlier one.
    const QString result = QString::fromStdString(scanworkfolder() + "OMRout.mro");
    const std::vector<std::pair<const char *, std::function<void()>>> emptying{
        {"result gone", [&] {
             QFile::remove(result);
             form.reinterpretlastrun();
         }},
        {"picture cleared", [&] { form.clearpicture(); }}};
    for (const auto &[name, empty] : emptying) {
        SCOPED_TRACE(name);
        QFile f(result);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(joined);
        f.close();
        form.show();
        // A good reading first puts 5 in the notes box. Without it the zeros checked below could
        // be the boxes' initial state and would prove nothing.
        form.reinterpretlastrun();
        ASSERT_EQ(form.summaryboxes[3]->text(), QStringLiteral("5"));
        empty();
        for (QLineEdit *box : form.summaryboxes) EXPECT_EQ(box->text(), QStringLiteral("0")) << box->objectName().toStdString();
    }
    scanfitchooser = nullptr;
}

// The score OK hands over is the import's own file: opening it deletes it,
// while a copy of it opened from elsewhere is kept.
TEST_F(Importform, TheScoreHandedOverGoesOnceOpened)
{
    ASSERT_TRUE(QFile::copy(QString(SV_FIXTURES) + "/scan-one-system-two-staves-joined.mro",
                            QString::fromStdString(scanworkfolder() + "OMRout.mro")) ||
                QFile::exists(QString::fromStdString(scanworkfolder() + "OMRout.mro")));
    TImportform form;
    form.resize(1000, 700);
    form.show();
    scanfitchooser = [](const Tscanfitquestion &) { return 1; };
    form.reinterpretlastrun();
    ASSERT_TRUE(form.Paninfo->isVisible());
    form.bbOK->click();
    scanfitchooser = nullptr;
    const QString handed = QString::fromStdString(form.outputpath);
    const QString copy = dir.filePath("Copy of Scanned.SVQ");
    // The copy has to be made before the loop, as opening the handed score in the first case
    // deletes it.
    ASSERT_TRUE(QFile::copy(handed, copy));
    struct Tcase {
        QString path;
        bool kept;
    };
    for (const Tcase &c : std::vector<Tcase>{{handed, false}, {copy, true}}) {
        SCOPED_TRACE(c.path.toStdString());
        auto doc = std::make_unique<Tdocument>();
        auto session = std::make_unique<Tsession>();
        ASSERT_TRUE(readscorefile(*doc, *session, c.path.toStdString(), false).ok);
        // The handed file must be read completely before it goes, so both cases load the same two
        // staves.
        EXPECT_EQ(doc->score.stavecount, 2);
        EXPECT_EQ(QFile::exists(c.path), c.kept);
    }
}

TEST_F(Importform, PrintedPicturesFillThePrintableArea)
{
    struct Case {
        int res, width, height, left, top, right, bottom;
        QRect expected;
    };
    // Margins reduce the size but do not move the origin, which stays at 0, 0. In the second case
    // 4960 - 100 - 50 gives 4810 and 7016 - 120 - 80 gives 6816. Its unequal margins would expose
    // one side being subtracted twice.
    const Case cases[] = {
        {300, 2550, 3300, 75, 60, 75, 60, QRect(0, 0, 2400, 3180)},
        {600, 4960, 7016, 100, 120, 50, 80, QRect(0, 0, 4810, 6816)},
        {300, 2550, 3300, 0, 0, 0, 0, QRect(0, 0, 2550, 3300)},
    };
    for (const Case &c : cases) {
        Tpagedata page;
        page.xresolution = page.yresolution = c.res;
        page.physicalwidth = c.width;
        page.physicalheight = c.height;
        page.offsetx = c.left;
        page.offsety = c.top;
        page.rightmargin = c.right;
        page.bottommargin = c.bottom;
        EXPECT_EQ(scanprintrectangle(page), c.expected) << c.width << "x" << c.height << " at " << c.res;
    }
}

TEST_F(Importform, PrintingNeedsAPictureAndAChosenPrinter)
{
    const QString pdf = dir.filePath("picture.pdf");
    platform::resetprinters();
    platform::setprinteroutputfile(pdf.toStdString());
    ASSERT_TRUE(platform::selectprinter(platform::pdfprintername));
    int asked = 0;
    bool answer = false;
    // The chooser captures answer by reference, so changing the variable later turns a cancel into
    // an acceptance. It also refers to locals of this test, so it must be cleared before the test
    // ends.
    TImportform::printchooser = [&](QWidget *) {
        ++asked;
        return answer;
    };
    TImportform form;
    form.printpicture();
    ASSERT_EQ(texts(), std::vector<std::string>{"No bitmap to print!"});
    EXPECT_EQ(asked, 0);

    form.setpicture(picture(300, 200, {{5, 5}}));
    form.printpicture();  // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    answer = true;
    form.printpicture();
    TImportform::printchooser = nullptr;
    platform::resetprinters();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.read(5) == "%PDF-");
    // The single message is the one about the missing bitmap. Neither cancelling nor printing adds
    // another.
    EXPECT_EQ(hooks.messages.size(), 1u);
}

TEST_F(Importform, ConvertingToMonochromeTakesOnlyEightBitPictures)
{
    TImportform form;
    const QAction *item = form.popMonochrome;
    EXPECT_FALSE(item->isVisible());

    QImage grey(40, 10, QImage::Format_Grayscale8);
    grey.fill(240);
    // Columns 0 to 19 are dark (20) and the rest light (240). The samples at x = 2 and x = 30 lie
    // on either side and must come out pure black and pure white.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y) grey.setPixel(x, y, qRgb(20, 20, 20));
    form.setpicture(grey);
    form.converttomonochrome();
    EXPECT_TRUE(hooks.messages.empty());
    ASSERT_EQ(form.picture().depth(), 1);
    EXPECT_EQ(qGray(form.picture().pixel(2, 2)), 0);
    EXPECT_EQ(qGray(form.picture().pixel(30, 2)), 255);
    const QImage mono = form.picture();
    // A picture that is already one bit is left as it is, without a message.
    form.converttomonochrome();
    EXPECT_EQ(form.picture(), mono);

    QImage colour(16, 16, QImage::Format_RGB32);
    colour.fill(qRgb(10, 200, 10));
    // Unlike loadpicture, setpicture keeps the format it is given, so the 32-bit picture reaches
    // the conversion and is refused there unchanged.
    form.setpicture(colour);
    form.converttomonochrome();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Bitmap handling");
    EXPECT_EQ(hooks.messages[0].text, "Cannot convert this picture to monochrome. Please re-scan.");
    EXPECT_EQ(form.picture().format(), QImage::Format_RGB32);
}

TEST_F(Importform, PageFitQuestionAnswersOneOrNineHundred)
{
    const Tscanfitquestion q{"Too wide.", "Choose.", "Reduce stave size and make fit in &Portrait mode",
                             "Select &Landscape orientation"};
    struct Case {
        const char *how;
        int expected;
    };
    for (const Case c : {Case{"OKBtn", 1}, Case{"butMeDo", 900}, Case{"escape", 900}}) {
        QString seen1, seen2;
        // askscanfit blocks until its dialog closes, so the answer is queued beforehand and runs
        // inside the dialog's own event loop. The labels are read before the click, while the
        // dialog is still open.
        QTimer::singleShot(0, [&] {
            QWidget *d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("SV Scan"));
            seen1 = d->findChild<QLabel *>(QStringLiteral("Label1"))->text();
            seen2 = d->findChild<QLabel *>(QStringLiteral("Label2"))->text();
            if (std::string(c.how) == "escape") {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(d, &esc);
            } else {
                d->findChild<QPushButton *>(QString::fromLatin1(c.how))->click();
            }
        });
        // Escape gives the same 900 as the landscape button, so a caller cannot tell a dismissed
        // dialog from that choice.
        EXPECT_EQ(askscanfit(nullptr, q), c.expected) << c.how;
        EXPECT_EQ(seen1, QStringLiteral("Too wide."));
        EXPECT_EQ(seen2, QStringLiteral("Choose."));
    }
}

} // namespace
