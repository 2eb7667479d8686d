/*
 * Drives the system wizard without a window, from a filled-in form to the staves it makes,
 * changes, deletes or saves. There are two ways in: runsystemwizard gets its form from the
 * installed hooks, and showmodal lets the test act as the user, while tests of the single steps
 * first put a form of their own in syswizform. Questions take their answers from links.answers,
 * queued before the call, and what was asked is kept in links.messages. Results are read from the
 * score itself, mostly as lists of stave names and join flags.
 */
#include "model/edit.h"
#include "layout/systemwizard.h"

#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "model/session.h"
#include "layout/undorestore.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sv;

namespace {

// A form whose user acts through a function given by the test.
struct Scriptedform : TSysWizform {
    std::function<void(TSysWizform &)> user;
    // Returns as soon as the scripted user is done, so a wizard run goes straight through; without
    // a script the form goes back as it was filled.
    void showmodal() override
    {
        if (user) user(*this);
    }
};

// Takes the wizard's calls for a form and for saving: it makes the form, notes what the wizard put
// in it, and records saves as text. The score is held by reference because names() must see the
// staves as they are at the moment of a save.
struct Wizardhooks : Tsyswizardhooks {
    explicit Wizardhooks(const Tscore &s) : score(s) {}
    // The score the wizard works on, whose stave names a save records.
    const Tscore &score;
    std::function<void(TSysWizform &)> user;
    // What the form held when it was shown.
    std::vector<Twizardstave> shown;
    bool newscore = false;
    int startwith = -1;
    std::vector<std::string> saved; // "template N" or "score A-B", with the stave names then
    std::unique_ptr<TSysWizform> createform(Tscore &, const Tsession &) override
    {
        auto form = std::make_unique<Scriptedform>();
        // The callback keeps this, so the hooks must outlive the form. It notes the contents
        // before the test's user acts: shown, newscore and startwith describe what the wizard
        // prepared, not the edits. A further run adds to shown without clearing it.
        form->user = [this](TSysWizform &f) {
            for (int k = 1; k <= f.stavecount(); ++k) shown.push_back(f.wizardstave(k));
            newscore = f.newscore();
            startwith = f.startwith();
            if (user) user(f);
        };
        return form;
    }
    // Joins the stave number and the current names in one string, such as template 3 Horn Tuba
    // Harp, so that one comparison covers both what was saved and which staves were present then.
    void savetemplate(Tdocument &, const Tsession &, uint16_t s) override
    {
        saved.push_back("template " + std::to_string(s) + names());
    }
    void savescore(Tdocument &, const Tsession &, uint16_t first, uint16_t last) override
    {
        saved.push_back("score " + std::to_string(first) + "-" + std::to_string(last) + names());
    }
    std::string names() const
    {
        std::string v;
        for (int s = 1; s <= score.stavecount; ++s) v += " " + score.staves[s]->sname.str();
        return v;
    }
};

Twizardstave wizstave(const std::string &name, uint8_t clef = 0)
{
    Twizardstave w;
    w.name = name;
    w.clef = clef;
    return w;
}

class Systemwizard : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetterminology();
        installsyswizardhooks(&hooks);
    }
    void TearDown() override
    {
        // hooks and own belong to the fixture, so both pointers are cleared before those members
        // go and a later test could follow them.
        installsyswizardhooks(nullptr);
        syswizform = nullptr;
        ScoreTest::TearDown();
    }
    // Systems of the given sizes, staves named by the list, each stave with
    // a treble clef at 20 and a note at 200.
    void systems(const std::vector<int> &sizes, std::vector<std::string> names = {})
    {
        int i = 0;
        for (int size : sizes)
            for (int k = 1; k <= size; ++k) {
                // The join flag is set on all but the last stave of a system, so sizes {2, 2} give
                // true, false, true, false. That pattern is what keeps the systems apart.
                Tstaverecord &st = addstave(k < size);
                st.miny = st.sy - 20;
                st.maxy = st.sy + 20;
                st.pagen = 1;
                if (i < int(names.size())) st.sname = names[std::size_t(i)];
                ++i;
                Tobjectrecord &c = add(st, okclef, 20, st.sy);
                c.clef.clef = 0;
                addnote(st, 200, 0);
            }
    }
    // A form set up by the test, open as while the wizard runs.
    TSysWizform &form(std::vector<Twizardstave> list)
    {
        own = std::make_unique<TSysWizform>();
        own->setstavecount(int(list.size()));
        for (std::size_t k = 0; k < list.size(); ++k) own->setwizardstave(int(k + 1), list[k]);
        // Comes after the filling, so that names put in here do not count as the user's edits;
        // replaceallsystems words its refusal differently once a name was edited.
        own->setnamesedited(false);
        // The apply functions take no form and find it through this pointer; own keeps the form
        // alive until the next call or the end of the test.
        syswizform = own.get();
        return *own;
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> v;
        for (int s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->sname.str());
        return v;
    }
    std::vector<bool> joins()
    {
        std::vector<bool> v;
        for (int s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->join);
        return v;
    }
    Wizardhooks hooks{score};
    std::unique_ptr<TSysWizform> own;
};

} // namespace

