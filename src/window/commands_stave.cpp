/*
 * Carries out the stave commands of a score window: adding, deleting, joining, bracing and cutting
 * staves, octave marks, and the stave pop-up that offers most of them. A row of the table at the
 * end ties a command name to a handler, which takes its stave from the session, checks it, changes
 * the score inside a Tedit and draws the page again where needed. Operations that touch several
 * staves go through wholescoreedit, so that their work is undone in one step. Those that may ask
 * for stave attributes or refill a TAB run while a Tstavecommandhooks object is alive. The pop-up
 * sets its items afresh at each opening, from the current stave and the point pressed.
 */
#include "window/commands_stave.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "dialogs/bindform.h"
#include "dialogs/form8va.h"

#include "window/mdichild.h"

#include "layout/barrests.h"
#include "layout/emptystaves.h"
#include "layout/inkcolumns.h"
#include "layout/missingstaves.h"
#include "layout/pagination.h"
#include "layout/staveops.h"
#include "layout/systemops.h"
#include "model/common.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/octavemarks.h"
#include "operations/scoreservices.h"
#include "operations/tabstaves.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "window/commands_musictools.h"
#include "window/commands_score.h"
#include "window/commandsupport.h"
#include "model/edit.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace sv {

namespace {

constexpr const char *heading = "Deleting empty staves";

// The stave operations' needs while a stave command runs: the window's
// pagination, the stave attributes dialog and the TAB refill.
class Tstavecommandhooks : public Tstaveophooks {
public:
    // The previous hooks are saved before this object installs itself, and the destructor puts
    // them back, so nested scopes unwind in order. The object has to outlive the operation it
    // serves, since the installed pointer leads straight to it.
    explicit Tstavecommandhooks(TMDIChild &w) : w_(w), previous_(&staveophooks()) { installstaveophooks(this); }
    ~Tstavecommandhooks() override { installstaveophooks(previous_); }
    bool staveattributesdialog(Tstaveattributes &a) override { return runstaveattributes(w_, a); }
    // The sv:: prefix is needed: inside the class the member of the same name hides the free
    // function, and an unqualified call would not find it. The same holds for filltabstave below.
    void flattenpages() override { sv::flattenpages(w_.score()); }
    void repaginate() override { repaginatewindow(w_.document(), w_.session()); }
    void cleartabtexts(uint16_t s) override { deletefretnumbers(w_.score(), w_.session(), s); }
    void filltabstave(uint16_t s) override
    {
        // The rhythm argument is worked out from the stave at the time of the refill, so a refill
        // keeps the way this TAB shows its rhythm now.
        sv::filltabstave(w_.score(), w_.session(), s, true, tabshowsrhythm(w_.score(), s) == 1, false);
    }

private:
    TMDIChild &w_;
    Tstaveophooks *previous_;
};

// Runs a stave operation as one step of the whole score (its own edits
// join it); commits when it says it changed something.
template <typename F> void wholescoreedit(TMDIChild &w, F operation)
{
    Tscore &score = w.score();
    // The range is fixed from the stave count before the operation runs, and the edit is opened
    // first so that it spans all the operation does. When the operation returns false the edit
    // ends without a commit. The commit itself draws nothing, so callers draw the page themselves.
    Tedit edit(w.document(), 1, score.stavecount, uowholescore);
    if (operation()) edit.commit(Tedit::redrawnone);
}

// Looks an action up by its command name, which must match the table's spelling exactly. Callers
// test the result for null, so a name that finds no action is passed over silently.
QAction *item(TMDIChild &w, const char *name) { return w.action(QString::fromLatin1(name)); }

void enable(TMDIChild &w, const char *name, bool on)
{
    if (QAction *a = item(w, name)) a->setEnabled(on);
}

} // namespace

// When set, this is called in place of the octave form. It receives 1 octave and jog true as
// starting values, may change both, and returns false to cancel the command.
std::function<bool(int &octaves, bool &jog)> askoctavemarking;

