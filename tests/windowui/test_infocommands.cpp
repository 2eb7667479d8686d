// Information about a text or a barline as the window shows it: the text
// information window filled from the object, and the barline's numbers.
#include "windowfixture.h"

#include "dialogs/scoreinfo.h"
#include "dialogs/smalldialogs.h"
#include "dialogs/textinfo.h"
#include "model/selection.h"
#include "services/mydialoglib.h"
#include "window/commands_info.h"
#include "window/commands_popup.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>

#include <vector>

namespace {

using namespace sv;

// Opens the text, barline and score information windows through the window's own actions and
// checks what they show and what they leave changed. A test builds staves, calls extents and open,
// then triggers an action; dialogrunner takes the dialog in place of a user, reads or works its
// fields and returns the result. For texts, readinfo installs that runner and the fixture's
// strings carry what it read back to the test. The runner is static and its lambdas hold
// references to the fixture or to locals, so TearDown clears it.
class Infocommands : public svtest::WindowTest {
protected:
    void TearDown() override
    {
        TMDIChild::dialogrunner = nullptr;
        clearselection(session);
        WindowTest::TearDown();
    }
    // Reads the window's fields and presses OK.
    void readinfo()
    {
        // The runner stays installed, so one call serves every later trigger in the test. The cast
        // to a reference throws if some other dialog opens.
        TMDIChild::dialogrunner = [this](QDialog &d) {
            auto &info = dynamic_cast<TTextinfo &>(d);
            EXPECT_EQ(info.windowTitle(), "Text Information");
            objects = info.aobjectcount->text().toStdString();
            attributes = info.aattributes->text().toStdString();
            alignment = info.align->text().toStdString();
            font = info.afontname->text().toStdString();
            function = info.afunction->text().toStdString();
            text = info.atext->toPlainText().toStdString();
            return 1;
        };
    }
    // These hold what the last window showed. A trigger that opened no window would leave the
    // earlier values standing.
    std::string objects, attributes, alignment, font, function, text;
};

// The piece count runs from the chosen piece along its links to the end, so it depends on where in
// the chain the user stands.
TEST_F(Infocommands, TextInformationCountsThePiecesAndNamesTheFlags)
{
    Tstaverecord &r = stave(100);
    // A simple text of three pieces, a lone one, and a full text.
    const int first = r.nobj + 1;
    for (int i = 0; i < 3; ++i) {
        Tobjectrecord &o = svtest::add(r, oktext, 100 + 30 * i, 80);
        o.text.text = "ab";
        // A link names the next piece by its object number and 0 ends the chain: with first at 2,
        // the links are 3, 4 and 0.
        o.text.link = uint8_t(i < 2 ? first + i + 1 : 0);
        o.text.tatt = 1;
        o.tal = 1;
    }
    Tobjectrecord &lone = svtest::add(r, oktext, 300, 80);
    lone.text.text = "x";
    Tobjectrecord &full = svtest::add(r, okfulltext, 350, 60);
    full.ftext.fstr = "Allegro";
    full.ftext.fatt = 0;
    full.tal = 2;
    full.ttyp = 4;
    score.scorefonts[0].assigned = true;
    score.scorefonts[0].name = "Serif";
    score.scorefonts[0].size = 12;
    extents();
    TMDIChild &w = open();
    ASSERT_TRUE(w.menu("pumtext")->actions().contains(w.action("miTextInformation")));

    struct Case {
        int object;
        // From the second piece two are left, hence "2" where the first gives "3". The lone text
        // and the full text count as one.
        const char *objects, *alignment, *function;
    } cases[] = {{first, "3", "Centre", "Not allocated"},
                 {first + 1, "2", "Centre", "Not allocated"},
                 {first + 3, "1", "Left", "Not allocated"},
                 {first + 4, "1", "Right", "Tempo word"}};
    readinfo();
    for (const Case &c : cases) {
        // With nothing selected, the action has to take the text from the focus, which the
        // selection count below confirms.
        clearselection(session);
        session.focusstave = 1;
        session.focusobject = c.object;
        w.action("miTextInformation")->trigger();
        EXPECT_EQ(objects, c.objects) << c.object;
        EXPECT_EQ(alignment, c.alignment) << c.object;
        EXPECT_EQ(function, c.function) << c.object;
        EXPECT_EQ(session.selectioncount, 1) << "the focus text was selected first";
    }
    EXPECT_EQ(attributes, "(none)") << "a full text whose flags are 0";
    // A search backwards from position 0 can match at the start alone, so this asks whether the
    // caption begins with the font's name.
    EXPECT_EQ(font.rfind("Serif (", 0), 0u) << font;
    EXPECT_EQ(textpiececount(score, 1, first), 3);
}

// Words kept together by stored hard spaces read as plain words, in a simple
// text and in a full text alike.
TEST_F(Infocommands, TextInformationShowsHardSpacesAsSpaces)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &simple = svtest::add(r, oktext, 100, 80);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the b would become part of the character code.
    simple.text.text = "a\x1e" "b";
    // Read after the first add, so it is the simple text's own number and the full text is the
    // next one.
    const int first = r.nobj;
    Tobjectrecord &full = svtest::add(r, okfulltext, 250, 60);
    full.ftext.fstr = "un\x1e" "poco\x1e" "piu";
    extents();
    TMDIChild &w = open();
    readinfo();
    const std::pair<int, const char *> cases[] = {{first, "a b"}, {first + 1, "un poco piu"}};
    for (const auto &[object, shown] : cases) {
        clearselection(session);
        session.focusstave = 1;
        session.focusobject = object;
        w.action("miTextInformation")->trigger();
        EXPECT_EQ(text, shown) << object;
    }
}

