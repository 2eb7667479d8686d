// Accidentals, clefs, key signatures, barlines and attribute flags by key:
// on the focus object, or made and cycled as the pending object.
#include "layout/drawprep.h"
#include "services/messages.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"
#include "model/edit.h"

#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/stavewalk.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/accidentals.h"
#include "operations/enharmonic.h"
#include "operations/scoreservices.h"
#include "operations/textattributes.h"
#include "render/objectdraw.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"


#include <cstring>
#include <optional>

namespace sv {

namespace {

// Staves of types 2 to 4, on which the pending methods below refuse accidentals, clefs and key
// signatures.
bool istab(const Tstaverecord &r) { return r.stype >= 2 && r.stype <= 4; }

// Repeating a single sign doubles it: 1 on 1 gives 2, -1 on -1 gives -2. Any other pair gives the
// new code, so a third press of 1 finds 2 and goes back to 1.
int8_t doubled(int8_t old, int8_t code)
{
    if (old == 1 && code == 1) return 2;
    if (old == -1 && code == -1) return -2;
    return code;
}

} // namespace

// Works on the focus object, either a note or an accidental already placed. The object is first
// drawn in the paper colour while its old data still holds, then changed, then drawn in the edit
// colour. Changing it first would leave the old drawing on the page.
void TMDIChild::changeaccidental(int8_t code)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session);
    if (!o) return;
    const uint16_t s = uint16_t(session.focusstave);
    if (o->typ == oknote && !o->note.rest) {
        // The step holds the chord's accidentals as they were before the reset.
        Tedit edit(document(), s);
        showfocusobject(Tink{papercolour, false}, true);
        resetchordaccidentals(sc, s, o->x);
        const int k = setnoteaccidental(sc, session, s, session.focusobject, code);
        // The result is the index at which the focus note now stands, or 0 if the accidental was
        // refused. The focus must follow it before the record is looked up again.
        if (k != 0) session.focusobject = k;
        o = focusrecord(sc, session);
        showfocusobject(Tink{editcolour, false}, false);
        // Refused (a full stave): the edit goes back and leaves no step.
        if (k == 0) return;
        if (feedbackon() && feedbacklevel != 0) soundnote(sc, s, session.focusobject);
        edit.commit(Tedit::redrawnone);
    } else if (o->typ == okaccidental) {
        Tedit edit(document(), s);
        showfocusobject(Tink{papercolour, false}, true);
        o->acc.atyp = doubled(o->acc.atyp, code);
        // The glyph is stored beside the code and does not follow by itself, so it is set after
        // each change of atyp.
        o->sy = accidentalcodeglyph(o->acc.atyp);
        resetaccidentalsofnote(sc, s, session.focusobject);
        showfocusobject(Tink{editcolour, false}, false);
        edit.commit(Tedit::redrawnone);
    }
}

// One key with two meanings: on a note or accidental it sets code 2 at once, the value doubled()
// reaches after two single signs; on a text it toggles the box.
void TMDIChild::xkey()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session);
    if (!o) return;
    if ((o->typ == oknote && !o->note.rest) || o->typ == okaccidental) {
        changeaccidental(2);
    } else if (o->typ == oktext || o->typ == okfulltext) {
        Tedit edit{document(), uint16_t(session.focusstave)};
        showfocusobject(Tink{papercolour, false}, true);
        toggletextboxed(sc, uint16_t(session.focusstave), session.focusobject);
        playclick();
        showfocusobject(Tink{editcolour, false}, false);
        edit.commit(Tedit::redrawnone);
    }
}

