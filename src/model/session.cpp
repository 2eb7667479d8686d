#include "model/session.h"

#include "model/modelhelpers.h"
#include "model/pointerstate.h"
#include "model/toolstate.h"
#include "services/programstate.h"

namespace sv {

Tsession thesession;

// Bound at compile time, so each name is good before any constructor runs.
constinit uint16_t &currentstave = thesession.currentstave;
constinit int32_t &cursorx = thesession.cursorx;
constinit std::vector<Tselectionentry> &selection = thesession.selection;
constinit int32_t &selectioncount = thesession.selectioncount;
constinit int32_t &focusstave = thesession.focusstave;
constinit int32_t &focusobject = thesession.focusobject;
constinit bool &inserting = thesession.inserting;
constinit Tobjectrecord &inserttemplate = thesession.inserttemplate;
constinit uint8_t &editmode = thesession.editmode;
constinit uint8_t &previouseditmode = thesession.previouseditmode;

constinit int32_t &lastmousex = thesession.tools.lastmousex, &lastmousey = thesession.tools.lastmousey;
constinit bool &rubberbanding = thesession.tools.rubberbanding;
constinit QPoint &dragorigin = thesession.tools.dragorigin, &dragpoint = thesession.tools.dragpoint;
constinit QPoint &crosshairpoint = thesession.tools.crosshairpoint;
constinit std::bitset<256> &newlineset = thesession.tools.newlineset;
constinit int32_t &curvepointcount = thesession.tools.curvepointcount;
constinit uint8_t &chosensymbol = thesession.tools.chosensymbol;
constinit bool &curvedashed = thesession.tools.curvedashed;
constinit std::string &typedtext = thesession.tools.typedtext;
constinit int32_t &typedtextwidth = thesession.tools.typedtextwidth;
constinit QPoint &textposition = thesession.tools.textposition;
constinit uint8_t &textflags = thesession.tools.textflags;
constinit std::bitset<256> &textobjectset = thesession.tools.textobjectset;
constinit QPoint &tetherpoint = thesession.tools.tetherpoint;
constinit Tscorefont &lyricfont = thesession.tools.lyricfont, &chordfont = thesession.tools.chordfont;
constinit bool &drawingenabled = thesession.tools.drawingenabled;

constinit uint8_t &hitpart = thesession.pointer.hitpart;
constinit uint8_t &hitpedalpoint = thesession.pointer.hitpedalpoint;
constinit int32_t &hitlineoffset = thesession.pointer.hitlineoffset;
constinit bool &blockhasfreeobjects = thesession.pointer.blockhasfreeobjects;

} // namespace sv
