// The clef, key and time signature, accidental, ornament, tuplet,
// arpeggiando, barline and tempo dialogs on their own: what they show for
// the selected objects and how their controls follow each other.
#include "../support/scoretest.h"
#include "dialogs/accidattform.h"
#include "dialogs/barlineattr.h"
#include "dialogs/clefattr.h"
#include "dialogs/keysigdialog.h"
#include "dialogs/ornamentform.h"
#include "dialogs/previewimage.h"
#include "dialogs/tempodialog.h"
#include "dialogs/timesigdialog.h"
#include "dialogs/tupletform.h"
#include "dialogs/wigdlg.h"

#include "model/common.h"
#include "model/selection.h"
#include "model/session.h"
#include "services/mydialoglib.h"
#include "services/ui/radiogroup.h"
#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using namespace sv;

// Fixture for dialogs that read the selected objects when they are built. A test first adds its
// objects with object(), fills them in, and only then makes the dialog.
class Signdialogs : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetscore(doc, session);
        createstavezero(score);
        initscoreoptions(score.scoreoptions);
        // Stave 0 exists by now, so this is stave 1, the number that object() selects on and that
        // becomes the stave in focus.
        r = &svtest::plainstave(score, 100);
        session.focusstave = 1;
    }
    void TearDown() override { resetscore(doc, session); }
    // Objects of one kind on stave 1, all selected.
    Tobjectrecord &object(uint8_t kind)
    {
        // The position is worked out before the object is added, so the first stands at 30 and the
        // second at 50. After the call nobj is the new object's own number, which is what the
        // selection needs.
        Tobjectrecord &o = svtest::add(*r, kind, 30 + 20 * r->nobj, r->sy);
        selectobject(session, 1, r->nobj);
        return o;
    }
    // Clicks the button instead of setting the index, so that whatever the dialog does on a user's
    // choice happens here too.
    static void choose(TRadioGroup *g, int item) { g->itembutton(item)->click(); }
    // With no item chosen the index is -1 and the caption comes back empty, which is how the
    // tables below write "nothing selected".
    static QString chosen(const TRadioGroup *g) { return g->itemcaption(g->itemindex()); }
    // The edit field as drawn holds the colour: a pixel of its row through
    // the middle, right of the digits.
    static bool fieldshows(QWidget *field, QRgb colour)
    {
        // Draws the field into an image, so the test sees what is on the screen and not merely
        // what the palette holds.
        const QImage image = field->grab().toImage();
        const int y = image.height() / 2;
        for (int x = image.width() / 2; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) return true;
        return false;
    }
    Tstaverecord *r = nullptr;
    svtest::Scriptedhooks hooks;
};

