/*
 * Drives the playback dialogs without a user: each test builds a form, sets it through its setters
 * or button clicks, and reads the result back from the form or the score. Modal steps are replaced
 * by static hooks, colourchooser and overlayrunner, while Scriptedhooks supplies the answers to
 * message boxes and records their texts. The hooks outlive the forms, so they are set back to null
 * after use. Instrument tests start from a reset score, because groups are stored in it under
 * numbers from 130 up.
 */
#include "../support/scoretest.h"
#include "playback/ui/bouncetype.h"
#include "playback/ui/chordsound.h"
#include "playback/ui/instrumentform.h"
#include "playback/ui/overlays.h"
#include "playback/ui/temperform.h"

#include "model/common.h"
#include "model/session.h"
#include "operations/instrumentgroups.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QColorDialog>
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include <set>
#include <vector>

namespace {
using Playdialogs = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// The button group's ids are the temperament numbers themselves, so clicking the button with id 4
// must make get() return 4.
TEST_F(Playdialogs, TemperamentComesBackUnchangedOrAsChosen)
{
    TTemperForm d;
    d.set(3);
    EXPECT_EQ(d.get(), 3);
    d.rgTemper->button(4)->click();
    EXPECT_EQ(d.get(), 4);
}

TEST_F(Playdialogs, IndicatorWordsAndPreview)
{
    // The language is set before each form is built, and the inner scope destroys the first form
    // before the switch. Language 1 gives "Staff", language 0 "Stave".
    language = 1;
    {
        Tformbouncetype d;
        EXPECT_EQ(d.rgstyle->button(0)->text(), QStringLiteral("&Staff left only"));
        EXPECT_EQ(d.rgstyle->button(3)->text(), QStringLiteral("Color c&hange"));
        EXPECT_EQ(d.rgstyle->button(4)->text(), QStringLiteral("Color &trail"));
    }
    language = 0;
    Tformbouncetype d;
    EXPECT_EQ(d.rgstyle->button(0)->text(), QStringLiteral("&Stave left only"));
    EXPECT_EQ(d.indicatorstyle(), 1);
    // Red sits in the low byte here, whereas QRgb holds it in bits 16 to 23. That is why the
    // pixels are compared with qRgb(255, 0, 0) and not with this value.
    const uint32_t red = 0x0000FF;  // BGR
    d.setindicatorcolour(red);
    // Count the indicator's pixels left and right of the middle.
    auto coloured = [&](int from, int to) {
        int n = 0;
        // The preview is fetched again on each call, so a count reflects the style set just before
        // it. Columns run from "from" up to but not including "to".
        const QImage &img = d.preview();
        for (int y = 0; y < img.height(); ++y)
            for (int x = from; x < to; ++x)
                if (img.pixel(x, y) == qRgb(255, 0, 0)) ++n;
        return n;
    };
    const int half = d.preview().width() / 2;
    d.setindicatorstyle(3);
    // Style 3 leaves the band around the middle free of the indicator colour and shows it further
    // right. Style 4, the trail, must colour both bands, and style 0 must reach the left edge.
    EXPECT_EQ(coloured(half - 12, half + 10), 0);
    EXPECT_GT(coloured(half + 18, half + 40), 0);
    d.setindicatorstyle(4);
    EXPECT_GT(coloured(half - 12, half + 10), 0);
    EXPECT_GT(coloured(half + 18, half + 40), 0);
    d.setindicatorstyle(0);
    EXPECT_GT(coloured(0, 5), 0);
    // A cancelled colour dialog keeps the colour; the dialog offers the
    // program's sixteen custom colours.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, Qt::white);
    // A static local can be used inside the lambda without a capture. The custom colours were just
    // painted white, so what is collected here must have been put there by the click.
    static std::vector<QRgb> offered;
    Tformbouncetype::colourchooser = [](uint32_t &) {
        for (int i = 0; i < 16; ++i) offered.push_back(QColorDialog::customColor(i).rgb());
        return false;
    };
    // The button is found by its caption, mnemonic ampersand included. If no caption matched, the
    // chooser would not run and the size check below would fail.
    for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("Colou&r")) b->click();
    EXPECT_EQ(d.indicatorcolour(), red);
    ASSERT_EQ(offered.size(), 16u);
    EXPECT_EQ(offered[0], qRgb(0xFD, 0xFE, 0xDE));
    EXPECT_EQ(offered[4], qRgb(0xA0, 0x16, 0x1A));
    EXPECT_EQ(offered[15], qRgb(0x80, 0x80, 0xFF));
    // A set drops duplicates, so a size of 16 means that no two offered colours are equal.
    EXPECT_EQ(std::set<QRgb>(offered.begin(), offered.end()).size(), 16u) << "sixteen different colours";
    // The comma expression stores the new colour through the reference and then returns true,
    // which stands for an accepted dialog.
    Tformbouncetype::colourchooser = [](uint32_t &c) { return c = 0x00FF00, true; };
    for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("Colou&r")) b->click();
    EXPECT_EQ(d.indicatorcolour(), 0x00FF00u);
    Tformbouncetype::colourchooser = nullptr;
}

