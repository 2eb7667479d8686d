// "Layout Change": what becomes of the staves and the music when the width
// of the plate changes: abandon, change the plate only, extend or reduce the
// staves with or without the music, or reflow.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace sv {

class TLayoutchange : public TKitDialog {
    Q_OBJECT
public:
    explicit TLayoutchange(QWidget *parent = nullptr);

    // Widths in page pixels; need is the right edge of the rightmost object.
    void showlayoutchange(int32_t oldwidth, int32_t need, int32_t newwidth);
    void setchosenaction(int code);
    // 0 abandon .. 4 reflow; -1 when nothing is selected.
    int chosenaction() const;
    bool grows() const { return grows_; }

    QPlainTextEdit *Memo1 = nullptr;
    std::array<QRadioButton *, 5> choices{};
    // The layout before and after the choice: for a growing plate the
    // pictures read from the first to the second, for a shrinking one back.
    QLabel *Image0 = nullptr, *Image1 = nullptr;
    QPushButton *bbOK = nullptr, *bbCancel = nullptr, *bbExplain = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showpictures(int choice);

    bool grows_ = false;
    bool fits_ = true;
};

} // namespace sv
