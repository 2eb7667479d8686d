// The Drum Kit page's picture: two rows of heads, one per row of the
// percussion map, each head grey where its stave position has no sound.
#pragma once

#include "dialogs/previewimage.h"
#include "operations/pictureservices.h"

#include <QRect>

#include <array>
#include <functional>

namespace sv {

class TDrumkitpicture : public TPreviewImage {
    Q_OBJECT
public:
    explicit TDrumkitpicture(Tpercmap &map, QWidget *parent = nullptr);

    int headstyle = 0; // 0 normal / x-head, 1 triangles, 2 other
    int lines = 5;
    // The head under the mouse: picture row 1 upper, 2 lower, 0 none.
    int row = 0;
    int position = 0;

    // The map row a picture row stands for.
    int maprow(int picturerow) const;
    uint8_t &entry() { return map_[maprow(row)][position + 5]; }
    void drawdrumkit();
    // Records the head whose hot rectangle holds the point.
    bool headat(QPoint at);
    QRect hotrect(int picturerow, int pos) const { return hot_[size_t(picturerow - 1)][size_t(7 - pos)]; }

    // A right-button release over a head, at that global point.
    std::function<void(QPoint global)> menuasked;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Tpercmap &map_;
    std::array<std::array<QRect, 13>, 2> hot_{};
};

} // namespace sv
