/*
 * Runs a six-page wizard that checks a score, gathers choices for each stave of system 1 and a
 * folder, and then cuts out the parts. The constructor copies the open score into score_; checks,
 * default names and extraction work on that copy, and done() writes renames and two-parts flags
 * back to the open score. A page change is setCurrentIndex followed by pagechanged(), which brings
 * headings and buttons in line. The choice setters write choices_, then redraw the shown stave and
 * the summary. The folder is held in the text of labfolder and mirrored in partsfolder and
 * choices_.folder.
 */
#include "dialogs/partexform.h"

#include "dialogs/reportprint.h"
#include "documents/fonttable.h"
#include "dialogs/shelltree.h"
#include "layout/barlengthcheck.h"
#include "layout/partstaves.h"
#include "model/barerrors.h"
#include "model/common.h"
#include "model/defaultnames.h"
#include "model/scorecopy.h"
#include "model/session.h"
#include "model/stavenamecheck.h"
#include "model/systems.h"
#include "model/systemtable.h"
#include "operations/queries.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "services/ui/explainhelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <cstdio>

namespace sv {

// Outlives the dialog: setfolder() and the destructor write it, and the next constructor starts
// from it. While it is empty the constructor falls back to the folder of the document.
std::string partsfolder;

namespace {

constexpr const char *heading = "Part extraction";
// paragraphs() reads at most 100 numbers from each start, so 36000-36099 and 36100-36199 cannot
// run into each other.
constexpr int firstintroduction = 36000;
constexpr int firstclosing = 36100;

// Goes through C varargs, so strings must be passed as c_str() and each value must match its
// conversion in the pattern. Results longer than 1199 bytes are cut off, not overrun.
std::string formatted(const char *pattern, auto... values)
{
    char buffer[1200];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// The parent owns the label. The object name is more than decoration: the constructor finds
// labseparation again by it.
QLabel *newlabel(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setWordWrap(true);
    return l;
}

QPushButton *newbutton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in another field,
    // such as the spin box, could then press one of them.
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit *newmemo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromUtf8(name));
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    return m;
}

// Numbered texts from first on, one paragraph each, until the first missing one.
QString paragraphs(int first)
{
    QString text;
    // The first empty string ends the text, so a gap in the numbering hides whatever follows it.
    // The limit of 100 stops the loop when no gap comes.
    for (int n = first; n < first + 100; ++n) {
        const std::string s = loadstr(n);
        if (s.empty()) break;
        text += toqstring(s) + QStringLiteral("\n\n");
    }
    return text;
}

// Strips trailing slashes so that "/" + name can be appended: "/a/b//" becomes "/a/b". The size
// test keeps the root "/" whole, and an empty string stays empty.
std::string withoutslash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Compares last - first, which is one less than the number of staves, on both sides. With system 1
// on staves 1-4 (3) and system 2 on staves 5-9 (4) the result is true. The table is rebuilt first
// so that the ranges match the score, and its entries count from 1.
bool largersystemexists(Tscore &score)
{
    buildsystemtable(score);
    if (score.systemlistcount < 1) return false;
    const int32_t first = score.systemlist[1].last - score.systemlist[1].first;
    for (int32_t j = 2; j <= score.systemlistcount; ++j)
        if (score.systemlist[size_t(j)].last - score.systemlist[size_t(j)].first > first) return true;
    return false;
}

} // namespace


