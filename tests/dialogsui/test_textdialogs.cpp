// The text dialogs on their own: their words follow the terminology, and a
// favourite font redefined with no score open asks nothing.
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "dialogs/barform.h"
#include "dialogs/favfontform.h"
#include "dialogs/smalldialogs.h"
#include "dialogs/textattdialog.h"
#include "dialogs/textinfo.h"
#include "model/selection.h"
#include "model/session.h"
#include "services/programstate.h"
#include "services/terminology.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {
using Textdialogs = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// The language is global and the dialogs are built anew for each case after it is set, so they
// take their words from it. Texts without a British or American spelling, such as the Guide
// button, must stay the same in both.
TEST_F(Textdialogs, WordsFollowTheTerminology)
{
    clearselection(session);
    struct Case {
        uint8_t language;
        const char *caption, *select, *edit, *button, *centre;
    } cases[] = {
        {0, "Favourite fonts", "Select Favourite font", "Edit Favourite font", "Fa&vourite font", "Centre"},
        {1, "Favorite fonts", "Select Favorite font", "Edit Favorite font", "Fa&vorite font", "Center"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        language = c.language;
        Tfavfontform form(&score);
        EXPECT_EQ(form.windowTitle(), c.caption);
        EXPECT_EQ(form.Label1->text(), c.select);
        EXPECT_EQ(form.Label2->text(), "Click a font to select");
        // The form is not shown in this test, so isVisible would be false for any button.
        // isVisibleTo tells whether the button would appear along with the form.
        EXPECT_FALSE(form.bbOK->isVisibleTo(&form));
        form.setmode(1);
        EXPECT_EQ(form.Label1->text(), c.edit);
        EXPECT_TRUE(form.bbOK->isVisibleTo(&form));
        TTextAttDialog text(score, session);
        EXPECT_EQ(text.bbFavourite->text(), c.button);
        EXPECT_EQ(text.bbGuide->text(), "&Guide");
        EXPECT_EQ(text.lbalign->item(1)->text(), c.centre);
        TTextinfo info;
        info.setalignment(1);
        EXPECT_EQ(info.align->text(), c.centre);
    }
    // Puts back the global terminology, so that later tests don't run with the American words.
    resetterminology();
}

TEST_F(Textdialogs, RedefiningAFavouriteWithNoScoreOpenAsksNothing)
{
    svtest::Scriptedhooks hooks;
    favouritefonts[3].font = {true, "Serif", 12, 0, 0, 1};
    Tfavfontform form(&score);
    form.setmode(1);
    // Takes the place of the font dialog, returning true as for OK.
    form.choosefont = [](QFont &f) {
        f = QFont(QStringLiteral("Courier"), 18);
        f.setItalic(true);
        return true;
    };
    // The favourites are counted from 1 here and from 0 in the array, so 4 means
    // favouritefonts[3].
    form.font1Click(4);
    EXPECT_TRUE(hooks.messages.empty());
    EXPECT_EQ(favouritefonts[3].font.name, "Courier");
    EXPECT_EQ(favouritefonts[3].font.size, 18);
    EXPECT_EQ(favouritefonts[3].font.style, fontitalic);
    EXPECT_FALSE(form.replacedinscore());
}

// A favourite may name a face that is not installed. The font dialog then has to open on the face
// Qt really uses for it, yet pressing OK without a change must keep the stored name, or merely
// looking at a favourite would rename it.
TEST_F(Textdialogs, TheFontDialogStartsOnTheFavouritesFaceAndOkUnchangedKeepsIt)
{
    const Tscorefont fonts[] = {
        {true, "Times New Roman", 14, fontbold, 0, 1},
        {true, "Courier New", 10, fontitalic, 0, 0},
    };
    for (const Tscorefont &f : fonts) {
        SCOPED_TRACE(f.name);
        favouritefonts[2].font = f;
        Tfavfontform form(nullptr);
        form.setmode(1);
        QFont shown;
        // font1Click does not return until the font dialog is closed, so the timer is set
        // beforehand and fires inside the dialog's own event loop. It notes the font shown and
        // accepts. ASSERT_NE leaves only this function, not the test.
        QTimer::singleShot(0, [&shown] {
            auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->currentFont();
            dialog->accept();
        });
        form.font1Click(3);
        EXPECT_TRUE(QFontDatabase::families().contains(shown.family())) << shown.family().toStdString();
        // QFontInfo gives the font really used, where QFont gives the one asked for.
        EXPECT_EQ(shown.family().toStdString(), QFontInfo(qfontof(f)).family().toStdString());
        EXPECT_EQ(shown.pointSize(), f.size);
        EXPECT_EQ(shown.bold(), (f.style & fontbold) != 0);
        EXPECT_EQ(shown.italic(), (f.style & fontitalic) != 0);
        // The face left as it was keeps its name.
        EXPECT_EQ(favouritefonts[2].font.name, f.name);
        EXPECT_EQ(favouritefonts[2].font.size, f.size);
        EXPECT_EQ(favouritefonts[2].font.style, f.style);
    }
}

// The font dialog of bar numbers and of a score's font list, as the favourites'.
TEST_F(Textdialogs, OtherFontDialogsStartOnTheInstalledFaceAndOkUnchangedKeepsTheName)
{
    // Sets the timer and returns at once. The font passed in is filled later, while the dialog is
    // open, so it must outlive the click that opens it.
    const auto shownthenaccepted = [](QFont &shown) {
        QTimer::singleShot(0, [&shown] {
            auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->currentFont();
            dialog->accept();
        });
    };
    const Tscorefont f{true, "Times New Roman", 14, fontbold, 0, 1};
    const QString installed = QFontInfo(qfontof(f)).family();
    {
        SCOPED_TRACE("bar numbering");
        TBarform form;
        form.setnumberfont(f);
        QFont shown;
        // Has to come before the click, which waits until the dialog is closed.
        shownthenaccepted(shown);
        form.butfont->click();
        EXPECT_EQ(shown.family().toStdString(), installed.toStdString());
        EXPECT_EQ(shown.pointSize(), 14);
        EXPECT_TRUE(shown.bold());
        EXPECT_EQ(form.numberfont().name, f.name);
        EXPECT_EQ(form.numberfont().size, f.size);
        EXPECT_EQ(form.numberfont().style, f.style);
    }
    {
        SCOPED_TRACE("score font list");
        TChangefont change;
        change.font = qfontof(f);
        QFont shown;
        shownthenaccepted(shown);
        change.change->click();
        EXPECT_EQ(shown.family().toStdString(), installed.toStdString());
        EXPECT_EQ(shown.pointSize(), 14);
        // The font keeps the name asked for, even where another installed face was shown in its
        // place.
        EXPECT_EQ(change.font.family().toStdString(), f.name);
    }
}

} // namespace
