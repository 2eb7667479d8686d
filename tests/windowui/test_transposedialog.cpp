// The Transposing dialog from the Staves menu: "Do it!" is one undo step,
// refusals keep the dialog open with the score untouched, Cancel and a
// declined confirmation change nothing. Also the stave information window.
#include "windowfixture.h"
#include "menushown.h"

#include "dialogs/staveinfo.h"
#include "dialogs/xposeform.h"
#include "model/stavelookups.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/ui/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <functional>

namespace {

using namespace sv;

// Tests load() a score, hand transpose() a script that plays the user, and read the outcome back
// through saved(), firstkey() and firstnote(). Questions the program asks take their replies from
// hooks.answers, so a script queues them before the click that raises the question.
class Transposedialog : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal);
        // The last choices are kept in globals that outlive the dialog, so they go back to whole
        // score, no distance and no clef change; otherwise one test's choices would be preset in
        // the next.
        transposeextent = 1;
        transposedistance = 0;
        transposeclef = 0;
    }
    void TearDown() override
    {
        // The runner is static and may still hold a lambda that refers to locals of the finished
        // test, so it is dropped before the window goes.
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    void load()
    {
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/keys-and-accidentals-two-staves-plain.svq"));
        // The journal starts again after the score is opened, so the first undo step belongs to
        // the command under test. This matters where one test calls load() twice.
        resetundo(doc);
        doc.journal.levels = 20;
        undoopen(doc.journal);
        score.staves[1]->sname = "Flute";
        score.staves[2]->sname = "Cello";
        open();
    }
    // Gives the score as text for comparing two states. Lines with a datestamp or memory figure
    // are dropped, and the sy field is cut from Object lines, so these may differ between equal
    // scores; a change in an object's sy alone therefore goes unnoticed.
    std::string saved()
    {
        const std::string file = dir.filePath(QStringLiteral("saved.svq")).toStdString();
        writepreparedscorefile(score, file, Tsavescope::whole(score));
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.contains("datestamp") && !line.contains(" memory "))
                text += (line.startsWith("Object")
                             ? QString::fromLatin1(line).remove(QRegularExpression(QStringLiteral(" sy \\d+;")))
                             : QString::fromLatin1(line))
                            .toStdString() +
                        "\n";
        return text;
    }
    // The Transpose command with the dialog answered by the script.
    void transpose(const std::function<int(TXposeForm &)> &script)
    {
        int shown = 0;
        // Stands in for running the dialog modally: the script's return value becomes the dialog's
        // result. Any other dialog is rejected without being counted, so the check on shown fails
        // if the transposing dialog doesn't come up exactly once.
        TMDIChild::dialogrunner = [&](QDialog &d) {
            auto *dialog = dynamic_cast<TXposeForm *>(&d);
            if (!dialog) return int(QDialog::Rejected);
            ++shown;
            // The dialog is really shown, since scripts use isVisible() to tell whether "Do it!"
            // closed it or kept it open.
            dialog->show();
            return script(*dialog);
        };
        window->action(QStringLiteral("acTranspose"))->trigger();
        TMDIChild::dialogrunner = nullptr;
        EXPECT_EQ(shown, 1);
    }
    // Objects count from 1 to nobj inclusive. A stave without a key signature gives 99, which no
    // real signature of at most seven sharps or flats can equal.
    int8_t firstkey(int s)
    {
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == okkeysig) return score.staves[s]->objects[k].keysig.ks;
        return 99;
    }
    // Compares pitch as the note's place on the stave, so a clef change moves it as well as a
    // transposition. 99 means the stave has no note.
    int firstnote(int s)
    {
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == oknote) return score.staves[s]->objects[k].note.p;
        return 99;
    }
    QTemporaryDir dir;
};

