// The bar numbering, forced bar number, neaten and note alignment dialogs as
// the window opens them: OK is one undo step, Cancel leaves the score as it was.
#include "windowfixture.h"

#include "dialogs/barform.h"
#include "dialogs/neatendialogs.h"
#include "layout/barnumbers.h"
#include "layout/undorestore.h"
#include "model/modelhelpers.h"
#include "model/notecolumns.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/terminology.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

using namespace sv;

// Tests that go through the window build a score, plant the user's reply with answer(), trigger
// the action and then read the score, the journal or hooks.messages. Two tests make a form
// directly and work its controls without running a command.
class Bardialogs : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        // The runner is static and outlives the test, while the functions planted in it may hold
        // references to locals of the test body, such as the current case. It is cleared before
        // anything else is taken down.
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    void trigger(const char *name) { window->action(QString::fromLatin1(name))->trigger(); }
    // Two systems of two staves, one of one, with notes; barlines stand on
    // each system's first stave only.
    void threesystems()
    {
        // Tests call this once per case, so it must start from nothing: the old window goes before
        // the score under it is emptied, the undo steps of the last case are dropped, and open()
        // at the end brings up a window on the new score.
        window.reset();
        resetundo(doc);
        doc.journal.levels = 20;
        undoopen(doc.journal);
        resetscore(doc, session);
        initscoreoptions(score.scoreoptions);
        createstavezero(score);
        // Staves 1 and 2 form the first system, 3 and 4 the second, and 5 stands alone. Staves 1,
        // 3 and 5 therefore head their systems and carry the barlines.
        for (int y : {100, 160, 300, 360, 500}) {
            Tstaverecord &r = stave(y, 1, y == 100 || y == 300);
            const uint8_t d[] = {2, 3, 4, 4};
            // The notes stand at x 67, 97, 127 and 157. One object comes before them on the stave,
            // so they are objects 2 to 5. On a head stave the first barline is object 6, the note
            // at 250 is object 7 and the second barline object 8; other tests use these indices
            // directly.
            for (int i = 0; i < 4; ++i) svtest::note(r, 67 + 30 * i, 0, d[i]).note.s = 0;
            const bool head = y == 100 || y == 300 || y == 500;
            if (head) svtest::add(r, okbarline, 220, r.sy);
            svtest::note(r, 250, 2, 2).note.s = 0;
            if (head) svtest::add(r, okbarline, 400, r.sy);
        }
        extents();
        open();
    }
    // The score as saved, to compare byte for byte; the lines that tell the
    // time and the memory left out.
    std::string saved()
    {
        const std::string file = scratch.filePath(QStringLiteral("score.svq")).toStdString();
        // The comparison goes through the file writer, so it covers whatever the writer puts out
        // for the whole score, not just the fields a test thinks of.
        writepreparedscorefile(score, file, Tsavescope::whole(score));
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.contains(" datestamp ") && !line.contains(" memory ")) text += line.toStdString() + "\n";
        return text;
    }
    // Form is the dialog class the command is expected to open. The function given clicks the
    // controls and returns the form's result, which the command receives as if a user had closed
    // the dialog.
    template <class Form>
    void answer(std::function<int(Form &)> act)
    {
        TMDIChild::dialogrunner = [act](QDialog &d) {
            // A command that opens some other dialog fails the test here and gets Rejected back,
            // so act never runs on a form of the wrong class.
            auto *form = dynamic_cast<Form *>(&d);
            EXPECT_NE(form, nullptr);
            return form ? act(*form) : int(QDialog::Rejected);
        };
    }
    QTemporaryDir scratch;
};

