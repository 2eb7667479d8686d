/*
 * Checks the help router, the hyphenation list and the version record through what they hand back
 * or pass on. In the routing tests a recording viewer is installed for the whole program, the
 * router turns each command into a viewer call, and the test reads the recorded calls; no real
 * help window opens. The hyphenation tests write a small list to a temporary folder, load it, and
 * look words up in the list the program then holds. Both areas keep program-wide state, so their
 * fixtures undo it after each test. The version tests fill in a record by hand and read it back as
 * text, number and flags.
 */
#include "services/helprouter.h"
#include "services/hyphenation.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/verinfo.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// One shape serves all three viewer calls, so the fields a call has no use for stay 0 or empty. A
// popup keeps its context number in data and leaves command at 0.
struct Call {
    std::string kind, file;
    int command;
    int32_t data;
    int x = 0, y = 0;
    std::string text;
};

// Each call is answered with true, so the router sees a viewer that succeeds, and the order in
// calls is the order of the requests.
class Recordingviewer : public sv::Thelpviewer {
public:
    std::vector<Call> calls;
    bool htmlhelp(const std::string &file, int command, int32_t data) override
    {
        calls.push_back({"html", file, command, data, 0, 0, ""});
        return true;
    }
    bool textpopup(int x, int y, const std::string &text, int32_t context, const std::string &file) override
    {
        calls.push_back({"popup", file, 0, context, x, y, text});
        return true;
    }
    bool winhelp(const std::string &file, int command, int32_t data) override
    {
        calls.push_back({"winhelp", file, command, data, 0, 0, ""});
        return true;
    }
    // A fixed pointer place, different from the one stored by the popup test, so the two sources
    // of a position can be told apart.
    void cursorposition(int &x, int &y) override { x = 7, y = 9; }
};

// Only one router may exist at a time. This works because the test framework builds a new fixture
// for each test and destroys the old one first.
class Helprouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        sv::installhelpviewer(&viewer);
        router.Helpfile = "/opt/sv/quenby8.hlp";
        router.HelpType = sv::htHTMLhelp;
    }
    // The installed pointer refers to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    void TearDown() override { sv::installhelpviewer(nullptr); }
    // Drops the callhelp answer. Tests that need to see that flag call helprequest themselves.
    bool request(int command, int32_t data)
    {
        bool callhelp = true;
        return router.helprequest(command, data, callhelp);
    }
    Recordingviewer viewer;
    sv::THelpRouter router;
};

TEST_F(Helprouting, CommandsBecomeViewerCallsOnTheChmName)
{
    // The data is not always passed on: helpcommandex with 1 chooses the index and with 0 the
    // contents, and in both cases the viewer receives 0.
    struct Case {
        int command;
        int32_t data;
        int viewercommand;
        int32_t viewerdata;
    };
    const Case cases[] = {
        {sv::helpcontext, 2000, sv::hhhelpcontext, 2000}, {sv::helpcontents, 0, sv::hhdisplaytoc, 0},
        {sv::helpfinder, 0, sv::hhdisplaytoc, 0},         {sv::helpcommandex, 1, sv::hhdisplayindex, 0},
        {sv::helpcommandex, 0, sv::hhdisplaytoc, 0},      {sv::helppartialkey, 0, sv::hhdisplayindex, 0},
    };
    for (const Case &c : cases) {
        viewer.calls.clear();
        EXPECT_TRUE(request(c.command, c.data));
        // This one is an ASSERT because the lines after it read calls[0], which would be out of
        // bounds if nothing had been recorded.
        ASSERT_EQ(viewer.calls.size(), 1u) << c.command;
        EXPECT_EQ(viewer.calls[0].kind, "html");
        EXPECT_EQ(viewer.calls[0].file, "/opt/sv/quenby8.chm");
        EXPECT_EQ(viewer.calls[0].command, c.viewercommand) << c.command;
        EXPECT_EQ(viewer.calls[0].data, c.viewerdata) << c.command;
    }
}

TEST_F(Helprouting, MainShowTypeServesAPopupRequestAsAContextRequest)
{
    router.ShowType = sv::stMain;
    request(sv::helpcontextpopup, 37180);
    ASSERT_EQ(viewer.calls.size(), 1u);
    EXPECT_EQ(viewer.calls[0].kind, "html");
    EXPECT_EQ(viewer.calls[0].command, sv::hhhelpcontext);
    EXPECT_EQ(viewer.calls[0].data, 37180);
}

