/*
 * Builds small scores object by object, runs the tidying of stave openings on them and checks
 * where clef, key signature, time signature and the music after them end up. The fixture sets the
 * presets and plate width that the expected distances rest on. Some tests tidy whole systems,
 * others call the steps for a single stave. Objects are read back by number, so the order in which
 * a test adds them matters to its checks.
 */
#include "layout/objectextents.h"
#include "layout/spacinggaps.h"
#include "layout/systemstarts.h"
#include "model/presets.h"
#include "../model/scorebuilder.h"

#include <map>

namespace {

using namespace sv;

class Systemstarts : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.platewidth = 1000;
    }
    // Edges rather than stored x positions are compared: the gap between neighbours is left(s, k)
    // - right(s, k - 1).
    int32_t left(uint16_t s, int k) { return objectleftx(score, s, k, true, false); }
    int32_t right(uint16_t s, int k) { return objectrightx(score, s, k, true); }
};

TEST_F(Systemstarts, OpeningSpacedAndMusicMovedUp)
{
    // A sparse two-stave system: the broadest gaps.
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    for (Tstaverecord *r : {&a, &b}) {
        add(*r, okclef, 45, r->sy);
        add(*r, okkeysig, 110, r->sy).keysig.ks = 2;
        Tobjectrecord &t = add(*r, oktimesig, 170, r->sy);
        t.timesig.top = 3;
        t.timesig.bot = 4;
        addnote(*r, 320, 0);
    }
    // The barline and second note go on the top stave alone, as its objects 5 and 6; the lower
    // stave ends at object 4.
    add(a, okbarline, 600, a.sy);
    addnote(a, 700, 1);
    ASSERT_LE(systemfullness(score, session, 1), 0.4);
    // Stave 2 is the lower stave of the system, yet both staves are checked below: naming one
    // stave tidies its whole system.
    EXPECT_EQ(tidystavestarts(doc, session, 2, 2), 1);

    for (uint16_t s : {1, 2}) {
        EXPECT_EQ(score.staves[s]->objects[1].x, 30) << "the clef 20 after the left end";
        EXPECT_EQ(left(s, 2) - right(s, 1), neatengap(2, 3, 2)) << s;
        EXPECT_EQ(left(s, 3) - right(s, 2), 21) << s;
        EXPECT_EQ(left(s, 4) - right(s, 3), 22) << s;
    }
    // The rest of the system follows, in order, still inside the stave.
    EXPECT_LT(a.objects[4].x, a.objects[5].x);
    EXPECT_LT(a.objects[5].x, a.objects[6].x);
    EXPECT_LE(a.objects[6].x, a.maxx);
    EXPECT_LT(a.objects[5].x, 600);
}

TEST_F(Systemstarts, KeyBeforeClefAndLyricsOffTheLeft)
{
    Tstaverecord &a = addstave();
    add(a, okkeysig, 20, a.sy);
    add(a, okclef, 40, a.sy);
    // With the key signature in front of the clef the call gives -1 and moves nothing.
    EXPECT_EQ(placeopeningkeysig(score, session, 1), -1);
    EXPECT_EQ(a.objects[1].x, 20);

    Tobjectrecord &lyric = add(a, okfulltext, 5, a.sy + 40);
    lyric.ttyp = 1;
    // Answers are used in order. No keeps the text a lyric and makes the first call return false;
    // Yes turns type 1 into 0 and returns true.
    links.answers = {mrno, mryes};
    EXPECT_FALSE(checkleftlyrics(score, 1, true));
    EXPECT_EQ(lyric.ttyp, 1);
    EXPECT_TRUE(checkleftlyrics(score, 1, true));
    EXPECT_EQ(lyric.ttyp, 0);
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[0].text.substr(0, 44), "On stave 1, off the left of the stave, 1 ite");
    EXPECT_NE(links.messages[0].text.find("1 item of text has been found which has a text type of \"Lyrics\""),
              std::string::npos);
}

