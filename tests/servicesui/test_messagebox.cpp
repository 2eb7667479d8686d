/*
 * Opens message boxes, once-only notices and the input box and answers them from callbacks, then
 * checks result, layout and placement. A callback is handed to whenmodal before the call that
 * opens the box, since that call returns only when the box is closed. Requests reach the screen
 * through the globally installed hooks, which the fixture sets up and removes. Where only layout
 * matters, the tests build the form with buildmessageform and measure it without showing it.
 */
#include "modal.h"

#include "services/helprouter.h"
#include "../support/recordinghelp.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/ui/messageform.h"
#include "services/textcodec.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

using svtest::presskey;
using svtest::whenmodal;

// Boxes reach the screen through hooks of the frame's kind, which hand them
// on to the real ones.
class Forwardinghooks : public sv::Tuihooks {
public:
    // Keeps a reference and owns nothing, so the hooks given here must outlive this object.
    explicit Forwardinghooks(sv::Tuihooks &next) : next_(next) {}
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        return next_.messagebox(request, ticked);
    }

private:
    sv::Tuihooks &next_;
};

using Recordingviewer = svtest::Recordinghelpviewer;

// Gives each test fresh dialog state and working hooks. The hooks are a member, so they exist from
// before SetUp until after TearDown, and the installed pointer is withdrawn before they are
// destroyed.
class MessageBox : public ::testing::Test {
protected:
    sv::Tqtuihooks hooks;
    void SetUp() override
    {
        sv::resetmydialoglib();
        sv::installuihooks(&hooks);
    }
    void TearDown() override
    {
        sv::installuihooks(nullptr);
        sv::resetmydialoglib();
        // One test points this at a widget on its own stack, so the pointer must not be carried
        // into the next test.
        sv::mainformwidget = nullptr;
    }
};

// Finds a button by its object name; the result is null when the box has no such button.
QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QString::fromLatin1(name)); }

