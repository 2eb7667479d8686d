/*
 * Lets the user pick one percussion note from a tree or from a recent list, and keeps that list in
 * most-recent-first order. Both lists carry the note number as item data and report through
 * selectsound, which holds the choice and labels the play button. Showing the dialog copies the
 * program-wide recentpercussion into recent_, and hiding it copies recent_ back. OK therefore has
 * to update recent_ before it closes the dialog. Note 0 stands for no sound throughout.
 */
#include "playback/ui/percmapform.h"

#include "model/pitch.h"
#include "services/programstate.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

// Shared by all instances of the dialog and empty until someone assigns it.
std::function<void(uint8_t)> TPercmapform::hear;

namespace {

// The name labels the tree only; the play button and the recent list take their text from
// drumsoundname by way of the note.
struct Tdrum {
    const char *name;
    int note;
};
// An initializer_list only points at its elements. The arrays behind the static table below live
// as long as the table does, but a Tfamily assigned from a temporary list would be left pointing
// at nothing.
struct Tfamily {
    const char *name;
    std::initializer_list<Tdrum> drums;
};

// A sound may stand in more than one family, as Vibraslap (58) and Claves (75) do, because a
// choice is known by its note and not by its place in the tree. No entry may use note 0, which
// means no sound.
const Tfamily families[] = {
    {"Drums", {{"Acoustic bass", 35}, {"Bass drum", 36}, {"Acoustic Snare", 38}, {"Electric Snare", 40},
               {"Mute Surdo", 86}, {"Open Surdo", 87}, {"High Bongo", 60}, {"Low Bongo", 61},
               {"Mute High Conga", 62}, {"Open High Conga", 63}, {"Low Conga", 64}}},
    {"Toms", {{"Low floor tom", 41}, {"Hi floor tom", 43}, {"Low tom", 45}, {"Low-mid tom", 47}, {"Hi-mid tom", 48},
              {"High tom", 50}}},
    {"Cymbals", {{"Closed hi hat", 42}, {"Pedal hi hat", 44}, {"Open hi hat", 46}, {"Crash cymbal 1", 49},
                 {"Crash cymbal 2", 57}, {"Ride cymbal 1", 51}, {"Ride cymbal 2", 59}, {"Splash cymbal", 55},
                 {"Chinese cymbal", 52}}},
    {"Bells", {{"Ride bell", 53}, {"Cow bell", 56}, {"High agogo", 67}, {"Low agogo", 68}, {"Metronome bell", 34},
               {"Jingle bell", 83}, {"Bell tree", 84}}},
    {"Scrapers & Shakers", {{"Tambourine", 54}, {"Cabasa", 69}, {"Maracas", 70}, {"Short guiro", 73},
                            {"Long guiro", 74}, {"Claves", 75}, {"Scratch push", 29}, {"Scratch pull", 30},
                            {"Vibraslap", 58}, {"Castanets", 85}, {"Shaker", 82}}},
    {"Whistles", {{"Short whistle", 71}, {"Long whistle", 72}, {"Mute cuica", 78}, {"Open cuica", 79}}},
    {"Triangles", {{"Mute triange", 80}, {"Open triangle", 81}}},
    {"Noises", {{"Vibraslap", 58}, {"High Q", 27}, {"Slap", 28}, {"Square Click", 32}, {"Metronome click", 33},
                {"Hand clap", 39}}},
    {"Wood & sticks", {{"Sticks", 31}, {"Side stick", 37}, {"Claves", 75}, {"Hi wood block", 76},
                       {"Low wood block", 77}}},
    {"Metal Drums", {{"High timbale", 65}, {"Low timbale", 66}}},
};

QString drumname(int note)
{
    return QString::fromStdString(drumsoundname(note));
}

} // namespace

