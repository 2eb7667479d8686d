/*
 * Covers instruments across a whole score: program numbers and drum map entries carried to later
 * staves of the same name, instrument groups with their text form and lookup, the first clef, and
 * the wording shown for instruments and transpositions. Most tests lay out systems of a Violin and
 * a Cello stave, change one stave, and check which others followed. Group tests go from members to
 * text, from text to signature, and from signature back to a group number. The wording test runs
 * on its own fixture and changes the global language, which it has to put back.
 */
#include "../support/scoretest.h"
#include "operations/instrumentchains.h"
#include "operations/instrumentgroups.h"

#include "documents/readwrite.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
using Instrumentwords = svtest::Scoretest;
} // namespace

using namespace sv;

namespace {

class Instruments : public svtest::ScoreTest {
protected:
    // Systems of two staves named Violin and Cello, `count` of them.
    void chains(int count)
    {
        // Staves are numbered from 1 in pairs: Violin gets the odd numbers and Cello the even
        // ones, so with three systems the Violin chain is 1, 3, 5.
        for (int i = 0; i < count; ++i) {
            Tstaverecord &a = addstave(true);
            a.sname = "Violin";
            a.midiU = 41;
            Tstaverecord &b = addstave();
            b.sname = "Cello";
            b.midiU = 43;
        }
    }
    void patch(int s, int x, int instrument)
    {
        add(*score.staves[s], okpatch, x).patch.cpatch1 = instrument;
    }
    std::vector<int> upper()
    {
        std::vector<int> v;
        for (int s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->midiU);
        return v;
    }
    // Members are stored from index 1, and entries not given stay zero. The three values of a
    // member are instrument, shift and volume.
    static Tstavegroup group(const std::string &name, std::vector<Tgroupmember> members)
    {
        Tstavegroup g{};
        g.name = name;
        for (std::size_t i = 0; i < members.size(); ++i) g.members[int(i + 1)] = members[i];
        return g;
    }
};

} // namespace

TEST_F(Instruments, PatchChangesCarryAlongTheChain)
{
    chains(3);
    score.staves[3]->midiU = 1;  // overwritten by what the first violin stave leaves
    score.staves[5]->midiU = 1;
    // 0x100 + 69 is 325, whose low byte is 69.
    patch(3, 400, 0x100 + 69); // only the low byte counts
    score.staves[2]->midiD = 7;
    propagatepatchchanges(score, 1);
    // Stave 3 starts with the 41 that stave 1 leaves. The patch change inside stave 3 shows only
    // in what the next Violin stave, number 5, starts with.
    EXPECT_EQ(upper(), (std::vector<int>{41, 43, 41, 43, 69, 43}));
    EXPECT_EQ(score.staves[2]->midiD, 7);
    // The Cello chain has no patch change, so running it must alter nothing, including the Violin
    // staves between.
    propagatepatchchanges(score, 2);
    EXPECT_EQ(upper(), (std::vector<int>{41, 43, 41, 43, 69, 43}));
}

TEST_F(Instruments, AChainStopsWhereItsNameDropsOut)
{
    chains(4);
    // Only staves 1 and 7 are still called Violin, with two systems between them that lack the
    // name.
    score.staves[3]->sname = score.staves[5]->sname = "Viola";
    score.staves[3]->midiU = score.staves[5]->midiU = score.staves[7]->midiU = 1;
    patch(1, 400, 74);
    propagatepatchchanges(score, 1);
    EXPECT_EQ(score.staves[7]->midiU, 74) << "a system without the name is passed over";
    // Now no later stave shares the name of stave 1, so its 74 has nowhere to go.
    score.staves[7]->sname = "Viola";
    score.staves[7]->midiU = 1;
    propagatepatchchanges(score, 1);
    EXPECT_EQ(score.staves[3]->midiU, 1) << "not of the chain";
    EXPECT_EQ(score.staves[7]->midiU, 1) << "the chain ended at its last stave";
}

