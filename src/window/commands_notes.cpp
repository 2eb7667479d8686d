/*
 * Carries out the commands that act on the focus note, on the selected notes or, for optimising
 * stems, on the cursor's whole stave. A command first checks what it has been given and returns
 * early if that does not fit; it then opens a Tedit over the staves concerned, changes the records
 * and calls commit as the step that keeps the change. A tuplet ratio is stored in each note's dm,
 * with the number of notes in the low byte and the number they are played in the time of in the
 * high byte. The table near the end ties command names to these functions, and installnotecommands
 * puts the same names on the note pop-up and the tool bar, so a name has to agree in both places.
 */
#include "window/commands_notes.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "window/commands_popup.h"
#include "window/commands_toolbar.h"
#include "dialogs/tupletform.h"

#include <QCheckBox>

#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/importlinks.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/notelinks.h"
#include "model/notequeries.h"
#include "model/notereport.h"
#include "operations/playbackprep.h"
#include "model/selection.h"
#include "model/stems.h"
#include "model/tuplets.h"
#include "model/undo.h"
#include "operations/accidentals.h"
#include "operations/enharmonic.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <set>

namespace sv {

namespace {

// The order of the tests matters: the stave number is checked before it indexes the array, and the
// pointer before lastobject reads through it. Object numbers start at 1, so the 0 that means no
// object fails here, as does the -1 of an empty focus.
bool validobject(const Tscore &score, int32_t s, int32_t k)
{
    return s >= 0 && s <= score.stavecount && score.staves[s] && k >= 1 && k <= lastobject(*score.staves[s]);
}

// Rests have the type oknote too and are told apart by note.rest, so both are tested. A null
// result covers no focus, another kind of object and a rest alike.
Tobjectrecord *focusnote(Tscore &score, const Tsession &session)
{
    Tobjectrecord *o = focusrecord(score, session);
    return o && o->typ == oknote && !o->note.rest ? o : nullptr;
}

} // namespace

// The five-argument call further down is another overload, which works on the score; it is not a
// recursion. This one adds the checks, the edit and the new focus around it.
bool setnoteaccidental(TMDIChild &w, int8_t kind)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusnote(score, session);
    // The kinds are codes and not a rising scale. As the rows below show, 1 and 2 are sharp and
    // double sharp, 3 and 4 are quarter and three-quarter sharp, the negative values are the
    // matching flats, and 0 is a natural.
    if (!o || kind < -4 || kind > 4) return false;
    const uint16_t s = uint16_t(session.focusstave);
    Tedit edit(w.document(), s);
    resetchordaccidentals(score, s, o->x);
    // The result is the number of the object to focus from now on, or 0 when there was no room.
    // The 0 leaves before commit, so no step is kept.
    const int k = setnoteaccidental(score, session, s, session.focusobject, kind);
    if (k == 0) return false;
    // The note may have another number after an accidental object was added, so the old focus
    // number, and the pointer o, must not be used past this point.
    session.focusobject = k;
    edit.commit();
    w.updatenavigationactions();
    return true;
}

// Starts from the note and not from the accidental: nalink holds the number of the note's
// accidental object, 0 for none. The object is deleted, the note is set back to no accidental, and
// the stave is compacted.
bool deletenoteaccidental(TMDIChild &w)
{
    Tscore &score = w.score();
    Tobjectrecord *o = focusrecord(score, w.session());
    if (!o || o->typ != oknote) return false;
    const uint16_t s = uint16_t(w.session().focusstave);
    Tstaverecord &r = *score.staves[s];
    const uint8_t a = o->note.nalink;
    // A link past the last object, or one to something that is not an accidental, ends the command
    // before an edit is opened, so that no other object can be deleted by mistake.
    if (a == 0 || a > lastobject(r) || r.objects[a].typ != okaccidental) return false;
    Tedit edit(w.document(), s);
    // The note shows no accidental any more and sounds as its key says.
    o->note.naccid = int8_t(naccidnone);
    droppitches(score, s);
    deleteobject(score, s, a);
    // Comes after the deletion, which leaves a slot to close. The session goes along since it
    // holds object numbers of its own.
    compactstave(score, w.session(), s, true);
    edit.commit();
    return true;
}

