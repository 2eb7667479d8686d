#include "layout/justify.h"
#include "layout/objectextents.h"
#include "layout/reflowbars.h"
#include "layout/systemstarts.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/stavewalk.h"
#include "operations/playbackprep.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Justify : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.platewidth = 1200;
        score.scoreoptions.plateheight = 1600;
    }
};

TEST_F(Justify, NothingRightOfStartIsRefused)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    EXPECT_EQ(justifysystem(doc, session, 1, 2000, true), 0);
    EXPECT_EQ(messagetexts(), std::vector<std::string>{"Nothing to do. Justify aborted."});
    EXPECT_EQ(a.objects[1].x, 100);
    Tstaverecord &empty = addstave();
    (void)empty;
    EXPECT_EQ(justifysystem(doc, session, 2, 0, true), 1) << "a system without objects";
}

TEST_F(Justify, RightmostAtStaveEndKeepsEveryPosition)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    addnote(a, 100, 0);
    addnote(b, 300, 0);
    Tobjectrecord &bar = add(a, okbarline, 500);
    (void)bar;
    a.maxx = int16_t(objectrightx(score, 1, 2, false));
    b.maxx = a.maxx;
    EXPECT_EQ(justifysystem(doc, session, 1, 50, false), 1);
    EXPECT_EQ(a.objects[1].x, 100);
    EXPECT_EQ(a.objects[2].x, 500);
    EXPECT_EQ(b.objects[1].x, 300);
}

TEST_F(Justify, ScalesRightOfStartAndKeepsLineStarts)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    addnote(a, 300, 0);
    add(a, okbarline, 500);
    Tobjectrecord &line = add(a, okline, 150);
    line.line.relx = 250;                      // ends at 400
    Tobjectrecord &stemless = addnote(a, 305, 2);
    stemless.note.s = 2;
    Tobjectrecord &fixed = add(a, oktext, 400);
    fixed.text.tatt = taimmobile;
    const int32_t right = objectrightx(score, 1, 3, false);
    a.maxx = int16_t(200 + 2 * (right - 200));  // factor 2 from x0 = 200
    ASSERT_EQ(justifysystem(doc, session, 1, 200, false), 1);
    EXPECT_EQ(a.objects[1].x, 100) << "left of x0";
    EXPECT_EQ(a.objects[2].x, 400);
    EXPECT_EQ(a.objects[3].x + (right - 500), 200 + 2 * (right - 200)) << "barline keeps its width";
    EXPECT_EQ(a.objects[4].x, 150);
    EXPECT_EQ(a.objects[4].x + a.objects[4].line.relx, 600);
    EXPECT_EQ(a.objects[5].x, 405) << "the stemless note keeps its offset from its neighbour";
    EXPECT_EQ(a.objects[6].x, 400) << "immobile";
}

// A bar with what the playback hears by position: a chord whose accidentals
// stand in columns before it, a grace group just before its note, and a
// wide chord name centred a little left of its note, with notes close on
// both sides.
struct Heardbar {
    int acclow, acchigh, chordlow, chordhigh, grace1, grace2, gracenote, name, named, nameprevious;
    int turn, turnbefore, turnafter, key, keynote, fargrace, fartarget;
};

