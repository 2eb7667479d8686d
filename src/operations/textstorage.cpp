/*
 * Stores texts of up to 255 characters in fixed-size object records by splitting them into a chain
 * of pieces. The head is the object the caller names; continuation pieces occupy other slots of
 * the same stave, each linked from the one before, with link 0 ending the chain. `setobjecttext`
 * first settles the melisma and counts the room, and changes the stave only once the text is known
 * to fit. Slot numbers start at 1, which leaves 0 free to mean none. The remaining functions
 * replace placeholder texts and prepare strings for display or comparison.
 */
#include "operations/textstorage.h"

#include "model/extents.h"
#include "model/objects.h"
#include "model/textmeasure.h"
#include "model/stavewalk.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <algorithm>
#include <bitset>

namespace sv {

namespace {

constexpr int notextroom = 12200;
constexpr int fullsuffix = 12201;
constexpr int noflagstext = 12220;     // then the names of flag bits 0..5

bool istextkind(uint8_t kind) { return textpiecelength(kind) > 0; }

// Null unless stave and object exist and the object is a text. The stave comes back writable
// although the score is const, and `setobjecttext` relies on that.
Tstaverecord *textstave(const Tscore &score, uint16_t s, int k)
{
    if (s > score.stavecount || !score.staves[s] || k < 1 || k > lastobject(*score.staves[s])) return nullptr;
    return istextkind(score.staves[s]->objects[k].typ) ? score.staves[s].get() : nullptr;
}

// The kind decides which member is written, so `typ` must be set before this is called.
void storepiece(Tobjectrecord &o, const std::string &piece)
{
    if (o.typ == okfulltext) o.ftext.fstr = piece;
    else o.text.text = piece;
}

size_t trailingunderscores(const std::string &text)
{
    size_t n = 0;
    while (n < text.size() && text[text.size() - 1 - n] == '_') ++n;
    return n;
}

// What setmelisma makes of the text and of the melisma length.
void melismafor(const Tscore &score, const Tfulltextdata &f, std::string &text, int16_t &fmel)
{
    fmel = f.fmel;
    const size_t n = trailingunderscores(text);
    if (n > 0) {
        text.erase(text.size() - n);
        if (fmel <= 0)
            fmel = int16_t(std::clamp<int32_t>(scoremusictextwidth(score, f.ffnt, text) + 10 * int32_t(n), 0, 32767));
    } else if (fmel > 0) {
        fmel = 0;
    }
}

// Continuation pieces the text needs beyond the head.
int piecesbeyondhead(size_t length, int L) { return length <= size_t(L) ? 0 : int((length - 1) / L); }

// Slots the chain may take: empty slots, the pieces of the old chain, and
// what the stave may still grow by.
int roomforpieces(const Tstaverecord &r, int k, const std::bitset<256> &oldpieces)
{
    int room = std::max(0, maxobjects - int(r.nobj));
    for (int j = 1; j <= lastobject(r); ++j)
        if (j != k && (r.objects[j].typ == oknothing || oldpieces.test(j))) ++room;
    return room;
}

} // namespace

// Characters one record can hold, taken from the field itself; 0 marks a kind without text, which
// is what `istextkind` tests.
int textpiecelength(uint8_t kind)
{
    switch (Tobjectkind(kind)) {
    case oktext:
    case okheadertext:
    case okfootertext:
        return int(sizeof(Ttextdata::text.chars));
    case okfulltext:
        return int(sizeof(Tfulltextdata::fstr.chars));
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case okaccidental: case oknothing: case okoldtext: case oktie: case okline: case okcurve: case oksymbol:
    case okarpeggiando: case okdynamic: case okhairpin: case okdrawobject: case okslur: case okstavename: case okarc:
    case oktempo: case okhairpinend: case okpatch: case okothersym: break;
    }
    return 0;
}

// Only finds a slot and does not claim it: until the caller gives it a kind, and raises `nobj` for
// a new one, the next call returns the same number. 0 means the stave is full.
int firstfreeslot(const Tscore &score, uint16_t s)
{
    if (s > score.stavecount || !score.staves[s]) return 0;
    const Tstaverecord &r = *score.staves[s];
    for (int j = 1; j <= lastobject(r); ++j)
        if (r.objects[j].typ == oknothing) return j;
    return r.nobj >= maxobjects ? 0 : r.nobj + 1;
}

void setmelisma(Tscore &score, uint16_t s, int k, std::string &text)
{
    Tstaverecord *r = textstave(score, s, k);
    if (!r || r->objects[k].typ != okfulltext) return;
    // The length is passed both as input and as output; that works because `melismafor` reads it
    // before changing it and afterwards needs only the font from the record.
    melismafor(score, r->objects[k].ftext, text, r->objects[k].ftext.fmel);
}

bool setobjecttext(Tscore &score, uint16_t s, int k, const std::string &given)
{
    Tstaverecord *rp = textstave(score, s, k);
    if (!rp) return false;
    Tstaverecord &r = *rp;
    Tobjectrecord &head = r.objects[k];
    const int L = textpiecelength(head.typ);
    std::string text = given.substr(0, 255);
    // Held back from the head until the room is certain, so a refused text leaves the old melisma
    // in place.
    int16_t fmel = 0;
    if (head.typ == okfulltext) melismafor(score, head.ftext, text, fmel);

    // A short text replacing a chain must take the long way even though it fits, or the old
    // continuation pieces would stay behind.
    if (text.size() <= size_t(L) && textlinkof(head) == 0) {
        if (head.typ == okfulltext) head.ftext.fmel = fmel;
        storepiece(head, text);
        return true;
    }

    std::bitset<256> oldpieces;
    textchain(r, k, &oldpieces);
    // The head must not be among the slots cleared below, as its font and other settings are kept.
    oldpieces.reset(k);
    if (piecesbeyondhead(text.size(), L) > roomforpieces(r, k, oldpieces)) {
        std::string message = loadstr(notextroom);
        const size_t at = message.find("%s");
        if (at != std::string::npos) message.replace(at, 2, termstave());
        showmessagebox(termstavecap() + loadstr(fullsuffix), message, mtwarning, mbok);
        return false;
    }

    // Emptied before the first search for a free slot, which would otherwise pass over them and
    // could run out of room.
    for (int j = 1; j < objectslots; ++j)
        if (oldpieces.test(j)) initobjectrecord(r.objects[j]);
    if (head.typ == okfulltext) head.ftext.fmel = fmel;
    storepiece(head, text.substr(0, L));
    // Unlinks the old chain; if nothing is left after the head's share, this 0 is also the end of
    // the new one.
    textlinkof(head) = 0;
    text.erase(0, std::min(text.size(), size_t(L)));

    const uint8_t kind = head.typ;
    Tobjectrecord *previous = &head;
    // With L = 10, a text of 25 characters leaves 10 in the head and makes pieces of 10 and 5.
    while (!text.empty()) {
        const int d = firstfreeslot(score, s);
        if (d == 0) break; // cannot happen: the room was counted above
        if (d > r.nobj) r.nobj = uint8_t(d);
        textlinkof(*previous) = uint8_t(d);
        Tobjectrecord &piece = r.objects[d];
        initobjectrecord(piece);
        // Setting the kind also takes the slot, so the next search does not find it again.
        piece.typ = static_cast<Tobjectkind>(kind);
        // Marks the piece as belonging to a head, so that searches such as
        // `replaceplaceholdertext` do not treat it as a text of its own.
        textflagsof(piece) = tacontinuation;
        storepiece(piece, text.substr(0, L));
        text.erase(0, std::min(text.size(), size_t(L)));
        previous = &piece;
    }
    return true;
}

std::string melismamarker(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = textstave(score, s, k);
    // Any nonzero length shows as one underscore. Storing the text with that underscore keeps a
    // positive length unchanged.
    return r && r->objects[k].typ == okfulltext && r->objects[k].ftext.fmel != 0 ? "_" : "";
}

void replaceplaceholdertext(Tscore &score, uint16_t s, const std::string &placeholder, const std::string &replacement)
{
    if (s > score.stavecount || !score.staves[s]) return;
    Tstaverecord &r = *score.staves[s];
    const std::string wanted = uppertrimmed(placeholder);
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ != oktext && o.typ != okfulltext) continue;
        if (istextcontinuation(o)) continue;
        // Compares the text of the whole chain, ignoring case and outer blanks, so a placeholder
        // split over several pieces is still found.
        if (uppertrimmed(textchain(r, k)) != wanted) continue;
        // A simple text takes 12 characters: its own 10 and a continuation
        // piece, never more than its field holds.
        setobjecttext(score, s, k, replacement.substr(0, o.typ == oktext ? 12 : 80));
    }
}

