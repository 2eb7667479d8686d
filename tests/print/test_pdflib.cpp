// PDF export: the file's byte structure, the run-length encoder, the page
// boxes, the image stream, the outside checkers and the export driver.
#include "../support/scoretest.h"
#include "printfixture.h"

#include "print/pdflib.h"
#include "print/picturesave.h"
#include "print/worddocument.h"
#include "render/pagefurniture.h"
#include "documents/writefailure.h"
#include "../support/failingsync.h"
#include "services/files.h"
#include "services/library1.h"
#include "documents/readwrite.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace {
using PdfRunLength = svtest::Scoretest;
using PdfText = svtest::Scoretest;
} // namespace

namespace {

using svtest::PrintTest;

// ASSERT macros need a function that returns void, so a failed open is recorded with EXPECT and
// the file's name, and the caller goes on with an empty string.
std::string readfile(const std::string &name)
{
    QFile f(QString::fromStdString(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

// The ints are narrowed one by one through the iterator constructor, so the tables below can list
// values up to 255 without a cast on each. Values must lie in 0 to 255 to survive unchanged.
std::vector<uint8_t> bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

// Decodes a RunLengthDecode stream; stops at the end-of-data byte.
std::vector<uint8_t> rundecode(const std::string &s, size_t &used)
{
    // A length byte n below 128 is followed by n + 1 literal bytes. One above 128 is followed by a
    // single byte to repeat 257 - n times, so 157, 7 gives a hundred sevens. The stream must
    // consist of whole groups; a stream without the end byte 128 is read to the end of the string.
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t n = static_cast<uint8_t>(s[i++]);
        if (n == 128) break;
        if (n < 128) {
            out.insert(out.end(), s.begin() + i, s.begin() + i + n + 1);
            i += n + 1;
        } else {
            // 129 gives the longest run, 128 copies, and 255 the shortest, two copies.
            out.insert(out.end(), 257 - n, static_cast<uint8_t>(s[i++]));
        }
    }
    // The end byte has already been stepped over here, so used counts it. Callers compare used
    // with the stream's length to show that the end byte is the last one.
    used = i;
    return out;
}

TEST_F(PdfRunLength, EncodesTheTableCases)
{
    // A run holds at most 128 bytes, so 130 sevens become 129, 7 for 128 of them and 255, 7 for
    // the other two. Three equal bytes do break a literal stretch: 1, 2, 2, 2, 3 turns into 0, 1
    // then 254, 2 then 0, 3. A pair becomes a run when it opens the data, as in 2, 2, 3, but not
    // when it ends a stretch, as in 1, 2, 2. Empty input still yields the end byte.
    struct Case {
        std::vector<uint8_t> in, out;
    } cases[] = {
        {std::vector<uint8_t>(100, 7), bytes({157, 7, 128})},
        {std::vector<uint8_t>(130, 7), bytes({129, 7, 255, 7, 128})},
        {bytes({1, 2, 3}), bytes({2, 1, 2, 3, 128})},
        {bytes({9}), bytes({0, 9, 128})},
        {{}, bytes({128})},
        {bytes({1, 2, 2, 2, 3}), bytes({0, 1, 254, 2, 0, 3, 128})},
        {std::vector<uint8_t>(128, 5), bytes({129, 5, 128})},
        // A pair inside a literal stretch stays in it: a run would cost the
        // bytes after it a length byte of their own.
        {bytes({1, 2, 2, 3}), bytes({3, 1, 2, 2, 3, 128})},
        {bytes({1, 2, 2, 3, 3, 4}), bytes({5, 1, 2, 2, 3, 3, 4, 128})},
        {bytes({2, 2, 3}), bytes({255, 2, 0, 3, 128})},
        {bytes({1, 2, 2}), bytes({2, 1, 2, 2, 128})},
    };
    // Decoding the expected bytes, not the encoder's, checks the table itself: a mistyped row
    // fails here even if the encoder agrees with it.
    for (const Case &c : cases) {
        EXPECT_EQ(sv::pdfrunlengthencode(c.in.data(), c.in.size()), c.out);
        size_t used = 0;
        EXPECT_EQ(rundecode(std::string(c.out.begin(), c.out.end()), used), c.in);
    }

    // A literal stretch stops at 127 bytes.
    std::vector<uint8_t> ramp(300);
    // The cast wraps after 255, so the ramp is 0 to 255 and then 0 to 43. No two neighbours are
    // equal, which leaves the encoder nothing but literal stretches.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> out = sv::pdfrunlengthencode(ramp.data(), ramp.size());
    // A length byte of 126 announces 127 literals, so the next length bytes stand at 128 and 256.
    // Two full stretches take 254 of the 300 bytes; the 46 left over give 45.
    EXPECT_EQ(out[0], 126);
    EXPECT_EQ(out[128], 126);
    EXPECT_EQ(out[256], 45);
    size_t used = 0;
    EXPECT_EQ(rundecode(std::string(out.begin(), out.end()), used), ramp);
    EXPECT_EQ(used, out.size());
}

TEST_F(PdfText, ParenthesesAndBackslashesAreEscaped)
{
    // An unescaped parenthesis or backslash would change where a PDF string ends, so each gets a
    // backslash in front, whether or not the parentheses are balanced.
    EXPECT_EQ(sv::pdfescape("Smith (ed.)"), "Smith \\(ed.\\)");
    EXPECT_EQ(sv::pdfescape("a\\b)("), "a\\\\b\\)\\(");
    EXPECT_EQ(sv::pdfescape("plain"), "plain");
    // Inches times 72, rounded to whole points: 8.27 gives 595.44 and so 595, 11.69 gives 841.68
    // and so 842. Exact halves go to the even neighbour, so 0.5 becomes 0 while 1.5 becomes 2.
    EXPECT_EQ(sv::pdfpoints(8.27), 595);
    EXPECT_EQ(sv::pdfpoints(11.69), 842);
    EXPECT_EQ(sv::pdfpoints(0.25), 18);
    EXPECT_EQ(sv::pdfpoints(1.0 / 144), 0); // half a point, to even
    EXPECT_EQ(sv::pdfpoints(3.0 / 144), 2);
}

class PdfExport : public PrintTest {
protected:
    // Every call writes to the same name, so a second export in one test replaces the first and
    // the returned string is the copy to keep. The result of exportpdf is not looked at here; the
    // tests judge the bytes.
    std::string exportpages(int first, int last, const std::string &author = "Ann")
    {
        const std::string name = path("score.pdf");
        sv::exportpdf(score, session, name, author, first, last);
        return readfile(name);
    }
};

TEST_F(PdfExport, OnePageHasTheObjectsTheCrossReferenceAndTheReport)
{
    makepages(1);
    // A4 paper with margins of one inch. In points the page is 595 by 842, and taking 72 off each
    // side leaves the 451 by 698 that the content stream scales the image to, placed at 72, 72.
    score.pagesetup = sv::Tpagesetup{8.27, 11.69, 1, 1, 1, 1, 0, 0, 0, false, 0};
    const std::string pdf = exportpages(1, 1);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. It stops after the D: of the creation date, since the rest depends on the time
    // of the run.
    ASSERT_EQ(pdf.rfind("%PDF-1.1\n1 0 obj\n<<\n/Author (Ann)\n/CreationDate (D:", 0), 0u);
    EXPECT_NE(pdf.find("/Producer (Scorevane Internal version : 8.0.0.0)\n>>\nendobj\n"), std::string::npos);
    EXPECT_NE(pdf.find("2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n>>\nendobj\n"), std::string::npos);
    EXPECT_NE(pdf.find("3 0 obj\n<<\n/Type /Pages\n/Kids [ 4 0 R ]\n/Count 1\n>>\nendobj\n"), std::string::npos);
    EXPECT_NE(pdf.find("4 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [ 0 0 595 842 ]\n/Contents 5 0 R\n"
                       "/Resources\n<<\n/XObject\n<<\n/Im1 6 0 R\n>>\n/ProcSet [ /ImageB ]\n>>\n>>\nendobj\n"),
              std::string::npos);
    // The 33 bytes of /Length run from the q up to and including the first line feed after Q. The
    // second line feed, before endstream, is not counted.
    EXPECT_NE(pdf.find("5 0 obj\n<<\n/Length 33\n>>\nstream\nq 451 0 0 698 72 72 cm /Im1 Do Q\n\nendstream\n"),
              std::string::npos);

    // The image: declared size, and a stream of exactly /Length bytes that
    // decodes to every row of the bitmap.
    const QSize size = sv::printbitmapsize(score);
    const std::string head = "6 0 obj\n<<\n/Length ";
    const size_t at = pdf.find(head);
    ASSERT_NE(at, std::string::npos);
    // stoul stops at the first character that is not a digit, so the whole tail of the file can be
    // handed over without finding the end of the number.
    const size_t length = std::stoul(pdf.substr(at + head.size()));
    const std::string dict = "/Type /XObject\n/Subtype /Image\n/Name /Im1\n/Width " + std::to_string(size.width()) +
                             " /Height " + std::to_string(size.height()) +
                             " % bitmap size\n/BitsPerComponent 1\n/ColorSpace /DeviceGray\n/Filter /RunLengthDecode\n>>\nstream\n";
    // The search starts at object 6, so the dictionary found belongs to the image whose length was
    // just read. The stream's data begins right after the dictionary text, which therefore has to
    // end with the line feed behind stream.
    const size_t d = pdf.find(dict, at);
    ASSERT_NE(d, std::string::npos);
    const size_t data = d + dict.size();
    // endstream follows the last data byte with no line feed between them, so a /Length that is
    // off by even one byte shows up here.
    EXPECT_EQ(pdf.substr(data + length, 17), "endstream\nendobj\n");
    size_t used = 0;
    const std::vector<uint8_t> rows = rundecode(pdf.substr(data, length), used);
    EXPECT_EQ(used, length);
    // Rows are padded to whole bytes, so the width is divided by eight and rounded up. The decoded
    // size must match exactly, because the pixel checks below index into it.
    const size_t rowbytes = (size.width() + 7) / 8;
    ASSERT_EQ(rows.size(), rowbytes * size.height());
    // The page's box is black (0) in the middle of its rows, white around it.
    const int y = 100 * 3 + 15 * 3, x = 20 * 3 + 30;
    // The leftmost pixel of a byte is its highest bit. With x = 90 the byte is 90 / 8 = 11 and the
    // bit is 90 % 8 = 2, mask 0x20; the row is y = 345.
    EXPECT_EQ(rows[y * rowbytes + x / 8] & (0x80 >> (x % 8)), 0);
    EXPECT_EQ(rows[10 * rowbytes], 0xFF);

    // Cross-reference: seven entries of 20 bytes pointing at the objects.
    const size_t xref = pdf.find("\nxref\n") + 1;
    EXPECT_EQ(pdf.substr(xref, 29), "xref\n0 7\n0000000000 65535 f \n");
    for (int n = 1; n <= 6; ++n) {
        // The entries begin 9 bytes after the keyword: 5 for the xref line and 4 for the 0 7 line.
        // Entry 0 is the free one checked above, so object n is found 20 * n further on.
        const std::string entry = pdf.substr(xref + 9 + 20 * n, 20);
        EXPECT_EQ(entry.substr(10), " 00000 n \n");
        // The first ten digits of an entry are a byte offset, and the object's own header has to
        // stand exactly there. The text compared is the number plus the six characters of its 0
        // obj part.
        EXPECT_EQ(pdf.substr(std::stoul(entry.substr(0, 10)), std::to_string(n).size() + 6), std::to_string(n) + " 0 obj");
    }
    // Seven entries of 20 bytes make the 140. The substring runs to the end of the file, so
    // nothing may follow the closing %%EOF line.
    EXPECT_EQ(pdf.substr(xref + 9 + 140), "trailer\n<<\n/Size 7\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" +
                                              std::to_string(xref) + "\n%%EOF\n");

    // The report gives the size the file has.
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Exporting score to PDF");
    EXPECT_EQ(hooks.messages[0].kind, sv::mtinformation);
    EXPECT_EQ(hooks.messages[0].text,
              path("score.pdf") + " created with size " + sv::int64commatext(pdf.size(), 1) + " bytes.");
    EXPECT_GT(pdf.size(), 1000u); // the size above has its comma
}

TEST_F(PdfExport, ThreePagesNameTheirKidsAndImages)
{
    // The export takes pages 2 to 4 of four. Each page uses three objects, the page, its contents
    // and its image, so the pages are objects 4, 7 and 10 and the third image is 12. Entry 0 of
    // the cross-reference makes the size 13. Images are numbered within the document, so score
    // page 2 is Im1.
    makepages(4);
    // A quarter inch at the top takes 18 points. With 36 at the bottom the image is 792 - 18 - 36
    // = 738 points high, and with 36 on each side it is 612 - 72 = 540 wide.
    score.pagesetup.topm = 0.25;
    const std::string pdf = exportpages(2, 4);
    EXPECT_NE(pdf.find("/Kids [\n  4 0 R\n  7 0 R\n  10 0 R\n]\n/Count 3\n"), std::string::npos);
    for (const char *name : {"/Name /Im1\n", "/Name /Im2\n", "/Name /Im3\n", "/Im3 12 0 R\n", "/Size 13\n",
                             "/MediaBox [ 0 0 612 792 ]", "q 540 0 0 738 36 36 cm /Im2 Do Q\n", "xref\n0 13\n"})
        EXPECT_NE(pdf.find(name), std::string::npos) << name;
    EXPECT_EQ(pdf.find("/Im4"), std::string::npos);
}

TEST_F(PdfExport, AuthorAndProducerTextsCannotBreakTheFile)
{
    makepages(1);
    // The text ends in a backslash on purpose: written as it is, it would escape the parenthesis
    // that closes the string, and the string would run on into the rest of the file.
    sv::internalversion = "Internal version : (beta\\";
    const std::string pdf = exportpages(1, 1, "Smith (arr.");
    EXPECT_NE(pdf.find("/Author (Smith \\(arr.)\n"), std::string::npos);
    EXPECT_NE(pdf.find("/Producer (Scorevane Internal version : \\(beta\\\\)\n"), std::string::npos);
    // The byte checks come before the skip, so they count even where pdfinfo is not installed. The
    // reader must then show both texts as they were given, without the added backslashes.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) GTEST_SKIP() << "pdfinfo missing";
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QString::fromStdString(path("score.pdf"))}));
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Smith (arr."))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Producer:        Scorevane Internal version : (beta\\"))) << info.toStdString();
}

