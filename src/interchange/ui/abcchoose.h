// The tune chooser of the ABC import: one line per titled tune of a book.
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

class TABCchoose : public TKitDialog {
    Q_OBJECT
public:
    explicit TABCchoose(QWidget *parent = nullptr);
    // Fills the list from the tune book, whatever its line ends. False when
    // the file cannot be read.
    bool listtunes(const std::string &path);
    int count() const;
    // The chosen line's tune number and title; empty number when none.
    std::string tunenumber() const;
    std::string tunetitle() const;

    QListWidget *list = nullptr;

private:
    void okclick();
};

} // namespace sv
