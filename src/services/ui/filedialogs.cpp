/*
 * Carries file names into and out of Qt's file dialogs as bytes. proposefile sets the folder and
 * name beforehand, and dialogfile reads the choice afterwards. A save name that holds a double
 * quote takes its own route through accept, which leaves the full path in typedpath_; dialogfile
 * looks there first and otherwise asks Qt for its selection.
 */
#include "services/ui/filedialogs.h"

#include "platform/filenames.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace sv {

Tsavedialog::Tsavedialog(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
    : QFileDialog(parent, title, folder, filter)
{
    // The program's own dialog: the same on every desktop, and testable.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

void Tsavedialog::accept()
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
    // The suffix goes on before the existence check, so the overwrite question is about the final
    // name: a"b with the default suffix txt is checked as a"b.txt.
    if (QFileInfo(path).suffix().isEmpty() && !defaultSuffix().isEmpty()) path += QLatin1Char('.') + defaultSuffix();
    if (QFileInfo::exists(path) && !testOption(QFileDialog::DontConfirmOverwrite)) {
        std::string text = loadstr(msgreplacefile);
        text.replace(text.find("%s"), 2, platform::filenamebytes(QFileInfo(path).fileName()));
        if (showmessagebox(loadstr(msgsavetitle), text, mtconfirmation, mbyes | mbno) != mryes) return;
    }
    typedpath_ = path;
    // QDialog's accept closes the dialog directly; QFileDialog's would read the quotes as a list
    // again.
    QDialog::accept();
}

void proposefile(QFileDialog &dialog, const std::string &folder, const std::string &name)
{
    if (!folder.empty()) dialog.setDirectory(platform::filenametext(folder));
    dialog.selectFile(platform::filenametext(name));
}

std::string dialogfile(const QFileDialog &dialog)
{
    if (const auto *own = dynamic_cast<const Tsavedialog *>(&dialog); own && !own->typedpath_.isEmpty())
        return platform::filenamebytes(own->typedpath_);
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : platform::chosenfilename(files.first());
}

} // namespace sv
