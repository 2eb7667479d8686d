/*
 * Tests for the files a user's library is made of: how they are first put in place, and how
 * tunings are kept in Tablib.xml. One fixture points the data folder at a temporary directory and
 * lets scripted boxes answer the dialogs, so the texts shown can be compared in order. The other
 * hands a path in its own temporary directory to the tuning functions and checks the result both
 * by reading it back and by looking at the raw text. The external program xmllint judges whether
 * the XML is well formed, so it has to be on the path.
 */
#include "documents/tablib.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "documenttest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <string>
#include <vector>

using namespace sv;

namespace {

// Returns what xmllint printed on standard output. The exit code is handed back only when the
// caller passes a pointer; a run that crashed gives -1, so it can't be mistaken for the 0 of a
// well-formed file.
std::string xmllint(const QStringList &arguments, int *code = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), arguments);
    p.waitForFinished(60000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput().toStdString();
}

// Keeps the library set-up away from the user's real data folder and records each message box in
// place of showing it.
class Libraryfiles : public documenttest::Cleanscore {
protected:
    void SetUp() override
    {
        Cleanscore::SetUp();
        saved = qgetenv("XDG_DATA_HOME");
        // On Linux Qt takes the user's data folder from this variable, so it must be set before a
        // test calls initlibraryfiles.
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        installuihooks(&boxes);
    }
    void TearDown() override
    {
        // The hooks hold a pointer to boxes, a member of this fixture, so they are taken out
        // before the fixture is destroyed.
        installuihooks(nullptr);
        qputenv("XDG_DATA_HOME", saved);
        Cleanscore::TearDown();
    }
    // Ends in a slash because the tests append file names to it directly, and because the folder
    // reported by initlibraryfiles is compared with it letter for letter.
    std::string library() const { return dir.path().toStdString() + "/Tollanby Software/Quenby/Library/"; }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> v;
        for (const Tmessagerequest &m : boxes.shown) v.push_back(m.text);
        return v;
    }
    QTemporaryDir dir;
    QByteArray saved;
    documenttest::Scriptedboxes boxes;
};

// The patterns that come with the program are put in the folder where they
// are missing; a picture of the user's under one of their names stays.
TEST_F(Libraryfiles, TheBackgroundPatternsArePutWhereMissing)
{
    const QString folder = dir.path() + QStringLiteral("/patterns/");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile own(folder + QStringLiteral("b_wood.bmp"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("mine");
    }
    // The result counts the files copied: four patterns ship and b_wood.bmp is already there, so
    // 3. The second call at the end finds all four and gives 0.
    EXPECT_EQ(installbackgroundpatterns(folder.toStdString()), 3);
    const QStringList found = QDir(folder).entryList({QStringLiteral("b_*.bmp")}, QDir::Files, QDir::Name);
    EXPECT_EQ(found, (QStringList{QStringLiteral("b_leather.bmp"), QStringLiteral("b_marble.bmp"),
                                  QStringLiteral("b_parchment.bmp"), QStringLiteral("b_wood.bmp")}));
    for (const QString &name : found) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (name == QStringLiteral("b_wood.bmp")) {
            EXPECT_EQ(bytes, QByteArray("mine"));
            continue;
        }
        QFile shipped(QStringLiteral(":/resources/pictures/") + name);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        EXPECT_EQ(bytes, shipped.readAll());
        EXPECT_FALSE(QImage(folder + name).isNull());
        // Files copied out of Qt resources come out read-only unless their permissions are
        // changed, and then the user could not replace a pattern.
        EXPECT_TRUE(file.permissions() & QFile::WriteOwner);
    }
    EXPECT_EQ(installbackgroundpatterns(folder.toStdString()), 0);
}

