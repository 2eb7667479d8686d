/*
 * Collects a transposition and hands it to the callback given to the constructor; the score is
 * only read here. The controls start from the settings of the last run, and the interval list and
 * the semitone box are kept in step. doit then works in a fixed order: it refuses empty requests,
 * asks for confirmation, turns the extent into a set of staves with a range, asks the remaining
 * questions and calls the callback. The settings are stored only after the callback succeeds.
 */
#include "dialogs/xposeform.h"

#include "services/programsettings.h"
#include "model/score.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace sv {

namespace {

const char *const heading = "Transposing";
// The once-only messages of the dialog, by string number. Both are shown
// whatever the user's level; their numbers stay below 2000, the bits that the
// settings keep between runs.
constexpr int32_t allclefsmessage = 1960, stemsmessage = 1961;

// The index is 24 minus the semitones: 0 is +24, 17 is +7 (a perfect 5th up), 24 is unison and 48
// is -24. The order and the count of 49 must stay matched to the range of seDistance.
const char *const intervals[49] = {
    "Two octaves up", "Major 14th up", "Minor 14th up", "Major 13th up", "Minor 13th up", "12th up",
    "Augmented 11th up", "11th up", "Major 10th up", "Minor 10th up", "Major 9th up", "Minor 9th up",
    "One octave up", "Major 7th up", "Minor 7th up", "Major 6th up", "Minor 6th up", "Perfect 5th up",
    "Augmented 4th (tritone) up", "Perfect 4th up", "Major 3rd up", "Minor 3rd up", "Major 2nd up (1 tone)",
    "Minor 2nd up (semitone)", "Unison", "Minor 2nd down (semitone)", "Major 2nd down (1 tone)",
    "Minor 3rd down", "Major 3rd down", "Perfect 4th down", "Augmented 4th (tritone) down", "Perfect 5th down",
    "Minor 6th down", "Major 6th down", "Minor 7th down", "Major 7th down", "Octave down", "Minor 9th down",
    "Major 9th down", "Minor 10th down", "Major 10th down", "11th down", "Augmented 11th down", "12th down",
    "Minor 13th down", "Major 13th down", "Minor 14th down", "Major 14th down", "Two octaves down"};

// Clef items 0..4 and the codes they stand for.
constexpr uint8_t clefcodes[5] = {clefnone, cleftreble, clefbass, clefalto, cleftenor};
// Parallel to clefcodes and to the items of rgclef, so all three must be changed together. Item 0
// means no clef change and has no name to show.
const char *const clefnames[5] = {"", "Treble (G)", "Bass (F)", "Alto (C)", "Tenor (C)"};

// Captions carry "&" to mark their shortcut letters; messages that quote them need the plain text.
QString withoutampersands(QString s) { return s.remove(QLatin1Char('&')); }

// Stave names are texts of the score: compared in their own character set.
std::string upper(const std::string &s) { return ansiuppercase(s); }

} // namespace