TPercmapform::TPercmapform(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Percmapform"));
    setWindowTitle(QStringLiteral("Percussion Map"));
    auto *group = new QGroupBox(QStringLiteral(" Percussion Selection "), this);
    tvinstrums = new QTreeWidget(group);
    tvinstrums->setObjectName(QStringLiteral("tvinstrums"));
    tvinstrums->setHeaderHidden(true);
    for (const Tfamily &f : families) {
        auto *family = new QTreeWidgetItem(tvinstrums, {QString::fromLatin1(f.name)});
        // A family heading carries 0, so clicking it selects no sound.
        family->setData(0, Qt::UserRole, 0);
        for (const Tdrum &d : f.drums) new QTreeWidgetItem(family, {QString::fromLatin1(d.name)});
        // The children were added in table order, so child i belongs to drum i. std::data is
        // needed because an initializer_list has no index operator.
        for (int i = 0; i < family->childCount(); ++i)
            family->child(i)->setData(0, Qt::UserRole, std::data(f.drums)[i].note);
    }
    lbrecent = new QListWidget(group);
    lbrecent->setObjectName(QStringLiteral("lbrecent"));
    bbPlay = new QPushButton(QStringLiteral("(No sound selected)"), group);
    bbPlay->setObjectName(QStringLiteral("bbPlay"));
    bbclear = new QPushButton(QStringLiteral("Clear &Recent List"), group);
    bbundefined = new QPushButton(QStringLiteral("Make Undefined"), group);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Recently used"), group));
    right->addWidget(lbrecent);
    right->addWidget(bbPlay);
    right->addWidget(bbclear);
    right->addWidget(bbundefined);
    auto *inside = new QHBoxLayout(group);
    inside->addWidget(tvinstrums);
    inside->addLayout(right);
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbOK);
    buttons->addWidget(bbCancel);
    auto *all = new QVBoxLayout(this);
    all->addWidget(group);
    all->addLayout(buttons);

    connect(tvinstrums, &QTreeWidget::itemClicked, this, [this] { tvinstrumsClick(); });
    connect(lbrecent, &QListWidget::itemClicked, this, [this] { lbrecentClick(); });
    connect(bbPlay, &QPushButton::clicked, this, [this] { bbPlayClick(); });
    connect(bbclear, &QPushButton::clicked, this, [this] { bbclearClick(); });
    connect(bbundefined, &QPushButton::clicked, this, [this] { bbundefinedClick(); });
    connect(bbOK, &QPushButton::clicked, this, [this] { bbOKClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The only place that changes chosen_, so the button text cannot drift from the choice. It leaves
// the highlights in the tree and the recent list alone; the click handlers see to those.
void TPercmapform::selectsound(uint8_t note)
{
    chosen_ = note;
    bbPlay->setText(note == 0 ? QStringLiteral("(No sound selected)") : QStringLiteral("&Hear ") + drumname(note));
}

void TPercmapform::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    FormActivate();
}

void TPercmapform::hideEvent(QHideEvent *event)
{
    FormDeactivate();
    TKitDialog::hideEvent(event);
}

// The list is rebuilt at each showing. Zeros are unused slots of the fixed array and get no row,
// so a row number need not equal an index in recent_.
void TPercmapform::FormActivate()
{
    recent_ = recentpercussion;
    lbrecent->clear();
    for (uint8_t note : recent_) {
        if (note == 0) continue;
        auto *item = new QListWidgetItem(drumname(note), lbrecent);
        item->setData(Qt::UserRole, note);
    }
}

// Runs after Cancel as well, which does no harm to the order, since only bbOKClick changes
// recent_.
void TPercmapform::FormDeactivate()
{
    recentpercussion = recent_;
}

void TPercmapform::tvinstrumsClick()
{
    // Clearing the other list leaves a single highlight, the one that matches the choice.
    lbrecent->clearSelection();
    const QTreeWidgetItem *item = tvinstrums->currentItem();
    selectsound(uint8_t(item ? item->data(0, Qt::UserRole).toInt() : 0));
}

void TPercmapform::bbundefinedClick()
{
    tvinstrums->clearSelection();
    // clearSelection removes the highlight but keeps the current item, which is what
    // tvinstrumsClick reads, so that is reset too.
    tvinstrums->setCurrentItem(nullptr);
    selectsound(0);
}

void TPercmapform::lbrecentClick()
{
    // Starting from no sound covers the click that leaves nothing selected.
    selectsound(0);
    const QList<QListWidgetItem *> chosen = lbrecent->selectedItems();
    if (!chosen.isEmpty()) selectsound(uint8_t(chosen.front()->data(Qt::UserRole).toInt()));
}

void TPercmapform::bbPlayClick()
{
    // Calling an empty std::function throws, so the dialog stays silent when no player is
    // assigned.
    if (chosen_ != 0 && hear) hear(chosen_);
}

void TPercmapform::bbclearClick()
{
    lbrecent->clear();
}

// Moves the choice to the top of both the visible list and recent_. The two are handled separately
// because the list is limited by its height on screen and the array by its fixed size.
void TPercmapform::bbOKClick()
{
    // sizeHintForRow gives -1 for an empty list; 16 then stands in, which also keeps the division
    // below from meeting zero. A viewport of 160 pixels with rows of 16 holds 10.
    const int itemheight = std::max(1, lbrecent->sizeHintForRow(0) > 0 ? lbrecent->sizeHintForRow(0) : 16);
    const int rows = std::max(1, lbrecent->viewport()->height() / itemheight);
    const QString name = chosen_ == 0 ? drumname(0) : drumname(chosen_);
    // Runs from the end because taking a row moves the later ones up. takeItem hands the item over
    // to the caller, hence the delete.
    for (int i = lbrecent->count() - 1; i >= 0; --i)
        if (lbrecent->item(i)->text() == name) delete lbrecent->takeItem(i);
    // Makes room for the new top row: with 10 rows visible and 10 items, the item at index 9 goes.
    if (lbrecent->count() >= rows) delete lbrecent->takeItem(rows - 1);
    auto *top = new QListWidgetItem(name);
    top->setData(Qt::UserRole, chosen_);
    lbrecent->insertItem(0, top);
    if (chosen_ != 0) {
        auto at = std::find(recent_.begin(), recent_.end(), chosen_);
        // A sound not yet in the array takes over the last slot, so the oldest one drops out.
        if (at == recent_.end()) at = recent_.end() - 1;
        // Shifts the entries before the slot one place back and closes the gap. With 38, 42, 49 at
        // the front and 49 chosen, the array becomes 49, 38, 42 and the rest stays put.
        std::move_backward(recent_.begin(), at, at + 1);
        recent_.front() = chosen_;
    }
    // Comes last, because closing hides the dialog and FormDeactivate then stores recent_.
    accept();
}

} // namespace sv
