// Small bar tools: courtesy key signatures at system ends, object anchor
// points, cached object extents, the stave-start mark, multi-bar rests made
// by merging full-bar rests, and plain bar recounting with its density
// table.
#pragma once

#include "model/common.h"
#include "model/objectpoints.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// ---- Courtesy key signatures

// Walking back from the last object, a key signature comes before any note
// or multi-bar rest.
bool endswithkeysignature(const Tscore &score, uint16_t s);
void appendkeysignatureafterlastbarline(Tscore &score, int8_t key, uint16_t s);
void endingcourtesykey(Tscore &score, uint16_t s);
void addcourtesykeysignatures(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last);

// ---- Object points

// Where the score window attaches an object's handle; a continuation piece
// of a full text leaves p as it was.
void objectanchorpoint(const Tscore &score, uint16_t s, int k, Tpagepoint &p);
// Every object's cached extents (3 units wider than its ink), chords sharing
// the widest.
void refreshobjectextents(Tscore &score, uint16_t s);

// ---- Stave-start marks

void markstavestart(Tstaverecord &r);
void markstavestarts(Tscore &score);

// ---- Bar limits on the first stave of a system

int32_t barstartat(const Tscore &score, uint16_t s, int32_t x);
int32_t barstartinrecord(const Tstaverecord &r, int32_t x);
int32_t barendinrecord(const Tstaverecord &r, int32_t x);

// ---- Stave removal

// What removing a stave asks of the pagination; installed by the score
// window, silent without one.
class Tstaveremovalhooks {
public:
    virtual ~Tstaveremovalhooks() = default;
    virtual void flattenpages() {}
    virtual void repaginatewindow() {}
};
void installstaveremovalhooks(Tstaveremovalhooks *hooks);
void deletestaverecord(Tscore &score, uint16_t s);

// ---- Multi-bar rests

struct Tbardensity {
    int32_t stave = 0;
    int32_t start = 0;
    int32_t end = 0;
    int32_t width = 0;
    int32_t black = 0;
    double density = 0;
};
// Used from element 1; bardensitycount entries.
extern std::vector<Tbardensity> bardensities;
extern int32_t bardensitycount;

bool twobarrestsselected(Tscore &score, const Tsession &session);
bool onlybarrestsbetween(Tscore &score, Tsession &session);
bool compressmultirests(Tdocument &doc, Tsession &session);
void recountbars(Tscore &score, const Tsession &session, uint16_t last);
// The lines of "Bars.LOG" for the collected bars.
std::string barslogtext();
// Where "Bars.LOG" goes: the program's writable data folder.
std::string barslogpath();

void resetbartools();

} // namespace sv
