// "Set Stave Size": the stave size of a new score, one of the standard
// sizes or one typed in inches or millimetres (a fraction a/b is accepted).
#pragma once

#include "services/ui/dialogkit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace sv {

class TRadioGroup;

class Tstavesizedlg : public TKitDialog {
    Q_OBJECT
public:
    explicit Tstavesizedlg(QWidget *parent = nullptr);

    void setunits(int units);
    int units() const;
    void setstavesize(double inches);
    // Reads the box; 0 when it does not read.
    double stavesize();
    // Selects the first standard size within 0.001 inch of the box's size.
    void selectmatching();

    TRadioGroup *rgSizes = nullptr;
    TRadioGroup *rgUnits = nullptr;
    QLineEdit *edSize = nullptr;
    QLabel *labSize = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr, *bbExplain = nullptr;
    QTimer *typingtimer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool readboxsize(double &inches) const;

    double size_ = 0;
    bool writing_ = false;
    // The box shows size_ as the dialog wrote it, rounded to its unit.
    bool showsgiven_ = false;
};

// Asks for the stave size of a new score in the user's unit; true with the
// size after OK.
bool runstavesizedialog(double &size, QWidget *parent = nullptr);

} // namespace sv
