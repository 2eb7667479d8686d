/*
 * Exercises the curve operations on small hand-built staves: walking a chain of anchors, judging
 * its bend, turning ties and slurs into curves and back, merging two curves, and numbering.
 * Anchors are objects joined by their indices in c_lf and c_rt, where 0 ends the chain, much as
 * t_lf and t_rt join two notes. The fixture plugs in its own tie geometry, curve drawer and user
 * interface hooks, so results depend on known points and the calls land in vectors that the tests
 * read.
 */
#include "operations/curves.h"
#include "scorefixture.h"
#include "services/uihooks.h"
#include "model/session.h"

#include <algorithm>
#include <vector>

namespace {

using namespace sv;

// Stands in for the user interface by recording calls. A message box is kept as heading and text
// joined by a bar and answered with 1, so a refusal can be checked as one string and no test waits
// for a user.
struct Marks : Tuihooks {
    std::vector<bool> modified;
    std::vector<std::string> boxes;
    bool hasscorewindow() override { return true; }
    void setmodified(bool m) override { modified.push_back(m); }
    int messagebox(const Tmessagerequest &r, bool &ticked) override
    {
        ticked = false;
        boxes.push_back(r.heading + "|" + r.text);
        return 1;
    }
};

class Curves : public svtest::ScoreFixture {
protected:
    Marks marks;
    std::vector<std::pair<int, bool>> drawn;
    void SetUp() override
    {
        ScoreFixture::SetUp();
        installuihooks(&marks);
        stave(100);
        // A tie or slur as three points: above the left note, midway, above the right.
        settiegeometry([](const Tscore &score, const Tsession &, uint16_t s, int l, int r, bool, Tcurvepoint(&p)[3]) {
            const Tobjectrecord &a = score.staves[s]->objects[l], &b = score.staves[s]->objects[r];
            // Notes at x 250 and 400 give points at x 255, 325 and 395, so sorted by x the anchors
            // fall between the two notes. Smaller y is higher, which is why the middle point
            // starts from the lesser y.
            p[0] = {a.x + 5, a.y - 10};
            p[1] = {(a.x + b.x) / 2, std::min(a.y, b.y) - 20};
            p[2] = {b.x - 5, b.y - 10};
            return true;
        });
        setcurvedrawer([this](const Tscore &, const Tsession &, uint16_t, int first, bool erase) {
            drawn.push_back({first, erase});
        });
    }
    void TearDown() override
    {
        // The drawer captures this and the hooks point at marks, and both go when the fixture
        // does, so they are detached before the base class tears down.
        resetcurves();
        installuihooks(nullptr);
        ScoreFixture::TearDown();
    }
    // Looked up afresh at each call, so it still finds stave 1 after a test has reset the score
    // and built the stave again.
    Tstaverecord &st() { return *score.staves[1]; }
    Tobjectrecord &anchor(int16_t x, int32_t y)
    {
        Tobjectrecord &o = add(st(), okcurve, x, y);
        return o;
    }
    // Both ends must be set, since each note holds the index of the other. Indices are stored in
    // eight bits.
    void tie(int l, int r)
    {
        st().objects[l].note.t_rt = uint8_t(r);
        st().objects[r].note.t_lf = uint8_t(l);
    }
};

TEST_F(Curves, ChainWalks)
{
    twocurves(st());
    anchor(60, 80); // a lone anchor
    EXPECT_EQ(chainend(score, 1, 3), 1);
    EXPECT_EQ(chainend(score, 1, 6), 6);
    EXPECT_EQ(chainendrecord(st(), 5), 4);
    EXPECT_EQ(curvelastanchor(score, 1, 1), 3);
    EXPECT_EQ(curvelastanchor(score, 1, 6), 6);
    // Anything but an anchor has no last anchor.
    add(st(), okbarline, 80, 80);
    const int other = st().nobj;
    EXPECT_EQ(curvelastanchor(score, 1, other), 0);
    EXPECT_EQ(curvelastanchor(score, 2, 1), 0);
    // A looped chain ends instead of running on.
    linkanchors(st(), 3, 1);
    const int end = curvelastanchor(score, 1, 2);
    EXPECT_TRUE(end >= 1 && end <= 3);
    // Cuts the loop at both ends by hand, which leaves 1-2-3 as a plain chain again. Deleting from
    // anchor 5 must then clear 4 and 5 only. Cleared objects become oknothing in place, so the
    // other indices stay valid.
    st().objects[3].curve.c_rt = 0;
    st().objects[1].curve.c_lf = 0;
    deletecurvechain(score, 1, 5);
    EXPECT_EQ(st().objects[4].typ, oknothing);
    EXPECT_EQ(st().objects[5].typ, oknothing);
    EXPECT_EQ(st().objects[3].typ, okcurve);
}

TEST_F(Curves, BendDirection)
{
    anchor(10, 80);
    anchor(50, 70);
    linkanchors(st(), 1, 2);
    EXPECT_TRUE(curvebendsup(score, 1, 2)); // ends above the stave's y, no inner anchor
    st().objects[1].y = 120;
    st().objects[2].y = 120;
    EXPECT_FALSE(curvebendsup(score, 1, 1));
    Tobjectrecord &mid = anchor(30, 110); // an inner anchor above the ends' mean
    linkanchors(st(), 1, 3);
    // The chain now runs 1, 3, 2: link order and object order differ. With both ends at y 120
    // their mean is 120, so an inner anchor at 110 bends the curve up and one at 130 bends it
    // down.
    linkanchors(st(), 3, 2);
    EXPECT_TRUE(curvebendsup(score, 1, 1));
    mid.y = 130;
    EXPECT_FALSE(curvebendsup(score, 1, 1));
}

TEST_F(Curves, SlursBecomeCurvesAndBack)
{
    note(st(), 100, 0);
    note(st(), 200, 2); // a slur within a bar
    tie(1, 2);
    note(st(), 250, 0);
    add(st(), okbarline, 300, 100);
    note(st(), 400, 3); // a slur across the barline
    tie(3, 5);
    EXPECT_EQ(tiestocurves(score, session, 1, true), 1);
    // The slur inside the bar stays a slur; the other is three anchors now.
    int anchors = 0, slurs = 0;
    // Slurs are counted by t_lf alone, which is set on the right-hand note, so each slur counts
    // once.
    for (int i = 1; i <= st().nobj; ++i) {
        anchors += st().objects[i].typ == okcurve;
        slurs += st().objects[i].typ == oknote && st().objects[i].note.t_lf != 0;
    }
    EXPECT_EQ(anchors, 3);
    EXPECT_EQ(slurs, 1);

    // Back: the anchors sit over the notes' heads, so they become the slur again.
    EXPECT_EQ(curvestoties(score, 1, true), 0);
    anchors = 0;
    int right = 0;
    // Anchors have gone in and out of the object list, so the note is found by its x rather than
    // by its earlier index.
    for (int i = 1; i <= st().nobj; ++i) {
        anchors += st().objects[i].typ == okcurve;
        if (st().objects[i].typ == oknote && st().objects[i].x == 400) right = i;
    }
    EXPECT_EQ(anchors, 0);
    ASSERT_NE(right, 0);
    const int left = st().objects[right].note.t_lf;
    EXPECT_EQ(st().objects[left].x, 250);
    EXPECT_EQ(st().objects[left].note.t_rt, right);
    EXPECT_TRUE(st().objects[right].note.t_ov);
}

TEST_F(Curves, ConvertTieKeepsItInvisibleSlurLosesIt)
{
    note(st(), 100, 0);
    note(st(), 200, 0);
    tie(1, 2);
    convertslurtocurve(score, session, 1, 2);
    // Two notes and three anchors at x 105, 150 and 195 make five objects, which moves the right
    // note from index 2 to 5 while the left one stays at 1.
    ASSERT_EQ(st().nobj, 5);
    const Tnotedata &right = st().objects[5].note; // anchors sort between the notes
    EXPECT_EQ(st().objects[5].x, 200);
    EXPECT_EQ(right.t_lf, 1);
    EXPECT_TRUE(right.tieatt & tieinvisible);
    int firstanchor = 0, invisibleanchors = 0;
    for (int i = 1; i <= 5; ++i) {
        const Tobjectrecord &o = st().objects[i];
        if (o.typ != okcurve) continue;
        if (o.curve.c_lf == 0) firstanchor = i;
        invisibleanchors += (o.curve.catt & tieinvisible) != 0;
        EXPECT_EQ(o.curve.cdep, 1);
    }
    EXPECT_NE(firstanchor, 0);
    // The first anchor stays without the invisible flag and the two after it carry it, hence the
    // count of 2.
    EXPECT_EQ(st().objects[firstanchor].curve.catt & tieinvisible, 0);
    EXPECT_EQ(invisibleanchors, 2);

    resetscore(doc, session);
    createstavezero(score);
    stave(100);
    note(st(), 100, 0);
    // Step 3 against step 0 makes this a slur, not a tie: its curve replaces it and the links of
    // both notes are cleared.
    note(st(), 200, 3);
    tie(1, 2);
    convertslurtocurve(score, session, 1, 2);
    EXPECT_EQ(st().objects[1].note.t_rt, 0);
    EXPECT_EQ(st().objects[5].note.t_lf, 0);

    // A full stave refuses with a message.
    note(st(), 300, 0);
    note(st(), 400, 0);
    tie(st().nobj - 1, st().nobj);
    const int keep = st().nobj;
    // Only the count is raised. Three anchors on top of 248 objects would make 251, more than the
    // 250 a stave holds, so the conversion has to refuse.
    st().nobj = 248;
    convertslurtocurve(score, session, 1, keep);
    ASSERT_EQ(marks.boxes.size(), 1u);
    EXPECT_EQ(marks.boxes[0], "Stave full|Stave 1 is too complex to convert. Operation abandoned.");
}

TEST_F(Curves, MergeByDistance)
{
    twocurves(st()); // anchors at x 10..50, y 0
    st().objects[4].x = 60; // 30 units from anchor 3
    select({{1, 3}, {1, 4}});
    mergetwocurves(doc, session);
    // At 30 units apart the chains are joined end to end and no anchor is lost: k = 1 has no left
    // link, k = 5 no right link, and 3 and 4 now point at each other.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(st().objects[k].curve.c_lf, k - 1) << k;
        EXPECT_EQ(st().objects[k].curve.c_rt, k < 5 ? k + 1 : 0) << k;
    }
    // 20 apart: the first goes to the midpoint, the second disappears.
    resetscore(doc, session);
    createstavezero(score);
    stave(100);
    twocurves(st());
    st().objects[4].x = 50;
    st().objects[4].y = 0;
    st().objects[3].x = 30;
    select({{1, 3}, {1, 4}});
    mergetwocurves(doc, session);
    // Anchors at x 30 and 50 meet at 40. Anchor 3 survives and takes over the link to 5, whose
    // left link must change from 4 to 3 as well.
    EXPECT_EQ(st().objects[3].x, 40);
    EXPECT_EQ(st().objects[4].typ, oknothing);
    EXPECT_EQ(st().objects[3].curve.c_rt, 5);
    EXPECT_EQ(st().objects[5].curve.c_lf, 3);
}

