// Names of the Windows version the program runs on, as the score file, the
// options dialog and the console reporter write them. Every call asks the
// system anew. Plain C++ only: the console reporter compiles this unit.
#pragma once

#include "platform/osversion.h"

#include <string>

namespace sv {

// Family, edition and service pack ("Windows XP Service Pack 3").
std::string windowsversionname(Tversionsource &source = hostversionsource());
// Family name and service-pack text, trimmed.
std::string windowsshortname(Tversionsource &source = hostversionsource());
// The main window's wording, with version and build for Windows Vista.
std::string windowsversiontext(Tversionsource &source = hostversionsource());
// "major.minor.build".
std::string windowsversionnumber(Tversionsource &source = hostversionsource());
// "Build " + the low 16 bits of the build number in hexadecimal + "H".
std::string windowsbuildtext(Tversionsource &source = hostversionsource());
// The NT family from major version 6 on.
bool windowsvistaorlater(Tversionsource &source = hostversionsource());
// Major version 6 or later on any platform.
bool isvistaorlater(Tversionsource &source = hostversionsource());

} // namespace sv
