// Pages out of the window: picture files of the page shown and of every
// page, read back by tools that are not the program's; the page on the
// clipboard; the word-processor document, opened by an office suite when
// one is installed.
#include "windowfixture.h"

#include "dialogs/wordexport.h"
#include "print/pagerender.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "window/commands_export.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using svtest::note;

// Exports pages of a three-page score through the window's commands and reads the results back
// with outside tools. The hook object here holds the picture format the program remembers, and the
// Exportcommands fixture builds the score in a temporary folder. Scripted functions take the place
// of the file and options dialogs, noting what was proposed and giving a fixed answer; two tests
// put the real options dialog back and drive it through dialogrunner. The outside tools must be
// installed, except the office suite, without which the last part of one test is skipped.
struct Exportframe : sv::Tframehooks {
    int32_t format = 2;
    std::vector<int32_t> shown;
    // The object registers itself as the program's frame hooks and withdraws when destroyed, so
    // the program is not left with a pointer to a dead fixture.
    Exportframe() { sv::installframehooks(this); }
    ~Exportframe() override { sv::installframehooks(nullptr); }
    int32_t gfxformat() override { return format; }
    void setgfxformat(int32_t f) override { format = f; }
};

// A tool's standard output, or the empty text when it failed.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A program that cannot be started also ends here, since waitForFinished then returns false.
    // An empty result can equally mean that a tool succeeded but printed nothing, so callers must
    // expect output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The picture's pixel size as a tool of its own format reads it.
QSize picturesize(const QString &file)
{
    // The suffix picks the tool. When the tool fails or its output does not fit, the result is an
    // invalid size, which never equals a real page size, so the comparison in the test fails.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == "tif") {
        const QString info = run("tiffinfo", {file});
        const QRegularExpressionMatch m =
            QRegularExpression("Image Width: (\\d+) Image Length: (\\d+)").match(info);
        return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
    }
    if (suffix == "gif") {
        const QString info = run("giftext", {file});
        const QRegularExpressionMatch m = QRegularExpression("Width = (\\d+), Height = (\\d+)").match(info);
        return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
    }
    if (suffix == "pcx") {
        // The netpbm reader decodes it; its header line gives the size.
        QProcess p;
        p.start("pcxtoppm", {file});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
        // In the decoded picture the first line is the format mark and the second holds width and
        // height.
        const QList<QByteArray> header = p.readAllStandardOutput().split('\n');
        if (header.size() < 2) return {};
        const QList<QByteArray> wh = header[1].split(' ');
        return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
    }
    // The remaining formats go this way. If the tool fails, splitting the empty text gives a
    // single empty part, not two, and the size stays invalid.
    const QStringList wh = run("identify", {"-format", "%w %h", file}).split(' ');
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

// The pages differ from one another, the score has a file name in the temporary folder, and
// nothing is opened until a test calls openonpage.
class Exportcommands : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        svtest::WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        sv::resetmydialoglib();
        sv::createsuppressedmessages();
        // One stave per page, with a note at x 140, 160 and 180 and at a different pitch on each.
        for (int p = 1; p <= 3; ++p) note(stave(100, p), 120 + 20 * p, p, 3);
        extents();
        score.scorepagecount = 3;
        session.currentstave = 2;
        // The commands take both the proposed name and the folder from this path.
        doc.path = path("Song.SVQ");
    }
    void TearDown() override
    {
        // Puts the program's own dialogs back. The scripted ones hold a pointer to this fixture
        // and must not outlive it.
        sv::resetexportcommands();
        doc.path.clear();
        sv::resetmydialoglib();
        svtest::WindowTest::TearDown();
    }
    std::string path(const QString &name) const { return dir.filePath(name).toStdString(); }
    // An empty answer stands for Cancel. The note in asked is made before chosen is overwritten,
    // so it shows the format the program had preselected, not the one given back.
    void choosepicture(const std::string &answer, int format)
    {
        sv::picturefiledialog = [this, answer, format](const std::string &proposed, const std::string &folder,
                                                       const std::string &, int &chosen) {
            asked.push_back(proposed + " in " + folder + " as " + std::to_string(chosen));
            chosen = format;
            return answer;
        };
    }
    // Opens the window with the given page shown and drawn, the state to which the export commands
    // must return.
    sv::TMDIChild &openonpage(int32_t page)
    {
        sv::TMDIChild &w = open();
        w.showframepage(page);
        w.drawall(uint8_t(page));
        return w;
    }

    QTemporaryDir dir;
    Exportframe frame;
    std::vector<std::string> asked;
};

