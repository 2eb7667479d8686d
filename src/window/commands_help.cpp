/*
 * Gives the score window's controls their explanation texts and runs the Explain button. The texts
 * are registered under control names in the window's TMFMHelp, and tool bar buttons without a name
 * take that of their action so that the two can be matched. A click on the button gathers the
 * explanations and then enters help mode; it does nothing in a window that has no TMFMHelp.
 */
#include "window/commands_help.h"

#include "services/mydialoglib.h"
#include "services/ui/explainhelp.h"
#include "window/commandregistry.h"
#include "window/commands_toolbar.h"
#include "window/mdichild.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace sv {

namespace {

// The name must equal the control's object name exactly. The context is passed on with the text,
// and is 0 where an entry has no number of its own.
struct Texplanation {
    const char *name;
    const char *text;
    int32_t context;
};

const Texplanation explanations[] = {
    {"tbLyric0", "Type the words sung under the notes, syllable by syllable.", 0},
    {"tbstrings", "Choose the strings of a TAB stave.", 0},
    {"tbnotepos", "Line up the notes of the staves by their time in the bar.", 0},
    {"tblyric2", "Type a further verse of words under the notes.", 0},
    {"tbChordname2", "Type chord names above the stave.", 0},
    {"tbtuplet", "Mark the selected notes as a tuplet.", 0},
    {"tbtriplets", "Mark the selected notes as triplets.", 0},
    {"tbslur", "Draw a slur between two notes.", 0},
    {"tbslurover", "Draw a slur over the selected notes.", 0},
    {"tbshape", "Draw a rectangle, circle, ellipse or square on the page.", 0},
    {"tbpreview", "Shows this page as it will be printed. Press it again to go back to editing.", 5101},
    {"tbexplain0", "Press this button, then click a button or a control to have it explained.", 0},
};

} // namespace

// Call this once the tool bars are filled: a button added later keeps its empty name. A TMFMHelp
// the window already has is used again, and names already set on buttons are left alone.
void installwindowexplain(TMDIChild &window)
{
    auto *help = TMFMHelp::of(&window);
    if (!help) help = new TMFMHelp(&window);
    for (const Texplanation &e : explanations)
        help->HelpText.add(QString::fromLatin1(e.name), QString::fromUtf8(e.text), e.context);
    // The buttons a tool bar makes for its commands are known by their command's name.
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (QWidget *button = bar->widgetForAction(a))
                if (button->objectName().isEmpty() && !a->objectName().isEmpty())
                    button->setObjectName(a->objectName());
    rowbutton(window, window.tbexplain0, "tbexplain0");
}

namespace {

// Click a control next to have it explained.
void tbexplain0Click(TMDIChild &w)
{
    // The explanations are gathered at each click, before help mode starts.
    TMFMHelp *help = TMFMHelp::of(&w);
    if (!help || !isonprimarymonitor()) return;
    help->collectexplanations();
    help->enterhelpmode();
}

// Not while an object is being moved.
bool explainable(const Tmenustate &m) { return m.commandmode != emmovingobject; }

// The row names no menu, so the command depends on its button.
const Tcommandrow explainrows[] = {
    {"tbexplain0", "", 0, "", "?", "", false, tbexplain0Click, explainable},
};

} // namespace

std::span<const Tcommandrow> explaincommandrows() { return explainrows; }

} // namespace sv
