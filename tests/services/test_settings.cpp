/*
 * Checks the settings store and the INI layer beneath it against real files in a temporary folder.
 * The store is opened by path and mode and then used through free functions without a handle, so
 * it is state shared by the whole process and each fixture test starts and ends with a reset. A
 * test opens the store, writes through it, and then judges the result twice where it matters: by
 * reading back through the store and by looking at the raw bytes on disk. Several tests also
 * change process-wide things such as the environment, the umask, signal handling or the file size
 * limit, and these are set back before the test ends. Failure tests look at three channels: an
 * exception for a single write, a false result for a batch, and a notice taken after opening.
 */
#include "platform/inifile.h"
#include "services/myini.h"
#include "../support/asnobody.h"
#include "../support/readonlyfolder.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

#include <csignal>
#include <sys/stat.h>
#include <sys/resource.h>

namespace {

// The file is opened without text translation, so line ends and encoded bytes are compared exactly
// as stored. A file that cannot be opened gives "<missing>", which no test expects as content, so
// it cannot be mistaken for an empty file.
std::string slurp(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// Opening for writing empties an existing file but leaves its permission bits alone. The bytes are
// on disk when this returns, because the destructor of f closes the file. A failed ASSERT leaves
// only this helper, and the calling test runs on.
void spit(const std::string &path, const std::string &text)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// The order matters at both ends: the store is reset before a test uses it and again in TearDown,
// while dir, a member, removes its folder only afterwards when the fixture is destroyed.
class Settings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Only the path is prepared here. The file itself does not exist until a test writes through
    // the store or calls spit.
    std::string ini;
    void SetUp() override
    {
        sv::resetsettings();
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("QUENBY7.INI")).toStdString();
    }
    void TearDown() override { sv::resetsettings(); }
};

TEST_F(Settings, IntegerTextsReadAsTheStoreHoldsThem)
{
    sv::opensettings(ini, 1);
    // A hexadecimal text fills the 32 bits and is then taken as signed, so $FFFFFFFF gives -1
    // while nine digits are too many. A decimal text must fit the signed range: 2147483647 is
    // accepted and 2147483648 is not. A blank in front is allowed, one behind is not.
    struct { const char *text; int64_t expect; } cases[] = {
        {"$CB4E34", 13323828}, {"0x10", 16}, {"0X10", 16}, {"x1f", 31}, {"X1F", 31}, {" 7", 7},
        {"-12", -12}, {"+5", 5}, {"2147483647", 2147483647}, {"-2147483648", -2147483647LL - 1},
        {"$FFFFFFFF", -1},
        // malformed texts give the default
        {"7 ", -99}, {"7a", -99}, {"", -99}, {"abc", -99}, {"2147483648", -99}, {"$", -99}, {"-", -99},
        {"$123456789", -99}};
    for (const auto &c : cases) {
        // The raw text goes in through the string writer, so the integer reader has to do the
        // parsing. The same name is overwritten for each case, and the default -99 is no valid
        // case's value, so a fallback can be told from a parsed number.
        sv::writesettingstring("Test", "N", c.text);
        EXPECT_EQ(sv::readsettingint("Test", "N", -99), c.expect) << '"' << c.text << '"';
    }
}

