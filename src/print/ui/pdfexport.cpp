/*
 * Runs a PDF export from the question to the viewer. A whole-score export confirms first and then
 * joins the page-range path, which asks for a name, writes the pages, opens the result and reports
 * a failed opening. The name dialog and the opener are replaceable functions, and one flag shared
 * by all exports limits the missing-viewer message; resetpdfexport puts all three back.
 */
#include "print/ui/pdfexport.h"

#include "documents/readwrite.h"
#include "model/common.h"
#include "model/score.h"
#include "model/session.h"
#include "operations/pictureservices.h"
#include "platform/filenames.h"
#include "platform/shell.h"
#include "print/pdflib.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/ui/filedialogs.h"
#include "services/uihooks.h"

#include <QFileDialog>
#include <QFileInfo>

namespace sv {

namespace {

std::string askpdfname(QWidget *owner, const std::string &proposed, const std::string &folder)
{
    Tsavedialog dialog(owner, QString(), QString(), QStringLiteral("PDF file (*.PDF *.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("PDF"));
    proposefile(dialog, folder, proposed);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialogfile(dialog);
}

// The desktop gives only "opened" or "not": a missing folder or file is
// told apart beforehand, anything else counts as no viewer.
int shellopen(const std::string &path)
{
    // The folder is tested first because a file in a missing folder is missing too and would be
    // reported as code 2 instead of 3.
    const QFileInfo file(platform::filenametext(path));
    if (!file.absoluteDir().exists()) return 3;
    if (!file.exists()) return 2;
    return platform::opendocument(path) ? 33 : 31;
}

} // namespace

std::function<std::string(QWidget *, const std::string &, const std::string &)> pdfnamedialog = askpdfname;
std::function<int(const std::string &)> pdfshellopen = shellopen;

namespace {
// A desktop without a PDF viewer is told so once a run, not at every export.
bool noviewersaid = false;
} // namespace

void resetpdfexport()
{
    pdfnamedialog = askpdfname;
    pdfshellopen = shellopen;
    noviewersaid = false;
}

// The built-in opener yields only 2, 3, 31 and 33; the other codes can come only from a
// replacement in pdfshellopen.
std::string shellerrorreason(int code)
{
    switch (code) {
    case 0: return loadstr(msgshelloutofmemory);
    case 2: return loadstr(msgshellnodocument);
    case 3: return loadstr(msgshellnofolder);
    case 5: return loadstr(msgshellaccessdenied);
    case 8: return loadstr(msgshellnotenoughmemory);
    case 11: return loadstr(msgshellbadprogram);
    case 26: return loadstr(msgshellsharing);
    case 27: return loadstr(msgshellincomplete);
    case 29:
    case 30:
    case 32: return loadstr(msgshellddefailure);
    case 31: return loadstr(msgshellnoviewer);
    default: return {};
    }
}

void savepagesaspdf(Tscore &score, const Tsession &session, QWidget *owner, const std::string &path,
                    int firstpage, int lastpage)
{
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
    // name. A path ending in a slash leaves it empty, hence NoName.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string base = name.empty() ? std::string("NoName") : name;
    const std::string chosen =
        pdfnamedialog ? pdfnamedialog(owner, changeextension(base, ".PDF"), userfolderpath(0)) : std::string();
    if (chosen.empty()) return;
    // Set only after a name is chosen, so a cancelled dialog leaves the mode alone. Both ways out
    // of the export must return to emmusic.
    uihooks().setmode(emwaiting);
    bool written = false;
    try {
        written = exportpdf(score, session, chosen, makername(), firstpage, lastpage);
    } catch (...) {
        uihooks().setmode(emmusic);
        throw;
    }
    uihooks().setmode(emmusic);
    // A document not written is not opened: the failure has been said.
    const int code = !written ? 33 : pdfshellopen ? pdfshellopen(chosen) : 33;
    if (code <= 32 && !(code == 31 && noviewersaid))
        showmessagebox(loadstr(msgcreatepdf), loadstr(msgnopdfviewer) + shellerrorreason(code), mterror, mbok);
    // Set after the test above, so the first code 31 still shows its message.
    if (code == 31) noviewersaid = true;
    uihooks().gotostave(session.currentstave);
}

void exportscoretopdf(Tscore &score, const Tsession &session, QWidget *owner, const std::string &path)
{
    if (showmessagebox(loadstr(msgexportingpdf), loadstr(msgpdfwholequestion), mtconfirmation, mbyes | mbno) != mryes)
        return;
    savepagesaspdf(score, session, owner, path, 1, score.scorepagecount);
}

} // namespace sv