TEST_F(Bardialogs, BarMaintenanceOkIsOneStepAndCancelChangesNothing)
{
    // The action counts from 1, as chosenaction() does, while the position counts from 0, as
    // numberposition() does. That is why only the action is lowered by one when it picks its
    // button.
    const struct {
        const char *name;
        int action, position, first;
        bool ok;
    } cases[] = {
        {"refresh, none to left of stave", 2, 2, 7, true},
        {"refresh, above barline", 2, 3, 11, true},
        {"cancel", 2, 2, 7, false},
    };
    for (const auto &c : cases) {
        threesystems();
        // Known values are set before the dialog opens: position 0 must show up in the form, and
        // with every showbn off, any number shown afterwards comes from the command.
        score.scoreoptions.barnumtype = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s) score.staves[s]->showbn = false;
        window->setmodified(false);
        const std::string before = saved();
        answer<TBarform>([&c](TBarform &f) {
            EXPECT_EQ(f.chosenaction(), 2);
            EXPECT_EQ(f.numberposition(), 0);
            f.actions[size_t(c.action - 1)]->click();
            f.positions[size_t(c.position)]->click();
            // The frequency box belongs to position 3 alone, so the click on the position must
            // show or hide it at once.
            EXPECT_EQ(f.combfreq->isVisibleTo(&f), c.position == 3);
            f.sebarnum->setValue(c.first);
            (c.ok ? f.ok : f.cancel)->click();
            return f.result();
        });
        trigger("acBarmaintain");
        if (!c.ok) {
            EXPECT_TRUE(saved() == before) << c.name;
            EXPECT_FALSE(window->modified());
            continue;
        }
        EXPECT_EQ(score.scoreoptions.barnumtype, c.position) << c.name;
        EXPECT_EQ(score.staves[1]->sbarn, c.first) << c.name;
        std::vector<bool> shown;
        for (uint16_t s = 1; s <= score.stavecount; ++s) shown.push_back(score.staves[s]->showbn);
        // Only the staves that head a system, 1, 3 and 5, get their numbers switched on.
        EXPECT_EQ(shown, std::vector<bool>({true, false, true, false, true})) << c.name;
        EXPECT_TRUE(window->modified());
        undolaststep(doc, session);
        for (uint16_t s = 1; s <= score.stavecount; ++s) EXPECT_FALSE(score.staves[s]->showbn) << c.name << " stave " << s;
        // A single undo has already cleared all the flags. With nothing left to undo, the command
        // cannot have split its work over two steps.
        EXPECT_FALSE(canundo(doc.journal)) << c.name;
    }
}

TEST_F(Bardialogs, BarMaintenanceShowsOnlyTheControlsOfItsOperation)
{
    // What shows depends on action and position together: position 3 calls for the frequency box
    // under action 2, but under actions 1 and 3 the same position leaves it hidden.
    const struct {
        int action, position;
        bool number, positions, frequency;
    } cases[] = {
        {1, 3, true, false, false}, {2, 3, true, true, true}, {2, 1, true, true, false},
        {3, 3, false, false, false}, {4, 0, false, false, false},
    };
    for (const auto &c : cases) {
        TBarform f;
        f.setnumberposition(c.position);
        f.setaction(c.action);
        // The form is never shown, so isVisible() would be false for every control. isVisibleTo()
        // tells whether the control would appear if the form did.
        EXPECT_EQ(f.sebarnum->isVisibleTo(&f), c.number) << c.action;
        EXPECT_EQ(f.rgHownumber->isVisibleTo(&f), c.positions) << c.action;
        EXPECT_EQ(f.combfreq->isVisibleTo(&f), c.frequency) << c.action << " " << c.position;
        EXPECT_FALSE(f.actions[4]->isVisibleTo(&f));
    }
    TBarform f;
    // The frequency 10 is the fourth entry of the list, index 3. Text that is no number reads back
    // as 0, which callers can tell from a real frequency.
    f.setnumberfrequency(10);
    EXPECT_EQ(f.combfreq->currentIndex(), 3);
    f.combfreq->setEditText(QStringLiteral("x7"));
    EXPECT_EQ(f.numberfrequency(), 0);
    for (const auto &[lang, hint] : {std::pair{0, "Stave Attributes>Bar Numbering"},
                                     std::pair{1, "Staff Attributes>Measure Numbering"}}) {
        // The language is set before the form is built, and a new form is made for each one, so
        // the hint is tested as a fresh dialog shows it.
        language = uint8_t(lang);
        TBarform g;
        EXPECT_TRUE(g.labnotthere->text().contains(QLatin1String(hint))) << g.labnotthere->text().toStdString();
    }
    // The language is a global that outlives this test, so it goes back to 0 for those that
    // follow.
    language = 0;
}

