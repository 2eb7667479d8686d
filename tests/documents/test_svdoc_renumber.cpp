// svdoc renumber: the bars of a document numbered as opening numbers them.
#include "documents/readwrite.h"
#include "documenttest.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace documenttest;
using namespace sv;

// Saves a score whose barlines have no numbers yet, runs svdoc renumber on it and reads the
// numbers back. The score combines plain bars, a multi-bar rest and a forced number, so counting
// has to carry on from one system to the next. The second test covers input that is missing or cut
// short, and a call without an output name.
class Svdocrenumber : public Cleanscore {};

TEST_F(Svdocrenumber, NumbersTheBarsAndSavesScrambled)
{
    QTemporaryDir dir;
    // Two systems of one stave: bars of crotchets, a multi-bar rest of 4,
    // a barline forced to 20; every number still 0.
    createstavezero(score);
    for (int system = 0; system < 2; ++system) {
        Tstaverecord *r = appendstave(score);
        r->sy = 100 + 200 * system;
        r->minx = 10;
        r->maxx = 900;
        r->lines = 5;
        r->sname = "Flute";
        r->sbarn = 1;
        auto add = [&](uint8_t kind, int x) -> Tobjectrecord & {
            Tobjectrecord &o = r->objects[++r->nobj];
            initobjectkind(o, kind);
            o.x = int16_t(x);
            o.y = r->sy;
            return o;
        };
        if (system == 0) {
            Tobjectrecord &t = add(oktimesig, 20);
            t.timesig.top = 4;
            t.timesig.bot = 4;
        }
        for (int bar = 0; bar < 3; ++bar) {
            // The notes of bar 0 lie at 50 to 110 and its barline at 130. Later bars follow 100
            // further on, so the last plain barline is at 330, before the rest at 360.
            for (int n = 0; n < 4; ++n) add(oknote, 50 + 100 * bar + 20 * n).note.s = 0;
            add(okbarline, 130 + 100 * bar);
        }
        if (system == 0) {
            Tobjectrecord &rest = add(oksymbol, 360);
            rest.sy = 137;
            // The length of the rest in bars. It makes the barline at 400 count four bars on from
            // the one before it.
            rest.spare = 4;
            add(okbarline, 400);
        } else {
            // The second system has no time signature, so its four notes take slots 1 to 4 and the
            // first barline is object 5. In the first system it would be object 6.
            r->objects[5].barline.fbn = 20;   // the first barline of system 2
        }
    }
    const std::string in = dir.filePath("in.svq").toStdString();
    writepreparedscorefile(score, in, Tsavescope::whole(score));
    const QString out = dir.filePath("out.svq");
    ASSERT_EQ(runsvdoc({"renumber", QString::fromStdString(in), out}), 0);
    EXPECT_NE(readfile(out.toStdString())[4], 'C');   // scrambled like every save

    // The score still holds the built staves, so it is emptied to make sure that the numbers come
    // from the file.
    reset();
    ASSERT_EQ(readtaggedback(score, out.toStdString()), 0);
    std::vector<int> numbers;
    for (int s = 1; s <= score.stavecount; ++s)
        for (int i = 1; i <= score.staves[s]->nobj; ++i)
            if (score.staves[s]->objects[i].typ == okbarline) numbers.push_back(score.staves[s]->objects[i].barline.bn);
    // Starting from bar 1, the plain barlines get 2, 3 and 4, and the rest of four bars leads to
    // 8. The forced 20 replaces the 9 that would follow, and counting goes on from there with 21
    // and 22.
    EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 8, 20, 21, 22}));
    // The second system starts with the number reached at the end of the first, before the forced
    // number takes effect.
    EXPECT_EQ(score.staves[2]->sbarn, 8);
}

TEST_F(Svdocrenumber, RefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    std::string err;
    EXPECT_NE(runsvdoc({"renumber", dir.filePath("missing.svq"), dir.filePath("o.svq")}, &err), 0);
    EXPECT_NE(err.find("Score cannot be found: "), std::string::npos) << err;
    EXPECT_FALSE(QFile::exists(dir.filePath("o.svq")));
    EXPECT_NE(runsvdoc({"renumber", QString::fromStdString(fixture("staves-cut-short-plain.svq")),
                        dir.filePath("o.svq")}, &err),
              0);
    EXPECT_NE(err.find("File is incomplete"), std::string::npos) << err;
    EXPECT_NE(runsvdoc({"renumber", dir.filePath("only-one.svq")}), 0);
}

} // namespace
