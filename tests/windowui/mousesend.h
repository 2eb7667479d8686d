// One mouse event on the window's page as the screen gives it: the pointer
// goes there first, and the buttons held are kept across events.
#pragma once

#include "window/mdichild.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace svtest {

inline void sendmouse(sv::TMDIChild &w, Qt::MouseButtons &held, QEvent::Type type, int x, int y,
                      Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (type == QEvent::MouseButtonPress) held |= button;
    if (type == QEvent::MouseButtonRelease) held &= ~button;
    const QPointF global = w.MainImage->mapToGlobal(QPointF(x, y));
    QCursor::setPos(global.toPoint());
    QMouseEvent e(type, QPointF(x, y), global, button, held, mods);
    QApplication::sendEvent(w.MainImage, &e);
}

} // namespace svtest
