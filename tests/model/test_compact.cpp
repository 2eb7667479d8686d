#include "../support/scoretest.h"
#include "model/compact.h"
#include "services/terminology.h"
#include "model/common.h"
#include "model/objects.h"
#include "model/stavewalk.h"
#include "model/session.h"
#include "render/draw.h"
#include "scorebuilder.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {
using Drawingorder = svtest::Scoretest;
using Duplicates = svtest::Scoretest;
using Objectorder = svtest::Scoretest;
} // namespace

using namespace sv;

namespace {

class Compact : public svtest::ScoreTest {};

TEST_F(Compact, EmptyStaveStaysAsItWas)
{
    Tstaverecord &st = addstave();
    auto before = std::make_unique<Tstaverecord>(st);
    compactstave(score, session, 1, true);
    EXPECT_TRUE(svtest::stavebytes(*before) == svtest::stavebytes(st));
}

TEST_F(Compact, DropsDeadObjectsSortsAndRenumbersEveryLink)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &a = addnote(st, 300, 0, 4);               // 1 quaver beamed to C
    add(st, oknothing, 0);                                    // 2
    Tobjectrecord &c = addnote(st, 400, 0, 4);               // 3
    a.note.b_rt = 3;
    c.note.b_lf = 1;
    Tobjectrecord &d = addnote(st, 200, 1);                   // 4 tied to E
    Tobjectrecord &e = addnote(st, 250, 1);                   // 5
    d.note.t_rt = 5;
    e.note.t_lf = 4;
    Tobjectrecord &tie = add(st, oktie, 220);                 // 6 older tie form: always dropped
    tie.tie.tleft = 4;
    tie.tie.tright = 5;
    Tobjectrecord &c1 = add(st, okcurve, 500, 80);            // 7
    Tobjectrecord &c2 = add(st, okcurve, 600, 80);            // 8
    c1.curve.c_rt = 8;
    c2.curve.c_lf = 7;
    Tobjectrecord &head = add(st, oktext, 100, 60);           // 9 a full piece going on into 10
    head.text.text = "0123456789";
    head.text.link = 10;
    Tobjectrecord &piece = add(st, oktext, 700, 999);         // 10
    piece.text.tatt = tacontinuation;
    piece.text.text = "ab";
    Tobjectrecord &acc = add(st, okaccidental, 260);          // 11 sharp at E's position
    acc.acc.ap = 1;
    acc.acc.atyp = 1;
    add(st, okbarline, 800).barline.btyp = 9;                 // 12 invalid code
    add(st, okhairpin, 820).hairpin.hwid = 0;                 // 13 empty hairpin
    add(st, okhairpinend, 825).hairpin.hwid = 0;              // 14
    add(st, okdrawobject, 830).draw.dtyp = 4;                 // 15 unknown shape
    add(st, okcurve, 840);                                    // 16 anchor of no curve
    add(st, oksymbol, -200);                                  // 17 far off the page
    addnote(st, 5, 3);                                        // 18 left of the music
    add(st, okbarline, 790).barline.btyp = 0;                 // 19 kept: stave 1 begins its system

    compactstave(score, session, 1, true);

    ASSERT_EQ(st.nobj, 10);
    const uint8_t kinds[] = {oktext, oktext, oknote, okaccidental, oknote, oknote, oknote, okcurve, okcurve, okbarline};
    const int xs[] = {0, 100, 200, 260, 250, 300, 400, 500, 600, 790};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(st.objects[i + 1].typ, kinds[i]) << i + 1;
        EXPECT_EQ(st.objects[i + 1].x, xs[i]) << i + 1;
    }
    for (int i = 11; i <= 19; ++i) EXPECT_EQ(st.objects[i].typ, oknothing) << i;

    // The continuation piece sits at x 0 on the stave's line.
    EXPECT_EQ(st.objects[1].y, st.sy);
    EXPECT_EQ(st.objects[2].text.link, 1);
    EXPECT_EQ(st.objects[3].note.t_rt, 5);
    EXPECT_EQ(st.objects[5].note.t_lf, 3);
    EXPECT_EQ(st.objects[6].note.b_rt, 7);
    EXPECT_EQ(st.objects[7].note.b_lf, 6);
    EXPECT_EQ(st.objects[8].curve.c_rt, 9);
    EXPECT_EQ(st.objects[8].curve.c_lf, 0);
    EXPECT_EQ(st.objects[9].curve.c_lf, 8);
    // The accidental is relinked to the note after it and placed by its position.
    EXPECT_EQ(st.objects[5].note.nalink, 4);
    EXPECT_EQ(st.objects[5].note.naccid, 1);
    EXPECT_EQ(st.objects[3].note.nalink, 0);
    EXPECT_EQ(st.objects[4].y, st.sy - 4);
}

