/*
 * Drives the save dialogs for scores and templates without a user and checks what they offer, what
 * they write and what state they leave. Each test starts from a two-stave score and temporary
 * folders. It first queues an answer, then calls the dialog function, which blocks until the
 * queued callback has recorded the dialog's settings and accepted or rejected it. The expectations
 * then compare that record, the files and the global state.
 */
#include "../support/scoretest.h"
#include "documents/fonttable.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documents/templates.h"
#include "documents/ui/savedialogs.h"
#include "model/common.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/session.h"
#include "../servicesui/modal.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

using namespace sv;

class Savedialogs : public svtest::Scoretest {
protected:
    QTemporaryDir dir, datahome;
    QByteArray oldxdg;
    std::unique_ptr<svtest::Scriptedhooks> ui;

    // XDG_DATA_HOME moves to a temporary folder before anything is reset, so data paths looked up
    // from here on don't reach the user's own.
    void SetUp() override
    {
        oldxdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", datahome.path().toUtf8());
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resettemplates();
        resetmydialoglib();
        createsuppressedmessages();
        resetscore(doc, session);
        resetscramble();
        resetfonttable();
        ui = std::make_unique<svtest::Scriptedhooks>();
        createstavezero(score);
        for (int s = 1; s <= 2; ++s) {
            Tstaverecord *st = appendstave(score);
            st->sy = 100 * s;
            st->lines = 5;
            st->pagen = 1;
            // True for the first stave and false for the second.
            st->join = s == 1;
            st->sname = "Part " + std::to_string(s);
        }
        filedirectory = dir.path().toStdString() + "/";
    }
    void TearDown() override
    {
        ui.reset();
        resetscore(doc, session);
        resettemplates();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        qputenv("XDG_DATA_HOME", oldxdg);
    }

    // What the shown dialog offered; then the file chosen (empty: cancel).
    struct Shown { QString title, suffix, name, folder; QStringList filters; };
    // Must be called before the dialog opens, because the dialog call doesn't return until it is
    // answered. The callback keeps a reference to shown, which must therefore outlive the dialog;
    // choice is copied.
    void answer(Shown &shown, const QString &choice)
    {
        svtest::whenmodal([&shown, choice](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            // Any other modal window is closed so the test can't hang on it; shown then stays
            // empty and the expectations on it fail.
            if (!d) {
                w->close();
                return;
            }
            shown.title = d->windowTitle();
            shown.suffix = d->defaultSuffix();
            shown.folder = d->directory().absolutePath();
            shown.filters = d->nameFilters();
            // This is the object name inside Qt's own file dialog; if no such field is found, the
            // name stays empty.
            if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) shown.name = edit->text();
            if (choice.isEmpty()) {
                d->reject();
            } else {
                d->selectFile(choice);
                // accept is protected in QFileDialog but public in QDialog, hence the cast; being
                // virtual, it still runs the file dialog's version.
                static_cast<QDialog *>(d)->accept();
            }
        });
    }
};

TEST_F(Savedialogs, SaveScoreDialogOffersTheNameAndSavesTheChosenFile)
{
    Shown shown;
    const QString chosen = dir.filePath(QStringLiteral("Chosen.SVQ"));
    answer(shown, chosen);
    // The folder in this path must be ignored: the dialog is expected to open in filedirectory,
    // keeping only "My Song.svq".
    EXPECT_TRUE(savescoredialog(doc, session, "/elsewhere/My Song.svq", 0, score.stavecount, true));
    EXPECT_EQ(shown.title, QStringLiteral("Scorevane Save Score"));
    EXPECT_EQ(shown.suffix, QStringLiteral("SVQ"));
    EXPECT_EQ(shown.name, QStringLiteral("My Song.svq")) << "the user's own spelling";
    EXPECT_EQ(shown.folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(shown.filters, QStringList{QStringLiteral("Scorevane (*.svq *.SVQ)")});
    EXPECT_EQ(doc.path, chosen.toStdString());
    // The score is cleared first, so the two staves counted below must come from the saved file.
    resetscore(doc, session);
    resetscramble();
    const Ttaggedread r = replacewithtaggedscorefile(score, chosen.toStdString());
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(score.stavecount, 2);
}

TEST_F(Savedialogs, CancelledSaveWritesNothing)
{
    Shown shown;
    answer(shown, QString());
    EXPECT_FALSE(savescoredialog(doc, session, "Song.svq", 0, score.stavecount, true));
    EXPECT_TRUE(doc.path.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Savedialogs, TemplateDialogSavesTheSystemAndListsIt)
{
    // The scripted reply to the text prompt, which becomes the template's name in the list.
    ui->inputanswers = {std::string("Two parts")};
    usetemplates = false;
    Shown shown;
    listtemplates();
    QDir().mkpath(QString::fromStdString(templatefolder));
    const QString chosen = QString::fromStdString(templatefolder) + QStringLiteral("/Pair.SVT");
    answer(shown, chosen);
    savetemplatedialog(score, session, "/x/Old score.svq", 2);
    EXPECT_EQ(shown.title, QStringLiteral("Scorevane Templates"));
    EXPECT_EQ(shown.suffix, QStringLiteral("SVT"));
    // The folder is dropped and the score's extension replaced: "/x/Old score.svq" gives "Old
    // score.SVT".
    EXPECT_EQ(shown.name, QStringLiteral("Old score.SVT"));
    EXPECT_EQ(shown.folder, QDir(QString::fromStdString(templatefolder)).absolutePath());
    EXPECT_EQ(templatelist, std::vector<std::string>{templateline("Two parts", chosen.toStdString())});
    // An assertion that stops the test, since back() on an empty list is undefined.
    ASSERT_FALSE(ui->messages.empty());
    // rfind from position 0 yields 0 only when the message begins with this text.
    EXPECT_EQ(ui->messages.back().text.rfind("Please note, you have disabled templates", 0), 0u);
}

} // namespace
