// "Swung Duplets": the share of a duplet's time its first note takes, and
// the range the swing applies to.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace sv {

class TRadioGroup;

class TFormSwung : public TKitDialog {
    Q_OBJECT
public:
    explicit TFormSwung(QWidget *parent = nullptr);

    // The ticked ratio's value; for "Other" the number typed (50 without digits).
    int swingratio() const;
    // Ticks the matching ratio (else "Other") and writes value% into both
    // boxes; nothing when the value is the one shown last.
    void setswingratio(int value);
    int range() const;
    void setrange(int index);
    // Only "This duplet" is left to choose.
    void thisdupletonly();

    TRadioGroup *rgRange = nullptr;
    QGroupBox *gbratio = nullptr;
    QRadioButton *rbtime1 = nullptr, *rbtime2 = nullptr, *rbTime3 = nullptr, *rbtime4 = nullptr, *rbreset = nullptr,
                 *rbOther = nullptr;
    QLabel *labother = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLineEdit *edother = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr, *bbExplain = nullptr;

private:
    void typed(const QString &text);
    std::array<QRadioButton *, 6> ratiobuttons() const;
    int shown_ = -1;
    bool writing_ = false;
};

// The number a ratio box holds: its text without carriage returns and '%'
// signs, 50 when that is not a number; digitsonly tells whether the text
// held nothing but digits and '%'.
int swingboxnumber(const QString &text, bool &digitsonly);

} // namespace sv
