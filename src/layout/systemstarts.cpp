/*
 * Tidies the opening of systems: clef, key and time signature go into columns shared by the
 * staves, and the music is moved to begin a fitting distance after them. How full the system is
 * sets how tight the gaps are. tidystavestarts widens a stave range to whole systems and calls
 * tidysystemstart for each, which first measures the signs, then moves the music and last places
 * the signs. That order matters, because the compression would carry along signs placed earlier.
 */
#include "layout/systemstarts.h"

#include "layout/barqueries.h"
#include "layout/compression.h"
#include "layout/inkcolumns.h"
#include "layout/justify.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "layout/spacinggaps.h"
#include "model/compact.h"
#include "model/objects.h"
#include "model/session.h"
#include "model/systems.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

namespace sv {

// Share of the x positions between the stave's ends that are occupied in its system. With ends at
// 25 and 1024 the width is 1000, as both ends count, so 450 occupied columns give 0.45. No stave
// or no width gives 0.
double systemfullness(Tscore &score, const Tsession &session, uint16_t s)
{
    if (!isstave(score, s)) return 0;
    uint16_t f, l;
    systemextent(score, s, f, l);
    const Tstaverecord &r = *score.staves[s];
    int32_t count = 0;
    occupiedcolumns(score, session, f, l, r.minx, r.maxx, false, count);
    const int32_t width = int32_t(r.maxx) - r.minx + 1;
    return width > 0 ? double(count) / width : 0;
}

// Puts the last key signature of the opening 30 right of the first clef. A key that comes before
// any clef gives -1 and moves nothing; other outcomes give 0, so 0 does not tell whether a key was
// moved.
int32_t placeopeningkeysig(Tscore &score, const Tsession &session, uint16_t s)
{
    if (!isstave(score, s)) return 0;
    Tstaverecord &r = *score.staves[s];
    const int32_t bar = firstbarlinex(score, s);
    int clef = 0, key = 0;
    // Stopping at the first object at or past the bar line relies on the objects standing in order
    // of x.
    for (int i = 1; i <= lastobject(r) && r.objects[i].x < bar; ++i) {
        const Tobjectrecord &o = r.objects[i];
        // A key signature after the first note is a change, not the opening.
        if (o.typ == oknote || o.typ == okaccidental || o.typ == okarpeggiando) break;
        if (o.typ == okclef && !clef) clef = i;
        if (o.typ == okkeysig) {
            if (!clef) return -1;
            key = i;
        }
    }
    if (!key) return 0;
    // A key found here implies a clef, since the loop returns otherwise, so the index is not 0.
    r.objects[key].x = int16_t(std::min<int32_t>(r.objects[clef].x + 30, INT16_MAX));
    if (!isfirstofsystem(score, s)) compactstave(score, session, s, true);
    return 0;
}

// Looks for full texts of type 1 left of the stave's left end and, if the user agrees, sets their
// type to 0. True means that types were changed; with ask false the answer is always false and
// nothing is altered.
bool checkleftlyrics(Tscore &score, uint16_t s, bool ask)
{
    if (!isstave(score, s)) return false;
    Tstaverecord &r = *score.staves[s];
    std::vector<int> found;
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okfulltext && r.objects[i].ttyp == 1 && r.objects[i].x < r.minx) found.push_back(i);
    if (found.empty() || !ask) return false;
    const int n = int(found.size());
    const std::string word = termstave();
    char text[1024];
    std::snprintf(text, sizeof text,
                  "On %s %d, off the left of the %s, %d item%s of text %s been found which %s a text type of "
                  "\"Lyrics\".\r\rThis should not be possible and will produce poor results for the tidy "
                  "process.\r\rMay I correct the type of text to \"unknown\"?",
                  word.c_str(), int(s), word.c_str(), n, pluralsuffix(n).c_str(), n == 1 ? "has" : "have",
                  n == 1 ? "has" : "have");
    if (showmessagebox("Tidy " + word + " left", text, mtconfirmation, mbyes | mbno) != mryes) return false;
    for (int i : found) r.objects[i].ttyp = 0;
    return true;
}

namespace {

// Between two key signatures at a system's start, as between the clef and
// the key.
int32_t keytokey(int level) { return neatengap(2, 3, uint8_t(level)); }

void marker(int32_t x, int32_t top, int32_t bottom, uint32_t colour)
{
    layouthooks().drawline(x, top, x, bottom, 2, colour);
}

} // namespace

