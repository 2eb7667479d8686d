// The svabc driver: a tune book in, score files out, one line per tune.
#include "../support/scoretest.h"
#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documents/recordformat.h"
#include "model/common.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/undo.h"
#include "playback/performance.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {
using Svabc = svtest::Scoretest;
} // namespace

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

TEST_F(Svabc, ConvertsATuneIntoAScoreFile)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/reel.svq";
    const Toolrun r = svabc({fixture, out, "--tune", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The second line opens in 4/4: its [M:3/4] comes later and shows no
    // time signature at the line's start.
    EXPECT_EQ(r.out, "1\tThe Test Reel\t2 staves\t75 objects\n");
    // What it writes is the score the editor opened, tidied and saved.
    sv::resetscore(doc, session);
    sv::resetfonttable();
    sv::resetscramble();
    ASSERT_TRUE(sv::readscorefile(doc, session, out.toStdString(), false).ok);
    ASSERT_EQ(score.stavecount, 2);
    EXPECT_EQ(score.staves[1]->objects[2].keysig.ks, 2);   // K:D
    EXPECT_EQ(score.staves[2]->objects[2].keysig.ks, -3);  // K:Bb mix
    sv::resetscore(doc, session);
}

TEST_F(Svabc, ConvertsEveryTuneOfABookAndRefusesBadInput)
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
                     "3\tThree\trefused: This tune has no line of music: there is nothing to convert. "
                     "No line of notes follows the key field (K:) on line 3.\n");
    EXPECT_NE(r.err.find("K:D# : key not supported"), std::string::npos);
    EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files).size(), 2);

    EXPECT_EQ(svabc({dir.path() + "/missing.abc", dir.path() + "/x.svq"}).code, 2);
    EXPECT_EQ(svabc({book}).code, 64);
    EXPECT_EQ(svabc({book, dir.path() + "/x.svq", "--tune", "9"}).code, 1);
}

TEST_F(Svabc, ATuneWithoutAnXLineIsConvertedAsOneWithIt)
{
    QTemporaryDir dir;
    const auto converted = [&](const QByteArray &head) {
        const QString book = dir.path() + "/book.abc";
        QFile f(book);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(head + "T:Alone\nM:3/4\nK:G\nGAB cde|d2 B2 G2|\n");
        f.close();
        const Toolrun r = svabc({book, dir.path() + "/tune.svq"});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    };
    const std::string without = converted(""), with = converted("X:0\n");
    EXPECT_NE(without.find("\tAlone\t1 staves\t"), std::string::npos) << without;
    EXPECT_EQ(without, with);
}

TEST_F(Svabc, ItsScoreSurvivesEveryLaterOpening)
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
std::vector<std::vector<std::string>> notesbystave(sv::Tdocument &doc, sv::Tsession &session, const QString &path)
{
    sv::resetscore(doc, session);
    sv::resetfonttable();
    sv::resetrecordformat();
    sv::resetscramble();
    EXPECT_TRUE(sv::readscorefile(doc, session, path.toStdString(), false).ok) << path.toStdString();
    const sv::Tscore &score = doc.score;
    std::vector<std::vector<std::string>> out;
    for (int s = 1; s <= score.stavecount; ++s) {
        out.emplace_back();
        const sv::Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k) {
            const sv::Tobjectrecord &o = r.objects[k];
            if (o.typ != sv::oknote) continue;
            const sv::Tnotedata &n = o.note;
            out.back().push_back((n.rest ? "rest" : std::to_string(n.p)) + "/" + std::to_string(n.d) + "." +
                                 std::to_string(n.dots) + "/" + std::to_string(n.dm & 0xFF) + ":" +
                                 std::to_string(n.dm >> 8));
        }
    }
    sv::resetscore(doc, session);
    return out;
}

// abc2midi's warnings, without the places they name.
std::multiset<std::string> warnings(const std::string &output)
{
    std::multiset<std::string> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Warning", 0) == 0) out.insert(line.substr(std::min(line.size(), line.find(" : "))));
    return out;
}

