// The hook on the application's input while a score window is open: a
// middle-button release, or a left-button release with Ctrl held, ends a
// drag by returning the window to the Music mode.
#pragma once

#include <QObject>

namespace sv {

class Tappmessagehook : public QObject {
public:
    explicit Tappmessagehook(QObject *parent = nullptr);
    ~Tappmessagehook() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// True when the release ends a drag (the mode then set to Music).
bool enddragclick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

} // namespace sv
