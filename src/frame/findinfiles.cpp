/*
 * Searches the score files below a chosen folder, or below the roots of several volumes, for a
 * short text, and opens the one picked from the results. Showing the window selects the volume
 * that holds the location; the click handlers then keep volume, folder tree and location in step.
 * bbFindClick starts runsearch, which walks the folders through searchfolder and lets events in
 * after each file. Stop and Close set stopped_ during those events, and the walk unwinds when it
 * sees it. miTextSearchClick reads chosenfile once the dialog has ended.
 */
#include "frame/findinfiles.h"

#include "documents/findtext.h"
#include "frame/framecommands.h"
#include "frame/mainform.h"
#include "platform/filenames.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QItemSelectionModel>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace sv {

// Outlives the dialog: a new window paints picture 0, but its first timer tick goes on from the
// value left here.
int globeframe = 0;

namespace {

constexpr int globeframes = 12;

QPixmap globepicture(int frame)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(0x40, 0x80, 0xE0));
    g.setPen(QPen(QColor(0x20, 0x40, 0x80), 1));
    g.drawEllipse(QRectF(2, 2, 28, 28));
    g.setPen(QPen(QColor(0x30, 0xB0, 0x40), 2));
    // Meridians moving round: the globe turns.
    for (int k = 0; k < 3; ++k) {
        // Three ellipses stand 60 degrees apart, each as wide as the cosine of its angle. At frame
        // 0 the angles are 0, 60 and 120 degrees, so w is 14, 7 and -7; abs keeps the rectangle's
        // width from going negative. After 12 frames an angle has gained 180 degrees, where the
        // width is the same again, so the cycle closes without a jump.
        const double phase = (frame + k * globeframes / 3.0) / globeframes * 3.14159265;
        const double w = 14 * std::cos(phase);
        g.drawEllipse(QRectF(16 - std::abs(w), 2, 2 * std::abs(w), 28));
    }
    g.drawLine(QPointF(2, 16), QPointF(30, 16));
    return p;
}

// Compared with their slashes on, "/media/ab/" does not count as lying under "/media/a/"; as bare
// prefixes they would match.
QString withslash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

std::vector<Tsearchplace> listplaces()
{
    std::vector<Tsearchplace> places;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        const QByteArray type = s.fileSystemType();
        // Virtual file systems are left out unless one is mounted at "/": the root of a container
        // or live system may be an overlay, and dropping it would lose the ordinary folders there.
        if (type == "proc" || type == "sysfs" || type == "tmpfs" || type == "devtmpfs" || type == "cgroup2" ||
            type == "overlay" || type == "squashfs")
            if (s.rootPath() != QLatin1String("/")) continue;
        Tsearchplace p;
        p.root = s.rootPath();
        p.ready = s.isReady();
        p.entry = p.root + (p.ready ? QStringLiteral(" [%1]").arg(s.displayName()) : QStringLiteral(" - empty"));
        if (type.startsWith("nfs") || type == "cifs" || type.startsWith("fuse.sshfs")) p.entry += QStringLiteral(" (Network)");
        else if (type == "iso9660" || type == "udf") p.entry += QStringLiteral(" (CD)");
        places.push_back(p);
    }
    return places;
}

