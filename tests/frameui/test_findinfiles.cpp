// Find Text in Files over a folder of plain and scrambled scores.
#include "frame/findinfiles.h"

#include "../support/scriptedhooks.h"
#include "documents/scramble.h"
#include "services/mydialoglib.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace sv;

class Findinfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile f(QStringLiteral(SV_FIXTURES "/texts-of-every-kind-plain.svq"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        score = f.readAll();
        ASSERT_TRUE(score.contains("\"Allegro\""));
        QDir(dir.path()).mkpath(QStringLiteral("sub/deeper"));
        write("a.SVQ", "Allegro", 0);
        write("b.svq", "allegro", 'N');
        write("sub/c.SVQ", "Presto", 'q');
        write("sub/deeper/d.Svq", "ALLEGRO", 0);
        write("notascore.txt", "Allegro", 0);
    }
    void write(const char *name, const char *title, int key)
    {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(score).replace("\"Allegro\"", QByteArray("\"") + title + "\""));
        f.close();
        if (key) scramblescorefile(path.toStdString(), key);
    }
    QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    std::unique_ptr<TFormfind2> window()
    {
        auto form = std::make_unique<TFormfind2>();
        form->setplaces({{dir.path(), dir.path() + QStringLiteral(" [test]"), true}});
        form->setlocation(dir.path());
        form->show();
        return form;
    }
    QStringList found(TFormfind2 &form) const
    {
        QStringList names;
        for (int i = 0; i < form.lbfilesfound->count(); ++i) names << form.lbfilesfound->item(i)->text();
        names.sort();
        return names;
    }
    QTemporaryDir dir;
    QByteArray score;
    svtest::Scriptedhooks hooks;
};

TEST_F(Findinfiles, FindsTheTextInPlainAndScrambledScoresWhateverTheExtensionsCase)
{
    auto form = window();
    EXPECT_EQ(form->lbsource->selectedItems().size(), 1) << "the place of the location is chosen";
    EXPECT_FALSE(form->bbFind->isEnabled());
    form->edText->setText(QStringLiteral("allegro"));
    EXPECT_TRUE(form->bbFind->isEnabled());
    hooks.answers = {mryes};
    form->bbFind->click();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "File search");
    EXPECT_EQ(hooks.messages[0].text.rfind("The program will search in " + dir.path().toStdString() +
                                               " for the text \"allegro\".\n\nNote that",
                                           0),
              0u)
        << hooks.messages[0].text;
    EXPECT_EQ(found(*form), (QStringList{path("a.SVQ"), path("b.svq"), path("sub/deeper/d.Svq")}));
    EXPECT_EQ(form->Labtotal->text(), "3");
    EXPECT_EQ(form->Labfinished->text(), "Search complete");
    EXPECT_TRUE(form->stopped());

    form->cbCase->setChecked(true);
    form->edText->setText(QStringLiteral("Allegro"));
    hooks.answers = {mryes};
    form->bbFind->click();
    EXPECT_NE(hooks.messages.back().text.find("\"Allegro\" (case sensitive)."), std::string::npos);
    EXPECT_EQ(found(*form), (QStringList{path("a.SVQ")}));
}

TEST_F(Findinfiles, TheTextTakesTwelveCharactersAndADeclinedSearchFindsNothing)
{
    auto form = window();
    form->edText->setText(QStringLiteral("1234567890abcdef"));
    EXPECT_EQ(form->edText->text(), QStringLiteral("1234567890ab"));
    form->edText->setText(QStringLiteral("Allegro"));
    hooks.answers = {mrno};
    form->bbFind->click();
    EXPECT_EQ(form->lbfilesfound->count(), 0);
    EXPECT_EQ(hooks.messages.size(), 1u);
    form->lbsource->clearSelection();
    hooks.answers = {mryes};
    form->bbFind->click();
    ASSERT_EQ(hooks.messages.size(), 3u);
    EXPECT_EQ(hooks.messages[2].text, "No matching files found.");
}

TEST_F(Findinfiles, StopEndsTheWholeWalkAndKeepsTheMatchesSoFar)
{
    auto form = window();
    form->edText->setText(QStringLiteral("allegro"));
    int examined = 0;
    form->afterfile = [&](const QString &) {
        ++examined;
        if (form->lbfilesfound->count() >= 1) form->bbStop->click();
    };
    hooks.answers = {mryes};
    form->bbFind->click();
    EXPECT_EQ(form->Labfinished->text(), "Aborted!");
    EXPECT_EQ(form->lbfilesfound->count(), 1);
    EXPECT_EQ(examined, 1) << "nothing is searched after the stop";
    EXPECT_TRUE(form->bbFind->isEnabled());
    EXPECT_FALSE(form->bbStop->isEnabled());

    // the match listed can be loaded
    EXPECT_FALSE(form->bbLoad->isEnabled());
    form->lbfilesfound->setCurrentRow(0);
    EXPECT_TRUE(form->bbLoad->isEnabled());
    const std::string chosen = form->lbfilesfound->item(0)->text().toStdString();
    form->bbLoad->click();
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(form->chosenfile, chosen);
}

} // namespace