TEST_F(Exportcommands, EveryPageGoesToANumberedPictureAndThePageShownComesBack)
{
    // Page 2 is used because a loop over all pages ends on page 3 or might restart on 1; only a
    // real return shows 2 again.
    sv::TMDIChild &w = openonpage(2);
    for (const char *name : {"acPCXoutput", "acPCXall", "acPagetoClip", "acExportWord"}) {
        ASSERT_TRUE(w.menu("miExport")->actions().contains(w.action(name))) << name;
        EXPECT_TRUE(w.action(name)->isVisible()) << name;
    }
    choosepicture(path("Song.pcx"), 2);
    w.action("acPCXall")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], path("Song") + " in " + dir.path().toStdString() + "/ as 2") << "the last format preselected";
    const QSize size = sv::printbitmapsize(score);
    ASSERT_FALSE(size.isEmpty());
    for (const char *name : {"Song (Page 001).pcx", "Song (Page 002).pcx", "Song (Page 003).pcx"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFileInfo::exists(file)) << name;
        // The size is read by two independent tools, the netpbm reader and identify, so a header
        // that only one of them tolerates is noticed.
        EXPECT_EQ(picturesize(file), size) << name;
        EXPECT_EQ(run("identify", {"-format", "%w %h", file}),
                  QString("%1 %2").arg(size.width()).arg(size.height()))
            << name;
    }
    // Exactly one file for each page, and none under the plain name that was chosen.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.pcx"}).size(), 3);
    EXPECT_EQ(w.shownpage, 2) << "the page shown before";
    EXPECT_EQ(session.editmode, sv::emmusic);
    EXPECT_TRUE(hooks.messages.empty());
    // The number is padded to three digits and grows beyond that: 7 gives 007, while 1000 stays
    // whole.
    EXPECT_EQ(sv::pagenumbertext(7), " (Page 007)");
    EXPECT_EQ(sv::pagenumbertext(1000), " (Page 1000)");
}

TEST_F(Exportcommands, AFailingPageStopsTheLoopAndIsNamed)
{
    sv::TMDIChild &w = openonpage(1);
    // The folder "missing" does not exist, so the very first page cannot be written and the
    // message must name page 001.
    choosepicture(path("missing/Song.tif"), 4);
    w.action("acPCXall")->trigger();
    ASSERT_FALSE(hooks.messages.empty());
    const sv::Tmessagerequest &m = hooks.messages.back();
    EXPECT_EQ(m.heading, "Graphics file save");
    EXPECT_EQ(m.text, "An error occurred when writing page 001: the picture files may be incomplete.");
    EXPECT_EQ(m.kind, sv::mterror);
    EXPECT_EQ(w.shownpage, 1);
    EXPECT_EQ(frame.format, 4) << "the chosen format is kept";
}

