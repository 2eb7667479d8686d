// "Check bar lengths": the extent of the check and how keyboard staves are
// grouped.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace sv {

struct Tscore;

class Tformcheckbars : public TKitDialog {
    Q_OBJECT
public:
    explicit Tformcheckbars(Tscore &score, QWidget *parent = nullptr, uint16_t shownpage = 1);

    QGroupBox *rgExtent = nullptr, *rgparttype = nullptr;
    QRadioButton *rbpage = nullptr, *rbwhole = nullptr, *rbseparate = nullptr, *rbbraced = nullptr;
    QPushButton *bbCheck = nullptr, *bbCancel = nullptr, *bbExplain = nullptr;

    // 0 this page, 1 whole score.
    int extent() const;
    void setextent(int item);
    bool separateparts() const;
    void setbracedgrouping(bool flag);
    void setgroupingfromrange(uint16_t first, uint16_t last);

private:
    void extentclick();
    void checkclick();
    Tscore &score_;
    uint16_t shownpage_;
};

} // namespace sv
