// Part files checked against the score they came from, on a flute, oboe
// and piano score whose oboe is missing from the second system.
#include "../support/scoretest.h"
#include "../tools/scoreread.h"

#include "interchange/partextraction.h"
#include "model/common.h"
#include "model/presets.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Interchangeaudit = svtest::Scoretest;

const std::string orchestra = SV_FIXTURES "/flute-oboe-piano-oboe-missing-later-plain.svq";

// Every occurrence of from made to; there must be one.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// The orchestra with key signatures: the flute's in both systems, the
// oboe's (as written for it) in the first, and both instruments'
// transpositions.
std::string keyedorchestra(int flutexpose, int oboexpose, int flutekey, int oboekey)
{
    std::ifstream in(orchestra);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    const std::string ks = "typ=ks; ks ";
    text = replaced(text, "Object 2 [ x 70; y 100; typ=ts; top 2; bot 4;]",
                    "Object 2 [ x 70; y 100; " + ks + std::to_string(flutekey) + ";]");
    text = replaced(text, "Object 2 [ x 70; y 170; typ=ts; top 2; bot 4;]",
                    "Object 2 [ x 70; y 170; " + ks + std::to_string(oboekey) + ";]");
    text = replaced(text, "Object 2 [ x 120; y 440; typ=note; p 12; s 0; d 1/4; naccid 127;]",
                    "Object 2 [ x 70; y 440; " + ks + std::to_string(flutekey) + ";]");
    text = replaced(text, "   sname \"Flute\"; pagen 1;\r\n    join=Y;",
                    "   sname \"Flute\"; pagen 1;\r\n   xpose " + std::to_string(flutexpose) + "; join=Y;");
    text = replaced(text, "xpose 2;", "xpose " + std::to_string(oboexpose) + ";");
    return text;
}

// The key signatures of the part's stave, system by system.
std::vector<int> partkeys(const sv::Tscore &score)
{
    std::vector<int> keys;
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= sv::lastobject(*score.staves[s]); ++k)
            if (score.staves[s]->objects[k].typ == sv::okkeysig) keys.push_back(score.staves[s]->objects[k].keysig.ks);
    return keys;
}

} // namespace

// Where the oboe has no stave, its rests stand under the key it is written
// in, whatever the flute above is written in: a part keeps one key.
TEST_F(Interchangeaudit, AMissingPartsRestsKeepTheKeyThePartIsWrittenIn)
{
    const struct {
        const char *what;
        int flutexpose, oboexpose, flutekey, oboekey;
        bool twoparts;
    } cases[] = {
        {"oboe sounding a tone higher, concert C", 0, 2, 0, -2, false},
        {"oboe sounding a tone lower, concert C", 0, -2, 0, 2, false},
        {"both a semitone up, two sharps", 1, 1, 2, 2, false},
        {"a horn pair in F, concert F, split", 0, -7, -1, 0, true},
        {"a pair a tone lower, concert G, split", 0, -2, 1, 3, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string file = dir.path().toStdString() + "/keyed.svq";
        std::ofstream(file) << keyedorchestra(c.flutexpose, c.oboexpose, c.flutekey, c.oboekey);
        sv::initpresets();
        ASSERT_TRUE(svtool::readscore(doc, session, "test", file));
        doc.path = file;
        sv::namenamelessstaves(score);
        sv::Tpartchoices choices;
        sv::defaultpartchoices(score, choices, dir.path().toStdString());
        choices.twoparts[2] = c.twoparts ? 1 : 0;
        ASSERT_TRUE(sv::extractparts(score, session, doc.path, choices));
        const std::vector<std::string> files =
            c.twoparts ? std::vector<std::string>{"keyed (Oboe 1).SVQ", "keyed (Oboe 2).SVQ"}
                       : std::vector<std::string>{"keyed (Oboe).SVQ"};
        for (const std::string &part : files) {
            SCOPED_TRACE(part);
            ASSERT_TRUE(svtool::readscore(doc, session, "test", dir.path().toStdString() + "/" + part));
            EXPECT_EQ(partkeys(score), (std::vector<int>{c.oboekey, c.oboekey}));
        }
        sv::resetscore(doc, session);
    }
}