// The score svabc makes of a one-tune book, opened as the editor opens it.
bool convertedscore(sv::Tdocument &doc, sv::Tsession &session, const QTemporaryDir &dir, const QByteArray &tune)
{
    const QString book = dir.path() + "/tune.abc", out = dir.path() + "/tune.svq";
    QFile f(book);
    if (!f.open(QIODevice::WriteOnly) || f.write(tune) != tune.size()) return false;
    f.close();
    const Toolrun r = svabc({book, out});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    sv::resetscore(doc, session);
    sv::resetfonttable();
    sv::resetrecordformat();
    sv::resetscramble();
    return r.code == 0 && sv::readscorefile(doc, session, out.toStdString(), false).ok;
}

// Objects of one kind on every stave, in order, each as a number.
std::vector<int> everyobject(const sv::Tscore &score, uint8_t kind, int (*of)(const sv::Tobjectrecord &))
{
    std::vector<int> out;
    for (int s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == kind) out.push_back(of(score.staves[s]->objects[k]));
    return out;
}

// Every text, simple or full (opening makes titles full texts).
std::vector<std::string> everytext(const sv::Tscore &score)
{
    std::vector<std::string> out;
    for (int s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const sv::Tobjectrecord &o = score.staves[s]->objects[k];
            if (o.typ == sv::oktext) out.emplace_back(o.text.text.view());
            if (o.typ == sv::okfulltext) out.emplace_back(o.ftext.fstr.view());
        }
    return out;
}

TEST_F(Svabc, EveryNoteOfALineIsReadAndNothingElse)
{
    const auto pitch = [](const sv::Tobjectrecord &o) { return o.note.rest ? 99 : int(o.note.p); };
    const auto symbol = [](const sv::Tobjectrecord &o) { return int(o.sy); };
    const struct {
        const char *music;
        std::vector<int> pitches, symbols;
    } cases[] = {
        // P is an upper mordent on G: the rest of the line is music.
        {"A PG c d e f g2|", {-1, -2, 1, 2, 3, 4, 5}, {129}},
        // A field the import does not take is no music.
        {"CDEF|[I:setbarnb 10] GABc|", {-6, -5, -4, -3, -2, -1, 0, 1}, {}},
        {"CD [r:remark] EF|", {-6, -5, -4, -3}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        QTemporaryDir dir;
        ASSERT_TRUE(convertedscore(doc, session, dir, QByteArray("X:1\nT:Line\nM:4/4\nL:1/8\nK:C\n") + c.music + "\n"));
        EXPECT_EQ(everyobject(score, sv::oknote, pitch), c.pitches);
        EXPECT_EQ(everyobject(score, sv::oksymbol, symbol), c.symbols);
    }
    sv::resetscore(doc, session);
}

TEST_F(Svabc, BarlinesEndingsAndComposersAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(convertedscore(doc, session, dir, "X:1\nT:Endings\nC:Trad.\nC:Arr. Ann\nM:2/4\nL:1/8\nK:G\n"
                                    "|:\"G\"AB cd|[1 \"D\"ef ga:|[2 \"G\"gf ed|]\n"));
    // A single barline before the first ending.
    EXPECT_EQ(everyobject(score, sv::okbarline, [](const sv::Tobjectrecord &o) { return int(o.barline.btyp); }),
              (std::vector<int>{2, 0, 3, 5}));
    const std::vector<std::string> texts = everytext(score);
    for (const char *composer : {"Trad.", "Arr. Ann"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), composer), texts.end()) << composer;
    sv::resetscore(doc, session);
}

TEST_F(Svabc, ATitleInUtf8IsReadAsUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(convertedscore(doc, session, dir, "X:1\nT:Caf\xC3\xA9 No\xC3\xABl\nK:C\nCDEF|\n"));
    const std::vector<std::string> texts = everytext(score);
    // In the score's character set, never a letter for each byte.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Caf\xE9 No\xEBl"), texts.end());
    sv::resetscore(doc, session);
}

