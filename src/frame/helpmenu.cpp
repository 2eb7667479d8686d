/*
 * Builds the Help menu and runs the commands behind it. addhelpmenu sets up the help router and
 * viewer, the tip component and the menu actions, and must come before tipoftheday can find
 * anything. The command table's lambdas lead to help topics, the dialogs here or the version
 * check. Dialogs go through framedialogrunner when one is set, otherwise through their own exec.
 * The startup setting showtips is shared: the tip window begins with it and writes it back.
 */
#include "frame/helpmenu.h"

#include "dialogs/aboutbox.h"
#include "dialogs/wordexport.h"
#include "frame/framecommands.h"
#include "frame/latestversion.h"
#include "frame/mainform.h"
#include "model/common.h"
#include "model/score.h"
#include "services/helprouter.h"
#include "services/programsettings.h"
#include "services/screen.h"
#include "services/ui/explainhelp.h"
#include "services/ui/helpbrowser.h"
#include "services/ui/tipoftheday.h"
#include "window/mdichild.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace sv {

namespace {

// What lives as long as the frame: the router and the help window.
class Thelpholder : public QObject {
public:
    // Makes a router and a browser when the program has no router yet. Otherwise both pointers
    // stay null, which tells the destructor that the help in use belongs to someone else.
    explicit Thelpholder(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("helpholder"));
        if (!helprouter()) {
            router = std::make_unique<THelpRouter>();
            browser = std::make_unique<THelpBrowser>();
            installhelpviewer(browser.get());
        }
    }
    ~Thelpholder() override
    {
        // The viewer is taken out while the browser still exists: the members are destroyed after
        // this body, browser first and router second.
        if (router) {
            installhelpviewer(nullptr);
            unloadhtmlhelp();
        }
    }
    std::unique_ptr<THelpRouter> router;
    std::unique_ptr<THelpBrowser> browser;
};

// Reads one tip per line from the built-in resource. Blank lines and lines with '#' in the first
// column are left out, and the rest are trimmed, which also drops a carriage return. If the
// resource does not open the list is empty.
QStringList tiplines()
{
    QFile f(QStringLiteral(":/resources/help/tips.txt"));
    QStringList tips;
    if (!f.open(QIODevice::ReadOnly)) return tips;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) tips << line.trimmed();
    return tips;
}

} // namespace

// Looks the component up by the object name given in addhelpmenu, so the two spellings must agree.
// Null until that has run.
TTipOfTheDay *tipoftheday(TMainForm &form) { return form.findChild<TTipOfTheDay *>(QStringLiteral("tipoftheday")); }

void addhelpmenu(TMainForm &form)
{
    // Has no variable of its own: the form is its parent and deletes it. It comes first because
    // helprouter() is asked for just below.
    new Thelpholder(&form);
    applicationhelpfile = programhelpfile();
    if (THelpRouter *router = helprouter()) {
        router->HelpType = htHTMLhelp;
        router->Helpfile = programhelpfile();
    }
    // The guide counts as available when its file yields a help page. The answer goes into the
    // program-wide flag and the form's copy.
    notationguideavailable = !helppageof(notationguidefile()).isEmpty();
    form.notationguide = notationguideavailable;
    installf1help();

    auto *tips = new TTipOfTheDay(&form);
    tips->setObjectName(QStringLiteral("tipoftheday"));
    const QString face = QFontDatabase::hasFamily(QStringLiteral("Corbel")) ? QStringLiteral("Corbel")
                                                                           : QStringLiteral("Tahoma");
    tips->DialogFont = QFont(face, 13, QFont::Bold);
    tips->TipsFont = QFont(face, 12);
    tips->TipsFont.setItalic(true);
    tips->Tips = tiplines();

    QMenu *help = form.menuBar()->addMenu(QStringLiteral("&Help"));
    help->menuAction()->setObjectName(QStringLiteral("Help1"));
    // The rows become actions here, so the frameitem lookups below must follow. They go by the
    // names in helprows: renaming HelpContents1, Showtipoftheday1 or miProgrammerInformation there
    // means changing them here.
    addframerows(form, help, "Help");
    // F1 itself is served for every window by the program's F1 handling.
    frameitem(form, "HelpContents1")->setShortcutContext(Qt::WidgetShortcut);
    help->insertSeparator(frameitem(form, "Showtipoftheday1"));
    // Reached by its shortcut only: out of the menu, not hidden, since a
    // hidden action's shortcut does not answer.
    QAction *programmer = frameitem(form, "miProgrammerInformation");
    help->removeAction(programmer);
    form.addAction(programmer);
}

