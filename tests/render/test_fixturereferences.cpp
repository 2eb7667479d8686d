// Every fixture score and the example, opened as the program opens them:
// the saved text, the drawn pages, and the saved text after a neaten and
// after a reflow, each reduced to a hash and compared with the committed
// list. Speed work must leave all of them as they were; the list changes
// only on purpose: SV_REGENERATE_REFERENCE=1 rewrites it.
#include "../support/scoretest.h"
#include "../tools/pagesketch.h"
#include "../support/stavebytes.h"
#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "layout/drawprep.h"
#include "layout/neaten.h"
#include "layout/notegeometry.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "model/extents.h"
#include "model/presets.h"
#include "model/systems.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "render/inkspan.h"
#include "render/objectdraw.h"
#include "services/programstate.h"
#include "model/session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Holds one line for each result: key, tab, value. The path leads into the source tree, so a
// rewrite changes the committed list itself.
const char *const referencefile = SV_SOURCE_DIR "/tests/render/reference/fixtures.txt";

// Hashes by xor and multiply, one byte at a time, with the product wrapping at 64 bits. Passing an
// earlier result as h continues that hash, so two blocks hashed in turn give the same value as
// both joined together. A size of 0 returns h unchanged without touching data, which may then be
// null.
uint64_t fnv(const void *data, size_t size, uint64_t h = 1469598103934665603ull)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::string hex(uint64_t h)
{
    // Sixteen digits and the closing zero. Padding with zeros keeps the width the same for small
    // hashes, and the cast makes the argument fit the format whatever type uint64_t stands for.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The reflow takes its first scheme; questions take their defaults.
struct Answers : sv::Treflowdialogs, sv::Tuihooks {
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        ticked = false;
        return sv::defaultbuttonresult(request.buttons);
    }
    // Returns true and leaves the text alone, so the caller goes on with whatever it had put
    // there.
    bool inputbox(const std::string &, const std::string &, std::string &) override { return true; }
    int choosescheme(const sv::Tscore &, const sv::Treflowchoice &, int &chosen) override
    {
        chosen = 0;
        return 1;
    }
};

class FixtureReferences : public svtest::Scoretest {
protected:
    Answers answers;
    // Results by key, such as "minuet.svq page 1". The map is sorted, so a rewritten list keeps
    // its order and a comparison of two lists shows only what really changed.
    std::map<std::string, std::string> got;

    void SetUp() override
    {
        sv::initpresets();
        sv::installuihooks(&answers);
        sv::installreflowdialogs(&answers);
    }
    void TearDown() override
    {
        // Both sets of hooks point at answers, a member of this fixture, so they are removed
        // before it is destroyed.
        sv::installreflowdialogs(nullptr);
        sv::installuihooks(nullptr);
        sv::resetdrawstate();
        sv::resetprogramstate();
        session.editmode = session.previouseditmode = sv::emnothing;
        sv::resetscore(doc, session);
    }