TEST_F(Playdialogs, ChordPlaybackChoices)
{
    const struct {
        uint8_t instrument;
        const char *shown;
        // What the dialog reports after the set. It differs from the input where no button fits:
        // 41 falls back to 1, the piano.
        uint8_t back;
    } cases[] = {{0, "None", 0}, {76, "Pan Flute", 76}, {74, "Flute", 74}, {41, "Acoustic Grand Piano", 1},
                 {47, "Orchestral Harp", 47}};
    for (const auto &c : cases) {
        TChordsound d(score);
        d.setinstrument(c.instrument);
        ASSERT_NE(d.rgInstrument->checkedButton(), nullptr);
        EXPECT_EQ(d.rgInstrument->checkedButton()->text().toStdString(), c.shown);
        EXPECT_EQ(d.getinstrument(), c.back) << int(c.instrument);
    }
    // Pairs of the value set and the value read back through getduration; 0 is not kept and comes
    // back as 8.
    const std::pair<uint8_t, uint8_t> arpeggios[] = {{8, 8}, {5, 5}, {6, 6}, {7, 7}, {0, 8}};
    for (auto [set, back] : arpeggios) {
        // A fresh dialog for each pair keeps an earlier choice from hiding a failed set.
        TChordsound d(score);
        d.setarpeggio(set);
        EXPECT_EQ(d.getduration(), back) << int(set);
    }
    TChordsound d(score);
    d.setmute(true);
    EXPECT_TRUE(d.getmute());
}

class Instrumentchooser : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    void SetUp() override
    {
        resetscore(doc, session);
        createsuppressedmessages();
    }
    void TearDown() override
    {
        // The runner is static and would otherwise stay in force for the next test. TearDown also
        // runs when an ASSERT has ended the test early.
        TInstrumentForm::overlayrunner = nullptr;
        resetscore(doc, session);
    }
};

TEST_F(Instrumentchooser, FamiliesFavouritesAndNone)
{
    TInstrumentForm d(score, session.currentstave);
    d.favourites = {1, 41};
    d.show();  // activation lists the favourites
    ASSERT_EQ(d.lbFavourites->count(), 2);
    // Silence is the ninth entry of the Sound Effects list.
    d.familyclick(15, 8);
    // Numbers follow family * 8 + entry + 1, both counted from zero: 15 * 8 + 8 + 1 = 129, one
    // past the 128 General MIDI instruments and just below the first group number.
    EXPECT_EQ(d.choseninstrument, 129);
    EXPECT_EQ(d.edInstrument->text(), QStringLiteral("Silence"));
    EXPECT_EQ(d.lbFavourites->item(0)->text(), QStringLiteral("Silence"));
    // An existing favourite moves up without a second copy.
    d.familyclick(5, 0);  // Violin, a favourite already
    d.familyclick(15, 8);
    // The list went from 129, 1, 41 to 41, 129, 1 with the Violin click and to 129, 41, 1 with
    // this one, so it still has three entries.
    EXPECT_EQ(d.lbFavourites->count(), 3);
    EXPECT_EQ(d.lbFavourites->item(0)->text(), QStringLiteral("Silence"));
    EXPECT_EQ(d.lbFavourites->item(1)->text(), QStringLiteral("Violin"));
    // Twenty-one favourites: the oldest goes.
    for (int family = 0; family < 3; ++family)
        for (int i = 0; i < 8; ++i) d.familyclick(family, i);
    // The loop chose 1 to 24 and this click adds 25. With Violin and Silence that makes 27
    // different instruments for 20 places, and the newest one heads the list.
    d.familyclick(3, 0);
    EXPECT_EQ(d.lbFavourites->count(), 20);
    EXPECT_EQ(d.lbFavourites->item(0)->text(), QStringLiteral("Acoustic Guitar (nylon)"));
    d.favouriteclick(5);
    // Comparing the two texts with each other spares the test from knowing which instrument stood
    // in row 5.
    EXPECT_EQ(d.lbFavourites->item(0)->text().toStdString(), d.edInstrument->text().toStdString());
    EXPECT_GT(d.choseninstrument, 0);

    d.noneclick();
    EXPECT_EQ(d.choseninstrument, 0);
    EXPECT_EQ(d.edInstrument->text(), QStringLiteral("(none)"));
    // OK with nothing chosen asks; No keeps the chooser open.
    hooks.answers = {mrno};
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(hooks.messages.back().text, "No instrument chosen, OK?");
    hooks.answers = {mryes};
    d.accept();
    EXPECT_FALSE(d.isVisible());
    // After closing, the favourites array holds instrument numbers in the order of the list, so
    // names are turned back into numbers to compare. The last of the 20 slots must be filled too.
    EXPECT_EQ(d.favourites[0], uint32_t(instrumentbyname(d.lbFavourites->item(0)->text().toStdString())));
    EXPECT_NE(d.favourites[19], 0u);
}

