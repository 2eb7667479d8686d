/*
 * Exercises writing a score in the old record format through writelegacyscore, from the choice of
 * staves to the bytes on disk. A fixture builds a small two-stave score in a temporary folder, and
 * scripted hooks supply the user's answers and collect the dialogs shown. Several tests empty the
 * score and load the file again with replacewithrecordscorefile, so that writer and reader are
 * held to the same layout. The others check what stops a save, the exact wording shown, and what
 * is then left on disk.
 */
#include "documenttest.h"
#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "model/common.h"
#include "render/draw.h"
#include "services/mydialoglib.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace sv;
using documenttest::readfile;
using documenttest::writefile;

// A score window is open and its mode changes are recorded.
struct Windowhooks : svtest::Scriptedhooks {
    // Kept in call order, so a test can check that a temporary mode is entered and then left.
    std::vector<int> modes;
    std::vector<std::string> info; // what the information window was told, in order
    bool hasscorewindow() override { return true; }
    void setmode(int mode) override { modes.push_back(mode); }
    void setinfosimplemessage(const std::string &text) override { info.push_back("message " + text); }
    void setinfosimpleactivity(const std::string &text) override { info.push_back("activity " + text); }
    void showinfosimple() override { info.push_back("show"); }
    void closeinfosimple() override { info.push_back("close"); }
};

// Gives each test a fresh two-stave score, a file name that does not exist yet and hooks with no
// recorded calls. The temporary folder is removed along with the fixture, so tests need not delete
// what they save.
class LegacySave : public svtest::Scoretest {
protected:
    Windowhooks ui;
    QTemporaryDir dir;
    std::string name;

    void SetUp() override
    {
        // These resets clear state that may outlive a single test, so they come before anything is
        // built.
        resetscore(doc, session);
        resetfonttable();
        resetrecordformat();
        name = dir.filePath("Legacy.SVQ").toStdString();
        // Stave zero comes first, so the appended staves get the numbers 1 and 2. They end up at
        // sy 100 and 200, and only stave 1 has join set.
        createstavezero(score);
        for (int s = 1; s <= 2; ++s) {
            Tstaverecord *st = appendstave(score);
            st->sy = 100 * s;
            st->lines = 5;
            st->join = s == 1;
        }
        // Objects count from 1 as well: with nobj at 1, the single object sits in objects[1].
        Tobjectrecord &clef = score.staves[1]->objects[1];
        initobjectkind(clef, okclef);
        score.staves[1]->nobj = 1;
    }
    void TearDown() override
    {
        resetdrawstate();
        resetscore(doc, session);
        resetfonttable();
    }

    // Puts one note on stave 2, which SetUp leaves empty. It always fills slot 1, so a second call
    // would replace the note rather than add another.
    void addnote()
    {
        Tobjectrecord &n = score.staves[2]->objects[1];
        initobjectkind(n, oknote);
        n.x = 50;
        n.y = 200;
        score.staves[2]->nobj = 1;
    }
};

TEST_F(LegacySave, WholeScoreIsWrittenAndReadsBack)
{
    addnote();
    score.scoreoptions.patch = 1;
    // Set beforehand so that the check after the save proves the writer cleared it.
    score.scoreoptions.taggedformat = true;
    ASSERT_TRUE(writelegacyscore(score, session, name, 0, 0, false, false));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(score.scoreoptions.taggedformat);

    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The length must be a multiple of 22: 220 bytes would pass, 221 would not.
    EXPECT_EQ(bytes.size() % 22, 0);
    EXPECT_EQ(uint8_t(bytes[16]), 1);  // the pipe-music flag

    // Emptying the score first means that whatever is checked below came from the file and not
    // from memory.
    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(replacewithrecordscorefile(score, name, {}, result));
    // The patch value of 1 comes back through the read result.
    EXPECT_EQ(result.ghb, 1);
    ASSERT_EQ(score.stavecount, 2);
    EXPECT_TRUE(score.staves[1]->join);
    EXPECT_EQ(score.staves[1]->objects[1].typ, okclef);
    EXPECT_EQ(score.staves[2]->objects[1].typ, oknote);
    EXPECT_EQ(score.staves[2]->objects[1].x, 50);
}

