// Every tune of the example books the abcmidi and abcm2ps packages install,
// and of the ABC fixtures, converted and read back, looked at as a page:
// time signatures clear of notes and barlines, every stave on its page, and
// a reflow that keeps every time signature; then as the editor shows it
// after Import ABC: no heads over each other, no rest on a note or its dots,
// chord names clear of everything near them, staves that reach the right
// margin, every chord drawn with the stem and flag of its length, and octave
// clefs with their 8, on the screen and in print.
#include "../support/scoretest.h"
#include "layout/drawprep.h"
#include "interchange/abcimport.h"

#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/recordformat.h"
#include "interchange/abcreader.h"
#include "layout/objectextents.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "model/common.h"
#include "model/objectpoints.h"
#include "model/notelinks.h"
#include "model/presets.h"
#include "model/tuplets.h"
#include "model/undo.h"
#include "operations/glyphgeometry.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include "../support/scriptedhooks.h"
#include "../tools/pagesketch.h"
#include "abcfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <utility>

namespace {
using Abcpages = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

struct Ttune {
    std::string name;
    std::vector<std::string> lines;
};

std::vector<Ttune> exampletunes()
{
    std::vector<Ttune> tunes;
    for (const char *folder : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples", SV_FIXTURES})
        for (const QString &f : QDir(folder).entryList({"*.abc"}, QDir::Files, QDir::Name)) {
            std::ifstream in((QString(folder) + "/" + f).toStdString(), std::ios::binary);
            // The file's header, before its first tune, is no tune's.
            bool intune = false;
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.rfind("X:", 0) == 0) tunes.push_back({f.toStdString() + " " + line, {}}), intune = true;
                if (intune) tunes.back().lines.push_back(line);
            }
        }
    return tunes;
}

// The reflow dialog answered with the scheme it offers.
struct Keepscheme : Treflowdialogs {
    int choosescheme(const Tscore &, const Treflowchoice &choice, int &chosen) override
    {
        chosen = choice.selected;
        return mrok;
    }
};

// The time signatures of the score in reading order.
std::vector<std::pair<int, int>> meters(const sv::Tscore &score)
{
    std::vector<std::pair<int, int>> m;
    for (int s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == oktimesig)
                m.emplace_back(score.staves[s]->objects[k].timesig.top, score.staves[s]->objects[k].timesig.bot);
    return m;
}

