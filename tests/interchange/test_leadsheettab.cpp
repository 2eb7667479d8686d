// A lead sheet with chord names and a guitar TAB stave, transposed as a whole.
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "abcfixture.h"

#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/recordformat.h"
#include "interchange/abcimport.h"
#include "layout/transposition.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "operations/notepitches.h"
#include "operations/pitchnames.h"
#include "operations/tabstaves.h"
#include "services/textcodec.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace sv;

namespace {

// Turns an ABC fixture into the open score and gives the tests two ways of reading that score
// back. A test calls open first, which imports tune 1 of the file, writes the converted score to
// the temporary folder and loads it from there as one stave. fretpitches and chordnames then read
// the loaded score, so a test can transpose it in between and compare the lists from before and
// after.
class LeadSheetTab : public svtest::Scoretest {
protected:
    QTemporaryDir dir;
    svtest::Scriptedhooks hooks;

    void SetUp() override { svtest::resetforabc(doc, session); }
    void TearDown() override { svtest::clearabc(doc, session); }

    void open(const std::string &fixture)
    {
        std::ifstream in(std::string(SV_FIXTURES) + "/" + fixture);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_FALSE(lines.empty());
        Tabccharset unsupported;
        Tabcconversion cv;
        std::string path, title;
        ASSERT_TRUE(importabctune(cv, lines, 1, unsupported, path, title, 0, dir.path().toStdString()));
        // The old score, font table and record format are cleared before the converted file is
        // read, so it starts from the same state whatever the test held before.
        resetscore(doc, session);
        resetfonttable();
        resetrecordformat();
        ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
        ASSERT_EQ(score.stavecount, 1);
    }
    // The fret numbers' pitches of a TAB stave, low to high.
    std::vector<int> fretpitches(uint16_t tab) const
    {
        std::vector<int> v;
        const Tstaverecord &r = *score.staves[tab];
        // Of the full texts only those with ttyp 15 count as fret numbers. The sort below makes
        // the list independent of the order of the objects in the stave.
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == okfulltext && r.objects[k].ttyp == 15) v.push_back(r.objects[k].ftext.fmidi);
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<std::string> chordnames() const
    {
        std::vector<std::string> v;
        const Tstaverecord &r = *score.staves[1];
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oktext && (r.objects[k].text.tatt & tatransposable))
                v.push_back(r.objects[k].text.text.str());
        return v;
    }
};

// The TAB stave takes no key signature and its frets follow the notes; the
// chord names move by the fixed table of names (B up two is D flat).
TEST_F(LeadSheetTab, TransposingTheScoreRefillsTheFretsAndLeavesTheTabWithoutKey)
{
    open("abc-lead-sheet-e-minor-chord-names.abc");
    // Six string pitches, low to high; the language fills the other six entries with zero.
    const uint8_t guitar[12] = {52, 57, 62, 67, 71, 76};
    createtabstave(doc, session, 1, 1, false, 0, 0, guitar, 3, "", false, false);
    ASSERT_EQ(score.stavecount, 2);
    ASSERT_TRUE(istabstave(*score.staves[2]));
    const std::vector<int> before = fretpitches(2);
    ASSERT_EQ(before.size(), 13u);

    // The score is not reloaded between the moves, so the distances add up: the frets are compared
    // with the first pitches raised by 2, then 14, then 9.
    int moved = 0;
    for (int distance : {2, 12, -5}) {
        SCOPED_TRACE(distance);
        ASSERT_TRUE(runtransposition(score, session, wholescoretransposition(score, distance)));
        moved += distance;
        computestavepitches(score, session, 1, false);
        const Tstaverecord &tab = *score.staves[2];
        for (int k = 1; k <= tab.nobj; ++k) {
            EXPECT_NE(tab.objects[k].typ, okkeysig) << "object " << k;
            if (tab.objects[k].typ == okfulltext && tab.objects[k].ttyp == 15)
                EXPECT_TRUE(fretnumbercurrent(score, 2, k)) << "fret " << tab.objects[k].ftext.fstr.str();
        }
        std::vector<int> raised = before;
        for (int &p : raised) p += moved;
        EXPECT_EQ(fretpitches(2), raised);
    }
}

TEST_F(LeadSheetTab, ChordNamesFollowTheTableOfNames)
{
    open("abc-lead-sheet-e-minor-chord-names.abc");
    ASSERT_TRUE(runtransposition(score, session, wholescoretransposition(score, 2)));
    // The accidentals are characters of the program's own, so the names are put together from its
    // constants instead of being typed as plain text.
    const std::string fsharp{'F', sharpchar}, dflat{'D', flatchar};
    const std::vector<std::string> expected = {fsharp + "m", dflat, dflat + "7", fsharp + "m"};
    EXPECT_EQ(chordnames(), expected);
}

} // namespace