TEST_F(Settings, EachKindRoundTripsAndMissingValuesReadAsDefault)
{
    sv::opensettings(ini, 1);
    sv::writesettingint("Page", "Width", -8270);
    sv::writesettingbool("Options", "Flag", true);
    sv::writesettingbool("Options", "Off", false);
    sv::writesettingstring("Colours", "Back", "$80FFFF");
    // The name holds a byte above 127, inner quotes and two trailing blanks, which are the things
    // a plain "name=value" line would most easily lose.
    sv::writesettingstring("Defaultfont", "Name", "Caf\xe9 \"Sans\"  ");
    EXPECT_EQ(sv::readsettingint("page", "WIDTH", 0), -8270); // names ignore case
    EXPECT_TRUE(sv::readsettingbool("Options", "Flag", false));
    EXPECT_FALSE(sv::readsettingbool("Options", "Off", true));
    EXPECT_EQ(sv::readsettingint("Colours", "Back", 0), 0x80FFFF);
    EXPECT_EQ(sv::readsettingstring("Defaultfont", "Name", ""), "Caf\xe9 \"Sans\"  ");
    EXPECT_EQ(sv::readsettingstring("Nosuch", "Name", "dflt"), "dflt");
    EXPECT_EQ(sv::readsettingstring("Defaultfont", "Nosuch", "dflt"), "dflt");
    EXPECT_TRUE(sv::readsettingbool("Nosuch", "B", true));
    // A number other than 0 or 1 still counts as true, shown with false as the default. The text
    // "yes" is no number, so each of the two defaults comes back unchanged.
    sv::writesettingstring("Options", "Two", "2");
    EXPECT_TRUE(sv::readsettingbool("Options", "Two", false));
    sv::writesettingstring("Options", "Bad", "yes");
    EXPECT_TRUE(sv::readsettingbool("Options", "Bad", true));
    EXPECT_FALSE(sv::readsettingbool("Options", "Bad", false));

    const std::string longtext(300, 'q');
    sv::writesettingstring("User", "Long", longtext);
    // A read returns at most 255 characters, so 300 written come back as the first 255.
    EXPECT_EQ(sv::readsettingstring("User", "Long", ""), longtext.substr(0, 255));

    // Values survive closing and reopening; the file holds UTF-8 text.
    sv::closesettings();
    // With the store closed the read does not fail but gives its default, 1, although -8270 is in
    // the file.
    EXPECT_EQ(sv::readsettingint("Page", "Width", 1), 1);
    sv::opensettings(ini, 1);
    EXPECT_EQ(sv::readsettingint("Page", "Width", 0), -8270);
    EXPECT_EQ(sv::readsettingstring("Defaultfont", "Name", ""), "Caf\xe9 \"Sans\"  ");
    // In memory the é is the single Windows-1252 byte E9; in the file it must be the UTF-8 pair C3
    // A9.
    EXPECT_NE(slurp(ini).find("Caf\xc3\xa9"), std::string::npos);
}

TEST_F(Settings, SixtyFourBitPairsReadBackAndLeaveNoStaleHalf)
{
    sv::opensettings(ini, 1);
    const int64_t two32 = 4294967296LL;
    // The values sit around the edges of 32 bits. 2147483648 is one above the largest signed half,
    // -2147483649 one below the smallest, and the lower half of two32 - 1 would read as -1 by
    // itself.
    const int64_t values[] = {5, -5, two32 + 5, 2147483648LL, two32 - 1, 3000000000LL, -2147483649LL,
                              -two32 - 7, 5 * two32 + 2147483648LL, 0};
    for (int64_t v : values) {
        // Each value replaces the one before under the same name, so an upper half left behind
        // would spoil the next read. The final 0 follows 5 * two32 + 2147483648 and comes back as
        // 0 only if the old upper half no longer counts.
        sv::writesettingint64("User", "Version", v);
        EXPECT_EQ(sv::readsettingint64("User", "Version", 0), v) << v;
    }
    // The stored form of the Part's examples.
    sv::writesettingint64("User", "Version", two32 + 5);
    EXPECT_EQ(sv::readsettingstring("User", "Version", ""), "5");
    EXPECT_EQ(sv::readsettingstring("User", "Version1", ""), "1");
    sv::writesettingint64("User", "Version", 5);
    EXPECT_EQ(sv::readsettingstring("User", "Version", ""), "5");
    // A value that fits in 32 bits needs no upper half, so the Version1 written just before must
    // be removed and not merely set to 0. The same holds for -5, whose sign is carried by the
    // lower half alone.
    EXPECT_EQ(sv::readsettingstring("User", "Version1", "none"), "none");
    EXPECT_EQ(sv::readsettingint64("User", "Version", 0), 5);
    sv::writesettingint64("User", "Version", -5);
    EXPECT_EQ(sv::readsettingstring("User", "Version", ""), "-5");
    EXPECT_EQ(sv::readsettingstring("User", "Version1", "none"), "none");
    // A missing pair reads as the default.
    EXPECT_EQ(sv::readsettingint64("User", "Other", -3), -3);
}

