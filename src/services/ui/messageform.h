// The message box and the one-line input box, built at run time, and the
// Qt implementation of the core's user-interface hooks.
#pragma once

#include "services/uihooks.h"

#include <QDialog>
#include <QFont>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sv {

// Fonts of a box's three parts: 1 heading, 2 text and buttons, 3 the
// tick-box sentence; the first installed of Corbel and Verdana, else Arial.
QFont choosedialogfont(int part);
// Dialog units of a font: the mean width of the 52 letters and the line height.
QSize averagecharsize(const QFont &font);

// The main window that boxes centre over; set by the frame.
extern QWidget *mainformwidget;

class TMessageForm : public QDialog {
    Q_OBJECT
public:
    TMessageForm();
    int cancelresult = 0;
    int32_t helpcontext = 0;
    // Where the box goes once its frame is known.
    std::optional<Tmessagerequest> placement;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// Builds the box without showing it; the caller deletes it. Texts are Windows-1252.
TMessageForm *buildmessageform(const std::string &caption, const std::string &heading, const std::string &text,
                               uint8_t kind, uint16_t buttons, uint8_t focusindex, bool tickbox, int32_t maxwidth,
                               int defaultresult = 0);

// Where a box goes: at left/top, centred on the screen (left < 0), or
// centred over a form and kept on the screen.
void placemessageform(QWidget *box, const Tmessagerequest &request);

// Shows a request modally with the arrow cursor; returns the modal result.
int runmessageform(const Tmessagerequest &request, bool &ticked);
// The input box; true with the edited value after OK.
bool runinputform(const std::string &caption, const std::string &prompt, std::string &value);

// Answers the core's hooks with the real boxes and windows. The frame
// wraps it for its own parts (memory timer, tools menu).
class Tqtuihooks : public Tuihooks {
public:
    int messagebox(const Tmessagerequest &request, bool &ticked) override;
    bool inputbox(const std::string &caption, const std::string &prompt, std::string &value) override;
    bool isonprimarymonitor() override;
    void startreport(const std::string &caption) override;
    void addreportline(const std::string &line) override;
    void setreportfontsize(int points) override;
    void setreportfixedpitch(bool fixed) override;
    void showreport() override;
    void showflash(const std::string &text) override;
};

// The monitor test over explicit monitor rectangles (in the screens' order).
bool pointeronprimarymonitor(const QList<QRect> &monitors, QPoint pointer);

} // namespace sv
