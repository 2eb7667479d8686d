// The shared protocol of the property dialogs: No change items, tri-state
// groups, filling an attribute from the selection, and the tri-state
// write-back into flags and bits.
#include "../support/scoretest.h"
#include "dialogs/attributedialog.h"

#include "model/common.h"
#include "model/selection.h"
#include "model/tristate.h"
#include "model/session.h"
#include "services/helprouter.h"
#include "services/ui/radiogroup.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <optional>

#include <QPushButton>
#include <QRadioButton>

namespace {
using Groupchoice = svtest::Scoretest;
using Nochangeitem = svtest::Scoretest;
using Tristatechoice = svtest::Scoretest;
using Tristatewriteback = svtest::Scoretest;
} // namespace

namespace {

// Items are added in list order, so a caption's place in the list is its item index. The
// ampersands stay in the captions.
void additems(sv::TRadioGroup &g, std::initializer_list<const char *> captions)
{
    for (const char *c : captions) g.additem(QString::fromUtf8(c));
}

// The caption is compared as a whole, without its ampersand and without regard to case. "No
// changes" and "Change" therefore give -1, the answer for a group that has no such item.
TEST_F(Nochangeitem, FoundWhateverItsAcceleratorAndSpacing)
{
    const struct {
        const char *caption;
        int found;
    } cases[] = {{"No change", 2}, {"No c&hange", 2}, {"N&o change", 2}, {"No chan&ge", 2},
                 {"No Change", 2}, {"&No change", 2}, {"No changes", -1}, {"Change", -1}};
    for (const auto &c : cases) {
        sv::TRadioGroup g;
        additems(g, {"Yes", "No", c.caption});
        EXPECT_EQ(sv::nochangeitem(g), c.found) << c.caption;
    }
}

// Removing the last item leaves Normal at 0 and Legato at 1, so codes stored before the removal
// still fit. The columns go from 3 to 2 with the items.
TEST_F(Nochangeitem, RemovedItemShrinksTheColumnsAndKeepsTheOtherIndices)
{
    sv::TRadioGroup g;
    additems(g, {"Normal", "Legato", "No change"});
    g.setcolumns(3);
    sv::removenochangeitem(g);
    ASSERT_EQ(g.itemcount(), 2);
    EXPECT_EQ(g.columns(), 2);
    EXPECT_EQ(g.itemcaption(1), "Legato");
    EXPECT_EQ(sv::nochangeitem(g), -1);
    // A code that had the removed item shows nothing; the getter gives the code.
    sv::setgroupchoice(g, 2, 2);
    // The getter cannot tell a cleared group from a chosen No change, and need not: both mean that
    // the attribute is left alone.
    EXPECT_EQ(g.itemindex(), -1);
    EXPECT_EQ(sv::groupchoice(g, 2), 2);
    sv::setgroupchoice(g, 1, 2);
    EXPECT_EQ(sv::groupchoice(g, 2), 1);
    // A click on a button that moved still reports its new index.
    int clicked = -1;
    QObject::connect(&g, &sv::TRadioGroup::itemclicked, [&](int i) { clicked = i; });
    g.itembutton(0)->click();
    EXPECT_EQ(clicked, 0);
}

// The last argument of both functions is the No change code. Setting a code with no item of its
// own, such as 9 or -3, selects No change at 5, and a group with no button chosen also reads as 5.
TEST_F(Groupchoice, CodesAndItems)
{
    // Staccato: items 0..4 and No change at 5, code 5.
    sv::TRadioGroup g;
    additems(g, {"Non&e", "D&ot (head)", "' (&head)", "Dot (&tail)", "' (ta&il)", "No chan&ge"});
    const struct {
        int set, shown, got;
    } cases[] = {{0, 0, 0}, {4, 4, 4}, {5, 5, 5}, {9, 5, 5}, {-3, 5, 5}};
    for (const auto &c : cases) {
        sv::setgroupchoice(g, c.set, 5);
        EXPECT_EQ(g.itemindex(), c.shown) << c.set;
        EXPECT_EQ(sv::groupchoice(g, 5), c.got) << c.set;
    }
    g.setitemindex(-1);
    EXPECT_EQ(sv::groupchoice(g, 5), 5);
}

// Value and item index differ: 1 (yes) is item 0 and 0 (no) is item 1, while 2 is No change in
// both. An index stored directly as the value would swap yes and no.
TEST_F(Tristatechoice, YesIsTheFirstItem)
{
    sv::TRadioGroup g;
    additems(g, {"Yes", "No", "No change"});
    const struct {
        uint8_t value;
        int item;
    } cases[] = {{1, 0}, {0, 1}, {2, 2}};
    for (const auto &c : cases) {
        sv::settristatechoice(g, c.value);
        EXPECT_EQ(g.itemindex(), c.item);
        EXPECT_EQ(sv::tristatechoice(g), c.value);
    }
    // With no button chosen the value is 2, so writing it back changes nothing.
    g.setitemindex(-1);
    EXPECT_EQ(sv::tristatechoice(g), 2);
}

// Only 1 sets and only 0 clears; 2 and any stray value such as 7 leave the flag as it was.
TEST_F(Tristatewriteback, FlagsAndBits)
{
    const struct {
        bool before;
        uint8_t value;
        bool after;
    } flags[] = {{false, 1, true}, {true, 0, false}, {true, 2, true}, {false, 2, false}, {true, 7, true}};
    for (const auto &c : flags) {
        bool f = c.before;
        sv::settristateflag(f, c.value);
        EXPECT_EQ(f, c.after);
    }
    const struct {
        uint8_t before;
        int bit;
        uint8_t value;
        uint8_t after;
    } bits[] = {{0x00, 2, 1, 0x04}, {0xFF, 2, 0, 0xFB}, {0x05, 0, 2, 0x05}, {0x80, 7, 0, 0x00}, {0x01, 8, 1, 0x01}};
    for (const auto &c : bits) {
        uint8_t set = c.before;
        sv::settristatebit(set, c.bit, c.value);
        EXPECT_EQ(set, c.after) << int(c.bit) << " " << int(c.value);
    }
}

// Gives each test a score with one stave of three notes at x 100, 200 and 300 and with nothing
// selected. The tests then select notes by stave 1 and object 1 to 3, and a dialog or a group
// reads the attributes of that selection.
class Fillattribute : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        sv::resetscore(doc, session);
        sv::createstavezero(score);
        // Stave zero has to exist first, so that the appended stave gets index 1, which the tests
        // use.
        sv::Tstaverecord *r = sv::appendstave(score);
        r->nobj = 3;
        // Objects are counted from 1 on a stave, so the loop runs up to and including nobj.
        for (int k = 1; k <= 3; ++k) {
            sv::initobjectkind(r->objects[k], sv::oknote);
            r->objects[k].x = int16_t(100 * k);
        }
        sv::resetselection(session);
    }
    void TearDown() override
    {
        sv::resetselection(session);
        sv::resetscore(doc, session);
    }
    // The size attribute through a group: Normal 0, Small 1, No change (code 6).
    int fillsize()
    {
        sv::TRadioGroup g;
        additems(g, {"Normal", "Small", "No change"});
        // The attribute's No change code is 6 but the group's item is 2. The getter and the setter
        // translate between them, so 6 never reaches the group as an item index.
        auto get = [&g] {
            const int i = sv::groupchoice(g, 2);
            return i == 2 ? 6 : i;
        };
        auto set = [&g](int v) { sv::setgroupchoice(g, v == 6 ? 2 : v, 2); };
        // The first function reads the attribute from one object, and the last argument is the
        // code to show when the selection gives no single value.
        sv::fillattribute<int>(score, session, [](const sv::Tobjectrecord &o) { return int(o.note.nsize); }, set, get, 6);
        return get();
    }
    svtest::Scriptedhooks hooks;
};

