/*
 * Small helpers that carry text between Qt widgets and the program's std::string lines, run a
 * modal dialog through a replaceable hook and build a captioned column of radio buttons. memolines
 * and setmemolines are a pair: one reads a text box into lines, the other fills it from lines. The
 * hook is looked up at each runabcdialog call, so it can be set or emptied between dialogs.
 */
#include "interchange/ui/abcwindowsupport.h"

#include "interchange/abcexport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "services/ui/explainhelp.h"
#include "services/ui/infowindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace sv {


std::function<int(QDialog &)> abcdialogrunner;



int runabcdialog(QDialog &d) { return abcdialogrunner ? abcdialogrunner(d) : d.exec(); }

std::string filepart(const std::string &path) { return fromqstring(QFileInfo(toqstring(path)).fileName()); }

std::vector<std::string> memolines(const QPlainTextEdit *memo)
{
    std::vector<std::string> out;
    for (const QString &l : memo->toPlainText().split(QLatin1Char('\n'))) out.push_back(fromqstring(l));
    // Text that ends in a newline splits into a last empty piece, which is dropped: "a\nb\n" gives
    // two lines and an empty box none. One piece goes at most, so "a\n\n" still yields "a" and one
    // blank line.
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

void setmemolines(QPlainTextEdit *memo, const std::vector<std::string> &lines)
{
    QStringList list;
    for (const std::string &l : lines) list << toqstring(l);
    memo->setPlainText(list.join(QLatin1Char('\n')));
    QTextCursor c = memo->textCursor();
    c.movePosition(QTextCursor::Start);
    memo->setTextCursor(c);
}

QButtonGroup *radiogroup(QWidget *owner, QVBoxLayout *column, const QString &caption, const QString &name,
                         std::initializer_list<QString> items, int checked)
{
    auto *box = new QGroupBox(caption, owner);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    int id = 0;
    for (const QString &item : items) {
        auto *button = new QRadioButton(item, box);
        group->addButton(button, id);
        // The id of a button is its place in items, so the group's checked id is the index of the
        // choice. A checked value outside the list leaves no button set.
        if (id++ == checked) button->setChecked(true);
        layout->addWidget(button);
    }
    column->addWidget(box);
    return group;
}


void splittuneline(const std::string &line, std::string &number, std::string &title)
{
    const size_t colon = line.find(':');
    // Without a colon the whole line becomes the number, since substr takes npos as "to the end",
    // and the title is empty.
    number = line.substr(0, colon);
    title = colon == std::string::npos ? std::string{} : line.substr(colon + 1);
}

} // namespace sv
