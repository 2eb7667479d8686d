// The score as a PDF document: the file name asked for, the pages written
// and the document handed to the desktop's viewer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace sv {

struct Tscore;
struct Tsession;

// The PDF save dialog: the chosen path, empty when cancelled. Tests answer
// without showing it.
extern std::function<std::string(QWidget *owner, const std::string &proposed, const std::string &folder)>
    pdfnamedialog;
// Opens the document with the desktop's program for it, answering as the
// shell's open verb does: above 32 when it started, else the error code.
extern std::function<int(const std::string &path)> pdfshellopen;
void resetpdfexport();

// Why the shell could not open a document, for its error code; empty for
// codes without a reason.
std::string shellerrorreason(int code);

// The window's PDF command for pages firstpage..lastpage: asks for the file
// (the score's name with ".PDF", in the scores' folder), writes it, opens
// it, and returns to the session's cursor stave.
void savepagesaspdf(Tscore &score, const Tsession &session, QWidget *owner, const std::string &path,
                    int firstpage, int lastpage);
// "As PDF document": the whole score, after a question.
void exportscoretopdf(Tscore &score, const Tsession &session, QWidget *owner, const std::string &path);

} // namespace sv