// The ratio goes to the whole chord, so that notes struck together also last equally long. For a =
// 3 and b = 2 the stored value is 3 | (2 << 8) = 515. It opens no edit; the callers here do that.
void settupletratio(Tscore &score, uint8_t a, uint8_t b, uint16_t s, int k)
{
    if (!validobject(score, s, k)) return;
    const Tobjectrecord &o = score.staves[s]->objects[k];
    Tobjectset chord;
    notesatxstem(score, s, o.x, o.note.s, chord);
    // The note itself is put in whatever the search by x and stem found, so k gets the ratio in
    // any case.
    chord.set(size_t(k));
    for (int i = 1; i < objectslots; ++i)
        if (chord.test(size_t(i))) score.staves[s]->objects[i].note.dm = uint16_t(a | (b << 8));
}

// The rows call this with 3, 2, 3 for triplets, 5, 4, 5 for quintuplets and 2, 3, 2 for duplets.
// The first selected entry must exist or nothing happens; the later ones are checked one by one in
// the loop.
void maketuplets(TMDIChild &w, uint8_t a, uint8_t b, uint8_t n)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.selectioncount < 1 || !validobject(score, session.selection[1].stave, session.selection[1].object))
        return;
    // The notes picked may lie on several staves.
    uint16_t lo = 0, hi = 0;
    // One edit spans the lowest to the highest selected stave, so the command is undone as a
    // single step even when the notes are spread over several staves.
    selectionstaverange(session, lo, hi);
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    // Selection entries count from 1. Objects that are not notes or rests are passed over. Two
    // selected notes of one chord do no harm, as the same ratio is simply written twice.
    for (int i = 1; i <= session.selectioncount; ++i) {
        const Tselectionentry e = session.selection[i];
        if (validobject(score, e.stave, e.object) && score.staves[e.stave]->objects[e.object].typ == oknote)
            settupletratio(score, a, b, e.stave, e.object);
    }
    // The bracket gets no list of notes, just the session, so it has to be placed before the
    // selection is cleared.
    placetupletbracket(score, session, n);
    clearselection(session);
    edit.commit();
    w.setmode(emmusic);
}

// Changes the sounding length and draws no bracket, unlike maketuplets. A rest is accepted too,
// since the type alone is tested.
void acTripletiseExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusrecord(score, session);
    if (!o || o->typ != oknote) return;
    Tedit edit{w.document(), uint16_t(session.focusstave)};
    settupletratio(score, 3, 2, uint16_t(session.focusstave), session.focusobject);
    edit.commit();
}

// Finds a line clear of the notes already in the span. With a stem value other than 0 it takes the
// lowest position and goes 2 below it, otherwise the highest and goes 2 above: notes at 3 and 7
// give 1 or 9.
int8_t tupletnoteposition(const Tscore &score, uint16_t s, uint8_t stem, int32_t x1, int32_t x2)
{
    // Starts at the far end of the range, so that the first note found replaces it. If the span
    // holds no notes the result is 125 for a stem value other than 0, and -125 for 0.
    int p = stem != 0 ? 127 : -127;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        // Both ends of the span belong to it, so the two chosen notes are counted as well. Rests
        // are left out.
        if (o.typ != oknote || o.note.rest || o.x < x1 || o.x > x2) continue;
        p = stem != 0 ? std::min<int>(p, o.note.p) : std::max<int>(p, o.note.p);
    }
    // The sum is made in int and clamped before the cast, because 2 more or less could leave the
    // range of int8_t.
    return int8_t(std::clamp(stem != 0 ? p - 2 : p + 2, -127, 127));
}

