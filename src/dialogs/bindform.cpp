/*
 * Runs a tabbed dialog for editing one stave of a score: its joining and bracketing, type, line
 * count, sound, bar number display and TAB tuning. The constructor builds and wires the pages. The
 * owner loads and reads values through the get/set pairs, which work on the widgets themselves
 * plus a few cached fields. The first show then fills in what comes straight from the score. The
 * cached stave type decides which pages are visible and which line counts are offered, so type
 * changes go through setstavetype. Edits to the tuning library are written at once, independently
 * of OK or Cancel.
 */
#include "dialogs/bindform.h"

#include "dialogs/dialoghost.h"
#include "dialogs/instrumlistform.h"
#include "dialogs/tuningeditor.h"
#include "layout/emptystaves.h"
#include "model/common.h"
#include "model/notecolumns.h"
#include "model/session.h"
#include "model/presets.h"
#include "operations/instrumentgroups.h"
#include "services/helprouter.h"
#include "services/library1.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace sv {

namespace {

// Instrument numbers for which upperinstrumentclick ticks Uniform Volume. With any other number it
// clears the tick, so adding or removing an entry changes the default for that instrument.
constexpr uint8_t fixedvolumeinstruments[] = {7, 11, 17, 20, 21, 23, 110};

// Stave types are 0 for normal, 1 for drum kit and 2 to 4 for the three TAB styles, so one range
// test covers TAB.
bool istab(int type) { return type >= 2 && type <= 4; }

// Names and texts are the score's (single bytes a letter).
QString q(const std::string &s) { return toqstring(s); }

// Gives the word for "every nth barline". 1 yields an empty string because "every barline" needs
// no number, and 0 is treated as 5 and yields "5th". Otherwise 2 gives "2nd", 3 gives "3rd" and 4
// gives "4th".
std::string ordinal(int n)
{
    if (n == 1) return "";
    if (n == 0) n = 5;
    if (n < 2 || n > 15) return std::to_string(n) + "th";
    return std::to_string(n) + (n == 2 ? "nd" : n == 3 ? "rd" : "th");
}

QString instrumentbuttontext(const Tscore &score, uint8_t n)
{
    // Qt button text treats a single ampersand as a shortcut marker and hides it, so those in an
    // instrument name are doubled to show literally.
    QString caption = q(instrumentcaption(score, n));
    caption.replace(QStringLiteral("&"), QStringLiteral("&&"));
    return caption + QStringLiteral("...");
}

} // namespace