// score_ is a reference to the object work_ owns. Members are initialised in the order the class
// declares them, so work_ has to stay declared ahead of score_.
TPartExForm::TPartExForm(Tdocument &doc, const Tsession &session, QWidget *parent)
    : TKitDialog(parent), doc_(doc), open_(doc.score), window_(session), work_(std::make_unique<Tscore>()), score_(*work_)
{
    // Fills the working copy from the open score. Everything below that reads score_ depends on
    // this having run.
    Tscorecopy(open_).restore(score_);
    setObjectName(QStringLiteral("TPartExForm"));
    setWindowTitle(QStringLiteral("Part Extraction Wizard"));
    const QString stave = toqstring(termstave()), stavecap = toqstring(termstavecap());
    auto *layout = new QVBoxLayout(this);
    labheading = newlabel(this, "labheading");
    QFont big = labheading->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    labheading->setFont(big);
    labsubheading = newlabel(this, "labsubheading");
    layout->addWidget(labheading);
    layout->addWidget(labsubheading);
    // The order of the addWidget calls on this stack fixes the page indexes. The pg constants and
    // the rows of headings in pagechanged() must follow the same order.
    pages = new QStackedWidget(this);
    layout->addWidget(pages, 1);

    // Introduction.
    auto *intro = new QWidget(pages);
    auto *il = new QVBoxLayout(intro);
    memointro = newmemo(intro, "memointro");
    il->addWidget(memointro);
    pages->addWidget(intro);

    // Checks.
    auto *check = new QWidget(pages);
    auto *cl = new QVBoxLayout(check);
    auto *reports = new QHBoxLayout;
    auto *barside = new QVBoxLayout;
    memobarreport = newmemo(check, "memobarreport");
    memobarreport->setLineWrapMode(QPlainTextEdit::NoWrap);
    bbBarcheck = newbutton(check, "bbBarcheck", toqstring(termbarcap() + " &length check"));
    barside->addWidget(memobarreport, 1);
    barside->addWidget(bbBarcheck);
    auto *nameside = new QVBoxLayout;
    memonamereport = newmemo(check, "memonamereport");
    bbNamecheck = newbutton(check, "bbNamecheck", stavecap + QStringLiteral(" name c&heck"));
    nameside->addWidget(memonamereport, 1);
    nameside->addWidget(bbNamecheck);
    reports->addLayout(barside);
    reports->addLayout(nameside);
    cl->addLayout(reports, 1);
    bbPrintreports = newbutton(check, "bbPrintreports", QStringLiteral("&Print reports"));
    // Stays off until enableprint() finds a report of more than one line; the placeholder text set
    // further down is a single line.
    bbPrintreports->setEnabled(false);
    cl->addWidget(bbPrintreports, 0, Qt::AlignLeft);
    pages->addWidget(check);

    // Staves of system 1.
    auto *parts = new QWidget(pages);
    auto *pl = new QHBoxLayout(parts);
    auto *choices = new QGroupBox(QStringLiteral(" System 1 stave construction "), parts);
    auto *chl = new QVBoxLayout(choices);
    labstave = newlabel(choices, "labstave");
    labname = newlabel(choices, "labname");
    labbraced = newlabel(choices, "labbraced");
    labbarline = newlabel(choices, "labbarline");
    labtwoparts = newlabel(choices, "labtwoparts");
    for (QLabel *l : {labstave, labname, labbraced, labbarline, labtwoparts}) chl->addWidget(l);
    auto *nav = new QHBoxLayout;
    bbPrevious = newbutton(choices, "bbPrevious", QStringLiteral("< &Previous"));
    bbPrevious->setToolTip(QStringLiteral("Previous ") + stave + QStringLiteral(" in 1st system"));
    bbNextstave = newbutton(choices, "bbNextstave", QStringLiteral("N&ext >"));
    bbNextstave->setToolTip(QStringLiteral("Next ") + stave + QStringLiteral(" in 1st system"));
    bbRename = newbutton(choices, "bbRename", QStringLiteral("&Rename"));
    nav->addWidget(bbPrevious);
    nav->addWidget(bbNextstave);
    nav->addWidget(bbRename);
    chl->addLayout(nav);
    auto *two = new QGroupBox(QStringLiteral(" Two parts on this ") + stave + QStringLiteral(" "), choices);
    auto *tl = new QVBoxLayout(two);
    rbonefile = new QRadioButton(QStringLiteral("Extract to &one file"), two);
    rbonefile->setObjectName(QStringLiteral("rbonefile"));
    rbtwofiles = new QRadioButton(QStringLiteral("Extract the two parts to &two files"), two);
    rbtwofiles->setObjectName(QStringLiteral("rbtwofiles"));
    tl->addWidget(rbonefile);
    tl->addWidget(rbtwofiles);
    chl->addWidget(two);
    cbtogether = new QCheckBox(QStringLiteral("This ") + stave + QStringLiteral(" and the ne&xt to 1 file"), choices);
    cbtogether->setObjectName(QStringLiteral("cbtogether"));
    cbskip = new QCheckBox(QStringLiteral("&Do not extract this part"), choices);
    cbskip->setObjectName(QStringLiteral("cbskip"));
    chl->addWidget(cbtogether);
    chl->addWidget(cbskip);
    chl->addStretch(1);
    pl->addWidget(choices);
    auto *summary = new QGroupBox(QStringLiteral(" Summary "), parts);
    auto *sl = new QVBoxLayout(summary);
    memosummary = newmemo(summary, "memosummary");
    memosummary->setLineWrapMode(QPlainTextEdit::NoWrap);
    sl->addWidget(memosummary);
    pl->addWidget(summary, 1);
    pages->addWidget(parts);

    // Folder.
    auto *where = new QWidget(pages);
    auto *wl = new QVBoxLayout(where);
    labfolder = newlabel(where, "labfolder");
    QFont bold = labfolder->font();
    bold.setBold(true);
    labfolder->setFont(bold);
    wl->addWidget(labfolder);
    tree = new TShellTree(where);
    tree->setObjectName(QStringLiteral("tree"));
    wl->addWidget(tree, 1);
    labdiskfree = newlabel(where, "labdiskfree");
    wl->addWidget(labdiskfree);
    auto *fl = new QHBoxLayout;
    bbCreatefolder = newbutton(where, "bbCreatefolder", QStringLiteral("C&reate new folder"));
    fl->addWidget(bbCreatefolder);
    fl->addStretch(1);
    fl->addWidget(newlabel(where, "labseparation", QStringLiteral("S&ystem Separation")));
    seSeparation = new QSpinBox(where);
    seSeparation->setObjectName(QStringLiteral("seSeparation"));
    seSeparation->setRange(0, 100);
    seSeparation->setSingleStep(5);
    // The "&" in the label text works as a keyboard shortcut only through a buddy, here sending
    // the focus to the spin box. The label was created inline without keeping a pointer, hence the
    // search by name.
    qobject_cast<QLabel *>(where->findChild<QLabel *>(QStringLiteral("labseparation")))->setBuddy(seSeparation);
    fl->addWidget(seSeparation);
    wl->addLayout(fl);
    pages->addWidget(where);

    // Progress.
    auto *run = new QWidget(pages);
    auto *rl = new QVBoxLayout(run);
    memoprogress = newmemo(run, "memoprogress");
    rl->addWidget(memoprogress, 1);
    gauge = new QProgressBar(run);
    gauge->setObjectName(QStringLiteral("gauge"));
    gauge->setRange(0, 100);
    // Hidden until progress() reports a done value above zero.
    gauge->hide();
    rl->addWidget(gauge);
    auto *start = new QHBoxLayout;
    bbStart = newbutton(run, "bbStart", QStringLiteral("&Start"));
    bbFinished = newbutton(run, "bbFinished", QStringLiteral("&Finished!"));
    // bbStartClick() shows this button after a run; until then the way on is through Next.
    bbFinished->hide();
    start->addWidget(bbStart);
    start->addWidget(bbFinished);
    start->addStretch(1);
    rl->addLayout(start);
    pages->addWidget(run);

    // And finally.
    auto *last = new QWidget(pages);
    auto *ll = new QVBoxLayout(last);
    memoclosing = newmemo(last, "memoclosing");
    ll->addWidget(memoclosing, 1);
    bbClose = newbutton(last, "bbClose", QStringLiteral("Close"));
    ll->addWidget(bbClose, 0, Qt::AlignRight);
    pages->addWidget(last);

    auto *buttons = new QHBoxLayout;
    bbExplain = makeexplainbutton(this);
    bbBack = newbutton(this, "bbBack", QStringLiteral("< &Back"));
    bbNext = newbutton(this, "bbNext", QStringLiteral("&Next >"));
    bbCancel = newbutton(this, "bbCancel", QStringLiteral("&Cancel"));
    buttons->addWidget(bbExplain);
    buttons->addStretch(1);
    buttons->addWidget(bbBack);
    buttons->addWidget(bbNext);
    buttons->addWidget(bbCancel);
    layout->addLayout(buttons);

    connect(bbBack, &QPushButton::clicked, this, [this] { gotopage(-1); });
    connect(bbNext, &QPushButton::clicked, this, [this] { gotopage(1); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(mrcancel); });
    connect(bbClose, &QPushButton::clicked, this, [this] { done(mrok); });
    // Jumps straight to the last page instead of going through gotopage(), so it has to call
    // pagechanged() itself.
    connect(bbFinished, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(pgfinished), pagechanged(); });
    connect(bbBarcheck, &QPushButton::clicked, this, [this] { bbBarcheckClick(); });
    connect(bbNamecheck, &QPushButton::clicked, this, [this] { bbNamecheckClick(); });
    connect(bbPrintreports, &QPushButton::clicked, this, [this] { bbPrintreportsClick(); });
    connect(bbPrevious, &QPushButton::clicked, this, [this] { stepstave(-1); });
    connect(bbNextstave, &QPushButton::clicked, this, [this] { stepstave(1); });
    connect(bbRename, &QPushButton::clicked, this, [this] { bbRenameClick(); });
    // These four use clicked and not toggled, because showstave() calls setChecked() on the same
    // boxes. That emits toggled but not clicked, so redrawing a stave does not feed back into the
    // setters.
    connect(rbonefile, &QRadioButton::clicked, this, [this] { settwoparts(shown_, 0); });
    connect(rbtwofiles, &QRadioButton::clicked, this, [this] { settwoparts(shown_, 1); });
    connect(cbtogether, &QCheckBox::clicked, this, [this](bool on) { settogether(shown_, on); });
    connect(cbskip, &QCheckBox::clicked, this, [this](bool on) { setskip(shown_, on); });
    connect(bbCreatefolder, &QPushButton::clicked, this, [this] { bbCreatefolderClick(); });
    connect(bbStart, &QPushButton::clicked, this, [this] { bbStartClick(); });
    // Takes over a folder from the tree only while the folder page is showing, so changes the tree
    // signals at other times leave the chosen folder alone. An empty path is ignored as well.
    connect(tree, &TShellTree::OnChange, this, [this] {
        const std::string path = tree->getpath();
        if (path.empty() || pages->currentIndex() != pgfolder) return;
        setfolder(path);
    });

    // FormCreate.
    const QString none = QStringLiteral("Press button below to generate a report.");
    memobarreport->setPlainText(none);
    memonamereport->setPlainText(none);
    // Sets the label directly and not through setfolder(), so partsfolder is not touched yet.
    // FormActivate() may replace this folder when the dialog is first shown.
    std::string initial = partsfolder;
    if (initial.empty()) initial = fromqstring(QFileInfo(toqstring(doc_.path)).absolutePath());
    labfolder->setText(toqstring(withoutslash(initial)));
    buildsystemtable(score_);
    // The number of staves in system 1. The per-stave choices, the navigation and the summary all
    // run from 1 to count_, while checks and renames cover the staves of the whole score.
    count_ = firstsystemsize(score_);
    // Blank names, including those of spaces alone, get a default before the choices are built and
    // the first stave is shown. This touches the copy; done() does not carry these names back.
    for (uint32_t s = 1; s <= score_.stavecount; ++s)
        if (score_.staves[s] && trimspaces(score_.staves[s]->sname.view(), true, true).empty())
            defaultstavename(score_, uint16_t(s));
    // Needs the label already set, since folder() reads its text.
    defaultpartchoices(score_, choices_, folder());
    seSeparation->setValue(30);
    memointro->setPlainText(paragraphs(firstintroduction));
    memoclosing->setPlainText(paragraphs(firstclosing));
    // activated_ is still false here, so pagechanged() holds back the warning about larger systems
    // until FormActivate(), when the dialog is being shown.
    pages->setCurrentIndex(pgintro);
    pagechanged();
    if (count_ > 0) showstave(1);
    refreshsummary();
    resize(720, 520);
}

