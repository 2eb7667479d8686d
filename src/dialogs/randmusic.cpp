/*
 * Collects the settings for a generated tune and leaves the generating to its caller. The
 * constructor sets the starting clef and length, showing the dialog sets the complexity, and three
 * getters turn the widgets' state into plain numbers. They read the live widgets, so the dialog
 * object must still exist when they are called.
 */
#include "dialogs/randmusic.h"

#include "services/mydialoglib.h"
#include "services/ui/radiogroup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sv {

TRandmusic::TRandmusic(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Random Tune Generator"));
    Label1 = new QLabel(QStringLiteral("Not great music, but it is never the same twice - and it is all yours."), this);
    Label1->setWordWrap(true);
    rgClef = new TRadioGroup(QStringLiteral(" Clef "), this);
    rgClef->setObjectName(QStringLiteral("rgClef"));
    rgClef->additem(QStringLiteral("&Treble"));
    rgClef->additem(QStringLiteral("&Bass"));
    rgClef->setitemindex(0);
    seLen = new QSpinBox(this);
    seLen->setObjectName(QStringLiteral("seLen"));
    seLen->setRange(5, 32);
    seLen->setValue(32);
    cbComplex = new QComboBox(this);
    cbComplex->setObjectName(QStringLiteral("cbComplex"));
    cbComplex->addItems({QStringLiteral("Simple"), QStringLiteral("Medium"), QStringLiteral("Complex"),
                         QStringLiteral("Hyper")});
    auto *form = new QFormLayout;
    // Given as text, the row label becomes the buddy of its field, so Alt+L moves to the spin box.
    form->addRow(QStringLiteral("&Length"), seLen);
    form->addRow(QStringLiteral("&Complexity"), cbComplex);
    auto *middle = new QHBoxLayout;
    middle->addWidget(rgClef);
    middle->addLayout(form);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    abort = new QPushButton(QStringLiteral("Abort"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(abort, &QPushButton::clicked, this, [this] { done(mrabort); });
}

// Goes back to index 2, Complex, at each showing, whereas clef and length keep what the user last
// set. Before that the box stands at its first item, Simple.
void TRandmusic::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    cbComplex->setCurrentIndex(2);
}

int TRandmusic::clefchoice() const { return rgClef->itemindex() == 1 ? 1 : 0; }
// The box reports -1 when nothing is selected, which becomes 0.
int TRandmusic::complexity() const { return std::max(cbComplex->currentIndex(), 0); }
int TRandmusic::tunelength() const { return seLen->value(); }

} // namespace sv