// Adds the missing notes between two selected ones on the same stave, spaces them evenly, and
// gives them the first note's stem and duration. All tests come before the edit is opened, so a
// refusal changes no notes.
bool filltuplet(TMDIChild &w, const Ttupletchoice &choice)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.selectioncount != 2 || choice.count < 2 || choice.count > 99) return false;
    Tselectionentry e1 = session.selection[1], e2 = session.selection[2];
    if (e1.stave != e2.stave || !validobject(score, e1.stave, e1.object) || !validobject(score, e2.stave, e2.object))
        return false;
    const uint16_t s = e1.stave;
    Tstaverecord &r = *score.staves[s];
    // From here on e1 is the left note, in whatever order the two were picked. Equal x values stay
    // as they are and are then refused for lack of room.
    if (r.objects[e2.object].x < r.objects[e1.object].x) std::swap(e1, e2);
    const int n1 = e1.object, n2 = e2.object;
    const int32_t x1 = r.objects[n1].x, x2 = r.objects[n2].x;
    // The new notes are the tuplet less the ones that exist already. With a count of 5 that is 4
    // when just the first note belongs to it, and 3 when the last one does too.
    const int count = choice.includelast ? choice.count - 2 : choice.count - 1;
    // A refusal ends the command as Cancel does.
    auto refuse = [&w, &session](const char *heading, const std::string &text) {
        showmessagebox(heading, text, mterror, mbok);
        w.setmode(emmusic);
        clearselection(session);
        return false;
    };
    // Each note of the tuplet needs 12 units of width, so a quintuplet is refused if the two notes
    // are less than 60 apart.
    if (x2 - x1 < 12 * choice.count)
        return refuse("Tuplets", "Not enough room to put in " + std::to_string(count) + " notes.");
    // Tested for all the new notes at once, as the loop below takes slots from nobj on without
    // looking at the limit again.
    if (r.nobj + count > maxobjects) return refuse("Stave full", loadstr(msgstavetoocomplex));
    Tedit edit(w.document(), s);
    const Tnotedata first = r.objects[n1].note;
    const uint16_t ratio = uint16_t(choice.count | (choice.playedin << 8));
    // Worked out before any note is added, or the new notes would themselves be counted in the
    // span.
    const int8_t pos = tupletnoteposition(score, s, first.s, x1, x2);
    int previous = n1;
    for (int i = 1; i <= count; ++i) {
        // New records go behind the last object, so n1 and n2 keep their meaning throughout the
        // loop.
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, oknote);
        // Divides the span into count + 1 equal parts, so neither end is hit. From 100 to 200 with
        // 3 new notes the places are 125, 150 and 175.
        o.x = int16_t(std::nearbyint(x1 + double(x2 - x1) * i / (count + 1)));
        // One position is 4 units high, and y grows downwards, so a higher position gives a
        // smaller y.
        o.y = r.sy - 4 * pos;
        o.note.s = first.s;
        o.note.dm = ratio;
        o.note.d = first.d;
        o.note.p = pos;
        o.note.naccid = int8_t(naccidnone);
        // Each new note is beamed to the one before it, beginning with n1, so the beam grows from
        // left to right.
        if (choice.beamed) beamnotes(score, s, previous, r.nobj);
        previous = r.nobj;
    }
    // Closes the beam on the second chosen note, which the loop does not reach.
    if (choice.beamed && choice.includelast) beamnotes(score, s, previous, n2);
    r.objects[n1].note.dm = ratio;
    if (choice.includelast) r.objects[n2].note.dm = ratio;
    updatestave(score, session, s);
    clearselection(session);
    edit.commit();
    w.setmode(emmusic);
    return true;
}

// Asks for the tuplet's details and leaves the work to filltuplet, which checks the selection
// again for itself.
void tbtupletClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.selectioncount != 2) return;
    const Tselectionentry e1 = session.selection[1], e2 = session.selection[2];
    if (!validobject(score, e1.stave, e1.object) || !validobject(score, e2.stave, e2.object)) return;
    // The new notes all take the stem of the first one, so two ends with different stems could not
    // form one group.
    if (score.staves[e1.stave]->objects[e1.object].note.s != score.staves[e2.stave]->objects[e2.object].note.s) {
        showmessagebox("Tuplets", "Stems must be in the same direction to operate this function", mterror, mbok);
        return;
    }
    // The left note decides whether a beam is offered, and it is also the one whose duration
    // filltuplet copies.
    const Tselectionentry first =
        score.staves[e1.stave]->objects[e1.object].x <= score.staves[e2.stave]->objects[e2.object].x ? e1 : e2;
    // A d above 3 is a quaver or shorter. Longer notes have no beams, so for them the box is
    // unticked and disabled.
    const bool short_ = score.staves[first.stave]->objects[first.object].note.d > 3;
    TFormTuplet d(&w);
    d.settupletnumber(3);
    d.settupletspan(2);
    d.setincludelastnote(false);
    d.setbeamed(short_);
    d.cbbeamed->setEnabled(short_);
    if (w.showdialog(d) != mrok) {
        w.setmode(emmusic);
        clearselection(session);
        return;
    }
    Ttupletchoice choice;
    choice.count = d.tupletnumber();
    choice.playedin = d.tupletspan();
    choice.includelast = d.includelastnote();
    // Tested once more, so that long notes are not beamed whatever the disabled box says.
    choice.beamed = short_ && d.beamed();
    filltuplet(w, choice);
}