// Builds the widgets first, then connects the signals, then applies starting values through the
// ordinary setters. That order matters: setstavetype looks up pages by pointer, and setreplicate
// and setvolume touch widgets on different parts of the form.
Tbindform::Tbindform(Tscore &score, uint16_t s, QWidget *parent) : TKitDialog(parent), score_(score), stave_(s)
{
    setObjectName(QStringLiteral("Tbindform"));
    const QString stave = q(termstave());
    auto *top = new QVBoxLayout(this);

    auto *namerow = new QHBoxLayout;
    edStavename = new QLineEdit(this);
    edStavename->setObjectName(QStringLiteral("edStavename"));
    auto *labname = new QLabel(QStringLiteral("Instrument/sta&ve Name"), this);
    labname->setBuddy(edStavename);
    namerow->addWidget(labname);
    namerow->addWidget(edStavename, 1);
    panReplicate = new QFrame(this);
    panReplicate->setFrameShape(QFrame::Panel);
    panReplicate->setLineWidth(1);
    auto *replayout = new QHBoxLayout(panReplicate);
    cbreplicate = new QCheckBox(QStringLiteral("&Replicate Attributes"), panReplicate);
    cbreplicate->setObjectName(QStringLiteral("cbreplicate"));
    replayout->addWidget(cbreplicate);
    namerow->addWidget(panReplicate);
    top->addLayout(namerow);

    pages = new QTabWidget(this);
    top->addWidget(pages, 1);

    // General.
    pageGeneral = new QWidget;
    auto *general = new QGridLayout(pageGeneral);
    rgConn = new TRadioGroup(QStringLiteral(" Connecting ") + stave + QStringLiteral(" "), pageGeneral);
    rgConn->setObjectName(QStringLiteral("rgConn"));
    rgConn->additem(QStringLiteral("&Do not join to next"));
    rgConn->additem(QStringLiteral("&Join to next"));
    auto *binding = new QGroupBox(QStringLiteral(" Type of binding "), pageGeneral);
    auto *bindlayout = new QVBoxLayout(binding);
    cbcurly = new QCheckBox(QStringLiteral("W&ith brace"), binding);
    cbBarline = new QCheckBox(QStringLiteral("Barlin&e through"), binding);
    cbBracket = new QCheckBox(QStringLiteral("&With bracket"), binding);
    cbbrackdown = new QCheckBox(QStringLiteral("Br&acket with next"), binding);
    cbsqbrace = new QCheckBox(QStringLiteral("Square brace"), binding);
    for (QCheckBox *b : {cbcurly, cbBarline, cbBracket, cbbrackdown, cbsqbrace}) bindlayout->addWidget(b);
    cbcurly->setObjectName(QStringLiteral("cbcurly"));
    cbBarline->setObjectName(QStringLiteral("cbBarline"));
    cbBracket->setObjectName(QStringLiteral("cbBracket"));
    cbbrackdown->setObjectName(QStringLiteral("cbbrackdown"));
    cbsqbrace->setObjectName(QStringLiteral("cbsqbrace"));
    rgStaveType = new TRadioGroup(QStringLiteral(" Stave Type "), pageGeneral);
    rgStaveType->setObjectName(QStringLiteral("rgStaveType"));
    rgStaveType->additem(QStringLiteral("Nor&mal"));
    rgStaveType->additem(QStringLiteral("Drum &kit"));
    rgStaveType->additem(QStringLiteral("T&AB"));
    auto *other = new QGroupBox(QStringLiteral(" Other "), pageGeneral);
    auto *otherlayout = new QVBoxLayout(other);
    cbpagebreak = new QCheckBox(QStringLiteral(" Page break a&fter ") + stave, other);
    cbpagebreak->setObjectName(QStringLiteral("cbpagebreak"));
    cbpagebreak->setToolTip(QStringLiteral("Tick to make a forced page break after this ") + stave);
    rgstavelines = new TRadioGroup(QStringLiteral(" ") + q(termstavecap()) + QStringLiteral(" lines "), other);
    rgstavelines->setObjectName(QStringLiteral("rgstavelines"));
    rgstavesize = new TRadioGroup(QStringLiteral(" ") + q(termstavecap()) + QStringLiteral(" size "), other);
    rgstavesize->setObjectName(QStringLiteral("rgstavesize"));
    rgstavesize->additem(QStringLiteral("Nor&mal"));
    rgstavesize->additem(QStringLiteral("Sma&ll"));
    cbinvisible = new QCheckBox(QStringLiteral("Invisi&ble"), other);
    cbinvisible->setObjectName(QStringLiteral("cbinvisible"));
    otherlayout->addWidget(cbpagebreak);
    auto *linesandsize = new QHBoxLayout;
    linesandsize->addWidget(rgstavelines);
    linesandsize->addWidget(rgstavesize);
    otherlayout->addLayout(linesandsize);
    otherlayout->addWidget(cbinvisible);
    general->addWidget(rgConn, 0, 0);
    general->addWidget(binding, 1, 0);
    general->addWidget(rgStaveType, 0, 1);
    general->addWidget(other, 1, 1);
    pages->addTab(pageGeneral, QStringLiteral("&General"));

    // Sound.
    pageSound = new QWidget;
    auto *sound = new QVBoxLayout(pageSound);
    auto *instrument = new QGroupBox(QStringLiteral(" Instrument "), pageSound);
    auto *instlayout = new QGridLayout(instrument);
    // The two instrument buttons get their captions from setupperinstrument and
    // setlowerinstrument, so they stay blank until those run at the end of the constructor.
    bbInstrumentUp = new QPushButton(instrument);
    bbInstrumentUp->setObjectName(QStringLiteral("bbInstrumentUp"));
    bbInstrumentDn = new QPushButton(instrument);
    bbInstrumentDn->setObjectName(QStringLiteral("bbInstrumentDn"));
    bbInstrSelect = new QPushButton(QStringLiteral("&Quick Selection"), instrument);
    bbInstrSelect->setObjectName(QStringLiteral("bbInstrSelect"));
    instlayout->addWidget(new QLabel(QStringLiteral("All stems"), instrument), 0, 0);
    instlayout->addWidget(bbInstrumentUp, 0, 1);
    instlayout->addWidget(new QLabel(QStringLiteral("Stems Down only"), instrument), 1, 0);
    instlayout->addWidget(bbInstrumentDn, 1, 1);
    instlayout->addWidget(bbInstrSelect, 2, 1);
    auto *soundgroup = new QGroupBox(QStringLiteral(" Sound "), pageSound);
    auto *soundlayout = new QGridLayout(soundgroup);
    seTranspose = new QSpinBox(soundgroup);
    seTranspose->setObjectName(QStringLiteral("seTranspose"));
    // Two octaves either way. QSpinBox clamps to this range, so settransposition cannot store
    // anything beyond it.
    seTranspose->setRange(-24, 24);
    auto *labtranspose = new QLabel(QStringLiteral("&Transpose by"), soundgroup);
    labtranspose->setBuddy(seTranspose);
    soundlayout->addWidget(labtranspose, 0, 0);
    soundlayout->addWidget(seTranspose, 0, 1);
    soundlayout->addWidget(new QLabel(toqstring(termsemitones()), soundgroup),
                           0, 2);
    soundlayout->addWidget(new QLabel(QStringLiteral("Pitch"), soundgroup), 1, 0);
    butOctup = new QPushButton(QStringLiteral("Octa&ve Up"), soundgroup);
    butoctdown = new QPushButton(QStringLiteral("Octave &Down"), soundgroup);
    butUnison = new QPushButton(QStringLiteral("At pitch"), soundgroup);
    soundlayout->addWidget(butOctup, 1, 1);
    soundlayout->addWidget(butoctdown, 1, 2);
    soundlayout->addWidget(butUnison, 1, 3);
    cbUniVol = new QCheckBox(QStringLiteral("&Uniform Volume"), soundgroup);
    cbUniVol->setObjectName(QStringLiteral("cbUniVol"));
    cbUniVol->setToolTip(QStringLiteral("Ignore changes of volume such as crescendos"));
    soundlayout->addWidget(cbUniVol, 2, 0, 1, 2);
    soundlayout->addWidget(new QLabel(QStringLiteral("Relative volume"), soundgroup), 3, 0);
    pbvolume = new QSlider(Qt::Horizontal, soundgroup);
    pbvolume->setObjectName(QStringLiteral("pbvolume"));
    pbvolume->setRange(0, 100);
    labinstrumvol = new QLabel(soundgroup);
    labinstrumvol->setObjectName(QStringLiteral("labinstrumvol"));
    soundlayout->addWidget(pbvolume, 3, 1, 1, 2);
    soundlayout->addWidget(labinstrumvol, 3, 3);
    sound->addWidget(instrument);
    sound->addWidget(soundgroup);
    sound->addStretch();
    pages->addTab(pageSound, QStringLiteral("&Sound"));

    // Bar numbers.
    pageBarnum = new QWidget;
    auto *barnum = new QVBoxLayout(pageBarnum);
    // This label and Label4 are filled in by formactivate, since their wording depends on the
    // score's bar number options.
    labbarnumtype = new QLabel(pageBarnum);
    labbarnumtype->setObjectName(QStringLiteral("labbarnumtype"));
    Label4 = new QLabel(pageBarnum);
    cbbarnums = new QCheckBox(QStringLiteral("Sho&w %1 numbers on this %2").arg(q(termbar()), stave), pageBarnum);
    cbbarnums->setObjectName(QStringLiteral("cbbarnums"));
    barnum->addWidget(labbarnumtype);
    barnum->addWidget(Label4);
    barnum->addWidget(cbbarnums);
    barnum->addStretch();
    pages->addTab(pageBarnum, q(termbarcap()) + QStringLiteral(" &numbering"));

    // TAB.
    pageTab = new QWidget;
    auto *tab = new QGridLayout(pageTab);
    tuningeditor = new TTuningeditor(pageTab);
    tuningeditor->setObjectName(QStringLiteral("tuningeditor"));
    // Before the editor draws, the library list is made to highlight the entry equal to the
    // current tuning. The result is not needed here. The hook is installed before lbTunings is
    // created, which is why tuningmatcheslibrary tests that pointer.
    tuningeditor->beforedraw = [this] { tuningmatcheslibrary(); };
    // On a TAB stave the line count is the string count, so an edited tuning rebuilds the choice
    // as that single number. A count outside 1 to 15 leaves the list empty, hence the test before
    // selecting an entry.
    tuningeditor->changed = [this] {
        if (!istab(type_)) return;
        setstavelinechoices({tuningeditor->strings()});
        if (rgstavelines->itemcount() > 0) rgstavelines->setitemindex(0);
    };
    seCapo = new QSpinBox(pageTab);
    seCapo->setObjectName(QStringLiteral("seCapo"));
    seCapo->setRange(-10, 20);
    auto *labcapo = new QLabel(QStringLiteral("Ca&po"), pageTab);
    labcapo->setBuddy(seCapo);
    rgTabstyle = new TRadioGroup(QStringLiteral(" TAB style "), pageTab);
    rgTabstyle->setObjectName(QStringLiteral("rgTabstyle"));
    rgTabstyle->additem(QStringLiteral("\"TA&B\""));
    rgTabstyle->additem(QStringLiteral("Not&e names"));
    rgTabstyle->additem(QStringLiteral("Not&hing"));
    rgTabsize = new TRadioGroup(QStringLiteral(" Stave Size "), pageTab);
    rgTabsize->setObjectName(QStringLiteral("rgTabsize"));
    for (const char *c : {"T&iny", "S&mall", "Me&dium", "&Large"}) rgTabsize->additem(QString::fromLatin1(c));
    // Index 2, Medium, is what tabsize() reports as 0.
    rgTabsize->setitemindex(2);
    auto *library = new QGroupBox(QStringLiteral(" Library Tunings "), pageTab);
    auto *liblayout = new QVBoxLayout(library);
    lbTunings = new QListWidget(library);
    lbTunings->setObjectName(QStringLiteral("lbTunings"));
    bbUsetab = new QPushButton(QStringLiteral("U&se"), library);
    bbDeletetab = new QPushButton(QStringLiteral("Delete &from Library"), library);
    bbSavetab = new QPushButton(QStringLiteral("S&ave"), library);
    liblayout->addWidget(lbTunings, 1);
    auto *libbuttons = new QHBoxLayout;
    for (QPushButton *b : {bbUsetab, bbDeletetab, bbSavetab}) libbuttons->addWidget(b);
    liblayout->addLayout(libbuttons);
    auto *capo = new QHBoxLayout;
    capo->addWidget(labcapo);
    capo->addWidget(seCapo);
    capo->addStretch();
    tab->addWidget(tuningeditor, 0, 0, 1, 2);
    tab->addLayout(capo, 1, 0, 1, 2);
    tab->addWidget(rgTabstyle, 2, 0);
    tab->addWidget(rgTabsize, 2, 1);
    tab->addWidget(library, 0, 2, 3, 1);
    pages->addTab(pageTab, QStringLiteral("&TAB"));
    // Has to come before the setstavetype(0) call below, which looks up pageDrum among the tabs to
    // hide it.
    builddrumkitpage();

    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Cancel"), this);
    bbwhatis = makeexplainbutton(this);
    bbGuide = new QPushButton(QStringLiteral("G&uide"), this);
    bbGuide->setToolTip(QStringLiteral("Access the good notation guide"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {bbOK, BitBtn2, bbwhatis, bbGuide}) buttons->addWidget(b);
    top->addLayout(buttons);

    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbGuide, &QPushButton::clicked, this, [] { showhelptopic(1000); });
    connect(rgConn, &TRadioGroup::itemclicked, this, [this](int) { connclick(); });
    // clicked is emitted for user actions but not for setChecked, so the ticks that bindingrules
    // changes do not call it again.
    for (QCheckBox *b : {cbcurly, cbBracket, cbbrackdown})
        connect(b, &QCheckBox::clicked, this, [this, b] { bindingrules(b); });
    connect(cbpagebreak, &QCheckBox::clicked, this, [this] { breakorinvisibleclick(); });
    connect(cbinvisible, &QCheckBox::clicked, this, [this] { breakorinvisibleclick(); });
    connect(rgstavelines, &TRadioGroup::itemclicked, this, [this](int) { linesclick(); });
    connect(rgStaveType, &TRadioGroup::itemclicked, this, [this](int i) { typeclick(i); });
    // The style is part of the stave type number, so a new style is applied by reading the
    // combined type back and setting it again.
    connect(rgTabstyle, &TRadioGroup::itemclicked, this, [this](int) { setstavetype(stavetype()); });
    connect(bbInstrumentUp, &QPushButton::clicked, this, [this] { upperinstrumentclick(); });
    connect(bbInstrumentDn, &QPushButton::clicked, this, [this] { lowerinstrumentclick(); });
    connect(bbInstrSelect, &QPushButton::clicked, this, [this] { quickselection(); });
    // The three pitch buttons set an absolute transposition and do not add to the present one:
    // pressing Octave Up twice still gives 12.
    connect(butOctup, &QPushButton::clicked, this, [this] { settransposition(12); });
    connect(butoctdown, &QPushButton::clicked, this, [this] { settransposition(-12); });
    connect(butUnison, &QPushButton::clicked, this, [this] { settransposition(0); });
    // valueChanged also fires when code changes the number, so a settransposition call that alters
    // the value ticks Replicate. textEdited on the name box differs: it fires for typing only, so
    // setstavename leaves Replicate alone.
    connect(seTranspose, &QSpinBox::valueChanged, this, [this] { setreplicate(true); });
    connect(edStavename, &QLineEdit::textEdited, this, [this] { setreplicate(true); });
    connect(cbreplicate, &QCheckBox::clicked, this, [this](bool on) { setreplicate(on); });
    // The slider shows loudness in percent while setvolume takes the reduction from full, hence
    // the subtraction: slider 80 means a value of 20.
    connect(pbvolume, &QSlider::valueChanged, this, [this](int v) { setvolume(100 - v); });
    connect(pages, &QTabWidget::currentChanged, this, [this] {
        // Key interception in eventFilter is on only while the TAB page is in front. The list is
        // read again on each visit, so it follows the library file.
        keypreview_ = pages->currentWidget() == pageTab;
        if (keypreview_) filltunings();
    });
    connect(lbTunings, &QListWidget::itemSelectionChanged, this, [this] {
        const bool chosen = !lbTunings->selectedItems().isEmpty();
        bbUsetab->setEnabled(chosen);
        bbDeletetab->setEnabled(chosen);
    });
    // The button asks before replacing the tuning, while a double click on the entry applies it
    // straight away.
    connect(bbUsetab, &QPushButton::clicked, this, [this] { usetuning(true); });
    connect(lbTunings, &QListWidget::itemDoubleClicked, this, [this] { usetuning(false); });
    connect(bbDeletetab, &QPushButton::clicked, this, [this] { deletetuning(); });
    connect(bbSavetab, &QPushButton::clicked, this, [this] { savetuning(); });

    setstavelinechoices({1, 2, 3, 4, 5});
    setreplicate(false);
    // 0 is no reduction, so the slider starts at 100%.
    setvolume(0);
    setupperinstrument(0);
    setlowerinstrument(0);
    setstavetype(0);
    // Installed on the application so that eventFilter sees a key before the focused child widget
    // does. The destructor removes it again.
    qApp->installEventFilter(this);
}