// A book is read as UTF-8 only when all of it is: a byte of Windows-1252
// far into it makes the whole book Windows-1252, and a long UTF-8 book
// stays UTF-8 whatever its line lengths.
TEST_F(Svabc, ABookIsUtf8OnlyWhenAllOfItIs)
{
    // Long lines of two-byte letters, each letter at an odd byte of its line.
    QByteArray opening;
    for (int n = 0; n < 3; ++n) opening += "%" + QByteArray("\xC3\xA9").repeated(20000 + n) + "\n";
    const struct {
        QByteArray title;
        const char *shown;
    } cases[] = {
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"Caf\xE9", "Caf\xC3\xA9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QTemporaryDir dir;
        const QString book = dir.path() + "/book.abc";
        QFile f(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(opening + "X:1\nT:" + c.title + "\nK:C\nCDEF|\n");
        f.close();
        const Toolrun r = svabc({book, dir.path() + "/out"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, std::string("1\t") + c.shown + "\t1 staves\t9 objects\n");
    }
}

TEST_F(Svabc, ExportedTunesPassTheAbcToolsAndComeBackWithTheSameNotes)
{
    const QString abc2midi = QStandardPaths::findExecutable(QStringLiteral("abc2midi"));
    const QString abcm2ps = QStandardPaths::findExecutable(QStringLiteral("abcm2ps"));
    QTemporaryDir dir;
    const QStringList tunes = QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("abc-*.abc")}, QDir::Files);
    ASSERT_FALSE(tunes.isEmpty());
    for (const QString &name : tunes) {
        SCOPED_TRACE(name.toStdString());
        const QString svq = dir.path() + "/" + name + ".svq", exported = dir.path() + "/" + name + ".out.abc",
                      back = dir.path() + "/" + name + ".back.svq";
        ASSERT_EQ(svabc({QStringLiteral(SV_FIXTURES "/") + name, svq}).code, 0);
        const Toolrun out = svabc({QStringLiteral("--export"), svq, exported});
        ASSERT_EQ(out.code, 0) << out.err;
        QFile text(exported);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QByteArray bytes = text.readAll();
        EXPECT_TRUE(bytes.startsWith("X:1\r\n")) << bytes.toStdString();
        if (!abc2midi.isEmpty()) {
            const Toolrun midi = run(abc2midi, {exported, QStringLiteral("-o"), dir.path() + "/" + name + ".mid"});
            EXPECT_EQ(midi.code, 0) << midi.out << midi.err;
            EXPECT_EQ(QString::fromStdString(midi.out + midi.err).indexOf(QStringLiteral("rror")), -1)
                << midi.out << midi.err;
            // No warning the tune itself does not draw (abc2midi counts a fermata in the bar's length).
            const Toolrun original = run(abc2midi, {QStringLiteral(SV_FIXTURES "/") + name, QStringLiteral("-o"),
                                                    dir.path() + "/" + name + ".original.mid"});
            EXPECT_EQ(warnings(midi.out + midi.err), warnings(original.out + original.err)) << midi.out << midi.err;
        }
        if (!abcm2ps.isEmpty()) {
            const Toolrun ps = run(abcm2ps, {exported, QStringLiteral("-O"), dir.path() + "/" + name + ".ps"});
            EXPECT_EQ(ps.code, 0) << ps.err;
            EXPECT_EQ(QString::fromStdString(ps.out + ps.err).indexOf(QStringLiteral("rror")), -1) << ps.err;
        }
        ASSERT_EQ(svabc({exported, back}).code, 0);
        EXPECT_EQ(notesbystave(doc, session, back), notesbystave(doc, session, svq));
    }
    EXPECT_EQ(svabc({QStringLiteral("--export"), dir.path() + "/missing.svq", dir.path() + "/x.abc"}).code, 2);
    EXPECT_EQ(svabc({QStringLiteral("--export"), dir.path() + "/x.svq"}).code, 64);
}

} // namespace

