// The music tools as the window opens them: note values doubled and halved,
// the choir reduced to piano, swung duplets and the random tune, each one
// undo step through its dialog, and nothing changed when it is cancelled.
#include "windowfixture.h"

#include "dialogs/doublehalve.h"
#include "dialogs/pianoredform.h"
#include "dialogs/randmusic.h"
#include "dialogs/swungdialog.h"
#include "model/stavelookups.h"
#include "model/undo.h"
#include "operations/swing.h"
#include "operations/tabstaves.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/ui/radiogroup.h"
#include "window/commands_keyedits.h"
#include "window/commands_sound.h"
#include "window/commands_tools.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace sv;

// Each test runs a command through its dialog and compares saved() from before with saved()
// afterwards, so a change anywhere in the written score shows, not just in the fields a test
// names.
class Musictools : public svtest::WindowTest {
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
        // The runner is a static member and would outlive the test that set it, so it is cleared
        // before the window goes.
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    // The score as the program would save it, without its time stamp and
    // the glyph numbers drawing leaves on objects.
    std::string saved()
    {
        // Every call writes over the same file, so the text is read back into memory here and
        // callers keep the string, not the file.
        const std::string file = dir.filePath(QStringLiteral("saved.svq")).toStdString();
        writepreparedscorefile(score, file, Tsavescope::whole(score));
        QFile f(QString::fromStdString(file));
        // This has to be an EXPECT, as ASSERT_TRUE cannot be used in a function that returns a
        // value. If the open fails, the failure is recorded and the text comes back as a single
        // newline.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        // Splitting takes the line ends away, so they are put back. Whole lines are dropped for
        // the stamp and the memory entry, while a line that starts with Object loses just a piece
        // such as " sy 166;". Other lines keep their sy, so a stave that moved is still noticed.
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.contains("datestamp") && !line.contains(" memory "))
                text += (line.startsWith("Object")
                             ? QString::fromLatin1(line).remove(QRegularExpression(QStringLiteral(" sy \\d+;")))
                             : QString::fromLatin1(line))
                            .toStdString() +
                        "\n";
        return text;
    }
    // The OK is queued before the trigger, so that it is waiting if the command asks. A failed
    // assertion leaves this method but not the calling test, which goes on to its own comparison.
    void undo()
    {
        ASSERT_TRUE(window->acUndo->isEnabled());
        hooks.answers.push_back(mrok);
        window->acUndo->trigger();
    }
    // The result a dialog ends with after the click.
    static int clicked(QDialog &d, QPushButton *b)
    {
        // click() runs the button's handler before it returns, so the result read next is the one
        // that handler set.
        b->click();
        return d.result();
    }
    // The folder and the saved score in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(Musictools, HalvingAndDoublingTheWholeScoreIsOneUndoStep)
{
    loadfixture("six-eight-and-common-time-plain.svq");
    const std::string before = saved();
    // The extent is a global that the dialog starts from: 1 takes in the whole score, 0 the
    // current stave.
    doubleextent = 1;
    // Halved notes need a time signature with twice the lower figure, so 6/8 becomes 6/16, and
    // doubling makes it 6/4. The upper figure stays at 6.
    const struct {
        bool halve;
        uint8_t top, bot;
    } cases[] = {{true, 6, 16}, {false, 6, 4}};
    for (const auto &c : cases) {
        // Doubling asks for confirmation first. Halving gets no answer queued, since one left
        // unused would wait for a later question.
        if (!c.halve) hooks.answers.push_back(mryes);
        rundialog<Tdoublehalve>([this] { window->action(QStringLiteral("miDoubleHalvenotevalues"))->trigger(); },
                                [&](Tdoublehalve &d) { return clicked(d, c.halve ? d.bbHalf : d.bbDouble); });
        EXPECT_EQ(score.staves[1]->objects[2].timesig.top, c.top);
        EXPECT_EQ(score.staves[1]->objects[2].timesig.bot, c.bot);
        // The common time sign means 4/4 and cannot stand for 4/8 or 4/2, so spec has to drop from
        // 1 to 0.
        EXPECT_EQ(score.staves[2]->objects[2].timesig.spec, 0) << "common time written in figures";
        EXPECT_TRUE(window->modified());
        // This also sets up the next pass, which must start from 6/8 again and not from 6/16.
        undo();
        EXPECT_EQ(saved(), before) << "halve " << c.halve;
    }
    EXPECT_EQ(doubleextent, 1);
}

