/*
 * Runs the pop-up menus of the objects on the page: builds them, captions and ticks their items
 * for the object under the mouse, and carries out the quick commands they offer. popupobjectmenu
 * copies the object into session.inserttemplate, points the focus fields at the original and opens
 * the menu; Qt's aboutToShow then brings objectmenupopup, which sets captions and applies the
 * rows' enabled and ticked rules to a fresh Tpopupstate. Many commands change that copy and let
 * storetemplate write it over the focus object inside a Tedit, while fonts, arrows and curves
 * change the live record and then bring the copy into line. So the focus fields and the copy must
 * describe the same object when a command runs. installpopupcommands has to come first, as it
 * makes the menus and connects their signals.
 */
#include "window/commands_popup.h"

#include "documents/fonttable.h"
#include "layout/drawprep.h"
#include "layout/emptystaves.h"
#include "layout/enharmonickeys.h"
#include "layout/objectextents.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/notelinks.h"
#include "model/undo.h"
#include "model/pitch.h"
#include "model/rangequeries.h"
#include "model/selection.h"
#include "window/commands_sound.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "operations/accidentals.h"
#include "operations/enharmonic.h"
#include "operations/glyphgeometry.h"
#include "operations/notepitches.h"
#include "operations/queries.h"
#include "operations/scoreservices.h"
#include "operations/textattributes.h"
#include "playback/ornaments.h"
#include "render/editmarks.h"
#include "services/helprouter.h"
#include "services/library1.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "window/attributeedits_lines.h"
#include "window/commandregistry.h"
#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <string>

