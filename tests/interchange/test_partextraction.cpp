// Part extraction: one score per part of the first system, the full score
// put back afterwards, file names that stay inside the chosen folder.
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "../tools/scoreread.h"

#include "interchange/partextraction.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/systems.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "documents/readwrite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {
using Partextraction = svtest::Scoretest;
} // namespace

namespace {

namespace fs = std::filesystem;

// The orchestra has flute, oboe and two piano staves in its first system and no oboe in the
// second. The horn score has one stave that splits into two voices and a second stave named A/B, a
// name that cannot go into a file name as it stands.
const std::string orchestra = SV_FIXTURES "/flute-oboe-piano-oboe-missing-later-plain.svq";
const std::string horn = SV_FIXTURES "/horn-two-parts-plain.svq";

// The place x is left out on purpose: two lines are equal when the same notes follow in the same
// order, even if extraction has set them at other places.
struct Tnote {
    int p, d, dots;
    bool rest;
    bool operator==(const Tnote &) const = default;
};
using Tline = std::vector<Tnote>;   // the notes of one stave in time order

// Objects of a stave need not lie in time order, so the notes are collected with their x and
// sorted by it. The sort is stable, so notes at one x, such as a chord, keep the order they have
// in the stave.
Tline notesof(const sv::Tscore &score, uint16_t s)
{
    std::vector<std::pair<int, Tnote>> found;
    const sv::Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= sv::lastobject(r); ++k) {
        const sv::Tobjectrecord &o = r.objects[k];
        if (o.typ == sv::oknote) found.push_back({o.x, {o.note.p, o.note.d, o.note.dots, o.note.rest}});
    }
    std::stable_sort(found.begin(), found.end(), [](auto &a, auto &b) { return a.first < b.first; });
    Tline line;
    for (auto &f : found) line.push_back(f.second);
    return line;
}

// Replaces the score that doc held. A test that compares two files must therefore take what it
// needs from the first one before it loads the second.
bool load(sv::Tdocument &doc, sv::Tsession &session, const std::string &file)
{
    sv::initpresets();
    return svtool::readscore(doc, session, "test", file);
}

// Per system, the lines of the staves named name (in stave order).
std::vector<std::vector<Tline>> partlines(const sv::Tscore &score, const std::string &name)
{
    // The result has one entry for each system, even when no stave there has the name: that entry
    // is then an empty list, which is how a test sees that a system lacks the part. Names are
    // compared without regard to case or outer spaces.
    std::vector<std::vector<Tline>> systems;
    for (uint16_t s = 1; s <= score.stavecount;) {
        uint16_t first = s, last = s;
        sv::systemextent(score, s, first, last);
        std::vector<Tline> lines;
        for (uint16_t t = first; t <= last; ++t)
            if (sv::uppertrimmed(score.staves[t]->sname.view()) == sv::uppertrimmed(name)) lines.push_back(notesof(score, t));
        systems.push_back(lines);
        // systemextent gives the first and last stave of the system that holds s, so stepping to
        // the stave after the last one visits each system once.
        s = uint16_t(last + 1);
    }
    return systems;
}

// A code of -1 stands for a child that crashed; a child that ends by itself cannot give it, so a
// test for 0 or for another code tells the cases apart.
struct Toolrun {
    int code = -1;
    std::string out;
};

Toolrun svdoc(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(SV_SVDOC), arguments);
    p.waitForFinished(60000);
    Toolrun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    return r;
}

// A directory is listed in no fixed order. The names are sorted here, so the lists they are
// compared with must be in sorted order too, for example (A-B) before (Horn 1).
std::vector<std::string> filesin(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Looks only at names that begin with SVX or SV8, since the folder may hold files of other
// programs. Callers ask only whether the list is empty, so it is left unsorted.
std::vector<std::string> worktempfiles()
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(sv::tempfolder())) {
        const std::string n = e.path().filename().string();
        if (n.rfind("SVX", 0) == 0 || n.rfind("SV8", 0) == 0) names.push_back(n);
    }
    return names;
}

// Runs the engine in this process with the wizard's defaults.
bool extract(sv::Tdocument &doc, sv::Tsession &session, const std::string &file, const std::string &folder,
             sv::Tpartchoices &choices, const std::function<void(sv::Tpartchoices &)> &adjust = {})
{
    // The order matters: the staves are named before the default choices are made from them, and
    // adjust runs last so that what a test sets is not overwritten by a default. A progress
    // callback is set by the caller in choices beforehand. A file that cannot be read gives false
    // before any choice is made.
    if (!load(doc, session, file)) return false;
    doc.path = file;
    sv::namenamelessstaves(doc.score);
    sv::defaultpartchoices(doc.score, choices, folder);
    if (adjust) adjust(choices);
    return sv::extractparts(doc.score, session, doc.path, choices);
}