// Fills the dialog from the attributes, shows it, and copies the answers back only when it was
// accepted. On cancel it returns false with the attributes exactly as they came in, so a caller
// may go on using them. A new attribute needs a line in both halves, or the dialog would show it
// without saving it, or save it without showing it.
bool runstaveattributes(TMDIChild &w, Tstaveattributes &a)
{
    Tbindform d(w.score(), w.session().currentstave, &w);
    d.setjoined(a.join);
    d.setbrace(a.brace);
    d.setsquarebrace(a.sqbrace);
    d.setbracket(a.bracket);
    d.setbracketdown(a.brackdown);
    d.setbarlinethrough(a.bthru);
    d.setpagebreak(a.pagebreak);
    d.setinvisible(a.invisible);
    Ttabpitches tuning{};
    std::copy(std::begin(a.tabp), std::end(a.tabp), tuning.begin());
    d.settuning(tuning);
    d.setstavetype(a.stype);
    // A normal stave of other than five lines keeps its count on offer, so
    // that OK does not change it unasked.
    if (a.stype == 0 && a.lines != 5) d.setstavelinechoices({int(a.lines), 5});
    // The choices have to be in place before the count is chosen. A normal stave of 3 lines, for
    // example, is first given the choices 3 and 5, and then 3 is selected.
    d.setstavelines(a.lines);
    d.setstavesize(a.size);
    d.settabsize(a.tabsize);
    d.setcapo(a.capo);
    d.settransposition(a.xpose);
    d.setupperinstrument(a.midiU);
    d.setlowerinstrument(a.midiD);
    d.setuniformvolume(a.uvol);
    d.setvolume(a.quiet);
    d.setbarnumbers(a.showbn);
    d.setstavename(a.name);
    // The size of the dialog's array governs this copy and the size of the attributes' array the
    // one after the dialog, so the two percussion maps must stay the same size.
    std::memcpy(d.percmap, a.percmap, sizeof d.percmap);
    // Replication starts switched off at every showing, whatever the attributes held; it applies
    // only when asked for this time.
    d.setreplicate(false);
    if (w.showdialog(d) != QDialog::Accepted) return false;
    std::memcpy(a.percmap, d.percmap, sizeof a.percmap);
    a.join = d.joined();
    a.brace = d.brace();
    a.sqbrace = d.squarebrace();
    a.bracket = d.bracket();
    a.brackdown = d.bracketdown();
    a.bthru = d.barlinethrough();
    a.pagebreak = d.pagebreak();
    a.invisible = d.invisible();
    std::copy(d.tuning().begin(), d.tuning().end(), std::begin(a.tabp));
    a.stype = uint8_t(d.stavetype());
    a.lines = uint8_t(d.stavelines());
    a.size = uint8_t(d.stavesize());
    a.tabsize = int8_t(d.tabsize());
    a.capo = int8_t(d.capo());
    a.xpose = int8_t(d.transposition());
    a.midiU = d.upperinstrument();
    a.midiD = d.lowerinstrument();
    a.uvol = d.uniformvolume();
    a.quiet = d.volume();
    a.showbn = d.barnumbers();
    a.name = d.stavename();
    a.replicate = d.replicate();
    // Tells the caller whether the tuning was altered in the dialog, which the pitches alone would
    // not show once they have been overwritten above.
    a.tabchanged = d.tuningchanged;
    return true;
}

// Counts the empty staves from the given stave to the end of the score, leaving out any that is
// alone in its system. A brace group counts as a whole or not at all: with staves 5 and 6 braced,
// both empty, stave 5 as group start adds 6 - 5 + 1 = 2, and stave 6, lying in a brace pair, adds
// nothing more. If stave 6 has music, neither counts. A start of 0 gives 0.
int32_t deletableemptystaves(const Tscore &score, uint16_t from)
{
    int32_t n = 0;
    // The counter is wider than a stave number so that it can pass the largest 16-bit value and
    // end the loop; a 16-bit counter would wrap to 0 there.
    for (uint32_t s = from; s >= 1 && s <= score.stavecount; ++s) {
        const uint16_t t = uint16_t(s);
        if (systemstavecount(score, t) <= 1) continue;
        if (bracegroupstart(score, t)) {
            uint16_t first = t, last = t;
            braceextent(score, t, first, last);
            if (allstavesempty(score, first, last)) n += last - first + 1;
        } else if (staveisempty(score, t) && !isinbracepair(score, t)) {
            ++n;
        }
    }
    return n;
}

void acDelEmptyStavesExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    if (score.stavecount == 0) return;
    uint16_t first = 0, last = 0;
    systemextent(score, 1, first, last);
    // The first system lists every stave of the score: its empty ones stay.
    for (uint16_t s = first; s <= last; ++s)
        if (staveisempty(score, s)) {
            showmessageonce(msgemptyinfirstsystem, everylevel, false);
            break;
        }
    // Counting begins just after the first system: if that holds staves 1 to 4, the count and the
    // deletion below both start at 5. The two must use the same start, or the number confirmed
    // would not fit what is deleted.
    const int32_t n = deletableemptystaves(score, uint16_t(last + 1));
    if (n == 0) {
        showmessagebox(heading, loadstr(msgnoemptystaves), mtinformation, mbok);
        return;
    }
    const std::string text =
        inttoshortstr(n) + " stave" + pluralsuffix(n) + " found to delete.\n\nPlease confirm deletion.";
    if (showmessagebox(heading, text, mtconfirmation, mbyes | mbno) != mryes) return;
    // The edit is opened only after the user agrees, so refusing leaves no step behind. Deletion
    // and repagination both happen before the commit, which makes them one step; the repagination
    // is told not to record itself.
    Tedit edit(w.document(), 1, score.stavecount, uoeverystave);
    deleteemptystaves(score, uint16_t(last + 1), uint16_t(score.stavecount), true);
    strongrepaginate(w.document(), 0, Tedit::unrecorded);
    // Deletion renumbers the staves that follow, so the old current stave could now be another one
    // or lie past the end. Stave 1 is in the first system, which is left alone.
    w.session().currentstave = 1;
    edit.commit(Tedit::redrawnone);
    // Page 1 shown and counted before the drawing writes the status line.
    updatepagecount(score, w.session());
    w.drawall(1);
}

// The joins and braces change the score like any edit: one undo step and
// the modified mark, so that closing the window asks to save them.
void acJoindownExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    // The join flag of a stave refers to the stave under it, so the last stave on the page is
    // refused: its neighbour would be on another page. The edit covers both staves of the pair
    // although only the upper one's flag changes.
    if (!isstave(score, c) || c >= laststaveonpage(score, uint16_t(w.shownpage))) return;
    Tedit edit(w.document(), c, uint16_t(c + 1), uopair);
    score.staves[c]->join = true;
    edit.commit();
}

void acnojoindownExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    if (!isstave(score, c)) return;
    uint16_t first = c, last = c;
    systemextent(score, c, first, last);
    // The whole system is recorded, as the cut can change the brace flag of the stave below as
    // well as the flags of this one.
    Tedit edit(w.document(), first, last, uorange);
    const uint16_t page = uint16_t(w.shownpage);
    Tstaverecord &r = *score.staves[c];
    // The brace below goes only when the cut runs through its group: a voice
    // separated from the piano under it leaves the piano braced.
    const bool cutbrace = r.brace;
    // The test for an earlier stave on the page comes first, so stave c - 1 is read only where it
    // belongs to the same page. The bracket stays when the stave above has one too, and also when
    // this stave is the first on the page.
    if (firststaveonpage(score, page) < c && !score.staves[c - 1]->bracket) r.bracket = false;
    r.join = false;
    r.brackdown = false;
    r.brace = false;
    // Must use the brace flag saved before it was cleared. Say staves 3 and 4 have the flag and 5
    // does not, and the cut is under 3: stave 3 was braced, so 4 loses its flag too, and 4 and 5
    // are no longer braced. Had stave 3 not been braced, 4 would keep its flag. Stave c + 2 is
    // read only if the page reaches that far.
    if (cutbrace && laststaveonpage(score, page) > c + 1 && !score.staves[c + 2]->brace)
        score.staves[c + 1]->brace = false;
    edit.commit();
}

