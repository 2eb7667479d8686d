// The object pop-up menus: which opens for which kind, what the items show
// of the edit copy, and the quick commands that store the copy back as one
// undo step.
#include "windowfixture.h"

#include "dialogs/ornamentform.h"
#include "layout/undorestore.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/undo.h"
#include "services/helprouter.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "window/commands_popup.h"

#include <QAction>
#include <QMenu>

#include <array>
#include <vector>
#include <string>

namespace {

using namespace sv;

// Drives the pop-up menus as a user would, but without a visible menu. A test fills stave 1, calls
// extents and open, opens a menu with rightclick, then reads the items or triggers them. Opening a
// menu sets the session's focus object and edit copy, and the items act on these, so each trigger
// relies on the right click before it. Results are read back from the score, and undolaststep
// shows how many steps a command stored. Objects count from 1 and the clef made by stave is object
// 1, so the first object a test adds is object 2.
class Popupmenus : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        // Twenty levels leave ample room for the longest run of undos here, the six steps of the
        // clef and accidental test. With fewer levels than steps a test could not get back to its
        // starting values.
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        // A test that never opened a window leaves it null, and the empty list then makes the loop
        // do nothing. Menus are hidden while the window still exists, before the base class tears
        // down.
        for (QMenu *m : window ? window->findChildren<QMenu *>() : QList<QMenu *>()) m->hide();
        // The barline test sets this global to 1, which changes the wording of captions; left set,
        // it would carry over into the tests that follow.
        language = 0;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    QAction *item(const char *name) { return window->action(QString::fromLatin1(name)); }
    // Right click on object k of stave s: its menu opens.
    QMenu *rightclick(uint16_t s, int k)
    {
        // A false return means that this kind of object has no menu, and it is passed on as null.
        // Tests that expect a menu can therefore assert on the pointer.
        if (!popupobjectmenu(*window, QPoint(10, 10), s, k)) return nullptr;
        QMenu *m = window->menu(QString::fromLatin1(objectmenuname(score.staves[s]->objects[k].typ)));
        // The menu is hidden as soon as it has opened. Its items keep the captions, ticks and
        // visibility they got on opening, and triggering an action does not need the menu on
        // screen.
        m->hide();
        return m;
    }
    // Looks the object up in the score at each call, so it shows the stored state and not the edit
    // copy in session.inserttemplate.
    Tobjectrecord &object(int k) { return score.staves[1]->objects[k]; }
};

TEST_F(Popupmenus, EachKindOpensItsOwnMenuAndSomeNone)
{
    Tstaverecord &r = stave(100);
    svtest::note(r, 100, 0, 3);
    svtest::add(r, okcommontime, 60, r.sy);
    svtest::add(r, oktie, 120, r.sy);
    svtest::add(r, okstavename, 10, r.sy);
    svtest::add(r, okbarline, 200, r.sy);
    extents();
    open();
    struct Case {
        int k;
        const char *menu; // empty: none opens
    };
    // The numbers follow the order of adding: 1 clef, 2 note, 3 common time, 4 tie, 5 stave name,
    // 6 barline. Kinds 3 to 5 must open nothing.
    const Case cases[] = {{1, "pumClef"}, {2, "pumNote"}, {3, ""}, {4, ""}, {5, ""}, {6, "pumbarline"}};
    for (const Case &c : cases) {
        QMenu *m = rightclick(1, c.k);
        if (!c.menu[0]) {
            EXPECT_EQ(m, nullptr) << c.k;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.k;
        EXPECT_EQ(m->objectName().toStdString(), c.menu);
        // Opening the menu must also move the focus to the clicked object and load the edit copy
        // with its kind, because the shared items such as acProperties work from these and not
        // from the menu.
        EXPECT_EQ(session.focusobject, c.k);
        EXPECT_EQ(session.inserttemplate.typ, object(c.k).typ);
        EXPECT_TRUE(m->actions().contains(item("acProperties"))) << c.menu;
        EXPECT_TRUE(m->actions().contains(item("acDelFocusobject"))) << c.menu;
    }
    // The delete item is shared between the menus, so its caption has to be set anew for the kind
    // at each opening.
    rightclick(1, 6);
    EXPECT_EQ(item("acDelFocusobject")->text(), QStringLiteral("Delete barline"));
}

TEST_F(Popupmenus, KeySignatureOffersTheEnharmonicKey)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &ks = svtest::add(r, okkeysig, 60, r.sy);
    extents();
    open();
    struct Case {
        int8_t ks;
        const char *caption;
        bool enabled;
    };
    // Two enharmonic keys have twelve signs between them: 5 sharps pair with 12 - 5 = 7 flats, and
    // 6 with 6. Four sharps would need 8 flats, more than a signature holds, so the item falls
    // back to its bare caption and is disabled.
    const Case cases[] = {
        {5, "Enharmonic change to 7 flats", true},  {6, "Enharmonic change to 6 flats", true},
        {7, "Enharmonic change to 5 flats", true},  {-7, "Enharmonic change to 5 sharps", true},
        {-6, "Enharmonic change to 6 sharps", true}, {-5, "Enharmonic change to 7 sharps", true},
        {4, "Enharmonic change", false},             {0, "Enharmonic change", false},
    };
    for (const Case &c : cases) {
        // Written straight into the score, past the journal, so these changes add no undo steps.
        // It has to come before the right click, which is when the captions and ticks are worked
        // out.
        ks.keysig.ks = c.ks;
        rightclick(1, 2);
        QAction *eh = item("miksEnharmonicChange");
        EXPECT_EQ(eh->text().toStdString(), c.caption) << int(c.ks);
        EXPECT_EQ(eh->isEnabled(), c.enabled) << int(c.ks);
        // Builds the name of the item for the current key: 7 gives "miks7" and -7 gives "miksm7".
        // The temporary string lives until the whole expression ends, so the pointer from c_str
        // stays valid during the lookup.
        EXPECT_TRUE(item(c.ks < 0 ? ("miksm" + std::to_string(-c.ks)).c_str()
                                  : ("miks" + std::to_string(c.ks)).c_str())
                        ->isChecked());
    }
    // An item sets the signature as one undo step.
    item("miksm3")->trigger();
    // The loop ended with a signature of 0 and its menu opened on object 2, so the item acts on
    // that object and the undo below must give 0 again.
    EXPECT_EQ(score.staves[1]->objects[2].keysig.ks, -3);
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[2].keysig.ks, 0);
}

