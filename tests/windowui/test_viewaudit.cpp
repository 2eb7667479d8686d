// The score window's view and playback commands read against what the user
// sees and hears: audible feedback across staves of other transpositions,
// the tool bars, the header strip's key and button, Play with a note
// pending, the page keys and scrolling, the preview's bare outline, the
// pointer leaving the page and the MIDI keyboard's chords.
#include "../support/scoretest.h"
#include "keyfixture.h"
#include "mousesend.h"

#include "../support/scriptedhooks.h"
#include "layout/drawprep.h"
#include "model/extents.h"
#include "model/systems.h"
#include "services/messages.h"
#include "services/myini.h"
#include "services/strings.h"
#include "platform/midi.h"
#include "playback/midiout.h"
#include "window/commands_sound.h"
#include "window/commands_toolbar.h"
#include "window/commands_view.h"
#include "window/playwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <bitset>
#include <memory>
#include <vector>

namespace {

using namespace sv;
using Midimessage = std::vector<uint8_t>;

// Voice and piano: a voice stave that sounds an octave below its notes
// above a piano brace.
class Viewaudit : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;

    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        Tstaverecord &voice = svtest::plainstave(score, 100);
        voice.xpose = -12;
        voice.midiU = 54; // choir aahs
        Tstaverecord &right = svtest::plainstave(score, 200);
        Tstaverecord &left = svtest::plainstave(score, 280);
        voice.join = right.join = true;
        right.brace = true;
        left.brackdown = true;
        for (Tstaverecord *r : {&voice, &right, &left}) svtest::add(*r, okclef, 30, r->sy).clef.clef = cleftreble;
        midioutput = std::make_unique<Tmidioutput>();
        TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    }
    void TearDown() override { svtest::closemidiwindow(doc, session, w); }
    void open()
    {
        svtest::openkeywindow(owneddocument, ownedsession, w);
        w->resize(1000, 700);
        w->show();
    }
};

// A chord sounded on one stave is switched off at the keys it sounded at,
// though the cursor went on to a stave of another transposition within the
// half second.
TEST_F(Viewaudit, FeedbackNotesEndAtTheKeysTheySoundedAt)
{
    open();
    struct Case {
        uint16_t sounded, cursorafter;
        std::vector<int> heard;
    } cases[] = {
        {1, 2, {48, 52}}, // the voice an octave down, the piano at pitch
        {2, 1, {60, 64}},
        {1, 1, {48, 52}},
    };
    for (const Case &c : cases) {
        session.currentstave = c.sounded;
        platform::resetmidilog();
        std::bitset<256> keys;
        keys.set(60);
        keys.set(64);
        w->playheldnotes(c.sounded, keys, 100);
        std::vector<Midimessage> on, off;
        for (const Midimessage &m : platform::midilog())
            if ((m[0] & 0xF0) == 0x90) on.push_back({0x80, m[1], 0});
        session.currentstave = c.cursorafter;
        platform::resetmidilog();
        w->notesoff();
        for (int k : c.heard) off.push_back({0x80, uint8_t(k), 0});
        EXPECT_EQ(on, off) << "sounded on " << c.sounded;
        EXPECT_EQ(platform::midilog(), off) << "sounded on " << c.sounded << ", cursor then on " << c.cursorafter;
    }
}

// Restored buttons stay restored in the next window.
TEST_F(Viewaudit, RestoredButtonsStayInTheNextWindow)
{
    invisibletools.clear();
    open();
    const auto hide = [this](const char *name) {
        toolbarstate(*w).clickedbuttonname = name;
        acHideButExecute(*w);
    };
    const auto shown = [this](const char *name) {
        const QAction *a = toolbaritem(w->ToolBar1, QString::fromLatin1(name));
        return a && a->isVisible();
    };
    hide("tbtuplet");
    hide("tbslur");
    ASSERT_FALSE(shown("tbtuplet"));
    w->ToolBarLeft->show();
    miRestoreallbuttons1Click(*w);
    ASSERT_TRUE(shown("tbtuplet"));
    w.reset();
    open();
    for (const char *name : {"tbtuplet", "tbslur", "tbtriplets"}) EXPECT_TRUE(shown(name)) << name;
    invisibletools.clear();
}

