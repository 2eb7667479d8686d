// The score window's command registry: the menus, and every command
// file's rows gathered in the order of their places.
#include "window/commandregistry.h"

#include "window/mdichild.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <vector>

namespace sv {

void inert(TMDIChild &) {}

// Because each call appends, the order of the calls is the order of the items. If the window has
// no menu or no action of that name, nothing happens.
void placerow(TMDIChild &w, const char *popup, const char *name)
{
    QMenu *m = w.menu(QString::fromLatin1(popup));
    QAction *a = w.action(QString::fromLatin1(name));
    if (m && a) m->addAction(a); // an item already shown moves to the end
}

bool rule::ready(const Tmenustate &m) { return !m.inserting; }
bool rule::musicmode(const Tmenustate &m) { return m.mode == emmusic; }
bool rule::always(const Tmenustate &) { return true; }
bool rule::musicready(const Tmenustate &m) { return musicmode(m) && ready(m); }
// Level 1 is kept out; 2 and above pass.
bool rule::musicadvanced(const Tmenustate &m) { return musicmode(m) && m.userlevel > 1; }
bool rule::musicreadyadvanced(const Tmenustate &m) { return musicready(m) && m.userlevel > 1; }
// The score is shown as music or as its print preview.
bool rule::scoreshownready(const Tmenustate &m) { return (m.mode == emmusic || m.mode == empreview) && ready(m); }
// A page is shown: music, or its header or footer.
bool rule::pageshownready(const Tmenustate &m)
{
    return (m.mode == emmusic || m.mode == emhead || m.mode == emfoot) && ready(m);
}
// Clefs, keys, times and tempi go on staves that are no TAB staves.
bool rule::notationstave(const Tmenustate &m) { return musicmode(m) && (m.stavetype < 2 || m.stavetype > 4); }
bool rule::undoable(const Tmenustate &m) { return musicready(m) && m.undoable; }
bool rule::never(const Tmenustate &) { return false; }

bool rule::musiccommands(const Tmenustate &m) { return m.commandmode == emmusic; }
bool rule::textcommands(const Tmenustate &m)
{
    return m.commandmode == emmusic || m.commandmode == emhead || m.commandmode == emfoot;
}
bool rule::redrawcommands(const Tmenustate &m) { return m.commandmode == emmusic || m.commandmode == emkeyboard; }
bool rule::previewcommand(const Tmenustate &m) { return m.commandmode == emmusic || m.commandmode == empreview; }

// Needs a valid stave as well as a later page: with 3 pages it holds on 1 and 2 but not on 3.
bool rule::nextpage(const Tmenustate &m) { return m.navigating && m.stavevalid && m.page < m.lastpage; }
bool rule::previouspage(const Tmenustate &m) { return m.navigating && m.stavevalid && m.page > 1; }
bool rule::notfirststave(const Tmenustate &m) { return m.navigating && m.stave > 1; }
bool rule::notlaststave(const Tmenustate &m) { return m.navigating && m.stavecount > 1 && m.stave < m.stavecount; }
bool rule::scorehasnotes(const Tmenustate &m) { return m.navigating && m.hasnotes; }
bool rule::morestaves(const Tmenustate &m) { return m.navigating && m.stavecount > 1; }
// False only when the system runs from stave 1 to the last one. In a score of 8 staves, a system
// of 1 to 4 passes and one of 1 to 8 does not.
bool rule::notwholescore(const Tmenustate &m)
{
    return m.navigating && m.stavevalid && (m.systemfirst != 1 || m.systemlast != m.stavecount);
}
// Compares the ends of the cursor's system with the ends of the score: with 8 staves and a system
// of 5 to 8 there is none below, but there is one above.
bool rule::systembelow(const Tmenustate &m) { return m.navigating && m.stavevalid && m.systemlast < m.stavecount; }
bool rule::systemabove(const Tmenustate &m) { return m.navigating && m.stavevalid && m.systemfirst > 1; }

namespace {

// A menu's row stands before the rows that name it as their parent: Tools1 comes before miSet, and
// miSet before miSetlength. Keep that order when adding a submenu. The ampersand in a caption
// marks its key letter.
const Tmenurow menus[] = {
    {"", "File1", "&File"},        {"", "Edit1", "&Edit"},       {"", "View1", "&View"},
    {"", "Mode1", "&Mode"},        {"", "Add1", "&Add"},         {"", "Staves1", "&Stave"},
    {"", "Bars1", "&Bar"},         {"", "Page1", "&Page"},       {"", "Tools1", "&Tools"},
    {"", "Sound1", "&Sound"},      {"File1", "miExport", "&Export"},
    {"Tools1", "MItoolsOther", "Othe&r..."}, {"Bars1", "miBarMaintenance1", "Bar &maintenance"},
    {"Edit1", "miDefaultlength", "Default &length"}, {"Edit1", "miDefaultstem", "Default &stem direction"},
    {"Add1", "miNoteAccidentals", "Note &accidentals"}, {"Tools1", "miTABtools", "&TAB tools"},
    {"Tools1", "miSet", "S&et..."}, {"miSet", "miSetlength", "Default Note Length"},
    {"miSet", "miSetstem", "Default Stem Direction"}, {"miSet", "miSetoctave", "Midi Input Octave shift"},
};

// Only the stave menu's text has a %s to be filled in; the others are used as they stand. An empty
// text means that the menu has no side text.
const Tpopuprow popups[] = {
    {"pumpage", " page setup "},         {"pumstave", " %s setup"},       {"pumcurve", " curve setup"},
    {"pumClef", " clef setup"},          {"pumbarline", " barline setup "}, {"pumaccidental", " accidental setup"},
    {"pumshape", " shape setup"},        {"pumline", " line setup"},      {"pumkeysig", " key signature"},
    {"pumTimeSig", "timesig"},           {"pumtext", " text setup"},      {"pumHairpin", " hairpin setup"},
    {"pumNote", " note setup"},          {"pumtwiddly", " arpeggiando "}, {"pumSymbol", " symbol "},
    {"pumtempo", " tempo mark"},
    {"pumhidebut", " toolbar"},          {"pumpropdel", ""},               {"pumbadbar", ""},
};

// Each name spelled once, so that the list can be held against the sources.
#define SV_COMMANDFILE(rows) Tcommandfile{#rows, rows}
// Each entry pairs a function's name, as text, with the function itself, and none is called here.
// The order matters only for rows with equal places, which keep the order of this list.
const Tcommandfile commandfilelist[] = {
    SV_COMMANDFILE(addcommandrows), SV_COMMANDFILE(barcommandrows), SV_COMMANDFILE(checkscommandrows),
    SV_COMMANDFILE(cleanupcommandrows), SV_COMMANDFILE(editcommandrows), SV_COMMANDFILE(explaincommandrows),
    SV_COMMANDFILE(exportcommandrows), SV_COMMANDFILE(filecommandrows), SV_COMMANDFILE(findcommandrows),
    SV_COMMANDFILE(infocommandrows), SV_COMMANDFILE(linescommandrows), SV_COMMANDFILE(lyriccommandrows),
    SV_COMMANDFILE(modecommandrows), SV_COMMANDFILE(musictoolscommandrows), SV_COMMANDFILE(notescommandrows),
    SV_COMMANDFILE(objectscommandrows), SV_COMMANDFILE(pagecommandrows), SV_COMMANDFILE(popupcommandrows),
    SV_COMMANDFILE(partextractcommandrows), SV_COMMANDFILE(propertiescommandrows),
    SV_COMMANDFILE(scorecommandrows), SV_COMMANDFILE(soundcommandrows), SV_COMMANDFILE(stavecommandrows),
    SV_COMMANDFILE(systemcommandrows), SV_COMMANDFILE(textobjectscommandrows),
    SV_COMMANDFILE(tidycommandrows), SV_COMMANDFILE(toolbarcommandrows), SV_COMMANDFILE(toolscommandrows),
    SV_COMMANDFILE(viewcommandrows),
};
#undef SV_COMMANDFILE

} // namespace

std::span<const Tcommandfile> commandfiles() { return commandfilelist; }

std::span<const Tcommandrow> commandrows()
{
    // Built on the first call and never changed afterwards, so the spans and row pointers given
    // out stay valid until the program ends. The rows are copied, so a change to a command file's
    // own table after that would not show here.
    static const std::vector<Tcommandrow> rows = [] {
        std::vector<Tcommandrow> all;
        for (const Tcommandfile &file : commandfilelist)
            for (const Tcommandrow &c : file.rows()) all.push_back(c);
        // The sort must be stable: rows that share a place, such as all those with 0, keep the
        // order in which they were gathered. Places 2010, 0, 1000, 0 become 0, 0, 1000, 2010, with
        // the two zeros in their first order.
        std::stable_sort(all.begin(), all.end(),
                         [](const Tcommandrow &a, const Tcommandrow &b) { return a.place < b.place; });
        return all;
    }();
    return rows;
}

std::span<const Tmenurow> menurows() { return menus; }
std::span<const Tpopuprow> popuprows() { return popups; }

// The search follows the sorted order and stops at the first match by name or alias, so if two
// rows answer to one name, the one with the lower place is found.
const Tcommandrow *commandrow(std::string_view name) { return findrow(commandrows(), name); }

} // namespace sv
