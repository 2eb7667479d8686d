// The folder tree. Linux has one namespace, the file system from "/": a path
// names every node, so nodes keep their path where a shell keeps item lists.
#include "dialogs/shelltree.h"

#include "dialogs/discmonitor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>

namespace sv {

namespace {

// Works byte by byte. The cast matters because tolower is undefined for negative char values,
// which the bytes of accented letters may be.
std::string lower(std::string s)
{
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string filepart(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds a slash only where one is needed: "/" and "home" give "/home", not "//home". The equality
// tests on node paths rely on this single spelling.
std::string joinpath(const std::string &folder, const std::string &name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool isfolder(const std::string &path) { return QFileInfo(QString::fromStdString(path)).isDir(); }

} // namespace

// Compares without regard to case. The mask is cut into literal runs and single wildcards, then
// walked with pos marking how much of the name is used up. For "a*.txt" against "ab.txt" the
// pieces are "a", "*" and ".txt": pos goes to 1, the star sets floating, ".txt" is found at 2 and
// pos ends at 6, the length of the name, so it matches.
bool matchesmask(const std::string &namein, const std::string &maskin)
{
    const std::string name = lower(namein), mask = lower(maskin);
    if (mask == "*") return true;
    if (mask == "*.*" && name.find('.') != std::string::npos) return true;
    if (mask.find_first_of("*?") == std::string::npos && mask == name) return true;

    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < mask.size();) {
        if (mask[i] == '*' || mask[i] == '?') {
            pieces.emplace_back(1, mask[i]);
            ++i;
        } else {
            const std::size_t end = mask.find_first_of("*?", i);
            pieces.push_back(mask.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? mask.size() : end;
        }
    }
    std::size_t pos = 0;
    // Set after a star: the next literal may then start anywhere from pos on, instead of exactly
    // at pos.
    bool floating = false;
    for (const std::string &piece : pieces) {
        if (piece == "?") {
            if (pos >= name.size()) return false;
            ++pos;
        } else if (piece == "*") {
            floating = true;
        } else if (floating) {
            // Only the first place is tried.
            const std::size_t at = name.find(piece, pos);
            if (at == std::string::npos) return false;
            pos = at + piece.size();
            floating = false;
        } else {
            if (name.compare(pos, piece.size(), piece) != 0) return false;
            pos += piece.size();
        }
    }
    // Leftover characters are allowed only when the mask ends in a star; otherwise the whole name
    // must have been used up.
    return (!pieces.empty() && pieces.back() == "*") || pos >= name.size();
}

// An empty list puts no limit on names; otherwise one matching mask is enough.
bool matchesanymask(const std::string &name, const std::vector<std::string> &masks)
{
    if (masks.empty()) return true;
    return std::any_of(masks.begin(), masks.end(), [&name](const std::string &m) { return matchesmask(name, m); });
}

// Gives the nearest existing folder at or above the path, without a trailing slash. A file
// therefore yields its folder, and a missing "/home/ann/gone/x" yields "/home/ann" if that is the
// deepest folder there. Empty and relative input gives an empty string, which callers must handle.
std::string normalisepath(const std::string &pathin)
{
    if (pathin.empty() || pathin.front() != '/') return {};
    std::string path = pathin;
    while (path.size() > 1 && !isfolder(path)) {
        if (path.back() == '/') path.pop_back();
        const auto slash = path.find_last_of('/');
        // A slash at position 0 means the parent is the root; cutting there would leave an empty
        // string.
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return isfolder(path) ? path : std::string();
}

// ---------------------------------------------------------------- nodes

TShellnode::TShellnode(const std::string &p) : path(p) {}

TShellnode::~TShellnode() { stopmonitor(); }

// Creates at most one monitor per node, so callers may repeat the call freely. The flag is set
// even for a file, which gets no monitor: monitorstarted alone does not mean that monitor is
// non-null.
void TShellnode::startmonitor(TShellTree &tree)
{
    if (monitorstarted) return;
    monitorstarted = true;
    if (!isfolder || path.empty()) return;
    monitor = std::make_unique<TDiscMonitorThread>(tree, this, path);
    monitor->Execute();
}

void TShellnode::stopmonitor() { monitor.reset(); }

bool TShellnode::operator<(const QTreeWidgetItem &otheritem) const
{
    // The static casts here and throughout the tree rely on each item being a TShellnode; adding a
    // plain QTreeWidgetItem would break them.
    const auto &other = static_cast<const TShellnode &>(otheritem);
    const auto *tree = static_cast<const TShellTree *>(treeWidget());
    const QString a = text(0), b = other.text(0);
    if (!isfolder && !other.isfolder && tree) {
        const QFileInfo fa(QString::fromStdString(path)), fb(QString::fromStdString(other.path));
        int c = 0;
        switch (tree->FileSortType()) {
        // c is negative, zero or positive as in a string compare: sizes 10 and 20 give -1, 20 and
        // 10 give 1, equal sizes 0.
        case so_Size: c = fa.size() < fb.size() ? -1 : fa.size() > fb.size(); break;
        case so_Type: c = fa.suffix().compare(fb.suffix(), Qt::CaseInsensitive); break;
        case so_Date: c = fa.lastModified() < fb.lastModified() ? -1 : fa.lastModified() > fb.lastModified(); break;
        case so_Name: break;
        }
        // Equal sizes, types or dates fall back to the name; so_Name leaves c at 0 and is decided
        // here alone.
        if (c == 0) c = a.compare(b, Qt::CaseInsensitive);
        // The descending order is applied here, because sortnodes always asks Qt for an ascending
        // sort.
        return tree->FileSortOrder() == so_Ascending ? c < 0 : c > 0;
    }
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// ---------------------------------------------------------------- the tree

TShellTree::TShellTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    watcher_ = new QFileSystemWatcher(this);
    connect(this, &QTreeWidget::itemExpanded, this, &TShellTree::expanded);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { Q_EMIT OnChange(); });
    connect(this, &QTreeWidget::itemChanged, this, &TShellTree::edited);
    // Comes after the connections, since expanding the root in rebuild lists its children through
    // the itemExpanded signal.
    rebuild(0);
}

TShellTree::~TShellTree()
{
    // Monitors go before the watcher they use.
    blockSignals(true);
    clear();
}

QFileSystemWatcher &TShellTree::watcher() { return *watcher_; }

// Null while the tree is empty, as between clear and addTopLevelItem in rebuild, so callers test
// it.
TShellnode *TShellTree::rootnode() const { return static_cast<TShellnode *>(topLevelItem(0)); }

// Throws all nodes away and starts again from rootdir_, falling back to "/" when that gives no
// folder. Mode 2 also returns to the path that was current before.
void TShellTree::rebuild(int mode)
{
    // Must be read before clear, which deletes the current item.
    const std::string kept = getpath();
    ready_ = false;
    clear();
    std::string root = normalisepath(rootdir_);
    if (root.empty()) root = "/";
    rootdir_ = root;
    auto *node = new TShellnode(root);
    node->setText(0, QString::fromStdString(root));
    node->setIcon(0, nodeicon(*node));
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    addTopLevelItem(node);
    // Has to precede setExpanded: expanded() ignores the signal while ready_ is false, and the
    // root would stay unlisted.
    ready_ = true;
    node->setExpanded(true);
    setCurrentItem(node);
    if (mode == 2 && !kept.empty()) setpath(kept);
}

void TShellTree::setRootDir(const std::string &dir)
{
    // A relative or empty dir becomes an empty string here, which rebuild turns into "/".
    const std::string root = normalisepath(dir);
    if (root == rootdir_) return;
    rootdir_ = root;
    rebuild(2);
}

void TShellTree::filterfromoptions()
{
    // Bit 4 is always set, 2 stands for folders and 1 for other files: both options give 7,
    // folders alone 6.
    const uint32_t filter = 4 | ((options_ & TF_FOLDERS) ? 2 : 0) | ((options_ & TF_NONFOLDERS) ? 1 : 0);
    if (filter != filter_) {
        filter_ = filter;
        pushnotifyfilter();
    }
}

void TShellTree::setOptions(TVisOptions options)
{
    if (options == options_) return;
    options_ = options;
    filterfromoptions();
    refreshtree();
}

void TShellTree::setFileMaskUse(bool use)
{
    if (use == filemaskuse_) return;
    filemaskuse_ = use;
    // Masks apply to files only, so a tree that shows just folders has nothing to refresh.
    if (options_ & TF_NONFOLDERS) refreshtree();
}

std::string TShellTree::FileMask() const
{
    std::string out;
    for (const std::string &m : masks_) out += (out.empty() ? "" : ";") + m;
    return out;
}

// Takes masks separated by semicolons and trims each: "*.txt; *.mid" gives two. Blank input
// becomes "*.*", which needs a dot in the name. Only semicolons leave the list empty, which
// matchesanymask accepts for any name.
void TShellTree::setFileMask(const std::string &maskin)
{
    const QString mask = QString::fromStdString(maskin).trimmed();
    masks_.clear();
    for (const QString &m : (mask.isEmpty() ? QStringLiteral("*.*") : mask).split(QLatin1Char(';')))
        if (!m.trimmed().isEmpty()) masks_.push_back(m.trimmed().toStdString());
    if ((options_ & TF_NONFOLDERS) && filemaskuse_) refreshtree();
}

void TShellTree::setFileSortType(TFileSortType type)
{
    sorttype_ = type;
    sortall(rootnode());
}

void TShellTree::setFileSortOrder(TFileSortOrder order)
{
    sortorder_ = order;
    sortall(rootnode());
}

// Goes through the nodes already built; it reads no folder for new entries.
void TShellTree::sortall(TShellnode *node)
{
    if (!node) return;
    sortnodes(node);
    for (int i = 0; i < node->childCount(); ++i) sortall(node->childnode(i));
}

// Hands the current filter to running monitors, passing over nodes that have none, such as files,
// and monitors that failed.
void TShellTree::pushnotifyfilter()
{
    std::function<void(TShellnode *)> visit = [&](TShellnode *node) {
        if (node->monitorstarted && node->monitor && !node->monitor->failed()) node->monitor->setfilter(filter_);
        for (int i = 0; i < node->childCount(); ++i) visit(node->childnode(i));
    };
    if (rootnode()) visit(rootnode());
}

QIcon TShellTree::nodeicon(const TShellnode &node) const
{
    // A link is marked as such; a folder shows itself open while selected.
    const bool link = QFileInfo(QString::fromStdString(node.path)).isSymLink();
    if (!node.isfolder) return style()->standardIcon(link ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon);
    const QIcon closed = style()->standardIcon(link ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon);
    QIcon open = style()->standardIcon(link ? QStyle::SP_DirLinkOpenIcon : QStyle::SP_DirOpenIcon);
    // A style may lack an open folder icon; the closed one then serves for both states.
    if (open.isNull()) open = closed;
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        icon.addPixmap(closed.pixmap(size), QIcon::Normal);
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    }
    return icon;
}

void TShellTree::setnodetext(TShellnode *node)
{
    // setText, setIcon and setFlags raise itemChanged, which edited() would take for a rename by
    // the user. The flag makes it ignore them, so it must be cleared only after the last of these
    // calls.
    renaming_ = true;
    // The root shows its full path, the other nodes only their last part.
    node->setText(0, QString::fromStdString(node == rootnode() ? node->path : filepart(node->path)));
    node->setIcon(0, nodeicon(*node));
    // Renaming in place needs a writable parent folder.
    const bool canrename = node != rootnode() &&
                           QFileInfo(QFileInfo(QString::fromStdString(node->path)).absolutePath()).isWritable();
    node->setFlags(canrename ? node->flags() | Qt::ItemIsEditable : node->flags() & ~Qt::ItemIsEditable);
    renaming_ = false;
}

// Makes or refreshes the node for one directory entry and returns whether it is shown. It works
// with listchildren, which clears the seen marks first and afterwards deletes the children still
// unmarked.
bool TShellTree::addorupdatechild(TShellnode *parent, const std::string &path, bool folder)
{
    TShellnode *found = nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        TShellnode *c = parent->childnode(i);
        if (!c->seen && c->path == path) {
            found = c;
            c->seen = true;
            break;
        }
    }
    bool accept = true;
    if (!folder) {
        // Folders skip both tests. For files the mask comes first, and OnFileAdd is asked only
        // about names the mask let through.
        if (filemaskuse_) accept = matchesanymask(filepart(path), masks_);
        if (accept && OnFileAdd) OnFileAdd(path, accept);
    }
    if (!accept) {
        // Taking the mark back lets listchildren delete a node that was shown before but is now
        // refused.
        if (found) found->seen = false;
        return false;
    }
    TShellnode *node = found;
    if (!node) {
        node = new TShellnode(path);
        node->isfolder = folder;
        node->seen = true;
        parent->addChild(node);
        // Called for each new child, but only the first call has an effect.
        parent->startmonitor(*this);
    }
    node->isfolder = folder;
    setnodetext(node);
    bool children = false;
    if (folder) {
        QDir::Filters f = QDir::Dirs | QDir::NoDotAndDotDot;
        if (options_ & TF_HIDDEN) f |= QDir::Hidden;
        // One subfolder is enough for the expand mark, so the iterator is asked only for a first
        // entry. A node already expanded is not checked.
        children = node->isExpanded() || QDirIterator(QString::fromStdString(path), f).hasNext();
        // Files count only when the listing would show one: a mask or the
        // veto may leave none.
        if (!children && (options_ & TF_NONFOLDERS)) {
            QDirIterator files(QString::fromStdString(path),
                               QDir::Files | ((options_ & TF_HIDDEN) ? QDir::Hidden : QDir::Filters()));
            while (!children && files.hasNext()) {
                const std::string file = files.next().toStdString();
                bool accept = !filemaskuse_ || matchesanymask(filepart(file), masks_);
                if (accept && OnFileAdd) OnFileAdd(file, accept);
                children = accept;
            }
        }
    }
    node->setChildIndicatorPolicy(children ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicator);
    if (!children) {
        // takeChildren hands over ownership, so the nodes must be deleted here. Clearing listed
        // makes the next expansion read the folder again.
        qDeleteAll(node->takeChildren());
        node->listed = false;
        node->startmonitor(*this);
    }
    return true;
}

// Brings the children of a node into line with the disk while keeping the nodes that still exist,
// and with them their expansion and monitors. A folder that is missing or unreadable is left as it
// was.
void TShellTree::listchildren(TShellnode *node, bool full)
{
    const QDir dir(QString::fromStdString(node->path));
    if (!node->isfolder || !dir.exists() || !dir.isReadable()) return;
    // Must be paired with the restore at the end, so a return added in between would leave the
    // wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDir::Filters f = QDir::NoDotAndDotDot;
    if (options_ & TF_FOLDERS) f |= QDir::Dirs;
    if (options_ & TF_NONFOLDERS) f |= QDir::Files;
    if (options_ & TF_HIDDEN) f |= QDir::Hidden;
    for (int i = 0; i < node->childCount(); ++i) node->childnode(i)->seen = false;
    // Needs no sorting by QDir, since sortnodes orders the children afterwards.
    for (const QFileInfo &info : dir.entryInfoList(f, QDir::NoSort)) {
        const bool accepted =
            addorupdatechild(node, joinpath(node->path, info.fileName().toStdString()), info.isDir());
        if (accepted && !full) break;
    }
    // Runs backwards because taking a child shifts the indexes of those after it.
    for (int i = node->childCount() - 1; i >= 0; --i)
        if (!node->childnode(i)->seen) delete node->takeChild(i);
    if (node->childCount() > 0) node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (full) node->listed = true;
    sortnodes(node);
    QApplication::restoreOverrideCursor();
}

void TShellTree::sortnodes(TShellnode *node) { node->sortChildren(0, Qt::AscendingOrder); }

// Reads the node now and, with recurse, the open branches below it. The other children are only
// marked unlisted, which puts off reading them until they are expanded.
void TShellTree::refreshbranch(TShellnode *node, bool recurse)
{
    listchildren(node, true);
    for (int i = 0; i < node->childCount(); ++i) {
        TShellnode *c = node->childnode(i);
        if (recurse && c->childCount() > 0 && c->isExpanded()) refreshbranch(c, true);
        else c->listed = false;
    }
}

void TShellTree::refreshtree()
{
    if (!rootnode()) return;
    // Holds back repainting until the whole pass is done.
    setUpdatesEnabled(false);
    refreshbranch(rootnode(), true);
    setUpdatesEnabled(true);
}

void TShellTree::expanded(QTreeWidgetItem *item)
{
    if (!ready_) return;
    auto *node = static_cast<TShellnode *>(item);
    // A folder is normally read on its first expansion and again once its listed mark is cleared;
    // UpdAuto reads it each time.
    if (UpdAuto || !node->listed) refreshbranch(node, UpdAutoRec);
}

// Walks down from the root one path part at a time. With expand it lists and opens folders on the
// way; without it the walk stops at the first unlisted one. When the walk cannot go on, exact
// gives null, otherwise the deepest node reached is returned.
TShellnode *TShellTree::findnode(const std::string &path, bool expand, bool exact)
{
    TShellnode *node = rootnode();
    if (!node) return nullptr;
    if (path == node->path) return node;
    // The added slash keeps a root of "/home" from claiming "/homework"; a root of "/" already
    // ends in one.
    const std::string prefix = node->path == "/" ? "/" : node->path + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return exact ? nullptr : node;
    const QStringList parts = QString::fromStdString(path.substr(prefix.size())).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (!node->listed) {
            if (!expand) return exact ? nullptr : node;
            listchildren(node, true);
        }
        // Expanding may list the folder again and delete children, so the next node is looked up
        // only after this.
        if (expand && !node->isExpanded()) node->setExpanded(true);
        TShellnode *next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i)
            if (filepart(node->childnode(i)->path) == part.toStdString()) next = node->childnode(i);
        if (!next) return exact ? nullptr : node;
        node = next;
    }
    return node;
}

