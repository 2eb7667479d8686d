// Text drawing: coded texts with accidental pictures, chained text pieces,
// the text object kinds with boxes and melisma lines.
#include "render/draw.h"

#include "model/score.h"
#include "operations/lyrictexts.h"
#include "render/pagefurniture.h"
#include "platform/resources.h"
#include "services/rounding.h"
#include "services/textcodec.h"
#include "model/session.h"

#include <QFontMetrics>

#include <bitset>

namespace sv {

// Draws text by setting it in a work bitmap and stamping that onto the target in the wanted ink.
// For a text object, objecttext joins the chained pieces, header and footer fields are filled in
// where they apply, and drawtextwithmelisma passes the result to drawscaledtext. There
// drawcodedtext sets the letters and leaves gaps for the accidental codes, and stampaccidentals
// lays pictures into those gaps. drawscaledtext leaves its font on the canvas, and the melisma
// line is measured with it. The two integers here keep the unmapped place of the last exclusive-or
// text, for wiping it on coloured paper.
int32_t textlastx = 0, textlasty = 0;

// Can be replaced, but must not be left empty: drawtextobject calls it without a test, and calling
// an empty std::function throws.
std::function<std::string(const std::string &)> expandheaderfooter = expandheaderfootertext;

namespace {

QString q(const std::string &t)
{
    return toqstring(t);
}

// One row for each picture size. Offsets are given for scale 1 and count from the bottom of the
// text line, so negative values go up.
struct Stampclass {
    int below; // point sizes up to this one
    const char *klass;
    QPoint offset[3]; // sharp, natural, flat
};
// Rows must stay in rising order, since the first one that fits is taken: size 12 passes 7 and
// stops at 14, which gives 015. The row marked -1 is left out of the search and serves negative
// sizes, and the last row catches everything above 44.
const Stampclass stampclasses[] = {
    {-1, "006", {{3, -10}, {3, -10}, {3, -10}}},   {7, "010", {{1, -24}, {2, -24}, {1, -23}}},
    {14, "015", {{1, -36}, {1, -35}, {1, -35}}},   {24, "026", {{0, -58}, {1, -58}, {1, -56}}},
    {35, "032", {{3, -80}, {3, -80}, {3, -77}}},   {44, "040", {{3, -95}, {3, -95}, {3, -90}}},
    {INT32_MAX, "050", {{3, -125}, {3, -125}, {3, -115}}},
};

} // namespace

// Texts of the score on top of the page: titles, composers, copyright marks,
// immobile texts and texts on normal staves keep their size on small staves.
bool fulltextatownplace(const Tscore &score, uint16_t stave, const Tobjectrecord &o)
{
    if (o.ttyp == 2 || o.ttyp == 3 || o.ttyp == 9) return true;
    if (o.ftext.fatt & taimmobile) return true;
    // A missing stave counts as a normal one. The range test comes first, so the array is not read
    // beyond the stave count.
    return stave > score.stavecount || !score.staves[stave] || score.staves[stave]->size == 0;
}

// Any code other than sharp or natural is taken as a flat, so callers check with isaccidentalcode
// first.
std::string accidentalstampname(uint8_t code, int pointsize, QPoint *offset)
{
    const int kind = code == kSharp ? 0 : code == kNatural ? 1 : 2;
    const char *names[3] = {"bmSHARP", "bmNAT", "bmFLAT"};
    // The size passed in already contains the map's scale, while the table is made for scale 1. At
    // scale 3 a size of 36 is looked up as 12, and the sharp's offset (1, -36) goes back out as
    // (3, -108).
    const int s = pointsize / pagemap().scale;
    const Stampclass *c = &stampclasses[0];
    if (s >= 0)
        for (const Stampclass &k : stampclasses)
            if (k.below >= 0 && s <= k.below) {
                c = &k;
                break;
            }
    if (offset) *offset = c->offset[kind] * pagemap().scale;
    // The page bitmap has its own pictures with an h in front, such as hbmSHARP015.
    return std::string(rendertobitmap ? "h" : "") + names[kind] + c->klass;
}

int musictextwidth(Canvas &canvas, const std::string &text)
{
    return musictextwidth(canvas.font, text);
}

void drawstavelabel(int32_t x, int32_t y, int sizecode, const std::string &text, uint32_t colour)
{
    Canvas *c = rendercanvas();
    if (!c) return;
    const Penbrushscope keep(*c);
    // The canvas font is saved and put back here, whereas drawscaledtext leaves its own font
    // behind.
    const Font font = c->font;
    c->font = Font{"Arial", sizecode == 1 ? 6 : sizecode == 2 ? 8 : 7, sizecode == 2 ? fsBold : 0, DEFAULT_CHARSET,
                   colour};
    c->brush.style = BrushStyle::Clear;
    const Tpagemap map = pagemap();
    c->TextOut(map.x(x), map.y(y), q(text));
    c->font = font;
}

void drawcodedtext(Canvas &canvas, int x, int y, const std::string &text)
{
    const Penbrushscope keep(canvas);
    canvas.brush.style = BrushStyle::Clear;
    bool coded = false;
    // Text without codes goes out in one call. The walk letter by letter is only for text with
    // gaps, hard spaces or the chord sign, and the range test relies on the codes lying together
    // from kSharp to kHardspace.
    for (char c : text) coded = coded || (c >= kSharp && c <= kHardspace) || c == '^';
    if (debugoption('A') || !coded) {
        canvas.TextOut(x, y, q(text));
        return;
    }
    for (char c : text) {
        if (c == kHardspace) {
            x += canvas.TextWidth("i");
        } else if (isaccidentalcode(c)) {
            // The gap has to match the width that measuredtext gives this code, because
            // stampaccidentals measures that text to find the picture's place.
            x += canvas.TextWidth("d"); // the picture is stamped afterwards
        } else if (c == '^') {
            // The major-seventh triangle of chord names.
            const std::string keep = canvas.font.name;
            canvas.font.name = "Symbol";
            // Raised by a sixth of the font size, so size 18 lifts it by 3 pixels.
            canvas.TextOut(x, y - canvas.font.size / 6, "D");
            x += canvas.TextWidth("D");
            canvas.font.name = keep;
        } else {
            // Converting one byte at a time works because score texts hold one byte for each
            // letter.
            const QString one = q(std::string(1, c));
            canvas.TextOut(x, y, one);
            x += canvas.TextWidth(one);
        }
    }
}

// Both strings must agree position for position: an index found in the first cuts the second, and
// the width of that part gives the picture's place.
void stampaccidentals(const std::string &text, const std::string &measuredtext, Bitmap &work, int x, int fontsize)
{
    Canvas &c = work.canvas();
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isaccidentalcode(text[i])) continue;
        QPoint offset;
        const QImage bitmap = bitmapresource(accidentalstampname(static_cast<uint8_t>(text[i]), fontsize, &offset));
        if (bitmap.isNull()) continue;
        const int w = c.TextWidth(q(measuredtext.substr(0, i)));
        const int h = c.TextHeight(q(measuredtext));
        const Penbrushscope keep(c);
        const uint32_t keepcolour = c.font.color;
        // A white background under AND leaves neighbouring letters untouched where the picture's
        // rectangle overlaps them.
        c.brush = Brush{0xFFFFFF, BrushStyle::Solid};
        c.font.color = 0;
        c.copymode = CopyMode::SrcAnd;
        c.StretchDraw(QRect(x + w + offset.x(), h + offset.y(), bitmap.width(), bitmap.height()), bitmap,
                      bitmap.rect(), true);
        c.font.color = keepcolour;
    }
}

