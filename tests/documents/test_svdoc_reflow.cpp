// svdoc reflow: the minuet reflowed into other numbers of systems keeps every
// bar of every part; bad schemes and scores that cannot be reflowed are
// refused with a message.
#include "documents/readwrite.h"
#include "documenttest.h"
#include "model/systems.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <tuple>

namespace {

using namespace documenttest;
using namespace sv;

// Reflows the minuet with svdoc and compares the contents of its bars, part by part, with those of
// the source. read() replaces the fixture's score, while bars() and systems() measure what it
// currently holds, so results to be compared are copied out before the next read(). Refused runs
// are checked by exit code, by message and by the absence of an output file.
class Svdocreflow : public Cleanscore {
protected:
    void read(const std::string &name)
    {
        reset();
        ASSERT_EQ(replacewithtaggedscorefile(score, name).status, 0);
    }
    using Bar = std::vector<std::tuple<int, int, int>>;   // pitch, duration, rest
    // The bars of every part (place in the system), system after system,
    // split at the barlines of the system's first stave.
    std::vector<std::vector<Bar>> bars()
    {
        std::vector<std::vector<Bar>> parts;
        // The stave after the last one of a system is the head of the next, so f visits the heads
        // only.
        for (uint16_t f = 1; f <= score.stavecount; f = uint16_t(laststaveofsystem(score, f) + 1)) {
            std::vector<int32_t> ends;
            for (int k = 1; k <= score.staves[f]->nobj; ++k)
                if (score.staves[f]->objects[k].typ == okbarline) ends.push_back(score.staves[f]->objects[k].x);
            for (uint16_t s = f; s <= laststaveofsystem(score, f); ++s) {
                if (parts.size() <= std::size_t(s - f)) parts.resize(std::size_t(s - f) + 1);
                // One bar is made for each barline even if no note falls in it, so an empty bar
                // still counts and the parts stay in step.
                std::vector<Bar> here(ends.size());
                for (int k = 1; k <= score.staves[s]->nobj; ++k) {
                    const Tobjectrecord &o = score.staves[s]->objects[k];
                    if (o.typ != oknote) continue;
                    // Finds the first barline at or right of the note. With barlines at 180 and
                    // 290, a note at 180 belongs to bar 0 and one at 181 to bar 1. A note at 300
                    // gives 2, which is past the end, so it is reported and not stored.
                    std::size_t b = 0;
                    while (b < ends.size() && o.x > ends[b]) ++b;
                    EXPECT_LT(b, ends.size()) << "a note after the last barline of stave " << s;
                    if (b < ends.size()) here[b].emplace_back(o.note.p, o.note.d, o.note.rest);
                }
                // Sorting by pitch, duration and rest compares what a bar contains, not the order
                // of its notes.
                for (Bar &b : here) std::sort(b.begin(), b.end());
                auto &part = parts[std::size_t(s - f)];
                // Systems are appended one after another, so the list for a part does not depend
                // on where the systems break.
                part.insert(part.end(), here.begin(), here.end());
            }
        }
        return parts;
    }
    int systems()
    {
        int n = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s) n += isfirstofsystem(score, s);
        return n;
    }
};

TEST_F(Svdocreflow, MinuetKeepsEveryBar)
{
    const std::string minuet = std::string(SV_SOURCE_DIR) + "/examples/minuet.svq";
    read(minuet);
    const auto before = bars();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(before[0].size(), 8u);
    QTemporaryDir dir;
    const QString out = dir.filePath("out.svq");
    std::vector<int> counts;
    for (const char *scheme : {"1", "3"}) {
        ASSERT_EQ(runsvdoc({"reflow", QString::fromStdString(minuet), out, scheme}), 0) << scheme;
        read(out.toStdString());
        EXPECT_EQ(bars(), before) << scheme;
        counts.push_back(systems());
    }
    // The two schemes must lead to different numbers of systems. Otherwise the equal bars could
    // come from an output that ignored the scheme.
    EXPECT_NE(counts[0], counts[1]);
    EXPECT_NE(counts[0], 2);
}

TEST_F(Svdocreflow, RefusalsExitWithAMessage)
{
    const QString minuet = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
    QTemporaryDir dir;
    const QString out = dir.filePath("out.svq");
    std::string err;
    // Text and zero are refused as wrong usage with 64. The number 99 is well formed but names no
    // scheme of this score, so it gives 1 and a message.
    EXPECT_EQ(runsvdoc({"reflow", minuet, out, "x"}), 64);
    EXPECT_EQ(runsvdoc({"reflow", minuet, out, "0"}), 64);
    EXPECT_EQ(runsvdoc({"reflow", minuet, out, "99"}, &err), 1);
    EXPECT_NE(err.find("no scheme 99"), std::string::npos) << err;
    EXPECT_EQ(runsvdoc({"reflow", QString::fromStdString(fixture("one-note-plain.svq")), out, "1"}, &err), 1);
    EXPECT_NE(err.find("no barlines"), std::string::npos) << err;
    // The refused runs all name the same output, so one check at the end covers them.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
