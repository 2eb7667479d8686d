// A scrolling area whose background is a tiled picture, like a desk under
// the page; the tiles move with the contents when the box is scrolled.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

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

// The box moves its contents itself; scroll bars, when its owner keeps
// some on it, tell it their positions, which move the tiles as well.
class TMyScrollBox : public QWidget {
    Q_OBJECT
public:
    explicit TMyScrollBox(QWidget *parent = nullptr);

    // The contents: a child of the box that scrolling moves.
    void setWidget(QWidget *contents);
    QWidget *widget() const { return contents_; }
    // The client area the background covers.
    QWidget *viewport() { return this; }
    const QWidget *viewport() const { return this; }

    const QImage &BackBitmap() const { return back_; }
    // Copies the picture, repaints and starts the pattern again.
    void setBackBitmap(const QImage &image);
    // Moves the contents by dx, dy and the tiles with them.
    void scrollimage(int dx, int dy);
    QPoint runningoffset() const { return QPoint(rx_, ry_); }
    // The horizontal and vertical scroll positions.
    void setscrollposition(const QPoint &position);
    QPoint scrollposition() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *contents_ = nullptr;
    QImage back_;
    int rx_ = 0, ry_ = 0;
    QPoint scroll_;
};

// The screen point lies inside the box's client area.
bool pointinscrollbox(const TMyScrollBox &box, const QPoint &screenpoint);

} // namespace sv
