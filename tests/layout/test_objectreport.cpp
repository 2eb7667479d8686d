/*
 * Checks the text that describes a score object, mostly by comparing the whole report, so the
 * wording, the order of the lines and their CR LF endings are all fixed here. Objects are put on
 * stave 12, their fields are set directly, and describeobject is then asked for the text by stave
 * and object number. A report opens with the object and its position, then a rule, then lines that
 * depend on the kind. The words also depend on the global language setting, which is why
 * terminology is reset before each test.
 */
#include "layout/objectreport.h"

#include "services/terminology.h"
#include "../model/scorebuilder.h"

#include <functional>
#include <string>
#include <vector>

using namespace sv;

namespace {

// The line between the heading and the details of the kind, twenty single bytes long. The reports
// are compared byte by byte and are not UTF-8: the half sign in them is the one byte \xBD.
const std::string rule(20, '\x97');

class Objectreport : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetterminology();
        for (int s = 1; s <= 12; ++s) addstave();
    }
    // The object as object 1 of stave 12.
    Tobjectrecord &object(uint8_t kind, int x = 120, int y = 48)
    {
        // Emptying the stave first makes the new object number 1 each time. A reference from an
        // earlier call then stands for the same place in the list and should not be used any more.
        score.staves[12]->nobj = 0;
        return add(*score.staves[12], kind, x, y);
    }
    // Each line gets CR LF, the last one too, so a report without its final line end would fail.
    static std::string lines(std::initializer_list<std::string> list)
    {
        std::string text;
        for (const std::string &l : list) text += l + "\r\n";
        return text;
    }
};

TEST_F(Objectreport, NoteReportLineByLine)
{
    Tstaverecord &st = *score.staves[12];
    // The clef and the accidental take places 1 and 2, so the note is object 3 and its accidental
    // link of 2 points at a real accidental.
    add(st, okclef, 20);
    add(st, okaccidental, 100);
    Tobjectrecord &n = addnote(st, 120, -3, 4);
    n.y = 48;
    n.gaset = gaglobal | gaimmobile;
    n.note.dots = 1;
    n.note.s = 1;
    // Two numbers share this field: 3 in the low byte and 2 in the high byte, 515 in all, reported
    // as 3:2.
    n.note.dm = 3 + (2 << 8);
    n.note.voicetag = 1;
    n.note.nalink = 2;
    n.note.naccid = 1;
    // The link is printed as stored. There is no object 4 and no stave 13 here, so the report must
    // not follow it.
    n.note.b_rt = 4;
    n.note.bodn = true;
    // 255 is not an object number here: it is reported as a tie to the next system.
    n.note.t_rt = 255;
    n.note.t_ov = true;
    n.note.head = 2;
    n.note.white = true;
    n.note.bar = 7;
    n.note.m = 62.5f;
    EXPECT_EQ(describeobject(score, 12, 3),
              lines({"STAVE 12 object 3 is Note", "Position (120,48)", "Global att: global, immobile", rule,
                     "Note type: Quaver", "Augmentation dots: 1", "Stem down", "Stave pitch is -3",
                     "Duration modified as 3:2", "Part : Upper", "Accidental is Sharp at object 2",
                     "Beamed forward to object 4", "  (on next stave)", "Overarm tie to next system.",
                     "Note head shape is diamond and forced white", "Bar number is 7", "MIDI pitch is 62\xBD"}));
    language = 1;
    const std::string american = describeobject(score, 12, 3);
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // report begins.
    EXPECT_EQ(american.rfind("STAFF 12 object 3 is Note\r\n", 0), 0u);
    EXPECT_NE(american.find("Note type: Eighth note\r\n"), std::string::npos);
    EXPECT_NE(american.find("Measure number is 7\r\n"), std::string::npos);
}

TEST_F(Objectreport, ARestStopsAtItsPart)
{
    Tobjectrecord &r = object(oknote);
    r.note.rest = true;
    r.note.d = 2;
    // The accidental link and the bar number are set so that their absence means something: for a
    // rest the report ends with the part, and neither may appear.
    r.note.nalink = 3;
    r.note.bar = 4;
    EXPECT_EQ(describeobject(score, 12, 1), lines({"STAVE 12 object 1 is Note", "Position (120,48)", rule, "Type rest",
                                            "Note type: Minim", "Stem up", "Stave pitch is 0",
                                            "Part : Not calculated"}));
}

