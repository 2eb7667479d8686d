// The attribute dialogs read against a score of several staves: the
// Transposing dialog on a voice-and-piano score.
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "../tools/scoreread.h"

#include "dialogs/bindform.h"
#include "dialogs/dialoghost.h"
#include "dialogs/instrumlistform.h"
#include "dialogs/tabtoolsform.h"
#include "dialogs/tuningeditor.h"
#include "dialogs/xposeform.h"
#include "layout/transposition.h"
#include "model/presets.h"
#include "model/systems.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/terminology.h"
#include "services/programsettings.h"
#include "services/ui/radiogroup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace sv;

class Dialogaudit : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetmydialoglib();
        createsuppressedmessages();
        transposeextent = 1;
        transposedistance = 0;
        transposeclef = 0;
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
    }
    void TearDown() override
    {
        resetmydialoglib();
        resetscore(doc, session);
    }
    // The dialog on the cursor's stave and system; what "Do it!" hands on.
    struct Tform {
        std::unique_ptr<TXposeForm> d;
        std::vector<Txposechoice> runs;
    };
    std::unique_ptr<Tform> form(uint16_t stave)
    {
        auto f = std::make_unique<Tform>();
        Txposecursor cursor{stave, 0, 0};
        systemextent(score, stave, cursor.systemfirst, cursor.systemlast);
        f->d = std::make_unique<TXposeForm>(score, cursor, [run = &f->runs](const Txposechoice &c) {
            run->push_back(c);
            return true;
        });
        f->d->show();
        return f;
    }
    svtest::Scriptedhooks hooks;
};

