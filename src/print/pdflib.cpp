#include "print/pdflib.h"

#include "documents/writefailure.h"
#include "model/common.h"
#include "model/score.h"
#include "platform/files.h"
#include "platform/canvas.h"
#include "print/pagerender.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace sv {

namespace {
const std::string defaultversion = std::string("Internal version : ") + SV_VERSION_TEXT;
}

std::string internalversion = defaultversion;

void resetpdflib() { internalversion = defaultversion; }

std::vector<uint8_t> pdfrunlengthencode(const uint8_t *data, size_t length)
{
    std::vector<uint8_t> out;
    out.reserve(length + length / 64 + 2);
    // Where the length byte of the literal stretch being written stands.
    size_t stretch = SIZE_MAX;
    size_t i = 0;
    while (i < length) {
        size_t j = i;
        // Long runs of white are the usual case: eight bytes a test.
        const size_t cap = std::min(i + 127, length - 1);
        uint64_t same;
        std::memset(&same, data[i], sizeof same);
        while (j + 8 <= cap) {
            uint64_t next;
            std::memcpy(&next, data + j + 1, sizeof next);
            if (next != same) break;
            j += 8;
        }
        while (j < cap && data[j] == data[j + 1]) ++j;
        const size_t n = j - i + 1;
        // A pair costs two bytes as a run and two within a stretch, but a
        // run would end the stretch and the bytes after it would need a
        // length byte of their own.
        const bool pair = n == 2 && stretch != SIZE_MAX && out[stretch] + 2 < 127;
        if (n >= 2 && !pair) {
            out.push_back(static_cast<uint8_t>(257 - n));
            out.push_back(data[i]);
            stretch = SIZE_MAX;
            i = j + 1;
            continue;
        }
        if (stretch == SIZE_MAX || out[stretch] == 126) {
            stretch = out.size();
            out.push_back(static_cast<uint8_t>(n - 1));
        } else {
            out[stretch] = static_cast<uint8_t>(out[stretch] + n);
        }
        out.insert(out.end(), data + i, data + i + n);
        i += n;
    }
    out.push_back(128);
    return out;
}

std::string pdfescape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

int64_t pdfpoints(double inches) { return roundeven(inches * 72); }

namespace {

class Tpdfwriter {
public:
    explicit Tpdfwriter(platform::Wholefile &f) : file_(f) {}

    void write(const void *data, size_t n)
    {
        if (!file_.write(data, n)) throw Einouterror("PDF write failed");
        offset_ += n;
    }
    void line(const std::string &text)
    {
        write(text.data(), text.size());
        write("\n", 1);
    }
    void startobject(int n)
    {
        if (static_cast<size_t>(n) >= offsets_.size()) offsets_.resize(n + 1, 0);
        offsets_[n] = offset_;
        line(std::to_string(n) + " 0 obj");
    }
    uint64_t offset() const { return offset_; }
    uint64_t objectoffset(int n) const { return static_cast<size_t>(n) < offsets_.size() ? offsets_[n] : 0; }

private:
    platform::Wholefile &file_;
    uint64_t offset_ = 0;
    std::vector<uint64_t> offsets_;
};

std::string pdfdatetext()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "(D:%4d%2.2d%2.2d%2.2d%2.2d%2.2d)", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

// A page's picture as the document holds it.
struct Tpdfimage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;   // run-length encoded rows, 0 black
};

// What a page that cannot be rendered shows before any page was: a white square.
Tpdfimage blankpdfimage()
{
    const Bitmap blank(100, 100, true);
    std::vector<uint8_t> rows((100 + 7) / 8 * 100);
    for (int y = 0; y < 100; ++y) blank.monochromerow(y, rows.data() + y * ((100 + 7) / 8));
    return {100, 100, pdfrunlengthencode(rows.data(), rows.size())};
}