TEST_F(Instrumentchooser, GroupsAreMadeEditedAndNamedSafely)
{
    score.stavegroups[130].name = "Pipes";
    // The values are instrument, pitch offset and volume, as the editor's checks below show.
    score.stavegroups[130].members[1] = {20, 0, 100};
    score.stavegroups[130].members[2] = {73, 12, 60};
    score.stavegroups[130].members[3] = {1, -12, 40};
    TInstrumentForm d(score, session.currentstave);
    d.fillgroups();
    ASSERT_EQ(d.lbGroups->count(), 1);
    d.lbGroups->setCurrentRow(0);
    // The argument is a list row, not a group number: row 0 leads to group 130.
    d.groupclick(0);
    EXPECT_EQ(d.choseninstrument, 130);
    EXPECT_EQ(d.edChosenGroupNum->text(), QStringLiteral("130"));

    // The editor gets the members in panels 1..3; members put in 1, 3 and 5
    // come back in slots 1, 2 and 3, the rest cleared.
    TInstrumentForm::overlayrunner = [](QDialog &dialog) {
        // The runner takes the place of showing the dialog, and returning Accepted makes the form
        // store the edits. ASSERT macros cannot be used here, since they return void from a
        // function that returns int.
        auto &o = static_cast<Toverlays &>(dialog);
        EXPECT_EQ(o.instrument(1), 20);
        EXPECT_EQ(o.instrument(2), 73);
        EXPECT_EQ(o.pitch(2), 12);
        EXPECT_EQ(o.volume(3), 40);
        // Instrument 0 empties panel 2. Panel 3 gets a new instrument but keeps its offset of -12,
        // so 30 is stored ahead of 20 at 0 and 41 at 7.
        o.setinstrument(2, 0);
        o.setinstrument(3, 30);
        o.setinstrument(5, 41);
        o.setpitch(5, 7);
        o.setvolume(5, 70);
        return int(QDialog::Accepted);
    };
    d.editgroup();
    // Stored in slots 1..3, then ordered by pitch offset.
    EXPECT_EQ(score.stavegroups[130].members[1].instrument, 30);
    EXPECT_EQ(score.stavegroups[130].members[1].shift, -12);
    EXPECT_EQ(score.stavegroups[130].members[2].instrument, 20);
    EXPECT_EQ(score.stavegroups[130].members[3].instrument, 41);
    EXPECT_EQ(score.stavegroups[130].members[3].shift, 7);
    EXPECT_EQ(score.stavegroups[130].members[4].instrument, 0);
    EXPECT_EQ(score.stavegroups[130].members[5].instrument, 0);

    // A new group takes the first free number.
    TInstrumentForm::overlayrunner = [](QDialog &dialog) {
        auto &o = static_cast<Toverlays &>(dialog);
        EXPECT_EQ(o.number(), 131);
        EXPECT_EQ(o.name(), "<Please name this group>");
        o.setname("Doubled");
        o.setinstrument(1, 41);
        o.setinstrument(4, 43);
        return int(QDialog::Accepted);
    };
    d.newgroup();
    EXPECT_EQ(score.stavegroups[131].name.str(), "Doubled");
    // Panel 4 has moved up to slot 2, closing the gap of the unused panels 2 and 3.
    EXPECT_EQ(score.stavegroups[131].members[2].instrument, 43);
    EXPECT_EQ(d.lbGroups->count(), 2);
}

