// "Note Attributes": the selected notes and rests on seven pages (length,
// dots, stem, size, ties and slurs; beams; accents; stem length; head;
// tremolos; the percussion sound of a head and position). It fills itself
// from the selection when it is made; the getters give each attribute's
// value or its No change code.
#pragma once

#include "model/session.h"
#include "dialogs/attributedialog.h"

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace sv {

struct Tscore;
class TRadioGroup;

class TNoteAttForm : public TAttributeDialog {
    Q_OBJECT
public:
    TNoteAttForm(const Tscore &score, const Tsession &session, QWidget *parent = nullptr);

    // Page indexes of PageControl1.
    enum Tpage { pgstandard, pgbeams, pgaccents, pgstemlength, pgnotehead, pgtremolos, pgpercussion };

    QTabWidget *PageControl1 = nullptr;
    QListWidget *lbduration = nullptr;
    TRadioGroup *rgstem = nullptr, *rgDots = nullptr, *rgTie = nullptr, *rgSlur = nullptr, *rgFlattie = nullptr,
                *rgdottie = nullptr, *rgBeamed = nullptr, *rgprinbeam = nullptr, *rgFlatbeam = nullptr,
                *rgStaccato = nullptr, *rgAccent = nullptr, *rgSound = nullptr, *rgautoshorten = nullptr,
                *rgHead = nullptr, *rgfwh = nullptr, *rgbeamtrem = nullptr, *rgbeamtremcount = nullptr,
                *rgStemtrem = nullptr, *rgStemtremcount = nullptr;
    QGroupBox *gbsize = nullptr, *gbdurationmod = nullptr, *gbspecialbeams = nullptr, *gbstemlength = nullptr,
              *gbbeamtrem = nullptr, *gbstemtrem = nullptr, *gbPercussion = nullptr;
    QRadioButton *rbNormalsize = nullptr, *rbsmallsize = nullptr, *rbacciacc = nullptr, *rbsizenochange = nullptr;
    QCheckBox *cbdurationmod = nullptr, *cbnostemlenchange = nullptr;
    QLineEdit *edDurationMod = nullptr, *edPercname = nullptr;
    QLabel *labdurationmod = nullptr, *labbadpitch = nullptr, *labbadnotehead = nullptr;
    QPushButton *butmaketripet = nullptr, *butpercchange = nullptr, *bbHearPerc = nullptr, *bbOK = nullptr,
                *bbCancel = nullptr;
    QSpinBox *selengthinc = nullptr;

    // Accessors; each getter gives its No change code when its control
    // shows no item.
    uint8_t duration() const;
    void setduration(uint8_t value);
    uint8_t stem() const;
    void setstem(uint8_t value);
    int32_t dots() const;
    void setdots(int32_t value);
    int32_t stemlength() const;
    void setstemlength(int32_t value);
    uint8_t headshape() const;
    void setheadshape(uint8_t value);
    uint8_t accent() const;
    void setaccent(uint8_t value);
    uint8_t staccato() const;
    void setstaccato(uint8_t value);
    uint8_t notesize() const;
    void setnotesize(uint8_t value);
    uint8_t sound() const;
    void setsound(uint8_t value);
    uint8_t autoshorten() const;
    void setautoshorten(uint8_t value);
    uint8_t tie() const;
    void settie(uint8_t value);
    uint8_t slur() const;
    void setslur(uint8_t value);
    uint8_t flattie() const;
    void setflattie(uint8_t value);
    uint8_t dottedtie() const;
    void setdottedtie(uint8_t value);
    uint8_t beamed() const;
    void setbeamed(uint8_t value);
    uint8_t principalbeam() const;
    void setprincipalbeam(uint8_t value);
    uint8_t beamangle() const;
    void setbeamangle(uint8_t value);
    uint8_t headcolour() const;
    void setheadcolour(uint8_t value);
    uint8_t stemtremolo() const;
    void setstemtremolo(uint8_t value);
    uint8_t stemtremolocount() const;
    void setstemtremolocount(uint8_t value);
    uint8_t beamtremolo() const;
    void setbeamtremolo(uint8_t value);
    uint8_t beamtremolocount() const;
    void setbeamtremolocount(uint8_t value);
    bool modifyduration() const;
    void setmodifyduration(bool value);
    // The ratio typed: low byte notes played, high byte in the time of.
    uint16_t ratio() const;
    void setratio(uint16_t value);
    // Both numbers of the typed ratio lie in 1..127.
    bool ratiovalid() const;
    bool beamtremoloallowed() const;
    void setbeamtremoloallowed(bool value);
    void setstemtremoloallowed(bool value);
    bool beamsallowed() const;
    void setbeamsallowed(bool value);
    void setpercussionsound(uint8_t key);
    // Sounds a drum key ("Hear"); the window sets it.
    static std::function<void(uint8_t key)> hear;

    // The percussion sound chosen, the first note's position, the map of
    // its stave and the sound that map held for the shown head when the
    // dialog was shown.
    uint8_t percussionkey = 0;
    int32_t percussionposition = 0;
    uint8_t percmap[16][13] = {};
    uint8_t initialpercussionkey = 0;
    // The percussion sound was looked at or chosen: only then does it go
    // into the stave's map.
    bool percussionchosen() const { return percussionchosen_; }
    // The head shape the percussion sound was shown or chosen for: the
    // head may be changed after the page was left.
    uint8_t percussionhead = 16;
    // The Beams choice as the dialog first showed it.
    uint8_t initialbeamed = 2;
    // The first selected note's stave type (1 percussion).
    uint8_t firstnotestavetype = 0;

    // Handlers of the controls others depend on.
    void lbdurationClick();
    void rgBeamedClick();
    void rgTieClick();
    void rgSlurClick();
    void rgAccentClick();
    void rgStaccatoClick();
    void selengthincChange();
    void cbnostemlenchangeClick();
    void rgHeadClick();
    void rgbeamtremClick();
    void rgStemtremClick();
    void cbdurationmodClick();
    void butmaketripetClick();
    void edDurationModChange();
    void showpercussionpage();
    void butpercchangeClick();
    void bbHearPercClick();
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildstandard(QWidget *page);
    void buildbeams(QWidget *page);
    void buildaccents(QWidget *page);
    void buildstemlength(QWidget *page);
    void buildnotehead(QWidget *page);
    void buildtremolos(QWidget *page);
    void buildpercussion(QWidget *page);
    void fillfromselection();
    void fillprincipalbeam();
    void fillbeamtremolo();
    void fillstemtremolo();
    uint8_t mapkey() const;
    bool activated_ = false;
    bool percussionchosen_ = false;
};

// "Triplets" for 3:2, "Quintuplets" for 5:4, "Duplets" for 2:3, else
// "a in the time of b".
std::string rationame(uint16_t ratio);

} // namespace sv