// Stops application events from being routed to this object before its widgets are torn down.
Tbindform::~Tbindform() { qApp->removeEventFilter(this); }

int Tbindform::runsubdialog(QDialog &d) { return runframedialog(d); }

// The file name is appended directly, so libraryfolder must already end with a path separator.
std::string Tbindform::librarypath() const { return libraryfolder + "Tablib.xml"; }

// ---- Accessors

bool Tbindform::joined() const { return rgConn->itemindex() == 1; }
void Tbindform::setjoined(bool on) { rgConn->setitemindex(on ? 1 : 0); }
bool Tbindform::bracketdown() const { return cbbrackdown->isChecked(); }
void Tbindform::setbracketdown(bool on) { cbbrackdown->setChecked(on); }
bool Tbindform::bracket() const { return cbBracket->isChecked(); }
void Tbindform::setbracket(bool on) { cbBracket->setChecked(on); }
bool Tbindform::barlinethrough() const { return cbBarline->isChecked(); }
void Tbindform::setbarlinethrough(bool on) { cbBarline->setChecked(on); }
bool Tbindform::brace() const { return cbcurly->isChecked(); }

// The square brace is a variant of the brace: it can be chosen only while the brace is on, and
// turning the brace off clears it as well.
void Tbindform::setbrace(bool on)
{
    cbcurly->setChecked(on);
    if (!on) cbsqbrace->setChecked(false);
    cbsqbrace->setEnabled(on);
}

