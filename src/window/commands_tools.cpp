/*
 * Carries out the tools commands on a score: neatening, note alignment, style and hyphenation
 * checks, note value changes, piano reduction, and information on fonts and ink. The commands that
 * work on a range turn a dialog's choice or a fixed extent into a first and last stave and give up
 * when these are not valid. Alignment, hyphenation, note values and reduction then open a Tedit
 * over the staves, change them and commit; neatening hands the document to neatenstaves instead.
 * Several choices are kept in program settings and fill the dialog the next time.
 */
#include "window/commands_tools.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "window/mdichild.h"

#include "window/commandsupport.h"
#include "model/edit.h"
#include "dialogs/doublehalve.h"
#include "dialogs/pianoredform.h"
#include "dialogs/rtfreport.h"
#include "dialogs/styleadvisor.h"
#include "dialogs/extentform.h"
#include "dialogs/hyphenlist.h"
#include "dialogs/neatendialogs.h"
#include "services/programsettings.h"

#include "documents/openscore.h"
#include "platform/canvas.h"
#include "layout/neatenrange.h"
#include "layout/pagination.h"
#include "layout/pianoreduction.h"
#include "layout/tidytools.h"
#include "model/common.h"
#include "model/notecolumns.h"
#include "model/systems.h"
#include "model/textmeasure.h"
#include "model/notevalues.h"
#include "model/undo.h"
#include "operations/notevaluechange.h"
#include "services/hyphenation.h"
#include "services/library1.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/screen.h"
#include "services/ui/dialogkit.h"
#include "services/uihooks.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdio>
#include <filesystem>