TEST_F(Settings, ClampedReadsLetTheMaximumWin)
{
    sv::opensettings(ini, 1);
    sv::writesettingint("Page", "Stave", 50);
    EXPECT_EQ(sv::readclampedint("Page", "Stave", 270, 100, 1000), 100);
    sv::writesettingint("Page", "Stave", 5000);
    EXPECT_EQ(sv::readclampedint("Page", "Stave", 270, 100, 1000), 1000);
    EXPECT_EQ(sv::readclampedint("Page", "Missing", 270, 100, 1000), 270);
    // The minimum 10 lies above the maximum 5 here. The stored 5000 gives 5 only if the maximum is
    // applied last; the other order would end at 10.
    EXPECT_EQ(sv::readclampedint("Page", "Stave", 270, 10, 5), 5);
}

TEST_F(Settings, HandWrittenFilesReadWithoutLossAndKeepTheirOtherLines)
{
    // The text collects what an editor may leave behind: blanks inside the brackets and around the
    // equals sign, an indented name, a line without an equals sign, an empty line, a quoted value
    // whose blanks count, and a last line without a line end.
    spit(ini, "; kept comment\r\n[ Page ]\r\n  Width =  8500 \r\nstray line\r\n\r\n[user]\r\nName=\" two  \"\r\nLast=7");
    sv::opensettings(ini, 1);
    EXPECT_EQ(sv::readsettingint("Page", "width", 0), 8500);
    EXPECT_EQ(sv::readsettingstring("USER", "name", ""), " two  ");
    EXPECT_EQ(sv::readsettingint("User", "Last", 0), 7);
    sv::writesettingint("User", "Last", 8);
    // The new name goes into the section whose last line had no line end, so the writer has to
    // finish that line first. Otherwise Last and New would run together and the reads after
    // reopening would fail.
    sv::writesettingint("User", "New", 9);
    const std::string text = slurp(ini);
    EXPECT_NE(text.find("; kept comment"), std::string::npos);
    EXPECT_NE(text.find("stray line"), std::string::npos);
    EXPECT_NE(text.find("Last=8"), std::string::npos);
    EXPECT_NE(text.find("New=9"), std::string::npos);
    sv::closesettings();
    sv::opensettings(ini, 1);
    EXPECT_EQ(sv::readsettingint("Page", "Width", 0), 8500);
    EXPECT_EQ(sv::readsettingint("User", "New", 0), 9);
}

TEST_F(Settings, ReadsAndWritesGoToTheFileEachTime)
{
    sv::opensettings(ini, 1);
    sv::writesettingint("User", "Level", 2);
    // Another program writes the same file while the store is open.
    sv::platform::IniFile other(ini);
    other.write("User", "Level", "3");
    other.write("Files", "1", "b.svq");
    EXPECT_EQ(sv::readsettingint("User", "Level", 0), 3);
    // A write may replace only its own entry. Were the whole file written from an older copy, the
    // Files section added by the other writer would be lost, which the check after reopening would
    // show. Erasing an absent section must be just as harmless.
    sv::writesettingint("User", "Runs", 7);
    sv::erasesettingsection("Nosuch");
    sv::closesettings();
    sv::opensettings(ini, 1);
    EXPECT_EQ(sv::readsettingstring("Files", "1", ""), "b.svq");
    EXPECT_EQ(sv::readsettingint("User", "Runs", 0), 7);
}

TEST_F(Settings, ErasingASectionRemovesOnlyIt)
{
    sv::opensettings(ini, 1);
    sv::writesettingstring("Files", "1", "a.svq");
    sv::writesettingstring("Form", "Left", "10");
    // The section is named in another letter case than it was written with, so the erase has to
    // ignore case as the reads do.
    sv::erasesettingsection("files");
    sv::erasesettingsection("Nosuch");
    EXPECT_EQ(sv::readsettingstring("Files", "1", "gone"), "gone");
    EXPECT_EQ(sv::readsettingstring("Form", "Left", ""), "10");
    // Reopening shows that the section is gone from the file and not only from the open store.
    sv::closesettings();
    sv::opensettings(ini, 1);
    EXPECT_EQ(sv::readsettingstring("Files", "1", "gone"), "gone");
}