namespace sv {

namespace {

// The menus the object menus make for themselves: the patch menu, which has
// no heading, and their submenus.
const Tmenurow ownmenus[] = {
    {"", "pumpatch", ""},
    {"pumline", "miLinethickness", "Line thickness"},
    {"pumcurve", "miCurvethickness", "Thickness"},
    {"pumHairpin", "miHairpinthickness", "Thickness"},
    {"pumNote", "miEnharmonicChangeNote1", "Enharmonic change"},
    {"pumSymbol", "miChangeSize", "Change Size"},
};

// The order the object menus' own items take after the items other code
// placed in them; "-" a separator. The special-attributes item heads its
// menu. Submenus' items go by their rows' places.
const char *const layout[][2] = {
    {"pumClef", "miClefGA"}, {"pumClef", "miTrebleclef"}, {"pumClef", "miBassclef"}, {"pumClef", "miAltoclef"},
    {"pumClef", "miTenorclef"}, {"pumClef", "-"}, {"pumClef", "miNormalclef"}, {"pumClef", "miSmallclef"},
    {"pumClef", "-"}, {"pumClef", "miNooctaveclef"}, {"pumClef", "miOctavedownclef"}, {"pumClef", "miOctaveupclef"},

    {"pumkeysig", "miksGA"}, {"pumkeysig", "miks7"}, {"pumkeysig", "miks6"}, {"pumkeysig", "miks5"},
    {"pumkeysig", "miks4"}, {"pumkeysig", "miks3"}, {"pumkeysig", "miks2"}, {"pumkeysig", "miks1"},
    {"pumkeysig", "miks0"}, {"pumkeysig", "miksm1"}, {"pumkeysig", "miksm2"}, {"pumkeysig", "miksm3"},
    {"pumkeysig", "miksm4"}, {"pumkeysig", "miksm5"}, {"pumkeysig", "miksm6"}, {"pumkeysig", "miksm7"},
    {"pumkeysig", "-"}, {"pumkeysig", "miksEnharmonicChange"},

    {"pumTimeSig", "miTimeSigGA"},

    {"pumbarline", "miBarlineGA"}, {"pumbarline", "miBarlinenumberIs"}, {"pumbarline", "-"},
    {"pumbarline", "miBarNormal"}, {"pumbarline", "miBarDouble"}, {"pumbarline", "miBarRepeatstart"},
    {"pumbarline", "miBarRepeatend"}, {"pumbarline", "miBarRepeatboth"}, {"pumbarline", "miBarEndsection"},
    {"pumbarline", "miBarDotted"}, {"pumbarline", "miBarDoubledotted"}, {"pumbarline", "miBarHalf"},
    {"pumbarline", "-"}, {"pumbarline", "miIndependent"}, {"pumbarline", "miSystembarline"},
    {"pumbarline", "-"}, {"pumbarline", "mibarlineProperties"},

    {"pumaccidental", "miAccGA"}, {"pumaccidental", "miDoublesharp"}, {"pumaccidental", "miSharp"},
    {"pumaccidental", "miNatural"}, {"pumaccidental", "miFlat"}, {"pumaccidental", "miDoubleflat"},
    {"pumaccidental", "miAccQuarterflat"}, {"pumaccidental", "miAccQuartersharp"},
    {"pumaccidental", "miAccThreequarterflat"}, {"pumaccidental", "miAccThreequartersharp"},
    {"pumaccidental", "-"}, {"pumaccidental", "miAccSmall"}, {"pumaccidental", "miAccNormal"},
    {"pumaccidental", "miCourtesy"},

    {"pumshape", "miShapeGA"}, {"pumshape", "miCircle"}, {"pumshape", "miSquare"}, {"pumshape", "miRectangle"},
    {"pumshape", "miEllipse"}, {"pumshape", "-"}, {"pumshape", "miShapeWhite"}, {"pumshape", "miShapeNormal"},
    {"pumshape", "-"}, {"pumshape", "miShapeSolid"}, {"pumshape", "miShapeOutline"},

    {"pumline", "miLineGA"}, {"pumline", "miLineNormal"}, {"pumline", "miLineDashed"}, {"pumline", "miLineWavy"},
    {"pumline", "acLineLegs"},

    {"pumcurve", "miCurveGA"}, {"pumcurve", "miCurveNormal"}, {"pumcurve", "miCurveDotted"},
    {"pumcurve", "miCurveEditorial"}, {"pumcurve", "miCurveFlat"},

    {"pumHairpin", "miHairpinGA"},

    {"pumtwiddly", "miArpUp"}, {"pumtwiddly", "miArpDown"},

    {"pumtext", "miTextGA"}, {"pumtext", "mitexttype"}, {"pumtext", "-"}, {"pumtext", "miBold"},
    {"pumtext", "miItalic"}, {"pumtext", "miUnderline"},

    {"pumSymbol", "miSymGA"},

    {"pumpatch", "mipatchname"},

    {"pumtempo", "miTempoGA"},

    {"pumNote", "miNoteGA"},
};

// Tells a special-attributes item by its last two letters, as in "miClefGA". The size test comes
// first because substr throws when its start lies past the end; it also leaves out a bare "GA".
bool isga(const char *name)
{
    const std::string_view n = name;
    return n.size() > 2 && n.substr(n.size() - 2) == "GA";
}

// Kinds with a pop-up whose objects can be hidden, and those that move.
bool hideable(uint8_t kind) { return kind != okhairpin && kind != okarpeggiando; }
// The cases that do not move are written out instead of falling under a default, so a compiler
// that warns about unhandled enumerators can point at a newly added kind.
bool movable(uint8_t kind)
{
    switch (Tobjectkind(kind)) {
    case okline:
    case okcurve:
    case oksymbol:
    case oktext:
    case okfulltext:
    case okhairpin:
    case okdrawobject:
    case oktempo: return true;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case okaccidental: case oknothing: case okoldtext: case oktie: case okarpeggiando: case okdynamic: case okslur:
    case okheadertext: case okfootertext: case okstavename: case okarc: case okhairpinend: case okpatch:
    case okothersym: break;
    }
    return false;
}

// The text kinds have no case of their own and leave the switch for the last return, as do the
// kinds listed with them. A rest is a note record with its rest flag set, so okNote's caption has
// to look at the record and not just at the kind.
const char *deletecaption(const Tobjectrecord &o)
{
    switch (o.typ) {
    case okclef: return "Delete clef";
    case okkeysig: return "Delete key signature";
    case oktimesig: return "Delete time signature";
    case okbarline: return "Delete barline";
    case oknote: return o.note.rest ? "Delete rest" : "Delete note";
    case okaccidental: return "Delete accidental";
    case okline: return "Delete line";
    case okcurve: return "Delete curve";
    case oksymbol: return "Delete symbol";
    case okarpeggiando: return "Delete arpeggiando";
    case okhairpin: return "Delete hairpin";
    case okdrawobject: return "Delete shape";
    case oktempo: return "Delete tempo mark";
    case okpatch: return "Delete patch change";
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okdynamic: case oktext:
    case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc:
    case okhairpinend: case okothersym: break;
    }
    return "Delete text";
}

// Looks an action up by its object name. One action may stand in several menus, so changing its
// caption or visibility here shows in each menu that holds it.
QAction *item(TMDIChild &w, const char *name) { return w.action(QString::fromLatin1(name)); }

// A name with no action is passed over, so callers can list items without checking for each one
// first.
void show(TMDIChild &w, const char *name, bool on)
{
    if (QAction *a = item(w, name)) a->setVisible(on);
}

// These are the kinds whose payload[0] is read as an index into the score's fonts; test with this
// before calling textstyle or changing a font. okoldtext is not among them.
bool istext(uint8_t kind)
{
    return kind == oktext || kind == okheadertext || kind == okfootertext || kind == okfulltext;
}

// The live record the focus fields point at, or null when they no longer name an object. The
// pointer leads into the stave's own array, so writing through it changes the score; callers that
// do so open a Tedit first.
Tobjectrecord *focusslot(Tscore &score, const Tsession &session)
{
    // Stave numbers run from 0 to stavecount inclusive, so 0 is accepted here; commands that need
    // a stave from 1 up test for that themselves.
    if (session.focusstave < 0 || session.focusstave > score.stavecount || !score.staves[session.focusstave])
        return nullptr;
    // Objects count from 1, so index 0 is never handed out, and an index left over from a longer
    // stave fails the lastobject test.
    if (session.focusobject < 1 || session.focusobject > lastobject(*score.staves[session.focusstave])) return nullptr;
    return &score.staves[session.focusstave]->objects[session.focusobject];
}

// Style bits of the text's font: 1 bold, 2 italic, 4 underline, the order textpopup and
// togglefontstyle use. The record has to be a text, since its payload[0] is used as the index
// unchecked.
uint8_t textstyle(const Tscore &score, const Tobjectrecord &o) { return score.scorefonts[o.payload[0]].style; }

// 1 every text has the style, 0 none, -1 they differ (or no text).
int selectionstyle(const Tscore &score, const Tsession &session, uint8_t bit)
{
    // Counts the texts and those among them with the bit; other selected objects are ignored. With
    // three texts of which two are bold, have is 2 and texts is 3, so the answer is -1; with three
    // of three it is 1.
    int have = 0, texts = 0;
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        Tobjectrecord o;
        if (!getselectedobject(score, session, i, o) || !istext(o.typ)) continue;
        ++texts;
        if (textstyle(score, o) & bit) ++have;
    }
    if (texts == 0 || (have > 0 && have < texts)) return -1;
    return have == texts ? 1 : 0;
}

// Indexed by a text's ttyp; textpopup cuts the index to 15, so the table has to keep its sixteen
// entries in this order.
const char *const functionnames[16] = {"Not allocated", "Lyrics",       "Title",          "Author/Composer",
                                       "Tempo word",    "Tempo value",  "Tempo change",   "Footnotes",
                                       "Chord name",    "Copyright mark", "Dynamics",     "Music Flow",
                                       "No change",     "Rubric",       "Repeat num",     "TAB note"};
// Indexed by a text's tal, cut to 3 by textpopup.
const char *const alignnames[4] = {"Left", "Centre", "Right", "No change"};

// A full text keeps its characters in ftext.fstr and the other text kinds in text.text, so the
// kind decides which field may be read.
std::string textofcopy(const Tobjectrecord &t)
{
    return t.typ == okfulltext ? std::string(t.ftext.fstr) : std::string(t.text.text);
}

// Sets the text menu's captions and hides what does not suit. The type line and the respelling
// caption come from the copy t, while the style items go by the whole selection when there is one.
void textpopup(TMDIChild &w, const Tobjectrecord &t)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const char *const names[3] = {"miBold", "miItalic", "miUnderline"};
    for (int i = 0; i < 3; ++i) {
        const uint8_t bit = uint8_t(1 << i);
        // With a selection the style items stay only when its texts agree. A mixed one gives -1
        // and hides the item, since a single tick could not show it and toggling would merely swap
        // the texts that have the style with those that lack it.
        item(w, names[i])->setVisible(session.selectioncount <= 0 || selectionstyle(score, session, bit) >= 0);
    }
    // Cut to the last entry, so a ttyp beyond the table cannot read past its end; 20 would be
    // shown as entry 15.
    const uint8_t function = std::min<uint8_t>(t.ttyp, 15);
    std::string caption = std::string("Text type ") + functionnames[function] + ": Align " +
                          alignnames[std::min<uint8_t>(t.tal, 3)];
    // Entry 4 is the tempo word, whose caption also gives the tempo value worked out from the word
    // itself.
    if (function == 4) caption += " (" + inttoshortstr(tempowordvalue(textofcopy(t))) + ")";
    item(w, "mitexttype")->setText(QString::fromStdString(caption));
    QAction *respell = item(w, "miEnharmonicchange");
    QAction *signs = item(w, "miConverttoproperaccidentals");
    if (!respell || !signs) return;
    // Several objects may be selected, so the captions turn general and both items are offered,
    // without looking at the text of the one copy.
    if (session.selectioncount > 0) {
        respell->setText(QStringLiteral("Enharmonic change"));
        respell->setVisible(true);
        signs->setVisible(true);
        return;
    }
    // Respelling is for chord names that transpose; the signs for any text
    // that writes them as letters.
    const std::string text = textofcopy(t);
    const bool full = t.typ == okfulltext;
    // Both kinds of text carry the same tatransposable bit, but in different fields: fatt for a
    // full text, tatt for the others.
    const bool transposable = (full ? t.ftext.fatt : t.text.tatt) & tatransposable;
    // For a full text the test is whether respelling would change it at all; a short one is asked
    // directly whether its chord has an accidental. A text without the transposable bit is not
    // offered respelling either way.
    respell->setVisible(transposable && (full ? enharmonictext(text, false) != text : chordhasaccidental(text)));
    respell->setText(toqstring("Enharmonic change: " + enharmonictext(text, true)));
    signs->setVisible(hasaccidentalsigns(text));
}