// The extraction runs in the svdoc program, and the files are then read back in this process. Each
// file must be listed in the folder, be named in the program's output, open again with svdoc and
// hold the notes of its staves.
TEST_F(Partextraction, DriverWritesOneScorePerPartWithTheNotesOfItsStaves)
{
    struct Tcase {
        std::string fixture;
        std::vector<std::string> files;
        // Only parts that take over whole staves are listed here. Horn 1 and Horn 2 share one
        // stave, so neither holds all its notes and a comparison with the full stave would fail;
        // another test checks their pitches.
        std::map<std::string, std::string> partofname;   // part name in the file name -> stave name
    };
    const std::vector<Tcase> cases = {
        {orchestra,
         {"flute-oboe-piano-oboe-missing-later-plain (Flute).SVQ", "flute-oboe-piano-oboe-missing-later-plain (Oboe).SVQ",
          "flute-oboe-piano-oboe-missing-later-plain (Piano).SVQ"},
         {{"Flute", "Flute"}, {"Oboe", "Oboe"}, {"Piano", "Piano"}}},
        {horn, {"horn-two-parts-plain (A-B).SVQ", "horn-two-parts-plain (Horn 1).SVQ", "horn-two-parts-plain (Horn 2).SVQ"},
         {{"A-B", "A/B"}}},
    };
    for (const Tcase &c : cases) {
        SCOPED_TRACE(c.fixture);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const Toolrun r = svdoc({"parts", QString::fromStdString(c.fixture), dir.path()});
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(filesin(folder), c.files);
        for (const std::string &file : c.files) {
            EXPECT_NE(r.out.find(folder + "/" + file), std::string::npos) << r.out;
            EXPECT_EQ(svdoc({"open", QString::fromStdString(folder + "/" + file)}).code, 0) << file;
        }
        for (const auto &[filepart, stavename] : c.partofname) {
            ASSERT_TRUE(load(doc, session, c.fixture));
            // Taken from the full score now, because the next load replaces it with the part.
            std::vector<std::vector<Tline>> wanted = partlines(score, stavename);
            ASSERT_TRUE(load(doc, session, folder + "/" + fs::path(c.fixture).stem().string() + " (" + filepart + ").SVQ"));
            const std::vector<std::vector<Tline>> got = partlines(score, stavename);
            ASSERT_EQ(got.size(), wanted.size()) << filepart;
            for (size_t j = 0; j < got.size(); ++j) {
                // A system that lacks the part has a stave of rests in the part.
                if (wanted[j].empty()) {
                    // The part has a stave in this system although the score had none, and that
                    // stave may hold nothing but rests.
                    ASSERT_EQ(got[j].size(), 1u);
                    for (const Tnote &n : got[j][0]) EXPECT_TRUE(n.rest);
                    continue;
                }
                EXPECT_EQ(got[j], wanted[j]) << filepart << " system " << j + 1;
            }
        }
    }
    sv::resetscore(doc, session);
}

TEST_F(Partextraction, MissingPartGetsRestsWithTheClefOfTheSystemBefore)
{
    QTemporaryDir dir;
    sv::Tpartchoices choices;
    ASSERT_TRUE(extract(doc, session, orchestra, dir.path().toStdString(), choices));
    ASSERT_TRUE(load(doc, session, dir.path().toStdString() + "/flute-oboe-piano-oboe-missing-later-plain (Oboe).SVQ"));
    // One stave for each system of the full score: stave 1 is the oboe as written, stave 2 the one
    // made for the system without an oboe.
    ASSERT_EQ(score.stavecount, 2);
    EXPECT_EQ(score.staves[2]->sname.view(), "Oboe");
    EXPECT_EQ(score.scoreoptions.xtst, 2);
    int rests = 0;
    for (int k = 1; k <= sv::lastobject(*score.staves[2]); ++k) {
        const sv::Tobjectrecord &o = score.staves[2]->objects[k];
        if (o.typ == sv::okclef) {
            // The clef is compared with object 1 of the first stave, which relies on that stave
            // beginning with its clef.
            EXPECT_EQ(o.clef.clef, score.staves[1]->objects[1].clef.clef);
        }
        if (o.typ == sv::oknote) {
            EXPECT_TRUE(o.note.rest);
            ++rests;
        }
    }
    EXPECT_EQ(rests, 2);   // one for each bar
    sv::resetscore(doc, session);
}