namespace {

// A note as a MIDI file plays it: onset and length in 480ths of a crotchet
// (length -1 for a drum), pitch in quarter tones (twice the key, plus the
// bend of its channel). For the score's notes, what the performance says of
// each: its role, and the written note's length and pitch.
struct Tplayed {
    int onset, pitch, length;
    int key = 0, track = 0;
    uint8_t role = sv::nrplain;
    int written = -1, writtenpitch = 0;
    int stave = 0, object = 0;
    int part = 0;  // 1 the lower part of a stave of two
    bool tied = false;  // tied on to a later note
};

// The notes of a MIDI file by midicsv, abc2midi's accompaniment of chord
// names left out (a pattern of its own).
std::vector<Tplayed> playednotes(const QString &midicsv, const QString &file)
{
    const Toolrun csv = run(midicsv, {file});
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv.out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream cellsin(line);
        for (std::string cell; std::getline(cellsin, cell, ',');) {
            cell.erase(0, cell.find_first_not_of(' '));
            cells.push_back(cell);
        }
        if (cells.size() >= 3) rows.push_back(cells);
    }
    int division = 480;
    std::set<int> accompaniment;
    for (const auto &r : rows) {
        if (r[2] == "Header" && r.size() >= 6) division = std::stoi(r[5]);
        if (r[2] == "Text_t" && r.size() >= 4 && r[3].find("gchord") != std::string::npos)
            accompaniment.insert(std::stoi(r[0]));
    }
    std::map<std::tuple<int, int, int>, std::vector<std::pair<int, int>>> sounding;
    std::map<std::pair<int, int>, int> bend;
    std::vector<Tplayed> out;
    for (const auto &r : rows) {
        if (r[2] == "Pitch_bend_c" && r.size() >= 5) bend[{std::stoi(r[0]), std::stoi(r[3])}] = std::stoi(r[4]);
        if ((r[2] != "Note_on_c" && r[2] != "Note_off_c") || r.size() < 6) continue;
        const int track = std::stoi(r[0]), channel = std::stoi(r[3]), time = std::stoi(r[1]), key = std::stoi(r[4]);
        if (accompaniment.count(track)) continue;
        // A drum is struck, not held: the performance ends none, so its length does not count.
        if (channel == 9) {
            if (r[2] == "Note_on_c" && std::stoi(r[5]) > 0) out.push_back({time * 480 / division, 2 * key, -1, key, track});
            continue;
        }
        auto &on = sounding[{track, channel, key}];
        if (r[2] == "Note_on_c" && std::stoi(r[5]) > 0) {
            const auto b = bend.find({track, channel});
            const int quarters = b == bend.end() ? 0 : int(std::lround((b->second - 8192) / 2048.0));
            on.push_back({time, 2 * key + quarters});
        } else if (!on.empty()) {
            const int start = on.front().first * 480 / division;
            out.push_back({start, on.front().second, time * 480 / division - start, key, track});
            on.erase(on.begin());
        }
    }
    std::sort(out.begin(), out.end(), [](const Tplayed &a, const Tplayed &b) {
        return std::tie(a.onset, a.pitch) < std::tie(b.onset, b.pitch);
    });
    return out;
}

// abc2midi starts a chord's notes 10 ticks apart, all ending together: they
// count from the chord's start.
void joinchords(std::vector<Tplayed> &notes)
{
    struct Tlast {
        int onset, start, end;
    };
    std::map<int, Tlast> last;
    for (Tplayed &n : notes) {
        if (n.length < 0) continue;
        const int end = n.onset + n.length;
        const auto l = last.find(n.track);
        int start = n.onset;
        if (l != last.end() && std::abs(n.onset - l->second.onset - 10) <= 1 && std::abs(end - l->second.end) <= 1)
            start = l->second.start;
        last[n.track] = {n.onset, start, end};
        n.onset = start;
        n.length = end - start;
    }
}