Heardbar buildheardbar(const Tscore &score, Tstaverecord &a)
{
    auto add = [&a](uint8_t kind, int x) -> Tobjectrecord & {
        Tobjectrecord &o = a.objects[++a.nobj];
        initobjectkind(o, kind);
        o.x = int16_t(x);
        o.y = a.sy;
        return o;
    };
    auto note = [&](int x, int p, uint8_t size = 0) {
        Tobjectrecord &o = add(oknote, x);
        o.note.p = int8_t(p);
        o.note.d = 3;
        o.note.naccid = int8_t(naccidnone);
        o.note.nsize = size;
        return int(a.nobj);
    };
    auto accidental = [&](int x, int p) {
        Tobjectrecord &o = add(okaccidental, x);
        o.acc.ap = int8_t(p);
        o.acc.atyp = 1;
        return int(a.nobj);
    };
    Heardbar h{};
    add(okclef, 30);
    note(120, 0);
    note(150, 4);
    h.acclow = accidental(170, 0);
    h.acchigh = accidental(182, 4);
    h.chordlow = note(200, 0);
    h.chordhigh = note(200, 4);
    h.grace1 = note(284, 3, 1);
    h.grace2 = note(292, 2, 1);
    h.gracenote = note(300, 1);
    h.nameprevious = note(370, 2);
    Tobjectrecord &name = add(oktext, 0);
    name.y = a.sy - 40;
    name.text.text = "Cmaj7(#11)";
    name.text.tatt = tatransposable;
    h.name = a.nobj;
    h.named = note(400, 3);
    note(430, 2);
    // A turn about midway between two notes, heard with the first; a wide
    // key change just before the note it governs.
    h.turnbefore = note(500, 1);
    Tobjectrecord &turn = add(oksymbol, 539);
    turn.sy = 105;
    turn.y = a.sy - 30;
    h.turn = a.nobj;
    h.turnafter = note(560, 2);
    add(okkeysig, 600).keysig.ks = 7;
    h.key = a.nobj;
    h.keynote = note(604, 0);
    // A grace too far from its note to be heard with it.
    h.fargrace = note(640, 3, 1);
    h.fartarget = note(670, 2);
    add(okbarline, 700);
    name.x = int16_t(400 - 2 - textwidth(score, 1, h.name) / 2);
    return h;
}

class Heardbyposition : public Justify {
protected:
    Heardbar h{};
    void SetUp() override
    {
        Justify::SetUp();
        h = buildheardbar(score, addstave());
        ASSERT_GT(textwidth(score, 1, h.name), 40) << "a name wider than the gaps around its note";
        check("as built");
    }
    void check(const std::string &when)
    {
        SCOPED_TRACE(when);
        const Tstaverecord &a = *score.staves[1];
        const auto &o = a.objects;
        EXPECT_EQ(accidentalnote(a, h.acclow, clefnone), h.chordlow);
        EXPECT_EQ(accidentalnote(a, h.acchigh, clefnone), h.chordhigh);
        // Never further from their notes than they stood, nor past them.
        EXPECT_TRUE(o[h.chordlow].x - o[h.acclow].x >= 0 && o[h.chordlow].x - o[h.acclow].x <= 30) << o[h.acclow].x;
        EXPECT_TRUE(o[h.chordhigh].x - o[h.acchigh].x >= 0 && o[h.chordhigh].x - o[h.acchigh].x <= 18)
            << o[h.acchigh].x;
        // Each grace before the next and near enough to be heard with it.
        for (const auto &[grace, next] : {std::pair{h.grace1, h.grace2}, std::pair{h.grace2, h.gracenote}}) {
            EXPECT_GT(o[next].x - o[grace].x, 0) << grace;
            EXPECT_LE(o[next].x - o[grace].x, 25) << grace;
        }
        EXPECT_EQ(chordnamenote(score, 1, h.name), h.named);
        EXPECT_LT(o[h.nameprevious].x, o[h.named].x);
        EXPECT_EQ(ornamentnote(a, h.turn), h.turnbefore);
        EXPECT_LT(o[h.turnbefore].x, o[h.turnafter].x);
        EXPECT_LT(o[h.key].x, o[h.keynote].x);
        EXPECT_FALSE(gracereaches(o[h.fargrace], o[h.fartarget])) << o[h.fargrace].x << " " << o[h.fartarget].x;
        EXPECT_LT(o[h.keynote].x, o[h.fargrace].x);
    }
};

TEST_F(Heardbyposition, JustifyingSpreadsOrSqueezesAroundThem)
{
    // From 50: the barline's right edge to 1100 spreads, then to 400 squeezes.
    for (const int16_t right : {1100, 400}) {
        score.staves[1]->maxx = right;
        ASSERT_EQ(justifysystem(doc, session, 1, 50, false), 1);
        const int32_t barline = score.staves[1]->objects[score.staves[1]->nobj].x;
        EXPECT_TRUE(barline > right - 20 && barline < right) << barline;
        check("justified to " + std::to_string(right));
    }
}

