// Tools > Part extraction opens the wizard on the window's score; a run in
// it leaves the score as it was, a stave renamed in it marks it modified.
#include "windowfixture.h"

#include "dialogs/partexform.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

using namespace sv;

// Triggers the menu action once per case and lets a scripted runner play the user: it gets the
// dialog, queues the answers for the questions to come, clicks the wizard's buttons and hands back
// its result. The checks after the trigger read what this left in the score, in the window's
// modified flag and in the folder on disk. The runner is static and holds references to a test's
// locals, so TearDown clears it before the next test.
class Partextractcommand : public svtest::WindowTest {
protected:
    void TearDown() override
    {
        TMDIChild::dialogrunner = nullptr;
        WindowTest::TearDown();
    }
};

TEST_F(Partextractcommand, TheMenuItemOpensTheWizard)
{
    Tstaverecord &r = stave(200);
    r.sname = "Flute";
    svtest::note(r, 100, 0, 3).note.s = 0;
    extents();
    open();
    struct Case {
        bool run;
        bool rename;
        bool modified;
    };
    // A plain cancel, a run, and a rename followed by Cancel: the last shows that a new name stays
    // even when the wizard is cancelled.
    for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, true}}) {
        QTemporaryDir dir;
        doc.path = dir.path().toStdString() + "/song.SVQ";
        score.staves[1]->sname = "Flute";
        window->setmodified(false);
        QString title;
        TMDIChild::dialogrunner = [&](QDialog &d) {
            title = d.windowTitle();
            auto *wizard = qobject_cast<TPartExForm *>(&d);
            if (!wizard) return int(mrcancel);
            if (c.rename) {
                // The answers are queued before the click, because the click runs the handler at
                // once.
                hooks.inputanswers.push_back(std::string("Piccolo"));
                hooks.answers.push_back(mryes);
                wizard->bbRename->click();
            }
            if (!c.run) {
                wizard->bbCancel->click();
                return wizard->result();
            }
            wizard->setfolder(dir.path().toStdString());
            hooks.answers.push_back(mryes);
            wizard->bbStart->click();
            wizard->bbClose->click();
            return wizard->result();
        };
        QAction *item = window->action(QStringLiteral("acPartExtract"));
        ASSERT_TRUE(item);
        item->trigger();
        EXPECT_EQ(title, "Part Extraction Wizard");
        EXPECT_EQ(window->modified(), c.modified);
        EXPECT_EQ(std::string(score.staves[1]->sname.view()), c.rename ? "Piccolo" : "Flute");
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*(Flute).SVQ")}, QDir::Files).size(), c.run ? 1 : 0);
    }
}

} // namespace
