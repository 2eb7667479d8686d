/*
 * Picks one built-in instrument by its identifier, from a family tree or a list of recent ones.
 * Both widgets carry the identifier under Qt::UserRole and pass it to choose(), which sets chosen_
 * and the state of the play and OK buttons. The first show copies the shared recentinstruments
 * into the dialog's own array, OK moves the choice to its front, and hiding writes it back. Names
 * are looked up in the tree, so the recent list has to be filled before nodes are removed from it.
 */
#include "dialogs/instrumlistform.h"

#include "dialogs/dialoghost.h"
#include "model/presets.h"
#include "services/programsettings.h"
#include "services/ui/explainhelp.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

namespace {

// One entry of a tree written flat, parents before children. An entry belongs to the nearest
// earlier one that is a level higher, so "Piccolo" at depth 2 falls under "Flutes" at depth 1;
// moving entries can change their family.
struct Tnode {
    const char *text;
    int id;    // 0 for a family
    int depth; // 0 top level
};

// The families and their instruments in the order shown.
const Tnode tree[] = {
    {"Woodwind", 0, 0},
    {"Flutes", 0, 1},
    {"Piccolo", 9004, 2}, {"Flute", 9003, 2}, {"Alto Flute", 9001, 2}, {"Bass Flute", 9002, 2},
    {"Flute in Eb", 9005, 2},
    {"Recorders", 0, 1},
    {"Sopranino Recorder", 9010, 2}, {"Soprano (Descant) Recorder", 9011, 2}, {"Treble (Alto) Recorder", 9012, 2},
    {"Tenor Recorder", 9013, 2}, {"Bass Recorder", 9014, 2}, {"Great Bass Recorder", 9015, 2},
    {"Contrabass Recorder", 9016, 2},
    {"Oboes", 0, 1},
    {"Oboe", 9020, 2}, {"Cor Anglais", 9021, 2}, {"Oboe d'Amore", 9022, 2}, {"Bass Oboe", 9023, 2},
    {"Heckelphone", 9024, 2},
    {"Clarinets", 0, 1},
    {"B flat Clarinet", 9040, 2}, {"Clarinet in A", 9041, 2}, {"Clarinet in C", 9042, 2},
    {"E flat Clarinet", 9044, 2}, {"Bass Clarinet", 9045, 2}, {"Basset Horn in F", 9048, 2},
    {"Clarinet in D", 9043, 2}, {"Alto Clarinet in E flat", 9047, 2}, {"Contrabass Clarinet", 9046, 2},
    {"Contra Alto in Eb", 9049, 2},
    {"Bassoons", 0, 1},
    {"Bassoon", 9030, 2}, {"Contra Bassoon", 9031, 2},
    {"Saxophones", 0, 0},
    {"Sopranino Sax", 9100, 1}, {"Soprano Sax", 9101, 1}, {"Alto Sax", 9102, 1}, {"Tenor Sax", 9103, 1},
    {"Baritone Sax", 9104, 1}, {"Bass Saxophone", 9105, 1}, {"Contrabass Sax", 9106, 1},
    {"Brass - orchestral", 0, 0},
    {"Horns", 0, 1},
    {"in F", 9068, 2}, {"Wagner Tuba (Bb)", 9069, 2}, {"Wagner Tuba (F)", 9070, 2},
    {"Trumpets", 0, 1},
    {"Piccolo Trumpet in A", 9060, 2}, {"Piccolo Trumpet in Bb", 9061, 2}, {"Trumpet in Bb", 9062, 2},
    {"Trumpet in C", 9063, 2}, {"Trumpet in D", 9064, 2}, {"Trumpet in Eb", 9065, 2},
    {"Bass Trumpet in Bb", 9066, 2}, {"Bass Trumpet in Eb", 9067, 2},
    {"Trombones", 0, 1},
    {"Alto Trombone", 9080, 2}, {"Tenor Trombone", 9081, 2}, {"Bass Trombone", 9082, 2},
    {"Contrabass Trombone", 9083, 2}, {"Valve Trombone", 9085, 2},
    {"Tubas", 0, 1},
    {"Bass Tuba in Bb", 9090, 2}, {"Bass Tuba in C", 9091, 2}, {"Bass Tuba in F", 9092, 2},
    {"Tenor Tuba", 9095, 2},
    {"Tuned Percussion", 0, 0},
    {"Piano", 9120, 1}, {"Celesta", 9121, 1}, {"Glockenspiel", 9122, 1}, {"Vibraphone", 9123, 1},
    {"Marimba", 9124, 1}, {"Xylophone", 9125, 1}, {"Tubular Bells", 9126, 1}, {"Timpani", 9127, 1},
    {"Harmonium", 9129, 1}, {"Harpsichord", 9130, 1}, {"Harp", 9132, 1},
    {"Strings", 0, 0},
    {"Violin", 9140, 1}, {"Viola", 9141, 1}, {"Cello", 9142, 1}, {"Double Bass", 9143, 1}, {"Harp", 9144, 1},
    {"Guitar", 9145, 1},
    {"Voice", 0, 0},
    {"Soprano", 9150, 1}, {"Alto", 9151, 1}, {"Tenor", 9152, 1}, {"Bass", 9153, 1}, {"Choir", 9154, 1},
    {"Piano", 9120, 0},
    {"Brass Band", 0, 0},
    {"Soprano Cornet", 9160, 1}, {"Cornet in Bb", 9161, 1}, {"Flugelhorn", 9162, 1}, {"Eb Horn", 9163, 1},
    {"Baritone Bb", 9164, 1}, {"Trombone", 9165, 1}, {"Bass Trombone", 9166, 1}, {"Euphonium", 9167, 1},
    {"Eb Bass", 9168, 1}, {"Bb Bass", 9169, 1},
    {"Other", 0, 0},
    {"Harmonica", 9131, 1}, {"Piano Accordion", 9128, 1},
};

// The identifier less instrumentstringbase is the index into instruments. Outside the table the
// result is null, which callers must test.
const Tinstrument *instrumentof(int id)
{
    const int i = id - instrumentstringbase;
    return i >= 0 && i < instrumentcount ? &instruments[size_t(i)] : nullptr;
}

// Puts an item before its children; formactivate() relies on this order when it deletes from the
// end.
void alltreeitems(QTreeWidgetItem *item, std::vector<QTreeWidgetItem *> &out)
{
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) alltreeitems(item->child(i), out);
}

