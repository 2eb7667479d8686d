// svdoc neaten: every system of a document respaced by time.
#include "documents/readwrite.h"
#include "documenttest.h"
#include "model/objects.h"
#include "../tools/scoreread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>

namespace {

using namespace documenttest;
using namespace sv;

// Per stave: its notes in time order as (bar, position, duration, rest),
// and whether every object stays within the stave's right end.
struct Shape {
    // Entry 0 belongs to stave 1. The x positions are left out, as respacing is meant to change
    // them.
    std::vector<std::vector<std::tuple<int, int, int, int>>> notes;
    // The largest x of a note or barline on each stave, for the caller to hold against the stave's
    // maxx.
    std::vector<int32_t> rightmost;
};

// Taken once from the input and once from the output. Equal notes mean that no note changed its
// bar or its place in the order, however far it moved sideways.
Shape shapeofscore(const sv::Tscore &score)
{
    Shape shape;
    for (int s = 1; s <= score.stavecount; ++s) {
        const Tstaverecord &r = *score.staves[s];
        // Barlines are read from the first stave of the system, because the staves joined below it
        // may hold none, as in buildscore().
        int head = s;
        while (head > 1 && score.staves[head - 1]->join) --head;
        std::vector<int32_t> bars;
        for (int i = 1; i <= score.staves[head]->nobj; ++i)
            if (score.staves[head]->objects[i].typ == okbarline) bars.push_back(score.staves[head]->objects[i].x);
        std::vector<std::tuple<int32_t, int, int, int, int>> v;
        // A stave without notes or barlines keeps this lowest value and so passes the check
        // against its right end.
        int32_t right = INT32_MIN;
        for (int i = 1; i <= r.nobj; ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ == oknote || o.typ == okbarline) right = std::max<int32_t>(right, o.x);
            if (o.typ != oknote) continue;
            // The bar is the number of barlines at or left of the note. With barlines at 180, 290,
            // 400 and 510, a note at 215 is in bar 1, and one exactly at 180 would be too. The
            // search needs the barlines in ascending x order.
            const int bar = int(std::upper_bound(bars.begin(), bars.end(), int32_t(o.x)) - bars.begin());
            v.emplace_back(o.x, bar, o.note.p, o.note.d, o.note.rest);
        }
        // Notes at one x are ordered by position on the stave, so a chord stored in another order
        // still compares equal. Notes equal in both keep their stored order.
        std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) {
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<2>(a) < std::get<2>(b);
        });
        std::vector<std::tuple<int, int, int, int>> notes;
        for (const auto &n : v) notes.emplace_back(std::get<1>(n), std::get<2>(n), std::get<3>(n), std::get<4>(n));
        shape.notes.push_back(notes);
        shape.rightmost.push_back(right);
    }
    return shape;
}

// Holds the generated score that both the respacing test and the benchmark use. buildscore() fills
// the fixture's score in memory, and the tests save it before svdoc can read it.
class Svdocneaten : public Cleanscore {
protected:
    // A score of `systems` systems of two staves: 4/4, bars of mixed
    // lengths crowded to the left of a wide stave.
    void buildscore(int systems)
    {
        createstavezero(score);
        for (int system = 0; system < systems; ++system)
            for (int part = 0; part < 2; ++part) {
                Tstaverecord *r = appendstave(score);
                // Eight systems go on a page. System 9 is the second on page 2, so its lower stave
                // gets 100 + 80 + 200 = 380.
                r->sy = 100 + 80 * part + 200 * (system % 8);
                r->pagen = uint16_t(1 + system / 8);
                r->minx = 10;
                r->maxx = 900;
                r->lines = 5;
                r->join = part == 0;
                auto add = [&](uint8_t kind, int x) -> Tobjectrecord & {
                    // Objects are numbered from 1, so the count is raised before the slot is used.
                    // The kind is initialised before x and y are stored, so that setting it up
                    // cannot undo them.
                    Tobjectrecord &o = r->objects[++r->nobj];
                    initobjectkind(o, kind);
                    o.x = int16_t(x);
                    o.y = r->sy;
                    return o;
                };
                add(okclef, 30).clef.clef = uint8_t(part == 0 ? 0 : 2);
                if (system == 0) {
                    Tobjectrecord &t = add(oktimesig, 50);
                    t.timesig.top = 4;
                    t.timesig.bot = 4;
                }
                int x = 80;
                for (int bar = 0; bar < 4; ++bar) {
                    // The row is the part and the column the note's place in the bar. In bars
                    // where both staves have notes their durations differ, so the spacing has to
                    // reconcile two rhythms.
                    const int pattern[2][4] = {{2, 3, 4, 4}, {3, 3, 3, 3}};
                    for (int n = 0; n < 4; ++n) {
                        if (part == 0 || bar % 2 == 1) {
                            Tobjectrecord &o = add(oknote, x + 25 * n);
                            o.note.d = uint8_t(pattern[part][n]);
                            o.note.p = int8_t(n - 2);
                            o.note.s = 0;
                            o.note.naccid = int8_t(naccidnone);
                        }
                    }
                    // The lower stave has a single rest in bars 0 and 2, where the upper one has
                    // four notes.
                    if (part == 1 && bar % 2 == 0) {
                        Tobjectrecord &rest = add(oknote, x + 10);
                        rest.note.d = 1;
                        rest.note.rest = true;
                    }
                    x += 110;
                    // The first bar has notes from 80 to 155 and its barline at 180, and the next
                    // bar starts at 190. The fourth barline lies at 510 of a stave reaching to
                    // 900, which leaves room to spread out.
                    if (part == 0) add(okbarline, x - 10);
                }
            }
    }
};