TEST_F(Systemwizard, AppendOnAnEmptyScoreMakesTheFirstStaveAtTheDefaultPlace)
{
    // The number of staves is set before the rows. The second row carries clef 1 and instrument 43
    // so that both can be traced into the new stave.
    hooks.user = [](TSysWizform &f) {
        f.setstavecount(2);
        f.setwizardstave(1, wizstave("Violin"));
        Twizardstave cello = wizstave("Cello", 1);
        cello.instrumentup = 43;
        f.setwizardstave(2, cello);
        f.outputchoice = woappend;
    };
    links.window = false; // no repagination
    const bool journal = doc.journal.enabled;
    runsystemwizard(doc, session, 0);
    EXPECT_TRUE(hooks.newscore);
    EXPECT_EQ(hooks.startwith, wsemptysystem);
    ASSERT_EQ(score.stavecount, 2);
    const Tstaverecord &a = *score.staves[1], &b = *score.staves[2];
    // With no stave to copy from, the first one gets fixed defaults. The second lies 30 below it,
    // and the clef stands 20 inside the left end: 25 + 20 = 45.
    EXPECT_EQ(a.sy, 25);
    EXPECT_EQ(a.minx, 25);
    EXPECT_EQ(a.maxx, 770);
    EXPECT_FALSE(a.join);
    EXPECT_EQ(b.sy, a.sy + 30);
    EXPECT_EQ(b.minx, 25);
    EXPECT_FALSE(b.join);
    EXPECT_EQ(b.midiU, 43);
    EXPECT_EQ(names(), (std::vector<std::string>{"Violin", "Cello"}));
    ASSERT_EQ(a.nobj, 1);
    EXPECT_EQ(a.objects[1].typ, okclef);
    EXPECT_EQ(a.objects[1].x, 45);
    EXPECT_EQ(firstclef(score, 2).clef, 1);
    // What the run switches for its own work must be put back: journalling as before, no edit
    // open, no form left in syswizform.
    EXPECT_EQ(doc.journal.enabled, journal);
    EXPECT_FALSE(editopen(doc));
    EXPECT_EQ(syswizform, nullptr);
}

TEST_F(Systemwizard, AppendCopiesTheGapsOfALastSystemOfTheSameSize)
{
    systems({3});
    score.staves[2]->sy = 160;
    score.staves[3]->sy = 250;
    form({wizstave("A"), wizstave("B", 4), wizstave("C")});
    applysystemwizard(doc, session, false);
    ASSERT_EQ(score.stavecount, 6);
    EXPECT_EQ(score.staves[4]->sy, score.staves[3]->maxy + 30);
    EXPECT_EQ(score.staves[5]->sy - score.staves[4]->sy, 60);
    EXPECT_EQ(score.staves[6]->sy - score.staves[5]->sy, 90);
    EXPECT_EQ(joins(), (std::vector<bool>{true, true, false, true, true, false}));
    EXPECT_EQ(score.staves[5]->nobj, 0) << "clef code 4 adds no clef";
    EXPECT_EQ(score.staves[4]->minx, score.staves[3]->minx);
}