// Flips the flag on the focus note alone. The edit still covers every stave that chainstaverange
// finds for its beam, as the look of the beam depends on the flag.
void miPrincipalBeamonlyClick(TMDIChild &w)
{
    Tobjectrecord *o = focusnote(w.score(), w.session());
    if (!o) return;
    const uint16_t s = uint16_t(w.session().focusstave);
    uint16_t lo = s, hi = s;
    chainstaverange(w.score(), s, w.session().focusobject, lo, hi);
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    o->note.singleb = !o->note.singleb;
    edit.commit();
    w.showeditcursor(true, true);
}

// Turns the stems of the whole beam group, or of one chord if the note is not beamed. Stem values
// above 1 have no opposite and are refused.
void miReversestemofallClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusnote(score, session);
    if (!o || o->note.s > 1) return;
    const uint16_t s = uint16_t(session.focusstave);
    const uint8_t stem = o->note.s == 0 ? 1 : 0;
    Tobjectset group;
    beamgroupstems(*score.staves[s], session.focusobject, group);
    if (!hasbeamlinks(*o)) {
        // An unbeamed note: its own chord only.
        group.reset();
        notesatxstem(score, s, o->x, o->note.s, group);
        group.set(size_t(session.focusobject));
    }
    if (group.none()) return;
    Tedit edit(w.document(), s);
    // Several notes of a chord share one x. The set keeps each x once, so a chord's stems are
    // worked out a single time, and just after all notes have been turned.
    std::set<int32_t> xs;
    for (int k = 1; k < objectslots; ++k)
        if (group.test(size_t(k))) {
            score.staves[s]->objects[k].note.s = stem;
            xs.insert(score.staves[s]->objects[k].x);
        }
    // Notes with the same x and stem count as one chord, so the turned notes may have joined
    // others that already had this stem; their durations are brought into line first.
    unifychordduration(score, s, score.staves[s]->objects[session.focusobject].x, stem);
    for (const int32_t x : xs) computechordstems(score, session, s, x, true);
    edit.commit();
}

// Works on the stave of the cursor and needs no focus note. Stave 0 is left out.
void miOptimisenotestemsClick(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint16_t s = w.session().currentstave;
    if (s < 1 || s > score.stavecount || !score.staves[s]) return;
    Tedit edit(w.document(), s);
    Tobjectset all;
    // All objects go into the set, whatever their kind.
    for (int k = 1; k <= lastobject(*score.staves[s]); ++k) all.set(size_t(k));
    optimisenotestems(score, s, all);
    edit.commit();
    w.showeditcursor(true, true);
}

void miMaketiedottedClick(TMDIChild &w)
{
    Tobjectrecord *o = focusnote(w.score(), w.session());
    if (!o) return;
    Tedit edit{w.document(), uint16_t(w.session().focusstave)};
    // Exclusive or turns over this one flag and keeps the other tie attributes; a second call
    // restores the first state.
    o->note.tieatt ^= tiedotted;
    edit.commit();
}

// Choice 1 takes the text before the comma, any other choice the text after it. Without a comma
// choice 1 gets the whole text and choice 2 nothing, which ends the command before an edit is
// opened.
void respellfocus(TMDIChild &w, const std::string &choices, int choice)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusnote(score, session);
    if (!o) return;
    const size_t comma = choices.find(',');
    const std::string name = choice == 1 ? choices.substr(0, comma)
                                         : (comma == std::string::npos ? std::string() : choices.substr(comma + 1));
    if (name.empty()) return;
    Tedit edit{w.document(), uint16_t(session.focusstave)};
    // The first character is the letter, the rest the accidental, which may be empty. A refusal
    // returns before commit.
    if (!respellnote(score, uint16_t(session.focusstave), session.focusobject, name[0], name.substr(1))) return;
    edit.commit();
}

