#include "render/pagefurniture.h"

#include "render/draw.h"
#include "services/programstate.h"
#include "services/textcodec.h"

#include <algorithm>
#include <cctype>

namespace sv {

const char *const pagenumberstyles[6] = {"$", "p$.", "Page $", "$ of *", "p$/*", "Page $ of *"};

namespace {

constexpr std::size_t maxheaderfooter = 255;

std::size_t findplaceholder(const std::string &t, const std::string &p, bool ignorecase)
{
    if (!ignorecase) return t.find(p);
    auto it = std::search(t.begin(), t.end(), p.begin(), p.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
    return it == t.end() ? std::string::npos : std::size_t(it - t.begin());
}

void replacefirst(std::string &t, const std::string &p, const std::string &value, bool ignorecase)
{
    const std::size_t at = findplaceholder(t, p, ignorecase);
    if (at == std::string::npos) return;
    t.replace(at, p.size(), value);
    if (t.size() > maxheaderfooter) t.resize(maxheaderfooter);
}

} // namespace

std::string expandheaderfootertext(const std::string &text)
{
    std::string t = text.substr(0, maxheaderfooter);
    const std::string page = std::to_string(hfpagenumber);
    replacefirst(t, "@P", page, true);
    replacefirst(t, "@F", hffilepath, true);
    replacefirst(t, "@N", hffilename, true);
    replacefirst(t, "@D", hflongdate, false);
    replacefirst(t, "@d", hfshortdate, false);
    replacefirst(t, "@T", hftime, true);
    replacefirst(t, "[partname]", "", true);
    replacefirst(t, "@L", hflastpage, true);
    const bool odd1 = t.find("@1") != std::string::npos;
    const bool even2 = t.find("@2") != std::string::npos;
    const bool odd3 = t.find("@3") != std::string::npos;
    replacefirst(t, "@1", page, true);
    replacefirst(t, "@3", page, true);
    replacefirst(t, "@2", page, true);
    const bool even = hfpagenumber % 2 == 0;
    if (((odd1 || odd3) && even) || (odd3 && hfpagenumber == 1) || (even2 && !even)) t.clear();
    return t;
}

std::string pagenumbertext(int p, const Tscoreoptions &options, int lastpage)
{
    std::string t = pagenumberstyles[options.pnstyle < 6 ? options.pnstyle : 0];
    const int n = options.startpage + p - 1;
    if (const auto at = t.find('$'); at != std::string::npos) t.replace(at, 1, std::to_string(n));
    if (options.pnstyle >= 3) {
        const int last = lastpage + options.startpage - 1;
        if (const auto at = t.find('*'); at != std::string::npos) t.replace(at, 1, std::to_string(last));
    }
    return t;
}

void drawpagenumber(int p, const Tscoreoptions &options, int w, int h, int scale, Canvas &canvas,
                    uint32_t colour)
{
    if (!options.withpn || (p == 1 && !options.pnpg1)) return;
    const Font keep = canvas.font;
    const Brush keepbrush = canvas.brush;
    Font f = scorefontfont(scorefonts[0].assigned ? scorefonts[0] : options.scorefont);
    if (scale != 1) f.size *= scale;
    f.style = options.pnfstyle;
    f.color = colour;
    canvas.font = f;
    canvas.brush.style = BrushStyle::Clear;
    const QString text = toqstring(pagenumbertext(p, options, scorepagecount));
    const QSize extent = canvas.TextExtent(text);
    int k = options.pnpos % 3;
    if (p % 2 == 0 && options.pnalt) k = 2 - k;
    const int x = k == 0 ? 0 : k == 1 ? (w - extent.width()) / 2 : w - extent.width();
    const int y = options.pnpos < 3 ? 0 : h - extent.height();
    canvas.TextOut(x, y, text);
    canvas.font = keep;
    canvas.brush = keepbrush;
}

void fillpreview(Canvas &image, uint32_t colour)
{
    const Brush keep = image.brush;
    image.brush = Brush{colour, BrushStyle::Solid};
    image.FillRect(0, 0, image.width(), image.height());
    image.brush = keep;
}

void clearpreview(Canvas &image)
{
    fillpreview(image, papercolour);
}

void clearrect(Canvas &canvas, const QRect &r)
{
    const Brush keep = canvas.brush;
    canvas.brush = Brush{clWhite, BrushStyle::Solid};
    canvas.FillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    canvas.brush = keep;
}

} // namespace sv
