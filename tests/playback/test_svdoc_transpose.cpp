// The whole score transposed from the command line sounds exactly the
// distance higher or lower, and transposing back gives the notes again.
#ifdef SV_SVDOC
#include "smfreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Heard = std::tuple<uint32_t, int, int>; // tick, track, key

int run(const std::string &command) { return std::system(command.c_str()); }

// Every note-on of the performance svmidi writes for the score.
std::vector<Heard> heard(const std::string &score, const std::string &midi)
{
    EXPECT_EQ(run(std::string(SV_SVMIDI) + " " + score + " " + midi + " > /dev/null"), 0) << score;
    const svtest::Smffile f = svtest::readsmf(svtest::filebytes(midi));
    std::vector<Heard> v;
    for (size_t t = 0; t < f.tracks.size(); ++t)
        for (const auto &e : f.tracks[t])
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes.size() == 3 && e.bytes[2] > 0)
                v.emplace_back(e.tick, int(t), int(e.bytes[1]));
    std::sort(v.begin(), v.end());
    return v;
}

std::string dumpednotes(const std::string &score)
{
    const std::string out = score + ".dump";
    EXPECT_EQ(run(std::string(SV_SVDOC) + " dump " + score + " | grep -E ' (p|ap|atyp|ks) ' > " + out), 0);
    const std::vector<uint8_t> b = svtest::filebytes(out);
    std::filesystem::remove(out);
    return std::string(b.begin(), b.end());
}

TEST(SvdocTranspose, EveryNoteRisesByTheDistanceAndComesBack)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "svtest_svdoc_transpose";
    std::filesystem::create_directories(dir);
    const std::string in = std::string(SV_FIXTURES) + "/keys-and-accidentals-two-staves-plain.svq";
    const std::string saved = (dir / "saved.svq").string(), up = (dir / "up.svq").string(),
                      back = (dir / "back.svq").string(), midi = (dir / "m.mid").string();
    ASSERT_EQ(run(std::string(SV_SVDOC) + " save " + in + " " + saved), 0);
    const std::vector<Heard> original = heard(saved, midi);
    ASSERT_FALSE(original.empty());
    for (int n : {1, 2, 5, 7, 11, 12, 13, -3, -12, 24}) {
        const std::string xpose = std::string(SV_SVDOC) + " transpose ";
        ASSERT_EQ(run(xpose + saved + " " + up + " " + std::to_string(n) + " 2> /dev/null"), 0) << n;
        std::vector<Heard> expected = original;
        for (Heard &h : expected) std::get<2>(h) += n;
        EXPECT_EQ(heard(up, midi), expected) << "by " << n;
        ASSERT_EQ(run(xpose + up + " " + back + " " + std::to_string(-n) + " 2> /dev/null"), 0) << n;
        EXPECT_EQ(heard(back, midi), original) << "back from " << n;
        if (std::abs(n) == 12 || n == 1) EXPECT_EQ(dumpednotes(back), dumpednotes(saved)) << "written as before, " << n;
    }
    // Bad input: a message and a non-zero exit, no file.
    std::filesystem::remove(up);
    for (const char *bad : {" 0", " 25", " x", " 3x", ""})
        EXPECT_NE(run(std::string(SV_SVDOC) + " transpose " + saved + " " + up + bad + " 2> /dev/null"), 0) << bad;
    EXPECT_NE(run(std::string(SV_SVDOC) + " transpose /nonexistent.svq " + up + " 1 2> /dev/null"), 0);
    EXPECT_FALSE(std::filesystem::exists(up));
    std::filesystem::remove_all(dir);
}

} // namespace
#endif