    // From the score section on: the header holds the date, the machine
    // and the file's name.
    std::string savedtext()
    {
        const std::string text = sv::writepreparedscoretext(score, "fixture.svq", sv::Tsavescope::whole(score));
        // If the word is not found the whole text is hashed. The file name passed to the writer is
        // fixed, so the real name does not enter the result either way.
        const size_t at = text.find("SCORE");
        const std::string s = at == std::string::npos ? text : text.substr(at);
        // The length stands beside the hash so that a failure also tells whether the text grew,
        // shrank or kept its size.
        return hex(fnv(s.data(), s.size())) + " " + std::to_string(s.size());
    }
    // Draws one page off screen and reduces its pixels to a hash. Resetting the draw state first
    // keeps the result from depending on pages drawn earlier in the run.
    std::string page(int n)
    {
        const QSize size = svtool::pageimagesize(score);
        sv::resetdrawstate();
        sv::Bitmap image(size.width(), size.height());
        sv::Bitmap bitmap(1, 1, true);
        sv::setrendertargets(&image.canvas(), &bitmap.canvas(), nullptr);
        sv::layoutpage(score, n);
        const sv::Tpagelayout laid = sv::layoutpage(score, session, n);
        sv::drawpageobjects(laid.score(), session, n);
        sv::setrendertargets(nullptr, nullptr, nullptr);
        const QImage &picture = image.image();
        // Hashing nothing yields the start value. The rows are then chained one by one, four bytes
        // to a pixel, so that only pixels count and not any padding a scan line may have at its
        // end.
        uint64_t h = fnv(nullptr, 0);
        for (int y = 0; y < picture.height(); ++y) h = fnv(picture.constScanLine(y), size_t(picture.width()) * 4, h);
        return hex(h);
    }
    // Stores the results for one file in a fixed order: as opened, its pages, after neatening,
    // after reflow. Neatening changes the score in memory, so the file is opened again before the
    // reflow, which thereby starts from the file's own spacing.
    void record(const std::string &name)
    {
        const std::string path = name == "minuet.svq" ? SV_SOURCE_DIR "/examples/minuet.svq" : SV_FIXTURES "/" + name;
        if (!svtool::openscore(doc, session, path)) {
            // A refusal is a result too: a file that begins to open, or stops opening, differs
            // from the list.
            got[name + " open"] = "refused";
            return;
        }
        got[name + " open"] = savedtext();
        // Twelve pages at most are drawn for a file, so a score of 30 pages is compared on pages 1
        // to 12.
        const int pages = std::min(svtool::lastpage(score), 12);
        for (int p = 1; p <= pages && score.stavecount > 0; ++p) got[name + " page " + std::to_string(p)] = page(p);
        // Goes from system to system: if staves 1 and 2 form the first, the next s is 3. The
        // counter is wider than a stave number so that it can pass the end: after a last stave of
        // 65535 it becomes 65536 and the loop stops, where 16 bits would return to 0.
        for (uint32_t s = 1; s <= score.stavecount; s = uint32_t(sv::laststaveofsystem(score, uint16_t(s))) + 1)
            sv::respacesystem(score, session, uint16_t(s), score.scoreoptions.proximity, 0);
        got[name + " neaten"] = savedtext();
        // A score without staves gets no reflow entry, because the width for the reflow is read
        // from stave 1.
        if (!svtool::openscore(doc, session, path) || score.stavecount < 1) return;
        // The reflow is asked for the stave scale the score already has and the right end of its
        // first stave. A negative result is recorded as a refusal.
        const int32_t scheme =
            sv::reflowscore(doc, session, score.stavescale, score.staves[1]->maxx);
        got[name + " reflow"] = scheme < 0 ? "refused" : savedtext();
    }

