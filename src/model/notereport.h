// A diagnostic report of every field of one note, shown in the report window.
#pragma once

#include "model/common.h"
#include "model/tempo.h"

#include <string>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

// The report's lines for note o at tempo t; heading is its first line.
std::vector<std::string> notereportlines(const std::string &heading, const Tobjectrecord &o, Tobjecttempo t);
// which 0: the focus object; above 0: the object of the first selection entry.
// Its tempo line reads the note's stave and x in tempos.
void notereport(const Tscore &score, const Tsession &session, int which, const Ttempotable &tempos);

} // namespace sv