std::vector<QTreeWidgetItem *> treeitems(const QTreeWidget *tree)
{
    std::vector<QTreeWidgetItem *> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) alltreeitems(tree->topLevelItem(i), out);
    return out;
}

} // namespace

// 0 marks an empty place, so it is reported as absent even when the list holds zeros.
int recentindex(const std::array<uint16_t, 12> &list, uint16_t id)
{
    const auto at = std::find(list.begin(), list.end(), id);
    return id != 0 && at != list.end() ? int(at - list.begin()) : -1;
}

// With 5, 7, 9 and zeros, removing entry 1 leaves 5, 9 and zeros. An index outside the list
// changes nothing.
void recentremove(std::array<uint16_t, 12> &list, int i)
{
    if (i < 0 || i >= int(list.size())) return;
    std::move(list.begin() + i + 1, list.end(), list.begin() + i);
    list.back() = 0;
}

// The ranges overlap and move towards the end, so the copy has to start from the back. Duplicates
// are not looked for: okclick() removes the old place first.
void recentinsert(std::array<uint16_t, 12> &list, uint16_t id)
{
    std::move_backward(list.begin(), list.end() - 1, list.end());
    list.front() = id;
}

Tinstrumlistform::Tinstrumlistform(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Tinstrumlistform"));
    setWindowTitle(QStringLiteral("Instrument List"));
    auto *top = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Instrument Selection "), this);
    auto *grouplayout = new QHBoxLayout(group);
    tvinstrums = new QTreeWidget(group);
    tvinstrums->setObjectName(QStringLiteral("tvinstrums"));
    tvinstrums->setHeaderHidden(true);
    tvinstrums->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Holds the latest item at each depth, which becomes the parent of the next deeper one. Three
    // places fit depths 0 to 2; a deeper level in the table needs a larger array.
    QTreeWidgetItem *parents[3] = {};
    for (const Tnode &n : tree) {
        auto *item = n.depth == 0 ? new QTreeWidgetItem(tvinstrums) : new QTreeWidgetItem(parents[n.depth - 1]);
        item->setText(0, QString::fromLatin1(n.text));
        item->setData(0, Qt::UserRole, n.id);
        parents[n.depth] = item;
    }
    auto *recentcolumn = new QVBoxLayout;
    recentcolumn->addWidget(new QLabel(QStringLiteral("Recently used"), group));
    lbrecent = new QListWidget(group);
    lbrecent->setObjectName(QStringLiteral("lbrecent"));
    recentcolumn->addWidget(lbrecent, 1);
    butclear = new QPushButton(QStringLiteral("Clear &Recent List"), group);
    butundefined = new QPushButton(QStringLiteral("Make Undefined"), group);
    recentcolumn->addWidget(butclear);
    recentcolumn->addWidget(butundefined);
    grouplayout->addWidget(tvinstrums, 3);
    grouplayout->addLayout(recentcolumn, 2);
    top->addWidget(group, 1);
    bbPlay = new QPushButton(QStringLiteral("(no sound selected)"), this);
    bbPlay->setObjectName(QStringLiteral("bbPlay"));
    top->addWidget(bbPlay);
    bitbutOK = new QPushButton(QStringLiteral("&OK"), this);
    bitbutOK->setDefault(true);
    bitbutCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BitbutExplain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {bitbutOK, bitbutCancel, BitbutExplain}) buttons->addWidget(b);
    top->addLayout(buttons);
    resize(520, 420);

    connect(bitbutOK, &QPushButton::clicked, this, [this] { okclick(); });
    connect(bitbutCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbPlay, &QPushButton::clicked, this, [this] { play(); });
    connect(butclear, &QPushButton::clicked, lbrecent, &QListWidget::clear);
    connect(butundefined, &QPushButton::clicked, this, [this] {
        tvinstrums->clearSelection();
        choose(0);
    });
    // A family carries 0, so clicking one leaves nothing chosen and turns off OK and the play
    // button.
    connect(tvinstrums, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        lbrecent->clearSelection();
        choose(item ? item->data(0, Qt::UserRole).toInt() : 0);
    });
    connect(lbrecent, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        choose(item ? item->data(Qt::UserRole).toInt() : 0);
    });
    // Starts with nothing chosen, which also brings the buttons into the matching state.
    choose(0);
}