namespace {

// Braces only staves already joined, and leaves early when the flag already has the wanted value,
// so that a repeated command adds no undo step.
void setbrace(TMDIChild &w, bool brace)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    if (!isstave(score, c) || !score.staves[c]->join || score.staves[c]->brace == brace) return;
    Tedit edit(w.document(), c);
    score.staves[c]->brace = brace;
    edit.commit();
    w.showeditcursor(true, true);
}

} // namespace

void acBracebelowExecute(TMDIChild &w) { setbrace(w, true); }
void acNobracebelowExecute(TMDIChild &w) { setbrace(w, false); }

void acStaveAttributesExecute(TMDIChild &w)
{
    {
        Tstavecommandhooks hooks(w);
        // The inner block ends the life of the hooks before the menu items are updated. The update
        // follows because the dialog may have changed the stave's type, on which those items
        // depend.
        joinstaves(w.document(), w.session(), w.session().currentstave, true);
    }
    enableplaceitems(w);
}

namespace {

void newstave(TMDIChild &w, bool above)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    if (!isstave(score, c)) return;
    Tstavecommandhooks hooks(w);
    wholescoreedit(w, [&] {
        // The operation is given the stave after which the new one goes: from stave 4, adding
        // above passes 3 and adding below passes 4. Above stave 1 it passes 0, which is why the
        // above flag is handed over too. The hooks are created before the edit so that they last
        // through it.
        return addstave(w.document(), w.session(), uint16_t(above ? c - 1 : c), above, 0, 0, true, true, true);
    });
    w.drawall(uint16_t(w.shownpage));
}

// Cuts the system at the edit cursor's x; mode 1 serves the commands for the left part and mode 2
// those for the right.
void cutsystem(TMDIChild &w, uint8_t mode)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    if (!isstave(score, c)) return;
    wholescoreedit(w, [&] { return setsystemleft(w.document(), w.session(), c, w.session().cursorx, mode); });
    w.drawall(uint16_t(w.shownpage));
}

} // namespace

void acNewstaveaboveExecute(TMDIChild &w) { newstave(w, true); }
void acNewstavebelowExecute(TMDIChild &w) { newstave(w, false); }
void accutleftExecute(TMDIChild &w) { cutsystem(w, 1); }
void accutrightExecute(TMDIChild &w) { cutsystem(w, 2); }

void acFillSystemExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    if (score.stavecount == 0) return;
    // The operation records its own step, renamed staves included.
    if (!createmissingstaves(w.document(), w.session(), 1, score.stavecount)) return;
    // This command does not go through wholescoreedit, so the undo item and the menus are brought
    // up to date here by hand.
    updateundocommand(w.document().journal);
    w.enablemenusbymode();
    const uint16_t c = w.session().currentstave;
    // New staves can push the current one to another page, so the page is read from its record
    // after the operation instead of staying with the one shown.
    w.drawall(uint16_t(isstave(score, c) ? score.staves[c]->pagen : w.shownpage));
}

void miDeleteemptystaves2Click(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const uint16_t c = session.currentstave;
    if (!isstave(score, c)) return;
    uint16_t first = c, last = c;
    systemextent(score, c, first, last);
    if (first == 1) {
        showmessagebox("Remove empty staves",
                       "This is not allowed in first system. The first system contains the list of all staves which "
                       "exist in the whole score. If you must delete them then do so one at a time.",
                       mterror, mbok);
        return;
    }
    wholescoreedit(w, [&] { return deleteemptystaves(score, first, last, true) > 0; });
    // With fewer staves the current number may lie past the end: at stave 12 of 12, deleting two
    // leaves 10, and the current stave becomes 10.
    if (session.currentstave > score.stavecount) session.currentstave = uint16_t(score.stavecount);
    w.drawall(uint16_t(w.shownpage));
}

