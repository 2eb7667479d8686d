// The information report's lines that show only for some fields; ornament
// signs linked to their notes by where they are seen and playing-technique
// texts; a part carried through the systems of a score by its stave name:
// equal names within one system (unnamed voices, a piano's hands under one
// name) keep their order, for instruments and an enharmonic key change.
#include "../support/scriptedhooks.h"
#include "scorefixture.h"

#include "documents/openscore.h"
#include "layout/enharmonickeys.h"
#include "layout/missingstaves.h"
#include "layout/objectreport.h"
#include "model/presets.h"
#include "model/undo.h"
#include "operations/playbackmarks.h"
#include "operations/playinchords.h"
#include "operations/playbackprep.h"
#include "model/tempo.h"
#include "operations/instrumentchains.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sv;
using svtest::ScoreFixture;

class Objectreportlines : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        language = 0;
        stave(100);
    }
    // The report of a fresh object of the kind, set as asked, without its
    // three common lines and the rule.
    std::string body(uint8_t kind, const std::function<void(Tobjectrecord &)> &set)
    {
        Tstaverecord &r = *score.staves[1];
        r.nobj = 0;
        Tobjectrecord &o = add(r, kind, 120, 48);
        if (kind == oknote) o.note.m = 60;
        set(o);
        const std::string report = describeobject(score, 1, 1);
        const size_t rule = report.find(std::string(20, '\x97') + "\r\n");
        return rule == std::string::npos ? report : report.substr(rule + 22);
    }
    static std::string lines(std::initializer_list<const char *> list)
    {
        std::string text;
        for (const char *l : list) text += std::string(l) + "\r\n";
        return text;
    }
};

