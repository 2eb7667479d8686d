// Edit commands of the score window on scores of several staves (voice and
// piano, braced pairs, two systems): beam links left in mirrored pairs,
// tremolo beams that go with their chords, the object menus' items, the
// deletions that reach other staves, align, and the press-and-hold.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "editfixture.h"
#include "mousesend.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "layout/barnumbers.h"
#include "layout/undorestore.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/pointerstate.h"
#include "model/selection.h"
#include "model/stems.h"
#include "model/textmeasure.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "window/commands_lines.h"
#include "window/commands_objects.h"
#include "window/commands_popup.h"
#include "window/commands_sound.h"
#include "window/commands_textobjects.h"
#include "window/keymap.h"
#include "window/presshold.h"

#include "dialogs/noteattributes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using namespace sv;
using svtest::add;
using svtest::note;

class Editaudit : public svtest::Windowcommandtest {
protected:
    // The stave a link of note k of stave s reaches, by its side's flags.
    static int linkstave(int s, const Tnotedata &n, bool right)
    {
        if (right) return n.bodn ? s + 1 : n.boup ? s - 1 : s;
        return n.b_bdn ? s + 1 : n.b_bup ? s - 1 : s;
    }
    // Every beam link names a note that links back to it: the half links a
    // command leaves behind, one per line.
    std::string halflinks()
    {
        std::string out;
        for (int s = 1; s <= score.stavecount; ++s) {
            const Tstaverecord &r = *score.staves[s];
            for (int k = 1; k <= lastobject(r); ++k) {
                if (r.objects[k].typ != oknote) continue;
                const Tnotedata &n = r.objects[k].note;
                for (const bool right : {true, false}) {
                    const int partner = right ? n.b_rt : n.b_lf;
                    if (partner == 0) continue;
                    const int ps = linkstave(s, n, right);
                    const Tstaverecord &pr = *score.staves[ps];
                    const bool back = partner <= lastobject(pr) && pr.objects[partner].typ == oknote &&
                                      (right ? pr.objects[partner].note.b_lf : pr.objects[partner].note.b_rt) == k &&
                                      linkstave(ps, pr.objects[partner].note, !right) == s;
                    if (!back)
                        out += std::to_string(s) + ":" + std::to_string(k) + (right ? " right " : " left ") +
                               std::to_string(ps) + ":" + std::to_string(partner) + "\n";
                }
            }
        }
        return out;
    }
};

// Connecting two notes of which one is already beamed to a third: the
// third lets go too, on one stave and between a voice and a piano stave.
TEST_F(Editaudit, ConnectWithBeamLeavesEveryLinkMirrored)
{
    const struct {
        const char *name;
        std::pair<int, int> beamed;                  // already linked, left to right, stave 1
        std::pair<int, int> a, b;                    // the two selected
        bool secondstave;
    } cases[] = {
        {"left note beamed onward", {2, 3}, {1, 2}, {1, 4}, false},
        {"right note beamed from before", {3, 4}, {1, 2}, {1, 4}, false},
        {"upper note beamed onward, lower stave", {2, 3}, {1, 2}, {2, 2}, true},
        {"upper note beamed from before, lower stave", {2, 3}, {1, 3}, {2, 2}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Tstaverecord &voice = stave(100, true);
        Tstaverecord &piano = stave(200);
        note(voice, 100, 0, 4);
        note(voice, 140, 1, 4);
        note(voice, 180, 2, 4);
        note(piano, c.a.second == 3 ? 100 : 160, -2, 4);
        open();
        voice.objects[c.beamed.first].note.b_rt = uint8_t(c.beamed.second);
        voice.objects[c.beamed.second].note.b_lf = uint8_t(c.beamed.first);
        ASSERT_EQ(halflinks(), "");
        select({c.a, c.b});
        w->acCrossStaveBeam->trigger();
        EXPECT_EQ(halflinks(), "");
        EXPECT_TRUE(w->modified());
    }
}

// A beam tremolo between two crotchet chords, taken away again with the
// chords' other notes selected: no beam is left joining the crotchets.
TEST_F(Editaudit, TremoloCountZeroUnlinksTheChordsThatCarriedIt)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 3);
    note(r, 100, 4, 3);
    note(r, 180, 0, 3);
    note(r, 180, 4, 3);
    open();
    for (int k = 2; k <= 5; ++k) r.objects[k].note.s = 0;
    r.objects[2].note.showtail = r.objects[4].note.showtail = false;
    r.objects[3].note.showtail = r.objects[5].note.showtail = true;
    select({{1, 2}, {1, 4}});
    beamtremolo(*w, 2);
    ASSERT_EQ(r.objects[3].note.b_rt, 5) << "the tail notes carry the tremolo";
    ASSERT_TRUE(r.objects[5].note.btrem);
    select({{1, 2}, {1, 4}});
    beamtremolo(*w, 0);
    for (int k = 2; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.objects[k].note.b_lf, 0);
        EXPECT_EQ(r.objects[k].note.b_rt, 0);
        EXPECT_FALSE(r.objects[k].note.btrem);
    }
}

