// A stave record as the bytes of its image (its fields, then every object
// slot), for comparing whole records before and after.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace svtest {

inline std::vector<uint8_t> stavebytes(const sv::Tstaverecord &r)
{
    const auto image = std::make_unique<sv::Tstaveimage>();
    sv::staveimage(r, *image);
    const auto *p = reinterpret_cast<const uint8_t *>(image.get());
    return {p, p + sizeof(sv::Tstaveimage)};
}

} // namespace svtest