// Alt+F3 and the tool bar's button enter the header or footer strip and
// leave it; the button is down exactly while the strip is edited.
TEST_F(Viewaudit, TheHeaderFooterKeyAndButtonEnterAndLeaveTheStrip)
{
    open();
    QAction *keyed = nullptr;
    for (QAction *a : w->findChildren<QAction *>())
        if (a->shortcut() == QKeySequence(Qt::ALT | Qt::Key_F3)) keyed = a;
    ASSERT_EQ(keyed, w->acHeadFoot);
    EXPECT_EQ(keyed->text(), QStringLiteral("&Header/Footer"));
    auto *button = w->ToolBar1->findChild<QToolButton *>(QStringLiteral("tbHeadFoot"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Edit the header and footer"));
    struct Case {
        const char *answer; // the chooser's radio button, or none for Cancel
        uint8_t mode;
    } cases[] = {{"rbheader", emhead}, {"rbfooter", emfoot}, {nullptr, emmusic}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "cancelled");
        session.currentstave = 2;
        session.cursorx = 150;
        TMDIChild::dialogrunner = [&c](QDialog &d) {
            if (!c.answer) return int(QDialog::Rejected);
            d.findChild<QRadioButton *>(QString::fromLatin1(c.answer))->setChecked(true);
            return int(QDialog::Accepted);
        };
        button->click();
        EXPECT_EQ(session.editmode, c.mode);
        EXPECT_EQ(button->isChecked(), c.mode != emmusic);
        if (c.mode == emmusic) continue;
        EXPECT_EQ(session.currentstave, 0);
        button->click();
        EXPECT_EQ(session.editmode, emmusic);
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(session.currentstave, 2);
        EXPECT_EQ(session.cursorx, 150);
    }
    // Left by another way, the button comes up too.
    TMDIChild::dialogrunner = [](QDialog &d) {
        d.findChild<QRadioButton *>(QStringLiteral("rbheader"))->setChecked(true);
        return int(QDialog::Accepted);
    };
    w->acHeadFoot->trigger();
    ASSERT_TRUE(button->isChecked());
    w->setmode(emmusic);
    EXPECT_FALSE(button->isChecked());
    TMDIChild::dialogrunner = nullptr;
}

// The editing lock and the note feedback each have a button on the main
// bar, down exactly while its command is on, and pressing it turns it.
TEST_F(Viewaudit, TheLockAndFeedbackButtonsTurnTheirCommands)
{
    open();
    struct Case {
        const char *button, *action, *hint;
    } cases[] = {{"tbEdit", "acToggleEdit", "Lock/unlock objects for editing"},
                 {"tbfeedback", "tbfeedback", "Enable/disable audio feedback of notes"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        auto *button = w->ToolBar1->findChild<QToolButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QAction *a = w->action(QString::fromLatin1(c.action));
        ASSERT_EQ(button->defaultAction(), a);
        EXPECT_TRUE(toolbaritem(w->ToolBar1, QString::fromLatin1(c.button))->isVisible());
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.hint));
        const bool before = a->isChecked();
        EXPECT_EQ(button->isChecked(), before);
        button->click();
        EXPECT_EQ(a->isChecked(), !before);
        EXPECT_EQ(button->isChecked(), !before);
        a->trigger();
        EXPECT_EQ(button->isChecked(), before);
    }
    // Its hint then says what pressing it does next.
    auto *lock = w->ToolBar1->findChild<QToolButton *>(QStringLiteral("tbEdit"));
    if (!lock->isChecked()) lock->click();
    EXPECT_TRUE(w->editingallowed());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Disable editing"));
    lock->click();
    EXPECT_FALSE(w->editingallowed());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Enable editing"));
    EXPECT_EQ(w->feedbackon(), w->action(QStringLiteral("tbfeedback"))->isChecked());
}

// Play with a note still pending drops the note, as Escape would, before
// the play window shows: what plays is what the score holds.
TEST_F(Viewaudit, PlayDropsThePendingNoteFirst)
{
    svtest::note(*score.staves[2], 120, 0, 3);
    open();
    session.currentstave = 1;
    session.cursorx = 200;
    w->enternote('G', true);
    ASSERT_TRUE(session.inserting);
    const int before = score.staves[1]->nobj;
    w->enablemenusbymode();
    w->acsound->trigger();
    EXPECT_FALSE(session.inserting);
    EXPECT_EQ(score.staves[1]->nobj, before) << "nothing written";
    ASSERT_NE(w->playform, nullptr);
    EXPECT_TRUE(w->playform->isVisible());
    w->playform->hide();
}

