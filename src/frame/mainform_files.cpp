// Opening scores from the frame, and the file history on its File menu.
#include "frame/mainform.h"

#include "dialogs/templateselect.h"
#include "frame/framecommands.h"
#include "interchange/abcimport.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/undo.h"
#include "platform/filenames.h"
#include "platform/memory.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "window/mdichild.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolBar>

#include <filesystem>

namespace sv {

namespace {

const QStringList scorefilters = {QStringLiteral("Scorevane (*.SVQ *.svq)"),
                                   QStringLiteral("SV Backup files (*.SVB *.svb)"),
                                   QStringLiteral("ABC files (*.ABC *.abc)")};

// The open dialog on the score files filter; the filter left chosen is kept
// as the setting Options/Infilter (1 scores, 2 backups, 3 ABC tunes).
QString askscorefile(QWidget *parent, const std::string &folder)
{
    QFileDialog open(parent, toqstring(loadstr(msgopenfilecaption)), platform::filenametext(folder));
    open.setFileMode(QFileDialog::ExistingFile);
    open.setNameFilters(scorefilters);
    if (framedialogrunner ? framedialogrunner(open) != QDialog::Accepted : open.exec() != QDialog::Accepted)
        return {};
    if (open.selectedFiles().isEmpty()) return {};
    openfilterindex = int32_t(std::max<qsizetype>(0, scorefilters.indexOf(open.selectedNameFilter())) + 1);
    return open.selectedFiles().front();
}

std::string chosenfolder(const std::string &file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? folder : folder + "/";
}

} // namespace

void TMainForm::CreateMDIChild(const std::string &name, bool modified)
{
    document_->path = name;
    if (modified) isnewscore = false;
    openeddocumentpath = name;
    const std::string autosavename = "AutoSave.SVQ";
    const bool recovered = name.size() >= autosavename.size() &&
                           name.compare(name.size() - autosavename.size(), autosavename.size(), autosavename) == 0;
    const QString caption = recovered ? QStringLiteral("NoName1") : platform::filenametext(name);

    auto *window = new TMDIChild(caption, document_, session_, client_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    child_ = window;
    client_->addWidget(window);
    client_->setCurrentWidget(window);
    ToolBar1->hide();
    // One score at a time: the frame's opening commands wait for the window to close.
    applyframerules(*this);
    for (QAction *a : filemenu->actions())
        if (a->property("historyentry").isValid()) a->setEnabled(false);
    const auto showcaption = [this](const QString &title) {
        setWindowTitle(QStringLiteral("Scorevane - [%1]").arg(title));
    };
    window->loadasmodified = modified;
    connect(window, &QWidget::windowTitleChanged, this, showcaption);
    connect(window, &QObject::destroyed, this, [this, window] {
        // A window that another has already replaced leaves that one's score.
        const bool shown = child_ == window;
        if (shown) child_ = nullptr;
        if (shown && !closing) unloadscore();
        scorewindowclosed();
    });
    mergescoremenus(window);
    window->setmodified(modified);
    showcaption(window->windowTitle());
    window->show();
    window->setFocus();
    QApplication::setApplicationName(QFileInfo(platform::filenametext(name)).completeBaseName());
}

void TMainForm::mergescoremenus(TMDIChild *window)
{
    // The window's menus stand in the frame's bar while it is open, its File
    // menu in place of the frame's; the frame's other menus stay after them.
    // The frame's File menu leaves the bar rather than hiding, so that its
    // Alt+F does not compete with the window's.
    for (const QPointer<QAction> &a : mergedmenus_)
        if (a) menuBar()->removeAction(a);
    mergedmenus_.clear();
    QAction *file = filemenu->menuAction();
    const QList<QAction *> own = menuBar()->actions();
    QAction *after = nullptr; // the frame's menu that follows File
    if (own.contains(file)) {
        const qsizetype k = own.indexOf(file);
        after = k + 1 < own.size() ? own[k + 1] : nullptr;
        menuBar()->removeAction(file);
    } else if (!own.isEmpty()) {
        after = own.front();
    }
    if (!window || !window->MainMenu2) {
        menuBar()->insertAction(after, file);
        return;
    }
    for (QAction *a : window->MainMenu2->actions()) {
        menuBar()->insertAction(after, a);
        mergedmenus_.push_back(a);
    }
}

void TMainForm::replacescorewindow(const std::string &name, std::function<void()> refused)
{
    // The call comes from the old window's own menu command, which is still
    // running: the window is closed and replaced once it has returned.
    const bool newscore = isnewscore;
    QMetaObject::invokeMethod(
        this,
        [this, name, newscore, refused] {
            if (closing) return;
            if (TMDIChild *old = child_) {
                if (!old->close()) {
                    if (refused) refused();
                    return;
                }
                // Gone before the new window chains its hooks onto the frame's.
                delete old;
            }
            isnewscore = newscore;
            CreateMDIChild(name, false);
        },
        Qt::QueuedConnection);
}

void TMainForm::unloadscore()
{
    // No score is loaded once its window is gone: its staves and undo steps
    // go with it, and the pages they held go back to the system. The score's
    // options stay, for the commands that still read them without a window.
    freestaves(document_->score);
    undoclose(document_->journal);
    session_->currentstave = 0;
    session_->cursorx = 0;
    resetselection(*session_);
    platform::releasefreedmemory();
}

void TMainForm::scorewindowclosed()
{
    if (closing) return;
    client_->setCurrentWidget(frontpage_);
    mergescoremenus(nullptr);
    ToolBar1->show();
    applyframerules(*this);
    for (QAction *a : filemenu->actions())
        if (a->property("historyentry").isValid()) a->setEnabled(true);
    setWindowTitle(QStringLiteral("Scorevane"));
    showpage(0);
    LabInfo->clear();
    QApplication::setApplicationName(QStringLiteral("Scorevane"));
}

void TMainForm::addtohistory(const std::string &path)
{
    history.addtohistory(path);
    makehistorymenu();
}

void TMainForm::savelastfileedited(const std::string &path) { writeprogramsetting("LastFileEdited", path); }

void TMainForm::makehistorymenu()
{
    if (historyseparator) {
        const QList<QAction *> actions = filemenu->actions();
        bool after = false;
        for (QAction *a : actions) {
            if (a == N4) {
                after = true;
                continue;
            }
            if (!after) continue;
            filemenu->removeAction(a);
            const bool last = a == historyseparator;
            a->deleteLater();
            if (last) break;
        }
        historyseparator = nullptr;
    }
    if (history.entries().empty()) return;
    for (std::size_t i = 0; i < history.entries().size(); ++i) {
        // An ampersand in a path is part of the name, not an access key.
        const QString caption = QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString::fromStdString(history.entries()[i]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        auto *item = new QAction(caption, filemenu);
        item->setProperty("historyentry", int(i));
        item->setEnabled(!child_);
        connect(item, &QAction::triggered, this, [this, i] { openhistoryitem(int(i)); });
        filemenu->insertAction(acExit, item);
    }
    historyseparator = new QAction(filemenu);
    historyseparator->setSeparator(true);
    filemenu->insertAction(acExit, historyseparator);
}

void TMainForm::openhistoryitem(int index)
{
    if (index < 0 || std::size_t(index) >= history.entries().size()) return;
    const std::string path = history.entries()[std::size_t(index)];
    if (!history.lastfile.empty()) history.addtohistory(history.lastfile);
    history.lastfile = path;
    isnewscore = false;
    addtohistory(path);
    if (fileexists(path)) {
        CreateMDIChild(path, false);
        return;
    }
    std::string text = loadstr(msgscorenotfound);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, utf8tocp1252(path));
    std::string item = fromqstring(miCheckHistoryList->text());
    std::erase(item, '&');
    showmessagebox(loadstr(msgfilenotfoundcaption), text + loadstr(msgsuggestfile) + item + loadstr(msgsuggestremove),
                   mterror, mbok);
}

void TMainForm::acNewfileExecute()
{
    isnewscore = true;
    if (!history.lastfile.empty()) addtohistory(history.lastfile);
    history.lastfile.clear();
    CreateMDIChild("NoName" + std::to_string(TMDIChild::openwindows() + 1), false);
}

void TMainForm::acOpenFileExecute()
{
    if (child_) {
        showmessageboxtext(loadstr(msgclosescorefirst), mtwarning, mbok);
        return;
    }
    const std::string start = !fixeddirectories[0].empty() ? fixeddirectories[0] : filedirectory;
    const QString file = askscorefile(this, start);
    if (file.isEmpty()) return;
    const std::string path = platform::chosenfilename(file);
    if (isabcfile(path)) {
        openabcfile(path);
        return;
    }
    isnewscore = false;
    addtohistory(path);
    filedirectory = chosenfolder(path);
    CreateMDIChild(path, false);
}

void TMainForm::acOpenSampleExecute()
{
    if (child_) {
        showmessageboxtext(loadstr(msgclosescorefirst), mtwarning, mbok);
        return;
    }
    const QString file = askscorefile(this, samplesfolder());
    if (file.isEmpty()) return;
    const std::string path = platform::chosenfilename(file);
    if (isabcfile(path)) {
        openabcfile(path);
        return;
    }
    isnewscore = false;
    CreateMDIChild(path, false);
}

void TMainForm::acImportABCExecute()
{
    const std::size_t queued = macrolist.size();
    const Tabcimported converted = sv::acImportABCExecute(this);
    if (converted.path.empty()) return;
    if (!child_) {
        CreateMDIChild(converted.path, false);
        if (child_) handoverabcfields(converted.fields, child_->score());
        return;
    }
    // If the open score stays, the macros queued for the tune go.
    replacescorewindow(converted.path, [this, queued] { macrolist.resize(queued); });
    // The tune's fields go to its score once its window has replaced this
    // one (queued after the replacement); a score kept open gets none.
    QMetaObject::invokeMethod(
        this,
        [this, old = QPointer<TMDIChild>(child_), fields = converted.fields] {
            if (child_ && !old) handoverabcfields(fields, child_->score());
        },
        Qt::QueuedConnection);
}

void TMainForm::openabcfile(const std::string &path)
{
    const Tabcimported converted = importabcfile(this, path);
    if (converted.path.empty()) return;
    CreateMDIChild(converted.path, false);
    if (child_) handoverabcfields(converted.fields, child_->score());
}

void Tmainframehooks::openexistingscore() { form_.acOpenFileExecute(); }

void Tmainframehooks::importabctune() { form_.acImportABCExecute(); }

void TMainForm::miCheckHistoryListClick()
{
    if (history.entries().empty()) {
        showmessagebox(loadstr(msghistorylist), loadstr(msghistoryempty), mtinformation, mbok);
        return;
    }
    const std::vector<std::string> missing = history.missingfiles();
    if (missing.empty()) {
        showmessagebox(loadstr(msghistorylist), loadstr(msghistoryallpresent), mtinformation, mbok);
        return;
    }
    std::string text = loadstr(msghistorymissing);
    for (const std::string &m : missing) text += utf8tocp1252(m) + "\r";
    text += loadstr(msghistorydeletequestion);
    if (showmessagebox(loadstr(msghistorylist), text, mtconfirmation, mbyes | mbno) != mryes) return;
    history.removemissing();
    makehistorymenu();
}

void TMainForm::miPurgeHistoryListClick()
{
    if (history.entries().empty()) {
        showmessagebox(loadstr(msghistorylist), loadstr(msghistoryempty), mtinformation, mbok);
        return;
    }
    if (showmessageonce(1040, 3, true) != mrok) return;
    history.clear();
    makehistorymenu();
}

// The template chooser; a score built in its wizard leaves it with "no template".
int Tmainframehooks::choosetemplate(Tscore &score, int32_t &index)
{
    TTemplateSelect select(score, &form_);
    select.spacing = uint8_t(sv::defaultspacing);
    const int result = select.exec();
    index = select.lbdescription->currentRow();
    return result;
}

} // namespace sv
