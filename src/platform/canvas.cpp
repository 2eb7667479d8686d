#include "platform/canvas.h"

#include "platform/fontmetrics.h"

#include <unordered_map>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cstdlib>
#include <cstring>
#include <map>

#include <emmintrin.h>

namespace sv {

uint32_t colourtoqrgb(TColor colour)
{
    return 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

TColor qrgbtocolour(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

void ensureguiapplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    // Qt names its temporary folders after the application: they must not
    // look like a run's own folder, which the program never offers to keep.
    static char name[] = "quenby8";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

QString fontfamilyfor(const std::string &name)
{
    ensureguiapplication();
    static const struct { const char *windows; const char *here; } metricfonts[] = {
        {"arial", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"symbol", "DejaVu Sans"},
    };
    // Drawing runs on the user-interface thread only; the answers are kept.
    static std::map<std::string, QString> known;
    if (const auto it = known.find(name); it != known.end()) return it->second;
    const QString wanted = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).trimmed();
    const QString lower = wanted.toLower();
    QString family;
    for (const auto &m : metricfonts) {
        if (lower == QLatin1String(m.windows)) family = QString::fromLatin1(m.here);
    }
    if (family.isEmpty()) {
        for (const QString &f : QFontDatabase::families()) {
            if (f.compare(wanted, Qt::CaseInsensitive) == 0) family = f;
        }
    }
    // Verdana, Tahoma, MS Sans Serif and the other missing faces.
    if (family.isEmpty()) family = QStringLiteral("DejaVu Sans");
    known.emplace(name, family);
    return family;
}

QString fixedpitchfamily()
{
    ensureguiapplication();
    for (const char *name : {"Liberation Mono", "DejaVu Sans Mono"}) {
        const QString family = QString::fromLatin1(name);
        if (QFontDatabase::families().contains(family) && QFontDatabase::isFixedPitch(family)) return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QChar symbolfontchar(QChar c)
{
    static const char16_t greekupper[26] = {
        0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C,
        0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
    static const char16_t greeklower[26] = {
        0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC,
        0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
    static const char16_t high[96] = {
        0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
        0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260,
        0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205,
        0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9,
        0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA,
        0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8,
        0x23A9, 0x23AA, 0x0020, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5,
        0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0020};
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') return QChar(greekupper[u - 'A']);
    if (u >= 'a' && u <= 'z') return QChar(greeklower[u - 'a']);
    if (u >= 0xA0 && u <= 0xFF) return QChar(high[u - 0xA0]);
    switch (u) {
    case 0x22: return QChar(0x2200);
    case 0x24: return QChar(0x2203);
    case 0x27: return QChar(0x220B);
    case 0x2A: return QChar(0x2217);
    case 0x2D: return QChar(0x2212);
    case 0x40: return QChar(0x2245);
    case 0x5C: return QChar(0x2234);
    case 0x5E: return QChar(0x22A5);
    case 0x60: return QChar(0x203E);
    case 0x7E: return QChar(0x223C);
    default: return c;
    }
}

static bool issymbolfont(const Font &font)
{
    return font.charset == SYMBOL_CHARSET || QString::fromStdString(font.name).trimmed().compare(
                                                 QLatin1String("symbol"), Qt::CaseInsensitive) == 0;
}

QFont toqfont(const Font &font)
{
    ensureguiapplication();
    QFont f(fontfamilyfor(font.name));
    // Windows point sizes are at 96 pixels per inch; a zero size is the default 8.
    const int points = font.size == 0 ? 8 : std::abs(font.size);
    f.setPixelSize(std::max(1, (points * 96 + 36) / 72));
    f.setBold(font.style & fsBold);
    f.setItalic(font.style & fsItalic);
    f.setUnderline(font.style & fsUnderline);
    f.setStrikeOut(font.style & fsStrikeOut);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

static QString displaytext(const Font &font, const QString &text)
{
    if (!issymbolfont(font)) return text;
    QString out = text;
    for (QChar &c : out) c = symbolfontchar(c);
    return out;
}

// ---------------------------------------------------------------- measuring

namespace {

class Systemfontmetrics final : public FontMetrics {
public:
    int textwidth(const Font &font, const QString &text) const override
    {
        return QFontMetrics(toqfont(font)).horizontalAdvance(displaytext(font, text));
    }
    int textheight(const Font &font) const override { return QFontMetrics(toqfont(font)).height(); }
};

} // namespace

const FontMetrics &fontmetrics()
{
    static const Systemfontmetrics metrics;
    return metrics;
}

// ---------------------------------------------------------------- Canvas

Canvas::Canvas(QImage *target) : target_(target)
{
    if (target_->format() != QImage::Format_RGB32) *target_ = target_->convertToFormat(QImage::Format_RGB32);
}

Canvas::Canvas(QImage *target, Boxonly) : Canvas(target)
{
    boxonly_ = true;
}

TColor Canvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= target_->width() || y >= target_->height()) return 0xFFFFFFFFu;
    return qrgbtocolour(reinterpret_cast<const uint32_t *>(target_->constScanLine(y))[x]);
}

void Canvas::setpixel(int x, int y, TColor colour)
{
    if (x < 0 || y < 0 || x >= target_->width() || y >= target_->height()) return;
    wrote(QRect(x, y, 1, 1));
    if (boxonly_) return;
    reinterpret_cast<uint32_t *>(target_->scanLine(y))[x] = colourtoqrgb(colour);
}

void Canvas::lockpixels()
{
    pixels_ = reinterpret_cast<uint32_t *>(target_->bits());
    stride_ = target_->bytesPerLine() / 4;
    pixelswidth_ = target_->width();
    pixelsheight_ = target_->height();
}

void Canvas::rop(int x, int y, uint32_t s, PenMode mode)
{
    if (x < 0 || y < 0 || x >= pixelswidth_ || y >= pixelsheight_) return;
    uint32_t &d = pixels_[y * stride_ + x];
    uint32_t r;
    switch (mode) {
    case PenMode::Copy: r = s; break;
    case PenMode::Xor: r = s ^ d; break;
    case PenMode::NotXor: r = ~(s ^ d); break;
    case PenMode::Mask: r = s & d; break;
    default: r = s; break;
    }
    d = 0xFF000000u | (r & 0x00FFFFFFu);
}

namespace {

// rop over n pixels from p, each step pixels on from the one before.
template <class Combine> void ropeach(uint32_t *p, qsizetype step, int n, Combine combine)
{
    for (int i = 0; i < n; ++i, p += step) *p = 0xFF000000u | (combine(*p) & 0x00FFFFFFu);
}

void ropalong(uint32_t *p, qsizetype step, int n, uint32_t s, PenMode mode)
{
    switch (mode) {
    case PenMode::Xor: ropeach(p, step, n, [s](uint32_t d) { return s ^ d; }); break;
    case PenMode::NotXor: ropeach(p, step, n, [s](uint32_t d) { return ~(s ^ d); }); break;
    case PenMode::Mask: ropeach(p, step, n, [s](uint32_t d) { return s & d; }); break;
    case PenMode::Copy: ropeach(p, step, n, [s](uint32_t) { return s; }); break;
    }
}

// A run of one pixel value, filled by the C library's wide fill: a stave
// line is a thousand pixels.
void fillpixels(uint32_t *p, size_t n, uint32_t value)
{
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    std::wmemset(reinterpret_cast<wchar_t *>(p), static_cast<wchar_t>(value), n);
}

// Whether p[a..b] all hold value: a run of one value matches itself one
// pixel on, which the C library's compare checks many pixels at a time.
bool allvalue(const uint32_t *p, int a, int b, uint32_t value)
{
    return p[a] == value && std::memcmp(p + a, p + a + 1, size_t(b - a) * sizeof(uint32_t)) == 0;
}

// The first and last pixel of p[a..b] other than value, a run of value being
// passed over a block at a time; first > b and last < a when there is none.
constexpr int runblock = 128;

int firstother(const uint32_t *p, int a, int b, uint32_t value)
{
    while (b - a + 1 >= runblock && allvalue(p, a, a + runblock - 1, value)) a += runblock;
    while (a <= b && p[a] == value) ++a;
    return a;
}

int lastother(const uint32_t *p, int a, int b, uint32_t value)
{
    while (b - a + 1 >= runblock && allvalue(p, b - runblock + 1, b, value)) b -= runblock;
    while (b >= a && p[b] == value) --b;
    return b;
}

} // namespace

// One-pixel line by Bresenham's rule, leaving out the last point unless asked.
// The dash pattern of the pen style runs along the pixels.
void Canvas::thinline(int x1, int y1, int x2, int y2, bool lastpixel)
{
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6};
    const int *pattern = nullptr;
    int parts = 0;
    switch (pen.style) {
    case PenStyle::Clear: return;
    case PenStyle::Dash: pattern = dash; parts = 2; break;
    case PenStyle::Dot: pattern = dot; parts = 2; break;
    case PenStyle::DashDot: pattern = dashdot; parts = 4; break;
    default: break;
    }
    const QRect box(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    const bool levelcopy = !pattern && y1 == y2 && pen.mode == PenMode::Copy;
    if (boxonly_ || !levelcopy) wrote(box);
    if (boxonly_) return;
    lockpixels();
    const uint32_t s = colourtoqrgb(pen.color);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    if (!pattern && (x1 == x2 || y1 == y2)) {
        // Level and upright lines (stave lines, stems, barlines) are the
        // same pixels as the stepping below, visited as a run.
        if (x1 == x2 && y1 == y2 && !lastpixel) return;
        const bool level = y1 == y2;
        int a = level ? x1 : y1, b = level ? x2 : y2;
        if (!lastpixel) b -= level ? sx : sy;
        if (a > b) std::swap(a, b);
        const int fixed = level ? y1 : x1;
        if (fixed < 0 || fixed >= (level ? pixelsheight_ : pixelswidth_)) return;
        a = std::max(a, 0);
        b = std::min(b, (level ? pixelswidth_ : pixelsheight_) - 1);
        if (levelcopy) {
            // A stave line drawn again over itself changes nothing: only the
            // pixels it changes count as written, so that the screen is
            // painted again only there.
            const uint32_t value = 0xFF000000u | s;
            uint32_t *row = pixels_ + y1 * stride_;
            if (a > b || allvalue(row, a, b, value)) return;
            a = firstother(row, a, b, value);
            b = lastother(row, a, b, value);
            fillpixels(row + a, size_t(b - a + 1), value);
            wrote(QRect(a, y1, b - a + 1, 1));
            return;
        }
        // Clipped above, so each pixel is the next one along, with the
        // mode chosen once for the run.
        if (a <= b)
            ropalong(level ? pixels_ + y1 * stride_ + a : pixels_ + a * stride_ + x1, level ? 1 : stride_, b - a + 1, s,
                     pen.mode);
        return;
    }
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int err = dx + dy;
    int x = x1, y = y1, count = 0, part = 0;
    for (;;) {
        const bool end = (x == x2 && y == y2);
        if (end && !lastpixel) break;
        if (!pattern || part % 2 == 0) rop(x, y, s, pen.mode);
        if (pattern && ++count >= pattern[part]) {
            count = 0;
            part = (part + 1) % parts;
        }
        if (end) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

void Canvas::MoveTo(int x, int y)
{
    penpos_ = QPoint(x, y);
}

void Canvas::LineTo(int x, int y)
{
    // A thin line is one segment of Polyline, without a list of its points.
    if (pen.width <= 1) thinline(penpos_.x(), penpos_.y(), x, y, false);
    else Polyline({penpos_, QPoint(x, y)});
    penpos_ = QPoint(x, y);
}

// Shapes are drawn into a coverage picture first (brush in one colour, pen
// in another), then each covered pixel is combined with the page once, so
// xor and mask modes never hit a pixel twice in one call.
enum { shRect, shEllipse, shPolygon, shPolyline, shFill };

namespace {

// The ceiling of num / den for den > 0.
int64_t ceildiv(int64_t num, int64_t den)
{
    return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

// Even-odd fill of a polygon into the coverage picture whose top-left pixel
// is origin. A pixel is inside when its own integer point is, the point the
// one-pixel outline passes through: sampling half a pixel off, as the
// painter does without antialiasing, leaves holes between a sloped fill and
// its outline. Points on left and top edges are inside, on right and bottom
// edges outside, so polygons sharing an edge neither gap nor overlap.
void fillpolygon(QImage &cover, QPoint origin, QSize size, const std::vector<QPoint> &points, QRgb mark)
{
    const size_t n = points.size();
    if (n < 3) return;
    int top = points[0].y(), bottom = top;
    for (const QPoint &q : points) {
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    }
    top = std::max(top, origin.y());
    bottom = std::min(bottom, origin.y() + size.height());
    std::vector<int64_t> cuts;
    for (int y = top; y < bottom; ++y) {
        cuts.clear();
        for (size_t i = 0; i < n; ++i) {
            const QPoint a = points[i], b = points[(i + 1) % n];
            // Each edge counts for the rows from its upper end to just above
            // its lower end, so a vertex between two edges is met once.
            if ((a.y() <= y) == (b.y() <= y)) continue;
            const int64_t dy = b.y() - a.y(), dx = b.x() - a.x();
            int64_t num = int64_t(a.x()) * dy + int64_t(y - a.y()) * dx, den = dy;
            if (den < 0) num = -num, den = -den;
            cuts.push_back(ceildiv(num, den));
        }
        std::sort(cuts.begin(), cuts.end());
        uint32_t *row = reinterpret_cast<uint32_t *>(cover.scanLine(y - origin.y()));
        for (size_t i = 0; i + 1 < cuts.size(); i += 2) {
            const int64_t from = std::max<int64_t>(cuts[i], origin.x());
            const int64_t to = std::min<int64_t>(cuts[i + 1], origin.x() + size.width());
            for (int64_t x = from; x < to; ++x) row[x - origin.x()] = mark;
        }
    }
}

} // namespace

void Canvas::shape(int kind, int x1, int y1, int x2, int y2, const std::vector<QPoint> *points)
{
    const bool thin = pen.width <= 1;
    const bool haspen = pen.style != PenStyle::Clear && kind != shFill;
    const bool hasbrush = brush.style == BrushStyle::Solid && kind != shPolyline;
    if (!haspen && !hasbrush) return;

    // A filled rectangle without an outline, or with a one-pixel solid
    // outline in the brush's colour, covers its box exactly.
    const bool plainoutline = haspen && thin && pen.style == PenStyle::Solid && pen.color == brush.color;
    if (kind == shFill || (kind == shRect && hasbrush && (!haspen || plainoutline))) {
        const QRect area = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                                 QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1))
                               .intersected(target_->rect());
        if (area.isEmpty()) return;
        wrote(area);
        if (boxonly_) return;
        lockpixels();
        const uint32_t fill = colourtoqrgb(brush.color);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (pen.mode == PenMode::Copy) {
                uint32_t *row = pixels_ + y * stride_;
                std::fill(row + area.left(), row + area.right() + 1, 0xFF000000u | (fill & 0x00FFFFFFu));
            } else {
                for (int x = area.left(); x <= area.right(); ++x) rop(x, y, fill, pen.mode);
            }
        }
        return;
    }

    QRect box;
    if (points) {
        for (const QPoint &p : *points) box = box.united(QRect(p, QSize(1, 1)));
    } else {
        box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    }
    const int margin = pen.width / 2 + 2;
    box.adjust(-margin, -margin, margin, margin);
    box = box.intersected(target_->rect());
    if (box.isEmpty()) return;
    if (boxonly_) {
        wrote(box);
        return;
    }

    // Work pictures are kept between calls (a new picture and painter per
    // shape cost more than the shape); only their top-left box is used.
    thread_local QImage coverpool, penpool;
    auto workpicture = [&](QImage &pool, QImage::Format format, uint32_t clear) -> QImage & {
        if (pool.width() < box.width() || pool.height() < box.height())
            pool = QImage(std::max(pool.width(), box.width()), std::max(pool.height(), box.height()), format);
        for (int y = 0; y < box.height(); ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(pool.scanLine(y));
            std::fill(row, row + box.width(), clear);
        }
        return pool;
    };
    QImage &cover = workpicture(coverpool, QImage::Format_ARGB32_Premultiplied, 0);
    constexpr QRgb brushmark = 0xFF0000FFu, penmark = 0xFFFF0000u;
    if (hasbrush && kind == shPolygon) fillpolygon(cover, box.topLeft(), box.size(), *points, brushmark);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.left(), -box.top());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const int w = x2 - x1, h = y2 - y1;
        if (hasbrush) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(brushmark));
            switch (kind) {
            case shRect:
            case shFill: p.fillRect(QRect(x1, y1, w, h), QColor::fromRgba(brushmark)); break;
            case shEllipse: p.drawEllipse(QRect(x1, y1, w, h)); break;
            case shPolygon: break;
            default: break;
            }
        }
        if (haspen && !thin) {
            QPen qp(QColor::fromRgba(penmark), pen.width, Qt::SolidLine,
                    kind == shRect ? Qt::SquareCap : Qt::RoundCap,
                    kind == shRect ? Qt::MiterJoin : Qt::RoundJoin);
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            switch (kind) {
            case shRect: p.drawRect(QRectF(x1 + 0.5, y1 + 0.5, w - 1, h - 1)); break;
            case shEllipse: p.drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, w - 1, h - 1)); break;
            case shPolygon: p.drawPolygon(points->data(), static_cast<int>(points->size())); break;
            case shPolyline: p.drawPolyline(points->data(), static_cast<int>(points->size())); break;
            default: break;
            }
        } else if (haspen && kind == shEllipse) {
            QPen qp(QColor::fromRgba(penmark), 0);
            qp.setCosmetic(true);
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRect(x1, y1, w - 1, h - 1));
        }
    }
    const uint32_t brushpixel = colourtoqrgb(brush.color);
    const uint32_t penpixel = colourtoqrgb(pen.color);
    // Thin outlines of rectangles and polygons are traced here so that they
    // follow the one-pixel rule of LineTo exactly.
    std::vector<QPoint> outline;
    if (haspen && thin && kind != shEllipse) {
        if (kind == shRect) {
            outline = {{x1, y1}, {x2 - 1, y1}, {x2 - 1, y2 - 1}, {x1, y2 - 1}, {x1, y1}};
        } else {
            outline = *points;
            if (kind == shPolygon && !outline.empty()) outline.push_back(outline.front());
        }
    }
    if (!outline.empty()) {
        // Mark the outline in the coverage picture, honouring the dash pattern.
        const Pen keep = pen;
        QImage *keeptarget = target_;
        const QRect keepwritten = written_;
        QImage &penlayer = workpicture(penpool, QImage::Format_RGB32, 0xFF000000u);
        target_ = &penlayer;
        pen.mode = PenMode::Copy;
        pen.color = 0xFFFFFF;
        for (size_t i = 1; i < outline.size(); ++i) {
            thinline(outline[i - 1].x() - box.left(), outline[i - 1].y() - box.top(),
                     outline[i].x() - box.left(), outline[i].y() - box.top(),
                     false);
        }
        // A lone point (a polygon of one place) still shows one pixel.
        lockpixels();
        if (outline.size() == 1) rop(outline[0].x() - box.left(), outline[0].y() - box.top(), 0xFFFFFFFF, pen.mode);
        target_ = keeptarget;
        written_ = keepwritten;
        pen = keep;
        for (int y = 0; y < box.height(); ++y) {
            const uint32_t *src = reinterpret_cast<const uint32_t *>(penlayer.constScanLine(y));
            uint32_t *dst = reinterpret_cast<uint32_t *>(cover.scanLine(y));
            for (int x = 0; x < box.width(); ++x)
                if (src[x] & 0xFFFFFF) dst[x] = penmark;
        }
    }
    lockpixels();
    wrote(box);
    for (int y = 0; y < box.height(); ++y) {
        const uint32_t *c = reinterpret_cast<const uint32_t *>(cover.constScanLine(y));
        for (int x = 0; x < box.width(); ++x) {
            if (c[x] == penmark) rop(box.left() + x, box.top() + y, penpixel, pen.mode);
            else if (c[x] == brushmark) rop(box.left() + x, box.top() + y, brushpixel, pen.mode);
        }
    }
}