TEST_F(PdfExport, OutsideCheckersAcceptTheFileAndSeeOneImagePerPage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    makepages(3);
    score.pagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    exportpages(1, 3);
    const QString file = QString::fromStdString(path("score.pdf"));
    // Starts at a value that is not success, so the check of qpdf's exit code cannot pass unless
    // run has filled it in.
    int code = -1;
    const QString check = QString::fromUtf8(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &code));
    EXPECT_EQ(code, 0) << check.toStdString();
    EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors found"))) << check.toStdString();

    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1.1\\n")))) << info.toStdString();

    // page num type width height color comp bpc enc ...
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The listing opens with two heading lines, followed by one line per image. A page with no
    // image or with two would change the count.
    ASSERT_EQ(lines.size(), 2 + 3);
    const QSize size = sv::printbitmapsize(score);
    for (int i = 0; i < 3; ++i) {
        // simplified squeezes the padding between the columns to single blanks, so the split gives
        // one field per column, numbered as in the heading above: 0 is the page, 3 and 4 the size,
        // 5 the colour and 7 the bits per component.
        const QStringList f = lines[2 + i].simplified().split(QLatin1Char(' '));
        EXPECT_EQ(f[0].toInt(), i + 1);
        EXPECT_EQ(f[3].toInt(), size.width());
        EXPECT_EQ(f[4].toInt(), size.height());
        EXPECT_EQ(f[5], QStringLiteral("gray"));
        EXPECT_EQ(f[7].toInt(), 1);
    }
}

