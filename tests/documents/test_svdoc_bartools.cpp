// svdoc mergerests and movebar: layout changes, the music of every part
// read in time order stays the same.
#include "documents/readwrite.h"
#include "documenttest.h"
#include "../support/recordbuilders.h"
#include "model/stavelookups.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace documenttest;
using namespace sv;

// Builds a four-stave score, runs svdoc on the saved copy and checks that the notes of each part
// come out in the same order. build() fills the fixture's score and writes it to disk, and
// readback() replaces that score with the tool's output. music() and multirests() read whatever
// the score holds at the moment, so the expected music has to be taken after build() and before
// readback(). Positions are left out of the comparison, because merging rests and moving bars both
// shift objects.
class Svdocbartools : public Cleanscore {
protected:
    // Two systems of two staves; bars of full-bar rests on the heads between
    // bars of notes.
    std::string build(const QTemporaryDir &dir)
    {
        createstavezero(score);
        score.scoreoptions.fullbarrest = 0;
        for (int s = 1; s <= 4; ++s) {
            Tstaverecord *r = appendstave(score);
            r->sy = 100 * s;
            r->miny = r->sy - 20;
            r->maxy = r->sy + 20;
            r->minx = 10;
            r->maxx = 1000;
            r->lines = 5;
            // Staves 1 and 3 are joined to the stave below them, which makes the systems 1-2 and
            // 3-4.
            r->join = s % 2 == 1;
            r->pagen = 1;
            auto add = [&](uint8_t kind, int x) -> Tobjectrecord & { return svtest::add(*r, kind, x, r->sy); };
            auto note = [&](int x, int p, bool rest) {
                Tobjectrecord &o = add(oknote, x);
                o.note.d = rest ? 0 : 3;
                o.note.p = int8_t(p);
                o.note.rest = rest;
                o.note.naccid = int8_t(naccidnone);
            };
            add(okclef, 20);
            note(60, s, false);
            // Barlines go on the system heads alone. Those at 150, 300, 450, 600 and 800 give five
            // bars, the middle three holding one rest each.
            if (s % 2 == 1) add(okbarline, 150);
            note(200, 0, true);
            if (s % 2 == 1) add(okbarline, 300);
            note(350, 0, true);
            if (s % 2 == 1) add(okbarline, 450);
            note(500, 0, true);
            if (s % 2 == 1) add(okbarline, 600);
            // The pitches depend on the stave number (stave 3 gets 3, -3 and 6), so notes that
            // land in another stave or change order show up in the comparison.
            note(650, -s, false);
            note(700, 2 * s, false);
            if (s % 2 == 1) add(okbarline, 800);
        }
        const std::string in = dir.filePath("in.svq").toStdString();
        writepreparedscorefile(score, in, Tsavescope::whole(score));
        return in;
    }
    void readback(const QString &out)
    {
        reset();
        ASSERT_EQ(readtaggedback(score, out.toStdString()), 0);
    }
    // Pitches and durations of the notes (rests left out) of every part (the
    // staves at one place of their systems), system after system, each stave
    // in x order.
    std::vector<std::vector<std::pair<int, int>>> music()
    {
        std::vector<std::vector<std::pair<int, int>>> all;
        for (int s = 1; s <= score.stavecount; ++s) {
            std::vector<std::tuple<int, int, int>> notes;
            for (int k = 1; k <= score.staves[s]->nobj; ++k) {
                const Tobjectrecord &o = score.staves[s]->objects[k];
                if (isnotenotrest(o)) notes.emplace_back(o.x, o.note.p, o.note.d);
            }
            // Tuples compare by x, then pitch, then duration, so the notes of a chord come out
            // alike whatever order they are stored in.
            std::stable_sort(notes.begin(), notes.end());
            int part = 0;
            // The part is the number of joined staves directly above. For stave 4, stave 3 is
            // joined and stave 2 is not, so the count stops at part 1.
            for (int t = s - 1; t >= 1 && score.staves[t]->join; --t) ++part;
            if (int(all.size()) <= part) all.resize(size_t(part + 1));
            for (auto &[x, p, d] : notes) all[size_t(part)].emplace_back(p, d);
        }
        return all;
    }
    int multirests(int s)
    {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += ismultirest(score.staves[s]->objects[k]);
        return n;
    }
};

TEST_F(Svdocbartools, MergingRestsKeepsTheMusic)
{
    QTemporaryDir dir;
    const QString in = QString::fromStdString(build(dir));
    const QString out = dir.filePath("out.svq");
    const auto before = music();
    ASSERT_EQ(runsvdoc({"mergerests", in, out}), 0);
    readback(out);
    EXPECT_EQ(music(), before);
    ASSERT_EQ(score.stavecount, 4);
    for (int s : {1, 3}) {
        // The rests of three bars become a single multi-bar rest on each head. The two barlines
        // between them go, so five barlines become three.
        EXPECT_EQ(multirests(s), 1) << s;
        int barlines = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) barlines += score.staves[s]->objects[k].typ == okbarline;
        EXPECT_EQ(barlines, 3) << s;   // 150, the rests' closing barline, 800
    }
}

TEST_F(Svdocbartools, MovingBarsKeepsTheMusic)
{
    QTemporaryDir dir;
    const QString in = QString::fromStdString(build(dir));
    const QString out = dir.filePath("out.svq");
    const auto before = music();
    // Each of the four runs starts again from the same input file, so one expected value serves
    // them all.
    for (const char *way : {"up", "down"})
        for (const char *system : {"1", "2"}) {
            ASSERT_EQ(runsvdoc({"movebar", in, out, way, system}), 0) << way << system;
            readback(out);
            // A bar that crosses from one system to the next stays at the same place in its part's
            // list, since music() appends the systems in order.
            EXPECT_EQ(music(), before) << way << system;
        }
    // The score has two systems, so a third one must be refused.
    EXPECT_NE(runsvdoc({"movebar", in, out, "up", "3"}), 0);
}

} // namespace
