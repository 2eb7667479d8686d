// The frame's import command runs the scan window and hands its converted
// score and tidying commands on.
#include "frame/framecommands.h"

#include "interchange/ui/importform.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

using namespace sv;

TEST(Scanwindow, ImportOpensWhatTheWindowWroteAndLeavesItsCommands)
{
    svtest::Scriptedhooks hooks;
    // The importer is shared by the tests, so it is cleared first; the check below then proves
    // that createscanwindow installed one.
    installscanimporter(nullptr);
    QWidget frame;
    frame.resize(900, 640);
    createscanwindow(&frame);
    ASSERT_NE(scanimporter(), nullptr);
    // Built on first use, not at the start.
    EXPECT_EQ(frame.findChild<TImportform *>(), nullptr);
    struct Tcase {
        int result;
        std::string opened;
    };
    // The dialog fills in the same path and two commands in both passes, so the result code alone
    // decides: resultok gives the path and two macrolist entries, resultexit an empty string and
    // none.
    for (const Tcase &c : std::vector<Tcase>{{TImportform::resultok, "/scans/Scanned.SVQ"},
                                             {TImportform::resultexit, ""}}) {
        macrolist.clear();
        QSize shown;
        framedialogrunner = [&](QDialog &d) {
            auto &form = dynamic_cast<TImportform &>(d);
            shown = form.size();
            form.outputpath = "/scans/Scanned.SVQ";
            form.macrocommands = {"DELSTAVE 2", "TIDYEMPHASES"};
            return c.result;
        };
        EXPECT_EQ(acImportExecute(&frame), c.opened);
        EXPECT_EQ(shown, QSize(900, 640));
        EXPECT_EQ(macrolist.size(), c.opened.empty() ? 0u : 2u);
    }
    EXPECT_TRUE(hooks.messages.empty());
    // One window, kept for the next import.
    EXPECT_EQ(frame.findChildren<TImportform *>().size(), 1);
    // The runner refers to loop locals that are gone by now, so a later dialog run through it
    // would read dead variables.
    framedialogrunner = nullptr;
}

TEST(Scanwindow, GoesWithItsFrame)
{
    installscanimporter(nullptr);
    {
        // The inner block destroys the frame before the last check, which would otherwise find the
        // importer still set.
        QWidget frame;
        createscanwindow(&frame);
        EXPECT_NE(scanimporter(), nullptr);
    }
    EXPECT_EQ(scanimporter(), nullptr);
}

} // namespace
