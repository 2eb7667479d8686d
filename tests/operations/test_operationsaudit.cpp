// A new system takes its shape, stave by stave, from the system it copies,
// on a voice and piano system whose staves all differ.
#include "../support/scriptedhooks.h"
#include "scorefixture.h"

#include "documents/fonttable.h"
#include "documents/scorewriter.h"
#include "layout/barrests.h"
#include "layout/systeminsertion.h"
#include "layout/systemwizard.h"
#include "layout/timepositions.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/presets.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/chordsuffixes.h"
#include "operations/curves.h"
#include "operations/notepitches.h"
#include "operations/playbackprep.h"
#include "operations/tabstaves.h"
#include "operations/textattributes.h"
#include "services/terminology.h"

namespace {

using namespace sv;
using svtest::ScoreFixture;

class SystemShape : public ScoreFixture {
protected:
    svtest::Scriptedhooks ui;

    void SetUp() override
    {
        ScoreFixture::SetUp();
        installuihooks(&ui);
        resetundo(doc);
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        installuihooks(nullptr);
        ScoreFixture::TearDown();
    }
    // Voice, piano right hand (braced to the left hand) and piano left hand,
    // 70 then 50 units apart; each with its own clef, key and note. The left
    // hand's bracket-down flag, out of place on a system's last stave, is one
    // a file may hold.
    void voiceandpiano(int32_t y, int8_t key)
    {
        struct Model {
            const char *name;
            int32_t dy;
            uint8_t clef;
            bool brace, bthru, brackdown, bracket, showbn;
            uint8_t size, lines, stype, midiU, midiD;
            int8_t xpose;
        } const models[] = {
            {"Voice", 0, 0, false, false, false, false, true, 0, 5, 0, 53, 54, -2},
            {"Piano RH", 70, 0, true, true, true, true, false, 1, 5, 0, 1, 2, 0},
            {"Piano LH", 120, 1, false, false, true, true, false, 2, 1, 1, 3, 4, 5},
        };
        for (size_t k = 0; k < std::size(models); ++k) {
            const Model &m = models[k];
            Tstaverecord &r = stave(y + m.dy, k + 1 < std::size(models));
            r.minx = 40;
            r.maxx = 650;
            r.sname = m.name;
            r.brace = m.brace;
            r.bthru = m.bthru;
            r.brackdown = m.brackdown;
            r.bracket = m.bracket;
            r.showbn = m.showbn;
            r.size = m.size;
            r.lines = m.lines;
            r.stype = m.stype;
            r.midiU = m.midiU;
            r.midiD = m.midiD;
            r.xpose = m.xpose;
            add(r, okclef, 50).clef.clef = m.clef;
            add(r, okkeysig, 75).keysig.ks = int8_t(key - int8_t(k));
            note(r, 200, 0);
        }
    }
    void finish()
    {
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            compactstave(score, session, uint16_t(s), false);
            computestaveextents(score, *score.staves[s]);
        }
        session.currentstave = 1;
    }
};

