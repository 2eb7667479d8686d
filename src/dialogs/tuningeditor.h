// The picture of a TAB tuning on a small stave, edited with the mouse and
// keys: a letter sets the string under the mouse to the nearest natural of
// that letter, N/S/V change its accidental, the arrows its octave, Insert
// and Delete add or remove a string. Shared by the stave attributes dialog
// and the TAB tools.
#pragma once

#include "dialogs/previewimage.h"
#include "documents/tablib.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>

class QKeyEvent;

namespace sv {

class TTuningeditor : public TPreviewImage {
    Q_OBJECT
public:
    explicit TTuningeditor(QWidget *parent = nullptr);

    Ttabpitches tuning{};
    Ttabpitches undocopy{};
    uint8_t clef = 0; // 0 treble, 1 bass, 2 alto, 3 tenor
    // String under the mouse when the last key or menu came, 0 none.
    int hovered = 0;
    std::array<QPoint, 12> heads{};

    // Called before every redraw so that the owner can choose the clef.
    std::function<void()> beforedraw;
    // Called after every redraw and every change made here.
    std::function<void()> changed;

    void settuning(const Ttabpitches &t);
    int strings() const;
    void drawtuning();
    int stringundermouse(QPoint at);
    bool inclefzone(QPoint at) const;

    void setletter(int s, char letter);
    void changeaccidental(int s, int direction);
    void shiftoctave(int s, int direction);
    void insertstring(int after);
    void deletestring(int s);
    void undotuning();

    // A key for the picture: its Qt code, the typed letter upper-cased (0
    // when none) and whether Alt or Ctrl were held. True when it is one of
    // the editing keys, which are taken even with the mouse over no string.
    bool editkey(int key, char letter, bool alt, bool ctrl);
    // Passes the editing keys of a dialog's key events to editkey.
    bool keyevent(QKeyEvent *event);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void takecopy() { undocopy = tuning; }
    void stringmenu(QPoint global);
    void clefmenu(QPoint global);
};

} // namespace sv