TEST_F(Musictools, NoAtTheDoublingWarningLeavesTheDialogOpenAndAbortChangesNothing)
{
    loadfixture("six-eight-and-common-time-plain.svq");
    const std::string before = saved();
    session.currentstave = 1;
    doubleextent = 1;
    rundialog<Tdoublehalve>([this] { miDoubleHalvenotevaluesClick(*window); }, [&](Tdoublehalve &d) {
        // The choice differs from the 1 set above, so the 0 found after Abort can only come from
        // this dialog.
        d.rgExtent->setitemindex(0);
        hooks.answers.push_back(mrno);
        d.bbDouble->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays after No";
        EXPECT_EQ(hooks.messages.back().heading, "Doubling note lengths");
        return clicked(d, d.bbAbort);
    });
    EXPECT_EQ(window->dialogresult, mrabort);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(doubleextent, 0) << "the extent chosen is kept";

    // The current stave only.
    rundialog<Tdoublehalve>([this] { miDoubleHalvenotevaluesClick(*window); },
                            [&](Tdoublehalve &d) { return clicked(d, d.bbHalf); });
    // No extent is chosen in this second dialog. It starts from the 0 kept by the aborted one,
    // which limits the halving to stave 1.
    EXPECT_EQ(score.staves[1]->objects[2].timesig.bot, 16);
    EXPECT_EQ(score.staves[2]->objects[2].timesig.spec, 1) << "the other stave is left alone";
}

TEST_F(Musictools, PianoReductionAddsTwoStavesAndOneUndoTakesThemAway)
{
    loadfixture("satb-treble-tenor-plain.svq");
    const std::string before = saved();
    // These two globals preset the dialog's radio groups, which is checked inside it before Reduce
    // is clicked.
    pianoextent = 1;
    reducetype = 0;
    rundialog<Tpianoredform>([this] { window->action(QStringLiteral("miChoirtoPianoReduction"))->trigger(); },
                             [&](Tpianoredform &d) {
                                 EXPECT_EQ(d.rgExtent2->itemindex(), 1);
                                 EXPECT_EQ(d.rgtype->itemindex(), 0);
                                 return clicked(d, d.bbReduce);
                             });
    // Four choir staves and two new ones make six. This is an ASSERT because the lines below index
    // staves 5 and 6.
    ASSERT_EQ(score.stavecount, 6);
    EXPECT_TRUE(score.staves[5]->brace);
    EXPECT_EQ(firstclef(score, 6).clef, clefbass);
    // The treble tenor's first note: 5 positions and 20 units higher.
    const Tobjectrecord &tenor = score.staves[3]->objects[3];
    bool found = false;
    for (int k = 1; k <= score.staves[6]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[6]->objects[k];
        // The new stave can hold two voices at the same x, so the stem direction s picks the one
        // to compare, and rests are passed over.
        if (o.typ == oknote && o.x == tenor.x && o.note.s == 0 && !o.note.rest) {
            found = true;
            // The same written pitch lies 12 positions higher in the bass clef than in the treble,
            // and the tenor clef sounds an octave, 7 positions, lower: 12 - 7 = 5.
            EXPECT_EQ(o.note.p, tenor.note.p + 5);
            // Heights are taken from each stave's own sy because the staves stand at different
            // places. y grows downwards, so 5 positions of 4 units give -20.
            EXPECT_EQ(o.y - score.staves[6]->sy, tenor.y - score.staves[3]->sy - 20);
        }
    }
    // Without this the test would pass when no note matched and the two checks in the loop never
    // ran.
    EXPECT_TRUE(found);
    undo();
    EXPECT_EQ(score.stavecount, 4);
    EXPECT_EQ(saved(), before);

    rundialog<Tpianoredform>([this] { miChoirtoPianoReductionClick(*window); },
                             [&](Tpianoredform &d) { return clicked(d, d.bbAbort); });
    EXPECT_EQ(saved(), before);
}

TEST_F(Musictools, FiveStavesAreRefusedWithNothingChanged)
{
    // The first four staves are joined to the one below, which makes one system of five, one more
    // than the reduction accepts.
    for (int i = 0; i < 5; ++i) stave(100 + 60 * i, 1, i < 4);
    extents();
    open();
    const std::string before = saved();
    session.currentstave = 1;
    rundialog<Tpianoredform>([this] { miChoirtoPianoReductionClick(*window); },
                             [&](Tpianoredform &d) { return clicked(d, d.bbReduce); });
    // back() on an empty list is undefined, so the test stops here if no message came.
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().heading, "Piano reduction");
    EXPECT_EQ(hooks.messages.back().text, "There must be 3 or 4 staves in all systems");
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(window->modified());
}