// Needs both ticks, because setsquarebrace can tick its box while the brace itself is off.
bool Tbindform::squarebrace() const { return cbsqbrace->isChecked() && cbcurly->isChecked(); }
void Tbindform::setsquarebrace(bool on) { cbsqbrace->setChecked(on); }
bool Tbindform::pagebreak() const { return cbpagebreak->isChecked(); }
void Tbindform::setpagebreak(bool on) { cbpagebreak->setChecked(on); }
bool Tbindform::invisible() const { return cbinvisible->isChecked(); }
void Tbindform::setinvisible(bool on) { cbinvisible->setChecked(on); }

// Replaces the offered line counts. The set arrives sorted and without duplicates, so the entries
// run upwards. A lone entry is selected at once; with several, the caller has to select one,
// usually through setstavelines.
void Tbindform::setstavelinechoices(const std::set<int> &counts)
{
    while (rgstavelines->itemcount() > 0) rgstavelines->deleteitem(rgstavelines->itemcount() - 1);
    // Counts outside 1 to 15 are dropped. Single digits get a keyboard shortcut, so 3 becomes
    // "&3", while 10 and above are plain, since a shortcut is one character.
    for (int n : counts)
        if (n >= 1 && n <= 15)
            rgstavelines->additem(n <= 9 ? QStringLiteral("&%1").arg(n) : QString::number(n));
    rgstavelines->setcolumns(3);
    if (rgstavelines->itemcount() == 1) rgstavelines->setitemindex(0);
}

// A TAB stave takes its count from the tuning's strings. Otherwise the number is read from the
// selected caption with the shortcut marker removed, so "&3" gives 3. With nothing selected, or a
// caption that is not one digit from 1 to 9, the result is 5.
int Tbindform::stavelines() const
{
    if (istab(type_)) return tuningeditor->strings();
    const int i = rgstavelines->itemindex();
    if (i < 0) return 5;
    const QString text = rgstavelines->itemcaption(i).remove(QLatin1Char('&'));
    return text.size() == 1 && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('9') ? text.toInt() : 5;
}