// Only the selected notes count. Sizes 0, 1, 1 with two selected are mixed and give 6, while 1, 0,
// 0 with one selected gives 1. An empty selection has no value to show and also gives 6.
TEST_F(Fillattribute, SharedValueOrNoChange)
{
    const struct {
        uint8_t sizes[3];
        int selected;
        int shown;
    } cases[] = {
        {{1, 1, 1}, 3, 1}, {{0, 1, 1}, 2, 6}, {{1, 1, 0}, 3, 6}, {{1, 0, 0}, 1, 1}, {{0, 0, 0}, 0, 6},
    };
    for (const auto &c : cases) {
        sv::clearselection(session);
        // The table counts from 0 and the objects from 1, hence k - 1.
        for (int k = 1; k <= 3; ++k) score.staves[1]->objects[k].note.nsize = c.sizes[k - 1];
        for (int k = 1; k <= c.selected; ++k) sv::selectobject(session, 1, k);
        EXPECT_EQ(fillsize(), c.shown) << c.selected;
    }
}

// With one object selected each attribute has a definite value, so a No change choice has no use.
// A group without that item, like b, keeps its items.
TEST_F(Fillattribute, OneSelectedObjectDropsEveryNoChangeItem)
{
    sv::selectobject(session, 1, 1);
    sv::TAttributeDialog dialog(sv::oknote, score, session);
    // The group is made a child of the dialog, which owns it and has no other link to it here.
    auto *a = new sv::TRadioGroup(QStringLiteral("a"), &dialog);
    additems(*a, {"Up", "Down", "No change"});
    auto *b = new sv::TRadioGroup(QStringLiteral("b"), &dialog);
    additems(*b, {"Yes", "No"});
    dialog.dropnochangeitems();
    EXPECT_EQ(a->itemcount(), 2);
    EXPECT_EQ(b->itemcount(), 2);
    // The second object is selected after the dialog was built, and group c keeps its three items.
    // The selection is therefore counted when dropnochangeitems is called, not in the constructor.
    sv::selectobject(session, 1, 2);
    auto *c = new sv::TRadioGroup(QStringLiteral("c"), &dialog);
    additems(*c, {"Up", "Down", "No change"});
    dialog.dropnochangeitems();
    EXPECT_EQ(c->itemcount(), 3);
    // A dialog given no selection keeps its No change items.
    sv::resetselection(session);
    sv::selectobject(session, 1, 1);
    sv::TAttributeDialog unselected(sv::oknote);
    auto *d = new sv::TRadioGroup(QStringLiteral("d"), &unselected);
    additems(*d, {"Up", "Down", "No change"});
    unselected.dropnochangeitems();
    EXPECT_EQ(d->itemcount(), 3);
}

