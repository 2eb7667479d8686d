// What the help system is asked to show: each call's command and data.
#pragma once

#include "services/helprouter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace svtest {

class Recordinghelpviewer : public sv::Thelpviewer {
public:
    std::vector<std::pair<int, int32_t>> calls;
    bool htmlhelp(const std::string &, int command, int32_t data) override
    {
        calls.emplace_back(command, data);
        return true;
    }
    bool textpopup(int, int, const std::string &, int32_t, const std::string &) override { return true; }
};

} // namespace svtest
