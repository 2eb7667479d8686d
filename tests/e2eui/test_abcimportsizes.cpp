// Every tune of the example books and the ABC fixtures, imported through
// File > Import ABC with the import window's defaults and saved, comes out
// with the stave size and the texts the driver gives it: one reading of the
// book (UTF-8), one size, never a stave under 0.2 in.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"
#include "services/textcodec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <set>

namespace {
using AbcImportSizes = svtest::Scoretest;
} // namespace

namespace {

struct Tsizetune {
    std::string name;
    QByteArray text;
};

std::vector<Tsizetune> everytesttune()
{
    std::vector<Tsizetune> tunes;
    for (const char *folder : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples", SV_FIXTURES})
        for (const QString &f : QDir(folder).entryList({"*.abc"}, QDir::Files, QDir::Name)) {
            std::ifstream in((QString(folder) + "/" + f).toStdString(), std::ios::binary);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("X:", 0) == 0) tunes.push_back({f.toStdString() + " " + line, {}});
                if (!tunes.empty()) tunes.back().text += QByteArray::fromStdString(line + "\n");
            }
        }
    return tunes;
}

struct Tsavedimport {
    double stavesize = 0;
    std::vector<std::string> texts;  // UTF-8, sorted
};

// The stave size and every text of a saved score.
Tsavedimport savedimport(sv::Tdocument &doc, sv::Tsession &session, const QString &file)
{
    Tsavedimport p;
    if (!svtool::openscore(doc, session, file.toStdString())) return p;
    p.stavesize = doc.score.stavescale;
    for (int s = 1; s <= doc.score.stavecount; ++s)
        for (int k = 1; k <= doc.score.staves[s]->nobj; ++k) {
            const sv::Tobjectrecord &o = doc.score.staves[s]->objects[k];
            if (o.typ == sv::okfulltext) p.texts.push_back(sv::cp1252toutf8(o.ftext.fstr.view()));
            if (o.typ == sv::oktext) p.texts.push_back(sv::cp1252toutf8(o.text.text.view()));
        }
    std::sort(p.texts.begin(), p.texts.end());
    return p;
}

// A box the import or the opening shows on the way (notices of fields not
// read, fonts this computer lacks), answered with its default button.
bool answeranybox(const QString &d)
{
    const QString box = findbox(d, QStringLiteral("^(Scorevane|Information)$"));
    if (box.isEmpty()) return false;
    return focuswindowid(d, box) && presskeys(d, {QStringLiteral("Return")});
}

TEST_F(AbcImportSizes, TheWindowAndTheDriverGiveEveryTuneOneStaveSizeAndItsTexts)
{
    const std::vector<Tsizetune> tunes = everytesttune();
    ASSERT_GT(tunes.size(), 20u) << "the example books of abcmidi and abcm2ps are needed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    Scoresession editor;
    ASSERT_EQ(editor.startempty(home.path()), QString());
    const QString &d = editor.display.display();

    int compared = 0;
    for (size_t n = 0; n < tunes.size(); ++n) {
        const Tsizetune &t = tunes[n];
        SCOPED_TRACE(t.name);
        const QString tune = home.path() + QStringLiteral("/tune%1.abc").arg(n);
        QFile f(tune);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(t.text);
        f.close();
        const QString driven = home.path() + QStringLiteral("/driven%1.svq").arg(n);
        if (QProcess::execute(QStringLiteral(SV_SVABC), {tune, driven}) != 0) continue;  // refused by both
        const Tsavedimport bydriver = savedimport(doc, session, driven);

        ASSERT_TRUE(focusframe(d));
        ASSERT_EQ(importabcfile(d, tune), QString());
        // A tune with several titles is listed once for each: the first is the tune.
        const QString chooser = QStringLiteral("^") + QRegularExpression::escape(tune) + QStringLiteral("$");
        ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("^ABC import$")) || windowshown(d, chooser); }))
            << "neither the chooser nor the ABC window";
        if (windowshown(d, chooser)) {
            ASSERT_TRUE(focuswindow(d, chooser));
            ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
        }
        ASSERT_TRUE(waitforwindow(d, QStringLiteral("^ABC import$")));
        ASSERT_TRUE(focuswindow(d, QStringLiteral("^ABC import$")));
        ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
        // An untitled tune has no name of its own: its Save asks for one.
        const QString withscore = QStringLiteral("^Scorevane - \\[(.*\\.SVQ|NoName)\\]$");
        ASSERT_TRUE(waitfor([&] { return windowshown(d, withscore) || (answeranybox(d), false); }, 60000, 300))
            << "the tune did not open";
        QThread::msleep(300);
        while (answeranybox(d)) QThread::msleep(300);
        const QStringList shown = shownwindows(d, withscore);
        ASSERT_EQ(shown.size(), 1);
        QString converted = windowtitle(d, shown.front()).section(QStringLiteral(" - ["), 1).chopped(1);
        const bool untitled = converted == QStringLiteral("NoName");
        if (untitled) converted = home.path() + QStringLiteral("/untitled%1.svq").arg(n);
        QFile::remove(converted);
        ASSERT_TRUE(focuswindow(d, withscore));
        ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
        if (untitled) {
            ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane file save$"))) << "Save asked for no name";
            ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane file save$")));
            ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+a")}));
            ASSERT_TRUE(typetext(d, converted));
            ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
        }
        ASSERT_TRUE(waitforfile(converted)) << "Save wrote nothing";
        QThread::msleep(300);
        const Tsavedimport bywindow = savedimport(doc, session, converted);
        QFile::remove(converted);
        ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+F4")}));
        ASSERT_TRUE(waitfor([&] { return !windowshown(d, withscore); })) << "the score did not close";

        EXPECT_EQ(bywindow.stavesize, bydriver.stavesize);
        EXPECT_GE(bywindow.stavesize, 0.2);
        // A title the window's opening offers to delete as off the page
        // stays on Return, as svabc keeps it.
        EXPECT_EQ(bywindow.texts, bydriver.texts);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

} // namespace