TEST_F(Compact, SortIsStableForObjectsThatCompareEqual)
{
    Tstaverecord &st = addstave();
    for (uint8_t kind : {okdynamic, okother, okothersym, okdynamic}) {
        Tobjectrecord &o = add(st, kind, 100, 50);
        o.sypar1 = int8_t(st.nobj);
    }
    add(st, okother, 50, 50).sypar1 = 9;
    compactstave(score, session, 1, false);
    ASSERT_EQ(st.nobj, 5);
    const int8_t order[] = {9, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(st.objects[i + 1].sypar1, order[i]) << i;
}

TEST_F(Objectorder, ShiftsAndTieBreaks)
{
    auto make = [](uint8_t kind, int x, int y) {
        Tobjectrecord o;
        initobjectkind(o, kind);
        o.x = int16_t(x);
        o.y = y;
        return o;
    };
    Tobjectrecord note = make(oknote, 100, 80);
    Tobjectrecord acc = make(okaccidental, 110, 60);
    EXPECT_TRUE(objectorder(acc, note));   // 110 - 10 ties with 100: the accidental first
    EXPECT_FALSE(objectorder(note, acc));
    Tobjectrecord bracketed = make(okaccidental, 111, 60);
    bracketed.acc.abrk = true;
    EXPECT_TRUE(objectorder(bracketed, note));
    Tobjectrecord plain = make(okaccidental, 111, 60);
    EXPECT_FALSE(objectorder(plain, note));
    Tobjectrecord repeatend = make(okbarline, 104, 10);
    repeatend.barline.btyp = 3;
    EXPECT_TRUE(objectorder(repeatend, note));
    repeatend.barline.btyp = 2;
    EXPECT_FALSE(objectorder(repeatend, note));
    Tobjectrecord octave = make(oksymbol, 119, 90);
    octave.sy = 146;
    EXPECT_TRUE(objectorder(octave, note));
    octave.sy = 165;
    EXPECT_TRUE(objectorder(octave, make(oknote, 101, 0)));
    // Equal x: smaller y first, then the payload read as a counted text.
    EXPECT_TRUE(objectorder(make(oksymbol, 100, 10), make(oksymbol, 100, 20)));
    Tobjectrecord s1 = make(oksymbol, 100, 10), s2 = make(oksymbol, 100, 10);
    s1.symbol.rep = 1;
    s1.symbol.repx = 5;
    s2.symbol.rep = 1;
    s2.symbol.repx = 6;
    EXPECT_TRUE(objectorder(s1, s2));
    EXPECT_FALSE(objectorder(s2, s1));
    s2.symbol.rep = 0;
    EXPECT_TRUE(objectorder(s2, s1));
    EXPECT_FALSE(objectorder(s1, s1));
}

// The order compaction has always left: stable exchange passes from the
// end, each pass one shorter, stopping after a pass that exchanges nothing.
// `exchanged` tells whether any pass exchanged anything.
std::vector<uint8_t> exchangepasses(const Tstaverecord &st, int n, bool &exchanged)
{
    std::vector<uint8_t> order(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) order[size_t(i)] = uint8_t(i);
    exchanged = false;
    for (int pos = 2; pos <= n; ++pos) {
        bool any = false;
        for (int k = n; k >= pos; --k)
            if (objectorder(st.objects[order[size_t(k)]], st.objects[order[size_t(k) - 1]])) {
                std::swap(order[size_t(k)], order[size_t(k) - 1]);
                any = true;
            }
        if (!any) break;
        exchanged = true;
    }
    return order;
}

TEST_F(Drawingorder, WhatTheExchangePassesLeaveOnStavesOfEveryKind)
{
    std::mt19937 random(60);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const std::unique_ptr<Tstaverecord> st = newstaverecord();
    const uint8_t kinds[] = {oknote, okaccidental, oksymbol, okbarline, oktext};
    // Crowded staves put accidentals at the x of other objects (the passes
    // then decide); sparse and ascending ones are in order or nearly.
    for (int trial = 0; trial < 1500; ++trial) {
        initstaverecord(*st);
        const int n = 1 + pick(trial % 2 ? 250 : 12);
        const int spread = std::array{3, 40, 2000}[size_t(trial % 3)];
        for (int k = 1; k <= n; ++k) {
            Tobjectrecord &o = st->objects[k];
            initobjectkind(o, kinds[pick(trial % 4 ? 5 : 4)]);
            o.x = int16_t(trial % 5 == 0 ? 3 * k : 100 + pick(spread));
            o.y = 10 * pick(3);
            if (o.typ == okaccidental) o.acc.abrk = pick(2);
            if (o.typ == okbarline) o.barline.btyp = uint8_t(3 * pick(2));
            if (o.typ == oksymbol) o.sy = std::array<uint8_t, 3>{0, 146, 200}[size_t(pick(3))];
            if (o.typ == oktext) o.text.text = std::string(1, char('a' + pick(2)));
        }
        // Then again in the order the passes left, as a stave compacted
        // before is.
        for (const bool again : {false, true}) {
            uint8_t order[256];
            const bool moved = drawingorder(*st, n, order);
            bool exchanged = false;
            const std::vector<uint8_t> expected = exchangepasses(*st, n, exchanged);
            ASSERT_EQ(std::vector<uint8_t>(order, order + n + 1), expected)
                << "trial " << trial << (again ? " again, " : ", ") << n << " objects";
            EXPECT_EQ(moved, exchanged) << "trial " << trial;
            std::vector<Tobjectrecord> sorted(size_t(n) + 1);
            for (int i = 1; i <= n; ++i) sorted[size_t(i)] = st->objects[expected[size_t(i)]];
            for (int i = 1; i <= n; ++i) st->objects[i] = sorted[size_t(i)];
        }
    }
}

// A stave in order with objects added at its end, as a cut leaves it: the
// added ones go among the others, ties of x and y keeping their slots' order,
// whether they land first, amid or last.
TEST_F(Drawingorder, ObjectsAddedToAnOrderedStave)
{
    const std::unique_ptr<Tstaverecord> st = newstaverecord();
    const struct {
        int added[3];   // x of each object added; 0: none
    } cases[] = {{{5, 0, 0}}, {{600, 0, 0}}, {{300, 100, 450}}, {{200, 200, 200}}, {{700, 50, 400}}};
    for (const auto &c : cases) {
        initstaverecord(*st);
        int n = 0;
        // Pairs at one x and y tell apart only by their slots.
        for (int x = 100; x <= 500; x += 50)
            for (int twice = 0; twice < 2; ++twice) {
                Tobjectrecord &o = st->objects[++n];
                initobjectkind(o, twice ? okline : oknote);
                o.x = int16_t(x);
                o.y = twice ? 40 : 20;
            }
        for (int x : c.added)
            if (x) {
                Tobjectrecord &o = st->objects[++n];
                initobjectkind(o, okline);
                o.x = int16_t(x);
                o.y = 40;
            }
        st->nobj = uint8_t(n);
        uint8_t order[256];
        bool exchanged = false;
        const std::vector<uint8_t> expected = exchangepasses(*st, n, exchanged);
        EXPECT_EQ(drawingorder(*st, n, order), exchanged) << c.added[0];
        EXPECT_EQ(std::vector<uint8_t>(order, order + n + 1), expected) << c.added[0];
    }
}

TEST_F(Compact, CrossStaveBeamKeepsOwnLinkAndTellsThePartner)
{
    Tstaverecord &upper = addstave(true);
    Tstaverecord &lower = addstave();
    add(upper, oknothing, 0);
    Tobjectrecord &n1 = addnote(upper, 300, -6, 4);   // upper index 2
    Tobjectrecord &n2 = addnote(lower, 400, 6, 4);    // lower index 1
    addnote(lower, 100, 0);                           // lower index 2, sorts first
    n1.note.bodn = true;
    n1.note.b_rt = 1;
    n2.note.b_bup = true;
    n2.note.b_lf = 2;

    compactstave(score, session, 1, false);
    EXPECT_EQ(upper.objects[1].typ, oknote);
    EXPECT_EQ(upper.objects[1].note.b_rt, 1);          // its own cross link keeps its value
    EXPECT_EQ(lower.objects[1].note.b_lf, 1);          // the partner learns the new index

    compactstave(score, session, 2, false);
    EXPECT_EQ(lower.objects[2].x, 400);
    EXPECT_EQ(lower.objects[2].note.b_lf, 1);
    EXPECT_TRUE(lower.objects[2].note.b_bup);
    EXPECT_EQ(upper.objects[1].note.b_rt, 2);
    EXPECT_TRUE(upper.objects[1].note.bodn);
}

TEST_F(Compact, UnansweredCrossStaveFlagsAndSameXBeamsGo)
{
    Tstaverecord &upper = addstave(true);
    Tstaverecord &lower = addstave();
    Tobjectrecord &n1 = addnote(upper, 300, 0, 4);
    n1.note.bodn = true;
    n1.note.b_rt = 1;
    addnote(lower, 400, 0, 4);                         // does not beam back
    Tobjectrecord &p = addnote(upper, 500, 0, 4);
    Tobjectrecord &q = addnote(upper, 500, 4, 4);      // same x: no beam partner
    p.note.b_rt = 3;
    q.note.b_lf = 2;
    compactstave(score, session, 1, false);
    EXPECT_EQ(upper.objects[1].note.b_rt, 0);
    EXPECT_FALSE(upper.objects[1].note.bodn);
    EXPECT_EQ(upper.objects[2].note.b_rt, 0);
    EXPECT_EQ(upper.objects[3].note.b_lf, 0);
}

TEST_F(Compact, TieIntoNextSystemEndsOnLastNoteAtThatPosition)
{
    Tstaverecord &st = addstave();
    addnote(st, 100, 2).note.t_rt = tieacrosssystem;
    addnote(st, 200, 2);
    addnote(st, 300, -1);
    addnote(st, 400, 2);
    compactstave(score, session, 1, false);
    EXPECT_EQ(st.objects[1].note.t_rt, 0);
    EXPECT_EQ(st.objects[2].note.t_rt, 0);
    EXPECT_EQ(st.objects[3].note.t_rt, 0);
    EXPECT_EQ(st.objects[4].note.t_rt, tieacrosssystem);
}

TEST_F(Compact, DropBarlinesOnlyOffStavesThatDoNotBeginTheSystem)
{
    Tstaverecord &first = addstave(true);
    Tstaverecord &second = addstave();
    add(first, okbarline, 500);
    add(second, okbarline, 500);
    addnote(second, 300, 0);
    compactstave(score, session, 2, false);
    EXPECT_EQ(second.nobj, 2);
    compactstave(score, session, 1, true);
    compactstave(score, session, 2, true);
    EXPECT_EQ(first.nobj, 1);
    EXPECT_EQ(first.objects[1].typ, okbarline);
    ASSERT_EQ(second.nobj, 1);
    EXPECT_EQ(second.objects[1].typ, oknote);
}

TEST_F(Compact, TextsBlankFullTextGoesShortHeadDropsItsPieceSelfLinkIsCut)
{
    Tstaverecord &st = addstave();
    add(st, okfulltext, 50).ftext.fstr = "   ";
    Tobjectrecord &shorthead = add(st, oktext, 100, 20);    // 2
    shorthead.text.text = "abc";
    shorthead.text.link = 3;
    Tobjectrecord &piece = add(st, oktext, 0);               // 3
    piece.text.tatt = tacontinuation;
    piece.text.text = "de";
    Tobjectrecord &self = add(st, oktext, 200, 20);          // 4 names itself
    self.text.text = "selfish";
    self.text.link = 4;
    compactstave(score, session, 1, false);
    ASSERT_EQ(st.nobj, 2);
    EXPECT_EQ(st.objects[1].text.text.view(), "abc");
    EXPECT_EQ(st.objects[1].text.link, 0);
    EXPECT_EQ(st.objects[2].text.text.view(), "selfish");
    EXPECT_EQ(st.objects[2].text.link, 0);
}

TEST_F(Compact, CurvesAreRechainedLeftToRightAndLoopsEnd)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &a = add(st, okcurve, 100, 50);   // 1 -> 2 -> 3 but 2 lies right of 3
    Tobjectrecord &b = add(st, okcurve, 300, 50);
    Tobjectrecord &c = add(st, okcurve, 200, 50);
    a.curve.c_rt = 2;
    b.curve.c_lf = 1;
    b.curve.c_rt = 3;
    c.curve.c_lf = 2;
    // A second curve whose links run round in a circle.
    Tobjectrecord &p = add(st, okcurve, 400, 90);   // 4
    Tobjectrecord &q = add(st, okcurve, 500, 90);   // 5
    Tobjectrecord &r = add(st, okcurve, 600, 90);   // 6
    p.curve.c_rt = 5; q.curve.c_rt = 6; r.curve.c_rt = 4;
    p.curve.c_lf = 6; q.curve.c_lf = 4; r.curve.c_lf = 5;
    compactstave(score, session, 1, false);
    ASSERT_EQ(st.nobj, 6);
    for (int base : {0, 3}) {
        EXPECT_EQ(st.objects[base + 1].curve.c_lf, 0) << base;
        EXPECT_EQ(st.objects[base + 1].curve.c_rt, base + 2) << base;
        EXPECT_EQ(st.objects[base + 2].curve.c_lf, base + 1) << base;
        EXPECT_EQ(st.objects[base + 2].curve.c_rt, base + 3) << base;
        EXPECT_EQ(st.objects[base + 3].curve.c_lf, base + 2) << base;
        EXPECT_EQ(st.objects[base + 3].curve.c_rt, 0) << base;
    }
    EXPECT_EQ(curvehead(score, 1, 3), 1);
}

