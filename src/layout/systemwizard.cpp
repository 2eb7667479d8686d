/*
 * Takes a system of the score apart into plain records, lets a modal form change them, and turns
 * the result back into staves. runsystemwizard drives this: it fills the form, waits for it to
 * close, and hands the user's choice to a function that appends, replaces or saves. Those
 * functions find the design through the shared pointer syswizform, set for the length of the run,
 * and return at once when it is null. From the choice and the code returned, the driver decides
 * whether to repaginate and redraw, and whether the surrounding edit is committed or abandoned.
 */
#include "layout/systemwizard.h"

#include "layout/emptystaves.h"
#include "layout/pagination.h"
#include "layout/partstaves.h"
#include "layout/staveops.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/objects.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/notepitches.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <array>

namespace sv {

namespace {

enum : int { msgclefchange = 854, msgdeleteunnamed = 855 };

const char *const wizardheading = "System construction wizard";
const char *const replaceheading = "System Wizard replace option";

// The pointer below starts here and falls back here, so it is never null and syswizardhooks() can
// return a reference unchecked.
Tsyswizardhooks silenthooks;
Tsyswizardhooks *installed = &silenthooks;

// Staves are numbered from 1; 0 and numbers past stavecount give null, so callers test the pointer
// instead of the range.
Tstaverecord *stavep(const Tscore &score, int s)
{
    return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr;
}

// Forgets the form however the wizard ends.
struct Wizardscope {
    ~Wizardscope() { syswizform = nullptr; }
};

} // namespace

TSysWizform *syswizform = nullptr;

Tsyswizardhooks &syswizardhooks() { return *installed; }
// The pointer is kept but not owned: the hooks must outlive their installation, and null brings
// the silent ones back.
void installsyswizardhooks(Tsyswizardhooks *hooks) { installed = hooks ? hooks : &silenthooks; }

// ---- The form's records

const Twizardstave &TSysWizform::at(int k) const
{
    // A reference is returned, so the default has to outlive the call; it reads as an unnamed
    // treble stave of five lines.
    static const Twizardstave none;
    return k >= 1 && k <= stavecount() ? wizstaves[k - 1] : none;
}

// Growing adds default staves at the end, shrinking drops the last ones, and a negative count
// empties the design.
void TSysWizform::setstavecount(int n) { wizstaves.resize(std::size_t(std::max(0, n))); }

void TSysWizform::setwizardstave(int k, const Twizardstave &stave)
{
    if (k < 1 || k > stavecount()) return;
    // The comparison is exact, so "violin" to "Violin" counts as an edit even though findstavename
    // treats the two as the same name.
    if (wizstaves[k - 1].name != stave.name) edited = true;
    wizstaves[k - 1] = stave;
}

void TSysWizform::setstavename(int k, std::string_view name)
{
    if (k < 1 || k > stavecount()) return;
    // Goes through setwizardstave with a changed copy, so that the edited flag is kept in one
    // place.
    Twizardstave st = wizstaves[k - 1];
    st.name = name;
    setwizardstave(k, st);
}

// The octave is stored as given, whatever the clef; the functions that write clefs to the score
// drop it unless the clef is treble.
void TSysWizform::setclef(int k, uint8_t clef, bool octave)
{
    if (k < 1 || k > stavecount()) return;
    wizstaves[k - 1].clef = clef;
    wizstaves[k - 1].clefoctave = octave;
}

bool TSysWizform::findstavename(std::string_view name) const
{
    // Two empty names are equal here, so an unnamed stave of the score counts as present when the
    // design has an unnamed stave too.
    const std::string wanted = uppertrimmed(name);
    for (const Twizardstave &st : wizstaves)
        if (uppertrimmed(st.name) == wanted) return true;
    return false;
}

std::string wizardclefname(uint8_t clef)
{
    static const std::array<const char *, 8> names = {"Treble", "Bass", "Alto", "Tenor",
                                                     "None", "Percussion", "Percussion", "Grandclef"};
    // A code past the table gives an empty name instead of reading beyond it.
    return clef < names.size() ? names[clef] : "";
}

// ---- Running the wizard

void runsystemwizard(Tdocument &doc, Tsession &session, uint16_t s)
{
    Tscore &score = doc.score;
    if (s > score.stavecount) return;
    uint16_t first = 1, last = 1;
    // Stave 0 asks for a design from nothing. The fill loop below still reads one stave record, so
    // an empty score lends it a temporary stave 1 without raising stavecount.
    if (s == 0) {
        if (!score.staves[1]) score.staves[1] = newstaverecord();
    } else {
        systemextent(score, s, first, last);
    }
    // One step of the whole score, whatever the wizard builds.
    Tedit edit(doc, 0, 0, uowholescore);
    // Declared before the form, so on return the form is destroyed first and the pointer cleared
    // afterwards.
    Wizardscope scope;
    std::unique_ptr<TSysWizform> form = syswizardhooks().createform(score, session);
    if (!form) return;
    syswizform = form.get();

    form->setnewscore(s == 0);
    form->setstavecount(last - first + 1);
    form->setstartwith(s != 0 ? wscurrentsystem : wsemptysystem);
    for (int k = 1; k <= form->stavecount(); ++k) {
        const Tstaverecord &r = *score.staves[first + k - 1];
        Twizardstave st;
        // Without a system to copy there is no clef to look up. The octave mark is taken over for
        // a treble clef alone, as the form offers it for no other.
        const Tclefdata c = s != 0 ? firstclef(score, uint16_t(first + k - 1)) : noclef();
        st.clef = c.clef;
        st.clefoctave = c.clef == 0 && c.dn8;
        st.stavetype = r.stype;
        st.linecount = r.lines;
        st.name = r.sname.str();
        st.brace = r.brace;
        st.squarebrace = r.sqbrace;
        st.bracket = r.bracket;
        st.barnumbers = r.showbn;
        st.bracketdown = r.brackdown;
        st.barlinethrough = r.bthru;
        st.transposition = r.xpose;
        st.instrumentup = r.midiU;
        st.instrumentdown = r.midiD;
        form->setwizardstave(k, st);
    }
    // Filling the records went through setwizardstave and so marked the names as edited. Clearing
    // the flag after the loop and before the form opens leaves it to tell of the user's changes,
    // which replaceallsystems relies on.
    form->setnamesedited(false);
    form->showstave(1);
    form->showmodal();

    // redraw means the staves changed; repaginate means the number of staves may have changed too,
    // so pages must be worked out again.
    bool repaginate = false, redraw = false;
    switch (form->outputchoice) {
    case woreplace: {
        // On an empty score this button reads "Use this setup as your
        // starting system": there is no system to replace, so the designed
        // one becomes the first.
        if (score.stavecount == 0) {
            applysystemwizard(doc, session, true);
            redraw = repaginate = true;
            break;
        }
        const int r = applywizardtosystem(doc, session, session.currentstave);
        redraw = r > 0;
        // Code 2 says that staves were added or deleted; code 1 is a replacement stave for stave,
        // which leaves the page breaks alone.
        repaginate = r == 2;
        break;
    }
    case woappend:
        applysystemwizard(doc, session, true);
        redraw = repaginate = true;
        break;
    // Neither save sets a flag: savewizardsystem takes its staves out of the score again, so the
    // edit is abandoned.
    case wotemplate: savewizardsystem(doc, session, true); break;
    case woscorefile: savewizardsystem(doc, session, false); break;
    case woreplaceall: {
        const int r = replaceallsystems(doc, session, session.currentstave);
        redraw = r > 0;
        repaginate = true;
        break;
    }
    default: break;
    }
    // Pages are settled before the commit so that the new layout belongs to the same step; the
    // commit itself draws nothing, which is why the page is drawn at the end.
    if (repaginate && uihooks().hasscorewindow()) repaginatewindow(doc, session);
    if (redraw || repaginate)
        edit.commit(Tedit::redrawnone);
    else
        edit.abandon();
    // Drops the temporary stave 1 when nothing was built; once stavecount has risen, that slot
    // holds a real stave.
    if (score.stavecount == 0) score.staves[1].reset();
    if (redraw && uihooks().hasscorewindow()) uihooks().drawpage(uihooks().currentpage());
}

// Appends the design below the last system, spacing its staves like that system where it can.
void applysystemwizard(Tdocument &doc, Tsession &session, bool draw)
{
    Tscore &score = doc.score;
    TSysWizform *form = syswizform;
    if (!form) return;
    const int n = form->stavecount();
    // gap[k] is the distance in sy from stave k - 1 to stave k of the new system. Slots 0 and 1
    // are not used, because the first stave is placed from the stave above the system.
    std::vector<int32_t> gap(std::size_t(n + 1), 30);
    if (score.stavecount > 0) {
        uint16_t first = 0, last = 0;
        systemextent(score, score.stavecount, first, last);
        const int size = last - first + 1;
        // With equal sizes each distance is copied. If the last system begins at stave 5, gap[2]
        // is the sy of stave 6 less that of stave 5.
        if (size == n) {
            for (int k = 2; k <= n; ++k) gap[k] = score.staves[first + k - 1]->sy - score.staves[first + k - 2]->sy;
        } else if (size > 1) {
            // With another size the average is used: three staves at sy 100, 150 and 220 give 120
            // / 2 = 60 between all the new ones. A last system of one stave has no distance to
            // offer, and the 30 stays.
            const int32_t even = (score.staves[last]->sy - score.staves[first]->sy) / (last - first);
            for (int k = 1; k <= n; ++k) gap[k] = even;
        }
    }
    for (int k = 1; k <= n; ++k) {
        Tstaverecord *r = appendstave(score);
        // When no stave can be appended the loop stops, and those already made stay.
        if (!r) break;
        const uint16_t t = score.stavecount;
        if (t == 1) {
            r->join = false;
            r->invisible = false;
            r->minx = 25;
            r->maxx = 770;
            r->sy = 25;
            r->pagen = 1;
        } else {
            const Tstaverecord &before = *score.staves[t - 1];
            r->join = k < n;
            r->invisible = false;
            r->minx = before.minx;
            r->maxx = before.maxx;
            r->pagen = before.pagen;
            // The first stave of the system starts 30 below the lowest extent of the stave above,
            // not below its sy, so music hanging under that stave is cleared. The others follow
            // the measured distances.
            r->sy = k == 1 ? before.maxy + 30 : before.sy + gap[k];
        }
        r->staveno = int16_t(t);
        const Twizardstave &w = form->wizardstave(k);
        r->sname = w.name;
        r->stype = w.stavetype;
        r->lines = w.linecount;
        r->brace = w.brace;
        r->sqbrace = w.squarebrace;
        r->bracket = w.bracket;
        r->showbn = w.barnumbers;
        r->brackdown = w.bracketdown;
        r->bthru = w.barlinethrough;
        r->xpose = w.transposition;
        r->midiU = w.instrumentup;
        r->midiD = w.instrumentdown;
        // Code 4 means no clef, so the stave is left without one.
        if (w.clef != 4) {
            Tobjectrecord &o = r->objects[++r->nobj];
            initobjectkind(o, okclef);
            o.x = int16_t(r->minx + 20);
            o.y = r->sy;
            o.clef.clef = w.clef;
            o.clef.dn8 = w.clef == 0 && w.clefoctave;
            o.sy = 254;
        }
        // Follows the clef so that the extents take it in; savewizardsystem reads miny right after
        // this function returns.
        computestaveextents(score, *r);
    }
    // Pagination comes before the move to the last stave because it may put that stave on another
    // page, and the page to draw is asked for last.
    if (draw && form->startwith() != wsemptysystem && score.stavecount > 0) {
        repaginatewindow(doc, session);
        uihooks().gotostave(score.stavecount);
        session.cursorx = score.staves[score.stavecount]->minx + 20;
        uihooks().drawpage(uihooks().currentpage());
    }
}

// Looks for a clef in the stave's opening. False means that one already fits or has been changed
// in place; true means that the scan met music or the end without settling on a clef, and the
// caller then adds one.
bool reconcileclef(Tstaverecord &stave, uint8_t clef, bool octave)
{
    for (int i = 1; i <= lastobject(stave); ++i) {
        Tobjectrecord &o = stave.objects[i];
        switch (o.typ) {
        // The opening ends at these kinds: a clef behind them is a change within the music and not
        // the stave's first clef.
        case okkeysig:
        case oktimesig:
        case okbarline:
        case oknote:
        case okaccidental: return true;
        case okclef: break;
        case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline: case okcurve:
        case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okhairpin: case okdrawobject:
        case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc:
        case oktempo: case okhairpinend: case okpatch: case okothersym: continue;
        }
        // Only a treble clef's octave is the wizard's to set: any other clef
        // of the wanted code keeps the octave mark it has.
        if (o.clef.clef == clef && (o.clef.dn8 == octave || clef != 0)) return false;
        // A clef of another code gets here, and so does a treble clef whose octave mark differs
        // from the wanted one. A bass clef with dn8 set does not when bass is wanted.
        const std::string text = fillslots(loadstr(msgclefchange), {termstave(), stave.sname.str(),
                                                                    wizardclefname(o.clef.clef),
                                                                    wizardclefname(clef)});
        if (showmessagebox("Clef change", text, mtconfirmation, mbyes | mbno) == mryes) {
            // The object is rewritten where it stands, so its position and the number of objects
            // do not change.
            o.clef.clef = clef;
            o.clef.dn8 = octave && clef == 0;
            return false;
        }
    }
    return true;
}

// Overwrites the settings of stave s with wizard stave k, then sees to its clef. The music is
// otherwise kept.
void applywizardstave(Tscore &score, const Tsession &session, int k, uint16_t s)
{
    TSysWizform *form = syswizform;
    Tstaverecord *r = stavep(score, s);
    if (!form || !r) return;
    const Twizardstave &w = form->wizardstave(k);
    r->sname = w.name;
    r->lines = w.linecount;
    r->stype = w.stavetype;
    r->brace = w.brace;
    r->sqbrace = w.squarebrace;
    r->bracket = w.bracket;
    r->brackdown = w.bracketdown;
    r->bthru = w.barlinethrough;
    r->xpose = w.transposition;
    r->midiU = w.instrumentup;
    r->midiD = w.instrumentdown;
    r->showbn = w.barnumbers;
    // A design without a clef leaves the clefs of the stave as they are.
    if (w.clef == 4) return;
    if (!reconcileclef(*r, w.clef, w.clefoctave)) return;
    // A full stave gets no new clef, but it has its other settings already.
    if (r->nobj < maxobjects) {
        Tobjectrecord &o = r->objects[++r->nobj];
        initobjectkind(o, okclef);
        // The clef goes into the last slot although its x lies near the left end, so compactstave
        // has to follow before the objects are read in order again.
        o.x = int16_t(r->minx + 25);
        o.y = r->sy;
        o.clef.clef = w.clef;
        o.clef.dn8 = w.clefoctave && w.clef == 0;
        o.sy = clefsymbolnumber(o.clef);
    }
    compactstave(score, session, s, true);
}

namespace {

// Deletes stave t through the stave command, keeping the cursor stave.
void deletewizardstave(Tdocument &doc, Tsession &session, uint16_t t)
{
    // The command works from the cursor stave, so the cursor is lent to it. The number put back
    // may lie past the end by then; applywizardtosystem caps it when it finishes.
    const uint16_t keep = session.currentstave;
    session.currentstave = t;
    deletestave(doc, session, t);
    session.currentstave = keep;
}

} // namespace

// Fits the system of s to the design and returns 0 for no change, 1 when the number of staves was
// equal, 2 when it had to change. Equal sizes are matched by position, which allows renaming;
// otherwise names decide which staves stay.
int applywizardtosystem(Tdocument &doc, Tsession &session, uint16_t s)
{
    Tscore &score = doc.score;
    TSysWizform *form = syswizform;
    if (!form || score.stavecount == 0) return 0;
    uint16_t first = 0, last = 0;
    const int n = systemextent(score, s, first, last);
    const int w = form->stavecount();
    int result = 0;
    if (w == n) {
        for (int k = 1; k <= w; ++k) applywizardstave(score, session, k, uint16_t(first + k - 1));
        result = 1;
    } else if (w < n) {
        for (int k = 1; k <= w; ++k)
            if (const uint16_t t = findstavebyname(score, form->stavename(k), first, last))
                applywizardstave(score, session, k, t);
        int unnamed = 0;
        // Counts the staves whose name the design lacks. If that is the whole system, going on
        // would delete all of it, so the user is told and nothing is deleted.
        for (int t = first; t <= last; ++t) unnamed += !form->findstavename(score.staves[t]->sname.view());
        if (unnamed == n) {
            const std::string word = termstave();
            showmessagebox(wizardheading,
                           fillslots("No changes can be made because there are no %s names in the selected %s "
                                     "which have the same name as staves given in the system wizard.",
                                     {word, word}),
                           mtinformation, mbok);
            return 0;
        }
        result = 2;
        // Runs from the bottom up: a deletion renumbers the staves below it, and those have been
        // dealt with already.
        for (int t = last; t >= first; --t)
            if (!form->findstavename(score.staves[t]->sname.view())) deletewizardstave(doc, session, uint16_t(t));
    } else {
        std::string list;
        for (int t = first; t <= last; ++t) {
            const std::string name = score.staves[t]->sname.str();
            if (form->findstavename(name)) continue;
            list += ", \"" + (name.empty() ? std::string("<no name>") : name) + "\"";
        }
        uint16_t end = last;
        if (!list.empty()) {
            // Each entry was added with a leading comma and space; the first pair goes.
            list.erase(0, 2);
            if (showmessagebox(wizardheading, fillslots(loadstr(msgdeleteunnamed), {list}), mtwarning,
                               mbyes | mbno) != mryes)
                return 0;
            // Some names have no counterpart and the user agreed, so the design is laid on by
            // position. For a system of staves 5 to 7 and five wizard staves, 5, 6 and 7 are
            // overwritten, then 8 and 9 are added.
            for (int k = 1; k <= w; ++k) {
                uint16_t t = uint16_t(first + k - 1);
                if (t > end) {
                    // Joined already to what follows, the system looks split by
                    // this stave; the advice to use the wizard is no question
                    // to ask inside it, and Cancel would lose the stave.
                    if (!addstave(doc, session, end, false, 0, 0, false, true)) continue;
                    // The number comes from end and not from k, so a stave that could not be added
                    // leaves no hole for the next one.
                    t = ++end;
                }
                applywizardstave(score, session, k, t);
                score.staves[t]->join = true;
            }
        } else {
            // Every old stave has a place in the design, so the music stays with its name. at is
            // the stave last placed, and a missing one is inserted behind it; it starts just above
            // the system.
            uint16_t at = uint16_t(first - 1);
            for (int k = 1; k <= w; ++k) {
                uint16_t t = findstavebyname(score, form->stavename(k), first, end);
                if (!t) {
                    // Above the system's first stave the new one heads the
                    // system, not ends the one before.
                    if (!addstave(doc, session, at, at < first, 0, 0, false, true)) continue;
                    t = uint16_t(at + 1);
                    if (t < first) first = t;
                    // The search range grows with each insertion. With Violin and Cello at 5 and 6
                    // and Viola added at 6, Cello is now 7 and would be missed if end stayed 6.
                    ++end;
                }
                applywizardstave(score, session, k, t);
                score.staves[t]->join = true;
                at = t;
            }
        }
        // The loops joined each stave they placed, so the last one is parted again, or the system
        // would run into the next.
        if (Tstaverecord *r = stavep(score, end)) r->join = false;
        foldbarlines(score, session, first, end);
        result = 2;
    }
    // Deletions can leave the cursor below the last stave.
    if (session.currentstave > score.stavecount) session.currentstave = score.stavecount;
    return result;
}

// Returns the number of staves shared by the systems from s1's to s2's, or 0 when they differ.
// Systems of 4, 4 and 3 staves give 0, as does an empty score.
int32_t uniformsystemsize(const Tscore &score, uint16_t s1, uint16_t s2)
{
    if (score.stavecount == 0) return 0;
    const uint16_t from = firststaveofsystem(score, s1), to = laststaveofsystem(score, s2);
    const int32_t size = systemstavecount(score, from);
    for (int t = from; t <= to; ++t)
        if (isfirstofsystem(score, uint16_t(t)) && systemstavecount(score, uint16_t(t)) != size) return 0;
    return size;
}

// Applies the design to each system from the chosen start to the end of the score. The return code
// is worked out from the cursor's system before anything changes.
int replaceallsystems(Tdocument &doc, Tsession &session, uint16_t c)
{
    Tscore &score = doc.score;
    TSysWizform *form = syswizform;
    if (!form || score.stavecount == 0) return 0;
    uint16_t first = 0, last = 0;
    const int n = systemextent(score, c, first, last);
    const int result = form->stavecount() == n ? 1 : 2;
    uint16_t start = 1;
    // In the first system both answers would mean the same, so the question is left out. An answer
    // other than Yes or No cancels.
    if (first != 1) {
        const int answer = showmessagebox(replaceheading,
                                          "Are you wanting to replace all systems ONLY from this point on?\r\r"
                                          "Answer  No  if you want also to change all the systems right back to "
                                          "the start of the score.",
                                          mtconfirmation, mbyes | mbno | mbabort);
        if (answer == mryes) start = first;
        else if (answer == mrno) start = 1;
        else return 0;
    }
    const int32_t size = uniformsystemsize(score, start, score.stavecount);
    // Comes before the general refusal so that a user who renamed staves gets the more exact
    // message; both need systems of varying size.
    if (size == 0 && form->namesedited()) {
        showmessagebox(replaceheading,
                       "You changed one or more of the stave names in the Wizard. I cannot change the stave setup "
                       "and the names at the same time because I can't track what to change.\r\rSorry.",
                       mterror, mbok);
        return 0;
    }
    if (size == 0) {
        showmessagebox(replaceheading,
                       "The number of staves per system varies in this score.\r\rI can only change scores in which "
                       "the number of staves per system is the same.\r\rYou may find the command " +
                           termstavecap() + ">Insert missing Staves useful first.",
                       mterror, mbok);
        return 0;
    }
    const uint16_t stop = firststaveofsystem(score, start);
    // Works upwards from the last system: staves added or deleted there shift the numbers below,
    // while stop and the systems still to do keep theirs.
    uint16_t t = firststaveofsystem(score, score.stavecount);
    for (;;) {
        applywizardtosystem(doc, session, t);
        // Tested before t - 1 is taken, so the unsigned number cannot go below the first stave.
        if (t <= stop || t <= 1) break;
        t = firststaveofsystem(score, uint16_t(t - 1));
    }
    return result;
}

// Builds the design at the end of the open score, lets a hook save those staves, then takes them
// away and puts back what the building may have touched.
void savewizardsystem(Tdocument &doc, Tsession &session, bool istemplate)
{
    Tscore &score = doc.score;
    if (!syswizform) return;
    const uint16_t c = score.stavecount;
    std::unique_ptr<Tstaverecord> before;
    // The new staves are appended next to this one, so its record is copied whole and written back
    // at the end.
    if (stavep(score, c)) before = std::make_unique<Tstaverecord>(*score.staves[c]);
    const uint16_t cursor = session.currentstave;
    const uint16_t pages = score.scorepagecount;
    const int32_t x = session.cursorx;

    applysystemwizard(doc, session, false);
    if (score.stavecount > c) {
        // Moves the system to the top of the page as one block: with a miny of 640 the shift is
        // -620, and the distances between staves are kept.
        const int32_t dy = 20 - score.staves[c + 1]->miny;
        for (int t = c + 1; t <= score.stavecount; ++t) shiftstave(score, uint16_t(t), dy);
        if (istemplate) syswizardhooks().savetemplate(doc, session, uint16_t(c + 1));
        else syswizardhooks().savescore(doc, session, uint16_t(c + 1), score.stavecount);
    }
    while (score.stavecount > c) removestaverecord(score, score.stavecount);
    if (before) *score.staves[c] = *before;
    session.currentstave = cursor;
    score.scorepagecount = pages;
    session.cursorx = x;
}

// The open session, for callers not yet handed one.

// The open score, for callers not yet handed one.

} // namespace sv
