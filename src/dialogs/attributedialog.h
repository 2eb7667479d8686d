// What the property dialogs of the object kinds share: they read the
// selected objects, show one value per attribute or "No change" where the
// selected objects differ, and answer through getters that give either a
// value to store or the attribute's No change code. The window writes the
// answer back; a dialog never changes the score.
#pragma once

#include "model/common.h"
#include "model/selection.h"
#include "model/session.h"
#include "services/ui/dialogkit.h"

#include <cstdint>
#include <functional>

class QPushButton;

namespace sv {

class TRadioGroup;

// No change codes shared by several dialogs.
inline constexpr uint8_t tristatenochange = 2;
inline constexpr uint8_t sizenochange = 6;
inline constexpr int8_t signednochange = 127;
inline constexpr int32_t numbernochange = INT32_MAX;

// The group's item whose caption reads "No change" whatever its accelerator
// and spacing; -1 when it has none.
int nochangeitem(const TRadioGroup &group);
// With one object selected there is nothing to leave unchanged: the first
// No change item goes, and the columns shrink to the items left.
void removenochangeitem(TRadioGroup &group);

// A group whose item index is the stored code: the index, or the code given
// when the No change item or no item is chosen.
int groupchoice(const TRadioGroup &group, int nochange);
// Shows a code: the No change item for the code given (no item when the
// group has lost it), the item of that index otherwise; other values are
// ignored.
void setgroupchoice(TRadioGroup &group, int value, int nochange);

// A Yes / No / No change group: item 0 Yes (1), 1 No (0), No change (2).
uint8_t tristatechoice(const TRadioGroup &group);
void settristatechoice(TRadioGroup &group, uint8_t value);

// Fills one attribute from the selection: the first selected object's value
// is shown; the objects after it are compared with what the control then
// shows, and the first that differs switches the attribute to No change.
// With nothing selected the attribute shows No change.
template <class T>
void fillattribute(const Tscore &score, const Tsession &session, const std::function<T(const Tobjectrecord &)> &field,
                   const std::function<void(T)> &set, const std::function<T()> &get, T nochange)
{
    set(nochange);
    Tobjectrecord o;
    if (session.selectioncount < 1 || !getselectedobject(score, session, 1, o)) return;
    set(field(o));
    for (int32_t i = 2; i <= session.selectioncount; ++i) {
        if (!getselectedobject(score, session, i, o)) continue;
        if (get() != field(o)) {
            set(nochange);
            return;
        }
    }
}

// The base of a property dialog: the shared look, the Explain and Guide
// buttons, and the No change items that one selected object does without.
class TAttributeDialog : public TKitDialog {
    Q_OBJECT
public:
    // kind: the object kind whose notation guide topic the Guide button opens.
    // A dialog that shows no selection is given no score.
    explicit TAttributeDialog(uint8_t kind, QWidget *parent = nullptr);
    TAttributeDialog(uint8_t kind, const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    QPushButton *bbExplain = nullptr, *bbGuide = nullptr;

    // "Explain": the what's-this mode of the form; with the monitor test it
    // does nothing on a secondary monitor.
    QPushButton *makeexplainbutton(const QString &hint = QString(), bool monitortest = true);
    // "Guide": shown only when the notation guide is present; opens the
    // topic of the dialog's kind (the rest topic for a first selected rest).
    QPushButton *makeguidebutton(const QString &hint);
    // With exactly one object selected every radio group of the form loses
    // its No change item.
    void dropnochangeitems();
    // A form of a fixed colour whose controls keep the form's colour.
    void setfixedcolour(uint32_t colour);

    void bbExplainClick();
    void bbGuideClick();

protected:
    void showEvent(QShowEvent *event) override;

    // The score and the session whose selection the dialog shows; only
    // for a dialog given them.
    const Tscore &score() const { return *score_; }
    const Tsession &session() const { return *session_; }

private:
    const Tscore *score_ = nullptr;
    const Tsession *session_ = nullptr;
    uint8_t kind_;
    bool monitortest_ = true;
    bool fixed_ = false;
    uint32_t fixedcolour_ = 0;
};

} // namespace sv
