/*
 * Turns score pages into picture files, a clipboard picture or a document of page pictures. A
 * command asks for its file through one of two replaceable dialog functions, or for a plain
 * confirmation, then renders with the window in waiting mode and reports the outcome. Local guard
 * objects put the mode and the page shown back when their block ends, also on an early exit, so
 * the blocks and the order of the guards matter. Picture formats travel as numbers from 1 up, with
 * 0 for a pattern that matches none, and the last format used is remembered for the next dialog.
 */
#include "window/commands_export.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "dialogs/wordexport.h"

#include "window/mdichild.h"

#include "documents/writefailure.h"
#include "model/common.h"
#include "operations/pictureservices.h"
#include "print/pagerender.h"
#include "print/picturesave.h"
#include "print/worddocument.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"
#include "services/ui/filedialogs.h"
#include "operations/scoreservices.h"
#include "window/windowhooks.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace sv {

namespace {

// Besides the joined list, this hands back in selected the entry whose pattern belongs to format,
// so the dialog can open on it. If no pattern matches, selected is left as it was.
// "Bitmap|*.bmp|PNG|*.png" becomes "Bitmap (*.bmp);;PNG (*.png)".
QString qtfilter(const std::string &filter, int format, QString &selected)
{
    // "text|*.ext|text|*.ext" becomes Qt's "text (*.ext);;..."
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs of label and pattern; a last label without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString entry = parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        filters << entry;
        if (pictureformatofpattern(parts[i + 1].toStdString()) == format) selected = entry;
    }
    return filters.join(QStringLiteral(";;"));
}

// Returns an empty string when the dialog is cancelled, with format untouched. Otherwise format is
// set from the filter the user left selected, not from the extension typed.
std::string askpicturefile(const std::string &proposed, const std::string &folder, const std::string &filter,
                           int &format)
{
    QString selected;
    Tsavedialog dialog(scorewindow(), QStringLiteral("Save picture"), QString(), qtfilter(filter, format, selected));
    // Qt adds this suffix only when the name entered has none.
    dialog.setDefaultSuffix(QStringLiteral("PCX"));
    if (!selected.isEmpty()) dialog.selectNameFilter(selected);
    proposefile(dialog, folder, proposed);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QString chosen = dialog.selectedNameFilter();
    // The pattern is what stands between the brackets: in "PNG (*.png)" they are at 4 and 10, so
    // five characters from 5 give "*.png". A label with brackets of its own still works, because
    // the lookup reads only what follows the last dot.
    const int open = int(chosen.indexOf(QLatin1Char('('))), close = int(chosen.lastIndexOf(QLatin1Char(')')));
    if (open >= 0 && close > open) format = pictureformatofpattern(chosen.mid(open + 1, close - open - 1).toStdString());
    return dialogfile(dialog);
}

// Fills choice only when the dialog is confirmed; on false the caller's values are unchanged.
bool askwordexport(int32_t pagecount, const std::string &folder, const std::string &filename,
                   Twordexportchoice &choice)
{
    TformWordExport dialog(scorewindow());
    dialog.setpagecount(pagecount);
    dialog.setfolder(folder);
    dialog.setfilename(filename);
    // Without a score window to show it, the dialog runs by itself.
    const int result = scorewindow() ? scorewindow()->showdialog(dialog) : dialog.exec();
    if (result != mrok) return false;
    choice.first = dialog.firstpage();
    choice.last = dialog.lastpage();
    choice.filename = dialog.filename();
    return true;
}

// The file name the open dialog holds: the score last opened or saved
// under a new name, without its extension.
std::string proposedpicturename(const Tdocument &doc)
{
    // A score that has never had a file has no path to derive a name from. Otherwise the folder
    // stays in the result, and the callers split it off with folderof.
    if (doc.path.empty()) return "NoName";
    return changeextension(doc.path, "");
}