// A pending note turns into an accidental, a pending accidental gets the new code, and with
// nothing pending a new accidental is started. If some other kind of object is pending, the key
// does nothing.
void TMDIChild::pendingaccidental(int8_t code)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp) return;
    Tstaverecord &r = *rp;
    if (istab(r)) {
        showmessageonce(1122, 3, false);
        return;
    }
    Tobjectrecord &t = session.inserttemplate;
    if ((pendingkind(session, oknote) || pendingkind(session, okaccidental)) && r.lines > 1) {
        droppendingbeam();
        showcurrentobject(false);
        // Taken before typ is overwritten, because the chord is redrawn further down only if a
        // note was given up.
        const bool wasnote = t.typ == oknote;
        if (wasnote) {
            // The position and size are read before the payload is cleared, since the accidental
            // takes both over from the note.
            const int8_t p = t.note.p;
            const uint8_t size = t.note.nsize == 1 ? 1 : 0;
            t.typ = okaccidental;
            std::memset(t.payload, 0, sizeof t.payload);
            t.acc.ap = p;
            t.acc.asz = size;
            t.acc.atyp = code;
        } else {
            t.acc.atyp = doubled(t.acc.atyp, code);
        }
        t.sy = accidentalcodeglyph(t.acc.atyp);
        t.acc.abrk = false;
        if (wasnote) {
            drawchordat(layoutchordat(sc, session, session.currentstave, session.cursorx).score(), session,
                        session.currentstave, session.cursorx, inkcolour);
        }
        showcurrentobject(true);
        startinsertion(true);
    } else if (!session.inserting) {
        // A full stave is refused before the template is touched, so nothing has to be undone.
        if (r.nobj >= maxobjects) {
            showmessagebox("Problem", loadstr(msgstavetoocomplex), mterror, mbok);
            return;
        }
        std::memset(t.payload, 0, 13);
        t.typ = okaccidental;
        t.acc.atyp = code;
        t.acc.ap = 0;
        t.acc.abrk = false;
        t.sy = accidentalcodeglyph(code);
        // A fresh accidental starts at the cursor and on the stave's own line, with position 0.
        t.x = int16_t(session.cursorx);
        t.y = r.sy;
        session.inserting = true;
        session.pendingunbeam = false;
        enablemenusbymode();
        showcurrentobject(true);
    }
}

// Steps from the code the focus accidental has now and leaves other objects alone. It keeps the
// same order as changeaccidental: erase, change, draw.
void TMDIChild::quartertonefocus(int direction)
{
    Tobjectrecord *o = focusrecord(score(), session());
    if (!o || o->typ != okaccidental) return;
    showfocusobject(Tink{papercolour, false}, true);
    o->acc.atyp = quartertonestep(o->acc.atyp, direction);
    o->sy = accidentalcodeglyph(o->acc.atyp);
    showfocusobject(Tink{editcolour, false}, false);
    setmodified(true);
}

void TMDIChild::quartertonepending(int direction)
{
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session());
    if (!rp) return;
    Tobjectrecord &t = session().inserttemplate;
    if (!session().inserting) {
        // With nothing pending, the starting code is 3 or -3 for a direction of 1 or -1.
        // pendingaccidental does the rest, including its refusals.
        pendingaccidental(int8_t(3 * direction));
        return;
    }
    if (t.typ != oknote && t.typ != okaccidental) return;
    showcurrentobject(false);
    if (t.typ == oknote) {
        // Saved first, since clearing the payload wipes the note's position. The accidental then
        // starts from the same code as a fresh one.
        const int8_t p = t.note.p;
        t.typ = okaccidental;
        std::memset(t.payload, 0, sizeof t.payload);
        t.acc.ap = p;
        t.acc.atyp = int8_t(3 * direction);
    } else {
        t.acc.atyp = quartertonestep(t.acc.atyp, direction);
    }
    t.sy = accidentalcodeglyph(t.acc.atyp);
    showcurrentobject(true);
}

void TMDIChild::togglependingbrackets()
{
    Tsession &session = this->session();
    if (!pendingkind(session, okaccidental)) return;
    // The step is opened only if there is a focus stave, and it has to exist before the change so
    // that it holds the earlier state. Without one, the brackets change with no step.
    std::optional<Tedit> edit;
    if (session.focusstave >= 0) edit.emplace(document(), uint16_t(session.focusstave));
    showcurrentobject(false);
    session.inserttemplate.acc.abrk = !session.inserttemplate.acc.abrk;
    // Adding brackets moves the sign 5 to the left and removing them moves it 5 back, so two
    // presses restore the position.
    session.inserttemplate.x = int16_t(session.inserttemplate.x + (session.inserttemplate.acc.abrk ? -5 : 5));
    showcurrentobject(true);
    if (edit) edit->commit(Tedit::redrawnone);
}

