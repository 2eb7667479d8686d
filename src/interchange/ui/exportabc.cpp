/*
 * Shows a score as the text of one ABC tune and stores that text in a file the user picks. The
 * constructor takes the header fields from the score's defaults and connects them to buildtext,
 * which makes the whole text anew from the score and the fields. The store buttons write what the
 * text box holds; appending to an existing file first gives the tune its new number and rebuilds.
 * The flag filling_ holds rebuilding back while code changes the fields itself, and the last
 * folder used outlives the window in a global.
 */
#include "interchange/ui/exportabc.h"
#include "interchange/ui/abcwindowsupport.h"

#include "documents/writefailure.h"
#include "interchange/abcexport.h"
#include "interchange/abctunebook.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "platform/filenames.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "services/ui/explainhelp.h"
#include "services/ui/filedialogs.h"
#include "services/ui/infowindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace sv {

std::string abcexportfolder;

// ---- Export

TfrmExportABC::TfrmExportABC(const Tscore &score, QWidget *parent) : TKitDialog(parent), score_(score)
{
    setObjectName(QStringLiteral("TfrmExportABC"));
    setWindowTitle(QStringLiteral("Export to ABC format"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    auto *options = new QGroupBox(QStringLiteral(" Options "), this);
    auto *grid = new QFormLayout(options);
    seX = new QSpinBox(options);
    seX->setObjectName(QStringLiteral("seX"));
    seX->setRange(0, 1000000);
    EdT = new QLineEdit(options);
    EdT->setObjectName(QStringLiteral("EdT"));
    EdC = new QLineEdit(options);
    EdC->setObjectName(QStringLiteral("EdC"));
    // The buddy makes the letter after & in the caption a shortcut that moves the focus to the
    // field.
    auto label = [options](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, options);
        l->setBuddy(buddy);
        return l;
    };
    grid->addRow(label(QStringLiteral("Tune Number &X:"), seX), seX);
    grid->addRow(label(QStringLiteral("Title &T:"), EdT), EdT);
    grid->addRow(label(QStringLiteral("Composer &C:"), EdC), EdC);

    auto *keyrow = new QHBoxLayout;
    edK = new QLineEdit(QStringLiteral("C"), options);
    edK->setObjectName(QStringLiteral("edK"));
    cbK = new QComboBox(options);
    cbK->setObjectName(QStringLiteral("cbK"));
    keyrow->addWidget(edK);
    keyrow->addWidget(label(QStringLiteral("Alternati&ves:"), cbK));
    keyrow->addWidget(cbK);
    grid->addRow(label(QStringLiteral("Key sig &K:"), edK), keyrow);

    auto *meterrow = new QHBoxLayout;
    edMeter = new QLineEdit(options);
    edMeter->setObjectName(QStringLiteral("edMeter"));
    edMeter->setReadOnly(true);
    cbMeter = new QComboBox(options);
    cbMeter->setObjectName(QStringLiteral("cbMeter"));
    if (language == 1)
        cbMeter->addItems({QStringLiteral("Half note"), QStringLiteral("Quarter note"), QStringLiteral("Eighth note"),
                           QStringLiteral("Sixteenth note"), QStringLiteral("32nd note")});
    else
        cbMeter->addItems({QStringLiteral("Minim"), QStringLiteral("Crotchet"), QStringLiteral("Quaver"),
                           QStringLiteral("Semiquaver"), QStringLiteral("Demisemiquaver")});
    cbMeter->setCurrentIndex(-1);
    meterrow->addWidget(edMeter);
    meterrow->addWidget(cbMeter);
    grid->addRow(label(QStringLiteral("Meter: &L:"), cbMeter), meterrow);

    cbwithtempo = new QCheckBox(QStringLiteral("&Q:"), options);
    cbwithtempo->setObjectName(QStringLiteral("cbwithtempo"));
    cbwithtempo->setChecked(true);
    grid->addRow(new QLabel(QStringLiteral("With tempo"), options), cbwithtempo);
    layout->addWidget(options);

    memoABC = new QPlainTextEdit(this);
    memoABC->setObjectName(QStringLiteral("memoABC"));
    memoABC->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *codelabel = new QLabel(QStringLiteral("A&BC code:"), this);
    codelabel->setBuddy(memoABC);
    layout->addWidget(codelabel);
    layout->addWidget(memoABC, 1);
    auto *filerow = new QHBoxLayout;
    filerow->addWidget(new QLabel(QStringLiteral("Going to file:"), this));
    labfilename_ = new QLabel(QStringLiteral("<not yet specified>"), this);
    labfilename_->setObjectName(QStringLiteral("labfilename"));
    labfilename_->setTextFormat(Qt::PlainText);
    filerow->addWidget(labfilename_, 1);
    layout->addLayout(filerow);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(makeexplainbutton(this));
    buttons->addStretch();
    const std::pair<const char *, int> stores[] = {{"Append to", 0}, {"Insert into", 1}, {"&Overwrite", 2}};
    for (const auto &[caption, mode] : stores) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QStringLiteral("bbStore%1").arg(mode));
        // The init capture copies the mode into each handler, because the loop's binding is gone
        // by the time a button is clicked.
        connect(b, &QPushButton::clicked, this, [this, m = mode] { store(m); });
        buttons->addWidget(b);
    }
    auto *cancel = new QPushButton(QStringLiteral("C&ancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Creation: title and composer from the first stave, the key, the unit.
    filling_ = true;
    const Tabcexportfields defaults = abcexportdefaults(score_);
    seX->setValue(defaults.tunenumber);
    EdT->setText(toqstring(defaults.title));
    EdC->setText(toqstring(defaults.composer));
    edK->setText(toqstring(defaults.key));
    filling_ = false;
    connect(cbMeter, &QComboBox::currentIndexChanged, this, [this](int index) {
        static const char *const units[5] = {"1/2", "1/4", "1/8", "1/16", "1/32"};
        edMeter->setText(index >= 0 && index < 5 ? QString::fromLatin1(units[index]) : QString());
        buildtext();
    });
    // Set after the handler is connected, so that the change from "no unit" runs it: edMeter gets
    // its text and the first tune text is built. Index 3 stands for "1/16" and index 2 for "1/8";
    // the other units come in only by the user's choice.
    cbMeter->setCurrentIndex(abcunitindex(defaults.unittext) == 5 ? 3 : 2);
    connect(EdT, &QLineEdit::textChanged, this, [this] { buildtext(); });
    connect(EdC, &QLineEdit::textChanged, this, [this] { buildtext(); });
    connect(seX, &QSpinBox::valueChanged, this, [this] { buildtext(); });
    connect(cbwithtempo, &QCheckBox::toggled, this, [this] { buildtext(); });
    // The list of alternatives is worked out again only while the user is typing in the key field.
    // A key set from code rebuilds the text but leaves the list alone, and with filling_ set the
    // handler does nothing.
    connect(edK, &QLineEdit::textChanged, this, [this] {
        if (filling_) return;
        if (edK->hasFocus()) keycheck();
        buildtext();
    });
    // The activated signal comes from a choice by the user, not from keycheck refilling the list.
    // filling_ silences the key field's own handler meanwhile, so the text is built once, by the
    // call at the end. The entry "GHB" puts "HP" into the key field; the others go in as shown.
    connect(cbK, &QComboBox::activated, this, [this](int index) {
        const QString name = cbK->itemText(index);
        filling_ = true;
        edK->setText(name == QStringLiteral("GHB") ? QStringLiteral("HP") : name);
        filling_ = false;
        buildtext();
    });
    resize(640, 560);
}

std::string TfrmExportABC::composer() const { return fromqstring(EdC->text()); }
void TfrmExportABC::setcomposer(const std::string &text) { EdC->setText(toqstring(text)); }
std::string TfrmExportABC::title() const { return fromqstring(EdT->text()); }
void TfrmExportABC::settitle(const std::string &text) { EdT->setText(toqstring(text)); }
int TfrmExportABC::tunenumber() const { return seX->value(); }
void TfrmExportABC::settunenumber(int number) { seX->setValue(number); }
std::string TfrmExportABC::unittext() const { return fromqstring(edMeter->text()); }
// Changes the field alone: edMeter has no handler, so the tune text follows at the next buildtext,
// which reads the unit from this field and not from the combo box.
void TfrmExportABC::setunittext(const std::string &text) { edMeter->setText(toqstring(text)); }

// Parses the typed key as a "K:" line and offers the names that abcmodekeyname gives the same key
// number in modes 0 to 6. The list is emptied before the result is tested, so a key that does not
// parse leaves a disabled, empty list instead of the choices of the key before it. Key number 0
// gets "GHB" as an eighth entry.
void TfrmExportABC::keycheck()
{
    int result = 0;
    std::array<uint8_t, 3> buffer{};
    Tabcreader reader;
    const int key = parseabckey(reader, "K:" + fromqstring(edK->text()), result, buffer);
    cbK->clear();
    if (result != 0) {
        cbK->setEnabled(false);
        return;
    }
    cbK->setEnabled(true);
    for (int mode = 0; mode < 7; ++mode) cbK->addItem(toqstring(abcmodekeyname(key, mode)));
    if (key == 0) cbK->addItem(QStringLiteral("GHB"));
    cbK->setCurrentIndex(0);
}

// The one place where the text is made. It replaces the whole box, so text typed there lasts until
// a field next changes.
void TfrmExportABC::buildtext()
{
    if (filling_) return;
    Tabcexportfields f;
    f.tunenumber = tunenumber();
    f.title = title();
    f.composer = composer();
    f.key = fromqstring(edK->text());
    f.unittext = unittext();
    f.withtempo = cbwithtempo->isChecked();
    setmemolines(memoABC, buildabctext(score_, f));
}

void TfrmExportABC::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // The key handler fills the list only when the field has the focus, so the list for the
    // starting key has to be made here. The text is built again because fields may have been set
    // between creation and showing.
    keycheck();
    buildtext();
}

