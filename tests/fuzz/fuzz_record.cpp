// The record reader on arbitrary bytes: no crash, hang or sanitizer report.
// Whatever it accepts writes out and reads back; from the second writing on
// (the first one settles what the format normalises, such as stave 0 at the
// top of the page) writing and reading give the same bytes again.
#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "documents/scorewriter.h"
#include "model/common.h"
#include "model/document.h"
#include "model/session.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

void reset(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::resetscore(doc, session);
    sv::resetfonttable();
    sv::resetrecordformat();
}

bool read(sv::Tdocument &doc, sv::Tsession &session, std::span<const uint8_t> bytes)
{
    reset(doc, session);
    sv::Trecordreadresult result;
    const sv::Trecordreadoptions options{.skipmarkertest = true, .acceptlaterversion = [] { return true; }};
    try {
        return sv::replacewithrecordscore(doc.score, bytes, "fuzz.svq", options, result);
    } catch (const sv::Ebadfile &) {
        return false;
    }
}

std::vector<uint8_t> write(sv::Tscore &score)
{
    sv::Tlegacywrite what;
    sv::compactfonts(score, what.fontsinuse);
    what.last = score.stavecount;
    return sv::buildlegacyscore(score, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // On the heap: a score is too large for the stack.
    const auto doc = std::make_unique<sv::Tdocument>();
    const auto session = std::make_unique<sv::Tsession>();
    if (!read(*doc, *session, std::span(data, size))) return 0;
    const std::vector<uint8_t> first = write(doc->score);
    if (!read(*doc, *session, first)) std::abort();
    const std::vector<uint8_t> second = write(doc->score);
    if (!read(*doc, *session, second)) std::abort();
    if (write(doc->score) != second) std::abort();
    return 0;
}
