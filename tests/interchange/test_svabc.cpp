// The svabc driver: a tune book in, score files out, one line per tune.
#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct Toolrun {
    int code = -1;
    std::string out, err;
};

Toolrun run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    Toolrun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

Toolrun svabc(const QStringList &arguments)
{
    return run(QStringLiteral(SV_SVABC), arguments);
}

const QString fixture = QStringLiteral(SV_FIXTURES "/abc-reel-endings-chords-tuplets.abc");

TEST(Svabc, ConvertsATuneIntoAScoreFile)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/reel.svq";
    const Toolrun r = svabc({fixture, out, "--tune", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The second line opens in 4/4: its [M:3/4] comes later and shows no
    // time signature at the line's start.
    EXPECT_EQ(r.out, "1\tThe Test Reel\t2 staves\t75 objects\n");
    // What it writes is the score the editor opened, tidied and saved.
    sv::resetscore();
    sv::resetfonttable();
    sv::resetreadwrite();
    ASSERT_TRUE(sv::readscorefile(out.toStdString(), false).ok);
    ASSERT_EQ(sv::stavecount, 2);
    EXPECT_EQ(sv::staves[1]->objects[2].keysig.ks, 2);   // K:D
    EXPECT_EQ(sv::staves[2]->objects[2].keysig.ks, -3);  // K:Bb mix
    sv::resetscore();
}

TEST(Svabc, ConvertsEveryTuneOfABookAndRefusesBadInput)
{
    QTemporaryDir dir;
    const QString book = dir.path() + "/book.abc";
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("% a book\nX:1\nT:One\nK:C\nCDEF|\n\nX:2\nT:Two\nK:D#\nabc|\n\nX:3\nT:Three\nK:G\n% no music\n");
    f.close();
    const Toolrun r = svabc({book, dir.path() + "/out"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "1\tOne\t1 staves\t9 objects\n"
                     "2\tTwo\t1 staves\t8 objects\n"
                     "3\tThree\trefused: This tune has no line of music: there is nothing to convert.\n");
    EXPECT_NE(r.err.find("K:D# : key not supported"), std::string::npos);
    EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files).size(), 2);

    EXPECT_EQ(svabc({dir.path() + "/missing.abc", dir.path() + "/x.svq"}).code, 2);
    EXPECT_EQ(svabc({book}).code, 64);
    EXPECT_EQ(svabc({book, dir.path() + "/x.svq", "--tune", "9"}).code, 1);
}

TEST(Svabc, ItsScoreSurvivesEveryLaterOpening)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/reel.svq";
    ASSERT_EQ(svabc({fixture, out, "--tune", "1"}).code, 0);
    QFile original(out);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    const struct {
        QString program;
        QStringList arguments;
    } runs[] = {
        {SV_SVRENDER, {out, dir.path() + "/page.png"}},
        {SV_SVRENDER, {out, dir.path() + "/page.png", "--print"}},
        {SV_SVPDF, {out, dir.path() + "/score.pdf"}},
        {SV_SVDOC, {"open", out}},
        {SV_SVDOC, {"open", out}},
        {SV_SVPDF, {out, dir.path() + "/score.pdf"}},
    };
    for (const auto &r : runs) {
        const Toolrun done = run(r.program, r.arguments);
        EXPECT_EQ(done.code, 0) << r.program.toStdString() << ": " << done.err;
        QFile again(out);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly)) << "gone after " << r.program.toStdString();
        EXPECT_EQ(again.readAll(), bytes) << "changed by " << r.program.toStdString();
    }
}

// Pitches and lengths of every stave, in order.
std::vector<std::vector<std::string>> notesbystave(const QString &path)
{
    sv::resetscore();
    sv::resetfonttable();
    sv::resetrecordformat();
    sv::resetreadwrite();
    EXPECT_TRUE(sv::readscorefile(path.toStdString(), false).ok) << path.toStdString();
    std::vector<std::vector<std::string>> out;
    for (int s = 1; s <= sv::stavecount; ++s) {
        out.emplace_back();
        const sv::Tstaverecord &r = *sv::staves[s];
        for (int k = 1; k <= r.nobj; ++k) {
            const sv::Tobjectrecord &o = r.objects[k];
            if (o.typ != sv::oknote) continue;
            const sv::Tnotedata &n = o.note;
            out.back().push_back((n.rest ? "rest" : std::to_string(n.p)) + "/" + std::to_string(n.d) + "." +
                                 std::to_string(n.dots) + "/" + std::to_string(n.dm & 0xFF) + ":" +
                                 std::to_string(n.dm >> 8));
        }
    }
    sv::resetscore();
    return out;
}

TEST(Svabc, ExportedTunesPassTheAbcToolsAndComeBackWithTheSameNotes)
{
    const QString abc2midi = QStandardPaths::findExecutable(QStringLiteral("abc2midi"));
    const QString abcm2ps = QStandardPaths::findExecutable(QStringLiteral("abcm2ps"));
    QTemporaryDir dir;
    const QStringList tunes = QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("abc-*.abc")}, QDir::Files);
    ASSERT_FALSE(tunes.isEmpty());
    for (const QString &name : tunes) {
        SCOPED_TRACE(name.toStdString());
        const QString score = dir.path() + "/" + name + ".svq", exported = dir.path() + "/" + name + ".out.abc",
                      back = dir.path() + "/" + name + ".back.svq";
        ASSERT_EQ(svabc({QStringLiteral(SV_FIXTURES "/") + name, score}).code, 0);
        const Toolrun out = svabc({QStringLiteral("--export"), score, exported});
        ASSERT_EQ(out.code, 0) << out.err;
        QFile text(exported);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QByteArray bytes = text.readAll();
        EXPECT_TRUE(bytes.startsWith("X:0\r\n")) << bytes.toStdString();
        if (!abc2midi.isEmpty()) {
            const Toolrun midi = run(abc2midi, {exported, QStringLiteral("-o"), dir.path() + "/" + name + ".mid"});
            EXPECT_EQ(midi.code, 0) << midi.out << midi.err;
            EXPECT_EQ(QString::fromStdString(midi.out + midi.err).indexOf(QStringLiteral("rror")), -1)
                << midi.out << midi.err;
            EXPECT_EQ(QString::fromStdString(midi.out + midi.err).indexOf(QStringLiteral("Warning")), -1)
                << midi.out << midi.err;
        }
        if (!abcm2ps.isEmpty()) {
            const Toolrun ps = run(abcm2ps, {exported, QStringLiteral("-O"), dir.path() + "/" + name + ".ps"});
            EXPECT_EQ(ps.code, 0) << ps.err;
            EXPECT_EQ(QString::fromStdString(ps.out + ps.err).indexOf(QStringLiteral("rror")), -1) << ps.err;
        }
        ASSERT_EQ(svabc({exported, back}).code, 0);
        EXPECT_EQ(notesbystave(back), notesbystave(score));
    }
    EXPECT_EQ(svabc({QStringLiteral("--export"), dir.path() + "/missing.svq", dir.path() + "/x.abc"}).code, 2);
    EXPECT_EQ(svabc({QStringLiteral("--export"), dir.path() + "/x.svq"}).code, 64);
}

} // namespace
