// Opening a score: the file check, both formats by version, the shared
// repairs and conversions, emergency options and the font check.
#include "documenttest.h"
#include "documents/readwrite.h"
#include "documents/fonttable.h"
#include "documents/loadconversion.h"
#include "documents/openscore.h"
#include "documents/recordformat.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/objectpoints.h"
#include "model/undo.h"
#include "platform/fontlist.h"
#include "services/debugletters.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"
#include "../support/asnobody.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Measuring a text loads Qt's font database through fontconfig, whose
// caches live until the program ends; the sanitizer builds' leak check is
// told so (one definition for the whole test program).
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by name and reads the returned text as suppressions,
    // one to a line. A leak is passed over when a frame of its allocation stack lies in the named
    // library; leaks of the program's own are still reported.
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace sv;
using documenttest::fixture;
using documenttest::readfile;
using documenttest::writefile;

// Stands for the user interface while a score is opened. Besides what the scripted hooks record
// (messages, inputs, flashes) it keeps the pages shown and the times the modified mark was
// cleared, so a test can tell an opening that took effect from one that was refused.
struct Hooks : svtest::Scriptedhooks {
    std::vector<int> pages;
    // Counts calls of setmodified(false) alone; setting the mark adds nothing. A test that opens
    // more than once sets it back to zero itself.
    int32_t modifiedclears = 0;
    void showpage(int32_t page) override { pages.push_back(page); }
    void setmodified(bool m) override { modifiedclears += m ? 0 : 1; }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> v;
        for (const auto &m : messages) v.push_back(m.text);
        return v;
    }
    // True if some message since the list was last cleared holds the part. Tests that look for one
    // opening's message clear the list first, or an earlier message could answer for it.
    bool shown(const std::string &part) const
    {
        for (const auto &m : messages)
            if (m.text.find(part) != std::string::npos) return true;
        return false;
    }
};

