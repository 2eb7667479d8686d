// The real program on a virtual display: a tune typed into a new score from
// the keyboard, saved through the file dialog, is in the file as typed.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "model/common.h"
#include "model/stavelookups.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {
using Newscore = svtest::Scoretest;
} // namespace

namespace {

// Starts the program with no score and chooses File | New; false when any
// step failed.
bool startandchoosenew(QProcess &program, const QString &d, const QString &home)
{
    return startwithoutscore(program, programenvironment(d, home)) && waitforwindow(d, QStringLiteral("^Scorevane$")) &&
           focusframe(d) && presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("n")});
}

TEST_F(Newscore, TypedTuneIsSavedAsTyped)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString saved = home.path() + QStringLiteral("/tune.svq");

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    // No score named: the frame opens empty.
    ASSERT_TRUE(startandchoosenew(program, d, home.path()));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[NoName1"))) << "File, New opened no score";
    // Typed keys go to the new score once its page is there.
    QImage screen;
    ASSERT_TRUE(waitforpaper(program, d, home.path() + QStringLiteral("/screen.png"), screen)) << "no page shown";

    // C D E F crotchets, a barline; a minim G, a crotchet rest, a sharp and
    // the A it stands before; Enter to finish.
    ASSERT_TRUE(focusframe(d));
    ASSERT_TRUE(presskeys(d, {"Home", "c", "space", "d", "space", "e", "space", "f", "space", "slash", "space", "3", "g",
                         "space", "4", "z", "space", "s", "a", "space", "a", "space", "Return"}));

    // A new score asks for its file's name.
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane file save$"))) << "Save asked for no name";
    ASSERT_TRUE(focuswindowid(d, shownwindows(d, QStringLiteral("^Scorevane file save$")).value(0)));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), saved}));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[.*tune\\.svq\\]$"))) << "the window did not take the name";
    ASSERT_TRUE(QFileInfo::exists(saved));
    // The keys are all taken by now: X delivers them in order.
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT"))
        screenshot(d, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));

    // Saved, so Exit asks nothing.
    ASSERT_TRUE(focusframe(d));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(program.waitForFinished(20000)) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);

    ASSERT_TRUE(svtool::openscore(doc, session, saved.toStdString()));
    ASSERT_EQ(score.stavecount, 1);
    const sv::Tstaverecord &st = *score.staves[1];
    // Pitches as stave positions (0 the middle line): each letter is the
    // nearest such note to the one before, the rest's line standing for it.
    struct Expected {
        uint8_t typ;
        int p;     // note's position, or the accidental's
        uint8_t d; // 2 minim, 3 crotchet
        bool rest;
        int naccid;
    };
    const std::vector<Expected> want = {
        {sv::oknote, 1, 3, false, sv::naccidnone},  {sv::oknote, 2, 3, false, sv::naccidnone},
        {sv::oknote, 3, 3, false, sv::naccidnone},  {sv::oknote, 4, 3, false, sv::naccidnone},
        {sv::okbarline, 0, 0, false, 0},            {sv::oknote, 5, 2, false, sv::naccidnone},
        {sv::oknote, 0, 3, true, sv::naccidnone},   {sv::okaccidental, -1, 0, false, 1},
        {sv::oknote, -1, 3, false, 1},
    };
    ASSERT_EQ(st.nobj, want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        const sv::Tobjectrecord &o = st.objects[k + 1];
        const Expected &e = want[k];
        ASSERT_EQ(o.typ, e.typ) << "object " << k + 1;
        if (e.typ == sv::oknote) {
            EXPECT_EQ(o.note.p, e.p) << "object " << k + 1;
            EXPECT_EQ(o.note.d, e.d) << "object " << k + 1;
            EXPECT_EQ(o.note.rest, e.rest) << "object " << k + 1;
            EXPECT_EQ(o.note.naccid, e.naccid) << "object " << k + 1;
        } else if (e.typ == sv::okaccidental) {
            EXPECT_EQ(o.acc.ap, e.p);
            EXPECT_EQ(o.acc.atyp, e.naccid) << "a sharp";
        }
    }
    EXPECT_EQ(st.objects[9].note.nalink, 8) << "the A takes the sharp before it";
}

// A user with one template: a string quartet of four joined staves.
QString homewithquartet(QTemporaryDir &home)
{
    const QString folder = home.path() + QStringLiteral("/data/Tollanby Software/Scorevane/TEMPLATE");
    QDir().mkpath(folder);
    auto doc = std::make_unique<sv::Tdocument>();
    sv::Tsession session;
    sv::resetscore(*doc, session);
    sv::Tscore &score = doc->score;
    sv::createstavezero(score);
    const char *names[] = {"Violin I", "Violin II", "Viola", "Cello"};
    for (int i = 0; i < 4; ++i) {
        sv::Tstaverecord *st = sv::appendstave(score);
        sv::initnewstave(score, *st, 67 + 60 * i, 25, 700, 1);
        st->sname = names[i];
        st->join = i < 3;
    }
    score.scoreoptions.description = "String quartet";
    const QString path = folder + QStringLiteral("/quartet.svt");
    sv::writepreparedscorefile(score, path.toStdString(), sv::Tsavescope{0, score.stavecount, true});
    return path;
}

