// The file dialogs of the exports speak in file names: the file system's
// bytes, shown as the system names them and handed back as they are, never
// through the score's character set.
#pragma once

#include <string>

class QFileDialog;

namespace sv {

// Opens the dialog in the folder (when there is one) with the name proposed.
void proposefile(QFileDialog &dialog, const std::string &folder, const std::string &name);
// The file chosen; empty when none.
std::string dialogfile(const QFileDialog &dialog);

} // namespace sv
