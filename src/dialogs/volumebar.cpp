/*
 * Paints a level of 0 to 100 as a filled bar and passes mouse events to two optional callbacks.
 * The mouse never changes the level here: the owner turns y into a position and calls setposition.
 */
#include "dialogs/volumebar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace sv {

TVolumebar::TVolumebar(int tag, QWidget *parent) : QWidget(parent), tag_(tag)
{
    setFixedSize(24, 120);
    setToolTip(QStringLiteral("Volume control. Drag the top to change."));
}

void TVolumebar::setposition(int position)
{
    position_ = std::clamp(position, 0, 100);
    update();
}

void TVolumebar::setcolour(uint32_t colour)
{
    colour_ = colour;
    update();
}

void TVolumebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // At height 120 and position 25, filled is 30, so the fill starts at y 90 and ends at the
    // bottom edge.
    const int filled = height() * position_ / 100;
    p.fillRect(0, height() - filled, width(), filled,
               QColor(int(colour_ & 0xFF), int((colour_ >> 8) & 0xFF), int((colour_ >> 16) & 0xFF)));
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TVolumebar::mousePressEvent(QMouseEvent *event)
{
    if (onmouse) onmouse(tag_, int(event->position().y()), true);
}

void TVolumebar::mouseMoveEvent(QMouseEvent *event)
{
    if (onmouse) onmouse(tag_, int(event->position().y()), false);
}

void TVolumebar::mouseReleaseEvent(QMouseEvent *)
{
    if (onrelease) onrelease();
}

} // namespace sv