    // Systems of a treble and a bass stave with chords, ties and a hairpin,
    // drawn and reflowed: more music than the fixtures hold.
    void recordbuiltscore()
    {
        sv::resetscore(doc, session);
        sv::initscoreoptions(score.scoreoptions);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, false, 0};
        sv::setstavescale(score, 0.3);
        score.scoreoptions.platewidth = 800;
        score.scoreoptions.lsg = 30;
        sv::createstavezero(score);
        int y = 60;
        for (int sys = 0; sys < 24; ++sys)
            for (int i = 0; i < 2; ++i) {
                sv::Tstaverecord &r = *sv::appendstave(score);
                r.sy = y;
                // The second stave of a pair lies 80 below the first and the next pair 110 below
                // that, so pairs repeat every 190: the first at 60 and 140, the next at 250 and
                // 330.
                y += i == 0 ? 80 : 110;
                r.lines = 5;
                r.minx = 20;
                r.maxx = 780;
                // Seven systems go to a page: systems 0 to 6 on page 1, 7 to 13 on page 2, 14 to
                // 20 on page 3 and the last three on page 4.
                r.pagen = uint16_t(1 + sys / 7);
                r.join = i == 0;
                // Appends an object and returns it for its own fields to be filled in. Objects
                // count from 1, so nobj is raised first and afterwards equals the number of the
                // new object, which the tie code below uses. initobjectkind comes before the
                // position is set, so it cannot undo it.
                auto add = [&r](uint8_t kind, int x, int oy) -> sv::Tobjectrecord & {
                    sv::Tobjectrecord &o = r.objects[++r.nobj];
                    sv::initobjectkind(o, kind);
                    o.x = int16_t(x);
                    o.y = oy;
                    return o;
                };
                add(sv::okclef, 40, r.sy).clef.clef = uint8_t(i);
                // Runs through -2 to 2 and starts again: system 0 has -2, system 4 has 2, system 5
                // has -2.
                add(sv::okkeysig, 70, r.sy).keysig.ks = int8_t(sys % 5 - 2);
                if (sys == 0) {
                    sv::Tobjectrecord &t = add(sv::oktimesig, 95, r.sy);
                    t.timesig.top = 4;
                    t.timesig.bot = 4;
                }
                int tiefrom = 0;
                for (int b = 0; b < 6; ++b) {
                    // The six bars begin at 120, 230 and so on to 670. Notes stand 8, 32, 56 and
                    // 80 into a bar and the barline 106 into it, so the last barline falls at 776,
                    // inside the stave's right end of 780.
                    const int x = 120 + b * 110;
                    for (int k = 0; k < 4; ++k) {
                        // The remainder keeps p within -4..4. The first place of bar 2 is a
                        // special case: it takes the same p as the last place of bar 1, where b *
                        // 3 + k * 2 is also 9, because a tie joins these two places. In system 0
                        // both give -4; the general formula would give 2 for the second.
                        const int p = b == 2 && k == 0 ? (sys + 9) % 9 - 4 : (sys + b * 3 + k * 2) % 9 - 4;
                        // A place gets three notes when sys + b + k divides by 3, otherwise one.
                        // That is 8 chords and 16 single notes, 40 notes on each stave.
                        const int voices = (sys + b + k) % 3 == 0 ? 3 : 1;
                        for (int v = 0; v < voices; ++v) {
                            // The three notes of a chord stand at p, p + 2 and p + 3, since the
                            // last term takes one off the third. Each step is 4 units upwards:
                            // with p at -4 the chord lies at r.sy + 16, + 8 and + 4.
                            sv::Tobjectrecord &n = add(sv::oknote, x + 8 + k * 24, r.sy - 4 * (p + 2 * v - (v == 2)));
                            n.note.p = int8_t(p + 2 * v - (v == 2));
                            n.note.d = uint8_t(3 + (b % 2));
                            n.note.s = uint8_t(v == 2 ? 1 : 0);
                            n.note.dots = uint8_t(k == 1 && b == 4);
                            n.note.naccid = int8_t(sv::naccidnone);
                        }
                        // Keeps the number of the note added last at the end of bar 1, on upper
                        // staves only; it becomes the left end of the tie.
                        if (i == 0 && b == 1 && k == 3) tiefrom = r.nobj;
                        if (i == 0 && b == 2 && k == 0) {
                            // A tie is stored at both ends, each naming the other's object number.
                            // The numbers fit in 8 bits because a stave here holds 49 objects at
                            // most.
                            r.objects[r.nobj].note.t_lf = uint8_t(tiefrom);
                            r.objects[tiefrom].note.t_rt = uint8_t(r.nobj);
                        }
                    }
                    if (i == 0) add(sv::okbarline, x + 106, r.sy);
                }
                if (i == 1) add(sv::okhairpin, 250, r.sy + 40).hairpin.hwid = 140;
            }
        // Runs once the objects and tie links are all in place, and before the first save and
        // drawing, so the recorded results come from updated staves.
        for (uint16_t s = 1; s <= score.stavecount; ++s) sv::updatestave(score, session, s);
        got["built open"] = savedtext();
        for (int p = 1; p <= 2; ++p) got["built page " + std::to_string(p)] = page(p);
        const int32_t scheme =
            sv::reflowscore(doc, session, score.stavescale, score.staves[1]->maxx);
        got["built reflow"] = scheme < 0 ? "refused" : savedtext();
        for (int p = 1; p <= 2; ++p) got["built reflow page " + std::to_string(p)] = page(p);
    }
};

