// "Text Attributes and font": the texts of the selected text objects, one
// line each, their four flags, function and alignment, and optionally a
// font for all of them. The window writes the answers back.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"
#include "services/scorefont.h"

#include <QFont>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;

namespace sv {

struct Tscore;

inline constexpr uint8_t textfunctionnochange = 12;
inline constexpr uint8_t alignmentnochange = 3;

class TTextAttDialog : public TAttributeDialog {
    Q_OBJECT
public:
    TTextAttDialog(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    TRadioGroup *rgTranspose = nullptr, *rgImmobile = nullptr, *rgboxed = nullptr, *rgGlobal = nullptr;
    QListWidget *lbtype = nullptr, *lbalign = nullptr;
    QCheckBox *cbMakefontchange = nullptr;
    QPushButton *bbAnyFont = nullptr, *bbFavourite = nullptr, *bbOK = nullptr, *bbCancel = nullptr;

    uint8_t transposablechoice() const;
    void settransposablechoice(uint8_t v);
    uint8_t immobilechoice() const;
    void setimmobilechoice(uint8_t v);
    uint8_t boxedchoice() const;
    void setboxedchoice(uint8_t v);
    uint8_t globalchoice() const;
    void setglobalchoice(uint8_t v);
    uint8_t textfunction() const;
    void settextfunction(uint8_t code);
    uint8_t alignment() const;
    void setalignment(uint8_t code);
    // Line i for selection entry i + 1; missing lines are empty.
    std::vector<std::string> textlines() const;
    bool alterfont() const;
    std::string fontname() const;
    int32_t fontsize() const;
    uint8_t fontstyle() const;
    uint8_t fontcharset() const { return charset_; }

    // The font dialog and the favourite-font chooser; replaceable by tests.
    // False when cancelled.
    std::function<bool(QFont &)> choosefont;
    // The chosen slot 1..16 (0 none) when the chooser ended with OK.
    std::function<bool(int &)> choosefavourite;

    void bbAnyFontClick();
    void bbFavouriteClick();

private:
    // The selection's flags, function, alignment and texts.
    void fillfromselection();
    Tscorefont startfont_;
    uint8_t charset_ = 1;
};

} // namespace sv
