/*
 * Carries out the commands that act on a whole stave or the whole score, and lists them as rows
 * for the command registry. Each stave command first asks cursorstave for the record under the
 * cursor and stops without one; questions and refusals come before the Tedit is opened, so a
 * refused command records nothing. The three merge commands differ in where they may be used and
 * end in mergescore, which picks the insertion position from the cursor stave. Edits are committed
 * after the work succeeds.
 */
#include "window/commands_score.h"

#include "services/messages.h"
#include "window/commandregistry.h"

#include "layout/mergescore.h"
#include "layout/staveops.h"
#include "documents/ui/savedialogs.h"
#include "model/common.h"
#include "model/extents.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/pictureservices.h"
#include "platform/filenames.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"
#include "layout/partcopies.h"
#include "model/edit.h"
#include "window/mdichild.h"

#include <QFileDialog>

namespace sv {

namespace {

// Gives an empty string for a cancelled dialog, no chosen file or no score window to show the
// dialog through; mergescore treats these alike.
std::string dialogmergefile()
{
    QFileDialog dialog(nullptr, QStringLiteral("Scorevane merge file"), QString::fromStdString(userfolderpath(0)),
                       QStringLiteral("Scorevane (*.SVQ *.svq);;Scorevane Backup (*.SVB *.svb)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("SVQ"));
    if (!scorewindow() || scorewindow()->showdialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return platform::chosenfilename(dialog.selectedFiles().first());
}

// The pointer leads into the score's own record, so changestavesize can alter the stave through
// it.
Tstaverecord *cursorstave(Tscore &score, const Tsession &session)
{
    return isstave(score, session.currentstave) ? score.staves[session.currentstave].get() : nullptr;
}

} // namespace

// mergescore checks that a function is set: an emptied one behaves like a cancelled dialog.
std::function<std::string()> askmergefile = dialogmergefile;

void deletestavecommand(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!cursorstave(score, session)) return;
    // Tested here as well as by the menu rules, since one of the two rows for this command is
    // enabled by mode and not by the number of staves.
    if (score.stavecount == 1) {
        showmessagebox("One " + termstave() + " only", loadstr(msgonlystave), mterror, mbok);
        return;
    }
    if (showmessageonce(msgconfirmdelete, 3, true) != mrok) return;
    // One step of the whole score, as every window command is: the stave
    // operation's own edit joins it.
    Tedit edit(w.document(), 1, score.stavecount, uowholescore);
    deletestave(w.document(), session, session.currentstave);
    edit.commit(Tedit::redrawpage);
}

// The sorting is the work of updatestave; the edit covers the cursor stave alone.
void sortstavecommand(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!cursorstave(score, session)) return;
    Tedit edit(w.document(), session.currentstave);
    updatestave(score, session, session.currentstave);
    edit.commit();
}

void changestavesize(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tstaverecord *r = cursorstave(score, session);
    if (!r) return;
    uint16_t first = session.currentstave, last = session.currentstave;
    systemextent(score, session.currentstave, first, last);
    Tedit edit(w.document(), session.currentstave);
    // The edit opens on the cursor stave and is then widened to its system, because every stave
    // from first to last is erased here and has to come back with the redraw.
    edit.widen(first, last);
    // Erased before the size changes, while the staves still match what is on the screen.
    w.erasestaves(first, last);
    // Flips between 0 (normal) and 1 (small). restavesize is then told whether the stave has just
    // become normal, and the message below appears only for a stave that has become small.
    r->size ^= 1;
    restavesize(score, session.currentstave, r->size == 0);
    edit.commit();
    w.showeditcursor(true, true);
    if (r->size != 0) showmessageonce(msgsmallstave, 3, false);
}

// Each put fills the first %s still left, so the order of the two calls matters. With (false,
// false, 4) the text reads "File not merged. Current page total is still 4." A placeholder missing
// from the text is skipped.
std::string mergesummary(bool merged, bool pageschanged, int pages)
{
    std::string text = loadstr(msgmerged);
    const auto put = [&text](const std::string &with) {
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, with);
    };
    put(merged ? "" : "not");
    put(pageschanged ? "now" : "still");
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(pages));
    return text;
}

