#include "documents/openscore.h"
#include "layout/layouthooks.h"
#include "layout/reflowbars.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "layout/reflowsupport.h"
#include "model/compact.h"
#include "model/presets.h"
#include "model/scorequeries.h"
#include "model/selection.h"
#include "model/systems.h"
#include "model/undo.h"
#include "model/objectgroups.h"
#include "operations/texttypes.h"
#include "model/session.h"
#include "services/strings.h"
#include "../model/scorebuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <tuple>

namespace {

using namespace sv;

// The Reflow dialog as a test answers it.
struct Chooser : Treflowdialogs {
    // The scheme to take from the list; -1 answers Abort.
    std::function<int(const Treflowchoice &)> pick = [](const Treflowchoice &c) { return c.selected; };
    std::function<void()> whileshown;
    Treflowchoice seen;
    int shown = 0;
    std::vector<std::string> titles;
    std::vector<bool> marktitles;
    int choosescheme(const Tscore &, const Treflowchoice &choice, int &chosen) override
    {
        ++shown;
        seen = choice;
        if (whileshown) whileshown();
        chosen = pick(choice);
        return chosen < 0 ? mrabort : mrok;
    }
    bool choosetitlewords(const std::vector<std::string> &lines, std::vector<bool> &selected) override
    {
        titles = lines;
        selected = marktitles;
        selected.resize(lines.size(), false);
        return !marktitles.empty();
    }
};

// A scheme of another number of systems than the score has now, three
// when there is one.
int anotherscheme(const Treflowchoice &c)
{
    int other = -1;
    for (std::size_t i = 0; i < c.schemes.size(); ++i) {
        if (int(i) == c.selected) continue;
        if (c.schemes[i].find("(&3 systems)") != std::string::npos) return int(i);
        if (other < 0) other = int(i);
    }
    return other;
}

struct Note {
    int p, d, rest;
    bool operator==(const Note &o) const { return std::tie(p, d, rest) == std::tie(o.p, o.d, o.rest); }
};
struct Bar {
    std::vector<Note> notes;
    std::vector<std::pair<uint16_t, int>> where;   // (stave, object) of each note
    int system = 0;
};

class Reflowscore : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        resetundo(doc);
        score.scoreoptions.platewidth = 1000;
        score.pagesetup = Tpagesetup{8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
        installreflowdialogs(&chooser);
    }
    void TearDown() override
    {
        installreflowdialogs(nullptr);
        resetundo(doc);
        ScoreTest::TearDown();
    }

    // systems x staves, six bars of three notes each per system; the top
    // stave of each system holds the barlines and ties every bar's last
    // note to the next bar's first; the lower stave of system 1 has a
    // hairpin across its second barline.
    void build(int systems, int stavesper = 2)
    {
        int bar = 0;
        for (int sys = 0; sys < systems; ++sys) {
            for (int i = 0; i < stavesper; ++i) {
                Tstaverecord &r = addstave(i + 1 < stavesper);
                r.pagen = 1;
                r.sname = "Part " + std::to_string(i + 1);
                Tobjectrecord &c = add(r, okclef, 30, r.sy);
                c.clef.clef = i == 0 ? 0 : 1;
                add(r, okkeysig, 55, r.sy).keysig.ks = 1;
                if (sys == 0) {
                    Tobjectrecord &t = add(r, oktimesig, 80, r.sy);
                    t.timesig.top = 3;
                    t.timesig.bot = 4;
                }
                for (int b = 0; b < 6; ++b) {
                    const int x = 110 + b * 140, n = bar + b;
                    for (int k = 0; k < 3; ++k) {
                        // The first note repeats the last of the bar before: the tie's pitch.
                        const int p = k == 0 && n > 0 ? (n * 3 - 1) % 9 - 4 : (n * 3 + k) % 9 - 4;
                        addnote(r, x + 10 + k * 40, i == 0 ? p : -p, uint8_t(2 + (n + k) % 3));
                    }
                    if (i == 0) add(r, okbarline, x + 130, r.sy);
                }
                if (sys == 0 && i == 1) add(r, okhairpin, 300, r.sy + 30).hairpin.hwid = 120;
            }
            bar += 6;
        }
        // Ties at every bar boundary of the top part, across systems as 255.
        Tstaverecord *previous = nullptr;
        int last = 0;
        for (uint16_t s = 1; s <= score.stavecount; s = uint16_t(s + stavesper)) {
            Tstaverecord &r = *score.staves[s];
            for (int k = 1; k <= r.nobj; ++k) {
                if (r.objects[k].typ != oknote) continue;
                const bool firstinbar = r.objects[k - 1].typ != oknote;
                if (firstinbar && previous) {
                    const bool across = previous != &r;
                    previous->objects[last].note.t_rt = across ? tieacrosssystem : uint8_t(k);
                    r.objects[k].note.t_lf = across ? tieacrosssystem : uint8_t(last);
                }
                previous = &r;
                last = k;
            }
        }
    }

