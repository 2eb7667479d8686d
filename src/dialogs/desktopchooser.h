// "Desktop background": steps through the background patterns that come
// with the program, each tiled over a large preview; OK chooses one for the
// score window, "Windows" makes it the desktop's wallpaper.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace sv {

// Sets the desktop wallpaper to the picture file; replaced by tests.
extern std::function<void(const std::string &file)> setdesktopwallpaper;

class Tformdesktop : public TKitDialog {
    Q_OBJECT
public:
    // The list is the caller's and must outlive the chooser.
    Tformdesktop(const std::vector<std::string> &files, QWidget *parent = nullptr);

    const std::vector<std::string> &files;
    int32_t current = 0;

    // The caption names the pattern; the preview is filled with it.
    void showchoice();
    // One step, wrapping at both ends.
    void step(int32_t delta);
    // Asks, then hands the pattern to the desktop.
    void bbwinClick();

    QLabel *preview = nullptr;
    QPushButton *bbprev = nullptr, *bbnext = nullptr, *bbwin = nullptr, *cancel = nullptr, *ok = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// Shows the chooser over files at index; on OK true with the chosen index.
bool choosedesktopbackground(const std::vector<std::string> &files, int &index);

} // namespace sv
