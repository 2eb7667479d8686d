// Commands that change notes: the accidental of the focus note, tuplet
// ratios and marks, the tuplet tool that fills a span with notes, the
// principal beam, stems of a beam group, dotted ties and the enharmonic
// respelling.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class TMDIChild;
struct Tscore;

// The focus note's accidental becomes the kind (-4..4), a new accidental
// object when it had none; false, with nothing changed, when the focus is
// no note or its full stave has no room.
bool setnoteaccidental(TMDIChild &w, int8_t kind);
bool deletenoteaccidental(TMDIChild &w);
// Every note of the chord of note k (same x and stem) lasts b/a of its value.
void settupletratio(Tscore &score, uint8_t a, uint8_t b, uint16_t s, int k);
// The selected notes and rests as a tuplet a:b with the mark n.
void maketuplets(TMDIChild &w, uint8_t a, uint8_t b, uint8_t n);
void acTripletiseExecute(TMDIChild &w);
// The stave position for notes put between x1 and x2.
int8_t tupletnoteposition(const Tscore &score, uint16_t s, uint8_t stem, int32_t x1, int32_t x2);
struct Ttupletchoice {
    int count = 3;      // notes in all, 2..99
    int playedin = 2;   // in the time of
    bool includelast = false;
    bool beamed = false;
};
// The two selected notes' span filled as the choice says; false after a
// refusal that the user is told of.
bool filltuplet(TMDIChild &w, const Ttupletchoice &choice);
void tbtupletClick(TMDIChild &w);
void miPrincipalBeamonlyClick(TMDIChild &w);
void miReversestemofallClick(TMDIChild &w);
void miOptimisenotestemsClick(TMDIChild &w);
void miMaketiedottedClick(TMDIChild &w);
// Choice 1 or 2 of the two names "letter+accidental" separated by a comma.
void respellfocus(TMDIChild &w, const std::string &choices, int choice);
void acExtPropExecute(TMDIChild &w);

void installnotecommands(TMDIChild &w);

} // namespace sv