// Remembers the folder however the dialog was closed. The label still exists at this point,
// because child widgets are deleted by the base class destructor, after this body.
TPartExForm::~TPartExForm() { partsfolder = folder(); }

// Qt can send a show event more than once, for example after the window was hidden. The flag lets
// FormActivate() run the first time only, so a later show does not reset the folder or the name
// check.
void TPartExForm::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    FormActivate();
}

// With filedirectory set, an existing Parts folder inside it is preferred, otherwise filedirectory
// itself; either replaces the folder from the constructor. With filedirectory empty the
// constructor's choice stays.
void TPartExForm::FormActivate()
{
    const std::string parts = withoutslash(filedirectory) + "/Parts";
    if (!filedirectory.empty())
        setfolder(QDir(toqstring(parts)).exists() ? parts : withoutslash(filedirectory));
    // -10 means the stave names have not been checked yet; bbStartClick() then runs the check
    // itself.
    namecheck_ = -10;
    if (pages->currentIndex() == pgintro) warnlargersystem();
}

// Close and Cancel both end here and result is merely passed on, so confirmed renames and
// two-parts settings reach the open score in either case.
void TPartExForm::done(int result)
{
    // Default names, names made equal, the part fields and compacted fonts
    // served the parts in the copy; the score keeps only what the user asked
    // of it.
    changedscore = false;
    // renamed_ maps stave numbers to the names confirmed in bbRenameClick(). changedscore goes
    // true only where a name really differs, so renaming a stave and then back again does not
    // count as a change.
    for (const auto &[s, name] : renamed_)
        if (s <= open_.stavecount && open_.staves[s] && open_.staves[s]->sname.view() != name) {
            open_.staves[s]->sname = name;
            changedscore = true;
        }
    // Covers the staves of system 1 alone. Any non-zero choice counts as two parts, and flags that
    // already agree are passed over so that changedscore stays false.
    for (int s = 1; s <= count_ && s <= open_.stavecount; ++s) {
        const bool two = choices_.twoparts[size_t(s)] != 0;
        if (open_.staves[s]->xt2 == two) continue;
        open_.staves[s]->xt2 = two;
        changedscore = true;
    }
    TKitDialog::done(result);
}