    // The bars of part i (from 0) of every system, in order.
    std::vector<Bar> bars(int part, int &barlines)
    {
        std::vector<Bar> out;
        barlines = 0;
        int system = 0;
        for (uint16_t f = 1; f <= score.stavecount; f = uint16_t(laststaveofsystem(score, f) + 1)) {
            ++system;
            std::vector<int32_t> ends;
            for (int k = 1; k <= score.staves[f]->nobj; ++k)
                if (score.staves[f]->objects[k].typ == okbarline) ends.push_back(score.staves[f]->objects[k].x);
            barlines += int(ends.size());
            const uint16_t s = uint16_t(f + part);
            std::vector<Bar> here(ends.size() + 1);
            for (int k = 1; k <= score.staves[s]->nobj; ++k) {
                const Tobjectrecord &o = score.staves[s]->objects[k];
                if (o.typ != oknote) continue;
                std::size_t b = 0;
                while (b < ends.size() && o.x > ends[b]) ++b;
                here[b].notes.push_back({o.note.p, o.note.d, o.note.rest});
                here[b].where.emplace_back(s, k);
            }
            for (std::size_t b = 0; b < here.size(); ++b) {
                if (b == ends.size() && here[b].notes.empty()) continue;
                here[b].system = system;
                out.push_back(here[b]);
            }
        }
        return out;
    }

    std::vector<std::vector<Note>> music(int part, int &barlines)
    {
        std::vector<std::vector<Note>> v;
        for (const Bar &b : bars(part, barlines)) v.push_back(b.notes);
        return v;
    }

    std::vector<Tstaverecord> snapshot()
    {
        std::vector<Tstaverecord> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(*score.staves[s]);
        return v;
    }
    // The score's own fields and objects; run-time work fields aside.
    bool same(const std::vector<Tstaverecord> &before)
    {
        if (before.size() != score.stavecount) return false;
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            const Tstaverecord &a = before[s - 1], &b = *score.staves[s];
            if (std::memcmp(&a, &b, offsetof(Tstavefields, xt2)) != 0) return false;
            for (int k = 0; k <= a.nobj; ++k)
                if (std::memcmp(&a.objects[k], &b.objects[k], sizeof(Tobjectrecord)) != 0) return false;
        }
        return true;
    }
    int count(uint16_t s, uint8_t kind)
    {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += score.staves[s]->objects[k].typ == kind;
        return n;
    }
    int32_t reflow() { return reflowscore(doc, session, 0.3, score.staves[1]->maxx); }

    Chooser chooser;
};

TEST_F(Reflowscore, KeepsTheMusicAndTheTies)
{
    build(2);
    int before = 0, beforelow = 0;
    const auto top = music(0, before), low = music(1, beforelow);
    ASSERT_EQ(top.size(), 12u);
    chooser.pick = anotherscheme;
    const int32_t c = reflow();
    ASSERT_GT(c, 0);
    EXPECT_EQ(chooser.seen.extra, "Currently there are 2 systems");
    EXPECT_NE(chooser.seen.schemes[std::size_t(c - 1)].find("systems)"), std::string::npos);
    ASSERT_NE(score.stavecount, 4) << "another number of systems was chosen";
    EXPECT_EQ(score.stavecount % 2, 0);

    int after = 0, afterlow = 0;
    EXPECT_EQ(music(0, after), top);
    EXPECT_EQ(music(1, afterlow), low);
    EXPECT_EQ(after, before);
    // The hairpin cut at the barline is one again.
    int hairpins = 0;
    for (uint16_t s = 2; s <= score.stavecount; s = uint16_t(s + 2)) hairpins += count(s, okhairpin);
    EXPECT_EQ(hairpins, 1);

    // Every bar boundary of the top part was tied: whole within a new
    // system, marked as crossing on both sides at a new break.
    int dummy = 0;
    const std::vector<Bar> b = bars(0, dummy);
    int whole = 0, crossing = 0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
        const auto [s1, k1] = b[i].where.back();
        const auto [s2, k2] = b[i + 1].where.front();
        const Tnotedata &from = score.staves[s1]->objects[k1].note, &to = score.staves[s2]->objects[k2].note;
        if (b[i].system == b[i + 1].system) {
            ++whole;
            EXPECT_EQ(from.t_rt, k2) << "bar " << i + 1;
            EXPECT_EQ(to.t_lf, k1) << "bar " << i + 1;
        } else {
            ++crossing;
            EXPECT_EQ(from.t_rt, tieacrosssystem) << "bar " << i + 1;
            EXPECT_EQ(to.t_lf, tieacrosssystem) << "bar " << i + 1;
        }
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(crossing, 0);
    // No staff runs past the target, and the work list is empty.
    for (uint32_t s = 1; s <= score.stavecount; ++s) EXPECT_LE(score.staves[s]->maxx, 1000) << s;
    EXPECT_EQ(session.selectioncount, 0);
}

