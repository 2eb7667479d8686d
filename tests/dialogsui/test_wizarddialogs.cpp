/*
 * Drives the system wizard and the template chooser without a user, and checks what their controls
 * show and what they leave in the score, the session and the files. Modal runs go to
 * framedialogrunner, which gets the dialog in place of an event loop; it may hold references to
 * locals, so it is set back after the run. Message boxes and name questions are answered from
 * Scriptedhooks, which also records the messages. Nested dialogs opened by a click are met by a
 * zero timer started beforehand. Staves are numbered from 1, and the current stave decides what
 * the controls edit.
 */
#include "../support/scoretest.h"
#include "dialogs/systemwizarddialog.h"
#include "dialogs/dialoghost.h"
#include "dialogs/templateselect.h"
#include "playback/ui/instrumentform.h"

#include "documents/readwrite.h"
#include "documents/templates.h"
#include "layout/wizardscore.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "operations/pictureservices.h"
#include "platform/filenames.h"
#include "../support/readonlyfolder.h"
#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "../tools/scoreread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace sv;

namespace {

// Starts from a score holding just stave zero, so the wizard has no system to read unless the test
// adds staves. Terminology is reset because captions depend on it.
class Wizarddialog : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetterminology();
        resetscore(doc, session);
        createstavezero(score);
    }
    // n staves named A, B, C ... with bar numbers on the first.
    void staves(TSysWizdialog &w, int n)
    {
        // The count comes first, so that staves 1 to n exist when they are filled. Names run on
        // from 'A': k = 3 gives "C". No clef is set, which lets a drawing of bare staves serve for
        // comparison.
        w.setstavecount(n);
        for (int k = 1; k <= n; ++k) {
            Twizardstave st;
            st.name = std::string(1, char('A' + k - 1));
            st.clef = clefnone;
            w.setwizardstave(k, st);
        }
    }
    // One system of a voice over a braced piano, from x 25.
    void voiceandpiano(const char *voice)
    {
        // Staves 1 and 2 join to the one below and stave 3 does not, which ends the system there;
        // the brace on stave 2 ties the two piano staves. Their y positions are 60, 130 and 200.
        const char *names[] = {voice, "Piano RH", "Piano LH"};
        for (int t = 0; t < 3; ++t) {
            Tstaverecord &r = svtest::plainstave(score, 60 + 70 * t, 1);
            r.sname = names[t];
            r.join = t < 2;
            r.brace = t == 1;
            r.minx = 25;
        }
    }
    svtest::Scriptedhooks hooks;
};

TEST_F(Wizarddialog, AnEmptySystemIsOneStaveWithoutClef)
{
    // No source has been chosen here, and turning on from the first page replaces the three staves
    // set up before with a single one named "Stave 1".
    TSysWizdialog w(score, session.currentstave);
    staves(w, 3);
    w.showpage(0);
    w.turnpage(1);
    ASSERT_EQ(w.stavecount(), 1);
    EXPECT_EQ(w.stavename(1), "Stave 1");
    EXPECT_EQ(w.clef(1), clefnone);
    EXPECT_EQ(w.linecount(1), 5);
    EXPECT_TRUE(w.rbClefs[0]->isChecked());
    EXPECT_EQ(w.currentpage(), 1);
    EXPECT_FALSE(w.outputs[0]->isEnabled());
}

TEST_F(Wizarddialog, BracketingFollowsTheConnectionRules)
{
    TSysWizdialog w(score, session.currentstave);
    staves(w, 3);
    w.showstave(2);
    // The tick joins a stave to the next, so setting it on 2 brackets both 2 and 3. Stave 3 has
    // none below, hence the disabled box; taking its bracket away also ends the one reaching down
    // from 2.
    w.cbBracketdown->setChecked(true);
    EXPECT_TRUE(w.bracket(2));
    EXPECT_TRUE(w.bracketdown(2));
    EXPECT_TRUE(w.bracket(3));
    w.showstave(3);
    EXPECT_FALSE(w.cbBracketdown->isEnabled());
    w.cbBracket->setChecked(false);
    EXPECT_FALSE(w.bracketdown(2));
    EXPECT_FALSE(w.bracket(3));
}

TEST_F(Wizarddialog, DeletingTheLastStaveUngroupsTheNewLast)
{
    TSysWizdialog w(score, session.currentstave);
    staves(w, 3);
    Twizardstave st = w.wizardstave(2);
    // These flags group stave 2 with the stave below. Once stave 3 goes, nothing is left to group
    // with, so all five must fall. deletestave() removes the current stave, hence showstave(3)
    // before it.
    st.brace = st.squarebrace = st.bracket = st.bracketdown = st.barlinethrough = true;
    w.setwizardstave(2, st);
    w.showstave(3);
    w.deletestave();
    ASSERT_EQ(w.stavecount(), 2);
    EXPECT_FALSE(w.brace(2));
    EXPECT_FALSE(w.squarebrace(2));
    EXPECT_FALSE(w.bracket(2));
    EXPECT_FALSE(w.bracketdown(2));
    EXPECT_FALSE(w.barlinethrough(2));
    EXPECT_EQ(w.current, 2);
}

