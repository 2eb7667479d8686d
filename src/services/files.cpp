/*
 * Gives the rest of the program its file, folder, drive and process helpers, on top of the
 * platform layer, Qt and a few POSIX calls. Failure is reported in different ways: some functions
 * throw, others return false, an empty string or -1, so a caller has to know which applies. The
 * functions that edit names work on text alone and touch no disk. fixlinebreaks takes the style
 * numbers that linebreakstyle returns, and programterminating is a shared flag, read by the
 * callback that runandwait hands on.
 */
#include "services/files.h"

#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "services/library1.h"
#include "services/textcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace sv {

bool programterminating = false;

namespace {

QString q(const std::string &s) { return QString::fromStdString(s); }

std::string trimblanks(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// Bytes above 0x7F are letters of the name's character set and stay: a
// file name is UTF-8, a model text is converted by its caller.
char legalchar(unsigned char c)
{
    // Control characters and the range from } to DEL become !. Each byte is replaced by exactly
    // one byte, so positions found before the replacement still hold.
    if (c < ' ' || (c > '|' && c < 0x80)) return '!';
    switch (c) {
    case '!': case '+': case ',': case '=': case '[': case ']': case '`': case '{': case '@': return '!';
    case '"': case '%': case '\'': case '^': return '#';
    case '*': case '.': case ':': case ';': case '?': return '$';
    case '/': case '\\': case '|': return '_';
    case '<': case '>': return '-';
    default: return static_cast<char>(c);
    }
}

platform::Drive drivefor(char letter)
{
    // The character @ selects the drive of the current directory.
    if (letter == '@') return platform::driveofpath(QDir::currentPath().toStdString());
    return platform::drivebyletter(letter);
}

} // namespace

std::string tempfolder() { return platform::runtempfolder(); }

std::string createtempfile(const std::string &prefix) { return platform::createuniquetempfile(prefix.substr(0, 3)); }

std::string windowsfolder() { return platform::systemfolderpath(); }

std::string mydocumentsfolder()
{
    const std::string p = platform::documentsfolderpath();
    if (p.empty()) throw Efolderlocation("Could not find 'MyDocuments' folder location.");
    return p;
}

std::string specialfolder(int folder)
{
    const std::string p = platform::specialfolderpath(folder);
    if (p.empty()) throw Efolderlocation("Could not find folder location.");
    return p;
}

std::string keptfolder(const std::string &folder)
{
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error) || platform::removedbyprogram(folder)) return {};
    return folder;
}

// Tests by creating, filling and removing a file, so a read-only mount or a full disk shows up
// too, which permission bits would not tell. An empty folder means the current directory.
bool folderwritable(const std::string &folder)
{
    // A folder named without its final "/" is still that folder.
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The test never writes through a file or link of its name that is
    // there already: it takes a new name beside it instead.
    std::string path = dir + "Test0123.dmp";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        path += ".XXXXXX";
        // mkostemp writes the chosen name back into path, which the unlink below needs to remove
        // the right file.
        fd = ::mkostemp(path.data(), O_CLOEXEC);
    }
    if (fd < 0) return false;
    const bool written = platform::writeall(fd, std::string(1024, '\0')) == 0;
    const bool closed = ::close(fd) == 0;
    ::unlink(path.c_str());
    return written && closed;
}

void writeprogramsetting(const std::string &name, const std::string &value)
{
    platform::IniFile key(platform::registrykeyfile("Software\\Tollanby Software\\" + platform::programbasename()));
    key.write("", cp1252toutf8(name), cp1252toutf8(value));
}

int drivetype(char letter)
{
    const platform::Drive d = drivefor(letter);
    return d.letter ? d.type : platform::drive_noroot;
}

bool onfixeddrive(const std::string &path)
{
    if (path.empty()) return false;
    const platform::Drive d = platform::driveofpath(path);
    return d.letter && d.type == platform::drive_fixed;
}

std::string volumelabel(char letter)
{
    const platform::Drive d = drivefor(letter);
    if (!d.letter || d.label.empty() || d.totalbytes <= 0) return {};
    QString label = q(d.label);
    // The label's case follows the letter's: for a label of Data, c gives [data] while C and @
    // give [DATA].
    label = (letter >= 'a' && letter <= 'z') ? label.toLower() : label.toUpper();
    return "[" + fromqstring(label) + "]";
}

bool drivehasdisk(char letter)
{
    const platform::Drive d = drivefor(letter);
    return d.letter && d.totalbytes > 0;
}

bool driveready(char letter) { return drivehasdisk(letter); }

Ewritefailed::Ewritefailed(const std::string &filename, const platform::Wholefile &file)
    : Einouterror("cannot write " + filename + ": " + std::strerror(file.error())), error(file.error()),
      existed(file.existed())
{
}

void writefilewhole(const std::string &filename, std::string_view bytes)
{
    platform::Wholefile file(filename);
    // The exception copies the error and whether the file existed, since the Wholefile is gone
    // once the throw leaves this function.
    if (!file.write(bytes) || !file.commit()) throw Ewritefailed(filename, file);
}

int64_t filesize64(const std::string &path) { return platform::filesizeof(path); }

std::string filesizetext(const std::string &path)
{
    const int64_t size = filesize64(path);
    return size == -1 ? std::string("???") : int64commatext(size, 1);
}

