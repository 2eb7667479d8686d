// The reduced page of the preview: every stave's lines run from its left
// end to its right end, measured on the image the window shows.
#include "windowfixture.h"

#include "model/staves.h"
#include "model/systemtable.h"
#include "render/pagefurniture.h"
#include "window/commands_preview.h"

#include <QPixmap>

#include <cmath>

namespace {

using namespace sv;

// Opens three scores in turn, switches the window to the preview and walks along the stave lines
// in the image it shows, pixel by pixel, counting breaks. Score positions are carried over to
// image pixels by a scale worked out from the image's own width, so the check does not lean on the
// drawing's figures.
class PreviewLines : public svtest::WindowTest {};

TEST_F(PreviewLines, StaveLinesReachEachStavesRightEnd)
{
    const char *paths[] = {SV_FIXTURES "/hymn-two-voices-a-stave-voltas-plain.svq",
                           SV_FIXTURES "/hymn-key-restated-after-a-systems-own-plain.svq",
                           SV_SOURCE_DIR "/examples/minuet.svq"};
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        // The last score's window goes before the document is loaded anew; open() below makes its
        // successor.
        window.reset();
        resetdrawstate();
        ASSERT_TRUE(svtool::openscore(doc, session, path));
        updatepagecount(score, session);
        session.editmode = emmusic;
        TMDIChild &w = open("preview.svq");
        w.shownpage = 1;
        w.setmode(empreview);
        ASSERT_EQ(session.editmode, empreview);
        // Page 1 stands alone on the right when the score has more pages.
        const bool right = score.scorepagecount > 1;
        QLabel *label = previewimage(w, right);
        ASSERT_TRUE(label->isVisible());
        const QImage image = label->pixmap().toImage();
        ASSERT_FALSE(image.isNull());
        // The scale is the one the image was sized by, not the drawing's own.
        const Tpagesetup &p = score.pagesetup;
        // Image pixels per inch of paper: an image 425 wide of a page 8.5 wide gives 50.
        const double scale = double(image.width()) / p.width;
        // A left page of a facing pair has no gutter on this side; a right page, or a page when
        // facing is off, has it added to the margin.
        const double left = std::round((p.leftm + (right || !p.facing ? p.gutm : 0)) * scale);
        const double top = std::round((p.topm + p.headm) * scale);
        const auto X = [&](int x) { return int(std::lround(x / score.pixelsperinch * scale + left)); };
        const auto Y = [&](int y) { return int(std::lround(y / score.pixelsperinch * scale + top)); };
        // One row either side is accepted, since rounding may put a line a pixel off. A point
        // outside the image counts as not inked.
        const auto inked = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                if (image.valid(x, y + dy) && qGray(image.pixel(x, y + dy)) < 128) return true;
            return false;
        };
        int staves = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            const Tstaverecord *r = score.staves[s].get();
            if (!r || r->pagen != 1 || r->invisible || r->lines == 0 || r->minx >= r->maxx) continue;
            ++staves;
            for (int k = 1; k <= std::min<int>(r->lines, 12); ++k) {
                const int y = Y(r->sy + stavespacing(score, s) * stavelineoffsets[k]);
                int gaps = 0, firstgap = -1;
                // Two pixels at each end are left out, so that a rounded end is not taken for a
                // gap.
                for (int x = X(r->minx) + 2; x <= X(r->maxx) - 2; ++x)
                    if (!inked(x, y)) {
                        if (firstgap < 0) firstgap = x;
                        ++gaps;
                    }
                EXPECT_EQ(gaps, 0) << "stave " << s << " line " << k << " broken from x " << firstgap << " of "
                                   << X(r->minx) << ".." << X(r->maxx);
            }
        }
        // Without this a score whose staves were skipped above would pass with nothing measured.
        EXPECT_GE(staves, 2) << "a system of several staves";
        w.setmode(emmusic);
    }
}

} // namespace