// Bar numbers are 16 bits wide: a first number typed past them must not
// leave every bar with the same number.
TEST_F(Bardialogs, RefreshFromATypedFirstNumberCountsOnFromIt)
{
    threesystems();
    answer<TBarform>([](TBarform &f) {
        f.actions[1]->click();
        f.positions[3]->click();
        // The digits are sent as key presses because setValue() would simply clamp to the box's
        // range; typing passes through the box's own check of each character. Selecting everything
        // first makes the digits replace the old number.
        f.sebarnum->selectAll();
        for (const QChar c : QStringLiteral("70000")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(f.sebarnum, &press);
        }
        f.ok->click();
        return f.result();
    });
    trigger("acBarmaintain");
    std::vector<int> numbers;
    // Two barlines on each of the three head staves give six numbers in reading order.
    for (uint16_t s : {1, 3, 5})
        for (int i = 1; i <= score.staves[s]->nobj; ++i)
            if (score.staves[s]->objects[i].typ == okbarline) numbers.push_back(score.staves[s]->objects[i].barline.bn);
    ASSERT_EQ(numbers.size(), 6u);
    // Strictly rising is the point: numbers stuck at the 16-bit limit would be equal, and numbers
    // that wrapped round would drop.
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GT(numbers[i], numbers[i - 1]) << "barline " << i;
}

TEST_F(Bardialogs, FrequencyTextThatIsNoNumberKeepsTheScoresOwn)
{
    // The score starts each case with 5, so a refused text shows as 5 and not as 0. A number that
    // is too large is not refused but lowered: 20 is stored as 15.
    const struct {
        const char *typed;
        int stored;
    } cases[] = {{"2", 2}, {"x7", 5}, {"0", 5}, {"", 5}, {"20", 15}};
    for (const auto &c : cases) {
        threesystems();
        score.scoreoptions.barnumfreq = 5;
        answer<TBarform>([&c](TBarform &f) {
            f.actions[1]->click();
            f.positions[3]->click();
            f.combfreq->setEditText(QString::fromLatin1(c.typed));
            f.ok->click();
            return f.result();
        });
        trigger("acBarmaintain");
        EXPECT_EQ(int(score.scoreoptions.barnumfreq), c.stored) << '"' << c.typed << '"';
    }
}

TEST_F(Bardialogs, ForcedNumberKeepsDigitsAndRefusesAnEmptyBox)
{
    Tbarnumberform f;
    // With 0 as the forced number the form opens on follow, and the 9 is shown in a box that
    // cannot be edited until a new sequence is chosen.
    f.setforcednumber(0, 9);
    EXPECT_TRUE(f.follow->isChecked());
    EXPECT_EQ(f.edBarnum->text(), "9");
    EXPECT_FALSE(f.edBarnum->isEnabled());
    f.newsequence->click();
    EXPECT_TRUE(f.edBarnum->isEnabled());
    // The box drops letters, so 12a4 becomes 124, but keeps digits that make too large a number.
    // Those read as -1, like an empty box: 65536 is one past 16 bits and 99999999999 is past 32.
    const struct {
        const char *typed, *kept;
        int32_t number;
    } cases[] = {{"12a4", "124", 124}, {"", "", -1}, {"99999999999", "99999999999", -1}, {"65536", "65536", -1}};
    for (const auto &c : cases) {
        f.edBarnum->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(f.edBarnum->text(), c.kept) << c.typed;
        EXPECT_EQ(f.forcednumber(), c.number) << c.typed;
    }
    hooks.messages.clear();
    f.edBarnum->clear();
    f.ok->click();
    EXPECT_EQ(f.result(), 0) << "stays open";
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Bar Number is impossible, please correct.");
    f.cancel->click();
    EXPECT_EQ(f.result(), mrcancel);
    // Cancel also takes back the earlier click on newsequence.
    EXPECT_TRUE(f.follow->isChecked());
}