// The score as its performance plays it, built as svmidi builds it, with
// each note's role; false when the score is not played.
bool scoreperformance(sv::Tdocument &doc, sv::Tsession &session, const QString &file, const QString &midicsv, const QString &midi, std::vector<Tplayed> &all)
{
    svtest::Scriptedhooks hooks;
    sv::resetscore(doc, session);
    sv::resetscramble();
    if (!sv::readscorefile(doc, session, file.toStdString(), false).ok) return false;
    sv::undoclose(doc.journal);
    sv::Tscore &score = doc.score;
    // The score as File > Export > MIDI plays it.
    sv::Tperformance made;
    if (!sv::buildmidiwithoutundo(score, midi.toStdString(), sv::wholescoremidioptions(score), made)) return false;
    all = playednotes(midicsv, midi);
    // A historical temperament is how the score is tuned, not what it says:
    // its notes count by their keys.
    if (score.scoreoptions.temperament != 0 && score.scoreoptions.temperament != 5)
        for (Tplayed &n : all) n.pitch = 2 * n.key;
    std::vector<const sv::Tperformanceevent *> ons;
    for (const sv::Tperformanceevent &p : made.events)
        if (p.kind == sv::pknoteon && !p.percussion) ons.push_back(&p);
    if (ons.empty() || all.empty()) return true;
    double first = ons.front()->time;
    for (const sv::Tperformanceevent *p : ons) first = std::min(first, p->time);
    int firstplayed = all.front().onset;
    std::vector<bool> used(ons.size(), false);
    for (Tplayed &n : all) {
        if (n.length < 0) continue;
        for (size_t i = 0; i < ons.size(); ++i) {
            const sv::Tperformanceevent &p = *ons[i];
            if (used[i] || p.data1 != n.key || p.track != n.track || std::abs(int(std::lround((p.time - first) * 480)) - (n.onset - firstplayed)) > 5)
                continue;
            used[i] = true;
            n.role = p.role;
            n.written = p.written > 0 ? int(std::lround(p.written * 480)) : n.length;
            n.writtenpitch = n.pitch + 2 * (int(p.writtenkey) - n.key);
            n.stave = p.stave;
            n.object = p.object;
            if (p.stave >= 1 && p.stave <= score.stavecount && score.staves[p.stave]) {
                const sv::Tnotedata &note = score.staves[p.stave]->objects[p.object].note;
                n.part = note.rest ? note.s == 1 : sv::stemdirection(note) == 1;
                n.tied = !note.rest && note.t_rt != 0;
            }
            break;
        }
    }
    return true;
}

// A written note as it must sound: its pitch, start and end, and its graces'
// pitches in order.
struct Twritten {
    int pitch, onset, end;
    std::vector<std::pair<int, int>> graces; // pitch, onset
    int stave = 0;
    bool plain = false;
    bool led = false; // a note of a chord that graces lead: it starts with the graced note
    bool sounds = true; // false for graces before a rest
    int part = 0;
    bool tied = false;
};

// The score's notes as written notes: a figure (grace group, ornament,
// tremolo) is the note it decorates, from its first note to its written end.
std::vector<Twritten> writtennotes(const std::vector<Tplayed> &score)
{
    std::vector<Twritten> out;
    std::map<std::pair<int, int>, size_t> figure;
    for (const Tplayed &n : score) {
        if (n.role == sv::nrplain) {
            out.push_back({n.pitch, n.onset, n.length < 0 ? -1 : n.onset + (n.written >= 0 ? n.written : n.length), {},
                           n.stave, n.stave != 0});
            out.back().part = n.part;
            out.back().tied = n.tied;
            continue;
        }
        auto f = figure.find({n.stave, n.object});
        if (f == figure.end() && n.role == sv::nrgracemain) {
            // The graces lead the whole chord: its other notes start with the graced one.
            const auto graced = std::find_if(out.rbegin(), out.rend(), [&](const Twritten &w) {
                return w.stave == n.stave && !w.graces.empty() && w.onset <= n.onset && n.onset < w.end;
            });
            if (graced != out.rend()) {
                out.push_back({n.pitch, graced->onset, graced->onset + n.written, {}, n.stave, false, true});
                continue;
            }
        }
        if (f == figure.end() || n.onset >= out[f->second].end - 5) {
            figure[{n.stave, n.object}] = out.size();
            out.push_back({n.writtenpitch, n.onset, n.onset + n.written, {}, n.stave});
            out.back().sounds = n.role != sv::nrgrace;
            f = figure.find({n.stave, n.object});
        }
        if (n.role == sv::nrgrace) out[f->second].graces.push_back({n.pitch, n.onset});
        else out[f->second].sounds = true;
        // The main note sounds as written; a grace before it may bend otherwise.
        if (n.role == sv::nrgracemain) out[f->second].pitch = n.pitch;
    }
    // abc2midi holds every note of a chord for the length of its first note,
    // the lowest, as the export writes a chord of one part from the bottom up;
    // a note tied on is held through its tie.
    std::map<std::tuple<int, int, int>, const Twritten *> lowest;
    for (const Twritten &w : out) {
        const Twritten *&l = lowest[{w.stave, w.onset, w.part}];
        if (w.plain && w.end >= 0 && (!l || w.pitch < l->pitch)) l = &w;
    }
    std::vector<Twritten> held = out;
    for (Twritten &w : held)
        if (const Twritten *l = lowest[{w.stave, w.onset, w.part}]; w.plain && w.end >= 0 && l && !w.tied && !l->tied)
            w.end = l->end;
    return held;
}