// Each new stave copies its own model stave; the brace and barline flags
// join only the new system's own staves, and the gaps are the model's.
TEST_F(SystemShape, NewStavesCopyTheirModelStaveOneForOne)
{
    voiceandpiano(80, -1);
    voiceandpiano(400, 2);
    finish();
    insertsystem(doc, session, 1, 3, false);
    ASSERT_EQ(score.stavecount, 9);
    ASSERT_EQ(systemstavecount(score, 4), 3);
    const int32_t top = score.staves[4]->sy;
    for (int k = 0; k < 3; ++k) {
        const Tstaverecord &model = *score.staves[1 + k];
        const Tstaverecord &made = *score.staves[4 + k];
        const bool inner = k < 2;
        SCOPED_TRACE(model.sname.str());
        EXPECT_EQ(made.sname.str(), model.sname.str());
        EXPECT_EQ(made.join, inner);
        EXPECT_EQ(made.brace, inner && model.brace);
        EXPECT_EQ(made.bthru, inner && model.bthru);
        EXPECT_EQ(made.brackdown, inner && model.brackdown);
        EXPECT_EQ(made.bracket, model.bracket);
        EXPECT_EQ(made.showbn, model.showbn);
        EXPECT_EQ(made.size, model.size);
        EXPECT_EQ(made.lines, model.lines);
        EXPECT_EQ(made.stype, model.stype);
        EXPECT_EQ(made.midiU, model.midiU);
        EXPECT_EQ(made.midiD, model.midiD);
        EXPECT_EQ(made.xpose, model.xpose);
        EXPECT_EQ(made.minx, 40);
        EXPECT_EQ(made.maxx, 650);
        EXPECT_FALSE(made.pagebreak);
        EXPECT_EQ(made.sy - top, model.sy - score.staves[1]->sy);
        // The clef and key each stave of the system above ends in, no note.
        EXPECT_EQ(lastclef(score, uint16_t(4 + k)).clef, lastclef(score, uint16_t(1 + k)).clef);
        EXPECT_EQ(lastkeysig(score, uint16_t(4 + k)), -1 - k);
        int notes = 0;
        for (int i = 1; i <= made.nobj; ++i) notes += made.objects[i].typ == oknote;
        EXPECT_EQ(notes, 0);
    }
    // The system copied and the one after the new system keep their own.
    EXPECT_FALSE(score.staves[3]->join);
    EXPECT_FALSE(score.staves[3]->brackdown);
    EXPECT_TRUE(score.staves[7]->join);
    EXPECT_EQ(lastkeysig(score, 9), 0);
    EXPECT_EQ(score.staves[7]->sname.str(), "Voice");
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

// The wizard replacing one system of a four-part choir whose next system
// follows it on the page.
class ChoirWizard : public ScoreFixture {
protected:
    svtest::Scriptedhooks ui;
    std::unique_ptr<TSysWizform> form;

    void SetUp() override
    {
        ScoreFixture::SetUp();
        installuihooks(&ui);
        resetterminology();
    }
    void TearDown() override
    {
        syswizform = nullptr;
        installuihooks(nullptr);
        ScoreFixture::TearDown();
    }
    void choir(int32_t y)
    {
        const char *const names[] = {"Soprano", "Alto", "Tenor", "Bass"};
        for (int k = 0; k < 4; ++k) {
            Tstaverecord &r = stave(y + 60 * k, k < 3);
            r.sname = names[k];
            r.miny = r.sy - 20;
            r.maxy = r.sy + 20;
            add(r, okclef, 20, r.sy).clef.clef = k < 3 ? 0 : 1;
            note(r, 200, 0);
        }
    }
    void wizard(std::initializer_list<const char *> names)
    {
        form = std::make_unique<TSysWizform>();
        form->setstavecount(int(names.size()));
        int k = 0;
        for (const char *name : names) {
            Twizardstave w;
            w.name = name;
            form->setwizardstave(++k, w);
        }
        syswizform = form.get();
    }
    std::vector<int32_t> systemsizes()
    {
        std::vector<int32_t> v;
        for (uint32_t s = 1; s <= score.stavecount; s = uint32_t(laststaveofsystem(score, uint16_t(s))) + 1)
            v.push_back(systemstavecount(score, uint16_t(s)));
        return v;
    }
};

// Whichever stave of the system goes, the system stays one system and the
// next one stays apart from it.
TEST_F(ChoirWizard, FewerWizardStavesKeepTheSystemsApart)
{
    const struct {
        std::initializer_list<const char *> names;
        const char *gone;
    } cases[] = {
        {{"Soprano", "Alto", "Tenor"}, "Bass"},
        {{"Alto", "Tenor", "Bass"}, "Soprano"},
        {{"Soprano", "Tenor", "Bass"}, "Alto"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gone);
        resetscore(doc, session);
        createstavezero(score);
        choir(100);
        choir(400);
        session.currentstave = 1;
        wizard(c.names);
        EXPECT_EQ(applywizardtosystem(doc, session, 1), 2);
        EXPECT_EQ(systemsizes(), (std::vector<int32_t>{3, 4}));
        for (uint16_t s = 1; s <= 3; ++s) EXPECT_STRNE(score.staves[s]->sname.str().c_str(), c.gone);
    }
}

// The wizard filled from a choir system, as running it fills it, and
// applied unchanged: a bass voice written an octave lower keeps its one
// opening clef.
TEST_F(ChoirWizard, UnchangedWizardLeavesAnOctaveBassClefAlone)
{
    for (const bool octave : {false, true}) {
        SCOPED_TRACE(octave);
        resetscore(doc, session);
        createstavezero(score);
        choir(100);
        score.staves[4]->objects[1].clef.dn8 = octave;
        wizard({"Soprano", "Alto", "Tenor", "Bass"});
        for (int k = 1; k <= 4; ++k) {
            const Tclefdata c = firstclef(score, uint16_t(k));
            form->setclef(k, c.clef, c.clef == 0 && c.dn8);
        }
        EXPECT_EQ(applywizardtosystem(doc, session, 1), 1);
        for (uint16_t s = 1; s <= 4; ++s) {
            int clefs = 0;
            for (int i = 1; i <= score.staves[s]->nobj; ++i) clefs += score.staves[s]->objects[i].typ == okclef;
            EXPECT_EQ(clefs, 1) << score.staves[s]->sname.str();
        }
        EXPECT_EQ(firstclef(score, 4).dn8, octave);
        EXPECT_TRUE(ui.messages.empty());
    }
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

// Ink measures cached by font number belong to the font that had that
// number: when the numbers change, the next question measures again.
class FontMeasures : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
        resetfontmetrics();
    }
    void TearDown() override
    {
        resetfontmetrics();
        ScoreFixture::TearDown();
    }
};

