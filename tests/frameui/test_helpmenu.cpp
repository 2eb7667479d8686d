// The Help menu, the latest-version report against a local web server, and
// the frame's menu drawing.
#include "../support/scoretest.h"
#include "dialogs/wordexport.h"
#include "frame/framecommands.h"
#include "frame/framemenus.h"
#include "frame/helpmenu.h"
#include "frame/latestversion.h"
#include "services/libraryfiles.h"
#include "frame/mainform.h"
#include "services/programsettings.h"
#include "../support/scriptedhooks.h"
#include "model/common.h"
#include "model/presets.h"
#include "platform/inifile.h"
#include "render/draw.h"
#include "services/helprouter.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "model/session.h"
#include "services/terminology.h"
#include "services/ui/helpbrowser.h"
#include "services/ui/tipoftheday.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPainter>
#include <QProcess>
#include <QStyleOptionMenuItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace {
using Framemenudrawing = svtest::Scoretest;
using Latestversion = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

TEST_F(Latestversion, VersionNumbersAndTheHistoryText)
{
    const std::pair<const char *, int32_t> numbers[] = {
        {"8.0.5.12", 8000512}, {"8.0.4.99", 8000499}, {" 8.1.2 ", 8010200},
        {"1.100.0.0", 2000000}, {"x.1.0.0", 10000},   {"", 0},
    };
    for (auto [text, number] : numbers) EXPECT_EQ(versionnumber(text), number) << text;
    EXPECT_EQ(parselatestversion({"History", "Current version 8.1.2", "Current version 9.0.0.0"}), "8.1.2");
    // An error page is recognised before any version is read: the valid version on the second line
    // must not get through.
    EXPECT_EQ(parselatestversion({"Error 404 - not found", "Current version 8.1.2"}), "Unable to get information");
    EXPECT_EQ(parselatestversion({"Version 8.1.2"}), "Information not in required format");
}

// A web server of the machine's own, serving one folder.
class Webserver {
public:
    // Blocks until the server accepts a connection or about 15 seconds have passed. Callers must
    // check ready before they use url().
    explicit Webserver(const QString &folder)
    {
        // Listening on port 0 makes the system pick a free port. The probe is closed again so that
        // the Python server can bind the same number.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
        probe.close();
        process.setProgram(QStringLiteral("python3"));
        process.setArguments({QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                              QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                              folder});
        process.start();
        QElapsedTimer waited;
        waited.start();
        // The process needs time to start, so connections are tried repeatedly, each for up to 200
        // ms with a 50 ms pause between. If none succeeds, ready stays false.
        while (waited.elapsed() < 15000) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (s.waitForConnected(200)) {
                ready = true;
                break;
            }
            QThread::msleep(50);
        }
    }
    ~Webserver()
    {
        // The server would run until stopped, so it is killed, and the wait lets the process end
        // before the QProcess member is destroyed.
        process.kill();
        process.waitForFinished();
    }
    std::string url(const char *file) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + file;
    }
    QProcess process;
    quint16 port = 0;
    bool ready = false;
};