void drawscaledtext(Canvas &canvas, const std::string &text, const Font &font, int x, int y, Tink ink, float factor,
                    bool small)
{
    const std::string m = measuredtext(text);
    // Has to run before the new place is stored, or it would wipe there instead. The inner call
    // has xorflag off, so it neither recurses again nor changes the stored place.
    if (ink.xorflag && wipesdraggedcopy(ink.colour))
        drawscaledtext(canvas, text, font, textlastx, textlasty, Tink{papercolour, false}, factor, small);
    if (ink.xorflag) {
        // Stored before the page map is applied, because the wipe passes the place through the map
        // again.
        textlastx = x;
        textlasty = y;
    }
    Font f = font;
    canvas.font = f;
    const int w0 = canvas.TextWidth(q(m));
    if (factor != 1.0f) f.size = static_cast<int>(roundeven(font.size * static_cast<double>(factor)));
    canvas.font = f;
    const int w1 = canvas.TextWidth(q(m));
    // Font sizes are whole numbers, so scaled text can come out wider than the factor asks. With
    // w0 50, factor 2 and w1 104, wmax is 104 and r is 1.04; with w1 98, wmax is 100 and r is 1.
    // The factor must not be 0, as r is divided by it.
    const int wmax = std::max(w1, static_cast<int>(roundeven(w0 * static_cast<double>(factor))));
    const double r = (w0 == 0 ? 1.0 : static_cast<double>(wmax) / w0) / factor;
    const Tpagemap map = pagemap();
    x = map.x(x);
    y = map.y(y);
    const int lead = canvas.TextWidth("M");
    // One M at each side gives room for strokes that reach past a letter's own width.
    const int wm = canvas.TextWidth(q("M" + m + "M"));
    const int h = canvas.TextHeight(q(m));
    // Small reduces the height alone; the width comes from the factor.
    const int h2 = small ? muldiv(h, linespacing[1], linespacing[0]) : h;

    // Wider than its destination when r is above 1, so the final copy squeezes the text. In the
    // example above, 104 pixels of text come out as 100.
    const int bw = static_cast<int>(roundeven(wm * r));
    Bitmap work(bw + 1, h, true);
    Canvas &wc = work.canvas();
    wc.font = f;
    wc.font.color = 0;
    wc.brush.style = BrushStyle::Clear;
    drawcodedtext(wc, lead, 0, text);
    // The work picture starts one M before the text, so it is placed that much further left to
    // bring the first letter to x.
    x -= lead;
    stampaccidentals(text, m, work, lead, f.size);

    stamppicture(canvas, QRect(x, y, wm, h2), work.image(), QRect(0, 0, bw, h), ink,
                 rendertobitmap && !usedib && !ink.xorflag);
}