TEST_F(Objectreport, KindsByTheirLines)
{
    // Each case sets only the fields it needs on a fresh object, and its body lists the lines
    // expected after the rule. An empty body, as for the patch change, means that the report ends
    // there.
    struct Case {
        const char *what;
        std::function<void(Tobjectrecord &)> set;
        uint8_t kind;
        std::vector<std::string> body;
    };
    // Some values are turned into others on the way. A magnification of -20 is a change from 100
    // and reads 80%. Curve attributes 0x83 have bits 0, 1 and 7 set and give three names. A line
    // end of 6 without a leg size prints nothing about legs. A curve anchor with no links is both
    // the first and the last point.
    const std::vector<Case> cases = {
        {"key of no sharps", [](Tobjectrecord &) {}, okkeysig, {"Key C major"}},
        {"seven flats", [](Tobjectrecord &o) { o.keysig.ks = -7; o.keysig.nat = true; }, okkeysig,
         {"Key 7 flat(s)", "With naturalisation"}},
        {"time", [](Tobjectrecord &o) { o.timesig.top = 6; o.timesig.bot = 8; }, oktimesig, {"6/8"}},
        {"cut time", [](Tobjectrecord &o) { o.timesig.spec = 2; }, oktimesig, {"Cut time"}},
        {"clef", [](Tobjectrecord &o) { o.clef.clef = clefbass; o.clef.dn8 = true; }, okclef,
         {"Type Bass, size Normal", "With octave down sign"}},
        {"barline", [](Tobjectrecord &o) { o.barline.fbn = 17; o.timepos = 12.5f; }, okbarline,
         {"Type: Single", "Bar number 17 (forced)", "Bar number not shown", "Time calculated as 12\xBD crotchets"}},
        {"lone curve anchor", [](Tobjectrecord &) {}, okcurve,
         {"This is last point of curve", "This is first point of curve", "Curve attributes : None", "Thickness 0"}},
        {"curve anchor in a chain", [](Tobjectrecord &o) { o.curve.c_rt = 5; o.curve.catt = 0x83; o.curve.cgrad = 30; },
         okcurve,
         {"This is first point of curve", "Next point of curve : 5", "Curve attributes : Dashed, Editorial mark, Invisible",
          "Thickness 0", "Terminal gradient : 30"}},
        {"line without legs", [](Tobjectrecord &o) { o.line.relx = -40; o.line.rely = 8; o.line.ldep = 2; o.line.wend = 6; },
         okline, {"Style : Solid", "Relative end (-40,8)", "Thickness : 2"}},
        {"arrowed line", [](Tobjectrecord &o) { o.line.leg = 6; o.line.arrowtype = 2; o.line.wend = 4; o.line.seg = 4; o.line.gap = 3; },
         okline,
         {"Style : Solid", "Relative end (0,0)", "Thickness : 0", "Segment length : 4", "Gap size       : 3",
          "With arrows, size 6 at 30\xB0", "Leg/arrow at right end"}},
        {"symbol", [](Tobjectrecord &o) { o.sy = 172; o.omag = -20; o.sypar3 = -2; o.symbol.rep = 3; o.symbol.repx = 10; },
         oksymbol,
         {"Symbol number 172", "Description: Italic 3", "Size 80%", "Repetition: 3 at (10,0)",
          "Parameters :0,0,-2,0,0,0,0,0"}},
        {"hairpin", [](Tobjectrecord &o) { o.hairpin.hvol = -2; o.hairpin.hwid = 90; o.hairpin.high = 12; o.hairpin.hid = 4; },
         okhairpin, {"Volume symbol : p", "Thick  : 1", "Length : 90", "Height : 12", "ID     : 4"}},
        {"draw object", [](Tobjectrecord &o) { o.draw.p1x = 9; }, okdrawobject, {"Open  circle", "Radius : 9"}},
        {"tempo", [](Tobjectrecord &o) { o.tempo.tdots = 1; o.tempo.tdur = 3; o.tempo.tbpm = 80; }, oktempo,
         {"Absolute value", "DottedCrotchet=80"}},
        {"patch change", [](Tobjectrecord &) {}, okpatch, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tobjectrecord &o = object(c.kind);
        c.set(o);
        // The name of the kind is taken from the same table as the program's, so these cases check
        // the details and not the names of the kinds.
        std::string expected = lines({"STAVE 12 object 1 is " + std::string(kindfacts[c.kind].longname),
                                      "Position (120,48)", rule});
        for (const std::string &l : c.body) expected += l + "\r\n";
        EXPECT_EQ(describeobject(score, 12, 1), expected);
    }
}

TEST_F(Objectreport, TextsShowTheirCodesAsLetters)
{
    // The text refers to its font by number, so slot 3 has to be filled before the report can name
    // it.
    score.scorefonts[3] = Tscorefont{true, "Arial", 12, fontbold, 0, 0};
    Tobjectrecord &t = object(okfulltext);
    t.ftext.ffnt = 3;
    // Character 27 is a code inside the text, and the report must show it as a sharp sign: F, code
    // 27, m7 reads F#m7.
    t.ftext.fstr = std::string("F") + char(27) + "m7";
    t.ttyp = 8;
    t.tal = 1;
    t.ftext.fatt = taboxed;
    const std::string report = describeobject(score, 12, 1);
    // The search is for one unbroken block that starts with a line end, so these five lines must
    // follow each other with nothing in between.
    EXPECT_NE(report.find("\r\nText: F#m7\r\nFont: Arial, size 12, bold\r\nType: Chord name\r\nAlign: Centre\r\nAttr: Boxed\r\n"),
              std::string::npos)
        << report;
}

TEST_F(Objectreport, NameHelpers)
{
    EXPECT_EQ(keysignaturename(3), "3 sharp(s)");
    EXPECT_EQ(keysignaturename(-2), "2 flat(s)");
    EXPECT_EQ(curveattributestext(0x78), "None"); // bits 3 to 6 have no names
    EXPECT_EQ(curveattributestext(0x04), "Flatter");
    // These tables hold C strings, so the characters have to be compared; plain equality would
    // compare pointers.
    EXPECT_STREQ(symboldescriptions[158], "Segno sign type 2\" instructions.");
    EXPECT_STREQ(symboldescriptions[200], "Figured bass symbol ??");
    EXPECT_STREQ(symboldescriptions[253], "Fingering 9");
    EXPECT_STREQ(dynamicmarkname(3), "fff");
}

} // namespace