TEST_F(Libraryfiles, FirstStartMakesTheFolderAndCopiesAllFour)
{
    std::string folder;
    initlibraryfiles(folder);
    // The folder is reported twice, through the argument and in the global libraryfolder; both
    // must agree.
    EXPECT_EQ(folder, library());
    EXPECT_EQ(libraryfolder, library());
    EXPECT_EQ(texts(), std::vector<std::string>{"4 Library files initialised"});
    EXPECT_EQ(boxes.shown.at(0).heading, "Library file initialisation");
    for (const char *name : {"Tablib.xml", "PercMap.xml", "Groups.lib", "Hyphen.lib"}) {
        const std::string copy = documenttest::readfile(folder + name);
        EXPECT_FALSE(copy.empty()) << name;
        EXPECT_EQ(copy, documenttest::readfile(std::string(SV_SOURCE_DIR) + "/resources/library/" + name)) << name;
        // The user may change the copies.
        EXPECT_TRUE(QFileInfo(QString::fromStdString(folder + name)).isWritable()) << name;
    }
    int code = -1;
    // One run checks both files: xmllint gives a code other than 0 if either is not well formed.
    xmllint({"--noout", QString::fromStdString(folder + "Tablib.xml"), QString::fromStdString(folder + "PercMap.xml")},
            &code);
    EXPECT_EQ(code, 0);

    // Everything there: nothing is asked or copied.
    boxes.shown.clear();
    initlibraryfiles(folder);
    EXPECT_TRUE(texts().empty());
}

// One missing file is enough to bring up a question for each file that is present, whereas a
// complete folder brings up none. Answering No must keep the user's own text and still let the
// missing file be copied.
TEST_F(Libraryfiles, OnlyTheMissingFileIsCountedWhenTheOthersAreKept)
{
    std::string folder;
    initlibraryfiles(folder);
    documenttest::writefile(folder + "Tablib.xml", "<tabtunings/>\n");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder + "Groups.lib")));
    boxes.shown.clear();
    // Boxes that offer a No button are the questions and get No; plain notices get OK.
    boxes.answer = [](const Tmessagerequest &r) { return r.buttons & mbno ? int(mrno) : int(mrok); };
    initlibraryfiles(folder);
    const std::vector<std::string> shown = texts();
    // Three files are present and each gives a question and a "not overwritten" notice, which
    // makes 6; the closing count is the seventh. The questions stand at the even places 0, 2 and
    // 4, the notices at 1, 3 and 5. Groups.lib is copied without a box of its own.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0], "The file Tablib.xml exists already. Do you want me to replace this file with the basic one "
                        "distributed with Scorevane?");
    EXPECT_EQ(shown[1], "Tablib.xml not overwritten.");
    EXPECT_EQ(shown[3], "PercMap.xml not overwritten.");
    EXPECT_EQ(shown[5], "Hyphen.lib not overwritten.");
    EXPECT_EQ(shown[6], "1 Library file initialised");
    EXPECT_EQ(documenttest::readfile(folder + "Tablib.xml"), "<tabtunings/>\n");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "Groups.lib")));
}

TEST_F(Libraryfiles, AFolderThatCannotBeMadeLeavesNoLibrary)
{
    // A plain file takes the name of the first folder to be made, so creating it must fail
    // whatever the user's rights are.
    documenttest::writefile(dir.path().toStdString() + "/Tollanby Software", "a file in the way");
    // Starts with a value so that the test can tell an emptied folder from one left alone.
    std::string folder = "old";
    initlibraryfiles(folder);
    EXPECT_TRUE(folder.empty());
    EXPECT_EQ(texts(), std::vector<std::string>{"Unable to create folder " + dir.path().toStdString() +
                                                "/Tollanby Software"});
}

TEST_F(Libraryfiles, LatestVersionTextAndSystemInformation)
{
    struct Case {
        std::vector<std::string> lines;
        std::string result;
    };
    // The first line that carries the label decides, so 8.2.0 wins over the 9.0.0 after it. An
    // error line ahead of the label decides too: the version in the next line is then not used.
    const Case cases[] = {
        {{"Current version 8.1.2"}, "8.1.2"},
        {{"<html>", "Current version 8.2.0", "Current version 9.0.0"}, "8.2.0"},
        {{"Error 404 not found", "Current version 8.1.2"}, "Unable to get information"},
        // The label goes wherever it stands, and the blanks around the number.
        {{"Latest: Current version 8.1.2 \r"}, "8.1.2"},
        {{"nothing here"}, "Information not in required format"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parselatestversion(c.lines), c.result) << c.lines.back();
    }
    systeminformationreport();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].heading, "System Information");
    // A result of 0 from rfind started at position 0 means that the text begins with these words.
    EXPECT_EQ(boxes.shown[0].text.rfind("\r\rOperating system : ", 0), 0u);
    EXPECT_NE(boxes.shown[0].text.find("\r\rApplication data :\r" + dir.path().toStdString()), std::string::npos);
}

