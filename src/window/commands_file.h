// The File menu's commands of the score window that reach past it: Open and
// Import ABC (the frame's), Close (Ctrl+F4) and the PDF export.
#pragma once

namespace sv {

class TMDIChild;

// Links the File menu's Open, Import ABC, Close and PDF items to their
// commands and gives Close its shortcut and hint.
void connectfilecommands(TMDIChild &w);

// "As PDF document": asks, writes every page and opens the document.
void miExporttoPDFClick(TMDIChild &w);
// Asks for a range of systems and a file, and saves those staves alone.
void SavepartofscoreClick(TMDIChild &w);
// The score as an ABC tune, stored into a tune book.
void acExportABCExecute(TMDIChild &w);

} // namespace sv