// The closing slash is kept, so folder and name can be joined directly: "/a/tune.x" gives "/a/". A
// bare name gives an empty string.
std::string folderof(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The counterpart of folderof: the two results joined give the path again.
std::string nameof(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Leaves a name alone if it already ends in png in any letter case, so "Tune.PNG" is not
// rewritten. The success message calls this too, so that it names the file really written.
std::string pngname(const std::string &file)
{
    const size_t dot = file.find_last_of('.'), slash = file.find_last_of('/');
    // A dot counts only after the last slash; in "/my.songs/tune" it belongs to the folder, and
    // the name has no extension.
    const bool hasext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasext && QString::fromStdString(file.substr(dot + 1)).compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0)
        return file;
    return changeextension(file, ".png");
}

// A PNG is written here: the page renderer leaves that format to a
// converter that is not part of a Linux system.
bool renderpicture(Tscore &score, const Tsession &session, int32_t page, const std::string &file, int format,
                   bool pagelabel)
{
    // The other formats are written by the renderer itself, and its answer is passed on.
    if (format != pcpng) return renderpagebitmap(score, session, page, file, format, pagelabel, "", false, nullptr);
    Bitmap bitmap;
    // The answer is ignored on purpose, since it is false when no file is written; an empty bitmap
    // is the sign of failure tested below.
    renderpagebitmap(score, session, page, "", pcbitmap, pagelabel, "", false, &bitmap);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory first, so a failure here leaves a file already on disk
    // untouched.
    if (bitmap.empty() || !bitmap.tomonochrome().save(&buffer, "PNG")) return false;
    const std::string name = pngname(file);
    try {
        writefilewhole(name, std::string_view(png.constData(), size_t(png.size())));
    } catch (const Ewritefailed &e) {
        // The cause is shown here, while it is known; the caller only learns that the picture
        // failed.
        reportwritefailure(loadstr(msggraphicssave), name, e.error, e.existed, loadstr(msgpicturenotsaved));
        return false;
    }
    return true;
}

// The window waits while pages are rendered, and is back in music mode
// afterwards whatever mode it was in.
struct Twaiting {
    TMDIChild &w;
    // Create this after the questions have been answered, so that cancelling a dialog leaves the
    // mode alone.
    explicit Twaiting(TMDIChild &window) : w(window) { w.setmode(emwaiting); }
    ~Twaiting() { w.setmode(emmusic); }
};

} // namespace

// Takes the proposed name, folder, filter and format, and must return an empty string for a
// cancelled choice. It can be replaced to answer without showing a dialog.
std::function<std::string(const std::string &, const std::string &, const std::string &, int &)> picturefiledialog =
    askpicturefile;
// Must return false for a cancelled choice, in which case the choice is not used.
std::function<bool(int32_t, const std::string &, const std::string &, Twordexportchoice &)> wordexportdialog =
    askwordexport;

// Undoes any replacement of the two dialog functions.
void resetexportcommands()
{
    picturefiledialog = askpicturefile;
    wordexportdialog = askwordexport;
}

// Compares the letters after the last dot, in capitals, with the known extensions, and returns the
// number of the match or 0. "*.png" is looked up as "PNG"; of several patterns in one string, only
// the last counts.
int pictureformatofpattern(const std::string &pattern)
{
    const size_t dot = pattern.find_last_of('.');
    if (dot == std::string::npos) return 0;
    std::string ext = pattern.substr(dot + 1);
    // The cast is needed because toupper is undefined for negative values, which a plain char may
    // hold.
    for (char &c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (int f = 1; f <= 6; ++f)
        if (ext == pictureextension(f)) return f;
    return 0;
}

// Pads the number to three digits, so that names sort in page order up to page 999: 7 gives "
// (Page 007)", while 1234 keeps its four digits. acPCXallExecute cuts the number out again by
// position, so the two must change together.
std::string pagenumbertext(int32_t page)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%3d", page);
    std::string text = digits;
    for (char &c : text)
        if (c == ' ') c = '0';
    return " (Page " + text + ")";
}

void acPCXoutputExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    int format = w.picturefilterindex;
    const std::string proposed = proposedpicturename(w.document());
    const std::string file = picturefiledialog(proposed, folderof(proposed), w.picturefilter.toStdString(), format);
    // A filter that matched no format arrives as 0 and ends the command just as a cancelled dialog
    // does.
    if (file.empty() || format < 1 || format > pictureformatcount) return;
    Twaiting waiting(w);
    // Kept in two places: this command starts its next dialog from the window's index,
    // acPCXallExecute from the frame's format.
    w.picturefilterindex = format;
    framehooks().setgfxformat(format);
    if (renderpicture(score, w.session(), w.shownpage, file, format, false)) {
        // The name on disk can differ from the one chosen, and both the message and the size need
        // the real one.
        const std::string written = format == pcpng ? pngname(file) : picturefilename(file, format);
        std::string text = loadstr(msgpicturesaved);
        // Fills the first two %s marks in order, first the file name and then its size.
        for (const std::string &value : {nameof(written), filesizetext(written)})
            if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
        showmessagebox("Graphics file saved", text, mtinformation, mbok);
    } else {
        showmessagebox("Graphics file save", loadstr(msgnotcreated), mterror, mbok);
    }
}

