// The whole score transposed from the command line sounds exactly the
// distance higher or lower, and transposing back gives the notes again; a
// choir reduced to piano plays every choral note twice, once on the piano;
// a bar moved to another system sounds as it did; a neatened score sounds
// as it did.
#ifdef SV_SVDOC
#include "smfreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

using Heard = std::tuple<uint32_t, int, int, uint32_t>; // tick, track, key, length in ticks

int run(const std::string &command) { return std::system(command.c_str()); }

// Every note of the performance svmidi writes for the score, each note-on
// paired with the first note-off of its key and channel after it.
std::vector<Heard> heard(const std::string &score, const std::string &midi)
{
    std::filesystem::remove(midi);
    // A score without notes to play writes no performance: nothing heard.
    if (run(std::string(SV_SVMIDI) + " " + score + " " + midi + " > /dev/null 2>&1") != 0) return {};
    const svtest::Smffile f = svtest::readsmf(svtest::filebytes(midi));
    std::vector<Heard> v;
    for (size_t t = 0; t < f.tracks.size(); ++t) {
        std::map<std::pair<int, int>, std::vector<uint32_t>> sounding;
        for (const auto &e : f.tracks[t]) {
            if (e.bytes.size() != 3 || (e.bytes[0] & 0xE0) != 0x80) continue;
            const std::pair<int, int> key{e.bytes[0] & 0x0F, e.bytes[1]};
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) {
                sounding[key].push_back(e.tick);
            } else if (!sounding[key].empty()) {
                const uint32_t on = sounding[key].front();
                sounding[key].erase(sounding[key].begin());
                v.emplace_back(on, int(t), key.second, e.tick - on);
            }
        }
    }
    std::sort(v.begin(), v.end());
    return v;
}

// What a score plays, as (onset, key, length) in order, tracks aside.
std::vector<std::tuple<uint32_t, int, uint32_t>> soundsof(const std::string &score, const std::string &midi)
{
    std::vector<std::tuple<uint32_t, int, uint32_t>> v;
    for (const Heard &h : heard(score, midi)) v.emplace_back(std::get<0>(h), std::get<2>(h), std::get<3>(h));
    std::sort(v.begin(), v.end());
    return v;
}

// Each tune of the ABC books at hand, converted by svabc into a folder under
// dir and named by its book and file.
void eachconvertedtune(const std::filesystem::path &dir,
                       const std::function<void(const std::filesystem::path &, const std::string &)> &tune)
{
    for (const char *folder : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples"}) {
        if (!std::filesystem::is_directory(folder)) continue;
        std::vector<std::filesystem::path> books;
        for (const auto &e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".abc") books.push_back(e.path());
        std::sort(books.begin(), books.end());
        for (const std::filesystem::path &book : books) {
            const std::filesystem::path converted = dir / book.stem();
            std::filesystem::create_directories(converted);
            run(std::string(SV_SVABC) + " '" + book.string() + "' '" + converted.string() + "' > /dev/null 2>&1");
            std::vector<std::filesystem::path> files;
            for (const auto &e : std::filesystem::directory_iterator(converted)) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const std::filesystem::path &file : files)
                tune(file, book.filename().string() + " " + file.filename().string());
            std::filesystem::remove_all(converted);
        }
    }
}

std::vector<Heard> raised(std::vector<Heard> v, int n)
{
    for (Heard &h : v) std::get<2>(h) += n;
    std::sort(v.begin(), v.end());
    return v;
}

// The track of a score's chord symbols (texts marked transposable), the
// last one written, or -1 without them. Chord symbols sound in a register of
// their own: transposed, their notes keep only the pitch class.
int chordsymboltrack(const std::string &score, const std::vector<Heard> &notes, const std::string &scratch)
{
    EXPECT_EQ(run(std::string(SV_SVDOC) + " dump " + score + " 2> /dev/null | grep -E ' [tf]att ' > " + scratch + "; true"),
              0);
    std::ifstream in(scratch);
    bool chords = false;
    for (std::string line; std::getline(in, line);)
        if (const auto dollar = line.rfind('$'); dollar != std::string::npos)
            chords = chords || (std::stoi(line.substr(dollar + 1), nullptr, 16) & 4);
    in.close();
    std::filesystem::remove(scratch);
    int last = -1;
    for (const Heard &h : notes) last = std::max(last, std::get<1>(h));
    return chords ? last : -1;
}