// The note's lines that only some fields bring, each with the line it must
// add and, where a neighbouring field must not bring it, the line it must
// not.
TEST_F(Objectreportlines, NoteLinesFollowTheirFields)
{
    struct Case {
        const char *what;
        std::function<void(Tobjectrecord &)> set;
        const char *shown;  // a line the report holds
        const char *absent; // a line it must not hold, or nullptr
    };
    const Case cases[] = {
        {"cue", [](Tobjectrecord &o) { o.note.cue = true; }, "Cue sized.", nullptr},
        {"size", [](Tobjectrecord &o) { o.note.nsize = 4; }, "Note is x-headed", nullptr},
        {"longer stem", [](Tobjectrecord &o) { o.note.linc = -3; }, "Stem increased by -3 units.", nullptr},
        {"no stem shortening", [](Tobjectrecord &o) { o.note.xautosh = true; }, "Automatic stem shortening is OFF.",
         nullptr},
        {"emphasis at tail", [](Tobjectrecord &o) { o.note.emp = 5; }, "Accented at tail", "None"},
        {"staccatissimo", [](Tobjectrecord &o) { o.note.stac = 2; }, "Staccatissimo", nullptr},
        {"beamed back from the stave above",
         [](Tobjectrecord &o) { o.note.b_lf = 2; o.note.b_bup = true; o.note.flatb = true; },
         "Beamed backward to object 2\r\n  (on previous stave)\r\nand beam is forced flat", nullptr},
        {"principal beam", [](Tobjectrecord &o) { o.note.b_rt = 3; o.note.singleb = true; },
         "Principal beam only (to the left)", "and beam is forced flat"},
        {"unbeamed flat beam", [](Tobjectrecord &o) { o.note.flatb = true; }, "No accidental",
         "and beam is forced flat"},
        {"tie from the left with its attributes", [](Tobjectrecord &o) { o.note.t_lf = 2; o.note.tieatt = 0x85; },
         "Underarm tie from object 2\r\nTie attributes are: dotted, flat, invisible", nullptr},
        {"tie from the previous system", [](Tobjectrecord &o) { o.note.t_lf = 255; o.note.t_ov = true; },
         "Overarm tie from previous system.", nullptr},
        {"tie attributes of a tie leaving", [](Tobjectrecord &o) { o.note.t_rt = 4; o.note.tieatt = 0x02; },
         "Underarm tie to object 4", "Tie attributes are: editorial"},
        {"white head", [](Tobjectrecord &o) { o.note.white = true; }, "Note head is forced white",
         "Note head shape is normal"},
        {"legato", [](Tobjectrecord &o) { o.note.legato = true; }, "Note marked to as legato playback", nullptr},
        {"beam tremolo", [](Tobjectrecord &o) { o.note.tbars = 2; o.note.btrem = true; }, "2 tremolo beams",
         "2 tremolo stem"},
        {"stem tremolo", [](Tobjectrecord &o) { o.note.tbars = 3; o.note.strem = true; }, "3 tremolo stem", nullptr},
        {"tremolo of no bars", [](Tobjectrecord &o) { o.note.btrem = true; }, "MIDI pitch is 60", "0 tremolo beams"},
        {"pitch not yet calculated", [](Tobjectrecord &o) { o.note.m = 0; }, "MIDI pitch not yet calculated.", nullptr},
        {"quarter-tone pitch", [](Tobjectrecord &o) { o.note.m = 61.25f; }, "MIDI pitch is 61\xBC", nullptr},
        {"other fraction", [](Tobjectrecord &o) { o.note.m = 60.125f; }, "MIDI pitch is 60.125", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string report = body(oknote, c.set);
        EXPECT_NE(report.find(std::string("\r\n") + c.shown + "\r\n"), std::string::npos) << report;
        if (c.absent) EXPECT_EQ(report.find(std::string(c.absent) + "\r\n"), std::string::npos) << report;
    }
}

// Other kinds, their whole body.
TEST_F(Objectreportlines, KindLinesFollowTheirFields)
{
    struct Case {
        const char *what;
        uint8_t kind;
        std::function<void(Tobjectrecord &)> set;
        std::string body;
    };
    const Case cases[] = {
        {"common time", okcommontime, [](Tobjectrecord &) {}, lines({"Common time (obsolete)"})},
        {"single figure", oktimesig, [](Tobjectrecord &o) { o.timesig.fig1 = true; o.timesig.top = 3; },
         lines({"Single figure: 3"})},
        {"common time signature", oktimesig, [](Tobjectrecord &o) { o.timesig.spec = 1; }, lines({"Common time"})},
        {"other special signature", oktimesig, [](Tobjectrecord &o) { o.timesig.spec = 3; }, ""},
        {"independent barline", okbarline,
         [](Tobjectrecord &o) { o.barline.bind = true; o.barline.bn = 4; o.barline.show = true; o.barline.btyp = 5; },
         lines({"Type: Ending (thin-thick)", "Independent barline", "Bar number 4", "Bar number visible",
                "Time not yet calculated."})},
        {"barline not numbered", okbarline, [](Tobjectrecord &) {},
         lines({"Type: Single", "Bar number not yet calculated.", "Bar number not shown", "Time not yet calculated."})},
        {"courtesy accidental", okaccidental,
         [](Tobjectrecord &o) { o.acc.atyp = -1; o.acc.ap = -3; o.acc.asz = 1; o.acc.abrk = true; },
         lines({"Type: Flat", "Stave pitch is -3", "Size is small", "With courtesy mark"})},
        {"line with a leg", okline,
         [](Tobjectrecord &o) { o.line.lid = 7; o.line.leg = 10; o.line.legdir = 1; o.line.wend = 2; o.line.ltyp = 1; },
         lines({"ID 7", "Style : Dashed", "Relative end (0,0)", "Thickness : 0", "With legs, size 10 and direction Down",
                "Leg/arrow at left end"})},
        {"line of an unknown arrow", okline, [](Tobjectrecord &o) { o.line.leg = 4; o.line.arrowtype = 6; o.line.wend = 6; },
         lines({"Style : Solid", "Relative end (0,0)", "Thickness : 0", "Other arrow type: 6", "Leg/arrow at both ends"})},
        {"symbol turned", oksymbol, [](Tobjectrecord &o) { o.sy = 65; o.spare = 3; o.symbol.rot = 90; },
         lines({"Symbol number 65", "Description: Fermata", "Size 100%", "Spare parameter = 3", "Rotation: 90"})},
        {"arpeggio", okarpeggiando, [](Tobjectrecord &o) { o.arpeggio.ntw = -2; o.arpeggio.aup = true; o.arpeggio.adn = true; },
         lines({"-2 turns", "With upward arrow", "With downward arrow"})},
        {"relative tempo", oktempo,
         [](Tobjectrecord &o) { o.tempo.tetyp = 1; o.tempo.tdur = 3; o.tempo.tdur2 = 2; o.tempo.tdots2 = 1; },
         lines({"Relative value", "Crotchet=DottedMinim"})},
        {"percentage tempo", oktempo, [](Tobjectrecord &o) { o.tempo.tetyp = 2; o.tempo.tpercent = -20; },
         lines({"Percent change", "% = -20"})},
        {"solid erasing rectangle", okdrawobject,
         [](Tobjectrecord &o) { o.draw.solid = true; o.draw.dwhite = true; o.draw.dtyp = 2; o.draw.p1x = 30; o.draw.p1y = 20; },
         lines({"Solid erase rectangle", "Shape  : 30 x 20"})},
        {"hairpin without a volume", okhairpin, [](Tobjectrecord &o) { o.hairpin.hvol = 4; o.hairpin.deep = 2; },
         lines({"Thick  : 2", "Length : 0", "Height : 0", "ID     : 0"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(body(c.kind, c.set), c.body);
    }
}

// A simple text's lines, its melisma among them, and the global attributes
// in their fixed order.
TEST_F(Objectreportlines, SimpleTextAndGlobalAttributes)
{
    score.scorefonts[2] = Tscorefont{true, "Arial", 10, 0, 0, 0};
    const std::string report = body(oktext, [](Tobjectrecord &o) {
        o.text.font = 2;
        o.text.text = std::string("la") + char(30) + "_";
        o.text.emel = 30;
        o.ttyp = 1;
    });
    EXPECT_EQ(report, lines({"Text: la _", "Font: Arial, size 10 Regular", "Type: Lyrics", "Align: Left", "Melisma Length : 30"}));
    Tobjectrecord &o = score.staves[1]->objects[1];
    o.gaset = 0xFF;
    EXPECT_NE(describeobject(score, 1, 1).find("\r\nGlobal att: global, replicatable, immobile, invisible, indelible\r\n"),
              std::string::npos);
}

// An ornament sign is linked by where it is seen, its glyph's centre, not
// by its stored x: the trill sign's centre lies 1 unit left of its x, the
// upper hook's 6 units right.
class Playprep : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        stave(100);
    }
};

TEST_F(Playprep, ASignLinksByItsGlyphsCentre)
{
    struct Case {
        uint8_t symbol;
        int dx; // the sign's x from the note's
        bool linked;
    };
    const Case cases[] = {
        {166, 20, true},   // centre 19 right
        {166, 21, false},  // centre 20 right
        {107, -24, true},  // centre 18 left
        {107, 14, false},  // centre 20 right
        {107, -26, false}, // centre 20 left
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.symbol) + " at " + std::to_string(c.dx));
        Tstaverecord &r = *score.staves[1];
        r.nobj = 0;
        note(r, 200, 0);
        symbol(r, c.symbol, int16_t(200 + c.dx), r.sy - 30);
        Tplaystaves live(score, session);
        EXPECT_EQ(linkornaments(live, 1, 0), c.linked ? 1 : 0);
        EXPECT_EQ(live.ornamentlink(1, 1), c.linked ? 2 : 0);
    }
}