void acExtPropExecute(TMDIChild &w)
{
    Tobjectrecord *o = focusrecord(w.score(), w.session());
    if (!o || o->typ != oknote) {
        showinfomessage("Not yet implemented.");
        return;
    }
    // The tempo a performance of the whole score finds at the note.
    Ttempotable tempos;
    settempofields(w.score(), tempos, 1, w.score().stavecount, 0);
    notereport(w.score(), w.session(), 0, tempos);
}

namespace {

// The other spellings of the focus note, asked for when chosen.
void respellchoice(TMDIChild &w, int choice)
{
    Tsession &session = w.session();
    if (session.focusstave < 0 || session.focusobject <= 0) return;
    // Filled by the next call. If it stays empty, respellfocus finds no name and does nothing.
    std::string choices;
    enharmonicchange(w.document(), session, uint16_t(session.focusstave), session.focusobject, false, choices);
    respellfocus(w, choices, choice);
}

} // namespace

// Places the rows of the table below in the pop-up and dresses the tool bar's buttons. The
// quintuplet and duplet buttons are made here, the others are expected from the window and may be
// absent.
void installnotecommands(TMDIChild &w)
{
    for (const char *name : {"miNoteSharp2", "miNoteSharp", "minoteNatural", "miNoteFlat", "minoteflat2", "miNote3Qsharp",
                             "miNoteQsharp", "miNoteQFlat", "miNote3Qflat", "miDelNoteAcc", "acTripletise",
                             "miPrincipalBeamonly", "miReversestemofall", "miOptimisenotestems", "miMaketiedotted"})
        placerow(w, "pumNote", name);
    if (w.tbtriplets) {
        w.tbtriplets->setToolTip(QStringLiteral("Make triplets"));
        rowbutton(w, w.tbtriplets, "tbtriplets");
    }
    if (QAction *a = w.action(QStringLiteral("acTripletise"))) a->setToolTip(QStringLiteral("Make triplet sound length (x2/3)"));
    struct Ttuplet {
        const char *name, *text;
    };
    for (const Ttuplet &t : {Ttuplet{"tbquintuplet", "Quintuplet"}, {"tbduplet", "Duplet"}}) {
        // The search by object name keeps a second run from adding the same button twice.
        if (!w.ToolBar1 || w.ToolBar1->findChild<QToolButton *>(QString::fromLatin1(t.name))) continue;
        auto *b = new QToolButton(w.ToolBar1);
        b->setObjectName(QString::fromLatin1(t.name));
        b->setText(QString::fromLatin1(t.text));
        // Beside the triplet button, before the slur buttons.
        QAction *before = nullptr;
        // A tool bar inserts before an action, not before a widget, so the action that carries the
        // slur button has to be looked up. If there is none, the new button goes to the end.
        for (QAction *a : w.ToolBar1->actions())
            if (w.ToolBar1->widgetForAction(a) == w.tbslur) before = a;
        if (before) w.ToolBar1->insertWidget(before, b);
        else w.ToolBar1->addWidget(b);
        rowbutton(w, b, t.name);
    }
    if (w.tbtuplet) w.tbtuplet->setToolTip(QStringLiteral("Creates an exact number of notes between two chosen notes"));
    rowbutton(w, w.tbtuplet, "tbtuplet");
}

