/*
 * Turns one object of a stave into a plain-text report, one fact to a line. describeobject checks
 * the stave and slot, writes the heading, position and global attributes, then passes the object
 * to describekind, which picks the details by the object's typ. The helpers append to one shared
 * vector of lines, so the order of the calls is the order of the report. Stored codes become words
 * through the tables at the top, and duration names also depend on the program-wide language
 * setting. The score is read and not changed.
 */
#include "layout/objectreport.h"

#include "layout/barrests.h"
#include "model/common.h"
#include "model/objectpoints.h"
#include "model/pitch.h"
#include "model/textmeasure.h"
#include "operations/textstorage.h"
#include "services/library1.h"
#include "services/screen.h"
#include "services/terminology.h"

#include <cctype>
#include <vector>

namespace sv {

// The index is the clef code stored in the object, so the order must not change. Two codes share
// "Percussion" and two share "None", so a name can't be turned back into its code.
const std::array<const char *, 9> clefnames = {"Treble",     "Bass",       "Alto",      "Tenor", "None",
                                               "Percussion", "Percussion", "Grandclef", "None"};
// Shared by notes, clefs and accidentals. Index 0 is printed for clefs, while notes and
// accidentals leave their size line out when the code is 0.
const std::array<const char *, 7> notesizenames = {"Normal",   "Small",        "Style 3", "Style 4",
                                                   "X-headed", "Acciaccatura", "Nochange"};
// Indexed by btyp of a barline; a new type has to go at the position of its code.
const std::array<const char *, 10> barlinenames = {
    "Single", "Double (thin-thin)", "Start of repeat section", "End of repeat section", "Repeat - start and end",
    "Ending (thin-thick)", "Single dotted", "Double dotted (thin-thin)", "Half", "None"};
const std::array<const char *, 6> stemnames = {"Stem up",   "Stem down", "No stem",
                                               "Automatic stem", "No change", "Twin stems"};
// Index 0 stands for no emphasis and describenote prints no line for it; the same goes for index 0
// of the staccato names below.
const std::array<const char *, 8> emphasisnames = {"None",           "Tenuto",          "Accented",
                                                   "Marcato",        "Tenuto at tail",  "Accented at tail",
                                                   "Marcato at tail", "No change"};
const std::array<const char *, 6> staccatonames = {"None",          "Staccato",
                                                   "Staccatissimo", "Staccato at tail",
                                                   "Staccatissimo at tail", "No change"};
// Indexed by the head code of a note. Code 0 is the ordinary head, which describenote passes over.
const std::array<const char *, 16> noteheadnames = {
    "normal", "x-head",  "diamond", "white",   "none",    "slash",   "circle",  "square",
    "x-in-circle", "triangle", "inverted triangle", "Shape11", "Shape12", "Shape13", "Shape14", "Nochange"};
const std::array<const char *, 4> voicepartnames = {"Not calculated", "Upper", "Lower", "Both"};
const std::array<const char *, 7> linestylenames = {"Solid",    "Dashed",    "Wavy",    "Gapped",
                                                    "No change", "Blunt end", "Ped mark"};
const std::array<const char *, 5> legdirectionnames = {"None", "Down", "Up", "Left", "Right"};
// Indexed by ttyp, which describetext reads in the same way for all four kinds of text object.
const std::array<const char *, 17> texttypenames = {
    "Not allocated", "Lyrics",        "Title",     "Author/Composer", "Tempo word", "Tempo value",
    "Tempo change",  "Footnotes",     "Chord name", "Copyright mark", "Dynamics",   "Music Flow",
    "No change",     "Rubric",        "Repeat num", "TAB note",       "Dashed"};
const std::array<const char *, 4> alignmentnames = {"Left", "Centre", "Right", "No change"};
// The index is tetyp, the same code that describetempo branches on to choose which values to
// print, so the two must stay in step.
const std::array<const char *, 3> tempokindnames = {"Absolute value", "Relative value", "Percent change"};
// Indexed by symbol number, so number 0 is the alto clef and 65 the fermata. describesymbol reads
// it without a range check, so all 256 places must stay filled: an initialiser left out would
// shift the names after it and leave a null pointer at the end, which must not be appended to a
// string.
const std::array<const char *, 256> symboldescriptions = {
    "Alto (C) clef",
    "Tenor (C) clef",
    "Bass (F) clef",
    "Treble (G) clef",
    "Small alto (C) clef",
    "Small tenor (C) clef",
    "Small bass (F) clef",
    "Small treble (G) clef",
    "Time signature 0",
    "Time signature 1",
    "Time signature 2",
    "Time signature 3",
    "Time signature 4",
    "Time signature 5",
    "Time signature 6",
    "Time signature 7",
    "Time signature 8",
    "Time signature 9",
    "Time signature 16",
    "Common time signature",
    "Cut time signature.",
    "Breve (double whole note)",
    "Minim (half note) head only",
    "Minim (half note) stem up",
    "Minim (half note) stem down",
    "Black note head",
    "Crotchet (quarter note) stem up",
    "Crotchet (quarter note) stem down",
    "Quaver (eighth note) stem up",
    "Quaver (eighth note) stem down",
    "Semiquaver (16th note) stem up",
    "Semiquaver (16th note) stem down",
    "Demisemiquaver (32nd note) stem up",
    "Demisemiquaver (32nd note) stem down",
    "Hemidemisemiquaver (64th note) stem up",
    "Hemidemisemiquaver (64th note) stem down",
    "Repeat beat mark % type",
    "Augmentation dot.",
    "Double augmentation dot.",
    "Normal bar line",
    "Double bar line : thin-thin",
    "Double bar line : thin-thick",
    "Shape at top of bound stave",
    "Shape at bottom of bound stave",
    "Flat sign",
    "Double flat sign",
    "Sharp sign",
    "Double sharp sign",
    "Natural sign,",
    "Full bar rest",
    "Breve (double whole note) rest",
    "??? called symrest",
    "Crotchet (quarter note) rest",
    "Quaver (8th note) rest",
    "Semiquaver (16th note) rest",
    "Demisemiquaver (32nd note) rest",
    "Hemidemisemiquaver (64th note) rest.",
    "Small crotchet (quarter note)",
    "Small crotchet (quarter note)",
    "Small quaver (8th note)",
    "Small quaver (8th note)",
    "Small semiquaver (16th note)",
    "Small semiquaver (16th note)",
    "Small demisemiquaver (32nd note)",
    "Small demisemiquaver (32nd note)",
    "Fermata",
    "Inverted fermata",
    "Repeat barline :||",
    "Repeat barline ||:",
    "Repeat barline :||:",
    "Repeat sign for bar",
    "Staccato sign",
    "Half-flat",
    "Staccatissimo sign (above)",
    "Staccatissimo sign (below)",
    "Marcato sign (above)",
    "Accent sign",
    "Tenuto sign (above)",
    "Tenuto sign (below)",
    "Small minim (half note)",
    "Small minim (half note)",
    "Hornpipe rhythm",
    "Swung rhythm",
    "Cancel swing",
    "??",
    "??",
    "??",
    "??",
    "??",
    "Tiny white note",
    "Tiny black note",
    "Acciaccatura stem up",
    "Acciccaturea stem down",
    "Divider mark right-hand",
    "Divider mark left hand",
    "Tiny hemidemisemiquaver up",
    "Tiny hemidemisemiquaer down",
    "Tiny breve",
    "Tick",
    "Dynamic fp",
    "Dynamic sfp",
    "??",
    "??",
    "??",
    "diamond headed note",
    "Turn (Baroque)",
    "Inverted turn (Baroque)",
    "Upper hook",
    "Lower hook",
    "x-head semiquaver up",
    "Spike (Baroque)",
    "Muffle 1 (Harp)",
    "Muffle all (Harp)",
    "Muffle 2 (Harp)",
    "Lower strings muffle (Harp)",
    "Segno mark 1",
    "Segno mark 2",
    "A quarter flat",
    "A 3/4 flat",
    "Neutral clef 1",
    "Inverted turn (Baroque) style 2",
    "Small flat sign",
    "Small sharp sign",
    "Small natural sign",
    "Small diagonal line",
    "Tick breath mark",
    "String up bow",
    "String down bow",
    "Caesura",
    "Upper mordent",
    "Lower mordent",
    "??",
    "??",
    "Harmonic symbol",
    "Ped for piano",
    "Ped release",
    "Turn",
    "Multiple bar rest",
    "Dynamic: pp",
    "Dynamic: p",
    "Dynamic: mp",
    "Dynamic: mf",
    "Dynamic: f",
    "Dynamic: ff",
    "Dynamic: sf",
    "Dynamic: fz forzato",
    "8va sign",
    "Split sign",
    "Quaver (8th note)",
    "Quaver (8th note)",
    "Semiquaver (16th note)",
    "Semiquaver (16th note)",
    "Demisemiquaver",
    "Demisemiquaver",
    "Hemidemisemiquaver (64th note)",
    "Hemidemisemiquaver (64th note)",
    "Semibreve (whole note)",
    "??",
    "Segno sign type 2\" instructions.",
    "Dynamic: ppp",
    "Dynamic: fff",
    "Inverted long mordent",
    "Appoggiatura (Baroque)",
    "Crotchet=",
    "Slide (Baroque)",
    "8vb",
    "tr sign",
    "Dynamic: sfz",
    "Reverse turn",
    "Italic 0",
    "Italic 1",
    "Italic 2",
    "Italic 3",
    "Italic 4",
    "Italic 5",
    "Italic 6",
    "Italic 7",
    "Italic 8",
    "Italic 9",
    "Triple augmentation dot",
    "~ trill extension sign",
    "1 in circle",
    "2 in circle",
    "3 in circle",
    "4 in circle",
    "5 in circle",
    "6 in circle",
    "7 in circle",
    "8 in circle",
    "9 in circle",
    "Figured bass 0",
    "Figured bass 1",
    "Figured bass 2",
    "Figured bass 3",
    "Figured bass 4",
    "Figured bass 5",
    "Figured bass 6",
    "Figured bass 7",
    "Figured bass 8",
    "Figured bass 9",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Figured bass symbol ??",
    "Da Capo",
    "Dal Segno",
    "Organ heel",
    "Black diamond",
    "Vertical arrow down",
    "Vertical arrow up",
    "Recombining parts up",
    "Recombining parts down",
    "Marcato sign (under note)",
    "Marcato+staccato sign (under note)",
    "Marcato+staccato sign (over note)",
    "Dotted bar line",
    "Half bar line",
    "Neutral clef 2",
    "Caesura 2",
    "Quarter sharp",
    "Three-quarter sharp",
    "Tiny bar rest",
    "Tiny breve rest",
    "Tiny minim rest",
    "Tiny crotchet rest",
    "Tiny quaver rest",
    "Tiny semiquaver rest",
    "Tiny demisemiquaver rest",
    "Tiny hemidemisemiquaver rest",
    "Tiny Common time",
    "Tiny cut time",
    "Twiddly up",
    "Twiddly down",
    "15ma",
    "System separator",
    "Fingering 0",
    "Fingering 1",
    "Fingering 2",
    "Fingering 3",
    "Fingering 4",
    "Fingering 5",
    "Fingering 6",
    "Fingering 7",
    "Fingering 8",
    "Fingering 9",
    "Nothing",
    "Dummy for last symbol",
};

namespace {

// Each step from 0 to 7 halves the duration, and 8 means no change. The American table below uses
// the same indices, so code 3 is "Crotchet" here and "Quarter note" there.
const char *const durationnamesbritish[9] = {"Breve",      "Semibreve",      "Minim",
                                             "Crotchet",   "Quaver",         "Semiquaver",
                                             "Demisemiquaver", "Hemidemisemiquaver", "No change"};
const char *const durationnamesamerican[9] = {"Double whole note", "Whole note",          "Half note",
                                              "Quarter note",      "Eighth note",         "Sixteenth note",
                                              "Thirty-second note", "Sixty-fourth note", "No change"};
// Arrow head angles by arrow type, hundredths of a degree (the drawing
// keeps its own copy beside the arrow drawer).
constexpr int32_t arrowangles[5] = {0, 1500, 3000, 4500, 6000};
// Indexed by hvol + 4, as the volume of a hairpin runs from -4 to 3: -4 gives "ppp", 0 gives "mf"
// and 3 gives "fff".
const char *const dynamicmarknames[8] = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
// Indexed by the number of dots; the empty first entry lets an undotted beat be joined to its
// duration name with nothing in front.
const char *const dotnames[4] = {"", "Dotted", "Double dotted", "Triple dotted"};
const char *const drawfillnames[2] = {"Open", "Solid"};
const char *const drawerasenames[2] = {"", "erase"};
const char *const drawshapenames[4] = {"circle", "square", "rectangle", "ellipse"};

template <size_t N>
std::string nameof(const std::array<const char *, N> &table, int i)
{
    return i >= 0 && size_t(i) < N ? table[size_t(i)] : "???";
}

// The same lookup for the plain arrays of this file, which the std::array form can't bind to.
template <size_t N>
std::string nameof(const char *const (&table)[N], int i)
{
    return i >= 0 && size_t(i) < N ? table[i] : "???";
}

std::string lowercased(std::string s)
{
    // tolower is defined for unsigned char values and EOF; an accented letter in a signed char
    // would be negative, hence the cast. uppercased needs it for the same reason.
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string uppercased(std::string s)
{
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The names of the set bits of a byte, in the order of the list, joined by
// ", ".
std::string bitnames(uint8_t bits, std::initializer_list<std::pair<int, const char *>> names)
{
    std::string text;
    // Bits missing from the list are dropped without a trace, so the result can be empty though
    // bits is not 0. With the tie list of describenote, 0x81 gives "dotted, invisible".
    for (const auto &[bit, name] : names)
        if (bits & (1u << bit)) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// Going through int64_t makes byte-sized fields print as numbers; appended to a std::string
// directly, a uint8_t would be taken as a character code.
std::string num(int64_t n) { return inttoshortstr(n); }

// The text of a text object with the accidental codes as letters.
std::string readabletext(const Tscore &score, uint16_t s, int k)
{
    // A copy, so the replacements below don't reach the score. Each one swaps a byte for a byte,
    // and the result is for reading only: a flat can't be told from a letter b afterwards.
    std::string text = rawobjecttext(score, s, k);
    for (char &c : text) {
        if (c == kHardspace) c = ' ';
        else if (c == kFlat) c = 'b';
        else if (c == kSharp) c = '#';
        else if (c == kNatural) c = 'n';
    }
    return text;
}

// Lists what notes and rests have in common first, then returns for a rest, so a line that should
// also appear for rests has to be added above that return.
void describenote(const Tobjectrecord &o, std::vector<std::string> &lines)
{
    const Tnotedata &n = o.note;
    if (n.rest) lines.push_back("Type rest");
    lines.push_back(std::string("Note type: ") + durationname(n.d, language));
    if (n.cue) lines.push_back("Cue sized.");
    if (n.nsize != 0) lines.push_back("Note is " + lowercased(nameof(notesizenames, n.nsize)));
    // nwork counts as a name only while it holds a letter from A to G; with other values the line
    // is left out.
    if (n.nwork >= 'A' && n.nwork <= 'G') lines.push_back(std::string("Name : ") + char(n.nwork));
    if (n.dots > 0) lines.push_back("Augmentation dots: " + num(n.dots));
    lines.push_back(nameof(stemnames, n.s));
    if (n.linc != 0) lines.push_back("Stem increased by " + num(n.linc) + " units.");
    if (n.xautosh) lines.push_back("Automatic stem shortening is OFF.");
    lines.push_back(termstavecap() + " pitch is " + num(n.p));
    // dm packs a ratio into two bytes, the low byte being the first figure: 0x0203 has 3 in the
    // low byte and 2 in the high one and prints as "3:2".
    if (!sameratio(n.dm, 0)) lines.push_back("Duration modified as " + num(n.dm & 0xFF) + ":" + num(n.dm >> 8));
    lines.push_back("Part : " + nameof(voicepartnames, n.voicetag));
    // What follows concerns a sounding note with a head: articulation, accidental, beams, ties,
    // tremolo and MIDI pitch.
    if (n.rest) return;
    if (n.emp != 0) lines.push_back(nameof(emphasisnames, n.emp));
    if (n.stac != 0) lines.push_back(nameof(staccatonames, n.stac));
    // nalink is the number of the accidental's object, with 0 for none.
    if (n.nalink == 0) lines.push_back("No accidental");
    else lines.push_back("Accidental is " + accidentalname(n.naccid) + " at object " + num(n.nalink));
    // The partner of a beam may stand on a neighbouring stave, so the object number must be read
    // together with the indented line that follows it when boup or bodn is set. The backward link
    // below has its own pair of flags.
    if (n.b_rt > 0) {
        lines.push_back("Beamed forward to object " + num(n.b_rt));
        if (n.boup) lines.push_back("  (on previous stave)");
        if (n.bodn) lines.push_back("  (on next stave)");
    }
    if (n.b_lf > 0) {
        lines.push_back("Beamed backward to object " + num(n.b_lf));
        if (n.b_bup) lines.push_back("  (on previous stave)");
        if (n.b_bdn) lines.push_back("  (on next stave)");
    }
    // Flat and principal-beam flags are passed over on a note with no beam on either side, even
    // when they are set.
    if (n.b_rt > 0 || n.b_lf > 0) {
        if (n.flatb) lines.push_back("and beam is forced flat");
        if (n.singleb) lines.push_back("Principal beam only (to the left)");
    }
    // A single flag, t_ov, gives the direction for both the outgoing and the incoming tie.
    const std::string arm = n.t_ov ? "Overarm" : "Underarm";
    // The marker for a tie that leaves the system is tested before the general nonzero case, which
    // would print it as if it were an object number. The incoming tie is handled in the same
    // order.
    if (n.t_rt == tieacrosssystem) lines.push_back(arm + " tie to next system.");
    else if (n.t_rt != 0) lines.push_back(arm + " tie to object " + num(n.t_rt));
    if (n.t_lf == tieacrosssystem) lines.push_back(arm + " tie from previous system.");
    else if (n.t_lf != 0) lines.push_back(arm + " tie from object " + num(n.t_lf));
    // Tie attributes are shown at the note where the tie arrives; a note with just an outgoing tie
    // has t_lf 0 and shows none, even if tieatt is set.
    if (n.tieatt != 0 && n.t_lf > 0)
        lines.push_back("Tie attributes are: " +
                        bitnames(n.tieatt, {{0, "dotted"}, {1, "editorial"}, {2, "flat"}, {7, "invisible"}}));
    // Forced white is added to the head shape line when there is one and gets a line of its own
    // otherwise, so it is reported once.
    if (n.head != 0)
        lines.push_back("Note head shape is " + nameof(noteheadnames, n.head) + (n.white ? " and forced white" : ""));
    else if (n.white)
        lines.push_back("Note head is forced white");
    if (n.legato) lines.push_back("Note marked to as legato playback");
    // tbars is one count shared by both kinds of tremolo, and the two flags say which it applies
    // to. With neither flag set, nothing is printed.
    if (n.tbars > 0) {
        if (n.btrem) lines.push_back(num(n.tbars) + " tremolo beams");
        if (n.strem) lines.push_back(num(n.tbars) + " tremolo stem");
    }
    if (n.bar != 0) lines.push_back(termbarcap() + " number is " + num(n.bar));
    // An m of 0 means not calculated yet, so 0 can't be shown as a pitch.
    if (n.m == 0) lines.push_back("MIDI pitch not yet calculated.");
    else lines.push_back("MIDI pitch is " + fractiontext(n.m));
}

void describebarline(const Tobjectrecord &o, std::vector<std::string> &lines)
{
    const Tbarlinedata &b = o.barline;
    lines.push_back("Type: " + nameof(barlinenames, b.btyp));
    if (b.bind) lines.push_back("Independent barline");
    // A forced number takes precedence over the calculated one: with fbn 12 and bn 9 the report
    // says 12 (forced). A bn of 0 means that numbering hasn't been done.
    if (b.fbn > 0) lines.push_back(termbarcap() + " number " + num(b.fbn) + " (forced)");
    else if (b.bn == 0) lines.push_back(termbarcap() + " number not yet calculated.");
    else lines.push_back(termbarcap() + " number " + num(b.bn));
    lines.push_back(termbarcap() + (b.show ? " number visible" : " number not shown"));
    // A timepos of 0 or less is read as not calculated.
    if (o.timepos > 0) lines.push_back("Time calculated as " + formatcrotchets(o.timepos));
    else lines.push_back("Time not yet calculated.");
}

void describeline(const Tobjectrecord &o, std::vector<std::string> &lines)
{
    const Tlinedata &l = o.line;
    if (l.lid != 0) lines.push_back("ID " + num(l.lid));
    lines.push_back("Style : " + nameof(linestylenames, l.ltyp));
    // smallpointtext takes a point packed in 32 bits, x in the low half and y in the high half.
    // Going through uint16_t stops sign extension: relx -1 and rely 2 give 0x0002FFFF, while a
    // sign-extended -1 would set the whole upper half and wipe out rely. The shift is done
    // unsigned for the same reason.
    const int32_t packed = int32_t(uint32_t(uint16_t(l.relx)) | (uint32_t(uint16_t(l.rely)) << 16));
    lines.push_back("Relative end " + smallpointtext(packed));
    lines.push_back("Thickness : " + num(l.ldep));
    if (l.seg > 0) {
        lines.push_back("Segment length : " + num(l.seg));
        lines.push_back("Gap size       : " + num(l.gap));
    }
    // With a leg size of 0 the line has neither legs nor arrows, so the statement about its ends
    // is skipped as well.
    if (l.leg == 0) return;
    // Type 0 means plain legs, which have a direction, and 1 to 4 mean arrows, which have an
    // angle. The test against 4 keeps the index inside arrowangles. The angles are in hundredths,
    // so type 2 gives 3000 / 100 = 30 degrees.
    if (l.arrowtype == 0)
        lines.push_back("With legs, size " + num(l.leg) + " and direction " + nameof(legdirectionnames, l.legdir));
    else if (l.arrowtype <= 4)
        lines.push_back("With arrows, size " + num(l.leg) + " at " + num(arrowangles[l.arrowtype] / 100) + "\xB0");
    else
        lines.push_back("Other arrow type: " + num(l.arrowtype));
    static const char *const ends[4] = {"Leg/arrow at neither end", "Leg/arrow at left end",
                                        "Leg/arrow at right end", "Leg/arrow at both ends"};
    // Bit 1 of wend marks the left end and bit 2 the right; bit 0 is ignored. A wend of 4 gives (4
    // >> 1) & 3 = 2, the right end. The mask keeps the index within the four texts.
    lines.push_back(ends[(l.wend >> 1) & 3]);
}

// The points of a curve are linked both ways by object number, with 0 where the chain stops. A
// point with both links 0 is reported as both last and first.
void describecurve(const Tobjectrecord &o, std::vector<std::string> &lines)
{
    const Tcurvedata &c = o.curve;
    if (c.c_rt == 0) lines.push_back("This is last point of curve");
    if (c.c_lf == 0) lines.push_back("This is first point of curve");
    if (c.c_rt > 0) lines.push_back("Next point of curve : " + num(c.c_rt));
    if (c.c_lf > 0) lines.push_back("Previous point of curve : " + num(c.c_lf));
    lines.push_back("Curve attributes : " + curveattributestext(c.catt));
    lines.push_back("Thickness " + num(c.cdep));
    // 90 is treated as the ordinary gradient and not mentioned.
    if (c.cgrad != 90) lines.push_back("Terminal gradient : " + num(c.cgrad));
}

void describesymbol(const Tobjectrecord &o, std::vector<std::string> &lines)
{
    lines.push_back("Symbol number " + num(o.sy));
    lines.push_back(std::string("Description: ") + symboldescriptions[o.sy]);
    // omag is stored as the difference from full size: 0 prints as 100% and 20 as 120%.
    lines.push_back("Size " + num(o.omag + 100) + "%");
    if (o.symbol.rep > 1)
        lines.push_back("Repetition: " + num(o.symbol.rep) + " at " + pointtext(QPoint(o.symbol.repx, o.symbol.repy)));
    // The parameter line is built in full but added only when at least one of the eight values is
    // nonzero. Zeros are kept in it because the position tells which parameter a value belongs to,
    // as in "0,5,0,0,0,0,0,0".
    bool any = false;
    std::string params = "Parameters :";
    for (int i = 0; i < 8; ++i) {
        any = any || o.sypar[i] != 0;
        params += (i ? "," : "") + num(o.sypar[i]);
    }
    if (any) lines.push_back(params);
    if (o.spare != 0) lines.push_back("Spare parameter = " + num(o.spare));
    if (o.symbol.rot != 0) lines.push_back("Rotation: " + num(o.symbol.rot));
}

void describetext(const Tscore &score, uint16_t s, uint8_t k, const Tobjectrecord &o, std::vector<std::string> &lines)
{
    // Full text keeps its font, flags and melisma in ftext, the other three text kinds in text.
    // The choice is made once here, so the lines below serve all four kinds.
    const bool full = o.typ == okfulltext;
    const uint8_t font = full ? o.ftext.ffnt : o.text.font;
    const uint8_t flags = full ? o.ftext.fatt : o.text.tatt;
    const int16_t melisma = full ? o.ftext.fmel : o.text.emel;
    lines.push_back("Text: " + readabletext(score, s, k));
    // font is an index into the score's own font table, from which the description is made.
    lines.push_back("Font: " + fontdescription(scorefontfont(score.scorefonts[font]), true));
    lines.push_back("Type: " + nameof(texttypenames, o.ttyp));
    lines.push_back("Align: " + nameof(alignmentnames, o.tal));
    if (flags != 0) lines.push_back("Attr: " + objectflagstext(flags));
    if (melisma > 0) lines.push_back("Melisma Length : " + num(melisma));
}

void describetempo(const Tobjectrecord &o, std::vector<std::string> &lines)
{
    const Ttempodata &t = o.tempo;
    lines.push_back(nameof(tempokindnames, t.tetyp));
    // Built before the kind is looked at, since both absolute and relative tempos start with it.
    // An undotted beat with tdur 3 and tbpm 120 gives "Crotchet=120" in British terms; a relative
    // tempo puts a second duration after the sign. A percentage doesn't use it.
    const std::string beat = nameof(dotnames, t.tdots) + durationname(t.tdur, language);
    if (t.tetyp == 0) lines.push_back(beat + "=" + num(t.tbpm));
    else if (t.tetyp == 1) lines.push_back(beat + "=" + nameof(dotnames, t.tdots2) + durationname(t.tdur2, language));
    else if (t.tetyp == 2) lines.push_back("% = " + num(t.tpercent));
}

// typ decides which group of fields in the object has a meaning, so each case reads the group of
// its own kind and a new kind needs a case of its own here.
void describekind(const Tscore &score, uint16_t s, uint8_t k, const Tobjectrecord &o, std::vector<std::string> &lines)
{
    switch (o.typ) {
    case okclef:
        lines.push_back("Type " + nameof(clefnames, o.clef.clef) + ", size " + nameof(notesizenames, o.clef.csize));
        if (o.clef.up8) lines.push_back("With octave up sign");
        if (o.clef.dn8) lines.push_back("With octave down sign");
        break;
    case okkeysig:
        lines.push_back("Key " + keysignaturename(o.keysig.ks));
        if (o.keysig.nat) lines.push_back("With naturalisation");
        break;
    case oktimesig:
        // spec 1 and 2 are the two named signs, and 0 means written figures: 3 over 4 prints as
        // "3/4", or as "Single figure: 3" when fig1 is set. Other values add no line.
        if (o.timesig.spec == 1) lines.push_back("Common time");
        else if (o.timesig.spec == 2) lines.push_back("Cut time");
        else if (o.timesig.spec == 0)
            lines.push_back(o.timesig.fig1 ? "Single figure: " + num(o.timesig.top)
                                           : num(o.timesig.top) + "/" + num(o.timesig.bot));
        break;
    case okcommontime: lines.push_back("Common time (obsolete)"); break;
    case okbarline: describebarline(o, lines); break;
    case oknote: describenote(o, lines); break;
    case okaccidental:
        lines.push_back("Type: " + accidentalname(o.acc.atyp));
        lines.push_back(termstavecap() + " pitch is " + num(o.acc.ap));
        if (o.acc.asz != 0) lines.push_back("Size is " + lowercased(nameof(notesizenames, o.acc.asz)));
        if (o.acc.abrk) lines.push_back("With courtesy mark");
        break;
    case okline: describeline(o, lines); break;
    case okcurve: describecurve(o, lines); break;
    case oksymbol: describesymbol(o, lines); break;
    case okarpeggiando:
        lines.push_back(num(o.arpeggio.ntw) + " turns");
        if (o.arpeggio.aup) lines.push_back("With upward arrow");
        if (o.arpeggio.adn) lines.push_back("With downward arrow");
        break;
    case oktext:
    case okheadertext:
    case okfootertext:
    case okfulltext: describetext(score, s, k, o, lines); break;
    case okhairpin:
        if (o.hairpin.hvol >= -4 && o.hairpin.hvol <= 3)
            lines.push_back(std::string("Volume symbol : ") + dynamicmarkname(o.hairpin.hvol));
        lines.push_back("Thick  : " + num(o.hairpin.deep));
        lines.push_back("Length : " + num(o.hairpin.hwid));
        lines.push_back("Height : " + num(o.hairpin.high));
        lines.push_back("ID     : " + num(o.hairpin.hid));
        break;
    case okdrawobject:
        lines.push_back(nameof(drawfillnames, o.draw.solid ? 1 : 0) + " " + nameof(drawerasenames, o.draw.dwhite ? 1 : 0) +
                        " " + nameof(drawshapenames, o.draw.dtyp));
        // Shapes 0 and 1 are described by p1x alone, the others by p1x and p1y.
        if (o.draw.dtyp < 2) lines.push_back("Radius : " + num(o.draw.p1x));
        else lines.push_back("Shape  : " + num(o.draw.p1x) + " x " + num(o.draw.p1y));
        break;
    case oktempo: describetempo(o, lines); break;
    // These kinds add no details, and neither does a typ with no case here; the report then ends
    // with the separating rule.
    case okother: case oknothing: case okoldtext: case oktie: case okdynamic: case okslur: case okstavename:
    case okarc: case okhairpinend: case okpatch: case okothersym:
        break;
    }
}

} // namespace

const char *durationname(uint8_t d, uint8_t language)
{
    if (d > 8) return "???";
    return language == 1 ? durationnamesamerican[d] : durationnamesbritish[d];
}

const char *dynamicmarkname(int32_t hvol) { return hvol >= -4 && hvol <= 3 ? dynamicmarknames[hvol + 4] : "???"; }

// The sign of ks gives the kind of accidental and its size the count: -3 becomes "3 flat(s)".
// Widening to 64 bits before negating keeps even the lowest int32_t from overflowing.
std::string keysignaturename(int32_t ks)
{
    if (ks == 0) return "C major";
    return num(ks < 0 ? -int64_t(ks) : ks) + (ks > 0 ? " sharp(s)" : " flat(s)");
}

std::string curveattributestext(uint8_t catt)
{
    // Bit by bit this list parallels the tie attributes in describenote, with other wording. For
    // example, 0x05 gives "Dashed, Flatter"; a byte with none of the listed bits gives "None".
    const std::string text = bitnames(catt, {{0, "Dashed"}, {1, "Editorial mark"}, {2, "Flatter"}, {7, "Invisible"}});
    return text.empty() ? "None" : text;
}

// Gives an empty string for a stave that doesn't exist or a slot number past the last one. The
// stave is tested before its record is reached through the pointer, so that order has to stay.
std::string describeobject(const Tscore &score, uint16_t s, uint8_t k)
{
    if (!isstave(score, s) || k >= objectslots) return {};
    const Tobjectrecord &o = score.staves[s]->objects[k];
    std::vector<std::string> lines;
    const std::string kind = o.typ < objectkindcount ? kindfacts[o.typ].longname : "???";
    lines.push_back(uppercased(termstave()) + " " + num(s) + " object " + num(k) + " is " + kind);
    lines.push_back("Position " + pointtext(QPoint(o.x, o.y)));
    // The names come out in the order of this list, not of the bits: 0x12 has bits 1 and 4 set and
    // prints as "immobile, invisible".
    if (o.gaset != 0)
        lines.push_back("Global att: " + bitnames(o.gaset, {{0, "global"},
                                                            {3, "replicatable"},
                                                            {4, "immobile"},
                                                            {1, "invisible"},
                                                            {7, "indelible"}}));
    // A separating rule of twenty equal bytes. A lone 0x97 is not valid UTF-8, so the report has
    // to be treated as text in a single-byte code page; the degree sign in describeline is a
    // single byte too.
    lines.push_back(std::string(20, '\x97'));
    describekind(score, s, k, o, lines);
    std::string report;
    // The last line also ends in a carriage return and line feed, so a found object gives a report
    // that closes with a line break.
    for (const std::string &line : lines) report += line + "\r\n";
    return report;
}

} // namespace sv
