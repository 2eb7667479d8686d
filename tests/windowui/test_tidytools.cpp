// "Tidy tools" as the window runs it: the dialog's choices kept, the
// passes' report, and the undo step kept only when something changed.
#include "windowfixture.h"

#include "dialogs/tidydialog.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/commands_tidy.h"
#include "layout/objectextents.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace sv;

// Runs the Tidy Tools command through its own dialog on a small score and checks the report, the
// undo journal and the stored choices. choose() only installs a static hook; the dialog is worked
// later, when acTidyTools is triggered, and its choices end up in frame. A test therefore calls
// choose() before the trigger and also reads the journal's recordcount before it, so that a growth
// in the count can be put down to that one run.
class Tidytools : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        doc.journal.levels = 20;
        undoopen(doc.journal);
        Tstaverecord &r = stave(100);
        // Four notes at x 100, 140, 180 and 220, closed by the barline at 300, make the one system
        // and one stave that the reports count.
        for (int i = 0; i < 4; ++i) svtest::note(r, 100 + 40 * i, 6, 3);
        svtest::add(r, okbarline, 300, r.sy);
        extents();
        session.currentstave = 1;
    }
    void TearDown() override
    {
        // The runner is a static member, so one left set would answer the dialogs of later tests.
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    // Ticks exactly the given bits on the whole score and presses OK.
    void choose(int32_t bits, bool report = true)
    {
        // The runner is called after choose() has returned, so it holds bits and report by value.
        TMDIChild::dialogrunner = [bits, report](QDialog &d) {
            auto &tidy = dynamic_cast<TformTidy &>(d);
            EXPECT_EQ(tidy.windowTitle(), "Tidy Tools");
            // The dialog opens with the stored choices ticked; without clearing them, boxes from
            // an earlier run would add to this one.
            tidy.alloff->click();
            // Bit b stands for boxes[b]: 16 ticks boxes[4] alone, 2 | 4 ticks boxes[1] and
            // boxes[2].
            for (size_t b = 0; b < tidy.boxes.size(); ++b)
                if (bits >> b & 1) tidy.boxes[b]->setChecked(true);
            tidy.ranges[3]->setChecked(true);
            tidy.cbReport->setChecked(report);
            tidy.ok->click();
            return tidy.result();
        };
    }
    svtest::Tidyframe frame;
};

TEST_F(Tidytools, StemsThatNeedNoChangeArePerfectAndLeaveNoUndoStep)
{
    TMDIChild &w = open();
    ASSERT_TRUE(w.menu("Tools1")->actions().contains(w.action("acTidyTools")));
    choose(16);
    w.action("acTidyTools")->trigger(); // the first run may turn stems
    // Messages are emptied and the depth is read only after the first run, so the checks below see
    // the second run alone.
    hooks.messages.clear();
    const int32_t depth = doc.journal.recordcount;
    w.setmodified(false);
    w.action("acTidyTools")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Tidy Report");
    EXPECT_EQ(hooks.messages[0].text, "Perfect! No changes needed.");
    EXPECT_EQ(doc.journal.recordcount, depth);
    EXPECT_FALSE(w.modified());
    // The choices are stored even though the run changed nothing: 16 as ticked, and 3 for
    // ranges[3].
    EXPECT_EQ(frame.actions, 16);
    EXPECT_EQ(frame.range, 3);
}

TEST_F(Tidytools, JustifyingOrTidyingStartsAlwaysCountsAsAChange)
{
    // A null text stands for a run with the report box unticked: no message may appear, but the
    // change still counts.
    struct Case {
        int32_t bits;
        bool report;
        const char *text;
    } cases[] = {{4, true, "1 system justified."},
                 {2, true, "1 stave(s) starts tidied"},
                 {2 | 4, true, "1 system justified.\r\r1 stave(s) starts tidied"},
                 {4, false, nullptr}};
    for (const Case &c : cases) {
        TMDIChild &w = open();
        hooks.messages.clear();
        w.setmodified(false);
        const int32_t depth = doc.journal.recordcount;
        choose(c.bits, c.report);
        w.action("acTidyTools")->trigger();
        if (c.text) {
            ASSERT_EQ(hooks.messages.size(), 1u) << c.bits;
            EXPECT_EQ(hooks.messages[0].heading, "Tidy Report");
            EXPECT_EQ(hooks.messages[0].text, c.text);
        } else {
            EXPECT_TRUE(hooks.messages.empty()) << "no report wanted";
        }
        EXPECT_TRUE(w.modified()) << c.bits;
        // One run adds one record, also when two passes are ticked, as with 2 | 4.
        EXPECT_EQ(doc.journal.recordcount, depth + 1) << c.bits;
    }
}

