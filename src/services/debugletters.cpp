/*
 * Moves the debug switches between their in-memory set, a plain string of characters and a
 * settings entry. Reading and prompting both pass through setdebuglettersfromtext, which replaces
 * the whole set; askdebugletters then saves it before updating the interface.
 */
#include "services/debugletters.h"

#include "platform/ascii.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/strings.h"
#include "services/uihooks.h"

namespace sv {

std::string debuglettersastext()
{
    std::string s;
    // The counter ends at 127, one past '~', which still fits a signed char.
    for (char c = '!'; c <= '~'; ++c)
        if (debugoption(c)) s += c;
    return s;
}

void setdebuglettersfromtext(const std::string &text)
{
    debugoptions.reset();
    for (char ch : text) setdebugoption(asciiupper(ch), true);
}

void readdebugoptions() { setdebuglettersfromtext(readsettingstring("Debug", "Options", "")); }

void writedebugoptions()
{
    const std::string letters = debuglettersastext();
    if (letters.empty()) erasesettingsection("Debug");
    else writesettingstring("Debug", "Options", letters);
}

void askdebugletters()
{
    std::string answer;
    askinputordefault(loadstr(msgdebugoptionscaption), loadstr(msgdebugoptionsprompt), debuglettersastext(), answer);
    setdebuglettersfromtext(answer);
    writedebugoptions();
    uihooks().setmemorytimer(debugoption('9'));
    uihooks().showothertoolsmenu();
}

void resetdebugletters() { debugoptions.reset(); }

} // namespace sv
