/*
 * Lets the user edit the properties of one barline next to a picture that follows the settings.
 * The controls themselves hold the values, and the getters and setters read and write them
 * directly. Changes to the type, the gap, the number's showing or the forced number lead to
 * drawimage, which repaints the whole picture from the controls and from the context copied at
 * construction. The context decides whether a second stave is drawn, whether independence can be
 * chosen and which font the number has.
 */
#include "dialogs/barlineattr.h"

#include "dialogs/previewimage.h"
#include "model/textmeasure.h"
#include "render/draw.h"
#include "render/pagefurniture.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace sv {

namespace {

constexpr uint32_t black = 0x000000;

// One vertical stroke: dx is its leftmost pixel column relative to the barline's x, and width
// counts the columns to the right from there. {-1, 2} covers columns x - 1 and x.
struct Tstroke {
    int dx, width;
};

} // namespace

Tbarlineattr::Tbarlineattr(const Tbarlinecontext &context, QWidget *parent)
    : TAttributeDialog(okbarline, parent), context_(context)
{
    setObjectName(QStringLiteral("Tbarlineattr"));
    setWindowTitle(QStringLiteral("Barline properties"));
    imdraw = new TPreviewImage(203, 131, this);
    imdraw->setObjectName(QStringLiteral("imdraw"));
    rgType = new TRadioGroup(QStringLiteral(" Type "), this);
    rgType->setObjectName(QStringLiteral("rgType"));
    // The order of these captions is the type number, 0 to 8, and has to match the cases in
    // drawimage.
    for (const char *c : {"&Single", "&Double", "&Repeat start", "Repeat &end", "Repeat &both", "E&nding", "Do&tted",
                          "Do&uble-dotted", "&Half"})
        rgType->additem(QString::fromLatin1(c));
    rgType->setitemindex(0);

    auto *other = new QGroupBox(QStringLiteral(" Other "), this);
    cbIndependent = new QCheckBox(QStringLiteral("&Independent"), other);
    cbIndependent->setObjectName(QStringLiteral("cbIndependent"));
    cbThroughgap = new QCheckBox(QStringLiteral("Through &gap"), other);
    cbThroughgap->setObjectName(QStringLiteral("cbThroughgap"));
    auto *otherlayout = new QVBoxLayout(other);
    otherlayout->addWidget(cbIndependent);
    otherlayout->addWidget(cbThroughgap);

    auto *numbering = new QGroupBox(QStringLiteral(" Numbering "), this);
    cbshownum = new QCheckBox(QStringLiteral("Sho&w number"), numbering);
    cbshownum->setObjectName(QStringLiteral("cbshownum"));
    labbarnum = new QLabel(toqstring(termbarcap() + " number"), numbering);
    labbarnum->setObjectName(QStringLiteral("labbarnum"));
    edBarnum = new QLineEdit(numbering);
    edBarnum->setObjectName(QStringLiteral("edBarnum"));
    // The bar's own number is only shown here; the number the user can change is the forced one
    // below.
    edBarnum->setReadOnly(true);
    seforcenum = new QSpinBox(numbering);
    seforcenum->setObjectName(QStringLiteral("seforcenum"));
    // The barline holds it in 16 bits: a number past them would come back as
    // some other one.
    seforcenum->setRange(0, 65535);
    seforcenum->setValue(0);
    auto *forcelabel = new QLabel(QStringLiteral("&Force number"), numbering);
    forcelabel->setBuddy(seforcenum);
    auto *numberlayout = new QVBoxLayout(numbering);
    numberlayout->addWidget(cbshownum);
    numberlayout->addWidget(labbarnum);
    numberlayout->addWidget(edBarnum);
    numberlayout->addWidget(forcelabel);
    numberlayout->addWidget(seforcenum);

    makeexplainbutton(QString(), false);
    makeokcancel(this, bbOK, bbCancel, QStringLiteral("&OK"), true);

    // cbIndependent is left out because the picture does not show independence.
    connect(rgType, &TRadioGroup::itemclicked, this, [this] { drawimage(); });
    connect(cbThroughgap, &QCheckBox::toggled, this, [this] { drawimage(); });
    connect(cbshownum, &QCheckBox::toggled, this, [this] { drawimage(); });
    connect(seforcenum, &QSpinBox::valueChanged, this, [this] { drawimage(); });

    auto *left = new QVBoxLayout;
    left->addWidget(imdraw);
    left->addWidget(other);
    left->addWidget(numbering);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(rgType);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttonrow({bbExplain}, {bbOK, bbCancel}));
    resize(437, 400);

    // A barline can only be independent of other staves when its system has some.
    cbIndependent->setEnabled(context_.multistavesystem);
    // The first drawing reads the controls, so it has to wait until all of them exist.
    drawimage();
}

int Tbarlineattr::barlinetype() const { return rgType->itemindex(); }

void Tbarlineattr::setbarlinetype(int type)
{
    // A type outside the list is ignored and the previous one stays.
    if (type >= 0 && type < rgType->itemcount()) rgType->setitemindex(type);
    drawimage();
}

bool Tbarlineattr::independent() const { return cbIndependent->isChecked(); }
void Tbarlineattr::setindependent(bool on) { cbIndependent->setChecked(on); }
bool Tbarlineattr::shownumber() const { return cbshownum->isChecked(); }
void Tbarlineattr::setshownumber(bool on) { cbshownum->setChecked(on); }

