// svdoc merge and svdoc barcheck from outside, as scripts use them.
#include "documenttest.h"

#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using documenttest::fixture;

struct Svdocrun {
    int code = -1;
    std::string out;
};

Svdocrun svdoc(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(SV_SVDOC), arguments);
    Svdocrun r;
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    return r;
}

// Each stave's object fields from svdoc dump, leaving out the heights (the
// staves move) and bar numbers (renumbered).
std::map<int, std::vector<std::string>> objectfields(const std::string &file)
{
    const Svdocrun dump = svdoc({"dump", QString::fromStdString(file)});
    EXPECT_EQ(dump.code, 0) << file;
    std::map<int, std::vector<std::string>> staves;
    std::istringstream in(dump.out);
    const std::regex line(R"(stave (\d+) object (\d+) (\S+) (.*))");
    std::smatch m;
    for (std::string l; std::getline(in, l);)
        if (std::regex_match(l, m, line) && m[3] != "y" && m[3] != "bn")
            staves[std::stoi(m[1])].push_back(m[2].str() + " " + m[3].str() + " " + m[4].str());
    return staves;
}

TEST(Svdocmerge, StavesAddUpAndEachPartIsUnchanged)
{
    QTemporaryDir dir;
    const std::string in = std::string(SV_SOURCE_DIR) + "/examples/minuet.svq";
    const std::string other = fixture("record-three-staves-801.svq");
    const std::string out = dir.path().toStdString() + "/merged.svq";
    ASSERT_EQ(svdoc({"merge", QString::fromStdString(in), QString::fromStdString(other), "2",
                     QString::fromStdString(out)})
                  .code,
              0);
    const auto a = objectfields(in), b = objectfields(other), merged = objectfields(out);
    const Svdocrun opened = svdoc({"open", QString::fromStdString(out)});
    EXPECT_NE(opened.out.find("staves 7\n"), std::string::npos) << opened.out;
    // Stave of the result: the score it came from and its stave there.
    const std::vector<std::pair<const std::map<int, std::vector<std::string>> *, int>> from = {
        {&a, 1}, {&a, 2}, {&b, 1}, {&b, 2}, {&b, 3}, {&a, 3}, {&a, 4}};
    for (size_t s = 0; s < from.size(); ++s) {
        const auto it = from[s].first->find(from[s].second);
        ASSERT_NE(it, from[s].first->end());
        EXPECT_EQ(merged.at(int(s) + 1), it->second) << "stave " << s + 1;
    }
}

TEST(Svdocmerge, RefusedMergesExitNonZero)
{
    QTemporaryDir dir;
    const QString in = QString::fromStdString(std::string(SV_SOURCE_DIR) + "/examples/minuet.svq");
    const QString out = dir.path() + "/merged.svq";
    const QString template_ = dir.path() + "/other.svt";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(fixture("one-note-plain.svq")), template_));
    EXPECT_NE(svdoc({"merge", in, template_, "1", out}).code, 0);
    EXPECT_NE(svdoc({"merge", in, dir.path() + "/none.svq", "1", out}).code, 0);
    EXPECT_NE(svdoc({"merge", in, QString::fromStdString(fixture("one-note-plain.svq")), "9", out}).code, 0);
    EXPECT_FALSE(QFile::exists(out));
}

TEST(Svdocbarcheck, ListsTheShortBarAndExitsZeroEitherWay)
{
    struct Case {
        std::string file;
        int code;
        std::string output;
    };
    QTemporaryDir dir;
    const std::string empty = dir.path().toStdString() + "/empty.svq";
    documenttest::writefile(empty, "");
    const Case cases[] = {
        {fixture("short-middle-bar-plain.svq"), 0,
         "stave 1 bar 2: 3 crotchets found, 4 crotchets expected\n1 bar found wrong\n"},
        {std::string(SV_SOURCE_DIR) + "/examples/minuet.svq", 0, "0 bars found wrong\n"},
        {empty, 1, ""},
    };
    for (const Case &c : cases) {
        const Svdocrun r = svdoc({"barcheck", QString::fromStdString(c.file)});
        EXPECT_EQ(r.code, c.code) << c.file;
        EXPECT_EQ(r.out, c.output) << c.file;
    }
}

} // namespace