// Called on first show and on each return to the introduction; warned_ limits it to one attempt
// per dialog, whether or not a larger system was found.
void TPartExForm::warnlargersystem()
{
    if (warned_) return;
    warned_ = true;
    if (largersystemexists(score_))
        showmessagebox(heading,
                       "System 1 is not the largest system (in terms of number of staves). This could cause a severe "
                       "problem in terms of extracting the parts.",
                       mtwarning, mbok);
}

// The label text is the stored value, so anything that changes the label changes where the parts
// go.
std::string TPartExForm::folder() const { return fromqstring(labfolder->text()); }

// The label has to be set first, because the two copies below and the free space display read the
// folder back from it.
void TPartExForm::setfolder(const std::string &f)
{
    labfolder->setText(toqstring(withoutslash(f)));
    partsfolder = folder();
    choices_.folder = folder();
    showdiskfree();
}

int32_t TPartExForm::separation() const { return seSeparation->value(); }

void TPartExForm::setseparation(int32_t value) { seSeparation->setValue(value); }

// Clears the line when the path belongs to no valid volume, so that the figure for an earlier
// folder does not linger.
void TPartExForm::showdiskfree()
{
    const QStorageInfo storage(labfolder->text());
    if (!storage.isValid()) {
        labdiskfree->clear();
        return;
    }
    labdiskfree->setText(toqstring(int64commatext(storage.bytesAvailable(), 0) + " bytes free on drive " +
                                   fromqstring(storage.rootPath())));
}

