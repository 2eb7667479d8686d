/*
 * Works on the cursor stave: toggles its brace and bracket, brings the pointer or the focus to an
 * object, and fills an empty stave with a random tune. Changes to the score lie between the making
 * of a Tedit and its commit, after which the cursor is shown again. Locking the nearest object
 * sets the focus and then lets movemousetoobject place the pointer, which for lines and hairpins
 * depends on the part last hit. The commands return without effect when the stave does not exist.
 */
#include "window/commands_keyedits.h"
#include "dialogs/randmusic.h"

#include "services/messages.h"
#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"

#include "model/common.h"
#include "model/objectpoints.h"
#include "model/pointerstate.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "services/mydialoglib.h"

#include <QAction>

#include <array>
#include <cstdlib>

namespace sv {

// When set, it takes the place of the dialog; answering false cancels the tune.
std::function<bool(Trandomtune &)> randomtunechooser;

namespace {

// Brace and bracket join a stave to the next one of its system: a stave not
// joined gets the message and nothing changes.
void togglesystemflag(TMDIChild &w, int message, void (*flip)(Tscore &, uint16_t))
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    if (!score.staves[session.currentstave]->join) {
        showmessageonce(message, 3, false);
        return;
    }
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    // The edit spans the whole system rather than one stave, because flipping the bracket can also
    // write to the next stave.
    Tedit edit(w.document(), first, last, uorange);
    flip(score, session.currentstave);
    edit.commit();
    w.showeditcursor(true, true);
}

} // namespace

// Compares horizontal distance only, from session.cursorx to each object's reference point. On a
// tie the lower number wins: with the cursor at 100 and objects at 90 and 110, the first stays.
void locknearestobject(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave) || score.staves[session.currentstave]->nobj == 0) return;
    int best = 0;
    int32_t bestdistance = 0;
    for (int k = 1; k <= lastobject(*score.staves[session.currentstave]); ++k) {
        Tpagepoint p;
        objectreferencepoint(score, session.currentstave, k, p);
        const int32_t d = std::abs(p.x - session.cursorx);
        if (best == 0 || d < bestdistance) {
            best = k;
            bestdistance = d;
        }
    }
    // Checking the action can run code connected to it, so the focus is set afterwards and keeps
    // the values given here.
    if (QAction *lock = w.action(QStringLiteral("acToggleEdit"))) lock->setChecked(true);
    session.focusobject = best;
    session.focusstave = session.currentstave;
    movemousetoobject(w, session.currentstave, best);
}

void togglebrace(TMDIChild &w)
{
    togglesystemflag(w, msgbraceneedsjoin,
                     [](Tscore &score, uint16_t s) { score.staves[s]->brace = !score.staves[s]->brace; });
}

// Switching on also brackets this stave and the next; switching off clears brackdown alone. On
// stave 2 of a system of staves 1 to 4, the first call brackets staves 2 and 3, and a second
// leaves both brackets standing.
void togglebracketdown(TMDIChild &w)
{
    togglesystemflag(w, msgbracketneedsjoin, [](Tscore &score, uint16_t s) {
        Tstaverecord &r = *score.staves[s];
        r.brackdown = !r.brackdown;
        if (!r.brackdown) return;
        r.bracket = true;
        uint16_t first = 0, last = 0;
        systemextent(score, s, first, last);
        if (s < last) score.staves[s + 1]->bracket = true;
    });
}

// Goes to the object's stored position, whereas movemousetoobject uses the reference point for
// most kinds. A number outside 1 to nobj means no object was found.
void snappointertoobject(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    const QPoint p = w.pointerposition();
    const int k = nearestobjectx(score, p.x(), session.currentstave);
    if (k <= 0 || k > score.staves[session.currentstave]->nobj) return;
    const Tobjectrecord &o = score.staves[session.currentstave]->objects[k];
    w.movemouseto(o.x, o.y);
}

void movemousetoobject(TMDIChild &w, uint16_t s, int k)
{
    Tscore &score = w.score();
    if (!isstave(score, s) || k < 1 || k > score.staves[s]->nobj) return;
    const Tobjectrecord &o = score.staves[s]->objects[k];
    if (o.typ == okline || o.typ == okhairpin) {
        const bool line = o.typ == okline;
        // A line's parts are its start, middle and end: from 100,50 with relx 40 and rely 20 they
        // are 100,50, then 120,60, then 140,70. A hairpin's are its point and the two tips of its
        // open end, high below and above. Any other part leaves the pointer where it is.
        switch (w.session().pointer.hitpart) {
        case 0: w.movemouseto(o.x, o.y); break;
        case 1:
            if (line) w.movemouseto(o.x + o.line.relx / 2, o.y + o.line.rely / 2);
            else w.movemouseto(o.x + o.hairpin.hwid, o.y + o.hairpin.high);
            break;
        case 2:
            if (line) w.movemouseto(o.x + o.line.relx, o.y + o.line.rely);
            else w.movemouseto(o.x + o.hairpin.hwid, o.y - o.hairpin.high);
            break;
        default: break;
        }
        return;
    }
    Tpagepoint p;
    objectreferencepoint(score, s, k, p);
    w.movemouseto(p.x, p.y);
}