// Voice, Piano and Left hand, twice: the current stave's system is its
// range; the names pick the stave in both systems, the range the score.
TEST_F(Dialogaudit, TheExtentChoosesTheStavesAndTheirRange)
{
    ASSERT_EQ(score.stavecount, 6);
    const struct {
        int extent;
        uint16_t cursor;
        std::vector<std::string> names;
        std::vector<int> selected;
        uint16_t first, last;
    } cases[] = {
        {0, 5, {}, {5}, 4, 6},
        {0, 1, {}, {1}, 1, 3},
        {1, 5, {}, {1, 2, 3, 4, 5, 6}, 1, 6},
        {2, 5, {"Voice"}, {1, 4}, 1, 6},
        {2, 1, {"Piano", "Left hand"}, {2, 3, 5, 6}, 1, 6},
    };
    for (const auto &c : cases) {
        const auto f = form(c.cursor);
        f->d->rgextent->itembutton(c.extent)->click();
        for (const std::string &n : c.names) {
            const auto found = f->d->lbstavenames->findItems(QString::fromStdString(n), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << n;
            found[0]->setSelected(true);
        }
        f->d->setdistance(2);
        hooks.answers = {mrok};
        f->d->bbDoIt->click();
        ASSERT_EQ(f->runs.size(), 1u) << c.extent;
        const Ttransposition &t = f->runs[0].run;
        std::vector<int> chosen;
        for (int s = 0; s < int(t.selected.size()); ++s)
            if (t.selected[size_t(s)]) chosen.push_back(s);
        EXPECT_EQ(chosen, c.selected) << "extent " << c.extent << " at stave " << c.cursor;
        EXPECT_EQ(t.first, c.first) << "extent " << c.extent << " at stave " << c.cursor;
        EXPECT_EQ(t.last, c.last) << "extent " << c.extent << " at stave " << c.cursor;
        EXPECT_EQ(f->runs[0].extent, c.extent);
    }
}

// Clicking the extent or the clef warns of a clef change over more than one
// stave; the named extent needs names to choose from.
TEST_F(Dialogaudit, TheExtentAndClefClicksWarnAndEnableTheNames)
{
    const struct {
        bool names; // the staves keep their names
        int extent, clef; // clicked in this order; -1 not clicked
        const char *message; // the message shown, "" none
        int extentafter;
        bool listenabled;
    } cases[] = {
        {true, 1, 0, "", 1, false},
        {true, 1, 2, "Are you SURE you want to change ALL clefs on these staves?", 1, false},
        {true, 2, 3, "Are you SURE you want to change ALL clefs on these staves?", 2, true},
        {true, 0, 1, "", 0, false},
        {true, 2, -1, "", 2, true},
        {false, 2, -1,
         "To use this option you must have given the staves names.\n\nEither give the staves names with Stave "
         "Attributes>General or transpose one stave at a time.",
         0, false},
    };
    for (const auto &c : cases) {
        resetmydialoglib();
        createsuppressedmessages();
        if (!c.names)
            for (int s = 1; s <= score.stavecount; ++s) score.staves[s]->sname = "";
        const auto f = form(1);
        hooks.messages.clear();
        f->d->rgextent->itembutton(c.extent)->click();
        if (c.clef >= 0) f->d->rgclef->itembutton(c.clef)->click();
        if (c.message[0]) {
            ASSERT_EQ(hooks.messages.size(), 1u) << c.extent << " " << c.clef;
            EXPECT_EQ(hooks.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(hooks.messages.empty()) << c.extent << " " << c.clef;
        }
        EXPECT_EQ(f->d->rgextent->itemindex(), c.extentafter) << c.extent << " " << c.clef;
        EXPECT_EQ(f->d->lbstavenames->isEnabled(), c.listenabled) << c.extent << " " << c.clef;
        EXPECT_EQ(f->d->lbnames->isEnabled(), c.listenabled) << c.extent << " " << c.clef;
    }
}

// A warning of the dialog ticked "do not show again" stays silent after the
// program starts again: the ticks are saved with the settings at exit.
TEST_F(Dialogaudit, ATickedWarningStaysSilentAfterARestart)
{
    const struct {
        const char *message;
        bool stems; // the stems warning of "Do it!", else the clef click's
    } cases[] = {
        {"Are you SURE you want to change ALL clefs on these staves?", false},
        {"You have chosen to re-align stems.", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        QTemporaryDir dir;
        resetsettings();
        opensettings(dir.filePath(QStringLiteral("settings.ini")).toStdString(), 1);
        // Whether the warning was shown.
        const auto run = [&](bool tick) {
            const auto f = form(1);
            hooks.messages.clear();
            f->d->rgextent->itembutton(1)->click();
            if (c.stems) {
                f->d->setdistance(3);
                f->d->cbstemchange->setChecked(true);
                hooks.answers = {mrok, mrok, mryes};
                hooks.ticks = {false, tick};
                f->d->bbDoIt->click();
            } else {
                hooks.ticks = {tick};
                f->d->rgclef->itembutton(2)->click();
            }
            hooks.answers.clear();
            hooks.ticks.clear();
            return std::any_of(hooks.messages.begin(), hooks.messages.end(), [&](const Tmessagerequest &m) {
                return m.text.rfind(c.message, 0) == 0;
            });
        };
        resetmydialoglib();
        readsuppressedmessages();
        ASSERT_TRUE(run(true));
        writesuppressedmessages();
        closesettings();
        resetmydialoglib();
        opensettings(dir.filePath(QStringLiteral("settings.ini")).toStdString(), 1);
        readsuppressedmessages();
        EXPECT_FALSE(run(false));
    }
    resetsettings();
}

// An 8 on the first clef of a chosen stave asks whether the new clefs keep
// it; a stave not chosen, or no clef change, asks nothing.
TEST_F(Dialogaudit, TheOctaveMarkQuestionFollowsTheChosenStaves)
{
    const auto firstclefobject = [this](int s) -> Tclefdata & {
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == okclef) return score.staves[s]->objects[k].clef;
        throw std::runtime_error("no clef");
    };
    const struct {
        int markedstave, cursor, clef;
        std::deque<int> answers;
        bool asked, clears;
    } cases[] = {
        {2, 2, 2, {mrok, mryes}, true, true},
        {2, 2, 2, {mrok, mrno}, true, false},
        {2, 3, 2, {mrok}, false, false},
        {5, 5, 1, {mrok, mryes}, true, true},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
        firstclefobject(c.markedstave).dn8 = true;
        const auto f = form(uint16_t(c.cursor));
        f->d->rgextent->setitemindex(0);
        f->d->rgclef->setitemindex(c.clef);
        f->d->setdistance(0);
        hooks.messages.clear();
        hooks.answers = c.answers;
        f->d->bbDoIt->click();
        ASSERT_EQ(f->runs.size(), 1u);
        const bool asked = std::any_of(hooks.messages.begin(), hooks.messages.end(), [](const Tmessagerequest &m) {
            return m.text == "One or more of the clefs on the stave(s) have '8' markers on them. Do you want to get "
                             "rid of these on the new clefs?";
        });
        EXPECT_EQ(asked, c.asked) << c.markedstave << " " << c.cursor;
        EXPECT_EQ(f->runs[0].run.clearoctavemarks, c.clears) << c.markedstave << " " << c.cursor;
    }
}

// The question of how six accidentals are written belongs to a run that
// goes ahead; a declined confirmation or stems warning ends it first.
TEST_F(Dialogaudit, ADeclinedTranspositionAsksNothingMore)
{
    Ttransposition whole = wholescoretransposition(score, 3);
    const int8_t six = findsixaccidentalkey(score, whole.selected, whole.first, whole.last, 3);
    ASSERT_TRUE(six == 6 || six == -6) << "the fixture must reach a key of six accidentals";
    const struct {
        const char *what;
        bool stems;
        std::deque<int> answers;
        size_t shown; // messages before the dialog closes
    } cases[] = {
        {"confirmation declined", false, {mrcancel}, 1},
        {"stems warning declined", true, {mrok, mrcancel}, 2},
        {"both accepted", true, {mrok, mrok, mryes}, 3},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
        resetmydialoglib();
        createsuppressedmessages();
        int applied = 0, sixkey = 0;
        Txposecursor cursor{1, 0, 0};
        systemextent(score, 1, cursor.systemfirst, cursor.systemlast);
        TXposeForm d(score, cursor, [&](const Txposechoice &choice) {
            ++applied;
            sixkey = choice.run.sixkey;
            return true;
        });
        d.show();
        d.rgextent->setitemindex(1);
        d.setdistance(3);
        d.cbstemchange->setChecked(c.stems);
        hooks.messages.clear();
        hooks.answers = c.answers;
        d.bbDoIt->click();
        ASSERT_EQ(hooks.messages.size(), c.shown) << c.what;
        const bool ran = c.answers.back() != mrcancel;
        EXPECT_EQ(applied, ran ? 1 : 0) << c.what;
        EXPECT_EQ(d.result(), ran ? mryes : mrcancel) << c.what;
        if (ran) {
            EXPECT_EQ(hooks.messages.back().text.rfind("One or more passages will result in a key signature of 6", 0),
                      0u);
            EXPECT_EQ(sixkey, 6) << "Yes chooses sharps";
        }
    }
}

} // namespace

namespace {

using namespace sv;

// E flat to G flat on the voice alone widens its key signature: respacing
// moves the music of the whole system, the piano's too, so that its notes
// stay under the voice's; the other system and an unrespaced run keep their
// places.
TEST_F(Dialogaudit, RespacingKeepsTheSystemTogetherAfterAWiderKey)
{
    const auto firstnotex = [this](int s) {
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == oknote) return int(score.staves[s]->objects[k].x);
        return -1;
    };
    for (bool respace : {true, false}) {
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
        std::vector<int> before;
        for (int s = 1; s <= 6; ++s) before.push_back(firstnotex(s));
        Ttransposition t;
        t.semitones = 3;
        t.respace = respace;
        t.sixkey = -6;
        t.selected.assign(7, false);
        t.selected[1] = true;
        systemextent(score, 1, t.first, t.last);
        ASSERT_TRUE(runtransposition(score, session, t));
        ASSERT_EQ(score.staves[1]->objects[2].keysig.ks, -6);
        ASSERT_EQ(score.staves[2]->objects[2].keysig.ks, -3) << "the piano keeps its key";
        for (int s = 2; s <= 3; ++s) EXPECT_EQ(firstnotex(s), firstnotex(1)) << "stave " << s << " respace " << respace;
        if (respace) EXPECT_GT(firstnotex(1), before[0]);
        else EXPECT_EQ(firstnotex(1), before[0]);
        for (int s = 4; s <= 6; ++s) EXPECT_EQ(firstnotex(s), before[size_t(s - 1)]) << "stave " << s;
    }
}


// A chosen stave without a key signature is given one before the music
// moves; where the rest of its system already opens with a key the first
// stave cannot take one, and the check names it.
TEST_F(Dialogaudit, StavesWithoutAKeyAreGivenOneFirst)
{
    const auto keyof = [this](int s) -> int {
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == okkeysig) return score.staves[s]->objects[k].keysig.ks;
        return 99;
    };
    const struct {
        std::vector<int> keyless, chosen;
        bool ok;
        std::vector<int> keys; // of staves 1..6 afterwards
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3, 4, 5, 6}, true, {2, 2, 2, -1, -1, -1}},
        {{3}, {3}, true, {-3, -3, 2, -3, -3, -3}},
        {{2, 5}, {2, 5}, true, {-3, 2, -3, -3, 2, -3}},
        {{1}, {1}, false, {99, -3, -3, -3, -3, -3}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
        for (int s : c.keyless)
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                if (score.staves[s]->objects[k].typ == okkeysig) score.staves[s]->objects[k].typ = oknothing;
        Ttransposition t;
        t.semitones = 2;
        t.respace = false;
        t.selected.assign(7, false);
        for (int s : c.chosen) t.selected[size_t(s)] = true;
        t.first = 1;
        t.last = 6;
        hooks.messages.clear();
        EXPECT_EQ(runtransposition(score, session, t), c.ok) << c.keyless.size();
        std::vector<int> keys;
        for (int s = 1; s <= 6; ++s) keys.push_back(keyof(s));
        EXPECT_EQ(keys, c.keys) << "keyless " << c.keyless[0];
        if (!c.ok) {
            ASSERT_EQ(hooks.messages.size(), 1u);
            EXPECT_EQ(hooks.messages[0].text.rfind("Stave number(s) 1 have notes or accidentals appearing before", 0),
                      0u);
        }
    }
}


