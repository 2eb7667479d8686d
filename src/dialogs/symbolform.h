// "Select Symbol": the palette of music symbols the symbol tool places. It
// lives for the whole run, is shown modally each time the tool starts and
// gives the chosen symbol back in chosen().
#pragma once

#include "services/ui/dialogkit.h"

#include <QLabel>
#include <QPalette>
#include <QRect>

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace sv {

// A symbol's cell in the palette picture, empty for symbols not shown.
struct Timageinfo {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width = 43;
    std::string text;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The palette's symbols in display order.
const std::vector<uint8_t> &paletteorder();
// The hint text of a symbol.
std::string symbolname(uint8_t symbol);

class TSymbolForm;

// The picture of the cells; a release over it chooses.
class TSymbolImage : public QLabel {
    Q_OBJECT
public:
    explicit TSymbolImage(TSymbolForm *form);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    TSymbolForm *form_;
};

class TSymbolForm : public TKitDialog {
    Q_OBJECT
public:
    explicit TSymbolForm(QWidget *parent = nullptr);

    QScrollArea *scrollbox = nullptr;
    TSymbolImage *symbolimage = nullptr;
    QCheckBox *cbMany = nullptr, *cbhints = nullptr;
    QLabel *labhint = nullptr;
    QPushButton *bbExplain = nullptr, *bbAbort = nullptr;

    std::array<Timageinfo, 256> cells;
    std::vector<uint8_t> order;
    std::bitset<256> paletteset;
    int cellwidth = 43, cellheight = 64, columns = 1;

    bool morethanone() const;
    void setmorethanone(bool on);
    // The name of the symbol under a point of the picture, and the grid
    // cell the hint belongs to.
    std::string symbolhint(QPoint p, QRect &cell) const;
    void buildpalette();
    // The first symbol, by number, whose cell holds the point; 0 for none.
    uint8_t symbolat(QPoint p) const;
    // A release over the picture: chooses and closes, or only clears a
    // pending Explain.
    void choose(QPoint p, bool ctrl);
    // The symbol last chosen; the window takes it after OK.
    uint8_t chosen() const { return chosen_; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    uint8_t chosen_ = 0;
    void placehint();
    bool explainclicked_ = false;
    // The program's hint colours while the palette shows its own.
    std::optional<QPalette> savedhints_;
};

// The program's one palette; made at start-up by the frame (or on first use).
TSymbolForm &symbolform();

} // namespace sv