TEST_F(Exportcommands, ThePageShownGoesToAPictureOfEachFormatAtThePageSize)
{
    sv::TMDIChild &w = openonpage(3);
    const QSize size = sv::printbitmapsize(score);
    // chosen is the name given in the dialog and written the file that must appear. The last row
    // has no extension: "q" with format 2 must become "q.pcx".
    const struct {
        int format;
        const char *chosen, *written;
    } cases[] = {{1, "p.bmp", "p.bmp"}, {2, "p.pcx", "p.pcx"}, {3, "p.gif", "p.gif"},
                 {4, "p.tif", "p.tif"}, {5, "p.png", "p.png"}, {2, "q", "q.pcx"}};
    for (const auto &c : cases) {
        hooks.messages.clear();
        choosepicture(path(c.chosen), c.format);
        // The command starts from text mode on purpose, so that the return to Music can be seen.
        session.editmode = sv::emtext;
        sv::acPCXoutputExecute(w);
        const QString file = dir.filePath(QString::fromLatin1(c.written));
        ASSERT_TRUE(QFileInfo::exists(file)) << c.written;
        EXPECT_EQ(picturesize(file), size) << c.written;
        ASSERT_EQ(hooks.messages.size(), 1u) << c.written;
        EXPECT_EQ(hooks.messages[0].heading, "Graphics file saved");
        // The expected text takes the size from the file on disk, so the message must give the
        // real length with its separators.
        const std::string bytes = sv::int64commatext(QFileInfo(file).size(), 1);
        EXPECT_EQ(hooks.messages[0].text,
                  std::string(c.written) + " file has been saved.\n\nFile size is " + bytes + " bytes.");
        EXPECT_EQ(session.editmode, sv::emmusic) << "back in Music whatever mode it began in";
        EXPECT_EQ(frame.format, c.format);
    }

    hooks.messages.clear();
    // Again a folder that does not exist, this time for a single page, which has its own message.
    choosepicture(path("nofolder/p.bmp"), 1);
    sv::acPCXoutputExecute(w);
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().heading, "Graphics file save");
    EXPECT_EQ(hooks.messages.back().text, "File was not created.");

    // Cancel: nothing asked of the renderer, no message.
    hooks.messages.clear();
    // The folder is left out of play here: an empty name must end the command before anything is
    // written or said.
    choosepicture("", 2);
    sv::acPCXoutputExecute(w);
    EXPECT_TRUE(hooks.messages.empty());

    // No score name known: both dialogs propose NoName.
    doc.path.clear();
    asked.clear();
    choosepicture("", 2);
    sv::acPCXoutputExecute(w);
    sv::acPCXallExecute(w);
    ASSERT_EQ(asked.size(), 2u);
    // rfind with position 0 looks only at the start of the text, so this asks whether the proposal
    // begins with the name.
    EXPECT_EQ(asked[0].rfind("NoName in ", 0), 0u) << asked[0];
    EXPECT_EQ(asked[1].rfind("NoName in ", 0), 0u) << asked[1];
}

TEST_F(Exportcommands, ThePageGoesToTheClipboardOnlyAfterYes)
{
    sv::TMDIChild &w = openonpage(1);
    // The clipboard is shared with other tests and programs, so it is emptied first; otherwise an
    // older image could hide that No was respected.
    QGuiApplication::clipboard()->clear();
    hooks.answers = {sv::mrno};
    w.action("acPagetoClip")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Clipboard operation");
    EXPECT_EQ(hooks.messages[0].text, "Copy this page to clipboard?");
    EXPECT_EQ(hooks.messages[0].buttons, sv::mbyes | sv::mbno);
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

    hooks.messages.clear();
    hooks.answers = {sv::mryes};
    w.action("acPagetoClip")->trigger();
    // The question and then the confirmation.
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].text, "Image has been successfully saved to clipboard.");
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), sv::printbitmapsize(score));
    EXPECT_EQ(session.editmode, sv::emmusic);
}

// Adds a scripted options dialog for the word-processor export to the same score and folder.
class Wordexport : public Exportcommands {
protected:
    // The scripted dialog fills in the choice and returns true, as if accepted. It also notes the
    // page count and the name proposed, which the test compares as one text.
    void choose(int first, int last, const std::string &name)
    {
        sv::wordexportdialog = [this, first, last, name](int32_t count, const std::string &,
                                                         const std::string &proposed, sv::Twordexportchoice &choice) {
            offered.push_back(std::to_string(count) + " " + proposed);
            choice.first = first;
            choice.last = last;
            choice.filename = name;
            return true;
        };
    }
    std::vector<std::string> offered;
};

