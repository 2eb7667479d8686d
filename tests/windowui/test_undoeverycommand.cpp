// Every command of the table that changes the score in one undo step, run on
// a fixture where it applies and undone once, gives the saved document back
// byte for byte, whatever the command's routines do inside its edit.
#include "windowfixture.h"

#include "layout/undorestore.h"
#include "model/edit.h"
#include "model/modelhelpers.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/commandregistry.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <set>
#include <string>

namespace {

using namespace sv;

struct Case {
    const char *fixture;
    const char *command;
    uint16_t stave; // the cursor stave
    int answer;     // to the command's questions; 0 takes their default button
};

// Left out: the commands that open a form first (Neaten music, Double or halve
// note values, Fix up note alignment, Transpose, Sort, Bind to next, System
// wizard), whose forms are cancelled here; Guess text types from scratch,
// whose changes are kept without a step; Repaginate, which on a score that
// fits its pages only renews bar numbers, also without a step; and the
// commands that find nothing to do on these fixtures (Align notes by time,
// Strong repaginate, Delete this stave, Chop right, Fill system, Hunt the
// piano).
const Case cases[] = {
    {"satb-treble-tenor-plain.svq", "NewstaveAbove", 2, 0},
    {"satb-treble-tenor-plain.svq", "NewstaveBelow", 2, 0},
    {"satb-treble-tenor-plain.svq", "acnewsystembelow", 1, 0},
    {"satb-treble-tenor-plain.svq", "acNewsystemabove", 1, 0},
    {"satb-treble-tenor-plain.svq", "AppendNewSystem", 1, 0},
    {"six-eight-and-common-time-plain.svq", "acDelsystem", 1, mrok},
    {"trio-treble-alto-bass-d-major-plain.svq", "Neatenwholescore1", 1, 0},
    {"keys-and-accidentals-two-staves-plain.svq", "micourtesykeysigchanges", 1, 0},
    {"trio-treble-alto-bass-d-major-plain.svq", "NeatenBars", 1, 0},
    {"trio-treble-alto-bass-d-major-plain.svq", "miNeatenthispage", 1, 0},
    {"satb-treble-tenor-plain.svq", "acJustifyall", 1, 0},
    {"satb-treble-tenor-plain.svq", "chopleft", 1, 0},
    {"six-eight-and-common-time-plain.svq", "acMoveFirstUp", 2, mryes},
    {"six-eight-and-common-time-plain.svq", "acMoveLastDown", 1, mryes},
};

// The first line where the documents differ, empty when they are the same.
std::string firstdifference(const std::string &a, const std::string &b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    if (at == a.size() && at == b.size()) return {};
    const size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    return a.substr(from, a.find('\n', at) - from) + " | " + b.substr(from, b.find('\n', at) - from);
}

class Undoeverycommand : public svtest::WindowTest {
protected:
    void TearDown() override
    {
        TMDIChild::dialogrunner = nullptr;
        resetundo();
        resetmydialoglib();
        WindowTest::TearDown();
    }
    // The score as the program writes it, without the header's time lines.
    std::string document()
    {
        const std::string scratch = QDir::temp().filePath(QStringLiteral("undoeverycommand.svq")).toStdString();
        writescorefile(scratch, 0, stavecount, false, false, false, -1);
        QFile f(QString::fromStdString(scratch));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.contains(" datestamp ") && !line.contains(" memory ")) text += line.toStdString() + "\n";
        f.close();
        QFile::remove(QString::fromStdString(scratch));
        return text;
    }
};

TEST(Undoeverycommandtable, EveryOneStepRowHasACase)
{
    std::set<std::string> tested;
    for (const Case &c : cases) {
        const Tcommandrow *row = commandrow(c.command);
        ASSERT_NE(row, nullptr) << c.command;
        EXPECT_EQ(row->undo, Tundokind::step) << c.command;
        tested.insert(row->name);
    }
    for (const Tcommandrow &row : commandrows())
        EXPECT_TRUE(row.undo != Tundokind::step || tested.count(row.name)) << row.name << " has no case";
}

