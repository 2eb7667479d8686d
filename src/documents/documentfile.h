// Opening a score document for reading. Only a plain file is a document:
// a pipe, a device or a folder is refused without waiting on it.
#pragma once

#include <string>

#include <sys/stat.h>

namespace sv {

enum class Tdocumentopen { ok, notfound, notplainfile, failed };

// A read-only descriptor of the plain file name, with its status in info;
// -1 otherwise, and why in result.
int opendocument(const std::string &name, struct stat &info, Tdocumentopen &result);

// The whole of the plain file name into data.
Tdocumentopen readdocument(const std::string &name, std::string &data);

} // namespace sv
