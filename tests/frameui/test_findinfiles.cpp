// Find Text in Files over a folder of plain and scrambled scores.
#include "frame/findinfiles.h"

#include "../support/scriptedhooks.h"
#include "documents/scramble.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/ui/explainhelp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace sv;

// Searches a temporary tree of scores through the find window and reads the outcome from its
// widgets. SetUp writes five files from one fixture score, differing in title, extension case and
// scrambling. Message boxes are answered by the scripted hooks, so an answer has to be queued
// before bbFind is clicked: the click returns with the search finished, declined or stopped. The
// hooks record what was said, in order, and a test that searches twice either counts on from the
// earlier messages or clears them first.
class Findinfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp, and googletest then skips the test body, so no test
        // runs on a half-made tree.
        ASSERT_TRUE(dir.isValid());
        QFile f(QStringLiteral(SV_FIXTURES "/texts-of-every-kind-plain.svq"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        score = f.readAll();
        // write() makes its variants by replacing the quoted title. If the fixture lost it, the
        // replacement would change nothing and every file would hold the same text.
        ASSERT_TRUE(score.contains("\"Allegro\""));
        QDir(dir.path()).mkpath(QStringLiteral("sub/deeper"));
        write("a.SVQ", "Allegro", 0);
        write("b.svq", "allegro", 'N');
        write("sub/c.SVQ", "Presto", 'q');
        write("sub/deeper/d.Svq", "ALLEGRO", 0);
        // This file holds the wanted title under a foreign extension, so it has to stay out of
        // every result.
        write("notascore.txt", "Allegro", 0);
    }
    // Replaces the title in a copy, so score itself keeps "Allegro" for the files written after it
    // and for WhereToLook, which writes it unchanged. A key of 0 leaves the file plain.
    void write(const char *name, const char *title, int key)
    {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(score).replace("\"Allegro\"", QByteArray("\"") + title + "\""));
        // Closing flushes the text to disk first, because the scrambling works on the file by its
        // path and not through f.
        f.close();
        if (key) scramblescorefile(path.toStdString(), key);
    }
    QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    // The places are set before the location, since the location is what chooses one of them. The
    // window is shown because tests ask isVisible(), which is false for children of a hidden
    // window.
    std::unique_ptr<TFormfind2> window()
    {
        auto form = std::make_unique<TFormfind2>();
        form->setplaces({{dir.path(), dir.path() + QStringLiteral(" [test]"), true}});
        form->setlocation(dir.path());
        form->show();
        return form;
    }
    // Sorted, so the tests compare which files were found and not the order in which the folders
    // were walked.
    QStringList found(TFormfind2 &form) const
    {
        QStringList names;
        for (int i = 0; i < form.lbfilesfound->count(); ++i) names << form.lbfilesfound->item(i)->text();
        names.sort();
        return names;
    }
    QTemporaryDir dir;
    QByteArray score;
    svtest::Scriptedhooks hooks;
};

TEST_F(Findinfiles, FindsTheTextInPlainAndScrambledScoresWhateverTheExtensionsCase)
{
    auto form = window();
    EXPECT_EQ(form->lbsource->selectedItems().size(), 1) << "the place of the location is chosen";
    EXPECT_FALSE(form->bbFind->isEnabled());
    form->edText->setText(QStringLiteral("allegro"));
    EXPECT_TRUE(form->bbFind->isEnabled());
    hooks.answers = {mryes};
    form->bbFind->click();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "File search");
    // rfind with position 0 tests for a beginning: it gives 0 if the text starts with this
    // sentence and npos otherwise. What follows "Note that" is left open.
    EXPECT_EQ(hooks.messages[0].text.rfind("The program will search in " + dir.path().toStdString() +
                                               " for the text \"allegro\".\n\nNote that",
                                           0),
              0u)
        << hooks.messages[0].text;
    // Without the case box "Allegro", "allegro" and "ALLEGRO" all match, the second of them from a
    // scrambled file. c.SVQ holds "Presto" and drops out.
    EXPECT_EQ(found(*form), (QStringList{path("a.SVQ"), path("b.svq"), path("sub/deeper/d.Svq")}));
    EXPECT_EQ(form->Labtotal->text(), "3");
    EXPECT_EQ(form->Labfinished->text(), "Search complete");
    EXPECT_TRUE(form->stopped());

    form->cbCase->setChecked(true);
    form->edText->setText(QStringLiteral("Allegro"));
    hooks.answers = {mryes};
    form->bbFind->click();
    EXPECT_NE(hooks.messages.back().text.find("\"Allegro\" (case sensitive)."), std::string::npos);
    // The second search starts a fresh list: the three earlier matches are gone and the one exact
    // spelling remains.
    EXPECT_EQ(found(*form), (QStringList{path("a.SVQ")}));
}