TEST_F(MessageBox, YesNoBoxEscapeAnswersNoEnterAnswersYes)
{
    QStringList names;
    // Capturing by reference works because the callback runs while showmessagebox is still on the
    // stack.
    whenmodal([&](QWidget *w) {
        for (auto *b : w->findChildren<QPushButton *>()) names << b->objectName() + "=" + b->text();
        EXPECT_TRUE(button(w, "btnYes")->isDefault());
        EXPECT_EQ(w->focusWidget(), button(w, "btnYes"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Scorevane"));
        presskey(w, Qt::Key_Escape);
    });
    EXPECT_EQ(sv::showmessagebox("", "Save changes?", sv::mtconfirmation, 3), sv::mrno);
    // The set 3 gives Yes and No and nothing else, created in that order, with & marking the
    // shortcut letter.
    EXPECT_EQ(names, (QStringList{"btnYes=&Yes", "btnNo=&No"}));

    whenmodal([&](QWidget *w) { presskey(w, Qt::Key_Return); });
    EXPECT_EQ(sv::showmessagebox("", "Save changes?", sv::mtconfirmation, 3), sv::mryes);
}

// A box whose safe answer is No or Cancel: Return gives that answer.
TEST_F(MessageBox, ReturnPressesTheChosenDefault)
{
    // Each pair is a button set and the answer Return must give. That answer is passed as the
    // default too, so without it the Yes button could take the key.
    const std::pair<uint16_t, int> cases[] = {{uint16_t(sv::mbyes | sv::mbno), sv::mrno},
                                              {uint16_t(sv::mbyes | sv::mbno | sv::mbcancel), sv::mrcancel}};
    for (const auto &[set, safe] : cases) {
        // Names the button set in a failure message, since the same checks run for several sets.
        SCOPED_TRACE(set);
        whenmodal([&](QWidget *w) {
            EXPECT_FALSE(button(w, "btnYes")->isDefault());
            presskey(w, Qt::Key_Return);
        });
        EXPECT_EQ(sv::showmessageboxwithdefault("Deleting", "Delete them?", sv::mtwarning, set, safe), safe);
    }
}

// Escape never goes ahead: in a box with Abort and no Cancel it aborts.
TEST_F(MessageBox, EscapeInAnAbortBoxAborts)
{
    // The last set also holds No, which is what Escape answers in a plain Yes/No box; Abort must
    // win over it.
    for (const uint16_t set : {uint16_t(sv::mbyes | sv::mbabort), uint16_t(sv::mbok | sv::mbabort),
                               uint16_t(sv::mbyes | sv::mbno | sv::mbabort)}) {
        SCOPED_TRACE(set);
        whenmodal([&](QWidget *w) { presskey(w, Qt::Key_Escape); });
        EXPECT_EQ(sv::showmessagebox("", "Go on?", sv::mtwarning, set), sv::mrabort);
    }
}

TEST_F(MessageBox, EveryButtonOfTheSetGivesItsResult)
{
    // Object name of a button and the modal result its click must return.
    const std::pair<const char *, int> all[] = {{"btnYes", 6}, {"btnNo", 7}, {"btnOK", 1}, {"btnCancel", 2},
                                                {"btnAbort", 3}, {"btnRetry", 4}, {"btnIgnore", 5}};
    for (const auto &[name, result] : all) {
        // The init capture makes a real variable of name, because C++17 does not let a lambda
        // capture a structured binding directly.
        whenmodal([name = name](QWidget *w) { button(w, name)->click(); });
        // 127 is 1+2+4+8+16+32+64, seven bits for the seven buttons in the table, so one and the
        // same box serves each click.
        EXPECT_EQ(sv::showmessageboxcentred("", "", "Pick", sv::mtcustom, 127, 0, false), result) << name;
    }
    // Help asks the program's help for the box's context and leaves the box
    // open, also where the box came through the frame's hooks.
    {
        // Records help calls instead of opening a help window, so that the call can be compared
        // afterwards.
        Recordingviewer viewer;
        sv::installhelpviewer(&viewer);
        sv::THelpRouter router;
        router.HelpType = sv::htHTMLhelp;
        router.Helpfile = "quenby8.chm";
        // Puts one more layer in front of the real hooks. The box still appears, and its Help
        // button must work through that layer as well.
        Forwardinghooks frame(hooks);
        sv::installuihooks(&frame);
        whenmodal([&](QWidget *w) {
            button(w, "btnHelp")->click();
            // Help must not end the box; only the OK click below does, which is why the call
            // returns mrok.
            EXPECT_TRUE(w->isVisible());
            button(w, "btnOK")->click();
        });
        EXPECT_EQ(sv::showmessageboxat("", "", "Help?", sv::mterror, sv::mbok | sv::mbhelp, 0, 4711, false, -1, -1),
                  sv::mrok);
        // Hooks and viewer are taken out before this block ends, as both point to objects local to
        // it.
        sv::installuihooks(&hooks);
        sv::installhelpviewer(nullptr);
        // Exactly one call is expected, carrying the context number 4711 that was passed to the
        // box.
        EXPECT_EQ(viewer.calls, (std::vector<std::pair<int, int32_t>>{{sv::hhhelpcontext, 4711}}));
    }

    // Without OK, Yes or Retry no button is the default one, Help included.
    std::unique_ptr<sv::TMessageForm> f(sv::buildmessageform("", "", "No?", 4, sv::mbno | sv::mbhelp, 0, false, 512));
    for (auto *b : f->findChildren<QPushButton *>()) EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
}

TEST_F(MessageBox, KindsGiveIconAndHeadingColour)
{
    // Indexed by kind: 0 and 1 have a red heading, 2 and 3 a blue one, 4 a black one.
    const QColor colours[] = {Qt::red, Qt::red, Qt::blue, Qt::blue, Qt::black};
    for (uint8_t kind = 0; kind <= 4; ++kind) {
        std::unique_ptr<sv::TMessageForm> f(sv::buildmessageform("Cap", "Heading", "Text", kind, 4, 0, false, 512));
        auto *icon = f->findChild<QLabel *>("Image");
        // Kinds 0 to 3 carry an icon; kind 4 has no icon label at all, so the lookup gives null.
        EXPECT_EQ(icon != nullptr, kind < 4) << int(kind);
        if (icon) {
            EXPECT_FALSE(icon->pixmap().isNull());
        }
        auto *head = f->findChild<QLabel *>("Message1");
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->palette().color(QPalette::WindowText), colours[kind]) << int(kind);
        auto *text = f->findChild<QLabel *>("Message2");
        ASSERT_NE(text, nullptr);
        // The text stands below the heading on the same left edge, and to the right of the icon if
        // there is one.
        EXPECT_GT(text->y(), head->y());
        EXPECT_EQ(text->x(), head->x());
        if (icon) {
            EXPECT_GT(text->x(), icon->x() + icon->width());
        }
    }
    std::unique_ptr<sv::TMessageForm> plain(sv::buildmessageform("", "", "A & B\rnext", 4, 4, 0, false, 512));
    // An empty heading creates no label, rather than an empty one that would take up space.
    EXPECT_EQ(plain->findChild<QLabel *>("Message1"), nullptr);
    // A carriage return becomes a line break, and the & is shown as a character instead of marking
    // a shortcut.
    EXPECT_EQ(plain->findChild<QLabel *>("Message2")->text(), QStringLiteral("A & B\nnext"));
    // An empty caption is replaced by the program's default title.
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("Scorevane 8"));
}