TEST_F(Wizarddialog, LineChoicesAndClefsByStaveType)
{
    TSysWizdialog w(score, session.currentstave);
    staves(w, 1);
    struct Case {
        uint8_t type;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {0, {false, false, false, false, true}},
        {1, {true, true, true, true, true}},
        {3, {false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        Twizardstave st = w.wizardstave(1);
        st.stavetype = c.type;
        w.setwizardstave(1, st);
        w.showstave(1);
        std::vector<bool> shown;
        // The dialog is not shown, so isVisible() would be false for every button; isHidden()
        // tells which ones the wizard itself put away.
        for (QRadioButton *r : w.rbLines) shown.push_back(!r->isHidden());
        EXPECT_EQ(shown, c.shown) << int(c.type);
    }
    Twizardstave st = w.wizardstave(1);
    st.clef = clefperc2;
    w.setwizardstave(1, st);
    w.showstave(1);
    // Buttons and clef values do not match one to one: button 7 stands for clefperc2, and button 3
    // sets two fields, the treble clef and the octave mark.
    EXPECT_TRUE(w.rbClefs[7]->isChecked());
    EXPECT_EQ(w.rbClefs[7]->text(), QStringLiteral("Neutral &2"));
    // Choosing Treble+8 sets the treble clef with the octave mark.
    w.rbClefs[3]->setChecked(true);
    EXPECT_EQ(w.clef(1), cleftreble);
    EXPECT_TRUE(w.clefoctave(1));
}

TEST_F(Wizarddialog, InsertingAsksANewNameAndPreviewClicksPickStaves)
{
    TSysWizdialog w(score, session.currentstave);
    staves(w, 2);
    // "A" is taken, so the first answer brings the message and a second question; "Oboe" is then
    // accepted. With false the new stave goes below the current one, to place 2.
    hooks.inputanswers = {std::string("A"), std::string("Oboe")};
    w.showstave(1);
    ASSERT_TRUE(w.insertstave(false));
    ASSERT_EQ(w.stavecount(), 3);
    EXPECT_EQ(w.stavename(2), "Oboe");
    EXPECT_EQ(w.current, 2);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "This stave name already exists. Please choose another.");
    EXPECT_EQ(w.insertedcount(), 3);
    // Stave k has its lines from y 20 + 72 * (k - 1), 32 tall. 174 lies between 164 and 196, so
    // stave 3 is picked; 132 falls below stave 2's 92 to 124, in the gap, and changes nothing.
    w.previewclick(20 + 72 * 2 + 10);
    EXPECT_EQ(w.current, 3);
    w.previewclick(20 + 72 + 40);
    EXPECT_EQ(w.current, 3);
    EXPECT_EQ(w.drawpreview().height(), std::max(216, w.scPreview->viewport()->height()));
}

// A renamed stave of the source gets its old name back before an insertion:
// the name box shows it while the new stave's name is asked, and leaving
// the box after the insertion was given up keeps it.
TEST_F(Wizarddialog, RestoredNamesShowInTheNameBox)
{
    for (bool giveup : {false, true}) {
        TSysWizdialog w(score, session.currentstave);
        w.setsourcechoice(wscurrentsystem);
        staves(w, 2);
        // Renaming takes place inside showmodal(), so A and B from before the run are the source's
        // names and "Piano" is a change to undo.
        framedialogrunner = [&w](QDialog &) {
            w.showstave(2);
            w.edName->setText(QStringLiteral("Piano"));
            Q_EMIT w.edName->editingFinished();
            return int(QDialog::Rejected);
        };
        w.showmodal();
        framedialogrunner = nullptr;
        ASSERT_EQ(w.stavename(2), "Piano");
        QString shown;
        hooks.answers = {mryes};
        // Runs at the moment the new name is asked, which is when the box must already show the
        // restored name. An empty optional gives the question up, so insertstave() returns false.
        hooks.typeinto = [&](const svtest::Scriptedhooks::Input &) {
            shown = w.edName->text();
            return giveup ? std::optional<std::string>() : std::optional<std::string>("Flute");
        };
        EXPECT_EQ(w.insertstave(true), !giveup);
        EXPECT_EQ(hooks.messages.back().text, "Old names restored before insertion");
        EXPECT_EQ(shown, QStringLiteral("B")) << giveup;
        if (giveup) {
            EXPECT_EQ(w.edName->text(), QStringLiteral("B"));
            Q_EMIT w.edName->editingFinished();
        }
        // With true the new stave goes above the current one: "Flute" takes place 2 and pushes B
        // to 3. When given up, B is still at 2.
        EXPECT_EQ(w.stavename(giveup ? 2 : 3), "B") << giveup;
    }
}

TEST_F(Wizarddialog, ThePlayButtonsSoundTheStavesInstruments)
{
    TSysWizdialog w(score, session.currentstave);
    staves(w, 2);
    std::vector<int> played;
    // The hook stands in for the sound output and records each program number. Stave 1 has
    // instruments 0, which must not reach it, so four clicks leave two entries, 41 from up and 57
    // from down.
    TInstrumentForm::scaleplayer = [&played](uint8_t program) { played.push_back(program); };
    Twizardstave none = w.wizardstave(1);
    none.instrumentup = none.instrumentdown = 0;
    w.setwizardstave(1, none);
    Twizardstave st = w.wizardstave(2);
    st.instrumentup = 41;
    st.instrumentdown = 57;
    w.setwizardstave(2, st);
    auto *up = w.findChild<QToolButton *>(QStringLiteral("bbPlayUp"));
    auto *down = w.findChild<QToolButton *>(QStringLiteral("bbPlayDown"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    w.showstave(1); // no instruments: nothing sounds
    up->click();
    down->click();
    w.showstave(2);
    up->click();
    down->click();
    TInstrumentForm::scaleplayer = nullptr;
    EXPECT_EQ(played, (std::vector<int>{41, 57}));
}

TEST_F(Wizarddialog, ThePreviewDrawsEachClefAsItsGlyph)
{
    TSysWizdialog w(score, session.currentstave);
    staves(w, 1);
    // The drawing without a clef is the background: pixels that differ from it are the clef's ink.
    const QImage bare = w.drawpreview();
    // The stave's lines lie from y 20 to 52; only the treble clef's glyph
    // reaches beyond both.
    struct Case {
        uint8_t clef;
        bool beyondlines;
    };
    std::vector<QImage> drawn;
    for (const Case c : {Case{cleftreble, true}, Case{clefbass, false}, Case{clefalto, false},
                         Case{clefperc1, false}}) {
        Twizardstave st = w.wizardstave(1);
        st.clef = c.clef;
        w.setwizardstave(1, st);
        const QImage image = w.drawpreview();
        int above = 0, below = 0, ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 20; x < 60; ++x) {
                if (image.pixel(x, y) == bare.pixel(x, y)) continue;
                ++ink;
                // Ink in rows 0 to 19 lies above the lines, in rows from 53 on below them. The
                // columns 20 to 59 leave out the rest of the stave. Bass, alto and percussion
                // clefs may pass one edge but not both.
                above += y < 20;
                below += y > 52;
            }
        EXPECT_GT(ink, 30) << int(c.clef);
        EXPECT_EQ(above > 0 && below > 0, c.beyondlines) << int(c.clef);
        for (const QImage &other : drawn) EXPECT_NE(image, other) << int(c.clef);
        drawn.push_back(image);
    }
}

TEST_F(Wizarddialog, CancellingFromTheOutputPageAsksFirst)
{
    TSysWizdialog w(score, session.currentstave);
    staves(w, 1);
    w.showpage(2);
    EXPECT_EQ(w.operation, wizoperationoutput);
    // Leaving with nothing to do throws the design away, so the wizard asks first, and No keeps
    // the output operation. Choosing wizoperationscore then closes it with result 104.
    hooks.answers = {mrno};
    w.chooseoperation(wizoperationnone);
    EXPECT_EQ(w.operation, wizoperationoutput);
    EXPECT_EQ(hooks.messages.back().text, "Are you sure you want to lose any changes you have made?");
    w.chooseoperation(wizoperationscore);
    EXPECT_EQ(w.operation, wizoperationscore);
    EXPECT_EQ(w.result(), 104);
}

// On the staves' page Page Up / Page Down pick the stave before / after
// from any control; Left / Right too, but in the name box they move the
// text cursor.
TEST_F(Wizarddialog, KeysPickTheStaveBeforeAndAfter)
{
    TSysWizdialog w(score, session.currentstave);
    w.setcurrentsystemsize(3);
    w.setsourcechoice(wscurrentsystem);
    staves(w, 3);
    w.showpage(1);
    w.showstave(2);
    auto press = [](QWidget *on, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(on, &event);
    };
    // Each step starts where the one before ended. From 2, Page Up gives 1 and a second one stays
    // at 1; on the tab bar Right at 3 stays at 3. Left in the name box leaves 3, but on a clef
    // button it gives 2.
    const struct {
        QWidget *on;
        int key;
        int want;
    } steps[] = {
        {w.edName, Qt::Key_PageUp, 1},     {w.edName, Qt::Key_PageUp, 1},      {w.seTranspose, Qt::Key_PageDown, 2},
        {w.cbBracket, Qt::Key_Right, 3},   {w.tabs, Qt::Key_Right, 3},         {w.edName, Qt::Key_Left, 3},
        {w.rbClefs[2], Qt::Key_Left, 2},   {w.bbNext, Qt::Key_PageDown, 3},
    };
    for (const auto &step : steps) {
        press(step.on, step.key);
        EXPECT_EQ(w.current, step.want) << step.on->metaObject()->className() << " " << step.key;
        EXPECT_EQ(w.labTitle->text(), QStringLiteral("Stave %1 of 3").arg(step.want));
    }
    // Elsewhere the keys pick no stave.
    w.showpage(0);
    // Going back to page 0 has returned to stave 1, though the last step ended on 3; had Page Down
    // counted here, it would be 2.
    press(w.rbEmpty, Qt::Key_PageDown);
    EXPECT_EQ(w.current, 1);
}

// Load Template offers the template chooser without its Build Wizard
// button; Load File opens in the score folder.
TEST_F(Wizarddialog, LoadingOffersTheTemplateChooserOrTheScoreFolder)
{
    TSysWizdialog w(score, session.currentstave);
    w.setsourcechoice(2);
    bool chooser = false, wizardbutton = true;
    // The click opens a modal dialog and does not return until it closes, so the timer has to be
    // started first; it fires inside the dialog's own event loop. If another window is active it
    // does nothing and chooser stays false.
    QTimer::singleShot(0, [&] {
        auto *select = dynamic_cast<TTemplateSelect *>(QApplication::activeModalWidget());
        if (!select) return;
        chooser = true;
        wizardbutton = select->bbWizard->isVisible();
        select->done(3);
    });
    w.bbLoad->click();
    EXPECT_TRUE(chooser);
    EXPECT_FALSE(wizardbutton);
    EXPECT_EQ(w.sourcefile(), "");

    const std::string folder = userfolderpath(0);
    ASSERT_FALSE(folder.empty());
    w.setsourcechoice(3);
    QString opened;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = dialog->directory().absolutePath();
        dialog->reject();
    });
    w.bbLoad->click();
    EXPECT_EQ(QDir(opened), QDir(platform::filenametext(folder)));
    EXPECT_EQ(w.sourcechoice(), 3);
}

