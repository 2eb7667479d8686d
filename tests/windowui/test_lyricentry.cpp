// Starting lyric and chord-name typing: where the caret goes, the colours
// and the underscores of a lyric syllable.
#include "windowfixture.h"

#include "model/textmeasure.h"
#include "model/toolstate.h"
#include "services/mydialoglib.h"
#include "window/commands_lyric.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QToolBar>

#include <map>
#include <string>

namespace {

using namespace sv;

// Windows here are opened by each test after its notes are in place and extents() has run.
class Lyricentry : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
    }
    // Height of one line of text in the default score font. The expected caret positions are
    // written in this unit, so they hold whatever font the machine supplies.
    static int height() { return textlineheight(scorefontfont(defaultfont)); }
};

TEST_F(Lyricentry, TheLyricCaretGoesUnderTheLowestNoteAtTheFirstNote)
{
    Tstaverecord &empty = svtest::plainstave(score, 100);
    Tstaverecord &r = stave(300);
    // The rest stands before the first note, at x 60, and must not attract the caret:
    // firstnoteafter() returns it when its last argument is false and skips to the note at 90 when
    // it is true.
    svtest::add(r, oknote, 60, r.sy + 20).note.rest = true;
    svtest::note(r, 90, -8, 3);  // y = sy + 32, the lowest
    svtest::note(r, 130, 2, 3);
    extents();
    open();
    window->setmode(emmusic);
    // The stave to start on, and the expected caret x and lowest point that the caret's height is
    // measured from.
    struct Case {
        uint16_t stave;
        int32_t x, lowest;
    };
    // Stave 1 has no notes, so its lowest point is the bottom line, sy + 16, and the caret goes to
    // x 0. Stave 2 takes the note at sy + 32.
    for (const Case c : {Case{1, 0, empty.sy + 16}, Case{2, 90, r.sy + 32}}) {
        // The previous round left the window in emtext, so each start begins from the Music mode
        // again.
        window->setmode(emmusic);
        session.currentstave = c.stave;
        session.tools.typedtext.clear();
        window->action(QStringLiteral("acLyric"))->trigger();
        ASSERT_EQ(session.editmode, emtext);
        EXPECT_TRUE(window->lyricmode);
        // The caret lies 20 plus two text lines below the lowest point. For stave 2 that makes sy
        // + 52 plus two line heights.
        EXPECT_EQ(session.tools.tetherpoint, QPoint(c.x, c.lowest + 20 + 2 * height())) << c.stave;
        EXPECT_EQ(session.tools.textposition, session.tools.tetherpoint);
    }
    EXPECT_EQ(window->ToolBarLeft->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x00));
    EXPECT_EQ(firstnoteafter(score, 2, 0, false), 60);
    EXPECT_EQ(firstnoteafter(score, 2, 0, true), 90);
    EXPECT_EQ(firstnoteafter(score, 2, 130, true), 130) << "none after: x itself";
}

// Two verses typed under soprano and alto on one stave: the second starts
// a line under the first, and its syllables stand clear of the first's.
TEST_F(Lyricentry, ASecondVerseStartsALineUnderTheFirst)
{
    Tstaverecord &r = stave(300);
    // Three places at x 90, 140 and 190, each with two notes of opposite stem direction, one per
    // voice.
    for (int i = 0; i < 3; ++i) {
        svtest::note(r, 90 + 50 * i, 2, 3).note.s = 0;
        svtest::note(r, 90 + 50 * i, -3, 3).note.s = 1;
    }
    extents();
    open();
    session.currentstave = 1;
    // sendEvent() delivers before it returns, so the session can be read right after each key
    // without running the event loop.
    auto key = [this](int k, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.get(), &release);
    };
    // Starts the lyric tool, types the syllables and leaves; the caret it began at.
    auto verse = [&](std::initializer_list<const char *> syllables) {
        window->setmode(emmusic);
        session.tools.typedtext.clear();
        window->action(QStringLiteral("acLyric"))->trigger();
        // Read before any typing, so it is where the tool began and not where the syllables left
        // it.
        const QPoint caret = session.tools.tetherpoint;
        for (const char *syllable : syllables) {
            // Setting bit 0x20 lower-cases an ASCII letter: 'L' becomes 'l', 11 past 'a', which
            // gives Key_L. The event's text keeps the original case. Only letters work with this
            // formula.
            for (const char *c = syllable; *c; ++c) key(Qt::Key_A + (*c | 0x20) - 'a', QString(QChar(*c)));
            key(Qt::Key_Space, QStringLiteral(" "));
        }
        key(Qt::Key_Return, QStringLiteral("\r"));
        return caret;
    };
    const QPoint first = verse({"Lord", "who", "made"});
    const QPoint second = verse({"Praise", "him", "all"});
    EXPECT_EQ(second.y(), first.y() + height()) << "the second verse begins on the first";
    // The syllables by their lines: two lines of three, a line apart.
    std::map<int32_t, std::string> lines;
    // Groups the syllables by their y. The map is sorted and y grows downwards, so begin() is the
    // upper verse and rbegin() the lower one.
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == okfulltext) lines[r.objects[k].y] += r.objects[k].ftext.fstr.str();
    ASSERT_EQ(lines.size(), 2u) << "the verses' syllables share a line";
    EXPECT_GE(lines.rbegin()->first, lines.begin()->first + height()) << "the verses' syllables overlap";
    // Only lengths are compared, 11 and 12 letters, so the order in which the syllables are stored
    // in the stave does not matter, while a lost letter or an added character would show.
    EXPECT_EQ(lines.begin()->second.size(), std::string("Lordwhomade").size());
    EXPECT_EQ(lines.rbegin()->second.size(), std::string("Praisehimall").size());
}