// The first press makes a clef of the pending object, and further presses change which clef it is.
// The two refusals come before insertion starts, so they leave the session as it was.
void TMDIChild::pendingclef()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp) return;
    Tstaverecord &r = *rp;
    if (r.size != 0) {
        showmessageonce(1016, 3, false);
        return;
    }
    if (istab(r)) {
        showmessageonce(1120, 3, false);
        return;
    }
    // startinsertion begins a new pending object. One that exists already has to be erased here,
    // before its template is changed.
    if (!session.inserting)
        startinsertion(true);
    else
        showcurrentobject(false);
    Tobjectrecord &t = session.inserttemplate;
    if (t.typ != okclef) {
        t.typ = okclef;
        std::memset(t.payload, 0, 5);
        // The size depends on what the stave already has: csize is 0 if no clef is found for the
        // cursor's place, and 1 if there is one.
        const uint8_t before = rawclefcodeat(r, session.cursorx);
        t.clef.csize = before != clefnone ? 1 : 0;
    } else if (cclefoption) {
        // The cycle leaves out 4 and goes from 6 back to 0. A code that is not in the table, such
        // as 4, stays unchanged.
        static constexpr uint8_t cycle[] = {0, 1, 2, 3, 5, 6};
        for (int i = 0; i < 6; ++i)
            if (cycle[i] == t.clef.clef) {
                t.clef.clef = cycle[(i + 1) % 6];
                break;
            }
    } else {
        // Without the C clef option the key swaps treble and bass. A pending clef of another kind
        // goes to treble.
        t.clef.clef = t.clef.clef == cleftreble ? clefbass : cleftreble;
    }
    t.x = int16_t(session.cursorx);
    t.y = r.sy;
    // Looked up last, because it takes the finished clef record as its argument.
    t.sy = clefsymbolnumber(t.clef);
    showcurrentobject(true);
}

// No glyph is set after the change: a key signature carries nosymbol, as pendingkey shows, so the
// code alone decides what is drawn.
void TMDIChild::stepfocuskey(int step)
{
    Tobjectrecord *o = focusrecord(score(), session());
    if (!o || o->typ != okkeysig) return;
    Tedit edit{document(), uint16_t(session().focusstave)};
    showfocusobject(Tink{papercolour, false}, true);
    o->keysig.ks = stepkeycode(o->keysig.ks, step);
    showfocusobject(Tink{editcolour, false}, false);
    movemouseto(o->x, o->y);
    edit.commit(Tedit::redrawnone);
}

// Refuses the same staves as pendingclef, then makes a key signature of the pending object or
// steps the one that is there.
void TMDIChild::pendingkey(int step)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp) return;
    if (rp->size != 0) {
        showmessageonce(1019, 3, false);
        return;
    }
    if (istab(*rp)) {
        showmessageonce(1124, 3, false);
        return;
    }
    if (!session.inserting)
        startinsertion(true);
    else
        showcurrentobject(false);
    Tobjectrecord &t = session.inserttemplate;
    if (t.typ == okkeysig) {
        // A pending key moves on from its present code. A new one takes the step itself as its
        // code, so a first press with -1 gives -1.
        t.keysig.ks = stepkeycode(t.keysig.ks, step);
    } else {
        t.typ = okkeysig;
        std::memset(t.payload, 0, sizeof t.payload);
        t.keysig.ks = int8_t(step);
        t.keysig.nat = sc.naturalsinkeychange;
    }
    t.x = int16_t(session.cursorx);
    t.y = rp->sy;
    t.sy = nosymbol;
    showcurrentobject(true);
}

// Changes the focus barline within one edit step, with the erase before the change and the new
// drawing after it.
void TMDIChild::cyclefocusbarline()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session);
    if (!o || o->typ != okbarline) return;
    Tedit edit{document(), uint16_t(session.focusstave)};
    showfocusobject(Tink{papercolour, false}, true);
    // The type runs from 0 to 5 and then starts over: 4 gives 5, and 5 gives 0.
    o->barline.btyp = o->barline.btyp >= 5 ? 0 : uint8_t(o->barline.btyp + 1);
    // The symbol depends on the new type, the stave's number of lines and whether the system has a
    // single stave, so it is worked out after the type has changed.
    o->sy = barlinesymbol(o->barline, sc.staves[session.focusstave]->lines,
                          systemstavecount(sc, uint16_t(session.focusstave)) == 1);
    showfocusobject(Tink{editcolour, false}, false);
    edit.commit(Tedit::redrawnone);
}

void TMDIChild::pendingbarline()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp) return;
    if (!session.inserting)
        startinsertion(true);
    else
        showcurrentobject(false);
    Tobjectrecord &t = session.inserttemplate;
    if (t.typ == okbarline) {
        t.barline.btyp = t.barline.btyp >= 5 ? 0 : uint8_t(t.barline.btyp + 1);
    } else {
        t.typ = okbarline;
        // Clearing the payload leaves a new barline at type 0, from which further presses step
        // upwards.
        std::memset(t.payload, 0, sizeof t.payload);
    }
    t.x = int16_t(session.cursorx);
    // The height comes from the first stave of the system, not from the stave the cursor is on.
    t.y = sc.staves[firststaveofsystem(sc, session.currentstave)]->sy;
    t.sy = barlinesymbol(t.barline, rp->lines, systemstavecount(sc, session.currentstave) == 1);
    showcurrentobject(true);
}

