/*
 * Assigns the voices of staves and the programs of overlay groups to tracks 2 to 16, computes
 * pitch bends for temperaments and writes a short MIDI demonstration. assigntracks rebuilds the
 * track table and voicetracks; assigngrouptracks has to come after it, because it takes the tracks
 * listed in voicetracks as occupied and hands out free ones. In the lookups and the voice table 0
 * stands for no track. The bend calculation and the demonstration use none of that state.
 */
#include "playback/tracks.h"

#include "model/common.h"
#include "model/score.h"
#include "operations/playbackprep.h"
#include "playback/midistream.h"
#include "services/files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace sv {

namespace {

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values, so a signed char has to pass through unsigned
    // char first.
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Ratios to C for temperaments 1..3, cents for 4 and 6.
const double tunings[7][12] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 2187.0 / 2048, 9.0 / 8, 32.0 / 27, 81.0 / 64, 4.0 / 3, 729.0 / 512, 3.0 / 2, 128.0 / 81, 27.0 / 16,
     16.0 / 9, 243.0 / 128},
    {1, 25.0 / 24, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3, 45.0 / 32, 3.0 / 2, 8.0 / 5, 5.0 / 3, 9.0 / 5, 15.0 / 8},
    {1, 1.044938, 1.11806, 1.196303, 1.25, 1.337464, 1.397566, 1.495453, 1.562475, 1.671817, 1.788706,
     1.869194},
    {33, 19.3, 52.6, 33, 35, 33, 17.4, 40.6, 33, 33, 33, 36.9},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, -100, 0, -100, 0, 0, -100, 0, 100, 0, 100, 0},
};

} // namespace


// Names are compared without regard to case and the instrument must match too, so staves named
// alike with different instruments stay apart. Unused records hold instrument -1.
int findnamedtrack(const Ttracks &tracks, const Tscore &score, uint16_t stave, int32_t instrument)
{
    const std::string name = lower(score.staves[stave]->sname.str());
    for (int k = 2; k <= 16; ++k)
        if (tracks.tracktable[size_t(k)].instrument == instrument && lower(tracks.tracktable[size_t(k)].name) == name)
            return k;
    return 0;
}

int findinstrumenttrack(const Ttracks &tracks, int32_t instrument)
{
    for (int k = 2; k <= 16; ++k)
        if (tracks.tracktable[size_t(k)].instrument == instrument) return k;
    return 0;
}

int pitchclasstrack(int key)
{
    // The remainder of a negative key is negative in C++ and is lifted back into range: key -1
    // becomes 11 and then track 13, key 60 gives track 2.
    return ((key % 12) + 12) % 12 + 2;
}

double temperamentbend(int pitchclass, uint8_t temperament)
{
    // Rows 0 and 5 must not reach the formula below: row 5 holds zeros, whose logarithm is minus
    // infinity, and row 0 would bend each note down to C.
    if (temperament > 6 || temperament == 0 || temperament == 5 || pitchclass < 0 || pitchclass > 11) return 0;
    const double value = tunings[temperament][pitchclass];
    // Ratios become the distance from the equal-tempered note: for temperament 2 and pitch class
    // 4, 5/4 is 386.31 cents, less 400 gives -13.69, and the result is about -0.068.
    double cents = temperament == 4 || temperament == 6 ? value
                                                         : 1200.0 * std::log2(value) - 100.0 * pitchclass;
    // A fraction of the receiver's default bend range of two semitones.
    return cents / 200.0;
}

void assigntracks(Ttracks &tracks, const Tplaystaves &w, uint16_t first, uint16_t last, bool continueon,
                  uint8_t temperament)
{
    const Tscore &score = w.score();
    // Both refusals come before the first write, so a rejected call leaves the previous assignment
    // in place.
    if (first < 1 || last > score.stavecount || first > last) return;
    if (temperament != 0 && temperament != 5) return;
    const bool quarter = temperament == 5;
    // A quarter-tone track has its twin at t + 1, so the limit of 15 keeps that index inside the
    // 17-entry table.
    const int limit = quarter ? 15 : 16;
    tracks.trackcount = 1;
    tracks.quartertonetracks = 0;
    for (Ttrackrecord &t : tracks.tracktable) t = Ttrackrecord{};
    tracks.voicetracks.assign(size_t(2 * score.stavecount + 2), 0);
    // Staves with equal name and instrument share a track; otherwise the number after trackcount
    // is tried. With quarter tones, a first stave on track 2 gets twin 3 and mask value 8, and the
    // next new one starts at 4.
    auto place = [&](uint16_t s, int32_t instrument) {
        int t = findnamedtrack(tracks, score, s, instrument);
        if (t == 0) t = tracks.trackcount + 1;
        if (t > limit) {
            int same = findinstrumenttrack(tracks, instrument);
            // Past the channels: share a track of the same instrument, else the last channel.
            t = same != 0 ? same : limit;
        }
        tracks.trackcount = uint8_t(std::max<int>(tracks.trackcount, t));
        tracks.tracktable[size_t(t)].name = w[s].sname.str();
        tracks.tracktable[size_t(t)].instrument = instrument;
        if (quarter) {
            Ttrackrecord &twin = tracks.tracktable[size_t(t + 1)];
            twin.name = w[s].sname.str();
            twin.instrument = instrument;
            twin.quartertone = true;
            tracks.quartertonetracks |= 1u << (t + 1);
            tracks.trackcount = uint8_t(std::max<int>(tracks.trackcount, t + 1));
        }
        return uint8_t(t);
    };
    for (uint32_t s = first; s <= last; ++s) {
        if (!w.isstave(uint16_t(s))) continue;
        const Tstaverecord &r = w[uint16_t(s)];
        if (r.stype >= 5) continue;
        // Separate tracks need two different programs and a lower one that is not 0. Stave 3 then
        // fills entries 5 and 6 from midiU and midiD; otherwise both entries hold the midiU track.
        if (!quarter && r.stype != 1 && r.twoparts && r.midiD != 0 && r.midiU != r.midiD) {
            tracks.voicetracks[2 * s - 1] = place(uint16_t(s), r.midiU);
            tracks.voicetracks[2 * s] = place(uint16_t(s), r.midiD);
        } else {
            uint8_t t = place(uint16_t(s), r.midiU);
            tracks.voicetracks[2 * s - 1] = tracks.voicetracks[2 * s] = t;
        }
    }
    for (int k = 2; k <= tracks.trackcount; ++k)
        tracks.trackinstruments[size_t(k)] = tracks.tracktable[size_t(k)].instrument;
}


