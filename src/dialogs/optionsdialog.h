// The Options dialog: the program-wide settings, the open score's options,
// the colours of the editing display and of the dialogs, the folders the
// file dialogs offer, the printer, the volumes and the MIDI devices. It
// holds values: the frame's Options command fills it through the setters
// and, on OK, reads the getters. Only the Folders, Printer and Volumes
// pages and a few buttons act at once.
#pragma once

#include "model/common.h"
#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace sv {

class TFrameScoreOpts;
class TShellTree;
class TVolumebar;

// Dialogs of other parts that the Options dialog opens; a button whose
// dialog is not installed is not shown.
struct Toptionsdialogs {
    // The page layout dialog: on OK true, with the edited set-up, stave
    // size and unit (true = inches).
    std::function<bool(bool scoreloaded, Tpagesetup &setup, double &stavesize, bool &inches)> pagelayout;
    // The instrument chooser: on OK true with the chosen number and name.
    // The frame installs choosesound with the score it shows.
    std::function<bool(uint8_t &instrument, std::string &name)> instrument;
    // The playback indicator dialog: on OK true with the chosen style and colour.
    std::function<bool(int32_t &style, uint32_t &colour)> bouncetype;
    // The score information dialog on its page 0 (statistics) or 1 (fonts).
    std::function<void(int page)> scoreinformation;
    // The background chooser: on OK true with the chosen index.
    std::function<bool(const std::vector<std::string> &files, int &index)> background;
};
extern Toptionsdialogs optionsdialogs;

// The instrument chooser over the score's groups, and the chosen one's name.
bool choosesound(Tscore &score, uint16_t cursorstave, uint8_t &instrument, std::string &name);

// The MIDI input devices as the Volumes page lists them.
struct Tmidiinputlister {
    std::function<int()> count;
    // Throws when the device cannot be asked.
    std::function<std::string(int)> productname;
};
extern Tmidiinputlister midiinputlister;

// Built-in values of the twelve colour slots.
extern const std::array<uint32_t, 12> builtincolours;
// The prepared colour schemes, in button order.
extern const std::array<uint32_t, 11> preparedschemes;

// "b_leather.bmp" gives "Leather".
std::string shortdeskname(const std::string &path);
// The System page's texts: megabytes and pixels with commas between the
// thousands.
std::string memorylines(uint64_t totalbytes, uint64_t pagefilebytes, uint64_t availablebytes);
std::string resolutionline(int width, int height);
std::string programmemolines(const std::string &version, const std::string &internal);

class TOptionForm2 : public TKitDialog {
    Q_OBJECT
public:
    explicit TOptionForm2(QWidget *parent = nullptr);
    ~TOptionForm2() override;

    // ---- values that are no control's
    bool redrawneeded = false;
    bool pagelayoutchanged = false;
    Tpagesetup pagesetupcopy{};
    double stavesizecopy = 0;
    double defaultstavesizecopy = 0;
    std::array<uint32_t, 12> colours{};
    std::array<uint8_t, 3> resethue{};
    std::vector<std::string> backgroundfiles;
    std::string backgroundfile;
    // The program folder cannot be written: no automatic save.
    bool readonlyfolder = false;