TEST_F(Popupmenus, BarlineMenuShowsItsNumberAndSetsItsType)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &b = svtest::add(r, okbarline, 200, r.sy);
    b.barline.bn = 12;
    // A forced number equal to the bar number adds "(forced)" to the caption; setting it to 0
    // further down takes the word away again.
    b.barline.fbn = 12;
    b.barline.btyp = 3;
    extents();
    open();
    rightclick(1, 2);
    EXPECT_EQ(item("miBarlinenumberIs")->text(), QStringLiteral("Bar number is 12 (forced)"));
    EXPECT_TRUE(item("miBarRepeatend")->isChecked());
    EXPECT_FALSE(item("miBarNormal")->isChecked());
    EXPECT_FALSE(item("miIndependent")->isEnabled()) << "a one-stave system";
    // The other language setting says "Measure" where the first says "Bar". The caption is made
    // when the menu opens, hence the second right click.
    language = 1;
    score.staves[1]->objects[2].barline.fbn = 0;
    rightclick(1, 2);
    // The space at the end belongs to the caption: it stays when there is no "(forced)" to follow
    // it.
    EXPECT_EQ(item("miBarlinenumberIs")->text(), QStringLiteral("Measure number is 12 "));

    item("miBarDouble")->trigger();
    EXPECT_EQ(score.staves[1]->objects[2].barline.btyp, 1);
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[2].barline.btyp, 3);
}

