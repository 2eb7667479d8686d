// Filing commands of the window: Save (Save As for scores without a proper
// name), the automatic backup to "AutoSave.SVQ" and its timer, and Close.
#include "services/messages.h"
#include "window/mdichild.h"

#include "documents/savescore.h"
#include "documents/scorefilestate.h"
#include "documents/ui/savedialogs.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "operations/pictureservices.h"
#include "platform/shell.h"
#include "playback/performance.h"
#include "services/library1.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "window/windowhooks.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace sv {

namespace {

// The wait in milliseconds before another try when a backup cannot be made yet, used instead of
// the interval from the settings.
constexpr int retryms = 5000;

// The text with its first "%s" the file's name, as a box shows it.
std::string withfilename(int n, const std::string &path)
{
    // Only the part after the last slash is shown. Without a slash, npos + 1 wraps to 0 and the
    // whole path is taken. A text without "%s" comes back unchanged.
    std::string text = loadstr(n);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, utf8tocp1252(path.substr(path.find_last_of('/') + 1)));
    return text;
}

bool endswith(const std::string &s, const std::string &tail)
{
    // The length is tested first, because the subtraction would wrap for a text shorter than the
    // tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The closing slash is kept, so a file name can be added directly: "/music/a.svq" gives "/music/".
// A path without a slash gives an empty string.
std::string folderof(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool fileexists(const std::string &path)
{
    // With an error code the test does not throw for a path it cannot examine; it answers false,
    // as it does for a folder.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string askfilename(const QString &title, const QString &filter, const QString &suffix,
                        const std::string &proposed, const std::string &folder)
{
    return asksavefile(scorewindow(), title, filter, suffix, proposed, folder);
}

std::string askscorename(const std::string &proposed, const std::string &folder)
{
    return askfilename(QStringLiteral("Scorevane file save"), QStringLiteral("Scorevane (*.SVQ *.svq)"),
                       QStringLiteral("SVQ"), proposed, folder);
}

std::string askmidiname(const std::string &proposed, const std::string &folder)
{
    return askfilename(QStringLiteral("Save MIDI file"), QStringLiteral("Midi (*.MID *.mid)"), QStringLiteral("MID"), proposed, folder);
}

std::string askprintfile(const std::string &proposed, const std::string &folder)
{
    return askfilename(QStringLiteral("Print to PDF file"), QStringLiteral("PDF document (*.pdf *.PDF)"),
                       QStringLiteral("pdf"), proposed, folder);
}

} // namespace

// The milliseconds in one minute of the backup interval. It is a variable, so a smaller value
// shortens the computed intervals: 5 minutes is 300000 ms with the value set here.
int32_t backupminutems = 60000;
// The three dialogs can be replaced. Their callers treat an unset function like a cancelled box:
// both give an empty name.
std::function<std::string(const std::string &, const std::string &)> scorenamedialog = askscorename;
std::function<std::string(const std::string &, const std::string &)> savemididialog = askmidiname;
std::function<std::string(const std::string &, const std::string &)> printfiledialog = askprintfile;

// Puts back the same values as the definitions above, so a change to one of those has to be made
// here too.
void resetwindowfiling()
{
    backupminutems = 60000;
    scorenamedialog = askscorename;
    savemididialog = askmidiname;
    printfiledialog = askprintfile;
}

// All windows share this one path. autosavescore writes it and stopbackuptimer removes it, while
// other methods compare with it to tell the backup from a score the user has named.
std::string autosavefilename()
{
    return platform::programdatafolder() + "AutoSave.SVQ";
}

// False means either a cancelled box or a failed save. The callers need not tell them apart, since
// the score keeps its modified mark in both cases.
bool TMDIChild::saveunderchosenname(const std::string &proposed, const std::string &folder)
{
    Tscore &sc = score();
    const std::string chosen = scorenamedialog ? scorenamedialog(proposed, folder) : std::string();
    if (chosen.empty()) return false;
    return savechosenscore(document(), session(), chosen, 0, sc.stavecount, true);
}

// A score without a proper name goes through the name dialog. Any other is written to its own name
// under a guard that notices when the file on disk is not the one read here.
void TMDIChild::acSaveExecute()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tdocument &doc = document();
    if (session.editmode == emtext || session.editmode == emhead || session.editmode == emfoot) {
        // In text entry Ctrl+S types a sharp sign, which the shortcut would swallow.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QString(QChar(19)));
        // sendEvent finishes before it returns, so a local event object is enough. Saving then
        // goes on below.
        QCoreApplication::sendEvent(this, &key);
    }
    bool saved = false;
    if (scoreneedsname(doc.path)) {
        // The backup, a scanned score and an empty path all propose "NoName.SVQ". Other scores
        // propose their own name with the suffix ".SVQ".
        const bool unnamed = endswith(doc.path, "AutoSave.SVQ") || endswith(doc.path, "Scanned.SVQ") ||
                             doc.path.empty();
        const std::string name = changeextension(unnamed ? std::string("NoName") : doc.path, ".SVQ");
        saved = saveunderchosenname(name, userfolderpath(0));
    } else {
        // The name opened is the name written; the file it replaces is the one backed up.
        const std::string target = scoresavename(doc.path);
        Tfileguard guard;
        // The stamp belongs to the file that was read, so it is expected only when that same file
        // is about to be replaced.
        if (target == doc.filereadpath) guard.expected = doc.filereadstamp;
        // Changed since it was read or saved here, seen now or by another
        // copy's save finishing while this one wrote: replacing it loses that work.
        for (bool changed = scorefilechangedondisk(document(), target);; changed = true) {
            // On the first pass this is true if the check found a change on disk. A later pass is
            // reached only when the save itself reported one, so the question is then asked again.
            if (changed) {
                const int answer = showmessageboxwithdefault(
                    loadstr(msgchangedheading), withfilename(msgchangedondisk, target), mtwarning,
                    mbyes | mbno | mbcancel, mrcancel);
                // No offers another name, starting from the same name and folder. The mark is
                // cleared here because the return below skips the end of the method.
                if (answer == mrno &&
                    saveunderchosenname(target.substr(target.find_last_of('/') + 1), folderof(target)))
                    setmodified(false);
                if (answer != mryes) return;
                // After Yes the old stamp must no longer be expected, or the next try would meet
                // the same difference. The report is cleared too, so the test at the end of the
                // loop sees only the coming save.
                guard.expected = {};
                guard.changed = false;
            }
            // The copy is made before the write, while the old contents are still there. A first
            // save has nothing to copy.
            if (fileexists(target)) makebackupcopy(target);
            const bool renamed = target != doc.path;
            doc.path = target;
            saved = savescoredispatch(sc, session, doc.path, Tsavescope::whole(sc), userlevel < 4,
                                      sc.scoreoptions.fileformat, &guard);
            // A backup or template is saved as a score: the title names the file written.
            if (renamed) uihooks().setscorecaption(doc.path);
            if (!guard.changed) break;
        }
        uihooks().addtohistory(doc.path);
        // The state just written becomes the known one, so the next save does not take this
        // program's own write for a change made elsewhere.
        if (saved) rememberscorefile(document(), doc.path, guard.written);
    }
    // A failed save keeps the mark, so closing still asks.
    if (saved) setmodified(false);
}

