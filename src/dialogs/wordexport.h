// The options of the word-processor export (pages and file name) and the
// window of internal sizes and screen metrics for the programmer.
#pragma once

#include "services/ui/dialogkit.h"

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace sv {

class TformWordExport : public TKitDialog {
    Q_OBJECT
public:
    explicit TformWordExport(QWidget *parent = nullptr);

    // Shows the count; both page boxes run 1..count, first 1 and last count.
    void setpagecount(int count);
    int firstpage() const;
    int lastpage() const;
    std::string filename() const;
    // Writes the name; the overwrite warning shows exactly when it exists.
    void setfilename(const std::string &name);
    // Where the document goes: the name is looked for there.
    void setfolder(const std::string &folder);

    QLabel *labnump = nullptr;
    QLineEdit *edfilename = nullptr;
    QGroupBox *pagerange = nullptr;
    QSpinBox *sestart = nullptr, *seend = nullptr;
    QPlainTextEdit *memoWarn = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString folder_;
};

// What the programmer information shows besides the fixed sizes.
struct Tprogrammerfacts {
    std::string versionname;
    std::array<uint16_t, 4> version{};
    int fileformat = 0;
    int screenppi = 96;
    QSize screen, main, mainclient;
    int colourbits = 24;
    int backupms = 0;
};

// The lines of the memo; an empty string is a blank line.
std::vector<std::string> programmerinformation(const Tprogrammerfacts &facts);

class Tprogrammerinfoform : public TKitDialog {
    Q_OBJECT
public:
    explicit Tprogrammerinfoform(const Tprogrammerfacts &facts, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    QGroupBox *samplegroup = nullptr;
    QPushButton *abort = nullptr;
    // Escape answers as "&Abort" does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace sv
