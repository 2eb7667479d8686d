/*
 * Checks the conversion of chained simple texts into full texts, and the lyric extender lines that
 * replace trailing underscores. A simple text is a chain of records of ten characters each, joined
 * by slot numbers; conversion gathers the chain into its head and empties the pieces it no longer
 * needs. Extenders are measured from the text with its underscores, which are then removed, either
 * by a direct call or while an older document is loaded.
 */
#include "operations/lyrictexts.h"

#include "documents/readwrite.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "scorefixture.h"

namespace {

using namespace sv;

class Lyrictexts : public svtest::ScoreFixture {
protected:
    // A simple text cut into 10-character pieces in the given slots, head first.
    static void simpletext(Tstaverecord &r, const std::string &text, std::vector<int> slots, uint8_t ttyp = 0)
    {
        // Records are written straight into the chosen slots rather than appended, so a test can
        // give a chain any slot order.
        for (size_t p = 0; p < slots.size(); ++p) {
            Tobjectrecord &o = r.objects[slots[p]];
            initobjectrecord(o);
            o.typ = oktext;
            o.x = 100;
            o.ttyp = ttyp;
            o.text.font = 1;
            // The start is capped at the text's length, because substr throws when it begins
            // beyond the end. A surplus slot simply gets an empty piece.
            o.text.text = text.substr(std::min(text.size(), p * 10), 10);
            o.text.link = p + 1 < slots.size() ? static_cast<uint8_t>(slots[p + 1]) : 0;
            if (p > 0) o.text.tatt = tacontinuation;
        }
        // The object count only grows to the highest slot used, so several calls can build up one
        // stave.
        for (int s : slots) r.nobj = std::max<uint8_t>(r.nobj, static_cast<uint8_t>(s));
    }
    int lyricwidth(const std::string &text)
    {
        // A one-pixel bitmap is enough, since its canvas is needed only for measuring in score
        // font 1.
        Bitmap b(1, 1);
        b.canvas().font = scorefontfont(score.scorefonts[1]);
        return musictextwidth(b.canvas(), text);
    }
};

TEST_F(Lyrictexts, ShortTextBecomesOneFullTextAndItsPiecesEmpty)
{
    Tstaverecord &r = stave(100);
    // The 24 characters fill pieces of 10, 10 and 4.
    simpletext(r, "Allegro ma non troppo a-", {1, 2, 3});
    r.objects[1].text.emel = 7;
    EXPECT_EQ(convertsimpletext(score, 1, 1), 0);
    EXPECT_EQ(r.objects[1].typ, okfulltext);
    EXPECT_EQ(r.objects[1].ftext.fstr, "Allegro ma non troppo a-");
    EXPECT_EQ(r.objects[1].ftext.ffnt, 1);
    EXPECT_EQ(r.objects[1].ftext.fmel, 7);
    EXPECT_EQ(r.objects[2].typ, oknothing);
    EXPECT_EQ(r.objects[3].typ, oknothing);
    // The whole text is in the head, which links to none of the emptied pieces.
    EXPECT_EQ(r.objects[1].ftext.flink, 0);
    // Not a simple text any more, and a piece is never a head.
    EXPECT_EQ(convertsimpletext(score, 1, 1), -1);
}

TEST_F(Lyrictexts, LongTextContinuesInTheLowestOldPiece)
{
    Tstaverecord &r = stave(100);
    std::string text;
    for (int i = 0; i < 95; ++i) text += static_cast<char>('a' + i % 26);
    // Pieces in slots out of order: the continuation goes to the lowest.
    simpletext(r, text, {5, 9, 3, 8, 2, 10, 7, 6, 4, 11});
    convertsimpletexts(score, 1);
    const Tobjectrecord &head = r.objects[5];
    ASSERT_EQ(head.typ, okfulltext);
    // A full text record takes 80 of the 95 characters. The other 15 go to slot 2, the lowest slot
    // apart from the head's own.
    EXPECT_EQ(head.ftext.fstr.size(), 80u);
    EXPECT_EQ(head.ftext.flink, 2);
    const Tobjectrecord &second = r.objects[2];
    EXPECT_EQ(second.typ, okfulltext);
    EXPECT_EQ(second.ftext.fatt, tacontinuation);
    EXPECT_EQ(second.ftext.fstr.str() , text.substr(80));
    EXPECT_EQ(head.ftext.fstr.str() + second.ftext.fstr.str(), text);
    for (int k : {3, 4, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(r.objects[k].typ, oknothing) << k;
}

TEST_F(Lyrictexts, LoopedPieceChainEnds)
{
    Tstaverecord &r = stave(100);
    simpletext(r, "abcdefghijklmnopqrst", {1, 2});
    // The last piece points back to the head, so following links until a 0 would never end. The
    // result must hold each piece just once.
    r.objects[2].text.link = 1;
    EXPECT_EQ(convertsimpletext(score, 1, 1), 0);
    EXPECT_EQ(r.objects[1].ftext.fstr, "abcdefghijklmnopqrst");
}

TEST_F(Lyrictexts, TrailingCharacters)
{
    const Tcharset set = makecharset(" -_");
    // Trimming drops the whole tail but keeps at least one character, so "___" becomes "_".
    // Collapsing puts the last character back after such a trim: "ab -" becomes "ab" and then
    // "ab-", while "___" becomes "__".
    struct { const char *in, *trimmed, *collapsed; } cases[] = {
        {"ab___", "ab", "ab_"}, {"ab -", "ab", "ab-"}, {"ab", "ab", "ab"}, {"___", "_", "__"}, {"", "", ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(trimtrailingchars(c.in, set), c.trimmed) << c.in;
        EXPECT_EQ(collapsetrailingchars(c.in, set), c.collapsed) << c.in;
    }
}

TEST_F(Lyrictexts, LyricExtenderMeasuresTheWholePiece)
{
    score.scorefonts[1] = Tscorefont{true, "Times New Roman", 12, 0, 0, 0};
    Tstaverecord &r = stave(100);
    simpletext(r, "ab___", {1});
    simpletext(r, "_- _", {2});
    simpletext(r, "abcdefghijkl__", {3, 4}); // underscores in the second piece
    simpletext(r, "cd_", {5}, 3);
    // Each bit of the mask stands for a text type. Clearing bit 3 gives 0xFFF7, which leaves out
    // the text in slot 5.
    updatelyricextenders(score, 1, 0xFFFF & ~(1u << 3));
    EXPECT_EQ(r.objects[1].text.text, "ab");
    // The width includes the three underscores even though they are gone from the text, so it must
    // be taken before they are removed.
    EXPECT_EQ(r.objects[1].text.emel, lyricwidth("ab___"));
    EXPECT_GT(r.objects[1].text.emel, lyricwidth("ab"));
    // A text made up only of extender characters has no syllable to extend and stays unchanged,
    // with no length.
    EXPECT_EQ(r.objects[2].text.text, "_- _");
    EXPECT_EQ(r.objects[2].text.emel, 0);
    EXPECT_EQ(r.objects[3].text.text, "abcdefghij");
    EXPECT_EQ(r.objects[4].text.text, "kl__");
    EXPECT_EQ(r.objects[5].text.text, "cd_") << "type 3 is not in the set";
}

TEST_F(Lyrictexts, OlderDocumentsGetTheirExtendersMeasuredOnLoad)
{
    score.scorefonts[1] = Tscorefont{true, "Arial", 10, 0, 0, 0};
    Tstaverecord &r = stave(100);
    Tobjectrecord &o = r.objects[1];
    initobjectrecord(o);
    o.typ = okfulltext;
    o.x = 100;
    o.ftext.ffnt = 1;
    o.ftext.fstr = "la___";
    r.nobj = 1;
    const std::string text = writepreparedscoretext(score, "", Tsavescope{1, 1, false, false, 2});
    auto load = [&](const std::string &version) {
        std::string t = text;
        const size_t at = t.find("fileversion ");
        EXPECT_NE(at, std::string::npos);
        // Only the number before the semicolon is replaced, so both loads read the same content
        // under a different version.
        t.replace(at, t.find(';', at) - at, "fileversion " + version);
        resetscore(doc, session);
        EXPECT_EQ(replacewithtaggedscoretext(score, t).status, 0) << t;
        // The record is returned by value, so it outlives the reset at the next load.
        return score.staves[1]->objects[1];
    };
    const Tobjectrecord old = load("590");
    EXPECT_EQ(old.ftext.fstr, "la");
    EXPECT_EQ(old.ftext.fmel, lyricwidth("la___"));
    const Tobjectrecord current = load("801");
    EXPECT_EQ(current.ftext.fstr, "la___");
    EXPECT_EQ(current.ftext.fmel, 0);
}

} // namespace
