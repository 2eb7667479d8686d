// System justification: the music of a system right of x0 is spread so that
// its rightmost object meets the stave's right end.
#pragma once

#include <cstdint>
#include <vector>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// 1 done (also for a system without objects), 0 nothing right of x0. With
// stretchonly a system that runs past its right end is left as it is.
int justifysystem(Tdocument &doc, const Tsession &session, uint16_t s, int32_t x0, bool withmessage, bool stretchonly = false);
// The system of the cursor's stave.
int justifycurrentsystem(Tdocument &doc, const Tsession &session, uint16_t stave, int32_t x0, bool withmessage);

// What the playback hears with a note by where it stands: the accidental
// before it, the grace notes that lead to it, its ornament symbol, a chord
// name over it. Music
// that is spread or squeezed keeps them at their distances from the note.
struct Tnoteattachment {
    uint16_t s;
    int k, note;      // the object and the object it keeps to
    int32_t x, notex; // their places before the move
    // A chord name is heard at the first note from x + lead on: it stays
    // right of the note before (0 when none).
    int before = 0;
    int32_t lead = 0;
    // An ornament heard with the note before for standing midway to after.
    int after = 0;
    int32_t afterx = 0;
    // A grace too far from its note to be heard with it stays so.
    bool unheard = false;
};
std::vector<Tnoteattachment> noteattachments(const Tscore &score, uint16_t first, uint16_t last);
// A syllable of a verse, which goes with its note as a chord name does; a
// lone hyphen between two syllables is not one.
bool lyricsyllable(const Tscore &score, uint16_t s, int k);
// The note syllable k of stave s is sung to: the one nearest its middle; 0
// when the stave has none.
int syllablenote(const Tscore &score, uint16_t s, int k);
// Moves each object with its note; only objects that stood right of from.
void keepnoteattachments(Tscore &score, const std::vector<Tnoteattachment> &attachments, int32_t from);

} // namespace sv