// Empty when the export plays the score's notes. Two players differ in how
// they sound the figures of ornaments and graces, so a written note is
// compared by what a reader of the notation can hold either to: its pitch,
// where it starts (its first grace, if any) and where it ends, exactly; its
// graces by pitch and order only; an ornament's notes not at all (abc2midi
// plays the written note). The performance's articulation (staccato, the
// usual gap) is its own: the written length counts.
std::string differences(const std::vector<Tplayed> &score, std::vector<Tplayed> exported, int until)
{
    if (score.empty() || exported.empty())
        return "notes: " + std::to_string(score.size()) + " against " + std::to_string(exported.size());
    joinchords(exported);
    std::sort(exported.begin(), exported.end(), [](const Tplayed &a, const Tplayed &b) {
        return std::tie(a.onset, a.pitch) < std::tie(b.onset, b.pitch);
    });
    constexpr int slack = 10; // ticks of rounding, in either file
    const int s0 = score.front().onset, e0 = exported.front().onset;
    for (Tplayed &e : exported) e.onset -= e0;
    std::vector<bool> used(exported.size(), false);
    std::ostringstream out;
    int faults = 0;
    const auto fault = [&](const std::string &what) {
        if (++faults <= 4) out << what << "; ";
    };
    const auto at = [](int pitch, int tick) {
        return std::to_string(pitch / 2) + (pitch % 2 ? ".5" : "") + " at " + std::to_string(tick);
    };
    for (Twritten w : writtennotes(score)) {
        w.onset -= s0;
        if (w.onset >= until) continue;
        if (w.end >= 0) w.end -= s0;
        const bool drum = w.end < 0, graced = !w.graces.empty() || w.led;
        size_t hit = exported.size();
        for (size_t i = 0; i < exported.size() && hit == exported.size() && w.sounds; ++i) {
            const Tplayed &e = exported[i];
            if (used[i] || e.pitch != w.pitch || (e.length < 0) != drum) continue;
            const bool starts = graced ? e.onset >= w.onset - slack && e.onset < w.end : std::abs(e.onset - w.onset) <= slack;
            if (starts && (drum || std::abs(e.onset + e.length - w.end) <= slack)) hit = i;
        }
        if (hit == exported.size() && w.sounds) {
            fault("note " + at(w.pitch, w.onset) + " to " + std::to_string(w.end) + " not played");
            continue;
        }
        // Graces before a rest sound in its time.
        int from = w.end;
        if (w.sounds) {
            used[hit] = true;
            from = exported[hit].onset;
        }
        for (auto g = w.graces.rbegin(); g != w.graces.rend(); ++g) {
            // The notes of a grace chord start together.
            const bool chord = g != w.graces.rbegin() && g->second == std::prev(g)->second;
            size_t grace = exported.size();
            for (size_t i = 0; i < exported.size(); ++i)
                if (!used[i] && exported[i].pitch == g->first && (exported[i].onset < from || (chord && exported[i].onset == from)) &&
                    exported[i].onset >= w.onset - slack)
                    grace = i;
            if (grace == exported.size()) {
                fault("grace " + std::to_string(g->first / 2) + " of the note " + at(w.pitch, w.onset) + " not played");
                break;
            }
            used[grace] = true;
            from = exported[grace].onset;
        }
        if (!w.graces.empty() && std::abs(from - w.onset) > slack) fault("the graces of the note " + at(w.pitch, w.onset) + " start at " + std::to_string(from));
    }
    long extra = 0;
    for (size_t i = 0; i < exported.size(); ++i) extra += !used[i] && exported[i].onset < until;
    if (extra) {
        out << extra << " notes played that the score lacks:";
        for (size_t i = 0, shown = 0; i < exported.size() && shown < 3; ++i)
            if (!used[i] && exported[i].onset < until) out << (shown++ ? ", " : " ") << at(exported[i].pitch, exported[i].onset);
    }
    return out.str();
}

