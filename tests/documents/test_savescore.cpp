/*
 * Saves scores and templates to real files in a temporary folder and checks the bytes, the names,
 * the owners and the messages that result. The fixture builds a score of numbered staves, a test
 * saves it through one of the save functions, and reopen reads the file back so that the stave
 * names tell which staves were written. The recording hooks supply scripted answers to questions
 * and keep what the save told the window. Reopening replaces the score in memory, so tests that go
 * on to need the original staves build them again. Settings such as keepbackups and the
 * environment are shared by the whole process, and tests that switch backups on switch them off
 * before they end.
 */
#include "documenttest.h"
#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "model/undo.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scorewriter.h"
#include "documents/savescore.h"
#include "documents/scramble.h"
#include "documents/templates.h"
#include "model/common.h"
#include "model/session.h"
#include "platform/files.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "../support/asnobody.h"
#include "../support/readonlyfolder.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace sv;
using namespace documenttest;

// Claims that a score window exists and appends what it is handed to plain vectors, in the order
// of the calls. Tests compare whole vectors, so an extra or a missing call fails as well as a
// wrong one. Nothing here empties the vectors: a test that saves more than once clears them
// between rounds.
struct Windowhooks : svtest::Scriptedhooks {
    std::vector<int> modes;
    std::vector<std::string> info;
    std::vector<std::string> history, captions;
    bool hasscorewindow() override { return true; }
    void setmode(int mode) override { modes.push_back(mode); }
    void setinfosimplemessage(const std::string &text) override { info.push_back(text); }
    void addtohistory(const std::string &name) override { history.push_back(name); }
    void setscorecaption(const std::string &name) override { captions.push_back(name); }
};

// Every test starts from seven staves in music mode with fresh hooks and an empty folder. Both
// temporary folders are deleted with the fixture, so a test may leave files behind as long as it
// doesn't count them.
class Saving : public Cleanscore {
protected:
    QTemporaryDir dir;
    QTemporaryDir datahome;
    std::unique_ptr<Windowhooks> ui;
    // The environment belongs to the process, not to the test, so the value found at the start is
    // kept here and put back by TearDown for the tests that run later in the same program.
    QByteArray oldxdg;

    // The base class goes first because the rest works on the state it prepares. The edit mode is
    // set to emmusic last, ahead of any save: that is the mode the tests expect to come back after
    // emsaving.
    void SetUp() override
    {
        Cleanscore::SetUp();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resettemplates();
        resetmydialoglib();
        resetsavescore();
        oldxdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", datahome.path().toUtf8());
        ui = std::make_unique<Windowhooks>();
        session.editmode = emmusic;
        build(7);
    }
    void TearDown() override
    {
        ui.reset();
        qputenv("XDG_DATA_HOME", oldxdg);
        resettemplates();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        Cleanscore::TearDown();
    }
    // Makes staves 1 to count, each named by its number and holding a single clef. Stave zero is
    // created before the others, so the first appended stave has index 1 and the names match the
    // indexes: build(7) gives a stavecount of 7 with "Stave 7" at staves[7].
    void build(int count)
    {
        resetscore(doc, session);
        createstavezero(score);
        for (int s = 1; s <= count; ++s) {
            Tstaverecord *st = appendstave(score);
            st->sy = 100 * s;
            st->lines = 5;
            st->pagen = 1;
            st->sname = "Stave " + std::to_string(s);
            // Objects count from 1. The increment comes before the indexing, so the clef goes to
            // objects[1] and nobj ends at 1; index 0 is not used for it.
            Tobjectrecord &clef = st->objects[++st->nobj];
            initobjectkind(clef, okclef);
            clef.x = 20;
        }
    }
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }
    // The score saved while the file system takes no file larger than `bytes`.
    bool savewithin(const std::string &file, rlim_t bytes)
    {
        return documenttest::withinfilesize(bytes, [&] {
            return savescorefile(score, session, file, Tsavescope::whole(score), false);
        });
    }
    // Opens a saved file as the program does; the stave names it holds.
    std::vector<std::string> reopen(const std::string &file, Tscoreopening &r)
    {
        // This overwrites the score under test with what the file holds. The names are copied out
        // as strings, so they stay valid when the score is reset or built again, and the caller
        // reads ok and templateflag from r.
        r = readscorefile(doc, session, file, false);
        std::vector<std::string> names;
        for (uint32_t s = 1; s <= score.stavecount; ++s) names.emplace_back(score.staves[s]->sname.view());
        resetundo(doc);
        return names;
    }
};

