// Note values doubled and halved and the choir reduced to piano, seen from
// outside through svdoc on small score files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {

struct Outcome {
    int exitcode;
    QByteArray out, err;
};

// Runs svdoc and waits up to a minute. A timeout is recorded as a failure but does not stop the
// test, so callers check the exit code themselves.
Outcome run(const QStringList &arguments)
{
    QProcess p;
    p.start(SV_SVDOC, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// The fields of each object of each stave, from the dump.
using Fields = QMap<QString, QString>;
using Score = std::map<int, std::map<int, Fields>>;
// Stave numbers and object numbers are the keys, as the dump gives them. A stave without objects
// is missing from objects, and at() then throws.
struct Dumped {
    Score objects;
    std::map<int, Fields> staves;
};

// Sorts the dump's lines by their words. "stave 1 object 2 top 6" becomes objects[1][2]["top"] =
// "6", and a shorter "stave 5 brace Y" becomes staves[5]["brace"] = "Y". Other lines are passed
// over.
Dumped dump(const QString &file)
{
    const Outcome r = run({"dump", file});
    EXPECT_EQ(r.exitcode, 0) << r.err.toStdString();
    Dumped d;
    for (const QByteArray &raw : r.out.split('\n')) {
        const QStringList w = QString::fromUtf8(raw).split(' ');
        // This test has to come first: an object line would also fit the next one and be stored as
        // a stave field called "object". The words from the sixth on are joined again so that a
        // value with blanks stays whole.
        if (w.size() >= 6 && w[0] == "stave" && w[2] == "object")
            d.objects[w[1].toInt()][w[3].toInt()][w[4]] = w.mid(5).join(' ');
        else if (w.size() >= 4 && w[0] == "stave")
            d.staves[w[1].toInt()][w[2]] = w.mid(3).join(' ');
    }
    return d;
}

// A note or rest as the ear takes it: where, which step, how long.
struct Note {
    int stave, x;
    QString p, d, dots, rest;
    bool operator<(const Note &o) const
    {
        return std::tie(stave, x, p, d, dots, rest) < std::tie(o.stave, o.x, o.p, o.d, o.dots, o.rest);
    }
    // Compares all the fields; std::find and the comparison of whole vectors below rely on it.
    bool operator==(const Note &o) const = default;
};

// Collects notes and rests from stave first to stave last, both included, ordered by stave and
// then by object number. Fields the dump leaves out get their defaults, so a note without "dots"
// equals one with "0".
std::vector<Note> notes(const Dumped &d, int first = 1, int last = 10000)
{
    std::vector<Note> v;
    for (const auto &[s, objects] : d.objects)
        if (s >= first && s <= last)
            for (const auto &[k, f] : objects)
                if (f.value("typ") == "note")
                    v.push_back({s, f.value("x").toInt(), f.value("p"), f.value("d"), f.value("dots", "0"),
                                 f.value("rest", "N")});
    return v;
}

// The tests below name objects in this score by stave and number, so adding or removing an object
// in it shifts what they look at.
const QString timefixture = QStringLiteral(SV_FIXTURES "/six-eight-and-common-time-plain.svq");
const QString choirfixture = QStringLiteral(SV_FIXTURES "/satb-treble-tenor-plain.svq");

// Doubling comes first because halving can lose something: a 1/64 stays 1/64, and doubling it
// afterwards would give 1/32.
TEST(Notevaluessvdoc, HalvingADoubledScoreGivesBackItsNotes)
{
    QTemporaryDir dir;
    const QString doubled = dir.filePath(QStringLiteral("doubled.svq")), back = dir.filePath(QStringLiteral("back.svq"));
    ASSERT_EQ(run({"double", timefixture, doubled}).exitcode, 0);
    ASSERT_EQ(run({"halve", doubled, back}).exitcode, 0);
    const std::vector<Note> original = notes(dump(timefixture)), changed = notes(dump(doubled)),
                             restored = notes(dump(back));
    ASSERT_EQ(original.size(), 13u);
    ASSERT_EQ(changed.size(), original.size());
    // Without this check, two commands that changed nothing would pass as well.
    for (std::size_t i = 0; i < original.size(); ++i) EXPECT_NE(changed[i].d, original[i].d) << i;
    EXPECT_EQ(restored, original);
}

TEST(Notevaluessvdoc, TimeSignaturesAndBeamsFollowTheNoteValues)
{
    QTemporaryDir dir;
    const QString doubled = dir.filePath(QStringLiteral("doubled.svq")), halved = dir.filePath(QStringLiteral("halved.svq"));
    ASSERT_EQ(run({"double", timefixture, doubled}).exitcode, 0);
    ASSERT_EQ(run({"halve", timefixture, halved}).exitcode, 0);
    const Dumped d = dump(doubled), h = dump(halved);
    // The upper figure stays and the lower one follows the notes: 6/8 doubled is 6/4 and halved
    // 6/16. Signs for common and cut time no longer fit, so spec must be empty and the figures
    // stand, 4/4 giving 4/2 or 4/8.
    const struct {
        const Dumped *score;
        int stave, object;
        const char *top, *bot, *spec;
    } signatures[] = {
        {&d, 1, 2, "6", "4", ""}, {&h, 1, 2, "6", "16", ""}, // 6/8
        {&d, 2, 2, "4", "2", ""}, {&h, 2, 2, "4", "8", ""},  // common time, in figures
        {&d, 2, 6, "2", "1", ""}, {&h, 2, 6, "2", "4", ""},  // cut time
    };
    for (const auto &c : signatures) {
        const Fields &f = c.score->objects.at(c.stave).at(c.object);
        EXPECT_EQ(f.value("top"), c.top) << c.stave << "/" << c.object;
        EXPECT_EQ(f.value("bot"), c.bot) << c.stave << "/" << c.object;
        EXPECT_EQ(f.value("spec"), c.spec) << c.stave << "/" << c.object;
    }
    const std::map<int, Fields> &one = d.objects.at(1);
    for (int k : {3, 4, 5}) {
        EXPECT_EQ(one.at(k).value("d"), "1/4") << k;
        EXPECT_FALSE(one.at(k).contains("b_lf") || one.at(k).contains("b_rt")) << "crotchets lose their beams " << k;
    }
    EXPECT_EQ(one.at(8).value("d"), "1/8");
    // Beam fields hold the number of the neighbouring object: 8 points right to 9 and 9 points
    // left to 8.
    EXPECT_EQ(one.at(8).value("b_rt"), "9") << "quavers keep their beams";
    EXPECT_EQ(one.at(9).value("b_lf"), "8");
    EXPECT_EQ(h.objects.at(1).at(13).value("d"), "1/64") << "the shortest value stays";
    EXPECT_EQ(d.objects.at(2).at(7).value("d"), "2") << "a semibreve becomes a breve";
}

TEST(Choirpianosvdoc, ChoralStavesKeepTheirMusicAndThePianoStavesHoldEveryNote)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("reduced.svq"));
    const Outcome r = run({"choirpiano", choirfixture, out});
    ASSERT_EQ(r.exitcode, 0) << r.err.toStdString();
    const Dumped before = dump(choirfixture), after = dump(out);
    // Stave 0 is counted too, then come four choral staves and the piano pair, 5 and 6.
    ASSERT_EQ(after.staves.size(), 7u) << "staves 0..6";
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(after.objects.at(s), before.objects.at(s)) << "choral stave " << s;

    // Every choral note stands on its piano stave at its x with its value;
    // the treble-clef tenor's five positions higher in the bass clef.
    for (const Note &n : notes(before)) {
        // Rests are left out here because those of two voices may merge into one; they are counted
        // further down.
        if (n.rest == "Y") continue;
        const int piano = n.stave <= 2 ? 5 : 6;
        // The same written note lies 12 positions higher in the bass clef than in the treble clef.
        // The tenor sounds an octave, 7 positions, below what is written, which leaves 12 - 7 = 5.
        const QString p = n.stave == 3 ? QString::number(n.p.toInt() + 5) : n.p;
        const std::vector<Note> onpiano = notes(after, piano, piano);
        const Note want{piano, n.x, p, n.d, n.dots, "N"};
        EXPECT_NE(std::find(onpiano.begin(), onpiano.end(), want), onpiano.end())
            << "stave " << n.stave << " x " << n.x;
    }
    // Stems in both directions show that the two voices sharing a stave are still told apart.
    for (int piano : {5, 6}) {
        int upstems = 0, downstems = 0, rests = 0;
        for (const auto &[k, f] : after.objects.at(piano)) {
            if (f.value("typ") != "note") continue;
            if (f.value("rest") == "Y") ++rests;
            else (f.value("s") == "0" ? upstems : downstems) += 1;
        }
        EXPECT_EQ(rests, 1) << "the two voices' rests at one place merged on stave " << piano;
        EXPECT_GT(upstems, 0);
        EXPECT_GT(downstems, 0);
    }
    // Gives the first clef on the stave in object order, or an empty text if there is none, which
    // then fails the comparison.
    const auto clefof = [&](int s) {
        for (const auto &[k, f] : after.objects.at(s))
            if (f.value("typ") == "clef") return f.value("clef");
        return QString();
    };
    EXPECT_EQ(clefof(5), "G");
    EXPECT_EQ(clefof(6), "F");
    EXPECT_EQ(after.staves.at(5).value("brace"), "Y");
    EXPECT_EQ(after.staves.at(4).value("join"), "Y");
    EXPECT_FALSE(after.staves.at(4).contains("pagebreak")) << "the page break moves to the lower piano stave";
    EXPECT_EQ(after.staves.at(6).value("pagebreak"), "Y");
    EXPECT_FALSE(after.staves.at(6).contains("join"));
    EXPECT_FALSE(after.staves.at(4).contains("brackdown")) << "the choir's bracket ends above the piano";
    for (int piano : {5, 6}) EXPECT_FALSE(after.staves.at(piano).contains("bracket")) << piano;
}