// Gives each test a fresh folder of pages to serve: one good history and two that must be refused
// although both contain a well-formed version line.
class Versionreport : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        write("history8.txt", "Version history\r\nCurrent version 8.0.5.12\r\n8.0.5.12 fixes\r\n");
        // The server delivers this page as a normal, successful reply. Only the text of its first
        // line shows that it is an error page.
        write("gone.txt", "404 Not Found\nCurrent version 8.0.5.12\n");
        // Right at its start, but far too long for a version history.
        write("huge.txt", ("Current version 8.0.5.12\r\n" + std::string(3 << 20, 'x')).c_str());
    }
    // Writes text up to its terminating zero. The file is opened without text translation, so the
    // \r\n and \n line ends reach the server exactly as given.
    void write(const char *name, const char *text)
    {
        QFile f(folder.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir folder;
};

TEST_F(Versionreport, AnOlderRunningVersionIsOfferedTheUpdate)
{
    // The server is local to the test and the folder belongs to the fixture, so the server stops
    // before the folder it serves is removed.
    Webserver server(folder.path());
    ASSERT_TRUE(server.ready);
    const Tversionreport older = latestversionreport(server.url("history8.txt"), "8.0.4.99");
    EXPECT_FALSE(older.error);
    // rfind with position 0 can match only at the very start, so the result 0 means that the
    // report begins with this text. The download address that follows is left unchecked.
    EXPECT_EQ(older.text.rfind("I have visited the Tollanby Software website and find that the latest version of "
                               "this software which is available is 8.0.5.12.\r\rYou are currently running version "
                               "8.0.4.99\r\rIn view of this you may like to download the latest update from\r\r",
                               0),
              0u)
        << older.text;
    EXPECT_NE(older.text.find("\r\rClose this program first."), std::string::npos);
    // With equal version numbers the report is still a success, but it reassures the user instead
    // of offering a download.
    const Tversionreport same = latestversionreport(server.url("history8.txt"), "8.0.5.12");
    EXPECT_FALSE(same.error);
    EXPECT_NE(same.text.find("You are running the latest available. No worries!"), std::string::npos);
    // Three different failures must give one and the same message: a delivered page that speaks of
    // a 404, a real 404 from the server, and a reply of over 3 MB.
    for (const char *file : {"gone.txt", "missing.txt", "huge.txt"}) {
        const Tversionreport failed = latestversionreport(server.url(file), "8.0.4.99");
        EXPECT_TRUE(failed.error) << file;
        EXPECT_EQ(failed.text,
                  "Unable to connect to the Tollanby Software website to find what the latest version is.");
    }
}

TEST_F(Versionreport, NoServerOrASilentOneFailsSoftWithinTheTimeOut)
{
    // This server listens but never sends a reply, so a client can connect and then waits. Only
    // the time-out ends that request.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const std::string silenturl = "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/history8.txt";
    // Listening and then closing yields a port number on which nothing answers, so a connection
    // there is refused rather than left hanging.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const std::string closedurl = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/history8.txt";
    closed.close();
    for (const std::string &url : {silenturl, closedurl}) {
        QElapsedTimer took;
        took.start();
        // The last argument is the time-out in milliseconds. The limit of 6000 checked below
        // leaves slack for a slow machine while still catching a request that ignores the 1500.
        const Tversionreport r = latestversionreport(url, "8.0.4.99", 1500);
        EXPECT_TRUE(r.error) << url;
        EXPECT_LT(took.elapsed(), 6000) << url;
    }

    // The menu item takes its address from the settings and says so in an error box.
    svtest::Scriptedhooks hooks;
    QTemporaryDir home;
    // The settings are redirected to a temporary folder before the first write, so the user's own
    // are not touched. They are closed again before the old value returns.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    writesettingstring("Options", "Versionurl", closedurl);
    miGetlatestversionreportClick(nullptr);
    closesettings();
    qputenv("XDG_CONFIG_HOME", old);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Scorevane 8 latest version");
    EXPECT_EQ(hooks.messages[0].kind, mterror);
}

// Renders the whole menu on white and returns only the part belonging to the action, so that the
// item's top left corner is at 0,0, as holdspicture expects.
QImage drawn(Tframemenustyle &style, QMenu &menu, QAction *action)
{
    menu.setStyle(&style);
    menu.adjustSize();
    // The menu is shown and its events are processed so that its layout is settled before the
    // item's rectangle is read.
    menu.show();
    QCoreApplication::processEvents();
    const QRect r = menu.actionGeometry(action);
    QImage image(menu.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    menu.render(&image);
    menu.hide();
    return image.copy(r);
}

// Tells whether the picture stands 2 pixels in from the item's left and top edges. The expected
// image is painted from the same pixmap, so both sides go through the same drawing.
bool holdspicture(const QImage &item, const QPixmap &picture)
{
    QImage expected(item.size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    QPainter p(&expected);
    p.drawPixmap(2, 2, picture);
    p.end();
    // the picture's own opaque pixels stand where it was drawn
    const QImage pic = picture.toImage();
    // Only fully opaque pixels are compared, because translucent ones mix with whatever the item
    // has behind them. Requiring at least one opaque pixel keeps an empty picture from counting as
    // found.
    int matched = 0, opaque = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (qAlpha(pic.pixel(x, y)) == 255) {
                ++opaque;
                matched += item.pixel(x + 2, y + 2) == expected.pixel(x + 2, y + 2);
            }
    return opaque > 0 && matched == opaque;
}

TEST_F(Framemenudrawing, CheckedItemsAreBoldWithTheCheckMarkAndHistoryItemsShowTheirNumber)
{
    // Declared before the menu so that it outlives it: setStyle does not take ownership of the
    // style.
    Tframemenustyle style(nullptr);
    QMenu menu;
    QAction *checked = menu.addAction(QStringLiteral("Set User Competence Level &2 - Standard"));
    checked->setCheckable(true);
    checked->setChecked(true);
    // Has the same caption as the checked item, so any difference between the two drawings comes
    // from the check state alone.
    QAction *plain = menu.addAction(QStringLiteral("Set User Competence Level &2 - Standard"));
    const QString path = QStringLiteral("/home/someone/scores/a long folder name/minuet.svq");
    QAction *history = menu.addAction(QStringLiteral("&1 ") + path);
    // The property counts from 0 while the caption and the picture count from 1: entry 0 must show
    // the picture at numberimagebase + 1.
    history->setProperty("historyentry", 0);
    menu.addSeparator();

    EXPECT_TRUE(holdspicture(drawn(style, menu, checked), toolbarimage(checkmarkimage)));
    EXPECT_FALSE(holdspicture(drawn(style, menu, plain), toolbarimage(checkmarkimage)));
    EXPECT_TRUE(holdspicture(drawn(style, menu, history), toolbarimage(numberimagebase + 1)));

    // Sizes are asked of the style directly through a hand-filled option. Changing one field at a
    // time shows what each contributes, beginning with checked, which makes the text bold and so
    // wider.
    QStyleOptionMenuItem o;
    o.menuItemType = QStyleOptionMenuItem::Normal;
    o.text = checked->text();
    o.checked = true;
    const QSize bold = style.sizeFromContents(QStyle::CT_MenuItem, &o, QSize(), &menu);
    o.checked = false;
    const QSize normal = style.sizeFromContents(QStyle::CT_MenuItem, &o, QSize(), &menu);
    EXPECT_GT(bold.width(), normal.width());
    EXPECT_TRUE(style.menufont(true).bold());
    const QFontMetrics fm(style.menufont(false));
    // The row is as tall as the larger of picture and text, plus 8 pixels. With a 16 pixel picture
    // and a 20 pixel font, for instance, that would be 28.
    EXPECT_EQ(normal.height(), std::max(toolbarimagesize + 8, fm.height() + 8));
    // the whole path is measured into the item
    o.text = history->text();
    // The text is measured without its ampersand, which marks the mnemonic and takes no room of
    // its own.
    EXPECT_GE(style.sizeFromContents(QStyle::CT_MenuItem, &o, QSize(), &menu).width(),
              fm.horizontalAdvance(QStringLiteral("1 ") + path) + 10);
    // bar items: the caption with 8 pixels either side, no room for pictures
    o.text = QStringLiteral("&Help");
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuBarItem, &o, QSize(), &menu).width(),
              fm.horizontalAdvance(QStringLiteral("Help")) + 16);
    o.menuItemType = QStyleOptionMenuItem::Separator;
    // A separator keeps the width it is handed and replaces the height: 40 by 3 comes back as 40
    // by 8.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuItem, &o, QSize(40, 3), &menu), QSize(40, 8));
}

// The frame's bar is drawn in the menu font like its menus, and every
// caption on it stands whole in its item.
TEST_F(Framemenudrawing, TheFramesBarShowsEveryCaptionWholeInTheMenuFont)
{
    QTemporaryDir home;
    const QByteArray oldconfig = qgetenv("XDG_CONFIG_HOME"), olddata = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    {
        // The inner block destroys the form and the hooks before the environment variables are put
        // back below.
        svtest::Scriptedhooks hooks;
        TMainForm form({});
        form.FormActivate();
        form.show();
        QCoreApplication::processEvents();
        QMenuBar *bar = form.menuBar();
        const auto *style = dynamic_cast<Tframemenustyle *>(bar->style());
        ASSERT_NE(style, nullptr);
        // Converted to RGB32 so that each pixel has full alpha and can be compared directly with
        // the ground colour.
        const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb ground = bar->palette().color(QPalette::Window).rgb();
        // Counts the pixels in a rectangle that differ from the ground. QRect's bottom and right
        // are the last pixels inside it, hence the <= in both loops.
        const auto ink = [ground](const QImage &image, const QRect &r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) != ground;
            return n;
        };
        int captions = 0;
        for (QAction *a : bar->actions()) {
            // Separators and hidden entries have no caption on the bar to compare.
            if (a->text().isEmpty() || !a->isVisible()) continue;
            SCOPED_TRACE(a->text().toStdString());
            const QRect r = bar->actionGeometry(a);
            // The caption written alone, with room all round.
            QImage alone(r.width() + 400, r.height(), QImage::Format_RGB32);
            alone.fill(ground);
            QPainter p(&alone);
            p.setFont(style->menufont(false));
            p.setPen(bar->palette().color(QPalette::WindowText));
            // Starts 8 pixels in, the side margin of a bar item. The flags handle the ampersand as
            // a mnemonic and keep the text on one line.
            p.drawText(QRect(8, 0, alone.width() - 8, r.height()),
                       Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, a->text());
            p.end();
            const int whole = ink(alone, alone.rect());
            // Without this check, two blank drawings would agree at 0 and the comparison below
            // would pass.
            ASSERT_GT(whole, 0);
            // Equal counts mean that nothing was cut off and that the bar used the same font,
            // since bold or other letters would cover a different number of pixels.
            EXPECT_EQ(ink(shot, r), whole);
            ++captions;
        }
        // Guards against a loop that skipped nearly every entry and so proved nothing.
        EXPECT_GT(captions, 3);
        form.close();
        closesettings();
    }
    qputenv("XDG_CONFIG_HOME", oldconfig);
    qputenv("XDG_DATA_HOME", olddata);
}