bool hasline(const std::string &text, const char *word)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (QString::fromStdString(line).contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

// Tunes (book:number) where the two players part on the same notation, or
// the playback on the imported score, not the export, goes wrong: from
// `until` (ticks from the first note) on they may differ; before it they must
// agree as every other tune does.
struct Tknown {
    int until;
    const char *why;
};
const std::map<std::string, Tknown> knowndifferences = {
    {"sample.abc:12", {10320, "abc2midi leaves out graces it finds too long for their note: {gBd}B/, and the "
                              "sixteen graces before D4"}},
    {"sample3.abc:6", {1920, "graces longer than their note ({c4B4}A): abc2midi leaves them out"}},
    {"untidy-score-plain.svq", {3840, "the second system's notes stand out of line from stave to stave: the "
                                      "score plays them by their columns, abc2midi voice by voice"}},
    {"voice-and-piano-bar-long-bar-short-plain.svq",
     {3840, "the right hand's second bar runs a beat long: the score plays the staves by their columns, abc2midi "
            "voice by voice"}},
};

struct Tchecked {
    int equal = 0, known = 0, unplayable = 0;
};

// Exports the score, reads the export with abcm2ps and abc2midi, and
// compares abc2midi's notes with the score's performance.
void checkexport(sv::Tdocument &doc, sv::Tsession &session, const QString &file, const std::string &name, const QString &work, Tchecked &count)
{
    SCOPED_TRACE(name);
    const QString abcm2ps = QStandardPaths::findExecutable(QStringLiteral("abcm2ps"));
    const QString abc2midi = QStandardPaths::findExecutable(QStringLiteral("abc2midi"));
    const QString midicsv = QStandardPaths::findExecutable(QStringLiteral("midicsv"));
    const QString abc = work + "/export.abc", played = work + "/score.mid", read = work + "/export.mid";
    QFile::remove(read);
    const Toolrun exported = svabc({QStringLiteral("--export"), file, abc});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const Toolrun ps = run(abcm2ps, {abc, QStringLiteral("-O"), work + "/export.ps"});
    EXPECT_FALSE(hasline(ps.out + ps.err, "error")) << ps.out << ps.err;
    const Toolrun midi = run(abc2midi, {abc, QStringLiteral("-o"), read});
    std::vector<Tplayed> scorenotes;
    if (!scoreperformance(doc, session, file, midicsv, played, scorenotes)) {
        // The score itself is not played: only the tools' reading counts.
        ++count.unplayable;
        return;
    }
    EXPECT_FALSE(hasline(midi.out + midi.err, "error")) << midi.out << midi.err;
    QFile text(abc);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString tune = QString::fromUtf8(text.readAll());
    const std::vector<Tplayed> exportnotes = playednotes(midicsv, read);
    // abc2midi accompanies chord names in a pattern of its own.
    scorenotes.erase(std::remove_if(scorenotes.begin(), scorenotes.end(),
                                    [](const Tplayed &n) { return n.role == sv::nrchordname; }),
                     scorenotes.end());
    const auto known = knowndifferences.find(name);
    const std::string why =
        differences(scorenotes, exportnotes, known != knowndifferences.end() ? known->second.until : INT_MAX);
    if (known != knowndifferences.end()) {
        ++count.known;
        if (differences(scorenotes, exportnotes, INT_MAX).empty())
            ADD_FAILURE() << name << " now plays as the score: take it off the list";
    }
    EXPECT_EQ(why, "") << (known != knowndifferences.end() ? known->second.why : "") << "\n" << tune.toStdString();
    if (why.empty() && known == knowndifferences.end()) ++count.equal;
}

} // namespace

