// Part extraction: each part of the first system (a stave, or staves kept
// together) written as a score of its own, the full score put back from
// work files after every part.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

// The choices per stave of system 1, indexed 1..n (element 0 unused).
struct Tpartchoices {
    std::vector<uint8_t> twoparts;   // 1: the stave's two parts go to two files
    std::vector<bool> together;      // this stave and the next go to one file
    std::vector<bool> skip;
    std::string folder;
    int32_t separation = 30;
    // Log line, parts done, parts in all.
    std::function<void(const std::string &, int32_t, int32_t)> progress;
    std::vector<std::string> written;  // the files made by the last run
};

// The number of staves in system 1.
uint16_t firstsystemsize(const Tscore &score);
// Choices as the wizard starts: two parts from each stave's `xt2`,
// braced staves sharing their barline together, nothing skipped.
void defaultpartchoices(const Tscore &score, Tpartchoices &choices, const std::string &folder);
// Every nameless stave of the score gets its default name.
void namenamelessstaves(Tscore &score);

// "<folder>/<score name> (<part>[ <voice>]).SVQ": the part name with
// every character a file name cannot hold made a dash, and cut short so
// that the name fits; always a file directly inside folder.
std::string partfilename(const std::string &folder, const std::string &scorefile, const std::string &partname,
                         int voice);

// The whole run; false when the user aborted. The score is as it was
// except for names made equal, the xt2/xtnl fields and the modified mark.
// The part files are named after scorefile, the score's own file.
bool extractparts(Tscore &score, const Tsession &session, const std::string &scorefile, Tpartchoices &choices);

} // namespace sv
