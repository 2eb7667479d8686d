// Saving a score, a stave range or a template: every save goes through
// savescorefile, which scrambles the tagged text in memory, writes it to a
// locked work file beside the file, reads it back whole and only then puts
// it in the file's place, so a failed save never costs the previous file.
#pragma once

#include "documents/scorefilewriter.h"
#include "documents/scorewriter.h"
#include "model/session.h"
#include <cstdint>
#include <string>

namespace sv {

struct Tscore;
struct Tdocument;

// File names keep the user's spelling: an extension of a score document
// (".svq", ".svb", ".svt" in any case) counts as one, and an extension the
// program adds follows the case of the one the name has (".svq" after
// ".song", ".SVQ" after none).
// The name a score is saved under: a backup's or a template's with ".svq"
// in place of its extension, any other name as it is (the file opened is
// the file written).
std::string scoresavename(const std::string &filename);
// The name a chosen file is saved under: any score document extension is
// kept, otherwise ".SVQ" is added.
std::string chosensavename(const std::string &filename);
// "Backup of NAME.SVB" in the file's folder: the score's own extension
// becomes ".svb" in its case, a name without one gets ".SVB" added.
std::string backupcopyname(const std::string &filename);
// With keepbackups on: the file's previous version becomes its backup copy
// (an older backup replaced). The file itself stays until a save replaces
// it. Failures are ignored.
void makebackupcopy(const std::string &filename);

// A score without a proper name yet, which Save asks a name for: no name,
// the crash copy's or a scan's name, or a name beginning "NoName".
bool scoreneedsname(const std::string &filename);

// What the information window says while saving.
std::string savedmessage(const Tscore &score, const std::string &filename, int first, int last, bool istemplate);

// Asks for a template's description until one is given or the user
// cancels; a confirmed description adds the template's catalogue line.
void templatedescription(const std::string &filename, bool &confirmed, std::string &description);

// first 0 with last the stave count saves the whole score. True when the file
// holds the new text; false when the save was cancelled or failed (the
// failure said, the previous file left in place). Saving sets the score's
// format options (and a template's description) and clears the beam ends
// the file does not keep.
// With a guard: a file that changed behind the save is left as it is, said
// to no one, and the guard marked (changed); the file written is stamped.
bool savescorefile(Tscore &score, const Tsession &session, const std::string &filename, const Tsavescope &scope,
                   bool showprogress, Tfileguard *guard = nullptr);
bool savescoredispatch(Tscore &score, const Tsession &session, const std::string &filename, const Tsavescope &scope,
                       bool showprogress, uint8_t format, Tfileguard *guard = nullptr);
// The whole score as the crash copy, with no progress shown. A failure is
// said once; after that the copy fails quietly until one is written again.
bool savecrashcopy(Tscore &score, const Tsession &session, const std::string &filename);

// After the save dialog: the chosen file (with ".SVQ" added when it has no
// score extension; an existing file of that name is replaced only when the
// user agrees) becomes the window's file when asked, its previous version
// backed up, then the score is saved. True when the score was written.
bool savechosenscore(Tdocument &doc, const Tsession &session, const std::string &chosen, int first, int last, bool makecurrent);
// After the template dialog: the system holding the stave is saved as a
// template and the catalogue rebuilt.
bool savechosentemplate(Tscore &score, const Tsession &session, const std::string &chosen, uint16_t stave);

// Why a save failed, as the user is told: error is the system's error
// number, or one of the save's own reasons (documents/scorefilewriter.h).
std::string savefailurereason(int error, const std::string &filename);

// Forgets that a crash-copy failure was said (tests, a new run).
void resetsavescore();

} // namespace sv