std::string TShellTree::getpath() const
{
    const auto *node = static_cast<const TShellnode *>(currentItem());
    return node ? node->path : std::string();
}

// Selects and opens the folder for a path, or the nearest one above it that exists. An empty path
// selects the root, a relative one is ignored, and one outside the root folder also ends at the
// root.
void TShellTree::setpath(const std::string &pathin)
{
    if (!pathin.empty() && pathin.front() != '/') return;
    const std::string path = normalisepath(pathin);
    if (path.empty()) {
        if (rootnode()) setCurrentItem(rootnode());
        return;
    }
    if (path == getpath()) return;
    if (TShellnode *node = findnode(path, true, false)) {
        node->setExpanded(true);
        setCurrentItem(node);
        scrollToItem(node);
    }
}

// A click beside the items gives a null node and no menu; otherwise the menu is allowed unless
// OnPopupMenu refuses.
bool TShellTree::canpopup(TShellnode *node)
{
    if (!node) return false;
    bool allow = true;
    if (OnPopupMenu) OnPopupMenu(node, allow);
    return allow;
}

void TShellTree::contextMenuEvent(QContextMenuEvent *event)
{
    TShellnode *node = nullptr;
    QPoint at = event->globalPos();
    // The menu key has no item under the pointer, so the current item is used and the menu opens
    // at its centre.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        node = static_cast<TShellnode *>(currentItem());
        if (node) at = viewport()->mapToGlobal(visualItemRect(node).center());
    } else {
        node = static_cast<TShellnode *>(itemAt(event->pos()));
    }
    if (!canpopup(node)) return;
    QTreeWidgetItem *before = currentItem();
    setCurrentItem(node);
    if (PopupMenuMode == pmm_PopupMenu && PopupMenu) PopupMenu->exec(at);
    if (before) setCurrentItem(before);
}

