// Saving a score, a stave range or a template: every save goes through
// savescorefile, which writes the tagged text beside the file, reads it
// back whole, scrambles it and only then puts it in the file's place, so a
// failed save never costs the previous file.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// "Backup of NAME.SVB" in the file's folder.
std::string backupcopyname(const std::string &filename);
// With keepbackups on: the file's previous version becomes its backup copy
// (an older backup replaced). The file itself stays until a save replaces
// it. Failures are ignored.
void makebackupcopy(const std::string &filename);

// What the information window says while saving.
std::string savedmessage(const std::string &filename, int first, int last, bool istemplate);

// Asks for a template's description until one is given or the user
// cancels; a confirmed description adds the template's catalogue line.
void templatedescription(const std::string &filename, bool &confirmed, std::string &description);

// first 0 with last stavecount saves the whole score. True when the file
// holds the new text; false when the save was cancelled or failed (the
// failure shown, the previous file or its backup left in place).
bool savescorefile(const std::string &filename, int first, int last, bool showprogress, bool istemplate,
                    bool numberpagesfromfirst, int fontcount);
bool savescoredispatch(const std::string &filename, int first, int last, bool showprogress, bool istemplate,
                       uint8_t format, bool numberpagesfromfirst, int fontcount);

// After the save dialog: the chosen file becomes the window's file when
// asked (its previous version backed up), then the score is saved.
bool savechosenscore(const std::string &chosen, int first, int last, bool makecurrent);
// After the template dialog: the system holding the stave is saved as a
// template and the catalogue rebuilt.
bool savechosentemplate(const std::string &chosen, uint16_t stave);

} // namespace sv
