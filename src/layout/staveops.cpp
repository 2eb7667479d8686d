/*
 * Adds, deletes, joins and restyles staves, and carries the consequences into barlines, grouping
 * flags, note positions and pitches. Barlines and tempo marks belong on the first stave of a
 * system, so code that changes which stave comes first also moves or copies them. The operations
 * that take the document open a Tedit to record the staves concerned. Paging, tablature and the
 * attributes dialog are reached through replaceable hooks. In applystaveattributes the old values
 * are saved before they are overwritten, and sound, name and size are then passed on in that
 * order.
 */
#include "layout/staveops.h"

#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/inkcolumns.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/notelinks.h"
#include "model/pitch.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/notepitches.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sv {

namespace {

Tstaveophooks silenthooks;
// Points at a default object from the start, so callers of staveophooks never meet a null pointer.
Tstaveophooks *installed = &silenthooks;

// Takes an int so that callers can ask for s - 1 or s + 1 without checking the ends; anything
// outside 1..stavecount gives null.
Tstaverecord *stavep(const Tscore &score, int s)
{
    return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr;
}

// Each value replaces the first remaining '%' and the character after it: "%s of %s" with "2" and
// "9" becomes "2 of 9". Values left over are dropped, and a '%' at the very end of the text stops
// the filling.
std::string fill(std::string text, std::initializer_list<std::string> values)
{
    for (const std::string &v : values) {
        const size_t at = text.find('%');
        if (at == std::string::npos || at + 1 >= text.size()) break;
        text.replace(at, 2, v);
    }
    return text;
}

// Barlines with bind set are excluded; they belong to their own stave and do not pass to a new
// system head.
bool istempoorsystembarline(const Tobjectrecord &o)
{
    return o.typ == oktempo || (o.typ == okbarline && !o.barline.bind);
}

// Cuts one side of a link that crosses staves, on the note at the far end. With fromleft the note
// k stands to the left, so its right link and outgoing flag are cleared; otherwise its left link
// and incoming flag. clearup picks the upward or downward flag. A stave or index that does not
// exist, or an object that is no note, is ignored.
void unhook(Tscore &score, int s, int k, bool fromleft, bool clearup)
{
    Tstaverecord *r = stavep(score, s);
    if (!r || k < 1 || k > lastobject(*r) || r->objects[k].typ != oknote) return;
    Tnotedata &n = r->objects[k].note;
    if (fromleft) {
        n.b_rt = 0;
        (clearup ? n.boup : n.bodn) = false;
    } else {
        n.b_lf = 0;
        (clearup ? n.b_bup : n.b_bdn) = false;
    }
}

} // namespace

Tstaveophooks &staveophooks() { return *installed; }
// Null brings the silent hooks back. The pointer is kept and not owned, so the hooks must outlive
// their installation.
void installstaveophooks(Tstaveophooks *hooks) { installed = hooks ? hooks : &silenthooks; }

// ---- Barlines and tempo marks of the system head

void handoverbarlines(Tscore &score, const Tsession &session, uint16_t a, uint16_t b)
{
    // Copying comes first and stripping last, because both the barlines and the tempo marks are
    // still read from stave a in between.
    copybarlinestostave(score, a, b, false);
    // The tempo marks go with the barlines, or stripping a would lose them;
    // one the new head already has at that x is not doubled.
    if (Tstaverecord *from = stavep(score, a), *to = stavep(score, b); from && to && a != b) {
        const int last = lastobject(*from);
        for (int k = 1; k <= last && to->nobj < maxobjects; ++k) {
            const Tobjectrecord &o = from->objects[k];
            if (o.typ != oktempo) continue;
            bool held = false;
            for (int j = 1; j <= lastobject(*to) && !held; ++j) held = to->objects[j].typ == oktempo && to->objects[j].x == o.x;
            if (held) continue;
            Tobjectrecord &copy = to->objects[++to->nobj];
            copy = o;
            // Moves the copy by the distance between the two staves, so it keeps its height
            // relative to its own stave.
            shiftobjecty(copy, to->sy - from->sy);
        }
    }
    if (stavep(score, b)) compactstave(score, session, b, false);
    stripbarlinestempo(score, session, a);
}

// Leaves stave a as the holder of the barlines for a..b; with b not above a nothing happens.
void foldbarlines(Tscore &score, const Tsession &session, uint16_t a, uint16_t b)
{
    for (int i = a + 1; i <= b; ++i) handoverbarlines(score, session, uint16_t(i), a);
}

// ---- Grouping flags