TEST_F(Compact, AttributePassKeepsFlagsInStep)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &line = add(st, okline, 100, 50);
    line.line.lflags = 1;
    line.line.ltyp = 6;
    line.line.count = 3;
    line.line.pedpts[1] = 30;
    line.line.pedpts[2] = 10;
    line.line.pedpts[3] = 20;
    Tobjectrecord &curve = add(st, okcurve, 200, 50);
    curve.gaset = gaglobal;
    curve.curve.cgrad = 0;
    curve.curve.c_rt = 3;
    add(st, okcurve, 300, 50).curve.c_lf = 2;
    Tobjectrecord &text = add(st, oktext, 400, 50);
    text.text.text = "t";
    text.text.tatt = taimmobile | tatransposable;
    text.gaset = gaglobal;
    add(st, oknote, 500, 0).gaset = gaglobal;
    Tobjectrecord &trem = addnote(st, 600, 0, 3);
    trem.note.strem = true;
    trem.note.tbars = 4;
    add(st, okclef, 5 + 10).clef.clef = clefnone;
    add(st, oksymbol, 700, 5).sy = 137;                // a multi-bar rest sits on the stave's line
    compactstave(score, session, 1, false);
    ASSERT_EQ(st.nobj, 7);
    EXPECT_EQ(st.objects[7].y, st.sy);
    EXPECT_EQ(st.objects[1].gaset & gaglobal, gaglobal);
    EXPECT_EQ(st.objects[1].line.pedpts[1], 10);
    EXPECT_EQ(st.objects[1].line.pedpts[3], 30);
    EXPECT_EQ(st.objects[2].curve.cflags & 1, 1);
    EXPECT_EQ(st.objects[2].curve.cgrad, 90);
    EXPECT_EQ(st.objects[4].text.tatt, taglobal | taimmobile | tatransposable);
    EXPECT_EQ(st.objects[4].gaset, gaglobal | gaimmobile | gatransposable);
    EXPECT_EQ(st.objects[5].gaset & gaglobal, 0);      // notes are never global
    EXPECT_EQ(st.objects[6].note.linc, 2);             // crotchet with four tremolo bars
}

