// The record reader on arbitrary bytes: no crash, hang or sanitizer report.
// Whatever it accepts writes out and reads back; from the second writing on
// (the first one settles what the format normalises, such as stave 0 at the
// top of the page) writing and reading give the same bytes again.
#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "documents/scorewriter.h"
#include "model/common.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void reset()
{
    sv::resetscore(doc, session);
    sv::resetfonttable();
    sv::resetrecordformat();
}

bool read(std::span<const uint8_t> bytes)
{
    reset();
    sv::Trecordreadresult result;
    const sv::Trecordreadoptions options{.skipmarkertest = true, .acceptlaterversion = [] { return true; }};
    try {
        return sv::replacewithrecordscore(score, bytes, "fuzz.svq", options, result);
    } catch (const sv::Ebadfile &) {
        return false;
    }
}

std::vector<uint8_t> write()
{
    sv::Tlegacywrite what;
    sv::compactfonts(score, what.fontsinuse);
    what.last = score.stavecount;
    return sv::buildlegacyscore(score, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!read(std::span(data, size))) return 0;
    const std::vector<uint8_t> first = write();
    if (!read(first)) std::abort();
    const std::vector<uint8_t> second = write();
    if (!read(second)) std::abort();
    if (write() != second) std::abort();
    return 0;
}
