// The message-box kit as core code sees it: the program-wide message and
// input boxes, once-only messages over the set of suppressed messages and
// the user's competence level. The boxes themselves are drawn by the user
// interface (uihooks.h). Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sv {

// Message kinds.
enum : uint8_t { mtwarning = 0, mterror = 1, mtinformation = 2, mtconfirmation = 3, mtcustom = 4 };

// Button set bits, created left to right in bit order.
enum : uint16_t {
    mbyes = 1, mbno = 2, mbok = 4, mbcancel = 8, mbabort = 16, mbretry = 32, mbignore = 64,
    mball = 128, mbnotoall = 256, mbyestoall = 512, mbhelp = 1024
};

// Modal results.
enum : int {
    mrnone = 0, mrok = 1, mrcancel = 2, mrabort = 3, mrretry = 4, mrignore = 5, mryes = 6, mrno = 7,
    mrall = 8, mrnotoall = 9, mryestoall = 10
};

// Modal result, caption (string-table text) and control name of button bit 0..10.
int buttonresult(int bit);
std::string buttoncaption(int bit);
const char *buttonname(int bit);

// Heading colour (COLORREF) and the word for the tick-box sentence of a kind.
uint32_t kindheadingcolour(uint8_t kind);
std::string kindword(uint8_t kind);
// "If you do not wish to see this %s again, ..." for a kind.
std::string tickboxsentence(uint8_t kind);

int32_t largerint(int32_t a, int32_t b);
int32_t smallerint(int32_t a, int32_t b);
int32_t boundint(int32_t low, int32_t value, int32_t high);

// Set by every box to the tick box's state when it closes.
extern bool messageboxticked;
// The user's competence level, 1 to 4.
extern uint8_t userlevel;
// Once-only messages whose bit is set are not shown again; absent until
// the frame creates it.
extern std::optional<std::vector<bool>> suppressedmessages;

int showmessageboxat(const std::string &caption, const std::string &heading, const std::string &text, uint8_t kind,
                     uint16_t buttons, uint8_t focusindex, int32_t helpcontext, bool tickbox, int32_t left,
                     int32_t top);
int showmessageboxcentred(const std::string &caption, const std::string &heading, const std::string &text,
                          uint8_t kind, uint16_t buttons, uint8_t focusindex, bool tickbox);
int showokbox(const std::string &caption, const std::string &text);
// Centred over the form (the main window when form is null), kept on the screen.
int showmessageboxover(const std::string &caption, const std::string &heading, const std::string &text,
                       uint8_t kind, uint16_t buttons, uint8_t focusindex, int32_t helpcontext, bool tickbox,
                       const void *form = nullptr);
int showmessagebox(const std::string &heading, const std::string &text, uint8_t kind, uint16_t buttons,
                   int32_t unused = 0);
// As showmessagebox, with the button Return presses given by its modal result.
int showmessageboxwithdefault(const std::string &heading, const std::string &text, uint8_t kind, uint16_t buttons,
                              int defaultresult);
int showmessageboxtext(const std::string &text, uint8_t kind, uint16_t buttons, int32_t unused = 0);
void showinfomessage(const std::string &text);

bool askinput(const std::string &caption, const std::string &prompt, std::string &value);
void askinputordefault(const std::string &caption, const std::string &prompt, const std::string &def,
                       std::string &result);
bool askforstring(const std::string &caption, const std::string &prompt, std::string &value);
void askforstringordefault(const std::string &caption, const std::string &prompt, const std::string &def,
                           std::string &result);

// The level that shows a message at every level.
inline constexpr int32_t everylevel = 2147483647;

int showmessageonce(int32_t ident, int32_t minimumlevel, bool withcancel);
int showtextonce(int32_t ident, const std::string &text, int32_t minimumlevel, bool buttons, uint8_t unused,
                 bool yesno);
int showinfoonce(int32_t ident, int32_t minimumlevel, bool withcancel);

bool isonprimarymonitor(const void *form = nullptr);

// The set of 2000 bits the frame creates at start-up, and its settings
// User/Boring1..3 (three-digit hexadecimal bit numbers).
void createsuppressedmessages();
void readsuppressedmessages();
void writesuppressedmessages();
// "Reinstate cancelled warnings": every bit cleared.
void clearsuppressedmessages();

void resetmydialoglib();

} // namespace sv
