// A vertical volume bar of the Options dialog: 0..100 from the bottom,
// drawn in its own colour; the dialog follows the mouse on it.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

namespace sv {

class TVolumebar : public QWidget {
public:
    TVolumebar(int tag, QWidget *parent = nullptr);
    int tag() const { return tag_; }
    int position() const { return position_; }
    void setposition(int position);
    void setcolour(uint32_t colour);
    // Mouse down (down true) and moves: the tag and the y of the pointer.
    std::function<void(int tag, int y, bool down)> onmouse;
    std::function<void()> onrelease;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int tag_;
    int position_ = 0;
    uint32_t colour_ = 0;
};

} // namespace sv
