#include "window/commands_file.h"

#include "model/common.h"
#include "services/programstate.h"
#include "interchange/ui/exportabc.h"
#include "print/ui/pdfexport.h"
#include "window/mdichild.h"
#include "window/windowhooks.h"

#include <QAction>

namespace sv {

void connectfilecommands(TMDIChild &w)
{
    QAction *close = w.action(QStringLiteral("acClose"));
    close->setText(QStringLiteral("Close"));
    close->setStatusTip(QStringLiteral("Close this score"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(w.action(QStringLiteral("FileOpenItem")), &QAction::triggered, &w,
                     [] { framehooks().openexistingscore(); });
    QObject::connect(w.action(QStringLiteral("miImportABC")), &QAction::triggered, &w,
                     [] { framehooks().importabctune(); });
    QObject::connect(w.action(QStringLiteral("miExporttoPDF")), &QAction::triggered, &w,
                     [&w] { miExporttoPDFClick(w); });
    QObject::connect(w.action(QStringLiteral("acExportABC")), &QAction::triggered, &w,
                     [&w] { acExportABCExecute(w); });
}

void acExportABCExecute(TMDIChild &w)
{
    if (stavecount < 1) return;
    TfrmExportABC dialog(&w);
    w.showdialog(dialog);
}

void miExporttoPDFClick(TMDIChild &w)
{
    exportscoretopdf(&w, scorefilename);
}

} // namespace sv
