// The pop-up menus of the objects of the page and the edit copy they work
// on: a right click copies the object into the insertion template, the
// menu shows the copy's state, and the quick commands change the copy and
// store it back as one undo step.
#pragma once

#include <QPoint>

#include <cstdint>

namespace sv {

class TMDIChild;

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
void enablemoveactions(TMDIChild &w);
void setvisibilitycaption(TMDIChild &w, bool invisible);
void setbarlinetype(TMDIChild &w, uint8_t type);
// Style 0 bold, 1 italic, 2 underline, of the focus text or of every
// selected text.
void togglefontstyle(TMDIChild &w, int style);

// Makes the items of the object menus and connects their commands.
void installpopupcommands(TMDIChild &w);

} // namespace sv