// Starts each test from a clean score with fresh presets, record format and debug letters, since
// these outlive a single opening and one test's settings would otherwise reach the next. Files are
// written to a temporary folder that goes with the fixture.
class OpenScore : public documenttest::Cleanscore {
protected:
    void SetUp() override
    {
        Cleanscore::SetUp();
        initpresets();
        resetrecordformat();
        resetdebugletters();
        doc.journal.levels = 0;
        installuihooks(&hooks);
    }
    void TearDown() override
    {
        resetundo(doc);
        resetdebugletters();
        Cleanscore::TearDown();
    }
    std::string path(const std::string &name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    // A small score written as a record file, its header made older or
    // marked as the test asks.
    std::string recordfile(const std::string &name, int version, uint8_t setflags = 0,
                           const std::function<void()> &extra = {})
    {
        // The file is built in the open score itself, which is emptied before and after. A test
        // that needs a score to be open must therefore make its record files first and open that
        // score afterwards.
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = documenttest::recordstave(score);
        // The clef takes object number 1, so what the extra step adds to this stave is numbered
        // from 2. Tests that write beam or curve links by number count on this.
        Tobjectrecord &clef = st.objects[++st.nobj];
        initobjectkind(clef, okclef);
        clef.x = 30;
        clef.y = 100;
        if (extra) extra();
        std::vector<uint8_t> bytes = buildlegacyscore(score, {.first = 0, .last = score.stavecount, .screenppi = 96});
        // The version is stamped over the finished header, low byte first: 801 is stored as 33 and
        // 3, since 3 * 256 + 33 = 801. The records behind it are still those the writer made, so
        // an old version number changes how they are treated, not how they are laid out.
        bytes[8] = uint8_t(version);
        bytes[9] = uint8_t(version >> 8);
        // Or-ed in, so that flags the writer set in this byte stay.
        bytes[3] |= setflags;
        // Emptied again, so that whatever a test finds in the score after opening came from the
        // file and was not left over from building it.
        resetscore(doc, session);
        const std::string file = path(name);
        writefile(file, std::string(bytes.begin(), bytes.end()));
        return file;
    }

    QTemporaryDir dir;
    Hooks hooks;
};

TEST_F(OpenScore, CheckClassifiesEveryKindOfFile)
{
    const std::string plain = readfile(fixture("one-note-plain.svq"));
    std::string keyed = plain;
    // The fifth character carries the scramble key. Here it is 'a', which is 97, and the check
    // answers -353, that is 256 + 97 negated; the plain file answers -1.
    keyed[4] = 'a';
    writefile(path("plain.svq"), plain);
    writefile(path("keyed.svq"), keyed);
    writefile(path("empty.svq"), "");
    writefile(path("short.svq"), "SV#");
    writefile(path("odd.svq"), std::string(23, 'x'));
    std::string record(44, '\0');
    record[1] = 0x76;
    record[2] = 0x53;
    record[4] = 'B';
    writefile(path("record.svq"), record);
    std::string foreign(44, '\0');
    // The same 44 bytes are written under two endings. As .svq they are no score and give 6; as
    // .nw they pass with 0, and the refusal is left to the opening.
    foreign[8] = char(200);
    writefile(path("foreign.svq"), foreign);
    writefile(path("foreign.nw"), foreign);
    writefile(path("notascore.svq"), std::string(44, 'z'));
    QDir(dir.path()).mkdir("folder.svq");
    // Neither waits to be read: a pipe without a writer, a device.
    ASSERT_EQ(::mkfifo(path("pipe.svq").c_str(), 0600), 0);
    // A device that never ends: a check that read it to its end would not return. Folder, pipe and
    // device share the result 2, decided by what the path is and not by its contents.
    ASSERT_EQ(::symlink("/dev/zero", path("device.svq").c_str()), 0);

    const struct {
        const char *name;
        int result;
    } cases[] = {
        {"missing.svq", 1}, {"folder.svq", 2},   {"empty.svq", 3},   {"short.svq", 6},       {"odd.svq", 6},
        {"plain.svq", -1},  {"keyed.svq", -353}, {"record.svq", 0},  {"foreign.svq", 6},     {"foreign.nw", 0},
        {"notascore.svq", 6}, {"pipe.svq", 2},     {"device.svq", 2},
    };
    for (const auto &c : cases) EXPECT_EQ(checkscorefile(path(c.name), false), c.result) << c.name;
    // With the second argument true a missing file is no error: the result is 0 where it was 1
    // above.
    EXPECT_EQ(checkscorefile(path("missing.svq"), true), 0);
    // The key comes back out of the classification: 353 - 256 = 97. The plain file's -1 gives key
    // 0, which means not scrambled.
    EXPECT_EQ(scramblekeyof(-353), 97);
    EXPECT_EQ(scramblekeyof(-1), 0);

    // A thousand checks leave no descriptor open.
    const auto open = [] { return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(); };
    // Listing the folder opens a descriptor of its own, but it does so in both counts, so the
    // comparison still holds.
    const auto before = open();
    // The thirteen names are taken in turn, so each is checked at least 76 times. A descriptor
    // leaked on just one way out of the check would still show in the count.
    for (int i = 0; i < 1000; ++i) checkscorefile(path(cases[i % std::size(cases)].name), false);
    EXPECT_EQ(open(), before);

    EXPECT_EQ(checkscorefilemessage(3, path("empty.svq")), "File has zero size: " + path("empty.svq"));
    // The check let foreign.nw through with 0, so this refusal comes from the opening itself, with
    // its own message.
    EXPECT_FALSE(readscorefile(doc, session, path("foreign.nw"), false).ok);
    EXPECT_EQ(hooks.texts().back(), "Cannot load NoteWorthy files into this program.");
    EXPECT_FALSE(readscorefile(doc, session, path("missing.svq"), false).ok);
    EXPECT_EQ(hooks.messages.back().heading, "Reading Score");
    EXPECT_EQ(hooks.texts().back(), "Score cannot be found: " + path("missing.svq"));
}

// What stops a file being read is said with its reason: a file that
// cannot be opened is not called invalid, a folder is named a folder, and
// a file cut short names itself.
TEST_F(OpenScore, UnreadableFoldersAndCutFilesSayWhy)
{
    writefile(path("locked.svq"), std::string(45, 'z'));
    // No permission at all, not even for the owner. Root would read the file regardless, which is
    // why the check below is run as nobody.
    ASSERT_EQ(::chmod(path("locked.svq").c_str(), 0), 0);
    // QTemporaryDir makes its folder private to the owner. Without search permission for others,
    // nobody would be stopped at the folder and the test would not be about the file.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    // The outcome travels back as a number, 0 for success and 1 to 3 for the step that failed; the
    // text of the expectation below says what each number means.
    const int status = svtest::runasnobody([&] {
        if (checkscorefile(path("locked.svq"), false) != cfreaderror) return 1;
        const std::string text = checkscorefilemessage(cfreaderror, path("locked.svq"));
        if (text.rfind("File cannot be opened: " + path("locked.svq"), 0) != 0) return 2;
        return text.find("Permission denied") == std::string::npos ? 3 : 0;
    });
    EXPECT_EQ(status, 0) << "1: not classed as unopenable, 2: not named, 3: no reason";

    QDir(dir.path()).mkdir("folder.svq");
    EXPECT_EQ(checkscorefilemessage(cfbadattributes, path("folder.svq")),
              "File has wrong attributes: " + path("folder.svq") + "\r\rIt is a folder, not a file.");

    // The fixture is copied so that the path to look for in the message is one of this test.
    // Whether the cut file opens is not asserted here, only that the message gives the line and
    // names the file.
    writefile(path("cut.svq"), readfile(fixture("staves-cut-short-plain.svq")));
    readscorefile(doc, session, path("cut.svq"), false);
    ASSERT_TRUE(hooks.shown("File is incomplete at line ")) << ::testing::PrintToString(hooks.texts());
    EXPECT_TRUE(hooks.shown(path("cut.svq"))) << ::testing::PrintToString(hooks.texts());
}

TEST_F(OpenScore, TaggedFilesPlainAndScrambled)
{
    writefile(path("a.svq"), readfile(fixture("one-note-plain.svq")));
    Tscoreopening r = readscorefile(doc, session, path("a.svq"), false);
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(hooks.texts());
    EXPECT_EQ(r.classification, -1);
    EXPECT_EQ(r.version, 801);
    EXPECT_EQ(score.stavecount, 1);
    EXPECT_EQ(score.staves[1]->nobj, 1);
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_EQ(hooks.pages, std::vector<int>{1});
    EXPECT_EQ(hooks.modifiedclears, 1);
    EXPECT_TRUE(score.scoreoptions.taggedformat);
    EXPECT_EQ(scramblekey, 0);

    // Scrambles the file in place with the key 'a', so the second opening has to find the key in
    // the file itself. The classification becomes the -353 of the keyed file in the check above.
    scramblescorefile(path("a.svq"), 'a');
    resetscore(doc, session);
    r = readscorefile(doc, session, path("a.svq"), false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.classification, -353);
    // The note is read as a note again, so the contents were unscrambled and not merely accepted.
    EXPECT_EQ(score.staves[1]->objects[1].typ, oknote);
    // The list was not cleared between the two openings, so this speaks for both: neither the
    // plain nor the scrambled file raised a message.
    EXPECT_TRUE(hooks.messages.empty()) << ::testing::PrintToString(hooks.texts());
}

TEST_F(OpenScore, DeclinedNewerTaggedFileIsARefusal)
{
    std::string text = readfile(fixture("one-note-plain.svq"));
    // Both texts are 15 characters long, so only the number changes and the rest of the file keeps
    // its place.
    text.replace(text.find("fileversion 801"), 15, "fileversion 900");
    writefile(path("newer.svq"), text);
    // The scripted answer to the question about a later version. Cancel must end the opening with
    // that one message, without a second one about a failed read.
    hooks.answers = {mrcancel};
    const Tscoreopening r = readscorefile(doc, session, path("newer.svq"), false);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(hooks.messages.size(), 1u) << ::testing::PrintToString(hooks.texts());
    EXPECT_NE(hooks.texts()[0].find("later version"), std::string::npos);
    EXPECT_EQ(score.stavecount, 0);
    EXPECT_TRUE(hooks.pages.empty());

    resetscore(doc, session);
    hooks.messages.clear();
    // The same file with the other answer: it opens, so the refusal above was the user's choice
    // and not a fault found in the file.
    hooks.answers = {mrok};
    EXPECT_TRUE(readscorefile(doc, session, path("newer.svq"), false).ok);
    EXPECT_EQ(score.stavecount, 1);

    // A file without staves gets one, and says so.
    std::string none = readfile(fixture("one-note-plain.svq"));
    // The staves are cut off and the count in the header is set to 0. Both are needed: with a
    // count of 1 left standing the file would look cut short instead of empty.
    none = none.substr(0, none.find("STAVE 1"));
    none.replace(none.find("staves 1;"), 9, "staves 0;");
    writefile(path("none.svq"), none);
    resetscore(doc, session);
    hooks.messages.clear();
    EXPECT_TRUE(readscorefile(doc, session, path("none.svq"), false).ok) << ::testing::PrintToString(hooks.texts());
    EXPECT_TRUE(hooks.shown("There are no staves at all in the file you have read.\rI am creating one empty one"));
    EXPECT_EQ(score.stavecount, 1);
}

TEST_F(OpenScore, RecordFilesByVersion)
{
    // 299 is refused outright, with the same words as a foreign file, while 400 further down is
    // converted.
    EXPECT_FALSE(readscorefile(doc, session, recordfile("old.svq", 299), false).ok);
    EXPECT_EQ(hooks.texts().back(), "Cannot load NoteWorthy files into this program.");

    hooks.messages.clear();
    Tscoreopening r = readscorefile(doc, session, recordfile("current.svq", 801), false);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.classification, 0);
    EXPECT_EQ(r.version, 801);
    EXPECT_TRUE(hooks.messages.empty()) << ::testing::PrintToString(hooks.texts());
    EXPECT_FALSE(score.scoreoptions.taggedformat);

