#include "frame/helpmenu.h"

#include "dialogs/aboutbox.h"
#include "dialogs/wordexport.h"
#include "frame/framecommands.h"
#include "frame/latestversion.h"
#include "frame/mainform.h"
#include "model/common.h"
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
        if (router) {
            installhelpviewer(nullptr);
            unloadhtmlhelp();
        }
    }
    std::unique_ptr<THelpRouter> router;
    std::unique_ptr<THelpBrowser> browser;
};

QStringList tiplines()
{
    QFile f(QStringLiteral(":/resources/help/tips.txt"));
    QStringList tips;
    if (!f.open(QIODevice::ReadOnly)) return tips;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) tips << line.trimmed();
    return tips;
}

QMenu *menunamed(TMainForm &form, const QString &title)
{
    for (QAction *a : form.menuBar()->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

} // namespace

TTipOfTheDay *tipoftheday(TMainForm &form) { return form.findChild<TTipOfTheDay *>(QStringLiteral("tipoftheday")); }

void addhelpmenu(TMainForm &form)
{
    new Thelpholder(&form);
    applicationhelpfile = programhelpfile();
    if (THelpRouter *router = helprouter()) {
        router->HelpType = htHTMLhelp;
        router->Helpfile = programhelpfile();
    }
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

    auto item = [&form](QMenu *menu, const char *name, const QString &caption, auto handler) {
        QAction *a = menu->addAction(caption, &form, handler);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    if (QMenu *options = menunamed(form, QStringLiteral("&Options")))
        item(options, "miShowreinstatetipsonstartup", QStringLiteral("Show/re-instate tips on startup"),
             [&form] { showtipoftheday(form); });

    QMenu *help = form.menuBar()->addMenu(QStringLiteral("&Help"));
    help->menuAction()->setObjectName(QStringLiteral("Help1"));
    item(help, "HelpIndex", QStringLiteral("&Search for help on..."), [] { helpcommand(helppartialkey, 0); });
    QAction *contents = item(help, "HelpContents1", QStringLiteral("Help &Contents"), [] { helpcommand(helpcontents, 0); });
    // F1 itself is served for every window by the program's F1 handling.
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::WidgetShortcut);
    const struct {
        const char *name, *caption;
        int32_t topic;
    } topics[] = {{"HowdoI1", "&How do I...?", 2000},
                  {"miProblemswithplayback", "&Problems with playback", 37180},
                  {"Keyboardshortcuts", "&Keyboard shortcuts", 1000},
                  {"Gettingstarted", "&Getting started", 900},
                  {"miUpgrading", "Upgrading from a previous &version", 3000}};
    for (const auto &t : topics) {
        const int32_t topic = t.topic;
        item(help, t.name, QString::fromLatin1(t.caption), [topic] { helpcommand(helpcontext, topic); });
    }
    item(help, "miNotationhelp", QStringLiteral("&Notation Guidelines"), [] { showhelptopic(0); });
    help->addSeparator();
    item(help, "Showtipoftheday1", QStringLiteral("&Tip of the day"), [&form] { showtipoftheday(form); });
    item(help, "miGetlatestversionreport", QStringLiteral("Latest version?"),
         [&form] { miGetlatestversionreportClick(&form); });
    item(help, "HelpAboutItem", QStringLiteral("&About"), [&form] {
        TAboutBox box({buildversiontext(), "Internal version : " + buildversiontext(), form.engineversiontext, ""}, 0,
                      &form);
        if (framedialogrunner) framedialogrunner(box);
        else box.exec();
    });
    // Hidden: reached by its shortcut only.
    QAction *programmer = item(help, "miProgrammerInformation", QStringLiteral("Programmer Information"),
                               [&form] { showprogrammerinformation(form); });
    programmer->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    programmer->setVisible(false);
    form.addAction(programmer);
}

Tprogrammerfacts programmerfacts(const TMainForm &form)
{
    Tprogrammerfacts f;
    f.versionname = versionlabel(programversion);
    f.version = programversion;
    f.fileformat = scoreoptions.fileformat;
    if (const QScreen *screen = form.screen()) {
        f.screenppi = qRound(screen->logicalDotsPerInch());
        f.screen = screen->size();
    }
    f.main = form.frameGeometry().size();
    f.mainclient = form.size();
    f.colourbits = screencolourbits();
    const TMDIChild *child = form.scorechild();
    f.backupms = child && child->timerbackup ? child->timerbackup->interval() : backupinterval * 60000;
    return f;
}

void showprogrammerinformation(TMainForm &form)
{
    Tprogrammerinfoform info(programmerfacts(form), &form);
    if (framedialogrunner) framedialogrunner(info);
    else info.exec();
}

void showtipoftheday(TMainForm &form)
{
    TTipOfTheDay *tips = tipoftheday(form);
    if (!tips) return;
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
    for (QToolBar *bar : form.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction *a : bar->actions())
            if (QWidget *button = bar->widgetForAction(a)) {
                if (button->objectName().isEmpty() && !a->objectName().isEmpty()) button->setObjectName(a->objectName());
                if (button->toolTip().isEmpty() && !a->statusTip().isEmpty()) button->setToolTip(a->statusTip());
            }
    help->collectexplanations();
    help->enterhelpmode();
}

} // namespace sv