TEST_F(Findinfiles, TheTextTakesTwelveCharactersAndADeclinedSearchFindsNothing)
{
    auto form = window();
    form->edText->setText(QStringLiteral("1234567890abcdef"));
    EXPECT_EQ(form->edText->text(), QStringLiteral("1234567890ab"));
    form->edText->setText(QStringLiteral("Allegro"));
    hooks.answers = {mrno};
    form->bbFind->click();
    EXPECT_EQ(form->lbfilesfound->count(), 0);
    // A declined search says nothing after its question, so the question is the one message.
    EXPECT_EQ(hooks.messages.size(), 1u);
    form->lbsource->clearSelection();
    hooks.answers = {mryes};
    form->bbFind->click();
    // The messages run on from the declined search: [0] is its question, [1] the second question,
    // [2] the outcome with no place selected.
    ASSERT_EQ(hooks.messages.size(), 3u);
    EXPECT_EQ(hooks.messages[2].text, "No matching files found.");
}

TEST_F(Findinfiles, StopEndsTheWholeWalkAndKeepsTheMatchesSoFar)
{
    auto form = window();
    form->edText->setText(QStringLiteral("allegro"));
    int examined = 0;
    // Runs inside bbFind->click(), so the stop is pressed while the search is still under way, as
    // a user would press it.
    form->afterfile = [&](const QString &) {
        ++examined;
        if (form->lbfilesfound->count() >= 1) form->bbStop->click();
    };
    hooks.answers = {mryes};
    form->bbFind->click();
    EXPECT_EQ(form->Labfinished->text(), "Aborted!");
    EXPECT_EQ(form->lbfilesfound->count(), 1);
    EXPECT_EQ(examined, 1) << "nothing is searched after the stop";
    EXPECT_TRUE(form->bbFind->isEnabled());
    EXPECT_FALSE(form->bbStop->isEnabled());

    // the match listed can be loaded
    EXPECT_FALSE(form->bbLoad->isEnabled());
    form->lbfilesfound->setCurrentRow(0);
    EXPECT_TRUE(form->bbLoad->isEnabled());
    const std::string chosen = form->lbfilesfound->item(0)->text().toStdString();
    form->bbLoad->click();
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(form->chosenfile, chosen);
}

// Several places are searched whole, from their roots, whatever folder the
// location names; one place without its medium is said and searched not.
TEST_F(Findinfiles, WhereToLook)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    {
        QFile f(other.path() + QStringLiteral("/e.svq"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(score);
    }
    const QString sub = path("sub");
    struct Case {
        // The last field of a place tells whether its medium is ready; the second case has a place
        // that is not.
        std::vector<Tsearchplace> places;
        QString where;
        QStringList found;
        std::string lastmessage; // "" when the search says nothing after the question
    } cases[] = {
        {{{sub, sub, true}, {other.path(), other.path(), true}},
         QStringLiteral("Search in: ") + sub + QLatin1Char(' ') + other.path(),
         {path("sub/deeper/d.Svq"), other.path() + QStringLiteral("/e.svq")},
         ""},
        {{{QStringLiteral("/media/cd"), QStringLiteral("/media/cd - empty"), false}},
         QStringLiteral("Search in:"),
         {},
         "There is no disk in /media/cd"},
    };
    for (const Case &c : cases) {
        TFormfind2 form;
        form.setplaces(c.places);
        form.setlocation(path("sub/deeper"));
        form.show();
        form.lbsource->clearSelection();
        // The location has already chosen a place where it could, so the selection is cleared and
        // then every place is selected by hand.
        for (int i = 0; i < form.lbsource->count(); ++i) form.lbsource->item(i)->setSelected(true);
        EXPECT_EQ(form.labwhere->text(), c.where);
        EXPECT_EQ(form.labNomedia->isVisible(), c.places.size() == 1 && !c.places[0].ready);
        form.edText->setText(QStringLiteral("allegro"));
        // Both cases share one hooks object; without clearing, the counts below would include the
        // case before.
        hooks.messages.clear();
        hooks.answers = {mryes};
        form.bbFind->click();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found(form), expected) << c.where.toStdString();
        ASSERT_EQ(hooks.messages.size(), c.lastmessage.empty() ? 1u : 2u) << c.where.toStdString();
        if (!c.lastmessage.empty()) EXPECT_EQ(hooks.messages[1].text, c.lastmessage);
        EXPECT_TRUE(form.stopped());
    }
}