TEST_F(Lyricentry, ASecondChordNameStartsWhereTheFirstDid)
{
    Tstaverecord &r = stave(300);
    svtest::note(r, 90, 8, 3); // y = sy - 32, above the stave's top
    extents();
    open();
    window->setmode(emmusic);
    session.currentstave = 1;
    window->action(QStringLiteral("acChordmode"))->trigger();
    ASSERT_EQ(session.editmode, emtext);
    const QPoint first = session.tools.tetherpoint;
    // Measured upwards from the note at sy - 32: a gap of 20 and two line heights.
    EXPECT_EQ(first, QPoint(90, r.sy - 32 - height() - 20 - height()));
    EXPECT_TRUE(session.tools.textflags & 4) << "chord names transpose";
    // The notes change; the second start keeps the first one's place.
    r.objects[2].y = r.sy - 80;
    window->action(QStringLiteral("acChordmode"))->trigger();
    // A position worked out afresh from the moved note would lie 48 higher, as the note went from
    // sy - 32 to sy - 80.
    EXPECT_EQ(session.tools.tetherpoint, first);

    // In the Selecting mode the command only colours the tool bar.
    window->setmode(emmusic);
    window->setmode(emselecting);
    const QPoint before = session.tools.tetherpoint;
    window->action(QStringLiteral("acChordmode"))->trigger();
    EXPECT_EQ(session.editmode, emselecting);
    EXPECT_EQ(session.tools.tetherpoint, before);
}

// Up and Down move the chord-name tool's point; a chord name placed there
// makes the next start of the tool begin at that height.
TEST_F(Lyricentry, TheNextChordNameStartsWhereTheLastWasMovedTo)
{
    Tstaverecord &r = stave(300);
    svtest::note(r, 90, 0, 3);
    svtest::note(r, 150, 2, 3);
    extents();
    open();
    window->setmode(emmusic);
    session.currentstave = 1;
    window->action(QStringLiteral("acChordmode"))->trigger();
    ASSERT_EQ(session.editmode, emtext);
    const QPoint first = session.tools.tetherpoint;
    // The same press and release pair as for typing, with the text optional because the arrow keys
    // carry none.
    auto key = [this](int k, const QString &text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.get(), &release);
    };
    for (int i = 0; i < 6; ++i) key(Qt::Key_Up);
    key(Qt::Key_Down);
    // Six steps up and one down leave five, so each key press moves the point by one unit.
    ASSERT_EQ(session.tools.tetherpoint.y(), first.y() - 5);
    key(Qt::Key_C, QStringLiteral("C"));
    // Return places the name and leaves the text mode; the placed name is what the next start
    // takes its height from.
    key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_NE(session.editmode, emtext);
    window->setmode(emmusic);
    window->action(QStringLiteral("acChordmode"))->trigger();
    EXPECT_EQ(session.tools.tetherpoint.y(), first.y() - 5);
}

TEST_F(Lyricentry, AFarNoteGetsTheSyllablePaddedPastTheGap)
{
    Tstaverecord &r = stave(300);
    svtest::note(r, 100, 0, 3);
    svtest::note(r, 300, 0, 3);
    extents();
    open();
    const Font font = scorefontfont(defaultfont);
    session.tools.tetherpoint = QPoint(105, 350);
    // extendlyric() works with this global as the syllable's current width, so it is set
    // beforehand, and is checked at the end for the padded width.
    lyricwidth = musictextwidth(font, "la");
    int32_t x = 0;
    const std::string padded = extendlyric(score, session, "la", 1, x);
    // The room is the distance between the two notes, 200, and is not measured from the caret at
    // 105.
    const int32_t room = 300 - 100;
    EXPECT_GT(musictextwidth(font, padded), room);
    // Padding stops at the first underscore that passes the gap. If "la" were 12 wide and an
    // underscore 7, 26 of them would give 194 and still fit, so a 27th is added, giving 201.
    EXPECT_LE(musictextwidth(font, padded.substr(0, padded.size() - 1)), room);
    EXPECT_EQ(padded.find_first_not_of('_', 2), std::string::npos);
    // x receives the width of the underscores alone, without the two letters of the syllable.
    EXPECT_EQ(x, int32_t(padded.size() - 2) * musictextwidth(font, "_"));
    EXPECT_EQ(lyricwidth, musictextwidth(font, padded));
}

} // namespace
