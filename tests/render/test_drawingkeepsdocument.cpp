// Drawing reads the score and never writes it: what Save writes after every
// page of a document was drawn, on the screen or for print, is what it writes
// right after opening.
#include "../support/savedtext.h"
#include "../support/scoretest.h"
#include "../tools/pagesketch.h"
#include "../tools/scoreread.h"
#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "print/pagerender.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "services/programstate.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <set>
#include <string>

namespace {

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
        sv::installuihooks(nullptr);
        sv::resetdrawstate();
        sv::resetprogramstate();
        sv::resetscore(doc, session);
    }

    void screenpage(int page)
    {
        const QSize size = svtool::pageimagesize(score);
        sv::Bitmap image(size.width(), size.height());
        sv::Bitmap bitmap(1, 1, true);
        sv::setrendertargets(&image.canvas(), &bitmap.canvas(), nullptr);
        sv::layoutpage(score, page);
        const sv::Tpagelayout laid = sv::preparedrawpage(score, session, page);
        sv::drawpageobjects(laid.score(), session, page);
        sv::setrendertargets(nullptr, nullptr, nullptr);
    }

    // A page set-up of no size makes no bitmap: nothing is drawn then.
    void printpage(int page) { sv::renderprintbitmap(score, session, page, true); }
};

TEST_F(DrawingKeepsDocument, EveryPageDrawnLeavesWhatSaveWrites)
{
    QStringList names = QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("*.svq")}, QDir::Files, QDir::Name);
    names << QStringLiteral("minuet.svq");
    const struct {
        const char *way;
        std::function<void(DrawingKeepsDocument &, int)> draw;
    } ways[] = {
        {"on the screen", [](DrawingKeepsDocument &t, int p) { t.screenpage(p); }},
        {"for print", [](DrawingKeepsDocument &t, int p) { t.printpage(p); }},
    };
    for (const QString &name : names) {
        const std::string path =
            name == "minuet.svq" ? SV_SOURCE_DIR "/examples/minuet.svq" : SV_FIXTURES "/" + name.toStdString();
        for (const auto &way : ways) {
            sv::resetdrawstate();
            if (!svtool::openscore(doc, session, path)) continue;
            const std::string opened = svtest::savedtext(score);
            ASSERT_TRUE(svtool::openscore(doc, session, path));
            std::set<int> pages;
            for (uint16_t s = 1; s <= score.stavecount; ++s)
                if (score.staves[s]) pages.insert(svtool::pageofstave(score, s));
            for (int p : pages) way.draw(*this, p);
            const std::string after = svtest::savedtext(score);
            EXPECT_TRUE(after == opened) << name.toStdString() << " drawn " << way.way << ", "
                                         << svtest::firstdifference(opened, after);
        }
    }
}

} // namespace