void applybracketcontinuation(Tscore &score, uint16_t s)
{
    Tstaverecord *r = stavep(score, s);
    if (!r) return;
    if (r->brackdown) {
        // Walks down as long as the bracket is marked to go on and the next stave disagrees,
        // copying the state each time. If staves 3 and 4 have brackdown and only 3 has a bracket,
        // then 4 and 5 both receive it. The test against stavecount has to precede the look at t +
        // 1.
        int t = s;
        while (stavep(score, t) && score.staves[t]->brackdown && t < score.stavecount &&
               score.staves[t]->bracket != score.staves[t + 1]->bracket) {
            score.staves[t + 1]->bracket = score.staves[t]->bracket;
            ++t;
        }
    }
    // A stave without a bracket ends the one above, so the mark to continue downwards must go.
    if (s > 1 && score.staves[s - 1]->brackdown && !r->bracket) score.staves[s - 1]->brackdown = false;
}

// join is left out on purpose of scope: it decides where systems end, and copying it could change
// that. The continuation is applied last, as it works from the flags just set.
void copygroupingflags(Tscore &score, uint16_t a, uint16_t b)
{
    Tstaverecord *from = stavep(score, a), *to = stavep(score, b);
    if (!from || !to) return;
    to->brackdown = from->brackdown;
    to->bracket = from->bracket;
    to->bthru = from->bthru;
    to->brace = from->brace;
    to->sqbrace = from->sqbrace;
    applybracketcontinuation(score, b);
}

// ---- Adding and deleting staves

bool addstave(Tdocument &doc, const Tsession &session, uint16_t s, bool frombelow, int32_t extragap, int32_t shift, bool ask,
              bool repaginate, bool inwholeedit)
{
    Tscore &score = doc.score;
    // Refusals come before the Tedit is opened, so a refused call leaves no record behind.
    if (score.stavecount >= maxstaves) {
        showmessageboxcentred(termstavecap() + " addition", "", loadstr(msgnotenoughstaves), mterror, mbok, 0, false);
        return false;
    }
    if (s > score.stavecount) return false;
    uint16_t first = 0, last = 0;
    if (s > 0) {
        systemextent(score, s, first, last);
        // The question is put only when the new stave would go inside a system rather than after
        // its last stave.
        if (ask && s != last && showinfoonce(msgbetterway, everylevel, true) != mrok) return false;
    }
    // A copy of every stave of its own would be a second one.
    const uint16_t at = inwholeedit ? std::max<uint16_t>(s, 1) : s;
    Tedit edit(doc, at, at, inwholeedit ? uonone : uoinserted);
    staveophooks().flattenpages();

    // The system the new stave joins: the one below when settings come from
    // below, else the one of s.
    const uint16_t ref = frombelow ? uint16_t(s + 1) : s;
    // Both facts are taken before the insertion, which changes the stave numbers and the extent of
    // the system.
    const bool multi = stavep(score, ref) && systemstavecount(score, ref) > 1;
    const bool reflast = stavep(score, ref) && islastofsystem(score, ref);

    int32_t y;
    // The new stave takes the place of the one below, which is then pushed down. With staves at
    // 100 and 180 and s = 1, the new one lands at 180 and the gap of 80 moves the old second stave
    // to 260, before extragap and shift are added.
    if (s < score.stavecount) y = score.staves[s + 1]->sy;
    else y = score.stavecount > 0 ? score.staves[score.stavecount]->maxy + 50 : 50;
    int32_t gap;
    if (s == 0) gap = score.stavecount > 0 ? score.staves[1]->sy : 0;
    else if (s == score.stavecount) gap = 0;
    else gap = score.staves[s + 1]->sy - score.staves[s]->sy;
    gap += extragap;

    Tstaverecord *added = insertstaverecord(score, uint16_t(s + 1));
    if (!added) return false;
    const uint16_t n = uint16_t(s + 1);
    added->sy = y;
    // Starts below the new stave, whose own position is already final here; only a new last stave
    // is shifted later on.
    for (int i = n + 1; i <= score.stavecount; ++i) shiftstave(score, uint16_t(i), gap + shift);

    // The stave whose settings are copied, numbered as it is after the insertion: the old s + 1
    // has become s + 2.
    uint16_t t = frombelow ? uint16_t(s + 2) : s;
    if (multi) {
        if (frombelow) handoverbarlines(score, session, t, n);
        added->bracket = score.staves[t]->bracket;
        added->brackdown = score.staves[t]->brackdown;
        added->brace = score.staves[t]->brace;
        added->bthru = score.staves[t]->bthru;
        added->sqbrace = score.staves[t]->sqbrace;
        // join must be copied before the neighbour's own is changed below. When the neighbour
        // closed its system, the new stave takes over that closing state and the neighbour is
        // joined down to it.
        added->join = score.staves[t]->join;
        if (!frombelow && reflast) {
            score.staves[t]->join = true;
            score.staves[t]->brackdown = score.staves[t]->bracket;
        }
        if (frombelow) {
            added->join = true;
            added->brackdown = score.staves[t]->bracket;
        }
    }
    // Adding above the first stave without taking settings from below gives no neighbour, so any
    // adjacent stave serves for the page, margins and line count; 0 means the score was empty.
    if (!stavep(score, t)) t = stavep(score, n + 1) ? uint16_t(n + 1) : uint16_t(n > 1 ? n - 1 : 0);
    if (const Tstaverecord *from = stavep(score, t); from && t != n) {
        added->pagen = from->pagen;
        added->minx = from->minx;
        added->maxx = from->maxx;
        added->lines = from->lines;
        // The extents stand about the new stave's own line: a stave added
        // after it goes below it, not onto it.
        added->miny = from->miny + (y - from->sy);
        added->maxy = from->maxy + (y - from->sy);
    } else {
        added->lines = 5;
        added->miny = y - 20;
        added->maxy = y + 20;
    }
    // A copied brace is dropped again, since the neighbour it came from still carries it.
    added->brace = false;
    added->size = 0;
    if (n == score.stavecount) shiftstave(score, n, shift);
    if (repaginate) staveophooks().repaginate();
    edit.commit(Tedit::redrawnone);
    return true;
}

