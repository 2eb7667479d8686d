/*
 * Exercises the stave group library and the percussion map library through real files in a
 * temporary folder. The shared fixture points the library folder there, empties the score's groups
 * and installs scripted boxes, which supply typed names and button answers and record each message
 * shown. Tests write or save a library, read it back through the program, and also inspect the
 * file with outside tools, so that a mistake shared by the program's reader and writer would still
 * show.
 */
#include "documents/groupslib.h"
#include "documents/percmaplib.h"
#include "model/common.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "documenttest.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

using namespace sv;

namespace {

// Standard output of an outside tool; code gets its exit code.
std::string run(const QString &program, const QStringList &arguments, int *code = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    // A tool that crashed or was killed reports -1, which keeps it apart from an ordinary exit
    // code.
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput().toStdString();
}

// Answers are used up from the front, one for each input box. Once they run out the box reports
// Cancel and leaves value as it was.
class Scriptedinput : public documenttest::Scriptedboxes {
public:
    std::vector<std::string> typed; // next answers of the input box; empty: Cancel
    bool inputbox(const std::string &, const std::string &, std::string &value) override
    {
        if (typed.empty()) return false;
        value = typed.front();
        typed.erase(typed.begin());
        return true;
    }
};

class Librarytest : public documenttest::Cleanscore {
protected:
    void SetUp() override
    {
        Cleanscore::SetUp();
        // The old folder is kept before it is replaced, because libraryfolder is shared by the
        // whole program and TearDown must put it back.
        savedfolder = libraryfolder;
        // The closing slash is needed: path() joins folder and file name without adding one.
        libraryfolder = dir.path().toStdString() + "/";
        for (Tstavegroup &g : score.stavegroups.items) g = Tstavegroup{};
        installuihooks(&boxes);
    }
    void TearDown() override
    {
        // The hooks are taken out first, since they point at boxes, a member that goes away with
        // the fixture.
        installuihooks(nullptr);
        for (Tstavegroup &g : score.stavegroups.items) g = Tstavegroup{};
        libraryfolder = savedfolder;
        Cleanscore::TearDown();
    }
    std::string path(const char *name) const { return libraryfolder + name; }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> v;
        for (const Tmessagerequest &m : boxes.shown) v.push_back(m.text);
        return v;
    }
    QTemporaryDir dir;
    std::string savedfolder;
    Scriptedinput boxes;
};

using Groupslibrary = Librarytest;

TEST_F(Groupslibrary, OddLinesAreSkippedOrDefaultedAndTheRewriteKeepsTheGoodOnes)
{
    documenttest::writefile(path("Groups.lib"),
                            documenttest::readfile(documenttest::fixture(
                                "groups-number-out-of-range-and-not-a-number.lib")));
    // Named before the read to show that reading does not wipe the groups already in the score.
    score.stavegroups[140].name = "Kept";
    ASSERT_TRUE(readgroupslibrary(score));

    EXPECT_EQ(score.stavegroups[130].name.str(), "Strings");
    EXPECT_EQ(score.stavegroups[130].members[1].instrument, 49);
    EXPECT_EQ(score.stavegroups[130].members[1].volume, 100);
    EXPECT_EQ(score.stavegroups[130].members[2].instrument, 50);
    EXPECT_EQ(score.stavegroups[130].members[2].shift, -12);
    EXPECT_EQ(score.stavegroups[130].members[2].volume, 80);
    EXPECT_EQ(score.stavegroups[130].members[3].instrument, 0);
    EXPECT_EQ(score.stavegroups[255].name.str(), "Y");
    EXPECT_EQ(score.stavegroups[140].name.str(), "Kept");

    // A group without a name is not written, so clearing this one leaves only groups 130 and 255
    // in the rewritten file.
    score.stavegroups[140].name.clear();
    writegroupslibrary(score);
    // The bytes themselves, then as a reader in the code page sees them.
    const std::string hex = run("xxd", {"-p", QString::fromStdString(path("Groups.lib"))});
    // These 24 digits are 12 bytes: "130", the separator byte A6, "Strings" and A6 again.
    EXPECT_EQ(hex.substr(0, 24), "313330a6537472696e6773a6");
    std::string plain;
    // xxd breaks its plain output into lines, which could split the bytes searched for below;
    // joined, they read CR LF, "255", A6, "Y", CR LF.
    for (char c : hex) if (c != '\n') plain += c;
    EXPECT_NE(plain.find("0d0a323535a6590d0a"), std::string::npos) << plain;
    int code = -1;
    const std::string utf8 = run("iconv", {"-f", "CP1252", "-t", "UTF-8", QString::fromStdString(path("Groups.lib"))},
                                 &code);
    EXPECT_EQ(code, 0);
    // Byte A6 is the broken bar in CP1252, so it comes out as U+00A6. Members are written as
    // instrument, shift and volume, and a group without members ends right after its name.
    EXPECT_EQ(utf8, "130\u00a6Strings\u00a649,0,100\u00a650,-12,80\r\n255\u00a6Y\r\n");
}

