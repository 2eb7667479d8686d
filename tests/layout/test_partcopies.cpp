/*
 * Checks four things: copying global objects and part-name texts from one stave to another, the
 * limits for dragging staves, the choice of the novice hint and the program information text. The
 * copying tests fill a source stave object by object, copy into an empty stave and read the result
 * by object number, counted from 1. The hint and drag tests steer the answer through globals, the
 * session and the document path, so what one test sets must not reach the next.
 */
#include "layout/partcopies.h"
#include "model/modelhelpers.h"
#include "model/session.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"
#include "../support/stavebytes.h"

#include <cstdint>
#include <vector>

namespace {

using namespace sv;

class PartCopies : public svtest::ScoreTest {
protected:
    // Puts back the mode, level, inserting flag and path that the tests change, so that the
    // userlevel of 4 from the drag test, for one, does not carry over.
    void TearDown() override
    {
        resetpartcopies();
        session.editmode = emmusic;
        userlevel = 1;
        session.inserting = false;
        doc.path.clear();
        ScoreTest::TearDown();
    }
};

// Old numbers 2, 4, 3, 5 and 6 become 1 to 5: the text's piece is copied straight after its head,
// ahead of the barline. Each link therefore has to be rewritten to the new number.
TEST_F(PartCopies, PartNameTextAndGlobalCurveAreCopiedRelinked)
{
    Tstaverecord &full = addstave();
    full.sname = "Flute";
    Tstaverecord &part = addstave();
    part.sname = "Flute part";
    add(full, oknote, 50, full.sy);                    // 1: not global
    Tobjectrecord &head = add(full, oktext, 60, full.sy - 30);
    head.text.text = "[PartName]";
    head.text.link = 4;                                 // 2 -> 4
    add(full, okbarline, 70, full.sy).gaset = gaglobal; // 3
    Tobjectrecord &piece = add(full, oktext, 80, full.sy - 30);
    piece.text.tatt = tacontinuation;                   // 4
    Tobjectrecord &c1 = add(full, okcurve, 90, full.sy);
    c1.gaset = gaglobal;
    c1.curve.c_rt = 6;                                  // 5 -> 6
    // Not marked global here; it comes along as the other half of curve 5, whose c_rt names it.
    Tobjectrecord &c2 = add(full, okcurve, 120, full.sy);
    c2.curve.c_lf = 5;
    const std::vector<uint8_t> before = svtest::stavebytes(full);
    copyglobalobjects(full, part);
    EXPECT_EQ(svtest::stavebytes(full), before) << "the score's stave is not marked";
    ASSERT_EQ(part.nobj, 5);
    EXPECT_EQ(part.objects[1].typ, oktext);
    // The test sets no taglobal on the source text, so the mark on the copy comes from the
    // copying.
    EXPECT_TRUE(part.objects[1].text.tatt & taglobal);
    EXPECT_EQ(part.objects[1].text.link, 2);
    EXPECT_EQ(part.objects[1].y, part.sy - 30) << "moved with the stave";
    EXPECT_EQ(part.objects[2].x, 80);
    EXPECT_EQ(part.objects[2].text.link, 0);
    EXPECT_EQ(part.objects[3].typ, okbarline);
    EXPECT_EQ(part.objects[4].curve.c_rt, 5);
    EXPECT_EQ(part.objects[5].curve.c_lf, 4);
    EXPECT_EQ(part.objects[5].curve.c_rt, 0);

    Tstaverecord &same = addstave();
    // Equal to "Flute" once trimmed and with case ignored, so nothing is copied to it.
    same.sname = " FLUTE";
    copyglobalobjects(full, same);
    EXPECT_EQ(same.nobj, 0);
}

TEST_F(PartCopies, DragLimitsFollowThePage)
{
    for (int i = 0; i < 3; ++i) addstave().pagen = 1;
    // The middle stave is bounded on both sides; the first, below, has no limit upwards.
    setdraglimits(score, session, 2, 2);
    EXPECT_EQ(dragtoplimit, 100);
    EXPECT_EQ(dragbottomlimit, 300);
    setdraglimits(score, session, 1, 1);
    EXPECT_EQ(dragtoplimit, -2147483647);
    // At this level the bottom limit goes, although stave 3 still lies below.
    userlevel = 4;
    setdraglimits(score, session, 2, 2);
    EXPECT_EQ(dragbottomlimit, 2147483647);
}

TEST_F(PartCopies, NoviceHints)
{
    Tstaverecord &a = addstave();
    session.currentstave = 1;
    session.editmode = emselecting;
    // Selecting and edit mode decide the hint before the stave's contents matter.
    EXPECT_EQ(novicehintid(doc, session), 32767);
    session.editmode = emedit;
    EXPECT_EQ(novicehintid(doc, session), 516);
    session.editmode = emmusic;
    doc.path = "/home/u/song.svq";
    EXPECT_EQ(novicehintid(doc, session), 560) << "an opened score gets the general hint";
    isnewscore = true;
    for (const char *path : {"", "NoName1", "/home/u/song.svq"}) {
        doc.path = path;
        EXPECT_EQ(novicehintid(doc, session), 506) << "a new score, named or not: " << path;
    }
    // Each object moves the hint on: 506 for the empty stave, 508 after the clef, 518 after the
    // key signature, 514 after the first note.
    add(a, okclef, 20);
    EXPECT_EQ(novicehintid(doc, session), 508);
    add(a, okkeysig, 40);
    EXPECT_EQ(novicehintid(doc, session), 518);
    addnote(a, 60, 0);
    EXPECT_EQ(novicehintid(doc, session), 514);
    session.inserting = true;
    session.inserttemplate.typ = oknote;
    EXPECT_EQ(novicehintid(doc, session), 524);

    // Voice and piano: the cursor below the first stave.
    addstave(true);
    addstave();
    struct Case {
        bool newscore;
        uint16_t stave;
        bool inserting;
        Tobjectkind kind;
        int want;
    } cases[] = {
        {true, 2, false, oknote, 514}, {true, 3, true, oknote, 524},  {true, 2, true, oksymbol, 522},
        {true, 1, true, oksymbol, 522}, {false, 2, true, oknote, 560}, {false, 1, false, oknote, 560},
    };
    // Staves 2 and 3 are empty, yet a new score answers 514 there, not the 506 of an empty first
    // stave. The template's kind counts only while inserting, and an opened score gives 560
    // whatever the rest says.
    for (const auto &c : cases) {
        isnewscore = c.newscore;
        session.currentstave = c.stave;
        session.inserting = c.inserting;
        session.inserttemplate.typ = c.kind;
        EXPECT_EQ(novicehintid(doc, session), c.want) << c.newscore << " " << c.stave << " " << c.inserting;
    }
}

TEST_F(PartCopies, APartNameTextIsFoundTrimmedAndInAnyCase)
{
    struct Case {
        const char *text;
        bool copied;
    } cases[] = {
        {"[partname]", true},   {"  [PartName] ", true}, {"\t[PARTNAME]\r", true},
        {"[part name]", false}, {"[partname]:", false},  {"partname", false},
    };
    for (const auto &c : cases) {
        // Stave 0 has to be made again after the reset, before the case adds its own staves.
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &full = addstave();
        full.sname = "Oboe";
        Tstaverecord &part = addstave();
        part.sname = "Oboe 1";
        add(full, okfulltext, 60, full.sy - 30).ftext.fstr = c.text;
        copyglobalobjects(full, part);
        EXPECT_EQ(part.nobj, c.copied ? 1 : 0) << c.text;
    }
}

TEST_F(PartCopies, ProgramInfoLines)
{
    Tprograminfo info;
    info.versiontext = "8.1";
    info.version[0] = 8;
    info.version[1] = 1;
    info.screenppi = 96;
    info.backupinterval = 60000;
    const std::string t = programinfotext(score, info);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The two version numbers left unset print as 0.
    EXPECT_EQ(t.rfind("Version 8.1 (8.1.0.0)\rFile version 801:", 0), 0u) << t;
    EXPECT_NE(t.find("\rEach  stave = 45,224 bytes.\r"), std::string::npos);
    EXPECT_NE(t.find("\rBackup=60000"), std::string::npos);
}

} // namespace