TEST_F(PdfExport, LetterPageRasterShowsThePagesInOrder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "pdftoppm missing";
    makepages(3);
    exportpages(1, 3);
    const QString prefix = QString::fromStdString(path("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"),
                                     QString::fromStdString(path("score.pdf")), prefix});
    int previous = -1;
    for (int p = 1; p <= 3; ++p) {
        QImage page(prefix + QStringLiteral("-%1.png").arg(p));
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.size(), QSize(306, 396)); // 8.5 x 11 inches at 36 dpi
        // Columns are scanned from the left, and the first one holding a dark pixel is the box's
        // left edge. The outer condition ends the scan once left is set; a blank page leaves it at
        // -1 and fails the comparison below.
        int left = -1;
        for (int x = 0; x < page.width() && left < 0; ++x)
            for (int y = 0; y < page.height(); ++y)
                if (qGray(page.pixel(x, y)) < 128) {
                    left = x;
                    break;
                }
        // 0.5 inch margin, then 20 p page units of 1/96 of 0.27 inch... at 36 dpi.
        const double expected = 18 + 20.0 * p * 3 / sv::printbitmapscale(score) * 36;
        EXPECT_NEAR(left, expected, 1.5) << "page " << p;
        // The fixture's box lies further right on each later page, so a growing left edge shows
        // that the pages come out in score order.
        EXPECT_GT(left, previous);
        previous = left;
    }
}