TEST_F(Signdialogs, ClefGroupsShowNoChangeWhereTheClefsDiffer)
{
    // Expected state of the three groups for a set of selected clefs. Size and octave get an extra
    // No change item only when they need one: size grows from 2 items to 3, octave from 3 to 4.
    struct Case {
        const char *name;
        std::vector<Tclefdata> clefs;
        const char *type, *size, *octave;
        bool octaveenabled;
        int sizeitems, octaveitems;
    } cases[] = {
        {"treble and bass, both 8 up", {{cleftreble, 0, true, false, 0}, {clefbass, 0, true, false, 0}},
         "No c&hange", "&Normal", "No chan&ge", false, 3, 4},
        {"one clef keeps No change in its type only", {{clefalto, 1, false, true, 0}}, "&Alto", "&Small", "&Down",
         true, 2, 3},
        {"a grand clef shows No change, its octave mark left alone", {{clefgrand, 0, false, false, 0}}, "No c&hange",
         "&Normal", "", true, 2, 3},
        {"no clef at all", {{clefnone, 0, false, false, 0}}, "No c&hange", "&Normal", "", false, 2, 3},
        {"two sizes", {{cleftenor, 0, false, false, 0}, {cleftenor, 1, false, false, 0}}, "Teno&r", "N&o change",
         "Non&e", true, 3, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The stave is emptied by its count alone. The selection has to be cleared with it, or it
        // would still name the objects of the case before.
        r->nobj = 0;
        clearselection(session);
        for (const Tclefdata &cd : c.clefs) object(okclef).clef = cd;
        Tclefattr d(score, session);
        d.show();
        EXPECT_EQ(chosen(d.rgTYpe), c.type);
        EXPECT_EQ(d.rgTYpe->itemcount(), 7) << "the type group is rebuilt with No change";
        EXPECT_EQ(chosen(d.rgSize), c.size);
        // The octave depends on the type as well. In the first case both clefs are marked 8 up,
        // but their types differ, so the octave shows No change and is disabled.
        EXPECT_EQ(chosen(d.rgOct), c.octave);
        EXPECT_EQ(d.rgOct->isEnabled(), c.octaveenabled);
        EXPECT_EQ(d.rgSize->itemcount(), c.sizeitems);
        EXPECT_EQ(d.rgOct->itemcount(), c.octaveitems);
    }
}

TEST_F(Signdialogs, ClefTypeCodesAndTheOctaveGroupFollowingThem)
{
    object(okclef).clef.up8 = true;
    Tclefattr d(score, session);
    d.show();
    EXPECT_EQ(d.octavemark(), 2);
    // The codes do not run along with the items at the end of the list: the fifth and sixth items
    // give 5 and 6, and the last, No change, gives 4. Using the item's index as the code would mix
    // these up.
    const int codes[] = {0, 1, 2, 3, 5, 6, 4};
    for (int item = 0; item < 7; ++item) {
        choose(d.rgTYpe, item);
        EXPECT_EQ(d.clefkind(), codes[item]) << item;
        // The first four items are the clefs that can take an octave mark. For the other three the
        // group is disabled.
        EXPECT_EQ(d.rgOct->isEnabled(), item < 4) << item;
    }
    // A neutral clef resets the octave to None; a type left as it is leaves
    // the marks as they are.
    const struct {
        int item, octave;
    } resets[] = {{4, 0}, {5, 0}, {6, 3}};
    for (const auto &c : resets) {
        // Each row starts again from the first item, where the octave group is enabled, so the
        // result comes from the item under test and not from the row before.
        choose(d.rgTYpe, 0);
        choose(d.rgTYpe, c.item);
        EXPECT_EQ(d.octavemark(), c.octave) << c.item;
    }
}

TEST_F(Signdialogs, KeyNamesFollowTheTypeAndNumber)
{
    // A negative number means flats, so -2 is two flats, B flat major. The second value is the
    // flag for cancelling naturals.
    object(okkeysig).keysig = {-2, true};
    TKeysigDialog d(score, session);
    d.show();
    EXPECT_EQ(d.keysignature(), -2);
    EXPECT_EQ(d.edKey->text(), "Bb major/G minor");
    EXPECT_TRUE(d.cancelnaturals());
    // The number and the type are separate choices and both go into the key. The 5 is chosen while
    // the type is still flats, and switching to sharps turns it into +5, B major.
    choose(d.rgnumber, 5);
    choose(d.rgtype, 1);
    EXPECT_EQ(d.edKey->text(), "B major/G# minor");
    EXPECT_EQ(d.keysignature(), 5);
    choose(d.rgnumber, 0);
    EXPECT_EQ(d.rgtype->itemindex(), -1) << "0 clears the type";
    EXPECT_EQ(d.edKey->text(), "C major/A minor");
    EXPECT_TRUE(d.isvalid());
    // Choosing 0 has cleared the type, and going back to 3 does not restore it. The dialog stays
    // invalid until a type is chosen again.
    choose(d.rgnumber, 3);
    EXPECT_FALSE(d.isvalid()) << "three of what?";
}

TEST_F(Signdialogs, KeysThatAgreeUntickNaturalsWhenOneLacksThem)
{
    object(okkeysig).keysig = {3, true};
    object(okkeysig).keysig = {3, false};
    TKeysigDialog d(score, session);
    d.show();
    // The number is kept because both keys have three sharps. The naturals box is ticked only if
    // every selected key has the flag, and here one lacks it.
    EXPECT_EQ(d.keysignature(), 3);
    EXPECT_FALSE(d.cancelnaturals());
}

TEST_F(Signdialogs, TimeSignatureStylesEnableTheirNumbersAndQuickSetFollows)
{
    Ttimesigdata &t = object(oktimesig).timesig;
    t.top = 3;
    t.bot = 8;
    Ttimesigdialog d(score, session);
    d.show();
    EXPECT_EQ(d.timesigstyle(), 0);
    EXPECT_EQ(chosen(d.rgCommontypes), "3/&8");
    // Style 1 is written without numbers, so both number fields are disabled.
    choose(d.rgType, 1);
    EXPECT_FALSE(d.seUpper->isEnabled());
    EXPECT_FALSE(d.combolower->isEnabled());
    // The fifth quick choice is 6/8. It has to change the style as well as the numbers, because
    // style 1 would leave them disabled and unused.
    choose(d.rgCommontypes, 4);
    EXPECT_EQ(d.timesigstyle(), 0) << "a quick choice makes it numbered";
    EXPECT_EQ(d.uppernumber(), 6);
    EXPECT_EQ(d.lowernumber(), 8);
    EXPECT_TRUE(d.combolower->isEnabled());
    // Style 3 has a single number. The upper field can be edited again, while the lower one is
    // locked and shows 1.
    choose(d.rgType, 3);
    EXPECT_TRUE(d.seUpper->isEnabled());
    EXPECT_FALSE(d.combolower->isEnabled());
    EXPECT_EQ(d.combolower->currentText(), "1");
    // A lower number of 0 is shown as X and must be read back as 0, not taken as text without a
    // number.
    d.setlowernumber(0);
    EXPECT_EQ(d.combolower->currentText(), "X");
    EXPECT_EQ(d.lowernumber(), 0);
}

TEST_F(Signdialogs, ALowerNumberTheListLacksOpensAsItIs)
{
    // 7/12 shown as 7/X would come back from OK as 7/0.
    Ttimesigdata &t = object(oktimesig).timesig;
    t.top = 7;
    t.bot = 12;
    Ttimesigdialog d(score, session);
    d.show();
    EXPECT_EQ(d.combolower->currentText(), "12");
    EXPECT_EQ(d.lowernumber(), 12);
    EXPECT_EQ(d.rgCommontypes->itemindex(), 5) << "Other";
}

TEST_F(Signdialogs, SingleNumberTimeSignatureOpensAsSingleNumber)
{
    Ttimesigdata &t = object(oktimesig).timesig;
    t.top = 5;
    t.bot = 1;
    // The fig1 flag marks the single-number style; the lower 1 is the value that style also shows
    // in its locked field.
    t.fig1 = true;
    Ttimesigdialog d(score, session);
    d.show();
    EXPECT_EQ(d.timesigstyle(), 3);
    EXPECT_EQ(d.uppernumber(), 5);
}

TEST_F(Signdialogs, TheUpperNumberStopsAtWhatATimeSignatureHolds)
{
    Ttimesigdata &t = object(oktimesig).timesig;
    t.top = 4;
    t.bot = 4;
    Ttimesigdialog d(score, session);
    d.show();
    d.seUpper->setValue(300);
    // The field stops at 255, the most one byte holds. 300 is brought down to the limit and does
    // not wrap round to 44.
    EXPECT_EQ(d.uppernumber(), 255);
}

TEST_F(Signdialogs, AccidentalTypesWithAndWithoutQuarterTones)
{
    // The type is stored as a signed number and the group has its own order, so the two differ: -1
    // is item 1, 4 is item 7 and -3 is item 6. Without quarter tones the group has 5 items, with
    // them 9.
    struct Case {
        bool quartertones;
        int atyp, selected;
        const char *caption;
        int items;
    } cases[] = {
        {false, -1, 1, "&Flat", 5},
        {true, 4, 7, "\u00BE tone sharp", 9},
        {true, -3, 6, "\u00BC tone flat", 9},
        {false, 4, -1, "", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.atyp);
        // The dialog shows what it is given, not the open score's option.
        score.scoreoptions.quartertones = !c.quartertones;
        r->nobj = 0;
        clearselection(session);
        object(okaccidental).acc.atyp = int8_t(c.atyp);
        Taccidattform d(score, session, c.quartertones);
        d.show();
        EXPECT_EQ(d.rgType->itemcount(), c.items) << "one accidental has no No change item";
        EXPECT_EQ(d.rgType->itemindex(), c.selected);
        EXPECT_EQ(chosen(d.rgType), QString::fromUtf8(c.caption));
        // A quarter tone that the group does not offer leaves no item chosen, and the dialog then
        // gives 127, which means leave the type alone. Giving a real type instead would change the
        // accidental on a plain OK.
        EXPECT_EQ(d.accidentalkind(), c.selected < 0 ? 127 : c.atyp) << "a quarter tone not offered is kept";
    }
}

TEST_F(Signdialogs, AccidentalsOfTwoSizesShowNoChange)
{
    object(okaccidental).acc.asz = 0;
    object(okaccidental).acc.asz = 1;
    Taccidattform d(score, session, false);
    d.show();
    EXPECT_EQ(chosen(d.rgSize), "No chan&ge");
    // 6 is the size code for No change. The types were left at 0 and agree, so that group shows
    // Natural without such an item being needed.
    EXPECT_EQ(d.accidentalsize(), 6);
    EXPECT_EQ(chosen(d.rgType), "Nat&ural");
    EXPECT_EQ(d.courtesychoice(), 0);
}

TEST_F(Signdialogs, ArpeggiandosThatDifferInOneArrow)
{
    // The values are the number of bends, the up arrow and the down arrow. The bends and the down
    // arrow agree and are shown, while the up arrows differ and give choice 2, No change.
    object(okarpeggiando).arpeggio = {4, true, false};
    object(okarpeggiando).arpeggio = {4, false, false};
    Twigdlg d(score, session);
    d.show();
    EXPECT_EQ(d.bendcount(), 4);
    EXPECT_EQ(d.uparrowchoice(), 2);
    EXPECT_EQ(chosen(d.rgUparrow), "No c&hange");
    EXPECT_EQ(d.downarrowchoice(), 0);
    // The first dialog has already read the two objects it was built from, so the third is seen by
    // the new dialog only. A bend count of 0 stands for no common value.
    object(okarpeggiando).arpeggio = {7, false, false};
    Twigdlg three(score, session);
    three.show();
    EXPECT_EQ(three.bendcount(), 0) << "bends that differ are left as they are";
}

TEST_F(Signdialogs, OneArpeggiandoOffersOnlyNoAndYes)
{
    object(okarpeggiando).arpeggio = {2, false, true};
    Twigdlg d(score, session);
    d.show();
    // With a single object nothing can differ, so the groups hold No and Yes alone and their index
    // is the answer itself: 1 is Yes for the down arrow.
    EXPECT_EQ(d.rgUparrow->itemcount(), 2);
    EXPECT_EQ(d.rgDownarrow->itemcount(), 2);
    EXPECT_EQ(d.downarrowchoice(), 1);
    EXPECT_EQ(d.bendcount(), 2);
}

TEST_F(Signdialogs, OrnamentGroupsFollowTheSymbol)
{
    // The symbol decides which accidentals can be chosen: 129 the upper, 130 the lower, 166 both,
    // and 65 neither. Of these, only 166 brings up the trill options.
    struct Case {
        uint8_t symbol;
        bool upper, lower, trill;
    } cases[] = {{129, true, false, false}, {130, false, true, false}, {166, true, true, true},
                 {65, false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.symbol));
        TornamentForm d;
        d.setornament(c.symbol);
        EXPECT_EQ(d.rgupacc->isEnabled(), c.upper);
        EXPECT_EQ(d.rglowacc->isEnabled(), c.lower);
        EXPECT_EQ(d.trilloptionsshown(), c.trill);
        if (!c.trill) EXPECT_EQ(d.height(), 340);
        // Sets the option for every symbol, but it reads back as set only where the trill options
        // are shown. A symbol without them gives false.
        d.setbaroque(true);
        EXPECT_EQ(d.baroque(), c.trill);
        EXPECT_EQ(d.finalturn(), false);
    }
}