TEST_F(Compact, StemTremolosOfUnbeamedNotesLengthenTheStem)
{
    struct Case {
        uint8_t bars, d, stem, nsize;
        int linc;
    } cases[] = {
        {3, 4, 0, 0, 1}, {3, 4, 1, 0, 0}, {3, 3, 0, 0, 0},
        {4, 3, 1, 0, 2}, {4, 4, 0, 0, 2}, {4, 4, 1, 0, 1}, {4, 5, 0, 0, 1}, {4, 5, 1, 0, 1},
        {4, 4, 2, 0, 0}, {4, 5, 2, 0, 0},   // a note without a stem: neither up nor down
        {4, 4, 0, 1, 0}, {4, 4, 0, 5, 0},   // small notes and acciaccaturas keep theirs
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave();
        Tobjectrecord &n = addnote(st, 100, 0, c.d);
        n.note.strem = true;
        n.note.tbars = c.bars;
        n.note.s = c.stem;
        n.note.nsize = c.nsize;
        compactstave(score, session, 1, false);
        EXPECT_EQ(st.objects[1].note.linc, c.linc)
            << int(c.bars) << " bars, d " << int(c.d) << ", stem " << int(c.stem) << ", size " << int(c.nsize);
    }
}

TEST_F(Compact, RefreshesTheStatusLineOnlyForTheCurrentStave)
{
    addstave();
    addstave();
    session.currentstave = 2;
    compactstave(score, session, 1, false);
    EXPECT_EQ(links.statuslines, 0);
    compactstave(score, session, 2, false);
    EXPECT_EQ(links.statuslines, 1);
    compactstave(score, session, 3, false);   // not a stave
    EXPECT_EQ(links.statuslines, 1);
}

