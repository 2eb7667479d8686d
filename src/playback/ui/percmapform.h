// The Percussion Map dialog: a General MIDI percussion sound chosen from a
// tree of drum families or from the twelve sounds chosen last.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>
#include <functional>

class QListWidget;
class QPushButton;
class QTreeWidget;

namespace sv {

class TPercmapform : public TKitDialog {
    Q_OBJECT
public:
    explicit TPercmapform(QWidget *parent = nullptr);

    void selectsound(uint8_t note);
    uint8_t chosensound() const { return chosen_; }

    // Sounds the chosen note (the active score window's percussion sound).
    static std::function<void(uint8_t note)> hear;

    QTreeWidget *tvinstrums = nullptr;
    QListWidget *lbrecent = nullptr;
    QPushButton *bbPlay = nullptr, *bbclear = nullptr, *bbundefined = nullptr, *bbOK = nullptr,
                *bbCancel = nullptr;

    void FormActivate();
    void FormDeactivate();
    void tvinstrumsClick();
    void bbundefinedClick();
    void lbrecentClick();
    void bbPlayClick();
    void bbclearClick();
    void bbOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    uint8_t chosen_ = 0;
    std::array<uint8_t, 12> recent_{};
};

} // namespace sv