std::string changeextension(const std::string &name, const std::string &extension)
{
    std::string ext = extension;
    if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: a.b/song with mid becomes a.b/song.mid,
    // while song.old becomes song.mid. An empty extension just removes the old one.
    const bool hasext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasext ? name.substr(0, dot) : name) + ext;
}

// Puts the text before the extension, so song.mid with -2 gives song-2.mid; without an extension
// it goes at the end.
std::string addtofilename(const std::string &name, const std::string &text)
{
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + text;
    // The first occurrence of the extension text within the file's own name:
    // a folder whose name holds the same text is not part of it.
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string out = name;
    out.insert(name.find(name.substr(dot), start), text);
    return out;
}

bool makelegalfilename(std::string &name)
{
    const std::string trimmed = trimblanks(name);
    std::string s = trimmed;
    while (!s.empty() && s.front() == '"') s.erase(0, 1);
    while (!s.empty() && s.back() == '"') s.pop_back();
    if (s.empty()) s = "NO NAME";
    // Everything but the last "." is edited, the extension included: a name
    // read from a score must never carry a folder or a climb out of one.
    size_t dot = s.find_last_of('.');
    if (dot != std::string::npos && dot + 1 == s.size()) dot = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != dot) s[i] = legalchar(static_cast<unsigned char>(s[i]));
    name = s;
    return name == trimmed;
}

// Appends to list without clearing it. folder must end in / or be empty, because names are joined
// to it directly; an empty one searches the current directory and yields bare names.
void findfiles(const std::string &folder, const std::string &mask, uint32_t attributes, bool recursive,
               std::vector<std::string> &list)
{
    const QDir dir(q(folder.empty() ? std::string(".") : folder));
    const QFileInfoList entries =
        dir.entryInfoList({q(mask == "*.*" ? std::string("*") : mask)},
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        uint32_t attr = 0;
        if (e.fileName().startsWith(QLatin1Char('.'))) attr |= fahidden;
        if (e.isDir()) attr |= fadirectory;
        else if (!e.isFile()) attr |= fasysfile;
        // An entry is dropped when it has one of these three attributes that the caller did not
        // ask for: with attributes 0, folders, dot names and special files are left out.
        if (attr & ~attributes & (fahidden | fasysfile | fadirectory)) continue;
        list.push_back(folder + e.fileName().toStdString());
    }
    if (!recursive) return;
    for (const QFileInfo &e : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        // Links are not followed, so a link back to a parent folder cannot cause endless
        // recursion. The mask plays no part in choosing subfolders.
        if (e.fileName().startsWith(QLatin1Char('.')) || e.isSymLink()) continue;
        findfiles(folder + e.fileName().toStdString() + "/", mask, attributes, true, list);
    }
}

// The first line break decides for the whole file: 0 for a CR LF or LF CR pair, 1 for a lone LF, 2
// for a lone CR, -1 for a missing file. A file that cannot be opened, has no break or ends on its
// first break character also gives 0.
int linebreakstyle(const std::string &path)
{
    QFile f(q(path));
    if (!f.exists()) return -1;
    if (!f.open(QIODevice::ReadOnly)) return 0;
    char c = 0;
    while (f.getChar(&c)) {
        if (c != '\r' && c != '\n') continue;
        char next = 0;
        if (!f.getChar(&next)) return 0;
        if (c == '\r' && next != '\n') return 2;
        if (c == '\n' && next != '\r') return 1;
        return 0;
    }
    return 0;
}

// Turns lone breaks into CR LF and suits styles 1 and 2: a file that already has CR LF would gain
// a second CR on each line.
void fixlinebreaks(const std::string &path, int style)
{
    const char from = style == 2 ? '\r' : '\n';
    QFile in(q(path));
    if (!in.open(QIODevice::ReadOnly)) throw Einouterror("Cannot open " + path);
    const std::string copypath = path + "modx";
    QFile out(q(copypath));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw Einouterror("Cannot create " + copypath);
    QByteArray converted;
    for (char c : in.readAll()) {
        if (c == from) converted.append("\r\n");
        else converted.append(c);
    }
    in.close();
    // A short or failed write removes the copy and throws while the original is still in place.
    if (out.write(converted) != converted.size() || !out.flush()) {
        out.close();
        QFile::remove(q(copypath));
        throw Einouterror("Cannot write " + copypath);
    }
    out.close();
    // QFile::rename does not overwrite, so the original has to go first.
    if (QFile::remove(q(path))) QFile::rename(q(copypath), q(path));
}

int32_t runandwait(const std::string &commandline, int /*showstate*/)
{
    // The callback lets Qt handle pending events and returns false once the program is ending.
    return platform::runprogramandwait(commandline, [] {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        return !programterminating && !QCoreApplication::closingDown();
    });
}

std::string commandlineword(const std::string &word) { return platform::quotedword(word); }

bool isprocessrunning(const std::string &name)
{
    const QString wanted = q(name);
    for (const std::string &exe : platform::runningexecutables()) {
        const QString path = q(exe);
        // The wanted name may be a full path or a bare file name; both match without regard to
        // case.
        if (path.compare(wanted, Qt::CaseInsensitive) == 0 ||
            QFileInfo(path).fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

uint64_t memorystatus(uint32_t &memoryload, uint64_t &availablephysical, uint64_t &totalpagefile)
{
    const platform::Memoryfigures m = platform::memoryfigures();
    memoryload = m.loadpercent;
    availablephysical = m.availablephysical;
    totalpagefile = m.totalpagefile;
    return m.totalphysical;
}

void resetfiles() { programterminating = false; }

} // namespace sv