// Sets the note menu for the copy t: name and pitch or drum sound, accidentals, beams, ties and
// respellings. The work relies on the focus fields as well, because the queries by stave and
// object number look at the score and not at the copy.
void notepopup(TMDIChild &w, Tobjectrecord &t)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const Tnotedata &n = t.note;
    // Null when the focus stave is not a stave of the score. The steps below that read the stave
    // test r first, and perc is then false.
    const Tstaverecord *r =
        isstave(score, uint16_t(session.focusstave)) ? score.staves[session.focusstave].get() : nullptr;
    const bool perc = r && r->stype == 1;
    QAction *info = item(w, "minoteInfo");
    info->setVisible(true);
    if (perc) {
        // Looks the sound up by note head and place on the stave. The place p is shifted by 5 and
        // held within 0 to 12: p = -5 gives column 0, p = 0 column 5, and p = 10 would be 15 but
        // becomes 12. A sound of 0 means that nothing is allocated there.
        const uint8_t sound = r->percmap[std::min<uint8_t>(n.head, 15)][std::clamp(n.p + 5, 0, 12)];
        info->setText(sound ? QString::fromStdString(drumsoundname(sound) + ": select to hear")
                            : QStringLiteral("No percussion allocated"));
    } else if (r) {
        // Worked out afresh each time: a pitch kept from the last playing is
        // stale after any edit that moved the note or what stands before it.
        computestavepitches(score, session, uint16_t(session.focusstave), false);
        // The pitches were worked out on the score's records, so the live note is read again here;
        // t was copied before that and may hold an older pitch. The copy serves only when the
        // focus no longer names an object.
        const Tobjectrecord *o = focusslot(score, session);
        const Tobjectrecord &now = o ? *o : t;
        // The letter depends on the clef in force at the note's own x, so a clef change earlier on
        // the stave is taken into account.
        const Tclefdata clef = clefat(score, uint16_t(session.focusstave), now.x);
        info->setText(QStringLiteral("Note name: %1, midi pitch: %2")
                          .arg(QChar::fromLatin1(noteletter(clef.clef, now.note.p)))
                          .arg(QString::fromStdString(numberwithfraction(now.note.m))));
    }
    // A note with head 1 or 8 to 11 gets the percussion map item even when its stave is not a
    // percussion stave.
    const bool headperc = n.head == 1 || (n.head >= 8 && n.head <= 11);
    show(w, "miChangepercmap", perc || headperc);
    show(w, "miSwungDuplets", isbeamedduplet(score, uint16_t(session.focusstave), session.focusobject));
    if (QAction *astext = item(w, "miAddastext")) {
        bool drum = false;
        // drumnamecaption also sets drum through its last argument, so it has to run before drum
        // decides whether the item is shown.
        astext->setText(
            QString::fromStdString(drumnamecaption(score, uint16_t(session.focusstave), session.focusobject, drum)));
        astext->setVisible(drum);
    }
    const bool note = !n.rest;
    // A rest takes no accidental, nor does a drum note.
    for (const char *name : {"miNoteSharp2", "miNoteSharp", "minoteNatural", "miNoteFlat", "minoteflat2", "miDelNoteAcc"})
        show(w, name, note && !perc);
    for (const char *name : {"miNote3Qsharp", "miNoteQsharp", "miNoteQFlat", "miNote3Qflat"})
        show(w, name, note && !perc && score.scoreoptions.quartertones);
    show(w, "acReverseStem", note);
    show(w, "miFlatbeam", note);
    show(w, "miShowtail", debugoption('?'));
    // Both items are offered together, on any note that shows its tail; whether the note is beamed
    // already makes no difference to their being visible here.
    show(w, "acBeam", note && n.showtail);
    show(w, "acUnbeam", note && n.showtail);
    // A visible tie or slur that ends here: a tie when it comes from the
    // same place on the stave (or from the previous system).
    const bool tied = n.t_lf > 0 && !(n.tieatt & tieinvisible);
    show(w, "miConvertslurtocurve", tied);
    show(w, "miMaketiedotted", tied);
    if (tied && r) {
        // t_lf is either the marker for a tie from the previous system or an object number on this
        // stave. The marker is compared first, and the number is held against lastobject before it
        // is used as an index. A note at the same p makes it a tie; any other start makes it a
        // slur.
        const bool tie = n.t_lf == tieacrosssystem ||
                         (n.t_lf <= lastobject(*r) && r->objects[n.t_lf].typ == oknote && r->objects[n.t_lf].note.p == n.p);
        const QString kind = tie ? QStringLiteral("tie") : QStringLiteral("slur");
        item(w, "miConvertslurtocurve")->setText(QStringLiteral("Convert %1 to curve").arg(kind));
        // The caption names what the command will do, so a tie that is dotted already reads "Make
        // tie undotted".
        item(w, "miMaketiedotted")
            ->setText(QStringLiteral("Make %1 %2dotted").arg(kind, (n.tieatt & tiedotted) ? QStringLiteral("un") : QString()));
    }
    // Enharmonic spellings of the note.
    std::string alternatives;
    // For a rest, a drum note or a focus without a stave the string stays empty, which hides both
    // spellings and their submenu below.
    if (r && note && !perc)
        enharmonicchange(w.document(), session, uint16_t(session.focusstave), session.focusobject, false, alternatives);
    // The spellings come as one string parted by a comma: "C#,Db" gives "C#" and "Db". Without a
    // comma find returns npos, so the first takes the whole string and the second stays empty.
    const size_t comma = alternatives.find(',');
    const std::string first = alternatives.substr(0, comma);
    const std::string second = comma == std::string::npos ? std::string() : alternatives.substr(comma + 1);
    // Turns a letter and its sign into words: "Bb" becomes "B flat" and "Fx" becomes "F double
    // sharp". A sign outside the four known ones adds nothing to the letter.
    auto caption = [&](const char *name, const std::string &alt) {
        QAction *a = item(w, name);
        a->setVisible(!alt.empty());
        // Leaves before substr(1), which would throw on an empty string.
        if (alt.empty()) return;
        const std::string sign = alt.substr(1);
        const char *word = sign == "#" ? " sharp" : sign == "b" ? " flat" : sign == "x" ? " double sharp"
                                                   : sign == "bb"                      ? " double flat"
                                                                                       : "";
        a->setText(QString::fromStdString(alt.substr(0, 1) + word));
    };
    caption("miEH1", first);
    caption("miEH2", second);
    // The submenu is hidden through the action that stands for it in the note menu; otherwise an
    // entry that opens onto nothing would remain.
    w.menu(QStringLiteral("miEnharmonicChangeNote1"))->menuAction()->setVisible(!first.empty());
    setvisibilitycaption(w, t.gaset & gainvisible);
}

// Captions the Tag-999 item of a menu with the copy's special attributes.
void gaitem(TMDIChild &w, const char *name)
{
    // The text is worked out from the session's edit copy, so the copy has to be set before the
    // menu is about to show.
    if (QAction *a = item(w, name))
        a->setText(QString::fromStdString(describespecialattributes(w.session().inserttemplate)));
}

} // namespace

// Gives the menu for a kind of object. The four text kinds share one menu, and a kind without a
// pop-up yields an empty name.
const char *objectmenuname(uint8_t kind)
{
    switch (Tobjectkind(kind)) {
    case okclef: return "pumClef";
    case okkeysig: return "pumkeysig";
    case oktimesig: return "pumTimeSig";
    case okbarline: return "pumbarline";
    case oknote: return "pumNote";
    case okaccidental: return "pumaccidental";
    case okline: return "pumline";
    case okcurve: return "pumcurve";
    case oksymbol: return "pumSymbol";
    case okarpeggiando: return "pumtwiddly";
    case oktext:
    case okfulltext:
    case okheadertext:
    case okfootertext: return "pumtext";
    case okhairpin: return "pumHairpin";
    case okdrawobject: return "pumshape";
    case oktempo: return "pumtempo";
    case okpatch: return "pumpatch";
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okdynamic: case okslur:
    case okstavename: case okarc: case okhairpinend: case okothersym: break;
    }
    return "";
}

// Makes object k of stave s the focus and the edit copy, then opens its menu at the given point.
// False means that nothing was opened, and the session is then left as it was. popup returns at
// once, so the chosen command runs after this function has ended and finds its object through the
// session.
bool popupobjectmenu(TMDIChild &w, QPoint at, uint16_t s, int k)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // The stave's number and presence are tested before its objects are counted, and k before the
    // record is taken. s is unsigned, so only its upper end needs a test.
    if (s > score.stavecount || !score.staves[s] || k < 1 || k > lastobject(*score.staves[s])) return false;
    const Tobjectrecord &o = score.staves[s]->objects[k];
    QMenu *m = w.menu(QString::fromLatin1(objectmenuname(o.typ)));
    if (!m) return false;
    // These have to be set before popup is called: popup sends aboutToShow, and objectmenupopup
    // reads the copy and the focus to fill the menu.
    session.editobject = k;
    session.inserttemplate = o;
    session.focusstave = s;
    session.focusobject = k;
    // The delete action is one and the same in all object menus, so its caption is written anew
    // for each object.
    if (QAction *del = item(w, "acDelFocusobject")) del->setText(QString::fromLatin1(deletecaption(o)));
    // These items depend on which symbol it is. They are set here because objectmenupopup's own
    // part for symbols does only the attributes, the moves and the visibility.
    if (o.typ == oksymbol) {
        QAction *mbr = item(w, "miMultibarrestvalue");
        mbr->setVisible(o.sy == 137);
        // Language 0 says "bar", any other says "measure".
        mbr->setText(language == 0 ? QStringLiteral("Change multi-bar rest value")
                                   : QStringLiteral("Change multi-measure rest value"));
        item(w, "miOrnamentProperties")->setVisible(isornamentsymbol(o.sy));
        // A level only turns a dynamic into another; a size only suits what can be sized.
        for (const char *level : {"mippp", "mipp", "mip", "mimp", "mimf", "mif", "miff", "mifff"})
            show(w, level, isdynamicsymbol(o));
        if (QMenu *sizes = w.menu(QStringLiteral("miChangeSize"))) sizes->menuAction()->setVisible(magnifiable(o.sy));
        enablemoveactions(w);
    }
    // The patch menu has no part in objectmenupopup, so its heading with the instrument's name is
    // filled in here.
    if (o.typ == okpatch)
        item(w, "mipatchname")->setText(QString::fromStdString(instrumentnametext(score, o.patch.cpatch1)));
    m->popup(at);
    return true;
}

