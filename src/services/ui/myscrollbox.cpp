/*
 * Paints a picture repeated over the whole client area and keeps the pattern in step with the
 * contents as they scroll. Two offsets describe the shift: the running sum of moves made through
 * scrollimage() and the position given to setscrollposition(). Each paint works out the tiles
 * afresh from their difference, so a change of offset or size needs only a repaint.
 */
#include "services/ui/myscrollbox.h"

#include <QPainter>

namespace sv {

// Tiles are cropped at the right and bottom only; those starting left of or above the area keep a
// negative position. With w = 100, cw = 250, runningx = -30 and scrollx = 0, dx is 70: columns
// start at -30, 70 and 170, the last cut to 80 wide, and the one at 270 is dropped.
std::vector<Ttile> backgroundtiles(int w, int h, int cw, int ch, int scrollx, int scrolly, int runningx,
                                   int runningy)
{
    std::vector<Ttile> tiles;
    if (w <= 0 || h <= 0) return tiles;
    // The offsets taken modulo the tile keep the same pattern and let the
    // extra row and column cover the client area however far it scrolled.
    const int dx = ((runningx - scrollx % w) % w + w) % w, dy = ((runningy - scrolly % h) % h + h) % h;
    for (int r = -1; r <= ch / h + 2; ++r)
        for (int c = -1; c <= cw / w + 2; ++c) {
            const int x = c * w + dx, y = r * h + dy;
            const int tw = std::min(w, cw - x), th = std::min(h, ch - y);
            if (tw > 0 && th > 0) tiles.push_back({QPoint(x, y), QSize(tw, th)});
        }
    return tiles;
}

TMyScrollBox::TMyScrollBox(QWidget *parent) : QWidget(parent) {}

void TMyScrollBox::setWidget(QWidget *contents)
{
    // The former contents are neither deleted nor detached. QWidget::setParent hides a widget, so
    // contents taken from another parent must be shown again.
    contents_ = contents;
    if (contents_ && contents_->parentWidget() != this) contents_->setParent(this);
}

void TMyScrollBox::setBackBitmap(const QImage &image)
{
    back_ = image.copy();
    rx_ = ry_ = 0;
    update();
}

void TMyScrollBox::scrollimage(int dx, int dy)
{
    if (contents_) contents_->move(contents_->pos() + QPoint(dx, dy));
    rx_ += dx;
    ry_ += dy;
    if (!back_.isNull() && (dx != 0 || dy != 0)) update();
}

void TMyScrollBox::setscrollposition(const QPoint &position)
{
    if (position == scroll_) return;
    scroll_ = position;
    if (!back_.isNull()) update();
}

void TMyScrollBox::paintEvent(QPaintEvent *)
{
    if (back_.isNull()) return;
    QPainter p(this);
    for (const Ttile &t : backgroundtiles(back_.width(), back_.height(), width(), height(), scroll_.x(),
                                          scroll_.y(), rx_, ry_))
        p.drawImage(t.at, back_, QRect(QPoint(0, 0), t.size));
}

bool pointinscrollbox(const TMyScrollBox &box, const QPoint &screenpoint)
{
    return box.viewport()->rect().contains(box.viewport()->mapFromGlobal(screenpoint));
}

} // namespace sv