// "Stems as hymn tune" puts the cursor on the upper stave of a braced pair;
// a stave outside such a pair keeps the cursor and only the button goes down.
TEST_F(Editaudit, HymnStemsStartFromTheUpperStaveOfABracedPair)
{
    // Voice, then a piano's right and left hand braced together.
    const struct {
        int cursor, expected;
        bool hymn;
    } cases[] = {{3, 2, true}, {2, 2, true}, {1, 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cursor);
        TearDown();
        SetUp();
        stave(100, true);
        stave(200, true).brace = true;
        stave(300);
        open();
        session.currentstave = uint16_t(c.cursor);
        w->midihymn = 0;
        QAction *button = w->action(QStringLiteral("tbhymnstem"));
        ASSERT_NE(button, nullptr);
        button->trigger();
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(session.currentstave, c.expected);
        EXPECT_EQ(w->midihymn, c.hymn ? 1 : 0);
    }
}

// A deleted note whose tie comes from the previous system lets go of the
// note it came from on the stave of its own part there, and of no other.
TEST_F(Editaudit, DeletingATiedNoteClearsItsPartnerInThePreviousSystem)
{
    // Voice, piano right hand (braced) and left hand, in two systems.
    const char *const names[3] = {"Voice", "Piano", "Piano"};
    for (int system = 0; system < 2; ++system)
        for (int part = 0; part < 3; ++part) {
            Tstaverecord &r = stave(100 + 250 * system + 70 * part, part < 2);
            r.sname = names[part];
            r.brace = part == 1;
            Tobjectrecord &n = note(r, system == 0 ? 500 : 100, 0, 3);
            if (system == 0) n.note.t_rt = tieacrosssystem;
            else n.note.t_lf = tieacrosssystem;
        }
    open();
    session.focusstave = 6;
    session.focusobject = 2;
    w->session().focusopen = true;
    w->action(QStringLiteral("acDelFocusobject"))->trigger();
    ASSERT_EQ(score.staves[6]->nobj, 1) << "the left hand's note is gone";
    EXPECT_EQ(score.staves[3]->objects[2].note.t_rt, 0) << "the left hand's tie in the first system";
    EXPECT_EQ(score.staves[1]->objects[2].note.t_rt, tieacrosssystem) << "the voice keeps its tie";
    EXPECT_EQ(score.staves[2]->objects[2].note.t_rt, tieacrosssystem) << "the right hand keeps its tie";
    EXPECT_TRUE(w->modified());
}

// The symbol menu offers the dynamic levels on a dynamic only, and sizes
// on the symbols that can be sized: not on a multi-bar rest, a trill's
// extension, the dotted and half barlines or the arpeggio waves.
TEST_F(Editaudit, SymbolMenuOffersDynamicsAndSizesWhereTheyApply)
{
    const struct {
        uint8_t symbol;
        bool dynamic, sizes;
    } cases[] = {{159, true, true},  {138, true, true},  {141, true, true},  {160, true, true},
                 {1, false, true},   {137, false, false}, {180, false, false}, {224, false, false},
                 {225, false, false}, {240, false, false}, {241, false, false}, {166, false, true}};
    Tstaverecord &r = stave(100);
    for (const auto &c : cases) add(r, oksymbol, 40 + 20 * r.nobj, r.sy - 20).sy = c.symbol;
    open();
    for (int k = 2; k <= r.nobj; ++k) {
        const auto &c = cases[k - 2];
        SCOPED_TRACE(int(c.symbol));
        ASSERT_TRUE(popupobjectmenu(*w, QPoint(10, 10), 1, k));
        w->menu(QStringLiteral("pumSymbol"))->hide();
        for (const char *level : {"mippp", "mipp", "mip", "mimp", "mimf", "mif", "miff", "mifff"})
            EXPECT_EQ(w->action(QString::fromLatin1(level))->isVisible(), c.dynamic) << level;
        EXPECT_EQ(w->menu(QStringLiteral("miChangeSize"))->menuAction()->isVisible(), c.sizes);
    }
}

