// Operations that change the column of staves: adding a stave, deleting
// the cursor stave, binding it to the next one or releasing it, applying
// the stave attributes dialog's result, and what they share: handing the
// system's barlines and tempo marks to the stave that heads the system,
// bracket groups, same-named staves in later systems, transposition of the
// written music and re-placing objects after a size change.
#pragma once

#include "model/common.h"

#include <array>
#include <cstdint>
#include <string>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// What the stave attributes dialog edits; loaded from a stave, edited by
// the dialog, applied after OK.
struct Tstaveattributes {
    std::string name;
    bool bracket = false, brackdown = false, bthru = false, brace = false, sqbrace = false;
    bool join = false, pagebreak = false, invisible = false;
    bool joinenabled = true;     // off on the last stave
    uint8_t lines = 5;
    uint8_t size = 0;            // 0 normal, 1 small, 2 ossia
    uint8_t stype = 0;
    uint8_t tabp[12] = {};
    int8_t tabsize = 0;
    int8_t capo = 0;
    uint8_t percmap[16][13] = {};
    int8_t xpose = 0;
    uint8_t midiU = 0, midiD = 0;
    bool uvol = false;
    int32_t quiet = 0;
    bool showbn = false;
    bool replicate = true;       // "&Replicate Attributes"
    bool tabchanged = false;     // the dialog changed the TAB settings
};

// What the stave operations need from the dialogs, the pagination and the
// TAB tools, which live above them. Without an installed set the dialog is
// cancelled and the rest does nothing.
class Tstaveophooks {
public:
    virtual ~Tstaveophooks() = default;
    // Shows the stave attributes dialog on the record; true after OK.
    virtual bool staveattributesdialog(Tstaveattributes &attributes) { return false; }
    // Every stave on one continuous page.
    virtual void flattenpages() {}
    // Repagination with the score window's page height.
    virtual void repaginate() {}
    // The frame shows the page of the cursor stave.
    virtual void showcursorpage() {}
    // The fret numbers of a TAB stave removed and filled in again.
    virtual void cleartabtexts(uint16_t s) {}
    virtual void filltabstave(uint16_t s) {}
};
Tstaveophooks &staveophooks();
void installstaveophooks(Tstaveophooks *hooks);

// Inserts an empty stave after s (0: before the first); false when nothing
// was added. inwholeedit: the edit just around it holds the whole score,
// which is then its rollback too.
bool addstave(Tdocument &doc, const Tsession &session, uint16_t s, bool frombelow, int32_t extragap, int32_t shift, bool ask, bool repaginate,
              bool inwholeedit = false);
// c is the cursor stave; the cursor is kept within the score.
void deletestave(Tdocument &doc, Tsession &session, uint16_t c);
void joinstaves(Tdocument &doc, const Tsession &session, uint16_t c, bool showdialog);

void loadstaveattributes(const Tscore &score, uint16_t c, Tstaveattributes &a);
// Applies an accepted dialog result to the cursor stave c (the undo step
// of joinstaves already recorded); f is the first stave of c's system.
void applystaveattributes(Tdocument &doc, const Tsession &session, uint16_t c, uint16_t f, const Tstaveattributes &a);

void handoverbarlines(Tscore &score, const Tsession &session, uint16_t a, uint16_t b);
void foldbarlines(Tscore &score, const Tsession &session, uint16_t a, uint16_t b);
void copygroupingflags(Tscore &score, uint16_t a, uint16_t b);
void applybracketcontinuation(Tscore &score, uint16_t s);
// Re-places the stave's objects after its size changed; grew when it became
// larger (small to normal), which tells the size its digits were set for.
void restavesize(Tscore &score, uint16_t s, bool grew);
// Moves the start of the music of s's whole system from x from to x to,
// its right end kept; what lies right of from moves, columns kept together.
void rescalestaveleft(Tscore &score, const Tsession &session, uint16_t s, int32_t from, int32_t to);

// Returns 1 + the number of later staves renamed; 1 when the user declined.
int renamestaves(Tscore &score, const std::string &oldname, const std::string &newname, uint16_t c);
void replicatesound(Tscore &score, const std::string &name, uint16_t s);
void replicatestavesize(Tscore &score, uint16_t s);
void transposestavemusic(Tscore &score, uint16_t s, int32_t n);
// Transposes one object of s by one semitone (dir -1 or +1): notes and key
// signatures.
void transposeobject(Tscore &score, uint16_t s, int k, int dir);
std::string transpositiontext(int32_t n);
std::string transpositiondirection(int32_t n);
using Tkeysigends = std::array<int32_t, maxstaves + 1>;
int32_t systemkeysigends(const Tscore &score, uint16_t a, uint16_t b, Tkeysigends &ends);
void rescalesystemleft(Tscore &score, const Tsession &session, uint16_t s, const Tkeysigends &oldends);

} // namespace sv