TFormfind2::TFormfind2(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Find Text in Files"));
    auto *look = new QGroupBox(QStringLiteral(" &Look for "), this);
    edText = new QLineEdit(look);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setMaxLength(12);
    edText->setToolTip(QStringLiteral("The text to look for: up to 12 characters"));
    cbCase = new QCheckBox(QStringLiteral("Case sensitive"), look);
    cbCase->setObjectName(QStringLiteral("cbCase"));
    bbFind = new QPushButton(QStringLiteral("&Search now"), look);
    bbFind->setObjectName(QStringLiteral("bbFind"));
    bbStop = new QPushButton(QStringLiteral("S&top!"), look);
    bbStop->setObjectName(QStringLiteral("bbStop"));
    bbStop->setEnabled(false);
    impic = new QLabel(look);
    impic->setObjectName(QStringLiteral("impic"));
    impic->setPixmap(globepicture(0));
    auto *lookrow = new QHBoxLayout(look);
    lookrow->addWidget(edText, 1);
    lookrow->addWidget(cbCase);
    lookrow->addWidget(bbFind);
    lookrow->addWidget(bbStop);
    lookrow->addWidget(impic);

    auto *where = new QGroupBox(QStringLiteral(" &Where to  look "), this);
    lbsource = new QListWidget(where);
    lbsource->setObjectName(QStringLiteral("lbsource"));
    lbsource->setSelectionMode(QAbstractItemView::ExtendedSelection);
    labwhere = new QLabel(QStringLiteral("Search in:"), where);
    labSearchLoc = new QLabel(where);
    labSearchLoc->setObjectName(QStringLiteral("labSearchLoc"));
    labNomedia = new QLabel(QStringLiteral("No media in drive"), where);
    labNomedia->setObjectName(QStringLiteral("labNomedia"));
    labNomedia->setToolTip(
        QStringLiteral("The place chosen holds no medium: put one in, or choose another place to search"));
    // A click on it explains it, as the Explain button's mode would.
    labNomedia->installEventFilter(this);
    Panel1 = new QWidget(where);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    DirectoryListBox = new QTreeView(Panel1);
    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    // setModel gives the view a new selection model, so the currentChanged connection further down
    // must be made after it.
    DirectoryListBox->setModel(folders_);
    for (int c = 1; c < folders_->columnCount(); ++c) DirectoryListBox->hideColumn(c);
    DirectoryListBox->header()->hide();
    auto *panellayout = new QVBoxLayout(Panel1);
    panellayout->setContentsMargins(0, 0, 0, 0);
    panellayout->addWidget(DirectoryListBox);
    auto *wheregrid = new QGridLayout(where);
    wheregrid->addWidget(lbsource, 0, 0, 3, 1);
    wheregrid->addWidget(labwhere, 0, 1);
    wheregrid->addWidget(labSearchLoc, 0, 2);
    wheregrid->addWidget(labNomedia, 1, 1, 1, 2);
    wheregrid->addWidget(Panel1, 2, 1, 1, 2);

    auto *files = new QGroupBox(QStringLiteral(" &Files Found "), this);
    edLookingin = new QLineEdit(files);
    edLookingin->setObjectName(QStringLiteral("edLookingin"));
    edLookingin->setReadOnly(true);
    Labtotal = new QLabel(QStringLiteral("0"), files);
    Labtotal->setObjectName(QStringLiteral("Labtotal"));
    Labfinished = new QLabel(QStringLiteral("Finished!"), files);
    Labfinished->setObjectName(QStringLiteral("Labfinished"));
    Labfinished->hide();
    lbfilesfound = new QListWidget(files);
    lbfilesfound->setObjectName(QStringLiteral("lbfilesfound"));
    bbLoad = new QPushButton(QStringLiteral("L&oad this file"), files);
    bbLoad->setObjectName(QStringLiteral("bbLoad"));
    bbLoad->setEnabled(false);
    bbLoad->setDefault(true);
    auto *filesgrid = new QGridLayout(files);
    filesgrid->addWidget(new QLabel(QStringLiteral("Currently examining:"), files), 0, 0);
    filesgrid->addWidget(edLookingin, 0, 1, 1, 3);
    filesgrid->addWidget(new QLabel(QStringLiteral("Total found:"), files), 1, 0);
    filesgrid->addWidget(Labtotal, 1, 1);
    filesgrid->addWidget(Labfinished, 1, 2);
    filesgrid->addWidget(lbfilesfound, 2, 0, 1, 4);
    filesgrid->addWidget(bbLoad, 3, 3);

    bbExplain = makeexplainbutton(this);
    bbAbort = new QPushButton(QStringLiteral("&Close"), this);
    bbAbort->setObjectName(QStringLiteral("bbAbort"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbExplain);
    buttons->addWidget(bbAbort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(look);
    layout->addWidget(where, 1);
    layout->addWidget(files, 1);
    layout->addLayout(buttons);
    resize(560, 600);

    timerspin = new QTimer(this);
    timerspin->setInterval(100);
    connect(timerspin, &QTimer::timeout, this, [this] { timerspinTimer(); });
    connect(edText, &QLineEdit::textChanged, this, [this] { edTextChange(); });
    connect(bbFind, &QPushButton::clicked, this, [this] { bbFindClick(); });
    connect(bbStop, &QPushButton::clicked, this, [this] { bbStopClick(); });
    connect(bbAbort, &QPushButton::clicked, this, [this] { bbAbortClick(); });
    connect(bbLoad, &QPushButton::clicked, this, [this] { bbLoadClick(); });
    connect(lbfilesfound, &QListWidget::itemSelectionChanged, this, [this] { lbfilesfoundClick(); });
    connect(lbfilesfound, &QListWidget::itemDoubleClicked, this, [this] { bbLoadClick(); });
    connect(lbsource, &QListWidget::itemSelectionChanged, this, [this] { lbsourceClick(); });
    // A folder reached with the keys is chosen as one clicked is.
    connect(DirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) DirectoryListBoxClick();
            });

    edText->clear();
    chosenfile.clear();
    // edText is empty already, so clearing it sends no textChanged; this call is what disables the
    // Search button at the start.
    edTextChange();
    setplaces(listplaces());
    // The folder scores were last opened from, whole: a place is chosen by it.
    setlocation(filedirectory.empty() ? QDir::homePath()
                                      : QFileInfo(platform::filenametext(filedirectory)).absoluteFilePath());
}

