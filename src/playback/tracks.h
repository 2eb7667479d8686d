// Tracks and channels: which voice of which stave plays on which track,
// quarter-tone twin tracks, and the pitch bends of historical tunings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct Ttrackrecord {
    std::string name;
    int32_t instrument = -1;
    bool quartertone = false;
};

// The tracks of one performance.
struct Ttracks {
    // Index 1..16; track 1 is the conductor track.
    std::array<Ttrackrecord, 17> tracktable;
    // Entry 2s - 1: the track of stave s's upper voice, 2s its lower voice.
    std::vector<uint8_t> voicetracks;
    uint8_t trackcount = 1;
    std::array<int32_t, 17> trackinstruments{};
    uint32_t quartertonetracks = 0; // bit k: track k carries raised quarter tones
    // Per General MIDI program 1..128 the track that plays it for sound-overlay groups.
    std::array<uint8_t, 129> programtracks{};
};

struct Tscore;

int findnamedtrack(const Ttracks &tracks, const Tscore &score, uint16_t stave, int32_t instrument);
int findinstrumenttrack(const Ttracks &tracks, int32_t instrument);
int pitchclasstrack(int key);
// Bend of a pitch class under a temperament, as a fraction of the two
// semitones of the default bend range.
double temperamentbend(int pitchclass, uint8_t temperament);

class Tplaystaves;

// Temperaments 0 (equal) and 5 (quarter tones); nothing for the others.
void assigntracks(Ttracks &tracks, const Tplaystaves &w, uint16_t first, uint16_t last, bool continueon,
                  uint8_t temperament);

// Tracks for the member programs of the sound-overlay groups in use: 1 when
// no group is used, 0 when every member found a track, -1 when one did not.
int assigngrouptracks(Ttracks &tracks, const Tplaystaves &w, uint16_t first, uint16_t last);

// Writes "Temper.MID" into the temporary folder: a major third played equal
// tempered and then just, in three octaves. Returns the file's path.
std::string writetemperamentdemo(uint8_t instrument);

} // namespace sv
