// The "Save Score" and template save dialogs: they ask for the file and
// hand it to the saving of the documents.
#pragma once

#include "model/session.h"
#include <cstdint>
#include <string>

class QFileDialog;
class QString;
class QWidget;

namespace sv {

struct Tdocument;
struct Tscore;

// True when the dialog was confirmed and the score written.
bool savescoredialog(Tdocument &doc, const Tsession &session, const std::string &filename, int first, int last,
                     bool makecurrent);
void savetemplatedialog(Tscore &score, const Tsession &session, const std::string &filename, uint16_t stave);

// A save dialog of the program's own: the name typed is one file, quotes
// and all. Empty when cancelled; the chosen file's bytes otherwise.
std::string asksavefile(QWidget *parent, const QString &title, const QString &filter, const QString &suffix,
                        const std::string &proposed, const std::string &folder);

// The dialogs as they are shown, for the two entries above.
QFileDialog *makesavescoredialog(const std::string &filename, QWidget *parent = nullptr);
QFileDialog *makesavetemplatedialog(const std::string &filename, QWidget *parent = nullptr);

} // namespace sv