TEST_F(MessageBox, FileNamesShowAsTheSystemNamesThemBesideSingleByteTexts)
{
    // Both kinds of bytes go through the same call. The first text is valid UTF-8 and is read as
    // such. In the second, E9 is followed by a space, which UTF-8 does not allow, so the bytes are
    // read one by one: 96 gives an en dash, BD a half and A3 a pound sign.
    const struct {
        std::string text;
        QString shown;
    } cases[] = {
        // A UTF-8 file name in a message.
        {"Saved to /tmp/Caf\xc3\xa9 \xc3\x96lberg \xe6\xa5\xbd\xe8\xad\x9c.pdf",
         QStringLiteral("Saved to /tmp/Caf\u00e9 \u00d6lberg \u697d\u8b5c.pdf")},
        // The program's own single-byte letters.
        {"Caf\xe9 \x96 1\xbd \xa3", QStringLiteral("Caf\u00e9 \u2013 1\u00bd \u00a3")},
    };
    for (const auto &c : cases) {
        std::unique_ptr<sv::TMessageForm> f(sv::buildmessageform("", "", c.text, 4, 4, 0, false, 512));
        // The label text may hold zero-width spaces as places to break a line; they are invisible
        // and are removed before comparing.
        EXPECT_EQ(f->findChild<QLabel *>("Message2")->text().remove(QChar(0x200b)), c.shown);
    }
}

TEST_F(MessageBox, WideCaptionAndLongHeadingWidenTheBox)
{
    const std::string caption(30, 'W');
    std::unique_ptr<sv::TMessageForm> f(sv::buildmessageform(caption, "", "Hi", 4, 4, 0, false, 512));
    // With a text as short as "Hi" the caption alone decides the width: its measured advance plus
    // 50 pixels.
    EXPECT_EQ(f->width(), QFontMetrics(f->font()).horizontalAdvance(QString::fromStdString(caption)) + 50);

    const std::string longtext(400, 'x');
    std::string words;
    // 80 times five characters gives 400, far too much for one line of 200 pixels.
    for (int i = 0; i < 80; ++i) words += "word ";
    std::unique_ptr<sv::TMessageForm> narrow(sv::buildmessageform("C", "", words, 2, 4, 0, false, 200));
    // Differs from the box above only in its 60 character heading, so extra width must come from
    // the heading.
    std::unique_ptr<sv::TMessageForm> headed(sv::buildmessageform("C", longtext.substr(0, 60), words, 2, 4, 0, false, 200));
    auto *text = headed->findChild<QLabel *>("Message2");
    // The limit of 200 applies to the text, while the heading may make the box itself wider.
    EXPECT_LE(text->width(), 200);
    EXPECT_GT(text->height(), QFontMetrics(headed->font()).height() * 2); // wrapped
    EXPECT_GT(headed->width(), narrow->width());
    // The heading must fit in the box with at least 32 pixels to spare.
    EXPECT_GE(headed->width(), headed->findChild<QLabel *>("Message1")->width() + 32);
}

