// The extent chooser and the list chooser.
#include "dialogs/extentform.h"
#include "dialogs/memoform.h"

#include "services/mydialoglib.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Lists the button captions as stored, ampersands included. Only direct children of the group are
// taken, in the order they were made.
QStringList captions(const sv::Textentform &form)
{
    QStringList out;
    for (auto *b : form.options->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly)) out << b->text();
    return out;
}

TEST(Extentform, OffersTheFourExtentsUnderItsCaption)
{
    sv::Textentform form;
    EXPECT_EQ(form.windowTitle(), "Scorevane");
    EXPECT_EQ(form.options->title(), " Extent ");
    EXPECT_EQ(captions(form), QStringList({"This stave", "This system", "This page", "Whole Score"}));
    // -1 means that no extent is chosen yet, so a caller must allow for it.
    EXPECT_EQ(form.extent(), -1);
    form.settitle("Staves to be guessed");
    EXPECT_EQ(form.labtit->text(), "Staves to be guessed");
}

// The choice is kept by index, not by meaning: 1 was "This system" and is "This &page" once the
// three items are in. A caller that replaces the items has to read the extent against its own
// list.
TEST(Extentform, CallerItemsReplaceTheFourAndKeepTheChoice)
{
    sv::Textentform form;
    form.setextent(1);
    form.setitems({"This s&ystem", "This &page", "&Whole score"});
    EXPECT_EQ(captions(form), QStringList({"This s&ystem", "This &page", "&Whole score"}));
    EXPECT_EQ(form.extent(), 1);
    form.setextent(7); // out of range keeps the choice
    EXPECT_EQ(form.extent(), 1);
}

// The extent stays readable after Cancel too, as the case with item 2 shows, so a caller must look
// at the result before using it.
TEST(Extentform, ButtonsCloseWithTheirResultsAndTheChosenItemReads)
{
    const struct {
        int pick;
        bool ok;
        int result;
    } cases[] = {{0, true, sv::mrok}, {3, true, sv::mrok}, {2, false, sv::mrcancel}};
    for (const auto &c : cases) {
        sv::Textentform form;
        // The buttons are found by object name, extent0 to extent3, which must stay in step with
        // the item indices.
        form.findChild<QRadioButton *>(QStringLiteral("extent%1").arg(c.pick))->click();
        (c.ok ? form.ok : form.cancel)->click();
        EXPECT_EQ(form.result(), c.result) << c.pick;
        EXPECT_EQ(form.extent(), c.pick);
    }
}

QStringList entries(const sv::TMemoform &form)
{
    QStringList out;
    for (int i = 0; i < form.lbitems->count(); ++i) out << form.lbitems->item(i)->text();
    return out;
}

// Up and Prev are off at the first entry, Down and Next at the last, so a list of one has all four
// off. Setting the items selects entry 0.
TEST(Memoform, ButtonsFollowTheSelectedEntry)
{
    const struct {
        QStringList items;
        int selected;
        bool up, down;
    } cases[] = {{{"Flute"}, 0, false, false},
                 {{"Flute", "Oboe", "Horn"}, 0, false, true},
                 {{"Flute", "Oboe", "Horn"}, 1, true, true},
                 {{"Flute", "Oboe", "Horn"}, 2, true, false}};
    for (const auto &c : cases) {
        sv::TMemoform form;
        form.setitems(c.items);
        EXPECT_EQ(form.selectedindex(), 0);
        form.setselectedindex(c.selected);
        EXPECT_EQ(form.bbUp->isEnabled(), c.up) << c.selected;
        EXPECT_EQ(form.bbPrev->isEnabled(), c.up) << c.selected;
        EXPECT_EQ(form.bbDown->isEnabled(), c.down) << c.selected;
        EXPECT_EQ(form.bbNext->isEnabled(), c.down) << c.selected;
    }
}

TEST(Memoform, EntriesMoveByButtonsAndDropsAndKeepTheirSelection)
{
    sv::TMemoform form;
    form.setitems({"Flute", "Oboe", "Horn", "Tuba"});
    form.setboldcount(2);
    EXPECT_TRUE(form.lbitems->item(1)->font().bold());
    EXPECT_FALSE(form.lbitems->item(2)->font().bold());
    // Down moves the entry itself and the selection goes with it, whereas Prev below moves only
    // the selection.
    form.bbDown->click();
    EXPECT_EQ(entries(form), QStringList({"Oboe", "Flute", "Horn", "Tuba"}));
    EXPECT_EQ(form.selectedtext(), "Flute");
    EXPECT_TRUE(form.lbitems->item(1)->font().bold()) << "bold goes with the name";
    // The drop carries the selected entry, Flute, from row 1 to row 3, and the entries between
    // move up by one.
    form.lbitems->dropat(3);
    EXPECT_EQ(entries(form), QStringList({"Oboe", "Horn", "Tuba", "Flute"}));
    form.lbitems->dropat(3); // on itself
    form.lbitems->dropat(-1); // below the last entry
    EXPECT_EQ(entries(form), QStringList({"Oboe", "Horn", "Tuba", "Flute"}));
    // From row 3 the selection goes to row 2, where Tuba now stands.
    form.bbPrev->click();
    EXPECT_EQ(form.selectedtext(), "Tuba");
    // An index of -1 is ignored and row 2 stays selected.
    form.setselectedindex(-1);
    EXPECT_EQ(form.selectedindex(), 2);
    form.lbitems->clearSelection();
    EXPECT_EQ(form.selectedtext(), "");
}

} // namespace
