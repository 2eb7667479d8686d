/*
 * Shows the properties of a text as a read-only panel. The dialog looks nothing up itself: the
 * caller passes each value through a setter, which turns it into display text at once, and a value
 * not passed stays blank. Nothing is read back, so OK merely closes the window.
 */
#include "dialogs/textinfo.h"

#include "layout/objectreport.h"
#include "services/library1.h"
#include "services/terminology.h"
#include "services/textcodec.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// Makes a label whose text can be marked with the mouse and copied, although it cannot be edited.
QLabel *value(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

TTextinfo::TTextinfo(QWidget *parent) : TAttributeDialog(oktext, parent)
{
    setObjectName(QStringLiteral("TTextinfo"));
    setWindowTitle(QStringLiteral("Text Information"));
    // The values stand on a white panel.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("valuepanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    // A child widget normally lets its parent's background show through; without this the white
    // set below would not be painted.
    panel->setAutoFillBackground(true);
    // This is a copy of the palette, so the changed colour takes effect only through setPalette.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    atext = new QPlainTextEdit(panel);
    atext->setObjectName(QStringLiteral("atext"));
    atext->setReadOnly(true);
    atext->setMinimumSize(320, 60);
    afontname = value(panel, "afontname");
    fontsize = value(panel, "fontsize");
    aattributes = value(panel, "aattributes");
    afunction = value(panel, "afunction");
    align = value(panel, "align");
    aobjectcount = value(panel, "aobjectcount");
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("Text:"), atext);
    form->addRow(QStringLiteral("Font name:"), afontname);
    form->addRow(QStringLiteral("Font size:"), fontsize);
    form->addRow(QStringLiteral("Text Attributes:"), aattributes);
    form->addRow(QStringLiteral("Function:"), afunction);
    form->addRow(QStringLiteral("Alignment:"), align);
    form->addRow(QStringLiteral("Objects needed:"), aobjectcount);
    makeexplainbutton(QString(), false);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
}

// Set as plain text, so characters that look like markup appear as they are.
void TTextinfo::settext(const std::string &text) { atext->setPlainText(toqstring(text)); }
void TTextinfo::setobjectcount(int32_t n) { aobjectcount->setText(QString::number(n)); }
void TTextinfo::setfontname(const std::string &name) { afontname->setText(toqstring(name)); }
void TTextinfo::setfontsize(int32_t points) { fontsize->setText(QString::number(points)); }
void TTextinfo::setattributes(const std::string &text) { aattributes->setText(toqstring(text)); }

void TTextinfo::setfunction(uint8_t texttype)
{
    // A type beyond the name table gives an empty label instead of a read past its end.
    afunction->setText(texttype < texttypenames.size() ? QString::fromLatin1(texttypenames[texttype]) : QString());
}

void TTextinfo::setalignment(uint8_t code)
{
    // Stays for a code that is neither 1 nor inside the name table.
    QString name = QStringLiteral("Nothing");
    // Code 1 is tested before the table, so the word for centre follows the terminology service,
    // as in the alignment list of the attributes dialog. Code 0, for example, takes the first name
    // of the table.
    if (code == 1) name = toqstring(capitalisefirst(termcentre()));
    else if (code < alignmentnames.size()) name = QString::fromLatin1(alignmentnames[code]);
    align->setText(name);
}

} // namespace sv
