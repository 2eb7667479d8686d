// The geometry of notes that drawing reads: each chord laid out before it is
// drawn, and the beam groups (gathered across staves from any member,
// sloped, cleared of the heads, levels and stubs) whose stem-end points go
// back into their notes. The renderer draws what these give it.
#pragma once

#include "model/common.h"
#include "model/score.h"

#include <cstdint>
#include <vector>

namespace sv {

struct Tsession;

// Line distance of a stave: by size for normal and drum staves, by TAB size
// for TAB staves.
int stavelinedistance(const Tstaverecord &r);
// Offset of line i (0-based) from the middle line, in lines: 0, 1, -1, 2 ...
int staveline(int i);
// The offsets of a stave's outermost lines from its `sy`; 0 and 0 without
// lines.
void stavelineextent(const Tstaverecord &r, int &top, int &bottom);
// The same into `linetop` and `linebottom` of stave s, which hit tests, TAB
// letters and octave marks read. A stave with no lines or no width keeps
// the ones it has.
void layoutstavelines(Tscore &score, uint16_t s);
// The layout step before a page is drawn alone: the line offsets of each
// stave on it (a stave of page 0 counts as on page 1).
void layoutpage(Tscore &score, int page);

// The chord of note i on stave s, laid out unless done; beam links move to
// the stem-end note.
void preparechord(Tscore &score, const Tsession &session, uint16_t s, int i);
// Every chord of the stave that no edit has laid out yet.
void preparestavechords(Tscore &score, const Tsession &session, uint16_t s);
// Marks every note of the stave for a fresh chord layout.
void invalidatestavechords(Tscore &score, uint16_t s);

int beamcount(const Tnotedata &n);
double clampslope(double slope);

// One note of a laid-out beam group; `n` is its payload as stored.
struct Tbeamnote {
    uint16_t stave = 0;
    int index = 0;
    Tnotedata n{};
    double basex = 0, basey = 0; // stem base
    double px = 0, py = 0;       // stem x and the beam line's y there
    bool up = true;
    bool small = false; // a cue or grace note
    int beams = 0;
    int lo = 0, hi = 0; // beam levels the note spans
    int joined = 0;     // beams joining it to its left neighbour
    int leftstubs = 0, rightstubs = 0;
    int r = 0; // level where its right stubs begin
};

// A beam group by x, with its beam line y = slope * x + c.
struct Tbeamgroup {
    std::vector<Tbeamnote> notes;
    double slope = 0, c = 0;
    int thickness = 0, pitch = 0; // a beam's thickness, thickness plus gap
    bool smallstave = false, smallnotes = false;
    // The beam line's y at x, to the nearest even on a tie.
    int liney(double x) const;
};

// Lays out the beam group holding note `note` of stave s (chords not yet
// laid out first), flattens it when any note asks for a flat beam, and
// stores each note's beam line and stem-end points. False when the note
// holds no beam link or the group has fewer than two notes.
bool layoutbeamgroup(Tscore &score, const Tsession &session, uint16_t s, int note, Tbeamgroup &group);
// The same, for the points it stores.
void layoutbeamgroup(Tscore &score, const Tsession &session, uint16_t s, int note);
// The geometry of the group as laid out, for drawing: nothing is computed
// or stored, the chords are taken as they stand.
bool beamgroupgeometry(const Tscore &score, uint16_t s, int note, Tbeamgroup &group);

} // namespace sv