TEST_F(Saving, ScoreStaveAndRangeSavesSayWhatWasSavedAndReopen)
{
    // The range {0, 7} covers all seven staves and counts as the whole score, while {0, 5} also
    // starts at stave zero but is a part, announced as staves 1-5. A range of one stave, {3, 3},
    // has its own wording without a dash. The partial field says whether the file must carry the
    // mark of an incomplete score.
    struct Case { int first, last; const char *message; std::vector<std::string> names; bool partial; };
    const std::vector<Case> cases = {
        {0, 7, "Score saved as Save.SVQ",
         {"Stave 1", "Stave 2", "Stave 3", "Stave 4", "Stave 5", "Stave 6", "Stave 7"}, false},
        {3, 3, "Stave 3 saved as Save.SVQ", {"Stave 3"}, true},
        {0, 5, "Staves 1-5 saved as Save.SVQ", {"Stave 1", "Stave 2", "Stave 3", "Stave 4", "Stave 5"}, true},
        {2, 4, "Staves 2-4 saved as Save.SVQ", {"Stave 2", "Stave 3", "Stave 4"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The previous round ended by reopening a file that may hold fewer staves: after {3, 3}
        // there is one left, and the range {0, 5} would have nothing to take. The score is
        // therefore built anew, and the recorded calls are cleared with it.
        build(7);
        ui->info.clear();
        ui->modes.clear();
        const std::string file = path("Save.SVQ");
        ASSERT_TRUE(savescoredispatch(score, session, file, Tsavescope{c.first, c.last}, false, 1));
        EXPECT_EQ(ui->info, std::vector<std::string>{c.message});
        EXPECT_EQ(ui->modes, (std::vector<int>{emsaving, emmusic}));
        EXPECT_TRUE(score.scoreoptions.taggedformat);
        const std::string bytes = readfile(file);
        // The next check reads index 4, the fifth byte, so the length is asserted first. A letter
        // from B to M in that place would mean that the text was stored plain.
        ASSERT_GT(bytes.size(), 5u);
        EXPECT_FALSE(bytes[4] >= 'B' && bytes[4] <= 'M') << "saved files are scrambled";
        Tscoreopening r;
        EXPECT_EQ(reopen(file, r), c.names);
        EXPECT_TRUE(r.ok);
        // The mark is looked for in the descrambled text, since the stored bytes don't show it.
        // The bytes were read before the reopening, so they are those of this round.
        EXPECT_EQ(descramble(bytes).find("partial=Y") != std::string::npos, c.partial);
    }
    // All the cases save to the same name, so exactly one file may remain. Work files have names
    // that start with a dot, which is why hidden files are listed too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no work files left";
}

TEST_F(Saving, BackupCopyKeepsThePreviousFileBesideIt)
{
    const std::string file = path("Song.svq");
    const std::string backup = path("Backup of Song.svb");
    // An earlier backup is already there, so the test also shows that a new backup replaces it:
    // afterwards it must hold "previous", the content the score file had just before the save.
    writefile(file, "previous");
    writefile(backup, "older backup");
    keepbackups = true;
    ASSERT_TRUE(savechosenscore(doc, session, file, 0, score.stavecount, true));
    EXPECT_EQ(readfile(backup), "previous");
    EXPECT_EQ(backupcopyname(file), backup);
    Tscoreopening r;
    EXPECT_EQ(reopen(file, r).size(), 7u);
    EXPECT_EQ(doc.path, file);
    // The file was saved and then read again above, yet one entry is expected in each vector: the
    // save adds the name once and the reading adds nothing.
    EXPECT_EQ(ui->history, std::vector<std::string>{file});
    EXPECT_EQ(ui->captions, std::vector<std::string>{file});

    // No file of that name yet: the older backup stays.
    const std::string fresh = path("Fresh.svq");
    const std::string freshbackup = path("Backup of Fresh.svb");
    writefile(freshbackup, "older backup");
    makebackupcopy(fresh);
    EXPECT_EQ(readfile(freshbackup), "older backup");

    // Backups off: nothing new beside it.
    build(7);
    // The first part of the test left this backup behind. It is removed so that the final check
    // can only find one made by the save with backups off.
    QFile::remove(QString::fromStdString(backup));
    keepbackups = false;
    ASSERT_TRUE(savechosenscore(doc, session, file, 0, score.stavecount, true));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(backup)));
}

