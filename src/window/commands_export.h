// Pages out of the score window: the page shown or every page as picture
// files, the page shown on the clipboard, and a range of pages as a
// word-processor document. (The PDF document: commands_file.h.)
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sv {

class TMDIChild;

// The save dialogs, replaced by tests. The picture dialog gets the
// proposed name, the folder, the window's filter ("text|*.ext|...") and the
// 1-based filter to preselect; it answers the chosen file (empty when
// cancelled) and the chosen format number (1 BMP .. 6 EPS).
extern std::function<std::string(const std::string &proposed, const std::string &folder, const std::string &filter,
                                 int &format)>
    picturefiledialog;

// The word-processor export's choices.
struct Twordexportchoice {
    int32_t first = 1, last = 1;
    std::string filename;
};
// Shows the options for a score of pagecount pages, proposing the file
// name; false when cancelled.
extern std::function<bool(int32_t pagecount, const std::string &folder, const std::string &filename,
                          Twordexportchoice &choice)>
    wordexportdialog;

void resetexportcommands();

// The format number of a picture filter entry such as "*.pcx"; 0 unknown.
int pictureformatofpattern(const std::string &pattern);
// " (Page 001)" .. " (Page 999)", then " (Page 1000)".
std::string pagenumbertext(int32_t page);
void acPCXoutputExecute(TMDIChild &w);
void acPCXallExecute(TMDIChild &w);
void acPagetoClipExecute(TMDIChild &w);
void acExportWordExecute(TMDIChild &w);
// Writes pages first..last into folder + name (the score's name when the
// name is empty), asking before it overwrites.
void makeworddocument(TMDIChild &w, int32_t first, int32_t last, const std::string &folder,
                      const std::string &filename);

} // namespace sv
