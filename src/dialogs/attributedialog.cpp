/*
 * Translates between radio group items and attribute codes, and supplies the common behaviour of
 * the attribute dialogs. The helpers look for the No change item by its caption, so they work
 * wherever it stands and also after it is removed. A derived dialog builds its groups and buttons,
 * then calls dropnochangeitems; a fixed colour is only remembered until showEvent applies it.
 */
#include "dialogs/attributedialog.h"

#include "model/selection.h"
#include "model/tristate.h"
#include "operations/textstorage.h"
#include "services/helprouter.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QFrame>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>

namespace sv {

int nochangeitem(const TRadioGroup &group)
{
    for (int i = 0; i < group.itemcount(); ++i)
        if (isnochangecaption(fromqstring(group.itemcaption(i)))) return i;
    return -1;
}

void removenochangeitem(TRadioGroup &group)
{
    const int i = nochangeitem(group);
    if (i < 0) return;
    group.deleteitem(i);
    // Three items in three columns become two in two, leaving no empty column.
    if (group.itemcount() < group.columns()) group.setcolumns(group.itemcount());
}

int groupchoice(const TRadioGroup &group, int nochange)
{
    const int i = group.itemindex();
    if (i < 0 || i == nochangeitem(group)) return nochange;
    return i;
}

void setgroupchoice(TRadioGroup &group, int value, int nochange)
{
    if (value == nochange) {
        group.setitemindex(nochangeitem(group));
        return;
    }
    const int n = nochangeitem(group);
    // The index of the No change item is refused as a value: with that item at 2 and a No change
    // code of 6, the value 2 does not select it.
    if (value < 0 || value >= group.itemcount() || value == n) return;
    group.setitemindex(value);
}

uint8_t tristatechoice(const TRadioGroup &group)
{
    const int i = group.itemindex();
    if (i < 0 || i == nochangeitem(group)) return tristatenochange;
    return itemtotristate(i);
}

void settristatechoice(TRadioGroup &group, uint8_t value)
{
    if (value > 1) {
        group.setitemindex(nochangeitem(group));
        return;
    }
    group.setitemindex(tristatetoitem(value));
}

// Leaves the score and session null, so a dialog made this way must not call score() or session().
TAttributeDialog::TAttributeDialog(uint8_t kind, QWidget *parent) : TKitDialog(parent), kind_(kind) {}

// Keeps the addresses only; the score and the session must outlive the dialog.
TAttributeDialog::TAttributeDialog(uint8_t kind, const Tscore &score, const Tsession &session, QWidget *parent)
    : TKitDialog(parent), score_(&score), session_(&session), kind_(kind)
{
}

QPushButton *TAttributeDialog::makeexplainbutton(const QString &hint, bool monitortest)
{
    monitortest_ = monitortest;
    bbExplain = new QPushButton(QStringLiteral("Explain"), this);
    bbExplain->setObjectName(QStringLiteral("bbExplain"));
    if (!hint.isEmpty()) bbExplain->setToolTip(hint);
    connect(bbExplain, &QPushButton::clicked, this, [this] { bbExplainClick(); });
    return bbExplain;
}

QPushButton *TAttributeDialog::makeguidebutton(const QString &hint)
{
    bbGuide = new QPushButton(QStringLiteral("Guide"), this);
    bbGuide->setObjectName(QStringLiteral("bbGuide"));
    bbGuide->setToolTip(hint);
    bbGuide->setVisible(notationguideavailable);
    connect(bbGuide, &QPushButton::clicked, this, [this] { bbGuideClick(); });
    return bbGuide;
}

void TAttributeDialog::dropnochangeitems()
{
    if (!session_ || session_->selectioncount != 1) return;
    for (TRadioGroup *g : findChildren<TRadioGroup *>()) removenochangeitem(*g);
}

void TAttributeDialog::setfixedcolour(uint32_t colour)
{
    fixed_ = true;
    fixedcolour_ = colour;
}

void TAttributeDialog::bbExplainClick()
{
    // Tested at the click, as the dialog may have been moved to another monitor since it was made.
    if (monitortest_ && !isonprimarymonitor()) return;
    auto *help = TMFMHelp::of(this);
    if (!help) help = new TMFMHelp(this);
    help->collectexplanations();
    help->enterhelpmode();
}

void TAttributeDialog::bbGuideClick()
{
    // A rest has a page of its own; the dialog edits the first selected object.
    bool rest = false;
    Tobjectrecord o;
    // The session is tested before the pointers are followed, as a dialog without a selection has
    // neither.
    if (kind_ == oknote && session_ && session_->selectioncount >= 1)
        rest = getselectedobject(*score_, *session_, 1, o) && o.typ == oknote && o.note.rest;
    showobjecthelp(kind_, rest);
}

void TAttributeDialog::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Repeated at each show, in case the guide's availability has changed since the button was
    // made.
    if (bbGuide) bbGuide->setVisible(notationguideavailable);
    if (!fixed_) return;
    // The window's launcher colours every dialog alike; these keep one colour.
    setwidgetcolour(this, fixedcolour_);
    for (QWidget *w : findChildren<QWidget *>()) {
        // Comparing the meta-object picks plain frames only; a cast to QFrame would also take
        // labels, which derive from it.
        if (qobject_cast<QGroupBox *>(w) || w->metaObject() == &QFrame::staticMetaObject) {
            // An empty palette lets the control inherit the form's colours again, and without a
            // fill of its own the form shows through.
            w->setPalette(QPalette());
            w->setAutoFillBackground(false);
        }
    }
}

} // namespace sv
