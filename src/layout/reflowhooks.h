// The two dialogs a reflow shows: the scheme chooser and the report of
// title words that may be marked immobile. Layout cannot reach the dialogs,
// so their side installs an implementation here; without one the scheme
// chooser is cancelled and no title word is marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct Tscore;
struct Treflowbars;

struct Treflowchoice {
    std::vector<std::string> schemes;   // the list texts
    int selected = -1;                  // the current layout's scheme, from 0; -1 none
    std::string extra;                  // "Currently there are %d systems"
    bool showsizes = false;             // the paper and stave size group
    double stavesizeshown = 0;          // inches
    double currentstavesize = 0;        // inches
    const Treflowbars *bars = nullptr;  // the bars measured, for the schemes of other sizes
};

class Treflowdialogs {
public:
    virtual ~Treflowdialogs() = default;
    // Shows the "Reflow music" dialog modally for the score being reflowed.
    // Returns its modal result (3 for Abort) and the scheme chosen (from 0;
    // -1 for none).
    virtual int choosescheme(const Tscore &, const Treflowchoice &choice, int &chosen)
    {
        chosen = -1;
        return 3;
    }
    // Shows the title words; true when closed with "Mark as immobile", with
    // selected[i] telling whether line i was selected.
    virtual bool choosetitlewords(const std::vector<std::string> &lines, std::vector<bool> &selected)
    {
        selected.assign(lines.size(), false);
        return false;
    }
};

// The installed dialogs (never null); nullptr restores the silent ones.
Treflowdialogs &reflowdialogs();
void installreflowdialogs(Treflowdialogs *dialogs);

} // namespace sv