// The text menu's Information reports on a text: a note left selected by an
// earlier command does not stand in for the text the menu was opened on.
TEST_F(Infocommands, TextInformationReportsTheTextNotAStaleSelection)
{
    Tstaverecord &r = stave(100);
    svtest::note(r, 100, 0, 3);
    const int note = r.nobj;
    Tobjectrecord &tempo = svtest::add(r, okfulltext, 200, 40);
    tempo.ftext.fstr = "Allegro";
    tempo.ttyp = 4;
    const int text = r.nobj;
    extents();
    TMDIChild &w = open();
    readinfo();
    // The stale selection is made before the menu opens; from then on the menu's object has to
    // win.
    selectobject(session, 1, note);
    // This call alone tells the window which text is meant. The menu is then hidden and its item
    // triggered directly.
    ASSERT_TRUE(popupobjectmenu(w, QPoint(10, 10), 1, text));
    w.menu("pumtext")->hide();
    w.action("miTextInformation")->trigger();
    EXPECT_EQ(this->text, "Allegro");
    EXPECT_EQ(function, "Tempo word");
}

// Checks the wording from the helper itself, then that the menu item reports on the selected
// barline in a single message.
TEST_F(Infocommands, BarlineInformationListsItsNumbers)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &b = svtest::add(r, okbarline, 200, r.sy);
    b.barline.bn = 7;
    b.barline.fbn = 12;
    // 4.5 is exact in binary, so the float prints without stray digits.
    b.timepos = 4.5f;
    extents();
    open();
    EXPECT_EQ(barlineinformation(score, 1, r.nobj), "Stave number      = 1\rObject number     = " + std::to_string(r.nobj) +
                                                 "\rBar number        = 7\rForced bar number = 12\rBartime           = 4.5");
    selectobject(session, 1, r.nobj);
    window->action("mibarInformation")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Bar information");
}

// The marks are painted into the page image and are no part of the score, so drawing the page
// again must remove them.
TEST_F(Infocommands, DiagnosticMarksLastUntilTheNextRedraw)
{
    Tstaverecord &r = stave(100);
    svtest::add(r, okbarline, 200, r.sy);
    Tobjectrecord &t = svtest::add(r, oktext, 300, 60);
    t.text.text = "a";
    Tstaverecord &other = stave(100, 2);
    // This text is on page 2 at a place that is empty on page 1, so a mark at 400, 40 would mean
    // that the page was ignored.
    svtest::add(other, oktext, 400, 40).text.text = "b";
    extents();
    TMDIChild &w = open();
    w.drawall(1);
    // Reads the window's present image at each call and compares colours without their alpha byte.
    auto count = [&w](QRgb colour) {
        const QImage &image = w.pageimage.image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    };
    const QRgb reference = qRgb(255, 128, 20), stored = qRgb(0, 128, 255);
    ASSERT_EQ(count(stored), 0);
    w.action("midiagnostic")->trigger();
    EXPECT_GT(count(reference), 0);
    EXPECT_GT(count(stored), 0);
    // The stave of page 2 leaves no mark where its text stands.
    const QRgb paper = w.pageimage.image().pixel(2, 2);
    // A square of 7 by 7 pixels centred on the other page's text must still be plain paper.
    for (int y = 37; y <= 43; ++y)
        for (int x = 397; x <= 403; ++x) EXPECT_EQ(w.pageimage.image().pixel(x, y), paper) << x << "," << y;
    w.drawall(1);
    EXPECT_EQ(count(reference), 0);
    EXPECT_EQ(count(stored), 0);
}

