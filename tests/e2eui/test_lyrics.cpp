// The real program on a virtual display: lyrics typed under the first notes
// of a copy of the example with the lyric tool are saved as syllables, a
// lone hyphen between the syllables of a word, and a syllable whose
// extender reaches the next note; the syllables stand under their notes.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <vector>

namespace {
using Lyrics = svtest::Scoretest;
} // namespace

namespace {

struct Tlyric {
    std::string text;
    int x, mel;
};

std::vector<Tlyric> lyricsof(const sv::Tstaverecord &r)
{
    std::vector<Tlyric> found;
    for (int i = 1; i <= r.nobj; ++i) {
        const sv::Tobjectrecord &o = r.objects[i];
        if (o.typ == sv::okfulltext && o.ttyp == 1)
            found.push_back({o.ftext.fstr.str(), o.x, o.ftext.fmel});
    }
    return found;
}

std::vector<int> notexs(const sv::Tstaverecord &r)
{
    std::vector<int> xs;
    for (int i = 1; i <= r.nobj; ++i)
        if (r.objects[i].typ == sv::oknote && !r.objects[i].note.rest) xs.push_back(r.objects[i].x);
    return xs;
}

TEST_F(Lyrics, SyllablesHyphensAndAnExtenderTypedUnderTheNotesAreSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/sung.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const std::vector<int> notes = notexs(*doc.score.staves[1]);
    ASSERT_GE(notes.size(), 4u);
    ASSERT_TRUE(lyricsof(*doc.score.staves[1]).empty());

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startprogram(program, d, home.path(), score));
    QImage screen;
    QPoint at;
    ASSERT_TRUE(waitforscore(program, d, home.path() + QStringLiteral("/screen.png"), page, screen, at))
        << "the score is not on the screen";

    // "Min-" under the first note, "uet" held over the second and third,
    // "la" under the fourth.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    // The caret starts low enough to reach the bass stave of this close
    // pair; Ctrl+Up lifts it between the two.
    ASSERT_TRUE(presskeys(d, {"ctrl+F9", "ctrl+Up", "ctrl+Up", "ctrl+Up", "ctrl+Up", "ctrl+Up"}));
    ASSERT_TRUE(presskeys(d, {"M", "i", "n", "minus", "u", "e", "t", "underscore", "space", "l", "a", "Return"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*sung\\.svq \\(modified\\)\\]$")))
        << "the lyrics changed nothing";
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*sung\\.svq\\]$"))) << "Ctrl+S saved nothing";
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT")) screenshot(d, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));

    if (qEnvironmentVariableIsSet("SV_KEEP_SCORE")) QFile::copy(score, qEnvironmentVariable("SV_KEEP_SCORE"));
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const std::vector<Tlyric> lyrics = lyricsof(*doc.score.staves[1]);
    ASSERT_EQ(lyrics.size(), 4u);
    const auto named = [&](const std::string &text) {
        for (const Tlyric &l : lyrics)
            if (l.text == text) return l;
        ADD_FAILURE() << "no lyric \"" << text << "\"";
        return Tlyric{};
    };
    const Tlyric min = named("Min"), hyphen = named("-"), uet = named("uet"), la = named("la");
    // Each syllable starts left of its note and ends right of it.
    EXPECT_LT(min.x, notes[0]);
    EXPECT_GT(min.x, notes[0] - 40);
    EXPECT_GT(hyphen.x, notes[0]);
    EXPECT_LT(hyphen.x, notes[1]);
    EXPECT_EQ(uet.x, notes[1] - 5) << "an extended syllable starts just left of its note";
    EXPECT_GT(uet.mel, notes[2] - uet.x) << "the extender reaches past the next note";
    EXPECT_LT(uet.mel, notes[3] - uet.x) << "and stops short of the one after";
    EXPECT_EQ(min.mel, 0);
    EXPECT_EQ(la.mel, 0);
    EXPECT_LT(la.x, notes[3]);
    EXPECT_GT(la.x, notes[2]);

    // Drawn under the notes: the saved page holds ink between the two
    // staves at each syllable where the unsung page is blank.
    const QString sung = home.path() + QStringLiteral("/sung.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, sung}), 0);
    const QImage after = QImage(sung).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(after.size(), page.size());
    const int below = doc.score.staves[1]->sy + 16, bottom = doc.score.staves[2]->sy - 16;
    const auto addedink = [&](int left, int right) {
        int added = 0;
        for (int y = below; y < bottom && y < page.height(); ++y)
            for (int x = left; x < right && x < page.width(); ++x) added += after.pixel(x, y) != page.pixel(x, y);
        return added;
    };
    for (const Tlyric &l : {min, hyphen, uet, la})
        EXPECT_GT(addedink(l.x, l.x + 12), 0) << "nothing drawn under the stave at \"" << l.text << "\"";
    EXPECT_GT(addedink(uet.x + uet.mel - 8, uet.x + uet.mel), 0) << "no extender line at its end";
}

} // namespace
