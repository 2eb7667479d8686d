// The real program on a virtual display, writing into a voice-and-piano
// song from the keyboard: a barline typed on the piano's lower stave, a key
// signature chosen in the Ctrl+K dialog and a dotted chord typed note by
// note are stored as typed.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {
using Songentry = svtest::Scoretest;
} // namespace

namespace {

// The stave's objects of a kind, as the saved score holds them.
std::vector<sv::Tobjectrecord> objectsof(const sv::Tscore &score, int s, uint8_t kind)
{
    std::vector<sv::Tobjectrecord> found;
    for (int k = 1; k <= score.staves[s]->nobj; ++k)
        if (score.staves[s]->objects[k].typ == kind) found.push_back(score.staves[s]->objects[k]);
    return found;
}

// Rows not all paper in the few columns about x between the two page ys:
// below a system's first stave the screen draws barlines in silver.
int drawnrows(const QImage &screen, QPoint at, int x, int top, int bottom)
{
    int rows = 0;
    for (int y = top; y <= bottom; ++y) {
        bool any = false;
        for (int dx = -2; dx <= 2; ++dx) any = any || screen.pixel(at.x() + x + dx, at.y() + y) != qRgb(255, 255, 255);
        rows += any;
    }
    return rows;
}

// A left click on the page at page point p.
bool clickpage(const QString &d, QPoint at, QPoint p)
{
    const QPoint s = at + p;
    return xdotool(d, {"mousemove", QString::number(s.x()), QString::number(s.y())}) && xdotool(d, {"click", "1"});
}

// Answers the box titled so with the keys when it comes within a few seconds.
void answerifshown(const QString &d, const QString &pattern, const QStringList &keys)
{
    QString box;
    if (waitfor([&] { return !(box = findbox(d, pattern)).isEmpty(); }, 3000, 200)) answerbox(d, pattern, keys);
}

TEST_F(Songentry, BarlineKeySignatureAndDottedChordAreStoredAsTyped)
{
    // Staves 1-3 and 4-6 are two systems of voice, piano and left hand; the
    // piano's staves share their barlines.
    constexpr int lefthand1 = 340, voice2 = 540, lefthand2 = 730;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/song.SVQ");
    ASSERT_TRUE(copyfixture(QStringLiteral("voice-and-piano-key-change-plain.svq"), score));

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score), QString());
    const QString &d = editor.display.display();
    const QPoint at = editor.at;
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));

    // A barline typed on the left hand of system 1, where no note stands.
    constexpr int barx = 210;
    EXPECT_LT(drawnrows(editor.screen, at, barx, lefthand1 - 14, lefthand1 + 14), 10);
    ASSERT_TRUE(clickpage(d, at, QPoint(barx, lefthand1 + 6)));
    ASSERT_TRUE(presskeys(d, {"slash", "space"}));
    EXPECT_TRUE(waitfor([&] {
        return drawnrows(screenshot(d, editor.shot), at, barx, lefthand1 - 14, lefthand1 + 14) >= 25;
    })) << "no barline drawn across the left hand";

    // Ctrl+K, three flats in the dialog, OK, Space, on the voice of system 2.
    constexpr int keyx = 480;
    ASSERT_TRUE(clickpage(d, at, QPoint(keyx, voice2 + 6)));
    ASSERT_TRUE(presskeys(d, {"ctrl+k"}));
    QString dialog;
    ASSERT_TRUE(waitfor([&] { return !(dialog = findbox(d, QStringLiteral("^Key Signature$"))).isEmpty(); }))
        << "Ctrl+K showed no dialog";
    ASSERT_TRUE(focuswindowid(d, dialog));
    ASSERT_TRUE(presskeys(d, {"alt+f", "alt+3", "Return"}));
    ASSERT_TRUE(waitfor([&] { return !windowshown(d, QStringLiteral("^Key Signature$")); }));
    // A beginner is told how to complete it.
    answerifshown(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")});
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"space"}));
    // Not copied to the other staves of the system.
    answerifshown(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+n")});

    // A chord of three dotted notes on the left hand of system 2.
    constexpr int chordx = 345;
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(clickpage(d, at, QPoint(chordx, lefthand2 + 6)));
    ASSERT_TRUE(presskeys(d, {"shift+g", "period", "Return", "shift+b", "period", "Return", "shift+d", "period",
                              "space"}));

    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*song\\.SVQ\\]$"))) << "Ctrl+S saved nothing";
    QThread::msleep(500);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_EQ(doc.score.stavecount, 6);

    // The barline went to the first stave of its system, which draws it
    // through the system's staves.
    int typed = 0;
    for (const sv::Tobjectrecord &b : objectsof(doc.score, 1, sv::okbarline)) typed += std::abs(b.x - barx) <= 3;
    EXPECT_EQ(typed, 1) << "the barline is not on the first stave of its system";
    EXPECT_TRUE(objectsof(doc.score, 3, sv::okbarline).empty());
    EXPECT_EQ(objectsof(doc.score, 4, sv::okbarline).size(), 4u) << "the next system's barlines changed";

    int threeflats = 0;
    for (const sv::Tobjectrecord &k : objectsof(doc.score, 4, sv::okkeysig))
        if (std::abs(k.x - keyx) <= 3) {
            EXPECT_EQ(k.keysig.ks, -3) << "the key chosen is not the key placed";
            ++threeflats;
        }
    EXPECT_EQ(threeflats, 1);

    std::vector<sv::Tobjectrecord> chord;
    for (const sv::Tobjectrecord &n : objectsof(doc.score, 6, sv::oknote))
        if (std::abs(n.x - chordx) <= 3) chord.push_back(n);
    ASSERT_EQ(chord.size(), 3u) << "not a chord of three notes";
    for (const sv::Tobjectrecord &n : chord) EXPECT_EQ(int(n.note.dots), 1) << "the note at step " << int(n.note.p);
}

} // namespace
