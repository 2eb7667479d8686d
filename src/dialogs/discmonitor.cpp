// The folder change monitor. inotify (through the tree's one
// QFileSystemWatcher) tells of any change in the folder; the monitor keeps
// the folder's last listing to tell which kinds of change happened, so a
// change the filter leaves out does not re-list the node.
#include "dialogs/discmonitor.h"

#include "dialogs/shelltree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace sv {

TDiscMonitorThread::TDiscMonitorThread(TShellTree &tree, TShellnode *node, const std::string &path)
    : tree_(tree), node_(node), path_(path), filter_(tree.notifyfilter())
{
}

TDiscMonitorThread::~TDiscMonitorThread()
{
    if (watching_) tree_.watcher().removePath(QString::fromStdString(path_));
}

void TDiscMonitorThread::Execute()
{
    const QString path = QString::fromStdString(path_);
    if (!QFileInfo(path).isDir() || !tree_.watcher().addPath(path)) {
        failed_ = true;
        return;
    }
    watching_ = true;
    snapshot_ = takesnapshot();
    connect(&tree_.watcher(), &QFileSystemWatcher::directoryChanged, this, [this](const QString &changed) {
        if (changed == QString::fromStdString(path_)) notifytree();
    });
}

void TDiscMonitorThread::setfilter(uint32_t filter)
{
    if (filter == filter_) return;
    filter_ = filter;
    // The listing compared next is taken under the new filter.
    if (watching_) snapshot_ = takesnapshot();
}

std::map<std::string, TDiscMonitorThread::Entry> TDiscMonitorThread::takesnapshot() const
{
    std::map<std::string, Entry> entries;
    const QDir dir(QString::fromStdString(path_));
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        entries[info.fileName().toStdString()] = Entry{info.isDir(), uint32_t(info.permissions())};
    return entries;
}

bool TDiscMonitorThread::watchedchange(const std::map<std::string, Entry> &now) const
{
    auto names = [](const std::map<std::string, Entry> &entries, bool folders) {
        std::map<std::string, bool> out;
        for (const auto &[name, e] : entries)
            if (e.folder == folders) out[name] = true;
        return out;
    };
    if ((filter_ & 1) && names(now, false) != names(snapshot_, false)) return true;
    if ((filter_ & 2) && names(now, true) != names(snapshot_, true)) return true;
    if (filter_ & 4)
        for (const auto &[name, e] : now) {
            const auto before = snapshot_.find(name);
            if (before != snapshot_.end() && before->second.attributes != e.attributes) return true;
        }
    return false;
}

void TDiscMonitorThread::notifytree()
{
    ++changesseen_;
    const auto now = takesnapshot();
    const bool relist = watchedchange(now);
    snapshot_ = now;
    // A folder that went away keeps no watch; its node is refreshed through its parent.
    if (!QFileInfo(QString::fromStdString(path_)).isDir()) {
        watching_ = false;
        failed_ = true;
    }
    if (relist && node_ && tree_.UpdAutoThread) tree_.refreshbranch(node_, false);
}

} // namespace sv