// The clamp makes a step beyond either end stay put: -1 on the introduction gives the introduction
// again.
void TPartExForm::gotopage(int delta)
{
    const int page = std::clamp(pages->currentIndex() + delta, int(pgintro), int(pgfinished));
    pages->setCurrentIndex(page);
    pagechanged();
}

// Must run after each setCurrentIndex(), since nothing is connected to the stack's own change
// signal. The page index picks the row of headings, so a new page needs a row at the same place.
void TPartExForm::pagechanged()
{
    static const char *headings[][2] = {
        {"Introduction", ""},
        {"Report", "Report"},
        {"How to extract", "Summary"},
        {"Selected folder for parts is:", "Where your parts will be put:"},
        {"Progress", "Perform Extraction"},
        {"and finally...", ""},
    };
    const int page = pages->currentIndex();
    labheading->setText(QString::fromUtf8(headings[page][0]));
    labsubheading->setText(QString::fromUtf8(headings[page][1]));
    bbBack->setVisible(page > pgintro);
    bbNext->setVisible(page < pgfinished);
    if (page == pgintro && activated_) warnlargersystem();
    // Brings the tree to the current folder on arrival, as the folder may have been set while
    // another page was showing.
    if (page == pgfolder) tree->setpath(folder());
    // The last page's one step left takes the keyboard.
    if (page == pgfinished) bbClose->setFocus();
}

// Staves count from 1 and n is clamped, so stepping on from stave 5 of 5 shows stave 5 again. With
// no staves it returns before touching score_. The setters call it again to redraw after a change.
void TPartExForm::showstave(int n)
{
    if (count_ < 1) return;
    n = std::clamp(n, 1, count_);
    shown_ = n;
    bbPrevious->setEnabled(n > 1);
    bbNextstave->setEnabled(n < count_);
    const std::string stave = termstave(), stavecap = termstavecap();
    const Tstaverecord &r = *score_.staves[n];
    labstave->setText(toqstring(formatted("%s %d of %d", stavecap.c_str(), n, count_)));
    // The default has to be filled in before the name label is set, which is why the name is read
    // from the score again on the next line.
    if (trimspaces(r.sname.view(), true, true).empty()) defaultstavename(score_, uint16_t(n));
    labname->setText(toqstring(quoted(std::string(score_.staves[n]->sname.view()))));
    labbraced->setText(r.brace ? toqstring(formatted("%s is braced to next %s", stavecap.c_str(), stave.c_str()))
                               : QString());
    labbarline->setText(r.bthru ? toqstring(formatted("%s shares barline with next", stavecap.c_str())) : QString());
    labtwoparts->setText(partshastwoparts(score_, uint16_t(n)) ? toqstring(formatted("Two parts on %s detected", stave.c_str()))
                                                       : QString());
    (twoparts(n) ? rbtwofiles : rbonefile)->setChecked(true);
    cbtogether->setChecked(together(n));
    cbskip->setChecked(skip(n));
    // Joining needs a next stave, so it is off for the last one, and it is also off while this
    // stave is to be split into two files.
    cbtogether->setEnabled(n < count_ && twoparts(n) == 0);
    colourbox(cbtogether);
    colourbox(cbskip);
}