// An instrument taken from the Instrument List is an instrument change like
// the two instrument buttons': the stave's other systems are to follow it,
// whether or not the transposition or the name changes with it.
TEST_F(Dialogaudit, QuickSelectionTurnsReplicateOn)
{
    loadinstruments();
    const uint8_t voiceprogram = score.staves[1]->midiU;
    const struct {
        int8_t transposition; // of the stave before
        int answer;           // to the name question
    } cases[] = {{0, mrno}, {0, mryes}, {5, mrno}};
    for (const auto &c : cases) {
        // The first listed instrument at concert pitch that the stave does not have.
        int id = 0;
        for (int i = 0; i < instrumentcount && !id; ++i)
            if (instruments[size_t(i)].transposition == 0 && (instruments[size_t(i)].flags & 7) != 7 &&
                instruments[size_t(i)].program != voiceprogram && !instruments[size_t(i)].name.empty())
                id = instrumentstringbase + i;
        ASSERT_NE(id, 0);
        framedialogrunner = [id](QDialog &dialog) {
            auto *d = dynamic_cast<Tinstrumlistform *>(&dialog);
            if (!d) return int(QDialog::Rejected);
            d->choose(id);
            return int(QDialog::Accepted);
        };
        Tbindform d(score, 1);
        d.setstavename(score.staves[1]->sname.str());
        d.settransposition(c.transposition);
        d.setupperinstrument(voiceprogram);
        d.setlowerinstrument(voiceprogram);
        d.setreplicate(false);
        d.show();
        hooks.answers = {c.answer};
        d.bbInstrSelect->click();
        framedialogrunner = nullptr;
        EXPECT_EQ(d.upperinstrument(), instruments[size_t(id - instrumentstringbase)].program);
        EXPECT_EQ(d.transposition(), 0);
        EXPECT_TRUE(d.replicate()) << "transposition " << int(c.transposition) << " answer " << c.answer;
        d.reject();
    }
}