class Tunings : public documenttest::Cleanscore {
protected:
    std::string path(const char *name = "Tablib.xml") const { return dir.path().toStdString() + "/" + name; }
    QTemporaryDir dir;
    // Six strings; the array holds twelve bytes and the rest are zero. The zeros are not written
    // out, which is why the saved text ends at 40.
    const Ttabpitches guitar{64, 59, 55, 50, 45, 40};
};

TEST_F(Tunings, ASavedTuningIsPlainXmlAndFoundByItsName)
{
    newtuningfile(path(), "Standard guitar", guitar, 0);
    int code = -1;
    xmllint({"--noout", QString::fromStdString(path())}, &code);
    EXPECT_EQ(code, 0);
    // The line end after the pitches is added by xmllint when it prints a string and is not in the
    // file.
    EXPECT_EQ(xmllint({"--xpath", "string(/tabtunings/tuning/pitches)", QString::fromStdString(path())}),
              "64,59,55,50,45,40\n");
    const std::string text = documenttest::readfile(path());
    EXPECT_NE(text.find("\n  <tuning name=\"Standard guitar\">\n    <pitches>"), std::string::npos) << text;
    // A clef of 0 is left out of the file and read back as 0; only another value gets its own
    // element.
    EXPECT_EQ(text.find("<clef"), std::string::npos);
    for (const char *name : {"Standard guitar", "  STANDARD GUITAR ", "standard guitar"}) {
        Ttabpitches found{};
        // Starts at 9 so that the 0 checked below must have come from findtuning.
        uint8_t clef = 9;
        EXPECT_EQ(findtuning(path(), name, found, clef), 0);
        EXPECT_EQ(found, guitar) << name;
        EXPECT_EQ(clef, 0) << name;
    }
    // No match leaves what the caller had.
    Ttabpitches kept{1, 2, 3};
    uint8_t clef = 7;
    // A name that is not found still returns 0. Only a library that can't be opened, as in the
    // next test, returns 1, so a caller must look at the values to see a miss.
    EXPECT_EQ(findtuning(path(), "Banjo", kept, clef), 0);
    EXPECT_EQ(kept, (Ttabpitches{1, 2, 3}));
    EXPECT_EQ(clef, 7);
}

