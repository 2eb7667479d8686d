// "Page Numbering": whether pages are numbered, where, from which number,
// in which style and font style.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace sv {

class TRadioGroup;

class TFormPageNum : public TKitDialog {
    Q_OBJECT
public:
    // The style items show the given page of a score of pagecount pages.
    TFormPageNum(int page, int pagecount, QWidget *parent = nullptr);

    bool numberingon() const;
    void setnumberingon(bool on);
    // Position codes: row x 3 + column (row 0 top; column 0 left).
    int pnposition() const;
    void setpnposition(int code);
    int firstpagenumber() const;
    void setfirstpagenumber(int n);
    bool onfirstpage() const;
    void setonfirstpage(bool on);
    bool alternatelocation() const;
    void setalternatelocation(bool on);
    int numberstyle() const;
    void setnumberstyle(int style);
    // Bit 0 bold, bit 1 italic.
    int fontstyle() const;
    void setfontstyle(int bits);

    TRadioGroup *rgOnoff = nullptr, *rgLocation = nullptr, *rgPosition = nullptr, *rgStyle = nullptr;
    QSpinBox *seFirst = nullptr;
    QLabel *labFirst = nullptr;
    QCheckBox *cbFirstpage = nullptr, *cbBold = nullptr, *cbItalic = nullptr;
    QPushButton *bbOK = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;

private:
    void enableoptions();
    void stylefont();
};

} // namespace sv
