// Opening settles the staves it read in one sweep over the score. Every
// document the tests know is read, then settled both ways from the same
// staves: in the sweep, and step by step with each step over the whole
// score before the next. The staves must come out the same to the byte.
#include "documenttest.h"
#include "testdocuments.h"
#include "documents/fonttable.h"
#include "documents/loadconversion.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scramble.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/importlinks.h"
#include "model/objects.h"
#include "model/tuplets.h"
#include "operations/importtexts.h"
#include "../support/scriptedhooks.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sv;
using documenttest::Tdocument;

// Each step of opening over every stave before the next step starts.
bool stepsinturn(sv::Tscore &score, sv::Tsession &session, int version, bool handover)
{
    for (uint32_t s = 1; s <= score.stavecount; ++s) cachemultirestcounts(score, uint16_t(s));
    const bool badcurves = checkcurvelinks(score, 1, score.stavecount);
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s]) updatestave(score, session, uint16_t(s));
    if (handover) {
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            if (!score.staves[s]) continue;
            curvestoties(score, session, uint16_t(s));
            separatelyrichyphens(score, s);
            beamedtupletmarks(*score.staves[s]);
            convertaccidentalchars(*score.staves[s]);
        }
    }
    convertbyversion(score, version, 1, score.stavecount);
    for (uint32_t s = 0; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        removeorphantextpieces(*score.staves[s]);
        if (s >= 1) compactstave(score, session, uint16_t(s), true);
    }
    return badcurves;
}

std::vector<Tstaverecord> takestaves(const sv::Tscore &score)
{
    std::vector<Tstaverecord> kept;
    for (uint32_t s = 0; s <= score.stavecount; ++s) kept.push_back(score.staves[s] ? *score.staves[s] : Tstaverecord{});
    return kept;
}

void putstaves(sv::Tscore &score, const std::vector<Tstaverecord> &kept)
{
    for (size_t s = 0; s < kept.size(); ++s) *score.staves[s] = kept[s];
}

std::vector<std::vector<uint8_t>> staveimages(const sv::Tscore &score)
{
    std::vector<std::vector<uint8_t>> images;
    for (uint32_t s = 0; s <= score.stavecount; ++s) images.push_back(svtest::stavebytes(*score.staves[s]));
    return images;
}

class Openingsweep : public documenttest::Cleanscore {
protected:
    void SetUp() override
    {
        Cleanscore::SetUp();
        installuihooks(&hooks);
    }

    // The document as read, its page numbers mended, before the settling.
    bool readdocument(const std::string &path, int &version)
    {
        resetscore(doc, session);
        resetscramble();
        resetfonttable();
        resetrecordformat();
        const int check = checkscorefile(path, false);
        if (check > 0) return false;
        scramblekey = scramblekeyof(check);
        if (check < 0) {
            const Ttaggedread r = replacewithtaggedscorefile(score, path);
            if (r.status != 0) return false;
            version = r.version;
        } else {
            Trecordreadoptions options;
            options.acceptlaterversion = [] { return true; };
            Trecordreadresult r;
            try {
                if (!replacewithrecordscorefile(score, path, options, r)) return false;
            } catch (const Ebadfile &) {
                return false;
            }
            version = r.version;
        }
        mendpagenumbers(score);
        for (uint32_t s = 0; s <= score.stavecount; ++s)
            if (!score.staves[s]) return false;
        return score.stavecount > 0;
    }

    // Both ways over the score as it stands, for its own version and two
    // older ones that convert, as an import's hand-over file and as a plain
    // file.
    void settlesalike(const std::string &name, int own)
    {
        const std::vector<Tstaverecord> read = takestaves(score);
        for (const int version : {own, 600, 500}) {
            for (const bool handover : {false, true}) {
                SCOPED_TRACE(name + " version " + std::to_string(version) + (handover ? " hand-over" : ""));
                putstaves(score, read);
                const bool stepsbad = stepsinturn(score, session, version, handover);
                const auto steps = staveimages(score);
                putstaves(score, read);
                const bool sweepbad = settleopenedstaves(score, session, version, handover);
                EXPECT_EQ(sweepbad, stepsbad);
                const auto sweep = staveimages(score);
                ASSERT_EQ(sweep.size(), steps.size());
                for (size_t s = 0; s < steps.size(); ++s) ASSERT_TRUE(sweep[s] == steps[s]) << "stave " << s;
            }
        }
    }

