/*
 * Checks how single objects resolve to a stem direction or a glyph number, and how chains of text
 * objects are cleaned up. A text too long for one object continues in pieces: the head links to a
 * piece by its object number, and each piece may link to the next. The clean-up follows the links
 * from every head, cuts those that close a loop, and then turns pieces that no head reached into
 * empty objects. Slots are never closed up, so the surviving links and object numbers stay valid,
 * and a second run finds nothing to do.
 */
#include "../support/scoretest.h"
#include "model/common.h"
#include "model/objects.h"

#include <gtest/gtest.h>

namespace {
using ObjectHelpers = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// A stored 3 means automatic: position 0 and above gives 1, below gives 0. Any other value is
// passed through whatever the position, even 5. stemdirection only reads, while fixstemdirection
// also stores the result, so the order of the two calls matters here.
TEST_F(ObjectHelpers, StemDirectionResolvesAutomaticByPosition)
{
    struct { uint8_t s; int8_t p; uint8_t result; } cases[] = {
        {3, 0, 1}, {3, 5, 1}, {3, -1, 0}, {3, -8, 0}, {0, 4, 0}, {1, -4, 1}, {2, 0, 2}, {5, -3, 5}};
    for (auto c : cases) {
        Tnotedata n{};
        n.s = c.s;
        n.p = c.p;
        EXPECT_EQ(stemdirection(n), c.result) << int(c.s) << " " << int(c.p);
        EXPECT_EQ(n.s, c.s);
        EXPECT_EQ(fixstemdirection(n), c.result);
        EXPECT_EQ(n.s, c.result);
    }
}

TEST_F(ObjectHelpers, ClefGlyphs)
{
    // For codes 0 to 3 a nonzero csize adds 4 to the glyph, as with 3 and 7 for code 0. Code 5
    // gives the same glyph at either size, and codes without a clef give 254.
    struct { uint8_t code, csize, glyph; } cases[] = {
        {0, 0, 3}, {1, 0, 2}, {2, 0, 0}, {3, 0, 1}, {0, 1, 7}, {1, 2, 6}, {2, 1, 4}, {3, 1, 5},
        {4, 0, 254}, {5, 0, 226}, {6, 0, 119}, {5, 1, 226}, {7, 0, 254}, {200, 0, 254}};
    for (auto c : cases) {
        Tclefdata clef{};
        clef.clef = c.code;
        clef.csize = c.csize;
        EXPECT_EQ(clefsymbolnumber(clef), c.glyph) << int(c.code) << " " << int(c.csize);
    }
}

TEST_F(ObjectHelpers, BarlineGlyphs)
{
    // Indexed by barline code. The last entries lie at and past the end of the known codes, where
    // the answer is 0, except that code 9 shares glyph 39 with code 0.
    const uint8_t glyph[] = {39, 40, 69, 67, 68, 41, 224, 224, 0, 39, 0, 0};
    for (int code = 0; code < 12; ++code) {
        Tbarlinedata b{};
        b.btyp = static_cast<uint8_t>(code);
        // The flag makes no difference on staves with two or more lines. On a one-line stave it
        // alone chooses between 254 and 225.
        EXPECT_EQ(barlinesymbol(b, 5, false), glyph[code]) << code;
        EXPECT_EQ(barlinesymbol(b, 2, true), glyph[code]) << code;
        EXPECT_EQ(barlinesymbol(b, 1, false), 254) << code;   // one-line staves ignore the code
        EXPECT_EQ(barlinesymbol(b, 1, true), 225) << code;
    }
    Tbarlinedata b{};
    // The largest byte must not index past the glyph table.
    b.btyp = 255;
    EXPECT_EQ(barlinesymbol(b, 5, false), 0);
}

// Builds one stave of linked texts directly in its object array, so a test can create links that
// are broken or run in circles. The score is reset on both sides of each test because the stave
// belongs to the shared document.
class TextChains : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetscore(doc, session);
        r = appendstave(score);
    }
    void TearDown() override { resetscore(doc, session); }

    // Adds a text and returns its number, counted from 1. The link may name an object that is
    // added only later, so the tests must know the numbers in advance. Full texts keep text, link
    // and attribute in their own set of fields, hence the two branches.
    int text(uint8_t kind, bool piece, uint8_t link)
    {
        Tobjectrecord &o = r->objects[++r->nobj];
        initobjectkind(o, kind);
        if (kind == okfulltext) {
            o.ftext.fatt = piece ? tacontinuation : 0;
            o.ftext.flink = link;
            o.ftext.fstr = piece ? "piece" : "head";
        } else {
            o.text.tatt = piece ? tacontinuation : 0;
            o.text.link = link;
            o.text.text = piece ? "piece" : "head";
        }
        return r->nobj;
    }
    bool cleared(int k) const { return r->objects[k].typ == oknothing; }

    Tstaverecord *r = nullptr;
};

TEST_F(TextChains, ContinuationPiecesAreUnmeasured)
{
    const int head = text(oktext, false, 2);
    const int piece = text(oktext, true, 0);
    const int fpiece = text(okfulltext, true, 0);
    const int header = text(okheadertext, true, 0);
    EXPECT_FALSE(isunmeasuredtext(score, 1, head));
    EXPECT_TRUE(isunmeasuredtext(score, 1, piece));
    EXPECT_TRUE(isunmeasuredtext(score, 1, fpiece));
    EXPECT_FALSE(isunmeasuredtext(score, 1, header));   // only simple and full texts
    // SetUp appended a single stave, so number 2 must be refused without reading a record.
    EXPECT_FALSE(isunmeasuredtext(score, 2, 1));        // not a stave
}

