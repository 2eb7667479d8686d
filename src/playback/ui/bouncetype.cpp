/*
 * Lets the user pick one of five styles and a colour for the playback indicator and paints a
 * sample of the choice. The checked radio button is itself the stored style, and colour_ holds the
 * colour. The setters, a style click, the colour choice and the showing of the dialog end in
 * drawpreview, which rebuilds picture_ from those two values and copies it to the label.
 */
#include "playback/ui/bouncetype.h"

#include "platform/canvas.h"
#include "render/draw.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

// When set, it replaces QColorDialog: it receives the current colour to change and returns false
// to keep the old one.
std::function<bool(uint32_t &colour)> Tformbouncetype::colourchooser;

namespace {

// Colours here are 0x00BBGGRR as everywhere in the score.
QColor qcolour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// Red goes into the lowest byte: red 255, green 128, blue 0 gives 0x000080FF. Alpha is dropped.
uint32_t fromqcolour(const QColor &c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

} // namespace

Tformbouncetype::Tformbouncetype(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Tformbouncetype"));
    setWindowTitle(QStringLiteral("Playback progress indicator"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *box = new QGroupBox(QStringLiteral(" Style "), this);
    auto *column = new QVBoxLayout(box);
    rgstyle = new QButtonGroup(box);
    const std::string colourword = language == 1 ? "Color" : "Colour";
    const std::string items[] = {"&" + termstavecap() + " left only", "&Vertical line", "&Marker",
                                 colourword + " c&hange", colourword + " &trail"};
    // The ids follow the order of items, and drawpreview switches on them, so the list and the
    // cases must stay in step.
    int id = 0;
    for (const std::string &item : items) {
        auto *b = new QRadioButton(toqstring(item), box);
        rgstyle->addButton(b, id++);
        column->addWidget(b);
    }
    rgstyle->button(1)->setChecked(true);
    left->addWidget(box);
    auto *colourbutton = new QPushButton(language == 1 ? QStringLiteral("Colo&r") : QStringLiteral("Colou&r"), this);
    left->addWidget(colourbutton);
    left->addStretch();
    layout->addLayout(left);
    auto *right = new QVBoxLayout;
    imPicture_ = new QLabel(this);
    imPicture_->setObjectName(QStringLiteral("imPicture"));
    imPicture_->setFixedSize(200, 192);
    right->addWidget(imPicture_);
    QWidget *explain = makeexplainbutton(this);
    QPushButton *ok = nullptr, *cancel = nullptr;
    makeokcancel(this, ok, cancel, QStringLiteral("&OK"), true);
    right->addLayout(buttonrow({explain}, {ok, cancel}, false));
    layout->addLayout(right);
    connect(colourbutton, &QPushButton::clicked, this, [this] { choosecolour(); });
    connect(rgstyle, &QButtonGroup::idClicked, this, [this] { drawpreview(); });
    drawpreview();
}

void Tformbouncetype::setindicatorstyle(int style)
{
    // An id without a button leaves the old style checked. setChecked does not raise idClicked, so
    // the redraw has to be called here.
    if (QAbstractButton *b = rgstyle->button(style)) b->setChecked(true);
    drawpreview();
}

int Tformbouncetype::indicatorstyle() const { return rgstyle->checkedId(); }

void Tformbouncetype::setindicatorcolour(uint32_t colour)
{
    colour_ = colour;
    drawpreview();
}

void Tformbouncetype::choosecolour()
{
    uint32_t chosen = colour_;
    bool ok = false;
    presetcustomcolours();
    if (colourchooser) {
        ok = colourchooser(chosen);
    } else {
        const QColor c = QColorDialog::getColor(qcolour(colour_), this, QString());
        // Cancelling gives an invalid QColor, which leaves ok false and colour_ as it was.
        if (c.isValid()) ok = true, chosen = fromqcolour(c);
    }
    if (ok) colour_ = chosen;
    drawpreview();
}

void Tformbouncetype::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    drawpreview();
}

void Tformbouncetype::drawpreview()
{
    const int w = imPicture_->width(), half = w / 2;
    // The image is replaced before the canvas is attached to it, so nothing of the earlier style
    // remains.
    picture_ = QImage(w, imPicture_->height(), QImage::Format_RGB32);
    Canvas c(&picture_);
    c.brush.color = papercolour;
    c.pen.color = papercolour;
    c.FillRect(0, 0, w, picture_.height());
    c.pen.color = inkcolour;
    c.pen.width = 1;
    for (int top : {40, 120})
        for (int line = 0; line < 5; ++line) {
            c.MoveTo(10, top + 8 * line);
            c.LineTo(w - 10, top + 8 * line);
        }
    for (int x : {half - 10, half + 20}) {
        drawresourcebitmap(c, "bm4U", x, 74, Tink{inkcolour, false}, false, 1);
        drawresourcebitmap(c, "bm4D", x, 126, Tink{inkcolour, false}, false, 1);
    }
    c.MoveTo(10, 40);
    c.LineTo(10, 152);
    c.pen.color = colour_;
    // With half at 100, the sample symbols stand at 90 and 120. Style 1 draws its line through the
    // second at 120; style 0 stays at 2, left of the staves that begin at 10.
    switch (indicatorstyle()) {
    case 0:
        c.pen.width = 4;
        c.MoveTo(2, 40);
        c.LineTo(2, 152);
        break;
    case 1:
        c.pen.width = 2;
        c.MoveTo(half + 20, 24);
        c.LineTo(half + 20, 168);
        break;
    case 2: drawresourcebitmap(c, "marker", half + 22, 24, Tink{colour_, false}, false, 1); break;
    // Colours the first position too and then falls through to the second, so the trail shows both
    // while style 3 shows one.
    case 4:
        drawpalettesymbol(c, 25, half - 8, 73, Tink{colour_, false}, false, 1);
        drawpalettesymbol(c, 25, half - 8, 125, Tink{colour_, false}, false, 1);
        [[fallthrough]];
    case 3:
        drawpalettesymbol(c, 25, half + 22, 73, Tink{colour_, false}, false, 1);
        drawpalettesymbol(c, 25, half + 22, 125, Tink{colour_, false}, false, 1);
        break;
    default: break;
    }
    c.pen.width = 1;
    imPicture_->setPixmap(QPixmap::fromImage(picture_));
}

} // namespace sv
