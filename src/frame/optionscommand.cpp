// The Options command: copy in, show, copy back on OK and apply.
#include "frame/optionscommand.h"

#include "dialogs/optionsdialog.h"
#include "dialogs/symbolform.h"
#include "documents/openscore.h"
#include "frame/framecommands.h"
#include "frame/mainform.h"
#include "services/messages.h"
#include "services/programsettings.h"
#include "frame/tutorial.h"
#include "layout/barnumbers.h"
#include "print/bitmapoutput.h"
#include "model/common.h"
#include "model/toolstate.h"
#include "operations/scoreservices.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/ui/dialogkit.h"
#include "window/commands_page.h"
#include "window/commands_info.h"
#include "window/commands_view.h"
#include <QMenu>
#include <QToolBar>
#include "window/mdichild.h"

#include <QAction>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

#include <array>

namespace sv {

// While this is empty, acOptionsExecute runs the dialog's own exec. A function put here must
// return 1 for its answers to be applied.
std::function<int(TOptionForm2 &)> optionsdialogrunner;

TOptionForm2 &optionform(TMainForm &form)
{
    // The frame owns the dialog as its parent. The QPointer turns null if the dialog is destroyed,
    // so the next call makes a new one instead of using a dead pointer.
    static QPointer<TOptionForm2> dialog;
    // Each callback is installed only while its slot is empty, so one assigned earlier is kept.
    if (!optionsdialogs.scoreinformation)
        optionsdialogs.scoreinformation = [&form](int page) {
            // The window is looked up when the callback runs, not when it is installed, because
            // the open score may have changed by then.
            if (TMDIChild *child = form.scorechild()) showscoreinformation(*child, page);
        };
    // The instruments are named and grouped as the score shown names them.
    if (!optionsdialogs.instrument)
        optionsdialogs.instrument = [&form](uint8_t &instrument, std::string &name) {
            return choosesound(form.shownscore(), form.shownsession().currentstave, instrument, name);
        };
    if (!dialog) dialog = new TOptionForm2(&form);
    return *dialog;
}

namespace {

// Symbols drawn at the old default size may follow it to the new one;
// true when some did.
bool askresizesymbols(Tscore &score, int oldsize, int newsize)
{
    std::bitset<256> palette;
    for (uint8_t n : paletteorder()) palette.set(n);
    // An empty score, or one with no palette symbols, returns before the question is put, so the
    // user is asked only when there is something to resize.
    if (score.stavecount < 1 || countpalettesymbols(score, 1, score.stavecount, palette) == 0) return false;
    char text[512];
    // The loaded message must hold four integer conversions, filled in the order new, old, old,
    // new. A longer text is cut to fit the buffer.
    std::snprintf(text, sizeof text, loadstr(msgsymbolsize).c_str(), newsize, oldsize, oldsize, newsize);
    if (showmessagebox("Change to default symbol size", text, mtconfirmation, mbyes | mbno) != mryes) return false;
    // The dialog's sizes are 100 plus the stored offset, so going from 100 to 120 rescales from
    // offset 0 to 20. A result of 0 symbols returns false and asks for no redraw.
    return rescalepalettesymbols(score, 1, score.stavecount, palette, int16_t(oldsize - 100),
                                 int16_t(newsize - 100)) > 0;
}

// The order is shared with redrawingslot and with the dialog's colours array, which are matched by
// index alone. A colour added or moved here must be added or moved there too.
std::array<uint32_t *, 12> colourslots()
{
    return {&papercolour,   &putativecolour,  &invisiblecolour, &editcolour,     &selectingcolour, &universalcolour,
            &replicatecolour, &transposecolour, &immobilecolour, &modnotecolour, &warningcolour,   &cursorcolour};
}

// Paper, Invisible, Universal, Transpose, Immobile, Modnote and Cursor show
// on the page; the others only while editing.
constexpr std::array<bool, 12> redrawingslot = {true,  false, true, false, false, true,
                                                false, true,  true, true,  false, true};

// The form shows the settings and the open score's options as they stand.
void filloptionsform(const Tscore &score, TOptionForm2 &d, const TMainForm &form, TMDIChild *child)
{
    d.setperclike(perclike);
    d.setprintername(defaultprinter);
    d.setscorepagevisible(child != nullptr);
    d.setuserlevel(userlevel);
    d.setscrollbars(showscrollbars);
    if (child) child->setscrollbars(showscrollbars, false);
    d.setscrollspeed(scrollspeed);
    d.sethardspace(hardspace);
    d.setrulers(showruler);
    d.setallowabc(abcoption);
    d.setcursorshape(cursortype);
    d.setcursorthickness(cursorthickness);
    d.setwithouttemplates(!usetemplates);
    d.setkeepbackups(keepbackups);
    d.setallclefs(cclefoption);
    d.setalldots(threedot);
    d.setlinewidth(linewidth);
    d.setcurvewidth(curvedepth);
    d.setbritish(language == 0);
    d.setpulse(score.scoreoptions.pulse);
    d.setsemibreverest(score.scoreoptions.fullbarrest);
    d.setgraphicsformat2(usedib);
    d.setprinterresets(printerresets);
    d.setprintmethod2(printalgo2);
    d.setspacing(score.scoreoptions.spacing);
    d.setinches(unitsoption == 0);
    d.readonlyfolder = form.readonlyfolder;
    d.setautobackup(autobackup);
    d.setbackupinterval(backupinterval);
    d.setwithnaturals(score.naturalsinkeychange);
    d.setobjectsunlocked(lockoption);
    d.setshowinvisible(screeninfo != 0);
    d.setblockoutline(outlineblock);
    d.setthinstavelines(thinstavelines);
    d.setfeedbackvolume(feedbackpatch);
    d.setplaybackvolume(playbackdevice);
    d.setpercussionvolume(percfeedback);
    d.setaudiofeedback(feedbacklevel != 0);
    d.setmidikeyboard(midikeyboard);
    d.setallowhold(allowhold);
    // The dialog gets copies of the page set-up and stave sizes, so cancelling leaves the score's
    // own values as they were.
    d.pagesetupcopy = score.pagesetup;
    d.defaultstavesizecopy = defaultstavesize;
    if (child) {
        d.stavesizecopy = score.stavescale;
        d.setfirstbarnumber(firstbarnumber(score));
    }
    d.setfirstpagenumber(score.scoreoptions.startpage);
    d.setstartpicture(startpicture);
    d.setghbmusic(score.scoreoptions.spin);
    d.setquartertones(score.scoreoptions.quartertones);
}

} // namespace

// Fills the dialog, runs it and, on a result of 1, copies the answers back. Old values are
// compared before they are overwritten, and redraw and layoutchanged gather what must be
// refreshed, so the page is redrawn once at the end.
void acOptionsExecute(TMainForm &form, int page)
{
    TOptionForm2 &d = optionform(form);
    TMDIChild *child = form.scorechild();
    // Without a score window the options still go to the open score.
    Tscore &score = form.shownscore();
    // Kept because language is overwritten below, and the tutorial is loaded again only if it
    // really changed.
    const uint8_t oldlanguage = language;
    bool redraw = false, layoutchanged = false;

    filloptionsform(score, d, form, child);
    const auto slots = colourslots();
    for (size_t i = 0; i < 12; ++i) d.colours[i] = *slots[i];
    d.setschemecolour(formcolour);
    d.setrandomscheme(randomcolour);
    // Symbol sizes are stored as an offset from 100, so a stored 20 is shown as 120. With a score
    // window the score's own size is edited, otherwise the program's default.
    d.setsymbolsize(child ? score.scoreoptions.defss + 100 : symbolsize + 100);
    d.pagecontrol1->setCurrentIndex(page);

    const int result = optionsdialogrunner ? optionsdialogrunner(d) : d.exec();
    if (result != 1) return;

    // This comparison has to come before the copying loop below, after which the old and new
    // colours would be equal.
    for (size_t i = 0; i < 12; ++i)
        if (redrawingslot[i] && d.colours[i] != *slots[i]) redraw = true;
    for (size_t i = 0; i < 12; ++i) *slots[i] = d.colours[i];
    if (d.cursorthickness() != cursorthickness) redraw = true;
    cursorthickness = d.cursorthickness();
    // The tint is worked out again only for a new colour, so the test must precede the assignment
    // to formcolour.
    if (d.schemecolour() != formcolour) dialogbackground = tinteddialogbackground(d.schemecolour());
    formcolour = d.schemecolour();
    mainformcolour = formcolour;
    randomcolour = d.randomscheme();
    midikeyboard = d.midikeyboard();
    setuserlevelcommand(uint8_t(d.userlevel()), child);
    showscrollbars = d.scrollbars();
    scrollspeed = d.scrollspeed();
    showruler = d.rulers();
    if (child && child->showruler != showruler) child->showrulers(showruler, true);
    // The edit cursor is switched off under the old shape and on again under the new one, so
    // cursortype may change only between these two calls.
    if (child) child->showeditcursor(false, false);
    cursortype = uint8_t(d.cursorshape());
    if (child) child->showeditcursor(true, false);
    keepbackups = d.keepbackups();
    cclefoption = d.allclefs();
    threedot = d.alldots();
    linewidth = uint8_t(d.linewidth());
    curvedepth = uint8_t(d.curvewidth());
    language = d.british() ? 0 : 1;
    perclike = uint8_t(d.perclike());
    feedbackpatch = d.feedbackvolume();
    playbackdevice = d.playbackvolume();
    percfeedback = d.percussionvolume();
    if (d.audiofeedback()) feedbacklevel = 1;

    // Computed from the same source as the value put into the dialog, so an untouched field
    // compares equal and no question is asked.
    const int oldsize = child ? score.scoreoptions.defss + 100 : symbolsize + 100;
    const int newsize = d.symbolsize();
    if (newsize != oldsize) {
        if (child) {
            // The symbols are offered for resizing before defss takes the new size. Answering no
            // keeps the existing symbols but still changes the default.
            if (askresizesymbols(score, oldsize, newsize)) redraw = true;
            score.scoreoptions.defss = newsize - 100;
        } else {
            symbolsize = newsize - 100;
        }
    }
    score.scoreoptions.pulse = uint8_t(d.pulse());
    score.scoreoptions.spacing = uint8_t(d.spacing());
    score.scoreoptions.fullbarrest = uint8_t(d.semibreverest());
    score.scoreoptions.quartertones = d.quartertones();
    score.scoreoptions.spin = uint8_t(d.ghbmusic());
    // notspin is derived from spin: it is false for the value 1 and true for the others, so the
    // two must be set together.
    score.scoreoptions.notspin = d.ghbmusic() != 1;
    abcoption = d.allowabc();
    if (child)
        if (QAction *a = child->action(QStringLiteral("acExportABC"))) a->setVisible(abcoption);
    thinstavelines = d.thinstavelines();
    printerresets = d.printerresets();
    const bool olddib = usedib;
    usedib = d.graphicsformat2();
    if (usedib != olddib) showmessagebox(loadstr(msgnewsetting), loadstr(msgtroubleshootingchanged), mtwarning, mbok);
    printalgo2 = d.printmethod2();
    hardspace = d.hardspace();
    autobackup = d.autobackup();
    backupinterval = d.backupinterval();
    score.naturalsinkeychange = d.withnaturals();
    usetemplates = !d.withouttemplates();
    lockoption = d.objectsunlocked();
    // The tick box stands for all eight bits at once: ticked stores 255, cleared stores 0.
    screeninfo = d.showinvisible() ? 255 : 0;
    outlineblock = d.blockoutline();
    unitsoption = d.inches() ? 0 : 1;
    defaultstavesize = d.defaultstavesizecopy;
    // The first bar number is kept on stave 1, so that stave must exist. A change moves the
    // numbers that follow, hence both flags.
    if (child && isstave(score, 1) && d.firstbarnumber() != firstbarnumber(score)) {
        score.staves[1]->sbarn = uint16_t(d.firstbarnumber());
        layoutchanged = redraw = true;
    }
    // Without a score window there is no page to redraw or renumber.
    if (!child) redraw = layoutchanged = false;
    defaultprinter = d.printername().substr(0, 50);
    startpicture = d.startpicture();
    if (d.firstpagenumber() != score.scoreoptions.startpage) {
        score.scoreoptions.startpage = uint16_t(d.firstpagenumber());
        // The number of tabs stays the same; only their labels move to the new first page number.
        form.rebuildpagetabs(form.pgControl->count());
    }
    if (child) setghbmusic(*child, d.ghbmusic() == 1);
    // With exactly one MIDI input there is nothing to choose, so device 0 is taken. The lister is
    // tested first because calling an empty function object would throw.
    if (d.midikeyboard() && midiinputlister.count && midiinputlister.count() == 1) midiinputdevice = 0;
    // Comes after autobackup and backupinterval have their new values, so that the timer is armed
    // with those.
    if (child) child->armbackuptimer();
    allowhold = d.allowhold();

    if (child) {
        child->setmodified(true);
        setghbmusic(*child, d.ghbmusic() == 1);
        midikeyboard = d.midikeyboard();
        if (QAction *a = child->action(QStringLiteral("acMidiIn"))) {
            a->setEnabled(midikeyboard);
            a->setVisible(midikeyboard);
        }
    }
    if (child && d.pagelayoutchanged) {
        // The old set-up and width are taken before pagesetup is overwritten, since
        // applylayoutwidth needs both the old and the new measure.
        const Tpagesetup old = score.pagesetup;
        const int32_t oldwidth = usablepagewidth(old, score.stavescale);
        score.pagesetup = d.pagesetupcopy;
        applylayoutwidth(*child, usablepagewidth(score.pagesetup, score.stavescale), oldwidth, old, redraw);
        // An unchanged size would only be reported as unchanged.
        if (d.stavesizecopy != score.stavescale) applystavesize(*child, redraw, score.stavescale, d.stavesizecopy, 0);
    }
    if (language != oldlanguage) form.tutorialpanel().loadtutorial(language == 1);
    // Bar numbers are refreshed before the drawing below, so that the page shows the new ones.
    if (layoutchanged && child) refreshbarnumbers(score, child->session());
    if (redraw && child) child->drawall(uint16_t(child->shownpage));
}

void addoptionsandtutorialmenus(TMainForm &form)
{
    // Their items are the frame's rows; the tool bar shows Configure too.
    if (QAction *configure = frameitem(form, "moOptions2")) form.ToolBar1->insertAction(form.acExit, configure);
    form.ToolBar1->insertSeparator(form.acExit);
    form.tutorialpanel().Tutorial = frameitem(form, "Tutorial");
}

} // namespace sv
