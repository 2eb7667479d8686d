// "Text Information": what a text object holds and how it is drawn, filled
// by the command that shows it.
#pragma once

#include "dialogs/attributedialog.h"

#include <cstdint>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace sv {

class TTextinfo : public TAttributeDialog {
    Q_OBJECT
public:
    explicit TTextinfo(QWidget *parent = nullptr);

    void settext(const std::string &text);
    void setobjectcount(int32_t n);
    void setfontname(const std::string &name);
    void setfontsize(int32_t points);
    void setattributes(const std::string &text);
    // The names of the text type and of the alignment code (0 left, 1
    // centre, 2 right, 3 no change, 4 nothing).
    void setfunction(uint8_t texttype);
    void setalignment(uint8_t code);

    QPlainTextEdit *atext = nullptr;
    QLabel *aobjectcount = nullptr, *afontname = nullptr, *fontsize = nullptr, *aattributes = nullptr,
           *afunction = nullptr, *align = nullptr;
    QPushButton *ok = nullptr;
};

} // namespace sv