void deletestave(Tdocument &doc, Tsession &session, uint16_t c)
{
    Tscore &score = doc.score;
    if (!stavep(score, c)) return;
    // The stave below is recorded with it: it may take the heading's objects.
    Tedit edit(doc, c, c == score.stavecount ? c : uint16_t(c + 1), uoremoved);
    Tstaverecord &r = *score.staves[c];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.note.rest) continue;
        const Tnotedata &n = o.note;
        // Notes on the staves above and below may point at notes that are about to vanish, so each
        // crossing link is cut at its far end. An upward link on the left, for instance, clears
        // the right link and the downward flag of the note on stave c - 1.
        if (n.b_bup) unhook(score, c - 1, n.b_lf, true, false);
        if (n.boup) unhook(score, c - 1, n.b_rt, false, false);
        if (n.bodn) unhook(score, c + 1, n.b_rt, false, true);
        if (n.b_bdn) unhook(score, c + 1, n.b_lf, true, true);
    }

    uint16_t first = 0, last = 0;
    systemextent(score, c, first, last);
    // The stave opens a system that has further staves, so its barlines and tempo marks must pass
    // to the stave below before the record is removed.
    const bool headed = first == c && last > c;
    // Kept in a local because r refers to a record that is gone after removestaverecord.
    const bool showbn = r.showbn;
    if (headed) {
        Tstaverecord &next = *score.staves[c + 1];
        const int32_t dy = next.sy - r.sy;
        for (int k = 1; k <= lastobject(r); ++k) {
            if (!istempoorsystembarline(r.objects[k])) continue;
            if (next.nobj >= maxobjects) {
                showmessageboxcentred(termstavecap() + " deletion", "", loadstr(msgtoomanyobjects), mtwarning, mbok,
                                      0, false);
                break;
            }
            // Copies are appended out of order at the end of the list; compactstave is run on the
            // new head after the removal.
            Tobjectrecord &copy = next.objects[++next.nobj];
            copy = r.objects[k];
            shiftobjecty(copy, dy);
        }
    }
    // The stave above becomes the last of the system, so nothing on it may still connect
    // downwards.
    if (last == c && first < c) {
        Tstaverecord &above = *score.staves[c - 1];
        above.brackdown = above.bthru = above.brace = above.join = false;
    }
    if (c > 1 && c < score.stavecount && r.join) {
        Tstaverecord &above = *score.staves[c - 1];
        // The bracket goes on only if the stave that will now follow has one; the brace is handed
        // up under the same condition.
        if (above.brackdown) above.brackdown = score.staves[c + 1]->bracket;
        if (r.brace) above.brace = score.staves[c + 1]->brace;
    }
    removestaverecord(score, c);
    if (headed) {
        // After the removal, number c stands for the former c + 1, the new head of the system.
        compactstave(score, session, c, true);
        if (showbn) score.staves[c]->showbn = true;
    }
    if (session.currentstave > score.stavecount) session.currentstave = score.stavecount;
    if (!debugoption('-')) staveophooks().repaginate();
    edit.commit(Tedit::redrawnone);
    staveophooks().showcursorpage();
}

