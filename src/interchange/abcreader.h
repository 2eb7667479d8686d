// The ABC reader: the text of one tune (information fields and music lines
// of ABC 1.x) into reader state and, line by line, into note events that the
// conversion turns into staves.
#pragma once

#include "model/common.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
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
    // Voice overlay ('&'): 0 the line's own voice, n the bar's nth overlay;
    // on an overlay's first event, 1 when it starts with its bar, 2 at the
    // event after the last "(&".
    uint8_t overlay;
    uint8_t overlaystart;
    bool overlayanchor;     // "(&" stands before this event
};

struct Tabcdecoration {
    std::string_view name;
    uint8_t symbol;
    char letter;
};
inline constexpr int abcdecorationcount = 42;
extern const std::array<Tabcdecoration, abcdecorationcount> abcdecorations;
std::array<uint8_t, 94> abcinitialdecorationletters();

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

// The reader's state, owned by one reading: a fresh one is the state at
// its start. chordchar and tildeisroll are the caller's to set.
struct Tabcreader {
    char chordchar = '[';            // '[' or '+'
    bool tildeisroll = false;
    // Symbol of each character '!'..'~' met in a music line; U: fields change it.
    std::array<uint8_t, 94> decorationletters = abcinitialdecorationletters();
    uint8_t unitnum = 1, unitden = 8;
    uint8_t defaultduration = 4;
    bool unitgiven = false;
    uint8_t tempobeatnum = 1, tempobeatden = 8;
    uint16_t tempo = 0;              // crotchets per minute, 0 until a Q: field
    int8_t key = 0;
    std::array<int32_t, 7> keyaccidentals = {abcnoaccidental, abcnoaccidental, abcnoaccidental, abcnoaccidental,
                                             abcnoaccidental, abcnoaccidental, abcnoaccidental};  // 'A'..'G'
    bool pipes = false;
    Ttimesigdata meter{4, 4, false, 0};
    Ttimesigdata metershown{4, 4, false, 0};
    int meternumerator = 4;          // decides whether a stave shows a meter
    // The meter, its numerator and the key in force where the last music line
    // began: the line's stave opens with them, whatever the line changes.
    Ttimesigdata linestartmeter{4, 4, false, 0};
    int linestartnumerator = 4;
    int8_t linestartkey = 0;
    // The clef of the tune's K: fields, and the one in force where the last
    // music line began.
    Tabcclef clef;
    Tabcclef linestartclef;
    std::array<std::string, 10> infofields;  // order abcT .. abcF
    // The T: fields after the first, which is the title.
    std::vector<std::string> subtitles;
    // Every C: line of the tune, in order.
    std::vector<std::string> composers;
    int tunenumber = 0;

    // Events 1..eventcount of the line last parsed; event 0 is the line start.
    std::array<Tabcevent, abcmaxevents + 1> events{};
    int eventcount = 0;
    // Events of the last line parsed whose slurs run on into the next line.
    std::vector<int> slursopen;
    // Events a line could not hold, since the last parseabc started.
    int eventsdropped = 0;
    Tabcmusictrace musictrace;

    std::array<Tabcdecoration, abcdecorationcount> decorationcopy = abcdecorations;
    bool firstline = true;
    int slurscarried = 0;  // slurs the line before left open
    // The clef each voice (V:) last had, and the voice now read.
    std::map<std::string, Tabcclef> voiceclefs;
    std::string currentvoice;
    int eventswritten = abcmaxevents;  // events a parse since the last clearing can have written
};

using Tabccharset = std::bitset<256>;

// Where parseabc hands its music lines.
struct Tabcsink {
    std::function<void(bool firstline)> musicline;  // events are in the reader's events
    std::function<void()> discardstaves;            // an X: field
};

// What the score leaves out is marked in unsupported: 'W', 'V' and 'P' for
// those fields, '(' for a tuplet begun inside another.
int parseabc(Tabcreader &rd, const std::vector<std::string> &lines, int density, std::string &title,
             Tabccharset &unsupported, const Tabcsink &sink);
int parseabcline(Tabcreader &rd, const std::string &line, int density, Tabccharset &found);
int8_t parseabckey(Tabcreader &rd, const std::string &field, int &result, std::array<uint8_t, 3> &keybuffer);
// The clef a key field names ("bass", "clef=alto", "treble-8"...); false
// when it names none.
bool parseabcclef(const std::string &field, Tabcclef &clef);
Ttimesigdata parseabcmeter(Tabcreader &rd, const std::string &field, bool firstline, int &result);
int parseabclength(Tabcreader &rd, const std::string &field);
int parseabctempo(Tabcreader &rd, const std::string &field);
int parseabcuserdef(Tabcreader &rd, const std::string &field);
std::string decodeabctext(const std::string &text);
uint8_t findabcdecoration(std::string_view name);

inline bool samemeter(const Ttimesigdata &a, const Ttimesigdata &b)
{
    return a.top == b.top && a.bot == b.bot;
}

} // namespace sv