// Gathers in one place what the rows' rules ask about, so that they need neither the window nor
// the session. focus points into the score, so the result is good only until the objects change;
// build a new one each time a menu opens.
Tpopupstate popupstate(Tscore &score, const Tsession &session)
{
    Tpopupstate p;
    p.copy = session.inserttemplate;
    p.focus = focusslot(score, session);
    p.selected = session.selectioncount;
    // A negative focus stave becomes 0 before the cast; -1 cast directly to sixteen bits would
    // turn into 65535.
    const uint16_t s = uint16_t(std::max(session.focusstave, 0));
    p.stavevalid = isstave(score, s);
    // The page questions are asked only of a stave known to exist; for any other both answers are
    // false, and canmoveup and canmovedown go by stavevalid instead.
    p.firstonpage = p.stavevalid && isfirstonpage(score, s);
    p.lastonpage = p.stavevalid && islastonpage(score, s);
    // Taken from the current stave, not from the focus stave as the lines around it are.
    p.multistave = ismultistavesystem(score, session.currentstave);
    p.beamednote = p.stavevalid && p.focus && isbeamednote(score, s, session.focusobject);
    for (int i = 0; i < 3; ++i) {
        const uint8_t bit = uint8_t(1 << i);
        // With a selection the entry can be 1, 0 or -1 for mixed, and the menu ticks only on 1.
        // Without one the edit copy alone decides, and istext is asked first because payload[0] is
        // a font number only in a text.
        if (session.selectioncount > 0) p.textstyle[i] = int8_t(selectionstyle(score, session, bit));
        else p.textstyle[i] = istext(p.copy.typ) && (textstyle(score, p.copy) & bit) ? 1 : 0;
    }
    return p;
}

// Enables and ticks a menu's items from the rules in their command rows. Submenus are handled
// first by the same function, after which the action that opens the submenu may have a row of its
// own too.
void applypopuprules(QMenu *menu, const Tpopupstate &p)
{
    for (QAction *a : menu->actions()) {
        if (a->menu()) applypopuprules(a->menu(), p);
        // Separators and actions without a row are left as they are.
        const Tcommandrow *row = a->isSeparator() ? nullptr : commandrow(a->objectName().toStdString());
        if (!row) continue;
        // A row may leave out either rule; the item then keeps the state it had, so anything set
        // elsewhere stays.
        if (row->objectenabled) a->setEnabled(row->objectenabled(p));
        if (row->objectchecked) a->setChecked(row->objectchecked(p));
    }
}

// Runs each time one of the menus is about to show. It first sets captions and visibility for that
// kind of object and then, for whichever menu it is, applies the rows' rules.
void objectmenupopup(TMDIChild &w, const char *menu)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // A reference to the session's copy, not a second copy, so what popupobjectmenu stored there
    // is what the captions describe.
    Tobjectrecord &t = session.inserttemplate;
    const std::string m = menu;
    const bool invisible = t.gaset & gainvisible;
    if (m == "pumClef") {
        gaitem(w, "miClefGA");
        setvisibilitycaption(w, invisible);
    } else if (m == "pumkeysig") {
        gaitem(w, "miksGA");
        const int ks = t.keysig.ks;
        // The same key spelled the other way lies twelve steps off: 7 sharps give 7 - 12 = -5,
        // five flats, and 6 flats give -6 + 12 = 6, six sharps. Keys outside enharmonickey's range
        // do not use the number.
        const int other = ks > 0 ? ks - 12 : ks + 12;
        item(w, "miksEnharmonicChange")
            ->setText(enharmonickey(t) ? QStringLiteral("Enharmonic change to %1 %2")
                                             .arg(std::abs(other))
                                             .arg(other > 0 ? QStringLiteral("sharps") : QStringLiteral("flats"))
                                       : QStringLiteral("Enharmonic change"));
        setvisibilitycaption(w, invisible);
    } else if (m == "pumTimeSig") {
        gaitem(w, "miTimeSigGA");
        setvisibilitycaption(w, invisible);
    } else if (m == "pumbarline") {
        gaitem(w, "miBarlineGA");
        QAction *number = item(w, "miBarlinenumberIs");
        number->setVisible(true);
        // The last slot reads "(forced)" only when fbn is above 0; otherwise it is filled with
        // nothing.
        number->setText(QString::fromStdString(fillslots(
            "%s number is %d %s",
            {termbarcap(), inttoshortstr(t.barline.bn), t.barline.fbn > 0 ? std::string("(forced)") : ""})));
        setvisibilitycaption(w, invisible);
    } else if (m == "pumaccidental") {
        gaitem(w, "miAccGA");
        const bool quarter = score.scoreoptions.quartertones;
        // The four quarter-tone signs appear only when the score has quarter tones switched on,
        // the same condition that notepopup sets for notes.
        for (const char *name :
             {"miAccQuarterflat", "miAccQuartersharp", "miAccThreequarterflat", "miAccThreequartersharp"})
            show(w, name, quarter);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumshape") {
        gaitem(w, "miShapeGA");
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumline") {
        gaitem(w, "miLineGA");
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumcurve") {
        gaitem(w, "miCurveGA");
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumHairpin") {
        // Hairpins get no visibility caption, which agrees with hideable: their menu is built
        // without that item.
        gaitem(w, "miHairpinGA");
        enablemoveactions(w);
    } else if (m == "pumtext") {
        gaitem(w, "miTextGA");
        textpopup(w, t);
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumNote") {
        gaitem(w, "miNoteGA");
        notepopup(w, t);
    } else if (m == "pumtempo") {
        gaitem(w, "miTempoGA");
        enablemoveactions(w);
        // Only an absolute tempo has beats per minute to change.
        Tobjectrecord mark = t;
        // With exactly one object selected the question is put to that object, which need not be
        // the one under the mouse. The menu's other captions still speak of the copy.
        if (session.selectioncount == 1) getselectedobject(score, session, 1, mark);
        show(w, "miChangebeatsperminute", session.selectioncount < 2 && mark.typ == oktempo && mark.tempo.tetyp == 0);
    } else if (m == "pumSymbol") {
        gaitem(w, "miSymGA");
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    }
    // Done after the captions, with a state built at this moment, so that ticks and enabling match
    // the object as it now stands.
    if (QMenu *shown = w.menu(QString::fromLatin1(menu))) applypopuprules(shown, popupstate(score, session));
    w.menuheight = 0;
}

// Writes the edit copy over the focus object and does nothing more: no undo step and no redrawing.
// The caller has to have a Tedit open, as changecurve does.
void putfocuscopy(TMDIChild &w)
{
    Tscore &score = w.score();
    if (Tobjectrecord *o = focusslot(score, w.session())) *o = w.session().inserttemplate;
}

