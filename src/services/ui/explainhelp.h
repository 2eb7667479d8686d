// Explain mode of a dialog: after its "Explain" button the pointer shows a
// question mark over every control that has an explanation, and a click
// shows that explanation in a balloon pointing at the control, with a
// "More help..." link into the help pages when the entry names a topic.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sv {

struct TMFMHelpData {
    uint16_t reserved = 0;
    QString text; // "->name" redirects to the entry of that name
    uint8_t flag = 1;
    int32_t context = 0;
};

struct TMFMHelpEntry {
    QString name;
    std::optional<TMFMHelpData> data;
};

// The explanations of one dialog, by control name.
class TMFMHelpText {
public:
    std::vector<TMFMHelpEntry> items;
    void add(const QString &name, const QString &text, int32_t context = 0);
    // The stored form ("HelpData"): count, then per item a presence byte and
    // the fields, little-endian.
    QByteArray writedata() const;
    // Reads data written for these names; false when it is malformed.
    bool readdata(const QByteArray &bytes);
    // The entry shown for name (redirects followed), or nullptr; a cycle of
    // redirects finds nothing.
    TMFMHelpEntry *find(const QString &name);
};

class TMFMHelp : public QObject {
    Q_OBJECT
public:
    explicit TMFMHelp(QWidget *dialog);

    TMFMHelpText HelpText;
    QColor Color = QColor(0xFF, 0xFF, 0xE8);
    QColor BorderColor = Qt::black;
    int BorderWidth = 0;
    int ArrowSize = 10;
    int Margins = 5;
    int MaxWidth = 300;
    QFont Font;
    bool ParentFont = true;
    QString MoreText = QStringLiteral("More help...");
    QColor ShadowColor = QColor(0x80, 0x80, 0x80);
    int ShadowDepth = 3;
    std::function<void(QObject *sender)> OnHelpDone;

    void setHelpText(const TMFMHelpText &text) { HelpText = text; }
    void enterhelpmode();
    QWidget *dialog() const;
    // Entries for every named child that carries a what's-this or tool-tip
    // text and has none yet.
    void collectexplanations();
    // The component of a dialog, or nullptr.
    static TMFMHelp *of(const QWidget *dialog);
};

// Shows the balloon for a control when its dialog explains it.
bool showcontrolhelp(QWidget *control, const QRect &screenrect);
// The balloon shown, or nullptr.
QWidget *helpballoon();
// The explain mode's mask while a mode runs, or nullptr.
QWidget *helpmask();
// The control the mode picks under a screen point of the dialog.
QWidget *controlunderpointer(QWidget *dialog, const QPoint &global);

// Where a balloon goes: placement 0..7 (-1 none), its window rectangle,
// the arrow offset and the text block.
struct Tballoonplacement {
    int placement = -1;
    QRect window;
    int arrowoffset = 0;
    QSize text;
    QRect target;
};
struct Tballoonstyle {
    int margins = 5, border = 0, arrow = 10, shadow = 3, maxwidth = 300;
};
// measure gives the text block wrapped at a width (the link line included).
Tballoonplacement placeballoon(const std::function<QSize(int width)> &measure, const QRect &target,
                               const QSize &screen, const Tballoonstyle &style);

} // namespace sv

class QPushButton;

namespace sv {

// The dialog's "Explain" button and its component: the button starts the
// mode on the primary monitor; the entries come from the controls' texts
// when the mode starts.
QPushButton *makeexplainbutton(QWidget *dialog);
// The Explain button's work: on the primary monitor, the mode starts on the
// dialog with the explanations of its controls.
void explaindialog(QWidget *dialog);

} // namespace sv
