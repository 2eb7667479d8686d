/*
 * Edits the bends and arrows of the selected arpeggiando marks. The constructor builds the
 * controls, and the first show loads them from the selection: the first object gives the values,
 * and later marks that disagree turn a control to its "no change" state. The dialog writes nothing
 * to the score. The choices are read back through the accessors after it closes.
 */
#include "dialogs/wigdlg.h"

#include "model/tristate.h"
#include "services/ui/radiogroup.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sv {


Twigdlg::Twigdlg(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(okarpeggiando, score, session, parent)
{
    setObjectName(QStringLiteral("Twigdlg"));
    setWindowTitle(QStringLiteral("Arpeggiando Attributes"));
    seBends = new QSpinBox(this);
    seBends->setObjectName(QStringLiteral("seBends"));
    // 0 stands for marks that differ; the user picks 1 to 99.
    seBends->setRange(0, 99);
    // Qt shows this text in place of the number at the range's minimum, so a value of 0 looks
    // blank.
    seBends->setSpecialValueText(QStringLiteral(" "));
    seBends->setValue(1);
    auto *bendslabel = new QLabel(QStringLiteral("&Bends"), this);
    bendslabel->setBuddy(seBends);
    rgUparrow = new TRadioGroup(QStringLiteral(" With up arrow "), this);
    rgUparrow->setObjectName(QStringLiteral("rgUparrow"));
    for (const char *c : {"&No", "&Yes", "No c&hange"}) rgUparrow->additem(QString::fromLatin1(c));
    rgDownarrow = new TRadioGroup(QStringLiteral(" With down arrow "), this);
    rgDownarrow->setObjectName(QStringLiteral("rgDownarrow"));
    for (const char *c : {"N&o", "Ye&s", "No chang&e"}) rgDownarrow->additem(QString::fromLatin1(c));

    makeguidebutton(QStringLiteral("Access Good Notation Guide"));
    bbGuide->setText(QStringLiteral("&Guide"));
    makeexplainbutton();
    bbAbort = new QPushButton(QStringLiteral("&Abort"), this);
    bbOK = new QPushButton(QStringLiteral("O&K"), this);
    bbOK->setDefault(true);
    // Abort ends with 3, which differs from both QDialog::Rejected (0) and the Accepted (1) that
    // OK gives.
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(3); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *bends = new QFormLayout;
    bends->addRow(bendslabel, seBends);
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgUparrow);
    groups->addWidget(rgDownarrow);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbGuide);
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbAbort);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(bends);
    all->addLayout(groups);
    all->addStretch();
    all->addLayout(buttons);
    resize(390, 215);
    dropnochangeitems();
}

int Twigdlg::bendcount() const { return seBends->value(); }
void Twigdlg::setbendcount(int n) { seBends->setValue(n); }
uint8_t Twigdlg::uparrowchoice() const { return uint8_t(groupchoice(*rgUparrow, tristatenochange)); }
void Twigdlg::setuparrowchoice(uint8_t choice) { setgroupchoice(*rgUparrow, choice, tristatenochange); }
uint8_t Twigdlg::downarrowchoice() const { return uint8_t(groupchoice(*rgDownarrow, tristatenochange)); }
void Twigdlg::setdownarrowchoice(uint8_t choice) { setgroupchoice(*rgDownarrow, choice, tristatenochange); }

// Uses the controls themselves as the reference: each later mark is compared with what they show.
// Returns with the controls untouched when nothing is selected or the first object can't be
// fetched.
void Twigdlg::FormActivate()
{
    Tobjectrecord first;
    if (session().selectioncount < 1 || !getselectedobject(score(), session(), 1, first)) return;
    if (first.typ == okarpeggiando) {
        setbendcount(first.arpeggio.ntw);
        setuparrowchoice(booltotristate(first.arpeggio.aup));
        setdownarrowchoice(booltotristate(first.arpeggio.adn));
    }
    // Each flag stays true while its control still holds a common value. Bends of 3, 3 and 5 leave
    // 3 after the second mark and set 0 at the third, after which bends are no longer compared.
    bool bends = true, down = true, up = true;
    Tobjectrecord o;
    // Selected objects are numbered from 1, and number 1 was handled above. Objects of other types
    // are passed over, so a mixed selection does no harm to the comparison.
    for (int32_t i = 2; i <= session().selectioncount; ++i) {
        if (!getselectedobject(score(), session(), i, o) || o.typ != okarpeggiando) continue;
        if (bends && o.arpeggio.ntw != bendcount()) {
            setbendcount(0);
            bends = false;
        }
        if (down && booltotristate(o.arpeggio.adn) != downarrowchoice()) {
            setdownarrowchoice(tristatenochange);
            down = false;
        }
        if (up && booltotristate(o.arpeggio.aup) != uparrowchoice()) {
            setuparrowchoice(tristatenochange);
            up = false;
        }
    }
}

void Twigdlg::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // A dialog that is hidden and shown again gets another show event. Loading again would
    // overwrite what the user has entered.
    if (activated_) return;
    activated_ = true;
    FormActivate();
}

} // namespace sv
