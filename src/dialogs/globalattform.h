// "General attributes": global, invisible, replicatable, immobile and
// indelible, each set, cleared or left for every selected object.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

#include <cstdint>

namespace sv {

class TRadioGroup;

class TGlobalAttForm : public TAttributeDialog {
    Q_OBJECT
public:
    TGlobalAttForm(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    TRadioGroup *rgGlobal = nullptr, *rgInvisible = nullptr, *rgReplicatable = nullptr, *rgImmobile = nullptr,
                *rgUnerasable = nullptr;
    QPushButton *bbCancel = nullptr, *bbOK = nullptr;

    // 1 set ("Yes"), 0 clear ("No" or nothing chosen), 2 leave.
    uint8_t globalchoice() const;
    uint8_t invisiblechoice() const;
    uint8_t replicatablechoice() const;
    uint8_t immobilechoice() const;
    uint8_t indeliblechoice() const;

private:
    // Yes or No when every selected object agrees on the bit, else No change.
    void fillgroup(TRadioGroup *g, uint8_t bit);
};

} // namespace sv
