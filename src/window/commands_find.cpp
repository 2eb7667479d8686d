#include "window/commands_find.h"

#include "window/commandregistry.h"
#include "dialogs/findtextform.h"
#include "window/mdichild.h"

#include "model/common.h"

#include <QAction>
#include <QPointer>

namespace sv {

void acFindhereExecute(TMDIChild &w)
{
    Tformfind1 &form = formfind1();
    form.setsearchtext("");
    form.setfindfirst(true);
    // The window may close while the search stays open.
    QPointer<TMDIChild> window(&w);
    form.gotoobject = [window](uint16_t s, int k) {
        if (!window || s < 1 || s > stavecount || !staves[s] || k < 1 || k > staves[s]->nobj) return;
        window->gotostaveat(s, staves[s]->objects[k].x);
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
