// The score window's menus, actions and tool bars: made once when the window
// is created, found by name by the code that enables, checks and shows them.
#include "window/mdichild.h"

#include "services/programstate.h"
#include "services/terminology.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace sv {

namespace {

// One command: the menu it sits in, its name, the other names it is known
// by (its menu item or tool button), its caption and shortcut.
struct Tcommand {
    const char *menu;
    const char *name;
    const char *aliases;
    const char *caption;
    const char *shortcut;
    bool checkable;
};

struct Tmenudef {
    const char *parent;
    const char *name;
    const char *caption;
};

const Tmenudef menus[] = {
    {"", "File1", "&File"},        {"", "Edit1", "&Edit"},       {"", "View1", "&View"},
    {"", "Mode1", "&Mode"},        {"", "Add1", "&Add"},         {"", "Staves1", "&Stave"},
    {"", "Bars1", "&Bar"},         {"", "Page1", "&Page"},       {"", "Tools1", "&Tools"},
    {"", "Sound1", "&Sound"},      {"File1", "miExport", "&Export"},
    {"Tools1", "MItoolsOther", "Othe&r..."}, {"Bars1", "miBarMaintenance1", "Bar &maintenance"},
    {"Edit1", "miDefaultlength", "Default &length"}, {"Edit1", "miDefaultstem", "Default &stem direction"},
    {"Add1", "miNoteAccidentals", "Note &accidentals"}, {"Tools1", "miTABtools", "&TAB tools"},
};

const Tcommand commands[] = {
    // File
    {"File1", "FileNewItem", "", "&New", "", false},
    {"File1", "FileOpenItem", "", "&Open...", "", false},
    {"File1", "miImportABC", "", "Import &ABC...", "", false},
    {"File1", "FileSaveItem", "", "&Save", "Ctrl+S", false},
    {"File1", "FileSaveAsItem", "", "Save &As...", "", false},
    {"File1", "SaveasTemplate", "", "Save as &Template", "", false},
    {"File1", "Savepartofscore", "", "Save part of sco&re...", "", false},
    {"File1", "MergeFileBefore", "", "Merge score &before this stave...", "", false},
    {"File1", "MergeFileAfter", "", "&Merge score after this stave...", "", false},
    {"miExport", "miExporttoPDF", "", "Export to &PDF...", "", false},
    {"miExport", "miPCXoutputitem", "", "Picture of this &page...", "", false},
    {"miExport", "mipcxall", "", "Pictures of &all pages...", "", false},
    {"miExport", "acExportABC", "miExportABC", "&ABC notation...", "", false},
    {"miExport", "miExportasWorddocument2", "", "&Word document...", "", false},
    {"miExport", "toclipboard", "", "To &clipboard", "", false},
    {"miExport", "miSaveMidi", "", "&MIDI file...", "", false},
    {"miExport", "acPCXoutput", "", "Export current page to picture &file", "", false},
    {"miExport", "acPCXall", "", "Export all pages to picture file(s)", "", false},
    {"miExport", "acPagetoClip", "", "This page to &Clipboard", "", false},
    {"miExport", "acExportWord", "", "Export as &Word document", "", false},
    {"File1", "acPrint", "FilePrintItem", "&Print...", "", false},
    {"File1", "PrintOptions", "", "P&rint setup...", "", false},
    {"File1", "InformationItem", "", "&Information...", "", false},
    {"File1", "acClose", "", "Close", "Ctrl+F4", false},
    {"File1", "FileExitItem", "", "E&xit", "", false},
    // Edit
    {"Edit1", "acUndo", "Undo1", "&Undo", "", false},
    {"Edit1", "acToggleEdit", "miAllowediting,tbEdit", "Lock/unlock for editing", "F10", true},
    {"Edit1", "acProperties", "", "&Properties...", "", false},
    {"Edit1", "acsetGA", "", "Set &attributes...", "", false},
    {"Edit1", "acInvisible", "tbInvisible", "Show &invisible objects", "", true},
    {"View1", "miScreeninfo", "", "Screen &information", "", true},
    {"Edit1", "acFindAll", "", "&Find all...", "", false},
    {"Edit1", "acFindhere", "", "Find &here...", "", false},
    {"Edit1", "acMoveObUp", "", "Re-attach to previous stave", "", false},
    {"Edit1", "acMoveObDn", "", "Re-attach to next stave", "", false},
    {"Edit1", "miCentertext", "", "Centralise text", "", false},
    {"Edit1", "miflatcurve", "", "&Flatten curve", "", false},
    {"Edit1", "miInvertCurve", "", "In&vert curve", "", false},
    {"miDefaultlength", "miBreve", "", "Breve (&1)", "", true},
    {"miDefaultlength", "miSemibreve", "", "Semibreve (&2)", "", true},
    {"miDefaultlength", "miMinim", "", "Minim (&3)", "", true},
    {"miDefaultlength", "miCrotchet", "", "Crotchet (&4)", "", true},
    {"miDefaultlength", "miQuaver", "", "Quaver (&5)", "", true},
    {"miDefaultlength", "miSemiquaver", "", "Semiquaver (&6)", "", true},
    {"miDefaultlength", "miDemisemiquaver", "", "Demisemiquaver (&7)", "", true},
    {"miDefaultlength", "miHemidemisemiquaver", "", "Hemidemisemiquaver (&8)", "", true},
    {"miDefaultstem", "miUp", "", "&Up", "", true},
    {"miDefaultstem", "miDown", "", "&Down", "", true},
    {"miDefaultstem", "miNone", "", "&None", "", true},
    {"miDefaultstem", "miAutomatic", "", "&Automatic", "", true},
    // View
    {"View1", "miRuler", "", "With rulers", "", true},
    {"View1", "miRestoreallbuttons1", "", "Hide side toolbar", "", false},
    {"View1", "acHideBut", "", "Hide &button", "", false},
    {"View1", "pageRedraw", "", "&Redraw page", "", false},
    {"View1", "Redrawstave1", "", "Redraw stave", "", false},
    {"View1", "acPageTop", "", "Top of page", "", false},
    {"View1", "acPageBottom", "", "Page bottom", "", false},
    // Mode
    {"Mode1", "acMidiIn", "tbMidiIn", "&MIDI keyboard input", "", true},
    {"Mode1", "acInstrumentchange", "", "Instrument Change", "Shift+F12", false},
    // Add
    {"Add1", "PlaceClef", "", "&Clef", "", false},
    {"Add1", "PlaceTimeSignature", "", "&Time signature", "", false},
    {"Add1", "PlaceKeysignature", "", "&Key signature", "", false},
    {"Add1", "miAddTempo", "", "Tem&po mark", "", false},
    {"Add1", "tbChordname", "", "C&hord name", "", false},
    {"Add1", "miPedallingLine", "", "Pe&dalling line", "", false},
    {"Add1", "ac8va", "", "&Octave marking", "", false},
    {"Add1", "miOtherAdd", "", "&Other...", "", false},
    {"Add1", "tbhrest", "", "&Multi-bar rest", "", false},
    {"miNoteAccidentals", "miQuartersharp", "", "Quarter sharp", "", false},
    {"miNoteAccidentals", "miQuarterflat", "", "Quarter flat", "", false},
    {"miNoteAccidentals", "miThreequartersharp", "", "Three-quarter sharp", "", false},
    {"miNoteAccidentals", "miThreequarterflat", "", "Three-quarter flat", "", false},
    // Stave
    {"Staves1", "NewstaveAbove", "", "Add new stave above", "", false},
    {"Staves1", "NewstaveBelow", "", "Add new stave below", "", false},
    {"Staves1", "DeleteStaveitem", "", "Delete this stave", "", false},
    {"Staves1", "Bindtonext", "", "&Bind to next", "", false},
    {"Staves1", "Sortstaveitem", "", "S&ort...", "", false},
    {"Staves1", "Transpose", "", "&Transpose...", "", false},
    {"Staves1", "miGotoStaveNamed", "", "&Next stave named...", "", false},
    {"Staves1", "acstavenamemaintenance", "", "Stave name maintenance", "", false},
    {"Staves1", "acDelEmptyStaves", "", "Delete &empty staves", "", false},
    {"Staves1", "acFillSystem", "", "&Fill system", "", false},
    {"Staves1", "acnewsystembelow", "", "New system &below", "", false},
    {"Staves1", "acNewsystemabove", "", "New system &above", "", false},
    {"Staves1", "acDelsystem", "", "&Delete system", "", false},
    {"Staves1", "acSysWiz", "", "System &wizard...", "", false},
    {"Staves1", "AppendNewSystem", "", "A&ppend new system", "", false},
    {"Staves1", "PlaceAnotherSystem", "", "Place another s&ystem", "", false},
    {"Staves1", "pushleft", "", "Push &left", "", false},
    {"Staves1", "chopleft", "", "Chop l&eft", "", false},
    {"Staves1", "Chopright", "", "Chop &right", "", false},
    {"Staves1", "acJustifyall", "", "&Justify system", "Ctrl+J", false},
    {"Staves1", "acTimeAlign", "", "Align Notes by &Time", "", false},
    // Bar
    {"Bars1", "miBarnumber", "", "&Bar number...", "", false},
    {"Bars1", "miForcebarnumbertobe", "", "&Force bar number to be...", "", false},
    {"miBarMaintenance1", "acBarmaintain", "", "Bar &maintenance", "", false},
    {"miBarMaintenance1", "acRenBars", "miBarMaintenance2", "&Bar numbering", "", false},
    {"Bars1", "acmultbarcompress", "", "&Compress multi-bar rests", "", false},
    {"Bars1", "miMergetomultibarrest", "", "Merge to multi-bar rest", "", false},
    {"Bars1", "miCheckbarlength", "", "Check this one bar length", "", false},
    {"Bars1", "acBarcheck", "mibarcheck", "Check bar lengths", "Shift+F8", false},
    {"Bars1", "acchecklastbar", "", "Check last bar", "", false},
    {"Bars1", "miMake1sttimebar", "", "Make 1st time bar", "", false},
    {"Bars1", "miMake2ndtimebar", "", "Make 2nd time bar", "", false},
    {"Bars1", "mibarInformation", "", "Advanced information", "", false},
    {"Bars1", "acMoveFirstUp", "", "Move first bar up", "", false},
    {"Bars1", "acMoveLastDown", "", "Move last bar down", "", false},
    {"pumSymbol", "miMultibarrestvalue", "", "Change multi-bar rest value", "", false},
    {"pumbarline", "acchecklastbar", "", "Check last bar", "", false},
    {"pumstave", "miCheckbarlength", "", "Check this one bar length", "", false},
    {"Tools1", "acBarcheck", "", "Check bar lengths", "Shift+F8", false},
    {"", "acChordmode", "", "Chord name", "Shift+F9", false},
    {"pumhidebut", "miRemovebutton", "", "Remove button from toolbar", "", false},
    {"pumhidebut", "miRestoreallbuttons2", "", "Restore all buttons", "", false},
    {"pumhidebut", "miHidethisbutton1", "", "Reduce to text single button", "", false},
    // Page
    {"Page1", "Repaginateitem", "", "&Repaginate", "", false},
    {"Page1", "PageLayoutitem", "", "Page &layout...", "", false},
    {"Page1", "Stavesizeitem", "", "Stave &size...", "", false},
    {"Page1", "DefineHeadersFooters", "", "&Headers and footers", "", false},
    {"Page1", "acPageNum", "", "Page &numbers...", "", false},
    {"Page1", "FormatforGHB1", "", "Format for &GHB", "", false},
    {"Page1", "AdjustStaveverticalspacing1", "", "&Adjust vertical stave spacing", "", false},
    {"Page1", "miStrongRepaginate", "", "Strong repaginate", "Ctrl+F5", false},
    {"pumstave", "miPageBreakAfter", "", "Page break after", "", true},
    // Tools
    {"Tools1", "acStyleCheck", "", "&Style check", "", false},
    {"Tools1", "acPartExtract", "", "&Part extraction...", "", false},
    {"Tools1", "acReflow", "", "&Reflow...", "Ctrl+F7", false},
    {"Tools1", "acTidyTools", "", "Ti&dy tools...", "Alt+F6", false},
    {"Tools1", "acBarNeaten", "", "Neaten music", "F6", false},
    {"Tools1", "NeatenBars", "miNeatenstave", "&Neaten this system", "Shift+F6", false},
    {"Tools1", "miNeatenthispage", "", "&Neaten this page", "", false},
    {"Tools1", "Neatenwholescore1", "", "&Neaten whole score", "Ctrl+F6", false},
    {"Tools1", "miChoirtoPianoReduction", "", "&Choir to piano reduction", "", false},
    {"Tools1", "miDoubleHalvenotevalues", "", "&Double or halve note values", "", false},
    {"Tools1", "miSwungDuplets", "", "S&wung duplets", "", false},
    {"Tools1", "miSet", "", "S&et...", "", false},
    {"Tools1", "miRequestSpot", "", "Request &spot", "", false},
    {"Tools1", "miAutotuplet", "", "&Automatic tuplets", "", false},
    {"Tools1", "miDelTempOb", "", "Delete &temporary objects", "", false},
    {"Tools1", "miTimingstoText", "", "Timings to te&xt", "", false},
    {"Tools1", "acExtProp", "", "E&xtended properties", "", false},
    {"Tools1", "AlignNotes1", "", "&Fix up note alignment", "", false},
    {"Tools1", "midiagnostic", "", "Diagnostic", "", false},
    {"Tools1", "miCompressFontlist", "", "Compress font list", "", false},
    {"Tools1", "miChecks", "", "Check Fonts", "", false},
    {"Tools1", "miHyphenationcheck", "", "Hyphenation check", "", false},
    {"MItoolsOther", "miPagecoverage", "", "Page coverage information", "", false},
    {"MItoolsOther", "miDeleteoffscreenobjects", "", "Delete off-screen objects", "", false},
    {"MItoolsOther", "miSeparateHyphensinLyrics", "", "Separate hyphens in lyrics", "", false},
    {"MItoolsOther", "acUniformHairpins", "", "Uniform hairpins", "", false},
    {"MItoolsOther", "miDelDuplicFermata", "", "Delete duplicate fermata", "", false},
    {"MItoolsOther", "acHuntthepiano", "", "Hunt the piano", "", false},
    {"MItoolsOther", "miFormatforGHB", "", "Format for GHB", "", false},
    {"MItoolsOther", "micourtesykeysigchanges", "", "Add courtesy keysig changes at stave end", "", false},
    {"MItoolsOther", "miGuesstexttypesfromscratch", "", "Guess text types from scratch", "", false},
    {"miTABtools", "miTABtoolsitem", "", "TAB tools for fretted instruments", "", false},
    {"Sound1", "acsound", "", "&Play", "F2", false},
    {"Sound1", "acPlaysystem", "", "Play system", "", false},
    {"Sound1", "acPlayAll", "", "Play whole score", "", false},
    {"Sound1", "miPlayagain", "", "Play &again", "Shift+F2", false},
    {"Sound1", "tbfeedback", "", "Audible &feedback", "", true},
    {"Sound1", "acswung", "", "Swung Duplets", "", false},
    {"pumtempo", "miChangebeatsperminute", "", "Change beats per minute", "", false},
    {"pumNote", "miChangepercmap", "", "Change percussion map", "", false},
    {"pumNote", "minoteInfo", "", "Info", "", false},
    {"pumtext", "miTextInformation", "", "Information", "", false},
    {"pumtext", "miEnharmonicchange", "", "Enharmonic change", "", false},
    {"pumstave", "miInformation", "", "Information", "", false},
    {"pumstave", "miStaveGuide", "", "Notation guide", "", false},
    {"pumpage", "miLayoutGuide", "", "Notation guide", "", false},
    {"", "tbuseropts", "", "User options", "", false},
    {"", "acDelFocusobject", "", "Delete", "", false},
    {"", "acDeleteBlk", "", "Delete", "", false},
    {"", "acChgAttr", "", "Alter attributes", "", false},
};

const char *const popupmenus[][2] = {
    {"pumpage", " page setup "},         {"pumstave", " %s setup"},       {"pumcurve", " curve setup"},
    {"pumClef", " clef setup"},          {"pumbarline", " barline setup "}, {"pumaccidental", " accidental setup"},
    {"pumshape", " shape setup"},        {"pumline", " line setup"},      {"pumkeysig", " key signature"},
    {"pumTimeSig", "timesig"},           {"pumtext", " text setup"},      {"pumHairpin", " hairpin setup"},
    {"pumNote", " note setup"},          {"pumtwiddly", " arpeggiando "}, {"pumSymbol", " symbol "},
    {"pumtempo", " tempo mark"},
    {"pumhidebut", " toolbar"},
};

QString capitalised(const std::string &word)
{
    QString w = QString::fromStdString(word);
    if (!w.isEmpty()) w[0] = w[0].toUpper();
    return w;
}

} // namespace

