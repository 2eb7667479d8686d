// Object access and the selection list. Readers hand out whole copies of
// object records, never pointers into a stave. The selection names objects
// by (stave, index): entries go stale when a stave is compacted or staves
// are inserted or deleted, and the list is never pruned here; the score
// window and the tools that borrow the list empty it (clearselection).
#pragma once

#include "model/common.h"

#include <QPoint>

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

// Entries the selection array starts with (entry 0 included), and its growth.
inline constexpr int selectionstartlength = 1000;
inline constexpr int selectiongrowth = 500;

// Copies object k of stave s (0..stavecount, k 1..nobj). False, with only
// the kind byte set to Nothing, when there is no such object.
bool getobject(const Tscore &score, int32_t s, int32_t k, Tobjectrecord &out);
bool getfocusobject(const Tscore &score, const Tsession &session, Tobjectrecord &out);
// The focus object, for callers that know it exists (read as getobject).
void copyfocusobject(const Tscore &score, const Tsession &session, Tobjectrecord &out);
// The object of entry i (1..selectioncount); a stale entry reads as Nothing.
bool getselectedobject(const Tscore &score, const Tsession &session, int32_t i, Tobjectrecord &out);
// The x of the object of entry i; 0 for an entry that names no object.
int32_t selectionentryx(const Tscore &score, const Tsession &session, int32_t i);

// First entry naming (s, k); 0 when absent.
int32_t selectionindex(const Tsession &session, int32_t s, int32_t k);
bool isselected(const Tsession &session, int32_t s, int32_t k);
// Appends (s, k) unless listed, growing the array by 500 when full.
void selectobject(Tsession &session, int32_t s, int32_t k);
// Removes entry i; the last one going switches the window to music mode,
// otherwise the window shows the new count.
void removeselectionentry(Tsession &session, int32_t i);
void deselectobject(Tsession &session, int32_t s, int32_t k);
// mode 1 adds, 0 removes; extent 0 the object, 1 its chord (same x and
// stem), 2 its whole beam group on this stave.
void changeselection(const Tscore &score, Tsession &session, int32_t s, int32_t k, int mode, int extent);
// By x only (staves interleave), adjacent duplicates removed.
void sortselection(const Tscore &score, Tsession &session);
// By stave, then x; duplicates kept.
void sortselectionbystave(const Tscore &score, Tsession &session);
bool selectionentrybefore(const Tscore &score, const Tsession &session, int32_t i, int32_t j);
// Lowest and highest stave of the entries; 10000 and 0 when empty.
void selectionstaverange(const Tsession &session, uint16_t &lo, uint16_t &hi);
// The block corners and stave ranges back to 0; the selection stays.
void clearblock(Tsession &session);
// Nothing selected (count 0); the array keeps its length.
void clearselection(Tsession &session);

// Start-up state: 1000 entries, none in use, no focus, no block.
void resetselection(Tsession &session);

} // namespace sv