// The score is written out as text before and after the extraction and the two are compared
// statement by statement. It does not use extract, because the first text has to be taken between
// the loading and the extraction.
TEST_F(Partextraction, TheFullScoreIsPutBackSaveForThePartFields)
{
    QTemporaryDir dir;
    ASSERT_TRUE(load(doc, session, orchestra));
    doc.path = orchestra;
    // Done before the first text is taken; otherwise names given to nameless staves would show up
    // as changes made by the extraction.
    sv::namenamelessstaves(score);
    const std::string before = sv::writepreparedscoretext(score, orchestra, sv::Tsavescope::whole(score));
    sv::Tpartchoices choices;
    sv::defaultpartchoices(score, choices, dir.path().toStdString());
    ASSERT_TRUE(sv::extractparts(score, session, doc.path, choices));
    const std::string after = sv::writepreparedscoretext(score, orchestra, sv::Tsavescope::whole(score));
    // Cuts the text at semicolons and line ends and drops the statements that may differ: the part
    // fields, the date stamp and the memory figure. A piece such as \"x 70\" is kept, while one
    // that begins with xtnl is left out.
    auto statements = [](const std::string &text) {
        std::vector<std::string> kept;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find_first_of(";\r\n", pos);
            if (end == std::string::npos) end = text.size();
            std::string piece = sv::trimspaces(text.substr(pos, end - pos), true, true);
            // Moves one character past the separator. Between two separators in a row, such as a
            // semicolon and a line end, the piece is empty and is dropped below.
            pos = end + 1;
            if (piece.empty() || piece.rfind("xt2", 0) == 0 || piece.rfind("xtnl", 0) == 0 ||
                piece.rfind("xtst", 0) == 0 || piece.rfind("datestamp", 0) == 0 || piece.rfind("memory", 0) == 0)
                continue;
            kept.push_back(piece);
        }
        return kept;
    };
    EXPECT_EQ(statements(after), statements(before));
    EXPECT_NE(after, before);   // the grouping is kept in the stave records
    // Stave 3 begins a group of two, the piano's staves, and holds 2; stave 4 belongs to that
    // group and holds 0.
    EXPECT_EQ(score.staves[3]->xtnl, 2);
    EXPECT_EQ(score.staves[4]->xtnl, 0);
    EXPECT_EQ(score.scoreoptions.xtst, 1);
    EXPECT_TRUE(worktempfiles().empty());
    sv::resetscore(doc, session);
}

