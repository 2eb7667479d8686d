/*
 * Turns plain arguments into message boxes and input questions and passes them to the hooks from
 * uihooks(), which do the actual showing. The message box functions fill a Tmessagerequest and end
 * in show, which leaves the state of the tick box in messageboxticked. Once-only messages go
 * through showonce, which looks up and sets flags in suppressedmessages by message number. Those
 * flags must be created or read before a once-only message can appear, and a tick lasts beyond the
 * run only if writesuppressedmessages is called afterwards.
 */
#include "services/mydialoglib.h"

#include "services/library1.h"
#include "services/messages.h"
#include "services/myini.h"
#include "services/strings.h"
#include "services/uihooks.h"

namespace sv {

// Overwritten by every box, also by one without a tick box, which sets it to false. Read it
// straight after the call it belongs to.
bool messageboxticked = false;
// A once-only message appears only while this is below the minimumlevel passed with it: at level 1
// a message with minimum level 2 is shown, one with minimum level 1 is not.
uint8_t userlevel = 1;
// Indexed by message number; true means the message is held back. While the optional is empty,
// once-only messages are not shown at all and count as answered with OK.
std::optional<std::vector<bool>> suppressedmessages;

namespace {

// The caption of button bit n stands at 7110 + n, so bits 0 to 10 use 7110 to 7120.
constexpr int firstbuttontext = 7110;
constexpr int informationtext = 7101;
constexpr int tickboxtext = 7102;
constexpr int firstkindword = 7103;

// The position in this table is the button's bit number. The names below and the captions from
// 7110 follow the same order, so a new button has to be added at the same place in all three. The
// last entry, btnHelp, has 0 because it gives no result of its own.
constexpr int results[11] = {mryes, mrno, mrok, mrcancel, mrabort, mrretry, mrignore, mrall, mrnotoall, mryestoall, 0};
constexpr const char *names[11] = {"btnYes", "btnNo", "btnOK", "btnCancel", "btnAbort", "btnRetry", "btnIgnore",
                                   "btnAll", "btnNoToAll", "btnYesToAll", "btnHelp"};

Tmessagerequest request(const std::string &caption, const std::string &heading, const std::string &text,
                        uint8_t kind, uint16_t buttons, uint8_t focusindex, int32_t helpcontext, bool tickbox)
{
    Tmessagerequest r;
    r.caption = caption;
    r.heading = heading;
    r.text = text;
    r.kind = kind;
    r.buttons = buttons;
    r.focusindex = focusindex;
    r.helpcontext = helpcontext;
    r.tickbox = tickbox;
    return r;
}

// The one place where a request reaches the hook. The result is cut to 16 bits with a sign, so
// 65535 comes back as -1.
int show(Tmessagerequest &r)
{
    bool ticked = false;
    const int result = uihooks().messagebox(r, ticked);
    messageboxticked = r.tickbox && ticked;
    return static_cast<int16_t>(result);
}

// Steps shared by the three once-only messages.
int showonce(int32_t ident, int32_t minimumlevel, const std::string &heading, const std::string &text,
             uint8_t kind, uint16_t buttons)
{
    // The tests run from the general to the particular, and each early return gives mrok, so a
    // caller cannot tell a message held back from one the user accepted.
    if (userlevel >= minimumlevel) return mrok;
    if (!suppressedmessages) return mrok;
    if (ident >= 0 && static_cast<size_t>(ident) < suppressedmessages->size() &&
        (*suppressedmessages)[static_cast<size_t>(ident)])
        return mrok;
    // Goes through showmessageboxover with the tick box on, which makes messageboxticked valid for
    // the test that follows. No other box may come between the two.
    const int result = showmessageboxover(loadstr(msgprogramname), heading, text, kind, buttons, 1, 0, true);
    if (messageboxticked && ident >= 0) {
        // Numbers beyond the present table enlarge it first; without that the assignment would
        // write past the end.
        if (static_cast<size_t>(ident) >= suppressedmessages->size())
            suppressedmessages->resize(static_cast<size_t>(ident) + 1, false);
        (*suppressedmessages)[static_cast<size_t>(ident)] = true;
    }
    return result;
}

} // namespace

int buttonresult(int bit) { return bit >= 0 && bit <= 10 ? results[bit] : 0; }

std::string buttoncaption(int bit) { return bit >= 0 && bit <= 10 ? loadstr(firstbuttontext + bit) : std::string(); }

const char *buttonname(int bit) { return bit >= 0 && bit <= 10 ? names[bit] : ""; }

uint32_t kindheadingcolour(uint8_t kind)
{
    switch (kind) {
    case mtwarning: case mterror: return 0x0000FF;
    case mtinformation: case mtconfirmation: return 0xFF0000;
    default: return 0;
    }
}

// Kinds above mtcustom are held at mtcustom, so an unexpected value gets that word instead of a
// number further on in the table.
std::string kindword(uint8_t kind) { return loadstr(firstkindword + std::min<int>(kind, mtcustom)); }

// Replaces only the first %s with the word for the kind. A table text without %s is returned as it
// stands.
std::string tickboxsentence(uint8_t kind)
{
    std::string s = loadstr(tickboxtext);
    const size_t at = s.find("%s");
    if (at != std::string::npos) s.replace(at, 2, kindword(kind));
    return s;
}

int32_t largerint(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t smallerint(int32_t a, int32_t b) { return a < b ? a : b; }
// The upper bound is applied last and wins when the bounds cross: low 5, value 3, high 2 first
// gives 5 and then 2.
int32_t boundint(int32_t low, int32_t value, int32_t high) { return smallerint(largerint(low, value), high); }

int showmessageboxat(const std::string &caption, const std::string &heading, const std::string &text, uint8_t kind,
                     uint16_t buttons, uint8_t focusindex, int32_t helpcontext, bool tickbox, int32_t left,
                     int32_t top)
{
    Tmessagerequest r = request(caption, heading, text, kind, buttons, focusindex, helpcontext, tickbox);
    r.left = left;
    r.top = top;
    return show(r);
}

int showmessageboxcentred(const std::string &caption, const std::string &heading, const std::string &text,
                          uint8_t kind, uint16_t buttons, uint8_t focusindex, bool tickbox)
{
    // The position -1, -1 stands for a centred box here, so showmessageboxat cannot be used to ask
    // for exactly that point.
    return showmessageboxat(caption, heading, text, kind, buttons, focusindex, 0, tickbox, -1, -1);
}

int showokbox(const std::string &caption, const std::string &text)
{
    return showmessageboxcentred(caption, "", text, mtcustom, mbok, 0, false);
}

int showmessageboxover(const std::string &caption, const std::string &heading, const std::string &text,
                       uint8_t kind, uint16_t buttons, uint8_t focusindex, int32_t helpcontext, bool tickbox,
                       const void *form)
{
    Tmessagerequest r = request(caption, heading, text, kind, buttons, focusindex, helpcontext, tickbox);
    r.overform = true;
    r.form = form;
    return show(r);
}

int showmessagebox(const std::string &heading, const std::string &text, uint8_t kind, uint16_t buttons, int32_t)
{
    return showmessageboxover(loadstr(msgprogramname), heading, text, kind, buttons, 0, 0, false);
}

int showmessageboxwithdefault(const std::string &heading, const std::string &text, uint8_t kind, uint16_t buttons,
                              int defaultresult)
{
    Tmessagerequest r = request(loadstr(msgprogramname), heading, text, kind, buttons, 0, 0, false);
    r.overform = true;
    r.defaultresult = defaultresult;
    return show(r);
}

int showmessageboxtext(const std::string &text, uint8_t kind, uint16_t buttons, int32_t)
{
    return showmessagebox("", text, kind, buttons);
}

void showinfomessage(const std::string &text) { showokbox(loadstr(msgprogramname), text); }

bool askinput(const std::string &caption, const std::string &prompt, std::string &value)
{
    // The hook works on a copy, so the caller's value stays untouched when the user cancels. An
    // accepted text is cut to its first 255 bytes.
    std::string v = value;
    if (!uihooks().inputbox(caption, prompt, v)) return false;
    value = v.substr(0, 255);
    return true;
}

void askinputordefault(const std::string &caption, const std::string &prompt, const std::string &def,
                       std::string &result)
{
    std::string v = def;
    // On cancel the result becomes def, whatever it held before, and the caller is not told which
    // of the two happened.
    result = askinput(caption, prompt, v) ? v : def;
}

bool askforstring(const std::string &caption, const std::string &prompt, std::string &value)
{
    return askinput(caption, prompt, value);
}

void askforstringordefault(const std::string &caption, const std::string &prompt, const std::string &def,
                           std::string &result)
{
    askinputordefault(caption, prompt, def, result);
}

int showmessageonce(int32_t ident, int32_t minimumlevel, bool withcancel)
{
    // The same number picks the text and the flag. If a message is renumbered, a flag stored under
    // the old number no longer holds it back.
    return showonce(ident, minimumlevel, "", loadstr(ident), mtwarning, withcancel ? mbok | mbcancel : mbok);
}

int showtextonce(int32_t ident, const std::string &text, int32_t minimumlevel, bool buttons, uint8_t, bool yesno)
{
    // yesno counts only when buttons is true; otherwise the box has OK alone.
    const uint16_t set = !buttons ? mbok : (yesno ? mbyes | mbno : mbok | mbcancel);
    return showonce(ident, minimumlevel, "", text, mtwarning, set);
}

int showinfoonce(int32_t ident, int32_t minimumlevel, bool withcancel)
{
    return showonce(ident, minimumlevel, loadstr(informationtext), loadstr(ident), mtinformation,
                    withcancel ? mbok | mbcancel : mbok);
}

bool isonprimarymonitor(const void *) { return uihooks().isonprimarymonitor(); }

// Starts a fresh table of 2000 clear flags and drops any flags set before.
void createsuppressedmessages() { suppressedmessages.emplace(2000, false); }

// Adds the stored flags to those already set and clears none. Each string is a row of three-digit
// hex numbers without separators: "0123E8" sets flags 18 and 1000. One or two characters left over
// at the end are ignored, and a group for which hextoint gives a negative value is skipped.
void readsuppressedmessages()
{
    if (!suppressedmessages) createsuppressedmessages();
    for (int n = 1; n <= 3; ++n) {
        const std::string s = readsettingstring("User", "Boring" + std::to_string(n), "");
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const int32_t bit = hextoint(std::string_view(s).substr(i, 3));
            if (bit < 0) continue;
            if (static_cast<size_t>(bit) >= suppressedmessages->size())
                suppressedmessages->resize(static_cast<size_t>(bit) + 1, false);
            (*suppressedmessages)[static_cast<size_t>(bit)] = true;
        }
    }
}

void writesuppressedmessages()
{
    std::string strings[3];
    int current = 0;
    if (suppressedmessages) {
        // Stops at 0xFFF, 4095, the largest number that three hex digits can hold.
        for (size_t bit = 0; bit < suppressedmessages->size() && bit <= 0xFFF; ++bit) {
            if (!(*suppressedmessages)[bit]) continue;
            // Each number adds three characters, so a string stops growing at 222, after 74
            // numbers. The three strings hold 222 flags together, lowest numbers first; the break
            // comes before current could be used as an index of 3.
            if (strings[current].size() > 220 && ++current > 2) break;
            strings[current] += wordhex3(static_cast<uint16_t>(bit));
        }
    }
    // All three settings are written even when empty, so that flags cleared since the last time do
    // not come back at the next reading.
    for (int n = 0; n < 3; ++n) writesettingstring("User", "Boring" + std::to_string(n + 1), strings[n]);
}

// Keeps the table and its size, so once-only messages can appear again at once. The stored
// settings change only with the next writesuppressedmessages.
void clearsuppressedmessages()
{
    if (suppressedmessages) std::fill(suppressedmessages->begin(), suppressedmessages->end(), false);
}

void resetmydialoglib()
{
    messageboxticked = false;
    userlevel = 1;
    // Leaves no table, which silences once-only messages until createsuppressedmessages or
    // readsuppressedmessages is called.
    suppressedmessages.reset();
}

} // namespace sv
