// The score window's Edit commands: taking the last step back, and
// deleting the focus object or the selected objects, each deletion one
// edit.
#pragma once

namespace sv {

class TMDIChild;

// Undo (Music mode, nothing pending): after the once-only confirmation the
// last step goes back and the page is drawn again.
// Lock/unlock for editing (F10): the new state shows in the status line.
void acToggleEditExecute(TMDIChild &w);
void acUndoExecute(TMDIChild &w);
// Undo's menu item and button follow the journal, the mode and a pending
// insertion.
void updateundoitem(TMDIChild &w);
// The focus object leaves the score with its beams, ties and accidental.
void acDelFocusobjectExecute(TMDIChild &w);
// Every selected object leaves the score; the window returns to Music.
void acDeleteBlkExecute(TMDIChild &w);
// The Delete key: the object under the pointer, unless a button is held.
void deletekey(TMDIChild &w);
// The Edit commands' shortcuts and handlers, and the Selecting tool bar's
// Delete button.
void installeditcommands(TMDIChild &w);

} // namespace sv
