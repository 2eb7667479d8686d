/*
 * Offers arpeggio speed, instrument and mute as radio buttons and a check box, and translates
 * between them and numeric codes. The controls hold the state: the setters check a button and the
 * getters derive their value from what is checked. Instruments are matched by caption in both
 * directions, so setinstrument and getinstrument depend on the captions made in the constructor.
 */
#include "playback/ui/chordsound.h"

#include "operations/instrumentgroups.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// The position here is the button id. None is added after the last entry, so its id equals the
// array size, 9.
constexpr int chordinstruments[] = {1, 7, 47, 25, 26, 53, 71, 74, 76};

QButtonGroup *radios(QWidget *owner, QLayout *into, const QString &caption, const QStringList &items)
{
    auto *box = new QGroupBox(caption, owner);
    auto *column = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        column->addWidget(b);
    }
    into->addWidget(box);
    return group;
}

} // namespace

// The score is kept by reference and read again in setinstrument, so it must outlive the dialog.
TChordsound::TChordsound(const Tscore &score, QWidget *parent) : TKitDialog(parent), score_(score)
{
    setObjectName(QStringLiteral("TChordsound"));
    setWindowTitle(QStringLiteral("Chord playback"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    rgArpeg = radios(this, row, QStringLiteral(" Arpeggio "),
                     {QStringLiteral("None"), QStringLiteral("Fast"), QStringLiteral("Medium"), QStringLiteral("Slow")});
    QStringList names;
    for (int n : chordinstruments) names << toqstring(instrumentcaption(score_, n));
    names << QStringLiteral("None");
    rgInstrument = radios(this, row, QStringLiteral(" Instrument "), names);
    rgInstrument->button(0)->setChecked(true);
    layout->addLayout(row);
    cbMute = new QCheckBox(QStringLiteral("&Mute"), this);
    layout->addWidget(cbMute);
    QWidget *explain = makeexplainbutton(this);
    QPushButton *ok = nullptr, *cancel = nullptr;
    makeokcancel(this, ok, cancel, QStringLiteral("&OK"), true);
    layout->addLayout(buttonrow({explain}, {ok, cancel}));
}

void TChordsound::setarpeggio(uint8_t code)
{
    // Reverse of the table in getduration: 5 checks item 3, whose code is 5 again; an unlisted
    // code such as 0 checks item 0 and reads back as 8.
    const int item = code == 5 ? 3 : code == 6 ? 2 : code == 7 ? 1 : 0;
    rgArpeg->button(item)->setChecked(true);
}

uint8_t TChordsound::getduration() const
{
    static const uint8_t codes[4] = {8, 7, 6, 5};
    const int item = rgArpeg->checkedId();
    // checkedId is -1 while no speed is checked, as after construction, and that yields 0.
    return item >= 0 && item < 4 ? codes[item] : 0;
}

void TChordsound::setinstrument(uint8_t number)
{
    const int last = int(std::size(chordinstruments));
    if (number == 0) {
        rgInstrument->button(last)->setChecked(true);
        return;
    }
    // A number whose caption is not in the list leaves the checked button unchanged.
    const QString name = toqstring(instrumentcaption(score_, number));
    for (int i = 0; i < last; ++i)
        if (rgInstrument->button(i)->text() == name) {
            rgInstrument->button(i)->setChecked(true);
            return;
        }
}

uint8_t TChordsound::getinstrument() const
{
    QAbstractButton *b = rgInstrument->checkedButton();
    // Nothing checked and None both give 0, the value setinstrument turns into None.
    if (!b || b->text() == QStringLiteral("None")) return 0;
    // The first instrument whose name holds the caption, as the list was made.
    const std::string caption = fromqstring(b->text());
    for (int n = 0; n <= 128; ++n)
        if (loadstr(msginstrumentnames + n).find(caption) != std::string::npos) return uint8_t(n);
    return 0;
}

void TChordsound::setmute(bool mute) { cbMute->setChecked(mute); }
bool TChordsound::getmute() const { return cbMute->isChecked(); }

} // namespace sv
