/*
 * Converts simple texts to full texts and turns typed underscores at the end of lyrics into a
 * stored extender width. Conversion reads the whole chain first, then writes it back in larger
 * pieces, reusing the slots the old pieces occupied so that no other object changes its number.
 * The extender update measures the text with its underscores before removing them. The overloads
 * that take a score check the stave number and pass the work to those that take a stave record.
 */
#include "operations/lyrictexts.h"

#include "model/common.h"
#include "model/score.h"
#include "model/stavewalk.h"
#include "model/textmeasure.h"
#include "platform/canvas.h"

#include <bitset>
#include <cstring>

namespace sv {

namespace {

constexpr size_t kFullpiece = 80;

// The range tests come before the array is read, and the last test rejects an empty slot. Stave 0
// is accepted.
bool validstave(const Tscore &score, int stave)
{
    return stave >= 0 && stave <= maxstaves && stave <= score.stavecount && score.staves[stave];
}

} // namespace

const Tcharset &lyricfillchars()
{
    static const Tcharset set = makecharset(" -_");
    return set;
}

int convertsimpletext(Tstaverecord &r, int object)
{
    if (object < 1 || object > r.nobj || object >= objectslots) return -1;
    Tobjectrecord &head = r.objects[object];
    if (head.typ != oktext || (head.text.tatt & tacontinuation)) return -1;

    std::bitset<256> pieces;
    // The chain has to be read before the head is rewritten, because it is followed through the
    // old links.
    std::string rest = textchain(r, object, &pieces);

    // A copy is needed, as clearing the payload below wipes the font, attributes and extender that
    // are then carried over.
    const Ttextdata text = head.text;
    std::memset(head.payload, 0, sizeof head.payload);
    head.typ = okfulltext;
    head.ftext.ffnt = text.font;
    // The head links on only when the text goes on in a piece below.
    head.ftext.flink = 0;
    head.ftext.fangle = 0;
    head.ftext.fatt = text.tatt;
    head.ftext.fmel = text.emel;
    head.ftext.fstr = rest.substr(0, kFullpiece);
    rest.erase(0, std::min(rest.size(), kFullpiece));

    // Longer texts go on in the old piece slots, lowest first.
    Tobjectrecord *previous = &head;
    for (int k = 1; k < objectslots && !rest.empty(); ++k) {
        if (!pieces.test(k)) continue;
        // Taking the slot out of the set marks it as reused, so the last loop empties only the
        // slots not needed. A text of 200 characters puts 80 in the head, 80 in the first slot and
        // 40 in the second.
        pieces.reset(k);
        previous->ftext.flink = static_cast<uint8_t>(k);
        Tobjectrecord &piece = r.objects[k];
        initobjectrecord(piece);
        piece.typ = okfulltext;
        piece.ftext.fatt = tacontinuation;
        piece.ftext.fstr = rest.substr(0, kFullpiece);
        rest.erase(0, std::min(rest.size(), kFullpiece));
        previous = &piece;
    }
    // Slots left over become empty objects; compaction drops them and the
    // links that still name them.
    for (int k = 1; k < objectslots; ++k)
        if (pieces.test(k)) initobjectrecord(r.objects[k]);
    return 0;
}

int convertsimpletext(Tscore &score, int stave, int object)
{
    return validstave(score, stave) ? convertsimpletext(*score.staves[stave], object) : -1;
}

void convertsimpletexts(Tstaverecord &r)
{
    // Every slot can be tried without a check, since continuation pieces, texts already converted
    // and other objects are refused with -1 and left alone.
    for (int k = 1; k <= r.nobj && k < objectslots; ++k) convertsimpletext(r, k);
}

void convertsimpletexts(Tscore &score, int stave)
{
    if (validstave(score, stave)) convertsimpletexts(*score.staves[stave]);
}

std::string trimtrailingchars(const std::string &text, const Tcharset &set)
{
    size_t end = text.size();
    while (end > 1 && set.test(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(0, end);
}

std::string collapsetrailingchars(const std::string &text, const Tcharset &set)
{
    std::string out = trimtrailingchars(text, set);
    // A run at the end shrinks to its last character: with "_" in the set, "la___" becomes "la_",
    // and "la" stays unchanged.
    if (!text.empty() && set.test(static_cast<unsigned char>(text.back()))) out += text.back();
    return out;
}

void stripextender(Canvas &canvas, const Font *font, const std::string &text, int &width, std::string &out)
{
    if (font) canvas.font = *font;
    // Measured before the cut, so the width includes the underscores. Without a font, the one
    // already set on the canvas is used; a given font stays set afterwards.
    width = musictextwidth(canvas.font, text);
    out = trimtrailingchars(text, makecharset("_"));
}

void updatelyricextenders(Tscore &score, int stave, uint16_t types)
{
    if (validstave(score, stave)) updatelyricextenders(*score.staves[stave], score.scorefonts, types);
}

void updatelyricextenders(Tstaverecord &r, const std::array<Tscorefont, 256> &fonts, uint16_t types)
{
    for (int k = 1; k <= r.nobj && k < objectslots; ++k) {
        Tobjectrecord &o = r.objects[k];
        // Each bit of types selects one text type, so 5 takes types 0 and 2. Types above 15 have
        // no bit in the mask and are skipped.
        if (o.ttyp > 15 || !(types & (1u << o.ttyp))) continue;
        if (o.typ != oktext && o.typ != okfulltext) continue;
        // Only a text's first piece carries its extender.
        if ((o.typ == oktext ? o.text.tatt : o.ftext.fatt) & tacontinuation) continue;
        const std::string piece = o.typ == oktext ? o.text.text.str() : o.ftext.fstr.str();
        if (piece.empty() || piece.back() != '_') continue;
        // The underscore is looked for in the first piece, but the whole chain is searched for a
        // real character: a text of nothing but spaces, hyphens and underscores is left as typed.
        if (!hascharnotin(textchain(r, k), lyricfillchars())) continue;
        const uint8_t fontnumber = o.typ == oktext ? o.text.font : o.ftext.ffnt;
        const Font font = scorefontfont(fonts[fontnumber]);
        // Measured as drawing measures, without touching any page.
        const int width = musictextwidth(font, piece);
        // The width from above still covers the underscores removed here, so the stored value
        // keeps the length that was typed.
        const std::string stripped = trimtrailingchars(piece, makecharset("_"));
        if (o.typ == oktext) {
            o.text.text = stripped;
            o.text.emel = static_cast<int16_t>(width);
        } else {
            o.ftext.fstr = stripped;
            o.ftext.fmel = static_cast<int16_t>(width);
        }
    }
}

} // namespace sv
