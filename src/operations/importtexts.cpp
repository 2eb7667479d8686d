/*
 * Works on the text objects of a single stave, addressing a chained text by its head piece and
 * reading it as one string through textchain. Lyric hyphens are cut from the end of the chain and
 * appended again as objects of their own. Chord names are tied to notes by storing the text's
 * object number in the note's slots byte, which attachchordtexts writes and chordtextat reads
 * back. Drum labels take their sound from the stave's percussion map and are followed by a
 * compaction.
 */
#include "operations/importtexts.h"

#include "documents/fonttable.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/objects.h"
#include "model/textmeasure.h"
#include "model/pitch.h"
#include "model/stavewalk.h"

#include <algorithm>
#include <cstdlib>

namespace sv {

namespace {

bool istransposabletext(const Tobjectrecord &o) { return isheadtext(o) && (textflagsof(o) & tatransposable); }

// The last piece of the chain that starts at head.
int lastpiece(const Tstaverecord &r, int head)
{
    std::bitset<256> pieces;
    textchain(r, head, &pieces);
    int last = head;
    for (int k = head;;) {
        const int next = textlinkof(r.objects[k]);
        if (next < 1 || next >= objectslots || !pieces.test(next)) return last;
        pieces.reset(next); // a link back to a piece already met ends the chain
        last = k = next;
    }
}

// The object must be a simple or a full text, since everything that is not simple is treated as
// full. An empty text stays as it is.
void dropfinalchar(Tobjectrecord &o)
{
    if (o.typ == oktext) {
        const std::string t = o.text.text.str();
        if (!t.empty()) o.text.text = t.substr(0, t.size() - 1);
    } else {
        const std::string t = o.ftext.fstr.str();
        if (!t.empty()) o.ftext.fstr = t.substr(0, t.size() - 1);
    }
}

// Every lower-case b is replaced wherever it stands, while a capital B is kept: in "Bb7" only the
// second character changes.
template <std::size_t N>
void flatsandsharps(sstring<N> &text)
{
    std::string t = text.str();
    std::replace(t.begin(), t.end(), 'b', kFlat);
    std::replace(t.begin(), t.end(), '#', kSharp);
    text = t;
}

} // namespace

bool isheadtext(const Tobjectrecord &o)
{
    return (o.typ == oktext || o.typ == okfulltext) && !istextcontinuation(o);
}

void separatelyrichyphens(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return;
    Tstaverecord &r = *score.staves[s];
    // The count is taken once, so the hyphens appended below are neither visited as syllables nor
    // found as the next syllable.
    const int present = std::min<int>(r.nobj, maxobjects);
    for (int i = 1; i <= present; ++i) {
        const Tobjectrecord &syllable = r.objects[i];
        if (!isheadtext(syllable)) continue;
        const std::string text = textchain(r, i);
        // The test is on the whole chain, so the hyphen may sit in a later piece than the head.
        if (text == "-" || text.empty() || text.back() != '-') continue;
        int next = 0;
        for (int j = i + 1; j <= present && !next; ++j) {
            const Tobjectrecord &o = r.objects[j];
            if (isheadtext(o) && textfontof(o) == textfontof(syllable) && std::abs(int64_t(o.y) - syllable.y) <= 3)
                next = j;
        }
        // This must come before the final character is dropped, or a full stave would lose the
        // hyphen without getting a new one.
        if (r.nobj >= maxobjects) continue;
        dropfinalchar(r.objects[lastpiece(r, i)]);
        const uint8_t font = textfontof(syllable);
        const int32_t w = scoremusictextwidth(score, font, text.substr(0, text.size() - 1));
        const int32_t h = scoremusictextwidth(score, font, "-");
        // Centres the hyphen in the gap between the end of the syllable and the start of the next.
        // With x 100, width 40, the next syllable at 180 and a hyphen 6 wide, the middle is 160
        // and the hyphen starts at 157.
        const int32_t x = next ? (w + syllable.x + r.objects[next].x) / 2 - h / 2 : syllable.x + w + 10;
        const int32_t y = syllable.y;
        Tobjectrecord &hyphen = r.objects[++r.nobj];
        initobjectkind(hyphen, okfulltext);
        hyphen.x = int16_t(x);
        hyphen.y = y;
        hyphen.ftext.ffnt = font;
        hyphen.ftext.fstr = "-";
    }
}

void convertaccidentalchars(Tstaverecord &r)
{
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (!istransposabletext(o)) continue;
        if (o.typ == oktext) flatsandsharps(o.text.text);
        else flatsandsharps(o.ftext.fstr);
    }
}