TEST_F(Saving, NamesKeepTheUsersSpellingAndEveryDot)
{
    // The saved column turns a backup or template extension into the score's in the same case,
    // .svb to .svq and .SVT to .SVQ, and leaves other names alone. The chosen column keeps score
    // extensions and appends one otherwise: .svq after a name with a dot, as my.song, but .SVQ
    // after a bare name. The dot in the folder /m.d doesn't count. The backup column puts "Backup
    // of " before the name and swaps or appends .svb in the same case.
    struct Case { const char *name, *saved, *chosen, *backup; };
    const Case cases[] = {
        {"/m/tune.svq", "/m/tune.svq", "/m/tune.svq", "/m/Backup of tune.svb"},
        {"/m/tune.SVQ", "/m/tune.SVQ", "/m/tune.SVQ", "/m/Backup of tune.SVB"},
        {"/m/my.song.svq", "/m/my.song.svq", "/m/my.song.svq", "/m/Backup of my.song.svb"},
        {"/m/My.Song.SVQ", "/m/My.Song.SVQ", "/m/My.Song.SVQ", "/m/Backup of My.Song.SVB"},
        {"/m/my.song", "/m/my.song", "/m/my.song.svq", "/m/Backup of my.song.svb"},
        {"/m/tune.svb", "/m/tune.svq", "/m/tune.svb", "/m/Backup of tune.svb"},
        {"/m/Duet.SVT", "/m/Duet.SVQ", "/m/Duet.SVT", "/m/Backup of Duet.SVB"},
        {"/m/tune", "/m/tune", "/m/tune.SVQ", "/m/Backup of tune.SVB"},
        {"/m.d/tune", "/m.d/tune", "/m.d/tune.SVQ", "/m.d/Backup of tune.SVB"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(scoresavename(c.name), c.saved) << c.name;
        EXPECT_EQ(chosensavename(c.name), c.chosen) << c.name;
        EXPECT_EQ(backupcopyname(c.name), c.backup) << c.name;
    }
}

// A chosen name without a score extension gets one: the file of that name
// was not the one the dialog asked about, so it is replaced only on Yes.
TEST_F(Saving, AChosenNameGetsTheScoreExtensionAndReplacesOnlyOnYes)
{
    const std::string typed = path("my.song");
    const std::string file = path("my.song.svq");
    writefile(file, "another score");
    ui->answers = {mrno};
    EXPECT_FALSE(savechosenscore(doc, session, typed, 0, score.stavecount, true));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "my.song.svq already exists.\rDo you want to replace it?");
    EXPECT_EQ(readfile(file), "another score");
    // A refused save must not tie the document to either name. The path stays empty until the save
    // after Yes, and then it is the extended name, not the typed one.
    EXPECT_TRUE(doc.path.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(typed)));

    ui->answers = {mryes};
    ASSERT_TRUE(savechosenscore(doc, session, typed, 0, score.stavecount, true));
    EXPECT_EQ(doc.path, file);
    Tscoreopening r;
    EXPECT_EQ(reopen(file, r).size(), 7u);
}

// The file system refuses more than a few bytes: the save says so, offers
// nothing to delete, and the previous file stays as it was.
TEST_F(Saving, FailedWriteSaysWhyAndKeepsThePreviousFile)
{
    const std::string file = path("Full.SVQ");
    writefile(file, "previous version");
    const bool written = savewithin(file, 300);

    EXPECT_FALSE(written);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].heading, "File save error");
    EXPECT_EQ(ui->messages[0].buttons, mbok);
    EXPECT_EQ(ui->messages[0].text, file + " could not be saved.\r\r"
                                    "The file would be larger than this disk or your limits allow.\r\r"
                                    "The file on the disk is as it was before this save. "
                                    "Try saving to another folder or disk with Save As.");
    EXPECT_EQ(readfile(file), "previous version");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no work files left";
    // The mode has to return on the failing path as well, or the program would stay in emsaving
    // after the message.
    EXPECT_EQ(ui->modes.back(), emmusic);
}

