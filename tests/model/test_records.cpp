/*
 * Checks the records a score is made of: objects, the object slots of a stave, the table of
 * staves, short strings and the state after a reset. Many tests first fill a record with junk or
 * old contents, run the initialiser and then compare raw bytes, so a field left unwritten shows
 * up. The slot tests compare each slot with a cleared model, through const references where
 * reading must not claim storage. The fixture resets document and session before and after each
 * test, so no staves carry over.
 */
#include "../support/scoretest.h"
#include "model/common.h"
#include "model/session.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <utility>

#include <cstring>

namespace {

using namespace sv;

// Bytes of an object other than `sy` and `typ` that are not zero.
int nonzerobytesbesideskindandsymbol(const Tobjectrecord &o)
{
    // The bytes are copied raw, padding included, so junk left anywhere in the object is counted;
    // plain assignment need not carry padding.
    Tobjectrecord copy;
    std::memcpy(static_cast<void *>(&copy), &o, sizeof o);
    copy.sy = 0;
    copy.typ = Tobjectkind{};
    const auto *b = reinterpret_cast<const unsigned char *>(&copy);
    int n = 0;
    for (size_t i = 0; i < sizeof copy; ++i) n += b[i] != 0;
    return n;
}

class Records : public svtest::Scoretest {
protected:
    void SetUp() override { resetscore(doc, session); }
    void TearDown() override { resetscore(doc, session); }
};

TEST_F(Records, InitObjectRecordIsNothingWithoutSymbolAndOtherwiseZero)
{
    Tobjectrecord o;
    // Filling with a non-zero pattern first makes any byte the initialiser skips show up in the
    // count below.
    std::memset(static_cast<void *>(&o), 0xA5, sizeof o);
    initobjectrecord(o);
    EXPECT_EQ(o.typ, oknothing);
    EXPECT_EQ(o.sy, 254);
    EXPECT_EQ(nonzerobytesbesideskindandsymbol(o), 0);
}

TEST_F(Records, EveryKindStartsFromItsDefaults)
{
    for (int k = 0; k < objectkindcount; ++k) {
        Tobjectrecord o;
        std::memset(static_cast<void *>(&o), 0x5A, sizeof o);
        initobjectkind(o, static_cast<uint8_t>(k));
        EXPECT_EQ(o.typ, k);
        EXPECT_EQ(o.sy, nosymbol) << k;
        Tobjectrecord expected;
        // The expected record is a blank one plus the few defaults that are not zero for this
        // kind. The whole record is compared by bytes, so a new default in initobjectkind also
        // needs a case in this switch.
        initobjectrecord(expected);
        expected.typ = static_cast<Tobjectkind>(k);
        switch (k) {
        case oknote: expected.note.d = 3; break;
        case okhairpin: expected.hairpin.deep = 1; expected.hairpin.hvol = 127; break;
        case okcurve: expected.curve.cgrad = 90; break;
        case okpatch: expected.patch.cpatch1 = -1; expected.patch.cpatch2 = -1; break;
        default: break;
        }
        EXPECT_EQ(std::memcmp(&o, &expected, sizeof o), 0) << "kind " << k << " " << kindfacts[k].longname;
    }
    Tobjectrecord n;
    initobjectkind(n, oknote);
    EXPECT_EQ(n.note.d, 3);
    EXPECT_EQ(n.note.p, 0);
    Tobjectrecord h;
    initobjectkind(h, okhairpin);
    EXPECT_EQ(h.hairpin.hwid, 0);
    EXPECT_EQ(h.hairpin.hvol, 127);
}

TEST_F(Records, KindNamesFollowTheKindCodes)
{
    // The table is indexed by kind code, so these samples from across it fail if its rows slip out
    // of step with the codes.
    EXPECT_STREQ(kindfacts[okclef].keyword, "clef");
    EXPECT_STREQ(kindfacts[okfulltext].keyword, "ltext");
    EXPECT_STREQ(kindfacts[okothersym].keyword, "newsym");
    EXPECT_STREQ(kindfacts[oksymbol].shortname, "~~~");
    EXPECT_STREQ(kindfacts[okarpeggiando].shortname, "Other");
    EXPECT_STREQ(kindfacts[okother].longname, "oooooo");
    EXPECT_STREQ(kindfacts[okpatch].longname, "Patch change");
    EXPECT_STREQ(kindfacts[okhairpinend].longname, "Hairpin end");
}

TEST_F(Records, InitStaveRecordClearsAndPreparesObjectSlots)
{
    auto r = std::make_unique<Tstaverecord>();
    // Only the plain fields are overwritten raw. The slots are filled one by one through their own
    // access, which claims them, so initstaverecord has to bring used() back to 0 as well as clear
    // the contents.
    std::memset(static_cast<void *>(static_cast<Tstavefields *>(r.get())), 0x33, sizeof(Tstavefields));
    for (int k = 0; k < objectslots; ++k) std::memset(static_cast<void *>(&r->objects[k]), 0x33, sizeof(Tobjectrecord));
    initstaverecord(*r);
    EXPECT_EQ(r->objects.used(), 0);
    EXPECT_TRUE(r->sname.empty());
    EXPECT_EQ(r->nobj, 0);
    EXPECT_EQ(r->sy, 0);
    EXPECT_EQ(r->lines, 0);
    // ptrack accepts negative indices, so an element on either side of zero is checked.
    EXPECT_EQ(r->ptrack[-4], 0);
    EXPECT_EQ(r->ptrack[4], 0);
    EXPECT_TRUE(r->chordobjectset.none());
    EXPECT_EQ(r->playvalue, 0.0);
    for (int k = 1; k <= 250; ++k) {
        EXPECT_EQ(r->objects[k].typ, oknothing) << k;
        EXPECT_EQ(r->objects[k].sy, 254) << k;
    }
    // Slots 0 and 251 lie outside the usable range 1 to 250 and read as all zero, not as a blank
    // object with symbol 254.
    EXPECT_EQ(r->objects[0].typ, 0);
    EXPECT_EQ(r->objects[0].sy, 0);
    EXPECT_EQ(r->objects[251].typ, 0);
    EXPECT_EQ(r->objects[251].sy, 0);
}

TEST_F(Records, ObjectSlotsHoldWhatIsWrittenAndReadTheRestCleared)
{
    // The model of an unwritten slot: a blank object for 1 to 250, plain zero bytes for the slots
    // at either end. Clearing the bytes first keeps padding equal for the memcmp below.
    auto cleared = [](int k) {
        Tobjectrecord o;
        std::memset(static_cast<void *>(&o), 0, sizeof o);
        if (k >= 1 && k <= maxobjects) initobjectrecord(o);
        return o;
    };
    auto same = [](const Tobjectrecord &a, const Tobjectrecord &b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Which slots a stave writes, and the stave it is copied over.
    struct Case {
        std::vector<int> written;
        std::vector<int> over;
    };
    // The second list gives the target old contents of another length. For {1} over {3, 200} the
    // target starts with used() at 201 and has to end at 2, with slots 3 and 200 reading cleared.
    const Case cases[] = {
        {{}, {}}, {{0}, {}}, {{1}, {3, 200}}, {{7, 8}, {}}, {{250, 3}, {9}}, {{251}, {}}, {{9}, {251, 1}},
    };
    for (const Case &c : cases) {
        Tstaverecord r{}, target{};
        for (int k : c.over) target.objects[k].x = int16_t(1000 + k);
        // Reads go through a const reference because the non-const access claims the slot it
        // returns and would raise used().
        const Tstaverecord &view = r;
        for (int k = 0; k < objectslots; ++k) ASSERT_TRUE(same(view.objects[k], cleared(k))) << k;
        EXPECT_EQ(r.objects.used(), 0) << "reading claims nothing";
        std::vector<Tobjectrecord *> at;
        for (int k : c.written) {
            r.objects[k].x = int16_t(k + 1);
            // The addresses are kept to show that claiming further slots, in whatever order, does
            // not move an object already handed out.
            at.push_back(&r.objects[k]);
        }
        // used() is one past the highest slot written, not the number written: slots 250 and 3
        // give 251.
        const int used = c.written.empty() ? 0 : *std::max_element(c.written.begin(), c.written.end()) + 1;
        EXPECT_EQ(r.objects.used(), used);
        for (size_t i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(at[i], &r.objects[c.written[i]]) << "a slot stays where it was written";
        target = r;
        const Tstaverecord copy(r);
        // Assignment, copy construction and the untouched source must all agree, gaps between
        // written slots included.
        for (const Tstaverecord *t : {&std::as_const(target), &copy, &view}) {
            EXPECT_EQ(t->objects.used(), used);
            for (int k = 0; k < objectslots; ++k) {
                Tobjectrecord want = cleared(k);
                if (std::find(c.written.begin(), c.written.end(), k) != c.written.end()) want.x = int16_t(k + 1);
                EXPECT_TRUE(same(t->objects[k], want)) << k;
            }
        }
        target.objects.clearfrom(0);
        EXPECT_EQ(target.objects.used(), 0);
        for (int k = 0; k < objectslots; ++k) EXPECT_TRUE(same(std::as_const(target).objects[k], cleared(k))) << k;
    }
    // Storage made ready ahead claims nothing, and later claims past it
    // leave the objects already written where they are.
    Tstaverecord r{};
    r.objects.reserve(20);
    EXPECT_EQ(r.objects.used(), 0);
    Tobjectrecord *third = &r.objects[3];
    third->x = 3;
    r.objects[19].x = 19;
    // The last slot is 251, far past the 20 reserved, so storage has to grow here while the
    // pointer to slot 3 stays valid.
    r.objects[objectslots - 1].x = 251;
    EXPECT_EQ(third, &r.objects[3]);
    EXPECT_EQ(r.objects.used(), objectslots);
    for (int k = 0; k < objectslots; ++k) {
        Tobjectrecord want = cleared(k);
        if (k == 3 || k == 19 || k == objectslots - 1) want.x = int16_t(k);
        EXPECT_TRUE(same(std::as_const(r).objects[k], want)) << k;
    }
    // An index past the last slot throws instead of growing the storage.
    EXPECT_THROW(r.objects[objectslots].x = 1, std::out_of_range);
}

// Settling after a rewrite: slots the rewrite wrote keep what it wrote,
// every other slot reads cleared, and used() ends past the last written.
TEST_F(Records, SettlingKeepsTheSlotsWrittenAndClearsTheRest)
{
    auto same = [](const Tobjectrecord &a, const Tobjectrecord &b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    struct Case {
        std::vector<int> before; // slots holding objects of the old contents
        std::vector<int> written;
    };
    // With {5, 60} before and 1 to 4 written, used() falls from 61 to 5. With {3, 200} before and
    // {3, 201, 251} written, slot 200 lies below the new end and still has to be cleared.
    const Case cases[] = {
        {{1, 2, 3}, {}},        {{1, 2, 3}, {2}},         {{5, 60}, {1, 2, 3, 4}},
        {{0, 251}, {0}},        {{}, {7, 100}},           {{3, 200}, {3, 201, 251}},
    };
    for (const Case &c : cases) {
        Tstaverecord r{};
        // Old contents get negative values and new ones positive: slot 3 holds -4 before and 4
        // after, so a leftover cannot pass for a rewrite.
        for (int k : c.before) r.objects[k].x = int16_t(-1 - k);
        Tobjectset written;
        for (int k : c.written) {
            r.objects[k].x = int16_t(k + 1);
            // The set is the only record of what the rewrite touched; settle clears a slot missing
            // from it even if that slot holds data.
            written.set(size_t(k));
        }
        r.objects.settle(written);
        const int used = c.written.empty() ? 0 : *std::max_element(c.written.begin(), c.written.end()) + 1;
        EXPECT_EQ(r.objects.used(), used);
        const Tstaverecord &view = r;
        for (int k = 0; k < objectslots; ++k) {
            Tobjectrecord want = Tobjectslots::cleared(k);
            if (written[size_t(k)]) want.x = int16_t(k + 1);
            EXPECT_TRUE(same(view.objects[k], want)) << k;
        }
        // A copy carries the written slots only.
        const Tstaverecord copy(r);
        for (int k = 0; k < objectslots; ++k) EXPECT_TRUE(same(copy.objects[k], view.objects[k])) << k;
    }
}

TEST_F(Records, NewStaveFollowsThePipeOption)
{
    auto r = newstaverecord();
    // The numbers are sy, minx, maxx and pagen, in that order.
    initnewstave(score, *r, 120, 30, 700, 2);
    EXPECT_EQ(r->sy, 120);
    EXPECT_EQ(r->minx, 30);
    EXPECT_EQ(r->maxx, 700);
    EXPECT_EQ(r->pagen, 2);
    EXPECT_EQ(r->lines, 5);
    EXPECT_EQ(r->xpose, 0);
    EXPECT_EQ(r->impliedkeysig, 0);
    // The option is read when the stave is initialised, and it turns the zero xpose and
    // impliedkeysig into 1 and 2.
    score.scoreoptions.spin = 1;
    auto p = newstaverecord();
    initnewstave(score, *p, 0, 0, 0, 1);
    EXPECT_EQ(p->xpose, 1);
    EXPECT_EQ(p->impliedkeysig, 2);
}

TEST_F(Records, StaveTableInsertsAndRemovesByPosition)
{
    // Stave zero sits in the table but is not counted; ordinary staves are numbered from 1.
    ASSERT_NE(createstavezero(score), nullptr);
    EXPECT_TRUE(score.staves[0]->invisible);
    EXPECT_EQ(score.stavecount, 0);
    for (int i = 1; i <= 3; ++i) appendstave(score)->sname = std::string(1, static_cast<char>('A' + i - 1));
    ASSERT_EQ(score.stavecount, 3);
    // Inserting at 2 moves the later staves up by one, so A B C becomes A X B C.
    ASSERT_NE(insertstaverecord(score, 2), nullptr);
    score.staves[2]->sname = "X";
    ASSERT_EQ(score.stavecount, 4);
    EXPECT_EQ(score.staves[1]->sname, "A");
    EXPECT_EQ(score.staves[2]->sname, "X");
    EXPECT_EQ(score.staves[3]->sname, "B");
    EXPECT_EQ(score.staves[4]->sname, "C");
    // With four staves, position 6 would leave a gap, and position 0 belongs to stave zero; both
    // are refused.
    EXPECT_EQ(insertstaverecord(score, 6), nullptr);
    EXPECT_EQ(insertstaverecord(score, 0), nullptr);

    // Removal closes the gap, leaving X B C, and the place freed at the end has to become null.
    EXPECT_TRUE(removestaverecord(score, 1));
    EXPECT_EQ(score.stavecount, 3);
    EXPECT_EQ(score.staves[1]->sname, "X");
    EXPECT_EQ(score.staves[3]->sname, "C");
    EXPECT_EQ(score.staves[4], nullptr);
    EXPECT_FALSE(removestaverecord(score, 4));
    EXPECT_FALSE(removestaverecord(score, 0));
    EXPECT_TRUE(isstave(score, 3));
    EXPECT_FALSE(isstave(score, 4));
    EXPECT_FALSE(isstave(score, 0));

    // Stave zero is freed too, so it must be created again before anything relies on it.
    freestaves(score);
    EXPECT_EQ(score.stavecount, 0);
    EXPECT_EQ(score.staves[0], nullptr);
    EXPECT_EQ(score.staves[1], nullptr);
}

TEST_F(Records, StaveTableHoldsTenThousandStaves)
{
    for (int i = 0; i < maxstaves; ++i) ASSERT_NE(appendstave(score), nullptr) << i;
    EXPECT_EQ(score.stavecount, 10000);
    // A full table refuses both appending and inserting by returning null, and the count stays as
    // it was. Removing one stave makes room for one more.
    EXPECT_EQ(appendstave(score), nullptr);
    EXPECT_EQ(insertstaverecord(score, 5), nullptr);
    EXPECT_EQ(score.stavecount, 10000);
    EXPECT_TRUE(removestaverecord(score, 10000));
    EXPECT_NE(appendstave(score), nullptr);
}

TEST_F(Records, ShortStringsCutAtTheirLength)
{
    Tobjectrecord o;
    initobjectkind(o, oktext);
    // This text holds ten characters, so the fifteen letters are cut after "j" without an error.
    o.text.text = "abcdefghijklmno";
    EXPECT_EQ(o.text.text.size(), 10u);
    EXPECT_EQ(o.text.text, "abcdefghij");
    o.text.text = "ab";
    EXPECT_EQ(std::string(o.text.text), "ab");
    EXPECT_EQ(o.text.text.chars[2], 0);   // the rest is cleared
    sstring<255> name;
    name = std::string(300, 'x');
    EXPECT_EQ(name.size(), 255u);
    o.text.text = name;                   // a longer short text is cut too
    EXPECT_EQ(o.text.text, std::string(10, 'x'));
}

TEST_F(Records, ScoreStateResetsToItsInitialValues)
{
    // Staves, session, options, groups and scale are each moved away from their initial values, so
    // a part the reset forgets is noticed.
    appendstave(score);
    session.currentstave = 1;
    session.selection.resize(10);
    session.selectioncount = 3;
    score.scoreoptions.tempo = 60;
    score.stavegroups[130].name = "Brass";
    score.stavegroups[255].members[5].instrument = 9;
    setstavescale(score, 0.25);
    resetscore(doc, session);
    EXPECT_EQ(score.stavecount, 0);
    EXPECT_EQ(score.staves[1], nullptr);
    EXPECT_EQ(session.currentstave, 0);
    EXPECT_EQ(session.selectioncount, 0);
    // -1 stands for no focused object, since 0 is itself a slot number.
    EXPECT_EQ(session.focusobject, -1);
    EXPECT_TRUE(score.stavegroups[130].name.empty());
    EXPECT_EQ(score.stavegroups[255].members[5].instrument, 0);
    const Tscoreoptions &o = score.scoreoptions;
    EXPECT_EQ(o.tempo, 120);
    EXPECT_EQ(o.pulse, 3);
    EXPECT_EQ(o.spacing, 3);
    EXPECT_EQ(o.barnumfreq, 5);
    EXPECT_EQ(o.startpage, 1);
    EXPECT_EQ(o.fullbarrest, 1);
    EXPECT_EQ(o.lsg, 30);
    EXPECT_EQ(o.pnpos, 4);
    EXPECT_EQ(o.proximity, 5);
    EXPECT_EQ(o.neaten1, 1);
    EXPECT_EQ(o.defss, 0);
    EXPECT_DOUBLE_EQ(score.stavescale, 0.3);
}

TEST_F(Records, PixelsPerInchFollowsTheStaveScale)
{
    // The two values are inversely related with a product of 32: 32 / 0.3 is about 106.6667 and 32
    // / 0.25 is exactly 128.
    setstavescale(score, 0.3);
    EXPECT_NEAR(score.pixelsperinch, 106.6667, 1e-3);
    setstavescale(score, 0.25);
    EXPECT_DOUBLE_EQ(score.pixelsperinch, 128.0);
}

} // namespace