    // 802 is just one above the current 801 and is already asked about. Cancel refuses the file,
    // and OK below reads the same contents.
    hooks.answers = {mrcancel};
    EXPECT_FALSE(readscorefile(doc, session, recordfile("later.svq", 802), false).ok);
    EXPECT_NE(hooks.texts().back().find("saved by a later version of Scorevane"), std::string::npos);
    hooks.answers = {mrok};
    EXPECT_TRUE(readscorefile(doc, session, recordfile("later.svq", 802), false).ok);

    // An early file: the old two-line time signature over digit objects 9
    // and 10 becomes one 12/4 signature on the stave's line.
    hooks.messages.clear();
    const std::string early = recordfile("early.svq", 400, 0, [&] {
        Tstaverecord &st = *score.staves[1];
        // Adds a time signature object of the old kind, where sy chooses the digit. The two at x
        // 60 and 68 form the upper number and the one 16 lower, centred between them at 64, the
        // lower: codes 9 and 10 give 12, and code 12 gives 4.
        auto add = [&](int x, int y, uint8_t sy) {
            Tobjectrecord &o = st.objects[++st.nobj];
            initobjectkind(o, oktimesig);
            o.x = int16_t(x);
            o.y = y;
            o.sy = sy;
        };
        add(60, 100, 9);
        add(68, 100, 10);
        add(64, 116, 12);
    });
    r = readscorefile(doc, session, early, false);
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(hooks.texts());
    // The flashes are not cleared during this test, so exactly one entry also shows that the files
    // of version 801 and 802 were read without a conversion notice.
    EXPECT_EQ(hooks.flashes,
              std::vector<std::string>{"Converting file from a format saved by an earlier version of Scorevane"});
    EXPECT_EQ(hooks.reportcaption, "!Problems discovered in input file");
    EXPECT_EQ(hooks.reportlines.back(), "0 duplicated objects found.");
    // Counting matters as much as the values: three objects went in, and the two digits that were
    // merged away must not remain as signatures of their own.
    int signatures = 0;
    for (int k = 1; k <= score.staves[1]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[1]->objects[k];
        if (o.typ != oktimesig) continue;
        ++signatures;
        EXPECT_EQ(o.timesig.top, 12);
        EXPECT_EQ(o.timesig.bot, 4);
        EXPECT_EQ(o.y, score.staves[1]->sy);
    }
    EXPECT_EQ(signatures, 1);
}