TEST_F(Wordexport, ThreePagesMakeADocumentOfThreePagesOfTheScoresPaper)
{
    sv::TMDIChild &w = openonpage(2);
    choose(1, 3, "Song.odt");
    w.action("acExportWord")->trigger();
    EXPECT_EQ(offered, std::vector<std::string>{"3 Song.odt"});
    const std::string doc = path("Song.odt");
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(doc)));
    // An advisory before the start and a summary at the end; an export of a single page has only
    // the summary.
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].text,
              "You will see each page being displayed as the document is created from it.\n\nPress OK to start.");
    EXPECT_EQ(hooks.messages[1].heading, "Word document created");
    EXPECT_EQ(hooks.messages[1].text,
              "3 pages saved to a Word document in the same folder as the score.\r\rThis is " + doc);
    EXPECT_EQ(w.shownpage, 2);
    EXPECT_EQ(session.editmode, sv::emmusic);

    // A sound archive whose first entry is the type, stored.
    const QString q = QString::fromStdString(doc);
    // The archive test prints a line when all is well; a damaged archive makes the tool fail, and
    // run then returns the empty text.
    EXPECT_FALSE(run("unzip", {"-tq", q}).isEmpty());
    const QStringList listing = run("zipinfo", {"-1", q}).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(listing.isEmpty());
    EXPECT_EQ(listing.first(), "mimetype");
    EXPECT_EQ(run("unzip", {"-p", q, "mimetype"}), "application/vnd.oasis.opendocument.text");
    const QString content = run("unzip", {"-p", q, "content.xml"});
    // One picture for each page exported.
    EXPECT_EQ(content.count("<draw:image "), 3);
    const QString styles = run("unzip", {"-p", q, "styles.xml"});
    EXPECT_TRUE(styles.contains("fo:page-width=\"8.5000in\" fo:page-height=\"11.0000in\"")) << styles.toStdString();
    for (const QString &part : {QString("content.xml"), QString("styles.xml"), QString("META-INF/manifest.xml")}) {
        QProcess lint;
        // The archive and part names are passed as arguments of the shell, not pasted into the
        // command, so a path with blanks needs no quoting. The exit code of the pipe is that of
        // xmllint, its last command.
        lint.start("sh", {"-c", "unzip -p \"$0\" \"$1\" | xmllint --noout -", q, part});
        ASSERT_TRUE(lint.waitForFinished(60000));
        EXPECT_EQ(lint.exitCode(), 0) << part.toStdString();
    }
    for (int i = 1; i <= 3; ++i) {
        QProcess png;
        // arg replaces only the numbered mark, here with the page number; the %w and %h meant for
        // identify stay as they are.
        png.start("sh", {"-c", QString("unzip -p \"$0\" Pictures/page%1.png | identify -format '%w %h' -").arg(i), q});
        ASSERT_TRUE(png.waitForFinished(60000));
        const QSize size = sv::printbitmapsize(score);
        EXPECT_EQ(QString::fromUtf8(png.readAllStandardOutput()),
                  QString("%1 %2").arg(size.width()).arg(size.height()));
    }

    // The skip ends the test at this point, but all the checks above have been made by then.
    if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "no office suite to open the document";
    // A profile of its own keeps the conversion apart from an office suite the user may have
    // running and from that user's settings.
    QTemporaryDir profile;
    const QString out = dir.path() + "/pdf";
    QProcess office;
    // The suite picks its own display back end, not the tests' offscreen one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("SAL_USE_VCLPLUGIN", "svp");
    office.setProcessEnvironment(env);
    office.start("soffice", {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded), "--headless", "--norestore",
                             "--convert-to", "pdf", "--outdir", out, q});
    // Closing the input lets the suite see its end at once instead of waiting for anything to be
    // typed.
    office.closeWriteChannel();
    ASSERT_TRUE(office.waitForFinished(180000));
    ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();
    const QString info = run("pdfinfo", {out + "/Song.pdf"});
    EXPECT_TRUE(QRegularExpression("Pages:\\s+3\\n").match(info).hasMatch()) << info.toStdString();
    // 8.5 by 11 inches at 72 points to the inch is 612 by 792, the paper size found in styles.xml
    // above.
    EXPECT_TRUE(QRegularExpression("Page size:\\s+612 x 792 pts").match(info).hasMatch()) << info.toStdString();
}

