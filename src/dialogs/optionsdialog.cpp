// The Options dialog: its pages, the accessors and what it does at every
// showing. The pages that act by themselves are in optionsdialog_pages.cpp.
#include "dialogs/optionsdialog.h"
#include "dialogs/desktopchooser.h"

#include "dialogs/volumebar.h"
#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "services/messages.h"
#include "services/pagedata.h"
#include "dialogs/dialoghost.h"
#include "dialogs/framescoreopts.h"
#include "services/programsettings.h"
#include "dialogs/shelltree.h"
#include "model/textmeasure.h"
#include "operations/instrumentgroups.h"
#include "playback/ui/bouncetype.h"
#include "services/osversion.h"
#include "platform/printer.h"
#include "platform/shell.h"
#include "platform/inifile.h"
#include "services/colourlib.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cmath>
#include <fstream>
#include <sys/sysinfo.h>

namespace sv {

// The caption is looked up after a choice has been made, so a cancelled chooser leaves name as the
// caller passed it. On success name belongs to the instrument number just chosen.
bool choosesound(Tscore &score, uint16_t cursorstave, uint8_t &instrument, std::string &name)
{
    if (!chooseinstrument(score, cursorstave, instrument)) return false;
    name = instrumentcaption(score, instrument);
    return true;
}

namespace {

// Style and colour go in as the dialog's starting values and are written back only when it is
// accepted. After any other result both references still hold what the caller gave.
bool chooseindicator(int32_t &style, uint32_t &colour)
{
    Tformbouncetype d(QApplication::activeWindow());
    d.setindicatorstyle(style);
    d.setindicatorcolour(colour);
    // When framedialogrunner is set it runs the dialog in place of exec, and its result is judged
    // in the same way.
    if ((framedialogrunner ? framedialogrunner(d) : d.exec()) != QDialog::Accepted) return false;
    style = d.indicatorstyle();
    colour = d.indicatorcolour();
    return true;
}

} // namespace

// Choosers are reached through this table so that other code can supply or replace them. The pages
// test pagelayout, instrument and scoreinformation while they are being built and hide the
// matching buttons if these are empty, so those entries must be set before the form is
// constructed.
Toptionsdialogs optionsdialogs{.bouncetype = chooseindicator, .background = choosedesktopbackground};

// Makes a caption out of a background file's path by dropping the folder, the first two characters
// and everything from the first dot on, then raising the first letter. A path ending in
// "b_wood.bmp" becomes "b_wood.bmp", then "wood.bmp", "wood" and at last "Wood".
std::string shortdeskname(const std::string &path)
{
    std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    // substr throws when it starts beyond the end, so the length is tested first. A name of two
    // characters or fewer gives an empty caption.
    name = name.size() > 2 ? name.substr(2) : std::string();
    name = name.substr(0, name.find('.'));
    // toupper is defined for unsigned char values and EOF alone, hence the cast for bytes above
    // 127. An empty name has no first letter to raise.
    if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

namespace {

// A card is listed by the sound system: the first line of its card list
// names one unless it says there are none.
bool soundcardpresent()
{
    // If the list cannot be opened or is empty, getline fails and the answer is that no card is
    // present.
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    return std::getline(cards, line) && line.find("no soundcards") == std::string::npos;
}

// The range has to be set before the value, because QSpinBox clamps a value to the range in force,
// which is 0 to 99 on a new box.
QSpinBox *spin(int low, int high, int step, int value)
{
    auto *s = new QSpinBox;
    s->setRange(low, high);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// The box is made without a parent. The layout it is added to later puts it into the page, which
// then owns it.
QGroupBox *group(const QString &caption) { return new QGroupBox(caption); }


} // namespace

// ---------------------------------------------------------------- creation

TOptionForm2::TOptionForm2(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("OptionForm2"));
    pagelayoutchanged = false;
    setWindowTitle(QStringLiteral("Scorevane Options"));
    // FormActivate paints imcolour from colours[0] at a showing, so the table has to be filled by
    // then. The built-in set serves until other colours are assigned.
    colours = builtincolours;
    pagecontrol1 = new QTabWidget(this);
    pagecontrol1->setObjectName(QStringLiteral("pagecontrol1"));
    // Every shown tab in full, none behind scroll arrows.
    pagecontrol1->setUsesScrollButtons(false);
    // The order of these calls fixes the tab numbers used elsewhere as bare figures: 2 is Score, 4
    // Folders, 5 Printer, 7 and 8 the two hidden pages and 9 Colours. A page inserted in between
    // shifts them all, so those figures must be changed with it.
    pagecontrol1->addTab(makedesktoppage(), QStringLiteral("&Desktop"));
    pagecontrol1->addTab(makemusicpage(), QStringLiteral("&Music"));
    pagecontrol1->addTab(makescorepage(), QStringLiteral("&Score"));
    pagecontrol1->addTab(makelanguagepage(), QStringLiteral("&Language"));
    pagecontrol1->addTab(makefolderspage(), QStringLiteral("&Folders"));
    pagecontrol1->addTab(makeprinterpage(), QStringLiteral("&Printer"));
    pagecontrol1->addTab(makesystempage(), QStringLiteral("S&ystem"));
    {
        // This page becomes tab 7 and is hidden below, but it is still built because startpicture
        // and setstartpicture work on its button group.
        auto *page = new QWidget;
        auto *box = group(QStringLiteral(" &Initial Picture "));
        QStringList pictures;
        for (int i = 1; i <= 12; ++i) pictures << QString::number(i);
        rgStartpic = radiobuttons(this, box, pictures, 4);
        (new QVBoxLayout(page))->addWidget(box);
        pagecontrol1->addTab(page, QStringLiteral("&Cosmetic"));
    }
    pagecontrol1->addTab(new QWidget, QStringLiteral("&Toolbars"));
    pagecontrol1->addTab(makecolourspage(), QStringLiteral("&Colours"));
    pagecontrol1->addTab(makeschemepage(), QStringLiteral("Cosme&tic"));
    pagecontrol1->addTab(makevolumespage(), QStringLiteral("Volumes"));
    // Hiding rather than removing these two tabs keeps the numbers of the tabs after them, so
    // Colours is still 9.
    for (int i : {7, 8}) {
        pagecontrol1->setTabVisible(i, false);
        pagecontrol1->setTabEnabled(i, false);
    }
    // The Score page starts hidden, and setscorepagevisible(true) must be called to offer it.
    setscorepagevisible(false);
    // Folders and Printer bring their contents up to date when their tab is opened, so the disk
    // and printer queries are not made for a user who never goes there.
    connect(pagecontrol1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 4) showdiskfree();
        if (index == 5) showprinterpage();
    });

