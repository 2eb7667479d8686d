/*
 * Shows a list of names that the user can reorder and choose from, built on a list widget that
 * accepts drags only from itself. The buttons and the mouse end in the same place: moveselected()
 * and dropEvent() both call dropat(), which moves the current entry. A change of the current row
 * runs showentries(), which redraws the bold names and decides which buttons can be used. Fill the
 * list with setitems() before calling setboldcount() or setselectedindex(), since both work on the
 * entries already there.
 */
#include "dialogs/memoform.h"

#include "services/mydialoglib.h"

#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

TMemolist::TMemolist(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Takes the current entry out and puts it back so that it ends at index row. With A, B, C, D and A
// current, dropat(2) first leaves B, C, D, and inserting at 2 gives B, C, A, D. Taking an item
// hands over its ownership, so it must go back into the list.
void TMemolist::dropat(int row)
{
    const int from = currentRow();
    if (row < 0 || row >= count() || from < 0) return;
    QListWidgetItem *item = takeItem(from);
    insertItem(row, item);
    setCurrentRow(row);
}

void TMemolist::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this) event->acceptProposedAction();
    else event->ignore();
}

void TMemolist::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this) event->acceptProposedAction();
    else event->ignore();
}

void TMemolist::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // Below the last entry indexAt() returns an invalid index whose row is -1, which dropat()
    // turns away.
    dropat(indexAt(event->position().toPoint()).row());
    // The move is done here: the view must not remove the dragged entry too.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

TMemoform::TMemoform(QWidget *parent) : TKitDialog(parent)
{
    labsubtitle = new QLabel(this);
    labsubtitle->setObjectName(QStringLiteral("labsubtitle"));
    auto *hint = new QLabel(QStringLiteral("Choose and move using the buttons, or simply drag with the mouse."), this);
    hint->setWordWrap(true);
    auto *bold = new QLabel(QStringLiteral("Bold names are from System 1"), this);
    lbitems = new TMemolist(this);
    lbitems->setObjectName(QStringLiteral("lbitems"));
    bbUp = new QPushButton(QStringLiteral("Move &Up"), this);
    bbDown = new QPushButton(QStringLiteral("Move &Down"), this);
    bbPrev = new QPushButton(QStringLiteral("Select &Previous"), this);
    bbNext = new QPushButton(QStringLiteral("Choose &Next"), this);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {bbUp, bbDown, bbPrev, bbNext}) side->addWidget(b);
    side->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(lbitems);
    middle->addLayout(side);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labsubtitle);
    layout->addWidget(hint);
    layout->addWidget(bold);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(bbUp, &QPushButton::clicked, this, [this] { moveselected(-1); });
    connect(bbDown, &QPushButton::clicked, this, [this] { moveselected(1); });
    connect(bbPrev, &QPushButton::clicked, this, [this] {
        if (selectedindex() > 0) setselectedindex(selectedindex() - 1);
    });
    connect(bbNext, &QPushButton::clicked, this, [this] {
        if (selectedindex() >= 0 && selectedindex() + 1 < lbitems->count()) setselectedindex(selectedindex() + 1);
    });
    connect(lbitems, &QListWidget::currentRowChanged, this, [this] { showentries(); });
    connect(ok, &QPushButton::clicked, this, [this] { done(mrok); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrcancel); });
    showentries();
}

void TMemoform::setitems(const QStringList &items)
{
    lbitems->clear();
    lbitems->addItems(items);
    if (!items.isEmpty()) lbitems->setCurrentRow(0);
    showentries();
}

void TMemoform::setsubtitle(const QString &text) { labsubtitle->setText(text); }

// Remembers the names and not the positions, so an entry stays bold wherever it is moved; entries
// with equal text are all bold. A count beyond the list's end is cut to its length.
void TMemoform::setboldcount(int n)
{
    boldnames_.clear();
    for (int i = 0; i < n && i < lbitems->count(); ++i) boldnames_ << lbitems->item(i)->text();
    showentries();
}

int TMemoform::selectedindex() const { return lbitems->currentRow(); }

void TMemoform::setselectedindex(int index)
{
    if (index >= 0 && index < lbitems->count()) lbitems->setCurrentRow(index);
}

QString TMemoform::selectedtext() const
{
    // In Qt the current entry can be unselected, so both states are checked.
    const QListWidgetItem *item = lbitems->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TMemoform::moveselected(int step)
{
    const int to = selectedindex() + step;
    if (selectedindex() < 0 || to < 0 || to >= lbitems->count()) return;
    lbitems->dropat(to);
}

void TMemoform::showentries()
{
    for (int i = 0; i < lbitems->count(); ++i) {
        QListWidgetItem *item = lbitems->item(i);
        const bool bold = boldnames_.contains(item->text());
        QFont f = item->font();
        f.setBold(bold);
        item->setFont(f);
        item->setForeground(bold ? QColor(Qt::red) : QColor(Qt::black));
    }
    // With no current row i is -1 and all four buttons go grey; with three entries and row 2, only
    // the upward pair works.
    const int i = selectedindex(), n = lbitems->count();
    bbPrev->setEnabled(i > 0);
    bbUp->setEnabled(i > 0);
    bbNext->setEnabled(i >= 0 && i + 1 < n);
    bbDown->setEnabled(i >= 0 && i + 1 < n);
}

} // namespace sv