// The notes with those of one track reduced to their pitch class.
std::vector<Heard> classesontrack(std::vector<Heard> v, int track)
{
    for (Heard &h : v)
        if (std::get<1>(h) == track) std::get<2>(h) = (std::get<2>(h) + 120) % 12;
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
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_transpose-" + std::to_string(::getpid()));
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
        EXPECT_EQ(heard(up, midi), raised(original, n)) << "by " << n;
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

// Staves of several clefs in one system, a tie, a triplet, a grace note:
// whatever the wider or narrower key signatures move, every stave keeps its
// onsets and lengths, and so does every other score of the fixtures and
// the examples.
// Chord symbols keep their register: there only the pitch class is compared.
TEST(SvdocTranspose, TheRhythmOfEveryStaveStaysAsItWas)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_rhythm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string up = (dir / "up.svq").string(), back = (dir / "back.svq").string(),
                      midi = (dir / "m.mid").string();
    std::vector<std::string> scores{std::string(SV_FIXTURES) + "/trio-treble-alto-bass-d-major-plain.svq"};
    for (const char *folder : {SV_FIXTURES, SV_SOURCE_DIR "/examples"})
        for (const auto &e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".svq" && e.path() != scores[0]) scores.push_back(e.path().string());
    int compared = 0;
    for (const std::string &score : scores) {
        const std::vector<Heard> original = heard(score, midi);
        if (original.empty()) continue;
        const int chords = chordsymboltrack(score, original, (dir / "attributes").string());
        for (int n : {2, -5, 7}) {
            const std::string xpose = std::string(SV_SVDOC) + " transpose ";
            // A stave whose music comes before any key signature is refused,
            // as the dialog refuses it; the trio must go through.
            if (run(xpose + score + " " + up + " " + std::to_string(n) + " > /dev/null 2>&1") != 0) {
                EXPECT_NE(score, scores[0]) << "not transposed by " << n;
                continue;
            }
            EXPECT_EQ(classesontrack(heard(up, midi), chords), classesontrack(raised(original, n), chords))
                << score << " by " << n;
            ASSERT_EQ(run(xpose + up + " " + back + " " + std::to_string(-n) + " > /dev/null 2>&1"), 0) << score;
            EXPECT_EQ(heard(back, midi), original) << score << " back from " << n;
            ++compared;
        }
    }
    EXPECT_GE(compared, 3 * 10) << "most fixtures have notes to hear";
    std::filesystem::remove_all(dir);
}

// Tunes no test of the program wrote: every tune of the ABC books at hand,
// converted as the Import ABC command converts it, transposed and back,
// plays as before, note for note and track for track. Transposed, it plays
// every note the distance higher at its time and length; chord names sound
// in a register of their own, so there only the pitch class is compared.
TEST(SvdocTranspose, EveryTuneOfTheAbcBooksComesBack)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_abctunes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tune = (dir / "tune.svq").string(), up = (dir / "up.svq").string(),
                      back = (dir / "back.svq").string(), midi = (dir / "m.mid").string();
    const auto classes = [](const std::vector<Heard> &v, int n) {
        std::vector<std::tuple<uint32_t, int, uint32_t>> c;
        for (const Heard &h : v) c.emplace_back(std::get<0>(h), (std::get<2>(h) + n + 120) % 12, std::get<3>(h));
        std::sort(c.begin(), c.end());
        return c;
    };
    int tunes = 0;
    eachconvertedtune(dir, [&](const std::filesystem::path &file, const std::string &name) {
        std::filesystem::rename(file, tune);
        const std::vector<Heard> original = heard(tune, midi);
        if (original.empty()) return;
        ++tunes;
        for (int n : {2, -5, 7}) {
            const std::string xpose = std::string(SV_SVDOC) + " transpose ";
            ASSERT_EQ(run(xpose + tune + " " + up + " " + std::to_string(n) + " > /dev/null 2>&1"), 0) << name;
            EXPECT_EQ(classes(heard(up, midi), 0), classes(original, n)) << name << " by " << n;
            ASSERT_EQ(run(xpose + up + " " + back + " " + std::to_string(-n) + " > /dev/null 2>&1"), 0) << name;
            EXPECT_EQ(heard(back, midi), original) << name << " back from " << n;
        }
    });
    if (tunes == 0) GTEST_SKIP() << "no ABC books at hand";
    EXPECT_GE(tunes, 60) << "most tunes of the books play";
    std::filesystem::remove_all(dir);
}