// The stave attributes of the voice-and-piano score: Piano (stave 2) is
// joined to Left hand with a brace; the library is a folder of its own.
class Staveattributesaudit : public Dialogaudit {
protected:
    void SetUp() override
    {
        Dialogaudit::SetUp();
        oldlibrary = libraryfolder;
        libraryfolder = library.path().toStdString() + "/";
    }
    void TearDown() override
    {
        libraryfolder = oldlibrary;
        language = 0;
        Dialogaudit::TearDown();
    }
    // The dialog as the caller fills it from stave s, shown.
    std::unique_ptr<Tbindform> form(uint16_t s)
    {
        const Tstaverecord &r = *score.staves[s];
        auto d = std::make_unique<Tbindform>(score, s);
        d->setjoined(r.join);
        d->setbrace(r.brace);
        d->setsquarebrace(r.sqbrace);
        d->setbracket(r.bracket);
        d->setbracketdown(r.brackdown);
        d->setbarlinethrough(r.bthru);
        d->setpagebreak(r.pagebreak);
        d->setstavetype(r.stype);
        d->setstavelines(r.lines);
        d->setstavename(r.sname.str());
        d->setreplicate(false);
        d->show();
        return d;
    }
    QTemporaryDir library;
    std::string oldlibrary;
};

// Each click on the General page keeps the binding consistent: what joining
// allows, the bracket pair, one line, a page break.
TEST_F(Staveattributesaudit, TheGeneralPageClicksKeepTheBindingConsistent)
{
    struct State {
        bool brace, sqbrace, bracket, brackdown, pagebreak;
        bool braceenabled, brackdownenabled, breakenabled, connenabled;
    };
    const auto state = [](const Tbindform &d) {
        return State{d.brace(), d.cbsqbrace->isChecked(), d.bracket(), d.bracketdown(), d.pagebreak(),
                     d.cbcurly->isEnabled(), d.cbbrackdown->isEnabled(), d.cbpagebreak->isEnabled(),
                     d.rgConn->isEnabled()};
    };
    const struct {
        const char *what;
        uint16_t stave;
        std::function<void(Tbindform &)> clicks;
        State after;
    } cases[] = {
        {"piano as it is", 2, [](Tbindform &) {}, {true, false, false, false, false, true, true, false, true}},
        {"square brace with the brace", 2, [](Tbindform &d) { d.cbsqbrace->click(); },
         {true, true, false, false, false, true, true, false, true}},
        {"not joined clears the brace pair", 2,
         [](Tbindform &d) { d.cbsqbrace->click(); d.cbbrackdown->click(); d.rgConn->itembutton(0)->click(); },
         {false, false, true, false, false, false, false, true, true}},
        {"bracket with next ticks the bracket", 2, [](Tbindform &d) { d.cbbrackdown->click(); },
         {true, false, true, true, false, true, true, false, true}},
        {"no bracket, no bracket with next", 2, [](Tbindform &d) { d.cbbrackdown->click(); d.cbBracket->click(); },
         {true, false, false, false, false, true, true, false, true}},
        {"no brace, no square brace", 2, [](Tbindform &d) { d.cbsqbrace->click(); d.cbcurly->click(); },
         {false, false, false, false, false, true, true, false, true}},
        {"a page break after the left hand", 3, [](Tbindform &d) { d.setreplicate(true); d.cbpagebreak->click(); },
         {false, false, false, false, true, false, false, true, false}},
        {"the last stave cannot join", 6, [](Tbindform &) {}, {false, false, false, false, false, false, false, true, false}},
    };
    for (const auto &c : cases) {
        const auto d = form(c.stave);
        c.clicks(*d);
        const State s = state(*d);
        EXPECT_EQ(s.brace, c.after.brace) << c.what;
        EXPECT_EQ(s.sqbrace, c.after.sqbrace) << c.what;
        EXPECT_EQ(d->squarebrace(), c.after.sqbrace && c.after.brace) << c.what;
        EXPECT_EQ(s.bracket, c.after.bracket) << c.what;
        EXPECT_EQ(s.brackdown, c.after.brackdown) << c.what;
        EXPECT_EQ(s.pagebreak, c.after.pagebreak) << c.what;
        EXPECT_EQ(s.braceenabled, c.after.braceenabled) << c.what;
        EXPECT_EQ(s.brackdownenabled, c.after.brackdownenabled) << c.what;
        EXPECT_EQ(s.breakenabled, c.after.breakenabled) << c.what;
        EXPECT_EQ(s.connenabled, c.after.connenabled) << c.what;
        if (s.pagebreak) EXPECT_FALSE(d->replicate()) << "a page break turns replicate off";
        d->reject();
    }
}

