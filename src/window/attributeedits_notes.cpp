// The Note Attributes dialog's answer written into every selected note:
// values, beams, ties and slurs to the previous note, tremolos and the
// percussion sound of a head and position.
#include "services/messages.h"
#include "window/attributeedits.h"
#include "window/commands_objects.h"

#include "dialogs/noteattributes.h"
#include "layout/stavehelpers.h"
#include "model/chordlayout.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/notelinks.h"
#include "model/notequeries.h"
#include "model/noteselection.h"
#include "model/objects.h"
#include "model/pitch.h"
#include "model/selection.h"
#include "model/selectiontests.h"
#include "model/stavelookups.h"
#include "model/tristate.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "window/mdichild.h"

#include <QTabWidget>

#include <algorithm>
#include <cstdlib>

namespace sv {

namespace {

// Names heads 0 to 13; a higher number gives an empty string, not a read past the table.
std::string headname(uint8_t head)
{
    static const char *const names[] = {"normal", "x-head", "diamond", "white", "none", "slash", "circle",
                                        "square", "x-in-circle", "triangle", "inverted triangle", "Shape11",
                                        "Shape12", "Shape13"};
    return head < std::size(names) ? names[head] : std::string();
}

// The common way from a stave and index to a note. It gives nullptr for a missing stave, an index
// out of range or an object that isn't a note, so links can be followed without checking them
// first.
Tnotedata *noteof(Tscore &score, uint16_t s, int k)
{
    if (!isstave(score, s) || k < 1 || k > lastobject(*score.staves[s])) return nullptr;
    Tobjectrecord &o = score.staves[s]->objects[k];
    return o.typ == oknote ? &o.note : nullptr;
}

// The stave of the previous system that carries s's part.
void cleartiefromprevioussystem(Tscore &score, uint16_t s, int8_t p)
{
    const uint16_t t = prevsystemstave(score, s);
    if (!t) return;
    // Both fields go together: the old tie's side must not linger on a note that no longer leads
    // anywhere.
    if (const int k = lastnoteatpitch(score, t, p); k > 0) {
        score.staves[t]->objects[k].note.t_rt = 0;
        score.staves[t]->objects[k].note.t_ov = false;
    }
}

// The left partner of note k lets go of it.
void releaseleftpartner(Tscore &score, uint16_t s, int k, Tnotedata &n)
{
    // The partner's link is cleared only if it points back to k; a partner already linked to
    // another note keeps that link. The tieacrosssystem value is a marker, not an index, and can't
    // be looked up.
    if (n.t_lf != 0 && n.t_lf != tieacrosssystem)
        if (Tnotedata *p = noteof(score, s, n.t_lf); p && p->t_rt == k) p->t_rt = 0;
}

// Keeps both ends of a link in step. Moving note 7 from partner 3 to partner 5 clears note 3's
// t_rt, then sets note 7's t_lf to 5 and note 5's t_rt to 7. With the same partner only the side
// changes.
void linkleft(Tscore &score, uint16_t s, int k, Tnotedata &n, int partner, bool over)
{
    if (partner == n.t_lf) {
        n.t_ov = over;
        return;
    }
    // Must come before t_lf is overwritten, since it finds the old partner through it.
    releaseleftpartner(score, s, k, n);
    n.t_lf = uint8_t(partner);
    if (Tnotedata *p = noteof(score, s, partner)) p->t_rt = uint8_t(k);
    n.t_ov = over;
    n.validated = false;
}

// Takes the dialog's tie answer: 1 and 2 make a tie or change its side, 3 leaves everything alone,
// and 0 removes a tie. The note's t_lf holds slurs as well, so removal first makes sure that the
// link is a tie.
void tietoprevious(Tscore &score, uint16_t s, int k, uint8_t tie, uint8_t slur)
{
    Tnotedata *n = noteof(score, s, k);
    if (!n || tie == 3) return;
    if (tie == 1 || tie == 2) {
        // A tie already there keeps its partner (across a system break too).
        if (tiestate(score, s, k) != 0) {
            n->t_ov = tie == 1;
            return;
        }
        // Without a partner to tie to, the note stays as it was.
        if (const int partner = previoustiepartner(*score.staves[s], k))
            linkleft(score, s, k, *n, partner, tie == 1);
        return;
    }
    // When a slur is asked for, the existing link is left for slurtoprevious to judge.
    if (n->t_lf == 0 || slur == 1 || slur == 2) return;
    if (n->t_lf == tieacrosssystem) {
        cleartiefromprevioussystem(score, s, n->p);
    } else {
        Tnotedata *p = noteof(score, s, n->t_lf);
        // A partner at another pitch means a slur, which the tie answer must not remove.
        if (!p || p->p != n->p) return;
        if (p->t_rt == k) p->t_rt = 0;
    }
    n->t_lf = 0;
    n->validated = false;
}

// The counterpart for slurs, with the same answer values. It runs after tietoprevious and sees the
// link as that left it.
void slurtoprevious(Tscore &score, uint16_t s, int k, uint8_t slur)
{
    Tnotedata *n = noteof(score, s, k);
    if (!n || slur == 3) return;
    const int32_t x = score.staves[s]->objects[k].x;
    // A link arriving from the previous system counts as a tie.
    const Tnotedata *left = n->t_lf != 0 && n->t_lf != tieacrosssystem ? noteof(score, s, n->t_lf) : nullptr;
    // Ties and slurs share t_lf and are told apart by pitch alone: a partner with a different p
    // makes it a slur.
    const bool slurred = left && left->p != n->p;
    if (slur == 1 || slur == 2) {
        // A note has one left link, so a tied note can't take a slur as well.
        if (n->t_lf != 0 && !slurred) return;
        // A slur already there keeps its partner, however far back.
        if (slurred) {
            n->t_ov = slur == 1;
            return;
        }
        // Looks back from this note's x for a note whose stem points the same way; if there is
        // none, no slur is made.
        if (const int partner = previousnotewithstem(*score.staves[s], stemdirection(*n), x))
            linkleft(score, s, k, *n, partner, slur == 1);
        return;
    }
    // A tie is kept here; taking it away is the tie answer's business.
    if (!slurred) return;
    releaseleftpartner(score, s, k, *n);
    n->t_lf = 0;
    n->validated = false;
}

// Stems long enough for a single-note tremolo's beams; true when `linc` rose.
bool adjusttremolostem(Tnotedata &n)
{
    // Beamed notes, sizes 1 and 5 and notes without a stem tremolo keep their stems.
    if (n.b_lf != 0 || n.b_rt != 0 || n.nsize == 1 || n.nsize == 5 || !n.strem) return false;
    const uint8_t stem = stemdirection(n);
    // The least linc depends on the bars, the duration and the stem. Four bars on a note with d 4
    // and stem 0 need 2, so a linc of 1 rises to 2 while 3 stays; three bars on d 3 need nothing.
    int least = 0;
    if (n.tbars == 3 && n.d == 4 && stem == 0) least = 1;
    if (n.tbars == 4) {
        if (n.d == 3) least = 2;
        else if (n.d == 4) least = stem == 0 ? 2 : 1;
        else if (n.d == 5) least = 1;
    }
    // Where no minimum applies a stem the user shortened stays as it is.
    if (least == 0 || n.linc >= least) return false;
    n.linc = int8_t(least);
    return true;
}

bool pairhasbeamtremolo(Tscore &score, const Tsession &session)
{
    // The first two entries are enough, as the caller asks only when exactly two objects are
    // selected.
    for (int32_t i = 1; i <= 2 && i < int32_t(session.selection.size()); ++i)
        if (const Tnotedata *n = noteof(score, session.selection[size_t(i)].stave, session.selection[size_t(i)].object);
            n && n->btrem)
            return true;
    return false;
}

// The map cell on every later stave of s's name; the count set.
int setpercussionmapbyname(Tscore &score, uint16_t s, uint16_t last, uint8_t head, int8_t p, uint8_t key)
{
    // Positions -5 to 7 map to columns 0 to 12, so position 0 is column 5.
    if (!isstave(score, s) || head >= 16 || p < -5 || p > 7) return 0;
    const std::string name = score.staves[s]->sname.str();
    int count = 0;
    // Starts after s, whose own cell the caller has already set.
    for (uint32_t t = s + 1; t <= last && t <= score.stavecount; ++t) {
        if (!score.staves[t] || score.staves[t]->sname.str() != name) continue;
        score.staves[t]->percmap[head][p + 5] = key;
        ++count;
    }
    return count;
}

} // namespace

// Applies one dialog answer in stages: checks that can refuse it, then values, tremolos and links
// note by note, then beams over the whole selection, and last the percussion map. The beams come
// after the loop because they join several notes.
void editnotes(TMDIChild &w, Tscore &score, bool &changed)
{
    Tsession &session = w.session();
    changed = false;
    TNoteAttForm dialog(score, session, &w);
    // The handler is shared by the class and holds a reference to this window, so it is taken away
    // as soon as the dialog closes.
    TNoteAttForm::hear = [&w](uint8_t key) { w.playnote(key, 127); };
    // The remembered page may not exist or may be hidden for this selection; the dialog then opens
    // on its own first choice.
    if (notedialogpage >= 0 && notedialogpage < dialog.PageControl1->count() &&
        dialog.PageControl1->isTabVisible(notedialogpage))
        dialog.PageControl1->setCurrentIndex(notedialogpage);
    const int result = w.showdialog(dialog);
    TNoteAttForm::hear = nullptr;
    if (result != mrok) return;
    notedialogpage = dialog.PageControl1->currentIndex();

    // Checked before anything is written: a single entry that isn't a beamed note refuses the
    // whole answer, with changed still false.
    if (dialog.principalbeam() == 1) {
        for (int32_t i = 1; i <= session.selectioncount && i < int32_t(session.selection.size()); ++i) {
            const Tselectionentry &e = session.selection[size_t(i)];
            if (!isbeamednote(score, e.stave, e.object)) {
                showerrorresource(msgprincipalbeam);
                return;
            }
        }
    }
    changed = true;
    const uint8_t beams = dialog.beamed();
    bool duplicates = false;
    // Duplicate notes prevent only the beaming; the other answers are still applied.
    if (beams == 1 && selectionhasduplicatenotes(score, session)) {
        duplicates = true;
        showmessagebox(loadstr(msgunabletobeam), loadstr(msgduplicatenotes), mterror, mbok);
    }

    // Read once, before the loop. Most answers have a value of their own for No change, such as 8
    // for the duration, 4 for the stem and 15 for the head.
    const uint8_t d = dialog.duration(), stem = dialog.stem(), head = dialog.headshape(), sound = dialog.sound();
    const uint8_t accent = dialog.accent(), size = dialog.notesize(), staccato = dialog.staccato();
    const uint8_t autoshorten = dialog.autoshorten(), principal = dialog.principalbeam();
    const int32_t dots = dialog.dots(), stemlength = dialog.stemlength();
    const uint8_t flattie = dialog.flattie(), dottedtie = dialog.dottedtie(), colour = dialog.headcolour();
    const uint8_t stemtrem = dialog.stemtremolo(), stemcount = dialog.stemtremolocount();
    const uint8_t beamtrem = dialog.beamtremolo(), beamcount = dialog.beamtremolocount();
    const uint8_t tie = dialog.tie(), slur = dialog.slur();
    int lengthened = 0;
    for (int32_t i = 1; i <= session.selectioncount && i < int32_t(session.selection.size()); ++i) {
        const uint16_t s = session.selection[size_t(i)].stave;
        const int k = session.selection[size_t(i)].object;
        Tnotedata *n = noteof(score, s, k);
        if (!n) continue;
        if (d != 8) n->d = d;
        if (stem != 4) n->s = stem;
        if (dots != -1) setchorddots(score, s, k, uint8_t(dots));
        if (stemlength != numbernochange) n->linc = int8_t(stemlength);
        if (head != 15) n->head = head;
        if (sound != 2) n->legato = sound == 1;
        if (accent != 7) n->emp = accent;
        if (size != sizenochange) n->nsize = size;
        if (staccato != 5) n->stac = staccato;
        if (autoshorten != 2) n->xautosh = autoshorten == 1;
        if (dialog.modifyduration() && dialog.ratiovalid()) n->dm = dialog.ratio();
        // The principal beam answer counts only if the beam answer isn't at No change too.
        if (beams != 2 && principal != 2) n->singleb = principal == 1;
        settristatebit(n->tieatt, 2, flattie);
        settristatebit(n->tieatt, 0, dottedtie);
        if (colour <= 1) n->white = colour == 1;
        // A note has a stem tremolo or a beam tremolo, not both, and the stem tremolo wins if both
        // are asked for.
        if (stemtrem == 1 && stemcount > 0) {
            n->strem = true;
            n->btrem = false;
            n->tbars = stemcount;
        } else if (beamtrem == 1 && beamcount > 0) {
            n->strem = false;
            // A beam tremolo joins exactly two notes, so it is made once, on the first pass, for
            // the pair.
            if (i == 1 && session.selectioncount == 2) makebeamtremolo(score, session, true, beamcount);
        } else if (stemtrem == 0 && beamtrem == 0) {
            n->strem = false;
            // Taking a beam tremolo away must not beam two notes that had none.
            if (i == 1 && session.selectioncount == 2 && pairhasbeamtremolo(score, session))
                makebeamtremolo(score, session, false, 0);
        }
        // The tremolo may have swapped the entries: find this note again.
        Tnotedata *m = noteof(score, s, k);
        if (!m) continue;
        tietoprevious(score, s, k, tie, slur);
        slurtoprevious(score, s, k, slur);
        if (adjusttremolostem(*m)) ++lengthened;
        m->validated = false;
        // Called once this note has its final values, so the rest of the chord is brought into
        // line with them.
        invalidatechordstems(score, s, score.staves[s]->objects[k].x);
        matchchordnotes(score, s, k);
    }
    // Counted over the loop, so a large selection brings up one message rather than one for each
    // note.
    if (lengthened == 1) showmessageonce(msgonelengthened, everylevel, false);
    if (lengthened >= 2) showmessageonce(msgmanylengthened, everylevel, false);

    // Beams left as shown change nothing: a beam tremolo pair shows "Not
    // beamed", and unbeaming it would cut the tremolo's beam.
    bool asis = beams == dialog.initialbeamed;
    if (!asis && session.selectioncount == 1) {
        const Tnotedata *n = noteof(score, session.selection[1].stave, session.selection[1].object);
        // A single note is judged by its own left beam: asking for a beam on a note that has one,
        // or for none where there is none, changes nothing.
        asis = n && (n->b_lf > 0) == (beams == 1);
    }
    if (!asis && beams == 0) unbeamselection(score, session);
    if (!asis && beams == 1 && !duplicates) beamselection(score, session);
    // After the beaming, so a beam this OK made is tagged too.
    if (beams == 1 && dialog.beamangle() != 2 && session.selectioncount >= 1) {
        const Tselectionentry &first = session.selection[1];
        tagchain(score, first.stave, first.object, dialog.beamangle() == 1);
    }

    const int32_t p = dialog.percussionposition;
    // The map belongs to one head and position, so it is edited only for a single selected note
    // within the map's range.
    if (session.selectioncount == 1 && p >= -5 && p <= 7 && dialog.percussionchosen()) {
        const Tselectionentry &e = session.selection[1];
        const uint8_t style = dialog.percussionhead;
        if (style < 16 && isstave(score, e.stave)) {
            const uint8_t key = dialog.percussionkey;
            uint8_t &cell = score.staves[e.stave]->percmap[style][p + 5];
            // The old key is kept to tell a real change: clearing the cell with 0, or choosing the
            // same sound again, asks no question.
            const uint8_t before = cell;
            cell = key;
            if (key > 0 && key != before) {
                const std::string heading = loadstr(msgpercussionheading) + score.staves[e.stave]->sname.str();
                const std::string question =
                    loadstr(msgpercussionquestion) + headname(style) + loadstr(msgpercussionsound) + drumsoundname(key) + "?";
                // Yes copies the key to later staves with the same name; No keeps it to this
                // stave.
                if (showmessagebox(heading, question, mtconfirmation, mbyes | mbno) == mryes)
                    setpercussionmapbyname(score, e.stave, score.stavecount, style, int8_t(p), key);
            }
        }
    }
}

} // namespace sv