TEST_F(Curves, GradientWrapsAndFlatToggles)
{
    twocurves(st());
    session.focusstave = 1;
    session.focusobject = 3;
    adjustcurvegradient(score, session, session.focusstave, session.focusobject, false);
    EXPECT_EQ(st().objects[3].curve.cgrad, -90);
    // From -90 the opposite step lands on 90, so the two ends of the range adjoin. Two changes
    // account for four calls of the drawer.
    adjustcurvegradient(score, session, session.focusstave, session.focusobject, true);
    EXPECT_EQ(st().objects[3].curve.cgrad, 90);
    EXPECT_EQ(drawn.size(), 4u);
    session.focusobject = 2; // an inner anchor: no change, still modified
    adjustcurvegradient(score, session, session.focusstave, session.focusobject, true);
    EXPECT_EQ(st().objects[2].curve.cgrad, 90);
    EXPECT_EQ(marks.modified.size(), 3u);

    // The flag belongs to the whole chain: starting from the inner anchor sets it on 1 to 3, and
    // starting from the end anchor clears it again. The second chain is untouched.
    EXPECT_TRUE(togglecurveflat(score, session, 1, 2));
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(st().objects[k].curve.catt & tieflat) << k;
    EXPECT_FALSE(st().objects[4].curve.catt & tieflat);
    EXPECT_TRUE(togglecurveflat(score, session, 1, 3));
    EXPECT_FALSE(st().objects[1].curve.catt & tieflat);
    add(st(), okbarline, 500);
    EXPECT_FALSE(togglecurveflat(score, session, 1, 6));
}

