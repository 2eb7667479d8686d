// Window commands read step by step against what the user sees: the
// folder Save As opens in, redraws of systems of several staves.
#include "windowfixture.h"

#include "documents/readwrite.h"
#include "documents/savescore.h"
#include "layout/undorestore.h"
#include "model/undo.h"
#include "window/commands_score.h"
#include "services/programstate.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

namespace {

using svtest::note;

class Commandaudit : public svtest::WindowTest {
protected:
    void TearDown() override
    {
        sv::fixeddirectories = {};
        sv::filedirectory.clear();
        doc.path.clear();
        svtest::WindowTest::TearDown();
    }
};

// A score without a name is offered the fixed score folder first, else the
// last folder used while it still exists, as Open offers them.
TEST_F(Commandaudit, SaveAsOpensInTheFolderOpenWouldUse)
{
    QTemporaryDir fixed, last;
    ASSERT_TRUE(fixed.isValid() && last.isValid());
    const std::string gone = last.filePath(QStringLiteral("gone/")).toStdString();
    struct Case {
        std::string fixedfolder, lastfolder;
        bool expectfixed;
    };
    const Case cases[] = {
        {fixed.path().toStdString() + "/", last.path().toStdString() + "/", true},
        {"", last.path().toStdString() + "/", false},
        {"", gone, false},
    };
    stave(100);
    extents();
    for (const Case &c : cases) {
        sv::fixeddirectories = {};
        sv::fixeddirectories[0] = c.fixedfolder;
        sv::filedirectory = c.lastfolder;
        doc.path.clear();
        sv::TMDIChild &w = open("NoName1.SVQ");
        w.setmodified(true);
        std::string offered = "(not asked)";
        sv::scorenamedialog = [&](const std::string &, const std::string &folder) {
            offered = folder;
            return std::string();
        };
        w.acSaveExecute();
        if (c.expectfixed) EXPECT_EQ(offered, c.fixedfolder);
        else if (c.lastfolder != gone) EXPECT_EQ(offered, c.lastfolder);
        else {
            EXPECT_NE(offered, gone);
            EXPECT_TRUE(QDir(QString::fromStdString(offered)).exists()) << offered;
        }
        EXPECT_TRUE(w.modified());
    }
}

// Voice over a piano pair: merging at the end goes after the piano's lower
// stave wherever the cursor stands, also inside the system, in one step.
TEST_F(Commandaudit, MergeAtEndAppendsAfterTheLastStaveFromAnyCursorStave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    stave(100, 1, true);
    stave(160, 1, true);
    stave(220, 1);
    extents();
    score.scorepagecount = 1;
    const std::string other = dir.filePath(QStringLiteral("other.svq")).toStdString();
    sv::writepreparedscorefile(score, other, sv::Tsavescope::whole(score));
    const char *names[] = {"Voice", "Right", "Left"};
    for (uint32_t s = 1; s <= 3; ++s) score.staves[s]->sname = names[s - 1];
    sv::TMDIChild &w = open();
    doc.journal.levels = 10;
    sv::undoopen(doc.journal);
    const auto chooser = sv::askmergefile;
    sv::askmergefile = [&other] { return other; };
    QAction *item = w.action(QStringLiteral("miMergeFileatEnd"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Merge score at end of this score"));
    EXPECT_TRUE(w.menu(QStringLiteral("File1"))->actions().contains(item));
    for (uint16_t cursor : {1, 2, 3}) {
        session.currentstave = cursor;
        hooks.messages.clear();
        sv::MergeFileatEndClick(w);
        std::vector<std::string> got;
        for (uint32_t s = 1; s <= score.stavecount; ++s) got.push_back(score.staves[s]->sname.str());
        EXPECT_EQ(got, (std::vector<std::string>{"Voice", "Right", "Left", "", "", ""})) << cursor;
        ASSERT_FALSE(hooks.messages.empty()) << cursor;
        EXPECT_EQ(hooks.messages.back().text.rfind("File  merged.", 0), 0u) << hooks.messages.back().text;
        sv::undolaststep(doc, session);
        EXPECT_EQ(score.stavecount, 3u) << "one step takes the merge back";
    }
    sv::askmergefile = chooser;
}

// In text entry Ctrl+S stands for the sharp sign: it goes into the text
// and the score is saved as well, and the text typed so far stays.
TEST_F(Commandaudit, CtrlSWhileTypingAddsASharpAndSaves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    stave(100);
    extents();
    doc.path = dir.filePath(QStringLiteral("song.SVQ")).toStdString();
    sv::TMDIChild &w = open();
    w.setmode(sv::emtext);
    QApplication::processEvents();
    session.tools.typedtext = "F";
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_EQ(session.tools.typedtext, "F\x1b");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(doc.path)));
    EXPECT_FALSE(w.modified());
    EXPECT_EQ(session.editmode, sv::emtext);
    EXPECT_EQ(session.previouseditmode, sv::emmusic) << "where the text returns to";
}

// The status line tells what Save and Redraw do, from the menu as from the
// tool bar or the key.
TEST_F(Commandaudit, SaveAndRedrawSayWhatTheyDo)
{
    stave(100);
    extents();
    sv::TMDIChild &w = open();
    const std::pair<const char *, const char *> hints[] = {
        {"FileSaveItem", "Save score to disk"},
        {"acSave", "Save score to disk"},
        {"pageRedraw", "Redraw this page"},
        {"acRedraw", "Redraw this page"},
    };
    for (const auto &[name, hint] : hints) {
        QAction *a = w.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(hint)) << name;
    }
}

} // namespace
