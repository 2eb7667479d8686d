// The about box (product, version, build, the machine's system and memory)
// and the window explaining the four user levels.
#pragma once

#include "services/ui/dialogkit.h"

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace sv {

// The version texts the frame fills at start-up.
struct Taboutversions {
    std::string versionlabel;
    std::string internalversiontext;
    std::string engineversiontext;
    std::string learnedfiletext;
};

// "#,###.# MB" of a byte count.
std::string megabytestext(uint64_t bytes);

class TAboutBox : public TKitDialog {
public:
    // page 0: Program, 1: System.
    TAboutBox(const Taboutversions &versions, int page = 0, QWidget *parent = nullptr);

    void aboutImageClick();
    void versionlabelClick();
    void bbExplainClick();
    // The System page's figures, read at every activation.
    void FormActivate();

    QTabWidget *PageControl1;
    QLabel *aboutImage, *versionlabel, *labwindows, *labtotal, *labavailable;
    QLabel *smalllogo; // the Program page's own, at its top right
    QPlainTextEdit *memo;
    QPushButton *bbOK, *bbExplain;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TUserExplainform : public TKitDialog {
public:
    explicit TUserExplainform(QWidget *parent = nullptr);
    QTextBrowser *richedit;
    QPushButton *bbOK;
};

} // namespace sv
