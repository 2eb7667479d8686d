// The state the editing tests of the score window start from, a plain stave
// on page 1, and the window opened on that page in Music with editing on.
#pragma once

#include "../support/recordbuilders.h"
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "layout/barnumbers.h"
#include "layout/drawprep.h"
#include "model/common.h"
#include "model/document.h"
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
#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <memory>

namespace svtest {

// Every unit reset, then an empty score with undo open at the given level.
inline void reseteditstate(sv::Tdocument &doc, sv::Tsession &session, int level)
{
    sv::Tscore &score = doc.score;
    sv::initpresets();
    sv::resetscore(doc, session);
    sv::resetprogramstate();
    session.editmode = session.previouseditmode = sv::emnothing;
    sv::resetdrawstate();
    sv::resetscorewindowstate();
    sv::resetselection(session);
    sv::resetpointerstate(session);
    sv::resettoolstate(session);
    sv::resetnoteentry();
    sv::resetkeymap();
    sv::resetundo(doc);
    sv::initscoreoptions(score.scoreoptions);
    sv::createstavezero(score);
    sv::setstavescale(score, 0.25);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    sv::userlevel = level;
    doc.journal.levels = 20;
    sv::undoopen(doc.journal);
    sv::createsuppressedmessages();
}

// What reseteditstate set up, undone once the window is gone: the suites
// after an editing test start from the program's own state.
inline void leaveeditstate(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::suppressedmessages.reset();
    sv::resetselection(session);
    sv::resetpointerstate(session);
    sv::resettoolstate(session);
    sv::resetnoteentry();
    sv::resetkeymap();
    sv::resetprogramstate();
    session.editmode = session.previouseditmode = sv::emnothing;
    sv::resetundo(doc);
    sv::resetdrawstate();
    sv::resetscore(doc, session);
}

// A five-line stave at sy on page 1 from x 20 to 600, without a clef.
inline sv::Tstaverecord &pagestave(sv::Tscore &score, int sy, bool join = false)
{
    sv::Tstaverecord &r = *sv::appendstave(score);
    r.sy = sy;
    r.lines = 5;
    r.minx = 20;
    r.maxx = 600;
    r.pagen = 1;
    r.join = join;
    return r;
}

// The window on page 1 in Music, the page drawn, editing allowed.
inline void openeditwindow(const std::shared_ptr<sv::Tdocument> &document,
                           const std::shared_ptr<sv::Tsession> &owned, std::unique_ptr<sv::TMDIChild> &w)
{
    sv::Tscore &score = document->score;
    sv::Tsession &session = *owned;
    for (int s = 1; s <= score.stavecount; ++s) sv::updatestave(score, session, uint16_t(s));
    score.scorepagecount = 1;
    sv::refreshbarnumbers(score, session);
    w = std::make_unique<sv::TMDIChild>(QStringLiteral("a.svq"), document, owned);
    if (w->activatetimer) w->activatetimer->stop();
    ASSERT_TRUE(w->setuppageimage());
    score.scoreoptions.platewidth = w->pageimage.width();
    score.scoreoptions.plateheight = w->pageimage.height();
    w->action(QStringLiteral("acToggleEdit"))->setChecked(true);
    w->shownpage = 1;
    session.currentstave = 1;
    session.cursorx = 200;
    w->setmode(sv::emmusic);
    // Laid out as opening a score lays it out.
    sv::writebacklayout(score, session);
    w->drawall(1);
}

// The units the mode and navigation tests touch reset to an empty score at a
// quarter-inch stave scale.
inline void resetviewstate(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::Tscore &score = doc.score;
    sv::initpresets();
    sv::resetscore(doc, session);
    sv::resetprogramstate();
    session.editmode = session.previouseditmode = sv::emnothing;
    sv::resetdrawstate();
    sv::resetscorewindowstate();
    sv::resettoolstate(session);
    sv::initscoreoptions(score.scoreoptions);
    sv::createstavezero(score);
    sv::setstavescale(score, 0.25);
}

// A stave at y on page p reaching 30 above and below its line.
inline sv::Tstaverecord &spanstave(sv::Tscore &score, int y, int page = 1)
{
    sv::Tstaverecord &r = plainstave(score, y, page);
    r.miny = r.sy - 30;
    r.maxy = r.sy + 30;
    return r;
}

// A stave at y on page p holding one crotchet, 30 above and below it, bound
// to the next one when join.
inline sv::Tstaverecord &crotchetstave(sv::Tscore &score, int y, int page, bool join)
{
    sv::Tstaverecord &r = spanstave(score, y, page);
    r.join = join;
    note(r, 150, 0, 3);
    return r;
}

// A test of commands on a score window opened on an edit state of its own;
// the pointer the mouse tests move goes back where it was for the next test.
class Windowcommandtest : public Scoretest {
protected:
    Scriptedhooks hooks;
    std::unique_ptr<sv::TMDIChild> w;
    QPoint pointer;

    void SetUp() override
    {
        pointer = QCursor::pos();
        reseteditstate(doc, session, 4);
    }
    void TearDown() override
    {
        QCursor::setPos(pointer);
        QApplication::processEvents();
        w.reset();
        leaveeditstate(doc, session);
    }
    void open() { openeditwindow(owneddocument, ownedsession, w); }
    // A page stave at sy with a treble clef, bound to the next when join.
    sv::Tstaverecord &stave(int sy, bool join = false)
    {
        sv::Tstaverecord &r = pagestave(score, sy, join);
        add(r, sv::okclef, 30, sy).clef.clef = sv::cleftreble;
        return r;
    }
    // Object k of stave s open under the pointer.
    void focus(int s, int k)
    {
        session.focusstave = s;
        session.focusobject = k;
        w->session().focusopen = true;
    }
    void select(std::initializer_list<std::pair<int, int>> objects)
    {
        sv::clearselection(session);
        for (const auto &[s, k] : objects) sv::selectobject(session, uint16_t(s), k);
    }
};

} // namespace svtest
