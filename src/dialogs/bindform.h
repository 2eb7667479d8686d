// "Stave Attributes and System Construction": how one stave of a system is
// bound to the next, its type, lines and size, its name, instruments,
// transposition and volume, its bar numbers and its TAB tuning, with the
// library of named tunings kept up to date at once.
#pragma once

#include "documents/tablib.h"
#include "operations/pictureservices.h"
#include "services/ui/dialogkit.h"

#include <QPoint>

#include <cstdint>
#include <set>
#include <string>

// Forward declarations suffice because the class only holds pointers and references to these
// types. A source file that calls into one of them includes its header itself.
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace sv {

struct Tscore;
class TDrumkitpicture;
class TRadioGroup;
class TTuningeditor;

// On the Drum Kit page the one piece of working data is percmap: the picture ImPerc is built on
// it, a library map is loaded into it and saved from it, and the popup menu writes single entries
// of it. Code that writes to it by another way must call redrawdrumkit() itself if the page is
// showing.
class Tbindform : public TKitDialog {
    Q_OBJECT
public:
    // Shows the attributes of stave s of the score.
    Tbindform(Tscore &score, uint16_t s, QWidget *parent = nullptr);
    ~Tbindform() override;

    bool joined() const;
    void setjoined(bool on);
    bool bracketdown() const;
    void setbracketdown(bool on);
    bool bracket() const;
    void setbracket(bool on);
    bool barlinethrough() const;
    void setbarlinethrough(bool on);
    bool brace() const;
    void setbrace(bool on);
    bool squarebrace() const;
    void setsquarebrace(bool on);
    bool pagebreak() const;
    void setpagebreak(bool on);
    bool invisible() const;
    void setinvisible(bool on);
    int stavelines() const;
    void setstavelines(int n);
    // A std::set, so the counts arrive in ascending order and without duplicates.
    void setstavelinechoices(const std::set<int> &counts);
    int stavesize() const;
    void setstavesize(int size);
    int stavetype() const;
    void setstavetype(int type);
    int tabsize() const;
    void settabsize(int size);
    int capo() const;
    void setcapo(int c);
    const Ttabpitches &tuning() const;
    void settuning(const Ttabpitches &t);
    int transposition() const;
    void settransposition(int n);
    // The arpeggio button sbHear plays this same value, as it stands at the moment of the click.
    uint8_t upperinstrument() const { return upper_; }
    void setupperinstrument(uint8_t n);
    uint8_t lowerinstrument() const { return lower_; }
    void setlowerinstrument(uint8_t n);
    bool uniformvolume() const;
    void setuniformvolume(bool on);
    int volume() const;
    void setvolume(int quiet);
    bool barnumbers() const;
    void setbarnumbers(bool on);
    std::string stavename() const;
    void setstavename(const std::string &name);
    bool replicate() const;
    void setreplicate(bool on);

    uint8_t instrumentclef = 0;
    bool tuningchanged = false;
    uint8_t tuningclef() const;

    // The answers of the Sound page's buttons.
    void upperinstrumentclick();
    void lowerinstrumentclick();
    void quickselection();
    // The TAB page's library.
    void filltunings();
    bool tuningmatcheslibrary();
    void usetuning(bool ask);
    void deletetuning();
    void savetuning();
    // The Drum Kit page: the working percussion map, the caller copies it
    // in before showing and reads it back after OK.
    Tpercmap percmap{};
    // Hands the chosen note heads and the current number of stave lines to ImPerc, then has it
    // draw. Both are fetched anew on each call, so no caller needs to pass them on.
    void redrawdrumkit();
    // Rebuilds the list of library maps from the file. It ends with nothing selected, so Use and
    // Delete stay disabled until a map is picked.
    void fillpercmaps();
    void stdpercclick();
    void bbsavePercClick();
    void bbdelpercClick();
    void showpercmenu(QPoint global);
    // Assigns a sound to the note ImPerc currently points at. Key 0 clears the entry, which is how
    // miRemoveClick() works; with no current note, ImPerc->row being 0, nothing happens.
    void setpercentry(uint8_t key);
    void michangepercClick();
    void miRemoveClick();
    void miPlayClick();

    // These pointers are null until the pages are built, so a method that uses a widget must not
    // run before that.
    QTabWidget *pages = nullptr;
    QWidget *pageGeneral = nullptr, *pageSound = nullptr, *pageBarnum = nullptr, *pageTab = nullptr;
    QLineEdit *edStavename = nullptr;
    QFrame *panReplicate = nullptr;
    QCheckBox *cbreplicate = nullptr;
    TRadioGroup *rgConn = nullptr, *rgStaveType = nullptr, *rgstavelines = nullptr, *rgstavesize = nullptr;
    TRadioGroup *rgTabstyle = nullptr, *rgTabsize = nullptr;
    QCheckBox *cbcurly = nullptr, *cbBarline = nullptr, *cbBracket = nullptr, *cbbrackdown = nullptr,
              *cbsqbrace = nullptr, *cbpagebreak = nullptr, *cbinvisible = nullptr, *cbUniVol = nullptr,
              *cbbarnums = nullptr;
    QPushButton *bbInstrumentUp = nullptr, *bbInstrumentDn = nullptr, *bbInstrSelect = nullptr;
    QPushButton *butOctup = nullptr, *butoctdown = nullptr, *butUnison = nullptr;
    QSpinBox *seTranspose = nullptr, *seCapo = nullptr;
    QSlider *pbvolume = nullptr;
    QLabel *labinstrumvol = nullptr, *labbarnumtype = nullptr, *Label4 = nullptr;
    TTuningeditor *tuningeditor = nullptr;
    QListWidget *lbTunings = nullptr;
    QPushButton *bbUsetab = nullptr, *bbDeletetab = nullptr, *bbSavetab = nullptr;
    QWidget *pageDrum = nullptr;
    TDrumkitpicture *ImPerc = nullptr;
    QLabel *labhow = nullptr, *Label5 = nullptr;
    TRadioGroup *rgpercheads = nullptr;
    QGroupBox *gbperclib = nullptr;
    QListWidget *lbstdperc = nullptr;
    QPushButton *bbUsePerc = nullptr, *bbdelperc = nullptr, *bbsavePerc = nullptr;
    QMenu *ppperc = nullptr;
    // miStatus is a caption rather than a command: its text is rewritten before each popup and
    // nothing is connected to it.
    QAction *miStatus = nullptr, *miPlay = nullptr, *michangeperc = nullptr, *miRemove = nullptr;
    QToolButton *sbHear = nullptr, *sbhear2 = nullptr;
    QPushButton *bbOK = nullptr, *BitBtn2 = nullptr, *bbwhatis = nullptr, *bbGuide = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formactivate();
    void connclick();
    void bindingrules(QCheckBox *clicked);
    void breakorinvisibleclick();
    void linesclick();
    void typeclick(int item);
    void enableconnection();
    void showtype(int type);
    std::string librarypath() const;
    static int runsubdialog(QDialog &d);
    // Needs bbInstrumentUp in its grid, rgstavelines and pages to exist already, since it places
    // widgets beside the first and connects to the other two.
    void builddrumkitpage();

    // Held by reference, so the score must outlive the dialog.
    Tscore &score_;
    const uint16_t stave_;
    uint8_t upper_ = 0, lower_ = 0;
    int rememberedtype_ = 0;
    int type_ = 0;
    bool activated_ = false;
    bool keypreview_ = false;
};

} // namespace sv