void TPartExForm::stepstave(int delta) { showstave(shown_ + delta); }

// Nothing listens to toggled, so this has to be called after each setChecked() for the bold red
// marking to match the box.
void TPartExForm::colourbox(QCheckBox *box)
{
    QFont f = box->font();
    f.setBold(box->isChecked());
    box->setFont(f);
    box->setStyleSheet(box->isChecked() ? QStringLiteral("color: red") : QString());
}

// 0 extracts the stave to one file, 1 to two. Choosing 1 drops this stave's link to the next, as
// settogether() in turn sets the choice back to 0; the two setters keep one stave from having
// both.
void TPartExForm::settwoparts(int s, uint8_t choice)
{
    if (s < 1 || s > count_) return;
    choices_.twoparts[size_t(s)] = choice;
    if (choice == 1) choices_.together[size_t(s)] = false;
    if (s == shown_) showstave(s);
    refreshsummary();
}

// The last stave is refused too (s >= count_), as there is no next stave to join it to.
void TPartExForm::settogether(int s, bool flag)
{
    if (s < 1 || s >= count_) return;
    choices_.together[size_t(s)] = flag;
    if (flag) choices_.twoparts[size_t(s)] = 0;
    if (s == shown_) showstave(s);
    refreshsummary();
}

// Leaves the other choices for the stave as they are, so clearing the box again brings them back
// into effect.
void TPartExForm::setskip(int s, bool flag)
{
    if (s < 1 || s > count_) return;
    choices_.skip[size_t(s)] = flag;
    if (s == shown_) showstave(s);
    refreshsummary();
}

void TPartExForm::refreshsummary()
{
    QStringList lines;
    const std::string stave = termstave(), stavecap = termstavecap();
    for (int s = 1; s <= count_; ++s) {
        const std::string name = quoted(std::string(score_.staves[s]->sname.view()));
        // Skipping is tested before grouping, so a skipped stave gets its own two lines even when
        // it is linked to a neighbour.
        if (skip(s)) {
            lines << toqstring(formatted("%s %d (", stavecap.c_str(), s) + name + ")");
            lines << QStringLiteral("     will not be extracted this time.");
            continue;
        }
        // A stave linked from the one before was already covered by the first line of its group.
        // With together set on 2 and 3, stave 2 runs j up to 4 and prints "Staves 2-4", and staves
        // 3 and 4 are passed over here. The group takes the name of its first stave.
        if (s > 1 && together(s - 1)) continue;
        if (together(s)) {
            int j = s;
            while (j < count_ && together(j)) ++j;
            lines << toqstring(formatted("Staves %d-%d will be called ", s, j) + name);
            lines << QStringLiteral("    and will be extracted together.");
        } else {
            lines << toqstring(formatted("%s %d will be called ", stavecap.c_str(), s) + name + ":");
            lines << (twoparts(s) ? toqstring("     Extract two parts from this " + stave + ".")
                                  : QStringLiteral("     Extract as one part"));
        }
    }
    memosummary->setPlainText(lines.join(QLatin1Char('\n')));
}

// Called back during extraction. The test on total avoids dividing by zero for messages without a
// count; 3 of 12 sets the gauge to 25. The call at the end lets the window update while the
// extraction is still running.
void TPartExForm::progress(const std::string &text, int32_t done, int32_t total)
{
    memoprogress->appendPlainText(toqstring(text));
    if (done > 0) gauge->show();
    if (total > 0) gauge->setValue(muldiv(100, done, total));
    uihooks().processmessages();
}

void TPartExForm::bbRenameClick()
{
    // Has to be a copy: the loop below overwrites the very stave name it was read from, and later
    // staves are still compared with it.
    const std::string old = std::string(score_.staves[shown_]->sname.view());
    std::string name;
    askforstringordefault(formatted("Rename %s %d", termstave().c_str(), shown_), "New name", old, name);
    if (name == old) return;
    const std::string question =
        formatted("All %ss currently called %s will be renamed %s. Is this correct?", termstave().c_str(), old.c_str(),
                  name.c_str());
    if (showmessagebox(termstavecap() + " renaming", question, mtconfirmation, mbyes | mbabort) != mryes) return;
    // Goes through the whole score and not just system 1, so the same name changes in every
    // system. A second rename of a stave replaces its entry in renamed_, and done() applies the
    // latest one.
    for (uint32_t s = 1; s <= score_.stavecount; ++s)
        if (score_.staves[s] && score_.staves[s]->sname.view() == old) {
            score_.staves[s]->sname = name;
            renamed_[uint16_t(s)] = name;
        }
    labname->setText(toqstring("\"" + name + "\""));
    refreshsummary();
}

