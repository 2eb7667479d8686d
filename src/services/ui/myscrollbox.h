// A scrolling area whose background is a tiled picture, like a desk under
// the page; the tiles move with the contents when the box is scrolled.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScrollArea>

#include <vector>

namespace sv {

// One tile: where it goes and how much of the picture's top-left it copies.
struct Ttile {
    QPoint at;
    QSize size;
};
// The tiles that cover a client area cw x ch for a w x h picture.
std::vector<Ttile> backgroundtiles(int w, int h, int cw, int ch, int scrollx, int scrolly, int runningx,
                                   int runningy);

class TMyScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TMyScrollBox(QWidget *parent = nullptr);

    const QImage &BackBitmap() const { return back_; }
    // Copies the picture, repaints and starts the pattern again.
    void setBackBitmap(const QImage &image);
    // Moves the contents by dx, dy and the tiles with them.
    void scrollimage(int dx, int dy);
    QPoint runningoffset() const { return QPoint(rx_, ry_); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage back_;
    int rx_ = 0, ry_ = 0;
};

// The screen point lies inside the box's client area.
bool pointinscrollbox(const TMyScrollBox &box, const QPoint &screenpoint);

} // namespace sv
