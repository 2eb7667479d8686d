/*
 * Draws what surrounds the music on a page, and the small page preview. Header and footer text
 * goes through placeholder replacement, which reads the shared hf values, so these must be set for
 * the page before the text is expanded. The preview functions share previewscale: previewrects
 * places the areas of the sheet, and previewpoint carries page image positions into one of them.
 * Drawers that change a canvas's font, brush or pen put the old one back, so callers keep their
 * drawing state.
 */
#include "render/pagefurniture.h"

#include "layout/stavehelpers.h"
#include "model/score.h"
#include "model/staves.h"
#include "model/systems.h"
#include "model/textmeasure.h"
#include "operations/queries.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "services/messages.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/programstate.h"
#include "services/textcodec.h"

#include <algorithm>
#include <cctype>

namespace sv {

// Indexed by pnstyle; '$' stands for the page number and '*' for the last one. The styles with a
// '*' must stay at 3 and up, because pagenumbertext tests for that.
const char *const pagenumberstyles[6] = {"$", "p$.", "Page $", "$ of *", "p$/*", "Page $ of *"};

namespace {

// In bytes; it bounds both the text taken in and the text after each replacement.
constexpr std::size_t maxheaderfooter = 255;

std::size_t findplaceholder(const std::string &t, const std::string &p, bool ignorecase)
{
    if (!ignorecase) return t.find(p);
    // The casts matter: toupper is undefined for a negative char, which bytes above 127 can be.
    auto it = std::search(t.begin(), t.end(), p.begin(), p.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
    return it == t.end() ? std::string::npos : std::size_t(it - t.begin());
}

// Replaces one occurrence only, so a second "@P" in the same text stays as typed. Without a match
// the text is left alone, its length included.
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
    // Case counts for this pair alone, since "@D" and "@d" give the long and the short date.
    replacefirst(t, "@D", hflongdate, false);
    replacefirst(t, "@d", hfshortdate, false);
    replacefirst(t, "@T", hftime, true);
    replacefirst(t, "[partname]", "", true);
    replacefirst(t, "@L", hflastpage, true);
    // Noted before the replacements below, which remove the tags that the page test at the end
    // depends on.
    const bool odd1 = t.find("@1") != std::string::npos;
    const bool even2 = t.find("@2") != std::string::npos;
    const bool odd3 = t.find("@3") != std::string::npos;
    replacefirst(t, "@1", page, true);
    replacefirst(t, "@3", page, true);
    replacefirst(t, "@2", page, true);
    const bool even = hfpagenumber % 2 == 0;
    // One tag decides for the whole text: "@1" keeps it on odd pages, "@3" on odd pages except
    // page 1, "@2" on even pages. So "- @2 -" gives "- 4 -" on page 4 and nothing on page 5.
    if (((odd1 || odd3) && even) || (odd3 && hfpagenumber == 1) || (even2 && !even)) t.clear();
    return t;
}

// Page p counts from 1 and is shifted by startpage. With startpage 5, p 3 and lastpage 10, style 3
// gives "7 of 14".
std::string pagenumbertext(int p, const Tscoreoptions &options, int lastpage)
{
    // A style of 6 or more falls back to the plain number, which has no '*' for the step below to
    // find.
    std::string t = pagenumberstyles[options.pnstyle < 6 ? options.pnstyle : 0];
    const int n = options.startpage + p - 1;
    if (const auto at = t.find('$'); at != std::string::npos) t.replace(at, 1, std::to_string(n));
    if (options.pnstyle >= 3) {
        const int last = lastpage + options.startpage - 1;
        if (const auto at = t.find('*'); at != std::string::npos) t.replace(at, 1, std::to_string(last));
    }
    return t;
}

void drawpagenumber(const Tscore &score, int p, const Tscoreoptions &options, int w, int h, int scale,
                    Canvas &canvas, uint32_t colour)
{
    if (!options.withpn || (p == 1 && !options.pnpg1)) return;
    const Font keep = canvas.font;
    const Brush keepbrush = canvas.brush;
    // The font kept for page numbers, as the score would take it in; drawing
    // leaves the score's font table as it is.
    Tscorefont pagenumberfont = defaultfont;
    favouritefontbyname("PAGE NUMBER", pagenumberfont);
    Font f = scorefontfont(pagenumberfont);
    if (scale != 1) f.size *= scale;
    f.style = options.pnfstyle;
    f.color = colour;
    canvas.font = f;
    canvas.brush.style = BrushStyle::Clear;
    const QString text = toqstring(pagenumbertext(p, options, score.scorepagecount));
    const QSize extent = canvas.TextExtent(text);
    // Positions 0 to 2 are left, centre and right at the top, 3 to 5 the same at the bottom.
    int k = options.pnpos % 3;
    // Even pages swap left and right while the centre stays: position 5 on page 2 goes from k 2 to
    // k 0, the bottom left.
    if (p % 2 == 0 && options.pnalt) k = 2 - k;
    const int x = k == 0 ? 0 : k == 1 ? (w - extent.width()) / 2 : w - extent.width();
    const int y = options.pnpos < 3 ? 0 : h - extent.height();
    canvas.TextOut(x, y, text);
    canvas.font = keep;
    canvas.brush = keepbrush;
}

void drawheaderfooterhelp(const Tscore &score, Canvas &page, int screenwidth)
{
    const double scale = score.pixelsperinch;
    const Tpagesetup &p = score.pagesetup;
    const int hh = int(roundeven(p.headm * scale));
    const int pw = int(roundeven((p.width - p.leftm - p.rightm - p.gutm) * scale));
    // Measured from the top margin, as the canvas starts there: a page 11 high with margins of 1
    // and a footer of 0.5 gives 8.5 inches.
    const int fb = int(roundeven((p.height - p.topm - p.botm - p.footm) * scale));
    clearpreview(page);
    const Font keepfont = page.font;
    const Brush keepbrush = page.brush;
    page.brush = Brush{0xC0C0C0, BrushStyle::Solid};
    page.FillRect(0, hh + 1, pw, fb - 2);
    page.font = Font{"Times New Roman", 15, 0, DEFAULT_CHARSET, clBlack};
    // Taken at size 15, before the font may shrink, so the line pitch does not depend on the size
    // that fits.
    const int m = page.TextHeight(QStringLiteral("M"));
    // This one message sets the size for the lines below: the font shrinks until it fits the
    // narrower of page and screen, but not below 1.
    const QString widest = toqstring(loadstr(msgheadfootareas));
    while (page.font.size > 1 && page.TextWidth(widest) > std::min(pw, screenwidth)) --page.font.size;
    int y = hh + 40;
    for (int n = 823; n <= 828; ++n) {
        const QString line = toqstring(loadstr(n));
        page.TextOut((pw - page.TextWidth(line)) / 2, y, line);
        y += m * 3 / 2;
    }
    page.font = keepfont;
    page.brush = keepbrush;
}

// Selects which staves drawbarcheckmark spans; any value other than 0, 1 or 2 takes the two-step
// default there.
uint8_t barcheckgrouping = 3;

// Centres a "?" between two barlines, counted from 1 on the first stave of the system, and over
// staves q to r. It does nothing without a page image or a valid stave.
void drawbarcheckmark(const Tscore &score, const Tsession &session, uint16_t s, int first, int last, bool wholegroup)
{
    Canvas *page = pageimagecanvas();
    if (!page || s < 1 || s > score.stavecount || !score.staves[s]) return;
    uint16_t f = s, l = s;
    systemextent(score, s, f, l);
    uint16_t q = s, r = s;
    switch (barcheckgrouping) {
    case 0: stavegroupextent(score, s, q, r, false, false); break;
    case 1: braceextent(score, s, q, r); break;
    case 2: barthruextent(score, s, q, r); break;
    default:
        stavegroupextent(score, s, q, r, false, true);
        // The two queries look at the range from the call above, and are evaluated before this
        // call changes q and r.
        stavegroupextent(score, s, q, r, anybarlinethrough(score, q, r), anystavebraced(score, q, r));
        break;
    }
    int left = 100, right = 100, n = 0;
    const Tstaverecord &fs = *score.staves[f];
    bool leftfound = false;
    for (int i = 1; i <= lastobject(fs); ++i) {
        if (fs.objects[i].typ != okbarline) continue;
        ++n;
        if (n == first) {
            // Barlines at 300 and 500 give 305 and 495, so the mark is centred on 400. A first
            // that matches no barline, such as 0, leaves the left edge at 100.
            left = fs.objects[i].x + 5;
            leftfound = true;
        }
        if (n == last) right = fs.objects[i].x - 5;
    }
    if (!leftfound) left = 100;
    const int top = score.staves[q]->sy - 2 * linespacing[0], bottom = score.staves[r]->sy + 2 * linespacing[0];
    // The size grows with the gaps between staves: q 2 and r 4 give 112.
    const int size = q != r && wholegroup ? 56 * (r - q) : 56;
    const Font font{"Times New Roman", size, 0, DEFAULT_CHARSET, clBlack};
    const Font keep = page->font;
    // Set only for measuring; drawscaledtext is handed the font itself.
    page->font = font;
    const QSize extent = page->TextExtent(QStringLiteral("?"));
    page->font = keep;
    drawscaledtext(*page, "?", font, (left + right - extent.width()) / 2, (top + bottom - extent.height()) / 2,
                   Tink{warningcolour, false}, 1.0f, false);
    redrawstavelines(score, session, s);
}

// Pixels of the preview for one inch of paper.
double previewscale = 40.0;
// Offsets from the middle line in line spacings, by line number from 1; entry 0 is not a line.
// Lines are added outward in turn, so the first five cover -2 to 2.
const int stavelineoffsets[13] = {0, 0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, 6};

Tpreviewrects previewrects(const Tscore &score, int imagewidth, bool gutterleft)
{
    const double sc = previewscale;
    const Tpagesetup &p = score.pagesetup;
    auto px = [sc](double inches) { return int(roundeven(inches * sc)); };
    const int l = px(gutterleft ? p.leftm + p.gutm : p.leftm);
    // The right edge is taken back from the image width, and the gutter is added on just one side.
    const int r = gutterleft ? imagewidth - px(p.rightm) : imagewidth - px(p.rightm + p.gutm);
    const int t = px(p.topm), hb = px(p.topm + p.headm), ft = px(p.height - p.botm - p.footm),
              b = px(p.height - p.botm);
    Tpreviewrects rects;
    // QRect includes both corner points, so the music shares row hb with the header and row ft
    // with the footer.
    rects.music = QRect(QPoint(l, hb), QPoint(r, ft));
    rects.header = QRect(QPoint(l, t), QPoint(r, hb));
    rects.footer = QRect(QPoint(l, ft), QPoint(r, b));
    return rects;
}

// Goes through inches: at 100 pixels per inch, x 250 is 2.5 inches, or 100 preview pixels at scale
// 40, plus the left edge of rect.
QPoint previewpoint(const Tscore &score, int x, int y, const QRect &rect)
{
    return QPoint(int(roundeven(x / score.pixelsperinch * previewscale + rect.left())),
                  int(roundeven(y / score.pixelsperinch * previewscale + rect.top())));
}

void drawpreviewstavelines(const Tscore &score, Canvas &canvas, int minx, int maxx, bool details, const QRect &rect,
                           int spacing, int lines, int sy)
{
    const Pen keep = canvas.pen;
    canvas.pen = Pen{details ? clBlack : 0xFF0000u, 1, PenStyle::Solid, PenMode::Copy};
    // Capped at 12, the last entry of stavelineoffsets.
    for (int k = 1; k <= std::min(lines, 12); ++k) {
        const int y = sy + spacing * stavelineoffsets[k];
        canvas.MoveTo(previewpoint(score, minx, y, rect).x(), previewpoint(score, minx, y, rect).y());
        canvas.LineTo(previewpoint(score, maxx, y, rect).x(), previewpoint(score, maxx, y, rect).y());
    }
    canvas.pen = keep;
}

void drawpreviewstaveends(const Tscore &score, Canvas &canvas, uint16_t s, const QRect &rect)
{
    if (s < 1 || s > score.stavecount || !score.staves[s]) return;
    const Tstaverecord &r = *score.staves[s];
    // A joined stave's end lines run down to the next stave, if there is one; otherwise the stave
    // is its own lower end.
    const uint16_t j = r.join && s < score.stavecount && score.staves[s + 1] ? uint16_t(s + 1) : s;
    const int top = r.sy - 2 * stavespacing(score, s), bottom = score.staves[j]->sy + 2 * stavespacing(score, j);
    const Pen keep = canvas.pen;
    canvas.pen = Pen{0x0000FFu, 1, PenStyle::Solid, PenMode::Copy};
    for (int x : {int(r.minx), int(r.maxx)}) {
        const QPoint a = previewpoint(score, x, top, rect), b = previewpoint(score, x, bottom, rect);
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
    }
    canvas.pen = keep;
}

void drawpreviewheaderfootertext(const Tscore &score, Canvas &canvas, int k, int pagenumber, const QRect &rect)
{
    if (!score.staves[0] || k < 1 || k > score.staves[0]->nobj) return;
    const Tobjectrecord &o = score.staves[0]->objects[k];
    // The object's kind decides which member holds its attributes and font, so both reads test it.
    const uint8_t att = o.typ == okfulltext ? o.ftext.fatt : o.text.tatt;
    if (att & tacontinuation) return;
    const uint8_t fontnumber = o.typ == okfulltext ? o.ftext.ffnt : o.text.font;
    Font font = scorefontfont(score.scorefonts[fontnumber]);
    // Scaled like the positions: size 24 at 96 pixels per inch becomes 10 at scale 40.
    font.size = int(roundeven(font.size * previewscale / score.pixelsperinch));
    // Must come before the expansion, which takes its page number from the hf values.
    setheaderfootervalues(score, pagenumber);
    const std::string text = expandheaderfootertext(objecttext(score, 0, k, false));
    const QPoint at = previewpoint(score, o.x, o.y, rect);
    drawscaledtext(canvas, text, font, at.x(), at.y(), Tink{clBlack, false}, 1.0f, false);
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
    // QRect's right and bottom are the last pixels inside it, while FillRect takes the edge just
    // past them.
    canvas.FillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    canvas.brush = keep;
}

} // namespace sv