// After an insertion a source stave's name box is read-only; entering it
// says why (message 1129), entering the inserted stave's does not.
TEST_F(Wizarddialog, AFixedNameSaysWhyOnEntering)
{
    createsuppressedmessages();
    userlevel = 1;
    TSysWizdialog w(score, session.currentstave);
    w.setcurrentsystemsize(2);
    w.setsourcechoice(wscurrentsystem);
    staves(w, 2);
    framedialogrunner = [](QDialog &) { return int(QDialog::Rejected); };
    w.showmodal();
    framedialogrunner = nullptr;
    w.showpage(1);
    w.show();
    hooks.inputanswers = {std::string("Oboe")};
    w.showstave(1);
    ASSERT_TRUE(w.insertstave(false));
    hooks.messages.clear();
    const std::string why = "You cannot edit the name if there have been insertions because Scorevane tracks the "
                            "staves by their names and would get confused.";
    // Inserting below stave 1 puts "Oboe" at 2 and moves B to 3, so 1 and 3 are the source's
    // staves and locked, and 2 stays open.
    const struct {
        int stave;
        bool readonly;
    } cases[] = {{2, false}, {1, true}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stave);
        hooks.messages.clear();
        w.showstave(c.stave);
        EXPECT_EQ(w.edName->isReadOnly(), c.readonly);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w.edName, &in);
        EXPECT_EQ(hooks.messages.size(), c.readonly ? 1u : 0u);
        if (c.readonly && !hooks.messages.empty()) EXPECT_EQ(hooks.messages[0].text, why);
    }
    resetmydialoglib();
}