namespace {

// The quarter-tone accidentals appear twice, under the accidentals menu and under the note pop-up,
// with different names but the same codes; a change to one set needs the other changed as well.
// The principal beam row has two more functions: one wants a beamed note, the other ticks the item
// while singleb is set.
const Tcommandrow notesrows[] = {
    // The tuplet buttons of the main tool bar.
    {"tbtuplet", "", 0, "", "Tuplet", "", false, [](TMDIChild &w) { tbtupletClick(w); }, nullptr, Tundokind::step},
    {"tbtriplets", "", 0, "", "Triplets", "", false, [](TMDIChild &w) { maketuplets(w, 3, 2, 3); }, nullptr, Tundokind::step},
    {"tbquintuplet", "", 0, "", "Quintuplet", "", false, [](TMDIChild &w) { maketuplets(w, 5, 4, 5); }, nullptr, Tundokind::step},
    {"tbduplet", "", 0, "", "Duplet", "", false, [](TMDIChild &w) { maketuplets(w, 2, 3, 2); }, nullptr, Tundokind::step},
    {"miQuartersharp", "miNoteAccidentals", 5100, "", "Quarter sharp", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, 3); },
     nullptr},
    {"miQuarterflat", "miNoteAccidentals", 5110, "", "Quarter flat", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, -3); },
     nullptr},
    {"miThreequartersharp", "miNoteAccidentals", 5120, "", "Three-quarter sharp", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, 4); },
     nullptr},
    {"miThreequarterflat", "miNoteAccidentals", 5130, "", "Three-quarter flat", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, -4); },
     nullptr},
    {"acExtProp", "Tools1", 9170, "", "E&xtended properties", "", false,
     [](TMDIChild &w) { acExtPropExecute(w); },
     nullptr},
    // The note pop-up's items, placed by installnotecommands.
    {"miNoteSharp2", "pumNote", 12270, "", "Double sharp", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, 2); },
     nullptr, Tundokind::step},
    {"miNoteSharp", "pumNote", 12280, "", "Sharp", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, 1); },
     nullptr, Tundokind::step},
    {"minoteNatural", "pumNote", 12290, "", "Natural", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, 0); },
     nullptr, Tundokind::step},
    {"miNoteFlat", "pumNote", 12300, "", "Flat", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, -1); },
     nullptr, Tundokind::step},
    {"minoteflat2", "pumNote", 12310, "", "Double flat", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, -2); },
     nullptr, Tundokind::step},
    {"miNote3Qsharp", "pumNote", 12320, "", "Three-quarter sharp", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, 4); },
     nullptr, Tundokind::step},
    {"miNoteQsharp", "pumNote", 12330, "", "Quarter sharp", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, 3); },
     nullptr, Tundokind::step},
    {"miNoteQFlat", "pumNote", 12340, "", "Quarter flat", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, -3); },
     nullptr, Tundokind::step},
    {"miNote3Qflat", "pumNote", 12350, "", "Three-quarter flat", "", false,
     [](TMDIChild &w) { setnoteaccidental(w, -4); },
     nullptr, Tundokind::step},
    {"miDelNoteAcc", "pumNote", 12360, "", "Delete accidental", "", false,
     [](TMDIChild &w) { deletenoteaccidental(w); },
     nullptr, Tundokind::step},
    {"acTripletise", "pumNote", 12370, "", "Make triplet", "", false,
     [](TMDIChild &w) { acTripletiseExecute(w); },
     nullptr, Tundokind::step},
    {"miPrincipalBeamonly", "pumNote", 12380, "", "Principal beam only", "", true,
     [](TMDIChild &w) { miPrincipalBeamonlyClick(w); },
     nullptr, Tundokind::step, [](const Tpopupstate &p) { return p.beamednote; },
     [](const Tpopupstate &p) { return p.copy.typ == oknote && !p.copy.note.rest && p.copy.note.singleb; }},
    {"miReversestemofall", "pumNote", 12390, "", "Reverse these stems", "", false,
     [](TMDIChild &w) { miReversestemofallClick(w); },
     nullptr, Tundokind::step},
    {"miOptimisenotestems", "pumNote", 12400, "", "Optimise note stems", "", false,
     [](TMDIChild &w) { miOptimisenotestemsClick(w); },
     nullptr, Tundokind::step},
    {"miMaketiedotted", "pumNote", 12410, "", "Make tie dotted", "", false,
     [](TMDIChild &w) { miMaketiedottedClick(w); },
     nullptr, Tundokind::step},
    {"miEH1", "miEnharmonicChangeNote1", 12420, "", "Enharmonic change 1", "", false,
     [](TMDIChild &w) { respellchoice(w, 1); },
     nullptr, Tundokind::step},
    {"miEH2", "miEnharmonicChangeNote1", 12430, "", "Enharmonic change 2", "", false,
     [](TMDIChild &w) { respellchoice(w, 2); },
     nullptr, Tundokind::step},
};

} // namespace

// The span points into a constant table that lasts as long as the program, so it may be kept.
std::span<const Tcommandrow> notescommandrows() { return notesrows; }

} // namespace sv
