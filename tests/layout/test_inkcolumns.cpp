#include "layout/inkcolumns.h"
#include "layout/barqueries.h"
#include "model/presets.h"
#include "model/session.h"
#include "platform/shell.h"
#include "services/debugletters.h"
#include "services/programstate.h"
#include "services/mydialoglib.h"
#include "../model/scorebuilder.h"

#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using namespace sv;

const Tkindset justifykinds = kindset({okclef, okkeysig, oktimesig, okbarline, oknote, okaccidental, okarpeggiando});

class Inkcolumns : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        debugoptions.reset();
        ASSERT_TRUE(home.isValid());
        olddata = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        score.scoreoptions.platewidth = 1000;
    }
    void TearDown() override
    {
        debugoptions.reset();
        qputenv("XDG_DATA_HOME", olddata);
        ScoreTest::TearDown();
    }
    static Tobjectrecord &barline(Tstaverecord &st, int x)
    {
        return add(st, okbarline, x, st.sy);
    }
    std::string logpath() const { return platform::programdatafolder() + "LAYOUT.LOG"; }

    QTemporaryDir home;
    QByteArray olddata;
};

TEST_F(Inkcolumns, FullBarRestMarks41Columns)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &rest = addnote(st, 200, 0, score.scoreoptions.fullbarrest);
    rest.note.rest = true;
    int32_t count = -1;
    occupiedcolumns(score, session, 1, 1, 0, 1000, false, count);
    EXPECT_EQ(count, 41);
    occupiedcolumnsshared(score, session, 1, 1, 0, 1000, kindbit(oknote), count, false);
    EXPECT_EQ(count, 41);
    for (int32_t c = 180; c <= 220; ++c) EXPECT_EQ(columnmap[c], 1) << c;
    EXPECT_EQ(columnmap[179], 0);
    EXPECT_EQ(columnmap[221], 0);
    EXPECT_EQ(columnmaphigh, 1000);

    // Measuring rests as crotchets, a full-bar rest marks nothing and any
    // other rest covers a crotchet head.
    occupiedcolumnsshared(score, session, 1, 1, 0, 1000, kindbit(oknote), count, true);
    EXPECT_EQ(count, 0);
    Tobjectrecord &quaver = addnote(st, 400, 0, 4);
    quaver.note.rest = true;
    quaver.note.dots = 2;
    occupiedcolumnsshared(score, session, 1, 1, 0, 1000, kindbit(oknote), count, true);
    int32_t left, right;
    Tobjectrecord crotchet;
    initobjectkind(crotchet, oknote);
    crotchet.note.s = 0;
    noteextent(crotchet.note, false, left, right);
    EXPECT_EQ(count, right - left + 1);

    // Outside the x range nothing counts.
    occupiedcolumns(score, session, 1, 1, 0, 150, false, count);
    EXPECT_EQ(count, 0);
}

// A map measured again without clearing counts the marks it already held;
// cleared, only what the range marks now.
TEST_F(Inkcolumns, MapKeptFromAnEarlierMeasureCountsItsMarks)
{
    Tstaverecord &st = addstave();
    for (const int x : {200, 400}) addnote(st, x, 0, score.scoreoptions.fullbarrest).note.rest = true;
    const struct {
        int32_t fromx, tox;
        bool clear;
        int32_t count;
    } cases[] = {{0, 300, true, 41}, {300, 1000, false, 82}, {300, 1000, true, 41}, {0, 100, false, 41}, {0, 100, true, 0}};
    std::vector<uint8_t> map;
    for (const auto &c : cases) {
        int32_t count = -1;
        occupiedcolumnmap(score, session, 1, 1, c.fromx, c.tox, kindbit(oknote), map, 1000, count, false, c.clear, 0,
                          false);
        EXPECT_EQ(count, c.count) << c.fromx << ".." << c.tox << (c.clear ? " cleared" : " kept");
    }
}