// Once its rightmost meets the end, justifying the system again, from
// wherever, moves nothing: not the music, its lines and texts, nor what is
// heard with a note.
TEST_F(Heardbyposition, JustifyingAgainMovesNothing)
{
    Tstaverecord &a = *score.staves[1];
    Tobjectrecord &pedal = add(a, okline, 130, a.sy + 50);
    pedal.line.relx = 400;
    pedal.line.ltyp = 6;
    pedal.line.count = 2;
    pedal.line.pedpts[1] = 90;
    pedal.line.pedpts[2] = 260;
    add(a, okhairpin, 320, a.sy + 40).hairpin.hwid = 120;
    add(a, oktext, 210, a.sy - 60).text.emel = 150;
    check("with lines and texts");
    auto places = [&a] {
        std::vector<int32_t> v;
        for (int k = 1; k <= lastobject(a); ++k) {
            const Tobjectrecord &o = a.objects[k];
            v.push_back(o.x);
            if (o.typ == okline) v.insert(v.end(), {o.line.relx, o.line.pedpts[1], o.line.pedpts[2]});
            if (o.typ == okhairpin) v.push_back(o.hairpin.hwid);
            if (o.typ == oktext) v.push_back(o.text.emel);
        }
        return v;
    };
    for (const int32_t again : {50, 130, 300}) {
        SCOPED_TRACE(again);
        a.maxx = 1100;
        ASSERT_EQ(justifysystem(doc, session, 1, 50, false), 1);
        const std::vector<int32_t> justified = places();
        ASSERT_EQ(objectrightx(score, 1, h.fartarget + 1, false), 1100) << "the barline meets the end";
        ASSERT_EQ(justifysystem(doc, session, 1, again, false), 1);
        EXPECT_EQ(places(), justified);
        check("justified again");
    }
}

TEST_F(Heardbyposition, ASqueezeToAReflowWidthKeepsThem)
{
    squeezestaves(score, 1, 1, 700, 360);
    EXPECT_LT(score.staves[1]->objects[score.staves[1]->nobj].x, 400);
    check("squeezed");
}

// A wide chord name keeps to its note through a squeeze, also when the
// note before it is the stave's first (nothing stands before that one to
// read it by); a name right of every note keeps to the last, its distance
// from it kept through a spread. Voice over piano: the piano's names.
TEST_F(Justify, ChordNamesKeepToTheirNotesAtEitherEndOfTheStave)
{
    struct Case {
        const char *what;
        int namex;     // the name's x less its half width, from the middle note
        int16_t maxx;  // the system's end, justified to it from x 100
    };
    for (const Case c : {Case{"over the second note, squeezed", -2, 140}, Case{"right of every note, spread", 60, 900}}) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &voice = addstave(true);
        Tstaverecord &piano = addstave();
        for (Tstaverecord *r : {&voice, &piano}) {
            add(*r, okclef, 30, r->sy);
            addnote(*r, 140, 0);
            addnote(*r, 150, 2);
        }
        Tobjectrecord &name = add(piano, oktext, 0, piano.sy - 40);
        name.text.text = "Cmaj7(#11)";
        name.text.tatt = tatransposable;
        const int k = piano.nobj;
        addnote(voice, 190, 4);
        addnote(piano, 190, 4);
        add(voice, okbarline, 230, voice.sy);
        name.x = int16_t(150 + c.namex - textwidth(score, 2, k) / 2);
        const int named = chordnamenote(score, 2, k);
        ASSERT_EQ(named, c.namex < 0 ? 3 : 5);
        const int32_t distance = piano.objects[k].x - piano.objects[named].x;
        for (Tstaverecord *r : {&voice, &piano}) r->maxx = c.maxx;
        ASSERT_EQ(justifysystem(doc, session, 1, 100, false), 1);
        EXPECT_EQ(chordnamenote(score, 2, k), named) << piano.objects[k].x << " " << piano.objects[named].x;
        if (c.namex > 0) EXPECT_EQ(piano.objects[k].x - piano.objects[named].x, distance);
    }
}

TEST_F(Heardbyposition, TidyingTheOpeningKeepsThem)
{
    // Music far from its clef is moved up by a compression.
    Tstaverecord &a = *score.staves[1];
    for (int k = 2; k <= a.nobj; ++k) a.objects[k].x = int16_t(a.objects[k].x + 200);
    a.maxx = 920;
    ASSERT_EQ(tidystavestarts(doc, session, 1, 1), 1);
    EXPECT_LT(a.objects[2].x, 320);
    check("tidied");
}

} // namespace
