// The hint that lists what a special-character prefix composes shows the
// characters as the score stores them, those outside Latin-1 too, one
// composition a line.
#include "windowfixture.h"

#include "services/mydialoglib.h"
#include "window/commands_text.h"

namespace {

using namespace sv;

class Composehint : public svtest::WindowTest {};

TEST_F(Composehint, TheCompositionListShowsEveryComposedCharacter)
{
    struct Case {
        char prefix;
        const char *shown; // UTF-8, a line of the hint
    };
    const Case cases[] = {
        {'=', "For   \u20AC  type  E"}, // the euro sign
        {'O', "For   \u0153  type  e"}, // oe
        {'~', "For   \u0161  type  s"}, // s caron
        {'o', "For   \u00E5  type  a"}, // Latin-1 as before
    };
    stave(100);
    extents();
    open();
    userlevel = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        resettexttool(session);
        specialtextkey(*window);
        typetextkey(*window, c.prefix, 0);
        const QString hint = window->ScrollBox1->toolTip();
        EXPECT_TRUE(hint.split(QLatin1Char('\n')).contains(QString::fromUtf8(c.shown))) << hint.toStdString();
    }
    resettexttool(session);
}

} // namespace