int Tbarlineattr::barnumber() const
{
    bool ok = false;
    const int n = edBarnum->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void Tbarlineattr::setbarnumber(uint16_t n)
{
    edBarnum->setText(QString::number(n));
    // No signal of edBarnum is connected to the drawing, so the picture has to be renewed here.
    drawimage();
}

int Tbarlineattr::forcenumber() const { return seforcenum->value(); }
// When the value changes, the spin box's own signal redraws the picture. Values outside 0 to 65535
// are clamped.
void Tbarlineattr::setforcenumber(int n) { seforcenum->setValue(n); }
bool Tbarlineattr::throughgap() const { return cbThroughgap->isChecked(); }
void Tbarlineattr::setthroughgap(bool on) { cbThroughgap->setChecked(on); }

void Tbarlineattr::drawimage()
{
    Canvas &c = imdraw->canvas();
    // Clears the old picture first, since everything below is drawn anew on each call.
    fillpreview(c, 0xFFFFFF);
    const int w = c.width(), h = c.height();
    int x = w / 2;
    // These are the middle lines of the two staves. The division drops the remainder: a canvas 131
    // high gives 32 and 96.
    const int y1 = h / 4, y2 = 3 * (h / 4);
    const int l = int(std::nearbyint(0.45 * w));
    std::vector<int> middles{y1};
    if (context_.joined) middles.push_back(y2);
    c.pen = Pen{black, 1, PenStyle::Solid, PenMode::Copy};
    // Five stave lines, 8 pixels apart, around each middle: for a middle of 32 they lie at 16, 24,
    // 32, 40 and 48.
    for (int y : middles)
        for (int d = -16; d <= 16; d += 8) {
            c.MoveTo(x - l, y + d);
            c.LineTo(x + l, y + d);
        }
    // A line at the left end ties joined staves together, from the top line of the upper one to
    // the bottom line of the lower one.
    if (context_.joined) {
        c.MoveTo(x - l, y1 - 16);
        c.LineTo(x - l, y2 + 16);
    }

    std::vector<Tstroke> strokes;
    std::vector<int> dots;
    int symbol = 0;
    std::vector<int> symbolx;
    // Stroke, dot and symbol offsets are all relative to x. Type 2, for example, has a thick
    // stroke on columns x - 4 to x, a thin one at x + 4 and dots centred on x + 9. Types 6 to 8
    // have no strokes and are drawn with symbols only.
    switch (barlinetype()) {
    case 0: strokes = {{-1, 2}}; break;
    case 1: strokes = {{-6, 2}, {-2, 2}}; break;
    case 2:
        strokes = {{-4, 5}, {4, 1}};
        dots = {9};
        break;
    case 3:
        // Everything from here on, the number too, sits 5 pixels left.
        x -= 5;
        strokes = {{-3, 1}, {1, 5}};
        dots = {-8};
        break;
    case 4:
        strokes = {{-6, 1}, {-2, 5}, {6, 1}};
        dots = {11, -10};
        break;
    case 5: strokes = {{-8, 2}, {-4, 5}}; break;
    case 6:
        symbol = 224;
        symbolx = {4};
        break;
    case 7:
        symbol = 224;
        // The same symbol is drawn twice, 4 pixels apart.
        symbolx = {0, 4};
        break;
    case 8:
        symbol = 225;
        symbolx = {-1};
        break;
    default: break;
    }
    // Copies x when it is created, so it must stay below the switch, where type 3 moves x.
    const auto stroke = [&c, x](const Tstroke &s, int top, int bottom) {
        for (int i = 0; i < s.width; ++i) {
            c.MoveTo(x + s.dx + i, top);
            c.LineTo(x + s.dx + i, bottom + 1);
        }
    };
    for (int y : middles) {
        for (const Tstroke &s : strokes) stroke(s, y - 16, y + 16);
        c.brush = Brush{black, BrushStyle::Solid};
        // Each offset gives a pair of dots 4 pixels above and below the middle line, which puts
        // them in the two spaces next to it.
        for (int d : dots)
            for (int dy : {-4, 4}) c.Ellipse(x + d - 2, y + dy - 2, x + d + 3, y + dy + 3);
        for (int sx : symbolx) drawsymbolbitmap(c, symbol, x + sx, y, Tink{black, false}, false, 1, 1);
    }
    // Fills the space between the staves with the same strokes, from the upper stave's bottom line
    // to the lower one's top line. It does so even when no second stave is drawn. Types without
    // strokes add nothing here.
    if (throughgap())
        for (const Tstroke &s : strokes) stroke(s, y1 + 16, y2 - 16);
    if (shownumber()) {
        // A forced number of 0 means none, so bar 12 shows 12 with 0 forced and 5 with 5 forced.
        const int n = forcenumber() >= 1 ? forcenumber() : barnumber();
        c.font = scorefontfont(context_.numberfont);
        // Measured after the font is set. The height of a digit and the 16 pixels up to the top
        // stave line together lift the number above the stave.
        const int th = c.TextHeight(QStringLiteral("0"));
        drawscaledtext(c, std::to_string(n), c.font, x, y1 - th - 16, Tink{black, false}, 1.0f, false);
    }
    imdraw->update();
}

} // namespace sv
