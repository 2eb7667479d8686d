// Window commands read step by step against what the user sees: the
// folder Save As opens in, redraws of systems of several staves.
#include "windowfixture.h"

#include "documents/savescore.h"
#include "services/programstate.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using svtest::note;

class Commandaudit : public svtest::WindowTest {
protected:
    void TearDown() override
    {
        sv::fixeddirectories = {};
        sv::filedirectory.clear();
        doc.path.clear();
        svtest::WindowTest::TearDown();
    }
};

// A score without a name is offered the fixed score folder first, else the
// last folder used while it still exists, as Open offers them.
TEST_F(Commandaudit, SaveAsOpensInTheFolderOpenWouldUse)
{
    QTemporaryDir fixed, last;
    ASSERT_TRUE(fixed.isValid() && last.isValid());
    const std::string gone = last.filePath(QStringLiteral("gone/")).toStdString();
    struct Case {
        std::string fixedfolder, lastfolder;
        bool expectfixed;
    };
    const Case cases[] = {
        {fixed.path().toStdString() + "/", last.path().toStdString() + "/", true},
        {"", last.path().toStdString() + "/", false},
        {"", gone, false},
    };
    stave(100);
    extents();
    for (const Case &c : cases) {
        sv::fixeddirectories = {};
        sv::fixeddirectories[0] = c.fixedfolder;
        sv::filedirectory = c.lastfolder;
        doc.path.clear();
        sv::TMDIChild &w = open("NoName1.SVQ");
        w.setmodified(true);
        std::string offered = "(not asked)";
        sv::scorenamedialog = [&](const std::string &, const std::string &folder) {
            offered = folder;
            return std::string();
        };
        w.acSaveExecute();
        if (c.expectfixed) EXPECT_EQ(offered, c.fixedfolder);
        else if (c.lastfolder != gone) EXPECT_EQ(offered, c.lastfolder);
        else {
            EXPECT_NE(offered, gone);
            EXPECT_TRUE(QDir(QString::fromStdString(offered)).exists()) << offered;
        }
        EXPECT_TRUE(w.modified);
    }
}

} // namespace