TEST_F(Musictools, SwungDupletsStartFromTheFirstNoteAndSwingTheRangeChosen)
{
    Tstaverecord &r = stave(100);
    // The notes become objects 2 to 5. nobj is already the new note's own number, so the first
    // links right to 3 and the second back to 2, and likewise 4 and 5. A link of 0 means no beam
    // on that side.
    for (int i = 0; i < 4; ++i) {
        Tobjectrecord &n = svtest::note(r, 60 + 30 * i, 0, 4);
        n.note.s = 1;
        n.note.b_lf = uint8_t(i % 2 == 1 ? r.nobj - 1 : 0);
        n.note.b_rt = uint8_t(i % 2 == 0 ? r.nobj + 1 : 0);
    }
    // The low byte divides and the high byte multiplies, so this is a length of 3/2. It is set on
    // object 2 alone, while the focus is on object 3, so the dialog must go back to the duplet's
    // first note to show 75.
    r.objects[2].note.dm = uint16_t(2 | 3 << 8);
    extents();
    open();
    session.focusstave = 1;
    session.focusobject = 3; // the second note of the first duplet
    const std::string before = saved();
    rundialog<TFormSwung>([this] { window->action(QStringLiteral("acswung"))->trigger(); }, [&](TFormSwung &d) {
        EXPECT_EQ(d.swingratio(), 75) << "50 x 3 / 2";
        EXPECT_TRUE(d.rbtime1->isChecked());
        EXPECT_EQ(d.range(), 0);
        return clicked(d, d.bbCancel);
    });
    EXPECT_EQ(saved(), before);
    rundialog<TFormSwung>([this] { acswungExecute(*window); }, [&](TFormSwung &d) {
        d.rbtime2->click();
        // Range 1 is the whole stave, so the second duplet swings too although the focus is in the
        // first. The shares 67 and 33 add up to 100.
        d.setrange(1);
        return clicked(d, d.bbOK);
    });
    for (int k : {2, 4}) EXPECT_EQ(score.staves[1]->objects[k].note.dm, swingratio(67)) << k;
    for (int k : {3, 5}) EXPECT_EQ(score.staves[1]->objects[k].note.dm, swingratio(33)) << k;
    undo();
    EXPECT_EQ(saved(), before);
}

TEST_F(Musictools, TheRandomTuneDialogGivesItsChoices)
{
    stave(100);
    svtest::plainstave(score, 200);
    extents();
    open();
    session.currentstave = 2;
    const struct {
        int clef, complexity, length;
        bool ok;
    } cases[] = {{1, 3, 8, true}, {0, 0, 5, false}};
    for (const auto &c : cases) {
        rundialog<TRandmusic>([this] { randomtune(*window); }, [&](TRandmusic &d) {
            // The first pass leaves index 3 behind, so finding 2 in the second pass shows that the
            // choice is not carried over.
            EXPECT_EQ(d.cbComplex->currentIndex(), 2) << "Complex on every showing";
            EXPECT_EQ(d.seLen->minimum(), 5);
            EXPECT_EQ(d.seLen->maximum(), 32);
            d.rgClef->setitemindex(c.clef);
            d.cbComplex->setCurrentIndex(c.complexity);
            d.seLen->setValue(c.length);
            return clicked(d, c.ok ? d.ok : d.abort);
        });
        // The aborted pass calls no undo, so the empty stave checked below shows that nothing was
        // written.
        if (c.ok) {
            EXPECT_EQ(firstclef(score, 2).clef, clefbass);
            int notes = 0;
            for (int k = 1; k <= score.staves[2]->nobj; ++k) notes += score.staves[2]->objects[k].typ == oknote;
            EXPECT_EQ(notes, c.length);
            undo();
        }
        EXPECT_EQ(score.staves[2]->nobj, 0);
    }
}

// An empty TAB stave under the ossia: Refresh TAB writes the ossia's notes
// into it with their durations, as one undo step.
TEST_F(Musictools, RefreshTabFillsAnEmptyTabStaveWithDurations)
{
    loadfixture("guitar-drums-ossia-empty-tab-below-plain.svq");
    ASSERT_EQ(score.stavecount, 4);
    // As the stave starts empty, all the frets counted below come from the refresh.
    ASSERT_EQ(score.staves[4]->nobj, 0);
    const std::string before = saved();
    session.currentstave = 4;
    window->action(QStringLiteral("acRefreshTAB"))->trigger();
    const Tstaverecord &tab = *score.staves[4];
    int frets = 0;
    // Fret numbers are texts of their own type.
    for (int k = 1; k <= tab.nobj; ++k) frets += tab.objects[k].typ == okfulltext && tab.objects[k].ttyp == 15;
    EXPECT_EQ(frets, 8) << "one fret number a note of the ossia";
    EXPECT_EQ(tabshowsrhythm(score, 4), 1) << "the durations stand above the TAB";
    undo();
    EXPECT_EQ(saved(), before);
}

} // namespace
