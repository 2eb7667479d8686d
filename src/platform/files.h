// File-system services: the run's private temporary folder, unique
// temporary files, file sizes and the drives (mounted file systems).
// Paths are the file system's own bytes (UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv::platform {

// One folder per run, private to the user (mode 0700), made under $TMPDIR
// (or /tmp) at first use and removed with everything in it when the program
// ends. Ends in "/"; empty when it cannot be made.
std::string runtempfolder();

// Whether the folder lies in a run's temporary folder (this run's or
// another's), so that what is saved there is removed when that run ends.
bool removedbyprogram(const std::string &folder);

// Creates a new empty file named prefix + four hexadecimal digits + ".TMP"
// in the run's temporary folder and returns its full path; empty on failure.
std::string createuniquetempfile(const std::string &prefix);

// The whole of a file of at most `largest` bytes. False with the reason as
// the user is told ("it is a folder", "it is too large (200 MB)", the
// system's reason) when it is there but cannot be had; a missing file is
// empty text and true.
bool readsmallfile(const std::string &path, int64_t largest, std::string &text, std::string &problem);

// Puts bytes in the file's place: they go to a new file beside it, which
// replaces it only once every byte is on the disk, so a full disk or any
// other failure leaves the old file whole. An existing file's permissions
// are kept. False with the system's reason in `error` (and its number in
// errno) on failure.
bool replacefile(const std::string &path, std::string_view bytes, std::string &error);

// The folder part of a path with its slash ("music/"), empty for a bare
// name; and the folder as a name to open ("music", "/" or ".").
std::string folderofpath(const std::string &path);
std::string folderpathname(const std::string &path);

// The file a symbolic link names, for writing through the link; the path
// itself when it is no link or the link names nothing.
std::string linkedfile(const std::string &path);

// A file replaced whole is written first to a work file beside it: "." +
// its name + ".svwork-" + the writer's process number + "-" + a count,
// locked by its writer until it takes the file's place. A writer that was
// killed leaves it behind; a file of the user's is never named so.
std::string workfilestem(const std::string &filename);
bool isworkfilename(const std::string &entry, const std::string &filename);
// Makes a new work file for a write of the file, beside it, locked until it
// is closed: its descriptor, and its path in `work`; -1 with errno set.
int createworkfile(const std::string &filename, std::string &work);
// The work file of a write of the file, in its folder, with no name while
// it is written, so that a write stopped part way (killed, the power gone)
// leaves nothing beside the file; where the folder's file system keeps no
// unnamed files, a named one as createworkfile makes. Its descriptor, and
// its name in `work` (empty while it has none); -1 with errno set.
int openworkfile(const std::string &filename, std::string &work);
// A path by which this process opens the work file again, named or not.
std::string workfilepath(int fd, const std::string &work);
// Names the work file beside the file, locked, for it to be renamed into
// the file's place; a named one stays as it is. 0, or why not.
int nameworkfile(const std::string &filename, int fd, std::string &work);
// Removes the work files that earlier writes of the file left behind: those
// no running write holds and that have not changed for a minute. Returns how
// many went.
int removestaleworkfiles(const std::string &filename);

// Not a system error number: the file belongs to another user or group,
// which the new file could not be given.
inline constexpr int ownernotkept = -4;

// A file written whole or not at all: what is written goes to a work file
// (openworkfile), which takes the file's place at commit() only once every
// byte is on the disk. Destroyed uncommitted, the work file goes and a file of
// that name stays as it was. A link is written through; an existing file's
// owner, group and permissions are kept, and where the owner or group
// cannot be given to the new file it is refused (ownernotkept) rather than
// taken over. The first failure's error number is kept (error()) and later
// writes do nothing; with `keepreadonly`, a file the user may not write is
// refused (EACCES) rather than replaced.
class Wholefile {
public:
    explicit Wholefile(const std::string &path, bool keepreadonly = true);
    ~Wholefile();
    Wholefile(const Wholefile &) = delete;
    Wholefile &operator=(const Wholefile &) = delete;

    bool write(std::string_view bytes);
    bool write(const void *data, size_t size) { return write(std::string_view(static_cast<const char *>(data), size)); }
    // For a writer that opens its file by name: it writes here instead.
    const std::string &workpath() const { return workpath_; }
    // True when the file holds what was written.
    bool commit();
    int error() const { return error_; }
    uint64_t written() const { return written_; }
    // Whether a file of that name was there when writing began.
    bool existed() const { return existed_; }

private:
    bool flush();
    bool fail(int code);

    std::string target_, work_, workpath_;
    int fd_ = -1;
    int error_ = 0;
    uint64_t written_ = 0;
    bool existed_ = false;
    std::string buffer_;
};

// Every byte onto the open file, past interrupted calls: 0, or the
// system's error number.
int writeall(int fd, std::string_view bytes);

// The bytes in the file's place through a Wholefile: 0, or the system's
// error number.
int writewholefile(const std::string &path, std::string_view bytes, bool keepreadonly = true);

// The bytes written over the file in place, without the work file and the
// sync of a saved document: for files made to be read back at once. False
// when any of it failed.
bool writefileinplace(const std::string &path, std::string_view bytes);

// The bytes in a new file of that name, never over one that is there:
// 0, EEXIST when the name is taken (a link too, even one naming nothing),
// else the system's error number; a file begun and not finished goes.
int writenewfile(const std::string &path, std::string_view bytes);

// Size of a file, -1 when it does not exist or is not a file.
int64_t filesizeof(const std::string &path);

// Classic drive types.
enum : int { drive_unknown = 0, drive_noroot = 1, drive_removable = 2, drive_fixed = 3, drive_remote = 4,
             drive_cdrom = 5, drive_ramdisk = 6 };

struct Drive {
    char letter = 0;      // 'C' for the root file system, then 'D', 'E' ...
    std::string root;     // mount point, ending in "/"
    std::string label;    // volume name, may be empty
    int type = drive_unknown;
    int64_t totalbytes = 0;
    int64_t freebytes = 0;
};

// The mounted file systems that hold files (pseudo file systems left out),
// lettered from C upward with "/" first and the others in mount-point order.
std::vector<Drive> mounteddrives();
// The drive of a letter (either case); letter 0 when there is none.
Drive drivebyletter(char letter);
// The drive holding a path (the nearest existing folder above it); letter 0
// when the path holds no existing folder.
Drive driveofpath(const std::string &path);

// Classifies a file system by its type name, device and removable flag.
int classifydrive(const std::string &fstype, const std::string &device, bool removable);

} // namespace sv::platform