// Runs each Help menu test with its own settings and data folders and a newly reset score and
// program state, because these are globals that would otherwise carry over between tests.
class Helpmenu : public svtest::Scoretest {
protected:
    QTemporaryDir home;
    // Read while the fixture is being constructed, which is before SetUp replaces both variables.
    QByteArray oldconfig = qgetenv("XDG_CONFIG_HOME"), olddata = qgetenv("XDG_DATA_HOME");
    void SetUp() override
    {
        // The variables come first so that anything read or written by the calls below already
        // uses the temporary folders.
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        initpresets();
        resetscore(doc, session);
        createstavezero(score);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetmydialoglib();
        resetterminology();
        resetdrawstate();
    }
    void TearDown() override
    {
        // Settings are closed while the variables still point to the temporary home, which is
        // deleted only after TearDown, with the fixture's members.
        closesettings();
        resetdrawstate();
        resetscore(doc, session);
        qputenv("XDG_CONFIG_HOME", oldconfig);
        qputenv("XDG_DATA_HOME", olddata);
    }
    svtest::Scriptedhooks hooks;
};

// Searches all descendants of the widget, at any depth, and returns the first match, or nullptr if
// there is none.
QAction *actionnamed(QWidget &w, const char *name)
{
    for (QAction *a : w.findChildren<QAction *>())
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

// Triggers each item and reads the title of the help window. All items share one browser, so every
// title must replace the one before.
TEST_F(Helpmenu, ItemsOpenTheirTopicsAndTheGuide)
{
    TMainForm form({});
    auto *browser = dynamic_cast<THelpBrowser *>(helpviewer());
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(form.notationguide);
    const std::pair<const char *, const char *> items[] = {
        {"HelpContents1", "Scorevane Help - Contents"},
        {"HowdoI1", "Scorevane Help - How do I...?"},
        {"miProblemswithplayback", "Scorevane Help - Problems with playback"},
        {"Keyboardshortcuts", "Scorevane Help - Keyboard shortcuts"},
        {"Gettingstarted", "Scorevane Help - Getting started"},
        {"miUpgrading", "Scorevane Help - Upgrading from a previous version"},
        {"HelpIndex", "Scorevane Help - Index"},
        {"miNotationhelp", "Guide to good notation - Contents"},
    };
    for (auto [name, title] : items) {
        QAction *a = actionnamed(form, name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        ASSERT_NE(browser->window(), nullptr);
        EXPECT_EQ(browser->window()->windowTitle(), QString::fromLatin1(title)) << name;
    }
    // The notation guide is the last item triggered, so this sees the router as the guide left it,
    // with the main help file selected again.
    EXPECT_EQ(helprouter()->Helpfile, "quenby8.chm") << "the guide hands the router back";
    EXPECT_NE(actionnamed(form, "miGetlatestversionreport"), nullptr);
    EXPECT_EQ(actionnamed(form, "HelpContents1")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(Helpmenu, TheTipItemsTakeAndGiveBackTheStartupSetting)
{
    TMainForm form({});
    bool ticked = false;
    int shown = 0;
    // Stands in for the modal tips dialog: notes how the box was ticked on opening, then flips it,
    // so each run shows both what the dialog was given and what was taken back.
    tipsdialogrunner = [&](TTipsForm &tips) {
        ++shown;
        tips.show();
        ticked = tips.showatstart->isChecked();
        EXPECT_FALSE(tips.tip->text().isEmpty());
        tips.showatstart->setChecked(!ticked);
        tips.hide();
        return 1;
    };
    // The setting starts off, so the first item opens the box unticked and the flip turns the
    // setting on. The second item then opens it ticked and turns it off again.
    showtips = false;
    actionnamed(form, "Showtipoftheday1")->trigger();
    EXPECT_FALSE(ticked);
    EXPECT_TRUE(showtips);
    actionnamed(form, "miShowreinstatetipsonstartup")->trigger();
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(showtips);
    // Tips appear at start only if the setting is on and the second argument is true. The three
    // calls try off with true, on with false, and on with true; only the last raises the count,
    // from 2 to 3.
    showtipsatstart(form, true);
    EXPECT_EQ(shown, 2) << "switched off: no tips at start";
    showtips = true;
    showtipsatstart(form, false);
    EXPECT_EQ(shown, 2) << "a file on the command line: no tips";
    showtipsatstart(form, true);
    EXPECT_EQ(shown, 3);
    // The replaced runner refers to this test's local variables, so the real dialog call must be
    // back before they go out of scope.
    tipsdialogrunner = [](TTipsForm &tips) { return tips.exec(); };
}

TEST_F(Helpmenu, ProgrammerInformationIsHiddenAndReachedByItsShortcut)
{
    TMainForm form({});
    QAction *a = actionnamed(form, "miProgrammerInformation");
    ASSERT_NE(a, nullptr);
    // The action exists on the form but may not appear in any of its menus, submenus included.
    for (const QMenu *m : form.findChildren<QMenu *>())
        EXPECT_FALSE(m->actions().contains(a)) << m->title().toStdString();
    EXPECT_EQ(a->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    // An invisible or disabled action's shortcut does not answer.
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->isEnabled());
    // Qt answers a shortcut only for an action attached to a widget. As no menu holds this one, it
    // must be added to the form itself.
    EXPECT_TRUE(form.actions().contains(a));
    // Set here so that the line found in the memo below must come from the score on show.
    form.shownscore().scoreoptions.fileformat = 1;
    QString memo, caption;
    // Takes the place of running the dialog and copies its title and text. For any other kind of
    // dialog memo stays empty, and the checks on it fail.
    framedialogrunner = [&](QDialog &d) {
        caption = d.windowTitle();
        if (auto *info = dynamic_cast<Tprogrammerinfoform *>(&d)) memo = info->Memo1->toPlainText();
        return 3;
    };
    a->trigger();
    // Cleared because the lambda holds references to memo and caption, which end with this test.
    framedialogrunner = nullptr;
    EXPECT_EQ(caption, "Programmer Information");
    EXPECT_TRUE(memo.contains("\nScore.fileformat 1\n")) << memo.toStdString();
    EXPECT_TRUE(memo.contains("Each object = 177 bytes"));
    EXPECT_TRUE(memo.contains("Each  stave = 45,224 bytes."));
    const Tprogrammerfacts facts = programmerfacts(form.shownscore(), form);
    EXPECT_EQ(facts.version, programversion);
    // The interval is kept in minutes and reported in milliseconds: 5 minutes would be 300000.
    EXPECT_EQ(facts.backupms, backupinterval * 60000) << "no score open: the frame's interval";
}

} // namespace
