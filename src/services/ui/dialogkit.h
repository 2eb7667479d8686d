// The look every dialog shares: its colour from the main window's colour,
// group boxes and panels lighter still, the tiled background and grey
// read-only edit boxes.
#pragma once

#include <QStringList>
#include <QDialog>
#include <QImage>
#include <QMargins>
#include <QRect>

#include <cstdint>
#include <initializer_list>

class QHBoxLayout;
class QPainter;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QPlainTextEdit;

namespace sv {

// The shared dialog background; empty (width 0) shows plain colours. The
// frame fills it at start-up.
extern QImage dialogbackground;
// The picture "bmtexture" tinted to the hue of the scheme colour, as the
// dialog background; empty when the program has no such picture.
QImage tinteddialogbackground(uint32_t schemecolour);
// The main window's colour (the user's scheme colour); the frame sets it.
extern uint32_t mainformcolour;

inline constexpr uint32_t readonlyeditcolour = 0xE4E4E4;
// Colour of a numeric entry box by validity: 0 not acceptable, 1 acceptable.
uint32_t entrycolour(bool acceptable);

uint32_t dialogcolour(uint32_t colour);
// The dialog colour for a screen of the given bits per pixel.
uint32_t dialogcolourfordepth(uint32_t colour, int bits);

// Paints the bitmap tiled over a window's client area; nothing when the
// widget is not a window or the bitmap is empty. Call from a paint event.
void tileformbackground(QWidget *form, const QImage &bitmap);
// The tiling itself, onto any painter over a client area of the given size.
void tilebackground(QPainter &painter, QSize client, const QImage &bitmap);
// Gives the window's read-only single-line edit boxes the colour.
void colourreadonlyedits(QWidget *form, uint32_t colour);

// Create handler steps: the dialog colour from the main window's colour,
// group boxes lightened by 0.5, panels (plain frames) by 0.25.
void applydialogcolours(QWidget *dialog);
// Paint handler: the tiled background, then the read-only edits grey.
void paintdialog(QWidget *dialog);

void setwidgetcolour(QWidget *widget, uint32_t colour);
uint32_t widgetcolour(const QWidget *widget);
// The sixteen custom colours every colour dialog of the program offers.
void presetcustomcolours();

// Selects the line of a multi-line edit box holding the caret; its index or -1.
int selectmemoline(QPlainTextEdit *memo);

// Makes a dialog's OK and Cancel buttons in the order given, which is their
// tab order; OK is the default; they accept and reject the dialog.
void makeokcancel(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel, const QString &okcaption, bool okfirst);
// Radio buttons in a group box, filling columns top to bottom, each with its
// index as id; the first is chosen.
QButtonGroup *radiobuttons(QWidget *owner, QGroupBox *box, const QStringList &captions, int columns = 1);
// Chooses the button of that id; an id with no button changes nothing.
void choosebutton(QButtonGroup *group, int index);
// A row of buttons: the leading ones at the left, the trailing ones after a
// stretch when stretch is set.
QHBoxLayout *buttonrow(std::initializer_list<QWidget *> leading, std::initializer_list<QWidget *> trailing,
                       bool stretch = true);

// A dialog that follows the kit from creation to every paint.
class TKitDialog : public QDialog {
    Q_OBJECT
public:
    explicit TKitDialog(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool coloured_ = false;
};

} // namespace sv

namespace sv {

// When a modal box closes, the window that was active when it opened takes
// the keys again, as the user expects; without a window manager (or with
// one that gives focus to nothing) the keyboard's focus would otherwise fall
// to the screen, where shortcuts reach no window. Once per application.
void returnfocusafterboxes();

// Where a window of the given outer size (frame included) stands inside the
// available area: no larger than the area, moved in from its edges.
QRect fittedframe(const QRect &frame, const QRect &available);
// Keeps a top-level window inside `available` (screen coordinates) given its
// frame margins: content too large for it scrolls, once wrapped in a
// scroll area; a window that fits is only moved in.
void fitwindow(QWidget *window, const QRect &available, const QMargins &frame);
// Centres a top-level window on its owner's window, else on the main window,
// frames included.
void centreonowner(QWidget *window);
// fitwindow on the screen the window stands on, with the frame the window
// manager gives it; for windows that grow after they are shown.
void fitwindowtoscreen(QWidget *window);
// Every dialog and tool window fits the screen it opens on when it is shown.
// Once per application.
void fitwindowsonshow();

} // namespace sv