// A score whose file takes several of the pieces a save writes at a time:
// the pieces make one whole file, and a failure at a later piece keeps the
// previous file as a failure at the first does.
TEST_F(Saving, ALargeScoreIsWrittenWholeOrNotAtAll)
{
    build(7000);
    const std::string file = path("Large.svq");
    ASSERT_TRUE(savescorefile(score, session, file, Tsavescope::whole(score), false));
    const int64_t size = filesize64(file);
    // Guards the test itself. If the format became shorter and the file fell below 1048576 bytes,
    // the save might go out in one piece and the later failure would test nothing new.
    ASSERT_GT(size, 1 << 20) << "the file must take more than one piece";

    writefile(file, "previous version");
    // All but the last 1000 bytes fit under the limit, so the earlier pieces are written before
    // one is refused. The previous file must survive although most of the new text had already
    // been accepted.
    EXPECT_FALSE(savewithin(file, rlim_t(size - 1000)));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].text.find("larger than this disk"), std::string::npos);
    EXPECT_EQ(readfile(file), "previous version");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no work files left";

    // The same score is saved again without a rebuild, which shows that the failed save left it
    // complete. The first and last names then prove that the pieces were joined from end to end.
    ASSERT_TRUE(savescorefile(score, session, file, Tsavescope::whole(score), false));
    Tscoreopening r;
    const std::vector<std::string> names = reopen(file, r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(names.size(), 7000u);
    EXPECT_EQ(names.front(), "Stave 1");
    EXPECT_EQ(names.back(), "Stave 7000");
}

TEST_F(Saving, AReadOnlyFolderIsNamedAndNothingIsWritten)
{
    QDir(dir.path()).mkdir("locked");
    const std::string folder = path("locked");
    const std::string file = folder + "/Song.svq";
    {
        // The lock is asserted, as a folder that stayed writable would let the save succeed. The
        // scope closes before the checks, so the folder is writable again when the temporary
        // folder is deleted.
        svtest::Readonlyfolder locked(folder);
        ASSERT_TRUE(locked.ok());
        EXPECT_FALSE(savescorefile(score, session, file, Tsavescope::whole(score), false));
    }
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, file + " could not be saved.\r\rYou may not write in the folder " + folder +
                                        ".\r\rNothing was written. Try saving to another folder or disk with Save As.");
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Root writes over any mode, so the safeguard is tried by an ordinary user.
TEST_F(Saving, AFileItsOwnerMadeReadOnlyIsRefusedAndKept)
{
    const std::string file = path("Locked.svq");
    writefile(file, "the owner's version");
    // The user gets the folder as well as the file. Replacing a file by renaming another over it
    // needs permission on the folder alone, so mode 0444 wouldn't stop such a save by itself; the
    // refusal has to come from a look at the file's own mode.
    ASSERT_TRUE(svtest::givetonobody(dir.path().toStdString(), 0755));
    ASSERT_TRUE(svtest::givetonobody(file, 0444));
    // The body answers with a number instead of using test assertions, and the number is explained
    // by the message of the check outside.
    const int status = svtest::runasnobody([&] {
        ui->messages.clear();
        if (savescorefile(score, session, file, Tsavescope::whole(score), false)) return 1;
        if (ui->messages.size() != 1) return 2;
        return ui->messages[0].text.find("read-only") == std::string::npos &&
                       ui->messages[0].text.find("read only") == std::string::npos
                   ? 3
                   : 0;
    });
    EXPECT_EQ(status, 0) << "1: saved over it, 2: not said once, 3: the reason is not the file's mode";
    EXPECT_EQ(readfile(file), "the owner's version");
    EXPECT_EQ(QFileInfo(QString::fromStdString(file)).permissions() & QFileDevice::WriteOwner, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no work files left";
}

// Saved over, another user's file stays theirs: root gives the saved file
// its owner and group (a user and a group of different numbers, so that the
// two cannot be swapped unseen).
TEST_F(Saving, AnotherUsersFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file for another user";
    const std::string file = path("theirs.svq");
    writefile(file, "their version");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // file created afresh without its old attributes would stand out.
    const documenttest::Towner theirs{1, 2, 0640};
    ASSERT_TRUE(documenttest::giveto(file, theirs));
    ASSERT_TRUE(savescorefile(score, session, file, Tsavescope::whole(score), false));
    EXPECT_EQ(documenttest::ownerof(file), theirs);
    // Without this check a save that wrote nothing would pass, since the owner and group would be
    // unchanged then too.
    EXPECT_NE(readfile(file), "their version");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no work files left";
}

// A shared score in a group's folder (the folder passes its group on, the
// score is the group's to write): another member saves it. A new file
// would be the member's own, so the score is written over in place, a
// whole copy of it kept first; it stays its owner's and the group's, and
// the backup copy holds the previous version.
TEST_F(Saving, AGroupMemberSavesASharedScoreInPlaceKeepingItsOwner)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a score another user owns";
    const std::string folder = path("shared");
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    // QTemporaryDir creates its folder for the owner alone, so another user couldn't reach the
    // shared folder inside it until others are let through.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), 1, svtest::nobodygid), 0);
    // The leading 2 is the set-group-ID bit, which gives new files in the folder the folder's
    // group; 775 lets the members create files there. The score's owner is user 1, so the member
    // can write to it through the group bits of 0664 and in no other way.
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    const std::string file = folder + "/Anthem.svq";
    writefile(file, "the owner's version");
    ASSERT_EQ(::chown(file.c_str(), 1, svtest::nobodygid), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    keepbackups = true;
    const int status = svtest::runasnobody([&] {
        ui->messages.clear();
        // The backup is taken before the save, because the save writes into the same file and the
        // previous version would be gone afterwards.
        makebackupcopy(file);
        if (!savescorefile(score, session, file, Tsavescope::whole(score), false)) return 1;
        return ui->messages.empty() ? 0 : 2;
    });
    keepbackups = false;
    EXPECT_EQ(status, 0) << "1: refused, 2: something was said";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1u);
    EXPECT_EQ(info.st_gid, svtest::nobodygid);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    // A file renamed into place would have another inode number. The same number before and after
    // shows that the content was written into the existing file.
    EXPECT_EQ(info.st_ino, before.st_ino) << "written in place";
    Tscoreopening r;
    EXPECT_EQ(reopen(file, r).size(), 7u);
    EXPECT_EQ(readfile(backupcopyname(file)), "the owner's version");
    QStringList left = QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Anthem.svq", "Backup of Anthem.svb"})) << "no work file or copy left";

    // A file the member may not write is refused as before, and kept.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const std::string saved = readfile(file);
    const int refused = svtest::runasnobody([&] {
        ui->messages.clear();
        if (savescorefile(score, session, file, Tsavescope::whole(score), false)) return 1;
        return ui->messages.size() == 1 ? 0 : 2;
    });
    EXPECT_EQ(refused, 0) << "1: saved over a file it may not write, 2: not said once";
    EXPECT_EQ(readfile(file), saved);
}