TEST_F(Partextraction, PlaceholderTextsNameTheVoiceOfATwoPartStave)
{
    QTemporaryDir dir;
    sv::Tpartchoices choices;
    ASSERT_TRUE(extract(doc, session, horn, dir.path().toStdString(), choices));
    // The two voices share no pitch, so a note that went to the wrong file, or two files
    // exchanged, shows at once.
    const struct {
        const char *file, *text;
        std::vector<int> pitches;
    } cases[] = {
        {"horn-two-parts-plain (Horn 1).SVQ", "Horn 1", {4, 5, 6, 7}},
        {"horn-two-parts-plain (Horn 2).SVQ", "Horn 2", {0, 1, 2, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(load(doc, session, dir.path().toStdString() + "/" + c.file));
        std::string text;
        std::vector<int> pitches;
        // Pitches are taken in the order of the objects and not by x, so this also checks the
        // order in which the part's notes are stored. If a stave had several full texts, the last
        // would be the one compared.
        for (int k = 1; k <= sv::lastobject(*score.staves[1]); ++k) {
            const sv::Tobjectrecord &o = score.staves[1]->objects[k];
            if (o.typ == sv::okfulltext) text = o.ftext.fstr.view();
            if (o.typ == sv::oknote) pitches.push_back(o.note.p);
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(pitches, c.pitches);
    }
    sv::resetscore(doc, session);
}

// A hymn, soprano and alto on the treble stave, tenor and bass on the bass
// stave, each lower part's notes a few units left of the upper part's (as
// note entry left them), a repeat with first- and second-time bars marked
// on the treble stave: each stave's parts go to two files, one part a file,
// and every file keeps the barlines and both time bars.
TEST_F(Partextraction, EachPartOfAHymnsStavesGoesToAFileOfItsOwn)
{
    const std::string hymn = SV_FIXTURES "/hymn-two-voices-a-stave-voltas-plain.svq";
    QTemporaryDir dir;
    sv::Tpartchoices choices;
    ASSERT_TRUE(extract(doc, session, hymn, dir.path().toStdString(), choices));
    const std::string prefix = dir.path().toStdString() + "/hymn-two-voices-a-stave-voltas-plain (";
    // The pitches of sounding notes in object order. The upper treble voice has nine notes and the
    // lower one ten, so a single note put in the wrong voice changes both lists.
    const struct {
        const char *part;
        std::vector<int> pitches;
    } cases[] = {
        {"Soprano Alto 1", {1, 2, 1, 0, -1, -2, -3, 1, -3}},
        {"Soprano Alto 2", {-1, 0, -1, -2, -3, -3, -4, -6, -3, -6}},
        {"Tenor Bass 1", {2, 2, 2, 1, 6, 6, 4, 4, 4}},
        {"Tenor Bass 2", {-5, -2, -1, -5, -5, -1, -5, -5, -5}},
    };
    EXPECT_EQ(choices.written.size(), 4u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.part);
        ASSERT_TRUE(load(doc, session, prefix + c.part + ").SVQ"));
        ASSERT_EQ(score.stavecount, 1);
        std::vector<int> pitches;
        int barlines = 0, timebars = 0, numbers = 0;
        const sv::Tstaverecord &r = *score.staves[1];
        for (int k = 1; k <= sv::lastobject(r); ++k) {
            const sv::Tobjectrecord &o = r.objects[k];
            if (o.typ == sv::oknote && !o.note.rest) pitches.push_back(o.note.p);
            // A comparison adds 1 when true and 0 when false, so these three lines count the
            // barlines, the time bar brackets and their numbers.
            barlines += o.typ == sv::okbarline;
            timebars += o.typ == sv::okline && o.line.legdir == 1 && (o.line.wend & 2);
            numbers += o.typ == sv::okfulltext && o.ttyp == 14;
        }
        EXPECT_EQ(pitches, c.pitches);
        EXPECT_EQ(barlines, 5);
        // The treble stave alone carries the brackets in the score, yet the two files from the
        // bass stave must have both as well, which means extraction copies them across staves.
        EXPECT_EQ(timebars, 2);
        EXPECT_EQ(numbers, 2);
    }
    sv::resetscore(doc, session);
}

TEST_F(Partextraction, FileNamesStayInsideTheFolder)
{
    // partfilename is only asked for a name here, and the test makes no such folder. The second
    // half of the test writes real files.
    const std::string folder = "/tmp/parts";
    const std::string longname(400, 'x');
    // Dots, slashes and the other special characters of a part's name each become one hyphen. The
    // six characters of \"../../\" give six hyphens, then comes etc, a hyphen for the next slash,
    // and passwd.
    const struct {
        std::string name;
        std::string file;   // empty: only the checks below
    } cases[] = {
        {"A/B", "/tmp/parts/score (A-B).SVQ"},
        {"..", "/tmp/parts/score (--).SVQ"},
        {"../../etc/passwd", "/tmp/parts/score (------etc-passwd).SVQ"},
        {"", "/tmp/parts/score ().SVQ"},
        {"a\\b:c*d?e", "/tmp/parts/score (a-b-c-d-e).SVQ"},
        {"tab\there", "/tmp/parts/score (tab-here).SVQ"},
        {longname, ""},
        {"Fl\xc3\xbbte" + longname, ""},
    };
    for (const auto &c : cases) {
        // Voice 0 adds no number to the name and voice 2 does. The exact names in the table are
        // for voice 0; with voice 2 only the general rules are checked, among them that the longer
        // name still fits.
        for (int voice : {0, 2}) {
            SCOPED_TRACE(c.name.substr(0, 40) + " voice " + std::to_string(voice));
            const std::string file = sv::partfilename(folder, "/home/u/music/score.svq", c.name, voice);
            const fs::path path(file);
            EXPECT_EQ(path.parent_path(), fs::path(folder));
            // 255 bytes is the usual limit for one file name on Linux. The names of 400 letters
            // can only pass if they are cut.
            EXPECT_LE(path.filename().string().size(), 255u);
            EXPECT_EQ(path.filename().string().find('/'), std::string::npos);
            EXPECT_NE(path.filename(), fs::path(".."));
            if (voice == 0 && !c.file.empty()) EXPECT_EQ(file, c.file);
            // A cut never splits a character in two.
            const std::string name = path.filename().string();
            // Reading broken UTF-8 puts a replacement character where the bytes are wrong, so
            // writing it back gives other bytes. The text is equal after the round trip only if no
            // character was cut in two.
            EXPECT_TRUE(QString::fromUtf8(name.data(), qsizetype(name.size())).toUtf8().toStdString() == name);
        }
    }
    // A stave called so is extracted into the folder itself.
    QTemporaryDir dir;
    sv::Tpartchoices choices;
    // adjust runs after the score has been loaded and its staves named, so the name set here is
    // the one the extraction sees. Stave 1 is skipped, which leaves a single file to look for.
    ASSERT_TRUE(extract(doc, session, horn, dir.path().toStdString(), choices, [&](sv::Tpartchoices &c) {
        score.staves[2]->sname = "../../A/B";
        c.skip[1] = true;
    }));
    ASSERT_EQ(choices.written.size(), 1u);
    EXPECT_EQ(fs::path(choices.written[0]).parent_path(), fs::path(dir.path().toStdString()));
    EXPECT_EQ(filesin(dir.path().toStdString()), std::vector<std::string>{"horn-two-parts-plain (------A-B).SVQ"});
    sv::resetscore(doc, session);
}

TEST_F(Partextraction, OverwriteQuestionAnswers)
{
    // The Flute file is there beforehand and the other two are not, so one question is expected.
    // Yes writes all three files, No leaves out the Flute and writes two, and Abort writes none
    // because the Flute comes first.
    const struct {
        int answer;
        bool result;
        bool rewritten;       // the Flute file
        size_t written;       // files made by the run
        bool abortmessage;
    } cases[] = {
        {sv::mryes, true, true, 3, false},
        {sv::mrno, true, false, 2, false},
        {sv::mrabort, false, false, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        QTemporaryDir dir;
        const std::string flute = dir.path().toStdString() + "/flute-oboe-piano-oboe-missing-later-plain (Flute).SVQ";
        {
            // Three bytes, a size that no written score has. A file that is still three bytes long
            // was therefore not written over.
            std::FILE *f = std::fopen(flute.c_str(), "w");
            ASSERT_TRUE(f);
            std::fputs("old", f);
            std::fclose(f);
        }
        // The size alone would not show a file rewritten with the same bytes, so the time of the
        // last change is kept as well.
        const auto mtime = fs::last_write_time(flute);
        svtest::Scriptedhooks hooks;
        hooks.answers.push_back(c.answer);
        sv::Tpartchoices choices;
        EXPECT_EQ(extract(doc, session, orchestra, dir.path().toStdString(), choices), c.result);
        EXPECT_EQ(choices.written.size(), c.written);
        EXPECT_EQ(fs::file_size(flute) != 3, c.rewritten);
        if (!c.rewritten) EXPECT_EQ(fs::last_write_time(flute), mtime);
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages[0].text, "The file " + flute + " exists. Is it OK to overwrite it?");
        bool aborted = false;
        // The abort message may come after other messages, so the whole list is searched. The
        // question itself must be the first.
        for (const auto &m : hooks.messages)
            aborted = aborted || m.text == "Part extraction aborted. No further files produced.";
        EXPECT_EQ(aborted, c.abortmessage);
        // Holds after Abort too: a run that stops early must also remove its work files.
        EXPECT_TRUE(worktempfiles().empty());
    }
    sv::resetscore(doc, session);
}

TEST_F(Partextraction, SkippedPartsAndASingleStaveScore)
{
    QTemporaryDir dir;
    std::vector<std::string> log;
    sv::Tpartchoices choices;
    // Set before the extraction and expected to survive the filling in of the defaults. A step
    // above zero must come with a total of at least one, so a progress bar would not divide by
    // zero.
    choices.progress = [&](const std::string &text, int32_t done, int32_t total) {
        EXPECT_GE(total, done > 0 ? 1 : 0);
        log.push_back(text);
    };
    // The folder is given with a slash at its end here and without one in the other tests. Skip is
    // set by stave number, so 2 leaves out the Oboe.
    ASSERT_TRUE(extract(doc, session, orchestra, dir.path().toStdString() + "/", choices,
                        [](sv::Tpartchoices &c) { c.skip[2] = true; }));
    // A skipped part is still announced and then reported as skipped, so the log names all three
    // parts in the order of the staves, though only two files are written.
    EXPECT_EQ(log, (std::vector<std::string>{"Preparing extraction", "Extracting \"Flute\" part", "  ... completed",
                                              "Extracting \"Oboe\" part", " ... skipped", "Extracting \"Piano\" part",
                                              "  ... completed"}));
    EXPECT_EQ(choices.written.size(), 2u);

    QTemporaryDir one;
    std::vector<std::pair<int32_t, int32_t>> steps;
    sv::Tpartchoices single;
    // A score of one stave is the smallest case. The steps are collected and checked after the
    // run, and done may not pass the total, or 1 when the total is zero.
    single.progress = [&](const std::string &, int32_t done, int32_t total) { steps.push_back({done, total}); };
    ASSERT_TRUE(extract(doc, session, SV_FIXTURES "/one-note-plain.svq", one.path().toStdString(), single));
    EXPECT_EQ(single.written.size(), 1u);
    for (auto [done, total] : steps) EXPECT_LE(done, std::max(total, 1));
    sv::resetscore(doc, session);
}

// Joining stave 1 to the next one asks first, as stave 2 has another name and would lose it. OK
// goes on and Abort ends the run before a file is written.
TEST_F(Partextraction, StavesPutTogetherTakeTheFirstOnesName)
{
    for (int answer : {sv::mrok, sv::mrabort}) {
        SCOPED_TRACE(answer);
        QTemporaryDir dir;
        svtest::Scriptedhooks hooks;
        hooks.answers.push_back(answer);
        sv::Tpartchoices choices;
        const bool done =
            extract(doc, session, orchestra, dir.path().toStdString(), choices, [](sv::Tpartchoices &c) { c.together[1] = true; });
        ASSERT_FALSE(hooks.messages.empty());
        EXPECT_EQ(hooks.messages[0].text,
                  "Making staves 1 and 2 have the same name, ie \"Flute\"\n\nPressing Abort will cancel the whole part "
                  "extraction process, ie nothing has been saved at this point.\n\nPress OK to proceed.");
        EXPECT_EQ(done, answer == sv::mrok);
        // After OK the new name stays in the full score, which is in memory again; after Abort
        // stave 2 is still the Oboe.
        EXPECT_EQ(std::string(score.staves[2]->sname.view()), answer == sv::mrok ? "Flute" : "Oboe");
        const std::vector<std::string> files = filesin(dir.path().toStdString());
        if (answer == sv::mrok) {
            // There is no Oboe file, because the oboe's stave goes into the Flute part.
            EXPECT_EQ(files, (std::vector<std::string>{"flute-oboe-piano-oboe-missing-later-plain (Flute).SVQ",
                                                       "flute-oboe-piano-oboe-missing-later-plain (Piano).SVQ"}));
        } else {
            EXPECT_TRUE(files.empty());
        }
        EXPECT_TRUE(worktempfiles().empty());
    }
    sv::resetscore(doc, session);
}

// Every sounding note of the score by system, place, step and length.
using Tplaced = std::tuple<int, int, int, int, int>;   // system, x, p, d, dots
// With stypes: the kinds of the staves that hold notes, by name.
std::multiset<Tplaced> placednotes(const sv::Tscore &score, std::map<std::string, std::set<int>> *stypes = nullptr)
{
    // A multiset keeps equal notes apart, so a note that landed in two parts, or twice in one,
    // makes the count differ. A plain set would hide it.
    std::multiset<Tplaced> v;
    int system = 0;
    for (uint16_t s = 1; s <= score.stavecount;) {
        uint16_t first = s, last = s;
        sv::systemextent(score, s, first, last);
        ++system;
        for (uint16_t t = first; t <= last; ++t) {
            const sv::Tstaverecord &r = *score.staves[t];
            for (int k = 1; k <= sv::lastobject(r); ++k) {
                const sv::Tobjectrecord &o = r.objects[k];
                // Rests are left out because extraction adds rests of its own where a system lacks
                // the part; counting them would make the parts hold more than the score.
                if (o.typ != sv::oknote || o.note.rest) continue;
                v.insert({system, o.x, o.note.p, o.note.d, o.note.dots});
                // Gathers the stave kinds under the name in capitals, so that a part's stave can
                // be looked up by name whatever case it was written in.
                if (stypes) (*stypes)[sv::uppertrimmed(r.sname.view())].insert(r.stype);
            }
        }
        s = uint16_t(last + 1);
    }
    return v;
}

const std::string band = SV_FIXTURES "/guitar-drums-ossia-unbraced-plain.svq";

// Each part holds the notes of its own staves, and the parts together hold
// every note of the score once, whatever the staves are called and however
// they stand in systems.
TEST_F(Partextraction, EveryNoteGoesToExactlyOnePart)
{
    struct Tcase {
        const char *what;
        std::vector<std::string> names;   // of staves 1..3; empty keeps the fixture's
        bool joined;
        std::vector<std::string> files;   // part names as the files carry them
    };
    const std::string guitar = "Guitare \xc3\xa9lectrique";
    // Staves of one name in different systems are one part, so Violin, Viola, Violin without a
    // system gives two files. Within one system they are separate parts and the second gets (2),
    // unless they stand next to each other, as the three oboes do. Numbers are given by file name
    // without regard to case: a/b, a:b and A*B become a-b, a-b (2) and A-B (3).
    const std::vector<Tcase> cases = {
        {"three systems of one stave", {}, false, {guitar, "Drum kit", "Ossia"}},
        {"one system", {}, true, {guitar, "Drum kit", "Ossia"}},
        {"one name twice", {"Violin", "Viola", "Violin"}, true, {"Violin", "Viola", "Violin (2)"}},
        {"one name twice, no system", {"Violin", "Viola", "Violin"}, false, {"Violin", "Viola"}},
        {"names alike but for case, apart", {"Oboe", "Flute", "OBOE"}, true, {"Oboe", "Flute", "OBOE (2)"}},
        {"names alike but for case, together", {"Oboe", "OBOE", "oboe"}, true, {"Oboe"}},
        {"names a file name makes alike", {"a/b", "a:b", "A*B"}, true, {"a-b", "a-b (2)", "A-B (3)"}},
    };
    for (const Tcase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        ASSERT_TRUE(load(doc, session, band));
        for (uint16_t s = 1; s <= 3; ++s) {
            if (!c.names.empty()) score.staves[s]->sname = c.names[s - 1];
            // join ties a stave to the one below it, so staves 1 and 2 are joined and stave 3 is
            // not: one system of three. With no stave joined, each is a system by itself.
            score.staves[s]->join = c.joined && s < 3;
        }
        std::map<std::string, std::set<int>> stypes;
        const std::multiset<Tplaced> all = placednotes(score, &stypes);
        // Guards the comparison below: with no notes read, two empty lists would be equal and
        // prove nothing.
        ASSERT_EQ(all.size(), 24u);
        const std::string scorefile = folder + "/band.svq";
        sv::writepreparedscorefile(score, scorefile, sv::Tsavescope::whole(score));

        sv::Tpartchoices choices;
        ASSERT_TRUE(extract(doc, session, scorefile, folder, choices));
        // The changed score is saved in the same folder as the parts, so it appears in the listing
        // and has to be expected along with them.
        std::vector<std::string> expected{"band.svq"};
        for (const std::string &f : c.files) expected.push_back("band (" + f + ").SVQ");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesin(folder), expected);

        std::multiset<Tplaced> together;
        for (const std::string &file : choices.written) {
            ASSERT_TRUE(load(doc, session, file)) << file;
            std::map<std::string, std::set<int>> kinds;
            const std::multiset<Tplaced> part = placednotes(score, &kinds);
            EXPECT_FALSE(part.empty()) << file;
            // A part whose staves had different names would give two entries here, which means
            // that notes of another part had got in.
            ASSERT_EQ(kinds.size(), 1u) << file << ": one name for the part's staves";
            // The kind of a part's staves must be one that staves of that name had in the full
            // score, so a drum stave may not come out as an ordinary one.
            for (int kind : kinds.begin()->second)
                EXPECT_EQ(stypes[kinds.begin()->first].count(kind), 1u) << file << ": the staves keep their kind";
            together.insert(part.begin(), part.end());
        }
        if (c.joined) {
            // The system number is compared too: in one joined system each note must be in system
            // 1 of its part, as it was in the score.
            EXPECT_EQ(together, all);
        } else {
            // Each system becomes a system of every part: compare by place.
            std::multiset<Tplaced> a, b;
            for (auto [j, x, p, d, dots] : all) a.insert({0, x, p, d, dots});
            for (auto [j, x, p, d, dots] : together) b.insert({0, x, p, d, dots});
            EXPECT_EQ(b, a);
        }
    }
    sv::resetscore(doc, session);
}

// A long name is cut between two characters, never inside one: the
// score's name (UTF-8) and the part's (a text of the score) alike.
TEST_F(Partextraction, ALongNameIsCutBetweenCharacters)
{
    // 100 characters of three bytes make 300 bytes, more than a file name may hold, so the score's
    // name has to be cut.
    std::string chinese;   // three bytes a letter in UTF-8
    for (int i = 0; i < 100; ++i) chinese += "\xe6\xa5\xbd";
    const std::string umlauts(300, '\xfc');   // two bytes a letter in UTF-8
    // One or two single-byte letters in front shift the place where the limit falls. With none,
    // one and two of them, the three-byte characters are met at each of their possible cuts; for
    // the two-byte umlauts none and one are enough.
    const struct {
        std::string score, part;
    } cases[] = {
        {"/home/u/score.svq", umlauts},
        {"/home/u/score.svq", "x" + umlauts},
        {"/home/u/" + chinese + ".svq", "Viola"},
        {"/home/u/x" + chinese + ".svq", "Viola"},
        {"/home/u/xy" + chinese + ".svq", "x" + umlauts},
    };
    for (const auto &c : cases) {
        for (int voice : {0, 2}) {
            const std::string name = fs::path(sv::partfilename("/tmp/parts", c.score, c.part, voice)).filename().string();
            SCOPED_TRACE(name);
            EXPECT_LE(name.size(), 255u);
            EXPECT_EQ(QString::fromUtf8(name.data(), qsizetype(name.size())).toUtf8().toStdString(), name);
            // The cut is made inside the names and not at the end of the whole, so the closing
            // bracket and the extension are still there.
            EXPECT_EQ(name.substr(name.size() - 5), ").SVQ");
        }
    }
}

TEST_F(Partextraction, ThePartFileKeepsTheScoresOwnName)
{
    // Only the last extension of the score's file is dropped. The dot inside my.song stays, while
    // a dot in a part's name would become a hyphen.
    EXPECT_EQ(sv::partfilename("/tmp/parts", "/home/u/my.song.svq", "Viola", 0), "/tmp/parts/my.song (Viola).SVQ");
    EXPECT_EQ(sv::partfilename("/tmp/parts", "/home/u/my.song.svq", "Viola", 2), "/tmp/parts/my.song (Viola 2).SVQ");
    // A stave name is a text of the score: the file name is UTF-8.
    EXPECT_EQ(sv::partfilename("/tmp/parts", "/home/u/Hymne \xc3\xa0 la joie.svq", "Fl\xfbte", 0),
              "/tmp/parts/Hymne \xc3\xa0 la joie (Fl\xc3\xbbte).SVQ");
}

// Scores no test wrote for this: every fixture, the example and every tune
// of the ABC books at hand as the import converts it. The parts of each
// hold its notes, each note once.
TEST_F(Partextraction, EveryScoreAndTuneAtHandGoesIntoItsPartsNoteForNote)
{
    QTemporaryDir work;
    std::vector<std::string> scores{SV_SOURCE_DIR "/examples/minuet.svq"};
    for (const auto &e : fs::directory_iterator(SV_FIXTURES))
        if (e.path().extension() == ".svq") scores.push_back(e.path().string());
    int tunes = 0;
    // These folders are there only when the packages are installed. Without them the test runs on
    // the fixtures and the example alone.
    for (const char *folder : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples"}) {
        if (!fs::is_directory(folder)) continue;
        for (const auto &e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".abc") continue;
            const std::string out = work.path().toStdString() + "/" + e.path().stem().string();
            // Each book gets a folder of its own, so tunes of the same name from two books do not
            // overwrite each other.
            fs::create_directories(out);
            QProcess svabc;
            svabc.start(QStringLiteral(SV_SVABC), {QString::fromStdString(e.path().string()), QString::fromStdString(out)});
            svabc.waitForFinished(60000);
            for (const auto &t : fs::directory_iterator(out)) {
                scores.push_back(t.path().string());
                ++tunes;
            }
        }
    }
    // The order of a directory listing can differ between machines; sorting makes the runs go
    // through the scores in the same order.
    std::sort(scores.begin(), scores.end());
    int compared = 0, parted = 0;
    for (const std::string &name : scores) {
        SCOPED_TRACE(name);
        if (!load(doc, session, name)) continue;   // fixtures damaged on purpose
        // Taken before the extraction, because loading the parts below replaces the full score.
        const std::multiset<Tplaced> all = placednotes(score);
        QTemporaryDir dir;
        sv::Tpartchoices choices;
        ASSERT_TRUE(extract(doc, session, name, dir.path().toStdString(), choices));
        ASSERT_FALSE(choices.written.empty());
        std::multiset<Tplaced> together;
        for (const std::string &file : choices.written) {
            ASSERT_TRUE(load(doc, session, file)) << file;
            const std::multiset<Tplaced> part = placednotes(score);
            together.insert(part.begin(), part.end());
        }
        // System and place are part of the comparison, so each note must be in the same system at
        // the same x in its part as in the score.
        EXPECT_EQ(together, all);
        ++compared;
        if (choices.written.size() > 1) ++parted;
    }
    if (tunes > 0) EXPECT_GE(tunes, 60) << "the books' tunes convert";
    // Scores that cannot be read are passed over above, and this keeps that from hiding a failure:
    // apart from the tunes at least 20 scores must have been compared, or more if a tune did not
    // load.
    EXPECT_GE(compared, 20 + tunes);
    EXPECT_GE(parted, 5) << "scores of several parts among them";
    sv::resetscore(doc, session);
}

} // namespace