// The common end of the quick commands: the changed edit copy replaces the focus object as one
// undo step. Without a valid focus nothing is stored, though the copy keeps its change.
void storetemplate(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusslot(score, session);
    if (!o) return;
    const uint16_t s = uint16_t(session.focusstave);
    Tedit edit(w.document(), s);
    // Draws the object in the paper colour while the record still holds its old shape and place.
    // After the assignment below the old outline would no longer be known.
    w.showfocusobject(Tink{papercolour, false}, true);
    *o = session.inserttemplate;
    // An accidental that has changed may need a new place among those of its note. This happens
    // before commit, so that one undo takes back both the change and the moves it caused.
    if (o->typ == okaccidental && s >= 1) arrangeaccidentalsoflink(score, s, session.focusobject);
    edit.commit();
}

// Hides the two moves once two or more objects are selected. Whether a visible move can be chosen
// is a separate matter, answered by canmoveup and canmovedown.
void enablemoveactions(TMDIChild &w)
{
    const bool few = w.session().selectioncount < 2;
    for (const char *name : {"acMoveObUp", "acMoveObDn"})
        if (QAction *a = item(w, name)) a->setVisible(few);
}

// At most one object may be selected, and the stave must have another above it on the page; the
// first stave of a page has none to move to.
bool canmoveup(const Tpopupstate &p) { return p.selected <= 1 && p.stavevalid && !p.firstonpage; }
// The same rule downwards, where the last stave of the page is the limit.
bool canmovedown(const Tpopupstate &p) { return p.selected <= 1 && p.stavevalid && !p.lastonpage; }
// From 5 to 7 signs the other spelling has 12 minus that many, which is again 7 to 5. With 4
// sharps it would need 8 flats, more than the menu's key signatures go to.
bool enharmonickey(const Tobjectrecord &keysig) { return std::abs(keysig.keysig.ks) >= 5 && std::abs(keysig.keysig.ks) <= 7; }

// The caption names what choosing the item will do, so an object that is invisible now gets "Make
// visible". The status tip and tool tip follow it, as the action is shared by menus for objects in
// either state.
void setvisibilitycaption(TMDIChild &w, bool invisible)
{
    QAction *a = item(w, "acVisible");
    if (!a) return;
    a->setText(invisible ? QStringLiteral("Make visible") : QStringLiteral("Make invisible"));
    const QString hint = invisible ? QStringLiteral("Select this to make the object visible")
                                   : QStringLiteral("Select this to make the object invisible");
    a->setStatusTip(hint);
    a->setToolTip(hint);
}

// Works in two ways. While a new object is being inserted only the edit copy changes and the page
// is repainted; otherwise the changed copy is stored over the focus object as an undo step.
void setbarlinetype(TMDIChild &w, uint8_t type)
{
    Tobjectrecord &t = w.session().inserttemplate;
    if (w.session().inserting) {
        if (t.typ != okbarline) {
            // The position is set aside and put back around initobjectkind, so that the copy stays
            // where it was when it turns into a barline.
            const int16_t x = t.x;
            const int32_t y = t.y;
            initobjectkind(t, okbarline);
            t.x = x;
            t.y = y;
        }
        t.barline.btyp = type;
        w.repaintpage();
        return;
    }
    // Turning another object into a barline keeps its place and clears bind, which makes it a
    // system barline. One that is a barline already keeps its binding and changes only its type.
    if (t.typ != okbarline) {
        const int16_t x = t.x;
        const int32_t y = t.y;
        initobjectkind(t, okbarline);
        t.x = x;
        t.y = y;
        t.barline.bind = false;
    }
    t.barline.btyp = type;
    storetemplate(w);
}

// Flips bold (0), italic (1) or underline (2). With fewer than two objects selected it acts on the
// focus text, otherwise on each selected text.
void togglefontstyle(TMDIChild &w, int style)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const uint8_t bit = uint8_t(1 << style);
    // A text holds only a number into the score's font table, and other texts may hold the same
    // number. So the font is copied, the bit flipped in the copy and a matching entry found or
    // added; changing the entry in place would restyle those other texts too.
    auto toggle = [bit, &score](Tobjectrecord &o) {
        Tscorefont font = score.scorefonts[o.payload[0]];
        // For underline the bit is 4, so a style of 5 (bold and underlined) becomes 1 (bold), and
        // a second toggle brings back 5.
        font.style ^= bit;
        o.payload[0] = findoraddfont(score, font);
    };
    if (session.selectioncount < 2) {
        Tobjectrecord *o = focusslot(score, session);
        if (!o || !istext(o->typ)) return;
        Tedit edit{w.document(), uint16_t(session.focusstave)};
        w.showfocusobject(Tink{papercolour, false}, true);
        toggle(*o);
        // Only the font number goes into the edit copy, so that a later command storing the copy
        // does not bring back the old font.
        session.inserttemplate.payload[0] = o->payload[0];
        edit.commit();
        return;
    }
    // Every selected text, as one undo step over the staves they lie on.
    uint16_t lo = 0, hi = 0;
    selectionstaverange(session, lo, hi);
    // A first stave beyond the last means that the selection covers no stave, so no edit is
    // opened.
    if (lo > hi) return;
    Tedit edit(w.document(), lo, hi, uorange);
    bool changed = false;
    // Selection entries count from 1, as objects do.
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        const Tselectionentry e = session.selection[size_t(i)];
        // An entry whose stave or object is no longer there is skipped, so a selection that has
        // outlived an edit cannot index past the stave's objects.
        if (e.stave > score.stavecount || !score.staves[e.stave] || e.object < 1 ||
            e.object > lastobject(*score.staves[e.stave]))
            continue;
        Tobjectrecord &o = score.staves[e.stave]->objects[e.object];
        if (!istext(o.typ)) continue;
        // Each text is flipped from its own font, not set to a common value: of one bold and one
        // plain text, the bold one becomes plain and the plain one bold.
        toggle(o);
        changed = true;
    }
    // Commits only when some text was changed, so a selection holding no texts leaves no edit
    // committed.
    if (changed) edit.commit();
}

