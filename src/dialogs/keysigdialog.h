// "Key Signature": flats or sharps and their number, with cancelling
// naturals. Selected keys that differ leave both groups unchosen, and OK is
// refused until the number says which way.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

class QCheckBox;
class QLineEdit;

namespace sv {

class TRadioGroup;

class TKeysigDialog : public TAttributeDialog {
    Q_OBJECT
public:
    TKeysigDialog(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    TRadioGroup *rgtype = nullptr, *rgnumber = nullptr;
    QCheckBox *cbnats = nullptr;
    QLineEdit *edKey = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr;

    // Flats negative, sharps positive; 0 when no type is chosen.
    int keysignature() const;
    void setkeysignature(int key);
    // False while no number is chosen, or a number other than 0 has no type.
    bool isvalid() const;
    bool cancelnaturals() const;
    void setcancelnaturals(bool on);

    void FormActivate();
    // A refused OK shows why and keeps the dialog open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showkeyname();
    bool activated_ = false;
};

// "C major/A minor" and the others, for -7..7.
QString keyname(int key);

} // namespace sv
