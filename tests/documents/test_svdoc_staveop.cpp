// svdoc staveop: one stave operation run on a document and saved.
#include "documents/readwrite.h"
#include "documenttest.h"
#include "../support/recordbuilders.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace documenttest;
using namespace sv;

// Runs each svdoc staveop operation on a small score and checks the stave table, the objects on
// the system heads and the links between notes. Links are stored as object numbers, so adding or
// removing staves and objects can leave them pointing at the wrong place. build() saves a score
// with a cross-stave beam and a tie. readback() then loads a result, and expectlinksinside() and
// count() examine it.
class Svdocstaveop : public Cleanscore {
protected:
    // Two systems of two staves; the heads hold barlines and a tempo mark,
    // notes are beamed across the staves of the first system and tied.
    std::string build(const QTemporaryDir &dir)
    {
        createstavezero(score);
        for (int s = 1; s <= 4; ++s) {
            Tstaverecord *r = appendstave(score);
            r->sy = 100 * s;
            r->miny = r->sy - 20;
            r->maxy = r->sy + 20;
            r->minx = 10;
            r->maxx = 900;
            r->lines = 5;
            r->join = s % 2 == 1;
            r->pagen = 1;
            auto add = [&](uint8_t kind, int x) -> Tobjectrecord & { return svtest::add(*r, kind, x, r->sy); };
            // The two extra objects come first, so the notes are objects 3 to 5 on staves 1 and 3,
            // but 1 to 3 on staves 2 and 4. The link numbers set below rely on that.
            if (s % 2 == 1) {
                add(oktempo, 30).tempo.tbpm = 96;
                add(okbarline, 400);
            }
            for (int n = 0; n < 3; ++n) {
                Tobjectrecord &o = add(oknote, 100 + 50 * n);
                o.note.d = 4;
                o.note.s = 0;
            }
        }
        // stave 1 note 3 (x 100) beamed down to stave 2 note 1 (x 100); a tie on stave 2
        Tnotedata &a = score.staves[1]->objects[3].note, &b = score.staves[2]->objects[1].note;
        // A beam link is an object number plus a flag for the neighbouring stave. Stave 1 points
        // to object 1 on the stave below, and stave 2 points back to object 3 on the stave above,
        // so both ends must agree.
        a.b_rt = 1;
        a.bodn = true;
        b.b_lf = 3;
        b.b_bup = true;
        // A tie stays on its own stave, so the two numbers alone join objects 2 and 3.
        score.staves[2]->objects[2].note.t_rt = 3;
        score.staves[2]->objects[3].note.t_lf = 2;
        const std::string in = dir.filePath("in.svq").toStdString();
        writepreparedscorefile(score, in, Tsavescope::whole(score));
        return in;
    }
    void readback(const QString &out)
    {
        reset();
        ASSERT_EQ(readtaggedback(score, out.toStdString()), 0);
    }
    // Every link names an object of its stave, a cross-stave beam a stave
    // of the table.
    void expectlinksinside()
    {
        for (int s = 1; s <= score.stavecount; ++s) {
            const Tstaverecord &r = *score.staves[s];
            for (int k = 1; k <= r.nobj; ++k) {
                const Tobjectrecord &o = r.objects[k];
                if (o.typ != oknote) continue;
                const Tnotedata &n = o.note;
                // The flags choose the stave that the number refers to. For the first note of
                // stave 2 the upward flag gives stave 1, where object 3 must exist.
                const int lf = n.b_bup ? s - 1 : n.b_bdn ? s + 1 : s;
                const int rt = n.boup ? s - 1 : n.bodn ? s + 1 : s;
                if (n.b_lf) {
                    // Checked with ASSERT because the next line uses the value as an index into
                    // the stave table.
                    ASSERT_TRUE(lf >= 1 && lf <= score.stavecount) << s << ":" << k;
                    EXPECT_LE(n.b_lf, score.staves[lf]->nobj) << s << ":" << k;
                }
                if (n.b_rt) {
                    ASSERT_TRUE(rt >= 1 && rt <= score.stavecount) << s << ":" << k;
                    EXPECT_LE(n.b_rt, score.staves[rt]->nobj) << s << ":" << k;
                }
                for (uint8_t t : {n.t_lf, n.t_rt}) {
                    // Zero means no tie, and tieacrosssystem is a marker instead of an object
                    // number, so neither is held against the object count.
                    if (t != 0 && t != tieacrosssystem) {
                        EXPECT_LE(t, r.nobj) << s << ":" << k;
                    }
                }
            }
        }
    }
    int count(int s, uint8_t kind)
    {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += score.staves[s]->objects[k].typ == kind;
        return n;
    }
};