void miInsertemptystavesClick(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    if (!isstave(score, c)) return;
    const std::string heading = "Creating empty staves in this system";
    const uint16_t countbefore = uint16_t(score.stavecount);
    int32_t total = 0;
    bool refused = false;
    wholescoreedit(w, [&] {
        // Duplicate names are dealt with first, because the staves are matched by name afterwards.
        // A renaming counts as a change by itself: the lambda returns it even when the insertion
        // is then refused, so that the renaming is committed.
        const bool renamed = reportduplicatenames(score, heading) > 0;
        uint16_t first = c, last = c;
        systemextent(score, c, first, last);
        uint16_t first1 = 1, last1 = 1;
        systemextent(score, 1, first1, last1);
        std::vector<std::string> strangers;
        if (namesmissingfromsystem(score, first, last, 1, strangers)) {
            const std::string word = termstave();
            std::string text = "There are one or more " + word +
                               " name here which is not in the first system. System 1 is used as a list of all " +
                               word + " names in the score.\rPlease add these stave(s) to system 1 first:\n\n";
            for (size_t i = 0; i < strangers.size(); ++i) text += (i ? "; \"" : "\"") + strangers[i] + "\"";
            showmessagebox("Inserting empty staves in system", text, mterror, mbok);
            refused = true;
            return renamed;
        }
        std::vector<std::string> list;
        liststavenames(score, first1, last1, list);
        const Tsession &session = w.session();
        // Repeats until a round inserts nothing. The end of the system moves down by each round's
        // number, so the next round sees the staves just added: a system ending at 8 that gains 2
        // is searched up to 10.
        for (int32_t n = insertstaves(w.document(), session, first, last, list); n > 0;
             n = insertstaves(w.document(), session, first, last, list)) {
            total += n;
            last = uint16_t(last + n);
        }
        if (total > 0) {
            // The grouping, spacing and filling need the final extent of the system, so they
            // follow the loop; repagination comes after them, when the spacing is settled.
            copysystemgrouping(score, 1, first);
            spaceaddedstaves(score, first);
            fillemptybarsasplayed(score, session, first, last);
            // The pages the new staves need belong to the same undo step.
            repaginatewindow(w.document(), w.session());
        }
        return renamed || total > 0;
    });
    // The refusal has already shown its own error message, so the closing count is left out.
    if (refused) return;
    std::string text;
    if (total == 0) text = "No empty staves inserted.";
    else if (total == 1) text = "One empty " + termstave() + " inserted.";
    else text = inttoshortstr(total) + " empty staves inserted.";
    showmessagebox(heading, text, mtinformation, mbok);
    if (score.stavecount > countbefore) {
        w.drawall(uint16_t(score.staves[w.session().currentstave]->pagen));
    }
}

void ac8vaExecute(TMDIChild &w, bool atcursor)
{
    Tscore &score = w.score();
    // Where the user pressed: the pointer's hover may move the focus while
    // the form is open.
    const int32_t stave = atcursor ? w.session().currentstave : w.session().focusstave;
    const int32_t x = atcursor ? w.session().cursorx : w.rightclickx;
    int octaves = 1;
    bool jog = true;
    if (askoctavemarking) {
        if (!askoctavemarking(octaves, jog)) return;
    } else {
        Tform8va d(&w);
        d.setoctaveshift(octaves);
        d.setjog(jog);
        if (w.showdialog(d) != mrok) return;
        octaves = d.octaveshift();
        jog = d.jog();
        if (octaves == 0) return;
    }
    if (stave < 1 || stave > score.stavecount) return;
    const uint16_t s = uint16_t(stave);
    Tedit edit(w.document(), s);
    // The object count tells whether a mark was really added. If it is unchanged, the function
    // returns without committing and without the message below.
    const int before = score.staves[s]->nobj;
    addoctavemarking(score, w.session(), s, x, octaves, 100, jog);
    if (score.staves[s]->nobj == before) return;
    edit.commit();
    showmessageonce(msgshortoctave, 4, false);
}

