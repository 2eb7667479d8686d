// The reflow engine's measuring side: the bars of the whole score, the
// compression schemes offered to the user (each a density of ink in a bar
// and the number of systems it gives) and the assignment of bars to new
// systems.
#pragma once

#include "layout/reflowbars.h"

#include <deque>
#include <string>
#include <vector>

namespace sv {

struct Tscore;
struct Tdocument;
struct Tsession;

// The bars of a whole score as one reflow measured them: used from element
// 1 (count of them), the staves per system of the first system, and the
// systems of the score as it stood; and what the reflow settles for the new
// systems: the left end of the staves after the first system, and the
// chosen density, which sets the openings' spacing.
struct Treflowbars {
    Tbarinfoarray bars = Tbarinfoarray(1);
    int32_t count = 0;
    int32_t stavespersystem = 1;
    int32_t systemcount = 0;
    int16_t leftend = 0;
    double density = 0.6;
};

struct Tcompressionscheme {
    double density = 0;
    int32_t systems = 0;
};

// "12" gives "1&2": the last digit becomes the accelerator.
std::string systemcounttext(int32_t count);
std::string schemetext(const Tcompressionscheme &scheme, bool current);

// Stores every bar's target stave for the widths of the first and the other
// systems at the density; returns the number of systems.
int32_t assignbarstosystems(Treflowbars &bars, int32_t firstwidth, int32_t otherwidth, double density);

// Thins a list of more than 16 schemes (1-based numbers; current is the
// index into the list of the current layout's scheme, -1 for none, kept
// pointing at the same scheme).
void thinschemes(std::vector<Tcompressionscheme> &schemes, int32_t &current);

// The schemes for moving the right end from currentright to targetright;
// returns the index (0-based into schemes) of the scheme that gives the
// present number of systems, or -1.
int32_t findcompressionschemes(const Tscore &score, const Treflowbars &bars, int32_t currentright, int32_t targetright,
                               std::vector<std::string> &texts, int32_t &firstwidth, int32_t &otherwidth,
                               std::vector<Tcompressionscheme> &schemes, double upper = 0.75, double lower = 0.30);

// The bars of every system of the score (texts not counted) and the
// systems counted; labels each barline with "free/full".
Treflowbars collectscorebars(Tscore &score, const Tsession &session);

// ---- The sums of the Reflow dialog

// Inches per unit: index 0 inches, 1 millimetres.
double unitfactor(int units);
// A stave size typed in the units ("1/4" divides); false when it is not a
// number.
bool parsestavesize(const std::string &text, int units, double &inches);
// "No change", "+%1.1f%%" or "-%1.1f%%" of projected against current.
std::string stavesizechangetext(double projected, double current);
// Page units across the usable width of the page set-up at the stave size.
int32_t usablewidthfor(const Tpagesetup &page, double stavesize);
// Turns the page to portrait (0) or landscape (1), margins with it.
void swaporientation(Tpagesetup &page, uint8_t orientation);
// The dialog's height for the number of schemes.
int32_t reflowformheight(int32_t schemes);

// The checks before a reflow, each refusal or decline after its message
// (heading "Preparing to Reflow"); true when the reflow may go on. The
// wrong-stave check, the immobile-text question and the courtesy check
// are the caller's.
bool reflowshapechecks(Tscore &score, uint16_t first, uint16_t last);

// Relinks ties cut by a reflow (marked 255) to the nearest note before or
// after at the same stave position.
void relinkcutties(Tstaverecord &r);

// Copies the objects taken from the staves of a source system (taken[i]
// lists indexes of stave sourcefirst + i in order) onto the target staves
// of the new system at the same places, moved right by shift and down by
// the difference of the staves' y, every link renumbered; ties to objects
// left behind become 255 and beams to them end. A clef or key signature
// copied becomes the one to carry (clefs[i + 1], keys[i + 1]). A target
// stave takes no more than 250 objects: what does not fit is left out.
void copyrunobjects(const Tscore &score, uint16_t sourcefirst, const std::vector<std::vector<int>> &taken,
                    const std::vector<Tstaverecord *> &targets, int32_t shift, Tclefarray &clefs,
                    std::vector<int32_t> &keys);

// Appends the saved stave's immobile objects (texts with their chains) to
// the new stave while it has room, moved by the difference of the staves'
// y; the originals are cleared in the saved copy. Returns how many moved.
int32_t restoreimmobileobjects(Tstaverecord &saved, Tstaverecord &target);

// ---- Rebuilding the staves from the bars

// A rebuild under way, held by the reflow that runs it: the new staves
// (used from element 1, `count` of them) and the x where each one's next bar
// run may start (a deque: a stave added never moves the ones built before
// it, and each takes memory a stave gave back, already in the cache, rather
// than a fresh score's worth); per stave of a system (from 1) what each new
// system opens with; and the run of bars being gathered. From the bars: the
// staves per system, the later staves' left end and the density.
struct Treflowbuild {
    int32_t stavespersystem = 1;
    int16_t leftend = 0;
    double density = 0.6;
    std::deque<Tstaverecord> staves;
    std::vector<int32_t> nextx;
    int32_t count = 0;
    Tclefarray carriedclefs;
    std::vector<int32_t> carriedkeys;
    Ttimesigarray openingtimes;
    std::vector<bool> timewritten;
    uint16_t runsource = 1, runtarget = 1;
    int runfirst = 1, runlast = 0;
    // What the runs read from the old staves, worked out once for the
    // whole rebuild (the old staves do not change meanwhile): per old
    // stave the x each object counts at for its bar and, over objects
    // 1..k, the largest of those and of their x (a run skips the objects
    // that can neither belong to it nor end its search); per old system
    // (by its first stave) the x of its first note.
    struct Toldstave {
        std::vector<int32_t> countingx, mostcounting, mostx;
    };
    std::vector<Toldstave> oldstaves;
    std::vector<int32_t> firstnotes;
    // New staves 1..finished are final, each in one allocation of its own.
    // The system being built writes into storage reused system after
    // system (`spare` holds it between them), so that a stave's records
    // are allocated once, at their final size, when its system is done.
    int32_t finished = 0;
    std::vector<Tobjectslots> spare;
    // A run's object lists and target staves, kept for the next run.
    std::vector<std::vector<int>> taken;
    std::vector<Tstaverecord *> targets;
};
// 2 below 0.50, 1 up to 0.55, 0 from there.
uint8_t spacinglevelfordensity(double density);
// Sets up the carried clefs, keys and opening times and the run cursor for
// a rebuild of the bars' staves per system; forgets what was read from old
// staves.
void beginreflowbuild(Treflowbuild &build, const Treflowbars &bars);
// Builds the new system whose first stave is target with its opening.
void startnewsystem(const Tscore &score, Treflowbuild &build, uint16_t target);
// Ends the new staves up to `last` (count when 0): ties cut by the old
// breaks relinked, doubled keys merged (mergeopeningkeysignatures), each
// stave's objects moved into one allocation of their size.
void finishnewstaves(Treflowbuild &build, int32_t last = 0);
// The x an object of stave s counts at when bars are cut: an accidental a
// little left of its x, a clef or signature at its x, anything else at its
// reference point (objectreferencepoint).
int32_t barcountingx(const Tscore &score, uint16_t s, int k);
// Adds bar b (1-based) to the run being gathered, copying the run when the
// bar goes elsewhere; b 0 copies the last run.
void placebar(const Tscore &score, Treflowbuild &build, const Treflowbars &bars, int32_t b);
// Copies objects first..last of the source system's bars onto the new
// system starting at target.
void copybarrun(const Tscore &score, Treflowbuild &build, uint16_t source, int first, int last, uint16_t target);

// Builds the new systems from the bars (target staves set) and puts
// them in place of the score's staves: ties cut by the old breaks relinked,
// doubled keys and closing barlines removed, repeats repaired at the new
// breaks, full systems fitted to rightend, no right end beyond it, and the
// immobile objects of savedlast (the old last stave) put back on the new
// last stave, or on new stave immobiletarget when it is not 0. Returns the
// number of double repeats split.
int32_t rebuildstaves(Tdocument &doc, const Tsession &session, const Treflowbars &bars, int32_t rightend,
                      Tstaverecord &savedlast, uint16_t immobiletarget = 0);

// Justifies each system whose right end is within 20 of rightend (a last
// system whose music ends short of lastfraction of it stays short), tidies
// each system's opening and measures its staves' extents: one system at a
// time, all three before the next system.
void fitsystems(Tdocument &doc, const Tsession &session, int32_t rightend, double lastfraction);

// ---- The engine

// Reflows the whole score to the right end: checks, preparation, the
// scheme chosen in the Reflow dialog, the rebuild, the repairs and
// repagination. The dialog's paper and stave size group stays hidden, its
// stave sizes holding `stavesize`. Returns the chosen scheme's number (from
// 1; also when the user then declines to go on), or -1 when a check
// refused, a question was declined or the dialog was cancelled. Whatever
// the preparation changed is taken back when no rebuild follows. The cursor
// stave is kept within the score.
int32_t reflowscore(Tdocument &doc, Tsession &session, double stavesize, int32_t rightend);

} // namespace sv