// Selects the entry whose caption equals n. If there is none and fewer than three choices exist,
// it falls back to the first entry, or to the second for n of 1 when there is one. With the normal
// stave's single choice of 5, asking for 3 therefore leaves 5 selected. A longer list keeps its
// selection.
void Tbindform::setstavelines(int n)
{
    bool found = false;
    for (int i = 0; i < rgstavelines->itemcount() && !found; ++i)
        if (rgstavelines->itemcaption(i).remove(QLatin1Char('&')) == QString::number(n)) {
            rgstavelines->setitemindex(i);
            found = true;
        }
    if (!found && rgstavelines->itemcount() < 3) {
        const int i = n == 1 ? 1 : 0;
        if (i < rgstavelines->itemcount()) rgstavelines->setitemindex(i);
    }
    // Small size applies to normal staves with more than one line, the same rule as in linesclick.
    rgstavesize->setEnabled(type_ == 0 && stavelines() > 1);
}

int Tbindform::stavesize() const { return std::max(0, rgstavesize->itemindex()); }
// Any non-zero size means small, so stavesize() reads back 1 whatever non-zero value was passed.
void Tbindform::setstavesize(int size) { rgstavesize->setitemindex(size != 0 ? 1 : 0); }

// Combines the type and TAB style groups into one number: style 0 gives 3, style 1 gives 4, and
// the third style or no selection gives 2. It reads the widgets and not type_, so during a click
// it already reports the new choice while type_ still holds the old one.
int Tbindform::stavetype() const
{
    switch (rgStaveType->itemindex()) {
    case 1: return 1;
    case 2: return rgTabstyle->itemindex() == 0 ? 3 : rgTabstyle->itemindex() == 1 ? 4 : 2;
    default: return 0;
    }
}

// Makes the radio groups, line choices, visible pages and cached types agree on one type. Values
// outside 0 to 4 are treated as 0. Clicks on the type or style end here as well, so a rule that
// depends on the type belongs in this method.
void Tbindform::setstavetype(int type)
{
    // Must be read before type_ changes, since stavelines() answers differently for TAB.
    const int before = stavelines();
    type_ = type;
    if (type == 1) {
        rgStaveType->setitemindex(1);
        setstavelinechoices({1, 2, 3, 4, 5});
        // Going to drum kit keeps the old line count when it fits: a four-string TAB gives 4
        // lines, while six strings are out of range and give 5.
        setstavelines(before >= 1 && before <= 5 ? before : 5);
    } else if (istab(type)) {
        rgStaveType->setitemindex(2);
        rgTabstyle->setitemindex(type == 3 ? 0 : type == 4 ? 1 : 2);
        setstavelinechoices({tuningeditor->strings()});
    } else {
        type_ = 0;
        rgStaveType->setitemindex(0);
        setstavelinechoices({5});
    }
    // Of the TAB, Sound and drum kit pages just one is visible for any type. The tabs are hidden,
    // not removed, so their widgets keep their values if the user switches back.
    pages->setTabVisible(pages->indexOf(pageTab), istab(type_));
    pages->setTabVisible(pages->indexOf(pageSound), type_ == 0);
    pages->setTabVisible(pages->indexOf(pageDrum), type_ == 1);
    rgstavesize->setEnabled(type_ == 0);
    rgstavelines->setEnabled(true);
    // Kept for typeclick, which needs the last accepted type after the radio group has already
    // moved.
    rememberedtype_ = type_;
}

// The four sizes run from -2 for Tiny to 1 for Large, with Medium as 0.
int Tbindform::tabsize() const { return rgTabsize->itemindex() - 2; }
// Out-of-range sizes go to the nearest end: 5 becomes index 7, is clamped to 3 and reads back as
// 1. A size of -1 becomes index 1, Small.
void Tbindform::settabsize(int size) { rgTabsize->setitemindex(std::clamp(size + 2, 0, 3)); }
int Tbindform::capo() const { return seCapo->value(); }
void Tbindform::setcapo(int c) { seCapo->setValue(c); }
const Ttabpitches &Tbindform::tuning() const { return tuningeditor->tuning; }

// A new tuning may have a different number of strings, so on a TAB stave the single line choice is
// rebuilt to match.
void Tbindform::settuning(const Ttabpitches &t)
{
    tuningeditor->settuning(t);
    if (istab(type_)) setstavelinechoices({tuningeditor->strings()});
}

uint8_t Tbindform::tuningclef() const { return tuningeditor->clef; }
int Tbindform::transposition() const { return seTranspose->value(); }
void Tbindform::settransposition(int n) { seTranspose->setValue(n); }

void Tbindform::setupperinstrument(uint8_t n)
{
    upper_ = n;
    bbInstrumentUp->setText(instrumentbuttontext(score_, n));
}

void Tbindform::setlowerinstrument(uint8_t n)
{
    lower_ = n;
    bbInstrumentDn->setText(instrumentbuttontext(score_, n));
}

bool Tbindform::uniformvolume() const { return cbUniVol->isChecked(); }
void Tbindform::setuniformvolume(bool on) { cbUniVol->setChecked(on); }
int Tbindform::volume() const { return 100 - pbvolume->value(); }

// Takes the reduction from full volume, the same measure that volume() returns: 20 puts the slider
// at 80 and the label at "80%".
void Tbindform::setvolume(int quiet)
{
    // The slider's valueChanged signal is connected to this method, so it is blocked while the
    // value is set here.
    const QSignalBlocker quietly(pbvolume);
    pbvolume->setValue(std::clamp(100 - quiet, 0, 100));
    labinstrumvol->setText(QString::number(100 - quiet) + QStringLiteral("%"));
}

bool Tbindform::barnumbers() const { return cbbarnums->isChecked(); }
void Tbindform::setbarnumbers(bool on) { cbbarnums->setChecked(on); }
std::string Tbindform::stavename() const { return fromqstring(edStavename->text()); }
void Tbindform::setstavename(const std::string &name) { edStavename->setText(q(name)); }
bool Tbindform::replicate() const { return cbreplicate->isChecked(); }

// Shows the state in the box, the frame and the colour together, so it should be used in place of
// ticking cbreplicate directly. setChecked does not emit clicked, so the handler that calls this
// is not triggered again.
void Tbindform::setreplicate(bool on)
{
    cbreplicate->setChecked(on);
    panReplicate->setFrameShadow(on ? QFrame::Sunken : QFrame::Raised);
    cbreplicate->setStyleSheet(on ? QStringLiteral("font-weight: bold; color: #800000")
                                  : QStringLiteral("font-weight: bold; color: black"));
}

