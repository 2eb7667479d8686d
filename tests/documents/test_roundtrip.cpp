// Every document the reader accepts, from the fixtures and a small corpus of
// mutated documents, opens, saves and opens again to the same score: from
// the second saving on (the first settles what opening mends) the saved
// text is the same, in the tagged format and in the record format.
#include "documenttest.h"
#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scorewriter.h"
#include "documents/scramble.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/undo.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using namespace sv;
using documenttest::readfile;
using documenttest::writefile;

// The fixtures and the committed corpus.
std::vector<std::string> inputs()
{
    std::vector<std::string> files;
    for (const char *folder : {SV_FIXTURES, SV_SOURCE_DIR "/tests/fuzz/corpus"}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QString &name : dir.entryList({QStringLiteral("*.svq")}, QDir::Files, QDir::Name))
            files.push_back(dir.filePath(name).toStdString());
    }
    files.push_back(SV_SOURCE_DIR "/examples/minuet.svq");
    return files;
}

// The saved text from the score section on: the header above it names the
// moment and the machine.
std::string scoretext(const std::string &text)
{
    const size_t at = text.find("SCORE 1 of 1");
    return at == std::string::npos ? text : text.substr(at);
}

class Roundtrip : public documenttest::Cleanscore {
protected:
    void SetUp() override
    {
        Cleanscore::SetUp();
        initpresets();
        resetrecordformat();
        doc.journal.levels = 0;
        installuihooks(&hooks);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        resetundo(doc);
        Cleanscore::TearDown();
    }
    std::string path(const char *name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    bool open(const std::string &file)
    {
        resetscore(doc, session);
        resetscramble();
        resetfonttable();
        resetrecordformat();
        const bool ok = readscorefile(doc, session, file, false).ok;
        undoclose(doc.journal);
        return ok;
    }

    // Saved, opened and saved again until two savings agree: the texts of
    // the last two.
    template <typename Save> std::pair<std::string, std::string> twosavings(const char *name, Save save)
    {
        std::string previous, text;
        for (int round = 0; round < 2; ++round) {
            previous = text;
            text = save();
            writefile(path(name), text);
            if (!open(path(name))) return {previous, "not read back"};
        }
        return {text, save()};
    }

    svtest::Scriptedhooks hooks;
    QTemporaryDir dir;
};

TEST_F(Roundtrip, EveryAcceptedDocumentComesBackTheSame)
{
    const std::vector<std::string> files = inputs();
    int accepted = 0;
    for (const std::string &file : files) {
        if (!open(file)) continue;
        ++accepted;
        const auto [second, third] =
            twosavings("roundtrip.svq",
                       [&] { return writepreparedscoretext(score, "roundtrip.svq", Tsavescope::whole(score)); });
        EXPECT_EQ(scoretext(second), scoretext(third)) << file;
    }
    // The corpus holds documents the reader takes: a test over none proves nothing.
    EXPECT_GT(accepted, int(files.size()) / 2);
}

// A save scrambles the text as it writes it: what it stores is the whole
// text scrambled at once, for the whole score, a range and a template, with
// a key of either case.
TEST_F(Roundtrip, SavedBytesAreTheTextScrambledWhole)
{
    struct Case {
        int first, last;
        bool istemplate;
        int32_t key;
    };
    int compared = 0;
    for (const std::string &file : inputs()) {
        if (!open(file)) continue;
        const int count = score.stavecount;
        for (const Case &c : {Case{0, count, false, 'k'}, Case{2, count - 1, false, 'Q'}, Case{1, 2, true, 'a'}}) {
            const auto text = [&] { return writescoretext(score, "s.svq", Tsavescope{c.first, c.last, c.istemplate}); };
            // The header names the second and the memory in use: compared
            // when both writings fall in the same.
            for (int attempt = 0; attempt < 5; ++attempt) {
                const std::string before = text();
                const std::string bytes =
                    writescorebytes(score, "s.svq", Tsavescope{c.first, c.last, c.istemplate}, c.key);
                if (text() != before) continue;
                EXPECT_TRUE(bytes == scrambledscoretext(before, file, c.key)) << file << " from " << c.first;
                // Handed on in pieces as a save writes them: the same bytes,
                // every piece whole lines.
                for (const size_t block : {size_t(1), size_t(700), size_t(1) << 20}) {
                    std::string joined;
                    bool linesonly = true;
                    const Tbytesink put = [&](std::string_view piece) {
                        linesonly = linesonly && piece.size() >= 2 && piece.substr(piece.size() - 2) == "\r\n";
                        joined += piece;
                        return true;
                    };
                    const Tsavescope scope{c.first, c.last, c.istemplate};
                    EXPECT_TRUE(writescorebytes(score, "s.svq", scope, c.key, put, block));
                    if (text() != before) break;
                    EXPECT_TRUE(joined == bytes) << file << " in blocks of " << block;
                    EXPECT_TRUE(linesonly) << file << " in blocks of " << block;
                }
                ++compared;
                break;
            }
        }
    }
    EXPECT_GT(compared, 30);
}

TEST_F(Roundtrip, WhatTheRecordFormatKeepsComesBackTheSame)
{
    int kept = 0;
    for (const std::string &file : inputs()) {
        if (!open(file) || !fitsrecordformat(score, 0, score.stavecount) || haslegacylosses(score, 0, score.stavecount)) continue;
        ++kept;
        const auto legacy = [&] {
            Tlegacywrite what;
            compactfonts(score, what.fontsinuse);
            what.last = score.stavecount;
            const std::vector<uint8_t> bytes = buildlegacyscore(score, what);
            return std::string(bytes.begin(), bytes.end());
        };
        const auto [second, third] = twosavings("roundtrip-record.svq", legacy);
        EXPECT_EQ(second, third) << file;
    }
    EXPECT_GT(kept, 0);
}

} // namespace
