/*
 * Shows the score as reduced page pictures inside the score window, one page alone or two side by
 * side. showpreview fixes the page and the scale, sizes the picture labels and draws; steppreview
 * then turns the pages with that same scale, and closepreview brings the normal view back. Widgets
 * are made on first use and later found by object name, while the page position, the scale and the
 * two bitmaps are shared by all windows. Margin lines are painted onto the finished page bitmaps,
 * so pages have to be drawn first.
 */
#include "window/commands_preview.h"

#include "model/common.h"
#include "model/systems.h"
#include "render/draw.h"
#include "render/pagefurniture.h"
#include "services/messages.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"
#include "window/mdichild.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace sv {

// In two-page mode page is the left page and is kept even; 0 means an empty left side with page 1
// on the right.
Tpreviewstate previewstate;

namespace {

// Kept between draws because marginlines paints on top of what drawside left here. drawside gives
// them their real size.
Bitmap leftimage{1, 1}, rightimage{1, 1};

QCheckBox *checkbox(TMDIChild &w, const char *name) { return static_cast<QCheckBox *>(previewcontrol(w, name)); }

// With facing pages the gutter lies at the inner edge: left on a right-hand page, right on a
// left-hand page. Without facing pages it is on the left everywhere.
bool gutteronleft(const Tscore &score, bool right) { return right || !score.pagesetup.facing; }

int scaled(double inches) { return int(std::lround(inches * previewscale)); }

// A page outside 1 to scorepagecount hides its label and leaves the bitmap alone, which is how the
// empty side of a first or last spread comes about. The bitmap takes the label's size, so the
// label must be resized before this runs.
void drawside(TMDIChild &w, bool right, int32_t page)
{
    Tscore &score = w.score();
    QLabel *image = previewimage(w, right);
    const bool exists = page >= 1 && page <= score.scorepagecount;
    image->setVisible(exists);
    if (!exists) return;
    Bitmap &b = right ? rightimage : leftimage;
    b.setsize(image->width(), image->height());
    const bool details = !checkbox(w, "cbbareoutline")->isChecked();
    w.drawheaderfooterview(page, b, gutteronleft(score, right), details);
    image->setPixmap(QPixmap::fromImage(b.image()));
}

void drawpages(TMDIChild &w)
{
    if (previewstate.twopages) {
        drawside(w, false, previewstate.page);
        drawside(w, true, previewstate.page + 1);
    } else {
        // A score of one page is drawn as page 1 whatever previewstate.page holds.
        drawside(w, false, 1);
        previewimage(w, true)->hide();
    }
    // Has to follow drawside, which paints the pages anew and so loses earlier margin lines.
    drawpreviewmargins(w, checkbox(w, "cbPreviewmargins")->isChecked());
}

void showlabel(TMDIChild &w)
{
    Tscore &score = w.score();
    static_cast<QLabel *>(previewcontrol(w, "labPageNums"))
        ->setText(QString::fromStdString(previewpagelabel(score, previewstate.page, previewstate.twopages)));
}

// Paints the lines into the existing page bitmap. With a left margin of 1, a gutter of 0.5 and a
// scale of 40, a page with its gutter on the left gets its left line at 60 pixels; with the gutter
// on the right that line is at 40 and the right one moves inwards by 20.
void marginlines(const Tscore &score, Bitmap &b, QLabel *image, bool right, uint32_t colour)
{
    if (!image->isVisible()) return;
    Canvas &c = b.canvas();
    const Tpagesetup &p = score.pagesetup;
    const int w = b.width(), h = b.height();
    const bool gutterleft = gutteronleft(score, right);
    const int left = scaled(p.leftm + (gutterleft ? p.gutm : 0));
    const int rightx = w - scaled(p.rightm + (gutterleft ? 0 : p.gutm));
    const int top = scaled(p.topm), bottom = h - scaled(p.botm);
    const auto line = [&](int x1, int y1, int x2, int y2) {
        drawline(c, x1, y1, x2, y2, 1, 0, 0, 0, Tink{colour, false}, false);
    };
    line(left, 0, left, h);
    line(rightx, 0, rightx, h);
    line(0, top, w, top);
    line(0, bottom, w, bottom);
    // Header and footer lines run only between the side margins, and a zero height draws none.
    if (p.headm > 0) line(left, scaled(p.topm + p.headm), rightx, scaled(p.topm + p.headm));
    if (p.footm > 0) line(left, h - scaled(p.botm + p.footm), rightx, h - scaled(p.botm + p.footm));
    // The label holds its own pixmap, so changes to the bitmap show only once it is set again.
    image->setPixmap(QPixmap::fromImage(b.image()));
}

void enablebuttons(TMDIChild &w, bool opening)
{
    Tscore &score = w.score();
    previewcontrol(w, "sbprevious")->setEnabled(previewstate.page > 1);
    const int32_t rightpage = previewstate.page + 1;
    bool next = false;
    // After a step, Next stays on while pages remain beyond the right one: with 4 pages, spread 2
    // - 3 gives 3 < 4 and leads to page 4 alone; with 3 pages it is off.
    if (previewstate.twopages)
        next = opening ? rightpage < score.scorepagecount || (rightpage & 1) : rightpage < score.scorepagecount;
    previewcontrol(w, "sbNext")->setEnabled(next);
}

} // namespace