    void compare(const std::vector<Tdocument> &docs, int &checked)
    {
        for (const Tdocument &d : docs) {
            int own = 0;
            if (!readdocument(d.path, own)) continue;
            settlesalike(d.name, own);
            ++checked;
        }
    }

    svtest::Scriptedhooks hooks;
};

TEST_F(Openingsweep, FixturesSettleAsStepByStep)
{
    int checked = 0;
    compare(documenttest::fixtures(), checked);
    EXPECT_GE(checked, 20);
}

TEST_F(Openingsweep, ConvertedTunesSettleAsStepByStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Tdocument> tunes = documenttest::converttunes(dir.path().toStdString());
    ASSERT_GE(tunes.size(), 50u);
    int checked = 0;
    compare(tunes, checked);
    EXPECT_EQ(checked, int(tunes.size()));
}

// Staves of one system with a crotchet-spaced note at x 60 on each.
void threestaves(sv::Tscore &score)
{
    createstavezero(score);
    for (int s = 1; s <= 3; ++s) {
        Tstaverecord &r = *appendstave(score);
        r.sy = 100 + 120 * s;
        r.minx = 25;
        r.maxx = 720;
        r.lines = 5;
        r.join = s < 3;
        r.pagen = 1;
    }
}

Tnotedata &addquaver(sv::Tscore &score, int s, int16_t x)
{
    Tstaverecord &r = *score.staves[s];
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectkind(o, oknote);
    o.x = x;
    o.y = r.sy;
    o.note.d = 4;
    o.note.s = 3;
    return o.note;
}

struct Tbuiltscore {
    const char *name;
    void (*build)(sv::Tscore &score);
    int stave, object;  // the note whose beam step by step drops
};

// Beams across staves that compaction mends or drops depending on what the
// staves around have been through: the last compaction of a stave must
// meet the staves below it as step by step has left them.
const Tbuiltscore builtscores[] = {
    // Stave 3's first compaction drops the partner (past the stave's end)
    // and another note takes its slot.
    {"a beam down to a note dropped", [](sv::Tscore &score) {
         threestaves(score);
         for (int s = 1; s <= 3; ++s) addquaver(score, s, 60);
         Tnotedata &above = addquaver(score, 2, 100);
         above.b_rt = 1;
         above.bodn = true;
         Tnotedata &dropped = addquaver(score, 3, 800);
         dropped.b_lf = 2;
         dropped.b_bup = true;
         std::swap(score.staves[3]->objects[1], score.staves[3]->objects[2]);
     },
     2, 2},
    // A note of stave 2 beamed from above and from below at once: stave
    // 3's first compaction renumbers its own end of the beam and tells the
    // note of stave 2, which then no longer answers stave 1.
    {"a note beamed from above and from below", [](sv::Tscore &score) {
         threestaves(score);
         addquaver(score, 3, 10);  // before the stave's start: dropped
         addquaver(score, 1, 60);
         Tnotedata &top = addquaver(score, 1, 100);
         top.b_rt = 1;
         top.bodn = true;
         Tnotedata &middle = addquaver(score, 2, 110);
         middle.b_lf = 2;
         middle.b_bup = true;
         middle.b_bdn = true;
         Tnotedata &bottom = addquaver(score, 3, 120);
         bottom.b_rt = 1;
         bottom.boup = true;
     },
     1, 2},
};

class Builtsweep : public Openingsweep, public ::testing::WithParamInterface<Tbuiltscore> {};

TEST_P(Builtsweep, SettlesAsStepByStep)
{
    const Tbuiltscore &c = GetParam();
    c.build(score);
    const std::vector<Tstaverecord> read = takestaves(score);
    ASSERT_NE(score.staves[c.stave]->objects[c.object].note.b_rt, 0);
    stepsinturn(score, session, scorefileversion, false);
    ASSERT_EQ(score.staves[c.stave]->objects[c.object].note.b_rt, 0) << "the case no longer shows the order";
    putstaves(score, read);
    settlesalike(c.name, scorefileversion);
}

INSTANTIATE_TEST_SUITE_P(Openingsweep, Builtsweep, ::testing::ValuesIn(builtscores));

} // namespace
