// Drawing reads the score and never writes it: what Save writes after every
// page of a document was drawn, on the screen or for print, is what it writes
// right after opening; laying out any part of a page for a redraw leaves
// every stave record as it was.
#include "../support/savedtext.h"
#include "../support/scoretest.h"
#include "../tools/pagesketch.h"
#include "../tools/scoreread.h"
#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/notelinks.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "print/pagerender.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "services/programstate.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives back the default button for a message box and clears its tick, so a question raised while
// a score is opened or drawn needs no person to answer it.
struct Quietboxes : sv::Tuihooks {
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        ticked = false;
        return sv::defaultbuttonresult(request.buttons);
    }
};

class DrawingKeepsDocument : public svtest::Scoretest {
public:
    Quietboxes boxes;

    void SetUp() override
    {
        sv::initpresets();
        sv::installuihooks(&boxes);
    }
    void TearDown() override
    {
        // The hooks point at boxes, a member of this fixture, so they are taken out before the
        // fixture is destroyed.
        sv::installuihooks(nullptr);
        sv::resetdrawstate();
        sv::resetprogramstate();
        sv::resetscore(doc, session);
    }

    // Draws one page into a bitmap of the page's size without a window. The two-argument
    // layoutpage works on the score directly, while the three-argument one returns a layout that
    // carries its own score, and that score is what gets drawn. Both calls belong to the path
    // under test, since either could alter what Save writes.
    void screenpage(int page)
    {
        const QSize size = svtool::pageimagesize(score);
        sv::Bitmap image(size.width(), size.height());
        sv::Bitmap bitmap(1, 1, true);
        sv::setrendertargets(&image.canvas(), &bitmap.canvas(), nullptr);
        sv::layoutpage(score, page);
        const sv::Tpagelayout laid = sv::layoutpage(score, session, page);
        sv::drawpageobjects(laid.score(), session, page);
        // The targets are plain pointers to the canvases of the two local bitmaps, so they are
        // cleared before those bitmaps go out of scope.
        sv::setrendertargets(nullptr, nullptr, nullptr);
    }

    // A page set-up of no size makes no bitmap: nothing is drawn then.
    void printpage(int page) { sv::renderprintbitmap(score, session, page, true); }
};

TEST_F(DrawingKeepsDocument, EveryPageDrawnLeavesWhatSaveWrites)
{
    QStringList names = QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("*.svq")}, QDir::Files, QDir::Name);
    names << QStringLiteral("minuet.svq");
    // Each way of drawing is a function of the fixture and a page number, so one loop can compare
    // the saved text for both. The label only appears in the failure message.
    const struct {
        const char *way;
        std::function<void(DrawingKeepsDocument &, int)> draw;
    } ways[] = {
        {"on the screen", [](DrawingKeepsDocument &t, int p) { t.screenpage(p); }},
        {"for print", [](DrawingKeepsDocument &t, int p) { t.printpage(p); }},
    };
    for (const QString &name : names) {
        // The example lies outside the fixtures folder, so its path is picked by name.
        const std::string path =
            name == "minuet.svq" ? SV_SOURCE_DIR "/examples/minuet.svq" : SV_FIXTURES "/" + name.toStdString();
        for (const auto &way : ways) {
            sv::resetdrawstate();
            if (!svtool::openscore(doc, session, path)) continue;
            const std::string opened = svtest::savedtext(score);
            // The first opening only supplies the text to compare with. Opening again lets the
            // drawing start from a fresh read and not from a score that has already been through a
            // save. It is asserted because the same path has just opened.
            ASSERT_TRUE(svtool::openscore(doc, session, path));
            // Staves share pages, so the set makes each page be drawn once, in rising order. Empty
            // stave slots have no page and are passed over.
            std::set<int> pages;
            for (uint16_t s = 1; s <= score.stavecount; ++s)
                if (score.staves[s]) pages.insert(svtool::pageofstave(score, s));
            for (int p : pages) way.draw(*this, p);
            const std::string after = svtest::savedtext(score);
            // Comparing with EXPECT_TRUE keeps two whole scores out of the failure output;
            // firstdifference points to the place instead.
            EXPECT_TRUE(after == opened) << name.toStdString() << " drawn " << way.way << ", "
                                         << svtest::firstdifference(opened, after);
        }
    }
}

