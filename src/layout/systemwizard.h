// The system construction wizard's back end: the designed system (one record
// per wizard stave, read and written through the form's accessors), filling
// it from a system of the score, and carrying out the form's output choice:
// replace the current system, append, save as template or score, replace
// every system. The form itself is a window; it derives from TSysWizform and
// is made through the installed hooks, so the back end runs without widgets.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// Output choices of the form's Output page.
enum : int {
    wocancel = 0, woreplace = 1, woappend = 2, wotemplate = 3, woscorefile = 4, woreplaceall = 5
};
// The form's "Start with" choice.
enum : int { wsemptysystem = 0, wscurrentsystem = 1 };

// One wizard stave.
struct Twizardstave {
    std::string name;
    uint8_t clef = 0;        // 0 treble, 1 bass, 2 alto, 3 tenor, 4 none
    bool clefoctave = false; // octave below (treble only)
    uint8_t stavetype = 0;
    uint8_t linecount = 5;
    bool brace = false;
    bool squarebrace = false;
    bool bracket = false;
    bool bracketdown = false;
    bool barlinethrough = false;
    bool barnumbers = false;
    int8_t transposition = 0;
    uint8_t instrumentup = 1;
    uint8_t instrumentdown = 1;
};

// The designed system. Staves are numbered 1..stavecount(); accessors out
// of range read a default stave and setters ignore them.
class TSysWizform {
public:
    virtual ~TSysWizform() = default;

    // Runs the form modally; the form sets `outputchoice`.
    virtual void showmodal() {}
    // Shows wizard stave k on the form.
    virtual void showstave(int k) { shownstave = k; }

    int stavecount() const { return int(wizstaves.size()); }
    virtual void setstavecount(int n);

    std::string stavename(int k) const { return at(k).name; }
    uint8_t clef(int k) const { return at(k).clef; }
    bool clefoctave(int k) const { return at(k).clefoctave; }
    uint8_t stavetype(int k) const { return at(k).stavetype; }
    uint8_t linecount(int k) const { return at(k).linecount; }
    bool brace(int k) const { return at(k).brace; }
    bool squarebrace(int k) const { return at(k).squarebrace; }
    bool bracket(int k) const { return at(k).bracket; }
    bool bracketdown(int k) const { return at(k).bracketdown; }
    bool barlinethrough(int k) const { return at(k).barlinethrough; }
    bool barnumbers(int k) const { return at(k).barnumbers; }
    int8_t transposition(int k) const { return at(k).transposition; }
    uint8_t instrumentup(int k) const { return at(k).instrumentup; }
    uint8_t instrumentdown(int k) const { return at(k).instrumentdown; }
    const Twizardstave &wizardstave(int k) const { return at(k); }
    // The whole record of stave k; a name that differs from the one held
    // marks the names as edited.
    void setwizardstave(int k, const Twizardstave &stave);
    void setstavename(int k, std::string_view name);
    void setclef(int k, uint8_t clef, bool octave);

    // Some wizard stave has this name (trimmed, case ignored).
    bool findstavename(std::string_view name) const;
    // The user changed a stave name since the form was filled.
    bool namesedited() const { return edited; }
    void setnamesedited(bool e) { edited = e; }

    virtual void setnewscore(bool n) { isnew = n; }
    bool newscore() const { return isnew; }
    virtual void setstartwith(int choice) { startchoice = choice; }
    int startwith() const { return startchoice; }

    int outputchoice = wocancel;
    int shownstave = 0;

protected:
    std::vector<Twizardstave> wizstaves;

private:
    const Twizardstave &at(int k) const;
    bool edited = false;
    bool isnew = false;
    int startchoice = wsemptysystem;
};

// What the back end needs of the windows above it. Without an installed set
// the form is a plain TSysWizform that chooses nothing, and saving does
// nothing.
class Tsyswizardhooks {
public:
    virtual ~Tsyswizardhooks() = default;
    // The form for the score the wizard runs on, in the window of session.
    virtual std::unique_ptr<TSysWizform> createform(Tscore &, const Tsession &)
    {
        return std::make_unique<TSysWizform>();
    }
    // The template save dialog for the system of stave s.
    virtual void savetemplate(Tdocument &, const Tsession &, uint16_t s) {}
    // The score save dialog for staves first..last, not made the window's file.
    virtual void savescore(Tdocument &, const Tsession &, uint16_t first, uint16_t last) {}
};
Tsyswizardhooks &syswizardhooks();
void installsyswizardhooks(Tsyswizardhooks *hooks);

// The open form while runsystemwizard runs; null otherwise.
extern TSysWizform *syswizform;

// Clef names of messages by clef code 0..7.
std::string wizardclefname(uint8_t clef);

void runsystemwizard(Tdocument &doc, Tsession &session, uint16_t s);
void applysystemwizard(Tdocument &doc, Tsession &session, bool draw);
void applywizardstave(Tscore &score, const Tsession &session, int k, uint16_t s);
bool reconcileclef(Tstaverecord &stave, uint8_t clef, bool octave);
int applywizardtosystem(Tdocument &doc, Tsession &session, uint16_t s);
int32_t uniformsystemsize(const Tscore &score, uint16_t s1, uint16_t s2);
// c is the cursor stave.
int replaceallsystems(Tdocument &doc, Tsession &session, uint16_t c);
void savewizardsystem(Tdocument &doc, Tsession &session, bool istemplate);

} // namespace sv
