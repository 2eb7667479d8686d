// "Text Information": what a text object holds and how it is drawn, filled
// by the command that shows it.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sv {

class TTextinfo : public TKitDialog {
    Q_OBJECT
public:
    explicit TTextinfo(QWidget *parent = nullptr);

    void settext(const std::string &text);
    void setobjectcount(int32_t n);
    void setfontname(const std::string &name);
    void setfontsize(int32_t points);
    void setattributes(const std::string &text);
    void setfunction(uint8_t texttype);
    void setalignment(const std::string &name);

    QPlainTextEdit *memotext = nullptr;
    QLineEdit *edobjects = nullptr, *edfont = nullptr, *edsize = nullptr, *edattributes = nullptr,
              *edfunction = nullptr, *edalignment = nullptr;
    QPushButton *ok = nullptr;
};

} // namespace sv