TEST_F(TextChains, KeepsReachedPiecesAndRemovesOrphans)
{
    const int h = text(oktext, false, 3);       // 1 -> 3 -> 4
    const int orphan = text(oktext, true, 0);   // 2: its head is gone
    const int p1 = text(oktext, true, 4);
    const int p2 = text(oktext, true, 0);
    const int fh = text(okfulltext, false, 6);  // 5 -> 6
    const int fp = text(okfulltext, true, 0);
    const int forphan = text(okfulltext, true, 0);
    const int footerorphan = text(okfootertext, true, 0);
    // Removed are 2, 7 and the footer piece 8. Piece 4 survives although its head does not name
    // it, since it is reached through 3.
    EXPECT_EQ(removeorphantextpieces(*r), 3);
    EXPECT_TRUE(cleared(orphan));
    EXPECT_TRUE(cleared(forphan));
    EXPECT_TRUE(cleared(footerorphan));
    for (int k : {h, p1, p2, fh, fp}) EXPECT_FALSE(cleared(k)) << k;
    EXPECT_EQ(r->objects[h].text.link, p1);
    // The overload that takes a score and a stave number works on the same record and finds it
    // already clean.
    EXPECT_EQ(removeorphantextpieces(score, 1), 0);
}

TEST_F(TextChains, WithoutAnyLinkEveryPieceGoesAndEveryHeadStays)
{
    const int h = text(oktext, false, 0);
    const int p = text(oktext, true, 0);
    const int footer = text(okfootertext, true, 0);
    const int fh = text(okfulltext, false, 0);
    const int fp = text(okfulltext, true, 0);
    // Heads need no link to stay. Pieces do need to be reached, and a footer piece goes like the
    // others.
    EXPECT_EQ(removeorphantextpieces(*r), 3);
    for (int k : {p, footer, fp}) EXPECT_TRUE(cleared(k)) << k;
    for (int k : {h, fh}) EXPECT_FALSE(cleared(k)) << k;
    EXPECT_EQ(removeorphantextpieces(*r), 0);
}

TEST_F(TextChains, HeadLinkingBackToItselfIsCut)
{
    // A head may not be part of its own continuation. Its link is set to 0, but the head itself
    // stays.
    const int self = text(oktext, false, 1);            // 1 -> 1
    const int h = text(okfulltext, false, 3);          // 2 -> 3 -> 2
    const int p = text(okfulltext, true, 2);
    EXPECT_EQ(removeorphantextpieces(*r), 1);
    EXPECT_EQ(r->objects[self].text.link, 0);
    EXPECT_FALSE(cleared(self));
    // The loop is cut at the head and not at the piece's link back. This leaves piece 3 unreached,
    // so the same call removes it.
    EXPECT_EQ(r->objects[h].ftext.flink, 0);
    EXPECT_TRUE(cleared(p));                            // no head reaches it any more
}

TEST_F(TextChains, EveryChainWalkEnds)
{
    // A piece linking to itself, and a loop that does not pass its head.
    const int h1 = text(oktext, false, 2);     // 1 -> 2 -> 2
    const int selfpiece = text(oktext, true, 2);
    const int h2 = text(oktext, false, 4);     // 3 -> 4 -> 5 -> 4
    const int a = text(oktext, true, 5);
    const int b = text(oktext, true, 4);
    const int h3 = text(okfulltext, false, 7); // 6 -> 7 -> 8 -> 7
    const int fa = text(okfulltext, true, 8);
    const int fb = text(okfulltext, true, 7);
    // This is object 9, so the link names itself. Pointing at a piece is not enough to keep it:
    // the walk must have come from a head.
    const int loneloop = text(oktext, true, 9);  // an orphan linking to itself
    EXPECT_EQ(removeorphantextpieces(*r), 1);
    EXPECT_TRUE(cleared(loneloop));
    for (int k : {h1, selfpiece, h2, a, b, h3, fa, fb}) EXPECT_FALSE(cleared(k)) << k;
    EXPECT_EQ(r->objects[h1].text.link, selfpiece);
    // Here the link that returns to an already visited piece is cut, not the one from the head, so
    // every piece in the loop is kept.
    EXPECT_EQ(r->objects[selfpiece].text.link, 0);
    EXPECT_EQ(r->objects[a].text.link, b);
    // Piece 5 closed the loop 4 to 5 to 4. Only its link goes, and the link from 4 to 5 stays.
    EXPECT_EQ(r->objects[b].text.link, 0);
    EXPECT_EQ(r->objects[fb].ftext.flink, 0);
    EXPECT_EQ(removeorphantextpieces(*r), 0);
}

TEST_F(TextChains, LinksOutsideTheStaveOrFamilyEndTheChain)
{
    const int h = text(oktext, false, 200);    // beyond nobj
    const int p = text(oktext, true, 0);
    const int fh = text(okfulltext, false, 2); // names a simple text piece
    // Neither head saves piece 2. The link 200 is past the three objects of the stave, and a full
    // text cannot continue in a simple text.
    EXPECT_EQ(removeorphantextpieces(*r), 1);
    EXPECT_TRUE(cleared(p));
    EXPECT_FALSE(cleared(h));
    EXPECT_FALSE(cleared(fh));
}

} // namespace
