// "Transposing": the music of the cursor stave, the whole score or the
// staves of chosen names moved by semitones, their clefs changed and their
// stems re-aligned. "Do it!" hands the run to the window, which carries it
// out as one undo step; a refusal keeps the dialog open.
#pragma once

#include "layout/transposition.h"
#include "services/ui/dialogkit.h"

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace sv {

class TRadioGroup;
struct Tscore;

// Where the cursor stands: its stave and that stave's system.
struct Txposecursor {
    uint16_t stave = 0, systemfirst = 0, systemlast = 0;
};

// What "Do it!" asks for: the run, and the extent item it came from.
struct Txposechoice {
    Ttransposition run;
    int extent = 0; // 0 the cursor stave, 1 the whole score, 2 named staves
};

class TXposeForm : public TKitDialog {
    Q_OBJECT
public:
    // Carries a run out; false when it refused and changed nothing.
    using Tapply = std::function<bool(const Txposechoice &)>;
    TXposeForm(const Tscore &score, const Txposecursor &cursor, Tapply apply, QWidget *parent = nullptr);

    int distance() const;
    void setdistance(int semitones);
    bool respace() const;
    void setrespace(bool on);
    // Every stave name once, in stave order, letter case ignored.
    void fillstavenames();

    QComboBox *cbinterval = nullptr;
    QSpinBox *seDistance = nullptr;
    TRadioGroup *rgextent = nullptr, *rgclef = nullptr;
    QLabel *lbnames = nullptr;
    QListWidget *lbstavenames = nullptr;
    QCheckBox *cbstemchange = nullptr, *cbrespace = nullptr;
    QPushButton *bbDoIt = nullptr, *BitBtn2 = nullptr, *BitBtn1 = nullptr;

private:
    void checkcombination(bool clicked);
    void doit();
    std::string confirmationtext() const;
    const Tscore &score_;
    Txposecursor cursor_;
    Tapply apply_;
};

} // namespace sv