// The drawing is as wide as the preview box, and as tall as the box or the
// staves, whichever is taller; the stave lines run to 10 short of its right.
TEST_F(Wizarddialog, ThePreviewFillsItsBox)
{
    // Five staves need 5 * 72 = 360, more than a box of 200, so the staves set the height; two
    // need 144 and one 72, less than boxes of 420 and 300, so there the box does.
    const struct {
        int width, height, staves;
    } cases[] = {{520, 420, 2}, {380, 200, 5}, {700, 300, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.staves);
        TSysWizdialog w(score, session.currentstave);
        w.setsourcechoice(2); // staves that the Construction page keeps
        staves(w, c.staves);
        w.showpage(1);
        w.scPreview->setFixedSize(c.width, c.height);
        w.show();
        QApplication::processEvents();
        const QSize box = w.scPreview->viewport()->size();
        const QImage image = w.drawpreview();
        EXPECT_EQ(image.width(), box.width());
        EXPECT_EQ(image.height(), std::max(72 * c.staves, box.height()));
        // Stave 1 is the current one: its top line, at y 20, in red.
        EXPECT_EQ(QColor(image.pixel(image.width() - 11, 20)), QColor(Qt::red));
        // The line's last column is width - 11, and width - 9 must be blank paper again; both are
        // in row 20.
        EXPECT_EQ(QColor(image.pixel(image.width() - 9, 20)), QColor(Qt::white));
        EXPECT_EQ(w.labPreview->pixmap().size(), image.size());
    }
}