namespace sv {

namespace {

// Shows the wait cursor for the life of the object, so it also goes on an early return or an
// exception. Qt keeps override cursors on a stack, where each one set needs exactly one restore; a
// copy would restore twice, hence no copying.
class Twaitcursor {
public:
    explicit Twaitcursor(bool on) : on_(on)
    {
        if (on_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Twaitcursor()
    {
        if (on_) QGuiApplication::restoreOverrideCursor();
    }
    Twaitcursor(const Twaitcursor &) = delete;
    Twaitcursor &operator=(const Twaitcursor &) = delete;

private:
    bool on_;
};

} // namespace

// A negative extent asks through the dialog, and its answers replace all three arguments. Any
// other extent runs at once with the arguments given and the spacing factor chosen last.
void neatennotes(TMDIChild &w, int32_t extent, bool justify, bool alignfirst)
{
    Tscore &score = w.score();
    if (extent < 0) {
        TNeatendlg2 form;
        setwidgetcolour(&form, defaultformcolour);
        form.setnotespacing(neatenfactor);
        form.setproximity(score.scoreoptions.proximity);
        form.setleftspacing(score.scoreoptions.neaten1);
        form.setextent(neatenextent);
        form.setrightjustify(neatenjustify);
        form.settimealignfirst(neatenaligntime);
        // Cancelling leaves both the program settings and the score's options as they were.
        if (w.showdialog(form) != mrok) return;
        neatenfactor = form.notespacing();
        // Proximity and left spacing belong to the score, the other answers to the program. They
        // are stored before the range is looked at, so they remain even when there is nothing to
        // neaten.
        score.scoreoptions.proximity = uint8_t(form.proximity());
        score.scoreoptions.neaten1 = uint8_t(form.leftspacing());
        neatenextent = extent = form.extent();
        neatenjustify = justify = form.rightjustify();
        neatenaligntime = alignfirst = form.timealignfirst();
    }
    uint16_t first = 0, last = 0;
    if (!neatenextentstaves(score, extent, w.session().currentstave, uint16_t(w.shownpage), first, last)) return;
    {
        // The wait cursor shows for the work, not over the box that says
        // there is nothing to neaten.
        const bool music = first >= 1 && last <= score.stavecount && !nomusicafter(score, first, last, 0);
        Twaitcursor wait(music);
        if (!neatenstaves(w.document(), w.session(), first, last, justify, alignfirst, neatenfactor)) return;
        // One system needs only its own staves redrawn; a page or the whole score redraws the page
        // shown.
        if (extent == nxsystem) {
            w.erasestaves(first, last);
            w.redrawstaves(first, last);
        } else {
            w.drawall(uint16_t(w.shownpage));
        }
    }
    // Outside the block above, so the wait cursor has already gone.
    w.showeditcursor(true, true);
}

void acBarNeatenExecute(TMDIChild &w)
{
    // The two false values do not matter here, because the dialog supplies them.
    neatennotes(w, -1, false, false);
}

void NeatenBarsClick(TMDIChild &w)
{
    neatennotes(w, nxsystem, false, false);
}

void miNeatenthispageClick(TMDIChild &w)
{
    // The notice comes first, then the neatening starts without a dialog, neither justified nor
    // aligned by time.
    showmessageonce(msgneatenpage, everylevel, false);
    neatennotes(w, nxpage, false, false);
}

void Neatenwholescore1Click(TMDIChild &w)
{
    showmessageonce(msgneatenscore, everylevel, false);
    neatennotes(w, nxscore, false, false);
}

void AlignNotes1Click(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    TNotealigdlg form;
    setwidgetcolour(&form, defaultformcolour);
    form.setextent(notealignextent);
    // The cursor must stand on an existing stave, even when the whole score is to be aligned.
    if (w.showdialog(form) != mrok || !isstave(score, session.currentstave)) return;
    const int extent = form.extent();
    // With no extent chosen, the command ends before the remembered extent is overwritten.
    if (extent < 0) return;
    notealignextent = extent;
    const int32_t proximity = form.SeProximity->value();
    const bool grace = form.cbGrace->isChecked(), average = form.rbAverage->isChecked();
    Twaitcursor wait(true);
    uint16_t first = session.currentstave, last = session.currentstave;
    // Extent 0 keeps the cursor stave, 1 widens the range to its system and 2 to the whole score.
    if (extent == 1) systemextent(score, session.currentstave, first, last);
    else if (extent == 2) {
        first = 1;
        last = score.stavecount;
    }
    // A single stave is recorded in place, several as a range. A system of one stave counts as
    // single too.
    Tedit edit(w.document(), first, last, first == last ? uoinplace : uorange);
    // Within one stave the columns are aligned directly. Otherwise each system is aligned once,
    // from its first stave: in a score of 8 staves with systems of 4, the calls are for staves 1
    // and 5.
    if (extent == 0) alignnotecolumns(score, session, first, last, proximity, average, grace, false);
    else
        for (uint16_t s = first; s <= last; ++s)
            if (isfirstofsystem(score, s)) alignsystemcolumns(score, session, s, proximity, average, grace, false);
    edit.commit(extent == 2 ? Tedit::redrawpage : Tedit::redrawrange);
}

void miChecksClick(TMDIChild &w)
{
    Tscore &score = w.score();
    // Only a result of 0 is announced here.
    if (checkscorefonts(score) == 0)
        showmessagebox("Font check", "The fonts required in this score are all present in this computer.",
                       mtinformation, mbok);
}

// Returns a percentage of the whole sheet. Say the sheet is 200 by 300, the margins leave an area
// of 40000 out of 60000, and 60000 of 1000000 pixels are inked: 60000 * 40000 / 1000000 is 2400,
// and 2400 / 60000 * 100 gives 4.
double inkcoverage(const Bitmap &page, uint32_t ink, const Tpagesetup &setup)
{
    // This format has 32 bits a pixel, which is what allows the rows to be read as QRgb below.
    const QImage image = page.image().convertToFormat(QImage::Format_RGB32);
    const double pixels = double(image.width()) * image.height();
    // Guards both divisions at the end: an empty image or a sheet without size gives 0.
    if (pixels <= 0 || setup.width <= 0 || setup.height <= 0) return 0;
    const QRgb inkpixel = colourtoqrgb(ink);
    int64_t count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // The mask drops the top byte, which holds no colour. Only pixels of exactly the ink
        // colour count; blended edge pixels do not.
        for (int x = 0; x < image.width(); ++x) count += (row[x] & 0xFFFFFF) == (inkpixel & 0xFFFFFF);
    }
    // The page image stands for the printable area; the inked share of it
    // is given as a share of the whole sheet.
    const double area = (setup.width - setup.leftm - setup.rightm - setup.gutm) *
                        (setup.height - setup.topm - setup.botm - setup.headm - setup.footm);
    return double(count) * area / pixels / (setup.width * setup.height) * 100;
}

void miPagecoverageClick(TMDIChild &w)
{
    Tscore &score = w.score();
    showmessagebox("Page coverage",
                   "This procedure calculates the coverage of black ink of the current page if it were to be "
                   "printed.\r\rAs a comparison the normal coverage of a complete page of typescript is quoted as "
                   "around 5%.",
                   mtinformation, mbok);
    Twaitcursor wait(true);
    w.showeditcursor(false, false);
    char text[100];
    // A coverage of 4 reads "Black usage 4.0% of page including margins."; the doubled sign prints
    // one per cent sign.
    std::snprintf(text, sizeof text, "Black usage %0.1f%% of page including margins.",
                  inkcoverage(w.pageimage, inkcolour, score.pagesetup));
    showinfomessage(text);
}

void acStyleCheckExecute(TMDIChild &w)
{
    int32_t actions = 0;
    {
        Tstyleadvisor options;
        options.setrange(styleadvisorrange);
        options.setactions(styleadvisoractions);
        options.setoutputoptions(styleadvisoroptions);
        if (w.showdialog(options) != mrok) return;
        actions = options.actions();
        // The choices are stored before the test for no actions, so an empty choice is remembered
        // as well.
        styleadvisoractions = actions;
        styleadvisorrange = uint8_t(options.range());
        styleadvisoroptions = uint8_t(options.outputoptions());
        if (actions == 0) {
            showmessagebox("Style report", "No options chosen!", mtconfirmation, mbok);
            return;
        }
    }
    Tscore &score = w.score();
    if (score.stavecount == 0) return;
    // The whole score is the starting point; range 1 narrows it to the cursor's system and range 2
    // to the current page.
    uint16_t first = 1, last = score.stavecount;
    if (styleadvisorrange == 1) {
        systemextent(score, w.session().currentstave, first, last);
    } else if (styleadvisorrange == 2) {
        const auto page = uint16_t(uihooks().currentpage());
        first = firststaveonpage(score, page);
        last = laststaveonpage(score, page);
    }
    // Also ends the command when the current page yields no valid staves.
    if (!isstave(score, first) || !isstave(score, last) || first > last) return;
    TRTFReport report;
    // The report is filled before it is shown, and gets the bare file name without its folders.
    writestylereport(score, w.session(), report, first, last, actions, styleadvisoroptions,
                     std::filesystem::path(w.document().path).filename().string());
    w.showdialog(report);
}

namespace {

// Measures in the text object's own font, so syllables set in different fonts each get their true
// width.
int lyricwidth(const Tscore &score, const Tobjectrecord &o, const std::string &text)
{
    return textwidthinfont(text, scorefontfont(score.scorefonts[o.ftext.ffnt]));
}

} // namespace

// Replaces one word, syllable by syllable, in the verse line that the fix names by its height.
// Nothing changes when the fix does not apply, the stave does not exist or the word is not found.
void correcthyphenation(Tscore &score, const Tsession &session, const Thyphenfix &fix)
{
    const int s = fix.stave;
    if (!fix.applies() || s < 1 || !isstave(score, uint16_t(s))) return;
    const std::vector<std::string> found = hyphensyllables(fix.found),
                                   should = hyphensyllables(keepcase(fix.found, fix.shouldbe));
    Tstaverecord &r = *score.staves[s];
    for (const Tlyricline &line : lyriclines(r)) {
        if (line.y != fix.line) continue;
        const std::vector<Tlyricitem> &items = line.items;
        // False past the end of the line, so the loops that skip hyphens stop there.
        auto ishyphen = [&](std::size_t i) { return i < items.size() && items[i].text == "-"; };
        // The word itself: its syllables one after the other across their
        // hyphens, not the same syllables in another word or verse.
        for (std::size_t start = 0; start < items.size(); ++start) {
            // An item behind a hyphen is the middle of a word, so no match may begin there.
            if (start > 0 && ishyphen(start - 1)) continue;
            std::vector<std::size_t> at;
            std::size_t i = start;
            // With "hel" and "lo" sought in the items "hel", "-", "-", "lo", the first is found at
            // 0, both hyphens are skipped, the second is found at 3, and i ends at 4.
            for (std::size_t k = 0; k < found.size(); ++k) {
                if (k > 0) {
                    const std::size_t before = i;
                    while (ishyphen(i)) ++i;
                    // No hyphen between two syllables means that they are separate words.
                    if (i == before) break;
                }
                if (i >= items.size() || items[i].text != found[k]) break;
                at.push_back(i++);
            }
            // Needs every syllable, and no hyphen after the last: "hel - lo" must not match the
            // start of "hel - lo - ing".
            if (at.size() != found.size() || ishyphen(i)) continue;
            for (std::size_t k = 0; k < at.size(); ++k) {
                Tobjectrecord &o = r.objects[items[at[k]].object];
                // The old text is copied because its width is still needed to place the new one.
                // An old width of 30 and a new one of 20 move x by 5 to the right.
                const std::string old = o.ftext.fstr.str();
                // A hyphen that was part of the old syllable's text is put back, and the result is
                // cut to 80 bytes.
                const std::string replacement = (should[k] + (items[at[k]].ownhyphen ? "-" : "")).substr(0, 80);
                // The new syllable keeps the old one's centre.
                o.x = int16_t(o.x + (lyricwidth(score, o, old) - lyricwidth(score, o, replacement)) / 2);
                o.ftext.fstr = replacement;
            }
            // The syllables have changed width and place, so the hyphens of this stave are set
            // anew.
            tidylyrichyphens(score, session, uint16_t(s), uint16_t(s));
            // One fix changes one occurrence. A second equal fix reaches the next one, provided
            // the first has changed its syllables.
            return;
        }
    }
}

void miHyphenationcheckClick(TMDIChild &w)
{
    // Loaded before any dialog opens, so that without the library the user is not asked for an
    // extent in vain.
    if (!loadhyphenation(libraryfolder)) {
        showmessagebox("Hyphenation check", "Unable to load hyphenation library", mterror, mbok);
        return;
    }
    Textentform chooser;
    chooser.setitems({QString::fromStdString("This &" + termstave()), QStringLiteral("This s&ystem"),
                      QStringLiteral("This &page"), QStringLiteral("&Whole score")});
    chooser.setextent(0);
    chooser.settitle(QStringLiteral("Check hyphenation with optional correction"));
    Tscore &score = w.score();
    if (w.showdialog(chooser) != mrok || score.stavecount == 0) return;
    uint16_t first = 0, last = 0;
    extentstaves(score, chooser.extent(), w.session().currentstave, uint16_t(uihooks().currentpage()), first, last);
    if (!isstave(score, first) || !isstave(score, last) || first > last) return;
    std::vector<Thyphenfix> fixes;
    {
        Tformhyphenlist form(score, first, last);
        if (w.showdialog(form) != mrok) return;
        // The corrections are copied out while the dialog still exists; it is gone before the
        // score is edited.
        fixes = form.corrections();
    }
    // Opened after the user has confirmed but before the first correction, so all corrections form
    // one undo step.
    Tedit edit(w.document(), first, last, first == last ? uoinplace : uorange);
    for (const Thyphenfix &fix : fixes) correcthyphenation(score, w.session(), fix);
    edit.commit(Tedit::redrawpage);
}

namespace {

// The whole score or the cursor stave, as a tool's dialog chose; false when
// there is no such stave.
bool chosenstaves(const Tscore &score, const Tsession &session, bool wholescore, uint16_t &first, uint16_t &last)
{
    first = wholescore ? 1 : session.currentstave;
    last = wholescore ? score.stavecount : session.currentstave;
    // In an empty score the whole score gives first 1 and last 0, which fails here.
    return isstave(score, first) && isstave(score, last) && first <= last;
}

} // namespace

void miDoubleHalvenotevaluesClick(TMDIChild &w)
{
    Tnotevaluechoice choice;
    {
        Tdoublehalve form;
        if (w.showdialog(form) != mrok) return;
        choice = form.choice();
    }
    Tscore &score = w.score();
    uint16_t first = 0, last = 0;
    if (!chosenstaves(score, w.session(), choice.wholescore, first, last)) return;
    // A score of one stave is recorded in place even when the whole score was chosen.
    Tedit edit(w.document(), first, last, first == last ? uoinplace : uorange);
    changenotevalues(score, first, last, choice.halve);
    edit.commit();
}

void miChoirtoPianoReductionClick(TMDIChild &w)
{
    Treductionchoice choice;
    {
        Tpianoredform form;
        if (w.showdialog(form) != mrok) return;
        choice = form.choice();
    }
    Tscore &score = w.score();
    uint16_t first = 0, last = 0;
    if (!chosenstaves(score, w.session(), choice.wholescore, first, last)) return;
    // Covers every stave although only first to last are reduced, because the repagination below
    // works on the whole document.
    Tedit edit(w.document(), 1, score.stavecount, uoeverystave);
    bool reduced = false;
    {
        // The hourglass goes also when the reduction throws.
        const Twaitcursor wait(true);
        reduced = pianoreduction(w.document(), w.session(), first, last, choice.type);
    }
    // Leaving without commit drops the step and puts the staves back.
    if (!reduced) return;
    // Passed as unrecorded because the edit opened above already holds all staves; the page breaks
    // thus belong to the same undo step as the reduction.
    repaginate(w.document(), w.session(), pageimageheight(score), Tedit::unrecorded);
    edit.commit(Tedit::redrawpage);
}

namespace {

// The handlers capture nothing and are given the window, so one table serves all windows. The
// three neaten rows with a fixed extent differ only in the function they call.
const Tcommandrow toolsrows[] = {
    {"acStyleCheck", "Tools1", 9010, "", "&Style check", "", false,
     [](TMDIChild &w) { acStyleCheckExecute(w); },
     rule::never},
    {"acReflow", "Tools1", 9030, "", "&Reflow...", "Ctrl+F7", false,
     [](TMDIChild &w) { w.acReflowExecute(); },
     nullptr, Tundokind::step},
    {"acBarNeaten", "Tools1", 9050, "", "Neaten music", "F6", false,
     [](TMDIChild &w) { acBarNeatenExecute(w); },
     nullptr, Tundokind::step},
    {"NeatenBars", "Tools1", 9060, "miNeatenstave", "&Neaten this system", "Shift+F6", false,
     [](TMDIChild &w) { NeatenBarsClick(w); },
     nullptr, Tundokind::step},
    {"miNeatenthispage", "Tools1", 9070, "", "&Neaten this page", "", false,
     [](TMDIChild &w) { miNeatenthispageClick(w); },
     nullptr, Tundokind::step},
    {"Neatenwholescore1", "Tools1", 9080, "", "&Neaten whole score", "Ctrl+F6", false,
     [](TMDIChild &w) { Neatenwholescore1Click(w); },
     nullptr, Tundokind::step},
    {"miChoirtoPianoReduction", "MItoolsOther", 9225, "", "Choir to piano reduction", "", false,
     [](TMDIChild &w) { miChoirtoPianoReductionClick(w); },
     nullptr, Tundokind::step},
    {"miDoubleHalvenotevalues", "MItoolsOther", 9226, "", "Double/halve note values", "", false,
     [](TMDIChild &w) { miDoubleHalvenotevaluesClick(w); },
     nullptr, Tundokind::step},
    {"miRequestSpot", "Tools1", 9130, "", "Request &spot", "", false,
     inert,
     nullptr},
    {"miAutotuplet", "Tools1", 9140, "", "&Automatic tuplets", "", false,
     inert,
     nullptr},
    {"miDelTempOb", "Tools1", 9150, "", "Delete &temporary objects", "", false,
     inert,
     rule::never},
    {"miTimingstoText", "Tools1", 9160, "", "Timings to te&xt", "", false,
     inert,
     rule::never},
    {"AlignNotes1", "Tools1", 9180, "", "&Fix up note alignment", "", false,
     [](TMDIChild &w) { AlignNotes1Click(w); },
     nullptr, Tundokind::step},
    {"miChecks", "Tools1", 9210, "", "Check Fonts", "", false,
     [](TMDIChild &w) { miChecksClick(w); },
     nullptr},
    {"miHyphenationcheck", "Tools1", 9220, "", "Hyphenation check", "", false,
     [](TMDIChild &w) { miHyphenationcheckClick(w); },
     nullptr},
    {"miPagecoverage", "MItoolsOther", 9230, "", "Page coverage information", "", false,
     [](TMDIChild &w) { miPagecoverageClick(w); },
     nullptr},
};

} // namespace

std::span<const Tcommandrow> toolscommandrows() { return toolsrows; }

} // namespace sv