TEST_F(LegacySave, InformationWindowSaysWhatWasSaved)
{
    // A range of 0 to 0 stands for the whole score. The range 1 to 2 also covers both staves here,
    // yet is reported as a range. Only the case with progress on shows and closes the window.
    struct { uint16_t first, last; bool progress; std::vector<std::string> info; } cases[] = {
        {0, 0, false, {"message Score saved as Legacy.SVQ"}},
        {2, 2, false, {"message Stave 2 saved as Legacy.SVQ"}},
        {1, 2, true, {"message Staves 1-2 saved as Legacy.SVQ", "activity OK", "show", "close"}},
    };
    for (const auto &c : cases) {
        ui.info.clear();
        ASSERT_TRUE(writelegacyscore(score, session, name, c.first, c.last, false, c.progress));
        EXPECT_EQ(ui.info, c.info) << c.first << "-" << c.last;
    }
}

TEST_F(LegacySave, TooComplexScoreIsNotSaved)
{
    // Each height of a stave just past either end of the format's 16 bits.
    struct {
        // A pointer to member lets one loop overfill a different field in each case.
        int32_t Tstavefields::*field;
        const char *name;
        int32_t value;
    } cases[] = {
        {&Tstavefields::maxy, "maxy", 40000}, {&Tstavefields::maxy, "maxy", -32769},
        {&Tstavefields::miny, "miny", -32769}, {&Tstavefields::miny, "miny", 32768},
        {&Tstavefields::sy, "sy", 32768},     {&Tstavefields::sy, "sy", -32769},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        Tstaverecord &st = *score.staves[2];
        const int32_t kept = st.*c.field;
        st.*c.field = c.value;
        ui.messages.clear();
        EXPECT_FALSE(writelegacyscore(score, session, name, 0, 0, false, false));
        // The old value goes back before the checks, so the next case has only its own field out
        // of range.
        st.*c.field = kept;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Score is too complex to save under the old format.\r\rStave 2 has " +
                                           std::string(c.name) + " " + std::to_string(c.value) +
                                           ": the old format holds only -32768 to 32767 there.\r\rScore not saved.");
        EXPECT_EQ(ui.messages[0].kind, mterror);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(name)));
    }
    // With every height restored the same score saves, so the refusals came from those values
    // alone.
    EXPECT_TRUE(writelegacyscore(score, session, name, 0, 0, false, false));
}

TEST_F(LegacySave, TooComplexSaysWhichObject)
{
    // The clef from SetUp gets a y below -32768. The search text starts with \r, so the object
    // must be named at the start of a line.
    score.staves[1]->objects[1].y = -40000;
    EXPECT_FALSE(writelegacyscore(score, session, name, 0, 0, false, false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("\rObject 1 of stave 1 has y -40000: "), std::string::npos) << ui.messages[0].text;
}

TEST_F(LegacySave, LostFeaturesNeedAYes)
{
    // The stave name is what makes the writer ask, as the same score without it saves with no
    // question.
    score.staves[1]->sname = "Flute";
    ui.answers = {mrno};
    EXPECT_FALSE(writelegacyscore(score, session, name, 0, 0, false, false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].heading, "Saving score");
    EXPECT_EQ(ui.messages[0].kind, mtconfirmation);
    EXPECT_EQ(ui.messages[0].buttons, mbyes | mbno);
    // rfind from position 0 matches only at the start, so the text may go on after this sentence.
    EXPECT_EQ(ui.messages[0].text.rfind("This score contains features which cannot be saved in this format.", 0), 0u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(name)));

    ui.answers = {mryes};
    EXPECT_TRUE(writelegacyscore(score, session, name, 0, 0, false, false));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(name)));
}

