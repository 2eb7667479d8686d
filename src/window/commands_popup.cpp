#include "window/commands_popup.h"

#include "documents/fonttable.h"
#include "layout/emptystaves.h"
#include "layout/enharmonickeys.h"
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
#include "operations/notepitches.h"
#include "operations/scoreservices.h"
#include "operations/textattributes.h"
#include "render/editmarks.h"
#include "services/library1.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "window/attributeedits_lines.h"
#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <functional>
#include <string>

namespace sv {

namespace {

// One item of an object menu: the menu (or submenu) it sits in, its name,
// caption and Tag.
struct Titemdef {
    const char *menu;
    const char *name;
    const char *caption;
    int tag;
};

constexpr int gatag = 999;

// Submenus of the object menus: parent, name, caption.
const char *const submenus[][3] = {
    {"pumline", "miLinethickness", "Line thickness"},
    {"pumcurve", "miCurvethickness", "Thickness"},
    {"pumHairpin", "miHairpinthickness", "Thickness"},
    {"pumNote", "miEnharmonicChangeNote1", "Enharmonic change"},
};

const Titemdef items[] = {
    {"pumClef", "miClefGA", "", gatag},
    {"pumClef", "miTrebleclef", "Treble", 0},
    {"pumClef", "miBassclef", "Bass", 1},
    {"pumClef", "miAltoclef", "Alto", 2},
    {"pumClef", "miTenorclef", "Tenor", 3},
    {"pumClef", "-", "", 0},
    {"pumClef", "miNormalclef", "Normal size", 0},
    {"pumClef", "miSmallclef", "Small", 1},
    {"pumClef", "-", "", 0},
    {"pumClef", "miNooctaveclef", "No octave sign", 0},
    {"pumClef", "miOctavedownclef", "With octave down sign", 1},
    {"pumClef", "miOctaveupclef", "With octave up sign", 2},

    {"pumkeysig", "miksGA", "", gatag},
    {"pumkeysig", "miks7", "7 sharps", 7},
    {"pumkeysig", "miks6", "6 sharps", 6},
    {"pumkeysig", "miks5", "5 sharps", 5},
    {"pumkeysig", "miks4", "4 sharps", 4},
    {"pumkeysig", "miks3", "3 sharps", 3},
    {"pumkeysig", "miks2", "2 sharps", 2},
    {"pumkeysig", "miks1", "1 sharp", 1},
    {"pumkeysig", "miks0", "C major", 0},
    {"pumkeysig", "miksm1", "1 flat", -1},
    {"pumkeysig", "miksm2", "2 flats", -2},
    {"pumkeysig", "miksm3", "3 flats", -3},
    {"pumkeysig", "miksm4", "4 flats", -4},
    {"pumkeysig", "miksm5", "5 flats", -5},
    {"pumkeysig", "miksm6", "6 flats", -6},
    {"pumkeysig", "miksm7", "7 flats", -7},
    {"pumkeysig", "-", "", 0},
    {"pumkeysig", "miksEnharmonicChange", "Enharmonic Change", 0},

    {"pumTimeSig", "miTimeSigGA", "", gatag},

    {"pumbarline", "miBarlineGA", "", gatag},
    {"pumbarline", "miBarlinenumberIs", "", 0},
    {"pumbarline", "-", "", 0},
    {"pumbarline", "miBarNormal", "Normal", 0},
    {"pumbarline", "miBarDouble", "Double", 1},
    {"pumbarline", "miBarRepeatstart", "Repeat start", 2},
    {"pumbarline", "miBarRepeatend", "Repeat end", 3},
    {"pumbarline", "miBarRepeatboth", "Repeat both", 4},
    {"pumbarline", "miBarEndsection", "End section", 5},
    {"pumbarline", "miBarDotted", "Dotted", 6},
    {"pumbarline", "miBarDoubledotted", "Double-dotted", 7},
    {"pumbarline", "miBarHalf", "Half", 8},
    {"pumbarline", "-", "", 0},
    {"pumbarline", "miIndependent", "Independent", 1},
    {"pumbarline", "miSystembarline", "System barline", 0},

    {"pumaccidental", "miAccGA", "", gatag},
    {"pumaccidental", "miDoublesharp", "Double sharp", 2},
    {"pumaccidental", "miSharp", "Sharp", 1},
    {"pumaccidental", "miNatural", "Natural", 0},
    {"pumaccidental", "miFlat", "Flat", -1},
    {"pumaccidental", "miDoubleflat", "Double flat", -2},
    {"pumaccidental", "miAccQuarterflat", "Quarter flat", -3},
    {"pumaccidental", "miAccQuartersharp", "Quarter sharp", 3},
    {"pumaccidental", "miAccThreequarterflat", "Three-quarter flat", -4},
    {"pumaccidental", "miAccThreequartersharp", "Three-quarter sharp", 4},
    {"pumaccidental", "-", "", 0},
    {"pumaccidental", "miAccSmall", "Small", 1},
    {"pumaccidental", "miAccNormal", "Normal", 0},
    {"pumaccidental", "miCourtesy", "Courtesy", 1},

    {"pumshape", "miShapeGA", "", gatag},
    {"pumshape", "miCircle", "Circle", 0},
    {"pumshape", "miSquare", "Square", 1},
    {"pumshape", "miRectangle", "Rectangle", 2},
    {"pumshape", "miEllipse", "Ellipse", 3},
    {"pumshape", "-", "", 0},
    {"pumshape", "miShapeWhite", "White", 1},
    {"pumshape", "miShapeNormal", "Normal", 0},
    {"pumshape", "-", "", 0},
    {"pumshape", "miShapeSolid", "Solid", 1},
    {"pumshape", "miShapeOutline", "Outline", 0},

    {"pumline", "miLineGA", "", gatag},
    {"pumline", "miLineNormal", "Normal", 0},
    {"pumline", "miLineDashed", "Dashed", 1},
    {"pumline", "miLineWavy", "Wavy", 2},
    {"miLinethickness", "miLinethick0", "0", 0},
    {"miLinethickness", "miLinethick1", "1", 1},
    {"miLinethickness", "miLinethick2", "2", 2},
    {"miLinethickness", "miLinethick3", "3", 3},
    {"miLinethickness", "miLinethick4", "4", 4},
    {"miLinethickness", "miLinethick5", "5", 5},
    {"pumline", "acLineLegs", "Legs and arrows", 0},

    {"pumcurve", "miCurveGA", "", gatag},
    {"pumcurve", "miCurveNormal", "Normal", 0},
    {"pumcurve", "miCurveDotted", "Dotted", 0},
    {"pumcurve", "miCurveEditorial", "Editorial", 1},
    {"pumcurve", "miCurveFlat", "Flat", 2},
    {"miCurvethickness", "miCurvethick0", "0", 0},
    {"miCurvethickness", "miCurvethick1", "1", 1},
    {"miCurvethickness", "miCurvethick2", "2", 2},
    {"miCurvethickness", "miCurvethick3", "3", 3},
    {"miCurvethickness", "miCurvethick4", "4", 4},
    {"miCurvethickness", "miCurvethick5", "5", 5},

    {"pumHairpin", "miHairpinGA", "", gatag},
    {"miHairpinthickness", "miHairpinthick0", "0", 0},
    {"miHairpinthickness", "miHairpinthick1", "1", 1},
    {"miHairpinthickness", "miHairpinthick2", "2", 2},
    {"miHairpinthickness", "miHairpinthick3", "3", 3},

    {"pumtwiddly", "miArpUp", "Up arrow", 0},
    {"pumtwiddly", "miArpDown", "Down arrow", 0},

    {"pumtext", "miTextGA", "", gatag},
    {"pumtext", "mitexttype", "", 0},
    {"pumtext", "-", "", 0},
    {"pumtext", "miBold", "Bold", 0},
    {"pumtext", "miItalic", "Italic", 1},
    {"pumtext", "miUnderline", "Underline", 2},

    {"pumSymbol", "miSymGA", "", gatag},

    {"pumpatch", "mipatchname", "", 0},

    {"pumtempo", "miTempoGA", "", gatag},

    {"pumNote", "miNoteGA", "", gatag},
    {"miEnharmonicChangeNote1", "miEH1", "", 1},
    {"miEnharmonicChangeNote1", "miEH2", "", 2},
};

// Kinds with a pop-up whose objects can be hidden, and those that move.
bool hideable(uint8_t kind) { return kind != okhairpin && kind != okarpeggiando; }
bool movable(uint8_t kind)
{
    switch (kind) {
    case okline:
    case okcurve:
    case oksymbol:
    case oktext:
    case okfulltext:
    case okhairpin:
    case okdrawobject:
    case oktempo: return true;
    default: return false;
    }
}

const char *deletecaption(uint8_t kind)
{
    switch (kind) {
    case okclef: return "Delete clef";
    case okkeysig: return "Delete key signature";
    case oktimesig: return "Delete time signature";
    case okbarline: return "Delete barline";
    case oknote: return "Delete note";
    case okaccidental: return "Delete accidental";
    case okline: return "Delete line";
    case okcurve: return "Delete curve";
    case oksymbol: return "Delete symbol";
    case okarpeggiando: return "Delete arpeggiando";
    case okhairpin: return "Delete hairpin";
    case okdrawobject: return "Delete shape";
    case oktempo: return "Delete tempo mark";
    case okpatch: return "Delete patch change";
    default: return "Delete text";
    }
}

QAction *item(TMDIChild &w, const char *name) { return w.action(QString::fromLatin1(name)); }

void check(TMDIChild &w, const char *name, bool on)
{
    if (QAction *a = item(w, name)) a->setChecked(on);
}

void show(TMDIChild &w, const char *name, bool on)
{
    if (QAction *a = item(w, name)) a->setVisible(on);
}

// Ticks the items of menu whose Tag is value, among the items named.
void tickbytag(TMDIChild &w, std::initializer_list<const char *> names, int value)
{
    for (const char *name : names)
        if (QAction *a = item(w, name)) a->setChecked(a->data().toInt() == value);
}

bool istext(uint8_t kind)
{
    return kind == oktext || kind == okheadertext || kind == okfootertext || kind == okfulltext;
}

Tobjectrecord *focusslot()
{
    if (focusstave < 0 || focusstave > stavecount || !staves[focusstave]) return nullptr;
    if (focusobject < 1 || focusobject > lastobject(*staves[focusstave])) return nullptr;
    return &staves[focusstave]->objects[focusobject];
}

uint8_t textstyle(const Tobjectrecord &o) { return scorefonts[o.payload[0]].style; }

// 1 every text has the style, 0 none, -1 they differ (or no text).
int selectionstyle(uint8_t bit)
{
    int have = 0, texts = 0;
    for (int32_t i = 1; i <= selectioncount; ++i) {
        Tobjectrecord o;
        if (!getselectedobject(i, o) || !istext(o.typ)) continue;
        ++texts;
        if (textstyle(o) & bit) ++have;
    }
    if (texts == 0 || (have > 0 && have < texts)) return -1;
    return have == texts ? 1 : 0;
}

const char *const functionnames[16] = {"Not allocated", "Lyrics",       "Title",          "Author/Composer",
                                       "Tempo word",    "Tempo value",  "Tempo change",   "Footnotes",
                                       "Chord name",    "Copyright mark", "Dynamics",     "Music Flow",
                                       "No change",     "Rubric",       "Repeat num",     "TAB note"};
const char *const alignnames[4] = {"Left", "Centre", "Right", "No change"};

std::string textofcopy(const Tobjectrecord &t)
{
    return t.typ == okfulltext ? std::string(t.ftext.fstr) : std::string(t.text.text);
}

void textpopup(TMDIChild &w, const Tobjectrecord &t)
{
    const char *const names[3] = {"miBold", "miItalic", "miUnderline"};
    for (int i = 0; i < 3; ++i) {
        const uint8_t bit = uint8_t(1 << i);
        QAction *a = item(w, names[i]);
        if (selectioncount > 0) {
            const int state = selectionstyle(bit);
            a->setVisible(state >= 0);
            a->setChecked(state == 1);
        } else {
            a->setVisible(true);
            a->setChecked(textstyle(t) & bit);
        }
    }
    const uint8_t function = std::min<uint8_t>(t.ttyp, 15);
    std::string caption = std::string("Text type ") + functionnames[function] + ": Align " +
                          alignnames[std::min<uint8_t>(t.tal, 3)];
    if (function == 4) caption += " (" + inttoshortstr(tempowordvalue(textofcopy(t))) + ")";
    item(w, "mitexttype")->setText(QString::fromStdString(caption));
}

void notepopup(TMDIChild &w, Tobjectrecord &t)
{
    const Tnotedata &n = t.note;
    const Tstaverecord *r = isstave(uint16_t(focusstave)) ? staves[focusstave].get() : nullptr;
    const bool perc = r && r->stype == 1;
    QAction *info = item(w, "minoteInfo");
    info->setVisible(true);
    if (perc) {
        const uint8_t sound = r->percmap[std::min<uint8_t>(n.head, 15)][std::clamp(n.p + 5, 0, 12)];
        info->setText(sound ? QString::fromStdString(drumsoundname(sound) + ": select to hear")
                            : QStringLiteral("No percussion allocated"));
    } else if (r) {
        if (n.m == 0) {
            computestavepitches(uint16_t(focusstave), false);
            if (Tobjectrecord *o = focusslot()) t.note.m = o->note.m;
        }
        const Tclefdata clef = clefat(uint16_t(focusstave), t.x);
        info->setText(QStringLiteral("Note name: %1, midi pitch: %2")
                          .arg(QChar::fromLatin1(noteletter(clef.clef, n.p)))
                          .arg(QString::fromStdString(numberwithfraction(t.note.m))));
    }
    const bool headperc = n.head == 1 || (n.head >= 8 && n.head <= 11);
    show(w, "miChangepercmap", perc || headperc);
    if (QAction *astext = item(w, "miAddastext")) {
        bool drum = false;
        astext->setText(QString::fromStdString(drumnamecaption(uint16_t(focusstave), focusobject, drum)));
        astext->setVisible(drum);
    }
    const bool note = !n.rest;
    show(w, "acReverseStem", note);
    show(w, "miFlatbeam", note);
    show(w, "miShowtail", debugoption('?'));
    check(w, "miShowtail", n.showtail);
    show(w, "acBeam", note && n.showtail);
    show(w, "acUnbeam", note && n.showtail);
    if (QAction *a = item(w, "acBeam")) a->setEnabled(note && n.d > 3 && n.b_lf == 0);
    if (QAction *a = item(w, "acUnbeam")) a->setEnabled(note && n.d > 3 && n.b_lf > 0);
    if (QAction *a = item(w, "acReverseStem")) a->setEnabled(note && n.s <= 1);
    if (QAction *a = item(w, "miFlatbeam")) {
        const bool on = note && n.d > 3 && (n.b_lf > 0 || n.b_rt > 0);
        a->setEnabled(on);
        a->setChecked(on && n.flatb);
    }
    // Enharmonic spellings of the note.
    std::string alternatives;
    if (r && note && !perc) enharmonicchange(uint16_t(focusstave), focusobject, false, alternatives);
    const size_t comma = alternatives.find(',');
    const std::string first = alternatives.substr(0, comma);
    const std::string second = comma == std::string::npos ? std::string() : alternatives.substr(comma + 1);
    auto caption = [&](const char *name, const std::string &alt) {
        QAction *a = item(w, name);
        a->setVisible(!alt.empty());
        if (alt.empty()) return;
        const std::string sign = alt.substr(1);
        const char *word = sign == "#" ? " sharp" : sign == "b" ? " flat" : sign == "x" ? " double sharp"
                                                   : sign == "bb"                      ? " double flat"
                                                                                       : "";
        a->setText(QString::fromStdString(alt.substr(0, 1) + word));
    };
    caption("miEH1", first);
    caption("miEH2", second);
    w.menu(QStringLiteral("miEnharmonicChangeNote1"))->menuAction()->setVisible(!first.empty());
    setvisibilitycaption(w, t.gaset & gainvisible);
}

// Captions the Tag-999 item of a menu with the copy's special attributes.
void gaitem(TMDIChild &w, const char *name)
{
    if (QAction *a = item(w, name)) a->setText(QString::fromStdString(describespecialattributes(inserttemplate)));
}

} // namespace

const char *objectmenuname(uint8_t kind)
{
    switch (kind) {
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
    default: return "";
    }
}

bool popupobjectmenu(TMDIChild &w, QPoint at, uint16_t s, int k)
{
    if (s > stavecount || !staves[s] || k < 1 || k > lastobject(*staves[s])) return false;
    const Tobjectrecord &o = staves[s]->objects[k];
    QMenu *m = w.menu(QString::fromLatin1(objectmenuname(o.typ)));
    if (!m) return false;
    editobject = k;
    inserttemplate = o;
    focusstave = s;
    focusobject = k;
    if (QAction *del = item(w, "acDelFocusobject")) del->setText(QString::fromLatin1(deletecaption(o.typ)));
    if (o.typ == oksymbol) {
        QAction *mbr = item(w, "miMultibarrestvalue");
        mbr->setVisible(o.sy == 137);
        mbr->setText(language == 0 ? QStringLiteral("Change multi-bar rest value")
                                   : QStringLiteral("Change multi-measure rest value"));
        enablemoveactions(w);
    }
    if (o.typ == okpatch)
        item(w, "mipatchname")->setText(QString::fromStdString(instrumentnametext(o.patch.cpatch1)));
    m->popup(at);
    return true;
}

void objectmenupopup(TMDIChild &w, const char *menu)
{
    Tobjectrecord &t = inserttemplate;
    const std::string m = menu;
    const bool invisible = t.gaset & gainvisible;
    if (m == "pumClef") {
        gaitem(w, "miClefGA");
        tickbytag(w, {"miTrebleclef", "miBassclef", "miAltoclef", "miTenorclef"}, t.clef.clef);
        check(w, "miSmallclef", t.clef.csize == 1);
        check(w, "miNormalclef", t.clef.csize != 1);
        check(w, "miNooctaveclef", !t.clef.up8 && !t.clef.dn8);
        check(w, "miOctavedownclef", t.clef.dn8);
        check(w, "miOctaveupclef", t.clef.up8);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumkeysig") {
        gaitem(w, "miksGA");
        tickbytag(w, {"miks7", "miks6", "miks5", "miks4", "miks3", "miks2", "miks1", "miks0", "miksm1", "miksm2",
                      "miksm3", "miksm4", "miksm5", "miksm6", "miksm7"},
                  t.keysig.ks);
        QAction *eh = item(w, "miksEnharmonicChange");
        const int ks = t.keysig.ks;
        const int other = ks > 0 ? ks - 12 : ks + 12;
        const bool on = std::abs(ks) >= 5 && std::abs(ks) <= 7;
        eh->setEnabled(on);
        eh->setText(on ? QStringLiteral("Enharmonic change to %1 %2")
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
        number->setText(QString::fromStdString(fillslots(
            "%s number is %d %s",
            {termbarcap(), inttoshortstr(t.barline.bn), t.barline.fbn > 0 ? std::string("(forced)") : ""})));
        tickbytag(w, {"miBarNormal", "miBarDouble", "miBarRepeatstart", "miBarRepeatend", "miBarRepeatboth",
                      "miBarEndsection", "miBarDotted", "miBarDoubledotted", "miBarHalf"},
                  t.barline.btyp);
        check(w, "miIndependent", t.barline.bind);
        check(w, "miSystembarline", !t.barline.bind);
        item(w, "miIndependent")->setEnabled(ismultistavesystem(currentstave));
        setvisibilitycaption(w, invisible);
    } else if (m == "pumaccidental") {
        gaitem(w, "miAccGA");
        const bool quarter = scoreoptions.quartertones;
        for (const char *name :
             {"miAccQuarterflat", "miAccQuartersharp", "miAccThreequarterflat", "miAccThreequartersharp"})
            show(w, name, quarter);
        tickbytag(w, {"miDoublesharp", "miSharp", "miNatural", "miFlat", "miDoubleflat", "miAccQuarterflat",
                      "miAccQuartersharp", "miAccThreequarterflat", "miAccThreequartersharp"},
                  t.acc.atyp);
        check(w, "miAccSmall", t.acc.asz == 1);
        check(w, "miAccNormal", !t.acc.abrk);
        check(w, "miCourtesy", t.acc.abrk);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumshape") {
        gaitem(w, "miShapeGA");
        tickbytag(w, {"miCircle", "miSquare", "miRectangle", "miEllipse"}, t.draw.dtyp);
        check(w, "miShapeWhite", t.draw.dwhite);
        check(w, "miShapeNormal", !t.draw.dwhite);
        check(w, "miShapeSolid", t.draw.solid);
        check(w, "miShapeOutline", !t.draw.solid);
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumline") {
        gaitem(w, "miLineGA");
        tickbytag(w, {"miLineNormal", "miLineDashed", "miLineWavy"}, t.line.ltyp);
        tickbytag(w, {"miLinethick0", "miLinethick1", "miLinethick2", "miLinethick3", "miLinethick4", "miLinethick5"},
                  t.line.ldep);
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumcurve") {
        gaitem(w, "miCurveGA");
        check(w, "miCurveNormal", t.curve.catt == 0);
        check(w, "miCurveDotted", t.curve.catt & 1);
        check(w, "miCurveEditorial", t.curve.catt & 2);
        check(w, "miCurveFlat", t.curve.catt & 4);
        tickbytag(w, {"miCurvethick0", "miCurvethick1", "miCurvethick2", "miCurvethick3", "miCurvethick4",
                      "miCurvethick5"},
                  t.curve.cdep);
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    } else if (m == "pumHairpin") {
        gaitem(w, "miHairpinGA");
        tickbytag(w, {"miHairpinthick0", "miHairpinthick1", "miHairpinthick2", "miHairpinthick3"}, t.hairpin.deep);
        enablemoveactions(w);
    } else if (m == "pumtwiddly") {
        if (const Tobjectrecord *o = focusslot()) {
            check(w, "miArpUp", o->arpeggio.aup);
            check(w, "miArpDown", o->arpeggio.adn);
        }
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
        if (selectioncount == 1) getselectedobject(1, mark);
        show(w, "miChangebeatsperminute", selectioncount < 2 && mark.typ == oktempo && mark.tempo.tetyp == 0);
    } else if (m == "pumSymbol") {
        gaitem(w, "miSymGA");
        enablemoveactions(w);
        setvisibilitycaption(w, invisible);
    }
    w.menuheight = 0;
}

void putfocuscopy(TMDIChild &)
{
    if (Tobjectrecord *o = focusslot()) *o = inserttemplate;
}

void storetemplate(TMDIChild &w)
{
    Tobjectrecord *o = focusslot();
    if (!o) return;
    const uint16_t s = uint16_t(focusstave);
    Tedit edit(s);
    w.showfocusobject(papercolour, true, false);
    *o = inserttemplate;
    if (o->typ == okaccidental && s >= 1) arrangeaccidentalsoflink(s, focusobject);
    edit.commit();
}

void enablemoveactions(TMDIChild &w)
{
    QAction *up = item(w, "acMoveObUp"), *down = item(w, "acMoveObDn");
    if (!up || !down) return;
    const bool few = selectioncount < 2;
    up->setVisible(few);
    down->setVisible(few);
    const bool one = selectioncount <= 1;
    const uint16_t s = uint16_t(std::max(focusstave, 0));
    up->setEnabled(one && isstave(s) && !isfirstonpage(s));
    down->setEnabled(one && isstave(s) && !islastonpage(s));
}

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

void setbarlinetype(TMDIChild &w, uint8_t type)
{
    Tobjectrecord &t = inserttemplate;
    if (inserting) {
        if (t.typ != okbarline) {
            const int16_t x = t.x;
            const int32_t y = t.y;
            initobjectkind(t, okbarline);
            t.x = x;
            t.y = y;
        }
        t.barline.btyp = type;
        mirrorpending();
        w.repaintpage();
        return;
    }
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

void togglefontstyle(TMDIChild &w, int style)
{
    const uint8_t bit = uint8_t(1 << style);
    auto toggle = [bit](Tobjectrecord &o) {
        Tscorefont font = scorefonts[o.payload[0]];
        font.style ^= bit;
        o.payload[0] = findoraddfont(font);
    };
    if (selectioncount < 2) {
        Tobjectrecord *o = focusslot();
        if (!o || !istext(o->typ)) return;
        Tedit edit{uint16_t(focusstave)};
        w.showfocusobject(papercolour, true, false);
        toggle(*o);
        inserttemplate.payload[0] = o->payload[0];
        edit.commit();
        return;
    }
    // Every selected text, as one undo step over the staves they lie on.
    uint16_t lo = 0, hi = 0;
    selectionstaverange(lo, hi);
    if (lo > hi) return;
    Tedit edit(lo, hi, uorange);
    bool changed = false;
    for (int32_t i = 1; i <= selectioncount; ++i) {
        const Tselectionentry e = selection[size_t(i)];
        if (e.stave > stavecount || !staves[e.stave] || e.object < 1 || e.object > lastobject(*staves[e.stave]))
            continue;
        Tobjectrecord &o = staves[e.stave]->objects[e.object];
        if (!istext(o.typ)) continue;
        toggle(o);
        changed = true;
    }
    if (changed) edit.commit();
}

void installpopupcommands(TMDIChild &w)
{
    if (!w.menu(QStringLiteral("pumpatch"))) {
        auto *patch = new QMenu(&w);
        patch->setObjectName(QStringLiteral("pumpatch"));
        w.registermenu(patch);
    }
    for (const auto &sub : submenus) {
        QMenu *parent = w.menu(QString::fromLatin1(sub[0]));
        QMenu *made = parent->addMenu(QString::fromLatin1(sub[2]));
        made->setObjectName(QString::fromLatin1(sub[1]));
        made->menuAction()->setObjectName(QString::fromLatin1(sub[1]));
        w.registermenu(made);
    }
    // The commands every object menu carries, made here when the window's
    // tables have not made them.
    for (const auto &[name, caption] : {std::pair{"acVisible", "Make invisible"},
                                       std::pair{"acFocusGuide", "Notation guide"}}) {
        if (item(w, name)) continue;
        auto *a = new QAction(QString::fromLatin1(caption), &w);
        a->setObjectName(QString::fromLatin1(name));
        w.addAction(a);
    }
    for (const Titemdef &d : items) {
        QMenu *m = w.menu(QString::fromLatin1(d.menu));
        if (!m) continue;
        if (d.name[0] == '-') {
            m->addSeparator();
            continue;
        }
        auto *a = new QAction(QString::fromLatin1(d.caption), &w);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setData(d.tag);
        a->setCheckable(d.tag != gatag && std::string(d.name) != "mitexttype" &&
                        std::string(d.name) != "miBarlinenumberIs" && std::string(d.name) != "mipatchname" &&
                        std::string(d.name) != "acLineLegs" && std::string(d.name).rfind("miEH", 0) != 0 &&
                        std::string(d.name) != "miksEnharmonicChange");
        w.addAction(a);
        // The special attributes head the menu.
        if (d.tag == gatag) m->insertAction(m->actions().value(0, nullptr), a);
        else m->addAction(a);
    }
    // The note menu's items that other tables made.
    QMenu *note = w.menu(QStringLiteral("pumNote"));
    for (const char *name : {"acBeam", "acUnbeam", "acReverseStem", "miFlatbeam", "miShowtail"})
        if (QAction *a = item(w, name)) note->addAction(a);
    if (QAction *a = item(w, "acUniformHairpins")) w.menu(QStringLiteral("pumHairpin"))->addAction(a);
    const char *const menus[] = {"pumClef", "pumkeysig", "pumTimeSig", "pumbarline", "pumNote",
                                 "pumaccidental", "pumline", "pumcurve", "pumSymbol", "pumtwiddly",
                                 "pumtext", "pumHairpin", "pumshape", "pumtempo", "pumpatch"};
    const uint8_t kinds[] = {okclef, okkeysig, oktimesig, okbarline, oknote, okaccidental, okline, okcurve,
                             oksymbol, okarpeggiando, oktext, okhairpin, okdrawobject, oktempo, okpatch};
    for (size_t i = 0; i < std::size(menus); ++i) {
        QMenu *m = w.menu(QString::fromLatin1(menus[i]));
        m->addSeparator();
        if (movable(kinds[i])) {
            m->addAction(item(w, "acMoveObUp"));
            m->addAction(item(w, "acMoveObDn"));
        }
        if (hideable(kinds[i])) m->addAction(item(w, "acVisible"));
        for (const char *name : {"acsetGA", "acDelFocusobject", "acFocusGuide", "acProperties"})
            if (QAction *a = item(w, name)) m->addAction(a);
        const char *menuname = menus[i];
        QObject::connect(m, &QMenu::aboutToShow, &w, [&w, menuname] { objectmenupopup(w, menuname); });
    }

    auto on = [&w](const char *name, auto handler) {
        if (QAction *a = item(w, name)) QObject::connect(a, &QAction::triggered, &w, [&w, a, handler] { handler(w, a); });
    };
    auto copyof = [](uint8_t kind) { return inserttemplate.typ == kind; };
    for (const char *name : {"miBarNormal", "miBarDouble", "miBarRepeatstart", "miBarRepeatend", "miBarRepeatboth",
                             "miBarEndsection", "miBarDotted", "miBarDoubledotted", "miBarHalf"})
        on(name, [](TMDIChild &w, QAction *a) { setbarlinetype(w, uint8_t(a->data().toInt())); });
    for (const char *name : {"miIndependent", "miSystembarline"})
        on(name, [copyof](TMDIChild &w, QAction *a) {
            if (!copyof(okbarline)) return;
            inserttemplate.barline.bind = a->data().toInt() == 1;
            storetemplate(w);
        });
    for (const char *name : {"miks7", "miks6", "miks5", "miks4", "miks3", "miks2", "miks1", "miks0", "miksm1",
                             "miksm2", "miksm3", "miksm4", "miksm5", "miksm6", "miksm7"})
        on(name, [copyof](TMDIChild &w, QAction *a) {
            if (!copyof(okkeysig)) return;
            inserttemplate.keysig.ks = int8_t(a->data().toInt());
            storetemplate(w);
        });
    on("miAccSmall", [copyof](TMDIChild &w, QAction *) {
        if (!copyof(okaccidental)) return;
        inserttemplate.acc.asz = inserttemplate.acc.asz == 1 ? 0 : 1;
        storetemplate(w);
    });
    for (const char *name : {"miSquare", "miCircle"})
        on(name, [copyof](TMDIChild &w, QAction *a) {
            if (!copyof(okdrawobject)) return;
            Tobjectrecord &t = inserttemplate;
            if (t.draw.dtyp == 2 || t.draw.dtyp == 3) {
                const int hx = t.draw.p1x / 2, hy = t.draw.p1y / 2;
                t.x = int16_t(t.x + hx);
                t.y += hy;
                t.draw.p1x = int16_t(std::min(hx, hy));
            }
            t.draw.dtyp = uint8_t(a->data().toInt());
            storetemplate(w);
        });
    for (const char *name : {"miRectangle", "miEllipse"})
        on(name, [copyof](TMDIChild &w, QAction *a) {
            if (!copyof(okdrawobject)) return;
            Tobjectrecord &t = inserttemplate;
            if (t.draw.dtyp <= 1) {
                const int16_t r = t.draw.p1x;
                t.draw.p1x = t.draw.p1y = int16_t(2 * r);
                t.x = int16_t(t.x - r);
                t.y -= r;
            }
            t.draw.dtyp = uint8_t(a->data().toInt());
            storetemplate(w);
        });
    on("miShapeOutline", [copyof](TMDIChild &w, QAction *) {
        if (!copyof(okdrawobject)) return;
        inserttemplate.draw.solid = false;
        storetemplate(w);
    });
    on("miShapeSolid", [copyof](TMDIChild &w, QAction *) {
        if (!copyof(okdrawobject)) return;
        inserttemplate.draw.solid = true;
        storetemplate(w);
    });
    on("miShapeWhite", [copyof](TMDIChild &w, QAction *) {
        if (!copyof(okdrawobject)) return;
        inserttemplate.draw.dwhite = true;
        inserttemplate.draw.solid = true;
        storetemplate(w);
    });
    on("miShapeNormal", [copyof](TMDIChild &w, QAction *) {
        if (!copyof(okdrawobject)) return;
        inserttemplate.draw.dwhite = false;
        storetemplate(w);
    });
    for (const char *name : {"miLinethick0", "miLinethick1", "miLinethick2", "miLinethick3", "miLinethick4",
                             "miLinethick5"})
        on(name, [copyof](TMDIChild &w, QAction *a) {
            if (!copyof(okline)) return;
            inserttemplate.line.ldep = uint8_t(a->data().toInt());
            storetemplate(w);
        });
    for (const char *name : {"miHairpinthick0", "miHairpinthick1", "miHairpinthick2", "miHairpinthick3"})
        on(name, [copyof](TMDIChild &w, QAction *a) {
            if (!copyof(okhairpin)) return;
            inserttemplate.hairpin.deep = uint8_t(a->data().toInt());
            storetemplate(w);
        });
    // The arrows change the object itself; kept as one undo step all the
    // same, so that the change is saved and can be taken back.
    for (const char *name : {"miArpUp", "miArpDown"})
        on(name, [](TMDIChild &w, QAction *a) {
            Tobjectrecord *o = focusslot();
            if (!o || o->typ != okarpeggiando) return;
            Tedit edit{uint16_t(focusstave)};
            w.showfocusobject(papercolour, true, false);
            if (std::string(a->objectName().toLatin1().constData()) == "miArpUp") o->arpeggio.aup = !o->arpeggio.aup;
            else o->arpeggio.adn = !o->arpeggio.adn;
            inserttemplate.arpeggio = o->arpeggio;
            edit.commit();
        });
    // A curve's thickness and style belong to every anchor of the curve.
    auto curvechange = [](TMDIChild &w, const std::function<void(Tcurvedata &)> &change) {
        Tobjectrecord *o = focusslot();
        if (!o || o->typ != okcurve || focusstave < 1) return;
        const uint16_t s = uint16_t(focusstave);
        Tstaverecord &r = *staves[s];
        inserttemplate = *o;
        change(inserttemplate.curve);
        Tedit edit(s);
        int first = focusobject;
        for (int guard = 0; guard < objectslots && r.objects[first].curve.c_lf > 0 &&
                            r.objects[first].curve.c_lf <= lastobject(r);
             ++guard)
            first = r.objects[first].curve.c_lf;
        for (int k = first, guard = 0; k >= 1 && k <= lastobject(r) && guard < objectslots;
             k = r.objects[k].curve.c_rt, ++guard) {
            r.objects[k].curve.cdep = inserttemplate.curve.cdep;
            r.objects[k].curve.catt = inserttemplate.curve.catt;
            if (r.objects[k].curve.c_rt == 0) break;
        }
        putfocuscopy(w);
        edit.commit();
    };
    for (const char *name : {"miCurvethick0", "miCurvethick1", "miCurvethick2", "miCurvethick3", "miCurvethick4",
                             "miCurvethick5"})
        on(name, [curvechange](TMDIChild &w, QAction *a) {
            const uint8_t depth = uint8_t(a->data().toInt());
            curvechange(w, [depth](Tcurvedata &c) { c.cdep = depth; });
        });
    on("miCurveNormal", [curvechange](TMDIChild &w, QAction *) {
        curvechange(w, [](Tcurvedata &c) { c.catt = 0; });
    });
    for (const char *name : {"miCurveDotted", "miCurveEditorial", "miCurveFlat"})
        on(name, [curvechange](TMDIChild &w, QAction *a) {
            const uint8_t bit = uint8_t(1 << a->data().toInt());
            curvechange(w, [bit](Tcurvedata &c) { c.catt ^= bit; });
        });
    // The clef, accidental kind, courtesy and key enharmonic items are the
    // object commands' own; a plain accidental is set back here.
    on("miAccNormal", [copyof](TMDIChild &w, QAction *) {
        if (!copyof(okaccidental) || !inserttemplate.acc.abrk) return;
        inserttemplate.acc.abrk = false;
        inserttemplate.x = int16_t(inserttemplate.x + 5);
        storetemplate(w);
    });
    on("acLineLegs", [](TMDIChild &w, QAction *) { acLineLegsExecute(w); });
    for (const char *name : {"miBold", "miItalic", "miUnderline"})
        on(name, [](TMDIChild &w, QAction *a) { togglefontstyle(w, a->data().toInt()); });
}

} // namespace sv