TEST_F(Curves, NumbersAndFarPoints)
{
    twocurves(st());
    stave(200);
    anchor(10, 10); // on stave 1 again: a lone anchor
    EXPECT_EQ(numbercurves(score, 1, 2), 3);
    EXPECT_EQ(st().objects[2].curve.cid, 1);
    EXPECT_EQ(st().objects[5].curve.cid, 2);
    EXPECT_EQ(st().objects[6].curve.cid, 3);

    EXPECT_FALSE(isfarpoint(100, 100, 0));
    EXPECT_TRUE(isfarpoint(100, 100, 300));
    // The third value is measured against 100: 300 is far and 110 is not. A 0 is never reported as
    // far, which matters because 0 is also what clearing a point writes.
    EXPECT_FALSE(isfarpoint(100, 100, 110));
    Tobjectrecord &n = note(st(), 300, 0);
    n.note.stemendx = 305;
    n.note.stemendy = 400;
    n.note.fbx = 305;
    n.note.fby = 72;
    // Of the two y values, 400 is far from the note and becomes 0, while 72 is near enough to
    // stay.
    EXPECT_EQ(clearfarnotepoints(score, 1), 1);
    EXPECT_EQ(n.note.stemendy, 0);
    EXPECT_EQ(n.note.fby, 72);
}

} // namespace