    // ---- Desktop
    int userlevel() const;
    void setuserlevel(int level);
    bool keepbackups() const;
    void setkeepbackups(bool on);
    bool autobackup() const;
    void setautobackup(bool on);
    int backupinterval() const;
    void setbackupinterval(int minutes);
    bool rulers() const;
    void setrulers(bool on);
    bool scrollbars() const;
    void setscrollbars(bool on);
    int scrollspeed() const;
    void setscrollspeed(int speed);
    bool objectsunlocked() const;
    void setobjectsunlocked(bool on);
    bool showinvisible() const;
    void setshowinvisible(bool on);
    bool withouttemplates() const;
    void setwithouttemplates(bool on);
    bool audiofeedback() const;
    void setaudiofeedback(bool on);
    bool midikeyboard() const;
    void setmidikeyboard(bool on);
    bool allowhold() const;
    void setallowhold(bool on);
    bool allowabc() const;
    void setallowabc(bool on);
    bool thinstavelines() const;
    void setthinstavelines(bool on);
    int perclike() const;
    void setperclike(int index);
    // ---- Music
    bool allclefs() const;
    void setallclefs(bool on);
    bool alldots() const;
    void setalldots(bool on);
    int linewidth() const;
    void setlinewidth(int width);
    int curvewidth() const;
    void setcurvewidth(int width);
    bool hardspace() const;
    void sethardspace(bool on);
    // ---- Score
    int pulse() const;
    void setpulse(int pulse);
    int spacing() const;
    void setspacing(int spacing);
    int firstpagenumber() const;
    void setfirstpagenumber(int page);
    int firstbarnumber() const;
    void setfirstbarnumber(int bar);
    int ghbmusic() const;
    void setghbmusic(int value);
    bool quartertones() const;
    void setquartertones(bool on);
    int semibreverest() const;
    void setsemibreverest(int value);
    bool withnaturals() const;
    void setwithnaturals(bool on);
    int symbolsize() const;
    void setsymbolsize(int percent);
    void setterms(bool british);
    void setscorepagevisible(bool visible);
    // ---- Language
    bool british() const;
    void setbritish(bool british);
    bool inches() const;
    void setinches(bool inches);
    // ---- Printer
    std::string printername() const;
    void setprintername(const std::string &name);
    bool printmethod2() const;
    void setprintmethod2(bool on);
    bool graphicsformat2() const;
    void setgraphicsformat2(bool on);
    bool printerresets() const;
    void setprinterresets(bool on);
    bool blockoutline() const;
    void setblockoutline(bool on);
    // ---- Colours
    int cursorthickness() const;
    void setcursorthickness(int thickness);
    int cursorshape() const;
    void setcursorshape(int shape);
    uint32_t schemecolour() const { return schemecolour_; }
    void setschemecolour(uint32_t colour);
    bool randomscheme() const { return false; }
    void setrandomscheme(bool on);
    void sethue(int hue);
    void setsaturation(int saturation);
    void setluminosity(int luminosity);
    // ---- Volumes
    int playbackvolume() const;
    void setplaybackvolume(int percent);
    int feedbackvolume() const;
    void setfeedbackvolume(int percent);
    int percussionvolume() const;
    void setpercussionvolume(int percent);
    int systemvolume() const;
    void setsystemvolume(int percent);
    int startpicture() const;
    void setstartpicture(int index);

    // ---- what the pages do
    QTabWidget *pagecontrol1 = nullptr;
    // The caption of the page whose tab is the nth shown.
    QString visibletabcaption(int n) const;
    void FormActivate();
    void showfolders();
    void showdiskfree();
    void showprinterpage();
    void setupsound();
    void adjustbackupstep();
    void resetcolour();
    void drawcolourillustration();
    uint32_t colourunderpoint(int x, int y) const;
    void illustrationclick(int x, int y);
    void updateschemecolour();
    // The dialog shows itself in the scheme colour: its groups and panels
    // lighter; the score frame keeps the main window's colours.
    void colourscheme();
    void applysystemvolume(int percent);
    // The selected output's index; -1 when there is no output device.
    int selectedoutputdevice() const;
    // The mixer's volume in percent, 0 when it cannot be read.
    static int mixervolume();