std::string objecttext(const Tscore &score, uint16_t stave, int object, bool translate)
{
    if (stave > score.stavecount || !score.staves[stave]) return {};
    const Tstaverecord &r = *score.staves[stave];
    // Object numbers start at 1, and the slot limit holds even if nobj is larger. Every refusal
    // gives an empty text.
    if (object < 1 || object > r.nobj || object >= objectslots) return {};
    const uint8_t kind = r.objects[object].typ;
    if (kind != oktext && kind != okheadertext && kind != okfootertext && kind != okfulltext) return {};
    std::string result = textchain(r, object);
    if (translate) {
        // Each code is replaced by one ordinary character, so the length stays the same: F with a
        // sharp code reads F#.
        for (char &c : result) {
            if (c == kHardspace) c = ' ';
            else if (c == kFlat) c = 'b';
            else if (c == kSharp) c = '#';
            else if (c == kNatural) c = 'n';
        }
    }
    return result;
}

void drawtextwithmelisma(const Tscore &score, Canvas &canvas, const std::string &text, int fontnumber, int x, int y,
                         Tink ink, float factor, bool small, int melisma)
{
    // Numbers outside 0 to 255 fall back to the default font instead of indexing past the table.
    const Tscorefont &sf = fontnumber < 0 || fontnumber > 255 ? defaultfont : score.scorefonts[fontnumber];
    const Font font = scorefontfont(sf);
    drawscaledtext(canvas, text, font, x, y, ink, factor, small);
    if (melisma <= 0) return;
    const Tpagemap map = pagemap();
    x = map.x(x);
    y = map.y(y);
    // The length counts from the start of the text, not from its end. With melisma 100, factor 3
    // and text 120 wide, the line runs from x + 121 to x + 300.
    const int length = static_cast<int>(roundeven(melisma * static_cast<double>(factor)));
    // Measured in the font the text was drawn in, as it stands on the canvas.
    const int w = musictextwidth(canvas, trimtrailingchars(text, lyricfillchars())) + 1;
    Font sized = font;
    // Rounded to a whole number and never below 1, so a factor of 0.4 still measures the
    // underscore at the font's full size.
    const int scale = static_cast<int>(roundeven(factor));
    sized.size = font.size * std::max(1, scale);
    // The underscore's place and thickness in the font at that scale.
    const QFontMetrics fm(toqfont(sized));
    // y is the top of the text. The ascent leads down to the baseline, and underlinePos from there
    // to the underline.
    const int offset = fm.ascent() + fm.underlinePos();
    const int thickness = std::max(1, static_cast<int>(fm.lineWidth()));
    drawline(canvas, x + w, y + offset, x + length, y + offset, thickness, 0, 0, linesolid, ink, false);
}

void drawoldtext(const Tscore &score, const Tobjectrecord &object, int x, int y, Tink ink)
{
    // Payload: font number, then a short text of at most 10 characters.
    const uint8_t font = object.payload[0];
    // Limits what is read from the payload whatever the stored count says: a count of 200 still
    // reads 10 bytes.
    const int len = std::min<int>(object.payload[1], 10);
    const std::string text(reinterpret_cast<const char *>(object.payload + 2), len);
    Canvas *c = rendercanvas();
    if (!c) return;
    drawscaledtext(*c, text, scorefontfont(score.scorefonts[font]), x, y, ink, static_cast<float>(pagemap().scale),
                   false);
}