TEST_F(LegacySave, TemplateAsksAboutObjectsAndForADescription)
{
    addnote();
    session.editmode = 4;
    ui.answers = {mrabort};
    EXPECT_FALSE(writelegacyscore(score, session, name, 1, 2, true, false));
    // Mode 23 is set during the save and the session's own mode 4 comes back, even though the user
    // aborted.
    EXPECT_EQ(ui.modes, (std::vector<int>{23, 4}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, mtwarning);
    EXPECT_EQ(ui.messages[0].buttons, mbyes | mbabort);
    // Aborting at the warning ends the save before a description is requested.
    EXPECT_TRUE(ui.inputs.empty());

    // A blank description is refused and asked again; a cancel saves nothing.
    ui.messages.clear();
    ui.answers = {mryes};
    // The empty string is a blank entry and nullopt is a cancel. That makes two prompts and three
    // messages: the warning, the refusal of the blank and the final notice.
    ui.inputanswers = {std::string(), std::nullopt};
    EXPECT_FALSE(writelegacyscore(score, session, name, 1, 2, true, false));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1].text, "Description cannot be blank. Please enter correctly.");
    EXPECT_EQ(ui.messages[2].text, "Template not saved.");
    ASSERT_EQ(ui.inputs.size(), 2u);
    for (const auto &input : ui.inputs) {
        EXPECT_EQ(input.caption, "Scorevane Template");
        EXPECT_EQ(input.prompt, "Please give a description for this template :");
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(name)));

    ui.answers = {mryes};
    ui.inputanswers = {std::string("Duet")};
    // The modes of the two earlier attempts are still recorded and would spoil the comparison
    // below.
    ui.modes.clear();
    EXPECT_TRUE(writelegacyscore(score, session, name, 1, 2, true, false));
    EXPECT_EQ(ui.modes, (std::vector<int>{23, 4}));
    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(replacewithrecordscorefile(score, name, {}, result));
    EXPECT_TRUE(result.templateflag);
    // Naming a range marks the file as partial, even though 1 to 2 is every stave of this score.
    EXPECT_TRUE(result.partial);
    EXPECT_EQ(score.scoreoptions.description.view(), "Duet");
    EXPECT_EQ(score.stavecount, 2);
}

TEST_F(LegacySave, DiskErrorsShowTheirMessages)
{
    const std::string missing = dir.filePath("no such folder/x.SVQ").toStdString();
    EXPECT_FALSE(writelegacyscore(score, session, missing, 0, 0, false, false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].heading, "Saving score");
    EXPECT_EQ(ui.messages[0].text, "An error has occurred during the writing of the file: File not found.");

    ui.messages.clear();
    // Here the target is the folder itself, which cannot be opened as a file to write.
    EXPECT_FALSE(writelegacyscore(score, session, dir.path().toStdString(), 0, 0, false, false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("An error has occurred during the writing of the file: Access denied.", 0), 0u);

    // A full disk says so, whether it is a device or a file that fills it.
    ui.messages.clear();
    // On Linux this device fails each write with a no-space error, which gives a full disk without
    // filling one.
    EXPECT_FALSE(writelegacyscore(score, session, "/dev/full", 0, 0, false, false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "An error has occurred during the writing of the file: Disk Full.");

    writefile(name, "previous version");
    ui.messages.clear();
    const bool written =
        documenttest::withinfilesize(50, [&] { return writelegacyscore(score, session, name, 0, 0, false, false); });
    EXPECT_FALSE(written);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "An error has occurred during the writing of the file: Disk Full.");
    EXPECT_EQ(readfile(name), "previous version");
    // Hidden files are listed too, so a leftover temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Legacy.SVQ"});
}

// The record file goes through the score files' one writer: a name of the
// system's 255 bytes is written, and so is another user's file, which keeps
// its owner and group.
TEST_F(LegacySave, LongNamesAndOtherUsersFilesAreWrittenAsScoresAre)
{
    // 251 letters and the four characters of .SVQ make exactly 255 bytes.
    const std::string longest = dir.path().toStdString() + "/" + std::string(251, 'r') + ".SVQ";
    ASSERT_TRUE(writelegacyscore(score, session, longest, 0, 0, false, false));
    // The text after << is evaluated only on failure, so messages[0] is not touched while the list
    // is empty.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(replacewithrecordscorefile(score, longest, {}, result));
    EXPECT_EQ(score.stavecount, 2);

    // Skipping leaves the test at this point, so the long-name half has already run for ordinary
    // users.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file for another user";
    writefile(name, "their version");
    const documenttest::Towner theirs{1, 2, 0640};
    ASSERT_TRUE(documenttest::giveto(name, theirs));
    ASSERT_TRUE(writelegacyscore(score, session, name, 0, 0, false, false));
    EXPECT_EQ(documenttest::ownerof(name), theirs);
    // The contents must differ, otherwise a save that never touched the file would pass the owner
    // check.
    EXPECT_NE(readfile(name), "their version");
}

} // namespace
