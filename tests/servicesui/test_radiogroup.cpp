/*
 * Checks how a radio group lays out and selects its items, and how selectnochange picks the
 * neutral one.
 */
#include "operations/ui/nochange.h"
#include "services/ui/radiogroup.h"

#include <gtest/gtest.h>

namespace {

using sv::TRadioGroup;

TEST(RadioGroup, ItemsFillColumnByColumn)
{
    TRadioGroup g;
    for (const char *c : {"Up", "Down", "None", "Auto", "Twin"}) g.additem(QString::fromLatin1(c));
    // Five items in two columns make three rows, so items 0 to 2 fill column 0 and item 3 starts
    // column 1.
    g.setcolumns(2);
    EXPECT_EQ(g.rowof(2), 2);
    EXPECT_EQ(g.columnof(2), 0);
    EXPECT_EQ(g.columnof(3), 1);
    EXPECT_EQ(g.rowof(3), 0);
    EXPECT_EQ(g.itemindex(), -1);
    g.setitemindex(4);
    EXPECT_EQ(g.itemindex(), 4);
    g.setitemindex(-1);
    EXPECT_EQ(g.itemindex(), -1);
}

TEST(RadioGroup, NoChangeItemIsChosenAndColumnsShrinkToTheItems)
{
    TRadioGroup g;
    g.additem("&Yes");
    g.additem("No");
    g.additem("(No &change)");
    g.additem("no change");
    g.setcolumns(5);
    g.setitemindex(0);
    sv::selectnochange(g);
    // Items 2 and 3 both match once & and brackets are ignored; the first wins.
    EXPECT_EQ(g.itemindex(), 2);
    EXPECT_EQ(g.columns(), 4);

    TRadioGroup none;
    none.additem("Yes");
    none.additem("No");
    none.setitemindex(1);
    none.setcolumns(2);
    // Without a matching item the selection stays.
    sv::selectnochange(none);
    EXPECT_EQ(none.itemindex(), 1);
    EXPECT_EQ(none.columns(), 2);
}

} // namespace
