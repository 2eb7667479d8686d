// The folder tree: its mask matching, paths set to folders that are not
// there, and folders made on disk appearing without the user's help.
#include "dialogs/discmonitor.h"
#include "dialogs/shelltree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace sv;

bool waituntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(Shelltree, MaskMatching)
{
    struct Case {
        const char *name, *mask;
        bool matches;
    };
    const Case cases[] = {
        {"README", "*.*", false},   // "*.*" needs a dot
        {"read.me", "*.*", true},
        {"abab", "*ab", false},     // the first place of "ab" is taken, the name is not used up
        {"axb", "a*b", true},
        {"ab", "a?", true},         // "?" takes the last character
        {"a", "a?", false},
        {"Score.SVQ", "*.svq", true}, // case is ignored
        {"score.svq", "*.SVQ", true},
        {"anything", "*", true},
        {"tune.abc", "tune.abc", true},
        {"tune.abc", "tune.ab", false},
        {"abc", "a*", true},
    };
    for (const Case &c : cases) EXPECT_EQ(matchesmask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
    EXPECT_TRUE(matchesanymask("x.mid", {"*.svq", "*.mid"}));
    EXPECT_FALSE(matchesanymask("x.png", {"*.svq", "*.mid"}));
    EXPECT_TRUE(matchesanymask("x.png", {}));
}

TEST(Shelltree, PathOfAMissingFolderSelectsItsNearestParent)
{
    QTemporaryDir dir;
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("scores/old"));
    QFile(QString::fromStdString(base + "/scores/old/tune.svq")).open(QIODevice::WriteOnly);
    EXPECT_EQ(normalisepath(base + "/scores/missing/deeper"), base + "/scores");
    EXPECT_EQ(normalisepath(base + "/scores/old/tune.svq"), base + "/scores/old");
    EXPECT_EQ(normalisepath("scores/old"), "");

    TShellTree tree;
    tree.setRootDir(base);
    tree.setpath(base + "/scores/missing/deeper");
    EXPECT_EQ(tree.getpath(), base + "/scores");
    tree.setpath(base + "/scores/old/tune.svq");
    EXPECT_EQ(tree.getpath(), base + "/scores/old");
    // A path without its root selects nothing new.
    tree.setpath("scores");
    EXPECT_EQ(tree.getpath(), base + "/scores/old");
    // Folders only: the file is not listed.
    TShellnode *old = tree.findnode(base + "/scores/old", false, true);
    ASSERT_NE(old, nullptr);
    tree.listchildren(old, true);
    EXPECT_EQ(old->childCount(), 0);
}

TEST(Shelltree, FolderMadeOnDiskAppearsWithinASecond)
{
    QTemporaryDir dir;
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("a"));
    TShellTree tree;
    tree.setRootDir(base);
    TShellnode *root = tree.rootnode();
    tree.refreshbranch(root, false);
    ASSERT_EQ(root->childCount(), 1);
    ASSERT_NE(root->monitor, nullptr);
    EXPECT_FALSE(root->monitor->failed());

    QDir(QString::fromStdString(base)).mkdir(QStringLiteral("b"));
    EXPECT_TRUE(waituntil([&] { return tree.findnode(base + "/b", false, true) != nullptr; }, 1000));

    // Without automatic updates the tree waits for the user.
    tree.UpdAutoThread = false;
    const int seen = root->monitor->changesseen();
    QDir(QString::fromStdString(base)).mkdir(QStringLiteral("c"));
    ASSERT_TRUE(waituntil([&] { return root->monitor->changesseen() > seen; }, 1000));
    EXPECT_EQ(tree.findnode(base + "/c", false, true), nullptr);
}

TEST(Shelltree, ListingFilesWidensEveryMonitor)
{
    QTemporaryDir dir;
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("a"));
    TShellTree tree;
    tree.setRootDir(base);
    tree.refreshbranch(tree.rootnode(), false);
    TShellnode *a = tree.findnode(base + "/a", false, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->monitor, nullptr); // a folder without children is watched too
    EXPECT_EQ(tree.rootnode()->monitor->filter(), 6u);
    EXPECT_EQ(a->monitor->filter(), 6u);

    // A new file is no change of folders: nothing is listed again.
    const int seen = tree.rootnode()->monitor->changesseen();
    QFile(QString::fromStdString(base + "/a.svq")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waituntil([&] { return tree.rootnode()->monitor->changesseen() > seen; }, 1000));
    EXPECT_EQ(tree.rootnode()->childCount(), 1);

    tree.setOptions(TF_FOLDERS | TF_NONFOLDERS);
    EXPECT_EQ(tree.rootnode()->monitor->filter(), 7u);
    EXPECT_EQ(a->monitor->filter(), 7u);
    EXPECT_EQ(tree.rootnode()->childCount(), 2);
    QFile(QString::fromStdString(base + "/b.svq")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(waituntil([&] { return tree.findnode(base + "/b.svq", false, true) != nullptr; }, 1000));

    tree.setFileMaskUse(true);
    tree.setFileMask(" *.mid ; ");
    EXPECT_EQ(tree.FileMask(), "*.mid");
    EXPECT_EQ(tree.findnode(base + "/b.svq", false, true), nullptr);
}

TEST(Shelltree, RenameInPlaceRenamesTheFolder)
{
    QTemporaryDir dir;
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("before"));
    TShellTree tree;
    tree.setRootDir(base);
    tree.refreshbranch(tree.rootnode(), false);
    TShellnode *node = tree.findnode(base + "/before", false, true);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->flags() & Qt::ItemIsEditable);
    node->setText(0, QStringLiteral("after"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/after")).isDir());
    EXPECT_EQ(node->path, base + "/after");
    // A name with a slash is refused and the old name shown again.
    node->setText(0, QStringLiteral("x/y"));
    EXPECT_EQ(node->text(0), QStringLiteral("after"));
}

} // namespace
