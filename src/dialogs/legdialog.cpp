/*
 * Edits the end marks of a line, either legs or arrow heads, with a live preview. Both modes share
 * one direction group and one ends group: setmode refills the direction group with the captions of
 * the new mode, so the same index means Down or Very sharp depending on arrowsmode_. The setters
 * fill the fields, and the getters turn group indexes back into line codes. Clicks and changes of
 * length redraw the preview at once; other values set from code show up when showEvent or a direct
 * call of drawpreview draws it again.
 */
#include "dialogs/legdialog.h"

#include "dialogs/linedialog.h"
#include "dialogs/previewimage.h"
#include "model/common.h"
#include "render/draw.h"
#include "render/pagefurniture.h"
#include "services/programsettings.h"
#include "services/ui/radiogroup.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// In the order of the rgEnd captions. The tests against <= endneither also cover an index of -1,
// nothing chosen.
enum { endneither, endboth, endleft, endright };

// This dialog's own memory of each mode's direction item.
int legsdirectionindex = 0, arrowsdirectionindex = 0;

// chosen is passed in because the old index belongs to the captions being removed.
void setitems(TRadioGroup &g, std::initializer_list<const char *> captions, int chosen)
{
    while (g.itemcount() > 0) g.deleteitem(0);
    for (const char *c : captions) g.additem(QString::fromLatin1(c));
    g.setitemindex(chosen);
}

QToolButton *toolbutton(QWidget *parent, const char *name, const char *text, const char *hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(hint));
    return b;
}

} // namespace

Tlegdialog::Tlegdialog(QWidget *parent) : TAttributeDialog(okline, parent)
{
    setObjectName(QStringLiteral("Tlegdialog"));
    sbLegs = toolbutton(this, "sbLegs", "Legs", "Legs");
    sbArrows = toolbutton(this, "sbArrows", "Arrows", "Arrows");
    auto *modes = new QButtonGroup(this);
    for (QToolButton *b : {sbLegs, sbArrows}) {
        b->setCheckable(true);
        modes->addButton(b);
    }
    connect(sbLegs, &QToolButton::clicked, this, [this] {
        setmode(modelegs);
        drawpreview();
    });
    connect(sbArrows, &QToolButton::clicked, this, [this] {
        setmode(modearrows);
        drawpreview();
    });
    rgcompass = new TRadioGroup(QStringLiteral(" Direction "), this);
    rgcompass->setObjectName(QStringLiteral("rgcompass"));
    for (const char *c : {"&Down", "&Up", "&Left", "&Right"}) rgcompass->additem(QString::fromLatin1(c));
    rgEnd = new TRadioGroup(QStringLiteral(" Ends "), this);
    rgEnd->setObjectName(QStringLiteral("rgEnd"));
    for (const char *c : {"&Neither", "&Both", "L&eft only", "R&ight only"}) rgEnd->additem(QString::fromLatin1(c));
    seLength = new QSpinBox(this);
    seLength->setObjectName(QStringLiteral("seLength"));
    seLength->setRange(0, 75);
    seLength->setValue(10);
    imshow = new TPreviewImage(160, 100, this);
    imshow->setObjectName(QStringLiteral("imshow"));
    bb1bar = toolbutton(this, "bb1bar", "1.", "First time bar");
    bb2bar = toolbutton(this, "bb2bar", "2.", "Second time bar");
    // A first time bar has a leg at both ends, a second one at the left only.
    connect(bb1bar, &QToolButton::clicked, this, [this] { timebar(endboth); });
    connect(bb2bar, &QToolButton::clicked, this, [this] { timebar(endleft); });
    makeexplainbutton();
    bbExplain->setText(QStringLiteral("Explain"));
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    // 2 is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so a result must be compared
    // with Accepted, not just tested for nonzero.
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    for (TRadioGroup *g : {rgcompass, rgEnd})
        connect(g, &TRadioGroup::itemclicked, this, [this] { drawpreview(); });
    // Connected after setValue(10) and after imshow exists, since drawpreview needs the canvas.
    connect(seLength, qOverload<int>(&QSpinBox::valueChanged), this, [this] { drawpreview(); });

    auto *top = new QHBoxLayout;
    for (QToolButton *b : {sbLegs, sbArrows, bb1bar, bb2bar}) top->addWidget(b);
    top->addStretch();
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgcompass);
    groups->addWidget(rgEnd);
    auto *length = new QFormLayout;
    length->addRow(QStringLiteral("Lengt&h"), seLength);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbCancel);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(groups);
    all->addLayout(length);
    all->addWidget(imshow, 0, Qt::AlignHCenter);
    all->addLayout(buttons);
    setmode(modelegs);
}

