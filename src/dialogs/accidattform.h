// "Accidental Attributes": type, size and courtesy brackets of the selected
// accidental objects, with quarter-tone types when the score uses them.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

namespace sv {

class TRadioGroup;

class Taccidattform : public TAttributeDialog {
    Q_OBJECT
public:
    Taccidattform(const Tscore &score, const Tsession &session, bool quartertones, QWidget *parent = nullptr);

    TRadioGroup *rgType = nullptr, *rgSize = nullptr, *rgcourtesy = nullptr;
    QPushButton *bbCancel = nullptr, *bbOK = nullptr;

    // -4..4; 127 No change.
    int accidentalkind() const;
    void setaccidentalkind(int kind);
    // 0 normal, 1 small; 6 No change.
    int accidentalsize() const;
    void setaccidentalsize(int size);
    // Tri-state: 0 plain, 1 bracketed, 2 No change.
    uint8_t courtesychoice() const;
    void setcourtesychoice(uint8_t choice);

    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool activated_ = false;
};

} // namespace sv
