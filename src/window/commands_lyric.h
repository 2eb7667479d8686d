// Starting lyric and chord-name typing: the caret placed under (or above) the
// music of the cursor stave, the tool bars coloured, the tool's font taken;
// and the underscores that carry a lyric syllable up to the next note.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class TMDIChild;
struct Tscore;
struct Tsession;

// The x of the first note (or rest, unless skipped) of the stave right of x;
// x itself when there is none.
int32_t firstnoteafter(const Tscore &score, uint16_t s, int32_t x, bool skiprests);
void setlyricentry(TMDIChild &w, bool on);
void setchordentry(TMDIChild &w, bool on);
void startlyric(TMDIChild &w);
void startchordname(TMDIChild &w);
void acLyricExecute(TMDIChild &w);
void acChordmodeExecute(TMDIChild &w);
// The syllable padded with underscores until it is wider than the room up to
// the next note; x advances by the width of each underscore.
std::string extendlyric(const Tscore &score, const Tsession &session, const std::string &syllable, uint16_t s,
                        int32_t &x);
// The width of the last lyric syllable placed.
extern int32_t lyricwidth;

} // namespace sv
