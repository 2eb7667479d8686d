// A folder no one may write in while the guard lives: its mode without write
// bits and, for root (whom modes do not stop), the immutable attribute.
#pragma once

#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace svtest {

class Readonlyfolder {
public:
    explicit Readonlyfolder(std::string path) : path_(std::move(path))
    {
        struct stat info {};
        if (::stat(path_.c_str(), &info) != 0) return;
        mode_ = info.st_mode & 07777;
        ::chmod(path_.c_str(), mode_ & ~0222);
        if (::geteuid() == 0) setimmutable(true);
        const std::string probe = path_ + "/.probe";
        const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        } else {
            ok_ = true;
        }
    }
    ~Readonlyfolder()
    {
        if (::geteuid() == 0) setimmutable(false);
        if (mode_) ::chmod(path_.c_str(), mode_);
    }
    Readonlyfolder(const Readonlyfolder &) = delete;
    Readonlyfolder &operator=(const Readonlyfolder &) = delete;
    // Whether a file really cannot be made in it.
    bool ok() const { return ok_; }

private:
    void setimmutable(bool on)
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    std::string path_;
    mode_t mode_ = 0;
    bool ok_ = false;
};

} // namespace svtest