// The cases share one loaded score and each starts from what the previous undo restored: keys 0
// and 2, first notes -6 and -4. An octave down on stave 2 is seven places, -4 to -11, with its key
// still 2.
TEST_F(Transposedialog, DoItTransposesTheChosenStavesAsOneUndoStep)
{
    struct Case {
        int extent, distance, clef;
        const char *name; // selected for the named extent
        int8_t key1, key2;
        int note1, note2;
    } cases[] = {
        {1, 1, 0, "", -5, -3, -5, -3},    // whole score: C to D flat, D to E flat
        {0, -12, 0, "", 0, 2, -6, -11},   // the cursor stave only
        {2, 2, 0, "FLUTE", 2, 2, -5, -4}, // named, letter case ignored
        {1, 0, 2, "", 0, 2, 6, -4},       // a clef change alone
    };
    load();
    const std::string before = saved();
    for (const Case &c : cases) {
        // The cursor stands on stave 2, so extent 0 must change that stave and leave stave 1 at
        // key 0 and note -6.
        session.currentstave = 2;
        transpose([&](TXposeForm &d) {
            d.rgextent->setitemindex(c.extent);
            d.setdistance(c.distance);
            // The interval list runs from 24 semitones up at index 0 to 24 down at index 48, so a
            // distance of -12 selects index 36.
            EXPECT_EQ(d.cbinterval->currentIndex(), 24 - c.distance);
            d.rgclef->setitemindex(c.clef);
            if (c.name[0]) {
                d.lbstavenames->findItems(QStringLiteral("Flute"), Qt::MatchExactly)[0]->setSelected(true);
                EXPECT_EQ(d.lbstavenames->count(), 2);
            }
            hooks.answers.push_back(mrok);
            d.bbDoIt->click();
            return d.result();
        });
        EXPECT_EQ(window->dialogresult, mryes);
        EXPECT_EQ(firstkey(1), c.key1) << c.extent << " " << c.distance;
        EXPECT_EQ(firstkey(2), c.key2) << c.extent << " " << c.distance;
        EXPECT_EQ(firstnote(1), c.note1) << c.extent << " " << c.distance;
        EXPECT_EQ(firstnote(2), c.note2) << c.extent << " " << c.distance;
        EXPECT_TRUE(window->modified());
        EXPECT_EQ(transposedistance, c.distance) << "the choices are remembered";
        EXPECT_EQ(transposeextent, c.extent);
        ASSERT_TRUE(svtest::shownenabled(window->acUndo));
        // Undo asks for confirmation too, so its answer has to be waiting before the trigger.
        hooks.answers.push_back(mrok);
        window->acUndo->trigger();
        EXPECT_EQ(saved(), before) << "one step takes it all back";
    }
}