TEST_F(Wordexport, NamesAreCorrectedOnePageHasNoPluralAndAnOldDocumentIsKeptOnNo)
{
    sv::TMDIChild &w = openonpage(1);
    // The asterisk is not allowed in a file name and must be replaced by a dollar sign, which the
    // user is told.
    choose(2, 2, "Bad*name.odt");
    w.action("acExportWord")->trigger();
    ASSERT_EQ(hooks.messages.size(), 2u) << "no advisory for one page";
    EXPECT_EQ(hooks.messages[0].heading, "Word file name changed");
    EXPECT_EQ(hooks.messages[0].text,
              "Your file name contained illegal characters. It has been changed to \"Bad$name.odt\"");
    EXPECT_EQ(hooks.messages[1].text.rfind("1 page saved to a Word document", 0), 0u) << hooks.messages[1].text;
    const QString doc = QString::fromStdString(path("Bad$name.odt"));
    ASSERT_TRUE(QFileInfo::exists(doc));

    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole first document is kept in memory, so the check after the refusal compares contents
    // and not merely that a file exists.
    const QByteArray before = f.readAll();
    f.close();
    hooks.messages.clear();
    // The first answer is for the notice about the changed name, the second refuses the
    // overwriting. The existing file is found under the corrected name, while the question shows
    // the name as typed.
    hooks.answers = {sv::mrok, sv::mrno};
    choose(1, 3, "Bad*name.odt");
    w.action("acExportWord")->trigger();
    ASSERT_EQ(hooks.messages.size(), 3u);
    EXPECT_EQ(hooks.messages[1].heading, "Word Export prior document exists");
    EXPECT_EQ(hooks.messages[1].text,
              "A document called Bad*name.odt already exists.\r\rPlease confirm you wish to overwrite it.");
    EXPECT_EQ(hooks.messages[2].text, "Export not performed. Your original file has not been overwritten.");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// The program runs elsewhere than the score's folder: the warning looks
// where the document goes.
TEST_F(Wordexport, TheOverwriteWarningLooksInTheScoresFolder)
{
    sv::TMDIChild &w = openonpage(1);
    // Removes the scripted dialog that the fixture class could have set, so the program's own
    // options dialog is built and reaches dialogrunner.
    sv::resetexportcommands();
    // The runner is static and refers to locals of this test. Clearing it in a destructor also
    // covers the case where an assertion leaves the test early.
    struct Reset {
        ~Reset() { sv::TMDIChild::dialogrunner = nullptr; }
    } reset;
    QFile f(dir.filePath("Song.odt"));
    // Opening for writing and closing creates an empty file, which is enough because the warning
    // depends on existence alone.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The test proves something only if the current folder is not the score's folder.
    ASSERT_NE(QDir::currentPath(), QDir(dir.path()).absolutePath());
    // Both start as the opposite of what is expected, so the test fails if the dialog never runs.
    bool song = false, other = true;
    sv::TMDIChild::dialogrunner = [&](QDialog &d) {
        auto &options = dynamic_cast<sv::TformWordExport &>(d);
        // The dialog is not on screen here, so isVisible would be false in any case. isVisibleTo
        // tells whether the warning would appear if the dialog were shown.
        song = options.memoWarn->isVisibleTo(&options);
        options.setfilename("Other.odt");
        other = options.memoWarn->isVisibleTo(&options);
        return int(QDialog::Rejected);
    };
    w.action("acExportWord")->trigger();
    EXPECT_TRUE(song);
    EXPECT_FALSE(other);
}

TEST_F(Wordexport, TheOptionsDialogGivesThePagesAndTheName)
{
    sv::TMDIChild &w = openonpage(1);
    sv::resetexportcommands();
    struct Reset {
        ~Reset() { sv::TMDIChild::dialogrunner = nullptr; }
    } reset;
    // Rejecting comes first, while Part.odt does not exist yet; the other way round, the file from
    // the accepted pass would still be there.
    for (const bool accept : {false, true}) {
        hooks.messages.clear();
        sv::TMDIChild::dialogrunner = [accept](QDialog &d) {
            auto &options = dynamic_cast<sv::TformWordExport &>(d);
            EXPECT_EQ(options.edfilename->text(), "Song.odt");
            EXPECT_EQ(options.seend->value(), 3);
            options.sestart->setValue(2);
            options.edfilename->setText("Part.odt");
            // 1 is the value of QDialog::Accepted.
            return accept ? 1 : int(QDialog::Rejected);
        };
        w.action("acExportWord")->trigger();
        EXPECT_EQ(QFileInfo::exists(dir.filePath("Part.odt")), accept);
    }
    ASSERT_FALSE(hooks.messages.empty());
    // Pages 2 to 3 make two. The last page was left at the 3 the dialog had filled in.
    EXPECT_EQ(hooks.messages.back().text.rfind("2 pages saved to a Word document", 0), 0u) << hooks.messages.back().text;
}

} // namespace
