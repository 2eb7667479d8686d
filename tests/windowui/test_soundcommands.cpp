// The score window's tempo, percussion map and swing commands, and the
// Percussion Map dialog.
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "model/pitch.h"
#include "model/undo.h"
#include "platform/midi.h"
#include "playback/midiout.h"
#include "playback/ui/percmapform.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "window/commands_sound.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using namespace sv;

class Soundcommands : public ::testing::Test {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;

    void SetUp() override
    {
        svtest::resetforkeyentry();
        createsuppressedmessages();
        for (int y : {100, 200}) {
            Tstaverecord &r = svtest::plainstave(y);
            r.join = y == 100;
            svtest::add(r, okclef, 30, r.sy).clef.clef = cleftreble;
        }
        currentstave = 1;
        cursorx = 200;
        undolevels = 10;
        undoopen();
        w = std::make_unique<TMDIChild>(QStringLiteral("a.svq"));
        ASSERT_TRUE(w->setuppageimage());
        w->drawall(1);
    }
    void TearDown() override
    {
        w.reset();
        resetundo();
        midioutput.reset();
        TMDIChild::dialogrunner = nullptr;
        TMDIChild::feedbackdevice = 0;
        suppressedmessages.reset();
        resetdrawstate();
        resetscore();
    }
    static int focuson(uint16_t s, uint8_t kind, int x)
    {
        svtest::add(*staves[s], kind, x, staves[s]->sy);
        focusstave = s;
        focusobject = staves[s]->nobj;
        return focusobject;
    }
};

TEST_F(Soundcommands, TempoMarkBelowTheTopStaveOnlyWarns)
{
    userlevel = 1;
    currentstave = 2;
    const int objects = staves[2]->nobj;
    hooks.ticks = {true}; // "don't show this again"
    miAddTempoClick(*w);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(1092));
    EXPECT_EQ(staves[2]->nobj, objects);
    miAddTempoClick(*w);
    EXPECT_EQ(hooks.messages.size(), 1u) << "once only";
    // From user level 4 on it is not shown at all.
    suppressedmessages.reset();
    createsuppressedmessages();
    userlevel = 4;
    miAddTempoClick(*w);
    EXPECT_EQ(hooks.messages.size(), 1u);
    EXPECT_FALSE(w->modified);
}

TEST_F(Soundcommands, BeatsPerMinuteAreAWholeNumberFrom1To255)
{
    struct Case {
        std::optional<std::string> typed;
        int32_t bpm;
        const char *message;
    } cases[] = {
        {"0", 120, "Number out of range: must be 1-255 inclusive"},
        {"256", 120, "Number out of range: must be 1-255 inclusive"},
        {"9x", 120, "Bad number: only 0-9 allowed"},
        {"-5", 120, "Bad number: only 0-9 allowed"},
        {"1", 1, nullptr},
        {"255", 255, nullptr},
    };
    for (const Case &c : cases) {
        const int k = focuson(1, oktempo, 300);
        staves[1]->objects[k].tempo.tbpm = 120;
        hooks.messages.clear();
        hooks.inputanswers = {c.typed};
        miChangebeatsperminuteClick(*w);
        ASSERT_EQ(hooks.inputs.back().caption, "Tempo change");
        EXPECT_EQ(hooks.inputs.back().value, "120");
        EXPECT_EQ(staves[1]->objects[k].tempo.tbpm, c.bpm) << *c.typed;
        if (c.message) {
            ASSERT_EQ(hooks.messages.size(), 1u) << *c.typed;
            EXPECT_EQ(hooks.messages[0].text, c.message);
            EXPECT_EQ(hooks.messages[0].heading, "Input error");
        } else {
            EXPECT_TRUE(hooks.messages.empty()) << *c.typed;
        }
    }
}