// The score is held by reference and must outlive the dialog, while the cursor is copied and so
// stays as it was at opening.
TXposeForm::TXposeForm(const Tscore &score, const Txposecursor &cursor, Tapply apply, QWidget *parent)
    : TKitDialog(parent), score_(score), cursor_(cursor), apply_(std::move(apply))
{
    setWindowTitle(QString::fromLatin1(heading));
    cbinterval = new QComboBox(this);
    cbinterval->setObjectName(QStringLiteral("cbinterval"));
    for (const char *i : intervals) cbinterval->addItem(QString::fromLatin1(i));
    seDistance = new QSpinBox(this);
    seDistance->setObjectName(QStringLiteral("seDistance"));
    seDistance->setRange(-24, 24);
    auto *distancelabel = new QLabel(QStringLiteral("Di&stance and Direction"), this);
    distancelabel->setBuddy(seDistance);

    rgextent = new TRadioGroup(QStringLiteral("Extent"), this);
    rgextent->setObjectName(QStringLiteral("rgextent"));
    rgextent->additem(QStringLiteral("C&urrent ") + QString::fromStdString(termstave()));
    rgextent->additem(QStringLiteral("&Whole score"));
    rgextent->additem(QStringLiteral("&All staves named ..."));
    lbnames = new QLabel(QStringLiteral("Sta&ves named:"), this);
    lbstavenames = new QListWidget(this);
    lbstavenames->setObjectName(QStringLiteral("lbstavenames"));
    lbstavenames->setSelectionMode(QAbstractItemView::MultiSelection);
    lbnames->setBuddy(lbstavenames);

    rgclef = new TRadioGroup(QStringLiteral("Clef Change"), this);
    rgclef->setObjectName(QStringLiteral("rgclef"));
    for (const char *c : {"&No change", "To treble (&G) clef", "To bass (&F) clef", "To Alto (&C) clef",
                          "To &Tenor (C) clef"})
        rgclef->additem(QString::fromLatin1(c));
    cbstemchange = new QCheckBox(QStringLiteral("Adjust ste&ms"), this);
    cbstemchange->setObjectName(QStringLiteral("cbstemchange"));
    cbstemchange->setToolTip(QStringLiteral("Take care with this option - it works best with simple melody lines"));
    cbrespace = new QCheckBox(QStringLiteral("&Respace notes"), this);
    cbrespace->setObjectName(QStringLiteral("cbrespace"));
    cbrespace->setChecked(true);

    bbDoIt = new QPushButton(QStringLiteral("&Do it!"), this);
    bbDoIt->setObjectName(QStringLiteral("bbDoIt"));
    bbDoIt->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Canc&el"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = makeexplainbutton(this);

    auto *distance = new QHBoxLayout;
    distance->addWidget(distancelabel);
    distance->addWidget(seDistance);
    distance->addWidget(new QLabel(QStringLiteral("semitones"), this));
    distance->addStretch();
    auto *names = new QVBoxLayout;
    names->addWidget(lbnames);
    names->addWidget(lbstavenames);
    auto *middle = new QGridLayout;
    middle->addWidget(rgextent, 0, 0);
    middle->addLayout(names, 0, 1, 2, 1);
    middle->addWidget(rgclef, 1, 0);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(cbstemchange);
    boxes->addWidget(cbrespace);
    boxes->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bbDoIt, BitBtn2, BitBtn1}) buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbinterval);
    layout->addLayout(distance);
    layout->addLayout(middle);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    // Each of the two distance controls follows the other.
    connect(cbinterval, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && seDistance->value() != 24 - i) seDistance->setValue(24 - i);
    });
    // The comparison in each handler ends the exchange. Picking item 17 sets the box to 7, whose
    // signal computes 24 - 7 = 17, finds that item already current and stops.
    connect(seDistance, &QSpinBox::valueChanged, this, [this](int v) {
        if (cbinterval->currentIndex() != 24 - v) cbinterval->setCurrentIndex(24 - v);
    });
    connect(rgextent, &TRadioGroup::itemclicked, this, [this] { checkcombination(true); });
    connect(rgclef, &TRadioGroup::itemclicked, this, [this] { checkcombination(true); });
    connect(bbDoIt, &QPushButton::clicked, this, [this] { doit(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrcancel); });

    setdistance(transposedistance);
    // A stored item beyond the five clefs falls back to 0, no change.
    rgclef->setitemindex(transposeclef <= 4 ? transposeclef : 0);
    // A stored extent of 2 opens as the current stave, because the names chosen for that run are
    // not stored with it.
    rgextent->setitemindex(transposeextent == 1 ? 1 : 0);
    fillstavenames();
    // Comes after the list is filled and the extent is set, as it reads both. Here it just greys
    // out the names, because the extent is 0 or 1.
    checkcombination(false);
}

int TXposeForm::distance() const { return seDistance->value(); }

