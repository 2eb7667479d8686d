// The word-processor export options and the programmer information window.
#include "dialogs/wordexport.h"

#include "model/common.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

using sv::TformWordExport;

// Press and release go through sendEvent, which runs the widget's handlers before it returns, so a
// check may follow at once with no event loop. `text` is what a line edit inserts; a key such as
// Backspace acts by its code and leaves it empty.
void typekey(QWidget *w, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Each character is a key press of its own, so whatever follows the edit's text reacts after each
// one. Qt::Key_unknown will do because a line edit inserts the event's text, not its key code.
void typetext(QWidget *w, const QString &text)
{
    for (QChar c : text) typekey(w, Qt::Key_unknown, QString(c));
}

TEST(Wordexport, PageCountSetsTheRangesAndOkGivesTheChosenPages)
{
    // Each row gives the page count, the values put in the two boxes, the button, and the pages
    // expected back. In the second row the count is 5, so 0 becomes 1 and 9 becomes 5.
    const struct {
        int count, first, last;
        bool accept;
        int wantfirst, wantlast;
    } cases[] = {
        {5, 2, 4, true, 2, 4},
        {5, 0, 9, true, 1, 5},  // typed values stay inside 1..count
        {1, 1, 1, true, 1, 1},
        {3, 2, 2, false, 2, 2}, // Cancel leaves the answers unread but the result says so
    };
    // A new form for each row, so no range, value or result carries over from the row before.
    for (const auto &c : cases) {
        TformWordExport form;
        form.setpagecount(c.count);
        form.show();
        EXPECT_EQ(form.labnump->text(), QString::number(c.count));
        EXPECT_EQ(form.firstpage(), 1);
        EXPECT_EQ(form.lastpage(), c.count);
        EXPECT_EQ(form.sestart->maximum(), c.count);
        EXPECT_EQ(form.seend->minimum(), 1);
        // QSpinBox::setValue limits a value to the box's range as it is set, so setpagecount has
        // to come first.
        form.sestart->setValue(c.first);
        form.seend->setValue(c.last);
        (c.accept ? form.ok : form.cancel)->click();
        EXPECT_EQ(form.result(), c.accept ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(form.firstpage(), c.wantfirst);
        EXPECT_EQ(form.lastpage(), c.wantlast);
    }
}

TEST(Wordexport, TheOverwriteWarningFollowsTheNameWhileItIsTyped)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("score.doc"));
    // The warning depends on what is on disk, so a real file is made; the temporary folder removes
    // it at the end.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();

    TformWordExport form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Export to Word");
    EXPECT_EQ(form.memoWarn->toPlainText(), "Warning: file exists and will be \noverwritten if you continue.");
    form.setfilename(existing.toStdString());
    EXPECT_TRUE(form.memoWarn->isVisible());
    EXPECT_EQ(form.edfilename->text(), existing);
    form.setfilename(dir.filePath(QStringLiteral("other.doc")).toStdString());
    EXPECT_FALSE(form.memoWarn->isVisible());
    form.setfilename(dir.path().toStdString());
    EXPECT_FALSE(form.memoWarn->isVisible()) << "a folder is not a file to overwrite";

    // Typing: the last key makes the name of the existing file.
    form.edfilename->clear();
    form.edfilename->setFocus();
    // chopped(1) leaves a path ending in "score.do", which names no file. The "c" completes
    // "score.doc" and brings the warning up, and Backspace takes both away again.
    typetext(form.edfilename, existing.chopped(1));
    EXPECT_FALSE(form.memoWarn->isVisible());
    typetext(form.edfilename, QStringLiteral("c"));
    EXPECT_TRUE(form.memoWarn->isVisible());
    typekey(form.edfilename, Qt::Key_Backspace);
    EXPECT_FALSE(form.memoWarn->isVisible());
    EXPECT_EQ(form.filename(), existing.chopped(1).toStdString());

    // A name of 300 characters comes back cut to 255.
    const std::string longname(300, 'a');
    form.setfilename(longname);
    EXPECT_EQ(form.filename().size(), 255u);
}

TEST(Wordexport, OkHasTheFocusAndIsTheDefault)
{
    TformWordExport form;
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(form.ok->isDefault());
    // QWidget::focusWidget gives the form's own focus child, whether or not the window system has
    // made the window active.
    EXPECT_EQ(form.focusWidget(), form.ok);
}

TEST(Programmerinformation, TheLinesInOrder)
{
    sv::Tprogrammerfacts f;
    f.versionname = "8.00a";
    f.version = {8, 0, 1, 0};
    f.fileformat = 1;
    f.screenppi = 96;
    f.screen = {1600, 1200};
    f.main = {1000, 700};
    f.mainclient = {990, 680};
    f.colourbits = 24;
    f.backupms = 600000;
    const std::vector<std::string> lines = sv::programmerinformation(f);
    // This has to stop the test on failure, since the checks below index lines up to 15.
    ASSERT_EQ(lines.size(), 16u);
    const std::vector<std::pair<int, std::string>> want = {
        {0, "Version 8.00a (8.0.1.0)"},
        {1, "File version 801"},
        {2, "Score.fileformat 1"},
        {4, ""},
        {5, "256 symbols"},
        {6, "Max Fullstring length =80"},
        {7, "Each object = 177 bytes"},
        {8, "Each  stave = 45,224 bytes."},
        {9, ""},
        {10, "Screen ppi=96 and is 1600x1200"},
        {11, ""},
        {12, "Main = (1000,700)"},
        {13, "Main.client = (990,680)"},
        {14, "Bits ppx = 24"},
        {15, "Backup=600000"},
    };
    for (const auto &[i, text] : want) EXPECT_EQ(lines[std::size_t(i)], text) << i;
    EXPECT_TRUE(lines[3].starts_with("Compiled: ")) << lines[3];
    EXPECT_NE(lines[3].find(" by "), std::string::npos);

    sv::Tprogrammerinfoform form(f);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Programmer Information");
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_TRUE(form.Memo1->toPlainText().contains("Each  stave = 45,224 bytes.\n\nScreen ppi="));
    form.abort->click();
    // The abort button ends the form with 3, distinct from QDialog's Rejected (0) and Accepted
    // (1).
    EXPECT_EQ(form.result(), 3);
}

} // namespace