TEST_F(Groupslibrary, EmptyMembersAndNamelessGroupsAreNotWritten)
{
    Tstavegroup &moved = score.stavegroups[131];
    moved.name = std::string(30, 'n');
    // The member sits in slot 2 with slot 1 empty. Empty slots are not written and leave no gap in
    // the line, so it comes back in slot 1.
    moved.members[2] = Tgroupmember{74, -7, 64};
    score.stavegroups[132].members[1] = Tgroupmember{1, 0, 100}; // no name: not defined
    writegroupslibrary(score);
    // The literal is split after \xa6 because a hex escape takes in every hex digit that follows;
    // joined, the 7 and 4 would become part of it.
    EXPECT_EQ(documenttest::readfile(path("Groups.lib")), "131\xa6" + std::string(30, 'n') + "\xa6" "74,-7,64\r\n");

    // Emptied so that whatever is found afterwards can only have come from the file.
    for (Tstavegroup &g : score.stavegroups.items) g = Tstavegroup{};
    ASSERT_TRUE(readgroupslibrary(score));
    EXPECT_EQ(score.stavegroups[131].members[1].instrument, 74);
    EXPECT_EQ(score.stavegroups[131].members[1].shift, -7);
    EXPECT_EQ(score.stavegroups[131].members[2].instrument, 0);
    EXPECT_TRUE(score.stavegroups[132].name.empty());
    EXPECT_EQ(score.stavegroups[132].members[1].instrument, 0);
}

// A missing file gives false and leaves the groups alone, while writing into a folder that does
// not exist throws.
TEST_F(Groupslibrary, AMissingFileIsNotRead)
{
    score.stavegroups[150].name = "Stays";
    EXPECT_FALSE(readgroupslibrary(score));
    EXPECT_EQ(score.stavegroups[150].name.str(), "Stays");
    libraryfolder = dir.path().toStdString() + "/no such folder/";
    EXPECT_THROW(writegroupslibrary(score), std::exception);
}

class Percmaplibrary : public Librarytest {
protected:
    void SetUp() override
    {
        Librarytest::SetUp();
        // The starting library holds one map with one entry. Columns are pitch plus 5, so pitch -3
        // with sound 36 in row 0 is read into map[0][2].
        documenttest::writefile(path("PercMap.xml"), "<?xml version=\"1.0\"?>\n<percussionmaps>\n"
                                                     "  <percmap name=\"Basic kit\">\n    <instrum>\n"
                                                     "      <head>0</head>\n      <pitch>-3</pitch>\n"
                                                     "      <sound>36</sound>\n    </instrum>\n  </percmap>\n"
                                                     "</percussionmaps>\n");
        std::memset(map, 0, sizeof map);
    }
    // What xmllint makes of an XPath expression on the library.
    std::string xpath(const std::string &expression)
    {
        return QByteArray::fromStdString(run("xmllint", {"--xpath", QString::fromStdString(expression),
                                                          QString::fromStdString(path("PercMap.xml"))}))
            .trimmed()
            .toStdString();
    }
    int count(const std::string &name)
    {
        // Counts the entries of a map, not the maps. The leading "0" keeps stoi from throwing when
        // xmllint prints nothing: "3" becomes "03", which is still 3. XPath compares names with
        // their case.
        return std::stoi("0" + xpath("count(//percmap[@name=\"" + name + "\"]/instrum)"));
    }
    Tpercmap map;
};

