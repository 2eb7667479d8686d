/*
 * Asks whether to halve or double note lengths and over which extent, then leaves the answer in
 * choice(). The extent starts from the shared setting doubleextent and is written back there when
 * the dialog is destroyed. Halve and Double both go through run(), which fills choice_ and closes
 * with mrok, so choice() holds an answer only after that result.
 */
#include "dialogs/doublehalve.h"

#include "services/programsettings.h"
#include "services/mydialoglib.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

Tdoublehalve::Tdoublehalve(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Halve/Double notes"));
    rgExtent = new TRadioGroup(QStringLiteral(" Extent "), this);
    rgExtent->setObjectName(QStringLiteral("rgExtent"));
    rgExtent->additem(QStringLiteral("&Current Stave"));
    rgExtent->additem(QStringLiteral("&Whole Score"));
    rgExtent->setitemindex(doubleextent == 0 ? 0 : 1);
    bbHalf = new QPushButton(QStringLiteral("&Halve"), this);
    bbHalf->setToolTip(QStringLiteral("Halves the time of all notes, and adjusts the time signatures"));
    bbDouble = new QPushButton(QStringLiteral("&Double"), this);
    bbDouble->setToolTip(QStringLiteral("Doubles the length of all notes, and adjusts the time signatures"));
    bbAbort = new QPushButton(QStringLiteral("&Abort"), this);
    bbExplain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bbHalf, bbDouble, bbAbort, bbExplain}) buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rgExtent);
    layout->addLayout(buttons);
    connect(bbHalf, &QPushButton::clicked, this, [this] { run(true); });
    connect(bbDouble, &QPushButton::clicked, this, [this] { run(false); });
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(mrabort); });
}

// Saving here rather than in run() keeps the extent after Abort too. Index 0 is stored as 0 and
// anything else as 1.
Tdoublehalve::~Tdoublehalve() { doubleextent = rgExtent->itemindex() == 0 ? 0 : 1; }

void Tdoublehalve::run(bool halve)
{
    if (!halve && showmessagebox("Doubling note lengths",
                                 "In making notes twice the size you will lose beams on 8th notes/quavers. Do you "
                                 "wish to continue?",
                                 mtwarning, mbyes | mbno) != mryes)
        return;
    // choice_ is filled before done(), so it is complete once the caller sees mrok. A refused
    // doubling has already returned and leaves it untouched.
    choice_.halve = halve;
    choice_.wholescore = rgExtent->itemindex() != 0;
    done(mrok);
}

} // namespace sv
