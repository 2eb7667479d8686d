// "Object type selection": which kind of object of a mixed selection the
// user wants to inspect or alter; a button per kind that has a properties
// dialog, enabled for the kinds the selection holds.
#pragma once

#include "model/session.h"
#include "services/ui/dialogkit.h"

#include <cstdint>

class QPushButton;

namespace sv {

struct Tscore;

class Ttypeselect : public TKitDialog {
    Q_OBJECT
public:
    Ttypeselect(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    // The kind chosen; Nothing (8) until a type button is pressed.
    uint8_t chosenkind;

    QPushButton *ButNotes, *ButAccids, *ButClefs, *ButKeysigs, *ButLines, *ButHairpins, *ButCurves, *ButText,
        *butTempo, *bbExplain, *bbabort;

    // Each type button enabled when the selection holds its kinds.
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Tscore &score_;
    const Tsession &session_;
};

// Asks for a kind of the current selection: the chosen kind, 8 (Nothing)
// when cancelled.
uint8_t askobjecttype(const Tscore &score, const Tsession &session, QWidget *parent);

} // namespace sv