TEST_F(Compact, DeleteObjectSplicesChainsAndMarksModified)
{
    Tstaverecord &st = addstave(true);
    Tstaverecord &below = addstave();
    Tobjectrecord &n1 = addnote(st, 100, 0, 4);
    Tobjectrecord &n2 = addnote(st, 200, 0, 4);
    Tobjectrecord &n3 = addnote(st, 300, 0, 4);
    n1.note.b_rt = 2;
    n2.note.b_lf = 1;
    n2.note.b_rt = 3;
    n3.note.b_lf = 2;
    n2.note.t_lf = 1;
    n1.note.t_rt = 2;
    deleteobject(score, 1, 2);
    EXPECT_EQ(n1.note.b_rt, 3);
    EXPECT_EQ(n3.note.b_lf, 1);
    EXPECT_EQ(n1.note.t_rt, 0);
    EXPECT_EQ(st.objects[2].typ, oknothing);
    EXPECT_EQ(links.modified, std::vector<bool>{true});

    // A beam down to the next stave: the partner there lets go.
    Tobjectrecord &x = addnote(st, 400, 0, 4);     // 4
    Tobjectrecord &y = addnote(below, 450, 0, 4);  // 1
    x.note.bodn = true;
    x.note.b_rt = 1;
    y.note.b_bup = true;
    y.note.b_lf = 4;
    deleteobject(score, 1, 4);
    EXPECT_EQ(y.note.b_lf, 0);
    EXPECT_FALSE(y.note.b_bup);

    // Curve anchors close ranks.
    Tobjectrecord &c1 = add(st, okcurve, 500);     // 5
    Tobjectrecord &c2 = add(st, okcurve, 600);     // 6
    Tobjectrecord &c3 = add(st, okcurve, 700);     // 7
    c1.curve.c_rt = 6; c2.curve.c_lf = 5; c2.curve.c_rt = 7; c3.curve.c_lf = 6;
    deleteobject(score, 1, 6);
    EXPECT_EQ(c1.curve.c_rt, 7);
    EXPECT_EQ(c3.curve.c_lf, 5);
}

TEST_F(Compact, DeletingATextClearsItsPiecesEvenWhenTheyLoop)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &head = add(st, okfulltext, 100);
    head.ftext.fstr = "head";
    head.ftext.flink = 2;
    Tobjectrecord &p2 = add(st, okfulltext, 0);
    p2.ftext.fatt = tacontinuation;
    p2.ftext.flink = 3;
    Tobjectrecord &p3 = add(st, okfulltext, 0);
    p3.ftext.fatt = tacontinuation;
    p3.ftext.flink = 2;    // back to the previous piece
    Tobjectrecord &other = add(st, oktext, 300);
    other.text.text = "stay";
    deleteobject(score, 1, 1);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(st.objects[k].typ, oknothing) << k;
    EXPECT_EQ(st.objects[4].typ, oktext);
}

TEST_F(Compact, DuplicateFinderReportsAndRemoves)
{
    Tstaverecord &st = addstave();
    add(st, okclef, 20).clef.clef = cleftreble;          // 1
    addnote(st, 100, 0, 3);                               // 2
    addnote(st, 101, 0, 3);                               // 3 duplicate of 2
    addnote(st, 100, 0, 4);                               // 4 both shorter than a minim: not the same
    add(st, okbarline, 200);                              // 5
    Tobjectrecord &a1 = add(st, okaccidental, 300, 0);    // 6
    a1.acc.ap = -5;
    a1.acc.atyp = 1;
    add(st, okaccidental, 300, 0).acc = a1.acc;           // 7 duplicate
    Tobjectrecord &k1 = add(st, okkeysig, 400, 50);       // 8
    k1.keysig.ks = 2;
    Tobjectrecord &k2 = add(st, okkeysig, 401, 51);       // 9 duplicate: nat is not compared
    k2.keysig.ks = 2;
    k2.keysig.nat = true;
    Tobjectrecord &k3 = add(st, okkeysig, 400, 50);       // 10 differs in the byte after nat
    k3.keysig.ks = 2;
    k3.payload[2] = 1;

    EXPECT_EQ(findduplicateobjects(score, 1, false, true), 3);
    const std::vector<std::string> expected = {
        "Stave  1, Object  3, bar 1, Note: B Crotchet",
        "Stave  1, bar 2, Accidental: D Sharp",
        "Stave  1, position (401, 51) type = Keysig",
    };
    EXPECT_EQ(links.reportlines, expected);
    EXPECT_EQ(st.objects[3].typ, oknote);

    // The note's duration follows the chosen terminology.
    links.reportlines.clear();
    language = 1;
    findduplicateobjects(score, 1, false, true);
    resetterminology();
    ASSERT_FALSE(links.reportlines.empty());
    EXPECT_EQ(links.reportlines[0], "Stave  1, Object  3, bar 1, Note: B Quarter note");

    links.reportlines.clear();
    EXPECT_EQ(findduplicateobjects(score, 1, true, false), 3);
    EXPECT_TRUE(links.reportlines.empty());
    for (int k : {3, 7, 9}) EXPECT_EQ(st.objects[k].typ, oknothing) << k;
    for (int k : {2, 4, 6, 8, 10}) EXPECT_NE(st.objects[k].typ, oknothing) << k;
}

TEST_F(Duplicates, KindTests)
{
    Tclefdata g{cleftreble, 0, false, false, 0}, gsmall{cleftreble, 1, false, false, 0};
    EXPECT_TRUE(sameclef(g, g));
    EXPECT_FALSE(sameclef(g, gsmall));
    auto ts = [](uint8_t top, uint8_t bot, uint8_t spec) { return uint32_t(top) | uint32_t(bot) << 8 | uint32_t(spec) << 24; };
    EXPECT_TRUE(sametimesignature(ts(4, 4, 0), ts(4, 4, 0)));
    EXPECT_TRUE(sametimesignature(ts(2, 2, 1), ts(4, 4, 1)));
    EXPECT_FALSE(sametimesignature(ts(3, 4, 0), ts(4, 4, 0)));
    Tnotedata a{}, b{};
    a.p = b.p = 2;
    a.d = 3;
    b.d = 3;
    a.s = 0;
    b.s = 3;   // automatic takes the other's stem
    EXPECT_TRUE(samenotefordupes(a, b));
    b.s = 1;
    EXPECT_FALSE(samenotefordupes(a, b));
    b.s = 0;
    b.d = 2;   // a minim against a crotchet
    EXPECT_TRUE(samenotefordupes(a, b));
    b.d = 5;
    EXPECT_FALSE(samenotefordupes(a, b));
}