// Returns 1 when the music could be moved and 0 otherwise. A 0 does not mean an unchanged system:
// the signs are still placed when the music cannot move. Any stave of the system may be passed.
int32_t tidysystemstart(Tdocument &doc, const Tsession &session, uint16_t s)
{
    Tscore &score = doc.score;
    if (!isstave(score, s)) return 0;
    uint16_t sf, sl;
    systemextent(score, s, sf, sl);
    const double f = systemfullness(score, session, sf);
    // Fuller systems get tighter gaps. A fullness of 0.45 gives level 1, and so the middle entry
    // of each gap table below.
    const int level = f > 0.6 ? 0 : f > 0.4 ? 1 : 2;
    for (uint16_t t = sf; t <= sl; ++t) placeopeningkeysig(score, session, t);

    std::optional<int32_t> clefright, keyleft, keyright, timeleft, timeright;
    // Keeps the largest reach over the staves, so one column has room for the widest sign on any
    // of them. An empty value means no stave has that sign.
    auto widen = [](std::optional<int32_t> &v, int32_t w) { v = v ? std::max(*v, w) : w; };
    // d becomes the x of the leftmost music object and musicleft the furthest that music reaches
    // left of its own x. The two may come from different objects.
    int32_t d = score.staves[sf]->maxx, musicleft = 0;
    for (uint16_t t = sf; t <= sl; ++t) {
        // Must come before the scan: a text still of type 1 counts as music there, and one left of
        // the stave would pull d out to its x.
        checkleftlyrics(score, t, true);
        const Tstaverecord &r = *score.staves[t];
        bool clef = false, key = false, time = false, keyrun = false;
        std::optional<int32_t> stavekeyright;
        // Texts between the opening and the first note belong to the music
        // (chord names, tempo and dynamics): they move with it.
        int32_t openingx = INT32_MIN;
        std::vector<std::pair<int32_t, int32_t>> texts;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig) openingx = std::max<int32_t>(openingx, o.x);
            if (istextobject(o) && o.typ != okheadertext && o.typ != okfootertext && o.ttyp != 1 && o.ttyp != 2 &&
                o.ttyp != 3 && o.ttyp != 9 && !istextcontinuation(o) && !hasimmobileattribute(o))
                texts.emplace_back(o.x, o.x - objectleftx(score, t, k, true, false));
            // From the object's own x: a note's cached head may be stale.
            const int32_t left = o.x - objectleftx(score, t, k, true, false), right = objectrightx(score, t, k, true) - o.x;
            if (o.typ == okclef) {
                // A second clef is a change within the music, so the scan of this stave ends.
                if (clef) break;
                clef = true;
                keyrun = false;
                widen(clefright, right);
            } else if (o.typ == okkeysig) {
                // A key change that opens the system stands beside the key
                // it leaves, never on it.
                if (key && !keyrun) break;
                // Adds up a run of keys as one wide sign, measured from the first key's x. A right
                // reach of 20, a gap of 6 and a second key reaching 2 left and 18 right make 46.
                if (key) stavekeyright = *stavekeyright + keytokey(level) + left + right;
                else stavekeyright = right;
                if (!key) widen(keyleft, left);
                key = keyrun = true;
            } else if (o.typ == oktimesig) {
                if (time) break;
                time = true;
                keyrun = false;
                widen(timeleft, left);
                widen(timeright, right);
            } else if ((o.typ == oksymbol && o.sy == 137) ||
                       ((o.typ == oktext || o.typ == okfulltext) && o.ttyp == 1)) {
                // These count as music but do not end the scan, since opening signs may still
                // follow them.
                d = std::min<int32_t>(d, o.x);
                musicleft = std::max(musicleft, left);
            } else if (o.typ == okbarline || o.typ == oknote || o.typ == okaccidental || o.typ == okarpeggiando) {
                d = std::min<int32_t>(d, o.x);
                musicleft = std::max(musicleft, left);
                break;
            }
        }
        if (stavekeyright) widen(keyright, *stavekeyright);
        // On a stave with a clef, a text right of its last opening sign and left of the music
        // found so far becomes the new start of the music.
        if (clef)
            for (const auto &[x, left] : texts)
                if (x > openingx && x < d) {
                    d = x;
                    musicleft = std::max(musicleft, left);
                }
    }
    // Without an opening clef nothing says where the opening ends.
    if (!clefright) return 0;

    // Gaps by level, from tight to loose.
    static const int32_t afterclef[] = {18, 24, 32}, afterkey[] = {16, 22, 30}, keytotime[] = {10, 14, 21},
                         cleftotime[] = {5, 7, 9}, aftertime[] = {14, 18, 22};
    const int32_t cx = score.staves[sf]->minx + 20;
    // With minx 25, a clef reaching 12 to the right and level 1 this is 45 + 12 + 24 = 81. A key
    // or time signature further on replaces the value, so the last sign present decides.
    int32_t music = cx + *clefright + afterclef[level];
    int32_t kx = 0, tx = 0;
    if (keyleft) {
        kx = cx + *clefright + neatengap(2, 3, uint8_t(level)) + *keyleft;
        music = kx + *keyright + afterkey[level];
    }
    if (timeleft) {
        // The time signature follows the key column if any stave has a key, even on staves without
        // one. With kx 70, key reach 15 and level 1, e is 70 + 15 + 14 = 99.
        const int32_t e = keyleft ? kx + *keyright + keytotime[level] : cx + *clefright + cleftotime[level];
        tx = e + *timeleft;
        music = tx + *timeright + aftertime[level];
    }
    // Up to here music is where the leftmost ink may begin; adding the left reach turns it into an
    // x for the objects.
    music += musicleft;
    // A sign drawn left of its x still governs by its x: the music starts
    // after it, or its first bar would go without it.
    music = std::max(music, std::max({cx, kx, tx}) + 1);
    if (debugoption('L')) {
        const int32_t top = score.staves[sf]->sy - 20, bottom = score.staves[sl]->sy + 20;
        marker(cx + *clefright, top, bottom, 0xFF0000);
        if (keyleft) {
            marker(kx - *keyleft, top, bottom, 0x8000);
            marker(kx + *keyright, top, bottom, 0x8000);
        }
        if (timeleft) {
            marker(tx - *timeleft, top, bottom, 0xFF);
            marker(tx + *timeright, top, bottom, 0xFF);
        }
        marker(music - musicleft, top, bottom, 0xFF00);
    }

    // The music moves first: signs placed beyond where it started would be
    // carried off again by its compression.
    bool can = false;
    // The fullness above laid out the stems, and no note has moved since.
    compressstep(doc, session, sf, 2, d, can, false, false, false);
    if (can) {
        // Recorded before the notes move, so that keepnoteattachments can restore the attachments
        // afterwards.
        const std::vector<Tnoteattachment> attachments = noteattachments(score, sf, sl);
        compresssystem(score, sf, sl, d, music, 2);
        keepnoteattachments(score, attachments, INT32_MIN);
    }

    // Walks the staves again with the same stopping rules, now writing the shared columns, so
    // equal signs line up through the system.
    for (uint16_t t = sf; t <= sl; ++t) {
        Tstaverecord &r = *score.staves[t];
        bool clef = false, key = false, time = false;
        int lastkey = 0; // the key signature just placed, while no other sign follows it
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            if (o.typ == okbarline || o.typ == oknote || o.typ == okaccidental || o.typ == okarpeggiando) break;
            // For kinds that are no sign this refers to time, but the next line skips them before
            // it is used.
            bool &seen = o.typ == okclef ? clef : o.typ == okkeysig ? key : time;
            if (o.typ != okclef && o.typ != okkeysig && o.typ != oktimesig) continue;
            if (seen && o.typ == okkeysig && lastkey) {
                // Measured after the previous key was placed, so a run of keys grows rightwards
                // from its new position.
                const int32_t end = objectrightx(score, t, lastkey, true);
                const int32_t left = o.x - objectleftx(score, t, k, true, false);
                o.x = int16_t(std::clamp<int32_t>(end + keytokey(level) + left, INT16_MIN, INT16_MAX));
                lastkey = k;
                continue;
            }
            if (seen) break;
            seen = true;
            lastkey = o.typ == okkeysig ? k : 0;
            o.x = int16_t(std::clamp<int32_t>(o.typ == okclef     ? cx
                                              : o.typ == okkeysig ? kx
                                                                  : tx,
                                              INT16_MIN, INT16_MAX));
        }
    }

    return can ? 1 : 0;
}

// Widens the range to whole systems: staves 3 to 6 in systems of four become 1 to 8. Returns the
// number of systems whose music was moved, or 0 for a range that is invalid or reversed.
int32_t tidystavestarts(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last)
{
    Tscore &score = doc.score;
    if (!isstave(score, first) || !isstave(score, last) || last < first) return 0;
    const uint16_t a = firststaveofsystem(score, first), b = laststaveofsystem(score, last);
    // Tidying moves objects within their staves, never a right end.
    const Tpagewidthhold width(score);
    int32_t moved = 0;
    // The counter is wider than a stave number, so it can pass b even at 65535.
    for (uint32_t s = a; s <= b; ++s)
        if (isfirstofsystem(score, uint16_t(s))) moved += tidysystemstart(doc, session, uint16_t(s));
    return moved;
}

} // namespace sv
