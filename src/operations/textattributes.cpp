/*
 * Reads and toggles text attributes and measures the ink of score-font characters. An object keeps
 * some attributes twice, in its text's own flags and in `gaset`; the text's flags are the source,
 * and `gaset` is brought into line with them when attributes are described or the transposable one
 * is toggled. Ink measures are taken by drawing a character on a bitmap and scanning its pixels.
 * They stay in `metrics` until `fontmetricsgeneration` changes or the cache is reset.
 */
#include "operations/textattributes.h"

#include "documents/fonttable.h"

#include "model/modelhelpers.h"
#include "model/textmeasure.h"
#include "operations/queries.h"
#include "operations/scoreservices.h"
#include "services/programstate.h"
#include "services/uihooks.h"
#include "platform/canvas.h"

#include <array>

namespace sv {

namespace {

constexpr uint8_t specialmask = gaglobal | gainvisible | gareplicatable | gaimmobile | gatransposable | gaindelible;

// By font number: full-stop centre and underscore height at factor 1, then the same two at factor
// 3. Zero means not yet measured.
std::array<std::array<int32_t, 4>, 256> metrics{};
// The font numbering the measures were taken under.
uint32_t metricsgeneration = 0;

void syncflags(Tobjectrecord &o, uint8_t att)
{
    // Both bits are cleared first, so an attribute switched off in the text also disappears here;
    // other bits stay.
    o.gaset = uint8_t((o.gaset & ~(gaimmobile | gatransposable)) | ((att & taimmobile) ? gaimmobile : 0) |
                      ((att & tatransposable) ? gatransposable : 0));
}

// First and last inked rows of a character; -1 for none.
void inkrows(const Tscorefont &scorefont, int k, char c, int &top, int &bottom)
{
    Bitmap b(32 * k, 64 * k);
    Canvas &canvas = b.canvas();
    canvas.brush = Brush{clWhite, BrushStyle::Solid};
    canvas.FillRect(0, 0, b.width(), b.height());
    Font font = scorefontfont(scorefont);
    font.size *= k;
    font.color = clBlack;
    canvas.font = font;
    // Without a clear brush the text background could be painted too, and the scan counts every
    // non-white pixel as ink.
    canvas.brush.style = BrushStyle::Clear;
    canvas.TextOut(0, 0, QString(QLatin1Char(c)));
    // The -1 also keeps each outer loop running until its first inked row, since the inner break
    // leaves one row only.
    top = bottom = -1;
    for (int y = 0; y < b.height() && top < 0; ++y)
        for (int x = 0; x < b.width(); ++x)
            if (canvas.pixel(x, y) != clWhite) {
                top = y;
                break;
            }
    for (int y = b.height() - 1; y >= 0 && bottom < 0; --y)
        for (int x = 0; x < b.width(); ++x)
            if (canvas.pixel(x, y) != clWhite) {
                bottom = y;
                break;
            }
}

void measure(const Tscore &score, uint8_t f)
{
    for (int slot = 0; slot < 2; ++slot) {
        const int k = slot == 0 ? 1 : 3;
        int top = 0, bottom = 0;
        inkrows(score.scorefonts[f], k, '.', top, bottom);
        // Ink on rows 20 to 23 gives 21. Without ink the centre is -1 and the height below 1, so
        // neither looks unmeasured.
        metrics[f][slot * 2] = (top + bottom) / 2;
        inkrows(score.scorefonts[f], k, '_', top, bottom);
        metrics[f][slot * 2 + 1] = bottom - top + 1;
    }
}

int32_t cached(const Tscore &score, uint8_t f, int index)
{
    // Font numbers may mean other fonts after a renumbering, so the whole table is dropped, not
    // one row.
    if (metricsgeneration != fontmetricsgeneration) {
        metrics = {};
        metricsgeneration = fontmetricsgeneration;
    }
    if (metrics[f][index] == 0) measure(score, f);
    return metrics[f][index];
}

} // namespace

void resetfontmetrics()
{
    metrics = {};
}

int32_t fontmetric(const Tscore &score, uint8_t f, int factor) { return cached(score, f, factor == 1 ? 0 : 2); }

int32_t underscoreheight(const Tscore &score, uint8_t f, int factor) { return cached(score, f, factor == 1 ? 1 : 3); }

// Changes the object as well as describing it: a text's `gaset` is synchronised before its bits
// are listed.
std::string describespecialattributes(Tobjectrecord &o)
{
    if (o.typ == oktext) syncflags(o, o.text.tatt);
    else if (o.typ == okfulltext) syncflags(o, o.ftext.fatt);
    if ((o.gaset & specialmask) == 0) return "No special attributes";
    std::string out = "Special attributes: ";
    bool first = true;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(specialmask >> bit & 1) || !(o.gaset >> bit & 1)) continue;
        if (!first) out += ", ";
        out += attributenames[bit];
        first = false;
    }
    return out.substr(0, 255);
}

bool toggletexttransposable(Tscore &score, Tsession &session, uint16_t s, int i)
{
    Tobjectrecord &o = score.staves[s]->objects[i];
    if (o.typ == oktext) {
        o.text.tatt ^= tatransposable;
        o.gaset = uint8_t((o.gaset & ~gatransposable) | ((o.text.tatt & tatransposable) ? gatransposable : 0));
    } else if (o.typ == okfulltext) {
        o.ftext.fatt ^= tatransposable;
        o.gaset = uint8_t((o.gaset & ~gatransposable) | ((o.ftext.fatt & tatransposable) ? gatransposable : 0));
    } else {
        return false;
    }
    session.inserttemplate = o;
    playclick();
    return true;
}

bool toggletextboxed(Tscore &score, uint16_t s, int i)
{
    Tobjectrecord &o = score.staves[s]->objects[i];
    if (o.typ != oktext && o.typ != okfulltext) return false;
    // Painted out while the old flag still holds, so that a box about to be removed is covered
    // too.
    uihooks().drawobjectcolour(s, i, papercolour);
    if (o.typ == oktext) o.text.tatt ^= taboxed;
    else o.ftext.fatt ^= taboxed;
    uihooks().drawobjectcolour(s, i, editcolour);
    playclick();
    return true;
}

} // namespace sv