TEST_F(Instruments, PercussionEntriesAlongTheName)
{
    chains(3);
    score.staves[4]->sname = "cello";
    // The result counts the staves written. Position -5 is the lowest column of the map, index 0.
    EXPECT_EQ(copypercussionentry(score, 2, 6, 3, -5, 38), 1);
    EXPECT_EQ(score.staves[6]->percmap[3][0], 38);
    EXPECT_EQ(score.staves[2]->percmap[3][0], 0) << "s itself is left alone";
    EXPECT_EQ(score.staves[4]->percmap[3][0], 0) << "names match exactly";
    // Stave 6 lies past the limit of 5, and stave 4 differs in case, so nothing is written.
    EXPECT_EQ(copypercussionentry(score, 2, 5, 3, 7, 40), 0) << "up to the last stave given";

    Tstaverecord &st = *score.staves[6];
    addnote(st, 100, -5).note.head = 3;
    addnote(st, 200, 0).note.head = 3;
    add(st, oknote, 300).note.rest = true;
    // This note, head 3 at position -5, hits the cell filled above. The second has the same head
    // but position 0, whose cell is empty, and the third is a rest.
    EXPECT_TRUE(hasdrummapentry(score, 6, 1));
    EXPECT_FALSE(hasdrummapentry(score, 6, 2));
    EXPECT_FALSE(hasdrummapentry(score, 6, 3));
    st.stype = 1;
    EXPECT_TRUE(hasdrummapentry(score, 6, 2)) << "a percussion stave has them all";
}

TEST_F(Instruments, GroupTextsAndSignatures)
{
    score.stavegroups[130] = group("Strings", {{49, 0, 100}, {41, -1, 80}});
    // The literals are split after each \xA6 because a hex escape would otherwise swallow the
    // digits that follow it.
    EXPECT_EQ(groupdatatext(score.stavegroups[130]), "Strings\xA6" "49,0,100\xA6" "41,-1,80");
    EXPECT_EQ(groupdatatext(group("Empty", {})), "Empty");
    // A member with instrument 0 is skipped without ending the list.
    EXPECT_EQ(groupdatatext(group("Gap", {{0, 0, 100}, {41, 2, 90}})), "Gap\xA6" "41,2,90");
    // The signature is what remains after the name and the first member, so a group with a single
    // member has an empty one.
    EXPECT_EQ(groupsignature("Strings\xA6" "49,0,100\xA6" "41,-1,80"), "41,-1,80");
    EXPECT_EQ(groupsignature("Solo\xA6" "49,0,100"), "");
    // Runs of separators count as one, and leading ones are ignored.
    EXPECT_EQ(groupsignature("\xA6\xA6Solo\xA6\xA6" "49,0,100\xA6" "41,-1,80"), "41,-1,80");

    // Free numbers have an empty signature, so a one-member text finds the
    // first of them; a differing name and first member still match.
    score.stavegroups[131] = group("Brass", {{57, 0, 100}, {58, 0, 90}, {61, 0, 90}});
    EXPECT_EQ(findgroupbydata(score, "Other\xA6" "1,0,100\xA6" "41,-1,80"), 130);
    EXPECT_EQ(findgroupbydata(score, "Brass\xA6" "57,0,100\xA6" "58,0,90\xA6" "61,0,90"), 131);
    EXPECT_EQ(findgroupbydata(score, "Solo\xA6" "49,0,100"), 132);
    EXPECT_EQ(findgroupbydata(score, "Brass\xA6" "57,0,100\xA6" "58,0,91"), 0);

    EXPECT_EQ(firstfreegroup(score), 132);
    // Setting the name alone is enough to mark a number as taken; these groups need no members.
    for (int g = 130; g <= 255; ++g) score.stavegroups[g].name = "G" + std::to_string(g);
    EXPECT_EQ(firstfreegroup(score), 0) << "a full table gives no number";
}