void TfrmExportABC::store(int mode)
{
    const std::string heading = "ABC export";
    const std::string number = std::to_string(tunenumber());
    // Inserting can replace a tune, so the number is confirmed before the file dialog opens.
    // Number 0 is questioned at every user level, other numbers only at levels up to 3.
    if (mode == 1) {
        std::string question;
        if (tunenumber() == 0) question = "Tune number is set at 0. Do you really want to use this value?";
        else if (userlevel <= 3)
            question = "Tune number is set at " + number + ". Please confirm you want to replace tune " + number;
        if (!question.empty() && showmessagebox(heading, question, mtconfirmation, mbyes | mbno) != mryes) return;
    }
    static const char *const titles[3] = {"Append to ABC file", "Insert into ABC file", "Overwrite ABC file"};
    Tsavedialog d(this, QString::fromLatin1(titles[mode]));
    // Qt's own question about replacing a file would be misleading for appending and inserting,
    // which keep the other tunes. Overwriting asks its own question further down.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    d.setDefaultSuffix(QStringLiteral("abc"));
    d.setNameFilters({QStringLiteral("ABC files (*.abc)"), QStringLiteral("Text files (*.txt)"),
                      QStringLiteral("All files (*)")});
    std::error_code ec;
    // The title is a text of the score; the file names are the system's.
    proposefile(d, abcexportfolder,
                !filename_.empty() && std::filesystem::exists(filename_, ec) ? filename_ : cp1252toutf8(title()));
    if (runabcdialog(d) != QDialog::Accepted) return;
    const std::string path = dialogfile(d);
    if (path.empty()) return;
    filename_ = path;
    labfilename_->setText(platform::filenametext(path));
    // Cuts the path after its last slash and then drops that slash: "/music/a.abc" leaves
    // "/music", while "/a.abc" keeps the lone "/". A path without a slash gives an empty folder,
    // because npos + 1 wraps to 0.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    abcexportfolder = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    int error = 0;
    // Takes error by reference, so it reports the value that the write call sets later. The
    // argument says whether the file was there before the attempt.
    const auto failed = [&](bool existed) { reportwritefailure(heading, path, error, existed); };

    const bool exists = std::filesystem::is_regular_file(path, ec);
    if (exists) {
        std::vector<std::string> book;
        if (mode == 0) {
            const bool read = readabclines(path, book);
            // The tune gets the number after the one lastabctunenumber reports; a book that cannot
            // be read counts as 0, so the tune becomes 1. The explicit rebuild is needed when the
            // spin box already held that number, as it then sends no signal.
            settunenumber((read ? lastabctunenumber(book) : 0) + 1);
            buildtext();
            std::vector<std::string> text = memolines(memoABC);
            // An empty line ends a tune in ABC, so the next tune appended to the file stays apart
            // from this one.
            text.push_back("");
            if (!appendabclines(path, text, &error)) return failed(true);
            char message[600];
            std::snprintf(message, sizeof message, "Tune has been appended to %s as tune %d", path.c_str(),
                          tunenumber());
            showmessagebox(heading, message, mtinformation, mbok);
        } else if (mode == 1) {
            // Unlike appending, inserting writes the whole file back from the lines read here. A
            // failed read therefore has to stop it, or the other tunes would be lost.
            if (!readabclines(path, book)) {
                showmessagebox(heading, "Error opening or reading file", mterror, mbok);
                return;
            }
            // Looks for a tune with the same number and shows its title before it is replaced. The
            // search ends at the first match, so the question comes once; with no match the tune
            // goes in without it.
            for (const std::string &line : indexabctunebook(book)) {
                std::string n, t;
                splittuneline(line, n, t);
                if (n != number) continue;
                if (showmessagebox(heading,
                                   "Tune number " + number + " exists in file \n" + path + " as\n" + t +
                                       "\n\nOK to replace?",
                                   mtwarning, mbyes | mbno) != mryes)
                    return;
                break;
            }
            // The backup lies in the same folder, under the file's name with a prefix, and
            // replaces an earlier backup. It must succeed before the write below, which puts new
            // contents in place of the whole book.
            const std::string backup = abcexportfolder + "/" + loadstr(msgbackupof) + filepart(path);
            std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) {
                showmessagebox(heading, "Could not write the backup " + backup + ": nothing was changed.", mterror,
                               mbok);
                return;
            }
            if (!writeabclines(path, insertabctunelines(book, tunenumber(), memolines(memoABC)), &error))
                return failed(true);
            showmessagebox(heading, "File inserted into " + path, mtconfirmation, mbok);
        } else {
            if (showmessagebox(heading, "Please confirm overwriting of file " + path, mtconfirmation, mbyes | mbno) !=
                mryes)
                return;
            if (!writeabclines(path, memolines(memoABC), &error)) return failed(true);
            showmessagebox(heading, path + " overwritten.", mtinformation, mbok);
        }
        accept();
        return;
    }
    if (mode == 1) {
        showmessagebox(heading, "File " + path + " does not exist. Save aborted.", mterror, mbok);
        return;
    }
    // Appending to a file that does not exist becomes saving a single tune, after a question.
    // Overwriting needs no question here, as there is nothing to replace.
    if (mode == 0 &&
        showmessagebox(heading,
                       "File " + path + " does not exist. Shall I make a new file and save the single tune to that?",
                       mtwarning, mbyes | mbno) != mryes)
        return;
    if (!writeabclines(path, memolines(memoABC), &error)) return failed(false);
    showmessagebox(heading, "Tune saved as file " + path, mtinformation, mbok);
}

} // namespace sv