TEST_F(FontMeasures, RenumberedFontsAreMeasuredAgain)
{
    const struct {
        const char *what;
        void (*renumber)(Tscore &);
    } cases[] = {
        {"compacted", [](Tscore &score) {
             uint8_t n = 0;
             compactfonts(score, n);
         }},
        {"merged", [](Tscore &score) {
             uint8_t n = 0;
             mergeduplicatefonts(score, n);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        resetfontmetrics();
        Tstaverecord &voice = stave(100);
        score.scorefonts[1] = {true, "Arial", 10, 0, 0, 1};
        score.scorefonts[2] = {true, "Arial", 40, 0, 0, 1};
        // Only font 2 is used: it becomes font 1.
        Tobjectrecord &lyric = add(voice, okfulltext, 50, 130);
        lyric.ftext.fstr = "la";
        lyric.ftext.ffnt = 2;
        const int small = fontmetric(score, 1, 1), large = fontmetric(score, 2, 1);
        const int smallline = underscoreheight(score, 1, 3), largeline = underscoreheight(score, 2, 3);
        ASSERT_GT(large, small);
        ASSERT_GT(largeline, smallline);
        c.renumber(score);
        ASSERT_EQ(lyric.ftext.ffnt, 1);
        EXPECT_EQ(fontmetric(score, 1, 1), large);
        EXPECT_EQ(underscoreheight(score, 1, 3), largeline);
    }
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class LineDirection : public ScoreFixture {};

// A line drawn from right to left is turned round to run from left to
// right between the same two ends.
TEST_F(LineDirection, TurnedLinesKeepTheirEnds)
{
    const struct {
        int16_t relx, rely;
        bool turned;
    } cases[] = {{-40, 0, true}, {-40, 12, true}, {-40, -12, true}, {40, 12, false}, {0, 5, false}};
    Tstaverecord &r = stave(200);
    for (const auto &c : cases) {
        Tobjectrecord &o = add(r, okline, 100, 180);
        o.line.relx = c.relx;
        o.line.rely = c.rely;
    }
    EXPECT_EQ(normaliselines(score, session, 1, 1), 3);
    ASSERT_EQ(r.nobj, int(std::size(cases)));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.relx) + "," + std::to_string(c.rely));
        // Compaction keeps the lines in x order; find this one by its ends.
        const int32_t left = std::min(100, 100 + c.relx), right = std::max(100, 100 + c.relx);
        const int32_t lefty = c.relx < 0 ? 180 + c.rely : 180, righty = c.relx < 0 ? 180 : 180 + c.rely;
        int found = 0;
        for (int i = 1; i <= r.nobj; ++i) {
            const Tobjectrecord &o = r.objects[i];
            found += o.x == left && o.y == lefty && o.x + o.line.relx == right && o.y + o.line.rely == righty;
        }
        EXPECT_EQ(found, 1);
    }
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class EmptyBars : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
        initscoreoptions(score.scoreoptions);
    }
    // One system of n staves 60 apart from y, each opening with a clef at 50;
    // the first also with a key of six sharps at 70 and 4/4 at 135.
    uint16_t system(int32_t y, int n)
    {
        const uint16_t first = uint16_t(score.stavecount + 1);
        for (int k = 0; k < n; ++k) {
            Tstaverecord &r = stave(y + 60 * k, k + 1 < n);
            add(r, okclef, 50, r.sy);
            if (k == 0) {
                add(r, okkeysig, 70, r.sy).keysig.ks = 6;
                Tobjectrecord &t = add(r, oktimesig, 135, r.sy);
                t.timesig.top = 4;
                t.timesig.bot = 4;
            }
        }
        return first;
    }
    static void crotchets(Tstaverecord &r, int16_t x, int n)
    {
        for (int k = 0; k < n; ++k) note(r, int16_t(x + 15 * k), 0).note.d = 3;
    }
    static void barline(Tstaverecord &r, int16_t x) { add(r, okbarline, x, r.sy); }
    std::vector<int16_t> fullbarrests(uint16_t s) const
    {
        std::vector<int16_t> xs;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == oknote && r.objects[i].note.rest && isfullbarrest(score, r.objects[i].note))
                xs.push_back(r.objects[i].x);
        return xs;
    }
};

