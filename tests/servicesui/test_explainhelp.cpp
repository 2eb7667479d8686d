/*
 * Checks the explain mode of dialogs, in which a click on a control shows a balloon with its help
 * text, and the help browser behind the F1 key. Placement and text lookup are tested first as
 * plain calculations. The fixture then shows a real dialog and sends mouse and key events straight
 * to the mask that covers it or to the balloon. Mask, balloon, override cursor and help viewer are
 * shared by the whole application, so a test has to end the mode or remove its viewer before it
 * finishes.
 */
#include "services/helprouter.h"
#include "services/ui/explainhelp.h"
#include "services/ui/helpbrowser.h"
#include "../support/scriptedhooks.h"
#include "../support/recordinghelp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// processEvents by itself does not carry out deleteLater when it is called outside an event loop,
// so those deletions are delivered separately. Checks that the mask is gone depend on this.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The events go directly to the given widget, so the result does not depend on which window has
// the keyboard focus.
void key(QWidget *w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Plays the part of text measuring: the text is 40 high and at most 200 wide, which makes the
// balloon sizes easy to work out by hand.
QSize fixedtext(int width) { return QSize(std::min(width, 200), 40); }

TEST(Balloonplacement, NearTheTopLeftCornerTheBalloonGoesBelowRight)
{
    // The target ends at x = 70 and y = 30, and there is no room above it or to its left for a
    // balloon 218 wide and 68 high.
    const sv::Tballoonplacement p = sv::placeballoon(fixedtext, QRect(10, 10, 60, 20), QSize(1600, 1200), {});
    EXPECT_EQ(p.placement, 3);
    // w = 200 + 10 + 0 + 3 + 5, h = 40 + 10 + 10 + 0 + 3 + 5, c = (200 + 10 + 3) / 8
    EXPECT_EQ(p.window, QRect(70 - 26, 30 + 2, 218, 68));
    EXPECT_EQ(p.arrowoffset, 26);
}

TEST(Balloonplacement, PlacementsFollowTheirOrderAndTheScreen)
{
    struct Case {
        QRect target;
        int placement;
    };
    const QSize screen(1600, 1200);
    const Case cases[] = {
        {QRect(800, 600, 50, 20), 1},  // room everywhere: above-left first
        {QRect(100, 600, 50, 20), 0},  // no room on the left
        {QRect(800, 30, 50, 20), 2},   // no room above
        {QRect(1500, 30, 50, 20), 2},  // top right corner: below-left
        {QRect(1500, 1150, 50, 20), 1} // bottom right corner: above-left
    };
    for (const Case &c : cases)
        EXPECT_EQ(sv::placeballoon(fixedtext, c.target, screen, {}).placement, c.placement) << c.target.x();
}

TEST(Balloonplacement, ATextTooLargeForTheScreenHasNoPlace)
{
    const auto huge = [](int) { return QSize(3000, 3000); };
    // When no width and no side will do, the placement is -1, which a caller has to test before
    // using the window.
    EXPECT_EQ(sv::placeballoon(huge, QRect(10, 10, 20, 20), QSize(800, 600), {}).placement, -1);
}

TEST(Balloonplacement, TheWidthShrinksByTenthsUntilTheTextFits)
{
    std::vector<int> widths;
    const auto wide = [&widths](int width) {
        widths.push_back(width);
        // The text keeps an area of 6000, so it grows taller as it gets narrower: 300 wide is 20
        // high, 200 wide is 30 high.
        return QSize(width, 6000 / width);
    };
    const sv::Tballoonplacement p = sv::placeballoon(wide, QRect(100, 100, 20, 20), QSize(300, 400), {});
    // Without this check a placement found at the first try would make the second element below an
    // access past the end.
    ASSERT_GE(widths.size(), 2u);
    EXPECT_EQ(widths[0], 300);
    // The first try takes the full screen width of 300, and the next takes off a tenth, 30.
    EXPECT_EQ(widths[1], 270);
    EXPECT_GE(p.placement, 0);
}

TEST(Helptext, RedirectsEmptyEntriesAndCycles)
{
    sv::TMFMHelpText t;
    // Three entries share one name in different letter case: one without data, one with an empty
    // text and one with a real text. The lookup has to pass over the first two, whichever case is
    // asked for.
    t.items.push_back({"ok", std::nullopt});
    t.add("OK", "");
    t.add("ok", "Closes the dialog.");
    t.add("cancel", "->OK");
    // These two point at each other. The lookup must notice that it is going round and give null
    // instead of running on.
    t.add("a", "->b");
    t.add("b", "->a");
    ASSERT_NE(t.find("Ok"), nullptr);
    EXPECT_EQ(t.find("Ok")->data->text, "Closes the dialog.");
    ASSERT_NE(t.find("cancel"), nullptr);
    EXPECT_EQ(t.find("cancel")->data->text, "Closes the dialog.");
    EXPECT_EQ(t.find("a"), nullptr);
    EXPECT_EQ(t.find("missing"), nullptr);
}

TEST(Helptext, TheStoredFormRoundTrips)
{
    sv::TMFMHelpText t;
    t.add("first", "One", 120);
    t.items.push_back({"second", std::nullopt});
    // An empty text with a context is still data. It has to come back as such and not as an entry
    // without data, which is what "second" is.
    t.add("third", "", -5);
    const QByteArray data = t.writedata();
    // count, presence 1, reserved, length 4 "One\0", flag, context
    EXPECT_EQ(data.left(4), QByteArray("\x03\x00\x00\x00", 4));
    // The length counts the closing zero, so "One" takes 4. The array is made one byte longer than
    // needed, with the literal's own end, and then cut to the 9 bytes compared.
    EXPECT_EQ(data.mid(4, 9), QByteArray("\x01\x00\x00\x04\x00One\x00", 10).left(9));
    sv::TMFMHelpText back;
    // The stored form holds no names, as the bytes above show: the count is followed at once by
    // the first entry. The reader therefore needs the names listed beforehand in the order of
    // writing.
    back.items = {{"first", std::nullopt}, {"second", std::nullopt}, {"third", std::nullopt}};
    ASSERT_TRUE(back.readdata(data));
    EXPECT_EQ(back.items[0].data->text, "One");
    EXPECT_EQ(back.items[0].data->context, 120);
    EXPECT_FALSE(back.items[1].data.has_value());
    EXPECT_EQ(back.items[2].data->text, "");
    EXPECT_EQ(back.items[2].data->context, -5);
    // Data that ends one byte early is refused as a whole.
    EXPECT_FALSE(back.readdata(data.left(data.size() - 1)));
}

// The dialog offers the three cases that matter: a panel with its own explanation, a label on it
// without one, and a button whose entry redirects to the panel. The widgets belong to the dialog
// and are deleted with it.
class Explainmode : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.setObjectName("dialog");
        auto *layout = new QVBoxLayout(&dialog);
        panel = new QFrame(&dialog);
        panel->setObjectName("panel");
        panel->setMinimumSize(200, 80);
        label = new QLabel("A label", panel);
        label->setObjectName("label");
        label->move(10, 10);
        button = new QPushButton("Go", &dialog);
        button->setObjectName("button");
        layout->addWidget(panel);
        layout->addWidget(button);
        help = new sv::TMFMHelp(&dialog);
        help->HelpText.add("panel", "The panel holds the label.");
        help->HelpText.add("button", "->panel", 0);
        // Collects the sender of each report that help has ended, in order, so that tests can
        // check both how often and by whom it was sent.
        help->OnHelpDone = [this](QObject *sender) { done.push_back(sender); };
        dialog.move(300, 300);
        dialog.show();
        // The layout and the window's position have to be settled before tests turn widget
        // positions into screen coordinates.
        settle();
    }
    void TearDown() override
    {
        // The balloon is not part of the fixture and would otherwise still be showing when the
        // next test starts.
        if (QWidget *b = sv::helpballoon()) b->hide();
    }
    QDialog dialog;
    QFrame *panel;
    QLabel *label;
    QPushButton *button;
    sv::TMFMHelp *help;
    std::vector<QObject *> done;
};

