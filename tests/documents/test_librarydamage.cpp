// Every library file under every kind of damage: the start-up check says
// which file it could not read and why, each library's own reader reads it
// or refuses it, and after the session and its close the damaged file is
// byte for byte as it was. Unreadable files are tried by an ordinary user.
#include "documents/groupslib.h"
#include "documents/librarycheck.h"
#include "documents/percmaplib.h"
#include "documents/tablib.h"
#include "model/common.h"
#include "services/hyphenation.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "documenttest.h"

#include "../support/asnobody.h"
#include "../support/filedamage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace sv;

namespace {

using svtest::Damage;
using svtest::damagename;

// What the user is told about each damage.
const char *reasonof(Damage d)
{
    switch (d) {
    case Damage::garbage: return "its contents are damaged";
    case Damage::truncated: return "";  // damaged or cut part way: either is said
    case Damage::huge: return "it is too large (200 MB)";
    case Damage::unreadable: return "Permission denied";
    case Damage::folder: return "it is a folder";
    }
    return "";
}

struct Tcase {
    std::string file;
    Damage damage;
};

std::vector<Tcase> allcases()
{
    std::vector<Tcase> cases;
    for (const char *file : libraryfilenames)
        for (Damage d : {Damage::garbage, Damage::truncated, Damage::huge, Damage::unreadable, Damage::folder})
            cases.push_back({file, d});
    return cases;
}

class Librarydamage : public documenttest::Cleanscore, public ::testing::WithParamInterface<Tcase> {
protected:
    void SetUp() override
    {
        Cleanscore::SetUp();
        ASSERT_TRUE(dir.isValid());
        savedfolder = libraryfolder;
        libraryfolder = dir.path().toStdString() + "/";
        for (const char *name : libraryfilenames)
            ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/resources/library/") + QLatin1String(name),
                                    QString::fromStdString(libraryfolder + name)));
        for (Tstavegroup &g : score.stavegroups.items) g = Tstavegroup{};
        installuihooks(&boxes);
    }
    void TearDown() override
    {
        installuihooks(nullptr);
        for (Tstavegroup &g : score.stavegroups.items) g = Tstavegroup{};
        resetlibrarycheck();
        libraryfolder = savedfolder;
        Cleanscore::TearDown();
    }
    // Damages the file; its bytes before any reading (empty for a folder).
    std::string damage(const Tcase &c)
    {
        const std::string path = libraryfolder + c.file;
        std::string good = documenttest::readfile(path);
        if (c.damage == Damage::folder) {
            QFile::remove(QString::fromStdString(path));
            QDir().mkpath(QString::fromStdString(path + "/inside"));
            return {};
        }
        std::string bytes = svtest::damagedbytes(c.damage, good);
        documenttest::writefile(path, bytes);
        if (c.damage == Damage::huge) {
            // Sparse: the size of a runaway file without its disk space.
            EXPECT_TRUE(QFile::resize(QString::fromStdString(path), svtest::hugesize));
            bytes.resize(size_t(svtest::hugesize), '\0');
        }
        return bytes;
    }
    // The session: the start-up check, every reader, a change to the groups
    // when asked, the close. 0 when the check said what it should; the
    // damaged file is compared by the caller.
    int session(const Tcase &c, bool changegroups, std::string &beside)
    {
        const std::vector<Tlibraryfault> faults = checklibraryfiles();
        if (faults.size() != 1 || faults[0].name != c.file) return 1;
        const std::string said = libraryfaultmessage(faults);
        if (said.find(c.file) == std::string::npos || said.find(reasonof(c.damage)) == std::string::npos) return 2;
        readgroupslibrary(score);
        std::vector<std::string> names;
        try {
            listtunings(libraryfolder + "Tablib.xml", names);
        } catch (const std::exception &) {
        }
        try {
            Tpercmapdocument maps(percmaplibrarypath());
            maps.save(percmaplibrarypath());
        } catch (const std::exception &) {
        }
        try {
            addtuning(libraryfolder + "Tablib.xml", "Mine", Ttabpitches{}, 0);
        } catch (const std::exception &) {
        }
        loadhyphenation(libraryfolder);
        if (changegroups) score.stavegroups[200].name = "Mine";
        try {
            beside = closegroupslibrary(score);
        } catch (const std::exception &) {
            return 3;
        }
        return 0;
    }
    QTemporaryDir dir;
    std::string savedfolder;
    documenttest::Scriptedboxes boxes;
};

TEST_P(Librarydamage, IsSaidOnceAndKeptByteForByte)
{
    const Tcase c = GetParam();
    const std::string path = libraryfolder + c.file;
    const std::string before = damage(c);
    std::string beside;
    int status = 0;
    if (c.damage == Damage::unreadable) {
        ASSERT_TRUE(svtest::givetonobody(dir.path().toStdString(), 0755));
        for (const char *name : libraryfilenames) ASSERT_TRUE(svtest::givetonobody(libraryfolder + name, 0644));
        ASSERT_TRUE(svtest::givetonobody(path, 0));
        status = svtest::runasnobody([&] { return session(c, false, beside); });
        ::chmod(path.c_str(), 0644);
    } else {
        status = session(c, false, beside);
    }
    EXPECT_EQ(status, 0) << "1: not found unreadable alone, 2: not said with its reason, 3: the close failed";
    EXPECT_TRUE(beside.empty()) << "nothing changed, nothing written beside";
    if (c.damage == Damage::folder) {
        EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isDir());
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path + "/inside")));
    } else {
        EXPECT_TRUE(documenttest::readfile(path) == before) << "the damaged file changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Everyfile, Librarydamage, ::testing::ValuesIn(allcases()), [](const auto &info) {
    std::string name = info.param.file;
    std::erase(name, '.');
    return name + "_" + damagename(info.param.damage);
});

