/*
 * Turns an old-style help request into one call on the installed viewer. Requests enter through
 * helpcommand or showhelptopic and need a living router; helprequest then offers them to the two
 * hooks, settles the help file and the engine, and maps the command to a viewer call. The viewer,
 * the loaded mark and the router pointer are state shared by these functions, and neither pointer
 * is owned here. Loading only sets the mark, and a viewer must be installed first.
 */
#include "services/helprouter.h"

#include "services/mydialoglib.h"

#include <algorithm>
#include <cctype>

namespace sv {

namespace {

Thelpviewer *viewer_ = nullptr;
bool loaded_ = false;
THelpRouter *router_ = nullptr;

std::string lower(std::string s)
{
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string folderof(const std::string &path)
{
    // The slash stays in the result, so a file name can be appended directly: "h/a.chm" gives
    // "h/", a bare name the empty text.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string extensionof(const std::string &path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder name, so "/a.b/help" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return path.substr(dot);
}

} // namespace

std::string applicationhelpfile;
bool notationguideavailable = false;

void installhelpviewer(Thelpviewer *viewer)
{
    viewer_ = viewer;
    // Clearing the mark here keeps the rule that it is set only while a viewer is there; code that
    // has passed loadhtmlhelp uses the viewer without testing the pointer.
    loaded_ = false;
}

Thelpviewer *helpviewer() { return viewer_; }
bool htmlhelploaded() { return loaded_; }

bool loadhtmlhelp()
{
    if (!loaded_ && viewer_) loaded_ = true;
    return loaded_;
}

void unloadhtmlhelp() { loaded_ = false; }

std::string changefileext(const std::string &path, const std::string &ext)
{
    const std::string old = extensionof(path);
    return path.substr(0, path.size() - old.size()) + ext;
}

THelpRouter::THelpRouter()
{
    if (router_) throw std::logic_error("Multiple instances of THelpRouter are not allowed");
    router_ = this;
}

THelpRouter::~THelpRouter()
{
    if (router_ == this) router_ = nullptr;
}

THelpRouter *helprouter() { return router_; }

bool THelpRouter::helprequest(int command, int32_t data, bool &callhelp)
{
    bool result = false;
    if (OnHelp) result = OnHelp(command, data, callhelp);
    // The second hook runs only while the request is still open, and its answer then replaces the
    // first one's. A hook that clears callhelp ends the request here.
    if (callhelp && previous) result = previous(command, data, callhelp);
    if (!callhelp) return result;

    currentpath_ = Helpfile.empty() ? applicationhelpfile : Helpfile;
    // In this mode a pop-up becomes an ordinary topic. The position command becomes 0, which the
    // old engine's branch answers with true and the HTML switch with false.
    if (ShowType == stMain) {
        if (command == helpcontextpopup) command = helpcontext;
        else if (command == helpsetpopuppos) command = 0;
    }
    // Mixed mode leaves just the pop-up and its position to the old engine.
    const bool html = HelpType == htHTMLhelp ||
                      (HelpType == htMixedMode && command != helpcontextpopup && command != helpsetpopuppos);
    if (!html) {
        callhelp = false;
        if (command == 0) return true;
        // A bare pop-up file name is looked for beside the help file: "/h/a.chm" with "pop.hlp"
        // gives "/h/pop.hlp".
        if (HelpType == htMixedMode && command == helpcontextpopup && lower(extensionof(CHMPopupTopics)) == ".hlp")
            currentpath_ = CHMPopupTopics.find('/') != std::string::npos ? CHMPopupTopics
                                                                          : folderof(currentpath_) + CHMPopupTopics;
        return viewer_ && viewer_->winhelp(changefileext(currentpath_, ".hlp"), command, data);
    }
    // Quitting must not load the engine merely to close it.
    if (!loaded_ && command == helpquit) {
        callhelp = false;
        return true;
    }
    if (!loadhtmlhelp()) return false; // callhelp stays set: the old engine may take it
    callhelp = false;
    currentpath_ = changefileext(currentpath_, ".chm");
    switch (command) {
    case helpcontext: return viewer_->htmlhelp(currentpath_, hhhelpcontext, data);
    case helpquit: return viewer_->htmlhelp("", hhcloseall, 0);
    case helpcontents:
    case helpfinder: return viewer_->htmlhelp(currentpath_, hhdisplaytoc, 0);
    case helpcontextpopup: {
        int x = popupx_, y = popupy_;
        // Position 0,0 stands for "not set". A set position serves one pop-up and is then cleared.
        if (x == 0 && y == 0) viewer_->cursorposition(x, y);
        showpopup(x, y, "", data);
        popupx_ = popupy_ = 0;
        return true;
    }
    case helpsetpopuppos:
        // Two signed 16-bit halves: 0xFFFF0010 gives x = 16 and y = -1.
        popupx_ = int16_t(uint32_t(data) & 0xFFFF);
        popupy_ = int16_t(uint32_t(data) >> 16);
        return false;
    case helpcommandex: return viewer_->htmlhelp(currentpath_, data != 0 ? hhdisplayindex : hhdisplaytoc, 0);
    case helpkey:
    case helppartialkey: return viewer_->htmlhelp(currentpath_, hhdisplayindex, data);
    default: return false;
    }
}

bool THelpRouter::showpopup(int x, int y, const std::string &text, int32_t context)
{
    if (!loadhtmlhelp()) return false;
    std::string file;
    if (text.empty()) {
        if (CHMPopupTopics.empty()) CHMPopupTopics = "CSHelp.txt";
        // Built as "quenby8.chm::/CSHelp.txt", from the path of the last request or, before one,
        // from the router's own file. With a text given, the name stays empty.
        file = changefileext(currentpath_.empty() ? (Helpfile.empty() ? applicationhelpfile : Helpfile) : currentpath_,
                             ".chm") +
               "::/" + CHMPopupTopics;
    }
    return viewer_->textpopup(x, y, text, text.empty() ? context : 0, file);
}

bool helpcommand(int command, int32_t data)
{
    if (!router_) return false;
    bool callhelp = true;
    return router_->helprequest(command, data, callhelp);
}

std::string programhelpfile() { return "quenby8.chm"; }
std::string notationguidefile() { return "NOTATION.CHM"; }

void showhelptopic(int32_t topic)
{
    if (!notationguideavailable) {
        showmessageonce(847, everylevel, false);
        return;
    }
    if (!router_) return;
    // The guide is named just for this call; afterwards the router points to the program's own
    // help, whatever Helpfile held before.
    router_->Helpfile = notationguidefile();
    router_->HelpType = htHTMLhelp;
    helpcommand(topic == 0 ? helpcontents : helpcontext, topic);
    router_->Helpfile = programhelpfile();
    router_->HelpType = htHTMLhelp;
}

int32_t objecthelptopic(uint8_t kind, bool rest)
{
    // Tested ahead of the table, where kind 5 gives 3000.
    if (kind == 5 && rest) return 7000;
    // Indexed by kind, 0 to 22. A 0, also given for larger kinds, makes showhelptopic open the
    // contents.
    static const int32_t topics[] = {5000, 9000, 10000, 10000, 8000, 3000,  0,     4000,  0,     0,
                                     0,    0,    30000, 30000, 14000, 11000, 12000, 11000, 30000, 0,
                                     17000, 17000, 0};
    return kind < std::size(topics) ? topics[kind] : 0;
}

void showobjecthelp(uint8_t kind, bool rest) { showhelptopic(objecthelptopic(kind, rest)); }

void showstaveguide() { showhelptopic(2000); }
void showbindguide() { showhelptopic(1000); }
void showoctavaguide() { showhelptopic(3006); }
void showlayoutguide() { showhelptopic(13000); }

} // namespace sv
