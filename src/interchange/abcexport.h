// Score to ABC text: one music line per stave, the tune's information fields
// from the score options, and the tune book operations that store it.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// What the export dialog holds besides the score itself.
struct Tabcexportfields {
    // Readers number tunes from 1.
    int tunenumber = 1;
    std::string title;
    std::string composer;
    std::string key = "C";
    std::string unittext;   // "1/8" ...
    bool withtempo = true;
};

std::string abckeyname(int key);
// Modes 0 major, 1 minor, 2 Mix, 3 Dor, 4 Phr, 5 Lyd, 6 Loc.
std::string abcmodekeyname(int key, int mode);
std::string abcmetertext(uint32_t meter);
int abcunitindex(const std::string &unittext);
int defaultabcunit(uint32_t meter);
// The name of the note at a stave position under the clef (treble for
// clefs without pitch).
std::string abcpitchtext(int position, uint8_t clef = 0);
// The unit index u says which duration is one L: unit.
std::string abclengthtext(const Tnotedata &note, bool broken, int unit);

// The stave's music line; key and meter in force carry over to the next stave.
std::string abcstaveline(const Tstaverecord &r, int8_t &key, uint32_t &meter, int unit);

// Title and composer read off stave 1's texts.
void abcexporttitles(std::string &title, std::string &composer);
// What the export window first shows for the current score.
Tabcexportfields abcexportdefaults();
// The whole tune, line by line.
std::vector<std::string> buildabctext(const Tabcexportfields &f);

// Tune book index: "number: title" per T: field.
std::vector<std::string> indexabctunebook(const std::vector<std::string> &lines);
// The rest of the last "X:" line read as a number; 0 when none or unreadable.
int lastabctunenumber(const std::vector<std::string> &lines);
// The lines of tune `number` (from its X: line to before the next X:); for "0"
// the file from its first line. Empty when there is no such tune.
std::vector<std::string> abctunelines(const std::vector<std::string> &lines, const std::string &number);
// Replaces tune `number` with the text followed by two empty lines, or puts
// them at the start when there is no such tune.
std::vector<std::string> insertabctunelines(const std::vector<std::string> &lines, int number,
                                            const std::vector<std::string> &text);

// Text files as lists of lines; CR LF, LF or CR ends accepted.
bool readabclines(const std::string &path, std::vector<std::string> &lines);
// Written with CR LF line ends, whole or not at all: false with the
// system's error number in `error`, a file of that name as it was.
bool writeabclines(const std::string &path, const std::vector<std::string> &lines, int *error = nullptr);
bool appendabclines(const std::string &path, const std::vector<std::string> &lines, int *error = nullptr);

// The widest line of the text in pixels for the note spacing, and the stave
// size (inches) that fits it across the page set-up for new scores.
int abclinewidth(const std::vector<std::string> &text, int density);
// Room of event i of the line just read, and the width a line of that room
// takes on the stave.
int abceventroom(int i, int density);
int abcroomwidth(int room);
double abcstavesizeestimate(const std::vector<std::string> &text, int density);
// Rewrites the text so that whole bars fill lines of the given stave size.
std::vector<std::string> reflowabclines(const std::vector<std::string> &text, int density, char forcedend,
                                        double stavesize, char chordchar);

} // namespace sv
