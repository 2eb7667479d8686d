// The play window: a small stay-on-top tool window that chooses what to play
// (range), how fast, with which sound and a few options, has the
// performance builder write a temporary MIDI file, plays it through the
// sequencer and reacts to the end of play; or saves the performance as a
// MIDI file.
#pragma once

#include "platform/sequencer.h"
#include "window/windowhooks.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace sv {

class TMDIChild;
struct Tscore;

// The program-wide values the play window reads and changes. The frame keeps
// them in its settings: it installs a hook whose load fills them from its own
// variables and whose store takes them back. Without one, the defaults below
// serve and only the MIDI folder (`mididirectory`) reaches the settings store.
struct Tplaysettings {
    uint8_t playvolume = 127;
    bool usestaveinstrument = true;
    int32_t lastpatch = 0;
    bool continuingplay = false;
    bool bouncing = true;
    bool playfull = false;
    int32_t expandspeed = 4;
    std::array<uint32_t, 20> favouriteinstruments{};
    uint8_t playarpeggio = 8, chordinstrument = 0;
    bool mutechord = false;
    int32_t bouncestyle = 1;
    uint32_t bouncecolour = 255;
};

class Tplaysettingshook {
public:
    virtual ~Tplaysettingshook() = default;
    virtual void load(Tplaysettings &values);
    // Writes Startup/MidiDirectory when the settings store is open.
    virtual void store(const Tplaysettings &values);
    // The playback option dialogs and the instrument chooser, shown modally;
    // false when cancelled or when there is none. Instruments are named as
    // the score names them; the chooser opens on the cursor stave's groups.
    virtual bool choosetemperament(uint8_t &temperament) { return false; }
    virtual bool choosechordsound(const Tscore &score, uint8_t &arpeggio, uint8_t &instrument, bool &mute)
    {
        return false;
    }
    virtual bool chooseindicator(int32_t &style, uint32_t &colour) { return false; }
    virtual bool chooseinstrument(Tscore &score, uint16_t cursorstave, uint8_t &instrument) { return false; }
    // The frame's mixer-volume check before playback.
    virtual void checkmidimixervol() {}
};
Tplaysettingshook &playsettingshook();
// nullptr restores the default.
void installplaysettingshook(Tplaysettingshook *hook);
// The values as the play window last loaded or changed them.
extern Tplaysettings playsettings;
void resetplaysettings();

class TPlayForm : public QWidget {
public:
    explicit TPlayForm(TMDIChild &owner);
    ~TPlayForm() override;

    // Top panel.
    QPushButton *bbPlay = nullptr, *bbstop = nullptr, *bbexit = nullptr, *bbsavemidi = nullptr,
                *bbDetails = nullptr;
    QWidget *pantop = nullptr, *panlower = nullptr, *Panel2 = nullptr;
    // Tempo.
    QSlider *tbTempo = nullptr, *tbVolume = nullptr;
    QSpinBox *setempo = nullptr, *segranularity = nullptr;
    QLineEdit *edTempofactor = nullptr;
    QPushButton *butx1 = nullptr, *bbMore = nullptr;
    QToolButton *sbdottime = nullptr, *sbTemper = nullptr, *sbchords = nullptr, *sbexplain = nullptr;
    QLabel *imcrotchet = nullptr, *imdotted = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr,
           *Label4 = nullptr;
    QGroupBox *rgtempotype = nullptr, *rgInstrument = nullptr;
    QRadioButton *rbfixed = nullptr, *rbauto = nullptr;
    // Range: codes 0 One stave .. 4 Whole piece.
    std::array<QRadioButton *, 5> rbrange{};
    QCheckBox *cbcontinuing = nullptr, *cbrepeats = nullptr, *cbNoMBR = nullptr, *cbfromcursor = nullptr,
              *cbBounce = nullptr, *cbwithgrace = nullptr;
    QButtonGroup *rangegroup = nullptr, *instrumentgroup = nullptr;

    bool playing = false;
    // The temporary file's ".MID" name and its ".TMP" twin.
    std::string tempfilename, tempmidifile;
    platform::Midisequencer Mplayer;

    void startplayback();
    void stopplayback();
    // The window's top-right corner at the top right of the screen that
    // shows the frame, the whole window on that screen where it fits.
    void placeattopright();
    // Selects the range button of code 1..4; any other code One stave.
    void setrange(int code);
    uint8_t rangecode();
    int32_t granularity() const;
    void setgranularity(int32_t value);
    bool gracesasnormal() const;
    void setgracesasnormal(bool flag);
    bool progressindicator() const;

    // The form's own handlers.
    void FormShow();
    void FormActivate();
    void FormHide();
    void bbDetailsClick();
    void bbsavemidiClick();
    void MplayerNotify(platform::Sequencerresult result);
    void sbdottimeClick();
    void cbBounceClick(bool ctrl);
    // With Ctrl: the temperament demonstration; else the temperament dialog.
    void sbTemperClick(bool ctrl);
    void sbchordsClick();
    void bbMoreClick();

    int32_t crotchettempo(int32_t n) const;
    void settempo(int32_t value);
    void settempomode(bool fixed);
    void fillinstrumentlist();
    void selectinstrument(int number);
    uint8_t chosenpatch() const;
    bool rangehasseveralstaves();
    bool wholepiecechosen();
    void setplaybuttons(bool on);
    void expanddetails();
    void collapsedetails();
    // First and last stave of a range code; forsaving: This page starts with
    // the system of the page's first stave.
    void rangestaves(uint8_t code, bool forsaving, uint16_t &first, uint16_t &last);

    // The save dialog's runner; tests answer without showing it.
    static std::function<int(QFileDialog &)> savedialogrunner;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    TMDIChild &owner_;
    int32_t fullheight_ = 0, collapsedheight_ = 0, animationstep_ = INT32_MAX;
    bool collapsedatstart_ = false;
    int32_t rememberedproximity_ = 0, rememberedtempo_ = 0;
    bool rememberedgrace_ = false;
    // Only the latest play's end notice counts.
    uint32_t playid_ = 0;
    void build();
    void connectcontrols();
    void rangeclicked(int code);
    void tbTempoChange(int position);
    void applyheight(int32_t target);
    void deletetempfiles(bool both, bool report);
};

// The open score window's play window as the score window's link to it.
class Tplaywindowform : public Tplaywindowlink {
public:
    explicit Tplaywindowform(TMDIChild &owner) : owner_(owner) {}
    int32_t proximity() override;
    void setproximity(int32_t value) override;
    bool gracenotes() override;
    void setgracenotes(bool on) override;
    bool isvisible() override;
    void hide() override;
    bool playing() override;

private:
    TMDIChild &owner_;
};

} // namespace sv