// Starts the program with no score and chooses File | New, which offers
// the template selection; false when any step failed.
bool newwithselection(QProcess &program, const QString &d, const QString &home)
{
    return startandchoosenew(program, d, home) && waitforwindow(d, QStringLiteral("^Scorevane Template Selection$")) &&
           focuswindow(d, QStringLiteral("^Scorevane Template Selection$"));
}

// Saves the new score under the name through the file dialog, then exits.
void saveandexit(QProcess &program, const QString &d, const QString &saved)
{
    ASSERT_TRUE(focusframe(d));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane file save$"))) << "Save asked for no name";
    ASSERT_TRUE(focuswindowid(d, shownwindows(d, QStringLiteral("^Scorevane file save$")).value(0)));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), saved}));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforfile(saved)) << "nothing saved";
    ASSERT_TRUE(waitfortitle(d, QStringLiteral("\\.svq\\]$")));
    ASSERT_TRUE(focusframe(d));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(program.waitForFinished(20000)) << "Exit did not end the program";
}

// Above the first level File | New asks the stave size first (the test above
// shows that the first level is not asked).
TEST_F(Newscore, AboveTheFirstLevelAsksTheStaveSize)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string settings = pastfirstruns(home.path());
    ASSERT_FALSE(settings.empty());
    ASSERT_TRUE(sv::platform::IniFile(settings).write("User", "Level", "2"));
    const QString saved = home.path() + QStringLiteral("/large.svq");

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startandchoosenew(program, d, home.path()));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Set Stave Size$"))) << "File, New asked no stave size";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Set Stave Size$")));
    // The largest standard size, then OK.
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+0"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[NoName1"))) << "no score after the size";
    QImage screen;
    ASSERT_TRUE(waitforpaper(program, d, home.path() + QStringLiteral("/screen.png"), screen)) << "no page shown";
    saveandexit(program, d, saved);

    ASSERT_TRUE(svtool::openscore(doc, session, saved.toStdString()));
    EXPECT_NEAR(score.stavescale, 0.36, 0.001) << "the size chosen";
}

std::vector<std::string> stavenames(const sv::Tscore &score)
{
    std::vector<std::string> names;
    for (uint32_t s = 1; s <= score.stavecount; ++s) names.push_back(score.staves[s]->sname.str());
    return names;
}

TEST_F(Newscore, FromTheWizardGivesTheStavesBuilt)
{
    QTemporaryDir home;
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    homewithquartet(home);
    const QString saved = home.path() + QStringLiteral("/built.svq");
    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(newwithselection(program, d, home.path())) << "File, New offered no template selection";

    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+w")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^System Construction Wizard$"))) << "no wizard";
    // The first stave named and given a treble clef;
    // a stave below it, named in the box the wizard asks with, a bass clef.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^System Construction Wizard$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+r"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Voice")}));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Tab"), QStringLiteral("alt+t")}));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+d")}));
    ASSERT_TRUE(waitfor([&] { return !findbox(d, QStringLiteral("^System Wizard$")).isEmpty(); }, 30000, 200));
    ASSERT_TRUE(focuswindowid(d, findbox(d, QStringLiteral("^System Wizard$"))));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Bass")}));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^System Construction Wizard$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+s"), QStringLiteral("alt+n")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[NoName1"))) << "no score window";
    QImage screen;
    ASSERT_TRUE(waitforpaper(program, d, home.path() + QStringLiteral("/screen.png"), screen)) << "no page shown";
    saveandexit(program, d, saved);

    ASSERT_TRUE(svtool::openscore(doc, session, saved.toStdString()));
    EXPECT_EQ(stavenames(score), (std::vector<std::string>{"Voice", "Bass"}));
    ASSERT_EQ(score.stavecount, 2);
    EXPECT_EQ(sv::firstclef(score, 1).clef, sv::cleftreble);
    EXPECT_EQ(sv::firstclef(score, 2).clef, sv::clefbass);
    EXPECT_TRUE(score.staves[1]->join);
    EXPECT_FALSE(score.staves[2]->join);
    EXPECT_TRUE(score.staves[1]->showbn);
}

TEST_F(Newscore, FromATemplateGivesItsStaves)
{
    QTemporaryDir home;
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    homewithquartet(home);
    const QString saved = home.path() + QStringLiteral("/quartet.svq");
    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(newwithselection(program, d, home.path())) << "File, New offered no template selection";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[NoName1"))) << "no score window";
    QImage screen;
    ASSERT_TRUE(waitforpaper(program, d, home.path() + QStringLiteral("/screen.png"), screen)) << "no page shown";
    saveandexit(program, d, saved);

    ASSERT_TRUE(svtool::openscore(doc, session, saved.toStdString()));
    EXPECT_EQ(stavenames(score), (std::vector<std::string>{"Violin I", "Violin II", "Viola", "Cello"}));
}

TEST_F(Newscore, FirstStartSetsUpTheLibrary)
{
    QTemporaryDir home;
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    const QProcessEnvironment env = programenvironment(d, home.path());
    const QString library = home.path() + QStringLiteral("/data/Tollanby Software/Quenby/Library");
    ASSERT_TRUE(QDir(library).removeRecursively());
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startwithoutscore(program, env));
    ASSERT_TRUE(answerbox(d, QStringLiteral("."), {QStringLiteral("Return")})) << "no set-up message";
    for (const char *name : {"Tablib.xml", "PercMap.xml", "Groups.lib", "Hyphen.lib"})
        EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/") + QLatin1String(name))) << name;
}

} // namespace