TEST_F(FixtureReferences, SavedTextPagesNeatenAndReflowAreAsBefore)
{
    // The built score's keys begin with "built", which keeps them apart from the keys that begin
    // with a file name.
    recordbuiltscore();
    QStringList names = QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("*.svq")}, QDir::Files, QDir::Name);
    names << QStringLiteral("minuet.svq");
    for (const QString &name : names) record(name.toStdString());
    // A file that opens and holds music gives at least four results and a refused one only a
    // single result. This check stands before the rewriting below, so a run in which most files
    // were refused does not replace the list: ten names need thirty results.
    ASSERT_GE(got.size(), size_t(names.size()) * 3);

    // Only the presence of the variable counts, not its value.
    if (std::getenv("SV_REGENERATE_REFERENCE")) {
        std::ofstream out(referencefile, std::ios::trunc);
        for (const auto &[key, value] : got) out << key << "\t" << value << "\n";
        ASSERT_TRUE(out.good());
        // Skipping also leaves the test here, so the new list is not compared with the results it
        // was just written from.
        GTEST_SKIP() << "references rewritten: " << referencefile;
    }
    std::map<std::string, std::string> want;
    std::ifstream in(referencefile);
    ASSERT_TRUE(in.good()) << "missing " << referencefile;
    for (std::string line; std::getline(in, line);) {
        // The key ends at the first tab; a line without one is ignored.
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) want[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // The two loops look both ways: the first reports results that changed or are gone, the second
    // results the list does not know yet. A new fixture therefore fails until the list is
    // rewritten.
    for (const auto &[key, value] : want) {
        const auto it = got.find(key);
        if (it == got.end()) ADD_FAILURE() << key << ": not produced any more";
        else EXPECT_EQ(it->second, value) << key;
    }
    for (const auto &[key, value] : got)
        EXPECT_TRUE(want.count(key)) << key << ": not in " << referencefile;
}

// The columns the ink of some objects reaches, measured the plain way: drawn
// alone on a whole white page of their stave's size, every pixel looked at.
std::vector<bool> inkedcolumns(sv::Tscore &score, const sv::Tsession &session, uint16_t s,
                               const std::function<bool(int k)> &wanted)
{
    std::vector<bool> inked;
    sv::Tstaverecord &r = *score.staves[s];
    const int last = sv::lastobject(r);
    int32_t hi = INT32_MIN;
    bool any = false;
    for (int k = 1; k <= last; ++k)
        if (wanted(k)) {
            hi = std::max<int32_t>(hi, r.objects[k].x);
            any = true;
        }
    // With no object wanted the result is empty and not a row of false, and spanof makes an empty
    // span of it.
    if (!any) return inked;
    // The notes are altered in the score itself for the measurement, so the whole record is copied
    // first and assigned back before returning. It goes back into the same record, which keeps the
    // caller's references to it valid.
    const sv::Tstaverecord kept = r;
    for (int k = 1; k <= last; ++k) {
        sv::Tobjectrecord &o = r.objects[k];
        if (o.typ != sv::oknote) continue;
        // Clears what the record stores about beams, so that a note is laid out and drawn by
        // itself, as layoutunbeamed below expects, and brings in no ink from notes that are not
        // wanted.
        o.note.b_lf = o.note.b_rt = 0;
        o.note.b_bup = o.note.b_bdn = o.note.boup = o.note.bodn = false;
    }
    // The targets in use are remembered and put back after the drawing, since scratch is local to
    // this function.
    sv::Canvas *page = nullptr, *print = nullptr, *dib = nullptr;
    sv::rendertargets(page, print, dib);
    // Leaves 200 columns beyond the stave's end or the rightmost wanted object, whichever is
    // further: a stave ending at 780 gives a width of 980. The clamp keeps the bitmap at least one
    // pixel wide and within 32000.
    const int width = std::clamp<int32_t>(std::max<int32_t>(hi, r.maxx) + 200, 1, 32000);
    const int height = std::clamp<int32_t>(std::max<int32_t>(r.maxy, r.sy) + 200, 1, 32000);
    sv::Bitmap scratch(width, height);
    sv::Canvas &c = scratch.canvas();
    c.brush = sv::Brush{0xFFFFFF, sv::BrushStyle::Solid};
    c.FillRect(0, 0, width, height);
    sv::setrendertargets(&c, print, dib);
    {
        const sv::Tpagelayout laid = sv::layoutunbeamed(score, session, s, last, wanted);
        for (int k = 1; k <= last; ++k)
            if (wanted(k)) sv::drawobject(laid.score(), session, s, k, Tink{0, false}, false, true);
    }
    sv::setrendertargets(page, print, dib);
    r = kept;
    inked.assign(size_t(width), false);
    // A column counts as inked when one of its pixels is not pure white. The mask drops the alpha
    // byte, which would otherwise make white paper look different.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((scratch.image().pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) inked[size_t(x)] = true;
    return inked;
}