// Voice and piano in two systems; the first holds one bar and no barline
// (as the last line of a tune may), the second two bars. Each piano bar
// with no notes gets its rest, in both systems.
TEST_F(EmptyBars, ASystemWithoutBarlinesIsOneBar)
{
    const uint16_t top = system(100, 3);
    crotchets(*score.staves[top], 160, 4);
    const uint16_t low = system(400, 3);
    Tstaverecord &voice = *score.staves[low];
    crotchets(voice, 160, 4);
    barline(voice, 230);
    crotchets(voice, 245, 4);
    barline(voice, 320);
    crotchets(*score.staves[low + 1], 245, 4);
    for (uint16_t s = 1; s <= score.stavecount; ++s) compactstave(score, session, s, false);

    EXPECT_EQ(fillemptybarswithrests(score, session, 1, score.stavecount, false), 5);
    const struct {
        uint16_t stave;
        int32_t from, to;
        size_t rests;
    } expected[] = {{uint16_t(top + 1), 160, 1000, 1}, {uint16_t(top + 2), 160, 1000, 1}, {uint16_t(low + 1), 160, 230, 1},
                    {uint16_t(low + 2), 160, 320, 2}, {top, 0, 0, 0}, {low, 0, 0, 0}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.stave);
        const std::vector<int16_t> xs = fullbarrests(e.stave);
        ASSERT_EQ(xs.size(), e.rests);
        for (int16_t x : xs) {
            EXPECT_GT(x, e.from);
            EXPECT_LT(x, e.to);
        }
    }
}

