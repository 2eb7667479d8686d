#include "platform/files.h"

#include "platform/ascii.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::platform {

namespace {

std::string tempfolder;
pid_t tempowner = 0;
std::mutex tempmutex;

void removetempfolder()
{
    // A forked child inherits the name but not the folder.
    if (!tempfolder.empty() && getpid() == tempowner) QDir(QString::fromStdString(tempfolder)).removeRecursively();
}

bool ispseudofs(const std::string &t)
{
    static const char *pseudo[] = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
                                   "pstore", "debugfs", "tracefs", "mqueue", "hugetlbfs", "configfs",
                                   "fusectl", "bpf", "autofs", "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs",
                                   "overlay", "squashfs"};
    return std::find_if(std::begin(pseudo), std::end(pseudo), [&](const char *p) { return t == p; }) !=
           std::end(pseudo);
}

bool blockremovable(const std::string &device)
{
    // /dev/sdb1 -> /sys/class/block/sdb1/../removable or /sys/block/sdb/removable
    if (device.rfind("/dev/", 0) != 0) return false;
    const std::string name = device.substr(5);
    QFileInfo dev(QStringLiteral("/sys/class/block/") + QString::fromStdString(name));
    if (!dev.exists()) return false;
    QDir d(dev.canonicalFilePath());
    for (int up = 0; up < 2; ++up) {
        QFile f(d.filePath(QStringLiteral("removable")));
        if (f.open(QIODevice::ReadOnly)) return f.readAll().trimmed() == "1";
        d.cdUp();
    }
    return false;
}

std::string slashed(QString p)
{
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p.toStdString();
}

Drive makedrive(const QStorageInfo &s)
{
    Drive d;
    d.root = slashed(s.rootPath());
    d.label = s.name().toStdString();
    const std::string fstype = s.fileSystemType().toStdString();
    const std::string device = s.device().toStdString();
    d.type = classifydrive(fstype, device, blockremovable(device));
    d.totalbytes = s.bytesTotal();
    d.freebytes = s.bytesAvailable();
    return d;
}

