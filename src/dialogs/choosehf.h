// "Headers and Footers": whether the header or the footer is defined next;
// only one with a margin of at least 0.1 inch can be chosen.
#pragma once

#include "model/common.h"
#include "services/ui/dialogkit.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace sv {

class TchooseHF : public TKitDialog {
    Q_OBJECT
public:
    explicit TchooseHF(const Tpagesetup &setup, int units, QWidget *parent = nullptr);

    bool headerchosen() const;
    bool footerchosen() const;

    QLabel *labHeadersize = nullptr, *labFootersize = nullptr;
    QRadioButton *rbHeader = nullptr, *rbFooter = nullptr;
    QPushButton *bbOK = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Tpagesetup setup_;
};

} // namespace sv