// "Principal beam only" is for a note that shares a second beam with the
// note it is beamed back to, and is ticked while the note has it.
TEST_F(Editaudit, PrincipalBeamItemFollowsTheNoteUnderTheMenu)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, 5);                       // 2: semiquaver starting a beam
    note(r, 130, 1, 5).note.singleb = true;   // 3: beamed back to 2, principal beam only
    note(r, 160, 2, 5);                       // 4: beamed back to 3
    note(r, 200, 0, 4);                       // 5: quaver starting a beam
    note(r, 230, 1, 4);                       // 6: quaver beamed back to 5
    note(r, 270, 0, 5);                       // 7: lone semiquaver
    open();
    for (const auto &[l, rt] : {std::pair{2, 3}, std::pair{3, 4}, std::pair{5, 6}}) {
        r.objects[l].note.b_rt = uint8_t(rt);
        r.objects[rt].note.b_lf = uint8_t(l);
    }
    const struct {
        int object;
        bool enabled, ticked;
    } cases[] = {{2, false, false}, {3, true, true}, {4, true, false}, {6, false, false}, {7, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.object);
        ASSERT_TRUE(popupobjectmenu(*w, QPoint(10, 10), 1, c.object));
        QMenu *menu = w->menu(QStringLiteral("pumNote"));
        objectmenupopup(*w, "pumNote");
        menu->hide();
        QAction *item = w->action(QStringLiteral("miPrincipalBeamonly"));
        EXPECT_EQ(item->isEnabled(), c.enabled);
        EXPECT_EQ(item->isChecked(), c.ticked);
    }
    // Chosen on the last semiquaver: one undo step, taken back whole.
    ASSERT_TRUE(popupobjectmenu(*w, QPoint(10, 10), 1, 4));
    w->setfocusopen(true);
    objectmenupopup(*w, "pumNote");
    w->menu(QStringLiteral("pumNote"))->hide();
    const int32_t steps = doc.journal.recordcount;
    w->action(QStringLiteral("miPrincipalBeamonly"))->trigger();
    EXPECT_TRUE(r.objects[4].note.singleb);
    EXPECT_EQ(doc.journal.recordcount, steps + 1);
    undolaststep(doc, session);
    EXPECT_FALSE(r.objects[4].note.singleb);
}

// Deleting a barline of a voice and piano system numbers the bars after it
// again, on the next system too.
TEST_F(Editaudit, DeletingABarlineNumbersTheLaterBarsAgain)
{
    Tstaverecord &voice = stave(100, true);
    Tstaverecord &piano = stave(170);
    Tstaverecord &voice2 = stave(300, true);
    stave(370);
    // A crotchet in every bar, for a bar without music takes no number.
    for (int x : {150, 200, 250, 300, 350, 400, 450}) {
        if (x % 100 == 0) add(voice, okbarline, x, voice.sy);
        else note(voice, x, 0, 3);
    }
    add(piano, okbarline, 300, piano.sy).barline.bind = true; // the piano's own barline
    note(voice2, 200, 0, 3);
    add(voice2, okbarline, 250, voice2.sy);
    note(voice2, 300, 0, 3);
    open();
    refreshbarnumbers(score, session); // as opening a score numbers them
    // Clef, then note, barline, note, barline, note, barline, note.
    const int later = voice2.objects[3].barline.bn;
    ASSERT_EQ(voice.objects[5].barline.bn, voice.objects[3].barline.bn + 1);
    session.focusstave = 1;
    session.focusobject = 3;
    w->session().focusopen = true;
    w->action(QStringLiteral("acDelFocusobject"))->trigger();
    ASSERT_EQ(voice.nobj, 7);
    EXPECT_EQ(voice.objects[4].barline.bn, voice.objects[6].barline.bn - 1);
    EXPECT_EQ(voice2.objects[3].barline.bn, later - 1) << "the next system's bar";
    EXPECT_TRUE(w->modified());
}

