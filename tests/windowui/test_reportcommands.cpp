// The style advisor and the hyphenation check as the Tools menu runs them.
#include "windowfixture.h"

#include "dialogs/extentform.h"
#include "dialogs/hyphenlist.h"
#include "dialogs/rtfreport.h"
#include "dialogs/smalldialogs.h"
#include "dialogs/styleadvisor.h"
#include "model/undo.h"
#include "services/hyphenation.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "window/commands_tools.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {

using namespace sv;

// Runs two Tools commands in a real window and answers their dialogs from code. The static
// dialogrunner receives each dialog in place of a user: it recognises the form by dynamic_cast,
// sets or reads its controls and returns the modal result the command acts on. Plain message boxes
// go to hooks.messages instead. The fixture resets the message library, the hyphenation data and
// the undo journal around each test, as they outlive a single window.
class Reportcommands : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal);
        keptlibrary = libraryfolder;
    }
    void TearDown() override
    {
        // The runner is static and holds references to a test's local variables, so it must not
        // outlive the test.
        TMDIChild::dialogrunner = nullptr;
        libraryfolder = keptlibrary;
        resethyphenation();
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    void trigger(const char *name) { window->action(QString::fromLatin1(name))->trigger(); }
    std::string keptlibrary;
};

TEST_F(Reportcommands, TheStyleCheckShowsItsReportOrSaysNothingWasChosen)
{
    stave(100);
    extents();
    open();
    styleadvisorrange = 3;
    styleadvisoractions = 2147483647;
    styleadvisoroptions = 3;
    std::vector<QString> shown;
    QString report;
    // Called twice by one check: first with the options, where mrok lets the check go on, then
    // with the report, whose text is copied while the form still exists.
    TMDIChild::dialogrunner = [&](QDialog &d) {
        shown.push_back(d.windowTitle());
        if (auto *options = dynamic_cast<Tstyleadvisor *>(&d)) {
            EXPECT_EQ(options->range(), 3);
            EXPECT_EQ(options->outputoptions(), 3);
            // Going from 3 to 1 clears the bit of value 2, and with it the "Possible causes" text;
            // the new choice is also kept in styleadvisoroptions.
            options->setoutputoptions(1);
            return mrok;
        }
        if (auto *r = dynamic_cast<TRTFReport *>(&d)) report = r->RichEd->toPlainText();
        return mrabort;
    };
    acStyleCheckExecute(*window); // the menu item is hidden at creation
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Style Adviser");
    EXPECT_TRUE(shown[1].startsWith("Style checking for ")) << shown[1].toStdString();
    EXPECT_TRUE(report.contains("No problems to report.")) << "nil reports on";
    EXPECT_FALSE(report.contains("Possible causes")) << "advisory text off";
    EXPECT_EQ(styleadvisoroptions, 1);

    shown.clear();
    TMDIChild::dialogrunner = [&](QDialog &d) {
        shown.push_back(d.windowTitle());
        // With no action chosen, accepting the dialog leads to a message and not to a second
        // dialog.
        if (auto *options = dynamic_cast<Tstyleadvisor *>(&d)) options->setactions(0);
        return mrok;
    };
    acStyleCheckExecute(*window); // the menu item is hidden at creation
    EXPECT_EQ(shown.size(), 1u) << "no report";
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().heading, "Style report");
    EXPECT_EQ(hooks.messages.back().text, "No options chosen!");
    EXPECT_FALSE(window->modified()) << "a check changes nothing";
}

TEST_F(Reportcommands, TheHyphenationCheckCorrectsAsOneUndoStep)
{
    Tstaverecord &r = stave(100);
    // One word split after the wrong letter. The stave already holds an object, so "ag" is object
    // 2, the hyphen 3 and "ain" 4; corrected, they read "a", "-", "gain".
    for (auto [x, text] : {std::pair{80, "ag"}, {120, "-"}, {160, "ain"}}) {
        Tobjectrecord &o = svtest::add(r, okfulltext, x, 140);
        o.ttyp = 1;
        o.ftext.fstr = text;
    }
    extents();
    open();
    session.currentstave = 1;

    libraryfolder = "/nonexistent/";
    trigger("miHyphenationcheck");
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().text, "Unable to load hyphenation library");

    libraryfolder = SV_FIXTURES "/hyphenation/";
    QStringList asked;
    // Installs a runner for both dialogs of the check. It takes correct by value, since the runner
    // is called after answer() has returned.
    const auto answer = [&](bool correct) {
        TMDIChild::dialogrunner = [&asked, correct](QDialog &d) {
            if (auto *chooser = dynamic_cast<Textentform *>(&d)) {
                asked << chooser->labtit->text();
                EXPECT_EQ(chooser->extent(), 0);
                return int(mrok);
            }
            auto *form = dynamic_cast<Tformhyphenlist *>(&d);
            // A dialog the test does not expect is turned down, which ends the command.
            if (!form) return int(QDialog::Rejected);
            form->show();
            EXPECT_EQ(form->problemcount(), 1);
            (correct ? form->butCorrect : form->butFinished)->click();
            return form->result();
        };
    };
    answer(false);
    trigger("miHyphenationcheck");
    // value(0) gives an empty string when nothing was asked, so a missing dialog fails here
    // without a crash.
    EXPECT_EQ(asked.value(0), "Check hyphenation with optional correction");
    EXPECT_EQ(std::string(score.staves[1]->objects[2].ftext.fstr.view()), "ag");
    EXPECT_FALSE(window->modified());

    answer(true);
    trigger("miHyphenationcheck");
    EXPECT_EQ(std::string(score.staves[1]->objects[2].ftext.fstr.view()), "a");
    EXPECT_EQ(std::string(score.staves[1]->objects[4].ftext.fstr.view()), "gain");
    EXPECT_TRUE(window->modified());
    TMDIChild::dialogrunner = nullptr;
    // Answers the message box that may come with the undo; one trigger must then bring back the
    // old text.
    hooks.answers.push_back(mrok);
    window->acUndo->trigger();
    EXPECT_EQ(std::string(score.staves[1]->objects[2].ftext.fstr.view()), "ag");
}

} // namespace