TEST_F(Signdialogs, OrnamentPreviewShowsTheAccidentalAbove)
{
    TornamentForm d;
    d.setornament(129);
    // copy() takes the pixels into an image of its own, so redrawing the preview for the next
    // setting cannot alter the picture it is compared with.
    const QImage plain = d.imshow->image().copy();
    d.setupperaccidental(1);
    EXPECT_EQ(d.upperaccidental(), 1);
    const QImage sharp = d.imshow->image();
    int above = 0, below = 0;
    // Counts the changed pixels in each half of the picture. An upper accidental has to change the
    // upper half and leave the lower one exactly as it was.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != sharp.pixel(x, y)) (y < plain.height() / 2 ? above : below)++;
    EXPECT_GT(above, 0);
    EXPECT_EQ(below, 0);
}

TEST_F(Signdialogs, OrnamentPreviewShowsAStoredAccidentalItsGroupCannotChange)
{
    // The page draws a stored accidental whatever the symbol, so the preview does.
    struct Case {
        // Each row sets the accidental whose group is disabled for that symbol: an upper one for
        // 130 and a lower one for 129.
        uint8_t symbol;
        int upper, lower;
    } cases[] = {{130, 1, 0}, {129, 0, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.symbol));
        TornamentForm d;
        d.setornament(c.symbol);
        const QImage plain = d.imshow->image().copy();
        d.setupperaccidental(c.upper);
        d.setloweraccidental(c.lower);
        EXPECT_NE(d.imshow->image(), plain);
    }
}