TEST_F(Popupmenus, ShapesTurnBetweenRoundAndSquareAboutTheirCentre)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &d = svtest::add(r, okdrawobject, 100, 200);
    d.draw.dtyp = 0;
    d.draw.p1x = 10;
    extents();
    open();
    struct Step {
        const char *item;
        int dtyp, x, y, p1x, p1y;
    };
    // Round and square shapes are stored by centre and half width, the others by corner and full
    // size. From centre 100,200 with p1x 10 the rectangle gets corner 100 - 10 = 90 and 200 - 10 =
    // 190, and sides of 2 * 10 = 20. Going back, the centre is 90 + 20 / 2 = 100 and p1x is 10
    // again, while p1y keeps the 20 it was given.
    const Step steps[] = {
        {"miRectangle", 2, 90, 190, 20, 20},
        {"miSquare", 1, 100, 200, 10, 20},
        {"miEllipse", 3, 90, 190, 20, 20},
        {"miCircle", 0, 100, 200, 10, 20},
    };
    for (const Step &s : steps) {
        // The menu is opened anew for each step so that the edit copy starts from the shape the
        // last step stored.
        rightclick(1, 2);
        item(s.item)->trigger();
        const Tobjectrecord &o = score.staves[1]->objects[2];
        EXPECT_EQ(o.draw.dtyp, s.dtyp) << s.item;
        EXPECT_EQ(o.x, s.x) << s.item;
        EXPECT_EQ(o.y, s.y) << s.item;
        EXPECT_EQ(o.draw.p1x, s.p1x) << s.item;
        EXPECT_EQ(o.draw.p1y, s.p1y) << s.item;
    }
    rightclick(1, 2);
    EXPECT_TRUE(item("miCircle")->isChecked());
    item("miShapeWhite")->trigger();
    EXPECT_TRUE(score.staves[1]->objects[2].draw.dwhite);
    // White is a kind of filling, so the one item has to set the solid flag along with the white
    // one.
    EXPECT_TRUE(score.staves[1]->objects[2].draw.solid);
    // Five undos for five commands, four shapes and one filling. An empty journal afterwards
    // proves that no command stored more than one step.
    for (int i = 0; i < 5; ++i) undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[2].draw.dtyp, 0);
    EXPECT_EQ(score.staves[1]->objects[2].x, 100);
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Popupmenus, BoldTogglesOneTextAsOneStepAndHidesForMixedSelections)
{
    // A text holds only an index into this table, and its style lives in the table entry. Making
    // one text bold must therefore point it at a bold entry; changing entry 1 itself would turn
    // the other texts bold too.
    score.scorefonts[1] = Tscorefont{true, "Arial", 12, 0, 0, 0};
    score.scorefonts[2] = Tscorefont{true, "Arial", 12, fontbold, 0, 0};
    Tstaverecord &r = stave(100);
    for (int x : {100, 200, 300}) {
        Tobjectrecord &t = svtest::add(r, oktext, x, 60);
        t.text.font = 1;
        t.text.text = std::string("ab");
    }
    // The middle one of the three texts is bold from the start, which makes the later selection
    // mixed for bold but uniform for italic.
    score.staves[1]->objects[3].text.font = 2;
    extents();
    open();

    rightclick(1, 2);
    EXPECT_TRUE(item("miBold")->isVisible());
    EXPECT_FALSE(item("miBold")->isChecked());
    item("miBold")->trigger();
    // The style is read through the text's index, so the test does not depend on which table entry
    // the command picks.
    EXPECT_TRUE(score.scorefonts[score.staves[1]->objects[2].text.font].style & fontbold);
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[2].text.font, 1);
    EXPECT_FALSE(canundo(doc.journal));

    // With several texts selected the item has to speak for all of them. Bold is hidden because
    // they disagree, while italic stays because none of them has it.
    for (int k : {2, 3, 4}) selectobject(session, 1, k);
    rightclick(1, 2);
    EXPECT_FALSE(item("miBold")->isVisible()) << "two plain, one bold";
    EXPECT_TRUE(item("miItalic")->isVisible());
    EXPECT_FALSE(item("miItalic")->isChecked());
    item("miItalic")->trigger();
    for (int k : {2, 3, 4}) EXPECT_TRUE(score.scorefonts[score.staves[1]->objects[k].text.font].style & fontitalic) << k;
    // One undo must clear italic from all three texts, so the command on a selection is a single
    // step.
    undolaststep(doc, session);
    for (int k : {2, 3, 4}) EXPECT_FALSE(score.scorefonts[score.staves[1]->objects[k].text.font].style & fontitalic) << k;
    clearselection(session);
}