void TShellTree::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // Exactly one wheel notch, 120 units, scrolls a page; other amounts, such as the small steps
    // of a touchpad, scroll as usual.
    if (delta == -120) verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (delta == 120) verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    else QTreeWidget::wheelEvent(event);
}

void TShellTree::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    // Catches up with changes made while the tree was hidden; a root not yet listed is left to its
    // expansion.
    if (ready_ && rootnode() && rootnode()->listed) refreshtree();
}

// Carries an edit in place through to the disk. The rename is tried first, and the node changes
// only if it succeeds.
void TShellTree::edited(QTreeWidgetItem *item, int column)
{
    if (renaming_ || column != 0) return;
    auto *node = static_cast<TShellnode *>(item);
    const QString name = item->text(0).trimmed();
    if (name == QString::fromStdString(filepart(node->path))) return;
    const QFileInfo old(QString::fromStdString(node->path));
    const QString target = old.absolutePath() + QLatin1Char('/') + name;
    // A slash would move the entry to another folder instead of renaming it. On refusal or failure
    // setnodetext puts the old name back.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !QDir().rename(old.absoluteFilePath(), target)) {
        setnodetext(node);
        return;
    }
    node->stopmonitor();
    // The old monitor was made for the old path; without this reset startmonitor would never make
    // another.
    node->monitorstarted = false;
    node->path = target.toStdString();
    // The children's paths still contain the old folder name, so they are dropped and read anew:
    // at once if the node is open, otherwise when it is next expanded.
    qDeleteAll(node->takeChildren());
    node->listed = false;
    setnodetext(node);
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (node->isExpanded()) refreshbranch(node, false);
    // The new name may belong at another place among its siblings.
    if (auto *parent = static_cast<TShellnode *>(node->parent())) sortnodes(parent);
    Q_EMIT OnChange();
}

} // namespace sv
