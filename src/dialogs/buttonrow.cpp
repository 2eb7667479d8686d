/*
 * Creates the three closing buttons, hands them back through the reference parameters and leaves
 * connecting them to the dialog.
 */
#include "dialogs/buttonrow.h"

#include "services/ui/dialogkit.h"
#include "services/ui/explainhelp.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace sv {

QHBoxLayout *okcancelrow(QDialog *dialog, const QString &cancelcaption, QPushButton *&ok, QPushButton *&cancel,
                         QPushButton *&explain)
{
    ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("bbOK"));
    ok->setDefault(true);
    cancel = new QPushButton(cancelcaption, dialog);
    // remove() edits in place, so it works on a copy and the caption keeps its mnemonic.
    cancel->setObjectName(QStringLiteral("bb") + QString(cancelcaption).remove(QLatin1Char('&')));
    explain = makeexplainbutton(dialog);
    return buttonrow({}, {ok, cancel, explain});
}

} // namespace sv