QWidget *previewpanel(TMDIChild &w)
{
    // One panel per window, built at the first call. The object names given below are the keys
    // previewcontrol and previewimage search by, so they must change together.
    if (QWidget *panel = w.findChild<QWidget *>(QStringLiteral("previewpanel"))) return panel;
    auto *panel = new QWidget(&w);
    panel->setObjectName(QStringLiteral("previewpanel"));
    auto *row = new QHBoxLayout(panel);
    auto *bare = new QCheckBox(QStringLiteral("Bare outline only"), panel);
    bare->setObjectName(QStringLiteral("cbbareoutline"));
    auto *margins = new QCheckBox(QStringLiteral("Show margins"), panel);
    margins->setObjectName(QStringLiteral("cbPreviewmargins"));
    auto *previous = new QPushButton(QStringLiteral("Pre&vious"), panel);
    previous->setObjectName(QStringLiteral("sbprevious"));
    auto *next = new QPushButton(QStringLiteral("Ne&xt"), panel);
    next->setObjectName(QStringLiteral("sbNext"));
    next->setToolTip(QStringLiteral("Show next page(s)"));
    auto *label = new QLabel(panel);
    label->setObjectName(QStringLiteral("labPageNums"));
    auto *close = new QPushButton(QStringLiteral("C&lose"), panel);
    close->setObjectName(QStringLiteral("bbCancel"));
    for (QWidget *c : std::initializer_list<QWidget *>{bare, margins, previous, next, label, close}) row->addWidget(c);
    QObject::connect(previous, &QPushButton::clicked, &w, [&w] { steppreview(w, -2); });
    QObject::connect(next, &QPushButton::clicked, &w, [&w] { steppreview(w, 2); });
    QObject::connect(close, &QPushButton::clicked, &w, [&w] {
        w.setmode(emmusic);
        w.ScrollBox1->setFocus();
    });
    // clicked comes from the user only, not from setChecked, so showpreview can set the boxes
    // without writing settings. The setting is stored inverted, and a step of 0 redraws the same
    // pages.
    QObject::connect(bare, &QCheckBox::clicked, &w, [&w](bool ticked) {
        writesettingbool("Preview", "Details", !ticked);
        steppreview(w, 0);
        if (ticked) uihooks().showflash(loadstr(msgdetails));
    });
    QObject::connect(margins, &QCheckBox::clicked, &w, [&w](bool ticked) {
        writesettingbool("Preview", "Margins", ticked);
        drawpreviewmargins(w, ticked);
    });
    panel->hide();
    panel->setEnabled(false);
    for (bool right : {false, true}) {
        // The pictures are children of the scroll box, not of the panel, so hiding the panel does
        // not hide them.
        auto *image = new QLabel(w.ScrollBox1);
        image->setObjectName(right ? QStringLiteral("previewimageright") : QStringLiteral("previewimageleft"));
        image->hide();
    }
    return panel;
}

QLabel *previewimage(TMDIChild &w, bool right)
{
    previewpanel(w);
    return w.ScrollBox1->findChild<QLabel *>(right ? QStringLiteral("previewimageright")
                                                   : QStringLiteral("previewimageleft"));
}

QWidget *previewcontrol(TMDIChild &w, const char *name)
{
    return previewpanel(w)->findChild<QWidget *>(QString::fromLatin1(name));
}