// Under every system the piano pair stands close under the choir, not a
// system's gap away from it, and no stave's music runs into that of the
// stave above: the tenor's trill goes below its stem on the upper piano
// stave.
TEST(Choirpianosvdoc, EverySystemsPianoPairStandsCloseUnderItsChoir)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("reduced.svq"));
    const QString trio = QStringLiteral(SV_FIXTURES "/trio-treble-tenor-bass-a-major-trills-grace-plain.svq");
    const Outcome r = run({"choirpiano", trio, out});
    ASSERT_EQ(r.exitcode, 0) << r.err.toStdString();
    const Dumped after = dump(out);
    // Each system has three voices and two piano staves, so 2 x 5 = 10, and stave 0 makes 11.
    ASSERT_EQ(after.staves.size(), 11u) << "two systems of three voices and a piano pair";
    const auto field = [&](int s, const char *name) { return after.staves.at(s).value(name).toInt(); };
    // The piano pairs are 4 and 5, then 9 and 10. Each is measured against the stave just above,
    // so 4 and 9 test the distance to the choir, 5 and 10 the distance within the pair.
    for (int piano : {4, 5, 9, 10}) {
        // The paper between the lowest object of the stave above and the
        // highest of this one; a stave is 32 units high.
        const int gap = field(piano, "miny") - field(piano - 1, "maxy");
        EXPECT_GT(gap, 0) << "stave " << piano << " runs into the stave above";
        EXPECT_LE(gap, 32) << "stave " << piano << " stands far below the stave above";
    }
}

TEST(Choirpianosvdoc, ASystemOfTheWrongSizeIsRefused)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("reduced.svq"));
    const Outcome r = run({"choirpiano", QStringLiteral(SV_FIXTURES "/six-eight-and-common-time-plain.svq"), out});
    EXPECT_NE(r.exitcode, 0);
    EXPECT_TRUE(r.err.contains("There must be 3 or 4 staves in all systems")) << r.err.toStdString();
    // A refusal must come before the output is written, so that no half-made score is left under
    // the requested name.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