TEST_F(Reflowscore, MusicAfterASystemsLastBarlineTravels)
{
    build(2);
    // An unfinished bar at the end of system 1 on both staves.
    for (uint16_t s : {1, 2}) addnote(*score.staves[s], 965, 7, 1);
    auto flat = [&](int part, int &barlines) {
        std::vector<Note> v;
        for (const auto &bar : music(part, barlines)) v.insert(v.end(), bar.begin(), bar.end());
        return v;
    };
    int before = 0, dummy = 0;
    const auto top = flat(0, before), low = flat(1, dummy);
    chooser.pick = anotherscheme;
    ASSERT_GT(reflow(), 0);
    int after = 0;
    EXPECT_EQ(flat(0, after), top);
    EXPECT_EQ(flat(1, dummy), low);
    EXPECT_EQ(after, before) << "the closing barline goes again";
}

// A later system that opens with a key and time change and a barline before
// its first note: there the barline makes no bar; amid a new system it would be an
// empty bar that the playback counts.
TEST_F(Reflowscore, ASystemsOpeningBarlineMakesNoEmptyBar)
{
    std::size_t offered = 1;
    for (std::size_t scheme = 0; scheme < offered; ++scheme) {
        SCOPED_TRACE("scheme " + std::to_string(scheme + 1));
        resetscore(doc, session);
        createstavezero(score);
        resetundo(doc);
        score.scoreoptions.platewidth = 1000;
        build(2);
        for (uint16_t s : {3, 4}) {
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                if (score.staves[s]->objects[k].typ == okkeysig) score.staves[s]->objects[k].keysig.ks = 3;
            Tobjectrecord &time = add(*score.staves[s], oktimesig, 80, score.staves[s]->sy);
            time.timesig.top = 2;
            time.timesig.bot = 4;
        }
        add(*score.staves[3], okbarline, 100, score.staves[3]->sy);
        for (uint16_t s : {3, 4}) compactstave(score, session, s, true);
        chooser.pick = [&](const Treflowchoice &c) {
            offered = c.schemes.size();
            return int(scheme);
        };
        ASSERT_GT(reflow(), 0);
        for (uint16_t f = 1; f <= score.stavecount; f = uint16_t(laststaveofsystem(score, f) + 1)) {
            const Tstaverecord &r = *score.staves[f];
            // Courtesy signs stand in a bar of their own at a system's end.
            const int32_t end = lastbarlinex(score, f);
            bool notes = false, opening = true;
            for (int k = 1; k <= r.nobj; ++k) {
                const Tobjectrecord &o = r.objects[k];
                if (o.typ == oknote) notes = true, opening = false;
                if (o.typ != okbarline) continue;
                EXPECT_TRUE(notes || opening || o.x == end) << "stave " << f << ": an empty bar ends at " << o.x;
                notes = false;
            }
        }
    }
    EXPECT_GT(offered, 1u);
}

// Staves wider than the page: the rebuilt systems must fit the page, since
// every stave is limited to it afterwards and what stood beyond went.
TEST_F(Reflowscore, StavesWiderThanThePageKeepEveryNote)
{
    auto flat = [&](int part) {
        int barlines = 0;
        std::vector<Note> v;
        for (const auto &bar : music(part, barlines)) v.insert(v.end(), bar.begin(), bar.end());
        return v;
    };
    std::size_t offered = 1;
    for (std::size_t scheme = 0; scheme < offered; ++scheme) {
        SCOPED_TRACE("scheme " + std::to_string(scheme + 1));
        resetscore(doc, session);
        createstavezero(score);
        resetundo(doc);
        build(2);
        score.scoreoptions.platewidth = 760;
        const auto top = flat(0), low = flat(1);
        chooser.pick = [&](const Treflowchoice &c) {
            offered = c.schemes.size();
            return int(scheme);
        };
        ASSERT_GT(reflow(), 0);
        EXPECT_EQ(flat(0), top);
        EXPECT_EQ(flat(1), low);
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            EXPECT_LE(score.staves[s]->maxx, 755) << s;
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                EXPECT_LE(score.staves[s]->objects[k].x, score.staves[s]->maxx) << "stave " << s << " object " << k;
        }
    }
    EXPECT_GT(offered, 2u);
}