// ---- Activation and the General page

void Tbindform::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // The score is read on the first show only. Repeating it when the window is shown again would
    // overwrite the user's page break and invisible settings and jump back to the General page.
    if (!activated_) formactivate();
    activated_ = true;
}

void Tbindform::hideEvent(QHideEvent *event)
{
    // With the form hidden, the application-wide filter must let keys through to other windows.
    keypreview_ = false;
    TKitDialog::hideEvent(event);
}

// Loads what depends on the score itself and puts the form in its opening state. Values the owner
// has already set through the setters, such as the joining choice, are taken as they are.
void Tbindform::formactivate()
{
    lbTunings->clearSelection();
    bbUsetab->setEnabled(false);
    bbDeletetab->setEnabled(false);
    fillpercmaps();
    const uint16_t c = stave_;
    const bool joinednow = isstave(score_, c) && score_.staves[c]->join;
    // A stave joined to the next cannot have a page break after it, so the break is loaded from
    // the score only for an unjoined one.
    cbpagebreak->setEnabled(!joinednow);
    bbGuide->setVisible(notationguideavailable);
    if (cbpagebreak->isEnabled() && isstave(score_, c)) cbpagebreak->setChecked(score_.staves[c]->pagebreak);
    if (isstave(score_, c)) cbinvisible->setChecked(score_.staves[c]->invisible);
    // Runs after the page break tick is loaded, because a ticked break disables joining. connclick
    // then adjusts the binding boxes to the joining choice.
    enableconnection();
    connclick();
    setWindowTitle(q(termstavecap()) + QStringLiteral(" Attributes and System Construction"));
    const std::string bar = termbar(), stave = termstave();
    std::string kind;
    switch (score_.scoreoptions.barnumtype) {
    case 0: kind = fillslots("No %s numbers to be shown in this score", {bar}); break;
    case 1: kind = fillslots("%s numbers to be shown above %s on the left", {capitalisefirst(bar), stave}); break;
    case 2: kind = fillslots("%s numbers to be shown at left of %s", {capitalisefirst(bar), stave}); break;
    default:
        // The interval goes through ordinal: 3 reads "every 3rd barline", 0 reads "every 5th
        // barline", and 1 leaves the number out.
        kind = fillslots("%s numbers are shown over every %s barline",
                         {capitalisefirst(bar), ordinal(score_.scoreoptions.barnumfreq)});
        break;
    }
    labbarnumtype->setText(q(kind));
    Label4->setText(q(fillslots(" - This value is set by using Tools>%s Maintenance.", {termbarcap()})));
    pages->setCurrentWidget(pageGeneral);
    tuningchanged = true;
    rememberedtype_ = stavetype();
}

// Joining needs a following stave and no forced page break in between. In a score with a
// stavecount of 4, staves 1 to 3 can be joined and stave 4 cannot.
void Tbindform::enableconnection()
{
    rgConn->setEnabled(!cbpagebreak->isChecked() && stave_ < score_.stavecount);
}

// Brace, through barline and downward bracket all need a next stave, so they are enabled only when
// joined. The page break is the opposite case. cbBracket is left alone, since a bracket can belong
// to a single stave.
void Tbindform::connclick()
{
    const bool join = joined();
    cbcurly->setEnabled(join);
    cbBarline->setEnabled(join);
    cbbrackdown->setEnabled(join);
    cbpagebreak->setEnabled(!join);
    if (!join) {
        // Cleared as well as disabled, so that bracketdown(), brace() and squarebrace() report
        // false for an unjoined stave.
        cbbrackdown->setChecked(false);
        cbcurly->setChecked(false);
        cbsqbrace->setChecked(false);
        cbsqbrace->setEnabled(false);
    } else {
        // Joining again does not restore the brace, and the square brace stays disabled until the
        // brace is ticked.
        cbsqbrace->setEnabled(cbcurly->isChecked());
    }
}

// Runs after Qt has toggled the box, so isChecked() is already the new state. A downward bracket
// implies a bracket, and removing the bracket removes the downward one. While the second entry of
// the line list is selected, the two boxes also follow each other in the other direction.
void Tbindform::bindingrules(QCheckBox *clicked)
{
    const bool second = rgstavelines->itemindex() == 1;
    // The box already has this value. The call is made for the side effect of setbrace on the
    // square brace.
    if (clicked == cbcurly) setbrace(cbcurly->isChecked());
    if (clicked == cbBracket) {
        if (!cbBracket->isChecked()) cbbrackdown->setChecked(false);
        else if (second) cbbrackdown->setChecked(true);
    }
    if (clicked == cbbrackdown) {
        if (cbbrackdown->isChecked()) cbBracket->setChecked(true);
        else if (second) cbBracket->setChecked(false);
    }
}

// Shared by the page break and invisible boxes. A page break blocks joining, so that is refreshed
// first. While a break is ticked Replicate is switched off, even if an earlier edit had turned it
// on.
void Tbindform::breakorinvisibleclick()
{
    enableconnection();
    if (cbpagebreak->isChecked()) setreplicate(false);
}

void Tbindform::linesclick()
{
    // A single-line stave has neither a small size nor brackets, so those settings are reset and
    // not merely disabled.
    if (stavelines() == 1) {
        rgstavesize->setitemindex(0);
        cbBracket->setChecked(false);
        cbbrackdown->setChecked(false);
    }
    rgstavesize->setEnabled(type_ == 0 && stavelines() > 1);
}

