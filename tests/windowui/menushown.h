// What an item shows where the user sees it: the window disables an item
// held only in closed menus as one of its menus opens. A menu of the menu
// bar is opened; for an item only in pop-ups the window is told a menu
// opened, as pop-ups also set their items by their own rules.
#pragma once

#include "window/mdichild.h"

#include <QAction>
#include <QMenu>

namespace svtest {

inline bool shownenabled(QAction *item)
{
    QMenu *opened = nullptr;
    for (QObject *o : item->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o); m && !m->menuAction()->associatedObjects().isEmpty()) opened = m;
    if (opened) Q_EMIT opened->aboutToShow();
    else if (auto *w = dynamic_cast<sv::TMDIChild *>(item->parent())) w->applywaitingstates();
    return item->isEnabled();
}

} // namespace svtest