// The current stave's tab caption is red, bold and two points larger, and
// among many staves, where the tabs stand at their own lengths, its tab is
// longer than when it is not current.
TEST_F(Wizarddialog, TheCurrentTabIsRedBoldAndLarger)
{
    TSysWizdialog w(score, session.currentstave);
    w.setsourcechoice(2); // staves that the Construction page keeps
    staves(w, 20);
    w.showpage(1);
    w.show();
    w.showstave(20);
    QApplication::processEvents();
    // Red has to exceed both other channels by more than 80, so black, white and grey do not
    // count, nor do the faintest edges of the letters.
    const auto red = [](QRgb c) { return qRed(c) - std::max(qGreen(c), qBlue(c)) > 80; };
    // Whether the underline of a shortcut letter is drawn depends on the style. The comparison
    // picture must follow it, or its ink would be counted against a tab drawn otherwise.
    const int mnemonic = w.tabs->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, w.tabs)
                             ? Qt::TextShowMnemonic
                             : Qt::TextHideMnemonic;
    // Red ink of the caption written alone in a font.
    const auto ink = [&](const QString &caption, const QFont &font) {
        QImage image(80, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::red);
        p.drawText(image.rect(), Qt::AlignCenter | mnemonic, caption);
        p.end();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += red(image.pixel(x, y));
        return n;
    };
    QFont large = w.tabs->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() + 2);
    for (int k : {2, 3, 1}) {
        SCOPED_TRACE(k);
        w.showstave(k);
        QApplication::processEvents();
        // The captions run along a tab's height, since the tabs stand in a column, so it is the
        // height that must hold the text's width.
        EXPECT_GE(w.tabs->tabRect(k - 1).height(), QFontMetrics(large).horizontalAdvance(w.tabs->tabText(k - 1)))
            << "room for the larger caption";
        const QImage shot = w.tabs->grab().toImage();
        int drawn = 0, elsewhere = 0;
        for (int i = 0; i < w.tabs->count(); ++i) {
            const QRect r = w.tabs->tabRect(i) & shot.rect();
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) (i == k - 1 ? drawn : elsewhere) += red(shot.pixel(x, y));
        }
        const QString caption = w.tabs->tabText(k - 1);
        const int plain = ink(caption, w.tabs->font()), bold = ink(caption, large);
        ASSERT_GT(bold, plain);
        // Turned text is smoothed differently from text drawn level, so an exact count cannot be
        // asked for. Halfway is enough: with 100 for the plain caption and 160 for the bold one,
        // at least 130 is wanted, which tells bold from plain.
        EXPECT_GE(drawn, (plain + bold) / 2) << plain << " " << bold;
        EXPECT_EQ(elsewhere, 0);
    }
}

// The tabs share the bar's length among up to 16 of them, at most 50
// pixels a tab, whatever their captions.
TEST_F(Wizarddialog, TheTabsShareTheBarsLength)
{
    for (const int n : {3, 20}) {
        SCOPED_TRACE(n);
        TSysWizdialog w(score, session.currentstave);
        w.setsourcechoice(2);
        staves(w, n);
        w.showpage(1);
        w.resize(700, 500);
        w.show();
        w.showstave(1);
        QApplication::processEvents();
        // The bar's length is split among at most 16 tabs. At a length of 400, three tabs would
        // get 400 / 3 - 1 = 132 and are held to 50; twenty tabs get 400 / 16 - 1 = 24 and run past
        // the end.
        const int share = std::min(w.tabs->height() / std::min(16, n) - 1, 50);
        ASSERT_GT(share, 12) << "a bar long enough for the rule to show";
        // Starts at the second tab, because the first is the current one and its larger caption
        // may need more than the share.
        for (int i = 1; i < std::min(n, 4); ++i) EXPECT_EQ(w.tabs->tabRect(i).height(), share) << "tab " << i + 1;
    }
}

// Showing a stave scrolls the drawing so that stave is in sight.
TEST_F(Wizarddialog, ShowingAStaveScrollsThePreviewToIt)
{
    TSysWizdialog w(score, session.currentstave);
    w.setsourcechoice(2); // staves that the Construction page keeps
    staves(w, 12);
    w.showpage(1);
    w.scPreview->setFixedSize(380, 200);
    w.show();
    QApplication::processEvents();
    // Far down, back up, to the very top and down again, so scrolling is needed both ways. Stave
    // 12 has its lines at 20 + 72 * 11 = 812 to 844, far below a box of 200.
    for (int k : {12, 6, 1, 9}) {
        SCOPED_TRACE(k);
        w.showstave(k);
        const int top = w.scPreview->verticalScrollBar()->value();
        const int height = w.scPreview->viewport()->height();
        EXPECT_GE(20 + 72 * (k - 1), top);
        EXPECT_LE(52 + 72 * (k - 1), top + height);
    }
}