// A record file that is refused, declined or found damaged part way leaves
// the open score as it was: its staves, options, fonts and angle, and no
// page shown or modified mark cleared for it.
TEST_F(OpenScore, AFailedRecordFileLeavesTheOpenScoreAsItWas)
{
    const std::string cut = path("cut.svq");
    writefile(cut, readfile(fixture("record-three-staves-last-object-cut-801.svq")));
    const struct {
        std::string file;
        int answer;
        const char *said;
    } cases[] = {
        {cut, 0, "File is incomplete at line 19"},
        {recordfile("old.svq", 299), 0, "Cannot load NoteWorthy files into this program."},
        {recordfile("later.svq", 802), mrcancel, "saved by a later version of Scorevane"},
    };
    // Opened only now, because building the record files above emptied the score each time.
    writefile(path("open.svq"), readfile(fixture("one-note-plain.svq")));
    ASSERT_TRUE(readscorefile(doc, session, path("open.svq"), false).ok) << ::testing::PrintToString(hooks.texts());
    // Title and angle are changed after opening, so the score differs from its own file. A failed
    // opening that emptied the score, or put back defaults, would show in them.
    score.scoreoptions.title = "Kept";
    scoreangle = 7;
    // The score written out as text serves as a snapshot: one comparison covers whatever the
    // tagged format stores. The angle is also checked by itself.
    const std::string before = writepreparedscoretext(score, "x", Tsavescope::whole(score));
    for (const auto &c : cases) {
        // The hooks are cleared for each case, so that the message, the pages and the cleared
        // marks belong to this file and not to the one before or to the opening of the good score.
        hooks.messages.clear();
        hooks.pages.clear();
        hooks.modifiedclears = 0;
        hooks.answers = {c.answer};
        EXPECT_FALSE(readscorefile(doc, session, c.file, false).ok) << c.file;
        EXPECT_TRUE(hooks.shown(c.said)) << ::testing::PrintToString(hooks.texts());
        EXPECT_EQ(writepreparedscoretext(score, "x", Tsavescope::whole(score)), before) << c.file;
        EXPECT_EQ(score.stavecount, 1) << c.file;
        EXPECT_EQ(scoreangle, 7) << c.file;
        EXPECT_TRUE(hooks.pages.empty()) << c.file;
        EXPECT_EQ(hooks.modifiedclears, 0) << c.file;
    }

    // The whole file, read after them, replaces the score.
    hooks.messages.clear();
    ASSERT_TRUE(readscorefile(doc, session, fixture("record-three-staves-801.svq"), false).ok)
        << ::testing::PrintToString(hooks.texts());
    EXPECT_EQ(score.stavecount, 3);
    // The title and the angle go back to empty and 0 here. A successful read does replace them, so
    // their survival in the cases above was due to the failure.
    EXPECT_EQ(score.scoreoptions.title, "");
    EXPECT_EQ(scoreangle, 0);
}

// A record score whose objects are damaged by the hundred opens, or is
// refused, after one box at most, which names the first damaged object and
// how many there are: never a box for each. Damaged two ways: the object
// numbers of nine staves' records pushed past their staves' counts (720
// objects), and two stretches of the file swapped.
TEST_F(OpenScore, ADamagedRecordScoreOpensAfterOneBoxAtMost)
{
    resetscore(doc, session);
    createstavezero(score);
    // Ten staves, each with a clef and 80 notes: objects 1 to 81. The numbers in the damage and in
    // the expected message below follow from this.
    for (int s = 1; s <= 10; ++s) {
        Tstaverecord &st = documenttest::recordstave(score);
        st.sy = 100 * s;
        Tobjectrecord &clef = st.objects[++st.nobj];
        initobjectkind(clef, okclef);
        clef.x = 30;
        clef.y = st.sy;
        for (int i = 0; i < 80; ++i) {
            Tobjectrecord &n = st.objects[++st.nobj];
            initobjectkind(n, oknote);
            n.x = int16_t(60 + 7 * i);
            n.y = st.sy;
            n.note.d = 3;
        }
    }
    const std::vector<uint8_t> good = buildlegacyscore(score, {.first = 0, .last = score.stavecount, .screenppi = 96});
    resetscore(doc, session);
    ASSERT_GT(good.size(), 15000u);
    // The code below steps through the file by whole records, which is only right if no part of a
    // record is left at the end.
    ASSERT_EQ(good.size() % recordsize, 0u);
    const size_t records = good.size() / recordsize;
    // Header, two records a font, the stave records from stave 0, then the objects.
    const size_t objects = 1 + 2 * size_t(good[20]) + 11;

    std::string pushed(good.begin(), good.end());
    int damaged = 0;
    for (size_t i = objects; i < records; ++i) {
        char *r = pushed.data() + i * recordsize;
        // The first byte of an object's record is its stave and the second its number. Stave 1 is
        // left whole, and on staves 2 to 10 the numbers 1 to 80 are pushed: 9 * 80 = 720.
        if (uint8_t(r[0]) >= 2 && uint8_t(r[1]) >= 1 && uint8_t(r[1]) <= 80) {
            // Numbers 1 to 80 become 121 to 200. That is past the 81 objects of a stave, yet still
            // below 256, so the byte does not wrap round to a valid number.
            r[1] = char(uint8_t(r[1]) + 120);
            ++damaged;
        }
    }
    ASSERT_GE(damaged, 720);
    std::string swapped(good.begin(), good.end());
    // Both stretches begin after the header, font and stave records, so only objects are
    // disturbed. The second starts 2345 bytes after the first ends: swap_ranges needs ranges that
    // do not overlap.
    const size_t length = 3000, first = objects * recordsize + 1001, second = first + length + 2345;
    ASSERT_LE(second + length, swapped.size());
    std::swap_ranges(swapped.begin() + std::ptrdiff_t(first), swapped.begin() + std::ptrdiff_t(first + length),
                     swapped.begin() + std::ptrdiff_t(second));

    // The two kinds of damage end differently. Objects with impossible numbers are reported and
    // the score still opens, while the swapped file is refused.
    const struct {
        const char *name;
        std::string bytes;
        bool opens;
        std::vector<std::string> said;   // the box's text holds each
    } cases[] = {
        {"pushed.svq", pushed, true,
         {"Problem with stave 2 at object 121, and with 719 more objects: 720 objects on 9 staves in all.\rFile is "
          "bad."}},
        {"swapped.svq", swapped, false,
         {"File is incomplete at line", "Error discovered in file data. Please check your score."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writefile(path(c.name), c.bytes);
        hooks.messages.clear();
        // Starts each case from an empty score, so the ten staves counted at the end can only come
        // from this file.
        resetscore(doc, session);
        const Tscoreopening opened = readscorefile(doc, session, path(c.name), false);
        EXPECT_EQ(opened.ok, c.opens);
        ASSERT_EQ(hooks.messages.size(), 1u) << ::testing::PrintToString(hooks.texts());
        for (const std::string &part : c.said)
            EXPECT_NE(hooks.messages[0].text.find(part), std::string::npos) << hooks.messages[0].text;
        if (c.opens) EXPECT_EQ(score.stavecount, 10);
    }
}

TEST_F(OpenScore, OnlyTheImportsOwnHandOverIsDeleted)
{
    // An import leaves its beamed triplet unmarked; opening marks it.
    const std::string file = recordfile("handover.svq", 801, rfimported, [&] {
        Tstaverecord &st = *score.staves[1];
        for (int i = 0; i < 3; ++i) {
            Tobjectrecord &n = st.objects[++st.nobj];
            initobjectkind(n, oknote);
            n.x = int16_t(300 + 30 * i);
            n.y = 100;
            n.note.d = 4;
            n.note.s = 0;
            // The low byte holds 3 and the next one 2, three notes in the time of two: 3 + 2 * 256
            // = 515.
            n.note.dm = 3 | 2 << 8;
            // The object count has already been raised for this note, so it is the note's own
            // number. The three notes are objects 2, 3 and 4: the first links right to 3, the
            // middle one to 2 and 4, the last left to 3, and each link is answered.
            if (i > 0) n.note.b_lf = uint8_t(st.nobj - 1);
            if (i < 2) n.note.b_rt = uint8_t(st.nobj + 1);
        }
        Tobjectrecord &chord = st.objects[++st.nobj];
        initobjectkind(chord, oktext);
        chord.x = 400;
        chord.y = 60;
        // An accidental typed as a plain letter b, as an import leaves it. Opening is to turn it
        // into the flat character, code 29, which is looked for below.
        chord.text.text = "Bb7";
        chord.text.tatt = tatransposable;
    });
    // A copy carries the same flag but is no hand-over of this run: kept.
    const std::string copy = path("copy.svq");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file), QString::fromStdString(copy)));
    // Opened twice, to show that the first opening neither deleted the copy nor left anything
    // behind that makes the second one delete it.
    for (int run = 0; run < 2; ++run) {
        const Tscoreopening c = readscorefile(doc, session, copy, false);
        EXPECT_TRUE(c.ok && c.imported);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(copy))) << "opening " << run + 1;
    }
    // Only this call sets the original apart from its copy: the bytes and the import flag are the
    // same in both.
    claimhandoverfile(file);
    const Tscoreopening r = readscorefile(doc, session, file, false);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.imported);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    // Symbol 172 is the triplet's mark, which was not in the file. Exactly one is expected for the
    // three notes, not one for each.
    int digits = 0;
    for (int k = 1; k <= score.staves[1]->nobj; ++k)
        digits += score.staves[1]->objects[k].typ == oksymbol && score.staves[1]->objects[k].sy == 172;
    EXPECT_EQ(digits, 1);
    bool chordname = false;
    // The condition before the question mark covers both kinds of text, since || binds tighter
    // than ?:. Either kind is accepted because opening may turn a simple text into a full text,
    // and other objects are not asked for their text.
    for (int k = 1; k <= score.staves[1]->nobj; ++k)
        chordname |= score.staves[1]->objects[k].typ == okfulltext || score.staves[1]->objects[k].typ == oktext
                         ? rawobjecttext(score, 1, k) == std::string("B") + char(29) + "7"
                         : false;
    EXPECT_TRUE(chordname) << "accidental characters of an import become the flat code";
    // A hand-over that fails to read is kept.
    std::string bytes = readfile(recordfile("bad.svq", 801, rfimported));
    bytes[0] = 50; // more staves than the file holds: a read error part way
    writefile(path("bad.svq"), bytes);
    // Claimed like the good one, so it is the failed read alone that keeps this file. Deleting it
    // before the read had succeeded would lose the import's only result.
    claimhandoverfile(path("bad.svq"));
    EXPECT_FALSE(readscorefile(doc, session, path("bad.svq"), false).ok);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("bad.svq"))));
}

