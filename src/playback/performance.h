// The performance builder: a range of staves becomes score events, timed,
// with repeats, ornaments and dynamics, then MIDI events on tracks, then a
// Standard MIDI File. The score is only read: what the build works out it
// keeps to itself.
#pragma once

#include "playback/tracks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct Tscore;
struct Tstaverecord;

struct Tscoreevent {
    double time = 0;
    double length = 0;      // a note's length with its tied notes
    double value = 0;       // time signature's bar length; tempo; a note's sounding length
    double ownlength = 0;
    int32_t key = 0;        // position key: system x 10000 + x
    int32_t voice = 0;
    int32_t data[3] = {0, 0, 0};
    uint16_t stave = 0;
    uint32_t chord = 0;     // a chord symbol's text: 1 + its place in the build's list of them
    uint8_t object = 0;
    uint8_t kind = 0;       // 0 note or rest, 1 key, 2 time signature, 3 barline, 4 tempo, 5 instrument, 6 chord symbol, 7 arpeggio
    uint8_t notekey = 0;
    uint8_t instrument = 0;
    bool silent = false;
    bool quartertone = false;
    bool tiedon = false;
    bool firstinbar = false;
    bool rest = false;
    bool repeatsign = false;
    bool volta = false;
    bool repeatend = false;
};

enum Tperformancekind : uint8_t {
    pkprogram = 0, pknoteoff = 2, pkkeysig = 3, pktimesig = 4, pknoteon = 5, pktempo = 6, pkendmarker = 7
};

// What a note is to the written note it sounds for: the note itself, or a
// note of the figure a grace group, ornament or tremolo plays in its place;
// or a note of a chord name's chord.
enum Tnoterole : uint8_t { nrplain = 0, nrgrace = 1, nrgracemain = 2, nrornament = 3, nrchordname = 4 };

struct Tperformanceevent {
    double time = 0;
    uint16_t track = 1;
    uint16_t instrument = 0;
    uint16_t stave = 0;
    uint8_t object = 0;
    int32_t key = 0;        // position key
    bool percussion = false;
    uint8_t kind = 0;
    uint8_t data1 = 0, data2 = 0, data3 = 0;
    bool quartertone = false;
    int32_t tempo = 0;
    uint8_t velocity = 0;
    uint8_t role = nrplain;
    uint8_t writtenkey = 0; // the key of the written note
    double written = 0;     // the written note's length in crotchets, its ties included
};

struct Tplayposition {
    int32_t x = 0;
    uint16_t stave = 0;
    double secondspercrotchet = 0.5;
    double time = 0;
};

// What one build made: the score's events, the MIDI events on their
// tracks, and the places the play window's marker follows.
struct Tperformance {
    std::vector<Tscoreevent> scoreevents;
    std::vector<Tperformanceevent> events;
    std::vector<Tplayposition> playpositions;
    Ttracks tracks;
};

struct Tbuildoptions {
    bool pickupshift = false;
    int32_t tempo = -120;       // above 0 fixed; otherwise -tempo/120 is the speed factor
    uint8_t instrument = 0;     // every track plays it when not 0
    uint16_t firststave = 1;
    uint16_t laststave = 0;     // 0: the stave count
    int32_t fromx = 0;
    uint8_t rangekind = 4;      // 0 stave, 1 braced staves, 2 system, 3 page, 4 piece
    bool continueon = false;
    bool repeats = true;
    bool graceasnormal = false;
    int32_t proximity = 0;
    bool nofile = false;
    bool nomessages = false;
    bool onebarmultirests = false;
    bool tupletratios = true;
};

// True when a performance was built (and the file written unless nofile);
// a file that could not be written is said, and one of that name kept.
// `temperament` is the tuning the build settles for the score: quarter
// tones when its quarter-tone accidentals are in use.
bool buildperformance(const Tscore &score, const std::string &filename, const Tbuildoptions &options,
                      uint8_t &temperament, Tperformance &made);
// The same, the score keeping the settled tuning.
bool buildmidifile(Tscore &score, const std::string &filename, const Tbuildoptions &options, Tperformance &made);
bool buildmidifile(Tscore &score, const std::string &filename, const Tbuildoptions &options);
// Save MIDI's entry: the whole range from fromx 0.
bool buildmidiwithoutundo(Tscore &score, const std::string &filename, Tbuildoptions options, Tperformance &made);
bool buildmidiwithoutundo(Tscore &score, const std::string &filename, Tbuildoptions options);
// What the play window's Save MIDI asks for the whole score with repeats,
// as it opens on this score: its proximity, grace-note choice and tempo.
// Every other writer of the whole score as a MIDI file asks the same.
Tbuildoptions wholescoremidioptions(const Tscore &score);

// Seconds of sounding length lost by articulation: the fraction kept.
double articulationfraction(uint8_t stac);
// The Note On velocity of a note (quiet percentage, accent on the first of a bar).
int noteonvelocity(int velocity, int32_t quiet, bool firstinbar, bool accents);
// Group notes replaced by their members' notes on the members' tracks.
// The track count grows by the members' tracks.
std::vector<Tperformanceevent> expandgroupnotes(const Tscore &score, Ttracks &tracks,
                                                const std::vector<Tperformanceevent> &events);
// Repetitions of a stem tremolo: the note's ticks over the stroke value's, times the dots.
int tremolocount(uint8_t code, uint8_t dots, uint8_t strokes);
// How late an arpeggiated chord note starts: one step per chord note it follows.
double arpeggiodelay(const Tscore &score, uint16_t s, int k, bool downward);
double arpeggiodelay(const Tstaverecord &r, int k, bool downward);
// Orders performance events: time, then track, then kind.
bool compareperformanceevents(const Tperformanceevent &a, const Tperformanceevent &b);
// Puts the events in that order, equal events as they were made.
void sortperformance(std::vector<Tperformanceevent> &events);

} // namespace sv
