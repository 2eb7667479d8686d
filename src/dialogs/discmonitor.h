// The change monitor of one folder of the folder tree: it watches the folder
// (not its subfolders) and, when a change of a watched kind happens, has the
// tree list the folder again. The kinds follow the tree's filter: names of
// files (1), names of folders (2), attributes (4).
#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <string>

namespace sv {

class TShellTree;
class TShellnode;

class TDiscMonitorThread : public QObject {
    Q_OBJECT
public:
    TDiscMonitorThread(TShellTree &tree, TShellnode *node, const std::string &path);
    ~TDiscMonitorThread() override;

    // Opens the watch; failed is set when the folder cannot be watched.
    void Execute();
    void setfilter(uint32_t filter);
    uint32_t filter() const { return filter_; }
    bool failed() const { return failed_; }
    const std::string &path() const { return path_; }
    // Runs when the folder changed: re-lists the node when the change is of
    // a watched kind and the tree wants updates.
    void notifytree();
    // How many changes of any kind the folder has had.
    int changesseen() const { return changesseen_; }

private:
    struct Entry {
        bool folder;
        uint32_t attributes;
    };
    TShellTree &tree_;
    TShellnode *node_;
    std::string path_;
    uint32_t filter_;
    bool failed_ = false;
    bool watching_ = false;
    int changesseen_ = 0;
    std::map<std::string, Entry> snapshot_;
    std::map<std::string, Entry> takesnapshot() const;
    bool watchedchange(const std::map<std::string, Entry> &now) const;
};

} // namespace sv
