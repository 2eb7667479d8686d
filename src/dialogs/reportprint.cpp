/*
 * Prints a text report after asking for a printer and, for the PDF printer, a file. printreport()
 * runs the print dialog, selects the printer, settles the output file and hands the lines to
 * printtextlist. The output file name is state shared with the platform's printer code, so a name
 * set here is cleared again when the function ends.
 */
#include "dialogs/reportprint.h"

#include "platform/canvas.h"
#include "platform/filenames.h"
#include "platform/printer.h"
#include "print/pdflib.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/textcodec.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace sv {

std::function<std::string(const std::string &, const std::string &)> reportfiledialog =
    [](const std::string &proposed, const std::string &folder) {
        const QString file = QFileDialog::getSaveFileName(
            nullptr, QStringLiteral("Print to file"), platform::filenametext(folder + "/" + proposed),
            QStringLiteral("PDF documents (*.pdf)"));
        return file.isEmpty() ? std::string() : platform::chosenfilename(file);
    };

Treportprintdialog::Treportprintdialog(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Treportprintdialog"));
    setWindowTitle(QStringLiteral("Print"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbPrinters = new QComboBox(this);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    for (const std::string &name : platform::printernames()) cbPrinters->addItem(toqstring(name));
    // findText gives -1 for a printer that is not listed; the first one is then taken. With no
    // printers at all the index stays -1, which printreport treats as a cancel.
    cbPrinters->setCurrentIndex(std::max(0, cbPrinters->findText(toqstring(platform::currentprintername()))));
    form->addRow(QStringLiteral("&Printer:"), cbPrinters);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    bbOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    bbOK->setDefault(true);
    bbCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string reportheading(const std::string &path, const std::string &titlepattern)
{
    const std::string now = fromqstring(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    char title[600];
    // The time is the only argument, so the pattern may hold one %s and no other conversion. A
    // title longer than 599 bytes is cut.
    std::snprintf(title, sizeof title, titlepattern.c_str(), now.c_str());
    return "Scorevane  (" + internalversion + ")\nFile: " + path + "\n" + title;
}

bool printreport(QWidget *owner, const std::string &path, const std::string &heading,
                 const std::vector<std::string> &lines)
{
    std::string printer;
    {
        // The inner block ends the print dialog before the file dialog opens.
        Treportprintdialog dialog(owner);
        if (dialog.exec() != QDialog::Accepted || dialog.cbPrinters->currentIndex() < 0) return false;
        printer = fromqstring(dialog.cbPrinters->currentText());
    }
    platform::selectprinter(printer);
    // The PDF printer writes a file the user names; the next report asks again.
    const bool ask = printer == platform::pdfprintername && platform::printeroutputfile().empty();
    // A name already set for the PDF printer is used without asking and stays set, as ask is then
    // false.
    if (ask) {
        const QFileInfo score(toqstring(path));
        const std::string folder =
            !path.empty() && score.absoluteDir().exists() ? fromqstring(score.absolutePath()) : tempfolder();
        const std::string file = reportfiledialog ? reportfiledialog("report.pdf", folder) : std::string();
        if (file.empty()) return false;
        platform::setprinteroutputfile(file);
    }
    // Clears the name on every way out from here, success or failure, but only if this call set
    // it.
    struct Forget {
        bool on;
        ~Forget()
        {
            if (on) platform::setprinteroutputfile(std::string());
        }
    } forget{ask};
    try {
        // A standard exception while printing is shown to the user and reported as false.
        printtextlist(heading, lines, Font{});
    } catch (const std::exception &e) {
        showmessagebox("Print", e.what(), mterror, mbok);
        return false;
    }
    return true;
}

} // namespace sv
