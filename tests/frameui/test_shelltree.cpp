// The folder tree: its mask matching, paths set to folders that are not
// there, and folders made on disk appearing without the user's help.
#include "dialogs/discmonitor.h"
#include "dialogs/shelltree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace sv;

// Runs the event loop until the condition holds, so that monitor notices can reach the tree while
// the test waits. The condition is tested before the clock: one that already holds returns true
// without handling any event, and a timeout is reported only after a last failed test. The limit
// is looked at between rounds of events, so a slow handler can overrun it.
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
    // One fitting mask in the list is enough, and an empty list lets every name through.
    EXPECT_TRUE(matchesanymask("x.mid", {"*.svq", "*.mid"}));
    EXPECT_FALSE(matchesanymask("x.png", {"*.svq", "*.mid"}));
    EXPECT_TRUE(matchesanymask("x.png", {}));
}

TEST(Shelltree, PathOfAMissingFolderSelectsItsNearestParent)
{
    QTemporaryDir dir;
    // The tests compare paths as plain strings. The temporary folder may be reached through a
    // link, so its canonical form is taken to match the paths the tree reports.
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("scores/old"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(QString::fromStdString(base + "/scores/old/tune.svq")).open(QIODevice::WriteOnly);
    // Missing parts are dropped from the end until a folder exists: "deeper" and "missing" go,
    // "scores" stays. A path to a file gives the folder holding it, and a path without a root
    // gives an empty string.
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
    // The folder holds tune.svq on disk, so a count of zero after this listing shows that the file
    // was left out and not merely unread.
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
    // No refresh is called here: the node for "b" can only come from the monitor's notice, handled
    // while waituntil runs the event loop.
    EXPECT_TRUE(waituntil([&] { return tree.findnode(base + "/b", false, true) != nullptr; }, 1000));

    // Without automatic updates the tree waits for the user.
    tree.UpdAutoThread = false;
    // The count is read before the folder is made; read afterwards, it might already include the
    // change and the wait below would time out.
    const int seen = root->monitor->changesseen();
    QDir(QString::fromStdString(base)).mkdir(QStringLiteral("c"));
    // Waiting until the monitor has seen the change gives the next check its meaning: "c" is
    // absent because the tree held back, not because the notice had yet to arrive.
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
    // The filter is 6 on the root and on "a" while only folders are listed, and becomes 7 on both
    // once TF_NONFOLDERS is set below.
    EXPECT_EQ(tree.rootnode()->monitor->filter(), 6u);
    EXPECT_EQ(a->monitor->filter(), 6u);

    // A new file is no change of folders: nothing is listed again.
    const int seen = tree.rootnode()->monitor->changesseen();
    QFile(QString::fromStdString(base + "/a.svq")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waituntil([&] { return tree.rootnode()->monitor->changesseen() > seen; }, 1000));
    // The monitor has counted the new file, yet the root still has "a" as its one child.
    EXPECT_EQ(tree.rootnode()->childCount(), 1);

    tree.setOptions(TF_FOLDERS | TF_NONFOLDERS);
    EXPECT_EQ(tree.rootnode()->monitor->filter(), 7u);
    EXPECT_EQ(a->monitor->filter(), 7u);
    // setOptions lists the root again by itself, with no refresh or event loop in between: the two
    // children are the folder "a" and the file a.svq.
    EXPECT_EQ(tree.rootnode()->childCount(), 2);
    QFile(QString::fromStdString(base + "/b.svq")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(waituntil([&] { return tree.findnode(base + "/b.svq", false, true) != nullptr; }, 1000));

    tree.setFileMaskUse(true);
    // Blanks and the empty part after the semicolon are dropped, so " *.mid ; " is kept as
    // "*.mid". The new mask takes effect at once, and b.svq loses its node.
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
    // Setting the text of column 0 is itself the rename: the folder on disk and the node's path
    // have both changed by the time the call returns, and the same node stays in use.
    node->setText(0, QStringLiteral("after"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/after")).isDir());
    EXPECT_EQ(node->path, base + "/after");
    // A name with a slash is refused and the old name shown again.
    node->setText(0, QStringLiteral("x/y"));
    EXPECT_EQ(node->text(0), QStringLiteral("after"));
}

// Gives the names in the order the tree holds them, so comparing the result with a list checks the
// sorting as well as the contents.
std::vector<std::string> childnames(TShellnode *node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->childCount(); ++i) names.push_back(node->child(i)->text(0).toStdString());
    return names;
}

// Makes a file of exactly n bytes, for tests that sort by size. It returns void because a fatal
// gtest assertion needs that; a failed open leaves this helper only, and the calling test goes on.
void writebytes(const std::string &path, int n)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(n, 'x'));
}

// A new sort column or order reaches the files of every folder, not only
// the root's.
TEST(Shelltree, SortingReordersFilesInEveryFolder)
{
    QTemporaryDir dir;
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("sub"));
    // The sizes 3, 1 and 2 make the order by size b, c, a, which differs from the order by name in
    // both directions.
    writebytes(base + "/sub/a.svq", 3);
    writebytes(base + "/sub/b.svq", 1);
    writebytes(base + "/sub/c.svq", 2);
    TShellTree tree;
    tree.setRootDir(base);
    tree.setOptions(TF_FOLDERS | TF_NONFOLDERS);
    tree.refreshbranch(tree.rootnode(), false);
    TShellnode *sub = tree.findnode(base + "/sub", false, true);
    ASSERT_NE(sub, nullptr);
    // Expanding the node lists its files, first by name in ascending order.
    sub->setExpanded(true);
    EXPECT_EQ(childnames(sub), (std::vector<std::string>{"a.svq", "b.svq", "c.svq"}));
    struct Case {
        TFileSortType type;
        TFileSortOrder order;
        std::vector<std::string> names;
    } cases[] = {{so_Size, so_Ascending, {"b.svq", "c.svq", "a.svq"}},
                 {so_Size, so_Descending, {"a.svq", "c.svq", "b.svq"}},
                 {so_Name, so_Descending, {"c.svq", "b.svq", "a.svq"}}};
    // The cases build on each other in one tree: the second changes only the order and the third
    // only the column, so each setter is seen to take effect alone. The node "sub" is kept
    // throughout.
    for (const Case &c : cases) {
        tree.setFileSortType(c.type);
        tree.setFileSortOrder(c.order);
        EXPECT_EQ(childnames(sub), c.names) << c.type << " " << c.order;
    }
}