// "Current system" after "Empty system" brings the cursor's system back,
// stave by stave, in a voice and piano score of two systems.
TEST_F(Wizarddialog, CurrentSystemComesBackAfterEmpty)
{
    const char *names[] = {"Voice", "Piano RH", "Piano LH", "Voice", "Piano RH", "Piano LH"};
    for (int t = 0; t < 6; ++t) {
        Tstaverecord &r = svtest::plainstave(score, 60 + 70 * t, 1);
        r.sname = names[t];
        r.join = t % 3 != 2;
        r.brace = t % 3 == 1;
    }
    // The cursor is on stave 5, in the second system, staves 4 to 6. The wizard's stave k is
    // therefore names[k + 2], as k = 1 gives names[3].
    TSysWizdialog w(score, 5);
    w.setstavecount(3);
    w.setsourcechoice(wscurrentsystem);
    for (int k = 1; k <= 3; ++k) {
        Twizardstave st;
        st.name = names[k + 2];
        st.brace = k == 2;
        st.clef = k == 3 ? clefbass : cleftreble;
        w.setwizardstave(k, st);
    }
    w.showstave(1);
    framedialogrunner = [&w](QDialog &) {
        w.rbEmpty->click();
        EXPECT_EQ(w.stavecount(), 1);
        w.rbCurrent->click();
        return int(QDialog::Rejected);
    };
    w.showmodal();
    framedialogrunner = nullptr;
    ASSERT_EQ(w.stavecount(), 3);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(w.stavename(k), names[k + 2]);
        EXPECT_EQ(w.brace(k), k == 2);
        EXPECT_EQ(w.clef(k), k == 3 ? clefbass : cleftreble);
    }
    EXPECT_EQ(w.insertedcount(), 0);
    EXPECT_EQ(w.labCount->text(), QStringLiteral("3 staves in system"));
}

// A stave of an empty system comes from no score: renamed, it keeps its name
// when a stave is added, and its name stays open to change afterwards. Seen
// from the template chooser's Build Wizard and from "Empty system" in the
// wizard on a voice and piano score.
TEST_F(Wizarddialog, TheEmptySystemsStaveIsNamedFreely)
{
    voiceandpiano("Soprano");
    for (const bool build : {true, false}) {
        SCOPED_TRACE(build);
        hooks.messages.clear();
        TSysWizdialog w(score, build ? 0 : 1);
        // Two ways to an empty system: with Build Wizard it is the source from the start;
        // otherwise the wizard opens on the score's three staves and the switch to Empty comes
        // inside the run.
        if (build) {
            w.setstartonbuild(true);
            w.setstavecount(1);
            w.setsourcechoice(wsemptysystem);
            setdefaultwizardstave(w, 1);
        } else {
            w.setstavecount(3);
            w.setsourcechoice(wscurrentsystem);
            for (int k = 1; k <= 3; ++k) w.setstavename(k, score.staves[k]->sname.str());
        }
        w.showstave(1);
        bool lockedafter = true;
        framedialogrunner = [&](QDialog &) {
            if (!build) {
                w.rbEmpty->click();
                w.turnpage(1);
            }
            w.showstave(1);
            w.edName->setText(QStringLiteral("Voice"));
            Q_EMIT w.edName->editingFinished();
            hooks.inputanswers = {std::string("Piano")};
            EXPECT_TRUE(w.insertstave(false));
            w.showstave(1);
            lockedafter = w.edName->isReadOnly();
            return int(QDialog::Rejected);
        };
        w.showmodal();
        framedialogrunner = nullptr;
        // The streamed text is evaluated just when the check fails, so front() is not called on an
        // empty list. The empty list also shows that no old name was restored and no name refused.
        EXPECT_TRUE(hooks.messages.empty()) << hooks.messages.front().text;
        ASSERT_EQ(w.stavecount(), 2);
        EXPECT_EQ(w.stavename(1), "Voice");
        EXPECT_EQ(w.stavename(2), "Piano");
        EXPECT_FALSE(lockedafter);
    }
}

// Append from the wizard's Output page goes on to the appended system, as
// the choice of a current system (not an empty one) asks.
TEST_F(Wizarddialog, AppendingGoesToTheNewSystem)
{
    voiceandpiano("Voice");
    installsystemwizarddialog();
    session.currentstave = 2;
    // The cursor starts away from its goal, 20 past the left edge of the appended system, so one
    // left where it was would show.
    session.cursorx = 300;
    // Two page turns lead from the source page to Output, where output 1 appends. The runner hands
    // back the wizard's own result, as a real modal run would.
    framedialogrunner = [](QDialog &dialog) {
        auto &w = dynamic_cast<TSysWizdialog &>(dialog);
        w.turnpage(1);
        w.turnpage(1);
        w.outputs.at(1)->click();
        return w.result();
    };
    runsystemwizard(doc, session, 2);
    framedialogrunner = nullptr;
    installsyswizardhooks(nullptr);
    ASSERT_EQ(score.stavecount, 6u);
    EXPECT_EQ(score.staves[6]->sname.str(), "Piano LH");
    EXPECT_EQ(session.cursorx, score.staves[6]->minx + 20);
}