int assigngrouptracks(Ttracks &tracks, const Tplaystaves &w, uint16_t first, uint16_t last)
{
    const Tscore &score = w.score();
    tracks.programtracks.fill(0);
    std::array<bool, 256> inuse{};
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!w.isstave(uint16_t(s))) continue;
        const Tstaverecord &r = w[uint16_t(s)];
        inuse[r.midiU] = inuse[r.midiD] = true;
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].typ == okpatch) inuse[size_t(r.objects[i].patch.cpatch1 & 0xFF)] = true;
    }
    bool any = false;
    // Only numbers of named groups stay marked; if there are none, the function ends with
    // programtracks all zero.
    for (int g = 130; g <= 255; ++g)
        if (!inuse[size_t(g)] || score.stavegroups[g].name.empty()) inuse[size_t(g)] = false;
        else any = true;
    if (!any) return 1;
    std::array<bool, 17> used{};
    used[1] = used[10] = true;
    for (uint8_t t : tracks.voicetracks)
        if (t <= 16) used[t] = true;
    for (int g = 130; g <= 255; ++g) {
        if (!inuse[size_t(g)]) continue;
        for (const Tgroupmember &m : score.stavegroups[g].members) {
            if (m.instrument < 1 || m.instrument > 128 || tracks.programtracks[m.instrument] != 0) continue;
            int t = 2;
            while (t <= 16 && used[size_t(t)]) ++t;
            // Tracks given out before the search runs out stay recorded.
            if (t > 16) return -1;
            used[size_t(t)] = true;
            tracks.trackinstruments[size_t(t)] = m.instrument;
            tracks.programtracks[m.instrument] = uint8_t(t);
        }
    }
    return 0;
}

// A pitch bend moves a whole channel, so the lower note stays on channel 0 and only the third, on
// channel 1, is bent.
std::string writetemperamentdemo(uint8_t instrument)
{
    const std::string path = (std::filesystem::path(tempfolder()) / "Temper.MID").string();
    Tmidistream out(path);
    out.writeheader(1, 2, 96);
    out.begintrack();
    out.writetext("Produced by Tollanby Software");
    out.writetempo(120, 0);
    out.writeendoftrack(0);
    out.finishtrack();
    out.begintrack();
    out.writeprogramchange(0, instrument, 0);
    out.writeprogramchange(1, instrument, 0);
    out.writepitchbend(0, 8192, 0);
    double t = 0;
    for (int o = -1; o <= 1; ++o) {
        // From the second octave on, this undoes the bend left by the octave before.
        out.writepitchbend(1, 8192, t);
        t += 1;
        out.writenoteon(0, 60 + 12 * o, 100, t);
        out.writenoteon(1, 64 + 12 * o, 100, t);
        t += 4;
        out.writenoteoff(0, 60 + 12 * o, t);
        out.writenoteoff(1, 64 + 12 * o, t);
        // 7631 lies 561 below the centre 8192; over a range of two semitones that is 561 / 8192 *
        // 200, about 13.7 cents, by which the equal-tempered major third exceeds 5/4.
        out.writepitchbend(1, 7631, t);
        out.writenoteon(0, 60 + 12 * o, 100, t);
        out.writenoteon(1, 64 + 12 * o, 100, t);
        t += 4;
        out.writenoteoff(0, 60 + 12 * o, t);
        out.writenoteoff(1, 64 + 12 * o, t);
    }
    out.writeendoftrack(t);
    out.finishtrack();
    out.closetrack();
    return path;
}

} // namespace sv
