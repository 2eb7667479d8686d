/*
 * Builds the floating play window, turns a range of staves into a MIDI file, and plays that file
 * or saves it where the user chooses. The controls write range, tempo and playback options into
 * the score, while sound, volume and panel state go to the shared playsettings, which a
 * replaceable hook loads and stores. Playing prepares marks in the score, builds a temporary file
 * and hands it to Mplayer; stopping or the end notice undoes this. The MIDI output device has to
 * be closed before Mplayer opens it, and Mplayer has to be closed before the file is removed for
 * good. The last part gives the score window a small link object to this form.
 */
#include "window/playwindow.h"

#include "services/ui/dialogkit.h"

#include "model/common.h"
#include "model/rangequeries.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "layout/bartools.h"
#include "operations/playbackmarks.h"
#include "operations/pictureservices.h"
#include "playback/midiout.h"
#include "playback/performance.h"
#include "playback/tracks.h"
#include "platform/filenames.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "services/ui/filedialogs.h"
#include "services/ui/explainhelp.h"
#include "window/mdichild.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace sv {

// Shared by the whole program and not tied to one window, so the choices outlast a closed form.
// FormActivate() loads it and FormHide() stores it.
Tplaysettings playsettings;

namespace {

// Serves until another hook is installed, and again after nullptr is installed.
Tplaysettingshook defaulthook;
Tplaysettingshook *installedhook = nullptr;

// The order is the range code used everywhere below: 0 one stave, 1 braced staves, 2 system, 3
// page, 4 whole piece. Moving an entry would change what rangestaves() plays.
constexpr const char *rangecaptions[5] = {"&One stave", "&Braced staves", "This S&ystem", "This &page",
                                          "&Whole piece"};

// An instrument's name: its string-table entry without a leading number.
std::string instrumentname(int number)
{
    // A number outside 0 to 255 gives an empty name.
    std::string text = number >= 0 && number <= 255 ? loadstr(msginstrumentnames + number) : std::string();
    size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // The digits go only when a space follows them: "12 Flute" becomes "Flute", while "12Flute" or
    // a text of digits alone stays whole.
    if (i > 0 && i < text.size() && text[i] == ' ') text.erase(0, i + 1);
    return text;
}

QString q(const std::string &text) { return toqstring(text); }

} // namespace

// The default hook has nothing to read, so the values in memory stand.
void Tplaysettingshook::load(Tplaysettings &) {}

// The default hook keeps just the folder of the last saved MIDI file, and only when the settings
// are open.
void Tplaysettingshook::store(const Tplaysettings &)
{
    if (settingsopen()) writesettingstring("Startup", "MidiDirectory", keptfolder(mididirectory));
}

Tplaysettingshook &playsettingshook() { return installedhook ? *installedhook : defaulthook; }

// The hook is not owned: it has to stay alive until another one, or nullptr, is installed.
void installplaysettingshook(Tplaysettingshook *hook) { installedhook = hook; }

void resetplaysettings() { playsettings = Tplaysettings{}; }

// When set, it runs the save dialog in place of exec() in bbsavemidiClick() and returns the
// dialog's result.
std::function<int(QFileDialog &)> TPlayForm::savedialogrunner;

// The settings are loaded before the controls are built, because the instrument list and the
// chosen patch are taken from them.
TPlayForm::TPlayForm(TMDIChild &owner) : QWidget(&owner, Qt::Tool | Qt::WindowStaysOnTopHint), owner_(owner)
{
    Tscore &sc = owner_.score();
    setWindowTitle(QStringLiteral("Play"));
    playsettingshook().load(playsettings);
    build();
    placeattopright();
    playing = false;
    fullheight_ = sizeHint().height();
    // The collapsed window is as high as the button row alone.
    collapsedheight_ = pantop->sizeHint().height();
    selectinstrument(playsettings.lastpatch);
    if (QAbstractButton *b = instrumentgroup->button(0)) b->setChecked(true);
    // A step this large never divides a real height, so applyheight() goes to its target in a
    // single resize.
    animationstep_ = INT32_MAX;
    cbcontinuing->setEnabled(false);
    // Played and saved as File > Export > MIDI writes it: repeats and
    // first- and second-time bars, unless the user unticks them.
    cbrepeats->setChecked(true);
    // Made after the score was loaded: the score's choice of range stays.
    const uint8_t playwhat = sc.scoreoptions.playwhat;
    setrange(0);
    sc.scoreoptions.playwhat = playwhat;
    cbNoMBR->setVisible(true);
    cbNoMBR->setEnabled(true);
    // The volume row is hidden, yet its slider is still set from the settings and read when a file
    // is played or saved.
    Panel2->hide();
    Panel2->setFixedHeight(0);
}

// Puts the window in the top right corner of the score window's screen, or of the primary screen.
// On an area 1920 wide starting at 0, a window of 400 goes to 1520; one wider than the area starts
// at its left edge.
void TPlayForm::placeattopright()
{
    const QWidget *frame = owner_.window();
    QScreen *screen = frame ? frame->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Before the first show the window has no size of its own yet.
    if (!isVisible()) adjustSize();
    const QRect area = screen->availableGeometry();
    const int w = std::max(frameGeometry().width(), width());
    move(std::max(area.left(), area.left() + area.width() - w), area.top());
}

TPlayForm::~TPlayForm()
{
    // The player lets go of the temporary file before it is deleted.
    Mplayer.close();
    if (!tempmidifile.empty()) deletetempfiles(true, false);
}