void mergescore(TMDIChild &w, bool after)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // Taken before the merge, so that the summary can tell whether the page total moved.
    const int pages = score.scorepagecount;
    const std::string file = askmergefile ? askmergefile() : std::string();
    bool merged = false;
    if (!file.empty() && session.currentstave >= 1) {
        // The position is the stave after which the file goes in. With the cursor on stave 3 it is
        // 3 for after and 2 for before; on stave 1, before gives 0.
        const uint16_t position = after ? session.currentstave : uint16_t(session.currentstave - 1);
        Tedit edit(w.document(), 1, uint16_t(score.stavecount), uowholescore);
        mergescorefile(w.document(), session, position, file, merged);
        if (merged) edit.commit(Tedit::redrawpage);
    }
    // Reached on every path, so the page is redrawn after a cancelled dialog too.
    w.drawall(uint16_t(w.shownpage));
    showmessagebox("File merge", mergesummary(merged, score.scorepagecount != pages, score.scorepagecount),
                   mtinformation, mbok);
}

void MergeFileAfterClick(TMDIChild &w)
{
    Tscore &score = w.score();
    const Tstaverecord *r = cursorstave(score, w.session());
    // A set join means that the system goes on into the next stave, and a merge here would cut it
    // in two.
    if (r && r->join) {
        showmessagebox("File merge", loadstr(msgnomergeafter), mterror, mbok);
        return;
    }
    mergescore(w, true);
}

void MergeFileBeforeClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // The join that matters is that of the stave above. On stave 1 there is none, so the merge
    // goes ahead.
    if (session.currentstave > 1 && isstave(score, uint16_t(session.currentstave - 1)) &&
        score.staves[session.currentstave - 1]->join) {
        showmessagebox("File merge", loadstr(msgnomergebefore), mterror, mbok);
        return;
    }
    mergescore(w, false);
}

// The last stave ends no system, so the merge after it is never refused.
void MergeFileatEndClick(TMDIChild &w)
{
    Tscore &score = w.score();
    if (score.stavecount < 1) return;
    // mergescore works from the cursor stave, so the cursor has to move first: with 12 staves the
    // position becomes 12.
    w.setcurrentstave(uint16_t(score.stavecount), true);
    setdraglimits(score, w.session(), w.session().currentstave, w.session().currentstave);
    mergescore(w, true);
}

void SaveasTemplateClick(TMDIChild &w) { savetemplatedialog(w.score(), w.session(), w.document().path, 1); }

namespace {

const Tcommandrow scorerows[] = {
    {"SaveasTemplate", "File1", 1060, "", "Save as &Template", "", false,
     [](TMDIChild &w) { SaveasTemplateClick(w); },
     rule::musicreadyadvanced},
    {"MergeFileBefore", "File1", 1080, "", "Merge score &before this stave...", "", false,
     [](TMDIChild &w) { MergeFileBeforeClick(w); },
     rule::musicreadyadvanced, Tundokind::step},
    {"MergeFileAfter", "File1", 1090, "", "&Merge score after this stave...", "", false,
     [](TMDIChild &w) { MergeFileAfterClick(w); },
     rule::musicreadyadvanced, Tundokind::step},
    {"miMergeFileatEnd", "File1", 1095, "", "Merge score at end of this score", "", false,
     [](TMDIChild &w) { MergeFileatEndClick(w); },
     rule::musicreadyadvanced, Tundokind::step},
    {"DeleteStaveitem", "Staves1", 6030, "", "Delete this stave", "", false,
     [](TMDIChild &w) { deletestavecommand(w); },
     rule::musicmode, Tundokind::step},
    {"Sortstaveitem", "Tools1", 9175, "", "&Sort stave", "", false,
     [](TMDIChild &w) { sortstavecommand(w); },
     rule::musicadvanced, Tundokind::step},
    {"acDelstave", "", 0, "", "Delete this stave", "", false,
     [](TMDIChild &w) { deletestavecommand(w); },
     rule::morestaves, Tundokind::step},
};

} // namespace

// Both delete rows lead to deletestavecommand under different enabling rules; the span refers to
// the static table.
std::span<const Tcommandrow> scorecommandrows() { return scorerows; }

} // namespace sv
