// One edit of the score as one transaction, the only way the score changes.
// Begun, it declares the staves it will change; the outermost one takes the
// undo journal's step, inner ones (the layout and operations routines it
// calls) join that step and add what their staves need. Committed, the
// outermost sends one change notice (range and kinds) through the ui hooks:
// the window redraws, enables its menus and sets its caption from it. Left
// without commit (an early return, a refusal, an exception), the staves go
// back as they were and the records are dropped.
//
// An edit works on the document it is given (model/document.h): its score,
// and its journal, which holds the open edits and the position the modified
// mark follows: each committed outermost edit is one position further, each
// undone step one back, and the score is modified while the position
// differs from the one of the last save.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sv {

struct Tdocument;
struct Tsystementry;

// What a committed or abandoned edit asks the window to draw again.
enum Tredraw : uint8_t {
    redrawrange, // the systems of the changed staves
    redrawpage,  // the whole page shown
    redrawnone,  // nothing: the edit has drawn what it changed
};

// The one change notice of an outermost edit.
struct Tchange {
    uint16_t first = 0, last = 0; // staves to draw again
    Tredraw redraw = redrawrange;
    bool whole = false;      // staves were inserted, removed or moved
    bool abandoned = false;  // the score went back as it was
};

class Tedit {
public:
    static constexpr Tredraw redrawrange = sv::redrawrange;
    static constexpr Tredraw redrawpage = sv::redrawpage;
    static constexpr Tredraw redrawnone = sv::redrawnone;
    // How the edit stands to the undo journal.
    enum Tkind : uint8_t {
        recorded,   // takes (or joins) a journal step
        unrecorded, // an edit the program makes without an undo step; inside
                    // it nothing records, and the score is modified until saved
        undoing,    // the undo command itself: steps back instead of forward
    };

    // How the edit may end.
    enum Tending : uint8_t {
        mayrefuse, // without commit (a refusal, an early return): its staves go back
        completes, // once begun it commits; only an error ends it otherwise, and
                   // that error ends the edits around it too
    };

    // Staves first..last with the journal's operation code: in place (one
    // stave), the pair from first, a range, or every stave or the whole
    // score (the range is then the whole score). uonone declares nothing.
    Tedit(Tdocument &doc, uint16_t first, uint16_t last, uint8_t code, Tkind kind = recorded,
          Tending ending = mayrefuse);
    // One stave changed in place.
    Tedit(Tdocument &doc, uint16_t stave);
    // No staves of its own: inside a recorded edit, the part of it whose
    // changes that edit's records already hold.
    Tedit(Tdocument &doc, Tkind kind);
    ~Tedit();
    Tedit(const Tedit &) = delete;
    Tedit &operator=(const Tedit &) = delete;

    // The staves drawn again by a range commit may reach further than those
    // recorded (a change that spread to a neighbour through its links).
    void widen(uint16_t first, uint16_t last);
    void commit(Tredraw redraw = redrawrange);
    // Back to the score as it was begun, at once.
    void abandon();
    // The staves stay as they are and the records go: the edit changed
    // nothing the user would undo (extents measured again, say).
    void withdraw();
    bool committed() const { return done_; }
    bool outermost() const { return outer_ == nullptr; }

private:
    void begin(uint8_t code);
    void promote(const Tedit *inside);
    void unlink();
    void closeinner(bool keep);
    void restore();
    void keeprollback(int32_t ring);
    bool readjournalled(std::vector<std::unique_ptr<Tstaverecord>> &staves) const;
    void finish(bool abandoned, Tredraw redraw);
    bool covered(uint16_t first, uint16_t last, uint8_t code) const;
    bool recording() const;

    Tdocument &doc_;
    Tedit *outer_;
    Tkind kind_;
    Tending ending_;
    uint8_t code_;
    uint16_t first_, last_;
    uint16_t drawfirst_, drawlast_;
    bool whole_ = false;
    bool shifted_ = false;  // an inner edit moved staves
    bool pagewide_ = false; // an inner edit asked for the page
    bool done_ = false;
    int32_t recordsbefore_;
    uint16_t stavecountbefore_;
    Tpagesetup pagesetupbefore_;
    double stavescalebefore_;
    Tscoreoptions optionsbefore_;
    std::vector<std::unique_ptr<Tstaverecord>> saved_;
    // The ring position of the journal records that hold the staves as
    // begun, in place of saved_ (stave 0 alone there); -1: saved_ holds them.
    int32_t journalled_ = -1;
    std::vector<Tsystementry> systemsbefore_;
    int32_t systemcountbefore_ = 0;
    // Copies of the inner edits committed inside this one.
    std::vector<std::pair<uint16_t, std::vector<std::unique_ptr<Tstaverecord>>>> innersaved_;
};

// Where the cursor stands: its stave and its x.
struct Tcursorplace {
    uint16_t stave = 0;
    int32_t x = 0;
};

// Who hears the change notices: the score window.
class Teditlistener {
public:
    virtual ~Teditlistener() = default;
    virtual void scorechanged(const Tchange &change) = 0;
    // The cursor of the session editing the document: the journal keeps it
    // with each record. None: where a fresh session stands.
    virtual Tcursorplace cursorplace() const { return {}; }
    // Each edit, nested ones too, as it begins and as it ends. An abandoned
    // edit puts back the score alone: what else the listener wants as it
    // was (the window: its cursor), it keeps from the beginning and puts
    // back here, before the score goes back.
    virtual void editbegun(const Tedit &) {}
    virtual void editended(const Tedit &, bool /*abandoned*/) {}
};
// nullptr: nobody (headless drivers and core tests).
void installeditlistener(Tdocument &doc, Teditlistener *listener);
Teditlistener *editlistener(const Tdocument &doc);
// The cursor as the document's listener tells it; stave 0, x 0 without one.
Tcursorplace sessioncursor(const Tdocument &doc);

// The functions below work on the document they are given.
// An edit is open.
bool editopen(const Tdocument &doc);
// The journal position against the last save.
bool scoremodified(const Tdocument &doc);
// The score as it stands is the one saved (or opened).
void markscoresaved(Tdocument &doc);
// The score changed outside any journal step: modified until saved.
void markscorechanged(Tdocument &doc);
// One undone step: the position goes back.
void editstepundone(Tdocument &doc);

// Back to no edit open and a saved score (tests, a score closed).
void resetedits(Tdocument &doc);

} // namespace sv