void enableplaceitems(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint8_t t = isstave(score, w.session().currentstave) ? score.staves[w.session().currentstave]->stype : 0;
    // Types 2 to 4 are the ones for which the pop-up offers the TAB refresh; clefs, time and key
    // signatures and tempo marks are switched off there. Without a valid current stave the type is
    // taken as 0, which leaves the items on.
    const bool on = t < 2 || t > 4;
    bool changed = false;
    for (const char *name : {"PlaceClef", "PlaceTimeSignature", "PlaceKeysignature", "miAddTempo"}) {
        QAction *a = item(w, name);
        if (!a || a->isEnabled() == on) continue;
        a->setEnabled(on);
        changed = true;
    }
    // Stave lines are drawn at every key: the menu rules are applied afresh
    // only when an item was set here behind their back.
    if (changed) w.menustatestale();
}

void pumstavePopup(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint16_t c = w.session().currentstave;
    if (!isstave(score, c)) return;
    const Tstaverecord &r = *score.staves[c];
    uint16_t first = c, last = c;
    systemextent(score, c, first, last);
    const int32_t count = last - first + 1;
    enable(w, "miStaveSmall", true);
    if (QAction *a = item(w, "acRefreshTAB")) {
        a->setVisible(r.stype >= 2 && r.stype <= 4);
        a->setEnabled(r.stype >= 2 && r.stype <= 4);
    }
    if (QAction *a = item(w, "miPageBreakAfter")) {
        a->setEnabled(c == last);
        a->setChecked(r.pagebreak);
    }
    // First and last staves can move to a neighbouring system only if that system has the same
    // number of staves as this one. The tests on first and last come before the lookup, so no
    // stave before 1 or after the final one is asked about.
    enable(w, "acMoveFirstUp", first > 1 && systemstavecount(score, uint16_t(first - 1)) == count);
    enable(w, "acMoveLastDown", last < score.stavecount && systemstavecount(score, uint16_t(last + 1)) == count);
    w.menustatestale(); // the next enabling puts the Bar menu's rules back
    if (c == laststaveonpage(score, uint16_t(w.shownpage))) {
        for (const char *name : {"acBracebelow", "acNobracebelow", "acJoindown", "acnojoindown"})
            enable(w, name, false);
    } else {
        enable(w, "acJoindown", !r.join);
        enable(w, "acnojoindown", r.join);
        enable(w, "acBracebelow", r.join && !r.brace);
        enable(w, "acNobracebelow", r.join && r.brace);
    }
    if (QAction *a = item(w, "mistavestatistics")) {
        // A stave whose right end lies left of its left end has no width to divide by, and the
        // caption is emptied. Otherwise both end columns count, hence the + 1: from 10 to 109 is
        // 100 columns, and 37 covered ones give 37%.
        if (r.maxx >= r.minx) {
            int32_t covered = 0;
            occupiedcolumns(score, w.session(), first, last, r.minx, r.maxx, false, covered);
            const double percent = 100.0 * covered / (r.maxx - r.minx + 1);
            a->setText(QStringLiteral("System density %1%").arg(std::lround(percent)));
        } else {
            a->setText(QString());
        }
    }
    // The time bars hang on the repeat barlines either side of the press.
    const int32_t x = w.mousedownpoint.x();
    // Only the system's top stave is searched. The first repeat barline at or right of the press
    // is kept as the one after, the last at or left of it as the one before; this relies on the
    // objects standing in order of x. A barline exactly at the press counts as both, and -1 means
    // none was found.
    int after = -1, before = -1;
    const Tstaverecord &top = *score.staves[first];
    for (int k = 1; k <= lastobject(top); ++k) {
        const Tobjectrecord &o = top.objects[k];
        if (o.typ != okbarline || o.barline.btyp < 2 || o.barline.btyp > 4) continue;
        if (o.x >= x && after < 0) after = o.barline.btyp;
        if (o.x <= x) before = o.barline.btyp;
    }
    // A first-time bar needs a type 3 or 4 barline ahead, while a second-time bar is also allowed
    // with no repeat barline behind. With type 2 ahead and nothing behind, the first is off and
    // the second on.
    enable(w, "miMake1sttimebar", after == 3 || after == 4);
    enable(w, "miMake2ndtimebar", before < 0 || before == 3 || before == 4);
    const int32_t firstcount = systemstavecount(score, 1);
    // Staves can be inserted only where the system has fewer than the first one, which serves as
    // the list of staves.
    enable(w, "miInsertemptystaves", firstcount >= 2 && count < firstcount);
    enable(w, "miDeleteemptystaves2", count > 1);
    w.menuheight = 0;
}

