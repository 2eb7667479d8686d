// A dialog's picture of a fixed size, drawn on a canvas by its dialog and
// shown as it stands.
#pragma once

#include "platform/canvas.h"

#include <QWidget>

namespace sv {

class TPreviewImage : public QWidget {
    Q_OBJECT
public:
    TPreviewImage(int width, int height, QWidget *parent = nullptr);

    Bitmap picture;
    Canvas &canvas() { return picture.canvas(); }
    const QImage &image() const { return picture.image(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sv
