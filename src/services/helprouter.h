// Help requests in the old command language (a command number and a data
// value), served by the program's own HTML help pages. The router turns each
// request into a call on the help viewer the user interface installs; the
// notation guide is a second help file opened at a topic.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace sv {

enum Thelptype : uint8_t { htWinhelp = 0, htHTMLhelp = 1, htMixedMode = 2 };
enum Thelpshowtype : uint8_t { stDefault = 0, stMain = 1, stPopup = 2 };

// Request command numbers.
enum : int {
    helpcontext = 1,
    helpquit = 2,
    helpcontents = 3,
    helpcontextpopup = 8,
    helpfinder = 11,
    helpsetpopuppos = 13,
    helpcommandex = 15,
    helpkey = 257,
    helppartialkey = 261,
};

// Viewer calls.
enum : int {
    hhdisplaytoc = 1,
    hhdisplayindex = 2,
    hhdisplaytextpopup = 14,
    hhhelpcontext = 15,
    hhcloseall = 18,
};

// What the router hands to the viewer; file names keep the help file's
// name (".chm" for the HTML engine, ".hlp" for the old one).
class Thelpviewer {
public:
    virtual ~Thelpviewer() = default;
    // An HTML help call; true when a window shows.
    virtual bool htmlhelp(const std::string &file, int command, int32_t data) = 0;
    // A pop-up text at a screen point: the given text, or topic `context`
    // of the pop-up topic file when the text is empty.
    virtual bool textpopup(int x, int y, const std::string &text, int32_t context, const std::string &file) = 0;
    // The old help engine; there is none on Linux.
    virtual bool winhelp(const std::string &file, int command, int32_t data) { return false; }
    // Where a pop-up goes when no position was set.
    virtual void cursorposition(int &x, int &y) { x = y = 0; }
};

// The installed viewer; nullptr: the help engine cannot be loaded.
void installhelpviewer(Thelpviewer *viewer);
Thelpviewer *helpviewer();
bool htmlhelploaded();
bool loadhtmlhelp();
void unloadhtmlhelp();

// The application's help file (the program's own help), used when the
// router's Helpfile is empty.
extern std::string applicationhelpfile;

class THelpRouter {
public:
    // Throws std::logic_error when one exists already.
    THelpRouter();
    ~THelpRouter();
    THelpRouter(const THelpRouter &) = delete;
    THelpRouter &operator=(const THelpRouter &) = delete;

    Thelptype HelpType = htWinhelp;
    Thelpshowtype ShowType = stDefault;
    std::string Helpfile;
    std::string CHMPopupTopics = "CSHelp.txt";
    // Called first; clears callhelp to take the request itself.
    std::function<bool(int command, int32_t data, bool &callhelp)> OnHelp;
    // The application's help event before the router took it over.
    std::function<bool(int command, int32_t data, bool &callhelp)> previous;

    // Serves one request; true when it was served.
    bool helprequest(int command, int32_t data, bool &callhelp);
    bool showpopup(int x, int y, const std::string &text, int32_t context);
    // The file of the request being served.
    const std::string &currenthelppath() const { return currentpath_; }

private:
    int popupx_ = 0, popupy_ = 0;
    std::string currentpath_;
};

THelpRouter *helprouter();
// Sends a request through the router (false when there is none).
bool helpcommand(int command, int32_t data);

// The program's own help file and the notation guide, as the router names them.
std::string programhelpfile();
std::string notationguidefile();
extern bool notationguideavailable;

void showhelptopic(int32_t topic);
// The guide page of an object kind; rest: a note that is a rest.
void showobjecthelp(uint8_t kind, bool rest);
void showstaveguide();
void showbindguide();
void showoctavaguide();
void showlayoutguide();
// The guide topic of an object kind; rest: a note that is a rest.
int32_t objecthelptopic(uint8_t kind, bool rest);

// "name.chm" and the like with another extension.
std::string changefileext(const std::string &path, const std::string &ext);

} // namespace sv
