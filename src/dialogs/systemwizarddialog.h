// The "System Construction Wizard" dialog: the wizard's staves edited one
// tab at a time with a drawing of the system, over three pages (where the
// staves come from, the staves themselves, what to do with them).
#pragma once

#include "layout/systemwizard.h"
#include "services/ui/dialogkit.h"

#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace sv {

// Operations of the Output page; the dialog's result is 100 + the operation.
enum : int {
    wizoperationnone = 0,
    wizoperationreplace = 1,
    wizoperationappend = 2,
    wizoperationtemplate = 3,
    wizoperationscore = 4,
    wizoperationreplaceall = 5,
    wizoperationfinished = 99,
    wizoperationoutput = -1,
};

class TSysWizdialog : public TKitDialog, public TSysWizform {
public:
    // Names instruments and groups of the given score; a group is heard
    // from the clef of the cursor stave.
    TSysWizdialog(Tscore &score, uint16_t cursorstave, QWidget *parent = nullptr);
    ~TSysWizdialog() override;

    void showmodal() override;
    void showstave(int k) override;
    void setstavecount(int n) override;
    void setstartwith(int choice) override { setsourcechoice(choice); }

    void setstartonbuild(bool flag) { startonbuild = flag; }
    void setsourcechoice(int choice);
    int sourcechoice() const { return source; }
    const std::string &sourcefile() const { return sourcename; }
    void setsourcefile(const std::string &name);
    // The wizard stave of that name (trimmed, case ignored); 0 when none.
    int findstave(const std::string &name) const;
    int insertedcount() const;
    // The number of staves of the system the source choice 1 offers.
    void setcurrentsystemsize(int n) { currentsize = n; }

    void turnpage(int step);
    void showpage(int page);
    int currentpage() const;
    bool loadsource(const std::string &file);
    // Inserts a stave before (above) or after the current one; false when
    // the user gave it up.
    bool insertstave(bool above);
    void deletestave();
    void checkconnections();
    void chooseoperation(int op);
    QImage drawpreview() const;
    // Picks the stave under a click at height y of the preview.
    void previewclick(int y);

    int operation = wizoperationnone;
    int current = 1;

    QStackedWidget *pages;
    QPushButton *bbBack, *bbNext, *bbExplain, *bbCancel, *bbLoad;
    // Each plays a short scale on the stave's instrument for up or down stems.
    QToolButton *bbPlayUp, *bbPlayDown;
    QRadioButton *rbEmpty, *rbCurrent, *rbTemplate, *rbFile;
    QLabel *labSource, *labCount, *labTitle, *labPreview;
    QScrollArea *scPreview;
    QTabBar *tabs;
    QLineEdit *edName;
    QCheckBox *cbBracket, *cbBracketdown, *cbBrace, *cbSquare, *cbBarlines, *cbBarnumbers;
    std::vector<QRadioButton *> rbClefs;   // None, Treble, Bass, Treble+8, Alto, Tenor, Neutral 1, Neutral 2
    QRadioButton *rbNormal, *rbTab, *rbPerc;
    std::vector<QRadioButton *> rbLines;   // 1..5
    QGroupBox *gbLines, *gbInstruments;
    QSpinBox *seTranspose;
    QPushButton *bbUp, *bbDown, *bbAbove, *bbBelow, *bbDelete;
    std::vector<QPushButton *> outputs;    // operations 1..5, then Nothing

    // Escape and the window's close box end the wizard as its Cancel does.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emptysystem();
    void fromcontrols();
    void tocontrols();
    void refreshtabs();
    void redrawpreview();
    int clefindex(const Twizardstave &st) const;
    bool namesfromsourcechanged() const;

    Tscore &score_;
    uint16_t cursorstave_;
    bool startonbuild = false;
    bool updating = false;
    int source = wsemptysystem;
    int currentsize = 0;
    std::string sourcename;
    std::vector<int> sourcenumbers;   // per wizard stave, 0 for an inserted one
    std::vector<std::string> sourcenames;
    // The staves of the current system as the wizard was given them.
    std::vector<Twizardstave> currentstaves;
    static int insertions;
};

// Makes the wizard dialog the form the system wizard's back end uses.
void installsystemwizarddialog();

} // namespace sv
