// The chooser of a sound: a General MIDI instrument by family, "Silence",
// a favourite, or one of the user's sound-overlay groups.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace sv {

struct Tscore;

class TInstrumentForm : public TKitDialog {
    Q_OBJECT
public:
    // The groups shown and edited are the score's; a group is heard from
    // the clef of the cursor stave.
    TInstrumentForm(Tscore &score, uint16_t cursorstave, QWidget *parent = nullptr);
    static constexpr int abortresult = 3;

    void setinstrument(uint8_t number) { choseninstrument = number; }
    uint8_t choseninstrument = 0;
    // The program-wide favourites, filled in by the caller before showing
    // and read back after closing (numbers, 0 unused).
    std::array<uint32_t, 20> favourites{};

    // What the play button sounds on the pages of instruments; the frame
    // points it at the active score window.
    static std::function<void(uint8_t program)> scaleplayer;
    // Runs the overlay editor; tests answer it.
    static std::function<int(QDialog &)> overlayrunner;

    void familyclick(int list, int item);
    void favouriteclick(int item);
    void groupclick(int item);
    void noneclick();
    void play();
    void newgroup();
    void editgroup();
    // Refills the favourites list from `favourites`.
    void fillfavourites();
    void fillgroups();

    QTabWidget *pagecontrol = nullptr;
    std::array<QListWidget *, 16> families{};
    QListWidget *lbFavourites = nullptr, *lbGroups = nullptr;
    QLineEdit *edInstrument = nullptr, *edChosenGroupNum = nullptr;
    QPlainTextEdit *memoGroupInfo = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void favouritetotop(const QString &name);
    void clearfamilies(int except);
    void showgroup();
    Tscore &score_;
    uint16_t cursorstave_;
    std::vector<int> groupnumbers_;
};

} // namespace sv