TEST_F(Helprouting, PopupsGoToTheStoredPlaceOnceThenToThePointer)
{
    // The place is packed into 32 bits, x in the low half and y in the high half, each a signed
    // 16-bit number: 0xFFFE reads as -2 and 30 stays 30. The shift is done unsigned because the
    // value would not fit a signed int.
    request(sv::helpsetpopuppos, int32_t(uint32_t(0xFFFE) << 16 | 30)); // y = -2
    // The first popup uses up the stored place (30,-2), so the second one falls back to the
    // pointer at (7,9).
    request(sv::helpcontextpopup, 12);
    request(sv::helpcontextpopup, 13);
    ASSERT_EQ(viewer.calls.size(), 2u);
    EXPECT_EQ(viewer.calls[0].x, 30);
    EXPECT_EQ(viewer.calls[0].y, -2);
    EXPECT_EQ(viewer.calls[0].data, 12);
    EXPECT_EQ(viewer.calls[0].file, "/opt/sv/quenby8.chm::/CSHelp.txt");
    EXPECT_EQ(viewer.calls[1].x, 7);
    EXPECT_EQ(viewer.calls[1].y, 9);
}

TEST_F(Helprouting, MixedModeSendsPopupsToTheOldEngineBesideTheHelpFile)
{
    router.HelpType = sv::htMixedMode;
    // A bare file name is looked for in the folder of Helpfile, which turns it into
    // /opt/sv/popups.hlp. Only the popup takes that way; the context request after it still goes
    // to the html viewer.
    router.CHMPopupTopics = "popups.hlp";
    router.Helpfile = "/opt/sv/quenby8.chm";
    request(sv::helpcontextpopup, 5);
    request(sv::helpcontext, 6);
    ASSERT_EQ(viewer.calls.size(), 2u);
    EXPECT_EQ(viewer.calls[0].kind, "winhelp");
    EXPECT_EQ(viewer.calls[0].file, "/opt/sv/popups.hlp");
    EXPECT_EQ(viewer.calls[1].kind, "html");
}

TEST_F(Helprouting, WithoutAViewerRequestsAreLeftForOthersButQuitIsAnswered)
{
    sv::installhelpviewer(nullptr);
    bool callhelp = true;
    EXPECT_TRUE(router.helprequest(sv::helpquit, 0, callhelp));
    EXPECT_FALSE(callhelp);
    // The quit request has just cleared the flag, so it must be set again to show that the context
    // request leaves it alone.
    callhelp = true;
    EXPECT_FALSE(router.helprequest(sv::helpcontext, 1, callhelp));
    EXPECT_TRUE(callhelp);
    EXPECT_FALSE(router.showpopup(1, 1, "text", 0));
}

TEST_F(Helprouting, AnOnHelpHandlerThatTakesTheRequestStopsTheRouter)
{
    // With callhelp cleared, the handler's own answer becomes the result of the request and the
    // viewer is not called.
    router.OnHelp = [](int, int32_t, bool &callhelp) {
        callhelp = false;
        return true;
    };
    EXPECT_TRUE(request(sv::helpcontents, 0));
    EXPECT_TRUE(viewer.calls.empty());
}

TEST_F(Helprouting, ASecondRouterIsRefused)
{
    try {
        // The fixture already holds a router, so this constructor has to throw. Reaching the next
        // line is the failure.
        sv::THelpRouter second;
        FAIL() << "a second router was made";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Multiple instances of THelpRouter are not allowed");
    }
}

TEST_F(Helprouting, GuideTopicsOpenTheGuideAndSwitchBack)
{
    sv::notationguideavailable = true;
    // These functions take no router and find the fixture's one by themselves. Kind 5 gives topic
    // 7000 or 3000 depending on the second argument, and a kind whose topic is 0 opens the
    // contents instead.
    sv::showobjecthelp(5, true);
    sv::showobjecthelp(19, false); // a slur: the guide's contents
    sv::showobjecthelp(5, false);
    sv::showlayoutguide();
    ASSERT_EQ(viewer.calls.size(), 4u);
    const std::pair<int, int32_t> expected[] = {
        {sv::hhhelpcontext, 7000}, {sv::hhdisplaytoc, 0}, {sv::hhhelpcontext, 3000}, {sv::hhhelpcontext, 13000}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(viewer.calls[i].file, "NOTATION.chm");
        EXPECT_EQ(viewer.calls[i].command, expected[i].first) << i;
        EXPECT_EQ(viewer.calls[i].data, expected[i].second) << i;
    }
    // Switching back leaves the bare chm name here, not the full path that SetUp assigned.
    EXPECT_EQ(router.Helpfile, "quenby8.chm");
}