// Grace notes 23 to 27 units before plain notes, and 38 to 42 before notes
// with an accidental: the playback hears a grace by that distance, so each
// sits at the limit. Whatever room the new key signature takes, every
// distance up and down plays the graces as before.
TEST(SvdocTranspose, GraceNotesAtTheLinkDistanceAreHeardAsBefore)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_graces-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string score = (dir / "graces.svq").string(), up = (dir / "up.svq").string(),
                      back = (dir / "back.svq").string(), midi = (dir / "m.mid").string();
    {
        std::ofstream out(score, std::ios::binary);
        out << R"(SV#6C0400 data file

FILEHEADER
 [
 fileversion 801;
 progname "Scorevane";
 progver "8.0.0.0";
 filename "graces-at-the-link-distance.svq";
 datestamp "Sat 12 Dec 2026 17:00:00";
 screenppi 96;
 ]

SCORE 1 of 1
 [
 
  width 8270; height 11690; topm 500; botm 500; leftm 600; rightm 600; headm 300; footm 300; facing=N; landscape=N;
  stavesize 300; staves 1; pages 1; startpage 1; fullbarrest 1; natks=N; preprocess=N;
  tempo 120; patch 0;
   nfonts 0;
 [
  FONT 0 of 0
   [ fname "Times New Roman"; fsize 12; ]
 ]
STAVE 0 /1
 [ sy 0; miny 0; maxy 0; minx 0; maxx 0;
   pagen 1; invisible=Y; sheader=Y;
  

 nobj 0;
 ]

STAVE 1 /1
 [ sy 100; miny 60; maxy 140; minx 25; maxx 700;
   pagen 1;
  

 nobj 25;
Object 1 [ x 45; y 100; sy 3; typ=clef; clef G;]
Object 2 [ x 70; y 100; typ=ks; ks 0;]
Object 3 [ x 90; y 100; typ=ts; top 4; bot 4;]
Object 4 [ x 127; y 96; typ=note; p 1; s 0; d 1/8; nsize 1;]
Object 5 [ x 150; y 100; typ=note; p 0; s 3; d 1/4;]
Object 6 [ x 185; y 92; typ=note; p 2; s 0; d 1/8; nsize 1;]
Object 7 [ x 210; y 96; typ=note; p 1; s 3; d 1/4;]
Object 8 [ x 244; y 88; typ=note; p 3; s 0; d 1/8; nsize 1;]
Object 9 [ x 270; y 92; typ=note; p 2; s 3; d 1/4;]
Object 10 [ x 303; y 84; typ=note; p 4; s 0; d 1/8; nsize 1;]
Object 11 [ x 330; y 88; typ=note; p 3; s 3; d 1/4;]
Object 12 [ x 370; y 100; typ=barl;]
Object 13 [ x 392; y 108; typ=note; p -2; s 0; d 1/8; nsize 1;]
Object 14 [ x 418; y 104; typ=acc; ap -1; atyp 1;]
Object 15 [ x 430; y 104; typ=note; p -1; s 3; d 1/4;]
Object 16 [ x 450; y 104; typ=note; p -1; s 0; d 1/8; nsize 1;]
Object 17 [ x 478; y 100; typ=acc; ap 0; atyp 1;]
Object 18 [ x 490; y 100; typ=note; p 0; s 3; d 1/4;]
Object 19 [ x 509; y 100; typ=note; p 0; s 0; d 1/8; nsize 1;]
Object 20 [ x 538; y 96; typ=acc; ap 1; atyp 1;]
Object 21 [ x 550; y 96; typ=note; p 1; s 3; d 1/4;]
Object 22 [ x 568; y 96; typ=note; p 1; s 0; d 1/8; nsize 1;]
Object 23 [ x 598; y 92; typ=acc; ap 2; atyp 1;]
Object 24 [ x 610; y 92; typ=note; p 2; s 3; d 1/4;]
Object 25 [ x 660; y 100; typ=barl;]
 ]


{Total 25 objects on staves 0-1}
)";
    }
    const std::vector<Heard> original = heard(score, midi);
    // The graces 23, 25, 38 and 40 units away are heard, the others not.
    ASSERT_EQ(original.size(), 12u);
    for (int n = -11; n <= 11; ++n) {
        if (n == 0) continue;
        const std::string xpose = std::string(SV_SVDOC) + " transpose ";
        ASSERT_EQ(run(xpose + score + " " + up + " " + std::to_string(n) + " > /dev/null 2>&1"), 0) << n;
        EXPECT_EQ(heard(up, midi), raised(original, n)) << "by " << n;
        ASSERT_EQ(run(xpose + up + " " + back + " " + std::to_string(-n) + " > /dev/null 2>&1"), 0) << n;
        EXPECT_EQ(heard(back, midi), original) << "back from " << n;
    }
    std::filesystem::remove_all(dir);
}

