// The style and colour of the marker that follows the music in playback,
// with a preview of two staves.
#pragma once

#include "services/ui/dialogkit.h"

#include <QImage>

#include <cstdint>

class QButtonGroup;
class QLabel;

namespace sv {

class Tformbouncetype : public TKitDialog {
    Q_OBJECT
public:
    explicit Tformbouncetype(QWidget *parent = nullptr);
    void setindicatorstyle(int style);
    int indicatorstyle() const;
    void setindicatorcolour(uint32_t colour);
    uint32_t indicatorcolour() const { return colour_; }
    // Draws the preview as the chosen style shows it.
    void drawpreview();
    const QImage &preview() const { return picture_; }
    // The colour dialog; tests answer it.
    static std::function<bool(uint32_t &colour)> colourchooser;

    QButtonGroup *rgstyle = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choosecolour();
    QLabel *imPicture_ = nullptr;
    QImage picture_;
    uint32_t colour_ = 255;
};

} // namespace sv
