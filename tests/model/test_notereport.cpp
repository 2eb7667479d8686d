/*
 * Builds small scores and checks the text report made for one note or rest, then checks the
 * conversions between stored three-way values and selector items and the prompt that asks for a
 * whole number. The report tests write note fields directly, set the focus or the selection, call
 * sv::notereport and read the caption and lines back from links. The prompt test queues scripted
 * answers and inspects which text was offered on each asking.
 */
#include "../support/scoretest.h"
#include "model/notereport.h"
#include "model/selection.h"
#include "model/tristate.h"
#include "model/session.h"
#include "scorebuilder.h"
#include "services/terminology.h"

#include <algorithm>

namespace {
using Tristate = svtest::Scoretest;
} // namespace

namespace {

using svtest::ScoreTest;

class Notereport : public ScoreTest {};

TEST_F(Notereport, ListsEveryFieldOfTheFocusNoteInOrder)
{
    sv::Tstaverecord &st = addstave();
    sv::Tobjectrecord &n = addnote(st, 120, 3, 4);
    n.y = 95;
    n.note.dots = 1;
    n.note.s = 1;
    n.note.nsize = 5;
    n.note.linc = -2;
    n.note.xautosh = true;
    n.note.b_lf = 2;
    n.note.b_bup = true;
    n.note.b_rt = 4;
    n.note.bodn = true;
    n.note.flatb = true;
    n.note.stac = 3;
    n.note.emp = 5;
    n.note.t_lf = 255;
    n.note.t_rt = 7;
    n.note.head = 6;
    n.note.tbars = 2;
    n.note.strem = true;
    // Two numbers are packed in dm: the low byte 3 and the high byte 2, which the report prints as
    // "3/2".
    n.note.dm = 0x0203;
    n.note.stemstartx = 121;
    n.note.stemstarty = 90;
    n.note.stemendx = 121;
    n.note.stemendy = 122;
    n.note.headx = 118;
    n.note.leftlimit = -3;
    n.note.rightlimit = 14;
    n.note.partno = 2;
    n.note.validated = true;
    n.note.velocity = 80;
    n.note.spare = 9;
    n.slots = -4;
    addnote(st, 200, 0);
    // Numbering starts at 1, so this is n. The selection made below points at the other note, at x
    // 200; a report that followed it would show a different position.
    session.focusstave = 1;
    session.focusobject = 1;
    sv::selectobject(session, 1, 2); // the focus is reported all the same
    sv::language = 0;
    // The tempo line reads the note's own stave and x.
    sv::Ttempotable tempos;
    // An entry applies from its x rightwards until the next one on the same stave, and INT32_MIN
    // covers the stave from its start. For x 120 on stave 1 the entry at 100 wins: 119.6 is
    // printed as 120 and 0.76 as 76%. The entries at 150 and on stave 2 must not be picked.
    tempos.set(1, INT32_MIN, {90.f, 1.f});
    tempos.set(1, 100, {119.6f, 0.76f});
    tempos.set(1, 150, {60.f, 1.f});
    tempos.set(2, INT32_MIN, {200.f, 1.f});
    sv::notereport(score, session, 0, tempos);

    // Order matters as well as wording, and the empty string is a line of its own, so the list has
    // 31 entries. The other report test relies on these positions.
    const std::vector<std::string> expected = {
        "Focus object",
        "Position=(120,95)",
        "Quaver   pitch 3  dots:1",
        "Stem down",
        "Rest=False",
        "Size Acciaccatura",
        "Cue size=False",
        "Length incr=-2 noshorten=Yes",
        "Beam back to: 2   Up=T Down=F",
        "Beam on to: 4   Up=F Down=T",
        "Single beam=False   Flat=True",
        "Stacc = . Tail",
        "Emphasis=> Ttail",
        "Tie left = 255   right=7 over=False",
        "Head=Circle",
        "Tremulobars = 2 Beam/stem: F/T",
        "Dur mod = 3/2",
        "Tempo (cpm x factor)=120 x 76%",
        "",
        "Showtail=False",
        "Wrongside=False",
        "Stemstart=(121,90)",
        "Stemend  =(121,122)",
        "Headposx =118",
        "Leftlim  =-3",
        "Rightlim =14",
        "Partnumb =2",
        "Validated=True",
        "Velocity = 80",
        "Spare1=9",
        "Spare=-4",
    };
    EXPECT_EQ(links.reportcaption, "Note attributes");
    EXPECT_EQ(links.reportlines, expected);
    EXPECT_EQ(links.reportshown, 1);
    // No tempo known at the note: zeros.
    std::vector<std::string> notempo = expected;
    const auto line = std::find(notempo.begin(), notempo.end(), "Tempo (cpm x factor)=120 x 76%");
    // Stops the test before the iterator is written through if the tempo line was not found.
    ASSERT_NE(line, notempo.end());
    *line = "Tempo (cpm x factor)=0 x 0%";
    EXPECT_EQ(sv::notereportlines("Focus object", n, {}), notempo);
}

TEST_F(Notereport, ASelectedRestIsNamedByItsEntryInAmericanWords)
{
    sv::Tstaverecord &st = addstave();
    addstave();
    sv::Tstaverecord &second = *score.staves[2];
    addnote(st, 50, 0);
    sv::Tobjectrecord &r = addnote(second, 80, 0, 2);
    r.note.rest = true;
    r.note.velocityinvalid = true;
    // Stave 2, object 1 becomes selection entry 1, the number handed to sv::notereport below.
    // Passing 0 there, as the first test does, reports the focus instead.
    sv::selectobject(session, 2, 1);
    sv::language = 1;
    sv::Ttempotable tempos;
    tempos.set(1, INT32_MIN, {50.f, 1.f});
    tempos.set(2, INT32_MIN, {72.f, 0.5f});
    sv::notereport(score, session, 1, tempos);
    // Restored before the first ASSERT, which leaves the test on failure and would otherwise carry
    // language 1 into later tests.
    sv::language = 0;
    ASSERT_EQ(links.reportlines.size(), 31u);
    EXPECT_EQ(links.reportlines[0], "Stv 2 obj 1");
    EXPECT_EQ(links.reportlines[2].substr(0, 9), "Half note");
    EXPECT_EQ(links.reportlines[4], "Rest=True");
    // Stave 2 supplies 72 and 0.5; a lookup on stave 1 would give 50 x 100%.
    EXPECT_EQ(links.reportlines[17], "Tempo (cpm x factor)=72 x 50%");
    // An invalid velocity replaces the text of its line without removing the line, so the count
    // stays 31.
    EXPECT_EQ(links.reportlines[28], "Velocity not valid");
}

TEST_F(Tristate, YesAndNoSwapBetweenValuesAndItemsNoChangeStays)
{
    struct Case {
        uint8_t value;
        int32_t item;
    };
    // The mapping is its own inverse: 0 and 1 trade places and 2 maps to itself, so both
    // directions are checked with the same pairs.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 2}}) {
        EXPECT_EQ(sv::tristatetoitem(c.value), c.item);
        EXPECT_EQ(sv::itemtotristate(c.item), c.value);
    }
    EXPECT_TRUE(sv::tristateisyes(1));
    EXPECT_FALSE(sv::tristateisyes(2));
    EXPECT_EQ(sv::booltotristate(true), 1);
    EXPECT_EQ(sv::booltotristate(false), 0);
    EXPECT_EQ(sv::swapyesno(0), 1);
    EXPECT_EQ(sv::swapyesno(1), 0);
    EXPECT_EQ(sv::swapyesno(2), 2);
}

TEST_F(Tristate, AskIntegerAsksAgainUntilTheTextIsANumber)
{
    svtest::Scriptedhooks hooks;
    // "twelve" is refused and leads to a second prompt that starts from that refused text, not
    // from the original "4". The spaces around 12 are accepted.
    hooks.inputanswers = {std::string("twelve"), std::string(" 12 ")};
    std::string text = "4";
    int32_t value = 4;
    bool confirmed = false;
    sv::askinteger("Go to", "Bar number", text, value, confirmed);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(value, 12);
    ASSERT_EQ(hooks.inputs.size(), 2u);
    EXPECT_EQ(hooks.inputs[0].value, "4");
    EXPECT_EQ(hooks.inputs[1].value, "twelve");

    // An empty optional stands for a cancelled prompt: confirmed turns false and value keeps the
    // 12 from the earlier answer.
    hooks.inputanswers = {std::nullopt};
    sv::askinteger("Go to", "Bar number", text, value, confirmed);
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(value, 12);
}

} // namespace