// Names up to the system's 255 bytes save, twice, with their backup copy
// beside them; a longer one is refused with that reason.
TEST_F(Saving, NamesUpToTheLongestSaveWithTheirBackups)
{
    keepbackups = true;
    // "Backup of " adds 10 bytes. A name of 245 bytes therefore gives a backup name of exactly
    // 255, while 246 would give 256, so from there on the backup name has to be shortened. 255 is
    // the longest name a score itself can have.
    for (const size_t length : {size_t(245), size_t(246), size_t(248), size_t(255)}) {
        SCOPED_TRACE(length);
        const std::string file = dir.path().toStdString() + "/" + std::string(length - 4, 'n') + ".svq";
        ui->messages.clear();
        // The first save creates the file, the backup copies it, and the second save writes over
        // an existing file, so both ways of saving are tried at each length.
        ASSERT_TRUE(savescorefile(score, session, file, Tsavescope::whole(score), false));
        makebackupcopy(file);
        ASSERT_TRUE(savescorefile(score, session, file, Tsavescope::whole(score), false));
        EXPECT_TRUE(ui->messages.empty()) << ui->messages[0].text;
        const std::string backup = backupcopyname(file);
        EXPECT_LE(QFileInfo(QString::fromStdString(backup)).fileName().toUtf8().size(), 255);
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(backup))) << "no backup copy";
        Tscoreopening r;
        EXPECT_EQ(reopen(file, r).size(), 7u);
        build(7);
        QFile::remove(QString::fromStdString(file));
        QFile::remove(QString::fromStdString(backup));
    }
    // 252 letters and the 4 of the extension make 256 bytes, one more than the limit.
    const std::string toolong = dir.path().toStdString() + "/" + std::string(252, 'n') + ".svq";
    ui->messages.clear();
    EXPECT_FALSE(savescorefile(score, session, toolong, Tsavescope::whole(score), false));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].text.find("longer than the 255 bytes"), std::string::npos) << ui->messages[0].text;
    keepbackups = false;
}

