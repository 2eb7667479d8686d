/*
 * Ends a drag when a mouse button is released over a widget of the application. The hook is an
 * event filter on the application object from construction to destruction, and hands each such
 * release to enddragclick, which checks the button and the score window's mode. A release that
 * ends a drag is swallowed; others go on to their widget.
 */
#include "window/appmessages.h"

#include "services/programstate.h"
#include "services/uihooks.h"
#include "window/mdichild.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace sv {

bool enddragclick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const bool release = button == Qt::MiddleButton || (button == Qt::LeftButton && (modifiers & Qt::ControlModifier));
    TMDIChild *w = scorewindow();
    // Outside emdragging the release keeps its ordinary meaning.
    if (!release || !w || w->session().editmode != emdragging) return false;
    w->setmode(emmusic);
    return true;
}

Tappmessagehook::Tappmessagehook(QObject *parent) : QObject(parent)
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

Tappmessagehook::~Tappmessagehook()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool Tappmessagehook::eventFilter(QObject *watched, QEvent *event)
{
    // Only the press-and-release reaching a window counts, once.
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (enddragclick(mouse->button(), mouse->modifiers())) return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sv
