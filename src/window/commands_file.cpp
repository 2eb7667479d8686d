/*
 * Holds the File menu's rows as one table and implements the commands that take more than a single
 * call on the window. A row's function calls a method of the window, goes through framehooks() to
 * the frame for opening and ABC import, or calls one of the functions defined here. Saving part of
 * a score and exporting ABC both return before showing a dialog when the score has no staves. The
 * actions' hints and the Close shortcut are set separately, on actions looked up by name, so these
 * must have been created first.
 */
#include "window/commands_file.h"

#include "window/commandregistry.h"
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

// acClose has to exist by now, since its action is used without a test. The names in the hint list
// may be absent and are then passed over.
void connectfilecommands(TMDIChild &w)
{
    QAction *close = w.action(QStringLiteral("acClose"));
    close->setText(QStringLiteral("Close"));
    close->setStatusTip(QStringLiteral("Close this score"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    // Ctrl+F4 answers only while the top-level window that holds the action's widget is the active
    // one.
    close->setShortcutContext(Qt::WindowShortcut);
    const std::pair<const char *, const char *> hints[] = {{"FileSaveItem", "Save score to disk"},
                                                           {"acSave", "Save score to disk"},
                                                           {"pageRedraw", "Redraw this page"},
                                                           {"acRedraw", "Redraw this page"}};
    for (const auto &[name, hint] : hints)
        if (QAction *a = w.action(QString::fromLatin1(name))) a->setStatusTip(QString::fromLatin1(hint));
    // The member pointer gets its hint directly, so the hint does not depend on the action being
    // found under that name.
    if (w.FileSaveItem) w.FileSaveItem->setStatusTip(QStringLiteral("Save score to disk"));
}

// Turns the two system numbers of the dialog into a range of staves: the first stave of the start
// system up to the last stave of the end system. With four staves in each system, systems 2 to 3
// become staves 5 to 12.
void SavepartofscoreClick(TMDIChild &w)
{
    Tscore &score = w.score();
    if (score.stavecount < 1) return;
    Tchooseform dialog(w.score(), w.session().currentstave, &w);
    if (w.showdialog(dialog) != mrok) return;
    const uint16_t first = firststaveofsystemno(score, uint16_t(dialog.startat->value()));
    uint16_t from = 0, last = 0;
    // Only last is used afterwards; from merely receives the other end of the system.
    systemextent(score, firststaveofsystemno(score, uint16_t(dialog.endat->value())), from, last);
    // Without a scorenamedialog the name stays empty, which ends the command just as a cancelled
    // dialog does.
    const std::string chosen = scorenamedialog ? scorenamedialog(std::string(), userfolderpath(0)) : std::string();
    if (chosen.empty()) return;
    // Keeps the folder with its closing slash: "/scores/a" leaves "/scores/". A name without a
    // slash leaves an empty folder, because npos + 1 wraps round to 0.
    if (onfixeddrive(chosen)) filedirectory = chosen.substr(0, chosen.rfind('/') + 1);
    savechosenscore(w.document(), w.session(), chosen, first, last, false);
}

// The dialog's answer is not looked at, so whatever is exported has to be done by the dialog
// itself before it closes.
void acExportABCExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    if (score.stavecount < 1) return;
    TfrmExportABC dialog(score, &w);
    w.showdialog(dialog);
}

void miExporttoPDFClick(TMDIChild &w)
{
    exportscoretopdf(w.score(), w.session(), &w, w.document().path);
}

namespace {

// Close has its Ctrl+F4 both here and in connectfilecommands, so a change of that key must be made
// in both places.
const Tcommandrow filerows[] = {
    {"FileNewItem", "File1", 1010, "", "&New", "", false,
     [](TMDIChild &w) { w.FileNewItemClick(); },
     nullptr},
    {"FileOpenItem", "File1", 1020, "", "&Open...", "", false,
     [](TMDIChild &) { framehooks().openexistingscore(); },
     nullptr},
    {"miImportABC", "File1", 1030, "", "Import &ABC...", "", false,
     [](TMDIChild &) { framehooks().importabctune(); },
     nullptr},
    {"FileSaveItem", "File1", 1040, "", "&Save", "Ctrl+S", false,
     [](TMDIChild &w) { w.acSaveExecute(); },
     rule::scoreshownready},
    {"FileSaveAsItem", "File1", 1050, "", "Save &As...", "", false,
     [](TMDIChild &w) { w.FileSaveAsItemClick(); },
     rule::scoreshownready},
    {"Savepartofscore", "File1", 1070, "", "Save part of sco&re...", "", false,
     [](TMDIChild &w) { SavepartofscoreClick(w); },
     rule::musicreadyadvanced},
    {"miExporttoPDF", "miExport", 1100, "", "Export to &PDF...", "", false,
     [](TMDIChild &w) { miExporttoPDFClick(w); },
     nullptr},
    {"acExportABC", "miExport", 1130, "miExportABC", "&ABC notation...", "", false,
     [](TMDIChild &w) { acExportABCExecute(w); },
     nullptr},
    {"acPrint", "File1", 1210, "FilePrintItem", "&Print...", "", false,
     [](TMDIChild &w) { w.acPrintExecute(); },
     rule::scoreshownready},
    {"PrintOptions", "File1", 1220, "", "P&rint setup...", "", false,
     [](TMDIChild &w) { w.PrintOptionsClick(); },
     rule::scoreshownready},
    {"acClose", "File1", 1240, "", "&Close", "Ctrl+F4", false,
     [](TMDIChild &w) { w.acCloseExecute(); },
     rule::musiccommands},
    {"FileExitItem", "File1", 1250, "", "E&xit", "", false,
     [](TMDIChild &w) { w.FileExitItemClick(); },
     rule::always},
};

} // namespace

std::span<const Tcommandrow> filecommandrows() { return filerows; }

} // namespace sv
