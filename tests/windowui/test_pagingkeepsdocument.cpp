// Paging through a score in its window, on the screen and into the print
// image, leaves what Save writes as it was right after opening.
#include "windowfixture.h"

#include "../support/savedtext.h"
#include "../tools/pagesketch.h"
#include "platform/canvas.h"

#include <QDir>

#include <set>

namespace {

using namespace sv;

class PagingKeepsDocument : public svtest::WindowTest {};

// The ways a page is looked at: shown, printed, and each object in turn
// highlighted as the focus.
enum class Look { shown, printed, focused };

TEST_F(PagingKeepsDocument, EveryPageShownPrintedOrFocusedLeavesWhatSaveWrites)
{
    QStringList names = QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("*.svq")}, QDir::Files, QDir::Name);
    names << QStringLiteral("minuet.svq");
    const std::pair<Look, const char *> looks[] = {
        {Look::shown, "shown"}, {Look::printed, "printed"}, {Look::focused, "focused"}};
    for (const QString &name : names) {
        const std::string path =
            name == "minuet.svq" ? SV_SOURCE_DIR "/examples/minuet.svq" : SV_FIXTURES "/" + name.toStdString();
        for (const auto &[look, called] : looks) {
            resetdrawstate();
            // The window takes some settings into the score as it opens.
            const auto openwindow = [&]() -> TMDIChild * {
                window.reset();
                if (!svtool::openscore(doc, session, path)) return nullptr;
                session.editmode = emmusic;
                return &open(name.toLatin1().constData());
            };
            if (!openwindow()) continue;
            const std::string opened = svtest::savedtext(score);
            TMDIChild &w = *openwindow();
            std::set<int> pages;
            for (uint16_t s = 1; s <= score.stavecount; ++s)
                if (score.staves[s]) pages.insert(svtool::pageofstave(score, s));
            if (look == Look::printed) {
                w.printimage.setsize(300, 400);
                setrendertargets(&w.pageimage.canvas(), &w.printimage.canvas(), &w.printimagebitmap.canvas());
                w.printstavetotal = score.stavecount;
                rendertobitmap = true;
            }
            for (int p : pages) {
                w.shownpage = p;
                if (look != Look::focused) w.drawall(uint16_t(p));
                else
                    for (uint16_t s = 1; s <= score.stavecount; ++s)
                        for (int i = 1; score.staves[s] && svtool::pageofstave(score, s) == p && i <= score.staves[s]->nobj;
                             ++i) {
                            session.focusstave = s;
                            session.focusobject = i;
                            w.showfocusobject(Tink{editcolour, false}, false);
                        }
            }
            rendertobitmap = false;
            const std::string after = svtest::savedtext(score);
            EXPECT_TRUE(after == opened) << name.toStdString() << " " << called << ", "
                                         << svtest::firstdifference(opened, after);
        }
    }
}

} // namespace
