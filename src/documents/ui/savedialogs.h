// The "Save Score" and template save dialogs: they ask for the file and
// hand it to the saving of the documents.
#pragma once

#include <cstdint>
#include <string>

class QFileDialog;
class QWidget;

namespace sv {

// True when the dialog was confirmed and the score written.
bool savescoredialog(const std::string &filename, int first, int last, bool makecurrent);
void savetemplatedialog(const std::string &filename, uint16_t stave);

// The dialogs as they are shown, for the two entries above.
QFileDialog *makesavescoredialog(const std::string &filename, QWidget *parent = nullptr);
QFileDialog *makesavetemplatedialog(const std::string &filename, QWidget *parent = nullptr);

} // namespace sv