// Flips one attribute bit of the focus object. Some kinds keep a second copy of the attribute in
// their own flags, and the two copies must be kept in agreement here.
void TMDIChild::toggleobjectflag(char key)
{
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session());
    if (!o) return;
    uint8_t bit = 0;
    const char *on = "", *off = "";
    // Capital and small letters count alike. An unknown key returns before the object or the
    // modified mark is touched.
    switch (std::toupper(key)) {
    case 'G': bit = gaglobal, on = "Global", off = "Local"; break;
    case 'Y': bit = gainvisible, on = "Invisible", off = "Visible"; break;
    case 'R': bit = gareplicatable, on = "Replicatable", off = "Normal"; break;
    case 'M': bit = gaimmobile, on = "Immobile", off = "Movable"; break;
    default: return;
    }
    Tstaverecord &r = *sc.staves[session().focusstave];
    bool changes = true;
    switch (o->typ) {
    case okclef:
    case okkeysig:
    case oktimesig:
    case oknote:
    case okaccidental:
        // For these kinds only the invisible bit can be changed; the other three keys leave the
        // object as it is.
        if (bit != gainvisible) {
            changes = false;
            break;
        }
        // The question comes only when the object is about to be hidden, not when it is shown
        // again. Cancel returns with nothing changed.
        if (!(o->gaset & gainvisible) && showmessageonce(1103, 3, true) == mrcancel) return;
        o->gaset ^= bit;
        break;
    case okline:
        o->gaset ^= bit;
        // The line's own global flag is cleared and then set from the bit just flipped, so its
        // other flags keep their values.
        o->line.lflags = uint8_t((o->line.lflags & ~lineglobal) | (o->gaset & gaglobal ? lineglobal : 0));
        break;
    case okcurve: {
        o->gaset ^= bit;
        const uint8_t attributes = o->gaset;
        // Follows the chain of joined curve pieces from the focus, first through c_lf and then
        // through c_rt, so that all pieces reached get the same attributes. A walk ends at an
        // index outside the stave or at an object that is not a curve, and the limit of 256 stops
        // it if the links form a ring.
        for (int dir = 0; dir < 2; ++dir) {
            int k = session().focusobject;
            for (int guard = 0; guard < 256 && k > 0 && k <= lastobject(r) && r.objects[k].typ == okcurve; ++guard) {
                r.objects[k].curve.cflags = attributes;
                k = dir == 0 ? r.objects[k].curve.c_lf : r.objects[k].curve.c_rt;
            }
        }
        break;
    }
    case oktext:
    case okfulltext: {
        o->gaset ^= bit;
        // A reference into the object, so the assignments below change the record itself.
        uint8_t &flags = textflagsof(*o);
        if (bit == gaglobal) flags = uint8_t((flags & ~taglobal) | (o->gaset & gaglobal ? taglobal : 0));
        // Only full texts keep a second copy of the immobile bit; for a plain text the change in
        // gaset is enough.
        if (bit == gaimmobile && o->typ == okfulltext)
            flags = uint8_t((flags & ~taimmobile) | (o->gaset & gaimmobile ? taimmobile : 0));
        break;
    }
    case oksymbol:
    case okhairpin:
    case okdrawobject:
    case oktempo: o->gaset ^= bit; break;
    case okcommontime: case okbarline: case okother: case oknothing: case okoldtext: case oktie: case okarpeggiando:
    case okdynamic: case okslur: case okheadertext: case okfootertext: case okstavename: case okarc:
    case okhairpinend: case okpatch: case okothersym: changes = false; break;
    }
    // The bit is read after the switch, so the flash names the state the object now has.
    uihooks().showflash(o->gaset & bit ? on : off);
    if (changes) playclick();
    setmodified(true);
}

// The focus is erased before the change is tried, so the last line must draw it again whatever the
// outcome, even when the object was not a note.
void TMDIChild::enharmonickey()
{
    Tscore &sc = score();
    Tobjectrecord *o = focusrecord(sc, session());
    if (!o) return;
    const uint16_t s = uint16_t(session().focusstave);
    showfocusobject(Tink{papercolour, false}, true);
    std::string list;
    const int done = enharmonicchange(document(), session(), s, session().focusobject, true, list);
    if (done == enharmonicnotnote) uihooks().beep();
    if (done == enharmonicapplied) {
        // Only an applied change needs the stave drawn anew. This comes before the focus is drawn,
        // which then lies on top of the fresh stave.
        erasestaves(s, s);
        redrawstaves(s, s);
        // The focus record is looked up again instead of using the earlier pointer, because the
        // change may have altered the stave's records.
        if (const Tobjectrecord *n = focusrecord(sc, session())) movemouseto(n->x, n->y);
    }
    showfocusobject(Tink{editcolour, false}, false);
}

} // namespace sv
