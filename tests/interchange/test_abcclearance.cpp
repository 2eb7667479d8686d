// Imported tunes as the editor opens them (converted, opened, neatened),
// drawn: marks that belong apart keep apart on the page, measured on the
// ink each draws.
#include "../support/scoretest.h"
#include "interchange/abcimport.h"

#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/common.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "render/objectdraw.h"

#include "../support/scriptedhooks.h"
#include "abcfixture.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using namespace sv;

using Tinkpixels = std::vector<QPoint>;

// Page units between two inks: 0 when they touch or overlap, else the
// white between them along the nearer axis of the closest pair.
int inkgap(const Tinkpixels &a, const Tinkpixels &b)
{
    int gap = INT_MAX;
    for (const QPoint &p : a)
        for (const QPoint &q : b) gap = std::min(gap, std::max(std::abs(p.x() - q.x()), std::abs(p.y() - q.y())) - 1);
    return std::max(gap, 0);
}

class Abcclearance : public svtest::Scoretest {
protected:
    QTemporaryDir dir;
    svtest::Scriptedhooks hooks;

    void SetUp() override
    {
        initpresets();
        svtest::resetforabc(doc, session);
    }
    void TearDown() override
    {
        setrendertargets(nullptr, nullptr, nullptr);
        svtest::clearabc(doc, session);
    }

    // The tune through the Import ABC command's path.
    void import(const std::string &text)
    {
        Tabcconversion cv;
        Tabccharset unsupported;
        std::string path, title;
        ASSERT_TRUE(
            importabctune(cv, svtest::textlines(text), 1, unsupported, path, title, 0, dir.path().toStdString()));
        ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
        // The window lays its page out afresh once the opening's neatening
        // has moved the notes.
        for (uint16_t s = 1; s <= score.stavecount; ++s) invalidatestavechords(score, s);
    }