// Playing-technique texts: each row's word turns on its instrument only for
// the instruments it names, its off word goes back to the stave's own
// instrument (counted or not), a hard space reads as a blank.
TEST_F(Playprep, TechniqueTextsSwitchByTheirRows)
{
    struct Case {
        int instrument;
        std::vector<const char *> texts;
        int count;
        std::vector<int> patches; // cpatch1 of the hidden changes, in order
    };
    const Case cases[] = {
        {57, {"con sord.", "senza sord."}, 1, {60, 57}},
        {58, {"Mit\x1E" "D\xE4mpfer", "ohne\x1E" "D\xE4mpfer"}, 1, {60, 58}},
        {57, {"Muted", "Unmute"}, 1, {60, 57}},
        {58, {"Mute on", "Mute off"}, 1, {60, 58}},
        {50, {"pizz.", "arco"}, 1, {46, 50}},
        {41, {"con sord."}, 0, {}},   // a violin's mute is not a trumpet's
        {57, {"arco"}, 0, {57}},      // an off word always goes back
        {74, {"pizz", "Pizz"}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texts.front());
        Tstaverecord &r = *score.staves[1];
        r.nobj = 0;
        r.midiU = r.midiD = uint8_t(c.instrument);
        int16_t x = 100;
        for (const char *t : c.texts) {
            add(r, okfulltext, x, r.sy - 30).ftext.fstr = std::string(t);
            x = int16_t(x + 100);
        }
        Tplaystaves live(score, session);
        EXPECT_EQ(applytechniquetexts(live, 1), c.count);
        std::vector<int> patches;
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == okpatch) {
                patches.push_back(r.objects[k].patch.cpatch1);
                EXPECT_EQ(r.objects[k].gaset, gainvisible);
                EXPECT_EQ(r.objects[k].y, r.sy - 16);
            }
        EXPECT_EQ(patches, c.patches);
    }
}

