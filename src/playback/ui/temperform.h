// The temperament the play window sounds the score in.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>

class QButtonGroup;

namespace sv {

class TTemperForm : public TKitDialog {
    Q_OBJECT
public:
    explicit TTemperForm(QWidget *parent = nullptr);
    void set(uint8_t code);
    uint8_t get() const;

    QButtonGroup *rgTemper = nullptr;
};

} // namespace sv
