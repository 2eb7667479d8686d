// The ABC reader and conversion on arbitrary text: no crash, hang or
// sanitizer report; whatever is written is a whole number of records that
// the record reader takes back.
#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/document.h"
#include "model/session.h"

#include "leaksuppressions.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    sv::defaultpagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    std::vector<std::string> lines(1);
    // On the heap: a score is too large for the stack.
    const auto document = std::make_unique<sv::Tdocument>();
    const auto ownsession = std::make_unique<sv::Tsession>();
    sv::Tdocument &doc = *document;
    sv::Tscore &score = doc.score;
    sv::Tsession &session = *ownsession;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') lines.emplace_back();
        else lines.back() += char(data[i]);
    }
    sv::Tabccharset unsupported;
    sv::Tabcconversion cv;
    std::string path, title;
    if (!sv::importabc(cv, lines, size % 2, unsupported, path, title, 0.25, dir.path().toStdString())) return 0;
    sv::resetscore(doc, session);
    sv::resetfonttable();
    sv::resetrecordformat();
    sv::Trecordreadresult result;
    if (!sv::replacewithrecordscorefile(score, path, {}, result) || !result.imported || result.skipped != 0 ||
        !result.beyondcount.empty() || score.stavecount < 1)
        std::abort();
    return 0;
}