// ---- Binding and the stave attributes

void loadstaveattributes(const Tscore &score, uint16_t c, Tstaveattributes &a)
{
    const Tstaverecord &r = *score.staves[c];
    a.name = r.sname.str();
    a.bracket = r.bracket;
    // These three flags describe a connection to the stave below, so they are reported as off when
    // the stave is not joined.
    a.brackdown = r.join && r.brackdown;
    a.bthru = r.join && r.bthru;
    a.brace = r.join && r.brace;
    a.sqbrace = r.sqbrace;
    a.join = r.join;
    a.joinenabled = c < score.stavecount;
    a.pagebreak = r.pagebreak;
    a.invisible = r.invisible;
    a.lines = r.lines;
    // Size 2 in the attributes stands for an ossia; applystaveattributes turns it back into the
    // separate flag.
    a.size = r.ossia ? 2 : r.size;
    a.stype = r.stype;
    std::memcpy(a.tabp, r.tabp, sizeof a.tabp);
    a.tabsize = r.tabsize;
    a.capo = r.capo;
    std::memcpy(a.percmap, r.percmap, sizeof a.percmap);
    a.xpose = r.xpose;
    a.midiU = r.midiU;
    a.midiD = r.midiD;
    a.uvol = r.uvol;
    a.quiet = r.quiet;
    a.showbn = r.showbn;
    a.replicate = true;
    a.tabchanged = false;
}

namespace {

// f must be the head of the system as it was before the change. On release it keeps its barlines
// and c + 1, now a head itself, gets copies. On joining, c + 1 stops being a head and its barlines
// move to f.
void releaseorjoin(Tscore &score, const Tsession &session, uint16_t c, uint16_t f, bool released)
{
    if (released) {
        copybarlinestostave(score, f, uint16_t(c + 1), false);
        if (stavep(score, c + 1)) compactstave(score, session, uint16_t(c + 1), false);
    } else {
        handoverbarlines(score, session, uint16_t(c + 1), f);
    }
}

// Stops at the first numbered barline; applystaveattributes numbers the bars afresh only when
// there is none.
bool anybarnumbered(const Tscore &score)
{
    for (int s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= lastobject(*score.staves[s]); ++k)
            if (score.staves[s]->objects[k].typ == okbarline && score.staves[s]->objects[k].barline.bn != 0)
                return true;
    return false;
}

void refreshtab(uint16_t s)
{
    for (int i = 0; i < 2; ++i) {
        staveophooks().cleartabtexts(s);
        staveophooks().filltabstave(s);
    }
}

} // namespace

void joinstaves(Tdocument &doc, const Tsession &session, uint16_t c, bool showdialog)
{
    Tscore &score = doc.score;
    if (!stavep(score, c)) return;
    if (!showdialog && c == score.stavecount) {
        showmessageboxcentred("Joining Staves", "", loadstr(msglaststave), mterror, mbok, 0, false);
        return;
    }
    // Read before join is altered, since afterwards the system may have a different extent.
    const uint16_t f = firststaveofsystem(score, c);
    // The bars of the whole score are numbered again, system 1 on.
    Tedit edit(doc, 1, uint16_t(score.stavecount), uorange);
    // Without the dialog this is a plain toggle of join; with it, all attributes go through
    // applystaveattributes. Cancelling the dialog leaves before anything has been changed.
    if (!showdialog) {
        const bool released = score.staves[c]->join;
        if (released || c < score.stavecount) releaseorjoin(score, session, c, f, released);
        score.staves[c]->join = !score.staves[c]->join;
    } else {
        Tstaveattributes a;
        loadstaveattributes(score, c, a);
        if (!staveophooks().staveattributesdialog(a)) return;
        applystaveattributes(doc, session, c, f, a);
    }
    refreshbarnumbers(score, session);
    edit.commit(Tedit::redrawnone);
    uihooks().setcursorstave(c);
    uihooks().showstatusline();
    uihooks().drawpage(uihooks().currentpage());
}