// Into or out of TAB asks first; No keeps the type the stave had, and the
// pages follow the type that stands.
TEST_F(Staveattributesaudit, ChangingToOrFromTabAsksFirst)
{
    const struct {
        int fromtype, clicked, answer;
        bool asked;
        int type; // afterwards
    } cases[] = {
        {0, 2, mrno, true, 0}, {0, 2, mryes, true, 2}, {0, 1, mryes, false, 1},
        {1, 0, mryes, false, 0}, {3, 0, mrno, true, 3}, {3, 1, mryes, true, 1},
    };
    for (const auto &c : cases) {
        Ttabpitches six{};
        for (int i = 0; i < 6; ++i) six[size_t(i)] = uint8_t(40 + 5 * i);
        auto d = std::make_unique<Tbindform>(score, 2);
        d->settuning(six);
        d->setstavetype(c.fromtype);
        d->show();
        hooks.messages.clear();
        hooks.answers = {c.answer};
        d->rgStaveType->itembutton(c.clicked)->click();
        ASSERT_EQ(hooks.messages.size(), c.asked ? 1u : 0u) << c.fromtype << " to " << c.clicked;
        if (c.asked) {
            EXPECT_EQ(hooks.messages[0].caption, "Changine stave type");
            EXPECT_EQ(hooks.messages[0].text.rfind("It is not usual to change the stave function to or from TAB.", 0),
                      0u);
        }
        EXPECT_EQ(d->stavetype(), c.type) << c.fromtype << " to " << c.clicked;
        EXPECT_EQ(d->pages->isTabVisible(d->pages->indexOf(d->pageTab)), c.type >= 2) << c.fromtype;
        EXPECT_EQ(d->pages->isTabVisible(d->pages->indexOf(d->pageSound)), c.type == 0) << c.fromtype;
        EXPECT_EQ(d->pages->isTabVisible(d->pages->indexOf(d->pageDrum)), c.type == 1) << c.fromtype;
        if (c.type >= 2) EXPECT_EQ(d->stavelines(), 6) << "a TAB stave has a line a string";
        d->reject();
    }
}