// The decoded rows of the document's first image.
std::vector<uint8_t> firstimagerows(const std::string &pdf)
{
    // Everything after the dictionary is handed to the decoder, which stops at the stream's own
    // end byte, so /Length is not needed. Without an image the failure is recorded and an empty
    // vector comes back.
    const std::string head = "/Filter /RunLengthDecode\n>>\nstream\n";
    const size_t at = pdf.find(head);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return {};
    size_t used = 0;
    return rundecode(pdf.substr(at + head.size()), used);
}

// The print bitmap is reused from page to page and from one document or
// print run to the next: what a page shows never depends on what was drawn
// before it.
TEST_F(PdfExport, APageShowsOnlyItsOwnInkWhateverWasDrawnBefore)
{
    // The order matters: page 3 is drawn first, then page 1 on the bitmap it leaves behind, and
    // then page 1 again after a reset. Ink left over from page 3 would make the two versions of
    // page 1 differ.
    makepages(3);
    const std::vector<uint8_t> third = firstimagerows(exportpages(3, 3));
    const std::vector<uint8_t> afterthird = firstimagerows(exportpages(1, 1));
    sv::resetpagerender();
    const std::vector<uint8_t> fresh = firstimagerows(exportpages(1, 1));
    // Two failed exports would compare equal as empty vectors, and two pages that look alike would
    // hide leftover ink. These two checks rule out both before the comparison that counts.
    ASSERT_FALSE(fresh.empty());
    EXPECT_NE(fresh, third);
    EXPECT_TRUE(afterthird == fresh) << "page 1 after page 3 differs from page 1 drawn alone";

    // Within one document, and a print bitmap rendered after a document.
    const std::string both = exportpages(2, 3);
    // Cutting the document at the second image's name makes firstimagerows find that image, as its
    // filter line comes after its name.
    const size_t second = both.find("/Name /Im2\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_TRUE(firstimagerows(both.substr(second)) == third) << "page 3 after page 2 differs";
    ASSERT_TRUE(sv::renderprintbitmap(score, session, 1, true));
    // A deep copy is taken, since the rendered bitmap is a shared one that the next render draws
    // on again.
    const QImage rendered = sv::renderedprintbitmap().image().copy();
    sv::resetpagerender();
    ASSERT_TRUE(sv::renderprintbitmap(score, session, 1, true));
    EXPECT_TRUE(rendered == sv::renderedprintbitmap().image()) << "a render after a document keeps its ink";
}

// The rendered page that printing, pictures and PDF all take carries the
// page number where the score's options put it.
TEST_F(PdfExport, RenderedPagesCarryTheirPageNumbers)
{
    makepages(2);
    struct Case {
        bool withpn, pnpg1, pnalt;
        uint8_t pnpos;
        int page;
        bool topleft, topright, bottomright;
    };
    // Position 2 puts the number at the top right and 5 at the bottom right. With pnalt the even
    // page is mirrored to the left while page 1 stays on the right. The first row, with numbers
    // off, also shows that the page's own box does not reach into the corners looked at.
    const Case cases[] = {
        {false, true, false, 2, 2, false, false, false},
        {true, true, false, 2, 2, false, true, false},
        {true, true, true, 2, 2, true, false, false},   // even page mirrored
        {true, true, true, 2, 1, false, true, false},
        {true, false, false, 5, 1, false, false, false}, // not on the first page
        {true, true, false, 5, 1, false, false, true},
    };
    for (const Case &c : cases) {
        // The options belong to the score and carry over from case to case, so each round sets
        // every field the cases depend on.
        sv::Tscoreoptions &o = score.scoreoptions;
        o.withpn = c.withpn;
        o.pnpg1 = c.pnpg1;
        o.pnalt = c.pnalt;
        o.pnpos = c.pnpos;
        o.startpage = 1;
        o.pnstyle = 5;
        ASSERT_TRUE(sv::renderprintbitmap(score, session, c.page, true));
        const QImage image = sv::renderedprintbitmap().image().convertToFormat(QImage::Format_RGB32);
        const int w = image.width(), h = image.height(), band = 80;
        // Tells whether a dark pixel lies in a box a third of the page wide and 80 rows high,
        // starting at the given corner.
        auto ink = [&](int x0, int y0) {
            for (int y = y0; y < y0 + band; ++y)
                for (int x = x0; x < x0 + w / 3; ++x)
                    if (qGray(image.pixel(x, y)) < 128) return true;
            return false;
        };
        const std::string label = std::to_string(c.pnpos) + " page " + std::to_string(c.page);
        EXPECT_EQ(ink(0, 0), c.topleft) << label;
        EXPECT_EQ(ink(w - w / 3, 0), c.topright) << label;
        EXPECT_EQ(ink(w - w / 3, h - band), c.bottomright) << label;
    }
}

// A header's page number counts from the score's first page number, as its
// last page number does.
TEST_F(PdfExport, RenderedHeadersCountFromTheFirstPageNumber)
{
    makepages(3);
    score.scoreoptions.startpage = 4;
    // The render comes first because expandheaderfootertext is given just the text and takes the
    // page from the last render. Page 2 of a score that starts at 4 is printed as 5, and the last
    // of the three pages as 4 + 3 - 1 = 6.
    ASSERT_TRUE(sv::renderprintbitmap(score, session, 2, true));
    EXPECT_EQ(sv::expandheaderfootertext("@P of @L"), "5 of 6");
    // Odd-page texts follow the printed number, not the page's place.
    EXPECT_EQ(sv::expandheaderfootertext("@1"), "5");
    EXPECT_EQ(sv::expandheaderfootertext("@2"), "");
}

TEST_F(PdfExport, ADocumentThatCannotBeWrittenIsSaidAndNothingIsReplaced)
{
    makepages(1);
    const std::string held = path("held");
    // A folder with something in it stands where the PDF should go, so the finished file cannot
    // take the name. Its contents are checked afterwards to show that it was left alone.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(held + "/inside")));
    const struct {
        std::string name, reason, outcome;
    } cases[] = {
        {held, "The system reported: Is a directory.", "The file on the disk is as it was before this save."},
        {path("no/such/folder/x.pdf"), "The folder " + path("no/such/folder") + " does not exist.",
         "Nothing was written."},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so that the count of one proves both that the failure was
        // reported and that no size report came with it.
        hooks.messages.clear();
        EXPECT_FALSE(sv::exportpdf(score, session, c.name, "Ann", 1, 1)) << c.name;
        ASSERT_EQ(hooks.messages.size(), 1u) << "no report of a size";
        EXPECT_EQ(hooks.messages[0].heading, "Creating PDF");
        EXPECT_EQ(hooks.messages[0].kind, sv::mterror);
        EXPECT_EQ(hooks.messages[0].text, c.name + " could not be saved.\r\r" + c.reason + "\r\r" + c.outcome);
    }
    EXPECT_TRUE(QFileInfo(QString::fromStdString(held)).isDir());
    EXPECT_EQ(QDir(QString::fromStdString(held)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"inside"});
    // Hidden files are listed too, since a work file with a leading dot would otherwise go unseen.
    EXPECT_EQ(QDir(QString::fromStdString(path(""))).entryList(QDir::Files | QDir::Hidden), QStringList{})
        << "no work file left beside it";
}

// A file whose bytes cannot be flushed to the disk is no export: the PDF,
// a picture and a word-processor document each say so, and an older file of
// the name stays as it was, with no work file beside it.
TEST_F(PdfExport, AnExportWhoseFlushFailsIsSaidAndTheOldFileStays)
{
    makepages(1);
    sv::Bitmap picture(60, 80, true);
    const std::string older = "an older file of that name\n";
    const auto failed = [](const std::string &name) {
        return name + " could not be saved.\r\rThe disk reported an error while the file was written.\r\r"
                      "The file on the disk is as it was before this save.";
    };
    // Each export is wrapped as a function that returns false on failure, so one loop can check
    // all three. The picture writer puts its own lead line before the common text.
    const struct {
        const char *name;
        std::function<bool()> write;
        std::string said;   // the box's text after its lead line, if any
    } cases[] = {
        {"old.pdf", [&] { return sv::exportpdf(score, session, path("old.pdf"), "Ann", 1, 1); }, failed(path("old.pdf"))},
        {"old.bmp", [&] { return sv::picturesave(path("old.bmp"), sv::pcbmp, picture, nullptr, false, {5, 5}, {0, 0}); },
         "Unable to save output picture file.\r\r" + failed(path("old.bmp"))},
        {"old.rtf",
         [&] {
             // saveworddocument signals a failed write by throwing, unlike the other two exports,
             // so the lambda reports it and turns it into a false result.
             try {
                 sv::saveworddocument(path("old.rtf"), score.pagesetup, {sv::Tpagepicture{"png", 1, 1}});
             } catch (const sv::Ewritefailed &e) {
                 sv::reportwritefailure("Word Export", path("old.rtf"), e.error, e.existed);
                 return false;
             }
             return true;
         },
         failed(path("old.rtf"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(path(c.name)));
        {
            // The inner scope closes the file, which writes its buffered bytes out before the
            // export meets it.
            QFile f(QString::fromStdString(path(c.name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(older.data(), qint64(older.size()));
        }
        hooks.messages.clear();
        {
            // The object's scope covers the export alone, so the checks that follow run with it
            // gone.
            svtest::Failingsync failing;
            EXPECT_FALSE(c.write());
        }
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].kind, sv::mterror);
        EXPECT_EQ(hooks.messages[0].text, c.said);
        QFile f(QString::fromStdString(path(c.name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), older);
        EXPECT_EQ(QDir(QString::fromStdString(path(""))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QString::fromLatin1(c.name)})
            << "a work file left beside it";
        // The listing above expects exactly one file in the folder, so this one must go before the
        // next case starts.
        QFile::remove(QString::fromStdString(path(c.name)));
    }
}

#ifdef SV_SVPDF
TEST_F(PdfExport, DriverExportsADocumentAndRefusesBadInput)
{
    makepages(2);
    const std::string file = path("two.svq");
    // The tool runs as a process of its own and gets its score from a file, so the score in memory
    // is written out first.
    sv::writepreparedscorefile(score, file, sv::Tsavescope::whole(score));
    int code = -1;
    QProcess p;
    p.start(QStringLiteral(SV_SVPDF), {QString::fromStdString(file), QString::fromStdString(path("two.pdf"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string pdf = readfile(path("two.pdf"));
    EXPECT_EQ(pdf.rfind("%PDF-1.1\n", 0), 0u);
    EXPECT_NE(pdf.find("/Count 2\n"), std::string::npos);

    QFile garbage(QString::fromStdString(path("garbage.svq")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a score at all\n");
    // Closed by hand, since buffered bytes would otherwise still be missing when the tool opens
    // the file.
    garbage.close();
    for (const std::string &in : {path("missing.svq"), path("garbage.svq")}) {
        QProcess bad;
        bad.start(QStringLiteral(SV_SVPDF), {QString::fromStdString(in), QString::fromStdString(path("bad.pdf"))});
        ASSERT_TRUE(bad.waitForFinished(60000));
        // An exit code means something only after a normal exit, so a crash is ruled out before
        // the code is compared with zero.
        EXPECT_EQ(bad.exitStatus(), QProcess::NormalExit) << in;
        EXPECT_NE(bad.exitCode(), 0) << in;
        // Qt may warn first; the tool's own line says what went wrong.
        const QString err = QString::fromUtf8(bad.readAllStandardError());
        EXPECT_TRUE(err.startsWith(QStringLiteral("svpdf: ")) || err.contains(QStringLiteral("\nsvpdf: "))) << in;
    }
    (void)code;
}
#endif

} // namespace
