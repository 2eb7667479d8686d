/*
 * Runs the tidying commands of a score window, from the confirming question to the closing
 * message. Except for text guessing, a command opens a Tedit over the whole score before it
 * changes anything, lets a model or operations routine do the work, and commits to keep the
 * result; leaving without a commit takes the step back. Text guessing works outside the undo
 * journal and marks the score as changed instead. The row table at the end ties the commands to
 * their menu items, and the status-line hints are attached by a separate call.
 */
#include "window/commands_cleanup.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "dialogs/extentform.h"

#include "model/edit.h"
#include "window/mdichild.h"

#include "layout/stavehelpers.h"
#include "model/common.h"
#include "model/defaultnames.h"
#include "model/extents.h"
#include "model/objectgroups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/importtexts.h"
#include "operations/staveservices.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <QAction>

#include <string>
#include <utility>
#include <utility>
#include <vector>

namespace sv {

namespace {

// The guesser keeps the function of a text that has one, so the old
// functions are cleared first; what counts is a function that came out
// different.
int32_t guessagain(Tscore &score, uint16_t first, uint16_t last)
{
    // Pairs a text with the function it had before clearing. The pointers go straight into the
    // staves' object arrays, so the guess must neither move nor delete objects before the
    // comparison below.
    std::vector<std::pair<Tobjectrecord *, uint8_t>> old;
    for (uint16_t s = first; s <= last; ++s) {
        if (!isstave(score, s)) continue;
        Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == okfulltext && !(r.objects[k].ftext.fatt & tacontinuation)) {
                // Continuation texts are passed over: their function is neither cleared nor
                // counted.
                old.emplace_back(&r.objects[k], r.objects[k].ttyp);
                r.objects[k].ttyp = 0;
            }
    }
    // The clearing loop must be finished by now, since a text that still held a function would
    // keep it.
    guesstexttypesinrange(score, first, last, true);
    int32_t n = 0;
    // The comparison adds 1 for a changed text and 0 otherwise: a text going from 3 to 0 and back
    // to 3 adds nothing, one ending at 5 adds 1.
    for (const auto &[o, type] : old) n += o->ttyp != type;
    return n;
}

} // namespace

// Only the staves of the page shown are searched, although the undo step spans the whole score.
// The count returned picks the wording of the message and decides whether the step is kept.
void miDeleteoffscreenobjectsClick(TMDIChild &w)
{
    Tscore &score = w.score();
    if (showmessagebox("Tidying",
                       "This operation deletes the off-paper (ie invisible) objects on this page. Continue?\r(of "
                       "course you can always undo anyway)",
                       mtconfirmation, mbyes | mbno) != mryes)
        return;
    // Staves count from 1, so an empty score has no valid range to open a step on.
    if (score.stavecount == 0) return;
    Tedit edit(w.document(), 1, score.stavecount, uorange);
    const uint16_t page = uint16_t(w.shownpage);
    const int n = deleteoffplateobjects(score, w.session(), firststaveonpage(score, page), laststaveonpage(score, page), true);
    showmessagebox("Tidying",
                   n == 0   ? "No objects found off-screen"
                   : n == 1 ? "1 object removed."
                            : std::to_string(n) + " objects removed.",
                   mtinformation, mbok);
    // Nothing found: the step is taken back by leaving without commit.
    if (n > 0) edit.commit(Tedit::redrawpage);
}

// Goes through the staves one at a time and lets separatelyrichyphens add the new objects; a stave
// is put in order again only if its object count changed.
void miSeparateHyphensinLyricsClick(TMDIChild &w)
{
    Tscore &score = w.score();
    if (showmessagebox("Hyphen separation",
                       "This routine separates final hyphens from text words (eg \"in-\") so that the \"-\" is a "
                       "word in its own right.\r\rSometimes older scores created can have this phenomenon.\r\rShall I "
                       "continue?",
                       mtconfirmation, mbyes | mbno) != mryes)
        return;
    if (score.stavecount == 0) return;
    Tedit edit(w.document(), 1, score.stavecount, uorange);
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        // The count is taken before the call because a difference afterwards is the only sign used
        // here that hyphens were split off.
        const uint8_t before = score.staves[s]->nobj;
        separatelyrichyphens(score, s);
        // The hyphens come last: they take their place in the stave's order.
        if (score.staves[s]->nobj != before) updatestave(score, w.session(), s);
    }
    edit.commit(Tedit::redrawpage);
}

void miDelDuplicFermataClick(TMDIChild &w)
{
    Tscore &score = w.score();
    if (showmessagebox("Delete duplicate fermata", loadstr(msgduplicatefermata), mtconfirmation, mbyes | mbno) !=
        mryes)
        return;
    // One step of the whole score and a redraw: the emptied marks would
    // otherwise stay on the page and could not be taken back.
    Tedit edit(w.document(), 1, score.stavecount, uorange);
    int n = 0;
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (const int cleared = deleteduplicatefermatas(score, s)) {
            // The total over all staves serves both the commit test and the message, so a stave
            // without duplicates costs no update.
            n += cleared;
            updatestave(score, w.session(), s); // the cleared records leave the stave
        }
    if (n > 0) edit.commit(Tedit::redrawpage);
    showmessagebox("Delete duplicate fermata",
                   n == 0   ? "No duplicate fermata found, so none deleted."
                   : n == 1 ? "One fermata deleted."
                            : std::to_string(n) + " fermata signs deleted.",
                   mtinformation, mbok);
}