TEST_F(Signdialogs, ATrillNotEndingOnItsNoteIsConfirmedFirst)
{
    struct Case {
        bool baroque, turn;
        std::deque<int> answers;
        bool closed;
        // The number of questions expected. Only a baroque trill without a final turn closes
        // without one. In the other two rows the answer decides: mrno keeps the dialog open and
        // mrok lets it close.
        size_t asked;
    } cases[] = {{true, false, {}, true, 0}, {false, false, {mrno}, false, 1}, {true, true, {mrok}, true, 1}};
    for (const Case &c : cases) {
        hooks.messages.clear();
        // The answers are laid out before the click, because the question is asked and answered
        // while the click is being handled.
        hooks.answers = c.answers;
        TornamentForm d;
        d.setornament(166);
        d.show();
        d.cbbaroque->setChecked(c.baroque);
        d.cbturnatend->setChecked(c.turn);
        d.bbOK->click();
        EXPECT_EQ(!d.isVisible(), c.closed) << c.baroque << c.turn;
        // This must stop the case if the count is wrong, since the next line reads the first
        // message.
        ASSERT_EQ(hooks.messages.size(), c.asked);
        if (c.asked) EXPECT_EQ(hooks.messages[0].heading, "Ornament properties");
    }
}

TEST_F(Signdialogs, TupletValuesComeBackAsSet)
{
    TFormTuplet d;
    EXPECT_EQ(d.tupletnumber(), 3);
    d.settupletnumber(5);
    d.settupletspan(4);
    d.setbeamed(true);
    d.cblastnote->setChecked(true);
    // The number in the tuplet stops at 99, so 150 comes back as 99. The span of 4 set before it
    // has to stay as it was.
    d.settupletnumber(150);
    EXPECT_EQ(d.tupletnumber(), 99);
    EXPECT_EQ(d.tupletspan(), 4);
    // Played in the time of: whatever is typed stays a number the note can hold.
    for (const auto &[typed, kept] : {std::pair{300, 255}, {256, 255}, {0, 1}, {-3, 1}, {255, 255}}) {
        d.settupletspan(typed);
        // The span is held between 1 and 255. 256 becomes 255 and not 0, and both 0 and -3 become
        // 1, so a tuplet is never played in the time of no notes.
        EXPECT_EQ(d.tupletspan(), kept) << typed;
    }
    EXPECT_TRUE(d.beamed());
    EXPECT_TRUE(d.includelastnote());
}