// A bar moved up or down to a system of another clef, key or time keeps
// the signs it stood under, and the bars it joins keep theirs.
TEST(SvdocMovebar, AMovedBarSoundsAsItDid)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_movebar-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "moved.svq").string(), midi = (dir / "m.mid").string();
    const auto sounds = [&](const std::string &score) { return soundsof(score, midi); };
    const struct {
        const char *fixture, *move;   // treble and bass systems in keys of 0..4 sharps and flats; 6/8 then C
    } cases[] = {
        {"keys-and-accidentals-two-staves-plain.svq", "up 2"},
        {"keys-and-accidentals-two-staves-plain.svq", "down 1"},
        {"six-eight-and-common-time-plain.svq", "up 2"},
        {"six-eight-and-common-time-plain.svq", "down 1"},
    };
    for (const auto &c : cases) {
        const std::string score = std::string(SV_FIXTURES) + "/" + c.fixture;
        const auto before = sounds(score);
        ASSERT_FALSE(before.empty()) << c.fixture;
        ASSERT_EQ(run(std::string(SV_SVDOC) + " movebar " + score + " " + out + " " + c.move + " > /dev/null 2>&1"), 0)
            << c.fixture << " " << c.move;
        EXPECT_EQ(sounds(out), before) << c.fixture << " " << c.move;
    }
    std::filesystem::remove_all(dir);
}

// A bar the line break cuts (the first line ends in its first notes, the
// next opens with the rest, or with the barline closing it): moving a bar
// up or down keeps the two parts together and in order.
TEST(SvdocMovebar, ABarTheLineBreakCutsMovesWhole)
{
    const std::string book = "/usr/share/doc/abcmidi/examples/demo.abc";
    if (!std::filesystem::exists(book)) GTEST_SKIP() << "no ABC book at hand";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_cutbar-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tune = (dir / "tune.svq").string(), out = (dir / "moved.svq").string(),
                      midi = (dir / "m.mid").string();
    const auto sounds = [&](const std::string &score) { return soundsof(score, midi); };
    // 1: the second line opens with the repeat barline closing the cut bar;
    // 5: with the last notes of the cut bar.
    for (const char *number : {"1", "5"}) {
        ASSERT_EQ(run(std::string(SV_SVABC) + " " + book + " " + tune + " --tune " + number + " > /dev/null 2>&1"), 0)
            << number;
        const auto before = sounds(tune);
        ASSERT_FALSE(before.empty()) << number;
        for (const char *move : {"up 2", "down 1"}) {
            ASSERT_EQ(run(std::string(SV_SVDOC) + " movebar " + tune + " " + out + " " + move + " > /dev/null 2>&1"), 0)
                << number << " " << move;
            EXPECT_EQ(sounds(out), before) << "tune " << number << " " << move;
        }
    }
    std::filesystem::remove_all(dir);
}

