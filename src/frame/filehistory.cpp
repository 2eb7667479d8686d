/*
 * Keeps the list of recently used score paths, newest at the front, and tells which of them still
 * exist. readfromsettings fills the list, addtohistory moves a path to the front, and forclosing
 * hands the list out after putting lastfile first again.
 */
#include "frame/filehistory.h"

#include "platform/inifile.h"
#include "services/files.h"
#include "services/myini.h"
#include "services/programstate.h"

#include <algorithm>
#include <filesystem>

namespace sv {

using platform::sameidentnocase;

bool fileexists(const std::string &path)
{
    // With the error_code overload a failed query gives false instead of throwing, so a path that
    // cannot be examined counts as missing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

namespace {

bool scoreextension(const std::string &path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && sameidentnocase(name.substr(dot), ".SVQ");
}

} // namespace

void Tfilehistory::cut()
{
    if (entries_.size() > capacity) entries_.resize(capacity);
}

void Tfilehistory::addtohistory(const std::string &path)
{
    // Done before the returns below, so the folder is remembered even for a path that is not
    // added.
    if (onfixeddrive(path)) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (!folder.empty()) filedirectory = folder + "/";
    }
    // Names that differ only in case are two files here.
    if (!entries_.empty() && entries_.front() == path) return;
    if (!scoreextension(path)) return;
    // Removing the older copy first means that a path added again moves to the front and pushes no
    // other entry out.
    std::erase_if(entries_, [&](const std::string &e) { return e == path; });
    entries_.insert(entries_.begin(), path);
    cut();
    lastfile = path;
}

void Tfilehistory::readfromsettings()
{
    entries_.clear();
    for (std::size_t n = 1; n <= capacity; ++n) {
        const std::string path = readsettingstring("Files", std::to_string(n), "");
        if (!path.empty()) entries_.push_back(path);
    }
    lastfile.clear();
}

const std::vector<std::string> &Tfilehistory::forclosing()
{
    if (!lastfile.empty()) addtohistory(lastfile);
    return entries_;
}

std::vector<std::string> Tfilehistory::missingfiles() const
{
    std::vector<std::string> missing;
    for (const std::string &e : entries_)
        if (!fileexists(e)) missing.push_back(e);
    return missing;
}

int Tfilehistory::removemissing()
{
    const std::size_t before = entries_.size();
    std::erase_if(entries_, [](const std::string &e) { return !fileexists(e); });
    return int(before - entries_.size());
}

} // namespace sv
