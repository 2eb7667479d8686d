// The ABC reader: the text of one tune (information fields and music lines
// of ABC 1.x) into reader state and, line by line, into note events that the
// conversion turns into staves.
#pragma once

#include "model/common.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

inline constexpr int abcmaxevents = 250;
inline constexpr int32_t abcnoaccidental = INT32_MAX;
inline constexpr uint8_t abcnobar = 8;
inline constexpr uint8_t abcnodecoration = 254;

// A clef named in a key field.
struct Tabcclef {
    uint8_t clef = cleftreble;
    bool up8 = false;
    bool dn8 = false;
};

struct Tabcevent {
    char letter;            // 'A'..'G', 'Z' rest, 0 inline key or meter
    int32_t octave;
    uint8_t greater;
    uint8_t less;
    uint8_t lengthnum;
    uint8_t lengthden;
    uint16_t tuplet;        // packed (p low, q high)
    uint8_t tupletnumber;
    uint8_t defaultduration;
    uint8_t chordstate;     // 0 none, 1 first note, 2 further note
    int32_t accidental;     // abcnoaccidental or -4..4 (3 and 4 a quarter and three quarters of a tone)
    uint8_t barafter;       // abcnobar, 0 |, 1 ||, 2 |:, 3 :|, 4 ::, 5 |]
    uint8_t ending;
    bool tie;
    bool joined;
    bool grace;
    bool staccato;
    sstring<10> annotation;
    bool roll;
    uint8_t decoration;
    bool keychange;
    int8_t newkey;
    Ttimesigdata newmeter;
    uint8_t object;
    uint8_t slurstart;
    uint8_t slurouter;      // a further slur closed here, opened at that event (nested slurs)
    uint8_t slursin;        // slurs closed here that opened on the line before
    bool clefchange;        // an inline key field that names a clef
    Tabcclef newclef;
    bool barrest;           // 'Z': its length counts whole bars
};

struct Tabcdecoration {
    std::string_view name;
    uint8_t symbol;
    char letter;
};
inline constexpr int abcdecorationcount = 42;
extern const std::array<Tabcdecoration, abcdecorationcount> abcdecorations;
// Symbol of each character '!'..'~' met in a music line; U: fields change it.
extern std::array<uint8_t, 94> abcdecorationletters;

// Reader state.
extern uint8_t abcunitnum, abcunitden;
extern uint8_t abcdefaultduration;
extern bool abcunitgiven;
extern uint8_t abctempobeatnum, abctempobeatden;
extern uint16_t abctempo;            // crotchets per minute, 0 until a Q: field
extern int8_t abckey;
extern std::array<int32_t, 7> abckeyaccidentals;  // 'A'..'G'
extern bool abcpipes;
extern Ttimesigdata abcmeter;
extern Ttimesigdata abcmetershown;
extern int abcmeternumerator;        // decides whether a stave shows a meter
// The meter, its numerator and the key in force where the last music line
// began: the line's stave opens with them, whatever the line changes.
extern Ttimesigdata abclinestartmeter;
extern int abclinestartnumerator;
extern int8_t abclinestartkey;
// The clef of the tune's K: fields, and the one in force where the last
// music line began.
extern Tabcclef abcclef;
extern Tabcclef abclinestartclef;
extern std::array<std::string, 10> abcinfofields;  // order abcT .. abcF
// The T: fields after the first, which is the title.
extern std::vector<std::string> abcsubtitles;
// Every C: line of the tune, in order.
extern std::vector<std::string> abccomposers;
extern int abctunenumber;
extern char abcchordchar;            // '[' or '+'
extern bool abctildeisroll;

// Events 1..abceventcount of the line last parsed; event 0 is the line start.
extern std::array<Tabcevent, abcmaxevents + 1> abcevents;
extern int abceventcount;
// Events of the last line parsed whose slurs run on into the next line.
extern std::vector<int> abcslursopen;
// Events a line could not hold, since the last parseabc started.
extern int abceventsdropped;

// Where the last parseabc found, or missed, the tune's music: lines of the
// text it was given, from 1; 0 for none. Says why a tune made no stave.
struct Tabcmusictrace {
    int lines = 0;          // lines in the text
    int keyline = 0;        // the last K: field
    int blankend = 0;       // the blank line that ended the tune before more lines
    int emptyline = 0;      // the first music line that made no stave
    std::string emptytext;
    int emptycount = 0;
    int newtune = 0;        // the last X: field that dropped the staves before it
};
extern Tabcmusictrace abcmusictrace;

using Tabccharset = std::bitset<256>;

// Where parseabc hands its music lines.
struct Tabcsink {
    std::function<void(bool firstline)> musicline;  // events are in abcevents
    std::function<void()> discardstaves;            // an X: field
};

// Back to the state at program start (U: letters included).
void resetabcreader();

// What the score leaves out is marked in unsupported: 'W', 'V' and 'P' for
// those fields, '(' for a tuplet begun inside another.
int parseabc(const std::vector<std::string> &lines, int density, std::string &title, Tabccharset &unsupported,
             const Tabcsink &sink);
int parseabcline(const std::string &line, int density, Tabccharset &found);
int8_t parseabckey(const std::string &field, int &result, std::array<uint8_t, 3> &keybuffer);
// The clef a key field names ("bass", "clef=alto", "treble-8"...); false
// when it names none.
bool parseabcclef(const std::string &field, Tabcclef &clef);
Ttimesigdata parseabcmeter(const std::string &field, bool firstline, int &result);
int parseabclength(const std::string &field);
int parseabctempo(const std::string &field);
int parseabcuserdef(const std::string &field);
std::string decodeabctext(const std::string &text);
uint8_t findabcdecoration(std::string_view name);

inline bool samemeter(const Ttimesigdata &a, const Ttimesigdata &b)
{
    return a.top == b.top && a.bot == b.bot;
}

} // namespace sv