// Two like objects at one place: only the kinds that can repeat lose the
// second, whatever kind it is.
TEST_F(Compact, EachKindThatCanRepeatAndOnlyThose)
{
    struct Row {
        uint8_t kind;
        bool repeats;
    };
    const Row rows[] = {
        {okclef, true},        {okkeysig, true},    {oktimesig, true},     {okbarline, true},
        {oknote, true},        {okaccidental, true}, {okline, true},       {oksymbol, true},
        {okarpeggiando, true}, {okhairpin, true},   {okdrawobject, true},  {okcommontime, false},
        {okother, false},      {oktie, false},      {okcurve, false},      {okdynamic, false},
        {oktext, false},       {okslur, false},     {okfulltext, false},   {oktempo, false},
        {okhairpinend, false}, {okpatch, false},    {okothersym, false},
    };
    for (const bool rising : {true, false}) {
        for (const Row &row : rows) {
            Tstaverecord &st = addstave();
            // Out of order in x, the finder takes its other way.
            if (!rising) add(st, okbarline, 300).barline.btyp = 1;
            add(st, row.kind, 100, 50);
            add(st, row.kind, 100, 50);
            const int second = lastobject(st);
            EXPECT_EQ(findduplicateobjects(score, uint16_t(score.stavecount), true, false), row.repeats ? 1 : 0)
                << int(row.kind) << " " << rising;
            EXPECT_EQ(st.objects[second].typ, row.repeats ? uint8_t(oknothing) : row.kind) << int(row.kind) << " " << rising;
            EXPECT_EQ(st.objects[second - 1].typ, row.kind) << int(row.kind) << " " << rising;
        }
    }
}

// Every later object of the same kind within one unit of x and y is
// compared, however the slots lie in x: crowded staves out of order in x
// (as accidentals and notes leave them), runs of one x, chains of
// duplicates where one already removed repeats nothing.
TEST_F(Compact, DuplicatesAsEveryLaterObjectComparedInTurn)
{
    const auto repeats = [](const Tobjectrecord &a, const Tobjectrecord &b) {
        if (b.typ != a.typ || std::abs(b.x - a.x) > 1 || std::abs(int64_t(b.y) - a.y) > 1) return false;
        if (a.typ == oknote) return samenotefordupes(a.note, b.note);
        if (a.typ == okbarline) return a.barline.btyp == b.barline.btyp;
        return a.typ == okclef && sameclef(a.clef, b.clef);
    };
    std::mt19937 random(104);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const uint8_t kinds[] = {oknote, okbarline, okclef};
    const std::unique_ptr<Tstaverecord> copy = newstaverecord();
    Tstaverecord &st = addstave();
    for (int trial = 0; trial < 300; ++trial) {
        st.objects.clear();
        st.nobj = 0;
        const int n = 1 + pick(trial % 2 ? 250 : 20);
        const int spread = std::array{2, 6, 60}[size_t(trial % 3)];
        // Rising in x, any x within the spread, or rising but for the last
        // quarter (objects added at the end of an ordered stave).
        const bool risinghead = trial % 7 == 1;
        for (int k = 1; k <= n; ++k) {
            const bool rising = trial % 5 == 0 || (risinghead && k <= n - n / 4);
            Tobjectrecord &o = add(st, kinds[pick(3)], rising ? 100 + k / 3 : 100 + pick(spread), pick(3));
            o.note.p = int8_t(pick(2));
            o.note.d = uint8_t(2 + pick(3));
            if (o.typ == okbarline) o.barline.btyp = uint8_t(pick(2));
            if (o.typ == okclef) o.clef.clef = uint8_t(pick(2));
        }
        // Gaps as a join leaves them: Nothing at x 0 among objects rising
        // in x.
        if (trial % 4 == 3)
            for (int k = 2; k <= n; k += 3) initobjectrecord(st.objects[k]);
        *copy = st;
        int expected = 0;
        for (int i = 1; i <= n; ++i) {
            if (copy->objects[i].typ == oknothing) continue;
            for (int j = i + 1; j <= n; ++j)
                if (repeats(copy->objects[i], copy->objects[j])) {
                    initobjectrecord(copy->objects[j]);
                    ++expected;
                }
        }
        ASSERT_EQ(findduplicateobjects(score, 1, true, false), expected) << "trial " << trial;
        for (int k = 1; k <= n; ++k) EXPECT_EQ(st.objects[k].typ, copy->objects[k].typ) << "trial " << trial << ", " << k;
    }
}

TEST_F(Compact, LiveTestReleasesTiePartnersOfANoteOffTheStave)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &in = addnote(st, 100, 0);
    Tobjectrecord &out = addnote(st, 2000, 0);
    in.note.t_rt = 2;
    out.note.t_lf = 1;
    EXPECT_TRUE(isliveobject(in, st));
    EXPECT_FALSE(isliveobject(out, st));
    EXPECT_EQ(in.note.t_rt, 0);
}

} // namespace

namespace {

TEST_F(Compact, DebugSwitch39LeavesTheStaveAlone)
{
    Tstaverecord &st = addstave();
    add(st, oknothing, 0);
    addnote(st, 300, 0);
    addnote(st, 100, 0);
    auto before = std::make_unique<Tstaverecord>(st);
    sv::debugoptions.set(39);
    compactstave(score, session, 1, true);
    sv::debugoptions.reset(39);
    EXPECT_TRUE(svtest::stavebytes(*before) == svtest::stavebytes(st));
    compactstave(score, session, 1, true);
    EXPECT_EQ(st.nobj, 2);
}

} // namespace