TEST_F(Systemwizard, ReconcileClefAsksOnlyWhenTheOpeningClefDiffers)
{
    // have and want are clef codes, the dn8 flags their octave marks. needsclef is the expected
    // result of reconcileclef: true when the wanted clef is still missing afterwards, as after a
    // No, and false when the stave already fits or was changed. after is the clef code then found
    // on the stave.
    struct Case {
        const char *what;
        uint8_t have;
        bool havedn8;
        uint8_t want;
        bool wantdn8;
        int answer;
        bool needsclef;
        uint8_t after;
        int questions;
    };
    // The octave mark makes a treble clef differ, so the fourth case asks although both codes are
    // 0. In the last case the mark on a bass clef makes no difference and no question comes.
    const Case cases[] = {
        {"same clef and octave", 0, false, 0, false, mryes, false, 0, 0},
        {"other clef, Yes", 0, false, 1, false, mryes, false, 1, 1},
        {"other clef, No", 0, false, 1, false, mrno, true, 0, 1},
        {"treble to octave treble, Yes", 0, false, 0, true, mryes, false, 0, 1},
        {"bass with octave flag asked for bass", 1, true, 1, false, mryes, false, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        links.messages.clear();
        systems({1}, {"Flute"});
        Tstaverecord &st = *score.staves[1];
        st.objects[1].clef.clef = c.have;
        st.objects[1].clef.dn8 = c.havedn8;
        links.answers = {c.answer};
        EXPECT_EQ(reconcileclef(st, c.want, c.wantdn8), c.needsclef);
        EXPECT_EQ(int(links.messages.size()), c.questions);
        EXPECT_EQ(st.objects[1].clef.clef, c.after);
        if (c.questions) {
            EXPECT_EQ(links.messages[0].heading, "Clef change");
            EXPECT_NE(links.messages[0].text.find("The stave named 'Flute' has a clef"), std::string::npos);
            EXPECT_NE(links.messages[0].text.find("changed from " + wizardclefname(c.have) + " to " +
                                                  wizardclefname(c.want)),
                      std::string::npos);
        }
        links.answers.clear();
    }
}

TEST_F(Systemwizard, ReconcileClefStopsAtTheMusic)
{
    Tstaverecord &st = addstave();
    addnote(st, 100, 0);
    add(st, okclef, 300, st.sy).clef.clef = 0;
    // The search for an opening clef ends at the first note, so the clef at 300 does not count: a
    // clef is needed, and there is none to ask about.
    EXPECT_TRUE(reconcileclef(st, 1, false));
    EXPECT_TRUE(links.messages.empty());
}

TEST_F(Systemwizard, ReplacingWithTheSameSizeUpdatesStavesOneForOne)
{
    systems({2, 2}, {"S", "A", "T", "B"});
    session.currentstave = 3;
    Twizardstave tenor = wizstave("Tenor", 0);
    tenor.clefoctave = true;
    tenor.transposition = -12;
    form({tenor, wizstave("Bass", 1)});
    // One Yes for each stave whose clef changes: treble to octave treble on stave 3, treble to
    // bass on stave 4.
    links.answers = {mryes, mryes};
    // Result 1 stands for staves updated in place; other tests here get 2 when staves are added or
    // deleted and 0 when nothing changes. Stave 3 picks the system, so staves 1 and 2 stay out of
    // it.
    EXPECT_EQ(applywizardtosystem(doc, session, 3), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"S", "A", "Tenor", "Bass"}));
    EXPECT_EQ(score.staves[3]->xpose, -12);
    EXPECT_TRUE(firstclef(score, 3).dn8);
    EXPECT_EQ(firstclef(score, 4).clef, 1);
    EXPECT_EQ(firstclef(score, 2).clef, 0) << "the other system is left alone";
}