// A kept map counts every column holding anything, whatever the byte, up
// to the high column and no further: maps of every length around the
// eight-column steps and the folds of long counts.
TEST_F(Inkcolumns, KeptMapCountsEveryNonzeroColumnUpToHigh)
{
    Tstaverecord &st = addstave();
    addnote(st, 30, 0).note.rest = true;
    std::mt19937 random(1216);
    const uint8_t values[] = {0, 0, 0, 1, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    const int32_t highs[] = {0, 1, 6, 7, 8, 9, 15, 16, 2039, 2040, 2041, 2047, 2048, 2055, 4087, 4096, 6001};
    for (const int32_t high : highs)
        for (const int density : {0, 1, 3, 8}) {
            // Beyond high the map holds marks that must not count.
            std::vector<uint8_t> map(std::size_t(high) + 20, 1);
            for (int32_t c = 0; c <= high; ++c)
                map[std::size_t(c)] = density == 8 ? values[random() % std::size(values)]
                                                   : int(random() % 8) < density ? 1 : 0;
            int32_t count = -1;
            occupiedcolumnmap(score, session, 1, 1, 0, 1000, kindbit(oknote), map, high, count, false, false, 0, false);
            const auto expected = std::count_if(map.begin(), map.begin() + high + 1, [](uint8_t v) { return v != 0; });
            EXPECT_EQ(count, expected) << "high " << high << " density " << density;
        }
}

TEST_F(Inkcolumns, NoteExtents)
{
    Tobjectrecord o;
    initobjectkind(o, oknote);
    o.note.d = 3;
    o.note.s = 0;
    int32_t left, right, l1, r1;
    noteextent(o.note, false, left, right);
    EXPECT_LT(left, right);
    struct Case {
        uint8_t dots;
        int32_t more;
    } cases[] = {{1, 7}, {2, 14}, {3, 16}};
    for (const auto &c : cases) {
        o.note.dots = c.dots;
        noteextent(o.note, false, l1, r1);
        EXPECT_EQ(l1, left);
        EXPECT_EQ(r1, right + c.more);
    }
    o.note.dots = 1;
    noteextent(o.note, true, l1, r1);
    EXPECT_EQ(r1, right + 7 + 15);   // a dotted crotchet's 1.5 crotchets
}

TEST_F(Inkcolumns, CountedTexts)
{
    Tstaverecord &st = addstave();
    struct Case {
        uint8_t kind, flags, ttyp;
        int dy;
        bool want;
    } cases[] = {
        {oktext, 0x04, 0, -50, true},       // marked so
        {oktext, 0x04 | 0x02, 0, 0, false}, // immobile
        {oktext, 0x80, 1, 10, false},       // a continuation piece
        {oktext, 0, 1, 10, true},           // a lyric below the stave line
        {oktext, 0, 8, 0, true},
        {oktext, 0, 1, -1, false},          // above it
        {oktext, 0, 3, 10, false},
        {okfulltext, 0, 1, 10, true},
        {okheadertext, 0, 8, 5, true},
        {oksymbol, 0x04, 1, 10, false},
    };
    for (const auto &c : cases) {
        Tobjectrecord &o = add(st, c.kind, 50, st.sy + c.dy);
        o.ttyp = c.ttyp;
        if (c.kind == okfulltext)
            o.ftext.fatt = c.flags;
        else
            o.text.tatt = c.flags;
        EXPECT_EQ(countedtext(score, 1, st.nobj), c.want) << st.nobj;
    }
}

TEST_F(Inkcolumns, CountedTextCoversUpToItsCachedRightEdge)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &lyric = add(st, oktext, 100, st.sy + 20);
    lyric.ttyp = 1;
    lyric.text.text = "la";
    lyric.extright = 160;                     // an absolute x, as the extents cache keeps it
    int32_t count = 0;
    occupiedcolumns(score, session, 1, 1, 0, 1000, true, count);
    EXPECT_EQ(count, 61);
    occupiedcolumns(score, session, 1, 1, 0, 1000, false, count);
    EXPECT_EQ(count, 0);                      // without texts
}

TEST_F(Inkcolumns, WhiteBarKeepsItsProportionsAndBlackBarsMoveRigidly)
{
    Tstaverecord &st = addstave();
    barline(st, 100);
    add(st, oksymbol, 150, st.sy).sy = 65;   // not ink of the kinds: a quarter into the bar
    barline(st, 300);
    Tbarpositions oldx{}, newx{};
    oldx[0] = 100, oldx[1] = 300;
    newx[0] = 100, newx[1] = 500;
    rejustifybars(score, session, 1, 1000, false, oldx, newx, 0, 1, kindbit(oknote));
    EXPECT_EQ(st.objects[1].x, 100);
    EXPECT_EQ(st.objects[2].x, 200);        // still a quarter into the bar
    EXPECT_EQ(st.objects[3].x, 500);

    // A bar whose every column is black keeps its widths: f = 1.
    resetscore(doc, session);
    createstavezero(score);
    Tstaverecord &b = addstave();
    barline(b, 120);                          // the music starts here
    Tobjectrecord &rest = addnote(b, 140, 0, score.scoreoptions.fullbarrest);
    rest.note.rest = true;                    // columns 120..160: the whole bar
    barline(b, 161);
    Tbarpositions o2{}, n2{};
    o2[0] = 120, o2[1] = 161;
    n2[0] = 200, n2[1] = 300;
    rejustifybars(score, session, 1, 1000, false, o2, n2, 0, 1, justifykinds);
    EXPECT_EQ(b.objects[1].x, 200);
    EXPECT_EQ(b.objects[2].x, 220);
    EXPECT_EQ(b.objects[3].x, 241);           // it cannot stretch
}