// Creates the controls and sets their first values. The handlers are connected as the very last
// step, so none of the values set here reaches the score.
void TPlayForm::build()
{
    auto *outer = new QVBoxLayout(this);
    pantop = new QWidget(this);
    auto *top = new QHBoxLayout(pantop);
    bbPlay = new QPushButton(QStringLiteral("Play (F2)"), pantop);
    bbstop = new QPushButton(QStringLiteral("Stop (F2)"), pantop);
    bbstop->setEnabled(false);
    bbexit = new QPushButton(QStringLiteral("Close"), pantop);
    bbsavemidi = new QPushButton(QStringLiteral("Save &MIDI"), pantop);
    bbDetails = new QPushButton(QStringLiteral("More"), pantop);
    sbexplain = new QToolButton(pantop);
    sbexplain->setText(QStringLiteral("?"));
    sbexplain->setToolTip(QStringLiteral("Press this button twice for a full explanation of what it does."));
    for (QWidget *w : {static_cast<QWidget *>(bbPlay), static_cast<QWidget *>(bbstop),
                       static_cast<QWidget *>(bbexit), static_cast<QWidget *>(bbsavemidi),
                       static_cast<QWidget *>(bbDetails), static_cast<QWidget *>(sbexplain)})
        top->addWidget(w);
    outer->addWidget(pantop);

    panlower = new QWidget(this);
    auto *lower = new QVBoxLayout(panlower);
    // Tempo.
    auto *tempo = new QWidget(panlower);
    auto *tl = new QHBoxLayout(tempo);
    tbTempo = new QSlider(Qt::Horizontal, tempo);
    // The slider and the spin box need the same range, as settempo() and tbTempoChange() copy
    // values between them.
    tbTempo->setRange(30, 240);
    tbTempo->setValue(120);
    tbTempo->setSingleStep(2);
    tbTempo->setPageStep(10);
    setempo = new QSpinBox(tempo);
    setempo->setRange(30, 240);
    setempo->setValue(120);
    edTempofactor = new QLineEdit(tempo);
    edTempofactor->setReadOnly(true);
    butx1 = new QPushButton(QStringLiteral("x&1"), tempo);
    sbdottime = new QToolButton(tempo);
    sbdottime->setCheckable(true);
    sbdottime->setToolTip(QStringLiteral("Press to measure tempo in dotted crotchets"));
    imcrotchet = new QLabel(QStringLiteral("\u2669"), tempo);
    imdotted = new QLabel(QStringLiteral("\u2669."), tempo);
    Label1 = new QLabel(QStringLiteral("30"), tempo);
    Label2 = new QLabel(QStringLiteral("60"), tempo);
    Label3 = new QLabel(QStringLiteral("120"), tempo);
    Label4 = new QLabel(QStringLiteral("240"), tempo);
    rgtempotype = new QGroupBox(QStringLiteral(" Tempo "), tempo);
    auto *tt = new QVBoxLayout(rgtempotype);
    rbfixed = new QRadioButton(QStringLiteral("Fixed"), rgtempotype);
    rbauto = new QRadioButton(QStringLiteral("Auto"), rgtempotype);
    tt->addWidget(rbfixed);
    tt->addWidget(rbauto);
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, tbTempo, Label4, Label2, Label3, setempo, sbdottime,
                                                       imcrotchet, imdotted, edTempofactor, butx1, rgtempotype})
        tl->addWidget(w);
    lower->addWidget(tempo);
    // Volume (hidden from creation on).
    Panel2 = new QWidget(panlower);
    auto *vl = new QHBoxLayout(Panel2);
    vl->addWidget(new QLabel(QStringLiteral("&Volume"), Panel2));
    tbVolume = new QSlider(Qt::Horizontal, Panel2);
    // Nine steps of 16 each; the top one gives 128, which the readers cap at 127.
    tbVolume->setRange(0, 8);
    vl->addWidget(tbVolume);
    lower->addWidget(Panel2);
    // Range.
    auto *range = new QGroupBox(QStringLiteral(" Range "), panlower);
    auto *rl = new QVBoxLayout(range);
    rangegroup = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        rbrange[size_t(i)] = new QRadioButton(QString::fromLatin1(rangecaptions[i]), range);
        // The button's id is the range code, which rangecode() reads back.
        rangegroup->addButton(rbrange[size_t(i)], i);
        rl->addWidget(rbrange[size_t(i)]);
    }
    cbcontinuing = new QCheckBox(QStringLiteral("&& o&n"), range);
    cbcontinuing->setToolTip(QStringLiteral("... and then continue"));
    cbrepeats = new QCheckBox(QStringLiteral("&Repeats"), range);
    cbrepeats->setToolTip(QStringLiteral("Include repeat marks in playback"));
    cbNoMBR = new QCheckBox(QStringLiteral("No MBR"), range);
    cbNoMBR->setToolTip(QStringLiteral("Treat Multiple Bar Rests as one bar"));
    cbfromcursor = new QCheckBox(QStringLiteral("\u2192|"), range);
    cbfromcursor->setToolTip(QStringLiteral("Play from current bar"));
    cbBounce = new QCheckBox(QStringLiteral("\u00B7\u00B7\u00B7"), range);
    cbBounce->setStyleSheet(QStringLiteral("color: red"));
    cbBounce->setToolTip(QStringLiteral("With progress indicator"));
    for (QWidget *w : std::initializer_list<QWidget *>{cbcontinuing, cbrepeats, cbNoMBR, cbfromcursor, cbBounce})
        rl->addWidget(w);
    lower->addWidget(range);
    // Sound.
    auto *sound = new QGroupBox(QStringLiteral(" Sound "), panlower);
    auto *sl = new QVBoxLayout(sound);
    rgInstrument = new QGroupBox(QStringLiteral(" &Instrumental sound  "), sound);
    // Left empty here; fillinstrumentlist() puts the radio buttons in.
    rgInstrument->setLayout(new QVBoxLayout);
    instrumentgroup = new QButtonGroup(this);
    bbMore = new QPushButton(QStringLiteral("Mor&e sounds..."), sound);
    sl->addWidget(rgInstrument);
    sl->addWidget(bbMore);
    lower->addWidget(sound);
    // Options.
    auto *options = new QGroupBox(QStringLiteral(" Options "), panlower);
    auto *ol = new QHBoxLayout(options);
    sbTemper = new QToolButton(options);
    sbTemper->setToolTip(QStringLiteral("Choose temperament"));
    sbchords = new QToolButton(options);
    sbchords->setToolTip(QStringLiteral("Chord playback"));
    auto *proximitylabel = new QLabel(QStringLiteral("Pro&ximity"), options);
    segranularity = new QSpinBox(options);
    segranularity->setRange(0, 40);
    proximitylabel->setBuddy(segranularity);
    cbwithgrace = new QCheckBox(QStringLiteral("Play &grace as normal"), options);
    for (QWidget *w : std::initializer_list<QWidget *>{sbTemper, sbchords, proximitylabel, segranularity, cbwithgrace})
        ol->addWidget(w);
    lower->addWidget(options);
    outer->addWidget(panlower);
    // Starts collapsed. FormActivate() opens the panel if playfull says so.
    panlower->hide();
    connectcontrols();
}

