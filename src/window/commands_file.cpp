#include "window/commands_file.h"

#include "dialogs/smalldialogs.h"
#include "documents/savescore.h"
#include "layout/pagination.h"
#include "model/common.h"
#include "model/systems.h"
#include "operations/pictureservices.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "interchange/ui/exportabc.h"
#include "print/ui/pdfexport.h"
#include "window/mdichild.h"
#include "window/windowhooks.h"

#include <QAction>
#include <QSpinBox>

namespace sv {

void connectfilecommands(TMDIChild &w)
{
    QAction *close = w.action(QStringLiteral("acClose"));
    close->setText(QStringLiteral("Close"));
    close->setStatusTip(QStringLiteral("Close this score"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    close->setShortcutContext(Qt::WindowShortcut);
}

void SavepartofscoreClick(TMDIChild &w)
{
    if (stavecount < 1) return;
    Tchooseform dialog(&w);
    if (w.showdialog(dialog) != mrok) return;
    const uint16_t first = firststaveofsystemno(uint16_t(dialog.startat->value()));
    uint16_t from = 0, last = 0;
    systemextent(firststaveofsystemno(uint16_t(dialog.endat->value())), from, last);
    const std::string chosen = scorenamedialog ? scorenamedialog(std::string(), userfolderpath(0)) : std::string();
    if (chosen.empty()) return;
    if (onfixeddrive(chosen)) filedirectory = chosen.substr(0, chosen.rfind('/') + 1);
    savechosenscore(chosen, first, last, false);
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
