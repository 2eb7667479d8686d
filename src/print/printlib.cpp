/*
 * Compares the score's page and margins with what the printer reports and asks the user before a
 * job goes on past a mismatch. Inch measures are turned into display units, then compared as whole
 * steps of the precision shown, so a difference the user could not read raises no question. Paper
 * size and margins are asked about separately, and a refusal of either stops the job.
 */
#include "print/printlib.h"

#include "model/common.h"
#include "model/score.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/strings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sv {

namespace {

int64_t roundedunits(double v)
{
    const double k = unitsoption == 0 ? 1000 : 10;
    return static_cast<int64_t>(std::nearbyint(v * k));
}

// One printf piece of the limit messages.
std::string measuretext(int n, int precision, double value, const std::string &unit)
{
    // The loaded text must take two ints, a double and a string, in that order; a result over 127
    // characters is cut.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, loadstr(n).c_str(), 1, precision, value, unit.c_str());
    return buffer;
}

} // namespace

double inchestodisplayunits(double inches) { return unitsoption == 0 ? inches : inches * 25.4; }

bool isgreaterrounded(double a, double b) { return roundedunits(a) > roundedunits(b); }

// With inches, a page of 8.270 on paper of 8.264 is compared as 8270 against 8284 and passes.
bool exceedspaper(double page, double paper)
{
    return isgreaterrounded(page, paper + inchestodisplayunits(papertolerance));
}
bool islessrounded(double a, double b) { return roundedunits(a) < roundedunits(b); }

bool checkprinterlimits(const Tscore &score)
{
    const bool inches = unitsoption == 0;
    const uint8_t unitcode = inches ? 1 : 0;
    const int precision = inches ? 3 : 1;
    const std::string unit = inches ? "\"" : "mm";

    Tpagesetup page = score.pagesetup;
    // A landscape page is turned a quarter clockwise, so 11 x 8.5 is compared as 8.5 x 11. The
    // margins move in a ring, hence the untouched copy to read from; the score itself is not
    // changed.
    if (page.orientation == 1) {
        const Tpagesetup old = page;
        page.topm = old.leftm;
        page.leftm = old.botm;
        page.botm = old.rightm;
        page.rightm = old.topm;
        page.width = old.height;
        page.height = old.width;
    }
    if (!pagedata.refreshfromprinter()) {
        showmessagebox(loadstr(msgprinterdriver), loadstr(msgprinterdriverproblem), mterror, mbok);
        return false;
    }

    std::string text;
    const double width = inchestodisplayunits(page.width), height = inchestodisplayunits(page.height);
    const double paperwidth = pagedata.pagemeasure(0, unitcode), paperheight = pagedata.pagemeasure(1, unitcode);
    if (exceedspaper(width, paperwidth))
        text += measuretext(20003, precision, width, unit) + measuretext(20004, precision, paperwidth, unit);
    if (exceedspaper(height, paperheight))
        text += measuretext(20005, precision, height, unit) + measuretext(20004, precision, paperheight, unit);
    if (!text.empty() && showmessageboxtext(text + loadstr(msgprintanyway), mterror, mbyes | mbno) != mryes)
        return false;

    text.clear();
    struct Side {
        int word;
        double margin;
        uint8_t selector;
    };
    const Side sides[4] = {{20009, page.leftm, 3}, {20010, page.topm, 2}, {20011, page.rightm, 4},
                           {20012, page.botm, 5}};
    for (const Side &side : sides) {
        const double margin = inchestodisplayunits(side.margin);
        const double printer = pagedata.pagemeasure(side.selector, unitcode);
        // Equal after rounding passes: 0.2500 against 0.2504 inches is 250 on both sides.
        if (!islessrounded(margin, printer)) continue;
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, loadstr(msgmarginsize).c_str(), loadstr(side.word).c_str(), 1, precision,
                      margin, unit.c_str());
        text += buffer + measuretext(20008, precision, printer, unit);
    }
    if (text.empty()) return true;
    return showmessagebox(loadstr(msgprinterdriver), text + loadstr(msgprintanyway), mterror, mbyes | mbno) == mryes;
}

} // namespace sv
