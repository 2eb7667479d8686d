// The window's File menu: Open and Import ABC handed to the frame, Close
// and its shortcut, the PDF export and the MIDI file with its question and
// report.
#include "windowfixture.h"

#include "documents/savescore.h"
#include "print/ui/pdfexport.h"
#include "services/mydialoglib.h"
#include "layout/undorestore.h"
#include "model/undo.h"
#include "window/commands_file.h"
#include "window/commands_score.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using svtest::note;

// Runs the File menu's commands by triggering the window's own actions, with the frame, the
// dialogs and the shell replaced by functions that record calls and give prepared answers. A test
// sets those answers first, since an action runs to its end inside trigger(), and then compares
// the recorded messages, the files in a temporary folder and the session state. The fixture lays
// out one stave on each of two pages before a test opens the window. Message lists are cleared
// between rounds, because results are found by position: the question first, then the report, then
// a possible error.
struct Filehooks : sv::Tframehooks {
    int opens = 0, imports = 0;
    Filehooks() { sv::installframehooks(this); }
    // The installed pointer refers to this object, a member of the fixture, so it has to be
    // withdrawn before the object dies.
    ~Filehooks() override { sv::installframehooks(nullptr); }
    void openexistingscore() override { ++opens; }
    void importabctune() override { ++imports; }
};