    bbExplain = new QPushButton(QStringLiteral("Explain"));
    bbExplain->setToolTip(QStringLiteral("Click this button twice to see what it does"));
    // The click has no effect when isonprimarymonitor denies the dialog's place; otherwise the
    // next click on a control asks for its What's This text.
    connect(bbExplain, &QPushButton::clicked, this, [this] {
        if (isonprimarymonitor(this)) QWhatsThis::enterWhatsThisMode();
    });
    BitBtn1 = new QPushButton(QStringLiteral("O&K"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("C&ancel"));
    // The background is the one setting stored here. It is written before the dialog closes, so
    // leaving by Cancel keeps the stored name. The result 1 equals QDialog::Accepted.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        writesettingstring("Options", "Background", backgroundfile);
        done(1);
    });
    // The result 2 differs from both QDialog::Accepted, which is 1, and QDialog::Rejected, which
    // is 0. Code that tests the result must therefore compare with 1 and not merely with zero.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pagecontrol1);
    layout->addLayout(buttons);
    // The dialog keeps to the size its contents ask for and follows it when they change, and the
    // user cannot drag it larger or smaller.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The debug letter "3" in the program's INI file makes the dialog white.
    std::string debug;
    platform::IniFile(inifilepath()).read("Debug", "Options", debug);
    if (QString::fromStdString(debug).toUpper().contains(QLatin1Char('3'))) setwidgetcolour(this, 0xFFFFFF);

    // The tab was added with the British spelling. Here it gets the spelling of the running
    // program, "&Colours" or "&Colors", with the ampersand keeping C as its shortcut.
    const QString language = language_british() ? QStringLiteral("Colour") : QStringLiteral("Color");
    pagecontrol1->setTabText(9, QStringLiteral("&") + language + QStringLiteral("s"));
    lbcolourtype->setCurrentRow(0);
    drawcolourillustration();
    // Collects the full paths of the pictures whose names start with "b_", the two characters that
    // shortdeskname cuts off again for display.
    for (const QFileInfo &f : QDir(QString::fromStdString(platform::programdatafolder()))
                                  .entryInfoList({QStringLiteral("b_*.bmp")}, QDir::Files | QDir::System | QDir::Hidden))
        backgroundfiles.push_back(f.absoluteFilePath().toStdString());
    // With fewer than two pictures there is nothing to choose between, and without a chooser no
    // way to do it, so the picture and its name are hidden.
    if (backgroundfiles.size() < 2 || !optionsdialogs.background) {
        imback->hide();
        labbackname->hide();
    }
    pagecontrol1->setCurrentIndex(0);
}

TOptionForm2::~TOptionForm2() = default;

// Tells the language the program is running in. The choice being made in the dialog is held by the
// radio buttons and read through british(), so the two can differ while the dialog is open.
bool TOptionForm2::language_british() const { return sv::language == 0; }