TEST_F(Tunings, AddingCreatesAppendsAndTheFirstOfTwoNamesWins)
{
    // The old entry shows both sides of listtunings: with no file the list stays as it was, and
    // with a file it is replaced, not added to.
    std::vector<std::string> names{"untouched"};
    Ttabpitches p{};
    uint8_t clef = 0;
    EXPECT_EQ(listtunings(path(), names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"untouched"});
    EXPECT_EQ(findtuning(path(), "x", p, clef), 1);

    addtuning(path(), "Bass", Ttabpitches{43, 38, 33, 28}, 1);
    EXPECT_EQ(listtunings(path(), names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"Bass"});
    // A second tuning of the same name is appended, not merged, and searches then give the earlier
    // one.
    addtuning(path(), "Bass", guitar, 0);
    addtuning(path(), "", Ttabpitches{}, 0);
    EXPECT_EQ(listtunings(path(), names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Bass", "Bass", ""}));
    EXPECT_EQ(findtuning(path(), "bass", p, clef), 0);
    EXPECT_EQ(p, (Ttabpitches{43, 38, 33, 28}));
    EXPECT_EQ(clef, 1);
    // A tuning without pitches reads as all zero.
    p = guitar;
    EXPECT_EQ(findtuning(path(), "", p, clef), 0);
    EXPECT_EQ(p, Ttabpitches{});
    EXPECT_EQ(clef, 0);
    int code = -1;
    xmllint({"--noout", QString::fromStdString(path())}, &code);
    EXPECT_EQ(code, 0);
    const std::string text = documenttest::readfile(path());
    EXPECT_NE(text.find("\n  <tuning name=\"Bass\">\n    <pitches>43,38,33,28</pitches>\n    <clef>1</clef>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n  <tuning/>\n"), std::string::npos) << text;
}

TEST_F(Tunings, DeletingTakesTheExactNameAndReplacingKeepsThePlace)
{
    addtuning(path(), "Bass", Ttabpitches{43, 38, 33, 28}, 1);
    addtuning(path(), "Lute", guitar, 0);
    addtuning(path(), "Banjo", Ttabpitches{67, 50}, 1);
    // Deleting compares the name exactly, while replacing ignores case and outer blanks just as
    // searching does; " BASS " below therefore finds "Bass".
    EXPECT_FALSE(deletetuning(path(), "lute")) << "case counts";
    EXPECT_TRUE(deletetuning(path(), "Lute"));
    EXPECT_TRUE(replacetuning(path(), " BASS ", "Bass 5", Ttabpitches{35, 40}, 1));
    EXPECT_FALSE(replacetuning(path(), "Lute", "X", guitar, 0));
    std::vector<std::string> names;
    listtunings(path(), names);
    // The replaced tuning stays first, where Bass was, and is not moved to the end.
    EXPECT_EQ(names, (std::vector<std::string>{"Bass 5", "Banjo"}));
    Ttabpitches found{};
    uint8_t clef = 0;
    bool ok = false;
    findtuning(path(), "bass 5", found, clef, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(found, (Ttabpitches{35, 40}));
    EXPECT_EQ(clef, 1);
    int code = -1;
    xmllint({"--noout", QString::fromStdString(path())}, &code);
    EXPECT_EQ(code, 0);
}

// A disk that fills while the library is written leaves the tunings there were.
TEST_F(Tunings, AWriteThatFailsKeepsTheLibraryAsItWas)
{
    // Forty tunings make the file long enough that half its size is too little for any of the
    // three writes, even the one that deletes a tuning.
    for (int i = 0; i < 40; ++i) addtuning(path(), "Tuning " + std::to_string(i), guitar, 0);
    const std::string before = documenttest::readfile(path());
    for (const auto &write : std::vector<std::function<void()>>{
             [&] { addtuning(path(), "Banjo", Ttabpitches{67, 50, 55, 59, 62}, 1); },
             [&] { replacetuning(path(), "Tuning 3", "Lute", guitar, 0); },
             [&] { deletetuning(path(), "Tuning 0"); }}) {
        documenttest::withinfilesize(before.size() / 2, [&] {
            EXPECT_THROW(write(), std::exception);
            return 0;
        });
        EXPECT_EQ(documenttest::readfile(path()), before);
    }
    // Hidden files are listed as well, so a temporary file left behind by a failed write would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tablib.xml")});
}

TEST_F(Tunings, ByteListTexts)
{
    struct Case {
        std::string text;
        bool ok;
        Ttabpitches bytes;
    };
    // Reading stops at the first entry that is not a number from 0 to 255: "64,300,55" keeps 64,
    // never reaches 55 and clears ok. Quotes, brackets and empty entries are passed over, and
    // numbers after the twelfth are dropped without clearing ok.
    const Case cases[] = {
        {"64,59,55", true, {64, 59, 55}},
        {"\"(64, 59)\"", true, {64, 59}},
        {"64,300,55", false, {64}},
        {"64,x,55", false, {64}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"(40,45,50)", true, {40, 45, 50}},
        {"40,300", false, {40}},
        {"40,,45,", true, {40, 45}},
        {"[40],-1", false, {40}},
    };
    for (const Case &c : cases) {
        Ttabpitches bytes{};
        // The 99s show that places the text doesn't fill are set to zero; ok starts as the
        // opposite of what is expected, so it must really be written.
        bytes.fill(99);
        bool ok = !c.ok;
        texttobytelist(c.text, ok, bytes);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    for (const bool before : {false, true}) {
        Ttabpitches bytes{7};
        bool ok = before;
        texttobytelist("", ok, bytes);
        EXPECT_EQ(ok, before) << "an empty text leaves ok alone";
        EXPECT_EQ(bytes, Ttabpitches{});
    }
    EXPECT_EQ(bytelisttotext(guitar, 0), "64,59,55,50,45,40");
    EXPECT_EQ(bytelisttotext(Ttabpitches{}, 0), "");
}

} // namespace
