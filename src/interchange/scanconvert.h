// Recognised music into a score: page size, orientation and stave size from
// the picture's measures, one stave per recognised stave with its barlines,
// clefs, signatures, notes, rests, accidentals, ornaments, dynamics, texts,
// lyrics and slurs, beams linked, written as a score file in the record
// format that the program then opens like any other score.
#pragma once

#include "interchange/omrresult.h"
#include "model/common.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sv {

struct Tpagesetup;

struct Tscanconvertoptions {
    bool includewords = true;
    bool includecurves = true;
    bool allowaccents = false;
    std::string resolution = "300";   // the DPI box; 300 when it is not a number above 0
};

// The page-fit question: two texts and two buttons, answered 1 (first
// button) or 900 (second, also Escape and closing).
struct Tscanfitquestion {
    std::string text1, text2, button1, button2;
};
extern std::function<int(const Tscanfitquestion &)> scanfitchooser;

// The page the scan takes: in thousandths of an inch.
struct Tscanpage {
    int32_t width = 0, height = 0, top = 0, bottom = 0, left = 0, right = 0;
    bool landscape = false;
    int32_t stavesize = 0;
};
// Chooses orientation and stave size for music W thousandths wide at stave
// size S; asks through scanfitchooser when portrait is too narrow.
Tscanpage fitscanpage(int32_t w, const Tpagesetup &page, int32_t s);

// Converts the tables into the record-format bytes of a score. False with
// the message when the tables hold no stave to build a page from.
bool convertomrtables(const Tscore &score, const Tomrtables &t, const Tscanconvertoptions &options,
                      std::vector<uint8_t> &bytes, std::string &error);

// Reads the result file and, with write, converts it into the score file
// at outputpath. False after the message (shown under "Scanning
// interpretation") when the result is missing or refused. File errors while
// writing raise Einouterror.
bool readomrresult(const Tscore &score, const std::string &resultpath, bool write, const std::string &outputpath,
                   const Tomrreadoptions &readoptions, const Tscanconvertoptions &options, Tomrtables &t);

// The commands that tidy a converted scan once it is loaded, in the order
// they run, for the given engine version (major, minor, release, build).
std::vector<std::string> scanmacrocommands(const std::bitset<256> &invented, const std::array<int, 4> &engine);

} // namespace sv