// The scores of the fixture folder, in name order.
std::vector<std::filesystem::path> svqfixtures()
{
    std::vector<std::filesystem::path> fixtures;
    for (const auto &e : std::filesystem::directory_iterator(SV_FIXTURES))
        if (e.path().extension() == ".svq") fixtures.push_back(e.path());
    std::sort(fixtures.begin(), fixtures.end());
    return fixtures;
}

// Ties at a system break as the import leaves them: a tie into the next
// line ("G4-|" before a line opening on B), and a chord whose notes are
// linked to notes of other pitches. A moved bar keeps each tie a tie, ties
// no note to a later one of its pitch, and strikes every note it struck.
TEST(SvdocMovebar, TiesAtTheBreakJoinWhatTheyJoined)
{
    const struct {
        const char *book, *number, *move;
    } cases[] = {
        {"/usr/share/doc/abcmidi/examples/demo.abc", "8", "up 2"},
        {"/usr/share/doc/abcmidi/examples/demo.abc", "8", "down 1"},
        {"/usr/share/doc/abcm2ps/examples/sample4.abc", "5", "down 1"},
    };
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_breakties-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tune = (dir / "tune.svq").string(), out = (dir / "moved.svq").string(),
                      midi = (dir / "m.mid").string();
    const auto sounds = [&](const std::string &score) { return soundsof(score, midi); };
    int checked = 0;
    for (const auto &c : cases) {
        if (!std::filesystem::exists(c.book)) continue;
        const std::string name = std::string(c.book) + " " + c.number + " " + c.move;
        ASSERT_EQ(run(std::string(SV_SVABC) + " " + c.book + " " + tune + " --tune " + c.number + " > /dev/null 2>&1"), 0)
            << name;
        const auto before = sounds(tune);
        ASSERT_FALSE(before.empty()) << name;
        ASSERT_EQ(run(std::string(SV_SVDOC) + " movebar " + tune + " " + out + " " + c.move + " > /dev/null 2>&1"), 0)
            << name;
        EXPECT_EQ(sounds(out), before) << name;
        ++checked;
    }
    std::filesystem::remove_all(dir);
    if (checked == 0) GTEST_SKIP() << "no ABC books at hand";
}

// The neaten moves every column: grace notes, their accidentals and
// ornament symbols are heard by where they stand from their notes, so each
// score and tune must play the same notes before and after it.
TEST(SvdocNeaten, EveryScoreAndTuneSoundsAsBefore)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_neaten-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tune = (dir / "tune.svq").string(), out = (dir / "neat.svq").string(),
                      midi = (dir / "m.mid").string();
    const auto sounds = [&](const std::string &score) { return soundsof(score, midi); };
    int played = 0, tunes = 0;
    // Under a plain name: tune titles hold blanks and brackets.
    const auto check = [&](const std::filesystem::path &score, const std::string &name) {
        std::filesystem::copy_file(score, tune, std::filesystem::copy_options::overwrite_existing);
        const auto before = sounds(tune);
        if (before.empty()) return false;
        ++played;
        EXPECT_EQ(run(std::string(SV_SVDOC) + " neaten " + tune + " " + out + " > /dev/null 2>&1"), 0) << name;
        EXPECT_EQ(sounds(out), before) << name;
        return true;
    };
    const std::vector<std::filesystem::path> fixtures = svqfixtures();
    for (const auto &f : fixtures) check(f, f.filename().string());
    eachconvertedtune(dir, [&](const std::filesystem::path &file, const std::string &name) { tunes += check(file, name); });
    EXPECT_GE(played - tunes, 15) << "the fixtures play";
    if (std::filesystem::is_directory("/usr/share/doc/abcmidi/examples")) EXPECT_GE(tunes, 60) << "most tunes play";
    std::filesystem::remove_all(dir);
}

