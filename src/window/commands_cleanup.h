// The repair commands of Tools > Other: objects off the paper, hyphens
// joined to lyric syllables, duplicate fermatas and the keyboard pair of
// every system.
#pragma once

namespace sv {

class TMDIChild;

void miDeleteoffscreenobjectsClick(TMDIChild &w);
void miSeparateHyphensinLyricsClick(TMDIChild &w);
void miDelDuplicFermataClick(TMDIChild &w);
void acHuntthepianoExecute(TMDIChild &w);
// Clears and guesses again the function of every text of a chosen extent.
void miGuesstexttypesfromscratchClick(TMDIChild &w);
// The status-line hints of these commands and of the other Tools items
// that have one.
void installcleanupcommands(TMDIChild &w);

} // namespace sv
