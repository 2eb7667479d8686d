// The pop-up menus of the objects of the page and the edit copy they work
// on: a right click copies the object into the insertion template, the
// menu shows the copy's state, and the quick commands change the copy and
// store it back as one undo step.
#pragma once

#include "model/common.h"

#include <QPoint>

#include <cstdint>
#include <span>

class QMenu;

namespace sv {

class TMDIChild;
struct Tscore;
struct Tsession;
struct Tmenurow;

// The menus the object menus make for themselves: the patch menu (no
// parent) and their submenus.
std::span<const Tmenurow> objectmenumenus();

// What an object menu's rules read as it opens: the object under the
// mouse (its edit copy) and what lies around it.
struct Tpopupstate {
    Tobjectrecord copy{};
    const Tobjectrecord *focus = nullptr; // the object itself; null when gone
    int selected = 0;                     // objects selected
    bool stavevalid = false;              // the focus stave, and where it is on its page
    bool firstonpage = false;
    bool lastonpage = false;
    bool multistave = false;              // the cursor stave's system has more than one stave
    int8_t textstyle[3] = {};             // bold, italic, underline: 1 every text has it, 0 none, -1 mixed
    bool beamednote = false;              // the focus note shares a second beam with the note before
};
Tpopupstate popupstate(Tscore &score, const Tsession &session);
// Enables and ticks the items of a menu, and of its submenus, by their rows.
void applypopuprules(QMenu *menu, const Tpopupstate &p);
bool canmoveup(const Tpopupstate &p);
bool canmovedown(const Tpopupstate &p);
// Five to seven sharps or flats have an enharmonic key.
bool enharmonickey(const Tobjectrecord &keysig);

// The menu of a kind; empty for kinds that have none.
const char *objectmenuname(uint8_t kind);

// Object k of stave s becomes the focus object and its copy the edit copy;
// its menu pops up at the screen point. False when the kind has no menu.
bool popupobjectmenu(TMDIChild &w, QPoint at, uint16_t s, int k);
// Sets the items of an object menu from the edit copy, as when it opens.
void objectmenupopup(TMDIChild &w, const char *menu);

// The edit copy written over the focus object, as one undo step.
void storetemplate(TMDIChild &w);
// The edit copy written over the focus object, nothing more.
void putfocuscopy(TMDIChild &w);
// The move items are shown for at most one selected object.
void enablemoveactions(TMDIChild &w);
void setvisibilitycaption(TMDIChild &w, bool invisible);
void setbarlinetype(TMDIChild &w, uint8_t type);
// Style 0 bold, 1 italic, 2 underline, of the focus text or of every
// selected text.
void togglefontstyle(TMDIChild &w, int style);

// The notation guide's page of the focus object's kind.
void acFocusGuideExecute(TMDIChild &w);

// Places the rows of the object menus and the items every menu carries.
void installpopupcommands(TMDIChild &w);

} // namespace sv
