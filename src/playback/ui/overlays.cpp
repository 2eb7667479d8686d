/*
 * Builds and runs the editor for one overlay group, keeping up to five sounds in widgets rather
 * than in a separate copy. Callers fill the dialog through the setters and read it back through
 * the getters, which go straight to those widgets. Choosing a sound takes three steps that share
 * choosing_ and family_: select names the member, choosefamily lists eight programs, and
 * chooseinstrument writes the pick into that member. Pitch is held as a row number, which
 * overlayoffsets turns into semitones. Closing with OK passes through done, where closecheck may
 * hold the dialog open or turn the result into a cancel.
 */
#include "playback/ui/overlays.h"

#include "model/common.h"
#include "model/session.h"
#include "operations/instrumentgroups.h"
#include "playback/midiservices.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sv {

// Row r of every member's pitch list stands for entry r here, and the three name tables below use
// the same order, so all four must change together. Row 8 has to stay the zero offset, because the
// constructor selects it as the starting pitch.
const std::array<int, 13> overlayoffsets = {36, 31, 28, 24, 19, 16, 12, 7, 0, -5, -12, -24, -36};

namespace {

// Organ stops are named by pipe length, with 8 ft as unison and each halving an octave up. So 4 ft
// stands beside +12, and 2 2/3 ft, a third of 8 ft, beside +19.
const char *const organnames[13] = {"1 ft",      "1\u00b71/3 ft", "1\u00b73/5 ft", "2 ft", "2\u00b72/3 ft",
                                    "3 ft",      "4 ft",          "5\u00b71/3 ft", "8 ft", "10\u00b72/3 ft",
                                    "16 ft",     "32 ft",         "64 ft"};
const char *const semitonenames[13] = {"+36", "+31", "+28", "+24", "+19", "+16", "+12",
                                       "+7",  "0",   "-5",  "-12", "-24", "-36"};
const char *const intervalnames[13] = {"Three octaves higher", "19th higher",  "17th higher",
                                       "Two octaves",          "12th higher",  "Major 10th higher",
                                       "Octave higher",        "Fifth higher", "Unison",
                                       "Fourth lower",         "Octave lower", "Two octaves lower",
                                       "Three octaves lower"};
// The position gives the programs of a family: entry f covers 8 * f + 1 to 8 * f + 8, so Strings
// at 5 covers 41 to 48. Reordering the names would put them over the wrong sounds.
const char *const familynames[16] = {"Piano",    "Tuned Percussion", "Organ",      "Guitar",     "Bass",
                                     "Strings",  "Ensemble",         "Brass",      "Reed",       "Pipe",
                                     "Synth Lead", "Synth Pad",      "Synth Effects", "Ethnic", "Percussive",
                                     "Sound effects"};
const char *const newgroupname = "<Please name this group>";

} // namespace