// The claim is on the file, not on how its path is spelt: claimed one way and
// opened another (through a folder and back, "./", a link), it is still the
// import's own and goes; a file never claimed under any spelling stays.
TEST_F(OpenScore, AHandOverIsKnownUnderAnySpellingOfItsPath)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // A link from inside the folder to the folder itself, so link/h.svq and h.svq are one file
    // reached by two paths.
    ASSERT_EQ(::symlink(dir.path().toStdString().c_str(), path("link").c_str()), 0);
    // The first row is the plain case and the next five change the spelling on one side or the
    // other. The last claims a different name, so that opening any import whatever while some
    // claim stands would be caught.
    const struct {
        const char *claimed;
        const char *opened;
        bool goes;
    } cases[] = {
        {"h.svq", "h.svq", true},
        {"sub/../h.svq", "h.svq", true},
        {"h.svq", "sub/../h.svq", true},
        {"h.svq", "./h.svq", true},
        {"link/h.svq", "h.svq", true},
        {"h.svq", "link/h.svq", true},
        {"other.svq", "h.svq", false},
    };
    for (const auto &c : cases) {
        // Written afresh for each case, since a case that goes well deletes it. It has to exist
        // before it is claimed and opened.
        const std::string file = recordfile("h.svq", 801, rfimported);
        claimhandoverfile(path(c.claimed));
        const Tscoreopening r = readscorefile(doc, session, path(c.opened), false);
        EXPECT_TRUE(r.ok && r.imported) << c.claimed << " / " << c.opened;
        EXPECT_EQ(QFile::exists(QString::fromStdString(file)), !c.goes) << c.claimed << " / " << c.opened;
        // Opened a second time, the claim is used up: the file stays.
        if (c.goes) {
            // The same name and the same flag again, but without a new claim. A claim that
            // outlived its file would delete this later one.
            recordfile("h.svq", 801, rfimported);
            ASSERT_TRUE(readscorefile(doc, session, path(c.opened), false).ok);
            EXPECT_TRUE(QFile::exists(QString::fromStdString(file))) << c.claimed << " / " << c.opened;
        }
        // The last case and the second openings leave the file in place; it is removed so that the
        // next case does not begin with it.
        QFile::remove(QString::fromStdString(file));
    }
}

