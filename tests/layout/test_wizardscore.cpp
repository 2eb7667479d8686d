/*
 * Checks both ways the system wizard's form is used: filled from a score file by loadwizardsource,
 * and turned into a score by buildwizardscore. For loading, the fixture builds a score in memory,
 * writes it to a temporary directory and reads it back into a form, plain and scrambled. For
 * building, a form is filled by hand and the resulting staves are checked one by one. The
 * temporary directory goes away with the fixture, so each test writes the files it needs.
 */
#include "layout/wizardscore.h"

#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "layout/partcopies.h"
#include "layout/systemwizard.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace sv;

namespace {

class Wizardscore : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Names and messages are compared word for word below, so each test starts from reset
        // terminology.
        resetterminology();
    }
    // Two systems of two staves; the first system's staves carry the
    // grouping, clefs and instruments the wizard reads.
    std::string twosystems()
    {
        const char *names[] = {"Flute", "Guitar", "Flute", "Guitar"};
        for (int i = 0; i < 4; ++i) {
            // Staves 1 and 3 join the one below, which gives the systems 1-2 and 3-4.
            Tstaverecord &st = addstave(i % 2 == 0);
            st.sname = names[i];
            st.pagen = 1;
        }
        score.staves[1]->bracket = score.staves[1]->brackdown = score.staves[2]->bracket = true;
        score.staves[1]->bthru = true;
        score.staves[1]->midiU = 74;
        score.staves[1]->midiD = 73;
        // midiD is left unset on this stave, and the form is expected to show 0 for it.
        score.staves[2]->midiU = 25;
        score.staves[2]->xpose = -12;
        score.staves[2]->lines = 5;
        Tobjectrecord &bass = add(*score.staves[1], okclef, 30, score.staves[1]->sy);
        bass.clef.clef = clefbass;
        Tobjectrecord &treble = add(*score.staves[2], okclef, 30, score.staves[2]->sy);
        treble.clef.clef = cleftreble;
        treble.clef.dn8 = true;
        // A second clef further right on stave 2, at x 300 against 30, which must not replace the
        // treble clef in the form.
        add(*score.staves[2], okclef, 300, score.staves[2]->sy).clef.clef = clefalto;
        // The second system opens with a different clef from the first, so reading the wrong
        // system would show up as alto instead of bass.
        add(*score.staves[3], okclef, 30, score.staves[3]->sy).clef.clef = clefalto;
        const std::string path = dir.path().toStdString() + "/two.svq";
        writepreparedscorefile(score, path, Tsavescope::whole(score));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(Wizardscore, OnlyTheFirstSystemIsReadPlainOrScrambled)
{
    const std::string plain = twosystems();
    const std::string scrambled = dir.path().toStdString() + "/scrambled.svq";
    // scramblescorefile changes the file it is given, so it works on a copy and the plain file
    // stays readable for the first pass.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(plain), QString::fromStdString(scrambled)));
    scramblescorefile(scrambled, 'q');
    for (const std::string &file : {plain, scrambled}) {
        TSysWizform form;
        // Starts with more staves than the file's first system has, so loading must bring the
        // count from 5 down to 2.
        form.setstavecount(5);
        ASSERT_TRUE(loadwizardsource(file, form)) << file;
        ASSERT_EQ(form.stavecount(), 2) << file;
        EXPECT_EQ(form.stavename(1), "Flute");
        EXPECT_EQ(form.stavename(2), "Guitar");
        EXPECT_TRUE(form.bracket(1));
        EXPECT_TRUE(form.bracketdown(1));
        EXPECT_TRUE(form.barlinethrough(1));
        EXPECT_TRUE(form.bracket(2));
        EXPECT_EQ(form.instrumentup(1), 74);
        EXPECT_EQ(form.instrumentdown(1), 73);
        EXPECT_EQ(form.instrumentdown(2), 0);
        EXPECT_EQ(form.transposition(2), -12);
        EXPECT_EQ(form.clef(1), clefbass);
        // The first clef of the stave decides.
        EXPECT_EQ(form.clef(2), cleftreble);
        EXPECT_TRUE(form.clefoctave(2));
        EXPECT_EQ(form.linecount(2), 5);
        // Names that come from a file do not count as edited by the user.
        EXPECT_FALSE(form.namesedited());
        // The key is global. It must be back at 0 after the scrambled file too, or it would carry
        // over into later reads and writes.
        EXPECT_EQ(scramblekey, 0);
    }
    EXPECT_TRUE(links.messages.empty());
}

TEST_F(Wizardscore, AFileThatIsNotAScoreIsRefused)
{
    const std::string path = dir.path().toStdString() + "/notes.txt";
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Just some words\n");
    // Closing flushes the text to disk before the loader opens the same path.
    f.close();
    TSysWizform form;
    form.setstavecount(2);
    EXPECT_FALSE(loadwizardsource(path, form));
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text, "This file is not a Scorevane 6/7/8 file: this wizard can only open files in the "
                                      "SV6/SV7/SV8 format or later.");
    EXPECT_EQ(links.messages[0].heading, "System Construction Wizard");
    // A refused file leaves the form as it was, with its two staves.
    EXPECT_EQ(form.stavecount(), 2);
}

TEST_F(Wizardscore, ThreeWizardStavesMakeOneSystemOnPageOne)
{
    TSysWizform form;
    form.setstavecount(3);
    for (int k = 1; k <= 3; ++k) setdefaultwizardstave(form, k);
    // This is a copy, so the changes reach the form only through setwizardstave below.
    Twizardstave st = form.wizardstave(2);
    st.clef = cleftreble;
    st.clefoctave = true;
    st.bracket = st.bracketdown = true;
    st.instrumentup = 25;
    form.setwizardstave(2, st);
    buildwizardscore(score, form, 3);
    ASSERT_EQ(score.stavecount, 3u);
    // The staves stand 50 apart, starting at 67.
    const int ys[] = {67, 117, 167};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(score.staves[k]->sy, ys[k - 1]);
        EXPECT_EQ(score.staves[k]->pagen, 1);
        // The last stave does not join onward, which closes the system after stave 3.
        EXPECT_EQ(score.staves[k]->join, k < 3);
        EXPECT_EQ(score.staves[k]->sname.str(), "Stave " + std::to_string(k));
        EXPECT_EQ(score.staves[k]->showbn, k == 1);
        EXPECT_EQ(score.staves[k]->minx, 25);
    }
    // A stave left at its defaults gets no objects, while the treble clef chosen for stave 2
    // becomes one clef object, 20 to the right of the stave's minx of 25.
    EXPECT_EQ(score.staves[1]->nobj, 0);
    ASSERT_EQ(score.staves[2]->nobj, 1);
    EXPECT_EQ(score.staves[2]->objects[1].typ, okclef);
    EXPECT_EQ(score.staves[2]->objects[1].x, 45);
    EXPECT_TRUE(score.staves[2]->objects[1].clef.dn8);
    EXPECT_TRUE(score.staves[2]->brackdown);
    EXPECT_EQ(score.staves[2]->midiU, 25);
    EXPECT_EQ(score.scoreoptions.fileversion, 801);
    EXPECT_TRUE(wizardscore);
    EXPECT_FALSE(isnewscore);
    // The flag is global and outlives the fixture, so it is cleared here for the tests that
    // follow.
    wizardscore = false;
}

} // namespace