namespace {

void showaboutbox(TMainForm &form)
{
    // The box lives on the stack, so framedialogrunner must be done with it by the time it
    // returns, just as exec would be.
    TAboutBox box({buildversiontext(), "Internal version : " + buildversiontext(), form.engineversiontext, ""}, 0,
                  &form);
    if (framedialogrunner) framedialogrunner(box);
    else box.exec();
}

void showuserexplanation(TMainForm &form)
{
    TUserExplainform box(&form);
    if (framedialogrunner) framedialogrunner(box);
    else box.exec();
}

// The second text of a row names its menu, and the rows here are not limited to Help: two stand
// under User and Options. The lambdas capture nothing and work on the form handed to them. A null
// last member means the row brings no condition of its own, unlike noscoreopen in the frame's
// table.
const Tframecommandrow helprows[] = {
    {"Pleaseexplainthis", "User", 4045, "", "&Please explain this!", "", false,
     [](TMainForm &f) { showuserexplanation(f); },
     nullptr},
    {"miShowreinstatetipsonstartup", "Options", 3050, "", "Show/re-instate tips on startup", "", false,
     [](TMainForm &f) { showtipoftheday(f); },
     nullptr},
    {"HelpIndex", "Help", 9010, "", "&Search for help on...", "", false,
     [](TMainForm &) { helpcommand(helppartialkey, 0); },
     nullptr},
    {"HelpContents1", "Help", 9020, "", "Help &Contents", "F1", false,
     [](TMainForm &) { helpcommand(helpcontents, 0); },
     nullptr},
    {"HowdoI1", "Help", 9030, "", "&How do I...?", "", false,
     [](TMainForm &) { helpcommand(helpcontext, 2000); },
     nullptr},
    {"miProblemswithplayback", "Help", 9040, "", "&Problems with playback", "", false,
     [](TMainForm &) { helpcommand(helpcontext, 37180); },
     nullptr},
    {"Keyboardshortcuts", "Help", 9050, "", "&Keyboard shortcuts", "", false,
     [](TMainForm &) { helpcommand(helpcontext, 1000); },
     nullptr},
    {"Gettingstarted", "Help", 9060, "", "&Getting started", "", false,
     [](TMainForm &) { helpcommand(helpcontext, 900); },
     nullptr},
    {"miUpgrading", "Help", 9070, "", "Upgrading from a previous &version", "", false,
     [](TMainForm &) { helpcommand(helpcontext, 3000); },
     nullptr},
    {"miNotationhelp", "Help", 9080, "", "&Notation Guidelines", "", false,
     [](TMainForm &) { showhelptopic(0); },
     nullptr},
    {"Showtipoftheday1", "Help", 9090, "", "&Tip of the day", "", false,
     [](TMainForm &f) { showtipoftheday(f); },
     nullptr},
    {"miGetlatestversionreport", "Help", 9100, "", "Latest version?", "", false,
     [](TMainForm &f) { miGetlatestversionreportClick(&f); },
     nullptr},
    {"HelpAboutItem", "Help", 9110, "", "&About", "", false,
     [](TMainForm &f) { showaboutbox(f); },
     nullptr},
    {"miProgrammerInformation", "Help", 9120, "", "Programmer Information", "Ctrl+Alt+I", false,
     [](TMainForm &f) { showprogrammerinformation(f); },
     nullptr},
};

} // namespace

std::span<const Tframecommandrow> helpcommandrows() { return helprows; }

// Gathers the figures without showing anything, so they can be had without the window. With no
// screen the screen fields keep their defaults.
Tprogrammerfacts programmerfacts(const Tscore &score, const TMainForm &form)
{
    Tprogrammerfacts f;
    f.versionname = versionlabel(programversion);
    f.version = programversion;
    f.fileformat = score.scoreoptions.fileformat;
    if (const QScreen *screen = form.screen()) {
        f.screenppi = qRound(screen->logicalDotsPerInch());
        f.screen = screen->size();
    }
    // frameGeometry includes the title bar and borders of the window system; size() leaves them
    // out.
    f.main = form.frameGeometry().size();
    f.mainclient = form.size();
    f.colourbits = screencolourbits();
    const TMDIChild *child = form.scorechild();
    // In milliseconds. A running score window gives its timer's real interval; otherwise the
    // setting is converted from minutes, 5 becoming 300000.
    f.backupms = child && child->timerbackup ? child->timerbackup->interval() : backupinterval * 60000;
    return f;
}

void showprogrammerinformation(TMainForm &form)
{
    Tprogrammerinfoform info(programmerfacts(form.shownscore(), form), &form);
    if (framedialogrunner) framedialogrunner(info);
    else info.exec();
}

void showtipoftheday(TMainForm &form)
{
    TTipOfTheDay *tips = tipoftheday(form);
    if (!tips) return;
    // The tick goes in before the window runs and comes back after it, so a change by the user
    // reaches the setting. Without the component nothing happens.
    tips->ShowTipsOnStartup = showtips;
    tips->execute(&form);
    showtips = tips->ShowTipsOnStartup;
}

void showtipsatstart(TMainForm &form, bool noarguments)
{
    if (showtips && noarguments) showtipoftheday(form);
}

void explainframe(TMainForm &form)
{
    auto *help = TMFMHelp::of(&form);
    if (!help) help = new TMFMHelp(&form);
    // Searches the frame's direct children, so tool bars inside a score window are not touched.
    for (QToolBar *bar : form.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction *a : bar->actions())
            if (QWidget *button = bar->widgetForAction(a)) {
                // Buttons that a tool bar makes for its actions start without a name. The action's
                // name and status text fill the blanks, while values already set are kept. This is
                // done before collectexplanations so that the names are in place by then.
                if (button->objectName().isEmpty() && !a->objectName().isEmpty()) button->setObjectName(a->objectName());
                if (button->toolTip().isEmpty() && !a->statusTip().isEmpty()) button->setToolTip(a->statusTip());
            }
    help->collectexplanations();
    help->enterhelpmode();
}

} // namespace sv
