// The undo journal: before an edit each stave it will change is copied into
// a ring of fixed-size records in a temporary file of this run. A step is
// one record or a run of records written together; the record count says
// how many can still be undone. A step of every stave keeps a ring position
// a record but is written in one piece, its records packed one after
// another: only this run reads the file.
#pragma once

#include "model/common.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sv {

// Operation codes: what a step recorded.
enum : uint8_t {
    uoinplace = 1,      // one stave changed in place
    uoremoved = 2,      // n staves removed at s
    uoinserted = 3,     // n staves inserted after s
    uomoved = 4,        // s and the staves below it moved vertically
    uopair = 5,         // s and the next stave changed
    uorange = 6,        // staves s..s+n-1
    uonone = 7,         // nothing recorded
    uoeverystave = 8,   // every stave, then repaginated
    uowholescore9 = 9,  // recorded as 10
    uowholescore = 10,  // the whole score
};

// The record's header as it lies in the file, little-endian.
struct Tundoheader {
    int32_t sequence;       // record count when written (0-based)
    int32_t n;              // records the step spans
    uint8_t pagesetup[80];  // nine doubles, facing, orientation, 6 bytes padding
    float stavescale;
    uint8_t operation;
    uint8_t padding1;
    int16_t stave;          // -1: the image is all zeros
    int16_t currentstave;
    int16_t cursorx;        // low 16 bits
    uint16_t slotsused;     // object slots of the image written; the rest read cleared
    uint8_t notwritten[2];
};
static_assert(sizeof(Tundoheader) == 104);
static_assert(offsetof(Tundoheader, stavescale) == 88);
static_assert(offsetof(Tundoheader, operation) == 92);
static_assert(offsetof(Tundoheader, stave) == 94);
static_assert(offsetof(Tundoheader, currentstave) == 96);
static_assert(offsetof(Tundoheader, cursorx) == 98);

// One record: the header, then the stave's image. Only the image's used
// slots are written and read; the record keeps its whole size in the file.
struct Tundorecord {
    Tundoheader header;
    Tstaveimage image;
};
static_assert(offsetof(Tundorecord, image) == 104);
static_assert(sizeof(Tundorecord) == 104 + sizeof(Tstaveimage));

// The routines below work on the journal (or document) they are given.
void undoopen(Tjournal &j);
void undoclose(Tjournal &j);
// The journal's writing side, for the edit transaction (model/edit.h)
// alone: everything the score records goes through an edit. The records
// are the document's score as it stands.
void undosavestave(Tdocument &doc, int16_t s, uint8_t code);
void undosaverange(Tdocument &doc, uint16_t first, uint16_t last, uint8_t code);
void undosave(Tdocument &doc, int16_t a, uint8_t code, uint16_t n);
// Records written between begin and end (nesting) are one step.
void undostepbegin(Tjournal &j);
void undostepend(Tjournal &j);
// Drops the records written after the count (an abandoned edit).
void undodroprecordsto(Tjournal &j, int32_t count);
// How many records the last step wrote (0 when not known).
int32_t undolaststepspan(const Tjournal &j);
void undodropsteps(Tjournal &j, int32_t n);
void undodroplaststep(Tjournal &j);
bool canundo(const Tjournal &j);
// Why the journal takes no records (the edits go on without undo), as the
// status line says it; empty while it does.
const std::string &undojournalproblem(const Tjournal &j);
// The Undo command enabled while the journal holds a step.
void updateundocommand(const Tjournal &j);

// The journal's side of undoing: steps back one record and reads it.
// False, after the program's message, when undo is off, nothing is left or
// the ring has overwritten the record.
bool undostepback(Tjournal &j, Tundorecord &record);

// Reads record i of the ring file as it stands: the header, the image's
// fields and its first header.slotsused object slots.
void undoreadrecord(const Tjournal &j, int32_t i, Tundorecord &record);

// Pagesetup as the record stores it, and back.
void packpagesetup(const Tpagesetup &p, uint8_t *out);
void unpackpagesetup(const uint8_t *in, Tpagesetup &p);

// Back to the state before any score was opened: the file closed, and a
// fresh journal for the document (at depth 0, no edit open, not modified).
void resetundo(Tdocument &doc);

} // namespace sv