TEST_F(Settings, RegistryModeUsesTheConfigFolderAndCanBeErased)
{
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // The variable has to be set before the store is opened, because the path is worked out from
    // it. It also keeps the test away from the real settings of whoever runs it.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    const std::string expected = dir.path().toStdString() + "/Tollanby Software/Scorevane.ini";
    sv::opensettings(sv::settingskeypath, 0);
    EXPECT_EQ(sv::settingsfilepath(), expected);
    sv::writesettingint("User", "Level", 3);
    EXPECT_NE(slurp(expected).find("[User]\nLevel=3\n"), std::string::npos);
    sv::closesettings();
    // The key is erased while the store is closed. After reopening, Level reads as the default 1
    // and no longer as the 3 written before.
    sv::erasesettingskey(sv::settingskeypath, 0);
    sv::opensettings(sv::settingskeypath, 0);
    EXPECT_EQ(sv::readsettingint("User", "Level", 1), 1);
    EXPECT_EQ(sv::inifilepath(), dir.path().toStdString() + "/Tollanby Software/QUENBY7.INI");
    // Once the program folder counts as not writable, the INI path falls back to the bare file
    // name without a folder.
    sv::programfolderwritable = false;
    EXPECT_EQ(sv::inifilepath(), "QUENBY7.INI");
    qputenv("XDG_CONFIG_HOME", old);
}

TEST_F(Settings, UnwritableStoreRaisesTheModesMessage)
{
    // A store whose file cannot be written: its path is a folder.
    sv::opensettings(dir.path().toStdString(), 1);
    try {
        sv::writesettingint("A", "B", 1);
        FAIL() << "no error raised";
    } catch (const sv::Esettingserror &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.path().toStdString());
    }
}

// What is written at close goes to the file in one write; a file that cannot
// be written keeps what it had, and is named to the user once.
TEST_F(Settings, ABatchReachesTheFileOnceAndAFailureNamesIt)
{
    // The hooks collect the messages meant for the user, so they have to be in place before the
    // first write that fails.
    svtest::Scriptedhooks hooks;
    // The file gets a folder of its own because the failure is brought about by locking the
    // folder, not the file.
    QDir(dir.path()).mkdir(QStringLiteral("config"));
    const std::string folder = dir.filePath(QStringLiteral("config")).toStdString();
    const std::string file = folder + "/Scorevane.ini";
    sv::opensettings(file, 1);
    sv::writesettingint("User", "Runs", 1);
    sv::beginsettingsbatch();
    sv::writesettingint("User", "Runs", 2);
    sv::writesettingint("User", "Level", 3);
    EXPECT_EQ(slurp(file), "[User]\nRuns=1\n") << "nothing reaches the file before the end";
    EXPECT_EQ(sv::readsettingint("User", "Level", 0), 3) << "but the batch reads its own values";
    std::string why;
    ASSERT_TRUE(sv::endsettingsbatch(why));
    EXPECT_EQ(slurp(file), "[User]\nRuns=2\nLevel=3\n");

    {
        // The inner block limits the lock: when it ends the folder must be writable again, or the
        // later batch that is expected to succeed could not.
        svtest::Readonlyfolder locked(folder);
        ASSERT_TRUE(locked.ok());
        // Two batches fail in a row, yet one message is expected, so the store has to remember
        // that it has already spoken.
        for (int run = 3; run <= 4; ++run) {
            sv::Tsettingsbatch batch;
            sv::writesettingint("User", "Runs", run);
            EXPECT_FALSE(batch.finish());
        }
    }
    EXPECT_EQ(slurp(file), "[User]\nRuns=2\nLevel=3\n");
    // The values of a failed batch are dropped. The read gives 2 from the file and not the 3 or 4
    // that the batches tried to write.
    EXPECT_EQ(sv::readsettingint("User", "Runs", 0), 2);
    ASSERT_EQ(hooks.messages.size(), 1u) << "said once";
    EXPECT_EQ(hooks.messages[0].heading, "Settings not saved");
    // Finding the text at position 0 makes this a test of how the message begins. The reason after
    // the colon comes from the failed write and is left open.
    EXPECT_EQ(hooks.messages[0].text.rfind("The settings could not be written to " + file + ": ", 0), 0u)
        << hooks.messages[0].text;

    // Written again, a later failure is said again.
    {
        // A batch that succeeds ends the silence, which is why the next failure brings the count
        // of messages to 2.
        sv::Tsettingsbatch batch;
        sv::writesettingint("User", "Runs", 5);
        EXPECT_TRUE(batch.finish());
    }
    svtest::Readonlyfolder locked(folder);
    sv::Tsettingsbatch batch;
    sv::writesettingint("User", "Runs", 6);
    EXPECT_FALSE(batch.finish());
    EXPECT_EQ(hooks.messages.size(), 2u);
}

