// The File menu's commands of the score window that reach past it: Open and
// Import ABC (the frame's), Close (Ctrl+F4) and the PDF export.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace sv {

class TMDIChild;

// Links the File menu's Open, Import ABC, Close and PDF items to their
// commands and gives Close its shortcut and hint.
void connectfilecommands(TMDIChild &w);

// Merge file before/after: the staves of a chosen score go before or after
// the cursor stave, as one undo step.
void mergefileclick(TMDIChild &w, bool after);
// The score file to merge, chosen by the user; empty when cancelled.
extern std::function<std::string(QWidget *)> mergefilechooser;

// "As PDF document": asks, writes every page and opens the document.
void miExporttoPDFClick(TMDIChild &w);

} // namespace sv
