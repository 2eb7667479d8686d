/*
 * Builds three dialogs that hand their answers back through public widgets, fields or the result
 * code. The system-range dialog turns the chosen system numbers into stave numbers whenever a spin
 * box changes, and tests the range as a whole only when OK closes it. The font dialog works on the
 * font it holds, so a caller fills in the font and its number and then calls showdescription. The
 * list chooser packs the chosen index into its result code, and its items have to be set before
 * one of them can be selected.
 */
#include "dialogs/smalldialogs.h"

#include "dialogs/favfontform.h"
#include "layout/pagination.h"
#include "model/common.h"
#include "model/session.h"
#include "model/systems.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/ui/explainhelp.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sv {

namespace {

QLineEdit *readonlybox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

} // namespace


// The score is kept by reference, so it must outlive the dialog. The staves and their extents are
// looked up in it again on each change.
Tchooseform::Tchooseform(const Tscore &score, uint16_t s, QWidget *parent)
    : TKitDialog(parent), score_(score), stave_(s)
{
    setWindowTitle(QStringLiteral("Save Part of Score"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Stave number"), this), 0, 2);
    startat = new QSpinBox(this);
    startat->setObjectName(QStringLiteral("startat"));
    startat->setRange(0, 9999);
    startat->setToolTip(QStringLiteral("The first system number you want to save"));
    endat = new QSpinBox(this);
    endat->setObjectName(QStringLiteral("endat"));
    // Both ranges are provisional: FormActivate lowers or raises the maximum to the real number of
    // systems. The minimum stays 0, so the change handlers and done have to deal with a zero.
    endat->setRange(0, 255);
    endat->setToolTip(QStringLiteral("The last system number you  want to save"));
    startstave = readonlybox(this, "startstave");
    endstave = readonlybox(this, "endstave");
    auto *startlabel = new QLabel(QStringLiteral("&Start at"), this);
    startlabel->setBuddy(startat);
    auto *endlabel = new QLabel(QStringLiteral("&End at"), this);
    endlabel->setBuddy(endat);
    grid->addWidget(startlabel, 1, 0);
    grid->addWidget(startat, 1, 1);
    grid->addWidget(startstave, 1, 2);
    grid->addWidget(endlabel, 2, 0);
    grid->addWidget(endat, 2, 1);
    grid->addWidget(endstave, 2, 2);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("C&ancel"), this);
    explain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(explain);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(startat, &QSpinBox::valueChanged, this, [this] { startchanged(); });
    connect(endat, &QSpinBox::valueChanged, this, [this] { endchanged(); });
}

void Tchooseform::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Filling happens once only, so hiding and showing the dialog again keeps what the user
    // entered.
    if (!activated_) FormActivate();
}

void Tchooseform::FormActivate()
{
    activated_ = true;
    uint16_t first = 0, last = 0;
    systemextent(score_, stave_, first, last);
    // The system number of the last stave is also the count of systems. A score without staves is
    // treated as having one system, which keeps the maximum at 1 rather than 0.
    const int systems = score_.stavecount ? systemnumber(score_, score_.stavecount) : 1;
    const int current = score_.stavecount ? systemnumber(score_, first) : 1;
    for (QSpinBox *b : {startat, endat}) {
        // Signals are held back because setMaximum and setValue could each run a change handler
        // while the other box is still unfilled. The stave boxes are therefore written directly
        // below.
        const QSignalBlocker block(b);
        b->setMaximum(systems);
        b->setValue(current);
    }
    startstave->setText(QString::number(first));
    endstave->setText(QString::number(last));
}

void Tchooseform::startchanged()
{
    const int v = startat->value();
    const bool good = v > 0;
    if (!good) startstave->setText(QStringLiteral("?"));
    else {
        startstave->setText(QString::number(firststaveofsystemno(score_, uint16_t(v))));
        // Raising the start past the end drags the end along: with 3 to 3, a start of 5 gives 5 to
        // 5, and the signal from setValue refreshes the end stave through endchanged. Lowering the
        // end below the start is not corrected here but refused in done.
        if (endat->value() < v) endat->setValue(v);
    }
    setwidgetcolour(startat, entrycolour(good));
    setwidgetcolour(startstave, entrycolour(good));
}

