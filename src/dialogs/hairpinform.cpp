/*
 * Asks for a common hairpin mouth size, the staves it applies to and whether the hairpins share
 * one height, with a live preview. A change of the size or of the check box runs seMouthChange,
 * which redraws two sample hairpins from the controls' present values. The dialog alters no
 * hairpin itself; the caller reads the answers after OK.
 */
#include "dialogs/hairpinform.h"

#include "dialogs/previewimage.h"
#include "model/common.h"
#include "render/pagefurniture.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

THairpinform::THairpinform(QWidget *parent) : TAttributeDialog(okhairpin, parent)
{
    setObjectName(QStringLiteral("THairpinform"));
    setWindowTitle(QStringLiteral("Unify Hairpin Shapes"));
    seMouth = new QSpinBox(this);
    seMouth->setObjectName(QStringLiteral("seMouth"));
    seMouth->setRange(6, 30);
    seMouth->setSingleStep(2);
    rgScope = new TRadioGroup(QStringLiteral(" Scope "), this);
    rgScope->setObjectName(QStringLiteral("rgScope"));
    // The order of the rows is the value of scope(): 0 this stave, 1 this system, 2 all staves.
    rgScope->additem(QStringLiteral("&This ") + QString::fromStdString(termstave()));
    rgScope->additem(QStringLiteral("T&his system"));
    rgScope->additem(QStringLiteral("&All staves"));
    rgScope->setitemindex(0);
    cbSameVert = new QCheckBox(QStringLiteral("Same &Vertical Position"), this);
    cbSameVert->setObjectName(QStringLiteral("cbSameVert"));
    Image1 = new TPreviewImage(220, 60, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    makeexplainbutton();
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(seMouth, qOverload<int>(&QSpinBox::valueChanged), this, [this] { seMouthChange(); });
    connect(cbSameVert, &QCheckBox::toggled, this, [this] { seMouthChange(); });

    auto *mouth = new QFormLayout;
    mouth->addRow(QStringLiteral("&Mouth Size"), seMouth);
    auto *left = new QVBoxLayout;
    left->addLayout(mouth);
    left->addWidget(rgScope);
    left->addWidget(cbSameVert);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(Image1, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbCancel);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);
    // Set after the connections and after Image1 exists, as the change handler draws on it. The
    // call below draws the preview even when a setter changes nothing and so emits no signal.
    seMouth->setValue(16);
    cbSameVert->setChecked(false);
    seMouthChange();
}

int THairpinform::mouthwidth() const { return seMouth->value(); }
// Limited to the spin box's range: 40 becomes 30 and 2 becomes 6. Odd sizes are kept, since the
// step of 2 affects stepping only.
void THairpinform::setmouthwidth(int w) { seMouth->setValue(std::clamp(w, 6, 30)); }
// With no row chosen the index is -1, which is read as this stave.
int THairpinform::scope() const { return std::max(0, rgScope->itemindex()); }
bool THairpinform::samevertical() const { return cbSameVert->isChecked(); }
void THairpinform::setsamevertical(bool on) { cbSameVert->setChecked(on); }

void THairpinform::seMouthChange()
{
    Canvas &c = Image1->canvas();
    // Wipes the previous drawing first, or the old strokes would stay under the new ones.
    fillpreview(c, papercolour);
    // Integer division drops the odd unit, so sizes 16 and 17 both give 8 and look alike in the
    // preview.
    const int w = c.width(), h = c.height(), half = mouthwidth() / 2;
    // On a canvas 60 high the hairpins lie at y 20 and 40, or both at 30 with the same vertical
    // position. Even the largest mouth, 30, then reaches only from y 5 to 55 and fits.
    const int first = samevertical() ? h / 2 : h / 3;
    const int second = samevertical() ? h / 2 : h * 2 / 3;
    c.pen = Pen{clBlack, 1, PenStyle::Solid, PenMode::Copy};
    auto stroke = [&c](int x1, int y1, int x2, int y2) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    // The left hairpin opens to the right: at height 20 and half 8 it runs from (10, 20) to (50,
    // 12) and (50, 28). The right one closes, from its mouth at w - 60 to a point at w - 10.
    stroke(10, first, 50, first - half);
    stroke(10, first, 50, first + half);
    stroke(w - 60, second - half, w - 10, second);
    stroke(w - 60, second + half, w - 10, second);
    // The strokes go to the canvas only; this asks the widget to repaint and show them.
    Image1->update();
}

} // namespace sv