// The bar numbering page says how the score numbers its bars, in the
// chosen language's words.
TEST_F(Staveattributesaudit, TheBarNumberingPageDescribesTheScoresNumbering)
{
    const struct {
        uint8_t words, kind, frequency;
        const char *text;
    } cases[] = {
        {0, 0, 0, "No bar numbers to be shown in this score"},
        {0, 1, 0, "Bar numbers to be shown above stave on the left"},
        {0, 2, 0, "Bar numbers to be shown at left of stave"},
        {0, 3, 2, "Bar numbers are shown over every 2nd barline"},
        {0, 3, 3, "Bar numbers are shown over every 3rd barline"},
        {0, 3, 12, "Bar numbers are shown over every 12th barline"},
        {0, 3, 0, "Bar numbers are shown over every 5th barline"},
        {0, 3, 1, "Bar numbers are shown over every  barline"},
        {1, 1, 0, "Measure numbers to be shown above staff on the left"},
        {1, 0, 0, "No measure numbers to be shown in this score"},
    };
    for (const auto &c : cases) {
        language = c.words;
        score.scoreoptions.barnumtype = c.kind;
        score.scoreoptions.barnumfreq = c.frequency;
        const auto d = form(1);
        EXPECT_EQ(d->labbarnumtype->text().toStdString(), c.text);
        EXPECT_EQ(d->Label4->text().toStdString(), std::string(" - This value is set by using Tools>") +
                                                       (c.words ? "Measure" : "Bar") + " Maintenance.");
        EXPECT_EQ(d->pages->tabText(d->pages->indexOf(d->pageBarnum)).toStdString(),
                  std::string(c.words ? "Measure" : "Bar") + " &numbering");
        d->reject();
    }
}


