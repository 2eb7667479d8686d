// What the score's file was when the program last read or wrote it, so that
// a save does not silently replace what another program or another copy of
// this one wrote there since; and the lock beside the file that tells a
// second copy of the program, at once, that the score is open.
#pragma once

#include "model/document.h"

#include <cstdint>
#include <string>

namespace sv {

// The path's file as it stands (Tfilestamp: model/document.h).
Tfilestamp filestamp(const std::string &path);
// An open file's.
Tfilestamp filestampof(int fd);

// The document's file as read or just written.
void rememberscorefile(Tdocument &doc, const std::string &path);
// As a save left it (Tfileguard::written).
void rememberscorefile(Tdocument &doc, const std::string &path, const Tfilestamp &written);
void forgetscorefile(Tdocument &doc);
// The file has been changed or replaced since it was remembered. A file
// never remembered, another path, or a file that is gone has not: saving
// over those loses nothing.
bool scorefilechangedondisk(const Tdocument &doc, const std::string &path);

// Who holds a lock: the process, its computer and its user, and the file
// it holds (links resolved).
struct Tlockholder {
    long pid = 0;
    std::string host, user, file;
};
// ".NAME.lock" beside the file the name stands for (links resolved; a long
// name cut and numbered); a file of several names (hard links) has one
// lock for all of them, named after its device and file number.
std::string scorelockname(const std::string &path);
// The text a lock holds, and back; false for a text that is no lock.
std::string locktext(const Tlockholder &holder);
bool parselocktext(const std::string &text, Tlockholder &holder);
// A lock left by a program that no longer runs on this computer.
bool lockisstale(const Tlockholder &holder);
// This process on this computer.
Tlockholder thisprocess();

// Takes the lock beside the score, replacing a stale one, and holds it
// locked while the score is open. False when a running copy of the program
// holds it (its holder in `holder`); true
// when this process holds it now or no lock can be made there (a folder
// that cannot be written).
bool takescorelock(Tdocument &doc, const std::string &path, Tlockholder &holder);
// Gives up the lock the document holds; another's lock stays.
void releasescorelock(Tdocument &doc);

// Forgets the remembered file and the lock's name (tests).
void resetscorefilestate(Tdocument &doc);

} // namespace sv