// Save as a Template and Save as a normal score write the designed system,
// alone, to the file chosen in the save dialog; the score stays as it was.
TEST_F(Wizarddialog, SavingTheSystemWritesTheChosenFile)
{
    voiceandpiano("Voice");
    installsystemwizarddialog();
    session.currentstave = 1;
    QTemporaryDir out;
    const struct {
        int button;
        const char *file;
    } cases[] = {{2, "/duo.svt"}, {3, "/duo.svq"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = out.path() + QString::fromLatin1(c.file);
        hooks.inputanswers = {std::string("Flute and piano")};
        framedialogrunner = [&](QDialog &dialog) {
            auto &w = dynamic_cast<TSysWizdialog &>(dialog);
            // "Flute" is set in the wizard alone, which tells the two apart afterwards: the file
            // must hold "Flute", the score must still say "Voice".
            w.setstavename(1, "Flute");
            w.turnpage(1);
            w.turnpage(1);
            // The timer starts before the click because saving opens the file dialog inside it and
            // waits there.
            QTimer::singleShot(0, [&] {
                auto *save = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!save) return;
                save->selectFile(path);
                // QFileDialog's accept() is protected, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(save, "accept");
            });
            w.outputs.at(size_t(c.button))->click();
            return w.result();
        };
        runsystemwizard(doc, session, 1);
        framedialogrunner = nullptr;
        ASSERT_EQ(score.stavecount, 3u);
        EXPECT_EQ(score.staves[1]->sname.str(), "Voice");
        Tdocument saved;
        Tsession savedsession;
        ASSERT_TRUE(svtool::openscore(saved, savedsession, path.toStdString())) << "nothing saved";
        ASSERT_EQ(saved.score.stavecount, 3u);
        EXPECT_EQ(saved.score.staves[1]->sname.str(), "Flute");
        EXPECT_EQ(saved.score.staves[3]->sname.str(), "Piano LH");
    }
    installsyswizardhooks(nullptr);
}

// Escape and Cancel end the wizard with nothing to do and result 3, even
// from the Output page.
TEST_F(Wizarddialog, EscapeAndCancelEndWithNothing)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        TSysWizdialog w(score, session.currentstave);
        staves(w, 2);
        w.showpage(2);
        ASSERT_EQ(w.operation, wizoperationoutput);
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &key);
        } else {
            w.bbCancel->click();
        }
        EXPECT_EQ(w.operation, wizoperationnone);
        EXPECT_EQ(w.result(), 3);
    }
}

// The captions that name staves speak the language setting's word.
TEST_F(Wizarddialog, CaptionsNameStavesInTheUsersWord)
{
    for (const bool staff : {false, true}) {
        resetterminology();
        language = staff ? 1 : 0;
        const QString word = staff ? QStringLiteral("staff") : QStringLiteral("stave");
        TSysWizdialog w(score, session.currentstave);
        QStringList captions;
        for (QLabel *l : w.findChildren<QLabel *>()) captions << l->text();
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) captions << b->text();
        for (const QString &want : {QStringLiteral("Define the %1 here").arg(word), QStringLiteral("Select the %1 here").arg(word),
                                    QStringLiteral("D&elete th&is %1").arg(word), QStringLiteral("T&his %1").arg(word),
                                    QStringLiteral("Inst&rument/%1 name").arg(word),
                                    staff ? QStringLiteral("Transpose (half steps)") : QStringLiteral("Transpose (semitones)")})
            EXPECT_TRUE(captions.contains(want)) << want.toStdString();
        // A label's "&" marks the key of the box it names, never a letter shown.
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->text().contains(QLatin1Char('&'))) EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
    }
    resetterminology();
}

// A wizard that ends as the test says, after filling its staves.
class Scriptedwizard : public TSysWizdialog {
public:
    Scriptedwizard(Tscore &score, uint16_t cursorstave, int ending, int n)
        : TSysWizdialog(score, cursorstave), ending_(ending), n_(n)
    {
    }
    // Takes the place of the window: it fills the staves as a user would and leaves the ending in
    // operation, which decides what the chooser does next.
    void showmodal() override
    {
        setstavecount(n_);
        for (int k = 1; k <= n_; ++k) setstavename(k, "Part " + std::to_string(k));
        operation = ending_;
    }

private:
    int ending_, n_;
};

// Fills the global list by hand with three titles out of alphabetical order, each with an empty
// file behind it. The files let deletions be checked; their contents do not matter here, as the
// titles come from the list. TearDown empties the list and clears wizardscore, which a finished
// build sets.
class Templateselect : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetscore(doc, session);
        createstavezero(score);
        templatelist.clear();
        for (const char *title : {"Trio", "Choir", "Quartet"}) {
            const std::string path = dir.path().toStdString() + "/" + title + ".svt";
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            templatelist.push_back(templateline(title, path));
        }
    }
    void TearDown() override
    {
        templatelist.clear();
        wizardscore = false;
        resetscore(doc, session);
    }
    QTemporaryDir dir;
    svtest::Scriptedhooks hooks;
};

TEST_F(Templateselect, TitlesAreSortedAndADoubleClickAccepts)
{
    TTemplateSelect select(score);
    select.FormActivate();
    ASSERT_EQ(select.lbdescription->count(), 3);
    EXPECT_EQ(select.lbdescription->item(0)->text(), QStringLiteral("Choir"));
    EXPECT_EQ(select.lbdescription->item(2)->text(), QStringLiteral("Trio"));
    EXPECT_EQ(select.lbdescription->currentRow(), 0);
    select.lbdescription->itemDoubleClicked(select.lbdescription->item(1));
    EXPECT_EQ(select.result(), 1);
}

