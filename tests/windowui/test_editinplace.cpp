// Editing on the page: texts, lyrics and chord names typed at the tether
// point, lines, hairpins and curves placed with the mouse, each one undo
// step that gives the saved document back.
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "documents/readwrite.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/objects.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "window/commands_edit.h"
#include "window/commands_add.h"
#include "window/commands_place.h"
#include "window/commands_preview.h"
#include "window/focusmoves.h"
#include "model/pointerstate.h"
#include "window/commands_score.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sv;

// Runs an editing window over a small score and checks what its commands leave behind. SetUp
// builds two staves with two notes each and opens the window on them last; TearDown takes the
// window away before the document and session are reset. The tests send key events, call window
// commands or set session fields directly, then read the result from the score's staves, the
// session, the recorded messages and the undo journal. Where undo is tested, the saved text of the
// score is taken before the edit and compared again after acUndoExecute.
class Editinplace : public svtest::Scoretest {
protected:
    // Replies to message boxes are put in hooks.answers before a command runs; the boxes it raised
    // are read afterwards from hooks.messages.
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        // Two tests lower this level before they expect an advisory message, so the value here is
        // part of what the others rely on.
        userlevel = 4;
        createsuppressedmessages();
        for (int y : {150, 300}) {
            Tstaverecord &r = svtest::plainstave(score, y);
            for (int16_t x : {200, 300}) {
                // Objects count from 1 and nobj is the index of the last one, so the count is
                // raised before the slot is used. The loops below run from 1 to nobj inclusive for
                // the same reason.
                Tobjectrecord &o = r.objects[++r.nobj];
                initobjectkind(o, oknote);
                o.x = x;
                o.y = r.sy;
                o.note.d = 3;
            }
        }
        // The window opens only now, on a score whose staves and notes are already in place.
        svtest::openkeywindow(owneddocument, ownedsession, w);
    }
    void TearDown() override
    {
        // The window was opened on this document and session, so it must be gone before the lines
        // below clear them.
        w.reset();
        resetundo(doc);
        suppressedmessages.reset();
        resetdrawstate();
        resetscore(doc, session);
    }
    // sendEvent delivers at once, without the event queue, so the effect of the key is there to be
    // checked when this returns.
    void type(int key, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(w.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(w.get(), &release);
    }
    // Letters must be lower case: 'c' becomes Key_A + 2 with the text "c". The marks stand for the
    // ways a space can arrive: '~' is Ctrl+Space carrying a space as text, '_' carries no text and
    // '^' carries a single NUL character.
    void typeword(const std::string &word)
    {
        for (char c : word) {
            if (c == ' ') type(Qt::Key_Space, " ");
            else if (c == '~') type(Qt::Key_Space, " ", Qt::ControlModifier);
            // Ctrl+Space as X11 delivers it: no text, or a NUL.
            else if (c == '_') type(Qt::Key_Space, QString(), Qt::ControlModifier);
            else if (c == '^') type(Qt::Key_Space, QString(QChar(0)), Qt::ControlModifier);
            else if (c == '-') type(Qt::Key_Minus, "-");
            else type(Qt::Key_A + (c - 'a'), QString(QChar(c)));
        }
    }
    // The texts come in the order of the object slots, not sorted by x, so a comparison with an
    // expected list also checks the order in which they were stored.
    std::vector<std::string> texts(uint16_t s)
    {
        std::vector<std::string> v;
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == okfulltext) v.emplace_back(score.staves[s]->objects[k].ftext.fstr.view());
        return v;
    }
    // Gives the first text object that matches exactly, or null. The pointer leads into the
    // stave's own object array, so it must not be kept across an edit.
    const Tobjectrecord *text(uint16_t s, const std::string &t)
    {
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == okfulltext && score.staves[s]->objects[k].ftext.fstr.view() == t)
                return &score.staves[s]->objects[k];
        return nullptr;
    }
    // Only the part from the score's heading onwards is compared, so whatever the writer puts
    // before it cannot make two states differ. If the heading were not found, substr would throw
    // and the test would fail instead of comparing nothing.
    std::string document()
    {
        const std::string t = writepreparedscoretext(score, "a.svq", Tsavescope::whole(score));
        return t.substr(t.find("SCORE 1 of 1"));
    }
    // The count is the total to reach, not the number to add: on a stave that already holds that
    // many, nothing happens. Each symbol stands 3 to the right of the last, so slot 249 lands at x
    // 757.
    void fill(uint16_t s, int count)
    {
        Tstaverecord &r = *score.staves[s];
        while (r.nobj < count) {
            Tobjectrecord &o = r.objects[++r.nobj];
            initobjectkind(o, oksymbol);
            o.sy = 70;
            o.x = int16_t(10 + 3 * r.nobj);
            o.y = r.sy - 40;
        }
    }
};

