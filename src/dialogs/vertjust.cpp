/*
 * Puts a yes/no question about re-spacing the page on screen, with a choice between equal systems
 * and equal gaps. No system is moved here: the buttons just end the dialog with a result code, and
 * the choice can then be read from rgSpacetype.
 */
#include "dialogs/vertjust.h"

#include "dialogs/buttonrow.h"
#include "services/mydialoglib.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

TVertJust::TVertJust(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Vertical Spacing"));
    auto *heading = new QLabel(QStringLiteral("Adjustment of vertical spacing of systems on the current page"), this);
    auto *question = new QLabel(QStringLiteral("Respace now?"), this);
    auto *text = new QLabel(QStringLiteral("Choosing Yes will move all your systems on this page equidistant between "
                                           "the top and the bottom systems.\n\nYou should move your top and bottom "
                                           "systems to the required positions before performing this operation."),
                            this);
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    rgSpacetype = new TRadioGroup(QStringLiteral(" Type of re-spacing "), this);
    rgSpacetype->setObjectName(QStringLiteral("rgSpacetype"));
    rgSpacetype->additem(QStringLiteral("Equal spaced &systems"));
    rgSpacetype->additem(QStringLiteral("Equal sized &gaps"));
    rgSpacetype->setcolumns(2);
    rgSpacetype->setitemindex(1);
    // The three button members are null until this call fills them in, so it has to come before
    // the connects below.
    QHBoxLayout *buttons = okcancelrow(this, QStringLiteral("&Cancel"), bbOK, bbCancel, bbExplain);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(question);
    layout->addWidget(text);
    layout->addWidget(rgSpacetype);
    layout->addLayout(buttons);
    // The result is mryes or mrno, not Accepted or Rejected, so a caller has to compare with these
    // codes.
    connect(bbOK, &QPushButton::clicked, this, [this] { done(mryes); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(mrno); });
}

} // namespace sv
