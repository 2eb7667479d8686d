// The colours the score is drawn in, as the user set them in the Colours
// section of the settings. Values are 0x00BBGGRR.
#pragma once

#include <cstdint>

namespace sv {

extern uint32_t inkcolour;        // Ink: normal drawing
extern uint32_t papercolour;      // Paper: page background; drawing in it erases
extern uint32_t selectingcolour;  // Selecting
extern uint32_t editcolour;       // Edit
extern uint32_t putativecolour;   // Putative: an object about to be inserted
extern uint32_t modnotecolour;    // Modnote: notes in tuplets
extern uint32_t invisiblecolour;  // Invisible
extern uint32_t erasecolour;      // Erase: white-out shapes on screen
extern uint32_t anchorcolour;     // Anchor: curve anchors
extern uint32_t markedcolour;     // Marked
extern uint32_t universalcolour;  // Universal: global objects
extern uint32_t replicatecolour;  // Replicate
extern uint32_t transposecolour;  // Transpose
extern uint32_t immobilecolour;   // Immobile
extern uint32_t warningcolour;    // Warning
extern uint32_t cursorcolour;     // Cursor
extern uint32_t stringscolour;    // Strings: attachment lines
extern uint32_t blockcolour;      // Block
extern uint32_t linecolour;       // Line: rubber bands

// Every colour back to its default.
void resetdrawcolours();
// Reads every colour from the Colours section of the open settings store; a
// key that is missing or not a number gives the default.
void readdrawcolours();

} // namespace sv
