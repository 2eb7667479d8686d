/*
 * Runs the commands that change the page geometry of a whole score and settles what a new usable
 * width does to its staves. The page layout command edits the set-up and the stave scale, turns
 * them into a width and passes the old and new widths to settlelayoutwidth, which asks the user,
 * alters or reflows the staves and repaginates. A change of stave size takes a similar route
 * through applystavesize. Commands that record a Tedit open it before they touch the score and
 * commit it only after repagination, so the moved systems belong to the same step. The table at
 * the end ties the functions to their menu rows.
 */
#include "window/commands_page.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "window/headfoot.h"
#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"

#include "dialogs/cutoffwhere.h"
#include "dialogs/layoutchange.h"
#include "dialogs/pagenumform.h"
#include "dialogs/vertjust.h"
#include "layout/compression.h"
#include "layout/pagination.h"
#include "layout/reflowlib.h"
#include "layout/systemops.h"
#include "layout/undorestore.h"
#include "model/compact.h"
#include "model/undo.h"
#include "operations/staveservices.h"
#include "print/ui/pagelayoutdialog.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"
#include "services/ui/radiogroup.h"

#include <QAction>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sv {

std::function<bool(Tpagesetup &)> pagelayouteditor;
std::function<int(int32_t, int32_t, int32_t)> layoutchangechooser;
std::function<int()> cutoffchooser;

namespace {

// The gutter comes off once, on top of both side margins: a width of 210 with margins of 15 and 15
// and a gutter of 5 leaves 175.
double printwidth(const Tpagesetup &p)
{
    return p.width - p.leftm - p.rightm - p.gutm;
}

// The Layout Change dialog: 0 abandon, 1 the layout changes with the stave
// widths as they are, 2 the staves change width, 3 they change width with
// the objects spread, 4 the music is reflowed.
int layoutchange(TMDIChild &w, int32_t oldwidth, int32_t need, int32_t newwidth)
{
    // A chooser's number goes back unchecked, so both callers refuse anything outside 1 to 4
    // themselves.
    if (layoutchangechooser) return layoutchangechooser(oldwidth, need, newwidth);
    TLayoutchange dialog(&w);
    dialog.showlayoutchange(oldwidth, need, newwidth);
    dialog.setchosenaction(0);
    if (w.showdialog(dialog) != mrok) return 0;
    return dialog.chosenaction();
}

int cutoffchoice(TMDIChild &w)
{
    Tscore &score = w.score();
    if (cutoffchooser) return cutoffchooser();
    TCutoffWhere dialog(anystavehasobjects(score, 1, score.stavecount), &w);
    dialog.setcutchoice(0);
    // Whatever closed the dialog, the choice shown stands.
    w.showdialog(dialog);
    // A negative choice becomes 0, which leaves the staves as long as they are.
    return std::max(0, dialog.cutchoice());
}

// The Page Layout dialog over the score's set-up and stave size; true when
// OK changed either. The stave size goes straight into stavescale.
bool editpagelayout(TMDIChild &w, Tpagesetup &setup)
{
    Tscore &score = w.score();
    TPageLayout2 dialog(&w);
    std::string name = w.document().path;
    // Keeps only what follows the last slash, so "a/b/song" gives "song"; a path without a slash
    // stays whole.
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    dialog.setWindowTitle(QString::fromStdString("Layout setup for " + name));
    dialog.score = &score;
    dialog.setscoreloaded(true);
    dialog.setunits(unitsoption);
    dialog.setpagelayout(setup);
    dialog.setstavesize(score.stavescale);
    dialog.scorepicture = [&w] { return w.pageimage.image(); };
    dialog.editcursor = [&w](bool show) { w.showeditcursor(show, false); };
    if (w.showdialog(dialog) != mrok) return false;
    // The comparison has to come before the two assignments below, after which old and new values
    // would be the same.
    const bool changed = pagelayoutchanged(setup, dialog.pagelayout(), score.stavescale, dialog.stavesize());
    setup = dialog.pagelayout();
    score.stavescale = dialog.stavesize();
    // The unit is remembered on every OK, even when neither the layout nor the stave size changed.
    unitsoption = uint8_t(dialog.units());
    return changed;
}

// Works in two passes: matching objects are first marked oknothing, which keeps the indexes steady
// during the loop, and one compactstave call then follows if anything was marked.
void deletestavezerotexts(Tscore &score, const Tsession &session, uint8_t kind)
{
    Tstaverecord *r = score.staves[0].get();
    if (!r) return;
    bool any = false;
    for (int k = 1; k <= lastobject(*r); ++k)
        if (r->objects[k].typ == kind) {
            r->objects[k].typ = oknothing;
            any = true;
        }
    if (any) compactstave(score, session, 0, true);
}

} // namespace

