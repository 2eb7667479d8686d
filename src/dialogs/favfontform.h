// "Favourite Fonts": the 16 favourite fonts with their titles. In select
// mode a click on a slot returns it; in edit mode a click redefines the
// slot's font (and may replace the old font throughout the open score) and
// a right click renames it. Titles go back into `favouritefonts` however
// the dialog ends.
#pragma once

#include "dialogs/attributedialog.h"
#include "services/scorefont.h"

#include <QFont>
#include <QSet>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;

namespace sv {

// "Favourite" or "Favorite" by the terminology.
std::string favouriteword();

// The window's font dialog and back: the score font's name, size and style
// bits, the rest kept from base.
QFont qfontof(const Tscorefont &font);
Tscorefont scorefontof(const QFont &font, const Tscorefont &base);
// The font dialog lists installed faces only: it starts on the face a font
// is drawn in, and a face left as it was keeps the font's own name.
QFont installedface(const QFont &font);
QFont ownface(const QFont &chosen, const QFont &start);
// The font dialog on font; false when cancelled.
bool askforfont(QFont &font, QWidget *parent, const QString &title);

class Tfavfontform : public TAttributeDialog {
    Q_OBJECT
public:
    // score: where a redefined font may replace the old one; nullptr when
    // no score is open.
    explicit Tfavfontform(Tscore *score, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    std::array<QLabel *, 16> fonts{};
    std::array<QLabel *, 16> letters{};
    QPushButton *bbOK = nullptr, *bbAbort = nullptr;

    static constexpr int modeselect = 0, modeedit = 1;
    void setmode(int mode);
    int mode() const { return mode_; }
    // 1..16, 0 when none was chosen.
    int selectedslot() const { return chosen_; }
    const Tscorefont &selectedfont() const { return chosenfont_; }
    // A redefined font was put in place of the old one in a text of the score.
    bool replacedinscore() const { return replaced_; }

    // The font dialog's answer; replaceable by tests. False when cancelled.
    std::function<bool(QFont &)> choosefont;

    // Mouse released on slot 1..16 (left or right button).
    void font1MouseUp(int slot, Qt::MouseButton button);
    // Redefines the slot's font in edit mode.
    void font1Click(int slot);
    void showslots();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    Tscore *score_;
    int mode_ = 0;
    int chosen_ = 0;
    int keyslot_ = 0;
    bool replaced_ = false;
    // Keys pressed in this form: the release of a key that closed the font
    // dialog must not open it again.
    QSet<int> pressed_;
    Tscorefont chosenfont_;
    std::string chosentitle_;
    std::array<std::string, 16> titles_;
};

} // namespace sv