// Notes the file's state and then tries for its lock. If another holder has it, the user is only
// warned and the score stays open. New, wizard and template scores and the backup are left out,
// having no file of their own to watch.
void TMDIChild::watchscorefile()
{
    const std::string path = openeddocumentpath;
    if (isnewscore || wizardscore || templatechoice >= 0 || path == autosavefilename() || !fileexists(path)) return;
    rememberscorefile(document(), path);
    Tlockholder holder;
    if (takescorelock(document(), path, holder)) return;
    std::string text = withfilename(msgalreadyopen, path);
    // The file name has already taken the first "%s", so these values fill the next three in
    // order: process number, host, user.
    for (const std::string &value : {std::to_string(holder.pid), holder.host, holder.user}) {
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, utf8tocp1252(value));
    }
    showmessagebox(loadstr(msgalreadyopenheading), text, mtwarning, mbok);
}

void TMDIChild::autosavescore()
{
    if (!modified()) return;
    backupready = checkautosaveready();
    // When the program is not ready, the timer is set to the short retry wait. The normal interval
    // comes back below, once a copy has been made.
    if (!backupready) {
        if (timerbackup) {
            timerbackup->stop();
            timerbackup->setInterval(retryms);
            timerbackup->start();
        }
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(platform::programdatafolder(), error);
    savecrashcopy(score(), session(), autosavefilename());
    framehooks().savelastfileedited();
    // The score's folder becomes the current one only if the settings fix none and the path has a
    // folder at all.
    if (fixeddirectories[0].empty() && !folderof(document().path).empty())
        filedirectory = folderof(document().path);
    if (timerbackup) {
        timerbackup->stop();
        // The interval is held between 1 and 60 minutes: a setting of 0 counts as 1, and 90 as 60,
        // which is 3600000 ms.
        timerbackup->setInterval(std::clamp<int32_t>(framehooks().backupinterval(), 1, 60) * backupminutems);
        timerbackup->start();
    }
}

// May be called again whenever the settings change: the timer is made once, owned by the window,
// and only its interval and running state are set anew.
void TMDIChild::armbackuptimer()
{
    if (!timerbackup) {
        timerbackup = new QTimer(this);
        QObject::connect(timerbackup, &QTimer::timeout, this, [this] { timerbackupTimer(); });
    }
    const int32_t minutes = framehooks().backupinterval();
    // An interval of 0 makes the first try after the short wait. Once a copy is made,
    // autosavescore clamps the same 0 to one minute.
    timerbackup->setInterval(minutes == 0 ? retryms : std::clamp<int32_t>(minutes, 1, 60) * backupminutems);
    if (framehooks().autobackup()) timerbackup->start();
    else timerbackup->stop();
}

// Besides stopping the timer this deletes the backup file, which suspendbackup leaves in place. A
// file that does not exist is no error here.
void TMDIChild::stopbackuptimer()
{
    if (timerbackup) timerbackup->stop();
    std::error_code error;
    std::filesystem::remove(autosavefilename(), error);
}

void TMDIChild::timerbackupTimer()
{
    // Only the current score window writes, since the windows share one backup file and would
    // otherwise overwrite each other's copy.
    if (programfolderwritable && scorewindow() == this) autosavescore();
}

// Starting again begins a full interval; the time that had passed before the pause is not counted.
void TMDIChild::suspendbackup(bool suspending)
{
    if (!framehooks().autobackup() || !timerbackup) return;
    if (suspending) timerbackup->stop();
    else timerbackup->start();
}

// The first usable folder wins: the fixed one, the last one used for MIDI, the score's own, then
// the documents folder. The backup's folder is never taken for the score's. An empty result means
// none was usable.
std::string midisavefolder(const Tdocument &doc)
{
    const auto usable = [](const std::string &folder) { return !keptfolder(folder).empty(); };
    if (usable(fixeddirectories[1])) return fixeddirectories[1];
    if (usable(mididirectory)) return mididirectory;
    const std::string score = folderof(doc.path);
    if (doc.path != autosavefilename() && usable(score)) return score;
    const std::string documents = platform::documentsfolderpath();
    return usable(documents) ? documents : std::string();
}

// Returns the size of the file written, or 0 if the box was cancelled or the file could not be
// built, so the caller needs only one test.
int64_t TMDIChild::savemidifile()
{
    const std::string &path = document().path;
    const std::string base = path.empty() ? std::string("NoName") : path;
    const std::string name = base.substr(base.find_last_of('/') + 1);
    // find_last_of gives npos for a name without a dot, and the minimum turns that into an empty
    // extension. The case is then carried over: "song.svq" proposes "song.mid", while "SONG.SVQ"
    // or a bare "song" gets ".MID".
    const std::string extension = name.substr(std::min(name.size(), name.find_last_of('.')));
    const bool lower = !extension.empty() && std::none_of(extension.begin(), extension.end(), [](char c) {
        return c >= 'A' && c <= 'Z';
    });
    const std::string proposed = changeextension(name, lower ? ".mid" : ".MID");
    const std::string chosen = savemididialog ? savemididialog(proposed, midisavefolder(document())) : std::string();
    if (chosen.empty()) return 0;
    // The box promises the play window's output for the whole score with repeats.
    if (!buildmidiwithoutundo(score(), chosen, wholescoremidioptions(score()))) return 0;
    // Remembered only after a successful build, so a failed try does not change the folder
    // midisavefolder offers next.
    mididirectory = folderof(chosen);
    return std::max<int64_t>(0, filesize64(chosen));
}

void TMDIChild::AsMidiFile1Click()
{
    const std::string heading = "Save to MIDI file";
    // Stays 0 if the user declines, so declining, cancelling and failing all end in the same
    // message.
    int64_t size = 0;
    if (showmessagebox(heading,
                       "This file will contain the whole of the music including repeats.\r\rIt is the same output as "
                       "the Play MIDI button in the Play menu and if you are in doubt you should check the output with "
                       "that method.\r\rOr use that method if you want options other than Whole Score With Repeats.",
                       mtconfirmation, mbok | mbabort) == mrok)
        size = savemidifile();
    if (size > 0) showmessagebox("", "File saved.\r\rFile size is " + int64commatext(size, 0) + " bytes.", mtinformation, mbok);
    else showmessagebox(heading, "Save aborted.", mtinformation, mbok);
}

void TMDIChild::acCloseExecute()
{
    // Preview is left before close() runs, so closing starts from the music mode.
    if (session().editmode == empreview) setmode(emmusic);
    close();
}

} // namespace sv
