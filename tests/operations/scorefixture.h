// A small score built in memory for the stave operation tests.
#pragma once

#include "../support/scoretest.h"
#include "model/common.h"
#include "model/session.h"
#include "operations/queries.h"

#include <gtest/gtest.h>

namespace svtest {

using namespace sv;

// Gives each test a fresh score holding stave zero, plus helpers that append staves and objects
// and set up curve links and a selection. The same reset runs before and after a test, so what it
// leaves in the document, session or program state does not reach the next one.
class ScoreFixture : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetscore(doc, session);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        // Stave zero has to exist first, so that the first stave a test appends becomes
        // score.staves[1].
        createstavezero(score);
    }
    void TearDown() override
    {
        resetscore(doc, session);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
    }

    // A five-line stave at y with lines from x 0 to 1000, joined to the
    // next when join is set.
    Tstaverecord &stave(int32_t y, bool join = false, uint16_t page = 1)
    {
        Tstaverecord *r = appendstave(score);
        r->sy = y;
        r->lines = 5;
        r->minx = 0;
        r->maxx = 1000;
        r->join = join;
        r->pagen = page;
        return *r;
    }
    static Tobjectrecord &add(Tstaverecord &r, uint8_t kind, int16_t x, int32_t y = 0)
    {
        // The count is raised before it is used, so objects are numbered from 1 and the newest
        // one's number equals nobj.
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, kind);
        o.x = x;
        o.y = y;
        return o;
    }
    static Tobjectrecord &note(Tstaverecord &r, int16_t x, int8_t p, bool rest = false)
    {
        // y falls by 4 for each step p rises: on a stave at 100, p 2 gives y 92 and p -1 gives
        // 104.
        Tobjectrecord &o = add(r, oknote, x, r.sy - 4 * p);
        o.note.p = p;
        o.note.rest = rest;
        return o;
    }
    static Tobjectrecord &symbol(Tstaverecord &r, uint8_t sy, int16_t x, int32_t y)
    {
        Tobjectrecord &o = add(r, oksymbol, x, y);
        o.sy = sy;
        return o;
    }
    static void linkanchors(Tstaverecord &r, int from, int to)
    {
        r.objects[from].curve.c_rt = uint8_t(to);
        r.objects[to].curve.c_lf = uint8_t(from);
    }
    // Anchors 1..5 at x 10..50: one curve 1 -> 2 -> 3, another 4 -> 5.
    static void twocurves(Tstaverecord &r)
    {
        // The links below use fixed numbers, so the stave must have no objects yet.
        for (int k = 1; k <= 5; ++k) add(r, okcurve, int16_t(10 * k));
        linkanchors(r, 1, 2);
        linkanchors(r, 2, 3);
        linkanchors(r, 4, 5);
    }
    void select(std::initializer_list<std::pair<uint16_t, uint8_t>> objects)
    {
        // Entry 0 is a blank placeholder that selectioncount leaves out: two pairs give three
        // entries and a count of 2.
        session.selection.assign(1, Tselectionentry{});
        for (auto [s, i] : objects) session.selection.push_back(Tselectionentry{s, i, 0});
        session.selectioncount = int32_t(objects.size());
    }
};

} // namespace svtest
