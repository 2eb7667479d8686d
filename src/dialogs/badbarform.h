// "Possible problem bars": the resident list of the bars the bar-length
// check found, from which the score window is moved to a chosen bar.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sv {

struct Tdocument;

class Tbadbarform : public TKitDialog {
    Q_OBJECT
public:
    explicit Tbadbarform(QWidget *parent = nullptr);

    QFrame *Panprob = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *lab = nullptr, *laberrorstring = nullptr, *labAborted = nullptr;
    QPlainTextEdit *memobarlist = nullptr;
    QPushButton *bbshow = nullptr, *bbPrint = nullptr, *bbcancel = nullptr, *bbExplain = nullptr;

    void showaborted(bool flag);
    void setcaptionline(const std::string &text);
    void setfootline(const std::string &text);
    void seterrorcount(const std::string &text);

    // The chosen problem; -1 and -1 for none.
    int32_t chosenstave = -1, chosenbar = -1;
    // Moves the score window to a problem bar (stave, bar number).
    std::function<void(uint16_t, int32_t)> showbar;
    // The list lines as built from the problem list.
    std::vector<std::string> lines() const { return lines_; }

    // The list from the problem list, each with its page in the document's
    // score; the window fills it before showing it. The printed list names
    // the document's file as it was then.
    void FormShow(const Tdocument &doc);
    void selectline();
    void bbshowClick();
    void bbPrintClick();
    void bbcancelClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<std::string> lines_;
    std::string path_;
};

// The single list window, made on first use.
Tbadbarform *badbarform();
// The index of the chosen entry, for the score window; 0 for none.
extern int32_t chosenproblem;

} // namespace sv
