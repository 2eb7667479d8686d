// A document the program saved opens and saves again unchanged, through the
// program's own saves in the tagged format and in the older record format
// (features that format drops included): whatever opening mends, it mends
// once. Run over every fixture, the example score and every tune of the
// example books of abcmidi and abcm2ps as the import converts them.
#include "../support/scoretest.h"
#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/savescore.h"
#include "documents/scramble.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include "../support/scriptedhooks.h"
#include "testdocuments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using namespace sv;

std::string filebytes(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The saved text unscrambled, without the key letter each save draws anew
// and the two header lines that record when it was saved and how much
// memory the machine had.
std::string tagtext(const std::string &name)
{
    const std::string bytes = filebytes(name);
    size_t pos = 0;
    const std::string first(nexttextline(bytes, pos));
    if (first.size() < 5) return bytes;
    scramblekey = static_cast<unsigned char>(first[4]);
    std::string text = first.substr(0, 4) + first.substr(5) + "\n";
    while (pos < bytes.size()) {
        const std::string line = unscrambleline(nexttextline(bytes, pos));
        const size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && (line.compare(at, 10, "datestamp ") == 0 || line.compare(at, 7, "memory ") == 0))
            continue;
        text += line + "\n";
    }
    scramblekey = 0;
    return text;
}

// Where two saved texts part, for the failure message.
std::string firstdifference(const std::string &a, const std::string &b)
{
    const size_t at = size_t(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
    const size_t from = at < 40 ? 0 : at - 40;
    return "at byte " + std::to_string(at) + ": \"" + a.substr(from, 80) + "\" then \"" + b.substr(from, 80) + "\"";
}

enum class Tformat { tagged, record };

bool openas(sv::Tdocument &doc, sv::Tsession &session, const std::string &name)
{
    resetscore(doc, session);
    resetscramble();
    resetfonttable();
    resetrecordformat();
    const bool ok = readscorefile(doc, session, name, false).ok;
    undoclose(doc.journal);
    return ok;
}

bool saveas(sv::Tscore &score, sv::Tsession &session, const std::string &name, Tformat format)
{
    if (format == Tformat::record) return writelegacyscore(score, session, name, 0, score.stavecount, false, false);
    return savescorefile(score, session, name, Tsavescope::whole(score), false);
}

// Opens source, saves it as work, then opens and saves work twice more;
// the texts of the second and third saves.
std::pair<std::string, std::string> threesaves(sv::Tdocument &doc, sv::Tsession &session, const std::string &source,
                                                const std::string &work, Tformat format)
{
    std::string texts[3];
    std::string from = source;
    for (std::string &text : texts) {
        if (!openas(doc, session, from)) return {"not opened: " + from, ""};
        if (!saveas(doc.score, session, work, format)) return {"not saved", ""};
        text = format == Tformat::tagged ? tagtext(work) : filebytes(work);
        from = work;
    }
    return {texts[1], texts[2]};
}

using documenttest::Tdocument;
using documenttest::converttunes;
using documenttest::fixtures;

class Settling : public svtest::Scoretest, public ::testing::WithParamInterface<Tformat> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        resetscore(doc, session);
        resetundo(doc);
    }
    void settles(const std::vector<Tdocument> &docs, int &checked)
    {
        const std::string work = dir.path().toStdString() + "/work.svq";
        for (const Tdocument &d : docs) {
            SCOPED_TRACE(d.name);
            if (!openas(doc, session, d.path)) continue;
            const auto [second, third] = threesaves(doc, session, d.path, work, GetParam());
            ASSERT_FALSE(second.empty());
            EXPECT_TRUE(second == third) << "the third save differs from the second " << firstdifference(second, third);
            ++checked;
        }
    }
    QTemporaryDir dir;
    svtest::Scriptedhooks hooks;
};

TEST_P(Settling, EveryFixtureSettlesAfterOneSave)
{
    int checked = 0;
    settles(fixtures(), checked);
    EXPECT_GE(checked, 15);
}

TEST_P(Settling, EveryConvertedTuneSettlesAfterOneSave)
{
    QTemporaryDir tunes;
    const std::vector<Tdocument> docs = converttunes(tunes.path().toStdString());
    ASSERT_GT(docs.size(), 50u) << "the example books of abcmidi and abcm2ps are needed";
    int checked = 0;
    settles(docs, checked);
    EXPECT_EQ(size_t(checked), docs.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, Settling, ::testing::Values(Tformat::tagged, Tformat::record),
                         [](const auto &info) { return info.param == Tformat::tagged ? "tagged" : "record"; });

} // namespace
