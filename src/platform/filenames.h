// File names between the system's bytes and Qt's texts. A name keeps its
// bytes whatever they are: one that is not in the system's file-name
// encoding carries each stray byte as a character of its own in the text
// (a lone surrogate U+DC80..U+DCFF), which brings the byte back.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace sv::platform {

QString filenametext(std::string_view bytes);
std::string filenamebytes(const QString &text);

// A name chosen in a file dialog: the dialog shows a name that is not in
// the encoding with its stray bytes replaced, so such a name is looked up
// among the names in its folder.
std::string chosenfilename(const QString &text);

} // namespace sv::platform