TEST_F(Undoeverycommand, OneUndoGivesTheSavedDocumentBack)
{
    const QDir fixtures(QStringLiteral(SV_FIXTURES));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.command);
        resetmydialoglib();
        ASSERT_TRUE(svtool::openscore(fixtures.filePath(QString::fromLatin1(c.fixture)).toStdString()));
        createsuppressedmessages();
        undolevels = 20;
        undoopen(); // the reader closes the journal
        open();
        editmode = emmusic;
        currentstave = c.stave;
        // Drawing settles the glyphs the records keep for rests.
        window->drawall(1);
        markscoresaved();
        const int32_t records = undorecordcount;
        const std::string saved = document();
        QAction *command = window->action(QString::fromLatin1(c.command));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        // A form the command opens is cancelled at once, never left waiting.
        TMDIChild::dialogrunner = [](QDialog &) { return int(mrcancel); };
        hooks.answers.clear();
        if (c.answer) hooks.answers.assign(4, c.answer);
        command->trigger();
        EXPECT_NE(firstdifference(document(), saved), "") << "the command changed the score";
        EXPECT_TRUE(scoremodified());
        EXPECT_FALSE(editopen());
        undolaststep(); // the Undo command, past its confirmation box
        EXPECT_EQ(firstdifference(document(), saved), "");
        EXPECT_FALSE(scoremodified()) << "back at the saved position";
        EXPECT_EQ(undorecordcount, records) << "the command was one step";
    }
}


// Every command a fixture's menus offer, run at a cursor stave: whatever it
// changes in the saved document, one Undo gives back to the byte. The only
// changes kept without a step are the bar numbers Repaginate renews and the
// play commands' remembered choice of what to play.
TEST_F(Undoeverycommand, EveryCommandThatChangesTheScoreIsUndoneWhole)
{
    struct Place {
        const char *fixture;
        uint16_t stave;
    };
    const Place places[] = {{"trio-treble-alto-bass-d-major-plain.svq", 1},
                            {"satb-treble-tenor-plain.svq", 2},
                            {"six-eight-and-common-time-plain.svq", 1}};
    // File commands write or read other files; these two wait for a name, and
    // the system wizard runs a dialog of its own.
    const std::set<std::string> skipped = {"acSave", "miGotoStaveNamed", "acSysWiz"};
    const std::set<std::string> keptwithoutstep = {"Repaginateitem", "acPlaysystem", "acPlayAll"};
    const QDir fixtures(QStringLiteral(SV_FIXTURES));
    int changed = 0;
    for (const Place &p : places)
        for (const Tcommandrow &row : commandrows()) {
            if (!row.handler || (row.place >= 1000 && row.place < 2000) || skipped.count(row.name)) continue;
            SCOPED_TRACE(std::string(p.fixture) + " " + row.name);
            resetmydialoglib();
            ASSERT_TRUE(svtool::openscore(fixtures.filePath(QString::fromLatin1(p.fixture)).toStdString()));
            createsuppressedmessages();
            undolevels = 20;
            undoopen();
            open();
            editmode = emmusic;
            currentstave = p.stave;
            window->drawall(1);
            markscoresaved();
            const int32_t records = undorecordcount;
            const std::string saved = document();
            QAction *command = window->action(QString::fromLatin1(row.name));
            if (!command || !command->isEnabled()) continue;
            TMDIChild::dialogrunner = [](QDialog &) { return int(mrcancel); };
            hooks.answers.clear();
            command->trigger();
            if (document() == saved) continue;
            ++changed;
            if (keptwithoutstep.count(row.name)) {
                EXPECT_EQ(undorecordcount, records);
                continue;
            }
            EXPECT_GT(undorecordcount, records) << "changed without an undo step";
            EXPECT_FALSE(editopen());
            undolaststep();
            EXPECT_EQ(firstdifference(document(), saved), "");
            EXPECT_FALSE(scoremodified()) << "back at the saved position";
            EXPECT_EQ(undorecordcount, records);
        }
    EXPECT_GT(changed, 40) << changed;
}

} // namespace