TEST_F(Systemwizard, OneMoreWizardStaveInsertsTheMissingNameInPlace)
{
    systems({2, 2}, {"Flute", "Cello", "Flute", "Cello"});
    session.currentstave = 3;
    form({wizstave("Flute"), wizstave("Oboe"), wizstave("Cello", 1)});
    // Flute and Cello are found by name, so Oboe goes between them. The question is about the
    // Cello, whose clef changes from treble to bass.
    links.answers = {mryes};
    EXPECT_EQ(applywizardtosystem(doc, session, 3), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Flute", "Cello", "Flute", "Oboe", "Cello"}));
    EXPECT_EQ(joins(), (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(systemstavecount(score, 3), 3);
    EXPECT_EQ(firstclef(score, 5).clef, 1);
}

TEST_F(Systemwizard, MoreWizardStavesWithUnnamedStavesAskBeforeOverwriting)
{
    for (int answer : {mrno, mryes}) {
        SCOPED_TRACE(answer);
        resetscore(doc, session);
        createstavezero(score);
        links.messages.clear();
        systems({2}, {"Horn", ""});
        form({wizstave("Violin"), wizstave("Viola"), wizstave("Cello")});
        // The first answer decides whether the old staves may be overwritten. No ends the call
        // with 0 and the names intact; Yes leaves the wizard's three staves in place of the two.
        links.answers = {answer, mryes, mryes};
        const int r = applywizardtosystem(doc, session, 1);
        ASSERT_FALSE(links.messages.empty());
        EXPECT_EQ(links.messages[0].heading, "System construction wizard");
        EXPECT_NE(links.messages[0].text.find("(ie \"Horn\", \"<no name>\")"), std::string::npos);
        if (answer == mrno) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(names(), (std::vector<std::string>{"Horn", ""}));
        } else {
            EXPECT_EQ(r, 2);
            EXPECT_EQ(names(), (std::vector<std::string>{"Violin", "Viola", "Cello"}));
            EXPECT_EQ(joins(), (std::vector<bool>{true, true, false}));
        }
    }
}

// A choir of four over a voice and piano system: the staves the system lacks
// are added without the advice to use the wizard (whose Cancel would drop
// them), and the bracket ends with the system, not in the next one.
TEST_F(Systemwizard, GrowingASystemAddsItsStavesUnasked)
{
    systems({2, 2}, {"Voice", "", "Voice", ""});
    std::vector<Twizardstave> choir;
    for (const char *name : {"Soprano", "Alto", "Tenor", "Bass"}) {
        Twizardstave st = wizstave(name);
        st.bracket = true;
        st.bracketdown = std::string(name) != "Bass";
        choir.push_back(st);
    }
    form(choir);
    // A second question would take the Cancel; the single message below proves that none came.
    links.answers = {mryes, mrcancel};
    EXPECT_EQ(applywizardtosystem(doc, session, 1), 2);
    EXPECT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"Soprano", "Alto", "Tenor", "Bass", "Voice", ""}));
    EXPECT_EQ(joins(), (std::vector<bool>{true, true, true, false, true, false}));
    EXPECT_FALSE(score.staves[4]->brackdown);
    EXPECT_EQ(systemstavecount(score, 5), 2);
}

TEST_F(Systemwizard, FewerWizardStavesDeleteTheUnnamedOnes)
{
    systems({3}, {"Flute", "Oboe", "Horn"});
    // Names match without regard to case or a trailing space, so the first row finds Horn. The
    // score's own order wins over the wizard's, Oboe is deleted, and the kept stave takes the
    // wizard's spelling.
    form({wizstave("horn "), wizstave("Flute")});
    EXPECT_EQ(applywizardtosystem(doc, session, 1), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Flute", "horn "}));
    EXPECT_EQ(joins(), (std::vector<bool>{true, false}));
}

TEST_F(Systemwizard, FewerWizardStavesWithNoNameInCommonChangeNothing)
{
    systems({3}, {"Flute", "Oboe", "Horn"});
    form({wizstave("Harp")});
    EXPECT_EQ(applywizardtosystem(doc, session, 1), 0);
    EXPECT_EQ(score.stavecount, 3);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text,
              "No changes can be made because there are no stave names in the selected stave which have the same "
              "name as staves given in the system wizard.");
}

