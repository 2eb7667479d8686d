// The ABC export window: the score as an ABC tune, stored into a tune book.
#pragma once


#include "services/ui/dialogkit.h"

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QCheckBox;

namespace sv {

struct Tscore;

class TfrmExportABC : public TKitDialog {
    Q_OBJECT
public:
    explicit TfrmExportABC(const Tscore &score, QWidget *parent = nullptr);

    std::string composer() const;
    void setcomposer(const std::string &text);
    std::string title() const;
    void settitle(const std::string &text);
    int tunenumber() const;
    void settunenumber(int number);
    std::string unittext() const;
    void setunittext(const std::string &text);
    std::string filename() const { return filename_; }

    void buildtext();
    void keycheck();
    // Mode 0 append, 1 insert, 2 overwrite.
    void store(int mode);

    QSpinBox *seX = nullptr;
    QLineEdit *EdT = nullptr, *EdC = nullptr, *edK = nullptr, *edMeter = nullptr;
    QComboBox *cbK = nullptr, *cbMeter = nullptr;
    QCheckBox *cbwithtempo = nullptr;
    QPlainTextEdit *memoABC = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Tscore &score_;
    QLabel *labfilename_ = nullptr;
    std::string filename_;
    bool filling_ = false;
};

// The folder of the last file chosen in the export window this run.
extern std::string abcexportfolder;

} // namespace sv