// Only the three filled cells become entries, and a zero cell means no sound. The row is stored as
// head and the column as pitch, shifted by 5: columns 0, 5 and 12 become pitches -5, 0 and 7.
TEST_F(Percmaplibrary, AMapOfRowZeroIsWrittenEntryByEntryAndReadsBackTheSame)
{
    map[0][0] = 35;  // position -5
    map[0][5] = 38;
    map[0][12] = 49; // position 7
    Tpercmapdocument library(percmaplibrarypath());
    EXPECT_EQ(writepercmaplibrary(library, "X", map), 3);
    // writepercmaplibrary changes only the document in memory; the file changes when it is saved.
    library.save(percmaplibrarypath());

    EXPECT_EQ(count("X"), 3);
    EXPECT_EQ(xpath("string(//percmap[@name=\"X\"]/instrum[1]/pitch)"), "-5");
    const std::string text = documenttest::readfile(path("PercMap.xml"));
    EXPECT_NE(text.find("\r\n  <percmap name=\"X\">\r\n    <instrum>\r\n      <head>0</head>\r\n"), std::string::npos)
        << text;
    // Every line feed must follow a carriage return, also in the lines that SetUp wrote with bare
    // line feeds.
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        EXPECT_EQ(text[i - 1], '\r') << i;
    EXPECT_NE(run("file", {QString::fromStdString(path("PercMap.xml"))}).find("CRLF"), std::string::npos);

    const Tpercmapdocument again(percmaplibrarypath());
    EXPECT_EQ(librarynames(again), (std::vector<std::string>{"Basic kit", "X"}));
    Tpercmap back;
    // Reading ignores the case of the name, so "x" finds "X".
    EXPECT_EQ(readpercmaplibrary(again, "x", back), 3);
    EXPECT_TRUE(percmapsequal(back, map));
    // An unknown name gives -1 and also empties the map passed in: back[0][0] held 35 before.
    EXPECT_EQ(readpercmaplibrary(again, "Nothing", back), -1);
    EXPECT_EQ(back[0][0], 0);
}

// A disk that fills while the maps are written leaves the maps there were.
TEST_F(Percmaplibrary, AWriteThatFailsKeepsTheLibraryAsItWas)
{
    // All 208 cells are filled so that the library is large enough to be cut off halfway through a
    // write.
    for (int row = 0; row < 16; ++row)
        for (int key = 0; key < 13; ++key) map[row][key] = uint8_t(35 + key);
    Tpercmapdocument library(percmaplibrarypath());
    for (int i = 0; i < 3; ++i) writepercmaplibrary(library, "Kit " + std::to_string(i), map);
    library.save(percmaplibrarypath());
    const std::string before = documenttest::readfile(path("PercMap.xml"));
    Tpercmapdocument more(percmaplibrarypath());
    writepercmaplibrary(more, "Orchestra", map);
    // The document now holds one map more than the file, so with half the old size allowed the
    // save cannot finish.
    documenttest::withinfilesize(before.size() / 2, [&] {
        EXPECT_THROW(more.save(percmaplibrarypath()), std::exception);
        return 0;
    });
    EXPECT_EQ(documenttest::readfile(path("PercMap.xml")), before);
}

// Rows run from 0 to 15 and pitches from -5 to 7, so head 16, pitch 8 and pitch -6 fall outside,
// and the last entry has no sound. One entry is left: pitch 1 gives column 6, and 300 is stored as
// 44.
TEST_F(Percmaplibrary, EntriesOutsideTheMapAreSkipped)
{
    documenttest::writefile(path("PercMap.xml"),
                            "<maps><percmap name=\"Odd\"><instrum><head>16</head><pitch>0</pitch><sound>40</sound>"
                            "</instrum><instrum><head>3</head><pitch>8</pitch><sound>40</sound></instrum>"
                            "<instrum><head>2</head><pitch>-6</pitch><sound>40</sound></instrum>"
                            "<instrum><pitch>1</pitch><sound>300</sound></instrum><other/>"
                            "<instrum><head>1</head><pitch>2</pitch></instrum></percmap></maps>");
    const Tpercmapdocument library(percmaplibrarypath());
    Tpercmap read;
    EXPECT_EQ(readpercmaplibrary(library, "ODD", read), 1);
    Tpercmap expected{};
    expected[0][6] = 300 & 255; // a missing head is row 0; the key keeps its low byte
    EXPECT_TRUE(percmapsequal(read, expected));
}

