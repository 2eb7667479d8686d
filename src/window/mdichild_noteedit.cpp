// Notes shaped by key: stems, lengths, dots, accents, staccato, grace
// notes, sizes, ties, slurs, flat ties and arpeggio marks, each on the
// focus note or on the pending note.
#include "services/messages.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"
#include "model/edit.h"

#include "layout/objectextents.h"
#include "layout/stavehelpers.h"
#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/notequeries.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/undo.h"
#include "operations/scoreservices.h"
#include "operations/textattributes.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <utility>

namespace sv {

namespace {

// The focus note (rests too unless notrest), or null.
Tobjectrecord *focusnote(Tscore &score, const Tsession &session, bool notrest)
{
    Tobjectrecord *f = focusrecord(score, session);
    if (!f || f->typ != oknote || (notrest && f->note.rest)) return nullptr;
    return f;
}

uint16_t fs(const Tsession &session) { return uint16_t(session.focusstave); }

} // namespace

// ---- focus note

void TMDIChild::setfocusstem(uint8_t stem)
{
    Tscore &sc = score();
    Tobjectrecord *o = focusnote(sc, session(), false);
    if (!o) return;
    // The edit is opened before the first change, so that this key is an undo step of its own, and
    // the note is painted out in papercolour while it still has its old shape. After the change it
    // is drawn in editcolour, and commit gets redrawnone because the drawing is already done. The
    // focus edits below follow the same order.
    Tedit edit{document(), uint16_t(fs(session()))};
    showfocusobject(Tink{papercolour, false}, true);
    Tnotedata &n = o->note;
    n.s = stem;
    fixstemdirection(n);
    // With this option the stem also sets size and length: stem 0 gives size 1 and d 6, stem 1
    // gives size 0 and d 4. Higher stem values leave both alone. It has to come before
    // unifychordduration, which works on the length set here.
    if (sc.scoreoptions.spin == 1 && stem <= 1) {
        n.nsize = stem == 0 ? 1 : 0;
        n.d = stem == 0 ? 6 : 4;
    }
    unifychordduration(sc, fs(session()), o->x, n.s);
    n.validated = false;
    invalidatechordstems(sc, fs(session()), o->x);
    computechordstems(sc, session(), fs(session()), o->x, false);
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::togglefocusgrace()
{
    Tobjectrecord *o = focusnote(score(), session(), true);
    if (!o) return;
    Tedit edit{document(), uint16_t(fs(session()))};
    showfocusobject(Tink{papercolour, false}, true);
    Tnotedata &n = o->note;
    // Size 5 marks a grace note. Switching either way sets d to 4, and switching off gives size 0,
    // so the earlier values are not kept: d 2 with size 1 becomes d 4 with size 5, then d 4 with
    // size 0.
    n.d = 4;
    n.nsize = n.nsize == 5 ? 0 : 5;
    fixstemdirection(n);
    unifychordduration(score(), fs(session()), o->x, n.s);
    invalidatechordstems(score(), fs(session()), o->x);
    computechordstems(score(), session(), fs(session()), o->x, false);
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::cyclefocusmarks(char key)
{
    // Rests are accepted for the dot key alone; the other marks need a sounding note.
    Tobjectrecord *o = focusnote(score(), session(), key != '.');
    if (!o) return;
    Tedit edit{document(), uint16_t(fs(session()))};
    showfocusobject(Tink{papercolour, false}, true);
    Tnotedata &n = o->note;
    // Staccato runs from 0 to 4 and accents from 0 to 6 before returning to 0. Both change the
    // focus note by itself, while dots go through setchorddots.
    if (key == '\'')
        n.stac = n.stac >= 4 ? 0 : uint8_t(n.stac + 1);
    else if (key == '-' || key == '>')
        n.emp = n.emp >= 6 ? 0 : uint8_t(n.emp + 1);
    else if (key == '.')
        setchorddots(score(), fs(session()), session().focusobject, nextdots(n.dots, threedot));
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::setfocuslength(int digit)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    showmodetransition("(" + std::to_string(session.focusstave) + "," + std::to_string(session.focusobject) + ")");
    Tobjectrecord *o = focusnote(sc, session, false);
    if (!o || digit < 1 || digit > 8) return;
    // Keys 1 to 8 are stored as 0 to 7. An unchanged length returns before the edit is opened, so
    // it adds no undo step.
    const uint8_t d = uint8_t(digit - 1);
    if (o->note.d == d) return;
    const uint16_t s = fs(session);
    Tedit edit{document(), uint16_t(s)};
    showfocusobject(Tink{papercolour, false}, true);
    Tobjectset chord;
    notesatxstem(sc, s, o->x, o->note.s, chord);
    // The focus object is added explicitly, so that it gets the new length even if the search by x
    // and stem does not return it.
    chord.set(size_t(session.focusobject));
    setpayloadbyteforset(sc, s, chord, d);
    Tnotedata &n = o->note;
    uint16_t first = s, last = s;
    // Lengths up to 3, keys 1 to 4, do not keep a beam, so the links to both neighbours are cut;
    // key 5 gives 4 and leaves them.
    if (!n.rest && d <= 3) {
        if (n.b_lf) {
            // A beam can cross to a neighbouring stave: b_bdn puts the left partner on s + 1,
            // b_bup on s - 1. The partner is changed only if that stave exists and the index lies
            // within its objects; this note's own link is cleared in either case.
            const uint16_t ps = n.b_bdn ? uint16_t(s + 1) : n.b_bup ? uint16_t(s - 1) : s;
            if (isstave(sc, ps) && n.b_lf <= lastobject(*sc.staves[ps])) {
                Tnotedata &p = sc.staves[ps]->objects[n.b_lf].note;
                p.b_rt = 0;
                p.boup = p.bodn = p.b_bup = p.b_bdn = false;
            }
            n.b_lf = 0;
            n.b_bup = n.b_bdn = false;
            // Widens the range to redraw: with the focus on stave 4 and the partner on stave 5,
            // staves 4 to 5 are erased and drawn again.
            first = std::min(first, ps);
            last = std::max(last, ps);
        }
        if (n.b_rt) {
            const uint16_t ps = n.bodn ? uint16_t(s + 1) : n.boup ? uint16_t(s - 1) : s;
            if (isstave(sc, ps) && n.b_rt <= lastobject(*sc.staves[ps])) {
                Tnotedata &p = sc.staves[ps]->objects[n.b_rt].note;
                p.b_lf = 0;
                p.boup = p.bodn = p.b_bup = p.b_bdn = false;
            }
            n.b_rt = 0;
            n.boup = n.bodn = false;
            first = std::min(first, ps);
            last = std::max(last, ps);
        }
    }
    invalidatechordstems(sc, s, o->x);
    // The staves whose beams changed are drawn again whole.
    erasestaves(first, last);
    redrawstaves(first, last);
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::togglefocussize()
{
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session());
    if (!o || (o->typ != okclef && o->typ != oknote && o->typ != okaccidental)) return;
    const uint16_t s = fs(session());
    Tedit edit{document(), uint16_t(s)};
    showfocusobject(Tink{papercolour, false}, true);
    if (o->typ == okclef) {
        o->clef.csize = o->clef.csize ? 0 : 1;
        // The symbol is worked out from the clef record, so this must follow the size change.
        o->sy = clefsymbolnumber(o->clef);
    } else if (o->typ == okaccidental) {
        o->acc.asz = o->acc.asz ? 0 : 1;
    } else if (o->note.nsize <= 1) {
        // Sizes 0 and 1 swap; a larger one, such as the 5 of a grace note, is not toggled. The
        // accidental linked through nalink takes the same size, once the index is known to be in
        // range and to name an accidental.
        o->note.nsize = o->note.nsize ? 0 : 1;
        const uint8_t a = o->note.nalink;
        if (a && a <= lastobject(*sc.staves[s]) && sc.staves[s]->objects[a].typ == okaccidental)
            sc.staves[s]->objects[a].acc.asz = o->note.nsize;
        invalidatechordstems(sc, s, o->x);
    }
    movemouseto(o->x, o->y);
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::stepfocusarpeggio(int step)
{
    Tobjectrecord *o = focusrecord(score(), session());
    if (!o || o->typ != okarpeggiando) return;
    Tedit edit{document(), uint16_t(fs(session()))};
    showfocusobject(Tink{papercolour, false}, true);
    // The upper bound is the most an int8_t holds. The lower one keeps a stored mark at 2 or more:
    // 3 with step -2 gives 1, which is raised to 2.
    o->arpeggio.ntw = int8_t(std::clamp(o->arpeggio.ntw + step, 2, 127));
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::tiekey(char key)
{
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session());
    if (!o) return;
    if (o->typ == oknote && session().focusopen) {
        // T asks for the tie over the note, another key for the other side. On a text object the
        // same keys toggle transposing instead.
        tiefocusnote(key == 'T');
    } else if (o->typ == oktext || o->typ == okfulltext) {
        toggletexttransposable(sc, session(), fs(session()), session().focusobject);
        playclick();

    }
    setmodified(true);
}

void TMDIChild::tiefocusnote(bool over)
{
    Tscore &sc = score();
    Tobjectrecord *o = focusnote(sc, session(), true);
    if (!o) return;
    const uint16_t s = fs(session());
    Tstaverecord &r = *sc.staves[s];
    Tedit edit{document(), uint16_t(s)};
    showfocusobject(Tink{papercolour, false}, true);
    Tnotedata &n = o->note;
    // A tie within the stave is a pair of links: with focus 9 and partner 6, object 9 holds t_lf 6
    // and object 6 holds t_rt 9, and both are set or cleared together. Asking for the side the tie
    // is on removes it, asking for the other side flips it, and without a tie a partner is looked
    // for.
    if (n.t_lf) {
        if (n.t_ov == over) {
            // tieacrosssystem stands in t_lf for a partner in the previous system and is no index
            // into this stave, so it is tested before t_lf is used as one.
            if (n.t_lf == tieacrosssystem)
                setprevsystemtie(sc, s, n.p, 0);
            else if (n.t_lf <= lastobject(r))
                r.objects[n.t_lf].note.t_rt = 0;
            n.t_lf = 0;
            n.t_ov = false;
            n.validated = false;
        } else {
            n.t_ov = over;
        }
    } else {
        int partner = previoustiepartner(r, session().focusobject);
        // A partner in this stave comes first; the previous system is tried when there is none,
        // which is what 0 means.
        if (partner == 0 && prevsystemhaspitch(sc, s, n.p) == tieacrosssystem) partner = tieacrosssystem;
        if (partner) {
            n.t_lf = uint8_t(partner);
            if (partner == tieacrosssystem)
                setprevsystemtie(sc, s, n.p, tieacrosssystem);
            else
                r.objects[partner].note.t_rt = uint8_t(session().focusobject);
            n.t_ov = over;
            n.validated = false;
        }
    }
    movemouseto(o->x, o->y);
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::slurfocusnote(bool over)
{
    Tscore &sc = score();
    Tobjectrecord *o = focusnote(sc, session(), true);
    if (!o) return;
    const uint16_t s = fs(session());
    Tstaverecord &r = *sc.staves[s];
    Tedit edit{document(), uint16_t(s)};
    showfocusobject(Tink{papercolour, false}, true);
    Tnotedata &n = o->note;
    // Slurs share t_lf, t_rt and t_ov with ties, so a note has one or the other on its left, and
    // this key removes or flips a tie too. A new partner is found by stem direction instead of
    // pitch, and the previous system is not searched.
    if (n.t_lf) {
        if (n.t_ov == over) {
            if (n.t_lf != tieacrosssystem && n.t_lf <= lastobject(r)) r.objects[n.t_lf].note.t_rt = 0;
            n.t_lf = 0;
            n.t_ov = false;
            n.validated = false;
        } else {
            n.t_ov = over;
        }
    } else if (const int partner = previousnotewithstem(r, stemdirection(n), o->x)) {
        n.t_lf = uint8_t(partner);
        r.objects[partner].note.t_rt = uint8_t(session().focusobject);
        n.t_ov = over;
        n.validated = false;
    }
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::toggleflatfocus()
{
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session());
    if (!o) return;
    const uint16_t s = fs(session());
    Tedit edit{document(), uint16_t(s)};
    Tstaverecord &r = *sc.staves[s];
    if (o->typ == oknote && !o->note.rest && o->note.t_lf) {
        showfocusobject(Tink{papercolour, false}, true);
        o->note.tieatt ^= tieflat;
        showfocusobject(Tink{editcolour, false}, false);
    } else if (o->typ == okcurve) {
        showfocusobject(Tink{papercolour, false}, true);
        int last = session().focusobject;
        // Follows c_rt to the end of the chain: from 5 in a chain 5, 8, 11 it stops at 11. The
        // guard ends the walk after 256 steps should the links form a ring. The flag is flipped on
        // that last object, from which propagatecurveshape then starts.
        for (int guard = 0; guard < 256 && r.objects[last].curve.c_rt && r.objects[last].curve.c_rt <= lastobject(r);
             ++guard)
            last = r.objects[last].curve.c_rt;
        r.objects[last].curve.catt ^= 0x04;
        propagatecurveshape(sc, s, last);
        showfocusobject(Tink{editcolour, false}, false);
    }
    movemouseto(o->x, o->y);
    edit.commit(Tedit::redrawnone);
}

// ---- pending note

namespace {

// Runs change on the pending note between taking it off the screen and showing it again, so that
// the old shape goes before its fields are altered. Nothing happens when no note is pending, or
// for a rest unless reststoo is set.
template <typename F>
void changepending(TMDIChild &w, bool reststoo, F change)
{
    if (!pendingkind(w.session(), oknote) || (!reststoo && w.session().inserttemplate.note.rest)) return;
    w.showcurrentobject(false);
    change(w.session().inserttemplate.note);
    w.showcurrentobject(true);
}

} // namespace

void TMDIChild::cyclependingdots()
{
    // The flag is cleared whatever follows. If it was set and a plain note is pending, this press
    // does nothing more, and the next one steps the dots.
    if (std::exchange(dotsfromchord, false) && pendingplainnote(session())) return;
    changepending(*this, true, [](Tnotedata &n) { n.dots = nextdots(n.dots, threedot); });
}

void TMDIChild::cyclependingstaccato()
{
    changepending(*this, true, [](Tnotedata &n) { n.stac = nextpendingstaccato(n.stac); });
}

void TMDIChild::cyclependingaccent(char key)
{
    changepending(*this, true, [key](Tnotedata &n) { n.emp = nextpendingaccent(n.emp, key); });
}

void TMDIChild::togglependingflattie()
{
    // The flat attribute belongs to the tie on the left, so without one there is nothing to
    // toggle.
    if (!session().inserttemplate.note.t_lf) return;
    changepending(*this, false, [](Tnotedata &n) { n.tieatt ^= tieflat; });
}

void TMDIChild::tiependingnote(bool over)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp || !pendingplainnote(session)) return;
    const Tstaverecord &r = *rp;
    Tnotedata &n = session.inserttemplate.note;
    int partner = 0;
    int32_t best = INT32_MIN;
    // Picks the nearest note of the same pitch left of the cursor: with the cursor at x 400 and
    // such notes at 120 and 310, the one at 310 wins. A note at the cursor's own x does not count.
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &o = r.objects[j];
        if (isnotenotrest(o) && o.note.p == n.p && o.x < session.cursorx && o.x > best) {
            best = o.x;
            partner = j;
        }
    }
    if (!partner && prevsystemhaspitch(sc, session.currentstave, n.p) == tieacrosssystem) partner = tieacrosssystem;
    if (!partner) return;
    // The partner answers the tie when the note is stored.
    showcurrentobject(false);
    // A tie already set is dropped whichever side was asked for, whereas tiefocusnote would flip
    // it to the other side.
    if (n.t_lf) {
        n.t_lf = 0;
    } else {
        n.t_ov = over;
        n.t_lf = uint8_t(partner);
    }
    showcurrentobject(true);
}

void TMDIChild::slurpendingnote(bool over)
{
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session());
    if (!rp || !pendingplainnote(session())) return;
    const Tstaverecord &r = *rp;
    Tnotedata &n = session().inserttemplate.note;
    // The partner is matched by stem direction, not pitch. There is no fallback to the previous
    // system, so without a match in this stave the note stays unchanged.
    const uint8_t stem = stemdirection(n);
    int partner = 0;
    int32_t best = INT32_MIN;
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &o = r.objects[j];
        if (isnotenotrest(o) && o.note.s == stem && o.x < session().cursorx && o.x > best) {
            best = o.x;
            partner = j;
        }
    }
    if (!partner) return;
    showcurrentobject(false);
    if (n.t_lf) {
        n.t_lf = 0;
    } else {
        n.t_ov = over;
        n.t_lf = uint8_t(partner);
    }
    showcurrentobject(true);
}

