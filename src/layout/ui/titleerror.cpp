/*
 * Shows lines of text in a list and lets the user pick some, ending with result 1 to mark them or
 * 3 to leave them alone. A caller fills the list with setwords, runs the dialog, then asks
 * wordselected about each index below wordcount. Rows keep the order of the given lines, so a row
 * number is also an index into the caller's vector. The selection lives in the list widget alone,
 * and setwords drops it with the old rows.
 */
#include "layout/ui/titleerror.h"

#include "services/messages.h"
#include "services/ui/explainhelp.h"

#include "services/strings.h"
#include "services/textcodec.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace sv {

Ttitleerror::Ttitleerror(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Report"));
    resize(520, 400);
    auto *note = new QPlainTextEdit(QString::fromStdString(cp1252toutf8(loadstr(msgtitlewordlist))), this);
    note->setReadOnly(true);
    note->setGeometry(8, 8, 504, 84);
    words_ = new QListWidget(this);
    // Shift and ctrl clicks need this mode, and so does selectall: single selection would keep
    // just one row.
    words_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    words_->setGeometry(8, 100, 390, 220);
    auto *hint = new QLabel(
        QStringLiteral("Select the lines of text with click, shift+click, ctrl+click or the buttons on the right"), this);
    hint->setWordWrap(true);
    hint->setGeometry(8, 324, 504, 32);
    auto *all = new QPushButton(QStringLiteral("&Select all"), this);
    all->setGeometry(406, 100, 106, 26);
    auto *none = new QPushButton(QStringLiteral("&None"), this);
    none->setGeometry(406, 132, 106, 26);
    auto *mark = new QPushButton(QStringLiteral("&Mark as immobile"), this);
    mark->setGeometry(80, 362, 140, 28);
    mark->setDefault(true);
    auto *skip = new QPushButton(QStringLiteral("&Don't bother"), this);
    skip->setGeometry(230, 362, 120, 28);
    auto *explain = makeexplainbutton(this);
    explain->setGeometry(360, 362, 90, 28);
    connect(all, &QPushButton::clicked, this, [this] { selectall(true); });
    connect(none, &QPushButton::clicked, this, [this] { selectall(false); });
    connect(mark, &QPushButton::clicked, this, [this] { done(1); });
    // Escape rejects, which is the Abort result too.
    connect(skip, &QPushButton::clicked, this, [this] { done(3); });
    // Rejecting sets result 0 first; this replaces it, so reading the result afterwards gives 3.
    connect(this, &QDialog::rejected, this, [this] { setResult(3); });
}

void Ttitleerror::setwords(const std::vector<std::string> &lines)
{
    words_->clear();
    for (const std::string &line : lines) words_->addItem(QString::fromStdString(cp1252toutf8(line)));
}

int Ttitleerror::wordcount() const
{
    return words_->count();
}

bool Ttitleerror::wordselected(int i) const
{
    // The range test must come first, since item returns null outside the list.
    return i >= 0 && i < words_->count() && words_->item(i)->isSelected();
}

void Ttitleerror::selectall(bool on)
{
    for (int i = 0; i < words_->count(); ++i) words_->item(i)->setSelected(on);
}

} // namespace sv
