/*
 * Drives the ABC tunebook windows without a user: the tune chooser, the import view and the export
 * form. The tests write small tunebooks into a temporary folder, work the windows through their
 * methods, widgets and signals, and then compare texts, messages and file bytes. File dialogs are
 * answered by a runner that picks the path in answerfile, while the scripted hooks supply the
 * answers to questions and record messages and beeps. Page setup, units and the dialog runner are
 * shared beyond a single test, so the fixture sets them before each test and puts them back
 * afterwards.
 */
#include "../support/scoretest.h"
#include "interchange/ui/abcchoose.h"
#include "interchange/ui/abcshow.h"
#include "interchange/ui/abcwindowsupport.h"
#include "interchange/ui/exportabc.h"

#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/recordformat.h"
#include "interchange/abctunebook.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/presets.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/programstate.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <sstream>

namespace {

using namespace sv;

// Splits at line feeds and drops them. Empty lines inside the text are kept, but a final line feed
// adds no extra entry: "a\n\nb\n" gives three lines. A carriage return would stay on its line.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Three tunes with an empty line between them and plain line feeds. The tests compare files and
// single tunes with this text, so a change here alters the expected titles, counts and tune
// numbers below.
const char *const book = "X:1\nT:First\nK:C\nCDEF|\n\nX:2\nT:Second\nK:G\nGABc|\n\nX:3\nT:Third\nK:D\nDEFG|\n";

class Abcwindows : public svtest::Scoretest {
protected:
    QTemporaryDir dir;
    svtest::Scriptedhooks hooks;
    std::vector<QString> filedialogs;
    // The path the next file dialog will pick; while it is empty, file dialogs are cancelled.
    QString answerfile;

