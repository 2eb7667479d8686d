// The question before an unsaved score is closed: save it (Yes), close
// without saving (No), or keep it open (Don't close).
#pragma once

#include "services/ui/dialogkit.h"

class QLabel;
class QPushButton;

namespace sv {

class TCloseDlg : public TKitDialog {
    Q_OBJECT
public:
    // The modal result of No; Yes ends with 1 (accepted), Don't close with 0 (rejected).
    static constexpr int closewithoutsaving = 900;

    explicit TCloseDlg(QWidget *parent = nullptr);

    QLabel *heading = nullptr, *text = nullptr;
    QPushButton *yes = nullptr, *no = nullptr, *dontclose = nullptr;
};

} // namespace sv