// f is the head of c's system before the change, and a holds the wanted values. The caller has the
// Tedit open; this function opens another one just for the systems after c's own.
void applystaveattributes(Tdocument &doc, const Tsession &session, uint16_t c, uint16_t f, const Tstaveattributes &a)
{
    Tscore &score = doc.score;
    Tstaverecord &r = *score.staves[c];
    const bool replicate = a.replicate;
    const std::string oldname = r.sname.str();
    const int8_t oldxpose = r.xpose;
    const int32_t d = int32_t(a.xpose) - oldxpose;

    bool transpose = false;
    const bool hasnotes = replicate ? stavehasnotes(score, c) : namedstavehasnotes(score, a.name);
    if (hasnotes && d != 0) {
        // The music moves against the change of the setting. Going from 0 to -2 gives d = -2, the
        // text says "2 semitones up", and transposestavemusic raises the notes by two. Answering
        // no changes the setting alone.
        const std::string text = fill(loadstr(msgtransposition),
                                      {transpositiontext(oldxpose), transpositiontext(a.xpose),
                                       transpositiondirection(oldxpose - a.xpose), std::to_string(std::abs(d)),
                                       std::abs(d) == 1 ? "semitone" : "semitones"});
        transpose = showmessageboxcentred("Change of transposition distance", "", text, mtconfirmation,
                                          mbyes | mbno, 0, false) == mryes;
    }

    if (replicate && !samenamenocase(a.name, oldname)) {
        // Renames the staves after c; c itself keeps its old name until replicatesound has run.
        const int count = renamestaves(score, oldname, a.name, c);
        const std::string text = fill(loadstr(count == 1 ? msgrenamedone : msgrenamedone + 1),
                                      {std::to_string(count), termstave(), oldname, a.name});
        showmessageboxcentred(termstavecap() + " name change", "", text, mtinformation, mbok, 0, false);
    }

    const bool oldjoin = r.join;
    const int8_t oldtabsize = r.tabsize;
    const bool oldpagebreak = r.pagebreak;
    r.stype = a.stype;
    std::memcpy(r.tabp, a.tabp, sizeof r.tabp);
    r.capo = a.capo;
    if (a.stype == 1) std::memcpy(r.percmap, a.percmap, sizeof r.percmap);
    // The last stave has nothing below it to join, whatever the dialog returned.
    r.join = c < score.stavecount ? a.join : false;
    r.brackdown = a.brackdown;
    r.bracket = a.bracket;
    r.brace = a.brace;
    r.sqbrace = a.sqbrace;
    r.bthru = a.bthru;
    r.pagebreak = a.pagebreak;
    r.invisible = a.invisible;
    r.tabsize = a.tabsize;
    r.lines = a.lines;

    // Transposing also changes key signatures and so the room they need. The end of the signatures
    // is measured before and after, and the music is rescaled to start at the new end.
    if (transpose) {
        uint16_t sf = 0, sl = 0;
        systemextent(score, c, sf, sl);
        Tkeysigends ends{};
        const int32_t from = systemkeysigends(score, sf, sl, ends);
        transposestavemusic(score, c, d);
        const int32_t to = systemkeysigends(score, sf, sl, ends);
        rescalestaveleft(score, session, c, from, to);
    }

    r.xpose = a.xpose;
    r.midiU = a.midiU;
    r.midiD = a.midiD;
    r.uvol = a.uvol;
    r.quiet = a.quiet;
    r.showbn = a.showbn;

    if (replicate && transpose)
        for (int t = c + 1; t <= score.stavecount; ++t)
            if (score.staves[t]->sname == a.name) {
                uint16_t sf = 0, sl = 0;
                systemextent(score, uint16_t(t), sf, sl);
                Tkeysigends ends{};
                systemkeysigends(score, sf, sl, ends);
                transposestavemusic(score, uint16_t(t), d);
                rescalesystemleft(score, session, uint16_t(t), ends);
            }
    // Runs after the transposition of the other staves and takes the name separately, because r
    // still carries the old one.
    if (replicate) replicatesound(score, a.name, c);
    r.sname = a.name;

    if (score.scoreoptions.barnumtype != 0 && !anybarnumbered(score))
        renumberbars(score, session, 1, score.stavecount, 1, score.scoreoptions.barnumfreq, false, 0, 0, true, "");

    const uint8_t oldsize = r.size;
    // An ossia keeps its former size code; the flag alone changes.
    if (a.size == 2) {
        r.ossia = true;
    } else {
        r.size = a.size;
        r.ossia = false;
    }
    // A lower size code is the larger stave, so a drop from 1 to 0 counts as growth.
    if (r.size != oldsize) restavesize(score, c, r.size < oldsize);
    // Compares with c's own name, so it has to follow the assignment of the new name.
    if (replicate) replicatestavesize(score, c);
    applybracketcontinuation(score, c);
    if (r.join != oldjoin) releaseorjoin(score, session, c, f, !r.join);

    const bool tabtype = a.stype >= 2 && a.stype <= 4;
    if (tabtype && (a.tabchanged || a.tabsize != oldtabsize)) {
        refreshtab(c);
        if (replicate)
            for (int t = c + 1; t <= score.stavecount; ++t)
                if (score.staves[t]->sname == a.name && score.staves[t]->stype >= 2 && score.staves[t]->stype <= 4)
                    refreshtab(uint16_t(t));
    }
    if (r.pagebreak != oldpagebreak) {
        staveophooks().flattenpages();
        staveophooks().repaginate();
    }

    if (replicate) {
        uint16_t sf = 0, sl = 0;
        systemextent(score, c, sf, sl);
        // Left empty when c's system is the last, since there would be no staves to record.
        std::optional<Tedit> later;
        if (sl < score.stavecount) later.emplace(doc, uint16_t(sl + 1), score.stavecount, uorange);
        const int32_t size = int32_t(sl) - sf + 1, place = int32_t(c) - sf;
        for (int t = sl + 1; t <= score.stavecount;) {
            uint16_t tf = 0, tl = 0;
            systemextent(score, uint16_t(t), tf, tl);
            // Grouping is repeated only in systems with the same number of staves, at the same
            // place. If c is 3 in system 1..4, its place is 2, and the system 5..8 is changed at
            // stave 7.
            if (int32_t(tl) - tf + 1 == size && tf + place <= score.stavecount) {
                const uint16_t u = uint16_t(tf + place);
                copygroupingflags(score, c, u);
                score.staves[u]->showbn = r.showbn;
                score.staves[u]->sname = r.sname;
            }
            t = tl + 1;
        }
        if (later) later->commit(Tedit::redrawnone);
    }
}