TEST_F(OpenScore, BadlyLinkedCurveIsRemovedWithTheMessage)
{
    const std::string file = recordfile("curves.svq", 801, 0, [&] {
        Tstaverecord &st = *score.staves[1];
        auto anchor = [&](int x) -> Tobjectrecord & {
            Tobjectrecord &o = st.objects[++st.nobj];
            initobjectkind(o, okcurve);
            o.x = int16_t(x);
            o.y = 90;
            return o;
        };
        // With the clef as object 1 these two anchors are objects 2 and 3, and their links name
        // each other. This pair has to survive the repair.
        Tobjectrecord &good1 = anchor(100);
        Tobjectrecord &good2 = anchor(150);
        good1.curve.c_rt = 3;
        good2.curve.c_lf = 2;
        Tobjectrecord &bad = anchor(200);
        bad.curve.c_rt = 6; // a note
        Tobjectrecord &n = st.objects[++st.nobj];
        initobjectkind(n, oknote);
        n.x = 300;
        n.y = 100;
    });
    ASSERT_TRUE(readscorefile(doc, session, file, false).ok);
    EXPECT_TRUE(hooks.shown("There are some curves which are badly linked."));
    int anchors = 0;
    for (int k = 1; k <= score.staves[1]->nobj; ++k) anchors += score.staves[1]->objects[k].typ == okcurve;
    // Three anchors went in. The pair that answers each other is kept and just the bad one is
    // gone, so the repair does not throw out the stave's curves wholesale.
    EXPECT_EQ(anchors, 2);
}

// Opening makes simple texts full texts before it counts multi-bar rests:
// the figures typed above a rest are still its count.
TEST_F(OpenScore, AMultiBarRestCountsTheFiguresTypedAboveIt)
{
    // Built by hand instead of through the record file helper, as this score is to be saved in the
    // tagged format.
    resetscore(doc, session);
    createstavezero(score);
    Tstaverecord &st = documenttest::recordstave(score);
    Tobjectrecord &rest = st.objects[++st.nobj];
    initobjectkind(rest, oksymbol);
    rest.sy = 137;
    rest.x = 200;
    rest.y = 100;
    Tobjectrecord &figures = st.objects[++st.nobj];
    initobjectkind(figures, oktext);
    // Two units to the side of the rest and 20 above it: near enough to be taken as the rest's
    // count.
    figures.x = 202;
    figures.y = 80;
    figures.text.text = "12";
    const std::string file = path("multirest.svq");
    writepreparedscorefile(score, file, Tsavescope::whole(score));
    // Makes sure that the figures are still a text in the file. Had saving already folded them
    // into the rest, the opening would have nothing to prove.
    ASSERT_NE(readfile(file).find("\"12\""), std::string::npos) << "written as a text";
    resetscore(doc, session);
    ASSERT_TRUE(readscorefile(doc, session, file, false).ok);
    int rests = 0, texts = 0;
    for (int k = 1; k <= score.staves[1]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[1]->objects[k];
        if (o.typ == oksymbol && o.sy == 137) {
            ++rests;
            // The count is kept in the rest's spare field, and the text it was read from goes.
            // Both are checked, or the number could be shown twice.
            EXPECT_EQ(o.spare, 12);
        }
        texts += o.typ == oktext || o.typ == okfulltext;
    }
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(texts, 0) << "the figures became the count";
}

TEST_F(OpenScore, EmergencyOptionsLeaveOutKindsOnStaves)
{
    const std::string file = recordfile("two.svq", 801, 0, [&] {
        for (int s = 1; s <= 2; ++s) {
            // Stave 1 was already made by the helper; the second is appended here and given its
            // position and size by hand.
            Tstaverecord &st = s == 1 ? *score.staves[1] : *appendstave(score);
            if (s == 2) {
                st.sy = 200;
                st.minx = 25;
                st.maxx = 700;
                st.lines = 5;
                st.pagen = 1;
            }
            Tobjectrecord &n = st.objects[++st.nobj];
            initobjectkind(n, oknote);
            n.x = 100;
            n.y = st.sy;
        }
    });
    // The debug letter C makes the opening ask which kinds to leave out and on which staves. The
    // two scripted answers are taken in that order: notes, on stave 2.
    setdebuglettersfromtext("C");
    hooks.inputanswers = {std::string("n"), std::string("2")};
    ASSERT_TRUE(readscorefile(doc, session, file, false).ok);
    ASSERT_EQ(hooks.inputs.size(), 2u);
    // What each question offers before the user types: the full set of kind letters, and staves 1
    // to 255.
    EXPECT_EQ(hooks.inputs[0].value, "CLHBST~K#&DN");
    EXPECT_EQ(hooks.inputs[1].value, "1-255");
    const auto notes = [&](int s) {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += score.staves[s]->objects[k].typ == oknote;
        return n;
    };
    // Both staves had one note. The one on stave 1 stays, so kind and stave must both match before
    // an object is left out.
    EXPECT_EQ(notes(1), 1);
    EXPECT_EQ(notes(2), 0);

    Temergencyoptions o;
    // Small letters count as well, and x is not among the letters offered, so it adds nothing. The
    // stave list mixes a single number with a range, and stave 0 may be named although the offered
    // range starts at 1.
    hooks.inputanswers = {std::string("t#~x"), std::string("0,3-4")};
    askemergencyoptions(o);
    for (uint8_t k : {okoldtext, oktext, okheadertext, okfootertext, okfulltext, okaccidental, okarpeggiando})
        EXPECT_TRUE(o.kinds.test(k)) << int(k);
    // The loop shows that the wanted kinds are there; the count shows that no others came with
    // them.
    EXPECT_EQ(o.kinds.count(), 7u);
    EXPECT_TRUE(o.staves.test(0) && o.staves.test(3) && o.staves.test(4));
    EXPECT_EQ(o.staves.count(), 3u);
}

