// Uncompressed baseline TIFF pictures in one strip: black and white for one
// bit pictures, palette colour for indexed ones, RGB for the others.
#pragma once

#include <QImage>

#include <iosfwd>
#include <string>

namespace sv {

// Writes from the stream's position 0 on and comes back to patch the
// directory offset at 4; writes nothing for an empty picture. Raises
// Einouterror when the stream fails.
void writetiffstream(std::ostream &stream, const QImage &bitmap);
// Creates (replaces) the file.
void writetiff(const std::string &filename, const QImage &bitmap);
bool savetifffile(const std::string &filename, const QImage &bitmap);

} // namespace sv
