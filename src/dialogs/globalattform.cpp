/*
 * Shows the general flags of the selected objects as groups of Yes, No and No change, and returns
 * the user's choice for each. The constructor builds the groups and then lets fillgroup preselect
 * a row from the selection. The dialog only reads the score; the caller takes the choices and
 * applies them.
 */
#include "dialogs/globalattform.h"

#include "services/ui/radiogroup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// Rows and values run opposite ways: row 0, Yes, gives 1 and row 1, No, gives 0. The No change row
// is found by asking the group, because fillgroup may have removed it.
uint8_t choice(const TRadioGroup *g)
{
    const int i = g->itemindex();
    if (i < 0) return 0;
    if (i == nochangeitem(*g)) return tristatenochange;
    return i == 0 ? 1 : 0;
}

} // namespace


TGlobalAttForm::TGlobalAttForm(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(oknothing, score, session, parent)
{
    setObjectName(QStringLiteral("TGlobalAttForm"));
    setWindowTitle(QStringLiteral("General attributes"));
    auto *box = new QGroupBox(QStringLiteral(" General attributes "), this);
    auto *boxlayout = new QVBoxLayout(box);
    const auto group = [box, boxlayout](const char *caption, const char *name) {
        auto *g = new TRadioGroup(QString::fromLatin1(caption), box);
        g->setObjectName(QString::fromLatin1(name));
        // choice and fillgroup depend on this order, with Yes as row 0 and No as row 1.
        for (const char *c : {"Yes", "No", "No change"}) g->additem(QString::fromLatin1(c));
        g->setcolumns(3);
        boxlayout->addWidget(g);
        return g;
    };
    rgGlobal = group(" &Global ", "rgGlobal");
    rgInvisible = group(" In&visible ", "rgInvisible");
    rgReplicatable = group(" &Replicatable ", "rgReplicatable");
    rgImmobile = group(" I&mmobile ", "rgImmobile");
    rgUnerasable = group(" In&delible", "rgUnerasable");
    makeexplainbutton(QString(), false);
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbOK = new QPushButton(QStringLiteral("O&K"), this);
    bbOK->setDefault(true);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbCancel);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addWidget(box);
    all->addLayout(buttons);
    resize(337, 397);

    fillgroup(rgReplicatable, gareplicatable);
    fillgroup(rgGlobal, gaglobal);
    fillgroup(rgImmobile, gaimmobile);
    fillgroup(rgInvisible, gainvisible);
    fillgroup(rgUnerasable, gaindelible);
}

void TGlobalAttForm::fillgroup(TRadioGroup *g, uint8_t bit)
{
    Tobjectrecord first, o;
    // Selected objects count from 1. With nothing selected the group keeps its three rows and gets
    // no choice.
    if (session().selectioncount < 1 || !getselectedobject(score(), session(), 1, first)) return;
    // The first object sets the value that the others are compared with. Bits 1, 1, 0 differ at
    // the third object and give No change; 1, 1, 1 gives Yes. An object that can't be fetched is
    // passed over.
    const bool set = first.gaset & bit;
    for (int32_t i = 2; i <= session().selectioncount; ++i)
        if (getselectedobject(score(), session(), i, o) && bool(o.gaset & bit) != set) {
            g->setitemindex(nochangeitem(*g));
            return;
        }
    g->setitemindex(set ? 0 : 1);
    // When all agree, confirming the common value already leaves the objects as they are, so the
    // third row goes and two columns are enough.
    removenochangeitem(*g);
    g->setcolumns(2);
}

uint8_t TGlobalAttForm::globalchoice() const { return choice(rgGlobal); }
uint8_t TGlobalAttForm::invisiblechoice() const { return choice(rgInvisible); }
uint8_t TGlobalAttForm::replicatablechoice() const { return choice(rgReplicatable); }
uint8_t TGlobalAttForm::immobilechoice() const { return choice(rgImmobile); }
uint8_t TGlobalAttForm::indeliblechoice() const { return choice(rgUnerasable); }

} // namespace sv