// A number forced elsewhere already: the user is asked whether it goes
// (Yes) or stays (No).
TEST_F(Bardialogs, ForcedNumberOnTheFocusBarlineRenumbersAsOneStep)
{
    // 6 and 7 are the replies Yes and No to the question about the other number. 0 marks the run
    // in which the dialog itself is cancelled.
    for (const int reply : {6, 7, 0}) {
        const bool ok = reply != 0;
        threesystems();
        refreshbarnumbers(score, session);
        int other = 0; // the last barline of the first system
        // The loop runs to the end without stopping, so the last match stays in other.
        for (int i = 1; i <= score.staves[1]->nobj; ++i)
            if (score.staves[1]->objects[i].typ == okbarline) other = i;
        ASSERT_GT(other, 0);
        score.staves[1]->objects[other].barline.fbn = 20;
        session.focusstave = 3;
        session.focusobject = 6; // the first barline of the second system
        ASSERT_EQ(score.staves[3]->objects[6].typ, okbarline);
        const std::string before = saved();
        hooks.messages.clear();
        hooks.answers = {reply};
        answer<Tbarnumberform>([ok](Tbarnumberform &f) {
            f.newsequence->click();
            f.edBarnum->setText(QStringLiteral("40"));
            (ok ? f.ok : f.cancel)->click();
            return f.result();
        });
        trigger("miForcebarnumbertobe");
        if (!ok) {
            EXPECT_TRUE(saved() == before);
            continue;
        }
        ASSERT_EQ(hooks.messages.size(), 1u) << "the other forced number asked about";
        // Yes clears the older forced number to 0, which means none; No leaves its 20 in place.
        EXPECT_EQ(score.staves[1]->objects[other].barline.fbn, reply == 6 ? 0 : 20);
        EXPECT_EQ(score.staves[3]->objects[6].barline.fbn, 40);
        EXPECT_EQ(score.staves[3]->objects[6].barline.bn, 40);
        EXPECT_EQ(score.staves[3]->objects[8].barline.bn, 41) << "the bars after it follow";
        undolaststep(doc, session);
        // In the Yes run this also shows that the cleared 20 comes back with the same single undo
        // as the 40.
        EXPECT_TRUE(saved() == before);
    }
}

TEST_F(Bardialogs, NeatenDialogRunsTheChosenExtentOrNothing)
{
    // The slider works in hundredths, so 0.55 is set as 55. The cancelled case moves it to 90 to
    // prove that the settings are not taken over.
    const struct {
        int extent;
        bool ok;
        double spacing;
    } cases[] = {{3, true, 0.55}, {0, true, 0.2}, {3, false, 0.9}};
    for (const auto &c : cases) {
        threesystems();
        // Factor and extent are globals kept between dialogs. They are set here so that the form's
        // opening values, 37 and 1, can be checked.
        neatenfactor = 0.37;
        neatenextent = 1;
        const std::string before = saved();
        answer<TNeatendlg2>([&c](TNeatendlg2 &f) {
            EXPECT_EQ(f.tbtype->value(), 37);
            EXPECT_EQ(f.extent(), 1);
            f.extents[size_t(c.extent)]->click();
            f.tbtype->setValue(int(c.spacing * 100));
            f.cbTimeAlign->setChecked(false);
            (c.ok ? f.ok : f.cancel)->click();
            return f.result();
        });
        trigger("acBarNeaten");
        if (!c.ok) {
            EXPECT_TRUE(saved() == before);
            EXPECT_DOUBLE_EQ(neatenfactor, 0.37) << "kept";
            EXPECT_EQ(neatenextent, 1);
            continue;
        }
        EXPECT_DOUBLE_EQ(neatenfactor, c.spacing);
        EXPECT_EQ(neatenextent, c.extent);
        EXPECT_TRUE(saved() != before);
        undolaststep(doc, session);
        EXPECT_TRUE(saved() == before) << "one step";
    }
}

TEST_F(Bardialogs, NeatenAllButLastOnOneSystemFindsNoNotes)
{
    Tstaverecord &r = stave(100);
    svtest::note(r, 67, 0, 2);
    extents();
    open();
    answer<TNeatendlg2>([](TNeatendlg2 &f) {
        // With a single system, leaving out the last one leaves nothing to neaten. The command
        // must say so and add no undo step.
        f.extents[2]->click();
        f.ok->click();
        return f.result();
    });
    trigger("acBarNeaten");
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "No notes to neaten on these staves!");
    EXPECT_FALSE(canundo(doc.journal));
}

// Per stave, the notes in order of x: neatening moves them, never past each
// other. Rests are left out: tidying the system starts fills empty bars.
using Tnotekey = std::tuple<int, int, bool>;
// The result goes stave, column, note. The x only orders the columns and is then dropped, so notes
// moved from 67 and 97 to 60 and 110 compare equal, while two that change places or fall on one x
// generally do not.
std::vector<std::vector<std::vector<Tnotekey>>> notecolumns(const Tscore &score)
{
    std::vector<std::vector<std::vector<Tnotekey>>> all;
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        std::map<int, std::vector<Tnotekey>> columns;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[s]->objects[k];
            if (o.typ == oknote && !o.note.rest) columns[o.x].emplace_back(o.note.p, o.note.d, o.note.rest);
        }
        std::vector<std::vector<Tnotekey>> ordered;
        for (auto &[x, column] : columns) {
            // Sorting within a column makes the order in which a chord's notes are stored
            // irrelevant.
            std::sort(column.begin(), column.end());
            ordered.push_back(column);
        }
        all.push_back(ordered);
    }
    return all;
}