TEST_F(Templateselect, DeletingNeedsASelectionAndAWritableFolder)
{
    TTemplateSelect select(score);
    select.FormActivate();
    select.lbdescription->setCurrentRow(-1);
    select.bbdeleteClick();
    EXPECT_TRUE(hooks.messages.empty());

    select.lbdescription->setCurrentRow(0);
    {
        // Holds the folder read-only until the end of this block, so the later deletion finds it
        // writable again. Some accounts ignore folder permissions, in which case the test is
        // skipped.
        svtest::Readonlyfolder locked(dir.path().toStdString());
        if (!locked.ok()) GTEST_SKIP() << "the folder cannot be made read-only here";
        hooks.answers = {mryes};
        select.bbdeleteClick();
    }
    EXPECT_EQ(select.lbdescription->count(), 3);
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].text, "About to delete template \"Choir\". Are you sure?");
    EXPECT_EQ(hooks.messages[1].text.rfind("File \"", 0), 0u);

    hooks.answers = {mryes};
    select.bbdeleteClick();
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Choir.svt")));
}

// After a deletion the rows of the list box and the catalogue the caller
// reads by row agree: OK opens the template whose title was selected, even
// when the folder lists the files in another order than their titles sort.
TEST_F(Templateselect, AfterADeletionEachRowOpensItsOwnTemplate)
{
    listtemplates();
    const QString folder = QString::fromStdString(templatefolder);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    Tstaverecord &st = svtest::plainstave(score, 67);
    st.sname = "Voice";
    for (const char *name : {"a", "b", "c", "d"}) {
        QFile f(folder + QStringLiteral("/%1.svt").arg(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    listtemplates();
    ASSERT_EQ(templatelist.size(), 4u);
    // Titles sorting against the folder's order; the last file's sorts first.
    std::vector<std::string> paths;
    // Keeps the files in the order in which the folder lists them, so titles can be dealt out
    // against it.
    for (const std::string &line : templatelist) paths.push_back(templatepath(line));
    // The titles fall while the files rise, so sorting reverses the order: "Duet", in the last
    // file, comes to row 0. Deleting it leaves Quartet, Septet and Trio. A list box and a
    // catalogue in different orders would then pair row 0 with the wrong file.
    const char *titles[] = {"Trio", "Septet", "Quartet", "Duet"};
    const std::string scratch = dir.path().toStdString() + "/scratch.svt";
    for (size_t i = 0; i < 4; ++i) {
        score.scoreoptions.description = titles[i];
        writepreparedscorefile(score, scratch, Tsavescope{0, score.stavecount, true});
        QFile from(QString::fromStdString(scratch)), to(QString::fromStdString(paths[i]));
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate));
        to.write(from.readAll());
    }
    listtemplates();
    TTemplateSelect select(score);
    select.FormActivate();
    ASSERT_EQ(select.lbdescription->currentItem()->text(), QStringLiteral("Duet"));
    hooks.answers = {mryes};
    select.bbdeleteClick();
    ASSERT_EQ(select.lbdescription->count(), 3);
    ASSERT_EQ(templatelist.size(), 3u);
    for (int row = 0; row < 3; ++row) {
        const std::string path = templatepath(templatelist[size_t(row)]);
        // The title is read from the file itself, not from the list line, so it proves which file
        // a row leads to.
        EXPECT_EQ(toqstring(templatetitle(readtemplatetitle(path))), select.lbdescription->item(row)->text()) << row;
    }
    QDir(folder).removeRecursively();
    listtemplates();
}

TEST_F(Templateselect, BuildWizardMakesTheScoreOnlyWhenFinished)
{
    TTemplateSelect select(score);
    select.makewizard = [this] {
        // Each call of the factory hands the chooser a new wizard to own. This one ends with no
        // operation: its two staves must not reach the score, and the chooser stays undecided with
        // result 0.
        return std::make_unique<Scriptedwizard>(score, session.currentstave, wizoperationnone, 2);
    };
    select.bbWizardClick();
    EXPECT_EQ(score.stavecount, 0u);
    EXPECT_FALSE(wizardscore);
    EXPECT_EQ(select.result(), 0);

    select.makewizard = [this] {
        return std::make_unique<Scriptedwizard>(score, session.currentstave, wizoperationfinished, 3);
    };
    select.bbWizardClick();
    // A finished wizard has all three staves made in the score, sets wizardscore and closes the
    // chooser with result 3.
    ASSERT_EQ(score.stavecount, 3u);
    EXPECT_EQ(score.staves[3]->sname.str(), "Part 3");
    EXPECT_EQ(score.staves[2]->sy, 117);
    EXPECT_TRUE(wizardscore);
    EXPECT_EQ(select.result(), 3);
}

} // namespace