// The keys and the controls' handlers.
void TPlayForm::connectcontrols()
{
    // F2 is the score window's Play, which reaches this tool window too (a
    // second F2 here would make the key ambiguous and do nothing); Esc is
    // Stop while playing, else Close.
    auto *esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(esc);
    connect(esc, &QAction::triggered, this, [this] { playing ? stopplayback() : hide(); });
    connect(bbPlay, &QPushButton::clicked, this, [this] {
        if (scorewindow()) startplayback();
    });
    connect(bbstop, &QPushButton::clicked, this, [this] {
        if (playing) stopplayback();
    });
    connect(bbexit, &QPushButton::clicked, this, [this] { hide(); });
    connect(bbDetails, &QPushButton::clicked, this, [this] { bbDetailsClick(); });
    connect(bbsavemidi, &QPushButton::clicked, this, [this] { bbsavemidiClick(); });
    // The signal comes twice for a change, once for the button going up and once for the one going
    // down; only the second counts.
    connect(rangegroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) rangeclicked(id);
    });
    connect(cbcontinuing, &QCheckBox::toggled, this, [this](bool on) {
        // The range and the "and on" box share one number: page gives 3, page and then on gives
        // 13. FormActivate() takes the range back with % 10.
        owner_.score().scoreoptions.playwhat = uint8_t(rangecode() + (on ? 10 : 0));
    });
    connect(segranularity, &QSpinBox::valueChanged, this,
            [this](int value) { owner_.score().scoreoptions.proximity = uint8_t(value); });
    connect(cbwithgrace, &QCheckBox::toggled, this,
            [this](bool on) { owner_.score().scoreoptions.playgracenotes = on; });
    connect(tbTempo, &QSlider::valueChanged, this, [this](int v) { tbTempoChange(v); });
    // The slider's handler stores the tempo and marks the score.
    connect(setempo, &QSpinBox::valueChanged, this, [this](int v) { settempo(v); });
    // 120 is the position that means a factor of 1.00 in automatic tempo.
    connect(butx1, &QPushButton::clicked, this, [this] { tbTempo->setValue(120); });
    connect(sbdottime, &QToolButton::clicked, this, [this] { sbdottimeClick(); });
    // The clicked signal does not come from setChecked(), so settempomode() can set these buttons
    // without calling itself again.
    connect(rbfixed, &QRadioButton::clicked, this, [this] { settempomode(true); });
    connect(rbauto, &QRadioButton::clicked, this, [this] {
        settempomode(false);
        settempo(120);
    });
    connect(bbMore, &QPushButton::clicked, this, [this] { bbMoreClick(); });
    connect(sbTemper, &QToolButton::clicked, this, [this] { sbTemperClick(ctrldown()); });
    connect(sbexplain, &QToolButton::clicked, this, [this] { explaindialog(this); });
    connect(sbchords, &QToolButton::clicked, this, [this] { sbchordsClick(); });
    connect(cbBounce, &QCheckBox::clicked, this, [this] { cbBounceClick(ctrldown()); });
}

// ---- Range, tempo, sound

void TPlayForm::setrange(int code)
{
    // A code outside 1 to 4 selects "One stave".
    rbrange[size_t(code >= 1 && code <= 4 ? code : 0)]->setChecked(true);
}

// Besides reading the range, this enables "No MBR" only where the range holds a multiple bar rest,
// so calling it changes a control. With no button down the code is 255, which rangestaves() treats
// like a single stave.
uint8_t TPlayForm::rangecode()
{
    Tscore &sc = owner_.score();
    const int id = rangegroup->checkedId();
    const uint8_t code = id < 0 ? 255 : uint8_t(id);
    cbNoMBR->setEnabled(code <= 4 && rangehasmultirest(sc, owner_.session(), owner_.session().currentstave, code));
    return code;
}

