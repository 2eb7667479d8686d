// Drives a modal window from inside its own event loop: the action runs
// once the window is the active modal widget.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace svtest {

inline void whenmodal(std::function<void(QWidget *)> action, int tries = 200)
{
    QTimer::singleShot(0, [action, tries] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w && tries > 0) {
            whenmodal(action, tries - 1);
            return;
        }
        if (w) action(w);
    });
}

inline void presskey(QWidget *window, int key)
{
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace svtest