namespace {

// What simple and full texts share: placeholders, the melisma drawing and
// the box.
void drawtextobject(const Tscore &score, const Tsession &session, uint16_t stave, int object, int fontnumber,
                    uint8_t attributes, int melisma, int x, int y, uint32_t colour, bool xorflag, bool small,
                    float factor, int &width)
{
    const bool boxed = attributes & taboxed;
    std::string t = objecttext(score, stave, object, false);
    // Header and footer texts (stave 0) show their fields filled in when
    // printed or previewed; so does any text while the cursor is on stave 0
    // or 1.
    const bool headerfooter = stave == 0 || session.currentstave == 0 || session.currentstave == 1;
    if (headerfooter && (rendertobitmap || session.editmode == empreview)) t = expandheaderfooter(t);
    Canvas *page = pageimagecanvas();
    Canvas *target = rendercanvas();
    if (!target) return;
    // Canvas fonts are always sized at 96 pixels per inch, so rendered texts
    // need no correction for the screen's resolution.
    const Tpagemap map = pagemap();
    if (map.bitmap())
        drawtextwithmelisma(score, *target, t, fontnumber, x, y, Tink{0, false}, factor * static_cast<float>(map.scale),
                            small, melisma);
    else drawtextwithmelisma(score, *target, t, fontnumber, x, y, Tink{colour, xorflag}, factor, small, melisma);
    // The page image is preferred even while rendering the bitmap, so the width handed back is in
    // page units and not in bitmap pixels.
    Canvas &measure = page ? *page : *target;
    const Tscorefont &sf = fontnumber < 0 || fontnumber > 255 ? defaultfont : score.scorefonts[fontnumber];
    measure.font = scorefontfont(sf);
    width = musictextwidth(measure, collapsetrailingchars(t, lyricfillchars()));
    if (boxed) {
        // The box turns black on the page bitmap like the text, except in the paper colour, which
        // is kept.
        if (rendertobitmap && colour != papercolour) colour = 0;
        const int sp = measure.TextWidth(" ");
        const int right = x + musictextwidth(measure, t) + sp;
        int hb = measure.TextHeight(q(measuredtext(t)));
        if (small) hb = muldiv(hb, 5, 8);
        drawrectangle(x - sp, y, right, y + hb, 1, Tink{colour, xorflag});
        // Counts the margin on both sides. With text 40 wide and a space of 4, the box runs from x
        // - 4 to x + 44 and the width is 48.
        width = right - x + sp;
    }
}

} // namespace

void drawsimpletext(const Tscore &score, const Tsession &session, uint16_t stave, int object, const Ttextdata &piece,
                    int x, int y, Tink ink, bool small, int &width)
{
    // Set before the early return, so the caller gets 0 for a piece that is not drawn.
    width = 0;
    // A continuation piece is skipped because the piece that starts the chain already brings its
    // letters.
    if (piece.tatt & tacontinuation) return;
    // Universal texts get their own colour on the screen only, with no stave in focus and no
    // object being moved.
    if (!rendertobitmap && session.focusstave == -1 && (piece.tatt & taglobal) && session.editmode != emmovingobject)
        ink.colour = universalcolour;
    drawtextobject(score, session, stave, object, piece.font, piece.tatt, piece.emel, x, y, ink.colour, ink.xorflag,
                   small, 1.0f, width);
}

void drawsimpletextat(const Tscore &score, const Tsession &session, uint16_t stave, int object, const Ttextdata &piece,
                      int x, int y, Tink ink, bool small)
{
    int width = 0;
    drawsimpletext(score, session, stave, object, piece, x, y, ink, small, width);
}

void drawfulltext(const Tscore &score, const Tsession &session, uint16_t stave, int object, const Tfulltextdata &piece,
                  int x, int y, Tink ink, bool small, int &width)
{
    width = 0;
    if (piece.fatt & tacontinuation) return;
    // INT32_MAX in both coordinates stands for no place, and nothing is drawn.
    if (x == INT32_MAX && y == INT32_MAX) return;
    if (stave > score.stavecount || !score.staves[stave] || object < 1 || object > score.staves[stave]->nobj) return;
    const Tobjectrecord &o = score.staves[stave]->objects[object];
    if (fulltextatownplace(score, stave, o)) small = false;
    float factor = 1.0f;
    if (o.ttyp == 15) {
        // TAB notes take the text size of the stave's TAB size.
        const int tabsizes[4] = {8, 10, 12, 14};
        const int ts = score.staves[stave]->tabsize;
        // TAB sizes -2 to 1 select entries 0 to 3, measured against 12: -2 gives 8 / 12, 0 gives
        // exactly 1 and 1 gives 14 / 12. Other sizes keep the factor 1.
        if (ts >= -2 && ts <= 1) factor = tabsizes[ts + 2] / 12.0f;
    }
    drawtextobject(score, session, stave, object, piece.ffnt, piece.fatt, piece.fmel, x, y, ink.colour, ink.xorflag,
                   small, factor, width);
}

} // namespace sv