TEST_F(Percmaplibrary, SavingAnExistingNameInOtherCaseReplacesItAfterTheWarning)
{
    map[2][10] = 42;
    std::vector<std::string> names{"Basic kit"};
    boxes.typed = {"BASIC KIT"};
    boxes.answer = [](const Tmessagerequest &) { return int(mryes); };
    // The result is the position of the name in the list. The list keeps its old spelling, while
    // the file takes the new one, as the two counts below show.
    EXPECT_EQ(savepercmaptolibrary(names, map), 0);
    EXPECT_EQ(names, std::vector<std::string>{"Basic kit"});
    EXPECT_EQ(texts(), std::vector<std::string>{"Percussion map name exists: Do you wish to overwrite the existing "
                                                "percussion map of this name?"});
    EXPECT_EQ(count("Basic kit"), 0);
    EXPECT_EQ(count("BASIC KIT"), 1);

    // The same map again, under a new name: asked first, stored twice.
    boxes.shown.clear();
    boxes.typed = {"Copy"};
    // The new name is added at the end of the list, so its position 1 is returned.
    EXPECT_EQ(savepercmaptolibrary(names, map), 1);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0].text, "Percussion map already exists. This is the same map as \"Basic kit\"\r\r"
                                   "Do you still want to save it?");
    EXPECT_EQ(names, (std::vector<std::string>{"Basic kit", "Copy"}));
    EXPECT_EQ(count("Copy"), 1);
}

// Both refusals return -1, end with the "Not stored." message, and leave the list and the file
// untouched. In the first case the input box is cancelled, so the answer mryes is never asked for.
TEST_F(Percmaplibrary, RefusalsStoreNothing)
{
    struct Case {
        const char *what;
        std::vector<std::string> typed;
        int answer;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"name cancelled", {}, mryes, {"Not stored."}},
        {"overwrite refused", {"basic kit"}, mrcancel,
         {"Percussion map name exists: Do you wish to overwrite the existing percussion map of this name?",
          "Not stored."}},
    };
    const std::string before = documenttest::readfile(path("PercMap.xml"));
    for (const Case &c : cases) {
        boxes.shown.clear();
        boxes.typed = c.typed;
        const int answer = c.answer;
        boxes.answer = [answer](const Tmessagerequest &) { return answer; };
        std::vector<std::string> names{"Basic kit"};
        map[1][1] = 50;
        EXPECT_EQ(savepercmaptolibrary(names, map), -1) << c.what;
        EXPECT_EQ(texts(), c.expected) << c.what;
        EXPECT_EQ(names.size(), 1u) << c.what;
        EXPECT_EQ(documenttest::readfile(path("PercMap.xml")), before) << c.what;
    }
}

TEST_F(Percmaplibrary, UseAndDeleteAskFirstAndDeleteMatchesTheNameExactly)
{
    boxes.answer = [](const Tmessagerequest &) { return int(mrno); };
    map[5][5] = 1;
    // A refusal returns false and leaves the caller's map unchanged.
    EXPECT_FALSE(usepercmapfromlibrary("Basic kit", map));
    EXPECT_EQ(map[5][5], 1);
    EXPECT_FALSE(deletepercmapfromlibrary("Basic kit"));
    EXPECT_EQ(count("Basic kit"), 1);

    boxes.answer = [](const Tmessagerequest &) { return int(mryes); };
    // Using a map replaces all of the caller's map, so the old cell [5][5] is cleared as well.
    EXPECT_TRUE(usepercmapfromlibrary("basic KIT", map));
    EXPECT_EQ(map[5][5], 0);
    EXPECT_EQ(map[0][2], 36);
    // A name that is not in the library still returns true once the user agrees, and the map comes
    // back empty.
    EXPECT_TRUE(usepercmapfromlibrary("Not there", map));
    EXPECT_EQ(map[0][2], 0);

    // True means that the user agreed, not that a map was removed: this spelling matches no map
    // exactly, so "Basic kit" is still there.
    EXPECT_TRUE(deletepercmapfromlibrary("basic kit"));
    EXPECT_EQ(count("Basic kit"), 1);
    EXPECT_EQ(boxes.shown.back().heading, "basic kit");
    EXPECT_TRUE(deletepercmapfromlibrary("Basic kit"));
    EXPECT_EQ(count("Basic kit"), 0);
    // The root element stays after the last map is gone.
    EXPECT_EQ(xpath("count(/percussionmaps)"), "1");
}

} // namespace