// The last page number comes from the last stave, or from scorepagecount when there is none. In
// two-page mode with last page 4, page 0 gives "1", page 2 gives "2 - 3" and page 4 gives "4", as
// nothing stands beside it.
std::string previewpagelabel(const Tscore &score, int32_t page, bool twopages)
{
    const int32_t last = score.stavecount > 0 && score.staves[score.stavecount] ? score.staves[score.stavecount]->pagen
                                                                                : score.scorepagecount;
    if (twopages && page != last) {
        if (page == 0) return loadstr(msgpage) + "1";
        return loadstr(msgpages) + std::to_string(page) + " - " + std::to_string(page + 1);
    }
    return loadstr(msgpage) + std::to_string(page);
}

void showpreview(TMDIChild &w, int32_t page)
{
    Tscore &score = w.score();
    QWidget *panel = previewpanel(w);
    w.MainImage->hide();
    previewstate.twopages = score.scorepagecount > 1;
    // An odd page belongs on the right, so 5 opens spread 4 - 5 and 1 opens 0 with page 1 on the
    // right.
    if (previewstate.twopages && (page & 1)) --page;
    previewstate.page = std::max(0, page);
    panel->setEnabled(true);
    panel->show();
    panel->raise();
    panel->setGeometry(w.ScrollBox1->geometry().left(), w.ScrollBox1->geometry().top(), w.ScrollBox1->width(),
                       panel->sizeHint().height());
    showlabel(w);
    const int panelh = panel->height();
    const double W = w.ScrollBox1->width(), H = w.ScrollBox1->height() - panelh;
    const Tpagesetup &p = score.pagesetup;
    // The fixed amounts leave 40 pixels around and between the pages. With W 1000, H 800 and pages
    // of 8.5 by 11, two pages give min(880 / 17, 720 / 11), about 51.8: each is 440 wide, at x 40
    // and 520.
    previewscale = previewstate.twopages ? std::min((W - 120) / (2 * p.width), (H - 80) / p.height)
                                  : std::min((W - 80) / p.width, (H - 80) / p.height);
    // A window smaller than the borders would give a zero or negative scale.
    previewscale = std::max(previewscale, 1.0);
    const int iw = int(std::lround(p.width * previewscale)), ih = int(std::lround(p.height * previewscale));
    QLabel *left = previewimage(w, false), *right = previewimage(w, true);
    left->resize(iw, ih);
    right->resize(iw, ih);
    if (previewstate.twopages) {
        const int x = int(W) / 2 - iw - 20, y = int(H - ih) / 2 + panelh;
        left->move(x, y);
        right->move(x + iw + 40, y);
    } else {
        left->move(int(W - iw) / 2, int(H - ih) / 2 + panelh);
    }
    // Both boxes must be set before drawpages, which reads them.
    checkbox(w, "cbbareoutline")->setChecked(!readsettingbool("Preview", "Details", true));
    checkbox(w, "cbPreviewmargins")->setChecked(readsettingbool("Preview", "Margins", false));
    drawpages(w);
    enablebuttons(w, true);
    if (checkbox(w, "cbbareoutline")->isChecked()) uihooks().showflash(loadstr(msgdetails));
}

// A step that would leave 0 to scorepagecount is ignored, so from page 4 of 5 a step of 2 changes
// nothing. With a single page only a step of 0, a redraw, gets through.
void steppreview(TMDIChild &w, int32_t delta)
{
    Tscore &score = w.score();
    if (!previewstate.twopages && delta != 0) return;
    const int32_t to = previewstate.page + delta;
    if (to < 0 || to > score.scorepagecount) return;
    previewstate.page = to;
    if (previewstate.twopages && (previewstate.page & 1)) --previewstate.page;
    drawpages(w);
    enablebuttons(w, false);
    showlabel(w);
}

void drawpreviewmargins(TMDIChild &w, bool show)
{
    Tscore &score = w.score();
    // Hiding paints the same lines in white instead of redrawing the pages, so it relies on the
    // scale and page setup being those the lines were drawn with.
    const uint32_t colour = show ? 0x0000FF : 0xFFFFFF;
    marginlines(score, leftimage, previewimage(w, false), false, colour);
    marginlines(score, rightimage, previewimage(w, true), true, colour);
}

void closepreview(TMDIChild &w)
{
    QWidget *panel = previewpanel(w);
    panel->hide();
    panel->setEnabled(false);
    previewimage(w, false)->hide();
    previewimage(w, true)->hide();
    w.MainImage->show();
    w.showeditcursor(true, false);
    // Page numbers start at 1, so a shownpage of 0 or less is drawn as page 1.
    w.drawall(uint16_t(std::max(1, w.shownpage)));
}

} // namespace sv
