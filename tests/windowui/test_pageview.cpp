// The view of the page image: what a repaint copies onto the screen.
#include "platform/canvas.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// A device that keeps the image copies painted on it.
class Tcopyrecorder : public QPaintEngine {
public:
    struct Tcopy {
        QRect target, source;
    };
    Tcopyrecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &sr) override
    {
        copies.push_back({r.toAlignedRect(), sr.toAlignedRect()});
    }
    void drawImage(const QRectF &r, const QImage &, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        copies.push_back({r.toAlignedRect(), sr.toAlignedRect()});
    }
    Type type() const override { return QPaintEngine::User; }
    std::vector<Tcopy> copies;
};

class Trecordingdevice : public QPaintDevice {
public:
    explicit Trecordingdevice(QSize size) : size_(size) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable Tcopyrecorder engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize size_;
};

QRegion regionof(std::initializer_list<QRect> rects)
{
    QRegion r;
    for (const QRect &q : rects) r += q;
    return r;
}

// Repaints of tall areas (taller than the rows Qt hands its drawing threads)
// that are one rectangle, several apart, side by side in one band, and
// reaching past the image into the box around it.
struct Tcase {
    const char *name;
    QRegion region;
};
const Tcase repaintcases[] = {
    {"one area", regionof({QRect(20, 30, 120, 150)})},
    {"two staves apart", regionof({QRect(10, 10, 60, 120), QRect(180, 150, 90, 130)})},
    {"two marks in one band", regionof({QRect(10, 40, 30, 140), QRect(200, 40, 50, 140)})},
    {"past the page", regionof({QRect(250, 20, 80, 200), QRect(30, 260, 40, 60)})},
};

constexpr int pagewidth = 300, pageheight = 240;
constexpr QRgb outside = 0xFF123456;

QRgb pagepixel(int x, int y)
{
    return qRgb(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF);
}

struct Tview {
    QWidget box;
    sv::Bitmap image;
    QLabel *view;
    Tview()
    {
        box.resize(400, 400);
        image.setsize(pagewidth, pageheight);
        QImage &pixels = image.image();
        for (int y = 0; y < pageheight; ++y)
            for (int x = 0; x < pagewidth; ++x) pixels.setPixel(x, y, pagepixel(x, y));
        view = sv::newpageview(&box, image);
        view->resize(360, 340);
    }
};

// Each area is copied from the same place of the page image, and nothing is
// copied outside the areas asked for: copying the rectangle that bounds
// areas apart would clip to a region, which Qt blends row by row on its
// drawing threads and waits for.
TEST(PageView, ARepaintCopiesEachAreaAskedForAndNothingBetween)
{
    for (const Tcase &c : repaintcases) {
        SCOPED_TRACE(c.name);
        Tview v;
        Trecordingdevice device(v.view->size());
        // Render puts the region's bounding corner at the offset given: the
        // areas land where they are on the view.
        v.view->render(&device, c.region.boundingRect().topLeft(), c.region, QWidget::RenderFlags());
        const QRegion wanted = c.region & QRect(0, 0, pagewidth, pageheight);
        QRegion copied;
        for (const Tcopyrecorder::Tcopy &k : device.engine.copies) {
            EXPECT_EQ(k.target, k.source);
            EXPECT_TRUE((QRegion(k.target) - wanted).isEmpty())
                << "copied " << k.target.x() << "," << k.target.y() << " " << k.target.width() << "x"
                << k.target.height() << " beyond the areas asked for";
            copied += k.target;
        }
        EXPECT_EQ(copied, wanted);
    }
}

// On the screen: the areas show the page's pixels, the box's background
// beyond the page, and what lay between the areas is left alone.
TEST(PageView, ARepaintShowsThePageWhereAskedAndLeavesTheRest)
{
    for (const Tcase &c : repaintcases) {
        SCOPED_TRACE(c.name);
        Tview v;
        QPalette palette = v.box.palette();
        palette.setColor(QPalette::Window, QColor(0x80, 0x40, 0x00));
        v.box.setPalette(palette);
        QImage screen(v.view->size(), QImage::Format_RGB32);
        screen.fill(outside);
        v.view->render(&screen, c.region.boundingRect().topLeft(), c.region, QWidget::RenderFlags());
        int wrong = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const bool asked = c.region.contains(QPoint(x, y));
                const bool onpage = x < pagewidth && y < pageheight;
                const QRgb want = !asked ? outside : onpage ? pagepixel(x, y) : qRgb(0x80, 0x40, 0x00);
                if (screen.pixel(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << screen.pixel(x, y)
                                  << " for " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
