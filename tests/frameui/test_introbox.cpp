// The box that greets a beginner's first runs points to a command that the
// frame's menus really hold.
#include "frame/mainform.h"

#include "../support/scriptedhooks.h"
#include "model/common.h"
#include "model/presets.h"
#include "render/draw.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

namespace {

using namespace sv;

QString plain(QString caption)
{
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
    return caption;
}

TEST(Introbox, NamesAMenuItemThatExists)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldconfig = qgetenv("XDG_CONFIG_HOME"), olddata = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    initpresets();
    resetscore();
    createstavezero();
    resetprogramstate();
    resetmydialoglib();
    resetterminology();
    resetscorewindowstate();
    resetdrawstate();
    initscoreoptions(scoreoptions);
    std::string text;
    QStringList menus, items;
    {
        svtest::Scriptedhooks hooks;
        TMainForm form({});
        form.FormActivate();
        for (const auto &m : hooks.messages)
            if (m.heading == "Introduction to program") text = m.text;
        for (QAction *top : form.menuBar()->actions()) {
            if (!top->menu()) continue;
            menus << plain(top->text());
            for (QAction *a : top->menu()->actions()) items << plain(top->text()) + QStringLiteral(">") + plain(a->text());
        }
        form.FormClose();
    }
    closesettings();
    resetdrawstate();
    resetscore();
    qputenv("XDG_CONFIG_HOME", oldconfig);
    qputenv("XDG_DATA_HOME", olddata);

    ASSERT_FALSE(text.empty()) << "a first run greets the beginner";
    // "Select ITEM from the MENU menu."
    const QString t = QString::fromStdString(text);
    const int select = t.indexOf(QStringLiteral("Select ")), from = t.indexOf(QStringLiteral(" from the "));
    const int menuword = t.indexOf(QStringLiteral(" menu"), from);
    ASSERT_TRUE(select >= 0 && from > select && menuword > from) << text;
    const QString item = t.mid(select + 7, from - select - 7), menu = t.mid(from + 10, menuword - from - 10);
    EXPECT_TRUE(menus.contains(menu)) << menu.toStdString() << " is not a menu of the frame";
    EXPECT_TRUE(items.contains(menu + QStringLiteral(">") + item))
        << item.toStdString() << " is not in the " << menu.toStdString() << " menu";
}

} // namespace