// ---- Same-named staves

int renamestaves(Tscore &score, const std::string &oldname, const std::string &newname, uint16_t c)
{
    // One stave already using the new name is enough to ask, and the question is put once. A
    // refusal returns 1 with no other stave renamed.
    for (int t = 1; t <= score.stavecount; ++t)
        if (t != c && score.staves[t]->sname == newname) {
            const std::string text = fill(loadstr(msgrenameclash), {newname, oldname, newname});
            if (showmessageboxcentred(termstavecap() + " name change", "", text, mtconfirmation, mbyes | mbno, 0,
                                      false) != mryes)
                return 1;
            break;
        }
    // Begins at 1 for stave c, which the caller renames; the loop changes only later staves.
    int count = 1;
    // A blank name is no name: the unnamed staves have nothing in common.
    if (trimspaces(oldname, true, true).empty()) return count;
    for (int t = c + 1; t <= score.stavecount; ++t)
        if (score.staves[t]->sname == oldname) {
            score.staves[t]->sname = newname;
            ++count;
        }
    return count;
}

// Goes from s downwards and leaves earlier staves alone. The name is a parameter because the
// source stave may not carry it yet.
void replicatesound(Tscore &score, const std::string &name, uint16_t s)
{
    const Tstaverecord *from = stavep(score, s);
    if (!from) return;
    for (int t = s; t <= score.stavecount; ++t) {
        Tstaverecord &to = *score.staves[t];
        if (to.sname != name || &to == from) continue;
        to.midiU = from->midiU;
        to.midiD = from->midiD;
        to.xpose = from->xpose;
        to.quiet = from->quiet;
        to.uvol = from->uvol;
        to.stype = from->stype;
        std::memcpy(to.percmap, from->percmap, sizeof to.percmap);
        to.ptrack = from->ptrack;
        std::memcpy(to.tabp, from->tabp, sizeof to.tabp);
        to.capo = from->capo;
    }
}

void replicatestavesize(Tscore &score, uint16_t s)
{
    const Tstaverecord *from = stavep(score, s);
    if (!from) return;
    for (int t = s + 1; t <= score.stavecount; ++t) {
        Tstaverecord &to = *score.staves[t];
        if (to.sname != from->sname) continue;
        const uint8_t old = to.size;
        to.tabsize = from->tabsize;
        to.size = from->size;
        // Objects are repositioned only where the size really changed.
        if (to.size != old) restavesize(score, uint16_t(t), to.size < old);
    }
}

// ---- Size and start of the music