// The key in force at every note of a one-stave part, in order.
static std::vector<int> keysatnotes(const Tscore &score)
{
    std::vector<int> keys;
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k) {
            if (r.objects[k].typ != oknote) continue;
            int key = 0, at = INT32_MIN;
            for (int j = 1; j <= r.nobj; ++j)
                if (r.objects[j].typ == okkeysig && r.objects[j].x < r.objects[k].x && r.objects[j].x >= at) {
                    key = r.objects[j].keysig.ks;
                    at = r.objects[j].x;
                }
            keys.push_back(key);
        }
    }
    return keys;
}

// The key signatures of part i (from 0), each with the bar it opens or
// stands in and whether music of its system comes before it.
struct Placedkey {
    int bar, ks;
    bool midsystem;
};
static std::vector<Placedkey> placedkeys(const Tscore &score, int part)
{
    std::vector<Placedkey> keys;
    int bar = 1;
    for (uint16_t f = 1; f <= score.stavecount; f = uint16_t(laststaveofsystem(score, f) + 1)) {
        std::vector<int32_t> ends;
        for (int k = 1; k <= score.staves[f]->nobj; ++k)
            if (score.staves[f]->objects[k].typ == okbarline) ends.push_back(score.staves[f]->objects[k].x);
        const Tstaverecord &r = *score.staves[f + part];
        bool music = false;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            music = music || o.typ == oknote;
            if (o.typ != okkeysig) continue;
            int b = 0;
            while (b < int(ends.size()) && o.x > ends[std::size_t(b)]) ++b;
            keys.push_back({bar + b, o.keysig.ks, music});
        }
        bar += int(ends.size());
    }
    return keys;
}

// A key signature the user placed to restate the key (bar 13, right after
// its system's own) goes with its bar wherever the bar lands, on both
// staves, as the real change of bar 15 does.
TEST_F(Reflowscore, AKeyRestatedByTheUserTravelsWithItsBar)
{
    std::size_t offered = 1;
    int landedinside = 0;
    for (std::size_t scheme = 0; scheme < offered; ++scheme) {
        SCOPED_TRACE("scheme " + std::to_string(scheme + 1));
        resetscore(doc, session);
        resetundo(doc);
        ASSERT_TRUE(readscorefile(doc, session, std::string(SV_FIXTURES) + "/hymn-key-restated-after-a-systems-own-plain.svq",
                                  false)
                        .ok);
        ASSERT_EQ(score.stavecount, 8);
        chooser.pick = [&](const Treflowchoice &c) {
            offered = c.schemes.size();
            return int(scheme);
        };
        ASSERT_GT(reflowscore(doc, session, score.stavescale, score.staves[1]->maxx), 0);
        for (int part = 0; part < 2; ++part) {
            SCOPED_TRACE("part " + std::to_string(part + 1));
            const std::vector<Placedkey> keys = placedkeys(score, part);
            for (const auto [bar, ks] : {std::pair{13, -1}, std::pair{15, -2}}) {
                const int wanted = bar;
                const auto at = std::find_if(keys.begin(), keys.end(), [wanted](const Placedkey &k) { return k.bar == wanted; });
                ASSERT_NE(at, keys.end()) << "no key signature in bar " << bar;
                EXPECT_EQ(at->ks, ks) << "bar " << bar;
                if (bar == 13 && part == 0) landedinside += at->midsystem;
            }
        }
    }
    EXPECT_GT(offered, 2u);
    EXPECT_GT(landedinside, 0) << "some scheme puts bar 13 inside a system";
}

// A key change standing after a system's last barline is as wide as its
// sharps: the bar that follows it in a new system must not run into it. Near
// the stave's end it is drawn past it, and still goes with its bar.
TEST_F(Reflowscore, AKeyChangeAtASystemEndStaysBeforeItsMusic)
{
    std::size_t offered = 1;
    for (const int16_t keyx : {955, 990})
    for (std::size_t scheme = 0; scheme < offered; ++scheme) {
        SCOPED_TRACE("scheme " + std::to_string(scheme + 1) + ", key at " + std::to_string(keyx));
        resetscore(doc, session);
        createstavezero(score);
        resetundo(doc);
        score.scoreoptions.platewidth = 1000;
        build(3, 1);
        Tstaverecord &r = *score.staves[1];
        add(r, okkeysig, keyx, r.sy).keysig.ks = 7;
        for (uint16_t s : {2, 3})
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                if (score.staves[s]->objects[k].typ == okkeysig) score.staves[s]->objects[k].keysig.ks = 7;
        const std::vector<int> before = keysatnotes(score);
        chooser.pick = [&](const Treflowchoice &c) {
            offered = c.schemes.size();
            return int(scheme);
        };
        ASSERT_GT(reflow(), 0);
        EXPECT_EQ(keysatnotes(score), before);
    }
    EXPECT_GT(offered, 2u);
}