class Filecommands : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        svtest::WindowTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test writes into a
        // folder that was never created.
        ASSERT_TRUE(dir.isValid());
        note(stave(100, 1), 120, 2, 3);
        note(stave(100, 2), 120, 4, 3);
        extents();
        // The page count is set by hand to match the second stave, which was placed on page 2; the
        // PDF test expects both pages.
        score.scorepagecount = 2;
        session.currentstave = 2;
        sv::filedirectory = dir.path().toStdString();
        // The export derives its proposal from this path: song.SVQ is offered as song.PDF, in the
        // folder held by filedirectory.
        doc.path = path("song.SVQ");
        // Stands in for the shell, so no viewer is started. It reads shellcode at the time of the
        // call, which lets a test change the outcome between two exports.
        sv::pdfshellopen = [this](const std::string &p) {
            shellopened.push_back(p);
            return shellcode;
        };
    }
    void TearDown() override
    {
        sv::resetpdfexport();
        doc.path.clear();
        sv::filedirectory.clear();
        svtest::WindowTest::TearDown();
    }
    std::string path(const char *name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    // Replaces the name dialog with a fixed answer, where an empty string means cancelled. The
    // answer is captured by value because the function is called long after the parameter is gone.
    // Calls are noted in asked, so a test can also tell that no dialog was shown.
    void choosepdf(const std::string &answer)
    {
        sv::pdfnamedialog = [this, answer](QWidget *, const std::string &proposed, const std::string &folder) {
            asked.push_back(proposed + " in " + folder);
            return answer;
        };
    }
    // Gives an empty array when the file can't be opened, so a missing file fails the caller's
    // check on its first bytes.
    static QByteArray contents(const std::string &p)
    {
        QFile f(QString::fromStdString(p));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    Filehooks frame;
    std::vector<std::string> asked, shellopened;
    // With 42 an export ends after its question and its report; the failure codes tried in the PDF
    // test add a third message.
    int shellcode = 42;
};

TEST_F(Filecommands, OpenImportAbcAndCloseAreInTheFileMenu)
{
    sv::TMDIChild &w = open();
    const QList<QAction *> items = w.menu(QStringLiteral("File1"))->actions();
    for (const char *name : {"FileOpenItem", "miImportABC", "acClose"}) {
        QAction *a = w.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(items.contains(a)) << name;
        EXPECT_TRUE(a->isVisible()) << name;
    }
    QAction *close = w.action(QStringLiteral("acClose"));
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_EQ(close->statusTip(), QStringLiteral("Close this score"));

    // Open and Import ABC are the frame's commands.
    w.action(QStringLiteral("FileOpenItem"))->trigger();
    w.action(QStringLiteral("miImportABC"))->trigger();
    EXPECT_EQ(frame.opens, 1);
    EXPECT_EQ(frame.imports, 1);

    // Ctrl+F4 closes the score through the window's own close.
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    close->trigger();
    // The window is still read after its close, so closing has to hide it and withdraw it as the
    // score window without deleting the object at once.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(sv::scorewindow(), nullptr);
}

TEST_F(Filecommands, PdfExportAsksWritesEveryPageOpensItAndReturnsToTheStave)
{
    sv::TMDIChild &w = open();
    QAction *item = w.action(QStringLiteral("miExporttoPDF"));
    ASSERT_TRUE(w.menu(QStringLiteral("miExport"))->actions().contains(item));

    // No to the question: no dialog.
    choosepdf(path("song.PDF"));
    // The single No serves this trigger. The later ones queue no answer and still get past the
    // question.
    hooks.answers = {sv::mrno};
    item->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Exporting score to PDF");
    EXPECT_EQ(hooks.messages[0].text, "This command saves the whole score to PDF file.\r\rOK?");
    EXPECT_EQ(hooks.messages[0].buttons, sv::mbyes | sv::mbno);
    EXPECT_TRUE(asked.empty());

    // The dialog cancelled: nothing written or opened.
    hooks.messages.clear();
    choosepdf("");
    item->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "song.PDF in " + dir.path().toStdString()) << "the score's name, in the scores' folder";
    // Just the question: cancelling the dialog adds no report.
    EXPECT_EQ(hooks.messages.size(), 1u);
    EXPECT_TRUE(shellopened.empty());

    // A name chosen: both pages written, the document opened, the cursor
    // back on the stave it was on, the window in Music.
    hooks.messages.clear();
    choosepdf(path("out.pdf"));
    session.currentstave = 2;
    item->trigger();
    const QByteArray pdf = contents(path("out.pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF-1.1"));
    // A PDF page tree states its number of pages as /Count, so this shows that both pages went in,
    // not just the cursor's.
    EXPECT_TRUE(pdf.contains("/Count 2"));
    EXPECT_EQ(shellopened, std::vector<std::string>{path("out.pdf")});
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].heading, "Exporting score to PDF");
    // rfind with position 0 matches at the very start or not at all, which makes it a prefix test;
    // the size that follows is left open.
    EXPECT_EQ(hooks.messages[1].text.rfind(path("out.pdf") + " created with size ", 0), 0u) << hooks.messages[1].text;
    EXPECT_EQ(session.editmode, sv::emmusic);
    EXPECT_EQ(session.currentstave, 2);

    // A viewer that cannot be run is reported with the shell's reason; that
    // there is none, once.
    const std::string opening = "Unable to open a PDF viewer to show the document for the following reason:\r\r";
    // Code 28 has no reason text, so its message ends right after the opening's blank line. Code
    // 31 comes first and must be reported in full here, as it is the one that is told a single
    // time.
    const struct {
        int code;
        std::string reason;
    } failures[] = {{31, "No PDF viewer was found on this computer"},
                    {2, "Specified document not found"},
                    {30, "DDE or DLL failure"},
                    {28, ""}};
    for (const auto &f : failures) {
        hooks.messages.clear();
        shellcode = f.code;
        item->trigger();
        ASSERT_EQ(hooks.messages.size(), 3u) << f.code;
        EXPECT_EQ(hooks.messages[2].heading, "Create PDF document");
        EXPECT_EQ(hooks.messages[2].kind, sv::mterror);
        EXPECT_EQ(hooks.messages[2].text, opening + f.reason) << f.code;
    }
    hooks.messages.clear();
    // The loop has already reported 31 once, so this export gives the question and the report but
    // no third message.
    shellcode = 31;
    item->trigger();
    EXPECT_EQ(hooks.messages.size(), 2u) << "no viewer is said once";
}

