#include "../tools/pagesketch.h"
#include "../tools/scoreread.h"
#include "layout/drawprep.h"
#include "model/chordlayout.h"
#include "model/stavelookups.h"
#include "model/session.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "render/tiedraw.h"
#include "renderfixture.h"
#include "services/rounding.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace sv;
using sv::test::RenderTest;

namespace {

class Ties : public RenderTest {
protected:
    Tstaverecord &st() { return *score.staves[1]; }
    int addnote(int x, int p, uint8_t stem, uint8_t d = 3)
    {
        Tobjectrecord &o = st().objects[++st().nobj];
        initobjectkind(o, oknote);
        o.x = int16_t(x);
        o.y = st().sy - 4 * p;
        o.note.p = int8_t(p);
        o.note.d = d;
        o.note.s = stem;
        o.note.naccid = int8_t(naccidnone);
        return st().nobj;
    }
    void tie(int l, int r, bool over)
    {
        st().objects[l].note.t_rt = uint8_t(r);
        st().objects[r].note.t_lf = uint8_t(l);
        st().objects[r].note.t_ov = over;
    }
};

// The upper notes of two chords tied under: the inner head rule; a single
// note (its chord's lowest) takes the outer one.
TEST_F(Ties, CommonTieUnderStemsDownSitsAtTheHeads)
{
    st().minx = 10;
    st().maxx = 290;
    for (int p : {-2, -3}) {  // on a line, in a space
        st().nobj = 0;
        const int l = addnote(60, p, 1), r = addnote(120, p, 1);
        addnote(60, p - 4, 1);
        addnote(120, p - 4, 1);
        tie(l, r, false);
        computechordstems(score, session, 1, 60, true);
        computechordstems(score, session, 1, 120, true);
        Tcurvepoint pts[3];
        tiepoints(score, session, 1, l, r, false, false, pts);
        const int dy = p % 2 == 0 ? 3 : 0;
        const Tnotedata &a = st().objects[l].note, &b = st().objects[r].note;
        EXPECT_EQ(pts[0].x, a.headx + 10) << p;
        EXPECT_EQ(pts[0].y, st().objects[l].y + dy) << p;
        EXPECT_EQ(pts[2].x, b.headx - 6) << p;
        EXPECT_EQ(pts[2].y, st().objects[r].y + dy) << p;
        EXPECT_EQ(pts[1].x, (pts[0].x + pts[2].x) / 2);
        EXPECT_GT(pts[1].y, pts[0].y) << "the arc bends down under the notes";
    }
    st().nobj = 0;
    const int l = addnote(60, -2, 1), r = addnote(120, -2, 1);
    Tcurvepoint pts[3];
    tiepoints(score, session, 1, l, r, false, false, pts);
    EXPECT_EQ(pts[0].x, st().objects[l].note.headx + 2);
    EXPECT_EQ(pts[0].y, st().objects[l].y + 6);
    EXPECT_EQ(pts[2].x, st().objects[r].note.headx - 6);
}

TEST_F(Ties, ArchGrowsWithTheSpan)
{
    st().lines = 0;  // no line nudges
    const Tcurvepoint a{0, 50}, near{5, 50}, far{200, 50};
    EXPECT_EQ(tiemiddley(score, 1, a, near, 1, false), 52);
    EXPECT_EQ(tiemiddley(score, 1, a, near, 1, true), 51);
    EXPECT_EQ(tiemiddley(score, 1, a, far, 1, false), 58);
    EXPECT_EQ(tiemiddley(score, 1, a, far, -1, true), 45);
    st().lines = 5;
    EXPECT_EQ(tiemidnudge(score, 1, st().sy + 8, 1), st().sy + 10);  // on a line: 2 in the arch's direction
    EXPECT_TRUE(steepcurve({0, 0}, {1, 9}));
    EXPECT_FALSE(steepcurve({0, 0}, {1, 8}));
}

TEST_F(Ties, NoteDrawsItsTieAndNoHalfWithoutANextSystem)
{
    st().minx = 10;
    st().maxx = 290;
    const int l = addnote(60, -2, 1), r = addnote(140, -2, 1);
    tie(l, r, false);
    drawobject(layoutobject(score, session, 1, l).score(), session, 1, l, Tink{inkcolour, false}, false, false);
    drawobject(layoutobject(score, session, 1, r).score(), session, 1, r, Tink{inkcolour, false}, false, false);
    // Ink between the heads, below them: the tie.
    int ink = 0;
    for (int x = 80; x < 120; ++x)
        for (int y = st().objects[l].y; y < st().objects[l].y + 12; ++y) ink += page.canvas().pixel(x, y) != 0xFFFFFF;
    EXPECT_GT(ink, 20);
    // A tie to the next system with no next system draws nothing after the note.
    fill(page, 0xFFFFFF);
    st().objects[r].note.t_lf = 0;
    st().objects[r].note.t_rt = 255;
    drawtiehalf(score, session, 1, r, false, false, inkcolour);
    EXPECT_EQ(inkbox(page), QRect());
}

} // namespace