TEST_F(Svdocneaten, KeepsTimeOrderBarsAndStaveEnds)
{
    QTemporaryDir dir;
    buildscore(3);
    const std::string in = dir.filePath("in.svq").toStdString();
    writepreparedscorefile(score, in, Tsavescope::whole(score));
    std::vector<std::string> inputs = {in, fixture("beamed-triplet-loose-stems-plain.svq"),
                                       fixture("one-note-plain.svq"), fixture("record-three-staves-801.svq")};
    for (const std::string &name : inputs)
        for (const char *level : {"0", "2"}) {
            // The input is loaded again for each level, because the previous round left the tool's
            // output in the score.
            ASSERT_TRUE(svtool::readscore(doc, session, "test", name)) << name;
            const Shape before = shapeofscore(score);
            std::vector<int32_t> xs;
            for (int i = 1; i <= score.staves[1]->nobj; ++i) xs.push_back(score.staves[1]->objects[i].x);
            // The right ends are taken from the input, before reading the output replaces the
            // staves.
            std::vector<int32_t> ends;
            for (int s = 1; s <= score.stavecount; ++s) ends.push_back(score.staves[s]->maxx);
            const QString out = dir.filePath("out.svq");
            // The output of the previous round is removed, so a run that writes nothing cannot
            // pass on an old file.
            QFile::remove(out);
            std::string err;
            ASSERT_EQ(runsvdoc({"neaten", QString::fromStdString(name), out, level}, &err), 0) << name << err;
            ASSERT_TRUE(svtool::readscore(doc, session, "test", out.toStdString())) << name;
            const Shape after = shapeofscore(score);
            std::vector<int32_t> moved;
            for (int i = 1; i <= score.staves[1]->nobj; ++i) moved.push_back(score.staves[1]->objects[i].x);
            // Movement is demanded of the generated score alone. The fixtures may come out with
            // the same positions and still pass.
            if (name == in) {
                EXPECT_NE(moved, xs) << "the crowded score is respaced";
            }
            EXPECT_EQ(after.notes, before.notes) << name << " level " << level;
            for (size_t s = 0; s < after.rightmost.size(); ++s)
                EXPECT_LE(after.rightmost[s], ends[s]) << name << " stave " << s + 1;
        }
}

TEST_F(Svdocneaten, RefusesBadArguments)
{
    QTemporaryDir dir;
    // An unknown level and a missing output name both give exit code 64, the customary code for
    // wrong usage. A missing input file has only to fail and leave no output behind.
    EXPECT_EQ(runsvdoc({"neaten", "a", "b", "3"}), 64);
    EXPECT_EQ(runsvdoc({"neaten", "a"}), 64);
    EXPECT_NE(runsvdoc({"neaten", dir.filePath("missing.svq"), dir.filePath("o.svq")}), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("o.svq")));
}

// Run by hand with --gtest_also_run_disabled_tests: neatens every system of
// a 100-page score (800 systems of two staves) and prints the time.
TEST_F(Svdocneaten, DISABLED_HundredPageBenchmark)
{
    QTemporaryDir dir;
    // At eight systems a page, 800 systems fill 100 pages and make 1600 staves.
    buildscore(800);
    const std::string in = dir.filePath("big.svq").toStdString();
    writepreparedscorefile(score, in, Tsavescope::whole(score));
    QElapsedTimer timer;
    // The clock starts after the score is built and saved, so it covers the svdoc run alone,
    // including the start of its process.
    timer.start();
    ASSERT_EQ(runsvdoc({"neaten", QString::fromStdString(in), dir.filePath("o.svq")}), 0);
    std::printf("neaten of 100 pages (800 systems, 1600 staves) by svdoc, read and write included: %lld ms\n",
                static_cast<long long>(timer.elapsed()));
}

} // namespace