// The tab chosen in one window is the one the next opens on, unless the caller asks for a tab by
// number.
TEST_F(Infocommands, ScoreInformationOpensOnTheTabLastShownAndChangesNothing)
{
    svtest::note(stave(100), 100, 0, 3);
    extents();
    TMDIChild &w = open();
    ASSERT_TRUE(w.menu("File1")->actions().contains(w.action("InformationItem")));
    w.setmodified(false);
    std::vector<int> opened;
    TMDIChild::dialogrunner = [&opened](QDialog &d) {
        auto &info = dynamic_cast<TInfoForm &>(d);
        info.activate();
        EXPECT_EQ(info.labNstaves->text(), "1");
        // Noted before the tab is changed. The first window opens on 0 and is left on 2, the
        // second opens on 2 and is left on 4.
        opened.push_back(info.tabs->currentIndex());
        info.tabs->setCurrentIndex(opened.size() == 1 ? 2 : 4);
        info.OKBtn->click();
        return info.result();
    };
    w.action("InformationItem")->trigger();
    w.action("InformationItem")->trigger();
    EXPECT_EQ(opened, std::vector<int>({0, 2}));
    EXPECT_FALSE(w.modified());
    // The third window is asked for tab 1, opens there, is moved to 4 by the runner and returns 4.
    EXPECT_EQ(showscoreinformation(w, 1), 4) << "the options dialog's tab, then the one shown at the end";
    EXPECT_EQ(opened.back(), 1);
}

// A font redefined in the information window reaches the score once the
// window closes, and only when the change was confirmed.
TEST_F(Infocommands, ARedefinedFontReachesTheScoreWhenTheWindowCloses)
{
    svtest::note(stave(100), 100, 0, 3);
    extents();
    TMDIChild &w = open();
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        // Put back for each pass, so that a change seen at the end comes from that pass.
        score.scorefonts[1].name = "Times New Roman";
        w.setmodified(false);
        // One runner serves both dialogs: the click on the change button opens the font dialog
        // while the information window's call is still running, and the runner is entered a second
        // time.
        TMDIChild::dialogrunner = [this, confirmed](QDialog &d) {
            if (auto *change = dynamic_cast<TChangefont *>(&d)) {
                // The family is altered in both passes, so the returned result alone decides
                // whether it counts.
                change->font.setFamily(QStringLiteral("Courier New"));
                return confirmed ? int(mrok) : int(mrabort);
            }
            auto &info = dynamic_cast<TInfoForm &>(d);
            info.activate();
            // Text blocks count from 0, so block 1 is the line of font 1, and the change button
            // works on the line with the cursor.
            info.memofont->setTextCursor(QTextCursor(info.memofont->document()->findBlockByNumber(1)));
            info.sbchange->click();
            // The window edits its own list of fonts. The score's list is compared separately, as
            // it may change no sooner than the close.
            EXPECT_EQ(info.fonts()[1].name, confirmed ? "Courier New" : "Times New Roman");
            EXPECT_EQ(score.scorefonts[1].name, "Times New Roman") << "not while the window is open";
            info.OKBtn->click();
            return info.result();
        };
        w.action("InformationItem")->trigger();
        EXPECT_EQ(score.scorefonts[1].name, confirmed ? "Courier New" : "Times New Roman");
        EXPECT_TRUE(w.modified()) << "the change button marks the score modified either way";
    }
}

} // namespace
