// "Clef Attributes": type, size and octave mark of the selected clefs,
// "No change" where they differ.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

#include <cstdint>

namespace sv {

class TRadioGroup;

class Tclefattr : public TAttributeDialog {
    Q_OBJECT
public:
    Tclefattr(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    TRadioGroup *rgTYpe = nullptr, *rgSize = nullptr, *rgOct = nullptr;
    QPushButton *bbCancel = nullptr, *bbOK = nullptr;

    // 0-3 treble to tenor, 5 and 6 the neutral clefs, 4 No change.
    int clefkind() const;
    void setclefkind(int kind);
    // 0 normal, 1 small, 6 No change.
    int clefsize() const;
    void setclefsize(int size);
    // 0 none, 1 down, 2 up, 3 No change.
    int octavemark() const;
    void setoctavemark(int mark);

    // Fills the groups from the selection; runs once, when first shown.
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void filltypeitems();
    bool activated_ = false;
};

// The octave mark of a clef: 2 above, else 1 below, else 0.
int octavemarkcode(const Tclefdata &c);

} // namespace sv