// 0 is refused at once, as it would match the first family. An identifier that occurs twice gives
// its first node: "Piano" is found under "Tuned Percussion", not at the top level.
QTreeWidgetItem *Tinstrumlistform::nodeof(int id) const
{
    if (id == 0) return nullptr;
    for (QTreeWidgetItem *item : treeitems(tvinstrums))
        if (item->data(0, Qt::UserRole).toInt() == id) return item;
    return nullptr;
}

std::string Tinstrumlistform::instrname(int id) const
{
    const QTreeWidgetItem *item = nodeof(id);
    return item ? item->text(0).toStdString() : std::string();
}

// The identifier is not checked: one without a node is still taken, with an empty name on the play
// button. 0 means no choice.
void Tinstrumlistform::choose(int id)
{
    chosen_ = id;
    bbPlay->setText(id != 0 ? QStringLiteral("&Hear ") + QString::fromStdString(instrname(id))
                            : QStringLiteral("(No sound selected)"));
    bitbutOK->setEnabled(id != 0);
    bbPlay->setEnabled(id != 0);
}

// The recent list is loaded and the tree thinned on the first show only; showing the dialog again
// keeps both as they are.
void Tinstrumlistform::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    if (!activated_) formactivate();
    activated_ = true;
}

// Runs however the dialog is closed. After a cancel it writes back the array as loaded, since
// within this code only okclick() changes it after that.
void Tinstrumlistform::hideEvent(QHideEvent *event)
{
    recentinstruments = recent;
    TKitDialog::hideEvent(event);
}

void Tinstrumlistform::formactivate()
{
    recent = recentinstruments;
    lbrecent->clear();
    for (uint16_t id : recent)
        if (id != 0) {
            // Done before the tree is thinned below: afterwards an instrument taken out of the
            // tree would have no name to show.
            auto *item = new QListWidgetItem(QString::fromStdString(instrname(id)), lbrecent);
            item->setData(Qt::UserRole, int(id));
        }
    // Instruments written on two staves cannot be one stave's instrument.
    std::vector<QTreeWidgetItem *> items = treeitems(tvinstrums);
    // From the end, children come before their parents. Deleting a parent first would delete its
    // children too and leave their pointers dangling in this vector.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const Tinstrument *instrument = instrumentof((*it)->data(0, Qt::UserRole).toInt());
        if (instrument && instrument->flags == 7) delete *it;
    }
}

void Tinstrumlistform::play()
{
    const Tinstrument *instrument = instrumentof(chosen_);
    Tdialoghost *w = scorehost();
    if (!instrument || !w) return;
    // Off for the length of the call, then on again.
    bbPlay->setEnabled(false);
    // The low byte is read as a signed number of steps: 0xFE gives -2, so both ends of the range
    // are played 2 lower than written.
    const int shift = int8_t(instrument->transposition & 0xFF);
    w->playinstrumentrange(instrument->program, instrument->lowest + shift, instrument->highest + shift, 127, 0.2);
    bbPlay->setEnabled(true);
}

// Brings the visible list and the array recent up to date separately: the list by name and by the
// rows that fit, the array by identifier and its twelve places.
void Tinstrumlistform::okclick()
{
    // An empty list has a size hint of -1, so the 1 guards the division. A viewport 200 high with
    // items of 17 gives 11 rows.
    const int itemheight = std::max(1, lbrecent->sizeHintForRow(0));
    const int rows = lbrecent->count() > 0 ? std::max(1, lbrecent->viewport()->height() / itemheight) : 12;
    const QString name = QString::fromStdString(instrname(chosen_));
    // Compared by name, so choosing the "Harp" under "Strings" also takes out the one from "Tuned
    // Percussion". Backwards, because removing an item shifts the later ones; takeItem() gives up
    // ownership, hence the delete.
    for (int i = lbrecent->count() - 1; i >= 0; --i)
        if (lbrecent->item(i)->text() == name) delete lbrecent->takeItem(i);
    // Makes room at the last row that fits, so the new item does not push the list beyond the
    // view.
    if (lbrecent->count() >= rows) delete lbrecent->takeItem(rows - 1);
    auto *item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, chosen_);
    lbrecent->insertItem(0, item);
    if (chosen_ != 0) {
        // The old place goes first, so that an identifier stands only once: 5, 7, 9 with 9 chosen
        // becomes 9, 5, 7.
        const int at = recentindex(recent, uint16_t(chosen_));
        if (at >= 0) recentremove(recent, at);
        recentinsert(recent, uint16_t(chosen_));
    }
    // Closing hides the dialog, and hideEvent() then saves recent, so the array must be complete
    // by now.
    accept();
}

} // namespace sv