TEST_F(Helprouting, AMissingGuideSaysSoAndOpensNothing)
{
    svtest::Scriptedhooks hooks;
    // The dialog state is shared by the whole program, so it is reset before the test and again
    // after it.
    sv::resetmydialoglib();
    sv::createsuppressedmessages();
    sv::notationguideavailable = false;
    sv::showhelptopic(2000);
    EXPECT_TRUE(viewer.calls.empty());
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "The guide to good notation is not found on your computer.");
    sv::resetmydialoglib();
}

TEST(Objecthelp, KindsMapToGuideTopics)
{
    const std::pair<uint8_t, int32_t> cases[] = {{0, 5000}, {1, 9000}, {3, 10000}, {4, 8000}, {5, 3000},
                                                 {6, 0},    {7, 4000}, {12, 30000}, {14, 14000}, {17, 11000},
                                                 {19, 0},   {21, 17000}, {22, 0},  {28, 0}};
    // The kind is widened to int for the message because a uint8_t would be printed as a
    // character.
    for (auto [kind, topic] : cases) EXPECT_EQ(sv::objecthelptopic(kind, false), topic) << int(kind);
    EXPECT_EQ(sv::objecthelptopic(5, true), 7000);
}

class Hyphenation : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(::testing::TempDir()) / "hyphen";
        std::filesystem::create_directories(folder);
        // Each line is a key, an equals sign and the word with byte B7 at its syllable breaks. The
        // entries are in ascending order, which the lookup needs. The literal is split before
        // "ble" because b is a hex digit and would be read into the escape.
        write({"cat=cat", "dont=don\xb7t", "syl\xb7lable=syl\xb7la\xb7" "ble", "water=wa\xb7ter"});
    }
    void TearDown() override { sv::resethyphenation(); }
    void write(const std::vector<std::string> &lines)
    {
        // Binary mode keeps the line ends exactly as written, and opening the file empties it, so
        // write({}) leaves a list file of no length.
        std::ofstream out(folder / "Hyphen.lib", std::ios::binary);
        for (const std::string &l : lines) out << l << "\r\n";
    }
    std::string dir() const { return folder.string() + "/"; }
    std::filesystem::path folder;
};

TEST_F(Hyphenation, TypedWordsAreCheckedAgainstTheList)
{
    ASSERT_TRUE(sv::loadhyphenation(dir()));
    struct Case {
        std::string typed, result;
        int code;
    };
    // Code 0 means the typed breaks agree with the list, -1 that the list's breaks are returned
    // instead, and 1 that there is no break to give, either because the word is unlisted (zzz) or
    // has one syllable (cat). Listed words come back in lower case.
    const Case cases[] = {
        {"syl-la-ble,", "syl-la-ble,", 0}, {"sy-llable", "syl-la-ble", -1}, {"Don't", "don-t", -1},
        {"zzz", "zzz", 1},                 {"cat", "cat", 1},               {"Wa-ter!", "wa-ter!", 0},
    };
    for (const Case &c : cases) {
        // 9 is none of the expected codes, so a call that failed to set the code would show.
        int code = 9;
        EXPECT_EQ(sv::hyphenate(c.typed, code), c.result) << c.typed;
        EXPECT_EQ(code, c.code) << c.typed;
    }
}

TEST_F(Hyphenation, LoadingReplacesTheListAndAMissingFileKeepsIt)
{
    EXPECT_EQ(sv::lookuphyphenation("water"), "water"); // nothing loaded yet
    ASSERT_TRUE(sv::loadhyphenation(dir()));
    EXPECT_EQ(sv::lookuphyphenation("Water"), "wa-ter");
    EXPECT_FALSE(sv::loadhyphenation(dir() + "missing/"));
    EXPECT_EQ(sv::lookuphyphenation("water"), "wa-ter");
    // An empty file still counts as loaded and replaces the old list, unlike the missing file
    // above.
    write({});
    ASSERT_TRUE(sv::loadhyphenation(dir()));
    EXPECT_EQ(sv::lookuphyphenation("water"), "water");
    EXPECT_EQ(sv::lookuphyphenation(""), "");
}