    // ---- controls the tests and the frame reach
    QCheckBox *cbAutobackup = nullptr;
    QSpinBox *sebackupmins = nullptr;
    QPushButton *bbDefPage = nullptr, *bbBoreMe = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *bbExplain = nullptr;
    QRadioButton *rbUK = nullptr, *rbUS = nullptr;
    QButtonGroup *rgsavetype = nullptr;
    TFrameScoreOpts *FrScoreOpt = nullptr;
    TShellTree *ShellTree1 = nullptr;
    QLabel *labheading = nullptr, *labfolder = nullptr, *labfree = nullptr;
    QPushButton *bbNew = nullptr, *bbRename = nullptr, *bbDelete = nullptr, *bbUse = nullptr, *bbUseLast = nullptr;
    QComboBox *cbPrinter = nullptr;
    std::array<QLabel *, 6> measures{};
    QLabel *labunits = nullptr, *labresolution = nullptr;
    QListWidget *lbcolourtype = nullptr;
    QLabel *imcolours = nullptr, *imcolour = nullptr;
    QPushButton *bbChangeColour = nullptr, *bbresetcolors = nullptr, *bbresetall = nullptr;
    QButtonGroup *rgSchemes = nullptr;
    QSlider *tbHue = nullptr, *tbSat = nullptr, *tblum = nullptr;
    // Every hue across, and the saturations of the chosen hue and luminosity down.
    QLabel *imHuestrip = nullptr, *imSatstrip = nullptr;
    std::array<TVolumebar *, 4> volumebars{}; // System, Normal Playback, Note feedback, Percussion
    std::array<QPushButton *, 3> testbuttons{};
    QListWidget *lbmidiout = nullptr, *lbmidiin = nullptr;
    QPushButton *butrefresh = nullptr;
    QPlainTextEdit *memoWindows = nullptr, *memoProgram = nullptr, *memoScreen = nullptr;
    QLabel *imback = nullptr, *labbackname = nullptr;
    QImage illustration;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *rgUserLevel = nullptr, *rgPerclike = nullptr, *rgcursorthick = nullptr,
                 *rgcursorshape = nullptr, *rgStartpic = nullptr;
    QCheckBox *cbKeepbackups = nullptr, *cbRulers = nullptr, *cbScrollbars = nullptr, *cbUnlocked = nullptr,
              *cbShowinvisible = nullptr, *cbWithouttemplates = nullptr, *cbAudiofeedback = nullptr,
              *cbMidikeyboard = nullptr, *cbAllowhold = nullptr, *cbAllowabc = nullptr, *cbThinstavelines = nullptr,
              *cbAllclefs = nullptr, *cbAlldots = nullptr, *cbHardspace = nullptr,
              *cbPrintmethod2 = nullptr, *cbGraphics2 = nullptr,
              *cbPrinterresets = nullptr, *cbBlockoutline = nullptr;
    QLabel *labEvery = nullptr, *labMinutes = nullptr, *labNew = nullptr, *labCurrent = nullptr;
    QSpinBox *sescrollspeed = nullptr, *selinewidth = nullptr, *securvewidth = nullptr;
    QLineEdit *edsound = nullptr, *edbarfont = nullptr;
    QRadioButton *rbInches = nullptr, *rbMm = nullptr;
    std::array<QLabel *, 4> volumelabels{};
    uint32_t schemecolour_ = 0;
    // The shared background tinted to the scheme colour shown, and that colour.
    QImage schemebackground_;
    uint32_t schemebackgroundcolour_ = 0;
    bool randomscheme_ = false;
    int dragging_ = 0;
    bool shown_ = false;

    QWidget *makedesktoppage();
    QWidget *makemusicpage();
    QWidget *makescorepage();
    QWidget *makelanguagepage();
    QWidget *makefolderspage();
    QWidget *makeprinterpage();
    QWidget *makesystempage();
    QWidget *makecolourspage();
    QWidget *makeschemepage();
    QWidget *makevolumespage();
    void setbarvolume(int bar, int percent);
    void volumepress(int tag, int y, bool down);
    void playtest(int tag);
    void folderbutton(int which);
    void choosecolour();
    void choosescheme(int index);
    void drawhuestrip();
    void drawsaturationstrip();
    void markscheme(uint32_t colour);
    void loadbackground();
    void fillsystemmemos();
    void pagelayoutbutton(bool forscore);
    bool language_british() const;
    bool scorepagevisible() const;
};

} // namespace sv
