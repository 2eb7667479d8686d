/*
 * Builds the save dialogs for scores and templates, runs them modally and passes the file picked
 * to the saving code. Each make function returns a dialog ready to show; the matching save
 * function runs it, reads the name with dialogfile and saves only when the dialog was accepted
 * with a name. The dialogs come from makedialog, so suffix, filter, folder and proposed name are
 * set up in one place.
 */
#include "documents/ui/savedialogs.h"
#include "documents/savescore.h"
#include "documents/templates.h"
#include "model/common.h"
#include "platform/filenames.h"
#include "services/programstate.h"
#include "services/ui/filedialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace sv {

namespace {

// The given name without its folder, with the extension; an extension of
// that kind the name has already is kept as the user spelt it.
QString shortname(const std::string &filename, const QString &extension)
{
    const QFileInfo info(platform::filenametext(filename));
    // completeBaseName drops only the last extension: "suite.v2.txt" becomes "suite.v2.SVQ", while
    // "suite.svq" is returned as it stands.
    const QString base = info.completeBaseName();
    if (base.isEmpty()) return QString();
    if (info.suffix().compare(extension.mid(1), Qt::CaseInsensitive) == 0) return info.fileName();
    return base + extension;
}

// Ownership passes to the caller; the functions here that run a dialog hold it in a unique_ptr.
QFileDialog *makedialog(const QString &title, const QString &suffix, const QString &filter, const QString &folder,
                        const QString &name, QWidget *parent)
{
    auto *dialog = new Tsavedialog(parent ? parent : QApplication::activeWindow(), title, folder, filter);
    dialog->setDefaultSuffix(suffix);
    if (!name.isEmpty()) dialog->selectFile(name);
    return dialog;
}

} // namespace

std::string asksavefile(QWidget *parent, const QString &title, const QString &filter, const QString &suffix,
                        const std::string &proposed, const std::string &folder)
{
    std::unique_ptr<QFileDialog> dialog(
        makedialog(title, suffix, filter, platform::filenametext(folder), platform::filenametext(proposed), parent));
    if (dialog->exec() != QDialog::Accepted) return {};
    return dialogfile(*dialog);
}

QFileDialog *makesavescoredialog(const std::string &filename, QWidget *parent)
{
    return makedialog(QStringLiteral("Scorevane Save Score"), QStringLiteral("SVQ"),
                      QStringLiteral("Scorevane (*.svq *.SVQ)"), platform::filenametext(filedirectory),
                      shortname(filename, QStringLiteral(".SVQ")), parent);
}

QFileDialog *makesavetemplatedialog(const std::string &filename, QWidget *parent)
{
    // listtemplates has to come first, because templatefolder is read just below for the folder
    // the dialog opens in.
    if (templatefolder.empty()) listtemplates();
    return makedialog(QStringLiteral("Scorevane Templates"), QStringLiteral("SVT"),
                      QStringLiteral("SV Template (*.SVT *.svt)"), platform::filenametext(templatefolder),
                      shortname(filename, QStringLiteral(".SVT")), parent);
}

bool savescoredialog(Tdocument &doc, const Tsession &session, const std::string &filename, int first, int last,
                     bool makecurrent)
{
    std::unique_ptr<QFileDialog> dialog(makesavescoredialog(filename));
    // Leaving here or at the next test keeps doc untouched: fileformat is changed only once there
    // is a name to save under.
    if (dialog->exec() != QDialog::Accepted) return false;
    const std::string chosen = dialogfile(*dialog);
    if (chosen.empty()) return false;
    // One filter: the current format.
    doc.score.scoreoptions.fileformat = 1;
    return savechosenscore(doc, session, chosen, first, last, makecurrent);
}

void savetemplatedialog(Tscore &score, const Tsession &session, const std::string &filename, uint16_t stave)
{
    std::unique_ptr<QFileDialog> dialog(makesavetemplatedialog(filename));
    if (dialog->exec() != QDialog::Accepted) return;
    const std::string chosen = dialogfile(*dialog);
    if (!chosen.empty()) savechosentemplate(score, session, chosen, stave);
}

} // namespace sv