// What a reader sees clash on a page: heads of one stave over each other, a
// grace note stem down or apart from its note, an accidental on the note before, a rest on a note or its dots, chord names
// over each other, a head, a symbol or an ending's bracket, marks above a
// stave on the notes of the stave above, a chord of mixed lengths, a beam
// across a barline, a stave (not the score's last) ending more than 5% short
// of its right end, the last one so short when it holds as many bars as the
// middle one above (in a tune of one voice, whose voices do not stand one
// after another). One line per fault.
std::vector<std::string> pagefaults(sv::Tscore &score, bool onevoice)
{
    std::vector<std::string> faults;
    for (int s = 1; s <= score.stavecount; ++s) {
        clearnotecaches(score, uint16_t(s));  // heads measured where they stand now
        const Tstaverecord &r = *score.staves[s];
        const std::string stave = "stave " + std::to_string(s);
        int32_t last = r.minx;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &a = r.objects[k];
            if (a.typ == oknote || a.typ == okbarline) last = std::max<int32_t>(last, a.x);
            if (a.typ == okaccidental) {
                // Its ink against the heads, dots and flags of the notes before.
                const int32_t left = objectleftx(score, uint16_t(s), k, false, false);
                for (int j = 1; j <= r.nobj; ++j) {
                    const Tobjectrecord &n = r.objects[j];
                    if (n.typ == oknote && n.x < a.x && objectrightx(score, uint16_t(s), j, false) > left)
                        faults.push_back(stave + ": accidental at " + std::to_string(a.x) + " on the note at " +
                                         std::to_string(n.x));
                }
            }
            if (a.typ != oknote) continue;
            for (int j = 1; j <= r.nobj; ++j) {
                const Tobjectrecord &b = r.objects[j];
                if (b.typ != oknote || b.x <= a.x) continue;
                const int32_t apart = b.x - a.x;
                // Heads 10 units wide (small ones 6); a dot 4 wide, 6 after
                // the head and 4 after another dot.
                const bool small = a.note.nsize == 1 || b.note.nsize == 1;
                if (!a.note.rest && !b.note.rest && std::abs(a.y - b.y) <= 4 && apart < (small ? 6 : 10))
                    faults.push_back(stave + ": heads at " + std::to_string(a.x) + " and " + std::to_string(b.x));
                const int32_t reach = 10 + (a.note.dots ? 6 + 4 * a.note.dots : 0);
                if (b.note.rest && !a.note.rest && !small && apart < reach)
                    faults.push_back(stave + ": rest at " + std::to_string(b.x) + " on the note at " +
                                     std::to_string(a.x));
            }
        }
        // A chord is one stem of one length; a beam stays within its bar.
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &a = r.objects[k];
            if (a.typ != oknote || a.note.rest) continue;
            for (int j = k + 1; j <= r.nobj; ++j) {
                const Tobjectrecord &b = r.objects[j];
                if (b.typ == oknote && !b.note.rest && b.x == a.x && b.note.s == a.note.s &&
                    b.note.nsize == a.note.nsize && (b.note.d != a.note.d || b.note.dots != a.note.dots))
                    faults.push_back(stave + ": chord of mixed lengths at " + std::to_string(a.x));
            }
            const int partner = a.note.b_rt;
            if (partner < 1 || partner > r.nobj || a.note.boup || a.note.bodn) continue;
            for (int j = 1; j <= r.nobj; ++j)
                if (r.objects[j].typ == okbarline && r.objects[j].x > a.x && r.objects[j].x < r.objects[partner].x)
                    faults.push_back(stave + ": beam across the barline at " + std::to_string(r.objects[j].x));
        }
        // Chord names: apart from each other and from the heads below them.
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &a = r.objects[k];
            if (a.typ != oktext || !(a.text.tatt & 4)) continue;
            const int32_t aw = textwidth(score, uint16_t(s), k), ah = textheight(score, uint16_t(s), k);
            for (int j = k + 1; j <= r.nobj; ++j) {
                const Tobjectrecord &b = r.objects[j];
                if (b.typ != oktext || !(b.text.tatt & 4)) continue;
                const int32_t bw = textwidth(score, uint16_t(s), j), bh = textheight(score, uint16_t(s), j);
                if (a.x < b.x + bw && b.x < a.x + aw && a.y < b.y + bh && b.y < a.y + ah)
                    faults.push_back(stave + ": chord names at " + std::to_string(a.x) + " and " + std::to_string(b.x));
            }
            const auto crosses = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
                return left < a.x + aw && a.x < right && top < a.y + ah && a.y < bottom;
            };
            for (int j = 1; j <= r.nobj; ++j) {
                const Tobjectrecord &n = r.objects[j];
                if (n.typ == oknote && !n.note.rest && crosses(n.x - 5, n.y - 4, n.x + 6, n.y + 4))
                    faults.push_back(stave + ": chord name at " + std::to_string(a.x) + " on the note at " +
                                     std::to_string(n.x));
                // Ornaments, ending numbers, tuplet figures: by their ink.
                const QRect ink = symbolglyphbounds(n.sy).translated(n.x, n.y);
                if (n.typ == oksymbol && crosses(ink.left(), ink.top(), ink.right(), ink.bottom()))
                    faults.push_back(stave + ": chord name at " + std::to_string(a.x) + " on symbol " +
                                     std::to_string(n.sy) + " at " + std::to_string(n.x));
                // An ending's bracket: its line and legs.
                if (n.typ == okline) {
                    const Tlinedata &l = n.line;
                    const int32_t x1 = n.x + std::min<int32_t>(0, l.relx), x2 = n.x + std::max<int32_t>(0, l.relx);
                    const int32_t leg = l.legdir == 1 ? l.leg : -int32_t(l.leg);
                    const int32_t legtop = std::min(n.y, n.y + leg), legbottom = std::max(n.y, n.y + leg);
                    const bool line = crosses(x1, std::min(n.y, n.y + l.rely), x2 + 1, std::max(n.y, n.y + l.rely) + 1);
                    const bool legs = (l.wend & 2 && crosses(n.x, legtop, n.x + 1, legbottom)) ||
                                      (l.wend & 4 && crosses(n.x + l.relx, legtop, n.x + l.relx + 1, legbottom));
                    if (line || legs)
                        faults.push_back(stave + ": chord name at " + std::to_string(a.x) + " on the line at " +
                                         std::to_string(n.x));
                }
            }
        }
        // Chord names, signs and brackets over the stave clear of the notes
        // and stems of the stave above.
        if (s > 1 && score.staves[s - 1]->pagen == r.pagen) {
            const Tstaverecord &up = *score.staves[s - 1];
            for (int k = 1; k <= r.nobj; ++k) {
                const Tobjectrecord &a = r.objects[k];
                int32_t top = INT32_MAX, left = a.x, right = a.x;
                if (a.typ == okline) {
                    top = std::min(a.y, a.y + a.line.rely);
                    right = a.x + a.line.relx;
                }
                if (a.typ == oktext && (a.text.tatt & 4)) {
                    top = a.y;
                    right = a.x + textwidth(score, uint16_t(s), k);
                }
                if (a.typ == oksymbol) {
                    const QRect ink = symbolglyphbounds(a.sy).translated(a.x, a.y);
                    top = ink.top();
                    left = ink.left();
                    right = ink.right();
                }
                for (int j = 1; j <= up.nobj && top != INT32_MAX; ++j) {
                    const Tobjectrecord &n = up.objects[j];
                    if (n.typ == oknote && n.x + 6 >= left && n.x - 6 <= right &&
                        top <= n.y + (n.note.s == 1 && !n.note.rest ? 36 : 5))
                        faults.push_back(stave + ": object at " + std::to_string(a.x) + " on the note above at " +
                                         std::to_string(n.x));
                }
            }
        }
        // Grace notes stem up, each close before the next grace or its note.
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &g = r.objects[k];
            if (g.typ != oknote || g.note.rest || g.note.nsize != 1) continue;
            if (g.note.s != 0) faults.push_back(stave + ": grace note at " + std::to_string(g.x) + " stem down");
            int32_t next = INT32_MAX;
            for (int j = 1; j <= r.nobj; ++j)
                if (r.objects[j].typ == oknote && r.objects[j].x > g.x) next = std::min<int32_t>(next, r.objects[j].x);
            if (next != INT32_MAX && next - g.x > 30)
                faults.push_back(stave + ": grace note at " + std::to_string(g.x) + " far from the note at " +
                                 std::to_string(next));
        }
        // A key signature, with the naturals of a change, clear of the heads after it.
        for (int k = 1; k <= r.nobj; ++k) {
            if (r.objects[k].typ != okkeysig) continue;
            const int32_t left = objectleftx(score, uint16_t(s), k, false, false);
            const int32_t right = objectrightx(score, uint16_t(s), k, false);
            for (int j = 1; j <= r.nobj; ++j) {
                const Tobjectrecord &n = r.objects[j];
                if (n.typ == oknote && !n.note.rest && n.x >= r.objects[k].x - 20 && n.x - 5 < right && n.x + 5 > left)
                    faults.push_back(stave + ": key signature at " + std::to_string(r.objects[k].x) +
                                     " on the note at " + std::to_string(n.x));
            }
        }
        // Title, subtitles and composers clear of the chord names and signs of the first stave.
        for (int k = 1; k <= r.nobj && s == 1; ++k) {
            const Tobjectrecord &h = r.objects[k];
            if (h.typ != okfulltext) continue;
            const int32_t hw = textwidth(score, uint16_t(s), k), hh = textheight(score, uint16_t(s), k);
            for (int j = 1; j <= r.nobj; ++j) {
                const Tobjectrecord &o = r.objects[j];
                QRect box;
                if (o.typ == oktext && (o.text.tatt & 4))
                    box = QRect(o.x, o.y, textwidth(score, uint16_t(s), j), textheight(score, uint16_t(s), j));
                else if (o.typ == oksymbol)
                    box = symbolglyphbounds(o.sy).translated(o.x, o.y);
                if (!box.isEmpty() && box.intersects(QRect(h.x, h.y, hw, hh)))
                    faults.push_back(stave + ": heading text at " + std::to_string(h.x) + " on the object at " +
                                     std::to_string(o.x));
            }
        }
        if (s < score.stavecount && last < r.maxx - (r.maxx - r.minx) / 20)
            faults.push_back(stave + " ends at " + std::to_string(last) + " of " + std::to_string(r.maxx));
    }
    // The last stave, holding as many bars as the middle one above, as long as they are.
    const auto bars = [&](int s) {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += score.staves[s]->objects[k].typ == okbarline ? 1 : 0;
        return n;
    };
    std::vector<int> above;
    for (int s = 1; s < score.stavecount; ++s) above.push_back(bars(s));
    if (onevoice && !above.empty()) {
        std::nth_element(above.begin(), above.begin() + std::ptrdiff_t(above.size() / 2), above.end());
        const Tstaverecord &lastst = *score.staves[score.stavecount], &first = *score.staves[1];
        if (bars(score.stavecount) > 0 && bars(score.stavecount) >= above[above.size() / 2] &&
            lastst.maxx < first.maxx - (first.maxx - first.minx) / 20)
            faults.push_back("the last stave, of " + std::to_string(bars(score.stavecount)) + " bars, ends at " +
                             std::to_string(lastst.maxx) + " of " + std::to_string(first.maxx));
    }
    return faults;
}

