// "Instrument List": one of the built-in instruments chosen from a tree of
// families or from the recently used ones, with its range to hear.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>
#include <string>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sv {

class Tinstrumlistform : public TKitDialog {
    Q_OBJECT
public:
    explicit Tinstrumlistform(QWidget *parent = nullptr);

    int chosen() const { return chosen_; }
    void choose(int id);
    // The text of the tree node carrying the identifier; empty when none.
    std::string instrname(int id) const;

    // The dialog's copy of the recent identifiers, most recent first.
    std::array<uint16_t, 12> recent{};

    QTreeWidget *tvinstrums = nullptr;
    QListWidget *lbrecent = nullptr;
    QPushButton *bbPlay = nullptr, *butclear = nullptr, *butundefined = nullptr;
    QPushButton *bitbutOK = nullptr, *bitbutCancel = nullptr, *BitbutExplain = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void formactivate();
    void okclick();
    void play();
    QTreeWidgetItem *nodeof(int id) const;

    int chosen_ = 0;
    bool activated_ = false;
};

// Place of the identifier in the recent list, -1 when absent.
int recentindex(const std::array<uint16_t, 12> &list, uint16_t id);
// Removes entry i; the later ones move up and the last becomes 0.
void recentremove(std::array<uint16_t, 12> &list, int i);
// Puts the identifier first; the twelfth entry drops out.
void recentinsert(std::array<uint16_t, 12> &list, uint16_t id);

} // namespace sv
