/*
 * Asks for a number of beams with a radio group in which an item's index is the count itself. The
 * constructor fills the group with one set of names, and each showing lets FormActivate swap them
 * for another when the language is not 0. Both lists must keep five entries in the same order, or
 * beamcount would change meaning with the language.
 */
#include "dialogs/tremulobeams.h"

#include "services/terminology.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

namespace {

constexpr uint32_t tremuloformcolour = 0xC8FFFF;

} // namespace

TTremulobeams::TTremulobeams(QWidget *parent) : TAttributeDialog(oknote, parent)
{
    setObjectName(QStringLiteral("TTremulobeams"));
    setWindowTitle(QStringLiteral("Tremulo Beams"));
    setfixedcolour(tremuloformcolour);
    rgcount = new TRadioGroup(QStringLiteral(" Number of beams "), this);
    rgcount->setObjectName(QStringLiteral("rgcount"));
    for (const char *c : {"&None", "&1 (Quaver)", "&2 (Semiquaver)", "&3 (Demisemiquaver)", "&4 (Hemidemisemiquaver)"})
        rgcount->additem(QString::fromLatin1(c));
    makeexplainbutton();
    bbAbort = new QPushButton(QStringLiteral("Abort"), this);
    bbOK = new QPushButton(QStringLiteral("OK"), this);
    bbOK->setDefault(true);
    // 3 differs from both standard QDialog results, so a caller can tell this button from an
    // ordinary rejection.
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(3); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbAbort);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addWidget(rgcount);
    all->addLayout(buttons);
    resize(358, 230);
}

// With no item chosen the index is negative, which is reported as 0 beams.
int TTremulobeams::beamcount() const { return std::max(0, rgcount->itemindex()); }

// A count without an item is ignored and the present choice stays.
void TTremulobeams::setbeamcount(int n)
{
    if (n >= 0 && n < rgcount->itemcount()) rgcount->setitemindex(n);
}

void TTremulobeams::FormActivate()
{
    if (language == 0) return;
    // Read before the items are deleted, so that the choice can be put back on the rebuilt list.
    // Repeating this at each showing is therefore harmless.
    const int chosen = rgcount->itemindex();
    while (rgcount->itemcount() > 0) rgcount->deleteitem(0);
    for (const char *c : {"&None", "&1 - 8th notes", "&2 - 16th notes", "&3 - 32nd notes", "&4 - 64th notes"})
        rgcount->additem(QString::fromLatin1(c));
    rgcount->setitemindex(chosen);
}

void TTremulobeams::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    FormActivate();
}

} // namespace sv