TEST_F(Svabc, ExportsOfEveryFixtureAndTunePlayAsTheScoreAndPassTheAbcTools)
{
    for (const char *tool : {"abcm2ps", "abc2midi", "midicsv"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " missing (scripts/deps.sh)";
    sv::initpresets();
    QTemporaryDir dir;
    Tchecked fixtures, tunes;
    QStringList scores;
    for (const QString &f : QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("*.svq")}, QDir::Files))
        scores << QStringLiteral(SV_FIXTURES "/") + f;
    scores << QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
    for (const QString &svq : scores) {
        const Toolrun open = run(QStringLiteral(SV_SVDOC), {QStringLiteral("open"), svq});
        if (open.code != 0) continue;  // refused on opening: nothing to export
        checkexport(doc, session, svq, QFileInfo(svq).fileName().toStdString(), dir.path(), fixtures);
    }
    EXPECT_GE(fixtures.equal, 15);
    QStringList books;
    for (const char *folder : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples"})
        for (const QString &f : QDir(QString::fromLatin1(folder)).entryList({QStringLiteral("*.abc")}, QDir::Files))
            books << QString::fromLatin1(folder) + "/" + f;
    if (books.isEmpty()) GTEST_SKIP() << "the example tune books of abcmidi and abcm2ps (scripts/deps.sh)";
    for (const QString &book : books) {
        const QString out = dir.path() + "/" + QFileInfo(book).fileName();
        svabc({book, out});
        for (const QString &f : QDir(out).entryList({QStringLiteral("*.SVQ")}, QDir::Files)) {
            const std::string name = QFileInfo(book).fileName().toStdString() + ":" + std::to_string(f.left(4).toInt());
            checkexport(doc, session, out + "/" + f, name, dir.path(), tunes);
        }
    }
    std::cout << "fixtures: " << fixtures.equal << " equal, " << fixtures.unplayable << " not played; tunes: "
              << tunes.equal << " equal, " << tunes.known << " known differences, " << tunes.unplayable
              << " not played\n";
    EXPECT_GE(tunes.equal, 30);
}

// A tune read by svabc and played by svmidi: the first bar's notes start
// where the file starts unless the tune opens with an upbeat, which takes
// the rest of its bar of silence before it. Crotchets in 4/4; onsets in
// 480ths of a crotchet.
TEST_F(Svabc, ATuneStartsAtTheFileStartUnlessItHasAnUpbeat)
{
    const QString midicsv = QStandardPaths::findExecutable(QStringLiteral("midicsv"));
    if (midicsv.isEmpty()) GTEST_SKIP() << "midicsv (scripts/deps.sh)";
    const struct {
        const char *what, *music;
        int first;
    } cases[] = {
        {"an opening repeat and a full bar", "|: C D E F | G A B c :|", 0},
        {"an opening barline", "| C D E F | G A B c |]", 0},
        {"one bar and its closing barline", "C D E F |]", 0},
        {"no barline at all", "C D E F G A B c", 0},
        {"a crotchet upbeat", "C | D E F G | A B c d |]", 3 * 480},
        {"a crotchet upbeat after a repeat", "|: C | D E F G | A B c d :|", 3 * 480},
        {"a full first bar", "C D E F | G A B c |]", 0},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString abc = dir.path() + "/tune.abc", svq = dir.path() + "/tune.svq", midi = dir.path() + "/tune.mid";
        QFile f(abc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("X:1\nT:Pickup\nM:4/4\nL:1/4\nK:C\n") + c.music + "\n");
        f.close();
        ASSERT_EQ(svabc({abc, svq}).code, 0) << c.what;
        const Toolrun m = run(QStringLiteral(SV_SVMIDI), {svq, midi});
        ASSERT_EQ(m.code, 0) << c.what << m.err;
        const std::vector<Tplayed> notes = playednotes(midicsv, midi);
        ASSERT_FALSE(notes.empty()) << c.what;
        EXPECT_EQ(notes.front().onset, c.first) << c.what;
        EXPECT_EQ(notes.front().pitch, 2 * 60) << c.what;
    }
}