bool Tlegdialog::leftleg() const { return rgEnd->itemindex() == endboth || rgEnd->itemindex() == endleft; }
bool Tlegdialog::rightleg() const { return rgEnd->itemindex() == endboth || rgEnd->itemindex() == endright; }

void Tlegdialog::setlegends(int flags)
{
    // Flags are 2 for left plus 4 for right, so 6 is both; a value other than 0, 2 or 6 selects
    // the right end.
    rgEnd->setitemindex(flags == 0 ? endneither : flags == 6 ? endboth : flags == 2 ? endleft : endright);
}

// Codes are the index plus one, so Up at index 1 gives 2; 0 means that no end has a leg. The mode
// is not checked: in arrows mode the number is the kind of head.
int Tlegdialog::legdirection() const { return rgEnd->itemindex() <= endneither ? 0 : rgcompass->itemindex() + 1; }
void Tlegdialog::setlegdirection(int d) { rgcompass->setitemindex(d - 1); }
int Tlegdialog::leglength() const { return seLength->value(); }
void Tlegdialog::setleglength(int n) { seLength->setValue(n); }

int Tlegdialog::arrowkind() const
{
    // Outside arrows mode the group holds leg directions, so the kind is 0.
    if (!arrowsmode_ || rgEnd->itemindex() <= endneither) return 0;
    return rgcompass->itemindex() + 1;
}

void Tlegdialog::setarrowmode(int code)
{
    setmode(code != 0 ? 1 : 0);
    if (code != 0 && code < rgEnd->itemcount()) rgEnd->setitemindex(code);
}

void Tlegdialog::setmode(int mode)
{
    arrowsmode_ = mode == modearrows;
    sbLegs->setChecked(!arrowsmode_);
    sbArrows->setChecked(arrowsmode_);
    bb1bar->setVisible(!arrowsmode_);
    bb2bar->setVisible(!arrowsmode_);
    if (arrowsmode_) {
        setWindowTitle(QStringLiteral("Line Arrows Dialog"));
        // Saved before setitems empties the group, which would lose the index.
        legsdirectionindex = rgcompass->itemindex();
        setitems(*rgcompass, {"&Very sharp", "Shar&p", "S&quare", "Blunt"}, arrowsdirectionindex);
    } else {
        setWindowTitle(QStringLiteral("Line Legs Dialog"));
        arrowsdirectionindex = rgcompass->itemindex();
        setitems(*rgcompass, {"&Down", "&Up", "&Left", "&Right"}, legsdirectionindex);
        setlegdirection(legdirection());
    }
}

void Tlegdialog::timebar(int ends)
{
    timebarpreset_ = true;
    // Index 0 is Down here, because the two buttons that lead to this method are hidden in arrows
    // mode.
    rgcompass->setitemindex(0);
    rgEnd->setitemindex(ends);
    seLength->setValue(bar12leglength);
    // Needed even though seLength redraws: a spin box sends no signal when its value stays the
    // same.
    drawpreview();
}

void Tlegdialog::drawpreview()
{
    Canvas &c = imshow->canvas();
    fillpreview(c, clWhite);
    const int w = c.width(), h = c.height();
    // The sample line rises from the lower left to the upper right. On a canvas of 160 by 100 with
    // margin 20 it runs from (20, 80) to (140, 20).
    const int m = arrowsmode_ ? 10 : 20;
    drawline(c, m, h - m, w - m, m, penwidth_, 0, 0, linesolid, Tink{clBlack, false}, false);
    // Rebuilds the flags that setlegends takes: both ends give 2 | 4 = 6.
    const int ends = (leftleg() ? 2 : 0) | (rightleg() ? 4 : 0);
    drawlegsorarrows(c, m, h - m, w - m, m, arrowsmode_, arrowsmode_ ? arrowkind() : legdirection(), ends,
                     leglength(), penwidth_, clRed);
    imshow->update();
}

void Tlegdialog::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    drawpreview();
}

} // namespace sv
