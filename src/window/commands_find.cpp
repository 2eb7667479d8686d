#include "window/commands_find.h"

#include "window/commandregistry.h"
#include "dialogs/findtextform.h"
#include "window/mdichild.h"

#include "model/common.h"

#include <QAction>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <string>

namespace sv {

void acFindhereExecute(TMDIChild &w)
{
    Tformfind1 &form = formfind1();
    form.setsearchtext("");
    form.setfindfirst(true);
    // The window may close while the search stays open.
    QPointer<TMDIChild> window(&w);
    // Find next goes on after the text found last while the cursor is still
    // on its stave: the other verses and words of that stave are found too.
    auto last = std::make_shared<std::pair<uint16_t, int>>(0, 0);
    form.findnext = [window, last](const std::string &search, bool casesensitive, bool first) {
        if (!window) return false;
        const Tscore &score = window->score();
        const uint16_t current = uint16_t(window->session().currentstave);
        uint16_t from = 1;
        int fromobject = 1;
        if (!first && last->first == current && last->first >= 1) fromobject = last->second + 1, from = current;
        else if (!first) from = uint16_t(current + 1);
        uint16_t s = 0;
        int k = 0;
        if (!findtextobject(score, search, casesensitive, from, fromobject, s, k)) return false;
        *last = {s, k};
        const Tobjectrecord &o = score.staves[s]->objects[k];
        window->gotostaveat(s, o.x);
        // The cursor shows the stave; a lyric or title well below or above
        // it must come into view too.
        window->scrollpointintoview(QPoint(o.x, o.y));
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