// Page p drawn as the screen shows it, or as it prints (at three times the
// size), with or without the clefs' octave figures.
QImage drawnpage(sv::Tscore &score, const sv::Tsession &session, int page, bool print, bool octaves)
{
    std::vector<std::pair<Tobjectrecord *, Tclefdata>> clefs;
    if (!octaves)
        for (int s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k)
                if (Tobjectrecord &o = score.staves[s]->objects[k]; o.typ == okclef) {
                    clefs.emplace_back(&o, o.clef);
                    o.clef.up8 = o.clef.dn8 = false;
                }
    const QSize size = svtool::pageimagesize(score);
    resetdrawstate();
    Bitmap image(size.width(), size.height());
    image.canvas().brush = Brush{0xFFFFFF, BrushStyle::Solid};
    image.canvas().FillRect(0, 0, image.width(), image.height());
    Bitmap printed(print ? 3 * size.width() : 1, print ? 3 * size.height() : 1, true);
    setrendertargets(&image.canvas(), &printed.canvas(), nullptr);
    rendertobitmap = print;
    const Tpagelayout laid = layoutpage(score, session, page);
    drawpageobjects(laid.score(), session, page);
    rendertobitmap = false;
    setrendertargets(nullptr, nullptr, nullptr);
    for (auto &[o, clef] : clefs) o->clef = clef;
    return print ? printed.tomonochrome().convertToFormat(QImage::Format_RGB32) : image.image().copy();
}