// The list is set explicitly because the box sends no signal when its value doesn't change: with 0
// in a new box, the list would stay on its first item, two octaves up. Reading the value back
// applies the clamp, so 30 becomes 24 and item 0.
void TXposeForm::setdistance(int semitones)
{
    seDistance->setValue(semitones);
    cbinterval->setCurrentIndex(24 - seDistance->value());
}

bool TXposeForm::respace() const { return cbrespace->isChecked(); }
void TXposeForm::setrespace(bool on) { cbrespace->setChecked(on); }

void TXposeForm::fillstavenames()
{
    // Clearing also drops the user's selection, so a refill starts with no names chosen.
    lbstavenames->clear();
    std::set<std::string> seen;
    for (int s = 1; s <= score_.stavecount; ++s) {
        // Staves count from 1. Empty slots and staves without a name give no entry.
        if (!score_.staves[s] || score_.staves[s]->sname.empty()) continue;
        const std::string name = score_.staves[s]->sname.str();
        // insert reports false for a key it already has. "Violin" followed by "VIOLIN" lists just
        // "Violin", and choosing it later selects both staves, since doit compares in the same
        // upper case.
        if (seen.insert(upper(name)).second) lbstavenames->addItem(toqstring(name));
    }
}

// Keeps the name list enabled only for the extent "all staves named". The parameter is true for a
// user's click and false for the constructor's call, which must not bring up the clef message.
void TXposeForm::checkcombination(bool clicked)
{
    const bool named = rgextent->itemindex() == 2;
    lbnames->setEnabled(named);
    lbstavenames->setEnabled(named);
    if (named && lbstavenames->count() == 0) {
        showmessagebox(heading,
                       "To use this option you must have given the staves names.\n\nEither give the staves names "
                       "with Stave Attributes>General or transpose one stave at a time.",
                       mtwarning, mbok);
        // Without names this extent can't be used, so the choice goes back to the current stave.
        // The list was enabled above and has to be disabled again.
        rgextent->setitemindex(0);
        lbnames->setEnabled(false);
        lbstavenames->setEnabled(false);
        return;
    }
    // Applies when a clef change is combined with the whole score or named staves, where more than
    // one stave may get the new clef.
    if (clicked && rgclef->itemindex() > 0 && rgextent->itemindex() >= 1)
        showmessageonce(allclefsmessage, everylevel, false);
}

// Describes the choices as the controls show them, before doit builds the stave set. A distance of
// -3 over the whole score reads "Transpose the whole score by 3 semitones down".
std::string TXposeForm::confirmationtext() const
{
    const int d = distance();
    std::string extent = "this one stave";
    if (rgextent->itemindex() == 1) extent = "the whole score";
    if (rgextent->itemindex() == 2) {
        extent = "All staves named ";
        const QList<QListWidgetItem *> chosen = lbstavenames->selectedItems();
        // The slash goes before each name but the first, as in "Violin/Viola".
        for (int i = 0; i < chosen.size(); ++i) extent += (i ? "/" : "") + chosen[i]->text().toLatin1().toStdString();
    }
    const int clef = rgclef->itemindex();
    std::string text = "You have chosen:\n\nTranspose " + extent + " by " + std::to_string(std::abs(d)) +
                       " semitone" + (std::abs(d) == 1 ? "" : "s") + " " + (d > 0 ? "up" : "down");
    if (clef > 0) text += std::string("\n\n  all clef(s) changed to ") + clefnames[clef];
    text += cbstemchange->isChecked() ? "\n\nwith" : "\n\nwithout";
    return text + " automatic stem adjustments" + "\r\rIs this correct?";
}

