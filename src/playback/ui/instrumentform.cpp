/*
 * Lets the user choose an instrument number: 1 to 129 from family lists or favourites, 130 to 255
 * from the named groups, 0 for none. The click handlers set choseninstrument and the display
 * fields; rows are turned into numbers by arithmetic, through groupnumbers_ or by comparing
 * captions. New and edited groups are written into score_ when the overlay dialog is accepted, not
 * when this form is, so Abort does not undo them. Favourites are loaded on showing and stored in
 * done.
 */
#include "playback/ui/instrumentform.h"

#include "model/common.h"
#include "operations/instrumentgroups.h"
#include "playback/midiservices.h"
#include "playback/ui/overlays.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv {

std::function<void(uint8_t program)> TInstrumentForm::scaleplayer;
// When set, it answers for the overlay dialog instead of exec, and its return value is taken as
// the dialog result.
std::function<int(QDialog &)> TInstrumentForm::overlayrunner;

namespace {

// Index f stands for the eight programs 8f + 1 to 8f + 8, so the order is fixed by the program
// numbers.
const char *const familynames[16] = {"Piano", "Tuned Percussion", "Organ",     "Guitar",       "Bass",
                                     "Strings", "Ensemble",       "Brass",     "Reed",         "Pipe",
                                     "Synth Lead", "Synth Pad",   "Synth effects", "Ethnic",   "Percussive",
                                     "Sound Effects"};
struct Tpage {
    const char *caption;
    std::vector<int> lists;
};
// Each family from 0 to 15 has to appear exactly once: clearfamilies goes through all 16 list
// pointers without a null check, and a family named twice would overwrite its pointer.
const Tpage pages[] = {{"&Keyboard", {0, 1, 2}},  {"&Strings", {3, 4, 5}},      {"Ensemble && &Brass", {6, 7}},
                       {"&Reed && Pipe", {8, 9}}, {"&Synth", {10, 11, 12}},     {"O&ther", {13, 14, 15}}};

int runoverlay(QDialog &d) { return TInstrumentForm::overlayrunner ? TInstrumentForm::overlayrunner(d) : d.exec(); }

// A std::function takes the place of a signal, so the class needs no Q_OBJECT and can stay local
// to this source file.
class Tclicklabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (clicked) clicked();
        QLabel::mousePressEvent(event);
    }
};

} // namespace