void Tchooseform::endchanged()
{
    const int v = endat->value();
    // The end box shows the last stave of its system, so the system's first stave is found first
    // and then widened to its extent. A first stave outside 1 to the stave count gives a question
    // mark.
    const uint16_t first = v > 0 ? firststaveofsystemno(score_, uint16_t(v)) : 0;
    const bool good = v > 0 && first >= 1 && first <= score_.stavecount;
    if (!good) endstave->setText(QStringLiteral("?"));
    else {
        uint16_t f = 0, l = 0;
        systemextent(score_, first, f, l);
        endstave->setText(QString::number(l));
    }
    setwidgetcolour(endat, entrycolour(v > 0));
    setwidgetcolour(endstave, entrycolour(v > 0));
}

void Tchooseform::done(int result)
{
    // QDialog::accept ends up here, so returning without calling the base class keeps the dialog
    // open after the message. Cancel and other results pass unchecked.
    if (result == QDialog::Accepted &&
        !(startat->value() > 0 && endat->value() > 0 && endat->value() >= startat->value())) {
        showmessagebox("Save part of score", loadstr(msgstartafterend), mterror, mbok);
        return;
    }
    TKitDialog::done(result);
}

TChangefont::TChangefont(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Change font"));
    description = new QLabel(this);
    description->setObjectName(QStringLiteral("description"));
    description->setAutoFillBackground(true);
    description->setStyleSheet(QStringLiteral("background: white; padding: 8px"));
    description->setMinimumWidth(320);
    change = new QPushButton(QStringLiteral("&Change this font"), this);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    abort = new QPushButton(QStringLiteral("&Abort"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(change);
    buttons->addWidget(ok);
    buttons->addWidget(abort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(buttons);
    choosefont = [this](QFont &f) { return askforfont(f, this, windowTitle()); };
    connect(change, &QPushButton::clicked, this, [this] { changeclick(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The code 3 differs from Accepted (1) and Rejected (0), so a caller can tell Abort from
    // closing the dialog in another way.
    connect(abort, &QPushButton::clicked, this, [this] { done(3); });
}

QString TChangefont::describe(int number, const QFont &f)
{
    // The styles are packed as bits for fontstylenames: a bold, underlined font gives 1 + 4 = 5.
    int style = 0;
    if (f.bold()) style |= 1;
    if (f.italic()) style |= 2;
    if (f.underline()) style |= 4;
    if (f.strikeOut()) style |= 8;
    return QStringLiteral("Font %1: %2, size %3, ").arg(number).arg(f.family()).arg(f.pointSize()) +
           QString::fromStdString(fontstylenames(style));
}

void TChangefont::showdescription() { description->setText(describe(fontnumber, font)); }

void TChangefont::changeclick()
{
    // The chooser edits a copy, so a cancelled choice leaves the held font as it was. An accepted
    // size above 255 points is cut to 255 before it is stored.
    QFont f = font;
    if (!choosefont || !choosefont(f)) return;
    if (f.pointSize() > 255) f.setPointSize(255);
    font = f;
    showdescription();
}

TselectRG::TselectRG(QWidget *parent) : TKitDialog(parent)
{
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("group"));
    itemlayout_ = new QVBoxLayout(group);
    buttons_ = new QButtonGroup(this);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(group);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] {
        const int i = itemindex();
        // Indexes are moved up by 1000 so that they cannot be mistaken for QDialog's own results:
        // item 0 would otherwise read as Rejected and item 1 as Accepted. Item 2 gives 1002.
        done(i < 0 ? QDialog::Rejected : firstchoice + i);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only a click emits this signal. A selection made by setitemindex does not close the dialog.
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { done(firstchoice + id); });
}

void TselectRG::setitems(const QStringList &items)
{
    // The group returns a list of its own, so buttons can be removed and deleted during the loop.
    // The new buttons then take their list positions as ids, starting again at 0.
    for (QAbstractButton *b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], group);
        itemlayout_->addWidget(b);
        buttons_->addButton(b, i);
    }
}

// Gives -1 when no item is checked, which the OK handler turns into Rejected.
int TselectRG::itemindex() const { return buttons_->checkedId(); }

void TselectRG::setitemindex(int i)
{
    // An index without a button changes nothing, so the earlier selection stays.
    if (QAbstractButton *b = buttons_->button(i)) b->setChecked(true);
}

QRadioButton *TselectRG::item(int i) const { return qobject_cast<QRadioButton *>(buttons_->button(i)); }

} // namespace sv
