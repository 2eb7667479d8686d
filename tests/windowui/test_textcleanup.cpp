// The text clean-up commands: guessing the functions of texts again over a
// chosen extent, and respelling the chord names of a text.
#include "windowfixture.h"

#include "dialogs/extentform.h"
#include "layout/undorestore.h"
#include "model/objectpoints.h"
#include "model/undo.h"
#include "operations/texttypes.h"
#include "services/mydialoglib.h"

#include <QAction>
#include <QMenu>

namespace {

using namespace sv;

// Opens each test with an undo journal ready, so that the commands run through the window can be
// recorded and the last change taken back.
class Textcleanup : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        doc.journal.levels = 10;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        // The runner is a static member, and the one set in the first test captures that test's
        // locals by reference. Left in place, it would refer to variables that no longer exist.
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        WindowTest::TearDown();
    }
};

TEST_F(Textcleanup, GuessingTextTypesReportsWhatChanged)
{
    installtexttypeguessing();
    Tstaverecord &r = stave(100);
    Tobjectrecord &tempo = svtest::add(r, okfulltext, 120, 60);
    tempo.ftext.fstr = "Allegro";
    // A type the guess has to replace: the third case turns it into tttempoword, which is what the
    // checks after the loop look for.
    tempo.ttyp = ttlyrics;
    extents();
    TMDIChild &w = open();
    session.currentstave = 1;
    w.setmodified(false);
    struct Case {
        const char *name;
        int answer;      // to the question
        int chooser;     // result of the extent chooser, -1 not shown
        const char *report;
    };
    // The cases share one text and depend on their order: the first two must leave it alone, the
    // third changes it, and only then can the fourth find nothing to do.
    const Case cases[] = {
        {"abort", mrabort, -1, nullptr},
        {"chooser cancelled", mryes, mrcancel, "0 text types actually needed changing"},
        {"whole score", mryes, mrok, "1 text type actually needed changing"},
        {"again, nothing left", mryes, mrok, "0 text types actually needed changing"},
    };
    for (const Case &c : cases) {
        hooks.messages.clear();
        hooks.answers = {c.answer};
        int shown = 0;
        TMDIChild::dialogrunner = [&](QDialog &d) {
            auto &chooser = dynamic_cast<Textentform &>(d);
            EXPECT_EQ(chooser.labtit->text(), QStringLiteral("Staves to be guessed"));
            // The extent is set even in the cancelled case, so it is the returned result alone
            // that keeps the text unchanged there.
            chooser.setextent(3);
            ++shown;
            return c.chooser;
        };
        w.action("miGuesstexttypesfromscratch")->trigger();
        EXPECT_EQ(shown, c.chooser >= 0 ? 1 : 0) << c.name;
        // The question is one message and the report a second. The check stops the test on a
        // mismatch because messages[1] is read next.
        ASSERT_EQ(hooks.messages.size(), c.report ? 2u : 1u) << c.name;
        EXPECT_EQ(hooks.messages[0].heading, "Guess text types");
        if (c.report) {
            EXPECT_EQ(hooks.messages[1].text, c.report) << c.name;
        }
    }
    EXPECT_EQ(tempo.ttyp, tttempoword);
    EXPECT_TRUE(w.modified()) << "the new functions are saved with the score";
}

TEST_F(Textcleanup, EnharmonicChangeRespellsTheFocusTextAsOneStep)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &simple = svtest::add(r, oktext, 120, 60);
    simple.text.text = "D#";
    // After an add, nobj is the index of the object just added, so it has to be read before the
    // next one.
    const int simpleindex = r.nobj;
    Tobjectrecord &full = svtest::add(r, okfulltext, 200, 60);
    full.ftext.fstr = "Bb/F#";
    const int fullindex = r.nobj;
    Tobjectrecord &chord = svtest::add(r, okfulltext, 300, 60);
    chord.ftext.fstr = "E#m";
    // Only this text carries tatransposable, and it is the only one whose x is expected to follow
    // its width.
    chord.ftext.fatt = tatransposable;
    const int chordindex = r.nobj;
    extents();
    TMDIChild &w = open();
    ASSERT_TRUE(w.menu("pumtext")->actions().contains(w.action("miEnharmonicchange")));
    // A chord name stays centred over its note at its new width; a text
    // that names no chord keeps its place.
    const int32_t middle = chord.x + textwidth(score, 1, chordindex) / 2, width = textwidth(score, 1, chordindex);
    session.focusstave = 1;
    session.focusobject = chordindex;
    w.action("miEnharmonicchange")->trigger();
    EXPECT_EQ(chord.ftext.fstr.str(), "Fm");
    EXPECT_LT(textwidth(score, 1, chordindex), width);
    // "Fm" is narrower than "E#m", so x itself has to move to the right. The tolerance of 1
    // absorbs the halving of widths in whole numbers.
    EXPECT_NEAR(chord.x + textwidth(score, 1, chordindex) / 2, middle, 1);
    struct Case {
        int object;
        const Tobjectrecord &o;
        std::string after;
    };
    for (const Case &c : {Case{simpleindex, simple, "Eb"}, Case{fullindex, full, "A#/Gb"}}) {
        session.focusstave = 1;
        session.focusobject = c.object;
        w.action("miEnharmonicchange")->trigger();
        EXPECT_EQ(c.o.typ == oktext ? c.o.text.text.str() : c.o.ftext.fstr.str(), c.after);
    }
    EXPECT_EQ(simple.x, 120);
    EXPECT_EQ(full.x, 200);
    int16_t s = 0;
    bool changed = false;
    // Restores the latest step only. The full text was changed last, so it returns to "Bb/F#"
    // while the earlier "Eb" stays.
    undorestore(doc, session, s, changed, false);
    EXPECT_EQ(score.staves[1]->objects[fullindex].ftext.fstr.str(), "Bb/F#");
    EXPECT_EQ(score.staves[1]->objects[simpleindex].text.text.str(), "Eb") << "one step per change";
}

} // namespace