TInstrumentForm::TInstrumentForm(Tscore &score, uint16_t cursorstave, QWidget *parent)
    : TKitDialog(parent), score_(score), cursorstave_(cursorstave)
{
    setObjectName(QStringLiteral("TInstrumentForm"));
    setWindowTitle(QStringLiteral("General Midi Instruments"));
    auto *layout = new QVBoxLayout(this);
    pagecontrol = new QTabWidget(this);
    pagecontrol->setObjectName(QStringLiteral("pagecontrol"));
    for (const Tpage &page : pages) {
        auto *w = new QWidget(pagecontrol);
        auto *row = new QHBoxLayout(w);
        for (int f : page.lists) {
            auto *column = new QVBoxLayout;
            column->addWidget(new QLabel(QString::fromLatin1(familynames[f]), w));
            auto *list = new QListWidget(w);
            // The tag leads from a family to its numbers: f = 3 gives 6024 and thus 25 to 32.
            // familyclick repeats this arithmetic and must change with it.
            const int tag = 6000 + 8 * f;
            for (int n = tag - 5999; n <= tag - 5992; ++n)
                list->addItem(QStringLiteral("%1 %2").arg(n).arg(toqstring(instrumentcaption(score_, n))));
            // Number 129 becomes a ninth row, index 8, for which familyclick computes 8 + 6120 -
            // 5999 = 129.
            if (f == 15) list->addItem(QStringLiteral("129 ") + toqstring(instrumentcaption(score_, 129)));
            list->setMinimumHeight(list->sizeHintForRow(0) * list->count() + 6);
            families[size_t(f)] = list;
            // itemClicked comes from a mouse click alone, so clearing or selecting rows in code
            // does not call the handlers back. f and list are captured by value, as both change
            // with each turn of the loop.
            connect(list, &QListWidget::itemClicked, this, [this, f, list] { familyclick(f, list->currentRow()); });
            column->addWidget(list);
            row->addLayout(column);
        }
        pagecontrol->addTab(w, QString::fromLatin1(page.caption));
    }
    auto *favpage = new QWidget(pagecontrol);
    auto *favlayout = new QVBoxLayout(favpage);
    lbFavourites = new QListWidget(favpage);
    lbFavourites->setObjectName(QStringLiteral("lbFavourites"));
    favlayout->addWidget(lbFavourites);
    pagecontrol->addTab(favpage, QStringLiteral("&Favourites"));
    connect(lbFavourites, &QListWidget::itemClicked, this, [this] { favouriteclick(lbFavourites->currentRow()); });

    auto *grouppage = new QWidget(pagecontrol);
    auto *grid = new QGridLayout(grouppage);
    grid->addWidget(new QLabel(QStringLiteral("Groups Available"), grouppage), 0, 0);
    lbGroups = new QListWidget(grouppage);
    lbGroups->setObjectName(QStringLiteral("lbGroups"));
    grid->addWidget(lbGroups, 1, 0, 4, 1);
    auto *newbutton = new QPushButton(QStringLiteral("New Group"), grouppage);
    auto *editbutton = new QPushButton(QStringLiteral("Edit Group"), grouppage);
    grid->addWidget(newbutton, 1, 1);
    grid->addWidget(editbutton, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Number"), grouppage), 3, 1);
    edChosenGroupNum = new QLineEdit(grouppage);
    edChosenGroupNum->setReadOnly(true);
    grid->addWidget(edChosenGroupNum, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Details"), grouppage), 0, 2);
    memoGroupInfo = new QPlainTextEdit(grouppage);
    memoGroupInfo->setReadOnly(true);
    grid->addWidget(memoGroupInfo, 1, 2, 4, 1);
    pagecontrol->addTab(grouppage, QStringLiteral("Gro&ups"));
    connect(lbGroups, &QListWidget::itemClicked, this, [this] { groupclick(lbGroups->currentRow()); });
    connect(newbutton, &QPushButton::clicked, this, [this] { newgroup(); });
    connect(editbutton, &QPushButton::clicked, this, [this] { editgroup(); });
    layout->addWidget(pagecontrol, 1);

    auto *bottom = new QHBoxLayout;
    auto *label = new Tclicklabel(QStringLiteral("Instrument selected: "), this);
    label->clicked = [this] { noneclick(); };
    bottom->addWidget(label);
    edInstrument = new QLineEdit(QStringLiteral("(none)"), this);
    edInstrument->setObjectName(QStringLiteral("edInstrument"));
    edInstrument->setReadOnly(true);
    bottom->addWidget(edInstrument, 1);
    auto *sbPlay = new QToolButton(this);
    sbPlay->setObjectName(QStringLiteral("sbPlay"));
    sbPlay->setText(QStringLiteral("\u25b6"));
    sbPlay->setToolTip(QStringLiteral("Hear it"));
    bottom->addWidget(sbPlay);
    layout->addLayout(bottom);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(makeexplainbutton(this));
    buttons->addStretch();
    auto *none = new QPushButton(QStringLiteral("&None"), this);
    none->setObjectName(QStringLiteral("bbNone"));
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto *abort = new QPushButton(QStringLiteral("&Abort"), this);
    for (QPushButton *b : {none, ok, abort}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(sbPlay, &QToolButton::clicked, this, [this] { play(); });
    connect(none, &QPushButton::clicked, this, [this] { noneclick(); });
    // accept ends in the overridden done, which can refuse to close.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // This path runs through done as well, so the favourites are stored here too.
    connect(abort, &QPushButton::clicked, this, [this] { done(abortresult); });
    fillgroups();
    resize(760, 420);
}

void TInstrumentForm::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    fillfavourites();
}

void TInstrumentForm::fillfavourites()
{
    lbFavourites->clear();
    // 0 marks an empty slot and is skipped, so a row need not have the index of its slot.
    for (uint32_t n : favourites)
        if (n > 0 && n <= 255) lbFavourites->addItem(toqstring(instrumentcaption(score_, int(n))));
}

// groupnumbers_ runs parallel to the rows, since unnamed groups leave gaps: with only 130 and 133
// named, row 1 means 133. Both must be rebuilt together.
void TInstrumentForm::fillgroups()
{
    lbGroups->clear();
    groupnumbers_.clear();
    for (int g = 130; g <= 255; ++g)
        if (!score_.stavegroups[g].name.str().empty()) {
            lbGroups->addItem(toqstring(score_.stavegroups[g].name.str()));
            groupnumbers_.push_back(g);
        }
}

// Leaves the list at index except alone; -1 matches none and clears all 16. The current row is
// reset separately, because clearSelection does not touch it.
void TInstrumentForm::clearfamilies(int except)
{
    for (int f = 0; f < 16; ++f)
        if (f != except) families[size_t(f)]->clearSelection(), families[size_t(f)]->setCurrentRow(-1);
}

void TInstrumentForm::favouritetotop(const QString &name)
{
    // Goes backwards, so that removing a row does not shift those still to be checked. takeItem
    // hands over ownership, hence the delete.
    for (int i = lbFavourites->count() - 1; i >= 0; --i)
        if (lbFavourites->item(i)->text() == name) delete lbFavourites->takeItem(i);
    lbFavourites->insertItem(0, name);
    while (lbFavourites->count() > 20) delete lbFavourites->takeItem(lbFavourites->count() - 1);
    lbFavourites->setCurrentRow(0);
}

void TInstrumentForm::familyclick(int list, int item)
{
    if (list < 0 || list > 15 || item < 0 || item >= families[size_t(list)]->count()) return;
    // Row 3 of list 2 gives 3 + 6016 - 5999 = 20. The result lies between 1 and 129 and fits
    // uint8_t.
    const int number = item + (6000 + 8 * list) - 5999;
    choseninstrument = uint8_t(number);
    const QString name = toqstring(instrumentcaption(score_, number));
    edInstrument->setText(name);
    favouritetotop(name);
    clearfamilies(list);
}

void TInstrumentForm::favouriteclick(int item)
{
    if (item < 0 || item >= lbFavourites->count()) return;
    // The text is copied first, because favouritetotop deletes the item it came from.
    const QString name = lbFavourites->item(item)->text();
    edInstrument->setText(name);
    favouritetotop(name);
    clearfamilies(-1);
    // Rows carry no number, so the caption is searched among 1 to 129 and the first match wins;
    // without one the choice stays 0.
    choseninstrument = 0;
    for (int n = 1; n <= 129; ++n)
        if (toqstring(instrumentcaption(score_, n)) == name) {
            choseninstrument = uint8_t(n);
            break;
        }
}

void TInstrumentForm::groupclick(int item)
{
    if (item < 0 || item >= int(groupnumbers_.size())) return;
    choseninstrument = uint8_t(groupnumbers_[size_t(item)]);
    showgroup();
}

void TInstrumentForm::showgroup()
{
    const int g = choseninstrument;
    // Numbers below 130 are no groups, so the fields keep their contents when newgroup or
    // editgroup call this while an ordinary instrument is chosen.
    if (g < 130) return;
    edChosenGroupNum->setText(QString::number(g));
    edInstrument->setText(toqstring(score_.stavegroups[g].name.str()));
    QStringList lines;
    for (int i = 1; i <= 5; ++i) {
        const Tgroupmember &m = score_.stavegroups[g].members[i];
        if (!m.instrument) continue;
        lines << toqstring(instrumentcaption(score_, m.instrument) + " " + transpositionwording(m.shift) + " and volume " +
                           std::to_string(m.volume) + "%")
              << QString();
    }
    memoGroupInfo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TInstrumentForm::noneclick()
{
    choseninstrument = 0;
    edInstrument->setText(QStringLiteral("(none)"));
    memoGroupInfo->clear();
    edChosenGroupNum->clear();
    clearfamilies(-1);
    lbFavourites->clearSelection();
    lbGroups->clearSelection();
}

void TInstrumentForm::play()
{
    // The Groups page is recognised as the parent of lbGroups, so that list must stay a direct
    // child of its tab page. On other pages, 0 and group numbers play nothing.
    if (pagecontrol->currentWidget() == lbGroups->parentWidget()) {
        Tstavegroup g;
        getoverlaygroup(score_, choseninstrument, g);
        hearoverlaygroup(g, 127, 60, 0.25);
    } else if (scaleplayer && choseninstrument >= 1 && choseninstrument <= 129) {
        scaleplayer(choseninstrument);
    }
}

void TInstrumentForm::newgroup()
{
    const int number = firstfreegroup(score_);
    if (number == 0) {
        showmessagebox("Creating new group", "Every group number from 130 to 255 is in use.", mterror, mbok);
        return;
    }
    Toverlays d(score_, cursorstave_, this);
    d.setnumber(number);
    d.setname("<Please name this group>");
    for (int k = 1; k <= 5; ++k) {
        d.setinstrument(k, 0);
        d.setpitch(k, 0);
        d.setvolume(k, 100);
    }
    if (runoverlay(d) == QDialog::Accepted) {
        Tstavegroup &g = score_.stavegroups[number];
        g.name = d.name().substr(0, 30);
        // Packs the members without gaps: panels 1, 3 and 4 fill slots 1, 2 and 3. With five
        // panels, slot is at most 5 when written.
        int slot = 1;
        for (int k = 1; k <= 5; ++k)
            if (d.instrument(k))
                g.members[slot++] = Tgroupmember{uint8_t(d.instrument(k)), int8_t(d.pitch(k)), uint8_t(d.volume(k))};
        fillgroups();
    }
    showgroup();
}

void TInstrumentForm::editgroup()
{
    const int item = lbGroups->currentRow();
    if (item < 0 || item >= int(groupnumbers_.size())) return;
    const int number = groupnumbers_[size_t(item)];
    Tstavegroup &g = score_.stavegroups[number];
    Toverlays d(score_, cursorstave_, this);
    d.setnumber(number);
    d.setname(g.name.str());
    // panel advances only for filled slots, so members 1 and 4 appear in panels 1 and 2, and the
    // remaining panels are emptied below.
    int panel = 1;
    for (int i = 1; i <= 5; ++i)
        if (g.members[i].instrument) {
            d.setinstrument(panel, g.members[i].instrument);
            d.setpitch(panel, g.members[i].shift);
            d.setvolume(panel, g.members[i].volume);
            ++panel;
        }
    for (; panel <= 5; ++panel) d.setinstrument(panel, 0);
    if (runoverlay(d) == QDialog::Accepted) {
        g.name = d.name().substr(0, 30);
        int slot = 1;
        for (int k = 1; k <= 5; ++k)
            if (d.instrument(k))
                g.members[slot++] = Tgroupmember{uint8_t(d.instrument(k)), int8_t(d.pitch(k)), uint8_t(d.volume(k))};
        // Slots after the last member are zeroed, or an instrument removed in the dialog would
        // remain in the group.
        for (; slot <= 5; ++slot) g.members[slot] = Tgroupmember{0, 0, 0};
    }
    sortgroupmembers(g);
    // fillgroups clears the list and with it the current row, so the row is remembered and
    // restored.
    const int keep = lbGroups->currentRow();
    fillgroups();
    lbGroups->setCurrentRow(keep);
    showgroup();
}

void TInstrumentForm::done(int result)
{
    // Returning without calling the base class keeps the form open when OK is pressed with no
    // instrument, unless the user confirms with Yes.
    if (result == QDialog::Accepted && choseninstrument == 0 &&
        showmessagebox("MIDI instruments", "No instrument chosen, OK?", mtwarning, mbyes | mbno) != mryes)
        return;
    // Cleared first, so that slots beyond the length of the list end as 0.
    favourites.fill(0);
    for (int i = 0; i < lbFavourites->count() && i < 20; ++i) {
        const QString name = lbFavourites->item(i)->text();
        // Captions are turned back into numbers, groups included; the first match wins, and an
        // unmatched caption leaves its slot 0, which fillfavourites skips.
        for (int n = 1; n <= 255; ++n)
            if (toqstring(instrumentcaption(score_, n)) == name) {
                favourites[size_t(i)] = uint32_t(n);
                break;
            }
    }
    TKitDialog::done(result);
}

} // namespace sv
