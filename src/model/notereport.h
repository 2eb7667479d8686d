// A diagnostic report of every field of one note, shown in the report window.
#pragma once

#include "model/common.h"

#include <string>
#include <vector>

namespace sv {

// The report's lines for note o; heading is its first line.
std::vector<std::string> notereportlines(const std::string &heading, const Tobjectrecord &o);
// which 0: the focus object; above 0: the object of the first selection entry.
void notereport(int which);

} // namespace sv