QWidget *TOptionForm2::makedesktoppage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *level = group(QStringLiteral(" User Level"));
    // The button ids count from 0 while the levels count from 1. userlevel and setuserlevel
    // convert between them.
    rgUserLevel = radiobuttons(this, level,
                             {QStringLiteral("&1 Beginner"), QStringLiteral("&2 Standard"), QStringLiteral("&3 Advanced"),
                              QStringLiteral("&4 Without tooltips")});
    grid->addWidget(level, 0, 0);

    auto *backups = group(QStringLiteral(" Backups "));
    auto *bl = new QGridLayout(backups);
    cbKeepbackups = new QCheckBox(QStringLiteral("Keep backup file o&n save"));
    cbAutobackup = new QCheckBox(QStringLiteral("A&utomatic Save"));
    labEvery = new QLabel(QStringLiteral("e&very"));
    // The interval runs from 1 to 60 minutes. The step of 1 is just a start, as adjustbackupstep
    // replaces it whenever the value changes.
    sebackupmins = spin(1, 60, 1, 10);
    labEvery->setBuddy(sebackupmins);
    labMinutes = new QLabel(QStringLiteral("minutes"));
    bl->addWidget(cbKeepbackups, 0, 0, 1, 3);
    bl->addWidget(cbAutobackup, 1, 0, 1, 3);
    bl->addWidget(labEvery, 2, 0);
    bl->addWidget(sebackupmins, 2, 1);
    bl->addWidget(labMinutes, 2, 2);
    // The interval can be edited only while automatic saving is ticked. The signal comes on a
    // change of the tick alone, so FormActivate sets the same state again at a showing.
    connect(cbAutobackup, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w : std::initializer_list<QWidget *>{labEvery, sebackupmins, labMinutes}) w->setEnabled(on);
    });
    connect(sebackupmins, &QSpinBox::valueChanged, this, [this] { adjustbackupstep(); });
    grid->addWidget(backups, 1, 0);

    auto *scrolling = group(QStringLiteral(" Scrolling "));
    auto *sl = new QGridLayout(scrolling);
    cbRulers = new QCheckBox(QStringLiteral("With &Rulers (F4)"));
    cbScrollbars = new QCheckBox(QStringLiteral("&With scrollbars"));
    sescrollspeed = spin(5, 90, 5, 10);
    auto *speed = new QLabel(QStringLiteral("Scroll sp&eed"));
    speed->setBuddy(sescrollspeed);
    sl->addWidget(cbRulers, 0, 0, 1, 2);
    sl->addWidget(cbScrollbars, 1, 0, 1, 2);
    sl->addWidget(speed, 2, 0);
    sl->addWidget(sescrollspeed, 2, 1);
    grid->addWidget(scrolling, 2, 0);

    auto *startup = group(QStringLiteral(" Start up "));
    auto *st = new QVBoxLayout(startup);
    cbUnlocked = new QCheckBox(QStringLiteral("Wit&h objects unlocked"));
    cbShowinvisible = new QCheckBox(QStringLiteral("Show &Invisible objects"));
    cbWithouttemplates = new QCheckBox(QStringLiteral("Without template&s"));
    cbAudiofeedback = new QCheckBox(QStringLiteral("Audio Feedback"));
    cbMidikeyboard = new QCheckBox(QStringLiteral("Allow MIDI keyboard Input"));
    cbAllowhold = new QCheckBox(QStringLiteral("Allow press+hold"));
    for (QCheckBox *c : {cbUnlocked, cbShowinvisible, cbWithouttemplates, cbAudiofeedback, cbMidikeyboard, cbAllowhold})
        st->addWidget(c);
    grid->addWidget(startup, 0, 1);

    auto *other = group(QStringLiteral(" Other "));
    auto *ol = new QVBoxLayout(other);
    cbAllowabc = new QCheckBox(QStringLiteral("All&ow ABC import"));
    cbAllowabc->setToolTip(QStringLiteral("Enable export and import of ABC format files."));
    cbThinstavelines = new QCheckBox(QStringLiteral("Thin stave lines"));
    auto *perc = group(QStringLiteral(" Percussion Clef Like "));
    rgPerclike = radiobuttons(this, perc, {QStringLiteral("Treble"), QStringLiteral("Bass")}, 2);
    ol->addWidget(cbAllowabc);
    ol->addWidget(cbThinstavelines);
    ol->addWidget(perc);
    grid->addWidget(other, 1, 1);

    auto *more = new QVBoxLayout;
    bbDefPage = new QPushButton(QStringLiteral("Startup Pa&ge Layout"));
    // Visibility is settled once, at construction. A hidden button cannot be clicked, which keeps
    // pagelayoutbutton from calling an empty entry.
    bbDefPage->setVisible(bool(optionsdialogs.pagelayout));
    // The argument false selects the layout for new scores; the button on the Score page passes
    // true for the open one.
    connect(bbDefPage, &QPushButton::clicked, this, [this] { pagelayoutbutton(false); });
    bbBoreMe = new QPushButton(QStringLiteral("Reinstate warnings"));
    bbBoreMe->setToolTip(QStringLiteral("All warnings reinstated."));
    // Any answer but Yes, closing the box included, leaves the suppressed messages suppressed.
    connect(bbBoreMe, &QPushButton::clicked, this, [] {
        if (showmessagebox(loadstr(msgboringmessages), loadstr(msgreinstatequestion), mtconfirmation, mbyes | mbno)
            != mryes)
            return;
        clearsuppressedmessages();
        showinfomessage(loadstr(msgmessagesreinstated));
    });
    more->addWidget(bbDefPage);
    more->addWidget(bbBoreMe);
    more->addStretch();
    grid->addLayout(more, 2, 1);
    return page;
}