int32_t usablepagewidth(const Tpagesetup &setup, double scale)
{
    // The width grows as the scale shrinks, because smaller staves leave room for more music. A
    // print width of 100 gives 3200 at scale 1 and 6400 at scale 0.5, so the scale must not be 0.
    return roundmeasure(32.0 / scale * printwidth(setup));
}

double maxfittingscale(Tscore &score)
{
    // Solves the usablepagewidth formula for the scale. With a print width of 100, a rightmost
    // object at 4000 gives 3200 / 4000 = 0.8, while one at 2000 would give 1.6 and is held to 1.
    // With need at 0 or below, the early return also avoids the division.
    const int32_t need = maxobjectrightx(score);
    if (need <= 0) return 1.0;
    return std::min(1.0, 32.0 * printwidth(score.pagesetup) / need);
}

namespace {

// As applylayoutwidth; the repagination joins the caller's edit. False when
// the user abandoned the change and the old set-up is back.
bool settlelayoutwidth(TMDIChild &w, int32_t newwidth, int32_t oldwidth, const Tpagesetup &oldsetup, bool redraw)
{
    Tscore &score = w.score();
    if (newwidth != oldwidth) {
        // Two measures are needed because a stave's end and its last object are separate: need is
        // the rightmost object, longest the farthest stave end.
        const int32_t need = maxobjectrightx(score);
        int32_t longest = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s) longest = std::max<int32_t>(longest, score.staves[s]->maxx);
        if (newwidth < oldwidth && newwidth >= longest + 5) {
            // Every stave still ends inside the new width.
        } else if (need < newwidth - 5 && newwidth - 5 < oldwidth) {
            const int choice = cutoffchoice(w);
            // The objects fit here, but a stave may end too far right. With need 1500 and a new
            // width of 1800, choice 1 ends the staves at 1795 and any other choice but 0 ends them
            // at 1500. Every stave gets the same end, including those that were shorter.
            for (uint16_t s = 1; s <= score.stavecount && choice != 0; ++s)
                score.staves[s]->maxx = int16_t(choice == 1 ? newwidth - 5 : need);
        } else {
            // This only warns; the user still picks the action in the dialog that follows.
            if (newwidth - 5 < need)
                showmessagebox("Folder change", loadstr(msgmarginreflow), mtwarning, mbok);
            const int choice = layoutchange(w, oldwidth, need, newwidth);
            if (choice <= 0 || choice > 4) {
                // Only the set-up is put back here. The stave scale is the caller's to restore, as
                // acPageLayoutExecute does when it gets false.
                score.pagesetup = oldsetup;
                return false;
            }
            // The staves change by the difference in width, so a narrower page passes a negative
            // amount. Choice 1 reaches none of these branches and leaves the staves alone.
            if (choice == 2 || choice == 3) changestavewidths(score, newwidth - oldwidth, choice == 3);
            // A reflow result of -1 is handled just like an abandoned dialog.
            if (choice == 4 && reflowscore(w.document(), w.session(), score.stavescale, newwidth - 5) == -1) {
                score.pagesetup = oldsetup;
                return false;
            }
        }
    }
    // These steps also run when the width is unchanged, since the set-up can differ in other ways
    // that move the page breaks.
    w.gotopage(1, false);
    if (!w.setuppageimage()) {
        showmessagebox("Page size change", loadstr(msgbitmapfailed), mterror, mbok);
        return true;
    }
    w.setplatesize();
    repaginate(w.document(), w.session(), pageimageheight(score));
    if (redraw) w.drawall(1);
    return true;
}

} // namespace

void applylayoutwidth(TMDIChild &w, int32_t newwidth, int32_t oldwidth, const Tpagesetup &oldsetup, bool redraw)
{
    // The result can be dropped because after an abandon oldsetup is already back in the score.
    settlelayoutwidth(w, newwidth, oldwidth, oldsetup, redraw);
}