TEST_F(OpenScore, FontCheckListsFontsThisComputerLacks)
{
    const std::vector<std::string> families = installedfontfamilies();
    ASSERT_FALSE(families.empty());
    resetfonttable();
    score.scorefonts[0] = {true, families.front(), 12, 0, 0, 1};
    // The same family in capitals must count as installed, so names are compared without regard to
    // case. The characters pass through unsigned char because toupper is undefined for negative
    // values.
    std::string upper = families.front();
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    score.scorefonts[1] = {true, upper, 12, 0, 0, 1};
    EXPECT_EQ(checkscorefonts(score), 0);
    EXPECT_TRUE(hooks.messages.empty());
    // Fonts fontconfig draws with a metric-compatible stand-in are present
    // (the build installs the Liberation fonts).
    EXPECT_EQ(aliasedfontfamily("Times New Roman", families), "Liberation Serif");
    EXPECT_EQ(aliasedfontfamily("No Such Font Family", families), "");
    score.scorefonts[3] = {true, "Times New Roman", 12, 0, 0, 1};
    score.scorefonts[4] = {true, "Courier New", 12, 0, 0, 1};
    EXPECT_EQ(checkscorefonts(score), 0);
    EXPECT_TRUE(hooks.messages.empty());
    score.scorefonts[2] = {true, "No Such Font Family", 12, 0, 0, 1};
    // The same missing family in a second slot. The result is still 1, so it says that something
    // is missing and not how many, yet the message below lists the name once for each slot.
    score.scorefonts[5] = {true, "No Such Font Family", 10, 0, 0, 1};
    EXPECT_EQ(checkscorefonts(score), 1);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Font check");
    EXPECT_EQ(hooks.messages[0].text,
              "The following fonts are required in the score but not present on your computer:\r"
              "\rNo Such Font Family\rNo Such Font Family\r\r"
              "You may wish to go to File>Information>Fonts and change them globally, or your score will not show "
              "or print correctly.");
}

// ---------------------------------------------------------------- conversions

class Conversions : public OpenScore {
protected:
    // Empties the score and gives it one stave, number 1, at y 100. A second call in one test
    // would do away with the stave the first one returned.
    Tstaverecord &stave()
    {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = *appendstave(score);
        st.sy = 100;
        st.minx = 10;
        st.maxx = 1000;
        st.lines = 5;
        return st;
    }
    // Puts an object at the end of the stave. The first is number 1, and the tests below use these
    // numbers in links and in calls.
    static Tobjectrecord &add(Tstaverecord &st, uint8_t kind, int x, int y)
    {
        Tobjectrecord &o = st.objects[++st.nobj];
        initobjectkind(o, kind);
        o.x = int16_t(x);
        o.y = y;
        return o;
    }
};

TEST_F(Conversions, EarlyNoteHeadsAndLinks)
{
    Tstaverecord &st = stave();
    Tobjectrecord &a = add(st, oknote, 100, 100);
    // The two notes are beamed, each naming the other. On such a note the old head 2 means a
    // tremolo between the notes: it becomes three bars with btrem set, and the head goes back to
    // 0.
    a.note.d = 6;
    a.note.s = 0;
    a.note.head = 2;
    a.note.b_rt = 2;
    Tobjectrecord &b = add(st, oknote, 120, 100);
    b.note.d = 6;
    b.note.s = 0;
    b.note.b_lf = 1;
    convertearlynote(score, 1, 1);
    EXPECT_EQ(a.note.tbars, 3);
    EXPECT_TRUE(a.note.btrem);
    EXPECT_FALSE(a.note.strem);
    EXPECT_EQ(a.note.head, 0);

    // A right link the partner does not return is dropped; an unbeamed
    // short note with old head 2 becomes a white head.
    b.note.b_lf = 0;
    // Head and link are set again because the first conversion changed the head. The 3 tremolo
    // bars it left are still there, so the 0 expected below also shows that they are cleared.
    a.note.head = 2;
    a.note.b_rt = 2;
    convertearlynote(score, 1, 1);
    EXPECT_EQ(a.note.b_rt, 0);
    EXPECT_EQ(a.note.head, 3);
    EXPECT_EQ(a.note.tbars, 0);

    // A stemless note a step from a stem-down note joins its chord.
    Tobjectrecord &c = add(st, oknote, 300, 100);
    c.note.s = 1;
    c.note.d = 4;
    c.note.p = 0;
    Tobjectrecord &d = add(st, oknote, 296, 100);
    d.note.s = 2;
    d.note.d = 3;
    d.note.p = 1;
    d.note.head = 4;
    // Object 4 is converted and takes x, s and d from its neighbour, object 3: 296 becomes 300, s
    // goes from 2 to 1 and d from 3 to 4. Its old head 4 becomes 1.
    convertearlynote(score, 1, 4);
    EXPECT_EQ(d.x, 300);
    EXPECT_EQ(d.note.s, 1);
    EXPECT_EQ(d.note.d, 4);
    EXPECT_EQ(d.note.head, 1);
}

