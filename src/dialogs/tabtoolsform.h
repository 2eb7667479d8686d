// "TAB notation tools": the tuning, style, capo and size of new TAB staves
// and which music staves get one below them.
#pragma once

#include "documents/tablib.h"
#include "services/ui/dialogkit.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace sv {

class TRadioGroup;
class TTuningeditor;
struct Tscore;

// The built-in tunings offered, in order.
struct Tstandardtuning {
    const char *name;
    Ttabpitches pitches;
    bool bass;
};
extern const Tstandardtuning standardtunings[14];

class TTABtoolsform : public TKitDialog {
    Q_OBJECT
public:
    // The names offered and the tuning shown first come from the score.
    explicit TTABtoolsform(const Tscore &score, QWidget *parent = nullptr);
    ~TTABtoolsform() override;

    void settuning(const Ttabpitches &t);
    const Ttabpitches &tuning() const;
    int capo() const;
    void setcapo(int c);
    int extent() const;
    void setextent(int e);
    bool durations() const;
    // 3 "TAB", 4 note names, 2 nothing.
    int tabstyle() const;
    int stavesize() const;
    std::string focusedname() const;

    TTuningeditor *tuningeditor = nullptr;
    TRadioGroup *rgTabstyle = nullptr, *rgextent = nullptr, *rgStaveSize = nullptr;
    QListWidget *lbStandardTAB = nullptr, *lbNames = nullptr;
    QSpinBox *seCapo = nullptr;
    QCheckBox *cbDurations = nullptr;
    QLabel *labNames = nullptr;
    QPushButton *bbGo = nullptr, *bbCancel = nullptr, *bbExplain = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formactivate();
    void goclick();
    void matchstandard();
    const Tscore &score_;
    bool activated_ = false;
    // The tuning the list and clef were last matched to: the clef menu's
    // choice holds until the tuning changes.
    Ttabpitches matched_{};
    bool everymatched_ = false;
};

} // namespace sv