std::string filetext(const std::filesystem::path &file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every fixture the reduction takes: the piano staves play the notes of the
// staves above them, at their times and pitches, once more. Treble, alto
// and bass clefs: the alto voice goes to the treble stave. Two voices on one
// piano stave share each bar's accidentals: a sign of one voice must not
// change the other's note. A transposing stave is played where it sounds; a
// drum stave gives the piano nothing. An ornament or a grace goes with its
// note to the piano, and sounds there on that note, not on the other part's
// note in its column. A treble-clef tenor is meant to sound an octave lower
// and goes to the bass stave so (the choral stave without its 8 plays it as
// written); any other treble stave is played as written.
TEST(SvdocChoirpiano, ThePianoPlaysWhatTheChoirSings)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("svtest_svdoc_choirpiano-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "piano.svq").string(), midi = (dir / "m.mid").string(),
                      err = (dir / "err.txt").string();
    // The fixtures that must be taken, with the voice (track) that the piano
    // plays an octave lower, 0 none.
    const struct {
        const char *name;
        int octavedown;
    } taken[] = {
        {"trio-treble-alto-bass-d-major-plain.svq", 0},
        {"trio-shared-accidentals-clef-changes-new-key-after-break-plain.svq", 0},
        {"trio-treble-tenor-bass-a-major-trills-grace-plain.svq", 0},
        {"satb-treble-tenor-plain.svq", 3},
        {"flute-oboe-piano-oboe-missing-later-plain.svq", 0},
        {"guitar-drums-ossia-unbraced-plain.svq", 0},
        {"voice-and-piano-key-change-plain.svq", 0},
    };
    const std::vector<std::filesystem::path> fixtures = svqfixtures();
    std::vector<std::string> reduced;
    for (const std::filesystem::path &fixture : fixtures) {
        const std::string score = fixture.string(), name = fixture.filename().string();
        const auto listed = std::find_if(std::begin(taken), std::end(taken), [&](const auto &t) { return name == t.name; });
        if (run(std::string(SV_SVDOC) + " choirpiano " + score + " " + out + " > /dev/null 2> " + err) != 0) {
            // Refused: by the reduction's own check, or the file is not read at all.
            if (run(std::string(SV_SVDOC) + " open " + score + " > /dev/null 2>&1") == 0)
                EXPECT_NE(filetext(err).find("There must be 3 or 4 staves in all systems"), std::string::npos)
                    << name << ": " << filetext(err);
            continue;
        }
        reduced.push_back(name);
        const int octavedown = listed != std::end(taken) ? listed->octavedown : 0;
        std::vector<std::tuple<uint32_t, int, uint32_t>> choir, both;
        std::vector<int> tracks;
        const std::vector<Heard> sung = heard(score, midi);
        for (const Heard &h : sung)
            if (std::find(tracks.begin(), tracks.end(), std::get<1>(h)) == tracks.end()) tracks.push_back(std::get<1>(h));
        std::sort(tracks.begin(), tracks.end());
        for (const Heard &h : sung) {
            const bool lower = octavedown > 0 && std::get<1>(h) == tracks[size_t(octavedown - 1)];
            choir.emplace_back(std::get<0>(h), std::get<2>(h), std::get<3>(h));
            choir.emplace_back(std::get<0>(h), std::get<2>(h) - (lower ? 12 : 0), std::get<3>(h));
        }
        EXPECT_FALSE(sung.empty()) << name;
        ASSERT_EQ(run(std::string(SV_SVDOC) + " choirpiano " + score + " " + out + " > /dev/null 2>&1"), 0) << name;
        for (const Heard &h : heard(out, midi)) both.emplace_back(std::get<0>(h), std::get<2>(h), std::get<3>(h));
        std::sort(choir.begin(), choir.end());
        std::sort(both.begin(), both.end());
        EXPECT_EQ(both, choir) << name << ": every note of the choir once more, at its pitch, on the piano";
    }
    for (const auto &t : taken)
        EXPECT_NE(std::find(reduced.begin(), reduced.end(), t.name), reduced.end()) << t.name << " is reduced";
    std::filesystem::remove_all(dir);
}

} // namespace
#endif