// Every partial redraw's layout, asked of every object of every stave of
// every fixture (voice and piano, choirs, two voices on a stave, ties over
// system breaks, beams between staves), leaves the score's records byte for
// byte as they were.
TEST_F(DrawingKeepsDocument, EveryPartLaidOutLeavesTheScoresRecords)
{
    using sv::Tpagelayout, sv::Tscore, sv::Tsession;
    // The selection is counted from 1: entry 0 is a filler, so one selected object needs a vector
    // of two entries and a count of 1.
    const auto select = [](Tsession &session, uint16_t s, int i) {
        session.selection.assign(2, sv::Tselectionentry{});
        session.selection[1] = {s, uint8_t(i), 0};
        session.selectioncount = 1;
    };
    // Every partial layout is brought to one signature: score, session, stave, object. The score
    // is const here, yet the records hang from it by pointer, so const alone does not prove them
    // unwritten. The session can be changed because some ways must set a selection, focus or mode
    // before they ask.
    const struct {
        const char *way;
        std::function<Tpagelayout(const Tscore &, Tsession &, uint16_t, int)> layout;
    } ways[] = {
        {"object", [](const Tscore &sc, Tsession &se, uint16_t s, int i) { return sv::layoutobject(sc, se, s, i); }},
        {"object and neighbours",
         [](const Tscore &sc, Tsession &se, uint16_t s, int i) { return sv::layoutobject(sc, se, s, i, true); }},
        {"object or chord",
         [](const Tscore &sc, Tsession &se, uint16_t s, int i) { return sv::layoutobjectorchord(sc, se, s, i); }},
        {"chord at its x", [](const Tscore &sc, Tsession &se, uint16_t s,
                              int i) { return sv::layoutchordat(sc, se, s, sc.staves[s]->objects[i].x); }},
        {"nearby", [](const Tscore &sc, Tsession &se, uint16_t s,
                      int i) { return sv::layoutnearby(sc, se, s, i, 20, sv::allkinds); }},
        {"beams", [](const Tscore &sc, Tsession &se, uint16_t s, int i) { return sv::layoutbeams(sc, se, s, i); }},
        {"tie to its left note",
         [](const Tscore &sc, Tsession &se, uint16_t s, int i) {
             const sv::Tobjectrecord &o = sc.staves[s]->objects[i];
             // Another kind's payload holds no note fields to read.
             const bool note = o.typ == sv::oknote;
             // The tie's left end is the object t_lf names when that lies in 1..251, otherwise the
             // object itself. With t_lf 7 on object 12 the layout is asked for 7 to 12; with t_lf
             // 0, or for an object that is no note, for 12 to 12.
             const int left = note && o.note.t_lf >= 1 && o.note.t_lf <= 251 ? o.note.t_lf : i;
             return sv::layouttie(sc, se, s, left, i, note && o.note.t_ov);
         }},
        {"curve", [](const Tscore &sc, Tsession &, uint16_t s, int i) { return sv::layoutcurve(sc, s, i); }},
        {"ghost after the last",
         [](const Tscore &sc, Tsession &se, uint16_t s, int i) {
             int slot = 0;
             return sv::layoutghost(sc, se, s, sc.staves[s]->objects[i], slot);
         }},
        {"unbeamed", [](const Tscore &sc, Tsession &se, uint16_t s,
                        int i) { return sv::layoutunbeamed(sc, se, s, i, [](int) { return true; }); }},
        {"selected",
         [&](const Tscore &sc, Tsession &se, uint16_t s, int i) {
             select(se, s, i);
             return sv::layoutselected(sc, se, 1);
         }},
        {"selection",
         [&](const Tscore &sc, Tsession &se, uint16_t s, int i) {
             select(se, s, i);
             return sv::layoutselection(sc, se);
         }},
        {"focus",
         [](const Tscore &sc, Tsession &se, uint16_t s, int i) {
             se.focusstave = s;
             se.focusobject = i;
             return sv::layoutfocus(sc, se);
         }},
        {"dragged",
         [](const Tscore &sc, Tsession &se, uint16_t s, int i) {
             // layoutdragged is given only an object number, so the stave has to reach it through
             // the session, together with the edit mode.
             se.currentstave = s;
             se.editmode = sv::emedit;
             return sv::layoutdragged(sc, se, i);
         }},
    };
    QStringList names = QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("*.svq")}, QDir::Files, QDir::Name);
    names << QStringLiteral("minuet.svq");
    for (const QString &name : names) {
        const std::string path =
            name == "minuet.svq" ? SV_SOURCE_DIR "/examples/minuet.svq" : SV_FIXTURES "/" + name.toStdString();
        sv::resetdrawstate();
        if (!svtool::openscore(doc, session, path)) continue;
        // Records as an edit leaves them, their layout not yet taken: a
        // layout that wrote the score would show in them.
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            sv::clearnotecaches(score, s);
            for (int i = 1; score.staves[s] && i <= sv::lastobject(*score.staves[s]); ++i) {
                sv::Tobjectrecord &o = score.staves[s]->objects[i];
                // With the old values left in place, a layout that stored the same numbers again
                // would pass the byte comparison unnoticed. From zero, a stored result shows
                // unless it is itself zero. The kind is tested first because these fields belong
                // to the payload of one kind.
                if (o.typ == sv::oknote) o.note.fbx = o.note.beamliney = 0;
                if (o.typ == sv::oknote && o.note.rest) o.sy = 0;
                if (o.typ == sv::oktempo) o.extleft = o.extright = 0;
                if (o.typ == sv::okcurve) o.curve.cminy = o.curve.cmaxy = 0;
            }
        }
        // A stave's fields and its objects, byte for byte.
        const auto bytes = [&](uint16_t s) {
            // Tstavefields is the base of the stave record, without the objects. The string holds
            // those fields first and then objects 0 to the last, so object i starts at
            // sizeof(Tstavefields) + i * sizeof(Tobjectrecord); the restoring code below relies on
            // this layout.
            const sv::Tstaverecord &r = *score.staves[s];
            const sv::Tstavefields &fields = r;
            std::string held(reinterpret_cast<const char *>(&fields), sizeof fields);
            for (int i = 0; i <= sv::lastobject(r); ++i)
                held.append(reinterpret_cast<const char *>(&r.objects[i]), sizeof(sv::Tobjectrecord));
            return held;
        };
        std::vector<std::string> opened;
        // An empty slot gets an empty string, so that opened[s] stays in step with the stave
        // numbers, stave 0 included.
        for (uint16_t s = 0; s <= score.stavecount; ++s) opened.push_back(score.staves[s] ? bytes(s) : std::string());
        for (const auto &way : ways) {
            for (uint16_t s = 1; s <= score.stavecount; ++s)
                for (int i = 1; score.staves[s] && i <= sv::lastobject(*score.staves[s]); ++i) {
                    // A fresh copy of the session for each call keeps the selection, focus or mode
                    // set for one object from reaching the next.
                    Tsession asked = session;
                    const Tpagelayout laid = way.layout(score, asked, s, i);
                    // The layout must carry a score of its own. Were it the same object as the one
                    // passed in, whatever was laid out would land in the document.
                    ASSERT_NE(&laid.score(), &score);
                }
            // The comparison waits until the way has been asked of all staves, and it takes in
            // stave 0 too, so a layout of one stave that writes to another is noticed as well.
            for (uint16_t s = 0; s <= score.stavecount; ++s)
                if (score.staves[s] && bytes(s) != opened[s]) {
                    ADD_FAILURE() << name.toStdString() << ": stave " << s << " after laying out each " << way.way;
                    // Each way is judged on the score as it was opened.
                    sv::Tstaverecord &r = *score.staves[s];
                    // The cast to the base limits this copy to the stave's own fields. They go
                    // back before the objects, so that lastobject below is asked of a record whose
                    // fields are already restored.
                    std::memcpy(static_cast<void *>(static_cast<sv::Tstavefields *>(&r)), opened[s].data(),
                                sizeof(sv::Tstavefields));
                    for (int i = 0; i <= sv::lastobject(r); ++i)
                        std::memcpy(static_cast<void *>(&r.objects[i]),
                                    opened[s].data() + sizeof(sv::Tstavefields) + i * sizeof(sv::Tobjectrecord),
                                    sizeof(sv::Tobjectrecord));
                }
        }
    }
}

} // namespace