namespace {

struct Change {
    std::string from, to;
};

// What svdoc barcheck says of the fixture with the changes made to its text.
std::string barcheckafter(const std::string &name, const std::string &fixturefile, const std::vector<Change> &changes)
{
    QTemporaryDir dir;
    std::string text = documenttest::readfile(fixture(fixturefile));
    for (const Change &change : changes) {
        const size_t at = text.find(change.from);
        EXPECT_NE(at, std::string::npos) << name << ": " << change.from;
        if (at == std::string::npos) return {};
        text.replace(at, change.from.size(), change.to);
    }
    const std::string file = dir.path().toStdString() + "/changed.svq";
    documenttest::writefile(file, text);
    const Svdocrun r = svdoc({"barcheck", QString::fromStdString(file)});
    EXPECT_EQ(r.code, 0) << name;
    return r.out;
}

struct Barcase {
    std::string name;
    std::vector<Change> changes;
    std::string output;
};

void expectbarchecks(const std::string &fixturefile, const std::vector<Barcase> &cases)
{
    for (const Barcase &c : cases) EXPECT_EQ(barcheckafter(c.name, fixturefile, c.changes), c.output) << c.name;
}

} // namespace

// The trio's staves, each timed under the system's barlines: the wrong bar is
// named on the stave that holds it, a bar hidden by the other staves' notes
// is found, notes drawn a little out of line are no fault, and a bar wrong
// on every stave is listed once.
TEST(Svdocbarcheck, NamesTheStaveAndBarThatAreWrong)
{
    const std::string violabar1 = "Object 6 [ x 260; y 188; typ=note; p 3; s 3; d 1/4;]";
    const std::string violabar2 = "Object 8 [ x 320; y 184; typ=note; p 4; s 3; d 1/2;]";
    const std::vector<Barcase> cases = {
        {"viola's first bar a crotchet long",
         {{violabar1, "Object 6 [ x 260; y 188; typ=note; p 3; s 3; d 1/2;]"}},
         "stave 2 bar 1: 4 crotchets found, 3 crotchets expected\n1 bar found wrong\n"},
        {"viola's second bar a crotchet long",
         {{violabar2, "Object 8 [ x 320; y 184; typ=note; p 4; s 3; d 1/2; dots 1;]"}},
         "stave 2 bar 2: 4 crotchets found, 3 crotchets expected\n1 bar found wrong\n"},
        {"viola's second bar a crotchet short",
         {{violabar2, "Object 8 [ x 320; y 184; typ=note; p 4; s 3; d 1/4;]"}},
         "stave 2 bar 2: 2 crotchets found, 3 crotchets expected\n1 bar found wrong\n"},
        {"viola's third beat drawn before the violin's", {{"Object 6 [ x 260; y 188;", "Object 6 [ x 240; y 188;"}},
         "0 bars found wrong\n"},
        {"every stave's second bar a crotchet long",
         {{"Object 14 [ x 460; y 88; typ=note; p 3; s 3; d 1/4;]", "Object 14 [ x 460; y 88; typ=note; p 3; s 3; d 1/2;]"},
          {"Object 9 [ x 460; y 180; typ=note; p 5; s 3; d 1/4;]", "Object 9 [ x 460; y 180; typ=note; p 5; s 3; d 1/2;]"},
          {"Object 8 [ x 460; y 308; typ=note; p -2; s 3; d 1/4;]", "Object 8 [ x 460; y 308; typ=note; p -2; s 3; d 1/2;]"}},
         "stave 1 bar 2: 4 crotchets found, 3 crotchets expected\n1 bar found wrong\n"},
    };
    expectbarchecks("trio-treble-alto-bass-d-major-plain.svq", cases);
}