TEST_F(Svdocstaveop, EachOperationSavesAReadableScore)
{
    QTemporaryDir dir;
    const QString in = QString::fromStdString(build(dir));
    const QString out = dir.filePath("out.svq");

    // Each operation reads the same untouched input, so the expected numbers below start from four
    // staves in two systems every time.
    ASSERT_EQ(runsvdoc({"staveop", in, out, "add", "2"}), 0);
    readback(out);
    EXPECT_EQ(score.stavecount, 5);
    EXPECT_TRUE(score.staves[2]->join); // the new stave ends the first system
    EXPECT_FALSE(score.staves[3]->join);
    expectlinksinside();

    // The former stave 2 becomes stave 1 and the head of its system. It had no barline or tempo
    // mark of its own, so the counts of one show that it took over those of the deleted head.
    ASSERT_EQ(runsvdoc({"staveop", in, out, "delete", "1"}), 0);
    readback(out);
    EXPECT_EQ(score.stavecount, 3);
    EXPECT_EQ(count(1, okbarline), 1);
    EXPECT_EQ(count(1, oktempo), 1);
    for (int k = 1; k <= score.staves[1]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[1]->objects[k];
        if (o.typ != oknote) continue;
        EXPECT_FALSE(o.note.b_bup);
        // The note at 100 was beamed to the deleted stave, so its left link must be cleared along
        // with the upward flag.
        if (o.x == 100) {
            EXPECT_EQ(o.note.b_lf, 0);
        }
    }
    expectlinksinside();

    // Stave 4 now forms a system by itself. It had no barline before, so it must receive one from
    // its former head.
    ASSERT_EQ(runsvdoc({"staveop", in, out, "release", "3"}), 0);
    readback(out);
    EXPECT_FALSE(score.staves[3]->join);
    EXPECT_EQ(count(4, okbarline), 1);
    expectlinksinside();

    // Stave 3 stops being a head when stave 2 is joined to it, so its barline and tempo mark must
    // go. The tempo mark on stave 1 now serves all four staves.
    ASSERT_EQ(runsvdoc({"staveop", in, out, "join", "2"}), 0);
    readback(out);
    EXPECT_TRUE(score.staves[2]->join);
    EXPECT_EQ(count(3, okbarline), 0);
    EXPECT_EQ(count(3, oktempo), 0);
    EXPECT_EQ(count(1, oktempo), 1);
    expectlinksinside();
}

TEST_F(Svdocstaveop, RefusesBadArguments)
{
    QTemporaryDir dir;
    const QString in = QString::fromStdString(build(dir));
    std::string err;
    // The refusals cover an unknown operation, a stave beyond the four in the score and a stave
    // that is not a number. They share one output name, so the last line checks them together.
    EXPECT_NE(runsvdoc({"staveop", in, dir.filePath("o.svq"), "shuffle", "1"}), 0);
    EXPECT_NE(runsvdoc({"staveop", in, dir.filePath("o.svq"), "delete", "9"}, &err), 0);
    EXPECT_NE(err.find("no stave 9"), std::string::npos) << err;
    EXPECT_NE(runsvdoc({"staveop", in, dir.filePath("o.svq"), "add", "x"}), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("o.svq")));
}

} // namespace
