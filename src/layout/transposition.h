// Transposition of staves by semitones. Pitches are never computed: notes
// move by stave positions and explicit accidentals change, as each key
// signature met along the stave decides; chord names in transposable texts
// are rewritten, and clefs may be changed with the notes kept in pitch.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

// One run, as the Transposing dialog asks for it.
struct Ttransposition {
    int semitones = 0;            // -24..24, negative down
    uint8_t clef = clefnone;      // every clef becomes this code; clefnone keeps them
    bool stems = false;           // optimise the stems afterwards
    bool respace = true;          // keep the music clear of wider key signatures
    bool clearoctavemarks = false; // the changed clefs lose their 8 markers
    int sixkey = 0;               // 6 or -6: how a key of six accidentals is written
    std::vector<bool> selected;   // by stave number; entry 0 unused
    uint16_t first = 1, last = 0; // the staves the run may respace
};

// Every stave selected; the range the whole score.
Ttransposition wholescoretransposition(const Tscore &score, int semitones);

// The first key code of the selected staves in first..last that the whole
// distance turns into more than five sharps or flats, else 0.
int8_t findsixaccidentalkey(const Tscore &score, const std::vector<bool> &selected, uint16_t first, uint16_t last,
                            int semitones);
// Asks which way a key of six accidentals that findsixaccidentalkey found
// is written: 6 for sharps, -6 for flats; 0 without asking for other keys.
int asksixaccidentalkey(int8_t found);
// A selected stave whose first clef carries an 8 marker.
bool octaveclefselected(const Tscore &score, const std::vector<bool> &selected);

// One semitone up or down of every selected stave; false, with the error
// shown and nothing moved, when a stave has music before its key signature.
bool transposesemitone(Tscore &score, const std::vector<bool> &selected, bool up);
// Seven positions up or down, key signatures kept.
void transposeoctave(Tscore &score, const std::vector<bool> &selected, bool up);
// Where a clef puts its middle line, in diatonic steps; 99 for the clefs
// other than treble, bass, alto and tenor.
int clefoffset(uint8_t clef);
// Every clef of stave s becomes clef; the music keeps its pitch.
void changeclefs(Tscore &score, uint16_t s, uint8_t clef, bool clearoctavemarks);
// Chord names of a text one semitone up or down, cut to capacity.
std::string transposechordnames(std::string_view text, bool up, std::size_t capacity);

// Carries the run out (key signatures added, notes moved, clefs, stems,
// respacing); false when the key-signature check refused.
bool runtransposition(Tscore &score, const Tsession &session, const Ttransposition &t);

} // namespace sv