// The TAB tools picture's clef menu: the clef chosen is the one drawn until
// the tuning changes; a new tuning takes the clef of its built-in tuning.
TEST_F(Dialogaudit, TheTabToolsClefMenuHoldsUntilTheTuningChanges)
{
    TTABtoolsform d(score);
    d.show();
    TTuningeditor &e = *d.tuningeditor;
    // A right click in the clef zone, answered by the menu item of that name.
    const auto chooseclef = [&e](const char *name) {
        QTimer::singleShot(0, [name] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *a : menu->actions())
                if (a->text() == QString::fromLatin1(name)) menu->setActiveAction(a);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        });
        const QPointF at(15, e.height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, e.mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&e, &press);
    };
    d.lbStandardTAB->itemClicked(d.lbStandardTAB->item(0)); // the guitar
    ASSERT_EQ(e.clef, 0);
    const struct {
        std::function<void()> act;
        uint8_t clef;
        const char *what;
    } steps[] = {
        {[&] { chooseclef("Alto"); }, 2, "the menu's alto"},
        {[&] { e.drawtuning(); }, 2, "drawn again, still alto"},
        {[&] { chooseclef("Bass"); }, 1, "the menu's bass"},
        {[&] { d.lbStandardTAB->itemClicked(d.lbStandardTAB->item(4)); }, 0, "the mandolin: treble"},
        {[&] { chooseclef("Tenor"); }, 3, "the menu's tenor"},
        {[&] { d.lbStandardTAB->itemClicked(d.lbStandardTAB->item(1)); }, 1, "the bass guitar: bass"},
    };
    for (const auto &step : steps) {
        step.act();
        EXPECT_EQ(int(e.clef), int(step.clef)) << step.what;
    }
}


// The instrument list's recent instruments: a recent one chosen again moves
// to the top of the shown list, once; Clear empties only what is shown;
// Cancel keeps the remembered list; Make Undefined leaves nothing chosen.
TEST_F(Dialogaudit, TheRecentInstrumentsShownFollowOkAndClearForgetsNothing)
{
    loadinstruments();
    const auto shown = [](const Tinstrumlistform &d) {
        std::vector<std::string> names;
        for (int i = 0; i < d.lbrecent->count(); ++i) names.push_back(d.lbrecent->item(i)->text().toStdString());
        return names;
    };
    recentinstruments = {9003, 9020, 9040};
    {
        Tinstrumlistform d;
        d.show();
        EXPECT_EQ(shown(d), (std::vector<std::string>{"Flute", "Oboe", "B flat Clarinet"}));
        Q_EMIT d.lbrecent->itemClicked(d.lbrecent->item(2));
        EXPECT_EQ(d.chosen(), 9040);
        d.bitbutOK->click();
        EXPECT_EQ(shown(d), (std::vector<std::string>{"B flat Clarinet", "Flute", "Oboe"}));
        d.hide();
    }
    EXPECT_EQ(recentinstruments, (std::array<uint16_t, 12>{9040, 9003, 9020}));
    {
        Tinstrumlistform d;
        d.show();
        d.butclear->click();
        EXPECT_TRUE(shown(d).empty());
        QTreeWidgetItem *violin =
            d.tvinstrums->findItems(QStringLiteral("Violin"), Qt::MatchExactly | Qt::MatchRecursive)[0];
        violin->setSelected(true);
        Q_EMIT d.tvinstrums->itemClicked(violin, 0);
        EXPECT_EQ(d.chosen(), 9140);
        d.butundefined->click();
        EXPECT_EQ(d.chosen(), 0);
        EXPECT_FALSE(d.bitbutOK->isEnabled());
        EXPECT_TRUE(d.tvinstrums->selectedItems().isEmpty());
        EXPECT_EQ(d.bbPlay->text(), QStringLiteral("(No sound selected)"));
        d.bitbutCancel->click();
    }
    EXPECT_EQ(recentinstruments, (std::array<uint16_t, 12>{9040, 9003, 9020})) << "Clear and Cancel forget nothing";
    Tinstrumlistform again;
    again.show();
    EXPECT_EQ(shown(again).size(), 3u);
    recentinstruments = {};
}

} // namespace