void TPartExForm::bbCreatefolderClick()
{
    std::string name;
    askforstringordefault("Create new folder in " + folder(), "Name of new folder", "Parts", name);
    // The name must be a single folder inside the current one, so a slash, "." and ".." are turned
    // down, without a message.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
    const std::string path = withoutslash(folder()) + "/" + name;
    // mkdir creates one level and also fails when the folder already exists. The current folder is
    // then kept.
    if (!QDir().mkdir(toqstring(path))) {
        showmessagebox(heading, "Unable to create folder " + path, mterror, mbok);
        return;
    }
    setfolder(path);
    tree->setpath(path);
}

void TPartExForm::bbBarcheckClick()
{
    std::vector<std::string> report;
    bool aborted = false;
    // The check works on the copy, which no window shows: it has no cursor.
    const Tsession nocursor;
    // With 20 staves or more, the system around the middle stave is checked first as a timed
    // sample. If 5 staves take 500 ms, that is 0.1 s each, so 150 staves give 15 s; anything above
    // 10 asks before going on.
    if (score_.stavecount >= 20) {
        // A trial system measures how long the whole check would take.
        uint16_t first = 1, last = 1;
        systemextent(score_, uint16_t(score_.stavecount / 2), first, last);
        QElapsedTimer clock;
        clock.start();
        // A brace or through barline links a stave to the next one, so the last stave of the range
        // is left out. A range of one stave uses that stave itself.
        const bool braced = anystavebraced(score_, first, last > first ? uint16_t(last - 1) : first);
        const bool thru = anybarlinethrough(score_, first, last > first ? uint16_t(last - 1) : first);
        checkbarlengths(score_, nocursor, first, last, thru, aborted, true, everyhead, braced);
        const double perstave = double(clock.elapsed()) / 1000.0 / double(last - first + 1);
        const int seconds = int(perstave * score_.stavecount);
        if (seconds > 10) {
            const std::string question = formatted("This could take a little while, around %s.\n\nPlease confirm you "
                                                   "want to do this now:",
                                                   durationtext(seconds / 60, seconds % 60, true).c_str());
            if (showmessagebox(heading, question, mtconfirmation, mbyes | mbno) != mryes) return;
        }
    }
    // The timed sample was given the same flag and may have set it, so it is cleared for the full
    // run.
    aborted = false;
    uihooks().setbusycursor(true);
    const bool braced = anystavebraced(score_, 1, score_.stavecount > 1 ? uint16_t(score_.stavecount - 1) : 1);
    const int32_t found = checkbarlengths(score_, nocursor, 1, score_.stavecount, false, aborted, true, everyhead, braced);
    uihooks().setbusycursor(false);
    const std::string bar = termbar();
    if (found > 0) {
        // The errors are read from midievents, entries 1 to found, rather than from a returned
        // list. A stave without a record is reported as page 0.
        for (int32_t i = 1; i <= found; ++i) {
            const Tbarerror &e = midievents[size_t(i)];
            const int page = score_.staves[e.stave] ? score_.staves[e.stave]->pagen : 0;
            report.push_back(formatted("Stave %d %s %d (page %d)", int(e.stave), bar.c_str(), int(e.bar), page));
        }
        report.push_back("");
        report.push_back(formatted("%d errors found.", int(found)));
        report.push_back(formatted("You may wish to abandon part extraction and run Tools>%s as this is easier to "
                                   "locate the problems.",
                                   dropampersands("Check bar lengths").c_str()));
    } else {
        // A single line, so enableprint() does not count it as a report to print.
        report.push_back(formatted("Congratulations! No %s length errors found.", bar.c_str()));
    }
    QStringList lines;
    for (const std::string &l : report) lines << toqstring(l);
    memobarreport->setPlainText(lines.join(QLatin1Char('\n')));
    enableprint();
}

// The result stays in namecheck_, where bbStartClick() uses it instead of running the check again.
// Findings about characters are added to the same report; the set in chars is not used here.
void TPartExForm::bbNamecheckClick()
{
    std::vector<std::string> report;
    int32_t largest = 0, smallest = 0, firstsize = 0;
    namecheck_ = checkstavenames(score_, 1, score_.stavecount, report, largest, smallest, firstsize);
    if (score_.stavecount >= 1 && !hasglobalobjects(*score_.staves[1])) {
        report.push_back("");
        report.push_back("Warning - there are also no objects with a global attribute found on stave 1. This is "
                         "unusual - please check.");
    }
    report.push_back("");
    Tcharset chars;
    checkstavenamechars(score_, 1, &report, chars);
    QStringList lines;
    for (const std::string &l : report) lines << toqstring(l);
    memonamereport->setPlainText(lines.join(QLatin1Char('\n')));
    enableprint();
}