// What the drawn pages show wrong: a chord without the stem of its length,
// or without the flag or beam of a quaver or shorter; a clef's octave figure
// missing beside its clef, or standing elsewhere, on the screen or in print.
std::vector<std::string> drawnfaults(sv::Tscore &score, const sv::Tsession &session)
{
    std::vector<std::string> faults;
    for (int page = 1; page <= svtool::lastpage(score); ++page) {
        const std::string where = "page " + std::to_string(page);
        Bitmap screen(drawnpage(score, session, page, false, true));
        // The stems as that drawing laid them out.
        const Tpagelayout laid = layoutpage(score, session, page);
        for (int s = 1; s <= score.stavecount; ++s) {
            if (svtool::pageofstave(score, uint16_t(s)) != page) continue;
            const Tstaverecord &r = *laid.score().staves[s];
            std::map<std::pair<int32_t, uint8_t>, std::vector<int>> chords;
            for (int k = 1; k <= r.nobj; ++k) {
                const Tobjectrecord &o = r.objects[k];
                if (o.typ == oknote && !o.note.rest && o.note.nsize == 0) chords[{o.x, o.note.s}].push_back(k);
            }
            for (const auto &[at, members] : chords) {
                if (members.size() < 2) continue;
                const std::string chord = where + " stave " + std::to_string(s) + ": chord at " + std::to_string(at.first);
                const auto tail = std::find_if(members.begin(), members.end(),
                                               [&](int k) { return r.objects[k].note.stemendnote; });
                if (tail == members.end()) {
                    faults.push_back(chord + " has no stem end");
                    continue;
                }
                const Tnotedata &n = r.objects[*tail].note;
                if (n.d < 2) continue;
                const int32_t top = std::min(n.stemstarty, n.stemendy), bottom = std::max(n.stemstarty, n.stemendy);
                // Inked along half its length at least: ledger lines alone are not a stem.
                int rows = 0, inked = 0;
                for (int y = top + 2; y <= bottom - 2; ++y) {
                    const int line = y - r.sy + 1;
                    if (line >= -16 && line <= 16 && line % 8 == 0) continue;
                    ++rows;
                    inked += svtest::inkin(screen, r.sy, n.stemendx - 1, y, n.stemendx + 1, y) > 0;
                }
                if (bottom - top < 20 || inked * 2 < rows) faults.push_back(chord + " has no stem");
                if (n.d < 4) continue;
                const bool up = n.stemendy < n.stemstarty;
                // A beam may stand out beyond the stem's end.
                const int y1 = up ? n.stemendy - 5 : n.stemendy - 18, y2 = up ? n.stemendy + 18 : n.stemendy + 5;
                const int tailink = svtest::inkin(screen, r.sy, n.stemendx + 3, y1, n.stemendx + 9, y2) +
                                    (n.b_lf ? svtest::inkin(screen, r.sy, n.stemendx - 9, y1, n.stemendx - 3, y2) : 0);
                if (tailink == 0) faults.push_back(chord + " has no flag or beam");
            }
        }
        // The octave figures: what the page gains by them lies by their clefs.
        for (const bool print : {false, true}) {
            const int scale = print ? 3 : 1;
            std::vector<std::pair<QRect, bool>> clefs;  // the room of each figure, and whether it was found
            for (int s = 1; s <= score.stavecount; ++s)
                for (int k = 1; k <= score.staves[s]->nobj && svtool::pageofstave(score, uint16_t(s)) == page; ++k)
                    if (const Tobjectrecord &o = score.staves[s]->objects[k]; o.typ == okclef && (o.clef.up8 || o.clef.dn8))
                        clefs.emplace_back(QRect(scale * (o.x - 25), scale * (o.y - 70), scale * 50, scale * 140), false);
            if (clefs.empty()) continue;
            const QImage with = drawnpage(score, session, page, print, true), without = drawnpage(score, session, page, print, false);
            const std::string how = where + (print ? " in print" : " on the screen");
            bool stray = false;
            for (int y = 0; y < with.height() && !stray; ++y)
                for (int x = 0; x < with.width() && !stray; ++x) {
                    if (with.pixel(x, y) == without.pixel(x, y)) continue;
                    const auto near = std::find_if(clefs.begin(), clefs.end(), [&](const auto &c) { return c.first.contains(x, y); });
                    if (near == clefs.end()) {
                        faults.push_back(how + ": an octave figure at " + std::to_string(x / scale) + ", " +
                                         std::to_string(y / scale) + " by no clef");
                        stray = true;
                    } else {
                        near->second = true;
                    }
                }
            for (const auto &[room, found] : clefs)
                if (!found)
                    faults.push_back(how + ": the clef at " + std::to_string(room.x() / scale + 25) + ", " +
                                     std::to_string(room.y() / scale + 70) + " without its octave figure");
        }
    }
    return faults;
}

