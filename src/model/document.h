// A document: a score, the journal of its edits and the file it lives in.
// It knows whether it is modified from where its journal stands against
// where it stood at the last save. The score window holds the document it
// shows (window/mdichild.h); a routine is handed the document it works on.
//
// model/score.h includes this file once the score is complete, so the guard
// sits below that include: included first, this file is read through it.
#include "model/score.h"

#ifndef SV_MODEL_DOCUMENT_H
#define SV_MODEL_DOCUMENT_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sv {

struct Tundorecord;
class Tedit;
class Teditlistener;

// The undo journal (model/undo.h writes and reads it) and the edits open on
// the score (model/edit.h), with the position the committed ones reached.
struct Tjournal {
    Tjournal();
    ~Tjournal();
    Tjournal(Tjournal &&) noexcept;
    Tjournal &operator=(Tjournal &&) noexcept;

    // The depth the settings ask for (Options/Undo), and the ring's size:
    // the ring grows so that a step never overwrites its own records.
    int32_t levels = 0;
    int32_t capacity = 0;
    bool enabled = false;
    bool busy = false; // an undo is putting records back
    int32_t ringposition = 0;
    int32_t recordcount = 0; // records that can still be undone
    std::string name;        // the ring's temporary file

    int fd = -1;
    std::unique_ptr<Tundorecord> work;
    // Why the journal could not take the last record (empty while it can):
    // the edits go on unrecorded until a record is written again.
    std::string problem;
    bool full = false;
    bool problemsaid = false; // once for each journal
    // A record of the step under way was lost: the rest of it is not written.
    bool steplost = false;
    // Records are copied into the file through a map of the room reserved
    // for them ahead, a stretch at a time: no system call a record, and a
    // full disk still shows at the edit whose record finds no room.
    uint8_t *mapped = nullptr;
    int64_t reserved = 0;
    // Reserves file bytes [at, at + length), an errno value when it cannot;
    // nullptr: posix_fallocate.
    int (*reserve)(int fd, int64_t at, int64_t length) = nullptr;
    // A step of every stave is written in one piece from its first
    // position's offset, each record without its zero words: where each of
    // its positions' records lies (at < 0: at the position's own offset;
    // lostplace: a later write went over it). Grows with the positions
    // written, as stepspans does.
    struct Tplace {
        int64_t at = -1;
        int32_t bytes = 0;
        int32_t first = 0; // the step's first position
    };
    static constexpr int64_t lostplace = -2;
    std::vector<Tplace> places;
    // How many records each step wrote, at the ring position of its step
    // record: a step's own n does not say it for every code. It grows with
    // the positions written, never with the depth setting, which may be huge.
    std::vector<int32_t> stepspans;
    int stepdepth = 0;
    int32_t stepstart = 0;

    Tedit *innermost = nullptr;
    // Who hears the change notices (the score window); nullptr: nobody.
    Teditlistener *listener = nullptr;
    // Committed steps since the score was opened, less those undone; the
    // position of the last save, or -1 when no position is the saved score.
    int64_t position = 0;
    int64_t savedposition = 0;
    // The gap between systems as it was before each step that stored a new
    // one (by the position the step reached): the records keep staves alone.
    std::vector<std::pair<int64_t, int32_t>> gapsbefore;
};

// A file as the file system shows it: same device and inode, size and
// modification time.
struct Tfilestamp {
    bool known = false; // false: there was no file
    uint64_t device = 0, inode = 0;
    int64_t size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const Tfilestamp &) const = default;
};

struct Tdocument {
    Tscore score;
    Tjournal journal;
    // The score's file (the window's caption names it); empty until named.
    std::string path;
    // The file as the program last read or wrote it (documents/scorefilestate.h),
    // and the lock this process holds beside it (empty: none).
    std::string filereadpath;
    Tfilestamp filereadstamp;
    std::string heldlock;
    // Lines 5 to 14 of the tagged file last read into it, as read (none for
    // a record-format file): the diagnostic file-header report shows them.
    std::vector<std::string> fileheaderlines;

    bool modified() const { return journal.position != journal.savedposition; }
};

} // namespace sv

#endif
