/*
 * Offers three ways of treating staves that are too long, as a radio group with a picture beside
 * it. Item positions are themselves the choice codes, so cutchoice and setcutchoice pass them
 * through untranslated. Clicking an item or calling setcutchoice also loads the matching picture.
 */
#include "dialogs/cutoffwhere.h"

#include "platform/resources.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

TCutoffWhere::TCutoffWhere(bool anyobjects, QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Making staves shorter"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumSize(380, 70);
    Memo1->setMaximumHeight(80);
    Memo1->setPlainText(QStringLiteral("There are some staves whose empty parts at the end will overspill the plate "
                                       "in your current definition. You have some options as to what to do about "
                                       "this:"));
    rgCut = new TRadioGroup(QString(), this);
    rgCut->setObjectName(QStringLiteral("rgCut"));
    for (const char *c : {"No change - leave the staves overhanging", "Cut off all staves near the edge of the plate",
                          "Cut off all staves at the rightmost of all objects"})
        rgCut->additem(QString::fromLatin1(c));
    // Without objects there is no rightmost one to cut at, so the third item is disabled.
    rgCut->setitemenabled(2, anyobjects);
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbOK);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    auto *choices = new QHBoxLayout;
    choices->addWidget(rgCut);
    choices->addWidget(Image);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(rgCut, &TRadioGroup::itemclicked, this, [this](int item) { showpicture(item); });
}

void TCutoffWhere::showpicture(int choice)
{
    // The number is part of the resource name: choice 2 loads bmcutoff2. A further item in rgCut
    // needs a picture named in the same way.
    Image->setPixmap(QPixmap::fromImage(bitmapresource("bmcutoff" + std::to_string(choice))));
}

void TCutoffWhere::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    showpicture(0);
}

void TCutoffWhere::setcutchoice(int code)
{
    rgCut->setitemindex(code);
    // The picture changes only for codes that have an item; with -1, say, the previous picture
    // stays.
    if (code >= 0 && code <= 2) showpicture(code);
}

int TCutoffWhere::cutchoice() const { return rgCut->itemindex(); }

} // namespace sv