TEST_F(Editinplace, TypedTextBecomesTextObjects)
{
    const std::string hard(1, char(30));
    // typed is in the notation of typeword; made lists the text objects the stave must hold
    // afterwards, in slot order.
    struct Case {
        const char *name;
        bool lyric;
        std::string typed;
        std::vector<std::string> made;
    };
    const std::vector<Case> cases = {
        {"two words", false, "ab cd", {"ab", "cd"}},
        {"a hard space keeps one text", false, "ab~cd", {"ab" + hard + "cd"}},
        {"Ctrl+Space without text is a hard space", false, "ab_cd^e", {"ab" + hard + "cd" + hard + "e"}},
        {"and one in a lyric", true, "ab_cd", {"ab" + hard + "cd"}},
        {"a lyric hyphen stands alone", true, "syl-la", {"syl", "-", "la"}},
    };
    for (const Case &c : cases) {
        Tstaverecord &r = *score.staves[1];
        // Texts of the case before are removed from the last slot down, so that a deletion cannot
        // disturb a slot still to be visited. The stave is then compacted before typing starts.
        for (int k = r.nobj; k >= 1; --k)
            if (r.objects[k].typ == okfulltext) deleteobject(score, 1, uint8_t(k));
        compactstave(score, session, 1, false);
        // Each case starts typing at the first note, wherever the case before left the cursor.
        session.cursorx = 200;
        // lyricmode is set before text mode is entered. Return must end both, which the checks
        // after the typing confirm.
        w->lyricmode = c.lyric;
        w->setmode(emtext);
        ASSERT_EQ(session.editmode, emtext) << c.name;
        typeword(c.typed);
        type(Qt::Key_Return, "\r");
        EXPECT_EQ(session.editmode, emmusic) << c.name;
        EXPECT_FALSE(w->lyricmode) << c.name;
        EXPECT_EQ(texts(1), c.made) << c.name;
    }
    // The lone hyphen stands between the two syllables, both at their notes.
    const Tobjectrecord *syl = text(1, "syl"), *dash = text(1, "-"), *la = text(1, "la");
    // These are the objects of the last case, still on the stave because texts are cleared only at
    // the start of a pass. The hyphen case must therefore stay last in the table. The assertion
    // guards the pointers used below.
    ASSERT_TRUE(syl && dash && la);
    EXPECT_GT(dash->x, syl->x);
    EXPECT_LT(dash->x, la->x);
    EXPECT_EQ(syl->ttyp, 1);
    // The syllable starts to the left of its note at 200, and the second one starts no more than
    // 20 to the left of the note at 300 or anywhere after it.
    EXPECT_LT(syl->x, 200);
    EXPECT_GT(la->x + 20, 300);
}