// Respelling is offered for transposable chord names that carry a sharp or
// flat, captioned with the new spelling; turning letters into signs for any
// text that writes "b" or "#".
TEST_F(Popupmenus, TextMenuOffersRespellingAndSignsWhereTheyApply)
{
    struct Case {
        uint8_t kind;
        const char *text;
        bool transposable;
        const char *respelt; // the caption's spelling; empty when not offered
        bool signs;
    };
    // In the score's text 0x1D is the flat sign, so "B\x1D" followed by 7 can be respelt but has
    // no letter left to turn into a sign. That literal is split in two because the hex escape
    // would otherwise take the 7 as a further digit.
    const Case cases[] = {
        {oktext, "Bb7", true, "A#7", true},
        {oktext, "Bb7", false, "", true},
        {oktext, "Cm", true, "", false},
        {okfulltext, "F#m", true, "Gbm", true},
        {okfulltext, "Clarinet in Bb", false, "", true},
        {okfulltext, "dolce", true, "", false},
        {okfulltext, "B\x1D" "7", true, "A#7", false}, // a flat sign already
        {okfulltext, "Gb (\xE0 2)", true, "F# (\xE0 2)", true}, // the score's letters, not UTF-8
    };
    Tstaverecord &r = stave(100);
    for (const Case &c : cases) {
        Tobjectrecord &t = svtest::add(r, c.kind, int16_t(100 + 40 * r.nobj), 60);
        if (c.kind == oktext) {
            t.text.font = 1;
            t.text.text = std::string(c.text);
            t.text.tatt = c.transposable ? tatransposable : 0;
        } else {
            t.ftext.ffnt = 1;
            t.ftext.fstr = std::string(c.text);
            t.ftext.fatt = c.transposable ? tatransposable : 0;
        }
    }
    extents();
    open();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        // Texts were added in table order after the clef, so case 0 is object 2.
        const int k = int(i) + 2; // after the clef
        SCOPED_TRACE(std::string(c.text) + (c.transposable ? " transposable" : ""));
        ASSERT_NE(rightclick(1, k), nullptr);
        QAction *respell = item("miEnharmonicchange");
        EXPECT_EQ(respell->isVisible(), *c.respelt != 0);
        EXPECT_EQ(item("miConverttoproperaccidentals")->isVisible(), c.signs);
        if (!*c.respelt) continue;
        // The expected caption goes through the same conversion as the score's text, since a byte
        // such as 0xE0 alone is not valid UTF-8.
        EXPECT_EQ(respell->text().toStdString(), toqstring(std::string("Enharmonic change: ") + c.respelt).toStdString());
        respell->trigger();
        const Tobjectrecord &t = object(k);
        std::string now = t.typ == oktext ? t.text.text.str() : t.ftext.fstr.str();
        // The command stores real signs, 27 for a sharp and 29 for a flat, whereas the caption
        // uses letters. Mapping them back lets "A", 27, "7" compare equal to "A#7".
        for (char &ch : now) ch = ch == 27 ? '#' : ch == 29 ? 'b' : ch;
        EXPECT_EQ(now, c.respelt) << "the item does what its caption says";
    }
    // With a selection the focus text's own tests do not decide.
    selectobject(session, 1, 4);
    // Object 4 is the "Cm" text, for which the item was hidden on its own. With a selection it is
    // shown, and without a spelling, because the caption can no longer speak for one text.
    rightclick(1, 4);
    EXPECT_TRUE(item("miEnharmonicchange")->isVisible());
    EXPECT_EQ(item("miEnharmonicchange")->text().toStdString(), "Enharmonic change");
    clearselection(session);
}

TEST_F(Popupmenus, CurveStyleReachesEveryAnchor)
{
    Tstaverecord &r = stave(100);
    for (int x : {100, 200, 300}) svtest::add(r, okcurve, x, 60);
    // Anchors 2, 3, 4 linked left to right.
    r.objects[2].curve.c_rt = 3;
    // Each link is stored at both ends: the right link of 2 names 3, and the left link of 3 names
    // 2. The middle anchor has both.
    r.objects[3].curve.c_lf = 2;
    r.objects[3].curve.c_rt = 4;
    r.objects[4].curve.c_lf = 3;
    extents();
    open();
    // The click is on the middle anchor, so the change has to travel along the links in both
    // directions to reach 2 and 4.
    rightclick(1, 3);
    item("miCurvethick4")->trigger();
    // Triggered without opening the menu again, so the second store must keep the thickness that
    // the first one set.
    item("miCurveDotted")->trigger();
    for (int k : {2, 3, 4}) {
        EXPECT_EQ(score.staves[1]->objects[k].curve.cdep, 4) << k;
        EXPECT_EQ(score.staves[1]->objects[k].curve.catt, 1) << k;
    }
    // Opened on an end anchor this time, to show that its menu reads the style set from the middle
    // one.
    rightclick(1, 2);
    EXPECT_TRUE(item("miCurveDotted")->isChecked());
    EXPECT_FALSE(item("miCurveNormal")->isChecked());
    EXPECT_TRUE(item("miCurvethick4")->isChecked());
}