// Builds the object menus, to be run once per window. First come the missing menus, then their
// rows, then the fixed order from layout, and last the part common to the menus. A second run
// would skip the menus already made, but would add the common items and connect the signals again.
void installpopupcommands(TMDIChild &w)
{
    for (const Tmenurow &own : ownmenus) {
        // A menu that is already registered under the name is kept, not made twice.
        if (w.menu(QString::fromLatin1(own.name))) continue;
        // A submenu is added to its parent, which therefore has to be registered by now. A menu
        // without a parent name is given the window as its owner, and Qt deletes it along with the
        // window.
        QMenu *made = own.parent[0] ? w.menu(QString::fromLatin1(own.parent))->addMenu(QString::fromLatin1(own.caption))
                                    : new QMenu(&w);
        made->setObjectName(QString::fromLatin1(own.name));
        // The action that opens the submenu takes the same name, because applypopuprules finds an
        // item's command row by the action's object name.
        if (own.parent[0]) made->menuAction()->setObjectName(QString::fromLatin1(own.name));
        // Registering lets later lookups by name find the menu, among them those further down in
        // this function.
        w.registermenu(made);
    }
    // Their rows, now that the menus are there.
    for (const Tcommandrow &c : commandrows())
        for (const QString &name : QString::fromLatin1(c.menus).split(QLatin1Char(','), Qt::SkipEmptyParts))
            for (const Tmenurow &own : ownmenus)
                if (name == QLatin1String(own.name)) placerow(w, own.name, c.name);
    // Goes through the table in order, so the order of its entries is the order on screen. Entries
    // for a menu that does not exist are skipped.
    for (const auto &[menu, name] : layout) {
        QMenu *m = w.menu(QString::fromLatin1(menu));
        if (!m) continue;
        // A special-attributes item is instead put before the menu's first action, ahead of
        // whatever is there already. In an empty menu value(0, nullptr) gives null, and
        // insertAction then simply appends.
        if (name[0] == '-') m->addSeparator();
        else if (!isga(name)) placerow(w, menu, name);
        else if (QAction *a = item(w, name)) m->insertAction(m->actions().value(0, nullptr), a);
    }
    // The note menu's items that other tables made.
    for (const char *name : {"acBeam", "acUnbeam", "acReverseStem", "miFlatbeam", "miShowtail"})
        placerow(w, "pumNote", name);
    placerow(w, "pumHairpin", "acUniformHairpins");
    const char *const menus[] = {"pumClef", "pumkeysig", "pumTimeSig", "pumbarline", "pumNote",
                                 "pumaccidental", "pumline", "pumcurve", "pumSymbol", "pumtwiddly",
                                 "pumtext", "pumHairpin", "pumshape", "pumtempo", "pumpatch"};
    // Goes with menus entry by entry: the kind at a place decides whether the menu at the same
    // place gets the move and visibility items. A menu added to one list needs its kind added to
    // the other at the same index.
    const uint8_t kinds[] = {okclef, okkeysig, oktimesig, okbarline, oknote, okaccidental, okline, okcurve,
                             oksymbol, okarpeggiando, oktext, okhairpin, okdrawobject, oktempo, okpatch};
    for (size_t i = 0; i < std::size(menus); ++i) {
        QMenu *m = w.menu(QString::fromLatin1(menus[i]));
        // Sets the common items off from the object's own, and so has to come after all the rows
        // have been placed.
        m->addSeparator();
        if (movable(kinds[i])) {
            // The same action objects are added to menu after menu rather than copied. That is why
            // their captions and visibility are set again whenever a menu opens.
            m->addAction(item(w, "acMoveObUp"));
            m->addAction(item(w, "acMoveObDn"));
        }
        if (hideable(kinds[i])) m->addAction(item(w, "acVisible"));
        for (const char *name : {"acsetGA", "acDelFocusobject", "acFocusGuide", "acProperties"})
            if (QAction *a = item(w, name)) m->addAction(a);
        // The pointer itself is captured, and it leads to a string literal, so it stays valid
        // after the local array menus is gone. Capturing the array by reference would leave the
        // later call with nothing to read.
        const char *menuname = menus[i];
        // Naming the window as the context object ends the connection when the window is
        // destroyed, so the captured reference to it is not used afterwards.
        QObject::connect(m, &QMenu::aboutToShow, &w, [&w, menuname] { objectmenupopup(w, menuname); });
    }
}

// Opens the notation help for the kind of the focus object, and does nothing when there is no
// focus object.
void acFocusGuideExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const Tobjectrecord *o = focusslot(score, session);
    if (!o) return;
    // A rest has a page of its own when it is the first selected object.
    Tobjectrecord first;
    // The tests run from left to right, so first is read only once getselectedobject has filled
    // it. Without a selection even a rest under the mouse opens the note page.
    const bool rest = o->typ == oknote && session.selectioncount >= 1 && getselectedobject(score, session, 1, first) &&
                      first.typ == oknote && first.note.rest;
    showobjecthelp(o->typ, rest);
}

namespace {

// The quick commands: each changes the edit copy, when it is of its kind,
// and stores it back as one undo step.
template <typename F> void changecopy(TMDIChild &w, uint8_t kind, F change)
{
    // With a copy of another kind nothing happens and no undo step is made. The test keeps a
    // change from writing a bar's or a line's fields into a record that holds something else.
    if (w.session().inserttemplate.typ != kind) return;
    change(w.session().inserttemplate);
    storetemplate(w);
}

// True sets the barline independent of the system and false makes it a system barline, as the two
// menu rows do. Only the flag changes; the type is left alone.
void setbarbinding(TMDIChild &w, bool independent)
{
    changecopy(w, okbarline, [independent](Tobjectrecord &t) { t.barline.bind = independent; });
}

// Positive numbers are sharps and negative ones flats, with 0 for C major; the rows pass -7 to 7.
void setkeysignature(TMDIChild &w, int8_t ks)
{
    changecopy(w, okkeysig, [ks](Tobjectrecord &t) { t.keysig.ks = ks; });
}

// Circle 0 and square 1 keep the centre of a rectangle or ellipse they were.
void setroundshape(TMDIChild &w, uint8_t kind)
{
    changecopy(w, okdrawobject, [kind](Tobjectrecord &t) {
        // A box is kept by its corner and extents, a circle or square by its centre and half its
        // size. A rectangle at (100, 50) with extents 40 and 20 has halves 20 and 10, so the
        // centre becomes (120, 60) and the size 10, the smaller half. Between circle and square
        // only the type changes.
        if (t.draw.dtyp == 2 || t.draw.dtyp == 3) {
            const int hx = t.draw.p1x / 2, hy = t.draw.p1y / 2;
            t.x = int16_t(t.x + hx);
            t.y += hy;
            t.draw.p1x = int16_t(std::min(hx, hy));
        }
        t.draw.dtyp = kind;
    });
}

// Rectangle 2 and ellipse 3 span the circle or square they were.
void setboxshape(TMDIChild &w, uint8_t kind)
{
    changecopy(w, okdrawobject, [kind](Tobjectrecord &t) {
        // The reverse step: a circle of 10 at (120, 60) becomes a box with both extents 20 and its
        // corner at (110, 50). Going from a box to a circle and back therefore ends in a box of
        // equal sides, not in the old extents.
        if (t.draw.dtyp <= 1) {
            const int16_t r = t.draw.p1x;
            t.draw.p1x = t.draw.p1y = int16_t(2 * r);
            t.x = int16_t(t.x - r);
            t.y -= r;
        }
        t.draw.dtyp = kind;
    });
}

// Only the thickness changes; the rows offer 0 to 5. A copy that is not a line is left alone by
// changecopy.
void setlinethickness(TMDIChild &w, uint8_t depth)
{
    changecopy(w, okline, [depth](Tobjectrecord &t) { t.line.ldep = depth; });
}

// The hairpin's counterpart to setlinethickness, with 0 to 3 offered by the rows.
void sethairpinthickness(TMDIChild &w, uint8_t depth)
{
    changecopy(w, okhairpin, [depth](Tobjectrecord &t) { t.hairpin.deep = depth; });
}

// The arrows change the object itself; kept as one undo step all the same,
// so that the change is saved and can be taken back.
void togglearrow(TMDIChild &w, bool up)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusslot(score, session);
    if (!o || o->typ != okarpeggiando) return;
    Tedit edit{w.document(), uint16_t(session.focusstave)};
    // The old arrow is drawn over in the paper colour before the flag flips, while the record
    // still describes it.
    w.showfocusobject(Tink{papercolour, false}, true);
    if (up) o->arpeggio.aup = !o->arpeggio.aup;
    else o->arpeggio.adn = !o->arpeggio.adn;
    // The copy follows the object here, the other way round from storetemplate. Left behind, it
    // would put the old arrows back the next time it was stored.
    session.inserttemplate.arpeggio = o->arpeggio;
    edit.commit();
}

// A curve's thickness and style belong to every anchor of the curve.
template <typename F> void changecurve(TMDIChild &w, F change)
{
    // Goes by the live object's kind instead of the copy's, unlike changecopy, and also needs a
    // stave from 1 up.
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusslot(score, session);
    if (!o || o->typ != okcurve || session.focusstave < 1) return;
    const uint16_t s = uint16_t(session.focusstave);
    // The copy is taken afresh, so that change starts from the values the curve has now, and a
    // toggle flips the present style rather than an older one.
    session.inserttemplate = *o;
    change(session.inserttemplate.curve);
    Tedit edit(w.document(), s);
    // Only thickness and style are carried over to the object. They have to be there before
    // propagatecurveshape is called, since that is given the object's number and not the new
    // values.
    o->curve.cdep = session.inserttemplate.curve.cdep;
    o->curve.catt = session.inserttemplate.curve.catt;
    propagatecurveshape(score, s, session.focusobject);
    // The copy came from this same record and has the same two changes, so storing it whole leaves
    // the object with its new thickness and style. It is done before commit to belong to the same
    // undo step.
    putfocuscopy(w);
    edit.commit();
}

