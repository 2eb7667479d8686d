// The state the ABC tests start from and return to, and a text cut into the
// lines the converter takes.
#pragma once

#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "platform/canvas.h"
#include "services/mydialoglib.h"

#include <algorithm>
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
inline void resetforabc(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::resetscore(doc, session);
    sv::resetfonttable();
    sv::resetrecordformat();
    sv::createsuppressedmessages();
    sv::defaultpagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
}

// The ink of a drawn page inside a box of page units, the rows of the stave
// lines (one unit above each line) left out.
inline int inkin(sv::Bitmap &page, int32_t sy, int x1, int y1, int x2, int y2)
{
    int ink = 0;
    for (int y = std::max(0, y1); y <= y2 && y < page.height(); ++y) {
        const int line = y - sy + 1;
        if (line >= -16 && line <= 16 && line % 8 == 0) continue;
        for (int x = std::max(0, x1); x <= x2 && x < page.width(); ++x) ink += page.canvas().pixel(x, y) != 0xFFFFFF;
    }
    return ink;
}

inline void clearabc(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::resetscore(doc, session);
    sv::defaultpagesetup = sv::Tpagesetup{};
}

} // namespace svtest