void Canvas::Polyline(const std::vector<QPoint> &points)
{
    if (points.empty() || pen.style == PenStyle::Clear) return;
    if (pen.width <= 1) {
        for (size_t i = 1; i < points.size(); ++i)
            thinline(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), false);
        return;
    }
    shape(shPolyline, 0, 0, 0, 0, &points);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    shape(shRect, x1, y1, x2, y2, nullptr);
}

void Canvas::FillRect(int x1, int y1, int x2, int y2)
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1 || brush.style != BrushStyle::Solid) return;
    // FillRect paints the brush as it stands, whatever the pen mode.
    const PenMode keep = pen.mode;
    pen.mode = PenMode::Copy;
    shape(shFill, x1, y1, x2, y2, nullptr);
    pen.mode = keep;
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    shape(shEllipse, x1, y1, x2, y2, nullptr);
}

void Canvas::Polygon(const std::vector<QPoint> &points)
{
    if (points.empty()) return;
    shape(shPolygon, 0, 0, 0, 0, &points);
}

int Canvas::TextWidth(const QString &text)
{
    return fontmetrics().textwidth(font, text);
}

int Canvas::TextHeight(const QString &text)
{
    (void)text;
    return fontmetrics().textheight(font);
}

QSize Canvas::TextExtent(const QString &text)
{
    return QSize(TextWidth(text), TextHeight(text));
}