TEST_F(Editinplace, EachPlacementIsOneUndoStep)
{
    // kind is the object type the edit must leave on stave 1. edit has to finish its own
    // placement, because the undo step is counted as soon as it returns.
    struct Case {
        const char *name;
        std::function<void()> edit;
        uint8_t kind;
    };
    const std::vector<Case> cases = {
        {"typed text", [this] { w->setmode(emtext); typeword("dolce"); type(Qt::Key_Return, "\r"); }, okfulltext},
        {"slur", [this] {
             // Points are only gathered in the session while curve mode is on; finishcurve turns
             // them into objects on the stave.
             w->setmode(emcurve);
             for (QPoint p : {QPoint(200, 130), QPoint(250, 120), QPoint(300, 130)}) addcurvepoint(*w, p.x(), p.y(), false);
             finishcurve(*w);
             w->setmode(emmusic);
         }, okcurve},
        {"line", [this] { addline(*w, QPoint(200, 120), QPoint(300, 120), 1, 5, 5, 0); }, okline},
        {"hairpin", [this] { addhairpin(*w, QPoint(200, 190), QPoint(300, 195)); }, okhairpin},
        {"circle", [this] {
             w->shapetype = 2;
             w->setmode(emdrawing);
             // The first release sets one corner, the move stretches the shape and the second
             // release ends it. The tool must then be back in Music with nothing left half
             // inserted.
             shapetoolrelease(*w, 0, 250, 100);
             shapetoolmove(*w, 262, 105);
             shapetoolrelease(*w, 0, 262, 105);
             EXPECT_EQ(session.editmode, emmusic);
             EXPECT_FALSE(session.inserting);
         }, okdrawobject},
    };
    for (const Case &c : cases) {
        w->setmode(emmusic);
        // The text is taken after the switch to Music, so only the edit itself lies between this
        // state and the one compared after undo.
        const std::string before = document();
        // The count is compared with its value before this case, not with a fixed number, so
        // earlier cases do not matter.
        const int32_t records = doc.journal.recordcount;
        c.edit();
        int made = 0;
        // A match adds one. The check asks only for more than none because a curve makes one
        // object for each of its points.
        for (int k = 1; k <= score.staves[1]->nobj; ++k) made += score.staves[1]->objects[k].typ == c.kind;
        EXPECT_GT(made, 0) << c.name;
        EXPECT_EQ(doc.journal.recordcount, records + 1) << c.name;
        EXPECT_TRUE(w->modified()) << c.name;
        // Besides being the check, this undo clears the stave for the next case.
        acUndoExecute(*w);
        EXPECT_EQ(document(), before) << c.name;
    }
}

// A hairpin drawn and a symbol placed under the upper stave belong to it,
// though the insertion point stands on the lower one.
TEST_F(Editinplace, HairpinsAndSymbolsGoToTheStaveTheyArePlacedBy)
{
    struct Case {
        const char *name;
        std::function<void()> place;
        uint8_t kind;
    };
    const std::vector<Case> cases = {
        {"hairpin", [this] {
             w->setmode(emhairpin);
             // With no band being drawn, the first mouse release starts the hairpin and the second
             // ends it. At y 190 it lies 40 below the upper stave's 150 and 110 above the lower
             // one's 300, so the upper stave is the nearer.
             session.tools.rubberbanding = false;
             w->MainImageMouseUp(0, 0, 200, 190);
             w->MainImageMouseUp(0, 0, 300, 195);
         }, okhairpin},
        {"symbol", [this] {
             w->setmode(emsymbol);
             symbolsmany = false;   // one symbol, then back to Music
             // The template is filled after symbol mode has been entered, so the symbol placed by
             // the click is the one set up here.
             initobjectkind(session.inserttemplate, oksymbol);
             session.inserttemplate.sy = 139;
             symboltoolrelease(*w, 0, 250, 185);
         }, oksymbol},
    };
    for (const Case &c : cases) {
        w->setmode(emmusic);
        // The insertion point goes to the lower stave for each case; a placement that followed it
        // would be counted in on[2].
        w->setcurrentstave(2, true);
        c.place();
        // Staves count from 1, so slot 0 stays unused. The cases are not undone, but they place
        // different kinds and so do not mix in the count.
        int on[3] = {0, 0, 0};
        for (int s = 1; s <= 2; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) on[s] += score.staves[s]->objects[k].typ == c.kind;
        EXPECT_EQ(on[1], 1) << c.name;
        EXPECT_EQ(on[2], 0) << c.name;
        EXPECT_EQ(session.editmode, emmusic) << c.name;
    }
}