TEST_F(Bardialogs, NeatenWholeScoreKeepsEveryFixturesNotesInTimeOrder)
{
    const QDir fixtures(QStringLiteral(SV_FIXTURES));
    const QStringList files = fixtures.entryList({QStringLiteral("*.svq")}, QDir::Files);
    int opened = 0;
    for (const QString &name : files) {
        // A fixture the reader refuses on purpose holds no music to keep.
        if (!svtool::openscore(doc, session, fixtures.filePath(name).toStdString())) continue;
        ++opened;
        doc.journal.levels = 20;
        undoopen(doc.journal); // the reader closes the journal
        open();
        // The two parts of a stave written a little apart sound as one
        // column, and neatening puts them there.
        std::vector<Tstaverecord> kept;
        // joinpartcolumns() changes the staves in place. They are copied first, the expected
        // columns are taken from the joined ones, and the copies are put back so that the command
        // starts from the score as it was read.
        for (uint16_t s = 1; s <= score.stavecount; ++s) kept.push_back(*score.staves[s]);
        for (uint16_t s = 1; s <= score.stavecount; ++s) joinpartcolumns(*score.staves[s], score.scoreoptions.proximity);
        const auto before = notecolumns(score);
        for (uint16_t s = 1; s <= score.stavecount; ++s) *score.staves[s] = kept[s - 1u];
        answer<TNeatendlg2>([](TNeatendlg2 &f) {
            f.extents[3]->click();
            f.ok->click();
            return f.result();
        });
        hooks.messages.clear();
        trigger("acBarNeaten");
        EXPECT_EQ(notecolumns(score), before) << name.toStdString();
    }
    // Files that do not open are skipped, so without this the test would pass on an empty folder.
    EXPECT_GT(opened, 0);
}

// Where every note of every stave stands.
std::vector<std::vector<int>> noteplaces(const Tscore &score)
{
    std::vector<std::vector<int>> all;
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        all.emplace_back();
        // Unlike notecolumns(), this keeps x itself, in the order of the objects, and counts rests
        // too.
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == oknote) all.back().push_back(score.staves[s]->objects[k].x);
    }
    return all;
}

TEST_F(Bardialogs, NoteAlignmentOkIsOneStepAndAbortChangesNothing)
{
    const struct {
        int extent;
        bool ok;
    } cases[] = {{2, true}, {1, true}, {0, true}, {2, false}};
    for (const auto &c : cases) {
        // The second note moves from 97 to 100 on staves 2 and 4 and stays at 97 on 1 and 3. The
        // gap of 3 lies within the dialog's proximity of 5, so alignment can close it.
        threesystems();
        // Near-aligned notes across each system's staves.
        for (uint16_t s : {2, 4}) score.staves[s]->objects[3].x += 3;
        notealignextent = 1;
        // The cursor is in the first system, which decides what the two narrower extents reach.
        session.currentstave = 2;
        const std::string before = saved();
        const auto placesbefore = noteplaces(score);
        answer<TNotealigdlg>([&c](TNotealigdlg &f) {
            EXPECT_EQ(f.extent(), 1);
            EXPECT_EQ(f.SeProximity->value(), 5);
            f.ranges[size_t(c.extent)]->click();
            (c.ok ? f.ok : f.abort)->click();
            return f.result();
        });
        trigger("AlignNotes1");
        if (!c.ok) {
            EXPECT_TRUE(saved() == before);
            EXPECT_EQ(notealignextent, 1);
            continue;
        }
        EXPECT_EQ(notealignextent, c.extent);
        // The cursor stave alone has no partner to line up with.
        EXPECT_EQ(score.staves[1]->objects[3].x == score.staves[2]->objects[3].x, c.extent != 0) << c.extent;
        // The second system is aligned only by extent 2; extent 1 stops at the cursor's system.
        EXPECT_EQ(score.staves[3]->objects[3].x == score.staves[4]->objects[3].x, c.extent == 2) << c.extent;
        undolaststep(doc, session);
        EXPECT_EQ(noteplaces(score), placesbefore) << "one step";
    }
}

} // namespace