// Voice and piano opening with a crotchet upbeat: the piano's silent upbeat
// bar stays empty in the first system; the second system's first bar,
// as short, is filled.
TEST_F(EmptyBars, OnlyTheOpeningUpbeatIsLeftEmpty)
{
    for (const int32_t y : {100, 400}) {
        const uint16_t s = system(y, 3);
        Tstaverecord &voice = *score.staves[s];
        crotchets(voice, 160, 1);
        barline(voice, 180);
        crotchets(voice, 195, 4);
        barline(voice, 260);
        for (uint16_t k = s; k < s + 3; ++k) compactstave(score, session, k, false);
    }
    EXPECT_EQ(fillemptybarswithrests(score, session, 1, score.stavecount, false), 6);
    const struct {
        uint16_t stave;
        size_t upbeat, full;
    } expected[] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 0, 0}, {5, 1, 1}, {6, 1, 1}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.stave);
        const std::vector<int16_t> xs = fullbarrests(e.stave);
        EXPECT_EQ(size_t(std::count_if(xs.begin(), xs.end(), [](int16_t x) { return x < 180; })), e.upbeat);
        EXPECT_EQ(size_t(std::count_if(xs.begin(), xs.end(), [](int16_t x) { return x > 180 && x < 260; })), e.full);
    }
}

// A four-part choir whose alto is silent in the first bar: the rest stands
// in the bar's music, clear of the key and time signatures before it.
TEST_F(EmptyBars, TheFirstBarsRestStandsClearOfTheSignatures)
{
    const uint16_t s = system(100, 4);
    for (uint16_t k = s; k < s + 4; ++k) {
        if (k != s + 1) crotchets(*score.staves[k], 160, 4);
        crotchets(*score.staves[k], 245, 4);
    }
    barline(*score.staves[s], 230);
    barline(*score.staves[s], 320);
    for (uint16_t k = s; k < s + 4; ++k) compactstave(score, session, k, false);

    for (const bool temporary : {false, true}) {
        SCOPED_TRACE(temporary);
        Tstaverecord keep = *score.staves[s + 1];
        EXPECT_EQ(fillemptybarswithrests(score, session, s, s + 3, temporary), 1);
        const std::vector<int16_t> xs = fullbarrests(s + 1);
        ASSERT_EQ(xs.size(), 1u);
        EXPECT_GT(xs[0], 135 + 10) << "after the time signature";
        EXPECT_LT(xs[0], 230);
        *score.staves[s + 1] = keep;
    }
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class SlurConversion : public ScoreFixture {
protected:
    svtest::Scriptedhooks ui;
    void SetUp() override
    {
        ScoreFixture::SetUp();
        installuihooks(&ui);
    }
    void TearDown() override
    {
        installuihooks(nullptr);
        resetterminology();
        ScoreFixture::TearDown();
    }
};

// The refusal on a stave too full for three anchors names the stave in
// the terms the user chose; the slur on the voice stays as it was.
TEST_F(SlurConversion, AFullStaveIsNamedInTheChosenTerms)
{
    const struct {
        uint8_t language;
        const char *text;
    } cases[] = {{0, "Stave 2 is too complex to convert. Operation abandoned."},
                 {1, "Staff 2 is too complex to convert. Operation abandoned."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        resetscore(doc, session);
        createstavezero(score);
        stave(100, true);
        Tstaverecord &voice = stave(170);
        for (int k = 0; k < 248; ++k) note(voice, int16_t(10 + 3 * k), int8_t(k % 5));
        voice.objects[1].note.t_rt = 2;
        voice.objects[2].note.t_lf = 1;
        language = c.language;
        ui.messages.clear();
        convertslurtocurve(score, session, 2, 2);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].heading, "Stave full");
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(voice.nobj, 248);
        EXPECT_EQ(voice.objects[2].note.t_lf, 1);
    }
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class TimePositions : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
        initscoreoptions(score.scoreoptions);
    }
    static Tobjectrecord &sound(Tstaverecord &r, int16_t x, uint8_t d, int8_t p = 0, uint8_t stem = 0)
    {
        Tobjectrecord &o = note(r, x, p);
        o.note.d = d;
        o.note.s = stem;
        return o;
    }
    static float at(const Tstaverecord &r, int16_t x, uint8_t kind = oknote)
    {
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == kind && r.objects[i].x == x) return r.objects[i].timepos;
        return -1;
    }
};

