// The state the ABC tests start from and return to, and a text cut into the
// lines the converter takes.
#pragma once

#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "services/mydialoglib.h"

#include <sstream>
#include <string>
#include <vector>

namespace svtest {

inline std::vector<std::string> textlines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// An empty score on an A4 page with half-inch margins.
inline void resetforabc()
{
    sv::resetabcreader();
    sv::resetabcimport();
    sv::resetscore();
    sv::resetfonttable();
    sv::resetrecordformat();
    sv::createsuppressedmessages();
    sv::defaultpagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
}

inline void clearabc()
{
    sv::resetabcreader();
    sv::resetabcimport();
    sv::resetscore();
    sv::defaultpagesetup = sv::Tpagesetup{};
}

} // namespace svtest
