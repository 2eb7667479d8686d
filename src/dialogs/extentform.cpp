/*
 * Lets the user pick one extent from a list and turns such a choice into a range of staves.
 * Textentform gives each radio button its list index as id, so extent() is simply the checked id.
 * For the four usual items that index can go straight to extentstaves(), which returns the first
 * and last stave, both included.
 */
#include "dialogs/extentform.h"

#include "model/score.h"
#include "model/systems.h"

#include "services/mydialoglib.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

void extentstaves(Tscore &score, int extent, uint16_t cursorstave, uint16_t page, uint16_t &first, uint16_t &last)
{
    first = last = 0;
    if (score.stavecount == 0) return;
    // Extent 0 and any value not handled below, such as -1 for no choice, keep the cursor stave
    // alone. Staves count from 1, which leaves 0 free to mean none.
    first = last = cursorstave;
    if (extent == 1) {
        systemextent(score, cursorstave, first, last);
    } else if (extent == 2) {
        first = firststaveonpage(score, page);
        last = laststaveonpage(score, page);
    } else if (extent == 3) {
        first = 1;
        last = score.stavecount;
    }
}

Textentform::Textentform(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Scorevane"));
    labtit = new QLabel(this);
    labtit->setObjectName(QStringLiteral("labtit"));
    options = new QGroupBox(QStringLiteral(" Extent "), this);
    options->setObjectName(QStringLiteral("options"));
    itemlayout_ = new QVBoxLayout(options);
    group_ = new QButtonGroup(this);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labtit);
    layout->addWidget(options);
    layout->addLayout(row);
    // setitems() uses options, itemlayout_ and group_, so it has to come after they are made.
    // Nothing is checked yet, and the dialog opens without a choice unless the caller uses
    // setextent().
    setitems({QStringLiteral("This stave"), QStringLiteral("This system"),
              QStringLiteral("This page"), QStringLiteral("Whole Score")});
    connect(ok, &QPushButton::clicked, this, [this] { done(mrok); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrcancel); });
}

int Textentform::extent() const { return group_->checkedId(); }

void Textentform::setextent(int index)
{
    // An unknown index finds no button and changes nothing.
    if (QAbstractButton *b = group_->button(index)) b->setChecked(true);
}

void Textentform::setitems(const QStringList &items)
{
    // The choice is read before the old buttons go and is restored by index. If item 3 was chosen
    // and the new list has two items, no button matches and extent() becomes -1.
    const int chosen = extent();
    for (QAbstractButton *b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], options);
        b->setObjectName(QStringLiteral("extent%1").arg(i));
        itemlayout_->addWidget(b);
        group_->addButton(b, i);
    }
    setextent(chosen);
}

void Textentform::settitle(const QString &title) { labtit->setText(title); }

} // namespace sv