// The preview's black columns on the middle line of the upper stave.
std::vector<int> blackcolumns(const QImage &image, int y)
{
    std::vector<int> columns;
    // The mask drops the alpha byte, so only the colour counts. Columns are gathered from left to
    // right, so the lists they are compared with must be in rising order.
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == 0) columns.push_back(x);
    return columns;
}

TEST_F(Signdialogs, BarlinePreviewDrawsTheStrokesOfEachType)
{
    struct Case {
        int type;
        // A stroke is given by each column it fills. Type 1, for example, has two strokes two
        // pixels wide, at -6 and -5 and at -2 and -1. Types 2 to 4 have dots, on the side or sides
        // given in the next field.
        std::vector<int> columns; // relative to the image's centre, between stave lines
        std::vector<int> dots;    // dot centres at Y - 4
    } cases[] = {
        {0, {-1, 0}, {}},
        {1, {-6, -5, -2, -1}, {}},
        {2, {-4, -3, -2, -1, 0, 4}, {9}},
        {3, {-8, -4, -3, -2, -1, 0}, {-13}},
        {4, {-6, -2, -1, 0, 1, 2, 6}, {11, -10}},
        {5, {-8, -7, -4, -3, -2, -1, 0}, {}},
    };
    Tbarlineattr d({false, false, score.scoreoptions.scorefont});
    // The upper stave's bottom line is at a quarter of the height, and the rows tested are
    // measured upwards from it.
    const int w = d.imdraw->image().width(), x = w / 2, y1 = d.imdraw->image().height() / 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        d.setbarlinetype(c.type);
        const QImage image = d.imdraw->image();
        std::vector<int> expected;
        for (int dx : c.columns) expected.push_back(x + dx);
        // Between the second and third lines from the top, away from the dots.
        EXPECT_EQ(blackcolumns(image, y1 - 12), expected);
        for (int dx : c.dots) EXPECT_EQ(image.pixel(x + dx, y1 - 4) & 0xFFFFFF, 0u) << "dot at " << dx;
        // Through the gap the strokes run on between the staves, the dots do not.
        const int gap = (y1 + 3 * (d.imdraw->image().height() / 4)) / 2;
        EXPECT_TRUE(blackcolumns(image, gap).empty());
        d.setthroughgap(true);
        EXPECT_EQ(blackcolumns(d.imdraw->image(), gap), expected);
        // The same dialog serves the next type, whose gap is expected to be empty at first, so the
        // setting is taken back here.
        d.setthroughgap(false);
    }
}