// Names are texts of the score in its own character set: "C\x9Cur" holds
// an oe, and "\xC9tude" and "\xE9tude" differ only in case.
TEST_F(Transposedialog, NamesOutsideASCIIAreListedOnceAndChosenAsShown)
{
    load();
    score.staves[1]->sname = "\xC9tude";
    score.staves[2]->sname = "\xE9tude";
    transpose([&](TXposeForm &d) {
        EXPECT_EQ(d.lbstavenames->count(), 1) << "names that differ only in case count as one";
        d.reject();
        return d.result();
    });
    // The hex escape ends at the u because that isn't a hex digit. A following letter from a to f
    // would be swallowed into the escape, and the literal would have to be split there.
    score.staves[1]->sname = "C\x9Cur";
    score.staves[2]->sname = "Cello";
    transpose([&](TXposeForm &d) {
        const QList<QListWidgetItem *> found = d.lbstavenames->findItems(QStringLiteral("C\u0153ur"), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        // EXPECT_EQ records a failure but carries on, so this return keeps found[0] from being
        // read out of an empty list.
        if (found.empty()) return int(QDialog::Rejected);
        d.rgextent->setitemindex(2);
        d.setdistance(2);
        found[0]->setSelected(true);
        hooks.answers.push_back(mrok);
        d.bbDoIt->click();
        return d.result();
    });
    EXPECT_EQ(firstkey(1), 2) << "the stave named so is transposed";
    // Stave 2 has two sharps from the start; moved up two semitones with the other it would show
    // 4.
    EXPECT_EQ(firstkey(2), 2) << "the other is not";
}

// No case may alter the score, so they all run on one load. The answers are used in order: with
// stem changes ticked, the first mrok accepts the transposition and mrcancel then declines the
// question about stems.
TEST_F(Transposedialog, RefusalsAndCancelLeaveTheDocumentAsItWas)
{
    load();
    const std::string before = saved();
    struct Case {
        const char *what;
        std::function<void(TXposeForm &)> setup;
        std::deque<int> answers;
        const char *message; // start of the last message shown
        bool staysopen;
    } cases[] = {
        {"cancel", [](TXposeForm &d) { d.setdistance(3); }, {}, "", false},
        {"nothing to do", [](TXposeForm &d) { d.setdistance(0); }, {}, "Aw, c'mon!", true},
        {"no names chosen", [](TXposeForm &d) { d.setdistance(1); d.rgextent->setitemindex(2); }, {},
         "For the \"All staves named ...\" option you must first select one or more stave names in the \"Staves "
         "named:\" box.",
         true},
        {"confirmation declined", [](TXposeForm &d) { d.setdistance(1); }, {mrcancel}, "You have chosen:", false},
        {"stems declined", [](TXposeForm &d) { d.setdistance(1); d.cbstemchange->setChecked(true); },
         {mrok, mrcancel}, "You have chosen to re-align stems.", false},
    };
    for (const Case &c : cases) {
        hooks.messages.clear();
        transpose([&](TXposeForm &d) {
            c.setup(d);
            // Assigning the whole queue, rather than adding to it, keeps an unused answer of an
            // earlier case from replying to this one.
            hooks.answers = c.answers;
            if (std::string(c.what) == "cancel") return [&] { d.BitBtn2->click(); return d.result(); }();
            d.bbDoIt->click();
            EXPECT_EQ(d.isVisible(), c.staysopen) << c.what;
            // A refusal leaves the dialog up, so the script closes it with the cancel button to
            // get a result other than mryes.
            if (d.isVisible()) d.BitBtn2->click();
            return d.result();
        });
        if (c.message[0]) {
            ASSERT_FALSE(hooks.messages.empty()) << c.what;
            // rfind from position 0 matches at the start only, so the table needs just the opening
            // words of a message.
            EXPECT_EQ(hooks.messages.back().text.rfind(c.message, 0), 0u) << c.what << ": " << hooks.messages.back().text;
        }
        EXPECT_NE(window->dialogresult, mryes) << c.what;
        EXPECT_EQ(saved(), before) << c.what;
        EXPECT_FALSE(svtest::shownenabled(window->acUndo)) << c.what;
    }
}

// A clef choice is enough to get past the "nothing to do" refusal at distance 0. Declining the
// question ends the run there, which leaves its text as the single message.
TEST_F(Transposedialog, TheConfirmationTellsWhatWillHappen)
{
    load();
    transpose([&](TXposeForm &d) {
        d.setdistance(0);
        d.rgclef->setitemindex(2);
        hooks.answers.push_back(mrcancel);
        d.bbDoIt->click();
        EXPECT_FALSE(d.respace()) << "no distance, nothing to respace";
        return d.result();
    });
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Transposing");
    EXPECT_EQ(hooks.messages[0].text, "You have chosen:\n\nTranspose the whole score by 0 semitones down\n\n  all "
                                      "clef(s) changed to Bass (F)\n\nwithout automatic stem adjustments\r\rIs this "
                                      "correct?");
}

// Six semitones up from C can be written as F sharp with six sharps or G flat with six flats. Yes
// gives the sharps, 6, and no the flats, -6.
TEST_F(Transposedialog, SixAccidentalsAreWrittenAsTheAnswerSays)
{
    for (int answer : {mryes, mrno}) {
        // Each answer needs the score in C again, because the pass before has transposed it.
        load();
        transpose([&](TXposeForm &d) {
            d.setdistance(6);
            // The first reply accepts the transposition, the second settles the spelling.
            hooks.answers = {mrok, answer};
            d.bbDoIt->click();
            return d.result();
        });
        EXPECT_TRUE(std::any_of(hooks.messages.begin(), hooks.messages.end(), [](const Tmessagerequest &m) {
            return m.text.rfind("One or more passages will result in a key signature of 6", 0) == 0;
        }));
        EXPECT_EQ(firstkey(1), answer == mryes ? 6 : -6);
    }
}

TEST_F(Transposedialog, MusicBeforeTheKeySignatureKeepsTheDialogOpenAndTheScoreUnchanged)
{
    // The system's other stave starts with a key signature, so none is added.
    Tstaverecord &a = stave(100, 1, true);
    // This note at x 60 precedes the key signature at 90, which is what gets stave 1 refused;
    // stave b has its signature at 50 before the note at 80 and must not be named.
    svtest::note(a, 60, 0, 3);
    svtest::add(a, okkeysig, 90, a.sy);
    Tstaverecord &b = stave(200);
    svtest::add(b, okkeysig, 50, b.sy);
    svtest::note(b, 80, 0, 3);
    extents();
    open();
    const std::string before = saved();
    transpose([&](TXposeForm &d) {
        d.setdistance(1);
        // The confirmation is accepted, so the refusal comes after it and is the last message.
        hooks.answers = {mrok};
        d.bbDoIt->click();
        EXPECT_TRUE(d.isVisible());
        d.BitBtn2->click();
        return d.result();
    });
    EXPECT_EQ(hooks.messages.back().text.rfind("Stave number(s) 1 have notes", 0), 0u) << hooks.messages.back().text;
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(svtest::shownenabled(window->acUndo));
}

TEST_F(Transposedialog, TheTwoDistanceControlsFollowEachOther)
{
    load();
    TXposeForm d(score, {}, {});
    // 24 steps up, 24 down and the zero between them make 49 entries.
    EXPECT_EQ(d.cbinterval->count(), 49);
    d.cbinterval->setCurrentIndex(0);
    EXPECT_EQ(d.distance(), 24);
    EXPECT_EQ(d.cbinterval->currentText(), "Two octaves up");
    // Setting the number moves the list in turn: -7 selects index 31.
    d.seDistance->setValue(-7);
    EXPECT_EQ(d.cbinterval->currentText(), "Perfect 5th down");
    // A remembered named extent opens as the cursor stave.
    transposeextent = 2;
    // The remembered choices are read when a dialog is built, so a second one is needed to see the
    // changed extent.
    TXposeForm again(score, {}, {});
    EXPECT_EQ(again.rgextent->itemindex(), 0);
    EXPECT_EQ(again.rgextent->itemcaption(0), "C&urrent stave");
}

TEST_F(Transposedialog, StaveInformationShowsTheSystemDensityOnlyForSeveralStaves)
{
    load();
    // Stave 1 has the same instrument for both voices and must list it once; stave 2 has two
    // different ones and lists both, midiU first.
    score.staves[1]->midiU = 1;
    score.staves[1]->midiD = 1;
    score.staves[2]->midiU = 43;
    score.staves[2]->midiD = 1;
    // The join is set on the upper stave only, yet stave 2 must also report a system density,
    // being part of the same system.
    score.staves[1]->join = true;
    extents();
    // Both patterns are anchored at each end, so a lone percentage can't pass for the joined form
    // or the other way round.
    const QRegularExpression together(QStringLiteral("^Stave: \\d+%, System: \\d+%$")), alone(QStringLiteral("^\\d+%$"));
    struct Case {
        uint16_t stave;
        bool joined;
        const char *instruments;
    } cases[] = {{1, true, "1 Acoustic Grand Piano"},
                 {2, true, "43 Cello, 1 Acoustic Grand Piano"},
                 {1, false, "1 Acoustic Grand Piano"}};
    for (const Case &c : cases) {
        score.staves[1]->join = c.joined;
        open();
        session.currentstave = c.stave;
        int shown = 0;
        TMDIChild::dialogrunner = [&](QDialog &d) {
            // A cast to a reference throws if another dialog appears, so the test fails instead of
            // reading the wrong window.
            auto &info = dynamic_cast<TStaveInfo &>(d);
            ++shown;
            EXPECT_EQ(info.windowTitle(), "Stave information");
            EXPECT_EQ(info.anum->text(), QString::number(c.stave));
            EXPECT_EQ(info.aname->text(), c.stave == 1 ? "Flute" : "Cello");
            EXPECT_EQ(info.labinstruments->text(), c.instruments);
            EXPECT_EQ(info.aobjectcount->text(), QString::number(score.staves[c.stave]->nobj));
            EXPECT_TRUE((c.joined ? together : alone).match(info.adensity->text()).hasMatch())
                << info.adensity->text().toStdString();
            info.ok->click();
            return info.result();
        };
        QAction *information = window->action(QStringLiteral("miInformation"));
        ASSERT_TRUE(window->menu(QStringLiteral("pumstave"))->actions().contains(information));
        information->trigger();
        EXPECT_EQ(shown, 1);
    }
    // An empty stave has no density; no stave shows only its number.
    score.staves[2]->maxx = score.staves[2]->minx + 1;
    EXPECT_EQ(stavedensity(score, session, 2), "");
    TStaveInfo none;
    // The score has two staves, so 9 is out of range: the number is still shown and the name stays
    // blank.
    none.showstave(score, session, 9);
    EXPECT_EQ(none.anum->text(), "9");
    EXPECT_EQ(none.aname->text(), "");
    // The values stand on white, also once the dialog's colours are laid on.
    none.show();
    const QWidget *panel = none.findChild<QWidget *>(QStringLiteral("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::white));
}

} // namespace
