#include "documents/ui/savedialogs.h"
#include "documents/savescore.h"
#include "documents/templates.h"
#include "model/common.h"
#include "platform/filenames.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <memory>

namespace sv {

namespace {

// The given name without its folder, with the extension; an extension of
// that kind the name has already is kept as the user spelt it.
QString shortname(const std::string &filename, const QString &extension)
{
    const QFileInfo info(platform::filenametext(filename));
    const QString base = info.completeBaseName();
    if (base.isEmpty()) return QString();
    if (info.suffix().compare(extension.mid(1), Qt::CaseInsensitive) == 0) return info.fileName();
    return base + extension;
}

// The file dialog reads a name holding quotes as a list of names in
// quotes; a save takes what was typed as the one name it is.
class Tsavefiledialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString typedpath;

    void accept() override
    {
        const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : QString();
        if (!typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        QString path = QDir(directory()).absoluteFilePath(typed);
        if (QFileInfo(path).isDir()) {
            setDirectory(path);
            return;
        }
        if (QFileInfo(path).suffix().isEmpty() && !defaultSuffix().isEmpty())
            path += QLatin1Char('.') + defaultSuffix();
        if (QFileInfo::exists(path) && !testOption(QFileDialog::DontConfirmOverwrite)) {
            std::string text = loadstr(msgreplacefile);
            text.replace(text.find("%s"), 2, platform::filenamebytes(QFileInfo(path).fileName()));
            if (showmessagebox(loadstr(msgsavetitle), text, mtconfirmation, mbyes | mbno) != mryes) return;
        }
        typedpath = path;
        QDialog::accept();
    }
};

QFileDialog *makedialog(const QString &title, const QString &suffix, const QString &filter, const QString &folder,
                        const QString &name, QWidget *parent)
{
    auto *dialog = new Tsavefiledialog(parent ? parent : QApplication::activeWindow(), title, folder, filter);
    // The program's own dialog: the same on every desktop, and testable.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(suffix);
    if (!name.isEmpty()) dialog->selectFile(name);
    return dialog;
}

} // namespace

std::string chosensavefile(QFileDialog &dialog)
{
    if (auto *own = dynamic_cast<Tsavefiledialog *>(&dialog); own && !own->typedpath.isEmpty())
        return platform::filenamebytes(own->typedpath);
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : platform::chosenfilename(files.first());
}

std::string asksavefile(QWidget *parent, const QString &title, const QString &filter, const QString &suffix,
                        const std::string &proposed, const std::string &folder)
{
    std::unique_ptr<QFileDialog> dialog(
        makedialog(title, suffix, filter, platform::filenametext(folder), platform::filenametext(proposed), parent));
    if (dialog->exec() != QDialog::Accepted) return {};
    return chosensavefile(*dialog);
}

QFileDialog *makesavescoredialog(const std::string &filename, QWidget *parent)
{
    return makedialog(QStringLiteral("Scorevane Save Score"), QStringLiteral("SVQ"),
                      QStringLiteral("Scorevane (*.svq *.SVQ)"), platform::filenametext(filedirectory),
                      shortname(filename, QStringLiteral(".SVQ")), parent);
}

QFileDialog *makesavetemplatedialog(const std::string &filename, QWidget *parent)
{
    if (templatefolder.empty()) listtemplates();
    return makedialog(QStringLiteral("Scorevane Templates"), QStringLiteral("SVT"),
                      QStringLiteral("SV Template (*.SVT *.svt)"), platform::filenametext(templatefolder),
                      shortname(filename, QStringLiteral(".SVT")), parent);
}

bool savescoredialog(const std::string &filename, int first, int last, bool makecurrent)
{
    std::unique_ptr<QFileDialog> dialog(makesavescoredialog(filename));
    if (dialog->exec() != QDialog::Accepted) return false;
    const std::string chosen = chosensavefile(*dialog);
    if (chosen.empty()) return false;
    // One filter: the current format.
    scoreoptions.fileformat = 1;
    return savechosenscore(chosen, first, last, makecurrent);
}

void savetemplatedialog(const std::string &filename, uint16_t stave)
{
    std::unique_ptr<QFileDialog> dialog(makesavetemplatedialog(filename));
    if (dialog->exec() != QDialog::Accepted) return;
    const std::string chosen = chosensavefile(*dialog);
    if (!chosen.empty()) savechosentemplate(chosen, stave);
}

} // namespace sv
