#include "model/objects.h"

#include <cstddef>

#include <array>

namespace sv {

uint8_t stemdirection(const Tnotedata &n)
{
    if (n.s == 3) return n.p >= 0 ? 1 : 0;
    return n.s;
}

uint8_t fixstemdirection(Tnotedata &n)
{
    n.s = stemdirection(n);
    return n.s;
}

uint8_t clefsymbolnumber(const Tclefdata &c)
{
    static constexpr uint8_t glyph[4] = {3, 2, 0, 1};
    if (c.clef <= cleftenor) return static_cast<uint8_t>(glyph[c.clef] + (c.csize != 0 ? 4 : 0));
    if (c.clef == clefperc1) return 226;
    if (c.clef == clefperc2) return 119;
    return nosymbol;
}

uint8_t barlinesymbol(const Tbarlinedata &b, int stavelines, bool flag)
{
    if (stavelines == 1) return flag ? 225 : nosymbol;
    switch (b.btyp) {
    case 0: case 9: return 39;
    case 1: return 40;
    case 2: return 69;
    case 3: return 67;
    case 4: return 68;
    case 5: return 41;
    case 6: case 7: return 224;
    default: return 0;
    }
}

bool istextobject(const Tobjectrecord &o)
{
    return o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext || o.typ == okfulltext;
}

uint8_t textflagsof(const Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.fatt : o.text.tatt; }

uint8_t &textflagsof(Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.fatt : o.text.tatt; }

uint8_t textfontof(const Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.ffnt : o.text.font; }

uint8_t textlinkof(const Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.flink : o.text.link; }

uint8_t &textlinkof(Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.flink : o.text.link; }

bool istextcontinuation(const Tobjectrecord &o) { return istextobject(o) && (textflagsof(o) & tacontinuation); }

// The flag bytes sit where the stored payloads keep them.
static_assert(offsetof(Ttextdata, tatt) == 2 && offsetof(Tfulltextdata, fatt) == 4);

bool isimmobiletext(const Tobjectrecord &o)
{
    if (o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext) return (o.payload[2] & 0x80) != 0;
    if (o.typ == okfulltext) return (o.payload[4] & 0x80) != 0;
    return false;
}

bool isprintableobject(const Tobjectrecord &o) { return o.typ != oknothing && !isimmobiletext(o); }

bool isunmeasuredtext(const Tobjectrecord &o)
{
    return (o.typ == oktext && (o.text.tatt & tacontinuation))
        || (o.typ == okfulltext && (o.ftext.fatt & tacontinuation));
}

bool isunmeasuredtext(const Tscore &score, uint16_t s, int k)
{
    if (s > score.stavecount || !score.staves[s] || k < 1 || k >= objectslots) return false;
    return isunmeasuredtext(score.staves[s]->objects[k]);
}

namespace {

// One family of text chains: simple, header and footer texts share `link`
// and `tatt`; full texts have `flink` and `fatt`.
struct Textfamily {
    bool (*member)(const Tobjectrecord &);
    uint8_t &(*link)(Tobjectrecord &);
    uint8_t (*attributes)(const Tobjectrecord &);
};

constexpr Textfamily simpletexts{
    [](const Tobjectrecord &o) { return o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext; },
    [](Tobjectrecord &o) -> uint8_t & { return o.text.link; },
    [](const Tobjectrecord &o) { return o.text.tatt; }};

constexpr Textfamily fulltexts{
    [](const Tobjectrecord &o) { return o.typ == okfulltext; },
    [](Tobjectrecord &o) -> uint8_t & { return o.ftext.flink; },
    [](const Tobjectrecord &o) { return o.ftext.fatt; }};

// The families are template arguments, so that their tests are inlined:
// opening a score runs these over every object.
template <const Textfamily &f>
bool ishead(const Tobjectrecord &o)
{
    return f.member(o) && !(f.attributes(o) & tacontinuation);
}

// Walks the chain from head h, marking every piece met in `met`. A chain
// ends at 0, at an index that is not an object, at an object outside the
// family, or where it comes back to an object already met: a link back to
// the head is reported through `returnstohead`, any other loop is cut at the
// piece that closes it so that every chain walk ends.
template <const Textfamily &f>
void walkchain(Tstaverecord &r, int h, std::array<bool, objectslots> &met, bool &returnstohead)
{
    std::array<bool, objectslots> seen{};
    seen[h] = true;
    returnstohead = false;
    int k = h;
    for (;;) {
        uint8_t &next = f.link(r.objects[k]);
        if (next == 0 || next > r.nobj || next >= objectslots || !f.member(r.objects[next])) return;
        if (next == h) {
            returnstohead = true;
            return;
        }
        if (seen[next]) {
            next = 0;
            return;
        }
        seen[next] = true;
        met[next] = true;
        k = next;
    }
}

template <const Textfamily &f>
int removeorphans(Tstaverecord &r)
{
    const int n = lastobject(r);
    // Without a link no chain is walked: every piece goes, in one pass.
    bool linked = false, pieces = false;
    for (int k = 1; k <= n; ++k) {
        Tobjectrecord &o = r.objects[k];
        if (!f.member(o)) continue;
        linked = linked || f.link(o) != 0;
        pieces = pieces || (f.attributes(o) & tacontinuation);
    }
    if (!pieces && !linked) return 0;
    std::array<bool, objectslots> met{};
    if (linked) {
        for (int k = 1; k <= n; ++k) {
            if (!ishead<f>(r.objects[k])) continue;
            bool returns = false;
            walkchain<f>(r, k, met, returns);
            if (returns) f.link(r.objects[k]) = 0;
        }
        // Heads whose links were cleared above no longer reach their pieces.
        met.fill(false);
        for (int k = 1; k <= n; ++k) {
            if (!ishead<f>(r.objects[k])) continue;
            bool returns = false;
            walkchain<f>(r, k, met, returns);
        }
    }
    int count = 0;
    for (int k = 1; k <= n; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (f.member(o) && (f.attributes(o) & tacontinuation) && !met[k]) {
            initobjectrecord(r.objects[k]);
            ++count;
        }
    }
    return count;
}

} // namespace

int removeorphantextpieces(Tstaverecord &r)
{
    int count = removeorphans<simpletexts>(r);
    count += removeorphans<fulltexts>(r);
    return count;
}

int removeorphantextpieces(Tscore &score, uint16_t s)
{
    if (s > score.stavecount || !score.staves[s]) return 0;
    return removeorphantextpieces(*score.staves[s]);
}

} // namespace sv
