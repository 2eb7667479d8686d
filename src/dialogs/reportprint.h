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

// "Scorevane  (<internal version>)\nFile: <score>\n" + the title line with
// the current date and time put in its %s.
std::string reportheading(const std::string &titlepattern);

// Shows the print dialog and prints; false when cancelled or nothing printed.
bool printreport(QWidget *owner, const std::string &heading, const std::vector<std::string> &lines);

} // namespace sv