// A gradual change closed by a percentage tempo mark slows to that mark's
// tempo: the factor in force falls step by step to the mark's own and stays
// there, never below it, never at or below nothing.
TEST_F(Playprep, AGradualChangeEndsAtThePercentageMarkThatClosesIt)
{
    Tstaverecord &r = *score.staves[1];
    r.maxx = 1000;
    for (int16_t x : {100, 300, 600, 800}) note(r, x, 0);
    Tobjectrecord &rit = add(r, okfulltext, 200, r.sy - 30);
    rit.ftext.fstr = std::string("rit.");
    rit.ttyp = 6;
    Tobjectrecord &mark = add(r, oktempo, 500, r.sy - 40);
    mark.tempo.tetyp = 2;
    mark.tempo.tpercent = -20;
    prepareplaybackmarks(score, session, 1, 1, false);
    Ttempotable tempos;
    settempofields(score, tempos, 1, 1, 100);
    double before = 1.0;
    for (int32_t x = 200; x < 500; x += 10) {
        const double f = tempos.at(1, x).tempofactor;
        EXPECT_LE(f, before + 1e-6) << x;
        EXPECT_GE(f, 0.8 - 1e-6) << x;
        before = f;
    }
    for (int32_t x : {500, 600, 800}) EXPECT_NEAR(tempos.at(1, x).tempofactor, 0.8, 1e-6) << x;
    EXPECT_LT(tempos.at(1, 450).tempofactor, 0.95) << "the change is gradual, not at its end";
}

// A chord played in after two signs on one line of the bar is spelt against
// the later sign, the one in force where it goes: F sharp then F natural,
// so an F sharp needs its sign again and an F natural none.
TEST_F(Playprep, PlayedPitchesAreSpeltAgainstTheSignInForce)
{
    Tstaverecord &r = *score.staves[1];
    add(r, okclef, 20, r.sy).clef.clef = cleftreble;
    for (const auto &[x, code] : {std::pair{100, 1}, {200, 0}}) {
        Tobjectrecord &a = add(r, okaccidental, int16_t(x - 10), r.sy + 12);
        a.acc.ap = -3;
        a.acc.atyp = int8_t(code);
        note(r, int16_t(x), -3).note.nalink = uint8_t(r.nobj - 1);
    }
    struct Case {
        int pitch, x;
        int8_t accidental;
    };
    const Case cases[] = {
        {66, 300, 1},   // F sharp after the natural
        {65, 300, 127}, // F natural: the natural is in force
        {66, 150, 127}, // between them the sharp is in force
        {65, 150, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.pitch) + " at " + std::to_string(c.x));
        const Tspelling sp = spellmidipitch(score, c.pitch, 1, c.x, cleftreble, 0);
        ASSERT_TRUE(sp.found);
        EXPECT_EQ(sp.position, -3);
        EXPECT_EQ(sp.accidental, c.accidental);
    }
}

// Voice and piano: a fermata over the voice's rest holds the piano's chord
// at that place; one over a voice note holds the notes under it on both
// staves; rests themselves are not lengthened.
TEST_F(Playprep, AFermataOverARestHoldsTheOtherStavesThere)
{
    Tstaverecord &voice = *score.staves[1];
    voice.join = true;
    Tstaverecord &right = stave(200, true);
    Tstaverecord &left = stave(300);
    note(voice, 100, 0, true);
    note(voice, 130, 0);
    symbol(voice, 65, 102, voice.sy - 30);
    note(voice, 300, 1);
    symbol(voice, 65, 301, voice.sy - 30);
    for (Tstaverecord *r : {&right, &left})
        for (int16_t x : {100, 130, 300}) note(*r, x, 1);
    Tplaystaves live(score, session);
    linkornaments(live, 1, 0);
    const uint16_t held = 1 | 2 << 8;
    EXPECT_EQ(voice.objects[1].note.dm, 0) << "the rest keeps its length";
    EXPECT_EQ(voice.objects[2].note.dm, 0);
    EXPECT_EQ(voice.objects[4].note.dm, held);
    for (Tstaverecord *r : {&right, &left}) {
        EXPECT_EQ(r->objects[1].note.dm, held) << "under the rest's pause";
        EXPECT_EQ(r->objects[2].note.dm, 0);
        EXPECT_EQ(r->objects[3].note.dm, held);
    }
}