using Groupsdamage = Librarydamage;

// Groups the user changed while the library file could not be read are
// written beside it, said, and the file stays as it was.
TEST_F(Groupsdamage, ChangedGroupsGoBesideTheUnreadFile)
{
    const Tcase c{"Groups.lib", Damage::garbage};
    const std::string before = damage(c);
    std::string beside;
    ASSERT_EQ(session(c, true, beside), 0);
    EXPECT_EQ(beside, libraryfolder + "Groups (this session).lib");
    EXPECT_EQ(documenttest::readfile(beside), "200\xa6Mine\r\n");
    EXPECT_TRUE(documenttest::readfile(libraryfolder + "Groups.lib") == before);
}

// Lines the reader would not take whole (another editor's UTF-8, a name cut,
// a member dropped, a group lost to another of its number): the file is
// said once, not read, and kept byte for byte through the close, also when
// the user changed a group.
TEST_F(Groupsdamage, ALineNotReadWholeKeepsTheFile)
{
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"UTF-8", "130\xc2\xa6Strings\xc2\xa6" "49,0,100\r\n131\xc2\xa6Piano\xc2\xa6" "1,0,100\r\n"},
        {"UTF-8 with a mark first", "\xef\xbb\xbf" "130\xa6Strings\xa6" "49,0,100\r\n"},
        {"a name of 31 letters", "130\xa6" + std::string(31, 'n') + "\xa6" "49,0,100\r\n"},
        {"six members", "130\xa6Six\xa6" "1,0,100\xa6" "2,0,100\xa6" "3,0,100\xa6" "4,0,100\xa6" "5,0,100\xa6" "6,0,100\r\n"},
        {"a number twice", "130\xa6One\xa6" "1,0,100\r\n130\xa6Two\xa6" "2,0,100\r\n"},
        {"a number out of range", "130\xa6One\xa6" "1,0,100\r\n300\xa6X\r\n"},
        {"an empty name", "130\xa6\xa6" "49,0,100\r\n"},
        {"no members but a separator", "130\xa6One\xa6\r\n"},
        {"an offset beyond a byte", "130\xa6One\xa6" "1,200,100\r\n"},
        {"an instrument not a number", "130\xa6One\xa6piano,0,100\r\n"},
    };
    for (const auto &c : cases) {
        for (const bool change : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (change ? ", a group changed" : ""));
            const std::string path = libraryfolder + "Groups.lib";
            documenttest::writefile(path, c.text);
            for (Tstavegroup &g : score.stavegroups.items) g = Tstavegroup{};
            const std::vector<Tlibraryfault> faults = checklibraryfiles();
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_EQ(faults[0].name, "Groups.lib");
            EXPECT_NE(faults[0].why.find("cannot be read whole"), std::string::npos) << faults[0].why;
            EXPECT_FALSE(readgroupslibrary(score));
            if (change) score.stavegroups[200].name = "Mine";
            EXPECT_EQ(closegroupslibrary(score).empty(), !change);
            EXPECT_TRUE(documenttest::readfile(path) == c.text) << "the file changed";
            QFile::remove(QString::fromStdString(libraryfolder + "Groups (this session).lib"));
        }
    }
}

// Groups read whole and left as they were: the file stays as another
// editor wrote it (line ends, a volume left to its default).
TEST_F(Groupsdamage, UnchangedGroupsWriteNothing)
{
    const std::string path = libraryfolder + "Groups.lib";
    const std::string text = "130\xa6Strings\xa6" "49,0\n131\xa6" + std::string(30, 'n') + "\xa6" "1\n";
    documenttest::writefile(path, text);
    EXPECT_TRUE(checklibraryfiles().empty());
    ASSERT_TRUE(readgroupslibrary(score));
    EXPECT_EQ(score.stavegroups[131].name.str(), std::string(30, 'n'));
    EXPECT_EQ(closegroupslibrary(score), "");
    EXPECT_TRUE(documenttest::readfile(path) == text);
}

// A library file read whole is written back at close, as before.
TEST_F(Groupsdamage, AGoodFileIsReadAndWrittenBack)
{
    EXPECT_TRUE(checklibraryfiles().empty());
    ASSERT_TRUE(readgroupslibrary(score));
    score.stavegroups[200].name = "Mine";
    EXPECT_EQ(closegroupslibrary(score), "");
    EXPECT_NE(documenttest::readfile(libraryfolder + "Groups.lib").find("200\xa6Mine\r\n"), std::string::npos);
}

} // namespace