// A name typed into the export's own dialog is the name of the file, letters
// outside the score's character set too: two names alike but for those are
// two files.
TEST_F(Filecommands, ThePdfDialogWritesTheNameAsTyped)
{
    sv::TMDIChild &w = open();
    QAction *item = w.action(QStringLiteral("miExporttoPDF"));
    // The last two names differ in just the final two bytes before the extension. If such letters
    // were replaced by a common substitute, both exports would land in one file.
    const std::string names[] = {"Caf\xc3\xa9 \xc3\x96lberg \xe6\xa5\xbd\xe8\xad\x9c.pdf",
                                 "\xe6\xa5\xbd\xe8\xad\x9c\xe4\xb8\x80.pdf", "\xe6\xa5\xbd\xe8\xad\x9c\xe4\xba\x8c.pdf"};
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const std::string typed = dir.path().toStdString() + "/" + name;
        QTimer typing;
        // The dialog runs its own event loop inside trigger(), so the typing has to come from a
        // timer started beforehand. It polls every 10 ms and returns until the dialog and its name
        // field exist.
        QObject::connect(&typing, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit) return;
            // Stopped before the dialog is accepted, so a later tick can't type into it again.
            typing.stop();
            edit->setText(QString::fromUtf8(typed.data(), qsizetype(typed.size())));
            // accept() is protected in QFileDialog; calling it by name through the meta-object
            // gets round that.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        typing.start(10);
        hooks.messages.clear();
        item->trigger();
        EXPECT_TRUE(contents(typed).startsWith("%PDF-1.1"));
        ASSERT_EQ(hooks.messages.size(), 2u);
        EXPECT_EQ(hooks.messages[1].text.rfind(typed + " created with size ", 0), 0u) << hooks.messages[1].text;
        EXPECT_EQ(shellopened.back(), typed);
    }
    // Three files for three names: none was written over another.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).size(), 3);
}

TEST_F(Filecommands, MidiFileItemAsksFirstAndReportsTheSize)
{
    sv::TMDIChild &w = open();
    QAction *item = w.action(QStringLiteral("miSaveMidi"));
    ASSERT_TRUE(w.menu(QStringLiteral("miExport"))->actions().contains(item));
    sv::savemididialog = [this](const std::string &, const std::string &) { return path("song.MID"); };
    item->trigger();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].heading, "Save to MIDI file");
    EXPECT_EQ(hooks.messages[0].buttons, sv::mbok | sv::mbabort);
    // Read from the disk, so the reported size is checked against the file itself and not against
    // a fixed number.
    const qint64 size = QFile(QString::fromStdString(path("song.MID"))).size();
    ASSERT_GT(size, 0);
    EXPECT_EQ(hooks.messages[1].text, "File saved.\r\rFile size is " + std::to_string(size) + " bytes.");

    // Cancelled in the file dialog.
    hooks.messages.clear();
    sv::savemididialog = [](const std::string &, const std::string &) { return std::string(); };
    item->trigger();
    // The question comes before the file dialog, so a cancelled save still leaves two messages,
    // the second being the abort.
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].heading, "Save to MIDI file");
    EXPECT_EQ(hooks.messages[1].text, "Save aborted.");
}

TEST_F(Filecommands, MergingGoesBeforeOrAfterTheCursorStaveAsOneUndoStep)
{
    const std::string other = path("other.svq");
    // Written before the staves get their names, so the staves merged in later have empty names
    // and can be told from Upper and Lower.
    sv::writepreparedscorefile(score, other, sv::Tsavescope::whole(score));
    score.staves[1]->sname = "Upper";
    score.staves[2]->sname = "Lower";
    sv::TMDIChild &w = open();
    doc.journal.levels = 10;
    sv::undoopen(doc.journal);
    const auto chooser = sv::askmergefile;
    sv::askmergefile = [&other] { return other; };
    struct Case {
        bool after;
        std::vector<std::string> names;
    };
    // With the cursor on stave 2, merging after it puts the two unnamed staves behind Lower;
    // merging before it puts them between Upper and Lower.
    const Case cases[] = {
        {true, {"Upper", "Lower", "", ""}},
        {false, {"Upper", "", "", "Lower"}},
    };
    for (const Case &c : cases) {
        session.currentstave = 2;
        hooks.messages.clear();
        if (c.after) sv::MergeFileAfterClick(w);
        else sv::MergeFileBeforeClick(w);
        std::vector<std::string> names;
        for (uint32_t s = 1; s <= score.stavecount; ++s) names.push_back(score.staves[s]->sname.str());
        EXPECT_EQ(names, c.names) << c.after;
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages.back().text.rfind("File  merged. Current page total is ", 0), 0u)
            << hooks.messages.back().text;
        EXPECT_TRUE(w.modified());
        // Besides checking the single step, this returns the score to two staves, from which the
        // second case has to start.
        sv::undolaststep(doc, session);
        EXPECT_EQ(score.stavecount, 2u) << "one step takes the merge back";
    }
    // The replacement refers to the local path, so the former chooser is put back before that goes
    // out of scope.
    sv::askmergefile = chooser;
    sv::resetundo(doc);
}

} // namespace
