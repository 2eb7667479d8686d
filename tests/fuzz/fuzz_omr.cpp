// The recognition result reader and the scan conversion on arbitrary text:
// no crash, hang or sanitizer report; a result that is taken converts into
// a whole number of records that the record reader takes back.
#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "interchange/omrresult.h"
#include "interchange/scanconvert.h"
#include "model/common.h"
#include "model/document.h"
#include "model/session.h"

#include "leaksuppressions.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    sv::defaultpagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    sv::scanfitchooser = [](const sv::Tscanfitquestion &) { return 900; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static sv::Tomrtables tables;
    // On the heap: a score is too large for the stack.
    const auto document = std::make_unique<sv::Tdocument>();
    const auto ownsession = std::make_unique<sv::Tsession>();
    sv::Tdocument &doc = *document;
    sv::Tscore &score = doc.score;
    sv::Tsession &session = *ownsession;
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::string error;
    sv::Tomrreadoptions options;
    options.includewords = size % 2;
    if (!sv::parseomrtext(text, options, tables, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::vector<uint8_t> bytes;
    sv::Tscanconvertoptions convert;
    convert.allowaccents = size % 3 == 0;
    convert.includecurves = size % 5 != 0;
    if (!sv::convertomrtables(score, tables, convert, bytes, error)) return 0;
    if (bytes.size() % 22 != 0) std::abort();
    const QString path = dir.filePath("Scanned.SVQ");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    file.close();
    sv::resetscore(doc, session);
    sv::resetfonttable();
    sv::resetrecordformat();
    sv::Trecordreadresult result;
    if (!sv::replacewithrecordscorefile(score, path.toStdString(), {}, result) || result.skipped != 0 || score.stavecount < 1)
        std::abort();
    return 0;
}
