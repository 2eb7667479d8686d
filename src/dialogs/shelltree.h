// A folder tree over the file system: folders (and, when asked, files) are
// listed when a folder is first expanded, kept in step with the disk by one
// change monitor per listed folder, renamed in place, and the selection is
// read and set as a path.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QMenu;

namespace sv {

class TShellTree;
class TDiscMonitorThread;

enum TVisOption : uint8_t { TF_FOLDERS = 1, TF_NONFOLDERS = 2, TF_HIDDEN = 4 };
using TVisOptions = uint8_t;
enum TFileSortType { so_Name, so_Size, so_Type, so_Date };
enum TFileSortOrder { so_Ascending, so_Descending };
enum TPopupMenuMode { pmm_System, pmm_PopupMenu };

// Both lower-cased; "*" floats the next run to its first place only.
bool matchesmask(const std::string &name, const std::string &mask);
// True when the name matches one mask, or there are none.
bool matchesanymask(const std::string &name, const std::vector<std::string> &masks);
// The nearest existing folder at or above the path; "" for a relative path
// or when none exists.
std::string normalisepath(const std::string &path);

// One item of the tree: its path, whether its children were listed, and
// its change monitor.
class TShellnode : public QTreeWidgetItem {
public:
    explicit TShellnode(const std::string &path);
    ~TShellnode() override;
    std::string path;
    bool isfolder = true;
    bool listed = false;
    bool seen = false;
    bool monitorstarted = false;
    std::unique_ptr<TDiscMonitorThread> monitor;
    // Starts the folder's change monitor once; a failed start is not tried again.
    void startmonitor(TShellTree &tree);
    void stopmonitor();
    TShellnode *childnode(int i) const { return static_cast<TShellnode *>(child(i)); }
    bool operator<(const QTreeWidgetItem &other) const override;
};

class TShellTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TShellTree(QWidget *parent = nullptr);
    ~TShellTree() override;

    // The folder at the root ("/" by default).
    std::string RootDir() const { return rootdir_; }
    void setRootDir(const std::string &dir);
    TVisOptions Options() const { return options_; }
    void setOptions(TVisOptions options);
    bool UpdAutoThread = true;
    bool UpdAuto = true;
    bool UpdAutoRec = false;
    bool FileMaskUse() const { return filemaskuse_; }
    void setFileMaskUse(bool use);
    std::string FileMask() const;
    void setFileMask(const std::string &mask);
    TFileSortType FileSortType() const { return sorttype_; }
    void setFileSortType(TFileSortType type);
    TFileSortOrder FileSortOrder() const { return sortorder_; }
    void setFileSortOrder(TFileSortOrder order);
    TPopupMenuMode PopupMenuMode = pmm_System;
    QPointer<QMenu> PopupMenu;
    // Veto for files (path, var accept) and for the right-click menu.
    std::function<void(const std::string &, bool &)> OnFileAdd;
    std::function<void(TShellnode *, bool &)> OnPopupMenu;

    // The selected node's path; "" when nothing is selected.
    std::string getpath() const;
    // Selects the nearest existing folder at or above the path (the root
    // for ""); a relative path changes nothing.
    void setpath(const std::string &path);

    uint32_t notifyfilter() const { return filter_; }
    TShellnode *rootnode() const;
    // The node of an absolute path, expanding on the way when asked; with
    // exact false the deepest node reached.
    TShellnode *findnode(const std::string &path, bool expand, bool exact);
    void listchildren(TShellnode *node, bool full);
    void refreshbranch(TShellnode *node, bool recurse);
    void refreshtree();
    void rebuild(int mode);
    void pushnotifyfilter();
    bool canpopup(TShellnode *node);
    QFileSystemWatcher &watcher();

Q_SIGNALS:
    // The selection, and with it getpath(), may have changed.
    void OnChange();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::string rootdir_ = "/";
    TVisOptions options_ = TF_FOLDERS;
    bool filemaskuse_ = false;
    std::vector<std::string> masks_;
    TFileSortType sorttype_ = so_Name;
    TFileSortOrder sortorder_ = so_Ascending;
    uint32_t filter_ = 6;
    bool ready_ = false;
    bool renaming_ = false;
    QFileSystemWatcher *watcher_ = nullptr;

    bool addorupdatechild(TShellnode *parent, const std::string &path, bool isfolder);
    void setnodetext(TShellnode *node);
    void sortnodes(TShellnode *node);
    void sortall(TShellnode *node);
    QIcon nodeicon(const TShellnode &node) const;
    void expanded(QTreeWidgetItem *item);
    void edited(QTreeWidgetItem *item, int column);
    void filterfromoptions();
};

} // namespace sv