void Canvas::TextOut(int x, int y, const QString &text)
{
    if (text.isEmpty()) return;
    const QFont qf = toqfont(font);
    const QFontMetrics fm(qf);
    const QString shown = displaytext(font, text);
    const QRect box(x, y, fm.horizontalAdvance(shown), fm.height());
    // Glyphs may reach past their advance and line box (italics, accents).
    wrote(box.united(fm.boundingRect(shown).translated(x, y + fm.ascent()))
              .adjusted(-fm.height(), -fm.height(), fm.height(), fm.height()));
    if (boxonly_) return;
    QPainter p(target_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    if (brush.style == BrushStyle::Solid) p.fillRect(box, QColor::fromRgb(colourtoqrgb(brush.color)));
    p.setFont(qf);
    p.setPen(QColor::fromRgb(colourtoqrgb(font.color)));
    p.drawText(QPoint(x, y + fm.ascent()), shown);
}

namespace {

// The box of a picture's dark pixels (those a monochrome copy shows in the
// foreground colour), remembered per picture.
QRect inkbounds(const QImage &image)
{
    thread_local std::unordered_map<qint64, QRect> known;
    thread_local qint64 lastkey = 0;
    thread_local QRect lastbox;
    if (lastkey != 0 && image.cacheKey() == lastkey) return lastbox;
    const auto found = known.find(image.cacheKey());
    if (found != known.end()) {
        lastkey = found->first;
        lastbox = found->second;
        return lastbox;
    }
    // Dark is qGray below 128; a pixel whose three channels are all at
    // least 128 is never dark, which passes most of a picture quickly.
    const int width = image.width(), height = image.height();
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            if ((p & 0x808080u) == 0x808080u || qGray(p) >= 128) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    const QRect box = top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    if (known.size() > 4096) known.clear();
    known.emplace(image.cacheKey(), box);
    lastkey = image.cacheKey();
    lastbox = box;
    return box;
}

} // namespace

namespace {

// One row of a copy: each target pixel combined with its source pixel.
// Columns maps target columns (from clipleft) to source columns, -1 for
// none; without it the source column is the target column less shift.
template <CopyMode Mode>
void copyrow(uint32_t *drow, const uint32_t *srow, const int *columns, int first, int last, int clipleft,
             bool monochrome, uint32_t fore, uint32_t back)
{
    for (int tx = first; tx <= last; ++tx) {
        const int sx = columns ? columns[tx - clipleft] : tx - clipleft;
        uint32_t s = (srow && sx >= 0) ? srow[sx] : 0xFFFFFFFFu;
        // Every channel at 128 or more is light whatever qGray weighs.
        if (monochrome) s = (s & 0x808080u) != 0x808080u && qGray(s) < 128 ? fore : back;
        uint32_t &d = drow[tx];
        uint32_t r;
        if constexpr (Mode == CopyMode::SrcAnd) r = s & d;
        else if constexpr (Mode == CopyMode::SrcPaint) r = s | d;
        else if constexpr (Mode == CopyMode::SrcInvert) r = s ^ d;
        else if constexpr (Mode == CopyMode::NotSrcCopy) r = ~s;
        else if constexpr (Mode == CopyMode::DstInvert) r = ~d;
        else r = s;
        d = 0xFF000000u | (r & 0x00FFFFFFu);
    }
}

} // namespace

void Canvas::StretchDraw(const QRect &dest, const QImage &source, const QRect &sourcerect, bool monochrome)
{
    if (dest.width() <= 0 || dest.height() <= 0 || sourcerect.width() <= 0 || sourcerect.height() <= 0)
        return;
    QImage converted;
    const QImage *srcp = &source;
    if (source.format() != QImage::Format_RGB32) {
        converted = source.convertToFormat(QImage::Format_RGB32);
        srcp = &converted;
    }
    const QImage &src = *srcp;
    const uint32_t fore = colourtoqrgb(font.color), back = colourtoqrgb(brush.color);
    const QRect clip = dest.intersected(target_->rect());
    if (clip.isEmpty()) return;
    const uint32_t backrgb = back & 0x00FFFFFFu;
    const bool inkonly = monochrome && ((copymode == CopyMode::SrcAnd && backrgb == 0x00FFFFFFu) ||
                                        ((copymode == CopyMode::SrcPaint || copymode == CopyMode::SrcInvert) &&
                                         backrgb == 0));
    if (boxonly_) {
        // Where the background leaves the page as it is, only the picture's
        // inked box can change it.
        if (inkonly && dest.size() == sourcerect.size())
            wrote(clip.intersected(inkbounds(src).translated(dest.topLeft() - sourcerect.topLeft())));
        else wrote(clip);
        return;
    }
    wrote(clip);
    auto rowcopier = [&]() {
        switch (copymode) {
        case CopyMode::SrcAnd: return copyrow<CopyMode::SrcAnd>;
        case CopyMode::SrcPaint: return copyrow<CopyMode::SrcPaint>;
        case CopyMode::SrcInvert: return copyrow<CopyMode::SrcInvert>;
        case CopyMode::NotSrcCopy: return copyrow<CopyMode::NotSrcCopy>;
        case CopyMode::DstInvert: return copyrow<CopyMode::DstInvert>;
        default: return copyrow<CopyMode::SrcCopy>;
        }
    };
    if (dest.size() == sourcerect.size()) {
        // One to one: only the part of the picture that can change the page
        // is visited (its inked box when the background leaves the page).
        const QPoint shift = sourcerect.topLeft() - dest.topLeft();
        QRect area = clip.intersected(src.rect().translated(-shift));
        if (inkonly) area = area.intersected(inkbounds(src).translated(-shift));
        const auto row = rowcopier();
        const uint32_t *const srcbits = reinterpret_cast<const uint32_t *>(src.constBits());
        const qsizetype srcstride = src.bytesPerLine() / 4;
        uint32_t *const dstbits = reinterpret_cast<uint32_t *>(target_->bits());
        const qsizetype dststride = target_->bytesPerLine() / 4;
        for (int ty = clip.top(); ty <= clip.bottom(); ++ty) {
            uint32_t *drow = dstbits + ty * dststride;
            const bool inside = !area.isEmpty() && ty >= area.top() && ty <= area.bottom();
            if (!inside) {
                // A row beside the picture reads as white throughout.
                if (!inkonly) row(drow, nullptr, nullptr, clip.left(), clip.right(), 0, monochrome, fore, back);
                continue;
            }
            // Target column tx reads source column tx + shift.
            const uint32_t *srow = srcbits + (ty + shift.y()) * srcstride;
            if (!inkonly) {
                row(drow, nullptr, nullptr, clip.left(), area.left() - 1, 0, monochrome, fore, back);
                row(drow, nullptr, nullptr, area.right() + 1, clip.right(), 0, monochrome, fore, back);
            }
            row(drow, srow, nullptr, area.left(), area.right(), -shift.x(), monochrome, fore, back);
        }
        return;
    }
    // Source column of every target column, worked out once per copy; an
    // unstretched copy maps pixels one to one.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<size_t>(clip.width()));
    const bool stretchx = dest.width() != sourcerect.width(), stretchy = dest.height() != sourcerect.height();
    for (int tx = clip.left(); tx <= clip.right(); ++tx) {
        const int sx = sourcerect.left() +
                       (stretchx ? static_cast<int>(static_cast<int64_t>(tx - dest.left()) * sourcerect.width() /
                                                    dest.width())
                                 : tx - dest.left());
        columns[static_cast<size_t>(tx - clip.left())] = sx >= 0 && sx < src.width() ? sx : -1;
    }
    // Pixels of the background that leave the page as it is need no visit:
    // only the source's inked rows and columns are copied then.
    const QRect ink = inkonly ? inkbounds(src) : src.rect();
    int txfirst = clip.left(), txlast = clip.right();
    if (inkonly) {
        auto inked = [&](int tx) {
            const int sx = columns[static_cast<size_t>(tx - clip.left())];
            return sx >= ink.left() && sx <= ink.right();
        };
        while (txfirst <= txlast && !inked(txfirst)) ++txfirst;
        while (txlast >= txfirst && !inked(txlast)) --txlast;
        if (txfirst > txlast) return;
    }
    const uint32_t *const srcbits = reinterpret_cast<const uint32_t *>(src.constBits());
    const qsizetype srcstride = src.bytesPerLine() / 4;
    uint32_t *const dstbits = reinterpret_cast<uint32_t *>(target_->bits());
    const qsizetype dststride = target_->bytesPerLine() / 4;
    const auto row = rowcopier();
    for (int ty = clip.top(); ty <= clip.bottom(); ++ty) {
        const int sy = sourcerect.top() +
                       (stretchy ? static_cast<int>(static_cast<int64_t>(ty - dest.top()) * sourcerect.height() /
                                                    dest.height())
                                 : ty - dest.top());
        if (inkonly && (sy < ink.top() || sy > ink.bottom())) continue;
        const uint32_t *srow = sy >= 0 && sy < src.height() ? srcbits + sy * srcstride : nullptr;
        row(dstbits + ty * dststride, srow, columns.data(), txfirst, txlast, clip.left(), monochrome, fore, back);
    }
}

void Canvas::CopyRect(const QRect &dest, Canvas &source, const QRect &sourcerect)
{
    if (&source == this) {
        const QImage copy = *target_;
        StretchDraw(dest, copy, sourcerect, false);
    } else {
        StretchDraw(dest, source.image(), sourcerect, false);
    }
}

// ---------------------------------------------------------------- Bitmap

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height, bool monochrome) : monochrome_(monochrome)
{
    setsize(width, height);
}