// A second name of a score, a hard link or a symbolic link, opened and
// saved: the one file gets the score, the name stays what it was, and the
// backup copy beside the name is the file's previous version (a second link
// would follow the file to its new version).
TEST_F(Saving, ASecondNameIsSavedThroughToTheOneFileAndBackedUpFromIt)
{
    const struct {
        const char *kind;
        // link and symlink take the same arguments, the existing name and then the new one, so one
        // pointer serves both. The pointer is also compared later to know which kind of name is
        // expected.
        int (*make)(const char *, const char *);
    } cases[] = {{"hard link", ::link}, {"symbolic link", ::symlink}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string file = path("tune.svq"), other = path("same tune.svq");
        writefile(file, "previous");
        ASSERT_EQ(c.make(file.c_str(), other.c_str()), 0);
        keepbackups = true;
        makebackupcopy(other);
        ASSERT_TRUE(savescorefile(score, session, other, Tsavescope::whole(score), false));
        keepbackups = false;
        // stat follows a symbolic link to its target, so equal inode numbers mean for both kinds
        // that the two names still reach one file. Whether the name itself is still a link is
        // asked separately.
        struct stat one {}, two {};
        ASSERT_EQ(::stat(file.c_str(), &one), 0);
        ASSERT_EQ(::stat(other.c_str(), &two), 0);
        EXPECT_EQ(one.st_ino, two.st_ino) << "the names went apart";
        EXPECT_EQ(QFileInfo(QString::fromStdString(other)).isSymLink(), c.make == ::symlink);
        Tscoreopening r;
        EXPECT_EQ(reopen(file, r).size(), 7u);
        const std::string backup = path("Backup of same tune.svb");
        EXPECT_EQ(backupcopyname(other), backup);
        EXPECT_FALSE(QFileInfo(QString::fromStdString(backup)).isSymLink());
        EXPECT_EQ(readfile(backup), "previous");
        // The next round makes the second name again, and link and symlink fail when that name
        // already exists.
        for (const std::string &name : {file, other, backup}) QFile::remove(QString::fromStdString(name));
    }
}

TEST_F(Saving, FailuresAreToldByTheirCause)
{
    // The cases mix system error numbers with two codes of the program's own, savereadback and
    // savefilereadonly. The folder in the text is cut from the file's path, EACCES and EPERM share
    // a sentence, and EMFILE stands for errors without a sentence of their own, which are given in
    // the system's words.
    struct Case { int error; const char *text; };
    const Case cases[] = {
        {ENOSPC, "The disk holding the folder /music/new is full."},
        {EDQUOT, "Your share of the disk holding the folder /music/new is used up."},
        {EROFS, "The folder /music/new lies on a disk that is read-only."},
        {EACCES, "You may not write in the folder /music/new."},
        {EPERM, "You may not write in the folder /music/new."},
        {ENOENT, "The folder /music/new does not exist."},
        {EIO, "The disk reported an error while the file was written."},
        {savereadback, "What was read back from the disk was not what was written."},
        {savefilereadonly, "The file is read-only."},
        {EMFILE, "The system reported: Too many open files."},
    };
    for (const Case &c : cases) EXPECT_EQ(savefailurereason(c.error, "/music/new/Song.svq"), c.text) << c.error;
}