Toverlays::Toverlays(const Tscore &score, uint16_t cursorstave, QWidget *parent)
    : TKitDialog(parent), score_(score), cursorstave_(cursorstave)
{
    setObjectName(QStringLiteral("Toverlays"));
    setWindowTitle(QStringLiteral("Sound overlays"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Overlay name"), this));
    edName = new QLineEdit(QStringLiteral("<Enter name here>"), this);
    edName->setObjectName(QStringLiteral("edName"));
    // Qt cuts longer text at this limit, also when it comes from setname, so name() can return
    // less than was set.
    edName->setMaxLength(30);
    top->addWidget(edName, 1);
    top->addWidget(new QLabel(QStringLiteral("Number"), this));
    seNumber = new QSpinBox(this);
    seNumber->setObjectName(QStringLiteral("seNumber"));
    // Group numbers lie above the programs 1..128. The box is read-only for the user but setnumber
    // still works, and a number outside the range is pulled to the nearest end: setnumber(0) gives
    // 130.
    seNumber->setRange(130, 255);
    seNumber->setReadOnly(true);
    top->addWidget(seNumber);
    layout->addLayout(top);

    auto *panels = new QHBoxLayout;
    // Members count from 1 to match the panel titles. Slot 0 of the array never gets widgets and
    // its pointers stay null, so nothing may index it.
    for (int k = 1; k <= 5; ++k) {
        auto *box = new QGroupBox(QStringLiteral(" Overlay %1 ").arg(k), this);
        auto *grid = new QVBoxLayout(box);
        Member &m = members[size_t(k)];
        m.instrument = new QSpinBox(box);
        // 0 means that the member is not used; 1..128 are the programs counted from one.
        m.instrument->setRange(0, 128);
        m.name = new QLineEdit(QStringLiteral("NOT USED"), box);
        m.name->setReadOnly(true);
        m.volume = new QSlider(Qt::Vertical, box);
        m.volume->setRange(0, 100);
        m.volume->setValue(100);
        // The volume is set before its signal is connected below, so this first text has to be
        // written by hand and must agree with it.
        m.percent = new QLabel(QStringLiteral("100%"), box);
        m.pitch = new QListWidget(box);
        for (const char *n : organnames) m.pitch->addItem(QString::fromUtf8(n));
        // The layout's own text for row 5 until a naming style is chosen.
        m.pitch->item(5)->setText(QString::fromUtf8("3\u00b71/5 ft"));
        m.pitch->setCurrentRow(8);
        auto *selectbutton = new QPushButton(QStringLiteral("Select"), box);
        auto *removebutton = new QPushButton(QStringLiteral("Remove"), box);
        grid->addWidget(m.instrument);
        grid->addWidget(m.name);
        auto *middle = new QHBoxLayout;
        middle->addWidget(m.volume);
        middle->addWidget(m.pitch, 1);
        grid->addLayout(middle);
        grid->addWidget(m.percent);
        grid->addWidget(selectbutton);
        grid->addWidget(removebutton);
        panels->addWidget(box);
        // The caption follows the spin box whether the value is typed, picked from the lists or
        // set by code, so no other place has to update it. The lambda takes k by value because the
        // loop variable is gone when the signal arrives.
        connect(m.instrument, &QSpinBox::valueChanged, this, [this, k](int v) {
            members[size_t(k)].name->setText(v >= 1 && v <= 128 ? toqstring(instrumentcaption(score_, v))
                                                                : QStringLiteral("NOT USED"));
        });
        connect(m.volume, &QSlider::valueChanged, this,
                [this, k](int v) { members[size_t(k)].percent->setText(QStringLiteral("%1%").arg(v)); });
        connect(selectbutton, &QPushButton::clicked, this, [this, k] { select(k); });
        connect(removebutton, &QPushButton::clicked, this, [this, k] { removemember(k); });
    }
    layout->addLayout(panels, 1);

    auto *bottom = new QHBoxLayout;
    auto *naming = new QGroupBox(QStringLiteral(" Pitch naming"), this);
    auto *namingcolumn = new QVBoxLayout(naming);
    rgNaming = new QButtonGroup(naming);
    int id = 0;
    for (const char *n : {"Organ style", "Semitones", "Interval names"}) {
        auto *b = new QRadioButton(QString::fromLatin1(n), naming);
        rgNaming->addButton(b, id++);
        namingcolumn->addWidget(b);
    }
    // Checking a button from code does not send idClicked, so setnaming does not run here and the
    // pitch lists keep the texts given above.
    rgNaming->button(0)->setChecked(true);
    bottom->addWidget(naming);
    gbSelection = new QGroupBox(QStringLiteral(" Instrument Selection "), this);
    auto *selection = new QHBoxLayout(gbSelection);
    lbFamilies = new QListWidget(gbSelection);
    for (const char *f : familynames) lbFamilies->addItem(QString::fromLatin1(f));
    lbInstruments = new QListWidget(gbSelection);
    selection->addWidget(lbFamilies);
    selection->addWidget(lbInstruments);
    // The selection box stays hidden until select has recorded which member the choice is for.
    gbSelection->hide();
    bottom->addWidget(gbSelection, 1);
    layout->addLayout(bottom);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(makeexplainbutton(this));
    auto *hear = new QPushButton(QStringLiteral("Hear"), this);
    buttons->addWidget(hear);
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(rgNaming, &QButtonGroup::idClicked, this, [this](int style) { setnaming(style); });
    connect(lbFamilies, &QListWidget::itemClicked, this, [this] { choosefamily(lbFamilies->currentRow()); });
    connect(lbInstruments, &QListWidget::itemClicked, this, [this] { chooseinstrument(lbInstruments->currentRow()); });
    connect(hear, &QPushButton::clicked, this, [this] {
        Tstavegroup g;
        getoverlaygroup(score_, number(), g);
        hearoverlaygroup(g, 60, hearbasenote(score_, cursorstave_), 0.25);
    });
    // QDialog::accept ends in the virtual done, which is how the OK button reaches the closing
    // checks.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);
}

void Toverlays::setname(const std::string &name) { edName->setText(toqstring(name)); }
std::string Toverlays::name() const { return fromqstring(edName->text()); }
void Toverlays::setnumber(int n) { seNumber->setValue(n); }
int Toverlays::number() const { return seNumber->value(); }
// Setting the spin box also refreshes the caption through its signal, and limits the value to
// 0..128. Here and in the other accessors k must be 1..5, as the index is not checked.
void Toverlays::setinstrument(int k, int v) { members[size_t(k)].instrument->setValue(v); }
int Toverlays::instrument(int k) const { return members[size_t(k)].instrument->value(); }

void Toverlays::setpitch(int k, int offset)
{
    QListWidget *list = members[size_t(k)].pitch;
    // Dropping the row first means that an offset missing from the table leaves no row chosen
    // instead of the old one. For example setpitch(k, 5) matches nothing, and pitch(k) then
    // returns 0.
    list->setCurrentRow(-1);
    for (int row = 0; row < 13; ++row)
        if (overlayoffsets[size_t(row)] == offset) {
            list->setCurrentRow(row);
            list->scrollToItem(list->item(row));
        }
}

int Toverlays::pitch(int k) const
{
    const int row = members[size_t(k)].pitch->currentRow();
    // A member without a pitch row sounds at pitch.
    return row >= 0 && row < 13 ? overlayoffsets[size_t(row)] : 0;
}

void Toverlays::setvolume(int k, int v) { members[size_t(k)].volume->setValue(v); }
int Toverlays::volume(int k) const { return members[size_t(k)].volume->value(); }

void Toverlays::select(int k)
{
    // A number outside 1..5 falls back to the first member, so after this call choosing_ is always
    // a usable index.
    choosing_ = k >= 1 && k <= 5 ? k : 1;
    lbInstruments->clearSelection();
    gbSelection->show();
}

// Instrument 0 alone takes the member out of the group and turns its caption to NOT USED; the
// pitch row goes back to unison.
void Toverlays::removemember(int k)
{
    setinstrument(k, 0);
    setpitch(k, 0);
    setvolume(k, 0);
}

void Toverlays::choosefamily(int family)
{
    // The list's current row is -1 when nothing is chosen, and such a call leaves both the family
    // and the shown instruments as they were.
    if (family < 0 || family > 15) return;
    family_ = family;
    lbInstruments->clear();
    for (int i = 1; i <= 8; ++i) lbInstruments->addItem(toqstring(instrumentcaption(score_, 8 * family + i)));
}

void Toverlays::chooseinstrument(int item)
{
    // Nothing is written until a family has been listed and a member selected; -1 and 0 are the
    // starting values that mark those steps as not done.
    if (family_ < 0 || item < 0 || item > 7 || choosing_ == 0) return;
    gbSelection->hide();
    // Family 5, item 0 gives 41, and the last case, family 15, item 7, gives 128. choosing_ and
    // family_ keep their values, so the next Select opens on the same family.
    setinstrument(choosing_, 8 * family_ + item + 1);
}

// Only the texts of the rows change. The chosen row stays, and since pitch() works from the row
// number, switching style cannot alter the sound. Any style other than 1 or 2 gives the organ
// names.
void Toverlays::setnaming(int style)
{
    const char *const *names = style == 1 ? semitonenames : style == 2 ? intervalnames : organnames;
    for (int k = 1; k <= 5; ++k)
        for (int row = 0; row < 13; ++row) members[size_t(k)].pitch->item(row)->setText(QString::fromUtf8(names[row]));
}

// The first clef byte picks the base, and the flags in bytes 2 and 3 move it an octave up or down.
// A first byte of 1 with byte 3 set gives 48 - 12 = 36; with both flags set the shifts cancel. A
// number that is no stave gives 60, middle C, before any clef is read.
int Toverlays::hearbasenote(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return 60;
    const std::array<uint8_t, 5> clef = firstclefrecord(score, s);
    int base = 60;
    switch (clef[0]) {
    case 1: base = 48; break;
    case 2: case 3: base = 54; break;
    default: break;
    }
    if (clef[2]) base += 12;
    if (clef[3]) base -= 12;
    return base;
}

// The name is checked before the sounds, so a silent group with an unusable name is still held
// open. The result and the flag are separate answers: true with asifcancelled set means close, but
// store nothing.
bool Toverlays::closecheck(bool &asifcancelled)
{
    asifcancelled = false;
    const std::string heading = "Creating new group";
    const std::string n = fromqstring(edName->text());
    if (n == newgroupname || edName->text().trimmed().isEmpty()) {
        showmessagebox(heading, "No group name found. Please give the group a name", mtwarning, mbok);
        return false;
    }
    if (instrumentbyname(n)) {
        showmessagebox(heading, "This name belongs to a regular midi instrument. Please change the name before closing.",
                       mterror, mbok);
        return false;
    }
    const int other = groupbyname(score_, n);
    // Finding the group's own number is no clash, so group 131 can be edited and closed under its
    // existing name.
    if (other && other != number()) {
        showmessagebox(heading, "This name belongs to another group. Please change the name before closing.", mterror,
                       mbok);
        return false;
    }
    bool sounding = false;
    // One member with both an instrument and some volume is enough; instrument 41 at volume 0 does
    // not count.
    for (int k = 1; k <= 5; ++k) sounding = sounding || (instrument(k) && volume(k) > 0);
    if (!sounding) {
        showmessagebox(heading, "There are no instruments defined with non-zero volume defined.\r\rNo data saved.",
                       mtwarning, mbok);
        asifcancelled = true;
    }
    return true;
}

void Toverlays::done(int result)
{
    if (result == QDialog::Accepted) {
        bool cancelled = false;
        // Returning without calling the base class is what keeps the dialog open.
        if (!closecheck(cancelled)) return;
        // The caller then sees an ordinary cancel and needs no separate test for a silent group.
        if (cancelled) result = QDialog::Rejected;
    }
    TKitDialog::done(result);
}

} // namespace sv
