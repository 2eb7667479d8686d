// The state the editing tests of the score window start from, a plain stave
// on page 1, and the window opened on that page in Music with editing on.
#pragma once

#include "../support/recordbuilders.h"
#include "layout/barnumbers.h"
#include "model/common.h"
#include "model/extents.h"
#include "model/noteentry.h"
#include "model/pointerstate.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/staves.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/session.h"
#include "window/keymap.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <memory>

namespace svtest {

// Every unit reset, then an empty score with undo open at the given level.
inline void reseteditstate(int level)
{
    sv::initpresets();
    sv::resetscore();
    sv::resetprogramstate();
    sv::thesession.editmode = sv::thesession.previouseditmode = sv::emnothing;
    sv::resetdrawstate();
    sv::resetscorewindowstate();
    sv::resetselection(sv::thesession);
    sv::resetpointerstate();
    sv::resettoolstate();
    sv::reseteditmarks();
    sv::resetnoteentry();
    sv::resetkeymap();
    sv::resetundo(sv::thedocument);
    sv::initscoreoptions(sv::thescore.scoreoptions);
    sv::createstavezero(sv::thescore);
    sv::setstavescale(sv::thescore, 0.25);
    sv::thescore.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    sv::userlevel = level;
    sv::thedocument.journal.levels = 20;
    sv::undoopen(sv::thedocument.journal);
    sv::createsuppressedmessages();
}

// A five-line stave at sy on page 1 from x 20 to 600, without a clef.
inline sv::Tstaverecord &pagestave(int sy, bool join = false)
{
    sv::Tstaverecord &r = *sv::appendstave(sv::thescore);
    r.sy = sy;
    r.lines = 5;
    r.minx = 20;
    r.maxx = 600;
    r.pagen = 1;
    r.join = join;
    return r;
}

// The window on page 1 in Music, the page drawn, editing allowed.
inline void openeditwindow(std::unique_ptr<sv::TMDIChild> &w)
{
    for (int s = 1; s <= sv::thescore.stavecount; ++s) sv::updatestave(sv::thescore, sv::thesession, uint16_t(s));
    sv::thescore.scorepagecount = 1;
    sv::refreshbarnumbers(sv::thescore, sv::thesession);
    w = std::make_unique<sv::TMDIChild>(QStringLiteral("a.svq"));
    if (w->activatetimer) w->activatetimer->stop();
    ASSERT_TRUE(w->setuppageimage());
    sv::thescore.scoreoptions.platewidth = w->pageimage.width();
    sv::thescore.scoreoptions.plateheight = w->pageimage.height();
    w->action(QStringLiteral("acToggleEdit"))->setChecked(true);
    w->shownpage = 1;
    sv::thesession.currentstave = 1;
    sv::thesession.cursorx = 200;
    w->setmode(sv::emmusic);
    w->drawall(1);
}

// The units the mode and navigation tests touch reset to an empty score at a
// quarter-inch stave scale.
inline void resetviewstate()
{
    sv::initpresets();
    sv::resetscore();
    sv::resetprogramstate();
    sv::thesession.editmode = sv::thesession.previouseditmode = sv::emnothing;
    sv::resetdrawstate();
    sv::resetscorewindowstate();
    sv::resettoolstate();
    sv::reseteditmarks();
    sv::initscoreoptions(sv::thescore.scoreoptions);
    sv::createstavezero(sv::thescore);
    sv::setstavescale(sv::thescore, 0.25);
}

// A stave at y on page p reaching 30 above and below its line.
inline sv::Tstaverecord &spanstave(int y, int page = 1)
{
    sv::Tstaverecord &r = plainstave(y, page);
    r.miny = r.sy - 30;
    r.maxy = r.sy + 30;
    return r;
}

// A stave at y on page p holding one crotchet, 30 above and below it, bound
// to the next one when join.
inline sv::Tstaverecord &crotchetstave(int y, int page, bool join)
{
    sv::Tstaverecord &r = spanstave(y, page);
    r.join = join;
    note(r, 150, 0, 3);
    return r;
}

} // namespace svtest