// Killed saves and exports leave work files; the next write of that name
// removes those no write holds and that have not changed for a minute, and
// nothing else: a user's own hidden files beside the score stay, however
// old.
TEST_F(Saving, LeftoverWorkFilesOfTheNameGoAtTheNextWrite)
{
    const std::string file = path("Song.svq");
    // A work file's name is a dot, the full name of the score, ".svwork-" and two numbers joined
    // by a dash, with nothing after them. Both numbers must be there and be digits throughout, and
    // a first number of eleven digits is refused. The strict form is what keeps a user's similar
    // names from being deleted.
    EXPECT_TRUE(platform::isworkfilename(".Song.svq.svwork-4242-0", file));
    EXPECT_TRUE(platform::isworkfilename(".Song.svq.svwork-1-123456", file));
    for (const char *name : {".Song.svq.svwork-4242-", ".Song.svq.svwork--1", ".Song.svq.svwork-42x-1",
                             ".Song.svq.svwork-4242-1.bak", ".Song.svq.backup", ".Song.svq.AbC123",
                             ".Song.svq.svwork-12345678901-1"})
        EXPECT_FALSE(platform::isworkfilename(name, file)) << name;
    const std::pair<const char *, std::function<bool()>> writers[] = {
        {"score save", [&] { return savescorefile(score, session, file, Tsavescope::whole(score), false); }},
        {"record save", [&] { return writelegacyscore(score, session, file, 0, score.stavecount, false, false); }},
        {"export", [&] { return platform::writewholefile(file, "exported") == 0; }},
        {"settings file", [&] {
             std::string why;
             return platform::replacefile(file, "replaced", why);
         }},
        {"opening", [&] {
             platform::removestaleworkfiles(file);
             return true;
         }},
    };
    // Each writer gets the same set of files. The folder is emptied first, because the round
    // before leaves the files that must survive, among them the locked one, which would no longer
    // be locked.
    for (const auto &[writer, write] : writers) {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.filePath(name));
        writefile(file, "the score");
        auto make = [&](const char *name, bool old) {
            writefile(path(name), "partial");
            if (old) {
                // Both times are set 3600 seconds back, far beyond the minute a work file must
                // have been unchanged before it may go.
                const timeval times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
                ::utimes(path(name).c_str(), times);
            }
        };
        make(".Song.svq.svwork-4242-0", true);
        make(".Song.svq.svwork-4242-1", false);   // may be a write that is starting
        make(".Song.svq.svwork-4243-7", true);    // held by a running write
        make(".Other.svq.svwork-4242-0", true);
        // The user's own files.
        make(".Song.svq.backup", true);
        make(".Song.svq.v2copy", true);
        make(".Song.svq.AbC123", true);
        make("..Song.svq.AbC123.dEf456", true);
        // A lock from flock belongs to the opened file, not to the process, so a second opening
        // within this same program meets it as another program would. That lets the test play the
        // running write itself; the descriptor stays open until the writer has returned.
        const int held = ::open(path(".Song.svq.svwork-4243-7").c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        ASSERT_TRUE(write()) << writer;
        ::close(held);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        // Of the nine files, one goes: .Song.svq.svwork-4242-0, which is old, unlocked and of this
        // score. The stale work file of Other.svq stays, as it belongs to another name.
        EXPECT_EQ(left, (QStringList{"..Song.svq.AbC123.dEf456", ".Other.svq.svwork-4242-0", ".Song.svq.AbC123",
                                     ".Song.svq.backup", ".Song.svq.svwork-4242-1", ".Song.svq.svwork-4243-7",
                                     ".Song.svq.v2copy", "Song.svq"}))
            << writer;
        EXPECT_EQ(readfile(path(".Song.svq.backup")), "partial") << writer;
    }
}

TEST_F(Saving, ACrashCopyThatCannotBeWrittenIsSaidOnceUntilOneIs)
{
    QDir(dir.path()).mkdir("data");
    const std::string folder = path("data");
    const std::string copy = folder + "/AutoSave.SVQ";
    {
        svtest::Readonlyfolder locked(folder);
        ASSERT_TRUE(locked.ok());
        EXPECT_FALSE(savecrashcopy(score, session, copy));
        EXPECT_FALSE(savecrashcopy(score, session, copy));
    }
    // Two failures in a row give one message. The successful copy further down makes the next
    // failure be told again, which brings the count to 2.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text.rfind("The automatic backup copy " + copy + " could not be written.\r\r"
                                         "You may not write in the folder " + folder + ".\r\r", 0), 0u);
    EXPECT_NE(ui->messages[0].text.find("not said again until a backup copy can be written"), std::string::npos);
    EXPECT_TRUE(savecrashcopy(score, session, copy));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(copy)));
    QFile::remove(QString::fromStdString(copy));
    {
        svtest::Readonlyfolder locked(folder);
        EXPECT_FALSE(savecrashcopy(score, session, copy));
    }
    EXPECT_EQ(ui->messages.size(), 2u) << "said again after a copy was written";
}

TEST_F(Saving, TemplateOfMoreThanClefsAsksAndAbortWritesNothing)
{
    // The note becomes the second object of stave 2, after its clef, and the join puts staves 1
    // and 2 in one system. The template therefore holds more than clefs, which is what brings up
    // the question.
    Tobjectrecord &note = score.staves[2]->objects[++score.staves[2]->nobj];
    initobjectkind(note, oknote);
    score.staves[1]->join = true;
    const std::string file = path("Choir.SVT");
    ui->answers = {mrabort};
    EXPECT_FALSE(savechosentemplate(score, session, file, 2));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].heading, "Template saving");
    EXPECT_EQ(ui->messages[0].buttons, mbyes | mbabort);
    // The question comes before the request for a description, so after Abort nothing has been
    // asked for.
    EXPECT_TRUE(ui->inputs.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    EXPECT_EQ(ui->modes, (std::vector<int>{emsaving, emmusic}));
}

