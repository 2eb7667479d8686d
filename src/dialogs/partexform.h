// "Part Extraction Wizard": checks the score, takes the choices for each
// stave of the first system and the folder, then extracts the parts.
#pragma once

#include "interchange/partextraction.h"
#include "services/ui/dialogkit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace sv {

struct Tdocument;
struct Tscore;
class TShellTree;

// The folder last chosen for parts since the program started.
extern std::string partsfolder;

class TPartExForm : public TKitDialog {
    Q_OBJECT
public:
    enum Tpage { pgintro, pgcheck, pgparts, pgfolder, pgprogress, pgfinished };

    // Works on score, the window's.
    // The session is the window's: its mode is what the window goes back to
    // after showing each part's save.
    TPartExForm(Tdocument &doc, const Tsession &session, QWidget *parent = nullptr);
    ~TPartExForm() override;

    QStackedWidget *pages = nullptr;
    QLabel *labheading = nullptr, *labsubheading = nullptr;
    QPushButton *bbBack = nullptr, *bbNext = nullptr, *bbCancel = nullptr, *bbExplain = nullptr;
    // Introduction and closing.
    QPlainTextEdit *memointro = nullptr, *memoclosing = nullptr;
    QPushButton *bbClose = nullptr;
    // Checks.
    QPushButton *bbBarcheck = nullptr, *bbNamecheck = nullptr, *bbPrintreports = nullptr;
    QPlainTextEdit *memobarreport = nullptr, *memonamereport = nullptr;
    // Staves of system 1.
    QLabel *labstave = nullptr, *labname = nullptr, *labbraced = nullptr, *labbarline = nullptr, *labtwoparts = nullptr;
    QPushButton *bbPrevious = nullptr, *bbNextstave = nullptr, *bbRename = nullptr;
    QRadioButton *rbonefile = nullptr, *rbtwofiles = nullptr;
    QCheckBox *cbtogether = nullptr, *cbskip = nullptr;
    QPlainTextEdit *memosummary = nullptr;
    // Folder.
    QLabel *labfolder = nullptr, *labdiskfree = nullptr;
    TShellTree *tree = nullptr;
    QPushButton *bbCreatefolder = nullptr;
    QSpinBox *seSeparation = nullptr;
    // Progress.
    QPushButton *bbStart = nullptr, *bbFinished = nullptr;
    QPlainTextEdit *memoprogress = nullptr;
    QProgressBar *gauge = nullptr;

    void showstave(int n);
    void stepstave(int delta);
    void refreshsummary();
    void gotopage(int delta);
    void progress(const std::string &text, int32_t done, int32_t total);
    void showdiskfree();
    std::string folder() const;
    void setfolder(const std::string &folder);
    int32_t separation() const;
    void setseparation(int32_t value);
    uint8_t twoparts(int s) const { return choices_.twoparts[size_t(s)]; }
    void settwoparts(int s, uint8_t choice);
    bool together(int s) const { return choices_.together[size_t(s)]; }
    void settogether(int s, bool flag);
    bool skip(int s) const { return choices_.skip[size_t(s)]; }
    void setskip(int s, bool flag);
    int stavesinfirstsystem() const { return count_; }
    int shownstave() const { return shown_; }
    void warnlargersystem();

    void bbBarcheckClick();
    void bbNamecheckClick();
    void bbPrintreportsClick();
    void bbRenameClick();
    void bbCreatefolderClick();
    void bbStartClick();
    // The run of the engine with the wizard's choices.
    bool extractparts();
    // Once closed: the user renamed staves or changed a two-parts choice,
    // which the score keeps; nothing else of it has changed.
    bool changedscore = false;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormActivate();
    void pagechanged();
    void colourbox(QCheckBox *box);
    std::vector<std::string> memolines(QPlainTextEdit *memo) const;
    void enableprint();

    // The document the wizard was handed, whose score keeps only what the
    // user asked of it, and the copy the checks and the extraction work on.
    const Tdocument &doc_;
    Tscore &open_;
    const Tsession &window_;
    std::unique_ptr<Tscore> work_;
    Tscore &score_;
    // Staves the user renamed, by number.
    std::map<uint16_t, std::string> renamed_;
    Tpartchoices choices_;
    int count_ = 0;
    int shown_ = 1;
    int namecheck_ = -10;
    bool warned_ = false;
    bool activated_ = false;
};

} // namespace sv