// Refreshing a folder without going deeper leaves its children to be
// listed again when next expanded, open or not.
TEST(Shelltree, RefreshLeavesChildrenToBeListedAgain)
{
    QTemporaryDir dir;
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("a/x"));
    TShellTree tree;
    // With both kinds of automatic update off, only the explicit refresh and expansion below can
    // change the nodes.
    tree.UpdAuto = false;
    tree.UpdAutoThread = false;
    tree.setRootDir(base);
    tree.refreshbranch(tree.rootnode(), false);
    TShellnode *a = tree.findnode(base + "/a", false, true);
    ASSERT_NE(a, nullptr);
    a->setExpanded(true);
    ASSERT_TRUE(a->listed);
    ASSERT_EQ(a->childCount(), 1);
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("a/y"));
    // The refresh stops at the root's children: "a" keeps its node but loses its listed mark, so
    // "a/y" is picked up at the next expansion.
    tree.refreshbranch(tree.rootnode(), false);
    EXPECT_FALSE(a->listed);
    // Qt ignores a request to expand an item that is already open, so the node is closed first to
    // make the second call list it again.
    a->setExpanded(false);
    a->setExpanded(true);
    EXPECT_EQ(a->childCount(), 2);
}

// With files listed, a folder is marked as having children only when its
// listing would show one: the masks and the veto count.
TEST(Shelltree, AFolderOfFilesNotShownCannotBeExpanded)
{
    // The mask is "*.svq" throughout. With it in use a.txt is hidden and b.svq shown, the veto
    // hides b.svq as well, and with the mask off a.txt counts again.
    struct Case {
        const char *file;
        bool maskuse, veto, expandable;
    } cases[] = {{"a.txt", true, false, false},
                 {"b.svq", true, false, true},
                 {"b.svq", true, true, false},
                 {"a.txt", false, false, true}};
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const std::string base = QDir(dir.path()).canonicalPath().toStdString();
        QDir(QString::fromStdString(base)).mkpath(QStringLiteral("x"));
        writebytes(base + "/x/" + c.file, 1);
        TShellTree tree;
        tree.setRootDir(base);
        tree.setFileMask("*.svq");
        tree.setFileMaskUse(c.maskuse);
        // The handler refuses each file by clearing accept. It is set before the options and the
        // refresh, so that it already applies when the files are looked at.
        if (c.veto) tree.OnFileAdd = [](const std::string &, bool &accept) { accept = false; };
        tree.setOptions(TF_FOLDERS | TF_NONFOLDERS);
        tree.refreshbranch(tree.rootnode(), false);
        TShellnode *x = tree.findnode(base + "/x", false, true);
        ASSERT_NE(x, nullptr) << c.file;
        // The folder is never expanded here, so its indicator has to be worked out from the files
        // on disk while its parent is listed.
        EXPECT_EQ(x->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, c.expandable)
            << c.file << " mask " << c.maskuse << " veto " << c.veto;
    }
}

