/*
 * Gathers the settings for new tab staves and changes nothing in the score, which is only read for
 * stave names and a starting tuning at the first show. The tuning itself lives in tuningeditor; a
 * click in the standard list, the score and the keyboard all feed it, and its beforedraw hook runs
 * matchstandard() so that the list and the clef follow. The small getters translate the state of
 * the controls into values when asked, so nothing has to be copied back when the form is accepted.
 */
#include "dialogs/tabtoolsform.h"

#include "dialogs/tuningeditor.h"
#include "model/score.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace sv {

// The row in lbStandardTAB is the index in this table, so the order here is the order shown, and
// the size 14 is repeated in the click handler and in matchstandard(). Shorter lists leave the
// rest of the array zero. String order counts: the ukulele's {67, 60, 64, 69} is not matched by
// the same pitches sorted.
const Tstandardtuning standardtunings[14] = {
    {"Guitar (6 string)", {52, 57, 62, 67, 71, 76}, false},
    {"Bass Guitar (4 string)", {40, 45, 50, 55}, true},
    {"Bass Guitar (5 string)", {35, 40, 45, 50, 55}, true},
    {"Bass Guitar (6 string)", {35, 40, 45, 50, 55, 60}, true},
    {"Mandolin", {55, 62, 69, 76}, false},
    {"Ukulele", {67, 60, 64, 69}, false},
    {"Baritone Ukulele", {50, 55, 59, 64}, true},
    {"Pedal Steel Guitar", {59, 62, 64, 66, 68, 71, 75, 76, 78, 80}, false},
    {"Banjo (standard)", {67, 48, 55, 59, 62}, true},
    {"Banjo (Two-C)", {67, 48, 55, 60, 62}, true},
    {"Banjo (G tuning)", {67, 50, 55, 59, 62}, true},
    {"Banjo (Mountain Minor)", {67, 50, 55, 60, 62}, true},
    {"Banjo (Bluegrass)", {66, 50, 54, 57, 62}, true},
    {"Tenor Banjo", {60, 67, 74, 81}, false},
};