QAction *TMDIChild::action(const QString &name) const
{
    if (QAction *a = actions_.value(name.toLower(), nullptr)) return a;
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QMenu *TMDIChild::menu(const QString &name) const
{
    return menus_.value(name.toLower(), nullptr);
}

void TMDIChild::registermenu(QMenu *m)
{
    menus_.insert(m->objectName().toLower(), m);
    actions_.insert(m->objectName().toLower(), m->menuAction());
}

QToolBar *TMDIChild::toolbar(const QString &name) const
{
    return findChild<QToolBar *>(name);
}

void TMDIChild::createmenus()
{
    MainMenu2 = new QMenuBar(this);
    MainMenu2->setObjectName(QStringLiteral("MainMenu2"));
    MainMenu2->setNativeMenuBar(false);
    MainMenu2->hide(); // the frame shows it merged into its own
    for (const Tmenudef &m : menus) {
        QMenu *parentmenu = m.parent[0] ? menu(QString::fromLatin1(m.parent)) : nullptr;
        QMenu *made = parentmenu ? parentmenu->addMenu(QString::fromLatin1(m.caption))
                                 : MainMenu2->addMenu(QString::fromLatin1(m.caption));
        made->setObjectName(QString::fromLatin1(m.name));
        made->menuAction()->setObjectName(QString::fromLatin1(m.name));
        menus_.insert(QString::fromLatin1(m.name).toLower(), made);
        actions_.insert(QString::fromLatin1(m.name).toLower(), made->menuAction());
    }
    for (const char *const *p : popupmenus) {
        auto *popup = new QMenu(this);
        popup->setObjectName(QString::fromLatin1(p[0]));
        menus_.insert(QString::fromLatin1(p[0]).toLower(), popup);
    }
    labtoolbar = new QLabel(this);
    labtoolbar->setObjectName(QStringLiteral("labtoolbar"));
    labtoolbar->hide();
    LabNobjects = new QLabel(this);
    LabNobjects->setObjectName(QStringLiteral("LabNobjects"));
    LabNobjects->hide();

    for (const Tcommand &c : commands) {
        // The mode code made some commands already: they go into the menus as they are.
        QAction *a = findChild<QAction *>(QString::fromLatin1(c.name), Qt::FindDirectChildrenOnly);
        if (!a) {
            a = new QAction(QString::fromLatin1(c.caption), this);
            a->setObjectName(QString::fromLatin1(c.name));
            if (c.shortcut[0]) {
                a->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
                a->setShortcutContext(Qt::WindowShortcut);
            }
            addAction(a);
        }
        if (c.checkable) a->setCheckable(true);
        if (QMenu *m = c.menu[0] ? menu(QString::fromLatin1(c.menu)) : nullptr) m->addAction(a);
        actions_.insert(QString::fromLatin1(c.name).toLower(), a);
        for (const QString &alias : QString::fromLatin1(c.aliases).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!findChild<QAction *>(alias, Qt::FindDirectChildrenOnly)) actions_.insert(alias.toLower(), a);
    }
    // The separator before the two tool items that stay hidden.
    QMenu *tools = menu(QStringLiteral("Tools1"));
    QAction *separator = tools->insertSeparator(action(QStringLiteral("miRequestSpot")));
    separator->setObjectName(QStringLiteral("sepRequestSpot"));
    actions_.insert(QStringLiteral("seprequestspot"), separator);
}

void TMDIChild::setpopupheadings()
{
    for (const char *const *p : popupmenus) {
        QString heading = QString::fromLatin1(p[1]);
        if (heading.contains(QLatin1String("%s"))) heading.replace(QLatin1String("%s"), QString::fromStdString(termstave()));
        QMenu *popup = menu(QString::fromLatin1(p[0]));
        popup->setProperty("sidetext", heading);
        for (QAction *a : popup->actions()) a->setStatusTip(heading);
    }
}

void TMDIChild::setterminologycaptions()
{
    const QString stave = QString::fromStdString(termstave()), bar = QString::fromStdString(termbar());
    auto set = [this](const char *name, const QString &caption) {
        if (QAction *a = action(QString::fromLatin1(name))) a->setText(caption);
    };
    set("miCentertext", QString::fromLatin1(language == 0 ? "Centralise" : "Centralize") + QStringLiteral(" text"));
    set("miGotoStaveNamed", QStringLiteral("&Next ") + stave + QStringLiteral(" named..."));
    set("miBarnumber", QStringLiteral("&") + capitalised(termbar()) + QStringLiteral(" number..."));
    set("acMoveObUp", QStringLiteral("Re-attach to previous ") + stave);
    set("acMoveObDn", QStringLiteral("Re-attach to next ") + stave);
    if (action(QStringLiteral("miBarMaintenance2"))->isVisible())
        set("miBarMaintenance2", QStringLiteral("&") + capitalised(termbar()) + QStringLiteral(" numbering"));
    const char *const items[8] = {"miBreve",  "miSemibreve",  "miMinim",          "miCrotchet",
                                  "miQuaver", "miSemiquaver", "miDemisemiquaver", "miHemidemisemiquaver"};
    for (int d = 0; d < 8; ++d)
        set(items[d], QString::fromStdString(termduration(uint8_t(d))) +
                          QStringLiteral(" (&%1)").arg(d + 1));
    set("miMergetomultibarrest", QStringLiteral("Merge to multi-") + bar + QStringLiteral(" rest"));
    set("miCheckbarlength", QStringLiteral("Check this one ") + bar + QStringLiteral(" length"));
    set("acBarcheck", QStringLiteral("Check %1 lengths").arg(bar));
    if (QMenu *m = menu(QStringLiteral("Staves1"))) m->setTitle(QStringLiteral("&") + capitalised(termstave()));
    set("NewstaveAbove", QStringLiteral("Add new %1 above").arg(stave));
    set("NewstaveBelow", QStringLiteral("Add new %1 below").arg(stave));
    set("DeleteStaveitem", QStringLiteral("Delete this ") + stave);
    set("MergeFileBefore", QStringLiteral("Merge score &before this %1...").arg(stave));
    set("MergeFileAfter", QStringLiteral("&Merge score after this %1...").arg(stave));
    set("Redrawstave1", QStringLiteral("Redraw ") + stave);
    set("acchecklastbar", QStringLiteral("Check last ") + bar);
    set("acstavenamemaintenance", capitalised(termstave()) + QStringLiteral(" name maintenance"));
    set("miMake1sttimebar", QStringLiteral("Make 1st time ") + bar);
    set("miMake2ndtimebar", QStringLiteral("Make 2nd time ") + bar);
}

void TMDIChild::showdebugmenus()
{
    const bool on = debugoption('+');
    for (const char *name : {"midiagnostic", "miCompressFontlist", "mibarInformation"})
        action(QString::fromLatin1(name))->setVisible(on);
}

bool isinmainmenu(const QAction *item, const QMenuBar *mainmenu)
{
    return item && mainmenu && mainmenu->actions().contains(const_cast<QAction *>(item));
}

} // namespace sv