void installstavecommands(TMDIChild &w)
{
    // The stave pop-up's own commands head it, before the Bar and Stave menus' items it shares.
    const char *const own[] = {"acStaveAttributes", "acJoindown",           "acnojoindown", "acBracebelow",
                               "acNobracebelow",    "accutleft",            "accutright",   "miInsertemptystaves",
                               "miDeleteemptystaves2", "miStaveSmall",      "mi8vahere",    "mistavestatistics",
                               "acRefreshTAB"};
    QMenu *popup = w.menu(QStringLiteral("pumstave"));
    if (!popup) return;
    const auto isown = [&own](const QAction *a) {
        return std::any_of(std::begin(own), std::end(own),
                           [a](const char *name) { return a->objectName() == QLatin1String(name); });
    };
    // The anchor is the first action that is not one of the pop-up's own. It must be one that
    // stays put, since the own actions are moved in front of it. If there is none it stays null,
    // and Qt then appends at the end.
    QAction *before = nullptr;
    for (QAction *a : popup->actions())
        if (!before && !isown(a)) before = a;
    auto put = [&](QAction *a) {
        // Qt moves an action that the menu already holds instead of adding it twice, so the own
        // items end up in the order of the list above, whatever order they had.
        if (a) popup->insertAction(before, a);
    };
    for (const char *name : own) {
        put(item(w, name));
        if (std::string(name) == "acNobracebelow" || std::string(name) == "accutright") popup->insertSeparator(before);
    }
    for (const char *name : {"NewstaveAbove", "NewstaveBelow", "acDelstave", "acMoveFirstUp", "acMoveLastDown",
                             "miMake1sttimebar", "miMake2ndtimebar"})
        put(item(w, name));
    popup->insertSeparator(before);
    // The window is the context object, so the connection ends with it and the captured reference
    // is not used afterwards.
    QObject::connect(popup, &QMenu::aboutToShow, &w, [&w] { pumstavePopup(w); });
}