// A score name of 250 bytes in a path: the box stays within the screen and
// its reason, after the path, is shown on a line of its own within it.
TEST_F(MessageBox, LongPathsAndTitlesWrapWithinTheScreen)
{
    const int screenwidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    // 246 letters and the four characters of ".svq" make a name of 250 bytes without a space, so
    // ordinary word wrapping finds no place to break it.
    const std::string path = "/home/user/scores/" + std::string(246, 'n') + ".svq";
    const std::string text = path + " could not be saved.\r\rThe name is too long.";
    // Both the 200 character caption and the limit of 2000 ask for a wide box; the screen width
    // has to hold against both.
    std::unique_ptr<sv::TMessageForm> f(
        sv::buildmessageform(std::string(200, 'W'), "File save error", text, 1, 4, 0, false, 2000));
    EXPECT_LE(f->width(), screenwidth);
    auto *label = f->findChild<QLabel *>("Message2");
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->x() + label->width(), f->width());
    const QFontMetrics fm(label->font());
    // Measures the same text wrapped at the label's width. The height of 100000 is only there so
    // that the rectangle does not limit the result.
    EXPECT_GE(label->height(), fm.boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text()).height());
    QString shown = label->text();
    shown.remove(QChar(0x200B));
    // After the break marks are removed, the text must be the original with each \r turned into a
    // line break.
    EXPECT_EQ(shown.toStdString(), path + " could not be saved.\n\nThe name is too long.");
}

// A text that wraps is shown whole, whatever width it wraps at: the label
// is as tall as its own line breaking needs, and the buttons stand below
// it, with a heading or without.
TEST_F(MessageBox, AWrappedTextIsShownWholeAboveTheButtons)
{
    // An empty heading covers the layout in which the text stands at the top.
    struct Case {
        const char *heading;
        int text;
    };
    const Case cases[] = {
        {"Folder change", sv::msgmarginreflow}, {"Stave size change", sv::msgstavesizereflow}, {"", sv::msgmarginreflow}};
    // Line breaks move with the width, so a single width could pass by luck. Steps of 3 from 200
    // to 560 give 121 widths for each case.
    for (const Case &c : cases)
        for (int32_t maxwidth = 200; maxwidth <= 560; maxwidth += 3) {
            std::unique_ptr<sv::TMessageForm> f(
                sv::buildmessageform("Scorevane", c.heading, sv::loadstr(c.text), sv::mtwarning, 4, 0, false, maxwidth));
            auto *label = f->findChild<QLabel *>("Message2");
            ASSERT_NE(label, nullptr);
            // heightForWidth is the label's own answer for its current width; a smaller height
            // would cut off the last line.
            ASSERT_GE(label->height(), label->heightForWidth(label->width())) << c.heading << " " << maxwidth;
            const QPushButton *ok = button(f.get(), "btnOK");
            ASSERT_NE(ok, nullptr);
            ASSERT_LE(label->y() + label->height(), ok->y()) << c.heading << " " << maxwidth;
        }
}

TEST_F(MessageBox, TickedOnceOnlyMessageStaysSuppressedAfterCancel)
{
    // The table of suppressed messages has to exist before a once-only message can look itself up
    // in it.
    sv::createsuppressedmessages();
    QString sentence;
    int focusindex = -1;
    whenmodal([&](QWidget *w) {
        auto *cb = w->findChild<QCheckBox *>("cb1");
        ASSERT_NE(cb, nullptr);
        sentence = w->findChild<QLabel *>("Message3")->text();
        const auto buttons = w->findChildren<QPushButton *>();
        // The focused widget is turned into its position among the button children, so the check
        // does not depend on a button's name.
        focusindex = static_cast<int>(buttons.indexOf(qobject_cast<QPushButton *>(w->focusWidget())));
        cb->click();
        button(w, "btnCancel")->click();
    });
    // The box was ticked and then cancelled. The call still returns the cancel, and the tick is
    // recorded all the same.
    EXPECT_EQ(sv::showmessageonce(7100, 4, true), sv::mrcancel);
    EXPECT_EQ(sentence, QStringLiteral("If you do not wish to see this warning box again, tick this box before closing"));
    // Counted from 0, so the focus starts on the second button.
    EXPECT_EQ(focusindex, 1);
    EXPECT_TRUE((*sv::suppressedmessages)[7100]);
    // Shown no more: no modal window appears, the answer is OK.
    EXPECT_EQ(sv::showmessageonce(7100, 4, true), sv::mrok);

    // Unticked: shown again next time.
    int shown = 0;
    // Two rounds, because only the second can show that the first left no suppression behind.
    for (int i = 0; i < 2; ++i) {
        whenmodal([&](QWidget *w) {
            ++shown;
            button(w, "btnOK")->click();
        });
        EXPECT_EQ(sv::showinfoonce(7101, 4, false), sv::mrok);
        EXPECT_FALSE(sv::messageboxticked);
    }
    // Counts the boxes that really opened; a suppressed one would also answer OK and pass the
    // check in the loop.
    EXPECT_EQ(shown, 2);
}