// Voice and piano: the piano's bars are the voice's, though the piano
// stave holds no barline and its first bar is short.
TEST_F(TimePositions, ALowerStavesBarsAreTheSystemsBars)
{
    Tstaverecord &voice = stave(100, true);
    Tstaverecord &piano = stave(170);
    for (Tstaverecord *r : {&voice, &piano}) {
        Tobjectrecord &t = add(*r, oktimesig, 20, r->sy);
        t.timesig.top = 4;
        t.timesig.bot = 4;
    }
    for (int16_t x : {40, 60, 80, 90}) sound(voice, x, 3);
    add(voice, okbarline, 100, voice.sy);
    sound(voice, 120, 1);
    add(voice, okbarline, 200, voice.sy);
    sound(piano, 40, 2);  // a minim: the bar is short
    sound(piano, 120, 2); // the second bar starts at 4
    sound(piano, 150, 2);
    for (uint16_t s = 1; s <= 2; ++s) compactstave(score, session, s, false);

    Tobjectset result;
    timestaveobjects(score, session, 2, 0, 32767, false, 1, false, result);
    EXPECT_EQ(at(piano, 40), 0.0f);
    EXPECT_EQ(at(piano, 120), 4.0f);
    EXPECT_EQ(at(piano, 150), 6.0f);
    EXPECT_EQ(at(piano, 200, okbarline), 8.0f);
    EXPECT_FALSE(result[1]) << "the first bar is never reported";
}

// Bars of tuplets under 4/4, each after a bar of crotchets: they add up
// to the bar, are not reported and end exactly on its length; a bar one
// triplet crotchet short is reported.
TEST_F(TimePositions, TupletBarsAddUpToTheirLength)
{
    const struct {
        const char *name;
        uint8_t d;
        uint16_t dm;
        int count;
        bool reported;
    } cases[] = {{"triplet crotchets", 3, 0x0203, 6, false},    {"triplet quavers", 4, 0x0203, 12, false},
                 {"sextuplet semiquavers", 5, 0x0406, 24, false}, {"quintuplet semiquavers", 5, 0x0405, 20, false},
                 {"septuplet semiquavers", 5, 0x0407, 28, false}, {"five triplet crotchets", 3, 0x0203, 5, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = stave(100);
        Tobjectrecord &t = add(r, oktimesig, 10, r.sy);
        t.timesig.top = 4;
        t.timesig.bot = 4;
        for (int k = 0; k < 4; ++k) sound(r, int16_t(20 + 5 * k), 3);
        add(r, okbarline, 50, r.sy);
        for (int k = 0; k < c.count; ++k) sound(r, int16_t(60 + 5 * k), c.d).note.dm = c.dm;
        add(r, okbarline, 300, r.sy);
        Tobjectset bad;
        timestaveobjects(score, session, 1, 0, 32767, false, 1, false, bad);
        EXPECT_EQ(bad[2], c.reported);
        EXPECT_EQ(double(at(r, 300, okbarline)), 8.0);
    }
}

// One part on the stave: a beamed minim tremolo lasts a minim, each note
// half of it (the flag is the right note's, as the tremolo command sets
// it); the accidental of a note sounds with it.
TEST_F(TimePositions, TremoloHalvesAndAccidentalsSoundWithTheirNotes)
{
    Tstaverecord &r = stave(100);
    add(r, okaccidental, 75, r.sy); // the third note's
    Tobjectrecord &a = sound(r, 40, 2);
    sound(r, 60, 2).note.btrem = true;
    sound(r, 80, 3).note.nalink = 1;
    a.note.b_rt = 3;
    r.objects[3].note.b_lf = 2;

    Tobjectset result;
    timestaveobjects(score, session, 1, 0, 32767, false, 0, false, result);
    const struct {
        int16_t x;
        uint8_t kind;
        float time;
    } cases[] = {{40, oknote, 0}, {60, oknote, 1}, {80, oknote, 2}, {75, okaccidental, 2}};
    for (const auto &c : cases) EXPECT_EQ(at(r, c.x, c.kind), c.time) << c.x;
    EXPECT_EQ(r.objects[2].note.voicetag, 3);
    EXPECT_TRUE(result[2]) << "notes of the only part are the result";
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class TabPages : public ScoreFixture {
protected:
    svtest::Scriptedhooks ui;
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
        resettabstaves();
        installuihooks(&ui);
    }
    void TearDown() override
    {
        installuihooks(nullptr);
        resetterminology();
        resettabstaves();
        ScoreFixture::TearDown();
    }
    // A music stave with one E, joined or not to an empty six-string TAB
    // stave below it; the TAB stave.
    Tstaverecord &musicandtab(bool joined)
    {
        note(stave(100, joined), 200, 0).note.m = 64;
        Tstaverecord &tab = stave(200);
        tab.stype = 3;
        const uint8_t guitar[12] = {40, 45, 50, 55, 59, 64};
        std::copy(std::begin(guitar), std::end(guitar), tab.tabp);
        tab.lines = 6;
        return tab;
    }
};

// Filling a TAB stave that is not in its music stave's system asks first,
// in the terms the user chose; No leaves the TAB stave empty.
TEST_F(TabPages, FillingAcrossSystemsAsksInTheChosenTerms)
{
    const struct {
        uint8_t language;
        const char *heading, *text;
    } cases[] = {{0, "Fill TAB stave", "The target stave is not part of the same system. Shall I continue?"},
                 {1, "Fill TAB staff", "The target staff is not part of the same system. Shall I continue?"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heading);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &tab = musicandtab(false);
        language = c.language;
        ui.messages.clear();
        ui.answers.push_back(mrno);
        EXPECT_EQ(filltabstave(score, session, 1, true, false, true), -1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].heading, c.heading);
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(tab.nobj, 0);
    }
}