TEST_F(Inkcolumns, JustifyByInkSharesWidthAndLogs)
{
    Tstaverecord &st = addstave();
    st.minx = 10;
    st.maxx = 700;
    barline(st, 10);                          // the opening barline is a limit, not a bar
    for (int x : {40, 60, 80, 100}) addnote(st, x, 0).note.s = 0;
    barline(st, 300);
    addnote(st, 320, 0).note.s = 0;
    barline(st, 500);
    const int32_t before = st.objects[6].x;
    ASSERT_EQ(before, 300);
    setdebuglettersfromtext("H");
    links.answers.clear();
    justifybarsbyink(score, session, 1, justifykinds);

    std::ifstream in(logpath());
    ASSERT_TRUE(in.good()) << logpath();
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    int i, x, black, y;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "%4d%6d%6d%12d", &i, &x, &black, &y), 4);
    EXPECT_EQ(lines[0].size(), 28u);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(black, 0);
    int black1, black2, y1, y2;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "%4d%6d%6d%12d", &i, &x, &black1, &y1), 4);
    EXPECT_EQ(x, 300);
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "%4d%6d%6d%12d", &i, &x, &black2, &y2), 4);
    EXPECT_EQ(y2, 700);                       // the last bar ends at the stave's right end
    EXPECT_GT(black1, black2);
    // Y[1] = 10 + round(black1 / (total / 690)).
    EXPECT_EQ(y1, 10 + int(std::nearbyint(black1 / (double(black1 + black2) / 690))));
    char tail[32];
    std::snprintf(tail, sizeof tail, "\tTot black%7d", black1 + black2);
    EXPECT_EQ(lines[3], tail);
    EXPECT_EQ(st.objects[6].x, y1);           // the barline went to its share
    EXPECT_EQ(st.objects[8].x, 700);
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "continue?");
}

TEST_F(Inkcolumns, NoInkNoMoveNoLog)
{
    Tstaverecord &st = addstave();
    barline(st, 100);
    add(st, oksymbol, 150, st.sy).sy = 65;
    barline(st, 300);
    setdebuglettersfromtext("H");
    justifybarsbyink(score, session, 1, kindbit(oknote));
    EXPECT_EQ(st.objects[2].x, 150);
    EXPECT_EQ(st.objects[3].x, 300);
    EXPECT_FALSE(std::filesystem::exists(logpath()));
}

TEST_F(Inkcolumns, OneStaveTwinCountsItsOwnInk)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    a.minx = b.minx = 10;
    barline(b, 100);
    add(b, oksymbol, 150, b.sy).sy = 65;
    barline(b, 300);
    for (int x = 110; x < 300; x += 20) addnote(a, x, 0).note.s = 0;   // another stave's ink
    Tbarpositions oldx{}, newx{};
    oldx[0] = 100, oldx[1] = 300;
    newx[0] = 100, newx[1] = 500;
    b.objects[1].x = 100;
    rejustifystavebars(score, session, 2, 1, oldx, newx);
    EXPECT_NEAR(b.objects[2].x, 200, 1);      // the opening barline's own ink is rigid
    EXPECT_EQ(b.objects[3].x, 500);
    EXPECT_EQ(a.objects[1].x, 110);           // the other stave stays
}

// Counting every stretch in one walk gives what a cleared map gives for
// each stretch alone, whatever order the objects stand in, with objects of
// two staves in one stretch, ink that overlaps, objects between stretches
// or beyond the last one, and a stretch that holds nothing.
TEST_F(Inkcolumns, StretchCountsAgreeWithOneMapAStretch)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    for (int x : {420, 130, 135, 90, 610, 300, 325, 250, 905, 690, 10, 560}) addnote(a, x, 0).note.s = 0;
    add(a, okclef, 40, a.sy).clef.clef = 1;
    barline(a, 200);
    addnote(b, 132, 4).note.dots = 1;
    addnote(b, 510, -3);
    add(b, okaccidental, 505, b.sy);
    addnote(b, 380, 2).note.rest = true;
    const std::vector<int32_t> starts = {0, 20, 201, 330, 500, 700}, ends = {0, 200, 320, 480, 650, 800};
    const Tkindset kinds = kindset({okclef, oknote, okaccidental});
    // Notes count where their laid-out heads stand.
    for (uint16_t s : {1, 2}) restemsinrange(score, session, s, INT32_MIN, INT32_MAX);
    std::vector<uint8_t> map;
    const std::vector<int32_t> counts = occupiedcolumnsbystretch(score, 1, 2, kinds, starts, ends, map, 1000);
    ASSERT_EQ(counts.size(), starts.size());
    for (std::size_t m = 1; m < starts.size(); ++m) {
        SCOPED_TRACE(m);
        std::vector<uint8_t> alone;
        int32_t count = -1;
        occupiedcolumnmap(score, session, 1, 2, starts[m], ends[m], kinds, alone, 1000, count, false, true, 0, false);
        EXPECT_EQ(counts[m], count);
    }
    EXPECT_GT(counts[1], 0);
    EXPECT_EQ(counts[5], 0);
    // The map is left cleared for the next use.
    EXPECT_EQ(std::count(map.begin(), map.end(), 0), std::ptrdiff_t(map.size()));
}

} // namespace
