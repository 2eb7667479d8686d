// Printing a plain-text report: a print dialog that chooses the printer,
// then the report's bold heading and its lines.
#pragma once

#include "services/ui/dialogkit.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace sv {

class Treportprintdialog : public TKitDialog {
    Q_OBJECT
public:
    explicit Treportprintdialog(QWidget *parent = nullptr);
    QComboBox *cbPrinters = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr;
};

// Asked for the file the PDF printer writes (the proposed name, the
// folder); empty cancels. Tests replace it.
extern std::function<std::string(const std::string &, const std::string &)> reportfiledialog;

// "Scorevane  (<internal version>)\nFile: <path>\n" + the title line with
// the current date and time put in its %s. The path is the score's file.
std::string reportheading(const std::string &path, const std::string &titlepattern);

// Shows the print dialog and prints; false when cancelled or nothing printed.
// The PDF printer proposes the folder of the score's file at path.
bool printreport(QWidget *owner, const std::string &path, const std::string &heading,
                 const std::vector<std::string> &lines);

} // namespace sv