void TPlayForm::rangeclicked(int code)
{
    // After the whole piece there is nothing to go on with, so the box is disabled for code 4.
    cbcontinuing->setEnabled(code < 4);
    owner_.score().scoreoptions.playwhat = uint8_t(code + (cbcontinuing->isChecked() ? 10 : 0));
}

int32_t TPlayForm::granularity() const { return segranularity->value(); }
void TPlayForm::setgranularity(int32_t value) { segranularity->setValue(value); }
bool TPlayForm::gracesasnormal() const { return cbwithgrace->isChecked(); }
void TPlayForm::setgracesasnormal(bool flag) { cbwithgrace->setChecked(flag); }
bool TPlayForm::progressindicator() const { return cbBounce->isChecked(); }

// A dotted crotchet lasts one and a half crotchets, so 80 dotted beats a minute are 80 * 3 / 2 =
// 120 crotchets. Without the dotted button the number passes unchanged.
int32_t TPlayForm::crotchettempo(int32_t n) const { return sbdottime->isChecked() ? muldiv(n, 3, 2) : n; }

// Keeps slider, spin box and factor text together. The controls call each other back, but Qt sends
// no signal for an unchanged value, so the round ends. A value of 60 shows "x 0.50" and 240 shows
// "x 2.00".
void TPlayForm::settempo(int32_t value)
{
    tbTempo->setValue(value);
    if (setempo->value() != value) setempo->setValue(value);
    char text[32];
    std::snprintf(text, sizeof text, "x %1.2f", value / 120.0);
    edTempofactor->setText(QString::fromLatin1(text));
}

void TPlayForm::tbTempoChange(int position)
{
    Tscore &sc = owner_.score();
    setempo->setValue(position);
    // The sign carries the mode: a fixed tempo is stored as positive crotchets per minute, an
    // automatic one as the negative slider position. Position 60 in automatic mode is stored as
    // -60, half speed.
    const int16_t tempo = int16_t(rbfixed->isChecked() ? crotchettempo(position) : -position);
    // Showing the window moves the slider to the score's own tempo, in
    // dotted crotchets for a compound time: only another tempo changes the score.
    if (tempo == sc.scoreoptions.tempo) return;
    sc.scoreoptions.tempo = tempo;
    owner_.setmodified(true);
}

// Switches the controls between a fixed tempo, shown in beats, and an automatic one, shown as a
// factor of the score's own tempo. In automatic mode the slider's position stays as it is.
void TPlayForm::settempomode(bool fixed)
{
    (fixed ? rbfixed : rbauto)->setChecked(true);
    setempo->setVisible(fixed);
    sbdottime->setVisible(fixed);
    Label2->setVisible(fixed);
    Label3->setVisible(fixed);
    edTempofactor->setVisible(!fixed);
    butx1->setVisible(!fixed);
    QFont f = Label1->font();
    f.setBold(!fixed);
    Label1->setFont(f);
    Label4->setFont(f);
    if (fixed) {
        Label1->setText(QStringLiteral("30"));
        Label4->setText(QStringLiteral("240"));
        // Compound time on stave 1 starts the slider off in dotted crotchets; 4/4 is handed over
        // as the fallback time signature.
        sbdottime->setChecked(iscompoundtime(stavetimesig(owner_.score(), 1, 4, 4)));
        imdotted->setVisible(sbdottime->isChecked());
        imcrotchet->setVisible(!sbdottime->isChecked());
        const int32_t t = owner_.score().scoreoptions.tempo;
        // The reverse of crotchettempo(): a stored 120 shows as 80 when dotted. abs() drops the
        // minus sign left by automatic mode.
        settempo(std::abs(sbdottime->isChecked() ? muldiv(t, 2, 3) : t));
    } else {
        imdotted->setVisible(false);
        imcrotchet->setVisible(false);
        // The slider's ends as factors of 120: 30 is a quarter of it and 240 is double.
        Label1->setText(QStringLiteral("\u00F7 4"));
        Label4->setText(QStringLiteral("x 2"));
    }
}

// Changes the unit and keeps the speed. Pressing at 120 moves the slider to 80, which
// crotchettempo() turns back into 120, so the score's tempo is unchanged; releasing at 80 goes
// back to 120. Rounding and the slider's limits can still shift it.
void TPlayForm::sbdottimeClick()
{
    if (!rbfixed->isChecked()) return;
    const bool down = sbdottime->isChecked();
    imdotted->setVisible(down);
    imcrotchet->setVisible(!down);
    const int pos = tbTempo->value();
    tbTempo->setValue(down ? muldiv(pos, 2, 3) : muldiv(pos, 3, 2));
}

// Rebuilds the radio buttons from the favourites and checks the same position again. If the list
// has become shorter than that position, no button is checked.
void TPlayForm::fillinstrumentlist()
{
    const int index = instrumentgroup->checkedId();
    // buttons() returns a copy of the list, so taking buttons out of the group does not upset the
    // loop.
    for (QAbstractButton *b : instrumentgroup->buttons()) {
        instrumentgroup->removeButton(b);
        delete b;
    }
    auto add = [this](const QString &text) {
        auto *b = new QRadioButton(text, rgInstrument);
        // The id is the number of buttons before this one is added, so ids run from 0 without
        // gaps, and 0 is "(Defined in stave)".
        instrumentgroup->addButton(b, int(instrumentgroup->buttons().size()));
        rgInstrument->layout()->addWidget(b);
    };
    add(QStringLiteral("(Defined in stave)"));
    // Slots outside 1 to 255 are unused and get no button.
    for (size_t i = 0; i < 4; ++i)
        if (playsettings.favouriteinstruments[i] > 0 && playsettings.favouriteinstruments[i] <= 255)
            add(q(instrumentname(int(playsettings.favouriteinstruments[i]))));
    if (QAbstractButton *b = instrumentgroup->button(index)) b->setChecked(true);
}