QWidget *TOptionForm2::makemusicpage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("Initial settings which apply on all files")));
    auto *shortcuts = group(QStringLiteral(" Shortcuts "));
    auto *sl = new QVBoxLayout(shortcuts);
    cbAllclefs = new QCheckBox(QStringLiteral("Clefs: &include all"));
    cbAlldots = new QCheckBox(QStringLiteral("D&ots: include double and triple"));
    sl->addWidget(cbAllclefs);
    sl->addWidget(cbAlldots);
    v->addWidget(shortcuts);

    auto *lines = group(QStringLiteral(" Lines and curves "));
    auto *ll = new QGridLayout(lines);
    selinewidth = spin(0, 5, 1, 1);
    securvewidth = spin(0, 5, 1, 2);
    auto *lw = new QLabel(QStringLiteral("Default Line &Width"));
    lw->setBuddy(selinewidth);
    auto *cw = new QLabel(QStringLiteral("Default Cur&ve Width"));
    cw->setBuddy(securvewidth);
    ll->addWidget(lw, 0, 0);
    ll->addWidget(selinewidth, 0, 1);
    ll->addWidget(cw, 1, 0);
    ll->addWidget(securvewidth, 1, 1);
    v->addWidget(lines);

    auto *text = group(QStringLiteral(" Text Mode "));
    cbHardspace = new QCheckBox(QStringLiteral("Always use hard space"));
    (new QVBoxLayout(text))->addWidget(cbHardspace);
    v->addWidget(text);

    auto *g = new QGridLayout;
    edsound = new QLineEdit;
    // The field only displays the choice. The sound itself is kept in soundoption and is changed
    // through the button beside it.
    edsound->setReadOnly(true);
    edbarfont = new QLineEdit;
    edbarfont->setReadOnly(true);
    auto *changesound = new QPushButton(QStringLiteral("C&hange..."));
    changesound->setVisible(bool(optionsdialogs.instrument));
    connect(changesound, &QPushButton::clicked, this, [this] {
        // The chooser works on a local copy, so soundoption and the caption stay as they were if
        // it is cancelled.
        uint8_t instrument = soundoption;
        std::string name;
        if (!optionsdialogs.instrument(instrument, name)) return;
        soundoption = instrument;
        edsound->setText(toqstring(name));
    });
    auto *changefont = new QPushButton(QStringLiteral("Change..."));
    connect(changefont, &QPushButton::clicked, this, [this] {
        QFont font(toqstring(barnumberfont.name));
        // QFont refuses a point size of zero or less, so a missing size is raised to 1.
        font.setPointSize(std::max<int>(1, barnumberfont.size));
        font.setBold(barnumberfont.style & fontbold);
        font.setItalic(barnumberfont.style & fontitalic);
        QFontDialog d(font, this);
        // Accepting the font dialog changes barnumberfont at once, before OK is pressed in this
        // dialog. The style is packed back into a single byte, one flag for each of bold, italic
        // and underline.
        if (d.exec() == QDialog::Accepted) {
            const QFont chosen = d.selectedFont();
            barnumberfont.name = fromqstring(chosen.family());
            barnumberfont.size = chosen.pointSize();
            barnumberfont.style = uint8_t((chosen.bold() ? fontbold : 0) | (chosen.italic() ? fontitalic : 0) |
                                          (chosen.underline() ? fontunderline : 0));
        }
        // The description is built from barnumberfont in either case; after a cancel it simply
        // comes out the same.
        edbarfont->setText(toqstring(fontdescription(scorefontfont(barnumberfont), true)));
    });
    g->addWidget(new QLabel(QStringLiteral("Default instrument sound:")), 0, 0);
    g->addWidget(edsound, 0, 1);
    g->addWidget(changesound, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Bar number font")), 1, 0);
    g->addWidget(edbarfont, 1, 1);
    g->addWidget(changefont, 1, 2);
    v->addLayout(g);
    v->addStretch();
    return page;
}

// The frame made here is the store behind many accessors, from pulse to symbolsize, and setterms
// writes to it as well. It must exist even while the Score tab is hidden.
QWidget *TOptionForm2::makescorepage()
{
    FrScoreOpt = new TFrameScoreOpts;
    FrScoreOpt->bbThispagesetup->setVisible(bool(optionsdialogs.pagelayout));
    connect(FrScoreOpt->bbThispagesetup, &QPushButton::clicked, this, [this] { pagelayoutbutton(true); });
    // Both buttons share one entry and tell it by number what is wanted, 1 from the fonts button
    // and 0 from the statistics button.
    FrScoreOpt->bbFonts->setVisible(bool(optionsdialogs.scoreinformation));
    FrScoreOpt->bbStatistics->setVisible(bool(optionsdialogs.scoreinformation));
    connect(FrScoreOpt->bbFonts, &QPushButton::clicked, this, [] { optionsdialogs.scoreinformation(1); });
    connect(FrScoreOpt->bbStatistics, &QPushButton::clicked, this, [] { optionsdialogs.scoreinformation(0); });
    return FrScoreOpt;
}

QWidget *TOptionForm2::makelanguagepage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *terms = group(QStringLiteral(" Musical Terms "));
    auto *tl = new QVBoxLayout(terms);
    rbUK = new QRadioButton(QStringLiteral("&British"));
    rbUS = new QRadioButton(QStringLiteral("Ame&rican"));
    tl->addWidget(rbUK);
    tl->addWidget(rbUS);
    // Choosing one button makes both emit toggled, one with true and one with false. Testing on
    // lets a single call of setterms through for each choice.
    connect(rbUK, &QRadioButton::toggled, this, [this](bool on) { if (on) setterms(true); });
    connect(rbUS, &QRadioButton::toggled, this, [this](bool on) { if (on) setterms(false); });
    v->addWidget(terms);
    // The units get a group box of their own. Qt makes radio buttons exclusive among those with
    // the same parent, so in one box all four would exclude each other.
    auto *units = group(QStringLiteral(" Units of measurement "));
    auto *ul = new QVBoxLayout(units);
    rbInches = new QRadioButton(QStringLiteral("&Inches"));
    rbMm = new QRadioButton(QStringLiteral("Millim&etres"));
    ul->addWidget(rbInches);
    ul->addWidget(rbMm);
    rbInches->setChecked(true);
    v->addWidget(units);
    v->addStretch();
    return page;
}

