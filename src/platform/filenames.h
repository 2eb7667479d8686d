// File names between the system's bytes and Qt's texts. A name keeps its
// bytes whatever they are: one that is not in the system's file-name
// encoding carries each stray byte as a character of its own in the text
// (a lone surrogate U+DC80..U+DCFF), which brings the byte back.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace sv::platform {

QString filenametext(std::string_view bytes);
std::string filenamebytes(const QString &text);

// A name chosen in a file dialog: the dialog shows a name that is not in
// the encoding with its stray bytes replaced, so such a name is looked up
// among the names in its folder.
std::string chosenfilename(const QString &text);

// The program's arguments split before Qt takes its own options out of
// them: what follows "--", what names an existing file, and what ends in a
// score document's extension are file names (in their order), never taken
// for an option; the rest, with the program's name first, is for Qt.
struct Tcommandline {
    std::vector<char *> forqt;
    std::vector<std::string> files;
};
Tcommandline splitcommandline(int argc, char **argv);

} // namespace sv::platform
