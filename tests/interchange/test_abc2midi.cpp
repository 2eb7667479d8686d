// The notes of converted tunes against abc2midi (Debian abcmidi) playing the
// same tunes: for every line, the pitches and lengths must agree. The tunes
// are read from the example books the abcmidi and abcm2ps packages install;
// a tune that uses what the conversion leaves out is listed with the reason.
#include "../support/scoretest.h"
#include "interchange/abcimport.h"

#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "operations/notepitches.h"
#include "documents/openscore.h"
#include "model/presets.h"
#include "model/undo.h"
#include "playback/performance.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include "../support/scriptedhooks.h"
#include "abcfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <regex>
#include <sstream>

class Abc2midi : public svtest::Scoretest {
protected:
    bool importedastheeditor(svtest::Scriptedhooks &hooks, const std::vector<std::string> &lines, const QString &folder);
};

namespace {

using namespace sv;

// One note: MIDI pitch and length in 1/1920 of a whole note. abc2midi ends
// its notes a little early and spreads chords over a few ticks: lengths
// agree within a 64th note (30 units), less than any written value differs.
struct Tnote {
    int pitch;
    int length;
    int cents = 0;  // the channel's pitch bend at the onset
    bool operator==(const Tnote &o) const { return pitch == o.pitch && std::abs(length - o.length) <= 30; }
};
// Notes sounding together, lowest first.
using Tonset = std::vector<Tnote>;

struct Ttune {
    std::string book;
    int number = 0;
    std::vector<std::string> lines;
};

std::vector<Ttune> readbook(const std::string &path)
{
    std::vector<Ttune> tunes;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("X:", 0) == 0) {
            tunes.push_back({QFileInfo(QString::fromStdString(path)).fileName().toStdString(), std::atoi(line.c_str() + 2), {}});
        }
        if (!tunes.empty()) tunes.back().lines.push_back(line);
    }
    return tunes;
}

bool isfield(const std::string &line)
{
    return line.size() >= 2 && line[1] == ':' && line[0] != '|';
}

// The music of a line without quoted texts and !decorations!.
std::string plainmusic(const std::string &line)
{
    std::string out;
    bool quote = false, bang = false;
    for (char c : line.substr(0, line.find('%'))) {
        if (c == '"' && !bang) quote = !quote;
        else if (c == '!' && !quote) bang = !bang;
        else if (!quote && !bang) out += c;
    }
    return out;
}

// Why a tune is left out of the comparison; empty when it is compared.
std::string exclusion(const Ttune &t)
{
    for (const std::string &line : t.lines) {
        if (line.rfind("%%MIDI", 0) == 0) {
            // Instruments, channels, volumes and drums (channel 10, not
            // compared) leave the notes alone; every other directive may not.
            static const std::regex harmless(
                "%%MIDI\\s+(program|channel|control|chordprog|bassprog|chordvol|bassvol|beat|gchord|drum|drumon|"
                "drumoff|drumbars|transpose\\s+0\\s*$)");
            if (!std::regex_search(line, harmless)) return "a MIDI directive that changes what abc2midi plays: " + line;
        }
        if (line.rfind("R:", 0) == 0 && line.find("ornpipe") != std::string::npos)
            return "a hornpipe, which abc2midi plays swung";
        if (isfield(line)) {
            const char f = line[0];
            if (f == 'V' || f == 'W' || f == 'w' || f == 'P') return "voices, lyrics or parts (V:, W:, P:)";
            if (f == 'K' && (line.find("clef") != std::string::npos || line.find("octave") != std::string::npos ||
                             line.find("transpose") != std::string::npos || line.find("bass") != std::string::npos))
                return "a clef or octave in the key field";
            if (f == 'K' && line.find("exp") != std::string::npos) return "an explicit key signature (exp)";
            if (f == 'L' && line.find("1/") == std::string::npos) return "a unit length the reader does not take";
            continue;
        }
        if (line.empty() || line[0] == '%') continue;
        if (line.find("[I:") != std::string::npos) return "inline instructions ([I:...]) such as measure repeats";
        if (std::regex_search(line, std::regex("!(trem[0-9]|/+)!")))
            return "tremolo decorations, which abc2midi plays as repeated notes";
        const std::string m = plainmusic(line);
        if (m.find_first_of("<>") != std::string::npos) return "broken rhythm";
        if (m.find('-') != std::string::npos) return "ties";
        if (m.find('{') != std::string::npos) return "grace notes";
        if (m.find('~') != std::string::npos) return "rolls, which abc2midi plays as ornaments";
        if (m.find("[V:") != std::string::npos) return "voices, lyrics or parts (V:, W:, P:)";
        if (m.find_first_of("xy") != std::string::npos) return "invisible rests or spacers (x, y)";
        if (std::regex_search(m, std::regex("\\][0-9/]"))) return "a length after a chord, which the reader ignores";
        if (std::regex_search(m, std::regex("[A-Ga-gzZ][,']*(5|9|1[013]|1[6-9])")))
            return "a length factor the reader does not take (5, 9, 10, 11, 13, 16 and more)";
        if (std::regex_search(m, std::regex("[0-9]0"))) return "a 0 in a length, which the reader does not take";
        if (m.find('.') != std::string::npos) return "staccato, which abc2midi shortens";
        if (m.find('(') != std::string::npos && std::regex_search(m, std::regex("\\([0-9]:"))) return "tuplets with a ratio";
    }
    return "";
}