// Row i of lbsource stands for places_[i], and the handlers look places up by row, so the two must
// be filled together and in the same order. Signals are blocked because lbsourceClick could
// otherwise run while the list and places_ disagree.
void TFormfind2::setplaces(const std::vector<Tsearchplace> &places)
{
    places_ = places;
    const QSignalBlocker block(lbsource);
    lbsource->clear();
    for (const Tsearchplace &p : places_) lbsource->addItem(p.entry);
}

void TFormfind2::setlocation(const QString &folder) { labSearchLoc->setText(folder); }

QString TFormfind2::location() const { return labSearchLoc->text(); }

void TFormfind2::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    FormActivate();
}

void TFormfind2::FormActivate()
{
    // The place holding the location: the longest root it starts with.
    const QString loc = withslash(location());
    // With the roots "/" and "/home", the location "/home/user/scores" fits both; "/home" wins
    // with five characters against one.
    int best = -1;
    for (int i = 0; i < int(places_.size()); ++i)
        if (loc.startsWith(withslash(places_[size_t(i)].root)) &&
            (best < 0 || places_[size_t(i)].root.size() > places_[size_t(best)].root.size()))
            best = i;
    if (best < 0) {
        // No place holds it: nothing is chosen, and the window says so.
        lbsource->clearSelection();
        // Called by hand, since clearSelection sends no signal when nothing was selected.
        lbsourceClick();
        return;
    }
    // The selection change below runs lbsourceClick, which is able to rewrite the location; the
    // folder is kept here so that the tree ends up at it, provided it still exists.
    const QString keep = location();
    lbsource->clearSelection();
    lbsource->setCurrentRow(best);
    lbsource->item(best)->setSelected(true);
    if (QDir(keep).exists()) {
        setlocation(keep);
        DirectoryListBox->setCurrentIndex(folders_->index(keep));
    }
}

// A QLabel has no clicked signal, so the release of the mouse button is caught here; returning
// true keeps the label from handling it as well.
bool TFormfind2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == labNomedia && event->type() == QEvent::MouseButtonRelease) {
        explaindialog(this);
        return true;
    }
    return TKitDialog::eventFilter(watched, event);
}

void TFormfind2::edTextChange() { bbFind->setEnabled(!edText->text().isEmpty()); }

// The folder tree and the location apply to a single selected place only. Several places are each
// searched from their root, so the tree and the location label are hidden and the roots listed
// instead; with none selected the text is empty.
void TFormfind2::lbsourceClick()
{
    const QList<QListWidgetItem *> chosen = lbsource->selectedItems();
    if (chosen.size() == 1) {
        const Tsearchplace &p = places_[size_t(lbsource->row(chosen.front()))];
        DirectoryListBox->setEnabled(true);
        Panel1->setVisible(p.ready);
        labNomedia->setVisible(!p.ready);
        if (p.ready) {
            folders_->setRootPath(p.root);
            DirectoryListBox->setRootIndex(folders_->index(p.root));
            // A location already below this root stays, so choosing its place again does not lose
            // the folder.
            if (!withslash(location()).startsWith(withslash(p.root))) setlocation(p.root);
        }
        labwhere->setText(QStringLiteral("Search in:"));
    } else {
        Panel1->hide();
        DirectoryListBox->setEnabled(false);
        labNomedia->hide();
        QString text;
        if (!chosen.isEmpty()) {
            text = QStringLiteral("Search in:");
            for (QListWidgetItem *item : chosen) text += QLatin1Char(' ') + places_[size_t(lbsource->row(item))].root;
        }
        labwhere->setText(text);
    }
    labSearchLoc->setVisible(chosen.size() == 1);
}