void writedocument(Tpdfwriter &w, Tscore &score, const Tsession &session, const std::string &author, int32_t firstpage,
                   int32_t lastpage)
{
    const Tpagesetup &ps = score.pagesetup;
    const int n = lastpage - firstpage + 1;
    w.line("%PDF-1.1");
    w.startobject(1);
    w.line("<<");
    w.line("/Author (" + pdfescape(author.substr(0, 255)) + ")");
    const std::string date = pdfdatetext();
    w.line("/CreationDate " + date);
    w.line("/ModDate " + date);
    // The short-string cut applies to the text, before escaping, so that
    // no escape is cut in two.
    const std::string producer = ("Scorevane " + internalversion).substr(0, 66 - 11);
    w.line("/Producer (" + pdfescape(producer) + ")");
    w.line(">>");
    w.line("endobj");

    w.startobject(2);
    for (const char *l : {"<<", "/Type /Catalog", "/Pages 3 0 R", ">>", "endobj"}) w.line(l);

    w.startobject(3);
    w.line("<<");
    w.line("/Type /Pages");
    if (n == 1) {
        w.line("/Kids [ 4 0 R ]");
    } else {
        w.line("/Kids [");
        for (int s = 1; s <= n; ++s) w.line("  " + std::to_string(3 * s + 1) + " 0 R");
        w.line("]");
    }
    w.line("/Count " + std::to_string(n));
    w.line(">>");
    w.line("endobj");

    const std::string mediabox =
        "/MediaBox [ 0 0 " + std::to_string(pdfpoints(ps.width)) + " " + std::to_string(pdfpoints(ps.height)) + " ]";
    char content[160];
    std::snprintf(content, sizeof content, "q %lld 0 0 %lld %lld %lld cm /Im%%d Do Q\n",
                  static_cast<long long>(pdfpoints(ps.width - ps.rightm - ps.leftm)),
                  static_cast<long long>(pdfpoints(ps.height - ps.topm - ps.botm)),
                  static_cast<long long>(pdfpoints(ps.leftm)), static_cast<long long>(pdfpoints(ps.botm)));
    Tpdfimage image = blankpdfimage();
    std::vector<uint8_t> rows;
    for (int s = 1; s <= n; ++s) {
        // A page that cannot be rendered keeps the previous picture. The
        // print bitmap is read where it was drawn and left white for the
        // next page.
        if (renderprintbitmap(score, session, firstpage + s - 1, true)) {
            const Bitmap &bitmap = renderedprintbitmap();
            image.width = bitmap.width();
            image.height = bitmap.height();
            takeprintbitmaprows(rows);
            image.bytes = pdfrunlengthencode(rows.data(), rows.size());
        }
        const std::string ss = std::to_string(s);
        w.startobject(3 * s + 1);
        w.line("<<");
        w.line("/Type /Page");
        w.line("/Parent 3 0 R");
        w.line(mediabox);
        w.line("/Contents " + std::to_string(3 * s + 2) + " 0 R");
        for (const char *l : {"/Resources", "<<", "/XObject", "<<"}) w.line(l);
        w.line("/Im" + ss + " " + std::to_string(3 * s + 3) + " 0 R");
        for (const char *l : {">>", "/ProcSet [ /ImageB ]", ">>", ">>", "endobj"}) w.line(l);

        char text[200];
        std::snprintf(text, sizeof text, content, s);
        const std::string contenttext = text;
        w.startobject(3 * s + 2);
        w.line("<<");
        w.line("/Length " + std::to_string(contenttext.size()));
        w.line(">>");
        w.line("stream");
        w.line(contenttext);
        w.line("endstream");
        w.line("endobj");

        w.startobject(3 * s + 3);
        w.line("<<");
        w.line("/Length " + std::to_string(image.bytes.size()));
        w.line("/Type /XObject");
        w.line("/Subtype /Image");
        w.line("/Name /Im" + ss);
        // The whole bitmap is in the stream, so the whole height is declared.
        w.line("/Width " + std::to_string(image.width) + " /Height " + std::to_string(image.height) +
               " % bitmap size");
        for (const char *l : {"/BitsPerComponent 1", "/ColorSpace /DeviceGray", "/Filter /RunLengthDecode", ">>",
                              "stream"})
            w.line(l);
        w.write(image.bytes.data(), image.bytes.size());
        w.line("endstream");
        w.line("endobj");
    }

    const int last = 3 * n + 3;
    const uint64_t xref = w.offset();
    w.line("xref");
    w.line("0 " + std::to_string(last + 1));
    w.line("0000000000 65535 f ");
    for (int k = 1; k <= last; ++k) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n ", static_cast<unsigned long long>(w.objectoffset(k)));
        w.line(entry);
    }
    for (const char *l : {"trailer", "<<"}) w.line(l);
    w.line("/Size " + std::to_string(last + 1));
    for (const char *l : {"/Info 1 0 R", "/Root 2 0 R", ">>", "startxref"}) w.line(l);
    w.line(std::to_string(xref));
    w.line("%%EOF");
}

} // namespace

bool exportpdf(Tscore &score, const Tsession &session, const std::string &filename, const std::string &author,
               int32_t firstpage, int32_t lastpage)
{
    // Written beside the file and put in its place only when whole: a
    // failure leaves an old document as it was.
    platform::Wholefile file(filename);
    Tpdfwriter writer(file);
    // No page lies past the page of the last stave.
    const uint16_t count = score.stavecount;
    lastpage = std::min<int32_t>(lastpage, count > 0 && score.staves[count] ? score.staves[count]->pagen : 0);
    try {
        if (firstpage <= lastpage) writedocument(writer, score, session, author, firstpage, lastpage);
    } catch (const Einouterror &) {
        // The writer stopped at the failure the file keeps.
    }
    if (!file.commit()) {
        reportwritefailure(loadstr(msgcreatingpdf), filename, file);
        return false;
    }
    showmessagebox(loadstr(msgexportingpdf),
                   filename + loadstr(msgcreatedwithsize) + int64commatext(filesize64(filename), 1)
                       + loadstr(msgwordbytes),
                   mtinformation, mbok);
    return true;
}


} // namespace sv
