#include "dialogs/textinfo.h"

#include "services/textcodec.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

QLineEdit *readonly(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

} // namespace

TTextinfo::TTextinfo(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Text Information"));
    memotext = new QPlainTextEdit(this);
    memotext->setObjectName(QStringLiteral("memotext"));
    memotext->setReadOnly(true);
    memotext->setMinimumSize(320, 80);
    edobjects = readonly(this, "edobjects");
    edfont = readonly(this, "edfont");
    edsize = readonly(this, "edsize");
    edattributes = readonly(this, "edattributes");
    edfunction = readonly(this, "edfunction");
    edalignment = readonly(this, "edalignment");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Objects needed"), edobjects);
    form->addRow(QStringLiteral("Font"), edfont);
    form->addRow(QStringLiteral("Size"), edsize);
    form->addRow(QStringLiteral("Attributes"), edattributes);
    form->addRow(QStringLiteral("Function"), edfunction);
    form->addRow(QStringLiteral("Alignment"), edalignment);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memotext);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
}

void TTextinfo::settext(const std::string &text) { memotext->setPlainText(toqstring(text)); }
void TTextinfo::setobjectcount(int32_t n) { edobjects->setText(QString::number(n)); }
void TTextinfo::setfontname(const std::string &name) { edfont->setText(toqstring(name)); }
void TTextinfo::setfontsize(int32_t points) { edsize->setText(QString::number(points)); }
void TTextinfo::setattributes(const std::string &text) { edattributes->setText(toqstring(text)); }
void TTextinfo::setfunction(uint8_t texttype) { edfunction->setText(QString::number(texttype)); }
void TTextinfo::setalignment(const std::string &name) { edalignment->setText(toqstring(name)); }

} // namespace sv