// Sets the thickness for the whole curve, whichever of its anchors is the focus; the rows offer 0
// to 5.
void setcurvethickness(TMDIChild &w, uint8_t depth)
{
    changecurve(w, [depth](Tcurvedata &c) { c.cdep = depth; });
}

// Dotted 0, editorial 1 and flat 2 are bits of the curve's style.
void togglecurvestyle(TMDIChild &w, int bit)
{
    // The styles combine: with catt at 1 (dotted), toggling bit 1 gives 3, dotted and editorial,
    // and toggling it again gives 1. The "Normal" row instead sets catt to 0 and so clears all
    // three at once.
    changecurve(w, [bit](Tcurvedata &c) { c.catt ^= uint8_t(1 << bit); });
}

// Predicates over the object under the mouse.
const Tobjectrecord &objectcopy(const Tpopupstate &p) { return p.copy; }

// One row for each item: its name, the menus it stands in, its caption, what it does and, at the
// end, its enabled and ticked rules. Most ticks read the edit copy, whose fields suit the kind of
// object the menu was opened for. Rows with inert do nothing when chosen and serve as headings or
// as a display of the current state.
const Tcommandrow popupitemrows[] = {
    // Every object menu carries it.
    {"acFocusGuide", "", 0, "", "Notation guide", "", false, acFocusGuideExecute, nullptr},
    {"miClefGA", "pumClef", 13000, "", "No special attributes", "", false, inert, nullptr},
    {"miksGA", "pumkeysig", 13010, "", "No special attributes", "", false, inert, nullptr},
    {"miks7", "pumkeysig", 13020, "", "7 sharps", "", true, [](TMDIChild &w) { setkeysignature(w, 7); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == 7; }},
    {"miks6", "pumkeysig", 13030, "", "6 sharps", "", true, [](TMDIChild &w) { setkeysignature(w, 6); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == 6; }},
    {"miks5", "pumkeysig", 13040, "", "5 sharps", "", true, [](TMDIChild &w) { setkeysignature(w, 5); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == 5; }},
    {"miks4", "pumkeysig", 13050, "", "4 sharps", "", true, [](TMDIChild &w) { setkeysignature(w, 4); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == 4; }},
    {"miks3", "pumkeysig", 13060, "", "3 sharps", "", true, [](TMDIChild &w) { setkeysignature(w, 3); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == 3; }},
    {"miks2", "pumkeysig", 13070, "", "2 sharps", "", true, [](TMDIChild &w) { setkeysignature(w, 2); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == 2; }},
    {"miks1", "pumkeysig", 13080, "", "1 sharp", "", true, [](TMDIChild &w) { setkeysignature(w, 1); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == 1; }},
    {"miks0", "pumkeysig", 13090, "", "C major", "", true, [](TMDIChild &w) { setkeysignature(w, 0); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == 0; }},
    {"miksm1", "pumkeysig", 13100, "", "1 flat", "", true, [](TMDIChild &w) { setkeysignature(w, -1); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == -1; }},
    {"miksm2", "pumkeysig", 13110, "", "2 flats", "", true, [](TMDIChild &w) { setkeysignature(w, -2); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == -2; }},
    {"miksm3", "pumkeysig", 13120, "", "3 flats", "", true, [](TMDIChild &w) { setkeysignature(w, -3); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == -3; }},
    {"miksm4", "pumkeysig", 13130, "", "4 flats", "", true, [](TMDIChild &w) { setkeysignature(w, -4); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == -4; }},
    {"miksm5", "pumkeysig", 13140, "", "5 flats", "", true, [](TMDIChild &w) { setkeysignature(w, -5); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == -5; }},
    {"miksm6", "pumkeysig", 13150, "", "6 flats", "", true, [](TMDIChild &w) { setkeysignature(w, -6); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == -6; }},
    {"miksm7", "pumkeysig", 13160, "", "7 flats", "", true, [](TMDIChild &w) { setkeysignature(w, -7); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).keysig.ks == -7; }},

    {"miTimeSigGA", "pumTimeSig", 13200, "", "No special attributes", "", false, inert, nullptr},

    {"miBarlineGA", "pumbarline", 13300, "", "No special attributes", "", false, inert, nullptr},
    {"miBarlinenumberIs", "pumbarline", 13310, "", "Bar number", "", false, inert, nullptr},
    {"miBarNormal", "pumbarline", 13320, "", "Normal", "", true, [](TMDIChild &w) { setbarlinetype(w, 0); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 0; }},
    {"miBarDouble", "pumbarline", 13330, "", "Double", "", true, [](TMDIChild &w) { setbarlinetype(w, 1); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 1; }},
    {"miBarRepeatstart", "pumbarline", 13340, "", "Repeat start", "", true,
     [](TMDIChild &w) { setbarlinetype(w, 2); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 2; }},
    {"miBarRepeatend", "pumbarline", 13350, "", "Repeat end", "", true, [](TMDIChild &w) { setbarlinetype(w, 3); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 3; }},
    {"miBarRepeatboth", "pumbarline", 13360, "", "Repeat both", "", true,
     [](TMDIChild &w) { setbarlinetype(w, 4); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 4; }},
    {"miBarEndsection", "pumbarline", 13370, "", "End section", "", true,
     [](TMDIChild &w) { setbarlinetype(w, 5); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 5; }},
    {"miBarDotted", "pumbarline", 13380, "", "Dotted", "", true, [](TMDIChild &w) { setbarlinetype(w, 6); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 6; }},
    {"miBarDoubledotted", "pumbarline", 13390, "", "Double-dotted", "", true,
     [](TMDIChild &w) { setbarlinetype(w, 7); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 7; }},
    {"miBarHalf", "pumbarline", 13400, "", "Half", "", true, [](TMDIChild &w) { setbarlinetype(w, 8); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).barline.btyp == 8; }},
    {"miIndependent", "pumbarline", 13410, "", "Independent", "", true, [](TMDIChild &w) { setbarbinding(w, true); },
     nullptr, Tundokind::step, [](const Tpopupstate &p) { return p.multistave; },
     [](const Tpopupstate &p) { return bool(objectcopy(p).barline.bind); }},
    {"miSystembarline", "pumbarline", 13420, "", "System barline", "", true,
     [](TMDIChild &w) { setbarbinding(w, false); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return !objectcopy(p).barline.bind; }},

    {"miAccGA", "pumaccidental", 13500, "", "No special attributes", "", false, inert, nullptr},
    {"miAccSmall", "pumaccidental", 13510, "", "Small", "", true,
     [](TMDIChild &w) {
         // Works as a switch: size 1 goes back to 0, and any other size becomes 1.
         changecopy(w, okaccidental, [](Tobjectrecord &t) { t.acc.asz = t.acc.asz == 1 ? 0 : 1; });
     },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).acc.asz == 1; }},
    // A plain accidental again, back beside its note.
    {"miAccNormal", "pumaccidental", 13520, "", "Normal", "", true,
     [](TMDIChild &w) {
         // Tested before changecopy, so choosing "Normal" on an accidental that is normal already
         // makes no undo step and does not shift it by 5 again.
         if (!w.session().inserttemplate.acc.abrk) return;
         changecopy(w, okaccidental, [](Tobjectrecord &t) {
             t.acc.abrk = false;
             t.x = int16_t(t.x + 5);
         });
     },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return !objectcopy(p).acc.abrk; }},

    {"miShapeGA", "pumshape", 13600, "", "No special attributes", "", false, inert, nullptr},
    {"miCircle", "pumshape", 13610, "", "Circle", "", true, [](TMDIChild &w) { setroundshape(w, 0); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).draw.dtyp == 0; }},
    {"miSquare", "pumshape", 13620, "", "Square", "", true, [](TMDIChild &w) { setroundshape(w, 1); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).draw.dtyp == 1; }},
    {"miRectangle", "pumshape", 13630, "", "Rectangle", "", true, [](TMDIChild &w) { setboxshape(w, 2); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).draw.dtyp == 2; }},
    {"miEllipse", "pumshape", 13640, "", "Ellipse", "", true, [](TMDIChild &w) { setboxshape(w, 3); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).draw.dtyp == 3; }},
    {"miShapeWhite", "pumshape", 13650, "", "White", "", true,
     [](TMDIChild &w) {
         // White also makes the shape solid. "Normal" afterwards clears only the white flag, so an
         // outline that was turned white comes back solid.
         changecopy(w, okdrawobject, [](Tobjectrecord &t) {
             t.draw.dwhite = true;
             t.draw.solid = true;
         });
     },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return bool(objectcopy(p).draw.dwhite); }},
    {"miShapeNormal", "pumshape", 13660, "", "Normal", "", true,
     [](TMDIChild &w) { changecopy(w, okdrawobject, [](Tobjectrecord &t) { t.draw.dwhite = false; }); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return !objectcopy(p).draw.dwhite; }},
    {"miShapeSolid", "pumshape", 13670, "", "Solid", "", true,
     [](TMDIChild &w) { changecopy(w, okdrawobject, [](Tobjectrecord &t) { t.draw.solid = true; }); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return bool(objectcopy(p).draw.solid); }},
    {"miShapeOutline", "pumshape", 13680, "", "Outline", "", true,
     [](TMDIChild &w) { changecopy(w, okdrawobject, [](Tobjectrecord &t) { t.draw.solid = false; }); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return !objectcopy(p).draw.solid; }},

    // The line's style items show its style; the line bar's buttons set it.
    {"miLineGA", "pumline", 13700, "", "No special attributes", "", false, inert, nullptr},
    {"miLineNormal", "pumline", 13710, "", "Normal", "", true, inert, nullptr, Tundokind::none, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).line.ltyp == 0; }},
    {"miLineDashed", "pumline", 13720, "", "Dashed", "", true, inert, nullptr, Tundokind::none, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).line.ltyp == 1; }},
    {"miLineWavy", "pumline", 13730, "", "Wavy", "", true, inert, nullptr, Tundokind::none, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).line.ltyp == 2; }},
    {"miLinethick0", "miLinethickness", 13740, "", "0", "", true, [](TMDIChild &w) { setlinethickness(w, 0); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).line.ldep == 0; }},
    {"miLinethick1", "miLinethickness", 13750, "", "1", "", true, [](TMDIChild &w) { setlinethickness(w, 1); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).line.ldep == 1; }},
    {"miLinethick2", "miLinethickness", 13760, "", "2", "", true, [](TMDIChild &w) { setlinethickness(w, 2); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).line.ldep == 2; }},
    {"miLinethick3", "miLinethickness", 13770, "", "3", "", true, [](TMDIChild &w) { setlinethickness(w, 3); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).line.ldep == 3; }},
    {"miLinethick4", "miLinethickness", 13780, "", "4", "", true, [](TMDIChild &w) { setlinethickness(w, 4); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).line.ldep == 4; }},
    {"miLinethick5", "miLinethickness", 13790, "", "5", "", true, [](TMDIChild &w) { setlinethickness(w, 5); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).line.ldep == 5; }},
    {"acLineLegs", "pumline", 13800, "", "Legs and arrows", "", false, [](TMDIChild &w) { acLineLegsExecute(w); },
     nullptr, Tundokind::step},

    {"miCurveGA", "pumcurve", 13900, "", "No special attributes", "", false, inert, nullptr},
    {"miCurveNormal", "pumcurve", 13910, "", "Normal", "", true,
     [](TMDIChild &w) { changecurve(w, [](Tcurvedata &c) { c.catt = 0; }); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).curve.catt == 0; }},
    {"miCurveDotted", "pumcurve", 13920, "", "Dotted", "", true, [](TMDIChild &w) { togglecurvestyle(w, 0); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return bool(objectcopy(p).curve.catt & 1); }},
    {"miCurveEditorial", "pumcurve", 13930, "", "Editorial", "", true, [](TMDIChild &w) { togglecurvestyle(w, 1); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return bool(objectcopy(p).curve.catt & 2); }},
    {"miCurveFlat", "pumcurve", 13940, "", "Flat", "", true, [](TMDIChild &w) { togglecurvestyle(w, 2); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return bool(objectcopy(p).curve.catt & 4); }},
    {"miCurvethick0", "miCurvethickness", 13950, "", "0", "", true, [](TMDIChild &w) { setcurvethickness(w, 0); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).curve.cdep == 0; }},
    {"miCurvethick1", "miCurvethickness", 13960, "", "1", "", true, [](TMDIChild &w) { setcurvethickness(w, 1); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).curve.cdep == 1; }},
    {"miCurvethick2", "miCurvethickness", 13970, "", "2", "", true, [](TMDIChild &w) { setcurvethickness(w, 2); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).curve.cdep == 2; }},
    {"miCurvethick3", "miCurvethickness", 13980, "", "3", "", true, [](TMDIChild &w) { setcurvethickness(w, 3); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).curve.cdep == 3; }},
    {"miCurvethick4", "miCurvethickness", 13990, "", "4", "", true, [](TMDIChild &w) { setcurvethickness(w, 4); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).curve.cdep == 4; }},
    {"miCurvethick5", "miCurvethickness", 14000, "", "5", "", true, [](TMDIChild &w) { setcurvethickness(w, 5); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return objectcopy(p).curve.cdep == 5; }},

    {"miHairpinGA", "pumHairpin", 14100, "", "No special attributes", "", false, inert, nullptr},
    {"miHairpinthick0", "miHairpinthickness", 14110, "", "0", "", true,
     [](TMDIChild &w) { sethairpinthickness(w, 0); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).hairpin.deep == 0; }},
    {"miHairpinthick1", "miHairpinthickness", 14120, "", "1", "", true,
     [](TMDIChild &w) { sethairpinthickness(w, 1); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).hairpin.deep == 1; }},
    {"miHairpinthick2", "miHairpinthickness", 14130, "", "2", "", true,
     [](TMDIChild &w) { sethairpinthickness(w, 2); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).hairpin.deep == 2; }},
    {"miHairpinthick3", "miHairpinthickness", 14140, "", "3", "", true,
     [](TMDIChild &w) { sethairpinthickness(w, 3); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return objectcopy(p).hairpin.deep == 3; }},

    // The arrows are ticked from the object itself.
    {"miArpUp", "pumtwiddly", 14200, "", "Up arrow", "", true, [](TMDIChild &w) { togglearrow(w, true); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.focus && p.focus->arpeggio.aup; }},
    {"miArpDown", "pumtwiddly", 14210, "", "Down arrow", "", true, [](TMDIChild &w) { togglearrow(w, false); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.focus && p.focus->arpeggio.adn; }},

    {"miTextGA", "pumtext", 14300, "", "No special attributes", "", false, inert, nullptr},
    {"mitexttype", "pumtext", 14310, "", "Text type", "", false, inert, nullptr},
    {"miBold", "pumtext", 14320, "", "Bold", "", true, [](TMDIChild &w) { togglefontstyle(w, 0); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.textstyle[0] == 1; }},
    {"miItalic", "pumtext", 14330, "", "Italic", "", true, [](TMDIChild &w) { togglefontstyle(w, 1); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.textstyle[1] == 1; }},
    {"miUnderline", "pumtext", 14340, "", "Underline", "", true, [](TMDIChild &w) { togglefontstyle(w, 2); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.textstyle[2] == 1; }},

    {"miSymGA", "pumSymbol", 14400, "", "No special attributes", "", false, inert, nullptr},
    {"miTempoGA", "pumtempo", 14410, "", "No special attributes", "", false, inert, nullptr},
    {"miNoteGA", "pumNote", 14420, "", "No special attributes", "", false, inert, nullptr},
};

} // namespace

// A view of the table, not a copy; the table is static, so the span stays valid as long as the
// program runs.
std::span<const Tcommandrow> popupcommandrows() { return popupitemrows; }
// The same table installpopupcommands builds from, so a menu added there is both listed here and
// made.
std::span<const Tmenurow> objectmenumenus() { return ownmenus; }

} // namespace sv