// Shows, draws and renders the pages one after another, into files whose names carry the page
// number. The first failure ends the run, and the files written before it remain.
void acPCXallExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    w.picturefilter = QString::fromStdString(picturefilefilter());
    int format = framehooks().gfxformat();
    const std::string proposed = proposedpicturename(w.document());
    const std::string file = picturefiledialog(proposed, folderof(proposed), w.picturefilter.toStdString(), format);
    if (file.empty() || format < 1 || format > pictureformatcount) return;
    const int32_t remembered = w.shownpage;
    // Pages count from 1, so 0 can stand for no failure.
    int32_t failed = 0;
    {
        // The inner block ends before the failure message, so the user reads it with the original
        // page back in the window.
        Twaiting waiting(w);
        w.picturefilterindex = format;
        framehooks().setgfxformat(format);
        // Declared after waiting and therefore destroyed first, which is why it leaves waiting
        // mode itself before it shows the page again.
        struct Restore {
            TMDIChild &w;
            int32_t page;
            ~Restore()
            {
                w.setmode(emmusic);
                // The full redraw is needed only if the run left the window on another page.
                if (w.shownpage != page) {
                    w.showframepage(page);
                    w.drawall(uint16_t(page));
                }
                w.showframepage(page);
            }
        } restore{w, remembered};
        for (int32_t p = 1; p <= int32_t(score.scorepagecount); ++p) {
            w.showframepage(p);
            w.drawall(uint16_t(p));
            if (!renderpicture(score, w.session(), p, addtofilename(file, pagenumbertext(p)), format, true)) {
                failed = p;
                break;
            }
        }
    }
    if (failed) {
        std::string number = pagenumbertext(failed);
        // The number starts at position 7, and 8 characters are not part of it: " (Page 007)" has
        // 11, so 3 are taken, "007".
        number = number.substr(7, number.size() - 8);
        showmessagebox("Graphics file save",
                       "An error occurred when writing page " + number + ": the picture files may be incomplete.",
                       mterror, mbok);
    }
}

void acPagetoClipExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    if (showmessagebox("Clipboard operation", loadstr(msgcopypage), mtconfirmation, mbyes | mbno) != mryes) return;
    Twaiting waiting(w);
    // No file name is given, as the clipboard is the target; here the renderer's answer does tell
    // success from failure.
    if (renderpagebitmap(score, w.session(), w.shownpage, "", pcclipboard, false, "", true, nullptr))
        showmessagebox("Clipboard operation", loadstr(msgclipsaved), mtinformation, mbok);
    else
        showmessagebox("Clipboard operation", loadstr(msgclipfailed), mterror, mbok);
}

// Proposes the score's own name with the extension .odt in the score's folder, and leaves the work
// to makeworddocument once the dialog is confirmed.
void acExportWordExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    const std::string &path = w.document().path;
    const std::string folder = folderof(path);
    Twordexportchoice choice;
    const bool ok = wordexportdialog(score.scorepagecount, folder, changeextension(nameof(path), ".odt"), choice);
    if (ok) makeworddocument(w, choice.first, choice.last, folder, choice.filename);
}