// Lists saved with any line ends are read line by line.
TEST_F(Hyphenation, EveryKindOfLineEndSeparatesEntries)
{
    for (const char *end : {"\r\n", "\n", "\r"}) {
        {
            // The inner block closes the stream, so the text is on disk before it is loaded. The
            // last entry has no line end after it and must still be read.
            std::ofstream out(folder / "Hyphen.lib", std::ios::binary);
            out << "cat=cat" << end << "syl\xb7lable=syl\xb7la\xb7" "ble" << end << "water=wa\xb7ter";
        }
        ASSERT_TRUE(sv::loadhyphenation(dir()));
        EXPECT_EQ(sv::hyphenationlist().size(), 3u) << int(end[0]);
        EXPECT_EQ(sv::lookuphyphenation("syllable"), "syl-la-ble") << int(end[0]);
        EXPECT_EQ(sv::lookuphyphenation("water"), "wa-ter") << int(end[0]);
    }
}

// A list file that is there but cannot be read leaves no list behind it.
TEST_F(Hyphenation, AnUnreadableListReplacesTheOneHeld)
{
    ASSERT_TRUE(sv::loadhyphenation(dir()));
    ASSERT_EQ(sv::lookuphyphenation("water"), "wa-ter");
    const std::filesystem::path other = folder / "unreadable";
    // A folder bearing the list's name exists but cannot be read as a file, which sets this case
    // apart from a missing file.
    std::filesystem::create_directories(other / "Hyphen.lib");
    EXPECT_FALSE(sv::loadhyphenation(other.string() + "/"));
    EXPECT_TRUE(sv::hyphenationlist().empty());
    EXPECT_EQ(sv::lookuphyphenation("water"), "water");
}

TEST_F(Hyphenation, AnUnsortedListMissesEntries)
{
    // The order is descending, so a search that relies on ascending order looks for apple before
    // cat and does not find it. The word then comes back as typed.
    write({"water=wa\xb7ter", "cat=cat", "apple=ap\xb7ple"});
    ASSERT_TRUE(sv::loadhyphenation(dir()));
    EXPECT_EQ(sv::lookuphyphenation("apple"), "apple");
}

TEST(Versioninfo, TheFixedRecordGivesTextNumberAndFlags)
{
    sv::Tversionblock b;
    // Each 32-bit half holds two 16-bit numbers, the more significant one on top: 5 and 2 here, 0
    // and 14 below, which read together as 5.2.0.14.
    b.fileversionms = 5u << 16 | 2;
    b.fileversionls = 0u << 16 | 14;
    // Three bits are set but only two names come out, with bit 2 listed ahead of bit 1.
    b.flags = 1 | 2 | 0x10;
    const sv::TVerInfoRes info("x", &b);
    EXPECT_EQ(info.fileversiontext(), "5.2.0.14");
    EXPECT_EQ(info.fileversion(), (uint64_t(5) << 48) + (uint64_t(2) << 32) + 14);
    EXPECT_EQ(info.flaglist(), (std::vector<std::string>{"Pre-release", "Debug"}));
}

TEST(Versioninfo, FailuresRaiseTheirOwnErrors)
{
    auto message = [](const sv::Tversionblock *b) {
        try {
            sv::TVerInfoRes info("x", b);
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::string("none");
    };
    // Each block departs from the defaults in one point only, so each message can be traced to one
    // cause.
    sv::Tversionblock unreadable, notranslation, short_;
    unreadable.readable = false;
    notranslation.hastranslation = false;
    short_.fixedlength = 40;
    EXPECT_EQ(message(nullptr), "No Version Info Available.");
    EXPECT_EQ(message(&unreadable), "Cannot obtain version info.");
    EXPECT_EQ(message(&notranslation), "No language info.");
    EXPECT_EQ(message(&short_), "No fixed file info");
    EXPECT_THROW(sv::TVerInfoRes("other"), sv::ENoVerInfoError);
    // The number itself changes with the program, so only its first character is tested:
    // find_first_of gives 0 for a digit and npos for anything else, empty text included.
    EXPECT_EQ(sv::TVerInfoRes(sv::programfilename()).fileversiontext().substr(0, 1).find_first_of("0123456789"), 0u);
}

} // namespace