TEST_F(Fillattribute, GuideFollowsTheNotationGuide)
{
    for (const bool present : {false, true}) {
        // The flag is set before the dialog is built and its button made. It is global, so the
        // test clears it again at the end.
        sv::notationguideavailable = present;
        sv::TAttributeDialog dialog(sv::oknote);
        dialog.makeguidebutton(QStringLiteral("Read the notation guide on notes"));
        // A child widget is visible only once its window is shown, so without this isVisible would
        // be false in both cases.
        dialog.show();
        EXPECT_EQ(dialog.bbGuide->isVisible(), present);
        dialog.close();
    }
    sv::notationguideavailable = false;
}

// The guide's page for the dialog's kind; a rest, as the first selected
// object, has a page of its own.
TEST_F(Fillattribute, GuideButtonOpensThePageOfTheSelectedObject)
{
    // Stands in for the help system: it notes the topic number of each htmlhelp call and opens
    // nothing.
    struct Viewer : sv::Thelpviewer {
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
    sv::installhelpviewer(&viewer);
    sv::THelpRouter router;
    sv::notationguideavailable = true;
    // Object 2 becomes a rest but keeps the kind oknote, so the dialog has to look at the object
    // itself to tell the two apart.
    score.staves[1]->objects[2].note.rest = true;
    const struct {
        uint8_t kind;
        int selected; // 0 none
        bool given;   // the dialog is handed the score and session
        int32_t topic;
    } cases[] = {
        {sv::oknote, 2, true, 7000}, {sv::oknote, 1, true, 3000}, {sv::oknote, 0, true, 3000},
        {sv::okclef, 2, true, 5000}, {sv::oknote, 2, false, 3000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected);
        sv::resetselection(session);
        if (c.selected != 0) sv::selectobject(session, 1, c.selected);
        // The two constructors take different arguments, so the dialog is built in place, afresh
        // for each case.
        std::optional<sv::TAttributeDialog> dialog;
        if (c.given) dialog.emplace(c.kind, score, session);
        else dialog.emplace(c.kind);
        dialog->makeguidebutton(QStringLiteral("Read the notation guide"));
        viewer.topics.clear();
        dialog->bbGuide->click();
        // Comparing the whole list also checks that one click asks for one page.
        EXPECT_EQ(viewer.topics, std::vector<int32_t>{c.topic});
    }
    // The viewer is a local of this test, so it is taken out before it goes out of scope.
    sv::installhelpviewer(nullptr);
    sv::notationguideavailable = false;
}

} // namespace
