/*
 * Lets the user pick one tune from an ABC tune book. listtunes reads the file and fills the list
 * with index lines; the list text is the only store, so tunenumber and tunetitle split the current
 * line again when asked. OK and a double click both end in accept, after which the caller reads
 * the choice.
 */
#include "interchange/ui/abcchoose.h"

#include "interchange/abctunebook.h"
#include "interchange/ui/abcwindowsupport.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/uihooks.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

// ---- Tune chooser

TABCchoose::TABCchoose(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("TABCchoose"));
    auto *layout = new QVBoxLayout(this);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("lbTunes"));
    layout->addWidget(list);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { okclick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, this, [this] {
        if (list->currentRow() >= 0) accept();
    });
    resize(420, 320);
}

// The list is emptied first, so after a failure it holds nothing and tunenumber returns an empty
// string.
bool TABCchoose::listtunes(const std::string &path)
{
    list->clear();
    // Any line ends are read as they are: the user's file is never rewritten.
    if (linebreakstyle(path) < 0) return false;
    std::vector<std::string> lines;
    if (!readabclines(path, lines)) return false;
    std::vector<std::string> index = indexabctunebook(lines);
    // A book without indexed tunes still gets one line to choose, numbered 0 and titled with the
    // file name.
    if (index.empty()) index.push_back("0: " + filepart(path));
    for (const std::string &l : index) list->addItem(toqstring(l));
    list->setCurrentRow(0);
    return true;
}

int TABCchoose::count() const { return list->count(); }

std::string TABCchoose::tunenumber() const
{
    if (!list->currentItem()) return {};
    std::string number, title;
    splittuneline(fromqstring(list->currentItem()->text()), number, title);
    return number;
}

std::string TABCchoose::tunetitle() const
{
    if (!list->currentItem()) return {};
    std::string number, title;
    splittuneline(fromqstring(list->currentItem()->text()), number, title);
    return title;
}

// Qt keeps the current item apart from the selection, so a line can be current but deselected, and
// both are checked. On refusal the dialog stays open.
void TABCchoose::okclick()
{
    if (!list->currentItem() || !list->currentItem()->isSelected()) {
        showmessagebox("ABC import", "Please choose a tune before selecting OK", mterror, mbok);
        return;
    }
    accept();
}

} // namespace sv