// Neaten Accidentals over a voice and a piano stave: the piano's chord,
// placed by hand, stays and counts nothing; the voice's chord is laid out.
TEST_F(Tidytools, AHandPlacedChordCountsNoAccidentalAdjusted)
{
    auto chord = [](Tstaverecord &r, int x, bool byhand) {
        for (int p : {0, 1}) {
            Tobjectrecord &a = svtest::add(r, okaccidental, x - 10, r.sy - 4 * p);
            a.acc.ap = int8_t(p);
            a.acc.atyp = 1;
            a.acc.auser = byhand;
            // The accidental was just appended, so nobj is its index. It has to be read before
            // note() adds another object, or the note would link to itself.
            const int link = r.nobj;
            Tobjectrecord &n = svtest::note(r, x, p, 3);
            n.note.s = 0; // stems as stored notes have them: up or down
            n.note.nalink = uint8_t(link);
        }
    };
    const struct {
        bool voicechord;
        const char *text;
    } cases[] = {{false, "Perfect! No changes needed."},
                 {true, "Neaten Accidentals: 2 accidentals adjusted or deleted."}};
    for (const auto &c : cases) {
        // The stave made in SetUp has to go, so that the voice and the piano become staves 1 and
        // 2; the journal is then set up again as it is there.
        resetundo(doc);
        resetscore(doc, session);
        createstavezero(score);
        doc.journal.levels = 20;
        undoopen(doc.journal);
        Tstaverecord &voice = stave(100, 1, true);
        if (c.voicechord) chord(voice, 250, false);
        chord(stave(200), 150, true);
        extents();
        TMDIChild &w = open();
        hooks.messages.clear();
        const int32_t depth = doc.journal.recordcount;
        choose(32); // Neaten Accidentals
        w.action("acTidyTools")->trigger();
        ASSERT_EQ(hooks.messages.size(), 1u) << c.text;
        EXPECT_EQ(hooks.messages[0].text, c.text);
        EXPECT_EQ(doc.journal.recordcount > depth, c.voicechord) << "an undo step only for a change";
        // The chord was made at x 150, which put its first accidental at 150 - 10 = 140.
        EXPECT_EQ(score.staves[2]->objects[2].x, 140) << "the hand-placed chord stays"; // after the clef
    }
}

TEST_F(Tidytools, AbortRunsNothingAndKeepsTheStoredChoices)
{
    TMDIChild &w = open();
    // 4 is bit 2, so the dialog has to open with boxes[2] ticked, and range 0 with ranges[0].
    frame.actions = 4;
    frame.range = 0;
    TMDIChild::dialogrunner = [](QDialog &d) {
        auto &tidy = dynamic_cast<TformTidy &>(d);
        EXPECT_TRUE(tidy.boxes[2]->isChecked());
        EXPECT_TRUE(tidy.ranges[0]->isChecked());
        tidy.allon->click();
        EXPECT_FALSE(tidy.boxes[10]->isChecked()) << "the hidden option is never set";
        // Twelve bits without bit 10: 4095 - 1024 = 3071.
        EXPECT_EQ(tidy.operations(), 4095 & ~1024);
        tidy.abort->click();
        return tidy.result();
    };
    const int32_t depth = doc.journal.recordcount;
    w.action("acTidyTools")->trigger();
    EXPECT_TRUE(hooks.messages.empty());
    EXPECT_EQ(doc.journal.recordcount, depth);
    // Every box but the hidden one was ticked when Abort was clicked, so a 4 here shows that
    // nothing was written back.
    EXPECT_EQ(frame.actions, 4);
    EXPECT_FALSE(w.modified());
}

// A system of voice and piano that opens with a key change: tidying the
// stave starts sets the new key beside the old one on every stave, clear
// of it and of the first note.
TEST_F(Tidytools, AKeyChangeOpeningASystemStaysBesideTheOldKey)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    TMDIChild &w = *window;
    session.currentstave = 1;
    markscoresaved(doc);
    choose(2, false); // the starts of the staves, over the whole score
    w.action("acTidyTools")->trigger();
    // On each of these staves object 2 is the old key, 3 the new one and 4 the first note. The
    // types are asserted first because the edges below are looked up by index.
    for (uint16_t s = 4; s <= 6; ++s) {
        const Tstaverecord &r = *score.staves[s];
        ASSERT_EQ(r.objects[2].typ, okkeysig) << s;
        ASSERT_EQ(r.objects[3].typ, okkeysig) << s;
        ASSERT_EQ(r.objects[4].typ, oknote) << s;
        EXPECT_GT(objectleftx(score, s, 3, true, false), objectrightx(score, s, 2, true)) << "stave " << s;
        EXPECT_GT(objectleftx(score, s, 4, true, false), objectrightx(score, s, 3, true)) << "stave " << s;
    }
}

} // namespace