// Builds the three empty memos; fillsystemmemos writes their text at a showing.
QWidget *TOptionForm2::makesystempage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    memoWindows = new QPlainTextEdit;
    memoProgram = new QPlainTextEdit;
    memoScreen = new QPlainTextEdit;
    // A caption and its memo take one row each, so the captions land on rows 0, 2 and 4 and the
    // memos on 1, 3 and 5.
    int row = 0;
    for (auto [memo, caption] : {std::pair{memoWindows, "Operating system"}, std::pair{memoProgram, "Program"},
                                 std::pair{memoScreen, "Screen"}}) {
        memo->setReadOnly(true);
        memo->setMinimumWidth(420);
        memo->setFixedHeight(110);
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), row++, 0);
        grid->addWidget(memo, row++, 0);
    }
    return page;
}

// ---------------------------------------------------------------- accessors

int TOptionForm2::userlevel() const { return rgUserLevel->checkedId() + 1; }
// Level 3 selects button id 2, and userlevel adds the 1 back. With no button chosen checkedId is
// -1, so userlevel returns 0.
void TOptionForm2::setuserlevel(int level) { choosebutton(rgUserLevel, level - 1); }
bool TOptionForm2::keepbackups() const { return cbKeepbackups->isChecked(); }
void TOptionForm2::setkeepbackups(bool on) { cbKeepbackups->setChecked(on); }
// A tick counts only while the box is enabled, so a read-only folder, for which FormActivate
// disables it, reports automatic saving as off.
bool TOptionForm2::autobackup() const { return cbAutobackup->isChecked() && cbAutobackup->isEnabled(); }
// The call is ignored while the box is disabled, so a stored setting cannot tick it for a
// read-only folder.
void TOptionForm2::setautobackup(bool on)
{
    if (cbAutobackup->isEnabled()) cbAutobackup->setChecked(on);
}
int TOptionForm2::backupinterval() const { return sebackupmins->value(); }
void TOptionForm2::setbackupinterval(int minutes) { sebackupmins->setValue(minutes); }
bool TOptionForm2::rulers() const { return cbRulers->isChecked(); }
void TOptionForm2::setrulers(bool on) { cbRulers->setChecked(on); }
bool TOptionForm2::scrollbars() const { return cbScrollbars->isChecked(); }
void TOptionForm2::setscrollbars(bool on) { cbScrollbars->setChecked(on); }
int TOptionForm2::scrollspeed() const { return sescrollspeed->value(); }
void TOptionForm2::setscrollspeed(int speed) { sescrollspeed->setValue(speed); }
bool TOptionForm2::objectsunlocked() const { return cbUnlocked->isChecked(); }
void TOptionForm2::setobjectsunlocked(bool on) { cbUnlocked->setChecked(on); }
bool TOptionForm2::showinvisible() const { return cbShowinvisible->isChecked(); }
void TOptionForm2::setshowinvisible(bool on) { cbShowinvisible->setChecked(on); }
bool TOptionForm2::withouttemplates() const { return cbWithouttemplates->isChecked(); }
void TOptionForm2::setwithouttemplates(bool on) { cbWithouttemplates->setChecked(on); }
bool TOptionForm2::audiofeedback() const { return cbAudiofeedback->isChecked(); }
void TOptionForm2::setaudiofeedback(bool on) { cbAudiofeedback->setChecked(on); }
bool TOptionForm2::midikeyboard() const { return cbMidikeyboard->isChecked(); }
void TOptionForm2::setmidikeyboard(bool on) { cbMidikeyboard->setChecked(on); }
bool TOptionForm2::allowhold() const { return cbAllowhold->isChecked(); }
void TOptionForm2::setallowhold(bool on) { cbAllowhold->setChecked(on); }
bool TOptionForm2::allowabc() const { return cbAllowabc->isChecked(); }
void TOptionForm2::setallowabc(bool on) { cbAllowabc->setChecked(on); }
bool TOptionForm2::thinstavelines() const { return cbThinstavelines->isChecked(); }
void TOptionForm2::setthinstavelines(bool on) { cbThinstavelines->setChecked(on); }
int TOptionForm2::perclike() const { return rgPerclike->checkedId(); }
void TOptionForm2::setperclike(int index) { choosebutton(rgPerclike, index); }
bool TOptionForm2::allclefs() const { return cbAllclefs->isChecked(); }
void TOptionForm2::setallclefs(bool on) { cbAllclefs->setChecked(on); }
bool TOptionForm2::alldots() const { return cbAlldots->isChecked(); }
void TOptionForm2::setalldots(bool on) { cbAlldots->setChecked(on); }
int TOptionForm2::linewidth() const { return selinewidth->value(); }
void TOptionForm2::setlinewidth(int width) { selinewidth->setValue(width); }
int TOptionForm2::curvewidth() const { return securvewidth->value(); }
void TOptionForm2::setcurvewidth(int width) { securvewidth->setValue(width); }
bool TOptionForm2::hardspace() const { return cbHardspace->isChecked(); }
void TOptionForm2::sethardspace(bool on) { cbHardspace->setChecked(on); }
// The frame counts its pulse choices from 0 and callers count from 1, so index 0 is pulse 1.
int TOptionForm2::pulse() const { return FrScoreOpt->pulseindex() + 1; }
void TOptionForm2::setpulse(int pulse) { FrScoreOpt->setpulseindex(pulse - 1); }
int TOptionForm2::spacing() const { return FrScoreOpt->spacing(); }
void TOptionForm2::setspacing(int spacing) { FrScoreOpt->setspacing(spacing); }
int TOptionForm2::firstpagenumber() const { return FrScoreOpt->firstpagenumber(); }
void TOptionForm2::setfirstpagenumber(int page) { FrScoreOpt->setfirstpagenumber(page); }
int TOptionForm2::firstbarnumber() const { return FrScoreOpt->firstbarnumber(); }
void TOptionForm2::setfirstbarnumber(int bar) { FrScoreOpt->setfirstbarnumber(bar); }
// The setting travels as a number. The getter gives 0 or 1, and the setter takes exactly 1 as on,
// so any other value turns it off.
int TOptionForm2::ghbmusic() const { return FrScoreOpt->ghbmusic() ? 1 : 0; }
void TOptionForm2::setghbmusic(int value) { FrScoreOpt->setghbmusic(value == 1); }
bool TOptionForm2::quartertones() const { return FrScoreOpt->quartertones(); }
void TOptionForm2::setquartertones(bool on) { FrScoreOpt->setquartertones(on); }
// The first button stands for 1 and any other state for 0, the reverse of the button ids.
int TOptionForm2::semibreverest() const { return FrScoreOpt->rgFullbar->checkedId() == 0 ? 1 : 0; }
void TOptionForm2::setsemibreverest(int value) { FrScoreOpt->setsemibreverest(value); }
bool TOptionForm2::withnaturals() const { return FrScoreOpt->withnaturals(); }
// This setter also asks for a redraw. FormActivate clears the flag, so a call made before the
// showing does not count as a change.
void TOptionForm2::setwithnaturals(bool on)
{
    FrScoreOpt->setwithnaturals(on);
    redrawneeded = true;
}
int TOptionForm2::symbolsize() const { return FrScoreOpt->symbolsize(); }
void TOptionForm2::setsymbolsize(int percent) { FrScoreOpt->setsymbolsize(percent); }
// Passes the wording on to the Score page, whose texts then follow the choice of British or
// American terms before OK is pressed.
void TOptionForm2::setterms(bool british) { FrScoreOpt->setterms(british); }