// A disk that fills while the settings are written at Exit: the old file
// stays whole, no half-written file is left, and the user is told.
TEST_F(Settings, AWriteThatFailsPartWayKeepsTheOldFileAndSaysSo)
{
    svtest::Scriptedhooks hooks;
    const std::string old = "[User]\nRuns=7\n";
    spit(ini, old);
    sv::opensettings(ini, 1);
    struct sigaction ignore {}, saved {};
    // Writing past the size limit sends SIGXFSZ, which by default ends the process. With the
    // signal ignored the write call fails with an error instead, as it does on a full disk.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit before = limit;
    // 64 bytes leave room for the old content of 14 bytes but not for a value of 200, so the write
    // starts and then fails on the way.
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &limit);
    bool written = true;
    {
        sv::Tsettingsbatch batch;
        sv::writesettingstring("History", "File1", std::string(200, 'x'));
        written = batch.finish();
    }
    // The same failure is tried on the layer below the store. It reports through its return value
    // and error() alone, so the one message expected further down comes from the batch.
    sv::platform::IniFile direct(ini);
    const bool directwrite = direct.write("History", "File2", std::string(200, 'y'));
    // The limit goes back before the signal handling, because a long write between the two would
    // otherwise end the process. Both go back before the checks, so that the test's own output is
    // not cut short.
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &saved, nullptr);

    EXPECT_FALSE(written);
    EXPECT_FALSE(directwrite);
    EXPECT_FALSE(direct.error().empty());
    EXPECT_EQ(slurp(ini), old);
    // Hidden files are listed too, so a leftover temporary file would be counted even if its name
    // starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no work file is left";
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Settings not saved");
    EXPECT_NE(hooks.messages[0].text.find(ini), std::string::npos);
}

// A settings file the program cannot read (too large, no permission) goes
// aside whole and the program starts on defaults with a new file; a folder
// under the name is left where it is. Each says what happened.
TEST_F(Settings, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty)
{
    enum class Damage { huge, unreadable, folder };
    struct {
        Damage damage;
        const char *reason;
        // False for a folder, which stays under its name. The store then has no place for a new
        // file, and the checks that write are left out.
        bool setaside;
    } cases[] = {
        {Damage::huge, "it is too large (200 MB)", true},
        {Damage::unreadable, "Permission denied", true},
        {Damage::folder, "it is a folder", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        QTemporaryDir home;
        const std::string file = home.filePath(QStringLiteral("Scorevane.ini")).toStdString();
        const std::string aside = file + ".unread";
        if (c.damage == Damage::folder) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file)));
        } else {
            spit(file, "[User]\nRuns=7\n");
            // 200 << 20 is 209715200 bytes, the 200 MB named in the expected reason. Resizing only
            // lengthens the file, so its first bytes stay as they were.
            if (c.damage == Damage::huge) ASSERT_TRUE(QFile::resize(QString::fromStdString(file), 200 << 20));
        }
        // The size is noted before the store touches the file, so that what is set aside can be
        // compared with it afterwards.
        const int64_t size = QFileInfo(QString::fromStdString(file)).size();
        // What the store does on opening; 0 when all is as it should be.
        const auto opening = [&] {
            sv::resetsettings();
            sv::opensettings(file, 1);
            const std::string notice = sv::takesettingsnotice();
            if (notice.find(c.reason) == std::string::npos || notice.find(file) == std::string::npos) return 1;
            // Taking the notice also clears it, so a second call has to come back empty.
            if (!sv::takesettingsnotice().empty()) return 2;
            if (sv::readsettingint("User", "Runs", 1) != 1) return 3;
            if (!c.setaside) return 0;
            if (notice.find(aside) == std::string::npos) return 4;
            sv::writesettingint("User", "Runs", 2);
            // The exact content shows that the new file starts empty: the old Runs=7 is neither
            // merged in nor kept beside the new value.
            return sv::readsettingint("User", "Runs", 1) == 2 && slurp(file) == "[User]\nRuns=2\n" ? 0 : 5;
        };
        if (c.damage == Damage::unreadable) {
            // Mode 0 does not stop a process with root rights, so the opening has to run as an
            // ordinary user. That user also owns the folder, since setting the file aside changes
            // the folder's entries.
            ASSERT_TRUE(svtest::givetonobody(home.path().toStdString(), 0755));
            ASSERT_TRUE(svtest::givetonobody(file, 0));
            EXPECT_EQ(svtest::runasnobody(opening), 0)
                << "1: not said, 2: said twice, 3: not on defaults, 4: not set aside, 5: no new file";
        } else {
            EXPECT_EQ(opening(), 0) << "1: not said, 2: said twice, 3: not on defaults, 4: not set aside, 5: no new file";
        }
        const QString kept = QString::fromStdString(c.setaside ? aside : file);
        EXPECT_EQ(QFileInfo(kept).size(), size);
        if (c.damage == Damage::folder) EXPECT_TRUE(QFileInfo(kept).isDir());
        // The file kept its mode 0 when it was set aside, so it is made readable before its
        // content can be compared.
        if (c.damage == Damage::unreadable) {
            ::chmod(aside.c_str(), 0600);
            EXPECT_EQ(slurp(aside), "[User]\nRuns=7\n");
        }
        // The store is let go before home removes the folder at the end of this round.
        sv::resetsettings();
    }
}