TEST_F(Systemwizard, UniformSystemSize)
{
    systems({2, 2, 3, 2});
    // The staves fall into systems 1-2, 3-4, 5-7 and 8-9. Range 1 to 4 holds systems of two; going
    // on to stave 5 touches the system of three, and mixed sizes give 0.
    EXPECT_EQ(uniformsystemsize(score, 1, 4), 2);
    EXPECT_EQ(uniformsystemsize(score, 1, 5), 0);
    EXPECT_EQ(uniformsystemsize(score, 5, 7), 3);
    EXPECT_EQ(uniformsystemsize(score, 8, 9), 2);
}

TEST_F(Systemwizard, ReplaceAllRefusesSystemsOfDifferentSizes)
{
    systems({2, 3}, {"A", "B", "A", "B", "C"});
    session.currentstave = 1;
    TSysWizform &f = form({wizstave("A"), wizstave("B")});
    EXPECT_EQ(replaceallsystems(doc, session, session.currentstave), 0);
    EXPECT_EQ(score.stavecount, 5);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_NE(links.messages[0].text.find("You may find the command Stave>Insert missing Staves useful first."),
              std::string::npos);
    f.setstavename(1, "Alto");
    links.messages.clear();
    EXPECT_EQ(replaceallsystems(doc, session, session.currentstave), 0);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_NE(links.messages[0].text.find("You changed one or more of the stave names"), std::string::npos);
}