// Rebuilds the list and checks the button for an instrument number; 0 means the sound defined in
// the stave.
void TPlayForm::selectinstrument(int number)
{
    if (number == 0) {
        fillinstrumentlist();
        instrumentgroup->button(0)->setChecked(true);
        return;
    }
    fillinstrumentlist();
    // An exclusive group does not let its checked button be released, so the rule is lifted while
    // all are unchecked.
    instrumentgroup->setExclusive(false);
    for (QAbstractButton *b : instrumentgroup->buttons()) b->setChecked(false);
    instrumentgroup->setExclusive(true);
    const QString name = q(instrumentname(number));
    const int count = int(instrumentgroup->buttons().size());
    // The match is by the shown name. An instrument that is not among the favourites leaves no
    // button checked, and chosenpatch() then gives 0.
    for (int i = 1; i <= std::min(4, count - 1); ++i)
        if (instrumentgroup->button(i)->text() == name) {
            instrumentgroup->button(i)->setChecked(true);
            break;
        }
}

// Returns 0 both for "(Defined in stave)" and when nothing is checked. Ids from 1 up stand for the
// favourites, whose array starts at 0.
uint8_t TPlayForm::chosenpatch() const
{
    const int index = instrumentgroup->checkedId();
    if (index < 1) return 0;
    return uint8_t(playsettings.favouriteinstruments[size_t(index - 1)]);
}

void TPlayForm::bbMoreClick()
{
    uint8_t instrument = chosenpatch();
    // The list is touched only if the hook reports a choice.
    if (playsettingshook().chooseinstrument(owner_.score(), owner_.session().currentstave, instrument))
        selectinstrument(instrument);
}

void TPlayForm::sbTemperClick(bool ctrl)
{
    Tscore &sc = owner_.score();
    if (ctrl) {
        // The temperament demonstration: equal and just thirds.
        const std::string demo = writetemperamentdemo(chosenpatch());
        // Nothing is played if no demonstration file could be written.
        if (demo.empty() || !std::filesystem::exists(demo)) return;
        const int device = midioutput ? midioutput->deviceid() : 0;
        // The program's own output gives the device up first, so that the player can open it.
        if (midioutput) midioutput->closedevice();
        std::string error = Mplayer.open(demo, device);
        // Each play gets a new number, and the handler compares the number it captured with the
        // latest. An end notice from an earlier play is dropped that way instead of ending the
        // present one.
        if (error.empty())
            error = Mplayer.play([this, id = ++playid_](platform::Sequencerresult r) {
                if (id == playid_) MplayerNotify(r);
            });
        if (!error.empty()) {
            Mplayer.close();
            showmessageboxtext(error, mterror, mbok);
            return;
        }
        playing = true;
        return;
    }
    uint8_t temperament = sc.scoreoptions.temperament;
    // The score changes only when the hook returns true.
    if (playsettingshook().choosetemperament(temperament)) sc.scoreoptions.temperament = temperament;
}

void TPlayForm::sbchordsClick()
{
    Tplaysettings &p = playsettings;
    // Stored at once on a true result, without waiting for the window to be hidden.
    if (playsettingshook().choosechordsound(owner_.score(), p.playarpeggio, p.chordinstrument, p.mutechord))
        playsettingshook().store(p);
}

void TPlayForm::cbBounceClick(bool ctrl)
{
    if (ctrl) {
        // The click has already flipped the box, so the state before it is the opposite. With Ctrl
        // the click opens the indicator's settings and the box is put back; setChecked() sends no
        // clicked signal, so this does not call itself.
        const bool before = !cbBounce->isChecked();
        if (playsettingshook().chooseindicator(playsettings.bouncestyle, playsettings.bouncecolour))
            playsettingshook().store(playsettings);
        cbBounce->setChecked(before);
        return;
    }
    playsettings.bouncing = cbBounce->isChecked();
}

// ---- Ranges

void TPlayForm::rangestaves(uint8_t code, bool forsaving, uint16_t &first, uint16_t &last)
{
    Tscore &sc = owner_.score();
    // Codes 0 and 255 keep this: the current stave alone.
    first = last = owner_.session().currentstave;
    switch (code) {
    case 1: braceextent(sc, owner_.session().currentstave, first, last); break;
    case 2: systemextent(sc, owner_.session().currentstave, first, last); break;
    case 3: {
        // The page comes from the interface hook when that gives a positive number, else from the
        // score window, and is never below 1.
        const uint16_t page = uint16_t(std::max<int32_t>(1, uihooks().currentpage() > 0 ? uihooks().currentpage()
                                                                                      : owner_.shownpage));
        // Saving takes the first system of the page, while playing takes all staves from the
        // page's first to its last.
        if (forsaving) {
            systemextent(sc, firststaveonpage(sc, page), first, last);
        } else {
            first = firststaveonpage(sc, page);
            last = laststaveonpage(sc, page);
        }
        break;
    }
    // The whole piece starts as just its first system; the callers set continueon for code 4 to
    // carry on from there.
    case 4: systemextent(sc, 1, first, last); break;
    default: break;
    }
}

