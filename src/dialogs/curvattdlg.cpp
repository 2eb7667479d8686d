/*
 * Shows the thickness and three yes/no marks of the selected curves, a group falling to No change
 * when the curves disagree. The constructor builds the groups and buttons; the first show runs
 * FormActivate, which writes the first curve into the groups and compares the later ones against
 * them. The groups themselves hold the values, and the getters and setters translate between item
 * positions and codes.
 */
#include "dialogs/curvattdlg.h"

#include "model/common.h"
#include "model/selection.h"
#include "services/ui/radiogroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

constexpr uint32_t curveformcolour = 0xC8FFFF;
// Bit positions in catt, not masks: dotted is bit 0, editorial bit 1 and flatter bit 2.
enum { bitdotted, biteditorial, bitflatter };

// Gives 0 or 1, which are also the choice codes for No and Yes. A catt of 5, binary 101, reads as
// dotted 1, editorial 0 and flatter 1.
uint8_t bitchoice(uint8_t set, int bit) { return uint8_t((set >> bit) & 1); }

TRadioGroup *yesnogroup(QWidget *parent, const char *name, const char *caption)
{
    auto *g = new TRadioGroup(QString::fromLatin1(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    for (const char *c : {"No", "Yes", "No change"}) g->additem(QString::fromLatin1(c));
    return g;
}

} // namespace


TCurvattDlg::TCurvattDlg(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(okcurve, score, session, parent)
{
    setObjectName(QStringLiteral("TCurvattDlg"));
    setWindowTitle(QStringLiteral("Curve Attributes"));
    setfixedcolour(curveformcolour);
    rgthick = new TRadioGroup(QStringLiteral(" Line thickness "), this);
    rgthick->setObjectName(QStringLiteral("rgthick"));
    // The first six items stand for thickness 0 to 5 in this order, Thinnest being 0; the last one
    // corresponds to 127.
    for (const char *c : {"&Thinnest", "&1", "&2", "&3", "&4", "&5", "N&o change"})
        rgthick->additem(QString::fromLatin1(c));
    rgthick->setcolumns(2);
    rgDotted = yesnogroup(this, "rgDotted", " &Dotted ");
    rgEditorial = yesnogroup(this, "rgEditorial", " &Editorial mark ");
    rgflat = yesnogroup(this, "rgflat", " &Flatter ");
    makeguidebutton(QStringLiteral("Access Good Notation Guide"));
    makeexplainbutton();
    bbCancel = new QPushButton(QStringLiteral("C&ancel"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbOK = new QPushButton(QStringLiteral("O&K"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    // Cancel ends the dialog with 3, which is neither QDialog::Accepted (1) nor QDialog::Rejected
    // (0), so a caller testing for Rejected would not recognise it.
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(3); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *groups = new QGridLayout;
    groups->addWidget(rgthick, 0, 0, 1, 3);
    groups->addWidget(rgDotted, 1, 0);
    groups->addWidget(rgEditorial, 1, 1);
    groups->addWidget(rgflat, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbGuide);
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbCancel);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttons);
    dropnochangeitems();
}

int TCurvattDlg::linethickness() const { return groupchoice(*rgthick, curvethicknessnochange); }
void TCurvattDlg::setlinethickness(int t) { setgroupchoice(*rgthick, t, curvethicknessnochange); }
uint8_t TCurvattDlg::dottedchoice() const { return uint8_t(groupchoice(*rgDotted, tristatenochange)); }
void TCurvattDlg::setdottedchoice(uint8_t c) { setgroupchoice(*rgDotted, c, tristatenochange); }
uint8_t TCurvattDlg::editorialchoice() const { return uint8_t(groupchoice(*rgEditorial, tristatenochange)); }
void TCurvattDlg::seteditorialchoice(uint8_t c) { setgroupchoice(*rgEditorial, c, tristatenochange); }
uint8_t TCurvattDlg::flatterchoice() const { return uint8_t(groupchoice(*rgflat, tristatenochange)); }
void TCurvattDlg::setflatterchoice(uint8_t c) { setgroupchoice(*rgflat, c, tristatenochange); }

void TCurvattDlg::FormActivate()
{
    Tobjectrecord o;
    if (session().selectioncount < 1 || !getselectedobject(score(), session(), 1, o) || o.typ != okcurve) return;
    setlinethickness(o.curve.cdep);
    seteditorialchoice(bitchoice(o.curve.catt, biteditorial));
    setdottedchoice(bitchoice(o.curve.catt, bitdotted));
    setflatterchoice(bitchoice(o.curve.catt, bitflatter));
    bool thick = true, dotted = true, editorial = true, flatter = true;
    // Selected objects count from 1 and the first is already in the groups. The record o is reused
    // here, so from now on the first curve's values are found only in the groups. Objects of other
    // kinds are skipped.
    for (int32_t i = 2; i <= session().selectioncount; ++i) {
        if (!getselectedobject(score(), session(), i, o) || o.typ != okcurve) continue;
        // With thicknesses 2, 2 and 4 the second curve passes and the third sets 127. The flag
        // then ends the thickness test, as the group no longer holds a value to compare with.
        if (thick && o.curve.cdep != linethickness()) {
            setlinethickness(curvethicknessnochange);
            thick = false;
        }
        if (dotted && bitchoice(o.curve.catt, bitdotted) != dottedchoice()) {
            setdottedchoice(tristatenochange);
            dotted = false;
        }
        if (editorial && bitchoice(o.curve.catt, biteditorial) != editorialchoice()) {
            seteditorialchoice(tristatenochange);
            editorial = false;
        }
        if (flatter && bitchoice(o.curve.catt, bitflatter) != flatterchoice()) {
            setflatterchoice(tristatenochange);
            flatter = false;
        }
    }
}

void TCurvattDlg::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // Later shows skip the fill, so the user's choices outlast hiding the dialog.
    if (activated_) return;
    activated_ = true;
    FormActivate();
}

} // namespace sv