TEST_F(Reflowscore, AbortTakesThePreparationBack)
{
    for (bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "undo journal" : "no journal");
        resetscore(doc, session);
        createstavezero(score);
        resetundo(doc);
        if (journal) {
            doc.journal.levels = 10;
            undoopen(doc.journal);
        }
        build(2);
        const auto before = snapshot();
        int cut = 0;
        chooser.whileshown = [&] { cut = count(2, okhairpin); };
        chooser.pick = [](const Treflowchoice &) { return -1; };
        EXPECT_EQ(reflow(), -1);
        EXPECT_EQ(cut, 2) << "the hairpin was cut before the dialog";
        EXPECT_TRUE(same(before));
        chooser.whileshown = nullptr;
    }
}

TEST_F(Reflowscore, RefusalsAndDeclinesLeaveTheScore)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        int message;
        bool dialog;      // shown before the question
        bool schemeback;  // the chosen scheme's number comes back
    };
    const Case cases[] = {
        {"systems of differing sizes", [this] {
             score.staves[6]->join = true;
             addstave();
         }, 2005, false, false},
        {"object near the wrong stave",
         [&] {
             Tobjectrecord &o = score.staves[1]->objects[6];
             o.y = score.staves[2]->sy - 10;
         },
         2013, false, false},
        {"ragged left edges",
         [&] {
             score.staves[3]->minx = -50;
             score.staves[6]->objects[5].gaset |= gaimmobile;
         },
         2002, false, false},
        {"the same number of systems", [] {}, 2003, true, true},
        {"immobile text below the top stave",
         [&] {
             Tobjectrecord &t = add(*score.staves[3], okfulltext, 400, 330);
             t.ftext.fatt |= taimmobile;
             t.ftext.fstr = "Allegro";
         }, 856, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        createstavezero(score);
        build(3);
        c.setup();
        links.messages.clear();
        links.answers = {mrno};
        chooser.shown = 0;
        if (c.message == 2003)
            chooser.pick = [](const Treflowchoice &x) { return x.selected; };
        else
            chooser.pick = anotherscheme;
        const auto before = snapshot();
        const int32_t result = reflow();
        if (c.schemeback)
            EXPECT_GT(result, 0);
        else
            EXPECT_EQ(result, -1);
        EXPECT_EQ(chooser.shown, c.dialog ? 1 : 0);
        ASSERT_FALSE(links.messages.empty());
        std::string text = loadstr(c.message);
        text = text.substr(0, text.find('%'));
        EXPECT_EQ(links.messages.back().text.substr(0, text.size()), text);
        EXPECT_TRUE(same(before));
    }
}

// A break the user put after the first system of voice and piano stays
// after the bar it followed: on one new system only, the one holding that
// bar, not on every system the first one's staves were copied into.
TEST_F(Reflowscore, ABreakStaysAfterTheBarItFollowed)
{
    for (const bool page : {true, false}) {
        SCOPED_TRACE(page ? "page break" : "end of section");
        resetscore(doc, session);
        resetundo(doc);
        ASSERT_TRUE(
            readscorefile(doc, session, std::string(SV_FIXTURES) + "/voice-and-piano-key-change-plain.svq", false).ok);
        ASSERT_EQ(score.stavecount, 6);
        auto flag = [page](Tstaverecord &r) -> bool & { return page ? r.pagebreak : r.endsec; };
        flag(*score.staves[3]) = true;
        int before = 0;
        bars(0, before);
        ASSERT_EQ(before, 8);
        chooser.pick = anotherscheme;
        ASSERT_GT(reflowscore(doc, session, score.stavescale, score.staves[1]->maxx), 0);
        ASSERT_EQ(score.stavecount, 9) << "three systems";
        std::vector<uint16_t> flagged;
        int barlines = 0, flaggedafter = 0;
        for (uint16_t f = 1; f <= score.stavecount; f = uint16_t(laststaveofsystem(score, f) + 1)) {
            const uint16_t l = laststaveofsystem(score, f);
            for (int k = 1; k <= score.staves[f]->nobj; ++k) barlines += score.staves[f]->objects[k].typ == okbarline;
            for (uint16_t s = f; s <= l; ++s)
                if (flag(*score.staves[s])) {
                    flagged.push_back(s);
                    flaggedafter = barlines;
                    EXPECT_EQ(s, l) << "on the system's last stave";
                }
        }
        ASSERT_EQ(flagged.size(), 1u);
        // Bar 4 closed the old first system: the system holding it has its
        // last barline at bar 4 or later, the one before it earlier.
        EXPECT_GE(flaggedafter, 4);
        const uint16_t first = firststaveofsystem(score, flagged[0]);
        int earlier = 0;
        for (uint16_t f = 1; f < first; f = uint16_t(laststaveofsystem(score, f) + 1))
            for (int k = 1; k <= score.staves[f]->nobj; ++k) earlier += score.staves[f]->objects[k].typ == okbarline;
        EXPECT_LT(earlier, 4);
        if (page) EXPECT_EQ(score.scorepagecount, 2);
    }
}