    void SetUp() override
    {
        resetscore(doc, session);
        resetfonttable();
        resetrecordformat();
        createsuppressedmessages();
        defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
        unitsoption = 0;
        abcexportfolder.clear();
        // Stands in for running a dialog, so no test waits for a user. It notes the title, cancels
        // anything that isn't a file dialog, and otherwise selects answerfile and accepts.
        abcdialogrunner = [this](QDialog &d) {
            filedialogs.push_back(d.windowTitle());
            auto *f = qobject_cast<QFileDialog *>(&d);
            if (!f || answerfile.isEmpty()) return int(QDialog::Rejected);
            f->selectFile(answerfile);
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        abcdialogrunner = nullptr;
        resetscore(doc, session);
        defaultpagesetup = Tpagesetup{};
        unitsoption = 0;
    }

    // Gives back the full path. The file is closed as the function returns, so the caller can open
    // it at once and find all the bytes.
    std::string write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName().toStdString();
    }
    // Opened without text mode, so carriage returns survive and line ends can be compared byte for
    // byte.
    QByteArray read(const std::string &path)
    {
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Makes a score from ABC text in two steps: importabc writes a score file into the temporary
    // folder and sets path, then that file is read into the emptied score. A failed ASSERT leaves
    // only this function; the calling test goes on.
    void loadscore(const std::string &abc)
    {
        Tabccharset unsupported;
        Tabcconversion cv;
        std::string path, title;
        ASSERT_TRUE(importabc(cv, lines(abc), 1, unsupported, path, title, 0.25, dir.path().toStdString()));
        resetscore(doc, session);
        resetfonttable();
        Trecordreadresult result;
        ASSERT_TRUE(replacewithrecordscorefile(score, path, {}, result));
    }
};

TEST_F(Abcwindows, ChooserListsTitlesLeavesTheFileAloneAndWantsAChoice)
{
    const std::string path = write(QStringLiteral("book.abc"), book);
    TABCchoose chooser;
    ASSERT_TRUE(chooser.listtunes(path));
    ASSERT_EQ(chooser.count(), 3);
    EXPECT_EQ(chooser.list->item(1)->text(), QStringLiteral("2: Second"));
    // Line ends of every kind are read in memory; the file stays as it was.
    EXPECT_EQ(read(path), QByteArray(book));
    std::string crbook = book;
    std::replace(crbook.begin(), crbook.end(), '\n', '\r');
    const std::string crpath = write(QStringLiteral("crbook.abc"), QByteArray::fromStdString(crbook));
    // The same chooser lists a second book, and the count stays 3, not 6: a new listing replaces
    // the old one.
    ASSERT_TRUE(chooser.listtunes(crpath));
    ASSERT_EQ(chooser.count(), 3);
    EXPECT_EQ(chooser.list->item(2)->text(), QStringLiteral("3: Third"));
    EXPECT_EQ(read(crpath), QByteArray::fromStdString(crbook));
    EXPECT_TRUE(hooks.flashes.empty());

    chooser.list->setCurrentRow(2);
    EXPECT_EQ(chooser.tunenumber(), "3");
    // The title is what follows the colon in "3: Third", with its leading space. The import view's
    // test passes " Second" in the same form.
    EXPECT_EQ(chooser.tunetitle(), " Third");
    // Clearing the selection leaves row 2 as the current row, so OK has to go by the selection to
    // notice that nothing is chosen.
    chooser.list->clearSelection();
    chooser.show();
    chooser.findChild<QPushButton *>()->click();  // OK
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Please choose a tune before selecting OK");
    EXPECT_TRUE(chooser.isVisible());

    // No T: field: one line naming the file.
    const std::string untitled = write(QStringLiteral("plain.abc"), "K:C\r\nCDE|\r\n");
    ASSERT_TRUE(chooser.listtunes(untitled));
    ASSERT_EQ(chooser.count(), 1);
    EXPECT_EQ(chooser.list->item(0)->text(), QStringLiteral("0: plain.abc"));
    EXPECT_FALSE(chooser.listtunes(dir.filePath(QStringLiteral("missing.abc")).toStdString()));
}

TEST_F(Abcwindows, ImportWindowShowsOneTuneAndEstimatesTheStaveSize)
{
    const std::string path = write(QStringLiteral("book.abc"), book);
    Tabcshow view;
    // Number, title and book are all set before filltext, which picks tune 2 out of the book by
    // that number.
    view.settunenumber("2");
    view.settunetitle(" Second");
    view.settunebook(path);
    view.filltext();
    EXPECT_EQ(view.textlines(), lines("X:2\nT:Second\nK:G\nGABc|\n"));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("labcompilation"))->text(),
              QStringLiteral("Tunebook: book.abc tune 2"));
    const double before = view.stavesize();
    EXPECT_GT(before, 0);
    // A longer line needs a smaller stave; Low density smaller still.
    view.memo->appendPlainText(QStringLiteral("GABc defg|GABc defg|GABc defg|GABc defg|GABc defg|"));
    const double longer = view.stavesize();
    EXPECT_LT(longer, before);
    // Button ids and density values are not the same: button 1 gives density 0.
    view.rgDensity->button(1)->click();
    EXPECT_EQ(view.density(), 0);
    EXPECT_LT(view.stavesize(), longer);
    // A size box that stops being a number beeps and shows the size again.
    const QString shown = view.edstavesz->text();
    view.edstavesz->setText(QStringLiteral("x"));
    // Qt sends textEdited only for a user's typing, not for setText, so the signal is sent by
    // hand.
    Q_EMIT view.edstavesz->textEdited(QStringLiteral("x"));
    EXPECT_EQ(hooks.beeps, 1);
    EXPECT_EQ(view.edstavesz->text(), shown);
    // Reflow keeps the size text as it was.
    view.reflow();
    EXPECT_EQ(view.edstavesz->text(), shown);

    // Set before the second window is made, so that its size box works in millimetres: 0.3 inch is
    // 7.62 mm and shows as 7.6.
    unitsoption = 1;
    Tabcshow mm;
    mm.setstavesize(0.3);
    EXPECT_EQ(mm.edstavesz->text(), QStringLiteral("7.6"));
    // The estimate goes on whole, not as rounded for the box; a size typed
    // is the size taken.
    EXPECT_NEAR(mm.stavesize(), 0.3, 1e-9);
    mm.edstavesz->setText(QStringLiteral("8"));
    EXPECT_NEAR(mm.stavesize(), 8 / 25.4, 1e-9);
}