TEST_F(Instruments, TheScoreFileCarriesTheGroupTextByteForByte)
{
    score.stavegroups[130] = group("Strings", {{49, 0, 100}, {41, -1, 80}});
    score.stavegroups[140] = group("Unused", {{1, 0, 100}});
    Tstaverecord &st = addstave();
    // The stave's reference to 130 is what gets that group saved. Nothing uses 140, so its text
    // must be absent.
    st.midiU = 130;
    QTemporaryDir dir;
    const std::string name = dir.filePath("groups.svq").toStdString();
    writepreparedscorefile(score, name, Tsavescope::whole(score));
    QFile f(QString::fromStdString(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains(QByteArray("Strings\xA6" "49,0,100\xA6" "41,-1,80")));
    EXPECT_FALSE(bytes.contains("Unused"));
    EXPECT_FALSE(bytes.contains("\xC2\xA6")) << "written in code page 1252, not UTF-8";
}

TEST_F(Instruments, FirstClefRecord)
{
    Tstaverecord &st = addstave();
    // Without a clef on the stave all five bytes are zero.
    EXPECT_EQ(firstclefrecord(score, 1), (std::array<uint8_t, 5>{}));
    addnote(st, 50, 0);
    Tobjectrecord &c = add(st, okclef, 100);
    c.clef = {1, 2, false, true, 9};
    add(st, okclef, 200).clef.clef = 2;
    // The flags come out as 0 and 1, and the later clef at 200 has no influence.
    EXPECT_EQ(firstclefrecord(score, 1), (std::array<uint8_t, 5>{1, 2, 0, 1, 9}));
}

namespace {

TEST_F(Instrumentwords, CaptionsLookupsOrderAndTranspositionWording)
{
    resetscore(doc, session);
    EXPECT_EQ(instrumentcaption(score, 0), "(Not allocated)");
    EXPECT_EQ(instrumentcaption(score, 1), "Acoustic Grand Piano");
    EXPECT_EQ(instrumentcaption(score, 129), "Silence");
    EXPECT_EQ(instrumentcaption(score, 200), " group");
    // Case is ignored, but the whole name has to match: "Piano" alone finds nothing.
    EXPECT_EQ(instrumentbyname("acoustic GRAND piano"), 1);
    EXPECT_EQ(instrumentbyname("Piano"), 0);
    score.stavegroups[140].name = "Organ stops";
    EXPECT_EQ(groupbyname(score, "organ STOPS"), 140);
    EXPECT_EQ(groupbyname(score, "Organ"), 0);

    Tstavegroup g{};
    g.members[1] = {0, 0, 0};
    g.members[2] = {20, 12, 80};
    g.members[3] = {20, -12, 50};
    g.members[4] = {10, 12, 90};
    g.members[5] = {5, 12, 90};
    sortgroupmembers(g);
    // The shift of -12 comes before 12, and within 12 the instruments run 5, 10, 20. The empty
    // entry goes last, although its shift of 0 would place it between them.
    const int expected[5][3] = {{20, -12, 50}, {5, 12, 90}, {10, 12, 90}, {20, 12, 80}, {0, 0, 0}};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(g.members[i].instrument, expected[i - 1][0]) << i;
        EXPECT_EQ(g.members[i].shift, expected[i - 1][1]) << i;
        EXPECT_EQ(g.members[i].volume, expected[i - 1][2]) << i;
    }

    const std::pair<int, const char *> words[] = {{0, "at pitch"},           {1, "1 semitone higher"},
                                                  {-1, "1 semitone lower"},  {12, "an octave higher"},
                                                  {-24, "two octaves lower"}, {-7, "7 semitones lower"}};
    for (const auto &[n, text] : words) EXPECT_EQ(transpositionwording(n), text) << n;
    language = 1;
    EXPECT_EQ(transpositionwording(-7), "7 half steps lower");
    // The language is global, so leaving it at 1 would change the wording seen by later tests.
    language = 0;
    resetscore(doc, session);
}

} // namespace