// There are three ways out: an incomplete request or a refused run returns with the dialog open, a
// declined question closes it with that answer, and a completed run closes it with mryes.
void TXposeForm::doit()
{
    const int extent = rgextent->itemindex();
    if (extent == 2 && lbstavenames->selectedItems().isEmpty()) {
        showmessagebox(heading,
                       "For the \"" + withoutampersands(rgextent->itemcaption(2)).toLatin1().toStdString() +
                           "\" option you must first select one or more " + termstave() + " names in the \"" +
                           withoutampersands(lbnames->text()).toLatin1().toStdString() + "\" box.",
                       mterror, mbok);
        return;
    }
    Ttransposition t;
    t.semitones = distance();
    // A negative index, with no item chosen, counts as no change and must not reach the array
    // below.
    const int clefitem = std::max(0, rgclef->itemindex());
    t.clef = clefcodes[clefitem];
    t.stems = cbstemchange->isChecked();
    // Any one of distance, clef or stems is enough to go on, so a run of 0 semitones that only
    // changes clefs is accepted.
    if (t.semitones == 0 && t.clef == clefnone && !t.stems) {
        showmessagebox(heading,
                       "Aw, c'mon! \n\nI positively refuse to attempt to transpose by no distance at all, and no "
                       "clef change, and no adjustment of stem direction. Be reasonable: you can do that all by "
                       "yourself!",
                       mterror, mbok);
        return;
    }
    // With no distance, respacing is turned off in the check box itself, before it is read into
    // the run. It stays unticked if the dialog remains open.
    if (t.semitones == 0) setrespace(false);
    t.respace = respace();

    // Starting from mrok lets users above level 3 go on without the confirmation.
    int answer = mrok;
    if (userlevel <= 3) answer = showmessagebox(heading, confirmationtext(), mtconfirmation, mbok | mbcancel);
    // Asked only if the confirmation was not declined. Its answer replaces the earlier one, so
    // declining here stops the run too.
    if (answer == mrok && t.stems) answer = showmessageonce(stemsmessage, everylevel, true);

    // One entry more than there are staves, so stave numbers index it directly and entry 0 stays
    // false.
    t.selected.assign(size_t(score_.stavecount) + 1, false);
    if (extent == 0) {
        // A cursor that is on no stave ends the attempt without a message and leaves the dialog
        // open.
        if (!isstave(score_, cursor_.stave)) return;
        t.selected[cursor_.stave] = true;
        // The range is the cursor's whole system, although only the one stave in it is marked.
        t.first = cursor_.systemfirst;
        t.last = cursor_.systemlast;
    } else {
        std::set<std::string> names;
        // Turns the list text back into the score's character set before upper-casing, so the keys
        // match those made from the stave names below.
        for (const QListWidgetItem *i : lbstavenames->selectedItems()) names.insert(upper(fromqstring(i->text())));
        t.first = 1;
        t.last = score_.stavecount;
        // The whole score takes each existing stave, named or not. For named staves the
        // upper-cased name must be among the chosen ones, and empty slots are left out in both
        // cases.
        for (int s = 1; s <= score_.stavecount; ++s)
            t.selected[size_t(s)] =
                score_.staves[s] && (extent == 1 || names.count(upper(score_.staves[s]->sname.str())));
    }
    // Closes with the declining answer. The callback is not called and the stored settings keep
    // their values.
    if (answer != mrok) {
        done(answer);
        return;
    }
    // Asked only of a run that goes ahead: a declined one has no key to write.
    t.sixkey = asksixaccidentalkey(findsixaccidentalkey(score_, t.selected, t.first, t.last, t.semitones));
    // The question comes up only when the clef changes and a selected stave has such a mark. Any
    // answer but yes leaves clearoctavemarks as it was.
    if (t.clef != clefnone && octaveclefselected(score_, t.selected))
        t.clearoctavemarks = showmessagebox(heading,
                                            "One or more of the clefs on the stave(s) have '8' markers on them. Do "
                                            "you want to get rid of these on the new clefs?",
                                            mtconfirmation, mbyes | mbno) == mryes;

    // A refusal leaves the score as it was and the dialog open.
    if (!apply_ || !apply_({std::move(t), extent})) return;
    // Reached only after a successful run, so a refused one doesn't alter the next opening. The
    // distance is read from the control because t has been moved from, and its range of -24..24
    // fits int8_t.
    transposeextent = uint8_t(extent);
    transposedistance = int8_t(distance());
    transposeclef = uint8_t(clefitem);
    done(mryes);
}

} // namespace sv