// Soprano and alto on one stave, tenor and bass on the other, the alto a
// crotchet short in bar 2: the soprano's notes hide it from the time grid, so
// each bar that two voices begin together is measured voice by voice. A
// rest beside no note belongs to the voice on its side of the middle line
// (the bass's in bar 3); on the line it could be either, and its bar is not
// measured.
TEST(Svdocbarcheck, AVoiceThatStopsShortOfTheOtherIsListed)
{
    const Change altofull{"Object 15 [ x 286; y 128; typ=note; p -2; s 1; d 1/4;]",
                          "Object 15 [ x 286; y 128; typ=note; p -2; s 1; d 1/2;]"};
    const std::string bassrest = "Object 17 [ x 408; y 228; typ=note; p -2; s 1; d 1/4; rest=Y;]";
    const std::vector<Barcase> cases = {
        {"as written", {}, "stave 1 bar 2: 3 crotchets found, 4 crotchets expected\n1 bar found wrong\n"},
        {"the alto's bar 2 full", {altofull}, "0 bars found wrong\n"},
        // A voice too long moves what follows: the bar is listed once.
        {"the alto's bar 2 full and the soprano's a crotchet long",
         {altofull, {"Object 10 [ x 242; y 104; typ=note; p 4; s 0; d 1/4;]", "Object 10 [ x 242; y 104; typ=note; p 4; s 0; d 1/2;]"}},
         "stave 1 bar 2: 5 crotchets found, 4 crotchets expected\n1 bar found wrong\n"},
        {"the bass's rest in bar 3 a quaver",
         {altofull, {bassrest, "Object 17 [ x 408; y 228; typ=note; p -2; s 1; d 1/8; rest=Y;]"}},
         "stave 2 bar 3: 3.5 crotchets found, 4 crotchets expected\n1 bar found wrong\n"},
        {"the bass's rest in bar 3 a quaver on the middle line",
         {altofull, {bassrest, "Object 17 [ x 408; y 220; typ=note; p 0; s 1; d 1/8; rest=Y;]"}},
         "0 bars found wrong\n"},
    };
    expectbarchecks("hymn-two-voices-a-stave-alto-short-plain.svq", cases);
}

// Flute and cello with a crotchet upbeat, triplets and grace notes, ending
// on a bar of two crotchets: triplets count as two thirds of their notes,
// grace notes not at all, and the last bar completes the upbeat.
TEST(Svdocbarcheck, TripletsGraceNotesAndTheBarThatCompletesTheUpbeatAreNoFault)
{
    const std::string celloend = "Object 16 [ x 476; y 228; typ=note; p -2; s 3; d 1/2;]";
    const std::vector<Barcase> cases = {
        {"as written", {}, "0 bars found wrong\n"},
        {"the cello's last bar a crotchet", {{celloend, "Object 16 [ x 476; y 228; typ=note; p -2; s 3; d 1/4;]"}},
         "stave 2 bar 5: 1 crotchets found, 3 crotchets expected\n1 bar found wrong\n"},
        {"the flute's first triplet three plain quavers",
         {{"Object 5 [ x 176; y 116; typ=note; p 1; s 3; d 1/8; dm 3/2;]", "Object 5 [ x 176; y 116; typ=note; p 1; s 3; d 1/8;]"},
          {"Object 6 [ x 183; y 112; typ=note; p 2; s 3; d 1/8; dm 3/2;]", "Object 6 [ x 183; y 112; typ=note; p 2; s 3; d 1/8;]"},
          {"Object 7 [ x 190; y 116; typ=note; p 1; s 3; d 1/8; dm 3/2;]", "Object 7 [ x 190; y 116; typ=note; p 1; s 3; d 1/8;]"}},
         "stave 1 bar 2: 3.5 crotchets found, 3 crotchets expected\n1 bar found wrong\n"},
        {"the flute's grace note full size",
         {{"Object 11 [ x 268; y 108; typ=note; p 3; s 3; d 1/8; nsize 1;]", "Object 11 [ x 268; y 108; typ=note; p 3; s 3; d 1/8;]"}},
         "stave 1 bar 3: 3.5 crotchets found, 3 crotchets expected\n1 bar found wrong\n"},
    };
    expectbarchecks("flute-and-cello-upbeat-triplets-grace-notes-plain.svq", cases);
}