std::string tempbase()
{
    std::string base = "/tmp";
    if (const char *t = std::getenv("TMPDIR"); t && *t) base = t;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

const char tempprefix[] = "scorevane-";
// Held by a run for its life, so a folder whose lock can be taken is one
// that no run uses any more.
const char templockname[] = "run.lock";
int templockfd = -1;

// The names in the open folder but "." and "..".
std::vector<std::string> foldernames(int fd)
{
    std::vector<std::string> names;
    if (DIR *d = fdopendir(dup(fd))) {
        while (const dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Empties the open folder, never following a link; true when it is empty.
bool removefoldercontents(int fd)
{
    bool empty = true;
    for (const std::string &name : foldernames(fd)) {
        if (unlinkat(fd, name.c_str(), 0) == 0) continue;
        const int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool gone = inner >= 0 && removefoldercontents(inner) && unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0;
        if (inner >= 0) close(inner);
        empty = empty && gone;
    }
    return empty;
}

// A name mkdtemp gives a run's folder.
bool isrunfoldername(std::string_view name)
{
    return name.substr(0, sizeof tempprefix - 1) == tempprefix && name.size() == sizeof tempprefix - 1 + 6;
}

// The folders that runs killed or cut off left behind: this user's folders
// of the run's name whose lock no living run holds. A folder without a lock
// may be one a run is just making, and is left.
void removeabandonedtempfolders(const std::string &base)
{
    const int basefd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (basefd < 0) return;
    for (const std::string &name : foldernames(basefd)) {
        if (!isrunfoldername(name)) continue;
        const int fd = openat(basefd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat folder {};
        if (fstat(fd, &folder) == 0 && folder.st_uid == geteuid()) {
            const int lock = openat(fd, templockname, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat held {};
            if (lock >= 0 && fstat(lock, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
                flock(lock, LOCK_EX | LOCK_NB) == 0 && removefoldercontents(fd))
                unlinkat(basefd, name.c_str(), AT_REMOVEDIR);
            if (lock >= 0) close(lock);
        }
        close(fd);
    }
    close(basefd);
}

// Takes the run's lock in its new folder. It is taken under another name
// and then named, so that the lock file, once there, is always held.
void locktempfolder(const std::string &folder)
{
    const std::string taking = folder + templockname + ".new";
    const int fd = open(taking.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX) == 0 && std::rename(taking.c_str(), (folder + templockname).c_str()) == 0) {
        templockfd = fd;
        return;
    }
    close(fd);
    unlink(taking.c_str());
}

} // namespace

// The run holds a lock in its folder while it lives; making the folder
// first removes the folders that runs which were killed left behind.
std::string runtempfolder()
{
    std::lock_guard<std::mutex> lock(tempmutex);
    if (!tempfolder.empty()) return tempfolder;
    removeabandonedtempfolders(tempbase());
    std::string pattern = tempbase() + "/" + tempprefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    chmod(pattern.c_str(), 0700);
    tempfolder = pattern + "/";
    locktempfolder(tempfolder);
    tempowner = getpid();
    std::atexit(removetempfolder);
    return tempfolder;
}

bool removedbyprogram(const std::string &folder)
{
    if (folder.empty()) return false;
    // Another run's folder goes at that run's end, so any of them counts.
    const QString base = QFileInfo(QString::fromStdString(tempbase())).canonicalFilePath();
    QString path = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    if (path.isEmpty()) path = QDir::cleanPath(QDir(QString::fromStdString(folder)).absolutePath());
    if (base.isEmpty() || !path.startsWith(base + QLatin1Char('/'))) return false;
    return isrunfoldername(path.mid(base.size() + 1).section(QLatin1Char('/'), 0, 0).toStdString());
}

std::string createuniquetempfile(const std::string &prefix)
{
    const std::string folder = runtempfolder();
    if (folder.empty()) return {};
    static std::mt19937 gen(std::random_device{}());
    unsigned start = gen() & 0xFFFF;
    for (unsigned i = 0; i < 0x10000; ++i) {
        const unsigned n = (start + i) & 0xFFFF;
        if (n == 0) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", n);
        const std::string path = folder + prefix.substr(0, 3) + hex + ".TMP";
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

bool readsmallfile(const std::string &path, int64_t largest, std::string &text, std::string &problem)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        problem = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) problem = std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) problem = "it is a folder", ok = false;
    else if (!S_ISREG(st.st_mode)) problem = "it is not a file", ok = false;
    else if (st.st_size > largest)
        problem = "it is too large (" + std::to_string(st.st_size >> 20) + " MB)", ok = false;
    if (ok) text.resize(size_t(st.st_size));
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) problem = std::strerror(errno), ok = false;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    text.resize(ok ? done : 0);
    return ok;
}

int writeall(int fd, std::string_view bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing on a regular file means no room.
        if (n == 0) return ENOSPC;
        done += size_t(n);
    }
    return 0;
}

bool replacefile(const std::string &path, std::string_view bytes, std::string &error)
{
    std::string work;
    const auto failed = [&](int code, int fd) {
        error = std::strerror(code);
        if (fd >= 0) ::close(fd);
        if (!work.empty()) ::unlink(work.c_str());
        errno = code;
        return false;
    };
    removestaleworkfiles(path);
    const int fd = openworkfile(path, work);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    if (const int code = writeall(fd, bytes)) return failed(code, fd);
    if (::fsync(fd) != 0) return failed(errno, fd);
    if (const int code = nameworkfile(path, fd, work)) return failed(code, fd);
    if (::rename(work.c_str(), path.c_str()) != 0) return failed(errno, fd);
    if (::close(fd) != 0) return failed(errno, -1);
    error.clear();
    return true;
}

std::string folderofpath(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string folderpathname(const std::string &path)
{
    const std::string folder = folderofpath(path);
    if (folder.empty()) return ".";
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

std::string linkedfile(const std::string &path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string target(real);
    std::free(real);
    return target;
}

// A work file untouched this long, and held by no write, is a leftover.
constexpr int staleworkseconds = 60;

// What follows the name in a work file's name; the process number and a
// count come after it.
constexpr char workinfix[] = ".svwork-";
// Room kept for the infix, a process number and a count of ten digits each.
constexpr size_t worksuffix = sizeof workinfix - 1 + 10 + 1 + 10;

std::string workfilestem(const std::string &filename)
{
    const size_t slash = filename.find_last_of('/');
    const std::string name = slash == std::string::npos ? filename : filename.substr(slash + 1);
    // Cut so that the work file's own name stays within the limit.
    return "." + name.substr(0, std::min<size_t>(name.size(), NAME_MAX - 1 - worksuffix)) + workinfix;
}

bool isworkfilename(const std::string &entry, const std::string &filename)
{
    const std::string stem = workfilestem(filename);
    if (entry.size() <= stem.size() || entry.compare(0, stem.size(), stem) != 0) return false;
    const std::string_view rest = std::string_view(entry).substr(stem.size());
    const size_t dash = rest.find('-');
    const auto number = [](std::string_view s) {
        return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && number(rest.substr(0, dash)) && number(rest.substr(dash + 1));
}

namespace {

// A new name for a work file of the file: its stem, this process's number
// and a count.
std::string workfilename(const std::string &filename)
{
    static std::atomic<unsigned> count{0};
    return folderofpath(filename) + workfilestem(filename) + std::to_string(::getpid()) + "-" +
           std::to_string(count++);
}

} // namespace

int createworkfile(const std::string &filename, std::string &work)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        work = workfilename(filename);
        const int fd = ::open(work.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            // Held until the rename: a write cleaning up never takes it for a leftover.
            ::flock(fd, LOCK_EX);
            return fd;
        }
        // One an ended process of the same number left.
        if (errno != EEXIST) break;
    }
    work.clear();
    return -1;
}

int openworkfile(const std::string &filename, std::string &work)
{
    work.clear();
    const int fd = ::open(folderpathname(filename).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : createworkfile(filename, work);
}

std::string workfilepath(int fd, const std::string &work)
{
    return work.empty() ? "/proc/self/fd/" + std::to_string(fd) : work;
}

int nameworkfile(const std::string &filename, int fd, std::string &work)
{
    if (!work.empty()) return 0;
    // Without the right to link by descriptor, the process's own view of it.
    const std::string self = workfilepath(fd, work);
    // Locked before it has a name: a write cleaning up never takes it for a leftover.
    ::flock(fd, LOCK_EX);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = workfilename(filename);
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
            (errno != EEXIST && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
            work = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int removestaleworkfiles(const std::string &filename)
{
    const std::string folder = folderofpath(filename);
    DIR *dir = ::opendir(folderpathname(filename).c_str());
    if (!dir) return 0;
    std::vector<std::string> candidates;
    while (const dirent *e = ::readdir(dir))
        if (isworkfilename(e->d_name, filename)) candidates.emplace_back(e->d_name);
    ::closedir(dir);
    int removed = 0;
    const time_t now = ::time(nullptr);
    for (const std::string &name : candidates) {
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info {};
        // A write that runs holds its lock; a fresh file may be one about to take it.
        const bool stale = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                           now - info.st_mtime >= staleworkseconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale && ::unlink(path.c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

Wholefile::Wholefile(const std::string &path, bool keepreadonly) : target_(linkedfile(path))
{
    struct stat info {};
    existed_ = ::stat(target_.c_str(), &info) == 0;
    if (existed_ && keepreadonly && ::access(target_.c_str(), W_OK) != 0) {
        fail(errno);
        return;
    }
    removestaleworkfiles(target_);
    fd_ = openworkfile(target_, work_);
    if (fd_ < 0) {
        fail(errno);
        return;
    }
    workpath_ = workfilepath(fd_, work_);
    mode_t mode = info.st_mode & 07777;
    if (!existed_ || !S_ISREG(info.st_mode)) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    } else {
        // Renamed over the file, the work file would be ours: it takes the
        // file's owner and group first, or the file stays as it is.
        struct stat work {};
        if (::fstat(fd_, &work) != 0 || work.st_uid != info.st_uid || work.st_gid != info.st_gid)
            if (::fchown(fd_, info.st_uid, info.st_gid) != 0) {
                fail(ownernotkept);
                return;
            }
    }
    ::fchmod(fd_, mode);
}

Wholefile::~Wholefile()
{
    if (fd_ >= 0 || !work_.empty()) fail(ECANCELED);
}

bool Wholefile::fail(int code)
{
    if (!error_) error_ = code;
    // Gone at once: a full disk gets its room back while the user reads why.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!work_.empty()) ::unlink(work_.c_str());
    work_.clear();
    workpath_.clear();
    buffer_.clear();
    return false;
}

bool Wholefile::flush()
{
    if (const int code = writeall(fd_, buffer_)) return fail(code);
    buffer_.clear();
    return true;
}

bool Wholefile::write(std::string_view bytes)
{
    if (error_) return false;
    buffer_.append(bytes);
    written_ += bytes.size();
    return buffer_.size() < (size_t(1) << 16) || flush();
}

bool Wholefile::commit()
{
    if (error_ || !flush()) return false;
    if (::fsync(fd_) != 0) return fail(errno);
    // Named and at once renamed: a write stopped between the two leaves the
    // named work file, for the next write's sweep.
    if (const int error = nameworkfile(target_, fd_, work_)) return fail(error);
    if (::rename(work_.c_str(), target_.c_str()) != 0) return fail(errno);
    work_.clear();
    workpath_.clear();
    // Flushed already: the file in its place is whole.
    ::close(fd_);
    fd_ = -1;
    // The new name itself on the disk, as the bytes are.
    const int dir = ::open(folderpathname(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

int writewholefile(const std::string &path, std::string_view bytes, bool keepreadonly)
{
    Wholefile file(path, keepreadonly);
    file.write(bytes);
    file.commit();
    return file.error();
}

bool writefileinplace(const std::string &path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = writeall(fd, bytes) == 0;
    return ::close(fd) == 0 && written;
}

int writenewfile(const std::string &path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = writeall(fd, bytes);
    if (::close(fd) != 0 && !error) error = errno;
    if (error) ::unlink(path.c_str());
    return error;
}

int64_t filesizeof(const std::string &path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

int classifydrive(const std::string &fstype, const std::string &device, bool removable)
{
    static const char *remote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "9p",
                                   "afs", "ceph", "glusterfs", "fuse.rclone", "davfs", "fuse.davfs2"};
    for (const char *r : remote)
        if (fstype == r) return drive_remote;
    if (fstype == "iso9660" || fstype == "udf") return drive_cdrom;
    if (fstype == "tmpfs" || fstype == "ramfs") return drive_ramdisk;
    if (removable) return drive_removable;
    if (device.rfind("/dev/", 0) == 0) return drive_fixed;
    return drive_unknown;
}

std::vector<Drive> mounteddrives()
{
    std::vector<QStorageInfo> all;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        if (s.isValid() && !ispseudofs(s.fileSystemType().toStdString())) all.push_back(s);
    // the root file system always stands as drive C
    const QStorageInfo root = QStorageInfo::root();
    std::erase_if(all, [&](const QStorageInfo &s) { return s.rootPath() == QStringLiteral("/"); });
    std::sort(all.begin(), all.end(), [](const QStorageInfo &a, const QStorageInfo &b) {
        return a.rootPath() < b.rootPath();
    });
    std::vector<Drive> drives;
    Drive r = makedrive(root);
    if (r.type == drive_unknown) r.type = drive_fixed;
    r.letter = 'C';
    drives.push_back(r);
    char letter = 'D';
    for (const QStorageInfo &s : all) {
        if (letter > 'Z') break;
        Drive d = makedrive(s);
        d.letter = letter++;
        drives.push_back(d);
    }
    return drives;
}

Drive drivebyletter(char letter)
{
    letter = asciiupper(letter);
    for (const Drive &d : mounteddrives())
        if (d.letter == letter) return d;
    return {};
}

Drive driveofpath(const std::string &path)
{
    QFileInfo fi(QString::fromStdString(path));
    QString p = fi.absoluteFilePath();
    while (!p.isEmpty() && !QFileInfo(p).exists()) {
        const QString up = QFileInfo(p).absolutePath();
        if (up == p) break;
        p = up;
    }
    if (p.isEmpty() || !QFileInfo(p).exists()) return {};
    const std::string mount = slashed(QStorageInfo(p).rootPath());
    for (const Drive &d : mounteddrives())
        if (d.root == mount) return d;
    return {};
}

} // namespace sv::platform