namespace {

// The names are the keys by which the code above finds its actions, so renaming a row means
// changing the lists in installstavecommands and the lookups in pumstavePopup as well. Some
// handlers serve two rows, one in a menu and one in the pop-up, such as chopleft and accutleft.
// The density row has the inert handler because it only displays a figure, and its caption is
// replaced at each opening.
const Tcommandrow staverows[] = {
    {"ac8va", "Add1", 5070, "", "&Octave marking", "", false,
     [](TMDIChild &w) { ac8vaExecute(w, true); },
     nullptr, Tundokind::step},
    {"NewstaveAbove", "Staves1", 6010, "", "Add new stave above", "", false,
     [](TMDIChild &w) { acNewstaveaboveExecute(w); },
     rule::musicmode, Tundokind::step},
    {"NewstaveBelow", "Staves1", 6020, "", "Add new stave below", "", false,
     [](TMDIChild &w) { acNewstavebelowExecute(w); },
     rule::musicmode, Tundokind::step},
    {"Bindtonext", "Staves1", 6040, "", "&Bind to next", "", false,
     [](TMDIChild &w) { acStaveAttributesExecute(w); },
     rule::musicmode, Tundokind::step},
    {"miGotoStaveNamed", "Staves1", 6070, "", "&Next stave named...", "", false,
     [](TMDIChild &w) { w.miGotoStaveNamedClick(); },
     nullptr},
    {"acstavenamemaintenance", "Staves1", 6080, "", "Stave name maintenance", "", false,
     inert,
     nullptr},
    {"acDelEmptyStaves", "Staves1", 6090, "", "Delete Empty Staves", "", false,
     [](TMDIChild &w) { acDelEmptyStavesExecute(w); },
     nullptr, Tundokind::step},
    {"acFillSystem", "Staves1", 6100, "", "Insert Missing Staves", "", false,
     [](TMDIChild &w) { acFillSystemExecute(w); },
     nullptr, Tundokind::step},
    {"chopleft", "Staves1", 6180, "", "Chop l&eft", "", false,
     [](TMDIChild &w) { accutleftExecute(w); },
     rule::musicmode, Tundokind::step},
    {"Chopright", "Staves1", 6190, "", "Chop &right", "", false,
     [](TMDIChild &w) { accutrightExecute(w); },
     rule::musicmode},
    // The stave pop-up's own commands; it puts them before the items it shares.
    {"acStaveAttributes", "pumstave", 11010, "", "Properties", "", false,
     [](TMDIChild &w) { acStaveAttributesExecute(w); },
     nullptr, Tundokind::step},
    {"acJoindown", "pumstave", 11020, "", "Join to stave below", "", false,
     [](TMDIChild &w) { acJoindownExecute(w); },
     nullptr, Tundokind::step},
    {"acnojoindown", "pumstave", 11030, "", "Separate from stave below", "", false,
     [](TMDIChild &w) { acnojoindownExecute(w); },
     nullptr, Tundokind::step},
    {"acBracebelow", "pumstave", 11040, "", "Brace with stave below", "", false,
     [](TMDIChild &w) { acBracebelowExecute(w); },
     nullptr, Tundokind::step},
    {"acNobracebelow", "pumstave", 11050, "", "Do not brace below", "", false,
     [](TMDIChild &w) { acNobracebelowExecute(w); },
     nullptr},
    {"accutleft", "pumstave", 11060, "", "Make &left of system at cursor", "", false,
     [](TMDIChild &w) { accutleftExecute(w); },
     nullptr, Tundokind::step},
    {"accutright", "pumstave", 11070, "", "Make &right of system at cursor", "", false,
     [](TMDIChild &w) { accutrightExecute(w); },
     nullptr},
    {"miInsertemptystaves", "pumstave", 11080, "", "Insert empty staves in system", "", false,
     [](TMDIChild &w) { miInsertemptystavesClick(w); },
     nullptr, Tundokind::step},
    {"miDeleteemptystaves2", "pumstave", 11090, "", "Delete empty staves in system", "", false,
     [](TMDIChild &w) { miDeleteemptystaves2Click(w); },
     nullptr, Tundokind::step},
    {"miStaveSmall", "pumstave", 11100, "", "Change stave size", "", false,
     [](TMDIChild &w) { changestavesize(w); },
     nullptr, Tundokind::step},
    {"mi8vahere", "pumstave", 11110, "", "Start 8va here", "", false,
     [](TMDIChild &w) { ac8vaExecute(w); },
     nullptr, Tundokind::step},
    {"mistavestatistics", "pumstave", 11120, "", "System density", "", false,
     inert,
     nullptr},
    {"acRefreshTAB", "pumstave", 11130, "", "Refresh TAB", "", false,
     [](TMDIChild &w) { acRefreshTABExecute(w); },
     nullptr, Tundokind::step},
};

} // namespace

// The span refers to the table itself, which has static storage, so callers may keep it for the
// life of the program.
std::span<const Tcommandrow> stavecommandrows() { return staverows; }

} // namespace sv