// A folder shows the folder icon, and the open folder while selected; a
// link to a folder shows the link icons.
TEST(Shelltree, FolderAndLinkIcons)
{
    QTemporaryDir dir;
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    QDir(QString::fromStdString(base)).mkpath(QStringLiteral("real"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(base + "/real"), QString::fromStdString(base + "/linked")));
    TShellTree tree;
    tree.setRootDir(base);
    tree.refreshbranch(tree.rootnode(), false);
    // Icons cannot be compared directly, so both sides are drawn at 16 pixels and compared as
    // images.
    auto image = [&](QStyle::StandardPixmap which) { return tree.style()->standardIcon(which).pixmap(16).toImage(); };
    // A style may have no icon for an open link; the ordinary link icon is then expected in the
    // selected state too.
    struct Case {
        const char *name;
        QStyle::StandardPixmap closed, open;
    } cases[] = {{"real", QStyle::SP_DirIcon, QStyle::SP_DirOpenIcon},
                 {"linked", QStyle::SP_DirLinkIcon,
                  tree.style()->standardIcon(QStyle::SP_DirLinkOpenIcon).isNull() ? QStyle::SP_DirLinkIcon
                                                                                  : QStyle::SP_DirLinkOpenIcon}};
    for (const Case &c : cases) {
        TShellnode *node = tree.findnode(base + "/" + c.name, false, true);
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(node->icon(0).pixmap(16, QIcon::Normal).toImage(), image(c.closed)) << c.name;
        EXPECT_EQ(node->icon(0).pixmap(16, QIcon::Selected).toImage(), image(c.open)) << c.name;
    }
    // If the style drew these icons alike, the comparisons above would pass whichever one the node
    // used.
    ASSERT_NE(image(QStyle::SP_DirIcon), image(QStyle::SP_DirOpenIcon));
    ASSERT_NE(image(QStyle::SP_DirIcon), image(QStyle::SP_DirLinkIcon));
}

// One notch of the wheel turns a page; other deltas scroll as usual.
TEST(Shelltree, OneWheelNotchTurnsAPage)
{
    QTemporaryDir dir;
    const std::string base = QDir(dir.path()).canonicalPath().toStdString();
    // Sixty folders, f00 to f59, give far more rows than a window 150 pixels high can show.
    for (int i = 0; i < 60; ++i) QDir(QString::fromStdString(base)).mkpath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
    TShellTree tree;
    tree.setRootDir(base);
    tree.resize(200, 150);
    tree.show();
    tree.refreshbranch(tree.rootnode(), false);
    tree.rootnode()->setExpanded(true);
    // Pending layout work has to be done before the scroll bar is read, or its range and page step
    // may be out of date.
    QCoreApplication::processEvents();
    QScrollBar *bar = tree.verticalScrollBar();
    // With more than three pages of range, a page down from the top and a page up from the second
    // page both end inside the range, so neither move is cut short.
    ASSERT_GT(bar->maximum(), 3 * bar->pageStep());
    // Qt reports one notch as 120. A negative delta scrolls down and raises the bar's value: -120
    // goes from 0 to one page step, and 120 from two page steps back to one.
    struct Case {
        int delta, start, moved;
    } cases[] = {{-120, 0, bar->pageStep()}, {120, 2 * bar->pageStep(), -bar->pageStep()}};
    for (const Case &c : cases) {
        bar->setValue(c.start);
        const QPointF at(10, 10);
        QWheelEvent wheel(at, tree.viewport()->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event goes to the viewport, where a scroll area receives its wheel events, and is
        // handled before sendEvent returns, so the bar can be read at once.
        QApplication::sendEvent(tree.viewport(), &wheel);
        EXPECT_EQ(bar->value() - c.start, c.moved) << c.delta;
    }
}

} // namespace