TEST_F(MessageBox, PlacementAtOverAndCentred)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint at;
    whenmodal([&](QWidget *w) {
        // The position is read while the box is open, before the click closes it.
        at = w->pos();
        button(w, "btnOK")->click();
    });
    // The last two arguments are the position, 30 across and 40 down.
    sv::showmessageboxat("", "", "At", 4, 4, 0, 0, false, 30, 40);
    EXPECT_EQ(at, QPoint(30, 40));

    QWidget main;
    // Only a corner of 100 by 50 pixels of this window lies on the screen, so a box centred over
    // it would fall outside and has to be moved back.
    main.setGeometry(screen.width() - 100, screen.height() - 50, 400, 300);
    sv::mainformwidget = &main;
    QRect box;
    whenmodal([&](QWidget *w) {
        box = w->frameGeometry();
        button(w, "btnOK")->click();
    });
    sv::showmessagebox("", "Over", 4, 4);
    // QRect's right edge is left + width - 1, so the last column of the screen is width - 1.
    EXPECT_EQ(box.right(), screen.width() - 1); // kept on the screen
    EXPECT_EQ(box.bottom(), screen.height() - 1);

    whenmodal([&](QWidget *w) {
        box = w->frameGeometry();
        button(w, "btnOK")->click();
    });
    sv::showinfomessage("Centred");
    // The main window is still set, yet this box is centred on the screen and not over that
    // window. One pixel is allowed for halving odd widths.
    EXPECT_LE(std::abs(box.center().x() - screen.center().x()), 1);
}

TEST_F(MessageBox, InputBoxOkAndCancel)
{
    QString title;
    whenmodal([&](QWidget *w) {
        title = w->windowTitle();
        auto *edit = w->findChild<QLineEdit *>("Edit");
        EXPECT_EQ(edit->text(), QStringLiteral("old"));
        // The old value starts out selected, so that typing replaces it.
        EXPECT_EQ(edit->selectedText(), QStringLiteral("old"));
        EXPECT_EQ(edit->maxLength(), 255);
        edit->setText(QStringLiteral("Caf\u00e9"));
        // The edit was changed first, so leaving with Escape shows that a cancelled change does
        // not reach the caller's string.
        presskey(w, Qt::Key_Escape);
    });
    std::string value = "old";
    EXPECT_FALSE(sv::askinput("", "Name?", value));
    EXPECT_EQ(value, "old");
    EXPECT_EQ(title, QStringLiteral("Scorevane 8"));

    whenmodal([&](QWidget *w) {
        w->findChild<QLineEdit *>("Edit")->setText(QStringLiteral("Caf\u00e9"));
        presskey(w, Qt::Key_Return);
    });
    EXPECT_TRUE(sv::askinput("Cap", "Name?", value));
    // The answer comes back in the single-byte encoding: U+00E9 is the one byte E9, not the two
    // bytes of UTF-8.
    EXPECT_EQ(value, "Caf\xe9");
}

TEST(MonitorTest, PrimaryMonitorByPointer)
{
    const QList<QRect> one{QRect(0, 0, 800, 600)};
    const QList<QRect> two{QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)};
    // With a single monitor the answer is true even for a point far outside it.
    EXPECT_TRUE(sv::pointeronprimarymonitor(one, QPoint(5000, 5000)));
    // The 800 by 600 monitor ends at pixel 799, 599; x = 800 already belongs to its neighbour.
    EXPECT_TRUE(sv::pointeronprimarymonitor(two, QPoint(799, 599)));
    EXPECT_FALSE(sv::pointeronprimarymonitor(two, QPoint(800, 0)));
    // The primary monitor is the one at the origin, not the first in the list: here it comes
    // second, and x = -1 lies on the other.
    const QList<QRect> leftof{QRect(-1024, 0, 1024, 768), QRect(0, 0, 800, 600)};
    EXPECT_FALSE(sv::pointeronprimarymonitor(leftof, QPoint(-1, 10)));
    EXPECT_TRUE(sv::pointeronprimarymonitor(leftof, QPoint(0, 10)));
}

} // namespace