void TOptionForm2::setscorepagevisible(bool visible)
{
    pagecontrol1->setTabVisible(2, visible);
    pagecontrol1->setTabEnabled(2, visible);
}

bool TOptionForm2::british() const { return rbUK->isChecked(); }
// Both buttons are set because Qt does not let the checked button of an exclusive pair be
// unchecked directly. For false the first call has no effect on a checked rbUK, and checking rbUS
// is what releases it. The explicit setterms covers the case where the buttons already stood right
// and no toggled signal came.
void TOptionForm2::setbritish(bool british)
{
    rbUK->setChecked(british);
    rbUS->setChecked(!british);
    setterms(british);
}
bool TOptionForm2::inches() const { return rbInches->isChecked(); }
void TOptionForm2::setinches(bool inches)
{
    rbInches->setChecked(inches);
    rbMm->setChecked(!inches);
}
std::string TOptionForm2::printername() const { return fromqstring(cbPrinter->currentText()); }
// A printer that is not in the list leaves the selection alone, so a stored name of a removed
// printer does no more than keep the current one. The comparison is exact and heeds case.
void TOptionForm2::setprintername(const std::string &name)
{
    const int i = cbPrinter->findText(toqstring(name));
    if (i >= 0) cbPrinter->setCurrentIndex(i);
}
bool TOptionForm2::printmethod2() const { return cbPrintmethod2->isChecked(); }
void TOptionForm2::setprintmethod2(bool on) { cbPrintmethod2->setChecked(on); }
bool TOptionForm2::graphicsformat2() const { return cbGraphics2->isChecked(); }
void TOptionForm2::setgraphicsformat2(bool on) { cbGraphics2->setChecked(on); }
bool TOptionForm2::printerresets() const { return cbPrinterresets->isChecked(); }
void TOptionForm2::setprinterresets(bool on) { cbPrinterresets->setChecked(on); }
bool TOptionForm2::blockoutline() const { return cbBlockoutline->isChecked(); }
void TOptionForm2::setblockoutline(bool on) { cbBlockoutline->setChecked(on); }
int TOptionForm2::cursorthickness() const { return rgcursorthick->checkedId() + 1; }
// Thickness counts from 1 and the button ids from 0, so thickness 2 selects id 1.
void TOptionForm2::setcursorthickness(int thickness) { choosebutton(rgcursorthick, thickness - 1); }
int TOptionForm2::cursorshape() const { return rgcursorshape->checkedId(); }
void TOptionForm2::setcursorshape(int shape)
{
    choosebutton(rgcursorshape, shape);
    redrawneeded = true;
}
int TOptionForm2::startpicture() const { return rgStartpic->checkedId(); }
void TOptionForm2::setstartpicture(int index) { choosebutton(rgStartpic, index); }

