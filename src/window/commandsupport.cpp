#include "window/commandsupport.h"

#include "services/uihooks.h"

#include "window/mdichild.h"

#include "services/strings.h"

#include <cmath>
#include <cstdint>

namespace sv {

namespace {

constexpr int msgdialognotyet = 12970;

} // namespace

void dialognotyet(TMDIChild &w, const std::string &dialog)
{
    std::string text = loadstr(msgdialognotyet);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, dialog);
    // A box the user sees, not a one-second flash in the narrow tool panel.
    uihooks().showflash(text);
}

int32_t roundmeasure(double value)
{
    return int32_t(std::nearbyint(value));
}

} // namespace sv