TTABtoolsform::TTABtoolsform(const Tscore &score, QWidget *parent) : TKitDialog(parent), score_(score)
{
    setObjectName(QStringLiteral("TTABtoolsform"));
    setWindowTitle(QStringLiteral("TAB notation tools"));
    auto *top = new QGridLayout(this);

    rgTabstyle = new TRadioGroup(QStringLiteral(" TAB \"clef\" style "), this);
    rgTabstyle->setObjectName(QStringLiteral("rgTabstyle"));
    rgTabstyle->additem(QStringLiteral("\"&TAB\""));
    rgTabstyle->additem(QStringLiteral("Note na&mes"));
    rgTabstyle->additem(QStringLiteral("Not&hing"));
    rgTabstyle->setitemindex(0);

    auto *gbTuning = new QGroupBox(QStringLiteral(" Instrument Tuning "), this);
    auto *tuninglayout = new QGridLayout(gbTuning);
    tuningeditor = new TTuningeditor(gbTuning);
    tuningeditor->setObjectName(QStringLiteral("tuningeditor"));
    // The hook uses lbStandardTAB, which is created just below, so nothing may draw the editor
    // before that.
    tuningeditor->beforedraw = [this] { matchstandard(); };
    lbStandardTAB = new QListWidget(gbTuning);
    lbStandardTAB->setObjectName(QStringLiteral("lbStandardTAB"));
    for (const Tstandardtuning &t : standardtunings) lbStandardTAB->addItem(QString::fromLatin1(t.name));
    auto *labstandard = new QLabel(QStringLiteral("&Standard Tunings"), gbTuning);
    labstandard->setBuddy(lbStandardTAB);
    seCapo = new QSpinBox(gbTuning);
    seCapo->setObjectName(QStringLiteral("seCapo"));
    seCapo->setRange(0, 20);
    auto *labcapo = new QLabel(QStringLiteral("Ca&po"), gbTuning);
    labcapo->setBuddy(seCapo);
    lbStandardTAB->setMinimumWidth(lbStandardTAB->sizeHintForColumn(0) + 30);
    tuninglayout->addWidget(tuningeditor, 1, 0);
    tuninglayout->addWidget(labstandard, 0, 1);
    tuninglayout->addWidget(lbStandardTAB, 1, 1, 2, 1);
    auto *capo = new QHBoxLayout;
    capo->addWidget(labcapo);
    capo->addWidget(seCapo);
    capo->addStretch();
    tuninglayout->addLayout(capo, 2, 0);

    auto *gbOperate = new QGroupBox(QStringLiteral(" Operational Options "), this);
    auto *operate = new QGridLayout(gbOperate);
    rgextent = new TRadioGroup(QStringLiteral(" Add a tab stave below: "), gbOperate);
    rgextent->setObjectName(QStringLiteral("rgextent"));
    // The position in this list is the value extent() returns; setextent() relies on "All staves
    // named" being 1.
    for (const char *c : {"C&urrent stave", "A&ll staves named...", "E&very non-piano stave", "Eve&ry stave"})
        rgextent->additem(QString::fromLatin1(c));
    lbNames = new QListWidget(gbOperate);
    lbNames->setObjectName(QStringLiteral("lbNames"));
    labNames = new QLabel(QStringLiteral("Sta&ves named:"), gbOperate);
    labNames->setBuddy(lbNames);
    cbDurations = new QCheckBox(QStringLiteral("&Include durations on TAB stave"), gbOperate);
    cbDurations->setObjectName(QStringLiteral("cbDurations"));
    cbDurations->setChecked(true);
    operate->addWidget(rgextent, 0, 0, 2, 1);
    operate->addWidget(labNames, 0, 1);
    operate->addWidget(lbNames, 1, 1);
    operate->addWidget(cbDurations, 2, 0, 1, 2);
    connect(rgextent, &TRadioGroup::itemclicked, this, [this](int i) { setextent(i); });

    rgStaveSize = new TRadioGroup(QStringLiteral(" Stave SIze "), this);
    rgStaveSize->setObjectName(QStringLiteral("rgStaveSize"));
    for (const char *c : {"T&iny", "S&mall", "Me&dium", "&Large"}) rgStaveSize->additem(QString::fromLatin1(c));
    rgStaveSize->setitemindex(2);

    bbGo = new QPushButton(QStringLiteral("D&o it"), this);
    bbGo->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Ca&ncel"), this);
    bbExplain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {bbGo, bbCancel, bbExplain}) buttons->addWidget(b);

    top->addWidget(gbTuning, 0, 0, 1, 2);
    top->addWidget(rgTabstyle, 1, 0);
    top->addWidget(rgStaveSize, 1, 1);
    top->addWidget(gbOperate, 2, 0, 1, 2);
    top->addLayout(buttons, 3, 0, 1, 2);

    connect(bbGo, &QPushButton::clicked, this, [this] { goclick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Listening for a click, not for a change of row, lets the user pick the highlighted tuning
    // again, and keeps rows set by matchstandard() from coming back as a choice.
    connect(lbStandardTAB, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int i = lbStandardTAB->row(item);
        if (i >= 0 && i < 14) settuning(standardtunings[i].pitches);
    });
    setextent(0);
    // Filtering on the application shows the form key presses before the focused child gets them;
    // the destructor takes the filter off again.
    qApp->installEventFilter(this);
}

TTABtoolsform::~TTABtoolsform() { qApp->removeEventFilter(this); }

void TTABtoolsform::settuning(const Ttabpitches &t) { tuningeditor->settuning(t); }
const Ttabpitches &TTABtoolsform::tuning() const { return tuningeditor->tuning; }
int TTABtoolsform::capo() const { return seCapo->value(); }
void TTABtoolsform::setcapo(int c) { seCapo->setValue(c); }
// A negative index, meaning no button chosen, counts as 0, the current stave.
int TTABtoolsform::extent() const { return std::max(0, rgextent->itemindex()); }

// Serves both callers and the radio group's own clicks, so the name list is visible exactly when
// extent 1 is chosen.
void TTABtoolsform::setextent(int e)
{
    rgextent->setitemindex(e);
    lbNames->setVisible(e == 1);
    labNames->setVisible(e == 1);
}