void restavesize(Tscore &score, uint16_t s, bool grew)
{
    Tstaverecord *r = stavep(score, s);
    if (!r) return;
    // The new size must already be in the record; a code outside 0..2 falls back to the normal
    // spacing.
    const int32_t spacing = linespacing[r->size < 3 ? r->size : 0];
    const int32_t l = grew ? linespacing[1] : linespacing[0];
    for (int k = 1; k <= lastobject(*r); ++k) {
        Tobjectrecord &o = r->objects[k];
        // The height follows from the step p, half a line spacing each, upwards for positive
        // values: with a spacing of 8 and p = 3 the note stands 12 above sy.
        if (o.typ == oknote) o.y = r->sy - spacing * o.note.p / 2;
        else if (o.typ == okaccidental) o.y = r->sy - spacing * o.acc.ap / 2;
        else if (o.typ == oksymbol && o.y == r->sy + l &&
                 (grew ? o.sy >= 190 && o.sy <= 199 : o.sy >= 8 && o.sy <= 17))
            o.y = r->sy + 2 * spacing;
    }
    // The caches and extents are renewed last, after the objects have reached their new heights.
    clearnotecaches(score, s);
    computestaveextents(score, *r);
}

void rescalestaveleft(Tscore &score, const Tsession &session, uint16_t s, int32_t from, int32_t to)
{
    const Tstaverecord *r = stavep(score, s);
    // A right end at or left of from would make the divisor below zero or negative.
    if (!r || from == to || r->maxx <= from) return;
    // The staves of a system share their columns: moving one alone would
    // put its notes out of time with the others.
    uint16_t f = s, l = s;
    systemextent(score, s, f, l);
    // Opening keeps the barlines on a system's first stave only; take
    // them from whichever staves hold them. What stands past the right end
    // stays where it is.
    const int64_t m = r->maxx;
    std::vector<int32_t> bars;
    for (int t = f; t <= l; ++t) {
        const Tstaverecord *u = stavep(score, uint16_t(t));
        if (!u) continue;
        for (int i = 1; i <= lastobject(*u); ++i) {
            const Tobjectrecord &o = u->objects[i];
            if (o.typ == okbarline && o.x > from && o.x < m) bars.push_back(o.x);
        }
    }
    // Several staves can hold the same barline; sorting and removing repeats leaves one rising
    // list of x values.
    std::sort(bars.begin(), bars.end());
    bars.erase(std::unique(bars.begin(), bars.end()), bars.end());
    bars.push_back(int32_t(m));
    Tbarpositions oldx{}, newx{};
    oldx[0] = from;
    newx[0] = to;
    int32_t n = 0;
    for (const int32_t x : bars) {
        // Entry 0 is the left end, so numbers 1 to 255 remain for the bars.
        if (n == 255) break;
        ++n;
        oldx[n] = x;
        // Stretches or squeezes linearly about the fixed right end m, taking from to to. With m =
        // 1000, from = 100 and to = 200, x = 550 becomes 1000 - 450 * 800 / 900 = 600.
        newx[n] = int32_t(m - std::llround(double((m - x) * (m - to)) / double(m - from)));
    }
    rejustifysystembars(score, session, s, n, oldx, newx);
}

int32_t systemkeysigends(const Tscore &score, uint16_t a, uint16_t b, Tkeysigends &ends)
{
    int32_t value = 0;
    // First each stave gets its own value, then the loop below raises it to the largest in its
    // system: 40, 55 and 48 all become 55. The return value is that of the last system in a..b, or
    // 0 for an empty range.
    for (int i = a; i <= b && i <= score.stavecount; ++i) ends[i] = stavep(score, i) ? keysignatureend(score, uint16_t(i)) : 0;
    for (int i = std::max<int>(a, 1); i <= b && i <= score.stavecount;) {
        uint16_t f = 0, l = 0;
        systemextent(score, uint16_t(i), f, l);
        int32_t top = 0;
        for (int j = i; j <= l && j <= b; ++j) top = std::max(top, ends[j]);
        for (int j = i; j <= l && j <= b; ++j) ends[j] = top;
        value = top;
        i = l + 1;
    }
    return value;
}

void rescalesystemleft(Tscore &score, const Tsession &session, uint16_t s, const Tkeysigends &oldends)
{
    // oldends must have been filled before the key signatures changed. A 0 there means no end was
    // measured, and if the whole system has none, nothing is moved.
    uint16_t f = 0, l = 0;
    systemextent(score, s, f, l);
    Tkeysigends now{};
    systemkeysigends(score, f, l, now);
    int32_t from = INT32_MAX, to = 0;
    for (int i = f; i <= l; ++i) {
        if (oldends[i] != 0) from = std::min(from, oldends[i]);
        to = std::max(to, now[i]);
    }
    if (from == INT32_MAX) return;
    rescalestaveleft(score, session, f, from, to);
}

// ---- Transposition

