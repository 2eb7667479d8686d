/*
 * Offers the temperaments as radio buttons and exchanges the choice with the caller as a small
 * code, which is simply the button's position; set is called before showing and get after closing.
 */
#include "playback/ui/temperform.h"

#include "services/ui/explainhelp.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

TTemperForm::TTemperForm(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("TTemperForm"));
    setWindowTitle(QStringLiteral("Temperament"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral(" Temperament "), this);
    auto *column = new QVBoxLayout(box);
    rgTemper = new QButtonGroup(box);
    // The order fixes the codes, from 0 for equal temperament to 4 for the bagpipe tuning, so a
    // new entry belongs at the end.
    const char *const items[] = {"&Equal temperament", "&Pythagorean", "&Just intonation", "&Meantone",
                                 "&Great Highland Bagpipe tuning"};
    int id = 0;
    for (const char *item : items) {
        auto *b = new QRadioButton(QString::fromLatin1(item), box);
        rgTemper->addButton(b, id++);
        column->addWidget(b);
    }
    layout->addWidget(box);
    auto *note = new QLabel(QStringLiteral("Note that if any temperament other than equal temperament is chosen then "
                                           "only one instrumental voice is possible."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    QWidget *explain = makeexplainbutton(this);
    QPushButton *ok = nullptr, *cancel = nullptr;
    makeokcancel(this, ok, cancel, QStringLiteral("&OK"), true);
    layout->addLayout(buttonrow({explain}, {ok, cancel}));
}

// A code without a button, such as 9, leaves the present choice as it is.
void TTemperForm::set(uint8_t code)
{
    if (QAbstractButton *b = rgTemper->button(code)) b->setChecked(true);
}

// With no button checked the id is -1, which would become 255 as a byte; 0, equal temperament, is
// returned instead.
uint8_t TTemperForm::get() const { return uint8_t(rgTemper->checkedId() < 0 ? 0 : rgTemper->checkedId()); }

} // namespace sv