void TFormfind2::DirectoryListBoxClick()
{
    // The tree is hidden when the place is not ready or when several are chosen; a change of its
    // current row must not alter the location then.
    if (Panel1->isVisible()) setlocation(folders_->filePath(DirectoryListBox->currentIndex()));
}

void TFormfind2::bbFindClick()
{
    const QList<QListWidgetItem *> chosen = lbsource->selectedItems();
    QString where = location();
    if (chosen.size() > 1) {
        QStringList roots;
        for (QListWidgetItem *item : chosen) roots << places_[size_t(lbsource->row(item))].root;
        where = roots.join(QStringLiteral(", "));
    }
    std::string question = loadstr(msgsearchfilesquestion);
    const std::string parts[3] = {fromqstring(where), fromqstring(edText->text()),
                                  cbCase->isChecked() ? " (case sensitive)" : ""};
    for (const std::string &part : parts) {
        const size_t at = question.find("%s");
        if (at != std::string::npos) question.replace(at, 2, part);
    }
    if (showmessagebox("File search", question, mtconfirmation, mbyes | mbno) != mryes) return;
    setstopped(false);
    // An empty label means no end state yet: searchfolder writes "Aborted!" into it, and if it is
    // still empty after runsearch the search counts as complete.
    Labfinished->clear();
    Labfinished->show();
    runsearch(edText->text(), cbCase->isChecked());
    if (Labfinished->text().isEmpty()) setendstate(QStringLiteral("Search complete"));
}

void TFormfind2::runsearch(const QString &text, bool casesensitive)
{
    lbfilesfound->clear();
    setfoundcount(0);
    const QList<QListWidgetItem *> chosen = lbsource->selectedItems();
    if (chosen.size() == 1) {
        const Tsearchplace &p = places_[size_t(lbsource->row(chosen.front()))];
        if (!p.ready) {
            showmessagebox("File search", "There is no disk in " + fromqstring(p.root), mterror, mbok);
            setstopped(true);
            return;
        }
        searchlocation(location(), text, casesensitive);
    } else if (chosen.size() > 1) {
        // Going by row searches the places in list order; stopped_ is tested between them so that
        // Stop ends the whole run and not just one place.
        for (int i = 0; i < lbsource->count() && !stopped_; ++i)
            if (lbsource->item(i)->isSelected()) searchlocation(places_[size_t(i)].root, text, casesensitive);
    }
    // Ends the busy state before the box opens, so buttons, cursors and globe are at rest while it
    // waits for an answer.
    setstopped(true);
    if (lbfilesfound->count() == 0) showmessagebox("File search", "No matching files found.", mtinformation, mbok);
}

void TFormfind2::searchlocation(const QString &folder, const QString &text, bool casesensitive)
{
    searchfolder(withslash(folder), text, casesensitive);
}