TEST_F(Systemstarts, TextsBeforeTheFirstNoteMoveWithTheMusic)
{
    // (text type, moves with the music)
    const std::pair<uint8_t, bool> cases[] = {{8, true}, {4, true}, {10, true}, {0, true}, {2, false}, {3, false}};
    for (const auto &[type, moves] : cases) {
        SCOPED_TRACE("text type " + std::to_string(type));
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        add(a, okclef, 45, a.sy);
        add(a, okkeysig, 110, a.sy).keysig.ks = 2;
        // The text is object 3, 20 to the left of the note, object 4. Afterwards its x lies
        // between key signature and note, or is still 300.
        Tobjectrecord &text = add(a, okfulltext, 300, a.sy - 40);
        text.ttyp = type;
        addnote(a, 320, 0);
        add(a, okbarline, 600, a.sy);
        addnote(a, 700, 1);
        ASSERT_EQ(tidystavestarts(doc, session, 1, 1), 1);
        EXPECT_LT(a.objects[4].x, 320) << "the music moved up";
        if (moves) {
            EXPECT_LT(a.objects[3].x, a.objects[4].x) << "still before its note";
            EXPECT_GT(a.objects[3].x, a.objects[2].x) << "after the opening";
        } else {
            EXPECT_EQ(a.objects[3].x, 300);
        }
    }
}

TEST_F(Systemstarts, AKeyChangeAfterTheFirstNoteStays)
{
    Tstaverecord &a = addstave();
    add(a, okclef, 40, a.sy);
    add(a, okkeysig, 90, a.sy).keysig.ks = 2;
    addnote(a, 200, 0);
    add(a, okkeysig, 260, a.sy).keysig.ks = -1;
    addnote(a, 300, 0);
    add(a, okbarline, 600, a.sy);
    // The result is 0 here, against -1 for a key before its clef. The opening key goes from 90 to
    // 40 + 30 = 70, while the one behind the first note is a change within the music and keeps its
    // place.
    EXPECT_EQ(placeopeningkeysig(score, session, 1), 0);
    EXPECT_EQ(a.objects[2].x, 70) << "the opening key 30 after the clef";
    EXPECT_EQ(a.objects[4].x, 260);
    EXPECT_EQ(a.objects[4].keysig.ks, -1);
}

// Signs crammed before music that starts close after the clef: the opening
// they need reaches past where the music stood, and the music still comes
// after every one of them, on every stave.
TEST_F(Systemstarts, ACrampedOpeningEndsBeforeItsMusic)
{
    for (const uint8_t first : {okbarline, oknote}) {
        SCOPED_TRACE(first == okbarline ? "a barline first" : "a note first");
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave(true);
        Tstaverecord &b = addstave();
        for (Tstaverecord *r : {&a, &b}) {
            add(*r, okclef, 30, r->sy);
            add(*r, okkeysig, 45, r->sy).keysig.ks = 7;
            Tobjectrecord &t = add(*r, oktimesig, 55, r->sy);
            t.timesig.top = 3;
            t.timesig.bot = 4;
            // At 66 the barline stands between the time signature at 55 and the first note at 70,
            // so in this case the music starts earlier on the top stave than on the lower one.
            if (first == okbarline && r == &a) add(a, okbarline, 66, a.sy);
            for (int n = 0; n < 12; ++n) addnote(*r, 70 + n * 60, n % 5);
        }
        add(a, okbarline, 790, a.sy);
        ASSERT_EQ(tidystavestarts(doc, session, 1, 1), 1);
        for (uint16_t s : {1, 2}) {
            const Tstaverecord &r = *score.staves[s];
            std::map<uint8_t, int32_t> at;  // the first x of each kind
            for (int k = 1; k <= r.nobj; ++k) {
                // Notes and barlines share one key, so at[okbarline] is the leftmost music of the
                // stave, whichever kind comes first.
                const uint8_t kind = r.objects[k].typ == oknote ? okbarline : r.objects[k].typ;
                at[kind] = at.count(kind) ? std::min<int32_t>(at[kind], r.objects[k].x) : r.objects[k].x;
            }
            EXPECT_LT(at[okclef], at[okkeysig]) << s;
            EXPECT_LT(at[okkeysig], at[oktimesig]) << s;
            EXPECT_LT(at[oktimesig], at[okbarline]) << "stave " << s << ": the music after the time signature";
            // The time signature came from 55, so passing 66 shows that the opening ran over the
            // old place of the barline.
            EXPECT_GT(at[oktimesig], 66) << "stave " << s << ": an opening wider than the room it had";
        }
    }
}

} // namespace
