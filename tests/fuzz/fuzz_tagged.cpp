// The tagged reader on arbitrary bytes: no crash, hang or sanitizer report;
// whatever it accepts writes out and reads back, into a cleared score and
// over staves that held other objects, alike.
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "model/common.h"
#include "model/document.h"
#include "model/session.h"

#include "leaksuppressions.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

int readtext(sv::Tscore &score, const std::string &text)
{
    return sv::replacewithtaggedscoretext(score, text).status;
}

void reset(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::resetscore(doc, session);
    sv::resetscramble();
    sv::resetfonttable();
}

// Three staves with objects of every kind in most slots, as text: a score
// to read over.
const std::string &crowdedtext()
{
    static const std::string text = [] {
        // On the heap: a score is too large for the stack.
        const auto doc = std::make_unique<sv::Tdocument>();
        const auto session = std::make_unique<sv::Tsession>();
        sv::Tscore &score = doc->score;
        reset(*doc, *session);
        sv::createstavezero(score);
        for (int s = 1; s <= 3; ++s) {
            sv::Tstaverecord &r = *sv::appendstave(score);
            r.lines = 5;
            for (int k = 1; k <= sv::maxobjects - 2 * s; ++k) {
                sv::Tobjectrecord &o = r.objects[k];
                sv::initobjectkind(o, uint8_t((k + s) % sv::objectkindcount));
                o.x = int16_t(k);
                o.y = 7 * k;
                o.spare = 9;
                o.omag = 3;
                o.sypar[2] = 5;
            }
            r.nobj = uint8_t(sv::maxobjects - 2 * s);
        }
        return sv::writepreparedscoretext(score, "crowded.svq", sv::Tsavescope::whole(score));
    }();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &crowded = crowdedtext();
    const auto doc = std::make_unique<sv::Tdocument>();
    const auto session = std::make_unique<sv::Tsession>();
    sv::Tscore &score = doc->score;
    reset(*doc, *session);
    if (readtext(score, std::string(reinterpret_cast<const char *>(data), size)) == 0) {
        // Every stave's record as bytes, every slot included.
        const auto staves = [&] {
            std::vector<uint8_t> bytes;
            const auto image = std::make_unique<sv::Tstaveimage>();
            for (int s = 0; s <= score.stavecount; ++s) {
                sv::staveimage(*score.staves[s], *image);
                const auto *p = reinterpret_cast<const uint8_t *>(image.get());
                bytes.insert(bytes.end(), p, p + sizeof(sv::Tstaveimage));
            }
            return bytes;
        };
        const std::string written = sv::writepreparedscoretext(score, "fuzz.svq", sv::Tsavescope::whole(score));
        // Read over crowded staves, then into a cleared score: the same
        // staves both ways.
        if (readtext(score, crowded) != 0 || readtext(score, written) != 0) std::abort();
        const std::vector<uint8_t> over = staves();
        reset(*doc, *session);
        if (readtext(score, written) != 0 || staves() != over) std::abort();
    }
    return 0;
}