// Immobile texts under the voice's piano, in both systems: the reflow asks
// first, and then moves the bars past them; the texts stay on their staves.
TEST_F(Reflowscore, ImmobileTextsStayOnTheirStaves)
{
    ASSERT_TRUE(
        readscorefile(doc, session, std::string(SV_FIXTURES) + "/voice-and-piano-key-change-plain.svq", false).ok);
    ASSERT_EQ(score.stavecount, 6);
    const std::vector<std::pair<uint16_t, std::string>> placed = {{2, "dolce"}, {5, "rit."}};
    for (const auto &[s, words] : placed) {
        Tobjectrecord &o = add(*score.staves[s], okfulltext, 300, score.staves[s]->sy + 50);
        o.ftext.fstr = words;
        o.ftext.fatt |= taimmobile;
        o.gaset |= gaimmobile;
    }
    std::vector<int32_t> below;
    for (const auto &[s, words] : placed) below.push_back(score.staves[s]->objects[score.staves[s]->nobj].y - score.staves[s]->sy);
    links.messages.clear();
    chooser.pick = anotherscheme;
    ASSERT_GT(reflowscore(doc, session, score.stavescale, score.staves[1]->maxx), 0);
    ASSERT_EQ(score.stavecount, 9);
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages[0].text.substr(0, 31), "There is Immobile text on stave");
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto &[s, words] = placed[i];
        SCOPED_TRACE(words);
        int found = 0;
        for (uint16_t t = 1; t <= score.stavecount; ++t)
            for (int k = 1; k <= score.staves[t]->nobj; ++k) {
                const Tobjectrecord &o = score.staves[t]->objects[k];
                if (o.typ != okfulltext || std::string(o.ftext.fstr) != words) continue;
                ++found;
                EXPECT_EQ(t, s) << "on the stave it stood on";
                EXPECT_EQ(o.x, 300);
                EXPECT_EQ(o.y - score.staves[t]->sy, below[i]);
            }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(Reflowscore, OneSystemSpreadIntoSeveralForANarrowerPage)
{
    build(1);
    // What stays put on the last stave of the only system stays in the first.
    Tobjectrecord &note = add(*score.staves[2], okfulltext, 500, score.staves[2]->sy + 60);
    note.ftext.fstr = "for piano";
    note.gaset |= gaimmobile;
    int before = 0;
    const auto top = music(0, before);
    chooser.pick = anotherscheme;
    ASSERT_GT(reflowscore(doc, session, 0.3, 450), 0);
    auto immobile = [&](uint16_t s) {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += (score.staves[s]->objects[k].gaset & gaimmobile) != 0;
        return n;
    };
    EXPECT_EQ(immobile(2), 1);
    EXPECT_EQ(immobile(score.stavecount), 0);
    int after = 0;
    EXPECT_EQ(music(0, after), top);
    EXPECT_GT(score.stavecount, 2);
    // Spread evenly: no system of six bars holds fewer than two.
    std::vector<int> perSystem;
    int dummy = 0;
    for (const Bar &b : bars(0, dummy)) {
        if (perSystem.size() < std::size_t(b.system)) perSystem.push_back(0);
        ++perSystem.back();
    }
    for (int n : perSystem) EXPECT_GE(n, 2);
}

// A window asked to draw its page before the new systems are paginated
// draws every rebuilt stave at once, all on page 1.
TEST_F(Reflowscore, ThePageIsDrawnOnlyOnceTheSystemsStandOnTheirPages)
{
    struct Pagesdrawn : Tlayouthooks {
        const Tscore *score = nullptr;
        std::vector<std::vector<uint16_t>> seen;
        void redrawshownpage() override
        {
            std::vector<uint16_t> pages;
            for (uint32_t s = 1; s <= score->stavecount; ++s) pages.push_back(score->staves[s]->pagen);
            seen.push_back(pages);
        }
    } window;
    window.score = &score;
    build(30);
    installlayouthooks(&window);
    chooser.pick = anotherscheme;
    const int32_t chosen = reflow();
    installlayouthooks(nullptr);
    ASSERT_GT(chosen, 0);
    ASSERT_GT(score.scorepagecount, 1);
    std::vector<uint16_t> laidout;
    for (uint32_t s = 1; s <= score.stavecount; ++s) laidout.push_back(score.staves[s]->pagen);
    ASSERT_FALSE(window.seen.empty()) << "the reflowed page is drawn";
    for (const auto &pages : window.seen) EXPECT_EQ(pages, laidout);
}