void applystavesize(TMDIChild &w, bool redraw, double oldscale, double newscale, double limit)
{
    Tscore &score = w.score();
    // Taking 0.001 off the scale makes limitwidth a little wider than the rightmost object needs,
    // so an exact fit counts as too tight.
    if (limit == 0) limit = maxfittingscale(score) - 0.001;
    const int32_t oldwidth = usablepagewidth(score.pagesetup, oldscale);
    const int32_t newwidth = usablepagewidth(score.pagesetup, newscale);
    const int32_t limitwidth = usablepagewidth(score.pagesetup, limit);
    const std::string heading = capitalisefirst(termstave()) + " size change";
    // A difference of two units or less counts as the same size, and nothing is changed.
    if (std::abs(oldwidth - newwidth) <= 2) {
        showmessagebox(heading, loadstr(msgsamestavesize), mtinformation, mbok);
        return;
    }
    // Widths run opposite to scales: limitwidth above newwidth means that the new scale is larger
    // than the limit allows.
    if (limitwidth > newwidth) showmessagebox(heading, loadstr(msgstavesizereflow), mtwarning, mbok);
    const int choice = layoutchange(w, oldwidth, limitwidth, newwidth);
    // No edit is open yet, so leaving here has nothing to take back.
    if (choice <= 0 || choice > 4) return;
    // The scale and the staves as one step, taken back whole when it fails.
    Tedit edit(w.document(), 0, 0, uowholescore);
    if (choice == 2 || choice == 3) changestavewidths(score, newwidth - oldwidth, choice == 3);
    setstavescale(score, newscale);
    // The score already carries the new scale at this point, so the reflow is handed the old one
    // separately.
    if (choice == 4 && reflowscore(w.document(), w.session(), oldscale, newwidth - 5) == -1) {
        edit.abandon();
        w.drawall(uint16_t(w.shownpage));
        return;
    }
    if (!w.setuppageimage()) {
        edit.abandon();
        // The old scale is set again after the abandon and before setplatesize, so that the plate
        // is sized with the old scale in force.
        setstavescale(score, oldscale);
        w.setplatesize();
        showmessagebox("Error", loadstr(msgstavetoosmall) + "\n\n" + loadstr(msgresettoold), mterror, mbok);
    } else {
        w.setplatesize();
        repaginatewindow(w.document(), w.session());
        // The commit asks for no drawing because gotopage below ends both outcomes and follows the
        // caller's redraw flag.
        edit.commit(Tedit::redrawnone);
    }
    w.gotopage(1, redraw);
}

void acPageLayoutExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    // The editor writes straight into score.pagesetup and stavescale, so the old set-up, scale and
    // width must all be taken before it runs.
    const Tpagesetup old = score.pagesetup;
    const double oldscale = score.stavescale;
    const int32_t oldwidth = usablepagewidth(old, score.stavescale);
    // One step holds the page set-up, the stave scale, the headers and
    // footers of stave 0 and the whole stave table: a reflow for the new
    // width changes how many staves there are, which only a whole-score
    // record gives back.
    Tedit edit(w.document(), 0);
    Tedit staves(w.document(), 0, 0, uowholescore);
    if (!(pagelayouteditor ? pagelayouteditor(score.pagesetup) : editpagelayout(w, score.pagesetup))) {
        score.pagesetup = old;
        score.stavescale = oldscale;
        return;
    }
    // The Page Layout dialog path stored the scale directly in the field; this passes the same
    // value through setstavescale before the width is worked out.
    setstavescale(score, score.stavescale);
    // Abandoning keeps the stave size too, as the choice says.
    if (!settlelayoutwidth(w, usablepagewidth(score.pagesetup, score.stavescale), oldwidth, old, false)) {
        setstavescale(score, oldscale);
        return;
    }
    if (std::memcmp(&score.pagesetup, &old, sizeof old) == 0 && score.stavescale == oldscale) return;
    staves.commit(Tedit::redrawpage);
    // A header or footer margin of 0 removes the matching texts from stave 0. Setting a margin
    // again later does not bring them back. The edit opened on stave 0 is still uncommitted here
    // and takes in the removal.
    if (score.pagesetup.headm == 0) deletestavezerotexts(score, w.session(), okheadertext);
    if (score.pagesetup.footm == 0) deletestavezerotexts(score, w.session(), okfootertext);
    edit.commit(Tedit::redrawpage);
}

void acPageNumExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    // The page total is raised to at least 1, so the dialog never gets a count of 0.
    TFormPageNum dialog(int(w.shownpage), int(std::max<uint16_t>(1, score.scorepagecount)), &w);
    const Tscoreoptions &o = score.scoreoptions;
    dialog.setnumberingon(o.withpn);
    dialog.setpnposition(o.pnpos);
    dialog.setfirstpagenumber(o.startpage);
    dialog.setonfirstpage(o.pnpg1);
    dialog.setalternatelocation(o.pnalt);
    dialog.setnumberstyle(o.pnstyle);
    dialog.setfontstyle(o.pnfstyle);
    if (w.showdialog(dialog) != mrok) return;
    // The score options are not in the undo journal: no step is taken.
    const uint16_t oldstart = o.startpage;
    // The reference o names these same options and shows each new value at once, which is why
    // oldstart had to be copied first.
    score.scoreoptions.withpn = dialog.numberingon();
    score.scoreoptions.pnpos = uint8_t(dialog.pnposition());
    score.scoreoptions.startpage = uint16_t(dialog.firstpagenumber());
    score.scoreoptions.pnpg1 = dialog.onfirstpage();
    score.scoreoptions.pnalt = dialog.alternatelocation();
    score.scoreoptions.pnstyle = uint8_t(dialog.numberstyle());
    score.scoreoptions.pnfstyle = uint8_t(dialog.fontstyle());
    // A picked tab is found by its caption, the page's number.
    if (score.scoreoptions.startpage != oldstart && w.shownpage > 0) uihooks().rebuildpagetabs(score.scorepagecount);
    w.changedwithoutundo();
    w.drawall(uint16_t(w.shownpage));
}

