// Filling a new window a moment after it exists: a new score, the staves
// the system wizard built, or a document or template read from disk; then
// the page set-up, layout and the first page drawn. Also the plate size and
// the window's modal-dialog launcher.
#include "services/messages.h"
#include "window/mdichild.h"

#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/savescore.h"
#include "layout/drawprep.h"
#include "documents/templates.h"
#include "interchange/abcimport.h"
#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/macrocommands.h"
#include "layout/pagination.h"
#include "layout/partcopies.h"
#include "layout/stavehelpers.h"
#include "layout/systemops.h"
#include "model/common.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/notevalues.h"
#include "model/toolstate.h"
#include "operations/scoreservices.h"
#include "platform/files.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/ui/dialogkit.h"
#include "services/uihooks.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <cmath>

namespace sv {

std::function<int(QDialog &)> TMDIChild::dialogrunner;

namespace {

void newscoreoptions(Tscore &score)
{
    resetscoreoptions(score.scoreoptions);
    score.scoreoptions.proximity = 5;
    score.scoreoptions.startpage = 1;
    score.scoreoptions.playgracenotes = false;
    score.scoreoptions.scorefont = barnumberfont;
}

} // namespace

void TMDIChild::activatetimerTimer()
{
    if (!loadscore()) close();
    activatetimer->stop();
}

bool TMDIChild::newscorewithstaves(bool keepstaves)
{
    newscoredefaults(score());
    if (!setuppageimage()) {
        close();
        return false;
    }
    setplatesize();
    newscorestaves(document(), session(), keepstaves);
    shownpage = 1;
    return score().stavecount > 0;
}

bool TMDIChild::loadscore()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    if (scoreloaded) return true;
    scoreloaded = true;
    // What was queued for this score is played on it or dropped with it.
    struct Dropqueued {
        ~Dropqueued() { macrolist.clear(); }
    } dropqueued;
    createstavezero(sc);
    session.editmode = emnothing;
    if (wizardscore) isnewscore = false;
    const bool newscore = isnewscore;

    bool success = false;
    double fontscale = 1.0;
    uint8_t highestfont = 0;
    if (newscore) {
        success = newscorewithstaves(false);
        session.editmode = emmusic;
        newscoreoptions(sc);
        uihooks().enablemenus();
    } else {
        if (wizardscore) {
            session.editmode = emmusic;
            newscoreoptions(sc);
            uihooks().enablemenus();
            success = newscorewithstaves(true);
        } else {
            Tscoreopening opening;
            if (templatechoice >= 0 && size_t(templatechoice) < templatelist.size())
                opening =
                    readscorefile(document(), session, templatepath(templatelist[size_t(templatechoice)]), true);
            else if (templatechoice < 0)
                opening = readscorefile(document(), session, openeddocumentpath, false);
            // Work files that killed saves of this score left beside it.
            if (templatechoice < 0 && opening.ok) platform::removestaleworkfiles(openeddocumentpath);
            success = opening.ok;
            // An untitled tune's converted file is named "NO NAME" and is gone
            // once read: the score has no name of its own, so Save asks for one.
            if (opening.ok && opening.imported && isuntitledabcfile(openeddocumentpath)) {
                document().path = "NoName";
                setWindowTitle(QStringLiteral("NoName"));
            }
            fontscale = opening.ratio;
            highestfont = opening.fontcount;
        }
        if (debugoption('*')) showinfomessage("Score opened : " + openeddocumentpath);
        if (success) {
            writebacklayout(sc, session);
            MainImage->move(MainImage->x(), 0);
            setcurrentstave(1, true);
            session.editmode = emmusic;
            uihooks().enablemenus();
        } else if (templatechoice >= 0) {
            showmessagebox("Template error", "Error on reading template. Loading without template.", mterror, mbok);
            success = newscorewithstaves(false);
            uihooks().enablemenus();
        }
    }
    if (!success || sc.stavecount == 0) {
        checkscorefonts(sc);
        return false;
    }

