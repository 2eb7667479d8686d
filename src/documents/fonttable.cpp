/*
 * Keeps the font numbers that texts carry in step with the entries of scorefonts. Renumbering goes
 * through a map of 256 entries from old to new number, with 0 for a font not in use: remaptexts
 * applies it to the texts, and the table entries are then moved by the same map. usedfonts is
 * rebuilt from the score before numbers are given out, and compacting raises
 * fontmetricsgeneration.
 */
#include "documents/fonttable.h"

#include "documents/scorewriter.h"
#include "model/score.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/screen.h"
#include "services/strings.h"

#include <array>

namespace sv {

std::bitset<256> usedfonts;
uint32_t fontmetricsgeneration = 0;
Tscorefont barnumberfont = {true, "Times New Roman", 12, 0, 0, 1};
void resetfonttable()
{
    usedfonts.reset();
    fontmetricsgeneration = 0;
    barnumberfont = {true, "Times New Roman", 12, 0, 0, 1};
}

namespace {

Font asfont(const Tscorefont &f)
{
    Font font;
    font.name = f.name;
    font.size = f.size;
    font.style = f.style;
    font.charset = f.charset;
    font.color = f.colour;
    return font;
}

// A continuation does not count as a use of its font; the head of its chain speaks for it.
bool headtext(const Tobjectrecord &o)
{
    if (o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext) return !(o.text.tatt & tacontinuation);
    if (o.typ == okfulltext) return !(o.ftext.fatt & tacontinuation);
    return false;
}

// The font number field of a text object, or nullptr for other kinds.
uint8_t *fontfield(Tobjectrecord &o)
{
    if (o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext) return &o.text.font;
    if (o.typ == okfulltext) return &o.ftext.ffnt;
    return nullptr;
}

template <typename F>
void foreachtext(Tscore &score, F &&f)
{
    for (int s = 0; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        // Objects are numbered from 1, and the second bound keeps a too large nobj inside the
        // array.
        for (int k = 1; k <= r.nobj && k < objectslots; ++k) f(r.objects[k]);
    }
}

// Whether the object is a text heading its chain, and the font it names.
bool headtextfont(const Tobjectrecord &o, uint8_t &font)
{
    if (!headtext(o)) return false;
    font = o.typ == okfulltext ? o.ftext.ffnt : o.text.font;
    return true;
}

// Continuations are mapped too, so they follow their heads; under a compacting map, one naming a
// font that no head uses gets 0.
void remaptexts(Tscore &score, const std::array<uint8_t, 256> &map)
{
    foreachtext(score, [&](Tobjectrecord &o) {
        if (uint8_t *f = fontfield(o)) *f = map[*f];
    });
}

} // namespace

bool samescorefont(const Tscorefont &a, const Tscorefont &b)
{
    // The assigned flag is not carried into Font and so plays no part in the comparison.
    return samefont(asfont(a), asfont(b));
}

void collectusedfonts(const Tscore &score)
{
    usedfonts.reset();
    for (int s = 0; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        uint8_t font = 0;
        for (int k = 1; k <= r.nobj && k < objectslots; ++k)
            if (headtextfont(r.objects[k], font)) usedfonts.set(font);
    }
}

std::array<uint8_t, 256> compactfontnumbers(const Tscore &score, uint8_t &n)
{
    collectusedfonts(score);
    std::array<uint8_t, 256> map{};
    int used = 0;
    // With fonts 3 and 7 in use, map[3] is 1 and map[7] is 2. Number 0 gets no place even when a
    // text names it.
    for (int j = 1; j <= 255; ++j)
        if (usedfonts.test(j)) map[j] = static_cast<uint8_t>(++used);
    n = static_cast<uint8_t>(used);
    return map;
}

void compactfonts(Tscore &score, uint8_t &n)
{
    if (score.stavecount == 0) return;
    uint8_t used = 0;
    const std::array<uint8_t, 256> map = compactfontnumbers(score, used);
    remaptexts(score, map);
    // A new number is at most the old one, so going upwards overwrites just entries that are
    // unused or already moved: 2 goes to 1, then 5 to 2.
    for (int j = 1; j <= 255; ++j)
        if (map[j] != 0 && map[j] != j) score.scorefonts[map[j]] = score.scorefonts[j];
    n = static_cast<uint8_t>(used);
    usedfonts.reset();
    for (int j = 1; j <= used; ++j) usedfonts.set(j);
    ++fontmetricsgeneration;
}

void mergeduplicatefonts(Tscore &score, uint8_t &n)
{
    compactfonts(score, n);
    std::array<uint8_t, 256> map{};
    for (int i = 0; i <= 255; ++i) map[i] = static_cast<uint8_t>(i <= n ? i : 0);
    map[0] = 0;
    // Takes map[i], not i, so a whole run of equal fonts ends at its lowest number: if 1, 2 and 3
    // are equal, all three map to 1.
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (samescorefont(score.scorefonts[i], score.scorefonts[j])) map[j] = map[i];
    remaptexts(score, map);
    for (int i = 1; i <= n; ++i)
        if (map[i] != 0 && map[i] != i) score.scorefonts[map[i]] = score.scorefonts[i];
    // Folding leaves gaps: with 1 and 2 equal, texts name 1 and 3, and this second pass turns 3
    // into 2.
    compactfonts(score, n);
}

uint8_t findoraddfont(Tscore &score, const Tscorefont &font)
{
    collectusedfonts(score);
    int a = 0;
    for (int j = 255; j >= 1; --j)
        if (usedfonts.test(j)) { a = j; break; }
    // Looks one entry past the highest used number as well, where an earlier call may have put a
    // font that no text names yet. Such an entry is not held: until a head text names it, the next
    // call may give its place to another font.
    for (int index = 1; index <= a + 1 && index <= 255; ++index)
        if (samescorefont(font, score.scorefonts[index])) return static_cast<uint8_t>(index);
    if (a == 255) {
        showmessagebox(loadstr(msgfontproblem), loadstr(msgtoomanyfonts), mtwarning, mbok);
        return 1;
    }
    score.scorefonts[a + 1] = font;
    score.scorefonts[a + 1].assigned = true;
    usedfonts.set(a + 1);
    return static_cast<uint8_t>(a + 1);
}


} // namespace sv
