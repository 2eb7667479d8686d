/*
 * Keeps the radio buttons in a vector whose index is also the button's id in an exclusive button
 * group, so the group's checked id is directly the chosen item. Adding or deleting an item, or
 * changing the column count, ends in relayout(), which works out the cells again from the item
 * count.
 */
#include "services/ui/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace sv {

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), grid_(new QGridLayout(this)), group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Q_EMIT itemclicked(id); });
}

void TRadioGroup::additem(const QString &caption)
{
    auto *button = new QRadioButton(caption, this);
    // The size before the push is the new item's index, so the id has to be given first.
    group_->addButton(button, int(items_.size()));
    items_.push_back(button);
    relayout();
}

QString TRadioGroup::itemcaption(int i) const
{
    return i >= 0 && i < itemcount() ? items_[i]->text() : QString();
}

int TRadioGroup::itemindex() const { return group_->checkedId(); }

void TRadioGroup::setitemindex(int i)
{
    // An index out of range, -1 included, clears the choice, and itemindex() then returns -1.
    if (i >= 0 && i < itemcount()) {
        items_[i]->setChecked(true);
        return;
    }
    // No item chosen: an exclusive group keeps one, so let go for a moment.
    group_->setExclusive(false);
    for (QRadioButton *b : items_) b->setChecked(false);
    group_->setExclusive(true);
}

void TRadioGroup::deleteitem(int i)
{
    if (i < 0 || i >= itemcount()) return;
    QRadioButton *gone = items_[i];
    group_->removeButton(gone);
    grid_->removeWidget(gone);
    items_.erase(items_.begin() + i);
    delete gone;
    // Ids must follow the vector: after item 1 of 4 is deleted, the buttons with ids 2 and 3
    // become 1 and 2. Without this itemindex() and itemclicked would report the old positions.
    for (int k = i; k < itemcount(); ++k) group_->setId(items_[k], k);
    relayout();
}

void TRadioGroup::setitemenabled(int i, bool enabled)
{
    if (i >= 0 && i < itemcount()) items_[i]->setEnabled(enabled);
}

bool TRadioGroup::itemenabled(int i) const
{
    return i >= 0 && i < itemcount() && items_[i]->isEnabled();
}

QRadioButton *TRadioGroup::itembutton(int i) const
{
    return i >= 0 && i < itemcount() ? items_[i] : nullptr;
}

void TRadioGroup::setcolumns(int n)
{
    columns_ = std::max(1, n);
    relayout();
}

// Rounds up: 5 items in 2 columns give 3 rows, so items 0 to 2 fill column 0 and items 3 and 4 go
// to column 1. An empty group still counts 1 row, because columnof() and rowof() divide by this.
int TRadioGroup::rows() const { return std::max(1, (itemcount() + columns_ - 1) / columns_); }

int TRadioGroup::columnof(int i) const { return i / rows(); }

int TRadioGroup::rowof(int i) const { return i % rows(); }

void TRadioGroup::relayout()
{
    for (QRadioButton *b : items_) grid_->removeWidget(b);
    for (int i = 0; i < itemcount(); ++i) grid_->addWidget(items_[i], rowof(i), columnof(i));
}

} // namespace sv