TEST_F(Explainmode, ClickingALabelWithoutAnEntryExplainsItsPanel)
{
    help->enterhelpmode();
    QWidget *mask = sv::helpmask();
    ASSERT_NE(mask, nullptr);
    // The mask receives the click in place of the label, so the position is taken through screen
    // coordinates into the mask's own.
    const QPoint global = label->mapToGlobal(QPoint(3, 3));
    QMouseEvent press(QEvent::MouseButtonPress, mask->mapFromGlobal(global), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(mask, &press);
    QWidget *balloon = sv::helpballoon();
    ASSERT_NE(balloon, nullptr);
    const QRect target(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    // The balloon's arrow side touches the panel: its window meets the target's edges.
    EXPECT_TRUE(balloon->geometry().intersects(target.adjusted(-40, -40, 40, 40)));
    settle();
    EXPECT_EQ(sv::helpmask(), nullptr);
    // a key hides the balloon and reports the end
    key(balloon, Qt::Key_A);
    EXPECT_EQ(sv::helpballoon(), nullptr);
    EXPECT_FALSE(done.empty());
    // The balloon has ended by now, so the pointer is only compared and never followed.
    EXPECT_EQ(done.back(), balloon);
}

TEST_F(Explainmode, ThePointerAndTheClickTakeACompositeControlAsAWhole)
{
    auto *spin = new QSpinBox(&dialog);
    spin->setObjectName("spin");
    auto *list = new QListWidget(&dialog);
    list->setObjectName("list");
    list->addItem("one");
    auto *unexplained = new QSpinBox(&dialog);
    unexplained->setObjectName("unexplained");
    for (QWidget *w : {static_cast<QWidget *>(spin), static_cast<QWidget *>(list), static_cast<QWidget *>(unexplained)})
        dialog.layout()->addWidget(w);
    help->HelpText.add("spin", "How many.");
    help->HelpText.add("list", "->spin");
    dialog.adjustSize();
    settle();
    QWidget *spinedit = spin->findChild<QLineEdit *>();
    ASSERT_NE(spinedit, nullptr);
    // The widget actually under the pointer, the control it should count as, and the cursor
    // expected there.
    struct Case {
        QWidget *at;
        QWidget *control;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {spinedit, spin, Qt::WhatsThisCursor},
        {list->viewport(), list, Qt::WhatsThisCursor}, // an entry that redirects is an explanation too
        {unexplained->findChild<QLineEdit *>(), unexplained, Qt::ForbiddenCursor},
        {label, label, Qt::ForbiddenCursor},
        {panel, panel, Qt::WhatsThisCursor},
    };
    help->enterhelpmode();
    QWidget *mask = sv::helpmask();
    ASSERT_NE(mask, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        const QPoint global = c.at->mapToGlobal(QPoint(c.at->width() / 2, c.at->height() / 2));
        // Makes sure that the point really hits the inner part, such as the edit of the spin box.
        // Otherwise the next check would pass without showing that the inner part is traced to its
        // control.
        ASSERT_EQ(QApplication::widgetAt(global), c.at);
        EXPECT_EQ(sv::controlunderpointer(&dialog, global), c.control);
        QMouseEvent move(QEvent::MouseMove, mask->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(mask, &move);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.cursor);
    }
    // Leaves the mode, since the mask and the override cursor would outlast this test.
    key(mask, Qt::Key_Escape);
    settle();
}

TEST_F(Explainmode, EscapeEndsTheModeWithoutABalloon)
{
    help->enterhelpmode();
    QWidget *mask = sv::helpmask();
    ASSERT_NE(mask, nullptr);
    key(mask, Qt::Key_Escape);
    settle();
    EXPECT_EQ(sv::helpmask(), nullptr);
    EXPECT_EQ(sv::helpballoon(), nullptr);
    // Ending without a balloon is still reported, once, with the mask as sender. The mask is
    // already deleted, so only its address is compared.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], mask);
}

TEST_F(Explainmode, ARedirectShowsTheOtherExplanationAtTheClickedControl)
{
    const QRect target(button->mapToGlobal(QPoint(0, 0)), button->size());
    ASSERT_TRUE(sv::showcontrolhelp(button, target));
    ASSERT_NE(sv::helpballoon(), nullptr);
    // Called directly, outside the explain mode, showing the balloon itself makes one report, with
    // a null sender.
    EXPECT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], nullptr);
    // Here the label is refused and its panel is not tried. The search through the parents belongs
    // to the click in explain mode.
    EXPECT_FALSE(sv::showcontrolhelp(label, target));
}