// Hands the whole score to alignbraces, whose answer is 0 for success and otherwise the number of
// a failure message.
void acHuntthepianoExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    if (score.stavecount == 0) return;
    // The step is opened before the question, so declining simply leaves it uncommitted.
    Tedit edit(w.document(), 1, score.stavecount, uoeverystave);
    if (showmessagebox("Hunt the piano", loadstr(msghuntthepiano), mtconfirmation, mbok | mbabort) != mrok) return;
    const int r = alignbraces(score, 1, score.stavecount, false);
    if (r == 0) {
        edit.commit(Tedit::redrawpage);
        return;
    }
    // Failure texts follow one another from msghuntfailed: an answer of 1 shows that text itself,
    // 2 the next one.
    showmessagebox("Hunt the piano", loadstr(msghuntfailed + r - 1), mterror, mbok);
    // Whatever the search had braced already goes back with the step.
}

// Asks for confirmation, then for an extent, and counts the functions that came out different. The
// closing message appears even if the chooser is cancelled, with a count of 0.
void miGuesstexttypesfromscratchClick(TMDIChild &w)
{
    Tscore &score = w.score();
    const char *heading = "Guess text types";
    if (showmessagebox(heading, loadstr(msgguesstypes), mtconfirmation, mbyes | mbabort) != mryes) return;
    Textentform chooser;
    chooser.settitle(QStringLiteral("Staves to be guessed"));
    chooser.setextent(0);
    int32_t n = 0;
    if (w.showdialog(chooser) == mrok) {
        // Zero means no stave, as staves count from 1; if first is still 0 after the extent is
        // worked out, nothing is guessed.
        uint16_t first = 0, last = 0;
        extentstaves(score, chooser.extent(), w.session().currentstave, uint16_t(uihooks().currentpage()), first, last);
        if (first != 0) n = guessagain(score, first, last);
        // The functions are not in the undo journal, but they are saved.
        if (n > 0) w.changedwithoutundo();
    }
    showmessagebox(heading, std::to_string(n) + " text type" + pluralsuffix(n) + " actually needed changing",
                   mtinformation, mbok);
}

// Looks the actions up by name, so they must exist before this is called; a name without an action
// is passed over.
void installcleanupcommands(TMDIChild &w)
{
    const std::pair<const char *, const char *> hints[] = {
        {"miDelDuplicFermata", "Scanning soimetimes produces multiple fermata. Delete them here."},
        {"miGuesstexttypesfromscratch",
         "Text is classified by the program according to function. This will re-evaluate the functions"},
        {"acTidyTools", "Tools to tidy the score"},
        {"midiagnostic", "page setup"},
        {"FormatforGHB1", "GHB is Great Highland bagpipes"}};
    for (const auto &[name, hint] : hints)
        if (QAction *a = w.action(QString::fromLatin1(name))) a->setStatusTip(QString::fromLatin1(hint));
}

namespace {

// The first four rows are marked as undo steps. Text guessing is marked nostep because it never
// opens a Tedit, and that mark must stay in line with its handler.
const Tcommandrow cleanuprows[] = {
    {"miDeleteoffscreenobjects", "MItoolsOther", 9240, "", "Delete off-screen objects", "", false,
     [](TMDIChild &w) { miDeleteoffscreenobjectsClick(w); },
     nullptr, Tundokind::step},
    {"miSeparateHyphensinLyrics", "MItoolsOther", 9250, "", "Separate hyphens in lyrics", "", false,
     [](TMDIChild &w) { miSeparateHyphensinLyricsClick(w); },
     nullptr, Tundokind::step},
    {"miDelDuplicFermata", "MItoolsOther", 9270, "", "Delete duplicate fermata", "", false,
     [](TMDIChild &w) { miDelDuplicFermataClick(w); },
     nullptr, Tundokind::step},
    {"acHuntthepiano", "MItoolsOther", 9280, "", "Hunt the piano", "", false,
     [](TMDIChild &w) { acHuntthepianoExecute(w); },
     nullptr, Tundokind::step},
    {"miGuesstexttypesfromscratch", "MItoolsOther", 9310, "", "Guess text types from scratch", "", false,
     [](TMDIChild &w) { miGuesstexttypesfromscratchClick(w); },
     nullptr, Tundokind::nostep},
};

} // namespace

// The span only points at the table, which lasts as long as the program, so callers may keep it.
std::span<const Tcommandrow> cleanupcommandrows() { return cleanuprows; }

} // namespace sv