// The tune for abc2midi: repeats written out as plain bar lines, so that it
// plays every line once, in the order written.
std::string withoutrepeats(const Ttune &t)
{
    std::string out;
    for (const std::string &line : t.lines) {
        std::string l = line;
        if (!isfield(l) && !l.empty() && l[0] != '%') {
            l = std::regex_replace(l, std::regex("\\[\\|"), "|");
            l = std::regex_replace(l, std::regex(":*\\|+:*"), "|");
            l = std::regex_replace(l, std::regex("::"), "|");
            l = std::regex_replace(l, std::regex("\\|\\s*\\[?[1-9]"), "|");
            l = std::regex_replace(l, std::regex("\\|\\]"), "|");
        }
        out += l + "\n";
    }
    return out;
}

// --- Standard MIDI File reading

uint32_t be(const std::string &d, size_t p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(d[p + size_t(i)]);
    return v;
}

uint32_t varlen(const std::string &d, size_t &p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < d.size(); ++i) {
        const uint8_t b = uint8_t(d[p++]);
        v = v << 7 | (b & 127);
        if (!(b & 128)) break;
    }
    return v;
}

// Notes of every channel but the drums, grouped by onset: notes starting
// within a 64th note of a group's first note belong to it.
std::vector<Tonset> midinotes(const std::string &data)
{
    struct Tplayed {
        double on, off;
        int pitch, cents;
    };
    std::vector<Tplayed> played;
    if (data.size() < 14 || data.compare(0, 4, "MThd") != 0) return {};
    const uint32_t division = be(data, 12, 2);
    size_t p = 8 + be(data, 4, 4);
    while (p + 8 <= data.size()) {
        const uint32_t length = be(data, p + 4, 4);
        const bool track = data.compare(p, 4, "MTrk") == 0;
        size_t q = p + 8;
        const size_t end = std::min<size_t>(data.size(), q + length);
        p = end;
        if (!track) continue;
        uint32_t time = 0;
        uint8_t status = 0;
        std::map<int, uint32_t> sounding;  // channel * 128 + key -> onset
        std::map<int, int> bendat;         // channel * 128 + key -> cents at the onset
        // Per channel: the bend and its range in semitones (registered
        // parameter 0, two unless set), and the parameter chosen.
        int bend[16], range[16], parameter[16][2];
        for (int c = 0; c < 16; ++c) bend[c] = 0, range[c] = 2, parameter[c][0] = parameter[c][1] = 127;
        while (q < end) {
            time += varlen(data, q);
            uint8_t b = uint8_t(data[q]);
            if (b & 128) {
                status = b;
                ++q;
            }
            if (status == 0xFF) {
                q += 1;
                q += varlen(data, q);
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                q += varlen(data, q);
                continue;
            }
            const int kind = status >> 4, channel = status & 15;
            const int size = (kind == 0xC || kind == 0xD) ? 1 : 2;
            const uint8_t k = uint8_t(data[q]), v = size > 1 ? uint8_t(data[q + 1]) : 0;
            q += size_t(size);
            if (channel == 9) continue;
            const int id = channel * 128 + k;
            if (kind == 0xE) bend[channel] = (k | v << 7) - 8192;
            if (kind == 0xB && (k == 101 || k == 100)) parameter[channel][k - 100] = v;
            if (kind == 0xB && k == 6 && parameter[channel][0] == 0 && parameter[channel][1] == 0) range[channel] = v;
            if (kind == 0x9 && v > 0) {
                sounding[id] = time;
                bendat[id] = int(std::lround(bend[channel] * 100.0 * range[channel] / 8192.0));
            } else if ((kind == 0x8 || kind == 0x9) && sounding.count(id)) {
                const uint32_t on = sounding[id];
                sounding.erase(id);
                // Whole note = 4 quarter notes = 1920 units.
                played.push_back({on * 480.0 / division, time * 480.0 / division, k, bendat[id]});
            }
        }
    }
    std::stable_sort(played.begin(), played.end(), [](auto &a, auto &b) { return a.on < b.on; });
    std::vector<Tonset> out;
    double start = -1e9;
    for (const Tplayed &n : played) {
        if (n.on > start + 30) {
            start = n.on;
            out.emplace_back();
        }
        out.back().push_back({n.pitch, int(std::lround(n.off - start)), n.cents});
    }
    for (Tonset &notes : out)
        std::sort(notes.begin(), notes.end(), [](auto &a, auto &b) { return a.pitch < b.pitch; });
    return out;
}