void AdjustStaveverticalspacing1Click(TMDIChild &w)
{
    TVertJust dialog(&w);
    // This dialog confirms with mryes where the others here use mrok; any other result leaves the
    // staves alone.
    if (w.showdialog(dialog) != mryes) return;
    respacestaves(w.document(), uint16_t(w.shownpage), dialog.rgSpacetype->itemindex() == 0);
}

void miPageBreakAfterClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    // A page break is a change of the score like any other: it can be undone
    // and it is saved.
    Tedit edit(w.document(), 1, score.stavecount, uoeverystave);
    Tstaverecord &r = *score.staves[session.currentstave];
    // The command is a toggle, and the menu item's check mark is set from the new state rather
    // than flipped on its own.
    r.pagebreak = !r.pagebreak;
    if (QAction *item = w.action(QStringLiteral("miPageBreakAfter"))) item->setChecked(r.pagebreak);
    // Flattening and repagination both happen before the commit. The edit spans all staves because
    // one break can shift later systems to other pages.
    flattenpages(score);
    repaginatewindow(w.document(), session);
    edit.commit(Tedit::redrawnone);
    // The page number is read again after repagination, since the stave may have moved to another
    // page.
    w.drawall(uint16_t(score.staves[session.currentstave]->pagen));
}

void miStrongRepaginateClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tedit edit(w.document(), 1, score.stavecount, uoeverystave);
    // A result of 0 returns before the commit, so the current stave and the page shown stay as
    // they were.
    if (strongrepaginate(w.document(), 0, Tedit::unrecorded) == 0) return;
    w.session().currentstave = 1;
    edit.commit(Tedit::redrawnone);
    // Page 1 shown and counted before the drawing writes the status line.
    updatepagecount(score, w.session());
    w.drawall(1);
}

namespace {

// Two pairs of rows share a handler: Page layout and Stave size both open the one dialog that
// edits both, and the two header and footer rows both run acHeadFootExecute. Page numbering is
// marked nostep because its handler records no undo step.
const Tcommandrow pagerows[] = {
    {"Repaginateitem", "Page1", 8010, "", "Re&paginate", "Shift+F5", false,
     [](TMDIChild &w) { w.RepaginateitemClick(); },
     rule::musicready, Tundokind::nostep},
    {"PageLayoutitem", "Page1", 8020, "", "Page &layout...", "", false,
     [](TMDIChild &w) { acPageLayoutExecute(w); },
     rule::musicready, Tundokind::step},
    {"Stavesizeitem", "Page1", 8030, "", "Stave &size...", "", false,
     [](TMDIChild &w) { acPageLayoutExecute(w); },
     rule::musicready, Tundokind::step},
    {"DefineHeadersFooters", "Page1", 8040, "", "&Headers and footers", "", false,
     [](TMDIChild &w) { acHeadFootExecute(w); },
     rule::musicready},
    {"acPageNum", "Page1", 8050, "", "Page &numbers...", "Ctrl+F2", false,
     [](TMDIChild &w) { acPageNumExecute(w); },
     nullptr, Tundokind::nostep},
    {"AdjustStaveverticalspacing1", "Page1", 8070, "", "&Adjust vertical stave spacing", "", false,
     [](TMDIChild &w) { AdjustStaveverticalspacing1Click(w); },
     nullptr, Tundokind::step},
    {"miStrongRepaginate", "Page1", 8080, "", "Strong repaginate", "Ctrl+F5", false,
     [](TMDIChild &w) { miStrongRepaginateClick(w); },
     nullptr, Tundokind::step},
    {"miPageBreakAfter", "pumstave", 8090, "", "Page break after", "", true,
     [](TMDIChild &w) { miPageBreakAfterClick(w); },
     nullptr, Tundokind::step},
    {"acHeadFoot", "", 0, "", "&Header/Footer", "Alt+F3", true,
     [](TMDIChild &w) { acHeadFootExecute(w); },
     rule::textcommands},
};

} // namespace

// The span refers to a static array, so callers may keep it for the life of the program.
std::span<const Tcommandrow> pagecommandrows() { return pagerows; }

} // namespace sv