TEST_F(Reflowscore, WithoutADialogNothingChanges)
{
    build(2);
    installreflowdialogs(nullptr);
    const auto before = snapshot();
    EXPECT_EQ(reflow(), -1);
    EXPECT_TRUE(same(before));
}

TEST_F(Reflowscore, TitleWordsMarkedImmobile)
{
    Tstaverecord &r = addstave();
    const int k1 = r.nobj + 1;
    add(r, oktext, 200, 40).ttyp = 2;
    r.objects[k1].text.text = "Minuet";
    add(r, oktext, 600, 40).ttyp = 3;
    r.objects[k1 + 1].text.text = "Anon.";
    add(r, oktext, 300, 140).ttyp = 1;   // lyrics are not offered
    chooser.marktitles = {false, true};
    EXPECT_EQ(askimmobiletexts(score, session, 1), 1);
    EXPECT_EQ(chooser.titles, (std::vector<std::string>{"Minuet", "Anon."}));
    EXPECT_FALSE(r.objects[k1].text.tatt & taimmobile);
    EXPECT_TRUE(r.objects[k1 + 1].text.tatt & taimmobile);
    EXPECT_EQ(session.selectioncount, 2);
    // Marked texts are not offered again; a closed report marks nothing.
    chooser.marktitles.clear();
    EXPECT_EQ(askimmobiletexts(score, session, 1), 0);
    EXPECT_EQ(chooser.titles, std::vector<std::string>{"Minuet"});
    EXPECT_FALSE(r.objects[k1].text.tatt & taimmobile);
}

// Voice and piano with the voice resting for two bars: every bar of the
// piano keeps its barlines, the voice's empty bars included.
TEST_F(Reflowscore, BarsEmptyOnTheTopStaveStayBars)
{
    build(2);
    Tstaverecord &top = *score.staves[1];
    // The voice's second and third bars emptied, its ties let go.
    for (int k = 1; k <= top.nobj; ++k) {
        Tobjectrecord &o = top.objects[k];
        if (o.typ != oknote) continue;
        o.note.t_lf = o.note.t_rt = 0;
        if (o.x > 250 && o.x < 530) initobjectrecord(o);
    }
    compactstave(score, session, 1, false);
    int before = 0, after = 0;
    const auto low = music(1, before), voice = music(0, before);
    ASSERT_TRUE(voice[1].empty() && voice[2].empty());
    chooser.pick = anotherscheme;
    ASSERT_GT(reflow(), 0);
    EXPECT_EQ(music(1, after), low);
    EXPECT_EQ(music(0, after), voice);
    EXPECT_EQ(after, before);
}

// A bar weighing more than 127 objects (its notes and 126 marks) is
// reflowed with the rest, not refused.
TEST_F(Reflowscore, AHeavyBarIsReflowed)
{
    build(2);
    Tstaverecord &top = *score.staves[1];
    for (int x = 811; x < 940; ++x)
        if (x != 820 && x != 860 && x != 900) add(top, oksymbol, x, top.sy - 30 - x % 2 * 10).sy = 100;
    compactstave(score, session, 1, false);
    ASSERT_EQ(count(1, oksymbol), 126);
    int before = 0, after = 0;
    const auto voice = music(0, before), piano = music(1, before);
    chooser.pick = anotherscheme;
    ASSERT_GT(reflow(), 0);
    EXPECT_EQ(music(0, after), voice);
    EXPECT_EQ(music(1, after), piano);
    int marks = 0;
    for (uint16_t s = 1; s <= score.stavecount; s = uint16_t(s + 2)) marks += count(s, oksymbol);
    EXPECT_EQ(marks, 126);
}