TEST_F(Saving, TemplateDescriptionIsAskedUntilGivenAndListed)
{
    score.staves[1]->join = true;   // the system of staves 1 and 2
    listtemplates();
    QDir().mkpath(QString::fromStdString(templatefolder));
    const std::string file = templatefolder + "/Duet.SVT";
    // The blank first answer is refused with a message and the request is repeated, so two
    // requests are recorded for one template.
    ui->inputanswers = {std::string(), std::string("Duet for two violins")};
    ASSERT_TRUE(savechosentemplate(score, session, file, 2));
    ASSERT_EQ(ui->inputs.size(), 2u);
    EXPECT_EQ(ui->inputs[0].caption, "Scorevane Template");
    EXPECT_EQ(ui->inputs[0].prompt, "Please give a description for this template :");
    EXPECT_EQ(ui->messages.at(0).text, "Description cannot be blank. Please enter correctly.");
    EXPECT_EQ(ui->info, std::vector<std::string>{"Template saved as Duet.SVT"});
    const std::string line = templateline("Duet for two violins", file);
    // A catalogue line gives the description 80 characters and puts the path straight after it.
    // "Duet for two violins" has 20, so 60 more are filled in.
    EXPECT_EQ(line.size(), 80 + file.size());
    EXPECT_EQ(templatelist, std::vector<std::string>{line});
    Tscoreopening r;
    // Stave 2 was named in the call and joined to stave 1, so the template holds that system and
    // not the other five staves.
    EXPECT_EQ(reopen(file, r), (std::vector<std::string>{"Stave 1", "Stave 2"}));
    EXPECT_TRUE(r.templateflag);

    // Cancelled: "Template not saved." and nothing written.
    ui->inputanswers = {std::nullopt};
    ui->messages.clear();
    build(2);
    EXPECT_FALSE(savechosentemplate(score, session, templatefolder + "/None.SVT", 1));
    EXPECT_EQ(ui->messages.at(0).text, "Template not saved.");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(templatefolder + "/None.SVT")));
}

TEST_F(Saving, CatalogueReadsTaggedScrambledAndRecordTemplates)
{
    listtemplates();
    EXPECT_TRUE(templatelist.empty()) << "a missing folder gives an empty list";
    QDir().mkpath(QString::fromStdString(templatefolder));
    const std::string folder = templatefolder + "/";

    score.scoreoptions.description = "Plain quartet";
    writepreparedscorefile(score, folder + "plain.svt", Tsavescope{0, score.stavecount, true});
    // 90 letters are more than the 80 a catalogue line has for the description, so the expected
    // line is cut to the first 80.
    const std::string longtext(90, 'L');
    score.scoreoptions.description = longtext;
    writepreparedscorefile(score, folder + "Long.SVT", Tsavescope{0, score.stavecount, true});
    score.scoreoptions.description = "Scrambled trio";
    writepreparedscorefile(score, folder + "Scrambled.SVT", Tsavescope{0, score.stavecount, true});
    scramblescorefile(folder + "Scrambled.SVT", 'q');
    score.scoreoptions.description = "";
    writepreparedscorefile(score, folder + "Nameless.SVT", Tsavescope{0, score.stavecount, true});

    // Record files: one saved as a template with its description, one
    // without any description record.
    ui->inputanswers = {std::string("Record brass band")};
    build(2);
    ASSERT_TRUE(writelegacyscore(score, session, folder + "Record.SVT", 0, score.stavecount, true, false));
    // These bytes are built directly instead of through the record save, so nobody is asked for a
    // description and none is stored. The catalogue then has to fall back on the file's name
    // without its extension, "Bare".
    Tlegacywrite bare;
    bare.last = score.stavecount;
    const std::vector<uint8_t> bytes = buildlegacyscore(score, bare);
    writefile(folder + "Bare.SVT", std::string(bytes.begin(), bytes.end()));
    writefile(folder + "notes.txt", "not a template");

    // The record save's description went into the catalogue at once.
    ASSERT_EQ(templatelist.size(), 1u);
    EXPECT_EQ(templatelist[0], templateline("Record brass band", folder + "Record.SVT"));

    listtemplates();
    // Both lists are sorted before they are compared, so the test doesn't depend on the order in
    // which the folder is read.
    std::vector<std::string> lines = templatelist;
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = {
        templateline("Bare", folder + "Bare.SVT"),
        templateline(longtext.substr(0, 80), folder + "Long.SVT"),
        templateline("Nameless", folder + "Nameless.SVT"),
        templateline("Plain quartet", folder + "plain.svt"),
        templateline("Record brass band", folder + "Record.SVT"),
        templateline("Scrambled trio", folder + "Scrambled.SVT"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    // The key is shared by the whole program. Reading the scrambled template sets it to use, and
    // it must be back at zero afterwards so that it doesn't carry over to the next text.
    EXPECT_EQ(scramblekey, 0);
}

} // namespace