// A damaged file at each of three starts goes aside under a name of its own:
// the ones set aside before stay as they were, and each start writes anew.
TEST_F(Settings, EachDamagedFileGoesAsideUnderAFreeName)
{
    const std::string file = dir.filePath(QStringLiteral("Scorevane.ini")).toStdString();
    // The names are expected in this order because each round leaves its file behind: .unread is
    // taken in the second round, and .unread2 as well in the third.
    for (const char *aside : {".unread", ".unread2", ".unread3"}) {
        SCOPED_TRACE(aside);
        // From the second round on this replaces the small file written at the end of the round
        // before, which is then lengthened until it is too large again.
        spit(file, "[User]\nRuns=7\n");
        ASSERT_TRUE(QFile::resize(QString::fromStdString(file), 200 << 20));
        sv::resetsettings();
        sv::opensettings(file, 1);
        EXPECT_NE(sv::takesettingsnotice().find(file + aside), std::string::npos);
        EXPECT_EQ(QFileInfo(QString::fromStdString(file + aside)).size(), 200 << 20);
        sv::writesettingint("User", "Runs", 2);
        EXPECT_EQ(slurp(file), "[User]\nRuns=2\n");
    }
    // Three files set aside and the current one make four, so no round has overwritten an earlier
    // one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

// The safe write keeps who may read the file: a private one stays private.
TEST_F(Settings, AWriteKeepsTheFilesPermissions)
{
    // With this mask a newly made file would usually get 0644, which is none of the three modes
    // tried. A match therefore means that the mode was carried over, even for 0664, whose group
    // write bit the mask would remove.
    const mode_t mask = ::umask(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        SCOPED_TRACE(mode);
        spit(ini, "[User]\nRuns=7\n");
        ASSERT_EQ(::chmod(ini.c_str(), mode), 0);
        sv::resetsettings();
        sv::opensettings(ini, 1);
        sv::writesettingint("User", "Runs", 8);
        struct stat st {};
        ASSERT_EQ(::stat(ini.c_str(), &st), 0);
        // st_mode also holds the file type, so only the permission bits are compared.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(slurp(ini), "[User]\nRuns=8\n");
    }
    ::umask(mask);
}

TEST(SettingsLocale, PageDefaultsFollowThePaperLocale)
{
    // LC_ALL takes precedence over the other locale variables, so setting it alone is enough. The
    // answers change between calls in one process, so the locale must be looked up each time and
    // not kept.
    const QByteArray all = qgetenv("LC_ALL");
    qputenv("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(sv::defaultpagewidth(), 8500);
    EXPECT_EQ(sv::defaultpagelength(), 11000);
    // A French locale shows that the country decides and not the language.
    qputenv("LC_ALL", "fr_CA.UTF-8");
    EXPECT_TRUE(sv::northamericanlocale());
    qputenv("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(sv::defaultpagewidth(), 8270);
    EXPECT_EQ(sv::defaultpagelength(), 11690);
    qputenv("LC_ALL", all);
}

} // namespace
