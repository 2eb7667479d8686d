// ABC to score: every music line of a tune becomes a stave of its own (clef,
// key, meter, notes, rests, accidentals, bar lines, endings, decorations,
// annotations, ties, slurs, beams, tuplet marks); the staves, the title and
// the composer are written as an import hand-over file in the record format,
// which the program then opens like any score.
#pragma once

#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/session.h"

#include <array>
#include <climits>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sv {

// The staves an import builds before it writes them to its hand-over
// file, used from element 1 up to count; each import makes its own.
struct Tabcstaves {
    std::vector<std::unique_ptr<Tstaverecord>> staves;
    int count = 0;
};
// What an import left out, for its messages and for callers.
struct Tabcimportlosses {
    int linescut = 0;       // lines with more events than a line holds
    int stavescut = 0;      // staves that reached the object limit
    int linesdropped = 0;   // music lines beyond the last stave number the file holds
};

struct Tabcfont {
    Tscorefont font;
    bool used = false;
};
struct Tabccomposerline {
    int object;
    int32_t width, height;
};

// The state of one conversion, owned by its run: the reader's and the
// staves being built. A fresh one is the state at a tune's start; the
// reader's chordchar and tildeisroll are the caller's to set.
struct Tabcconversion {
    Tabcreader reader;
    // The last stave made's y; 46 before the first line of a tune.
    int32_t stavey = 46;
    // The first-time or second-time ending waiting for its bracket (0 none).
    uint8_t pendingending = 0;
    // 15 for density 1 (High), 22 for 0 (Low).
    int32_t notespacing = 22;
    Tabcimportlosses losses;

    std::array<Tabcfont, 4> fonts;  // 1 title, 2 composer, 3 annotations
    int titleobject = 0;
    std::string titletext;
    int32_t titlewidth = 0;
    int32_t titlebottom = 0;  // below the title and subtitles
    std::vector<std::pair<int, int32_t>> subtitleobjects;  // object, width
    std::vector<Tabccomposerline> composerobjects;

    // Running values of the line being built.
    int32_t runningx = 0;
    int32_t annotationright = INT32_MIN;  // right end of the line's last chord name above
    std::vector<std::pair<int, int>> endingbrackets;  // line and number of each ending on the stave
    int32_t lastbarx = 0;
    int32_t endingstartx = 0;  // where the pending ending begins on the stave
    int endingclose = 0;       // the event whose barline ends it; 0 not known
    bool stavefull = false;
    bool repeatcarried = false; // the last line ended where a repeat begins
    // By voice: the pitches (letter, octave) its last line ended tied on.
    std::map<std::string, std::vector<std::pair<char, int32_t>>> tiescarried;
    int clefshift = 0;          // stave positions above the treble clef's for the clef in force
    int linedensity = 1;
    int32_t linelimit = 0;      // the width a line may take at the stave size; 0 no limit

    // Voice overlays of the stave being built; times in crotchets from its start.
    struct Tvoicepoint {
        double time, length;
        int32_t x;
        int object;
    };
    std::vector<Tvoicepoint> mainpoints;  // the line's own voice: each note's or rest's start
    std::vector<uint8_t> parts;           // by object: 0 alone, 1 the line's voice under an overlay, 2 an overlay
    double linetime = 0, barstarttime = 0, anchortime = 0, overlaytime = 0;
    int32_t mainx = 0;  // the line's own voice's running x while an overlay is built
    bool inoverlay = false, longoverlay = false;

    // Slurs drawn as curves of their own on the stave being built: the
    // curve's first anchor and the notes it joins (b 0: a half, running on
    // to the stave's end or in from its start).
    struct Tslurcurve {
        int first, a, b;
        bool toend;
    };
    std::vector<Tslurcurve> slurcurves;
};

inline constexpr int abcmaxstaves = 255;
// The largest stave size, in inches, a converted tune is written with.
inline constexpr double maxabcstavesize = 0.333;
// The smallest stave size an estimate gives: longer lines are broken.
inline constexpr double minabcstavesize = 0.2;

// Converts the tune and writes it as folder/TITLE.SVQ, or TITLE (2).SVQ and
// on when a file of that name is there (never over it). True with the path
// when the file was written;
// false after a message when the tune has no music or the page leaves no
// room. File errors raise Ebadfile.
bool importabc(Tabcconversion &cv, const std::vector<std::string> &lines, int density, Tabccharset &unsupported,
               std::string &path, std::string &title, double stavesize, const std::string &folder);

// The Import ABC command's conversion as the user gets it: a stave size
// of 0 or less is the import window's estimate; once the tune is written,
// the tidy-up the opened score runs (neaten, bagpipe formatting) is queued
// in macrolist. Failures as for importabc.
bool importabctune(Tabcconversion &cv, const std::vector<std::string> &lines, int density, Tabccharset &unsupported,
                   std::string &path, std::string &title, double stavesize, const std::string &folder);

// importabctune with the file's text given back in text instead of
// written, and name the file it would have been: for a caller that opens
// the text itself (openconvertedabc) and needs no file between.
bool convertabctune(Tabcconversion &cv, const std::vector<std::string> &lines, int density, Tabccharset &unsupported,
                    std::string &name, std::string &title, double stavesize, const std::string &folder,
                    std::vector<uint8_t> &text);

// Whether the path is the file of an untitled tune ("NO NAME.SVQ", or
// "NO NAME (2).SVQ" and on).
bool isuntitledabcfile(const std::string &path);

// The information fields of a converted tune (its reader's infofields),
// given to the score its hand-over file was opened as (the import itself
// leaves every score alone).
struct Tscore;
using Tabcfields = std::array<std::string, 10>;
void handoverabcfields(const Tabcfields &fields, Tscore &score);

// The written tune opened as the editor opens it, without its window: the
// hand-over file read (and deleted), the tune's fields handed over, then
// the queued tidy-up run.
struct Tscoreopening;
struct Tdocument;
Tscoreopening openconvertedabc(Tdocument &doc, Tsession &session, const std::string &path,
                              const Tabcfields &fields);
// The same for a tune's text from convertabctune.
Tscoreopening openconvertedabc(Tdocument &doc, Tsession &session, const std::string &name,
                               const std::vector<uint8_t> &text, const Tabcfields &fields);

// Builds stave n of built from the events of the line just read.
void abclinetostave(Tabcconversion &cv, Tabcstaves &built, int n, bool firstline);

// The file's three parts.
void writeabcscoreheader(const Tabcconversion &cv, const Tabcstaves &built, std::vector<uint8_t> &out,
                         double stavesize);
void writeabcstaverecord(const Tabcstaves &built, std::vector<uint8_t> &out, int n);
void writeabcobjects(const Tabcstaves &built, std::vector<uint8_t> &out);

} // namespace sv