TEST_F(Editinplace, FullStaveRefusesAndCurvesAreLimited)
{
    // One slot is left below the limit of 250 objects. A line takes a single object, so the first
    // is accepted without a message and the next is refused.
    fill(1, 249);
    EXPECT_TRUE(addline(*w, QPoint(200, 120), QPoint(300, 120), 1, 5, 5, 0));
    EXPECT_EQ(score.staves[1]->nobj, 250);
    EXPECT_TRUE(hooks.messages.empty());
    // A refusal returns false, leaves the object count alone and raises one message, so two
    // refusals give the two messages counted below.
    EXPECT_FALSE(addline(*w, QPoint(200, 120), QPoint(300, 120), 1, 5, 5, 0));
    EXPECT_FALSE(addhairpin(*w, QPoint(200, 190), QPoint(300, 195)));
    EXPECT_EQ(score.staves[1]->nobj, 250);
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].heading, "Stave full");
    EXPECT_EQ(hooks.messages[0].text, "Stave too complex to add this object");

    // 200 objects leave room for 50 curve points; an empty stave for 100.
    for (const auto &[objects, most] : std::vector<std::pair<int, int>>{{200, 50}, {2, 100}}) {
        session.currentstave = 2;
        // fill only adds, so the stave must be emptied first: the second round wants 2 objects
        // where the first left 200.
        score.staves[2]->nobj = 0;
        fill(2, objects);
        w->setmode(emcurve);
        hooks.messages.clear();
        // The 120 points, from x 30 to 625, exceed both limits. With 200 objects the stave has 250
        // - 200 = 50 slots left; with 2 it has 248, and the curve's own limit of 100 applies.
        for (int i = 0; i < 120; ++i) addcurvepoint(*w, 30 + 5 * i, 290, false);
        EXPECT_EQ(session.tools.curvepointcount, most) << objects;
        ASSERT_FALSE(hooks.messages.empty()) << objects;
        EXPECT_EQ(hooks.messages.back().heading, "Over-specified curve");
        EXPECT_EQ(hooks.messages.back().text, "Too many points in curve");
        w->setmode(emmusic);
    }
}

TEST_F(Editinplace, CurvePointsAreLinkedLeftToRight)
{
    w->setmode(emcurve);
    // Right to left, with one point too close to the first to count.
    for (QPoint p : {QPoint(400, 130), QPoint(401, 160), QPoint(300, 120), QPoint(200, 130)})
        addcurvepoint(*w, p.x(), p.y(), false);
    // The point at 401 is 30 lower than the first but only 1 away in x, and it is dropped. Points
    // 5 apart in x at equal height are accepted in the test above, so closeness goes by x.
    EXPECT_EQ(session.tools.curvepointcount, 3);
    EXPECT_EQ(finishcurve(*w), 1);
    const Tstaverecord &r = *score.staves[1];
    int first = 0;
    // c_lf and c_rt hold the slot numbers of the neighbouring points. Zero means no neighbour,
    // which is free for that use because slots count from 1; the point without a left neighbour
    // starts the chain.
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == okcurve && r.objects[k].curve.c_lf == 0) first = k;
    ASSERT_GT(first, 0);
    std::vector<int> xs;
    for (int k = first; k != 0; k = r.objects[k].curve.c_rt) {
        xs.push_back(r.objects[k].x);
        // A chain linked into a ring would never reach zero. Stopping after six entries turns that
        // into a failed comparison instead of an endless loop.
        if (xs.size() > 5) break;
    }
    EXPECT_EQ(xs, (std::vector<int>{200, 300, 400}));
    // Finishing again with no points left changes nothing.
    session.tools.curvepointcount = 0;
    const std::string before = document();
    EXPECT_EQ(finishcurve(*w), 1);
    EXPECT_EQ(document(), before);
}

TEST_F(Editinplace, TimeSignatureTypesStoreTheirNumbers)
{
    // style, upper and lower are what is passed in; top, bot, fig1 and spec are what the object
    // must hold afterwards.
    struct Case {
        int style, upper, lower;
        uint8_t top, bot;
        bool fig1;
        uint8_t spec;
    };
    // Style 0 stores both numbers, 3 over 8. Styles 1 and 2 ignore the 7 and 2 passed in and store
    // 4 over 4 with the style in spec. Style 3 keeps only the upper number, 5 over 1, and sets
    // fig1. Style -1 changes nothing.
    const Case cases[] = {
        {0, 3, 8, 3, 8, false, 0},  {1, 7, 2, 4, 4, false, 1}, {2, 7, 2, 4, 4, false, 2},
        {3, 5, 8, 5, 1, true, 0},   {-1, 9, 9, 6, 8, false, 0},
    };
    for (const Case &c : cases) {
        Tobjectrecord o;
        initobjectkind(o, oktimesig);
        // The object starts as 6 over 8, a value no other case expects, so that a style which
        // leaves the numbers alone can be told from one that writes them.
        o.timesig.top = 6;
        o.timesig.bot = 8;
        settimesigchoice(o, c.style, c.upper, c.lower);
        EXPECT_EQ(o.timesig.top, c.top) << c.style;
        EXPECT_EQ(o.timesig.bot, c.bot) << c.style;
        EXPECT_EQ(o.timesig.fig1, c.fig1) << c.style;
        EXPECT_EQ(o.timesig.spec, c.spec) << c.style;
    }
}