    const int unnamed = nameunnamedstaves(sc, 1, sc.stavecount);
    if (templatechoice >= 0 && unnamed > 0) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Upgrading from previous format file: %d stave%s were found unnamed and were given default names.",
                      unnamed, unnamed == 1 ? "" : "s");
        showmessagebox("Conversion warning", text, mtinformation, mbok);
    }
    cursory = sc.staves[1]->sy;
    // At the clef a note typed at once would stand under it.
    session.cursorx = typingstartx(sc, 1);
    shiftstate = 0;
    for (uint16_t s = 1; s <= sc.stavecount; ++s) sc.staves[s]->staveeditmode = 0;
    setdraglimits(sc, session, 1, 1);
    if (!setuppageimage()) return false;
    setplatesize();
    rendertobitmap = false;
    for (uint16_t s = 1; s <= sc.stavecount; ++s) computestaveextents(sc, *sc.staves[s]);

    session.tools.drawingenabled = false;
    if (!newscore && !debugoption('-')) repaginate(document(), session, pageimage.height());
    if (!newscore) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            deleteoffplate(sc, session);
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
    }
    session.tools.drawingenabled = true;
    shownpage = 1;
    uihooks().showpage(1);

    if (fontscale != 1.0 && hastextobjects(sc, 0, sc.stavecount)) {
        if (showmessagebox("Font size warning", loadstr(msgfontsizewarning), mtwarning, mbyes | mbno | mbhelp) == mryes)
            for (int f = 0; f <= highestfont; ++f)
                sc.scorefonts[size_t(f)].size = int32_t(roundeven(sc.scorefonts[size_t(f)].size * fontscale));
    }
    sc.scoreoptions.scorefont = sc.scorefonts[0];
    if (!newscore) refreshbarnumbers(sc, session);

    playmacrocommands(document(), session);
    const int32_t page = uihooks().currentpage();
    drawall(uint16_t(page > 0 ? page : 1));
    uihooks().showstatusline();
    uihooks().showpage(1);

    lastinsertedkind = 8;
    session.inserting = false;
    setnotelengthmenu(3);
    setstemdirection(3);
    session.editmode = emmusic;
    // The form shows its main tool bar from the start; setmode below only
    // recolours the left bar, the mode being Music already.
    showmodetoolbars(emmusic);
    setmode(emmusic);
    setmodified(loadasmodified);
    setshowhints(false);
    if (userlevel == 1) TimerNovice->start();
    else TimerNovice->stop();
    MainImage->show();
    // The insertion point is shown from the start, so the first key typed
    // has a place the user can see.
    showeditcursor(true, false);
    dragtoplimit = -INT32_MAX;
    dragbottomlimit = INT32_MAX;
    checkscorefonts(sc);
    watchscorefile();
    return true;
}

void TMDIChild::setplatesize()
{
    Tscore &sc = score();
    const double scale = sc.pixelsperinch;
    const Tpagesetup &p = sc.pagesetup;
    sc.scoreoptions.platewidth = int32_t(roundeven(scale * (p.width - p.leftm - p.rightm - p.gutm)));
    sc.scoreoptions.plateheight = int32_t(roundeven(scale * (p.height - p.topm - p.botm - p.footm - p.headm)));
}

int TMDIChild::showdialog(QDialog &dialog)
{
    applydialogcolours(&dialog);
    // Only the border's buttons change: a dialog that stays on top keeps it.
    const Qt::WindowFlags ontop = dialog.windowFlags() & Qt::WindowStaysOnTopHint;
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          ontop);
    return showresident(dialog);
}

int TMDIChild::showresident(QDialog &dialog)
{
    const int result = dialogrunner ? dialogrunner(dialog) : dialog.exec();
    dialogresult = result == QDialog::Rejected ? mrcancel : result;
    return dialogresult;
}

} // namespace sv