// Top of page and Page bottom show the page's top or bottom, not only the
// stave the cursor went to.
TEST_F(Viewaudit, PageTopAndBottomShowTheEndsOfThePage)
{
    // A fourth stave far down the page, a system of its own.
    svtest::add(svtest::plainstave(score, 1150), okclef, 30, 1150).clef.clef = cleftreble;
    open();
    w->resize(1000, 400);
    ASSERT_GT(w->MainImage->height(), w->ScrollBox1->height() + 500) << "a page taller than the view";
    bool atlimit = false;
    const auto scrolledto = [&](int dy) {
        do w->imagescroll(0, dy, atlimit);
        while (!atlimit);
        return w->MainImage->y();
    };
    const int top = scrolledto(40), bottom = scrolledto(-40);
    struct Case {
        uint16_t from;
        const char *command;
        uint16_t to;
        int y;
    } cases[] = {{4, "acPageTop", 1, top}, {1, "acPageBottom", 4, bottom}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        w->setcurrentstave(c.from, true);
        w->showeditcursor(true, true);
        ASSERT_NE(w->MainImage->y(), c.y);
        w->action(QString::fromLatin1(c.command))->trigger();
        EXPECT_EQ(session.currentstave, c.to);
        EXPECT_EQ(w->MainImage->y(), c.y);
    }
}

// The bagpipe option plays every stave in the pipes' implied key, a
// semitone up; switched off, the key goes and the transposition stays.
TEST_F(Viewaudit, BagpipeMusicSetsEveryStavesKeyAndTransposition)
{
    open();
    struct Case {
        bool on;
        int xpose, key;
    } cases[] = {{true, 1, 2}, {false, 1, 0}};
    for (const Case &c : cases) {
        setghbmusic(*w, c.on);
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            EXPECT_EQ(score.staves[s]->xpose, c.xpose) << "stave " << s << (c.on ? " on" : " off");
            EXPECT_EQ(score.staves[s]->impliedkeysig, c.key) << "stave " << s << (c.on ? " on" : " off");
        }
    }
    EXPECT_EQ(score.scoreoptions.spin, 0);
}

// Every tool bar fades from its colour to white: across a bar wider than
// tall, downwards along the side bar.
TEST_F(Viewaudit, ToolBarsFadeFromTheirColourToWhite)
{
    open();
    const auto near = [](QRgb a, QColor b) {
        return std::abs(qRed(a) - b.red()) <= 6 && std::abs(qGreen(a) - b.green()) <= 6 &&
               std::abs(qBlue(a) - b.blue()) <= 6;
    };
    const auto blend = [](QColor c, double f) {
        return QColor(int(c.red() + (255 - c.red()) * f), int(c.green() + (255 - c.green()) * f),
                      int(c.blue() + (255 - c.blue()) * f));
    };
    struct Case {
        QToolBar *bar;
        QSize size;
        double from; // where along the bar the samples start: past its buttons
    } cases[] = {{w->ToolBarempty, {400, 30}, 0.0}, {w->ToolBarLeft, {30, 800}, 0.6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bar->objectName().toStdString());
        c.bar->resize(c.size);
        const QImage image = c.bar->grab().toImage();
        const QColor colour = c.bar->palette().color(QPalette::Window);
        ASSERT_FALSE(near(colour.rgb(), Qt::white));
        const bool across = c.size.width() > c.size.height();
        const int length = across ? image.width() : image.height();
        for (const double f : {c.from, (c.from + 1) / 2, 0.995}) {
            const int at = int(f * (length - 1));
            const QRgb pixel = across ? image.pixel(at, image.height() / 2) : image.pixel(image.width() / 2, at);
            EXPECT_TRUE(near(pixel, blend(colour, f))) << f << ": " << std::hex << pixel;
        }
    }
}

// Ticking "Bare outline only" tells how to see the objects again, as
// entering the preview with it ticked does.
TEST_F(Viewaudit, BareOutlineSaysHowToSeeTheObjects)
{
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    opensettings(settings.filePath(QStringLiteral("preview.ini")).toStdString(), 1);
    struct Close {
        ~Close() { closesettings(); }
    } close;
    svtest::note(*score.staves[2], 120, 0, 3);
    open();
    w->setmode(empreview);
    ASSERT_EQ(session.editmode, empreview);
    auto *bare = w->findChild<QCheckBox *>(QStringLiteral("cbbareoutline"));
    ASSERT_NE(bare, nullptr);
    hooks.flashes.clear();
    for (const bool tick : {true, false, true}) {
        bare->click();
        ASSERT_EQ(bare->isChecked(), tick);
        EXPECT_EQ(readsettingbool("Preview", "Details", !tick), !tick);
    }
    EXPECT_EQ(hooks.flashes, (std::vector<std::string>(2, loadstr(msgdetails))));
    w->setmode(emmusic);
}