TEST_F(Popupmenus, ClefAndAccidentalChoicesEachStoreOneField)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &a = svtest::add(r, okaccidental, 90, r.sy);
    a.acc.atyp = 1;
    extents();
    open();
    struct Case {
        int k;
        const char *item;
        // Reduces an object to one number so that a single table can check different fields. Some
        // cases pack two fields into it, so that a wrong value in either of them fails the test.
        int (*read)(const Tobjectrecord &);
        int want;
    };
    // Octave down must give 1 * 10 + 0, with the octave up flag clear. Courtesy gives 1 * 1000 +
    // 85: the bracket is set and the accidental moves 5 to the left of its 90. Normal clears the
    // bracket and moves it back to 90.
    const Case cases[] = {
        {1, "miBassclef", [](const Tobjectrecord &o) { return int(o.clef.clef); }, 1},
        {1, "miSmallclef", [](const Tobjectrecord &o) { return int(o.clef.csize); }, 1},
        {1, "miOctavedownclef", [](const Tobjectrecord &o) { return int(o.clef.dn8) * 10 + int(o.clef.up8); }, 10},
        {2, "miDoubleflat", [](const Tobjectrecord &o) { return int(o.acc.atyp); }, -2},
        {2, "miCourtesy", [](const Tobjectrecord &o) { return int(o.acc.abrk) * 1000 + o.x; }, 1085},
        {2, "miAccNormal", [](const Tobjectrecord &o) { return int(o.acc.abrk) * 1000 + o.x; }, 90},
    };
    int steps = 0;
    for (const Case &c : cases) {
        rightclick(1, c.k);
        item(c.item)->trigger();
        ++steps;
        EXPECT_EQ(c.read(score.staves[1]->objects[c.k]), c.want) << c.item;
    }
    rightclick(1, 1);
    EXPECT_TRUE(item("miBassclef")->isChecked());
    EXPECT_TRUE(item("miSmallclef")->isChecked());
    for (int i = 0; i < steps; ++i) undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[1].clef.clef, 0);
    EXPECT_EQ(score.staves[1]->objects[2].acc.atyp, 1);
    // The journal is empty after as many undos as commands, so the courtesy item stores its
    // bracket and its shift together as one step.
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Popupmenus, OrnamentPropertiesStoresTheAccidentalsAndTrillOptions)
{
    Tstaverecord &r = stave(100);
    for (const uint8_t symbol : {166, 105}) { // a trill, and an ornament without trill options
        Tobjectrecord &o = svtest::add(r, oksymbol, 100 + symbol, r.sy - 20);
        o.sy = symbol;
        o.sypar1 = 1;
        o.sypar2 = 3;
        o.sypar3 = 1;
        o.sypar4 = 0;
    }
    extents();
    open();
    // Clears the static runner however the test ends, also when an assertion returns early. The
    // runner holds references to locals of the loop and must not outlive them.
    struct Reset {
        ~Reset() { TMDIChild::dialogrunner = nullptr; }
    } reset;
    struct Case {
        int k;
        bool accept;
        std::array<int, 4> want;
    };
    // Values are in the order upper accidental, lower accidental, baroque, final turn. Cancel must
    // leave all four alone, although the runner has already changed the form by then.
    const Case cases[] = {
        {2, false, {1, 3, 1, 0}},
        {2, true, {2, 0, 0, 1}},
        {3, true, {2, 0, 1, 0}}, // the trill's ticks stay as they were
    };
    int steps = 0;
    for (const Case &c : cases) {
        // A copy, not a reference, so the form is compared with the values from before the
        // command.
        const Tobjectrecord before = object(c.k);
        // Takes the place of the user: it checks what the form was loaded with, changes every
        // option and returns the answer. The cast to a reference throws if some other dialog is
        // shown.
        TMDIChild::dialogrunner = [&](QDialog &d) {
            auto &form = dynamic_cast<TornamentForm &>(d);
            EXPECT_EQ(form.ornament(), before.sy);
            EXPECT_EQ(form.upperaccidental(), before.sypar1);
            EXPECT_EQ(form.loweraccidental(), before.sypar2);
            // Object 3 has sypar3 set too, but its symbol has no trill options, so the form must
            // not report baroque for it.
            EXPECT_EQ(form.baroque(), before.sypar3 == 1 && form.trilloptionsshown());
            form.setupperaccidental(2);
            form.setloweraccidental(0);
            form.setbaroque(false);
            form.setfinalturn(true);
            return c.accept ? int(mrok) : int(mrcancel);
        };
        ASSERT_NE(rightclick(1, c.k), nullptr);
        item("miOrnamentProperties")->trigger();
        steps += c.accept;
        const Tobjectrecord &o = object(c.k);
        // The extra parentheses keep the commas of the array from being read as separate macro
        // arguments.
        EXPECT_EQ((std::array<int, 4>{o.sypar1, o.sypar2, o.sypar3, o.sypar4}), c.want) << c.k << c.accept;
        // The cancelled first case must not mark the score as modified; from the first accepted
        // one on it stays so.
        EXPECT_EQ(window->modified(), steps > 0);
    }
    for (int i = 0; i < steps; ++i) undolaststep(doc, session);
    EXPECT_EQ(object(2).sypar1, 1);
    EXPECT_EQ(object(3).sypar2, 3);
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Popupmenus, OrnamentPropertiesIsOfferedOnOrnamentsAlone)
{
    struct Case {
        uint8_t symbol;
        bool offered;
    };
    // Trill, turns, mordents, the sign after a note; and beside them a
    // multi-bar rest, a dynamic, a fermata and neighbours of the ornaments.
    const Case cases[] = {{166, true}, {105, true}, {106, true}, {91, true},  {92, true},  {110, true},
                          {120, true}, {130, true}, {136, true}, {168, true}, {137, false}, {141, false},
                          {1, false},  {93, false}, {109, false}, {167, false}};
    Tstaverecord &r = stave(100);
    // The call returns the new object, whose symbol is then set. Positions grow with the object
    // count, so the symbols do not fall on one spot.
    for (const Case &c : cases) svtest::add(r, oksymbol, 40 + 20 * r.nobj, r.sy - 20).sy = c.symbol;
    extents();
    open();
    for (int k = 2; k <= r.nobj; ++k) {
        ASSERT_NE(rightclick(1, k), nullptr);
        // Object 2 belongs to case 0, hence the offset of 2 after the clef.
        EXPECT_EQ(item("miOrnamentProperties")->isVisible(), cases[k - 2].offered) << int(object(k).sy);
    }
}