// Counts visible tabs only, with n starting at 0. While Score is hidden, n = 2 passes over tab 2
// and returns "&Language" from tab 3. The ampersand stays in the text, and an n past the last
// visible tab gives an empty string.
QString TOptionForm2::visibletabcaption(int n) const
{
    int count = 0;
    for (int i = 0; i < pagecontrol1->count(); ++i)
        if (pagecontrol1->isTabVisible(i) && ++count == n + 1) return pagecontrol1->tabText(i);
    return {};
}

// Makes the arrows take larger steps as the interval grows. Going up from 8 gives 9 and 10 in
// ones, then 15, 20, 25 and 30 in fives, then 40, 50 and 60 in tens.
void TOptionForm2::adjustbackupstep()
{
    const int v = sebackupmins->value();
    sebackupmins->setSingleStep(v <= 9 ? 1 : v <= 25 ? 5 : 10);
}

// ---------------------------------------------------------------- every showing

void TOptionForm2::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Over the kit's own colours, which know nothing of the scheme.
    colourscheme();
    FrScoreOpt->colourframe();
    // A show event can come more than once while the dialog is open. shown_ limits FormActivate to
    // the first one, so later ones do not throw away what the user has entered; done resets it for
    // the next opening.
    if (!shown_) FormActivate();
    shown_ = true;
}

// OK and Cancel both end here. The redraw request is handed to optionsredraw whatever the result,
// and clearing shown_ makes the next showing prepare the pages afresh.
void TOptionForm2::done(int result)
{
    optionsredraw = redrawneeded;
    shown_ = false;
    TKitDialog::done(result);
}

// Calls the painter of QDialog directly, passing over TKitDialog, and then lays its own tinted
// background.
void TOptionForm2::paintEvent(QPaintEvent *event)
{
    // The dialog is its own preview of the scheme colour, its background too.
    QDialog::paintEvent(event);
    // Painting happens often, so the tinted picture is kept and made again only when a picture has
    // appeared or gone or the scheme colour has changed.
    if (schemebackground_.isNull() != dialogbackground.isNull() || schemebackgroundcolour_ != schemecolour_) {
        // The copy is taken from the untinted picture each time. Tinting the kept copy again would
        // pile one colour on another.
        schemebackground_ = dialogbackground;
        tintbitmap(schemebackground_, schemecolour_, 50);
        schemebackgroundcolour_ = schemecolour_;
    }
    tileformbackground(this, schemebackground_);
    colourreadonlyedits(this, readonlyeditcolour);
}

// Brings the controls into line with the program's state once per opening. It runs after the
// caller has used the setters, so it must not overwrite what they put in, apart from the automatic
// saving tick in a read-only folder.
void TOptionForm2::FormActivate()
{
    // Painting of the pages is held back until the last line, so the refilling and the change of
    // tabs do not flicker.
    pagecontrol1->setUpdatesEnabled(false);
    uint8_t h = 0, s = 0, l = 0;
    colourtohsl(formcolour, h, s, l);
    // Remembers the hue, saturation and luminosity with which this showing began.
    resethue = {h, s, l};
    setwidgetcolour(labCurrent, formcolour);
    {
        // The frame's colour stays exact until the user moves a bar.
        const QSignalBlocker b1(tbHue), b2(tbSat), b3(tblum);
        // The signals are blocked to the end of this block. Hue, saturation and luminosity are
        // rounded to a byte each, so a colour computed back from the bars could differ slightly
        // from formcolour.
        sethue(h);
        setsaturation(s);
        setluminosity(l);
    }
    drawsaturationstrip();
    setschemecolour(schemecolour_);
    // Automatic saving needs a folder that can be written. Otherwise the tick is removed and the
    // whole row locked, which also makes setautobackup do nothing.
    if (readonlyfolder) {
        cbAutobackup->setChecked(false);
        for (QWidget *w : std::initializer_list<QWidget *>{cbAutobackup, labEvery, sebackupmins, labMinutes})
            w->setEnabled(false);
    } else {
        // The box may still be locked from an earlier showing, so it is enabled again here. The
        // interval follows the tick, since no toggled signal need have come.
        cbAutobackup->setEnabled(true);
        for (QWidget *w : std::initializer_list<QWidget *>{labEvery, sebackupmins, labMinutes})
            w->setEnabled(cbAutobackup->isChecked());
    }
    fillsystemmemos();
    // setcursorshape and setwithnaturals raise this flag even when they only load stored values.
    // Clearing it here forgets the calls made before the showing.
    redrawneeded = false;
    // The names are consecutive message texts, so the sound number is added to the id of the
    // first.
    std::string sound = loadstr(msginstrumentnames + soundoption);
    // Shows what follows the first space, so a text such as "7 Harp" would appear as "Harp". A
    // text without a space gives an empty field.
    edsound->setText(toqstring(sound.substr(sound.find(' ') == std::string::npos ? sound.size() : sound.find(' ') + 1)));
    showfolders();
    adjustbackupstep();
    edbarfont->setText(toqstring(fontdescription(scorefontfont(barnumberfont), true)));
    setwidgetcolour(imcolour, colours[0]);
    drawcolourillustration();
    loadbackground();
    setsystemvolume(mixervolume());
    setupsound();
    // QTabWidget ignores a request for the tab that is already current. Going by way of tab 1
    // makes the return to tab 0 a real change, and the dialog opens on Desktop whichever page was
    // left last.
    pagecontrol1->setCurrentIndex(1);
    pagecontrol1->setCurrentIndex(0);
    pagecontrol1->setUpdatesEnabled(true);
}