std::string objectflagstext(uint8_t flags)
{
    if (flags == 0) return loadstr(noflagstext);
    std::string text;
    for (int b = 0; b <= 5; ++b)
        if (flags & (1u << b)) text += ", " + loadstr(noflagstext + 1 + b);
    // Each name was added with ", " before it, so the first two characters go. The size test
    // covers flags with only bits 6 or 7 set, for which no name was added.
    return text.size() >= 2 ? text.substr(2) : text;
}

// Compares letters only, in lower case, so "&No change" and "No Change..." both match.
bool isnochangecaption(const std::string &caption)
{
    std::string letters;
    for (char c : caption)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters += char(c | 0x20);
    return letters == "nochange";
}

// Also turns the caption into upper case, so the result suits comparison more than display.
std::string stripampersands(const std::string &caption) { return ansiuppercase(dropampersands(caption)); }

// Cuts the text to 255 characters as well, as does its counterpart below.
std::string spacestohardspaces(const std::string &text)
{
    std::string out = text.substr(0, 255);
    std::replace(out.begin(), out.end(), ' ', kHardspace);
    return out;
}

std::string hardspacestospaces(const std::string &text)
{
    std::string out = text.substr(0, 255);
    std::replace(out.begin(), out.end(), kHardspace, ' ');
    return out;
}

} // namespace sv