// Tells whether more than one stave sounds together. For codes 2 to 4 the system holding the
// current stave stands for the range. MplayerNotify() uses the answer to decide on its message.
bool TPlayForm::rangehasseveralstaves()
{
    Tscore &sc = owner_.score();
    const uint8_t code = rangecode();
    if (code == 0) return false;
    uint16_t first = 0, last = 0;
    if (code == 1) braceextent(sc, owner_.session().currentstave, first, last);
    else systemextent(sc, owner_.session().currentstave, first, last);
    return last > first;
}

bool TPlayForm::wholepiecechosen()
{
    const uint8_t code = rangecode();
    // A system or page with "and on" checked counts as the whole piece too, so bbsavemidiClick()
    // does not ask for confirmation.
    return code == 4 || ((code == 2 || code == 3) && cbcontinuing->isChecked());
}

// Play and Stop are kept opposite to each other, and MIDI input is disabled while the score
// sounds. The action is tested because it may not have been made.
void TPlayForm::setplaybuttons(bool on)
{
    bbPlay->setEnabled(!on);
    bbstop->setEnabled(on);
    if (owner_.acMidiIn) owner_.acMidiIn->setEnabled(!on);
}

// ---- The lower panel

void TPlayForm::applyheight(int32_t target)
{
    int32_t h = height();
    const int32_t step = target > h ? 1 : -1;
    while (h != target) {
        h += step;
        // Counts one pixel at a time but resizes only at multiples of the step and at the target.
        // From 100 to 130 with a step of 20 the window is resized at 120 and 130. A step of 0 or
        // less leaves just the last resize.
        if (h == target || (animationstep_ > 0 && h % animationstep_ == 0)) {
            resize(width(), h);
            // Both windows are painted at once, as this loop does not return to the event loop
            // between steps.
            owner_.repaintpage();
            repaint();
        }
    }
}

void TPlayForm::expanddetails()
{
    bbDetails->setText(QStringLiteral("Less"));
    // Shown before the height is measured, so that sizeHint() takes in the panel. The full height
    // can grow here but does not shrink.
    panlower->show();
    fullheight_ = std::max(fullheight_, sizeHint().height());
    applyheight(fullheight_);
    // On a small screen the options scroll rather than run off it.
    fitwindowtoscreen(this);
}

void TPlayForm::collapsedetails()
{
    // The panel is hidden after the window has shrunk, so it stays in sight during the movement.
    applyheight(collapsedheight_);
    panlower->hide();
    bbDetails->setText(QStringLiteral("More"));
}

void TPlayForm::bbDetailsClick()
{
    // The button's caption is the record of the panel's state: "More" means collapsed.
    // startplayback() reads it too, so a changed caption has to be changed in all these places.
    if (bbDetails->text() == QStringLiteral("More")) expanddetails();
    else collapsedetails();
    playsettings.playfull = bbDetails->text() == QStringLiteral("Less");
}

// ---- Showing, activating, hiding

void TPlayForm::FormShow()
{
    selectinstrument(playsettings.lastpatch);
    // With no tempo given at the first system the fixed mode is used; otherwise the score's own
    // tempo is followed.
    const bool fixed = systemstarttempo(owner_.score(), 1) == 0;
    settempomode(fixed);
    if (!fixed) {
        sbdottime->setChecked(iscompoundtime(stavetimesig(owner_.score(), 1, 4, 4)));
        // Stored before the slider moves: tbTempoChange() then finds the same -120 in the score
        // and does not mark it modified.
        owner_.score().scoreoptions.tempo = -120;
        settempo(120);
    }
}

// Runs on showing and on each activation of the visible window, so it fills the controls again
// from the score and the settings.
void TPlayForm::FormActivate()
{
    Tscore &sc = owner_.score();
    if (!scorewindow()) return;
    playsettingshook().load(playsettings);
    // The values as they stand now, which FormHide() compares with the later ones to see whether
    // the score was changed.
    rememberedproximity_ = sc.scoreoptions.proximity;
    rememberedtempo_ = sc.scoreoptions.tempo;
    rememberedgrace_ = sc.scoreoptions.playgracenotes;
    tbVolume->setValue(playsettings.playvolume / 16);
    if (playsettings.usestaveinstrument) instrumentgroup->button(0)->setChecked(true);
    // 13 gives 3, the page; the tens digit belongs to the "and on" box.
    setrange(sc.scoreoptions.playwhat % 10);
    cbBounce->setVisible(true);
    cbBounce->setChecked(playsettings.bouncing);
    fillinstrumentlist();
    // The panel jumps to its remembered state on activation. The user's own clicks afterwards move
    // it by expandspeed.
    animationstep_ = INT32_MAX;
    if (playsettings.playfull) expanddetails();
    else collapsedetails();
    animationstep_ = playsettings.expandspeed;
    cbcontinuing->setChecked(playsettings.continuingplay);
    segranularity->setValue(sc.scoreoptions.proximity);
    cbwithgrace->setChecked(sc.scoreoptions.playgracenotes);
}

// Stops any play first, then gathers the controls into playsettings and stores them.
void TPlayForm::FormHide()
{
    Tscore &sc = owner_.score();
    if (playing) stopplayback();
    // An id of 0 or -1 means no favourite is chosen.
    playsettings.usestaveinstrument = instrumentgroup->checkedId() < 1;
    playsettings.lastpatch = chosenpatch();
    playsettings.continuingplay = cbcontinuing->isChecked();
    playsettingshook().store(playsettings);
    // Marks the score only if tempo, proximity or grace notes differ from the last activation.
    // With no score window left there is nothing to mark.
    if (scorewindow() &&
        (sc.scoreoptions.tempo != rememberedtempo_ || sc.scoreoptions.proximity != rememberedproximity_ ||
         sc.scoreoptions.playgracenotes != rememberedgrace_))
        owner_.setmodified(true);
}

void TPlayForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow() comes first because it may set the score's tempo, and FormActivate() must
    // remember the value after that.
    FormShow();
    FormActivate();
}

void TPlayForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    FormHide();
}

bool TPlayForm::event(QEvent *event)
{
    // Activation before the window is visible is skipped; showEvent() does the same work then.
    if (event->type() == QEvent::WindowActivate && isVisible()) FormActivate();
    return QWidget::event(event);
}

void TPlayForm::closeEvent(QCloseEvent *event)
{
    if (Mplayer.playing()) Mplayer.stop();
    owner_.score().scoreoptions.playwhat = uint8_t(rangecode() + (cbcontinuing->isChecked() ? 10 : 0));
    // Closing only hides the window, so the form and its choices can be used again. hide() leads
    // to hideEvent() and so to FormHide().
    event->ignore();
    hide();
}

// ---- Playing

void TPlayForm::startplayback()
{
    Tscore &sc = owner_.score();
    // Remembered so that the panel, folded away while playing, opens again only if it was open
    // before.
    collapsedatstart_ = bbDetails->text() == QStringLiteral("More");
    bbexit->setDefault(false);
    if (!collapsedatstart_) collapsedetails();
    const uint8_t code = rangecode();
    uint16_t first = 0, last = 0;
    rangestaves(code, false, first, last);
    int32_t from = cbfromcursor->isChecked() ? owner_.session().cursorx : 0;
    // Moves the start back from the cursor to the beginning of its bar; 0 means from the start of
    // the range.
    if (from > 0) from = barstartat(sc, owner_.session().currentstave, from);
    const bool continueon = cbcontinuing->isChecked() || code == 4;
    // The marks are put into the score before the file is built. The failure paths below,
    // stopplayback() and a successful end take them out again, unless debug letter "L" keeps them.
    prepareplaybackmarks(sc, owner_.session(), first, last, continueon);
    // The top step gives 8 * 16 = 128, one more than MIDI allows, hence the cap at 127.
    const int volume = std::min(127, tbVolume->value() * 16);
    playsettings.playvolume = uint8_t(volume);
    // A stopped play whose end notice has not come yet still holds its files.
    if (!tempfilename.empty()) deletetempfiles(true, false);
    tempfilename = createtempfile("SVP");
    // The last four characters of the temporary name are exchanged for .MID. Both files belong to
    // this play, and deletetempfiles() removes both.
    tempmidifile = tempfilename.empty() ? std::string()
                                        : tempfilename.substr(0, tempfilename.size() - 4) + ".MID";
    sc.scoreoptions.tempo = int16_t(rbfixed->isChecked() ? crotchettempo(tbTempo->value()) : -tbTempo->value());
    // Gives the keyboard back to the score window while the music plays.
    owner_.setFocus();

    Tbuildoptions o;
    o.pickupshift = false;
    o.tempo = sc.scoreoptions.tempo;
    o.instrument = chosenpatch();
    o.firststave = first;
    o.laststave = last;
    o.fromx = from;
    o.rangekind = code;
    o.continueon = continueon;
    o.repeats = cbrepeats->isChecked();
    o.graceasnormal = cbwithgrace->isChecked();
    o.proximity = segranularity->value();
    o.onebarmultirests = cbNoMBR->isChecked() && cbNoMBR->isEnabled() && cbNoMBR->isVisible();
    o.tupletratios = true;
    Tperformance made;
    // If there is no temporary name or the file cannot be built, everything done so far is undone:
    // files, marks, buttons and panel.
    if (tempmidifile.empty() || !buildmidifile(sc, tempmidifile, o, made)) {
        deletetempfiles(true, false);
        if (!debugoption('L')) deleteplaybackmarks(sc, owner_.session());
        setplaybuttons(false);
        if (!collapsedatstart_) expanddetails();
        return;
    }
    playsettingshook().checkmidimixervol();
    const int device = midioutput ? midioutput->deviceid() : 0;
    // The device is released before the player opens it.
    if (midioutput) midioutput->closedevice();
    std::string error = Mplayer.open(tempmidifile, device);
    if (error.empty())
        error = Mplayer.play([this, id = ++playid_](platform::Sequencerresult r) {
            if (id == playid_) MplayerNotify(r);
        });
    if (!error.empty()) {
        // The device could not take the file: say why and leave nothing behind.
        Mplayer.close();
        deletetempfiles(true, false);
        if (!debugoption('L')) deleteplaybackmarks(sc, owner_.session());
        setplaybuttons(false);
        bbexit->setDefault(true);
        if (!collapsedatstart_) expanddetails();
        showmessageboxtext(error, mterror, mbok);
        return;
    }
    playing = true;
    setplaybuttons(true);
    // The marker follows the positions that buildmidifile() noted while making the file.
    if (playsettings.bouncing) owner_.playmarker(true, first, made.playpositions);
}

// Without "both" it deletes the MIDI file but keeps the names, so the end notice or the next start
// can finish the work. The error code keeps the file calls from throwing; a failed deletion is
// mentioned only if "report" is set.
void TPlayForm::deletetempfiles(bool both, bool report)
{
    std::error_code ec;
    if (!tempmidifile.empty() && std::filesystem::exists(tempmidifile, ec)) {
        if (!std::filesystem::remove(tempmidifile, ec) && report) showmessageboxtext("can't delete", mterror, mbok);
    }
    if (both && !tempfilename.empty()) std::filesystem::remove(tempfilename, ec);
    if (both) tempfilename.clear();
    if (both) tempmidifile.clear();
}

