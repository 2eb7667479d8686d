/*
 * Asks which octave line to add and whether it gets a jog, and holds the answers for the caller to
 * read. The rows of the radio group stand for shifts of 2, 1 and -1 octaves, so octaveshift,
 * setoctaveshift and the captions must keep the same order. Showing the dialog ticks the jog box
 * again but leaves the chosen row alone.
 */
#include "dialogs/form8va.h"

#include "services/helprouter.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

constexpr int octavehelptopic = 3006;

} // namespace

Tform8va::Tform8va(QWidget *parent) : TAttributeDialog(oknothing, parent)
{
    setObjectName(QStringLiteral("Tform8va"));
    setWindowTitle(QStringLiteral("Add octave marking"));
    rgtype = new TRadioGroup(QStringLiteral(" Sounding "), this);
    rgtype->setObjectName(QStringLiteral("rgtype"));
    for (const char *c : {"&2 octaves higher", "1 octave &higher", "1 octave &lower"})
        rgtype->additem(QString::fromLatin1(c));
    rgtype->setitemindex(1);
    cbjog = new QCheckBox(QStringLiteral("&With terminating jog"), this);
    cbjog->setObjectName(QStringLiteral("cbjog"));
    makeguidebutton(QString());
    bbGuide->setText(QStringLiteral("&Guide"));
    // Drops whatever is already connected to the button's click, so that a click opens only the
    // topic connected next.
    disconnect(bbGuide, &QPushButton::clicked, nullptr, nullptr);
    connect(bbGuide, &QPushButton::clicked, this, [] { showhelptopic(octavehelptopic); });
    makeexplainbutton();
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setDefault(true);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbGuide);
    buttons->addWidget(bbExplain);
    auto *closing = new QHBoxLayout;
    closing->addWidget(bbCancel);
    closing->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addWidget(rgtype);
    all->addWidget(cbjog);
    all->addStretch();
    all->addLayout(buttons);
    all->addLayout(closing);
    resize(226, 316);
}

int Tform8va::octaveshift() const
{
    switch (rgtype->itemindex()) {
    case 0: return 2;
    case 1: return 1;
    case 2: return -1;
    default: return 0;
    }
}

void Tform8va::setoctaveshift(int shift)
{
    // The inverse of octaveshift: -1 gives row 2, 1 gives row 1, 2 gives row 0. Another shift
    // gives -1, no row, which octaveshift reads back as 0.
    rgtype->setitemindex(shift == -1 ? 2 : shift == 1 ? 1 : shift == 2 ? 0 : -1);
}

bool Tform8va::jog() const { return cbjog->isChecked(); }
void Tform8va::setjog(bool on) { cbjog->setChecked(on); }

void Tform8va::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // Overwrites a setjog made before the dialog is shown; to start without the jog, call it after
    // showing.
    cbjog->setChecked(true);
    bbOK->setFocus();
}

} // namespace sv