// The tuplet groups the reader finds, in reading order: the number each
// shows and how many notes it holds (a chord once).
std::vector<std::pair<int, int>> readtupletgroups(const std::vector<std::string> &lines)
{
    std::vector<std::pair<int, int>> groups;
    Tabcreader rd;
    const Tabcsink sink{
        .musicline =
            [&](bool) {
                int number = 0;
                for (int i = 1; i <= rd.eventcount; ++i) {
                    const Tabcevent &e = rd.events[size_t(i)];
                    if (!e.letter || e.grace || e.chordstate == 2 || !e.tupletnumber) continue;
                    if (e.tupletnumber != number) groups.emplace_back(e.tuplet & 255, 0);
                    number = e.tupletnumber;
                    ++groups.back().second;
                }
            },
        .discardstaves = [&] { groups.clear(); },
    };
    std::string title;
    Tabccharset unsupported;
    parseabc(rd, lines, 1, title, unsupported, sink);
    return groups;
}

// Every tuplet group read has its own figure, showing its number, and a
// bracket unless one beam holds exactly its notes.
std::vector<std::string> tupletfaults(const sv::Tscore &score, const std::vector<std::pair<int, int>> &groups)
{
    struct Tplaced {
        int stave;
        int32_t x;
    };
    std::vector<Tplaced> notes;  // the score's tuplet notes in reading order, a chord once
    for (int s = 1; s <= score.stavecount; ++s) {
        std::vector<int32_t> xs;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[s]->objects[k];
            if (o.typ == oknote && o.note.nsize == 0 && o.note.dm != 0 && (o.note.dm & 255) != (o.note.dm >> 8))
                xs.push_back(o.x);
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        for (int32_t x : xs) notes.push_back({s, x});
    }
    int read = 0;
    for (const auto &g : groups) read += g.second;
    if (read != int(notes.size()))
        return {std::to_string(notes.size()) + " tuplet notes in the score, " + std::to_string(read) + " read"};
    std::vector<std::string> faults;
    size_t at = 0;
    // Where each figure stands, and the group it was counted for.
    std::map<std::pair<int, int>, int> owner;
    for (size_t g = 0; g < groups.size(); ++g) {
        const auto [number, count] = groups[g];
        const Tplaced first = notes[at], last = notes[at + size_t(count) - 1];
        at += size_t(count);
        const std::string group = "stave " + std::to_string(first.stave) + ": tuplet of " + std::to_string(number) +
                                  " at " + std::to_string(first.x);
        if (first.stave != last.stave) {
            faults.push_back(group + " runs onto the next stave");
            continue;
        }
        const Tstaverecord &r = *score.staves[first.stave];
        int figures = 0;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != oksymbol || o.sy < tupletdigitbase || o.sy > tupletdigitbase + 9) continue;
            const int32_t centre = o.x + (glyphboxes[o.sy].left + glyphboxes[o.sy].right) / 2 - 20;
            if (centre < first.x - 12 || centre > last.x + 16) continue;
            ++figures;
            if (o.sy - tupletdigitbase != number)
                faults.push_back(group + " shows " + std::to_string(o.sy - tupletdigitbase));
            if (auto [it, fresh] = owner.emplace(std::pair(first.stave, k), int(g)); !fresh)
                faults.push_back(group + " shares its figure with another group");
        }
        if (figures != 1) faults.push_back(group + " has " + std::to_string(figures) + " figures");
        // One beam holding exactly the group's notes: from its first note, no
        // beam on the left, to its last, none on the right.
        std::vector<int32_t> beamed;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != oknote || o.x != first.x || o.note.b_lf || !o.note.b_rt) continue;
            Tobjectset seen;
            for (int i = k; i >= 1 && i <= r.nobj && !seen[i]; i = r.objects[i].note.b_rt) {
                seen.set(i);
                beamed.push_back(r.objects[i].x);
            }
        }
        const auto inside = [&](const Tplaced &n) { return n.stave == first.stave && n.x >= first.x && n.x <= last.x; };
        std::vector<int32_t> own;
        for (const Tplaced &n : notes)
            if (inside(n)) own.push_back(n.x);
        if (beamed == own) continue;
        // A bracket over the group's notes that reaches no note beside them.
        int32_t before = INT32_MIN, after = INT32_MAX;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != oknote || o.note.nsize != 0) continue;
            if (o.x < first.x) before = std::max<int32_t>(before, o.x);
            if (o.x > last.x) after = std::min<int32_t>(after, o.x);
        }
        bool bracket = false;
        for (int k = 1; k <= r.nobj && !bracket; ++k) {
            const Tobjectrecord &o = r.objects[k];
            const int32_t a = std::min<int32_t>(o.x, o.x + o.line.relx), b = std::max<int32_t>(o.x, o.x + o.line.relx);
            bracket = o.typ == okline && o.line.ltyp == linegapped && a <= first.x && b >= last.x && a > before &&
                      b < after;
        }
        if (!bracket) faults.push_back(group + " has neither a beam of its own nor a bracket");
    }
    return faults;
}

