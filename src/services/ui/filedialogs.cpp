#include "services/ui/filedialogs.h"

#include "platform/filenames.h"

#include <QFileDialog>

namespace sv {

void proposefile(QFileDialog &dialog, const std::string &folder, const std::string &name)
{
    if (!folder.empty()) dialog.setDirectory(platform::filenametext(folder));
    dialog.selectFile(platform::filenametext(name));
}

std::string dialogfile(const QFileDialog &dialog)
{
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : platform::chosenfilename(files.first());
}

} // namespace sv
