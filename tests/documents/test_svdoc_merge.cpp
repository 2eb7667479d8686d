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
         "stave 1 bar 2: 1 crotchets since the last onset, bar before 4 crotchets\n1 bar found wrong\n"},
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

// The trio's staves, each timed under the system's barlines: the wrong bar is
// named on the stave that holds it, a bar hidden by the other staves' notes
// is found, notes drawn a little out of line are no fault, and a bar wrong
// on every stave is listed once.
TEST(Svdocbarcheck, NamesTheStaveAndBarThatAreWrong)
{
    struct Change {
        std::string from, to;
    };
    struct Case {
        std::string name;
        std::vector<Change> changes;
        std::string output;
    };
    const std::string violabar1 = "Object 6 [ x 260; y 188; typ=note; p 3; s 3; d 1/4;]";
    const std::string violabar2 = "Object 8 [ x 320; y 184; typ=note; p 4; s 3; d 1/2;]";
    const Case cases[] = {
        {"viola's first bar a crotchet long",
         {{violabar1, "Object 6 [ x 260; y 188; typ=note; p 3; s 3; d 1/2;]"}},
         "stave 2 bar 1: 2 crotchets since the last onset, bar before 3 crotchets\n1 bar found wrong\n"},
        {"viola's second bar a crotchet long",
         {{violabar2, "Object 8 [ x 320; y 184; typ=note; p 4; s 3; d 1/2; dots 1;]"}},
         "stave 2 bar 2: 1 crotchets since the last onset, bar before 3 crotchets\n1 bar found wrong\n"},
        {"viola's second bar a crotchet short",
         {{violabar2, "Object 8 [ x 320; y 184; typ=note; p 4; s 3; d 1/4;]"}},
         "stave 2 bar 2: 1 crotchets since the last onset, bar before 3 crotchets\n1 bar found wrong\n"},
        {"viola's third beat drawn before the violin's", {{"Object 6 [ x 260; y 188;", "Object 6 [ x 240; y 188;"}},
         "0 bars found wrong\n"},
        {"every stave's second bar a crotchet long",
         {{"Object 14 [ x 460; y 88; typ=note; p 3; s 3; d 1/4;]", "Object 14 [ x 460; y 88; typ=note; p 3; s 3; d 1/2;]"},
          {"Object 9 [ x 460; y 180; typ=note; p 5; s 3; d 1/4;]", "Object 9 [ x 460; y 180; typ=note; p 5; s 3; d 1/2;]"},
          {"Object 8 [ x 460; y 308; typ=note; p -2; s 3; d 1/4;]", "Object 8 [ x 460; y 308; typ=note; p -2; s 3; d 1/2;]"}},
         "stave 1 bar 2: 2 crotchets since the last onset, bar before 3 crotchets\n1 bar found wrong\n"},
    };
    QTemporaryDir dir;
    const std::string trio = documenttest::readfile(fixture("trio-treble-alto-bass-d-major-plain.svq"));
    for (const Case &c : cases) {
        std::string text = trio;
        for (const Change &change : c.changes) {
            const size_t at = text.find(change.from);
            ASSERT_NE(at, std::string::npos) << c.name << ": " << change.from;
            text.replace(at, change.from.size(), change.to);
        }
        const std::string file = dir.path().toStdString() + "/trio.svq";
        documenttest::writefile(file, text);
        const Svdocrun r = svdoc({"barcheck", QString::fromStdString(file)});
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_EQ(r.out, c.output) << c.name;
    }
}