TEST_F(Soundcommands, HornpipeSwingOnTwoEqualQuavers)
{
    struct Case {
        int share;
        uint16_t first, second;
    } cases[] = {
        {75, 0x0302, 0x0102}, // hornpipe: 3/2 then 1/2
        {67, 0x0403, 0x0203}, // jazz triplets: 4/3 then 2/3
        {0, 0x0101, 0x0201},  // the second note takes the whole pair: the first stays plain
        {50, 0x0101, 0x0101}, // plain
    };
    for (const Case &c : cases) {
        resetscore();
        createstavezero();
        Tstaverecord &r = svtest::plainstave(100);
        Tobjectrecord &a = svtest::add(r, oknote, 100, r.sy), &b = svtest::add(r, oknote, 130, r.sy);
        // A chord mate of the first note follows it.
        Tobjectrecord &mate = svtest::add(r, oknote, 100, r.sy - 8);
        for (Tobjectrecord *n : {&a, &b, &mate}) {
            n->note.d = 4;
            n->note.s = 0;
            n->note.dm = 0x0101;
        }
        mate.note.p = 2;
        ASSERT_TRUE(swingpair(1, 1, 2, c.share)) << c.share;
        EXPECT_EQ(r.objects[1].note.dm, c.first) << c.share;
        EXPECT_EQ(r.objects[2].note.dm, c.second) << c.share;
        EXPECT_EQ(r.objects[3].note.dm, c.first) << c.share;
    }
    EXPECT_EQ(swingratiofromshare(25), 0x0102);
    EXPECT_EQ(swingratiofromshare(45), (45 << 8) | 50);
    // A quaver and a crotchet with a share that would leave the quaver less
    // than nothing: unchanged.
    staves[1]->objects[2].note.d = 3;
    staves[1]->objects[1].note.dm = staves[1]->objects[2].note.dm = 0x0101;
    EXPECT_FALSE(swingpair(1, 1, 2, 20));
    EXPECT_EQ(staves[1]->objects[1].note.dm, 0x0101);
    EXPECT_EQ(staves[1]->objects[2].note.dm, 0x0101);
}

TEST_F(Soundcommands, PercussionDialogListsEachSoundOnceAndRemembersIt)
{
    recentpercussion = {56, 38, 75, 42};
    TPercmapform form;
    form.show();
    ASSERT_EQ(form.lbrecent->count(), 4);
    EXPECT_EQ(form.lbrecent->item(2)->text().toStdString(), drumsoundname(75));
    // Claves from either family is 75.
    for (const char *family : {"Scrapers & Shakers", "Wood & sticks"}) {
        const auto found = form.tvinstrums->findItems(QString::fromLatin1(family), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTreeWidgetItem *claves = nullptr;
        for (int i = 0; i < found[0]->childCount(); ++i)
            if (found[0]->child(i)->text(0) == QLatin1String("Claves")) claves = found[0]->child(i);
        ASSERT_TRUE(claves) << family;
        form.tvinstrums->setCurrentItem(claves);
        form.tvinstrumsClick();
        EXPECT_EQ(form.chosensound(), 75);
        EXPECT_EQ(form.bbPlay->text().toStdString(), "&Hear " + drumsoundname(75));
    }
    form.bbOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.lbrecent->item(0)->text().toStdString(), drumsoundname(75));
    int listed = 0;
    for (int i = 0; i < form.lbrecent->count(); ++i)
        listed += form.lbrecent->item(i)->text().toStdString() == drumsoundname(75);
    EXPECT_EQ(listed, 1);
    form.hide();
    const std::array<uint8_t, 12> moved{75, 56, 38, 42};
    EXPECT_EQ(recentpercussion, moved);
    // The frame writes them as Sound/Recentperc, "4B" first.
}

TEST_F(Soundcommands, AFamilyIsNoSoundAndLeavesTheRecentSounds)
{
    recentpercussion = {56, 38};
    TPercmapform form;
    form.show();
    form.selectsound(38);
    form.tvinstrums->setCurrentItem(form.tvinstrums->topLevelItem(0));
    form.tvinstrumsClick();
    EXPECT_EQ(form.chosensound(), 0);
    EXPECT_EQ(form.bbPlay->text(), QStringLiteral("(No sound selected)"));
    form.bbOKClick();
    EXPECT_EQ(form.lbrecent->item(0)->text().toStdString(), "Not defined");
    form.hide();
    EXPECT_EQ(recentpercussion, (std::array<uint8_t, 12>{56, 38}));
}

TEST_F(Soundcommands, PercussionMapOfTheFocusNote)
{
    staves[1]->stype = 1;
    const int k = focuson(1, oknote, 300);
    staves[1]->objects[k].note.p = 2;
    staves[1]->objects[k].note.head = 0;
    uint8_t &entry = staves[1]->percmap[0][2 + 5];
    // Unset: no question, the dialog's sound is stored.
    TMDIChild::dialogrunner = [](QDialog &d) {
        auto &form = dynamic_cast<TPercmapform &>(d);
        form.selectsound(39);
        form.bbOKClick();
        return int(QDialog::Accepted);
    };
    miChangepercmapClick(*w);
    EXPECT_EQ(entry, 39);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Percussion map for this note set to " + drumsoundname(39));
    EXPECT_TRUE(w->modified);
    // Set: the question comes first, and Cancel leaves the map.
    hooks.messages.clear();
    hooks.answers = {mrcancel};
    miChangepercmapClick(*w);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(1126));
    EXPECT_EQ(entry, 39);

    // Info sounds the mapped drum on channel 10.
    midioutput = std::make_unique<Tmidioutput>();
    TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    platform::resetmidilog();
    minoteInfoClick(*w);
    EXPECT_EQ(platform::midilog(), (std::vector<std::vector<uint8_t>>{{0x99, 39, 127}}));
}

} // namespace
