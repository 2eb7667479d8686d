#include "window/commands_bar.h"

#include "window/mdichild.h"

#include "layout/bartools.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <string>

namespace sv {

namespace {

constexpr int msgselecttworests = 12960;

} // namespace

void acmultbarcompressExecute(TMDIChild &w)
{
    // The command needs the first and the last rest of the run selected; the
    // merge itself cannot run on fewer than two.
    if (!twobarrestsselected()) {
        std::string text = loadstr(msgselecttworests);
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, termbar());
        showmessagebox("Merge to multi-" + termbar() + " rest", text, mtinformation, mbok);
        return;
    }
    const bool merged = compressmultirests();
    w.setmode(emmusic);
    if (merged) w.setmodified(true);
    w.drawall(uint8_t(w.shownpage));
}

} // namespace sv