// --- The converted score

int lengthof(const Tnotedata &n)
{
    // 1920 per whole note: breve 3840 .. hemidemisemiquaver 30.
    double l = 3840.0 / std::pow(2.0, n.d);
    l *= 2.0 - std::pow(0.5, n.dots);
    const int p = n.dm & 255, q = n.dm >> 8;
    if (p > 0 && q > 0) l = l * q / p;
    return int(std::lround(l));
}

std::vector<std::vector<Tonset>> scorelines(sv::Tscore &score, sv::Tsession &session)
{
    std::vector<std::vector<Tonset>> lines;
    for (int s = 1; s <= score.stavecount; ++s) {
        computestavepitches(score, session, uint16_t(s), false);
        std::map<int, Tonset> byx;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[s]->objects[k];
            if (o.typ != oknote || o.note.rest) continue;
            byx[o.x].push_back({int(std::lround(o.note.m)), lengthof(o.note)});
        }
        std::vector<Tonset> line;
        for (auto &[x, notes] : byx) {
            std::sort(notes.begin(), notes.end(), [](auto &a, auto &b) { return a.pitch < b.pitch; });
            line.push_back(notes);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string describe(const std::vector<Tonset> &notes, size_t from, size_t count)
{
    std::ostringstream s;
    for (size_t i = from; i < from + count && i < notes.size(); ++i) {
        s << (i > from ? " " : "");
        for (size_t j = 0; j < notes[i].size(); ++j)
            s << (j ? "+" : "") << notes[i][j].pitch << "/" << notes[i][j].length;
    }
    return s.str();
}

// What abc2midi plays of the text, its grace notes left out; false when it
// wrote no MIDI file.
bool abc2midinotes(const QString &abc2midi, const std::string &text, const QString &folder, std::vector<Tonset> &notes)
{
    const QString abcfile = folder + "/tune.abc", midfile = folder + "/tune.mid";
    std::ofstream(abcfile.toStdString(), std::ios::binary) << text;
    QProcess run;
    run.start(abc2midi, {abcfile, "-o", midfile, "-NGUI", "-NGRA", "-NFNP", "-silent"});
    if (!run.waitForFinished(30000)) return false;
    QFile mid(midfile);
    if (!mid.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = mid.readAll();
    mid.close();
    QFile::remove(midfile);
    notes = midinotes(std::string(bytes.constData(), size_t(bytes.size())));
    return true;
}

TEST_F(Abc2midi, EveryLineOfTheExampleTunesAgrees)
{
    const QString abc2midi = QStandardPaths::findExecutable("abc2midi");
    ASSERT_FALSE(abc2midi.isEmpty()) << "abc2midi (Debian abcmidi, installed by scripts/deps.sh) is needed";
    QStringList books;
    for (const char *folder : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples"})
        for (const QString &f : QDir(folder).entryList({"*.abc"}, QDir::Files, QDir::Name))
            books << QString(folder) + "/" + f;
    ASSERT_FALSE(books.isEmpty()) << "the example books of abcmidi and abcm2ps are needed";

    svtest::Scriptedhooks hooks;
    createsuppressedmessages();
    const Tpagesetup saved = defaultpagesetup;
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    QTemporaryDir dir;
    int compared = 0, agreed = 0, excluded = 0, linesagreed = 0;
    std::ostringstream table;
    for (const QString &book : books) {
        for (const Ttune &t : readbook(book.toStdString())) {
            const std::string name = t.book + " X:" + std::to_string(t.number);
            std::string why = exclusion(t), converted;
            if (why.empty()) {
                Tabccharset unsupported;
                Tabcconversion cv;
                std::string title;
                hooks.messages.clear();
                const bool ok =
                    importabc(cv, t.lines, 1, unsupported, converted, title, 0.25, dir.path().toStdString());
                if (!ok || !hooks.messages.empty())
                    why = "the conversion refuses it: " + (hooks.messages.empty() ? std::string("?") : hooks.messages.back().text);
            }
            if (!why.empty()) {
                table << "  " << name << ": left out, " << why << "\n";
                ++excluded;
                continue;
            }
            ++compared;
            resetscore(doc, session);
            resetfonttable();
            Trecordreadresult result;
            ASSERT_TRUE(replacewithrecordscorefile(score, converted, {}, result)) << name;
            QFile::remove(QString::fromStdString(converted));
            const std::vector<std::vector<Tonset>> ours = scorelines(score, session);
            bool twice = false;
            for (const auto &line : ours)
                for (const Tonset &o : line)
                    for (size_t i = 1; i < o.size(); ++i) twice = twice || o[i].pitch == o[i - 1].pitch;
            if (twice) {
                table << "  " << name << ": left out, a chord sounding one pitch twice, which abc2midi plays apart\n";
                --compared;
                ++excluded;
                continue;
            }

            std::vector<Tonset> theirs;
            ASSERT_TRUE(abc2midinotes(abc2midi, withoutrepeats(t), dir.path(), theirs)) << name << ": abc2midi wrote no MIDI file";

            size_t onsets = 0;
            for (const auto &line : ours) onsets += line.size();
            if (onsets == 0 && theirs.empty()) {
                table << "  " << name << ": left out, no pitched note on either side\n";
                --compared;
                ++excluded;
                continue;
            }
            size_t at = 0;
            bool all = true;
            for (size_t l = 0; l < ours.size(); ++l) {
                const std::vector<Tonset> &line = ours[l];
                const bool same = at + line.size() <= theirs.size() &&
                                  std::equal(line.begin(), line.end(), theirs.begin() + long(at));
                if (same) {
                    ++linesagreed;
                } else {
                    all = false;
                    ADD_FAILURE() << name << " line " << l + 1 << "\n  ours:     " << describe(line, 0, line.size())
                                  << "\n  abc2midi: " << describe(theirs, at, line.size());
                }
                at += line.size();
            }
            if (at != theirs.size()) {
                all = false;
                ADD_FAILURE() << name << ": abc2midi plays " << theirs.size() << " onsets, the score holds " << at;
            }
            agreed += all ? 1 : 0;
            table << "  " << name << ": " << ours.size() << " lines, " << at << " onsets, "
                  << (all ? "agree" : "DISAGREE") << "\n";
        }
    }
    defaultpagesetup = saved;
    std::cout << "Tunes compared with abc2midi: " << compared << ", agreeing: " << agreed << " (" << linesagreed
              << " lines); left out: " << excluded << "\n"
              << table.str();
    EXPECT_GT(compared, 0);
}

// Tuplets with a ratio, a count, or one begun inside another: a note holds
// one ratio, so an inner tuplet is left to its outer one, as abc2midi plays it.
TEST_F(Abc2midi, TupletsPlayAsAbc2midiPlaysThem)
{
    const QString abc2midi = QStandardPaths::findExecutable("abc2midi");
    ASSERT_FALSE(abc2midi.isEmpty()) << "abc2midi (Debian abcmidi, installed by scripts/deps.sh) is needed";
    svtest::Scriptedhooks hooks;
    createsuppressedmessages();
    const Tpagesetup saved = defaultpagesetup;
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    QTemporaryDir dir;
    const struct {
        const char *music;
        bool nested;
    } cases[] = {
        {"(3ABc d2 (3:2:4efga b2|", false},
        {"(5:4:5ABcde f4|(7:8:8A/B/c/d/e/f/g/a/ b2|", false},
        {"(7:8:8(3A/A/A/ A/A/A/A/A/|cdef|", true},
        {"(3A(3Bcd efga|", true},
        {"(6:4:6A/B/c/(3d/e/f/ g/a/ b2 c'2|", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        const std::string text = std::string("X:1\nL:1/8\nM:4/4\nK:C\n") + c.music + "\n";
        std::vector<Tonset> theirs;
        ASSERT_TRUE(abc2midinotes(abc2midi, text, dir.path(), theirs));
        Tabccharset unsupported;
        Tabcconversion cv;
        std::string title, converted;
        hooks.messages.clear();
        ASSERT_TRUE(importabc(cv, svtest::textlines(text), 1, unsupported, converted, title, 0.25,
                              dir.path().toStdString()));
        // The inner tuplet, not shown, is told of once.
        EXPECT_EQ(unsupported.test('('), c.nested);
        const auto told = std::count_if(hooks.messages.begin(), hooks.messages.end(), [](const auto &m) {
            return m.text.find("tuplets inside other tuplets") != std::string::npos;
        });
        EXPECT_EQ(told, c.nested ? 1 : 0);
        resetscore(doc, session);
        resetfonttable();
        Trecordreadresult result;
        ASSERT_TRUE(replacewithrecordscorefile(score, converted, {}, result));
        QFile::remove(QString::fromStdString(converted));
        std::vector<Tonset> ours;
        for (const auto &line : scorelines(score, session)) ours.insert(ours.end(), line.begin(), line.end());
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs) << "\n  ours:     " << describe(ours, 0, ours.size())
                                    << "\n  abc2midi: " << describe(theirs, 0, theirs.size());
    }
    defaultpagesetup = saved;
    resetscore(doc, session);
}

// Where the score plays other notes than abc2midi by design; empty when the
// pitches must agree.
std::string playeddifference(const Ttune &t)
{
    bool octaveclef = false;
    for (const std::string &line : t.lines) {
        if (line.rfind("%%MIDI", 0) == 0) {
            static const std::regex harmless(
                "%%MIDI\\s+(program|channel|control|chordprog|bassprog|chordvol|bassvol|beat|gchord|drum|drumon|"
                "drumoff|drumbars|ratio|gracedivider|transpose\\s+0\\s*$)");
            if (!std::regex_search(line, harmless)) return "a MIDI directive that changes what abc2midi plays";
            continue;
        }
        if (isfield(line)) {
            const char f = line[0];
            if (f == 'V') return "voices (V:), which the conversion puts one after another";
            if (f == 'P' && std::regex_search(line, std::regex("^P:\\s*[A-Z0-9().]{2,}")))
                return "a part order (P:), which the reader ignores";
            if (f == 'K' && (line.find("transpose") != std::string::npos || line.find("octave") != std::string::npos))
                return "a transposing key field";
            if (f == 'K' && std::regex_search(line, std::regex("[+-]8"))) octaveclef = true;
            else if (f == 'K' && octaveclef && line.find("clef") != std::string::npos)
                return "a plain clef after an octave clef, under which abc2midi keeps the octave";
            if (f == 'K' && line.find("exp") != std::string::npos) return "an explicit key signature (exp)";
            if (f == 'L' && line.find("1/") == std::string::npos) return "a unit length the reader does not take";
            continue;
        }
        if (line.empty() || line[0] == '%') continue;
        const std::string m = plainmusic(line);
        if (std::regex_search(m, std::regex("K:[^\\]]*[+-]8")))
            return "an octave clef inside a line, a sign there; a stave sounds by the clef it opens with";
        if (std::regex_search(m, std::regex("\\|\\s*[0-9][.,-][0-9]")))
            return "an ending for more than one pass (|1.2), which the reader takes for a first ending";
        if (std::regex_search(m, std::regex("\\}[_=^]?[A-Ga-g][,']*<")))
            return "grace notes before a note shortened by '<', which abc2midi leaves out";
        if (std::regex_search(m, std::regex(":\\|\\s*[0-9][^|]*:\\|")))
            return "a repeat end after a second-time bar, which repeats once more";
        if (m.find("(&") != std::string::npos)
            return "an overlay from '(&' on, which abc2midi starts with its bar and abcm2ps where it is written";
        if (m.find("[V:") != std::string::npos) return "voices, which the conversion does not take";
        if (m.find('~') != std::string::npos || std::regex_search(line, std::regex("![a-z]*(trill|roll|turn|mordent|prall)")) ||
            std::regex_search(m, std::regex("[TMP][_=^]?[A-Ga-g]")))
            return "ornaments, which the score plays by its own figures";
        if (std::regex_search(m, std::regex("\\][0-9/]"))) return "a length after a chord, which the reader ignores";
        if (m.find("[I:") != std::string::npos) return "inline instructions";
    }
    return "";
}

// Note-on pitches in time order (lowest first at one time), the drums left out.
// The sounding pitches in cents above MIDI key 0: a key bent up a quarter
// tone sounds as the key above bent down one.
std::vector<int> pitchsequence(const std::string &midi)
{
    std::vector<int> out;
    for (const Tonset &o : midinotes(midi))
        for (const Tnote &n : o) out.push_back(n.pitch * 100 + n.cents);
    return out;
}

// The key each pitch is played on, bent up from it.
std::vector<int> keys(std::vector<int> cents)
{
    for (int &c : cents) c /= 100;
    return cents;
}

// Pitches agree when nearer each other than either is to the next quarter
// tone, the finest step the tunes write: a temperament's cents are the
// same note, a quarter tone up is not.
bool samepitch(int a, int b) { return std::abs(a - b) < 25; }

bool samepitches(const std::vector<int> &a, const std::vector<int> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), samepitch);
}

// Where two pitch sequences part, with a dozen pitches of each from a few
// before it, in semitones.
std::string firstdifference(const std::vector<int> &ours, const std::vector<int> &theirs)
{
    size_t at = 0;
    while (at < ours.size() && at < theirs.size() && samepitch(ours[at], theirs[at])) ++at;
    std::ostringstream where;
    where << ours.size() << " notes against abc2midi's " << theirs.size() << ", first difference at note " << at + 1
          << ":";
    const size_t from = at >= 3 ? at - 3 : 0;
    where << "\n    ours:    ";
    for (size_t i = from; i < ours.size() && i < from + 12; ++i) where << ours[i] / 100.0 << " ";
    where << "\n    abc2midi:";
    for (size_t i = from; i < theirs.size() && i < from + 12; ++i) where << " " << theirs[i] / 100.0;
    return where.str();
}

std::string readall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The example books of abcmidi and abcm2ps, and the ABC fixtures.
QStringList examplebooks()
{
    QStringList books;
    for (const char *folder : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples", SV_FIXTURES})
        for (const QString &f : QDir(folder).entryList({"*.abc"}, QDir::Files, QDir::Name))
            books << QString(folder) + "/" + f;
    return books;
}

// A run over the books: messages kept, an A4 page, chord names silent (as
// abc2midi -NGUI leaves them); all as they were afterwards.
struct Tcorpusrun {
    svtest::Scriptedhooks hooks;
    const Tpagesetup saved = defaultpagesetup;
    Tcorpusrun()
    {
        initpresets();
        createsuppressedmessages();
        defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
        mutechord = true;
    }
    ~Tcorpusrun()
    {
        defaultpagesetup = saved;
        mutechord = false;
    }
};

// What abc2midi plays of the lines, repeats and grace notes included;
// false when it did not finish.
bool abc2midipitches(const QString &abc2midi, const std::vector<std::string> &lines, const QString &folder,
                     std::vector<int> &pitches)
{
    const QString abcfile = folder + "/tune.abc", midfile = folder + "/tune.mid";
    {
        std::ofstream out(abcfile.toStdString(), std::ios::binary);
        for (const std::string &l : lines) out << l << "\n";
    }
    QFile::remove(midfile);
    QProcess run;
    run.start(abc2midi, {abcfile, "-o", midfile, "-NGUI", "-NFNP", "-silent"});
    if (!run.waitForFinished(30000)) return false;
    pitches = pitchsequence(readall(midfile));
    return true;
}

// How the editor plays a score: repeats taken, an upbeat shifted.
Tbuildoptions playedoptions()
{
    Tbuildoptions options;
    options.pickupshift = true;
    options.repeats = true;
    return options;
}

} // namespace

// The tune converted with the import window's defaults and opened into the
// fixture's score as the editor opens it after Import ABC.
bool Abc2midi::importedastheeditor(svtest::Scriptedhooks &hooks, const std::vector<std::string> &lines, const QString &folder)
{
    Tabccharset unsupported;
    Tabcconversion cv;
    std::string path, title;
    cv.reader.tildeisroll = true;
    hooks.messages.clear();
    const bool converted = importabctune(cv, lines, 1, unsupported, path, title, 0, folder.toStdString());
    if (!converted) return false;
    resetscore(doc, session);
    resetfonttable();
    resetrecordformat();
    const bool opened = openconvertedabc(doc, session, path, cv.reader.infofields).ok;
    resetundo(doc);
    return opened;
}

namespace {

TEST_F(Abc2midi, EveryTuneAbc2midiPlaysIsPlayedWithItsPitches)
{
    const QString abc2midi = QStandardPaths::findExecutable("abc2midi");
    ASSERT_FALSE(abc2midi.isEmpty()) << "abc2midi (Debian abcmidi, installed by scripts/deps.sh) is needed";
    const QStringList books = examplebooks();
    Tcorpusrun run;
    svtest::Scriptedhooks &hooks = run.hooks;
    QTemporaryDir dir;
    int played = 0, agreed = 0, bydesign = 0, silent = 0;
    std::ostringstream table;
    for (const QString &book : books) {
        for (const Ttune &t : readbook(book.toStdString())) {
            const std::string name = t.book + " X:" + std::to_string(t.number);
            // abc2midi plays the tune as written, repeats and grace notes included.
            std::vector<int> theirs;
            ASSERT_TRUE(abc2midipitches(abc2midi, t.lines, dir.path(), theirs)) << name;
            if (theirs.empty()) {
                table << "  " << name << ": abc2midi plays no pitched note\n";
                ++silent;
                continue;
            }
            // The score plays it as the editor does after Import ABC.
            ASSERT_TRUE(importedastheeditor(hooks, t.lines, dir.path())) << name << ": abc2midi plays it, the import refuses it: "
                                   << (hooks.messages.empty() ? std::string("?") : hooks.messages.back().text);
            const std::string ourfile = (dir.path() + "/ours.mid").toStdString();
            hooks.messages.clear();
            const bool built = buildmidiwithoutundo(score, ourfile, playedoptions());
            const std::string why = playeddifference(t);
            const std::string refusal = hooks.messages.empty() ? std::string("?") : hooks.messages.back().text;
            // Voices one after another can put a voice's repeat start before
            // the last voice's repeat end.
            if (!built && why.rfind("voices", 0) == 0) {
                ++bydesign;
                table << "  " << name << ": not played by design (" << why << "): " << refusal << "\n";
                continue;
            }
            EXPECT_TRUE(built) << name << ": not played: " << refusal;
            if (!built) continue;
            ++played;
            const std::vector<int> ours = pitchsequence(readall(QString::fromStdString(ourfile)));
            if (samepitches(ours, theirs)) {
                ++agreed;
                table << "  " << name << ": " << ours.size() << " notes, the same pitches\n";
                continue;
            }
            const std::string where = firstdifference(ours, theirs);
            if (!why.empty()) {
                ++bydesign;
                table << "  " << name << ": differs by design (" << why << "): " << where << "\n";
            } else {
                ADD_FAILURE() << name << ": " << where;
                table << "  " << name << ": DIFFERS: " << where << "\n";
            }
        }
    }
    resetscore(doc, session);
    std::cout << "Tunes played: " << played << ", the same pitches as abc2midi: " << agreed
              << ", different by design: " << bydesign << "; abc2midi silent: " << silent << "\n"
              << table.str();
    EXPECT_GT(played, 50);
}

// The tune without grace notes, decorations (!name!, +name+, '~' and the
// letters that stand for one, J, N and R among them, which abc2midi plays as
// ornaments) and R: fields.
std::vector<std::string> withoutornaments(const std::vector<std::string> &lines)
{
    // Named decorations and graces first: a letter before "!b!A" decorates the A.
    static const std::regex named("![^!]*!|\\+[^+ ]*[^A-Ga-g,'^_=0-9/+ ][^+ ]*\\+|\\{[^}]*\\}");
    static const std::regex letters("~|[~.HJLMNOPRSTuv]*[HJLMNOPRSTuv](?=[._=^]*[A-Ga-g\\[(])");
    const auto decorations = [](const std::string &text) {
        return std::regex_replace(std::regex_replace(text, named, ""), letters, "");
    };
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        if (line.rfind("R:", 0) == 0) continue;
        if (isfield(line) || line.empty() || line[0] == '%') {
            out.push_back(line);
            continue;
        }
        // Quoted texts stay as they are.
        std::string plain;
        size_t at = 0;
        while (at < line.size()) {
            const size_t quote = line.find('"', at);
            const size_t end = quote == std::string::npos ? line.size() : line.find('"', quote + 1);
            plain += decorations(line.substr(at, std::min(quote, line.size()) - at));
            if (quote == std::string::npos) break;
            const size_t close = end == std::string::npos ? line.size() : end + 1;
            plain += line.substr(quote, close - quote);
            at = close;
        }
        out.push_back(plain);
    }
    return out;
}

// Every one-voice tune, its grace notes, decorations and R: fields taken out
// on both sides, plays abc2midi's pitches, unless the score plays it otherwise
// by design.
TEST_F(Abc2midi, EveryOneVoiceTuneWithoutOrnamentsPlaysAbc2midisPitches)
{
    const QString abc2midi = QStandardPaths::findExecutable("abc2midi");
    ASSERT_FALSE(abc2midi.isEmpty()) << "abc2midi (Debian abcmidi, installed by scripts/deps.sh) is needed";
    const QStringList books = examplebooks();
    Tcorpusrun run;
    svtest::Scriptedhooks &hooks = run.hooks;
    QTemporaryDir dir;
    int played = 0, agreed = 0;
    std::ostringstream table;
    for (const QString &book : books) {
        for (const Ttune &t : readbook(book.toStdString())) {
            const bool onevoice = std::none_of(t.lines.begin(), t.lines.end(), [](const std::string &l) {
                return l.rfind("V:", 0) == 0 || l.find("[V:") != std::string::npos;
            });
            if (!onevoice) continue;
            const std::string name = t.book + " X:" + std::to_string(t.number);
            std::vector<std::string> lines = withoutornaments(t.lines);
            // A drone is abc2midi's accompaniment, no note of the tune.
            std::erase_if(lines, [](const std::string &l) { return l.rfind("%%MIDI drone", 0) == 0; });
            std::vector<int> theirs;
            ASSERT_TRUE(abc2midipitches(abc2midi, lines, dir.path(), theirs)) << name;
            if (theirs.empty()) continue;
            ASSERT_TRUE(importedastheeditor(hooks, lines, dir.path())) << name;
            const std::string ourfile = (dir.path() + "/ours.mid").toStdString();
            ASSERT_TRUE(buildmidiwithoutundo(score, ourfile, playedoptions())) << name;
            ++played;
            const std::vector<int> ours = pitchsequence(readall(QString::fromStdString(ourfile)));
            if (samepitches(ours, theirs)) {
                ++agreed;
                continue;
            }
            // The pipes' tidy-up sounds the tune a semitone up, each pitch
            // class on its own track in the pipes' temperament: one melody,
            // told by its keys.
            const bool pipes = std::any_of(t.lines.begin(), t.lines.end(), [](const std::string &l) {
                return std::regex_search(l, std::regex("^K:\\s*HP"));
            });
            std::vector<int> up = keys(theirs);
            for (int &p : up) ++p;
            const std::string why = playeddifference({t.book, t.number, lines});
            if (pipes && why.empty()) {
                EXPECT_EQ(keys(ours), up) << name << ": the pipes' melody a semitone up";
                table << "  " << name << ": by design (the pipes' tidy-up: transposed a semitone up), "
                      << (keys(ours) == up ? "the same melody" : "DIFFERS") << "\n";
                continue;
            }
            const std::string where = firstdifference(ours, theirs);
            table << "  " << name << ": " << (why.empty() ? "DIFFERS" : "by design (" + why + ")") << ", " << where
                  << "\n";
            if (why.empty()) ADD_FAILURE() << name << ": " << where;
        }
    }
    resetscore(doc, session);
    std::cout << "One-voice tunes without ornaments played: " << played << ", abc2midi's pitches: " << agreed << "\n"
              << table.str();
    EXPECT_GT(played, 50);
}


// A voice overlaid on a bar ('&') sounds with that bar, as abc2midi plays
// it, and stands as a second voice under the line's own: at every x holding
// notes of both, the top note's stem is up and the lowest note's down.
TEST_F(Abc2midi, OverlaidVoicesSoundWithTheBarTheyOverlay)
{
    const QString abc2midi = QStandardPaths::findExecutable("abc2midi");
    ASSERT_FALSE(abc2midi.isEmpty()) << "abc2midi (Debian abcmidi, installed by scripts/deps.sh) is needed";
    Tcorpusrun run;
    QTemporaryDir dir;
    const char *const cases[] = {
        "cdef&ABcd|gfed|",                // one overlay, note for note
        "efga&FGAB&CDEF|c4|",             // two overlays
        "c2 d2&ABcB|e4|",                 // overlay notes between the line's own
        "[CE]2 G2&G,4|c/d/e/f/ g2&E2 C2|", // chords, beamed notes
        "GA&EF|Bc d2&G2 B,2|",            // an overlay in a bar with no bar line before it
    };
    for (const char *music : cases) {
        SCOPED_TRACE(music);
        const std::vector<std::string> lines = svtest::textlines(std::string("X:1\nM:C\nL:1/4\nK:C\n") + music + "\n");
        std::vector<int> theirs;
        ASSERT_TRUE(abc2midipitches(abc2midi, lines, dir.path(), theirs));
        ASSERT_TRUE(importedastheeditor(run.hooks, lines, dir.path()));
        const std::string ourfile = (dir.path() + "/ours.mid").toStdString();
        ASSERT_TRUE(buildmidiwithoutundo(score, ourfile, playedoptions()));
        const std::vector<int> ours = pitchsequence(readall(QString::fromStdString(ourfile)));
        EXPECT_TRUE(samepitches(ours, theirs)) << firstdifference(ours, theirs);
        int shared = 0;
        for (int s = 1; s <= score.stavecount; ++s) {
            std::map<int32_t, std::vector<const Tnotedata *>> byx;
            for (int k = 1; k <= score.staves[s]->nobj; ++k) {
                const Tobjectrecord &o = score.staves[s]->objects[k];
                if (o.typ == oknote && !o.note.rest && o.note.nsize == 0) byx[o.x].push_back(&o.note);
            }
            for (auto &[x, notes] : byx) {
                if (notes.size() < 2) continue;
                const auto [low, high] = std::minmax_element(notes.begin(), notes.end(), [](auto a, auto b) { return a->p < b->p; });
                if ((*low)->s == (*high)->s) continue;
                ++shared;
                EXPECT_EQ((*high)->s, 0) << "x " << x;
                EXPECT_EQ((*low)->s, 1) << "x " << x;
            }
        }
        EXPECT_GT(shared, 0) << "no x holds the two voices";
    }
    resetscore(doc, session);
}

// A line that opens with an octave clef sounds an octave from its written
// notes, as a tenor part does; its clef keeps the sign, and a stave that
// opens with a plain clef again sounds as written.
TEST_F(Abc2midi, ALineOpeningWithAnOctaveClefSoundsAnOctaveAway)
{
    const QString abc2midi = QStandardPaths::findExecutable("abc2midi");
    ASSERT_FALSE(abc2midi.isEmpty()) << "abc2midi (Debian abcmidi, installed by scripts/deps.sh) is needed";
    Tcorpusrun run;
    QTemporaryDir dir;
    const struct {
        const char *tune;
        std::vector<int> xpose; // of each stave
        size_t plainfrom = SIZE_MAX; // abc2midi's notes from here sound an octave higher here
    } cases[] = {
        {"K:G clef=treble-8\nGABc|d2B2|\nc2A2|G4|\n", {-12, -12}},
        {"K:C clef=treble+8\nCDEF|G4|\n", {12}},
        // abc2midi keeps the octave under the later plain clef; the page
        // shows a plain clef there, so the second line sounds as written.
        {"K:D clef=treble-8\nDEFG|A4|\n[K:D clef=treble]ABcd|e4|\n", {-12, 0}, 5},
        {"K:F clef=bass\nF,G,A,B,|C4|\n", {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tune);
        const std::vector<std::string> lines = svtest::textlines(std::string("X:1\nM:C\nL:1/4\n") + c.tune);
        std::vector<int> theirs;
        ASSERT_TRUE(abc2midipitches(abc2midi, lines, dir.path(), theirs));
        for (size_t i = c.plainfrom; i < theirs.size(); ++i) theirs[i] += 1200;
        ASSERT_TRUE(importedastheeditor(run.hooks, lines, dir.path()));
        std::vector<int> xpose;
        for (int s = 1; s <= score.stavecount; ++s) xpose.push_back(score.staves[s]->xpose);
        EXPECT_EQ(xpose, c.xpose);
        const std::string ourfile = (dir.path() + "/ours.mid").toStdString();
        ASSERT_TRUE(buildmidiwithoutundo(score, ourfile, playedoptions()));
        const std::vector<int> ours = pitchsequence(readall(QString::fromStdString(ourfile)));
        EXPECT_TRUE(samepitches(ours, theirs)) << firstdifference(ours, theirs);
    }
    resetscore(doc, session);
}

} // namespace