// The stave in focus as the window describes it: a second stave drawn when
// it is joined to the next, independence offered only in a system of
// several staves.
TEST_F(Signdialogs, BarlinePictureAndIndependenceFollowTheStaveInFocus)
{
    for (const bool joined : {false, true})
        for (const bool multistave : {false, true}) {
            SCOPED_TRACE(std::to_string(joined) + " " + std::to_string(multistave));
            // The first value says that the system has several staves, the second that this stave
            // is joined to the next. All four combinations are tried, to show that each value
            // governs its own part of the dialog.
            Tbarlineattr d({multistave, joined, score.scoreoptions.scorefont});
            EXPECT_EQ(d.cbIndependent->isEnabled(), multistave);
            d.setbarlinetype(0);
            const QImage image = d.imdraw->image();
            const int y1 = image.height() / 4, y2 = 3 * (image.height() / 4);
            EXPECT_FALSE(blackcolumns(image, y1 - 12).empty());
            // The second stave is looked for by its barline, in the same row above its bottom line
            // as on the first. No black there means that the stave was not drawn.
            EXPECT_EQ(blackcolumns(image, y2 - 12).empty(), !joined);
        }
}

TEST_F(Signdialogs, BarlineNumberIsDrawnFiveLeftForARepeatEnd)
{
    Tbarlineattr d({false, false, score.scoreoptions.scorefont});
    d.setbarnumber(12);
    d.setbarlinetype(0);
    // The picture with the number switched off, which the other two are compared with.
    const QImage none = d.imdraw->image().copy();
    d.setshownumber(true);
    const QImage single = d.imdraw->image().copy();
    d.setbarlinetype(3);
    const QImage repeatend = d.imdraw->image().copy();
    const auto leftmost = [&none](const QImage &image) {
        // The search stops 17 pixels above the upper stave's bottom line. The repeat end also
        // changes the strokes and dots on the stave, and those must not be taken for the number.
        const int top = image.height() / 4 - 17;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < top; ++y)
                if (image.pixel(x, y) != none.pixel(x, y)) return x;
        return -1;
    };
    // leftmost() gives -1 when nothing differs, and two missing numbers could not be told from a
    // real position, so the number must be found before its shift is measured.
    ASSERT_GE(leftmost(single), 0) << "the number is drawn above the stave";
    EXPECT_EQ(leftmost(repeatend), leftmost(single) - 5);
    // The forced number 7 takes the place of the bar's own 12, so the picture has to change
    // although the barline stays the same.
    d.setforcenumber(7);
    EXPECT_NE(d.imdraw->image(), repeatend) << "a forced number is shown instead";
}

