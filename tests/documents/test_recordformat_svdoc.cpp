#include "../support/scoretest.h"
#include "documenttest.h"
#include "documents/openscore.h"
#include "layout/mergescore.h"
#include "documents/scorewriter.h"
#include "documents/recordformat.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
using SvdocRecord = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

struct Outcome {
    int exitcode;
    QByteArray out, err;
};

Outcome svdoc(const QStringList &arguments)
{
    QProcess p;
    p.start(SV_SVDOC, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray bytesof(const std::vector<uint8_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
}

void writefile(const QString &name, const QByteArray &bytes)
{
    documenttest::writefile(name.toStdString(), bytes.toStdString());
}

// A score that uses what the format keeps, in the form a reader leaves it
// (stored line counts, positions of accidentals that match their height).
void buildscore(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::Tscore &score = doc.score;
    resetscore(doc, session);
    resetrecordformat();
    Tstaverecord *zero = createstavezero(score);
    zero->lines = 5;
    for (int s = 1; s <= 3; ++s) {
        Tstaverecord *st = appendstave(score);
        st->sy = 120 * s;
        st->miny = st->sy - 40;
        st->maxy = st->sy + 40;
        st->maxx = 800;
        st->lines = s == 2 ? 1 : 5;
        st->size = s == 3;
        st->join = s < 3;
        st->brace = s == 1;
        st->pagen = 1;
        st->midiU = st->midiD = uint8_t(s * 10);
        int k = 0;
        auto add = [&](uint8_t kind) -> Tobjectrecord & {
            Tobjectrecord &o = st->objects[++k];
            initobjectkind(o, kind);
            o.x = int16_t(40 * k);
            o.y = st->sy;
            st->nobj = uint8_t(k);
            return o;
        };
        add(okclef).clef.clef = uint8_t(s - 1);
        Tobjectrecord &n = add(oknote);
        n.note.p = 2;
        n.note.s = 1;
        n.note.dots = 1;
        Tobjectrecord &a = add(okaccidental);
        a.y = st->sy - 10;
        // Ten pixels up: 4 half spacings on the small stave, 2.5 (even: 2) on the others.
        a.acc.ap = s == 3 ? 4 : 2;
        a.acc.atyp = 1;
        Tobjectrecord &t = add(oktext);
        t.text.font = uint8_t(s == 2 ? 2 : 1);
        t.text.text = "cresc.";
        Tobjectrecord &l = add(okline);
        l.line.seg = 3;
        l.line.gap = 4;
        l.line.relx = 200;
        add(okbarline).barline.btyp = 2;
    }
    score.scoreoptions.patch = 1;
    score.scoreoptions.tempo = 72;
    scoreangle = 3;
    setstavescale(score, 0.25);
    score.pagesetup.width = 8.5;
    score.pagesetup.height = 11;
    score.scorefonts[0] = score.scoreoptions.scorefont = {true, "Times New Roman", 12, 0, 0, 1};
    score.scorefonts[1] = {true, "Arial", 10, fontitalic, 0x00FF0000, 1};
    score.scorefonts[2] = {true, "Courier New", 9, fontbold, 0, 1};
}

TEST_F(SvdocRecord, LegacyCommandKeepsEveryFieldOfARecordFile)
{
    buildscore(doc, session);
    const QByteArray in = bytesof(buildlegacyscore(score, {.first = 0, .last = 3, .fontsinuse = 2, .screenppi = 96, .ghb = 1}));
    resetscore(doc, session);
    QTemporaryDir dir;
    writefile(dir.filePath("in.svq"), in);

    // Reading tidies the score as opening it does (extents, barlines only on
    // a system's first stave); a tidied file then comes back byte for byte.
    const Outcome r = svdoc({"legacy", dir.filePath("in.svq"), dir.filePath("out.svq")});
    ASSERT_EQ(r.exitcode, 0) << r.err.toStdString();
    QFile out(dir.filePath("out.svq"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray tidied = out.readAll();
    EXPECT_EQ(tidied.left(2 * 22), in.left(2 * 22));
    ASSERT_EQ(svdoc({"legacy", dir.filePath("out.svq"), dir.filePath("out2.svq")}).exitcode, 0);
    QFile out2(dir.filePath("out2.svq"));
    ASSERT_TRUE(out2.open(QIODevice::ReadOnly));
    EXPECT_EQ(out2.readAll(), tidied);

    // The record file also goes through the tagged writer and dumps.
    const Outcome dump = svdoc({"dump", dir.filePath("in.svq")});
    ASSERT_EQ(dump.exitcode, 0) << dump.err.toStdString();
    EXPECT_TRUE(dump.out.contains("stave 3 object 5")) << dump.out.toStdString();
    const Outcome save = svdoc({"save", "--plain", dir.filePath("in.svq"), dir.filePath("tagged.svq")});
    ASSERT_EQ(save.exitcode, 0) << save.err.toStdString();
    const Outcome back = svdoc({"legacy", dir.filePath("tagged.svq"), dir.filePath("again.svq")});
    ASSERT_EQ(back.exitcode, 0) << back.err.toStdString();
}

TEST_F(SvdocRecord, RefusedRecordFileExitsWithTheMessage)
{
    QTemporaryDir dir;
    QByteArray old(2 * 22, '\0');
    old[1] = 0x76;
    old[2] = 0x53;
    old[4] = 'B';
    old[8] = char(299 & 255);
    old[9] = char(299 >> 8);
    writefile(dir.filePath("old.svq"), old);
    const Outcome r = svdoc({"legacy", dir.filePath("old.svq"), dir.filePath("out.svq")});
    EXPECT_NE(r.exitcode, 0);
    EXPECT_TRUE(r.err.contains("Cannot load NoteWorthy files into this program.")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.svq")));

    // A file that ends inside a record is refused by the file check.
    QByteArray cutshort = old.left(30);
    cutshort[8] = char(801 & 255);
    cutshort[9] = char(801 >> 8);
    writefile(dir.filePath("short.svq"), cutshort);
    const Outcome cut = svdoc({"dump", dir.filePath("short.svq")});
    EXPECT_NE(cut.exitcode, 0);
    EXPECT_TRUE(cut.err.contains("File is not a valid Scorevane file: ")) << cut.err.toStdString();

    // One that ends before the stave records its header announces.
    QByteArray nostaves = old;
    nostaves[0] = 1;
    nostaves[8] = char(801 & 255);
    nostaves[9] = char(801 >> 8);
    writefile(dir.filePath("nostaves.svq"), nostaves);
    const Outcome missing = svdoc({"dump", dir.filePath("nostaves.svq")});
    EXPECT_NE(missing.exitcode, 0);
    EXPECT_TRUE(missing.err.contains("File is incomplete at line 2")) << missing.err.toStdString();
}

// The record files of the fixtures: those kept as record files, and the
// tagged ones as svdoc legacy writes them.
std::vector<std::pair<QString, QByteArray>> recordfixtures(const QTemporaryDir &dir)
{
    std::vector<std::pair<QString, QByteArray>> files;
    const QDir fixtures(QStringLiteral(SV_FIXTURES));
    for (const QString &name : fixtures.entryList({QStringLiteral("*.svq")}, QDir::Files, QDir::Name)) {
        QString path = fixtures.filePath(name);
        // Those made to be refused are left out.
        if (!name.startsWith(QLatin1String("record-"))) {
            const QString out = dir.filePath(name);
            if (svdoc({"legacy", path, out}).exitcode != 0) continue;
            path = out;
        } else if (svdoc({"open", path}).exitcode != 0) {
            continue;
        }
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        files.emplace_back(name, f.readAll());
    }
    // Voice and piano with nothing on the staves: each stave writes its
    // index-0 record alone, so a cut between staves leaves every count met.
    QFile plain(fixtures.filePath(QStringLiteral("voice-and-piano-key-change-plain.svq")));
    EXPECT_TRUE(plain.open(QIODevice::ReadOnly));
    QByteArray emptied;
    for (const QByteArray &line : plain.readAll().split('\n'))
        if (!line.startsWith("Object ")) emptied += (line.trimmed().startsWith("nobj ") ? QByteArray(" nobj 0;") : line) + '\n';
    const QString empty = dir.filePath(QStringLiteral("voice-and-piano-empty-staves-plain.svq"));
    QFile out(empty);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(emptied) == emptied.size());
    out.close();
    EXPECT_EQ(svdoc({"legacy", empty, empty + QStringLiteral(".record")}).exitcode, 0);
    QFile record(empty + QStringLiteral(".record"));
    EXPECT_TRUE(record.open(QIODevice::ReadOnly));
    files.emplace_back(QFileInfo(empty).fileName(), record.readAll());
    return files;
}

// Whether a box said the text.
bool said(const documenttest::Scriptedboxes &boxes, const std::string &text)
{
    for (const Tmessagerequest &m : boxes.shown)
        if (m.text.find(text) != std::string::npos) return true;
    return false;
}

// A record file cut at any record boundary is refused as a cut tagged
// document is, never opened with what was cut away missing; merged into a
// score, it is refused too and the score stays as it was.
using RecordCuts = documenttest::Cleanscore;

TEST_F(RecordCuts, EveryCutAtARecordBoundaryIsRefused)
{
    QTemporaryDir dir;
    const auto files = recordfixtures(dir);
    ASSERT_GT(files.size(), size_t(20));
    const std::string cut = dir.filePath("cut.svq").toStdString(), base = dir.filePath("base.svq").toStdString();
    std::vector<std::string> wrong;
    for (const auto &[name, whole] : files) {
        ASSERT_EQ(whole.size() % 22, 0) << name.toStdString();
        documenttest::writefile(base, whole.toStdString());
        for (qsizetype records = 0; records * 22 < whole.size(); ++records) {
            const std::string where = name.toStdString() + " at record " + std::to_string(records);
            const std::string incomplete = "File is incomplete at line " + std::to_string(records);
            documenttest::writefile(cut, whole.left(records * 22).toStdString());
            reset();
            documenttest::Scriptedboxes boxes;
            installuihooks(&boxes);
            if (readscorefile(doc, session, cut, false).ok) wrong.push_back(where + ": opened");
            else if (records > 0 && !said(boxes, incomplete)) wrong.push_back(where + ": not said");

            reset();
            boxes.shown.clear();
            installuihooks(&boxes);
            const bool opened = readscorefile(doc, session, base, false).ok;
            const uint16_t staves = score.stavecount;
            bool merged = false;
            if (opened) mergescorefile(doc, session, staves, cut, merged);
            if (!opened || merged || score.stavecount != staves) wrong.push_back(where + ": merged");
            else if (records > 0 && !said(boxes, incomplete) && !said(boxes, "File read error in ") &&
                     !said(boxes, "File has impossible size"))
                wrong.push_back(where + ": merge not said");
            installuihooks(nullptr);
        }
        reset();
        documenttest::Scriptedboxes boxes;
        installuihooks(&boxes);
        EXPECT_TRUE(readscorefile(doc, session, base, false).ok) << name.toStdString();
        installuihooks(nullptr);
    }
    reset();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " cuts, first " << wrong.front();
}

} // namespace