// Asks for confirmation only when the change crosses between TAB and the other types. Switching
// between normal and drum kit goes through without a question.
void Tbindform::typeclick(int item)
{
    const bool totab = item == 2;
    if (totab != istab(rememberedtype_)) {
        const int answer = showmessageboxcentred(
            "Changine stave type", "",
            "It is not usual to change the stave function to or from TAB. The normal way to create TAB staves is on "
            "the Tools>TAB tools operation.\r\rChanging this now can cause odd effects. Do you still wish to do this?",
            mtconfirmation, mbyes | mbno, 0, false);
        if (answer != mryes) {
            // The radio group has already moved, so refusing has to move it back. Types 2 to 4 all
            // belong to item 2, while 0 and 1 are their own item numbers. The TAB style group was
            // not touched, so a remembered type 4 is fully restored.
            rgStaveType->setitemindex(istab(rememberedtype_) ? 2 : rememberedtype_);
            return;
        }
    }
    setstavetype(stavetype());
}

// ---- Sound page

void Tbindform::upperinstrumentclick()
{
    // Numbers outside 1 to 129 open the chooser at 0. chosen is passed by reference and brings
    // back the pick.
    uint8_t chosen = upper_ >= 1 && upper_ <= 129 ? upper_ : 0;
    if (chooseinstrument(score_, stave_, chosen)) {
        // This button covers all stems, so the lower instrument follows the upper one. A separate
        // stems-down sound has to be chosen afterwards.
        setupperinstrument(chosen);
        setlowerinstrument(chosen);
    }
    // Decided from upper_ each time, replacing whatever the user had ticked: instrument 20 is in
    // the table and turns uniform volume on, 1 is not and turns it off.
    setuniformvolume(std::find(std::begin(fixedvolumeinstruments), std::end(fixedvolumeinstruments), upper_) !=
                     std::end(fixedvolumeinstruments));
    setreplicate(true);
}

void Tbindform::lowerinstrumentclick()
{
    uint8_t chosen = lower_ >= 1 && lower_ <= 129 ? lower_ : 0;
    if (chooseinstrument(score_, stave_, chosen)) {
        // A separate stems-down instrument makes sense with two parts on the stave. With fewer the
        // user is asked first, unless the pick equals the upper instrument and so makes no
        // difference.
        const bool twoparts = isstave(score_, stave_) && twopartsonstave(score_, stave_, true) == 2;
        if (twoparts || chosen == upper_) {
            setlowerinstrument(chosen);
        } else if (showmessageboxcentred("Sound definition", "",
                                         fillslots("There appears to be only one part on this stave, so there would be "
                                              "only one part active. Shall I make the \"stems down\" part into "
                                              "\"%s\" anyway?",
                                              {instrumentcaption(score_, chosen)}),
                                         mtconfirmation, mbyes | mbno, 0, false) == mryes) {
            setlowerinstrument(chosen);
        }
    }
    // 0 means unallocated. Stems down may not stay unallocated while the upper instrument is set,
    // so with upper 41 and lower 0 the lower becomes 41. The test stands outside the chooser's
    // branch, so it also catches a 0 that was there before.
    if (lower_ == 0 && upper_ != 0) {
        showmessageboxcentred("Sound definition", "",
                              fillslots("You have requested \"unallocated\" as the instrument for stems down.\n\nIn this "
                                   "context it is being set to %s as that represents sounds for all other notes on "
                                   "this stave.",
                                   {instrumentcaption(score_, upper_)}),
                              mtwarning, mbok, 0, false);
        setlowerinstrument(upper_);
    }
    setreplicate(true);
}

void Tbindform::quickselection()
{
    Tinstrumlistform list(this);
    const bool ok = runsubdialog(list) == QDialog::Accepted;
    if (!ok) return;
    const int id = list.chosen();
    // The list returns string identifiers that start at instrumentstringbase, so subtracting the
    // base gives the index into instruments. 0 means nothing was picked, and the range test guards
    // the array access below.
    const int i = id - instrumentstringbase;
    if (id == 0 || i < 0 || i >= instrumentcount) {
        showmessageboxcentred("Instrument selection", "", "No instrument chosen, no changes made.", mtinformation,
                              mbok, 0, false);
        return;
    }
    const Tinstrument &entry = instruments[size_t(i)];
    setupperinstrument(entry.program);
    setlowerinstrument(entry.program);
    // A new instrument is the stave's in every system, as from its buttons.
    setreplicate(true);
    // The low byte holds a signed number of semitones: 0xF4 is 244 unsigned but becomes -12
    // through int8_t. Without the cast, downward transpositions would be clamped to 24 by the spin
    // box.
    settransposition(int8_t(entry.transposition & 0xFF));
    const std::string name = trimspaces(entry.name, true, true);
    // Names are compared trimmed, so a difference in outer spaces alone does not bring up the
    // question.
    if (name != trimspaces(stavename(), true, true) &&
        showmessageboxcentred("Change of stave name", "",
                              fillslots("The current %s name is \"%s\". Will you want this changing to \"%s\"?",
                                   {termstave(), stavename(), entry.name}),
                              mtconfirmation, mbyes | mbno, 0, false) == mryes)
        setstavename(name);
    // The low three bits of flags give the clef, so a flags value of 11 yields 3.
    instrumentclef = entry.flags & 7;
}

// ---- TAB page library

void Tbindform::filltunings()
{
    std::vector<std::string> names;
    // A library that cannot be read shows as an empty list, so the TAB page still opens and a
    // tuning can be typed in.
    try {
        listtunings(librarypath(), names);
    } catch (const std::exception &) {
        names.clear();
    }
    lbTunings->clear();
    for (const std::string &n : names) lbTunings->addItem(q(n));
}

// Looks for the first library entry with the same pitches as the editor, selects its row and takes
// over its clef. It looks up the entries in the library one by one, and it runs before each draw
// of the editor, so it must stay quiet: a failed lookup or an exception just ends the search with
// false.
bool Tbindform::tuningmatcheslibrary()
{
    if (!lbTunings) return false;
    for (int i = 0; i < lbTunings->count(); ++i) {
        Ttabpitches pitches{};
        uint8_t clef = 0;
        try {
            if (findtuning(librarypath(), fromqstring(lbTunings->item(i)->text()), pitches, clef) != 0) return false;
        } catch (const std::exception &) {
            return false;
        }
        if (pitches == tuningeditor->tuning) {
            // Selecting the row is only a reflection of the editor here, so itemSelectionChanged
            // is held back. The Use and Delete buttons therefore keep the state the user's own
            // selection gave them.
            const QSignalBlocker quietly(lbTunings);
            lbTunings->setCurrentRow(i);
            tuningeditor->clef = clef;
            return true;
        }
    }
    return false;
}