TEST_F(Abcpages, EveryExampleTuneReadsAsAPage)
{
    const std::vector<Ttune> tunes = exampletunes();
    ASSERT_FALSE(tunes.empty()) << "the example books of abcmidi and abcm2ps are needed";
    svtest::Scriptedhooks hooks;
    Keepscheme dialogs;
    installreflowdialogs(&dialogs);
    initpresets();
    createsuppressedmessages();
    const Tpagesetup saved = defaultpagesetup;
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    const Tpagesetup &p = defaultpagesetup;
    const double bottom = (p.height - p.topm - p.botm - p.headm - p.footm) * 4 * 8 / 0.25;
    QTemporaryDir dir;
    int checked = 0, faults = 0;
    for (const Ttune &t : tunes) {
        SCOPED_TRACE(t.name);
        Tabccharset unsupported;
        Tabcconversion cv;
        std::string path, title;
        if (!importabc(cv, t.lines, 1, unsupported, path, title, 0.25, dir.path().toStdString())) continue;
        resetscore(doc, session);
        resetfonttable();
        Trecordreadresult result;
        ASSERT_TRUE(replacewithrecordscorefile(score, path, {}, result));
        QFile::remove(QString::fromStdString(path));
        ++checked;
        for (int s = 1; s <= score.stavecount; ++s) {
            const Tstaverecord &r = *score.staves[s];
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
        const auto before = meters(score);
        resetundo(doc);
        score.scoreoptions.platewidth = score.staves[1]->maxx;
        reflowscore(doc, session, 0.25, score.staves[1]->maxx);
        EXPECT_EQ(meters(score), before) << "reflow keeps every time signature";
        resetundo(doc);

        // The Import ABC command's way, with the import window's defaults:
        // the estimated stave size, '~' a roll, and the tidy-up on opening.
        cv = {};
        cv.reader.tildeisroll = true;
        const std::vector<std::pair<int, int>> tuplets = readtupletgroups(t.lines);
        ASSERT_TRUE(importabctune(cv, t.lines, 1, unsupported, path, title, 0, dir.path().toStdString()));
        resetscore(doc, session);
        resetfonttable();
        resetrecordformat();
        hooks.messages.clear();
        ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).imported);
        resetundo(doc);
        for (const auto &m : hooks.messages) EXPECT_EQ(m.text.find("Cannot neaten"), std::string::npos) << m.text;
        if (score.stavescale < 0.2) {
            ADD_FAILURE() << "stave size " << score.stavescale << " in";
            ++faults;
        }
        const bool onevoice = std::none_of(t.lines.begin(), t.lines.end(), [](const std::string &l) {
            return l.rfind("V:", 0) == 0 || l.find("[V:") != std::string::npos;
        });
        std::vector<std::string> found = pagefaults(score, onevoice);
        const std::vector<std::string> drawn = drawnfaults(score, session), grouped = tupletfaults(score, tuplets);
        found.insert(found.end(), drawn.begin(), drawn.end());
        found.insert(found.end(), grouped.begin(), grouped.end());
        for (const std::string &f : found) {
            ADD_FAILURE() << f;
            ++faults;
        }
    }
    installreflowdialogs(nullptr);
    defaultpagesetup = saved;
    resetscore(doc, session);
    EXPECT_GT(checked, 20);
    std::cout << checked << " tunes looked at, " << faults << " faults on the editor's pages\n";
}

} // namespace