// Fret numbers are written in the user's favourite font for TAB when there
// is one, else in the program's own small face.
TEST_F(TabPages, FretNumbersTakeTheFavouriteTabFont)
{
    const struct {
        const char *title, *font;
        int32_t size;
    } cases[] = {{"TAB FONT", "Courier New", 9}, {"FONT 4", "Arial", 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        resetscore(doc, session);
        createstavezero(score);
        resetprogramstate();
        favouritefonts[3] = {c.title, Tscorefont{true, "Courier New", 9, 0, 0, 0}};
        Tstaverecord &tab = musicandtab(true);
        ASSERT_EQ(filltabstave(score, session, 1, true, false, false), 1);
        ASSERT_EQ(tab.objects[1].typ, okfulltext);
        const Tscorefont &f = score.scorefonts[tab.objects[1].ftext.ffnt];
        EXPECT_EQ(f.name, c.font);
        EXPECT_EQ(f.size, c.size);
    }
}

// A score of two pages, two staves on each. A TAB stave made for any
// music stave lies below it on its page, and every stave keeps its order down
// the score, also for the last stave of a page.
TEST_F(TabPages, ATabStaveLiesBelowItsStaveOnAnyPage)
{
    constexpr uint8_t guitar[12] = {40, 45, 50, 55, 59, 64};
    const struct {
        const char *name;
        uint16_t music;
    } cases[] = {{"first on page 1", 1}, {"last on page 1", 2}, {"first on page 2", 3}, {"last of the score", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        createstavezero(score);
        for (uint16_t page : {1, 2})
            for (int32_t y : {100, 400}) {
                Tstaverecord &r = stave(y, false, page);
                r.miny = y - 40;
                r.maxy = y + 40;
            }
        createtabstave(doc, session, c.music, c.music, false, 0, 0, guitar, 3, "", false, false);
        ASSERT_EQ(score.stavecount, 5);
        const Tstaverecord &music = *score.staves[c.music], &tab = *score.staves[c.music + 1];
        ASSERT_GE(tab.stype, 2);
        EXPECT_EQ(tab.pagen, music.pagen);
        EXPECT_GT(tab.sy, music.sy);
        for (uint16_t s = 2; s <= score.stavecount; ++s) {
            const Tstaverecord &above = *score.staves[s - 1], &r = *score.staves[s];
            if (r.pagen == above.pagen) EXPECT_GT(r.sy, above.sy) << s;
        }
    }
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class StavePitches : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
    }
};

// Voice and piano in two systems; the voice's last note of system 1 is
// tied over to the first of system 2, where the key changes. Read alone
// (the note's menu, the TAB filler), system 2's tied note sounds as the
// note it is tied from, whose pitch nothing has worked out yet.
TEST_F(StavePitches, ANoteTiedFromThePreviousSystemSoundsAsItsPartner)
{
    for (const int32_t y : {100, 400}) {
        Tstaverecord &voice = stave(y, true);
        voice.sname = "Voice";
        Tstaverecord &piano = stave(y + 70);
        piano.sname = "Piano";
        add(voice, okclef, 20, voice.sy);
        add(piano, okclef, 20, piano.sy);
        note(piano, 100, 0);
    }
    Tstaverecord &first = *score.staves[1], &second = *score.staves[3];
    add(first, okkeysig, 30, first.sy).keysig.ks = 1; // G major: F sharp
    note(first, 100, 4).note.t_rt = tieacrosssystem;   // the top-line F
    add(second, okkeysig, 30, second.sy).keysig.ks = 0;
    note(second, 100, 4).note.t_lf = tieacrosssystem;
    for (uint16_t s = 1; s <= 4; ++s) compactstave(score, session, s, false);

    const double tied = computestavepitches(score, session, 3, false);
    EXPECT_EQ(tied, 78.0) << "F sharp, as the note it is tied from";
    EXPECT_EQ(computestavepitches(score, session, 1, false), 78.0);
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class CarriedLevels : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
    }
};