TEST_F(Popupmenus, EnharmonicKeyChangeRespellsTheSignature)
{
    Tstaverecord &r = stave(100);
    svtest::add(r, okkeysig, 60, r.sy).keysig.ks = -6;
    extents();
    open();
    rightclick(1, 2);
    item("miksEnharmonicChange")->trigger();
    // Six flats become 12 - 6 = 6 sharps, so only the sign of the stored value changes.
    EXPECT_EQ(score.staves[1]->objects[2].keysig.ks, 6);
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[2].keysig.ks, -6);
}

TEST_F(Popupmenus, VisibilityCaptionFollowsTheCopy)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &c = r.objects[1];
    extents();
    open();
    for (bool hidden : {false, true}) {
        // Set in the score before the right click, because the caption is worked out from the copy
        // made on opening. It names the action and not the state, so a hidden clef offers to be
        // made visible.
        c.gaset = hidden ? gainvisible : 0;
        rightclick(1, 1);
        EXPECT_EQ(item("acVisible")->text(), hidden ? QStringLiteral("Make visible") : QStringLiteral("Make invisible"));
        EXPECT_EQ(item("miClefGA")->text().isEmpty(), false);
    }
}

TEST_F(Popupmenus, NoteMenuNamesTheNoteAndItsOtherSpellings)
{
    Tstaverecord &r = stave(100);
    svtest::note(r, 100, 0, 5); // a quaver B on the middle line
    Tobjectrecord &rest = svtest::note(r, 200, 0, 3);
    rest.note.rest = true;
    extents();
    open();
    rightclick(1, 2);
    EXPECT_EQ(item("minoteInfo")->text(), QStringLiteral("Note name: B, midi pitch: 71"));
    QMenu *spellings = window->menu(QStringLiteral("miEnharmonicChangeNote1"));
    ASSERT_NE(spellings, nullptr);
    // A submenu is shown or hidden through its menuAction, the entry it has in the parent menu, so
    // that is what has to be tested.
    EXPECT_TRUE(spellings->menuAction()->isVisible());
    EXPECT_TRUE(item("miEH1")->isVisible());
    // B and C flat are the same key, midi pitch 71, which makes C flat another spelling of this
    // note.
    EXPECT_EQ(item("miEH1")->text(), QStringLiteral("C flat"));
    EXPECT_EQ(item("miChangepercmap")->isVisible(), false);
    rightclick(1, 3);
    EXPECT_FALSE(spellings->menuAction()->isVisible()) << "a rest has no spelling";
}

