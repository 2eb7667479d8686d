#include "window/commands_find.h"

#include "window/commandregistry.h"
#include "dialogs/findtextform.h"
#include "window/mdichild.h"

#include "model/common.h"

#include <QAction>
#include <QPointer>

#include <string>

namespace sv {

void acFindhereExecute(TMDIChild &w)
{
    Tformfind1 &form = formfind1();
    form.setsearchtext("");
    form.setfindfirst(true);
    // The window may close while the search stays open.
    QPointer<TMDIChild> window(&w);
    form.findnext = [window](const std::string &search, bool casesensitive, bool first) {
        if (!window) return false;
        const Tscore &score = window->score();
        const uint16_t from = first ? 1 : uint16_t(window->session().currentstave + 1);
        uint16_t s = 0;
        int k = 0;
        if (!findtextobject(score, search, casesensitive, from, s, k)) return false;
        window->gotostaveat(s, score.staves[s]->objects[k].x);
        return true;
    };
    form.show();
    form.raise();
    form.activateWindow();
}

void acFindAllExecute(TMDIChild &w)
{
    // The frame owns the file search; the window reaches it through its action.
    QWidget *frame = w.window();
    if (QAction *search = frame ? frame->findChild<QAction *>(QStringLiteral("miTextSearch")) : nullptr)
        search->trigger();
}

namespace {

const Tcommandrow findrows[] = {
    {"acFindAll", "Edit1", 2070, "", "&Find all...", "", false,
     [](TMDIChild &w) { acFindAllExecute(w); },
     nullptr},
    {"acFindhere", "Edit1", 2080, "", "Find &here...", "", false,
     [](TMDIChild &w) { acFindhereExecute(w); },
     nullptr},
};

} // namespace

std::span<const Tcommandrow> findcommandrows() { return findrows; }

} // namespace sv