// Voice and piano in two systems. The voice's first system ends inside a
// hairpin; its second system, without marks of its own, goes on at the
// level the hairpin reached, not at the mark before it.
TEST_F(CarriedLevels, TheNextSystemStartsWhereTheLastEnded)
{
    const struct {
        const char *name;
        uint8_t mark;
        int16_t width;
        int8_t target;
        int level;
    } cases[] = {{"p, crescendo", 139, 200, 100, 75},
                 {"mf, diminuendo", 141, -200, 100, 75},
                 {"p, crescendo to ff", 139, 200, 2, 120}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        createstavezero(score);
        for (const int32_t y : {100, 400}) {
            Tstaverecord &voice = stave(y, true);
            voice.sname = "Voice";
            stave(y + 70).sname = "Piano";
            note(voice, 150, 0);
            note(voice, 250, 0);
        }
        Tstaverecord &first = *score.staves[1];
        symbol(first, c.mark, 50, first.sy + 30);
        Tobjectrecord &h = add(first, okhairpin, c.width > 0 ? 100 : 300, first.sy + 30);
        h.hairpin.hwid = c.width;
        h.hairpin.hvol = c.target;
        for (uint16_t s = 1; s <= 4; ++s) compactstave(score, session, s, false);
        Tplaystaves live(score, session);
        dynamicvelocities(live, 1, 4);
        for (int i = 1; i <= score.staves[3]->nobj; ++i)
            if (score.staves[3]->objects[i].typ == oknote) EXPECT_EQ(score.staves[3]->objects[i].note.velocity, c.level);
    }
}

} // namespace

namespace {

using namespace sv;

// A chord's bass sounds below its root however its sign is written: typed
// "#" or "b", or the music font's sign, and in either spelling.
TEST(ChordBasses, EverySpellingOfTheBassSounds)
{
    const std::string sharp(1, char(27)), flat(1, char(29));
    const struct {
        std::string text;
        int bass;
    } cases[] = {{"C/E", 40},          {"D/F#", 42},         {"D/F" + sharp, 42}, {"Cm/Eb", 39},
                 {"Cm/E" + flat, 39},   {"Gm/Bb", 46},        {"C/B", 47},         {"A7/C#", 49},
                 {"F/Cb", 47},          {"C/H", 0},           {"C/e", 0},          {"C/Ebb", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t root = 0, bass = 0;
        std::array<int8_t, 8> intervals{};
        ASSERT_TRUE(chordsuffixtable(c.text, root, bass, intervals));
        EXPECT_EQ(bass, c.bass);
        if (c.bass) EXPECT_LT(bass, root);
    }
}

} // namespace