// Swung duplets are offered on a note of a beamed pair of equal, undotted
// notes, from either note, and on no other beamed group.
TEST_F(Popupmenus, SwungDupletsOnlyOnABeamedPairOfEqualUndottedNotes)
{
    Tstaverecord &r = stave(100);
    // Links two notes as neighbours under a beam, setting both ends. Calling it for 4, 5 and then
    // 5, 6 makes a chain of three.
    auto beam = [&r](int a, int b) {
        r.objects[a].note.b_rt = uint8_t(b);
        r.objects[b].note.b_lf = uint8_t(a);
    };
    // Index i becomes object i + 2, so i == 8 gives object 10 the shorter value and makes its pair
    // with 9 unequal.
    for (int i = 0; i < 10; ++i) svtest::note(r, 60 + 30 * i, 0, i == 8 ? 5 : 4); // objects 2..11
    beam(2, 3);              // a pair
    beam(4, 5), beam(5, 6);  // three
    beam(7, 8);              // a dotted pair
    r.objects[7].note.dots = 1;
    beam(9, 10);             // a quaver and a semiquaver
    extents();
    open();
    // Only 2 and 3 qualify, from either side. Notes 4 to 6 are three under one beam, the dot on 7
    // rules out 8 as well, 9 and 10 differ in value, and 11 has no beam.
    const struct {
        int k;
        bool offered;
    } cases[] = {{2, true}, {3, true}, {4, false}, {5, false}, {6, false}, {7, false}, {8, false}, {9, false},
                 {10, false}, {11, false}};
    for (const auto &c : cases) {
        rightclick(1, c.k);
        EXPECT_EQ(item("miSwungDuplets")->isVisible(), c.offered) << c.k;
    }
    EXPECT_TRUE(window->menu(QStringLiteral("pumNote"))->actions().contains(item("miSwungDuplets")));
}

// The tie items are for a note a tie or slur ends on, named for which it
// is; a rest's menu deletes a rest.
TEST_F(Popupmenus, TieItemsNameTheLinkAndARestIsDeletedAsARest)
{
    Tstaverecord &r = stave(100);
    svtest::note(r, 100, 0, 3);
    svtest::note(r, 150, 0, 3).note.t_lf = 2;  // tied from the note before
    // The same left link is a tie between notes at one height and a slur between different
    // heights: 0 to 0 is a tie, 0 to 2 a slur, and the 2 to 2 of the next note a tie again.
    svtest::note(r, 200, 2, 3).note.t_lf = 3;  // slurred from a lower note
    svtest::note(r, 250, 2, 3).note.t_lf = 4;
    r.objects[5].note.tieatt = tiedotted;
    svtest::note(r, 300, 2, 3).note.t_lf = 5;
    // An invisible tie gets neither item, although the note does have a left link.
    r.objects[6].note.tieatt = tieinvisible;
    svtest::note(r, 350, 0, 3).note.rest = true;
    extents();
    open();
    struct Case {
        int k;
        const char *curve, *dotted, *del;
    } cases[] = {
        {2, nullptr, nullptr, "Delete note"},
        {3, "Convert tie to curve", "Make tie dotted", "Delete note"},
        {4, "Convert slur to curve", "Make slur dotted", "Delete note"},
        {5, "Convert tie to curve", "Make tie undotted", "Delete note"},
        {6, nullptr, nullptr, "Delete note"},
        {7, nullptr, nullptr, "Delete rest"},
    };
    for (const Case &c : cases) {
        rightclick(1, c.k);
        EXPECT_EQ(item("miConvertslurtocurve")->isVisible(), c.curve != nullptr) << c.k;
        EXPECT_EQ(item("miMaketiedotted")->isVisible(), c.dotted != nullptr) << c.k;
        // Captions are compared only where the item is offered; a null entry in the table means
        // that it must be hidden.
        if (c.curve) EXPECT_EQ(item("miConvertslurtocurve")->text(), QString::fromLatin1(c.curve)) << c.k;
        if (c.dotted) EXPECT_EQ(item("miMaketiedotted")->text(), QString::fromLatin1(c.dotted)) << c.k;
        EXPECT_EQ(item("acDelFocusobject")->text(), QString::fromLatin1(c.del)) << c.k;
    }
}

// A rest takes no accidental: its menu offers none, and the accidental
// commands (from the note menu or the Add menu) leave it alone.
TEST_F(Popupmenus, RestMenuOffersNoAccidentalAndTheCommandsAddNone)
{
    Tstaverecord &r = stave(100);
    svtest::note(r, 100, 0, 3);
    svtest::note(r, 200, 0, 3).note.rest = true;
    extents();
    open();
    const char *const plain[] = {"miNoteSharp2", "miNoteSharp", "minoteNatural", "miNoteFlat", "minoteflat2",
                                 "miDelNoteAcc"};
    const char *const quarter[] = {"miNote3Qsharp", "miNoteQsharp", "miNoteQFlat", "miNote3Qflat"};
    // The plain accidentals do not depend on the option, while the quarter tone ones follow it on
    // a note. A rest shows none of either, whatever the option is.
    for (bool quartertones : {false, true}) {
        score.scoreoptions.quartertones = quartertones;
        rightclick(1, 2);
        for (const char *name : plain) EXPECT_TRUE(item(name)->isVisible()) << name << " on a note";
        for (const char *name : quarter) EXPECT_EQ(item(name)->isVisible(), quartertones) << name << " on a note";
        rightclick(1, 3);
        for (const char *name : plain) EXPECT_FALSE(item(name)->isVisible()) << name << " on a rest";
        for (const char *name : quarter) EXPECT_FALSE(item(name)->isVisible()) << name << " on a rest";
    }
    const int objects = r.nobj;
    for (const char *name : {"miNoteSharp", "miQuartersharp"}) {
        rightclick(1, 3);
        item(name)->trigger();
        // Doing nothing means three things here: no object is added, the rest gets no link to an
        // accidental, and no empty undo step is left behind.
        EXPECT_EQ(score.staves[1]->nobj, objects) << name;
        EXPECT_EQ(score.staves[1]->objects[3].note.nalink, 0) << name;
        EXPECT_FALSE(canundo(doc.journal)) << name;
    }
    score.scoreoptions.quartertones = false;
}