// The pointer leaving the page for the space around it takes the
// highlight off the object it rested on; back on the object, it shows again.
TEST_F(Viewaudit, LeavingThePageTakesTheHighlightOff)
{
    svtest::note(*score.staves[2], 120, 0, 3);
    // Laid out as opening a score lays it out, for the pointer to find it.
    for (uint16_t s = 1; s <= score.stavecount; ++s) updatestave(score, session, s);
    writebacklayout(score, session);
    open();
    w->setmode(emmusic);
    w->acToggleEdit->setChecked(true); // unlocked: the object under the pointer is open
    const auto highlighted = [this] {
        int n = 0;
        for (int y = 185; y < 215; ++y)
            for (int x = 105; x < 140; ++x) n += w->pageimage.canvas().pixel(x, y) == editcolour;
        return n;
    };
    Qt::MouseButtons held;
    const auto outside = [this](QPoint at) {
        ASSERT_FALSE(w->MainImage->geometry().contains(at));
        QCursor::setPos(w->ScrollBox1->mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, QPointF(at), w->ScrollBox1->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->ScrollBox1, &move);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        svtest::sendmouse(*w, held, QEvent::MouseMove, 122, 200, Qt::NoButton, Qt::NoModifier);
        ASSERT_EQ(session.focusstave, 2);
        ASSERT_GT(highlighted(), 0);
        outside(QPoint(2, 2));
        EXPECT_EQ(highlighted(), 0);
        EXPECT_EQ(w->mousedownx, -1);
    }
}

// The page and score keys: each reaches its command, which goes where it
// says on a score of two pages.
TEST_F(Viewaudit, PageAndScoreKeysGoWhereTheySay)
{
    svtest::add(svtest::plainstave(score, 100, 2), okclef, 30, 100).clef.clef = cleftreble;
    score.scorepagecount = 2;
    open();
    struct Case {
        QKeySequence key;
        const char *hint;
        int page;
        uint16_t stave;
        uint8_t mode;
    } cases[] = {
        {QKeySequence(Qt::ALT | Qt::Key_PageDown), "Go to next page", 2, 4, emmusic},
        {QKeySequence(Qt::ALT | Qt::Key_PageUp), "Go to previous page", 1, 1, emmusic},
        {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_PageDown), "Go to end", 2, 4, emmusic},
        {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_PageUp), "Go to top", 1, 1, emmusic},
        {QKeySequence(Qt::ALT | Qt::Key_F5), "Preview this page pair", 1, 1, empreview},
        {QKeySequence(Qt::ALT | Qt::Key_F5), "Preview this page pair", 1, 1, emmusic},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        w->enablemenusbymode();
        QAction *keyed = nullptr;
        for (QAction *a : w->findChildren<QAction *>())
            if (a->shortcut() == c.key && a->isEnabled()) keyed = a;
        ASSERT_NE(keyed, nullptr);
        EXPECT_EQ(keyed->statusTip().toStdString(), c.hint);
        keyed->trigger();
        EXPECT_EQ(w->shownpage, c.page);
        EXPECT_EQ(session.currentstave, c.stave);
        EXPECT_EQ(session.editmode, c.mode);
    }
}

// A chord let go on the keyboard: with the hymn button down on the piano's
// upper stave it is shared by both hands; with the tab spacing the cursor
// goes to the system's next note, not to a full-bar rest, then on by the
// keyboard spacing.
TEST_F(Viewaudit, AKeyboardChordIsWrittenAndTheCursorMovesOn)
{
    const auto notesat = [this](uint16_t s, int x) {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            n += score.staves[s]->objects[k].typ == oknote && score.staves[s]->objects[k].x == x;
        return n;
    };
    struct Case {
        bool hymn;
        int32_t spacing;
        int upper, lower; // notes written at x 200 on the piano's staves
        int32_t cursorafter;
    } cases[] = {{true, 30, 2, 2, 270}, {false, -1, 4, 0, 300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hymn ? "hymn" : "tab spacing");
        TearDown();
        SetUp();
        svtest::note(*score.staves[1], 260, 0, 3);
        Tobjectrecord &rest = svtest::note(*score.staves[3], 230, 0, score.scoreoptions.fullbarrest);
        rest.note.rest = true;
        open();
        session.editmode = emkeyboard;
        session.currentstave = 2;
        session.cursorx = 200;
        w->action(QStringLiteral("tbhymnstem"))->setChecked(c.hymn);
        w->midinotespacing = c.spacing;
        for (int key : {43, 48, 64, 67}) midiinputevent(*w, 0, 0x90, uint8_t(key), 80);
        for (int key : {43, 48, 64, 67}) midiinputevent(*w, 0, 0x80, uint8_t(key), 0);
        timeredrawTimer(*w);
        EXPECT_EQ(notesat(2, 200), c.upper);
        EXPECT_EQ(notesat(3, 200), c.lower);
        EXPECT_EQ(session.cursorx, c.cursorafter);
    }
}

} // namespace
