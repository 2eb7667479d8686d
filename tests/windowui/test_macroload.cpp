// The command list an import leaves runs when the window loads the score:
// good lines change it, malformed lines leave it byte for byte as it was,
// and the list is empty afterwards.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "../support/scriptedhooks.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documents/templates.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/session.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace sv;

// Loads the example score through a real window with a chosen command list, saves it again and
// compares the text with that of a load with an empty list. The loader helper starts from a full
// reset, fills the global list and path, lets the window load and run the list, then returns the
// filtered file text and the stave count. The fixture's document, the global list and the
// temporary folder are shared by these steps, so each load must reset before it fills the list.
// The second test uses a path with no file behind it and then loads the example, to show that
// nothing queued is carried over.
class Macroload : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    QTemporaryDir dir;
    void SetUp() override { reset(); }
    void TearDown() override
    {
        undoclose(doc.journal);
        macrolist.clear();
        resetdrawstate();
        resetscore(doc, session);
        resetpartcopies();
    }
    void reset()
    {
        initpresets();
        resetscore(doc, session);
        resetscramble();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetdrawstate();
        resetscorewindowstate();
        resettoolstate(session);
        resetpartcopies();
        resettemplates();
        userlevel = 2;
    }
    // The example loaded with the lines in the list, written out again.
    QByteArray loaded(const std::vector<std::string> &lines, int &staves)
    {
        // One test calls this many times on the same document, so the state is put back first;
        // otherwise a stave deleted by one case would be missing from the next.
        reset();
        macrolist = lines;
        // loadscore() takes no path, so the file is named through this global, which has to be set
        // before the call.
        openeddocumentpath = SV_SOURCE_DIR "/examples/minuet.svq";
        QByteArray text;
        {
            TMDIChild w(QStringLiteral("minuet.svq"), owneddocument, ownedsession);
            w.resize(1000, 800);
            EXPECT_TRUE(w.loadscore());
            EXPECT_TRUE(macrolist.empty()) << "the load clears the list";
            staves = score.stavecount;
            const std::string out = dir.filePath(QStringLiteral("out.svq")).toStdString();
            writepreparedscorefile(score, out, Tsavescope::whole(score));
            QFile f(QString::fromStdString(out));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            // Lines holding a datestamp or memory entry are left out, so a difference in them
            // between two saves cannot count as a change to the score.
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.contains(" datestamp ") && !line.contains(" memory ")) text += line + '\n';
        }
        undoclose(doc.journal);
        return text;
    }
};

TEST_F(Macroload, GoodLinesChangeTheScoreAndMalformedOnesChangeNothing)
{
    int plainstaves = 0;
    const QByteArray plain = loaded({}, plainstaves);
    // The stave counts in the table assume a score of four staves, so the test stops here if the
    // example has another number.
    ASSERT_EQ(plainstaves, 4);
    struct Case {
        const char *line;
        bool changes;
        int staves;
    } cases[] = {
        {"DELSTAVE 4", true, 3},
        {"delstave 2", true, 3},
        {"tuplet 1 [3,4,5] 3", true, 4},
        {"TUPLET 1 [3,0,5] 3", false, 4},
        {"TUPLET 1 3,4,5 3", false, 4},
        {"TUPLET 1 [3,4,5]", false, 4},
        {"DELSTAVE 0", false, 4},
        {"DELSTAVE 9", false, 4},
        {"DELSTAVE 2x", false, 4},
        {"NEATEN 4", false, 4},
        {"NEATEN two", false, 4},
        {"FROBNICATE 1", false, 4},
        {"", false, 4},
    };
    // The two expectations are separate because a good line need not change the stave count: the
    // tuplet line alters the saved text while all four staves remain.
    for (const Case &c : cases) {
        int staves = 0;
        const QByteArray text = loaded({c.line}, staves);
        EXPECT_EQ(staves, c.staves) << c.line;
        EXPECT_EQ(text != plain, c.changes) << c.line;
    }
    int staves = 0;
    // Both lines of one list must run: four staves become three, then two.
    loaded({"DELSTAVE 4", "DELSTAVE 2"}, staves);
    EXPECT_EQ(staves, 2);
    EXPECT_TRUE(hooks.messages.empty()) << "malformed lines are not reported";
}

// The lines queued for a score that cannot be read (a scan's stave
// deletions) go with it: the next score opened keeps every stave.
TEST_F(Macroload, LinesForAScoreThatFailsToOpenGoWithIt)
{
    reset();
    macrolist = {"DELSTAVE 4", "DELSTAVE 2"};
    openeddocumentpath = dir.filePath(QStringLiteral("Scanned.SVQ")).toStdString(); // not there
    {
        TMDIChild w(QStringLiteral("Scanned.SVQ"), owneddocument, ownedsession);
        EXPECT_FALSE(w.loadscore());
    }
    EXPECT_TRUE(macrolist.empty());
    undoclose(doc.journal);
    hooks.messages.clear();
    int staves = 0;
    // The live list is passed by reference, so the assignment inside assigns it to itself, and
    // whatever the failed load had left would run here and lower the count below four.
    loaded(macrolist, staves);
    EXPECT_EQ(staves, 4);
}

} // namespace
