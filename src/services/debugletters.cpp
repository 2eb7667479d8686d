#include "services/debugletters.h"

#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/strings.h"
#include "services/uihooks.h"

namespace sv {

std::string debuglettersastext()
{
    std::string s;
    for (int c = '!'; c <= '~'; ++c)
        if (debugoptions.test(static_cast<size_t>(c - 32))) s += static_cast<char>(c);
    return s;
}

void setdebuglettersfromtext(const std::string &text)
{
    debugoptions.reset();
    for (char ch : text) {
        int c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c >= '!' && c <= '~') debugoptions.set(static_cast<size_t>(c - 32));
    }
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
    askinputordefault(loadstr(7143), loadstr(7144), debuglettersastext(), answer);
    setdebuglettersfromtext(answer);
    writedebugoptions();
    uihooks().setmemorytimer(debugoption('9'));
    uihooks().showothertoolsmenu();
}

void resetdebugletters() { debugoptions.reset(); }

} // namespace sv
