// What the performance builder does to the staves before it walks them:
// ornament and grace-note links, fermata lengths, note velocities from
// dynamics, the tempo in force at every object, and playing-technique
// texts turned into hidden instrument changes. A build makes them on its
// own copies of the staves; the tools make them on the open score.
#pragma once

#include "model/session.h"
#include "model/stavelookups.h"
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace sv {

struct Tobjectrecord;
struct Tstaverecord;
struct Tscore;
class Ttempotable;

// The staves the preparation reads and changes. Live, they are the score's
// records, changed in place for the session that edits it. Otherwise a
// build copies a stave of the systems it plays when it first changes it,
// and leaves the staves of the score as they are.
class Tplaystaves {
public:
    Tplaystaves(Tscore &score, const Tsession &session);
    // Over the staves of the systems from first's to last's.
    Tplaystaves(const Tscore &score, uint16_t first, uint16_t last);
    Tplaystaves(const Tplaystaves &) = delete;
    Tplaystaves &operator=(const Tplaystaves &) = delete;
    ~Tplaystaves();

    bool live() const { return live_ != nullptr; }
    const Tscore &score() const { return *score_; }
    // The score to change, live; null for a build, which changes none.
    Tscore *livescore() const { return live_; }
    // The session of live staves; null for a build.
    const Tsession *session() const { return session_; }
    bool isstave(uint16_t s) const;
    // A copy where one was made, else the score's record.
    const Tstaverecord &operator[](uint16_t s) const;
    // The record to change, copied now if need be; null outside the
    // systems a build plays. Records read before stay the score's.
    Tstaverecord *changeable(uint16_t s);
    // How many staves a build has copied.
    size_t copycount() const;

    // Note k of stave s's ornament, acciaccatura or grace; 0 for none.
    uint8_t ornamentlink(uint16_t s, int k) const;
    std::map<std::pair<uint16_t, int>, uint8_t> links;

private:
    const Tscore *score_;
    Tscore *live_ = nullptr;
    const Tsession *session_ = nullptr;
    uint16_t from_ = 1, to_ = 0;  // the staves a build may change
    std::vector<std::unique_ptr<Tstaverecord>> copies_;
};

// Links ornaments, acciaccaturas and (unless bit 1 of options) small grace
// notes to their notes and lengthens notes under fermatas; returns how
// many ornament symbols were linked.
int linkornaments(Tplaystaves &w, uint16_t s, uint8_t options);

// The normal-sized note that small note g leads to; 0 when none.
int gracetarget(const Tstaverecord &r, int g);

// Symbols the playback sounds as ornaments of a note.
bool isornamentsymbol(const Tobjectrecord &o);
// The ornament signs that act only when they stand above the stave.
bool ornamentonlyabove(uint8_t symbol);
// The note ornament symbol k of r is played on, 0 for none. A turn heard
// with the note before for standing midway also gives the note after.
int ornamentnote(const Tstaverecord &r, int k, int *after = nullptr);
// The note a fermata at k holds (0 for none): the nearest, within 15.
int fermatanote(const Tstaverecord &r, int k);

// Where each grace note of s stands from the note it leads to, and the
// accidentals just before it: a grace is heard with its note only within a
// short distance, so what respaces music keeps those distances.
struct Tgraceplace {
    uint16_t s;
    int k, note;     // the grace or its accidental; the note or grace it keeps to
    int32_t offset;  // x from that one
};
void gathergraceplaces(const Tscore &score, uint16_t s, std::vector<Tgraceplace> &places);
// Puts them back at their distances (object numbers unchanged meanwhile).
void restoregraceplaces(Tscore &score, const std::vector<Tgraceplace> &places);

// Where each ornament symbol of s stands from the note it sounds on (or,
// for one read as lying midway after its note, how far across to the next
// note): it is heard only while it stands so.
struct Tornamentplace {
    uint16_t s;
    int k, note, after;  // the symbol, its note, the next note when midway
    int32_t offset;      // x from the note
    double fraction;     // across to the next note when midway
};
void gatherornamentplaces(const Tscore &score, uint16_t s, std::vector<Tornamentplace> &places);
// Puts them back (object numbers unchanged meanwhile).
void restoreornamentplaces(Tscore &score, const std::vector<Tornamentplace> &places);

// Velocities from dynamic marks, hairpins and emphasis for staves first..last;
// marks and hairpins of a brace group, or global ones, act on its other
// staves through temporary copies (replicatedynamics).
void dynamicvelocities(Tplaystaves &w, uint16_t first, uint16_t last);
int replicatedynamics(Tplaystaves &w, uint16_t first, uint16_t last);
// Deletes every temporary object of the staves and compacts those that had one.
void deletetemporaryobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
// The level at the end of the nearest earlier stave of the same name.
int initialvelocity(const Tplaystaves &w, uint16_t s, int fallback);
bool playsuniformvolume(const Tscore &score, uint16_t s);
bool playsuniformvolume(const Tstaverecord &r);

// Sets the tempo and factor in force at every object of the systems of the
// system-starting staves first..last; returns the tempo after them.
double settempofields(const Tscore &score, Ttempotable &tempos, uint16_t first, uint16_t last, double tempo);

// "pizz", "con sord" ... texts become hidden instrument changes; returns
// the number switched on.
int applytechniquetexts(Tplaystaves &w, uint16_t s);

} // namespace sv