namespace {

TEST_F(Ties, TieToTheNextSystemDrawsBothHalvesOnOnePage)
{
    Tstaverecord *next = appendstave(score);
    next->sy = 160;
    next->lines = 5;
    for (Tstaverecord *r : {&st(), next}) {
        r->minx = 10;
        r->maxx = 290;
        r->pagen = 1;
    }
    const int n = addnote(200, -2, 1);
    st().objects[n].note.t_rt = 255;
    Tobjectrecord &c = next->objects[++next->nobj];
    initobjectkind(c, oknote);
    c.x = 80;
    c.y = next->sy + 8;
    c.note.p = -2;
    c.note.d = 3;
    c.note.s = 1;
    c.note.t_lf = 255;
    c.note.naccid = int8_t(naccidnone);
    ASSERT_EQ(nextsystemstave(score, 1), 2);
    drawobject(layoutobject(score, session, 1, n).score(), session, 1, n, Tink{inkcolour, false}, false, false);
    auto ink = [&](QRect r) {
        int k = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) k += page.canvas().pixel(x, y) != 0xFFFFFF;
        return k;
    };
    EXPECT_GT(ink(QRect(215, 108, 70, 12)), 20);  // to the end of the first stave
    EXPECT_GT(ink(QRect(30, 168, 40, 12)), 20);   // from the start of the next
}

} // namespace

namespace {

// Voice and piano in two systems, laid out as the program opens it; the
// voice's last notes of the first system are given ties, and the page is
// drawn with them and without them: the pixels that differ are the ties'.
class VoiceAndPianoTies : public RenderTest {
protected:
    static constexpr uint16_t voice1 = 1, voice2 = 4; // the Voice stave of each system
    std::unique_ptr<Bitmap> image;

    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
        ASSERT_EQ(nextsystemstave(score, voice1), voice2);
        writebacklayout(score, session);
        const QSize size = svtool::pageimagesize(score);
        image = std::make_unique<Bitmap>(size.width(), size.height());
        setrendertargets(&image->canvas(), &print.canvas(), nullptr);
    }
    Tobjectrecord &note(uint16_t s, int i) { return score.staves[s]->objects[i]; }
    void place(uint16_t s, int i, int p)
    {
        note(s, i).note.p = int8_t(p);
        note(s, i).y = score.staves[s]->sy - 4 * p;
    }
    QImage drawn()
    {
        fill(*image, 0xFFFFFF);
        const Tpagelayout laid = layoutpage(score, session, 1);
        drawpageobjects(laid.score(), session, 1);
        return image->image().copy();
    }
    // Rows of the pixels that differ between two drawings in columns x1..x2.
    static std::vector<int> rows(const QImage &a, const QImage &b, int x1, int x2)
    {
        std::vector<int> r;
        for (int y = 0; y < a.height(); ++y)
            for (int x = x1; x <= x2; ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) r.push_back(y);
        return r;
    }
    static double mean(const std::vector<int> &v)
    {
        double sum = 0;
        for (int y : v) sum += y;
        return v.empty() ? 0 : sum / double(v.size());
    }
};

