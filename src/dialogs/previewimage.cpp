/*
 * Copies the bitmap to the widget at each paint, so new drawing shows only after a repaint.
 */
#include "dialogs/previewimage.h"

#include <QPainter>

namespace sv {

TPreviewImage::TPreviewImage(int width, int height, QWidget *parent) : QWidget(parent), picture(width, height)
{
    setFixedSize(width, height);
}

void TPreviewImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, picture.image());
}

} // namespace sv
