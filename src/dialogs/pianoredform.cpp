/*
 * Offers the extent and voicing of a piano reduction and remembers both between uses. The
 * constructor sets the radio groups from the settings pianoextent and reducetype, choice() reads
 * the groups for the caller, and the destructor writes them back. The reduce and abort buttons
 * only close the dialog, with mrok or mrabort.
 */
#include "dialogs/pianoredform.h"

#include "services/programsettings.h"
#include "services/mydialoglib.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

Tpianoredform::Tpianoredform(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Piano Reduction"));
    rgExtent2 = new TRadioGroup(QStringLiteral(" Extent "), this);
    rgExtent2->setObjectName(QStringLiteral("rgExtent2"));
    rgExtent2->additem(QStringLiteral("C&urrent System"));
    rgExtent2->additem(QStringLiteral("W&hole Score"));
    rgExtent2->setitemindex(pianoextent == 0 ? 0 : 1);
    rgtype = new TRadioGroup(QStringLiteral(" Type "), this);
    rgtype->setObjectName(QStringLiteral("rgtype"));
    rgtype->additem(QStringLiteral("&SATB"));
    rgtype->additem(QStringLiteral("&TTBB"));
    rgtype->additem(QStringLiteral("Oth&er"));
    // A stored type outside 0 to 2 falls back to 0, SATB.
    rgtype->setitemindex(reducetype >= 0 && reducetype <= 2 ? reducetype : 0);
    bbReduce = new QPushButton(QStringLiteral("Add &reduction"), this);
    bbReduce->setDefault(true);
    bbAbort = new QPushButton(QStringLiteral("&Abort"), this);
    bbExplain = makeexplainbutton(this);
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgExtent2);
    groups->addWidget(rgtype);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bbReduce, bbAbort, bbExplain}) buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    connect(bbReduce, &QPushButton::clicked, this, [this] { done(mrok); });
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(mrabort); });
}

// Stores the choices whichever button closed the dialog, so those of an aborted one are remembered
// too. The groups are child widgets and still exist here, as the base class deletes them after
// this body.
Tpianoredform::~Tpianoredform()
{
    pianoextent = rgExtent2->itemindex() == 0 ? 0 : 1;
    reducetype = std::max(rgtype->itemindex(), 0);
}

Treductionchoice Tpianoredform::choice() const
{
    return {rgExtent2->itemindex() != 0, uint8_t(std::max(rgtype->itemindex(), 0))};
}

} // namespace sv