// Align with one object selected only says so; with two on the piano's
// staves it lines them up as one undo step. Both end in Music.
TEST_F(Editaudit, AlignNeedsTwoObjectsAndIsOneStep)
{
    stave(100, true);
    Tstaverecord &right = stave(170, true);
    Tstaverecord &left = stave(240);
    right.brace = true;
    add(right, oksymbol, 200, right.sy - 20).sy = 141;
    add(left, oksymbol, 260, left.sy - 20).sy = 141;
    open();
    const int32_t steps = doc.journal.recordcount;
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two);
        hooks.messages.clear();
        w->setmode(emselecting);
        if (two) select({{2, 2}, {3, 2}});
        else select({{2, 2}});
        alignselection(*w, 1);
        EXPECT_EQ(session.editmode, emmusic);
        EXPECT_EQ(hooks.messages.size(), two ? 0u : 1u);
        if (!hooks.messages.empty())
            EXPECT_EQ(hooks.messages[0].text, "There are less than two objects in the box which can be aligned.\n\nNo action taken.");
        EXPECT_EQ(right.objects[2].x == left.objects[2].x, two);
        EXPECT_EQ(doc.journal.recordcount > steps, two);
    }
    undolaststep(doc, session);
    EXPECT_EQ(right.objects[2].x, 200) << "one Undo takes the whole align back";
    EXPECT_EQ(left.objects[2].x, 260);
    EXPECT_EQ(doc.journal.recordcount, steps);
}

// Holding still while dragging a note opens its properties and leaves the
// note where it stands; the release that follows does nothing more.
TEST_F(Editaudit, AHoldWhileDraggingOpensThePropertiesAndDropsTheNote)
{
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    opensettings(settings.filePath(QStringLiteral("hold.ini")).toStdString(), 1);
    writesettingbool("Options", "AllowHold", true);
    Tstaverecord &voice = stave(100, true);
    stave(200);
    note(voice, 150, 0, 3);
    note(voice, 250, 2, 3);
    open();
    int asked = 0;
    TMDIChild::dialogrunner = [&](QDialog &d) {
        if (dynamic_cast<TNoteAttForm *>(&d)) ++asked;
        return int(QDialog::Rejected);
    };
    Qt::MouseButtons held;
    const int headx = voice.objects[2].note.headx ? voice.objects[2].note.headx : 150;
    svtest::sendmouse(*w, held, QEvent::MouseMove, headx, 100, Qt::NoButton, Qt::NoModifier);
    svtest::sendmouse(*w, held, QEvent::MouseButtonPress, headx, 100, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(session.editmode, emmovingobject);
    svtest::sendmouse(*w, held, QEvent::MouseMove, headx + 20, 100, Qt::NoButton, Qt::NoModifier);
    TimerHoldTimer(*w);
    TMDIChild::dialogrunner = nullptr;
    EXPECT_EQ(asked, 1) << "the note's properties";
    EXPECT_NE(session.editmode, emmovingobject);
    EXPECT_TRUE(w->holdacted) << "the hold took this press";
    const int32_t x = voice.objects[2].x;
    svtest::sendmouse(*w, held, QEvent::MouseButtonRelease, headx + 40, 100, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(voice.objects[2].x, x) << "the release after the hold moves nothing";
    EXPECT_EQ(voice.objects[3].x, 250);
    EXPECT_FALSE(w->holdacted);
    closesettings();
}

// Converting "b" and "#" in a text left not transposable, with another
// transposable text on the stave: "convert these too" converts this text
// and the others; No converts this text alone.
TEST_F(Editaudit, ConvertingTheOtherTextsConvertsThisOneToo)
{
    const std::string flat(1, kFlat), sharp(1, kSharp);
    struct Case {
        int maketransposable, others;
        std::string focus, other;
    } const cases[] = {
        {mrno, mryes, "B" + flat + " minor", "F" + sharp},
        {mrno, mrno, "B" + flat + " minor", "F#"},
        {mryes, mryes, "B" + flat + " minor", "F" + sharp},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.maketransposable) + " " + std::to_string(c.others));
        svtest::leaveeditstate(doc, session);
        svtest::reseteditstate(doc, session, 4);
        Tstaverecord &voice = stave(100, true);
        stave(200);
        Tobjectrecord &here = add(voice, okfulltext, 100, 60);
        here.ftext.fstr = "Bb minor";
        Tobjectrecord &there = add(voice, okfulltext, 300, 60);
        there.ftext.fstr = "F#";
        there.ftext.fatt |= tatransposable;
        open();
        session.focusstave = 1;
        session.focusobject = 2;
        w->session().focusopen = true;
        hooks.messages.clear();
        hooks.answers = {mryes, c.maketransposable, c.others};
        miConverttoproperaccidentalsClick(*w);
        ASSERT_EQ(hooks.messages.size(), 3u) << "continue, transposable, the others";
        EXPECT_EQ(std::string(score.staves[1]->objects[2].ftext.fstr), c.focus);
        EXPECT_EQ(std::string(score.staves[1]->objects[3].ftext.fstr), c.other);
        w.reset();
    }
}

