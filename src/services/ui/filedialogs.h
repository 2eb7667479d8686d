// The file dialogs speak in file names: the file system's bytes, shown as
// the system names them and handed back as they are, never through the
// score's character set.
#pragma once

#include <QFileDialog>

#include <string>

namespace sv {

// A save dialog of the program's own. Qt's dialog reads a typed name that
// holds quotes as a list of quoted names; a save takes what was typed as
// the one name it is.
class Tsavedialog : public QFileDialog {
public:
    Tsavedialog(QWidget *parent, const QString &title, const QString &folder = QString(),
                const QString &filter = QString());
    void accept() override;

private:
    friend std::string dialogfile(const QFileDialog &dialog);
    QString typedpath_;
};

// Opens the dialog in the folder (when there is one) with the name proposed.
void proposefile(QFileDialog &dialog, const std::string &folder, const std::string &name);
// The file chosen; empty when none.
std::string dialogfile(const QFileDialog &dialog);

} // namespace sv
