/*
 * Checks the result codes and report sentences that come from comparing stave names between the
 * systems of a score. A test writes a small score as lists of names, runs the check over it and
 * looks for exact lines in the report, so a change of wording fails here just as a change of logic
 * does. The helpers share the score of the base fixture. A test that needs a second score has to
 * reset it and create stave 0 again before it adds staves.
 */
#include "model/stavenamecheck.h"

#include "services/terminology.h"
#include "scorebuilder.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace sv;

namespace {

class Stavenamecheck : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetterminology();
    }
    // Systems as lists of names; "+" after a name braces it to the next.
    void systems(const std::vector<std::vector<std::string>> &list)
    {
        for (const auto &system : list)
            for (size_t i = 0; i < system.size(); ++i) {
                // True for each stave except the last of its list: {"Violin", "Cello"} passes
                // true, then false, and the false closes the system.
                Tstaverecord &st = addstave(i + 1 < system.size());
                std::string name = system[i];
                // An empty string stands for an unnamed stave and must be kept from back(), which
                // is undefined on it. "Piano+" is stored as "Piano" with the brace set.
                if (!name.empty() && name.back() == '+') {
                    name.pop_back();
                    st.brace = true;
                }
                st.sname = name;
            }
    }
    static bool holds(const std::vector<std::string> &report, const std::string &line)
    {
        return std::find(report.begin(), report.end(), line) != report.end();
    }
    // Covers stave 1 to the last one and drops the three size results; a test that wants those
    // calls checkstavenames itself.
    int check(std::vector<std::string> &report)
    {
        int32_t largest = 0, smallest = 0, first = 0;
        return checkstavenames(score, 1, uint16_t(score.stavecount), report, largest, smallest, first);
    }
};

TEST_F(Stavenamecheck, EachResultGivesItsReport)
{
    struct Case {
        std::vector<std::vector<std::string>> systems;
        int result;
        std::string line;
    };
    // Repeated names give 16 when unbraced but -2 when a brace connects them. A later system that
    // is smaller gives 0, while a first system that is smaller gives 32.
    const Case cases[] = {
        {{{"Violin", "Cello"}, {"Violin", "Cello"}}, -1,
         "No problems. All systems are the same size and all the staves are in the correct order. Perfect!"},
        {{{"Violin", "Cello"}, {"Violin"}}, 0,
         "No problems. While systems are differing sizes, system 1 contains all parts and all stave names are "
         "recognised. Clear to proceed!"},
        {{{"Violin", ""}, {"Violin", "Stave 2"}}, 1, "WARNING: Some or all staves have not been named."},
        {{{"Violin", "Cello"}, {"Cello", "Violin"}}, 2,
         "WARNING. Staves are not in the same order in each system. But there is enough information to proceed if "
         "you wish."},
        {{{"Violin", "Viola", "Violin"}}, 16,
         "Problem. There are duplicate stave names in at least one system. Details follow. DO NOT extract parts."},
        {{{"Violin"}, {"Violin", "Cello"}}, 32,
         "Before part extraction you MUST add to the first system the staves which are used in all the later "
         "systems."},
        {{{"Piano+", "Piano"}}, -2,
         "WARNING: stave name \"Piano\" is repeated on 2 occurrences but refers in each case to connected staves."},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        systems(c.systems);
        std::vector<std::string> report;
        EXPECT_EQ(check(report), c.result) << c.line;
        EXPECT_TRUE(holds(report, c.line)) << c.line;
        // A first system short of staves is not looked into further.
        ASSERT_FALSE(report.empty());
        // Compares two truth values, so the list of names must open the report for each result but
        // 32, and must not open it for 32.
        EXPECT_EQ(report.front() == "The stave names used are: ", c.result != 32) << c.line;
    }
}

TEST_F(Stavenamecheck, DuplicatesAreDetailedAndDefaultNamesGoIntoTheScore)
{
    systems({{"Violin", "Viola", "Violin"}});
    std::vector<std::string> report;
    EXPECT_EQ(check(report), 16);
    EXPECT_TRUE(holds(report, "ERROR: repeated name in unbraced stave at stave 3:Violin"));

    resetscore(doc, session);
    createstavezero(score);
    links.modified.clear();
    // A name of blanks counts as no name. It is the third stave, so it becomes "Stave 3", and the
    // change has to mark the score as modified once.
    systems({{"Flute", "Oboe", "  "}});
    check(report);
    EXPECT_EQ(score.staves[3]->sname.str(), "Stave 3");
    EXPECT_EQ(links.modified, std::vector<bool>{true});
}

TEST_F(Stavenamecheck, LaterSystemsAreMatchedWithoutRegardToCase)
{
    systems({{"Violin", "Cello"}, {"VIOLIN", "Bassoon"}});
    std::vector<std::string> report;
    int32_t largest = 0, smallest = 0, first = 0;
    checkstavenames(score, 1, 4, report, largest, smallest, first);
    EXPECT_TRUE(holds(report, "WARNING: Stave 4 (named \"Bassoon\") does not appear as a Stave name in the first "
                              "system."));
    // Stave 3, "VIOLIN", matches "Violin" of the first system, so no line may mention it; stave 4
    // has no match there.
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [](const std::string &l) { return l.find("VIOLIN") != std::string::npos; }),
              0);
    EXPECT_EQ(largest, 2);
    EXPECT_EQ(smallest, 2);
    EXPECT_EQ(first, 2);
}

TEST_F(Stavenamecheck, FileNameCharactersAreListedInCodeOrder)
{
    systems({{"Violin 1/2", "Cello: solo?"}});
    Tcharset chars;
    std::vector<std::string> report;
    checkstavenamechars(score, 2, &report, chars);
    EXPECT_EQ(chars.count(), 3u);
    ASSERT_GE(report.size(), 7u);
    EXPECT_EQ(report[0], "ILLEGAL CHARACTER WARNING");
    // The codes are 47, 58 and 63. The lines before and after these three are heading and advice,
    // hence the size check above.
    EXPECT_EQ((std::vector<std::string>{report[3], report[4], report[5]}),
              (std::vector<std::string>{"  /", "  :", "  ?"}));
    EXPECT_EQ(report.back(), "If you wish to avoid this then change the stave name(s)");
    report.clear();
    resetscore(doc, session);
    createstavezero(score);
    systems({{"Violin"}});
    // The set still holds the three characters of the first call, so none() also proves that the
    // call empties it before filling it.
    checkstavenamechars(score, 1, &report, chars);
    EXPECT_TRUE(chars.none());
    EXPECT_TRUE(report.empty());
}

} // namespace
