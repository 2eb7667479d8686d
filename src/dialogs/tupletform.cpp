/*
 * Asks for the two numbers of a tuplet and two options, and ends with the standard accept or
 * reject result. The constructor builds the form and sets its limits; the short accessors below it
 * pass values straight to and from the widgets. A caller can therefore load values before showing
 * the dialog and read them after it closes, with no separate state to keep in step.
 */
#include "dialogs/tupletform.h"

#include "services/ui/explainhelp.h"
#include "services/mydialoglib.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sv {

TFormTuplet::TFormTuplet(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("TFormTuplet"));
    setWindowTitle(QStringLiteral("Insert tuplets"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    seN = new QSpinBox(this);
    seN->setObjectName(QStringLiteral("seN"));
    seN->setRange(2, 99);
    // Only this number gets a starting value here. The other opens at 1, the bottom of its range,
    // until settupletspan is called.
    seN->setValue(3);
    seM = new QSpinBox(this);
    seM->setObjectName(QStringLiteral("seM"));
    // The second number is stored in one byte of the note; 0 would mean
    // no tuplet at all.
    seM->setRange(1, 255);
    auto *labn = new QLabel(QStringLiteral("Total note &count"), this);
    labn->setToolTip(QStringLiteral("Set 3 for triplets etc"));
    labn->setBuddy(seN);
    auto *labm = new QLabel(QStringLiteral("&Played in the time of"), this);
    labm->setBuddy(seM);
    cblastnote = new QCheckBox(QStringLiteral("&Including the last note"), this);
    cblastnote->setObjectName(QStringLiteral("cblastnote"));
    cbbeamed = new QCheckBox(QStringLiteral("&Beamed"), this);
    cbbeamed->setObjectName(QStringLiteral("cbbeamed"));

    bbExplain = new QPushButton(QStringLiteral("Explain"), this);
    bbCancel = new QPushButton(QStringLiteral("C&ancel"), this);
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    // Makes Enter accept the dialog.
    bbOK->setDefault(true);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbExplain, &QPushButton::clicked, this, [this] {
        // Does nothing when the primary monitor check fails.
        if (!isonprimarymonitor()) return;
        // An existing help object is used again; otherwise one is made as a child of the dialog,
        // which then deletes it. The explanations are gathered on each click, before help mode
        // begins.
        auto *help = TMFMHelp::of(this);
        if (!help) help = new TMFMHelp(this);
        help->collectexplanations();
        help->enterhelpmode();
    });

    auto *form = new QFormLayout;
    form->addRow(labn, seN);
    form->addRow(labm, seM);
    form->addRow(cblastnote);
    form->addRow(cbbeamed);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbCancel);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(buttons);
    resize(334, 166);
}

int TFormTuplet::tupletnumber() const { return seN->value(); }
// The spin box clamps instead of refusing: 1 becomes 2 and 120 becomes 99, so reading the value
// back can give another number than was set.
void TFormTuplet::settupletnumber(int n) { seN->setValue(n); }
int TFormTuplet::tupletspan() const { return seM->value(); }
// Clamped as well: 0 becomes 1, so a caller cannot use this field to pass the value for no tuplet.
void TFormTuplet::settupletspan(int n) { seM->setValue(n); }
bool TFormTuplet::includelastnote() const { return cblastnote->isChecked(); }
void TFormTuplet::setincludelastnote(bool on) { cblastnote->setChecked(on); }
bool TFormTuplet::beamed() const { return cbbeamed->isChecked(); }
void TFormTuplet::setbeamed(bool on) { cbbeamed->setChecked(on); }

} // namespace sv
