/*
 * Sets up the user's library folder from files held in the program's Qt resources, and builds two
 * short texts, a version string and a system report. initlibraryfiles must run first, because it
 * fills libraryfolder, which copylibraryfile puts in front of each name. The library files and the
 * background patterns are written through the same copy helper, but only the library files can be
 * replaced, and only after the user agrees.
 */
#include "services/libraryfiles.h"

#include "platform/shell.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/osversion.h"

#include <QDir>
#include <QFile>

#include <filesystem>

namespace sv {

// Either empty or ending in "/", so that a file name can be appended directly.
std::string libraryfolder;
std::string programlibraryfolder = ":/resources/library/";
std::vector<std::string> latestversiontext;
const std::array<const char *, 4> libraryfilenames = {"Tablib.xml", "PercMap.xml", "Groups.lib", "Hyphen.lib"};

namespace {

const char *const heading = "Library file initialisation";

// An error while reading the status gives a status of unknown type, which counts as not existing;
// nothing is thrown.
bool exists(const std::string &path)
{
    std::error_code error;
    // Whatever stands under the name counts, a link to nowhere too: the
    // set-up never replaces a file it merely cannot read.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool copied(const std::string &source, const std::string &target)
{
    // QFile::copy refuses to overwrite, so an old target has to go first. When there is none,
    // remove just returns false, which is ignored.
    QFile::remove(QString::fromStdString(target));
    if (!QFile::copy(QString::fromStdString(source), QString::fromStdString(target))) return false;
    // Resources copy read-only; the user's copy must stay writable.
    QFile::setPermissions(QString::fromStdString(target),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace

// On failure both folder and libraryfolder stay empty, since they are cleared first and set only
// once the whole path stands.
void initlibraryfiles(std::string &folder)
{
    folder.clear();
    libraryfolder.clear();
    std::string path = platform::specialfolderpath(26);
    for (const char *part : {"/Tollanby Software", "/Quenby", "/Library"}) {
        path += part;
        std::error_code error;
        // create_directory makes one level only, hence the walk part by part. It also returns
        // false for a folder that already exists, so that case is tested first.
        if (!std::filesystem::is_directory(path, error) && !std::filesystem::create_directory(path, error)) {
            showmessagebox("", "Unable to create folder " + path, mterror, mbok);
            return;
        }
    }
    folder = path + "/";
    libraryfolder = folder;
    bool all = true;
    for (const char *name : libraryfilenames) all = all && exists(folder + name);
    if (all) return;
    int sum = 0;
    // One missing file sends all four names through here: with three present, the user gets three
    // replace questions, and the missing file is copied without one.
    for (const char *name : libraryfilenames) sum += copylibraryfile(name);
    if (sum > 0)
        showmessagebox(heading, std::to_string(sum) + " Library file" + pluralsuffix(sum) + " initialised",
                       mtinformation, mbok);
}

// Returns 1 or 0 so that the caller can add up the results.
int copylibraryfile(const std::string &name)
{
    const std::string source = programlibraryfolder + name;
    const std::string target = libraryfolder + name;
    if (exists(target)) {
        const std::string question = "The file " + name +
                                     " exists already. Do you want me to replace this file with the basic one "
                                     "distributed with Scorevane?";
        if (showmessagebox(heading, question, mtconfirmation, mbyes | mbno) != mryes) {
            showmessagebox(heading, name + " not overwritten.", mtinformation, mbok);
            return 0;
        }
    }
    // Only a copy that took place counts.
    return copied(source, target) ? 1 : 0;
}

// The folder must end in a separator, as names are appended to it unchanged. Returns the number of
// patterns copied; skipped and failed ones add nothing.
int installbackgroundpatterns(const std::string &folder)
{
    const QDir shipped(QStringLiteral(":/resources/pictures"));
    int put = 0;
    for (const QString &name : shipped.entryList({QStringLiteral("b_*.bmp")}, QDir::Files)) {
        const std::string target = folder + name.toStdString();
        // A pattern of the user's under that name stays as it is.
        if (exists(target)) continue;
        put += copied(shipped.filePath(name).toStdString(), target) ? 1 : 0;
    }
    return put;
}

// The first line holding either "404" or the label decides the result; later lines are not read.
std::string parselatestversion(const std::vector<std::string> &lines)
{
    static constexpr std::string_view label = "Current version ";
    for (const std::string &line : lines) {
        if (line.find("404") != std::string::npos) return "Unable to get information";
        // After the label, wherever it stands: a page may put text before it.
        if (const size_t at = line.find(label); at != std::string::npos) {
            // "Page: Current version  4.1\r" has the label at 6, so the rest starts at 22 and
            // trims to "4.1". The uint8_t casts keep accented bytes, negative where char is
            // signed, from being trimmed as blanks.
            std::string_view rest = std::string_view(line).substr(at + label.size());
            while (!rest.empty() && uint8_t(rest.front()) <= ' ') rest.remove_prefix(1);
            while (!rest.empty() && uint8_t(rest.back()) <= ' ') rest.remove_suffix(1);
            return std::string(rest);
        }
    }
    return "Information not in required format";
}

void systeminformationreport()
{
    std::string text = "\r\r";
    text += "Operating system : " + windowsversionname() + " (" + windowsversionnumber() + ")";
    const std::pair<const char *, std::string> blocks[] = {
        {"My documents     : ", platform::specialfolderpath(5)},
        {"Application data :", platform::specialfolderpath(26)},
        {"User program groups: ", platform::specialfolderpath(2)},
        {"Temporary folder   : ", tempfolder()},
    };
    for (const auto &[label, folder] : blocks) text += std::string("\r\r") + label + "\r" + folder;
    showmessagebox("System Information", text, mtinformation, mbok);
}

} // namespace sv