TEST_F(Systemwizard, ReplaceAllFromThisPointOnOrFromTheStart)
{
    struct Case {
        int answer;
        std::vector<uint8_t> lines;
    };
    // Yes starts at the system of the current stave 3, No at the first system, and Abort changes
    // nothing. A line count of 1 marks the staves reached, so after Yes staves 1 and 2 still have
    // 5.
    const Case cases[] = {{mryes, {5, 5, 1, 1, 1, 1}}, {mrno, {1, 1, 1, 1, 1, 1}}, {mrabort, {5, 5, 5, 5, 5, 5}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        resetscore(doc, session);
        createstavezero(score);
        systems({2, 2, 2});
        session.currentstave = 3;
        Twizardstave w = wizstave("");
        w.linecount = 1;
        form({w, w});
        links.answers = {c.answer, mryes, mryes, mryes, mryes, mryes, mryes};
        replaceallsystems(doc, session, session.currentstave);
        std::vector<uint8_t> lines;
        for (int s = 1; s <= score.stavecount; ++s) lines.push_back(score.staves[s]->lines);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(Systemwizard, RunFillsTheFormFromTheSystemAndIsOneUndoStep)
{
    resetundo(doc);
    doc.journal.levels = 20;
    undoopen(doc.journal);
    systems({2, 2}, {"Flute", "Cello", "Flute", "Cello"});
    // Clef 1 and instrument 43 must turn up in row 2 of the form, because stave 4 is the second
    // stave of its system.
    score.staves[4]->objects[1].clef.clef = 1;
    score.staves[4]->midiU = 43;
    session.currentstave = 4;
    hooks.user = [](TSysWizform &f) {
        f.setstavename(2, "Cello");
        f.setclef(2, 2, false);
        f.outputchoice = woreplace;
    };
    links.answers = {mryes};
    runsystemwizard(doc, session, 4);
    // shown was taken before the user's edit, so it holds the old clef 1 although the score ends
    // up with 2.
    ASSERT_EQ(hooks.shown.size(), 2u);
    EXPECT_EQ(hooks.shown[1].name, "Cello");
    EXPECT_EQ(hooks.shown[1].clef, 1);
    EXPECT_EQ(hooks.shown[1].instrumentup, 43);
    EXPECT_EQ(hooks.startwith, wscurrentsystem);
    EXPECT_FALSE(hooks.newscore);
    EXPECT_EQ(firstclef(score, 4).clef, 2);
    EXPECT_TRUE(scoremodified(doc));
    undolaststep(doc, session);
    EXPECT_EQ(firstclef(score, 4).clef, 1);
    EXPECT_EQ(score.stavecount, 4);
    resetundo(doc);
}

TEST_F(Systemwizard, SavingTheSystemLeavesTheScoreAsItWas)
{
    systems({2}, {"Horn", "Tuba"});
    // An extent far from the usual sy + 20 makes the byte comparison fail if saving works out the
    // last stave's extents again.
    score.staves[2]->maxy = 500;
    const std::vector<std::string> before = names();
    const Tstaverecord stave2 = *score.staves[2];
    for (bool istemplate : {true, false}) {
        hooks.user = [istemplate](TSysWizform &f) {
            f.setstavecount(1);
            f.setwizardstave(1, wizstave("Harp"));
            f.outputchoice = istemplate ? wotemplate : woscorefile;
        };
        runsystemwizard(doc, session, 1);
    }
    // The wizard's system stands after the score as stave 3 for the save and is gone again
    // afterwards. The recorded names include Harp, so it was there during the hook call.
    EXPECT_EQ(hooks.saved, (std::vector<std::string>{"template 3 Horn Tuba Harp", "score 3-3 Horn Tuba Harp"}));
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(svtest::stavebytes(stave2) == svtest::stavebytes(*score.staves[2]));
    EXPECT_TRUE(links.modified.empty());
}

TEST_F(Systemwizard, CancelChangesNothing)
{
    systems({2}, {"Horn", "Tuba"});
    const Tstaverecord stave1 = *score.staves[1];
    // A stave count of 0 is how the form tells the wizard that the user cancelled.
    hooks.user = [](TSysWizform &f) { f.setstavecount(0); };
    runsystemwizard(doc, session, 1);
    EXPECT_EQ(score.stavecount, 2);
    EXPECT_TRUE(svtest::stavebytes(stave1) == svtest::stavebytes(*score.staves[1]));
    EXPECT_TRUE(links.modified.empty());
}

// Replacing every system with a larger one: each system gets the wizard's
// staves in the wizard's order, one below the other, and stays a system of
// its own, whether the new staves come after the last stave of the score,
// at the end of a system or above its first stave.
TEST_F(Systemwizard, ReplaceAllGivesEveryNewStaveItsOwnPlaceInItsSystem)
{
    const struct {
        const char *what;
        std::vector<int> sizes;
        std::vector<std::string> names, wizard, after;
        std::vector<bool> joins;
    } cases[] = {
        {"one unnamed stave, three in the wizard", {1}, {""}, {"Voice", "Right", "Left"},
         {"Voice", "Right", "Left"}, {true, true, false}},
        {"a stave at the end of each system", {2, 2}, {"Voice", "Piano", "Voice", "Piano"},
         {"Voice", "Piano", "Left"}, {"Voice", "Piano", "Left", "Voice", "Piano", "Left"},
         {true, true, false, true, true, false}},
        {"a stave above each system", {2, 2}, {"Voice", "Piano", "Voice", "Piano"},
         {"Flute", "Voice", "Piano"}, {"Flute", "Voice", "Piano", "Flute", "Voice", "Piano"},
         {true, true, false, true, true, false}},
    };
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        systems(c.sizes, c.names);
        session.currentstave = 1;
        std::vector<Twizardstave> list;
        for (const std::string &name : c.wizard) list.push_back(wizstave(name, clefnone)); // nothing to draw yet
        form(list);
        links.answers = {mryes, mryes};
        EXPECT_EQ(replaceallsystems(doc, session, session.currentstave), 2) << c.what;
        EXPECT_EQ(names(), c.after) << c.what;
        EXPECT_EQ(joins(), c.joins) << c.what;
        for (int s = 1; s <= score.stavecount; ++s) {
            const Tstaverecord &r = *score.staves[s];
            // y grows downwards, so miny is the upper limit. A new stave left with the extents of
            // another would fail here, and one placed too high would fail against the sy of the
            // stave above.
            EXPECT_TRUE(r.miny < r.sy && r.sy < r.maxy) << c.what << ": stave " << s << " about its own line";
            if (s > 1) EXPECT_GT(r.miny, score.staves[s - 1]->sy) << c.what << ": stave " << s << " below stave " << s - 1;
        }
    }
}