// An empty memo still gives one empty line, so callers test for more than one line and not for an
// empty list.
std::vector<std::string> TPartExForm::memolines(QPlainTextEdit *memo) const
{
    std::vector<std::string> lines;
    for (const QString &l : memo->toPlainText().split(QLatin1Char('\n'))) lines.push_back(fromqstring(l));
    return lines;
}

// A report of one line says nothing worth printing.
void TPartExForm::enableprint()
{
    bbPrintreports->setEnabled(memolines(memobarreport).size() > 1 || memolines(memonamereport).size() > 1);
}

// Each report is judged by itself: with one of them made, the other is printed as "No report.".
// The size test at the top repeats the rule that enables the button.
void TPartExForm::bbPrintreportsClick()
{
    const std::vector<std::string> bars = memolines(memobarreport), names = memolines(memonamereport);
    if (bars.size() < 2 && names.size() < 2) return;
    std::vector<std::string> lines{"Bar check report:", ""};
    if (bars.size() < 2) lines.push_back("No report.");
    else lines.insert(lines.end(), bars.begin(), bars.end());
    lines.insert(lines.end(), {"", "Stave name check report:", ""});
    if (names.size() < 2) lines.push_back("No report.");
    else lines.insert(lines.end(), names.begin(), names.end());
    printreport(this, doc_.path, reportheading(doc_.path, "Pre-part extraction report dated %s"), lines);
}

// Reads folder and separation from the widgets at the last moment, so late edits count. The
// callback captures this and is removed once the call returns. The sv:: prefix is needed because
// this method hides the free function of the same name.
bool TPartExForm::extractparts()
{
    choices_.folder = folder();
    choices_.separation = separation();
    choices_.progress = [this](const std::string &text, int32_t done, int32_t total) { progress(text, done, total); };
    memoprogress->clear();
    // The parts are cut from the copy; the window shows their saves.
    const bool done = sv::extractparts(score_, window_, doc_.path, choices_);
    choices_.progress = nullptr;
    return done;
}

// Three checks come before the extraction: characters in names, the system construction, and
// global objects on stave 1. The first and last can be accepted by the user; the second cannot.
void TPartExForm::bbStartClick()
{
    Tcharset chars;
    checkstavenamechars(score_, 1, nullptr, chars);
    if (chars.any()) {
        std::string list;
        // Builds the list from byte values 32 to 255; control characters are left out of the
        // message.
        for (int c = 32; c < 256; ++c)
            if (chars[size_t(c)]) list += char(c);
        const std::string text = "The following character(s) were found in the stave names:\r" + list + "\r" +
                                 "They will be converted to hyphens (-) in the filenames.";
        if (showmessagebox("Bad characters in file names", text, mtwarning, mbok | mbabort) != mrok) return;
    }
    // Hidden again so that a second run stopped by the checks below does not still offer the
    // button from the run before.
    bbFinished->hide();
    if (namecheck_ == -10) {
        std::vector<std::string> report;
        int32_t largest = 0, smallest = 0, firstsize = 0;
        namecheck_ = checkstavenames(score_, 1, score_.stavecount, report, largest, smallest, firstsize);
        QStringList lines;
        for (const std::string &l : report) lines << toqstring(l);
        memonamereport->setPlainText(lines.join(QLatin1Char('\n')));
        enableprint();
    }
    // Results of 8 and up rule out extraction. The user is sent to the checks page, where the name
    // report is already filled, either by the button there or by the block above.
    if (namecheck_ >= 8) {
        showmessagebox(heading,
                       "There are serious problems in the system construction which makes it impossible to extract "
                       "the parts.\n\nThis Wizard will now return you will now be returned to the checking page to "
                       "find out what these are so that you can correct them before attempting part extraction again.",
                       mterror, mbok);
        pages->setCurrentIndex(pgcheck);
        pagechanged();
        return;
    }
    // The stave count is tested first because stave 1 is dereferenced right after it.
    if (score_.stavecount >= 1 && !hasglobalobjects(*score_.staves[1]) &&
        showmessagebox(heading,
                       "There are also no objects with a global attribute found on stave 1.\nExamples might be the "
                       "title, tempo, composer, etc.\nAre you sure you want to extract parts now?",
                       mtwarning, mbyes | mbno) != mryes)
        return;
    extractparts();
    bbFinished->show();
}

} // namespace sv