// The stave must exist, and the caller must hold the edit open, since the records are overwritten
// here. Object 1 is the clef, object 2 the key signature, and note n, counted from 0, is object n
// + 3.
void writerandomtune(Tscore &score, uint16_t s, const Trandomtune &tune, std::mt19937 &random)
{
    Tstaverecord &r = *score.staves[s];
    // At most 32 notes, one for each bit of a pattern; with clef and key that makes 34 objects at
    // most.
    const int32_t length = std::clamp<int32_t>(tune.length, 5, 32);
    r.nobj = uint8_t(length + 2);
    Tobjectrecord &clef = r.objects[1];
    clef.x = int16_t(r.minx + 25);
    clef.y = r.sy;
    clef.typ = okclef;
    clef.clef.clef = tune.clef;
    clef.clef.csize = 0;
    clef.clef.up8 = clef.clef.dn8 = false;
    Tobjectrecord &key = r.objects[2];
    key.x = int16_t(r.minx + 50);
    key.y = r.sy;
    key.typ = okkeysig;
    key.keysig.ks = 0;

    // Slot n of a pattern is bit 31 - n.
    std::array<uint32_t, 10> pattern{0x55555555, 0x33333333, 0x0F0F0F0F, 0x00FF00FF, 0x0000FFFF, 0};
    auto draw = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // These draw from the six basic patterns, the last of which is empty: and-ing with it gives
    // nothing, while or and xor leave the other pattern as it was.
    const int a = draw(0, 5), b = draw(0, 5), c = draw(0, 5), d = draw(0, 5), e = draw(0, 5), f = draw(0, 5);
    pattern[6] = pattern[a] & pattern[b];
    pattern[7] = pattern[c] | pattern[d];
    pattern[8] = pattern[e] ^ pattern[f];
    const int g = draw(0, 8), h = draw(0, 8);
    pattern[9] = pattern[g] | pattern[h];
    // Complexity 0, 1, 2 and 3 use 4, 6, 8 and 10 patterns; the cap at 3 keeps the count within
    // the arrays.
    const int used = 4 + 2 * std::min<int>(tune.complexity, 3);
    std::array<int, 10> step{};
    for (int i = 0; i < used; ++i) step[i] = draw(-2, 3);

    for (int n = 0; n < length; ++n) {
        // The pitch is a starting value plus the step of each pattern whose bit is set for this
        // note. For n = 3 with four patterns, only the first two are set, so p is the start plus
        // step[0] and step[1]. It stays between -26 and 29, which fits int8_t.
        int p = tune.clef == 1 ? -1 : -6;
        for (int i = 0; i < used; ++i)
            if (pattern[i] >> (31 - n % 32) & 1u) p += step[i];
        Tobjectrecord &o = r.objects[n + 3];
        initobjectkind(o, oknote);
        o.x = int16_t(r.minx + 20 * (n + 3));
        // Where the stems will put the head on a normal stave.
        o.y = r.sy - 8 * p / 2;
        o.note = Tnotedata{};
        o.note.p = int8_t(p);
        o.note.d = 4;
        o.note.s = 0;
        o.note.nsize = 0;
        const int q = n % 4;
        // Links the notes in fours by object number. Note n = 1 is object 4, with 3 on its left
        // and 5 on its right; the first of a group gets no left link, and the last of a group or
        // of the tune no right one.
        if (q > 0) o.note.b_lf = uint8_t(n + 2);
        if (q < 3 && n + 1 < length) o.note.b_rt = uint8_t(n + 4);
    }
}

// Runs only on a stave without objects, so no music is overwritten. The edit is made after the
// choice is confirmed, so cancelling leaves no undo step; the navigation actions are updated
// either way.
void randomtune(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave) || score.staves[session.currentstave]->nobj != 0) return;
    Trandomtune tune;
    const auto ask = [&w](Trandomtune &t) {
        TRandmusic form;
        if (w.showdialog(form) != mrok) return false;
        t.length = form.tunelength();
        t.clef = uint8_t(form.clefchoice());
        t.complexity = uint8_t(form.complexity());
        return true;
    };
    if (randomtunechooser ? randomtunechooser(tune) : ask(tune)) {
        Tedit edit(w.document(), session.currentstave);
        std::random_device seed;
        std::mt19937 random(seed());
        writerandomtune(score, session.currentstave, tune, random);
        edit.commit();
        w.showeditcursor(true, true);
    }
    w.updatenavigationactions();
}

} // namespace sv
