// The print run: the answers of the print dialog turned into the ordered
// pages to send, the dialog's status sentence, and the run that renders and
// sends each page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

// The answers of the print dialog.
struct Tprintchoice {
    int printerindex = -1;
    int copies = 1;
    bool collate = true;
    bool reversed = false;
    int rangekind = 0;   // 0 all, 1 current page, 2 pages
    int frompage = 1;
    int topage = 1;
    int parity = 3;      // 3 both, 1 odd only, 2 even only
    int currentpage = 1; // the page the frame shows
    int pagecount = 1;
};

std::string copiestext(int copies);
std::string printstatustext(const Tprintchoice &choice);
// The question of the dialog's PDF button for a page range.
std::string pdfrangequestion(int first, int last, int pagecount);

struct Tprintsequence {
    int first = 0, last = 0;
    bool collate = true;
    int sets = 1, repeats = 1;
    int drivercopies = 1; // copies of each page the driver makes
    std::vector<int> pages;
};
// Steps 2 to 6 of the run; the driver makes the copies when it can.
Tprintsequence buildpagesequence(const Tprintchoice &choice, bool drivercancopy);

// What a run shows while it prints: a text per step, the gauge, and
// whether the user asked to stop. Without one the run reports through the
// frame's information window.
class Tprintprogress {
public:
    virtual ~Tprintprogress() = default;
    virtual void settext(const std::string &text) = 0;
    virtual void setfraction(double fraction) {}
    virtual bool cancelled() = 0;
};

// Selects the chosen printer, checks the printer limits and prints the
// sequence; `documentname` names the job after "SV8:". False when nothing
// was sent (limits refused, no job).
bool runprintjob(Tscore &score, const Tsession &session, const Tprintchoice &choice, const std::string &documentname,
                 Tprintprogress *progress = nullptr);

} // namespace sv