// Settles the file name and any overwriting first, then renders the pages to PNG pictures in
// memory, and writes the document only when all are collected. Nothing reaches the disk before
// that last step.
void makeworddocument(TMDIChild &w, int32_t first, int32_t last, const std::string &folder,
                      const std::string &filename)
{
    Tscore &score = w.score();
    // Any folder in filename is dropped, because the document goes into folder.
    std::string name = nameof(filename.empty() ? w.document().path : filename);
    // The name is corrected in place, and false means that it was changed, so the message shows
    // the new name.
    if (!makelegalfilename(name))
        showmessagebox("Word file name changed",
                       "Your file name contained illegal characters. It has been changed to \"" + name + "\"",
                       mtwarning, mbok);
    const std::string path = folder + name;
    // With an error code, exists does not throw; if the check itself fails it answers false, and
    // the export goes on to the write, whose own failure is reported.
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        if (showmessagebox("Word Export prior document exists",
                           "A document called " + filename + " already exists.\r\rPlease confirm you wish to overwrite it.",
                           mtconfirmation, mbyes | mbno) != mryes) {
            showmessagebox("Word Export", "Export not performed. Your original file has not been overwritten.",
                           mtinformation, mbok);
            return;
        }
    }
    // The range is cut to the pages that exist: 0 to 99 in a score of 12 pages becomes 1 to 12.
    first = std::max<int32_t>(first, 1);
    last = std::min<int32_t>(last, score.scorepagecount);
    const int32_t remembered = w.shownpage;
    if (last > first) showmessageonce(msgeachpageshown, everylevel, false);
    // These outlive the block below, so that the result is reported after the page and mode are
    // back.
    bool saved = false;
    int writeerror = 0;
    bool replacing = false;
    int32_t count = 0;
    {
        Twaiting waiting(w);
        // Runs before waiting is destroyed, so it sets music mode itself before it returns to the
        // remembered page.
        struct Restore {
            TMDIChild &w;
            int32_t page;
            ~Restore()
            {
                w.setmode(emmusic);
                w.showframepage(page);
                w.gotopage(uint16_t(page), true);
            }
        } restore{w, remembered};
        std::vector<Tpagepicture> pictures;
        const Tpagesetup &p = score.pagesetup;
        for (int32_t page = first; page <= last; ++page) {
            w.gotopage(uint16_t(page), true);
            Bitmap bitmap;
            Tpagepicture picture;
            // The picture fills the paper inside the margins, as printed.
            picture.width = p.width - p.leftm - p.rightm - p.gutm;
            // The same sum as for the width, without a gutter: a height of 297 with margins of 15
            // and 12 leaves 270.
            picture.height = p.height - p.topm - p.botm;
            // Into a bitmap the renderer answers false, since no file was written.
            renderpagebitmap(score, w.session(), page, "", pcbitmap, false, "", false, &bitmap);
            if (!bitmap.empty()) {
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                bitmap.tomonochrome().save(&buffer, "PNG");
                picture.png = buffer.data().toStdString();
            } else {
                showmessagebox("Word document", "Unable to create page " + std::to_string(page), mterror, mbok);
                // The page keeps its place with the picture before it.
                if (!pictures.empty()) picture.png = pictures.back().png;
            }
            // A page that failed is added as well, so the count matches the range. If the first
            // page fails, there is no earlier picture and its data stays empty.
            pictures.push_back(picture);
        }
        count = int32_t(pictures.size());
        try {
            saveworddocument(path, p, pictures);
            saved = true;
        } catch (const Ewritefailed &e) {
            // The details are only noted here; the report waits until the guards have run.
            writeerror = e.error;
            replacing = e.existed;
        }
    }
    if (saved)
        showmessagebox("Word document created",
                       std::to_string(count) + " page" + pluralsuffix(count) +
                           " saved to a Word document in the same folder as the score.\r\rThis is " + path,
                       mtinformation, mbok);
    else
        reportwritefailure("Word Export", path, writeerror, replacing);
}

namespace {

// Some handlers appear under two action names, so a change to one reaches both items. The rule for
// when an item is available belongs to the row, not the handler: miPCXoutputitem has one,
// acPCXoutput none.
const Tcommandrow exportrows[] = {
    {"miPCXoutputitem", "miExport", 1110, "", "Picture of this &page...", "", false,
     [](TMDIChild &w) { acPCXoutputExecute(w); },
     rule::musicreadyadvanced},
    {"mipcxall", "miExport", 1120, "", "Pictures of &all pages...", "", false,
     [](TMDIChild &w) { acPCXallExecute(w); },
     nullptr},
    {"miExportasWorddocument2", "miExport", 1140, "", "&Word document...", "", false,
     [](TMDIChild &w) { acExportWordExecute(w); },
     nullptr},
    {"toclipboard", "miExport", 1150, "", "To &clipboard", "", false,
     [](TMDIChild &w) { acPagetoClipExecute(w); },
     nullptr},
    {"miSaveMidi", "miExport", 1160, "", "&MIDI file...", "", false,
     [](TMDIChild &w) { w.AsMidiFile1Click(); },
     nullptr},
    {"acPCXoutput", "miExport", 1170, "", "Export current page to picture &file", "", false,
     [](TMDIChild &w) { acPCXoutputExecute(w); },
     nullptr},
    {"acPCXall", "miExport", 1180, "", "Export all pages to picture file(s)", "", false,
     [](TMDIChild &w) { acPCXallExecute(w); },
     nullptr},
    {"acPagetoClip", "miExport", 1190, "", "This page to &Clipboard", "", false,
     [](TMDIChild &w) { acPagetoClipExecute(w); },
     nullptr},
    {"acExportWord", "miExport", 1200, "", "Export as &Word document", "", false,
     [](TMDIChild &w) { acExportWordExecute(w); },
     nullptr},
};

} // namespace

// Points at the table above, which is never destroyed while the program runs.
std::span<const Tcommandrow> exportcommandrows() { return exportrows; }

} // namespace sv