TEST_F(Editinplace, StaveCommandsAskAndTakeOneUndoStep)
{
    // Deleting: the only stave is refused; otherwise one step brings it back.
    const std::string before = document();
    // One answer is enough: it confirms the first deletion, and the second is refused because a
    // single stave is left.
    hooks.answers = {mrok};
    deletestavecommand(*w);
    ASSERT_EQ(score.stavecount, 1);
    EXPECT_EQ(doc.journal.recordcount > 0, true);
    deletestavecommand(*w);
    EXPECT_EQ(score.stavecount, 1);
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().heading, "One stave only");
    EXPECT_EQ(hooks.messages.back().text, "Cannot delete the only stave.");
    // The refused deletion must not have left a step of its own, or this single undo would not
    // bring the first stave back.
    acUndoExecute(*w);
    EXPECT_EQ(document(), before);

    // The size toggles and comes back; the warning only on the way to small.
    userlevel = 2;
    hooks.messages.clear();
    changestavesize(*w);
    EXPECT_EQ(score.staves[1]->size, 1);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(1062));
    changestavesize(*w);
    EXPECT_EQ(score.staves[1]->size, 0);
    EXPECT_EQ(hooks.messages.size(), 1u);
    // One undo for each of the two size changes.
    acUndoExecute(*w);
    acUndoExecute(*w);
    EXPECT_EQ(document(), before);
}

TEST_F(Editinplace, MergeIsRefusedInsideASystemAndAlwaysSummed)
{
    score.scorepagecount = 3;
    // The join ties stave 1 to stave 2. Merging after stave 1 or before stave 2 would come between
    // them, so both are refused, each with its own text; before stave 1 is allowed and goes on to
    // ask for a file.
    score.staves[1]->join = true;
    const auto keep = askmergefile;
    // An empty name stands for a cancelled file dialog. The function is shared by the whole
    // program, so the earlier one is kept and put back at the end.
    askmergefile = [] { return std::string(); };
    MergeFileAfterClick(*w);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "File merge");
    EXPECT_EQ(hooks.messages[0].text, loadstr(967));
    session.currentstave = 2;
    MergeFileBeforeClick(*w);
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].text, loadstr(968));
    // Cancelled: still summed up.
    session.currentstave = 1;
    MergeFileBeforeClick(*w);
    ASSERT_EQ(hooks.messages.size(), 3u);
    EXPECT_EQ(hooks.messages[2].text, "File not merged. Current page total is still 3.");
    // The two blanks are expected: the word "not" stands between them when nothing was merged.
    // "still" likewise becomes "now".
    EXPECT_EQ(mergesummary(true, true, 4), "File  merged. Current page total is now 4.");
    askmergefile = keep;
}