// Set attributes and Information select the object their menu was opened on
// when nothing is selected; on the object the hover left open they leave
// nothing selected behind, OK or Cancel.
TEST_F(Popupmenus, CommandsThatSelectTheFocusObjectLeaveNothingSelected)
{
    Tstaverecord &r = stave(100);
    svtest::note(r, 100, 0, 3);
    Tobjectrecord &t = svtest::add(r, oktext, 200, 60);
    t.text.text = std::string("ab");
    extents();
    open();
    const struct {
        int k;
        const char *command;
        int answer;
    } cases[] = {{2, "acsetGA", mrok}, {2, "acsetGA", mrcancel}, {3, "acsetGA", mrcancel},
                 {3, "miTextInformation", mrok}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " on " << c.k << " answered " << c.answer);
        // Starting with nothing selected forces the command to select the focus object itself, and
        // that selection is what must be gone afterwards.
        resetselection(session);
        ASSERT_NE(rightclick(1, c.k), nullptr);
        // Puts the window in the state that hovering over an object leaves, the case in which the
        // command has to clean up after itself.
        window->setfocusopen(true);
        TMDIChild::dialogrunner = [&](QDialog &) { return c.answer; };
        item(c.command)->trigger();
        // The runner refers to the case of this pass, so it is cleared before the next one begins.
        TMDIChild::dialogrunner = nullptr;
        EXPECT_EQ(session.selectioncount, 0);
    }
}

// "Notation guide" opens the guide's page of the object under the mouse; a
// rest, as the first selected object, has a page of its own.
TEST_F(Popupmenus, NotationGuideOpensThePageOfTheObjectUnderTheMouse)
{
    // Records the topic of each page asked for in place of showing it. Returning true from
    // htmlhelp reports the page as shown.
    struct Viewer : Thelpviewer {
        std::vector<int32_t> topics;
        bool htmlhelp(const std::string &, int, int32_t data) override
        {
            topics.push_back(data);
            return true;
        }
        bool textpopup(int, int, const std::string &, int32_t, const std::string &) override { return true; }
        bool winhelp(const std::string &, int, int32_t) override { return false; }
        void cursorposition(int &x, int &y) override { x = y = 0; }
    } viewer;
    installhelpviewer(&viewer);
    THelpRouter router;
    notationguideavailable = true;
    Tstaverecord &r = stave(100);
    svtest::note(r, 100, 0, 3);
    svtest::note(r, 140, 0, 3).note.rest = true;
    extents();
    open();
    // The clef, the note and the rest each have their own topic. A click on the note with the rest
    // selected must give the rest's page, 7000, while the note selected in its own place still
    // gives 3000.
    const struct {
        int k, selected; // selected: 0 none
        int32_t topic;
    } cases[] = {{1, 0, 5000}, {2, 0, 3000}, {2, 3, 7000}, {2, 2, 3000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " with " << c.selected << " selected");
        resetselection(session);
        ASSERT_NE(rightclick(1, c.k), nullptr);
        // Selected after the menu has opened, so the command has to look at the selection when it
        // is triggered.
        if (c.selected) selectobject(session, 1, c.selected);
        // Emptied for each case, so that the comparison also catches a command that opens more
        // than one page.
        viewer.topics.clear();
        item("acFocusGuide")->trigger();
        EXPECT_EQ(viewer.topics, std::vector<int32_t>{c.topic});
    }
    resetselection(session);
    // The viewer is a local of this test, so its pointer is withdrawn before it goes out of scope.
    installhelpviewer(nullptr);
    notationguideavailable = false;
}

} // namespace