// A folder reached in the folder tree with the keys becomes the location,
// as one clicked does.
TEST_F(Findinfiles, TheFolderMovedToIsTheLocation)
{
    auto form = window();
    ASSERT_TRUE(form->Panel1->isVisible());
    form->DirectoryListBox->setFocus();
    const QModelIndex target = qobject_cast<QFileSystemModel *>(form->DirectoryListBox->model())->index(path("sub"));
    ASSERT_TRUE(target.isValid());
    // Changes the current folder without any mouse event, as the arrow keys do, so a window that
    // listened to clicks alone would fail here.
    form->DirectoryListBox->setCurrentIndex(target);
    EXPECT_EQ(form->location(), path("sub"));
}

TEST_F(Findinfiles, AClickOnNoMediaExplainsIt)
{
    hooks.primarymonitor = true;
    TFormfind2 form;
    form.setplaces({{QStringLiteral("/media/cd"), QStringLiteral("/media/cd - empty"), false}});
    form.show();
    form.lbsource->item(0)->setSelected(true);
    ASSERT_TRUE(form.labNomedia->isVisible());
    // The press and the release go straight to the label. The release names the left button as its
    // cause but no button as still held, which is how Qt reports a real one.
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, form.labNomedia->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.labNomedia, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, at, form.labNomedia->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(form.labNomedia, &up);
    QWidget *mask = helpmask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->parentWidget(), &form);
    ASSERT_NE(TMFMHelp::of(&form), nullptr);
    EXPECT_NE(TMFMHelp::of(&form)->HelpText.find(QStringLiteral("labNomedia")), nullptr);
    // Both halves of the key go to the mask. No event loop runs here, so the deferred deletions
    // are then carried out by hand while the form still exists.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(mask, &escape);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(mask, &release);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window opens at the folder scores were last opened from, made whole,
// and a location that no place holds leaves nothing chosen and says nothing
// of media.
TEST_F(Findinfiles, OpensAtTheLastFolderOrWithNothingChosen)
{
    // The last folder and the current directory belong to the whole process, so both are kept here
    // and put back at the end for the tests that follow.
    const std::string keptfolder = filedirectory;
    const QString keptcurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        std::string last;
        QString location;
        // "sub" is relative and becomes whole through the current directory set above; "/" lies
        // outside the one place given, so nothing is chosen.
        bool chosen;
    } cases[] = {{"sub", path("sub"), true}, {"/", QStringLiteral("/"), false}};
    for (const Case &c : cases) {
        // Set before the window is built, and no setlocation follows, so the location tested is
        // the one the window finds for itself.
        filedirectory = c.last;
        TFormfind2 form;
        form.setplaces({{dir.path(), dir.path() + QStringLiteral(" [test]"), true}});
        form.show();
        EXPECT_EQ(form.location(), c.location) << c.last;
        EXPECT_EQ(form.lbsource->selectedItems().size(), c.chosen ? 1 : 0) << c.last;
        EXPECT_EQ(form.Panel1->isVisible(), c.chosen) << c.last;
        EXPECT_FALSE(form.labNomedia->isVisible()) << c.last;
        EXPECT_EQ(form.labSearchLoc->isVisible(), c.chosen) << c.last;
        EXPECT_EQ(form.labwhere->text(), c.chosen ? QStringLiteral("Search in:") : QString()) << c.last;
    }
    QDir::setCurrent(keptcurrent);
    filedirectory = keptfolder;
}

} // namespace