// Takes bytes and shows megabytes of 1,048,576 bytes, rounded to the nearest whole one. 1,572,864
// bytes are 1.5 and appear as 2.
std::string memorylines(uint64_t totalbytes, uint64_t pagefilebytes, uint64_t availablebytes)
{
    const auto mb = [](uint64_t bytes) { return int64commatext(std::llround(double(bytes) / 1048576.0), 0); };
    return "Using " + mb(totalbytes) + "Mb memory + " + mb(pagefilebytes) + "Mb page file.\nAvailable " +
           mb(availablebytes) + "Mb physical.";
}

std::string resolutionline(int width, int height)
{
    return "Resolution: " + int64commatext(width, 0) + "x" + int64commatext(height, 0);
}

std::string programmemolines(const std::string &version, const std::string &internal)
{
    // No recognition engine comes with the program: its lines say so.
    return "Name: Scorevane\n\tVersion: " + version + "\nCompiled on 27 Dec 2010\nInternal version : " + internal +
           "\nVexol files not found.";
}

void TOptionForm2::fillsystemmemos()
{
    // The structure starts zeroed, so a failing sysinfo yields sizes of 0 rather than chance
    // values.
    struct sysinfo info{};
    sysinfo(&info);
    // Available counts the cache the kernel gives back, as the memory status does.
    uint32_t load = 0;
    // memorystatus fills all three values, but only available is shown. The page file figure comes
    // from the swap total of sysinfo.
    uint64_t available = 0, pagefile = 0;
    memorystatus(load, available, pagefile);
    // sysinfo counts in units of mem_unit bytes. The total is widened to 64 bits before
    // multiplying, so 2,000,000 units of 4,096 bytes come to 8,192,000,000 without overflow and
    // are shown as 7,813 megabytes.
    memoWindows->setPlainText(toqstring(windowsversionname()) + QStringLiteral("\n\n") +
                              toqstring(memorylines(uint64_t(info.totalram) * info.mem_unit,
                                                    uint64_t(info.totalswap) * info.mem_unit, available)));
    memoProgram->setPlainText(toqstring(programmemolines(versionlabel(programversion), buildversiontext())));
    const QScreen *screen = QGuiApplication::primaryScreen();
    QStringList lines;
    // Without a primary screen the display lines are left out, and the memo holds just the blank
    // line and the sound card line.
    if (screen) {
        lines << toqstring(resolutionline(screen->geometry().width(), screen->geometry().height()));
        const auto count = QGuiApplication::screens().size();
        lines << (count == 1 ? QStringLiteral("Single monitor.") : QStringLiteral("%1 monitor system.").arg(count));
        const int bits = screen->depth();
        // A depth of 32 bits is given the same 16 million as 24, since the extra eight bits add no
        // colours. A depth outside the list, such as 30, reads "Unknown".
        const char *colours = bits == 1    ? "2"
                              : bits == 2  ? "4"
                              : bits == 4  ? "16"
                              : bits == 8  ? "256"
                              : bits == 16 ? "65,536"
                              : bits == 24 ? "16 million (24 bit)"
                              : bits == 32 ? "16 million (32 bit)"
                                           : "Unknown";
        lines << QString::fromLatin1(colours) + (language_british() ? QStringLiteral(" colours.") : QStringLiteral(" colors."));
        // Adding 0.5 before cutting off rounds to the nearest whole number, so 95.9 still counts
        // as the normal 96. 120 is 125 per cent of that.
        const int dpi = int(screen->logicalDotsPerInch() + 0.5);
        lines << (dpi == 96    ? QStringLiteral("Using Small (normal) Fonts")
                  : dpi == 120 ? QStringLiteral("Using 'Large Fonts'")
                               : QStringLiteral("Using customised font size"));
    }
    lines << QString();
    lines << (soundcardpresent() ? QStringLiteral("A sound card is installed.")
                  : QStringLiteral("No sound card is installed."));
    memoScreen->setPlainText(lines.join(QLatin1Char('\n')));
}

// Runs the layout chooser either for new scores or for the open one. In both cases it edits local
// copies, so a cancelled chooser changes nothing. The units offered start from unitsoption, where
// 0 means inches.
void TOptionForm2::pagelayoutbutton(bool forscore)
{
    bool inch = unitsoption == 0;
    if (!forscore) {
        Tpagesetup setup = defaultpagesetup;
        double size = defaultstavesize;
        if (!optionsdialogs.pagelayout(false, setup, size, inch)) return;
        defaultstavesizecopy = size;
        defaultpagesetup = setup;
        return;
    }
    // The open score's layout is taken from and returned to the working copies, so a second click
    // on the button starts from what was chosen the first time.
    Tpagesetup setup = pagesetupcopy;
    double size = stavesizecopy;
    if (!optionsdialogs.pagelayout(true, setup, size, inch)) return;
    pagesetupcopy = setup;
    stavesizecopy = size;
    // The chooser may have switched units, so the choice on the Language page is brought into line
    // with it.
    setinches(inch);
    redrawneeded = true;
    // Marks the layout as altered, apart from the general redraw request. FormActivate does not
    // clear this flag; the constructor sets it to false.
    pagelayoutchanged = true;
}

} // namespace sv