void Tbindform::usetuning(bool ask)
{
    QListWidgetItem *item = lbTunings->currentItem();
    if (!item) return;
    // With no strings defined yet there is nothing to lose, so the question is skipped even when
    // ask is true.
    if (ask && tuningeditor->strings() > 0 &&
        showmessageboxcentred("Replace TAB tuning", "",
                              "Are you sure you want to replace the tuning?\r\rAny fingerings on the TAB stave will be "
                              "recalculated unless you Cancel from this screen.",
                              mtconfirmation, mbyes | mbno, 0, false) != mryes)
        return;
    const std::string name = fromqstring(item->text());
    Ttabpitches pitches{};
    uint8_t clef = 0;
    bool ok = false;
    findtuning(librarypath(), name, pitches, clef, &ok);
    // pitches and clef are used only if the lookup reported success. On failure the editor keeps
    // its tuning and the user is told.
    if (ok) {
        tuningeditor->clef = clef;
        settuning(pitches);
    } else {
        showmessageboxcentred("TAB file", "", "Error in reading " + name + "\r" + "\r" + "TAB not read.", mterror,
                              mbok, 0, false);
    }
    tuningchanged = ok;
}

void Tbindform::deletetuning()
{
    QListWidgetItem *item = lbTunings->currentItem();
    // A list can have a current item after its selection was cleared, so both are tested.
    // Otherwise an entry that is not highlighted could be deleted.
    if (!item || !item->isSelected()) {
        showmessageboxcentred("Delete library tuning", "", "No tuning selected.", mterror, mbok, 0, false);
        return;
    }
    // Copied now because the item is destroyed before the library call that needs the name.
    const std::string name = fromqstring(item->text());
    if (showmessageboxcentred(name, "",
                              "Delete tuning for this instrument?\n\n(The deletion is immediate and does not wait for "
                              "OK on the main menu.)",
                              mtconfirmation, mbyes | mbno, 0, false) != mryes)
        return;
    // takeItem hands ownership of the item to the caller, so it has to be deleted here.
    delete lbTunings->takeItem(lbTunings->row(item));
    lbTunings->clearSelection();
    // The sv:: prefix is needed: inside the class the plain name finds this member and hides the
    // library function.
    sv::deletetuning(librarypath(), name);
}

// Works in two passes over the listed tunings. The first warns about entries with identical
// pitches, whatever their name. The second, after a name has been entered, looks for the same name
// and offers to overwrite it. Only when neither stops it is a new entry added.
void Tbindform::savetuning()
{
    for (int i = 0; i < lbTunings->count(); ++i) {
        const std::string name = fromqstring(lbTunings->item(i)->text());
        Ttabpitches pitches{};
        uint8_t clef = 0;
        findtuning(librarypath(), name, pitches, clef);
        // Entries with other pitches are passed over. Each identical one raises its own question,
        // and a single refusal ends the save.
        if (pitches != tuningeditor->tuning) continue;
        if (showmessageboxcentred("TAB tuning", "",
                                  "This tuning already exists. It is the same tuning as \"" + name + "\"\r\r" +
                                      "Do you still want to save it?",
                                  mtconfirmation, mbyes | mbcancel, 0, false) != mryes) {
            showmessageboxcentred("TAB tuning", "", "Not stored.", mtinformation, mbok, 0, false);
            return;
        }
    }
    std::string name;
    askforstringordefault("Tuning storing", "Name of tuning", "", name);
    // An empty or blank name counts as giving up, without a message.
    if (trimspaces(name, true, true).empty()) return;
    for (int i = 0; i < lbTunings->count(); ++i) {
        const std::string old = fromqstring(lbTunings->item(i)->text());
        // Case and outer spaces are ignored, so "guitar " matches "Guitar" and does not create a
        // near duplicate.
        if (uppertrimmed(old) != uppertrimmed(name)) continue;
        if (showmessageboxcentred("TAB tuning", "",
                                  "Tuning exists. Do you wish to overwrite the existing tuning of this name?",
                                  mtwarning, mbyes | mbcancel, 0, false) != mryes) {
            showmessageboxcentred("TAB tuning", "", "Not stored.", mtinformation, mbok, 0, false);
            return;
        }
        // The entry takes the new spelling in both the list and the library. The old name is
        // passed along so that replacetuning can find the entry.
        lbTunings->item(i)->setText(q(name));
        replacetuning(librarypath(), old, name, tuningeditor->tuning, tuningeditor->clef);
        return;
    }
    lbTunings->addItem(q(name));
    addtuning(librarypath(), name, tuningeditor->tuning, tuningeditor->clef);
    showmessageboxcentred("TAB tuning", "",
                          "The current tuning has been saved to the library as \"" + name + "\"", mtinformation,
                          mbok, 0, false);
}

// Gives the tuning editor first chance at keys pressed anywhere in this form while the TAB page is
// in front. The filter sees the whole application's events, so it passes on everything but key
// presses, anything while the form is hidden, and keys for widgets outside it. isAncestorOf is
// false across windows, so message boxes and sub-dialogs opened from here keep their keys.
bool Tbindform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !keypreview_ || !isVisible()) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The name box keeps its typing on every page.
    if (!widget || widget == edStavename || (widget != this && !isAncestorOf(widget))) return false;
    // If the editor does not take the key, returning false lets the focused widget handle it as
    // usual.
    if (!tuningeditor->keyevent(static_cast<QKeyEvent *>(event))) return false;
    tuningchanged = true;
    // Stops the key here, so that a focused list or spin box does not act on it a second time.
    return true;
}

} // namespace sv