TEST_F(Explainmode, AClickAnywhereEndsTheBalloonAndAClickOnItToo)
{
    // Counts clicks that get through to the button; none may.
    int clicked = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicked] { ++clicked; });
    const QRect target(button->mapToGlobal(QPoint(0, 0)), button->size());
    for (const bool onballoon : {false, true}) {
        SCOPED_TRACE(onballoon);
        ASSERT_TRUE(sv::showcontrolhelp(button, target));
        QWidget *balloon = sv::helpballoon();
        ASSERT_NE(balloon, nullptr);
        QWidget *at = onballoon ? balloon : static_cast<QWidget *>(button);
        const QPoint p(3, at->height() / 2);
        // A button reports a click on release, so both events are sent. If the balloon swallowed
        // the press alone and let the button see a full click, the counter would show it.
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, at->mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(at, &e);
        }
        EXPECT_EQ(sv::helpballoon(), nullptr);
        EXPECT_EQ(done.back(), balloon);
    }
    EXPECT_EQ(clicked, 0) << "the click that ends the balloon does nothing else";
}

using Recordingviewer = svtest::Recordinghelpviewer;

TEST_F(Explainmode, TheLinkOfAnEntryWithATopicAsksForThatTopic)
{
    Recordingviewer viewer;
    sv::installhelpviewer(&viewer);
    sv::THelpRouter router;
    router.HelpType = sv::htHTMLhelp;
    router.Helpfile = "quenby8.chm";
    // The topic number is read from this property of the control, not from the entry that holds
    // the text.
    button->setProperty("helpcontext", 5111);
    // Removes the fixture's redirect for the button, so that the entry found is the button's own.
    help->HelpText.items.clear();
    help->HelpText.add("button", "Saves the part.");
    ASSERT_TRUE(sv::showcontrolhelp(button, QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    QWidget *balloon = sv::helpballoon();
    ASSERT_NE(balloon, nullptr);
    key(balloon, Qt::Key_F1);
    // The viewer is a local object and must be taken out before it goes out of scope, or a later
    // help request would reach a dead object.
    sv::installhelpviewer(nullptr);
    ASSERT_EQ(viewer.calls.size(), 1u);
    EXPECT_EQ(viewer.calls[0], std::make_pair(int(sv::hhhelpcontext), 5111));
}

TEST(Helpbrowser, TopicsOpenTheirAnchorsAndUnknownTopicsTheContents)
{
    sv::THelpBrowser browser;
    ASSERT_FALSE(sv::helppageof("quenby8.chm").isEmpty());
    ASSERT_FALSE(sv::helppageof("NOTATION.CHM").isEmpty());
    // File names are matched without regard to letter case, and an unknown one gives an empty page
    // rather than another file's.
    EXPECT_TRUE(sv::helppageof("other.chm").isEmpty());
    struct Case {
        const char *file;
        int command;
        int32_t data;
        const char *anchor, *title;
    };
    const Case cases[] = {
        {"quenby8.chm", sv::hhhelpcontext, 1000, "t1000", "Scorevane Help - Keyboard shortcuts"},
        {"quenby8.chm", sv::hhhelpcontext, 4242, "contents", "Scorevane Help - Contents"},
        {"quenby8.chm", sv::hhdisplayindex, 0, "index", "Scorevane Help - Index"},
        {"NOTATION.chm", sv::hhhelpcontext, 7000, "t7000", "Guide to good notation - Rests"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(browser.htmlhelp(c.file, c.command, c.data));
        EXPECT_EQ(browser.anchor(), c.anchor);
        EXPECT_EQ(browser.window()->windowTitle(), c.title);
    }
    EXPECT_FALSE(browser.htmlhelp("missing.chm", sv::hhhelpcontext, 1));
    EXPECT_EQ(sv::popuptext(5111), "The first and the last system to save.");
}

TEST(Helpbrowser, F1AsksForTheTopicOfTheActiveWindow)
{
    Recordingviewer viewer;
    sv::installhelpviewer(&viewer);
    sv::THelpRouter router;
    router.HelpType = sv::htHTMLhelp;
    router.Helpfile = "quenby8.chm";
    // From here on F1 is handled for windows in general and not only while a balloon is open.
    sv::installf1help();
    QDialog withtopic, without;
    withtopic.setProperty("helpcontext", 5102);
    auto *edit = new QPushButton("x", &withtopic);
    for (QDialog *d : {&withtopic, &without}) {
        // The topic is taken from the active window, so each dialog is made modal and is checked
        // to be the active one before the key is sent.
        d->setWindowModality(Qt::ApplicationModal);
        d->show();
        settle();
        ASSERT_EQ(QApplication::activeModalWidget(), d);
        // In the first dialog the key goes to a button without a topic of its own, so the number
        // has to be found on the window around it.
        key(d == &withtopic ? static_cast<QWidget *>(edit) : d, Qt::Key_F1);
        // Hidden before the next round, so that the second dialog becomes the active modal window.
        d->hide();
        settle();
    }
    sv::installhelpviewer(nullptr);
    ASSERT_EQ(viewer.calls.size(), 2u);
    EXPECT_EQ(viewer.calls[0], std::make_pair(int(sv::hhhelpcontext), 5102));
    // A window without a topic asks for the table of contents, with 0 as data.
    EXPECT_EQ(viewer.calls[1], std::make_pair(int(sv::hhdisplaytoc), 0));
}

} // namespace