// Searches the scores of one folder, then each folder below it by calling itself. False means the
// walk was given up; each level above leaves its loop on it and returns false too, so one Stop
// unwinds the whole recursion.
bool TFormfind2::searchfolder(const QString &folder, const QString &text, bool casesensitive)
{
    const std::string search = fromqstring(casesensitive ? text : text.toLower());
    showexamining(folder);
    // Score files whatever the case of their extension.
    QDir dir(folder, QStringLiteral("*.svq"), QDir::Name | QDir::IgnoreCase,
             QDir::Files | QDir::Hidden | QDir::System | QDir::Readable);
    for (const QFileInfo &file : dir.entryInfoList()) {
        // stopped_ can turn true inside processEvents, where clicks on Stop and Close are handled,
        // so it is read again before each file.
        if (stopped_) break;
        const QString path = file.absoluteFilePath();
        showexamining(path);
        std::string found;
        if (findtextinscorefile(platform::filenamebytes(path), search, casesensitive, found)) {
            lbfilesfound->addItem(path);
            setfoundcount(found_ + 1);
        }
        if (afterfile) afterfile(path);
        QApplication::processEvents();
    }
    // A folder without scores never reaches the call in the loop; this one lets Stop work there
    // too.
    QApplication::processEvents();
    if (stopped_) {
        setendstate(QStringLiteral("Aborted!"));
        return false;
    }
    bool goon = !QCoreApplication::closingDown();
    if (goon) {
        // Links to folders are not followed, so a loop of links cannot hold the walk.
        const QDir sub(folder, QString(), QDir::Name, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo &d : sub.entryInfoList()) {
            // Folders whose names begin with a dot are passed over, although hidden score files in
            // a visited folder are searched.
            if (d.fileName().startsWith(QLatin1Char('.'))) continue;
            if (!searchfolder(withslash(d.absoluteFilePath()), text, casesensitive)) {
                goon = false;
                break;
            }
        }
    }
    edLookingin->clear();
    return goon;
}

// The one switch between searching and idle: flag, timer, buttons and cursors change together.
// Whatever ends a search has to come through here, or the window stays busy.
void TFormfind2::setstopped(bool stopped)
{
    stopped_ = stopped;
    if (stopped) timerspin->stop();
    else timerspin->start();
    bbStop->setEnabled(!stopped);
    bbFind->setEnabled(stopped && !edText->text().isEmpty());
    setbusycursors(!stopped);
}

void TFormfind2::setbusycursors(bool busy)
{
    for (QWidget *w : findChildren<QWidget *>())
        if (w != bbStop && w != bbAbort) {
            if (busy) w->setCursor(Qt::WaitCursor);
            else w->unsetCursor();
        }
    if (busy) setCursor(Qt::WaitCursor);
    else unsetCursor();
}

void TFormfind2::setfoundcount(int n)
{
    found_ = n;
    Labtotal->setText(QString::fromStdString(int64commatext(n, 0)));
}

// A trailing slash marks a folder, which is shown in bold; file paths have none. searchfolder
// therefore has to be given its folder with the slash on.
void TFormfind2::showexamining(const QString &text)
{
    QFont f = edLookingin->font();
    f.setBold(text.endsWith(QLatin1Char('/')));
    edLookingin->setFont(f);
    edLookingin->setText(text);
}

void TFormfind2::setendstate(const QString &text) { Labfinished->setText(text); }

// The click arrives inside processEvents with the search still on the stack; the walk goes on from
// there and ends at its next look at stopped_.
void TFormfind2::bbStopClick() { setstopped(true); }

void TFormfind2::bbAbortClick()
{
    // The search may be running beneath this click, so it is told to stop before the dialog ends.
    // The result 3 differs from the 1 of bbLoadClick, so miTextSearchClick opens nothing.
    setstopped(true);
    done(3);
}

void TFormfind2::lbfilesfoundClick() { bbLoad->setEnabled(!lbfilesfound->selectedItems().isEmpty()); }

void TFormfind2::bbLoadClick()
{
    if (QListWidgetItem *item = lbfilesfound->currentItem())
        if (item->isSelected()) chosenfile = platform::filenamebytes(item->text());
    done(1);
}

void miTextSearchClick(TMainForm &form)
{
    TFormfind2 find(&form);
    const int result = framedialogrunner ? framedialogrunner(find) : find.exec();
    // bbLoadClick ends with 1 even when no file is selected, hence the second test.
    if (result != 1 || find.chosenfile.empty()) return;
    form.addtohistory(find.chosenfile);
    form.CreateMDIChild(find.chosenfile, false);
}

void addtextsearchitem(TMainForm &form)
{
    if (QAction *search = frameitem(form, "miTextSearch"))
        search->setStatusTip(QStringLiteral("Find the score files that hold a text"));
}

// During a search the ticks arrive only when searchfolder lets events in, so the globe stands
// still while a long file is read. Twelve frames at 100 ms take 1.2 seconds at best, and frame 11
// is followed by 0.
void TFormfind2::timerspinTimer()
{
    globeframe = (globeframe + 1) % globeframes;
    impic->setPixmap(globepicture(globeframe));
}

} // namespace sv
