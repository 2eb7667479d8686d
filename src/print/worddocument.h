// A word-processor document (OpenDocument text) holding score pages as
// pictures, one page picture a page, with the score's paper and margins.
#pragma once

#include "model/common.h"

#include <string>
#include <vector>

namespace sv {

// One page picture: PNG bytes and the size it is shown at, in inches.
struct Tpagepicture {
    std::string png;
    double width = 0, height = 0;
};

// The document's bytes: paper size, orientation and the top, bottom, left
// and right margins of the set-up (gutter, header and footer are not
// passed); each picture in a paragraph of its own, every one after the
// first on a new page.
std::string worddocumentbytes(const Tpagesetup &setup, const std::vector<Tpagepicture> &pages);
// Written whole or not at all: raises Ewritefailed, a file of that name
// left as it was.
void saveworddocument(const std::string &path, const Tpagesetup &setup, const std::vector<Tpagepicture> &pages);

} // namespace sv