// A title typed with the text tool is a full text: it is offered, and once
// marked it keeps its place while the bars move under it.
TEST_F(Reflowscore, ATypedTitleIsOfferedAndStaysWhereItIs)
{
    build(2);
    installtexttypeguessing();   // as the program has it
    score.scorefonts[1] = Tscorefont{true, "Times New Roman", 24, 0, 0, 0};
    Tstaverecord &r = *score.staves[1];
    const int32_t x = (r.maxx - r.minx) / 2 - 40;
    Tobjectrecord &title = add(r, okfulltext, x, r.sy - 60);
    title.ftext.fstr = "Winter Song";
    title.ftext.ffnt = 1;
    compactstave(score, session, 1, false);
    chooser.marktitles = {true};
    chooser.pick = anotherscheme;
    ASSERT_GT(reflow(), 0);
    EXPECT_EQ(chooser.titles, std::vector<std::string>{"Winter Song"});
    int found = 0;
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[s]->objects[k];
            if (o.typ != okfulltext || o.ftext.fstr.view() != "Winter Song") continue;
            ++found;
            EXPECT_EQ(s, 1u);
            EXPECT_EQ(o.x, x);
            EXPECT_TRUE(o.ftext.fatt & taimmobile);
        }
    EXPECT_EQ(found, 1);
    installtexttypeguesser(nullptr);
    installtexttypeguess(nullptr);
}

} // namespace

namespace {

TEST_F(Reflowscore, ATimeSignatureAfterTheOpeningBarlineStays)
{
    build(2, 1);
    // The first system opens with a start-repeat barline before its time signature.
    Tstaverecord &r = *score.staves[1];
    // Clef, key, then the barline in the time signature's place, the time
    // signature after it.
    Tobjectrecord moved = r.objects[3];
    ASSERT_EQ(moved.typ, oktimesig);
    moved.x = 95;
    initobjectkind(r.objects[3], okbarline);
    r.objects[3].x = 80;
    r.objects[3].y = r.sy;
    r.objects[3].barline.btyp = 2;
    for (int k = r.nobj; k >= 4; --k) r.objects[k + 1] = r.objects[k];
    r.objects[4] = moved;
    ++r.nobj;
    for (int k = 1; k <= r.nobj; ++k) {
        Tnotedata &n = r.objects[k].note;
        if (r.objects[k].typ != oknote) continue;
        if (n.t_rt && n.t_rt != tieacrosssystem) ++n.t_rt;
        if (n.t_lf && n.t_lf != tieacrosssystem) ++n.t_lf;
    }
    ASSERT_GT(reflow(), 0);
    int times = 0;
    for (uint32_t s = 1; s <= score.stavecount; ++s) times += count(uint16_t(s), oktimesig);
    EXPECT_EQ(times, 1);
    const Tobjectrecord *time = nullptr;
    for (int k = 1; k <= score.staves[1]->nobj && !time; ++k)
        if (score.staves[1]->objects[k].typ == oktimesig) time = &score.staves[1]->objects[k];
    ASSERT_TRUE(time);
    EXPECT_EQ(time->timesig.top, 3);
    EXPECT_EQ(time->timesig.bot, 4);
}

} // namespace

// Voice and piano with a crescendo across every barline under the voice:
// whichever scheme is chosen, a hairpin whose barline becomes a system
// break is cut there, its tail opening the next system; none runs on past
// the last barline of its system.
TEST_F(Reflowscore, AHairpinAtANewSystemBreakIsCutThere)
{
    int tails = 0;
    for (int k = 0;; ++k) {
        SCOPED_TRACE("scheme " + std::to_string(k + 1));
        resetscore(doc, session);
        createstavezero(score);
        score.scoreoptions.platewidth = 1000;
        score.pagesetup = Tpagesetup{8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
        build(2);
        for (uint16_t s = 2; s <= score.stavecount; s = uint16_t(s + 2))
            for (int b = 0; b < 5; ++b) add(*score.staves[s], okhairpin, 200 + b * 140, score.staves[s]->sy + 40).hairpin.hwid = 80;
        bool offered = true;
        chooser.pick = [k, &offered](const Treflowchoice &c) {
            offered = k < int(c.schemes.size());
            return offered ? k : -1;
        };
        const int32_t chosen = reflow();
        if (!offered) break;
        ASSERT_EQ(chosen, k + 1);
        for (uint16_t f = 1; f <= score.stavecount; f = uint16_t(laststaveofsystem(score, f) + 1)) {
            const Tstaverecord &head = *score.staves[f];
            int32_t first = INT32_MAX, last = 0;
            for (int i = 1; i <= head.nobj; ++i)
                if (head.objects[i].typ == okbarline) {
                    first = std::min<int32_t>(first, head.objects[i].x);
                    last = std::max<int32_t>(last, head.objects[i].x);
                }
            for (uint16_t s = f; s <= laststaveofsystem(score, f); ++s)
                for (int i = 1; i <= score.staves[s]->nobj; ++i) {
                    const Tobjectrecord &o = score.staves[s]->objects[i];
                    if (o.typ != okhairpin) continue;
                    EXPECT_LE(o.x + o.hairpin.hwid, last + 1) << "stave " << s << " x " << o.x;
                    tails += f > 1 && o.x < first;
                }
        }
    }
    EXPECT_GT(tails, 0) << "some scheme broke a system under a hairpin";
}
