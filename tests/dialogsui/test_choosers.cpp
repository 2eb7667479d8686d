// The extent chooser and the list chooser.
#include "dialogs/extentform.h"

#include "services/mydialoglib.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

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
    EXPECT_EQ(form.extent(), -1);
    form.settitle("Staves to be guessed");
    EXPECT_EQ(form.labtit->text(), "Staves to be guessed");
}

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

TEST(Extentform, ButtonsCloseWithTheirResultsAndTheChosenItemReads)
{
    const struct {
        int pick;
        bool ok;
        int result;
    } cases[] = {{0, true, sv::mrok}, {3, true, sv::mrok}, {2, false, sv::mrcancel}};
    for (const auto &c : cases) {
        sv::Textentform form;
        form.findChild<QRadioButton *>(QStringLiteral("extent%1").arg(c.pick))->click();
        (c.ok ? form.ok : form.cancel)->click();
        EXPECT_EQ(form.result(), c.result) << c.pick;
        EXPECT_EQ(form.extent(), c.pick);
    }
}

} // namespace
