// "Tremulo Beams": how many tremolo beams join two notes.
#pragma once

#include "dialogs/attributedialog.h"

namespace sv {

class TRadioGroup;

class TTremulobeams : public TAttributeDialog {
    Q_OBJECT
public:
    explicit TTremulobeams(QWidget *parent = nullptr);

    TRadioGroup *rgcount = nullptr;
    QPushButton *bbAbort = nullptr, *bbOK = nullptr;

    // 0 none, 1 quaver to 4 hemidemisemiquaver beams.
    int beamcount() const;
    void setbeamcount(int n);

    // American names for the counts.
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace sv
