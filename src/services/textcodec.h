// Texts inside the model are Windows-1252 bytes, as score files store them.
// These are the only conversions to and from the UTF-8 of the outside world.
#pragma once

#include <string>
#include <string_view>

class QString;

namespace sv {

std::string cp1252toutf8(std::string_view text);
// Characters with no Windows-1252 form become their nearest letter there
// (the letter with fewer marks), else '?'.
std::string utf8tocp1252(std::string_view text);

QString toqstring(std::string_view cp1252);
std::string fromqstring(const QString &text);

} // namespace sv