std::string transpositiondirection(int32_t n) { return n > 0 ? " up" : n < 0 ? " down" : " no"; }

std::string transpositiontext(int32_t n)
{
    if (n == 0) return "no transposition";
    if (std::abs(n) == 1) return "1 semitone" + transpositiondirection(n);
    return std::to_string(std::abs(n)) + " semitones" + transpositiondirection(n);
}

namespace {

constexpr int pitchclass[7] = {0, 2, 4, 5, 7, 9, 11}; // C D E F G A B

// Gives the index into pitchclass, where C is 0; A and B come after G, hence their own cases.
// Expects a letter from A to G.
int letterindex(char l) { return l == 'A' ? 5 : l == 'B' ? 6 : l - 'C'; }

// Brings a distance in semitones into -5..6, so crossing the octave does no harm: 11 becomes -1
// and -6 becomes 6.
int wrap(int v)
{
    v %= 12;
    if (v > 6) v -= 12;
    if (v < -5) v += 12;
    return v;
}

// Accidental code of an alteration in semitones; 127 when none fits.
int8_t accidentalcode(int alteration)
{
    // Looks for a code other than 0 first and accepts 0 only in a second pass. Adding 16 keeps the
    // argument positive, as in transposeobject.
    for (int code = -4; code <= 4; ++code)
        if (accidentalalteration(uint8_t(code + 16)) == float(alteration) && code != 0) return int8_t(code);
    for (int code = -4; code <= 4; ++code)
        if (accidentalalteration(uint8_t(code + 16)) == float(alteration)) return int8_t(code);
    return int8_t(naccidnone);
}

} // namespace

// Moves one object by a single semitone, up for dir 1 and down for -1. Key signatures change their
// code; rests and other objects stay as they are.
void transposeobject(Tscore &score, uint16_t s, int k, int dir)
{
    Tstaverecord *r = stavep(score, s);
    if (!r || k < 1 || k > lastobject(*r) || (dir != 1 && dir != -1)) return;
    Tobjectrecord &o = r->objects[k];
    if (o.typ == okkeysig) {
        o.keysig.ks = transposekeycode(o.keysig.ks, dir);
        return;
    }
    if (o.typ != oknote || o.note.rest) return;
    Tnotedata &n = o.note;
    const uint8_t clef = clefcodeat(*r, o.x);
    const char letter = noteletter(clef, n.p);
    if (letter == '?') return;
    const int8_t ks = ksonstaveat(score, s, o.x);
    // Without an accidental of its own the note is altered by the key signature.
    const int alteration = n.naccid == int8_t(naccidnone) ? keyalteration(ks, letter)
                                                          : int(accidentalalteration(uint8_t(n.naccid + 16)));
    const int li = letterindex(letter);
    const int target = pitchclass[li] + alteration + dir;
    // Adding 7 keeps the remainder positive, so a step down from C (0) gives B (6).
    const int nextli = (li + dir + 7) % 7;
    const int stepped = wrap(target - pitchclass[nextli]);
    int newp = n.p, newalt;
    // The note moves to the next letter if that fits without alteration, or if staying would need
    // more than one sharp or flat. E up reaches F exactly and moves; C up stays on its line as C
    // sharp; B sharp up would need two sharps, so it becomes C sharp.
    if (stepped == 0 || std::abs(alteration + dir) > 1) {
        newp = n.p + dir;
        newalt = stepped;
    } else {
        newalt = alteration + dir;
    }
    // Leaves before anything is written, so a note at the edge of the range stays entirely
    // unchanged.
    if (newp < -50 || newp > 50) return;
    n.p = int8_t(newp);
    const char newletter = noteletter(clef, newp);
    // An accidental is written only when the result differs from the key: in G major, E raised to
    // F natural needs one, because the key has F sharp.
    n.naccid = newalt == keyalteration(ks, newletter) ? int8_t(naccidnone) : accidentalcode(newalt);
    o.y = r->sy - stavespacing(score, s) * n.p / 2;
    n.m = 0;
}

void transposestavemusic(Tscore &score, uint16_t s, int32_t n)
{
    Tstaverecord *r = stavep(score, s);
    if (!r || n == 0) return;
    // n is the change of the stave's transposition, so the written music goes the other way: n = 3
    // lowers it three times by a semitone.
    const int dir = n > 0 ? -1 : 1;
    for (int32_t i = 0; i < std::abs(n); ++i)
        for (int k = 1; k <= lastobject(*r); ++k) transposeobject(score, s, k, dir);
}

// The open score, for callers not yet handed one.

} // namespace sv
