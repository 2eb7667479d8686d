// The box that greets a beginner's first runs points to a command that the
// frame's menus really show, under the key it names.
#include "../support/scoretest.h"
#include "frame/mainform.h"

#include "../support/scriptedhooks.h"
#include "model/common.h"
#include "model/presets.h"
#include "render/draw.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "model/session.h"
#include "services/terminology.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
using Introbox = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// Reduces a menu caption to the words the user reads, so "&Open..." becomes "Open". Only three
// full stops at the very end are dropped.
QString plain(QString caption)
{
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
    return caption;
}

// Collects the greeting and the menu contents first, then restores the environment, and only
// afterwards makes the checks that can end the test early. A failure there leaves no changed
// variables behind.
TEST_F(Introbox, NamesAMenuItemThatExists)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldconfig = qgetenv("XDG_CONFIG_HOME"), olddata = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    initpresets();
    resetscore(doc, session);
    createstavezero(score);
    resetprogramstate();
    session.editmode = session.previouseditmode = emnothing;
    resetmydialoglib();
    resetterminology();
    resetscorewindowstate();
    resetdrawstate();
    initscoreoptions(score.scoreoptions);
    std::string text;
    QStringList menus, items;
    {
        svtest::Scriptedhooks hooks;
        TMainForm form({});
        // Activating the form is what brings up the greeting; the hooks record it as a message
        // instead of waiting for an answer.
        form.FormActivate();
        for (const auto &m : hooks.messages)
            if (m.heading == "Introduction to program") text = m.text;
        for (QAction *top : form.menuBar()->actions()) {
            // An entry on the bar without a menu has no items to list.
            if (!top->menu()) continue;
            menus << plain(top->text());
            // Only what the user sees: a hidden item is no item.
            for (QAction *a : top->menu()->actions())
                if (a->isVisible())
                    items << plain(top->text()) + QStringLiteral(">") + plain(a->text()) + QStringLiteral("|") +
                                 a->shortcut().toString();
        }
        form.FormClose();
    }
    // The settings are closed before the variables return to their old values.
    closesettings();
    resetdrawstate();
    resetscore(doc, session);
    qputenv("XDG_CONFIG_HOME", oldconfig);
    qputenv("XDG_DATA_HOME", olddata);

    ASSERT_FALSE(text.empty()) << "a first run greets the beginner";
    // "... run the THING? Select it from the MENU menu, or press KEY to run."
    const QString t = QString::fromStdString(text);
    // Captures the thing, the menu and the key from the sentence. The option lets the dot match
    // line breaks too, so the wording between question and instruction may run over several lines.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("run the (\\w+)\\?.*Select it from the (\\w+) menu, or press (\\S+) to run"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(t);
    ASSERT_TRUE(m.hasMatch()) << text;
    const QString thing = m.captured(1), menu = m.captured(2), key = m.captured(3);
    EXPECT_TRUE(menus.contains(menu)) << menu.toStdString() << " is not a menu of the frame";
    bool found = false;
    // One item must satisfy all three conditions at once. The ">" and "|" make menu and key match
    // whole: with key "F9", an entry ending in "|Ctrl+F9" is not accepted.
    for (const QString &i : items)
        found = found || (i.startsWith(menu + QStringLiteral(">")) && i.contains(thing, Qt::CaseInsensitive) &&
                          i.endsWith(QStringLiteral("|") + key));
    EXPECT_TRUE(found) << "no visible item for the " << thing.toStdString() << " with " << key.toStdString()
                       << " in the " << menu.toStdString() << " menu: " << items.join(QStringLiteral(", ")).toStdString();
}

} // namespace