namespace {

TEST_F(Compact, AccidentalsReachTheNextNoteAtTheirPositionWithinTheBar)
{
    Tstaverecord &st = addstave();
    auto accidental = [&](int x, int ap, int type) {
        Tobjectrecord &a = add(st, okaccidental, x);
        a.acc.ap = int8_t(ap);
        a.acc.atyp = int8_t(type);
    };
    add(st, okclef, 20).clef.clef = cleftreble;          // 1
    accidental(100, 1, 1);                                // 2: stopped by the barline
    add(st, okbarline, 150);                              // 3
    addnote(st, 200, 1);                                  // 4
    accidental(250, 2, -1);                               // 5: overruled by 6
    accidental(260, 2, 0);                                // 6
    addnote(st, 270, 5);                                  // 7 another position
    addnote(st, 280, 2);                                  // 8 gets 6
    accidental(300, 3, 1);                                // 9: a clef change comes first
    add(st, okclef, 310).clef.clef = clefbass;            // 10
    addnote(st, 320, 3);                                  // 11
    accidental(400, -2, 2);                               // 12: the same clef again does not stop it
    add(st, okclef, 410).clef.clef = clefbass;            // 13
    Tobjectrecord &rest = addnote(st, 420, -2);           // 14 rests take no accidental
    rest.note.rest = true;
    addnote(st, 430, -2);                                 // 15 gets 12
    EXPECT_EQ(linkaccidentals(score, 1), 2);
    EXPECT_EQ(st.objects[4].note.nalink, 0);
    EXPECT_EQ(st.objects[7].note.nalink, 0);
    EXPECT_EQ(st.objects[8].note.nalink, 6);
    EXPECT_EQ(st.objects[8].note.naccid, 0);
    EXPECT_EQ(st.objects[11].note.nalink, 0);
    EXPECT_EQ(st.objects[14].note.nalink, 0);
    EXPECT_EQ(st.objects[15].note.nalink, 12);
    EXPECT_EQ(st.objects[15].note.naccid, 2);
}

// A stave reads as treble until its first clef: an accidental written ahead
// of that clef reaches past a treble clef, not past any other.
TEST_F(Compact, AnAccidentalAheadOfTheFirstClefReachesPastATrebleClef)
{
    const struct {
        uint8_t clef;
        uint8_t link;
    } cases[] = {{cleftreble, 1}, {clefbass, 0}, {clefalto, 0}};
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave();
        Tobjectrecord &a = add(st, okaccidental, 30);
        a.acc.ap = -3;
        a.acc.atyp = 1;
        add(st, okclef, 45).clef.clef = c.clef;
        addnote(st, 100, -3);
        EXPECT_EQ(linkaccidentals(score, 1), c.link) << int(c.clef);
        EXPECT_EQ(st.objects[3].note.nalink, c.link) << int(c.clef);
    }
}

} // namespace

namespace {

TEST_F(Compact, ACountPastTheLastSlotStopsAtTheRecord)
{
    Tstaverecord &st = addstave();
    addnote(st, 300, 0);
    addnote(st, 100, 1);
    st.nobj = 255;   // damaged: slots end at 251
    st.xt2 = true;   // the field after the slots is no object
    compactstave(score, session, 1, false);
    // Slot 251 is read as an object, nothing past it.
    ASSERT_EQ(st.nobj, 3);
    EXPECT_EQ(st.objects[2].x, 100);
    EXPECT_EQ(st.objects[3].x, 300);
    EXPECT_TRUE(st.xt2);
    st.nobj = 255;
    EXPECT_EQ(findduplicateobjects(score, 1, true, true), 0);
    EXPECT_EQ(linkaccidentals(score, 1), 0);
}

} // namespace

namespace {

std::vector<std::vector<uint8_t>> scorebytes(const Tscore &score)
{
    std::vector<std::vector<uint8_t>> v;
    for (uint16_t s = 1; s <= score.stavecount; ++s) v.push_back(svtest::stavebytes(*score.staves[s]));
    return v;
}

// A stave of every kind a fixed stave may hold: beamed quavers, tied
// crotchets, signatures, a hairpin, a full text and a barline.
class Fixedstave : public svtest::ScoreTest {
protected:
    static void plainstave(Tstaverecord &st)
    {
        add(st, okclef, 20, st.sy).clef.clef = cleftreble;
        add(st, okkeysig, 40, st.sy).keysig.ks = 2;
        Tobjectrecord &t = add(st, oktimesig, 55, st.sy);
        t.timesig.top = t.timesig.bot = 4;
        Tobjectrecord &q1 = addnote(st, 100, 0, 4);   // 4
        Tobjectrecord &q2 = addnote(st, 110, 2, 4);   // 5
        q1.note.b_rt = 5;
        q2.note.b_lf = 4;
        Tobjectrecord &c1 = addnote(st, 130, 1);      // 6
        Tobjectrecord &c2 = addnote(st, 160, 1);      // 7
        c1.note.t_rt = 7;
        c2.note.t_lf = 6;
        add(st, okhairpin, 120, st.sy + 40).hairpin.hwid = 30;
        Tobjectrecord &f = add(st, okfulltext, 140, st.sy - 30);
        f.ftext.fstr = "cresc.";
        add(st, okbarline, 180, st.sy);
    }
};

} // namespace

