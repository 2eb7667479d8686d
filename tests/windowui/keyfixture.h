// The program state the keyboard-entry tests start from: every unit reset,
// one empty page at a quarter-inch stave scale, no staves yet.
#pragma once

#include "../support/recordbuilders.h"
#include "model/common.h"
#include "model/document.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/presets.h"
#include "model/undo.h"
#include "playback/midiout.h"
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

inline void resetforkeyentry(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::Tscore &score = doc.score;
    sv::initpresets();
    sv::resetscore(doc, session);
    sv::resetprogramstate();
    session.editmode = session.previouseditmode = sv::emnothing;
    sv::resetdrawstate();
    sv::resetscorewindowstate();
    sv::resetnoteentry();
    sv::resetmodelhelpers(session);
    sv::resetkeymap();
    sv::initscoreoptions(score.scoreoptions);
    sv::createstavezero(score);
    sv::setstavescale(score, 0.25);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
}

// The window over the staves made, on stave 1 in Music, undo open, the page
// drawn.
inline void openkeywindow(const std::shared_ptr<sv::Tdocument> &document,
                          const std::shared_ptr<sv::Tsession> &session, std::unique_ptr<sv::TMDIChild> &w)
{
    session->currentstave = 1;
    session->cursorx = 200;
    session->editmode = 1;
    document->journal.levels = 10;
    sv::undoopen(document->journal);
    w = std::make_unique<sv::TMDIChild>(QStringLiteral("a.svq"), document, session);
    ASSERT_TRUE(w->setuppageimage());
    w->drawall(1);
}

// The window closed, the MIDI output it sounded through gone, the program
// state as the next test expects it.
inline void closemidiwindow(sv::Tdocument &doc, sv::Tsession &session, std::unique_ptr<sv::TMDIChild> &w)
{
    w.reset();
    sv::resetundo(doc);
    sv::midioutput.reset();
    sv::TMDIChild::feedbackdevice = 0;
    sv::resetdrawstate();
    sv::resetscore(doc, session);
}

} // namespace svtest