void TPlayForm::stopplayback()
{
    Mplayer.stop();
    playing = false;
    setplaybuttons(false);
    // Both names are kept here, because the player's end notice may still be to come;
    // MplayerNotify() or startplayback() clears them.
    deletetempfiles(false, true);
    if (!debugoption('L')) deleteplaybackmarks(owner_.score(), owner_.session());
    owner_.afterplaying(0);
}

// Runs when the player reports the end of a play: it resets the buttons, frees the files and opens
// the panel again if startplayback() had folded it.
void TPlayForm::MplayerNotify(platform::Sequencerresult result)
{
    setplaybuttons(false);
    bbexit->setDefault(true);
    playing = false;
    // Closed before the deletion below, since the player holds the file while it is open.
    Mplayer.close();
    deletetempfiles(true, false);
    if (!collapsedatstart_) expanddetails();
    owner_.focussuppressed = false;
    // Only a play that came to its end removes the marks here; stopplayback() takes care of its
    // own.
    if (result == platform::Sequencerresult::successful) {
        if (rangehasseveralstaves()) showmessageonce(1072, 3, false);
        if (!debugoption('L')) deleteplaybackmarks(owner_.score(), owner_.session());
    }
}

// ---- Save MIDI

void TPlayForm::bbsavemidiClick()
{
    Tscore &sc = owner_.score();
    // Saving less than the whole piece needs a yes first; any other answer leaves without a
    // change.
    if (!wholepiecechosen()
        && showmessagebox("", loadstr(msgplaywithoutrepeats), mtconfirmation, mbyes | mbabort, 0) != mryes)
        return;
    const uint8_t code = rangecode();
    uint16_t first = 0, last = 0;
    // "true" asks for the staves as needed for saving, which for a page means its first system.
    rangestaves(code, true, first, last);
    const int volume = std::min(127, tbVolume->value() * 16);
    playsettings.playvolume = uint8_t(volume);
    sc.scoreoptions.tempo = int16_t(rbfixed->isChecked() ? crotchettempo(tbTempo->value()) : -tbTempo->value());

    Tsavedialog dialog(this, QStringLiteral("Save MIDI"));
    dialog.setDefaultSuffix(QStringLiteral("MID"));
    dialog.setNameFilter(QStringLiteral("Midi (*.MID *.mid)"));
    const std::string score = openeddocumentpath.empty() ? owner_.document().path : openeddocumentpath;
    // Without a slash find_last_of() gives npos, and adding 1 wraps to 0, so the whole string is
    // taken as the name.
    const std::string name = score.substr(score.find_last_of('/') + 1);
    proposefile(dialog, userfolderpath(1), name.empty() ? std::string("NoName.MID") : changeextension(name, ".MID"));
    const int result = savedialogrunner ? savedialogrunner(dialog) : dialog.exec();
    // The tempo and volume taken over above stay even if the dialog is cancelled.
    if (result != QDialog::Accepted) return;
    const std::string chosen = dialogfile(dialog);
    if (chosen.empty()) return;

    Tbuildoptions o;
    // Differs from playing, where this is off.
    o.pickupshift = true;
    o.tempo = sc.scoreoptions.tempo;
    o.instrument = chosenpatch();
    o.firststave = first;
    o.laststave = last;
    o.rangekind = code;
    // Worked out as in startplayback(), so that code 4 runs on past the first system here too.
    o.continueon = cbcontinuing->isChecked() || code == 4;
    o.repeats = cbrepeats->isChecked();
    o.graceasnormal = cbwithgrace->isChecked();
    o.proximity = segranularity->value();
    o.onebarmultirests = cbNoMBR->isChecked() && cbNoMBR->isEnabled() && cbNoMBR->isVisible();
    o.tupletratios = true;
    // The chosen file is written directly, without a temporary one.
    buildmidiwithoutundo(sc, chosen, o);
    // The folder is remembered as an absolute path, and the store call below lets the hook write
    // it to the settings.
    mididirectory = platform::filenamebytes(QFileInfo(platform::filenametext(chosen)).absolutePath());
    playsettingshook().store(playsettings);
}

// ---- The score window's link

int32_t Tplaywindowform::proximity() { return owner_.playwindowform().granularity(); }
void Tplaywindowform::setproximity(int32_t value) { owner_.playwindowform().setgranularity(value); }
bool Tplaywindowform::gracenotes() { return owner_.playwindowform().gracesasnormal(); }
void Tplaywindowform::setgracenotes(bool on) { owner_.playwindowform().setgracesasnormal(on); }
// The owner's pointer may be null; that counts as not visible and not playing, and there is then
// nothing to hide.
bool Tplaywindowform::isvisible() { return owner_.playform && owner_.playform->isVisible(); }
void Tplaywindowform::hide()
{
    if (owner_.playform) owner_.playform->hide();
}
bool Tplaywindowform::playing() { return owner_.playform && owner_.playform->playing; }

// With no score window a plain link is returned, so the caller gets an object in both cases. The
// form's link refers to the window and must not be used after that window is gone.
std::unique_ptr<Tplaywindowlink> Tframehooks::createplaywindow()
{
    if (TMDIChild *w = scorewindow()) return std::make_unique<Tplaywindowform>(*w);
    return std::make_unique<Tplaywindowlink>();
}

} // namespace sv