TEST_F(Signdialogs, TempoOfZeroIsRefusedAndThePercentageTypeHidesTheMark)
{
    Ttempodialog d;
    // All the fields start at zero, so the tempo is of type 0 with just the note value and the
    // speed filled in.
    Ttempodata t{};
    t.tdur = 3;
    t.tbpm = 120;
    d.settempo(t);
    d.show();
    d.seBPM->setValue(0);
    // widgetcolour() gives blue in the high byte and red in the low one, so 0xCCCCFF is the same
    // pale red that the next check writes as FF, CC, CC.
    EXPECT_EQ(widgetcolour(d.seBPM), 0xCCCCFFu);
    EXPECT_TRUE(fieldshows(d.seBPM, qRgb(0xFF, 0xCC, 0xCC))) << "the field itself is pale red";
    // A speed of zero makes OK show one message and keep the dialog open. Correcting the value
    // removes the colour by itself, without another click.
    d.bbOK->click();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Tempo definition");
    d.seBPM->setValue(96);
    EXPECT_NE(widgetcolour(d.seBPM), 0xCCCCFFu);
    EXPECT_FALSE(fieldshows(d.seBPM, qRgb(0xFF, 0xCC, 0xCC)));

    EXPECT_FALSE(d.invisible());
    d.rbType->itembutton(2)->click();
    EXPECT_TRUE(d.invisible()) << "a percentage change is ticked invisible";
    EXPECT_TRUE(d.gbpercent->isVisible());
    EXPECT_FALSE(d.gbBPM->isVisible());
    d.rbType->itembutton(0)->click();
    EXPECT_FALSE(d.invisible()) << "and back again restores it";

    d.rbType->itembutton(2)->click();
    // The percentage is stored as a change from the present speed: -100 is shown as 0%, 0 as 100%,
    // and 25 would be 125%. The button for 100% therefore sets a stored value of 0.
    d.setpercentage(-100);
    EXPECT_EQ(d.labpercent->text(), "0%");
    d.bbOK->click();
    EXPECT_TRUE(d.isVisible()) << "0% refused";
    d.but100->click();
    EXPECT_EQ(d.labpercent->text(), "100%");
    EXPECT_EQ(d.percentage(), 0);
    d.setpercentage(25);
    // The speed field still holds 96 from before, but the result is built for the chosen type
    // alone, so tbpm comes back as 0.
    const Ttempodata p = d.gettempo();
    EXPECT_EQ(p.tetyp, 2);
    EXPECT_EQ(p.tpercent, 25);
    EXPECT_EQ(p.tbpm, 0) << "only the chosen type's fields";
    d.bbOK->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Signdialogs, RelativeTempoStartsWithACrotchet)
{
    Ttempodialog d;
    Ttempodata t{};
    t.tdur = 2;
    t.tbpm = 60;
    d.settempo(t);
    d.show();
    // Type 1 relates two note values. The first keeps the 2 it was given; the second was never
    // set, and a plain 0 there is replaced by 3, the crotchet, without dots.
    d.rbType->itembutton(1)->click();
    const Ttempodata r = d.gettempo();
    EXPECT_EQ(r.tetyp, 1);
    EXPECT_EQ(r.tdur, 2);
    EXPECT_EQ(r.tdur2, 3);
    EXPECT_EQ(r.tdots2, 0);
    EXPECT_TRUE(d.gbNote2->isVisible());
}

} // namespace