void attachchordtexts(Tstaverecord &r)
{
    const int n = lastobject(r);
    // Old values are cleared on every object first, so a note that gets no text in this run keeps
    // no earlier link.
    for (int k = 1; k <= n; ++k) r.objects[k].slots = 0;
    for (int t = 1; t <= n; ++t) {
        const Tobjectrecord &text = r.objects[t];
        if (text.typ != oktext || !istransposabletext(text)) continue;
        int nearest = 0;
        int32_t best = 0;
        for (int k = 1; k <= n; ++k) {
            if (r.objects[k].typ != oknote) continue;
            const int32_t d = std::abs(int32_t(r.objects[k].x) - text.x);
            if (!nearest || d < best) {
                nearest = k;
                best = d;
            }
        }
        // The number goes through an unsigned byte because slots is signed: text 200 is stored as
        // -56 and chordtextat casts it back to 200. When two texts share a nearest note, the later
        // one replaces the earlier.
        if (nearest) r.objects[nearest].slots = int8_t(uint8_t(t));
    }
}

std::string chordtextat(const Tstaverecord &r, int32_t x)
{
    const int n = lastobject(r);
    for (int k = 1; k <= n; ++k) {
        const Tobjectrecord &o = r.objects[k];
        // Stopping here relies on the objects standing in order of rising x; a matching note
        // behind one further right would not be found.
        if (o.x > x) break;
        if (o.x != x || o.typ != oknote) continue;
        const int t = uint8_t(o.slots);
        // A byte that names no text is no link.
        if (t < 1 || t > n || !isheadtext(r.objects[t])) continue;
        return "\"" + textchain(r, t) + "\"";
    }
    return {};
}

void addpercussionlabel(Tscore &score, const Tsession &session, uint16_t s, int k)
{
    if (!isstave(score, s)) return;
    Tscorefont arial;
    arial.assigned = true;
    arial.name = "Arial";
    arial.size = 10;
    arial.style = fontitalic;
    // The font is looked up before the note is checked, so the table may gain it even when no
    // label is added.
    const uint8_t font = findoraddfont(score, arial);
    Tstaverecord &r = *score.staves[s];
    if (k >= 1 && k <= lastobject(r) && r.objects[k].typ == oknote && r.nobj < maxobjects) {
        const Tobjectrecord &note = r.objects[k];
        const int row = note.note.head;
        const int line = note.note.p;
        // A head or position outside the map has no drum of its own.
        if (row >= 0 && row < 16 && line >= -5 && line <= 7) {
            // Positions -5 to 7 become columns 0 to 12 of the map.
            const int key = r.percmap[row][line + 5];
            const int16_t x = int16_t(note.x - 20);
            // A rest, or a note not laid out yet, has no stem end to clear: a
            // stem end of 0 would put the label at the top of the page.
            const int64_t above = int64_t(r.sy) + r.linetop - 30;
            const bool stem = !note.note.rest && note.note.stemendy != 0;
            // Smaller y is higher on the page, so the minimum picks the higher place. If the usual
            // height is 170, a stem end at 160 lifts the label to 150, while one at 190 leaves it
            // at 170.
            const int32_t y = int32_t(stem ? std::min<int64_t>(above, int64_t(note.note.stemendy) - 10) : above);
            Tobjectrecord &label = r.objects[++r.nobj];
            initobjectkind(label, okfulltext);
            label.x = x;
            label.y = y;
            label.ftext.ffnt = font;
            label.ftext.fstr = drumsoundname(key);
        }
    }
    compactstave(score, session, s, true);
}

} // namespace sv