bool TTABtoolsform::durations() const { return cbDurations->isChecked(); }

// Maps button order to style: index 0 gives 3, 1 gives 4 and 2 gives 2. No selection also gives 3.
int TTABtoolsform::tabstyle() const
{
    const int i = rgTabstyle->itemindex();
    return i == 1 ? 4 : i == 2 ? 2 : 3;
}

// Size is relative to Medium: the indexes 0 to 3 become -2 to 1, and the preset index 2 gives 0.
int TTABtoolsform::stavesize() const { return rgStaveSize->itemindex() - 2; }

// Empty when no name is current, which is also the case before the first show fills the list.
std::string TTABtoolsform::focusedname() const
{
    const QListWidgetItem *item = lbNames->currentItem();
    return item ? fromqstring(item->text()) : std::string();
}

void TTABtoolsform::matchstandard()
{
    // Without everymatched_ a first tuning of all zeros would equal the initial matched_ and be
    // skipped, leaving the list and clef unset.
    if (everymatched_ && matched_ == tuningeditor->tuning) return;
    everymatched_ = true;
    matched_ = tuningeditor->tuning;
    const QSignalBlocker quietly(lbStandardTAB);
    lbStandardTAB->clearSelection();
    lbStandardTAB->setCurrentRow(-1);
    tuningeditor->clef = 0;
    // The whole array must be equal. {50, 55, 59, 64} selects row 6 and clef 1; raise its first
    // string to 51 and no row matches, so the list stays unselected and the clef 0.
    for (int i = 0; i < 14; ++i)
        if (standardtunings[i].pitches == tuningeditor->tuning) {
            lbStandardTAB->setCurrentRow(i);
            tuningeditor->clef = standardtunings[i].bass ? 1 : 0;
            return;
        }
}

void TTABtoolsform::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Filling in once only keeps a tuning the user has edited when the form is hidden and shown
    // again.
    if (!activated_) formactivate();
    activated_ = true;
}

void TTABtoolsform::formactivate()
{
    lbNames->clear();
    // Staves often share a name; the set lets each through once, in the order of the staves, and
    // unnamed staves are left out.
    std::set<std::string> seen;
    for (int s = 1; s <= score_.stavecount; ++s) {
        if (!score_.staves[s]) continue;
        const std::string name = score_.staves[s]->sname.str();
        if (!name.empty() && seen.insert(name).second) lbNames->addItem(toqstring(name));
    }
    // The first stave with a type from 2 to 4, the values tabstyle() can return, and a nonzero
    // first pitch supplies the tuning, replacing one set before the first show. With no such stave
    // the editor keeps what it has.
    for (int s = 1; s <= score_.stavecount; ++s) {
        const Tstaverecord *r = score_.staves[s].get();
        if (!r || r->stype < 2 || r->stype > 4 || r->tabp[0] == 0) continue;
        Ttabpitches t{};
        std::copy(std::begin(r->tabp), std::end(r->tabp), t.begin());
        tuningeditor->tuning = t;
        break;
    }
    // The tuning was assigned directly above, so this draw is what brings the list and clef into
    // line with it.
    tuningeditor->drawtuning();
}

// Accepts only a tuning with at least one string. Otherwise Cancel in the message closes the form,
// while OK returns to it with everything as it was.
void TTABtoolsform::goclick()
{
    if (tuningeditor->strings() > 0) {
        accept();
        return;
    }
    const int answer = showmessageboxcentred("TAB tuning", "",
                                             "You have not defined any tuning. Select from one of the standard "
                                             "tunings.\r\rOr shall I cancel this dialog box?",
                                             mtwarning, mbok | mbcancel, 0, false);
    if (answer == mrcancel) reject();
}

bool TTABtoolsform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isVisible()) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees keys for the whole program, so those bound for other windows must pass.
    // isAncestorOf() is also false for a child that is a window of its own, such as a message box.
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    // The editor's answer decides: true swallows the key, false lets it go on to the focused
    // control.
    return tuningeditor->keyevent(static_cast<QKeyEvent *>(event));
}

} // namespace sv
