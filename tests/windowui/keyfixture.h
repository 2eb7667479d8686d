// The program state the keyboard-entry tests start from: every unit reset,
// one empty page at a quarter-inch stave scale, no staves yet.
#pragma once

#include "../support/recordbuilders.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/presets.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/session.h"
#include "window/keymap.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <memory>

namespace svtest {

inline void resetforkeyentry()
{
    sv::initpresets();
    sv::resetscore();
    sv::resetprogramstate();
    sv::thesession.editmode = sv::thesession.previouseditmode = sv::emnothing;
    sv::resetdrawstate();
    sv::resetscorewindowstate();
    sv::reseteditmarks();
    sv::resetnoteentry();
    sv::resetmodelhelpers(sv::thesession);
    sv::resetkeymap();
    sv::initscoreoptions(sv::thescore.scoreoptions);
    sv::createstavezero(sv::thescore);
    sv::setstavescale(sv::thescore, 0.25);
    sv::thescore.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
}

// The window over the staves made, on stave 1 in Music, undo open, the page
// drawn.
inline void openkeywindow(std::unique_ptr<sv::TMDIChild> &w)
{
    sv::thesession.currentstave = 1;
    sv::thesession.cursorx = 200;
    sv::thesession.editmode = 1;
    sv::thedocument.journal.levels = 10;
    sv::undoopen(sv::thedocument.journal);
    w = std::make_unique<sv::TMDIChild>(QStringLiteral("a.svq"));
    ASSERT_TRUE(w->setuppageimage());
    w->drawall(1);
}

} // namespace svtest
