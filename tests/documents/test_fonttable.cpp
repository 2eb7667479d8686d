/*
 * Checks how the font table is compacted, merged and extended, using small scores built in memory.
 * The fixture creates the score's first stave when a text is first wanted, then adds texts that
 * refer to table entries by number. Each test fills entries, lets texts use some of them, and
 * checks both the table and the numbers in the texts, because renumbering must change the two
 * together.
 */
#include "documents/fonttable.h"
#include "documenttest.h"

#include <gtest/gtest.h>

namespace {

class Fonttable : public documenttest::Cleanscore {
protected:
    sv::Tstaverecord &stave()
    {
        // Made on first use only, so a test that never asks for a text keeps a score without
        // staves.
        if (score.stavecount == 0) {
            sv::createstavezero(score);
            sv::appendstave(score);
        }
        return *score.staves[1];
    }
    sv::Tobjectrecord &text(uint8_t kind, uint8_t font, uint8_t attributes = 0)
    {
        sv::Tstaverecord &r = stave();
        // Objects count from 1: the counter is raised first and then used as the index.
        sv::Tobjectrecord &o = r.objects[++r.nobj];
        sv::initobjectkind(o, kind);
        if (kind == sv::okfulltext) {
            o.ftext.ffnt = font;
            o.ftext.fatt = attributes;
        } else {
            o.text.font = font;
            o.text.tatt = attributes;
        }
        return o;
    }
    void font(int i, const char *name, int size, uint8_t style = 0, uint8_t charset = 1)
    {
        score.scorefonts[i] = {true, name, size, style, 0, charset};
    }
};

// New numbers follow the old table order, not the order of the texts: 3 becomes 1 and 7 becomes 2,
// although the text using 7 comes first. Font 5 is named only by a continuation piece, so it is
// dropped and the piece gets 0.
TEST_F(Fonttable, CompactRenumbersUsedFontsInOrder)
{
    font(3, "Arial", 10);
    font(7, "Verdana", 12);
    font(5, "Unused", 9);
    sv::Tobjectrecord &a = text(sv::okfulltext, 7);
    sv::Tobjectrecord &b = text(sv::oktext, 3);
    sv::Tobjectrecord &piece = text(sv::oktext, 5, sv::tacontinuation);  // pieces do not count
    sv::Tobjectrecord &header = text(sv::okheadertext, 0);
    const uint32_t generation = sv::fontmetricsgeneration;
    uint8_t n = 99;
    sv::compactfonts(score, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(b.text.font, 1);
    EXPECT_EQ(a.ftext.ffnt, 2);
    EXPECT_EQ(piece.text.font, 0);
    EXPECT_EQ(header.text.font, 0);
    EXPECT_EQ(score.scorefonts[1].name, "Arial");
    EXPECT_EQ(score.scorefonts[2].name, "Verdana");
    EXPECT_EQ(sv::usedfonts.count(), 2u);
    EXPECT_TRUE(sv::usedfonts.test(1) && sv::usedfonts.test(2));
    EXPECT_NE(sv::fontmetricsgeneration, generation);
}

// With no staves the call changes neither the table nor the count, so n is still 17.
TEST_F(Fonttable, ScoreWithoutStavesKeepsItsTable)
{
    font(4, "Arial", 10);
    uint8_t n = 17;
    sv::compactfonts(score, n);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(score.scorefonts[4].name, "Arial");
}

// Fonts 1 and 2 differ only in the case of the name and in charset (0 and 1), so they fold into 1.
// Font 3 has another size and moves down to 2.
TEST_F(Fonttable, MergeFoldsEqualFonts)
{
    font(1, "Arial", 10, sv::fontbold, 0);
    font(2, "ARIAL", 10, sv::fontbold, 1);
    font(3, "Arial", 11, sv::fontbold, 1);
    sv::Tobjectrecord &a = text(sv::oktext, 1);
    sv::Tobjectrecord &b = text(sv::okfulltext, 2);
    sv::Tobjectrecord &c = text(sv::okfootertext, 3);
    uint8_t n = 0;
    sv::mergeduplicatefonts(score, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(a.text.font, 1);
    EXPECT_EQ(b.ftext.ffnt, 1);
    EXPECT_EQ(c.text.font, 2);
    EXPECT_EQ(score.scorefonts[2].size, 11);
}

TEST_F(Fonttable, FindOrAddFont)
{
    font(1, "Arial", 10);
    font(2, "Verdana", 12);
    text(sv::oktext, 1);
    // Entry 2 is used by no text yet still compared.
    EXPECT_EQ(sv::findoraddfont(score, {true, "verdana", 12, 0, 0, 0}), 2);
    EXPECT_EQ(sv::findoraddfont(score, {true, "arial", 10, 0, 0, 1}), 1);
    // No text uses entry 2, so Verdana gives up its place to the new font.
    EXPECT_EQ(sv::findoraddfont(score, {true, "Courier New", 8, 0, 0, 1}), 2);
    EXPECT_EQ(score.scorefonts[2].name, "Courier New");
    EXPECT_TRUE(sv::usedfonts.test(2));

    // A full table answers with font 1 after a warning.
    for (int k = 0; k < 250; ++k) text(sv::oktext, static_cast<uint8_t>(1 + k));
    // The loop above put fonts 1 to 250 on stave 1. These five texts use 251 to 255, so every
    // number from 1 to 255 is taken.
    sv::Tstaverecord &r = *sv::appendstave(score);
    for (int k = 251; k <= 255; ++k) {
        sv::Tobjectrecord &o = r.objects[++r.nobj];
        sv::initobjectkind(o, sv::oktext);
        o.text.font = static_cast<uint8_t>(k);
    }
    documenttest::Scriptedboxes boxes;
    sv::installuihooks(&boxes);
    EXPECT_EQ(sv::findoraddfont(score, {true, "Nowhere", 30, 0, 0, 1}), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].heading, "Font problem");
    EXPECT_EQ(boxes.shown[0].text, "Too many fonts used in this document. Standard font chosen.");
    EXPECT_EQ(boxes.shown[0].kind, 0);
    sv::installuihooks(nullptr);
}

} // namespace
