// Small modal dialogs that other commands create, fill, show and read back:
// saving a range of systems, changing one of the score's numbered fonts and
// choosing one item of a list.
#pragma once

#include "services/ui/dialogkit.h"

#include <QFont>

#include <QStringList>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace sv {

struct Tscore;

// "Save Part of Score": the first and the last system to save.
class Tchooseform : public TKitDialog {
    Q_OBJECT
public:
    // Opens on the system of stave s.
    Tchooseform(const Tscore &score, uint16_t s, QWidget *parent = nullptr);

    QSpinBox *startat = nullptr, *endat = nullptr;
    QLineEdit *startstave = nullptr, *endstave = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr, *explain = nullptr;

    // Fills both values and the staves from the given stave's system.
    void FormActivate();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startchanged();
    void endchanged();
    const Tscore &score_;
    const uint16_t stave_;
    bool activated_ = false;
};

// "Change font": the held font and its number.
class TChangefont : public TKitDialog {
    Q_OBJECT
public:
    explicit TChangefont(QWidget *parent = nullptr);

    QFont font;
    int fontnumber = 0;
    QLabel *description = nullptr;
    QPushButton *change = nullptr, *ok = nullptr, *abort = nullptr;
    // The font dialog's answer; replaceable by tests. False when cancelled.
    std::function<bool(QFont &)> choosefont;
    // "Font n: name, size s, styles".
    static QString describe(int number, const QFont &font);
    void showdescription();
    void changeclick();
};

// A general chooser: OK gives 1000 + the chosen index (Cancel with none);
// clicking an item chooses it at once.
class TselectRG : public TKitDialog {
    Q_OBJECT
public:
    static constexpr int firstchoice = 1000;
    explicit TselectRG(QWidget *parent = nullptr);

    QLabel *label = nullptr;
    QGroupBox *group = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr;
    void setitems(const QStringList &items);
    int itemindex() const;
    void setitemindex(int i);
    QRadioButton *item(int i) const;

private:
    QButtonGroup *buttons_ = nullptr;
    QVBoxLayout *itemlayout_ = nullptr;
};

} // namespace sv
