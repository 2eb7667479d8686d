// "Hairpin Attributes": line thickness and end volume of the selected
// hairpins.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

namespace sv {

inline constexpr int hairpinthicknessnochange = 127;
inline constexpr int endvolumenochange = 126;
// The end volume that follows the next dynamic mark.
inline constexpr int endvolumenext = 127;

class THairattrdlg : public TAttributeDialog {
    Q_OBJECT
public:
    THairattrdlg(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    TRadioGroup *rgthick = nullptr, *rgEndVol = nullptr;
    QPushButton *bbOK = nullptr, *bbAbort = nullptr;

    // 0..5; 127 No change.
    int linethickness() const;
    void setlinethickness(int t);
    // 127 Next, -4..3 ppp..fff; 126 No change. Other codes leave the group.
    int endvolume() const;
    void setendvolume(int code);

    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool activated_ = false;
};

} // namespace sv