class Partchains : public ScoreFixture {
protected:
    svtest::Scriptedhooks ui;

    void SetUp() override
    {
        ScoreFixture::SetUp();
        installuihooks(&ui);
        initpresets();
        initscoreoptions(score.scoreoptions);
    }
    void TearDown() override
    {
        installuihooks(nullptr);
        ScoreFixture::TearDown();
    }
    // One system per list of names, the staves of each joined.
    void systems(const std::vector<std::vector<const char *>> &names)
    {
        int32_t y = 100;
        for (const auto &system : names)
            for (size_t i = 0; i < system.size(); ++i) {
                Tstaverecord &r = stave(y, i + 1 < system.size());
                r.sname = system[i];
                y += 80;
            }
    }
    std::string instruments() const
    {
        std::string out;
        for (int s = 1; s <= score.stavecount; ++s) out += std::to_string(score.staves[s]->midiU) + " ";
        return out;
    }
};

// A patch change on one stave reaches the staves of its own part in the
// later systems and no other.
TEST_F(Partchains, AnInstrumentChangeFollowsItsOwnPart)
{
    struct Case {
        const char *what;
        std::vector<std::vector<const char *>> names;
        uint16_t from;
        const char *after; // midiU of every stave, 1 before; the first keeps its own
    };
    const Case cases[] = {
        {"two unnamed voices, the lower", {{"", ""}, {"", ""}}, 2, "1 1 1 43 "},
        {"two unnamed voices, the upper", {{"", ""}, {"", ""}}, 1, "1 1 43 1 "},
        {"a piano's left hand named as its right", {{"Voice", "Piano", "Piano"}, {"Voice", "Piano", "Piano"}}, 3,
         "1 1 1 1 1 43 "},
        {"the second voice resting in the middle system", {{"", ""}, {""}, {"", ""}}, 2, "1 1 1 1 43 "},
        {"names all differ", {{"Flute", "Oboe"}, {"Oboe", "Flute"}}, 1, "1 1 1 43 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        systems(c.names);
        for (int s = 1; s <= score.stavecount; ++s) score.staves[s]->midiU = 1;
        add(*score.staves[c.from], okpatch, 300).patch.cpatch1 = 43;
        propagatepatchchanges(score, c.from);
        EXPECT_EQ(instruments(), c.after);
    }
}

// Two unnamed voices over two systems, both in seven sharps: the lower
// voice's key respelled goes on in the lower stave of the next system.
TEST_F(Partchains, AnEnharmonicKeyChangeFollowsItsOwnPart)
{
    systems({{"", ""}, {"", ""}});
    for (int s = 1; s <= 4; ++s) {
        Tstaverecord &r = *score.staves[s];
        add(r, okclef, 10, r.sy);
        add(r, okkeysig, 30, r.sy).keysig.ks = 7;
        note(r, 100, 1);
    }
    EXPECT_EQ(enharmonickeychange(score, session, 2, 2), 2);
    std::string keys, steps;
    for (int s = 1; s <= 4; ++s) {
        keys += std::to_string(score.staves[s]->objects[2].keysig.ks) + " ";
        steps += std::to_string(score.staves[s]->objects[3].note.p) + " ";
    }
    EXPECT_EQ(keys, "7 -5 7 -5 ");
    EXPECT_EQ(steps, "1 2 1 2 ");
}

// Flute, oboe and a piano whose hands are both named "Piano", the oboe
// resting in the second system: the hands are told apart alike in both
// systems, so the oboe's stave is added where it belongs and the hands
// keep their parts.
TEST_F(Partchains, MissingStavesWhereAPianosHandsShareTheirName)
{
    ASSERT_TRUE(readscorefile(doc, session, std::string(SV_FIXTURES) + "/flute-oboe-piano-oboe-missing-later-plain.svq",
                              false).ok);
    resetundo(doc);
    doc.journal.levels = 20;
    undoopen(doc.journal);
    ASSERT_EQ(score.stavecount, 7);
    EXPECT_TRUE(createmissingstaves(doc, session, 1, score.stavecount));
    std::vector<std::string> names;
    for (int s = 1; s <= score.stavecount; ++s) names.push_back(score.staves[s]->sname.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Flute", "Oboe", "Piano", "Piano (2)", "Flute", "Oboe", "Piano",
                                               "Piano (2)"}));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "One empty stave inserted.");
    EXPECT_EQ(nextstaveofpart(score, 4), 8) << "the left hand goes on in the left hand";
    resetundo(doc);
}

} // namespace