void TMDIChild::steppendingarpeggio(int step)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp) return;
    if (!session.inserting)
        startinsertion(true);
    else
        showcurrentobject(false);
    if (session.inserttemplate.typ == okarpeggiando) {
        // A pending mark may shrink to 0, where a stored one stops at 2: from 1 with step -1 it
        // reaches 0, and the end of the method then calls startinsertion(false).
        session.inserttemplate.arpeggio.ntw = int8_t(std::clamp(session.inserttemplate.arpeggio.ntw + step, 0, 127));
    } else {
        // A pending object of another kind becomes a new mark of length 3 at the cursor; step is
        // not applied on this press.
        initobjectkind(session.inserttemplate, okarpeggiando);
        session.inserttemplate.arpeggio.ntw = 3;
        session.inserttemplate.x = int16_t(session.cursorx);
        session.inserttemplate.y = rp->sy + stavespacing(sc, session.currentstave);
        session.inserttemplate.sy = nosymbol;
    }
    showcurrentobject(true);
    // Shortened to nothing the mark stays as an object of length 0.
    if (session.inserttemplate.arpeggio.ntw == 0) startinsertion(false);
}

void TMDIChild::togglependingsize()
{
    // With nothing pending, the key toggles the size held in defaultnote instead.
    if (!session().inserting) {
        defaultnote.nsize = defaultnote.nsize == 0 ? 1 : 0;
        uihooks().showtoolstatus();
        return;
    }
    Tobjectrecord &t = session().inserttemplate;
    // A pending note already beamed to its left keeps its size; the user gets a message and
    // nothing is changed.
    if (t.typ == oknote && !t.note.rest && t.note.b_lf) {
        showmessagebox("Note is beamed", loadstr(msgbeamednotetype), mterror, mbok);
        return;
    }
    if (t.typ != oknote && t.typ != okaccidental && t.typ != okclef) return;
    showcurrentobject(false);
    if (t.typ == oknote) {
        // A size other than 0 goes to 0, so a pending note of size 5 becomes 0, which
        // togglefocussize would leave at 5.
        t.note.nsize = t.note.nsize == 0 ? 1 : 0;
        if (t.note.rest) {
            defaultnote.nsize = t.note.nsize;
            uihooks().showtoolstatus();
        } else {
            // The glyph is worked out from the note, so it has to be fetched after the size has
            // changed.
            t.sy = noteglyph(t.note);
        }
    } else if (t.typ == okaccidental) {
        t.acc.asz = t.acc.asz ? 0 : 1;
    } else {
        t.clef.csize = t.clef.csize ? 0 : 1;
        t.sy = clefsymbolnumber(t.clef);
    }
    showcurrentobject(true);
}

void TMDIChild::togglependinghead()
{
    // A head value other than 1 becomes 1, so 2 goes to 1, then 0, then 1 again.
    changepending(*this, false, [](Tnotedata &n) { n.head = n.head == 1 ? 0 : 1; });
}

void TMDIChild::stepfocustremolo()
{
    Tobjectrecord *o = focusnote(score(), session(), true);
    if (!o || !session().focusopen) return;
    // A step of its own, as every other key on a focus note: Undo takes the
    // strokes back, not the edit before them.
    Tedit edit{document(), uint16_t(fs(session()))};
    showfocusobject(Tink{papercolour, false}, true);
    o->note.tbars = nextnotevariant(o->note);
    // strem follows tbars and must be set after it: on for a nonzero count, off when the cycle
    // returns to 0.
    o->note.strem = o->note.tbars != 0;
    movemouseto(o->x, o->y);
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::steppendingtremolo()
{
    // A note with btrem set is left alone, so its tbars value is not stepped here.
    if (session().inserttemplate.note.btrem) return;
    changepending(*this, false, [](Tnotedata &n) {
        n.tbars = nextnotevariant(n);
        n.strem = n.tbars != 0;
    });
}

} // namespace sv