// The line, curve and slur buttons carry the hints the user reads.
TEST_F(Editaudit, LineCurveAndSlurButtonsCarryTheirHints)
{
    stave(100);
    open();
    const std::pair<const char *, const char *> hints[] = {
        {"tbslur", "Join two selected notes with a slur"},
        {"tbslurover", "Join two selected notes with a slur"},
        {"tbsolidline", "Normal solid line"},
        {"acDash", "Dotted (dashed) line"},
        {"acWiggly", "Wavy line"},
        {"aclineBreak", "With break"},
        {"tbvertcurve", "Editorial curve"},
        {"tbEndLinemode", "End line mode"},
        {"tblinechgattr", "Alter attributes of selected object(s)"},
        {"tbendcurvemode", "End curve mode"},
        {"tbabort", "Abort hairpin mode"},
    };
    for (const auto &[name, hint] : hints) {
        QAction *a = w->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->toolTip().toStdString(), hint) << name;
    }
    EXPECT_EQ(w->sesize->toolTip().toStdString(), "Dot spacing");
    EXPECT_EQ(std::make_pair(w->sesize->minimum(), w->sesize->maximum()), std::make_pair(3, 50));
    EXPECT_EQ(w->sesize->value(), 3);
}

// A new anchor goes 20 units right of the focus anchor, halfway to its
// right neighbour when that lands within 1 unit of it; the chain stays
// linked both ways.
TEST_F(Editaudit, NewAnchorPointGoesTwentyRightOrHalfwayToItsNeighbour)
{
    struct Case {
        int neighbour, made;
    } const cases[] = {{0, 120}, {121, 110}, {119, 109}, {122, 120}, {200, 120}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.neighbour);
        svtest::leaveeditstate(doc, session);
        svtest::reseteditstate(doc, session, 4);
        Tstaverecord &r = stave(100, true);
        stave(200);
        add(r, okcurve, 60, 90).curve.c_rt = 3;
        add(r, okcurve, 100, 80).curve.c_lf = 2;
        if (c.neighbour) {
            add(r, okcurve, int16_t(c.neighbour), 90).curve.c_lf = 3;
            r.objects[3].curve.c_rt = 4;
        }
        open();
        session.focusstave = 1;
        session.focusobject = 3;
        w->session().focusopen = true;
        miCreateAnchorpointClick(*w);
        const int k = lastobject(r);
        ASSERT_EQ(k, c.neighbour ? 5 : 4);
        EXPECT_EQ(r.objects[k].x, c.made);
        EXPECT_EQ(r.objects[3].curve.c_rt, k);
        EXPECT_EQ(r.objects[k].curve.c_lf, 3);
        EXPECT_EQ(r.objects[k].curve.c_rt, c.neighbour ? 4 : 0);
        if (c.neighbour) EXPECT_EQ(r.objects[4].curve.c_lf, k);
        w.reset();
    }
}

} // namespace