// The first and last of those columns within from..to.
sv::Tinkspan spanof(const std::vector<bool> &inked, int32_t from = INT32_MIN, int32_t to = INT32_MAX)
{
    sv::Tinkspan span;
    // Columns left of 0 do not exist in the bitmap, so from is raised to 0. When to is INT32_MAX
    // the size of the vector ends the loop. With ink in columns 3 to 5 and 8, the limits 4..7 give
    // 4..5; limits the wrong way round give an empty span.
    for (int32_t x = std::max<int32_t>(from, 0); x <= to && x < int32_t(inked.size()); ++x)
        if (inked[size_t(x)]) {
            span.left = std::min(span.left, x);
            span.right = std::max(span.right, x);
        }
    return span;
}

// Takes the same arguments as sv::objectsinkspan, so the test can ask both the same question.
sv::Tinkspan drawninkspan(sv::Tscore &score, const sv::Tsession &session, uint16_t s,
                          const std::function<bool(int k)> &wanted)
{
    return spanof(inkedcolumns(score, session, s, wanted));
}

// Every column of every stave of the fixtures, the ink measure Enter uses
// against the plain one.
TEST_F(FixtureReferences, InkOfEveryColumnIsWhatDrawingAloneShows)
{
    QStringList names = QDir(QStringLiteral(SV_FIXTURES)).entryList({QStringLiteral("*.svq")}, QDir::Files, QDir::Name);
    int columns = 0;
    for (const QString &name : names) {
        if (!svtool::openscore(doc, session, SV_FIXTURES "/" + name.toStdString())) continue;
        sv::resetdrawstate();
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            const sv::Tstaverecord &r = *score.staves[s];
            const std::vector<uint8_t> before = svtest::stavebytes(r);
            std::vector<int> xs;
            for (int k = 1; k <= sv::lastobject(r); ++k)
                if (r.objects[k].typ != sv::oknothing) xs.push_back(r.objects[k].x);
            // Objects at the same x form one column and are measured together, so each x is kept
            // once: 40, 70, 70, 128 becomes 40, 70, 128.
            std::sort(xs.begin(), xs.end());
            xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
            for (int x : xs) {
                const auto column = [&](int k) { return r.objects[k].x == x && r.objects[k].typ != sv::oknothing; };
                const sv::Tinkspan want = drawninkspan(score, session, s, column);
                const sv::Tinkspan got = sv::objectsinkspan(score, session, s, column);
                EXPECT_EQ(got.left, want.left) << name.toStdString() << " stave " << s << " x " << x;
                EXPECT_EQ(got.right, want.right) << name.toStdString() << " stave " << s << " x " << x;
                ++columns;
                // The column and the music either side of it, as Enter
                // measures them from one layout of all three.
                const auto before = [&](int k) {
                    // The neighbours reach 100 units to either side and leave out x itself: for a
                    // column at 300 they are 200..299 and 301..400. The three sets thus share no
                    // object.
                    return r.objects[k].x < x && r.objects[k].x >= x - 100 && r.objects[k].typ != sv::oknothing;
                };
                const auto after = [&](int k) {
                    return r.objects[k].x > x && r.objects[k].x <= x + 100 && r.objects[k].typ != sv::oknothing;
                };
                const sv::Tinkmeasure measure(score, session, s,
                                              [&](int k) { return column(k) || before(k) || after(k); });
                // The one measurement was laid out for all three sets, yet each part must come out
                // as if drawn alone. Naming std::function gives the three lambdas a common type,
                // which the list needs.
                for (const auto &[part, set] : {std::pair<const char *, std::function<bool(int)>>{"column", column},
                                                {"before", before}, {"after", after}}) {
                    const std::vector<bool> inked = inkedcolumns(score, session, s, set);
                    const sv::Tinkspan plain = spanof(inked), one = measure.span(set);
                    EXPECT_EQ(one.left, plain.left) << name.toStdString() << " stave " << s << " x " << x << " " << part;
                    EXPECT_EQ(one.right, plain.right) << name.toStdString() << " stave " << s << " x " << x << " " << part;
                    // What the drawing would reach, found without drawing,
                    // holds the ink.
                    const auto holds = [&](const sv::Tinkspan &reach, const sv::Tinkspan &ink, const std::string &where) {
                        // The reach may be wider than the ink but not narrower: for ink at 40..60
                        // a reach of 38..63 passes and 41..63 does not. Where there is no ink, any
                        // reach will do.
                        if (ink.empty()) return;
                        EXPECT_LE(reach.left, ink.left) << where;
                        EXPECT_GE(reach.right, ink.right) << where;
                    };
                    holds(measure.bound(set), plain,
                          name.toStdString() + " stave " + std::to_string(s) + " x " + std::to_string(x) + " " + part);
                    // Without ink there are no edges from which to form the ranges below.
                    if (plain.empty()) continue;
                    // Within some columns alone: the ink's edges, a column
                    // either side of them, a gap inside, nothing.
                    const int32_t l = plain.left, r = plain.right, mid = (l + r) / 2;
                    // With ink from 10 to 20 the ranges are: up to 10, up to 9, from 20, from 21,
                    // 11..19, 15 alone, from 16, and up to 14. Ink one column wide, at 10, makes
                    // the fifth 11..9, which must come out empty. In this block r is the right
                    // edge and hides the stave record.
                    for (const auto &[from, to] : {std::pair<int32_t, int32_t>{INT32_MIN, l}, {INT32_MIN, l - 1},
                                                   {r, INT32_MAX}, {r + 1, INT32_MAX}, {l + 1, r - 1}, {mid, mid},
                                                   {mid + 1, INT32_MAX}, {INT32_MIN, mid - 1}}) {
                        const sv::Tinkspan want = spanof(inked, from, to);
                        const sv::Tinkspan got = measure.span(set, from, to);
                        const std::string where = name.toStdString() + " stave " + std::to_string(s) + " x " +
                                                  std::to_string(x) + " " + part + " columns " +
                                                  std::to_string(from) + ".." + std::to_string(to);
                        EXPECT_EQ(got.left, want.left) << where;
                        EXPECT_EQ(got.right, want.right) << where;
                        holds(measure.bound(set, from, to), want, where + " reached");
                    }
                }
            }
            // One larger set as well: whatever stands left of 200, so several columns are measured
            // together.
            const auto near = [&](int k) { return r.objects[k].x < 200 && r.objects[k].typ != sv::oknothing; };
            const sv::Tinkspan want = drawninkspan(score, session, s, near), got = sv::objectsinkspan(score, session, s, near);
            EXPECT_EQ(got.left, want.left) << name.toStdString() << " stave " << s;
            EXPECT_EQ(got.right, want.right) << name.toStdString() << " stave " << s;
            // The measures leave the stave its own record, as it was.
            EXPECT_EQ(score.staves[s].get(), &r) << name.toStdString() << " stave " << s;
            EXPECT_EQ(svtest::stavebytes(r), before) << name.toStdString() << " stave " << s;
        }
    }
    // Makes sure that the loops really measured something; with no fixtures found or opened, the
    // comparisons above would pass without having run.
    EXPECT_GT(columns, 200);
}

} // namespace