TEST_F(Editinplace, PreviewShowsPagesInPairs)
{
    // With stave 2 moved to page 2 and this one on page 3, each of the three pages holds one
    // stave.
    svtest::plainstave(score, 400, 3);
    score.staves[2]->pagen = 2;
    score.scorepagecount = 3;
    w->resize(900, 700);
    // isVisible is true only when the parent widgets are shown too, so the window itself must be
    // on show for the checks below to mean anything.
    w->show();
    const auto shown = [this](bool right) { return previewimage(*w, right)->isVisible(); };
    const auto enabled = [this](const char *name) { return previewcontrol(*w, name)->isEnabled(); };
    const auto label = [this] {
        return static_cast<QLabel *>(previewcontrol(*w, "labPageNums"))->text().toStdString();
    };
    w->shownpage = 3;
    w->setmode(empreview);
    ASSERT_EQ(session.editmode, empreview);
    // The pair is named by its even left page: 0 with 1, 2 with 3. Opening on page 3 therefore
    // gives 2.
    EXPECT_EQ(previewstate.page, 2) << "page 3 stands beside page 2";
    EXPECT_TRUE(shown(false));
    EXPECT_TRUE(shown(true));
    EXPECT_FALSE(w->MainImage->isVisible());
    EXPECT_TRUE(enabled("sbNext"));
    EXPECT_EQ(label(), "Pages 2 - 3");
    steppreview(*w, 2);
    EXPECT_EQ(previewstate.page, 2) << "page 4 would pass the page count";
    steppreview(*w, -2);
    // Pair 0 has no left page, which is why only the right image is shown and the label names page
    // 1 alone.
    EXPECT_EQ(previewstate.page, 0);
    EXPECT_FALSE(shown(false)) << "page 1 stands alone on the right";
    EXPECT_TRUE(shown(true));
    EXPECT_EQ(label(), "Page 1");
    EXPECT_FALSE(enabled("sbprevious"));
    steppreview(*w, 2);
    EXPECT_EQ(previewstate.page, 2);
    EXPECT_FALSE(enabled("sbNext"));
    w->setmode(emmusic);
    EXPECT_TRUE(w->MainImage->isVisible());
    EXPECT_FALSE(shown(false));
    EXPECT_FALSE(previewpanel(*w)->isVisible());

    // One page: centred, no stepping.
    score.staves[2]->pagen = 1;
    score.staves[3]->pagen = 1;
    score.scorepagecount = 1;
    // The page shown is set again because page 3 no longer exists once all staves are on page 1.
    w->shownpage = 1;
    w->setmode(empreview);
    EXPECT_TRUE(shown(false));
    EXPECT_FALSE(shown(true));
    EXPECT_FALSE(enabled("sbprevious"));
    EXPECT_FALSE(enabled("sbNext"));
    steppreview(*w, 2);
    EXPECT_EQ(label(), "Page 1");
    w->setmode(emmusic);
}

TEST_F(Editinplace, FocusObjectMovesByKey)
{
    ASSERT_TRUE(addline(*w, QPoint(200, 120), QPoint(300, 110), 1, 5, 5, 0));
    // Taken after the line has been added, so the three undos below lead back to the line as drawn
    // and not to the bare stave.
    const std::string before = document();
    int line = 0;
    for (int k = 1; k <= score.staves[1]->nobj; ++k)
        if (score.staves[1]->objects[k].typ == okline) line = k;
    ASSERT_GT(line, 0);
    const Tobjectrecord &l = score.staves[1]->objects[line];
    struct Case { uint8_t part; int dx, dy; QPoint start, end; };
    // The moves add up from case to case. The end is stored relative to the start, 100 and -10 at
    // first. Moving only the start by 3, 2 must make that 97 and -12 to keep the end at 300, 110;
    // moving only the end by -3 then makes it 94.
    const Case cases[] = {
        {0, 3, 2, {203, 122}, {300, 110}},  // the start moves, the end stays
        {1, 3, 2, {206, 124}, {303, 112}},  // the whole line
        {2, -3, 0, {206, 124}, {300, 112}}, // only the end
    };
    session.focusstave = 1;
    session.focusobject = line;
    for (const Case &c : cases) {
        // The part of the line to be moved is read from the pointer state, which a mouse hit would
        // otherwise have set.
        session.pointer.hitpart = c.part;
        movefocusobject(*w, c.dx, c.dy);
        EXPECT_EQ(QPoint(l.x, l.y), c.start) << int(c.part);
        EXPECT_EQ(QPoint(l.x + l.line.relx, l.y + l.line.rely), c.end) << int(c.part);
    }
    for (int i = 0; i < 3; ++i) acUndoExecute(*w);
    EXPECT_EQ(document(), before);

    // A note goes up an octave in one step; near the top of the page it stays.
    int note = 0;
    // Counting down leaves the lowest slot that holds a note, the first one on the stave.
    for (int k = score.staves[1]->nobj; k >= 1; --k)
        if (score.staves[1]->objects[k].typ == oknote) note = k;
    ASSERT_GT(note, 0);
    session.focusstave = 1;
    session.focusobject = note;
    const Tobjectrecord &n = score.staves[1]->objects[note];
    const int8_t p = n.note.p;
    movefocusvertically(*w, true);
    // One octave is seven steps of p, the scale steps on the stave, not twelve semitones.
    EXPECT_EQ(n.note.p, p + 7);
    // The note is put near the top edge by hand. The next move must be refused with a message, and
    // p must keep the value of the first move.
    score.staves[1]->objects[note].y = 20;
    userlevel = 1;
    movefocusvertically(*w, true);
    EXPECT_EQ(n.note.p, p + 7);
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().text, loadstr(214));
}

} // namespace
