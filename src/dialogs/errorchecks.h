// "Error checks": which layout errors to look for and over which range;
// and "Possible problems", the resident window laid out to list them.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace sv {

class TformErrors : public TKitDialog {
    Q_OBJECT
public:
    explicit TformErrors(QWidget *parent = nullptr);

    QGroupBox *gbErrors = nullptr, *rgRange = nullptr;
    QLabel *labnote = nullptr;
    QCheckBox *cbbadattach = nullptr, *cboverlap = nullptr, *cb3 = nullptr, *cb4 = nullptr;
    QRadioButton *rbrange[4] = {};
    QPushButton *bbOK = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;

    // Bit i from box i: 0 objects attached to wrong staves, 1 staves too close.
    uint8_t errorchecks() const;
    void seterrorchecks(uint8_t bits);
    // 0 this stave, 1 this system, 2 this page, 3 whole score.
    int range() const;
    void setrange(int item);
};

class TErrorlistForm : public TKitDialog {
    Q_OBJECT
public:
    explicit TErrorlistForm(QWidget *parent = nullptr);

    QLabel *laberrorcount = nullptr, *labinstruction = nullptr, *labfoot = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *bbShow = nullptr, *bbPrint = nullptr, *bbExplain = nullptr, *bbClose = nullptr;
};

// The single possible-problems window, made on first use.
TErrorlistForm *errorlistform();

} // namespace sv