// A note that ends a slur over the notes and carries a tie on into the next
// system, where the tie continues under the notes: the slur stays over the
// notes, as it was written, when the score is opened and drawn.
TEST_F(VoiceAndPianoTies, ANoteEndingASlurKeepsItsDirectionWhenItsTieRunsOn)
{
    const Tstaverecord &v = *score.staves[voice1];
    ASSERT_EQ(v.objects[13].note.p, 3);
    ASSERT_EQ(v.objects[14].note.p, 1);
    ASSERT_EQ(note(voice2, 4).note.p, 1);
    const QImage without = drawn();
    note(voice1, 13).note.t_rt = 14;
    note(voice1, 14).note.t_lf = 13;
    note(voice1, 14).note.t_ov = 1;
    note(voice1, 14).note.t_rt = 255;
    note(voice2, 4).note.t_lf = 255;
    note(voice2, 4).note.t_ov = 0;
    // Opening lays out every stave into the score.
    writebacklayout(score, session);
    EXPECT_EQ(note(voice1, 14).note.t_ov, 1) << "the slur's direction";
    // The slur's ink between the two heads lies above them.
    const std::vector<int> slur = rows(without, drawn(), v.objects[13].x + 8, v.objects[14].x - 8);
    ASSERT_FALSE(slur.empty());
    EXPECT_LT(mean(slur), v.objects[13].y);
}

// On a small stave the notes are drawn shrunk toward its middle line; the
// ties end at the drawn heads: a whole tie, and the halves of a tie across
// the system break, over the notes and under them, to the end of the first
// system and from the start of the next.
TEST_F(VoiceAndPianoTies, TiesOnASmallStaveMeetTheirNotes)
{
    // Well below the middle line, where the shrinking moves a head most.
    for (auto [s, i] : {std::pair<uint16_t, int>{voice1, 13}, {voice1, 14}, {voice2, 4}}) place(s, i, -6);
    const Tobjectrecord &first = note(voice1, 13), &last = note(voice1, 14), &next = note(voice2, 4);
    for (uint8_t size : {1, 2}) {
        for (uint16_t s : {voice1, voice2}) score.staves[s]->size = size;
        for (auto [s, i] : {std::pair<uint16_t, int>{voice1, 13}, {voice1, 14}, {voice2, 4}})
            note(s, i).note.t_lf = note(s, i).note.t_rt = 0;
        const QImage without = drawn();
        for (bool over : {false, true}) {
            note(voice1, 13).note.t_rt = 14;
            note(voice1, 14).note.t_lf = 13;
            note(voice1, 14).note.t_ov = over;
            note(voice1, 14).note.t_rt = 255;
            note(voice2, 4).note.t_lf = 255;
            note(voice2, 4).note.t_ov = over;
            const QImage with = drawn();
            const int dir = over ? -1 : 1;
            // Where each arc leaves its note, before the shrinking: a whole
            // tie between heads on one step, stems down, starts 6 under the
            // first head or 6 over it and 2 higher again as every arc over;
            // a half 4 from its note.
            struct End {
                const char *tie;
                uint16_t s;
                int32_t y, x1, x2;
            };
            for (const End &e : {End{"whole tie", voice1, first.y + (over ? -8 : 6), first.x + (over ? 4 : 2),
                                     first.x + (over ? 6 : 4)},
                                 End{"to the end", voice1, last.y + 4 * dir, last.x + 6, last.x + 8},
                                 End{"from the start", voice2, next.y + 4 * dir, next.x - 8, next.x - 6}}) {
                const std::string what =
                    std::string(e.tie) + (over ? " over" : " under") + ", stave size " + std::to_string(size);
                const std::vector<int> end = rows(without, with, e.x1, e.x2);
                ASSERT_FALSE(end.empty()) << what;
                EXPECT_NEAR(mean(end), stavescaley(score, e.y, e.s), 2) << what;
            }
        }
    }
}

} // namespace
