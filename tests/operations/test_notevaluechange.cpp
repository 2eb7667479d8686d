// Doubling note values cuts the beams of every note that becomes a crotchet
// or longer and keeps those of notes still short enough to be beamed.
#include "operations/notevaluechange.h"

#include "model/stavelookups.h"

#include "../model/scorebuilder.h"

#include <vector>

using namespace sv;

namespace {

class Notevaluechange : public svtest::ScoreTest {};

TEST_F(Notevaluechange, DoublingCutsTheBeamsOfNotesThatBecomeCrotchets)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> durations;   // a beamed run, left to right
        std::vector<bool> beamedright;    // after doubling: each note still beamed to the next
    };
    const std::vector<Case> cases = {
        {"quavers become crotchets", {4, 4, 4}, {false, false, false}},
        {"semiquavers become quavers", {5, 5}, {true, false}},
        {"a quaver and two semiquavers", {4, 5, 5}, {false, true, false}},
        {"demisemiquavers become semiquavers", {6, 6, 6, 6}, {true, true, true, false}},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = addstave();
        std::vector<int> k;
        for (size_t i = 0; i < c.durations.size(); ++i) {
            addnote(r, 100 + 20 * int(i), 0, c.durations[i]);
            k.push_back(r.nobj);
        }
        for (size_t i = 0; i + 1 < k.size(); ++i) {
            r.objects[k[i]].note.b_rt = uint8_t(k[i + 1]);
            r.objects[k[i + 1]].note.b_lf = uint8_t(k[i]);
        }
        changenotevalues(score, 1, 1, false);
        for (size_t i = 0; i < k.size(); ++i) {
            const Tnotedata &n = r.objects[k[i]].note;
            EXPECT_EQ(n.d, c.durations[i] - 1) << c.what << " note " << i;
            EXPECT_EQ(n.b_rt != 0, c.beamedright[i]) << c.what << " note " << i;
            EXPECT_EQ(n.b_lf != 0, i > 0 && c.beamedright[i - 1]) << c.what << " note " << i;
            if (n.d <= 3) EXPECT_TRUE(n.b_lf == 0 && n.b_rt == 0) << c.what << ": a crotchet carries no beam";
        }
    }
}

// A voice resting a whole bar over a piano part: the rest must still fill
// the bar once it is 3/8 or 3/2, or the voice and the piano fall apart.
TEST_F(Notevaluechange, AFullBarRestStaysAFullBarRest)
{
    for (const bool halve : {true, false}) {
        resetscore(doc, session);
        createstavezero(score);
        score.scoreoptions.fullbarrest = 1;
        Tstaverecord &voice = addstave(true);
        Tstaverecord &piano = addstave();
        for (Tstaverecord *r : {&voice, &piano}) {
            Tobjectrecord &t = add(*r, oktimesig, 80, r->sy);
            t.timesig = Ttimesigdata{3, 4, false, 0};
        }
        addnote(voice, 130, 0, 1).note.rest = true;
        const int rest = voice.nobj;
        add(voice, okbarline, 280, voice.sy);
        // A semibreve rest beside other notes is only part of its bar.
        addnote(voice, 300, 0, 1).note.rest = true;
        const int shared = voice.nobj;
        addnote(voice, 350, 0, 2);
        for (int x : {130, 180, 230}) addnote(piano, x, 0, 3);
        changenotevalues(score, 1, 2, halve);
        const char *what = halve ? "halved" : "doubled";
        EXPECT_EQ(voice.objects[rest].note.d, 1) << what;
        EXPECT_TRUE(isfullbarrest(score, voice.objects[rest].note)) << what;
        EXPECT_EQ(voice.objects[shared].note.d, halve ? 2 : 0) << what;
        EXPECT_EQ(piano.objects[piano.nobj].note.d, halve ? 4 : 2) << what;
        EXPECT_EQ(voice.objects[1].timesig.bot, halve ? 8 : 2) << what;
    }
}

} // namespace