TEST_F(Abcwindows, ExportBuildsTheTuneAndStoresItThreeWays)
{
    loadscore("X:1\nT:Reel\nC:Trad\nM:4/4\nL:1/8\nK:D\nabcd efga|\n");
    TfrmExportABC form(score);
    form.show();
    EXPECT_EQ(form.title(), "Reel");
    EXPECT_EQ(form.composer(), "Trad");
    EXPECT_EQ(form.unittext(), "1/8");
    std::vector<std::string> text = lines(form.memoABC->toPlainText().toStdString());
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(text[0], "X:1") << "readers number tunes from 1";
    EXPECT_EQ(text[1], "T:Reel");
    EXPECT_EQ(text[2], "C:Trad");

    // Append: the book's last tune is 7, so this one is 8.
    const std::string target = write(QStringLiteral("tunes.abc"), "X:7\r\nT:Old\r\nK:C\r\nC|\r\n");
    answerfile = QString::fromStdString(target);
    // Mode 0 appends, 1 inserts and 2 overwrites. Appending also changes the form's own tune
    // number, here to 8.
    form.store(0);
    EXPECT_EQ(form.tunenumber(), 8);
    // ABC readers need an empty line between tunes; the book had none at its end.
    EXPECT_TRUE(read(target).startsWith("X:7\r\nT:Old\r\nK:C\r\nC|\r\n\r\nX:8\r\nT:Reel\r\n")) << read(target).toStdString();
    EXPECT_EQ(hooks.messages.back().text, "Tune has been appended to " + target + " as tune 8");
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // Insert replaces only tune 2 and leaves a backup of the whole file.
    const std::string bookpath = write(QStringLiteral("book.abc"), book);
    // Taken from disk before the insert, as the backup must match these bytes exactly.
    const QByteArray original = read(bookpath);
    answerfile = QString::fromStdString(bookpath);
    // The append left the form at tune 8, so the number is set again to aim the insert at tune 2.
    form.settunenumber(2);
    // The insert asks two questions, answered in this order. The second is the one about replacing
    // the tune, where No stops the insert further down.
    hooks.answers = {mryes, mryes};
    form.store(1);
    std::vector<std::string> after;
    // The book is compared tune by tune as lines, so the kind of line end written doesn't affect
    // the result.
    ASSERT_TRUE(readabclines(bookpath, after));
    EXPECT_EQ(abctunelines(after, "1"), abctunelines(lines(book), "1"));
    EXPECT_EQ(abctunelines(after, "3"), abctunelines(lines(book), "3"));
    EXPECT_EQ(abctunelines(after, "2")[1], "T:Reel");
    EXPECT_EQ(read(dir.filePath(QStringLiteral("Backup of book.abc")).toStdString()), original);
    EXPECT_EQ(hooks.messages.back().text, "File inserted into " + bookpath);

    // Saying No to replacing tune 2 changes nothing.
    const QByteArray now = read(bookpath);
    hooks.answers = {mryes, mrno};
    form.store(1);
    EXPECT_EQ(read(bookpath), now);

    // Insert into a missing file is refused; Overwrite makes it.
    const std::string missing = dir.filePath(QStringLiteral("new.abc")).toStdString();
    answerfile = QString::fromStdString(missing);
    // One answer is enough here, as the missing file is refused before any question about
    // replacing a tune.
    hooks.answers = {mryes};
    form.store(1);
    EXPECT_EQ(hooks.messages.back().text, "File " + missing + " does not exist. Save aborted.");
    EXPECT_FALSE(QFile::exists(answerfile));
    form.store(2);
    EXPECT_EQ(hooks.messages.back().text, "Tune saved as file " + missing);
    // The form still has number 2 from the insert, so the new file starts with X:2 although it
    // holds a single tune.
    EXPECT_TRUE(read(missing).startsWith("X:2\r\nT:Reel\r\n"));

    // A cancelled file dialog writes nothing.
    answerfile.clear();
    const QByteArray kept = read(missing);
    form.store(2);
    EXPECT_EQ(read(missing), kept);
}

TEST_F(Abcwindows, KeyAlternativesFollowTheKeyBox)
{
    loadscore("X:1\nM:4/4\nL:1/8\nK:C\nCDEF|\n");
    TfrmExportABC form(score);
    form.show();
    EXPECT_EQ(form.edK->text(), QStringLiteral("C"));
    QStringList names;
    for (int i = 0; i < form.cbK->count(); ++i) names << form.cbK->itemText(i);
    // The first seven keys share one signature without sharps or flats: C major and its relatives,
    // from A minor to B Locrian. GHB comes last, at index 7, which the next step picks.
    EXPECT_EQ(names, (QStringList{"C", "Am", "GMix", "DDor", "EPhr", "FLyd", "BLoc", "GHB"}));
    // Qt sends activated only when a user picks an entry, so it is sent by hand. The entry reads
    // GHB but puts HP into the key box, and the tune text is rebuilt with it.
    Q_EMIT form.cbK->activated(7);
    EXPECT_EQ(form.edK->text(), QStringLiteral("HP"));
    EXPECT_TRUE(form.memoABC->toPlainText().contains(QStringLiteral("K:HP")));
    // Zz is not a key, so there are no alternatives to offer: the list is emptied as well as
    // disabled, leaving no entry of the old key to pick.
    form.edK->setText(QStringLiteral("Zz"));
    form.keycheck();
    EXPECT_FALSE(form.cbK->isEnabled());
    EXPECT_EQ(form.cbK->count(), 0);
}

} // namespace
