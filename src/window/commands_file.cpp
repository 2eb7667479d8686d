#include "window/commands_file.h"

#include "layout/mergescore.h"
#include "model/common.h"
#include "platform/filenames.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "model/undo.h"
#include "window/edittransaction.h"
#include "print/ui/pdfexport.h"
#include "window/mdichild.h"
#include "window/windowhooks.h"

#include <QAction>
#include <QFileDialog>

#include <cstdio>
#include <filesystem>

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
}

void miExporttoPDFClick(TMDIChild &w)
{
    exportscoretopdf(&w, scorefilename);
}

std::function<std::string(QWidget *)> mergefilechooser = [](QWidget *owner) {
    const QString file = QFileDialog::getOpenFileName(owner, QStringLiteral("File merge"), QString(),
                                                      QStringLiteral("Scorevane files (*.svq *.SVQ);;All files (*)"));
    return file.isEmpty() ? std::string() : platform::chosenfilename(file);
};

void mergefileclick(TMDIChild &w, bool after)
{
    const std::string path = mergefilechooser(&w);
    if (path.empty() || currentstave < 1) return;
    const uint16_t position = after ? currentstave : uint16_t(currentstave - 1);
    Tedit edit(w, 1, uint16_t(stavecount), uowholescore);
    bool ok = false;
    mergescorefile(position, path, ok, false);
    if (!ok) return;
    edit.commit(Tedit::redrawpage);
    char text[600];
    std::snprintf(text, sizeof text, loadstr(1037).c_str(),
                  std::filesystem::path(path).filename().string().c_str(), "now", int(scorepagecount));
    showmessagebox("File merge", text, mtinformation, mbok);
}

} // namespace sv