Bitmap::Bitmap(const QImage &image, bool monochrome)
    : image_(image.convertToFormat(QImage::Format_RGB32)), monochrome_(monochrome)
{
}

Bitmap::Bitmap(const Bitmap &other) : image_(other.image_.copy()), monochrome_(other.monochrome_) {}

Bitmap &Bitmap::operator=(const Bitmap &other)
{
    if (this != &other) {
        image_ = other.image_.copy();
        monochrome_ = other.monochrome_;
        ++picture_;
        canvas_.reset();
    }
    return *this;
}

void Bitmap::setsize(int width, int height)
{
    canvas_.reset();
    ++picture_;
    width = std::max(0, width);
    height = std::max(0, height);
    // The same size again keeps the memory, which has been written before.
    if (image_.isNull() || image_.width() != width || image_.height() != height ||
        image_.format() != QImage::Format_RGB32 || !image_.isDetached())
        image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(0xFFFFFFFFu);
}

Canvas &Bitmap::canvas()
{
    if (!canvas_) canvas_ = std::make_unique<Canvas>(&image_);
    return *canvas_;
}

void Bitmap::monochromerow(int y, uint8_t *out) const
{
    const uint32_t *src = reinterpret_cast<const uint32_t *>(image_.constScanLine(y));
    const int w = image_.width();
    // Bytes of eight pixels, the leftmost in the top bit; white is 1. Four
    // pixels are compared at once, their alpha ignored; a page is mostly
    // white, so 32 white pixels in a row are one test.
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i ones = _mm_set1_epi32(-1);
    static constexpr uint8_t reversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    auto four = [&](int x) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x)), alpha);
        return _mm_cmpeq_epi32(v, ones);
    };
    auto byteof = [&](__m128i a, __m128i b) {
        return static_cast<uint8_t>(reversed[_mm_movemask_ps(_mm_castsi128_ps(a))] << 4 |
                                    reversed[_mm_movemask_ps(_mm_castsi128_ps(b))]);
    };
    int x = 0;
    for (; x + 32 <= w; x += 32) {
        __m128i all = ones;
        for (int k = 0; k < 8; ++k)
            all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x + 4 * k)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(all, alpha), ones)) == 0xFFFF) {
            std::memset(out + x / 8, 0xFF, 4);
        } else {
            for (int b = 0; b < 4; ++b) out[x / 8 + b] = byteof(four(x + 8 * b), four(x + 8 * b + 4));
        }
    }
    for (; x + 8 <= w; x += 8) out[x / 8] = byteof(four(x), four(x + 4));
    if (x < w) {
        uint8_t byte = 0;
        for (int k = 0; x + k < w; ++k)
            if ((src[x + k] & 0xFFFFFF) == 0xFFFFFF) byte |= static_cast<uint8_t>(0x80 >> k);
        out[x / 8] = byte;
    }
}

void Bitmap::swapimage(Bitmap &other)
{
    std::swap(image_, other.image_);
    std::swap(monochrome_, other.monochrome_);
    ++picture_;
    ++other.picture_;
}

QImage Bitmap::tomonochrome() const
{
    QImage mono(image_.size(), QImage::Format_Mono);
    mono.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    for (int y = 0; y < image_.height(); ++y) monochromerow(y, mono.scanLine(y));
    return mono;
}

} // namespace sv