// A compacted stave is known fixed only where a second compaction would
// change nothing; some it does not know would change.
TEST_F(Fixedstave, IsLeftAsItIsByASecondCompaction)
{
    struct Row {
        const char *what;
        void (*build)(Tstaverecord &);
        bool fixed;
        bool secondchanges;
    };
    const Row rows[] = {
        {"plain", [](Tstaverecord &st) { plainstave(st); }, true, false},
        {"empty", [](Tstaverecord &) {}, true, false},
        // The first repair clears the tremolo only after reading it: the
        // second then cuts the crotchet's beam.
        {"tremolo cleared late",
         [](Tstaverecord &st) {
             Tobjectrecord &q = addnote(st, 100, 0, 4);
             Tobjectrecord &c = addnote(st, 110, 2, 3);
             q.note.b_rt = 2;
             c.note.b_lf = 1;
             c.note.btrem = true;
         },
         false, true},
        {"accidental",
         [](Tstaverecord &st) {
             plainstave(st);
             add(st, okaccidental, 95, 0).acc.atyp = 1;
         },
         false, false},
        {"text",
         [](Tstaverecord &st) {
             plainstave(st);
             add(st, oktext, 150, st.sy).text.text = "dolce";
         },
         false, false},
        {"unbeamed stem tremolo",
         [](Tstaverecord &st) {
             Tobjectrecord &n = addnote(st, 100, 0, 4);
             n.note.strem = true;
             n.note.tbars = 3;
         },
         false, false},
    };
    for (const Row &row : rows) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave();
        row.build(st);
        compactstave(score, session, 1, false);
        EXPECT_EQ(compactedstaveisfixed(score, 1), row.fixed) << row.what;
        const auto once = scorebytes(score);
        compactstave(score, session, 1, false);
        EXPECT_EQ(scorebytes(score) != once, row.secondchanges) << row.what;
    }
}

// Against the second compaction itself: random staves of the kinds a fixed
// stave may hold, links right and wrong, between two staves with notes
// beamed across.
// A stave of kinds that are fixed in themselves is fixed exactly when the
// drawing order finds nothing to move: random runs of clefs, keys, times,
// barlines (a start repeat drawn 5 left of its x) and plain notes at a few
// x and y, in any order.
TEST_F(Fixedstave, OutOfDrawingOrderIsNotFixed)
{
    std::mt19937 random(23);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const uint8_t kinds[] = {okclef, okkeysig, oktimesig, okbarline, oknote};
    int fixed = 0, moved = 0;
    for (int trial = 0; trial < 300; ++trial) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave();
        const int n = 1 + pick(6);
        for (int k = 1; k <= n; ++k) {
            const uint8_t kind = kinds[pick(5)];
            Tobjectrecord &o = add(st, kind, 100 + 5 * pick(3), st.sy + pick(2));
            if (kind == okclef) {
                o.clef.clef = uint8_t(pick(2));
                o.sy = clefsymbolnumber(o.clef);
            }
            if (kind == okkeysig) o.keysig.ks = int8_t(pick(3));
            if (kind == okbarline) o.barline.btyp = uint8_t(pick(4));
            if (kind == oknote) o.note.p = int8_t(pick(3));
        }
        uint8_t order[256];
        const bool expected = !drawingorder(st, n, order);
        EXPECT_EQ(compactedstaveisfixed(score, 1), expected) << "trial " << trial;
        (expected ? fixed : moved) += 1;
    }
    // Both answers came up often.
    EXPECT_GT(fixed, 30);
    EXPECT_GT(moved, 30);
}

TEST_F(Fixedstave, AgreesWithASecondCompaction)
{
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const uint8_t kinds[] = {oknote, oknote, oknote, okbarline, okclef, okhairpin, okfulltext, okkeysig};
    int fixed = 0, unknown = 0;
    for (int trial = 0; trial < 400; ++trial) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave(true);
        Tstaverecord &b = addstave();
        for (Tstaverecord *st : {&a, &b}) {
            const int n = 1 + pick(trial % 2 ? 40 : 8);
            for (int k = 1; k <= n; ++k) {
                const uint8_t kind = kinds[pick(8)];
                Tobjectrecord &o = add(*st, kind, 20 + pick(trial % 3 ? 300 : 20), st->sy + pick(3));
                if (kind == okbarline) o.barline.btyp = uint8_t(pick(10) == 0 ? 9 : pick(2));
                if (kind == okclef) o.clef.clef = uint8_t(pick(3));
                if (kind == okhairpin) o.hairpin.hwid = int16_t(pick(4) * 10);
                if (kind == okfulltext) o.ftext.fstr = pick(3) ? "rit." : " ";
                if (kind != oknote) continue;
                Tnotedata &d = o.note;
                d.p = int8_t(pick(5));
                d.d = uint8_t(2 + pick(4));
                // Mostly answered pairs, now and then one-sided or cross-stave.
                if (pick(2) && k < n) {
                    d.b_rt = uint8_t(k + 1 + pick(2));
                    if (pick(6) == 0) d.bodn = st == &a;
                }
                if (pick(3) == 0) d.t_rt = uint8_t(k + 1);
                if (pick(4) == 0) d.btrem = true;
                if (pick(4) == 0) d.strem = true;
                if (pick(4) == 0) d.tbars = uint8_t(pick(5));
                if (pick(8) == 0) d.nsize = 1;
            }
            // Answer most links.
            for (int k = 1; k <= n; ++k) {
                Tobjectrecord &o = st->objects[k];
                if (o.typ != oknote) continue;
                if (o.note.b_rt && !o.note.bodn && o.note.b_rt <= n && st->objects[o.note.b_rt].typ == oknote && pick(5))
                    st->objects[o.note.b_rt].note.b_lf = uint8_t(k);
                if (o.note.t_rt && o.note.t_rt <= n && st->objects[o.note.t_rt].typ == oknote && pick(5))
                    st->objects[o.note.t_rt].note.t_lf = uint8_t(k);
            }
        }
        for (uint16_t s : {1, 2}) {
            compactstave(score, session, s, false);
            if (!compactedstaveisfixed(score, s)) {
                ++unknown;
                continue;
            }
            ++fixed;
            const auto once = scorebytes(score);
            compactstave(score, session, s, false);
            EXPECT_TRUE(scorebytes(score) == once) << "trial " << trial << ", stave " << s;
        }
    }
    // Both answers were met, so the comparison was made.
    EXPECT_GT(fixed, 0);
    EXPECT_GT(unknown, 0);
}
