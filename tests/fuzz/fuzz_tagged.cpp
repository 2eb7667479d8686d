// The tagged reader on arbitrary bytes: no crash, hang or sanitizer report;
// whatever it accepts writes out and reads back, into a cleared score and
// again over the one just read.
#include "documents/readwrite.h"
#include "documents/scramble.h"

#include "leaksuppressions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

int readtext(const std::string &text)
{
    bool partial = false, istemplate = false, ghb = false;
    int version = 0;
    double ratio = 0;
    uint8_t nfonts = 0;
    return sv::readtaggedscoretext(text, partial, istemplate, version, ratio, ghb, nfonts);
}

void reset()
{
    sv::resetscore();
    sv::resetreadwrite();
    sv::resetfonttable();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reset();
    if (readtext(std::string(reinterpret_cast<const char *>(data), size)) == 0) {
        const std::string written = sv::writescoretext("fuzz.svq", 0, sv::stavecount, false, false, -1);
        reset();
        if (readtext(written) != 0) std::abort();
        // Read again over the staves the last read left: the same score
        // (the header holds the time of writing).
        const auto score = [] {
            const std::string text = sv::writescoretext("fuzz.svq", 0, sv::stavecount, false, false, -1);
            return text.substr(text.find("SCORE"));
        };
        const std::string again = score();
        if (readtext(written) != 0 || score() != again) std::abort();
    }
    return 0;
}
