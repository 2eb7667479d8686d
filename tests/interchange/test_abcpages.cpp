// Every tune of the example books the abcmidi and abcm2ps packages install,
// converted and read back, looked at as a page: time signatures clear of
// notes and barlines, every stave on its page, and a reflow that keeps
// every time signature.
#include "interchange/abcimport.h"

#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "interchange/abcreader.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fstream>
#include <utility>

namespace {

using namespace sv;

struct Ttune {
    std::string name;
    std::vector<std::string> lines;
};

std::vector<Ttune> exampletunes()
{
    std::vector<Ttune> tunes;
    for (const char *folder : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples"})
        for (const QString &f : QDir(folder).entryList({"*.abc"}, QDir::Files, QDir::Name)) {
            std::ifstream in((QString(folder) + "/" + f).toStdString(), std::ios::binary);
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.rfind("X:", 0) == 0) tunes.push_back({f.toStdString() + " " + line, {}});
                if (!tunes.empty()) tunes.back().lines.push_back(line);
            }
        }
    return tunes;
}

// The reflow dialog answered with the scheme it offers.
struct Keepscheme : Treflowdialogs {
    int choosescheme(const Treflowchoice &choice, int &chosen) override
    {
        chosen = choice.selected;
        return mrok;
    }
};

// The time signatures of the score in reading order.
std::vector<std::pair<int, int>> meters()
{
    std::vector<std::pair<int, int>> m;
    for (int s = 1; s <= stavecount; ++s)
        for (int k = 1; k <= staves[s]->nobj; ++k)
            if (staves[s]->objects[k].typ == oktimesig)
                m.emplace_back(staves[s]->objects[k].timesig.top, staves[s]->objects[k].timesig.bot);
    return m;
}

TEST(Abcpages, EveryExampleTuneReadsAsAPage)
{
    const std::vector<Ttune> tunes = exampletunes();
    ASSERT_FALSE(tunes.empty()) << "the example books of abcmidi and abcm2ps are needed";
    svtest::Scriptedhooks hooks;
    Keepscheme dialogs;
    installreflowdialogs(&dialogs);
    initpresets();
    createsuppressedmessages();
    resetabcreader();
    const Tpagesetup saved = defaultpagesetup;
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    const Tpagesetup &p = defaultpagesetup;
    const double bottom = (p.height - p.topm - p.botm - p.headm - p.footm) * 4 * 8 / 0.25;
    QTemporaryDir dir;
    int checked = 0;
    for (const Ttune &t : tunes) {
        SCOPED_TRACE(t.name);
        Tabccharset unsupported;
        std::string path, title;
        resetabcimport();
        if (!importabc(t.lines, 1, unsupported, path, title, 0.25, dir.path().toStdString())) continue;
        resetscore();
        resetfonttable();
        Trecordreadresult result;
        ASSERT_TRUE(readrecordscorefile(path, {}, result));
        QFile::remove(QString::fromStdString(path));
        ++checked;
        for (int s = 1; s <= stavecount; ++s) {
            const Tstaverecord &r = *staves[s];
            EXPECT_LE(r.sy + 32, bottom) << "stave " << s << " runs off its page";
            for (int k = 1; k <= r.nobj; ++k) {
                const Tobjectrecord &ts = r.objects[k];
                if (ts.typ != oktimesig) continue;
                const int g = ts.timesig.spec == 1 ? 19 : ts.timesig.spec == 2 ? 20 : 12;
                const int left = ts.x + glyphboxes[g].left - 20, right = ts.x + glyphboxes[g].right - 20;
                for (int j = 1; j <= r.nobj; ++j) {
                    const Tobjectrecord &o = r.objects[j];
                    if (o.typ == oknote)
                        EXPECT_TRUE(o.x + 5 < left || o.x - 5 > right)
                            << "stave " << s << ": time signature at " << ts.x << " on the note at " << o.x;
                    if (o.typ == okbarline)
                        EXPECT_TRUE(o.x + 2 < left || o.x - 2 > right)
                            << "stave " << s << ": time signature at " << ts.x << " on the barline at " << o.x;
                }
            }
        }
        const auto before = meters();
        resetundo();
        scoreoptions.platewidth = staves[1]->maxx;
        reflowscore(1, stavecount, 0, 0.25, 0.25, staves[1]->maxx, 0);
        EXPECT_EQ(meters(), before) << "reflow keeps every time signature";
        resetundo();
    }
    installreflowdialogs(nullptr);
    defaultpagesetup = saved;
    resetscore();
    EXPECT_GT(checked, 20);
}

} // namespace