TEST_F(Conversions, ByVersionAndMultiRestCaching)
{
    Tstaverecord &st = stave();
    add(st, okbarline, 100, 100).barline.btyp = 3;
    Tobjectrecord &rest = add(st, oknote, 200, 100);
    rest.note.rest = true;
    rest.note.d = 5;
    add(st, oksymbol, 300, 100).sy = 165;
    add(st, oksymbol, 400, 100).sy = 82;
    add(st, oksymbol, 500, 100).sy = 1;
    // One call takes five objects through the changes due from version 600: the barline moves 5 to
    // the right, the rest 8 up, symbol 165 becomes 146 and drops 31, and symbol 1 becomes 0 and
    // rises 8.
    convertbyversion(score, 600, 1, 1);
    EXPECT_EQ(st.objects[1].x, 105);
    EXPECT_EQ(rest.y, 92);
    EXPECT_EQ(rest.note.p, 2);
    EXPECT_EQ(st.objects[3].sy, 146);
    EXPECT_EQ(st.objects[3].y, 131);
    // A symbol that is dropped keeps its slot as a blank object, so the numbers after it do not
    // shift and the next one is still object 5.
    EXPECT_EQ(st.objects[4].typ, oknothing);
    EXPECT_EQ(st.objects[5].sy, 0);
    EXPECT_EQ(st.objects[5].y, 92);
    // The stave is already converted. A file of version 602 is past the barline change, so x stays
    // at 105; were it applied again, it would be 110.
    convertbyversion(score, 602, 1, 1);
    EXPECT_EQ(st.objects[1].x, 105);

    Tobjectrecord &multi = add(st, oksymbol, 700, 100);
    multi.sy = 137;
    add(st, oktext, 702, 80).text.text = "12";
    cachemultirestcounts(score, 1);
    EXPECT_EQ(multi.spare, 12);
    // The blanked slot is number 7, as the five objects before are still in place. The text is
    // only marked here, not removed.
    EXPECT_EQ(st.objects[7].typ, oknothing);

    // The upper number sits in the low byte and the lower in the next: 6 + 8 * 256 = 2054. For a
    // lower figure of 1 the other function sets bit 16 as well; for 2 the two functions agree.
    EXPECT_EQ(timesigcode(6, 8), 6u | 8u << 8);
    EXPECT_EQ(timesigcodefig(3, 1), 3u | 1u << 8 | 1u << 16);
    EXPECT_EQ(timesigcodefig(3, 2), timesigcode(3, 2));
}

// The conversions given a score of their own change that score alone: a
// score read beside the open one is settled before it is handed over.
TEST_F(Conversions, AScoreGivenIsTheOneConverted)
{
    // The open stave is given what the conversions look for, a barline of type 3 and a page number
    // that does not start at 1. A conversion that reached for the open score would change it.
    Tstaverecord &open = stave();
    add(open, okbarline, 100, 100).barline.btyp = 3;
    open.pagen = 5;
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t *>(&open),
                                      reinterpret_cast<const uint8_t *>(&open) + sizeof open);

    auto other = std::make_unique<Tscore>();
    for (uint16_t s = 1; s <= 2; ++s) {
        other->staves[s] = newstaverecord();
        other->staves[s]->sy = 100;
        // Pages 3 and 6, with gaps before and between. Mending closes them up to 1 and 2 and keeps
        // the order.
        other->staves[s]->pagen = uint16_t(3 * s);
        other->stavecount = s;
    }
    Tstaverecord &st = *other->staves[2];
    add(st, okbarline, 100, 100).barline.btyp = 3;
    Tobjectrecord &curve = add(st, okcurve, 200, 100);
    curve.curve.c_rt = 1; // a barline is no anchor
    convertbyversion(*other, 600, 1, 2);
    EXPECT_EQ(st.objects[1].x, 105);
    // True means that a bad link was found. The anchor is blanked in its slot, as the next line
    // shows.
    EXPECT_TRUE(checkcurvelinks(*other, 1, 2));
    EXPECT_EQ(st.objects[2].typ, oknothing);
    EXPECT_TRUE(mendpagenumbers(*other));
    EXPECT_EQ(other->staves[1]->pagen, 1);
    EXPECT_EQ(other->staves[2]->pagen, 2);

    EXPECT_EQ(score.stavecount, 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), reinterpret_cast<const uint8_t *>(&open)))
        << "the open score changed";
}

TEST_F(Conversions, StaveZeroTextsBecomeHeadersAndFooters)
{
    stave();
    setstavescale(score, 0.25); // 128 page units an inch
    score.pagesetup.height = 11;
    score.pagesetup.topm = score.pagesetup.botm = 0.5;
    score.pagesetup.headm = score.pagesetup.footm = 0.5;
    // At 128 units an inch the half-inch header margin is 64 units, and 11 inches less four
    // half-inch margins leave 9 inches, or 1152. The header zone therefore ends at 64 and the
    // footer zone starts at 1216.
    Tstaverecord &zero = *score.staves[0];
    add(zero, oktext, 10, 30).text.text = "Title";
    // Ten units into the footer zone. As a footer its y is measured from the start of that zone:
    // 1226 - 1216 = 10.
    add(zero, oktext, 10, 64 + 1152 + 10).text.text = "Page";
    // Between the two zones, so it is neither header nor footer and is dropped; two objects are
    // left of three.
    add(zero, oktext, 10, 500).text.text = "Lost";
    Tobjectrecord &t = add(*score.staves[1], oktext, 10, 60);
    // Character 141 is the older code of the accidental and becomes 29, and the attribute bits are
    // cleared. This text is on an ordinary stave, so it is changed in place and not made a header.
    t.text.text = std::string("B") + char(141);
    t.text.tatt = 0x30;
    updateearlyversion(score, session, false);
    EXPECT_TRUE(hooks.flashes.empty());
    ASSERT_EQ(zero.nobj, 2);
    for (int k = 1; k <= 2; ++k) {
        const Tobjectrecord &o = zero.objects[k];
        // The two are told apart by their text, so the test does not depend on the order they end
        // up in.
        if (o.text.text.view() == "Title") EXPECT_EQ(o.typ, okheadertext);
        else EXPECT_TRUE(o.typ == okfootertext && o.text.text.view() == "Page" && o.y == 10) << int(o.typ);
    }
    EXPECT_EQ(score.staves[1]->objects[1].text.text.view(), std::string("B") + char(29));
    EXPECT_EQ(score.staves[1]->objects[1].text.tatt, 0);
}

} // namespace