namespace {

using namespace sv;

double median(std::vector<int32_t> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// The steps between successive note columns of each stave, grace notes left out.
std::vector<std::vector<int32_t>> notesteps(const Tscore &score)
{
    std::vector<std::vector<int32_t>> steps;
    for (int s = 1; s <= score.stavecount; ++s) {
        std::vector<int32_t> xs;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[s]->objects[k];
            if (o.typ == oknote && o.note.nsize == 0) xs.push_back(o.x);
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        steps.emplace_back();
        for (size_t i = 1; i < xs.size(); ++i) steps.back().push_back(xs[i] - xs[i - 1]);
    }
    return steps;
}

// As the editor shows a one-voice tune after Import ABC: no system but the
// last spreads its notes much wider than the tune's notes are spread.
TEST_F(Abcpages, NoSystemButTheLastIsSpreadWiderThanItsTunesSteps)
{
    const std::vector<Ttune> tunes = exampletunes();
    ASSERT_FALSE(tunes.empty()) << "the example books of abcmidi and abcm2ps are needed";
    svtest::Scriptedhooks hooks;
    initpresets();
    createsuppressedmessages();
    const Tpagesetup saved = defaultpagesetup;
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    QTemporaryDir dir;
    int looked = 0;
    for (const Ttune &t : tunes) {
        const bool onevoice = std::none_of(t.lines.begin(), t.lines.end(), [](const std::string &l) {
            return l.rfind("V:", 0) == 0 || l.find("[V:") != std::string::npos;
        });
        if (!onevoice) continue;
        SCOPED_TRACE(t.name);
        Tabccharset unsupported;
        Tabcconversion cv;
        std::string path, title;
        cv.reader.tildeisroll = true;
        const bool converted = importabctune(cv, t.lines, 1, unsupported, path, title, 0, dir.path().toStdString());
        if (!converted) continue;
        resetscore(doc, session);
        resetfonttable();
        resetrecordformat();
        ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).imported);
        resetundo(doc);
        ++looked;
        const auto steps = notesteps(score);
        std::vector<int32_t> all;
        for (const auto &s : steps) all.insert(all.end(), s.begin(), s.end());
        const double tune = median(all);
        if (!(tune > 0)) continue;  // no two notes apart: nothing is spread
        for (size_t s = 0; s + 1 < steps.size(); ++s) {
            if (steps[s].empty()) continue;
            const double spread = median(steps[s]) / tune;
            EXPECT_LE(spread, 1.5) << "stave " << s + 1 << ": median step " << median(steps[s]) << ", the tune's " << tune;
        }
    }
    defaultpagesetup = saved;
    resetscore(doc, session);
    EXPECT_GT(looked, 20);
}

} // namespace