// A form given a score lists, numbers and stores groups in that score
// alone: the open score keeps its own.
TEST_F(Instrumentchooser, GroupsAreTheGivenScores)
{
    score.stavegroups[130].name = "Open";
    score.stavegroups[130].members[1] = {20, 0, 100};
    Tscore other;
    other.stavegroups[130].name = "Brass";
    other.stavegroups[130].members[1] = {57, 0, 100};
    other.stavegroups[131].name = "Reeds";
    other.stavegroups[131].members[1] = {72, 0, 100};
    TInstrumentForm d(other, session.currentstave);
    // The list is filled without a call to fillgroups or show.
    ASSERT_EQ(d.lbGroups->count(), 2);
    EXPECT_EQ(d.lbGroups->item(0)->text(), QStringLiteral("Brass"));
    d.groupclick(1);
    EXPECT_EQ(d.edInstrument->text(), QStringLiteral("Reeds"));

    TInstrumentForm::overlayrunner = [](QDialog &dialog) {
        auto &o = static_cast<Toverlays &>(dialog);
        // 130 and 131 are taken in the given score. Numbering by the open score, which has 130
        // alone, would give 131.
        EXPECT_EQ(o.number(), 132);
        o.setname("Strings");
        o.setinstrument(1, 41);
        return int(QDialog::Accepted);
    };
    d.newgroup();
    EXPECT_EQ(other.stavegroups[132].name.str(), "Strings");
    EXPECT_EQ(other.stavegroups[132].members[1].instrument, 41);
    EXPECT_TRUE(score.stavegroups[131].name.str().empty());
    EXPECT_TRUE(score.stavegroups[132].name.str().empty());
    EXPECT_EQ(score.stavegroups[130].name.str(), "Open");
}

TEST_F(Instrumentchooser, OverlayClosingChecks)
{
    score.stavegroups[130].name = "Pipes";
    const struct {
        const char *name;
        int instrument, volume;
        bool closes, cancelled;
        // The expected message box text, or null when none may appear. The rows show that blanks
        // count as no name, that clashes ignore case, and that zero volume closes the editor but
        // reports a cancel.
        const char *message;
    } cases[] = {
        {"<Please name this group>", 1, 100, false, false, "No group name found. Please give the group a name"},
        {"   ", 1, 100, false, false, "No group name found. Please give the group a name"},
        {"acoustic grand piano", 1, 100, false, false,
         "This name belongs to a regular midi instrument. Please change the name before closing."},
        {"PIPES", 1, 100, false, false,
         "This name belongs to another group. Please change the name before closing."},
        {"Piano", 1, 0, true, true,
         "There are no instruments defined with non-zero volume defined.\r\rNo data saved."},
        {"Piano", 1, 50, true, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hooks.messages.clear();
        Toverlays o(score, session.currentstave);
        // With number 131 the name of group 130 belongs to another group; the later check with
        // number 130 may keep it.
        o.setnumber(131);
        o.setname(c.name);
        o.setinstrument(1, c.instrument);
        o.setvolume(1, c.volume);
        // Starts false, so a true value can come only from closecheck.
        bool cancelled = false;
        EXPECT_EQ(o.closecheck(cancelled), c.closes);
        EXPECT_EQ(cancelled, c.cancelled);
        if (c.message) {
            ASSERT_EQ(hooks.messages.size(), 1u);
            EXPECT_EQ(hooks.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(hooks.messages.empty());
        }
    }
    // Its own name is no clash.
    Toverlays own(score, session.currentstave);
    own.setnumber(130);
    own.setname("Pipes");
    own.setinstrument(1, 1);
    bool cancelled = false;
    EXPECT_TRUE(own.closecheck(cancelled));
    // Naming styles replace the pitch rows.
    own.setnaming(2);
    // The style is switched on an editor that is already built, so its existing rows must be
    // renamed: style 2 uses words, style 1 signed numbers starting at +36.
    EXPECT_EQ(own.members[1].pitch->item(8)->text(), QStringLiteral("Unison"));
    own.setnaming(1);
    EXPECT_EQ(own.members[1].pitch->item(0)->text(), QStringLiteral("+36"));
    // Select and a family click set the member's instrument.
    own.select(2);
    own.choosefamily(5);
    own.chooseinstrument(1);
    EXPECT_EQ(own.instrument(2), 42);
}

} // namespace