    // The ink of object k of stave s drawn alone, as the page draws it.
    Tinkpixels inkof(const Tscore &laid, uint16_t s, int k)
    {
        const Tstaverecord &r = *laid.staves[s];
        Bitmap page(std::max<int>(r.maxx, 400) + 200, r.sy + 200);
        page.canvas().brush = Brush{0xFFFFFF, BrushStyle::Solid};
        page.canvas().FillRect(0, 0, page.width(), page.height());
        setrendertargets(&page.canvas(), nullptr, nullptr);
        drawobject(laid, session, s, k, Tink{0, false}, false, true);
        setrendertargets(nullptr, nullptr, nullptr);
        Tinkpixels ink;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if ((page.canvas().pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ink.emplace_back(x, y);
        return ink;
    }
};

// Every accidental stands clear of the heads and stems of its chord and of
// the clef, key, metre or barline before it; a head pushed left of a down
// stem too.
TEST_F(Abcclearance, AccidentalsKeepClearOfTheirChordAndOfWhatStandsBefore)
{
    const char *tunes[] = {
        // Stems down, a second at the chord's foot: its head stands left.
        "M:6/8\nL:1/8\nK:G\n[^c^d] [^c^e] [^c^f] [^c^d^f] [^c^d^g] [^c=d=f^g_a_b]|\n",
        // Stems up: the upper head of a second stands right.
        "M:3/4\nL:1/4\nK:F\n[^F^G] [_A_B] [^F^G^B]|\n",
        // After a barline and a key change.
        "M:2/4\nL:1/8\nK:C\nC2 D2|[K:A][=c=d]2 [^e^f]2|\n",
    };
    for (const char *music : tunes) {
        SCOPED_TRACE(music);
        import(std::string("T:Accidentals\n") + music);
        if (HasFatalFailure()) return;
        const Tpagelayout laid = layoutpage(score, session, 1);
        const Tstaverecord &r = *laid.score().staves[1];
        int checked = 0;
        for (int n = 1; n <= r.nobj; ++n) {
            const Tobjectrecord &note = r.objects[n];
            if (note.typ != oknote || note.note.rest || !note.note.nalink) continue;
            const int a = note.note.nalink;
            ASSERT_EQ(r.objects[a].typ, okaccidental);
            const Tinkpixels accidental = inkof(laid.score(), 1, a);
            ASSERT_FALSE(accidental.empty());
            for (int k = 1; k <= r.nobj; ++k) {
                const Tobjectrecord &o = r.objects[k];
                const bool chord = o.typ == oknote && o.x == note.x;
                const bool before = (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig || o.typ == okbarline) &&
                                    o.x < note.x;
                if (!chord && !before) continue;
                // Heads and stems apart; a sign or barline before a
                // clear space away.
                EXPECT_GE(inkgap(accidental, inkof(laid.score(), 1, k)), chord ? 1 : 4)
                    << "accidental " << a << " (position " << int(r.objects[a].acc.ap) << ") and object " << k
                    << " (kind " << int(o.typ) << ")";
            }
            ++checked;
        }
        EXPECT_GE(checked, 4);
    }
}

// Ties and slurs lie on the heads' side: none reaches a stem or runs under
// a beam, whether a link holds them or they are curves of their own (a slur
// over a tie, between notes of one pitch, or across a line's end). Their
// ink is what the page loses when they are hidden.
TEST_F(Abcclearance, TiesAndSlursKeepOffStemsAndBeams)
{
    const struct {
        const char *music;
        int curves;  // slurs drawn as curves of their own
    } tunes[] = {
        // Stems up, then stems down: a tie over a barline and within a bar.
        {"M:6/8\nL:1/8\nK:C\nA3-|A2 B c2-c|e3-|e3 G3-|G6|\n", 0},
        // Slurs over beamed notes either side of the middle line.
        {"M:6/8\nL:1/8\nK:C\n(ABc) (cBA)|(efg) (gfe)|(GAB) (dcB)|(E2F) (f2e)|\n", 0},
        // Low notes beamed stem down with high ones: slurs between notes of
        // one pitch, and a slur over a tie.
        {"M:C\nL:1/8\nK:C\n(FF)ga (EE)ab|(F2-F2) g2a2|(CC)(CC) (e2f2)|\n", 5},
        // Slurs that run on past a line's end, and come in at the next.
        {"M:C\nL:1/8\nK:C\nagF(F agF(F|\nF)gaF F)gaf|(bagf edcB|\nA)BcG A2B2|\n", 6},
    };
    for (const auto &tune : tunes) {
        SCOPED_TRACE(tune.music);
        import(std::string("T:Links\n") + tune.music);
        if (HasFatalFailure()) return;
        int links = 0, curves = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) {
                const Tobjectrecord &o = score.staves[s]->objects[k];
                links += o.typ == oknote && o.note.t_lf != 0;
                curves += o.typ == okcurve && o.curve.c_lf == 0;
            }
        EXPECT_GE(links + curves, 4);
        EXPECT_EQ(curves, tune.curves);
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            SCOPED_TRACE("stave " + std::to_string(s));
            Tstaverecord &r = *score.staves[s];
            const auto drawn = [&] {
                const Tpagelayout laid = layoutpage(score, session, r.pagen);
                Bitmap page(r.maxx + 200, r.sy + 200);
                page.canvas().brush = Brush{0xFFFFFF, BrushStyle::Solid};
                page.canvas().FillRect(0, 0, page.width(), page.height());
                setrendertargets(&page.canvas(), nullptr, nullptr);
                drawpageobjects(laid.score(), session, r.pagen);
                setrendertargets(nullptr, nullptr, nullptr);
                return std::make_pair(std::move(page), laid.score().staves[s]->objects);
            };
            auto [withlinks, notes] = drawn();
            std::vector<uint8_t> saved;
            for (int k = 1; k <= r.nobj; ++k) {
                Tobjectrecord &o = r.objects[k];
                if (o.typ == oknote) o.note.tieatt |= tieinvisible;
                saved.push_back(o.gaset);
                if (o.typ == okcurve) o.gaset |= gainvisible;
            }
            auto [without, unused] = drawn();
            for (int k = 1; k <= r.nobj; ++k) {
                r.objects[k].gaset = saved[size_t(k - 1)];
                if (r.objects[k].typ == oknote) r.objects[k].note.tieatt &= uint8_t(~tieinvisible);
            }
            // Only this stave's band: the page holds the others too.
            Tinkpixels linkink;
            for (int y = std::max(0, r.sy - 90); y < std::min(withlinks.height(), r.sy + 90); ++y)
                for (int x = 0; x < withlinks.width(); ++x)
                    if (withlinks.canvas().pixel(x, y) != without.canvas().pixel(x, y)) linkink.emplace_back(x, y);
            // Each stem from a head's edge to its end, where a beam joins it.
            for (int k = 1; k <= r.nobj && !linkink.empty(); ++k) {
                const Tobjectrecord &o = notes[size_t(k)];
                if (o.typ != oknote || o.note.rest || o.note.stemendy == o.note.stemstarty) continue;
                const Tnotedata &n = o.note;
                const int up = n.stemendy < n.stemstarty ? -1 : 1;
                Tinkpixels stem;
                for (int y = n.stemstarty + 5 * up; y != n.stemendy + up; y += up) stem.emplace_back(n.stemendx, y);
                EXPECT_GE(inkgap(linkink, stem), 2) << "stem of note " << k << " at " << o.x;
            }
        }
    }
}

} // namespace
